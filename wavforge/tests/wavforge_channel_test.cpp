/*
 * Drives the WAV conversion through its method channel, as an app would, and checks both the
 * answer and what is left on disk. Each test gets its own folder, messenger link and plug-in
 * registration; inputs are real files encoded on the spot, and results are parsed by a small WAV
 * reader kept apart from the converter. The channel answers a failed conversion with a plain
 * false, so the failure tests also call the converter directly to learn the error code. Comparing
 * the folder's file names before and after shows whether partial or temporary files stayed behind.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/channels.h"
#include "engine/plugin_registry.h"
#include "engine/testing/qt_test_support.h"
#include "wavforge/tests/test_tones.h"
#include "wavforge/wav_converter.h"
#include "wavforge/wavforge_plugin.h"

namespace wavforge {
namespace {

namespace fs = std::filesystem;
using engine::MethodReply;
using engine::Value;
using engine::ValueMap;
using testing::ToneSpec;
using testing::writeTone;

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "wavforge-test-XXXXXX").string();
        // mkdtemp fills in the X's in place and creates the folder, so tests running at the same
        // time do not share one.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        // A failed clean-up is ignored, since throwing from a destructor would end the whole test
        // program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

    // Lists only the top level, not what lies inside subfolders. Being a set, it compares equal
    // whatever order the directory is read in.
    std::set<std::string> names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_)) names.insert(entry.path().filename());
        return names;
    }

private:
    fs::path path_;
};

// A file that cannot be opened gives an empty vector, which WavContents::read then reports as too
// short.
std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The unnamed stream closes at the end of the statement, so the text
// is on file before the next step.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Least significant byte first: 44 AC 00 00 gives 0xAC44 = 44100. The top byte is made unsigned
// before the shift so that it cannot run into an int's sign bit. The caller must make sure that
// four bytes are there.
uint32_t little32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t little16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
std::string fourCc(const std::vector<uint8_t>& b, size_t at) {
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

// What a WAV file that the plug-in wrote holds, read independently of the writer.
struct WavContents {
    std::vector<int16_t> samples;

    // Checks the canonical 44-byte header of 16-bit mono 44.1 kHz PCM and takes the samples.
    static WavContents read(const fs::path& path) {
        const std::vector<uint8_t> bytes = readBytes(path);
        WavContents contents;
        EXPECT_GE(bytes.size(), 44u);
        // EXPECT_GE records the failure but carries on, and the checks below index fixed offsets
        // up to 43. Returning early keeps them inside the vector.
        if (bytes.size() < 44) return contents;
        EXPECT_EQ(fourCc(bytes, 0), "RIFF");
        // The RIFF size leaves out the eight bytes of its own tag and length. For one second of
        // audio the file has 88244 bytes, this field holds 88236 and the data size at offset 40
        // holds 88200.
        EXPECT_EQ(little32(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(fourCc(bytes, 8), "WAVE");
        EXPECT_EQ(fourCc(bytes, 12), "fmt ");
        EXPECT_EQ(little32(bytes, 16), 16u);
        EXPECT_EQ(little16(bytes, 20), 1u) << "PCM";
        EXPECT_EQ(little16(bytes, 22), 1u) << "channels";
        EXPECT_EQ(little32(bytes, 24), 44100u) << "sample rate";
        // 44100 frames of one channel at two bytes each.
        EXPECT_EQ(little32(bytes, 28), 88200u) << "byte rate";
        EXPECT_EQ(little16(bytes, 32), 2u) << "block align";
        EXPECT_EQ(little16(bytes, 34), 16u) << "bits per sample";
        EXPECT_EQ(fourCc(bytes, 36), "data");
        EXPECT_EQ(little32(bytes, 40), bytes.size() - 44);
        // Testing at + 1 keeps an odd last byte from being read as half of a sample.
        for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
            contents.samples.push_back(static_cast<int16_t>(little16(bytes, at)));
        }
        return contents;
    }

    // Frequency from the upward zero crossings of samples [from, to).
    double pitch(size_t from, size_t to) const {
        // The range must lie within the samples, with `to` at most their count.
        size_t first = 0;
        size_t last = 0;
        int crossings = 0;
        for (size_t i = from + 1; i < to; ++i) {
            // Zero counts as the upper side, so a wave that touches exactly zero on its way up is
            // counted once.
            if (samples[i - 1] < 0 && samples[i] >= 0) {
                if (crossings == 0) first = i;
                last = i;
                ++crossings;
            }
        }
        // Fewer than two crossings span no whole period. Silence therefore gives 0 instead of a
        // division by zero.
        if (crossings < 2) return 0;
        // N crossings enclose N - 1 periods: 11 crossings from sample 100 to sample 1100 give 10 *
        // 44100 / 1000 = 441 Hz.
        return (crossings - 1) * 44100.0 / static_cast<double>(last - first);
    }

    // Root mean square of samples [from, to), as a fraction of full scale.
    double level(size_t from, size_t to) const {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        // The range must not be empty, as its length is the divisor. A sine of amplitude 0.5 comes
        // out at about 0.354.
        return std::sqrt(sum / static_cast<double>(to - from)) / 32768.0;
    }

    // The same over the middle 80 %, clear of the filters' edges.
    double pitch() const { return pitch(samples.size() / 10, samples.size() - samples.size() / 10); }
    double level() const { return level(samples.size() / 10, samples.size() - samples.size() / 10); }
};

// Gives each test a working channel to a registered plug-in and a folder of its own. The registry
// sits on the link's host side and the channel on its app side, so a call passes through the
// messenger and not straight into the converter.
class WavforgeChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::application();
        WavforgePluginRegisterWithRegistrar(registry.registrarForPlugin("WavforgePlugin"));
    }

    // Turns the asynchronous call into a blocking one by waiting until the callback has stored the
    // reply. With no answer within 60 seconds the test fails.
    MethodReply call(const std::string& method, Value arguments = Value()) {
        bool answered = false;
        MethodReply reply;
        channel.invokeMethod(method, std::move(arguments), [&](const MethodReply& r) {
            reply = r;
            answered = true;
        });
        EXPECT_TRUE(engine::testing::waitUntil([&] { return answered; }, std::chrono::seconds(60)));
        return reply;
    }

    static Value convertArguments(const std::string& input, const std::string& output) {
        return Value(ValueMap{{Value("inputPath"), Value(input)}, {Value("outputPath"), Value(output)}});
    }

    // The "convert" answer, which must be a boolean.
    bool convert(const Value& arguments) {
        const MethodReply reply = call("convert", arguments);
        EXPECT_TRUE(reply.isSuccess());
        EXPECT_TRUE(reply.value.is<bool>());
        // The type is tested again because the expectations above do not stop the function; a
        // reply of another type counts as false.
        return reply.value.is<bool>() && reply.value.get<bool>();
    }
    bool convert(const fs::path& input, const fs::path& output) {
        return convert(convertArguments(input, output));
    }

    // The default is one second of 48 kHz stereo at 440 Hz, which converts to 44100 mono samples.
    // Several tests rely on that number.
    fs::path tone(const std::string& name, ToneSpec spec = {"wav", "pcm_s16le"}) {
        const fs::path path = folder.path() / name;
        writeTone(path, spec);
        return path;
    }

    TempFolder folder;
    // Initialised from `folder`, so it has to be declared after it. Nothing creates the file here;
    // a test that needs an old output writes one itself.
    fs::path output = folder.path() / "tmp.wav";
    // Declared before the registry and the channel because both are built on its two ends; it also
    // outlives them.
    engine::MessengerLink link;
    engine::PluginRegistry registry{link.host()};
    engine::MethodChannel channel{link.app(), "wavforge"};
};

TEST_F(WavforgeChannelTest, RegistrationBindsTheChannelUnderThePluginKey) {
    // The key and the channel name are separate strings: the first identifies the plug-in in the
    // registry, the second is where its messages arrive.
    EXPECT_TRUE(registry.hasPlugin("WavforgePlugin"));
    EXPECT_TRUE(link.host().hasMessageHandler("wavforge"));
}

TEST_F(WavforgeChannelTest, PlatformVersionNamesTheRunningSystem) {
    const MethodReply reply = call("getPlatformVersion");
    ASSERT_TRUE(reply.isSuccess());
    ASSERT_TRUE(reply.value.is<std::string>());
    const std::string& version = reply.value.get<std::string>();
    EXPECT_TRUE(version.starts_with("Linux ")) << version;
    // Strictly longer than the prefix, so a bare "Linux " without a release does not pass.
    EXPECT_GT(version.size(), std::strlen("Linux ")) << "the kernel release follows the name";
}

TEST_F(WavforgeChannelTest, OtherMethodsAreNotImplemented) {
    // An unknown name must get the "not implemented" reply, even with well-formed arguments,
    // rather than a false that would look like a failed conversion.
    EXPECT_TRUE(call("convertToMp3", convertArguments("/a", "/b")).isNotImplemented());
    EXPECT_TRUE(call("").isNotImplemented());
}

// ---- Conversions of real encoded files ----

struct ToneCase {
    const char* name;
    // Name of the input inside the test's folder; it must differ from tmp.wav, which is the
    // output.
    const char* file;
    ToneSpec spec;
};

// GoogleTest finds this by argument type and prints the case's name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class WavforgeToneTest : public WavforgeChannelTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(WavforgeToneTest, GivesMono16BitWavAt44100WithTheSameLengthAndPitch) {
    const ToneCase& c = GetParam();
    const fs::path input = tone(c.file, c.spec);

    // Stops here on failure, since the checks below need an output file to read.
    ASSERT_TRUE(convert(input, output));

    const WavContents wav = WavContents::read(output);
    // Depends on the length in seconds and not on the input's rate: 1.5 s at 22050 Hz is 33075
    // frames in and 66150 out.
    const double expectedFrames = c.spec.seconds * 44100;
    // MP3's encoder delay and padding are trimmed by the gapless information in its header.
    EXPECT_NEAR(static_cast<double>(wav.samples.size()), expectedFrames, 1.0);
    // A wrong resampling ratio would shift the pitch: 48 kHz samples merely relabelled as 44.1 kHz
    // would turn 440 Hz into about 404 Hz.
    EXPECT_NEAR(wav.pitch(), c.spec.frequency, 0.5);
    // Identical channels mix down to the same sine: amplitude / sqrt(2).
    EXPECT_NEAR(wav.level(), c.spec.amplitude / std::sqrt(2.0), 0.02);
    EXPECT_EQ(folder.names(), (std::set<std::string>{c.file, "tmp.wav"}))
        << "no temporary file is left behind";
}

// The cases cover a lower rate with a stereo mixdown for three formats, a higher rate from mono,
// and an input that already has the output's rate and channel count. The lambda turns each name
// into the test's suffix, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavforgeToneTest,
    ::testing::Values(
        ToneCase{"Wav48kStereo", "tone.wav", {"wav", "pcm_s16le", 48000, 2, 2.0, 440.0}},
        ToneCase{"Flac48kStereo", "tone.flac", {"flac", "flac", 48000, 2, 2.0, 440.0}},
        ToneCase{"Mp348kStereo", "tone.mp3", {"mp3", "libmp3lame", 48000, 2, 2.0, 440.0}},
        ToneCase{"Flac22kMonoUpsampled", "low.flac", {"flac", "flac", 22050, 1, 1.5, 1000.0}},
        ToneCase{"Wav44kMonoUnchanged", "same.wav", {"wav", "pcm_s16le", 44100, 1, 1.0, 440.0}}),
    [](const ::testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

TEST_F(WavforgeChannelTest, ReplacesAnExistingOutputInsteadOfAppending) {
    // Far longer than the 88244 bytes of the new file, so an overwrite that did not cut the old
    // tail would show in the size.
    writeText(output, std::string(500000, 'x'));
    const fs::path input = tone("tone.wav", {"wav", "pcm_s16le", 48000, 2, 1.0, 440.0});

    ASSERT_TRUE(convert(input, output));

    EXPECT_EQ(fs::file_size(output), 44u + 2u * 44100u);
    EXPECT_EQ(WavContents::read(output).samples.size(), 44100u);
}

TEST_F(WavforgeChannelTest, ConcurrentConversionsToOneOutputEachGiveAWholeFile) {
    const fs::path a = tone("a.wav", {"wav", "pcm_s16le", 48000, 2, 1.0, 440.0});
    const fs::path b = tone("b.flac", {"flac", "flac", 48000, 2, 1.0, 440.0});
    int answers = 0;
    bool allTrue = true;
    // Both requests are sent before either answer is awaited, so the two conversions may overlap
    // on the same output path.
    for (const fs::path& input : {a, b}) {
        channel.invokeMethod("convert", convertArguments(input, output), [&](const MethodReply& r) {
            allTrue = allTrue && r.isSuccess() && r.value == Value(true);
            ++answers;
        });
    }
    ASSERT_TRUE(engine::testing::waitUntil([&] { return answers == 2; }, std::chrono::seconds(60)));
    EXPECT_TRUE(allTrue);
    // Both tones last one second, so the count is the same whichever conversion finishes last; a
    // mixture of the two would break the header or the length.
    EXPECT_EQ(WavContents::read(output).samples.size(), 44100u);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"a.wav", "b.flac", "tmp.wav"}));
}

// Songs cut from joined MP3 files change rate and channels part way, with tag bytes between the
// parts that the decoder cannot read; both parts come out, resampled alike.
TEST_F(WavforgeChannelTest, JoinedMp3sWithDifferentRatesConvertWhole) {
    // The two parts differ in rate and channel count but share the 440 Hz tone, so one expected
    // pitch serves for both.
    const fs::path first = tone("first.mp3", {"mp3", "libmp3lame", 48000, 2, 1.0, 440.0});
    const fs::path second = tone("second.mp3", {"mp3", "libmp3lame", 22050, 1, 1.0, 440.0});
    const fs::path joined = folder.path() / "joined.mp3";
    {
        // The inner block closes the stream, which writes out its buffer before the conversion
        // opens the file.
        std::ofstream out(joined, std::ios::binary);
        out << std::ifstream(first, std::ios::binary).rdbuf()
            << std::ifstream(second, std::ios::binary).rdbuf();
    }

    ASSERT_TRUE(convert(joined, output));

    const WavContents wav = WavContents::read(output);
    // Without gapless trimming each part keeps its encoder delay and padding (under 0.1 s).
    EXPECT_GE(wav.samples.size(), 2u * 44100u);
    // 4410 samples are 0.1 s, the allowance for both parts together.
    EXPECT_LE(wav.samples.size(), 2u * 44100u + 4410u);
    // Skips a tenth of a second at each end of the first part: samples 4410 to 39690 out of 44100.
    EXPECT_NEAR(wav.pitch(4410, 39690), 440.0, 0.5);
    // The same window moved on by 44100 samples. Starting at 48510 leaves 4410 samples for the
    // padding around the joint. A second part decoded at the first one's rate would miss the pitch
    // here.
    EXPECT_NEAR(wav.pitch(48510, 83790), 440.0, 0.5);
    EXPECT_NEAR(wav.level(48510, 83790), 0.5 / std::sqrt(2.0), 0.03);
}

// Paths are file names, whatever they look like to FFmpeg: "pipe:0" is not standard input and
// "pipe:1" is not standard output.
TEST_F(WavforgeChannelTest, ProtocolLikeNamesAreOrdinaryFiles) {
    // The tone is written under a normal name and then renamed, so FFmpeg's own file opening in
    // the helper never sees the odd name.
    fs::rename(tone("tone.wav"), folder.path() / "pipe:0");
    const fs::path previous = fs::current_path();
    // The names have to be passed without a folder in front, because only a path that begins with
    // "pipe:" looks like a protocol. That requires the working directory to be the test's folder.
    fs::current_path(folder.path());
    const bool converted = convert(fs::path("pipe:0"), fs::path("pipe:1"));
    // Put back before the assertion, which could otherwise leave the process in a folder that is
    // about to be deleted.
    fs::current_path(previous);

    ASSERT_TRUE(converted);
    EXPECT_EQ(WavContents::read(folder.path() / "pipe:1").samples.size(), 44100u);
}

// ---- Inputs that cannot be converted ----

struct FailingInput {
    const char* name;
    // The code expected from a direct call to the converter; the channel's reply does not carry
    // it.
    ConvertErrorCode expected;
    // Makes the input inside the folder and returns its path.
    fs::path (*make)(const fs::path& folder);
};

void PrintTo(const FailingInput& c, std::ostream* os) { *os << c.name; }

class WavforgeFailingInputTest : public WavforgeChannelTest, public ::testing::WithParamInterface<FailingInput> {};

TEST_P(WavforgeFailingInputTest, AnswersFalseAndLeavesThePreviousOutputAlone) {
    const FailingInput& c = GetParam();
    // The input is made and the old output written before the names are listed, so both belong to
    // the expected state.
    const fs::path input = c.make(folder.path());
    writeText(output, "previous conversion");
    const std::set<std::string> before = folder.names();

    EXPECT_FALSE(convert(input, output));

    EXPECT_EQ(folder.names(), before) << "no partial or temporary file";
    const std::vector<uint8_t> kept = readBytes(output);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous conversion");
    // A second run on the same files. The first must have left them untouched, and this one
    // reveals the reason for the refusal.
    const auto direct = convertToWav(input, output);
    ASSERT_FALSE(direct);
    EXPECT_EQ(direct.error().code, c.expected) << direct.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, WavforgeFailingInputTest,
    ::testing::Values(
        FailingInput{"Missing", ConvertErrorCode::InputUnreadable,
                     [](const fs::path& f) { return f / "absent.mp3"; }},
        FailingInput{"ZeroLength", ConvertErrorCode::EmptyInput,
                     [](const fs::path& f) {
                         // The file exists and can be opened, which sets this case apart from the
                         // missing one.
                         writeText(f / "empty.mp3", "");
                         return f / "empty.mp3";
                     }},
        FailingInput{"PlainText", ConvertErrorCode::NotAudio,
                     [](const fs::path& f) {
                         std::string text;
                         // Gives 7400 bytes, enough for a format probe to look at. The .mp3 ending
                         // must not be enough to pass the text off as audio.
                         for (int i = 0; i < 200; ++i) text += "This is a shopping list, not a song.\n";
                         writeText(f / "list.mp3", text);
                         return f / "list.mp3";
                     }},
        FailingInput{"WavWithoutFrames", ConvertErrorCode::NoAudioFrames,
                     [](const fs::path& f) {
                         // A length of 0 seconds writes a valid header with no samples: the file
                         // is recognised as WAV, and the failure comes only when no frame is
                         // decoded.
                         writeTone(f / "silent.wav", {"wav", "pcm_s16le", 48000, 2, 0.0, 440.0});
                         return f / "silent.wav";
                     }},
        FailingInput{"Folder", ConvertErrorCode::InputUnreadable,
                     [](const fs::path& f) {
                         // A path that exists but is not a regular file must be refused like one
                         // that cannot be read.
                         fs::create_directory(f / "album");
                         return f / "album";
                     }},
        FailingInput{"DeviceFile", ConvertErrorCode::InputUnreadable,
                     [](const fs::path&) { return fs::path("/dev/zero"); }},
        FailingInput{"UrlInsteadOfPath", ConvertErrorCode::InputUnreadable,
                     [](const fs::path&) { return fs::path("http://127.0.0.1:9/song.mp3"); }},
        // A playlist that names a real tone next to it: only the picked file is read.
        FailingInput{"PlaylistOfAnotherFile", ConvertErrorCode::NotAudio,
                     [](const fs::path& f) {
                         // The segment is valid audio, so a converter that followed the playlist
                         // would succeed and fail this test.
                         writeTone(f / "segment.wav", {"wav", "pcm_s16le"});
                         writeText(f / "list.m3u8",
                                   "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nsegment.wav\n"
                                   "#EXT-X-ENDLIST\n");
                         return f / "list.m3u8";
                     }}),
    [](const ::testing::TestParamInfo<FailingInput>& info) { return std::string(info.param.name); });

// ---- Outputs that cannot be written ----

struct FailingOutput {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything. They get the folder
    // as an argument because the cases are built before any test has one.
    fs::path (*make)(const fs::path& folder);
};

void PrintTo(const FailingOutput& c, std::ostream* os) { *os << c.name; }

class WavforgeFailingOutputTest : public WavforgeChannelTest,
                          public ::testing::WithParamInterface<FailingOutput> {};

TEST_P(WavforgeFailingOutputTest, AnswersFalseAndCreatesNothing) {
    const fs::path input = tone("tone.wav");
    const fs::path target = GetParam().make(folder.path());
    // Listed after make(), which may itself create a folder that has to be still there at the end.
    const std::set<std::string> before = folder.names();

    EXPECT_FALSE(convert(input, target));

    EXPECT_EQ(folder.names(), before);
    // Called directly because the channel's false does not tell a bad output from a bad input; the
    // tone is valid, so the code must blame the output.
    const auto direct = convertToWav(input, target);
    ASSERT_FALSE(direct);
    EXPECT_EQ(direct.error().code, ConvertErrorCode::OutputFailed) << direct.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WavforgeFailingOutputTest,
    ::testing::Values(
        FailingOutput{"MissingFolder", [](const fs::path& f) { return f / "no-such-folder" / "tmp.wav"; }},
        FailingOutput{"ExistingFolder",
                      [](const fs::path& f) {
                          // A folder with something in it holds the output's name. Linux neither
                          // renames a file over it nor removes it with a plain delete.
                          fs::create_directory(f / "tmp.wav");
                          fs::create_directory(f / "tmp.wav" / "keep");
                          return f / "tmp.wav";
                      }},
        FailingOutput{"FolderPath", [](const fs::path& f) { return f / "cache" / ""; }}),
    [](const ::testing::TestParamInfo<FailingOutput>& info) { return std::string(info.param.name); });

// A disk that fills up part way: the file-size limit makes writes fail after 16 KiB.
TEST_F(WavforgeChannelTest, WriteFailurePartWayLeavesNoPartialFile) {
    // Written before the limit is set, because this input of about 384 kB would itself exceed it.
    // The output would need 176444 bytes, so the writing fails after it has begun.
    const fs::path input = tone("tone.wav", {"wav", "pcm_s16le", 48000, 2, 2.0, 440.0});
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process. Once it is ignored, the write that goes over the limit
    // returns an error that the converter can handle.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Lowers only the soft limit. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const bool converted = convert(input, output);

    // The limit and the signal handler apply to the whole process, so both are restored before the
    // checks, which may write output of their own.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(converted);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"tone.wav"}));
}

// ---- Arguments the plug-in does not accept ----

struct BadArguments {
    const char* name;
    // Gets the paths of a valid input and a writable output, so that each case can spoil just one
    // thing about them.
    Value (*make)(const std::string& input, const std::string& output);
};

void PrintTo(const BadArguments& c, std::ostream* os) { *os << c.name; }

class WavforgeBadArgumentsTest : public WavforgeChannelTest, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(WavforgeBadArgumentsTest, AnswerFalseAndWriteNothing) {
    // The tone is real, so a plug-in that read past the fault in the arguments could convert it
    // and be caught.
    const fs::path input = tone("tone.wav");
    const std::set<std::string> before = folder.names();

    // convert() also expects a successful reply holding a boolean: bad arguments are answered with
    // false, not with an error reply.
    EXPECT_FALSE(convert(GetParam().make(input, output)));

    EXPECT_EQ(folder.names(), before);
}

// A map with a single entry, for the cases in which the other path is absent altogether.
Value only(const char* key, const std::string& value) {
    return Value(ValueMap{{Value(key), Value(value)}});
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, WavforgeBadArgumentsTest,
    ::testing::Values(
        BadArguments{"None", [](const std::string&, const std::string&) { return Value(); }},
        BadArguments{"Text", [](const std::string& in, const std::string&) { return Value(in); }},
        BadArguments{"List",
                     [](const std::string& in, const std::string& out) {
                         // Holds both paths in the right order, but arguments are accepted by key
                         // and not by position.
                         return Value(engine::ValueList{Value(in), Value(out)});
                     }},
        BadArguments{"EmptyMap", [](const std::string&, const std::string&) { return Value(ValueMap{}); }},
        BadArguments{"NoOutputPath",
                     [](const std::string& in, const std::string&) { return only("inputPath", in); }},
        BadArguments{"NoInputPath",
                     [](const std::string&, const std::string& out) { return only("outputPath", out); }},
        BadArguments{"InputPathNotText",
                     [](const std::string&, const std::string& out) {
                         // The key is present but holds a number, so looking for the key alone is
                         // not enough; the value's type has to be checked too.
                         return Value(ValueMap{{Value("inputPath"), Value(int32_t{7})},
                                               {Value("outputPath"), Value(out)}});
                     }},
        BadArguments{"OutputPathNotText",
                     [](const std::string& in, const std::string&) {
                         return Value(ValueMap{{Value("inputPath"), Value(in)},
                                               {Value("outputPath"), Value(true)}});
                     }},
        BadArguments{"EmptyInputPath",
                     [](const std::string&, const std::string& out) {
                         // Text of the right type but with no characters, a separate case from a
                         // key that is missing.
                         return Value(ValueMap{{Value("inputPath"), Value("")},
                                               {Value("outputPath"), Value(out)}});
                     }},
        BadArguments{"EmptyOutputPath",
                     [](const std::string& in, const std::string&) {
                         return Value(ValueMap{{Value("inputPath"), Value(in)},
                                               {Value("outputPath"), Value("")}});
                     }},
        // Cut at the NUL, this path would name tmp.wav.
        BadArguments{"OutputPathWithNul",
                     [](const std::string& in, const std::string& out) {
                         // The explicit length 3 keeps the NUL and the two characters after it;
                         // without it the literal would end at the NUL and add nothing.
                         return Value(ValueMap{{Value("inputPath"), Value(in)},
                                               {Value("outputPath"), Value(out + std::string("\0.x", 3))}});
                     }},
        BadArguments{"InputPathWithNul",
                     [](const std::string& in, const std::string& out) {
                         // Cut at the NUL, this would name the real tone.wav, and the conversion
                         // would go through instead of being refused.
                         return Value(ValueMap{{Value("inputPath"), Value(in + std::string("\0.x", 3))},
                                               {Value("outputPath"), Value(out)}});
                     }}),
    [](const ::testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wavforge
