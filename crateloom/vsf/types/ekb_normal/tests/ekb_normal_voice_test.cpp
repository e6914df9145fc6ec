// The EKB normal voice, common, element and bank: the common record and its element count,
// the factory's choice, whole-voice UVF round trips, the format update, accessors and clones.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <typeindex>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"

namespace VSF::TEST::ekb_normal_voice_test {
namespace {

// Drives one voice through its two outputs, binary records and UVF text, and compares exact bytes,
// messages and reloaded values. Each test starts from a fresh voice that has a common but no
// elements, then adds the elements and banks it needs. Binary tests edit the data and write a
// record for a chosen byte order and version. Text tests send a written or hand-built document
// through the factory and inspect the voice that comes back. Notices and errors raised on the way
// are read from a shared sink, so a test can also require silence.
class EKB_NORMAL_VOICE : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before every test, so registration is repeated within one process. It comes first
        // because Reload relies on the factory recognising the voice type.
        RegisterVoiceTypes();
        // Common() and Element() depend on this call, since a newly constructed voice has no
        // common; the copy test relies on that with its second voice.
        voice.CreateVoiceCommon();
    }

    VOICE_COMMON_EKB_NORMAL& Common() { return voice.VsfVoiceCommon(); }
    VOICE_ELEMENT_EKB_NORMAL& Element(int number) { return Common().VsfVoiceElement(number); }

    std::vector<unsigned char> CommonRecord(const UVF_BINARY_SETTING& setting)
    {
        std::ostringstream stream;
        // The returned byte count is checked on every use, so each caller also confirms the
        // 12-byte length. EXPECT is used because gtest's fatal assertions can't be used in a
        // function that returns a value.
        EXPECT_EQ(Common().MakeBinOfVoiceCommon(stream, setting), 12u);
        return BytesOf(stream.str());
    }

    std::string Text()
    {
        std::ostringstream stream;
        voice.Output(stream);
        return stream.str();
    }

    std::unique_ptr<VSF_VOICE> Reload(const std::string& text)
    {
        std::istringstream stream(text);
        // The sign change for documents older than 1.7 still takes place with this option, as
        // INSERTION_UPDATE shows.
        return FACTORY::CreateVoice(stream, files, "pack", FACTORY::WithoutAdditionalUVFVersionConversion);
    }

    // Nothing hands this sink to the voice or the factory, yet their messages arrive in it. Being
    // declared first, it is built before them and destroyed after them.
    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    // Must stay below files, because members are initialised in declaration order and the voice
    // takes files in its constructor.
    VSF_VOICE_EKB_NORMAL voice{files};
};

TEST_F(EKB_NORMAL_VOICE, DefaultCommonRecord)
{
    // With no elements the count in the last two bytes is zero, so both byte orders give the same
    // record. The count test below is the one that tells them apart.
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_BIG)), HexBytes("10 00 00 00 00 00 FF FF 00 00 00 00"));
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_LITTLE)), HexBytes("10 00 00 00 00 00 FF FF 00 00 00 00"));
    EXPECT_EQ(Common().GetBinByteSizeOfVoiceCommon(Setting(ENDIAN_BIG)), 12u);
    EXPECT_EQ(voice.VoiceType(), VOICE_TYPE_EKB_NORMAL);
    EXPECT_EQ(VOICE_COMMON_EKB_NORMAL::GetUvfBlockName(), "uvf:VOICE_COMMON_EKB_NORMAL");
}

struct COMMON_CASE {
    const char* name;
    std::function<void(UVF_VOICE_COMMON_EKB_NORMAL&)> set;
    // Index of the checked byte within the 12-byte common record.
    std::size_t offset;
    // Expected value as unsigned, so a negative level appears in two's complement: 0xF8 stands for
    // -8.
    int byte;
    // Exact text of the single message expected; empty means that the conversion must raise no
    // message at all.
    std::string notice;
};

class COMMON_BYTE : public EKB_NORMAL_VOICE, public ::testing::WithParamInterface<COMMON_CASE> {};

