#pragma once

// The tabs a detail panel can show, and the plain rules of the panel's frame.

#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/model/content_type.h"

namespace app::desktop {

// value, label key, icon (a DrovikAppIcons code point; the type's own icon elsewhere too)
#define CRATELOOM_DETAIL_TABS(X)  \
    X(info, info, 0xE80B)         \
    X(style, style, 0xE803)       \
    X(voice, voice, 0xE804)       \
    X(multipad, multipad, 0xE801) \
    X(song, song, 0xE800)

enum class DesktopDetailTab {
#define CRATELOOM_DETAIL_TAB_VALUE(value, key, icon) value,
    CRATELOOM_DETAIL_TABS(CRATELOOM_DETAIL_TAB_VALUE)
#undef CRATELOOM_DETAIL_TAB_VALUE
};

// "DesktopDetailTab.voice"
QString toString(DesktopDetailTab tab);

// The label of a tab: "INFO", "STYLE", "VOICE", "MULTI PAD", "SONG" in English.
QString tabLabel(DesktopDetailTab tab, const l10n::L10n& texts);

// The icon a compact tab shows beside its label.
char32_t tabIcon(DesktopDetailTab tab);

// The tabs a panel of the content type shows, in order.
std::vector<DesktopDetailTab> tabsFromContentType(model::ContentType type);

// The label box of a tab is this wide.
inline constexpr int kDetailTabWidth = 80;
inline constexpr int kDetailTabBarHeight = 48;
inline constexpr int kDetailTitleHeight = 49;

// The header's height: the tab bar, its divider and, when a title is given (also an empty one),
// the title row.
constexpr int detailHeaderHeight(bool hasTitle) {
    return hasTitle ? 100 : 51;
}

}  // namespace app::desktop
