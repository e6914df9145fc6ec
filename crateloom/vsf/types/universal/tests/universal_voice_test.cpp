// Universal element, bank, common and voice, and the three root voice classes of the organ flute,
// natural piano and universal types: the 16-byte element header and the 12-byte common record,
// the universal's own document keys, banks that are neither read nor written, the factory by
// xsi:type, copies and the oscillator's waveform binding.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <typeindex>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/natural_piano/natural_piano.h"
#include "crateloom/vsf/types/organ_flute/organ_flute.h"
#include "crateloom/vsf/types/universal/universal.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/voice_documents.h"

namespace VSF::TEST::universal_voice_test {
namespace {

const std::string elementCountMessage = "VSF::VOICE_COMMON::Voice Element Count is greater than 255.";

class UNIVERSAL_VOICE : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVoiceTypes();
        voice.CreateVoiceCommon();
    }

    VOICE_COMMON_UNIVERSAL& Common() { return voice.VsfVoiceCommon(); }
    VOICE_ELEMENT_UNIVERSAL& Element(int number) { return Common().VsfVoiceElement(number); }

    std::vector<unsigned char> CommonRecord(const UVF_BINARY_SETTING& setting)
    {
        std::ostringstream stream;
        EXPECT_EQ(Common().MakeBinOfVoiceCommon(stream, setting), 12u);
        return BytesOf(stream.str());
    }
    // The element's header: the first 16 bytes it writes.
    std::vector<unsigned char> Header(int number, const UVF_BINARY_SETTING& setting = Setting(ENDIAN_BIG))
    {
        std::ostringstream stream;
        Element(number).MakeBin(stream, setting);
        const std::vector<unsigned char> bytes = BytesOf(stream.str());
        return {bytes.begin(), bytes.begin() + std::min<std::ptrdiff_t>(16, static_cast<std::ptrdiff_t>(bytes.size()))};
    }

    std::unique_ptr<VSF_VOICE> Read(const std::string& text) { return ReadVoice(text, files); }

    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_UNIVERSAL voice{files};
};

std::string Document(const std::string& commonChildren)
{
    return VoiceDocument("UNIVERSAL",
                         "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_UNIVERSAL\">" + commonChildren + "</voiceCommon>");
}

// ---- Element header ---------------------------------------------------------------------------

TEST_F(UNIVERSAL_VOICE, ANewElementWritesTheDefaultHeaderThenItsBlocks)
{
    Common().CreateVoiceElement(0);
    for (ENDIAN_TYPE endian : {ENDIAN_BIG, ENDIAN_LITTLE}) {
        EXPECT_EQ(Header(0, Setting(endian)), HexBytes("00 40 00 00 7F 00 7F 01 00 00 00 00 00 00 00 00"));
        std::ostringstream stream;
        const std::uint32_t size = Element(0).MakeBin(stream, Setting(endian));
        EXPECT_EQ(size, stream.str().size());
        EXPECT_EQ(size, Element(0).GetBinByteSize(Setting(endian)));
        std::ostringstream eq;
        const std::uint32_t eqSize = Element(0).VsfBlockComposition().VsfBlock(BLOCK_KIND::Eq).MakeBin(eq, Setting(endian));
        EXPECT_EQ(size, 16u + 4 + 4 + 4 + 12 + 32 + 24 + 36 + eqSize);
    }
}

struct HEADER_CASE {
    const char* name;
    std::function<void(UVF_VOICE_ELEMENT_UNIVERSAL&)> set;
    std::size_t offset;
    std::string byte;
    std::string notice;
};

class UNIVERSAL_ELEMENT_HEADER : public UNIVERSAL_VOICE,
                                 public ::testing::WithParamInterface<HEADER_CASE> {};

