#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "crateloom/host/harmleter_bridge.h"
#include "crateloom/host/song_resampling.h"
#include "crateloom/host/testing/embeddings.h"
#include "harmlet/embedding_database.h"
#include "harmlet/encoder.h"
#include "tonvec/io/audio_file.h"
#include "tonvec/samplerate/resampler.h"
#include "vqz_recommend_style_list.pb.h"

namespace crateloom {
namespace {

namespace fs = std::filesystem;
using crateloom::testing::awayFrom;

const std::string kModel = std::string(HARMLET_TEST_MODEL_DIR) + "/alternating_frames.onnx";

// A chord with a little vibrato, the same on every channel but for a level.
float Song(double t, int channel) {
    const double vibrato = 1.0 + 0.01 * std::sin(2 * std::numbers::pi * 5.0 * t);
    const double chord = 0.3 * std::sin(2 * std::numbers::pi * 220.0 * vibrato * t) +
                         0.2 * std::sin(2 * std::numbers::pi * 1320.0 * t) +
                         0.1 * std::sin(2 * std::numbers::pi * 4100.0 * t);
    return static_cast<float>(chord * (1.0 - 0.3 * channel));
}

void putLE(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The header of a 16-bit PCM WAV file of `frames` frames.
void writeWavHeader(std::ofstream& out, uint32_t rate, uint16_t channels, uint32_t frames) {
    const uint32_t dataBytes = frames * channels * 2;
    out.write("RIFF", 4);
    putLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLE(out, 16, 4);
    putLE(out, 1, 2);
    putLE(out, channels, 2);
    putLE(out, rate, 4);
    putLE(out, rate * channels * 2, 4);
    putLE(out, channels * 2, 2);
    putLE(out, 16, 2);
    out.write("data", 4);
    putLE(out, dataBytes, 4);
}

// A 16-bit PCM WAV file of the song.
void writeWav(const fs::path& path, uint32_t rate, uint16_t channels, double seconds) {
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    writeWavHeader(out, rate, channels, frames);
    std::string block;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const auto value = static_cast<int16_t>(std::lround(Song(double(frame) / rate, channel) * 32767.0));
            block.push_back(static_cast<char>(value & 0xFF));
            block.push_back(static_cast<char>((value >> 8) & 0xFF));
        }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

std::vector<std::string> ids(const std::vector<StyleScore>& styles) {
    std::vector<std::string> result;
    for (const auto& style : styles) result.push_back(style.first);
    return result;
}

std::size_t threadCount() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// Whether the process is back to `count` threads. A thread that has been joined can still be
// listed for a moment, until the kernel has reaped it; one that keeps running stays listed.
bool threadsBackTo(std::size_t count) {
    for (int attempt = 0; attempt < 2000 && threadCount() != count; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return threadCount() == count;
}

// Files this process holds open among the given ones (the runtime opens and closes files of
// its own at any time, which are not counted).
std::size_t openFilesAmong(const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& path : paths) files.push_back(fs::weakly_canonical(path).string());
    std::size_t open = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        open += !error && std::find(files.begin(), files.end(), target.string()) != files.end() ? 1 : 0;
    }
    return open;
}

// A file watched for its openings: the kernel notes each one as it happens, so once a call has
// returned, every opening it made shows.
class OpenWatch {
public:
    explicit OpenWatch(std::string path)
        : path_(std::move(path)), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(::inotify_add_watch(fd_, path_.c_str(), IN_OPEN), 0) << path_;
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    const std::string& path() const { return path_; }

