/*
 * Assembles the class hierarchy of one voice type from its TRAITS: a voice over a common, the
 * common over elements, an element over banks, and a composition of seven blocks used by both
 * element and bank. The classes are thin, since the blocks inherit their record_ and pass it to
 * the writers in namespace EKB, while the bases supply storage and child handling. The byte sizes
 * given to the bases repeat the constants of ekb_binary.h as plain numbers, so a changed record
 * size has to be changed in both places and in the instance macros. Those macros list the same
 * template arguments again and must follow any change to a base class.
 */
#pragma once
// The classes that EKB normal and EKB legacy build alike, over the voice type's TRAITS (see
// ekb_records.h; TRAITS also names the TRIGGER and LFO block classes, CommonKind(record) gives
// the first byte of the common record, and voiceType the type number). Blocks write the shared
// binary records of ekb_binary.h; commons, elements and banks read their own children under
// the guard of their level's code.
//
// The organ flute and natural piano types share the blocks but the trigger, the composition,
// the bank and the element (VSF_EKB_LEVEL_INSTANCES, VSF_EKB_LFO_INSTANCES), each under its
// own TRAITS.

#include <memory>
#include <string>

#include "crateloom/vsf/types/common/type_reading.h"
#include "crateloom/vsf/types/ekb_normal/ekb_binary.h"
#include "crateloom/vsf/voice/block_composition.h"
#include "crateloom/vsf/voice/instances.h"
#include "crateloom/vsf/voice/voice_data.h"

namespace VSF {

// ---- Blocks -----------------------------------------------------------------------------------

template <class TRAITS>
class EKB_OSCILLATOR final
    : public TYPE_COMMON::TYPE_BLOCK<OSC_DERIVED<EKB_OSCILLATOR_RECORD<TRAITS>, 4>> {
public:
    // Can throw MESSAGE_ERROR, because setting.modelName decides whether a preset is usable. A
    // caller writing several blocks to one stream may then already have written the earlier ones.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override {
        // The explicit this-> is required here and in the other blocks: record_ comes from a base
        // that depends on TRAITS, and an unqualified name would not be looked up there.
        return EKB::WriteOscillator(this->record_, stream, setting);
    }
    // WriteOscillator decides with the same function, so asking here with the setting's model name
    // tells in advance whether MakeBin will refuse the preset.
    int GetWaveformType(const std::string& product) const override {
        return EKB::OscillatorWaveformType(this->record_, product);
    }
    // Gives -1 both for a waveform of the voice itself and for a preset of another product;
    // GetWaveformType tells the two apart. Zero can't serve as that mark because it is a valid
    // number. With an empty product, a preset numbered 12 gives 12.
    int GetPresetWaveformNum(const std::string& product) const override {
        return GetWaveformType(product) == 1 ? this->record_.presetWaveformProduct.number : -1;
    }
};

// The composition does not name this class directly but takes TRAITS::TRIGGER, so a type can put
// another trigger class in its place. That is also why its instances are kept out of
// VSF_EKB_LEVEL_INSTANCES.
template <class TRAITS>
class EKB_TRIGGER final
    : public TYPE_COMMON::TYPE_BLOCK<TRG_DERIVED<EKB_TRIGGER_RECORD<TRAITS>, 8>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override {
        return EKB::WriteTrigger(this->record_, stream, setting);
    }
};

// Named directly by EKB_COMPOSITION, as are the oscillator, pitch, amplitude and filter blocks, so
// a type that uses the composition can't replace it through TRAITS.
template <class TRAITS>
class EKB_PAN final : public TYPE_COMMON::TYPE_BLOCK<PAN_DERIVED<EKB_PAN_RECORD<TRAITS>, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override {
        return EKB::WritePan(this->record_, stream, setting);
    }
};

// EKB normal's LFO (EKB legacy has its own).
template <class TRAITS>
class EKB_LFO final : public TYPE_COMMON::TYPE_BLOCK<LFO_DERIVED<EKB_LFO_RECORD<TRAITS>, 28>> {
public:
    // This writer goes with the 28-byte record only. A type with a different LFO layout names its
    // own class as TRAITS::LFO, which has to be instantiated before the composition that contains
    // it.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override {
        return EKB::WriteLfo(this->record_, stream, setting);
    }
};

