// What HA, XA and RZ absolute voice share (types/ha/family.h), for each of the three types:
// identity, new elements and banks, the bank record and its clamps, copies and clones, checked
// record classes, the oscillator, amplitude and pan blocks (golden records in both byte
// orders, clamps, reading errors, UVF round trips), and a stream that fails.

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/ha/ha_voice.h"
#include "crateloom/vsf/types/rz_absolute_voice/rz_absolute_voice.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/types/xa/xa_voice.h"
#include "crateloom/vsf/uvf_text.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/voice_documents.h"

namespace VSF::TEST::family_test {
namespace {

// Used to check that a value which fails every ordered comparison still ends up as a defined byte.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// One voice type of the family, and another one whose records it must refuse.
struct HA_TYPE {
    using VOICE = VSF_VOICE_HA;
    using TRAITS = HA_TRAITS;
    using OTHER_OSCILLATOR = UVF_OSCILLATOR_BLOCK_XA;
    using OTHER_OSCILLATOR_BLOCK = OSCILLATOR_BLOCK_XA;
    using OTHER_AMPLITUDE = UVF_AMPLITUDE_BLOCK_XA;
    // The expected values are spelled out here instead of being read from the traits, so a wrong
    // trait makes a test fail.
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_HA;
    static constexpr const char* text = "HA";
    static constexpr const char* suffix = "HA";
};
struct XA_TYPE {
    using VOICE = VSF_VOICE_XA;
    using TRAITS = XA_TRAITS;
    using OTHER_OSCILLATOR = UVF_OSCILLATOR_BLOCK_HA;
    using OTHER_OSCILLATOR_BLOCK = OSCILLATOR_BLOCK_HA;
    using OTHER_AMPLITUDE = UVF_AMPLITUDE_BLOCK_RZ_ABSOLUTE_VOICE;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_XA;
    // The voiceType text and the suffix of the record names are separate strings; this type is the
    // one where they share nothing, so a test that mixes them up fails here.
    static constexpr const char* text = "PRIME_ARTIC";
    static constexpr const char* suffix = "XA";
};
// Its refused amplitude record comes from HA while its refused oscillator comes from XA, so the
// three types cross-check one another.
struct RZ_TYPE {
    using VOICE = VSF_VOICE_RZ_ABSOLUTE_VOICE;
    using TRAITS = RZ_ABSOLUTE_VOICE_TRAITS;
    using OTHER_OSCILLATOR = UVF_OSCILLATOR_BLOCK_XA;
    using OTHER_OSCILLATOR_BLOCK = OSCILLATOR_BLOCK_XA;
    using OTHER_AMPLITUDE = UVF_AMPLITUDE_BLOCK_HA;
    static constexpr UVF_VOICE_TYPE voiceType = VOICE_TYPE_RZ_ABSOLUTE_VOICE;
    static constexpr const char* text = "RZ_ABSOLUTE_VOICE";
    static constexpr const char* suffix = "RZ_ABSOLUTE_VOICE";
};

// Runs each typed test once per family type with fresh members. The base class depends on TYPE,
// which is why the tests reach members through this-> and aliases through TestFixture.
template <class TYPE>
class FAMILY_TYPE : public ::testing::Test {
protected:
    using VOICE = typename TYPE::VOICE;
    using TRAITS = typename TYPE::TRAITS;
    using COMMON = typename VOICE::COMMON;
    using ELEMENT = typename COMMON::ELEMENT;
    using BANK = FAMILY_BANK<TRAITS>;
    using OSC = FAMILY_OSCILLATOR<TRAITS>;
    using PAN = FAMILY_PAN<TRAITS>;
    using AMP = EKB_AMPLITUDE<TRAITS>;

    // The types must be registered before a test reads a document, because the factory picks the
    // voice class from that registration. This runs before each test, so registering again has to
    // be harmless.
    void SetUp() override {
        RegisterVoiceTypes();
        voice.CreateVoiceCommon();
    }

    // Relies on the common created in SetUp; the tests build a separate voice when they need one
    // without a common.
    COMMON& Common() { return voice.VsfVoiceCommon(); }
    ELEMENT& Element(int number) { return Common().VsfVoiceElement(number); }
    // Builds the record name the way the documents spell it: Name("PAN_BLOCK") gives
    // "uvf:PAN_BLOCK_HA" for HA.
    static std::string Name(const char* kind) {
        return std::string("uvf:") + kind + "_" + TYPE::suffix;
    }

    // Declared first so that it is there before the voice exists and outlives it. A test that
    // creates another CAPTURING_MESSENGER checks its messages on that inner one.
    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    // Built with a reference to files, so files must stay declared above it.
    VOICE voice{files};
};

using TYPES = ::testing::Types<HA_TYPE, XA_TYPE, RZ_TYPE>;
TYPED_TEST_SUITE(FAMILY_TYPE, TYPES);

// ---- Identity and the voice document ----------------------------------------------------------

TYPED_TEST(FAMILY_TYPE, NamesItsTypeAndItsNodesInTheDocumentAndReadsItBack) {
    EXPECT_EQ(this->voice.VoiceType(), TypeParam::voiceType);
    this->Common().CreateVoiceElement(0);
    // EnsureElementBank creates bank 2 on demand, so the document gets a bank node without a
    // separate create call.
    this->Element(0).EnsureElementBank(2).GetData().noteLimitLo = 36;
    this->Element(0).EditAmpBlock().initialHoldTime = 120;
    this->Element(0).EditPanBlock().pan = -0.25;
    const std::string text = WrittenVoice(this->voice);
    // Checks for the pieces separately, so the test does not depend on indentation or on where the
    // nodes stand.
    for (const std::string& part : {"<voiceType>" + std::string(TypeParam::text) + "</voiceType>",
                                    "xsi:type=\"" + this->Name("VOICE_COMMON") + "\"",
                                    "xsi:type=\"" + this->Name("VOICE_ELEMENT") + "\"",
                                    "xsi:type=\"" + this->Name("ELEMENT_BANK") + "\"",
                                    "xsi:type=\"" + this->Name("OSCILLATOR_BLOCK") + "\"",
                                    "xsi:type=\"" + this->Name("AMPLITUDE_BLOCK") + "\"",
                                    "xsi:type=\"" + this->Name("PAN_BLOCK") + "\"",
                                    std::string("<initialHoldTime>120</initialHoldTime>")}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }

    const std::unique_ptr<VSF_VOICE> read = ReadVoice(text, this->files);
    ASSERT_NE(read, nullptr);
    // The cast proves that the factory chose this type's voice class, not merely some voice that
    // can hold the data.
    auto* typed = dynamic_cast<typename TestFixture::VOICE*>(read.get());
    ASSERT_NE(typed, nullptr);
    // Writing the voice just read must give the same text, which catches values that are lost or
    // change spelling on the way.
    EXPECT_EQ(WrittenVoice(*typed), text);
    const auto& element = typed->VsfVoiceCommon().VsfVoiceElement(0);
    EXPECT_TRUE(element.GetData() == this->Element(0).GetData());
    EXPECT_TRUE(element.VsfElementBank(2).GetData() ==
                this->Element(0).VsfElementBank(2).GetData());
    // The trigger and oscillator blocks were left at their defaults, so this also covers blocks
    // nobody edited.
    EXPECT_TRUE(typed->ElementAmpBlock(0) == this->voice.ElementAmpBlock(0));
    EXPECT_TRUE(typed->ElementPanBlock(0) == this->voice.ElementPanBlock(0));
    EXPECT_TRUE(typed->ElementOscBlock(0) == this->voice.ElementOscBlock(0));
    EXPECT_TRUE(typed->ElementTrgBlock(0) == this->voice.ElementTrgBlock(0));
}

TYPED_TEST(FAMILY_TYPE, TheFactoryTakesTheCommonWhateverItsEditableAttribute) {
    // Without the attribute, with ON and with OFF, the same class must be chosen; the types are
    // registered for any value.
    for (const char* editable : {"", " editable=\"ON\"", " editable=\"OFF\""}) {
        const std::string common =
            "<voiceCommon xsi:type=\"" + this->Name("VOICE_COMMON") + "\"" + editable +
            "><voiceElement number=\"3\"><name>e</name></voiceElement></voiceCommon>";
        const std::unique_ptr<VSF_VOICE> read =
            ReadVoice(VoiceDocument(TypeParam::text, common), this->files);
        ASSERT_NE(dynamic_cast<typename TestFixture::VOICE*>(read.get()), nullptr) << editable;
        EXPECT_EQ(read->VoiceType(), TypeParam::voiceType);
        // The element's place comes from its number attribute, not from its position among the
        // children.
        EXPECT_TRUE(read->VsfVoiceCommon().HasVoiceElement(3));
    }
}

TYPED_TEST(FAMILY_TYPE, MakesAWholeBinaryImageHeadedByItsCommonRecord) {
    using TRAITS = typename TestFixture::TRAITS;
    this->Common().CreateVoiceElement(0);
    EXPECT_TRUE(this->voice.IsConvertible(BIN_TYPE_TGQ2, UVF_BINARY_VERSION::LatestVersion()));
    std::ostringstream stream;
    const UVF_BINARY_SETTING setting = Setting(ENDIAN_BIG);
    // The returned size, the bytes in the stream and the size announced beforehand must agree.
    // Anything that places data after this image depends on that.
    const std::uint32_t size = this->voice.MakeBin(stream, setting);
    // An ASSERT, because the checks below index into the stream; the image must be longer than its
    // common record since it holds an element.
    ASSERT_GT(size, TRAITS::commonByteSize);
    EXPECT_EQ(stream.str().size(), size);
    EXPECT_EQ(this->Common().GetBinByteSize(setting), size);
    EXPECT_EQ(static_cast<std::uint8_t>(stream.str()[0]), TRAITS::voiceControlAlgorithm);
    // One output element, counted in bytes 10-11.
    EXPECT_EQ(static_cast<std::uint8_t>(stream.str()[11]), 1);
}

// ---- Elements and banks -----------------------------------------------------------------------

TYPED_TEST(FAMILY_TYPE, ANewElementHasEveryBlockAndANewBankNone) {
    this->Common().CreateVoiceElement(0);
    const auto& element = this->Element(0);
    // The record is the same object the element keeps, so the defaults checked here are those of a
    // freshly created element.
    const UVF_VOICE_ELEMENT& record = element.GetData();
    EXPECT_EQ(record.noteLimitHi, 127);
    EXPECT_EQ(record.noteLimitLo, 0);
    EXPECT_EQ(record.velocityLimitHi, 127);
    EXPECT_EQ(record.velocityLimitLo, 1);
    EXPECT_TRUE(record.elementEnable);
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        // The bank switches start off although the element has every block, so the element's own
        // blocks apply until a switch is set.
        EXPECT_FALSE(record.bankEnable[static_cast<std::size_t>(KindIndex(kind))]);
        EXPECT_TRUE(element.VsfBlockComposition().HasBlock(kind));
        EXPECT_TRUE(element.VsfBlockComposition().IsEnabled(kind));
    }
    typename TestFixture::ELEMENT other;
    // Moving an element to another number must not make it unequal, otherwise copies would differ
    // from their source.
    other.GetData().number = 4;
    EXPECT_TRUE(other.GetData() == record) << "the number is not compared";
    other.GetData().bankEnable[KindIndex(BLOCK_KIND::Eq)] = true;
    EXPECT_FALSE(other.GetData() == record);
    // The class takes part in the comparison, so default elements of two types are unequal.
    EXPECT_FALSE(FAMILY_ELEMENT<HA_TRAITS>().GetData() == FAMILY_ELEMENT<XA_TRAITS>().GetData());

