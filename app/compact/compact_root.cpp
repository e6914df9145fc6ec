#include "app/compact/compact_root.h"

#include "app/compact/mobile_screen.h"
#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/desktop/road_page.h"

namespace app::compact {

QWidget* makeCompactRoot(services::ProviderContainer& container, bool firstLaunch,
                         MobileScreenOptions shell) {
    auto* root = new PageStack;
    root->setObjectName("compact.rootStack");
    root->setRoot(true);
    root->push(firstLaunch ? makeScreen(Screen::consent, container) : new MobileScreen(container, std::move(shell)));
    desktop::setInstallProgressViewFactory(makeInstallProgressView);
    QObject::connect(root, &QObject::destroyed,
                     [] { desktop::setInstallProgressViewFactory(nullptr); });
    return root;
}

}  // namespace app::compact
