#pragma once

// The App's ends of the native channels, made once for the process on the UI library's end of
// the messenger: the channel client, the "SendMidiMessage" handler, the two event presenters and
// the WAV conversion client. As the root state's part it installs the handler and starts the
// model-data presenter when the root state is created.

#include <memory>

#include "app/services/controller.h"
#include "app/services/native_presenters.h"
#include "app/services/root_services.h"
#include "app/services/send_midi_controller.h"
#include "app/services/wavforge_client.h"

namespace app::services {

class ChannelClient : public ChannelClientPart {
public:
    // Its owner (the root view's services) keeps it no longer than the messenger.
    explicit ChannelClient(engine::BinaryMessenger& messenger);
    ~ChannelClient() override;
    ChannelClient(const ChannelClient&) = delete;
    ChannelClient& operator=(const ChannelClient&) = delete;

    // Makes `client` the process's channel client: controller() and Wavforge reach the native
    // side through it from now on, until it goes. nullptr unbinds them.
    static void bindProcessWide(ChannelClient* client);

    void setupSendMidiHandler() override { sendMidiController.setup(); }
    void bindModelDataStates(ProviderContainer& container) override {
        vqzContentsPlatformDataPresenter.bindStates(container);
    }
    void setupModelDataPresenter() override { vqzContentsPlatformDataPresenter.setup(); }

    const std::shared_ptr<Controller> controller;
    SendMidiController sendMidiController;
    VqzContentsPlatformDataPresenter vqzContentsPlatformDataPresenter;
    ProgressInfoDataPresenter progressInfoDataPresenter;
    const std::shared_ptr<MethodChannelWavforge> wavforge;
};

// The process's channel client; throws std::logic_error when none is bound.
ChannelClient& channelClient();

}  // namespace app::services