TEST_P(UNIVERSAL_ELEMENT_HEADER, ConvertsOneFieldAndReportsItsClamp)
{
    Common().CreateVoiceElement(0);
    voice.SetWaveformNumElementOscBlock(0, 0);
    GetParam().set(Element(0).GetData());
    const std::vector<unsigned char> header = Header(0);
    ASSERT_EQ(header.size(), 16u);
    EXPECT_EQ(std::vector<unsigned char>{header.at(GetParam().offset)}, HexBytes(GetParam().byte));
    if (GetParam().notice.empty()) {
        EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
    } else {
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{GetParam().notice});
        EXPECT_EQ(sink.Messages().at(0).code, MSGCODE::VOICE_ELEMENT);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, UNIVERSAL_ELEMENT_HEADER,
    ::testing::Values(
        HEADER_CASE{"noteShiftMinus1", [](auto& r) { r.noteShift = -1; }, 2, "7F", ""},
        HEADER_CASE{"noteShiftMinus64", [](auto& r) { r.noteShift = -64; }, 2, "40", ""},
        HEADER_CASE{"noteShiftMinus100", [](auto& r) { r.noteShift = -100; }, 2, "40",
                    "noteShift: Rounded to the range. (-64..63)"},
        HEADER_CASE{"noteShift63", [](auto& r) { r.noteShift = 63; }, 2, "3F", ""},
        HEADER_CASE{"velocityLimitLo0", [](auto& r) { r.velocityLimitLo = 0; }, 7, "01",
                    "velocityLimitLo: Rounded to the range. (1..127)"},
        HEADER_CASE{"noteLimitHiNoNote", [](auto& r) { r.noteLimitHi = -1; }, 4, "00",
                    "noteLimitHi: Rounded to the range. (0..127)"},
        HEADER_CASE{"elementGroup258", [](auto& r) { r.elementGroup = 258; }, 12, "02", ""},
        HEADER_CASE{"velocityXfade300", [](auto& r) { r.velocityXfade = 300; }, 13, "FF",
                    "velocityXfade: Rounded to the range. (0..255)"},
        HEADER_CASE{"muteOn", [](auto& r) { r.mute = true; }, 15, "80", ""},
        HEADER_CASE{"panMinus1", [](auto& r) { r.pan = -1.0; }, 1, "01", ""},
        HEADER_CASE{"panPlus1", [](auto& r) { r.pan = 1.0; }, 1, "7F", ""},
        HEADER_CASE{"panHalf", [](auto& r) { r.pan = 0.5; }, 1, "60", ""},
        HEADER_CASE{"volumeMinus6", [](auto& r) { r.volume = -6.0; }, 0, "10", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Element document -------------------------------------------------------------------------

TEST_F(UNIVERSAL_VOICE, ElementWritesItsOwnKeysAroundTheComposition)
{
    Common().CreateVoiceElement(3);
    auto& r = Element(3).GetData();
    r.name = "lost";
    r.volume = -3.0;
    r.noteShift = -5;
    r.noteLimitLo = 24;
    r.mute = true;
    r.velocityXfade = 20;
    r.elementGroup = 4;
    Element(3).CreateElementBank(0);
    const std::string text = UvfTextOf(Element(3));
    EXPECT_NE(text.find("xsi:type=\"uvf:VOICE_ELEMENT_UNIVERSAL\""), std::string::npos);
    EXPECT_NE(text.find("number=\"3\""), std::string::npos);
    // The element's own children, the composition cut out (its blocks have keys of these names).
    const std::string own = text.substr(0, text.find("<blockComposition")) + text.substr(text.find("</blockComposition>"));
    for (const char* absent : {"<name>", "<volume>", "<pan>", "BankEnable>", "<elementEnable>", "<elementBank"}) {
        EXPECT_EQ(own.find(absent), std::string::npos) << absent;
    }
    std::size_t at = 0;
    for (const char* key : {"<noteShift>", "<noteLimitHi>", "<noteLimitLo>", "<velocityLimitHi>", "<velocityLimitLo>",
                            "<blockComposition", "<mute>ON", "<velocityXfade>20", "<elementGroup>4"}) {
        const std::size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }

    VOICE_ELEMENT_UNIVERSAL again;
    ASSERT_TRUE(LoadFrom(again, text));
    const auto& back = again.GetData();
    EXPECT_EQ(back.number, 3);
    EXPECT_EQ(back.noteShift, -5);
    EXPECT_EQ(back.noteLimitLo, 24);
    EXPECT_TRUE(back.mute);
    EXPECT_EQ(back.velocityXfade, 20);
    EXPECT_EQ(back.elementGroup, 4);
    EXPECT_EQ(back.name, "") << "name, volume and pan are not carried";
    EXPECT_EQ(back.volume, 0.0);
    // The EQ block has no UVF text; the seven parameter blocks come back.
    for (BLOCK_KIND kind : {BLOCK_KIND::Osc, BLOCK_KIND::Trg, BLOCK_KIND::Pan, BLOCK_KIND::Lfo, BLOCK_KIND::Pit,
                            BLOCK_KIND::Amp, BLOCK_KIND::Flt}) {
        EXPECT_TRUE(again.VsfBlockComposition().VsfBlock(kind).GetRecord() ==
                    Element(3).VsfBlockComposition().VsfBlock(kind).GetRecord());
    }
}

TEST_F(UNIVERSAL_VOICE, ElementIgnoresTheBaseKeysAndBanksOfADocument)
{
    VOICE_ELEMENT_UNIVERSAL element;
    ASSERT_TRUE(LoadFrom(element, "<voiceElement xsi:type=\"uvf:VOICE_ELEMENT_UNIVERSAL\" number=\"2\">"
                                  "<name>x</name><volume>-6</volume><pan>0.5</pan><elementEnable>OFF</elementEnable>"
                                  "<oscillatorBankEnable>ON</oscillatorBankEnable>"
                                  "<elementBank number=\"0\"><noteLimitHi>C3</noteLimitHi></elementBank>"
                                  "<Mute>ON</Mute><velocityLimitLo>10</velocityLimitLo></voiceElement>"));
    EXPECT_TRUE(sink.Texts().empty());
    const auto& r = element.GetData();
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.volume, 0.0);
    EXPECT_TRUE(r.elementEnable);
    EXPECT_FALSE(r.bankEnable[0]);
    EXPECT_FALSE(r.mute) << "names are case-sensitive";
    EXPECT_EQ(r.velocityLimitLo, 10);
    EXPECT_FALSE(element.HasElementBank(0));
    EXPECT_TRUE(element.ShouldOutputToRom());
}

TEST_F(UNIVERSAL_VOICE, ElementWithoutNumberKeepsItsNumberWithANotice)
{
    VOICE_ELEMENT_UNIVERSAL element;
    element.GetData().number = 9;
    ASSERT_TRUE(LoadFrom(element, "<voiceElement number=\"\"><mute>ON</mute></voiceElement>"));
    EXPECT_EQ(element.GetData().number, 9);
    EXPECT_TRUE(element.GetData().mute);
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].message, "number: Empty.");
    EXPECT_EQ(sink.Messages()[0].level, VMSG_NOTICE);
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_ELEMENT);
}

