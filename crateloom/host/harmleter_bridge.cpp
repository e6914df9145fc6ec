#include "crateloom/host/harmleter_bridge.h"

#include <malloc.h>

#include <atomic>
#include <future>
#include <optional>

#include "crateloom/host/song_resampling.h"
#include "crateloom/proto/bridge_text.h"
#include "harmlet/embedding_database.h"
#include "harmlet/encoder.h"
#include "tonvec/io/audio_file.h"
#include "tonvec/samplerate/resampler.h"
#include "vqz_recommend_style_list.pb.h"

namespace crateloom {

namespace {

// The song as mono samples at the encoder's rate; nothing when the file cannot be read, is
// longer than the encoder takes, or cannot be converted, or when `stop` is raised meanwhile.
std::optional<std::vector<float>> readSong(const std::string& path, const std::atomic<bool>& stop) {
    auto file = tonvec::io::AudioFile::Open(path);
    if (!file) return std::nullopt;
    const tonvec::io::AudioFileInfo info = file->GetInfo();
    // Checked here, before the song is read and resampled, rather than only by the encoder, so
    // that an over-long file costs no work and no memory.
    if (static_cast<double>(info.num_frames) / static_cast<double>(info.sample_rate) > Harmleter::kMaxSeconds) {
        return std::nullopt;
    }
    std::vector<float> samples = file->ReadFrames(info.num_frames);

    const auto sampleRate = static_cast<int32_t>(info.sample_rate);
    if (sampleRate == Harmleter::kEncoderSampleRate) return samples;
    const tonvec::samplerate::ResamplerConfig config{sampleRate, Harmleter::kEncoderSampleRate,
                                                     Harmleter::kMediumQualitySinc};
    const auto resampler = tonvec::samplerate::Resampler::Create(config);
    if (!resampler) return std::nullopt;
    return resampleInPieces(*resampler, config, samples, availableCores(), stop);
}

}  // namespace

std::vector<StyleScore> Harmleter::runRecommendStyle(std::string audioPath, std::string modelPath,
                                                     std::string databasePath) const {
    try {
        // The song, the model and the database need nothing from each other. The song is read
        // and converted on a thread of its own while the model loads here, on the thread that
        // then runs it, so that the memory the runtime frees after loading serves the runs
        // (each thread allocates from its own pool). The database loads on a third thread once
        // the model is in: hidden behind the encoding all the same, its entries then stay out
        // of the model's loading, when memory peaks. A stage that fails stops the song's
        // conversion, the encoding and a database load not yet begun (loading cannot be
        // stopped). The futures join in their destructors, so every stage has ended and
        // released what it made before the call returns, whichever way it returns.
        std::atomic<bool> failed{false};
        const auto noteFailure = [&failed](auto result) {
            if (!result) failed = true;
            return result;
        };
        auto song = std::async(std::launch::async, [&] {
            auto samples = noteFailure(readSong(audioPath, failed));
            // This thread's malloc arena now holds the freed song at the file's rate, which the
            // model loading on the other thread cannot reuse: give it back to the system.
            // Under AddressSanitizer the C library's allocator is never used, so this call would
            // be its first use, and two of them at once race in its set-up.
#if !defined(__SANITIZE_ADDRESS__)
            malloc_trim(0);
#endif
            return samples;
        });
        const auto loadedEncoder = noteFailure(harmlet::Encoder::Init(modelPath));
        if (!loadedEncoder || failed) return {};
        auto database = std::async(std::launch::async,
                                   [&] { return noteFailure(harmlet::EmbeddingDatabase::Load(databasePath)); });

        const auto samples = song.get();
        if (!samples || failed) return {};
        const auto embedding = loadedEncoder->Encode(*samples);
        if (!embedding) return {};
        const auto loadedDatabase = database.get();
        if (!loadedDatabase) return {};
        return loadedDatabase->Recommend(*embedding, kStyleCount);
    } catch (...) {
        // Out of memory, mostly: the caller learns only that there is no recommendation.
        return {};
    }
}

engine::Bytes HarmleterBridge::runRecommendStyle(const std::string& audioPath,
                                                 const std::string& modelPath,
                                                 const std::string& databasePath) {
    try {
        const std::vector<StyleScore> styles =
            Harmleter().runRecommendStyle(audioPath, modelPath, databasePath);
        RecommendStyleList list;
        for (const auto& [id, score] : styles) {
            RecommendStyle* style = list.add_recommendstylelist();
            style->set_styleid(bridge::bridgeText(id));
            style->set_score(static_cast<double>(score));
        }
        const std::string encoded = list.SerializeAsString();
        return engine::Bytes(encoded.begin(), encoded.end());
    } catch (...) {
        return {};
    }
}

}  // namespace crateloom
