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

// The root's shell options, kept for the shell that ends the first launch.
class ShellOptionsHolder : public QObject {
public:
    ShellOptionsHolder(MobileScreenOptions options, QObject* root)
        : QObject(root), options(std::move(options)) {
        setObjectName("compact.rootStack.shellOptions");
    }
    MobileScreenOptions options;
};

}  // namespace

QWidget* makeCompactRoot(services::ProviderContainer& container, bool firstLaunch,
                         MobileScreenOptions shell) {
    auto* root = new PageStack;
    root->setObjectName("compact.rootStack");
    root->setRoot(true);
    auto* holder = new ShellOptionsHolder(std::move(shell), root);
    root->push(firstLaunch ? makeScreen(Screen::consent, container)
                           : new MobileScreen(container, holder->options));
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

MobileScreen* makeShell(services::ProviderContainer& container, const QWidget* within) {
    const PageStack* root = PageStack::root(within);
    // Found by its name: the holder has no meta-object of its own for a typed search.
    const auto* holder = root ? static_cast<const ShellOptionsHolder*>(root->findChild<QObject*>(
                                    "compact.rootStack.shellOptions", Qt::FindDirectChildrenOnly))
                              : nullptr;
    return new MobileScreen(container, holder ? holder->options : MobileScreenOptions{});
}

}  // namespace app::compact