TEST_F(UNIVERSAL_VOICE, ElementBadValueFailsNamingTheChild)
{
    VOICE_ELEMENT_UNIVERSAL element;
    EXPECT_THROW(LoadFrom(element, "<voiceElement number=\"1\"><elementGroup>two</elementGroup></voiceElement>"),
                 std::invalid_argument);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"elementGroup: Invalid value."});
}

// ---- Banks ------------------------------------------------------------------------------------

TEST_F(UNIVERSAL_VOICE, ABankIsRefusedByItsReader)
{
    ELEMENT_BANK_UNIVERSAL bank;
    EXPECT_FALSE(LoadFrom(bank, "<elementBank number=\"0\"><noteLimitHi>C3</noteLimitHi></elementBank>"));
    ASSERT_FALSE(sink.Messages().empty());
    EXPECT_EQ(sink.Messages()[0].message, "Invalid element with universal voice.");
    EXPECT_EQ(sink.Messages()[0].level, VMSG_ERROR);
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::ELEMENT_BANK);
}

TEST_F(UNIVERSAL_VOICE, BanksMadeInCodeAddNothingToTheImageOrTheDocument)
{
    Common().CreateVoiceElement(0);
    const std::uint32_t without = Element(0).GetBinByteSize(Setting(ENDIAN_BIG));
    std::ostringstream before;
    voice.MakeBin(before, Setting(ENDIAN_BIG));
    ASSERT_TRUE(Element(0).CreateElementBank(0));
    Element(0).GetData().bankEnable[static_cast<std::size_t>(KindIndex(BLOCK_KIND::Pit))] = true;
    EXPECT_EQ(Element(0).VsfElementBank(0).GetBinByteSize(Setting(ENDIAN_BIG)), 0u);
    ELEMENT_BANK_UNIVERSAL untouched;
    EXPECT_EQ(UvfTextOf(Element(0).VsfElementBank(0)), UvfTextOf(untouched));
    // The pitch block moves to the banks, which write nothing: the element loses its pitch.
    std::ostringstream after;
    const std::uint32_t size = Element(0).MakeBin(after, Setting(ENDIAN_BIG));
    EXPECT_EQ(size, after.str().size());
    EXPECT_EQ(size, without - 32u);
    EXPECT_EQ(BytesOf(after.str()).at(8), 0x08) << "the pitch bank flag";
    EXPECT_EQ(Element(0).GetBinByteSize(Setting(ENDIAN_BIG)), size);
}

