#include "crateloom/host/main_window.h"

#include "crateloom/host/controller_bridge.h"
#include "crateloom/host/data_stores.h"
#include "crateloom/host/midi_bridges.h"
#include "crateloom/host/native_to_host.h"
#include "crateloom/host/plugin_registrant.h"

namespace crateloom {
namespace {

// Binds a store's event channel; the factory reads the store from its holder on every listen.
template <class V>
void bindEventChannel(engine::BinaryMessenger& messenger, const Holder<DataStore<V>>& holder) {
    auto bridge = std::make_shared<DataPresenterBridge>();
    bridge->channelName = StoreTraits<V>::eventChannelName;
    engine::EventChannel(messenger, bridge->channelName).setStreamHandler(bridge);
    bridge->stateFactory = [&holder] {
        return DataPresenter<V>(holder.get()).data();
    };
}

QtMessageHandler previousMessageHandler = nullptr;

// Qt 6.4's FFmpeg back end prints this leftover debug line at its start on the default logging
// category, which no rule can turn off without turning off the program's own debug messages.
void withoutMediaBackendNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg && message.startsWith(QLatin1String(">>>> listing codecs"))) return;
    previousMessageHandler(type, context, message);
}

}  // namespace

void chooseMediaBackend() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    if (!previousMessageHandler) previousMessageHandler = qInstallMessageHandler(withoutMediaBackendNoise);
}

MainWindow::MainWindow(engine::ViewController::Settings engineSettings, QWidget* parent)
    : QMainWindow(parent), engineSettings_(std::move(engineSettings)) {
    // Before the App library, which makes the preview players, is loaded.
    chooseMediaBackend();
    setObjectName("mainWindow");
    setWindowTitle("Crateloom");
    resize(1060, 780);
}

MainWindow::~MainWindow() {
    // The channel would outlive the engine view's messenger it sends through.
    AppDelegate::sendMidiMessageController.set(nullptr);
}

void bindNativeChannels(engine::BinaryMessenger& messenger, engine::PluginRegistry& plugins) {
    // 2. "controller", with the MIDI bridges (creating them hooks them into the connection layer).
    ControllerBridge::setup(std::make_shared<ControllerBridge>(MyMidiPortBridge::instance(),
                                                               MidiNetworkConnectorBridge::instance()),
                            messenger);

    // 3. "SendMidiMessage".
    AppDelegate::sendMidiMessageController.set(std::make_shared<SendMidiMessageController>(
        std::make_unique<engine::BasicMessageChannel>(messenger, "SendMidiMessage")));

    // 4.-9. The stores, each starting empty, and their event channels.
    AppDelegate::vqzContentsPlatformDataStore.set(makeStore<VQZContentsPlatformData>());
    bindEventChannel(messenger, AppDelegate::vqzContentsPlatformDataStore);
    AppDelegate::deviceFileInfoDataStore.set(makeStore<DeviceFileInfoData>());
    AppDelegate::progressInfoDataStore.set(makeStore<ProgressInfoData>());
    bindEventChannel(messenger, AppDelegate::deviceFileInfoDataStore);
    bindEventChannel(messenger, AppDelegate::progressInfoDataStore);

    // 10. Plug-ins.
    registerGeneratedPlugins(plugins);
}

void MainWindow::awakeFromNib() {
    // 1. The engine's view becomes the content; the window keeps its frame.
    viewController_ = new engine::ViewController(engineSettings_);
    const QRect frame = geometry();
    setCentralWidget(viewController_);
    setGeometry(frame);
    bindNativeChannels(viewController_->messenger(), viewController_->pluginRegistry());
}

}  // namespace crateloom
