/*
 * Packs the HA parts of a voice into fixed-size binary records and registers the type with the
 * voice factory. A trigger block writes itself from its own fields; the common record combines the
 * setup with maxima collected by visiting the trigger blocks of the output elements, so it depends
 * on more than its own data. Range limits are applied while packing, on the way into the byte
 * buffer, and the source records are taken by const reference and stay as they were. The setup
 * also has its own nested read and write hooks for the UVF document.
 */
#include "crateloom/vsf/types/ha/ha_voice.h"

#include <algorithm>
#include <array>
#include <typeinfo>

#include "crateloom/vsf/voice/factory.h"

namespace VSF {

using namespace TYPE_COMMON;

// ---- Trigger ----------------------------------------------------------------------------------

namespace {

using HA_SWITCH = FAMILY::SWITCH_BIT<UVF_TRIGGER_BLOCK_HA>;
using R = UVF_TRIGGER_BLOCK_HA;

// Pairs a flag with its bit number in the word at bytes 2-3. Bits 14 to 12, 6, 3 and 1 have no
// flag in this table.
constexpr std::array<HA_SWITCH, 10> switchWord1{{
    {&R::keyOffSound, 15},
    {&R::legato1Upper, 11},
    {&R::legato1Lower, 10},
    {&R::legato2Upper, 9},
    {&R::legato2Lower, 8},
    {&R::chordTrigger, 7},
    {&R::ccTrigger1, 5},
    {&R::ccTrigger2, 4},
    {&R::continuousSoundTrigger, 2},
    {&R::noteTrigger, 0},
}};
// Pool n sits at bit 16 - n, so pool 1 is bit 15 and pool 8 is bit 8; the low byte of the word has
// no flag.
constexpr std::array<HA_SWITCH, 8> waveCyclePools{{
    {&R::waveCyclePool1, 15},
    {&R::waveCyclePool2, 14},
    {&R::waveCyclePool3, 13},
    {&R::waveCyclePool4, 12},
    {&R::waveCyclePool5, 11},
    {&R::waveCyclePool6, 10},
    {&R::waveCyclePool7, 9},
    {&R::waveCyclePool8, 8},
}};
// Same bit layout as the pools, for the separate word at bytes 6-7.
constexpr std::array<HA_SWITCH, 8> waveCycleSlots{{
    {&R::waveCycleSlot1, 15},
    {&R::waveCycleSlot2, 14},
    {&R::waveCycleSlot3, 13},
    {&R::waveCycleSlot4, 12},
    {&R::waveCycleSlot5, 11},
    {&R::waveCycleSlot6, 10},
    {&R::waveCycleSlot7, 9},
    {&R::waveCycleSlot8, 8},
}};

}  // namespace

// Fills the 20-byte trigger record at fixed offsets and returns what the buffer reports after
// writing. Bytes 16 to 19 are not set here and keep the buffer's initial content.
std::uint32_t TRIGGER_BLOCK_HA::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    const UVF_TRIGGER_BLOCK_HA& r = record_;
    // The setting carries the byte order, so the 16-bit writes below need just an offset and a
    // value.
    RECORD_BYTES<20> out(setting);
    out.U16(0, FAMILY::KeyOnDelayCode(r.keyOnDelayTime));
    out.U16(2, FAMILY::SwitchWord(r, switchWord1));
    out.U16(4, FAMILY::SwitchWord(r, waveCyclePools));
    out.U16(6, FAMILY::SwitchWord(r, waveCycleSlots));
    out.U16(8, TableReference(r.elementVolumeControl1Table));
    out.U16(10, TableReference(r.elementVolumeControl2Table));
    // Without the key-off sound there is no key-off time.
    out.U8(12, r.keyOffSound ? FAMILY::KeyOffTimeCode(r.keyOffSoundKeyOffTime) : std::uint8_t{0});
    // One table feeds two places: its sensitivity goes to byte 13 and its reference to bytes
    // 14-15.
    out.U8(13, SensitivityHigh(r.keyOffTimeToLevelTable));
    out.U16(14, TableReference(r.keyOffTimeToLevelTable));
    return out.WriteTo(stream);
}

