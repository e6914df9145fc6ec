#pragma once
// The reading side every voice type shares: numbers read under a guard that names the child,
// and the block class a voice type declares over its described record.
//
// A block of a voice type is
//     class MY_TRG final : public TYPE_BLOCK<TRG_DERIVED<MY_TRG_RECORD, 8>> { ...MakeBin... };
// Its record lists its fields once (described.h). It may also give
//     static constexpr std::array<OLD_NAME, n> oldNames{{{"waveformFile", "waveformFilePath"}}};
// (older spellings the reader accepts; {"harpsichord", "smoothRelease", true} reads a flag whose
// old meaning was the opposite), and
//     void AfterRead(const std::string& field, const UVF_VERSION& version);
// (a change the reader makes to a field just read, for example by the document's version).
// A record that still reads, compares and copies fields it never writes lists them in
//     static constexpr auto ReadOnlyFields();
//
// A record nested under an element of its own (a voice type's setup) is read and written with
// LoadNestedRecord and AppendNestedRecord.

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/voice/described.h"

namespace VSF::TYPE_COMMON {

// Runs `read`; when its number does not convert, logs "<name>: Invalid value." (or
// ": Out of range." when it does not fit) at level 3 with `code`, and lets the error go on.
template <class Read>
auto ReadGuarded(std::uint32_t code, const std::string& name, Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const std::invalid_argument&) {
        LIB::Report(VMSG_ERROR, code, name + ": Invalid value.");
        throw;
    } catch (const std::out_of_range&) {
        LIB::Report(VMSG_ERROR, code, name + ": Out of range.");
        throw;
    }
}

// Reads the attribute "number" of the element the reader stands on: a text that is no number,
// or too large, is reported under the guard of `code` and thrown on; an absent or empty one is
// only reported ("number: Empty.", level 2) and leaves `number` as it was.
inline void ReadNumberAttribute(const UVF_SERIALIZER& owner, XML_STREAM_READER* reader, std::uint32_t code,
                                int& number)
{
    try {
        ReadGuarded(code, "number", [&] { owner.ReadAttribute("number", reader, number); });
    } catch (ERRCODE error) {
        if (error != ERRCODE_EMPTY_ATTRIBUTE) {
            throw;
        }
        LIB::Report(VMSG_NOTICE, code, "number: Empty.");
    }
}

// The children that hold a whole object of the next level: their own readers report.
inline bool IsNestedObject(const std::string& name)
{
    return name == "voiceElement" || name == "elementBank" || name == "blockComposition";
}

// A common, element or bank class whose own children are read under the guard of `CODE`.
template <class Base, std::uint32_t CODE>
class GUARDED_READER : public Base {
public:
    using Base::Base;

    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override
    {
        const std::string name = reader->Name();
        if (IsNestedObject(name)) {
            return Base::SetPrm(version, reader);
        }
        return ReadGuarded(CODE, name, [&] { return Base::SetPrm(version, reader); });
    }
};

struct OLD_NAME {
    const char* old;
    const char* current;
    bool negated = false; // a flag that meant the opposite under its old name
};

// The record's entry for an older spelling; null when `name` is no old spelling.
template <class Record>
const OLD_NAME* FindOldName(const std::string& name)
{
    if constexpr (requires { Record::oldNames; }) {
        for (const auto& entry : Record::oldNames) {
            if (name == entry.old) {
                return &entry;
            }
        }
    }
    return nullptr;
}

// The field name an older spelling stands for (the name itself when it is no old spelling).
template <class Record>
std::string CurrentFieldName(const std::string& name)
{
    const OLD_NAME* old = FindOldName<Record>(name);
    return old != nullptr ? old->current : name;
}

// Reads the current child `name` into the record's field of that name, or of the name an
// older spelling stands for (a negated flag is inverted once read); empty when no field, read
// and written or read only, has it.
template <class Record>
std::optional<bool> ReadRecordField(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
                                    XML_STREAM_READER* reader, const std::string& name, Record& record)
{
    const OLD_NAME* old = FindOldName<Record>(name);
    const std::string field = old != nullptr ? old->current : name;
    std::optional<bool> result = ReadDescribedField(owner, version, reader, field, Record::Fields(), record);
    if constexpr (requires { Record::ReadOnlyFields(); }) {
        if (!result.has_value()) {
            result = ReadDescribedField(owner, version, reader, field, Record::ReadOnlyFields(), record);
        }
    }
    if (result.has_value() && old != nullptr && old->negated) {
        ForEachField(Record::Fields(), [&](const auto& described) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(record.*(described.member))>, UVF_FLAG>) {
                if (field == described.name) {
                    record.*(described.member) = !(record.*(described.member));
                }
            }
        });
    }
    return result;
}

// A parameter block of a voice type over a described record: writes and collects tables as
// DESCRIBED_BLOCK does, and reads each child under the guard of the block kind's code,
// accepting the record's older spellings and applying its AfterRead.
template <class Base>
class TYPE_BLOCK : public DESCRIBED_BLOCK<Base> {
public:
    using RECORD = typename Base::RECORD;

    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override
    {
        const std::string name = reader->Name();
        if (name == KindInfo(Base::kind).uvfName) {
            return true;
        }
        return ReadGuarded(KindInfo(Base::kind).code, name, [&] {
            const std::string field = CurrentFieldName<RECORD>(name);
            const auto result = ReadRecordField(*this, version, reader, name, this->record_);
            if (!result.has_value()) {
                reader->SkipElement();
                return true;
            }
            if constexpr (requires { this->record_.AfterRead(field, version); }) {
                this->record_.AfterRead(field, version);
            }
            return *result;
        });
    }
};

// Reads the element the reader stands on into `record`: each child into the field of its name
// or older spelling (as a block reads its fields) under the guard of `code`, any other child
// skipped.
template <class Record>
bool LoadNestedRecord(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version, XML_STREAM_READER* reader,
                      std::uint32_t code, Record& record)
{
    bool ownElement = true; // the element loop starts on the record's own element
    return owner.Load(reader, [&] {
        if (std::exchange(ownElement, false)) {
            return true;
        }
        const std::string name = reader->Name();
        return ReadGuarded(code, name, [&] {
            if (auto result = ReadRecordField(owner, version, reader, name, record)) {
                return *result;
            }
            reader->SkipElement();
            return true;
        });
    });
}

// Appends to `parent` the element `name` with one child per field of `record`; `document` is
// the owner's.
template <class Record>
void AppendNestedRecord(XUVF_DOC_C& owner, DOM_DOCUMENT& document, DOM_ELEMENT& parent, const char* name,
                        const Record& record)
{
    DOM_ELEMENT element = document.CreateElement(name);
    parent.AppendChild(element);
    WriteFields(owner, element, Record::Fields(), record);
}

} // namespace VSF::TYPE_COMMON
