// The drum kit voice: element header and common record, version gates and convertibility, the
// element count, UVF reading and writing through the voice factory, and typed access.

#include <gtest/gtest.h>

#include <sstream>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/drum_kit/drum_kit_voice.h"
#include "crateloom/vsf/types/drum_kit/tests/type_test_support.h"

namespace VSF::TEST::drum_kit_voice_test {
namespace {

using Bytes = std::vector<unsigned char>;

const UVF_BINARY_VERSION v0_50(0, 50, 0);
const UVF_BINARY_VERSION v1_0(1, 0, 0);
const UVF_BINARY_VERSION v1_1(1, 1, 0);
const UVF_BINARY_VERSION v1_2_0(1, 2, 0);
const UVF_BINARY_VERSION v1_2_1(1, 2, 1);

// The messages of one level of the voice (the element header, not its blocks).
std::vector<std::string> TextsOf(const CAPTURING_MESSENGER& sink, std::uint32_t code)
{
    std::vector<std::string> texts;
    for (const VMSG& message : sink.Messages()) {
        // Filtering by code is needed because writing an element also writes its blocks, and a
        // default filter block reports both of its cutoffs as clamped. Without it, cases that
        // expect no message would fail.
        if (message.code == code) {
            texts.push_back(message.message);
        }
    }
    return texts;
}

Bytes HeaderOf(VOICE_ELEMENT_DRUM_KIT& element, const UVF_BINARY_SETTING& setting)
{
    const Bytes all = BinOf(element, setting);
    // The whole element is written and its first 36 bytes are kept. An element that writes nothing
    // gives an empty result here, because the length is limited to what exists, so callers assert
    // the size before they index.
    return Bytes(all.begin(), all.begin() + std::min<std::size_t>(36, all.size()));
}

// ---- Element header ---------------------------------------------------------------------------

TEST(DrumKitElement, DefaultHeaderInBothByteOrders)
{
    const Bytes expected = HexBytes("00 40 00 00 7F 00 7F 01 00 00 00 00 40 40 7F 00 40 00 00 7F 01 00 01 40 40 40 40 "
                                    "40 40 40 0C 36 00 40 40 40");
    // The expected header is the same in both orders: no field in it changes with the byte order.
    // That differs from the common record, whose element count does.
    for (ENDIAN_TYPE endian : {ENDIAN_BIG, ENDIAN_LITTLE}) {
        VOICE_ELEMENT_DRUM_KIT element;
        EXPECT_EQ(HeaderOf(element, Setting(v1_2_1, endian)), expected);
    }
}

TEST(DrumKitElement, ElementSizeIsHeaderCompositionAndBanks)
{
    VOICE_ELEMENT_DRUM_KIT element;
    const Bytes written = BinOf(element, Setting(v1_1));
    // The terms after the 36-byte header are the oscillator, trigger, pan, LFO, pitch, amplitude
    // and filter blocks, 228 bytes together with the header. A default element has no banks, so
    // nothing follows them.
    EXPECT_EQ(written.size(), 36u + 4 + 12 + 4 + 28 + 32 + 32 + 80);
    EXPECT_EQ(element.GetBinByteSize(Setting(v1_1)), written.size());
    EXPECT_EQ(element.GetBinByteSize(Setting(v1_0)), written.size() - 4); // the 8-byte trigger
}

struct HEADER_CASE {
    const char* what;
    void (*set)(UVF_VOICE_ELEMENT_DRUM_KIT&);
    UVF_BINARY_VERSION version;
    // Index of the first header byte to compare. As many bytes are compared as the case lists, so
    // one case can cover neighbouring fields.
    std::size_t offset;
    Bytes bytes;
    // The expected texts in the order of reporting, empty when the write must stay silent. Only
    // messages of the element header are compared.
    std::vector<std::string> messages;
};

class DrumKitHeader : public ::testing::TestWithParam<HEADER_CASE> {};

TEST_P(DrumKitHeader, FieldsAndClamps)
{
    CAPTURING_MESSENGER sink;
    VOICE_ELEMENT_DRUM_KIT element;
    GetParam().set(element.GetData());
    const Bytes header = HeaderOf(element, Setting(GetParam().version));
    // Asserted so that the slice below never reaches past the end when an element writes nothing.
    ASSERT_EQ(header.size(), 36u);
    EXPECT_EQ(Bytes(header.begin() + static_cast<long>(GetParam().offset),
                    header.begin() + static_cast<long>(GetParam().offset + GetParam().bytes.size())),
              GetParam().bytes);
    EXPECT_EQ(TextsOf(sink, MSGCODE::VOICE_ELEMENT), GetParam().messages);
}

// Header fields treat bad values in two ways. The setup level keeps its low seven bits without a
// message, so 200 becomes 200 - 128 = 72, while the bypass is cut to 0..1 and reported.
INSTANTIATE_TEST_SUITE_P(
    Header, DrumKitHeader,
    ::testing::Values(
        HEADER_CASE{"setup masked", [](auto& r) { r.drumSetup.level = 200; }, v1_2_1, 14, {72}, {}},
        HEADER_CASE{"bypass clamped", [](auto& r) { r.drumSetup.insertionEffectBypass = 5; }, v1_2_1, 32, {1},
                    {"insertionEffectBypass: Rounded to the range. (0..1)"}},
        HEADER_CASE{"fixed before 1.2.1",
                    [](auto& r) {
                        // Both fields are set to values other than the fixed bytes 0x00 and 0x40,
                        // so the case proves that a version before 1.2.1 ignores them, and that it
                        // does so without a message.
                        r.drumSetup.insertionEffectBypass = 1;
                        r.drumSetup.elementVolumeControlOffset = 10;
                    },
                    v1_2_0, 32, {0x00, 0x40}, {}},
        HEADER_CASE{"wave cycles",
                    [](auto& r) {
                        // The mode and the maximum share byte 10, the mode in the upper four bits.
                        // 17 keeps only its low four bits, 1, so the byte is 0x10 + 0x03 = 0x13.
                        // The primary flag is byte 9.
                        r.waveCycleMode = 17;
                        r.waveCycleMaxNumber = 3;
                        r.primaryElement = true;
                    },
                    v1_0, 9, {0x01, 0x13}, {}},
        HEADER_CASE{"wave cycles before 0.100",
                    [](auto& r) {
                        // The same fields at 0.50 give zeros and no message. The loss shows up in
                        // IsConvertible, which refuses a cycle mode at this version.
                        r.waveCycleMode = 1;
                        r.waveCycleMaxNumber = 3;
                        r.primaryElement = true;
                    },
                    v0_50, 9, {0x00, 0x00}, {}},
        HEADER_CASE{"clamps in their order",
                    [](auto& r) {
                        // The messages follow the order of the checks, not that of the bytes: the
                        // note and velocity limits come first, and then the volume and pan,
                        // although those two are the first bytes of the header. Values are set on
                        // both sides of their ranges so that each check has to report.
                        r.noteLimitHi = 200;
                        r.noteLimitLo = -5;
                        r.velocityLimitLo = 0;
                        r.volume = 3.0;
                        r.pan = 2.0;
                    },
                    v1_2_1, 0, {0x00, 0x7F, 0x00, 0x00, 0x7F, 0x00, 0x7F, 0x01},
                    {"noteLimitLo: Rounded to the range. (0..127)", "noteLimitHi: Rounded to the range. (0..127)",
                     "velocityLimitLo: Rounded to the range. (1..127)", "volume: Rounded to the range. (0..255)",
                     "pan: Rounded to the range. (1..127)"}}));

struct CONVERTIBLE_CASE {
    const char* what;
    void (*set)(UVF_VOICE_ELEMENT_DRUM_KIT&);
    UVF_BINARY_VERSION version;
    bool convertible;
};

class DrumKitConvertible : public ::testing::TestWithParam<CONVERTIBLE_CASE> {};

// The question is put to the whole voice, which passes it down to its elements. With just one
// element, the answer depends on the field the case sets.
TEST_P(DrumKitConvertible, ByVersion)
{
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_DRUM_KIT voice(files);
    voice.CreateVoiceCommon();
    voice.VsfVoiceCommon().CreateVoiceElement(0);
    GetParam().set(voice.VsfVoiceCommon().VsfVoiceElement(0).GetData());
    EXPECT_EQ(voice.IsConvertible(BIN_TYPE_TGQ2, GetParam().version), GetParam().convertible);
}

// Narrows the element to one key. A default element spans the full key range, which versions
// before 1.1 refuse, so cases about another field at an old version need this to keep the range
// from deciding the answer.
const auto oneKey = [](UVF_VOICE_ELEMENT_DRUM_KIT& r) { r.noteLimitLo = r.noteLimitHi = 36; };

// Convertibility asks whether a version has a place for a value, not whether the value is in
// range: a bypass of 5 is accepted from 1.2.1, though writing cuts it to 1. The last case keeps
// the full key range at 1.0 and still passes, because a disabled element is not written.
INSTANTIATE_TEST_SUITE_P(
    Versions, DrumKitConvertible,
    ::testing::Values(CONVERTIBLE_CASE{"full key range, old", [](auto&) {}, v1_0, false},
                      CONVERTIBLE_CASE{"full key range, new", [](auto&) {}, v1_1, true},
                      CONVERTIBLE_CASE{"one key, old", oneKey, v1_0, true},
                      CONVERTIBLE_CASE{"key 92, old",
                                       [](auto& r) {
                                           r.noteLimitLo = 13;
                                           r.noteLimitHi = 92;
                                       },
                                       v1_0, false},
                      CONVERTIBLE_CASE{"bypass before 1.2.1",
                                       [](auto& r) {
                                           oneKey(r);
                                           r.drumSetup.insertionEffectBypass = 5;
                                       },
                                       v1_2_0, false},
                      CONVERTIBLE_CASE{"bypass from 1.2.1",
                                       [](auto& r) { r.drumSetup.insertionEffectBypass = 5; }, v1_2_1, true},
                      CONVERTIBLE_CASE{"cycle mode before 0.100",
                                       [](auto& r) {
                                           // Without the narrow range this case would be refused
                                           // at 0.50 for its keys, and would say nothing about the
                                           // cycle mode.
                                           oneKey(r);
                                           r.waveCycleMode = 1;
                                       },
                                       v0_50, false},
                      CONVERTIBLE_CASE{"disabled elements are not asked",
                                       [](auto& r) { r.elementEnable = false; }, v1_0, true}));

TEST(DrumKitElement, ElementConvertibilityAddsItsBlocks)
{
    VOICE_ELEMENT_DRUM_KIT element;
    oneKey(element.GetData());
    EXPECT_TRUE(element.IsConvertible(v1_0));
    // The header stays convertible to 1.0. The trigger block alone turns the answer around, so the
    // element has to ask its blocks as well as its own fields.
    element.EditTrgBlock().keyOffSound = true;
    EXPECT_FALSE(element.IsConvertible(v1_0));
    EXPECT_TRUE(element.IsConvertible(v1_1));
}

TEST(DrumKitElement, BankFlagsAndTheCountOfEnabledBanks)
{
    VOICE_ELEMENT_DRUM_KIT element;
    // The flags are packed into one byte, and the first and last of the eight give 0x81. They are
    // separate from the banks themselves: setting a flag creates no bank.
    element.GetData().bankEnable[0] = element.GetData().bankEnable[7] = true;
    EXPECT_TRUE(BinOf(element, Setting()).empty()); // no enabled bank carries the kinds
    element.EnsureElementBank(3);
    // This bank exists but is disabled, so the count in byte 11 stays 1. The bank made just before
    // it is enough for the element to be written again.
    element.EnsureElementBank(9).GetData().bankEnable = false;
    const Bytes header = HeaderOf(element, Setting());
    ASSERT_EQ(header.size(), 36u);
    EXPECT_EQ(header[8], 0x81);
    EXPECT_EQ(header[11], 1);
}

TEST(DrumKitElement, DisabledElementWritesNothing)
{
    VOICE_ELEMENT_DRUM_KIT element;
    element.GetData().elementEnable = false;
    EXPECT_TRUE(BinOf(element, Setting()).empty());
    // The size has to agree with the empty output. A size that counted a disabled element would
    // put the lengths of whatever contains it out of step with the bytes.
    EXPECT_EQ(element.GetBinByteSize(Setting()), 0u);
}

// ---- Common record ----------------------------------------------------------------------------

Bytes CommonRecordOf(VOICE_COMMON_DRUM_KIT& common, const UVF_BINARY_SETTING& setting)
{
    std::ostringstream stream;
    // The returned count is checked along with the bytes, since a caller may rely on it instead of
    // measuring the stream.
    EXPECT_EQ(common.MakeBinOfVoiceCommon(stream, setting), 12u);
    return BytesOf(stream.str());
}

TEST(DrumKitCommon, FirstByteByVersionAndGs)
{
    VOICE_COMMON_DRUM_KIT common;
    common.CreateVoiceElement(0);
    common.CreateVoiceElement(1);
    common.GetData().chipCompatibility = CHIP_TYPE_TGX1;
    common.GetData().velocityConvertTable.presetTable = 3;
    // From 1.1 the first byte gains the bit 0x02, and GS adds 0x01, which leads from 0x20 through
    // 0x22 to 0x23. The table reference at offset 6 and the element count at offset 10 are 16-bit
    // values, so both swap in the second line.
    EXPECT_EQ(CommonRecordOf(common, Setting(v1_0)), HexBytes("20 00 30 02 0000 8003 0000 00 02"));
    EXPECT_EQ(CommonRecordOf(common, Setting(v1_1, ENDIAN_LITTLE)), HexBytes("22 00 30 02 0000 0380 0000 02 00"));
    common.GetData().gs = true;
    EXPECT_EQ(CommonRecordOf(common, Setting(v1_1))[0], 0x23);
}

TEST(DrumKitCommon, ElementCountAbove255NeedsBinary1_1)
{
    CAPTURING_MESSENGER sink;
    VOICE_COMMON_DRUM_KIT common;
    // 300 is 0x012C, whose high byte is not zero, so the count needs both bytes and shows the byte
    // order. The extra element is disabled: had it been counted, the low byte would be 2D.
    for (int n = 0; n < 300; ++n) {
        common.CreateVoiceElement(n);
    }
    common.CreateVoiceElement(300);
    common.VsfVoiceElement(300).GetData().elementEnable = false; // not counted
    const Bytes big = CommonRecordOf(common, Setting(v1_1));
    EXPECT_EQ(Bytes(big.begin() + 10, big.end()), HexBytes("01 2C"));
    const Bytes little = CommonRecordOf(common, Setting(v1_1, ENDIAN_LITTLE));
    EXPECT_EQ(Bytes(little.begin() + 10, little.end()), HexBytes("2C 01"));
    std::ostringstream stream;
    // A count above 255 is an error at 1.0, not a value cut to one byte. It is raised before the
    // first byte goes out, so the stream stays empty.
    EXPECT_THROW(common.MakeBinOfVoiceCommon(stream, Setting(v1_0)), std::runtime_error);
    EXPECT_TRUE(stream.str().empty());
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{VOICE_COMMON::elementCountOverMessage});
    EXPECT_FALSE(common.IsConvertible(v1_0));
}

// ---- UVF --------------------------------------------------------------------------------------

class DrumKitDocument : public ::testing::Test {
protected:
    // Runs once, before the first test of this fixture. Reading a document creates the voice by
    // its type name, so the type must be registered before any ReadVoice.
    static void SetUpTestSuite() { RegisterDrumKitVoiceType(); }

