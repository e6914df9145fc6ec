#pragma once

// What lies between the program and the simulated keyboard on one road: each way delays every
// byte by a one-way delay and carries at most a byte rate, and for tests the link can be lost
// once a chosen number of bytes has crossed it. The machines the tests run on have no traffic
// shaping of their own, so the keyboard's transports pass everything through this.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "crateloom/connection/wire.h"

namespace crateloom::tools {

using connection::Bytes;

struct LinkModel {
    std::chrono::microseconds delay{0};  // one way
    uint64_t bytesPerSecond = 0;         // each way; 0: no limit
    // The link is lost when this many bytes have been handed to it, both ways together; what is
    // on it then never arrives.
    std::optional<uint64_t> lostAfter;

    bool operator==(const LinkModel&) const = default;
};

// "delay=<ms>,rate=<bytes per second>,lost-after=<bytes>", every part optional ("" is the ideal
// link); the model or what is wrong with the text.
std::variant<LinkModel, std::string> parseLinkModel(const std::string& text);

// The two ways of one link, as queues of bytes that arrive when the model says.
class ModelledLink {
public:
    using Clock = std::chrono::steady_clock;
    enum Way { ToKeyboard = 0, ToProgram = 1 };

    explicit ModelledLink(LinkModel model = {});

    // Hands bytes to one way; blocks while the way holds its capacity. False once the way is
    // ended or the link is lost; the bytes that reach the model's count are lost with it.
    bool put(Way way, Bytes bytes);
    // The next bytes that have arrived on the way; waits for them until `deadline`. Nothing at
    // the deadline, or once the way is ended and empty or the link is lost.
    std::optional<Bytes> take(Way way, Clock::time_point deadline = Clock::time_point::max());
    // No more bytes go onto the way; what is on it still arrives.
    void end(Way way);
    bool ended(Way way) const;
    // The link goes down: what is on it is gone, both ways end.
    void lose();
    bool lost() const;
    // A fresh link under a new model: empty, not lost, nothing counted.
    void reset(LinkModel model);

private:
    struct Arrival {
        Clock::time_point at;
        Bytes bytes;
    };
    struct Queue {
        std::deque<Arrival> arrivals;
        size_t bytes = 0;
        Clock::time_point lineFreeAt{};  // when the last byte put has left the sending end
        bool ended = false;
        // The way's sender and taker wait here; woken only when one of them waits.
        std::condition_variable changed;
        int waiting = 0;
    };
    // Waits on the way's condition until `deadline` (or for good).
    template <class Lock>
    void wait(Queue& queue, Lock& lock, Clock::time_point deadline = Clock::time_point::max());
    void wake(Queue& queue) {
        if (queue.waiting > 0) queue.changed.notify_all();
    }

    void loseLocked();

    // What one way holds before a sender has to wait, as a sending buffer would.
    static constexpr size_t kCapacity = 4u << 20;

    mutable std::mutex mutex_;
    LinkModel model_;
    Queue ways_[2];
    uint64_t carried_ = 0;
    bool lost_ = false;
};

}  // namespace crateloom::tools
