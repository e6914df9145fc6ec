// Organ flute parameter blocks: golden records in both byte orders, clamps and their notices
// (NaN and infinities included), the unknown-product refusal, version gates, the UVF text with
// the organ flute's type names, and record equality and copies. The blocks it shares with EKB
// normal are also tested there (types/ekb_normal/tests).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/organ_flute/organ_flute.h"

namespace VSF::TEST::organ_flute_blocks_test {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

using OSC = OSCILLATOR_BLOCK_ORGAN_FLUTE;
using TRG = TRIGGER_BLOCK_ORGAN_FLUTE;
using PAN = PAN_BLOCK_ORGAN_FLUTE;
using LFO = LFO_BLOCK_ORGAN_FLUTE;
using PIT = PITCH_BLOCK_ORGAN_FLUTE;
using AMP = AMPLITUDE_BLOCK_ORGAN_FLUTE;
using FLT = FILTER_BLOCK_ORGAN_FLUTE;

UVF_BINARY_SETTING ForProduct(ENDIAN_TYPE endian, const std::string& product)
{
    return Setting(endian, UVF_BINARY_VERSION::LatestVersion(), BIN_TYPE_TGQ2, product);
}

// ---- Golden records ---------------------------------------------------------------------------

// The oscillator writes for the product named in the setting ("A" here, as for the keyboard).
RECORD_WRITER PresetA12(bool releaseOnlyAEG, const std::string& product)
{
    return [=](const UVF_BINARY_SETTING& setting) {
        OSC block;
        block.GetData().presetWaveformProduct = Preset("A", 12);
        block.GetData().releaseOnlyAEG = releaseOnlyAEG;
        return BinOf(block, ForProduct(setting.endian, product));
    };
}

class ORGAN_FLUTE_GOLDEN_RECORD : public ::testing::TestWithParam<GOLDEN_CASE> {};

TEST_P(ORGAN_FLUTE_GOLDEN_RECORD, InBothByteOrders)
{
    CAPTURING_MESSENGER sink;
    ExpectGolden(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ORGAN_FLUTE_GOLDEN_RECORD,
    ::testing::Values(
        GOLDEN_CASE{"presetOfTheProduct", PresetA12(false, "A"), "00 0C 40 00", "0C 00 40 00"},
        GOLDEN_CASE{"presetReleaseOnlyAEG", PresetA12(true, "A"), "00 0C C0 00", "0C 00 C0 00"},
        GOLDEN_CASE{"presetForAnyProduct", PresetA12(false, ""), "00 0C 40 00", "0C 00 40 00"},
        GOLDEN_CASE{"userWaveformBeyondTheField", Written<OSC>([](auto& r) { r.waveformNum = 40000; }),
                    "7F FF 00 00", "FF 7F 00 00"},
        GOLDEN_CASE{"trigger", Written<TRG>(), "00 00 00 00", "00 00 00 00"},
        GOLDEN_CASE{"triggerDelayAndSounds",
                    Written<TRG>([](auto& r) {
                        r.keyOnDelayTime = 300;
                        r.noiseSound = true;
                        r.drawbarWaveType = 258;
                    }),
                    "00 1E 80 02", "1E 00 80 02"},
        GOLDEN_CASE{"filter", Written<FLT>(), defaultFilterBE, defaultFilterLE}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Clamps -----------------------------------------------------------------------------------

class ORGAN_FLUTE_CLAMP : public ::testing::TestWithParam<CLAMP_CASE> {};

TEST_P(ORGAN_FLUTE_CLAMP, WritesTheValueOrItsLimitAndReportsTheClamp)
{
    CAPTURING_MESSENGER sink;
    const std::vector<unsigned char> bytes = GetParam().write();
    ExpectClamp(GetParam(), bytes, sink.Texts());
    for (const VMSG& message : sink.Messages()) {
        EXPECT_EQ(message.level, VMSG_NOTICE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ORGAN_FLUTE_CLAMP,
    ::testing::Values(
        CLAMP_CASE{"keyOnDelay25", With<TRG>([](auto& r) { r.keyOnDelayTime = 25; }), 0, "00 03", ""},
        CLAMP_CASE{"keyOnDelay30000", With<TRG>([](auto& r) { r.keyOnDelayTime = 30000; }), 0, "07 D0",
                   "keyOnDelayTime: Rounded to the range. (0..2000)"},
        CLAMP_CASE{"drawbarSoundOnly", With<TRG>([](auto& r) { r.drawbarSound = true; }), 2, "40", ""},
        CLAMP_CASE{"drawbarWaveTypeNegative", With<TRG>([](auto& r) { r.drawbarWaveType = -1; }), 3, "FF", ""},
        CLAMP_CASE{"panMinusHalf", With<PAN>([](auto& r) { r.pan = -0.5; }), 0, "21", ""},
        CLAMP_CASE{"pan2", With<PAN>([](auto& r) { r.pan = 2.0; }), 0, "7F", "pan: Rounded to the range. (1..127)"},
        CLAMP_CASE{"panNaN", With<PAN>([](auto& r) { r.pan = notANumber; }), 0, "01",
                   "pan: Rounded to the range. (1..127)"},
        CLAMP_CASE{"panPresetTable", With<PAN>([](auto& r) { r.panScalingTable.presetTable = 3; }), 2, "80 03", ""},
        CLAMP_CASE{"lfoPhaseMinus30", With<LFO>([](auto& r) { r.pmInitialPhase = -30; }), 11, "21", ""},
        CLAMP_CASE{"lfoPhase355", With<LFO>([](auto& r) { r.amInitialPhase = 355; }), 17, "00", ""},
        CLAMP_CASE{"lfoPhase720", With<LFO>([](auto& r) { r.fmInitialPhase = 720; }), 23, "00", ""},
        CLAMP_CASE{"lfoAmDepthMinus3", With<LFO>([](auto& r) { r.amDepth = -3.0; }), 19, "08", ""},
        CLAMP_CASE{"lfoAmDepth3", With<LFO>([](auto& r) { r.amDepth = 3.0; }), 19, "00",
                   "amDepth: Rounded to the range. (0..255)"},
        CLAMP_CASE{"lfoPmDepthInfinite", With<LFO>([](auto& r) { r.pmDepth = infinity; }), 12, "09 60",
                   "pmDepth: Rounded to the range. (0..2400)"},
        CLAMP_CASE{"pitchLevelMinus1200", With<PIT>([](auto& r) { r.pegInitialLevel = -1200.0; }), 14, "FB 50", ""},
        CLAMP_CASE{"pitchRateScalingMinus100", With<PIT>([](auto& r) { r.rateScalingSens = -100; }), 27, "30", ""},
        CLAMP_CASE{"pitchRateScaling100", With<PIT>([](auto& r) { r.rateScalingSens = 100; }), 27, "10", ""},
        CLAMP_CASE{"pitchScalingSens50", With<PIT>([](auto& r) { r.pitchScalingSens = 50; }), 5, "01", ""},
        CLAMP_CASE{"pitchScalingSens12", With<PIT>([](auto& r) { r.pitchScalingSens = 12; }), 5, "03", ""},
        CLAMP_CASE{"pitchScalingSensMinus20", With<PIT>([](auto& r) { r.pitchScalingSens = -20; }), 5, "05", ""},
        CLAMP_CASE{"pitchFineMinusInfinity", With<PIT>([](auto& r) { r.tuneFine = -infinity; }), 1, "9C",
                   "tuneFine: Rounded to the range. (-100..100)"},
        CLAMP_CASE{"ampAttackFull", With<AMP>([](auto& r) { r.attackRate = 1.0; }), 1, "80", ""},
        CLAMP_CASE{"ampVolumeMinusInfinity", With<AMP>([](auto& r) { r.volume = -infinity; }), 0, "FF",
                   "volume: Rounded to the range. (0..255)"},
        CLAMP_CASE{"ampLevelNaN", With<AMP>([](auto& r) { r.initialLevel = notANumber; }), 7, "00",
                   "initialLevel: Rounded to the range. (0..255)"},
        CLAMP_CASE{"filterEgDepth100", WithFilter<FLT>([](auto& r) { r.EGDepth = 100; }), 0, "40", ""},
        CLAMP_CASE{"filterEgDepthMinus100", WithFilter<FLT>([](auto& r) { r.EGDepth = -100; }), 0, "C0", ""},
        CLAMP_CASE{"filterEgDepth101", WithFilter<FLT>([](auto& r) { r.EGDepth = 101; }), 0, "40",
                   "EGDepth: Rounded to the range. (-64..64)"},
        CLAMP_CASE{"filterHold25", WithFilter<FLT>([](auto& r) { r.cegHoldTime = 25; }), 2, "00 03", ""},
        CLAMP_CASE{"filterHold30000", WithFilter<FLT>([](auto& r) { r.cegHoldTime = 30000; }), 2, "07 D0",
                   "cegHoldTime: Rounded to the range. (0..2000)"},
        CLAMP_CASE{"filterOutputMinus77_25", WithFilter<FLT>([](auto& r) { r.dcfOutputLevel = -77.25; }), 46, "01 32", ""},
        CLAMP_CASE{"filterOutputMinus77_26", WithFilter<FLT>([](auto& r) { r.dcfOutputLevel = -77.26; }), 46, "01 31", ""},
        CLAMP_CASE{"filterOutput20", WithFilter<FLT>([](auto& r) { r.dcfOutputLevel = 20.0; }), 46, "00 30",
                   "dcfOutputLevel: Rounded to the range. (-206..48)"},
        CLAMP_CASE{"filterInputMinus24", WithFilter<FLT>([](auto& r) { r.dcfInputLevel = -24.0; }), 45, "04", ""},
        CLAMP_CASE{"filterInput6", WithFilter<FLT>([](auto& r) { r.dcf2InputLevel = 6.0; }), 65, "01", ""},
        CLAMP_CASE{"filterCutoffInfinite", WithFilter<FLT>([](auto& r) { r.dcf2Cutoff = infinity; }), 62, "5D C0",
                   "dcf2Cutoff: Rounded to the range. (0..24000)"},
        CLAMP_CASE{"filterCutoffNaN", WithFilter<FLT>([](auto& r) { r.dcfCutoff = notANumber; }), 42, "00 00",
                   "dcfCutoff: Rounded to the range. (0..24000)"},
        CLAMP_CASE{"filterParallelBandPass", WithFilter<FLT>([](auto& r) {
                       r.dcfConnectionParallel = true;
                       r.dcfCutoffModulationEnable = true;
                       r.dcfCegEnable = true;
                       r.dcfFilterType = FILTER_TYPE_BPF;
                   }),
                   38, "80 F0 C1", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FILTER_DEFAULT, ReportsBothCutoffsAndCollectsNoTable)
{
    ExpectDefaultFilterClampsBothCutoffs<FLT>();
    FLT block;
    TABLE_LIST tables;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG));
    EXPECT_TRUE(tables.empty());
}

TEST(FILTER_VERSION, SecondFilterType22NeedsBinary1_2_3)
{
    FLT block;
    block.GetData().dcf2FilterType = static_cast<UVF_FILTER_TYPE>(22);
    EXPECT_FALSE(block.IsConvertible(UVF_BINARY_VERSION::Version1_2_2()));
    EXPECT_TRUE(block.IsConvertible(UVF_BINARY_VERSION::Version1_2_3()));
    TRG trigger;
    EXPECT_TRUE(trigger.IsConvertible(UVF_BINARY_VERSION::Version0_50_0()));
}

TEST(ORGAN_FLUTE_OSCILLATOR_WRITE, APresetOfAnotherProductIsRefusedBeforeAnythingIsWritten)
{
    OSC block;
    block.GetData().presetWaveformProduct = Preset("A", 12);
    ExpectUnknownProductRefused(block, ForProduct(ENDIAN_BIG, "B"));
    EXPECT_EQ(block.GetWaveformType("B"), 2);
    EXPECT_EQ(block.GetPresetWaveformNum("A"), 12);
}

TEST(TABLES, OutputTablesInRecordOrderPresetsStayOut)
{
    UVF_TABLE_SENS data;
    data.tableType = UVF_TABLE::DATA_TYPE;
    FLT filter;
    filter.GetData().dcf2VelToResonanceTable = data;
    filter.GetData().rateScalingTable = data;
    filter.GetData().softPedalCutoffScalingTable.presetTable = 4;
    TABLE_LIST tables;
    filter.AddTablesTo(tables, Setting(ENDIAN_BIG));
    EXPECT_EQ(tables, (TABLE_LIST{&filter.GetData().rateScalingTable, &filter.GetData().dcf2VelToResonanceTable}));

    PAN pan;
    pan.GetData().panScalingTable.presetTable = 2;
    TABLE_LIST none;
    pan.AddTablesTo(none, Setting(ENDIAN_BIG));
    EXPECT_TRUE(none.empty());
}

// ---- UVF text ---------------------------------------------------------------------------------

TEST(UVF_TEXT, BlocksCarryTheOrganFluteTypeNames)
{
    const std::pair<std::string, std::string> written[] = {
        {UvfTextOf(*std::make_unique<OSC>()), "uvf:OSCILLATOR_BLOCK_ORGAN_FLUTE"},
        {UvfTextOf(*std::make_unique<TRG>()), "uvf:TRIGGER_BLOCK_ORGAN_FLUTE"},
        {UvfTextOf(*std::make_unique<PAN>()), "uvf:PAN_BLOCK_ORGAN_FLUTE"},
        {UvfTextOf(*std::make_unique<LFO>()), "uvf:LFO_BLOCK_ORGAN_FLUTE"},
        {UvfTextOf(*std::make_unique<PIT>()), "uvf:PITCH_BLOCK_ORGAN_FLUTE"},
        {UvfTextOf(*std::make_unique<AMP>()), "uvf:AMPLITUDE_BLOCK_ORGAN_FLUTE"},
        {UvfTextOf(*std::make_unique<FLT>()), "uvf:FILTER_BLOCK_ORGAN_FLUTE"}};
    for (const auto& [text, type] : written) {
        EXPECT_NE(text.find("xsi:type=\"" + type + "\""), std::string::npos) << text;
    }
}

TEST(UVF_TEXT, FilterWritesItsFortyFourKeysInOrder)
{
    FLT block;
    const std::string text = UvfTextOf(block);
    std::size_t at = 0;
    int keys = 0;
    ForEachField(UVF_FILTER_BLOCK_ORGAN_FLUTE::Fields(), [&](const auto& field) {
        const std::size_t found = text.find(std::string("<") + field.name + ">", at);
        const std::size_t table = text.find(std::string("<") + field.name + " ", at);
        const std::size_t next = std::min(found, table);
        EXPECT_NE(next, std::string::npos) << field.name;
        at = next;
        ++keys;
    });
    EXPECT_EQ(keys, 44);
    EXPECT_NE(text.find("<dcfFilterType>THRU</dcfFilterType>"), std::string::npos);
}

TEST(UVF_TEXT, TriggerReadsBackAndSkipsWhatItDoesNotKnow)
{
    TRG block;
    ASSERT_TRUE(LoadFrom(block, "<triggerBlock xsi:type=\"uvf:TRIGGER_BLOCK_ORGAN_FLUTE\"><keyOnDelayTime>120"
                                "</keyOnDelayTime><keyOffSound><x>ON</x></keyOffSound><noiseSound>ON</noiseSound>"
                                "<drawbarWaveType>3</drawbarWaveType></triggerBlock>"));
    EXPECT_EQ(block.GetData().keyOnDelayTime, 120);
    EXPECT_TRUE(block.GetData().noiseSound);
    EXPECT_FALSE(block.GetData().drawbarSound);
    EXPECT_EQ(block.GetData().drawbarWaveType, 3) << "read on after an unknown child with its subtree";

    TRG again;
    ASSERT_TRUE(LoadFrom(again, UvfTextOf(block)));
    EXPECT_TRUE(again.GetData() == block.GetData());
}

TEST(UVF_TEXT, AnUnknownFilterTypeReadsAsThru)
{
    CAPTURING_MESSENGER sink;
    FLT block;
    ASSERT_TRUE(LoadFrom(block, "<filterBlock><dcfFilterType>NOTCH99</dcfFilterType>"
                                "<dcf2FilterType>BPF</dcf2FilterType></filterBlock>"));
    EXPECT_EQ(block.GetData().dcfFilterType, FILTER_TYPE_THRU);
    EXPECT_EQ(block.GetData().dcf2FilterType, FILTER_TYPE_BPF);
    EXPECT_NE(UvfTextOf(block).find("<dcfFilterType>THRU</dcfFilterType>"), std::string::npos);
    EXPECT_EQ(BinOf(block, Setting(ENDIAN_BIG)).at(40), 0x10);
}

// ---- Record equality and copies ---------------------------------------------------------------

struct EQUALITY_CASE {
    const char* name;
    std::function<bool()> equal;
    bool expected;
};

// Two default records of class R, `change` applied to each ("a", "b").
template <class R>
std::function<bool()> Compared(std::function<void(R&)> changeA, std::function<void(R&)> changeB)
{
    return [=] {
        R a;
        R b;
        changeA(a);
        changeB(b);
        return a == b;
    };
}

template <class R>
std::function<bool()> SelfCompared(std::function<void(R&)> change)
{
    return [=] {
        R a;
        change(a);
        return a == a;
    };
}

using OSC_RECORD = UVF_OSCILLATOR_BLOCK_ORGAN_FLUTE;
using FLT_RECORD = UVF_FILTER_BLOCK_ORGAN_FLUTE;

class ORGAN_FLUTE_RECORD_EQUALITY : public ::testing::TestWithParam<EQUALITY_CASE> {};

TEST_P(ORGAN_FLUTE_RECORD_EQUALITY, ComparesFieldByFieldExactly)
{
    CAPTURING_MESSENGER sink;
    EXPECT_EQ(GetParam().equal(), GetParam().expected);
    EXPECT_TRUE(sink.Texts().empty()) << "comparing never logs";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ORGAN_FLUTE_RECORD_EQUALITY,
    ::testing::Values(
        EQUALITY_CASE{"defaults", Compared<FLT_RECORD>([](auto&) {}, [](auto&) {}), true},
        EQUALITY_CASE{"notANumberNotEvenItself", SelfCompared<FLT_RECORD>([](auto& r) { r.dcfGain = notANumber; }),
                      false},
        EQUALITY_CASE{"zeroAndNegativeZero", Compared<FLT_RECORD>([](auto& r) { r.dcfGain = 0.0; },
                                                                   [](auto& r) { r.dcfGain = -0.0; }),
                      true},
        EQUALITY_CASE{"noTolerance", Compared<FLT_RECORD>([](auto& r) { r.dcfResonance = 1.0; },
                                                          [](auto& r) { r.dcfResonance = 1.0000000001; }),
                      false},
        EQUALITY_CASE{"flagsOneAndTwo", Compared<UVF_TRIGGER_BLOCK_ORGAN_FLUTE>(
                                            [](auto& r) { r.noiseSound = static_cast<bool>(1); },
                                            [](auto& r) { r.noiseSound = static_cast<bool>(2); }),
                      true},
        EQUALITY_CASE{"sensitivityAlone", Compared<FLT_RECORD>([](auto&) {}, [](auto& r) { r.dcfVelToCutoffTable.sens = 50; }),
                      false},
        EQUALITY_CASE{"presetPresence", Compared<OSC_RECORD>([](auto&) {}, [](auto& r) { r.presetWaveformProduct.present = true; }),
                      true},
        EQUALITY_CASE{"presetNumber", Compared<OSC_RECORD>([](auto&) {}, [](auto& r) { r.presetWaveformProduct.number = 1; }),
                      false},
        EQUALITY_CASE{"elementNumbers", Compared<UVF_VOICE_ELEMENT_ORGAN_FLUTE>([](auto& r) { r.number = 1; },
                                                                               [](auto& r) { r.number = 2; }),
                      true},
        EQUALITY_CASE{"bankNumbers", Compared<UVF_ELEMENT_BANK_ORGAN_FLUTE>([](auto& r) { r.number = 1; },
                                                                            [](auto& r) { r.number = 9; }),
                      true},
        EQUALITY_CASE{"setupPercussion", Compared<UVF_VOICE_COMMON_ORGAN_FLUTE>(
                                             [](auto&) {}, [](auto& r) { r.setup.percussionLevelAdjustment = -0.375; }),
                      false},
        EQUALITY_CASE{"setupNegativeZero", Compared<UVF_VOICE_COMMON_ORGAN_FLUTE>(
                                               [](auto&) {}, [](auto& r) { r.setup.percussionLevelAdjustment = -0.0; }),
                      true},
        EQUALITY_CASE{"commonVelocityTable", Compared<UVF_VOICE_COMMON_ORGAN_FLUTE>(
                                                 [](auto&) {}, [](auto& r) { r.velocityConvertTable.presetTable = 2; }),
                      false},
        EQUALITY_CASE{"anotherVoiceTypesOscillator",
                      [] { return OSC_RECORD() == UVF_OSCILLATOR_BLOCK_EKB_NORMAL(); }, false},
        EQUALITY_CASE{"anotherVoiceTypesElement",
                      [] { return UVF_VOICE_ELEMENT_ORGAN_FLUTE() == UVF_VOICE_ELEMENT_EKB_NORMAL(); }, false},
        EQUALITY_CASE{"theBaseElementRecord", [] { return UVF_VOICE_ELEMENT() == UVF_VOICE_ELEMENT_ORGAN_FLUTE(); },
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RECORD_COPY, IsDeepAndEqualUntilTheSourceChanges)
{
    FLT source;
    source.GetData().dcfCutoffScalingTable.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    source.GetData().dcfCutoffScalingTable.bp = {{0, 1}, {64, 40}, {127, 2}};
    source.GetData().dcfCutoffScalingTable.name = "curve";
    std::unique_ptr<PARAMETER_BLOCK> copy = BLOCK_FACTORY_DERIVED<FLT>().CreateCopy(source);
    EXPECT_TRUE(copy->GetRecord() == source.GetData());

    source.GetData().dcfCutoffScalingTable.bp[1].value = 41;
    source.GetData().dcfCutoffScalingTable.name = "changed";
    const auto& copied = static_cast<const UVF_FILTER_BLOCK_ORGAN_FLUTE&>(copy->GetRecord());
    EXPECT_EQ(copied.dcfCutoffScalingTable.bp[1].value, 40);
    EXPECT_EQ(copied.dcfCutoffScalingTable.name, "curve");
    EXPECT_FALSE(copy->GetRecord() == source.GetData());

    UVF_FILTER_BLOCK_ORGAN_FLUTE& record = source.GetData();
    record = static_cast<const UVF_FILTER_BLOCK_ORGAN_FLUTE&>(source.GetData()); // onto itself
    EXPECT_EQ(record.dcfCutoffScalingTable.bp.size(), 3u);
}

} // namespace
} // namespace VSF::TEST::organ_flute_blocks_test