    // A bank starts enabled but empty: it adds limits at first and gets blocks just when they are
    // created.
    const typename TestFixture::BANK bank;
    EXPECT_TRUE(bank.GetData().bankEnable);
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        EXPECT_FALSE(bank.VsfBlockComposition().HasBlock(kind));
        EXPECT_FALSE(bank.VsfBlockComposition().IsEnabled(kind));
    }
}

TYPED_TEST(FAMILY_TYPE, BankLimitsAreClampedInTheirOrderWhenWritten) {
    typename TestFixture::BANK bank;
    auto& record = bank.GetData();
    // Both note limits lie above 127 and both velocity limits below 1, so each of the four values
    // has to be clamped.
    record.noteLimitLo = 130;
    record.noteLimitHi = 200;
    record.velocityLimitLo = 0;
    record.velocityLimitHi = 0;
    // 130 and 200 both become 7F, and the two zero velocities become 01. They are single bytes, so
    // byte order does not matter.
    EXPECT_EQ(BinOf(bank, Setting(ENDIAN_LITTLE)), HexBytes("7F 7F 01 01"));
    // The notices come in the order in which the limits are written, low before high and notes
    // before velocities.
    EXPECT_EQ(this->sink.Texts(),
              (std::vector<std::string>{"noteLimitLo: Rounded to the range. (0..127)",
                                        "noteLimitHi: Rounded to the range. (0..127)",
                                        "velocityLimitLo: Rounded to the range. (1..127)",
                                        "velocityLimitHi: Rounded to the range. (1..127)"}));
    for (const VMSG& message : this->sink.Messages()) {
        EXPECT_EQ(message.code, MSGCODE::ELEMENT_BANK);
        EXPECT_EQ(message.level, VMSG_NOTICE);
    }
    EXPECT_EQ(record.noteLimitLo, 130) << "the record keeps its values";
    // A disabled bank takes no room at all, and the announced size has to say so too.
    record.bankEnable = false;
    EXPECT_TRUE(BinOf(bank, Setting(ENDIAN_BIG)).empty());
    EXPECT_EQ(bank.GetBinByteSize(Setting(ENDIAN_BIG)), 0u);
}

TYPED_TEST(FAMILY_TYPE, BankRecordsCompareByTypeAndLimitsButNotByNumber) {
    typename TestFixture::BANK a;
    typename TestFixture::BANK b;
    b.GetData().number = 9;
    EXPECT_TRUE(a.GetData() == b.GetData());
    b.GetData().velocityLimitHi = 100;
    EXPECT_FALSE(a.GetData() == b.GetData());
    // Both banks hold defaults and are unequal by type alone.
    const FAMILY_BANK<XA_TRAITS> xa;
    const FAMILY_BANK<HA_TRAITS> ha;
    EXPECT_FALSE(xa.GetData() == ha.GetData());
}

TYPED_TEST(FAMILY_TYPE, CopiesOneElementWithinItsLimits) {
    auto& common = this->Common();
    common.CreateVoiceElement(3);
    common.CreateVoiceElement(7);
    this->Element(3).GetData().name = "three";
    // Copying an element onto itself is accepted and must not add an element, as the size check
    // shows.
    EXPECT_TRUE(common.CopyVoiceElement(common, 3, 3));
    EXPECT_EQ(common.Elements().size(), 2u);
    // An index out of range on either end of the scale is refused, and so is a source that does
    // not exist, as with 4 below.
    EXPECT_FALSE(common.CopyVoiceElement(common, 3, 65535));
    EXPECT_FALSE(common.CopyVoiceElement(common, 3, -1));
    EXPECT_FALSE(common.CopyVoiceElement(common, 4, 8));
    // The target already exists and is overwritten. The copy takes the name of the source but the
    // number of its new place.
    EXPECT_TRUE(common.CopyVoiceElement(common, 3, 7));
    EXPECT_EQ(this->Element(7).GetData().name, "three");
    EXPECT_EQ(this->Element(7).GetData().number, 7);

    // This voice has no common. Copying fails in both directions, with a result of false and no
    // exception.
    typename TestFixture::VOICE without{this->files};
    EXPECT_FALSE(this->voice.CopyVoiceElement(without, 3, 4));
    EXPECT_FALSE(without.CopyVoiceElement(this->voice, 3, 4));
}

TYPED_TEST(FAMILY_TYPE, CreatesABankOnlyWhereItCan) {
    auto& common = this->Common();
    common.CreateVoiceElement(1);
    // 254 is the highest bank number; 255 is refused below.
    EXPECT_TRUE(common.CreateElementBank(1, 254));
    EXPECT_EQ(this->Element(1).VsfElementBank(254).GetData().number, 254);
    // Creating does not replace: a number in use is refused and the bank there stays.
    EXPECT_FALSE(common.CreateElementBank(1, 254)) << "taken";
    EXPECT_FALSE(common.CreateElementBank(1, 255));
    EXPECT_FALSE(common.CreateElementBank(2, 0)) << "no element 2";
    EXPECT_FALSE(common.CreateElementBank(65535, 0));
    // These refusals are told through the return value and leave no message, unlike the throwing
    // lookups.
    EXPECT_TRUE(this->sink.Texts().empty());
}

TYPED_TEST(FAMILY_TYPE, CopiesOneBankWithinItsLimits) {
    auto& common = this->Common();
    common.CreateVoiceElement(0);
    common.CreateVoiceElement(1);
    this->Element(0).EnsureElementBank(4).GetData().noteLimitHi = 90;
    // The refused calls cover a target bank above and below the range, a missing source bank and a
    // missing target element.
    EXPECT_FALSE(common.CopyElementBank(common, 0, 4, 1, 255));
    EXPECT_FALSE(common.CopyElementBank(common, 0, 4, 1, -1));
    EXPECT_FALSE(common.CopyElementBank(common, 0, 5, 1, 6));
    EXPECT_FALSE(common.CopyElementBank(common, 0, 4, 2, 6));
    // A bank copied onto itself counts as success, as with elements.
    EXPECT_TRUE(common.CopyElementBank(common, 0, 4, 0, 4));
    // Bank 6 did not exist in element 1, so the copy creates it. It is numbered 6 and takes the
    // limit 90 from bank 4.
    EXPECT_TRUE(common.CopyElementBank(common, 0, 4, 1, 6));
    const auto& copy = this->Element(1).VsfElementBank(6);
    EXPECT_EQ(copy.GetData().number, 6);
    EXPECT_EQ(copy.GetData().noteLimitHi, 90);
}

