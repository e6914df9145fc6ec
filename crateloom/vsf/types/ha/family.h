#pragma once
// The classes that HA, XA and RZ absolute voice build alike, over the voice type's TRAITS: the
// oscillator block (a user waveform or a product's preset waveform), the pan and amplitude
// records and binary layouts of the EKB types under the type's names, the composition, bank,
// element, voice common and voice. Each type's header adds its trigger block and names its
// classes.
//
// TRAITS gives the "uvf:" texts of the oscillator, pan, LFO, pitch, amplitude, filter, element,
// bank and common records (oscillatorName ... commonName), hasInitialHoldTime (true: the
// amplitude block reads and writes it), hasPresetWaveform (whether the oscillator reads and
// writes presetWaveformProduct and marks a preset in its binary record), voiceType, the trigger
// block class TRIGGER, and for the voice common: COMMON_RECORD, ELEMENT (the element class),
// commonByteSize, voiceControlAlgorithm (byte 0 of the common record) and, for a type with a
// setup, setupName with WriteSetup, ReadSetup and FillCommonRecord (the bytes after the head of
// every common record); AddSetupTables when the setup has tables for the image.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "crateloom/vsf/types/common/binary_fields.h"
#include "crateloom/vsf/types/common/type_reading.h"
#include "crateloom/vsf/types/ekb_normal/ekb_levels.h"
#include "crateloom/vsf/voice/block_composition.h"
#include "crateloom/vsf/voice/instances.h"
#include "crateloom/vsf/voice/voice_data.h"

