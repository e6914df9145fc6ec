#include "crateloom/vsf/types/tqrm/tqrm_voice.h"

#include <cassert>
#include <typeinfo>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/types/common/type_support.h"
#include "crateloom/vsf/types/ekb_normal/ekb_binary.h"
#include "crateloom/vsf/voice/factory.h"

namespace VSF {

using namespace TYPE_COMMON;

namespace {

constexpr std::uint32_t TRG = MSGCODE::TRIGGER_BLOCK;
constexpr std::uint32_t BNK = MSGCODE::ELEMENT_BANK;
constexpr std::uint16_t noTable = 0xFFFF;

// ---- Trigger ----------------------------------------------------------------------------------

using TRIGGER = UVF_TRIGGER_BLOCK_TQRM;

// The switch word from binary 1.2.5 on, with the added switches.
constexpr std::array<FAMILY::SWITCH_BIT<TRIGGER>, 14> switchWord{{
    {&TRIGGER::tqPianoUpperLower, 15},
    {&TRIGGER::tqMezzoPianoUpperLower, 14},
    {&TRIGGER::tqPianoExtra, 13},
    {&TRIGGER::tqMezzoPianoExtra, 12},
    {&TRIGGER::tqForteUpperLower, 11},
    {&TRIGGER::tqMezzoForteUpperLower, 10},
    {&TRIGGER::tqForteExtra, 9},
    {&TRIGGER::tqMezzoForteExtra, 8},
    {&TRIGGER::firstKeyOnHead, 7},
    {&TRIGGER::alternateHead, 6},
    {&TRIGGER::legatoHead, 5},
    {&TRIGGER::tqBreathNoiseUpperLower, 3},
    {&TRIGGER::tqBreathNoiseExtra, 2},
    {&TRIGGER::keyOffSound, 0},
}};

// The switch word before binary 1.2.5.
constexpr std::array<FAMILY::SWITCH_BIT<TRIGGER>, 8> oldSwitchWord{{
    {&TRIGGER::tqPianoUpperLower, 15},
    {&TRIGGER::tqPianoExtra, 13},
    {&TRIGGER::tqForteUpperLower, 11},
    {&TRIGGER::tqForteExtra, 9},
    {&TRIGGER::firstKeyOnHead, 7},
    {&TRIGGER::alternateHead, 6},
    {&TRIGGER::legatoHead, 5},
    {&TRIGGER::keyOffSound, 0},
}};

constexpr std::array<UVF_FLAG TRIGGER::*, 6> addedSwitches{
    &TRIGGER::tqMezzoPianoUpperLower,  &TRIGGER::tqMezzoPianoExtra,
    &TRIGGER::tqMezzoForteUpperLower,  &TRIGGER::tqMezzoForteExtra,
    &TRIGGER::tqBreathNoiseUpperLower, &TRIGGER::tqBreathNoiseExtra};

// Older names that each stood for one half of a switch.
struct OLD_SWITCH {
    const char* name;
    UVF_FLAG TRIGGER::*flag;
};
constexpr std::array<OLD_SWITCH, 4> oldSwitches{{
    {"tqPianoUpper", &TRIGGER::tqPianoUpperLower},
    {"tqPianoLower", &TRIGGER::tqPianoUpperLower},
    {"tqForteUpper", &TRIGGER::tqForteUpperLower},
    {"tqForteLower", &TRIGGER::tqForteUpperLower},
}};

// ---- Bank -------------------------------------------------------------------------------------

// A time in 10-ms units into one byte.
std::uint8_t TimeByte(const char* name, UVF_MSEC milliseconds) {
    return static_cast<std::uint8_t>(TimeCode({BNK, name}, milliseconds, 0, 255));
}

std::uint8_t MidiByte(const char* name, std::int32_t value) {
    return RoundedUnsigned8({BNK, name}, value, 0, 127);
}

}  // namespace

// ---- Trigger ----------------------------------------------------------------------------------

bool UVF_TRIGGER_BLOCK_TQRM::HasModifiedAddedParameters(const UVF_VERSION& version) const {
    assert(version == UVF_VERSION::Version1_13());
    (void)version;
    for (UVF_FLAG UVF_TRIGGER_BLOCK_TQRM::*flag : addedSwitches) {
        if (this->*flag) {
            return true;
        }
    }
    return false;
}

std::uint32_t TRIGGER_BLOCK_TQRM::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    const UVF_TRIGGER_BLOCK_TQRM& r = record_;
    RECORD_BYTES<12> out(setting);
    out.Place(0, FAMILY::KeyOffTriggerRecord(setting, r.keyOnDelayTime, r.keyOffSoundKeyOffTime,
                                             r.keyOffTimeToLevelTable));
    const bool addedSwitchesHaveBits = setting.version >= UVF_BINARY_VERSION::Version1_2_5();
    out.U16(8, addedSwitchesHaveBits ? FAMILY::SwitchWord(r, switchWord)
                                     : FAMILY::SwitchWord(r, oldSwitchWord));
    out.U16(10, r.subID);
    return out.WriteTo(stream);
}

