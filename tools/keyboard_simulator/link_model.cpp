/*
 * Reads a link's description from text and then carries bytes across a link that behaves that way.
 * A sender's put works out when its piece will arrive and queues it with that time; take hands the
 * piece out once the time has come, so the delay is spent in the taker's wait. One mutex guards
 * both ways, while each way has its own condition, on which senders wait for room and takers for
 * bytes. A lost link stays lost until reset.
 */
#include "tools/keyboard_simulator/link_model.h"

#include <cstdlib>
#include <sstream>

namespace crateloom::tools {

std::variant<LinkModel, std::string> parseLinkModel(const std::string& text) {
    LinkModel model;
    std::istringstream fields(text);
    std::string field;
    while (std::getline(fields, field, ',')) {
        if (field.empty()) continue;
        const size_t equals = field.find('=');
        const std::string key = field.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : field.substr(equals + 1);
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // strtod stops at the first character it cannot use, so "5ms" fails on *end. The negated
        // comparison also turns away NaN, and the upper bound keeps the delay's product by 1000
        // within int64_t.
        if (value.empty() || *end != '\0' || !(number >= 0) || number > 1e15) {
            return "\"" + field + "\" is not <key>=<number>";
        }
        if (key == "delay") {
            // Fractions count: delay=2.5 becomes 2500 microseconds.
            model.delay = std::chrono::microseconds(int64_t(number * 1000));
        } else if (key == "rate") {
            model.bytesPerSecond = uint64_t(number);
        } else if (key == "lost-after") {
            model.lostAfter = uint64_t(number);
        } else {
            return "no key \"" + key + "\" in a link model";
        }
    }
    return model;
}

ModelledLink::ModelledLink(LinkModel model) : model_(model) {}

// May return early, so both callers test their condition again in a loop. The count changes under
// the mutex, which is how wake can rely on it.
template <class Lock>
void ModelledLink::wait(Queue& queue, Lock& lock, Clock::time_point deadline) {
    ++queue.waiting;
    if (deadline == Clock::time_point::max()) {
        queue.changed.wait(lock);
    } else {
        queue.changed.wait_until(lock, deadline);
    }
    --queue.waiting;
}

bool ModelledLink::put(Way way, Bytes bytes) {
    std::unique_lock lock(mutex_);
    Queue& queue = ways_[way];
    while (!lost_ && !queue.ended && queue.bytes >= kCapacity) wait(queue, lock);
    if (lost_ || queue.ended) return false;
    carried_ += bytes.size();
    // The piece that reaches the count goes down with the link: with lostAfter 100 and 60 carried,
    // a put of 40 returns false.
    if (model_.lostAfter && carried_ >= *model_.lostAfter) {
        loseLocked();
        return false;
    }
    const auto now = Clock::now();
    // Pieces leave one after another: at 1000 bytes per second, two of 500 put together on an idle
    // way leave after 0.5 s and 1 s. The delay is added to the arrival and does not hold up the
    // line.
    Clock::time_point sent = std::max(now, queue.lineFreeAt);
    if (model_.bytesPerSecond > 0) {
        sent += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(bytes.size()) / double(model_.bytesPerSecond)));
    }
    queue.lineFreeAt = sent;
    queue.bytes += bytes.size();
    queue.arrivals.push_back({sent + model_.delay, std::move(bytes)});
    wake(queue);
    return true;
}

std::optional<Bytes> ModelledLink::take(Way way, Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    Queue& queue = ways_[way];
    while (!lost_) {
        const auto now = Clock::now();
        if (!queue.arrivals.empty() && queue.arrivals.front().at <= now) {
            Bytes bytes = std::move(queue.arrivals.front().bytes);
            queue.arrivals.pop_front();
            queue.bytes -= bytes.size();
            wake(queue);
            return bytes;
        }
        // Tested after the arrivals, so a piece that is already there is handed out even when the
        // deadline has passed.
        if ((queue.arrivals.empty() && queue.ended) || now >= deadline) return std::nullopt;
        wait(queue, lock, queue.arrivals.empty() ? deadline : std::min(queue.arrivals.front().at, deadline));
    }
    return std::nullopt;
}

void ModelledLink::end(Way way) {
    std::lock_guard lock(mutex_);
    ways_[way].ended = true;
    wake(ways_[way]);
}

bool ModelledLink::ended(Way way) const {
    std::lock_guard lock(mutex_);
    return lost_ || (ways_[way].ended && ways_[way].arrivals.empty());
}

void ModelledLink::lose() {
    std::lock_guard lock(mutex_);
    loseLocked();
}

// The caller holds mutex_.
void ModelledLink::loseLocked() {
    // Whatever was on the link is gone with it.
    lost_ = true;
    for (Queue& queue : ways_) {
        queue.arrivals.clear();
        queue.bytes = 0;
        queue.ended = true;
        wake(queue);
    }
}

bool ModelledLink::lost() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

void ModelledLink::reset(LinkModel model) {
    std::lock_guard lock(mutex_);
    model_ = model;
    for (Queue& queue : ways_) {
        queue.arrivals.clear();
        queue.bytes = 0;
        queue.lineFreeAt = {};
        queue.ended = false;
        wake(queue);
    }
    carried_ = 0;
    lost_ = false;
}

}  // namespace crateloom::tools