TYPED_TEST(FAMILY_TYPE, ACloneIsWholeAndIndependent) {
    auto& common = this->Common();
    common.CreateVoiceElement(0);
    common.CreateVoiceElement(5);
    // Puts a block inside a bank, the deepest level of the model, so that a clone which stops at
    // elements or banks is noticed.
    this->Element(0).EnsureElementBank(0).VsfBlockComposition().CreateBlock(BLOCK_KIND::Amp);
    this->Element(0).EnsureElementBank(254).GetData().velocityLimitLo = 20;
    this->Element(5).EditOscBlock().waveformNum = 17;

    const std::unique_ptr<VSF_VOICE> clone = this->voice.Clone();
    // A reference cast throws if the clone has another class, which ends the test at this point.
    auto& copy = dynamic_cast<typename TestFixture::VOICE&>(*clone);
    ExpectSameVoice(copy, this->voice);
    EXPECT_TRUE(
        copy.VsfVoiceCommon().VsfVoiceElement(0).VsfElementBank(0).VsfBlockComposition().HasBlock(
            BLOCK_KIND::Amp));

    // Edits the clone in an element and in a bank, then checks the source: 17 and 20 must survive
    // there while the clone shows 3. Shared blocks would fail this.
    copy.VsfVoiceCommon().VsfVoiceElement(5).EditOscBlock().waveformNum = 3;
    copy.VsfVoiceCommon().VsfVoiceElement(0).VsfElementBank(254).GetData().velocityLimitLo = 2;
    EXPECT_EQ(this->voice.GetWaveformNumElementOscBlock(5), 17);
    EXPECT_EQ(copy.GetWaveformNumElementOscBlock(5), 3);
    EXPECT_EQ(this->Element(0).VsfElementBank(254).GetData().velocityLimitLo, 20);
}

TYPED_TEST(FAMILY_TYPE, WaveformNumberOfAnElementOscillator) {
    // No common has been created for this voice. Reading gives -1 and setting returns false;
    // neither creates what is missing.
    typename TestFixture::VOICE empty{this->files};
    EXPECT_EQ(empty.GetWaveformNumElementOscBlock(2), -1);
    EXPECT_FALSE(empty.SetWaveformNumElementOscBlock(2, 17));
    this->Common().CreateVoiceElement(2);
    EXPECT_TRUE(this->voice.SetWaveformNumElementOscBlock(2, 17));
    EXPECT_EQ(this->voice.GetWaveformNumElementOscBlock(2), 17);
    // The element stays but its oscillator is gone, and that too reads as -1.
    this->Element(2).VsfBlockComposition().DeleteBlock(BLOCK_KIND::Osc);
    EXPECT_EQ(this->voice.GetWaveformNumElementOscBlock(2), -1);
}

// ---- Checked record classes -------------------------------------------------------------------

TYPED_TEST(FAMILY_TYPE, AnotherTypesRecordIsABadCast) {
    this->Common().CreateVoiceElement(0);
    auto& composition = this->Element(0).VsfBlockComposition();
    // The template keyword is needed because the composition's type depends on the test parameter.
    // Asking for a record of another type must throw instead of giving a wrongly typed reference.
    EXPECT_THROW(composition.template OscBlock<typename TypeParam::OTHER_OSCILLATOR>(), ERRCODE);
    const typename TypeParam::OTHER_AMPLITUDE otherAmplitude;
    typename TestFixture::AMP amplitude;
    EXPECT_THROW(amplitude.SetData(otherAmplitude), ERRCODE);
    typename TestFixture::OSC oscillator;
    EXPECT_THROW(oscillator.SetData(typename TypeParam::OTHER_OSCILLATOR{}), ERRCODE);
    const typename TypeParam::OTHER_OSCILLATOR_BLOCK otherBlock;
    // The factory's copy is checked as well, so a block cannot enter a composition of another type
    // that way.
    EXPECT_THROW(BLOCK_FACTORY_DERIVED<typename TestFixture::OSC>().CreateCopy(otherBlock),
                 ERRCODE);
    // One message for each of the four refusals above. The later SetData adds a fifth, which is
    // why this check comes before it.
    EXPECT_EQ(this->sink.Texts(),
              (std::vector<std::string>{"Bad cast.", "Bad cast.", "Bad cast.", "Bad cast."}));
    EXPECT_EQ(this->sink.Messages()[0].code, MSGCODE::OSCILLATOR_BLOCK);
    EXPECT_EQ(this->sink.Messages()[1].code, MSGCODE::AMPLITUDE_BLOCK);
    EXPECT_EQ(this->sink.Messages()[0].level, VMSG_FATAL);
    try {
        // Repeats one refusal to look at the thrown value itself, since EXPECT_THROW checks the
        // exception's type alone.
        oscillator.SetData(typename TypeParam::OTHER_OSCILLATOR{});
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_BAD_CAST);
    }

    // A record of the own class is taken whole.
    typename TestFixture::OSC source;
    // The opposite case shows that the check refuses by class and does not block ordinary copying.
    source.GetData().waveformNum = 12;
    oscillator.SetData(source.GetData());
    EXPECT_EQ(oscillator.GetData().waveformNum, 12);
}

TYPED_TEST(FAMILY_TYPE, AStreamThatFailsFailsTheRecord) {
    std::ostringstream stream;
    // A stream with badbit set accepts no output, so MakeBin has to report 0 bytes instead of the
    // record size.
    stream.setstate(std::ios::badbit);
    typename TestFixture::AMP amplitude;
    typename TestFixture::PAN pan;
    typename TestFixture::OSC oscillator;
    // A number in range, since the default would be clamped with a notice and mix a second matter
    // into this test.
    oscillator.GetData().waveformNum = 1;
    EXPECT_EQ(amplitude.MakeBin(stream, Setting(ENDIAN_BIG)), 0u);
    EXPECT_EQ(pan.MakeBin(stream, Setting(ENDIAN_BIG)), 0u);
    EXPECT_EQ(oscillator.MakeBin(stream, Setting(ENDIAN_BIG)), 0u);
}

// ---- Amplitude --------------------------------------------------------------------------------

TYPED_TEST(FAMILY_TYPE, AmplitudeRecords) {
    using AMP = typename TestFixture::AMP;
    // 32 bytes: the volume, six rates of 80, five levels, then table references and sensitivities.
    // The record reads the same in both byte orders because the two halves of each default
    // reference are FF.
    const std::string defaults =
        "00 80 80 80 80 80 80 00 00 00 00 00 "
        "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
    ExpectGolden({"default", Written<AMP>(), defaults, defaults});
    EXPECT_TRUE(this->sink.Texts().empty());
    // The 18 bytes after the first table reference, left at their defaults.
    const std::string rest = " FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
    // A data table is referenced by its number, and bytes 12-13 are where the two byte orders
    // differ: 01 23 against 23 01.
    ExpectGolden({"tableNumber", Written<AMP>([](auto& r) {
                      r.levelScalingTable.tableType = UVF_TABLE::DATA_TYPE;
                      r.levelScalingTable.romTableNumber = 0x0123;
                  }),
                  "00 80 80 80 80 80 80 00 00 00 00 00 01 23" + rest,
                  "00 80 80 80 80 80 80 00 00 00 00 00 23 01" + rest});
}

// One changed field with the bytes expected at its offset; an empty notice means the value must
// pass without a message.
struct AMPLITUDE_CASE {
    const char* name;
    // Takes the base that the three types' amplitude records share, so one list of cases serves
    // them all.
    std::function<void(EKB_AMPLITUDE_FIELDS&)> set;
    std::size_t offset;
    std::string bytes;
    std::string notice;
};

// A rate of 1 is 80 and just below it 7F; rates above 1 or NaN give 80 silently. Levels go in
// steps of 0.375 dB downwards: -6 gives 16, or 10 in hex, and half a step, -0.1875, rounds up to
// 1. Positive levels and those beyond 255 steps are clamped with a notice. Two sensitivities share
// a byte, so changing one must leave F in the other half.
const std::vector<AMPLITUDE_CASE> amplitudeCases = {
    {"attackRateNearlyFull", [](auto& r) { r.attackRate = 0.9995; }, 1, "7F", ""},
    {"attackRateFull", [](auto& r) { r.attackRate = 1.0; }, 1, "80", ""},
    {"attackRateAboveFull", [](auto& r) { r.attackRate = 3.0; }, 1, "80", ""},
    {"attackRateNaN", [](auto& r) { r.attackRate = notANumber; }, 1, "80", ""},
    {"decay2RateZero", [](auto& r) { r.decay2Rate = 0.0; }, 3, "00", ""},
    {"volumePlus1", [](auto& r) { r.volume = 1.0; }, 0, "00",
     "volume: Rounded to the range. (0..255)"},
    {"volumeMinus100", [](auto& r) { r.volume = -100.0; }, 0, "FF",
     "volume: Rounded to the range. (0..255)"},
    {"volumeNaN", [](auto& r) { r.volume = notANumber; }, 0, "00",
     "volume: Rounded to the range. (0..255)"},
    {"halfAStep", [](auto& r) { r.decay1Level = -0.1875; }, 9, "01", ""},
    {"initialLevel", [](auto& r) { r.initialLevel = -6.0; }, 7, "10", ""},
    {"attackLevelPositive", [](auto& r) { r.attackLevel = 0.5; }, 8, "00",
     "attackLevel: Rounded to the range. (0..255)"},
    {"decay2LevelMinusInfinity",
     [](auto& r) { r.decay2Level = -std::numeric_limits<double>::infinity(); }, 10, "FF",
     "decay2Level: Rounded to the range. (0..255)"},
    {"presetTable5", [](auto& r) { r.softPedalVelToLevelTable.presetTable = 5; }, 26, "80 05", ""},
    {"sens6", [](auto& r) { r.levelScalingTable.sens = 6; }, 28, "0F", ""},
    {"sens7", [](auto& r) { r.rateScalingTable.sens = 7; }, 28, "F0", ""},
    {"sens50", [](auto& r) { r.touchCurveTable.sens = 50; }, 29, "7F", ""},
    {"sens100", [](auto& r) { r.velToOtherRateTable.sens = 100; }, 30, "FF", ""},
    {"sens120", [](auto& r) { r.softPedalLevelScalingTable.sens = 120; }, 31, "FF", ""},
    {"holdTimeNeverWritten", [](auto& r) { r.initialHoldTime = 5000; }, 0,
     "00 80 80 80 80 80 80 00 00 00 00 00", ""},
};