// ---- Common -----------------------------------------------------------------------------------

bool UVF_VOICE_COMMON_HA::compare(const UVF_RECORD& other) const {
    // The typeid test has to come first: it makes the static_cast at the end valid. The setup is
    // compared separately because this struct adds no field list of its own for it.
    return typeid(*this) == typeid(other) && UVF_VOICE_COMMON::compare(other) &&
           CompareFields(*this, other) &&
           setup.compare(static_cast<const UVF_VOICE_COMMON_HA&>(other).setup);
}

namespace {

// Index 0 is pool 1. HighestOn and RaiseWaveCycleMaxima turn indexes into pool numbers, so the
// order must stay.
constexpr std::array<UVF_FLAG R::*, 8> poolFlags{
    &R::waveCyclePool1, &R::waveCyclePool2, &R::waveCyclePool3, &R::waveCyclePool4,
    &R::waveCyclePool5, &R::waveCyclePool6, &R::waveCyclePool7, &R::waveCyclePool8};
constexpr std::array<UVF_FLAG R::*, 8> slotFlags{
    &R::waveCycleSlot1, &R::waveCycleSlot2, &R::waveCycleSlot3, &R::waveCycleSlot4,
    &R::waveCycleSlot5, &R::waveCycleSlot6, &R::waveCycleSlot7, &R::waveCycleSlot8};

// Searches from 8 downwards and returns a number, not a count: with flags 1 and 3 on the result is
// 3, and the gap at 2 does not matter.
int HighestOn(const R& trigger, const std::array<UVF_FLAG R::*, 8>& flags) {
    for (int n = 8; n >= 1; --n) {
        if (trigger.*(flags[static_cast<std::size_t>(n - 1)])) {
            return n;
        }
    }
    return 0;
}

// The cast gives std::max two arguments of one type. It loses nothing, as the numbers passed in
// are 0 to 8.
void Raise(std::uint8_t& maximum, int count) {
    maximum = std::max(maximum, static_cast<std::uint8_t>(count));
}


// A value clamped to low..high, the clamp logged under `name`.
std::uint8_t Clamped(const char* name, double value, std::uint8_t low, std::uint8_t high) {
    return RoundedUnsigned8({MSGCODE::VOICE_COMMON, name}, value, low, high);
}

// Milliseconds in 10-ms units, clamped to low..high.
std::uint8_t Time10(const char* name, UVF_MSEC milliseconds, std::uint8_t low, std::uint8_t high) {
    // The narrowing to 8 bits holds because callers pass a high limit of 255 or less. For example,
    // 30 ms becomes 3.
    return static_cast<std::uint8_t>(TimeCode({MSGCODE::VOICE_COMMON, name}, milliseconds, low, high));
}

}  // namespace

int WaveCycleMaxPoolCount(const UVF_TRIGGER_BLOCK_HA& trigger) {
    return HighestOn(trigger, poolFlags);
}

int WaveCycleMaxSlotCount(const UVF_TRIGGER_BLOCK_HA& trigger) {
    return HighestOn(trigger, slotFlags);
}

void RaiseWaveCycleMaxima(HA_WAVE_CYCLE_MAXIMA& maxima, const UVF_TRIGGER_BLOCK_HA& trigger) {
    const int poolCount = WaveCycleMaxPoolCount(trigger);
    // A key-off block counts towards the key-off pool maximum alone; its slots are left out by the
    // early return.
    if (trigger.keyOffSound) {
        Raise(maxima.keyOffPools, poolCount);
        return;
    }
    Raise(maxima.normalPools, poolCount);
    const int slotCount = WaveCycleMaxSlotCount(trigger);
    // The slot number is raised for each pool the block switches on, not just the highest. With
    // pools 1 and 3 and slot 4 on, entries 0 and 2 rise to at least 4 and entry 1 is untouched.
    for (std::size_t pool = 0; pool < poolFlags.size(); ++pool) {
        if (trigger.*(poolFlags[pool])) {
            Raise(maxima.slotsOfPool[pool], slotCount);
        }
    }
}

