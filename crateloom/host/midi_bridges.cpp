/*
 * Joins the connection layer to the host: outgoing MIDI bytes and the connected keyboard's data go
 * to HostBridge, while SysEx and connection requests go to MyMidiPort and AppCommon. Each bridge
 * is a single instance whose first instance() call also registers its callback, so nothing reaches
 * the host from here before that call.
 */
#include "crateloom/host/midi_bridges.h"

#include <QDebug>

#include "crateloom/connection/app_common.h"
#include "crateloom/connection/midi_port.h"
#include "crateloom/host/native_to_host.h"
#include "crateloom/proto/bridge_text.h"
#include "vqz_model_data.pb.h"

namespace crateloom {

using connection::AppCommon;
using connection::MyMidiPort;

std::shared_ptr<MyMidiPortBridge> MyMidiPortBridge::instance() {
    // The static's initialiser runs once even when threads race to it, so the port is initialised
    // once from here. The callback captures a shared pointer, which keeps the bridge alive for as
    // long as the callback exists.
    static const std::shared_ptr<MyMidiPortBridge> bridge = [] {
        std::shared_ptr<MyMidiPortBridge> created(new MyMidiPortBridge());
        MyMidiPort::getInstance().init([created](const uint8_t* bytes, uint16_t length) {
            created->sendMessage(bytes, length);
        });
        return created;
    }();
    return bridge;
}

bool MyMidiPortBridge::receiveSysEx(const uint8_t* bytes, uint16_t length) {
    MyMidiPort::getInstance().receiveSysEx(bytes, length);
    return true;
}

void MyMidiPortBridge::sendMessage(const uint8_t* bytes, uint16_t length) {
    if (length == 0) return;
    HostBridge::sendMidiMessageToHost(bytes, length);
}

namespace {
// Held from the bridge's creation until the process ends.
std::shared_ptr<AppCommon> appCommon;
}  // namespace

std::shared_ptr<MidiNetworkConnectorBridge> MidiNetworkConnectorBridge::instance() {
    static const std::shared_ptr<MidiNetworkConnectorBridge> bridge = [] {
        std::shared_ptr<MidiNetworkConnectorBridge> created(new MidiNetworkConnectorBridge());
        appCommon = AppCommon::instance();
        // The handler is static and captures nothing, unlike the port's callback.
        appCommon->setNotification(&MidiNetworkConnectorBridge::handleNotification);
        return created;
    }();
    return bridge;
}

void MidiNetworkConnectorBridge::sendIdentityRequest() { AppCommon::instance()->sendIdentityRequest(); }

void MidiNetworkConnectorBridge::useCable() { AppCommon::instance()->useCable(); }

void MidiNetworkConnectorBridge::connectionAndSendIdentityRequestWithNetwork(
    const std::string& ipAddress, int32_t port) {
    AppCommon::instance()->connectionAndSendIdentityRequestWithNetwork(ipAddress.c_str(), port);
}

void MidiNetworkConnectorBridge::sendMsdModeOff() { AppCommon::instance()->sendMsdModeOff(); }

void MidiNetworkConnectorBridge::handleNotification(const std::string& text) {
    // Text that is not valid UTF-8 is dropped before it is compared with anything.
    if (!bridge::isValidUtf8(text)) return;
    if (text == connection::kNotificationUpdateConnectedDevice) return;
    // The text only signals the change; the name, version and serial number are read from
    // AppCommon at this moment.
    if (text == connection::kNotificationUpdateConnectedDeviceName) {
        auto common = AppCommon::instance();
        ModelData modelData;
        modelData.set_modelname(bridge::bridgeText(common->modelName()));
        modelData.set_modelversion(bridge::bridgeText(common->modelVersion()));
        modelData.set_modelserialnumber(bridge::bridgeText(common->modelSerialNumber()));
        const std::string encoded = modelData.SerializeAsString();
        HostBridge::sendModelDataToHost(Bytes(encoded.begin(), encoded.end()));
        return;
    }
    // A timeout is only logged and sends nothing to the host; text that matches no case is
    // ignored.
    if (text == connection::kNotificationErrTimeoutIdentityReply) {
        qWarning().noquote() << QString::fromUtf8(kTimeoutLogLine);
    }
}

}  // namespace crateloom
