#pragma once
// What the drum kit and FM types add to the shared type helpers: record casts that fail with
// "Bad cast." instead of an unchecked downcast, blocks whose SetData checks the record class,
// and conditions a binary record cannot express.

#include <string>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/types/common/binary_fields.h"
#include "crateloom/vsf/types/common/type_reading.h"
#include "crateloom/vsf/voice/instances.h"

namespace VSF::TYPES {

// The object as T; another class: "Bad cast." (level 4, `code`) and ERRCODE_BAD_CAST.
template <class T, class Object>
T& RecordAs(Object& object, std::uint32_t code) {
    auto* typed = dynamic_cast<T*>(&object);
    if (typed == nullptr) {
        LIB::ReportAndThrow(ERRCODE_BAD_CAST, code);
    }
    return *typed;
}

// A type block whose SetData takes only a record of its own class.
template <class Base>
class CHECKED_BLOCK : public TYPE_COMMON::TYPE_BLOCK<Base> {
public:
    void SetData(const UVF_RECORD& record) override {
        this->record_ = RecordAs<const typename Base::RECORD>(record, KindInfo(Base::kind).code);
    }
};

// Logs a condition the binary record cannot express (level 3) and throws its text.
[[noreturn]] inline void FailConversion(std::uint32_t code, const std::string& text) {
    LIB::Report(VMSG_ERROR, code, text);
    throw MESSAGE_ERROR(text);
}

}  // namespace VSF::TYPES

// VSF_BLOCK_INSTANCES (voice/instances.h) for a block read through CHECKED_BLOCK.
#define VSF_CHECKED_BLOCK_INSTANCES(MODE, KIND, RECORD, N, BLOCK) \
    VSF_BLOCK_INSTANCES(MODE, KIND, RECORD, N, BLOCK);            \
    MODE template class TYPES::CHECKED_BLOCK<BLOCK_DERIVED<KIND, RECORD, N>>
