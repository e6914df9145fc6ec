// RTP-MIDI sessions of the module against a plain UDP peer on 127.0.0.2, with a test clock so
// that deadlines, clock exchanges and play-out happen when the test moves time on. The clock
// starts just before the 32-bit millisecond wrap, so every deadline here crosses it.
#include "crateloom/rtpmidi/rtp_core.h"
#include "crateloom/rtpmidi/rtp_machdep.h"
#include "crateloom/rtpmidi/rtp_midi_clock.h"
#include "crateloom/rtpmidi/rtp_midi_main.h"
#include "crateloom/rtpmidi/rtp_midi_packet.h"
#include "crateloom/rtpmidi/rtp_netc.h"
#include "crateloom/rtpmidi/rtp_status.h"
#include "crateloom/rtpmidi/tests/hex.h"
#include "crateloom/rtpmidi/tests/udp_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace rtp_midi_session_test {
namespace {

// Data ports are one above the control ports on both sides; Params derives the local data port
// from the control port in the same way.
constexpr uint16_t kLocalRtp = 28005;
constexpr uint16_t kLocalRtcp = 28004;
constexpr uint16_t kPeerRtp = 29105;
constexpr uint16_t kPeerRtcp = 29104;
const char* const kPeer = "127.0.0.2";
const char* const kStack = "127.0.0.1";

// 256 ms before the 32-bit wrap. Atomic because the stack's threads read it while the test moves
// it on. Time stands still between two calls of Advance, so values computed from it can be
// compared exactly.
std::atomic<uint32_t> fake_now{0xFFFFFF00u};
uint32_t fake_tick()
{
    return fake_now.load();
}

// Guards codes and played, which the stack's callbacks fill while the test thread polls them.
std::mutex lock;
std::vector<int> codes;
std::vector<std::string> played;
// The write function and context that the stack hands to the in-port when it opens it. Write()
// goes through this, as an application would, so it works only after that open.
rmidi_write_binding binding;

// Keeps the event code alone. The session number is dropped, so the lists suit tests that run one
// session.
void on_event(int, int code, void*, int32_t)
{
    std::lock_guard<std::mutex> guard(lock);
    codes.push_back(code);
}

// While set, the out-port keeps the event task waiting inside its first write.
std::atomic<bool> hold_event_task{false};
// Tells the test that the event task really is inside out_write. Without it, a test could send its
// datagrams before the task was blocked.
std::atomic<bool> event_task_held{false};

int in_open(const rmidi_write_binding* b)
{
    binding = *b;
    return 0;
}
int ok() { return 0; }
int out_write(const uint8_t* bytes, size_t length, void*)
{
    {
        // The lock is released before the wait below. Held throughout, it would block Played(),
        // Saw() and Count() in the test thread for as long as the task is kept waiting.
        std::lock_guard<std::mutex> guard(lock);
        played.push_back(bin_to_hex(bytes, length));
    }
    if (hold_event_task.load()) {
        event_task_held = true;
        // Bounded at 10 seconds, so that a test which fails before clearing the flag does not hang
        // the run.
        eventually([] { return !hold_event_task.load(); }, 10000);
        event_task_held = false;
    }
    return 0;
}

// Bytes waiting in the kernel for the UDP socket bound to `port`, from /proc/net/udp; -1 when
// there is no such socket.
long kernel_queue(uint16_t port)
{
    std::ifstream table("/proc/net/udp");
    std::string line;
    // The first line of the table is its heading.
    std::getline(table, line);
    while (std::getline(table, line)) {
        unsigned local_port = 0;
        unsigned long tx = 0;
        unsigned long rx = 0;
        // The port is printed in hex after the address: 28005 appears as 6D65. Skipped fields do
        // not count in sscanf's result, so 3 means that the port and both queue sizes were read.
        if (std::sscanf(line.c_str(), " %*d: %*8s:%4X %*s %*s %lX:%lX", &local_port, &tx, &rx) == 3 &&
            local_port == port) {
            return static_cast<long>(rx);
        }
    }
    // Kept apart from 0, so a socket that is missing is not mistaken for one that has been read
    // empty.
    return -1;
}

const rtp_midi_inport_ops in_port{nullptr, in_open, ok};
// Both write slots lead to out_write, so whatever goes out through either is recorded in one list,
// in the order it was played.
const rtp_midi_outport_ops out_port{nullptr, ok, ok, out_write, out_write};

class MidiSession : public testing::Test {
protected:
    void SetUp() override
    {
        // The test clock is set and installed before any module starts; a deadline taken from the
        // real clock would never match the times the tests advance to.
        fake_now = 0xFFFFFF00u;
        rtp_md_set_tick_source(fake_tick);
        ASSERT_EQ(netc_initModule(), 0);
        ASSERT_EQ(rtp_InitModule(), 0);
        ASSERT_EQ(rtp_midi_InitModule(), 0);
        std::lock_guard<std::mutex> guard(lock);
        codes.clear();
        played.clear();
        binding = rmidi_write_binding{};
    }

    void TearDown() override
    {
        // Releases an event task that a failed test may have left waiting, so that ending the
        // module does not have to sit out its wait.
        hold_event_task = false;
        EXPECT_EQ(rtp_midi_EndModule(), 0);
        rtp_EndModule();
        netc_endModule();
        // Comes after the modules have ended, so that the clock does not change under a running
        // stack.
        rtp_md_set_tick_source(nullptr);
    }

    rtp_midi_session_params Params(int32_t protocol, uint16_t local_rtcp = kLocalRtcp) const
    {
        rtp_midi_session_params p;
        p.protocol = protocol;
        p.ssrc = 0xCAFE0001;
        p.callback = on_event;
        p.in_port = &in_port;
        p.out_port = &out_port;
        p.local_address.family = NETC_FAMILY_IPV4;
        p.local_rtcp_port = local_rtcp;
        p.local_rtp_port = static_cast<uint16_t>(local_rtcp + 1);
        p.peer_address = netc_ipv4(127, 0, 0, 2, 0);
        p.peer_rtp_port = kPeerRtp;
        p.peer_rtcp_port = kPeerRtcp;
        return p;
    }

