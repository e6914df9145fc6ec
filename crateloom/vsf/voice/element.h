#pragma once
// A voice element (one layer of a voice: ranges, level, pan, note shift and its block
// composition) and its element banks (up to 255 key/velocity zones, each with its own
// composition, that carry the kinds the element moves into its banks).

#include <array>
#include <functional>
#include <memory>

#include "crateloom/vsf/voice/block_composition.h"
#include "crateloom/vsf/voice/described.h"

namespace VSF {

inline constexpr int MAX_BANK_INDEX = 254;
inline constexpr int BANK_PLACE_COUNT = 255;

struct UVF_VOICE_ELEMENT : UVF_RECORD {
    // Every field except number.
    bool compare(const UVF_RECORD& other) const override;

    // The flags of the kinds that the banks carry, as a mask (bit = kind index).
    BLOCK_KIND_MASK BankEnabledKinds() const;

    std::int32_t number = 0;
    std::string name;
    UVF_DB volume = 0.0;
    UVF_PAN pan = 0.0;
    UVF_SHIFT noteShift = 0;
    UVF_NOTE noteLimitHi = 127;
    UVF_NOTE noteLimitLo = 0;
    UVF_VELOCITY velocityLimitHi = 127;
    UVF_VELOCITY velocityLimitLo = 1;
    std::array<UVF_FLAG, BLOCK_KIND_COUNT> bankEnable{}; // "oscillatorBankEnable" .. "eqBankEnable"
    UVF_FLAG elementEnable = true;
};

struct UVF_ELEMENT_BANK : UVF_RECORD {
    // Every field except number.
    bool compare(const UVF_RECORD& other) const override;

    std::int32_t number = 0; // the bank index
    UVF_NOTE noteLimitHi = 127;
    UVF_NOTE noteLimitLo = 0;
    UVF_VELOCITY velocityLimitHi = 127;
    UVF_VELOCITY velocityLimitLo = 1;
    UVF_FLAG bankEnable = true;
};

// The voice type's own children of an element or bank: read by the voice type, skipped here.
using TYPE_ELEMENT_READER = std::function<bool(const UVF_VERSION&, XML_STREAM_READER*)>;

class ELEMENT_BANK : public UVF_COMPLEX_SERIALIZER {
public:
    ELEMENT_BANK(std::unique_ptr<UVF_ELEMENT_BANK> record, std::unique_ptr<BLOCK_COMPOSITION_FACTORY> factory);
    // `record` is the copy of the other's record made by the typed copy.
    ELEMENT_BANK(const ELEMENT_BANK& other, std::unique_ptr<UVF_ELEMENT_BANK> record);
    ELEMENT_BANK& operator=(const ELEMENT_BANK&) = delete;

    // Two disabled banks are equal; otherwise equal records and equal compositions.
    bool operator==(const ELEMENT_BANK& other) const;

    const UVF_ELEMENT_BANK& GetData() const { return *record_; }
    UVF_ELEMENT_BANK& GetData() { return *record_; }
    virtual void SetData(const UVF_ELEMENT_BANK& record) = 0;

    // The composition; without one: "Not exist." and ERRCODE_NOT_EXIST.
    const BLOCK_COMPOSITION& VsfBlockComposition() const;
    BLOCK_COMPOSITION& VsfBlockComposition();

    bool CreateBlock(BLOCK_KIND kind) { return VsfBlockComposition().CreateBlock(kind); }
    void DeleteBlock(BLOCK_KIND kind) { VsfBlockComposition().DeleteBlock(kind); }

    // 0 while bankEnable is off; else the header and the composition's size.
    virtual std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING& setting) const;
    bool IsConvertible(const UVF_BINARY_VERSION& version) const;

    // Header, then the composition (nothing while bankEnable is off).
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
    void AddTables(TABLE_LIST& tables, CNTN_DATA_LIST& data, const UVF_BINARY_SETTING& setting) const override;

protected:
    // The bank's binary header; the base writes the 4-byte form (ranges).
    virtual std::uint32_t MakeBinOfHeader(std::ostream& stream, const UVF_BINARY_SETTING& setting);
    virtual std::uint32_t GetBinByteSizeOfHeader(const UVF_BINARY_SETTING& setting) const = 0;
    // The voice type's "xsi:type" and own children (written before the composition).
    virtual const char* UvfTypeName() const { return "uvf:ELEMENT_BANK"; }
    virtual void AddTypeElements(DOM_ELEMENT&) {}
    virtual bool SetTypePrm(const UVF_VERSION&, XML_STREAM_READER* reader);

private:
    bool LoadBlockComposition(const UVF_VERSION& version, XML_STREAM_READER* reader);

