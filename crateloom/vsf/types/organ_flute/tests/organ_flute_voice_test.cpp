// The organ flute voice, common, element and bank: the 32-byte common record, the element
// count, convertibility by binary version, element and bank records, documents read through the
// factory and written back, clones, accessors, checked copies and a stream that fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <typeindex>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/organ_flute/organ_flute.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/voice_documents.h"

namespace VSF::TEST::organ_flute_voice_test {
namespace {

// Exercises the organ flute voice from three sides: the bytes it produces, the documents it reads
// and writes, and the errors it raises. A shared fixture registers the voice types, builds one
// voice with a common, and captures the messages that conversions and failures send. Tests change
// the data records of that voice through references, then convert, write, clone or read it back
// and compare the result with literal bytes, text or values. Table-driven suites do the same for
// single fields, binary versions and mismatched types. The last test replaces the output stream
// with a buffer of limited size, to show that a partial write is reported as zero bytes.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// Kept at namespace scope, as is the NaN above, so that the captureless lambdas in the case tables
// can use it.
constexpr double infinity = std::numeric_limits<double>::infinity();

// Expected twice for a refused conversion: as the text of the thrown error and as the text of the
// captured message, so the two must stay identical.
const std::string elementCountMessage = "VSF::VOICE_COMMON::Voice Element Count is greater than 255.";

// Members are constructed in declaration order and destroyed in reverse. The voice is built from
// the stream factory, so the factory must stay declared before it. The messenger comes first and
// is therefore in place while the other two are built and torn down.
class ORGAN_FLUTE_VOICE : public ::testing::Test {
protected:
    // Registration has to come before a document is read, because the reader finds the concrete
    // voice class from the type named in the text. The common is created here because the tests
    // reach elements, records and setup through it.
    void SetUp() override
    {
        RegisterVoiceTypes();
        voice.CreateVoiceCommon();
    }

    // Returns a reference into the voice under test, so an edit through it is seen by the next
    // conversion or write of that voice.
    VOICE_COMMON_ORGAN_FLUTE& Common() { return voice.VsfVoiceCommon(); }
    VOICE_ELEMENT_ORGAN_FLUTE& Element(int number) { return Common().VsfVoiceElement(number); }

    // Converts the common alone, without its elements, and returns the bytes. The reported size
    // must be 32 for whatever setting is passed. The check is a non-fatal one because the fatal
    // kind needs a function returning void.
    std::vector<unsigned char> CommonRecord(const UVF_BINARY_SETTING& setting)
    {
        std::ostringstream stream;
        EXPECT_EQ(Common().MakeBinOfVoiceCommon(stream, setting), 32u);
        return BytesOf(stream.str());
    }

    // Goes through the factory, so the result has the base type. Tests that need organ flute
    // members must check or cast the dynamic type first.
    std::unique_ptr<VSF_VOICE> Read(const std::string& text) { return ReadVoice(text, files); }

    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_ORGAN_FLUTE voice{files};
};

// Wraps the given children in an organ flute common and a voice document of the given version. The
// children are pasted in as they are, so they must be well-formed XML. The version matters because
// older documents are read with different names and signs.
std::string Document(const std::string& version, const std::string& commonChildren)
{
    return VoiceDocument("ORGAN_FLUTE",
                         "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_ORGAN_FLUTE\" editable=\"ON\">" + commonChildren +
                             "</voiceCommon>",
                         version);
}

// ---- The common record ------------------------------------------------------------------------

TEST_F(ORGAN_FLUTE_VOICE, DefaultCommonRecordInBothByteOrders)
{
    // Offsets used by the field cases can be counted from here: 2 to 5 hold sustain, chip and the
    // insertion volumes, 10 and 11 the element count, 12 to 20 the nine drawbars, 21 to 23 the
    // attacks, 25 the response and 26 to 30 the rest of the setup. The two values of 08 are
    // drawbar8 at offset 19 and the setup volume at 28.
    const std::string golden = "64 00 00 00 00 00 FF FF 00 00 00 00 "
                               "00 00 00 00 00 00 00 08 00  00 00 00  00 00  01 00 08 00 00 00";
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_BIG)), HexBytes(golden));
    // The same bytes serve both orders because the one field shown to depend on byte order, the
    // element count, is zero here.
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_LITTLE)), HexBytes(golden));
    EXPECT_EQ(Common().GetBinByteSizeOfVoiceCommon(Setting(ENDIAN_BIG)), 32u);
    EXPECT_EQ(voice.VoiceType(), VOICE_TYPE_ORGAN_FLUTE);
    EXPECT_EQ(VOICE_COMMON_ORGAN_FLUTE::GetUvfBlockName(), "uvf:VOICE_COMMON_ORGAN_FLUTE");
    EXPECT_TRUE(sink.Texts().empty());
}

// One row changes the default common through `set`, converts it for `version` and compares the
// bytes starting at `offset`. Only that part of the record is compared, so a row says nothing
// about its neighbours. The notice is the complete expected message text.
struct COMMON_CASE {
    const char* name;
    std::function<void(UVF_VOICE_COMMON_ORGAN_FLUTE&)> set;
    UVF_BINARY_VERSION version;
    std::size_t offset;
    std::string bytes;
    std::string notice; // "" for none
};

// Derives from the fixture, so each row starts with a fresh default voice and an empty message
// list.
class ORGAN_FLUTE_COMMON_BYTE : public ORGAN_FLUTE_VOICE,
                                public ::testing::WithParamInterface<COMMON_CASE> {};

