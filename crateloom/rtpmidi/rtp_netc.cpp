#include "crateloom/rtpmidi/rtp_netc.h"

#include "crateloom/rtpmidi/rtp_machdep.h"
#include "crateloom/rtpmidi/rtp_status.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Ring entry: a header followed by the datagram. `next` is the offset of the following entry;
// the entry after the newest one is a marker with next = kMarker. A marker turned into a skip
// (length kSkip) sends the reader back to the start of the ring.
struct ring_entry {
    int32_t next;
    uint32_t length;
    uint8_t from[28];  // sockaddr_in or sockaddr_in6
    uint32_t reserved;
};
static_assert(sizeof(ring_entry) == 40, "ring entry header is 40 bytes");

constexpr int32_t kMarker = -1;
constexpr uint32_t kSkip = 0xffffffffu;
constexpr size_t kEntryRoom = 40 + NETC_MAX_DATAGRAM + 40;  // entry, data, following marker

enum slot_state { SLOT_FREE = 0, SLOT_NEW = 1, SLOT_OPEN = 2, SLOT_CLOSING = 3 };

struct sock_slot {
    std::atomic<int> state{SLOT_FREE};
    int fd = -1;
    int family = 0;
    uint8_t* ring = nullptr;
    size_t read = 0;   // oldest entry not yet released
    size_t write = 0;  // where the marker lies
    bool handed_out = false;
    size_t min_length = 1;
    pthread_mutex_t mutex;
    sem_t handshake;
    netc_callbacks callbacks;
};

enum module_state_t { MODULE_STOPPED = 0, MODULE_RUNNING = 1, MODULE_ENDING = 2 };

struct netc_module {
    std::atomic<int> state{MODULE_STOPPED};
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    int pipefds[2] = {-1, -1};
    pthread_t receiver;
    bool ipv6_available = false;
    sock_slot slots[NETC_MAX_SOCKETS];
};

netc_module g;

ring_entry* entry_at(sock_slot& slot, size_t offset)
{
    return reinterpret_cast<ring_entry*>(slot.ring + offset);
}

size_t align4(size_t n)
{
    return (n + 3) & ~size_t{3};
}

int map_errno(int err)
{
    switch (err) {
    case EPROTONOSUPPORT:
    case ESOCKTNOSUPPORT:
        return NETC_ERR_ARGUMENT;
    case EPERM:
    case EACCES:
        return NETC_ERR_STATE;
    case ENOMEM:
    case ENFILE:
    case EMFILE:
    case ENOBUFS:
        return NETC_ERR_NO_RESOURCE;
    default:
        return -1;
    }
}

void safe_close(int fd)
{
    while (close(fd) != 0 && errno == EINTR) {
    }
}

void wake_receiver()
{
    const char byte = 1;
    while (write(g.pipefds[1], &byte, 1) < 0 && errno == EINTR) {
    }
}

void wait_handshake(sock_slot& slot)
{
    while (sem_wait(&slot.handshake) != 0 && errno == EINTR) {
    }
}

socklen_t to_sockaddr(const netc_endpoint& ep, int sock_family, sockaddr_storage* out)
{
    std::memset(out, 0, sizeof *out);
    if (sock_family == NETC_FAMILY_IPV4) {
        if (ep.family != NETC_FAMILY_IPV4) {
            return 0;
        }
        auto* sin = reinterpret_cast<sockaddr_in*>(out);
        sin->sin_family = AF_INET;
        sin->sin_port = htons(ep.port);
        std::memcpy(&sin->sin_addr, ep.addr, 4);
        return sizeof(sockaddr_in);
    }
    auto* sin6 = reinterpret_cast<sockaddr_in6*>(out);
    sin6->sin6_family = AF_INET6;
    sin6->sin6_port = htons(ep.port);
    if (ep.family == NETC_FAMILY_IPV6) {
        std::memcpy(&sin6->sin6_addr, ep.addr, 16);
        sin6->sin6_scope_id = ep.scope;
        return sizeof(sockaddr_in6);
    }
    if (ep.family == NETC_FAMILY_IPV4 && sock_family == NETC_FAMILY_ANY) {
        uint8_t* a = reinterpret_cast<uint8_t*>(&sin6->sin6_addr);
        a[10] = 0xff;
        a[11] = 0xff;
        std::memcpy(a + 12, ep.addr, 4);
        return sizeof(sockaddr_in6);
    }
    return 0;
}