// Each TRAITS gives a separate class and record type, yet all of them write through the same
// WritePitch. A change to that function changes the binary form of every type built on this
// template.
template <class TRAITS>
class EKB_PITCH final : public TYPE_COMMON::TYPE_BLOCK<PIT_DERIVED<EKB_PITCH_RECORD<TRAITS>, 32>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override {
        return EKB::WritePitch(this->record_, stream, setting);
    }
};

// Its eight tables are written as references with four bits of sensitivity each, so this 32-byte
// record does not contain the table data itself.
template <class TRAITS>
class EKB_AMPLITUDE final
    : public TYPE_COMMON::TYPE_BLOCK<AMP_DERIVED<EKB_AMPLITUDE_RECORD<TRAITS>, 32>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override {
        return EKB::WriteAmplitude(this->record_, stream, setting);
    }
};

template <class TRAITS>
class EKB_FILTER final
    : public TYPE_COMMON::TYPE_BLOCK<FLT_DERIVED<EKB_FILTER_RECORD<TRAITS>, 80>> {
public:
    // The filter type codes depend on the setting's binary type and version, so the same record
    // can give different bytes under different settings.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override {
        return EKB::WriteFilter(this->record_, stream, setting);
    }
    // Overridden because the filter types depend on the binary version. The other blocks in this
    // header keep the answer of their base. The call only inspects the record, so it can be made
    // before MakeBin without touching a stream.
    bool IsConvertible(const UVF_BINARY_VERSION& version) const override {
        return EKB::FilterConvertible(this->record_, version);
    }
};

template <class TRAITS>
using EKB_COMPOSITION =
    BLOCK_COMPOSITION_DERIVED<EKB_OSCILLATOR<TRAITS>, typename TRAITS::TRIGGER, EKB_PAN<TRAITS>,
                              typename TRAITS::LFO, EKB_PITCH<TRAITS>, EKB_AMPLITUDE<TRAITS>,
                              EKB_FILTER<TRAITS>>;

// ---- Bank, element, common, voice -------------------------------------------------------------

template <class TRAITS>
class EKB_BANK final : public TYPE_COMMON::GUARDED_READER<
                           BANK_DERIVED<EKB_BANK_RECORD<TRAITS>, EKB_COMPOSITION<TRAITS>, 4>,
                           MSGCODE::ELEMENT_BANK> {};

// Takes the bank and the composition as separate arguments, so an element has blocks of its own
// besides those in its banks. The guard sits outside ELEMENT_DERIVED and reads under the element's
// code. Unlike the blocks and the bank, this class is not final and can be derived from.
template <class TRAITS>
class EKB_ELEMENT : public TYPE_COMMON::GUARDED_READER<
                        ELEMENT_DERIVED<EKB_ELEMENT_RECORD<TRAITS>, EKB_BANK<TRAITS>,
                                        EKB_COMPOSITION<TRAITS>, 12>,
                        MSGCODE::VOICE_ELEMENT> {};

