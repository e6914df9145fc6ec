#include "crateloom/vsf/types/xa/xa_voice.h"

#include <array>

#include "crateloom/vsf/voice/factory.h"

namespace VSF {

// ---- Trigger ----------------------------------------------------------------------------------

namespace {

using R = UVF_TRIGGER_BLOCK_XA;

constexpr std::array<FAMILY::SWITCH_BIT<R>, 13> switchWord{{
    {&R::controllerSw1, 15},
    {&R::controllerSw2, 14},
    {&R::controllerSw3, 13},
    {&R::portamento, 12},
    {&R::legatoUpper, 11},
    {&R::legatoLower, 10},
    {&R::waveCycle1, 7},
    {&R::waveCycle2, 6},
    {&R::waveCycle3, 5},
    {&R::waveCycle4, 4},
    {&R::chordTrigger, 3},
    {&R::footSwTrigger, 2},
    {&R::keyOffSound, 0},
}};

}  // namespace

std::uint32_t TRIGGER_BLOCK_XA::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    const UVF_TRIGGER_BLOCK_XA& r = record_;
    TYPE_COMMON::RECORD_BYTES<8> out = FAMILY::KeyOffTriggerRecord(
        setting, r.keyOnDelayTime, r.keyOffSoundKeyOffTime, r.keyOffTimeToLevelTable);
    out.U16(2, FAMILY::SwitchWord(r, switchWord));
    return out.WriteTo(stream);
}

// ---- Voice ------------------------------------------------------------------------------------

void RegisterXaVoiceType() {
    FACTORY::RegisterVoiceClass(
        VOICE_CLASS_ORDER::XA, VOICE_COMMON_XA::GetUvfBlockName(), FACTORY::EDITABLE::ANY,
        [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_XA>(factory); });
}

VSF_XA_INSTANCES();

}  // namespace VSF