// The size of the expected byte string decides how many bytes are compared, so a row can cover
// adjacent fields. A clamp is a notice and not an error: the record is still produced, with the
// limit in place of the value, and exactly one message is sent.
TEST_P(ORGAN_FLUTE_COMMON_BYTE, ConvertsOneFieldAndReportsItsClamp)
{
    GetParam().set(Common().GetData());
    const std::vector<unsigned char> bytes = CommonRecord(Setting(ENDIAN_BIG, GetParam().version));
    const std::vector<unsigned char> expected = HexBytes(GetParam().bytes);
    const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(GetParam().offset);
    EXPECT_EQ(std::vector<unsigned char>(from, from + static_cast<std::ptrdiff_t>(expected.size())), expected);
    if (GetParam().notice.empty()) {
        EXPECT_TRUE(sink.Texts().empty());
    } else {
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{GetParam().notice});
        EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_COMMON);
        EXPECT_EQ(sink.Messages()[0].level, VMSG_NOTICE);
    }
}

// The setup fields at offsets 29 and 30 are written from 1.2.0 on, and the two-byte element count
// from 1.1.0 on, so these two versions lie on either side of the setup change.
const UVF_BINARY_VERSION v1_1_0 = UVF_BINARY_VERSION::Version1_1_0();
const UVF_BINARY_VERSION v1_2_0 = UVF_BINARY_VERSION::Version1_2_0();