TEST_P(COMMON_BYTE, ConvertsOneField)
{
    // Changes the data in place before writing, so everything a case doesn't set keeps its
    // default. That is why pfDamperFingered needn't set portamentoFingered.
    GetParam().set(Common().GetData());
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_BIG)).at(GetParam().offset), GetParam().byte);
    if (GetParam().notice.empty()) {
        EXPECT_TRUE(sink.Texts().empty());
    } else {
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{GetParam().notice});
        EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_COMMON);
    }
}

// Byte 2 holds the sustain mode in its high half and sets bit 0 when portamento is not fingered:
// pended plus not fingered gives 0x30 + 0x01 = 0x31. An unknown mode falls back to 0 without a
// message. Levels are stored as attenuation in steps of 0.375, so -3.0 becomes 8 and +6.0 becomes
// -16, or 0xF0. An insertion level of -50.0 would need about 133 steps, so it is held at 127 and
// reported.
INSTANTIATE_TEST_SUITE_P(
    Fields, COMMON_BYTE,
    ::testing::Values(
        COMMON_CASE{"noteOffPendedNotFingered",
                    [](auto& r) { r.sustainMode = SUS_MODE_NOTE_OFF_PENDED; r.portamentoFingered = false; }, 2, 0x31, ""},
        COMMON_CASE{"pfDamperFingered", [](auto& r) { r.sustainMode = SUS_MODE_PF_DAMPER; }, 2, 0x20, ""},
        COMMON_CASE{"unknownMode", [](auto& r) { r.sustainMode = static_cast<UVF_SUS_MODE>(9); }, 2, 0x00, ""},
        COMMON_CASE{"chipTgx1", [](auto& r) { r.chipCompatibility = CHIP_TYPE_TGX1; }, 3, 2, ""},
        COMMON_CASE{"chipTgq2", [](auto& r) { r.chipCompatibility = CHIP_TYPE_TGQ2_FAMILY; }, 3, 1, ""},
        COMMON_CASE{"chipTgq3", [](auto& r) { r.chipCompatibility = CHIP_TYPE_TGQ3; }, 3, 0, ""},
        COMMON_CASE{"volume", [](auto& r) { r.volume = -3.0; }, 1, 8, ""},
        COMMON_CASE{"insertionPlus3", [](auto& r) { r.insertionInputVolume = 3.0; }, 4, 0xF8, ""},
        COMMON_CASE{"insertionMinus50", [](auto& r) { r.insertionInputVolume = -50.0; }, 4, 127,
                    "insertionInputVolume: Rounded to the range. (-127..127)"},
        COMMON_CASE{"insertionOutputPlus6", [](auto& r) { r.insertionOutputVolume = 6.0; }, 5, 0xF0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EKB_NORMAL_VOICE, ElementCountByBinaryVersion)
{
    // Numbers 0 to 255 make 256 elements, or 0x0100, the smallest count that doesn't fit in one
    // byte.
    for (int i = 0; i < 256; ++i) {
        Common().CreateVoiceElement(i);
    }
    // From 1.1.0 the count is a 16-bit value in bytes 10 and 11, so the high byte 0x01 comes first
    // here and last in the little-endian record below.
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_1_0())).at(10), 0x01);
    const auto little = CommonRecord(Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION::Version1_1_0()));
    EXPECT_EQ(std::vector<unsigned char>(little.begin() + 10, little.end()), HexBytes("00 01"));

    std::ostringstream stream;
    try {
        Common().MakeBinOfVoiceCommon(stream, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0()));
        FAIL() << "no error";
    } catch (const MESSAGE_ERROR& error) {
        EXPECT_STREQ(error.what(), "VSF::VOICE_COMMON::Voice Element Count is greater than 255.");
    }
    // The count has to be checked before writing begins; a throw halfway through would leave a
    // partial record in the stream.
    EXPECT_TRUE(stream.str().empty()) << "no byte of the record";
    EXPECT_FALSE(Common().IsConvertible(UVF_BINARY_VERSION::Version1_0_0()));

    // One element fewer gives 255, the largest count 1.0.0 accepts, which is held in byte 11.
    Common().DeleteVoiceElement(255);
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0())).at(11), 255);
}

