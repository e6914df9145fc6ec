/*
 * Turns calls arriving on a method channel into native work and answers them. handle looks the
 * name up in kMethods and runs the matching handler, either in place or on a worker, giving it the
 * bridge, the arguments and the result object. A handler that takes arguments checks their shape
 * before it touches native code, then replies on every path. The MIDI senders go through objects
 * held by ControllerBridge, which may be null, while the file, install and recommendation handlers
 * call functions that need no object. Worker calls can overlap, and the temporary folder is made
 * once and shared by the handlers that need it.
 */
#include "crateloom/host/controller_bridge.h"

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>

#include "crateloom/connection/midi_port.h"
#include "crateloom/host/harmleter_bridge.h"
#include "crateloom/host/install_bridges.h"
#include "crateloom/host/native_to_host.h"
#include "crateloom/host/midi_bridges.h"
#include "engine/dispatch.h"

namespace crateloom {
namespace {

// MainThread handlers run inside handle on the thread that delivered the call, so they have to
// return quickly. Worker handlers go through dispatchAsync and may block.
enum class RunsOn { MainThread, Worker };

struct Method {
    std::string_view name;
    RunsOn runsOn;
    // A plain function pointer keeps the table constexpr, so a handler has no state of its own.
    // The references end with the call: a handler must reply before it returns and keep none of
    // them.
    void (*run)(ControllerBridge& bridge, const engine::Value& arguments,
                engine::MethodResult& result);
};

void action(ControllerBridge&, const engine::Value& arguments, engine::MethodResult& result) {
    int64_t storage = 0;
    if (!arguments.intValue(storage)) {
        result.error("bad-arguments", "action takes an integer");
        return;
    }
    // The integer is checked but not used; any integer gets the same zero.
    result.success(engine::Value(int32_t{0}));
}

// Zero means the call was accepted, not that something was done: sendIdentityRequest, for one,
// also answers zero when its bridge is null.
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
    // storage is declared beside number and must live as long, since the returned pointer may lead
    // into it.
    const int64_t* number = value ? value->intValue(storage) : nullptr;
    // The range is tested before the narrowing cast. 2147483648, one above the maximum, yields
    // nothing here, where the cast would have changed its value; the caller then treats it like a
    // missing entry.
    if (!number || *number < std::numeric_limits<int32_t>::min() ||
        *number > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return int32_t(*number);
}

void receiveMidiMessage(ControllerBridge& bridge, const engine::Value& arguments,
                        engine::MethodResult& result) {
    const engine::Bytes* packet = arguments.getIf<engine::Bytes>();
    // The limit is that of the uint16_t length passed to receiveSysEx below: 65535 bytes fit,
    // while 65536 would be cast to a length of 0.
    if (!packet || packet->size() > std::numeric_limits<uint16_t>::max()) {
        result.error("bad-arguments", "receiveMidiMessage takes a byte array of at most 65535 bytes");
        return;
    }
    // An empty packet is valid and gets the zero reply, but is not passed on. A missing port
    // bridge is handled the same way.
    if (!packet->empty() && bridge.myMidiPortBridge) {
        bridge.myMidiPortBridge->receiveSysEx(packet->data(), uint16_t(packet->size()));
    }
    replyZero(result);
}

// The UI app has closed the cable-attached keyboard's MIDI device (or seen it go): what waits on
// the cable stops waiting.
void midiDeviceClosed(ControllerBridge&, const engine::Value&, engine::MethodResult& result) {
    // This goes to the port singleton, so it works without either bridge object. As a main-thread
    // method it also needs no free worker, which matters when workers are the ones waiting on the
    // cable.
    connection::MyMidiPort::getInstance().cableClosed();
    replyZero(result);
}

void sendIdentityRequest(ControllerBridge& bridge, const engine::Value&,
                         engine::MethodResult& result) {
    if (bridge.midiNetworkConnectorBridge) bridge.midiNetworkConnectorBridge->sendIdentityRequest();
    replyZero(result);
}

void useCable(ControllerBridge& bridge, const engine::Value&, engine::MethodResult& result) {
    if (bridge.midiNetworkConnectorBridge) bridge.midiNetworkConnectorBridge->useCable();
    replyZero(result);
}

void connectionAndSendIdentityRequestWithNetwork(ControllerBridge& bridge,
                                                 const engine::Value& arguments,
                                                 engine::MethodResult& result) {
    // Arguments that are not a map get the zero reply with no connection attempt; a map with a
    // missing or mistyped entry gets an error instead.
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
    // Two kinds of bad input get two answers: anything but a map is answered with a
    // default-constructed value as a success, a map lacking one of the three texts with an error.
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
    // The recommendation runs to its end before the reply is sent, so it occupies this worker for
    // that time.
    result.success(engine::Value(
        HarmleterBridge::runRecommendStyle(*audioPath, *modelPath, *databasePath)));
}

// An app result code: unsigned 32 bits, carried as the codec's integer that holds it.
void replyCode(engine::MethodResult& result, uint32_t code) {
    // Code 6 goes out as a 32-bit integer. 2147483648 does not fit a signed 32-bit one and would
    // turn negative, so it goes out as a 64-bit integer and keeps its value.
    if (code <= uint32_t(std::numeric_limits<int32_t>::max())) {
        result.success(engine::Value(int32_t(code)));
    } else {
        result.success(engine::Value(int64_t(code)));
    }
}

// Malformed arguments of a call that answers an app result code get the general failure code,
// so a call that did nothing never reads as done.
constexpr uint32_t kMalformedCode = 6;

bool isTextMap(const engine::Value& value) {
    const auto* map = value.getIf<engine::ValueMap>();
    if (!map) return false;
    // Each entry counts, even under a key the caller never reads. For sendContentsFile, {filePath:
    // "a", destPath: 5} fails here and gets kMalformedCode, while {filePath: "a"} passes and gets
    // the bad-arguments error. An empty map passes too.
    for (const auto& [key, entry] : *map) {
        if (!key.is<std::string>() || !entry.is<std::string>()) return false;
    }
    return true;
}

// The process's temporary folder: a private one (mode 0700) made once below the system's, so
// that the fixed file names written there cannot be planted or read by other users of /tmp.
// Empty when it cannot be made; the calls that need it then fail.
std::string temporaryFolder() {
    // Never destroyed: the exit handler that removes the folder still needs its name.
    static const std::string* folder = [] {
        // The error_code overload reports failure without throwing; /tmp then stands in for the
        // system's folder.
        std::error_code error;
        const auto base = std::filesystem::temp_directory_path(error);
        std::string pattern = (error ? std::filesystem::path("/tmp") : base) / "crateloom-XXXXXX";
        // mkdtemp writes the final name over the X characters, so pattern must be writable and is
        // copied only afterwards. The initialiser of a static runs once, with other threads
        // waiting for it, so workers arriving together get one folder. A failure is kept as well:
        // later calls get the empty name without a new attempt.
        if (!mkdtemp(pattern.data())) return new std::string();
        // Registered only once the folder exists, so remove_all never runs on an empty name. The
        // lambda needs no capture because folder is static, and atexit accepts only a plain
        // function.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return new std::string(pattern);
    }();
    return *folder;
}

void sendContentsFile(ControllerBridge&, const engine::Value& arguments, engine::MethodResult& result) {
    if (!isTextMap(arguments)) {
        replyCode(result, kMalformedCode);
        return;
    }
    const std::string* filePath = textAt(arguments, "filePath");
    const std::string* destPath = textAt(arguments, "destPath");
    if (!filePath || !destPath) {
        result.error("bad-arguments", "sendContentsFile takes {filePath, destPath: text}");
        return;
    }
    // The destination is "destPath" followed directly by the file's name.
    const std::string name = std::filesystem::path(*filePath).filename().string();
    // With filePath "/a/b/song.bin", a destPath of "dir/" gives "dir/song.bin" but "dir" gives
    // "dirsong.bin": the caller must supply the separator.
    replyCode(result, InstFileCtrLibBridge::sendNormalFile(*filePath, *destPath + name));
}

void getDeviceDriveInfo(ControllerBridge&, const engine::Value&, engine::MethodResult& result) {
    result.success(engine::Value(InstFileCtrLibBridge::getDrvInfAryh()));
}

void getDeviceFileList(ControllerBridge&, const engine::Value& arguments, engine::MethodResult& result) {
    const std::string* path = arguments.getIf<std::string>();
    if (!path) {
        result.error("bad-arguments", "getDeviceFileList takes a folder path");
        return;
    }
    // The list does not travel in the reply. It is handed to nativeSend as DeviceFileInfoData, and
    // the zero that follows carries no information about the listing itself.
    NativeToHostBridge::nativeSend(DeviceFileInfoData{InstFileCtrLibBridge::getFilInfAry(*path)});
    replyZero(result);
}

void sendPackInstallData(ControllerBridge&, const engine::Value& arguments, engine::MethodResult& result) {
    const engine::Bytes* data = arguments.getIf<engine::Bytes>();
    if (!data) {
        result.error("bad-arguments", "sendPackInstallData takes the bytes of a ContentsInstallData");
        return;
    }
    // The first call that needs the folder creates it. executeDefrag and getWaveRomCache pass the
    // same one, so a file left there stays visible to them until it is removed or the process
    // exits.
    replyCode(result, InstallTargetBridge::sendPackInstallData(*data, temporaryFolder()));
}

void deleteFile(ControllerBridge&, const engine::Value& arguments, engine::MethodResult& result) {
    if (!arguments.is<engine::ValueMap>()) {
        replyCode(result, kMalformedCode);
        return;
    }
    const std::string* targetFilePath = textAt(arguments, "targetFilePath");
    const engine::Value* isFile = engine::findKey(arguments, "isFile");
    // A present isFile of the wrong type is answered with kMalformedCode, an absent one with the
    // error below. This test also guarantees that get<bool> at the end finds a boolean.
    if (isFile && !isFile->is<bool>()) {
        replyCode(result, kMalformedCode);
        return;
    }
    if (!targetFilePath || !isFile) {
        result.error("bad-arguments", "deleteFile takes {targetFilePath: text, isFile: boolean}");
        return;
    }
    replyCode(result, InstFileCtrLibBridge::deleteFile(*targetFilePath, isFile->get<bool>()));
}

// The four installed lists differ only in the bridge function they call.
template <engine::Bytes (*List)(const std::string&)>
void installedList(ControllerBridge&, const engine::Value& arguments, engine::MethodResult& result) {
    // With List as a template argument, each instantiation is an ordinary function that
    // Method::run can point to; a lambda capturing the function would not convert to that pointer.
    if (!isTextMap(arguments)) {
        result.success(engine::Value());
        return;
    }
    const std::string* modelName = textAt(arguments, "modelName");
    if (!modelName) {
        result.error("bad-arguments", "the installed lists take {modelName: text}");
        return;
    }
    result.success(engine::Value(List(*modelName)));
}

void executeDefrag(ControllerBridge&, const engine::Value& arguments, engine::MethodResult& result) {
    const engine::Bytes* data = arguments.getIf<engine::Bytes>();
    if (!data) {
        result.error("bad-arguments", "executeDefrag takes the bytes of a DefragData");
        return;
    }
    replyCode(result, InstallTargetBridge::executeDefrag(*data, temporaryFolder()));
}

void getWaveRomCache(ControllerBridge&, const engine::Value& arguments, engine::MethodResult& result) {
    // The reply type here is text, so arguments that are not a map are answered with an empty text
    // rather than a code.
    if (!arguments.is<engine::ValueMap>()) {
        result.success(engine::Value(std::string()));
        return;
    }
    const std::string* driveName = textAt(arguments, "driveName");
    if (!driveName) {
        result.error("bad-arguments", "getWaveRomCache takes {driveName: text}");
        return;
    }
    result.success(engine::Value(InstallTargetBridge::getWaveRomCache(temporaryFolder(), *driveName)));
}

// Only sets the transfer layer's cancel flag: it never waits for the keyboard or a lock, so it
// answers while an install holds its worker.
void cancelSend(ControllerBridge&, const engine::Value&, engine::MethodResult& result) {
    // The zero reply says that cancelling was requested, not that the transfer has already
    // stopped.
    InstallTargetBridge::cancelSend();
    replyZero(result);
}

// Matched in this order; a name not here answers not implemented.
constexpr Method kMethods[] = {
    {"action", RunsOn::MainThread, action},
    {"receiveMidiMessage", RunsOn::Worker, receiveMidiMessage},
    {"midiDeviceClosed", RunsOn::MainThread, midiDeviceClosed},
    {"sendIdentityRequest", RunsOn::Worker, sendIdentityRequest},
    {"useCable", RunsOn::Worker, useCable},
    {"connectionAndSendIdentityRequestWithNetwork", RunsOn::Worker,
     connectionAndSendIdentityRequestWithNetwork},
    {"sendContentsFile", RunsOn::Worker, sendContentsFile},
    {"sendMsdModeOff", RunsOn::Worker, sendMsdModeOff},
    {"getDeviceDriveInfo", RunsOn::Worker, getDeviceDriveInfo},
    {"getDeviceFileList", RunsOn::Worker, getDeviceFileList},
    {"sendPackInstallData", RunsOn::Worker, sendPackInstallData},
    {"deleteFile", RunsOn::Worker, deleteFile},
    {"getInstalledVoiceList", RunsOn::Worker, installedList<InstallTargetBridge::getInstalledVoiceList>},
    {"getInstalledStyleList", RunsOn::Worker, installedList<InstallTargetBridge::getInstalledStyleList>},
    {"getInstalledMultiPadList", RunsOn::Worker,
     installedList<InstallTargetBridge::getInstalledMultiPadList>},
    {"getInstalledSongList", RunsOn::Worker, installedList<InstallTargetBridge::getInstalledSongList>},
    {"executeDefrag", RunsOn::Worker, executeDefrag},
    {"getWaveRomCache", RunsOn::Worker, getWaveRomCache},
    {"runRecommendStyle", RunsOn::Worker, runRecommendStyle},
    {"cancelSend", RunsOn::Worker, cancelSend},
};

}  // namespace

void ControllerBridge::setup(const std::shared_ptr<ControllerBridge>& bridge,
                             engine::BinaryMessenger& messenger) {
    // The channel object is a temporary that ends with this statement; the registered handler
    // keeps its own copy of the shared pointer, so the bridge outlives the caller's reference.
    engine::MethodChannel(messenger, kChannelName)
        .setMethodCallHandler(
            [bridge](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
                bridge->handle(call, std::move(result));
            });
}

void ControllerBridge::handle(const engine::MethodCall& call,
                              std::unique_ptr<engine::MethodResult> result) {
    for (const Method& method : kMethods) {
        // Names must match exactly, including case.
        if (method.name != call.method) continue;
        if (method.runsOn == RunsOn::MainThread) {
            method.run(*this, call.arguments, *result);
            // The reply object is still owned by this call, so it is destroyed on return.
            return;
        }
        // The byte arrays and texts of the arguments are copied with the call.
        engine::dispatchAsync([self = shared_from_this(), run = method.run, arguments = call.arguments,
                       result = std::shared_ptr<engine::MethodResult>(std::move(result))] {
            // The closure holds everything the handler refers to: self keeps the bridge alive
            // until the work ends, which requires the bridge to be owned by a shared_ptr, and
            // result is converted to a shared_ptr because a captured unique_ptr would make the
            // closure impossible to copy.
            run(*self, arguments, *result);
        });
        return;
    }
    // Reached only when no name matched, so result has not been moved away.
    result->notImplemented();
}

}  // namespace crateloom
