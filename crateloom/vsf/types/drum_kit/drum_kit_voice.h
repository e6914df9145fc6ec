#pragma once
// The drum kit voice type (voice type 3): one element per drum key, each with a drum setup
// (per-key pitch, level, group, pan, sends, reception, filter and envelope offsets), the
// element header of 36 bytes, and the seven drum kit blocks plus the shared EQ block.

#include <memory>
#include <string>

#include "crateloom/vsf/types/drum_kit/drum_kit_blocks.h"
#include "crateloom/vsf/voice/element.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/voice_data.h"

namespace VSF {

using BLOCK_COMPOSITION_DRUM_KIT =
    BLOCK_COMPOSITION_DERIVED<OSCILLATOR_BLOCK_DRUM_KIT, TRIGGER_BLOCK_DRUM_KIT, PAN_BLOCK_DRUM_KIT,
                              LFO_BLOCK_DRUM_KIT, PITCH_BLOCK_DRUM_KIT, AMPLITUDE_BLOCK_DRUM_KIT,
                              FILTER_BLOCK_DRUM_KIT>;

// ---- Bank (the base bank record and its 4-byte header) ----------------------------------------

struct UVF_ELEMENT_BANK_DRUM_KIT : UVF_ELEMENT_BANK {
    static constexpr const char* uvfTypeName = "uvf:ELEMENT_BANK_DRUM_KIT";
};

class ELEMENT_BANK_DRUM_KIT
    : public BANK_DERIVED<UVF_ELEMENT_BANK_DRUM_KIT, BLOCK_COMPOSITION_DRUM_KIT, 4> {
public:
    // Only a drum kit bank record ("Bad cast." and ERRCODE_BAD_CAST otherwise).
    void SetData(const UVF_ELEMENT_BANK& record) override;
};

// ---- Element ----------------------------------------------------------------------------------

// The per-key settings; every value goes to the element header masked to 7 bits, except the
// two that binary 1.2.1 introduced (clamped there, fixed before).
struct UVF_DRUM_SETUP {
    virtual ~UVF_DRUM_SETUP() = default;
    virtual bool compare(const UVF_DRUM_SETUP& other) const;

    UVF_MIDI_VALUE pitchCoarse = 64;
    UVF_MIDI_VALUE pitchFine = 64;
    UVF_MIDI_VALUE level = 127;
    UVF_MIDI_VALUE alternateGroup = 0;
    UVF_MIDI_VALUE pan = 64;
    UVF_MIDI_VALUE reverbSend = 0;
    UVF_MIDI_VALUE chorusSend = 0;
    UVF_MIDI_VALUE keyAssign = 1;
    UVF_MIDI_VALUE rcvNoteOff = 0;
    UVF_MIDI_VALUE rcvNoteOn = 1;
    UVF_MIDI_VALUE filterCutoffFrequency = 64;
    UVF_MIDI_VALUE filterResonance = 64;
    UVF_MIDI_VALUE egAttack = 64;
    UVF_MIDI_VALUE egDecay1 = 64;
    UVF_MIDI_VALUE egDecay2 = 64;
    UVF_MIDI_VALUE insertionEffectBypass = 0;
    UVF_MIDI_VALUE elementVolumeControlOffset = 64;
    UVF_MIDI_VALUE velocitySensPitch = 64;
    UVF_MIDI_VALUE velocitySensCutoff = 64;

    static constexpr auto Fields() {
        using R = UVF_DRUM_SETUP;
        return std::make_tuple(
            Field("pitchCoarse", &R::pitchCoarse), Field("pitchFine", &R::pitchFine),
            Field("level", &R::level), Field("alternateGroup", &R::alternateGroup),
            Field("pan", &R::pan), Field("reverbSend", &R::reverbSend),
            Field("chorusSend", &R::chorusSend), Field("keyAssign", &R::keyAssign),
            Field("rcvNoteOff", &R::rcvNoteOff), Field("rcvNoteOn", &R::rcvNoteOn),
            Field("filterCutoffFrequency", &R::filterCutoffFrequency),
            Field("filterResonance", &R::filterResonance), Field("egAttack", &R::egAttack),
            Field("egDecay1", &R::egDecay1), Field("egDecay2", &R::egDecay2),
            Field("insertionEffectBypass", &R::insertionEffectBypass),
            Field("elementVolumeControlOffset", &R::elementVolumeControlOffset),
            Field("velocitySensPitch", &R::velocitySensPitch),
            Field("velocitySensCutoff", &R::velocitySensCutoff));
    }
    // The byte of each field in the element header, in the order of Fields().
    static constexpr std::array<std::uint8_t, 19> headerOffsets = {
        12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 32, 33, 34, 35};
};

struct UVF_VOICE_ELEMENT_DRUM_KIT : UVF_VOICE_ELEMENT {
    // The base record's note shift is kept but never read, written or output for a drum kit.
    UVF_FLAG primaryElement = false;
    UVF_SELECTION waveCycleMode = 0;
    UVF_DRUM_SETUP drumSetup;
    // Set by the voice image writer from the trigger blocks; no UVF form.
    std::int32_t waveCycleMaxNumber = 0;

