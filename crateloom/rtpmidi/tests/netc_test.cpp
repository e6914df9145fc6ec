#include "crateloom/rtpmidi/rtp_machdep.h"
#include "crateloom/rtpmidi/rtp_netc.h"
#include "crateloom/rtpmidi/rtp_status.h"
#include "crateloom/rtpmidi/tests/udp_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex events_lock;
std::vector<int32_t> events;

void record(int, const netc_event* event, void*)
{
    std::lock_guard<std::mutex> guard(events_lock);
    events.push_back(event->value);
}

std::vector<int32_t> seen()
{
    std::lock_guard<std::mutex> guard(events_lock);
    return events;
}

// Events of a second reader that a socket is handed to.
std::vector<int32_t> handed_events;

void record_handed(int, const netc_event* event, void*)
{
    std::lock_guard<std::mutex> guard(events_lock);
    handed_events.push_back(event->value);
}

std::vector<int32_t> handed()
{
    std::lock_guard<std::mutex> guard(events_lock);
    return handed_events;
}

// The next datagram waiting on the socket; empty when there is none.
std::vector<uint8_t> read_next(int id)
{
    const uint8_t* data = nullptr;
    size_t length = 0;
    netc_endpoint from;
    return netc_recvUdpWithBuf(id, &data, &length, &from) > 0
               ? std::vector<uint8_t>(data, data + length)
               : std::vector<uint8_t>{};
}

class Udp : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(netc_initModule(), 0);
        std::lock_guard<std::mutex> guard(events_lock);
        events.clear();
        handed_events.clear();
    }
    void TearDown() override { EXPECT_EQ(netc_endModule(), 0); }

    static int Open(uint16_t port, uint32_t min_length = 1)
    {
        netc_sock_request request;
        request.local = netc_ipv4(127, 0, 0, 1, port);
        request.min_length = min_length;
        netc_callbacks callbacks;
        callbacks.callback = record;
        return netc_createSock(&request, &callbacks);
    }
};

TEST_F(Udp, SeventeenthSocketFindsNoSlot)
{
    for (int i = 0; i < NETC_MAX_SOCKETS; ++i) {
        ASSERT_EQ(Open(static_cast<uint16_t>(24000 + i)), i);
    }
    EXPECT_EQ(Open(24016), NETC_ERR_NO_RESOURCE);
    EXPECT_EQ(netc_deleteSock(3), 0);
    EXPECT_EQ(Open(24016), 3);
}

TEST_F(Udp, FullRingDiscardsAndTellsTheCallback)
{
    const int id = Open(24100);
    ASSERT_GE(id, 0);
    UdpPeer peer("127.0.0.2", 24101);
    for (int i = 0; i < 12; ++i) {
        peer.SendTo("127.0.0.1", 24100, std::vector<uint8_t>(1400, static_cast<uint8_t>(i)));
    }
    ASSERT_TRUE(eventually([] { return seen().size() == 12; }));
    const std::vector<int32_t> values = seen();
    // Eleven entries of 1440 bytes leave less than one datagram's room in the 16 KiB ring.
    EXPECT_EQ(std::count(values.begin(), values.end(), 1400), 11);
    EXPECT_EQ(std::count(values.begin(), values.end(), NETC_ERR_NO_RESOURCE), 1);
    for (int i = 0; i < 11; ++i) {
        const uint8_t* data = nullptr;
        size_t length = 0;
        netc_endpoint from;
        ASSERT_EQ(netc_recvUdpWithBuf(id, &data, &length, &from), 1400);
        EXPECT_EQ(data[0], i);
        EXPECT_EQ(from.port, 24101);
        EXPECT_EQ(from.addr[3], 2);
    }
    const uint8_t* data = nullptr;
    size_t length = 0;
    netc_endpoint from;
    EXPECT_EQ(netc_recvUdpWithBuf(id, &data, &length, &from), NETC_ERR_EMPTY);
    // Room again: the ring wraps to its start.
    peer.SendTo("127.0.0.1", 24100, std::vector<uint8_t>(100, 0x55));
    ASSERT_TRUE(eventually([] { return seen().size() == 13; }));
    ASSERT_EQ(netc_recvUdpWithBuf(id, &data, &length, &from), 100);
    EXPECT_EQ(data[99], 0x55);
}

TEST_F(Udp, OversizedDatagramIsDetectedNotCut)
{
    const int id = Open(24200);
    UdpPeer peer("127.0.0.2", 24201);
    peer.SendTo("127.0.0.1", 24200, std::vector<uint8_t>(2000, 1));
    ASSERT_TRUE(eventually([] { return seen().size() == 1; }));
    EXPECT_EQ(seen()[0], NETC_ERR_TRUNCATED);
    const uint8_t* data = nullptr;
    size_t length = 0;
    netc_endpoint from;
    EXPECT_EQ(netc_recvUdpWithBuf(id, &data, &length, &from), NETC_ERR_EMPTY);
}

struct ShortCase {
    const char* name;
    uint32_t min_length;
    std::vector<size_t> dropped_lengths;
    std::vector<uint8_t> kept;
};

