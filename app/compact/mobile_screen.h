#pragma once

// The compact shell: five tab pages (home, favourites, install queue, history, menu), each the
// first page of a stack of its own, over the bottom tab bar. What a page opens on its tab's
// stack keeps the bar in view; what it opens on the root stack or as a dialog covers it.
//
// Favourites, install queue and history are enabled only while a keyboard is selected (the
// desktop bar's rule); a tap on a disabled tab does nothing. A tap on an enabled tab shows it,
// or, when it is the current one, returns its stack to the first page, and stops the preview
// either way. A change of selection leaves the current tab on view, also when it becomes
// disabled. When first shown the shell binds the connecting service and runs the desktop home
// page's start-up: the first-launch check, the keyboard's reconnection, the network check.

#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/desktop/home_state.h"
#include "app/services/state.h"
#include "app/widgets/app_menu.h"

namespace app::widgets {
class WidgetConnectingPage;
}

namespace app::compact {

struct MobileScreenOptions {
    // The start-up's services; none: the App's (the preference store, the reconnection of the
    // selected keyboard, the network check with its alert over the shell).
    std::optional<desktop::HomeStartServices> start;
    // Binds the connecting service (its dialogs, its listeners) to the shell.
    bool bindConnecting = true;
};

class MobileScreen : public QWidget {
public:
    static constexpr std::array<Screen, 5> kTabs{
        Screen::home, Screen::favorites, Screen::installQueue, Screen::history, Screen::menu};
    // The bar's height in design units.
    static constexpr double kTabBarHeight = 56;
    // The icons are logical pixels, unscaled.
    static constexpr int kTabIconSize = 26;

    explicit MobileScreen(services::ProviderContainer& container, MobileScreenOptions options = {},
                          QWidget* parent = nullptr);
    ~MobileScreen() override;

    int currentTab() const { return current_; }
    // Shows the tab, for an opener that moves the user there; no rule, nothing stops.
    void selectTab(int index);
    // What a tap on the tab does.
    void tapTab(int index);
    bool isTabEnabled(int index) const;
    PageStack* tabStack(int index) const { return stacks_.at(static_cast<std::size_t>(index)); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class TabButton;

    void bindConnecting();
    void startUp();

    services::ProviderContainer& container_;
    MobileScreenOptions options_;
    std::shared_ptr<widgets::WidgetConnectingPage> connectingPage_;
    std::vector<PageStack*> stacks_;
    std::vector<TabButton*> buttons_;
    QWidget* tabBar_;
    services::Subscription selection_;
    services::Subscription networkFailures_;
    int current_ = 0;
    bool started_ = false;
};

}  // namespace app::compact
