#include "app/desktop/install_now_road.h"

#include "app/desktop/road_page.h"
#include "app/services/content_installer.h"

namespace app::desktop {

widgets::InstallNowRoad installNowRoad() {
    // No captures: the coroutine's frame holds everything it uses, so the road outlives the
    // function object that started it.
    return [](QWidget* context, services::ProviderContainer& container,
              model::ContentsMetaData record) -> services::Task<> {
        auto installer = std::make_shared<services::ContentsInstaller>();
        auto page = std::make_shared<WidgetRoadPage>(context, &container);
        auto running = installer->runInstallNow(page, container, std::move(record));
        co_await running;
    };
}

}  // namespace app::desktop
