// The FM voice: common record, element header and its completed composition, the limit of
// eight output elements, UVF reading and writing, and the format update of its common.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/drum_kit/tests/type_test_support.h"
#include "crateloom/vsf/types/fm/fm_voice.h"

namespace VSF::TEST::fm_voice_test {
namespace {

using Bytes = std::vector<unsigned char>;
using Texts = std::vector<std::string>;

const UVF_BINARY_VERSION v1_0(1, 0, 0);
const UVF_BINARY_VERSION v1_1(1, 1, 0);

// Callers index single bytes of the result, so the returned count is checked here against the full
// 16 bytes. The check is an EXPECT because a function that returns a value cannot use the ASSERT
// macros.
Bytes CommonRecordOf(VOICE_COMMON_FM& common, const UVF_BINARY_SETTING& setting)
{
    std::ostringstream stream;
    EXPECT_EQ(common.MakeBinOfVoiceCommon(stream, setting), 16u);
    return BytesOf(stream.str());
}

// ---- Common record ----------------------------------------------------------------------------

TEST(FmCommon, RecordAndElementCountInBothByteOrders)
{
    VOICE_COMMON_FM common;
    // New elements are switched on, so these three give the element count of 3 in bytes 10 and 11.
    for (int n = 0; n < 3; ++n) {
        common.CreateVoiceElement(n);
    }
    common.GetData().velocityConvertTable.presetTable = 2;
    // Preset table 2 appears as the word 0x8002 in bytes 6 and 7. That word follows the byte order
    // of the setting in both versions, unlike the element count checked below.
    EXPECT_EQ(CommonRecordOf(common, Setting(v1_0, ENDIAN_BIG)), HexBytes("70 00 30 00 00 00 8002 0000 0003 00000000"));
    EXPECT_EQ(CommonRecordOf(common, Setting(v1_1, ENDIAN_LITTLE)), HexBytes("70 00 30 00 00 00 0280 0000 0300 00000000"));
    // Before binary 1.1.0 the element count keeps its high byte first even in a little-endian
    // record: 00 03 here, against 03 00 in the 1.1.0 line above. The table word is swapped in
    // both.
    EXPECT_EQ(CommonRecordOf(common, Setting(v1_0, ENDIAN_LITTLE)), HexBytes("70 00 30 00 00 00 0280 0000 0003 00000000"));
    common.GetData().portamentoFingered = false;
    // The portamento bit is inverted: byte 2 is 0x30 with fingered portamento on, and bit 0 is set
    // when it is off, which gives 0x31.
    EXPECT_EQ(CommonRecordOf(common, Setting())[2], 0x31);
    EXPECT_EQ(common.GetBinByteSizeOfVoiceCommon(Setting()), 16u);
}

TEST(FmCommon, VelocityTableIsCollectedOnce)
{
    VOICE_COMMON_FM common;
    common.GetData().velocityConvertTable.tableType = UVF_TABLE::DATA_TYPE;
    TABLE_LIST tables;
    common.AddTablesTo(tables, Setting());
    // The expected entry is the address of the common's own table, so a pointer to a copy would
    // fail here just as a second entry would.
    EXPECT_EQ(tables, TABLE_LIST{&common.GetData().velocityConvertTable});
}

// A volume in decibels, the code expected in byte 1 of the common record, and the messages
// expected in the order they are reported.
struct VOLUME_CASE {
    double volume;
    unsigned char byte;
    Texts messages;
};

class FmCommonVolume : public ::testing::TestWithParam<VOLUME_CASE> {};

// The sink exists before the record is made, so it sees what the conversion reports. An empty
// message list in a case therefore also demands silence.
TEST_P(FmCommonVolume, ClampedInDecibelsThenStepped)
{
    CAPTURING_MESSENGER sink;
    VOICE_COMMON_FM common;
    common.GetData().volume = GetParam().volume;
    EXPECT_EQ(CommonRecordOf(common, Setting())[1], GetParam().byte);
    EXPECT_EQ(sink.Texts(), GetParam().messages);
}

// One step is 0.375 dB of attenuation: 95.625 / 0.375 = 255, and -0.1875 is half a step, which
// rounds up to 1. A value beyond either end is limited in decibels first, with one message: -100
// becomes -95.625 and then 255. The last case reports twice because the decibel limit leaves it
// unresolved and the byte limit has to settle it.
INSTANTIATE_TEST_SUITE_P(
    Volumes, FmCommonVolume,
    ::testing::Values(VOLUME_CASE{0.0, 0, {}}, VOLUME_CASE{-95.625, 255, {}}, VOLUME_CASE{-0.1875, 1, {}},
                      VOLUME_CASE{-100.0, 255, {"volume: Rounded to the range. (-95.625..0)"}},
                      VOLUME_CASE{3.0, 0, {"volume: Rounded to the range. (-95.625..0)"}},
                      // A value that is not a number goes to the field's low limit.
                      VOLUME_CASE{std::numeric_limits<double>::quiet_NaN(), 0,
                                  {"volume: Rounded to the range. (-95.625..0)",
                                   "volume: Rounded to the range. (0..255)"}}));

// The steps are 0.375 dB and the stored sign is the opposite of the decibel sign: 47.625 / 0.375 =
// 127, so +47.625 is stored as -127 (0x81) and -47.625 as +127 (0x7F). The input volume is byte 4,
// the output volume byte 5.
TEST(FmCommon, InsertionVolumesAreSignedSteps)
{
    VOICE_COMMON_FM common;
    common.GetData().insertionInputVolume = 47.625;
    common.GetData().insertionOutputVolume = -47.625;
    const Bytes record = CommonRecordOf(common, Setting());
    EXPECT_EQ(record[4], 0x81);
    EXPECT_EQ(record[5], 0x7F);
}

TEST(FmCommon, AtMostEightElementsGoOut)
{
    CAPTURING_MESSENGER sink;
    VOICE_COMMON_FM common;
    for (int n = 0; n < 8; ++n) {
        common.CreateVoiceElement(n);
    }
    // A ninth element that is switched off does not count towards the limit. The common stays
    // convertible and byte 11 still says 8. Its number, 20, also shows that numbers may have gaps.
    common.CreateVoiceElement(20);
    common.VsfVoiceElement(20).GetData().elementEnable = false;
    EXPECT_TRUE(common.IsConvertible(v1_1));
    EXPECT_EQ(CommonRecordOf(common, Setting())[11], 8);

    // Switching it on makes nine output elements. The write must then throw before the first byte
    // reaches the stream, so that no partial record is left behind.
    common.VsfVoiceElement(20).GetData().elementEnable = true;
    EXPECT_FALSE(common.IsConvertible(v1_1));
    std::ostringstream stream;
    EXPECT_THROW(common.MakeBinOfVoiceCommon(stream, Setting()), MESSAGE_ERROR);
    EXPECT_TRUE(stream.str().empty());
    // The sink has been open since the start of the test, so this single text covers the accepted
    // record, the convertibility check and the refused write together.
    EXPECT_EQ(sink.Texts(), Texts{VOICE_COMMON_FM::elementCountOverMessage});
}

// ---- Element ----------------------------------------------------------------------------------

struct FM_HEADER_CASE {
    // A plain function pointer, so the lambdas in the cases below cannot capture anything.
    void (*set)(UVF_VOICE_ELEMENT&);
    std::size_t offset;
    unsigned char byte;
    Texts messages;
};

class FmElementHeader : public ::testing::TestWithParam<FM_HEADER_CASE> {};

TEST_P(FmElementHeader, Fields)
{
    VOICE_ELEMENT_FM element;
    // The field is set before the sink is opened, so the messages compared are those of the write
    // alone.
    GetParam().set(element.GetData());
    CAPTURING_MESSENGER sink;
    const Bytes written = BinOf(element, Setting());
    // This must stop the test on a wrong size, because the next line indexes the bytes without a
    // bounds check.
    ASSERT_EQ(written.size(), 376u);
    EXPECT_EQ(written[GetParam().offset], GetParam().byte);
    EXPECT_EQ(sink.Texts(), GetParam().messages);
}

// The note shift is a signed 7-bit value in byte 2: -64 is 0x40, -1 is 0x7F and 63 is 0x3F. A
// shift of 70 is limited to 63 and reported, and a low velocity limit of 0 is raised to 1. A
// volume of -20 leaves byte 0 at 0 without any message.
INSTANTIATE_TEST_SUITE_P(
    Header, FmElementHeader,
    ::testing::Values(FM_HEADER_CASE{[](auto& r) { r.noteShift = -64; }, 2, 0x40, {}},
                      FM_HEADER_CASE{[](auto& r) { r.noteShift = -1; }, 2, 0x7F, {}},
                      FM_HEADER_CASE{[](auto& r) { r.noteShift = 63; }, 2, 0x3F, {}},
                      FM_HEADER_CASE{[](auto& r) { r.noteShift = 70; }, 2, 0x3F, {"noteShift: Rounded to the range. (-64..63)"}},
                      FM_HEADER_CASE{[](auto& r) { r.velocityLimitLo = 0; }, 7, 1,
                                     {"velocityLimitLo: Rounded to the range. (1..127)"}},
                      FM_HEADER_CASE{[](auto& r) { r.volume = -20.0; }, 0, 0, {}},
                      FM_HEADER_CASE{[](auto& r) { r.noteLimitLo = 12; }, 5, 12, {}}));

TEST(FmElement, MissingBlocksAreWrittenWithDefaultsAndRemovedAgain)
{
    VOICE_ELEMENT_FM element;
    BLOCK_COMPOSITION& composition = element.VsfBlockComposition();
    // Only the oscillator block stays, so the write has to supply the other blocks itself and the
    // size must still be 376.
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        if (kind != BLOCK_KIND::Osc) {
            composition.DeleteBlock(kind);
        }
    }
    element.EditOscBlock().algorithmNumber = 5;
    const Bytes written = BinOf(element, Setting());
    ASSERT_EQ(written.size(), 376u);
    // The element header takes 12 bytes, so the oscillator record starts here, with the algorithm
    // number as its first byte.
    EXPECT_EQ(written[12], 5);
    // The LFO record starts at byte 316, after the header (12), oscillator (292), trigger (8) and
    // pan (4).
    EXPECT_EQ(Bytes(written.begin() + 12 + 292 + 8 + 4, written.begin() + 12 + 292 + 8 + 4 + 8),
              HexBytes("00 1E 00 00 00 00 00 00")); // the default LFO
    // Blocks filled in for the write must be gone afterwards, and none may stay enabled. Otherwise
    // writing a binary image would change the voice itself.
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        EXPECT_EQ(composition.HasBlock(kind), kind == BLOCK_KIND::Osc) << KindInfo(kind).uvfName;
        EXPECT_EQ(composition.IsEnabled(kind), kind == BLOCK_KIND::Osc) << KindInfo(kind).uvfName;
    }
    EXPECT_EQ(BinOf(element, Setting()), written); // a second write gives the same bytes
}

