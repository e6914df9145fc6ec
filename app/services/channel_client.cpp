/*
 * Builds the channel ends on one messenger and keeps an unowned, process-wide pointer to the bound
 * client.
 */
#include "app/services/channel_client.h"

namespace app::services {

namespace {
ChannelClient*& processClient() {
    static ChannelClient* client = nullptr;
    return client;
}
}  // namespace

ChannelClient::ChannelClient(engine::BinaryMessenger& messenger)
    : controller(std::make_shared<Controller>(messenger)),
      sendMidiController(messenger),
      vqzContentsPlatformDataPresenter(messenger),
      progressInfoDataPresenter(messenger),
      wavforge(std::make_shared<MethodChannelWavforge>(messenger)) {}

ChannelClient::~ChannelClient() {
    // Only the bound client unbinds: if B was bound after A, destroying A leaves B in place.
    if (processClient() == this) bindProcessWide(nullptr);
}

void ChannelClient::bindProcessWide(ChannelClient* client) {
    // These two take shared pointers, while the pointer set last owns nothing, hence the
    // destructor's unbinding.
    setController(client ? client->controller : nullptr);
    Wavforge::setInstance(client ? client->wavforge : nullptr);
    processClient() = client;
}

ChannelClient& channelClient() {
    ChannelClient* client = processClient();
    if (!client) throw std::logic_error("no channel client is bound");
    return *client;
}

}  // namespace app::services