void from_sockaddr(const uint8_t* raw, netc_endpoint* out)
{
    *out = netc_endpoint{};
    sa_family_t family;
    std::memcpy(&family, raw, sizeof family);
    if (family == AF_INET) {
        sockaddr_in sin;
        std::memcpy(&sin, raw, sizeof sin);
        out->family = NETC_FAMILY_IPV4;
        out->port = ntohs(sin.sin_port);
        std::memcpy(out->addr, &sin.sin_addr, 4);
        return;
    }
    sockaddr_in6 sin6;
    std::memcpy(&sin6, raw, sizeof sin6);
    out->port = ntohs(sin6.sin6_port);
    const uint8_t* a = reinterpret_cast<const uint8_t*>(&sin6.sin6_addr);
    static const uint8_t zeros[10] = {};
    const bool first_ten_zero = std::memcmp(a, zeros, 10) == 0;
    const bool mapped = first_ten_zero && a[10] == 0xff && a[11] == 0xff;
    const bool compatible = first_ten_zero && a[10] == 0 && a[11] == 0 &&
                            !(a[12] == 0 && a[13] == 0 && a[14] == 0 && a[15] <= 1);
    if (mapped || compatible) {
        out->family = NETC_FAMILY_IPV4;
        std::memcpy(out->addr, a + 12, 4);
        return;
    }
    out->family = NETC_FAMILY_IPV6;
    std::memcpy(out->addr, a, 16);
    out->scope = sin6.sin6_scope_id;
}

// Finds room for one entry of kEntryRoom bytes; returns false when the ring is too full.
bool find_room(sock_slot& slot, size_t* offset)
{
    if (slot.read == slot.write && !slot.handed_out) {
        slot.read = slot.write = 0;
        entry_at(slot, 0)->next = kMarker;
        *offset = 0;
        return true;
    }
    if (slot.write >= slot.read) {
        if (slot.write + kEntryRoom <= NETC_RING_BYTES) {
            *offset = slot.write;
            return true;
        }
        if (kEntryRoom <= slot.read) {
            ring_entry* marker = entry_at(slot, slot.write);
            marker->length = kSkip;
            marker->next = 0;
            *offset = 0;
            return true;
        }
        return false;
    }
    if (slot.write + kEntryRoom <= slot.read) {
        *offset = slot.write;
        return true;
    }
    return false;
}

