#pragma once

// The page the desktop shell shows. Every change of page goes through selectedMenu, which also
// stops the preview and hides the content detail panel; pages that react to a change of page
// listen to selectedMenuProvider. While a pack panel exists, choosing the page already shown
// notifies too, so that the panel closes.

#include "app/services/state.h"
#include "app/widgets/app_menu.h"

namespace app::desktop {

class SelectedMenuNotifier : public services::Notifier<widgets::DrovikAppMenu> {
public:
    explicit SelectedMenuNotifier(services::ProviderContainer& container)
        : Notifier(widgets::DrovikAppMenu::home), container_(container) {}

    // Switches to the page: the previous page is kept when it differs, the user drive's MSD
    // mode is turned off when it is left (not awaited), the detail panel is hidden and the
    // preview stopped, then the page is stored.
    void selectedMenu(widgets::DrovikAppMenu page);

    widgets::DrovikAppMenu previousMenu() const { return previousMenu_; }
    bool alwaysNotify() const { return alwaysNotify_; }
    void setAlwaysNotify(bool value) { alwaysNotify_ = value; }

protected:
    bool updateShouldNotify(const widgets::DrovikAppMenu& previous,
                            const widgets::DrovikAppMenu& next) const override {
        return alwaysNotify_ || previous != next;
    }

private:
    services::ProviderContainer& container_;
    widgets::DrovikAppMenu previousMenu_ = widgets::DrovikAppMenu::home;
    bool alwaysNotify_ = false;
};

extern const services::Provider<SelectedMenuNotifier> selectedMenuProvider;

}  // namespace app::desktop
