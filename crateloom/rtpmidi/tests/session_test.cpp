// The library interface against scripted keyboards on loopback: a Veltrane-flavour keyboard that
// answers 'Y''I' and plays RTP-MIDI, and an AppleMND peer that invites with 'I''N'.
#include "crateloom/rtpmidi/rmidi_main.h"
#include "crateloom/rtpmidi/rtp_machdep.h"
#include "crateloom/rtpmidi/rtp_midi_ses.h"
#include "crateloom/rtpmidi/tests/hex.h"
#include "crateloom/rtpmidi/tests/udp_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace session_test {
namespace {

constexpr uint16_t kKeyboardControl = 29004;
constexpr uint16_t kKeyboardData = 29005;
const char* const kKeyboard = "127.0.0.2";
const char* const kStack = "127.0.0.1";

std::mutex received_lock;
std::vector<std::string> received;

uint8_t on_receive(const uint8_t* bytes, int length)
{
    std::lock_guard<std::mutex> guard(received_lock);
    received.push_back(bin_to_hex(bytes, static_cast<size_t>(length)));
    return 0;
}

std::vector<std::string> received_so_far()
{
    std::lock_guard<std::mutex> guard(received_lock);
    return received;
}

// The stack's tick, moved on at will: the monotonic clock plus `tick_skew`.
std::atomic<uint32_t> tick_skew{0};
uint32_t skewed_tick()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u) +
           tick_skew.load();
}

// The stack's tick is `skewed_tick` while this lives, from no skew on.
struct SkewedTickScope {
    SkewedTickScope()
    {
        tick_skew = 0;
        rtp_md_set_tick_source(skewed_tick);
    }
    ~SkewedTickScope() { rtp_md_set_tick_source(nullptr); }
};

std::vector<uint8_t> rtp_packet(uint16_t seq, uint32_t timestamp, const std::string& payload)
{
    std::vector<uint8_t> packet = {0x80, 97, static_cast<uint8_t>(seq >> 8),
                                   static_cast<uint8_t>(seq),
                                   static_cast<uint8_t>(timestamp >> 24),
                                   static_cast<uint8_t>(timestamp >> 16),
                                   static_cast<uint8_t>(timestamp >> 8),
                                   static_cast<uint8_t>(timestamp), 0x4B, 0x45, 0x59, 0x53};
    const auto body = hex_to_bin(payload);
    packet.insert(packet.end(), body.begin(), body.end());
    return packet;
}

// One stack for the whole suite (the stack is process-wide); each test leaves its slot listening.
class Session : public testing::Test {
protected:
    static void SetUpTestSuite() { handle = rmidi_InitModule(on_receive); }
    static void TearDownTestSuite() { rmidi_EndModule(handle); }

    void SetUp() override
    {
        ASSERT_EQ(handle, 0);
        std::lock_guard<std::mutex> guard(received_lock);
        received.clear();
    }

    void TearDown() override
    {
        rmidi_DeleteSession(handle);
        ASSERT_TRUE(eventually([] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_LISTENING; }));
    }

    // The scripted keyboard's host may invite the slot, as a discovered keyboard does.
    static int AcceptTheKeyboard()
    {
        const netc_endpoint discovered = netc_ipv4(127, 0, 0, 2, kKeyboardControl);
        return rtp_midi_ses_AcceptPeer(handle, &discovered);
    }

    // Invites the scripted keyboard, which answers from `answer_from`; returns the result.
    int InviteAndAnswer(UdpPeer& keyboard, UdpPeer* answer_from)
    {
        rmidi_peer_addr peer{{127, 0, 0, 2}, kKeyboardData, kKeyboardControl};
        auto invitation = std::async(std::launch::async, [&] { return rmidi_CreateSession(handle, &peer); });
        auto yi = keyboard.ReceiveMatching([](const Datagram& d) { return is_control(d, 'Y', 'I'); });
        EXPECT_TRUE(yi);
        if (yi) {
            EXPECT_EQ(bin_to_hex(yi->bytes), hex("FFFF 'YI' 00000000 00000000 00000000 0000000A"));
            EXPECT_EQ(yi->from_port, RMIDI_CONTROL_PORT);
            if (answer_from != nullptr) {
                answer_from->SendTo(kStack, RMIDI_CONTROL_PORT,
                                    hex_to_bin("FFFF 'YO' 00000000 00000000 00000000 00000000"));
            }
        }
        return invitation.get();
    }

    static int handle;
};