void receive_one(int id, sock_slot& slot)
{
    size_t offset = 0;
    const bool room = find_room(slot, &offset);
    static uint8_t scratch[NETC_MAX_DATAGRAM];
    ring_entry* entry = room ? entry_at(slot, offset) : nullptr;
    sockaddr_storage from{};
    iovec iov{room ? slot.ring + offset + sizeof(ring_entry) : scratch, NETC_MAX_DATAGRAM};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    ssize_t n;
    do {
        n = recvmsg(slot.fd, &msg, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR && g.state.load() == MODULE_RUNNING);
    if (n < 0) {
        return;
    }
    if (static_cast<size_t>(n) < slot.min_length) {
        return;  // nothing of this socket can use it; the ring is left as it was
    }
    netc_event event{NETC_EVENT_DATAGRAM, 0};
    if ((msg.msg_flags & MSG_TRUNC) != 0) {
        // Larger than any packet of the stack: never hand out a cut-off datagram.
        event.value = NETC_ERR_TRUNCATED;
    } else if (!room) {
        event.value = NETC_ERR_NO_RESOURCE;
    } else {
        entry->length = static_cast<uint32_t>(n);
        std::memset(entry->from, 0, sizeof entry->from);
        std::memcpy(entry->from, &from,
                    msg.msg_namelen < sizeof entry->from ? msg.msg_namelen : sizeof entry->from);
        const size_t next = offset + align4(sizeof(ring_entry) + static_cast<size_t>(n));
        entry->next = static_cast<int32_t>(next);
        entry_at(slot, next)->next = kMarker;
        slot.write = next;
        event.value = static_cast<int32_t>(n);
    }
    if (slot.callbacks.callback != nullptr) {
        slot.callbacks.callback(id, &event, slot.callbacks.user);
    }
}

void* receiver_main(void*)
{
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    sched_param param{};
    param.sched_priority = 50;
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // best effort

    pollfd fds[NETC_MAX_SOCKETS + 1];
    int ids[NETC_MAX_SOCKETS + 1];
    while (g.state.load() == MODULE_RUNNING) {
        int count = 0;
        pthread_mutex_lock(&g.lock);
        for (int i = 0; i < NETC_MAX_SOCKETS; ++i) {
            sock_slot& slot = g.slots[i];
            switch (slot.state.load()) {
            case SLOT_NEW:
                slot.state = SLOT_OPEN;
                sem_post(&slot.handshake);
                [[fallthrough]];
            case SLOT_OPEN:
                fds[count] = pollfd{slot.fd, POLLIN, 0};
                ids[count++] = i;
                break;
            case SLOT_CLOSING:
                safe_close(slot.fd);
                slot.fd = -1;
                delete[] slot.ring;
                slot.ring = nullptr;
                slot.state = SLOT_FREE;
                sem_post(&slot.handshake);
                break;
            default:
                break;
            }
        }
        pthread_mutex_unlock(&g.lock);
        fds[count] = pollfd{g.pipefds[0], POLLIN, 0};
        if (poll(fds, static_cast<nfds_t>(count + 1), -1) < 0) {
            continue;
        }
        for (int k = 0; k < count; ++k) {
            if ((fds[k].revents & POLLIN) == 0) {
                continue;
            }
            sock_slot& slot = g.slots[ids[k]];
            pthread_mutex_lock(&slot.mutex);
            if (slot.state.load() == SLOT_OPEN) {
                receive_one(ids[k], slot);
            }
            pthread_mutex_unlock(&slot.mutex);
        }
        if ((fds[count].revents & POLLIN) != 0) {
            char drain[16];
            (void)read(g.pipefds[0], drain, sizeof drain);
        }
    }
    return nullptr;
}

// Releases the entry handed out last; then the oldest entry still to be read, or nullptr.
// Slot mutex held.
ring_entry* oldest_unread(sock_slot& slot)
{
    if (slot.handed_out) {
        slot.read = static_cast<size_t>(entry_at(slot, slot.read)->next);
        slot.handed_out = false;
    }
    // A skip entry sends the reader back to the start of the ring.
    while (slot.read != slot.write && entry_at(slot, slot.read)->length == kSkip &&
           entry_at(slot, slot.read)->next == 0) {
        slot.read = 0;
    }
    return slot.read == slot.write ? nullptr : entry_at(slot, slot.read);
}

int check_slot(int id)
{
    if (g.state.load() != MODULE_RUNNING) {
        return NETC_ERR_STATE;
    }
    if (id < 0 || id >= NETC_MAX_SOCKETS) {
        return NETC_ERR_ARGUMENT;
    }
    const int state = g.slots[id].state.load();
    if (state == SLOT_FREE) {
        return NETC_ERR_NOT_FOUND;
    }
    return state == SLOT_OPEN ? 0 : NETC_ERR_STATE;
}

}  // namespace

