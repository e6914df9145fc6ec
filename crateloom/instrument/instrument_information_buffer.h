#pragma once
// What the keyboard reported about itself. The model descriptions read and correct its voice
// wave-memory size; the connection layer fills the rest.

#include <cstdint>

namespace Network {

class InstrumentInformationBuffer {
public:
    // Voice wave-memory size in MiB, as the keyboard reported it (or as corrected).
    std::uint32_t getVoiceWaveRomSize() const { return voiceWaveRomSizeMiB_; }
    void setVoiceWaveRomSize(std::uint32_t sizeMiB) { voiceWaveRomSizeMiB_ = sizeMiB; }

private:
    std::uint32_t voiceWaveRomSizeMiB_ = 0;
};

} // namespace Network