TEST(FmElement, NewElementWrites376BytesAndLeavesAmplitudeAndEqOff)
{
    VOICE_ELEMENT_FM element;
    EXPECT_EQ(element.GetBinByteSize(Setting()), 376u);
    EXPECT_EQ(BinOf(element, Setting()).size(), 376u);
    // Having a block and having it enabled are separate states: a new element owns an amplitude
    // block that is switched off. These checks come after a write, so they also show that writing
    // does not switch it on.
    EXPECT_TRUE(element.VsfBlockComposition().HasBlock(BLOCK_KIND::Amp));
    EXPECT_FALSE(element.VsfBlockComposition().IsEnabled(BLOCK_KIND::Amp));
    EXPECT_FALSE(element.VsfBlockComposition().IsEnabled(BLOCK_KIND::Eq));
    element.GetData().elementEnable = false;
    // An element that is switched off writes no bytes at all, not a record of defaults.
    EXPECT_TRUE(BinOf(element, Setting()).empty());
}

TEST(FmVoice, ImageSizeMatchesWhatIsWritten)
{
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_FM voice(files);
    voice.CreateVoiceCommon();
    voice.VsfVoiceCommon().CreateVoiceElement(0);
    voice.VsfVoiceCommon().CreateVoiceElement(1);
    // This element differs from element 0 by a bank and a missing filter block, yet it must take
    // the same 376 bytes.
    voice.VsfVoiceCommon().VsfVoiceElement(1).EnsureElementBank(0); // banks of an FM element are not written
    voice.VsfVoiceCommon().VsfVoiceElement(1).VsfBlockComposition().DeleteBlock(BLOCK_KIND::Flt);
    std::ostringstream stream;
    const std::uint32_t written = voice.MakeBin(stream, Setting());
    EXPECT_EQ(written, stream.str().size());
    EXPECT_EQ(voice.GetBinByteSize(Setting()), written);
    // The common record takes 16 bytes, then come 4 bytes plus 4 for each element, then the two
    // elements: 16 + 12 + 752 = 780.
    EXPECT_EQ(written, 16u + 4 + 2 * 4 + 2 * 376);
}

