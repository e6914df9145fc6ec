#pragma once

// A small WAV file that Qt Multimedia plays, for preview tests.

#include <cstdint>
#include <string>

namespace app::services::testing {

// A mono 16-bit WAV of `milliseconds` of a quiet square wave at 8 kHz.
inline std::string wavOf(int milliseconds) {
    const std::uint32_t samples = 8 * static_cast<std::uint32_t>(milliseconds);
    std::string wav;
    auto put = [&wav](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    wav += "RIFF";
    put(36 + samples * 2, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);     // PCM
    put(1, 2);     // mono
    put(8000, 4);  // rate
    put(16000, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) put((i / 10) % 2 ? 1000 : 0xfc18, 2);
    return wav;
}

}  // namespace app::services::testing