TEST_F(EKB_NORMAL_VOICE, ElementsThatStayOutAreNotCounted)
{
    Common().CreateVoiceElement(0);
    Common().CreateVoiceElement(1);
    Common().CreateVoiceElement(2);
    // Two ways for an element to stay out: element 1 is switched off itself, while element 2
    // leaves its amp to banks and its only bank is off. Just element 0 is counted.
    Element(1).GetData().elementEnable = false;
    Element(2).GetData().bankEnable[KindIndex(BLOCK_KIND::Amp)] = true;
    Element(2).EnsureElementBank(0).GetData().bankEnable = false;
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_BIG)).at(11), 1);

    std::ostringstream stream;
    // The count and the element writer must agree. An element left out of the count has to write
    // zero bytes, or the record would announce fewer elements than follow it.
    EXPECT_EQ(Element(1).MakeBin(stream, Setting(ENDIAN_BIG)), 0u);
    EXPECT_EQ(Element(2).MakeBin(stream, Setting(ENDIAN_BIG)), 0u);
    EXPECT_TRUE(stream.str().empty());
    // Only the binary drops these elements; the text keeps them along with their OFF flags, so
    // saving doesn't lose them.
    EXPECT_NE(Text().find("<elementEnable>OFF</elementEnable>"), std::string::npos);
    EXPECT_NE(Text().find("<bankEnable>OFF</bankEnable>"), std::string::npos);
}

TEST_F(EKB_NORMAL_VOICE, ElementWritesHeaderThenAllBlocks)
{
    Common().CreateVoiceElement(0);
    std::ostringstream stream;
    // A 12-byte header followed by seven blocks, 200 bytes in total. A new element already has its
    // blocks, so none has to be added first.
    EXPECT_EQ(Element(0).MakeBin(stream, Setting(ENDIAN_BIG)), 12u + 4 + 8 + 4 + 28 + 32 + 32 + 80);
    EXPECT_EQ(BytesOf(stream.str().substr(0, 12)), HexBytes("00 40 00 00 7F 00 7F 01 00 00 00 00"));
}

TEST_F(EKB_NORMAL_VOICE, BankVelocityHighFollowsTheLow)
{
    Common().CreateVoiceElement(0);
    Element(0).GetData().bankEnable[KindIndex(BLOCK_KIND::Pan)] = true;
    auto& bank = Element(0).EnsureElementBank(3);
    // Low is above high on purpose. The writer raises high to 100 (0x64) rather than lowering low
    // to 90, and reports the change once.
    bank.GetData().velocityLimitLo = 100;
    bank.GetData().velocityLimitHi = 90;
    std::ostringstream stream;
    EXPECT_EQ(bank.MakeBin(stream, Setting(ENDIAN_BIG)), 4u);
    // Note high and low come first, then velocity high and low.
    EXPECT_EQ(BytesOf(stream.str()), HexBytes("7F 00 64 64"));
    EXPECT_EQ(sink.Texts().size(), 1u);
}

TEST_F(EKB_NORMAL_VOICE, WaveformNumberOfTheOscillator)
{
    // Without the element the setter returns false and creates nothing, so the getter still
    // answers -1.
    EXPECT_FALSE(voice.SetWaveformNumElementOscBlock(0, 4));
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), -1);
    Common().CreateVoiceElement(0);
    EXPECT_TRUE(voice.SetWaveformNumElementOscBlock(0, 4));
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), 4);
    Element(0).DeleteOscBlock();
    // Setting a number doesn't bring back a deleted oscillator block; it fails just as it does for
    // a missing element.
    EXPECT_FALSE(voice.SetWaveformNumElementOscBlock(0, 5));
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), -1);
}

