#pragma once

// The style recommendation: a song's WAV file, read by libtonvec, encoded and ranked against a
// keyboard model's embedding database by libharmlet.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/value.h"
#include "vqz_recommend_style_list.pb.h"

namespace crateloom {

// One recommended style: its id in the embedding database and its cosine similarity with the
// song, higher is closer.
using StyleScore = std::pair<std::string, float>;

// One recommendation's outcome: the styles, best first, or, when there are none, why.
struct Recommendation {
    std::vector<StyleScore> styles;
    RecommendStyleResult result = RECOMMEND_STYLE_OK;
};

// Runs one recommendation. Holds nothing between calls: the model and the database are read
// anew each time, so calls on different threads share nothing. Within a call, the model loads
// while the song is read and converted on every core, and the database while the song is
// encoded; all of it has ended when the call returns.
class Harmleter {
public:
    static constexpr std::size_t kStyleCount = 10;
    static constexpr int32_t kEncoderSampleRate = 16000;
    static constexpr int32_t kMediumQualitySinc = 1;  // libsamplerate's converter number

    // The kStyleCount best styles for the song, best first; fewer when the database holds
    // fewer. No styles and the reason when a step fails: the audio cannot be read (a path that
    // is not a regular file, a rate the converter cannot take), or gives the encoder more or
    // fewer samples than harmlet::Encoder::CheckLength takes; the model cannot be loaded or
    // gives no usable embedding; the database cannot be read or holds no entry. A song refused
    // from its file's header (unreadable, too long, too short) is refused before the model or
    // the database is read. No path is waited on: a pipe without a writer is unreadable. When
    // several steps fail, the audio's reason comes first, then the model's loading; the
    // database's failure, found while the song converts, spares the model's run. The reason is
    // logged. Never throws.
    Recommendation recommend(std::string audioPath, std::string modelPath, std::string databasePath) const;
    // recommend's styles: empty on any failure.
    std::vector<StyleScore> runRecommendStyle(std::string audioPath, std::string modelPath,
                                              std::string databasePath) const;
};

// The "runRecommendStyle" call of the "controller" channel.
class HarmleterBridge {
public:
    // The encoded RecommendStyleList of Harmleter::recommend: the styles, or an empty list
    // with the failure's reason in `result` (a success leaves it unset, so an empty success
    // still encodes to no bytes). Never throws; safe to call on several threads at once.
    static engine::Bytes runRecommendStyle(const std::string& audioPath, const std::string& modelPath,
                                           const std::string& databasePath);
};

}  // namespace crateloom
