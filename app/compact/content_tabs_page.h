#pragma once

// The compact pages of the four content tabs, the shell's favourites and install queue pages: a
// header (the DEMO strip while no keyboard is selected, the title and the keyboard button, on the
// queue page its memory and install blocks, the tab row, the sort row) over one tab page per
// content type, each a count strip over a list of swipe-to-remove rows with the kind's contents
// bar floating at its bottom centre. The page state is the desktop's view model of the page;
// only a tap on a tab stops the preview, a swipe between the tab pages chooses the tab and lets
// it play.

#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/content_type.h"
#include "app/services/contents_lists.h"
#include "app/services/state.h"

class QStackedWidget;

namespace app::desktop {
class ContentRows;
class ContentTabsState;
class InformationStrip;
class SwipeToRemove;
}  // namespace app::desktop

namespace app::widgets {
class SortPopup;
}

namespace app::compact {

class ContentsBarSwitcher;
class IconTabRow;
class PreviewListView;

enum class ContentTabsKind { favorites, installQueue };

class ContentTabsPage : public QWidget {
public:
    // Lengths in design units.
    static constexpr double kTitleRowHeight = 47;
    static constexpr double kTabRowHeight = 50;
    static constexpr double kSortRowHeight = 47;
    static constexpr double kCountStripHeight = 40;
    // The share of a row its REMOVE action takes.
    static constexpr double kRevealShare = 0.33;
    // Free space under the last row, in pixels, so the contents bar does not cover it.
    static constexpr int kEndSpace = 100;

    // Object names "compact.<page>" ("compact.favorites", "compact.installQueue"), its parts
    // "compact.<page>.header", ".title", ".tabs" (tabs ".tab.<type>"), ".sort", ".pages", and per
    // type ".count.<type>", ".list.<type>", ".bar.<type>".
    ContentTabsPage(services::ProviderContainer& container, ContentTabsKind kind,
                    QWidget* parent = nullptr);
    ~ContentTabsPage() override;

    ContentTabsKind kind() const { return kind_; }
    desktop::ContentTabsState& state() { return *state_; }
    IconTabRow* tabRow() const { return tabRow_; }
    widgets::SortPopup* sortPopup() const { return sort_; }
    QWidget* header() const;
    PreviewListView* list(model::ContentType type) const;
    desktop::SwipeToRemove* swipe(model::ContentType type) const;
    desktop::InformationStrip* countStrip(model::ContentType type) const;
    ContentsBarSwitcher* barSwitcher(model::ContentType type) const;

    // A tap on a tab, also the one shown: the preview stops, then the tab shows.
    void tapTab(int index);
    // A swipe settled on a tab: it shows and the sort row follows; the preview plays on.
    void swipeToTab(int index);
    // The sort row's pick, for the type of the chosen tab.
    void pickOrder(services::SortOrder order);
    // REMOVE (or the long drag) on a row of a tab: the selection and its bar go first when the
    // row is the selected one, then the item leaves the page's list.
    void removeRow(model::ContentType type, int row);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Header;
    class TabPage;
    struct Tab {
        TabPage* page = nullptr;
        desktop::InformationStrip* count = nullptr;
        PreviewListView* list = nullptr;
        desktop::SwipeToRemove* swipe = nullptr;
        ContentsBarSwitcher* bar = nullptr;
        QWidget* unanswered = nullptr;
    };
    Tab& tab(model::ContentType type);
    const Tab& tab(model::ContentType type) const;
    std::unique_ptr<desktop::ContentRows> rows(model::ContentType type) const;
    void refresh(model::ContentType type);
    void closeSwipes();
    void showTab();
    void placePages();
    void relabel();
    QString name(const QString& part) const;

    services::ProviderContainer& container_;
    ContentTabsKind kind_;
    std::unique_ptr<desktop::ContentTabsState> state_;
    Header* header_ = nullptr;
    IconTabRow* tabRow_ = nullptr;
    widgets::SortPopup* sort_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<Tab, 4> tabs_{};
    bool swipeOnRow_ = false;
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::compact