    std::unique_ptr<UVF_ELEMENT_BANK> record_;
    std::unique_ptr<BLOCK_COMPOSITION_FACTORY> compositionFactory_;
    std::unique_ptr<BLOCK_COMPOSITION> composition_;
};

class ELEMENT_BANK_FACTORY {
public:
    virtual ~ELEMENT_BANK_FACTORY() = default;
    virtual std::unique_ptr<ELEMENT_BANK> Create() const = 0;
    // A deep copy of a bank of the factory's class; another class: "Bad cast." and
    // ERRCODE_BAD_CAST.
    virtual std::unique_ptr<ELEMENT_BANK> CreateCopy(const ELEMENT_BANK& bank) const = 0;
    virtual std::unique_ptr<ELEMENT_BANK_FACTORY> CreateFactory() const = 0;
};

class VOICE_ELEMENT : public UVF_COMPLEX_SERIALIZER {
public:
    VOICE_ELEMENT(std::unique_ptr<UVF_VOICE_ELEMENT> record, std::unique_ptr<BLOCK_COMPOSITION_FACTORY> compositionFactory,
                  std::unique_ptr<ELEMENT_BANK_FACTORY> bankFactory);
    // `record` is the copy of the other's record made by the typed copy.
    VOICE_ELEMENT(const VOICE_ELEMENT& other, std::unique_ptr<UVF_VOICE_ELEMENT> record);
    VOICE_ELEMENT& operator=(const VOICE_ELEMENT&) = delete;

    const UVF_VOICE_ELEMENT& GetData() const { return *record_; }
    UVF_VOICE_ELEMENT& GetData() { return *record_; }
    virtual void SetData(const UVF_VOICE_ELEMENT& record) = 0;

    // Off when elementEnable is off; on when no kind is moved into the banks; otherwise on
    // exactly when some present bank is enabled.
    bool ShouldOutputToRom() const;
    // 0 when the element does not go out; else header, composition part and bank part.
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING& setting);
    // The composition and every present bank can be written in that version.
    bool IsConvertible(const UVF_BINARY_VERSION& version) const;

    // ---- Banks (index 0..254).
    // A default bank under a free index 0..254 (true when made).
    bool CreateElementBank(int index);
    // The lowest free index; none left: "Max count over." and ERRCODE_MAX_COUNT_OVER.
    int CreateElementBank();
    void DeleteElementBank(int index);
    bool HasElementBank(int index) const;
    // The bank: index above 254 "Max index over." and ERRCODE_MAX_INDEX_OVER, an empty place
    // "Not exist." and ERRCODE_NOT_EXIST.
    const ELEMENT_BANK& VsfElementBank(int index) const;
    ELEMENT_BANK& VsfElementBank(int index);
    // The bank, first creating a default one in an empty place (index above 254 throws).
    ELEMENT_BANK& EnsureElementBank(int index);

    // ---- Blocks of the element's composition and of its banks.
    const BLOCK_COMPOSITION& VsfBlockComposition() const;
    BLOCK_COMPOSITION& VsfBlockComposition();
    bool CreateBlock(BLOCK_KIND kind) { return VsfBlockComposition().CreateBlock(kind); }
    void DeleteBlock(BLOCK_KIND kind) { VsfBlockComposition().DeleteBlock(kind); }
    bool HasBlock(BLOCK_KIND kind) const { return composition_ != nullptr && composition_->HasBlock(kind); }
    bool HasBlockComposition() const { return composition_ != nullptr; }
    // On the bank's composition; a wrong index or empty place: false / nothing.
    bool CreateBankBlock(int index, BLOCK_KIND kind);
    void DeleteBankBlock(int index, BLOCK_KIND kind);

#define VSF_ELEMENT_KIND_FORWARDS(K)                                                                         \
    bool Create##K##Block() { return CreateBlock(BLOCK_KIND::K); }                                          \
    void Delete##K##Block() { DeleteBlock(BLOCK_KIND::K); }                                                 \
    bool CreateBank##K##Block(int index) { return CreateBankBlock(index, BLOCK_KIND::K); }                  \
    void DeleteBank##K##Block(int index) { DeleteBankBlock(index, BLOCK_KIND::K); }
    VSF_BLOCK_KINDS(VSF_ELEMENT_KIND_FORWARDS)
