#include "tools/keyboard_simulator/simulated_keyboard.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace crateloom::tools {

namespace fs = std::filesystem;

fs::path makeTemporaryFolder(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

SimulatedKeyboard::SimulatedKeyboard(SimulatedModel model, size_t maxMidiPacket,
                                     uint64_t driveCapacity, MidiEndpoint::Output toProgram,
                                     std::vector<SimulatedDrive> drives)
    : root_(makeTemporaryFolder("keyboard")), ownsMidiPort_(!toProgram) {
    KeyboardSimulator::Options options;
    options.root = root_;
    options.model = std::move(model);
    options.drives = std::move(drives);
    for (SimulatedDrive& drive : options.drives) drive.capacity = driveCapacity;
    keyboard_ = std::make_unique<KeyboardSimulator>(std::move(options));
    if (!toProgram) {
        toProgram = [](const uint8_t* bytes, size_t length) {
            connection::MyMidiPort::getInstance().receiveSysEx(bytes, uint16_t(length));
        };
    }
    midi_ = std::make_unique<MidiEndpoint>(*keyboard_, std::move(toProgram), maxMidiPacket);
    if (ownsMidiPort_) {
        connection::MyMidiPort::getInstance().init(
            [midi = midi_.get()](const uint8_t* bytes, uint16_t length) {
                midi->fromProgram(bytes, length);
            });
    }
    server_ = std::make_unique<ZfpServer>(*keyboard_);
}

SimulatedKeyboard::~SimulatedKeyboard() {
    keyboard_->interruptWaits();
    if (ownsMidiPort_) connection::MyMidiPort::getInstance().init({});
    server_.reset();
    midi_.reset();
    keyboard_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void SimulatedKeyboard::setLinkModel(LinkModel model) {
    midi_->setLinkModel(model);
    server_->setLinkModel(model);
}

void SimulatedKeyboard::put(const std::string& keyboardPath, const std::string& content) {
    const auto local = keyboard_->localPath(keyboardPath);
    if (!local) return;
    fs::create_directories(local->parent_path());
    std::ofstream(*local, std::ios::binary) << content;
}

std::optional<std::string> SimulatedKeyboard::read(const std::string& keyboardPath) const {
    const auto local = keyboard_->localPath(keyboardPath);
    if (!local || !fs::is_regular_file(*local)) return std::nullopt;
    std::ifstream in(*local, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace crateloom::tools
