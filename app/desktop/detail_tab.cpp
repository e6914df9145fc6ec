/*
 * Looks up a detail tab's name, label and icon in one table, and lists the tabs that suit each
 * content type.
 */
#include "app/desktop/detail_tab.h"

#include <stdexcept>

namespace app::desktop {

namespace {

struct TabEntry {
    std::string_view name;
    QString (l10n::L10n::*label)() const;
    char32_t icon;
};

// The entries and the enum expand from the same macro list, so a tab's value is its index here:
// voice is 2 and finds the third entry. A tab added to that list reaches both.
constexpr TabEntry kTabs[] = {
#define CRATELOOM_DETAIL_TAB_ENTRY(value, key, icon) {#value, &l10n::L10n::key, icon},
    CRATELOOM_DETAIL_TABS(CRATELOOM_DETAIL_TAB_ENTRY)
#undef CRATELOOM_DETAIL_TAB_ENTRY
};

const TabEntry& entryOf(DesktopDetailTab tab) {
    return kTabs[static_cast<std::size_t>(tab)];
}

}  // namespace

QString toString(DesktopDetailTab tab) {
    return QStringLiteral("DesktopDetailTab.") + QString::fromUtf8(entryOf(tab).name.data(),
                                                                 qsizetype(entryOf(tab).name.size()));
}

QString tabLabel(DesktopDetailTab tab, const l10n::L10n& texts) {
    return (texts.*entryOf(tab).label)();
}

char32_t tabIcon(DesktopDetailTab tab) {
    return entryOf(tab).icon;
}

std::vector<DesktopDetailTab> tabsFromContentType(model::ContentType type) {
    using T = DesktopDetailTab;
    switch (type) {
        case model::ContentType::style:
        case model::ContentType::multipad:
            return {T::info, T::voice};
        case model::ContentType::voice:
        case model::ContentType::song:
            return {T::info};
        case model::ContentType::pack:
            return {T::info, T::style, T::voice, T::multipad, T::song};
    }
    // Reached only by a value outside the cases above, such as one cast from a bad number.
    throw std::invalid_argument("invalid type");
}

}  // namespace app::desktop