// ---- Common record ----------------------------------------------------------------------------

TEST_F(UNIVERSAL_VOICE, DefaultCommonRecordInBothByteOrders)
{
    Common().CreateVoiceElement(0);
    Common().CreateVoiceElement(1);
    Common().CreateVoiceElement(2);
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_BIG)), HexBytes("00 00 31 00 00 00 FF FF 00 00 00 03"));
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_LITTLE)), HexBytes("00 00 31 00 00 00 FF FF 00 00 03 00"));
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION::Version1_0_0())),
              HexBytes("00 00 31 00 00 00 FF FF 00 00 00 03"));
}

struct COMMON_CASE {
    const char* name;
    std::function<void(UVF_VOICE_COMMON_UNIVERSAL&)> set;
    std::size_t offset;
    std::string byte;
    std::string notice;
};

class UNIVERSAL_COMMON_BYTE : public UNIVERSAL_VOICE,
                              public ::testing::WithParamInterface<COMMON_CASE> {};

TEST_P(UNIVERSAL_COMMON_BYTE, ConvertsOneFieldAndReportsItsClamp)
{
    GetParam().set(Common().GetData());
    const std::vector<unsigned char> record = CommonRecord(Setting(ENDIAN_BIG));
    EXPECT_EQ(std::vector<unsigned char>{record.at(GetParam().offset)}, HexBytes(GetParam().byte));
    if (GetParam().notice.empty()) {
        EXPECT_TRUE(sink.Texts().empty());
    } else {
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{GetParam().notice});
        EXPECT_EQ(sink.Messages().at(0).code, MSGCODE::VOICE_COMMON);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, UNIVERSAL_COMMON_BYTE,
    ::testing::Values(
        COMMON_CASE{"sustainRatePortamentoOn",
                    [](auto& r) {
                        r.sustainMode = SUS_MODE_SUSTAIN_RATE;
                        r.portamentoFingered = true;
                    },
                    2, "00", ""},
        COMMON_CASE{"pfDamperPortamentoOff", [](auto& r) { r.sustainMode = SUS_MODE_PF_DAMPER; }, 2, "21", ""},
        COMMON_CASE{"unknownSustainMode", [](auto& r) { r.sustainMode = static_cast<UVF_SUS_MODE>(7); }, 2, "01", ""},
        COMMON_CASE{"volumeMinus6", [](auto& r) { r.volume = -6.0; }, 1, "10", ""},
        COMMON_CASE{"volumePlus1", [](auto& r) { r.volume = 1.0; }, 1, "00", "volume: Rounded to the range. (0..255)"},
        COMMON_CASE{"volumeMinus100", [](auto& r) { r.volume = -100.0; }, 1, "FF",
                    "volume: Rounded to the range. (0..255)"},
        COMMON_CASE{"chipIsNotWritten", [](auto& r) { r.chipCompatibility = CHIP_TYPE_TGX1; }, 3, "00", ""},
        COMMON_CASE{"presetVelocityTable", [](auto& r) { r.velocityConvertTable.presetTable = 5; }, 6, "80", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UNIVERSAL_VOICE, MoreThan255ElementsBefore1_1_0AreRefusedBeforeAnythingIsWritten)
{
    for (int number = 0; number < 300; ++number) {
        Common().CreateVoiceElement(number);
    }
    std::ostringstream stream;
    try {
        Common().MakeBinOfVoiceCommon(stream, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0()));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), elementCountMessage);
    }
    EXPECT_TRUE(stream.str().empty());
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{elementCountMessage});
    const std::vector<unsigned char> record = CommonRecord(Setting(ENDIAN_BIG));
    EXPECT_EQ(std::vector<unsigned char>(record.begin() + 10, record.end()), HexBytes("01 2C"));
}

// ---- Common document --------------------------------------------------------------------------