    MEMORY_STREAM_FACTORY files;
};

// Writes a voice, reads it back, compares it level by level and writes it again. Most of the
// fields set here are moved off their defaults, so a field missing from the reader or the writer
// shows up as a difference.
TEST_F(DrumKitDocument, WrittenVoiceReadsBackEqual)
{
    VSF_VOICE_DRUM_KIT voice(files);
    auto& common = voice.EnsureVoiceCommon();
    common.gs = true;
    common.volume = -6.0;
    voice.VsfVoiceCommon().CreateVoiceElement(36);
    auto& element = voice.VsfVoiceCommon().VsfVoiceElement(36);
    auto& record = element.GetData();
    record.name = "Kick";
    record.noteLimitLo = record.noteLimitHi = 36;
    record.primaryElement = true;
    record.waveCycleMode = 2;
    // A disabled element is left out of the binary but must stay in the document, with its switch
    // written as OFF, so that saving a voice doesn't drop it.
    record.elementEnable = false;
    record.drumSetup.level = 100;
    record.drumSetup.alternateGroup = 3;
    record.bankEnable[1] = true;
    element.EnsureElementBank(4).GetData().noteLimitHi = 40;
    element.EditTrgBlock().waveCycle2 = true;
    element.EditOscBlock().presetWaveformProduct = Preset("AB-1", 12);
    element.EditLfoBlock().amDepth = -6.0;
    element.EditFltBlock().dcf2FilterType = FILTER_TYPE_LPF;

    const std::string text = WrittenVoice(voice);
    // A drum kit element doesn't write its note shift, and the reader ignores one it finds, as the
    // test of older documents shows.
    EXPECT_EQ(text.find("noteShift"), std::string::npos);
    EXPECT_NE(text.find("<elementEnable>OFF</elementEnable>"), std::string::npos);
    EXPECT_NE(text.find("<gs>ON</gs>"), std::string::npos);
    EXPECT_NE(text.find("<voiceType>DRUM_KIT</voiceType>"), std::string::npos);
    const auto again = ReadVoice(text, files);
    ASSERT_NE(again, nullptr) << text;
    // The factory returns the general voice type. The cast proves that the voice type in the text
    // led to the drum kit class, and gives access to its typed members.
    auto* drumKit = dynamic_cast<VSF_VOICE_DRUM_KIT*>(again.get());
    ASSERT_NE(drumKit, nullptr);
    EXPECT_TRUE(drumKit->VoiceCommon() == voice.VoiceCommon());
    const auto& read = drumKit->VsfVoiceCommon().VsfVoiceElement(36);
    EXPECT_TRUE(read.GetData() == record);
    // The blocks are compared one kind at a time because comparing the element's record covers its
    // own fields only. The name of the kind is printed when one of them differs.
    for (BLOCK_KIND kind : {BLOCK_KIND::Osc, BLOCK_KIND::Trg, BLOCK_KIND::Pan, BLOCK_KIND::Lfo, BLOCK_KIND::Pit,
                            BLOCK_KIND::Amp, BLOCK_KIND::Flt}) {
        EXPECT_TRUE(read.VsfBlockComposition().VsfBlock(kind).GetRecord() ==
                    element.VsfBlockComposition().VsfBlock(kind).GetRecord())
            << KindInfo(kind).uvfName;
    }
    EXPECT_TRUE(read.VsfElementBank(4) == element.VsfElementBank(4));
    // The second text catches what the comparisons above let through. Equality of oscillator
    // records, for one, ignores whether a preset is given, but a difference there could change the
    // text.
    EXPECT_EQ(WrittenVoice(*drumKit), text);
}

TEST_F(DrumKitDocument, OlderSpellingsAndTheAmDepthOfOldDocuments)
{
    // Builds the same document under different versions, so a difference in the result can only
    // come from the version. It mixes a misspelt tag, an unknown wave name and stray children,
    // none of which may stop the load.
    const auto document = [](const std::string& version) {
        return VoiceDocument(
            "DRUM_KIT",
            "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_DRUM_KIT\"><voiceElement number=\"1\"><blockComposition>"
            "<oscillatorBlock><waveformFile>kick.wav</waveformFile></oscillatorBlock>"
            "<lfoBlock><pmWaveType>BOGUS</pmWaveType><amDepth>6.0</amDepth><amEGEnalbe>OFF</amEGEnalbe><sustainRate>3</sustainRate></lfoBlock>"
            "</blockComposition><noteShift>12</noteShift><drumSetup><pan>10</pan><other>1</other></drumSetup>"
            "</voiceElement></voiceCommon>",
            version);
    };
    // Documents of version 1.1 hold the AM depth with the opposite sign, so 6.0 is read as -6.0.
    // From 1.2 it is taken as it stands. Reading turns it once, so the record has one meaning
    // whatever the version.
    for (const auto& [version, depth] : {std::pair{"1.1", -6.0}, std::pair{"1.2", 6.0}}) {
        const auto voice = ReadVoice(document(version), files);
        ASSERT_NE(voice, nullptr);
        auto& drumKit = dynamic_cast<VSF_VOICE_DRUM_KIT&>(*voice);
        EXPECT_EQ(drumKit.ElementLfoBlock(1).amDepth, depth) << version;
        // The switch was given under the misspelt tag amEGEnalbe and still reaches its field.
        EXPECT_FALSE(drumKit.ElementLfoBlock(1).amEGEnable);
        EXPECT_EQ(drumKit.ElementLfoBlock(1).pmWaveType, 0); // an unknown wave name
        EXPECT_EQ(drumKit.ElementOscBlock(1).waveformFilePath, "kick.wav");
        // The 12 in the document is dropped, so the shift keeps its default. The pan of the setup,
        // next to an unknown child, is still read.
        EXPECT_EQ(drumKit.VsfVoiceCommon().VsfVoiceElement(1).GetData().noteShift, 0);
        EXPECT_EQ(drumKit.VsfVoiceCommon().VsfVoiceElement(1).GetData().drumSetup.pan, 10);
    }
}

// A number too large for its field ends the load with an exception and is neither clamped nor
// masked, unlike values set in memory and then written. The message names the child element so
// that the place can be found in the document.
TEST_F(DrumKitDocument, BadNumbersFailTheLoadWithTheChildsName)
{
    CAPTURING_MESSENGER sink;
    const std::string text = VoiceDocument(
        "DRUM_KIT", "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_DRUM_KIT\"><voiceElement number=\"1\">"
                    "<drumSetup><level>300</level></drumSetup></voiceElement></voiceCommon>");
    EXPECT_THROW(ReadVoice(text, files), std::out_of_range);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"level: Out of range."});
}

