#pragma once
// The voice common: the voice-wide parameters and the voice's elements by number. Its MakeBin
// writes the whole binary voice image:
//
//   S + 0            common record of the voice type (V bytes, element count in its last two)
//   S + V            u32 position of the table area
//   S + V + 4        u32 position of each output element's record, ascending element number
//   S + V + 4 + 4E   the element records (R bytes), in the same order
//   then             the table area: u32 slots, then the table and continuous-data records
//
// Positions are absolute stream positions; multi-byte values follow the setting's byte order.

#include <map>
#include <memory>
#include <string>

#include "crateloom/vsf/voice/element.h"

namespace VSF {

inline constexpr int MAX_ELEMENT_NUMBER = 65534;

struct UVF_VOICE_COMMON : UVF_RECORD {
    bool compare(const UVF_RECORD& other) const override;

    UVF_DB volume = 0.0;
    UVF_TABLE velocityConvertTable;
    UVF_CHIP_TYPE chipCompatibility = CHIP_TYPE_NO_RESTRICTION;
};

class VOICE_COMMON : public UVF_COMPLEX_SERIALIZER {
public:
    using ELEMENTS = std::map<int, std::unique_ptr<VOICE_ELEMENT>>;

    // Logged and thrown (std::runtime_error) when more than 255 elements go out before binary
    // version 1.1.0.
    static const std::string elementCountOverMessage;

    VOICE_COMMON(std::unique_ptr<UVF_VOICE_COMMON> record, std::unique_ptr<VOICE_ELEMENT_FACTORY> elementFactory);
    // `record` is the copy of the other's record made by the typed copy; every element is
    // deep-copied under its number.
    VOICE_COMMON(const VOICE_COMMON& other, std::unique_ptr<UVF_VOICE_COMMON> record);
    VOICE_COMMON& operator=(const VOICE_COMMON&) = delete;

    virtual std::unique_ptr<VOICE_COMMON> Clone() const = 0;

    const UVF_VOICE_COMMON& GetData() const { return *record_; }
    UVF_VOICE_COMMON& GetData() { return *record_; }
    virtual void SetData(const UVF_VOICE_COMMON& record) = 0;

    // ---- Elements (numbers 0..65534).
    // The lowest free number (0 for none); with 65535 elements "Max count over." and
    // ERRCODE_MAX_COUNT_OVER.
    int CreateVoiceElement();
    // A default element under a free number 0..65534 (true when made).
    bool CreateVoiceElement(int number);
    void DeleteVoiceElement(int number);
    bool HasVoiceElement(int number) const;
    // Throws ERRCODE_MAX_INDEX_OVER above 65534 and ERRCODE_NOT_EXIST when absent, unlogged.
    const VOICE_ELEMENT& FindVoiceElement(int number) const;
    // The same, logging "Max index over." / "Not exist." first.
    const VOICE_ELEMENT& VsfVoiceElement(int number) const;
    VOICE_ELEMENT& VsfVoiceElement(int number);
    // The element, first creating a default one under a free number 0..65534.
    VOICE_ELEMENT& EnsureVoiceElement(int number);
    const ELEMENTS& Elements() const { return elements_; }

    // -1 when `number` is no element or has no neighbour.
    int NextVoiceElementNumber(int number) const;
    int PrevVoiceElementNumber(int number) const;
    int BeginVoiceElementNumber() const; // -1 without elements
    int EndVoiceElementNumber() const;

