#pragma once
// One description per record: each field's UVF element name and member, from which the
// writer, the reader and the comparison of the record are all driven.

#include <cstring>
#include <tuple>
#include <type_traits>

#include "crateloom/vsf/serializer.h"

namespace VSF {

template <class Record, class T>
struct UVF_FIELD {
    const char* name;
    T Record::*member;
};

template <class Record, class T>
constexpr UVF_FIELD<Record, T> Field(const char* name, T Record::*member)
{
    return {name, member};
}

template <class Fields, class Visit>
void ForEachField(const Fields& fields, Visit&& visit)
{
    std::apply([&](const auto&... field) { (visit(field), ...); }, fields);
}

// Appends one child per field, in description order.
template <class Fields, class Record>
void WriteFields(XUVF_DOC_C& writer, DOM_ELEMENT& parent, const Fields& fields, const Record& record)
{
    ForEachField(fields, [&](const auto& field) { writer.AddElement(parent, field.name, record.*(field.member)); });
}

// Reads the current child into the field of that element name; false when no field has it.
template <class Fields, class Record>
bool ReadField(const UVF_SERIALIZER& reader, XML_STREAM_READER* stream, const std::string& name,
               const Fields& fields, Record& record)
{
    bool found = false;
    ForEachField(fields, [&](const auto& field) {
        if (!found && name == field.name) {
            reader.ReadElement(stream, record.*(field.member));
            found = true;
        }
    });
    return found;
}

// One field of two records, by the value's own equality: reals exactly (a NaN equals nothing,
// 0.0 equals -0.0), flags by truth value, texts byte by byte; a table with a sensitivity by
// its table and its sensitivity; a text-and-number by its text and number, whether it is
// present or not.
template <class T>
bool FieldEqual(const T& a, const T& b)
{
    if constexpr (std::is_base_of_v<UVF_TABLE_SENS, T>) {
        return a == b && a.sens == b.sens;
    } else if constexpr (std::is_same_v<T, UVF_TEXT_AND_NUMBER>) {
        return a.text == b.text && a.number == b.number;
    } else {
        return a == b;
    }
}

template <class Fields, class Record>
bool FieldsEqual(const Fields& fields, const Record& a, const Record& b)
{
    bool equal = true;
    ForEachField(fields, [&](const auto& field) { equal = equal && FieldEqual(a.*(field.member), b.*(field.member)); });
    return equal;
}

} // namespace VSF