    static constexpr const char* uvfTypeName = "uvf:VOICE_ELEMENT_DRUM_KIT";
    static constexpr auto Fields() {
        using R = UVF_VOICE_ELEMENT_DRUM_KIT;
        return std::make_tuple(Field("primaryElement", &R::primaryElement),
                               Field("waveCycleMode", &R::waveCycleMode));
    }
    bool compare(const UVF_RECORD& other) const override {
        const auto& o = static_cast<const UVF_VOICE_ELEMENT_DRUM_KIT&>(other);
        return UVF_VOICE_ELEMENT::compare(other) && CompareFields(*this, other) &&
               drumSetup.compare(o.drumSetup) && waveCycleMaxNumber == o.waveCycleMaxNumber;
    }
};

class VOICE_ELEMENT_DRUM_KIT
    : public ELEMENT_DERIVED<UVF_VOICE_ELEMENT_DRUM_KIT, ELEMENT_BANK_DRUM_KIT,
                             BLOCK_COMPOSITION_DRUM_KIT, 36> {
public:
    // Only a drum kit element record ("Bad cast." and ERRCODE_BAD_CAST otherwise).
    void SetData(const UVF_VOICE_ELEMENT& record) override;
    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
    // The drum kit's own limits of older binary versions, then the element's blocks and banks.
    bool IsConvertible(const UVF_BINARY_VERSION& version) const;
    // The limits of older binary versions on the element record alone.
    bool IsRecordConvertible(const UVF_BINARY_VERSION& version) const;

protected:
    std::uint32_t MakeBinOfHeader(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;

private:
    std::uint8_t EnabledBankCount() const;
};

// ---- Common -----------------------------------------------------------------------------------

struct UVF_VOICE_COMMON_DRUM_KIT : UVF_VOICE_COMMON {
    UVF_FLAG gs = false;

    static constexpr auto Fields() {
        return std::make_tuple(Field("gs", &UVF_VOICE_COMMON_DRUM_KIT::gs));
    }
    bool compare(const UVF_RECORD& other) const override {
        return UVF_VOICE_COMMON::compare(other) && CompareFields(*this, other);
    }
};

class VOICE_COMMON_DRUM_KIT
    : public COMMON_DERIVED<UVF_VOICE_COMMON_DRUM_KIT, VOICE_ELEMENT_DRUM_KIT, 12> {
public:
    using COMMON_DERIVED::COMMON_DERIVED;

    static const std::string& GetUvfBlockName();
    std::unique_ptr<VOICE_COMMON> Clone() const override {
        return std::make_unique<VOICE_COMMON_DRUM_KIT>(*this);
    }
    // Only a drum kit common record ("Bad cast." and ERRCODE_BAD_CAST otherwise).
    void SetData(const UVF_VOICE_COMMON& record) override;

    // Each output element's own limits as well as the common checks.
    bool IsConvertible(const UVF_BINARY_VERSION& version) const override;
    std::uint32_t MakeBinOfVoiceCommon(std::ostream& stream,
                                       const UVF_BINARY_SETTING& setting) override;
    std::uint32_t GetBinByteSizeOfVoiceCommon(const UVF_BINARY_SETTING&) const override {
        return commonRecordByteSize;
    }

protected:
    std::string UvfBlockName() const override { return GetUvfBlockName(); }
    bool SetTypePrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
};

// ---- Voice ------------------------------------------------------------------------------------

class VSF_VOICE_DRUM_KIT : public VSF_VOICE_DERIVED<VOICE_COMMON_DRUM_KIT> {
public:
    using VSF_VOICE_DERIVED::VSF_VOICE_DERIVED;

    // Defined in drum_kit_voice.cpp, with the vtable.
    std::unique_ptr<VSF_VOICE> Clone() const override;
    UVF_VOICE_TYPE VoiceType() const override { return VOICE_TYPE_DRUM_KIT; }
};

// A new drum kit voice with information, voice set, effect set and insertion effect, a common
// and `count` elements, element i playing new waveform i.
std::unique_ptr<VSF_VOICE_DRUM_KIT> CreateDrumKitVoice(int count, IOSTREAM_FACTORY& factory,
                                                       const std::string& packKey);

// Makes the factory choose VSF_VOICE_DRUM_KIT for "uvf:VOICE_COMMON_DRUM_KIT", and
// VSF_VOICE_DRUM_KIT_EDITABLE (drum_kit_editable.h) when its editable attribute is "ON".
void RegisterDrumKitVoiceType();

// The type's class instances (voice/instances.h), defined in drum_kit_voice.cpp.
#define VSF_DRUM_KIT_INSTANCES(MODE)                                                            \
    VSF_COMPOSITION_INSTANCES(MODE, OSCILLATOR_BLOCK_DRUM_KIT, TRIGGER_BLOCK_DRUM_KIT,          \
                              PAN_BLOCK_DRUM_KIT, LFO_BLOCK_DRUM_KIT, PITCH_BLOCK_DRUM_KIT,     \
                              AMPLITUDE_BLOCK_DRUM_KIT, FILTER_BLOCK_DRUM_KIT);                 \
    MODE template class BANK_DERIVED<UVF_ELEMENT_BANK_DRUM_KIT, BLOCK_COMPOSITION_DRUM_KIT, 4>; \
    MODE template class ELEMENT_DERIVED<UVF_VOICE_ELEMENT_DRUM_KIT, ELEMENT_BANK_DRUM_KIT,      \
                                        BLOCK_COMPOSITION_DRUM_KIT, 36>;                        \
    MODE template class VOICE_ELEMENT_FACTORY_DERIVED<VOICE_ELEMENT_DRUM_KIT>;                  \
    MODE template class COMMON_DERIVED<UVF_VOICE_COMMON_DRUM_KIT, VOICE_ELEMENT_DRUM_KIT, 12>;  \
    MODE template class VSF_VOICE_DERIVED<VOICE_COMMON_DRUM_KIT>
VSF_DRUM_KIT_INSTANCES(extern);

}  // namespace VSF
