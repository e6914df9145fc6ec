// Operating-system layer of the RTP-MIDI stack: threads, locks, semaphores, mailboxes, the
// 2-ms periodic timer, clocks and the hardware address. Everything above this file reaches the
// system only through it.
#pragma once

#include <cstddef>
#include <cstdint>

struct rtp_md_task;
struct rtp_md_mutex;
struct rtp_md_semaphore;
struct rtp_md_mailbox;

// Messages are chained through their first member; a mailbox never owns them.
struct rtp_md_msg_link {
    rtp_md_msg_link* next = nullptr;
};

struct rtp_md_systime {
    int64_t seconds;
    int64_t microseconds;
};

using rtp_md_entry = void (*)(void* arg);

// A priority above 0 asks for SCHED_FIFO at that priority; refusal by the system is not an
// error (real-time scheduling is best effort). A stack size of 0 keeps the default.
int rtp_md_create_task(rtp_md_task** out, rtp_md_entry entry, void* arg, int priority,
                       size_t stack_size);
int rtp_md_delete_task(rtp_md_task* task);  // joins, then frees

int rtp_md_create_lock(rtp_md_mutex** out);
int rtp_md_delete_lock(rtp_md_mutex* lock);
int rtp_md_lock(rtp_md_mutex* lock);
int rtp_md_unlock(rtp_md_mutex* lock);

int rtp_md_create_semaphore(rtp_md_semaphore** out, unsigned initial = 1);
int rtp_md_delete_semaphore(rtp_md_semaphore* sem);
int rtp_md_signal_semaphore(rtp_md_semaphore* sem);
int rtp_md_wait_semaphore(rtp_md_semaphore* sem);

int rtp_md_create_mailbox(rtp_md_mailbox** out);
int rtp_md_delete_mailbox(rtp_md_mailbox* box);
int rtp_md_send_mailbox(rtp_md_mailbox* box, rtp_md_msg_link* message);
int rtp_md_recv_mailbox(rtp_md_mailbox* box, rtp_md_msg_link** out);
// Takes the head without waiting; -1 when the mailbox is empty.
int rtp_md_try_recv_mailbox(rtp_md_mailbox* box, rtp_md_msg_link** out);

// The process-wide periodic timer: calls the callback every 2 ms while started.
int rtp_md_initialize(void (*callback)());
int rtp_md_finalize();
int rtp_md_start_periodic_timer();
int rtp_md_stop_periodic_timer();

// Wall-clock time; used only where the wire needs it (the NTP field of sender reports).
int rtp_md_get_systime(rtp_md_systime* out);
// Milliseconds of a monotonic clock, wrapping at 2^32. Compare with rtp_md_tick_reached.
uint32_t rtp_md_get_tick();
// Tests replace the tick source; nullptr restores the monotonic clock.
void rtp_md_set_tick_source(uint32_t (*source)());

// Serial-number arithmetic: true when `now` is at or past `deadline`, across the 32-bit wrap.
constexpr bool rtp_md_tick_reached(uint32_t now, uint32_t deadline)
{
    return static_cast<int32_t>(now - deadline) >= 0;
}

int rtp_md_get_macaddr(uint8_t out[6]);

// 32 bits from the system's random source (SSRCs, initial sequence numbers).
uint32_t rtp_md_random32();
