/*
 * Builds a complete voice type in which a common holds elements, elements hold banks, and both
 * elements and banks use one composition of blocks. Records carry the data and list their members
 * in Fields(), while block classes wrap a record as record_ and turn it into binary with MakeBin.
 * The number given to a template is the byte size of that level's record, so it must change
 * together with the MakeBin that writes it. The voice classes at the end differ in type number and
 * class but share TEST_COMMON.
 */
#pragma once
// A small voice type built from the library's templates the way the real voice types are:
// described records, block classes with their binary layout, a composition, an element, a
// bank, a common and the voice. Every block record is 4 bytes, the element header 12, the
// bank header 4 and the common record 12.

#include <tuple>

#include "crateloom/vsf/chip_convert.h"
#include "crateloom/vsf/voice/described.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/voice_data.h"

namespace VSF::TEST {

// ---- Blocks -----------------------------------------------------------------------------------

// Plays waveform `waveformNum` of the voice, or preset waveform `presetNum` of `product`.
struct TEST_OSC_RECORD : UVF_OSCILLATOR_BLOCK {
    // Negative means no waveform is chosen. With both numbers at -1, GetWaveformType answers 2.
    std::int32_t waveformNum = -1;
    std::int32_t presetNum = -1;
    std::string product;
    static constexpr const char* uvfTypeName = "uvf:TEST_OSCILLATOR_BLOCK";
    // compare() hands the record to CompareFields without naming any members, so a new member has
    // to be listed here to take part.
    static constexpr auto Fields()
    {
        return std::make_tuple(Field("waveformNum", &TEST_OSC_RECORD::waveformNum),
                               Field("presetNum", &TEST_OSC_RECORD::presetNum),
                               Field("product", &TEST_OSC_RECORD::product));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class TEST_OSC final : public DESCRIBED_BLOCK<OSC_DERIVED<TEST_OSC_RECORD, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override
    {
        BIN_WRITER out(stream, setting);
        // The casts keep the low 16 bits, so an unset -1 is written as 65535. The product text has
        // no place in the four bytes.
        out.U16(static_cast<std::uint16_t>(record_.waveformNum));
        out.U16(static_cast<std::uint16_t>(record_.presetNum));
        return out.Count();
    }
    int GetWaveformType(const std::string& key) const override
    {
        // A waveform of the voice wins over a preset when both numbers are set.
        if (record_.waveformNum >= 0) {
            return 0;
        }
        // An empty key accepts a preset of any product. With presetNum 5 and product "A", the keys
        // "A" and "" give 1, while "B" gives 2.
        return record_.presetNum >= 0 && (key.empty() || key == record_.product) ? 1 : 2;
    }
    int GetPresetWaveformNum(const std::string& key) const override
    {
        // Going through GetWaveformType keeps the two answers consistent: a preset of another
        // product, or one overridden by a voice waveform, gives -1.
        return GetWaveformType(key) == 1 ? record_.presetNum : -1;
    }
};

struct TEST_TRG_RECORD : UVF_TRIGGER_BLOCK {
    UVF_FLAG pianoKeyOffSound = false;
    UVF_TABLE_SENS keyOffTimeToLevelTable;
    static constexpr const char* uvfTypeName = "uvf:TEST_TRIGGER_BLOCK";
    static constexpr auto Fields()
    {
        return std::make_tuple(Field("pianoKeyOffSound", &TEST_TRG_RECORD::pianoKeyOffSound),
                               Field("keyOffTimeToLevelTable", &TEST_TRG_RECORD::keyOffTimeToLevelTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class TEST_TRG final : public DESCRIBED_BLOCK<TRG_DERIVED<TEST_TRG_RECORD, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override
    {
        BIN_WRITER out(stream, setting);
        // Two bytes of table number, one of sensitivity and one for the flag fill the 4-byte
        // record. The 4-bit sensitivity still takes a whole byte.
        out.U16(Calculate16bitTableNumber(record_.keyOffTimeToLevelTable));
        out.U8(Get4bitSensitivity(record_.keyOffTimeToLevelTable.sens));
        out.U8(record_.pianoKeyOffSound ? 1 : 0);
        return out.Count();
    }
};

struct TEST_PAN_RECORD : UVF_PAN_BLOCK {
    UVF_PAN pan = 0.0;
    static constexpr const char* uvfTypeName = "uvf:TEST_PAN_BLOCK";
    static constexpr auto Fields() { return std::make_tuple(Field("pan", &TEST_PAN_RECORD::pan)); }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class TEST_PAN final : public DESCRIBED_BLOCK<PAN_DERIVED<TEST_PAN_RECORD, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override
    {
        BIN_WRITER out(stream, setting);
        // Maps -1.0 to 1, 0.0 to 64 and 1.0 to 127, so a pan within that range never gives 0. The
        // value takes up all four bytes.
        out.U32(static_cast<std::uint32_t>(LIB::Round((record_.pan + 1.0) * 63.0 + 1.0)));
        return out.Count();
    }
};

// Only egDepth, attackTime and releaseTime reach the binary. The hold and decay times exist in the
// record and its field list alone.
struct TEST_PIT_RECORD : UVF_PITCH_BLOCK {
    UVF_EGTIME holdTime = 0.0;
    UVF_EGTIME attackTime = 0.0;
    UVF_EGTIME decay1Time = 0.0;
    UVF_EGTIME decay2Time = 0.0;
    UVF_EGTIME releaseTime = 0.0;
    std::int32_t egDepth = 0;
    static constexpr const char* uvfTypeName = "uvf:TEST_PITCH_BLOCK";
    static constexpr auto Fields()
    {
        return std::make_tuple(Field("holdTime", &TEST_PIT_RECORD::holdTime),
                               Field("attackTime", &TEST_PIT_RECORD::attackTime),
                               Field("decay1Time", &TEST_PIT_RECORD::decay1Time),
                               Field("decay2Time", &TEST_PIT_RECORD::decay2Time),
                               Field("releaseTime", &TEST_PIT_RECORD::releaseTime),
                               Field("egDepth", &TEST_PIT_RECORD::egDepth));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class TEST_PIT final : public DESCRIBED_BLOCK<PIT_DERIVED<TEST_PIT_RECORD, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override
    {
        BIN_WRITER out(stream, setting);
        // A negative depth is stored as its 16-bit two's complement, so -1 becomes 65535.
        out.U16(static_cast<std::uint16_t>(record_.egDepth));
        // Attack has a conversion of its own; release uses the one for normal times.
        out.U8(CONVERT_TO_BIN::ConvertAttackTime(record_.attackTime));
        out.U8(CONVERT_TO_BIN::ConvertNormalTime(record_.releaseTime));
        return out.Count();
    }
};

// The decay and half-damper times are described and compared but not written by TEST_AMP.
struct TEST_AMP_RECORD : UVF_AMPLITUDE_BLOCK {
    UVF_EGTIME attackTime = 0.0;
    UVF_EGTIME decay1Time = 0.0;
    UVF_EGTIME decay2Time = 0.0;
    UVF_EGTIME releaseTime = 0.0;
    UVF_EGTIME halfDamperTime = 0.0;
    UVF_TABLE velocityToLevelTable;
    static constexpr const char* uvfTypeName = "uvf:TEST_AMPLITUDE_BLOCK";
    static constexpr auto Fields()
    {
        return std::make_tuple(Field("attackTime", &TEST_AMP_RECORD::attackTime),
                               Field("decay1Time", &TEST_AMP_RECORD::decay1Time),
                               Field("decay2Time", &TEST_AMP_RECORD::decay2Time),
                               Field("releaseTime", &TEST_AMP_RECORD::releaseTime),
                               Field("halfDamperTime", &TEST_AMP_RECORD::halfDamperTime),
                               Field("velocityToLevelTable", &TEST_AMP_RECORD::velocityToLevelTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class TEST_AMP final : public DESCRIBED_BLOCK<AMP_DERIVED<TEST_AMP_RECORD, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override
    {
        BIN_WRITER out(stream, setting);
        // The table number takes two bytes and each converted time one, which gives the four bytes
        // promised to AMP_DERIVED.
        out.U16(Calculate16bitTableNumber(record_.velocityToLevelTable));
        out.U8(CONVERT_TO_BIN::ConvertAttackTime(record_.attackTime));
        out.U8(CONVERT_TO_BIN::ConvertNormalTime(record_.releaseTime));
        return out.Count();
    }
};

struct TEST_FLT_RECORD : UVF_FILTER_BLOCK {
    // Starts from a named filter type, so a default record already asks for a low-pass filter.
    UVF_FILTER_TYPE filterType = FILTER_TYPE_LPF;
    UVF_EGTIME holdTime = 0.0;
    UVF_EGTIME attackTime = 0.0;
    UVF_EGTIME decay1Time = 0.0;
    UVF_EGTIME decay2Time = 0.0;
    UVF_EGTIME releaseTime = 0.0;
    UVF_CNTN_DATA cutoffCurve;
    static constexpr const char* uvfTypeName = "uvf:TEST_FILTER_BLOCK";
    static constexpr auto Fields()
    {
        return std::make_tuple(Field("filterType", &TEST_FLT_RECORD::filterType),
                               Field("holdTime", &TEST_FLT_RECORD::holdTime),
                               Field("attackTime", &TEST_FLT_RECORD::attackTime),
                               Field("decay1Time", &TEST_FLT_RECORD::decay1Time),
                               Field("decay2Time", &TEST_FLT_RECORD::decay2Time),
                               Field("releaseTime", &TEST_FLT_RECORD::releaseTime),
                               Field("cutoffCurve", &TEST_FLT_RECORD::cutoffCurve));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class TEST_FLT final : public DESCRIBED_BLOCK<FLT_DERIVED<TEST_FLT_RECORD, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override
    {
        BIN_WRITER out(stream, setting);
        // The code depends on target and version as well as on the type, so the same record can
        // give different bytes under different settings.
        out.U8(MakeBinOfFilterType(record_.filterType, setting.binType, setting.version));
        // Fills the second byte, so that one code byte, this zero and the 2-byte table number make
        // four.
        out.U8(0);
        out.U16(Calculate16bitTableNumber(record_.cutoffCurve));
        return out.Count();
    }
    bool IsConvertible(const UVF_BINARY_VERSION& version) const override
    {
        // The qualifier is needed: inside this class the plain name finds the one-argument
        // override, which hides the two-argument function of FILTER_BLOCK.
        return FILTER_BLOCK::IsConvertible(record_.filterType, version);
    }
};

using TEST_COMPOSITION =
    BLOCK_COMPOSITION_DERIVED<TEST_OSC, TEST_TRG, TEST_PAN, BLOCK_DUMMY<LFO_BLOCK>, TEST_PIT, TEST_AMP, TEST_FLT>;

// ---- Element, bank, common, voice -------------------------------------------------------------

using TEST_BANK = BANK_DERIVED<UVF_ELEMENT_BANK, TEST_COMPOSITION, 4>;

struct TEST_ELEMENT_RECORD : UVF_VOICE_ELEMENT {
    UVF_TABLE keyScaleTable;
    static constexpr const char* uvfTypeName = "uvf:TEST_ELEMENT";
    static constexpr auto Fields() { return std::make_tuple(Field("keyScaleTable", &TEST_ELEMENT_RECORD::keyScaleTable)); }
    bool compare(const UVF_RECORD& other) const override
    {
        // Fields() lists only the member added here, so the inherited part of the element has to
        // be compared by the base class first.
        return UVF_VOICE_ELEMENT::compare(other) && CompareFields(*this, other);
    }
};

using TEST_ELEMENT = ELEMENT_DERIVED<TEST_ELEMENT_RECORD, TEST_BANK, TEST_COMPOSITION, 12>;

// There is no uvfTypeName here, unlike in the block and element records; TEST_COMMON supplies the
// type name. The three members added here are not written to the binary common record.
struct TEST_COMMON_RECORD : UVF_VOICE_COMMON {
    UVF_DB insertionInputVolume = 0.0;
    UVF_DB insertionOutputVolume = 0.0;
    UVF_TABLE keyOnTimeToKeyOffLevelTable;
    static constexpr auto Fields()
    {
        return std::make_tuple(Field("insertionInputVolume", &TEST_COMMON_RECORD::insertionInputVolume),
                               Field("insertionOutputVolume", &TEST_COMMON_RECORD::insertionOutputVolume),
                               Field("keyOnTimeToKeyOffLevelTable", &TEST_COMMON_RECORD::keyOnTimeToKeyOffLevelTable));
    }
    bool compare(const UVF_RECORD& other) const override
    {
        // As in the element record, the base call covers what Fields() does not list.
        return UVF_VOICE_COMMON::compare(other) && CompareFields(*this, other);
    }
};

class TEST_COMMON : public COMMON_DERIVED<TEST_COMMON_RECORD, TEST_ELEMENT, 12> {
public:
    using COMMON_DERIVED::COMMON_DERIVED;

    // Static, so the type name can be had without an object. UvfBlockName() returns the same text
    // through a virtual call, which keeps the two from drifting apart.
    static std::string GetUvfBlockName() { return "uvf:VOICE_COMMON_TEST"; }
    // A class derived from TEST_COMMON needs its own override, or its copies would be plain
    // TEST_COMMON objects.
    std::unique_ptr<VOICE_COMMON> Clone() const override { return std::make_unique<TEST_COMMON>(*this); }

    // Volume, the velocity table's reference, seven zero bytes, then the element count.
    std::uint32_t MakeBinOfVoiceCommon(std::ostream& stream, const UVF_BINARY_SETTING& setting) override
    {
        BIN_WRITER out(stream, setting);
        // One step is 0.375, so a volume of 0 gives 0 and -6.0 gives 16. The byte reaches its
        // limit of 255 at -95.625.
        out.U8(static_cast<std::uint8_t>(LIB::Round(GetData().volume / -0.375)));
        out.U16(Calculate16bitTableNumber(GetData().velocityConvertTable));
        // Bytes 0 to 2 are written by now; the zeros fill 3 to 9, so the element count starts at
        // offset 10.
        for (int i = 0; i < 7; ++i) {
            out.U8(0);
        }
        WriteElementCount(stream, setting);
        // WriteElementCount is given the stream and not this writer, so out has counted 10 bytes.
        // The added 2 stand for the element count and bring the total to the 12 bytes of the
        // common record.
        return out.Count() + 2;
    }
    std::uint32_t GetBinByteSizeOfVoiceCommon(const UVF_BINARY_SETTING&) const override
    {
        // Must stay equal to what MakeBinOfVoiceCommon returns, so a change of layout has to touch
        // both.
        return commonRecordByteSize;
    }

protected:
    std::string UvfBlockName() const override { return GetUvfBlockName(); }
};

// One voice class per voice-type number, so that the type-dependent steps can be exercised.
template <UVF_VOICE_TYPE TYPE>
class TEST_VOICE_OF : public VSF_VOICE_DERIVED<TEST_COMMON> {
public:
    using VSF_VOICE_DERIVED::VSF_VOICE_DERIVED;

    // Inside the template the bare class name means this very instantiation, so the copy keeps its
    // TYPE.
    std::unique_ptr<VSF_VOICE> Clone() const override { return std::make_unique<TEST_VOICE_OF>(*this); }
    UVF_VOICE_TYPE VoiceType() const override { return TYPE; }

    bool SetWaveformNumElementOscBlock(int element, int waveform) override
    {
        // The Ensure call provides the block if the element does not have one yet, so this setter
        // has no failing path and returns true.
        EnsureElementOscBlock(element).waveformNum = waveform;
        return true;
    }
    int GetWaveformNumElementOscBlock(int element) const override
    {
        // Reading must not create anything, so a missing common or block is answered with -1, the
        // same value as an unset waveform. The common has to be checked first, because the second
        // test already goes through it.
        if (!HasVoiceCommon() || !VsfVoiceCommon().HasElementOscBlock(element)) {
            return -1;
        }
        return ElementOscBlock(element).waveformNum;
    }
};

using TEST_VOICE = TEST_VOICE_OF<VOICE_TYPE_UNIVERSAL>;

// The editable variant: same common, a class of its own.
class TEST_VOICE_EDITABLE final : public TEST_VOICE {
public:
    using TEST_VOICE::TEST_VOICE;
    // Without this override the inherited Clone would return a plain TEST_VOICE, and the copy
    // would lose its editable class.
    std::unique_ptr<VSF_VOICE> Clone() const override { return std::make_unique<TEST_VOICE_EDITABLE>(*this); }
};

} // namespace VSF::TEST