TEST_F(UNIVERSAL_VOICE, SustainAndPortamentoFollowTheElements)
{
    Common().CreateVoiceElement(0);
    Common().GetData().sustainMode = SUS_MODE_PF_DAMPER;
    const std::string text = WrittenVoice(voice);
    EXPECT_LT(text.find("<voiceType>UNIVERSAL</voiceType>"), text.find("<voiceCommon"));
    EXPECT_LT(text.find("</voiceElement>"), text.find("<sustainMode>PF_DAMPER</sustainMode>"));
    EXPECT_LT(text.find("<sustainMode>"), text.find("<portamentoFingered>OFF</portamentoFingered>"));
}

TEST_F(UNIVERSAL_VOICE, MissingOrMisspelledKeysKeepTheDefaults)
{
    const std::unique_ptr<VSF_VOICE> read =
        Read(Document("<SustainMode>PF_DAMPER</SustainMode><portamentoFingered> ON </portamentoFingered>"));
    ASSERT_NE(read, nullptr);
    const auto& common = dynamic_cast<const VSF_VOICE_UNIVERSAL&>(*read).VoiceCommon();
    EXPECT_EQ(common.sustainMode, SUS_MODE_NOTE_OFF_PENDED);
    EXPECT_TRUE(common.portamentoFingered);
}

TEST_F(UNIVERSAL_VOICE, AUniversalBankInADocumentIsSkippedByTheElement)
{
    const std::unique_ptr<VSF_VOICE> read =
        Read(Document("<voiceElement xsi:type=\"uvf:VOICE_ELEMENT_UNIVERSAL\" number=\"0\">"
                      "<elementBank xsi:type=\"uvf:ELEMENT_BANK\" number=\"0\"/></voiceElement>"));
    ASSERT_NE(read, nullptr);
    const auto& typed = dynamic_cast<const VSF_VOICE_UNIVERSAL&>(*read);
    EXPECT_FALSE(typed.VsfVoiceCommon().VsfVoiceElement(0).HasElementBank(0));
}

// ---- Root voices ------------------------------------------------------------------------------

struct ROOT_CASE {
    const char* name;
    std::function<std::unique_ptr<VSF_VOICE>(IOSTREAM_FACTORY&)> make;
    UVF_VOICE_TYPE type;
    std::string text;
    std::string commonName;
};

template <class Voice>
std::function<std::unique_ptr<VSF_VOICE>(IOSTREAM_FACTORY&)> Maker()
{
    return [](IOSTREAM_FACTORY& files) { return std::make_unique<Voice>(files); };
}

class ROOT_VOICE : public ::testing::TestWithParam<ROOT_CASE> {
protected:
    void SetUp() override { RegisterVoiceTypes(); }

    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
};

