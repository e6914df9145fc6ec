#include <sstream>

#include <gtest/gtest.h>

#include "crateloom/rom/audio_file.h"
#include "crateloom/rom/tests/wave_builder.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"

namespace VSF {
namespace {

using namespace VSF::TEST;

// Loads `bytes` through the factory and converts `channel`; the output file's bytes.
struct CONVERSION {
    explicit CONVERSION(const std::string& bytes) : input(bytes) {}

    bool Load()
    {
        file = AUDIOFILE_FACTORY::CreateAudioFile(input);
        return file && file->Load(input);
    }
    bool Convert(std::uint16_t channel) { return CONVERT_AUDIOFILE().ConvertToQTWV(*file, output, channel); }

    std::istringstream input;
    std::unique_ptr<AUDIO_FILE> file;
    std::ostringstream output;
};

// The SSND sample data of a converted file and its COMM frame count.
struct CONVERTED {
    std::string samples;
    std::uint32_t frames = 0;
    const WAVE_FILE_CONTENT* content = nullptr;
};

CONVERTED ReadConverted(const std::string& bytes, MEMORY_STREAM_FACTORY& factory, LOADED_WAVE_FILE& file)
{
    factory.files["out.wav"] = bytes;
    CONVERTED result;
    EXPECT_TRUE(file.Load("out.wav", factory, true, false, false));
    result.content = &file.Content();
    result.frames = file.Content().comm->numSampleFrames.get();
    std::istringstream stream(bytes);
    stream.seekg(12);
    const SEEK_RESULT found = SeekWave(stream, WAVE_DATA_FORMAT::L16);
    result.samples.resize(static_cast<std::size_t>(found.size));
    stream.read(result.samples.data(), found.size);
    return result;
}

TEST(AudioFileTest, StereoAiffChannelTwoKeepsTheRightSamplesAndTheLoop)
{
    std::vector<std::int16_t> interleaved;
    for (int i = 0; i < 6000; ++i) {
        interleaved.push_back(static_cast<std::int16_t>(i));
        interleaved.push_back(static_cast<std::int16_t>(-i));
    }
    CONVERSION c(Form("AIFF", Comm(2, 6000, 16) + Mark({{1, 1000, "s"}, {2, 5000, "e"}}) + Inst(64, 1) +
                                  Ssnd(L16(interleaved))));
    ASSERT_TRUE(c.Load());
    EXPECT_FALSE(c.file->IsOneShot());
    ASSERT_TRUE(c.Convert(2));

    MEMORY_STREAM_FACTORY factory;
    LOADED_WAVE_FILE file;
    const CONVERTED out = ReadConverted(c.output.str(), factory, file);
    EXPECT_EQ(out.frames, 6000u);
    std::vector<std::int16_t> right;
    for (int i = 0; i < 6000; ++i) {
        right.push_back(static_cast<std::int16_t>(-i));
    }
    EXPECT_EQ(out.samples, L16(right));
    EXPECT_EQ(out.content->inst->baseNote, 64);
    EXPECT_EQ(out.content->inst->sustainPlayMode.get(), 1);
    EXPECT_EQ(out.content->mark->positions[1], 1000u);
    EXPECT_EQ(out.content->mark->positions[2], 5000u);
    EXPECT_EQ(out.content->mark->names[1], "beg loop");
    EXPECT_EQ(out.content->form->formType, CHUNK::QTWV);
    EXPECT_EQ(out.content->comm->GetSampleRate(), 44100.0);
    // FORM size covers the whole file.
    EXPECT_EQ(out.content->form->size.get(), c.output.str().size() - 8);
}

TEST(AudioFileTest, ConvertedHeadersAreTheFixedLayout)
{
    CONVERSION c(Form("AIFF", Comm(1, 2, 16) + Ssnd(L16({0x1234, -2}))));
    ASSERT_TRUE(c.Load());
    ASSERT_TRUE(c.Convert(1));
    const std::string expected = Form("QTWV", Comm(1, 2, 16) + Mark({{1, 0, "beg loop"}, {2, 2, "end loop"}}) +
                                                  Chunk("INST", std::string{60, 0, 0, 0, 0, 0} + Be16(0) + Be16(0) +
                                                                    Be16(1) + Be16(2) + Be16(0) + Be16(0) + Be16(0)) +
                                                  Ssnd(L16({0x1234, -2})));
    EXPECT_EQ(c.output.str(), expected);
}

struct DEPTH_CASE {
    const char* name;
    std::uint16_t bits;
    std::string sample;   // one mono frame as the file holds it
    std::string expected; // the 16-bit big-endian output
    bool riff;
};

class BitDepthTest : public ::testing::TestWithParam<DEPTH_CASE> {};

TEST_P(BitDepthTest, KeepsTheMostSignificantSixteenBits)
{
    const DEPTH_CASE& t = GetParam();
    const std::string bytes =
        t.riff ? Riff(Fmt(1, 44100, t.bits, static_cast<std::uint16_t>(t.bits / 8)) + RiffChunk("data", t.sample))
               : Form("AIFF", Comm(1, 1, t.bits) + Ssnd(t.sample));
    CONVERSION c(bytes);
    ASSERT_TRUE(c.Load());
    ASSERT_TRUE(c.Convert(1));
    MEMORY_STREAM_FACTORY factory;
    LOADED_WAVE_FILE file;
    EXPECT_EQ(ReadConverted(c.output.str(), factory, file).samples, t.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, BitDepthTest,
    ::testing::Values(DEPTH_CASE{"Wave8Middle", 8, "\x80", std::string("\x00\x00", 2), true},
                      DEPTH_CASE{"Wave8Top", 8, "\xFF", std::string("\x7F\x00", 2), true},
                      DEPTH_CASE{"Wave8Bottom", 8, std::string(1, '\0'), std::string("\x80\x00", 2), true},
                      DEPTH_CASE{"Wave16", 16, "\x34\x12", "\x12\x34", true},
                      DEPTH_CASE{"Wave24", 24, "\x11\x22\x33", "\x33\x22", true},
                      DEPTH_CASE{"Wave32", 32, "\x11\x22\x33\x44", "\x44\x33", true},
                      DEPTH_CASE{"Aiff8", 8, "\x81", std::string("\x81\x00", 2), false},
                      DEPTH_CASE{"Aiff16", 16, "\x12\x34", "\x12\x34", false},
                      DEPTH_CASE{"Aiff24", 24, "\x12\x34\x56", "\x12\x34", false},
                      DEPTH_CASE{"Aiff32", 32, "\x12\x34\x56\x78", "\x12\x34", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct REFUSAL_CASE {
    const char* name;
    std::string bytes;
    std::uint16_t channel;
};

class RefusedConversionTest : public ::testing::TestWithParam<REFUSAL_CASE> {};

TEST_P(RefusedConversionTest, IsNotConverted)
{
    CONVERSION c(GetParam().bytes);
    ASSERT_TRUE(c.Load());
    EXPECT_FALSE(c.Convert(GetParam().channel));
    EXPECT_TRUE(c.output.str().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Unsupported, RefusedConversionTest,
    ::testing::Values(REFUSAL_CASE{"Rate48000", Form("AIFF", Comm(1, 2, 16, 48000.0) + Ssnd(L16({1, 2}))), 1},
                      REFUSAL_CASE{"ThreeChannels", Form("AIFF", Comm(3, 1, 16) + Ssnd(L16({1, 2, 3}))), 1},
                      REFUSAL_CASE{"TwelveBit", Form("AIFF", Comm(1, 2, 12) + Ssnd(L16({1, 2}))), 1},
                      REFUSAL_CASE{"AlreadyOwnFormat", Form("QTWV", Comm(1, 2, 16) + Ssnd(L16({1, 2}))), 1},
                      REFUSAL_CASE{"ChannelAboveCount", Form("AIFF", Comm(1, 2, 16) + Ssnd(L16({1, 2}))), 2},
                      REFUSAL_CASE{"ChannelZero", Form("AIFF", Comm(1, 2, 16) + Ssnd(L16({1, 2}))), 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BAD_AUDIO_CASE {
    const char* name;
    std::string bytes;
};

class RefusedAudioFileTest : public ::testing::TestWithParam<BAD_AUDIO_CASE> {};

TEST_P(RefusedAudioFileTest, LoadFails)
{
    std::istringstream input(GetParam().bytes);
    auto file = AUDIOFILE_FACTORY::CreateAudioFile(input);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->Load(input));
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, RefusedAudioFileTest,
    ::testing::Values(BAD_AUDIO_CASE{"BlockAlignZero", Riff(Fmt(1, 44100, 16, 0) + RiffChunk("data", "ab"))},
                      BAD_AUDIO_CASE{"BlockAlignWrong", Riff(Fmt(2, 44100, 16, 2) + RiffChunk("data", "abcd"))},
                      BAD_AUDIO_CASE{"NotPcm", Riff(Fmt(1, 44100, 16, 2, 3) + RiffChunk("data", "ab"))},
                      BAD_AUDIO_CASE{"NoData", Riff(Fmt(1, 44100, 16, 2))},
                      BAD_AUDIO_CASE{"DataPastTheEnd", Riff(Fmt(1, 44100, 16, 2)) + "data" + Le32(100) + "ab"},
                      BAD_AUDIO_CASE{"NotWave", "RIFF" + Le32(4) + "AVI "},
                      BAD_AUDIO_CASE{"AiffWithoutSsnd", Form("AIFF", Comm(1, 2, 16))},
                      BAD_AUDIO_CASE{"AiffNegativeChunk", Form("AIFF", Comm(1, 2, 16) + "SSND" + Be32(0xFFFFFFF0u))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileTest, FactoryKnowsTheContainers)
{
    std::istringstream aiff(Form("AIFF", "")), qtwv(Form("QTWV", "")), riff(Riff("")), other(Form("AIFC", ""));
    EXPECT_TRUE(dynamic_cast<AUDIO_FILE_AIFF*>(AUDIOFILE_FACTORY::CreateAudioFile(aiff).get()));
    EXPECT_TRUE(dynamic_cast<AUDIO_FILE_QTWV*>(AUDIOFILE_FACTORY::CreateAudioFile(qtwv).get()));
    EXPECT_TRUE(dynamic_cast<AUDIO_FILE_WAVE*>(AUDIOFILE_FACTORY::CreateAudioFile(riff).get()));
    EXPECT_FALSE(AUDIOFILE_FACTORY::CreateAudioFile(other));
}

struct SMPL_CASE {
    const char* name;
    std::uint32_t loopEnd;
    std::uint32_t playCount;
    bool oneShot;
    std::uint32_t expectedEnd;
    std::int16_t playMode;
};

class SamplerLoopTest : public ::testing::TestWithParam<SMPL_CASE> {};

TEST_P(SamplerLoopTest, LoopComesFromTheSamplerChunk)
{
    const SMPL_CASE& t = GetParam();
    std::istringstream input(Riff(Fmt(1, 44100, 16, 2) + Smpl(200, 10, t.loopEnd, t.playCount) +
                                  RiffChunk("data", std::string(200, '\0'))));
    AUDIO_FILE_WAVE file;
    ASSERT_TRUE(file.Load(input));
    EXPECT_EQ(file.GetBaseNote(), 200 & 0x7F);
    EXPECT_EQ(file.IsOneShot(), t.oneShot);
    EXPECT_EQ(file.GetLoopEnd(), t.expectedEnd);
    EXPECT_EQ(file.GetLoopPlayMode(), t.playMode);
}

INSTANTIATE_TEST_SUITE_P(Loops, SamplerLoopTest,
                         ::testing::Values(SMPL_CASE{"EndsAtLastFrame", 99, 0, false, 100, 1},
                                           SMPL_CASE{"EndsBeyondTheData", 100, 0, true, 100, 0},
                                           SMPL_CASE{"PlaysOnce", 50, 1, true, 51, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileTest, ShortSampleDataIsZeroFilledAndOnlyHeldFramesCount)
{
    // COMM declares 10 stereo frames; SSND holds 3 and a half.
    const std::string data = L16({1, -1, 2, -2, 3, -3, 4});
    CONVERSION c(Form("AIFF", Comm(2, 10, 16) + Ssnd(data)));
    ASSERT_TRUE(c.Load());
    ASSERT_TRUE(c.Convert(2));
    MEMORY_STREAM_FACTORY factory;
    LOADED_WAVE_FILE file;
    const CONVERTED out = ReadConverted(c.output.str(), factory, file);
    EXPECT_EQ(out.frames, 4u);
    EXPECT_EQ(out.samples, L16({-1, -2, -3, 0}));
}

} // namespace
} // namespace VSF
