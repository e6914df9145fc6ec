#pragma once
// The eight parameter-block kinds of a block composition, their abstract bases, the shared EQ
// block, the stand-in block for kinds a voice type lacks, the block factories, and the chip
// codes several voice types share (LFO wave, filter type).
//
// A voice type declares one block per kind as
//     class MY_TRG : public TRG_DERIVED<MY_TRG_RECORD, 8> { ...MakeBin, MakeUVF, SetPrm... };
// and lists the blocks in a BLOCK_COMPOSITION_DERIVED (block_composition.h).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "crateloom/vsf/enums.h"
#include "crateloom/vsf/tables/complex_serializer.h"
#include "crateloom/vsf/version.h"
#include "crateloom/vsf/voice/uvf_record.h"

namespace VSF {

// The block kinds, always in this order: in the UVF text, in memory and in the binary image.
enum class BLOCK_KIND : int { Osc, Trg, Pan, Lfo, Pit, Amp, Flt, Eq };
inline constexpr int BLOCK_KIND_COUNT = 8;
inline constexpr std::array<BLOCK_KIND, BLOCK_KIND_COUNT> ALL_BLOCK_KINDS = {
    BLOCK_KIND::Osc, BLOCK_KIND::Trg, BLOCK_KIND::Pan, BLOCK_KIND::Lfo,
    BLOCK_KIND::Pit, BLOCK_KIND::Amp, BLOCK_KIND::Flt, BLOCK_KIND::Eq};

// The same list for the named forwards (CreateElementOscBlock ...): X(Osc) .. X(Eq).
#define VSF_BLOCK_KINDS(X) X(Osc) X(Trg) X(Pan) X(Lfo) X(Pit) X(Amp) X(Flt) X(Eq)

struct BLOCK_KIND_INFO {
    const char* uvfName;         // element in "blockComposition"
    const char* bankEnableName;  // the element's flag that moves the kind into its banks
    std::uint32_t code;          // message code
};

const BLOCK_KIND_INFO& KindInfo(BLOCK_KIND kind);
constexpr int KindIndex(BLOCK_KIND kind) {
    return static_cast<int>(kind);
}

// A set of kinds, one bit per kind (bit = kind index).
using BLOCK_KIND_MASK = std::uint8_t;
constexpr BLOCK_KIND_MASK KindBit(BLOCK_KIND kind) {
    return static_cast<BLOCK_KIND_MASK>(1u << KindIndex(kind));
}

// ---- Records ----------------------------------------------------------------------------------

// Base records of the kinds; each voice type derives its own record from the kind's base.
struct UVF_OSCILLATOR_BLOCK : UVF_EMPTY_RECORD {};
struct UVF_TRIGGER_BLOCK : UVF_EMPTY_RECORD {};
struct UVF_PAN_BLOCK : UVF_EMPTY_RECORD {};
struct UVF_LFO_BLOCK : UVF_EMPTY_RECORD {};
struct UVF_PITCH_BLOCK : UVF_EMPTY_RECORD {};
struct UVF_AMPLITUDE_BLOCK : UVF_EMPTY_RECORD {};
struct UVF_FILTER_BLOCK : UVF_EMPTY_RECORD {};
struct UVF_EQ_BLOCK : UVF_EMPTY_RECORD {};

// The record of the stand-in block of a kind (its base record, nothing more).
template <class KindRecord>
struct UVF_BLOCK_DUMMY : KindRecord {};

// ---- Blocks -----------------------------------------------------------------------------------

// What a composition needs of every block, whatever its kind.
class PARAMETER_BLOCK : public UVF_COMPLEX_SERIALIZER {
public:
    virtual BLOCK_KIND Kind() const = 0;
    virtual const UVF_RECORD& GetRecord() const = 0;
    virtual UVF_RECORD& GetRecord() = 0;
    // Copies every field of a record of the block's own record class; the bases do nothing.
    virtual void SetData(const UVF_RECORD&) {}
    // The record class against which the typed accessors check.
    virtual const std::type_info& GetUVFType() const = 0;
    virtual std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING&) const { return 0; }
};

