#pragma once

// The fixture of the recommendation tests: the desktop fixture (virtual clock, own user folders,
// the local content server as the download host) with the native side's channels bound on a
// messenger link (the real "controller" with the recommendation glue, and the WAV conversion
// plug-in), songs generated in a folder of the test's own, and a style database built against
// the converted song's embedding on the small generated test model.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/desktop/recommend_style_page_model.h"
#include "app/desktop/selected_menu.h"
#include "app/desktop/tests/desktop_test.h"
#include "app/services/channel_client.h"
#include "app/services/recommend_style.h"
#include "app/services/recommend_style_run.h"
#include "app/services/testing/tagged_music.h"
#include "app/services/wavforge_client.h"
#include "crateloom/host/main_window.h"
#include "crateloom/host/native_to_host.h"
#include "crateloom/host/testing/embeddings.h"
#include "engine/messenger.h"
#include "engine/plugin_registry.h"
#include "harmlet/embedding_database.h"
#include "harmlet/encoder.h"
#include "tonvec/io/audio_file.h"
#include "tonvec/samplerate/resampler.h"

namespace app::desktop::testing {

using crateloom::testing::awayFrom;

inline const std::string kTestModel = std::string(HARMLET_TEST_MODEL_DIR) + "/alternating_frames.onnx";

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A style catalogue entry the content server lists: the first fixture style renamed.
inline nlohmann::json styleRecord(const std::string& id, const std::string& name) {
    static const nlohmann::json fixture = nlohmann::json::parse(
        readBytes(crateloom::tools::defaultContentFixtures() + "/catalogue/style.json"))[0];
    nlohmann::json record = fixture;
    record["productid"] = id;
    record["productname"] = name;
    record["preview_c"] = "";
    return record;
}

// On the desktop fixture, or on another fixture made from it (the compact one).
template <class Base = DesktopTest>
class RecommendationTestOn : public Base {
protected:
    RecommendationTestOn() {
        this->setSetting("download_host", this->server.origin());
        analytics().start(false, {});
        plugins = std::make_unique<engine::PluginRegistry>(link.host());
        crateloom::bindNativeChannels(link.host(), *plugins);
        client = std::make_shared<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
        songs = QDir(this->folders.root()).filePath("picks");
    }
    ~RecommendationTestOn() override {
        engine::testing::drainEvents();
        services::ChannelClient::bindProcessWide(nullptr);
        client.reset();
        crateloom::AppDelegate::sendMidiMessageController.set(nullptr);
        crateloom::AppDelegate::vqzContentsPlatformDataStore.set(nullptr);
        crateloom::AppDelegate::deviceFileInfoDataStore.set(nullptr);
        crateloom::AppDelegate::progressInfoDataStore.set(nullptr);
        engine::testing::drainEvents();
    }

    static services::Analytics& analytics() { return services::analytics(); }

    // A tagged song (a WAV of a chord at 22.05 kHz, long enough for the model's frames).
    std::string song(const QString& name, const services::testing::SongTags& tags = {}) {
        QDir().mkpath(songs);
        const QString path = QDir(songs).filePath(name);
        writeChord(path.toStdString());
        if (!tags.title.empty() || !tags.artist.empty()) retag(path, tags);
        return path.toStdString();
    }

    // The catalogue of styles S1..Sn named "Style k", loaded as the root loads it.
    void catalogueOf(int count) {
        nlohmann::json items = nlohmann::json::array();
        for (int k = 1; k <= count; ++k) items.push_back(styleRecord("S" + std::to_string(k), "Style " + std::to_string(k)));
        this->server.setCatalogue("style", items);
        const auto loading = this->container.notifier(services::allStyleListProvider)
                                 ->fetchContentsList(services::RootState::kModelsWithoutKeyboard);
        this->await(loading);
    }