TYPED_TEST(FAMILY_TYPE, AmplitudeFieldsAndTheirClamps) {
    using AMP = typename TestFixture::AMP;
    for (const AMPLITUDE_CASE& c : amplitudeCases) {
        SCOPED_TRACE(c.name);
        CAPTURING_MESSENGER sink;
        // The record is written once here, inside the life of the local sink. The lambda passed on
        // just returns those bytes, so checking does not add notices.
        const auto bytes = With<AMP>([&](auto& r) { c.set(r); })();
        ExpectClamp({c.name, [&] { return bytes; }, c.offset, c.bytes, c.notice}, bytes,
                    sink.Texts());
        // The loop has nothing to check in the silent cases; ExpectClamp has already compared the
        // texts.
        for (const VMSG& message : sink.Messages()) {
            EXPECT_EQ(message.code, MSGCODE::AMPLITUDE_BLOCK);
            EXPECT_EQ(message.level, VMSG_NOTICE);
        }
    }
}

TYPED_TEST(FAMILY_TYPE, AmplitudeTablesForTheImageAndTheUvfRoundTrip) {
    typename TestFixture::AMP block;
    auto& r = block.GetData();
    // A preset table is referenced by number alone and so must be absent from the collected list
    // below, while the break-point and data tables are in it.
    r.softPedalVelToLevelTable.presetTable = 5;
    r.rateScalingTable.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    r.velToAttackRateTable.tableType = UVF_TABLE::DATA_TYPE;
    r.velToAttackRateTable.sens = 40;
    r.initialHoldTime = 250;
    r.decay3Rate = 0.25;
    TABLE_LIST tables;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG));
    // The list holds pointers to members of the block's record, so it can be compared by address
    // but must not outlive the block. The order is that of the record, not of the assignments
    // above.
    EXPECT_EQ(tables, (TABLE_LIST{&r.rateScalingTable, &r.velToAttackRateTable}));

    typename TestFixture::AMP read;
    ASSERT_TRUE(LoadFrom(read, UvfTextOf(block)));
    EXPECT_TRUE(read.GetData() == r);
    // Checked by itself because the binary comparison that follows cannot show it: the hold time
    // is not in the binary record.
    EXPECT_EQ(read.GetData().initialHoldTime, 250);
    EXPECT_EQ(BinOf(read, Setting(ENDIAN_BIG)), BinOf(block, Setting(ENDIAN_BIG)));
}

struct READ_ERROR_CASE {
    const char* name;
    std::string children;
    std::string message;
    // Selects which of the two standard exceptions the case expects.
    bool outOfRange;
};

TYPED_TEST(FAMILY_TYPE, UnreadableValuesAreReportedAndFailTheRead) {
    const std::string element =
        "<amplitudeBlock xsi:type=\"" + this->Name("AMPLITUDE_BLOCK") + "\">";
    // Text that is no number is an invalid value; 1e999 is a number but too large for a double, so
    // it is reported as out of range.
    for (const READ_ERROR_CASE& c :
         {READ_ERROR_CASE{"fast", "<decay2Rate>fast</decay2Rate>", "decay2Rate: Invalid value.",
                          false},
          READ_ERROR_CASE{"huge", "<volume>1e999</volume>", "volume: Out of range.", true},
          READ_ERROR_CASE{"holdTime", "<initialHoldTime>x</initialHoldTime>",
                          "initialHoldTime: Invalid value.", false}}) {
        SCOPED_TRACE(c.name);
        CAPTURING_MESSENGER sink;
        typename TestFixture::AMP block;
        // A good volume stands before the bad child, so the test can see that reading stopped at
        // the error without undoing earlier values.
        const std::string xml = element + "<volume>-3</volume>" + c.children + "</amplitudeBlock>";
        if (c.outOfRange) {
            EXPECT_THROW(LoadFrom(block, xml), std::out_of_range);
        } else {
            EXPECT_THROW(LoadFrom(block, xml), std::invalid_argument);
        }
        // Exactly one message: the error is reported where it happens and not again further up.
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(sink.Messages()[0].code, MSGCODE::AMPLITUDE_BLOCK);
        EXPECT_EQ(sink.Messages()[0].level, VMSG_ERROR);
        EXPECT_EQ(block.GetData().volume, -3.0) << "values read before the error stay";
    }
}

TYPED_TEST(FAMILY_TYPE, ANotANumberReadFromAFileTakesTheLowLimit) {
    typename TestFixture::AMP block;
    // The texts nan and inf are readable numbers, so loading succeeds and the odd values are met
    // when the record is written.
    ASSERT_TRUE(
        LoadFrom(block,
                 "<amplitudeBlock><volume>nan</volume><attackRate>nan</attackRate>"
                 "<decay1Rate>nan</decay1Rate><attackLevel>inf</attackLevel></amplitudeBlock>"));
    // Volume and attack level come out as 00, each with a notice. The two rates are silent and
    // differ from each other: NaN gives 80 for the attack rate in byte 1 and 00 for the decay 1
    // rate in byte 2.
    const auto bytes = BinOf(block, Setting(ENDIAN_BIG));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 9),
              HexBytes("00 80 00 80 80 80 80 00 00"));
    EXPECT_EQ(this->sink.Texts(),
              (std::vector<std::string>{"volume: Rounded to the range. (0..255)",
                                        "attackLevel: Rounded to the range. (0..255)"}));
}

// ---- Pan --------------------------------------------------------------------------------------

struct PAN_CASE {
    const char* name;
    std::function<void(EKB_PAN_FIELDS&)> set;
    std::string bigEndian;
    std::string littleEndian;
    // Says whether the pan value is out of range and must leave a notice.
    bool reported;
};

TYPED_TEST(FAMILY_TYPE, PanRecords) {
    using PAN = typename TestFixture::PAN;
    // Pan maps to 64 + 63 * pan, rounded: 0.5 gives 95.5 and so 60 hex, -0.5 gives 32.5 and so 21
    // hex. Beyond -1 or 1 it is clamped to 01 or 7F with a notice. A sensitivity of 101 is written
    // like 100 without one. The last two bytes are the table reference, the part that depends on
    // byte order.
    for (const PAN_CASE& c : std::vector<PAN_CASE>{
             {"default", [](auto&) {}, "40 F0 FF FF", "40 F0 FF FF", false},
             {"left", [](auto& r) { r.pan = -1.0; }, "01 F0 FF FF", "01 F0 FF FF", false},
             {"right", [](auto& r) { r.pan = 1.0; }, "7F F0 FF FF", "7F F0 FF FF", false},
             {"half", [](auto& r) { r.pan = 0.5; }, "60 F0 FF FF", "60 F0 FF FF", false},
             {"minusHalf", [](auto& r) { r.pan = -0.5; }, "21 F0 FF FF", "21 F0 FF FF", false},
             {"beyondRight", [](auto& r) { r.pan = 2.0; }, "7F F0 FF FF", "7F F0 FF FF", true},
             {"beyondLeft", [](auto& r) { r.pan = -1.5; }, "01 F0 FF FF", "01 F0 FF FF", true},
             {"sens50", [](auto& r) { r.panScalingTable.sens = 50; }, "40 70 FF FF", "40 70 FF FF",
              false},
             {"sens6", [](auto& r) { r.panScalingTable.sens = 6; }, "40 00 FF FF", "40 00 FF FF",
              false},
             {"sens101", [](auto& r) { r.panScalingTable.sens = 101; }, "40 F0 FF FF",
              "40 F0 FF FF", false},
             {"preset5", [](auto& r) { r.panScalingTable.presetTable = 5; }, "40 F0 80 05",
              "40 F0 05 80", false},
             {"dataTable3",
              [](auto& r) {
                  // A data table needs both its type and its number; the reference is then the
                  // plain number without the 80 mark of a preset.
                  r.panScalingTable.tableType = UVF_TABLE::DATA_TYPE;
                  r.panScalingTable.romTableNumber = 3;
              },
              "40 F0 00 03", "40 F0 03 00", false}}) {
        SCOPED_TRACE(c.name);
        CAPTURING_MESSENGER sink;
        ExpectGolden(
            {c.name, Written<PAN>([&](auto& r) { c.set(r); }), c.bigEndian, c.littleEndian});
        if (c.reported) {
            // ExpectGolden writes the record in both byte orders, so the notice appears twice.
            EXPECT_EQ(sink.Texts(),
                      (std::vector<std::string>(2, "pan: Rounded to the range. (1..127)")));
            EXPECT_EQ(sink.Messages()[0].code, MSGCODE::PAN_BLOCK);
        } else {
            EXPECT_TRUE(sink.Texts().empty());
        }
    }
    // The size is also asked for the older binary format, where it is still 4.
    EXPECT_EQ(PAN().GetBinByteSize(Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0())), 4u);
}