// Levels in decibels are stored as attenuation in steps of 0.375 dB. An insertion volume of -6
// gives 6 / 0.375 = 16, or 10 in hex. An input of +48 gives -128, which is limited to -127 and
// stored as 81. A percussion level of -3 gives 8, +1 falls below zero and becomes 0, and minus
// infinity becomes 16. NaN also gives 0 with a notice. The names become part of the test names, so
// they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, ORGAN_FLUTE_COMMON_BYTE,
    ::testing::Values(
        COMMON_CASE{"pfDamperFingered", [](auto& r) { r.sustainMode = SUS_MODE_PF_DAMPER; }, v1_2_0, 2, "20", ""},
        COMMON_CASE{"noteOffPendedNotFingered",
                    [](auto& r) {
                        // The byte combines two fields: the mode sits in the high half and the low
                        // bit is set when portamento is not fingered. This mode gives 30, and the
                        // cleared flag adds 01, hence 31.
                        r.sustainMode = SUS_MODE_NOTE_OFF_PENDED;
                        r.portamentoFingered = false;
                    },
                    v1_2_0, 2, "31", ""},
        COMMON_CASE{"unknownSustainMode",
                    [](auto& r) {
                        // A value outside the known modes falls back to zero in the high half
                        // without a notice. Clearing the fingered flag as well shows that the low
                        // bit survives, giving 01.
                        r.sustainMode = static_cast<UVF_SUS_MODE>(7);
                        r.portamentoFingered = false;
                    },
                    v1_2_0, 2, "01", ""},
        COMMON_CASE{"chipTgx1", [](auto& r) { r.chipCompatibility = CHIP_TYPE_TGX1; }, v1_2_0, 3, "02", ""},
        COMMON_CASE{"insertionPlus48", [](auto& r) { r.insertionInputVolume = 48.0; }, v1_2_0, 4, "81",
                    "insertionInputVolume: Rounded to the range. (-127..127)"},
        COMMON_CASE{"insertionMinus6", [](auto& r) { r.insertionOutputVolume = -6.0; }, v1_2_0, 5, "10", ""},
        COMMON_CASE{"drawbar1", [](auto& r) { r.setup.drawbar1 = 3; }, v1_2_0, 12, "03", ""},
        COMMON_CASE{"drawbar16Of12", [](auto& r) { r.setup.drawbar16 = 12; }, v1_2_0, 20, "08",
                    "drawbar16: Rounded to the range. (0..8)"},
        COMMON_CASE{"drawbar4OfMinus1", [](auto& r) { r.setup.drawbar4 = static_cast<std::uint8_t>(-1); }, v1_2_0,
                    17, "08", "drawbar4: Rounded to the range. (0..8)"},
        COMMON_CASE{"attack4Of9", [](auto& r) { r.setup.attack4 = 9; }, v1_2_0, 23, "08",
                    "attack4: Rounded to the range. (0..8)"},
        COMMON_CASE{"response", [](auto& r) { r.setup.response = 5; }, v1_2_0, 25, "05", ""},
        COMMON_CASE{"attackModeOff", [](auto& r) { r.setup.attackMode = false; }, v1_2_0, 26, "00", ""},
        COMMON_CASE{"waveVariation", [](auto& r) { r.setup.waveVariation = 7; }, v1_2_0, 27, "03", ""},
        COMMON_CASE{"setupVolume200", [](auto& r) { r.setup.volume = 200; }, v1_2_0, 28, "08",
                    "volume: Rounded to the range. (0..8)"},
        COMMON_CASE{"fixReleaseRate", [](auto& r) { r.setup.fixReleaseRate = true; }, v1_2_0, 29, "02", ""},
        COMMON_CASE{"toneWheelCountType2", [](auto& r) { r.setup.toneWheelCountType = 2; }, v1_2_0, 29, "00", ""},
        COMMON_CASE{"toneWheelCountType3", [](auto& r) { r.setup.toneWheelCountType = 3; }, v1_2_0, 29, "01", ""},
        COMMON_CASE{"percussionMinus3", [](auto& r) { r.setup.percussionLevelAdjustment = -3.0; }, v1_2_0, 30, "08",
                    ""},
        COMMON_CASE{"percussionPositive", [](auto& r) { r.setup.percussionLevelAdjustment = 1.0; }, v1_2_0, 30, "00",
                    "percussionLevelAdjustment: Rounded to the range. (0..16)"},
        COMMON_CASE{"percussionNaN", [](auto& r) { r.setup.percussionLevelAdjustment = notANumber; }, v1_2_0, 30,
                    "00", "percussionLevelAdjustment: Rounded to the range. (0..16)"},
        COMMON_CASE{"percussionMinusInfinity", [](auto& r) { r.setup.percussionLevelAdjustment = -infinity; },
                    v1_2_0, 30, "10", "percussionLevelAdjustment: Rounded to the range. (0..16)"},
        COMMON_CASE{"setupBefore1_2_0",
                    [](auto& r) {
                        // All three values would show up at offsets 29 and 30 in 1.2.0. For 1.1.0
                        // both bytes stay zero.
                        r.setup.fixReleaseRate = true;
                        r.setup.toneWheelCountType = 1;
                        // Positive and so out of range, yet no notice is expected: a field that
                        // the target version does not carry is not range-checked either.
                        r.setup.percussionLevelAdjustment = 9.0;
                    },
                    v1_1_0, 29, "00 00", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An element that is disabled stays in the voice but is not output, so it must not be counted.
// Three elements with one disabled give a count of 2.
TEST_F(ORGAN_FLUTE_VOICE, ElementCountCountsOutputElementsOnly)
{
    for (int number : {0, 1, 2}) {
        Common().CreateVoiceElement(number);
    }
    Element(1).GetData().elementEnable = false;
    // Cuts out offsets 10 and 11, the two bytes that hold the count.
    auto countOf = [this](const UVF_BINARY_SETTING& setting) {
        const auto bytes = CommonRecord(setting);
        return std::vector<unsigned char>(bytes.begin() + 10, bytes.begin() + 12);
    };
    EXPECT_EQ(countOf(Setting(ENDIAN_BIG, v1_1_0)), HexBytes("00 02"));
    EXPECT_EQ(countOf(Setting(ENDIAN_LITTLE, v1_1_0)), HexBytes("02 00"));
    // Before 1.1.0 the count is a single byte at offset 11 with a zero before it, so little-endian
    // output does not swap it. From 1.1.0 on it is a 16-bit number that follows the byte order, as
    // the line above shows.
    EXPECT_EQ(countOf(Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION::Version1_0_0())), HexBytes("00 02"));
}

// A one-byte count cannot hold 300. Instead of limiting the number, which would make the record
// disagree with the elements, the conversion throws.
TEST_F(ORGAN_FLUTE_VOICE, MoreThan255ElementsBefore1_1_0AreRefusedBeforeAnythingIsWritten)
{
    for (int number = 0; number < 300; ++number) {
        Common().CreateVoiceElement(number);
    }
    std::ostringstream stream;
    try {
        Common().MakeBinOfVoiceCommon(stream, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0()));
        FAIL() << "no error";
    } catch (const MESSAGE_ERROR& error) {
        EXPECT_EQ(error.what(), elementCountMessage);
    }
    // The count has to be checked before the first byte goes out, otherwise the caller would be
    // left with the start of a record in its stream.
    EXPECT_TRUE(stream.str().empty());
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].level, VMSG_ERROR);
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_COMMON);
    EXPECT_EQ(sink.Messages()[0].message, elementCountMessage);

    // The failed attempt leaves the common usable. With a 16-bit count the same 300 elements fit:
    // 300 is 1 * 256 + 44, which is 01 2C.
    const auto bytes = CommonRecord(Setting(ENDIAN_BIG, v1_1_0));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 10, bytes.begin() + 12), HexBytes("01 2C"));
}

// ---- Convertibility ---------------------------------------------------------------------------

struct CONVERTIBLE_CASE {
    const char* name;
    std::function<void(VOICE_COMMON_ORGAN_FLUTE&)> set;
    UVF_BINARY_VERSION version;
    bool convertible;
};

class CONVERTIBLE : public ORGAN_FLUTE_VOICE, public ::testing::WithParamInterface<CONVERTIBLE_CASE> {};

// The voice must give the same answer as its common, so a reason found deep in an element or the
// setup has to reach the top.
TEST_P(CONVERTIBLE, ByBinaryVersion)
{
    GetParam().set(Common());
    EXPECT_EQ(Common().IsConvertible(GetParam().version), GetParam().convertible);
    EXPECT_EQ(voice.IsConvertible(BIN_TYPE_TGQ2, GetParam().version), GetParam().convertible);
}

// Adapts a function on the setup to one on the common. The function is captured by value because
// the returned lambda outlives this call.
auto SetupOf(std::function<void(UVF_ORGAN_FLUTE_SETUP&)> set)
{
    return [set](VOICE_COMMON_ORGAN_FLUTE& common) { set(common.GetData().setup); };
}

