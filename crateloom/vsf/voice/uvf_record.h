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
    bool compare(const UVF_RECORD&) const override { return true; }
};

// `record` as the record class T; a record of another class logs "Bad cast." (level 4, `code`)
// and throws ERRCODE_BAD_CAST.
template <class T>
const T& RecordCast(const UVF_RECORD& record, std::uint32_t code)
{
    const auto* typed = dynamic_cast<const T*>(&record);
    if (typed == nullptr) {
        LIB::ReportAndThrow(ERRCODE_BAD_CAST, code);
    }
    return *typed;
}

} // namespace VSF
