#include "app/services/channel_client.h"

namespace app::services {

namespace {
std::shared_ptr<ChannelClient>& processClient() {
    static std::shared_ptr<ChannelClient> client;
    return client;
}
}  // namespace

ChannelClient::ChannelClient(engine::BinaryMessenger& messenger)
    : controller(std::make_shared<Controller>(messenger)),
      sendMidiController(messenger),
      vqzContentsPlatformDataPresenter(messenger),
      progressInfoDataPresenter(messenger),
      wavforge(std::make_shared<MethodChannelWavforge>(messenger)) {}

void ChannelClient::bindProcessWide(std::shared_ptr<ChannelClient> client) {
    setController(client ? client->controller : nullptr);
    Wavforge::setInstance(client ? client->wavforge : nullptr);
    processClient() = std::move(client);
}

ChannelClient& channelClient() {
    const auto& client = processClient();
    if (!client) throw std::logic_error("no channel client is bound");
    return *client;
}

}  // namespace app::services