bool TRIGGER_BLOCK_TQRM::IsConvertible(const UVF_BINARY_VERSION& version) const {
    return version >= UVF_BINARY_VERSION::Version1_2_5() ||
           !record_.HasModifiedAddedParameters(UVF_VERSION::Version1_13());
}

bool TRIGGER_BLOCK_TQRM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    const std::string name = reader->Name();
    for (const OLD_SWITCH& old : oldSwitches) {
        if (name == old.name) {
            return ReadGuarded(TRG, name, [&] {
                UVF_FLAG on = false;
                ReadElement(reader, on);
                if (on) {
                    record_.*(old.flag) = true;
                }
                return true;
            });
        }
    }
    return TYPE_BLOCK::SetPrm(version, reader);
}

// ---- Pan, pitch, amplitude --------------------------------------------------------------------

std::uint32_t PAN_BLOCK_TQRM::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    RECORD_BYTES<4> out(setting);
    out.U8(0, PanCode({MSGCODE::PAN_BLOCK, "pan"}, record_.pan));
    out.U16(2, noTable);
    return out.WriteTo(stream);
}

std::uint32_t PITCH_BLOCK_TQRM::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    constexpr std::uint32_t code = MSGCODE::PITCH_BLOCK;
    const UVF_PITCH_BLOCK_TQRM& r = record_;
    RECORD_BYTES<8> out(setting);
    out.S8(0, RoundedSigned8({code, "tuneCoarse"}, r.tuneCoarse, -64, 63));
    out.S8(1, RoundedSigned8({code, "tuneFine"}, r.tuneFine, -100, 100));
    out.U8(4, RoundedUnsigned8({code, "pitchScalingCenterNote"}, r.pitchScalingCenterNote, 0, 127));
    out.U16(2, TableReference(r.tuningCurveTable));
    out.U8(5, EKB::PitchScalingCode(r.pitchScalingSens));
    return out.WriteTo(stream);
}

std::uint32_t AMPLITUDE_BLOCK_TQRM::MakeBin(std::ostream& stream,
                                            const UVF_BINARY_SETTING& setting) {
    const UVF_AMPLITUDE_BLOCK_TQRM& r = record_;
    RECORD_BYTES<16> out(setting);
    out.U8(0, LevelCode({MSGCODE::AMPLITUDE_BLOCK, "volume"}, r.volume));
    // The table part of the longer amplitude records without their rate tables: the
    // rate-scaling slot stays, without a table.
    out.U16(2, TableReference(r.levelScalingTable));
    out.U16(4, noTable);
    out.U16(6, TableReference(r.touchCurveTable));
    out.U16(8, TableReference(r.softPedalLevelScalingTable));
    out.U16(10, TableReference(r.softPedalVelToLevelTable));
    out.U8(12, SensitivityHigh(r.levelScalingTable));
    out.U8(13, SensitivityHigh(r.touchCurveTable));
    out.U8(15, SensitivityPair(r.softPedalLevelScalingTable, r.softPedalVelToLevelTable));
    return out.WriteTo(stream);
}

// ---- Composition ------------------------------------------------------------------------------

bool BLOCK_COMPOSITION_TQRM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    if (reader->Name() == KindInfo(BLOCK_KIND::Lfo).uvfName) {
        LIB::Report(VMSG_NOTICE, MSGCODE::LFO_BLOCK,
                    "lfoBlock: Not used by this voice type. Skipped.");
    }
    // The placeholder's reader skips the element's content.
    return BLOCK_COMPOSITION_TQRM_BASE::SetPrm(version, reader);
}

