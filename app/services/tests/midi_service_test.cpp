// The MIDI service on the simulator's local MIDI sockets: the set-up notices, the device list, the
// socket back end's framing, opening, packets and hot-plug, on a real Qt event loop.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/testing/services_test.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"
#include "tools/keyboard_simulator/transports.h"

namespace app::services {
namespace {

namespace fs = std::filesystem;
using engine::testing::waitUntil;
using Packet = std::vector<uint8_t>;

const Packet kIdentityRequest{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

// --- the notice table ---------------------------------------------------------------------------

struct NoticeCase {
    std::string notice;
    SetupAction action;
};

TEST(SetupActionTest, FollowsTheNoticeTable) {
    const std::string prefix = "MIDINotificationMessageID(rawValue: ";
    const NoticeCase cases[] = {
        {"deviceFound", SetupAction::found},
        {"deviceConnected", SetupAction::connected},
        {"deviceLost", SetupAction::lost},
        {"deviceAppeared", SetupAction::appeared},
        {"deviceDisappeared", SetupAction::disappeared},
        {prefix + "2)", SetupAction::found},
        {prefix + "3)", SetupAction::lost},
        {prefix + "4)", SetupAction::none},
        {prefix, SetupAction::none},
        {"deviceFound ", SetupAction::none},
        {"", SetupAction::none},
        // The digit is read at index 36 of the whole text.
        {"x" + prefix + "3)", SetupAction::none},
    };
    for (const auto& c : cases) EXPECT_EQ(setupActionOf(c.notice), c.action) << c.notice;
}

// --- framing ----------------------------------------------------------------------------------

TEST(MidiFrameReaderTest, GivesThePacketsWhereverTheStreamIsCut) {
    std::vector<uint8_t> stream = encodeMidiFrames(kIdentityRequest);
    stream.insert(stream.end(), {0, 0});  // an empty frame, passed over
    const auto second = encodeMidiFrames(Packet{0xFE});
    stream.insert(stream.end(), second.begin(), second.end());
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        MidiFrameReader reader;
        auto packets = reader.feed({stream.data(), cut});
        const auto rest = reader.feed({stream.data() + cut, stream.size() - cut});
        packets.insert(packets.end(), rest.begin(), rest.end());
        EXPECT_EQ(packets, (std::vector<Packet>{kIdentityRequest, {0xFE}})) << "cut at " << cut;
    }
}

TEST(MidiFrameReaderTest, CutsLongMessagesIntoFullFrames) {
    const Packet big(0xFFFF + 10, 0x22);
    MidiFrameReader reader;
    const auto packets = reader.feed(encodeMidiFrames(big));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].size(), 0xFFFFu);
    EXPECT_EQ(packets[1].size(), 10u);
    EXPECT_TRUE(encodeMidiFrames({}).empty());
}

// --- the service on the sockets
// ---------------------------------------------------------------------

class MidiServiceTest : public testing::ServicesTest {
protected:
    MidiServiceTest() : folder_(crateloom::tools::makeTemporaryFolder("midi-sockets")) {}
    ~MidiServiceTest() override {
        service.reset();
        access.reset();
        servers_.clear();
        keyboards_.clear();
        fs::remove_all(folder_);
    }

    // A simulated keyboard on a socket of the folder (or of another one).
    void plug(const std::string& id, const std::string& name) { plugInto(folder_, id, name); }
    void plugInto(const fs::path& folder, const std::string& id, const std::string& name) {
        crateloom::tools::KeyboardSimulator::Options options;
        options.root = crateloom::tools::makeTemporaryFolder("keyboard");
        options.model = *crateloom::tools::findModel("ZRD-QT52");
        keyboards_[id] = std::make_unique<crateloom::tools::KeyboardSimulator>(options);
        servers_[id] = std::make_unique<crateloom::tools::MidiSocketServer>(*keyboards_[id],
                                                                            folder, id, name);
    }
    void unplug(const std::string& id) { servers_.erase(id); }

    void makeService() {
        access = std::make_shared<MidiSocketAccess>(QString::fromStdString(folder_.string()));
        notices_ =
            access->listenSetupChanges([this](std::string notice) { heard.push_back(notice); });
        service = std::make_shared<MidiService>(access);
        service->bind(container);
    }

    std::vector<model::DeviceData> list() { return container.read(deviceDataProvider); }
    std::vector<std::string> usbNames() {
        std::vector<std::string> names;
        for (const auto& entry : list()) {
            if (entry.type == model::ConnectType::usb) names.push_back(entry.usbDeviceData->name);
        }
        return names;
    }
    bool flag(const Provider<USBConnectedNotifier>& p) { return container.read(p); }
    bool flag(const Provider<DeviceConnectedNotifier>& p) { return container.read(p); }