// The base of one kind over its base record.
template <class KindRecord, BLOCK_KIND K>
class KIND_BLOCK : public PARAMETER_BLOCK {
public:
    using KIND_RECORD = KindRecord;
    static constexpr BLOCK_KIND kind = K;

    BLOCK_KIND Kind() const override { return K; }
    virtual const KindRecord& GetData() const = 0;
    virtual KindRecord& GetData() = 0;
    const UVF_RECORD& GetRecord() const override { return GetData(); }
    UVF_RECORD& GetRecord() override { return GetData(); }
    const std::type_info& GetUVFType() const override { return typeid(KindRecord); }
};

class OSCILLATOR_BLOCK : public KIND_BLOCK<UVF_OSCILLATOR_BLOCK, BLOCK_KIND::Osc> {
public:
    // 0: plays a waveform of the voice; 1: a preset waveform of the product named by the key
    // (an empty key matches any product); 2: anything else.
    virtual int GetWaveformType(const std::string& productKey) const;
    // The preset waveform number when GetWaveformType(key) is 1, else -1.
    virtual int GetPresetWaveformNum(const std::string& productKey) const;
};

class TRIGGER_BLOCK : public KIND_BLOCK<UVF_TRIGGER_BLOCK, BLOCK_KIND::Trg> {
public:
    // Whether the block's values can be written in that binary version (true unless the
    // voice type says otherwise, so that the stand-in block needs nothing).
    virtual bool IsConvertible(const UVF_BINARY_VERSION&) const { return true; }
};

class PAN_BLOCK : public KIND_BLOCK<UVF_PAN_BLOCK, BLOCK_KIND::Pan> {
public:
    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }
    DOM_DOCUMENT MakeUVF() override;
};

class LFO_BLOCK : public KIND_BLOCK<UVF_LFO_BLOCK, BLOCK_KIND::Lfo> {
public:
    // The chip's wave code; types outside 0..9 give 1.
    static std::uint8_t MakeBinOfLfoWaveType(UVF_LFO_WAVE_TYPE waveType);
};

class PITCH_BLOCK : public KIND_BLOCK<UVF_PITCH_BLOCK, BLOCK_KIND::Pit> {};

class AMPLITUDE_BLOCK : public KIND_BLOCK<UVF_AMPLITUDE_BLOCK, BLOCK_KIND::Amp> {};

class FILTER_BLOCK : public KIND_BLOCK<UVF_FILTER_BLOCK, BLOCK_KIND::Flt> {
public:
    virtual bool IsConvertible(const UVF_BINARY_VERSION&) const { return true; }

    // Filter types 22 and above exist from binary version 1.2.3 on.
    static bool IsConvertible(UVF_FILTER_TYPE type, const UVF_BINARY_VERSION& version);
    // The chip's filter code; before 1.2.3 the newer types are written as THRU.
    static std::uint8_t MakeBinOfFilterType(UVF_FILTER_TYPE type, BIN_TYPE binType,
                                            const UVF_BINARY_VERSION& version);
    static std::uint8_t MakeBinOfDcfFilterType(UVF_FILTER_TYPE type, BIN_TYPE binType,
                                               const UVF_BINARY_VERSION& version);
    // The second filter knows no type from 24 on (written as THRU).
    static std::uint8_t MakeBinOfDcf2FilterType(UVF_FILTER_TYPE type, BIN_TYPE binType,
                                                const UVF_BINARY_VERSION& version);
};

// A block over its typed record, which it owns. `N` is the byte size of its binary record,
// reported by GetBinByteSize unless the block reports another size itself.
template <class KindBase, class Record, std::uint32_t N>
class BLOCK_DERIVED : public KindBase {
    static_assert(std::is_base_of_v<typename KindBase::KIND_RECORD, Record>,
                  "a block's record derives from its kind's base record");

public:
    using RECORD = Record;
    static constexpr std::uint32_t binByteSize = N;

