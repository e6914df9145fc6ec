#pragma once

// The desktop home page, the first page of the shell's stack: a tool bar (interests toggle,
// search field, ADVANCED, RECOMMENDED STYLE) over the advanced search panel, the four result
// tabs and the detail panel; the interests panel over its left side on demand, and the pack
// panel sliding in over it all. Its logic is HomeState; the page shows the container's state.
// A panel that has no room beside the results lies over the page on a scrim: a press on the
// scrim or Escape closes the topmost such panel as its toggle does.

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/advanced_search_panel.h"
#include "app/desktop/detail_widget.h"
#include "app/desktop/home_state.h"
#include "app/desktop/interests_panel.h"
#include "app/desktop/pack_slide.h"
#include "app/services/state.h"

class QLineEdit;
class QStackedWidget;
class QStackedLayout;
class QHBoxLayout;

namespace app::widgets {
class SortPopup;
class WidgetConnectingPage;
}  // namespace app::widgets

namespace app::desktop {

class HomeTabBar;
class PanelScrim;

struct HomePageOptions {
    // The start-up's services; none: the App's (the preference store, the keyboard's
    // reconnection, the network check with its alert over the page).
    std::optional<HomeStartServices> start;
    // Binds the connection service's dialogs to this page.
    bool bindConnecting = true;
};

// The App's network check with its alert over `page`; a check that ends after the page has gone
// shows nothing. Both layouts' start-ups run it.
std::function<void()> networkCheckOver(QWidget* page);
// The same alert over `page` at each search or catalogue load that the server did not answer
// (networkFailuresProvider), while the subscription lives; the page must outlive it.
services::Subscription networkFailuresOver(QWidget* page, services::ProviderContainer& container);

// The page starts (first-launch check, reconnection, network check) when it is first shown.
class DesktopHomePage : public QWidget {
public:
    explicit DesktopHomePage(services::ProviderContainer& container, HomePageOptions options = {},
                             QWidget* parent = nullptr);
    ~DesktopHomePage() override;

    HomeState& state() { return *state_; }
    PackSlide& packSlide() { return *packSlide_; }
    // Whether the tab labels are set (after the first frame); until then only a spinner shows.
    bool tabsReady() const { return tabsReady_; }
    int currentTab() const;
    DesktopDetailWidget* detailPanel() const { return detail_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeToolBar();
    QWidget* makeResultArea();
    template <class Meta>
    QWidget* makeTabPage(int tab);
    void setUpTabs();
    void labelTabs();
    void chooseTab(int tab);
    void showPanels();
    void requestDetail();
    void rebuildDetail();
    // The catalogue's entry for the selected item of the shown tab (null when it is not there).
    const void* shownCatalogueEntry() const;
    // The panels over the body's left (interests; advanced where the body has no room for it
    // beside the results and the detail) and the detail column's width.
    void placePanels();
    // Closes the topmost panel on the scrim, as its toggle does.
    void closeTopPanel();
    bool demoMode() const;
    void startUp();

    services::ProviderContainer& container_;
    std::unique_ptr<HomeState> state_;
    std::shared_ptr<widgets::WidgetConnectingPage> connectingPage_;
    bool bindConnecting_;
    QStackedLayout* frame_ = nullptr;
    QWidget* toolBar_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QScrollArea* bodyScroll_ = nullptr;
    QWidget* body_ = nullptr;
    PanelScrim* scrim_ = nullptr;  // under the panels that lie over the page
    QPointer<QWidget> keyWindow_;  // the window whose Escape the scrim takes
    QHBoxLayout* bodyLayout_ = nullptr;
    HomeTabBar* tabBar_ = nullptr;
    widgets::SortPopup* sort_ = nullptr;
    QStackedWidget* tabPages_ = nullptr;
    QWidget* detailColumn_ = nullptr;
    QPointer<DesktopDetailWidget> detail_;
    QPointer<DesktopAdvancedWidget> advanced_;
    QPointer<DesktopInterestsPanel> interests_;
    std::unique_ptr<PackSlide> packSlide_;
    std::optional<HomeStartServices> start_;
    bool started_ = false;
    bool tabsReady_ = false;
    bool tabsScheduled_ = false;
    bool detailRequested_ = false;
    // The catalogue entry the detail panel was last built for, and what it shows.
    const void* detailEntry_ = nullptr;
    DetailPanelKey detailKey_;
    std::vector<services::Subscription> watches_;
    std::vector<services::Subscription> detailWatches_;
};

}  // namespace app::desktop