    template <class T>
    static T await(const Task<T>& task) {
        if (!waitUntil([&] { return task.isDone(); })) throw std::runtime_error("task hangs");
        if constexpr (!std::is_void_v<T>)
            return task.result();
        else
            task.result();
    }

    model::MidiDevice device(const std::string& id) {
        for (const auto& d : access->listFolder()) {
            if (d.id == id) return d;
        }
        throw std::runtime_error("no device " + id);
    }

    fs::path folder_;
    std::map<std::string, std::unique_ptr<crateloom::tools::KeyboardSimulator>> keyboards_;
    std::map<std::string, std::unique_ptr<crateloom::tools::MidiSocketServer>> servers_;
    std::shared_ptr<MidiSocketAccess> access;
    std::shared_ptr<MidiService> service;
    std::shared_ptr<MidiStreamSubscription> notices_;
    std::vector<std::string> heard;
};

TEST_F(MidiServiceTest, SendingBeforeAnyConnectionReturnsOne) {
    makeService();
    EXPECT_EQ(service->sendMidiMessage(kIdentityRequest), 1);
    EXPECT_EQ(MidiService(nullptr).sendMidiMessage(kIdentityRequest), 1);
}

TEST_F(MidiServiceTest, DeviceFoundListsTheDevicesAfterTheNetworkEntries) {
    plug("keyboard-1", "Digital Keyboard");
    plug("keyboard-2", "USB Digital Keyboard 2");
    makeService();
    model::DeviceData network;
    network.networkDeviceData = model::NetworkDeviceData{};
    network.type = model::ConnectType::network;
    container.notifier(deviceDataProvider)->add(network);

    service->handleSetupChange("deviceFound");
    EXPECT_TRUE(flag(usbConnectedProvider));
    ASSERT_TRUE(waitUntil([&] { return list().size() == 3; }));
    EXPECT_EQ(list()[0].type, model::ConnectType::network);
    EXPECT_EQ(usbNames(), (std::vector<std::string>{"Digital Keyboard", "USB Digital Keyboard 2"}));
    // A second answer replaces the USB entries.
    service->getMidiDevices();
    engine::testing::drainEvents();
    EXPECT_EQ(list().size(), 3u);
}

TEST_F(MidiServiceTest, NoticesSetTheFlags) {
    plug("keyboard-1", "Digital Keyboard");
    makeService();
    await(service->connectDevice(device("keyboard-1")));
    ASSERT_TRUE(service->currentDevice());
    // The back end's own notice of the open connection, after the connect.
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"deviceConnected"});
    service->handleSetupChange("deviceFound");
    service->handleSetupChange("deviceConnected");
    EXPECT_TRUE(flag(deviceConnectedProvider));
    const model::ConnectedInstrument keyboard{model::Instruments::qt52, "1.10", "123",
                                              model::ConnectType::usb};
    container.notifier(connectedInstrumentProvider)->setValue(keyboard);

    // Disappeared: the device goes, the flags and the keyboard stay.
    service->handleSetupChange("deviceDisappeared");
    engine::testing::drainEvents();
    EXPECT_FALSE(service->currentDevice());
    EXPECT_FALSE(flag(deviceConnectedProvider));
    EXPECT_TRUE(usbNames().empty());
    EXPECT_TRUE(flag(usbConnectedProvider));
    EXPECT_EQ(container.read(connectedInstrumentProvider), keyboard);

    // Lost, in its numbered form: the USB flag and the keyboard go too.
    await(service->connectDevice(device("keyboard-1")));
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
    service->handleSetupChange("MIDINotificationMessageID(rawValue: 3)");
    engine::testing::drainEvents();
    EXPECT_FALSE(service->currentDevice());
    EXPECT_FALSE(flag(usbConnectedProvider));
    EXPECT_EQ(container.read(connectedInstrumentProvider), std::nullopt);

    // Nothing for an unknown digit.
    service->handleSetupChange("deviceFound");
    service->handleSetupChange("MIDINotificationMessageID(rawValue: 4)");
    EXPECT_TRUE(flag(usbConnectedProvider));
    EXPECT_EQ(service->sendMidiMessage(kIdentityRequest), 1);
}

TEST_F(MidiServiceTest, ConnectedDeviceExchangesMidiWithTheKeyboard) {
    plug("keyboard-1", "Digital Keyboard");
    makeService();
    std::vector<Packet> received;
    const auto packets = access->listenPackets([&](Packet packet) { received.push_back(packet); });
    await(service->connectDevice(device("keyboard-1")));
    EXPECT_EQ(service->sendMidiMessage(kIdentityRequest), 0);
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
    // The identity reply: a universal non-real-time System Exclusive message.
    EXPECT_EQ(received[0][0], 0xF0);
    EXPECT_EQ(received[0][1], 0x7E);
    EXPECT_EQ(received[0][3], 0x06);
    EXPECT_EQ(received[0][4], 0x02);
}

