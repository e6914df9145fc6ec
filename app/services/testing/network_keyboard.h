#pragma once

// Test support for the Wi-Fi road: the keyboard simulator as a separate program in a network
// namespace of its own, joined to the test's namespace (the RTP-MIDI stack refuses peers on its
// own addresses), with one ZRD-QT52 keyboard, serial "N1". Needs root and network namespaces.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/keyboard_selection.h"
#include "app/services/state.h"
#include "crateloom/rtpmidi/rmidi_main.h"
#include "crateloom/rtpmidi/tests/peer_process.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"

namespace app::services::testing {

class NetworkKeyboard {
public:
    // Moves the test into its namespace, made with the keyboard's at the first test of the
    // process; false without root and network namespaces. The pair lives as long as the process:
    // the native side's RTP-MIDI stack starts in the namespace of the first session it opens and
    // stays there, so every later test of the process must meet it in that same one.
    bool enter() {
        static const bool created = link.Create();
        return created && link.EnterA();
    }
    // Starts the `simulator` program in the keyboard's namespace, its RTP-MIDI session toward
    // the test's address, with `more` arguments; whether it came up.
    bool launch(const char* simulator, const std::vector<std::string>& more = {}) {
        root = crateloom::tools::makeTemporaryFolder("network-keyboard");
        std::vector<std::string> arguments{
            "ip", "netns", "exec", link.NameB(), simulator, "--root", root.string(), "--keyboard",
            "model=ZRD-QT52,serial=N1", "--bind", link.AddressB(), "--rtp-midi", link.AddressA()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        process = std::make_unique<PeerProcess>(arguments);
        return process->WaitFor("READY", 10000).has_value();
    }
    // The program ends, its folder goes and the test leaves the namespace.
    void finish() {
        process.reset();
        std::filesystem::remove_all(root);
        link.Leave();
    }

    // Lists a ZRD-QT52 as found on the network at `address` (the keyboard's own when empty).
    void announce(ProviderContainer& container, std::string address = {}) const {
        model::NetworkDeviceData data;
        data.type = "_apple-midi._udp";
        data.name = "ZRD-QT52";
        data.host = "keyboard.local";
        data.port = RMIDI_CONTROL_PORT;
        data.address = address.empty() ? link.AddressB() : address;
        model::DeviceData entry;
        entry.networkDeviceData = data;
        entry.type = model::ConnectType::network;
        container.notifier(deviceDataProvider)->add(entry);
    }

    static inline NetnsLink link;
    std::filesystem::path root;
    std::unique_ptr<PeerProcess> process;
};

}  // namespace app::services::testing