TEST_F(EKB_NORMAL_VOICE, TypedAccessorsFailOnMissingBlocksAndOtherClasses)
{
    Common().CreateVoiceElement(0);
    auto& bank = Element(0).EnsureElementBank(0);
    const auto& constBank = bank;
    try {
        // Reading through a const bank can't create the block, so a missing one is thrown as
        // ERRCODE_NOT_EXIST. These accessors throw the ERRCODE value itself, which a handler for
        // std::exception would not catch.
        constBank.VsfBlockComposition().TrgBlock<UVF_TRIGGER_BLOCK_EKB_NORMAL>();
        FAIL() << "no error";
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_NOT_EXIST);
    }
    // EnsureBlock adds the missing block with its defaults, here a key-off time of 10, and returns
    // it.
    EXPECT_EQ(bank.VsfBlockComposition().EnsureBlock<UVF_TRIGGER_BLOCK_EKB_NORMAL>(BLOCK_KIND::Trg).keyOffSoundKeyOffTime,
              10);
    try {
        // The oscillator block exists but is requested as a pan block, so the error is about the
        // type and not about absence.
        Element(0).VsfBlockComposition().OscBlock<UVF_PAN_BLOCK_EKB_NORMAL>();
        FAIL() << "no error";
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_BAD_CAST);
    }
    try {
        // The base element data lacks this type's own fields, so SetData refuses it instead of
        // taking part of it.
        Element(0).SetData(UVF_VOICE_ELEMENT());
        FAIL() << "no error";
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_BAD_CAST);
    }
}

// ---- Whole voice ------------------------------------------------------------------------------

void FillVoice(VSF_VOICE_EKB_NORMAL& voice)
{
    auto& common = voice.VsfVoiceCommon();
    common.GetData().volume = -1.5;
    common.GetData().sustainMode = SUS_MODE_PF_DAMPER;
    common.GetData().portamentoFingered = false;
    common.GetData().insertionInputVolume = -6.0;
    common.CreateVoiceElement(0);
    common.CreateVoiceElement(3);
    auto& element = common.VsfVoiceElement(3);
    element.GetData().name = "Layer";
    element.GetData().pan = 0.5;
    element.GetData().bankEnable[KindIndex(BLOCK_KIND::Flt)] = true;
    auto& bank = element.EnsureElementBank(2);
    bank.GetData().noteLimitLo = 48;
    bank.VsfBlockComposition().EnsureBlock<UVF_FILTER_BLOCK_EKB_NORMAL>(BLOCK_KIND::Flt).dcfCutoff = 880.0;
    element.VsfBlockComposition().LfoBlock<UVF_LFO_BLOCK_EKB_NORMAL>().amDepth = -3.0;
    voice.SetWaveformNumElementOscBlock(0, 1);
}

TEST_F(EKB_NORMAL_VOICE, ReadsBackFromItsOwnText)
{
    FillVoice(voice);
    const std::string text = Text();
    EXPECT_NE(text.find("<voiceType>EKB_NORMAL</voiceType>"), std::string::npos);
    EXPECT_NE(text.find("xsi:type=\"uvf:VOICE_ELEMENT_EKB_NORMAL\""), std::string::npos);
    EXPECT_NE(text.find("xsi:type=\"uvf:ELEMENT_BANK_EKB_NORMAL\""), std::string::npos);
    const std::unique_ptr<VSF_VOICE> read = Reload(text);
    ASSERT_NE(read, nullptr) << text;
    // Requires the exact class, not merely a related one. The fatal assertion ends the test on a
    // mismatch, so the static_cast below is reached only with the right type.
    ASSERT_EQ(std::type_index(typeid(*read)), std::type_index(typeid(VSF_VOICE_EKB_NORMAL)));
    ExpectSameVoice(voice, static_cast<const VSF_VOICE_EKB_NORMAL&>(*read));
    // Elements are written ahead of the common's sustainMode, and this fixes that order in the
    // text.
    EXPECT_LT(text.find("<voiceElement"), text.find("<sustainMode>"));
}

