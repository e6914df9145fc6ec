#pragma once

// The App's receiving end of what the native core pushes unasked: the keyboard's identity on the
// event channel "VQZContentsPlatformData" and the progress of a file transfer on
// "ProgressInfoData", each decoded into app state. The native side keeps one listener per event
// channel (a second listen replaces the first), so each presenter listens once for the process.

#include <memory>
#include <string>

#include "app/services/state.h"
#include "engine/channels.h"
#include "vqz_progress_info.pb.h"

namespace app::services {

// The keyboard's model name, firmware version and serial number, as the last identity said.
extern const StateProvider<std::string> modelNameResponseProvider;
extern const StateProvider<std::string> deviceModelVersionProvider;
extern const StateProvider<std::string> deviceModelSerialNumberProvider;

class VqzContentsPlatformDataPresenter {
public:
    static constexpr const char* kChannelName = "VQZContentsPlatformData";

    explicit VqzContentsPlatformDataPresenter(engine::BinaryMessenger& messenger) : events_(messenger, kChannelName) {}

    // Takes the three text states that each event writes.
    void bindStates(ProviderContainer& container);
    // Starts listening; later calls change nothing.
    void setup();

private:
    void onEvent(const engine::Value& event);

    engine::EventStreamListener events_;
    std::shared_ptr<StateController<std::string>> name_, version_, serialNumber_;
};

// The latest transfer progress; it keeps its value after a transfer ends.
class ProgressInfoDataNotifier : public Notifier<BridgeProgressInfo> {
public:
    ProgressInfoDataNotifier() : Notifier(BridgeProgressInfo{}) {}
    void set(BridgeProgressInfo info) { setState(std::move(info)); }
};

extern const Provider<ProgressInfoDataNotifier> progressInfoDataProvider;

class ProgressInfoDataPresenter {
public:
    static constexpr const char* kChannelName = "ProgressInfoData";

    explicit ProgressInfoDataPresenter(engine::BinaryMessenger& messenger) : events_(messenger, kChannelName) {}

    // Records the notifier of progressInfoDataProvider, to which every event goes from now on,
    // and listens (once: a repeated setup only moves the events to the notifier it records).
    void setup(ProviderContainer& container);

private:
    void onEvent(const engine::Value& event);

    engine::EventStreamListener events_;
    std::weak_ptr<ProgressInfoDataNotifier> notifier_;
};

}  // namespace app::services
