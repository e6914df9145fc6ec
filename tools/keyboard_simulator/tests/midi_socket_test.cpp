// The simulated keyboards' local MIDI sockets from the side of a program that links only the
// socket code: the framing, and the simulator program with two keyboards found in their folder,
// identified over their sockets and unplugged.

#include <gtest/gtest.h>

#include "crateloom/rtpmidi/tests/peer_process.h"
#include "tools/keyboard_simulator/midi_socket.h"

namespace crateloom::midisocket {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> framed(const std::vector<Packet>& packets) {
    std::vector<uint8_t> stream;
    for (const Packet& packet : packets) {
        if (packet.empty()) {
            stream.insert(stream.end(), {0, 0});  // an empty frame, which a reader passes over
            continue;
        }
        const auto frame = encodeFrame(packet);
        stream.insert(stream.end(), frame->begin(), frame->end());
    }
    return stream;
}

struct FramingCase {
    const char* name;
    std::vector<Packet> sent;
    std::vector<Packet> received;
};

class FramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, GivesThePacketsWhereverTheStreamIsCut) {
    const auto stream = framed(GetParam().sent);
    // Every cut of a short stream; of a long one, those in and around its header and its end.
    std::set<size_t> cuts{stream.size() / 2};
    for (size_t cut = 0; cut <= stream.size() && cut < 64; ++cut) cuts.insert(cut);
    for (size_t back = 0; back < 4 && back <= stream.size(); ++back) cuts.insert(stream.size() - back);
    for (size_t cut : cuts) {
        FrameReader reader;
        auto packets = reader.feed({stream.data(), cut});
        const auto rest = reader.feed({stream.data() + cut, stream.size() - cut});
        packets.insert(packets.end(), rest.begin(), rest.end());
        EXPECT_EQ(packets, GetParam().received) << "cut at " << cut;
    }
}

const Packet kIdentityRequest{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

INSTANTIATE_TEST_SUITE_P(
    Streams, FramingTest,
    ::testing::Values(FramingCase{"OnePacket", {kIdentityRequest}, {kIdentityRequest}},
                      FramingCase{"SeveralPackets", {{0xFE}, kIdentityRequest, {0xF0, 0x43}, {0x10, 0xF7}},
                                  {{0xFE}, kIdentityRequest, {0xF0, 0x43}, {0x10, 0xF7}}},
                      FramingCase{"EmptyFrameBetween", {{0xFE}, {}, {0xFE}}, {{0xFE}, {0xFE}}},
                      FramingCase{"LargestPacket", {Packet(kMaxPacket, 0x11)}, {Packet(kMaxPacket, 0x11)}}),
    [](const auto& info) { return info.param.name; });

TEST(FramingTest, PacketsThatNoFrameCarriesAreRefused) {
    EXPECT_FALSE(encodeFrame({}));
    EXPECT_FALSE(encodeFrame(Packet(kMaxPacket + 1, 0)));
}

TEST(ListDevicesTest, AFolderThatIsNotThereHoldsNoKeyboard) {
    EXPECT_TRUE(listDevices("/nonexistent/keyboards").empty());
}

// The simulator program with two keyboards, each with its MIDI socket.
class TwoKeyboardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/midi-sockets-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        program = std::make_unique<PeerProcess>(std::vector<std::string>{
            KEYBOARD_SIMULATOR, "--root", (folder / "drives").string(), "--port", "0", "--midi-sockets",
            (folder / "sockets").string(), "--keyboard", "model=ZRD-QT52,serial=A100",
            "--keyboard", "model=Corvane,serial=B200,name=Digital Keyboard 2"});
        ASSERT_TRUE(program->WaitFor("READY", 10000));
    }
    void TearDown() override {
        program.reset();  // closing its stdin ends it
        fs::remove_all(folder);
    }
    // The program's answer to one command.
    std::optional<std::string> command(const std::string& line, const std::string& answer) {
        program->Say(line);
        return program->WaitFor(answer, 10000);
    }
    // Asks for keyboard n's counts until they show `count` (another thread of the program counts).
    bool countsShow(int n, const std::string& count) {
        for (int tries = 0; tries < 1000; ++tries) {
            const auto counts = command("counts " + std::to_string(n), "COUNTS");
            if (!counts) return false;
            if ((*counts + " ").find(" " + count + " ") != std::string::npos) return true;
        }
        return false;
    }

    fs::path folder;
    std::unique_ptr<PeerProcess> program;
};