TEST_F(EKB_NORMAL_VOICE, CloneIsDeepAndIndependent)
{
    FillVoice(voice);
    const std::unique_ptr<VSF_VOICE> copy = voice.Clone();
    auto& clone = dynamic_cast<VSF_VOICE_EKB_NORMAL&>(*copy);
    ExpectSameVoice(voice, clone);
    // Edits a bank value and a block value in the clone; if either level were shared, the
    // original's 48 or -3.0 would change too.
    clone.VsfVoiceCommon().VsfVoiceElement(3).VsfElementBank(2).GetData().noteLimitLo = 50;
    clone.VsfVoiceCommon().VsfVoiceElement(3).VsfBlockComposition().LfoBlock<UVF_LFO_BLOCK_EKB_NORMAL>().amDepth = 0;
    EXPECT_EQ(Element(3).VsfElementBank(2).GetData().noteLimitLo, 48);
    EXPECT_EQ(Element(3).VsfBlockComposition().LfoBlock<UVF_LFO_BLOCK_EKB_NORMAL>().amDepth, -3.0);
}

// Builds the smallest document these tests load: a version, the voice type and the given children
// of the common. The namespace URIs are placeholders, and loading succeeds with them.
std::string Document(const std::string& version, const std::string& commonChildren)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<uvf:voiceData xmlns:uvf=\"urn:x\" xmlns:xsi=\"urn:y\" version=\"" +
           version +
           "\"><voiceType>EKB_NORMAL</voiceType>"
           "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_EKB_NORMAL\">" +
           commonChildren + "</voiceCommon></uvf:voiceData>";
}

// One document version and the input level expected after loading a stored 3.
struct UPDATE_CASE {
    const char* version;
    double insertionInputVolume;
};

class INSERTION_UPDATE : public EKB_NORMAL_VOICE, public ::testing::WithParamInterface<UPDATE_CASE> {};

TEST_P(INSERTION_UPDATE, DocumentsBefore1_7ChangeSign)
{
    const std::unique_ptr<VSF_VOICE> read =
        Reload(Document(GetParam().version, "<insertionInputVolume>3</insertionInputVolume>"
                                            "<insertionOutputVolume>-2</insertionOutputVolume>"));
    ASSERT_NE(read, nullptr);
    const auto& common = dynamic_cast<const VSF_VOICE_EKB_NORMAL&>(*read).VoiceCommon();
    EXPECT_EQ(common.insertionInputVolume, GetParam().insertionInputVolume);
    // The stored output level is -2, so the expectation follows from the input's: -3 gives 2 (both
    // signs changed), and 3 gives -2 (both kept).
    EXPECT_EQ(common.insertionOutputVolume, -GetParam().insertionInputVolume * 2 / 3);
}

// 1.13 is newer than 1.7 although it is smaller as a decimal number, so this case fails if
// versions are compared as decimals or strings.
INSTANTIATE_TEST_SUITE_P(Versions, INSERTION_UPDATE,
                         ::testing::Values(UPDATE_CASE{"1.6", -3.0}, UPDATE_CASE{"1.7", 3.0}, UPDATE_CASE{"1.13", 3.0}));

TEST_F(EKB_NORMAL_VOICE, CommonReadingRules)
{
    // Unknown children, even nested ones, are skipped, and an unknown enum word gives
    // SUS_MODE_SUSTAIN_RATE. Neither stops the load, and portamentoFingered after the bad word is
    // still read.
    const std::unique_ptr<VSF_VOICE> read =
        Reload(Document("1.13", "<gs>ON</gs><sustainMode>SOMETHING</sustainMode><portamentoFingered>OFF"
                                "</portamentoFingered><extra><deep/></extra>"));
    ASSERT_NE(read, nullptr);
    const auto& common = dynamic_cast<const VSF_VOICE_EKB_NORMAL&>(*read).VoiceCommon();
    EXPECT_EQ(common.sustainMode, SUS_MODE_SUSTAIN_RATE);
    EXPECT_FALSE(common.portamentoFingered);
    EXPECT_FALSE(common.gs) << "no such child in this type";
}

TEST_F(EKB_NORMAL_VOICE, ABadNumberFailsTheLoadAndNamesTheChild)
{
    // Unlike an unknown enum word, a bad number ends the load with an exception, and the message
    // that names the child is sent as well.
    EXPECT_THROW(Reload(Document("1.13", "<insertionInputVolume>loud</insertionInputVolume>")), std::invalid_argument);
    std::vector<std::string> errors;
    for (const VMSG& message : sink.Messages()) {
        if (message.level == VMSG_ERROR && message.code == MSGCODE::VOICE_COMMON) {
            errors.push_back(message.message);
        }
    }
    EXPECT_EQ(errors, std::vector<std::string>{"insertionInputVolume: Invalid value."});
}