    // Creates a session that receives with a delay of 10 ms and sends every 4 ms. Tests that
    // follow it rely on both: Advance(4) brings out a packet, Advance(10) plays a message that was
    // on time. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    int Start(int32_t protocol)
    {
        const rtp_midi_session_params p = Params(protocol);
        const int id = rtp_midi_CreateSession(&p);
        EXPECT_GE(id, 0);
        EXPECT_EQ(rtp_midi_RecvStart(id, 10, 0, 0), 0);
        EXPECT_EQ(rtp_midi_SendStart(id, 4), 0);
        return id;
    }

    static void Advance(uint32_t ms) { fake_now += ms; }

    static bool Saw(int code)
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::count(codes.begin(), codes.end(), code) > 0;
    }

    static int Count(int code)
    {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

    // Returns a copy made under the lock, so the caller can compare it while the stack goes on
    // playing.
    static std::vector<std::string> Played()
    {
        std::lock_guard<std::mutex> guard(lock);
        return played;
    }

    // ts is in the sender's units, 32 per millisecond for RTP_MIDI_PROTOCOL_VELTRANE and 10 for
    // RTP_MIDI_PROTOCOL_APPLEMND.
    struct Sent {
        uint16_t seq;
        uint32_t ts;
        std::string payload;
    };
    // The peer sends the packets in order; waits until the session has taken the last.
    static bool PeerSends(const UdpPeer& data, int id, const std::vector<Sent>& packets)
    {
        for (const Sent& p : packets) {
            data.SendTo(kStack, kLocalRtp, Packet(p.seq, p.ts, p.payload));
        }
        // The list must not be empty. True means that the session has taken the last packet in,
        // not that its messages have been played; that needs the clock to move.
        return eventually([&] { return Status(id).last_seq == packets.back().seq; });
    }

    // Moves the clock on and waits until `count` messages have played; returns what has.
    static std::vector<std::string> PlayedAfter(uint32_t ms, size_t count)
    {
        Advance(ms);
        // The result is not looked at: on a timeout the caller's comparison shows what did play.
        eventually([&] { return Played().size() >= count; });
        return Played();
    }

    // Hands the bytes to the stack in one write and returns its status. Sending happens later,
    // once the send interval has passed.
    static int Write(const std::string& fixture)
    {
        const auto bytes = hex_to_bin(fixture);
        size_t taken = 0;
        return binding.write(binding.context, bytes.data(), bytes.size(), &taken);
    }

    static rtp_midi_session_status Status(int id)
    {
        rtp_midi_session_status status{};
        EXPECT_EQ(rtp_midi_GetSessionStatus(id, &status), 0);
        return status;
    }

    // Version 2 and payload type 97 (80 61), then the sequence number and timestamp high byte
    // first, then SSRC 11223344, the one the control and clock packets here use as well. The
    // payload starts at byte 12.
    static std::vector<uint8_t> Packet(uint16_t seq, uint32_t ts, const std::string& payload)
    {
        std::vector<uint8_t> p = hex_to_bin("80 61");
        const auto rest = hex_to_bin(payload);
        p.push_back(static_cast<uint8_t>(seq >> 8));
        p.push_back(static_cast<uint8_t>(seq));
        for (int shift = 24; shift >= 0; shift -= 8) {
            p.push_back(static_cast<uint8_t>(ts >> shift));
        }
        const auto ssrc = hex_to_bin("11223344");
        p.insert(p.end(), ssrc.begin(), ssrc.end());
        p.insert(p.end(), rest.begin(), rest.end());
        return p;
    }
};

TEST_F(MidiSession, CreationChecksArgumentsAndRoom)
{
    rtp_midi_session_params p = Params(RTP_MIDI_PROTOCOL_APPLEMND);
    p.ssrc = 0;
    EXPECT_EQ(rtp_midi_CreateSession(&p), RTP_MIDI_ERR_ARGUMENT);
    // Starts again from good parameters each time, so that every refusal has one wrong field as
    // its cause.
    p = Params(RTP_MIDI_PROTOCOL_VELTRANE);
    p.transport = 2;
    EXPECT_EQ(rtp_midi_CreateSession(&p), RTP_MIDI_ERR_ARGUMENT);
    p = Params(RTP_MIDI_PROTOCOL_VELTRANE);
    p.callback = nullptr;
    EXPECT_EQ(rtp_midi_CreateSession(&p), RTP_MIDI_ERR_ARGUMENT);
    EXPECT_EQ(rtp_midi_CreateSession(nullptr), RTP_MIDI_ERR_ARGUMENT);
    // Room for four sessions. Each takes its own pair of ports on both sides, the fourth 28010 and
    // 28011 locally, so they do not clash with one another.
    for (int i = 0; i < 4; ++i) {
        p = Params(RTP_MIDI_PROTOCOL_VELTRANE, static_cast<uint16_t>(kLocalRtcp + 2 * i));
        p.peer_rtp_port = static_cast<uint16_t>(kPeerRtp + 2 * i);
        p.peer_rtcp_port = static_cast<uint16_t>(kPeerRtcp + 2 * i);
        EXPECT_GE(rtp_midi_CreateSession(&p), 0) << i;
    }
    // Local ports 28014 and 28015 are not used by the four above, so what refuses this session is
    // the lack of room.
    p = Params(RTP_MIDI_PROTOCOL_VELTRANE, kLocalRtcp + 10);
    EXPECT_EQ(rtp_midi_CreateSession(&p), RTP_MIDI_ERR_NO_ROOM);
}

TEST_F(MidiSession, StartAndStopStates)
{
    const rtp_midi_session_params p = Params(RTP_MIDI_PROTOCOL_VELTRANE);
    const int id = rtp_midi_CreateSession(&p);
    ASSERT_GE(id, 0);
    // Stopping what was not started is an error of state, and so is starting twice, further down;
    // neither is passed over silently.
    EXPECT_EQ(rtp_midi_SendStop(id), RTP_MIDI_ERR_STATE);
    EXPECT_EQ(rtp_midi_RecvStart(id, 10, 2, 0), RTP_MIDI_ERR_ARGUMENT);
    EXPECT_EQ(rtp_midi_SendStart(id, -1), RTP_MIDI_ERR_ARGUMENT);
    ASSERT_EQ(rtp_midi_SendStart(id, 4), 0);
    // A send interval of 4 gives a keep-alive period of 200, while 250 is taken over as it is, so
    // the short interval is raised and the long one kept.
    EXPECT_EQ(Status(id).keepalive_period, 200u);
    EXPECT_EQ(rtp_midi_SendStart(id, 4), RTP_MIDI_ERR_STATE);
    ASSERT_EQ(rtp_midi_SendStop(id), 0);
    ASSERT_EQ(rtp_midi_SendStart(id, 250), 0);
    EXPECT_EQ(Status(id).keepalive_period, 250u);
    EXPECT_EQ(rtp_midi_DeleteSession(id), 0);
    // The id is no longer valid after the first deletion, and a second one reports that.
    EXPECT_EQ(rtp_midi_DeleteSession(id), RTP_MIDI_ERR_SESSION);
}

TEST_F(MidiSession, SilentPeerIsReportedAcrossTheTickWrap)
{
    Start(RTP_MIDI_PROTOCOL_VELTRANE);
    Advance(29990);
    // Real time, not test time. The clock already stands at 29990 ms; the pause gives the stack's
    // threads a chance to report too early, which the next check would show.
    usleep(20000);
    EXPECT_FALSE(Saw(RTP_MIDI_EV_PEER_SILENT));
    // Exactly 30 seconds of silence since the start, with the wrap after the first 256 ms. A plain
    // comparison of ticks would report at the wrong time.
    Advance(10);
    ASSERT_TRUE(eventually([] { return Count(RTP_MIDI_EV_PEER_SILENT) == 1; }));
    // The silence is reported again after another 5 seconds, not once for good.
    Advance(5000);
    EXPECT_TRUE(eventually([] { return Count(RTP_MIDI_EV_PEER_SILENT) == 2; }));
}

// midi is what the application writes; payload is what must follow the 12-byte RTP header on the
// wire.
struct HeaderCase {
    const char* name;
    std::string midi;
    std::string payload;
};

class PayloadBuilding : public MidiSession, public testing::WithParamInterface<HeaderCase> {};

TEST_P(PayloadBuilding, FramesTheQueueIntoOnePacket)
{
    // Bound before the session starts, so no packet goes out while nobody listens.
    UdpPeer data(kPeer, kPeerRtp);
    Start(RTP_MIDI_PROTOCOL_VELTRANE);
    ASSERT_EQ(Write(GetParam().midi), 0);
    Advance(4);
    // The session sends other datagrams to this port too; the filter passes over them.
    auto packet = data.ReceiveMatching(is_rtp_midi);
    ASSERT_TRUE(packet);
    EXPECT_EQ(bin_to_hex(packet->bytes.data() + 12, packet->bytes.size() - 12),
              hex(GetParam().payload));
}

// 0x20 marks a delta time before the first command, and the low four bits give the list's length
// up to 15. Four bytes give 24; three notes and a program change make 4 + 4 + 4 + 3 = 15, so 2F.
// Sixteen no longer fit: 0x80 is added and the length moves into the next byte, A0 10. In the last
// case the input leaves out the second status byte, and the list carries it again, eight bytes in
// all, hence 28.
INSTANTIATE_TEST_SUITE_P(
    Headers, PayloadBuilding,
    testing::Values(HeaderCase{"SingleNoteOn", "90 40 7F", "24 00 90 40 7F"},
                    HeaderCase{"FifteenBytesKeepTheShortHeader", "90 40 7F 90 41 7F 90 42 7F C0 05",
                               "2F 00 90 40 7F 00 90 41 7F 00 90 42 7F 00 C0 05"},
                    HeaderCase{"SixteenBytesTakeTheLongHeader",
                               "90 40 7F 90 41 7F 90 42 7F 90 43 7F",
                               "A0 10 00 90 40 7F 00 90 41 7F 00 90 42 7F 00 90 43 7F"},
                    HeaderCase{"RunningStatusSetsP", "90 40 7F 41 7F",
                               "28 00 90 40 7F 00 90 41 7F"}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST_F(MidiSession, PacketsAfterTheFirstCarryTheJournal)
{
    UdpPeer data(kPeer, kPeerRtp);
    Start(RTP_MIDI_PROTOCOL_VELTRANE);
    ASSERT_EQ(Write("90 3C 64"), 0);
    Advance(4);
    auto first = data.ReceiveMatching(is_rtp_midi);
    ASSERT_TRUE(first);
    // Bytes 2 and 3 are the sequence number of the first packet, which the second one's journal
    // must name as its checkpoint.
    const std::string checkpoint = bin_to_hex(first->bytes.data() + 2, 2);
    // The journal expected next starts with 20 and the checkpoint, then the channel part 00 07 08
    // 01 F1 3C 64. Its 07 counts all seven of those bytes, its own header included; 01 is the
    // number of notes and 3C 64 the note with its velocity.
    ASSERT_EQ(Write("90 3E 64"), 0);
    Advance(4);
    auto second = data.ReceiveMatching(is_rtp_midi);
    ASSERT_TRUE(second);
    // J = 1; the journal holds the first packet's note: checkpoint, channel 0, chapter N.
    EXPECT_EQ(bin_to_hex(second->bytes.data() + 12, second->bytes.size() - 12),
              hex("64 00 90 3E 64  20 " + checkpoint + " 00 07 08 01 F1 3C 64"));
}

TEST_F(MidiSession, JournalThatDoesNotFitIsTrimmed)
{
    UdpPeer data(kPeer, kPeerRtp);
    Start(RTP_MIDI_PROTOCOL_VELTRANE);
    size_t sent = 0;
    // Sends until `total` notes went out; no packet may exceed 1212 bytes.
    auto drain = [&](size_t total) {
        // A channel's 128 notes take 512 bytes as a list and may be spread over several packets,
        // one per send interval, so this goes by the notes counted and not by the packets.
        while (sent < total) {
            Advance(4);
            auto packet = data.ReceiveMatching(is_rtp_midi);
            ASSERT_TRUE(packet);
            EXPECT_LE(packet->bytes.size(), 1212u);
            rtp_midi_payload_frame frame;
            ASSERT_EQ(rtp_midi_member_MakePayloadFrame(packet->bytes.data(),
                                                       packet->bytes.size(), &frame), 0);
            sent += frame.len / 4;  // delta time and three bytes per note
        }
    };
    // 128 sounding notes on each of six channels: the journal alone would pass 1200 bytes.
    for (int ch = 0; ch < 6; ++ch) {
        std::string notes;
        for (int note = 0; note < 128; ++note) {
            notes += bin_to_hex(std::vector<uint8_t>{static_cast<uint8_t>(0x90 | ch),
                                                     static_cast<uint8_t>(note), 0x40}) + " ";
        }
        ASSERT_EQ(Write(notes), 0);
        // The total is cumulative: 128, 256 and so on to 768. Each channel is sent out completely
        // before the next is written, so later packets have the earlier channels in their journal.
        drain(128u * static_cast<size_t>(ch + 1));
    }
    // At two bytes per note the journal would need 6 * 128 * 2 = 1536 bytes. Trimming shortens the
    // journal and takes no note out of the command lists.
    EXPECT_EQ(sent, 6u * 128u);
    EXPECT_TRUE(Saw(RTP_MIDI_EV_JOURNAL_TRIMMED));
}

// A System Exclusive message of 1 KB leaves chapter X longer than the system journal's LENGTH can
// say; the next packet, small as it is, must trim that journal rather than go out with a broken
// one that the peer drops whole.
TEST_F(MidiSession, SysExLongerThanTheJournalCanHoldIsTrimmedBeforeTheNextPacket)
{
    UdpPeer data(kPeer, kPeerRtp);
    Start(RTP_MIDI_PROTOCOL_VELTRANE);
    // Sends `midi`; the command list of the packet that carries it, when that packet frames.
    auto next = [&](const std::string& midi) -> std::string {
        // One write and one interval per call, so each message gets a packet of its own. Failure
        // is returned as a text, since a lambda with a result cannot use ASSERT.
        EXPECT_EQ(Write(midi), 0);
        Advance(4);
        auto packet = data.ReceiveMatching(is_rtp_midi);
        rtp_midi_payload_frame frame;
        if (!packet || rtp_midi_member_MakePayloadFrame(packet->bytes.data(),
                                                        packet->bytes.size(), &frame) != 0) {
            return "no packet that frames";
        }
        return bin_to_hex(frame.list, frame.len);
    };
    next("90 3C 64");  // the checkpoint
    std::string sysex = "F0";
    // With F0 and F7 the message is 1024 bytes long.
    for (int i = 0; i < 1022; ++i) {
        sysex += " 6D";
    }
    // This packet still frames, because the message is in its command list and enters the journal
    // from the following packet on.
    EXPECT_NE(next(sysex + " F7"), "no packet that frames");
    // The exact list is checked: trimming must leave the new note as it was.
    EXPECT_EQ(next("90 3E 64"), hex("00 90 3E 64"));
    EXPECT_TRUE(Saw(RTP_MIDI_EV_JOURNAL_TRIMMED));
}

TEST_F(MidiSession, LossIsRepairedFromThePeersJournal)
{
    UdpPeer data(kPeer, kPeerRtp);
    const int id = Start(RTP_MIDI_PROTOCOL_VELTRANE);
    data.SendTo(kStack, kLocalRtp, Packet(1, 5000, "24 00 90 3C 64"));
    // Waits for packet 1 before sending 3, so that the gap is seen against a known position.
    ASSERT_TRUE(eventually([&] { return Status(id).last_seq == 1; }));
    // Packet 2 (90 3E 50) is lost; packet 3's journal holds both notes since checkpoint 1.
    data.SendTo(kStack, kLocalRtp,
                Packet(3, 5064, "64 00 90 40 7F  20 0001 00 09 08 02 F1 3C 64 3E 50"));
    ASSERT_TRUE(eventually([&] { return Status(id).last_seq == 3; }));
    // Past both due times: packet 1 is due after 10 ms and packet 3, stamped 64 units later, after
    // 12.
    Advance(20);
    ASSERT_TRUE(eventually([] { return Played().size() == 3; }));
    // 3C is in the journal as well but was received in packet 1, so it is not played twice. The
    // recovered 3E comes before packet 3's own note, as it would have without the loss.
    EXPECT_EQ(Played(), (std::vector<std::string>{hex("90 3C 64"), hex("90 3E 50"),
                                                  hex("90 40 7F")}));
    EXPECT_EQ(Count(RTP_MIDI_EV_LOSS_RECOVERED), 1);
    EXPECT_EQ(Count(RTP_MIDI_EV_LOSS_UNRECOVERED), 0);
}

TEST_F(MidiSession, SysExFromAPeerWithoutJournalNeverStalls)
{
    UdpPeer data(kPeer, kPeerRtp);
    const int id = Start(RTP_MIDI_PROTOCOL_VELTRANE);
    // 600 segments of 64 bytes: twice what the System Exclusive pool holds at once.
    std::string segment = "F0";
    // F0, 62 data bytes and F7 make 64 bytes. With the delta time in front the list is 65 long,
    // which is the 41 in the payload header.
    for (int i = 0; i < 62; ++i) {
        segment += " 11";
    }
    segment += " F7";
    const std::string payload = "B0 41 00 " + segment;  // long header, LEN 65
    constexpr uint16_t kPackets = 600;
    for (uint16_t seq = 1; seq <= kPackets; ++seq) {
        data.SendTo(kStack, kLocalRtp, Packet(seq, 5000, payload));
        // Twenty packets at a time: the first wait sees them received, the advance of 20 ms makes
        // them due, and the second wait sees them played and thus the session ready for more. Sent
        // in one go, they could overflow buffers for reasons this test is not about.
        if (seq % 20 == 0) {
            ASSERT_TRUE(eventually([&] { return Status(id).last_seq == seq; })) << seq;
            Advance(20);
            ASSERT_TRUE(eventually([&] { return Played().size() == seq; })) << seq;
        }
    }
    EXPECT_EQ(Count(RTP_MIDI_EV_RECEIVE_QUEUE_FULL), 0);
    EXPECT_EQ(Count(RTP_MIDI_EV_RECEIVE_ERROR), 0);
}

TEST_F(MidiSession, MalformedJournalDropsThePacket)
{
    UdpPeer data(kPeer, kPeerRtp);
    const int id = Start(RTP_MIDI_PROTOCOL_VELTRANE);
    // Sequence number 2 is left out on purpose, so packet 3 arrives after a gap, where its journal
    // matters.
    data.SendTo(kStack, kLocalRtp, Packet(1, 5000, "24 00 90 3C 64"));
    ASSERT_TRUE(eventually([&] { return Status(id).last_seq == 1; }));
    // The channel journal claims 32 bytes that the packet does not hold.
    data.SendTo(kStack, kLocalRtp, Packet(3, 5064, "64 00 90 40 7F  20 0001 00 20 08 01 F1 3E 50"));
    data.SendTo(kStack, kLocalRtp, Packet(4, 5128, "24 00 90 41 7F"));
    ASSERT_TRUE(eventually([&] { return Status(id).last_seq == 4; }));
    Advance(20);
    ASSERT_TRUE(eventually([] { return Played().size() == 2; }));
    // 90 40 7F is missing although packet 3's command list is sound: a bad journal costs the whole
    // packet. Packet 4 has no journal and plays normally, so the session is not held up.
    EXPECT_EQ(Played(), (std::vector<std::string>{hex("90 3C 64"), hex("90 41 7F")}));
}

TEST_F(MidiSession, WriteIsRefusedOnceSendingStops)
{
    const int id = Start(RTP_MIDI_PROTOCOL_VELTRANE);
    ASSERT_EQ(rtp_midi_SendStop(id), 0);
    // The binding from the in-port is still in the application's hands after the stop, so a late
    // write has to get an error back.
    EXPECT_EQ(Write("90 40 7F"), RTP_MIDI_ERR_STATE);
}

TEST_F(MidiSession, ReceivedMessagesPlayOutAtTheirTimeInListOrder)
{
    UdpPeer data(kPeer, kPeerRtp);
    const int id = Start(RTP_MIDI_PROTOCOL_VELTRANE);
    const uint32_t ts = 5000;
    // The first packet fixes the offset: play-out is 10 ms (320 units) after arrival.
    data.SendTo(kStack, kLocalRtp, Packet(1, ts, "24 00 90 40 7F"));
    // Waits until the first packet has been taken, because the offset it fixes decides when
    // everything after it is due.
    ASSERT_TRUE(eventually([&] { return Status(id).recv_state == 2; }));
    // 64 units (2 ms) later in the sender's time, then a message 3200 units (100 ms) on.
    data.SendTo(kStack, kLocalRtp, Packet(2, ts + 64, "29 00 90 41 7F 99 00 90 42 7F"));
    ASSERT_TRUE(eventually([&] { return Status(id).last_seq == 2; }));
    // A pause in real time, so that a message played too early would have shown up by the next
    // line.
    usleep(20000);
    EXPECT_TRUE(Played().empty());
    // Makes two messages due: the first after 10 ms, the second, 64 units later, after 12. The
    // third has delta time 99 00, which is 0x19 * 128 = 3200 units, so it is due at 112 ms.
    Advance(12);
    ASSERT_TRUE(eventually([] { return Played().size() == 2; }));
    // Time for the third message to appear wrongly before the list is compared.
    usleep(20000);
    EXPECT_EQ(Played(), (std::vector<std::string>{hex("90 40 7F"), hex("90 41 7F")}));
    Advance(100);
    ASSERT_TRUE(eventually([] { return Played().size() == 3; }));
    EXPECT_EQ(Played()[2], hex("90 42 7F"));
}

TEST_F(MidiSession, PacketStampedFarAheadHoldsNothingBack)
{
    UdpPeer data(kPeer, kPeerRtp);
    const int id = Start(RTP_MIDI_PROTOCOL_VELTRANE);
    const uint32_t ts = 5000;
    // 1 << 30 units are more than nine hours at 32 kHz. Such a time is taken as due at once, but
    // the message still waits its turn behind the first one. Kept as stamped, it would block the
    // third for those hours.
    ASSERT_TRUE(PeerSends(data, id, {{1, ts, "24 00 90 40 7F"},  // due 10 ms on
                                     {2, ts + (1u << 30), "24 00 90 41 7F"},
                                     {3, ts + 64, "24 00 90 42 7F"}}));  // due 12 ms on
    // The round that plays the first two stops at the third, which keeps its own time.
    EXPECT_EQ(PlayedAfter(10, 2), (std::vector<std::string>{hex("90 40 7F"), hex("90 41 7F")}));
    // 64 units are 2 ms at 32 units per millisecond, so the third is due 12 ms after the start and
    // not with the other two.
    EXPECT_EQ(PlayedAfter(2, 3),
              (std::vector<std::string>{hex("90 40 7F"), hex("90 41 7F"), hex("90 42 7F")}));
}

TEST_F(MidiSession, AppleMidiBeforeTheFirstClockExchangePlaysOnArrival)
{
    UdpPeer data(kPeer, kPeerRtp);
    const int id = Start(RTP_MIDI_PROTOCOL_APPLEMND);
    // Half a second ahead of this side's clock: without a clock exchange the offset means nothing.
    ASSERT_TRUE(PeerSends(data, id, {{1, fake_now.load() * 10 + 5000, "24 00 90 40 7F"}}));
    // 4 ms are less than the receive delay of 10, so the message did not wait for a play-out time.
    EXPECT_EQ(PlayedAfter(4, 1), std::vector<std::string>{hex("90 40 7F")});

    // Once the peer's clock is known, its timestamps are kept: due 10 and 20 ms on.
    data.SendTo(kStack, kLocalRtp, hex_to_bin("FFFF 'CK' 11223344 [00 000000] [00000000 00001000] "
                                              "[00000000 00000000] [00000000 00000000]"));
    // The offset is this side's time, in units of 0.1 ms, minus the peer's. Waiting for it
    // matters: packets sent before it was set would again be played on arrival.
    const uint32_t offset = fake_now.load() * 10 - 0x1000;
    ASSERT_TRUE(eventually([&] { return Status(id).clock_offset == offset; }));
    // Sender time 0x1000 equals the present moment here, so the delay alone puts the first note 10
    // ms on; 100 units more add another 10 ms to the second.
    ASSERT_TRUE(PeerSends(data, id, {{2, 0x1000, "24 00 90 41 7F"},
                                     {3, 0x1000 + 100, "24 00 90 42 7F"}}));
    EXPECT_EQ(PlayedAfter(10, 2), (std::vector<std::string>{hex("90 40 7F"), hex("90 41 7F")}));
    EXPECT_EQ(PlayedAfter(10, 3),
              (std::vector<std::string>{hex("90 40 7F"), hex("90 41 7F"), hex("90 42 7F")}));
}

TEST_F(MidiSession, SequenceJumpsAndRepeatsOnReceive)
{
    UdpPeer data(kPeer, kPeerRtp);
    const int id = Start(RTP_MIDI_PROTOCOL_VELTRANE);
    // Payload 20 is a header with an empty list and no journal: the packet moves the sequence on
    // and plays nothing.
    data.SendTo(kStack, kLocalRtp, Packet(10, 0, "20"));
    data.SendTo(kStack, kLocalRtp, Packet(11, 0, "20"));
    ASSERT_TRUE(eventually([&] { return Status(id).last_seq == 11; }));
    data.SendTo(kStack, kLocalRtp, Packet(11, 0, "20"));  // repeated: dropped silently
    data.SendTo(kStack, kLocalRtp, Packet(112, 0, "20"));  // 101 ahead, no journal
    // Packet 112 was sent after the repeated 11, so once it has been taken the repeat has been
    // dealt with too, and the counts are final.
    ASSERT_TRUE(eventually([&] { return Status(id).last_seq == 112; }));
    EXPECT_EQ(Count(RTP_MIDI_EV_SEQUENCE_JUMP), 1);
    // Without a journal in the packet the gap cannot be repaired, so the loss is reported along
    // with the jump.
    EXPECT_EQ(Count(RTP_MIDI_EV_LOSS_UNRECOVERED), 1);
}

TEST_F(MidiSession, AppleClockExchangeSetsThenSmoothsTheOffset)
{
    UdpPeer data(kPeer, kPeerRtp);
    const int id = Start(RTP_MIDI_PROTOCOL_APPLEMND);
    const uint32_t now = fake_now.load() * 10;  // 10 kHz timestamps
    const auto ck0 = hex_to_bin("FFFF 'CK' 11223344 [00 000000] [00000000 00001000] "
                                "[00000000 00000000] [00000000 00000000]");
    // 35 bytes instead of 36. A clock packet that is cut short must get no answer; since nothing
    // marks the absence of one, the test listens for 100 ms of real time.
    auto truncated = ck0;
    truncated.pop_back();
    data.SendTo(kStack, kLocalRtp, truncated);
    EXPECT_FALSE(data.ReceiveMatching([](const Datagram& d) { return is_control(d, 'C', 'K') &&
                                                                     d.bytes[8] == 1; }, 100));
    data.SendTo(kStack, kLocalRtp, ck0);
    auto answer = data.ReceiveMatching([](const Datagram& d) { return is_control(d, 'C', 'K') &&
                                                                      d.bytes[8] == 1; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(bin_to_hex(answer->bytes.data() + 4, 5), hex("CAFE0001 01"));
    // Bytes 24 to 27 are the low half of timestamp 2, this side's time. It can be compared exactly
    // because the test clock stands still.
    EXPECT_EQ(bin_to_hex(answer->bytes.data() + 24, 4), bin_to_hex(hex_to_bin(
        [&] { char t[16]; std::snprintf(t, sizeof t, "%08X", now); return std::string(t); }())));
    ASSERT_TRUE(eventually([&] { return Status(id).clock_offset == now - 0x1000; }));

    // A later sample 5000 units away moves the offset by a limited step.
    const uint32_t before = Status(id).clock_offset;
    auto ck2 = hex_to_bin("FFFF 'CK' 11223344 [02 000000] [00000000 00000000] "
                          "[00000000 00000000] [00000000 00000000]");
    // Wraps below zero, to 0xFFFFFC78. The new sample, now - t3, is then exactly 5000 above the
    // offset set before. It goes into bytes 32 to 35, the low half of timestamp 3.
    const uint32_t t3 = 0x1000 - 5000;
    ck2[32] = static_cast<uint8_t>(t3 >> 24);
    ck2[33] = static_cast<uint8_t>(t3 >> 16);
    ck2[34] = static_cast<uint8_t>(t3 >> 8);
    ck2[35] = static_cast<uint8_t>(t3);
    data.SendTo(kStack, kLocalRtp, ck2);
    ASSERT_TRUE(eventually([&] { return Status(id).clock_offset != before; }));
    // The difference of 5000 is capped at 1000 and a sixteenth of that is taken, so the offset
    // moves by 62. One odd sample cannot throw the play-out times.
    EXPECT_EQ(Status(id).clock_offset, rtp_midi_clock_NextAppleOffset(before, now - t3));
}

TEST_F(MidiSession, AppleClockFromA64BitPeerIsEchoedWhole)
{
    UdpPeer data(kPeer, kPeerRtp);
    const int id = Start(RTP_MIDI_PROTOCOL_APPLEMND);
    const uint32_t now = fake_now.load() * 10;
    // A peer whose clock counts from an epoch: timestamp 1 lies far above 2^32.
    data.SendTo(kStack, kLocalRtp, hex_to_bin("FFFF 'CK' 11223344 [00 000000] [0001D2C3 00001000] "
                                              "[00000000 00000000] [00000000 00000000]"));
    auto answer = data.ReceiveMatching([](const Datagram& d) { return is_control(d, 'C', 'K') &&
                                                                      d.bytes[8] == 1; });
    ASSERT_TRUE(answer);
    // The peer gets both halves of its own timestamp back. Cut to 32 bits, the echo would not be
    // the time the peer had sent.
    EXPECT_EQ(bin_to_hex(answer->bytes.data() + 12, 8), hex("0001D2C3 00001000"));
    EXPECT_EQ(bin_to_hex(answer->bytes.data() + 20, 4), hex("00000000"));
    // The offset is reckoned from the low 32 bits alone, so the high half 0001D2C3 has no effect
    // on it.
    ASSERT_TRUE(eventually([&] { return Status(id).clock_offset == now - 0x1000; }));
}

TEST_F(MidiSession, VeltraneOffsetMovesEveryThirtyFirstPacket)
{
    UdpPeer data(kPeer, kPeerRtp);
    const int id = Start(RTP_MIDI_PROTOCOL_VELTRANE);
    // 32 units per millisecond, where the other protocol has 10.
    const uint32_t now = fake_now.load() * 32;
    data.SendTo(kStack, kLocalRtp, Packet(1, 1000, "20"));
    ASSERT_TRUE(eventually([&] { return Status(id).last_seq == 1; }));
    const uint32_t first = Status(id).clock_offset;
    EXPECT_EQ(first, now - 1000);
    // The timestamps run on by 900 per packet while the test clock stands still, so each packet
    // would suggest a different offset. Through number 31 it must nevertheless keep its first
    // value.
    for (uint16_t seq = 2; seq <= 31; ++seq) {
        data.SendTo(kStack, kLocalRtp, Packet(seq, 1000 + 900u * seq, "20"));
    }
    ASSERT_TRUE(eventually([&] { return Status(id).last_seq == 31; }));
    EXPECT_EQ(Status(id).clock_offset, first);
    data.SendTo(kStack, kLocalRtp, Packet(32, 1000 + 900u * 32, "20"));
    ASSERT_TRUE(eventually([&] { return Status(id).last_seq == 32; }));
    // Packet 32 is the 31st after the one that set the offset, and the first to move it. Its own
    // timestamp, 1000 + 900 * 32 = 29800, and the arrival time are the sample.
    EXPECT_EQ(Status(id).clock_offset, rtp_midi_clock_NextVeltraneOffset(first, 1000 + 900u * 32, now));
}

// code is the event that the packet must raise when it arrives on the control port.
struct ControlCase {
    const char* name;
    std::string packet;
    int code;  // -1: ignored
};

class PeerControl : public MidiSession, public testing::WithParamInterface<ControlCase> {};

TEST_P(PeerControl, SessionPacketsOnTheControlPort)
{
    UdpPeer control(kPeer, kPeerRtcp);
    Start(RTP_MIDI_PROTOCOL_APPLEMND);
    control.SendTo(kStack, kLocalRtcp, hex_to_bin(GetParam().packet));
    // A marker packet afterwards shows when the first one has been handled.
    control.SendTo(kStack, kLocalRtcp, hex_to_bin("FFFF 'BY' 00000002 00000000 11223344"));
    // The marker is itself a BYE. If the packet under test is one as well, two are counted,
    // otherwise one.
    const int byes = GetParam().code == RTP_MIDI_EV_PEER_BYE ? 2 : 1;
    ASSERT_TRUE(eventually([&] { return Count(RTP_MIDI_EV_PEER_BYE) == byes; }));
    // The marker has been handled by now, so an event from the ignored packet would already be in
    // the list; no extra waiting is needed.
    if (GetParam().code < 0) {
        EXPECT_FALSE(Saw(RTP_MIDI_EV_PEER_INVITES));
        EXPECT_EQ(Count(RTP_MIDI_EV_PEER_BYE), 1);
    } else {
        EXPECT_EQ(Count(GetParam().code), GetParam().code == RTP_MIDI_EV_PEER_BYE ? 2 : 1);
    }
}

// An invitation counts when the name after its 16 bytes ends in zero: 41 00 is accepted, 41424344
// ignored. The 'YI' form raises the same event even though this session runs the other protocol.
// The last packet stops after six bytes, before its fields are complete.
INSTANTIATE_TEST_SUITE_P(
    Packets, PeerControl,
    testing::Values(ControlCase{"Bye16", "FFFF 'BY' 00000002 00000000 11223344", RTP_MIDI_EV_PEER_BYE},
                    ControlCase{"Invitation18EndingInZero", "FFFF 'IN' 00000002 00000001 11223344 41 00",
                                RTP_MIDI_EV_PEER_INVITES},
                    ControlCase{"Invitation20NotEndingInZero",
                                "FFFF 'IN' 00000002 00000001 11223344 41424344", -1},
                    ControlCase{"VeltraneInvitation", "FFFF 'YI' 00000000 00000000 00000000 0000000A",
                                RTP_MIDI_EV_PEER_INVITES},
                    ControlCase{"TooShort", "FFFF 'IN' 0000", -1}),
    [](const testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

TEST_F(MidiSession, DatagramsBeyondAFullEventRingAreStillRead)
{
    UdpPeer data(kPeer, kPeerRtp);
    UdpPeer control(kPeer, kPeerRtcp);
    const int id = Start(RTP_MIDI_PROTOCOL_VELTRANE);
    data.SendTo(kStack, kLocalRtp, Packet(1, 5000, "24 00 90 40 7F"));
    ASSERT_TRUE(eventually([&] { return Status(id).last_seq == 1; }));
    // Set before the clock moves: the first note then falls due, and the event task stops inside
    // out_write while the sockets go on receiving.
    hold_event_task = true;
    Advance(10);
    ASSERT_TRUE(eventually([] { return event_task_held.load(); }));
    // Meanwhile far more datagrams than the socket event rings hold: most post no event.
    for (int i = 0; i < 200; ++i) {
        data.SendTo(kStack, kLocalRtp, hex_to_bin("FFFF 'XX' 00000000 00000000"));
    }
    // A real packet behind 200 unknown ones, and below a BYE behind 100. They get through only if
    // the sockets are still read when earlier datagrams have posted no event.
    data.SendTo(kStack, kLocalRtp, Packet(2, 5064, "24 00 90 41 7F"));
    for (int i = 0; i < 100; ++i) {
        control.SendTo(kStack, kLocalRtcp, hex_to_bin("FFFF 'XX' 00000000"));
    }
    control.SendTo(kStack, kLocalRtcp, hex_to_bin("FFFF 'BY' 00000002 00000000 11223344"));
    // Both kernel queues have to be empty while the event task is still held, which shows that
    // reading does not depend on that task.
    ASSERT_TRUE(eventually([] { return kernel_queue(kLocalRtp) == 0 && kernel_queue(kLocalRtcp) == 0; }));
    hold_event_task = false;
    EXPECT_TRUE(eventually([&] { return Status(id).last_seq == 2; }));
    EXPECT_TRUE(eventually([] { return Saw(RTP_MIDI_EV_PEER_BYE); }));
}

TEST_F(MidiSession, ByeFromAnotherAddressIsIgnored)
{
    UdpPeer stranger("127.0.0.3", kPeerRtcp);
    UdpPeer control(kPeer, kPeerRtcp);
    Start(RTP_MIDI_PROTOCOL_VELTRANE);
    stranger.SendTo(kStack, kLocalRtcp, hex_to_bin("FFFF 'BY' 00000002 00000000 11223344"));
    // Sent second to the same socket, so once this invitation is reported the stranger's BYE has
    // been read before it, and its absence from the list means that it was ignored.
    control.SendTo(kStack, kLocalRtcp, hex_to_bin("FFFF 'IN' 00000002 00000001 11223344 41 00"));
    ASSERT_TRUE(eventually([] { return Saw(RTP_MIDI_EV_PEER_INVITES); }));
    EXPECT_FALSE(Saw(RTP_MIDI_EV_PEER_BYE));
}

struct OffsetCase {
    uint32_t offset;
    uint32_t sample;
    uint32_t expected;
};

class AppleOffset : public testing::TestWithParam<OffsetCase> {};

// Calls the calculation directly, without a session: the new offset is the old one plus a
// sixteenth of the difference, which is limited to 1000 either way.
TEST_P(AppleOffset, MovesBySixteenthsWithALimitedStep)
{
    EXPECT_EQ(rtp_midi_clock_NextAppleOffset(GetParam().offset, GetParam().sample),
              GetParam().expected);
}

// 160 / 16 moves the offset by 10. A difference of 5000 counts as 1000, and 62.5 rounds down in
// both directions: up by 62 to 16062, but down by 63 to 15937. In the last row the sample lies 16
// below zero across the wrap, so the step is -1.
INSTANTIATE_TEST_SUITE_P(Samples, AppleOffset,
                         testing::Values(OffsetCase{16000, 16000, 16000},
                                         OffsetCase{16000, 16160, 16010},
                                         OffsetCase{16000, 21000, 16062},   // step capped at 1000
                                         OffsetCase{16000, 11000, 15937},
                                         OffsetCase{0, 0xFFFFFFF0u, 0xFFFFFFFFu}));  // across the wrap

// sender_time is the timestamp in the packet, expected the local time at which it is played, both
// in units of 32 per millisecond.
struct PlayoutCase {
    const char* name;
    uint32_t sender_time;
    bool offset_known;
    uint32_t expected;
};

class PlayoutTime : public testing::TestWithParam<PlayoutCase> {};

// Offset 1000, receive delay 320 (10 ms at 32 kHz), now 0xFFFFF000: a sane time lands 320 ahead.
TEST_P(PlayoutTime, KeepsSaneTimesAndPlaysWildOnesAtOnce)
{
    // Close to the wrap, so that the cases beyond now also cross zero. For the first row
    // 0xFFFFEC18 + 1000 is exactly this value, and the delay of 320 makes it 0xFFFFF140.
    constexpr uint32_t kNow = 0xFFFFF000u;
    EXPECT_EQ(rtp_midi_clock_PlayoutTime(GetParam().sender_time, 1000, 320, 32000, kNow,
                                         GetParam().offset_known),
              GetParam().expected);
}

// The bound is one second ahead, 32000 units, before the delay is added. At exactly 32000 the time
// is kept; one unit more and the result is now, without the delay. A late time is kept as it is
// and simply lies in the past, which leaves messages in their order.
INSTANTIATE_TEST_SUITE_P(
    Times, PlayoutTime,
    testing::Values(PlayoutCase{"OnTime", 0xFFFFEC18u, true, 0xFFFFF140u},
                    PlayoutCase{"LateKeepsItsTime", 0xFFFFE000u, true, 0xFFFFE528u},
                    PlayoutCase{"AtTheBound", 0xFFFFEC18u + 32000, true, 0xFFFFF140u + 32000},
                    PlayoutCase{"PastTheBound", 0xFFFFEC18u + 32001, true, 0xFFFFF000u},
                    PlayoutCase{"FarAheadAcrossTheWrap", 0xFFFFEC18u + (1u << 30), true, 0xFFFFF000u},
                    PlayoutCase{"OffsetNotKnown", 0xFFFFEC18u, false, 0xFFFFF000u}),
    [](const testing::TestParamInfo<PlayoutCase>& info) { return info.param.name; });

TEST(SyncSchedule, DoublesFromTwoMillisecondsThenStaysAtFiveSeconds)
{
    std::vector<uint32_t> intervals{2};
    // Each result is fed back in. Fourteen entries are enough to reach the limit and stay there:
    // 4096 doubled would be 8192 but becomes 5000, and 5000 gives 5000 again.
    while (intervals.size() < 14) {
        intervals.push_back(rtp_midi_clock_NextSyncInterval(intervals.back()));
    }
    EXPECT_EQ(intervals, (std::vector<uint32_t>{2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048,
                                                4096, 5000, 5000}));
}

TEST(SerialTime, TimestampsCompareAcrossTheWrap)
{
    // 0x10 comes 32 units after 0xFFFFFFF0 once the counter has wrapped. Compared as plain numbers
    // the order would be reversed, and the queue would hold back messages that are due.
    EXPECT_TRUE(rtp_midi_ts_not_after(0xFFFFFFF0u, 0x10));
    EXPECT_FALSE(rtp_midi_ts_not_after(0x10, 0xFFFFFFF0u));
    // The present tick comes first, then the deadline, which here passed 10 ticks ago.
    EXPECT_TRUE(rtp_md_tick_reached(0x5, 0xFFFFFFFBu));
}

}  // namespace
}  // namespace rtp_midi_session_test