// Element 0 with a second filter type that binary 1.2.3 introduced; `enabled` decides whether
// the element goes out.
auto NewFilterTypeInElement(bool enabled)
{
    return [enabled](VOICE_COMMON_ORGAN_FLUTE& common) {
        common.CreateVoiceElement(0);
        auto& element = common.VsfVoiceElement(0);
        element.GetData().elementEnable = enabled;
        // Cast from a number, and set after the element's block has been fetched for editing; the
        // element must exist before this step.
        element.EditFltBlock().dcf2FilterType = static_cast<UVF_FILTER_TYPE>(22);
    };
}

// Numbers the elements from 0 without gaps. They keep their default enabled state, so all of them
// count towards the limit.
auto Elements(int count)
{
    return [count](VOICE_COMMON_ORGAN_FLUTE& common) {
        for (int number = 0; number < count; ++number) {
            common.CreateVoiceElement(number);
        }
    };
}

// Convertible means that nothing would be lost. The values are tested and not the resulting bytes:
// tone wheel type 2 writes a zero byte in 1.2.0 but still blocks 1.1.0. A percussion level of
// -1e-7 counts as zero and passes, while NaN does not. An unsupported filter type in a disabled
// element is no obstacle, since that element is not output.
INSTANTIATE_TEST_SUITE_P(
    Versions, CONVERTIBLE,
    ::testing::Values(
        CONVERTIBLE_CASE{"defaultTo1_0_0", [](auto&) {}, UVF_BINARY_VERSION::Version1_0_0(), true},
        CONVERTIBLE_CASE{"fixReleaseRateTo1_1_0", SetupOf([](auto& s) { s.fixReleaseRate = true; }), v1_1_0, false},
        CONVERTIBLE_CASE{"fixReleaseRateTo1_2_0", SetupOf([](auto& s) { s.fixReleaseRate = true; }), v1_2_0, true},
        CONVERTIBLE_CASE{"toneWheel2To1_1_0", SetupOf([](auto& s) { s.toneWheelCountType = 2; }), v1_1_0, false},
        CONVERTIBLE_CASE{"percussionTo1_1_0", SetupOf([](auto& s) { s.percussionLevelAdjustment = -3.0; }), v1_1_0,
                         false},
        CONVERTIBLE_CASE{"percussionTo1_2_0", SetupOf([](auto& s) { s.percussionLevelAdjustment = -3.0; }), v1_2_0,
                         true},
        CONVERTIBLE_CASE{"nearlyNoPercussionTo1_1_0", SetupOf([](auto& s) { s.percussionLevelAdjustment = -1e-7; }),
                         v1_1_0, true},
        CONVERTIBLE_CASE{"percussionNaNTo1_1_0", SetupOf([](auto& s) { s.percussionLevelAdjustment = notANumber; }),
                         v1_1_0, false},
        CONVERTIBLE_CASE{"newFilterTypeTo1_2_2", NewFilterTypeInElement(true), UVF_BINARY_VERSION::Version1_2_2(),
                         false},
        CONVERTIBLE_CASE{"newFilterTypeTo1_2_3", NewFilterTypeInElement(true), UVF_BINARY_VERSION::Version1_2_3(),
                         true},
        CONVERTIBLE_CASE{"newFilterTypeOfASilentElement", NewFilterTypeInElement(false),
                         UVF_BINARY_VERSION::Version1_2_2(), true},
        CONVERTIBLE_CASE{"300ElementsTo1_0_0", Elements(300), UVF_BINARY_VERSION::Version1_0_0(), false},
        CONVERTIBLE_CASE{"300ElementsTo1_1_0", Elements(300), v1_1_0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Element and bank -------------------------------------------------------------------------

TEST_F(ORGAN_FLUTE_VOICE, ElementRecordThenItsBlocksThenItsBanks)
{
    Common().CreateVoiceElement(0);
    // Marks the trigger as belonging to the banks, so the element no longer writes its own.
    // Without a bank, no trigger would appear in the expected tail.
    Element(0).GetData().bankEnable[KindIndex(BLOCK_KIND::Trg)] = true;
    Element(0).EnsureElementBank(0);
    for (ENDIAN_TYPE endian : {ENDIAN_BIG, ENDIAN_LITTLE}) {
        std::ostringstream stream;
        const std::uint32_t size = Element(0).MakeBin(stream, Setting(endian));
        // The sum below comes to 200 bytes. The banks follow all of the element's own blocks, so
        // the bank's range and trigger are the last 8 bytes.
        const std::vector<unsigned char> bytes = BytesOf(stream.str());
        // The header with the trigger moved into one bank, the element's own oscillator, pan,
        // LFO, pitch, amplitude and filter, then the bank: its range and its trigger.
        EXPECT_EQ(size, 12u + 4 + 4 + 28 + 32 + 32 + 80 + 4 + 4);
        // Fatal on purpose: the ranges taken below from both ends need a record of the full
        // length.
        ASSERT_EQ(bytes.size(), size);
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 12),
                  HexBytes("00 40 00 00 7F 00 7F 01 40 00 00 01"));
        EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 8, bytes.end()), HexBytes("7F 00 7F 01 00 00 00 00"));
        // The size is also available without writing and must agree with what was written.
        EXPECT_EQ(Element(0).GetBinByteSize(Setting(endian)), size);
    }
}