    // Whether the file has been opened since the watch began.
    bool wasOpened() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opened_ = opened_ || (event->mask & IN_OPEN) != 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opened_;
    }

private:
    std::string path_;
    int fd_;
    bool opened_ = false;
};

class HarmleterTest : public ::testing::Test {
public:
    // ONNX Runtime starts services of its own for the whole process with its first model (a
    // thread and a few open files), which must not be taken for a stage left running.
    static void SetUpTestSuite() { ASSERT_TRUE(harmlet::Encoder::Init(kModel)); }

    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("harmleter-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    std::string wav(const std::string& name, uint32_t rate, uint16_t channels, double seconds) const {
        writeWav(folder_ / name, rate, channels, seconds);
        return path(name);
    }
    // A silent mono WAV file of exactly `frames` frames, its samples left to the file system.
    std::string silence(const std::string& name, uint32_t rate, uint32_t frames) const {
        {
            std::ofstream out(path(name), std::ios::binary);
            writeWavHeader(out, rate, 1, frames);
        }
        fs::resize_file(path(name), 44 + std::uintmax_t{frames} * 2);
        return path(name);
    }
    std::string file(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    // A named pipe that no process writes to: opening it for reading the usual way waits for good.
    std::string pipe(const std::string& name) const {
        EXPECT_EQ(::mkfifo(path(name).c_str(), 0600), 0) << name;
        return path(name);
    }

    // The song's embedding as the libraries give it, the audio read and resampled as the glue
    // is meant to.
    static harmlet::Embedding embed(const std::string& wavPath) {
        auto file = tonvec::io::AudioFile::Open(wavPath);
        EXPECT_TRUE(file);
        const auto info = file->GetInfo();
        std::vector<float> samples = file->ReadFrames(info.num_frames);
        if (info.sample_rate != 16000) {
            auto resampler = tonvec::samplerate::Resampler::Create(
                {static_cast<int32_t>(info.sample_rate), 16000, 1});
            samples = *resampler->Resample(samples);
        }
        auto encoder = harmlet::Encoder::Init(kModel);
        EXPECT_TRUE(encoder);
        return *encoder->Encode(samples);
    }

    // A database file of the named entries, entry k given by entry(k).
    std::string database(const std::vector<std::string>& names,
                         const std::function<std::vector<float>(std::size_t k)>& entry) const {
        harmlet::EmbeddingDatabase styles;
        for (std::size_t k = 0; k < names.size(); ++k) {
            EXPECT_EQ(styles.Push(harmlet::Embedding(entry(k), names[k])), harmlet::ErrorCode::Succeeded);
        }
        const std::string file = path("styles.jsonl");
        EXPECT_EQ(styles.Dump(file), harmlet::ErrorCode::Succeeded);
        return file;
    }

    // Four styles whose closeness to the song is known: at right angles, turned around, the
    // song itself, and close to it.
    std::string fourStyles(const harmlet::Embedding& song) const {
        return database({"other", "opposite", "same", "close"}, [&song](std::size_t k) {
            return awayFrom(song.GetData(), std::vector<float>{0.0f, -1.0f, 1.0f, 1.0f}[k],
                            std::vector<float>{1.0f, 0.0f, 0.0f, 0.3f}[k]);
        });
    }

private:
    fs::path folder_;
};

TEST_F(HarmleterTest, MonoAt16kHzIsEncodedAsItIs) {
    const std::string song = wav("song.wav", 16000, 1, 2.5);
    const harmlet::Embedding embedding = embed(song);
    const std::string styles = fourStyles(embedding);

    const std::vector<StyleScore> result = Harmleter().runRecommendStyle(song, kModel, styles);

    ASSERT_EQ(ids(result), (std::vector<std::string>{"same", "close", "other", "opposite"}));
    EXPECT_NEAR(result[0].second, 1.0f, 1e-6f);
    EXPECT_NEAR(result[3].second, -1.0f, 1e-6f);
    // The very samples of the file: resampling, even at the same rate, would change the score.
    const auto expected = harmlet::EmbeddingDatabase::Load(styles)->Recommend(embedding, 10);
    for (std::size_t i = 0; i < result.size(); ++i) EXPECT_EQ(result[i], expected[i]) << i;
}

// The stages overlap and the song is converted in pieces, yet the list is the one the stages
// give run one after another with one whole-buffer conversion, to the last bit of each score.
TEST_F(HarmleterTest, StereoAt44100HzIsMixedAndResampled) {
    const std::string song = wav("song.wav", 44100, 2, 3.005);
    ASSERT_GE(planResamplingPieces(132520, {44100, 16000, Harmleter::kMediumQualitySinc}, 8).size(), 2u);
    const harmlet::Embedding embedding = embed(song);
    const std::string styles = fourStyles(embedding);

    const std::size_t threads = threadCount();
    const std::vector<StyleScore> result = Harmleter().runRecommendStyle(song, kModel, styles);
    EXPECT_TRUE(threadsBackTo(threads)) << threadCount() << " threads, " << threads << " before";
    EXPECT_EQ(openFilesAmong({song, kModel, styles}), 0u);

    ASSERT_EQ(ids(result), (std::vector<std::string>{"same", "close", "other", "opposite"}));
    const auto expected = harmlet::EmbeddingDatabase::Load(styles)->Recommend(embedding, 10);
    for (std::size_t i = 0; i < result.size(); ++i) EXPECT_EQ(result[i], expected[i]) << i;
}

TEST_F(HarmleterTest, BridgeEncodesTheTenBestInOrder) {
    const std::string song = wav("song.wav", 22050, 1, 2.0);
    const harmlet::Embedding embedding = embed(song);
    // Twelve styles, each further from the song than the one before.
    std::vector<std::string> names;
    for (int k = 0; k < 12; ++k) names.push_back("style-" + std::to_string(11 - k));
    const std::string styles = database(names, [&embedding](std::size_t k) {
        return awayFrom(embedding.GetData(), 1.0f, 0.1f * static_cast<float>(12 - k));
    });

    const engine::Bytes bytes = HarmleterBridge::runRecommendStyle(song, kModel, styles);

    RecommendStyleList list;
    ASSERT_TRUE(list.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    const std::vector<StyleScore> result = Harmleter().runRecommendStyle(song, kModel, styles);
    ASSERT_EQ(result.size(), 10u);
    ASSERT_EQ(list.recommendstylelist_size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(list.recommendstylelist(i).styleid(), "style-" + std::to_string(i));
        EXPECT_EQ(list.recommendstylelist(i).score(), static_cast<double>(result[std::size_t(i)].second));
    }
}

TEST_F(HarmleterTest, CallsOnTwoThreadsBothAnswer) {
    const std::string song = wav("song.wav", 16000, 2, 2.0);
    const std::string styles = fourStyles(embed(song));
    engine::Bytes first;
    engine::Bytes second;
    std::thread one([&] { first = HarmleterBridge::runRecommendStyle(song, kModel, styles); });
    std::thread two([&] { second = HarmleterBridge::runRecommendStyle(song, kModel, styles); });
    one.join();
    two.join();
    RecommendStyleList list;
    ASSERT_TRUE(list.ParseFromArray(first.data(), static_cast<int>(first.size())));
    EXPECT_EQ(list.recommendstylelist_size(), 4);
    EXPECT_EQ(first, second);
}

class HarmleterFailure;

struct FailureCase {
    const char* name;
    // Prepares the files in the fixture's folder and gives the audio, model and database paths.
    std::function<std::vector<std::string>(const HarmleterFailure&)> prepare;
    RecommendStyleResult reason;
};

class HarmleterFailure : public HarmleterTest, public ::testing::WithParamInterface<FailureCase> {
public:
    // A song, the test model and a good database, each replaceable by a case.
    std::string goodSong() const { return wav("song.wav", 16000, 1, 2.0); }
    std::string goodStyles() const {
        return database({"a", "b"}, [](std::size_t k) {
            return std::vector<float>(harmlet::kEmbeddingSize, 1.0f + static_cast<float>(k));
        });
    }
};

// Whatever the stages fail on, each of them has ended and closed its files when the call
// returns: no thread and no open file is left behind. The reply holds no style and says why.
TEST_P(HarmleterFailure, GivesAnEmptyListWithItsReasonAndLeavesNothingRunning) {
    const std::vector<std::string> paths = GetParam().prepare(*this);
    const std::size_t threads = threadCount();
    const Recommendation recommendation = Harmleter().recommend(paths[0], paths[1], paths[2]);
    EXPECT_TRUE(recommendation.styles.empty());
    EXPECT_EQ(RecommendStyleResult_Name(recommendation.result), RecommendStyleResult_Name(GetParam().reason));
    EXPECT_TRUE(threadsBackTo(threads)) << threadCount() << " threads, " << threads << " before";
    EXPECT_EQ(openFilesAmong(paths), 0u);
    const engine::Bytes bytes = HarmleterBridge::runRecommendStyle(paths[0], paths[1], paths[2]);
    RecommendStyleList reply;
    ASSERT_TRUE(reply.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(reply.recommendstylelist_size(), 0);
    EXPECT_EQ(RecommendStyleResult_Name(reply.result()), RecommendStyleResult_Name(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HarmleterFailure,
    ::testing::Values(
        FailureCase{"AudioMissing",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.path("missing.wav"), kModel, f.goodStyles()};
                    },
                    RECOMMEND_STYLE_AUDIO_UNREADABLE},
        FailureCase{"ThreeChannels",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.wav("three.wav", 16000, 3, 2.0), kModel, f.goodStyles()};
                    },
                    RECOMMEND_STYLE_AUDIO_UNREADABLE},
        FailureCase{"NotAWav",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.file("song.wav", "ID3 not audio"), kModel, f.goodStyles()};
                    },
                    RECOMMEND_STYLE_AUDIO_UNREADABLE},
        // 30 minutes and one second at 1 kHz: refused from the header, before resampling.
        FailureCase{"LongerThanThirtyMinutes",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.wav("long.wav", 1000, 1, 1801.0), kModel, f.goodStyles()};
                    },
                    RECOMMEND_STYLE_AUDIO_TOO_LONG},
        FailureCase{"ShorterThanOneExample",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.wav("short.wav", 16000, 1, 0.5), kModel, f.goodStyles()};
                    },
                    RECOMMEND_STYLE_AUDIO_TOO_SHORT},
        FailureCase{"ModelNotLoadable",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.goodSong(), f.file("model.onnx", "not a model"),
                                                        f.goodStyles()};
                    },
                    RECOMMEND_STYLE_MODEL_UNREADABLE},
        FailureCase{"ModelOutputTooShort",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{
                            f.goodSong(), std::string(HARMLET_TEST_MODEL_DIR) + "/short_output.onnx", f.goodStyles()};
                    },
                    RECOMMEND_STYLE_MODEL_FAILED},
        FailureCase{"ModelIsAPipeWithoutWriter",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.goodSong(), f.pipe("model.onnx"), f.goodStyles()};
                    },
                    RECOMMEND_STYLE_MODEL_UNREADABLE},
        FailureCase{"DatabaseIsAPipeWithoutWriter",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.goodSong(), kModel, f.pipe("styles.jsonl")};
                    },
                    RECOMMEND_STYLE_DATABASE_UNREADABLE},
        FailureCase{"DatabaseMissing",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.goodSong(), kModel, f.path("missing.jsonl")};
                    },
                    RECOMMEND_STYLE_DATABASE_UNREADABLE},
        FailureCase{"DatabaseLineMalformed",
                    [](const HarmleterFailure& f) {
                        const std::string styles = f.goodStyles();
                        std::ofstream(styles, std::ios::binary | std::ios::app) << "{\"data\":[1,2\n";
                        return std::vector<std::string>{f.goodSong(), kModel, styles};
                    },
                    RECOMMEND_STYLE_DATABASE_UNREADABLE},
        // The database fails while a song of many pieces is still being converted.
        FailureCase{"DatabaseMissingWhileTheSongConverts",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.wav("long.wav", 44100, 2, 20.0), kModel,
                                                        f.path("missing.jsonl")};
                    },
                    RECOMMEND_STYLE_DATABASE_UNREADABLE},
        FailureCase{"EveryStageFails",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.path("missing.wav"), f.file("model.onnx", "not a model"),
                                                        f.path("missing.jsonl")};
                    },
                    RECOMMEND_STYLE_AUDIO_UNREADABLE},
        FailureCase{"ModelOfAnotherInputShape",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{
                            f.goodSong(), std::string(HARMLET_TEST_MODEL_DIR) + "/wrong_input.onnx", f.goodStyles()};
                    },
                    RECOMMEND_STYLE_MODEL_FAILED},
        FailureCase{"DatabaseEmpty",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.goodSong(), kModel, f.file("styles.jsonl", "")};
                    },
                    RECOMMEND_STYLE_DATABASE_EMPTY},
        // Loaded without the entries no score can be computed with, nothing is left.
        FailureCase{"DatabaseOfEntriesThatCannotBeScored",
                    [](const HarmleterFailure& f) {
                        std::string data;
                        for (std::size_t k = 0; k < harmlet::kEmbeddingSize; ++k) data += k ? ",0" : "0";
                        return std::vector<std::string>{
                            f.goodSong(), kModel,
                            f.file("styles.jsonl", "{\"data\":[" + data + "],\"unique_id\":\"z\"}\n\n")};
                    },
                    RECOMMEND_STYLE_DATABASE_EMPTY},
        // The song's reason comes first, however soon the database fails.
        FailureCase{"ShortSongAndMissingDatabase",
                    [](const HarmleterFailure& f) {
                        return std::vector<std::string>{f.wav("short.wav", 44100, 1, 0.5), kModel,
                                                        f.path("missing.jsonl")};
                    },
                    RECOMMEND_STYLE_AUDIO_TOO_SHORT}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