// Adds the binary form, the block name and cloning to the guarded reader. BASE repeats the base
// class in full so that its constructors can be inherited, and the two spellings have to stay the
// same.
template <class TRAITS>
class EKB_COMMON : public TYPE_COMMON::GUARDED_READER<
                       COMMON_DERIVED<EKB_COMMON_RECORD<TRAITS>, EKB_ELEMENT<TRAITS>, 12>,
                       MSGCODE::VOICE_COMMON> {
    using BASE = TYPE_COMMON::GUARDED_READER<
        COMMON_DERIVED<EKB_COMMON_RECORD<TRAITS>, EKB_ELEMENT<TRAITS>, 12>, MSGCODE::VOICE_COMMON>;

public:
    using BASE::BASE;

    // Static, so the name can be had without an object. UvfBlockName returns the same string for
    // calls through a base, which keeps the two from drifting apart.
    static std::string GetUvfBlockName() { return TRAITS::commonName; }
    std::unique_ptr<VOICE_COMMON> Clone() const override {
        // Copies through the copy constructor and creates exactly an EKB_COMMON. A class derived
        // from it needs its own Clone, or the copy would lose the derived part.
        return std::make_unique<EKB_COMMON>(*this);
    }

    std::uint32_t MakeBinOfVoiceCommon(std::ostream& stream,
                                       const UVF_BINARY_SETTING& setting) override {
        // The common passes itself along as well as its record, because the element count comes
        // from the object and not from the fields. CommonRecord can throw on that count, and since
        // WriteTo runs only afterwards, nothing is written in that case. TRAITS::CommonKind works
        // out byte 0 from the record, so it may differ between commons of one type.
        return EKB::CommonRecord(this->GetData(), TRAITS::CommonKind(this->GetData()), *this, setting)
            .WriteTo(stream);
    }
    // The setting is ignored because the size is 12 under either way of storing the element count.
    // The result has to match what MakeBinOfVoiceCommon writes, so a class that writes a longer
    // common must override both.
    std::uint32_t GetBinByteSizeOfVoiceCommon(const UVF_BINARY_SETTING&) const override {
        return EKB::commonByteSize;
    }

protected:
    std::string UvfBlockName() const override { return GetUvfBlockName(); }
};

// Ties the common to a type number. Reading, writing and element handling come from
// VSF_VOICE_DERIVED, and the constructors are inherited unchanged.
template <class TRAITS>
class EKB_VOICE : public VSF_VOICE_DERIVED<EKB_COMMON<TRAITS>> {
    using BASE = VSF_VOICE_DERIVED<EKB_COMMON<TRAITS>>;

public:
    using BASE::BASE;

    // As with the common, a class derived from this one needs its own Clone to keep its type.
    std::unique_ptr<VSF_VOICE> Clone() const override { return std::make_unique<EKB_VOICE>(*this); }
    // The number comes from TRAITS and not from stored data, so it is the same for every object of
    // the class.
    UVF_VOICE_TYPE VoiceType() const override { return TRAITS::voiceType; }
};

// ---- Instances --------------------------------------------------------------------------------