int netc_initModule()
{
    pthread_mutex_lock(&g.lock);
    if (g.state.load() != MODULE_STOPPED) {
        pthread_mutex_unlock(&g.lock);
        return NETC_ERR_STATE;
    }
    for (sock_slot& slot : g.slots) {
        slot.state = SLOT_FREE;
        slot.fd = -1;
        pthread_mutex_init(&slot.mutex, nullptr);
    }
    if (pipe2(g.pipefds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pthread_mutex_unlock(&g.lock);
        return NETC_ERR_NO_RESOURCE;
    }
    g.state = MODULE_RUNNING;
    if (pthread_create(&g.receiver, nullptr, receiver_main, nullptr) != 0) {
        g.state = MODULE_STOPPED;
        safe_close(g.pipefds[0]);
        safe_close(g.pipefds[1]);
        pthread_mutex_unlock(&g.lock);
        return -1;
    }
    const int probe = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    g.ipv6_available = probe >= 0;
    if (probe >= 0) {
        safe_close(probe);
    }
    pthread_mutex_unlock(&g.lock);
    return 0;
}

int netc_endModule()
{
    pthread_mutex_lock(&g.lock);
    if (g.state.load() != MODULE_RUNNING) {
        pthread_mutex_unlock(&g.lock);
        return NETC_ERR_STATE;
    }
    g.state = MODULE_ENDING;
    wake_receiver();
    pthread_mutex_unlock(&g.lock);
    pthread_join(g.receiver, nullptr);
    pthread_mutex_lock(&g.lock);
    safe_close(g.pipefds[0]);
    safe_close(g.pipefds[1]);
    for (sock_slot& slot : g.slots) {
        if (slot.state.load() != SLOT_FREE) {
            safe_close(slot.fd);
            slot.fd = -1;
            delete[] slot.ring;
            slot.ring = nullptr;
            sem_destroy(&slot.handshake);
            slot.state = SLOT_FREE;
        }
        pthread_mutex_destroy(&slot.mutex);
    }
    g.state = MODULE_STOPPED;
    pthread_mutex_unlock(&g.lock);
    return 0;
}

int netc_createSock(const netc_sock_request* request, const netc_callbacks* callbacks)
{
    if (request == nullptr || callbacks == nullptr || request->kind != 0 ||
        request->local.port == 0 || request->min_length > NETC_MAX_DATAGRAM ||
        (callbacks->mask & NETC_EVENT_MASK_RECEIVE) == 0 ||
        callbacks->callback == nullptr) {
        return NETC_ERR_ARGUMENT;
    }
    const int family = request->local.family;
    if (family != NETC_FAMILY_ANY && family != NETC_FAMILY_IPV4 && family != NETC_FAMILY_IPV6) {
        return NETC_ERR_FAMILY;
    }
    pthread_mutex_lock(&g.lock);
    if (g.state.load() != MODULE_RUNNING) {
        pthread_mutex_unlock(&g.lock);
        return NETC_ERR_STATE;
    }
    int id = -1;
    for (int i = 0; i < NETC_MAX_SOCKETS; ++i) {
        if (g.slots[i].state.load() == SLOT_FREE) {
            id = i;
            break;
        }
    }
    if (id < 0) {
        pthread_mutex_unlock(&g.lock);
        return NETC_ERR_NO_RESOURCE;
    }
    sock_slot& slot = g.slots[id];
    int result = 0;
    if (family != NETC_FAMILY_IPV4 && !g.ipv6_available) {
        result = -1;
    }
    if (result == 0) {
        slot.ring = new (std::nothrow) uint8_t[NETC_RING_BYTES];
        if (slot.ring == nullptr) {
            result = NETC_ERR_NO_RESOURCE;
        }
    }
    int fd = -1;
    if (result == 0) {
        fd = socket(family == NETC_FAMILY_IPV4 ? AF_INET : AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            result = map_errno(errno);
        }
    }
    if (result == 0 && family != NETC_FAMILY_IPV4) {
        const int only = family == NETC_FAMILY_IPV6 ? 1 : 0;
        if (setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) != 0) {
            result = map_errno(errno);
        }
    }
    if (result == 0) {
        netc_endpoint local = request->local;
        if (family == NETC_FAMILY_ANY) {
            local.family = NETC_FAMILY_IPV6;  // all-zero address: any address, both stacks
        }
        sockaddr_storage addr;
        const socklen_t length = to_sockaddr(local, family == NETC_FAMILY_IPV4 ? 4 : 6, &addr);
        if (length == 0) {
            result = NETC_ERR_FAMILY;
        } else if (bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0) {
            result = errno == EADDRINUSE ? NETC_ERR_STATE : map_errno(errno);
        }
    }
    if (result != 0) {
        if (fd >= 0) {
            safe_close(fd);
        }
        delete[] slot.ring;
        slot.ring = nullptr;
        pthread_mutex_unlock(&g.lock);
        return result;
    }
    sem_init(&slot.handshake, 0, 0);
    slot.fd = fd;
    slot.family = family;
    slot.read = slot.write = 0;
    slot.handed_out = false;
    slot.min_length = request->min_length > 0 ? request->min_length : 1;
    entry_at(slot, 0)->next = kMarker;
    slot.callbacks = *callbacks;
    slot.state = SLOT_NEW;
    pthread_mutex_unlock(&g.lock);
    wake_receiver();
    wait_handshake(slot);
    return id;
}