// Comparisons with NaN are false, so a clamp made only of "too low" and "too high" tests would let
// it through to the integer conversion, which is undefined in C++. Here it must end at the low
// limit, 0 for the volume and 1 for the pan, and be reported like any other clamp.
TEST_F(DrumKitDocument, NotANumberReadFromAFileIsWrittenAsTheLowLimit)
{
    const std::string text = VoiceDocument(
        "DRUM_KIT", "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_DRUM_KIT\"><voiceElement number=\"1\">"
                    "<volume>nan</volume><pan>nan</pan></voiceElement></voiceCommon>");
    const auto voice = ReadVoice(text, files);
    ASSERT_NE(voice, nullptr);
    auto& element = dynamic_cast<VSF_VOICE_DRUM_KIT&>(*voice).VsfVoiceCommon().VsfVoiceElement(1);
    // Created after the load, so only messages of the write are captured.
    CAPTURING_MESSENGER sink;
    const Bytes header = HeaderOf(element, Setting());
    EXPECT_EQ(header[0], 0);
    EXPECT_EQ(header[1], 1);
    EXPECT_EQ(TextsOf(sink, MSGCODE::VOICE_ELEMENT),
              (std::vector<std::string>{"volume: Rounded to the range. (0..255)", "pan: Rounded to the range. (1..127)"}));
}

