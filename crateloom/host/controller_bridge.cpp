#include "crateloom/host/controller_bridge.h"

#include <limits>
#include <optional>
#include <string_view>

#include "crateloom/host/harmleter_bridge.h"
#include "crateloom/host/midi_bridges.h"
#include "engine/dispatch.h"
#include "engine/view_controller.h"

namespace crateloom {
namespace {

enum class RunsOn { MainThread, Worker };

struct Method {
    std::string_view name;
    RunsOn runsOn;
    void (*run)(ControllerBridge& bridge, const engine::Value& arguments,
                engine::MethodResult& result);
};

void action(ControllerBridge&, const engine::Value& arguments, engine::MethodResult& result) {
    int64_t storage = 0;
    if (!arguments.intValue(storage)) {
        result.error("bad-arguments", "action takes an integer");
        return;
    }
    result.success(engine::Value(int32_t{0}));
}

void replyZero(engine::MethodResult& result) { result.success(engine::Value(int32_t{0})); }

// A text value under `key` of a map argument; null when absent or not a text.
const std::string* textAt(const engine::Value& map, const char* key) {
    const engine::Value* value = engine::findKey(map, key);
    return value ? value->getIf<std::string>() : nullptr;
}

// An integer value under `key` that fits in 32 bits; nothing otherwise.
std::optional<int32_t> int32At(const engine::Value& map, const char* key) {
    const engine::Value* value = engine::findKey(map, key);
    int64_t storage = 0;
    const int64_t* number = value ? value->intValue(storage) : nullptr;
    if (!number || *number < std::numeric_limits<int32_t>::min() ||
        *number > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return int32_t(*number);
}

void receiveMidiMessage(ControllerBridge& bridge, const engine::Value& arguments,
                        engine::MethodResult& result) {
    const engine::Bytes* packet = arguments.getIf<engine::Bytes>();
    if (!packet || packet->size() > std::numeric_limits<uint16_t>::max()) {
        result.error("bad-arguments", "receiveMidiMessage takes a byte array of at most 65535 bytes");
        return;
    }
    if (!packet->empty() && bridge.myMidiPortBridge) {
        bridge.myMidiPortBridge->receiveSysEx(packet->data(), uint16_t(packet->size()));
    }
    replyZero(result);
}

void sendIdentityRequest(ControllerBridge& bridge, const engine::Value&,
                         engine::MethodResult& result) {
    if (bridge.midiNetworkConnectorBridge) bridge.midiNetworkConnectorBridge->sendIdentityRequest();
    replyZero(result);
}

void connectionAndSendIdentityRequestWithNetwork(ControllerBridge& bridge,
                                                 const engine::Value& arguments,
                                                 engine::MethodResult& result) {
    if (!arguments.is<engine::ValueMap>()) {
        replyZero(result);
        return;
    }
    const std::string* ipAddress = textAt(arguments, "ipAddress");
    const std::optional<int32_t> port = int32At(arguments, "port");
    if (!ipAddress || !port) {
        result.error("bad-arguments",
                     "connectionAndSendIdentityRequestWithNetwork takes {ipAddress: text, port: "
                     "32-bit integer}");
        return;
    }
    if (bridge.midiNetworkConnectorBridge) {
        bridge.midiNetworkConnectorBridge->connectionAndSendIdentityRequestWithNetwork(*ipAddress,
                                                                                       *port);
    }
    replyZero(result);
}

void sendMsdModeOff(ControllerBridge& bridge, const engine::Value&, engine::MethodResult& result) {
    if (bridge.midiNetworkConnectorBridge) bridge.midiNetworkConnectorBridge->sendMsdModeOff();
    replyZero(result);
}

void runRecommendStyle(ControllerBridge&, const engine::Value& arguments,
                       engine::MethodResult& result) {
    if (!arguments.is<engine::ValueMap>()) {
        result.success(engine::Value());
        return;
    }
    const std::string* audioPath = textAt(arguments, "audioPath");
    const std::string* modelPath = textAt(arguments, "modelPath");
    const std::string* databasePath = textAt(arguments, "databasePath");
    if (!audioPath || !modelPath || !databasePath) {
        result.error("bad-arguments",
                     "runRecommendStyle takes {audioPath, modelPath, databasePath: text}");
        return;
    }
    result.success(engine::Value(
        HarmleterBridge::runRecommendStyle(*audioPath, *modelPath, *databasePath)));
}

// Matched in this order; a name not here answers not implemented.
constexpr Method kMethods[] = {
    {"action", RunsOn::MainThread, action},
    {"receiveMidiMessage", RunsOn::Worker, receiveMidiMessage},
    {"sendIdentityRequest", RunsOn::Worker, sendIdentityRequest},
    {"connectionAndSendIdentityRequestWithNetwork", RunsOn::Worker,
     connectionAndSendIdentityRequestWithNetwork},
    {"sendMsdModeOff", RunsOn::Worker, sendMsdModeOff},
    {"runRecommendStyle", RunsOn::Worker, runRecommendStyle},
};

}  // namespace

void ControllerBridge::setup(const std::shared_ptr<ControllerBridge>& bridge,
                             engine::ViewController& controller) {
    engine::MethodChannel(controller.messenger(), kChannelName)
        .setMethodCallHandler(
            [bridge](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
                bridge->handle(call, std::move(result));
            });
}

void ControllerBridge::handle(const engine::MethodCall& call,
                              std::unique_ptr<engine::MethodResult> result) {
    for (const Method& method : kMethods) {
        if (method.name != call.method) continue;
        if (method.runsOn == RunsOn::MainThread) {
            method.run(*this, call.arguments, *result);
            return;
        }
        // The byte arrays and texts of the arguments are copied with the call.
        engine::dispatchAsync([self = shared_from_this(), run = method.run, arguments = call.arguments,
                       result = std::shared_ptr<engine::MethodResult>(std::move(result))] {
            run(*self, arguments, *result);
        });
        return;
    }
    result->notImplemented();
}

}  // namespace crateloom
