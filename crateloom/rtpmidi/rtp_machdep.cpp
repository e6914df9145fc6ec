/*
 * Wraps pthreads, POSIX semaphores, Linux clocks and interface queries in small heap-allocated
 * handles and status codes. The create calls write their handle only on success, and the matching
 * delete call frees it. A mailbox pairs a counting semaphore with a mutex-guarded linked list, so
 * a receiver claims a count first and touches the list only when a message is there. The periodic
 * timer is one process-wide thread built from the task and semaphore calls below and steered by an
 * atomic state; rtp_md_initialize has to run before it is started or stopped, and rtp_md_finalize
 * joins it.
 */
#include "crateloom/rtpmidi/rtp_machdep.h"

#include "crateloom/rtpmidi/rtp_status.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <new>

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/random.h>
#include <sys/time.h>
#include <unistd.h>

struct rtp_md_task {
    pthread_t thread;
    int priority;
    rtp_md_entry entry;
    void* arg;
};

struct rtp_md_mutex {
    pthread_mutex_t mutex;
};

struct rtp_md_semaphore {
    sem_t sem;
};

// A message is linked before `count` is posted, so the count never exceeds the list length. `head`
// and `tail` belong to `mutex` and are both null when the list is empty.
struct rtp_md_mailbox {
    sem_t count;
    pthread_mutex_t mutex;
    rtp_md_msg_link* head;
    rtp_md_msg_link* tail;
};