int netc_deleteSock(int id)
{
    if (id < 0 || id >= NETC_MAX_SOCKETS) {
        return NETC_ERR_ARGUMENT;
    }
    pthread_mutex_lock(&g.lock);
    if (g.state.load() != MODULE_RUNNING) {
        pthread_mutex_unlock(&g.lock);
        return NETC_ERR_STATE;
    }
    sock_slot& slot = g.slots[id];
    if (slot.state.load() != SLOT_OPEN) {
        pthread_mutex_unlock(&g.lock);
        return NETC_ERR_NOT_FOUND;
    }
    pthread_mutex_lock(&slot.mutex);
    slot.state = SLOT_CLOSING;
    pthread_mutex_unlock(&slot.mutex);
    wake_receiver();
    pthread_mutex_unlock(&g.lock);
    wait_handshake(slot);
    sem_destroy(&slot.handshake);
    return 0;
}

int netc_setReader(int id, uint32_t min_length, const netc_callbacks* callbacks)
{
    if (min_length > NETC_MAX_DATAGRAM ||
        (callbacks != nullptr &&
         ((callbacks->mask & NETC_EVENT_MASK_RECEIVE) == 0 || callbacks->callback == nullptr))) {
        return NETC_ERR_ARGUMENT;
    }
    const int check = check_slot(id);
    if (check != 0) {
        return check;
    }
    sock_slot& slot = g.slots[id];
    pthread_mutex_lock(&slot.mutex);
    slot.min_length = min_length > 0 ? min_length : 1;
    slot.callbacks = callbacks != nullptr ? *callbacks : netc_callbacks{};
    // The previous reader is done with whatever it was handed.
    const ring_entry* waiting = oldest_unread(slot);
    if (waiting != nullptr && slot.callbacks.callback != nullptr) {
        const netc_event event{NETC_EVENT_DATAGRAM, static_cast<int32_t>(waiting->length)};
        slot.callbacks.callback(id, &event, slot.callbacks.user);
    }
    pthread_mutex_unlock(&slot.mutex);
    return 0;
}

int netc_sendUdp(int id, const void* bytes, size_t length, const netc_endpoint* to, int flags)
{
    const int check = check_slot(id);
    if (check != 0) {
        return check;
    }
    if (bytes == nullptr || length == 0 || flags != 0 || to == nullptr) {
        return NETC_ERR_ARGUMENT;
    }
    sockaddr_storage addr;
    const socklen_t addr_length = to_sockaddr(*to, g.slots[id].family, &addr);
    if (addr_length == 0) {
        return NETC_ERR_ARGUMENT;
    }
    const ssize_t sent = sendto(g.slots[id].fd, bytes, length, MSG_DONTWAIT,
                                reinterpret_cast<sockaddr*>(&addr), addr_length);
    return sent < 0 ? map_errno(errno) : static_cast<int>(sent);
}

int netc_recvUdpWithBuf(int id, const uint8_t** data, size_t* length, netc_endpoint* from)
{
    if (g.state.load() != MODULE_RUNNING) {
        return NETC_ERR_STATE;
    }
    if (id < 0 || id >= NETC_MAX_SOCKETS) {
        return NETC_ERR_ARGUMENT;
    }
    const int check = check_slot(id);
    if (check != 0) {
        return check;
    }
    if (data == nullptr || length == nullptr || from == nullptr) {
        return NETC_ERR_ARGUMENT;
    }
    sock_slot& slot = g.slots[id];
    pthread_mutex_lock(&slot.mutex);
    ring_entry* entry = oldest_unread(slot);
    if (entry == nullptr) {
        pthread_mutex_unlock(&slot.mutex);
        return NETC_ERR_EMPTY;
    }
    *data = slot.ring + slot.read + sizeof(ring_entry);
    *length = entry->length;
    from_sockaddr(entry->from, from);
    slot.handed_out = true;
    const int n = static_cast<int>(entry->length);
    pthread_mutex_unlock(&slot.mutex);
    return n;
}