int Session::handle = -1;

TEST_F(Session, PutBeforeAnySessionSendsNothing)
{
    const uint8_t note[] = {0x90, 0x40, 0x7F};
    EXPECT_EQ(rmidi_PutMidiEvent(handle, nullptr, 3), -2);
    EXPECT_EQ(rmidi_PutMidiEvent(handle, note, 3), -1);
    EXPECT_EQ(rmidi_CreateSession(-1, nullptr), -1);
    rmidi_peer_addr peer{{127, 0, 0, 2}, kKeyboardData, kKeyboardControl};
    EXPECT_EQ(rmidi_CreateSession(-1, &peer), -1);
}

TEST_F(Session, KeyboardAnswerStartsSessionAndMidiFlowsBothWays)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    UdpPeer data(kKeyboard, kKeyboardData);
    ASSERT_EQ(InviteAndAnswer(control, &control), 0);
    EXPECT_EQ(rtp_midi_ses_GetState(handle), RTP_MIDI_SES_CONNECTED);

    const uint8_t note[] = {0x90, 0x40, 0x7F};
    ASSERT_EQ(rmidi_PutMidiEvent(handle, note, sizeof note), 0);
    auto packet = data.ReceiveMatching([](const Datagram& d) { return is_rtp_midi(d) && d.bytes[12] != 0x20; });
    ASSERT_TRUE(packet);
    EXPECT_EQ(bin_to_hex(packet->bytes.data() + 12, packet->bytes.size() - 12), hex("24 00 90 40 7F"));
    EXPECT_EQ(packet->from_port, RMIDI_CONTROL_PORT + 1);

    data.SendTo(kStack, RMIDI_CONTROL_PORT + 1, rtp_packet(500, 90000, "24 00 90 41 7F"));
    data.SendTo(kStack, RMIDI_CONTROL_PORT + 1, rtp_packet(501, 90032, "29 00 F0 01 02 F7 00 B0 07 64"));
    ASSERT_TRUE(eventually([] { return received_so_far().size() >= 3; }));
    EXPECT_EQ(received_so_far(),
              (std::vector<std::string>{hex("90 41 7F"), hex("F0 01 02 F7"), hex("B0 07 64")}));
}

TEST_F(Session, RepeatedPacketIsDroppedSilently)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    UdpPeer data(kKeyboard, kKeyboardData);
    ASSERT_EQ(InviteAndAnswer(control, &control), 0);
    data.SendTo(kStack, RMIDI_CONTROL_PORT + 1, rtp_packet(7, 1000, "24 00 90 41 7F"));
    data.SendTo(kStack, RMIDI_CONTROL_PORT + 1, rtp_packet(7, 1000, "24 00 90 41 7F"));
    data.SendTo(kStack, RMIDI_CONTROL_PORT + 1, rtp_packet(8, 1032, "24 00 80 41 00"));
    ASSERT_TRUE(eventually([] { return received_so_far().size() >= 2; }));
    usleep(50000);
    EXPECT_EQ(received_so_far(), (std::vector<std::string>{hex("90 41 7F"), hex("80 41 00")}));
}

TEST_F(Session, KeyboardByeReturnsTheSlotToListening)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    ASSERT_EQ(InviteAndAnswer(control, &control), 0);
    control.SendTo(kStack, RMIDI_CONTROL_PORT, hex_to_bin("FFFF 'BY' 00000002 00000000 4B455953"));
    EXPECT_TRUE(eventually([] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_LISTENING; }));
}

TEST_F(Session, ByeFromAnotherHostIsIgnored)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    UdpPeer stranger("127.0.0.3", kKeyboardControl);
    ASSERT_EQ(InviteAndAnswer(control, &control), 0);
    stranger.SendTo(kStack, RMIDI_CONTROL_PORT, hex_to_bin("FFFF 'BY' 00000002 00000000 4B455953"));
    usleep(100000);
    EXPECT_EQ(rtp_midi_ses_GetState(handle), RTP_MIDI_SES_CONNECTED);
}