TYPED_TEST(FAMILY_TYPE, PanReadsItsChildrenSkipsOthersAndComparesWithoutTableNumbers) {
    typename TestFixture::PAN block;
    // The pan inside the unknown element must not replace the outer 0.25: an unknown child is
    // skipped together with its contents.
    ASSERT_TRUE(
        LoadFrom(block,
                 "<panBlock><pan>0.25</pan><other><pan>1</pan></other>"
                 "<panScalingTable number=\"2\"><name>t</name><bp><index>0</index><value>4</value>"
                 "</bp><idNumber>0</idNumber><sens>60</sens></panScalingTable></panBlock>"));
    const auto& r = block.GetData();
    EXPECT_EQ(r.pan, 0.25);
    EXPECT_EQ(r.panScalingTable.sens, 60);
    // The table type is not in the document; having break points is what makes it a break-point
    // table.
    EXPECT_EQ(r.panScalingTable.tableType, UVF_TABLE::BREAK_POINT_TYPE);
    TABLE_LIST tables;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG));
    // A break-point table has contents of its own to write, so it is collected for the image.
    EXPECT_EQ(tables.size(), 1u);

    typename TestFixture::PAN copy;
    ASSERT_TRUE(LoadFrom(copy, UvfTextOf(block)));
    // The table number is left out of the comparison, so the records stay equal.
    copy.GetData().panScalingTable.romTableNumber = 9;
    EXPECT_TRUE(copy.GetData() == r);
    copy.GetData().pan = notANumber;
    EXPECT_FALSE(copy.GetData() == copy.GetData()) << "a NaN equals nothing";

    // An unreadable pan fails the read and is not reported by the block.
    EXPECT_THROW(LoadFrom(copy, "<panBlock><pan>left</pan></panBlock>"), std::invalid_argument);
    // Here the exception is the whole report, in contrast to the amplitude block, which also
    // leaves a message.
    EXPECT_TRUE(this->sink.Texts().empty());
}

// ---- Oscillator -------------------------------------------------------------------------------

UVF_BINARY_SETTING ForProduct(ENDIAN_TYPE endian, const std::string& product) {
    // Fixes the binary version and type, so a test varies just the byte order and the product.
    return Setting(endian, UVF_BINARY_VERSION::LatestVersion(), BIN_TYPE_TGQ2, product);
}

TYPED_TEST(FAMILY_TYPE, OscillatorOfAUserWaveform) {
    using OSC = typename TestFixture::OSC;
    // A new oscillator has no usable waveform number; it is clamped to 0, once for each byte
    // order, hence two notices.
    ExpectGolden({"default", Written<OSC>(), "00 00 00 00", "00 00 00 00"});
    EXPECT_EQ(this->sink.Texts(),
              (std::vector<std::string>(2, "waveformNum: Rounded to the range. (0..32767)")));
    EXPECT_EQ(this->sink.Messages()[0].code, MSGCODE::OSCILLATOR_BLOCK);
    // The number takes two bytes and swaps; the release flag is bit 7 of byte 2, a single byte
    // that stays in place in both orders.
    ExpectGolden({"number5", Written<OSC>([](auto& r) {
                      r.waveformNum = 5;
                      r.releaseOnlyAEG = true;
                  }),
                  "00 05 80 00", "05 00 80 00"});
    OSC block;
    // Without a preset the waveform counts as the user's own: type 0, and -1 for the preset
    // number.
    EXPECT_EQ(block.GetWaveformType("P1"), 0);
    EXPECT_EQ(block.GetPresetWaveformNum("P1"), -1);
}

TYPED_TEST(FAMILY_TYPE, OscillatorOfAPresetWaveform) {
    typename TestFixture::OSC block;
    block.GetData().presetWaveformProduct = Preset("P1", 300);
    // The mark 40 is written just for types that support presets; the others write the preset's
    // number but leave the mark clear.
    const std::string mark = TypeParam::TRAITS::hasPresetWaveform ? "40" : "00";
    // Type 1 means the preset fits the product asked for, and an empty product name fits as well.
    // Type 2 means that it does not fit.
    EXPECT_EQ(block.GetWaveformType("P1"), 1);
    EXPECT_EQ(block.GetWaveformType(""), 1);
    EXPECT_EQ(block.GetWaveformType("p1"), 2);
    EXPECT_EQ(block.GetPresetWaveformNum("P1"), 300);
    EXPECT_EQ(block.GetPresetWaveformNum("P2"), -1);
    // 300 is 012C in hex, so the bytes are 01 2C, or 2C 01 in little-endian order.
    EXPECT_EQ(BinOf(block, ForProduct(ENDIAN_BIG, "P1")), HexBytes("01 2C " + mark + " 00"));
    EXPECT_EQ(BinOf(block, ForProduct(ENDIAN_LITTLE, "")), HexBytes("2C 01 " + mark + " 00"));
    block.GetData().releaseOnlyAEG = true;
    // The release flag 80 is added to the mark: 80 and 40 make C0.
    const std::string markedAEG = TypeParam::TRAITS::hasPresetWaveform ? "C0" : "80";
    EXPECT_EQ(BinOf(block, ForProduct(ENDIAN_BIG, "P1")), HexBytes("01 2C " + markedAEG + " 00"));
    EXPECT_TRUE(this->sink.Texts().empty());

    // 40000 does not fit 15 bits, so it is clamped to 32767, written 7F FF, and the notice names
    // the preset field and not waveformNum.
    block.GetData().presetWaveformProduct.number = 40000;
    EXPECT_EQ(BinOf(block, ForProduct(ENDIAN_BIG, "P1")), HexBytes("7F FF " + markedAEG + " 00"));
    EXPECT_EQ(this->sink.Texts(),
              std::vector<std::string>{"presetWaveformProduct: Rounded to the range. (0..32767)"});

    // A product that differs only in letter case is another product.
    ExpectUnknownProductRefused(block, ForProduct(ENDIAN_BIG, "P2"));
    ExpectUnknownProductRefused(block, ForProduct(ENDIAN_BIG, "p1"));
}

TYPED_TEST(FAMILY_TYPE, OscillatorRecordsIgnoreThePresenceOfThePreset) {
    typename TestFixture::OSC a;
    typename TestFixture::OSC b;
    a.GetData().presetWaveformProduct = Preset("P1", 3);
    b.GetData().presetWaveformProduct = Preset("P1", 3);
    // The flag differs but product and number agree, so the records still count as equal.
    b.GetData().presetWaveformProduct.present = false;
    EXPECT_TRUE(a.GetData() == b.GetData());
    b.GetData().presetWaveformProduct.number = 4;
    EXPECT_FALSE(a.GetData() == b.GetData())
        << "the preset is compared, also where UVF does not carry it";
    // Another type's oscillator record is unequal whatever its values are.
    EXPECT_FALSE(a.GetData() == typename TypeParam::OTHER_OSCILLATOR{});
}

TYPED_TEST(FAMILY_TYPE, OscillatorUvf) {
    // The path is given under waveformFile here and written back as waveformFilePath, so reading
    // takes a spelling that writing does not use. The number 12.5 is read as 12.
    const std::string xml =
        "<oscillatorBlock><waveformFile>w.wav</waveformFile><waveformNum>12.5</waveformNum>"
        "<releaseOnlyAEG>ON</releaseOnlyAEG><presetWaveformProduct><text>P1</text>"
        "<number>7</number></presetWaveformProduct></oscillatorBlock>";
    typename TestFixture::OSC block;
    ASSERT_TRUE(LoadFrom(block, xml));
    const auto& r = block.GetData();
    EXPECT_EQ(r.waveformFilePath, "w.wav");
    EXPECT_EQ(r.waveformNum, 12);
    EXPECT_TRUE(r.releaseOnlyAEG);
    // For a type without presets the element is passed over and the flag stays off.
    EXPECT_EQ(r.presetWaveformProduct.present, TypeParam::TRAITS::hasPresetWaveform);
    const std::string text = UvfTextOf(block);
    EXPECT_NE(text.find("xsi:type=\"" + this->Name("OSCILLATOR_BLOCK") + "\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("<waveformFilePath>w.wav</waveformFilePath>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<presetWaveformProduct>") != std::string::npos,
              TypeParam::TRAITS::hasPresetWaveform)
        << text;
    // The order of the children is part of the written form.
    EXPECT_LT(text.find("<waveformFilePath>"), text.find("<waveformNum>"));
    EXPECT_LT(text.find("<waveformNum>"), text.find("<releaseOnlyAEG>"));
    // Where no preset is written, find returns npos, the largest value, so this check holds for
    // those types as well.
    EXPECT_LT(text.find("<releaseOnlyAEG>"), text.find("<presetWaveformProduct>"));

    typename TestFixture::OSC read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == r);

    // Compiled just for types with presets; for the others the malformed element would be skipped
    // and nothing thrown.
    if constexpr (TypeParam::TRAITS::hasPresetWaveform) {
        // The preset's own loader decides; its errors pass unreported.
        typename TestFixture::OSC preset;
        EXPECT_THROW(
            LoadFrom(preset,
                     "<oscillatorBlock><presetWaveformProduct><text>P1</text><number>x</number>"
                     "</presetWaveformProduct></oscillatorBlock>"),
            std::invalid_argument);
        // A failed load must not leave a half-read preset marked as present.
        EXPECT_FALSE(preset.GetData().presetWaveformProduct.present);
        EXPECT_TRUE(this->sink.Texts().empty());
    }

    typename TestFixture::OSC failing;
    EXPECT_THROW(
        LoadFrom(failing, "<oscillatorBlock><waveformNum>abc</waveformNum></oscillatorBlock>"),
        std::invalid_argument);
    // The plain number is reported by the oscillator before the exception passes on, unlike an
    // error inside the preset.
    EXPECT_EQ(this->sink.Texts(), std::vector<std::string>{"waveformNum: Invalid value."});
    EXPECT_EQ(this->sink.Messages()[0].code, MSGCODE::OSCILLATOR_BLOCK);
    EXPECT_EQ(this->sink.Messages()[0].level, VMSG_ERROR);
}

