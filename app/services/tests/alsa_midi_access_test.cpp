// The ALSA back end: the translation of recorded announce events into set-up notices, and, where
// the machine has a sequencer device, a live virtual port.

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include "app/services/alsa_midi_access.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

using EventKind = SequencerEvent::Kind;
using Notices = std::vector<std::string>;

constexpr int kOwn = 128;  // this program's client
const std::optional<std::string> kKeyboard = "24:0";

struct TranslationCase {
    const char* what;
    SequencerEvent event;
    std::optional<std::string> connected;
    Notices notices;
};

TEST(SequencerNoticesTest, TranslatesRecordedAnnounceEvents) {
    const TranslationCase cases[] = {
        // A USB keyboard plugged in: its client, then its port.
        {"keyboard client starts", {EventKind::clientStart, 24, 0}, std::nullopt, {"deviceFound"}},
        {"keyboard port starts", {EventKind::portStart, 24, 0}, std::nullopt, {"deviceAppeared"}},
        // This program opens it: both subscriptions are announced, one notice.
        {"subscribed towards it",
         {EventKind::portSubscribed, kOwn, 0, 24, 0},
         kKeyboard,
         {"deviceConnected"}},
        {"subscribed from it", {EventKind::portSubscribed, 24, 0, kOwn, 0}, kKeyboard, {}},
        // Unplugged while open: the port goes, then the client.
        {"open port exits", {EventKind::portExit, 24, 0}, kKeyboard, {"deviceDisappeared"}},
        {"open client exits", {EventKind::clientExit, 24, 0}, kKeyboard, {"deviceLost"}},
        {"unsubscribed", {EventKind::portUnsubscribed, kOwn, 0, 24, 0}, kKeyboard, {}},
        // A port of another client comes and goes while the keyboard is open.
        {"another client's port starts", {EventKind::portStart, 32, 1}, kKeyboard,
         {"deviceAppeared"}},
        {"another client's port exits", {EventKind::portExit, 32, 1}, kKeyboard, {}},
        {"another port of the open client exits", {EventKind::portExit, 24, 1}, kKeyboard, {}},
        {"another client exits", {EventKind::clientExit, 32, 0}, kKeyboard, {}},
        {"another subscription", {EventKind::portSubscribed, 32, 0, 24, 0}, kKeyboard, {}},
        // This program's own client and the system client.
        {"own client starts", {EventKind::clientStart, kOwn, 0}, std::nullopt, {}},
        {"own port starts", {EventKind::portStart, kOwn, 0}, std::nullopt, {}},
        {"system port starts", {EventKind::portStart, 0, 1}, std::nullopt, {}},
        {"nothing open", {EventKind::portExit, 24, 0}, std::nullopt, {}},
        {"other event", {EventKind::other, 24, 0}, kKeyboard, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sequencerNotices(c.event, kOwn, c.connected), c.notices) << c.what;
}

class AlsaLiveTest : public testing::ServicesTest {};

TEST_F(AlsaLiveTest, FindsAndOpensAVirtualPort) {
    auto access = AlsaMidiAccess::open();
    if (!access) GTEST_SKIP() << "no ALSA sequencer device on this machine (/dev/snd/seq)";
    std::vector<std::string> heard;
    const auto notices =
        access->listenSetupChanges([&](std::string notice) { heard.push_back(notice); });

    // The keyboard: a second sequencer client with a read/write port.
    snd_seq_t* keyboard = nullptr;
    ASSERT_GE(snd_seq_open(&keyboard, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
    snd_seq_set_client_name(keyboard, "Digital Keyboard");
    const int port =
        snd_seq_create_simple_port(keyboard, "Digital Keyboard MIDI 1",
                                   SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                       SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC);
    ASSERT_GE(port, 0);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.front(), "deviceFound");

    const auto listing = access->devices();
    ASSERT_TRUE(engine::testing::waitUntil([&] { return listing.isDone(); }));
    const std::string id = std::to_string(snd_seq_client_id(keyboard)) + ":" + std::to_string(port);
    std::optional<model::MidiDevice> device;
    for (const auto& d : *listing.result()) {
        if (d.id == id) device = d;
    }
    ASSERT_TRUE(device);
    EXPECT_EQ(device->name, "Digital Keyboard MIDI 1");
    const auto connecting = access->connect(*device);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return connecting.isDone(); }));
    connecting.result();
    ASSERT_TRUE(engine::testing::waitUntil([&] { return heard.back() == "deviceConnected"; }));
    snd_seq_close(keyboard);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return heard.back() == "deviceLost"; }));
}

// A keyboard swapped for another at the same port, with no turn of the event loop between the
// swap and the listing (CONNECT pressed in that turn): the listing reads what the announce port
// has told first, so the device is listed as one that came anew.
TEST_F(AlsaLiveTest, APortThatCameAnewInTheListingsTurnIsListedAsANewArrival) {
    auto access = AlsaMidiAccess::open();
    if (!access) GTEST_SKIP() << "no ALSA sequencer device on this machine (/dev/snd/seq)";
    snd_seq_t* keyboard = nullptr;
    ASSERT_GE(snd_seq_open(&keyboard, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
    const unsigned caps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE |
                          SND_SEQ_PORT_CAP_SUBS_WRITE;
    const int port = snd_seq_create_simple_port(keyboard, "Digital Keyboard MIDI 1", caps, SND_SEQ_PORT_TYPE_MIDI_GENERIC);
    ASSERT_GE(port, 0);
    const std::string id = std::to_string(snd_seq_client_id(keyboard)) + ":" + std::to_string(port);
    const auto listed = [&]() -> std::optional<model::MidiDevice> {
        const auto listing = access->devices();
        // Read no further announcement than the listing's own: no turn of the event loop.
        EXPECT_TRUE(listing.isDone());
        if (!listing.isDone()) return std::nullopt;
        for (const auto& device : *listing.result()) {
            if (device.id == id) return device;
        }
        return std::nullopt;
    };
    const auto before = listed();
    ASSERT_TRUE(before);
    engine::testing::drainEvents();
    ASSERT_EQ(listed(), before) << "the same device, listed again";

    ASSERT_GE(snd_seq_delete_simple_port(keyboard, port), 0);
    ASSERT_EQ(snd_seq_create_simple_port(keyboard, "Digital Keyboard MIDI 1", caps, SND_SEQ_PORT_TYPE_MIDI_GENERIC),
              port);
    const auto after = listed();
    ASSERT_TRUE(after);
    EXPECT_NE(after->arrival, before->arrival);
    engine::testing::drainEvents();
    EXPECT_EQ(listed(), after) << "counted once";
    snd_seq_close(keyboard);
}

}  // namespace
}  // namespace app::services