// The classes a type shares with the EKB types (voice/instances.h): the oscillator, pan, pitch,
// amplitude and filter blocks, the composition over TRAITS::TRIGGER and TRAITS::LFO (whose
// instances come first), the bank and the element. The type's header declares them with MODE
// `extern`, its source file defines them.
#define VSF_EKB_LEVEL_INSTANCES(MODE, TRAITS)                                                      \
    MODE template struct EKB_OSCILLATOR_RECORD<TRAITS>;                                            \
    MODE template struct EKB_PAN_RECORD<TRAITS>;                                                   \
    MODE template struct EKB_PITCH_RECORD<TRAITS>;                                                 \
    MODE template struct EKB_AMPLITUDE_RECORD<TRAITS>;                                             \
    MODE template struct EKB_FILTER_RECORD<TRAITS>;                                                \
    MODE template struct EKB_ELEMENT_RECORD<TRAITS>;                                               \
    MODE template struct EKB_BANK_RECORD<TRAITS>;                                                  \
    VSF_BLOCK_INSTANCES(MODE, OSCILLATOR_BLOCK, EKB_OSCILLATOR_RECORD<TRAITS>, 4,                  \
                        EKB_OSCILLATOR<TRAITS>);                                                   \
    VSF_BLOCK_INSTANCES(MODE, PAN_BLOCK, EKB_PAN_RECORD<TRAITS>, 4, EKB_PAN<TRAITS>);              \
    VSF_BLOCK_INSTANCES(MODE, PITCH_BLOCK, EKB_PITCH_RECORD<TRAITS>, 32, EKB_PITCH<TRAITS>);       \
    VSF_BLOCK_INSTANCES(MODE, AMPLITUDE_BLOCK, EKB_AMPLITUDE_RECORD<TRAITS>, 32,                   \
                        EKB_AMPLITUDE<TRAITS>);                                                    \
    VSF_BLOCK_INSTANCES(MODE, FILTER_BLOCK, EKB_FILTER_RECORD<TRAITS>, 80, EKB_FILTER<TRAITS>);    \
    MODE template class EKB_OSCILLATOR<TRAITS>;                                                    \
    MODE template class EKB_PAN<TRAITS>;                                                           \
    MODE template class EKB_PITCH<TRAITS>;                                                         \
    MODE template class EKB_AMPLITUDE<TRAITS>;                                                     \
    MODE template class EKB_FILTER<TRAITS>;                                                        \
    VSF_COMPOSITION_INSTANCES(MODE, EKB_OSCILLATOR<TRAITS>, TRAITS::TRIGGER, EKB_PAN<TRAITS>,      \
                              TRAITS::LFO, EKB_PITCH<TRAITS>, EKB_AMPLITUDE<TRAITS>,               \
                              EKB_FILTER<TRAITS>);                                                 \
    MODE template class BANK_DERIVED<EKB_BANK_RECORD<TRAITS>, EKB_COMPOSITION<TRAITS>, 4>;         \
    MODE template class TYPE_COMMON::GUARDED_READER<                                               \
        BANK_DERIVED<EKB_BANK_RECORD<TRAITS>, EKB_COMPOSITION<TRAITS>, 4>, MSGCODE::ELEMENT_BANK>; \
    MODE template class EKB_BANK<TRAITS>;                                                          \
    MODE template class ELEMENT_DERIVED<EKB_ELEMENT_RECORD<TRAITS>, EKB_BANK<TRAITS>,              \
                                        EKB_COMPOSITION<TRAITS>, 12>;                              \
    MODE template class TYPE_COMMON::GUARDED_READER<                                               \
        ELEMENT_DERIVED<EKB_ELEMENT_RECORD<TRAITS>, EKB_BANK<TRAITS>, EKB_COMPOSITION<TRAITS>,     \
                        12>,                                                                       \
        MSGCODE::VOICE_ELEMENT>;                                                                   \
    MODE template class EKB_ELEMENT<TRAITS>;                                                       \
    MODE template class VOICE_ELEMENT_FACTORY_DERIVED<EKB_ELEMENT<TRAITS>>

// The EKB normal LFO block under TRAITS.
#define VSF_EKB_LFO_INSTANCES(MODE, TRAITS)                                                   \
    MODE template struct EKB_LFO_RECORD<TRAITS>;                                              \
    VSF_BLOCK_INSTANCES(MODE, LFO_BLOCK, EKB_LFO_RECORD<TRAITS>, 28, EKB_LFO<TRAITS>);        \
    MODE template class EKB_LFO<TRAITS>

// Every class of one EKB type but its LFO block, whose instances come first.
#define VSF_EKB_INSTANCES(MODE, TRAITS)                                                            \
    MODE template struct EKB_TRIGGER_RECORD<TRAITS>;                                               \
    VSF_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, EKB_TRIGGER_RECORD<TRAITS>, 8, EKB_TRIGGER<TRAITS>);  \
    MODE template class EKB_TRIGGER<TRAITS>;                                                       \
    VSF_EKB_LEVEL_INSTANCES(MODE, TRAITS);                                                         \
    MODE template struct EKB_COMMON_RECORD<TRAITS>;                                                \
    MODE template class COMMON_DERIVED<EKB_COMMON_RECORD<TRAITS>, EKB_ELEMENT<TRAITS>, 12>;        \
    MODE template class TYPE_COMMON::GUARDED_READER<                                               \
        COMMON_DERIVED<EKB_COMMON_RECORD<TRAITS>, EKB_ELEMENT<TRAITS>, 12>,                        \
        MSGCODE::VOICE_COMMON>;                                                                    \
    MODE template class EKB_COMMON<TRAITS>;                                                        \
    MODE template class VSF_VOICE_DERIVED<EKB_COMMON<TRAITS>>;                                     \
    MODE template class EKB_VOICE<TRAITS>

}  // namespace VSF