namespace VSF {

namespace FAMILY {

// A switch of a record and its bit in a binary switch word.
template <class Record>
struct SWITCH_BIT {
    UVF_FLAG Record::*flag;
    int bit;
};

// The word of the switches that are on.
template <class Record, std::size_t N>
std::uint16_t SwitchWord(const Record& record, const std::array<SWITCH_BIT<Record>, N>& bits) {
    std::uint16_t word = 0;
    for (const SWITCH_BIT<Record>& entry : bits) {
        if (record.*(entry.flag)) {
            word = static_cast<std::uint16_t>(word | 1u << entry.bit);
        }
    }
    return word;
}

// The key-on delay in 10-ms units, 0..2000 ("keyOnDelayTime").
std::uint16_t KeyOnDelayCode(UVF_MSEC milliseconds);
// The key-off time in 10-ms units, 1..255 ("keyOffSoundKeyOffTime"); 0 for no time (0 ms or less).
std::uint8_t KeyOffTimeCode(UVF_MSEC milliseconds);

// The 8-byte trigger record of XA and RZ absolute voice without bytes 2 and 3 (the type's
// switches): the key-on delay, the key-off time (also while the key-off sound is off), the
// sensitivity and reference of the key-off-time-to-level table.
TYPE_COMMON::RECORD_BYTES<8> KeyOffTriggerRecord(const UVF_BINARY_SETTING& setting,
                                                 UVF_MSEC keyOnDelayTime,
                                                 UVF_MSEC keyOffSoundKeyOffTime,
                                                 const UVF_TABLE_SENS& keyOffTimeToLevelTable);

// The 4-byte oscillator record. A preset waveform of another product than the setting's model
// logs "presetWaveformProduct: Unknown product." (level 3) and throws it; nothing is written.
// `markPreset`: bit 6 of byte 2 tells a preset waveform.
std::uint32_t WriteOscillator(const EKB_OSCILLATOR_FIELDS& record, std::ostream& stream,
                              const UVF_BINARY_SETTING& setting, bool markPreset);

// The 80-byte filter record of the EKB types. A second filter's type the second filter does
// not know (24 and above) goes out as THRU in every binary version; that change of sound is
// logged under "dcf2FilterType" (level 2).
std::uint32_t WriteFilter(const EKB_FILTER_FIELDS& record, std::ostream& stream,
                          const UVF_BINARY_SETTING& setting);

// The elements of `common` that go into the image, in ascending number.
std::vector<const VOICE_ELEMENT*> CollectOutputElements(const VOICE_COMMON& common);

// Runs visit(trigger record) on every trigger block an output element of `common` plays: each
// existing bank's (0..254) that has one when the element's triggers are in its banks, else
// the element's own when it has one.
template <class TriggerRecord, class Visit>
void ForEachOutputTrigger(const VOICE_COMMON& common, Visit&& visit) {
    for (const VOICE_ELEMENT* element : CollectOutputElements(common)) {
        if (element->GetData().bankEnable[static_cast<std::size_t>(KindIndex(BLOCK_KIND::Trg))]) {
            for (int bank = 0; bank <= MAX_BANK_INDEX; ++bank) {
                if (!element->HasElementBank(bank)) {
                    continue;
                }
                const BLOCK_COMPOSITION& composition =
                    element->VsfElementBank(bank).VsfBlockComposition();
                if (composition.HasBlock(BLOCK_KIND::Trg)) {
                    visit(composition.TrgBlock<TriggerRecord>());
                }
            }
        } else if (element->HasBlock(BLOCK_KIND::Trg)) {
            visit(element->VsfBlockComposition().TrgBlock<TriggerRecord>());
        }
    }
}

}  // namespace FAMILY

// ---- Oscillator (4 bytes) ---------------------------------------------------------------------

// The EKB oscillator's fields; a type without preset waveforms neither reads nor writes
// presetWaveformProduct, but compares it. The presence of the preset is never compared.
template <class TRAITS>
struct FAMILY_OSCILLATOR_RECORD : EKB_OSCILLATOR_FIELDS {
    static constexpr const char* uvfTypeName = TRAITS::oscillatorName;
    static constexpr auto Fields() {
        if constexpr (TRAITS::hasPresetWaveform) {
            return EKB_OSCILLATOR_FIELDS::Fields();
        } else {
            using F = EKB_OSCILLATOR_FIELDS;
            return std::make_tuple(Field("waveformFilePath", &F::waveformFilePath),
                                   Field("waveformNum", &F::waveformNum),
                                   Field("releaseOnlyAEG", &F::releaseOnlyAEG));
        }
    }
    bool compare(const UVF_RECORD& other) const override {
        return typeid(*this) == typeid(other) &&
               FieldsEqual(EKB_OSCILLATOR_FIELDS::Fields(),
                           static_cast<const EKB_OSCILLATOR_FIELDS&>(*this),
                           static_cast<const EKB_OSCILLATOR_FIELDS&>(other));
    }
};

template <class TRAITS>
class FAMILY_OSCILLATOR final
    : public TYPE_COMMON::TYPE_BLOCK<OSC_DERIVED<FAMILY_OSCILLATOR_RECORD<TRAITS>, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override {
        return FAMILY::WriteOscillator(this->record_, stream, setting, TRAITS::hasPresetWaveform);
    }
    int GetWaveformType(const std::string& product) const override {
        return EKB::OscillatorWaveformType(this->record_, product);
    }
    int GetPresetWaveformNum(const std::string& product) const override {
        return GetWaveformType(product) == 1 ? this->record_.presetWaveformProduct.number : -1;
    }
    // The preset is read by its own loader, whose result decides; its errors pass unreported.
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override {
        if (TRAITS::hasPresetWaveform && reader->Name() == "presetWaveformProduct") {
            return this->LoadTextAndNumber(version, reader, this->record_.presetWaveformProduct);
        }
        return TYPE_COMMON::TYPE_BLOCK<OSC_DERIVED<FAMILY_OSCILLATOR_RECORD<TRAITS>, 4>>::SetPrm(
            version, reader);
    }
};

