#include "crateloom/host/harmleter_bridge.h"

#include <malloc.h>

#include <QDebug>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>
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

// A stage's result, or why it has none. RECOMMEND_STYLE_OK stands for a stage stopped because
// another one failed: it has no reason of its own.
template <class T>
using Stage = tl::expected<T, RecommendStyleResult>;
constexpr RecommendStyleResult kStopped = RECOMMEND_STYLE_OK;

RecommendStyleResult reasonOf(harmlet::ErrorCode code) {
    switch (code) {
    case harmlet::ErrorCode::DatabaseOpenError:
    case harmlet::ErrorCode::DatabaseParseError:
        return RECOMMEND_STYLE_DATABASE_UNREADABLE;
    case harmlet::ErrorCode::ModelLoadError:
        return RECOMMEND_STYLE_MODEL_UNREADABLE;
    case harmlet::ErrorCode::AudioTooLong:
        return RECOMMEND_STYLE_AUDIO_TOO_LONG;
    case harmlet::ErrorCode::AudioTooShort:
        return RECOMMEND_STYLE_AUDIO_TOO_SHORT;
    case harmlet::ErrorCode::ModelNotLoaded:
    case harmlet::ErrorCode::ModelRunError:
    case harmlet::ErrorCode::InvalidModelOutput:
        return RECOMMEND_STYLE_MODEL_FAILED;
    default:
        return RECOMMEND_STYLE_INTERNAL_ERROR;
    }
}

template <class T>
Stage<T> staged(tl::expected<T, harmlet::ErrorCode> result) {
    if (result) return std::move(*result);
    return tl::unexpected(reasonOf(result.error()));
}

// The song's file, open, with the converter to the encoder's rate where it needs one.
struct OpenedSong {
    tonvec::io::AudioFile file;
    tonvec::samplerate::ResamplerConfig conversion;
    std::optional<tonvec::samplerate::Resampler> converter;  // none at the encoder's rate
};

// The song, open; why not when it cannot be read, its rate is one the converter cannot take, or
// the samples it gives the encoder are more or fewer than the encoder takes. All of it is known
// from the file's header, before any work, so that such a song costs no work and no memory.
Stage<OpenedSong> openSong(const std::string& path) {
    auto file = tonvec::io::AudioFile::Open(path);
    if (!file) return tl::unexpected(RECOMMEND_STYLE_AUDIO_UNREADABLE);
    const tonvec::io::AudioFileInfo info = file->GetInfo();
    OpenedSong song{std::move(*file),
                    {static_cast<int32_t>(info.sample_rate), Harmleter::kEncoderSampleRate,
                     Harmleter::kMediumQualitySinc},
                    std::nullopt};
    // A song at the encoder's rate goes to it as it is; any other gives what the converter makes
    // of it.
    ConvertedFrames samples{info.num_frames, info.num_frames};
    if (song.conversion.samplerate_source != Harmleter::kEncoderSampleRate) {
        auto converter = tonvec::samplerate::Resampler::Create(song.conversion);
        if (!converter) return tl::unexpected(RECOMMEND_STYLE_AUDIO_UNREADABLE);
        song.converter = std::move(*converter);
        samples = convertedFrames(info.num_frames, song.conversion);
    }
    // The encoder's own rule; where the converter's last sample cannot be foretold, the song is
    // refused only when the encoder would refuse it either way.
    if (harmlet::Encoder::CheckLength(samples.least) == harmlet::ErrorCode::AudioTooLong) {
        return tl::unexpected(RECOMMEND_STYLE_AUDIO_TOO_LONG);
    }
    if (harmlet::Encoder::CheckLength(samples.most) == harmlet::ErrorCode::AudioTooShort) {
        return tl::unexpected(RECOMMEND_STYLE_AUDIO_TOO_SHORT);
    }
    return song;
}

// The opened song as mono samples at the encoder's rate; why not when it cannot be converted;
// kStopped when `stop` is raised meanwhile.
Stage<std::vector<float>> readSong(OpenedSong song, const std::atomic<bool>& stop) {
    std::vector<float> samples = song.file.ReadFrames(song.file.GetInfo().num_frames);
    if (!song.converter) return samples;
    auto converted =
        resampleInPieces(*song.converter, song.conversion, samples, availableCores(), stop);
    if (!converted) return tl::unexpected(stop ? kStopped : RECOMMEND_STYLE_INTERNAL_ERROR);
    return std::move(*converted);
}

