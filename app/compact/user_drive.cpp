#include "app/compact/user_drive.h"

#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/services/controller.h"
#include "app/services/preview_player.h"

namespace app::compact {

services::Task<> openUserDrive(QWidget* from, services::ProviderContainer& container) {
    container.notifier(services::justAudioStateProvider)->stop();
    PageStack* stack = PageStack::root(from);
    if (!stack) co_return;
    co_await stack->pushForResult(makeScreen(Screen::userDrive, container), RouteKind::slideIn);
    // The drive page may have left the keyboard in its file-transfer mode, however it was left.
    services::detach(services::controller().sendMsdModeOff());
}

}  // namespace app::compact