TEST_F(Session, DeleteSessionSaysBye)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    ASSERT_EQ(InviteAndAnswer(control, &control), 0);
    EXPECT_EQ(rmidi_DeleteSession(handle), 0);
    auto bye = control.ReceiveMatching([](const Datagram& d) { return is_control(d, 'B', 'Y'); });
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->bytes.size(), 16u);
    EXPECT_EQ(rtp_midi_ses_GetState(handle), RTP_MIDI_SES_LISTENING);
}

TEST_F(Session, UnansweredInvitationFailsAfterElevenTries)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    EXPECT_EQ(InviteAndAnswer(control, nullptr), -1);
    int invitations = 1;
    while (control.ReceiveMatching([](const Datagram& d) { return is_control(d, 'Y', 'I'); }, 100)) {
        ++invitations;
    }
    EXPECT_EQ(invitations, 11);
    EXPECT_EQ(rtp_midi_ses_GetState(handle), RTP_MIDI_SES_LISTENING);
}

TEST_F(Session, AnswerFromAnotherHostIsIgnored)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    UdpPeer stranger("127.0.0.3", kKeyboardControl);
    EXPECT_EQ(InviteAndAnswer(control, &stranger), -1);
    EXPECT_EQ(rtp_midi_ses_GetState(handle), RTP_MIDI_SES_LISTENING);
}

TEST_F(Session, AppleInvitationFromTheDiscoveredPeer)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    UdpPeer data(kKeyboard, kKeyboardData);
    UdpPeer stranger("127.0.0.3", kKeyboardControl);
    ASSERT_EQ(AcceptTheKeyboard(), 0);
    const auto in = hex_to_bin("FFFF 'IN' 00000002 0000BEEF 12345678 'keys' 00");

    stranger.SendTo(kStack, RMIDI_CONTROL_PORT, in);
    EXPECT_FALSE(stranger.Receive(100));
    control.SendTo(kStack, RMIDI_CONTROL_PORT, hex_to_bin("FFFF 'IN' 00000002 0000BEEF 1234"));
    EXPECT_FALSE(control.Receive(100));  // shorter than 16 bytes

    control.SendTo(kStack, RMIDI_CONTROL_PORT, in);
    auto ok = control.Receive();
    ASSERT_TRUE(ok);
    EXPECT_EQ(bin_to_hex(ok->bytes), hex("FFFF 'OK' 00000002 0000BEEF 12345679 'session' 00"));
    EXPECT_EQ(rtp_midi_ses_GetState(handle), RTP_MIDI_SES_LISTENING);
    data.SendTo(kStack, RMIDI_CONTROL_PORT + 1, in);
    ASSERT_TRUE(data.Receive());
    ASSERT_TRUE(eventually([] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_CONNECTED; }));

    auto clock = data.ReceiveMatching([](const Datagram& d) { return is_control(d, 'C', 'K'); });
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->bytes.size(), 36u);
    EXPECT_EQ(bin_to_hex(clock->bytes.data() + 4, 5), hex("12345679 00"));  // our SSRC, count 0
}

TEST_F(Session, KeyboardInvitationCarriesItsReceiveDelay)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    ASSERT_EQ(AcceptTheKeyboard(), 0);
    control.SendTo(kStack, RMIDI_CONTROL_PORT,
                   hex_to_bin("FFFF 'YI' 00000000 00000000 00000000 00000019"));
    auto answer = control.ReceiveMatching([](const Datagram& d) { return is_control(d, 'Y', 'O'); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(bin_to_hex(answer->bytes), hex("FFFF 'YO' 00000000 00000000 00000000 00000000"));
    ASSERT_TRUE(eventually([] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_CONNECTED; }));
    rtp_midi_session_status status{};
    ASSERT_EQ(rtp_midi_GetSessionStatus(0, &status), 0);
    EXPECT_EQ(status.recv_delay, 25u * 32u);  // 25 ms at 32 kHz
}

