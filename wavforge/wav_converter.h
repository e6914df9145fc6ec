#pragma once

#include <cstdint>
#include <string>

#include <tl/expected.hpp>

namespace wavforge {

enum class ConvertErrorCode {
    BadPath,           // a path is empty or holds a NUL character
    InputUnreadable,   // the input cannot be opened or is not a regular file
    EmptyInput,        // the input file has no bytes
    NotAudio,          // the input holds no audio stream that can be decoded
    DecodeFailed,      // reading or decoding failed part way
    NoAudioFrames,     // the input decoded to no audio at all
    OutputFailed,      // the WAV file cannot be written or moved into place
};

struct ConvertError {
    ConvertErrorCode code;
    std::string message;
};

// Converts the audio file at inputPath into a 44.1 kHz, 16-bit, mono WAV file at outputPath,
// replacing any file there. Both are local file paths and nothing else: no URL, protocol or
// device name is interpreted, and the input may not lead to other files (playlists). On failure
// the destination is left as it was. Returns the number of frames written.
tl::expected<uint64_t, ConvertError> convertToWav(const std::string& inputPath,
                                                  const std::string& outputPath);

}  // namespace wavforge
