#pragma once

#include <filesystem>
#include <string>

namespace wavforge::testing {

// A sine tone, the same in every channel, to be encoded into a real audio file.
struct ToneSpec {
    std::string container;  // FFmpeg muxer name: "wav", "flac", "mp3"
    std::string encoder;    // FFmpeg encoder name: "pcm_s16le", "flac", "libmp3lame"
    int sampleRate = 48000;
    int channels = 2;
    double seconds = 1.0;   // 0 writes a file with headers and no audio
    double frequency = 440.0;
    double amplitude = 0.5;  // of full scale
};

// Encodes the tone with FFmpeg's libraries; throws std::runtime_error when that fails.
void writeTone(const std::filesystem::path& path, const ToneSpec& spec);

}  // namespace wavforge::testing