#undef VSF_ELEMENT_KIND_FORWARDS

    // The composition's answer, 2 without composition.
    int GetWaveformType(const std::string& productKey) const;

    // The element record: header, then composition part and bank part.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
    void AddTables(TABLE_LIST& tables, CNTN_DATA_LIST& data, const UVF_BINARY_SETTING& setting) const override;

    std::uint32_t MakeBinOfElementBlockCmp(std::ostream& stream, const UVF_BINARY_SETTING& setting);
    std::uint32_t MakeBinOfElementBank(std::ostream& stream, const UVF_BINARY_SETTING& setting);
    std::uint32_t GetBinByteSizeOfElementBlockCmp(const UVF_BINARY_SETTING& setting);
    std::uint32_t GetBinByteSizeOfElementBank(const UVF_BINARY_SETTING& setting);

protected:
    // The element's binary header; the base writes the 12-byte form.
    virtual std::uint32_t MakeBinOfHeader(std::ostream& stream, const UVF_BINARY_SETTING& setting);
    virtual std::uint32_t GetBinByteSizeOfHeader(const UVF_BINARY_SETTING& setting) const = 0;
    // The voice type's "xsi:type" ("" for none) and own children.
    virtual const char* UvfTypeName() const { return ""; }
    virtual void AddTypeElements(DOM_ELEMENT&) {}
    virtual bool SetTypePrm(const UVF_VERSION&, XML_STREAM_READER* reader);

    // Bank s of `source` (an element of this element's class) as bank d; see ELEMENT_DERIVED.
    bool CopyElementBankFrom(const VOICE_ELEMENT& source, int sourceBank, int targetBank);

    const ELEMENT_BANK_FACTORY& BankFactory() const { return *bankFactory_; }

private:
    bool LoadElementBank(const UVF_VERSION& version, XML_STREAM_READER* reader);
    bool LoadBlockComposition(const UVF_VERSION& version, XML_STREAM_READER* reader);
    std::size_t EnabledBankCount() const;
    // Runs `use` on each enabled bank with the bank-enabled kinds present (made with defaults
    // for the time of the call) and enabled in its composition.
    void ForEachOutputBank(const std::function<void(ELEMENT_BANK&)>& use);
    // Runs `use` on the composition with the kinds the banks do not carry present and enabled.
    void WithOutputComposition(const std::function<void(BLOCK_COMPOSITION&)>& use);

    std::unique_ptr<UVF_VOICE_ELEMENT> record_;
    std::array<std::unique_ptr<ELEMENT_BANK>, BANK_PLACE_COUNT> banks_;
    std::unique_ptr<BLOCK_COMPOSITION_FACTORY> compositionFactory_;
    std::unique_ptr<ELEMENT_BANK_FACTORY> bankFactory_;
    std::unique_ptr<BLOCK_COMPOSITION> composition_;
};

class VOICE_ELEMENT_FACTORY {
public:
    virtual ~VOICE_ELEMENT_FACTORY() = default;
    virtual std::unique_ptr<VOICE_ELEMENT> Create() const = 0;
    // A deep copy of an element of the factory's class; another class: "Bad cast." and
    // ERRCODE_BAD_CAST.
    virtual std::unique_ptr<VOICE_ELEMENT> CreateCopy(const VOICE_ELEMENT& element) const = 0;
    virtual std::unique_ptr<VOICE_ELEMENT_FACTORY> CreateFactory() const = 0;
};

// ---- Templates through which a voice type supplies its element and bank classes ----------

// A record that lists its own fields (described.h); the templates below then write, read and
// collect the tables of those fields as the voice type's own children.
template <class Record>
concept DESCRIBED_RECORD = requires { Record::Fields(); };

