/*
 * Answers the ROM build's questions about particular voice types by looking at the run-time class
 * behind a VSF_VOICE reference. Drum kit questions go through one helper that yields the typed
 * element or null, so other voices get 0 or are left unchanged. Bank oscillators are reached
 * through a visitor that tries one voice class after another, because the record type depends on
 * the class. Reading and changing those oscillators share this walk and therefore see the same
 * set. No state is kept between calls.
 */
#include "crateloom/rom/voice_type_support.h"

#include <algorithm>
#include <type_traits>
#include <typeinfo>

#include "crateloom/vsf/types/drum_kit/drum_kit_editable.h"
#include "crateloom/vsf/types/drum_kit/drum_kit_voice.h"
#include "crateloom/vsf/types/ekb_legacy/ekb_legacy.h"
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"
#include "crateloom/vsf/types/ha/ha_voice.h"
#include "crateloom/vsf/types/natural_piano/natural_piano.h"
#include "crateloom/vsf/types/organ_flute/organ_flute.h"
#include "crateloom/vsf/types/rz_absolute_voice/rz_absolute_voice.h"
#include "crateloom/vsf/types/tqrm/tqrm_voice.h"
#include "crateloom/vsf/types/universal/universal.h"
#include "crateloom/vsf/types/xa/xa_voice.h"