class ShortDatagrams : public Udp, public testing::WithParamInterface<ShortCase> {};

TEST_P(ShortDatagrams, NeverEnterTheRing)
{
    const int id = Open(24400, GetParam().min_length);
    ASSERT_GE(id, 0);
    UdpPeer peer("127.0.0.2", 24401);
    // Enough of them to fill the ring several times over if they were kept.
    for (int round = 0; round < 100; ++round) {
        for (size_t length : GetParam().dropped_lengths) {
            peer.SendTo("127.0.0.1", 24400, std::vector<uint8_t>(length, 0xEE));
        }
    }
    // On a loaded machine the kernel may drop the kept datagram when the junk before it has
    // filled the socket's buffer: it is sent again until it arrives, so it may arrive twice.
    for (int attempt = 0; attempt < 20 && seen().empty(); ++attempt) {
        peer.SendTo("127.0.0.1", 24400, GetParam().kept);
        eventually([] { return !seen().empty(); }, 250);
    }
    usleep(50000);  // a repeat still on its way
    const std::vector<int32_t> arrived = seen();
    ASSERT_FALSE(arrived.empty());
    const auto kept = static_cast<int32_t>(GetParam().kept.size());
    for (const int32_t each : arrived) EXPECT_EQ(each, kept);
    const uint8_t* data = nullptr;
    size_t length = 0;
    netc_endpoint from;
    for (size_t i = 0; i < arrived.size(); ++i) {
        ASSERT_EQ(netc_recvUdpWithBuf(id, &data, &length, &from), kept);
        EXPECT_EQ(std::vector<uint8_t>(data, data + length), GetParam().kept);
    }
    EXPECT_EQ(netc_recvUdpWithBuf(id, &data, &length, &from), NETC_ERR_EMPTY);
}

INSTANTIATE_TEST_SUITE_P(
    Minimums, ShortDatagrams,
    testing::Values(ShortCase{"BelowTheSocketsMinimum", 4, {0, 1, 2, 3}, {1, 2, 3, 4}},
                    ShortCase{"EmptyWhereNoMinimumIsSet", 0, {0}, {9}}),
    [](const testing::TestParamInfo<ShortCase>& info) { return info.param.name; });

TEST_F(Udp, MinimumNoDatagramCanReachIsRefused)
{
    EXPECT_EQ(Open(24500, NETC_MAX_DATAGRAM + 1), NETC_ERR_ARGUMENT);
}

