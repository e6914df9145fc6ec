#include "app/compact/compact_root.h"

#include "app/compact/connection_sheet.h"
#include "app/compact/contents_bar.h"
#include "app/compact/mobile_screen.h"
#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/desktop/menu_page.h"
#include "app/desktop/road_page.h"

namespace app::compact {

namespace {
// The demo switch turned off with no keyboard kept opens the menu's connection sheet this high.
constexpr double kDemoConnectionSheetHeight = 515;
}  // namespace

QWidget* makeCompactRoot(services::ProviderContainer& container, bool firstLaunch,
                         MobileScreenOptions shell) {
    auto* root = new PageStack;
    root->setObjectName("compact.rootStack");
    root->setRoot(true);
    root->push(firstLaunch ? makeScreen(Screen::consent, container) : new MobileScreen(container, std::move(shell)));
    desktop::setInstallProgressViewFactory(makeInstallProgressView);
    desktop::setFirstLaunchConnectionOpener([&container](QWidget* over) {
        showConnectionSheet(over, container, kDemoConnectionSheetHeight, ConnectionLook::menu);
    });
    QObject::connect(root, &QObject::destroyed, [] {
        desktop::setInstallProgressViewFactory(nullptr);
        desktop::setFirstLaunchConnectionOpener(nullptr);
    });
    return root;
}

}  // namespace app::compact