// ---- Bank -------------------------------------------------------------------------------------

bool UVF_ELEMENT_BANK_TQRM::compare(const UVF_RECORD& other) const {
    return typeid(*this) == typeid(other) && UVF_ELEMENT_BANK::compare(other) &&
           setup.compare(static_cast<const UVF_ELEMENT_BANK_TQRM&>(other).setup);
}

bool ELEMENT_BANK_TQRM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    const std::string name = reader->Name();
    if (name == "elementBank") {
        ReadNumberAttribute(*this, reader, BNK, GetData().number);
        return true;
    }
    if (name == UVF_TQRM_BANK_SETUP::uvfName) {
        return LoadNestedRecord(*this, version, reader, BNK, GetData().setup);
    }
    return ELEMENT_BANK_TQRM_BASE::SetPrm(version, reader);
}

void ELEMENT_BANK_TQRM::AddTypeElements(DOM_ELEMENT& root) {
    AppendNestedRecord(*this, document, root, UVF_TQRM_BANK_SETUP::uvfName, GetData().setup);
}

std::uint32_t ELEMENT_BANK_TQRM::MakeBinOfHeader(std::ostream& stream,
                                                 const UVF_BINARY_SETTING& setting) {
    const UVF_ELEMENT_BANK_TQRM& r = GetData();
    const UVF_TQRM_BANK_SETUP& s = r.setup;
    RECORD_BYTES<36> out(setting);
    // Clamped in this order, so that their messages come in it.
    out.U8(1, RoundedUnsigned8({BNK, "noteLimitLo"}, r.noteLimitLo, 0, 127));
    out.U8(0, RoundedUnsigned8({BNK, "noteLimitHi"}, r.noteLimitHi, 0, 127));
    out.U8(3, RoundedUnsigned8({BNK, "velocityLimitLo"}, r.velocityLimitLo, 1, 127));
    out.U8(2, RoundedUnsigned8({BNK, "velocityLimitHi"}, r.velocityLimitHi, 1, 127));
    out.U8(8, TimeByte("headCrossfadeStartTime", s.headCrossfadeStartTime));
    out.U8(9, TimeByte("headCrossfadeTime", s.headCrossfadeTime));
    out.U8(12, TimeByte("aeg2ndReleaseTime", s.aeg2ndReleaseTime));
    out.U8(19, TimeByte("aeg2ndReleaseTimeBT", s.aeg2ndReleaseTimeBT));
    out.U8(26, TimeByte("aeg2ndReleaseTimeNTL", s.aeg2ndReleaseTimeNTL));
    out.U8(14, TimeByte("aeg3rdReleaseTime", s.aeg3rdReleaseTime));
    out.U8(21, TimeByte("aeg3rdReleaseTimeBT", s.aeg3rdReleaseTimeBT));
    out.U8(28, TimeByte("aeg3rdReleaseTimeNTL", s.aeg3rdReleaseTimeNTL));
    out.U8(30, TimeByte("extFadeInStartTime", s.extFadeInStartTime));
    out.U8(31, TimeByte("extFadeInTime", s.extFadeInTime));
    // The phase within one turn (keeping its sign, so a negative one ends at 0) in 1/256 turns.
    out.U8(33, RoundedUnsigned8({BNK, "lfoExtTqPitchPhaseDelay"},
                                (s.lfoExtTqPitchPhaseDelay % 360) / 360.0 * 256.0, 0, 255));
    out.U8(34, RoundedUnsigned8({BNK, "lfoExtTqPitchDepthRate"}, s.lfoExtTqPitchDepthRate * 100.0,
                                0, 100));
    out.S8(4, RoundedSigned8({BNK, "lfoTqAmplitudeSlope"}, s.lfoTqAmplitudeSlope, -128, 127));
    out.S8(5, RoundedSigned8({BNK, "lfoTqAmplitudeOffset"}, s.lfoTqAmplitudeOffset, -128, 127));
    out.S8(6, RoundedSigned8({BNK, "lfoTqPitchSlope"}, s.lfoTqPitchSlope, -128, 127));
    out.S8(7, RoundedSigned8({BNK, "lfoTqPitchOffset"}, s.lfoTqPitchOffset, -128, 127));
    out.U8(16, RoundedUnsigned8({BNK, "lfoTqAmplitudeSens"}, s.lfoTqAmplitudeSens, 0, 255));
    out.U8(17, RoundedUnsigned8({BNK, "lfoTqMaxPitchDepth"}, s.lfoTqMaxPitchDepth, 0, 255));
    // The note and the rates are 7-bit values: clamped, not cut to their low bits.
    out.U8(10, MidiByte("headCrossfadeCenterNote", s.headCrossfadeCenterNote));
    out.U8(11, MidiByte("aeg1stReleaseRate", s.aeg1stReleaseRate));
    out.U8(13, MidiByte("aeg2ndReleaseRate", s.aeg2ndReleaseRate));
    out.U8(15, MidiByte("aeg3rdReleaseRate", s.aeg3rdReleaseRate));
    out.U8(18, MidiByte("aeg1stReleaseRateBT", s.aeg1stReleaseRateBT));
    out.U8(20, MidiByte("aeg2ndReleaseRateBT", s.aeg2ndReleaseRateBT));
    out.U8(22, MidiByte("aeg3rdReleaseRateBT", s.aeg3rdReleaseRateBT));
    out.U8(25, MidiByte("aeg1stReleaseRateNTL", s.aeg1stReleaseRateNTL));
    out.U8(27, MidiByte("aeg2ndReleaseRateNTL", s.aeg2ndReleaseRateNTL));
    out.U8(29, MidiByte("aeg3rdReleaseRateNTL", s.aeg3rdReleaseRateNTL));

    out.U8(23, s.BTAegSubID1);
    out.U8(24, s.BTAegSubID2);
    out.U8(32,
           FlagBit(s.ignoreCrossfadeStartAtVibratoRestart, 1) | FlagBit(s.ignoreTailAtThisNote, 0));
    return out.WriteTo(stream);
}