TYPED_TEST(FAMILY_TYPE, ReadingAccessorsThrowAndEnsuringAccessorsCreate) {
    auto& voice = this->voice;
    this->Common().CreateVoiceElement(0);
    // A value other than the default, so that the later check can tell a new block from the old
    // one.
    voice.EnsureElementPanBlock(0).pan = 0.5;
    this->Element(0).VsfBlockComposition().DeleteBlock(BLOCK_KIND::Pan);
    // as_const selects the const accessor, which reads and throws when the block is missing.
    EXPECT_THROW(std::as_const(voice).ElementPanBlock(0), ERRCODE);
    EXPECT_EQ(voice.EnsureElementPanBlock(0).pan, 0.0) << "created again with its defaults";
    EXPECT_THROW(std::as_const(voice).ElementAmpBlock(9), ERRCODE);
    // Neither the element nor its block existed; the accessor creates both, and the rate has its
    // default of 1.
    EXPECT_EQ(voice.EnsureElementAmpBlock(9).attackRate, 1.0);
    EXPECT_TRUE(this->Common().HasVoiceElement(9));
    EXPECT_EQ(this->sink.Texts(), (std::vector<std::string>{"Not exist.", "Not exist."}));
    // The code names the level at which the lookup failed: the block in an element that exists, or
    // else the element itself.
    EXPECT_EQ(this->sink.Messages()[0].code, MSGCODE::PAN_BLOCK);
    EXPECT_EQ(this->sink.Messages()[1].code, MSGCODE::VOICE_ELEMENT);
}

// ---- LFO, pitch and filter ---------------------------------------------------------------------

TYPED_TEST(FAMILY_TYPE, LfoPitchAndFilterDefaultRecords) {
    using TRAITS = typename TestFixture::TRAITS;
    // 28 bytes. The pitch, amplitude and filter routes take six bytes each from byte 10 on, and
    // their defaults are identical.
    const std::string lfo =
        "00 8F FF FF 00 00 00 00 00 00 61 00 00 00 FF FF 61 00 00 00 FF FF "
        "61 00 00 00 FF FF";
    ExpectGolden({"lfo", Written<EKB_LFO<TRAITS>>(), lfo, lfo});
    // 32 bytes, with the same text expected for both byte orders.
    const std::string pitch =
        "00 00 FF FF 3C 00 3C 00 00 00 80 80 80 80 "
        "00 00 00 00 00 00 00 00 00 00 FF FF 0F 00 00 00 00 00";
    ExpectGolden({"pitch", Written<EKB_PITCH<TRAITS>>(), pitch, pitch});
    // Must stay ahead of the filter, whose default cutoffs are clamped when written and so leave
    // notices.
    EXPECT_TRUE(this->sink.Texts().empty());
    ExpectGolden({"filter", Written<FAMILY_FILTER<TRAITS>>(), defaultFilterBE, defaultFilterLE});
    ExpectDefaultFilterClampsBothCutoffs<FAMILY_FILTER<TRAITS>>();

    // Default tables are no output tables.
    TABLE_LIST tables;
    CNTN_DATA_LIST data;
    const UVF_BINARY_SETTING setting = Setting(ENDIAN_BIG);
    // The three blocks share the lists, so one empty result covers them all.
    EKB_LFO<TRAITS>().AddTables(tables, data, setting);
    EKB_PITCH<TRAITS>().AddTables(tables, data, setting);
    FAMILY_FILTER<TRAITS>().AddTables(tables, data, setting);
    EXPECT_TRUE(tables.empty());
    EXPECT_TRUE(data.empty());
}

TYPED_TEST(FAMILY_TYPE, LfoPhaseCodes) {
    using LFO = EKB_LFO<typename TestFixture::TRAITS>;
    // Codes count steps of 10 degrees. Halves round away from zero before the wrap at 36: 355
    // gives 36 and becomes 0, while -5 gives -1 and becomes 35.
    const std::vector<std::pair<int, int>> phases = {{90, 9},  {355, 0}, {-90, 27}, {-5, 35},
                                                     {720, 0}, {0, 0},   {345, 35}};
    for (const auto& [degrees, code] : phases) {
        // The capture is written out because a structured binding cannot be captured by name
        // before C++20.
        const auto bytes = With<LFO>([degrees = degrees](auto& r) {
            r.pmInitialPhase = degrees;
            r.amInitialPhase = degrees;
            r.fmInitialPhase = degrees;
        })();
        // The phase is the second byte of each route's six, hence the distance of 6.
        EXPECT_EQ(bytes[11], code) << degrees;
        EXPECT_EQ(bytes[17], code) << degrees;
        EXPECT_EQ(bytes[23], code) << degrees;
    }
    EXPECT_TRUE(this->sink.Texts().empty());
}

struct WAVE_CASE {
    const char* text;
    // A reference to one of the two version objects, so the trace text below can tell them apart
    // by address.
    const UVF_VERSION& version;
    int number;  // as read
    int code;    // low bits of the control byte
    const char* written;
};

TYPED_TEST(FAMILY_TYPE, LfoWaveTextsNumbersAndCodes) {
    using LFO = EKB_LFO<typename TestFixture::TRAITS>;
    const UVF_VERSION& latest = UVF_VERSION::LatestVersion();
    const UVF_VERSION& v1_1 = UVF_VERSION::Version1_1();
    // The number read and the code written part ways after 4: number 5 has code 9, and numbers 6
    // to 9 have codes 5 to 8. The TGQ1 spellings are understood in documents of version 1.1; in
    // the latest version they fall back to SAW, like any unknown text.
    const std::vector<WAVE_CASE> cases = {
        {"SAW", latest, 0, 0, "SAW"},           {"TRI", latest, 1, 1, "TRI"},
        {"SQU", latest, 2, 2, "SQU"},           {"RND", latest, 3, 3, "RND"},
        {"SINE", latest, 4, 4, "SINE"},         {"SAMPLE_WAVE", latest, 5, 9, "SAMPLE_WAVE"},
        {"SAW(QS7)", latest, 6, 5, "SAW(QS7)"}, {"TRI(QS7)", latest, 7, 6, "TRI(QS7)"},
        {"SQU(QS7)", latest, 8, 7, "SQU(QS7)"}, {"RND(QS7)", latest, 9, 8, "RND(QS7)"},
        {"NO_SUCH_WAVE", latest, 0, 0, "SAW"},  {"SAW(TGQ1)", v1_1, 6, 5, "SAW(QS7)"},
        {"RND(TGQ1)", v1_1, 9, 8, "RND(QS7)"},  {"SAW(TGQ1)", latest, 0, 0, "SAW"},
    };
    for (const WAVE_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + (&c.version == &v1_1 ? "1.1" : "latest"));
        LFO block;
        // The second route gets the text with blanks around it, which must not change how it is
        // read.
        ASSERT_TRUE(LoadFrom(block,
                             std::string("<lfoBlock><pmWaveType>") + c.text +
                                 "</pmWaveType><fmWaveType> " + c.text +
                                 " </fmWaveType></lfoBlock>",
                             c.version));
        EXPECT_EQ(static_cast<int>(block.GetData().pmWaveType), c.number);
        EXPECT_EQ(static_cast<int>(block.GetData().fmWaveType), c.number);
        const auto bytes = BinOf(block, Setting(ENDIAN_BIG));
        // The wave code fills the low four bits; the upper bits of the byte hold other settings
        // and are masked off.
        EXPECT_EQ(bytes[10] & 0x0F, c.code);
        EXPECT_EQ(bytes[22] & 0x0F, c.code);
        EXPECT_NE(UvfTextOf(block).find(std::string("<pmWaveType>") + c.written + "</pmWaveType>"),
                  std::string::npos);
    }

    // A number no document gives: code 1, written as "SAW".
    LFO block;
    // The cast makes a value outside the ten that the texts above produce.
    block.GetData().amWaveType = static_cast<UVF_LFO_WAVE_TYPE>(12);
    EXPECT_EQ(BinOf(block, Setting(ENDIAN_BIG))[16] & 0x0F, 1);
    EXPECT_NE(UvfTextOf(block).find("<amWaveType>SAW</amWaveType>"), std::string::npos);
}