HA_WAVE_CYCLE_MAXIMA WaveCycleMaxima(const VOICE_COMMON& common) {
    // Starts at zero, so a voice without output triggers yields zero maxima.
    HA_WAVE_CYCLE_MAXIMA maxima;
    FAMILY::ForEachOutputTrigger<UVF_TRIGGER_BLOCK_HA>(
        common,
        [&](const UVF_TRIGGER_BLOCK_HA& trigger) { RaiseWaveCycleMaxima(maxima, trigger); });
    return maxima;
}

void HA_TRAITS::WriteSetup(XUVF_DOC_C& owner, DOM_DOCUMENT& document, DOM_ELEMENT& root,
                           const UVF_HA_SETUP& setup) {
    AppendNestedRecord(owner, document, root, setupName, setup);
}

bool HA_TRAITS::ReadSetup(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
                          XML_STREAM_READER* reader, UVF_HA_SETUP& setup) {
    return LoadNestedRecord(owner, version, reader, MSGCODE::VOICE_COMMON, setup);
}

// Clamps log as they run, so moving a statement changes the order of the notices. Offsets without
// a statement, such as 15 and 19 to 27, keep the buffer's initial content.
void HA_TRAITS::FillCommonRecord(RECORD_BYTES<commonByteSize>& out,
                                 const UVF_VOICE_COMMON_HA& record, const VOICE_COMMON& common,
                                 const UVF_BINARY_SETTING&) {
    const UVF_HA_SETUP& s = record.setup;
    const HA_WAVE_CYCLE_MAXIMA maxima = WaveCycleMaxima(common);

    // Element volume controls 1 and 2.
    out.U8(12, Clamped("elementVolumeControl1ControllerType", s.elementVolumeControl1ControllerType,
                       0, 4) &
                   7);
    out.U8(13, Clamped("elementVolumeControl1NoteCondition", s.elementVolumeControl1NoteCondition,
                       0, 4) &
                   7);
    // The controller number stops at 119 and so cannot reach bit 7, which holds the flag: enabled
    // with number 11 gives 0x8B.
    out.U8(14,
           FlagBit(s.elementVolumeControl1RealTimeChangeEnable, 7) |
               Clamped("elementVolumeControl1CcNumber", s.elementVolumeControl1CcNumber, 0, 119));
    out.U8(16, Clamped("elementVolumeControl2ControllerType", s.elementVolumeControl2ControllerType,
                       0, 4) &
                   7);
    out.U8(17, Clamped("elementVolumeControl2NoteCondition", s.elementVolumeControl2NoteCondition,
                       0, 4) &
                   7);
    out.U8(18,
           FlagBit(s.elementVolumeControl2RealTimeChangeEnable, 7) |
               Clamped("elementVolumeControl2CcNumber", s.elementVolumeControl2CcNumber, 0, 119));

    // Legato 1 and 2.
    out.U8(28, Clamped("legato1ElementSwitchingType", s.legato1ElementSwitchingType, 0, 4) & 7);
    out.U8(29, Time10("legato1TimeThreshold", s.legato1TimeThreshold, 0, 255));
    // Just the selection value 1 sets bit 7; other values leave it clear. A difference of 12 with
    // selection 1 gives 0x8C.
    out.U8(30, FlagBit(s.legato1NoteDifferenceBelowAbove == 1, 7) |
                   Clamped("legato1NoteDifference", s.legato1NoteDifference, 0, 127));
    out.U8(31, FlagBit(s.legato1VelocityThresholdBelowAbove == 1, 7) |
                   Clamped("legato1VelocityThreshold", s.legato1VelocityThreshold, 1, 127));
    // Legato 2 repeats the layout of legato 1 eight bytes further on.
    out.U8(36, Clamped("legato2ElementSwitchingType", s.legato2ElementSwitchingType, 0, 4) & 7);
    out.U8(37, Time10("legato2TimeThreshold", s.legato2TimeThreshold, 0, 255));
    out.U8(38, FlagBit(s.legato2NoteDifferenceBelowAbove == 1, 7) |
                   Clamped("legato2NoteDifference", s.legato2NoteDifference, 0, 127));
    out.U8(39, FlagBit(s.legato2VelocityThresholdBelowAbove == 1, 7) |
                   Clamped("legato2VelocityThreshold", s.legato2VelocityThreshold, 1, 127));

    // Wave cycle, with the maxima of the trigger blocks.
    const std::uint8_t poolCycleType =
        Clamped("waveCyclePoolCycleType", s.waveCyclePoolCycleType, 0, 4);
    // The pool type was clamped in a statement of its own because the operands of | have no fixed
    // evaluation order, and the notices need one. Types 2 and 3 give 0x23.
    out.U8(44, static_cast<std::uint8_t>(poolCycleType << 4) |
                   Clamped("waveCycleSlotSelectionType", s.waveCycleSlotSelectionType, 0, 3));
    out.U8(45, Time10("waveCycleAutoResetTime", s.waveCycleAutoResetTime, 0, 127));
    // Six bits remain for the time below the flag in bit 6, hence the limit of 63, or 630 ms.
    out.U8(46, FlagBit(s.waveCycleUpdateCycleCounterForLegatoAndMonoPortamento, 6) |
                   Time10("waveCycleChordDetectionTime", s.waveCycleChordDetectionTime, 0, 63));
    out.U8(47, maxima.normalPools & 0x0F);
    // Two pools share a byte, the odd-numbered one in the high half: 4 slots for pool 1 and 2 for
    // pool 2 make byte 48 0x42.
    for (std::size_t pair = 0; pair < 4; ++pair) {
        out.U8(48 + pair, static_cast<std::uint8_t>((maxima.slotsOfPool[2 * pair] & 0x0F) << 4 |
                                                    (maxima.slotsOfPool[2 * pair + 1] & 0x0F)));
    }

    // Key-off sound, chord trigger, pitch bend, controller and note triggers.
    const std::uint8_t keyOffType = Clamped("keyOffSoundType", s.keyOffSoundType, 0, 2);
    out.U8(56, static_cast<std::uint8_t>(keyOffType << 4) |
                   Clamped("keyOffSoundWaveSelectionType", s.keyOffSoundWaveSelectionType, 0, 3));
    out.U8(57, maxima.keyOffPools & 0x0F);
    out.U8(58, Clamped("keyOffSoundVelocityThreshold", s.keyOffSoundVelocityThreshold, 1, 127));
    out.U8(60, Clamped("chordTriggerType", s.chordTriggerType, 0, 4) & 7);
    // The low limit is 1 here, unlike the other times of this record, so 0 ms is written as 1.
    out.U8(61, Time10("chordTriggerChordDetectionTime", s.chordTriggerChordDetectionTime, 1, 63));
    out.U8(62, Clamped("pitchBendType", s.pitchBendType, 0, 4) & 7);
    out.U8(64, Clamped("ccTriggerControl1Type", s.ccTriggerControl1Type, 0, 2) & 3);
    out.U8(65, Clamped("ccTriggerControl1ControllerNumber", s.ccTriggerControl1ControllerNumber, 0,
                       119));
    out.U8(66, Clamped("ccTriggerControl2Type", s.ccTriggerControl2Type, 0, 2) & 3);
    out.U8(67, Clamped("ccTriggerControl2ControllerNumber", s.ccTriggerControl2ControllerNumber, 0,
                       119));
    out.U8(72, FlagBit(s.noteTrigger1Enable, 7) | FlagBit(s.noteTrigger2Enable, 6) |
                   FlagBit(s.continuousSoundTriggerEnable, 0));
}

// ---- Voice ------------------------------------------------------------------------------------

void RegisterHaVoiceType() {
    // The type is keyed by the name of its common record, and the factory builds the voice through
    // the lambda.
    FACTORY::RegisterVoiceClass(
        VOICE_CLASS_ORDER::HA, VOICE_COMMON_HA::GetUvfBlockName(), FACTORY::EDITABLE::ANY,
        [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_HA>(factory); });
}

// The empty argument turns the header's extern declarations into the explicit instantiations
// themselves, so the template code is emitted here.
VSF_HA_INSTANCES();

}  // namespace VSF
