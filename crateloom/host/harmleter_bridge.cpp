#include "crateloom/host/harmleter_bridge.h"

#include "crateloom/proto/bridge_text.h"
#include "harmlet/embedding_database.h"
#include "harmlet/encoder.h"
#include "tonvec/io/audio_file.h"
#include "tonvec/samplerate/resampler.h"
#include "vqz_recommend_style_list.pb.h"

namespace crateloom {

std::vector<StyleScore> Harmleter::runRecommendStyle(std::string audioPath, std::string modelPath,
                                                     std::string databasePath) const {
    try {
        auto file = tonvec::io::AudioFile::Open(audioPath);
        if (!file) return {};
        const tonvec::io::AudioFileInfo info = file->GetInfo();
        // Checked here, before the song is read and resampled, rather than only by the
        // encoder, so that an over-long file costs no work and no memory.
        if (static_cast<double>(info.num_frames) / static_cast<double>(info.sample_rate) > kMaxSeconds) {
            return {};
        }
        std::vector<float> samples = file->ReadFrames(info.num_frames);

        const auto sampleRate = static_cast<int32_t>(info.sample_rate);
        if (sampleRate != kEncoderSampleRate) {
            auto resampler = tonvec::samplerate::Resampler::Create(
                {sampleRate, kEncoderSampleRate, kMediumQualitySinc});
            if (!resampler) return {};
            auto resampled = resampler->Resample(samples);
            if (!resampled) return {};
            samples = std::move(*resampled);
        }

        auto encoder = harmlet::Encoder::Init(modelPath);
        if (!encoder) return {};
        const auto embedding = encoder->Encode(samples);
        if (!embedding) return {};

        const auto database = harmlet::EmbeddingDatabase::Load(databasePath);
        if (!database) return {};
        return database->Recommend(*embedding, kStyleCount);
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