// ---- UVF --------------------------------------------------------------------------------------

class FmDocument : public ::testing::Test {
protected:
    // Runs once before the first test of this suite, so the FM type is registered before any of
    // them reads a document.
    static void SetUpTestSuite() { RegisterFmVoiceType(); }

    MEMORY_STREAM_FACTORY files;
};

TEST_F(FmDocument, WrittenVoiceReadsBackEqualWithItsSwitchedOffElement)
{
    VSF_VOICE_FM voice(files);
    auto& common = voice.EnsureVoiceCommon();
    common.portamentoFingered = false;
    common.insertionInputVolume = -3.0;
    // The only element has number 2, so the number itself must survive the round trip; a position
    // in the list would give 0.
    voice.VsfVoiceCommon().CreateVoiceElement(2);
    auto& element = voice.VsfVoiceCommon().VsfVoiceElement(2);
    element.GetData().name = "bell";
    element.GetData().noteShift = -12;
    element.GetData().elementEnable = false;
    element.EditOscBlock().operators[3].detune = -4;
    element.EditOscBlock().operators[7].levelScalingBreakPoint = 72;
    element.EditPanBlock().scalingPanDepth = -20;
    element.EditFltBlock().fegTimeKeyFollowSensitivityCenterNote = 30;

    const std::string text = WrittenVoice(voice);
    for (const char* absent : {"chipCompatibility", "editable", "amplitudeBlock", "eqBlock", "panBankEnable"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
    // Unlike the binary image, the document keeps an element that is switched off, together with
    // its settings.
    EXPECT_NE(text.find("<elementEnable>OFF</elementEnable>"), std::string::npos);
    const auto again = ReadVoice(text, files);
    // Stops the test with the document's text, since the next line dereferences the pointer.
    ASSERT_NE(again, nullptr) << text;
    auto& fm = dynamic_cast<VSF_VOICE_FM&>(*again);
    EXPECT_TRUE(fm.VoiceCommon() == voice.VoiceCommon());
    const auto& read = fm.VsfVoiceCommon().VsfVoiceElement(2);
    EXPECT_TRUE(read.GetData() == element.GetData());
    EXPECT_FALSE(read.GetData().elementEnable);
    // The amplitude and EQ blocks are left out because the document does not contain them, as
    // checked above.
    for (BLOCK_KIND kind : {BLOCK_KIND::Osc, BLOCK_KIND::Trg, BLOCK_KIND::Pan, BLOCK_KIND::Lfo, BLOCK_KIND::Pit,
                            BLOCK_KIND::Flt}) {
        EXPECT_TRUE(read.VsfBlockComposition().VsfBlock(kind).GetRecord() ==
                    element.VsfBlockComposition().VsfBlock(kind).GetRecord())
            << KindInfo(kind).uvfName;
    }
    EXPECT_EQ(WrittenVoice(fm), text);
}

// Each document carries a chip compatibility and an insertion input volume of 3.0, which tests
// below rely on. The default version is later than 1.7, so that volume keeps its sign. A test
// replaces the start tag to leave out or spoil the element number.
std::string FmDocumentWith(const std::string& elementContent, const std::string& version = "1.13",
                           const std::string& elementStart = "<voiceElement number=\"1\">")
{
    return VoiceDocument("FM",
                         "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_FM\"><chipCompatibility>TGX1</chipCompatibility>"
                         "<insertionInputVolume>3.0</insertionInputVolume>" +
                             elementStart + elementContent + "</voiceElement></voiceCommon>",
                         version);
}

// Operator k gets detune k, which makes the reading order visible. The unknown child "other" in
// each operator must be passed over without failing the load.
std::string Operators(int count)
{
    std::string operators;
    for (int k = 0; k < count; ++k) {
        operators += "<fmOperator><detune>" + std::to_string(k) + "</detune><other>1</other></fmOperator>";
    }
    return "<blockComposition><oscillatorBlock><algorithmNumber>3</algorithmNumber>" + operators +
           "</oscillatorBlock></blockComposition>";
}

TEST_F(FmDocument, OperatorsFillInDocumentOrderAndANinthFailsTheLoad)
{
    const auto voice = ReadVoice(FmDocumentWith(Operators(3)), files);
    ASSERT_NE(voice, nullptr);
    const auto& fm = dynamic_cast<const VSF_VOICE_FM&>(*voice);
    const auto& oscillator = fm.ElementOscBlock(1);
    EXPECT_EQ(oscillator.algorithmNumber, 3);
    EXPECT_EQ(oscillator.operators[2].detune, 2);
    // With three operators in the document, the fourth keeps its defaults: detune 0 and release
    // time 40.
    EXPECT_EQ(oscillator.operators[3].detune, 0);
    EXPECT_EQ(oscillator.operators[3].aegReleaseTime, 40);
    // Eight operators fill the array exactly and still load; the ninth is the first without a
    // place.
    EXPECT_NE(ReadVoice(FmDocumentWith(Operators(8)), files), nullptr);
    CAPTURING_MESSENGER sink;
    EXPECT_EQ(ReadVoice(FmDocumentWith(Operators(9)), files), nullptr);
}

TEST_F(FmDocument, ChildrenFmDoesNotHaveAreSkipped)
{
    CAPTURING_MESSENGER sink;
    const auto voice = ReadVoice(
        FmDocumentWith("<volume>-6.0</volume><pan>0.5</pan><oscillatorBankEnable>ON</oscillatorBankEnable>"
                       "<elementBank number=\"0\"/><noteShift>-2</noteShift>"),
        files);
    ASSERT_NE(voice, nullptr);
    const auto& fm = dynamic_cast<const VSF_VOICE_FM&>(*voice);
    const auto& element = fm.VsfVoiceCommon().VsfVoiceElement(1);
    EXPECT_EQ(element.GetData().volume, 0.0);
    EXPECT_FALSE(element.GetData().bankEnable[0]);
    EXPECT_FALSE(element.HasElementBank(0));
    // The note shift follows the skipped children in the document, so reading it correctly shows
    // that the reader resumed at the right place.
    EXPECT_EQ(element.GetData().noteShift, -2);
    EXPECT_EQ(fm.VoiceCommon().chipCompatibility, CHIP_TYPE_NO_RESTRICTION);
    // Skipping is silent, also for the chip compatibility in the common.
    EXPECT_TRUE(sink.Messages().empty());
}

// A missing number and a blank one are both reported and give no voice. Text that is not a number
// takes another path: its conversion error leaves the reader as an exception.
TEST_F(FmDocument, ElementWithoutNumberIsRefused)
{
    CAPTURING_MESSENGER sink;
    EXPECT_EQ(ReadVoice(FmDocumentWith("<name>x</name>", "1.13", "<voiceElement>"), files), nullptr);
    EXPECT_EQ(ReadVoice(FmDocumentWith("<name>x</name>", "1.13", "<voiceElement number=\" \">"), files), nullptr);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(sink.Texts(), (Texts{VOICE_ELEMENT_FM::missingNumberMessage, VOICE_ELEMENT_FM::missingNumberMessage}));
    EXPECT_THROW(ReadVoice(FmDocumentWith("", "1.13", "<voiceElement number=\"x\">"), files), std::invalid_argument);
}

// Both documents hold 3.0. Version 1.6 is read as -3.0, while 1.7, the first version with the
// present sign, is read unchanged.
TEST_F(FmDocument, InsertionVolumesOfDocumentsBefore1_7ChangeSign)
{
    for (const auto& [version, volume] : {std::pair{"1.6", -3.0}, std::pair{"1.7", 3.0}}) {
        const auto voice = ReadVoice(FmDocumentWith("", version), files);
        ASSERT_NE(voice, nullptr) << version;
        EXPECT_EQ(dynamic_cast<const VSF_VOICE_FM&>(*voice).VoiceCommon().insertionInputVolume, volume) << version;
    }
}

TEST(FmVoice, TypeAndCopies)
{
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_FM voice(files);
    EXPECT_EQ(voice.VoiceType(), VOICE_TYPE_FM);
    voice.CreateVoiceCommon();
    voice.VsfVoiceCommon().CreateVoiceElement(0);
    // An FM oscillator has no waveform number: setting one is refused and asking for it gives -1.
    EXPECT_FALSE(voice.SetWaveformNumElementOscBlock(0, 1));
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), -1);
    const auto copy = voice.Clone();
    // The clone must keep the FM class and not be cut down to its base.
    EXPECT_NE(dynamic_cast<VSF_VOICE_FM*>(copy.get()), nullptr);
    CAPTURING_MESSENGER sink;
    // The common and the element hold records of their FM types, so a plain base record is refused
    // with an exception.
    EXPECT_THROW(voice.VsfVoiceCommon().SetData(UVF_VOICE_COMMON()), ERRCODE);
    EXPECT_THROW(voice.VsfVoiceCommon().VsfVoiceElement(0).SetData(UVF_VOICE_ELEMENT()), ERRCODE);
}

} // namespace
} // namespace VSF::TEST::fm_voice_test