// The EKB pan block under the type's names, whose reader reports nothing: an unreadable "pan"
// passes its error on as it is.
template <class TRAITS>
class FAMILY_PAN final : public DESCRIBED_BLOCK<PAN_DERIVED<EKB_PAN_RECORD<TRAITS>, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override {
        return EKB::WritePan(this->record_, stream, setting);
    }
};

// The EKB filter block under the type's names, which logs a second filter type it writes as
// THRU.
template <class TRAITS>
class FAMILY_FILTER final
    : public TYPE_COMMON::TYPE_BLOCK<FLT_DERIVED<EKB_FILTER_RECORD<TRAITS>, 80>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override {
        return FAMILY::WriteFilter(this->record_, stream, setting);
    }
    bool IsConvertible(const UVF_BINARY_VERSION& version) const override {
        return EKB::FilterConvertible(this->record_, version);
    }
};

// ---- Composition, bank, element ---------------------------------------------------------------

// The LFO and pitch blocks are EKB normal's under the type's names.
template <class TRAITS>
using FAMILY_COMPOSITION =
    BLOCK_COMPOSITION_DERIVED<FAMILY_OSCILLATOR<TRAITS>, typename TRAITS::TRIGGER,
                              FAMILY_PAN<TRAITS>, EKB_LFO<TRAITS>, EKB_PITCH<TRAITS>,
                              EKB_AMPLITUDE<TRAITS>, FAMILY_FILTER<TRAITS>>;

template <class TRAITS>
class FAMILY_BANK final : public TYPE_COMMON::GUARDED_READER<
                              BANK_DERIVED<EKB_BANK_RECORD<TRAITS>, FAMILY_COMPOSITION<TRAITS>, 4>,
                              MSGCODE::ELEMENT_BANK> {};

template <class TRAITS>
class FAMILY_ELEMENT final : public TYPE_COMMON::GUARDED_READER<
                                 ELEMENT_DERIVED<EKB_ELEMENT_RECORD<TRAITS>, FAMILY_BANK<TRAITS>,
                                                 FAMILY_COMPOSITION<TRAITS>, 12>,
                                 MSGCODE::VOICE_ELEMENT> {};

// ---- Common and voice -------------------------------------------------------------------------

// The voice common of the three types: the children of every voice common, the four of the
// EKB commons (sustainMode, portamentoFingered, the insertion volumes), then the type's setup.
// Its binary record starts with the 12-byte head of the EKB commons (first byte
// TRAITS::voiceControlAlgorithm, the element count in bytes 10-11; more than 255 output
// elements before binary 1.1.0 throw before anything is written), and the type fills the rest.
template <class TRAITS>
class FAMILY_COMMON final : public TYPE_COMMON::GUARDED_READER<
                                COMMON_DERIVED<typename TRAITS::COMMON_RECORD,
                                               typename TRAITS::ELEMENT, TRAITS::commonByteSize>,
                                MSGCODE::VOICE_COMMON> {
    using BASE = TYPE_COMMON::GUARDED_READER<
        COMMON_DERIVED<typename TRAITS::COMMON_RECORD, typename TRAITS::ELEMENT,
                       TRAITS::commonByteSize>,
        MSGCODE::VOICE_COMMON>;
    static constexpr bool hasSetup = requires { TRAITS::setupName; };

public:
    using BASE::BASE;

    static const std::string& GetUvfBlockName() {
        static const std::string name = TRAITS::commonName;
        return name;
    }
    std::unique_ptr<VOICE_COMMON> Clone() const override {
        return std::make_unique<FAMILY_COMMON>(*this);
    }

    std::uint32_t MakeBinOfVoiceCommon(std::ostream& stream,
                                       const UVF_BINARY_SETTING& setting) override {
        TYPE_COMMON::RECORD_BYTES<TRAITS::commonByteSize> out(setting);
        out.Place(
            0, EKB::CommonRecord(this->GetData(), TRAITS::voiceControlAlgorithm, *this, setting));
        if constexpr (hasSetup) {
            TRAITS::FillCommonRecord(out, this->GetData(), *this, setting);
        }
        return out.WriteTo(stream);
    }
    std::uint32_t GetBinByteSizeOfVoiceCommon(const UVF_BINARY_SETTING&) const override {
        return TRAITS::commonByteSize;
    }
    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const override {
        BASE::AddTablesTo(tables, setting);
        if constexpr (requires { TRAITS::AddSetupTables(this->GetData().setup, tables); }) {
            TRAITS::AddSetupTables(this->GetData().setup, tables);
        }
    }
    using BASE::AddTablesTo;

    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override {
        if constexpr (hasSetup) {
            if (reader->Name() == TRAITS::setupName) {
                return TRAITS::ReadSetup(*this, version, reader, this->GetData().setup);
            }
        }
        return BASE::SetPrm(version, reader);
    }

protected:
    std::string UvfBlockName() const override { return GetUvfBlockName(); }
    void AddTypeElements(DOM_ELEMENT& root) override {
        BASE::AddTypeElements(root);
        if constexpr (hasSetup) {
            TRAITS::WriteSetup(*this, this->document, root, this->GetData().setup);
        }
    }
};