    // ---- Forwards to an element; a missing element answers -1, false or nothing.
    int CreateElementBank(int element);
    bool CreateElementBank(int element, int bank);
    void DeleteElementBank(int element, int bank);
    bool HasElementBank(int element, int bank) const;
    bool CreateElementBlock(int element, BLOCK_KIND kind);
    void DeleteElementBlock(int element, BLOCK_KIND kind);
    bool HasElementBlock(int element, BLOCK_KIND kind) const;
    bool CreateBankBlock(int element, int bank, BLOCK_KIND kind);
    void DeleteBankBlock(int element, int bank, BLOCK_KIND kind);
    bool HasBankBlock(int element, int bank, BLOCK_KIND kind) const;
    // The element's answer, 2 without that element.
    int GetWaveformTypeElementOscBlock(int element, const std::string& productKey) const;

#define VSF_COMMON_KIND_FORWARDS(K)                                                                          \
    bool CreateElement##K##Block(int e) { return CreateElementBlock(e, BLOCK_KIND::K); }                    \
    void DeleteElement##K##Block(int e) { DeleteElementBlock(e, BLOCK_KIND::K); }                           \
    bool HasElement##K##Block(int e) const { return HasElementBlock(e, BLOCK_KIND::K); }                    \
    bool CreateBank##K##Block(int e, int b) { return CreateBankBlock(e, b, BLOCK_KIND::K); }                \
    void DeleteBank##K##Block(int e, int b) { DeleteBankBlock(e, b, BLOCK_KIND::K); }                       \
    bool HasBank##K##Block(int e, int b) const { return HasBankBlock(e, b, BLOCK_KIND::K); }
    VSF_BLOCK_KINDS(VSF_COMMON_KIND_FORWARDS)
#undef VSF_COMMON_KIND_FORWARDS

    // ---- Binary image.
    // Every output element can be written in that version, and before 1.1.0 at most 255 go out.
    virtual bool IsConvertible(const UVF_BINARY_VERSION& version) const;
    // The image's byte count, 0 on failure or without output element.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING& setting);
    // Collects the records of the image (the common's own, then each output element's) and
    // numbers those added by this call from `firstNumber`; returns the next free number.
    std::int32_t AddTables(std::int32_t firstNumber, TABLE_LIST& tables, CNTN_DATA_LIST& data,
                           const UVF_BINARY_SETTING& setting) const;
    using UVF_COMPLEX_SERIALIZER::AddTables;
    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const override;
    using UVF_COMPLEX_SERIALIZER::AddTablesTo;

    // The voice type's common record; the base writes one byte 0x08.
    virtual std::uint32_t MakeBinOfVoiceCommon(std::ostream& stream, const UVF_BINARY_SETTING& setting);
    virtual std::uint32_t GetBinByteSizeOfVoiceCommon(const UVF_BINARY_SETTING& setting) const;
    // Element slots from `firstSlot`, then the records; returns 4E + R (0 without output element).
    std::uint32_t MakeBinOfVoiceElement(std::ostream& stream, const UVF_BINARY_SETTING& setting,
                                        std::uint32_t firstSlot);
    std::uint32_t GetBinByteSizeOfVoiceElement(const UVF_BINARY_SETTING& setting);
    // The number of elements that go into the image.
    std::size_t OutputElementCount() const;
    // The element count as the last two bytes of a common record: from 1.1.0 on 16 bits in the
    // target byte order, before it a zero byte and one count byte (above 255 throws).
    void WriteElementCount(std::ostream& stream, const UVF_BINARY_SETTING& setting) const;

    // ---- UVF.
    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
    bool LoadVoiceElement(const UVF_VERSION& version, XML_STREAM_READER* reader);

protected:
    // The "xsi:type" of "voiceCommon" (the type's GetUvfBlockName()).
    virtual std::string UvfBlockName() const = 0;
    // The voice type's own children, after the elements; and their reader (default: skip).
    virtual void AddTypeElements(DOM_ELEMENT&) {}
    virtual bool SetTypePrm(const UVF_VERSION&, XML_STREAM_READER* reader);

    // Element s of `other` (a common of this class) as element d.
    bool CopyVoiceElementFrom(const VOICE_COMMON& other, int sourceNumber, int targetNumber);
    const VOICE_ELEMENT_FACTORY& ElementFactory() const { return *elementFactory_; }

private:
    VOICE_ELEMENT* FindOrNull(int number) const;

