#pragma once

// The style recommendation: a song's WAV file, read by libtonvec, encoded and ranked against a
// keyboard model's embedding database by libharmlet.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/value.h"

namespace crateloom {

// One recommended style: its id in the embedding database and its cosine similarity with the
// song, higher is closer.
using StyleScore = std::pair<std::string, float>;

// Runs one recommendation. Holds nothing between calls: the model and the database are read
// anew each time, so calls on different threads share nothing. Within a call, the model loads
// while the song is read and converted on every core, and the database while the song is
// encoded; all of it has ended when the call returns.
class Harmleter {
public:
    static constexpr std::size_t kStyleCount = 10;
    static constexpr int32_t kEncoderSampleRate = 16000;
    static constexpr int32_t kMediumQualitySinc = 1;  // libsamplerate's converter number
    static constexpr double kMaxSeconds = 30.0 * 60.0;

    // The kStyleCount best styles for the song, best first; fewer when the database holds
    // fewer. Empty when any step fails: the audio cannot be read or is longer than
    // kMaxSeconds, the model cannot be loaded or run, the database cannot be read. Never throws.
    std::vector<StyleScore> runRecommendStyle(std::string audioPath, std::string modelPath,
                                              std::string databasePath) const;
};

// The "runRecommendStyle" call of the "controller" channel.
class HarmleterBridge {
public:
    // The encoded RecommendStyleList of Harmleter::runRecommendStyle: an empty list, which
    // encodes to no bytes, on any failure. Never throws; safe to call on several threads at once.
    static engine::Bytes runRecommendStyle(const std::string& audioPath, const std::string& modelPath,
                                           const std::string& databasePath);
};

}  // namespace crateloom
