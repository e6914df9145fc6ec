#pragma once
// Records that describe themselves: a record class lists its fields once,
//
//     struct MY_TRG_RECORD : UVF_TRIGGER_BLOCK {
//         UVF_FLAG pianoKeyOffSound = false;
//         UVF_TABLE_SENS keyOffTimeToLevelTable;
//         static constexpr const char* uvfTypeName = "uvf:MY_TRIGGER_BLOCK";
//         static constexpr auto Fields()
//         {
//             return std::make_tuple(Field("pianoKeyOffSound", &MY_TRG_RECORD::pianoKeyOffSound),
//                                    Field("keyOffTimeToLevelTable", &MY_TRG_RECORD::keyOffTimeToLevelTable));
//         }
//         bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
//     };
//
// and DESCRIBED_BLOCK drives the block's UVF writing and reading and its table collection
// from that list. Tables (UVF_TABLE, UVF_TABLE_SENS) and continuous data (UVF_CNTN_DATA) are
// read with the table readers and collected for the binary image when they are for output.
// The binary layout stays the voice type's own MakeBin (BIN_WRITER helps).

#include <cstdint>
#include <optional>
#include <ostream>
#include <type_traits>
#include <typeinfo>

#include "crateloom/vsf/voice/parameter_blocks.h"
#include "crateloom/vsf/voice/record_fields.h"
#include "crateloom/vsf/word_endian.h"

namespace VSF {

// False for a record of another class.
template <class Record>
bool CompareFields(const Record& record, const UVF_RECORD& other)
{
    if (typeid(record) != typeid(other)) {
        return false;
    }
    return FieldsEqual(Record::Fields(), record, static_cast<const Record&>(other));
}

// Reads the current child into the field of its name: a table or continuous data through the
// table readers, a text-and-number through its reader (their result), an LFO wave by the
// document's version, any other value through its text reader (true). Empty when no
// field has that name.
template <class Fields, class Record>
std::optional<bool> ReadDescribedField(UVF_COMPLEX_SERIALIZER& serializer, const UVF_VERSION& version,
                                       XML_STREAM_READER* reader, const std::string& name, const Fields& fields,
                                       Record& record)
{
    std::optional<bool> result;
    ForEachField(fields, [&](const auto& field) {
        if (result.has_value() || name != field.name) {
            return;
        }
        auto& value = record.*(field.member);
        using VALUE = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_base_of_v<UVF_TABLE, VALUE> || std::is_base_of_v<UVF_CNTN_DATA, VALUE>) {
            result = serializer.LoadTable(version, reader, value);
        } else if constexpr (std::is_same_v<VALUE, UVF_TEXT_AND_NUMBER>) {
            result = serializer.LoadTextAndNumber(version, reader, value);
        } else if constexpr (std::is_same_v<VALUE, UVF_LFO_WAVE_TYPE>) {
            serializer.ReadElement(reader, value, version); // old wave names by document version
            result = true;
        } else {
            serializer.ReadElement(reader, value);
            result = true;
        }
    });
    return result;
}

// Appends the record's tables and continuous data that a binary image carries.
template <class Fields, class Record>
void AddDescribedTables(const Fields& fields, const Record& record, TABLE_LIST& tables)
{
    ForEachField(fields, [&](const auto& field) {
        const auto& value = record.*(field.member);
        if constexpr (std::is_base_of_v<UVF_TABLE, std::remove_cvref_t<decltype(value)>>) {
            if (UVF_COMPLEX_SERIALIZER::ShouldOutputTableToRom(value)) {
                tables.push_back(&value);
            }
        }
    });
}

template <class Fields, class Record>
void AddDescribedData(const Fields& fields, const Record& record, CNTN_DATA_LIST& data)
{
    ForEachField(fields, [&](const auto& field) {
        const auto& value = record.*(field.member);
        if constexpr (std::is_base_of_v<UVF_CNTN_DATA, std::remove_cvref_t<decltype(value)>>) {
            if (UVF_COMPLEX_SERIALIZER::ShouldOutputTableToRom(value)) {
                data.push_back(&value);
            }
        }
    });
}

// A block over a described record (Base: OSC_DERIVED<Record, N> .. FLT_DERIVED<Record, N>).
template <class Base>
class DESCRIBED_BLOCK : public Base {
public:
    using RECORD = typename Base::RECORD;

    DOM_DOCUMENT MakeUVF() override
    {
        this->document.Clear();
        DOM_ELEMENT root = this->document.CreateElement(KindInfo(Base::kind).uvfName);
        this->document.AppendChild(root);
        root.SetAttribute("xsi:type", std::string(RECORD::uvfTypeName));
        WriteFields(*this, root, RECORD::Fields(), this->record_);
        return this->document;
    }

    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override
    {
        const std::string name = reader->Name();
        if (name == KindInfo(Base::kind).uvfName) {
            return true;
        }
        if (auto result = ReadDescribedField(*this, version, reader, name, RECORD::Fields(), this->record_)) {
            return *result;
        }
        reader->SkipElement();
        return true;
    }

    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING&) const override
    {
        AddDescribedTables(RECORD::Fields(), this->record_, tables);
    }
    void AddTablesTo(CNTN_DATA_LIST& data, const UVF_BINARY_SETTING&) const override
    {
        AddDescribedData(RECORD::Fields(), this->record_, data);
    }
};

// Writes values of a binary record in the setting's byte order and counts the bytes.
class BIN_WRITER {
public:
    BIN_WRITER(std::ostream& stream, const UVF_BINARY_SETTING& setting)
        : stream_(stream), splitter_(GetWordEndian(setting.endian))
    {
    }

    void U8(std::uint8_t value) { Put(value); }
    void U16(std::uint16_t value)
    {
        Put(splitter_.Get1st16(value));
        Put(splitter_.Get2nd16(value));
    }
    void U32(std::uint32_t value)
    {
        Put(splitter_.Get1st32(value));
        Put(splitter_.Get2nd32(value));
        Put(splitter_.Get3rd32(value));
        Put(splitter_.Get4th32(value));
    }
    std::uint32_t Count() const { return count_; }

private:
    void Put(std::uint8_t byte)
    {
        stream_.put(static_cast<char>(byte));
        ++count_;
    }

    std::ostream& stream_;
    const IWORD_ENDIAN& splitter_;
    std::uint32_t count_ = 0;
};

} // namespace VSF
