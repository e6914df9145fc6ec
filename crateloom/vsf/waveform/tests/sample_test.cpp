/*
 * Checks wave samples from the frame arithmetic up to the finished 36-byte record and the UVF
 * text. The record tests fill the UVF_SAMPLE held by a SAMPLE, call MakeBin for one target and
 * compare the bytes as hex text, so a change in layout, byte order or rounding shows up in the
 * failure output. The refusal tests expect a return of 0 or an exception, and where they look for
 * a report, the CAPTURING_MESSENGER has to exist before the call that sends it. The UVF tests
 * write a sample to text and read it back, or read small hand-written XML.
 */
#include "crateloom/vsf/waveform/sample.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>

#include "crateloom/vsf/tables/tests/hex_bytes.h"
#include "crateloom/vsf/tests/capturing_messenger.h"

namespace VSF::sample_test {
namespace {

using TEST::CAPTURING_MESSENGER;
using TEST::HexByteString;
using TEST::HexText;

// ---- Frame helpers -------------------------------------------------------------------------

TEST(VsfWaveHelpersTest, FrameArithmetic)
{
    EXPECT_TRUE(LIB::IsFrame(WAVE_TYPE_WXC));
    EXPECT_TRUE(LIB::IsFrame(WAVE_TYPE_LINEAR16_FRAME));
    EXPECT_FALSE(LIB::IsFrame(WAVE_TYPE_LINEAR16));

    std::uint32_t a = 0;
    std::uint32_t b = 0;
    // SnapFrame shifts a loop so that its end falls on a 16-sample boundary, without changing its
    // length. 70 needs 10 more samples to reach 80, so both points move by 10.
    LIB::SnapFrame(0, 70, a, b);
    EXPECT_EQ(a, 10u);
    EXPECT_EQ(b, 80u);
    // 32 is two whole frames already, so neither point moves.
    LIB::SnapFrame(3, 32, a, b);
    EXPECT_EQ(a, 3u);
    EXPECT_EQ(b, 32u);

    // The third argument is the least loop length. The loop grows by whole repeats, so 10 samples
    // become 70 and not 65, and the end still joins the start at the same place in the wave.
    EXPECT_EQ(LIB::ExtendLoopEndPoint(0, 10, 65), 70u);   // seven whole loops
    EXPECT_EQ(LIB::ExtendLoopEndPoint(0, 65, 65), 65u);   // long enough
    EXPECT_EQ(LIB::ExtendLoopEndPoint(10, 10, 65), 10u);  // no loop
    EXPECT_EQ(LIB::ExtendLoopEndFrame(2, 3, 5), 7u);      // 2 frames -> 6 frames, inclusive end
    // Frames 2 to 6 make five frames because the end counts, which is just enough.
    EXPECT_EQ(LIB::ExtendLoopEndFrame(2, 6, 5), 6u);
}

TEST(VsfWaveHelpersTest, LoopFrameConversionOfAnEightBitWave)
{
    std::uint32_t startFrame = 0;
    std::uint32_t endFrame = 0;
    std::uint8_t subFrame = 0;
    std::uint8_t high = 0;
    // Loop start 35 is made even (34), end 100 -> 99; pad 13 gives 47 and 112.
    LIB::ConvertLoopFrame(35, 100, 1, startFrame, endFrame, subFrame, high);
    // 47 is frame 2 with 15 bytes over, and 112 is seven whole frames, so the inclusive end is
    // frame 6.
    EXPECT_EQ(startFrame, 2u);
    EXPECT_EQ(endFrame, 6u);
    EXPECT_EQ(subFrame, 7u); // 15 bytes into the frame: 7 words and an odd byte
    EXPECT_EQ(high, 1u);

    // With two bytes per sample the offset counts samples and leaves no odd byte. The end 8 is
    // padded by 8 to reach 16, which carries the start to sample 8 of frame 0.
    LIB::ConvertLoopFrame(0, 8, 2, startFrame, endFrame, subFrame, high);
    EXPECT_EQ(startFrame, 0u);
    EXPECT_EQ(endFrame, 0u); // 16 samples make one frame, its inclusive end is frame 0
    EXPECT_EQ(subFrame, 8u);
    EXPECT_EQ(high, 0u);
}

TEST(VsfWaveHelpersTest, SyncStoresWaveMemoryValuesAndFlagsCompressedLinearData)
{
    UVF_SAMPLE sample;
    sample.waveType = WAVE_TYPE_LINEAR16;
    const SAMPLE_SYNC_INFO info =
        SynchroniseSample(sample, {0x1230, 0x123, 0x55, 0x0007}, 3, WAVE_DATA_FORMAT::APC_L16);
    EXPECT_TRUE(info.compressed);
    EXPECT_EQ(sample.waveStartAddress, 0x1230u);
    EXPECT_EQ(sample.waveStartFrame, 0x123);
    EXPECT_EQ(sample.loopStartData, 0x55u);
    EXPECT_EQ(sample.preloadIndex, 7u);
    EXPECT_EQ(sample.chipNumber, 3);
    // The flag needs a compressed format of the same width as the wave type: APC_L08 sets it for
    // LINEAR8 but not for LINEAR16.
    EXPECT_FALSE(MakeSampleSyncInfo(WAVE_TYPE_LINEAR16, WAVE_DATA_FORMAT::APC_L08).compressed);
    EXPECT_TRUE(MakeSampleSyncInfo(WAVE_TYPE_LINEAR8, WAVE_DATA_FORMAT::APC_L08).compressed);
}

// ---- Binary sample records -----------------------------------------------------------------

struct RecordCase {
    const char* name;
    // Runs on a sample that already has its defaults, so a case sets only the fields it is about.
    std::function<void(UVF_SAMPLE&)> setUp;
    BIN_TYPE binType;
    ENDIAN_TYPE endian;
    bool stereo;
    bool oneShot;
    // Record bytes as hex digits, spaced by field for reading.
    std::string expected;
};

// Each case is one full record, so it pins the fields a target leaves at zero as well as those it
// fills.
class VsfSampleRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(VsfSampleRecordTest, WritesThirtySixBytes)
{
    SAMPLE sample;
    GetParam().setUp(sample.GetData());
    std::ostringstream stream;
    const UVF_BINARY_SETTING setting{GetParam().binType, GetParam().endian, {}};
    // Without sync information a linear wave counts as uncompressed, so its positions come from
    // the sample points.
    EXPECT_EQ(sample.MakeBin(stream, setting, GetParam().stereo, GetParam().oneShot, nullptr), SAMPLE::BIN_SIZE);
    EXPECT_EQ(HexText(stream.str()), HexText(HexByteString(GetParam().expected)));
}

void Nothing(UVF_SAMPLE&) {}

void FrameLinear16(UVF_SAMPLE& s)
{
    s.waveType = WAVE_TYPE_LINEAR16_FRAME;
    // Targets that take sample positions get the frames times 16: 2 becomes 0x20 and 3 becomes
    // 0x30. The end frame is inclusive, so 9 becomes (9 + 1) * 16 = 0xA0.
    s.startFrame = 2;
    s.loopStartFrame = 3;
    s.loopEndFrame = 9;
}

// The end 250 snaps to 256, which moves the loop start from 100 to 106: frame 6, offset 0x0A. The
// inclusive end frame is 256 / 16 - 1 = 0x0F. Start 17 rounds up to frame 2, and the address 0x20
// is stored in units of 16 as 2.
void Tgq3Points(UVF_SAMPLE& s)
{
    s.startPoint = 17;
    s.loopStartPoint = 100;
    s.loopEndPoint = 250;
    s.waveStartAddress = 0x20;
    s.preloadIndex = 0x1234;
    s.loopStartData = 0xABCD;
}

// Start and loop lie past two whole blocks of 2048 samples, so the wave start moves up by 2 (0x20
// to 0x22), the play index goes from 3 to 5, and 4096 comes off the positions. Start 5000 becomes
// 904 = 0x388, kept in samples. The loop snaps by 12 to 4812 and 4912, then becomes 716 and 816:
// frame 0x2C with offset 0x0C, and inclusive end frame 0x32.
void NandStream(UVF_SAMPLE& s)
{
    s.waveStartAddress = 0x10000;
    s.startPoint = 5000;
    s.loopStartPoint = 4800;
    s.loopEndPoint = 4900;
    s.preloadIndex = 3;
    s.loopStartData = 0xABCD; // not in NAND records
}

// The index 0xFFFF marks a download wave, so no blocks are skipped. When it loops, the 10 samples
// grow to 70 and snap to 10 and 80, giving offset 0x0A and end frame 4. A one-shot wave keeps its
// short loop, which snaps to 6 and 16: offset 6, end frame 0.
void NandDownload(UVF_SAMPLE& s)
{
    s.waveStartAddress = 0x100;
    s.startPoint = 7;
    s.loopStartPoint = 0;
    s.loopEndPoint = 10;
    s.preloadIndex = 0xFFFF;
}

// Start 200 is 12.5 frames. The one-shot case rounds it up to 0x0D, while the looping case must
// start on a multiple of eight frames and gets 8. An end already on a boundary is padded by a full
// frame here, unlike in SnapFrame, so the loop 0 to 32 takes frames 1 and 2.
void Tgx1Linear16(UVF_SAMPLE& s)
{
    s.waveStartAddress = 0x101; // 16-sample units, rounded up
    s.startPoint = 200;
    s.loopStartPoint = 0;
    s.loopEndPoint = 32;
    s.loopStartData = 0x0102;
}

void CommonBytes(UVF_SAMPLE& s)
{
    s.chipNumber = 20;  // clamped to 15
    s.lpcCoef = 0x3F;   // 0x3F << 2 & 0x7C = 0x7C
    s.pitchUpLimit = 1;
    s.beginLoopIndex = 0x0F; // 3 bits kept
    s.beginLoopAddress = 0x1F; // 4 bits kept
    // The six coefficients are stored as 16 bits, so 0x10001 leaves 1, written as 01 00 in little
    // endian.
    s.z1 = 0x10001;
    s.z2 = 2;
    s.z3 = 3;
    s.coef1 = 4;
    s.coef2 = 5;
    s.coef3 = 6;
}

// A UVF_SAMPLE starts with preloadIndex 0, yet the TGQ2 and TGX1 records end in FFFF; the TGQ3
// layouts are the ones here that take this field from the sample. LINEAR16_FRAME has a format code
// on the soft synth (0A) but none on TGQ2 (FF).
INSTANTIATE_TEST_SUITE_P(
    Layouts, VsfSampleRecordTest,
    ::testing::Values(
        RecordCase{"DefaultSample", Nothing, BIN_TYPE_TGQ2, ENDIAN_BIG, false, false,
                   "00000000 00000000 00000000 00000000 0A 00 00 00 000000000000 000000000000 0000 FFFF"},
        RecordCase{"FrameLinear16InSamples", FrameLinear16, BIN_TYPE_TGQ2, ENDIAN_BIG, false, false,
                   "00000000 00000020 00000030 000000A0 FF 00 00 00 000000000000 000000000000 0000 FFFF"},
        RecordCase{"FrameLinear16SoftSynth", FrameLinear16, BIN_TYPE_SOFT_SYNTH, ENDIAN_BIG, false, false,
                   "00000000 00000020 00000030 000000A0 0A 00 00 00 000000000000 000000000000 0000 FFFF"},
        RecordCase{"CommonBytesLittleEndian", CommonBytes, BIN_TYPE_TGQ2, ENDIAN_LITTLE, false, false,
                   "00000000 00000000 00000000 00000000 0A 0F 7D 7F 0100 0200 0300 0400 0500 0600 0000 FFFF"},
        RecordCase{"Tgq3FromSamplePoints", Tgq3Points, BIN_TYPE_TGQ3, ENDIAN_BIG, false, false,
                   "00000002 00000002 00000006 0000000F 0C 00 00 0A 000000000000 000000000000 ABCD 1234"},
        RecordCase{"Tgq3StereoLinear", Tgq3Points, BIN_TYPE_TGQ3_ALT, ENDIAN_BIG, true, false,
                   "00000002 00000002 00000006 0000000F 0E 00 00 0A 000000000000 000000000000 ABCD 1234"},
        RecordCase{"NandStreamWaveMovesByWholeBlocks", NandStream, BIN_TYPE_TGQ3_NAND, ENDIAN_BIG, false, false,
                   "00000022 00000388 0000002C 00000032 0C 00 00 0C 000000000000 000000000000 0000 0005"},
        RecordCase{"NandDownloadLoopExtended", NandDownload, BIN_TYPE_TGQ3_NAND, ENDIAN_BIG, false, false,
                   "00000010 00000007 00000000 00000004 0C 00 00 0A 000000000000 000000000000 0000 FFFF"},
        RecordCase{"NandDownloadOneShot", NandDownload, BIN_TYPE_TGQ3_NAND, ENDIAN_BIG, false, true,
                   "00000010 00000007 00000000 00000000 0C 00 00 06 000000000000 000000000000 0000 FFFF"},
        RecordCase{"Tgx1StartOnEightFrames", Tgx1Linear16, BIN_TYPE_TGX1, ENDIAN_BIG, false, false,
                   "00000011 00000008 00000001 00000002 0C 00 00 00 000000000000 000000000000 0102 FFFF"},
        RecordCase{"Tgx1OneShotKeepsStart", Tgx1Linear16, BIN_TYPE_TGX1, ENDIAN_LITTLE, false, true,
                   "11000000 0D000000 01000000 02000000 0C 00 00 00 000000000000 000000000000 0201 FFFF"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
    UVF_WAVE_TYPE waveType;
    BIN_TYPE binType;
    bool stereo;
    std::uint8_t expected;
};

// Checks byte 16 alone, since the rest of the layout is covered by the full records.
class VsfSampleFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(VsfSampleFormatTest, FormatCodeFollowsTargetAndStereo)
{
    SAMPLE sample;
    sample.GetData().waveType = GetParam().waveType;
    std::ostringstream stream;
    // The record must be complete before byte 16 can be read, hence the ASSERT.
    ASSERT_EQ(sample.MakeBin(stream, {GetParam().binType, ENDIAN_BIG, {}}, GetParam().stereo, true, nullptr), 36u);
    EXPECT_EQ(static_cast<std::uint8_t>(stream.str()[16]), GetParam().expected);
}

// A wave type the target has no code for still gives a full record, with 0xFF as its code;
// refusing such types is left to IsConvertible. Stereo turns 0C into 0E for LINEAR16 on TGQ3, but
// LINEAR32 on TGX1 stays 0C in stereo.
INSTANTIATE_TEST_SUITE_P(
    Codes, VsfSampleFormatTest,
    ::testing::Values(FormatCase{WAVE_TYPE_LINEAR8, BIN_TYPE_TGQ2, false, 0x08},
                      FormatCase{WAVE_TYPE_LPC, BIN_TYPE_TGQ2, false, 0x07},
                      FormatCase{WAVE_TYPE_LINEAR24, BIN_TYPE_TGQ2, false, 0xFF},
                      FormatCase{WAVE_TYPE_WXC, BIN_TYPE_SOFT_SYNTH, false, 0xFF},
                      FormatCase{WAVE_TYPE_LINEAR16, BIN_TYPE_TGQ3, false, 0x0C},
                      FormatCase{WAVE_TYPE_LINEAR16, BIN_TYPE_TGQ3, true, 0x0E},
                      FormatCase{WAVE_TYPE_WXC, BIN_TYPE_TGQ3, false, 0x06},
                      FormatCase{WAVE_TYPE_WXC, BIN_TYPE_TGQ3_NAND, true, 0x0D},
                      FormatCase{WAVE_TYPE_LPC, BIN_TYPE_TGQ3, false, 0xFF},
                      FormatCase{WAVE_TYPE_LINEAR8, BIN_TYPE_TGX1, false, 0x0B},
                      FormatCase{WAVE_TYPE_LINEAR32, BIN_TYPE_TGX1, true, 0x0C},
                      FormatCase{WAVE_TYPE_WXC, BIN_TYPE_TGX1, true, 0x0D},
                      FormatCase{static_cast<UVF_WAVE_TYPE>(9), BIN_TYPE_TGX1, false, 0xFF}));

// The wave skips two blocks, so a play index normally rises by 2. Index 0 is the exception and
// stays 0 even though the wave start moves.
TEST(VsfSampleBinTest, NandStreamPlayIndexStaysZeroAndMustNotOverflow)
{
    SAMPLE sample;
    NandStream(sample.GetData());
    sample.GetData().preloadIndex = 0;
    std::ostringstream stream;
    const UVF_BINARY_SETTING nand{BIN_TYPE_TGQ3_NAND, ENDIAN_BIG, {}};
    ASSERT_EQ(sample.MakeBin(stream, nand, false, false, nullptr), 36u);
    EXPECT_EQ(stream.str().substr(34, 2), HexByteString("0000"));

    CAPTURING_MESSENGER messages;
    // 0xFFFD + 2 would be 0xFFFF, the mark of a download wave, so the index must stop at 0xFFFE.
    // The exception comes before the first byte is written.
    sample.GetData().preloadIndex = 0xFFFD;
    std::ostringstream failed;
    EXPECT_THROW(sample.MakeBin(failed, nand, false, false, nullptr), std::domain_error);
    EXPECT_TRUE(failed.str().empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"VSF::SAMPLE::MakeBin_TGQ3_NAND() preloadIndex over."});
}

class VsfUnsetAddressTest : public ::testing::TestWithParam<BIN_TYPE> {};

// A wave that was never placed in wave memory must not be written as address 0.
TEST_P(VsfUnsetAddressTest, SampleIsRefusedWithAMessage)
{
    CAPTURING_MESSENGER messages;
    SAMPLE sample;
    sample.GetData().waveFilePath = "waves/piano.wav";
    sample.GetData().waveStartAddress = WAVE_NO_ADDRESS;
    // Makes the NAND target treat the sample as a download wave, so the same setup serves the
    // whole list of targets.
    sample.GetData().preloadIndex = 0xFFFF;
    std::ostringstream stream;
    // SAMPLE only reports and returns 0; it is the waveform set that turns this into an exception.
    EXPECT_EQ(sample.MakeBin(stream, {GetParam(), ENDIAN_BIG, {}}, false, false, nullptr), 0u);
    EXPECT_TRUE(stream.str().empty());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"VSF::SAMPLE::waveStartAddress is not set. (waves/piano.wav)"});
}

INSTANTIATE_TEST_SUITE_P(Targets, VsfUnsetAddressTest,
                         ::testing::Values(BIN_TYPE_TGQ2, BIN_TYPE_TGX1, BIN_TYPE_TGQ3, BIN_TYPE_TGQ3_NAND,
                                           BIN_TYPE_SOFT_SYNTH));

TEST(VsfSampleBinTest, UnsetFrameAddressIsRefusedToo)
{
    CAPTURING_MESSENGER messages;
    SAMPLE sample;
    sample.GetData().waveType = WAVE_TYPE_WXC;
    // A frame-addressed type is checked by its own mark, -1 in waveStartFrame. The address is left
    // at 0, which would pass as set.
    sample.GetData().waveStartFrame = -1;
    std::ostringstream stream;
    EXPECT_EQ(sample.MakeBin(stream, {}), 0u);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST(VsfSampleBinTest, FailedStreamWritesNothing)
{
    SAMPLE sample;
    std::ostringstream stream;
    // A stream that has already failed gives the same 0 as a refused sample, so callers need one
    // test for both.
    stream.setstate(std::ios::badbit);
    EXPECT_EQ(sample.MakeBin(stream, {}), 0u);
}

TEST(VsfSampleBinTest, Tgx1SizeCheckFailsFromFrame65520)
{
    SAMPLE sample;
    // This is frame 65520, the first one refused. Frame 65519 below is the last accepted, and TGQ3
    // has no such limit.
    sample.GetData().startPoint = 65520 * 16;
    EXPECT_FALSE(sample.ValidateWaveSize(BIN_TYPE_TGX1, false, nullptr));
    EXPECT_TRUE(sample.ValidateWaveSize(BIN_TYPE_TGQ3, false, nullptr));
    sample.GetData().startPoint = 65519 * 16;
    EXPECT_TRUE(sample.ValidateWaveSize(BIN_TYPE_TGX1, false, nullptr));
}

// The sample is LINEAR16, so it is the sync flag and not the wave type that selects the frame
// fields. Start 3 and loop 5 to 9 go into the record unchanged, with no padding and no added end.
// Byte 19 is beginLoopIndex 1 << 4 | beginLoopAddress 2 = 0x12.
TEST(VsfSampleBinTest, Tgx1CompressedSampleTakesItsFrameFields)
{
    SAMPLE sample;
    UVF_SAMPLE& s = sample.GetData();
    s.waveType = WAVE_TYPE_LINEAR16;
    s.waveStartFrame = 0x40;
    s.startFrame = 3;
    s.loopStartFrame = 5;
    s.loopEndFrame = 9;
    s.beginLoopAddress = 2;
    s.beginLoopIndex = 1;
    const SAMPLE_SYNC_INFO compressed{true};
    std::ostringstream stream;
    ASSERT_EQ(sample.MakeBin(stream, {BIN_TYPE_TGX1, ENDIAN_BIG, {}}, false, true, &compressed), 36u);
    EXPECT_EQ(HexText(stream.str().substr(0, 20)), HexText(HexByteString("00000040 00000003 00000005 00000009 0C000012")));
}

// ---- Wave types per target ------------------------------------------------------------------

TEST(VsfSampleCheckTest, UnsupportedWaveTypeNamesFileAndTypes)
{
    CAPTURING_MESSENGER messages;
    SAMPLE sample;
    sample.GetData().waveFilePath = "a.wav";
    sample.GetData().waveType = WAVE_TYPE_LPC;
    // A supported type reports nothing, so the two refusals below must account for both messages.
    EXPECT_TRUE(sample.IsConvertible(BIN_TYPE_TGQ2));
    EXPECT_FALSE(sample.IsConvertible(BIN_TYPE_TGQ3));
    EXPECT_FALSE(sample.IsConvertible(BIN_TYPE_TGQ3_ALT));
    const auto texts = messages.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "waveType: Unsupported type. (a.wav)\n  >>  Supported: LINEAR16, LINEAR16_FRAME, WXC\n"
                        "  >>  Actual: LPC");
    // TGQ3_ALT has an empty list of supported types, which the report spells out as Nothing.
    EXPECT_EQ(texts[1], "waveType: Unsupported type. (a.wav)\n  >>  Supported: Nothing\n  >>  Actual: LPC");
}

// ---- UVF -------------------------------------------------------------------------------------

UVF_SAMPLE ReadSample(const std::string& xml)
{
    std::istringstream stream(xml);
    STANDARD_XML_STREAM_READER reader(stream);
    // Load expects the reader to stand on the sample element already.
    reader.ReadNextStartElement();
    SAMPLE sample;
    // An EXPECT, because an ASSERT returns without a value and cannot be used in a function that
    // returns one.
    EXPECT_TRUE(sample.Load(&reader, UVF_VERSION::LatestVersion()));
    return sample.GetData();
}

TEST(VsfSampleUvfTest, EveryFieldReadsBack)
{
    SAMPLE written;
    UVF_SAMPLE& s = written.GetData();
    // The leading space must survive, so the path may not be trimmed on reading.
    s.waveFilePath = " waves/a b.wav";
    s.waveType = WAVE_TYPE_WXC;
    // Wider than 32 bits, so a cut to 32 would show. The chip number is left at 0 because UVF does
    // not carry it and the comparison would fail.
    s.waveStartAddress = 0x123456789;
    s.sampleSize = 1000;
    s.startPoint = 1;
    s.loopStartPoint = 2;
    s.loopEndPoint = 3;
    s.wavePlacement = WAVE_PLACEMENT_OFFSET_ADDRESS;
    s.waveStartFrame = -1;
    s.startFrame = 4;
    s.loopStartFrame = 5;
    s.loopEndFrame = 6;
    s.lpcCoef = 0x7;
    s.pitchUpLimit = 1;
    s.beginLoopIndex = 2;
    s.beginLoopAddress = 3;
    s.z1 = 0xFFFF;
    s.z2 = 0x10;
    s.z3 = 0x20;
    s.coef1 = 0x30;
    s.coef2 = 0x40;
    s.coef3 = 0x50;
    s.loopStartData = 0x60;
    s.preloadIndex = 0xFFFE;
    s.position = POSITION_RIGHT;

    // MakeUVF leaves out the position. Setting it on the root element changes the document that
    // GetText prints, so it has to happen before that call.
    DOM_ELEMENT root = written.MakeUVF().RootElement();
    root.SetAttribute("position", std::string("RIGHT")); // the keybank's part
    const UVF_SAMPLE read = ReadSample(written.GetText(0));
    EXPECT_EQ(read, s);
}

// The download mark 0xFFFF is expressed by leaving the element out, so reading the text gives the
// default 0 and not 0xFFFF.
TEST(VsfSampleUvfTest, DownloadPreloadIndexIsNotWritten)
{
    SAMPLE written;
    written.GetData().preloadIndex = 0xFFFF;
    written.MakeUVF();
    EXPECT_EQ(written.GetText(0).find("preloadIndex"), std::string::npos);
    EXPECT_EQ(ReadSample(written.GetText(0)).preloadIndex, 0u);
}

// 1abcd keeps 0xABCD, while the wave start address keeps its full 64 bits. Hex text carries no
// prefix: 0x12 reads as 0. An unknown wave type name falls back to LINEAR8 without failing the
// load.
TEST(VsfSampleUvfTest, HexFieldsKeepTheirLowSixteenBits)
{
    const UVF_SAMPLE read = ReadSample("<sample position=\"REAR\"><waveFile>old.wav</waveFile>"
                                       "<preloadIndex>1abcd</preloadIndex><z1>0x12</z1>"
                                       "<waveStartAddress>FFFFFFFFFFFFFFFF</waveStartAddress>"
                                       "<waveType>NOISE</waveType></sample>");
    EXPECT_EQ(read.position, POSITION_REAR);
    EXPECT_EQ(read.waveFilePath, "old.wav");
    EXPECT_EQ(read.preloadIndex, 0xABCDu);
    EXPECT_EQ(read.z1, 0u);
    EXPECT_EQ(read.waveStartAddress, WAVE_NO_ADDRESS);
    EXPECT_EQ(read.waveType, WAVE_TYPE_LINEAR8);
}

// Unlike an unknown wave type, hex text with no digit at all is an error, and the exception passes
// out through Load.
TEST(VsfSampleUvfTest, HexTextWithoutDigitsFailsTheLoad)
{
    EXPECT_THROW(ReadSample("<sample><coef1>zz</coef1></sample>"), std::invalid_argument);
}

// ---- Wave replacement ------------------------------------------------------------------------

TEST(VsfSampleWaveFileTest, TakesOverTheFileAndStartsAsDownloadWave)
{
    SAMPLE sample;
    // Old values that must not outlive the replacement: the start point goes back to 0 and the
    // stream index to 0xFFFF.
    sample.GetData().startPoint = 99;
    sample.GetData().preloadIndex = 4;
    WAVE_FILE file;
    file.path = "new.wav";
    file.format = WAVE_DATA_FORMAT::APC_L16;
    file.sampleSize = 4096;
    // The frame address is derived from this one: 0x200 / 16 = 0x20.
    file.waveStartAddress = 0x200;
    file.loopStartPoint = 16;
    file.loopEndPoint = 4000;
    file.loopStartFrame = 1;
    file.loopEndFrame = 249;
    file.lpcCoef = 5;
    file.compressionKind = 4;
    // Split into two 4-bit halves: 3 goes to beginLoopIndex and 0xA to beginLoopAddress.
    file.loop = 0x3A;
    file.wxcCoefficients = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(sample.SetWaveFile(file));
    const UVF_SAMPLE& s = sample.GetData();
    EXPECT_EQ(s.waveType, WAVE_TYPE_LINEAR16_FRAME);
    EXPECT_EQ(s.waveFilePath, "new.wav");
    EXPECT_EQ(s.waveStartFrame, 0x20);
    EXPECT_EQ(s.pitchUpLimit, 1);
    EXPECT_EQ(s.beginLoopIndex, 3u);
    EXPECT_EQ(s.beginLoopAddress, 0xAu);
    EXPECT_EQ(s.coef3, 6u);
    EXPECT_EQ(s.startPoint, 0);
    EXPECT_EQ(s.preloadIndex, 0xFFFFu);

    // A real copy is needed, as s refers to the record inside the sample and would follow a
    // change.
    const UVF_SAMPLE before = s;
    file.format = WAVE_DATA_FORMAT::L12;
    EXPECT_FALSE(sample.SetWaveFile(file));
    file.format = WAVE_DATA_FORMAT::APC_L08;
    EXPECT_FALSE(sample.SetWaveFile(file));
    EXPECT_EQ(sample.GetData(), before);
}

} // namespace
} // namespace VSF::sample_test
