/*
 * Feeds small AIFF, QTWV and RIFF images, built in memory, to the wave loader and checks what it
 * makes of them: format, loop points, sizes, refusals and the parsed chunks. The fixture puts the
 * bytes into an in-memory stream factory and loads a LOADED_WAVE_FILE from it; the tests then read
 * Property() for derived values or Content() for the chunks. Malformed input comes back as a
 * ROM_ERROR category, while a 12-bit wave throws. The later tests work without the fixture and
 * call the format helpers and WAVE_READER directly.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "crateloom/rom/tests/wave_builder.h"
#include "crateloom/rom/wave_file.h"
#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"

namespace VSF {
namespace {

using namespace VSF::TEST;

// GoogleTest builds a new fixture for each test, so `file` starts unloaded; the refusal tests rely
// on this when they expect an empty path.
class WaveFileTest : public ::testing::Test {
protected:
    // Stores the bytes under one fixed name, replacing any earlier ones, and loads them into
    // `file`. A test may therefore call it twice and then sees the result of the second load.
    tl::expected<void, ROM_ERROR> Load(const std::string& bytes, bool padLoopEnd = false, bool ignoreOneShot = false)
    {
        factory.files["w.aif"] = bytes;
        return file.Load("w.aif", factory, true, padLoopEnd, ignoreOneShot);
    }

    MEMORY_STREAM_FACTORY factory;
    LOADED_WAVE_FILE file;
};

// Inst(60, 1) refers to markers 1 and 2 by default, so the loop points are those markers'
// positions. With padLoopEnd set the size is 1000 + 500 + 4 = 1504 samples, not the 2000 in the
// file, while dataBytes still counts 2000 * 2 bytes.
TEST_F(WaveFileTest, LoopedLinearWaveTakesItsLoopFromTheSustainMarkers)
{
    ASSERT_TRUE(Load(LoopedL16(Ramp(2000), 1000, 1500), true));
    const WAVE_PROPERTY& p = file.Property();
    EXPECT_EQ(p.format, WAVE_DATA_FORMAT::L16);
    EXPECT_EQ(p.loopStartPoint, 1000u);
    EXPECT_EQ(p.loopEndPoint, 1500u);
    EXPECT_FALSE(p.oneShot);
    EXPECT_EQ(p.dataBytes, 4000u);
    EXPECT_EQ(p.sampleSize, 1000u + 504u); // the loop plus the four repeated samples
}

// With no loop, start and end both sit at the sample count, here 300.
TEST_F(WaveFileTest, WaveWithoutInstChunkPlaysOnceOverAllItsData)
{
    ASSERT_TRUE(Load(Form("AIFF", Comm(1, 300, 16) + Ssnd(L16(Ramp(300))))));
    EXPECT_EQ(file.Property().loopStartPoint, 300u);
    EXPECT_EQ(file.Property().loopEndPoint, 300u);
    EXPECT_TRUE(file.Property().oneShot);
    EXPECT_EQ(file.Property().sampleSize, 300u);

    // The same bytes with ignoreOneShot set: only the one-shot flag is expected to differ.
    ASSERT_TRUE(Load(Form("AIFF", Comm(1, 300, 16) + Ssnd(L16(Ramp(300)))), false, true));
    EXPECT_FALSE(file.Property().oneShot);
}

// A loop of 52 - 50 = 2 samples is too short, so the start moves back to 50 - 8 = 42. The end
// stays, which leaves a loop of 10 samples.
TEST_F(WaveFileTest, ShortLoopStartsEightSamplesEarlier)
{
    ASSERT_TRUE(Load(LoopedL16(Ramp(100), 50, 52)));
    EXPECT_EQ(file.Property().loopStartPoint, 42u);
    EXPECT_EQ(file.Property().loopEndPoint, 52u);
}

// Two 8-bit samples fill one 16-bit word, so an odd start would fall in the middle of a word. Both
// points drop by one, 1001 to 1000 and 2001 to 2000, and the loop keeps its length of 1000.
TEST_F(WaveFileTest, EightBitLoopStartIsMadeEven)
{
    const std::string data(3000, '\x10');
    ASSERT_TRUE(Load(Form("AIFF", Comm(1, 3000, 8) + Mark({{1, 1001, "a"}, {2, 2001, "b"}}) + Inst(60, 1) +
                                      Ssnd(data))));
    EXPECT_EQ(file.Property().format, WAVE_DATA_FORMAT::L08);
    EXPECT_EQ(file.Property().loopStartPoint, 1000u);
    EXPECT_EQ(file.Property().loopEndPoint, 2000u);
}

struct SAMPLE_SIZE_CASE {
    std::uint16_t bits;
    WAVE_DATA_FORMAT format;
};
// Uses WithParamInterface because WaveFileTest already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class SampleSizeTest : public WaveFileTest, public ::testing::WithParamInterface<SAMPLE_SIZE_CASE> {};

TEST_P(SampleSizeTest, SampleSizeSelectsTheFormat)
{
    // 256 bytes are enough for 64 frames at the widest size, 64 * 4 for 32 bits, so one body
    // serves all the cases.
    ASSERT_TRUE(Load(Form("AIFF", Comm(1, 64, GetParam().bits) + Ssnd(std::string(256, '\0')))));
    EXPECT_EQ(file.Property().format, GetParam().format);
}

// Sizes 20 and 0 fall back to L16. Size 12 is left to the next test because it throws instead of
// giving a format.
INSTANTIATE_TEST_SUITE_P(Formats, SampleSizeTest,
                         ::testing::Values(SAMPLE_SIZE_CASE{16, WAVE_DATA_FORMAT::L16},
                                           SAMPLE_SIZE_CASE{20, WAVE_DATA_FORMAT::L16},
                                           SAMPLE_SIZE_CASE{0, WAVE_DATA_FORMAT::L16},
                                           SAMPLE_SIZE_CASE{8, WAVE_DATA_FORMAT::L08},
                                           SAMPLE_SIZE_CASE{24, WAVE_DATA_FORMAT::L24},
                                           SAMPLE_SIZE_CASE{32, WAVE_DATA_FORMAT::L32}));

TEST_F(WaveFileTest, TwelveBitWaveThrowsItsText)
{
    // Has to exist before Load runs so that it receives the text sent during the load. That text
    // differs from the one the exception carries, and both are checked.
    CAPTURING_MESSENGER messages;
    try {
        (void)Load(Form("AIFF", Comm(1, 64, 12) + Ssnd(std::string(96, '\0'))));
        FAIL() << "expected the L12 text";
    } catch (const MESSAGE_ERROR& error) {
        EXPECT_STREQ(error.what(), "error:L12 wave.");
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"12 bit linear wave is not supported."});
    EXPECT_TRUE(file.Path().empty()); // the object is unchanged
}

struct REFUSED_CASE {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // characters GoogleTest accepts there.
    const char* name;
    std::string bytes;
    ROM_ERROR::CATEGORY category;
};
class RefusedFileTest : public WaveFileTest, public ::testing::WithParamInterface<REFUSED_CASE> {};

TEST_P(RefusedFileTest, MalformedFileIsRefusedWithItsReason)
{
    const auto loaded = Load(GetParam().bytes);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().category, GetParam().category);
    // A refused load leaves the object as it was, so no path has been set.
    EXPECT_TRUE(file.Path().empty());
}

// CONTAINER stands for a wrong or absent outer form, CHUNK for a size that cannot be right,
// CONTENT for chunks that can be walked but do not describe a usable wave. For example, 0x80000000
// is negative as a signed 32-bit size, and a size of 1000 with 8 bytes behind it runs past the
// end.
INSTANTIATE_TEST_SUITE_P(
    Malformed, RefusedFileTest,
    ::testing::Values(
        REFUSED_CASE{"OtherFormType", Form("AIFC", Comm(1, 4, 16) + Ssnd(L16(Ramp(4)))), ROM_ERROR::CONTAINER},
        REFUSED_CASE{"Riff", Riff(Fmt(1, 44100, 16, 2)), ROM_ERROR::CONTAINER},
        REFUSED_CASE{"Empty", "", ROM_ERROR::CONTAINER},
        REFUSED_CASE{"NegativeChunkSize", Form("AIFF", Comm(1, 4, 16) + "SSND" + Be32(0x80000000u) + Be32(0)),
                     ROM_ERROR::CHUNK},
        REFUSED_CASE{"ChunkPastTheEnd", Form("AIFF", Comm(1, 4, 16) + "SSND" + Be32(1000) + Be32(0) + Be32(0)),
                     ROM_ERROR::CHUNK},
        REFUSED_CASE{"CompressedWithoutItsRecords",
                     Form("QTWV", Chunk("APCp", "WXCC" + std::string(32, '\0'))), ROM_ERROR::CONTENT},
        REFUSED_CASE{"CommTooShort", Form("AIFF", Chunk("COMM", Be16(1))), ROM_ERROR::CONTENT},
        // Loop fields that reach past the data would size the wave from nothing.
        REFUSED_CASE{"LoopEndFramePastTheData", CompressedWave(0, 0x0FFFFFFF, std::string(32, 'x')),
                     ROM_ERROR::CONTENT},
        REFUSED_CASE{"LoopStartFrameAfterTheEnd", CompressedWave(3, 1, std::string(64, 'x')), ROM_ERROR::CONTENT},
        REFUSED_CASE{"NoSampleData", Form("AIFF", Comm(1, 100, 16) + Inst(60, 1)), ROM_ERROR::CONTENT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveFileTest, CompressedWaveTakesFramesAndPredictorFromItsRecord)
{
    const std::string apcp = "WXCC" + Be32(64) + std::string(8, '\0') + Be32(0) + Be32(64) + std::string(12, '\0');
    // The byte 0x35 is the one expected in loopBegin. The six words after it are the predictor
    // state 1, 2, 3 and the coefficients 4, 5, 6 that block 0 must return.
    const std::string wxc1 = std::string(4, '\0') + Be16(1) + Be32(0xFFFFFFFF) + Be32(1) + std::string(1, '\0') +
                             std::string(1, '\x35') + Be16(1) + Be16(2) + Be16(3) + Be16(4) + Be16(5) + Be16(6) +
                             std::string(40, '\0') + std::string(64, 'x');
    // The form type is plain AIFF here, yet the wave is recognised as APC, so the chunks decide
    // the format and not the form type.
    ASSERT_TRUE(Load(Form("AIFF", Chunk("APCp", apcp) + Chunk("WXC1", wxc1) + Chunk("DecS", L16(Ramp(64))))));
    const WAVE_PROPERTY& p = file.Property();
    EXPECT_EQ(p.format, WAVE_DATA_FORMAT::APC);
    EXPECT_TRUE(p.oneShot); // start frame all ones
    EXPECT_EQ(p.loopStartFrame, 1u);
    EXPECT_EQ(p.loopEndFrame, 1u);
    EXPECT_EQ(p.loopBegin, 0x35);
    EXPECT_EQ(p.dataBytes, 64u);
    EXPECT_EQ(p.sampleSize, 32u);
    // Block 0 needs no file access: the record's values.
    factory.files.clear();
    std::array<std::uint16_t, 3> z{};
    std::array<std::uint16_t, 3> coef{};
    ASSERT_TRUE(file.GetWxcCompressData(factory, 0, z, coef));
    EXPECT_EQ(z, (std::array<std::uint16_t, 3>{1, 2, 3}));
    EXPECT_EQ(coef, (std::array<std::uint16_t, 3>{4, 5, 6}));
}

TEST_F(WaveFileTest, PathsOutsideThePackFolderAreNotOpened)
{
    // The factory does hold a loadable wave under this name, so the OPEN error for it comes from
    // the check of the path and not from an absent file.
    factory.files["../w.aif"] = LoopedL16(Ramp(100), 10, 90);
    for (const std::string path : {"../w.aif", "/etc/w.aif", "a/../../w.aif", "a\\..\\w.aif", "./w.aif", ""}) {
        const auto loaded = file.Load(path, factory, true, false, false);
        ASSERT_FALSE(loaded) << path;
        EXPECT_EQ(loaded.error().category, ROM_ERROR::OPEN) << path;
    }
    EXPECT_TRUE(IsPackRelativePath("Waves/a b.aif"));
}

// Marker 9 ends the walk: marker 1 keeps its stored position, marker 2 is not reached, and the
// count stays 0. With that count INST cannot resolve even marker 1, so its position of 100 is not
// used for the loop.
TEST_F(WaveFileTest, MarkerAboveSevenStopsTheMarkersAndNoneResolves)
{
    ASSERT_TRUE(Load(Form("AIFF", Comm(1, 400, 16) + Mark({{1, 100, "a"}, {9, 200, "b"}, {2, 300, "c"}}) +
                                      Inst(60, 1) + Ssnd(L16(Ramp(400))))));
    EXPECT_EQ(file.Content().mark->count, 0);
    EXPECT_EQ(file.Content().mark->positions[1], 100u);
    // Unresolved markers give 0x7FFFFFFF, clamped to the data.
    EXPECT_EQ(file.Property().loopEndPoint, 400u);
    EXPECT_EQ(file.Property().loopStartPoint, 400u);
}

TEST_F(WaveFileTest, MarkersBeyondEightAreParsedButNotListed)
{
    std::vector<MARKER> markers;
    for (std::uint16_t i = 0; i < 12; ++i) {
        // Ids cycle through 1, 2, 3, and a later marker overwrites the position of an earlier one
        // with the same id. The last, i = 11, has id 3 and position 110; a walk that stopped after
        // eight markers would leave 50 there.
        markers.emplace_back(static_cast<std::uint16_t>(i % 3 + 1), 10u * i, "m");
    }
    ASSERT_TRUE(Load(Form("AIFF", Comm(1, 400, 16) + Mark(markers) + Ssnd(L16(Ramp(400))))));
    const MARK& mark = *file.Content().mark;
    EXPECT_EQ(mark.idCount, 8u);
    EXPECT_EQ(mark.count, 3); // the chunk was read to its end
    EXPECT_EQ(mark.positions[3], 110u);
}

// The walk is bounded by the chunk's bytes as well as by its claimed number. Running out early
// leaves the count at 0 but keeps the position already read.
TEST_F(WaveFileTest, MarkWalkStaysInsideTheStoredBytes)
{
    // The chunk claims 200 markers but holds one.
    const std::string body = Be16(200) + Be16(1) + Be32(10) + std::string(1, 3) + "abc";
    ASSERT_TRUE(Load(Form("AIFF", Comm(1, 40, 16) + Chunk("MARK", body) + Ssnd(L16(Ramp(40))))));
    EXPECT_EQ(file.Content().mark->count, 0);
    EXPECT_EQ(file.Content().mark->positions[1], 10u);
}

TEST_F(WaveFileTest, OddChunkAndItsPadByteAreSkippedExactly)
{
    ASSERT_TRUE(Load(Form("AIFF", Chunk("NAME", "abc") + Comm(1, 8, 16) + Ssnd(L16(Ramp(8))))));
    EXPECT_EQ(file.Property().dataBytes, 16u);
}

TEST_F(WaveFileTest, RiffPadByteMayBeMissing)
{
    // An odd chunk followed directly by the next one.
    std::string chunks = "LIST" + Le32(3) + "abc" + Fmt(1, 44100, 16, 2);
    std::istringstream stream(Riff(chunks));
    // Load_wave expects the stream at the first chunk, past "RIFF", the size and "WAVE", which
    // take 4 + 4 + 4 bytes.
    stream.seekg(12);
    WAVE_FILE_CONTENT content;
    ASSERT_TRUE(content.Load_wave(stream));
    ASSERT_TRUE(content.fmt);
    EXPECT_EQ(content.fmt->channels.get(), 1);
}

TEST(WaveFormatTest, SampleRateIsEightyBitExtended)
{
    COMM comm{};
    comm.SetSampleRate(44100.0);
    // 44100 is 0xAC44 and lies between 2^15 and 2^16, so the exponent is 16383 + 15 = 0x400E. The
    // mantissa starts with 0xAC44 because this format stores its leading one bit.
    const std::array<std::uint8_t, 10> expected{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(comm.sampleRate, expected);
    EXPECT_EQ(comm.GetSampleRate(), 44100.0);
}

TEST(WaveFormatTest, WordEncodingIsItsOwnInverse)
{
    EXPECT_EQ(LIB::EncodeWaveWord(0x0000), 0x0000);
    EXPECT_EQ(LIB::EncodeWaveWord(0x1234), 0x6234); // top nibble 1 ^ 3 ^ 4
    // The counter is wider than the word: a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (std::uint32_t w = 0; w <= 0xFFFF; ++w) {
        const auto word = static_cast<std::uint16_t>(w);
        ASSERT_EQ(LIB::EncodeWaveWord(LIB::EncodeWaveWord(word)), word);
        ASSERT_EQ(LIB::EncodeWaveWord(word) & 0x0FFF, word & 0x0FFF);
    }
}

TEST(WaveFormatTest, SampleArithmeticPerFormat)
{
    EXPECT_EQ(LIB::GetSampleBytes_WaveROM(WAVE_DATA_FORMAT::L16, 10), 20u);
    EXPECT_EQ(LIB::GetSampleBytes_WaveROM(WAVE_DATA_FORMAT::L08, 10), 10u);
    EXPECT_EQ(LIB::GetSampleBytes_WaveROM(WAVE_DATA_FORMAT::L32, 10), 40u);
    EXPECT_EQ(LIB::GetSampleWords_WaveROM(WAVE_DATA_FORMAT::L08, 3), 2u);
    EXPECT_EQ(LIB::GetSampleCountInFile_WaveROM_TGQC(WAVE_DATA_FORMAT::L12, 30), 20u);
    EXPECT_EQ(LIB::GetSampleCountInFile_WaveProperty(WAVE_DATA_FORMAT::APC, 30), 15u);
}

// The range ends before sample 6 and the loop starts at 2, so the output is 012345, then 2345,
// then the first two of the next pass. The '?' filling would show any byte left unwritten.
TEST(WaveReaderTest, RangeWrapsToTheLoopStart)
{
    std::istringstream stream("0123456789");
    WAVE_READER reader(stream, WAVE_DATA_FORMAT::L08, 6, 2);
    std::string out(12, '?');
    reader.Fill(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
    EXPECT_EQ(out, "012345234523");
}

// A loop start equal to the end means no loop.
TEST(WaveReaderTest, WithoutLoopZerosFollowTheRange)
{
    std::istringstream stream("0123456789");
    WAVE_READER reader(stream, WAVE_DATA_FORMAT::L08, 4, 4);
    std::string out(6, '?');
    reader.Fill(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
    EXPECT_EQ(out, std::string("0123\0\0", 6));
}

// The range asks for 6 samples and the stream has 3. The expected string is given its length
// because a plain literal would end at the first zero byte.
TEST(WaveReaderTest, BytesThatTheFileLacksAreZero)
{
    std::istringstream stream("012");
    WAVE_READER reader(stream, WAVE_DATA_FORMAT::L08, 6, 6);
    std::string out(6, '?');
    reader.Fill(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
    EXPECT_EQ(out, std::string("012\0\0\0", 6));
}

} // namespace
} // namespace VSF