TEST_F(MidiServiceTest, FailedConnectKeepsTheCurrentDevice) {
    plug("keyboard-1", "Digital Keyboard");
    makeService();
    await(service->connectDevice(device("keyboard-1")));
    model::MidiDevice gone;
    gone.id = "keyboard-9";
    gone.name = "Digital Keyboard";
    await(service->connectDevice(gone));
    EXPECT_EQ(service->currentDevice(), device("keyboard-1"));
}

TEST_F(MidiServiceTest, HotPlugIsNoticed) {
    makeService();
    plug("keyboard-1", "Digital Keyboard");
    ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"deviceFound"});
    // The service hears it too: the USB flag and the device list.
    EXPECT_TRUE(flag(usbConnectedProvider));
    ASSERT_TRUE(waitUntil([&] { return usbNames().size() == 1; }));

    await(service->connectDevice(device("keyboard-1")));
    ASSERT_TRUE(waitUntil([&] { return heard.back() == "deviceConnected"; }));
    unplug("keyboard-1");
    ASSERT_TRUE(waitUntil([&] { return heard.back() == "deviceLost"; }));
    EXPECT_FALSE(flag(usbConnectedProvider));
    EXPECT_FALSE(service->currentDevice());
    EXPECT_TRUE(usbNames().empty());
}

// A keyboard's socket made by hand, step by step as a keyboard that starts writes its files: its
// name first (through a draft), then the socket; closing it leaves the file, as a keyboard that
// died does.
class HandMadeSocket {
public:
    HandMadeSocket(const fs::path& folder, const std::string& id) : path_(folder / (id + ".midi")) {
        const fs::path name = folder / (id + ".name");
        std::ofstream(name.string() + ".draft") << "Digital Keyboard";
        fs::rename(name.string() + ".draft", name);
    }
    ~HandMadeSocket() { die(); }
    void listen() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(fd_, 4), 0);
    }
    // Its end closes; its file stays.
    void die() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    fs::path path_;
    int fd_ = -1;
};

// A keyboard that died leaves its socket file; started again, it writes its name file anew,
// removes the dead socket and opens a new one. The loss is told once, when the keyboard's end
// closes, and the return once, for the new socket: the dead file is no keyboard to find.
TEST_F(MidiServiceTest, AKeyboardThatDiedAndComesBackIsLostOnceAndFoundOnce) {
    const auto settle = [] { waitUntil([] { return false; }, std::chrono::milliseconds(300)); };
    auto first = std::make_unique<HandMadeSocket>(folder_, "keyboard-1");
    first->listen();
    makeService();
    await(service->connectDevice(device("keyboard-1")));
    ASSERT_TRUE(waitUntil([&] { return !heard.empty() && heard.back() == "deviceConnected"; }));
    first->die();
    ASSERT_TRUE(waitUntil([&] { return heard.back() == "deviceLost"; }));
    EXPECT_FALSE(flag(usbConnectedProvider));
    heard.clear();

    // Started again: the name file first, while the dead socket is still there.
    HandMadeSocket again(folder_, "keyboard-1");
    settle();
    EXPECT_TRUE(heard.empty()) << heard.front();
    fs::remove(folder_ / "keyboard-1.midi");
    settle();
    EXPECT_TRUE(heard.empty()) << "the loss was told already";
    again.listen();
    ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }));
    settle();
    EXPECT_EQ(heard, std::vector<std::string>{"deviceFound"});
    EXPECT_TRUE(flag(usbConnectedProvider));
    first.reset();
}

TEST_F(MidiServiceTest, CleanEndsBothSubscriptions) {
    makeService();
    await(service->clean());
    plug("keyboard-1", "Digital Keyboard");
    ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }));
    engine::testing::drainEvents();
    EXPECT_FALSE(flag(usbConnectedProvider));
    await(service->clean());
}

// --- several back ends as one ----------------------------------------------------------------

std::vector<std::string> deviceIdsOf(const std::optional<std::vector<model::MidiDevice>>& devices) {
    std::vector<std::string> ids;
    if (devices) {
        for (const auto& device : *devices) ids.push_back(device.id);
    }
    return ids;
}