TEST_P(ROOT_VOICE, TypeCodeTextAndFactoryClass)
{
    const std::unique_ptr<VSF_VOICE> voice = GetParam().make(files);
    EXPECT_EQ(voice->VoiceType(), GetParam().type);
    EXPECT_EQ(WrittenVoice(*voice).find("<voiceType>"), std::string::npos) << "no common, no type";
    voice->CreateVoiceCommon();
    voice->VsfVoiceCommon().CreateVoiceElement(0);
    voice->VsfVoiceCommon().CreateVoiceElement(1);
    ASSERT_TRUE(voice->SetWaveformNumElementOscBlock(1, 6));
    const std::string text = WrittenVoice(*voice);
    EXPECT_NE(text.find("<voiceType>" + GetParam().text + "</voiceType>"), std::string::npos);
    EXPECT_NE(text.find("xsi:type=\"" + GetParam().commonName + "\""), std::string::npos);

    for (const char* editable : {"", " editable=\"ON\"", " editable=\"OFF\""}) {
        std::string document = text;
        const std::string from = "xsi:type=\"" + GetParam().commonName + "\"";
        document.replace(document.find(from), from.size(), from + editable);
        const std::unique_ptr<VSF_VOICE> read = ReadVoice(document, files);
        ASSERT_NE(read, nullptr) << editable;
        EXPECT_EQ(std::type_index(typeid(*read)), std::type_index(typeid(*voice))) << editable;
        EXPECT_EQ(read->GetWaveformNumElementOscBlock(1), 6);
        EXPECT_EQ(WrittenVoice(*read), text) << editable;
    }

    const std::unique_ptr<VSF_VOICE> copy = FACTORY::CopyVoice(*voice);
    EXPECT_EQ(std::type_index(typeid(*copy)), std::type_index(typeid(*voice)));
    EXPECT_EQ(copy->VoiceType(), voice->VoiceType());
    ASSERT_TRUE(copy->SetWaveformNumElementOscBlock(1, 9));
    EXPECT_EQ(voice->GetWaveformNumElementOscBlock(1), 6) << "the copy is independent";
    EXPECT_EQ(copy->GetWaveformNumElementOscBlock(1), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ROOT_VOICE,
    ::testing::Values(ROOT_CASE{"organFlute", Maker<VSF_VOICE_ORGAN_FLUTE>(), VOICE_TYPE_ORGAN_FLUTE, "ORGAN_FLUTE",
                                "uvf:VOICE_COMMON_ORGAN_FLUTE"},
                      ROOT_CASE{"naturalPiano", Maker<VSF_VOICE_NATURAL_PIANO>(), VOICE_TYPE_NATURAL_PIANO,
                                "NATURAL_PIANO", "uvf:VOICE_COMMON_NATURAL_PIANO"},
                      ROOT_CASE{"universal", Maker<VSF_VOICE_UNIVERSAL>(), VOICE_TYPE_UNIVERSAL, "UNIVERSAL",
                                "uvf:VOICE_COMMON_UNIVERSAL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UNIVERSAL_VOICE, OscillatorWaveformBinding)
{
    VSF_VOICE_UNIVERSAL empty{files};
    EXPECT_EQ(empty.GetWaveformNumElementOscBlock(0), -1);
    EXPECT_FALSE(empty.SetWaveformNumElementOscBlock(0, 3));
    EXPECT_FALSE(empty.HasVoiceCommon()) << "binding creates nothing";
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), -1);
    EXPECT_FALSE(voice.SetWaveformNumElementOscBlock(0, 3));
    EXPECT_FALSE(Common().HasVoiceElement(0));
    Common().CreateVoiceElement(0);
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), -1) << "a new oscillator plays none";
    EXPECT_TRUE(voice.SetWaveformNumElementOscBlock(0, 77)) << "no waveform 77 is needed";
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), 77);
    Element(0).DeleteOscBlock();
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), -1);
    EXPECT_FALSE(voice.SetWaveformNumElementOscBlock(0, 5));
    EXPECT_FALSE(Element(0).HasBlock(BLOCK_KIND::Osc));
}

TEST_F(UNIVERSAL_VOICE, CloneIsDeepAndOfTheSameClass)
{
    Common().CreateVoiceElement(0);
    Element(0).EditPitBlock().tuneCoarse = 5;
    voice.SetWaveformNumElementOscBlock(0, 2);
    const std::unique_ptr<VSF_VOICE> clone = voice.Clone();
    auto& copy = dynamic_cast<VSF_VOICE_UNIVERSAL&>(*clone);
    ExpectSameVoice(copy, voice);
    copy.VsfVoiceCommon().VsfVoiceElement(0).EditPitBlock().tuneCoarse = 7;
    copy.SetWaveformNumElementOscBlock(0, 4);
    EXPECT_EQ(Element(0).EditPitBlock().tuneCoarse, 5);
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), 2);
}

TEST_F(UNIVERSAL_VOICE, DefaultVoiceBindsElementsToTheirWaveforms)
{
    const std::unique_ptr<VSF_VOICE> made = FACTORY::CreateUniversalVoice(files, "Pad");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::type_index(typeid(*made)), std::type_index(typeid(VSF_VOICE_UNIVERSAL)));
    EXPECT_EQ(made->EnsureInformation().voiceName, "Pad");
    ASSERT_EQ(made->VsfVoiceCommon().Elements().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(made->GetWaveformNumElementOscBlock(i), i);
        EXPECT_TRUE(made->HasWaveform(i));
    }
}

TEST_F(UNIVERSAL_VOICE, ABlockOfAnotherTypeRaises4099)
{
    Common().CreateVoiceElement(0);
    UVF_TRIGGER_BLOCK_ORGAN_FLUTE foreign;
    try {
        Element(0).VsfBlockComposition().VsfBlock(BLOCK_KIND::Trg).SetData(foreign);
        ADD_FAILURE() << "no error";
    } catch (const ERRCODE& error) {
        EXPECT_EQ(error, ERRCODE_BAD_CAST);
    }
}

} // namespace
} // namespace VSF::TEST::universal_voice_test