struct RefusedSongCase {
    const char* name;
    std::function<std::string(const HarmleterTest&)> song;
    RecommendStyleResult reason;  // RECOMMEND_STYLE_OK: a song the header check lets through
};

class HarmleterRefusedSong : public HarmleterTest, public ::testing::WithParamInterface<RefusedSongCase> {};

// A song refused from its file's header is refused at once, before the model or the database is
// opened, so that the call costs neither load. A song let through shows that the watches see
// both opened.
TEST_P(HarmleterRefusedSong, OpensNeitherTheModelNorTheDatabase) {
    const std::string song = GetParam().song(*this);
    const bool refused = GetParam().reason != RECOMMEND_STYLE_OK;
    // A model that cannot load, which spares the database.
    OpenWatch model(file("model.onnx", "not a model"));
    OpenWatch styles(file("styles.jsonl", "{\n"));
    const Recommendation withoutModel = Harmleter().recommend(song, model.path(), styles.path());
    EXPECT_EQ(model.wasOpened(), !refused);
    EXPECT_FALSE(styles.wasOpened());
    EXPECT_EQ(RecommendStyleResult_Name(withoutModel.result),
              RecommendStyleResult_Name(refused ? GetParam().reason : RECOMMEND_STYLE_MODEL_UNREADABLE));
    // A model that loads, and a database that fails to, which spares the encoding.
    fs::copy_file(kModel, path("good.onnx"));
    OpenWatch goodModel(path("good.onnx"));
    OpenWatch otherStyles(file("other-styles.jsonl", "{\n"));
    const Recommendation withModel =
        Harmleter().recommend(song, goodModel.path(), otherStyles.path());
    EXPECT_EQ(goodModel.wasOpened(), !refused);
    EXPECT_EQ(otherStyles.wasOpened(), !refused);
    EXPECT_EQ(RecommendStyleResult_Name(withModel.result),
              RecommendStyleResult_Name(refused ? GetParam().reason
                                                : RECOMMEND_STYLE_DATABASE_UNREADABLE));
}