TEST_F(MidiServiceTest, CombinedAccessOffersEveryPartsDevicesAndRoutesEachToItsOwnPart) {
    const fs::path other = crateloom::tools::makeTemporaryFolder("midi-sockets-2");
    plug("keyboard-1", "Digital Keyboard");
    plugInto(other, "keyboard-2", "Second Keyboard");
    auto first = std::make_shared<MidiSocketAccess>(QString::fromStdString(folder_.string()));
    auto second = std::make_shared<MidiSocketAccess>(QString::fromStdString(other.string()));
    // A part that could not be opened (ALSA without a sequencer) is left out.
    CombinedMidiAccess combined({first, nullptr, second});
    EXPECT_EQ(combined.partCount(), 2u);
    std::vector<std::string> notices;
    std::vector<Packet> received;
    auto noticeListener = combined.listenSetupChanges([&](std::string n) { notices.push_back(n); });
    auto packetListener = combined.listenPackets([&](Packet p) { received.push_back(p); });
    ASSERT_TRUE(noticeListener && packetListener);

    const auto devices = await(combined.devices());
    EXPECT_EQ(deviceIdsOf(devices), (std::vector<std::string>{"keyboard-1", "keyboard-2"}));
    EXPECT_EQ((*devices)[1].name, "Second Keyboard");

    // The second part's keyboard answers; the first one hears nothing.
    await(combined.connect((*devices)[1]));
    combined.send("keyboard-2", kIdentityRequest);
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received[0][4], 0x02);  // the identity reply
    using crateloom::tools::Operation;
    EXPECT_EQ(keyboards_["keyboard-2"]->requestCount(Operation::Identity), 1);
    EXPECT_EQ(keyboards_["keyboard-1"]->requestCount(Operation::Identity), 0);
    ASSERT_TRUE(waitUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<std::string>{"deviceConnected"});

    // A keyboard plugged into either folder is announced; an unknown device does not connect,
    // and bytes for it go nowhere.
    plugInto(other, "keyboard-3", "Third Keyboard");
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices.back(), "deviceFound");
    model::MidiDevice unknown;
    unknown.id = "keyboard-9";
    EXPECT_THROW(await(combined.connect(unknown)), std::exception);
    combined.send("keyboard-9", kIdentityRequest);
    // Its owner is found by listing again when it was not listed yet.
    model::MidiDevice third;
    third.id = "keyboard-3";
    third.name = "Third Keyboard";
    await(combined.connect(third));
    combined.send("keyboard-3", kIdentityRequest);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2 && notices.size() == 3; }));
    await(combined.disconnect(third));
    await(combined.disconnect(unknown));

    // Cancelled, the listeners hear nothing more.
    await(noticeListener->cancel());
    await(packetListener->cancel());
    plug("keyboard-4", "Fourth Keyboard");
    engine::testing::drainEvents();
    EXPECT_EQ(notices.size(), 3u);
    servers_.clear();
    fs::remove_all(other);
}

// The id of a socket's name goes to the next device at it: the listing tells the device that
// stayed from one that came anew.
TEST_F(MidiServiceTest, ADeviceListsAlikeUntilAnotherSocketTakesItsName) {
    plug("keyboard-1", "Digital Keyboard");
    plug("keyboard-2", "Digital Keyboard");
    makeService();
    const auto before = await(access->devices());
    ASSERT_EQ(deviceIdsOf(before), (std::vector<std::string>{"keyboard-1", "keyboard-2"}));
    EXPECT_EQ(await(access->devices()), before);

    unplug("keyboard-2");
    plug("keyboard-2", "Digital Keyboard");
    const auto after = await(access->devices());
    ASSERT_EQ(deviceIdsOf(after), deviceIdsOf(before));
    EXPECT_EQ((*after)[0], (*before)[0]);
    EXPECT_NE((*after)[1], (*before)[1]);
    EXPECT_EQ(await(access->devices()), after);
}

TEST_F(MidiServiceTest, WithTheSocketSettingTheProgramOffersTheSocketsBesideAlsa) {
    plug("keyboard-1", "Digital Keyboard");
    qputenv("CRATELOOM_MIDI_SOCKETS", QByteArray::fromStdString(folder_.string()));
    const auto platform = makePlatformMidiAccess();
    qunsetenv("CRATELOOM_MIDI_SOCKETS");
    auto* combined = dynamic_cast<CombinedMidiAccess*>(platform.get());
    ASSERT_NE(combined, nullptr);
    // The sockets always, and ALSA's sequencer where this machine has one.
    EXPECT_GE(combined->partCount(), 1u);
    const auto ids = deviceIdsOf(await(platform->devices()));
    EXPECT_NE(std::find(ids.begin(), ids.end(), "keyboard-1"), ids.end());

    // The service on it exchanges MIDI with the simulated keyboard.
    std::vector<Packet> received;
    const auto packets = platform->listenPackets([&](Packet p) { received.push_back(p); });
    MidiService midi(platform);
    midi.bind(container);
    model::MidiDevice keyboard;
    keyboard.id = "keyboard-1";
    keyboard.name = "Digital Keyboard";
    await(midi.connectDevice(keyboard));
    EXPECT_EQ(midi.sendMidiMessage(kIdentityRequest), 0);
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received[0][3], 0x06);
    await(packets->cancel());
}

}  // namespace
}  // namespace app::services
