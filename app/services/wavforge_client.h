#pragma once

// The App's client of the WAV conversion plug-in: converts an audio file into a 16-bit mono
// 44.1 kHz WAV file through the plug-in's method channel "wavforge".

#include <memory>
#include <string>

#include "app/services/task.h"
#include "engine/channels.h"

namespace app::services {

class WavforgePlatform {
public:
    virtual ~WavforgePlatform() = default;
    // True when the file was converted.
    virtual Task<bool> convert(std::string inputPath, std::string outputPath) = 0;
};

// Calls "convert" with {"inputPath", "outputPath"}; a null reply counts as false, an error reply
// fails the call.
class MethodChannelWavforge : public WavforgePlatform {
public:
    static constexpr const char* kChannelName = "wavforge";

    explicit MethodChannelWavforge(engine::BinaryMessenger& messenger) : channel_(messenger, kChannelName) {}
    Task<bool> convert(std::string inputPath, std::string outputPath) override;

private:
    engine::MethodChannel channel_;
};

struct Wavforge {
    // Forwards to the current platform instance; fails with std::logic_error when none is set.
    static Task<bool> convert(std::string inputPath, std::string outputPath);
    static void setInstance(std::shared_ptr<WavforgePlatform> platform);
};

}  // namespace app::services