    // Serves the test model and a database whose entries `ids` rank in that order for the song
    // as the plug-in converts it, under the database file of `model` (corvane2 by default).
    void serveRecommendation(const std::string& songPath, const std::vector<std::string>& ids,
                             const std::string& databaseFile = "style_embeddings_corvane2.jsonl") {
        this->server.script("/harmlet/20240508_vggish.onnx", services::tools::PathBehaviour::withBody(readBytes(kTestModel)),
                      services::tools::Calls::Every);
        this->server.script("/harmlet/" + databaseFile, services::tools::PathBehaviour::withBody(databaseFor(songPath, ids)),
                      services::tools::Calls::Every);
    }

    // The database text: entry k further from the song's embedding than entry k - 1.
    std::string databaseFor(const std::string& songPath, const std::vector<std::string>& ids) {
        const std::string converted = QDir(this->folders.root()).filePath("reference.wav").toStdString();
        const auto converting = services::Wavforge::convert(songPath, converted);
        EXPECT_TRUE(this->await(converting));
        const std::vector<float> song = embed(converted);
        harmlet::EmbeddingDatabase styles;
        for (std::size_t k = 0; k < ids.size(); ++k) {
            styles.Push(harmlet::Embedding(awayFrom(song, 1.0f, 0.15f * static_cast<float>(k)), ids[k]));
        }
        const std::string file = QDir(this->folders.root()).filePath("styles.jsonl").toStdString();
        EXPECT_EQ(styles.Dump(file), harmlet::ErrorCode::Succeeded);
        return readBytes(file);
    }

    // The ids of the recommended list.
    std::vector<std::string> recommendedIds() {
        std::vector<std::string> ids;
        for (const auto& entry : this->container.read(services::harmletedListProvider)) ids.push_back(entry->id());
        return ids;
    }

    static bool tmpWavExists() {
        return QFileInfo::exists(QString::fromStdString(*recommendationWavPath()));
    }

    // The states the dialog was in, in order.
    std::vector<services::AnalyzeState> states;
    services::Subscription recordStates() {
        return this->container.listen(services::analyzeProvider, [this](const auto& state) { states.push_back(state); });
    }

    engine::MessengerLink link;
    std::unique_ptr<engine::PluginRegistry> plugins;
    std::shared_ptr<services::ChannelClient> client;
    QString songs;

public:
    // Two seconds of a chord at 22.05 kHz: long enough for the model's frames.
    static void writeChord(const std::string& path) {
        constexpr std::uint32_t rate = 22050;
        constexpr std::uint32_t frames = rate * 2;
        std::string wav;
        const auto put = [&wav](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        };
        wav += "RIFF";
        put(36 + frames * 2, 4);
        wav += "WAVEfmt ";
        put(16, 4);
        put(1, 2);
        put(1, 2);
        put(rate, 4);
        put(rate * 2, 4);
        put(2, 2);
        put(16, 2);
        wav += "data";
        put(frames * 2, 4);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const double t = double(i) / rate;
            const double v = 0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 1320 * t);
            put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))), 2);
        }
        std::ofstream(path, std::ios::binary) << wav;
    }

private:
    static void retag(const QString& path, const services::testing::SongTags& tags) {
        TagLib::RIFF::WAV::File file(QFile::encodeName(path).constData());
        if (!tags.title.empty()) file.ID3v2Tag()->setTitle(TagLib::String(tags.title, TagLib::String::UTF8));
        if (!tags.artist.empty()) file.ID3v2Tag()->setArtist(TagLib::String(tags.artist, TagLib::String::UTF8));
        file.save(TagLib::RIFF::WAV::File::ID3v2);
    }
    static std::vector<float> embed(const std::string& path) {
        auto file = tonvec::io::AudioFile::Open(path);
        EXPECT_TRUE(file);
        const auto info = file->GetInfo();
        std::vector<float> samples = file->ReadFrames(info.num_frames);
        if (info.sample_rate != 16000) {
            auto resampler = tonvec::samplerate::Resampler::Create({static_cast<int32_t>(info.sample_rate), 16000, 1});
            samples = *resampler->Resample(samples);
        }
        auto encoder = harmlet::Encoder::Init(kTestModel);
        EXPECT_TRUE(encoder);
        return encoder->Encode(samples)->GetData();
    }
};

using RecommendationTest = RecommendationTestOn<>;

}  // namespace app::desktop::testing
