#pragma once
// Type blocks whose SetData checks the record class ("Bad cast." through RecordAs,
// voice/uvf_record.h), and conditions a binary record cannot express.

#include <string>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/types/common/binary_fields.h"
#include "crateloom/vsf/types/common/type_reading.h"
#include "crateloom/vsf/voice/instances.h"

namespace VSF::TYPE_COMMON {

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

}  // namespace VSF::TYPE_COMMON

// VSF_BLOCK_INSTANCES (voice/instances.h) for a block read through CHECKED_BLOCK.
#define VSF_CHECKED_BLOCK_INSTANCES(MODE, KIND, RECORD, N, BLOCK) \
    VSF_BLOCK_INSTANCES(MODE, KIND, RECORD, N, BLOCK);            \
    MODE template class TYPE_COMMON::CHECKED_BLOCK<BLOCK_DERIVED<KIND, RECORD, N>>