// Empty and short datagrams of every length below the shortest session packet, to both ports.
void send_junk(const UdpPeer& from, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        for (size_t length : {0, 1, 3, 11, 15}) {
            from.SendTo(kStack, RMIDI_CONTROL_PORT, std::vector<uint8_t>(length, 0xFF));
            from.SendTo(kStack, RMIDI_CONTROL_PORT + 1, std::vector<uint8_t>(length, 0xFF));
        }
    }
}

// Sends the data packet until `count` messages have arrived. On a loaded machine the kernel may
// drop it when the junk before it has filled the socket's buffer; a repeat of the same packet is
// dropped as a duplicate, so it arrives once.
bool deliver(const UdpPeer& from, const std::vector<uint8_t>& packet, size_t count)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        from.SendTo(kStack, RMIDI_CONTROL_PORT + 1, packet);
        if (eventually([count] { return received_so_far().size() >= count; }, 250)) return true;
    }
    return false;
}

// A keyboard that asks again before our answer reaches it believes the session open once any
// answer arrives; the session it asked for must still be there. A 'Y''I' later than a repeat can
// be is a new invitation: it ends the session and the next one is answered.
TEST_F(Session, RepeatedKeyboardInvitationIsAnsweredAgainAndKeepsTheSession)
{
    const SkewedTickScope skewed;
    UdpPeer control(kKeyboard, kKeyboardControl);
    UdpPeer data(kKeyboard, kKeyboardData);
    ASSERT_EQ(AcceptTheKeyboard(), 0);
    const auto yi = hex_to_bin("FFFF 'YI' 00000000 00000000 00000000 0000000A");
    auto is_yo = [](const Datagram& d) { return is_control(d, 'Y', 'O'); };
    control.SendTo(kStack, RMIDI_CONTROL_PORT, yi);
    ASSERT_TRUE(control.ReceiveMatching(is_yo));
    ASSERT_TRUE(eventually([] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_CONNECTED; }));

    control.SendTo(kStack, RMIDI_CONTROL_PORT, yi);
    ASSERT_TRUE(control.ReceiveMatching(is_yo));
    EXPECT_EQ(rtp_midi_ses_GetState(handle), RTP_MIDI_SES_CONNECTED);
    const uint8_t note[] = {0x90, 0x40, 0x7F};
    ASSERT_EQ(rmidi_PutMidiEvent(handle, note, sizeof note), 0);
    EXPECT_TRUE(data.ReceiveMatching([](const Datagram& d) { return is_rtp_midi(d) && d.bytes[12] != 0x20; }));
    EXPECT_TRUE(deliver(data, rtp_packet(1, 4000, "24 00 90 3C 64"), 1));

    tick_skew = RTP_MIDI_SES_REPEATED_INVITATION_MS + 100;
    control.SendTo(kStack, RMIDI_CONTROL_PORT, yi);
    ASSERT_TRUE(eventually([] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_LISTENING; }));
    control.SendTo(kStack, RMIDI_CONTROL_PORT, yi);
    ASSERT_TRUE(control.ReceiveMatching(is_yo));
    EXPECT_TRUE(eventually([] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_CONNECTED; }));
}

TEST_F(Session, EmptyAndShortDatagramsJamNeitherAListeningNorARunningSlot)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    UdpPeer data(kKeyboard, kKeyboardData);
    ASSERT_EQ(AcceptTheKeyboard(), 0);
    // Kept, they would fill the listening sockets' rings: the slot would never answer again.
    send_junk(control, 60);
    // Asked again until answered, as a keyboard does: on a loaded machine the kernel may drop the
    // invitation when the junk before it has filled the socket's buffer, and a repeat is answered
    // again within the same session.
    bool answer = false;
    for (int attempt = 0; attempt < 20 && !answer; ++attempt) {
        control.SendTo(kStack, RMIDI_CONTROL_PORT,
                       hex_to_bin("FFFF 'YI' 00000000 00000000 00000000 0000000A"));
        answer = control.ReceiveMatching([](const Datagram& d) { return is_control(d, 'Y', 'O'); }, 250).has_value();
    }
    ASSERT_TRUE(answer);
    ASSERT_TRUE(eventually([] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_CONNECTED; }));

    send_junk(data, 60);
    EXPECT_TRUE(deliver(data, rtp_packet(1, 4000, "24 00 90 3C 64"), 1));
    send_junk(data, 60);
    ASSERT_TRUE(deliver(data, rtp_packet(2, 4032, "24 00 80 3C 00"), 2));
    EXPECT_EQ(received_so_far(), (std::vector<std::string>{hex("90 3C 64"), hex("80 3C 00")}));
    EXPECT_EQ(rtp_midi_ses_GetState(handle), RTP_MIDI_SES_CONNECTED);
}

