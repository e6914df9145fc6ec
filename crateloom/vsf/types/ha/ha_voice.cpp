#include "crateloom/vsf/types/ha/ha_voice.h"

#include <array>

#include "crateloom/vsf/voice/factory.h"

namespace VSF {

using namespace TYPE_COMMON;

// ---- Trigger ----------------------------------------------------------------------------------

namespace {

using HA_SWITCH = FAMILY::SWITCH_BIT<UVF_TRIGGER_BLOCK_HA>;
using R = UVF_TRIGGER_BLOCK_HA;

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

std::uint32_t TRIGGER_BLOCK_HA::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    const UVF_TRIGGER_BLOCK_HA& r = record_;
    RECORD_BYTES<20> out(setting);
    out.U16(0, FAMILY::KeyOnDelayCode(r.keyOnDelayTime));
    out.U16(2, FAMILY::SwitchWord(r, switchWord1));
    out.U16(4, FAMILY::SwitchWord(r, waveCyclePools));
    out.U16(6, FAMILY::SwitchWord(r, waveCycleSlots));
    out.U16(8, TableReference(r.elementVolumeControl1Table));
    out.U16(10, TableReference(r.elementVolumeControl2Table));
    // Without the key-off sound there is no key-off time.
    out.U8(12, r.keyOffSound ? FAMILY::KeyOffTimeCode(r.keyOffSoundKeyOffTime) : std::uint8_t{0});
    out.U8(13, SensitivityHigh(r.keyOffTimeToLevelTable));
    out.U16(14, TableReference(r.keyOffTimeToLevelTable));
    return out.WriteTo(stream);
}

// ---- Voice ------------------------------------------------------------------------------------

void RegisterHaVoiceType() {
    FACTORY::RegisterVoiceClass(
        VOICE_CLASS_ORDER::HA, VOICE_COMMON_HA::GetUvfBlockName(), FACTORY::EDITABLE::ANY,
        [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_HA>(factory); });
}

VSF_HA_INSTANCES();

}  // namespace VSF
