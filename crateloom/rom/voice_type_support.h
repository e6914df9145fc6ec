#pragma once
// The voice type support of ROM builds: what the drum kit, EKB normal, EKB legacy, HA, XA and
// RZ absolute voice types add to the voice base classes (see VOICE_TYPE_SUPPORT in voice_rom.h).

#include <vector>

#include "crateloom/rom/voice_rom.h"

namespace VSF {

class ROM_VOICE_TYPE_SUPPORT final : public VOICE_TYPE_SUPPORT {
public:
    // Exactly one of the editable drum kit, EKB normal and EKB legacy classes, the plain drum kit
    // class, or a universal voice.
    bool IsEditable(const VSF_VOICE& voice) const override;
    // Exactly VSF_VOICE_DRUM_KIT.
    bool IsDrumKit(const VSF_VOICE& voice) const override;
    // From the element's own trigger block, or, when its trigger blocks live in its banks,
    // the largest count over the banks that have one; 0 for anything but a drum kit element.
    int WaveCycleCount(const VSF_VOICE& voice, int element) const override;
    // Writes the element's waveCycleMaxNumber; nothing for anything but a drum kit element.
    void SetWaveCycleMaxNumber(VSF_VOICE& voice, int element, int count) const override;
    // The bank oscillators that play a user waveform, in element and bank order, for the
    // types whose elements have banks (drum kit, EKB normal, EKB legacy, HA, XA, RZ absolute
    // voice).
    std::vector<BANK_OSCILLATOR> BankOscillators(const VSF_VOICE& voice) const override;
    void SetBankWaveformNumber(VSF_VOICE& voice, int element, int bank, int waveform) const override;
};

// The support that generators and voice images use unless they are given another.
const VOICE_TYPE_SUPPORT& DefaultVoiceTypeSupport();

} // namespace VSF
