/*
 * Reads the settings of a TQRM voice from XML, writes them back, and packs them into fixed-size
 * binary records. On reading, each SetPrm takes the elements it knows by name and passes the rest
 * to its base; AddTypeElements writes the nested setups back. On output, the MakeBin methods put
 * each field at a fixed offset of a RECORD_BYTES buffer, mostly through helpers that clamp a value
 * and report under the field's name. The target binary version decides which fields and switch
 * bits are written, and the IsConvertible methods tell beforehand whether an older target would
 * lose set values. RegisterTqrmVoiceType makes the voice class known to the factory.
 */
#include "crateloom/vsf/types/tqrm/tqrm_voice.h"

#include <cassert>
#include <cmath>
#include <typeinfo>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/types/common/type_support.h"
#include "crateloom/vsf/types/ekb_normal/ekb_binary.h"
#include "crateloom/vsf/voice/factory.h"

namespace VSF {

using namespace TYPE_COMMON;

namespace {

constexpr std::uint32_t BNK = MSGCODE::ELEMENT_BANK;
// Stands in a record's table slot when there is no table to refer to.
constexpr std::uint16_t noTable = 0xFFFF;

// ---- Trigger ----------------------------------------------------------------------------------

using TRIGGER = UVF_TRIGGER_BLOCK_TQRM;

// The switch word from binary 1.2.5 on, with the added switches.
constexpr std::array<FAMILY::SWITCH_BIT<TRIGGER>, 14> tqrmSwitchBits{{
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

// Exactly the switches that have a bit in tqrmSwitchBits but none in oldSwitchWord. Keep the three
// lists in step: IsConvertible relies on this one to find switches an older switch word can't
// hold.
constexpr std::array<UVF_FLAG TRIGGER::*, 6> addedSwitches{
    &TRIGGER::tqMezzoPianoUpperLower,  &TRIGGER::tqMezzoPianoExtra,
    &TRIGGER::tqMezzoForteUpperLower,  &TRIGGER::tqMezzoForteExtra,
    &TRIGGER::tqBreathNoiseUpperLower, &TRIGGER::tqBreathNoiseExtra};

// Older names that each stood for one half of a switch.
struct OLD_SWITCH {
    const char* name;
    UVF_FLAG TRIGGER::*flag;
};
// Both halves of a pair point at the same flag, so SetPrm can merge them while reading.
constexpr std::array<OLD_SWITCH, 4> oldSwitches{{
    {"tqPianoUpper", &TRIGGER::tqPianoUpperLower},
    {"tqPianoLower", &TRIGGER::tqPianoUpperLower},
    {"tqForteUpper", &TRIGGER::tqForteUpperLower},
    {"tqForteLower", &TRIGGER::tqForteUpperLower},
}};

// ---- Bank -------------------------------------------------------------------------------------

// A time in 10-ms units into one byte.
std::uint8_t TimeByte(const char* name, UVF_MSEC milliseconds) {
    // With the limits 0 and 255 the cast loses nothing. 2550 ms is the longest time that fits, as
    // 255.
    return static_cast<std::uint8_t>(TimeCode({BNK, name}, milliseconds, 0, 255));
}

// Wraps instead of clamping: 127 stays 127, 128 becomes 0, 200 becomes 72 and -1 becomes 127.
std::uint8_t Low7Bits(std::int32_t value) {
    return static_cast<std::uint8_t>(value & 0x7F);
}

}  // namespace

// ---- Trigger ----------------------------------------------------------------------------------

bool UVF_TRIGGER_BLOCK_TQRM::HasModifiedAddedParameters(const UVF_VERSION& version) const {
    // The list of added switches belongs to this one version, so another version can't be answered
    // from it. The cast to void keeps the parameter used where assert compiles to nothing.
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
    // The shared key-off part goes in first; the switch word at 8 and subID at 10 are written
    // after it and so stand whatever it holds there.
    out.Place(0, FAMILY::KeyOffTriggerRecord(setting, r.keyOnDelayTime, r.keyOffSoundKeyOffTime,
                                             r.keyOffTimeToLevelTable));
    // The eight older switches have the same bit in both layouts, so tqPianoUpperLower with
    // keyOffSound gives 0x8001 either way. The six added ones would drop out of the old word
    // without a message, which is why IsConvertible tests them.
    const bool addedSwitchesHaveBits = setting.version >= UVF_BINARY_VERSION::Version1_2_5();
    out.U16(8, addedSwitchesHaveBits ? FAMILY::SwitchWord(r, tqrmSwitchBits)
                                     : FAMILY::SwitchWord(r, oldSwitchWord));
    out.U16(10, r.subID);
    return out.WriteTo(stream);
}

// An older target is accepted as long as none of the added switches is on. The version passed on
// is the one in which the switches were added, as the assert there demands, not the target.
bool TRIGGER_BLOCK_TQRM::IsConvertible(const UVF_BINARY_VERSION& version) const {
    return version >= UVF_BINARY_VERSION::Version1_2_5() ||
           !record_.HasModifiedAddedParameters(UVF_VERSION::Version1_13());
}

// Accepts the older element names before the base sees the element. Returning true marks it as
// handled.
bool TRIGGER_BLOCK_TQRM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    const std::string name = reader->Name();
    for (const OLD_SWITCH& old : oldSwitches) {
        if (name == old.name) {
            return ReadGuarded(MSGCODE::TRIGGER_BLOCK, name, [&] {
                UVF_FLAG on = false;
                ReadElement(reader, on);
                // A half can turn the merged switch on but not off, so the order of the elements
                // doesn't matter: tqPianoUpper on and tqPianoLower off leaves tqPianoUpperLower
                // on, whichever comes first.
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
    // This voice type's pan has no table, but the slot must still say so.
    out.U16(2, noTable);
    return out.WriteTo(stream);
}

std::uint32_t PITCH_BLOCK_TQRM::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    constexpr std::uint32_t code = MSGCODE::PITCH_BLOCK;
    const UVF_PITCH_BLOCK_TQRM& r = record_;
    RECORD_BYTES<8> out(setting);
    // Each call names its own offset, so the calls needn't follow the byte order. Their order does
    // decide the order of the messages: coarse tuning, fine tuning, then centre note.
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
    // The sensitivities of the four tables take three bytes: 12 and 13 hold one each, while 15
    // packs the two soft pedal ones together. Byte 14 is not written here.
    out.U8(12, SensitivityHigh(r.levelScalingTable));
    out.U8(13, SensitivityHigh(r.touchCurveTable));
    out.U8(15, SensitivityPair(r.softPedalLevelScalingTable, r.softPedalVelToLevelTable));
    return out.WriteTo(stream);
}

// ---- Composition ------------------------------------------------------------------------------

bool BLOCK_COMPOSITION_TQRM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    // Gives the notice and then falls through on purpose. The base call must still run, because a
    // report alone would leave the reader standing at the element.
    if (reader->Name() == KindInfo(BLOCK_KIND::Lfo).uvfName) {
        LIB::Report(VMSG_NOTICE, MSGCODE::LFO_BLOCK,
                    "lfoBlock: Not used by this voice type. Skipped.");
    }
    // The placeholder's reader skips the element's content.
    return BLOCK_COMPOSITION_TQRM_BASE::SetPrm(version, reader);
}

// ---- Bank -------------------------------------------------------------------------------------

bool UVF_ELEMENT_BANK_TQRM::compare(const UVF_RECORD& other) const {
    // The type test comes first because the static_cast further on is valid only if it holds; &&
    // stops before the cast otherwise. A record of a derived type therefore compares unequal too.
    return typeid(*this) == typeid(other) && UVF_ELEMENT_BANK::compare(other) &&
           setup.compare(static_cast<const UVF_ELEMENT_BANK_TQRM&>(other).setup);
}

bool ELEMENT_BANK_TQRM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    const std::string name = reader->Name();
    // Takes just the number attribute from the bank's own element. The setup nested in it is
    // handled under its own name below.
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
    // Uses the same element name that SetPrm looks for, so what is written here can be read back.
    AppendNestedRecord(*this, document, root, UVF_TQRM_BANK_SETUP::uvfName, GetData().setup);
}

std::uint32_t ELEMENT_BANK_TQRM::MakeBinOfHeader(std::ostream& stream,
                                                 const UVF_BINARY_SETTING& setting) {
    const UVF_ELEMENT_BANK_TQRM& r = GetData();
    const UVF_TQRM_BANK_SETUP& s = r.setup;
    RECORD_BYTES<36> out(setting);
    // Clamped in this order, so that their messages come in it.
    out.U8(1, RoundedUnsigned8({BNK, "noteLimitLo"}, r.noteLimitLo, 0, 127));
    // Each upper limit sits one byte before its lower limit: a note range of 36 to 84 gives byte 0
    // = 84 and byte 1 = 36. The limits are clamped one by one and not compared with each other.
    out.U8(0, RoundedUnsigned8({BNK, "noteLimitHi"}, r.noteLimitHi, 0, 127));
    // Velocity limits start at 1, so a 0 is raised to 1.
    out.U8(3, RoundedUnsigned8({BNK, "velocityLimitLo"}, r.velocityLimitLo, 1, 127));
    out.U8(2, RoundedUnsigned8({BNK, "velocityLimitHi"}, r.velocityLimitHi, 1, 127));
    out.U8(8, TimeByte("headCrossfadeStartTime", s.headCrossfadeStartTime));
    out.U8(9, TimeByte("headCrossfadeTime", s.headCrossfadeTime));
    // The release values form three blocks of five bytes, at 11, at 18 (BT) and at 25 (NTL). Each
    // holds first rate, second time, second rate, third time, third rate. A field's BT form is
    // thus 7 bytes further on and its NTL form 14: aeg2ndReleaseTime is at 12, 19 and 26. The
    // times are filled here, the rates further down.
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
    // The rate is a fraction and is stored in percent: 0.5 gives 50, and anything above 1.0 is
    // clamped to 100.
    out.U8(34, RoundedUnsigned8({BNK, "lfoExtTqPitchDepthRate"}, s.lfoExtTqPitchDepthRate * 100.0,
                                0, 100));
    out.S8(4, RoundedSigned8({BNK, "lfoTqAmplitudeSlope"}, s.lfoTqAmplitudeSlope, -128, 127));
    out.S8(5, RoundedSigned8({BNK, "lfoTqAmplitudeOffset"}, s.lfoTqAmplitudeOffset, -128, 127));
    out.S8(6, RoundedSigned8({BNK, "lfoTqPitchSlope"}, s.lfoTqPitchSlope, -128, 127));
    out.S8(7, RoundedSigned8({BNK, "lfoTqPitchOffset"}, s.lfoTqPitchOffset, -128, 127));
    out.U8(16, RoundedUnsigned8({BNK, "lfoTqAmplitudeSens"}, s.lfoTqAmplitudeSens, 0, 255));
    out.U8(17, RoundedUnsigned8({BNK, "lfoTqMaxPitchDepth"}, s.lfoTqMaxPitchDepth, 0, 255));
    // The note and the rates keep their low 7 bits, without a message.
    out.U8(10, Low7Bits(s.headCrossfadeCenterNote));
    out.U8(11, Low7Bits(s.aeg1stReleaseRate));
    out.U8(13, Low7Bits(s.aeg2ndReleaseRate));
    out.U8(15, Low7Bits(s.aeg3rdReleaseRate));
    out.U8(18, Low7Bits(s.aeg1stReleaseRateBT));
    out.U8(20, Low7Bits(s.aeg2ndReleaseRateBT));
    out.U8(22, Low7Bits(s.aeg3rdReleaseRateBT));
    out.U8(25, Low7Bits(s.aeg1stReleaseRateNTL));
    out.U8(27, Low7Bits(s.aeg2ndReleaseRateNTL));
    out.U8(29, Low7Bits(s.aeg3rdReleaseRateNTL));

    // The two IDs fill the gap between the BT and NTL release blocks, without a clamp.
    out.U8(23, s.BTAegSubID1);
    out.U8(24, s.BTAegSubID2);
    // Two switches share the byte: both on gives 3, only ignoreTailAtThisNote gives 1.
    out.U8(32,
           FlagBit(s.ignoreCrossfadeStartAtVibratoRestart, 1) | FlagBit(s.ignoreTailAtThisNote, 0));
    return out.WriteTo(stream);
}

// ---- Common and voice -------------------------------------------------------------------------

bool UVF_VOICE_COMMON_TQRM::compare(const UVF_RECORD& other) const {
    // Compares the base's fields, then this type's own, then the nested setup. As in the bank, the
    // type test has to precede the cast.
    return typeid(*this) == typeid(other) && UVF_VOICE_COMMON::compare(other) &&
           CompareFields(*this, other) &&
           tqrmSetup == static_cast<const UVF_VOICE_COMMON_TQRM&>(other).tqrmSetup;
}

bool VOICE_COMMON_TQRM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    // The whole nested setup is read in this one call; other elements belong to the base.
    if (reader->Name() == UVF_TQRM_SETUP::uvfName) {
        return TQRM::ReadSetup(*this, version, reader, GetData().tqrmSetup);
    }
    return VOICE_COMMON_TQRM_BASE::SetPrm(version, reader);
}

// Collects the tables that the setup refers to, after those of the base, into the same list.
void VOICE_COMMON_TQRM::AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const {
    VOICE_COMMON_TQRM_BASE::AddTablesTo(tables, setting);
    TQRM::AddSetupTables(GetData().tqrmSetup, tables);
}

// The continuous data comes from the setup alone, and the binary setting has no influence on it.
void VOICE_COMMON_TQRM::AddTablesTo(CNTN_DATA_LIST& data, const UVF_BINARY_SETTING&) const {
    TQRM::AddSetupContinuousData(GetData().tqrmSetup, data);
}

void VOICE_COMMON_TQRM::AddTypeElements(DOM_ELEMENT& root) {
    // The base's elements come first, so the setup follows them in the document.
    VOICE_COMMON_TQRM_BASE::AddTypeElements(root);
    TQRM::WriteSetup(*this, document, root, GetData().tqrmSetup);
}

namespace {


// Clamped into a byte with a message under `name`: "s" signed, "u" unsigned limits.
template <class T>
std::uint8_t SignedByte(const char* name, const T& value, int low, int high) {
    // The limits are narrowed to 8 bits, so callers must keep them within -128 to 127; 200 would
    // turn into -56. A negative result is returned as its two's complement byte, -12 as 0xF4. File
    // and line in a message are those of this helper, so the name is what tells the field.
    return static_cast<std::uint8_t>(LIB::_limitsc_log(MSGCODE::VOICE_COMMON, name, __FILE__, __LINE__, value,
                                                       static_cast<std::int8_t>(low),
                                                       static_cast<std::int8_t>(high)));
}
template <class T>
std::uint8_t UnsignedByte(const char* name, const T& value, int low, int high) {
    // Here the limits must lie within 0 to 255, or the casts would wrap them.
    return LIB::_limituc_log(MSGCODE::VOICE_COMMON, name, __FILE__, __LINE__, value, static_cast<std::uint8_t>(low),
                             static_cast<std::uint8_t>(high));
}
// Rounds to the nearest unit before any clamp: 2554 ms becomes 255 and is still in range, whereas
// 2560 ms becomes 256 and gets clamped by the caller.
std::int64_t TenMs(std::int32_t ms) { return LIB::Round(static_cast<double>(ms) / 10.0); }
std::uint8_t UnsignedTime(const char* name, std::int32_t ms) {
    return UnsignedByte(name, TenMs(ms), 0, 255);
}
// Drops the higher bits without a clamp or message: 256 becomes 0 and -1 becomes 255.
std::uint8_t LowByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// 100 % is 0, 0 % is 1, otherwise the ratio in 1/256 steps.
std::uint8_t BendRatioCode(const char* name, double percent) {
    const double clamped = LIB::_limitdb_log(MSGCODE::VOICE_COMMON, name, __FILE__, __LINE__, percent, 0.0, 100.0);
    const std::int64_t r = LIB::Round(clamped / 100.0 * 256.0);
    // Tested after rounding, since 256 doesn't fit into a byte. 50 % gives 128, while 99.9 %
    // rounds to 256 and so also ends as 0.
    if (r == 256) {
        return 0;
    }
    // Code 0 already means the full ratio, so the smallest ratios move up to 1: 0.1 % rounds to 0
    // and is stored as 1.
    if (r == 0) {
        return 1;
    }
    return static_cast<std::uint8_t>(r);
}

std::uint8_t PolyDetectionCode(std::int32_t ms) {
    // An exact 0 keeps its own code; other times can't reach it, because the clamp below starts at
    // 1. 3 ms, for instance, rounds to 0 and is raised to 1.
    if (ms == 0) {
        return 0;
    }
    // The unsigned cast turns negative times into huge ones, so -1 gets 0xFF just as 2550 ms does.
    if (static_cast<std::uint32_t>(ms) > 2549u) {
        return 0xFF;
    }
    // The upper limit keeps 0xFF apart from real times: 2549 ms rounds to 255 and is lowered to
    // 254.
    return UnsignedByte("polyDetectionTime", TenMs(ms), 1, 254);
}

// The first entry carrying `number`, else the fixed unused one; -1 matches no place.
template <class Entry, std::size_t N>
const Entry& EntryNumbered(const std::array<Entry, N>& entries, int number, const Entry& unused) {
    // The position in the array doesn't count, and of two entries with the same number the first
    // wins. The result is a reference to an element or to `unused`, so both must outlive its use.
    for (const Entry& entry : entries) {
        if (entry.number == number) {
            return entry;
        }
    }
    return unused;
}

const UVF_SW_ELEMENT_SELECT& UnusedSwitch() {
    // Built once on the first call and kept, so the returned reference stays valid. The 0xFF IDs
    // mark the place as unused; the other fields keep their defaults.
    static const UVF_SW_ELEMENT_SELECT entry = [] {
        UVF_SW_ELEMENT_SELECT e;
        e.firstKeyOnRsvSubID = 0xFF;
        e.legatoKeyOnRsvSubID = 0xFF;
        e.keyOffRsvSubID = 0xFF;
        return e;
    }();
    return entry;
}
const UVF_AUTO_ELEMENT_SELECT& UnusedAutomatic() {
    // Only subID marks the place as unused. The default times, note differences and velocity still
    // pass through the conversions in PlaceAutomatic.
    static const UVF_AUTO_ELEMENT_SELECT entry = [] {
        UVF_AUTO_ELEMENT_SELECT e;
        e.subID = 0xFF;
        return e;
    }();
    return entry;
}
const UVF_EXT_RELEASE_EXTEND& UnusedRelease() {
    // Fills a numbered release place that has no entry, again marked by subID alone.
    static const UVF_EXT_RELEASE_EXTEND entry = [] {
        UVF_EXT_RELEASE_EXTEND e;
        e.subID = 0xFF;
        return e;
    }();
    return entry;
}

template <std::size_t N>
void PlaceSwitch(RECORD_BYTES<N>& out, std::size_t at, const UVF_SW_ELEMENT_SELECT& e) {
    out.U8(at, e.firstKeyOnRsvSubID);
    out.U8(at + 1, e.legatoKeyOnRsvSubID);
    out.U8(at + 2, e.keyOffRsvSubID);
    // Only 121 to 127 count as a trigger: 121 is stored as 121, 120 as 0. The clamp that follows
    // therefore changes nothing. IsConvertible tests the same range, so change both together.
    const bool trigger = e.noteTrigger >= 121 && e.noteTrigger <= 127;
    out.U8(at + 3, trigger ? SignedByte("noteTrigger", e.noteTrigger, 0, 127) : 0);
}

template <std::size_t N>
void PlaceAutomatic(RECORD_BYTES<N>& out, std::size_t at, const UVF_AUTO_ELEMENT_SELECT& e) {
    // Keeps the low two bits, so a type of 5 would be stored as 1. An entry fills seven bytes, and
    // the caller spaces the places eight apart.
    out.U8(at, static_cast<std::uint8_t>(e.type & 3));
    out.U8(at + 1, e.subID);
    out.U8(at + 2, UnsignedTime("minTime", e.minTime));
    out.U8(at + 3, UnsignedTime("maxTime", e.maxTime));
    out.U8(at + 4, SignedByte("lastNoteDiffLo", e.lastNoteDiffLo, -12, 12));
    out.U8(at + 5, SignedByte("lastNoteDiffHi", e.lastNoteDiffHi, -12, 12));
    // The velocity needs seven bits, which leaves bit 7 for the switch, stored inverted: velocity
    // 64 gives 0x40 with velocityBelowAbove on and 0xC0 with it off.
    out.U8(at + 6, static_cast<std::uint8_t>(SignedByte("velocity", e.velocity, 1, 127) |
                                             FlagBit(!e.velocityBelowAbove, 7)));
}

template <std::size_t N>
void PlaceRelease(RECORD_BYTES<N>& out, std::size_t at, const UVF_EXT_RELEASE_EXTEND& e) {
    out.U8(at, e.subID);
    // The maximum comes before the minimum, and both go in without a clamp.
    out.U8(at + 1, e.maxDynamics);
    out.U8(at + 2, e.minDynamics);
    out.U8(at + 3, UnsignedTime("extendTime", e.extendTime));
}

template <std::size_t N, class Array>
void PlaceReferences(RECORD_BYTES<N>& out, std::size_t at, const Array& tables) {
    // Two bytes per table, so the order of the array is the layout of the record; reordering an
    // array moves its references.
    for (const auto& table : tables) {
        out.U16(at, TableReference(table));
        at += 2;
    }
}

template <std::size_t N, std::size_t M>
void PlacePrms(RECORD_BYTES<N>& out, std::size_t at, const std::array<std::int32_t, M>& values,
               const char* prefix) {
    // Gives each value the name of its own field for messages: the third value under
    // "dynPatternPrm" is reported as dynPatternPrmC. There are eight letters, so M must not exceed
    // 8.
    static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
    for (std::size_t i = 0; i < M; ++i) {
        const std::string name = std::string(prefix) + letters[i];
        out.U8(at + i, UnsignedByte(name.c_str(), values[i], 0, 255));
    }
}

// Bytes 12-419 of the common record (the head is every EKB common's).
void FillSetupBytes(RECORD_BYTES<VOICE_COMMON_TQRM::byteSize>& out, const UVF_TQRM_SETUP& s,
                    const UVF_BINARY_VERSION& version) {
    // Guards the fields that exist from this binary version on; for older targets their bytes are
    // not written here. They belong to the basic, dynamic and special parameters, the same three
    // groups that IsConvertible asks for changed values.
    const bool v125 = version >= UVF_BINARY_VERSION::Version1_2_5();
    const UVF_TQRM_BASIC& basic = s.basicParameter;
    out.U8(12, UnsignedTime("alternateJudgeTime", basic.alternateJudgeTime));
    out.U8(13, static_cast<std::uint8_t>(FlagBit(basic.noDynamics, 5) | FlagBit(basic.noTQ, 4) |
                                         FlagBit(basic.noArtic, 0) |
                                         (v125 ? FlagBit(basic.useDynamicsForLegato, 1) : 0)));
    const UVF_TQRM_NOTE_DIFF& diff = s.noteDifference;
    // Two tables of 24 bytes side by side: 16 to 39 and 40 to 63.
    for (std::size_t i = 0; i < 24; ++i) {
        out.U8(16 + i, diff.legatoHead[i]);
        out.U8(40 + i, diff.legatoHeadLong[i]);
    }
    // A negative threshold is stored as 0x7F, a code the clamp to 126 keeps free for it. Others
    // count in steps of 50, rounded: 500 gives 10, and 130 (2.6 steps) gives 3.
    out.U8(64, diff.legatoHeadLongThreshold < 0
                   ? 0x7F
                   : SignedByte("legatoHeadLongThreshold",
                                LIB::Round(diff.legatoHeadLongThreshold / 50.0), 0, 126));
    for (std::size_t i = 0; i < 17; ++i) {
        out.U8(65 + i, diff.alternateHead[i]);
    }

    const UVF_ARTIC_DYNAMIC_PRM& dyn = s.articDynamicParameter;
    if (v125) {
        out.U8(82, SignedByte("xfadeDynValueBreathNoiseThreshold",
                              dyn.xfadeDynValueBreathNoiseThreshold, 0, 127));
        out.U8(83, SignedByte("xfadeDynValueBreathNoiseTopThreshold",
                              dyn.xfadeDynValueBreathNoiseTopThreshold, 0, 127));
    }
    // The order in the braces sets the offsets: 84, 86, 88, 90 and 92, right up to the rate at 94.
    PlaceReferences(out, 84,
                    std::array<UVF_TABLE, 5>{dyn.dynVelocityInitTable, dyn.dynVelocityTargetTable,
                                             dyn.dynAfterTouchTargetTable, dyn.dynMwTable,
                                             dyn.dynDecayRateTable});
    out.U8(94, SignedByte("dynAfterTouchRate", dyn.dynAfterTouchRate, 0, 127));
    out.U8(95, UnsignedTime("dynDelayTime", dyn.dynDelayTime));
    out.U8(96, static_cast<std::uint8_t>(FlagBit(dyn.expressionDisable, 2) |
                                         FlagBit(dyn.patternLinkDelay, 1) |
                                         FlagBit(dyn.legatoRetrigger, 0)));
    out.U8(97, LowByte(dyn.dynPatternModeSelect));
    // Bytes 98 to 113 have room for eight references; a longer dynPattern would run into the
    // parameters at 114.
    PlaceReferences(out, 98, dyn.dynPattern);
    PlacePrms(out, 114, dyn.dynPatternPrm, "dynPatternPrm");
    out.U8(122, SignedByte("xfadeDynValueMax", dyn.xfadeDynValueMax, 0, 127));
    out.U8(123, SignedByte("xfadeDynValueMin", dyn.xfadeDynValueMin, 0, 127));
    out.U16(124, TableReference(dyn.dynToVolumeTable));
    if (v125) {
        out.U8(126, SignedByte("xfadeDynValueMezzoForteThreshold",
                               dyn.xfadeDynValueMezzoForteThreshold, 0, 127));
        out.U8(127, SignedByte("xfadeDynValueMezzoPianoThreshold",
                               dyn.xfadeDynValueMezzoPianoThreshold, 0, 127));
    }

    const UVF_ARTIC_LFO_PRM& lfo = s.articLfoParameter;
    // The basic pattern has room for eight references up to byte 143, the special one at 154 for
    // four up to 161. Their parameters follow the same split, eight bytes at 144 and four at 162.
    PlaceReferences(out, 128, lfo.lfoBasicPattern);
    PlacePrms(out, 144, lfo.lfoBasicPatternPrm, "lfoBasicPatternPrm");
    out.U8(152, LowByte(lfo.lfoBasicPatternModeSelect));
    out.U8(153, LowByte(lfo.lfoSpecialPatternModeSelect));
    PlaceReferences(out, 154, lfo.lfoSpecialPattern);
    PlacePrms(out, 162, lfo.lfoSpecialPatternPrm, "lfoSpecialPatternPrm");
    out.U8(166, SignedByte("catEffectSens", lfo.catEffectSens, 0, 127));
    out.U8(167, UnsignedTime("lfoKeyOnDelayTime", lfo.lfoKeyOnDelayTime));
    out.U16(168, TableReference(lfo.lfoControllerDepthSensTable));
    out.U16(170, TableReference(lfo.lfoControllerSpeedSensTable));
    // The mask keeps mwInitValue out of the bit that initPhase uses. A value of 130 is cut to 2,
    // and with initPhase on the byte is 0x82.
    out.U8(172, static_cast<std::uint8_t>(FlagBit(lfo.initPhase, 7) | (lfo.mwInitValue & 0x7F)));

    const UVF_ARTIC_PIT_PRM& pitch = s.articPitchParameter;
    PlaceReferences(out, 176, pitch.pitchPattern);
    PlacePrms(out, 192, pitch.pitchPatternPrm, "pitchPatternPrm");
    out.U8(200, LowByte(pitch.pitchPatternModeSelect));
    out.U8(201, pitch.pitchLegatoRetrigger ? 1 : 0);
    out.U16(202, TableReference(pitch.dynToPitchTable));
    out.U8(204, UnsignedByte("dynToPitchPrmA", pitch.dynToPitchPrmA, 0, 255));
    out.U8(205, UnsignedByte("dynToPitchPrmB", pitch.dynToPitchPrmB, 0, 255));

    // Entries by number: switch number 0 at 208, 2 at 212 (from binary 0.100.0), 1 at 216.
    const auto& select = s.articElementSelect;
    PlaceSwitch(out, 208, EntryNumbered(select.swSel, 0, UnusedSwitch()));
    // For an older target this place isn't written; IsConvertible has to make sure that entry 2
    // holds nothing.
    if (version >= UVF_BINARY_VERSION::Version0_100_0()) {
        PlaceSwitch(out, 212, EntryNumbered(select.swSel, 2, UnusedSwitch()));
    }
    PlaceSwitch(out, 216, EntryNumbered(select.swSel, 1, UnusedSwitch()));
    // Eight places of eight bytes, 224 to 287, so number 3 lies at 248. A number without an entry
    // gets the unused one, so no place is skipped.
    for (int n = 0; n < 8; ++n) {
        PlaceAutomatic(out, 224 + 8 * static_cast<std::size_t>(n),
                       EntryNumbered(select.autoSel, n, UnusedAutomatic()));
    }

    out.U8(288, LowByte(basic.amLfoWaveType));
    out.U8(289, LowByte(basic.pmLfoWaveType));
    out.U8(290, PolyDetectionCode(basic.polyDetectionTime));
    if (v125) {
        out.U8(291, static_cast<std::uint8_t>(FlagBit(basic.useMezzoForteTqElement, 0) |
                                              FlagBit(basic.useMezzoPianoTqElement, 1) |
                                              FlagBit(basic.useBreathNoiseTqElement, 2)));
    }
    const UVF_SPECIAL_PRM& special = s.specialParameter;
    // The sign is dropped before the clamp: -200 is stored as 200, and -300 ends at 255.
    out.U8(292, UnsignedByte("manualVibratoPitchRange",
                             LIB::Round(std::fabs(static_cast<double>(special.manualVibratoPitchRange))),
                             0, 255));
    out.U8(293, SignedByte("stringsNoteDifference", special.stringsNoteDifference, 0, 127));
    if (v125) {
        out.U8(294, BendRatioCode("bendRatioUpper", special.bendRatioUpper));
        out.U8(295, BendRatioCode("bendRatioLower", special.bendRatioLower));
    }
    out.U8(296, SignedByte("lfoExtTqPitchOffset", special.lfoExtTqPitchOffset, -128, 127));
    // A fixed value; no field of the setup feeds this byte.
    out.U8(297, 0xFF);
    // The order in the record is upper, ext, lower.
    out.U16(298, TableReference(special.upperDepthToVolumeTable));
    out.U16(300, TableReference(special.extDepthToVolumeTable));
    out.U16(302, TableReference(special.lowerDepthToVolumeTable));
    // Hold groups of 24: the hold times up to 320 ms, the first times up to 160 ms.
    constexpr std::array<int, 4> holdLimits{32, 16, 32, 16};
    // The groups start at 304, 328, 352 and 376, so group 2, entry 5 is byte 357. The limits are
    // in 10-ms units: 250 ms is stored as 25 in groups 0 and 2, but clamped to 16 in groups 1 and
    // 3.
    for (std::size_t group = 0; group < 4; ++group) {
        for (std::size_t i = 0; i < 24; ++i) {
            const std::string name = UVF_NJ_HOLD::GroupNames()[group] + NoteDistanceSuffixes()[i];
            out.U8(304 + 24 * group + i, SignedByte(name.c_str(), TenMs(s.njHold.groups[group][i]),
                                                     0, holdLimits[group]));
        }
    }
    out.U16(400, TableReference(special.noteSourceTable));
    out.U16(402, TableReference(special.noteOffsetTable));
    // Four places of four bytes; the last one ends the record at byte 419.
    for (int n = 0; n < 4; ++n) {
        PlaceRelease(out, 404 + 4 * static_cast<std::size_t>(n),
                     EntryNumbered(s.extReleaseExtend, n, UnusedRelease()));
    }
}

}  // namespace

std::uint32_t VOICE_COMMON_TQRM::MakeBinOfVoiceCommon(std::ostream& stream,
                                                      const UVF_BINARY_SETTING& setting) {
    const UVF_VOICE_COMMON_TQRM& record = GetData();
    RECORD_BYTES<byteSize> out(setting);
    out.Place(0, EKB::CommonRecord(record, 0x68, *this, setting));
    // Must follow the placing of the common record, which covers byte 0 as well. The low two bits
    // of 0x68 are free for the type: tqrmType 2 gives 0x6A.
    out.U8(0, static_cast<std::uint8_t>(0x68 | (record.tqrmSetup.tqrmType & 3)));
    FillSetupBytes(out, record.tqrmSetup, setting.version);
    out.WriteTo(stream);
    return byteSize;
}

bool VOICE_COMMON_TQRM::IsConvertible(const UVF_BINARY_VERSION& target) const {
    const bool base = VOICE_COMMON_TQRM_BASE::IsConvertible(target);
    // From this version on the setup's fields all have a place, so the base's answer is enough.
    if (target >= UVF_BINARY_VERSION::Version1_2_5()) {
        return base;
    }
    const UVF_TQRM_SETUP& s = GetData().tqrmSetup;
    const UVF_VERSION& added = UVF_VERSION::Version1_13();
    // Reached for older targets only. One changed value in any of the three groups is enough to
    // refuse, whatever the base says.
    if (s.basicParameter.HasModifiedAddedParameters(added) ||
        s.specialParameter.HasModifiedAddedParameters(added) ||
        s.articDynamicParameter.HasModifiedAddedParameters(added)) {
        return false;
    }
    // Targets from here up to 1.2.5 do have the third switch place, so entry 2 needs no test.
    if (target >= UVF_BINARY_VERSION::Version0_100_0()) {
        return base;
    }
    // The third switch place does not exist yet: the entry that would go there must be empty.
    for (const UVF_SW_ELEMENT_SELECT& entry : s.articElementSelect.swSel) {
        if (entry.number != 2) {
            continue;
        }
        // Both 0 and 0xFF count as no ID, so an entry holding either loses nothing when it is left
        // out.
        const auto unusedId = [](std::uint8_t id) { return id == 0 || id == 0xFF; };
        if (!unusedId(entry.firstKeyOnRsvSubID) || !unusedId(entry.legatoKeyOnRsvSubID) ||
            !unusedId(entry.keyOffRsvSubID) ||
            (entry.noteTrigger >= 121 && entry.noteTrigger <= 127)) {
            return false;
        }
        // Later entries numbered 2 don't matter, since EntryNumbered takes the first one as well.
        break;
    }
    return base;
}

std::unique_ptr<VOICE_COMMON> VOICE_COMMON_TQRM::Clone() const {
    // Copies as this type, so the TQRM setup comes along although the caller gets a pointer to the
    // base. The caller owns the copy.
    return std::make_unique<VOICE_COMMON_TQRM>(*this);
}

void RegisterTqrmVoiceType() {
    // Has to run before the factory is asked for this voice class. The lambda makes a new voice on
    // each call and hands its ownership over.
    FACTORY::RegisterVoiceClass(
        VOICE_CLASS_ORDER::TQRM, VOICE_COMMON_TQRM::GetUvfBlockName(), FACTORY::EDITABLE::ANY,
        [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_TQRM>(factory); });
}

VSF_TQRM_INSTANCES();

}  // namespace VSF
