/*
 * Exercises the binary and UVF output of waveforms and their keybanks, mostly by writing to a
 * string stream and checking single bytes at computed offsets. The offsets follow from the layout:
 * a 4-byte waveform header, then for each keybank a 12-byte header and 36 bytes per sample record.
 * Many tests run the same waveform through IsConvertible and MakeBin, because the two must agree
 * on what is rejected, and then again in strict mode, where notices about sample combinations turn
 * into errors. Log texts are compared whole, so rewording a message in the writer breaks tests
 * here. The UVF tests write XML, read it back and compare records.
 */
#include "crateloom/vsf/waveform/waveform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "crateloom/vsf/tables/tests/hex_bytes.h"
#include "crateloom/vsf/tests/capturing_messenger.h"

namespace VSF::waveform_test {
namespace {

using TEST::CAPTURING_MESSENGER;
using TEST::HexByteString;
using TEST::HexText;

// The default target of these tests. It is a target without stereo, so tests that need the stereo
// path, another byte order or another target byte build their own setting.
const UVF_BINARY_SETTING TGQ2_BIG{BIN_TYPE_TGQ2, ENDIAN_BIG, {}};

// Matches a whole message, not a part of one, so the expected text must hold every character,
// including line breaks and the range in brackets.
bool Logged(const CAPTURING_MESSENGER& messages, const std::string& text)
{
    const auto texts = messages.Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A waveform with keybank 0 holding samples at the given positions (slot by position).
WAVEFORM WaveformWith(int maxSampleCount, std::initializer_list<UVF_POSITION> positions)
{
    WAVEFORM waveform;
    waveform.GetData().maxSampleCount = maxSampleCount;
    for (UVF_POSITION position : positions) {
        // Uses the same mapping as the writer: MONO and LEFT both go to slot 0, RIGHT to 1, CENTER
        // to 2 and REAR to 3. A lone RIGHT therefore leaves slot 0 empty, and a list with both
        // MONO and LEFT would overwrite one sample.
        const int slot = position == POSITION_MONO ? 0 : position - 1;
        // Sample creates keybank 0 and the slot on first access, so no explicit creation is
        // needed.
        waveform.Sample(0, slot).position = position;
    }
    return waveform;
}

// ---- Keybank header --------------------------------------------------------------------------

TEST(VsfKeybankBinTest, HeaderBytes)
{
    // Declared before MakeBin runs, since the clamping messages checked at the end arise during
    // that call.
    CAPTURING_MESSENGER messages;
    KEYBANK keybank;
    UVF_KEYBANK& k = keybank.GetData();
    k.noteLimitHi = 200;        // clamped to 127
    k.noteLimitLo = 12;
    k.velocityLimitHi = 100;
    k.velocityLimitLo = 0;      // clamped to 1
    k.centerNote = 64;
    k.tuneCoarse = -3;
    k.tuneFine = 50.0;          // Round(64) clamped to 63
    k.tuneLoop = -1;            // low 7 bits
    k.volume = -6.0;            // 16 steps of 0.375 dB
    k.pan = -1.0;
    k.fixedPitch = true;
    keybank.Sample(0);
    std::ostringstream stream;
    // 12 header bytes plus one 36-byte sample record. The keybank is written on its own here,
    // without the 4 bytes a waveform puts in front.
    ASSERT_EQ(keybank.MakeBin(stream, TGQ2_BIG), 48u);
    // The upper limit precedes the lower one for notes and for velocities. FD is -3 as a signed
    // byte, and the flag byte 81 is the constant 0x80 plus bit 0 for fixedPitch, with the one-shot
    // bit 0x02 left clear.
    EXPECT_EQ(HexText(stream.str().substr(0, 12)), HexText(HexByteString("7F 0C 64 01 40 FD 3F 7F 10 01 81 00")));
    EXPECT_TRUE(Logged(messages, "noteLimitHi: Rounded to the range. (0..127)"));
    EXPECT_TRUE(Logged(messages, "tuneFine: Rounded to the range. (-64..63)"));
}

// One pan value and the header byte it must turn into.
struct PanCase {
    double pan;
    std::uint8_t expected;
};

class VsfKeybankPanTest : public ::testing::TestWithParam<PanCase> {};

// The pan byte sits at offset 9 of the keybank header, right after the attenuation.
TEST_P(VsfKeybankPanTest, PanByte)
{
    KEYBANK keybank;
    keybank.GetData().pan = GetParam().pan;
    keybank.Sample(0);
    std::ostringstream stream;
    keybank.MakeBin(stream, TGQ2_BIG);
    EXPECT_EQ(static_cast<std::uint8_t>(stream.str()[9]), GetParam().expected);
}

// The formula is (pan + 1) * 63 + 1, so -1 gives 1, 0 gives 64 and 1 gives 127. A pan of 2 gives
// 190, which is clamped to 127.
INSTANTIATE_TEST_SUITE_P(Pans, VsfKeybankPanTest,
                         ::testing::Values(PanCase{-1.0, 1}, PanCase{0.0, 64}, PanCase{1.0, 127}, PanCase{2.0, 127}));

// One binary target and the value it must leave in the last header byte.
struct TargetCase {
    BIN_TYPE binType;
    std::uint8_t expected;
};

class VsfKeybankTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(VsfKeybankTargetTest, LastHeaderByte)
{
    KEYBANK keybank;
    keybank.Sample(0).waveType = WAVE_TYPE_WXC;
    std::ostringstream stream;
    // ASSERT rather than EXPECT, because the next line reads offset 11 and must not run on an
    // empty stream.
    ASSERT_GT(keybank.MakeBin(stream, {GetParam().binType, ENDIAN_BIG, {}}), 0u);
    EXPECT_EQ(static_cast<std::uint8_t>(stream.str()[11]), GetParam().expected);
}

// Covers the three results of the target switch: 0x02 for two targets, 0x80 for one, and 0x00 for
// those that fall to the default branch.
INSTANTIATE_TEST_SUITE_P(Targets, VsfKeybankTargetTest,
                         ::testing::Values(TargetCase{BIN_TYPE_TGQ2, 0x00}, TargetCase{BIN_TYPE_TGX1, 0x00},
                                           TargetCase{BIN_TYPE_UNUSED, 0x02}, TargetCase{BIN_TYPE_TGQ3, 0x00},
                                           TargetCase{BIN_TYPE_TGQ3_NAND, 0x02}, TargetCase{BIN_TYPE_TGQ3_ALT, 0x80},
                                           TargetCase{BIN_TYPE_SOFT_SYNTH, 0x00}));

// A sampling frequency other than 44100 Hz is turned into fine steps, 128 to a semitone, and whole
// semitones are then moved into the coarse tune.
TEST(VsfKeybankBinTest, SamplingFrequencyCorrectionCarriesIntoCoarseTune)
{
    KEYBANK keybank;
    keybank.GetData().tuneFine = 7.8125; // 10 steps
    keybank.GetData().tuneCoarse = 2;
    keybank.Sample(0);
    std::ostringstream stream;
    keybank.GetData().samplingFrequency = 88200.0;
    keybank.MakeBin(stream, TGQ2_BIG);
    // 88200 Hz is one octave up, so 12 * 128 = 1536 steps join the 10 already there. Taking 128
    // from 1546 until it is at most 63 needs 12 rounds and leaves 10.
    EXPECT_EQ(HexText(stream.str().substr(5, 2)), "0E 0A"); // coarse 2 + 12, fine unchanged
    // 44100 is the reference and needs no correction, while zero and negative values fail the test
    // for a positive frequency, so the tune bytes stay 2 and 10 for each of them.
    for (double frequency : {44100.0, 0.0, -5.0}) {
        std::ostringstream unchanged;
        keybank.GetData().samplingFrequency = frequency;
        keybank.MakeBin(unchanged, TGQ2_BIG);
        EXPECT_EQ(HexText(unchanged.str().substr(5, 2)), "02 0A") << frequency;
    }
}

// An oversized start has two effects: the keybank switches to one-shot because the wave size check
// fails, and the start frame is clamped when the sample record is written.
TEST(VsfKeybankBinTest, Tgx1OversizedStartForcesOneShotAndIsClamped)
{
    CAPTURING_MESSENGER messages;
    KEYBANK keybank;
    // 70000 frames of 16 samples each, which is above the largest start frame of 65519.
    keybank.Sample(0).startPoint = 70000 * 16;
    keybank.Sample(0).waveStartAddress = 0;
    std::ostringstream stream;
    ASSERT_EQ(keybank.MakeBin(stream, {BIN_TYPE_TGX1, ENDIAN_BIG, {}}), 48u);
    EXPECT_EQ(static_cast<std::uint8_t>(stream.str()[10]), 0x82); // one-shot in the flags
    // Offset 4 of the sample record, after the 12 header bytes, holds the start frame; FFEF is the
    // limit 65519.
    EXPECT_EQ(HexText(stream.str().substr(12 + 4, 4)), "00 00 FF EF");
    EXPECT_TRUE(Logged(messages, "oneShot: Changed to \"ON\"."));
    EXPECT_TRUE(Logged(messages, "startFrame: Rounded to the range. (0..65519)"));
    // MakeBin forces one-shot in a local copy, so writing for one target doesn't alter what is
    // later written for another.
    EXPECT_FALSE(keybank.GetData().oneShot.value); // the record keeps its value
}

// ---- Sample combinations ---------------------------------------------------------------------

TEST(VsfKeybankBinTest, SingleSampleOfAStereoWaveformIsWrittenTwice)
{
    CAPTURING_MESSENGER messages;
    WAVEFORM waveform = WaveformWith(2, {POSITION_RIGHT});
    std::ostringstream stream;
    // 4 bytes of waveform header, 12 of keybank header and two records of 36. GetBinByteSize must
    // foresee the doubled record and report the same 88.
    ASSERT_EQ(waveform.MakeBin(stream, TGQ2_BIG), 4u + 84u);
    EXPECT_EQ(waveform.GetBinByteSize(TGQ2_BIG), 88u);
    const std::string bytes = stream.str();
    // Keybank count 1 as a big-endian 16-bit word, then maxSampleCount 2 and a zero byte.
    EXPECT_EQ(HexText(bytes.substr(0, 4)), "00 01 02 00");
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[4 + 8]), 8); // Round(3.0103 / 0.375)
    // The first record starts at 4 + 12 = 16 and the second at 16 + 36 = 52. They must be
    // identical, since the same sample is written both times.
    EXPECT_EQ(bytes.substr(16, 36), bytes.substr(52, 36));
    EXPECT_TRUE(Logged(messages, "VSF::KEYBANK::Sample Output twice for the stereo."));
}

// A list of sample positions, the waveform's maxSampleCount and whether the two fit together. The
// name becomes part of the test name, so it must be unique and a valid identifier.
struct CombinationCase {
    const char* name;
    int maxSampleCount;
    std::vector<UVF_POSITION> positions;
    bool valid;
};

class VsfSamplePositionTest : public ::testing::TestWithParam<CombinationCase> {};

TEST_P(VsfSamplePositionTest, PositionRule)
{
    CAPTURING_MESSENGER messages;
    WAVEFORM waveform;
    waveform.GetData().maxSampleCount = GetParam().maxSampleCount;
    int slot = 0;
    for (UVF_POSITION position : GetParam().positions) {
        // Slots are filled in list order whatever the position says, so that two samples with the
        // same position, or one outside the table, really reach the position check.
        waveform.Sample(0, slot++).position = position;
    }
    // The dry check and the writer must give the same verdict for each case.
    EXPECT_EQ(waveform.IsConvertible(BIN_TYPE_TGQ2), GetParam().valid);
    std::ostringstream stream;
    if (GetParam().valid) {
        EXPECT_GT(waveform.MakeBin(stream, TGQ2_BIG), 0u);
    } else {
        EXPECT_THROW(waveform.MakeBin(stream, TGQ2_BIG), MESSAGE_ERROR);
    }
}

// TwoMonos fails because both samples sort to index 0. LeftCenter has the right count but leaves
// the RIGHT place empty. CountThree is refused by the waveform itself, since maxSampleCount may
// only be 1, 2 or 4, before a keybank is looked at.
INSTANTIATE_TEST_SUITE_P(
    Rules, VsfSamplePositionTest,
    ::testing::Values(CombinationCase{"MonoAlone", 1, {POSITION_MONO}, true},
                      CombinationCase{"LeftAloneInMono", 1, {POSITION_LEFT}, false},
                      CombinationCase{"LeftRight", 2, {POSITION_LEFT, POSITION_RIGHT}, true},
                      CombinationCase{"LeftCenter", 2, {POSITION_LEFT, POSITION_CENTER}, false},
                      CombinationCase{"TwoMonos", 2, {POSITION_MONO, POSITION_MONO}, false},
                      CombinationCase{"OutOfTable", 1, {static_cast<UVF_POSITION>(7)}, false},
                      CombinationCase{"Surround", 4, {POSITION_LEFT, POSITION_RIGHT, POSITION_CENTER, POSITION_REAR},
                                      true},
                      CombinationCase{"ThreeOfFour", 4, {POSITION_LEFT, POSITION_RIGHT, POSITION_CENTER}, false},
                      CombinationCase{"CountThree", 3, {POSITION_LEFT, POSITION_RIGHT, POSITION_CENTER}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A stereo pair of an LPC and a linear sample cannot share one voice.
TEST(VsfKeybankCombinationTest, MixedWaveTypesThrowWhenStrictAndDropStereoOtherwise)
{
    WAVEFORM waveform = WaveformWith(2, {POSITION_LEFT, POSITION_RIGHT});
    waveform.GetData().useStereoCh = true;
    waveform.Sample(0, 0).waveType = WAVE_TYPE_LPC;
    waveform.Sample(0, 1).waveType = WAVE_TYPE_LINEAR16;
    // A target with stereo support, so that the wave type check decides whether the stereo code is
    // written.
    const UVF_BINARY_SETTING tgq3{BIN_TYPE_TGQ3, ENDIAN_BIG, {}};
    {
        CAPTURING_MESSENGER messages;
        std::ostringstream stream;
        ASSERT_GT(waveform.MakeBin(stream, tgq3), 0u);
        // The offset skips the waveform header, the keybank header and the first sample record,
        // and lands on byte 16 of the second record. The mismatch is only a notice here, and the
        // pair is written without stereo.
        EXPECT_EQ(static_cast<std::uint8_t>(stream.str()[4 + 12 + 36 + 16]), 0x0C); // not the stereo code
        EXPECT_TRUE(Logged(messages, "VSF::KEYBANK::Sample::waveType is different value."));
    }
    // The flag is set on the waveform, which hands it to its keybanks at the start of each
    // conversion.
    waveform.SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(true);
    std::ostringstream stream;
    EXPECT_THROW(waveform.MakeBin(stream, tgq3), MESSAGE_ERROR);

    // LINEAR16_FRAME counts as a linear type, so next to LINEAR16 it passes the check even in
    // strict mode, and the stereo code 0x0E appears.
    waveform.Sample(0, 0).waveType = WAVE_TYPE_LINEAR16_FRAME;
    std::ostringstream paired;
    ASSERT_GT(waveform.MakeBin(paired, tgq3), 0u);
    EXPECT_EQ(static_cast<std::uint8_t>(paired.str()[4 + 12 + 36 + 16]), 0x0E);
}

TEST(VsfKeybankCombinationTest, NandStereoPairMustNotMixStreamAndDownloadWaves)
{
    WAVEFORM waveform = WaveformWith(2, {POSITION_LEFT, POSITION_RIGHT});
    waveform.GetData().useStereoCh = true;
    // An index below 0xFFFF marks a stream wave and 0xFFFF a download wave, so these two samples
    // disagree.
    waveform.Sample(0, 0).preloadIndex = 0x0010;
    waveform.Sample(0, 0).waveFilePath = "l.wav";
    waveform.Sample(0, 1).preloadIndex = 0xFFFF;
    waveform.Sample(0, 1).waveFilePath = "r.wav";
    CAPTURING_MESSENGER messages;
    // Fails even without strict mode: the paired-sample checker treats the mix as an error, while
    // the preloadIndex message alone would be only a notice.
    EXPECT_FALSE(waveform.IsConvertible(BIN_TYPE_TGQ3_NAND));
    EXPECT_TRUE(Logged(messages, "Download/Stream waveforms are mixed in stereo L/R.\n  >>  l.wav\n  >>  r.wav"));
    EXPECT_TRUE(Logged(messages, "VSF::KEYBANK::Sample::preloadIndex is different value."));
    EXPECT_TRUE(waveform.IsConvertible(BIN_TYPE_TGQ3)); // the play type matters on NAND images only

    waveform.SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(true);
    std::ostringstream stream;
    // MakeBin doesn't use the paired-sample checker. Here the exception comes from its own
    // preloadIndex comparison, which throws in strict mode.
    EXPECT_THROW(waveform.MakeBin(stream, {BIN_TYPE_TGQ3_NAND, ENDIAN_BIG, {}}), MESSAGE_ERROR);
}

// The same request is downgraded to plain output with a notice in normal mode and refused in
// strict mode, by the check and by the writer alike.
TEST(VsfKeybankCombinationTest, StereoOnATargetWithoutStereo)
{
    WAVEFORM waveform = WaveformWith(2, {POSITION_LEFT, POSITION_RIGHT});
    waveform.GetData().useStereoCh = true;
    CAPTURING_MESSENGER messages;
    std::ostringstream stream;
    EXPECT_GT(waveform.MakeBin(stream, TGQ2_BIG), 0u);
    EXPECT_TRUE(Logged(messages, "This binary type VSF::WAVEFORM::useStereoCh is not supported."));
    waveform.SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(true);
    EXPECT_FALSE(waveform.IsConvertible(BIN_TYPE_TGQ2));
    EXPECT_THROW(waveform.MakeBin(stream, TGQ2_BIG), MESSAGE_ERROR);
}

// ---- Waveform record -------------------------------------------------------------------------

TEST(VsfWaveformBinTest, InvalidMaxSampleCountFailsBothWays)
{
    // None of these is an accepted count of 1, 2 or 4. The values cover zero, the gap between 2
    // and 4, and a number above the range.
    for (int count : {0, 3, 5}) {
        WAVEFORM waveform;
        waveform.GetData().maxSampleCount = count;
        std::ostringstream stream;
        EXPECT_FALSE(waveform.IsConvertible(BIN_TYPE_TGQ2));
        EXPECT_THROW(
            {
                try {
                    waveform.MakeBin(stream, TGQ2_BIG);
                } catch (const MESSAGE_ERROR& error) {
                    EXPECT_STREQ(error.what(), "VSF::WAVEFORM::maxSampleCount is invalid.");
                    // Rethrown so that the surrounding EXPECT_THROW still sees the exception after
                    // its text has been compared.
                    throw;
                }
            },
            MESSAGE_ERROR);
    }
}

TEST(VsfWaveformBinTest, StereoFlagWithOneSampleIsAWarningUnlessStrict)
{
    WAVEFORM waveform = WaveformWith(1, {POSITION_MONO});
    waveform.GetData().useStereoCh = true;
    CAPTURING_MESSENGER messages;
    std::ostringstream stream;
    EXPECT_EQ(waveform.MakeBin(stream, TGQ2_BIG), 4u + 48u);
    // The waveform compares the stereo flag with the count before it writes or visits a keybank,
    // so this notice comes first.
    EXPECT_EQ(messages.Messages().front().level, VMSG_NOTICE);
    waveform.SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(true);
    EXPECT_THROW(waveform.MakeBin(stream, TGQ2_BIG), MESSAGE_ERROR);
}

// A waveform for 4 samples takes only keybanks with exactly 4. The leniency of one sample too few
// exists just for a maxSampleCount of 2.
TEST(VsfWaveformBinTest, KeybankWithTheWrongSampleCountFails)
{
    WAVEFORM waveform = WaveformWith(4, {POSITION_LEFT, POSITION_RIGHT});
    CAPTURING_MESSENGER messages;
    EXPECT_FALSE(waveform.IsConvertible(BIN_TYPE_TGQ3));
    std::ostringstream stream;
    EXPECT_THROW(waveform.MakeBin(stream, TGQ2_BIG), MESSAGE_ERROR);
    EXPECT_TRUE(Logged(messages, "VSF::WAVEFORM::maxSampleCount and VSF::KEYBANK::Sample is different value."));
}

TEST(VsfWaveformBinTest, KeybanksInAscendingNumberLittleEndianCount)
{
    WAVEFORM waveform;
    // Created in descending order on purpose; the loop end serves as a marker that shows which
    // keybank was written first.
    waveform.Sample(9, 0).loopEndPoint = 9;
    waveform.Sample(2, 0).loopEndPoint = 2;
    std::ostringstream stream;
    ASSERT_EQ(waveform.MakeBin(stream, {BIN_TYPE_TGQ2, ENDIAN_LITTLE, {}}), 4u + 2 * 48u);
    const std::string bytes = stream.str();
    // The count 2 is stored low byte first, while maxSampleCount is a single byte and doesn't
    // depend on the byte order.
    EXPECT_EQ(HexText(bytes.substr(0, 4)), "02 00 01 00");
    // Offset 12 in the sample record shows the loop end. The second keybank lies 48 bytes further
    // on.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[4 + 12 + 12]), 2);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[4 + 48 + 12 + 12]), 9);
}

// A sample that cannot be written names its keybank on the way out.
TEST(VsfWaveformBinTest, FailedSampleWriteIsWrappedWithTheKeybankNumber)
{
    WAVEFORM waveform;
    // Without a start address the sample writes nothing and returns 0, which the keybank turns
    // into a domain_error.
    waveform.Sample(3, 0).waveStartAddress = WAVE_NO_ADDRESS;
    CAPTURING_MESSENGER messages;
    std::ostringstream stream;
    try {
        waveform.MakeBin(stream, TGQ2_BIG);
        FAIL() << "no exception";
    } catch (const MESSAGE_ERROR&) {
        // A MESSAGE_ERROR passes through the waveform unchanged, so getting one here would mean
        // that the keybank number was not added.
        FAIL() << "not wrapped";
    } catch (const std::domain_error& error) {
        // The prefix and the inner text are joined without a space.
        EXPECT_STREQ(error.what(), "KEYBANK(3)VSF::SAMPLE::MakeBin() failed.");
    }
}

TEST(VsfWaveformBinTest, SyncInfoReachesItsSlot)
{
    WAVEFORM waveform;
    UVF_SAMPLE& sample = waveform.Sample(4, 0);
    sample.loopStartFrame = 5;
    sample.loopEndFrame = 9;
    sample.loopStartPoint = 0;
    sample.loopEndPoint = 1000;
    // Keyed by keybank number 4 and then by slot 0, the same two keys that the sample was created
    // with.
    const KEYBANK_SYNC_MAP sync{{4, {{0, SAMPLE_SYNC_INFO{true}}}}};
    std::ostringstream withSync;
    std::ostringstream without;
    const UVF_BINARY_SETTING tgx1{BIN_TYPE_TGX1, ENDIAN_BIG, {}};
    waveform.MakeBin(withSync, tgx1, &sync);
    waveform.MakeBin(without, tgx1, nullptr);
    // With the compressed flag the record takes the loop from the frame fields, 5 and 9. Without
    // sync information the output differs, which the next check confirms.
    EXPECT_EQ(HexText(withSync.str().substr(4 + 12 + 8, 8)), "00 00 00 05 00 00 00 09");
    EXPECT_NE(withSync.str(), without.str());
}

// ---- Numbering and copies --------------------------------------------------------------------

TEST(VsfWaveformTest, KeybankNumbersStopAt16255)
{
    WAVEFORM waveform;
    EXPECT_TRUE(waveform.CreateKeybank(16255));
    EXPECT_FALSE(waveform.CreateKeybank(16255));
    EXPECT_FALSE(waveform.CreateKeybank(16256));
    EXPECT_FALSE(waveform.CreateKeybank(-1));
    EXPECT_EQ(waveform.Keybank(16255).number, 16255);
    EXPECT_FALSE(waveform.CopyKeybank(16255, 16256));
    CAPTURING_MESSENGER messages;
    try {
        waveform.Keybank(16256);
        FAIL() << "no exception";
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_MAX_INDEX_OVER);
    }
    // Slots run from 0 to 3, so 4 is refused. Unlike Sample, GetpKeybank doesn't create what is
    // missing and throws for keybank 7.
    EXPECT_THROW(waveform.Sample(0, 4), ERRCODE);
    EXPECT_THROW(std::as_const(waveform).GetpKeybank(7), ERRCODE);
    EXPECT_EQ(messages.Texts().back(), "Not exist.");
}

TEST(VsfWaveformTest, NeighboursAndCopies)
{
    WAVEFORM waveform;
    waveform.Sample(1, 0).waveFilePath = "one.wav";
    waveform.CreateKeybank(5);
    waveform.CreateKeybank(9);
    EXPECT_EQ(waveform.NextKeybankNumber(1), 5);
    EXPECT_EQ(waveform.NextKeybankNumber(9), -1);
    EXPECT_EQ(waveform.PrevKeybankNumber(5), 1);
    EXPECT_EQ(waveform.PrevKeybankNumber(1), -1);
    // The number asked about must exist itself: 4 lies between 1 and 5, yet the result is -1 and
    // not the nearest lower keybank.
    EXPECT_EQ(waveform.PrevKeybankNumber(4), -1);
    EXPECT_FALSE(waveform.HasSample(5, 0));
    // The queries answer false for an empty keybank and for a slot out of range, where Sample
    // would create or throw.
    EXPECT_FALSE(waveform.HasSample(1, 4));

    // The target 9 already exists and is replaced. The copy takes on the target's number instead
    // of keeping 1.
    ASSERT_TRUE(waveform.CopyKeybank(1, 9));
    EXPECT_EQ(waveform.Keybank(9).number, 9);
    waveform.Sample(9, 0).waveFilePath = "changed.wav";
    EXPECT_EQ(waveform.Sample(1, 0).waveFilePath, "one.wav"); // a deep copy
    EXPECT_FALSE(waveform.CopyKeybank(2, 3));

    // Keybanks are held by shared pointer, so the copy constructor must clone them; with shared
    // ones the later change would show up in the copy.
    const WAVEFORM copy(waveform);
    waveform.Sample(1, 0).waveFilePath = "later.wav";
    EXPECT_EQ(copy.GetpKeybank(1)->FindSample(0)->GetData().waveFilePath, "one.wav");
}

// ---- UVF -------------------------------------------------------------------------------------

bool ReadWaveform(WAVEFORM& waveform, const std::string& xml)
{
    std::istringstream stream(xml);
    STANDARD_XML_STREAM_READER reader(stream);
    reader.ReadNextStartElement();
    return waveform.Load(&reader, UVF_VERSION::LatestVersion());
}

TEST(VsfWaveformUvfTest, WaveformReadsBackWithKeybanksAndSamples)
{
    WAVEFORM written;
    written.GetData().name = "Piano";
    written.GetData().maxSampleCount = 2;
    written.GetData().useStereoCh = true;
    UVF_KEYBANK& keybank = written.Keybank(12);
    keybank.noteLimitHi = 72;
    keybank.volume = -1.5;
    keybank.pan = 0.25;
    keybank.tuneFine = -3.5;
    keybank.samplingFrequency = 48000.0;
    keybank.oneShot = true;
    written.Sample(12, 0).position = POSITION_LEFT;
    written.Sample(12, 0).waveFilePath = "l.wav";
    written.Sample(12, 1).position = POSITION_RIGHT;
    written.Sample(12, 1).waveFilePath = "r.wav";
    written.Sample(3, 1).waveFilePath = "right-only.wav"; // single sample: written as MONO

    DOM_ELEMENT root = written.MakeUVF().RootElement();
    // MakeUVF writes no number for the waveform itself, and loading needs one, so the test adds it
    // to the document before taking the text.
    root.SetAttribute("number", 7);
    const std::string text = written.GetText(-1);
    EXPECT_NE(text.find("<sample position=\"MONO\"><waveFilePath>right-only.wav"), std::string::npos);

    WAVEFORM read;
    ASSERT_TRUE(ReadWaveform(read, text));
    EXPECT_EQ(read.GetData(), written.GetData());
    // Checked separately because the comparison of two records leaves the number out.
    EXPECT_EQ(read.GetData().number, 7);
    EXPECT_EQ(read.Keybank(12), keybank);
    EXPECT_EQ(read.Sample(12, 1), written.Sample(12, 1));
    EXPECT_TRUE(read.HasSample(3, 0)); // the MONO sample moved to slot 0
    EXPECT_FALSE(read.HasSample(3, 1));
}

TEST(VsfWaveformUvfTest, NegativeSamplingFrequencyIsWrittenAs44100)
{
    WAVEFORM written;
    // MakeUVF replaces a negative frequency in the record itself before it writes the element.
    written.Keybank(0).samplingFrequency = -1.0;
    written.MakeUVF();
    EXPECT_NE(written.GetText(0).find("<samplingFrequency>44100.000000</samplingFrequency>"), std::string::npos);
}

TEST(VsfWaveformUvfTest, KeybankOutOfRangeFailsTheLoad)
{
    WAVEFORM read;
    // One above the highest number. The load returns false and stores nothing, rather than
    // throwing.
    EXPECT_FALSE(ReadWaveform(read, "<waveform number=\"1\"><keybank number=\"16256\"/></waveform>"));
    EXPECT_FALSE(read.HasKeybank(16256));
}

TEST(VsfWaveformUvfTest, SecondSampleForASlotReplacesTheFirst)
{
    CAPTURING_MESSENGER messages;
    WAVEFORM read;
    // LEFT and MONO both belong to slot 0, so the second sample takes the place of the first and a
    // notice is logged.
    ASSERT_TRUE(ReadWaveform(read, "<waveform number=\"1\"><keybank number=\"0\">"
                                   "<sample position=\"LEFT\"><waveFilePath>a.wav</waveFilePath></sample>"
                                   "<sample position=\"MONO\"><waveFilePath>b.wav</waveFilePath></sample>"
                                   "</keybank></waveform>"));
    EXPECT_EQ(read.Sample(0, 0).waveFilePath, "b.wav");
    EXPECT_TRUE(Logged(messages, "sample: Overloaded."));
}

// A missing number attribute is an exception, unlike a number out of range, which only makes the
// load fail.
TEST(VsfWaveformUvfTest, MissingNumberAttributeThrows)
{
    WAVEFORM read;
    EXPECT_THROW(ReadWaveform(read, "<waveform><keybank/></waveform>"), ERRCODE);
}

TEST(VsfWaveformTest, WaveFileReplacesOnlyAnExistingSample)
{
    WAVEFORM waveform;
    // Creates keybank 0 with slot 1 alone, so the two failing calls meet an empty slot and a
    // missing keybank.
    waveform.Sample(0, 1);
    WAVE_FILE file;
    file.path = "x.wav";
    EXPECT_FALSE(waveform.SetWaveFile(0, 0, file));
    EXPECT_FALSE(waveform.SetWaveFile(1, 1, file));
    EXPECT_TRUE(waveform.SetWaveFile(0, 1, file));
    EXPECT_EQ(waveform.Sample(0, 1).waveFilePath, "x.wav");
}

} // namespace
} // namespace VSF::waveform_test
