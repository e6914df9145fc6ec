#pragma once

// The compact history page, the shell's fourth tab: what was installed into the keyboard
// (INSTALLED) and what was previewed (PREVIEWED), per content type, as folders. An INSTALLED
// folder is a day's install-now installs or one install of the queue, a PREVIEWED folder one
// local day. An open folder shows its records that the catalogue still holds under a headline
// with a back control and the count. The page state is the desktop's history view model; the
// page keeps only its two tab controllers. A tap that changes a tab stops the preview and closes
// both folders; a swipe, or a tap on the tab already chosen, closes nothing. A folder belongs to
// the type it was opened on.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/history_page.h"
#include "app/model/content_type.h"
#include "app/services/state.h"

class QListView;
class QStackedWidget;

namespace app::desktop {
class InformationStrip;
}

namespace app::compact {

class HistoryList;
class IconTabRow;

// A tab bar's controller: its length and chosen tab. A tap on another tab is a change that
// starts there, and only such a change reaches the listener; a swipe settles on a tab as a
// change already finished, and a tap on the chosen tab is none.
class HistoryTabController {
public:
    HistoryTabController(int length, std::function<void(int)> onTapChange);

    int length() const { return length_; }
    int index() const { return index_; }
    // Out-of-range indices are ignored.
    void tap(int index);
    void swipe(int index);

private:
    int length_;
    int index_ = 0;
    std::function<void(int)> onTapChange_;
};

class HistoryPage : public QWidget {
public:
    using Side = desktop::HistoryViewModel::Side;

    // Lengths in design units: the app bar (48 more with the DEMO strip) and its rows.
    static constexpr double kAppBarHeight = 203;
    static constexpr double kTopGap = 10;
    static constexpr double kTitleRowHeight = 72;
    static constexpr double kTypeTabHeight = 50;
    static constexpr double kContentTabHeight = 68;
    static constexpr double kHeadlineHeight = 40;
    // The blur under the app bar's gradient.
    static constexpr double kBlurSigma = 5;
    // In logical pixels: the space under the last INSTALLED folder (the PREVIEWED list has none).
    static constexpr int kInstalledEndSpace = 100;

    // Object names: "compact.history", its parts "compact.history.header", ".title",
    // ".typeTabs" (tabs ".typeTab.installed", ".typeTab.previewed"), ".contentTabs" (tabs
    // ".contentTab.<type>"), ".pages", and per side and type the page
    // "compact.history.<side>.<type>" with ".headline", ".folders" and ".records" (its rows
    // ".records.list", its bar ".records.bar").
    explicit HistoryPage(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~HistoryPage() override;

    desktop::HistoryViewModel& viewModel() { return model_; }
    const HistoryTabController& typeTabController() const { return *typeTabController_; }
    const HistoryTabController& contentsTabController() const { return *contentsTabController_; }
    QWidget* header() const;
    IconTabRow* typeTabRow() const { return typeTabs_; }
    IconTabRow* contentTabRow() const { return contentTabs_; }
    desktop::InformationStrip* headline(Side side, model::ContentType type) const;
    QListView* folderList(Side side, model::ContentType type) const;
    HistoryList* records(Side side, model::ContentType type) const;

    // A sideways swipe settled on the next (or previous) page: the next content type, past its
    // end the other side. The preview plays on and open folders stay open.
    void swipe(bool towardsNext);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Header;
    struct Tab {
        QWidget* page = nullptr;
        desktop::InformationStrip* headline = nullptr;
        QStackedWidget* body = nullptr;
        QListView* folders = nullptr;
        desktop::HistoryFolderModel* folderModel = nullptr;
        HistoryList* records = nullptr;
        QWidget* unanswered = nullptr;  // the network alert's words, in the records' place
    };
    Tab& tab(Side side, model::ContentType type);
    const Tab& tab(Side side, model::ContentType type) const;
    // The dependencies step: the tab labels in the language of now and new controllers on their
    // first tabs.
    void initializeTabs();
    void handleTypeTabSelection(int index);
    void handleTabSelection(int index);
    // Shows the tabs and the page of the shown side and type, as the view model holds them.
    void refresh();
    void placePages();

    services::ProviderContainer& container_;
    desktop::HistoryViewModel model_;
    std::unique_ptr<HistoryTabController> typeTabController_;
    std::unique_ptr<HistoryTabController> contentsTabController_;
    Header* header_ = nullptr;
    IconTabRow* typeTabs_ = nullptr;
    IconTabRow* contentTabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<QStackedWidget*, 2> sides_{};
    std::array<std::array<Tab, 4>, 2> tabs_{};
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::compact