    const Record& GetData() const override { return record_; }
    Record& GetData() override { return record_; }
    void SetData(const UVF_RECORD& record) override {
        record_ = RecordCast<Record>(record, KindInfo(KindBase::kind).code);
    }
    const std::type_info& GetUVFType() const override { return typeid(Record); }
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING&) const override { return N; }

protected:
    Record record_;
};

template <class Record, std::uint32_t N>
using OSC_DERIVED = BLOCK_DERIVED<OSCILLATOR_BLOCK, Record, N>;
template <class Record, std::uint32_t N>
using TRG_DERIVED = BLOCK_DERIVED<TRIGGER_BLOCK, Record, N>;
template <class Record, std::uint32_t N>
using PAN_DERIVED = BLOCK_DERIVED<PAN_BLOCK, Record, N>;
template <class Record, std::uint32_t N>
using LFO_DERIVED = BLOCK_DERIVED<LFO_BLOCK, Record, N>;
template <class Record, std::uint32_t N>
using PIT_DERIVED = BLOCK_DERIVED<PITCH_BLOCK, Record, N>;
template <class Record, std::uint32_t N>
using AMP_DERIVED = BLOCK_DERIVED<AMPLITUDE_BLOCK, Record, N>;
template <class Record, std::uint32_t N>
using FLT_DERIVED = BLOCK_DERIVED<FILTER_BLOCK, Record, N>;

namespace detail {
// Reads a block element whose content has no meaning for the block: skips every child.
bool SkipBlockContent(BLOCK_KIND kind, XML_STREAM_READER* reader);
}  // namespace detail

// Stands in a composition for a kind the voice type does not have: no bytes, no UVF text,
// no tables; reading skips the element's content.
template <class KindBase>
class BLOCK_DUMMY final
    : public BLOCK_DERIVED<KindBase, UVF_BLOCK_DUMMY<typename KindBase::KIND_RECORD>, 0> {
public:
    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }
    DOM_DOCUMENT MakeUVF() override {
        this->document.Clear();
        return this->document;
    }
    bool SetPrm(const UVF_VERSION&, XML_STREAM_READER* reader) override {
        return detail::SkipBlockContent(KindBase::kind, reader);
    }
};

// The EQ block, one class for every voice type: no parameters, no bytes.
class EQ_BLOCK final
    : public BLOCK_DERIVED<KIND_BLOCK<UVF_EQ_BLOCK, BLOCK_KIND::Eq>, UVF_EQ_BLOCK, 0> {
public:
    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }
    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION&, XML_STREAM_READER* reader) override;
    void SetData(const UVF_RECORD&) override {}
};

// ---- Factories --------------------------------------------------------------------------------

class PARAMETER_BLOCK_FACTORY {
public:
    virtual ~PARAMETER_BLOCK_FACTORY() = default;
    virtual std::unique_ptr<PARAMETER_BLOCK> Create() const = 0;
    // A deep copy of a block of the factory's class.
    virtual std::unique_ptr<PARAMETER_BLOCK> CreateCopy(const PARAMETER_BLOCK& block) const = 0;
    virtual std::unique_ptr<PARAMETER_BLOCK_FACTORY> CreateFactory() const = 0;
};

template <class Block>
class BLOCK_FACTORY_DERIVED final : public PARAMETER_BLOCK_FACTORY {
public:
    std::unique_ptr<PARAMETER_BLOCK> Create() const override { return std::make_unique<Block>(); }
    std::unique_ptr<PARAMETER_BLOCK> CreateCopy(const PARAMETER_BLOCK& block) const override {
        return std::make_unique<Block>(dynamic_cast<const Block&>(block));
    }
    std::unique_ptr<PARAMETER_BLOCK_FACTORY> CreateFactory() const override {
        return std::make_unique<BLOCK_FACTORY_DERIVED>();
    }
};

using EQ_BLOCK_FACTORY = BLOCK_FACTORY_DERIVED<EQ_BLOCK>;
extern template class BLOCK_FACTORY_DERIVED<EQ_BLOCK>;  // defined in parameter_blocks.cpp

}  // namespace VSF
