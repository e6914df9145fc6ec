#pragma once
// Base of the voice model's parameter records: two records are equal only when they are of
// the same dynamic type and the record's own compare holds.

#include <cstdint>
#include <typeinfo>

#include "crateloom/vsf/diagnostics.h"

namespace VSF {

struct UVF_RECORD {
    virtual ~UVF_RECORD() = default;
    // Field by field; `other` is of the same dynamic type.
    virtual bool compare(const UVF_RECORD& other) const = 0;
    bool operator==(const UVF_RECORD& other) const { return typeid(*this) == typeid(other) && compare(other); }
};

// A record without fields: every two of the same type are equal.
struct UVF_EMPTY_RECORD : UVF_RECORD {
    bool compare(const UVF_RECORD& other) const override { return typeid(*this) == typeid(other); }
};

// `object` as T (a record, block, element, bank or common class; const T for a const object).
// An object of another class logs "Bad cast." (level 4, `code`) and throws ERRCODE_BAD_CAST.
template <class T, class Object>
T& RecordAs(Object& object, std::uint32_t code)
{
    auto* typed = dynamic_cast<T*>(&object);
    if (typed == nullptr) {
        LIB::ReportAndThrow(ERRCODE_BAD_CAST, code);
    }
    return *typed;
}

} // namespace VSF