// ---- Common and voice -------------------------------------------------------------------------

bool UVF_VOICE_COMMON_TQRM::compare(const UVF_RECORD& other) const {
    return typeid(*this) == typeid(other) && UVF_VOICE_COMMON::compare(other) &&
           CompareFields(*this, other) &&
           tqrmSetup == static_cast<const UVF_VOICE_COMMON_TQRM&>(other).tqrmSetup;
}

bool VOICE_COMMON_TQRM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    if (reader->Name() == UVF_TQRM_SETUP::uvfName) {
        return TQRM::ReadSetup(*this, version, reader, GetData().tqrmSetup);
    }
    return VOICE_COMMON_TQRM_BASE::SetPrm(version, reader);
}

void VOICE_COMMON_TQRM::AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const {
    VOICE_COMMON_TQRM_BASE::AddTablesTo(tables, setting);
    TQRM::AddSetupTables(GetData().tqrmSetup, tables);
}

void VOICE_COMMON_TQRM::AddTablesTo(CNTN_DATA_LIST& data, const UVF_BINARY_SETTING&) const {
    TQRM::AddSetupContinuousData(GetData().tqrmSetup, data);
}

void VOICE_COMMON_TQRM::AddTypeElements(DOM_ELEMENT& root) {
    VOICE_COMMON_TQRM_BASE::AddTypeElements(root);
    TQRM::WriteSetup(*this, document, root, GetData().tqrmSetup);
}

std::uint32_t VOICE_COMMON_TQRM::MakeBinOfVoiceCommon(std::ostream&, const UVF_BINARY_SETTING&) {
    FailConversion(MSGCODE::VOICE_COMMON, "VSF::VSF_VOICE_TQRM::TQRM is not supported.");
}

std::unique_ptr<VOICE_COMMON> VOICE_COMMON_TQRM::Clone() const {
    return std::make_unique<VOICE_COMMON_TQRM>(*this);
}

void RegisterTqrmVoiceType() {
    FACTORY::RegisterVoiceClass(
        VOICE_CLASS_ORDER::TQRM, VOICE_COMMON_TQRM::GetUvfBlockName(), FACTORY::EDITABLE::ANY,
        [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_TQRM>(factory); });
}

VSF_TQRM_INSTANCES();

}  // namespace VSF
