// The stack against real peers on their own addresses: the npm "rtpmidi" package (a Node peer
// of the standard network MIDI session protocol) and a second instance of our own stack. The
// stack refuses peers on its own interface addresses, so the test puts itself in one network
// namespace and the peer in another, joined by a veth pair; it needs root and skips otherwise.
#include "crateloom/rtpmidi/rmidi_main.h"
#include "crateloom/rtpmidi/rtp_midi_ses.h"
#include "crateloom/rtpmidi/tests/hex.h"
#include "crateloom/rtpmidi/tests/peer_process.h"
#include "crateloom/rtpmidi/tests/udp_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace peer_integration_test {
namespace {

// Guards received. on_receive appends to the list while the test thread polls it from inside
// eventually(), so every read and every clear takes this lock too.
std::mutex received_lock;
std::vector<std::string> received;

uint8_t on_receive(const uint8_t* bytes, int length)
{
    std::lock_guard<std::mutex> guard(received_lock);
    // The bytes are copied out as hex text, so an entry does not depend on the callback's buffer
    // once the call has returned, and a failed comparison prints readably.
    received.push_back(bin_to_hex(bytes, static_cast<size_t>(length)));
    return 0;
}

bool has_received(const std::string& fixture)
{
    std::lock_guard<std::mutex> guard(received_lock);
    // hex() brings the fixture into the form that bin_to_hex gives the stored messages. The match
    // is on one whole message and says nothing about order or count, which is why the steps of a
    // test use different notes.
    return std::find(received.begin(), received.end(), hex(fixture)) != received.end();
}

int put(int handle, const std::string& fixture)
{
    const auto bytes = hex_to_bin(fixture);
    return rmidi_PutMidiEvent(handle, bytes.data(), static_cast<int>(bytes.size()));
}

// Fixture for a stack in namespace A and a peer in namespace B. The order is fixed: build the
// link, move this thread into A, then start the stack; TearDown goes the other way. The link
// member outlives TearDown, and its destructor then removes the namespaces.
class PeerInNamespace : public testing::Test {
protected:
    void SetUp() override
    {
        if (!link.Create()) {
            GTEST_SKIP() << "needs root and network namespaces";
        }
        // Has to come before rmidi_InitModule: a socket belongs to the namespace of the thread
        // that creates it, and a new thread inherits its creator's. Started earlier, the stack
        // would sit in the machine's own namespace, out of reach of B.
        ASSERT_TRUE(link.EnterA());
        handle = rmidi_InitModule(on_receive);
        ASSERT_EQ(handle, 0);
        std::lock_guard<std::mutex> guard(received_lock);
        received.clear();
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp skipped or failed. The handle is then still -1
        // or a negative error, and there is no module to end.
        if (handle >= 0) {
            rmidi_EndModule(handle);
        }
        // Puts the thread back into its first namespace, so that the next test in this process
        // does not start from inside A.
        link.Leave();
    }

    netc_endpoint PeerB() const
    {
        netc_endpoint ep;
        netc_pton(NETC_FAMILY_IPV4, link.AddressB().c_str(), &ep);
        return ep;
    }

    NetnsLink link;
    int handle = -1;
};

// Two things are needed: the package directory under RTPMIDI_NODE_MODULES, a string literal joined
// to "/rtpmidi" at compile time, and a node command that the shell can find on the PATH.
bool node_peer_installed()
{
    return std::filesystem::exists(RTPMIDI_NODE_MODULES "/rtpmidi") &&
           std::system("command -v node >/dev/null 2>&1") == 0;
}

// The Node peer in namespace B, inviting the stack's listening slot.
PeerProcess start_node_peer(const NetnsLink& link)
{
    return PeerProcess({"ip", "netns", "exec", link.NameB(), "node", RTPMIDI_NODE_PEER_SCRIPT,
                        link.AddressA(), std::to_string(RMIDI_CONTROL_PORT), "5104"},
                       {"NODE_PATH=" RTPMIDI_NODE_MODULES});
}

// The Node peer on loopback, on an address that is not the stack's own: needs no root.
class NodePeerOnLoopback : public testing::Test {
protected:
    void SetUp() override
    {
        if (!node_peer_installed()) {
            GTEST_SKIP() << "Node peer not installed (crateloom/rtpmidi/tests/peer/install-peer.sh)";
        }
        handle = rmidi_InitModule(on_receive);
        ASSERT_EQ(handle, 0);
        const netc_endpoint peer = netc_ipv4(127, 0, 0, 2, kNodePort);
        ASSERT_EQ(rtp_midi_ses_AcceptPeer(handle, &peer), 0);
    }

    void TearDown() override
    {
        if (handle >= 0) {
            rmidi_EndModule(handle);
        }
    }

    // Used twice, and both must agree: in the endpoint the stack is told to accept, and on the
    // command line of the Node peer.
    static constexpr uint16_t kNodePort = 5104;
    int handle = -1;
};

TEST_F(NodePeerOnLoopback, NotesPlayedRightAfterTheDataPortOkAllArrive)
{
    // The peer plays its first note the moment our data-port 'O''K' arrives, then one a
    // millisecond up to 8 ms.
    const std::vector<std::string> notes = {"90 30 64", "90 31 64", "90 32 64", "90 33 64", "90 34 64",
                                            "90 35 64", "90 36 64", "90 37 64", "90 38 64"};
    // The race between the first note and the stack's switch to the connected state may go well
    // once by luck, so it is run three times against the same stack, each time with a fresh Node
    // process.
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        {
            std::lock_guard<std::mutex> guard(received_lock);
            // The comparison below is on the whole list, so notes of the previous trial have to go
            // first.
            received.clear();
        }
        PeerProcess node({"node", RTPMIDI_NODE_PEER_SCRIPT, "127.0.0.1", std::to_string(RMIDI_CONTROL_PORT),
                          std::to_string(kNodePort), "--bind", "127.0.0.2", "--play-at-once",
                          std::to_string(notes.size())},
                         {"NODE_PATH=" RTPMIDI_NODE_MODULES});
        ASSERT_TRUE(node.WaitFor("READY"));
        // Waits for the count of nine first. The exact comparison that follows then also catches a
        // wrong order, a changed note or a repeated one among what has arrived.
        EXPECT_TRUE(eventually([&] {
            std::lock_guard<std::mutex> guard(received_lock);
            return received.size() >= notes.size();
        }, 2000));
        {
            std::lock_guard<std::mutex> guard(received_lock);
            EXPECT_EQ(received, notes);
        }
        node.Say("QUIT");
        // The next trial invites the same slot, so the session of this one has to be gone first. A
        // failure here ends the test, since later trials would tell nothing.
        ASSERT_TRUE(eventually([&] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_LISTENING; }));
    }
}

