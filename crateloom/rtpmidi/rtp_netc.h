// UDP socket layer: owns every socket of the stack. One receiver thread waits on all of them
// and copies each datagram into the socket's receive ring; users are called back and fetch the
// datagram on their own thread. Also the stack's address helpers.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int NETC_FAMILY_ANY = 0;  // dual-stack IPv6 socket
inline constexpr int NETC_FAMILY_IPV4 = 4;
inline constexpr int NETC_FAMILY_IPV6 = 6;

inline constexpr int NETC_MAX_SOCKETS = 16;
inline constexpr size_t NETC_RING_BYTES = 16384;
inline constexpr size_t NETC_MAX_DATAGRAM = 1500;
// More datagrams than a receive ring can hold at once (an entry takes at least 44 bytes): a
// reader that reads this many times has emptied the ring of everything that was in it.
inline constexpr size_t NETC_RING_MAX_ENTRIES = NETC_RING_BYTES / 44 + 1;
inline constexpr uint32_t NETC_EVENT_MASK_RECEIVE = 0x40;
inline constexpr int32_t NETC_EVENT_DATAGRAM = 5;

// The address form used throughout the stack. IPv4 lives in the first 4 address bytes, in
// network order. For listed local addresses, `scope` carries the netmask (IPv4) or the prefix
// length (IPv6).
struct netc_endpoint {
    uint16_t port = 0;
    int32_t family = 0;
    uint8_t addr[16] = {};
    uint32_t scope = 0;
};

struct netc_sock_request {
    int32_t kind = 0;  // 0 = UDP, the only kind
    netc_endpoint local;
    // The shortest datagram that whoever reads this socket can use. Shorter ones, an empty one
    // included, are dropped on receipt and never reach the ring or the callback: an entry that
    // nobody takes would shift every later read by one. 0 counts as 1.
    uint32_t min_length = 1;
};

// Receive event: kind 5; value = datagram length, or NETC_ERR_NO_RESOURCE when the ring was
// full, or NETC_ERR_TRUNCATED when the datagram was larger than an entry. Both are discarded.
struct netc_event {
    int32_t kind;
    int32_t value;
};

// Runs on the receiver thread with the slot locked: it must only post work elsewhere.
using netc_callback = void (*)(int sock_id, const netc_event* event, void* user);

struct netc_callbacks {
    uint32_t mask = NETC_EVENT_MASK_RECEIVE;
    netc_callback callback = nullptr;
    void* user = nullptr;
};

int netc_initModule();
int netc_endModule();

int netc_createSock(const netc_sock_request* request, const netc_callbacks* callbacks);
int netc_deleteSock(int id);
// Gives an open socket to another reader: from now on datagrams shorter than `min_length` are
// dropped on receipt and `callbacks` (nullptr: nobody) hear of the others. What already waits in
// the ring stays there, and the new reader is told of it at once, so a socket can change hands
// without losing a datagram.
int netc_setReader(int id, uint32_t min_length, const netc_callbacks* callbacks);
int netc_sendUdp(int id, const void* bytes, size_t length, const netc_endpoint* to, int flags);
// The data stays valid until the next call for the same socket.
int netc_recvUdpWithBuf(int id, const uint8_t** data, size_t* length, netc_endpoint* from);

int netc_getLocalAddr(int interface_index, int family, netc_endpoint* out, int capacity);
int netc_rslvHostAddr(int family, const char* host, netc_endpoint* out, int capacity);
int netc_ntop(const netc_endpoint* address, char* text, size_t capacity);
int netc_pton(int family, const char* text, netc_endpoint* out);

// Address helpers for the layers above.
netc_endpoint netc_ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port);
bool netc_same_address(const netc_endpoint& a, const netc_endpoint& b);
