// The network road against the keyboard simulator as a separate program: identity over an
// RTP-MIDI session, file operations over Zfp to the same address. The stack refuses peers on its
// own addresses, so this test runs in one network namespace and the keyboard in another, joined
// by a veth pair; it needs root and skips otherwise.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>

#include "crateloom/connection/app_common.h"
#include "crateloom/connection/inst_file_ctr_lib.h"
#include "crateloom/connection/links.h"
#include "crateloom/connection/settings.h"
#include "crateloom/rtpmidi/rmidi_main.h"
#include "crateloom/rtpmidi/tests/peer_process.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"

namespace crateloom::connection {
namespace {

namespace fs = std::filesystem;

// Collects notifications from the connector's threads under a mutex. waitFor searches all texts
// received so far, so one that came before the wait counts, and a test that expects the same text
// again needs a new collector.
class Notifications {
public:
    void add(const std::string& text) {
        std::lock_guard lock(mutex_);
        texts_.push_back(text);
        changed_.notify_all();
    }
    // The limit only guards against a hang.
    bool waitFor(const std::string& text) {
        std::unique_lock lock(mutex_);
        // Longer than the 5 s identity time-out set in SetUp, so a slow reply within that time is
        // still seen.
        return changed_.wait_for(lock, std::chrono::seconds(15), [&] {
            return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> texts_;
};

// One namespace pair and one simulator for the whole suite: the program's RTP-MIDI stack starts
// once and stays in the namespace it started in.
class NetworkRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        link = new NetnsLink();
        // Without the rights to create or enter a namespace, ready stays false and the tests skip.
        // This process enters its namespace here, before a test starts the RTP-MIDI stack.
        if (!link->Create() || !link->EnterA()) return;
        root = tools::makeTemporaryFolder("network-keyboard");
        // The simulator runs in the other namespace, bound to that side's address, and is given
        // this side's address for RTP-MIDI.
        keyboard = new PeerProcess({"ip", "netns", "exec", link->NameB(), KEYBOARD_SIMULATOR,
                                    "--root", root.string(), "--model", "Corvane2", "--bind",
                                    link->AddressB(), "--rtp-midi", link->AddressA()});
        // Tests may connect only once the simulator has reported that it is ready; if it does not
        // within 10 s, they skip.
        ready = keyboard->WaitFor("READY", 10000).has_value();
    }
    static void TearDownTestSuite() {
        // The simulator must end before the link whose namespace it runs in is removed. After a
        // failed set-up the pointer is null, and deleting it does nothing.
        delete keyboard;  // closes its stdin: the simulator ends
        delete link;
        if (!root.empty()) fs::remove_all(root);
    }

    void SetUp() override {
        // Leaves SetUp at once. GoogleTest still calls TearDown, which merely clears the callback.
        if (!ready) GTEST_SKIP() << "needs root and network namespaces";
        ConnectionSettings settings;
        settings.identityLeadPause = std::chrono::milliseconds(10);
        settings.identityTimeout = std::chrono::milliseconds(5000);
        settings.file.replyTimeout = std::chrono::milliseconds(2000);
        setConnectionSettings(settings);
        AppCommon::instance()->setNotification(
            [notes = notifications](const std::string& text) { notes->add(text); });
    }
    void TearDown() override { AppCommon::instance()->setNotification({}); }

    // Starts the session and the identity request. Tests wait for the device-name notification
    // before they rely on the route or the model texts.
    void connect() {
        AppCommon::instance()->connectionAndSendIdentityRequestWithNetwork(
            link->AddressB().c_str(), RMIDI_CONTROL_PORT);
    }

    // Shared by all tests of the suite, and null or empty until SetUpTestSuite has run. The
    // collector below is a plain member, so each test gets its own.
    inline static NetnsLink* link = nullptr;
    inline static PeerProcess* keyboard = nullptr;
    inline static fs::path root;
    inline static bool ready = false;
    std::shared_ptr<Notifications> notifications = std::make_shared<Notifications>();
};

TEST_F(NetworkRoadTest, IdentifiesTheKeyboardOverRtpMidi) {
    connect();
    ASSERT_TRUE(notifications->waitFor(kNotificationUpdateConnectedDeviceName));
    EXPECT_EQ(AppCommon::instance()->modelName(), "Corvane2");
    EXPECT_EQ(AppCommon::instance()->modelVersion(), "1.10");
    // No test here selects the route; opening the session has switched file operations to the
    // network.
    EXPECT_TRUE(InstFileCtrLib::route().network);
}

TEST_F(NetworkRoadTest, FilesTravelOverZfpToTheKeyboardsAddress) {
    connect();
    ASSERT_TRUE(notifications->waitFor(kNotificationUpdateConnectedDeviceName));
    const fs::path local = tools::makeTemporaryFolder("network-local");
    const std::string content(150 * 1000, 'z');
    std::ofstream(local / "pack.ppi", std::ios::binary) << content;

    const auto drives = InstFileCtrLib::getDrvInfAryh();
    ASSERT_EQ(drives.resultCode, result::kSuccess);
    EXPECT_EQ(drives.mediaTypeInfos->at(1).drvType, kDriveTypeExpansion);
    uint64_t progress = 0;
    EXPECT_EQ(InstFileCtrLib::sendNormalFile((local / "pack.ppi").c_str(), "I:/pack.ppi",
                                             [&](uint64_t done, uint64_t) { progress = done; }),
              result::kSuccess);
    EXPECT_EQ(progress, content.size());
    // The simulator is another program, so its drives are checked through the folder it was given
    // as root, where EXPANSION holds drive I:.
    EXPECT_EQ(fs::file_size(root / "EXPANSION" / "pack.ppi"), content.size());
    EXPECT_EQ(InstFileCtrLib::receiveFile("I:/pack.ppi", (local / "back.ppi").c_str()),
              result::kSuccess);
    EXPECT_EQ(fs::file_size(local / "back.ppi"), content.size());
    EXPECT_EQ(InstFileCtrLib::delFile("I:/pack.ppi", true), result::kSuccess);
    EXPECT_FALSE(fs::exists(root / "EXPANSION" / "pack.ppi"));
    fs::remove_all(local);
}

TEST_F(NetworkRoadTest, SystemExclusiveFileCommandsAlsoTravelInTheSession) {
    connect();
    ASSERT_TRUE(notifications->waitFor(kNotificationUpdateConnectedDeviceName));
    const fs::path local = tools::makeTemporaryFolder("network-local");
    const std::string content(2000, 'm');
    std::ofstream(local / "a.mid", std::ios::binary) << content;
    // While the session is open the MIDI port sends through it.
    SysExLink sysex(MyMidiPort::getInstance());
    // Built directly on the System Exclusive link, because InstFileCtrLib would follow the network
    // route and use Zfp instead.
    FileClient client(sysex, connectionSettings().file);

    EXPECT_EQ(client.driveList().resultCode, result::kSuccess);
    EXPECT_EQ(client.sendFile(local / "a.mid", "USER:/a.mid"), result::kSuccess);
    EXPECT_EQ(fs::file_size(root / "USER" / "a.mid"), content.size());
    EXPECT_EQ(client.receiveFile("USER:/a.mid", local / "b.mid"), result::kSuccess);
    EXPECT_EQ(fs::file_size(local / "b.mid"), content.size());
    EXPECT_EQ(client.remove("USER:/a.mid", true), result::kSuccess);
    fs::remove_all(local);
}

TEST_F(NetworkRoadTest, IdentityRequestOnTheCableDropsTheNetworkSession) {
    connect();
    ASSERT_TRUE(notifications->waitFor(kNotificationUpdateConnectedDeviceName));
    // The first collector may already hold a device notification from connecting; this one sees
    // just what the cable request causes.
    auto dropped = std::make_shared<Notifications>();
    AppCommon::instance()->setNotification([dropped](const std::string& t) { dropped->add(t); });

    AppCommon::instance()->sendIdentityRequest();

    EXPECT_TRUE(dropped->waitFor(kNotificationUpdateConnectedDevice));
    EXPECT_FALSE(InstFileCtrLib::route().network);
}

TEST_F(NetworkRoadTest, UnansweredInvitationGivesNotInstrument) {
    // Nothing listens for invitations on this port of the keyboard's host.
    AppCommon::instance()->connectionAndSendIdentityRequestWithNetwork(link->AddressB().c_str(),
                                                                       5104);
    // The same notification follows success and failure, so its arrival proves nothing by itself;
    // the model name tells them apart.
    ASSERT_TRUE(notifications->waitFor(kNotificationUpdateConnectedDeviceName));
    EXPECT_EQ(AppCommon::instance()->modelName(), kNotInstrument);
    EXPECT_FALSE(InstFileCtrLib::route().network);
}

// The simulator as a program on loopback, without a network session (needs no root).
TEST(SimulatorProgramTest, ServesTheFileProtocolOnTheGivenAddress) {
    const fs::path root = tools::makeTemporaryFolder("program-keyboard");
    {
        // Port 0 lets the system pick a free port, which the program reports in its READY line.
        // The inner scope ends the program before its folder is checked and removed; link and
        // client, declared later, are destroyed before it.
        PeerProcess program({KEYBOARD_SIMULATOR, "--root", root.string(), "--port", "0"});
        const auto ready = program.WaitFor("READY", 10000);
        ASSERT_TRUE(ready);
        // Skips the six characters of "READY ", so "READY 40123" gives 40123.
        const auto port = uint16_t(std::stoi(ready->substr(6)));

        ZfpLink link("127.0.0.1", port, std::chrono::seconds(2));
        ASSERT_TRUE(link.connected());
        FileClient client(link, Timing{});
        EXPECT_EQ(client.makeFolder("I:/SONG"), result::kSuccess);
        const auto listing = client.listFolder("I:/");
        ASSERT_EQ(listing.resultCode, result::kSuccess);
        ASSERT_EQ(listing.value.size(), 1u);
        EXPECT_EQ(listing.value[0].name, "SONG");
        // The simulator was started without a model option, so this is its default model.
        EXPECT_EQ(client.query(Op::ModelName).value, "ZRD-QT52");
    }  // closing its stdin ends the program
    // The folder made over the protocol is on disk and remains after the program has ended.
    EXPECT_TRUE(fs::is_directory(root / "EXPANSION" / "SONG"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace crateloom::connection