TEST_F(ORGAN_FLUTE_VOICE, ElementAndBanksWriteTheirTypesInOrder)
{
    Common().CreateVoiceElement(0);
    // Bank 3 is created before bank 0, so the order in the text shows that banks are sorted by
    // number and not by creation.
    Element(0).EnsureElementBank(3).GetData().bankEnable = false;
    Element(0).EnsureElementBank(0);
    const std::string text = WrittenVoice(voice);
    EXPECT_NE(text.find("<voiceElement number=\"0\" xsi:type=\"uvf:VOICE_ELEMENT_ORGAN_FLUTE\""), std::string::npos)
        << text;
    const std::size_t bank0 = text.find("<elementBank xsi:type=\"uvf:ELEMENT_BANK_ORGAN_FLUTE\" number=\"0\">");
    const std::size_t bank3 = text.find("<elementBank xsi:type=\"uvf:ELEMENT_BANK_ORGAN_FLUTE\" number=\"3\">");
    ASSERT_NE(bank0, std::string::npos) << text;
    ASSERT_NE(bank3, std::string::npos) << text;
    EXPECT_LT(bank0, bank3);
    const std::size_t off = text.find("<bankEnable>OFF</bankEnable>");
    EXPECT_GT(off, bank3) << "only the disabled bank writes its flag";
    // The flag comes after the velocity limits of its bank. Bank 0 is enabled, which is the
    // default, and so writes no flag.
    EXPECT_LT(text.find("</velocityLimitLo>", bank3), off);
    EXPECT_EQ(text.find("<bankEnable>", off + 1), std::string::npos);
}

// ---- Documents --------------------------------------------------------------------------------

TEST_F(ORGAN_FLUTE_VOICE, TypeFirstThenCommonWithItsSetupLast)
{
    const std::string text = WrittenVoice(voice);
    EXPECT_LT(text.find("<voiceType>ORGAN_FLUTE</voiceType>"), text.find("<voiceCommon"));
    EXPECT_NE(text.find("xsi:type=\"uvf:VOICE_COMMON_ORGAN_FLUTE\""), std::string::npos);
    // The setup follows the common's own values.
    EXPECT_LT(text.find("<insertionOutputVolume>"), text.find("<organFluteSetup>"));
    EXPECT_NE(text.find("<drawbar8>8</drawbar8>"), std::string::npos);
    EXPECT_NE(text.find("<percussionLevelAdjustment>"), std::string::npos);
}

TEST_F(ORGAN_FLUTE_VOICE, AMissingSetupKeepsItsDefaultsAndNamesAreCaseSensitive)
{
    // The child is spelled with a capital S, so it does not match and is passed over. The sustain
    // mode keeps its default and the load still succeeds.
    const std::unique_ptr<VSF_VOICE> read = Read(Document("1.13", "<SustainMode>PF_DAMPER</SustainMode>"));
    ASSERT_NE(read, nullptr);
    // Compares the exact dynamic type, so a derived or different voice would fail here. This also
    // makes the static cast below valid.
    ASSERT_EQ(std::type_index(typeid(*read)), std::type_index(typeid(VSF_VOICE_ORGAN_FLUTE)));
    const auto& common = static_cast<const VSF_VOICE_ORGAN_FLUTE&>(*read).VoiceCommon();
    EXPECT_EQ(common.sustainMode, SUS_MODE_SUSTAIN_RATE);
    EXPECT_TRUE(common.portamentoFingered);
    EXPECT_TRUE(common.setup == UVF_ORGAN_FLUTE_SETUP());
    EXPECT_EQ(common.setup.drawbar8, 8);
    EXPECT_EQ(common.setup.volume, 8);
    EXPECT_TRUE(common.setup.attackMode);
}

// A known child with an unreadable value ends the load with an exception, unlike an unknown child,
// which is skipped. The error must be sent once, although the setup is read as part of the common
// and the common as part of the voice.
TEST_F(ORGAN_FLUTE_VOICE, ABadSetupValueFailsTheLoadNamingTheChildOnce)
{
    EXPECT_THROW(Read(Document("1.13", "<organFluteSetup><drawbar2>2</drawbar2><drawbar4>loud</drawbar4>"
                                       "</organFluteSetup>")),
                 std::invalid_argument);
    std::vector<std::string> errors;
    // Only errors are collected, so messages of other levels do not disturb the comparison.
    for (const VMSG& message : sink.Messages()) {
        if (message.level == VMSG_ERROR) {
            errors.push_back(message.message);
            EXPECT_EQ(message.code, MSGCODE::VOICE_COMMON);
        }
    }
    EXPECT_EQ(errors, std::vector<std::string>{"drawbar4: Invalid value."});
}

// A version 1.1 document with the older spellings of the oscillator and the LFO, and an amplitude
// depth written as a positive attenuation.
const std::string oldDocument = Document(
    "1.1",
    "<volume>-3</volume><insertionInputVolume>6</insertionInputVolume>"
    "<voiceElement number=\"2\" xsi:type=\"uvf:VOICE_ELEMENT_ORGAN_FLUTE\"><name>flute</name>"
    "<blockComposition>"
    "<oscillatorBlock xsi:type=\"uvf:OSCILLATOR_BLOCK_ORGAN_FLUTE\"><waveformFile>a.wav</waveformFile>"
    "<waveformNum>2</waveformNum></oscillatorBlock>"
    "<triggerBlock xsi:type=\"uvf:TRIGGER_BLOCK_ORGAN_FLUTE\"><drawbarSound>ON</drawbarSound></triggerBlock>"
    "<lfoBlock xsi:type=\"uvf:LFO_BLOCK_ORGAN_FLUTE\"><amDepth>3.0</amDepth><amEGEnalbe>OFF</amEGEnalbe></lfoBlock>"
    "</blockComposition></voiceElement>"
    "<organFluteSetup><drawbar16>8</drawbar16><percussionLevelAdjustment>-1.5</percussionLevelAdjustment>"
    "<unknown><x/></unknown><attackMode>OFF</attackMode></organFluteSetup>");

