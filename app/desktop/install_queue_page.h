#pragma once

// The install queue page ("installQueue" in the shell's stack): the queued content in four tabs
// (styles, voices, multi pads, songs), each with its own name order, a count line and rows with a
// preview button; a row leaves the queue by swipe-to-remove, and a tapped row shows in the detail
// panel at the right, from whose card a pack slides in over the page. The footer holds the
// install area.
// The page keeps no list: the queue is the catalogue entries whose queue mark is set. What the
// page does lives in InstallQueueViewModel; the widget shows it.

#include <QStackedWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/content_list.h"
#include "app/desktop/detail_widget.h"
#include "app/desktop/favorites_page.h"
#include "app/desktop/install_area.h"
#include "app/desktop/pack_slide.h"
#include "app/desktop/swipe_row.h"
#include "app/model/content_type.h"
#include "app/services/contents_lists.h"
#include "app/services/state.h"

class QAbstractButton;

namespace app::widgets {
class SortPopup;
}  // namespace app::widgets

namespace app::desktop {

// CONNECT YOUR KEYBOARD of the page's install area: the ordinary connection dialog over the
// page, which a click outside closes.
ConnectKeyboard installQueueConnectKeyboard(services::ProviderContainer& container);

class InstallQueueViewModel : public ContentTabsState {
public:
    using ContentTabsState::ContentTabsState;

    // The queued items of a type in the tab's order, as rows whose preview buttons write no
    // preview history.
    std::unique_ptr<ContentRows> rows(model::ContentType type) const;
    int count(model::ContentType type) const { return rows(type)->size(); }

    // Takes an item out of the queue: the preview stops, the mark is cleared and the queue
    // stored, and the detail card hides when the item was the selected one (it stays selected).
    void remove(model::ContentType type, const std::string& productId);
};

// Object names: "installQueue.tabs" (its tabs "installQueue.tabs.<i>"), "installQueue.sort",
// "installQueue.count.<type>", "installQueue.list.<type>", "detailPanel", the install area's own
// ("installArea.*").
class DesktopInstallQueuePage : public TabbedPage {
public:
    explicit DesktopInstallQueuePage(services::ProviderContainer& container,
                                     ConnectKeyboard connectKeyboard = {},
                                     QWidget* parent = nullptr);
    ~DesktopInstallQueuePage() override;

    InstallQueueViewModel& viewModel() { return model_; }
    PageTabBar* tabBar() const { return tabBar_; }
    QAbstractButton* tabButton(int index) const { return tabBar_->button(index); }
    ContentListView* list(model::ContentType type) const;
    SwipeToRemove* swipe(model::ContentType type) const;
    QString countText(model::ContentType type) const;
    widgets::SortPopup* sortPopup() const { return sort_; }
    DesktopDetailWidget* detail() const { return detail_->detail(); }
    InstallArea* installArea() const { return area_; }
    PackSlide* packSlide() const { return slide_.get(); }

    // The choices of the page's controls.
    void chooseTab(int index);
    void setOrder(model::ContentType type, services::SortOrder order);
    // REMOVE (or the long drag) on a row of a tab.
    void removeRow(model::ContentType type, int row);

private:
    struct Tab {
        InformationStrip* count = nullptr;
        ContentListView* list = nullptr;
        SwipeToRemove* swipe = nullptr;
        QWidget* unanswered = nullptr;
    };
    void refresh(model::ContentType type);
    void renewTabs() override;
    void showEvent(QShowEvent* event) override;
    void showTab();

    services::ProviderContainer& container_;
    ConnectKeyboard connectKeyboard_;
    InstallQueueViewModel model_;
    PageTabBar* tabBar_ = nullptr;
    widgets::SortPopup* sort_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<Tab, 4> tabs_{};
    PageDetailPanel* detail_ = nullptr;
    InstallArea* area_ = nullptr;
    std::unique_ptr<PackSlide> slide_;
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::desktop
