#include "app/services/task.h"

#include <QtGlobal>
#include <map>

#include "engine/main_thread.h"

namespace app::services {
namespace detail {

// The frames alive, in the order they began; frames begin and end on any thread.
struct LiveFrames {
    static LiveFrames& instance() {
        // Never destroyed: a frame may end while static destructors run.
        static auto* frames = new LiveFrames;
        return *frames;
    }

    void add(FrameRecord& frame) {
        std::lock_guard lock(mutex);
        frame.serial_ = ++begun;
        frame.previous_ = last;
        if (last) last->next_ = &frame;
        last = &frame;
        if (!first) first = &frame;
    }
    void remove(FrameRecord& frame) {
        std::lock_guard lock(mutex);
        (frame.previous_ ? frame.previous_->next_ : first) = frame.next_;
        (frame.next_ ? frame.next_->previous_ : last) = frame.previous_;
    }
    // How many frames run each function, of those begun after `mark`.
    std::map<std::string, int> runningSince(std::uint64_t mark) {
        std::map<std::string, int> running;
        std::lock_guard lock(mutex);
        // Newest last: walk back from the end until the frames began before the mark.
        for (auto* frame = last; frame && frame->serial_ > mark; frame = frame->previous_) {
            const auto& where = frame->where_;
            ++running[std::string(where.function_name()) + " (" + where.file_name() + ":" +
                      std::to_string(where.line()) + ")"];
        }
        return running;
    }

    std::mutex mutex;
    std::uint64_t begun = 0;
    FrameRecord* first = nullptr;
    FrameRecord* last = nullptr;
};

FrameRecord::FrameRecord(std::source_location where) : where_(where) { LiveFrames::instance().add(*this); }

FrameRecord::~FrameRecord() { LiveFrames::instance().remove(*this); }

void resumeOnMainThread(std::coroutine_handle<> handle) {
    engine::postToMainThread([handle] { handle.resume(); });
}

void reportUnobservedFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("a task failed and nobody awaited it: %s", e.what());
    } catch (...) {
        qWarning("a task failed and nobody awaited it");
    }
}

}  // namespace detail

std::uint64_t taskMark() {
    auto& frames = detail::LiveFrames::instance();
    std::lock_guard lock(frames.mutex);
    return frames.begun;
}

std::vector<std::string> tasksBegunSince(std::uint64_t mark) {
    std::vector<std::string> named;
    for (const auto& [name, count] : detail::LiveFrames::instance().runningSince(mark))
        named.push_back(count > 1 ? name + " x " + std::to_string(count) : name);
    return named;
}

}  // namespace app::services
