/*
 * Decodes serialized protobuf messages that arrive on two engine event channels and writes the
 * results into app state held by a ProviderContainer. An identity event sets three separate text
 * states, while a progress event replaces one message held by a notifier. The notifiers have to be
 * fetched from the container, by bindStates or setup, before an event can have an effect, because
 * onEvent skips a missing one. The identity presenter shares ownership of its states; the progress
 * presenter holds its notifier weakly.
 */
#include "app/services/native_presenters.h"

#include <QDebug>

#include "vqz_model_data.pb.h"

namespace app::services {

const StateProvider<std::string> modelNameResponseProvider{std::string()};
const StateProvider<std::string> deviceModelVersionProvider{std::string()};
const StateProvider<std::string> deviceModelSerialNumberProvider{std::string()};
const Provider<ProgressInfoDataNotifier> progressInfoDataProvider{
    [](Ref) { return std::make_shared<ProgressInfoDataNotifier>(); }};

namespace {

void reportDropped(const char* channel, const std::string& what) {
    qWarning().noquote() << QString::fromUtf8(channel) << "event dropped:" << QString::fromStdString(what);
}

}  // namespace

void VqzContentsPlatformDataPresenter::bindStates(ProviderContainer& container) {
    name_ = container.notifier(modelNameResponseProvider);
    version_ = container.notifier(deviceModelVersionProvider);
    serialNumber_ = container.notifier(deviceModelSerialNumberProvider);
}

void VqzContentsPlatformDataPresenter::setup() {
    if (events_.listening()) return;
    // The listener captures this, so the presenter must stay at one address while events_ is
    // listening.
    events_.listen({[this](const engine::Value& event) { onEvent(event); },
                    [](const std::string& code, const std::string& message, const engine::Value&) {
                        reportDropped(kChannelName, code + " " + message);
                    },
                    {}});
}

void VqzContentsPlatformDataPresenter::onEvent(const engine::Value& event) {
    ModelData data;
    const auto* bytes = event.getIf<engine::Bytes>();
    // An event that is no message blanks all three texts.
    if (!bytes || !data.ParseFromArray(bytes->data(), int(bytes->size()))) data.Clear();
    if (name_) name_->set(data.modelname());
    if (version_) version_->set(data.modelversion());
    if (serialNumber_) serialNumber_->set(data.modelserialnumber());
}

void ProgressInfoDataPresenter::setup(ProviderContainer& container) {
    // Recorded ahead of the early return: behind it, a repeated setup would leave the events going
    // to the earlier notifier.
    notifier_ = container.notifier(progressInfoDataProvider);
    if (events_.listening()) return;
    events_.listen({[this](const engine::Value& event) { onEvent(event); },
                    [](const std::string& code, const std::string& message, const engine::Value&) {
                        reportDropped(kChannelName, code + " " + message);
                    },
                    {}});
}

void ProgressInfoDataPresenter::onEvent(const engine::Value& event) {
    BridgeProgressInfo info;
    const auto* bytes = event.getIf<engine::Bytes>();
    // An event that cannot be decoded is logged and leaves the last progress standing, where the
    // identity presenter would blank its states.
    if (!bytes || !info.ParseFromArray(bytes->data(), int(bytes->size()))) {
        reportDropped(kChannelName, "not a BridgeProgressInfo");
        return;
    }
    // Once nothing owns the notifier any more, lock() gives null and the event has no effect.
    if (auto notifier = notifier_.lock()) notifier->set(std::move(info));
}

}  // namespace app::services