// F0 7E 7F 06 02 43, family, member (7 bits at a time), version, F7.
Packet identityReply(uint8_t familyHigh, uint16_t member) {
    return {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, familyHigh, uint8_t(member & 0x7F), uint8_t(member >> 7),
            1, 0, 0, 0, 0xF7};
}

TEST_F(TwoKeyboardsTest, EachIsFoundIdentifiedOverItsSocketAndGoesWhenUnplugged) {
    const fs::path sockets = folder / "sockets";
    const auto devices = listDevices(sockets);
    ASSERT_EQ(devices, (std::vector<Device>{{"keyboard-1", "Digital Keyboard", socketPath(sockets, "keyboard-1")},
                                            {"keyboard-2", "Digital Keyboard 2", socketPath(sockets, "keyboard-2")}}));

    std::vector<std::unique_ptr<Connection>> connections;
    const std::vector<Packet> expected{identityReply(0x44, 4013), identityReply(0x44, 3650)};
    for (size_t i = 0; i < devices.size(); ++i) {
        auto& connection = connections.emplace_back(std::make_unique<Connection>(devices[i].socket));
        ASSERT_TRUE(connection->isOpen());
        ASSERT_TRUE(connection->send(kIdentityRequest));
        std::vector<Packet> replies;
        // The limit only guards against a hang.
        for (int tries = 0; tries < 100 && replies.empty(); ++tries) replies = connection->receive(std::chrono::milliseconds(100));
        EXPECT_EQ(replies, std::vector<Packet>{expected[i]}) << devices[i].id;
    }
    EXPECT_TRUE(countsShow(2, "identity=1"));

    ASSERT_TRUE(command("unplug 2", "OK unplug 2"));

    EXPECT_EQ(listDevices(sockets), std::vector<Device>{devices[0]});
    EXPECT_TRUE(connections[1]->receive(std::chrono::seconds(10)).empty());
    EXPECT_FALSE(connections[1]->isOpen());
    EXPECT_TRUE(connections[0]->isOpen());
    EXPECT_FALSE(Connection(devices[1].socket).isOpen());

    // Plugged in again, it is found and answers.
    ASSERT_TRUE(command("plug 2", "OK plug 2"));
    EXPECT_EQ(listDevices(sockets), devices);
    Connection again(devices[1].socket);
    ASSERT_TRUE(again.send(kIdentityRequest));
    std::vector<Packet> replies;
    for (int tries = 0; tries < 100 && replies.empty(); ++tries) replies = again.receive(std::chrono::milliseconds(100));
    EXPECT_EQ(replies, std::vector<Packet>{expected[1]});
}

// Another keyboard swapped in at the port: its socket comes back under the same name (what it
// reports is the App-start roads' to see); a word the command does not take changes nothing.
TEST_F(TwoKeyboardsTest, AKeyboardSwappedInTakesTheSocketOfItsPort) {
    const auto devices = listDevices(folder / "sockets");
    ASSERT_TRUE(command("plug 2 colour=red", "ERROR \"colour=red\""));
    ASSERT_TRUE(command("unplug 2 serial=B300", "ERROR \"serial=B300\""));
    EXPECT_EQ(listDevices(folder / "sockets"), devices);
    ASSERT_TRUE(command("unplug 2", "OK unplug 2"));
    ASSERT_TRUE(command("plug 2 serial=B300 version=1.20", "OK plug 2 serial=B300 version=1.20"));
    EXPECT_EQ(listDevices(folder / "sockets"), devices);
}

TEST_F(TwoKeyboardsTest, AScriptedIdentityIsWithheldOnItsKeyboardOnly) {
    ASSERT_TRUE(command("script 1 identity withhold every", "OK script"));
    const auto devices = listDevices(folder / "sockets");
    ASSERT_EQ(devices.size(), 2u);
    Connection first(devices[0].socket);
    Connection second(devices[1].socket);
    ASSERT_TRUE(first.send(kIdentityRequest));
    ASSERT_TRUE(second.send(kIdentityRequest));

    std::vector<Packet> replies;
    for (int tries = 0; tries < 100 && replies.empty(); ++tries) replies = second.receive(std::chrono::milliseconds(100));
    EXPECT_EQ(replies, std::vector<Packet>{identityReply(0x44, 3650)});
    // The first keyboard has taken its request and does not answer it.
    EXPECT_TRUE(countsShow(1, "identity=1"));
    EXPECT_TRUE(first.receive(std::chrono::milliseconds(0)).empty());
    EXPECT_TRUE(first.isOpen());
}

}  // namespace
}  // namespace crateloom::midisocket
