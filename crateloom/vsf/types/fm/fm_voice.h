#pragma once
// The FM voice type (voice type 9): a common of 16 bytes and at most eight output elements,
// each a 12-byte header and one composition of the FM oscillator (eight operators), trigger,
// pan, LFO, pitch and filter blocks. FM has no amplitude block (a stand-in takes its place),
// writes no EQ data and no element banks.

#include <memory>
#include <string>

#include "crateloom/vsf/types/fm/fm_blocks.h"
#include "crateloom/vsf/voice/element.h"
#include "crateloom/vsf/voice/voice_data.h"

namespace VSF {

using BLOCK_COMPOSITION_FM =
    BLOCK_COMPOSITION_DERIVED<OSCILLATOR_BLOCK_FM, TRIGGER_BLOCK_FM, PAN_BLOCK_FM, LFO_BLOCK_FM,
                              PITCH_BLOCK_FM, BLOCK_DUMMY<AMPLITUDE_BLOCK>, FILTER_BLOCK_FM>;

inline constexpr std::size_t FM_MAX_OUTPUT_ELEMENTS = 8;

// No document creates FM banks; one made through the bank operations writes nothing.
class ELEMENT_BANK_FM final : public BANK_DERIVED<UVF_ELEMENT_BANK, BLOCK_COMPOSITION_FM, 0> {
public:
    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }
    DOM_DOCUMENT MakeUVF() override {
        document.Clear();
        return document;
    }
};

struct UVF_VOICE_ELEMENT_FM : UVF_VOICE_ELEMENT {
    bool compare(const UVF_RECORD& other) const override {
        return UVF_VOICE_ELEMENT::compare(other);
    }
};

class VOICE_ELEMENT_FM final
    : public ELEMENT_DERIVED<UVF_VOICE_ELEMENT_FM, ELEMENT_BANK_FM, BLOCK_COMPOSITION_FM, 12> {
public:
    static const std::string& GetUvfBlockName();
    static constexpr const char* missingNumberMessage = "number: Empty.";

    // Only an FM element record ("Bad cast." and ERRCODE_BAD_CAST otherwise).
    void SetData(const UVF_VOICE_ELEMENT& record) override;
    // Header, then the composition completed with default blocks for the time of writing;
    // never banks.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    // The composition with oscillator, trigger, pan, LFO, pitch and filter present and enabled
    // (missing ones made with defaults, removed again afterwards), amplitude and EQ disabled.
    std::uint32_t MakeBinOfElementBlockCmp(std::ostream& stream, const UVF_BINARY_SETTING& setting);
    DOM_DOCUMENT MakeUVF() override;
    // An element without a usable "number" is refused (level 3, false): it would take the
    // place of element 0.
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

protected:
    std::uint32_t MakeBinOfHeader(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

struct UVF_VOICE_COMMON_FM : UVF_VOICE_COMMON {
    UVF_FLAG portamentoFingered = true;
    UVF_DB insertionInputVolume = 0.0;
    UVF_DB insertionOutputVolume = 0.0;

    // The UVF children, in order (chipCompatibility is no FM child). Not named Fields(): the
    // base common already collects the velocity table, and writes and reads its own children.
    static constexpr auto UvfChildren() {
        using R = UVF_VOICE_COMMON_FM;
        return std::make_tuple(Field("volume", &R::volume),
                               Field("velocityConvertTable", &R::velocityConvertTable),
                               Field("portamentoFingered", &R::portamentoFingered),
                               Field("insertionInputVolume", &R::insertionInputVolume),
                               Field("insertionOutputVolume", &R::insertionOutputVolume));
    }
    bool compare(const UVF_RECORD& other) const override;
};

class VOICE_COMMON_FM final : public COMMON_DERIVED<UVF_VOICE_COMMON_FM, VOICE_ELEMENT_FM, 16> {
public:
    using COMMON_DERIVED::COMMON_DERIVED;

    static const std::string elementCountOverMessage;
    static const std::string& GetUvfBlockName();
    static constexpr std::uint8_t GetVoiceControlAlgorithm(const UVF_BINARY_SETTING&) {
        return 0x70;
    }

    std::unique_ptr<VOICE_COMMON> Clone() const override {
        return std::make_unique<VOICE_COMMON_FM>(*this);
    }
    // Only an FM common record ("Bad cast." and ERRCODE_BAD_CAST otherwise).
    void SetData(const UVF_VOICE_COMMON& record) override;

    // At most eight elements go out, and each can be written in that version.
    bool IsConvertible(const UVF_BINARY_VERSION& version) const override;
    // More than eight output elements: the count message, thrown before anything is written.
    std::uint32_t MakeBinOfVoiceCommon(std::ostream& stream,
                                       const UVF_BINARY_SETTING& setting) override;
    std::uint32_t GetBinByteSizeOfVoiceCommon(const UVF_BINARY_SETTING&) const override {
        return commonRecordByteSize;
    }

    // The whole "voiceCommon" is the type's own: no base children, no chipCompatibility.
    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

protected:
    std::string UvfBlockName() const override { return GetUvfBlockName(); }
};

class VSF_VOICE_FM final : public VSF_VOICE_DERIVED<VOICE_COMMON_FM> {
public:
    using VSF_VOICE_DERIVED::VSF_VOICE_DERIVED;

    std::unique_ptr<VSF_VOICE> Clone() const override {
        return std::make_unique<VSF_VOICE_FM>(*this);
    }
    UVF_VOICE_TYPE VoiceType() const override { return VOICE_TYPE_FM; }
};

// Makes the factory choose VSF_VOICE_FM for "uvf:VOICE_COMMON_FM", and registers the format
// update that changes the sign of its insertion volumes (documents before 1.7).
void RegisterFmVoiceType();

// The type's class instances (voice/instances.h), defined in fm_voice.cpp.
#define VSF_FM_INSTANCES(MODE)                                                                   \
    MODE template struct UVF_BLOCK_DUMMY<UVF_AMPLITUDE_BLOCK>;                                   \
    MODE template class BLOCK_DERIVED<AMPLITUDE_BLOCK, UVF_BLOCK_DUMMY<UVF_AMPLITUDE_BLOCK>, 0>; \
    MODE template class BLOCK_DUMMY<AMPLITUDE_BLOCK>;                                            \
    MODE template class BLOCK_FACTORY_DERIVED<BLOCK_DUMMY<AMPLITUDE_BLOCK>>;                     \
    VSF_COMPOSITION_INSTANCES(MODE, OSCILLATOR_BLOCK_FM, TRIGGER_BLOCK_FM, PAN_BLOCK_FM,         \
                              LFO_BLOCK_FM, PITCH_BLOCK_FM, BLOCK_DUMMY<AMPLITUDE_BLOCK>,        \
                              FILTER_BLOCK_FM);                                                  \
    MODE template class BANK_DERIVED<UVF_ELEMENT_BANK, BLOCK_COMPOSITION_FM, 0>;                 \
    MODE template class ELEMENT_DERIVED<UVF_VOICE_ELEMENT_FM, ELEMENT_BANK_FM,                   \
                                        BLOCK_COMPOSITION_FM, 12>;                               \
    MODE template class VOICE_ELEMENT_FACTORY_DERIVED<VOICE_ELEMENT_FM>;                         \
    MODE template class COMMON_DERIVED<UVF_VOICE_COMMON_FM, VOICE_ELEMENT_FM, 16>;               \
    MODE template class VSF_VOICE_DERIVED<VOICE_COMMON_FM>
VSF_FM_INSTANCES(extern);

}  // namespace VSF