int netc_getLocalAddr(int interface_index, int family, netc_endpoint* out, int capacity)
{
    if (out == nullptr || capacity <= 0 || interface_index < 0 ||
        (family != NETC_FAMILY_ANY && family != NETC_FAMILY_IPV4 && family != NETC_FAMILY_IPV6)) {
        return NETC_ERR_ARGUMENT;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return -1;
    }
    // Find the interface name: index 0 is the first loopback interface that is up, index n the
    // n-th distinct non-loopback interface that is up.
    const char* chosen = nullptr;
    const char* seen[64];
    int seen_count = 0;
    for (ifaddrs* it = list; it != nullptr && chosen == nullptr; it = it->ifa_next) {
        if ((it->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        const bool loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
        if (interface_index == 0) {
            if (loopback) {
                chosen = it->ifa_name;
            }
            continue;
        }
        if (loopback) {
            continue;
        }
        bool known = false;
        for (int k = 0; k < seen_count; ++k) {
            known = known || std::strcmp(seen[k], it->ifa_name) == 0;
        }
        if (!known && seen_count < 64) {
            seen[seen_count++] = it->ifa_name;
            if (seen_count == interface_index) {
                chosen = it->ifa_name;
            }
        }
    }
    if (chosen == nullptr) {
        freeifaddrs(list);
        return NETC_ERR_NOT_FOUND;
    }
    int count = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const int want = pass == 0 ? AF_INET : AF_INET6;
        if ((want == AF_INET && family == NETC_FAMILY_IPV6) ||
            (want == AF_INET6 && family == NETC_FAMILY_IPV4)) {
            continue;
        }
        for (ifaddrs* it = list; it != nullptr && count < capacity; it = it->ifa_next) {
            if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != want ||
                std::strcmp(it->ifa_name, chosen) != 0) {
                continue;
            }
            netc_endpoint& ep = out[count++];
            ep = netc_endpoint{};
            if (want == AF_INET) {
                ep.family = NETC_FAMILY_IPV4;
                std::memcpy(ep.addr, &reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr, 4);
                if (it->ifa_netmask != nullptr) {
                    std::memcpy(&ep.scope,
                                &reinterpret_cast<sockaddr_in*>(it->ifa_netmask)->sin_addr, 4);
                }
            } else {
                const auto* sin6 = reinterpret_cast<sockaddr_in6*>(it->ifa_addr);
                ep.family = NETC_FAMILY_IPV6;
                std::memcpy(ep.addr, &sin6->sin6_addr, 16);
                uint32_t prefix = 0;
                if (it->ifa_netmask != nullptr) {
                    const auto* mask = reinterpret_cast<const uint8_t*>(
                        &reinterpret_cast<sockaddr_in6*>(it->ifa_netmask)->sin6_addr);
                    for (int b = 0; b < 16; ++b) {
                        prefix += static_cast<uint32_t>(__builtin_popcount(mask[b]));
                    }
                }
                const bool link_local = ep.addr[0] == 0xfe && (ep.addr[1] & 0xc0) == 0x80;
                ep.scope = link_local ? sin6->sin6_scope_id : prefix;
            }
        }
    }
    freeifaddrs(list);
    return count;
}