TEST_F(PeerInNamespace, NodePeerInvitesAndMidiFlowsBothWays)
{
    if (!node_peer_installed()) {
        GTEST_SKIP() << "Node peer not installed (crateloom/rtpmidi/tests/peer/install-peer.sh)";
    }
    const netc_endpoint peer = PeerB();
    ASSERT_EQ(rtp_midi_ses_AcceptPeer(handle, &peer), 0);
    PeerProcess node = start_node_peer(link);
    ASSERT_TRUE(node.Running());
    ASSERT_TRUE(node.WaitFor("CONNECTED", 10000));
    // CONNECTED on the peer's stdout is the peer's view alone. The stack reaches its state on its
    // own threads, so it is polled before any MIDI is sent.
    ASSERT_TRUE(eventually([&] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_CONNECTED; }));

    node.Say("SEND 90 3C 64");
    EXPECT_TRUE(eventually([] { return has_received("90 3C 64"); }));
    // The opposite direction, checked through the peer's stdout. WaitFor discards the lines it
    // passes over, so the note has to be awaited before the System Exclusive message that is sent
    // after it.
    ASSERT_EQ(put(handle, "90 3E 50"), 0);
    EXPECT_TRUE(node.WaitFor("MIDI 90 3E 50"));
    ASSERT_EQ(put(handle, "F0 7D 01 02 03 F7"), 0);
    EXPECT_TRUE(node.WaitFor("MIDI F0 7D 01 02 03 F7"));

    node.Say("QUIT");
    EXPECT_TRUE(eventually([&] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_LISTENING; }));
}

TEST_F(PeerInNamespace, EmptyDatagramsFromTheNetworkKeepNoPeerOut)
{
    if (!node_peer_installed()) {
        GTEST_SKIP() << "Node peer not installed (crateloom/rtpmidi/tests/peer/install-peer.sh)";
    }
    const netc_endpoint peer = PeerB();
    ASSERT_EQ(rtp_midi_ses_AcceptPeer(handle, &peer), 0);
    // Any host may send them; kept, a few hundred would leave the slot deaf to invitations.
    auto junk = link.InB([&] { return std::make_unique<UdpPeer>(link.AddressB(), 5200); });
    // 400 datagrams before the peer even starts: an empty one to the control port and a two-byte
    // one to the data port in each round. FF FF is how a session packet opens, but this one ends
    // before the command.
    for (int i = 0; i < 200; ++i) {
        junk->SendTo(link.AddressA(), RMIDI_CONTROL_PORT, {});
        junk->SendTo(link.AddressA(), RMIDI_CONTROL_PORT + 1, {0xFF, 0xFF});
    }
    PeerProcess node = start_node_peer(link);
    ASSERT_TRUE(node.WaitFor("CONNECTED", 10000));
    ASSERT_TRUE(eventually([&] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_CONNECTED; }));
    // Now the session is up, and the empty datagrams go to the data port, where the note sent next
    // has to get through behind them.
    for (int i = 0; i < 200; ++i) {
        junk->SendTo(link.AddressA(), RMIDI_CONTROL_PORT + 1, {});
    }
    node.Say("SEND 90 3C 64");
    EXPECT_TRUE(eventually([] { return has_received("90 3C 64"); }));
    node.Say("QUIT");
    EXPECT_TRUE(eventually([&] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_LISTENING; }));
}

TEST_F(PeerInNamespace, TwoInstancesOfTheStackTalk)
{
    // Without the "sink" argument the echo peer returns each message. It prints READY after it has
    // accepted address A, so the invitation below finds a slot that is waiting for it.
    PeerProcess echo({"ip", "netns", "exec", link.NameB(), RTPMIDI_ECHO_PEER, link.AddressA()});
    ASSERT_TRUE(echo.WaitFor("READY"));
    const std::vector<uint8_t> b = link.BytesB();
    // The data port comes before the control port in this initializer, and is one above it.
    rmidi_peer_addr peer{{b[0], b[1], b[2], b[3]}, RMIDI_CONTROL_PORT + 1, RMIDI_CONTROL_PORT};
    ASSERT_EQ(rmidi_CreateSession(handle, &peer), 0);

    ASSERT_EQ(put(handle, "90 40 7F"), 0);
    EXPECT_TRUE(eventually([] { return has_received("90 40 7F"); }));
    ASSERT_EQ(put(handle, "F0 7D 10 20 30 F7"), 0);
    EXPECT_TRUE(eventually([] { return has_received("F0 7D 10 20 30 F7"); }));
    // Ends the session while the echo process still runs; echo is destroyed at the end of the
    // body, which closes its stdin and makes it leave its read loop.
    EXPECT_EQ(rmidi_DeleteSession(handle), 0);
}

}  // namespace
}  // namespace peer_integration_test
