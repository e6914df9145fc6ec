#pragma once

// The install queue page ("installQueue" in the shell's stack): the queued content in four tabs
// (styles, voices, multi pads, songs), each with its own name order, a count line and rows with a
// preview button; a row leaves the queue by REMOVE, and a tapped row shows in the detail panel at
// the right, from whose card a pack slides in over the page. The footer holds the install area.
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
#include "app/desktop/install_area.h"
#include "app/desktop/pack_slide.h"
#include "app/model/content_type.h"
#include "app/services/contents_lists.h"
#include "app/services/state.h"

class QAbstractButton;

namespace app::widgets {
class PaletteText;
class SortPopup;
}  // namespace app::widgets

namespace app::desktop {

// The tabs of the page, in tab order.
inline constexpr std::array<model::ContentType, 4> kInstallQueueTabs = {
    model::ContentType::style, model::ContentType::voice, model::ContentType::multipad,
    model::ContentType::song};

// CONNECT YOUR KEYBOARD of the page's install area. Until the connection dialog is part of the
// shell this opens nothing and says so in the log.
ConnectKeyboard installQueueConnectKeyboard(services::ProviderContainer& container);

// REMOVE on the rows of a list: the row under the pointer shows a red action over its last
// fifth, and a release on it takes the row's item out (a press and release there is no row tap).
class RowRemoval : public QObject {
public:
    RowRemoval(ContentListView* view, std::function<void(int row)> remove);

    // The row showing the action; -1 for none.
    int row() const { return row_; }
    // The action of a row, in viewport coordinates.
    QRect actionRect(int row) const;
    static QRect actionRect(const QRect& row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRow(int row);

    ContentListView* view_;
    QWidget* viewport_;
    std::function<void(int row)> remove_;
    int row_ = -1;
};

class InstallQueueViewModel {
public:
    explicit InstallQueueViewModel(services::ProviderContainer& container)
        : container_(container) {}

    int tab() const { return tab_; }
    model::ContentType type() const { return kInstallQueueTabs.at(std::size_t(tab_)); }
    // The user chose a tab: the detail card hides and the preview stops.
    void chooseTab(int index);
    // New tabs after a change of language: back to the first tab, orders kept.
    void renewTabs() { tab_ = 0; }

    services::SortOrder order(model::ContentType type) const;
    // The order of one tab; a pack throws std::invalid_argument("Not Implements").
    void setOrder(model::ContentType type, services::SortOrder order);

    // The queued items of a type in the tab's order, as rows whose preview buttons write no
    // preview history.
    std::unique_ptr<ContentRows> rows(model::ContentType type) const;
    int count(model::ContentType type) const { return rows(type)->size(); }

    // Takes an item out of the queue: the preview stops, the mark is cleared and the queue
    // stored, and the detail card hides when the item was the selected one (it stays selected).
    void remove(model::ContentType type, const std::string& productId);

private:
    services::ProviderContainer& container_;
    int tab_ = 0;
    std::array<services::SortOrder, 4> orders_{};
};

// Object names: "installQueue.tab.<i>", "installQueue.sort", "installQueue.count.<type>",
// "contentList.<type>" (the rows), "installQueue.detail", the install area's own
// ("installArea.*").
class DesktopInstallQueuePage : public QWidget {
public:
    explicit DesktopInstallQueuePage(services::ProviderContainer& container,
                                     ConnectKeyboard connectKeyboard = {},
                                     QWidget* parent = nullptr);
    ~DesktopInstallQueuePage() override;

    InstallQueueViewModel& viewModel() { return model_; }
    QAbstractButton* tabButton(int index) const { return tabButtons_.at(std::size_t(index)); }
    ContentListView* list(model::ContentType type) const;
    RowRemoval* removal(model::ContentType type) const;
    QString countText(model::ContentType type) const;
    widgets::SortPopup* sortPopup() const { return sort_; }
    DesktopDetailWidget* detail() const { return detail_; }
    InstallArea* installArea() const { return area_; }
    PackSlide* packSlide() const { return slide_.get(); }

    // The choices of the page's controls.
    void chooseTab(int index);
    void setOrder(model::ContentType type, services::SortOrder order);
    // REMOVE on a row of a tab.
    void removeRow(model::ContentType type, int row);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tab {
        widgets::PaletteText* count = nullptr;
        ContentListView* list = nullptr;
        RowRemoval* removal = nullptr;
    };
    void refresh(model::ContentType type);
    void relabel();
    void showTab();
    void rebuildDetail();
    void placeDetail();

    services::ProviderContainer& container_;
    ConnectKeyboard connectKeyboard_;
    InstallQueueViewModel model_;
    std::vector<QAbstractButton*> tabButtons_;
    widgets::SortPopup* sort_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<Tab, 4> tabs_{};
    QWidget* detailColumn_ = nullptr;
    DesktopDetailWidget* detail_ = nullptr;
    InstallArea* area_ = nullptr;
    std::unique_ptr<PackSlide> slide_;
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::desktop
