#include "app/desktop/road_page.h"

#include "app/desktop/installed_popup.h"
#include "app/desktop/installing_dialog.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using namespace widgets;
using services::RoadAlert;
using services::Task;

Task<> WidgetRoadPage::busy(std::function<Task<>()> action) {
    if (!page_) {
        auto running = action();
        co_await running;
        co_return;
    }
    auto running = showProgress(page_.data(), action);
    co_await running;
}

Task<> WidgetRoadPage::alert(RoadAlert alert, services::ResultCode code) {
    if (!page_) co_return;
    const auto texts = textsOf(page_);
    AlertPopupOptions options;
    switch (alert) {
        case RoadAlert::notConnected:
            options.mainMessage = texts.text(l10n::Key::notConnected);
            break;
        case RoadAlert::unexpectedError:
            options.mainMessage = texts.text(l10n::Key::unExpectedError);
            break;
        case RoadAlert::modeChange:
            options.mainMessage = texts.text(l10n::Key::errorModeChange);
            break;
        case RoadAlert::cancelled:
            options.mainMessage = texts.text(l10n::Key::cansel);
            break;
        case RoadAlert::installCancelled:
            options.mainMessage = texts.text(l10n::Key::cansel);
            options.subMessage = texts.text(l10n::Key::cancelledMessage);
            break;
        case RoadAlert::coded:
            options.mainMessage = texts.text(l10n::Key::unExpectedError);
            options.subMessage = texts.text(l10n::Key::errorCode) + " " + QString::number(code);
            break;
        case RoadAlert::disconnected:
            options.mainMessage = texts.text(l10n::Key::notConnected);
            options.subMessage = texts.text(l10n::Key::connectYourKeyboard);
            break;
    }
    const bool aboutTheKeyboard = alert == RoadAlert::notConnected || alert == RoadAlert::disconnected;
    AlertCauseWatch closeWhenOver;
    if (aboutTheKeyboard && container_) {
        closeWhenOver = [container = container_](std::function<void()> close) {
            return container->watch(services::connectedInstrumentProvider,
                                    [close = std::move(close)](const auto& keyboard) {
                                        if (keyboard) close();
                                    });
        };
    }
    auto shown = showAlertPopup(page_.data(), options, std::move(closeWhenOver));
    co_await shown;
}

Task<bool> WidgetRoadPage::confirmReplacingAll() {
    if (!page_) co_return false;
    auto asking = showInformationPopup(page_.data(), textsOf(page_).text(l10n::Key::wqmAlert2));
    co_return co_await asking;
}

namespace {

InstallProgressViewFactory& installProgressViewFactory() {
    static InstallProgressViewFactory factory;
    return factory;
}

}  // namespace

void setInstallProgressViewFactory(InstallProgressViewFactory factory) {
    installProgressViewFactory() = std::move(factory);
}

Task<> WidgetRoadPage::installProgress(services::ProviderContainer& container, services::CancellationToken token,
                                       std::function<Task<>()> job) {
    const auto& factory = installProgressViewFactory();
    std::unique_ptr<services::InstallProgressView> view =
        factory ? factory(page_.data()) : std::make_unique<DesktopInstallProgressView>(page_.data());
    auto running = services::showInstallProgress(*view, container, std::move(token), std::move(job));
    co_await running;
}

Task<> WidgetRoadPage::installedPopup(services::ProviderContainer& container, bool install) {
    if (!page_) co_return;
    auto shown = desktopInstalledPopup(page_.data(), container, install);
    co_await shown;
}

}  // namespace app::desktop