TEST_F(Session, ExpiredHalfOfAnAppleInvitationStartsNothing)
{
    const SkewedTickScope skewed;
    UdpPeer control(kKeyboard, kKeyboardControl);
    UdpPeer data(kKeyboard, kKeyboardData);
    ASSERT_EQ(AcceptTheKeyboard(), 0);
    const auto in = hex_to_bin("FFFF 'IN' 00000002 0000BEEF 12345678 'keys' 00");
    auto is_ok = [](const Datagram& d) { return is_control(d, 'O', 'K'); };

    data.SendTo(kStack, RMIDI_CONTROL_PORT + 1, in);
    ASSERT_TRUE(data.ReceiveMatching(is_ok));
    tick_skew = RTP_MIDI_SES_HALF_INVITATION_MS + 1000;
    control.SendTo(kStack, RMIDI_CONTROL_PORT, in);
    ASSERT_TRUE(control.ReceiveMatching(is_ok));
    // Had the two halves started a session, the control port would belong to it by now and a
    // further invitation there would get no 'O''K'.
    control.SendTo(kStack, RMIDI_CONTROL_PORT, in);
    ASSERT_TRUE(control.ReceiveMatching(is_ok));
    EXPECT_EQ(rtp_midi_ses_GetState(handle), RTP_MIDI_SES_LISTENING);

    data.SendTo(kStack, RMIDI_CONTROL_PORT + 1, in);
    ASSERT_TRUE(data.ReceiveMatching(is_ok));
    ASSERT_TRUE(eventually([] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_CONNECTED; }));
    EXPECT_EQ(rmidi_DeleteSession(handle), 0);
}

// A peer may play at once after the answer that opens the session ('O''K' on the data port,
// 'Y''O' to a keyboard's 'Y''I'): its first note goes the moment the answer arrives, then one a
// millisecond up to 8 ms. Every note must arrive, in every trial.
struct PlayAtOnceCase {
    const char* name;
    bool apple;
    friend void PrintTo(const PlayAtOnceCase& c, std::ostream* os) { *os << c.name; }
};

class PlayAtOnce : public Session, public testing::WithParamInterface<PlayAtOnceCase> {
protected:
    // Invites the stack as the peer does and waits for the answer that opens the session.
    static bool Invite(const UdpPeer& control, const UdpPeer& data, bool apple)
    {
        if (!apple) {
            control.SendTo(kStack, RMIDI_CONTROL_PORT,
                           hex_to_bin("FFFF 'YI' 00000000 00000000 00000000 0000000A"));
            return control.ReceiveMatching([](const Datagram& d) { return is_control(d, 'Y', 'O'); })
                .has_value();
        }
        const auto in = hex_to_bin("FFFF 'IN' 00000002 0000BEEF 12345678 'keys' 00");
        auto is_ok = [](const Datagram& d) { return is_control(d, 'O', 'K'); };
        control.SendTo(kStack, RMIDI_CONTROL_PORT, in);
        if (!control.ReceiveMatching(is_ok)) {
            return false;
        }
        data.SendTo(kStack, RMIDI_CONTROL_PORT + 1, in);
        return data.ReceiveMatching(is_ok).has_value();
    }
};