TEST_F(Udp, SocketChangesHandsWithoutLosingADatagram)
{
    const int id = Open(24600);
    ASSERT_GE(id, 0);
    UdpPeer peer("127.0.0.2", 24601);
    peer.SendTo("127.0.0.1", 24600, {1});
    peer.SendTo("127.0.0.1", 24600, {2, 2});
    ASSERT_TRUE(eventually([] { return seen().size() == 2; }));
    ASSERT_EQ(read_next(id), std::vector<uint8_t>{1});  // the first reader took one

    netc_callbacks second;
    second.callback = record_handed;
    ASSERT_EQ(netc_setReader(id, 2, &second), 0);
    EXPECT_EQ(handed(), std::vector<int32_t>{2});  // told at once of the one still waiting
    peer.SendTo("127.0.0.1", 24600, {3});  // below the new reader's minimum
    peer.SendTo("127.0.0.1", 24600, {4, 4, 4});
    ASSERT_TRUE(eventually([] { return handed().size() == 2; }));
    EXPECT_EQ(handed(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(seen().size(), 2u);
    EXPECT_EQ(read_next(id), (std::vector<uint8_t>{2, 2}));
    EXPECT_EQ(read_next(id), (std::vector<uint8_t>{4, 4, 4}));
    EXPECT_EQ(read_next(id), std::vector<uint8_t>{});

    // Between readers nobody is called, and what arrives waits.
    ASSERT_EQ(netc_setReader(id, 1, nullptr), 0);
    peer.SendTo("127.0.0.1", 24600, {5});
    std::vector<uint8_t> waited;
    ASSERT_TRUE(eventually([&] { return !(waited = read_next(id)).empty(); }));
    EXPECT_EQ(waited, std::vector<uint8_t>{5});
    EXPECT_EQ(handed().size() + seen().size(), 4u);

    EXPECT_EQ(netc_setReader(id, NETC_MAX_DATAGRAM + 1, nullptr), NETC_ERR_ARGUMENT);
    EXPECT_EQ(netc_setReader(15, 1, nullptr), NETC_ERR_NOT_FOUND);
}

TEST_F(Udp, SendChecksDestinationAndArguments)
{
    const int id = Open(24300);
    UdpPeer peer("127.0.0.2", 24301);
    netc_endpoint v6;
    v6.family = NETC_FAMILY_IPV6;
    v6.port = 24301;
    v6.addr[15] = 1;
    const uint8_t byte = 7;
    EXPECT_EQ(netc_sendUdp(id, &byte, 1, &v6, 0), NETC_ERR_ARGUMENT);
    const netc_endpoint to = netc_ipv4(127, 0, 0, 2, 24301);
    EXPECT_EQ(netc_sendUdp(id, &byte, 0, &to, 0), NETC_ERR_ARGUMENT);
    EXPECT_EQ(netc_sendUdp(id, &byte, 1, &to, 1), NETC_ERR_ARGUMENT);
    EXPECT_EQ(netc_sendUdp(id, &byte, 1, &to, 0), 1);
    auto got = peer.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes, std::vector<uint8_t>{7});
    EXPECT_EQ(netc_sendUdp(15, &byte, 1, &to, 0), NETC_ERR_NOT_FOUND);
}

TEST_F(Udp, LoopbackIsInterfaceZero)
{
    netc_endpoint addresses[4];
    const int count = netc_getLocalAddr(0, NETC_FAMILY_IPV4, addresses, 4);
    ASSERT_GE(count, 1);
    char text[64];
    ASSERT_EQ(netc_ntop(&addresses[0], text, sizeof text), 0);
    EXPECT_STREQ(text, "127.0.0.1");
    EXPECT_EQ(netc_getLocalAddr(60, NETC_FAMILY_ANY, addresses, 4), NETC_ERR_NOT_FOUND);
}

struct TextCase {
    const char* input;
    const char* text;
};

class AddressText : public testing::TestWithParam<TextCase> {};

TEST_P(AddressText, WritesTheStackForm)
{
    netc_endpoint address;
    ASSERT_EQ(netc_pton(NETC_FAMILY_ANY, GetParam().input, &address), 0);
    char text[64];
    ASSERT_EQ(netc_ntop(&address, text, sizeof text), 0);
    EXPECT_STREQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Forms, AddressText,
                         testing::Values(TextCase{"192.168.0.10", "192.168.0.10"},
                                         TextCase{"::1", "::1"},
                                         TextCase{"fe80::abcd:1", "FE80::ABCD:1"},
                                         TextCase{"2001:db8:0:0:1:0:0:1", "2001:DB8::1:0:0:1"},
                                         TextCase{"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
                                         TextCase{"::ffff:1.2.3.4", "::FFFF:1.2.3.4"}));

TEST(AddressTextErrors, RefusesASmallBuffer)
{
    netc_endpoint address = netc_ipv4(192, 168, 100, 200, 0);
    char text[8];
    EXPECT_EQ(netc_ntop(&address, text, sizeof text), -1);
}

// ---- Operating-system layer -------------------------------------------------------------------

struct Item {
    rtp_md_msg_link link;
    int value;
};

TEST(Mailbox, DeliversInOrder)
{
    rtp_md_mailbox* box = nullptr;
    ASSERT_EQ(rtp_md_create_mailbox(&box), 0);
    Item a{{}, 1};
    Item b{{}, 2};
    rtp_md_send_mailbox(box, &a.link);
    rtp_md_send_mailbox(box, &b.link);
    rtp_md_msg_link* out = nullptr;
    ASSERT_EQ(rtp_md_recv_mailbox(box, &out), 0);
    EXPECT_EQ(reinterpret_cast<Item*>(out)->value, 1);
    ASSERT_EQ(rtp_md_try_recv_mailbox(box, &out), 0);
    EXPECT_EQ(reinterpret_cast<Item*>(out)->value, 2);
    EXPECT_EQ(rtp_md_try_recv_mailbox(box, &out), -1);
    rtp_md_delete_mailbox(box);
}

std::atomic<int> ticks{0};
void count_tick()
{
    ++ticks;
}

TEST(PeriodicTimer, CallsBackOnlyWhileRunning)
{
    ticks = 0;
    ASSERT_EQ(rtp_md_initialize(count_tick), 0);
    usleep(20000);
    EXPECT_EQ(ticks.load(), 0);
    rtp_md_start_periodic_timer();
    ASSERT_TRUE(eventually([] { return ticks.load() >= 3; }));
    rtp_md_stop_periodic_timer();
    usleep(10000);  // a tick already under way may still land
    const int stopped_at = ticks.load();
    usleep(20000);
    EXPECT_EQ(ticks.load(), stopped_at);
    EXPECT_EQ(rtp_md_finalize(), 0);
}

TEST(Tasks, RefuseMissingEntryAndRunWithoutRealTimeRights)
{
    rtp_md_task* task = nullptr;
    EXPECT_EQ(rtp_md_create_task(nullptr, [](void*) {}, nullptr, 10, 0), RTP_ERR_ARGUMENT);
    EXPECT_EQ(rtp_md_create_task(&task, nullptr, nullptr, 10, 0), RTP_ERR_ARGUMENT);
    std::atomic<bool> ran{false};
    ASSERT_EQ(rtp_md_create_task(&task, [](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); },
                                 &ran, 99, 1),
              0);
    EXPECT_EQ(rtp_md_delete_task(task), 0);
    EXPECT_TRUE(ran.load());
}

TEST(Random, DrawsDifferentValues)
{
    EXPECT_NE(rtp_md_random32() ^ rtp_md_random32(), 0u);
}

}  // namespace