    std::unique_ptr<UVF_VOICE_COMMON> record_;
    std::unique_ptr<VOICE_ELEMENT_FACTORY> elementFactory_;
    ELEMENTS elements_;
    // Every number below it is in use, so the search for the lowest free number starts here
    // (filling a voice one element at a time stays linear).
    int freeNumberHint_ = 0;
};

// The voice type's common over its common record and element class; N is the byte size of
// the common record the type writes.
template <class Record, class Element, std::uint32_t N>
class COMMON_DERIVED : public VOICE_COMMON {
public:
    using RECORD = Record;
    using ELEMENT = Element;
    static constexpr std::uint32_t commonRecordByteSize = N;

    COMMON_DERIVED() : COMMON_DERIVED(std::make_unique<VOICE_ELEMENT_FACTORY_DERIVED<Element>>()) {}
    // The editable variants pass their own element factory.
    explicit COMMON_DERIVED(std::unique_ptr<VOICE_ELEMENT_FACTORY> factory)
        : VOICE_COMMON(std::make_unique<Record>(), std::move(factory))
    {
    }
    COMMON_DERIVED(const COMMON_DERIVED& other) : VOICE_COMMON(other, std::make_unique<Record>(other.GetData())) {}

    const Record& GetData() const { return static_cast<const Record&>(VOICE_COMMON::GetData()); }
    Record& GetData() { return static_cast<Record&>(VOICE_COMMON::GetData()); }
    void SetData(const UVF_VOICE_COMMON& record) override
    {
        GetData() = RecordAs<const Record>(record, MSGCODE::VOICE_COMMON);
    }
    const Element& VsfVoiceElement(int number) const
    {
        return dynamic_cast<const Element&>(VOICE_COMMON::VsfVoiceElement(number));
    }
    Element& VsfVoiceElement(int number) { return dynamic_cast<Element&>(VOICE_COMMON::VsfVoiceElement(number)); }

    // Element s of `other` as element d (number d): true at once for this common and s = d;
    // false when the other has no element s or d exceeds 65534.
    bool CopyVoiceElement(const COMMON_DERIVED& other, int sourceNumber, int targetNumber)
    {
        return CopyVoiceElementFrom(other, sourceNumber, targetNumber);
    }
    // False unless this common has the target element and the other the source element.
    bool CopyElementBank(const COMMON_DERIVED& other, int sourceElement, int sourceBank, int targetElement,
                         int targetBank)
    {
        if (!HasVoiceElement(targetElement) || !other.HasVoiceElement(sourceElement)) {
            return false;
        }
        return VsfVoiceElement(targetElement)
            .CopyElementBank(other.VsfVoiceElement(sourceElement), sourceBank, targetBank);
    }
    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const override
    {
        VOICE_COMMON::AddTablesTo(tables, setting);
        TYPE_FIELDS<Record>::AddTables(GetData(), tables);
    }
    void AddTablesTo(CNTN_DATA_LIST& data, const UVF_BINARY_SETTING&) const override
    {
        TYPE_FIELDS<Record>::AddData(GetData(), data);
    }

    // The typed trigger-block record of a bank; every lookup passes its error on.
    template <class TriggerRecord>
    const TriggerRecord& BankTrgBlock(int element, int bank) const
    {
        return VsfVoiceElement(element).VsfElementBank(bank).VsfBlockComposition().template TrgBlock<TriggerRecord>();
    }

protected:
    void AddTypeElements(DOM_ELEMENT& root) override { TYPE_FIELDS<Record>::Write(*this, root, GetData()); }
    bool SetTypePrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override
    {
        if (auto result = TYPE_FIELDS<Record>::Read(*this, version, reader, GetData())) {
            return *result;
        }
        return VOICE_COMMON::SetTypePrm(version, reader);
    }
};

} // namespace VSF