TEST_F(DrumKitDocument, ElementWithoutNumberIsNotRead)
{
    const std::string text = VoiceDocument(
        "DRUM_KIT", "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_DRUM_KIT\"><voiceElement><name>x</name></voiceElement>"
                    "</voiceCommon>");
    // An element without a number has no place in the voice. The whole load fails instead of
    // skipping it, so the caller gets no voice with a part missing.
    EXPECT_THROW(ReadVoice(text, files), ERRCODE);
}

// ---- Voice ------------------------------------------------------------------------------------

TEST(DrumKitVoice, TypedAccessFailsForWhatIsMissing)
{
    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_DRUM_KIT voice(files);
    // Access through the const reference can only look a block up, never create it. The first
    // check runs before the common part exists, so a missing parent has to be reported as well.
    const VSF_VOICE_DRUM_KIT& constant = voice;
    EXPECT_THROW(constant.ElementOscBlock(0), ERRCODE);
    voice.CreateVoiceCommon();
    voice.VsfVoiceCommon().CreateVoiceElement(0);
    voice.DeleteElementPanBlock(0);
    // EXPECT_THROW checks only the type of an exception. The code has to be caught by hand to tell
    // "does not exist" from "wrong class", since both are thrown as ERRCODE.
    try {
        (void)constant.ElementPanBlock(0);
        ADD_FAILURE() << "an absent block was returned";
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_NOT_EXIST);
    }
    EXPECT_NO_THROW(voice.EnsureElementPanBlock(0));
    // The kind selects the block and the template argument names its record class, and the two
    // have to match. The oscillator block exists here, so the failure is a bad cast and not a
    // missing block.
    try {
        (void)voice.ElementBlock<UVF_PAN_BLOCK>(0, BLOCK_KIND::Osc);
        ADD_FAILURE() << "a block of another record class was returned";
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_BAD_CAST);
    }
    // The general records are refused even though they belong to the same level. Only the drum
    // kit's own record classes fit, because the drum kit fields would have no source otherwise.
    EXPECT_THROW(voice.VsfVoiceCommon().VsfVoiceElement(0).SetData(UVF_VOICE_ELEMENT()), ERRCODE);
    EXPECT_THROW(voice.VsfVoiceCommon().SetData(UVF_VOICE_COMMON()), ERRCODE);
}