TYPED_TEST(FAMILY_TYPE, LfoAmDepthOfOldDocumentsAndTheOldSpellingOfItsSwitch) {
    using LFO = EKB_LFO<typename TestFixture::TRAITS>;
    const std::string plusThree = "<lfoBlock><amDepth>3</amDepth></lfoBlock>";
    LFO old;
    // In a version 1.1 document a positive depth is taken as its negative, so 3 is stored as -3.
    ASSERT_TRUE(LoadFrom(old, plusThree, UVF_VERSION::Version1_1()));
    EXPECT_EQ(old.GetData().amDepth, -3.0);
    // At 0.375 dB per step, 3 dB gives 8.
    EXPECT_EQ(BinOf(old, Setting(ENDIAN_BIG))[19], 8);
    EXPECT_TRUE(this->sink.Texts().empty());

    LFO current;
    // The same text without a version is read with its sign kept, and the positive depth is then
    // clamped to 0 with a notice.
    ASSERT_TRUE(LoadFrom(current, plusThree));
    EXPECT_EQ(current.GetData().amDepth, 3.0);
    EXPECT_EQ(BinOf(current, Setting(ENDIAN_BIG))[19], 0);
    EXPECT_EQ(this->sink.Texts(),
              std::vector<std::string>{"amDepth: Rounded to the range. (0..255)"});

    // "amEGEnalbe" is the am route's only; for pm and fm it is no child of the block.
    LFO spelled;
    // The pm and fm spellings are skipped, so those switches keep their default of on. The depth
    // after them shows that reading goes on past unknown children.
    ASSERT_TRUE(LoadFrom(spelled,
                         "<lfoBlock><amEGEnalbe>OFF</amEGEnalbe>"
                         "<pmEGEnalbe>OFF</pmEGEnalbe><fmEGEnalbe>OFF</fmEGEnalbe>"
                         "<fmDepth>100</fmDepth></lfoBlock>"));
    EXPECT_FALSE(spelled.GetData().amEGEnable);
    EXPECT_TRUE(spelled.GetData().pmEGEnable);
    EXPECT_TRUE(spelled.GetData().fmEGEnable);
    EXPECT_EQ(spelled.GetData().fmDepth, 100.0);
}

TYPED_TEST(FAMILY_TYPE, PitchScalingStepCodes) {
    using PITCH = EKB_PITCH<typename TestFixture::TRAITS>;
    // The pairs sit on both sides of each border: 75 and up give 0, 35 to 74 give 1, 15 to 34 give
    // 2, 8 to 14 give 3, 3 to 7 give 4, and lower values give 5. Values outside 0 to 100 take the
    // end codes.
    const std::vector<std::pair<int, int>> steps = {{100, 0}, {75, 0}, {74, 1},  {35, 1}, {34, 2},
                                                    {15, 2},  {14, 3}, {8, 3},   {7, 4},  {3, 4},
                                                    {2, 5},   {0, 5},  {-10, 5}, {200, 0}};
    for (const auto& [sens, code] : steps) {
        EXPECT_EQ(With<PITCH>([sens = sens](auto& r) { r.pitchScalingSens = sens; })()[5], code)
            << sens;
    }
    // Out-of-range sensitivities are silent here, in contrast to the clamped levels.
    EXPECT_TRUE(this->sink.Texts().empty());
}

TYPED_TEST(FAMILY_TYPE, FilterCutoffAboveTheLowestFrequency) {
    using FILTER = FAMILY_FILTER<typename TestFixture::TRAITS>;
    const std::string notice = "dcfCutoff: Rounded to the range. (0..24000)";
    // The code counts cents above 0.1071: twice that frequency is one octave, 1200 cents, or 04 B0
    // in hex. Anything lower, zero and negative values included, gives 0 with a notice, so no
    // logarithm of them reaches the record.
    const std::vector<CLAMP_CASE> cases = {
        {"lowest", WithFilter<FILTER>([](auto& r) { r.dcfCutoff = 0.1071; }), 42, "00 00", ""},
        {"below", WithFilter<FILTER>([](auto& r) { r.dcfCutoff = 0.1; }), 42, "00 00", notice},
        {"zero", WithFilter<FILTER>([](auto& r) { r.dcfCutoff = 0.0; }), 42, "00 00", notice},
        {"negative", WithFilter<FILTER>([](auto& r) { r.dcfCutoff = -5.0; }), 42, "00 00", notice},
        {"octave", WithFilter<FILTER>([](auto& r) { r.dcfCutoff = 0.2142; }), 42, "04 B0", ""},
    };
    for (const CLAMP_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CAPTURING_MESSENGER sink;
        // Written inside the life of the local sink, so the notices belong to this case alone.
        const auto bytes = c.write();
        ExpectClamp(c, bytes, sink.Texts());
    }
}

TYPED_TEST(FAMILY_TYPE, FilterSensitivityCodesAndTableReferences) {
    using FILTER = FAMILY_FILTER<typename TestFixture::TRAITS>;
    // The borders matter more than a formula here: 7 still gives 0, 50 gives 7, and 150 is held at
    // 15 like 100.
    for (const auto& [sens, code] :
         std::vector<std::pair<int, int>>{{6, 0}, {7, 0}, {10, 1}, {50, 7}, {100, 15}, {150, 15}}) {
        EXPECT_EQ(
            WithFilter<FILTER>([sens = sens](auto& r) { r.rateScalingTable.sens = sens; })()[32],
            code)
            << sens;
    }
    // Each byte takes three characters in the golden text, so position 66 is byte 22. Five
    // characters, the two bytes of the reference, are replaced, and the rest must stay at the
    // defaults.
    ExpectGolden({"preset12", Written<FILTER>([](auto& r) { r.rateScalingTable.presetTable = 12; }),
                  defaultFilterBE.substr(0, 66) + "80 0C" + defaultFilterBE.substr(71),
                  defaultFilterLE.substr(0, 66) + "0C 80" + defaultFilterLE.substr(71)});

    FILTER block;
    block.GetData().velToHoldTimeTable.tableType = UVF_TABLE::DATA_TYPE;
    block.GetData().velToHoldTimeTable.romTableNumber = 3;
    // Data table 3 is referenced by its bare number at bytes 26-27.
    const auto bytes = BinOf(block, Setting(ENDIAN_BIG));
    EXPECT_EQ(bytes[26], 0x00);
    EXPECT_EQ(bytes[27], 0x03);
    TABLE_LIST tables;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG));
    // Just the data table is collected; the tables left at their defaults are not.
    EXPECT_EQ(tables, TABLE_LIST{&block.GetData().velToHoldTimeTable});
}

struct FILTER_TYPE_CASE {
    const char* name;
    int dcf;
    int dcf2;
    const UVF_BINARY_VERSION& version;
    int dcfWritten;   // the type whose code byte 40 holds
    int dcf2Written;  // the type whose code byte 60 holds
    bool convertible;
    bool notice;  // the second filter's type is written as THRU
};

TYPED_TEST(FAMILY_TYPE, FilterTypesByBinaryVersion) {
    using FILTER = FAMILY_FILTER<typename TestFixture::TRAITS>;
    const UVF_BINARY_VERSION& v122 = UVF_BINARY_VERSION::Version1_2_2();
    const UVF_BINARY_VERSION& v123 = UVF_BINARY_VERSION::Version1_2_3();
    // Type 22 needs binary version 1.2.3; before that the block is not convertible and type 0 is
    // written. Type 24 is accepted for the first filter from 1.2.3 on, but for the second filter
    // it is written as type 0 with a notice in both versions. In that last case 1.2.3 still calls
    // the block convertible.
    const std::vector<FILTER_TYPE_CASE> cases = {
        {"first22Before", 22, 0, v122, 0, 0, false, false},
        {"first22From", 22, 0, v123, 22, 0, true, false},
        {"first24From", 24, 0, v123, 24, 0, true, false},
        {"second22Before", 0, 22, v122, 0, 0, false, false},
        {"second22From", 0, 22, v123, 0, 22, true, false},
        {"second24Before", 0, 24, v122, 0, 0, false, true},
        {"second24From", 0, 24, v123, 0, 0, true, true},
        {"secondBelow22", 5, 21, v122, 5, 21, true, false},
    };
    // Asks for the code at 1.2.3 whatever the case's version is, because the expected type must
    // have a code of its own there.
    const auto code = [&](int type) {
        return FILTER_BLOCK::MakeBinOfFilterType(static_cast<UVF_FILTER_TYPE>(type), BIN_TYPE_TGQ3,
                                                 v123);
    };
    // If these codes were the same as that of type 0, the comparisons below could not tell a kept
    // type from a replaced one.
    ASSERT_NE(code(22), code(0));
    ASSERT_NE(code(24), code(0));
    for (const FILTER_TYPE_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CAPTURING_MESSENGER sink;
        FILTER block;
        block.GetData().dcfFilterType = static_cast<UVF_FILTER_TYPE>(c.dcf);
        block.GetData().dcf2FilterType = static_cast<UVF_FILTER_TYPE>(c.dcf2);
        // Both cutoffs are set within range, since the defaults would leave notices and upset the
        // count below.
        block.GetData().dcfCutoff = 1000.0;
        block.GetData().dcf2Cutoff = 1000.0;
        // Convertibility is asked before writing and is independent of it: the record is produced
        // even when the answer is false.
        EXPECT_EQ(block.IsConvertible(c.version), c.convertible);
        const auto bytes = BinOf(block, Setting(ENDIAN_BIG, c.version, BIN_TYPE_TGQ3));
        // The type code takes the low five bits of the byte; the rest is masked off.
        EXPECT_EQ(bytes[40] & 0x1F, code(c.dcfWritten));
        EXPECT_EQ(bytes[60] & 0x1F, code(c.dcf2Written));
        if (c.notice) {
            ASSERT_EQ(sink.Messages().size(), 1u);
            EXPECT_EQ(sink.Messages()[0].level, VMSG_NOTICE);
            EXPECT_EQ(sink.Messages()[0].code, MSGCODE::FILTER_BLOCK);
            // Finding the prefix at position 0 means the text starts with it; the remainder of the
            // message is left open.
            EXPECT_EQ(sink.Messages()[0].message.rfind("dcf2FilterType: ", 0), 0u)
                << sink.Messages()[0].message;
        } else {
            EXPECT_TRUE(sink.Texts().empty());
        }
    }
}

