// Event message of the stack's task mailboxes. The core posts socket and timer events, the
// RTP-MIDI module posts API calls and deferred callbacks; all arrive at the RTP-MIDI event task.
#pragma once

#include "crateloom/rtpmidi/rtp_machdep.h"

#include <atomic>
#include <cstdint>

struct rtp_event_msg {
    rtp_md_msg_link link;  // first member: mailbox chaining
    void (*release)(rtp_event_msg* msg) = nullptr;
    int32_t index = 0;  // event index; 0 = free ring slot
    int32_t id = -1;    // session or socket id
    int32_t id2 = -2;
    int* result = nullptr;
    const void* args = nullptr;
    int32_t period = 0;
    int32_t delay_ms = 0;
    int32_t delay_mode = 0;
    uint8_t journal_option = 0;
    int32_t code = 0;
    std::atomic<bool> in_use{false};
};

// Ring messages have one producer and one consumer; the consumer's release frees the slot.
inline void rtp_event_ReleaseRing(rtp_event_msg* msg)
{
    msg->index = 0;
    msg->in_use.store(false, std::memory_order_release);
}

// Posts the ring's next message; returns false (and posts nothing) when that slot is still in use.
inline bool rtp_event_PostRing(rtp_event_msg* ring, unsigned count, std::atomic<unsigned>& cursor,
                               rtp_md_mailbox* mailbox, int32_t index, int32_t id, int32_t id2,
                               int32_t code = 0)
{
    const unsigned at = cursor.load() % count;
    rtp_event_msg& msg = ring[at];
    bool expected = false;
    if (!msg.in_use.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
        return false;
    }
    cursor.store(at + 1);
    msg.release = rtp_event_ReleaseRing;
    msg.index = index;
    msg.id = id;
    msg.id2 = id2;
    msg.code = code;
    if (rtp_md_send_mailbox(mailbox, &msg.link) != 0) {
        rtp_event_ReleaseRing(&msg);
        return false;
    }
    return true;
}
