#include "app/services/root_state.h"

#include <QGuiApplication>

#include "app/services/analytics.h"
#include "app/services/locale.h"
#include "app/services/preferences.h"
#include "engine/main_thread.h"

namespace app::services {
namespace {

AppLifecycleState lifecycleStateOf(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive: return AppLifecycleState::resumed;
    case Qt::ApplicationInactive: return AppLifecycleState::inactive;
    case Qt::ApplicationHidden: return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended: return AppLifecycleState::paused;
    }
    return AppLifecycleState::resumed;
}

// Analytics records only what the user agreed to: without an answer from the store it stays off.
Task<> startAnalytics() {
    bool dataSend = false;
    try {
        dataSend = co_await getDataSend();
    } catch (const PreferenceError&) {
        co_return;
    }
    analytics().start(/*collectionDisabled=*/!dataSend, AnalyticsOptions::fromSettings());
}

void append(Subscriptions& to, Subscriptions from) {
    for (auto& subscription : from) to.push_back(std::move(subscription));
}

}  // namespace

RootState::RootState(ProviderContainer& container, RootServices services)
    : container_(container), services_(std::move(services)) {}

RootState::~RootState() {
    dispose();
}

void RootState::create() {
    if (created_) return;
    created_ = true;
    firstLaunch_ = getFirstLaunch();
    if (services_.wakeLock) services_.wakeLock->enable();
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        lifecycle_ = QObject::connect(application, &QGuiApplication::applicationStateChanged,
                                      [this](Qt::ApplicationState state) {
                                          didChangeAppLifecycleState(lifecycleStateOf(state));
                                      });
    }
    services_.channelClient->setupSendMidiHandler();
    services_.keyboard->startNetworkDiscovery();
    services_.keyboard->bindDeviceList(container_);
    services_.channelClient->bindModelDataStates(container_);
    services_.channelClient->setupModelDataPresenter();
    services_.keyboard->bindKeyboardNotifiers(container_);
    services_.appearance->createPalette();
    services_.previewPlayer->bindPlayer(container_);
    detach(startAnalytics());
}

void RootState::build() {
    if (disposed_.isCancelled()) return;
    buildRequested_ = false;
    ++builds_;
    // The system the program is built for, which is Linux.
    analytics().log("main_build", {{"OS", "linux"}});
    // The listeners of the last build make way for this build's.
    buildSubscriptions_.clear();
    append(buildSubscriptions_,
           services_.keyboard->listenSelectedKeyboard(
               container_, [this](std::optional<model::Instruments> model) {
                   reactToSelectedKeyboard(model);
               }));
    services_.keyboard->loadSelectedKeyboard(container_);
    detach(applyStoredAppearance());
    append(buildSubscriptions_,
           services_.appearance->watchColourMode(container_, [this] { requestBuild(); }));
    append(buildSubscriptions_, services_.catalogue->listenInstalledLists(container_));
    append(buildSubscriptions_, services_.catalogue->listenCatalogueLists(container_));
    locale_ = container_.read(localeProvider);
    buildSubscriptions_.push_back(
        container_.listen(localeProvider, [this](const std::string&) { requestBuild(); }));
    if (built_) built_();
}

void RootState::requestBuild() {
    if (buildRequested_ || disposed_.isCancelled()) return;
    buildRequested_ = true;
    engine::postToMainThread([this, disposed = disposed_] {
        if (!disposed.isCancelled()) build();
    });
}

Task<> RootState::applyStoredAppearance() {
    const auto disposed = disposed_;
    const auto appearance = services_.appearance;
    const Brightness brightness = co_await getSelectedAppearance();
    if (!disposed.isCancelled()) appearance->setMode(brightness);
}

void RootState::reactToSelectedKeyboard(std::optional<model::Instruments> model) {
    detach(getContentsList(model ? KeyboardModels{*model} : kModelsWithoutKeyboard));
}

Task<> RootState::getContentsList(KeyboardModels models) {
    // Only copies are used from here on: the root may go while the histories load.
    const auto disposed = disposed_;
    const auto services = services_;
    auto& container = container_;
    models = model::replaceInstruments(models);
    for (ItemType type : kItemTypes) services.catalogue->fetchContentsList(container, type, models);
    co_await services.histories->loadInstalledHistory(container);
    for (ItemType type : kItemTypes) {
        if (disposed.isCancelled()) co_return;
        co_await services.histories->loadPreviewHistory(container, type);
    }
}

void RootState::didChangeAppLifecycleState(AppLifecycleState state) {
    if (state == AppLifecycleState::inactive) services_.previewPlayer->stop();
}

void RootState::dispose() {
    if (disposed_.isCancelled()) return;
    disposed_.cancel();
    buildSubscriptions_.clear();
    if (!created_) return;
    services_.keyboard->cleanMidi();
    services_.keyboard->stopNetworkDiscovery();
    QObject::disconnect(lifecycle_);
}

}  // namespace app::services
