#pragma once

// The compact detail page of one content (a style, voice, multi pad, song or pack): a fixed
// header - the kind's heading with the close control, the title, the tab bar - over one body per
// tab. Its opener decides the tabs, the bodies and what the close control does; without a close
// action the page stops the preview and pops the page stack nearest to it. The pack page and the
// item lists of the compact pages are built here too.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/compact/icon_tabs.h"
#include "app/desktop/detail_tab.h"
#include "app/model/content_type.h"
#include "app/model/pack_records.h"
#include "app/services/state.h"
#include "app/widgets/content_card.h"
#include "app/widgets/pack_detail_list.h"

class QAbstractButton;
class QStackedWidget;

namespace app::compact {

// The header's rows in design units: the heading, the title and the tab bar.
inline constexpr double kDetailHeadingHeight = 38;
inline constexpr double kDetailTitleHeight = 31;
inline constexpr double kDetailTabBarHeight = 49;
inline constexpr double kDetailHeaderHeight =
    kDetailHeadingHeight + kDetailTitleHeight + kDetailTabBarHeight;

// The pack's heading icon (DrovikAppIcons); the other kinds take their tab's icon.
inline constexpr char32_t kPackInfoGlyph = 0xE802;

class DetailWidget : public QWidget {
public:
    // One body per tab, in the same order (std::invalid_argument otherwise); the page owns them.
    DetailWidget(services::ProviderContainer& container, model::ContentType contentType,
                 QString title, std::vector<desktop::DesktopDetailTab> tabs,
                 std::vector<QWidget*> tabViews, std::function<void()> onCloseButtonTapped = {},
                 QWidget* parent = nullptr);

    model::ContentType contentType() const { return contentType_; }
    const QString& title() const { return title_; }
    const std::vector<desktop::DesktopDetailTab>& tabs() const { return tabs_; }
    int currentIndex() const;
    QWidget* view(int index) const;
    // A tap on a tab, also the one shown: the preview stops, then the tab shows.
    void tapTab(int index);
    // A sideways swipe over the bodies (SideSwipe) shows the next or the previous tab; the
    // preview plays on.
    // A tap on the close control.
    void tapClose();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Header;
    void showTab(int index);

    services::ProviderContainer& container_;
    model::ContentType contentType_;
    QString title_;
    std::vector<desktop::DesktopDetailTab> tabs_;
    std::function<void()> onClose_;
    Header* header_;
    IconTabRow* tabRow_;
    QStackedWidget* body_;
};

// A pack's detail page: its card under INFO, then its styles, voices, multi pads and songs, each
// an item list whose rows are selected when tapped and whose bar opens the item's page. Without
// `onCloseButtonTapped`, the close stops the preview and pops the nearest page stack.
DetailWidget* packDetailView(services::ProviderContainer& container,
                             const model::PackDetailMetaData& pack,
                             const std::vector<model::PackItem>& items,
                             std::function<void()> onCloseButtonTapped = {});

// The item list of a compact page, in its bar form: a row tap slides in the item's contents bar,
// whose name opens the item's page (its information card alone, no packs) on the nearest stack.
widgets::DetailListWidget* compactDetailList(services::ProviderContainer& container,
                                             model::ContentType type,
                                             std::vector<widgets::DetailListItem> items,
                                             bool highlightSelection);

// The options of a compact information card: the install-now road, and the connection sheet for
// an install without a keyboard; no packs section.
widgets::CardOptions itemCardOptions(services::ProviderContainer& container);

// The page of one item of a list: the INFO tab alone with its card, no packs section; its close
// stops the preview and pops the nearest stack.
DetailWidget* itemDetailPage(services::ProviderContainer& container, model::ContentType type,
                             const std::string& id, const std::string& name);

}  // namespace app::compact