// Old names and signs are converted once, on reading. Writing uses the current names, and reading
// that text again must not flip a sign a second time.
TEST_F(ORGAN_FLUTE_VOICE, OldDocumentReadsAndIsWrittenBackInTheCurrentSpelling)
{
    const std::unique_ptr<VSF_VOICE> read = Read(oldDocument);
    ASSERT_NE(read, nullptr);
    auto& organ = dynamic_cast<VSF_VOICE_ORGAN_FLUTE&>(*read);
    EXPECT_EQ(organ.VoiceType(), VOICE_TYPE_ORGAN_FLUTE);
    const auto& common = organ.VoiceCommon();
    // The plain volume keeps its sign; the insertion input volume below turns from 6 into -6.
    EXPECT_EQ(common.volume, -3.0);
    EXPECT_EQ(common.insertionInputVolume, -6.0) << "documents before 1.7 change the sign";
    EXPECT_EQ(common.setup.drawbar16, 8);
    EXPECT_EQ(common.setup.percussionLevelAdjustment, -1.5);
    EXPECT_FALSE(common.setup.attackMode) << "read on after an unknown child";
    EXPECT_EQ(organ.ElementOscBlock(2).waveformFilePath, "a.wav");
    EXPECT_EQ(organ.GetWaveformNumElementOscBlock(2), 2);
    EXPECT_TRUE(organ.ElementTrgBlock(2).drawbarSound);
    // The positive attenuation 3.0 of the old document becomes a level of -3.0.
    EXPECT_EQ(organ.ElementLfoBlock(2).amDepth, -3.0);
    EXPECT_FALSE(organ.ElementLfoBlock(2).amEGEnable);

    const std::string text = WrittenVoice(organ);
    EXPECT_NE(text.find("<waveformFilePath>a.wav</waveformFilePath>"), std::string::npos) << text;
    EXPECT_NE(text.find("<amEGEnable>OFF</amEGEnable>"), std::string::npos);
    EXPECT_EQ(text.find("<waveformFile>"), std::string::npos);
    // The misspelled name is accepted on reading but must not be written.
    EXPECT_EQ(text.find("amEGEnalbe"), std::string::npos);

    const std::unique_ptr<VSF_VOICE> again = Read(text);
    ASSERT_NE(again, nullptr);
    ExpectSameVoice(organ, dynamic_cast<const VSF_VOICE_ORGAN_FLUTE&>(*again));
    std::ostringstream lfo;
    dynamic_cast<VSF_VOICE_ORGAN_FLUTE&>(*again)
        .VsfVoiceCommon()
        .VsfVoiceElement(2)
        .VsfBlockComposition()
        .VsfBlock(BLOCK_KIND::Lfo)
        .MakeBin(lfo, Setting(ENDIAN_BIG));
    // An attenuation of 3 dB in steps of 0.375 dB is 8. The conversion runs on the voice that was
    // read twice, so a sign flipped again would show in this byte.
    EXPECT_EQ(static_cast<unsigned char>(lfo.str().at(19)), 8) << "-3 dB";
}

// ---- Clones and copies ------------------------------------------------------------------------

TEST_F(ORGAN_FLUTE_VOICE, CloneIsDeepAndIndependent)
{
    Common().GetData().setup.drawbar1 = 4;
    Common().CreateVoiceElement(0);
    // Hands the filter to the banks, so the cutoff set next lives in bank 1.
    Element(0).GetData().bankEnable[KindIndex(BLOCK_KIND::Flt)] = true;
    Element(0).EnsureElementBank(1).VsfBlockComposition().EnsureFltBlock<UVF_FILTER_BLOCK_ORGAN_FLUTE>().dcfCutoff =
        880.0;
    voice.CreateWaveform(0);
    voice.SetWaveformNumElementOscBlock(0, 0);

    const std::unique_ptr<VSF_VOICE> copy = voice.Clone();
    auto& clone = dynamic_cast<VSF_VOICE_ORGAN_FLUTE&>(*copy);
    EXPECT_EQ(clone.VoiceType(), VOICE_TYPE_ORGAN_FLUTE);
    ExpectSameVoice(voice, clone);
    EXPECT_TRUE(clone.HasWaveform(0));

    clone.EnsureVoiceCommon().setup.drawbar1 = 0;
    clone.SetWaveformNumElementOscBlock(0, 9);
    clone.VsfVoiceCommon().VsfVoiceElement(0).VsfElementBank(1).VsfBlockComposition()
        .FltBlock<UVF_FILTER_BLOCK_ORGAN_FLUTE>().dcfCutoff = 440.0;
    clone.VsfVoiceCommon().VsfVoiceElement(0).VsfElementBank(1).GetData().noteLimitLo = 60;
    EXPECT_EQ(Common().GetData().setup.drawbar1, 4);
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), 0);
    EXPECT_EQ(Element(0).VsfElementBank(1).VsfBlockComposition().FltBlock<UVF_FILTER_BLOCK_ORGAN_FLUTE>().dcfCutoff,
              880.0);
    EXPECT_EQ(Element(0).VsfElementBank(1).GetData().noteLimitLo, 0);
}