int netc_rslvHostAddr(int family, const char* host, netc_endpoint* out, int capacity)
{
    if (host == nullptr || out == nullptr || capacity <= 0) {
        return -1;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = family == NETC_FAMILY_IPV4 ? AF_INET
                      : family == NETC_FAMILY_IPV6 ? AF_INET6
                                                   : AF_UNSPEC;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0) {
        return -1;
    }
    int count = 0;
    for (addrinfo* it = result; it != nullptr && count < capacity; it = it->ai_next) {
        if (it->ai_family != AF_INET && it->ai_family != AF_INET6) {
            continue;
        }
        uint8_t raw[28] = {};
        std::memcpy(raw, it->ai_addr, it->ai_addrlen < sizeof raw ? it->ai_addrlen : sizeof raw);
        from_sockaddr(raw, &out[count]);
        out[count++].port = 0;
    }
    freeaddrinfo(result);
    return count > 0 ? count : -1;
}

int netc_ntop(const netc_endpoint* address, char* text, size_t capacity)
{
    if (address == nullptr || text == nullptr || capacity == 0) {
        return -1;
    }
    char buffer[64];
    const uint8_t* a = address->addr;
    if (address->family == NETC_FAMILY_IPV4) {
        std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    } else if (address->family == NETC_FAMILY_IPV6) {
        uint16_t groups[8];
        for (int i = 0; i < 8; ++i) {
            groups[i] = static_cast<uint16_t>(a[2 * i] << 8 | a[2 * i + 1]);
        }
        size_t pos = 0;
        if (groups[0] == 0 && groups[1] == 0 && groups[2] == 0 && groups[3] == 0 &&
            groups[4] == 0 && groups[5] == 0xffff) {
            std::snprintf(buffer, sizeof buffer, "::FFFF:%u.%u.%u.%u", a[12], a[13], a[14], a[15]);
        } else {
            int best_start = -1;
            int best_length = 1;
            for (int i = 0; i < 8;) {
                if (groups[i] != 0) {
                    ++i;
                    continue;
                }
                int j = i;
                while (j < 8 && groups[j] == 0) {
                    ++j;
                }
                if (j - i > best_length) {
                    best_start = i;
                    best_length = j - i;
                }
                i = j;
            }
            for (int i = 0; i < 8; ++i) {
                if (i == best_start) {
                    pos += static_cast<size_t>(std::snprintf(buffer + pos, sizeof buffer - pos, "::"));
                    i += best_length - 1;
                    continue;
                }
                const bool after_gap = best_start >= 0 && i == best_start + best_length;
                if (i > 0 && !after_gap) {
                    buffer[pos++] = ':';
                }
                pos += static_cast<size_t>(
                    std::snprintf(buffer + pos, sizeof buffer - pos, "%X", groups[i]));
            }
            buffer[pos] = '\0';
        }
    } else {
        return -1;
    }
    const size_t length = std::strlen(buffer);
    if (length + 1 > capacity) {
        return -1;
    }
    std::memcpy(text, buffer, length + 1);
    return 0;
}

int netc_pton(int family, const char* text, netc_endpoint* out)
{
    if (text == nullptr || out == nullptr) {
        return -1;
    }
    *out = netc_endpoint{};
    if (family != NETC_FAMILY_IPV6 && inet_pton(AF_INET, text, out->addr) == 1) {
        out->family = NETC_FAMILY_IPV4;
        return 0;
    }
    if (family != NETC_FAMILY_IPV4 && inet_pton(AF_INET6, text, out->addr) == 1) {
        out->family = NETC_FAMILY_IPV6;
        return 0;
    }
    return -1;
}

netc_endpoint netc_ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port)
{
    netc_endpoint ep;
    ep.family = NETC_FAMILY_IPV4;
    ep.port = port;
    ep.addr[0] = a;
    ep.addr[1] = b;
    ep.addr[2] = c;
    ep.addr[3] = d;
    return ep;
}

bool netc_same_address(const netc_endpoint& a, const netc_endpoint& b)
{
    if (a.family != b.family) {
        return false;
    }
    if (a.family == NETC_FAMILY_IPV4) {
        return std::memcmp(a.addr, b.addr, 4) == 0;
    }
    if (std::memcmp(a.addr, b.addr, 16) != 0) {
        return false;
    }
    const bool link_local = a.addr[0] == 0xfe && (a.addr[1] & 0xc0) == 0x80;
    return !link_local || a.scope == b.scope;
}
