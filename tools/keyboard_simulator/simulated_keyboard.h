#pragma once

// A simulated keyboard wired into this process for tests: its drive lives in a fresh temporary
// folder, its MIDI road is plugged into the program's MIDI port (or, when `toProgram` is given,
// answers there and leaves the MIDI port to the caller), and it serves the file protocol on a free
// TCP port of 127.0.0.1.

#include <filesystem>
#include <memory>

#include "tools/keyboard_simulator/transports.h"

namespace crateloom::tools {

class SimulatedKeyboard {
public:
    explicit SimulatedKeyboard(SimulatedModel model = *findModel("ZRD-QT52"),
                               size_t maxMidiPacket = 0, uint64_t driveCapacity = 64u << 20,
                               MidiEndpoint::Output toProgram = {},
                               std::vector<SimulatedDrive> drives = KeyboardSimulator::defaultDrives());
    ~SimulatedKeyboard();
    SimulatedKeyboard(const SimulatedKeyboard&) = delete;
    SimulatedKeyboard& operator=(const SimulatedKeyboard&) = delete;

    KeyboardSimulator& keyboard() { return *keyboard_; }
    MidiEndpoint& midi() { return *midi_; }
    // The link on both roads from now on (TCP: for the connections made after).
    void setLinkModel(LinkModel model);
    uint16_t tcpPort() const { return server_->port(); }
    const std::filesystem::path& root() const { return root_; }
    // Writes a file onto the keyboard's drive directly, creating its folders.
    void put(const std::string& keyboardPath, const std::string& content);
    std::optional<std::string> read(const std::string& keyboardPath) const;

private:
    std::filesystem::path root_;
    bool ownsMidiPort_;
    std::unique_ptr<KeyboardSimulator> keyboard_;
    std::unique_ptr<MidiEndpoint> midi_;
    std::unique_ptr<ZfpServer> server_;
};

// A fresh empty folder below the system's temporary folder.
std::filesystem::path makeTemporaryFolder(const char* prefix);

}  // namespace crateloom::tools
