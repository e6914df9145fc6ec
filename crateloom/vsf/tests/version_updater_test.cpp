#include "crateloom/vsf/version_updater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "crateloom/vsf/uvf_text.h"

namespace VSF::version_updater_test {
namespace {

// ---- The chain -------------------------------------------------------------------------------

struct RECORDING_DOCUMENT {
    std::vector<std::string> steps;
    std::string failingStep;
};

UVF_VERSION_UPDATE_STEPS<RECORDING_DOCUMENT> RecordingSteps()
{
    const auto step = [](const char* name) {
        return [name](RECORDING_DOCUMENT& document) {
            document.steps.push_back(name);
            return document.failingStep != name;
        };
    };
    return {step("1.3"), step("1.4"), step("1.7")};
}

struct ChainCase {
    UVF_VERSION version;
    std::vector<std::string> steps;
};

class VsfUpdaterChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(VsfUpdaterChainTest, RunsTheStepsTheVersionPredatesOldestFirst)
{
    RECORDING_DOCUMENT document;
    EXPECT_TRUE(UVF_VERSION_UPDATER::ConvertToLatestVersion(document, GetParam().version, RecordingSteps()));
    EXPECT_EQ(document.steps, GetParam().steps) << GetParam().version.StringValue();
}

INSTANTIATE_TEST_SUITE_P(
    Vsf, VsfUpdaterChainTest,
    ::testing::Values(ChainCase{{0, 1}, {"1.3", "1.4", "1.7"}}, ChainCase{{1, 2}, {"1.3", "1.4", "1.7"}},
                      ChainCase{{1, 3}, {"1.4", "1.7"}}, ChainCase{{1, 5}, {"1.7"}}, ChainCase{{1, 6}, {"1.7"}},
                      ChainCase{{1, 7}, {}}, ChainCase{{1, 12}, {}}, ChainCase{{1, 13}, {}}, ChainCase{{2, 0}, {}},
                      ChainCase{UVF_VERSION::UndefinedVersion(), {}}));

TEST(VsfUpdaterChain, AFailedStepStopsTheChain)
{
    RECORDING_DOCUMENT document;
    document.failingStep = "1.4";
    EXPECT_FALSE(UVF_VERSION_UPDATER::ConvertToLatestVersion(document, UVF_VERSION::Version1_2(), RecordingSteps()));
    EXPECT_EQ(document.steps, (std::vector<std::string>{"1.3", "1.4"}));
}

// ---- Small voices of old versions ------------------------------------------------------------
// A voice reduced to what the steps touch, with a walk like the voice model's.

struct PITCH {
    UVF_EGTIME holdTime, attackTime, decay1Time, decay2Time, releaseTime;
    std::int32_t egDepth = 0;
};
struct AMPLITUDE {
    UVF_EGTIME attackTime, decay1Time, decay2Time, releaseTime, halfDamperTime;
};
struct FILTER {
    UVF_EGTIME holdTime, attackTime, decay1Time, decay2Time, releaseTime;
};
struct TRIGGER {
    UVF_FLAG pianoKeyOffSound = false;
    UVF_TABLE_SENS keyOffTimeToLevelTable;
};
struct BANK {
    std::int32_t noteLimitLo = 0, noteLimitHi = 127;
    std::optional<TRIGGER> trigger;
};
struct ELEMENT {
    std::optional<PITCH> pitch;
    std::optional<AMPLITUDE> amplitude;
    std::optional<FILTER> filter;
    std::optional<TRIGGER> trigger;
    UVF_FLAG triggerBankEnable = false;
    std::int32_t noteLimitLo = 0, noteLimitHi = 127;
    std::map<int, BANK> banks;
};
struct COMMON {
    UVF_DB insertionInputVolume = 0.0, insertionOutputVolume = 0.0;
    UVF_TABLE keyOnTimeToKeyOffLevelTable;
    std::map<int, ELEMENT> elements;
};
struct VOICE {
    UVF_VOICE_TYPE voiceType = VOICE_TYPE_UNIVERSAL;
    std::optional<COMMON> common;
};

UVF_VERSION_UPDATE_STEPS<VOICE> VoiceSteps()
{
    UVF_VERSION_UPDATE_STEPS<VOICE> steps;
    steps.toVersion1_3 = [](VOICE& voice) {
        if (voice.voiceType != VOICE_TYPE_UNIVERSAL || !voice.common) {
            return true;
        }
        for (auto& [number, element] : voice.common->elements) {
            if (element.pitch) {
                UpdatePitchBlockTo1_3(*element.pitch);
            }
            if (element.amplitude) {
                UpdateAmplitudeBlockTo1_3(*element.amplitude);
            }
            if (element.filter) {
                UpdateFilterBlockTo1_3(*element.filter);
            }
        }
        return true;
    };
    steps.toVersion1_4 = [](VOICE& voice) {
        if (voice.voiceType != VOICE_TYPE_NATURAL_PIANO || !voice.common) {
            return true;
        }
        const UVF_TABLE table = voice.common->keyOnTimeToKeyOffLevelTable;
        for (auto& [number, element] : voice.common->elements) {
            if (element.triggerBankEnable) {
                for (auto& [bankNumber, bank] : element.banks) {
                    if (bank.trigger && bank.trigger->pianoKeyOffSound &&
                        BankNoteRangeInsideElement(bank.noteLimitLo, bank.noteLimitHi, element.noteLimitLo,
                                                   element.noteLimitHi)) {
                        UpdateKeyOffTableTo1_4(bank.trigger->keyOffTimeToLevelTable, table);
                    }
                }
            } else if (element.trigger && element.trigger->pianoKeyOffSound) {
                UpdateKeyOffTableTo1_4(element.trigger->keyOffTimeToLevelTable, table);
            }
        }
        return true;
    };
    steps.toVersion1_7 = [](VOICE& voice) {
        if (voice.common && InsertionVolumesChangeSignTo1_7(voice.voiceType)) {
            UpdateInsertionVolumesTo1_7(*voice.common);
        }
        return true;
    };
    return steps;
}

VOICE UniversalVoice(std::int32_t egDepth)
{
    VOICE voice;
    voice.common.emplace();
    ELEMENT& element = voice.common->elements[0];
    element.pitch = PITCH{0.5, 0.25, 0.5, 0.75, 1.0, egDepth};
    element.amplitude = AMPLITUDE{0.322, 0.5, 0.75, 1.0, 0.159};
    element.filter = FILTER{0.167, 0.25, 0.5, 0.75, 1.0};
    voice.common->insertionInputVolume = -6.0;
    return voice;
}

struct EgDepthCase {
    std::int32_t before;
    std::int32_t after;
};

class VsfUpdaterEgDepthTest : public ::testing::TestWithParam<EgDepthCase> {};

TEST_P(VsfUpdaterEgDepthTest, UniversalVersion12DoublesThePitchDepthWithinItsRange)
{
    VOICE voice = UniversalVoice(GetParam().before);
    ASSERT_TRUE(UVF_VERSION_UPDATER::ConvertToLatestVersion(voice, UVF_VERSION::Version1_2(), VoiceSteps()));
    EXPECT_EQ(voice.common->elements[0].pitch->egDepth, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Vsf, VsfUpdaterEgDepthTest,
                         ::testing::Values(EgDepthCase{120, 200}, EgDepthCase{-60, -120}, EgDepthCase{100, 200},
                                           EgDepthCase{-101, -200}, EgDepthCase{0, 0},
                                           EgDepthCase{2000000000, 200}));

TEST(VsfUpdater, UniversalVersion12RemapsEnvelopeTimesThroughTheTable)
{
    VOICE voice = UniversalVoice(0);
    ASSERT_TRUE(UVF_VERSION_UPDATER::ConvertToLatestVersion(voice, UVF_VERSION::Version1_2(), VoiceSteps()));
    const ELEMENT& element = voice.common->elements[0];
    EXPECT_DOUBLE_EQ(element.pitch->holdTime, 0.566);     // hold column, row 500
    EXPECT_DOUBLE_EQ(element.pitch->attackTime, 0.286);   // normal column, row 250
    EXPECT_DOUBLE_EQ(element.pitch->decay1Time, 0.579);   // normal column, row 500
    EXPECT_DOUBLE_EQ(element.pitch->decay2Time, 0.796);   // normal column, row 750
    EXPECT_DOUBLE_EQ(element.pitch->releaseTime, 0.996);  // normal column, row 1000
    EXPECT_DOUBLE_EQ(element.amplitude->attackTime, 0.03); // attack column, row 322
    EXPECT_DOUBLE_EQ(element.amplitude->halfDamperTime, 0.03); // normal column, row 159
    EXPECT_DOUBLE_EQ(element.filter->holdTime, 0.384);    // hold column, row 167
    EXPECT_DOUBLE_EQ(element.filter->attackTime, 0.286);
    // UNIVERSAL is not among the types whose insertion volumes change sign.
    EXPECT_EQ(voice.common->insertionInputVolume, -6.0);
}

TEST(VsfUpdater, UniversalVersion13IsNotRemapped)
{
    VOICE voice = UniversalVoice(120);
    ASSERT_TRUE(UVF_VERSION_UPDATER::ConvertToLatestVersion(voice, UVF_VERSION::Version1_3(), VoiceSteps()));
    EXPECT_EQ(voice.common->elements[0].pitch->egDepth, 120);
    EXPECT_EQ(voice.common->elements[0].pitch->holdTime, 0.5);
}

TEST(VsfUpdater, OtherTypesAndVoicesWithoutCommonPassTheTimeStepUnchanged)
{
    VOICE drum = UniversalVoice(120);
    drum.voiceType = VOICE_TYPE_DRUM_KIT;
    ASSERT_TRUE(UVF_VERSION_UPDATER::ConvertToLatestVersion(drum, UVF_VERSION::Version1_2(), VoiceSteps()));
    EXPECT_EQ(drum.common->elements[0].pitch->egDepth, 120);

    VOICE empty;
    EXPECT_TRUE(UVF_VERSION_UPDATER::ConvertToLatestVersion(empty, UVF_VERSION::Version0_1(), VoiceSteps()));
}

struct SignCase {
    UVF_VOICE_TYPE voiceType;
    bool changesSign;
};

class VsfUpdaterInsertionVolumeTest : public ::testing::TestWithParam<SignCase> {};

TEST_P(VsfUpdaterInsertionVolumeTest, Version16VolumesChangeSignForTheListedTypes)
{
    VOICE voice;
    voice.voiceType = GetParam().voiceType;
    voice.common.emplace();
    voice.common->insertionInputVolume = -6.0;
    voice.common->insertionOutputVolume = 0.0;
    ASSERT_TRUE(UVF_VERSION_UPDATER::ConvertToLatestVersion(voice, {1, 6}, VoiceSteps()));
    if (GetParam().changesSign) {
        EXPECT_EQ(voice.common->insertionInputVolume, 6.0);
        EXPECT_TRUE(std::signbit(voice.common->insertionOutputVolume.value));
        EXPECT_EQ(ToUvfText(voice.common->insertionOutputVolume), "-0.000000");
    } else {
        EXPECT_EQ(voice.common->insertionInputVolume, -6.0);
        EXPECT_EQ(ToUvfText(voice.common->insertionOutputVolume), "0.000000");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Vsf, VsfUpdaterInsertionVolumeTest,
    ::testing::Values(SignCase{VOICE_TYPE_EKB_LEGACY, true}, SignCase{VOICE_TYPE_EKB_NORMAL, true},
                      SignCase{VOICE_TYPE_ORGAN_FLUTE, true}, SignCase{VOICE_TYPE_XA, true},
                      SignCase{VOICE_TYPE_TQRM, true}, SignCase{VOICE_TYPE_NATURAL_PIANO, true},
                      SignCase{VOICE_TYPE_RZ_ABSOLUTE_VOICE, true}, SignCase{VOICE_TYPE_FM, true},
                      SignCase{VOICE_TYPE_UNIVERSAL, false}, SignCase{VOICE_TYPE_DRUM_KIT, false},
                      SignCase{VOICE_TYPE_HA, false}, SignCase{VOICE_TYPE_HB_ORGAN, false}));

TEST(VsfUpdater, Version17IsNotTouched)
{
    VOICE voice;
    voice.voiceType = VOICE_TYPE_EKB_NORMAL;
    voice.common.emplace();
    voice.common->insertionInputVolume = -6.0;
    ASSERT_TRUE(UVF_VERSION_UPDATER::ConvertToLatestVersion(voice, UVF_VERSION::Version1_7(), VoiceSteps()));
    EXPECT_EQ(voice.common->insertionInputVolume, -6.0);
}

TEST(VsfUpdater, NaturalPianoVersion13MovesTheKeyOffTableIntoKeyOffTriggers)
{
    VOICE voice;
    voice.voiceType = VOICE_TYPE_NATURAL_PIANO;
    voice.common.emplace();
    UVF_TABLE& table = voice.common->keyOnTimeToKeyOffLevelTable;
    table.number = 5;
    table.name = "keyOff";
    table.tableType = UVF_TABLE::DATA_TYPE;
    table.table[10] = 42;

    TRIGGER keyOff;
    keyOff.pianoKeyOffSound = true;
    keyOff.keyOffTimeToLevelTable.sens = 30;
    TRIGGER silent = keyOff;
    silent.pianoKeyOffSound = false;

    ELEMENT& banked = voice.common->elements[0];
    banked.triggerBankEnable = true;
    banked.noteLimitLo = 20;
    banked.noteLimitHi = 100;
    banked.banks[0] = BANK{30, 60, keyOff};  // inside: updated
    banked.banks[1] = BANK{10, 60, keyOff};  // starts below the element: kept
    banked.banks[2] = BANK{30, 60, silent};  // no key-off sound: kept
    banked.trigger = keyOff;                 // banks enabled: the element's own trigger is kept
    ELEMENT& plain = voice.common->elements[1];
    plain.trigger = keyOff;

    ASSERT_TRUE(UVF_VERSION_UPDATER::ConvertToLatestVersion(voice, UVF_VERSION::Version1_3(), VoiceSteps()));

    const UVF_TABLE_SENS& updated = banked.banks[0].trigger->keyOffTimeToLevelTable;
    EXPECT_TRUE(updated == table);
    EXPECT_EQ(updated.sens, 100);
    EXPECT_EQ(updated.table[10], 42);
    EXPECT_EQ(banked.banks[1].trigger->keyOffTimeToLevelTable.sens, 30);
    EXPECT_EQ(banked.banks[2].trigger->keyOffTimeToLevelTable.sens, 30);
    EXPECT_EQ(banked.trigger->keyOffTimeToLevelTable.sens, 30);
    EXPECT_TRUE(plain.trigger->keyOffTimeToLevelTable == table);
    EXPECT_EQ(plain.trigger->keyOffTimeToLevelTable.sens, 100);
}

TEST(VsfUpdater, KeyOffTableCopyTakesEveryTableField)
{
    UVF_TABLE source;
    source.number = 3;
    source.name = "n";
    source.bp = {{0, 1}, {127, 2}};
    source.presetTable = 9;
    source.idNumber = 4;
    source.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    source.romTableNumber = 11;
    source.ownsRomSlot = false;
    UVF_TABLE_SENS target;
    target.sens = 7;
    UpdateKeyOffTableTo1_4(target, source);
    EXPECT_EQ(target.bp, source.bp);
    EXPECT_EQ(target.presetTable, 9);
    EXPECT_EQ(target.romTableNumber, 11);
    EXPECT_FALSE(target.ownsRomSlot);
    EXPECT_EQ(target.sens, 100);
}

} // namespace
} // namespace VSF::version_updater_test