template <class TRAITS, class Common>
class FAMILY_VOICE final : public VSF_VOICE_DERIVED<Common> {
    using BASE = VSF_VOICE_DERIVED<Common>;

public:
    using BASE::BASE;

    std::unique_ptr<VSF_VOICE> Clone() const override {
        return std::make_unique<FAMILY_VOICE>(*this);
    }
    UVF_VOICE_TYPE VoiceType() const override { return TRAITS::voiceType; }

protected:
    // TRAITS::strictSampleCombination: the crossfade targets throw on an invalid sample
    // combination of any waveform instead of reporting it.
    bool ChecksSampleCombinationStrictly() const override {
        if constexpr (requires { TRAITS::strictSampleCombination; }) {
            return TRAITS::strictSampleCombination;
        }
        return false;
    }
};

// ---- Instances --------------------------------------------------------------------------------

// The shared classes of one type (voice/instances.h), after its trigger block: the blocks, the
// composition and the bank. The element is FAMILY_ELEMENT (VSF_FAMILY_ELEMENT_INSTANCES) or
// the type's own; the common and the voice follow it (VSF_FAMILY_COMMON_INSTANCES). The type's
// header declares them with MODE `extern`, its source file defines them.
#define VSF_FAMILY_INSTANCES(MODE, TRAITS)                                                         \
    MODE template struct FAMILY_OSCILLATOR_RECORD<TRAITS>;                                         \
    MODE template struct EKB_PAN_RECORD<TRAITS>;                                                   \
    MODE template struct EKB_LFO_RECORD<TRAITS>;                                                   \
    MODE template struct EKB_PITCH_RECORD<TRAITS>;                                                 \
    MODE template struct EKB_AMPLITUDE_RECORD<TRAITS>;                                             \
    MODE template struct EKB_FILTER_RECORD<TRAITS>;                                                \
    MODE template struct EKB_BANK_RECORD<TRAITS>;                                                  \
    VSF_BLOCK_INSTANCES(MODE, OSCILLATOR_BLOCK, FAMILY_OSCILLATOR_RECORD<TRAITS>, 4,               \
                        FAMILY_OSCILLATOR<TRAITS>);                                                \
    MODE template class BLOCK_DERIVED<PAN_BLOCK, EKB_PAN_RECORD<TRAITS>, 4>;                       \
    MODE template class DESCRIBED_BLOCK<BLOCK_DERIVED<PAN_BLOCK, EKB_PAN_RECORD<TRAITS>, 4>>;      \
    MODE template class BLOCK_FACTORY_DERIVED<FAMILY_PAN<TRAITS>>;                                 \
    VSF_BLOCK_INSTANCES(MODE, LFO_BLOCK, EKB_LFO_RECORD<TRAITS>, 28, EKB_LFO<TRAITS>);             \
    VSF_BLOCK_INSTANCES(MODE, PITCH_BLOCK, EKB_PITCH_RECORD<TRAITS>, 32, EKB_PITCH<TRAITS>);       \
    VSF_BLOCK_INSTANCES(MODE, AMPLITUDE_BLOCK, EKB_AMPLITUDE_RECORD<TRAITS>, 32,                   \
                        EKB_AMPLITUDE<TRAITS>);                                                    \
    VSF_BLOCK_INSTANCES(MODE, FILTER_BLOCK, EKB_FILTER_RECORD<TRAITS>, 80, FAMILY_FILTER<TRAITS>); \
    MODE template class FAMILY_OSCILLATOR<TRAITS>;                                                 \
    MODE template class FAMILY_PAN<TRAITS>;                                                        \
    MODE template class EKB_LFO<TRAITS>;                                                           \
    MODE template class EKB_PITCH<TRAITS>;                                                         \
    MODE template class EKB_AMPLITUDE<TRAITS>;                                                     \
    MODE template class FAMILY_FILTER<TRAITS>;                                                     \
    VSF_COMPOSITION_INSTANCES(MODE, FAMILY_OSCILLATOR<TRAITS>, TRAITS::TRIGGER,                    \
                              FAMILY_PAN<TRAITS>, EKB_LFO<TRAITS>, EKB_PITCH<TRAITS>,              \
                              EKB_AMPLITUDE<TRAITS>, FAMILY_FILTER<TRAITS>);                       \
    MODE template class BANK_DERIVED<EKB_BANK_RECORD<TRAITS>, FAMILY_COMPOSITION<TRAITS>, 4>;      \
    MODE template class TYPE_COMMON::GUARDED_READER<                                               \
        BANK_DERIVED<EKB_BANK_RECORD<TRAITS>, FAMILY_COMPOSITION<TRAITS>, 4>,                      \
        MSGCODE::ELEMENT_BANK>;                                                                    \
    MODE template class FAMILY_BANK<TRAITS>