// The voice type's own children of a described record, for the element, bank and common
// templates (Owner: the serializer, which also holds the record).
template <class Record>
struct TYPE_FIELDS {
    static void Write(XUVF_DOC_C& owner, DOM_ELEMENT& root, const Record& record)
    {
        if constexpr (DESCRIBED_RECORD<Record>) {
            WriteFields(owner, root, Record::Fields(), record);
        }
    }
    static std::optional<bool> Read(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
                                    XML_STREAM_READER* reader, Record& record)
    {
        if constexpr (DESCRIBED_RECORD<Record>) {
            return ReadDescribedField(owner, version, reader, reader->Name(), Record::Fields(), record);
        }
        return std::nullopt;
    }
    static void AddTables(const Record& record, TABLE_LIST& tables)
    {
        if constexpr (DESCRIBED_RECORD<Record>) {
            AddDescribedTables(Record::Fields(), record, tables);
        }
    }
    static void AddData(const Record& record, CNTN_DATA_LIST& data)
    {
        if constexpr (DESCRIBED_RECORD<Record>) {
            AddDescribedData(Record::Fields(), record, data);
        }
    }
    static const char* UvfTypeName(const char* fallback)
    {
        if constexpr (requires { Record::uvfTypeName; }) {
            return Record::uvfTypeName;
        }
        return fallback;
    }
};

// A bank over the type's bank record and composition; N is the byte size of its header.
template <class Record, class Composition, std::uint32_t N>
class BANK_DERIVED : public ELEMENT_BANK {
public:
    using RECORD = Record;

    BANK_DERIVED()
        : ELEMENT_BANK(std::make_unique<Record>(), std::make_unique<BLOCK_COMPOSITION_FACTORY_DERIVED<Composition>>())
    {
    }
    BANK_DERIVED(const BANK_DERIVED& other)
        : ELEMENT_BANK(other, std::make_unique<Record>(other.GetData()))
    {
    }

    const Record& GetData() const { return static_cast<const Record&>(ELEMENT_BANK::GetData()); }
    Record& GetData() { return static_cast<Record&>(ELEMENT_BANK::GetData()); }
    void SetData(const UVF_ELEMENT_BANK& record) override { GetData() = RecordAs<const Record>(record, MSGCODE::ELEMENT_BANK); }
    const Composition& VsfBlockComposition() const
    {
        return static_cast<const Composition&>(ELEMENT_BANK::VsfBlockComposition());
    }
    Composition& VsfBlockComposition() { return static_cast<Composition&>(ELEMENT_BANK::VsfBlockComposition()); }

    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING&) const override
    {
        TYPE_FIELDS<Record>::AddTables(GetData(), tables);
    }
    void AddTablesTo(CNTN_DATA_LIST& data, const UVF_BINARY_SETTING&) const override
    {
        TYPE_FIELDS<Record>::AddData(GetData(), data);
    }

protected:
    std::uint32_t GetBinByteSizeOfHeader(const UVF_BINARY_SETTING&) const override { return N; }
    const char* UvfTypeName() const override { return TYPE_FIELDS<Record>::UvfTypeName("uvf:ELEMENT_BANK"); }
    void AddTypeElements(DOM_ELEMENT& root) override { TYPE_FIELDS<Record>::Write(*this, root, GetData()); }
    bool SetTypePrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override
    {
        if (auto result = TYPE_FIELDS<Record>::Read(*this, version, reader, GetData())) {
            return *result;
        }
        return ELEMENT_BANK::SetTypePrm(version, reader);
    }
};

// An element over the type's element record, bank class and composition; N is the byte size
// of its header. The element starts with every block of its composition and no bank.
template <class Record, class Bank, class Composition, std::uint32_t N>
class ELEMENT_DERIVED : public VOICE_ELEMENT {
public:
    using RECORD = Record;
    using BANK = Bank;
    using COMPOSITION = Composition;

    ELEMENT_DERIVED()
        : VOICE_ELEMENT(std::make_unique<Record>(), std::make_unique<BLOCK_COMPOSITION_FACTORY_DERIVED<Composition>>(),
                        std::make_unique<BANK_FACTORY>())
    {
    }
    ELEMENT_DERIVED(const ELEMENT_DERIVED& other) : VOICE_ELEMENT(other, std::make_unique<Record>(other.GetData())) {}