TEST_P(PlayAtOnce, NotesSentRightAfterTheAnswerAllArrive)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    UdpPeer data(kKeyboard, kKeyboardData);
    ASSERT_EQ(AcceptTheKeyboard(), 0);
    constexpr int kTrials = 3;
    constexpr int kNotes = 9;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        {
            std::lock_guard<std::mutex> guard(received_lock);
            received.clear();
        }
        ASSERT_TRUE(Invite(control, data, GetParam().apple));
        std::vector<std::string> sent;
        for (int i = 0; i < kNotes; ++i) {
            if (i > 0) {
                usleep(1000);
            }
            const std::string note = bin_to_hex({0x90, static_cast<uint8_t>(0x30 + i), 0x64});
            data.SendTo(kStack, RMIDI_CONTROL_PORT + 1,
                        rtp_packet(static_cast<uint16_t>(100 * trial + i), 32u * i, "24 00 " + note));
            sent.push_back(note);
        }
        EXPECT_TRUE(eventually([] { return received_so_far().size() >= kNotes; }, 1000));
        EXPECT_EQ(received_so_far(), sent);
        ASSERT_EQ(rmidi_DeleteSession(handle), 0);
        ASSERT_TRUE(eventually([] { return rtp_midi_ses_GetState(handle) == RTP_MIDI_SES_LISTENING; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Flavours, PlayAtOnce,
                         testing::Values(PlayAtOnceCase{"AppleMND", true},
                                         PlayAtOnceCase{"Veltrane", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Session, SessionNameMustLeaveRoomForItsTerminator)
{
    const rtp_midi_outport_ops* out = rmidi_outport();
    EXPECT_EQ(rtp_midi_ses_InitSession(&rtp_iphone_midi_inport, out, std::string(64, 'n').c_str(), 9014), -1);
    const int slot = rtp_midi_ses_InitSession(&rtp_iphone_midi_inport, out, std::string(63, 'n').c_str(), 9014);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(rtp_midi_ses_TermSession(slot), 0);
    EXPECT_EQ(rtp_midi_ses_GetState(slot), RTP_MIDI_SES_FREE);
}

TEST_F(Session, FullSendQueueIsOfferedAgainUntilEverythingIsTaken)
{
    UdpPeer control(kKeyboard, kKeyboardControl);
    UdpPeer data(kKeyboard, kKeyboardData);
    ASSERT_EQ(InviteAndAnswer(control, &control), 0);
    // 600 Note On messages: more than the 512 the send queue holds at once.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 600; ++i) {
        bytes.insert(bytes.end(), {0x90, static_cast<uint8_t>(i & 0x7F), 0x40});
    }
    ASSERT_EQ(rmidi_PutMidiEvent(handle, bytes.data(), static_cast<int>(bytes.size())), 0);
    size_t notes = 0;
    while (notes < 600) {
        auto packet = data.ReceiveMatching(is_rtp_midi);
        ASSERT_TRUE(packet) << notes << " notes arrived";
        // Each command is a one-byte delta time and three Note On bytes.
        const std::vector<uint8_t>& p = packet->bytes;
        const size_t len = (p[12] & 0x80) != 0 ? ((p[12] & 0x0F) << 8 | p[13]) : (p[12] & 0x0F);
        notes += len / 4;
    }
    EXPECT_EQ(notes, 600u);
}

TEST_F(Session, FailedStartIsReportedAndTheSlotListensAgain)
{
    // An answer from one of the stack's own addresses cannot become a session.
    UdpPeer own("127.0.0.1", kKeyboardControl);
    rmidi_peer_addr peer{{127, 0, 0, 1}, kKeyboardData, kKeyboardControl};
    auto invitation = std::async(std::launch::async, [&] { return rmidi_CreateSession(handle, &peer); });
    ASSERT_TRUE(own.ReceiveMatching([](const Datagram& d) { return is_control(d, 'Y', 'I'); }));
    own.SendTo(kStack, RMIDI_CONTROL_PORT, hex_to_bin("FFFF 'YO' 00000000 00000000 00000000 00000000"));
    EXPECT_EQ(invitation.get(), -1);
    EXPECT_EQ(rtp_midi_ses_GetState(handle), RTP_MIDI_SES_LISTENING);

    UdpPeer control(kKeyboard, kKeyboardControl);
    EXPECT_EQ(InviteAndAnswer(control, &control), 0);  // the slot still works
}

}  // namespace
}  // namespace session_test
