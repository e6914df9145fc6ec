/*
 * Shows the road's progress, alerts and questions as popups over the widget that host() gives. The
 * host may be null, and the methods differ in what they do then: work still runs, alerts are
 * skipped and a question counts as refused. Each method awaits its popup or job, so the road goes
 * on only when that has ended. The view for the install progress can be replaced for the whole
 * process through a factory.
 */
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
    // Without a widget to cover, the action still runs, only without the overlay; skipping it
    // would drop the work itself.
    if (!host()) {
        auto running = action();
        co_await running;
        co_return;
    }
    auto running = showProgress(host(), action);
    co_await running;
}

Task<> WidgetRoadPage::alert(RoadAlert alert, services::ResultCode code) {
    QWidget* over = host();
    if (!over) co_return;
    const auto texts = textsOf(over);
    AlertPopupOptions options;
    // There is no default branch, so a new alert value needs its own case here or its popup gets
    // no text.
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
            // A coded alert shares its main text with unexpectedError and adds the number: code 12
            // gives the error code label followed by " 12".
            options.subMessage = texts.text(l10n::Key::errorCode) + " " + QString::number(code);
            break;
        case RoadAlert::disconnected:
            options.mainMessage = texts.text(l10n::Key::notConnected);
            options.subMessage = texts.text(l10n::Key::connectYourKeyboard);
            break;
    }
    const bool aboutTheKeyboard = alert == RoadAlert::notConnected || alert == RoadAlert::disconnected;
    AlertCauseWatch closeWhenOver;
    // Only the two alerts about the connection get a watch on the keyboard. Without a container
    // there is nothing to watch, and the popup is shown with an empty one.
    if (aboutTheKeyboard && container_) closeWhenOver = untilKeyboardConnected(*container_);
    auto shown = showAlertPopup(over, options, std::move(closeWhenOver));
    co_await shown;
}

Task<bool> WidgetRoadPage::confirmReplacingAll() {
    QWidget* over = host();
    // With nobody to ask, the answer is no, so nothing is replaced unconfirmed.
    if (!over) co_return false;
    auto asking = showInformationPopup(over, textsOf(over).text(l10n::Key::wqmAlert2));
    co_return co_await asking;
}

namespace {

InstallProgressViewFactory& installProgressViewFactory() {
    static InstallProgressViewFactory factory;
    return factory;
}

}  // namespace

// An empty function brings back DesktopInstallProgressView; the choice is read at the start of
// each installation.
void setInstallProgressViewFactory(InstallProgressViewFactory factory) {
    installProgressViewFactory() = std::move(factory);
}

Task<> WidgetRoadPage::installProgress(services::ProviderContainer& container, services::CancellationToken token,
                                       std::function<Task<>()> job) {
    const auto& factory = installProgressViewFactory();
    // The view lives in this coroutine's frame and is passed on by reference. Declared before the
    // running task, it is destroyed after it. Unlike the popups, it is made even when the host is
    // null.
    std::unique_ptr<services::InstallProgressView> view =
        factory ? factory(host()) : std::make_unique<DesktopInstallProgressView>(host());
    auto running = services::showInstallProgress(*view, container, std::move(token), std::move(job));
    co_await running;
}

Task<> WidgetRoadPage::installedPopup(services::ProviderContainer& container, bool install) {
    QWidget* over = host();
    if (!over) co_return;
    auto shown = desktopInstalledPopup(over, container, install);
    co_await shown;
}

}  // namespace app::desktop