namespace {

void raise_priority(int priority)
{
    if (priority <= 0) {
        return;
    }
    sched_param param{};
    param.sched_priority = priority;
    // Best effort: without the capability the thread keeps the normal policy.
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

// Runs on the new thread with the task record as its argument. The record outlives the thread
// because rtp_md_delete_task joins before it frees. Cancellation is disabled so that
// pthread_cancel cannot cut the entry function off midway, for example while it holds a lock.
void* task_hook(void* raw)
{
    auto* task = static_cast<rtp_md_task*>(raw);
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    raise_priority(task->priority);
    task->entry(task->arg);
    return nullptr;
}

int map_errno(int err)
{
    if (err == ENOMEM || err == EAGAIN) {
        return RTP_ERR_NO_RESOURCE;
    }
    if (err == EINVAL) {
        return RTP_ERR_ARGUMENT;
    }
    return -1;
}

// A signal handler can end sem_wait early with EINTR without any count having been taken; waiting
// again keeps callers from mistaking that for a post.
int wait_sem(sem_t* sem)
{
    while (sem_wait(sem) != 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return 0;
}

uint32_t monotonic_tick()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The product is formed in 64 bits and only then cut to 32, so the tick wraps cleanly:
    // 4294967.300 s is 4294967300 ms and yields 4.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

std::atomic<uint32_t (*)()> tick_source{nullptr};

// Periodic timer state, process-wide.
enum periodic_state_t { PERIODIC_STOPPED = 0, PERIODIC_RUNNING = 1, PERIODIC_ENDING = 2 };
// The control calls write this while the timer thread polls it without a lock, hence the atomic.
// periodic_func and periodic_sem can stay plain because they are set before the thread is created
// and cleared after it is joined.
std::atomic<int> periodic_state{PERIODIC_STOPPED};
void (*periodic_func)() = nullptr;
rtp_md_semaphore* periodic_sem = nullptr;
rtp_md_task* periodic_task = nullptr;

void sleep_2ms()
{
    timespec request{0, 2'000'000};
    timespec remaining{};
    // After an interruption only the remaining time is slept, so signals do not stretch the
    // period.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) {
        request = remaining;
    }
}

// The outer loop parks on the semaphore while the timer is stopped, and the inner loop ticks while
// it runs. A post only wakes the thread; periodic_state decides what it does next, so a surplus
// post costs one empty turn.
void periodic_main(void*)
{
    for (;;) {
        if (periodic_state.load() != PERIODIC_ENDING) {
            rtp_md_wait_semaphore(periodic_sem);
        }
        while (periodic_state.load() == PERIODIC_RUNNING) {
            sleep_2ms();
            // The state is read again after the sleep, so a stop that falls within the 2 ms
            // suppresses the pending callback.
            if (periodic_state.load() == PERIODIC_RUNNING && periodic_func != nullptr) {
                periodic_func();
            }
        }
        if (periodic_state.load() == PERIODIC_ENDING) {
            return;
        }
    }
}

}  // namespace

int rtp_md_create_task(rtp_md_task** out, rtp_md_entry entry, void* arg, int priority,
                       size_t stack_size)
{
    if (out == nullptr || entry == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    auto* task = new (std::nothrow) rtp_md_task{};
    if (task == nullptr) {
        return RTP_ERR_NO_RESOURCE;
    }
    task->priority = priority;
    task->entry = entry;
    task->arg = arg;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stack_size != 0) {
        // pthread_attr_setstacksize rejects sizes below the system minimum, so smaller requests
        // are raised to it. PTHREAD_STACK_MIN stands in when sysconf gives no positive answer.
        const long minimum = sysconf(_SC_THREAD_STACK_MIN);
        const size_t floor = minimum > 0 ? static_cast<size_t>(minimum) : PTHREAD_STACK_MIN;
        pthread_attr_setstacksize(&attr, stack_size > floor ? stack_size : floor);
    }
    const int err = pthread_create(&task->thread, &attr, task_hook, task);
    pthread_attr_destroy(&attr);
    // No thread exists on this path, so the record is freed here and `out` stays untouched.
    if (err != 0) {
        delete task;
        return map_errno(err);
    }
    *out = task;
    return 0;
}

int rtp_md_delete_task(rtp_md_task* task)
{
    if (task == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    // If the join fails the record is kept, since the thread may still be reading it.
    if (pthread_join(task->thread, nullptr) != 0) {
        return -1;
    }
    delete task;
    return 0;
}

int rtp_md_create_lock(rtp_md_mutex** out)
{
    if (out == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    auto* lock = new (std::nothrow) rtp_md_mutex{};
    if (lock == nullptr) {
        return RTP_ERR_NO_RESOURCE;
    }
    if (pthread_mutex_init(&lock->mutex, nullptr) != 0) {
        delete lock;
        return RTP_ERR_NO_RESOURCE;
    }
    *out = lock;
    return 0;
}

int rtp_md_delete_lock(rtp_md_mutex* lock)
{
    if (lock == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    pthread_mutex_destroy(&lock->mutex);
    delete lock;
    return 0;
}

int rtp_md_lock(rtp_md_mutex* lock)
{
    return lock != nullptr && pthread_mutex_lock(&lock->mutex) == 0 ? 0 : -1;
}

int rtp_md_unlock(rtp_md_mutex* lock)
{
    return lock != nullptr && pthread_mutex_unlock(&lock->mutex) == 0 ? 0 : -1;
}

int rtp_md_create_semaphore(rtp_md_semaphore** out, unsigned initial)
{
    if (out == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    auto* sem = new (std::nothrow) rtp_md_semaphore{};
    // Deleting a null pointer does nothing, so both failures can share this exit.
    if (sem == nullptr || sem_init(&sem->sem, 0, initial) != 0) {
        delete sem;
        return RTP_ERR_NO_RESOURCE;
    }
    *out = sem;
    return 0;
}

int rtp_md_delete_semaphore(rtp_md_semaphore* sem)
{
    if (sem == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    sem_destroy(&sem->sem);
    delete sem;
    return 0;
}

int rtp_md_signal_semaphore(rtp_md_semaphore* sem)
{
    return sem != nullptr && sem_post(&sem->sem) == 0 ? 0 : -1;
}

int rtp_md_wait_semaphore(rtp_md_semaphore* sem)
{
    return sem != nullptr ? wait_sem(&sem->sem) : -1;
}

int rtp_md_create_mailbox(rtp_md_mailbox** out)
{
    if (out == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    auto* box = new (std::nothrow) rtp_md_mailbox{};
    if (box == nullptr) {
        return RTP_ERR_NO_RESOURCE;
    }
    if (sem_init(&box->count, 0, 0) != 0) {
        delete box;
        return RTP_ERR_NO_RESOURCE;
    }
    if (pthread_mutex_init(&box->mutex, nullptr) != 0) {
        sem_destroy(&box->count);
        delete box;
        return RTP_ERR_NO_RESOURCE;
    }
    *out = box;
    return 0;
}

int rtp_md_delete_mailbox(rtp_md_mailbox* box)
{
    if (box == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    pthread_mutex_destroy(&box->mutex);
    sem_destroy(&box->count);
    delete box;
    return 0;
}

int rtp_md_send_mailbox(rtp_md_mailbox* box, rtp_md_msg_link* message)
{
    if (box == nullptr || message == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    // A link left from earlier use would otherwise drag old messages into this list.
    message->next = nullptr;
    if (pthread_mutex_lock(&box->mutex) != 0) {
        return -1;
    }
    if (box->tail != nullptr) {
        box->tail->next = message;
    } else {
        box->head = message;
    }
    box->tail = message;
    pthread_mutex_unlock(&box->mutex);
    // Posting comes last, so a receiver that wakes finds the message already linked and the mutex
    // released.
    return sem_post(&box->count) == 0 ? 0 : -1;
}

int rtp_md_recv_mailbox(rtp_md_mailbox* box, rtp_md_msg_link** out)
{
    if (box == nullptr || out == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    if (wait_sem(&box->count) != 0) {
        return -1;
    }
    if (pthread_mutex_lock(&box->mutex) != 0) {
        // The claimed count is given back, otherwise the message would stay in the list with
        // nobody able to wait for it.
        sem_post(&box->count);
        return -1;
    }
    // The count claimed above guarantees a message, so `head` needs no null check.
    rtp_md_msg_link* message = box->head;
    box->head = message->next;
    if (box->head == nullptr) {
        box->tail = nullptr;
    }
    pthread_mutex_unlock(&box->mutex);
    message->next = nullptr;
    *out = message;
    return 0;
}

int rtp_md_try_recv_mailbox(rtp_md_mailbox* box, rtp_md_msg_link** out)
{
    if (box == nullptr || out == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    if (sem_trywait(&box->count) != 0) {
        return -1;
    }
    pthread_mutex_lock(&box->mutex);
    rtp_md_msg_link* message = box->head;
    box->head = message->next;
    // Without this reset the next send would append to a message that has already been handed out.
    if (box->head == nullptr) {
        box->tail = nullptr;
    }
    pthread_mutex_unlock(&box->mutex);
    message->next = nullptr;
    *out = message;
    return 0;
}

int rtp_md_initialize(void (*callback)())
{
    periodic_state = PERIODIC_STOPPED;
    periodic_func = callback;
    if (rtp_md_create_semaphore(&periodic_sem, 1) != 0) {
        periodic_func = nullptr;
        return RTP_ERR_NO_RESOURCE;
    }
    // Take the initial count so that the thread sleeps until the timer is started.
    rtp_md_wait_semaphore(periodic_sem);
    const int result = rtp_md_create_task(&periodic_task, periodic_main, nullptr, 10, 0);
    if (result != 0) {
        rtp_md_delete_semaphore(periodic_sem);
        periodic_sem = nullptr;
        periodic_func = nullptr;
        return result;
    }
    return 0;
}

// The order matters: the state is set first, the post wakes a parked thread so that it sees
// ENDING, and the semaphore is deleted only after the join, because the thread may be waiting on
// it until then.
int rtp_md_finalize()
{
    if (periodic_task == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    periodic_state = PERIODIC_ENDING;
    rtp_md_signal_semaphore(periodic_sem);
    rtp_md_delete_task(periodic_task);
    rtp_md_delete_semaphore(periodic_sem);
    periodic_task = nullptr;
    periodic_sem = nullptr;
    periodic_func = nullptr;
    periodic_state = PERIODIC_STOPPED;
    return 0;
}

int rtp_md_start_periodic_timer()
{
    // Set before the post; a thread woken first could still read STOPPED and park again.
    periodic_state = PERIODIC_RUNNING;
    return rtp_md_signal_semaphore(periodic_sem);
}

// Does not wait for the thread, so a callback already under way may finish after this returns.
int rtp_md_stop_periodic_timer()
{
    periodic_state = PERIODIC_STOPPED;
    return rtp_md_signal_semaphore(periodic_sem);
}

int rtp_md_get_systime(rtp_md_systime* out)
{
    if (out == nullptr) {
        return RTP_ERR_ARGUMENT;
    }
    timeval tv{};
    gettimeofday(&tv, nullptr);
    out->seconds = tv.tv_sec;
    out->microseconds = tv.tv_usec;
    return 0;
}

uint32_t rtp_md_get_tick()
{
    // Loaded once, so the null check and the call use the same pointer even if the source is
    // replaced in between.
    uint32_t (*source)() = tick_source.load();
    return source != nullptr ? source() : monotonic_tick();
}

void rtp_md_set_tick_source(uint32_t (*source)())
{
    tick_source.store(source);
}

// Takes the first entry in getifaddrs order that is a broadcast and multicast link, neither
// loopback nor point-to-point, with a non-zero six-byte address. `out` is written only when 0 is
// returned.
int rtp_md_get_macaddr(uint8_t out[6])
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return -1;
    }
    int result = -1;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        const unsigned flags = it->ifa_flags;
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_PACKET ||
            (flags & IFF_BROADCAST) == 0 || (flags & IFF_MULTICAST) == 0 ||
            (flags & (IFF_LOOPBACK | IFF_POINTOPOINT)) != 0) {
            continue;
        }
        const auto* link = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        if (link->sll_halen != 6) {
            continue;
        }
        static const uint8_t zero[6] = {};
        if (std::memcmp(link->sll_addr, zero, 6) == 0) {
            continue;
        }
        std::memcpy(out, link->sll_addr, 6);
        result = 0;
        break;
    }
    freeifaddrs(list);
    return result;
}

uint32_t rtp_md_random32()
{
    uint32_t value = 0;
    size_t got = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    // getrandom may deliver fewer bytes than asked or be interrupted, so the loop goes on from the
    // bytes already filled.
    while (got < sizeof value) {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        got += static_cast<size_t>(n);
    }
    return value;
}