// Each hands a factory, voice or block an object of the EKB normal type.
struct BAD_CAST_CASE {
    const char* name;
    std::function<void(VSF_VOICE_ORGAN_FLUTE&)> act;
    std::uint32_t code;
};

class BAD_CAST : public ORGAN_FLUTE_VOICE, public ::testing::WithParamInterface<BAD_CAST_CASE> {};

// The mismatch is thrown as a bare error code and also sent as one fatal message.
TEST_P(BAD_CAST, AnObjectOfAnotherTypeRaises4099)
{
    try {
        GetParam().act(voice);
        FAIL() << "no error";
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_BAD_CAST);
    }
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].message, "Bad cast.");
    EXPECT_EQ(sink.Messages()[0].level, VMSG_FATAL);
    EXPECT_EQ(sink.Messages()[0].code, GetParam().code);
}

// The rows cover factories copying a foreign object, a common offered to the voice, records
// assigned to a foreign type, and a typed accessor asked for the wrong block type.
INSTANTIATE_TEST_SUITE_P(
    Objects, BAD_CAST,
    ::testing::Values(
        BAD_CAST_CASE{"oscillatorCopy",
                      [](auto&) { BLOCK_FACTORY_DERIVED<OSCILLATOR_BLOCK_ORGAN_FLUTE>().CreateCopy(OSCILLATOR_BLOCK_EKB_NORMAL()); },
                      MSGCODE::OSCILLATOR_BLOCK},
        BAD_CAST_CASE{"triggerCopy",
                      [](auto&) { BLOCK_FACTORY_DERIVED<TRIGGER_BLOCK_ORGAN_FLUTE>().CreateCopy(TRIGGER_BLOCK_EKB_NORMAL()); },
                      MSGCODE::TRIGGER_BLOCK},
        BAD_CAST_CASE{"compositionCopy",
                      [](auto&) {
                          BLOCK_COMPOSITION_FACTORY_DERIVED<BLOCK_COMPOSITION_ORGAN_FLUTE>().CreateCopy(
                              BLOCK_COMPOSITION_EKB_NORMAL(false));
                      },
                      MSGCODE::BLOCK_COMPOSITION},
        BAD_CAST_CASE{"elementCopy",
                      [](auto&) {
                          VOICE_ELEMENT_FACTORY_DERIVED<VOICE_ELEMENT_ORGAN_FLUTE>().CreateCopy(VOICE_ELEMENT_EKB_NORMAL());
                      },
                      MSGCODE::VOICE_ELEMENT},
        BAD_CAST_CASE{"newCommon", [](auto& voice) { voice.NewCommon(VOICE_COMMON_EKB_NORMAL()); },
                      MSGCODE::VOICE_COMMON},
        BAD_CAST_CASE{"commonRecord",
                      [](auto& voice) { voice.VsfVoiceCommon().SetData(UVF_VOICE_COMMON_EKB_NORMAL()); },
                      MSGCODE::VOICE_COMMON},
        BAD_CAST_CASE{"triggerRecord", [](auto&) { TRIGGER_BLOCK_ORGAN_FLUTE().SetData(UVF_TRIGGER_BLOCK_EKB_NORMAL()); },
                      MSGCODE::TRIGGER_BLOCK},
        BAD_CAST_CASE{"typedAccessor",
                      [](auto& voice) {
                          // The element has to exist first. Otherwise the accessor would fail with
                          // the error for a missing element before it could compare block types.
                          voice.VsfVoiceCommon().CreateVoiceElement(0);
                          // The `template` keyword is required because the lambda's parameter type
                          // is deduced.
                          voice.template ElementBlock<UVF_PAN_BLOCK_EKB_NORMAL>(0, BLOCK_KIND::Pan);
                      },
                      MSGCODE::PAN_BLOCK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ORGAN_FLUTE_VOICE, CopiesWithinTheTypeAreDeep)
{
    Common().CreateVoiceElement(0);
    Element(0).EditTrgBlock().noiseSound = true;
    // The factory returns the base type, so the block is checked below through the typed accessor
    // of the copy.
    const std::unique_ptr<VOICE_ELEMENT> copy = VOICE_ELEMENT_FACTORY_DERIVED<VOICE_ELEMENT_ORGAN_FLUTE>().CreateCopy(Element(0));
    const std::unique_ptr<VOICE_COMMON> common = voice.NewCommon(Common());
    // Changed only after both copies were made; a copy sharing the trigger block would now read
    // false.
    Element(0).EditTrgBlock().noiseSound = false;
    EXPECT_TRUE(copy->VsfBlockComposition().TrgBlock<UVF_TRIGGER_BLOCK_ORGAN_FLUTE>().noiseSound);
    EXPECT_TRUE(common->VsfVoiceElement(0).VsfBlockComposition().TrgBlock<UVF_TRIGGER_BLOCK_ORGAN_FLUTE>().noiseSound);
}

// ---- Accessors --------------------------------------------------------------------------------

TEST_F(ORGAN_FLUTE_VOICE, ReadingAccessorsThrow4097ForWhatIsMissing)
{
    // A const reference selects read access, which cannot create what is absent.
    const VSF_VOICE_ORGAN_FLUTE& reader = voice;
    try {
        reader.ElementOscBlock(3);
        FAIL() << "no error";
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_NOT_EXIST);
    }
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].message, "Not exist.");
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_ELEMENT);
    EXPECT_FALSE(Common().HasVoiceElement(3)) << "reading creates nothing";

    VSF_VOICE_ORGAN_FLUTE empty(files);
    const VSF_VOICE_ORGAN_FLUTE& emptyReader = empty;
    EXPECT_THROW(emptyReader.ElementOscBlock(0), ERRCODE);
    EXPECT_EQ(sink.Messages().back().code, MSGCODE::VOICE_COMMON);
    // Ensuring a block builds every missing level above it, so it works on a voice with nothing in
    // it. The new oscillator has no waveform, shown as -1.
    EXPECT_EQ(empty.EnsureElementOscBlock(4).waveformNum, -1) << "created with the common and the element";
    EXPECT_TRUE(empty.VsfVoiceCommon().HasElementOscBlock(4));
}