TEST_F(EKB_NORMAL_VOICE, ABadElementNumberIsReportedOnceWithTheElementsCode)
{
    // The bad value sits one level deeper, inside an element of the common.
    EXPECT_THROW(Reload(Document("1.13", "<voiceElement number=\"0\"><noteShift>up</noteShift></voiceElement>")),
                 std::invalid_argument);
    std::vector<std::pair<std::uint32_t, std::string>> errors;
    for (const VMSG& message : sink.Messages()) {
        // Unlike the test above, this doesn't filter by code, so a second error from the common as
        // the exception passes through would make the list too long.
        if (message.level == VMSG_ERROR) {
            errors.emplace_back(message.code, message.message);
        }
    }
    EXPECT_EQ(errors, (std::vector<std::pair<std::uint32_t, std::string>>{
                          {MSGCODE::VOICE_ELEMENT, "noteShift: Invalid value."}}));
}

TEST_F(EKB_NORMAL_VOICE, CopiesBetweenVoicesOfTheType)
{
    FillVoice(voice);
    // The arguments are source voice, source number and target number. Copying an element onto
    // itself counts as success.
    EXPECT_TRUE(voice.CopyVoiceElement(voice, 3, 3)) << "onto itself";
    // 65535 is refused as a target element number.
    EXPECT_FALSE(voice.CopyVoiceElement(voice, 3, 65535));
    EXPECT_FALSE(voice.CopyVoiceElement(voice, 9, 4)) << "no source element";

    VSF_VOICE_EKB_NORMAL other(files);
    EXPECT_FALSE(other.CopyVoiceElement(voice, 3, 1)) << "the target has no common";
    other.CreateVoiceCommon();
    ASSERT_TRUE(other.CopyVoiceElement(voice, 3, 1));
    // The copy takes the target's number, not the source's 3, while its name and banks come along.
    EXPECT_EQ(other.VsfVoiceCommon().VsfVoiceElement(1).GetData().number, 1);
    EXPECT_EQ(other.VsfVoiceCommon().VsfVoiceElement(1).GetData().name, "Layer");
    EXPECT_TRUE(other.VsfVoiceCommon().VsfVoiceElement(1).HasElementBank(2));

    // The arguments are source element and bank, then target element and bank. Bank number 255 is
    // refused, while 9 is accepted although the target had no such bank.
    EXPECT_FALSE(other.CopyElementBank(voice, 3, 2, 1, 255));
    EXPECT_TRUE(other.CopyElementBank(voice, 3, 2, 1, 9));
    EXPECT_EQ(other.VsfVoiceCommon().VsfVoiceElement(1).VsfElementBank(9).GetData().noteLimitLo, 48);
    other.VsfVoiceCommon().VsfVoiceElement(1).VsfElementBank(9).GetData().noteLimitLo = 0;
    EXPECT_EQ(Element(3).VsfElementBank(2).GetData().noteLimitLo, 48) << "a deep copy";
}

TEST_F(EKB_NORMAL_VOICE, ConvertibilityAsksTheFilters)
{
    Common().CreateVoiceElement(0);
    // This filter type needs binary version 1.2.3, so a single block deep in one element decides
    // the answer for the whole common.
    Element(0).VsfBlockComposition().FltBlock<UVF_FILTER_BLOCK_EKB_NORMAL>().dcfFilterType = FILTER_TYPE_BPF_PEAKLVL0_QS4;
    EXPECT_FALSE(Common().IsConvertible(UVF_BINARY_VERSION::Version1_2_2()));
    EXPECT_TRUE(Common().IsConvertible(UVF_BINARY_VERSION::Version1_2_3()));
}

} // namespace
} // namespace VSF::TEST::ekb_normal_voice_test