    const Record& GetData() const { return static_cast<const Record&>(VOICE_ELEMENT::GetData()); }
    Record& GetData() { return static_cast<Record&>(VOICE_ELEMENT::GetData()); }
    void SetData(const UVF_VOICE_ELEMENT& record) override
    {
        GetData() = RecordAs<const Record>(record, MSGCODE::VOICE_ELEMENT);
    }
    const Composition& VsfBlockComposition() const
    {
        return static_cast<const Composition&>(VOICE_ELEMENT::VsfBlockComposition());
    }
    Composition& VsfBlockComposition() { return static_cast<Composition&>(VOICE_ELEMENT::VsfBlockComposition()); }
    const Bank& VsfElementBank(int index) const { return static_cast<const Bank&>(VOICE_ELEMENT::VsfElementBank(index)); }
    Bank& VsfElementBank(int index) { return static_cast<Bank&>(VOICE_ELEMENT::VsfElementBank(index)); }
    Bank& EnsureElementBank(int index) { return static_cast<Bank&>(VOICE_ELEMENT::EnsureElementBank(index)); }

    // The typed records of the element's own blocks, for editing (absent: ERRCODE_NOT_EXIST).
#define VSF_ELEMENT_EDIT_BLOCK(K)                                                                            \
    typename Composition::K##BlockClass::RECORD& Edit##K##Block()                                            \
    {                                                                                                        \
        return VsfBlockComposition().template Block<typename Composition::K##BlockClass::RECORD>(BLOCK_KIND::K); \
    }
    VSF_ELEMENT_EDIT_BLOCK(Osc)
    VSF_ELEMENT_EDIT_BLOCK(Trg)
    VSF_ELEMENT_EDIT_BLOCK(Pan)
    VSF_ELEMENT_EDIT_BLOCK(Lfo)
    VSF_ELEMENT_EDIT_BLOCK(Pit)
    VSF_ELEMENT_EDIT_BLOCK(Amp)
    VSF_ELEMENT_EDIT_BLOCK(Flt)
#undef VSF_ELEMENT_EDIT_BLOCK

    // Bank s of `source` as bank d of this element: true at once for the same element and
    // s = d; false when s or d exceeds 254 or the source has no bank s.
    bool CopyElementBank(const ELEMENT_DERIVED& source, int sourceBank, int targetBank)
    {
        return CopyElementBankFrom(source, sourceBank, targetBank);
    }

    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING&) const override
    {
        TYPE_FIELDS<Record>::AddTables(GetData(), tables);
    }
    void AddTablesTo(CNTN_DATA_LIST& data, const UVF_BINARY_SETTING&) const override
    {
        TYPE_FIELDS<Record>::AddData(GetData(), data);
    }

protected:
    std::uint32_t GetBinByteSizeOfHeader(const UVF_BINARY_SETTING&) const override { return N; }
    const char* UvfTypeName() const override { return TYPE_FIELDS<Record>::UvfTypeName(""); }
    void AddTypeElements(DOM_ELEMENT& root) override { TYPE_FIELDS<Record>::Write(*this, root, GetData()); }
    bool SetTypePrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override
    {
        if (auto result = TYPE_FIELDS<Record>::Read(*this, version, reader, GetData())) {
            return *result;
        }
        return VOICE_ELEMENT::SetTypePrm(version, reader);
    }

private:
    class BANK_FACTORY final : public ELEMENT_BANK_FACTORY {
    public:
        std::unique_ptr<ELEMENT_BANK> Create() const override { return std::make_unique<Bank>(); }
        std::unique_ptr<ELEMENT_BANK> CreateCopy(const ELEMENT_BANK& bank) const override
        {
            return std::make_unique<Bank>(RecordAs<const Bank>(bank, MSGCODE::ELEMENT_BANK));
        }
        std::unique_ptr<ELEMENT_BANK_FACTORY> CreateFactory() const override { return std::make_unique<BANK_FACTORY>(); }
    };
};

// The factory of a concrete element class (its Clone and the voice common's copies use it).
template <class Element>
class VOICE_ELEMENT_FACTORY_DERIVED final : public VOICE_ELEMENT_FACTORY {
public:
    std::unique_ptr<VOICE_ELEMENT> Create() const override { return std::make_unique<Element>(); }
    std::unique_ptr<VOICE_ELEMENT> CreateCopy(const VOICE_ELEMENT& element) const override
    {
        return std::make_unique<Element>(RecordAs<const Element>(element, MSGCODE::VOICE_ELEMENT));
    }
    std::unique_ptr<VOICE_ELEMENT_FACTORY> CreateFactory() const override
    {
        return std::make_unique<VOICE_ELEMENT_FACTORY_DERIVED>();
    }
};

} // namespace VSF