// Every block of an element and of a bank, and the common, keep their values through UVF.
TYPED_TEST(FAMILY_TYPE, AWholeVoiceKeepsEveryBlockThroughUvf) {
    auto& common = this->Common();
    // Values differ from the defaults wherever possible, because a field lost in UVF would
    // otherwise come back with its default and go unnoticed.
    common.GetData().sustainMode = SUS_MODE_NOTE_OFF_PENDED;
    common.GetData().portamentoFingered = false;
    common.GetData().insertionInputVolume = -3.0;
    common.CreateVoiceElement(0);
    auto& element = this->Element(0);
    auto& lfo = element.EditLfoBlock();
    lfo.frequency = 2.5;
    lfo.pmWaveType = LFO_WAVE_SINE;
    lfo.amDepth = -6.0;
    lfo.fmInitialPhase = 90;
    // The sample wave carries data of its own and so tests a nested list, not just single values.
    lfo.pmSampleWave.data = {1, 2, 3};
    auto& pitch = element.EditPitBlock();
    pitch.tuneCoarse = -12;
    pitch.velToLevelTable.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    // The points are pairs of index and value, with a negative value among them to check the sign.
    pitch.velToLevelTable.bp = {{0, -10}, {64, 0}, {127, 20}};
    auto& filter = element.EditFltBlock();
    filter.dcfFilterType = static_cast<UVF_FILTER_TYPE>(3);
    filter.dcf2FilterType = static_cast<UVF_FILTER_TYPE>(5);
    filter.dcfCutoff = 2000.0;
    filter.cegSustainLevel = -1200.0;
    filter.dcfCegEnable = true;
    // Switches on the bank's filter for the element. The switch for the LFO stays off, yet the
    // bank's LFO block has to survive as well.
    element.GetData().bankEnable[static_cast<std::size_t>(KindIndex(BLOCK_KIND::Flt))] = true;
    auto& bank = element.EnsureElementBank(3);
    bank.CreateBlock(BLOCK_KIND::Flt);
    bank.CreateBlock(BLOCK_KIND::Lfo);
    // Needs the template keyword and the exact record class, as the composition depends on the
    // type under test and refuses records of other types.
    bank.VsfBlockComposition()
        .template FltBlock<typename FAMILY_FILTER<typename TestFixture::TRAITS>::RECORD>()
        .dcf2Resonance = 12.0;

    const std::string text = WrittenVoice(this->voice);
    for (const char* kind : {"LFO_BLOCK", "PITCH_BLOCK", "FILTER_BLOCK"}) {
        EXPECT_NE(text.find("xsi:type=\"" + this->Name(kind) + "\""), std::string::npos) << kind;
    }
    const std::unique_ptr<VSF_VOICE> read = ReadVoice(text, this->files);
    auto* typed = dynamic_cast<typename TestFixture::VOICE*>(read.get());
    ASSERT_NE(typed, nullptr);
    ExpectSameVoice(*typed, this->voice);
    EXPECT_EQ(WrittenVoice(*typed), text);
    // Lesser messages are allowed; a notice or worse would mean that some value was clamped or not
    // understood.
    for (const VMSG& message : this->sink.Messages()) {
        EXPECT_LT(message.level, VMSG_NOTICE) << message.message;
    }
}

// ---- Lookups and text forms of the voice model that the family relies on ---------------------

TEST(FAMILY_LOOKUPS, ElementsAndBanksReportAndThrow) {
    CAPTURING_MESSENGER sink;
    VOICE_COMMON_HA common;
    common.CreateVoiceElement(0);
    auto& element = common.VsfVoiceElement(0);
    // Turns a lookup into the code it throws, or a value-initialised ERRCODE if it returns
    // normally, so each result can be compared in one line.
    auto errorOf = [](auto&& lookup) {
        try {
            lookup();
        } catch (ERRCODE error) {
            return error;
        }
        return ERRCODE{};
    };
    // A number outside the range and a free number inside it give different codes, so callers can
    // tell a bad index from a missing entry.
    EXPECT_EQ(errorOf([&] { common.VsfVoiceElement(65535); }), ERRCODE_MAX_INDEX_OVER);
    EXPECT_EQ(errorOf([&] { common.VsfVoiceElement(4); }), ERRCODE_NOT_EXIST);
    EXPECT_EQ(errorOf([&] { element.VsfElementBank(255); }), ERRCODE_MAX_INDEX_OVER);
    EXPECT_EQ(errorOf([&] { element.VsfElementBank(3); }), ERRCODE_NOT_EXIST);
    // The creating accessor also refuses a number out of range instead of moving it into range.
    EXPECT_EQ(errorOf([&] { element.EnsureElementBank(-1); }), ERRCODE_MAX_INDEX_OVER);
    // Succeeds at the highest number and leaves no message, so five messages are expected from the
    // five failures.
    EXPECT_EQ(element.EnsureElementBank(254).GetData().number, 254);
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{"Max index over.", "Not exist.", "Max index over.",
                                        "Not exist.", "Max index over."}));
    // The first two failures concern elements and the last three banks, in the order of the calls
    // above.
    const std::vector<std::uint32_t> codes = {MSGCODE::VOICE_ELEMENT, MSGCODE::VOICE_ELEMENT,
                                              MSGCODE::ELEMENT_BANK, MSGCODE::ELEMENT_BANK,
                                              MSGCODE::ELEMENT_BANK};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(sink.Messages()[i].code, codes[i]) << i;
        EXPECT_EQ(sink.Messages()[i].level, VMSG_FATAL) << i;
    }
    EXPECT_TRUE(element.IsConvertible(UVF_BINARY_VERSION::Version1_0_0()));
}

// Shows that 2 is the answer both for a preset of another product and for an oscillator that is
// not there, and that asking leaves no message.
TEST(FAMILY_LOOKUPS, WaveformTypeOfAnElement) {
    CAPTURING_MESSENGER sink;
    VOICE_COMMON_XA common;
    EXPECT_EQ(common.GetWaveformTypeElementOscBlock(9, "P1"), 2);
    common.CreateVoiceElement(9);
    // A new oscillator without a preset is of type 0 whatever product is named.
    EXPECT_EQ(common.GetWaveformTypeElementOscBlock(9, "P1"), 0);
    common.VsfVoiceElement(9).EditOscBlock().presetWaveformProduct = Preset("P1", 2);
    EXPECT_EQ(common.GetWaveformTypeElementOscBlock(9, "P1"), 1);
    EXPECT_EQ(common.GetWaveformTypeElementOscBlock(9, "P2"), 2);
    // With the block deleted, the element gives the same 2 as a missing element.
    common.VsfVoiceElement(9).VsfBlockComposition().DeleteBlock(BLOCK_KIND::Osc);
    EXPECT_EQ(common.GetWaveformTypeElementOscBlock(9, "P1"), 2);
    EXPECT_TRUE(sink.Texts().empty());
}

TEST(FAMILY_LOOKUPS, TextFormsOfPercentAndByteValues) {
    // Percentages are written with six decimals, whatever number of digits was read.
    EXPECT_EQ(ToUvfText(UVF_PERCENT{12.5}), "12.500000");
    EXPECT_EQ(ToUvfText(UVF_PERCENT{-0.25}), "-0.250000");
    // Reading skips leading blanks and stops at the first character that is not part of the
    // number; text with no number at its start throws.
    EXPECT_EQ(FromUvfText<UVF_PERCENT>(" 33.3abc").value, 33.3);
    EXPECT_THROW(FromUvfText<UVF_PERCENT>("abc"), std::invalid_argument);
    EXPECT_EQ(ToUvfText(UVF_UINT8{255}), "255");
    EXPECT_EQ(FromUvfText<UVF_UINT8>("007").value, 7);
    // A value too large for a byte throws instead of wrapping to 0.
    EXPECT_THROW(FromUvfText<UVF_UINT8>("256"), std::out_of_range);
    // The unsigned forms refuse a sign of either kind, so -1 cannot turn into a large value. The
    // sensitivity below is signed and keeps its minus.
    EXPECT_THROW(FromUvfText<UVF_VELOCITY>("-1"), std::invalid_argument);
    EXPECT_THROW(FromUvfText<UVF_VELOCITY>("+1"), std::invalid_argument);
    EXPECT_EQ(ToUvfText(UVF_SENS{-40}), "-40");
    // Unknown filter types fall back to THRU in both directions, without an exception: an unknown
    // text when reading and an unnamed number when writing.
    EXPECT_EQ(FromUvfText<UVF_FILTER_TYPE>("no such filter"), FILTER_TYPE_THRU);
    EXPECT_EQ(ToUvfText(static_cast<UVF_FILTER_TYPE>(-3)), "THRU");
}

}  // namespace
}  // namespace VSF::TEST::family_test