TEST(DrumKitVoice, WaveformNumbersOfTheElementsOwnOscillator)
{
    MEMORY_STREAM_FACTORY files;
    const auto voice = CreateDrumKitVoice(3, files, "pack");
    EXPECT_EQ(voice->VoiceType(), VOICE_TYPE_DRUM_KIT);
    EXPECT_EQ(voice->PackKey(), "pack");
    EXPECT_EQ(voice->Waveforms().size(), 3u);
    // The new voice has three waveforms, and elements 0 to 2 each point to the waveform with their
    // own number.
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(voice->GetWaveformNumElementOscBlock(n), n);
    }
    EXPECT_EQ(voice->GetWaveformNumElementOscBlock(7), -1);
    EXPECT_FALSE(voice->SetWaveformNumElementOscBlock(7, 1));
    // The element stays and only its oscillator block goes. Setting a number then returns false
    // and doesn't create the block again, so the number reads as -1, the same answer as for an
    // element that isn't there.
    voice->DeleteElementOscBlock(1);
    EXPECT_FALSE(voice->SetWaveformNumElementOscBlock(1, 5));
    EXPECT_EQ(voice->GetWaveformNumElementOscBlock(1), -1);
    const auto copy = voice->Clone();
    // The copy must keep its real class, not just the general voice part, so that typed access
    // works on it as well.
    EXPECT_NE(dynamic_cast<VSF_VOICE_DRUM_KIT*>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetWaveformNumElementOscBlock(2), 2);
}

} // namespace
} // namespace VSF::TEST::drum_kit_voice_test