// Deleting a block discards its values. The recreated one has the defaults, not the pan of 0.5 set
// before.
TEST_F(ORGAN_FLUTE_VOICE, EnsureAccessorRecreatesADeletedBlock)
{
    Common().CreateVoiceElement(0);
    Element(0).EditPanBlock().pan = 0.5;
    Element(0).DeletePanBlock();
    EXPECT_THROW(static_cast<const VSF_VOICE_ORGAN_FLUTE&>(voice).ElementPanBlock(0), ERRCODE);
    EXPECT_TRUE(voice.EnsureElementPanBlock(0) == UVF_PAN_BLOCK_ORGAN_FLUTE());
    EXPECT_TRUE(Element(0).HasBlock(BLOCK_KIND::Pan));
}

// The binding is a plain number and -1 means none. Reading gives -1 when the element or its
// oscillator is missing, instead of throwing as the block accessors do. Setting returns false
// without an element and does not check that the waveform exists.
TEST_F(ORGAN_FLUTE_VOICE, OscillatorWaveformBinding)
{
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), -1);
    EXPECT_FALSE(voice.SetWaveformNumElementOscBlock(0, 3));
    EXPECT_FALSE(Common().HasVoiceElement(0)) << "binding creates nothing";
    Common().CreateVoiceElement(0);
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), -1) << "a new oscillator plays none";
    EXPECT_TRUE(voice.SetWaveformNumElementOscBlock(0, 77)) << "no waveform 77 is needed";
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), 77);
    EXPECT_TRUE(voice.SetWaveformNumElementOscBlock(0, -1));
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), -1);
    Element(0).DeleteOscBlock();
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), -1);
    // Asking for the number after the deletion must not bring the oscillator back.
    EXPECT_FALSE(Element(0).HasBlock(BLOCK_KIND::Osc));
}

// ---- A stream that fails ----------------------------------------------------------------------

// A string buffer that takes `capacity` bytes and refuses the rest.
class SHORT_BUFFER final : public std::stringbuf {
public:
    explicit SHORT_BUFFER(std::streamoff capacity) : std::stringbuf(std::ios::out), capacity_(capacity) {}

protected:
    // Takes as much as still fits and returns that count. With 2 bytes of room, a write of 4
    // stores 2 and returns 2.
    std::streamsize xsputn(const char* bytes, std::streamsize count) override
    {
        return std::stringbuf::xsputn(bytes, std::min<std::streamsize>(count, Room()));
    }
    // Reached when a single character finds no space in the buffer. Returning end-of-file refuses
    // it, otherwise the base class grows the buffer.
    int_type overflow(int_type c) override { return Room() > 0 ? std::stringbuf::overflow(c) : traits_type::eof(); }

private:
    // Derives the space left from the current write position, so no separate counter has to be
    // kept in step. The result does not go below zero.
    std::streamsize Room()
    {
        const std::streamoff at = pubseekoff(0, std::ios::cur, std::ios::out);
        return static_cast<std::streamsize>(std::max<std::streamoff>(0, capacity_ - at));
    }

    std::streamoff capacity_;
};

TEST_F(ORGAN_FLUTE_VOICE, AFailingStreamFailsTheImageAndTheRecord)
{
    Common().CreateVoiceElement(0);
    // The exact size serves as the limit: a buffer of this capacity must succeed, and one byte
    // less must fail.
    const std::uint32_t whole = voice.GetBinByteSize(Setting(ENDIAN_BIG));
    {
        SHORT_BUFFER room(whole);
        std::ostream stream(&room);
        EXPECT_EQ(voice.MakeBin(stream, Setting(ENDIAN_BIG)), whole);
    }
    // The limits cut the image near its start, further in and just before its last byte. The
    // result is 0 in each case and not the number of bytes that got through, so callers can test
    // for zero alone.
    for (std::streamoff capacity : {std::streamoff{20}, std::streamoff{100}, std::streamoff{whole - 1}}) {
        SHORT_BUFFER room(capacity);
        std::ostream stream(&room);
        EXPECT_EQ(voice.MakeBin(stream, Setting(ENDIAN_BIG)), 0u) << capacity;
    }
    // The same rule holds for a single block: the trigger record takes 4 bytes, so room for 2 cuts
    // it in the middle.
    SHORT_BUFFER room(2);
    std::ostream stream(&room);
    TRIGGER_BLOCK_ORGAN_FLUTE trigger;
    EXPECT_EQ(trigger.MakeBin(stream, Setting(ENDIAN_BIG)), 0u) << "half a record is no record";
}

} // namespace
} // namespace VSF::TEST::organ_flute_voice_test