namespace VSF {

namespace {

// WaveCycleCount stops searching the banks once one reaches this value.
constexpr int MAX_WAVE_CYCLES = 4;

// Runs visit(element, bank, oscillator record) on every bank oscillator of `voice` that plays
// a user waveform, when the voice is a `Voice`; false when it is of another class. `Base` is
// VSF_VOICE or const VSF_VOICE, and the record has the same constness.
template <class Voice, class Base, class VISIT>
bool ForEachUserBankOscillator(Base& voice, VISIT& visit)
{
    using TYPED = std::conditional_t<std::is_const_v<Base>, const Voice, Voice>;
    // Unlike the typeid comparisons further down, this cast also accepts classes derived from
    // `Voice`.
    auto* typed = dynamic_cast<TYPED*>(&voice);
    if (typed == nullptr) {
        return false;
    }
    // True although nothing was visited: the class is settled, so the caller must not go on trying
    // others.
    if (!typed->HasVoiceCommon()) {
        return true;
    }
    for (int e = typed->BeginVoiceElementNumber(); e >= 0; e = typed->NextVoiceElementNumber(e)) {
        auto& element = typed->VsfVoiceCommon().VsfVoiceElement(e);
        for (int b = 0; b <= MAX_BANK_INDEX; ++b) {
            if (!element.HasElementBank(b)) {
                continue;
            }
            auto& composition = element.VsfElementBank(b).VsfBlockComposition();
            // The block's presence is tested first, so the waveform type and the record are read
            // only where an oscillator exists.
            if (composition.HasBlock(BLOCK_KIND::Osc) && composition.GetWaveformType("") == 0) {
                visit(e, b, composition.template OscBlock<typename Voice::OscRecord>());
            }
        }
    }
    return true;
}

// The voice types whose elements have banks.
template <class Base, class VISIT>
void ForEachUserBankOscillatorOfAnyType(Base& voice, VISIT&& visit)
{
    // The || chain stops at the first class that matches, so no oscillator is visited twice. A
    // voice of none of these classes is passed over silently. A new voice type with element banks
    // has to be added here.
    ForEachUserBankOscillator<VSF_VOICE_DRUM_KIT>(voice, visit) ||
        ForEachUserBankOscillator<VSF_VOICE_EKB_NORMAL>(voice, visit) ||
        ForEachUserBankOscillator<VSF_VOICE_EKB_LEGACY>(voice, visit) ||
        ForEachUserBankOscillator<VSF_VOICE_HA>(voice, visit) ||
        ForEachUserBankOscillator<VSF_VOICE_XA>(voice, visit) ||
        ForEachUserBankOscillator<VSF_VOICE_RZ_ABSOLUTE_VOICE>(voice, visit) ||
        ForEachUserBankOscillator<VSF_VOICE_TQRM>(voice, visit) ||
        ForEachUserBankOscillator<VSF_VOICE_ORGAN_FLUTE>(voice, visit) ||
        ForEachUserBankOscillator<VSF_VOICE_NATURAL_PIANO>(voice, visit) ||
        ForEachUserBankOscillator<VSF_VOICE_UNIVERSAL>(voice, visit);
}

// The drum kit element `element` of the voice, or null.
template <class Base>
auto* DrumKitElement(Base& voice, int element)
{
    using TYPED = std::conditional_t<std::is_const_v<Base>, const VSF_VOICE_DRUM_KIT, VSF_VOICE_DRUM_KIT>;
    // May be null until the test below. The decltype in between only names the call and never
    // evaluates it, so it does not touch the pointer.
    auto* drumKit = dynamic_cast<TYPED*>(&voice);
    using ELEMENT = std::remove_reference_t<decltype(drumKit->VsfVoiceCommon().VsfVoiceElement(element))>;
    if (drumKit == nullptr || !drumKit->HasVoiceCommon() || !drumKit->VsfVoiceCommon().HasVoiceElement(element)) {
        // The cast gives both returns the same pointer type, which the deduced return type
        // requires.
        return static_cast<ELEMENT*>(nullptr);
    }
    return &drumKit->VsfVoiceCommon().VsfVoiceElement(element);
}

int WaveCycles(const BLOCK_COMPOSITION& composition)
{
    return composition.HasBlock(BLOCK_KIND::Trg) ? composition.TrgBlock<UVF_TRIGGER_BLOCK_DRUM_KIT>().WaveCycleCount()
                                                 : 0;
}

} // namespace

// Compares exact classes, so a class derived from one of these would not count unless listed.
// Universal voices are recognised by type number instead, whatever their class.
bool ROM_VOICE_TYPE_SUPPORT::IsEditable(const VSF_VOICE& voice) const
{
    const std::type_info& type = typeid(voice);
    return type == typeid(VSF_VOICE_DRUM_KIT_EDITABLE) || type == typeid(VSF_VOICE_EKB_NORMAL_EDITABLE) ||
           type == typeid(VSF_VOICE_EKB_LEGACY_EDITABLE) || type == typeid(VSF_VOICE_DRUM_KIT) ||
           voice.VoiceType() == VOICE_TYPE_UNIVERSAL;
}

bool ROM_VOICE_TYPE_SUPPORT::IsDrumKit(const VSF_VOICE& voice) const
{
    // The editable drum kit is a different class and yields false, so the wave-cycle maxima and
    // the 128-key check in VOICEROM pass it by.
    return typeid(voice) == typeid(VSF_VOICE_DRUM_KIT);
}

int ROM_VOICE_TYPE_SUPPORT::WaveCycleCount(const VSF_VOICE& voice, int element) const
{
    const VOICE_ELEMENT_DRUM_KIT* drumElement = DrumKitElement(voice, element);
    if (drumElement == nullptr) {
        return 0;
    }
    // With the trigger bank disabled only the element's own block counts; when enabled, that block
    // is ignored and the largest count among the banks is used. Counts of 1, 3 and 2 in three
    // banks give 3.
    if (!drumElement->GetData().bankEnable[KindIndex(BLOCK_KIND::Trg)]) {
        return drumElement->HasBlock(BLOCK_KIND::Trg) ? WaveCycles(drumElement->VsfBlockComposition()) : 0;
    }
    int largest = 0;
    for (int b = 0; b <= MAX_BANK_INDEX && largest < MAX_WAVE_CYCLES; ++b) {
        if (drumElement->HasElementBank(b)) {
            largest = std::max(largest, WaveCycles(drumElement->VsfElementBank(b).VsfBlockComposition()));
        }
    }
    return largest;
}

void ROM_VOICE_TYPE_SUPPORT::SetWaveCycleMaxNumber(VSF_VOICE& voice, int element, int count) const
{
    // Does nothing if the voice is no drum kit or lacks the element.
    if (VOICE_ELEMENT_DRUM_KIT* drumElement = DrumKitElement(voice, element)) {
        drumElement->GetData().waveCycleMaxNumber = count;
    }
}

std::vector<VOICE_TYPE_SUPPORT::BANK_OSCILLATOR> ROM_VOICE_TYPE_SUPPORT::BankOscillators(const VSF_VOICE& voice) const
{
    std::vector<BANK_OSCILLATOR> oscillators;
    // Element, bank and waveform number are copied out, so the list stays usable while
    // SetBankWaveformNumber changes the voice.
    ForEachUserBankOscillatorOfAnyType(voice, [&](int element, int bank, const auto& oscillator) {
        oscillators.push_back({element, bank, oscillator.waveformNum});
    });
    return oscillators;
}

// Changes only an oscillator that already plays a user waveform, as BankOscillators lists them. If
// none matches the element and bank, the voice stays as it was.
void ROM_VOICE_TYPE_SUPPORT::SetBankWaveformNumber(VSF_VOICE& voice, int element, int bank, int waveform) const
{
    ForEachUserBankOscillatorOfAnyType(voice, [&](int e, int b, auto& oscillator) {
        if (e == element && b == bank) {
            oscillator.waveformNum = waveform;
        }
    });
}

const VOICE_TYPE_SUPPORT& DefaultVoiceTypeSupport()
{
    // Created on first use and kept until the program ends, so it meets VOICEROM's demand that the
    // support outlive the image. It holds no data, so all images can share it.
    static const ROM_VOICE_TYPE_SUPPORT support;
    return support;
}

} // namespace VSF