// Bytes of no format at all.
std::string randomBytes() {
    std::mt19937 random(3);
    std::string bytes(1 << 16, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HarmleterRefusedSong,
    ::testing::Values(
        RefusedSongCase{"Missing", [](const HarmleterTest& f) { return f.path("missing.wav"); },
                        RECOMMEND_STYLE_AUDIO_UNREADABLE},
        RefusedSongCase{"PipeWithoutWriter", [](const HarmleterTest& f) { return f.pipe("song.wav"); },
                        RECOMMEND_STYLE_AUDIO_UNREADABLE},
        RefusedSongCase{"Folder",
                        [](const HarmleterTest& f) {
                            fs::create_directory(f.path("song.wav"));
                            return f.path("song.wav");
                        },
                        RECOMMEND_STYLE_AUDIO_UNREADABLE},
        RefusedSongCase{"RandomBytes", [](const HarmleterTest& f) { return f.file("song.wav", randomBytes()); },
                        RECOMMEND_STYLE_AUDIO_UNREADABLE},
        RefusedSongCase{"ThreeChannels", [](const HarmleterTest& f) { return f.wav("three.wav", 16000, 3, 2.0); },
                        RECOMMEND_STYLE_AUDIO_UNREADABLE},
        // Rates the converter cannot bring to 16 kHz: a ratio beyond 256. One frame at 1 Hz is a
        // 46-byte file.
        RefusedSongCase{"OneHertz", [](const HarmleterTest& f) { return f.silence("song.wav", 1, 1); },
                        RECOMMEND_STYLE_AUDIO_UNREADABLE},
        RefusedSongCase{"SixtyTwoHertz", [](const HarmleterTest& f) { return f.silence("song.wav", 62, 124); },
                        RECOMMEND_STYLE_AUDIO_UNREADABLE},
        RefusedSongCase{"SixtyThreeHertz", [](const HarmleterTest& f) { return f.silence("song.wav", 63, 126); },
                        RECOMMEND_STYLE_OK},
        RefusedSongCase{"HalfASecond", [](const HarmleterTest& f) { return f.wav("short.wav", 44100, 2, 0.5); },
                        RECOMMEND_STYLE_AUDIO_TOO_SHORT},
        // One example is 15,600 samples; a song at 16 kHz is not converted.
        RefusedSongCase{"OneSampleShortOfAnExampleAt16kHz",
                        [](const HarmleterTest& f) { return f.silence("song.wav", 16000, 15599); },
                        RECOMMEND_STYLE_AUDIO_TOO_SHORT},
        RefusedSongCase{"OneExampleAt16kHz", [](const HarmleterTest& f) { return f.silence("song.wav", 16000, 15600); },
                        RECOMMEND_STYLE_OK},
        RefusedSongCase{"ThirtyOneMinutes", [](const HarmleterTest& f) { return f.wav("long.wav", 1000, 1, 31 * 60.0); },
                        RECOMMEND_STYLE_AUDIO_TOO_LONG},
        // 30 minutes and a frame at 16,001 Hz convert to exactly 28,800,000 samples at 16 kHz, the
        // most the encoder takes; a frame more gives one sample more.
        RefusedSongCase{"ThirtyMinutesAfterConversionAt16001Hz",
                        [](const HarmleterTest& f) { return f.silence("song.wav", 16001, 1800 * 16001 + 1); },
                        RECOMMEND_STYLE_OK},
        RefusedSongCase{"OneSampleMoreAfterConversionAt16001Hz",
                        [](const HarmleterTest& f) { return f.silence("song.wav", 16001, 1800 * 16001 + 2); },
                        RECOMMEND_STYLE_AUDIO_TOO_LONG},
        RefusedSongCase{"GoodSong", [](const HarmleterTest& f) { return f.wav("song.wav", 16000, 1, 2.0); },
                        RECOMMEND_STYLE_OK}),
    [](const ::testing::TestParamInfo<RefusedSongCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crateloom