#define VSF_FAMILY_ELEMENT_INSTANCES(MODE, TRAITS)                                       \
    MODE template struct EKB_ELEMENT_RECORD<TRAITS>;                                     \
    MODE template class ELEMENT_DERIVED<EKB_ELEMENT_RECORD<TRAITS>, FAMILY_BANK<TRAITS>, \
                                        FAMILY_COMPOSITION<TRAITS>, 12>;                 \
    MODE template class TYPE_COMMON::GUARDED_READER<                                     \
        ELEMENT_DERIVED<EKB_ELEMENT_RECORD<TRAITS>, FAMILY_BANK<TRAITS>,                 \
                        FAMILY_COMPOSITION<TRAITS>, 12>,                                 \
        MSGCODE::VOICE_ELEMENT>;                                                         \
    MODE template class FAMILY_ELEMENT<TRAITS>

#define VSF_FAMILY_COMMON_INSTANCES(MODE, TRAITS)                                       \
    MODE template class VOICE_ELEMENT_FACTORY_DERIVED<TRAITS::ELEMENT>;                 \
    MODE template class COMMON_DERIVED<TRAITS::COMMON_RECORD, TRAITS::ELEMENT,          \
                                       TRAITS::commonByteSize>;                         \
    MODE template class TYPE_COMMON::GUARDED_READER<                                    \
        COMMON_DERIVED<TRAITS::COMMON_RECORD, TRAITS::ELEMENT, TRAITS::commonByteSize>, \
        MSGCODE::VOICE_COMMON>;                                                         \
    MODE template class FAMILY_COMMON<TRAITS>;                                          \
    MODE template class VSF_VOICE_DERIVED<FAMILY_COMMON<TRAITS>>;                       \
    MODE template class FAMILY_VOICE<TRAITS, FAMILY_COMMON<TRAITS>>

}  // namespace VSF
