/*
 * Runs the side effects of a page change before the new page is stored, so listeners of the
 * provider find the detail panel hidden and the preview stopped.
 */
#include "app/desktop/selected_menu.h"

#include "app/services/controller.h"
#include "app/services/preview_player.h"
#include "app/services/search_lists.h"

namespace app::desktop {

using widgets::DrovikAppMenu;

void SelectedMenuNotifier::selectedMenu(DrovikAppMenu page) {
    const DrovikAppMenu current = state();
    // Choosing the shown page again keeps the older value: home, expansionDrive, expansionDrive
    // leaves home here.
    if (page != current) previousMenu_ = current;
    if (current == DrovikAppMenu::expansionDrive && page != DrovikAppMenu::expansionDrive) {
        services::detach(services::controller().sendMsdModeOff());
    }
    container_.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
    container_.notifier(services::justAudioStateProvider)->stop();
    setState(page);
}

const services::Provider<SelectedMenuNotifier> selectedMenuProvider([](services::Ref ref) {
    return std::make_shared<SelectedMenuNotifier>(ref.container());
});

}  // namespace app::desktop
