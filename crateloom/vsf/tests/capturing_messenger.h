/*
 * Collects library messages in a vector while the object lives. Construction makes it the current
 * sink and destruction takes it out again. Readers get copies made under the mutex that also
 * guards writing, so reports may come from other threads.
 */
#pragma once
// A message sink for tests: attaches itself for its lifetime and keeps every record.

#include <mutex>
#include <string>
#include <vector>

#include "crateloom/vsf/diagnostics.h"

namespace VSF::TEST {

class CAPTURING_MESSENGER final : public VSF_MESSENGER {
public:
    CAPTURING_MESSENGER() { AttachMessenger(*this); }
    ~CAPTURING_MESSENGER() override { DetachMessenger(*this); }
    CAPTURING_MESSENGER(const CAPTURING_MESSENGER&) = delete;
    CAPTURING_MESSENGER& operator=(const CAPTURING_MESSENGER&) = delete;

    void LogOutput(const VMSG& message) override
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
    }

    std::vector<VMSG> Messages() const
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        // Messages() locks and copies; holding mutex_ here too would deadlock, since std::mutex is
        // not recursive.
        for (const VMSG& message : Messages()) {
            texts.push_back(message.message);
        }
        return texts;
    }

private:
    mutable std::mutex mutex_;
    std::vector<VMSG> messages_;
};

} // namespace VSF::TEST