// An embedding that gives some entry a score that is not a number (it is not finite, or has no
// direction) is no usable output of the model: every entry the database keeps scores as a number
// with a usable one.
bool everyScoreIsANumber(const std::vector<StyleScore>& styles) {
    return std::none_of(styles.begin(), styles.end(), [](const StyleScore& style) { return std::isnan(style.second); });
}

Recommendation failure(RecommendStyleResult reason, const std::string& audioPath) {
    qWarning().noquote() << "Style recommendation for" << QString::fromStdString(audioPath)
                         << "failed:" << QString::fromStdString(RecommendStyleResult_Name(reason));
    return {{}, reason};
}

}  // namespace

Recommendation Harmleter::recommend(std::string audioPath, std::string modelPath, std::string databasePath) const {
    try {
        // A song refused from its header costs neither the model's loading nor the database's.
        auto opened = openSong(audioPath);
        if (!opened) return failure(opened.error(), audioPath);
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
        auto song = std::async(std::launch::async, [&, opened = std::move(*opened)]() mutable {
            auto samples = noteFailure(readSong(std::move(opened), failed));
            // This thread's malloc arena now holds the freed song at the file's rate, which the
            // model loading on the other thread cannot reuse: give it back to the system.
            // Under AddressSanitizer the C library's allocator is never used, so this call would
            // be its first use, and two of them at once race in its set-up.
#if !defined(__SANITIZE_ADDRESS__)
            malloc_trim(0);
#endif
            return samples;
        });
        // The song's own reason comes before a later stage's; one it was stopped by has none.
        const auto songFailure = [&song](RecommendStyleResult later) {
            const auto samples = song.get();
            return !samples && samples.error() != kStopped ? samples.error() : later;
        };
        const auto loadedEncoder = noteFailure(staged(harmlet::Encoder::Init(modelPath)));
        if (!loadedEncoder) return failure(songFailure(loadedEncoder.error()), audioPath);
        auto database = std::async(std::launch::async, [&]() -> Stage<harmlet::EmbeddingDatabase> {
            // The song has failed meanwhile: its reason is the call's, and the call need not wait.
            if (failed) return tl::unexpected(kStopped);
            return noteFailure(staged(harmlet::EmbeddingDatabase::Load(databasePath)));
        });
        const auto databaseFailure = [&database] {
            const auto loaded = database.get();
            return loaded ? RECOMMEND_STYLE_INTERNAL_ERROR : loaded.error();
        };

        const auto samples = song.get();
        // Stopped, the song has no reason of its own: the database's failure stopped it.
        if (!samples) return failure(samples.error() != kStopped ? samples.error() : databaseFailure(), audioPath);
        if (failed) return failure(databaseFailure(), audioPath);
        const auto embedding = staged(loadedEncoder->Encode(*samples));
        if (!embedding) return failure(embedding.error(), audioPath);
        const auto loadedDatabase = database.get();
        if (!loadedDatabase) return failure(loadedDatabase.error(), audioPath);
        Recommendation recommendation{loadedDatabase->Recommend(*embedding, kStyleCount), RECOMMEND_STYLE_OK};
        if (recommendation.styles.empty()) return failure(RECOMMEND_STYLE_DATABASE_EMPTY, audioPath);
        if (!everyScoreIsANumber(recommendation.styles)) return failure(RECOMMEND_STYLE_MODEL_FAILED, audioPath);
        return recommendation;
    } catch (...) {
        // Out of memory, mostly.
        return failure(RECOMMEND_STYLE_INTERNAL_ERROR, audioPath);
    }
}

std::vector<StyleScore> Harmleter::runRecommendStyle(std::string audioPath, std::string modelPath,
                                                     std::string databasePath) const {
    return recommend(std::move(audioPath), std::move(modelPath), std::move(databasePath)).styles;
}

engine::Bytes HarmleterBridge::runRecommendStyle(const std::string& audioPath,
                                                 const std::string& modelPath,
                                                 const std::string& databasePath) {
    try {
        const Recommendation recommendation = Harmleter().recommend(audioPath, modelPath, databasePath);
        RecommendStyleList list;
        list.set_result(recommendation.result);
        for (const auto& [id, score] : recommendation.styles) {
            RecommendStyle* style = list.add_recommendstylelist();
            style->set_styleid(bridge::bridgeText(id));
            style->set_score(static_cast<double>(score));
        }
        const std::string encoded = list.SerializeAsString();
        return engine::Bytes(encoded.begin(), encoded.end());
    } catch (...) {
        // Out of memory while encoding: the one reply that needs no memory.
        return {};
    }
}

}  // namespace crateloom
