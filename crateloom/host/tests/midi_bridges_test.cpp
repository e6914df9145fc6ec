/*
 * Drives the host's controller channel and MIDI bridges end to end inside one process, with a
 * simulated keyboard in place of a real one. A test calls a method from the app side of a
 * messenger link; the MIDI that results comes out on "SendMidiMessage", is recorded and fed to the
 * keyboard, and the keyboard's answers return through "receiveMidiMessage". Results are read from
 * three places: the store's model data, the recorded packets and the captured log. The bridges,
 * the MIDI port and the AppDelegate slots are shared by the whole process, so the fixture binds
 * them before each test and unbinds them afterwards.
 */
#include <gtest/gtest.h>

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "crateloom/connection/app_common.h"
#include "crateloom/connection/file_protocol.h"
#include "crateloom/connection/midi_port.h"
#include "crateloom/connection/settings.h"
#include "crateloom/host/controller_bridge.h"
#include "crateloom/host/midi_bridges.h"
#include "crateloom/host/native_to_host.h"
#include "crateloom/host/tests/host_test_support.h"
#include "engine/messenger.h"
#include "engine/testing/qt_test_support.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"
#include "vqz_model_data.pb.h"

namespace crateloom {
namespace {

using engine::Value;
using crateloom::testing::mapOf;
using engine::testing::waitUntil;

// Log lines written through Qt's message handler.
std::mutex logMutex;
std::vector<std::string> logLines;
// Qt calls the handler on whichever thread logs, so the list is touched only under logMutex.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard lock(logMutex);
    logLines.push_back(message.toStdString());
}

// Stands in the store until something is published. 0xAB has its top bit set, so as protobuf it is
// a tag cut short and cannot be mistaken for a serialized message.
const engine::Bytes kSentinel{0xAB};

// The native side of the channels on a messenger link, with a simulated keyboard that the "UI
// app" side serves the way the UI app serves a cable-attached keyboard: MIDI from
// "SendMidiMessage" goes to the keyboard, and its answers come back as "receiveMidiMessage".
class MidiBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::application();
        // Short times keep the failure tests quick: a silent keyboard is given up after 2 seconds,
        // a network connection after half a second.
        connection::ConnectionSettings settings;
        settings.identityLeadPause = std::chrono::milliseconds(10);
        settings.identityTimeout = std::chrono::milliseconds(2000);
        settings.connectTimeout = std::chrono::milliseconds(500);
        connection::setConnectionSettings(settings);

        auto bridge = std::make_shared<ControllerBridge>(MyMidiPortBridge::instance(),
                                                         MidiNetworkConnectorBridge::instance());
        // The handler holds its own share of the bridge, since the local pointer ends with
        // SetUp().
        engine::MethodChannel(link.host(), "controller")
            .setMethodCallHandler([bridge](const engine::MethodCall& call,
                                           std::unique_ptr<engine::MethodResult> result) {
                bridge->handle(call, std::move(result));
            });
        AppDelegate::sendMidiMessageController.set(std::make_shared<SendMidiMessageController>(
            std::make_unique<engine::BasicMessageChannel>(link.host(), "SendMidiMessage")));
        store = makeStore<VQZContentsPlatformData>();
        store->update([](VQZContentsPlatformData& data) { data.modelData = kSentinel; });
        AppDelegate::vqzContentsPlatformDataStore.set(store);

        root = tools::makeTemporaryFolder("keyboard");
        keyboard = std::make_unique<tools::KeyboardSimulator>(
            tools::KeyboardSimulator::Options{root, *tools::findModel("ZRD-QT52")});
        midi = std::make_unique<tools::MidiEndpoint>(
            *keyboard,
            [this](const uint8_t* bytes, size_t length) {
                // The bytes are copied into the message, so the keyboard's buffer need not outlive
                // this callback.
                engine::MethodChannel(link.app(), "controller")
                    .invokeMethod("receiveMidiMessage", Value(engine::Bytes(bytes, bytes + length)));
            },
            64);
        // The bridge takes the MIDI port only when the process first makes it; a fixture that
        // ran before may have left the port unbound, so bind it here as the start-up does.
        connection::MyMidiPort::getInstance().init([](const uint8_t* bytes, uint16_t length) {
            MyMidiPortBridge::instance()->sendMessage(bytes, length);
        });
        engine::BasicMessageChannel(link.app(), "SendMidiMessage")
            .setMessageHandler([this](const Value& message, engine::BasicMessageChannel::Reply reply) {
                // The packet arrives as a list of integers, one for each MIDI byte, and is
                // narrowed back to bytes here.
                engine::Bytes bytes;
                for (const Value& value : message.get<engine::ValueList>()) {
                    bytes.push_back(uint8_t(value.get<int32_t>()));
                }
                {
                    // The lock covers the recording alone. The keyboard runs after it is released,
                    // so its answers, and whatever they set off, never run with sentMutex held.
                    std::lock_guard lock(sentMutex);
                    sentToKeyboard.push_back(bytes);
                }
                midi->fromProgram(bytes.data(), bytes.size());
                reply(Value(int32_t{0}));
            });
        // Capture starts last, with an empty list, so lines logged earlier in SetUp() or by a
        // previous test are not counted.
        std::lock_guard lock(logMutex);
        logLines.clear();
        qInstallMessageHandler(captureLog);
    }

    void TearDown() override {
        qInstallMessageHandler(nullptr);
        // Let calls still in flight (identity time-outs, MIDI) find no store rather than ours.
        AppDelegate::vqzContentsPlatformDataStore.set(nullptr);
        AppDelegate::sendMidiMessageController.set(nullptr);
        engine::testing::drainEvents();
        // The port is unbound before the endpoint goes, because a late packet would otherwise
        // travel to a handler that uses `midi`. The endpoint was built on the keyboard and the
        // keyboard on the folder, so they are taken down in that order.
        connection::MyMidiPort::getInstance().init({});
        midi.reset();
        keyboard.reset();
        std::filesystem::remove_all(root);
    }

    // Makes the asynchronous call look synchronous by waiting for the reply callback. If none
    // comes, the test is marked as failed and a default reply is returned.
    engine::MethodReply call(const std::string& method, Value arguments = Value()) {
        engine::MethodReply reply;
        bool done = false;
        engine::MethodChannel(link.app(), "controller")
            .invokeMethod(method, std::move(arguments), [&](const engine::MethodReply& r) {
                reply = r;
                done = true;
            });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return reply;
    }

    // Empty both when the sentinel is still in place and when the stored bytes do not parse, so a
    // value here means a readable ModelData was published.
    std::optional<ModelData> publishedModelData() const {
        const auto bytes = store->current().modelData;
        if (bytes == kSentinel) return std::nullopt;
        ModelData data;
        if (!data.ParseFromArray(bytes.data(), int(bytes.size()))) return std::nullopt;
        return data;
    }

    // Returns a copy, which a test can index while further packets are being recorded.
    std::vector<engine::Bytes> sent() {
        std::lock_guard lock(sentMutex);
        return sentToKeyboard;
    }

    // Counts whole lines equal to the time-out text; a line that merely contains it does not
    // count.
    size_t logCount() {
        std::lock_guard lock(logMutex);
        return size_t(std::count(logLines.begin(), logLines.end(),
                                 MidiNetworkConnectorBridge::kTimeoutLogLine));
    }

    // Declared first and so destroyed last, after the objects its handlers reach through `this`.
    engine::MessengerLink link;
    std::shared_ptr<VQZContentsPlatformDataStore> store;
    std::filesystem::path root;
    std::unique_ptr<tools::KeyboardSimulator> keyboard;
    std::unique_ptr<tools::MidiEndpoint> midi;
    std::mutex sentMutex;
    std::vector<engine::Bytes> sentToKeyboard;
};

TEST_F(MidiBridgeTest, IdentityRequestOverTheCablePublishesTheModelData) {
    const auto reply = call("sendIdentityRequest");
    ASSERT_TRUE(reply.isSuccess());
    EXPECT_EQ(reply.value, Value(int32_t{0}));

    // The reply only says that the request was started. The model data follows once the keyboard's
    // answers have made the round trip, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return publishedModelData().has_value(); }));
    const ModelData data = *publishedModelData();
    EXPECT_EQ(data.modelname(), "ZRD-QT52");
    EXPECT_EQ(data.modelversion(), "1.10");
    EXPECT_EQ(data.modelserialnumber(), "123");
    // MSD mode off went first, then the identity request.
    const auto messages = sent();
    // An ASSERT, because the lines below index the list.
    ASSERT_GE(messages.size(), 5u);
    EXPECT_EQ(connection::sysex::decode(messages[0])->op, uint8_t(connection::Op::MsdModeOff));
    EXPECT_TRUE(std::ranges::equal(messages[1], connection::kIdentityRequest));
}

TEST_F(MidiBridgeTest, SilentKeyboardWritesTheTimeoutLineAndPublishesNothing) {
    keyboard->setFault(tools::Fault::Stall);
    ASSERT_TRUE(call("sendIdentityRequest").isSuccess());
    // The line appears only after the 2 second identity time-out set in SetUp() has run out.
    ASSERT_TRUE(waitUntil([&] { return logCount() == 1; }));
    EXPECT_FALSE(publishedModelData());
}

TEST_F(MidiBridgeTest, MsdModeOffReachesTheKeyboard) {
    ASSERT_EQ(call("sendMsdModeOff").value, Value(int32_t{0}));
    // Read without waiting: the packet has to be recorded by the time the reply is back.
    const auto messages = sent();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(connection::sysex::decode(messages[0])->op, uint8_t(connection::Op::MsdModeOff));
}

TEST_F(MidiBridgeTest, NetworkSessionThatCannotOpenPublishesNotInstrument) {
    // The top-level domain "invalid" is reserved and never resolves, so the session fails without
    // depending on the network.
    const auto reply = call("connectionAndSendIdentityRequestWithNetwork",
                            Value(engine::ValueMap{{Value("ipAddress"), Value("keyboard.invalid")},
                                                   {Value("port"), Value(int32_t{5004})}}));
    ASSERT_TRUE(reply.isSuccess());
    EXPECT_EQ(reply.value, Value(int32_t{0}));
    // Also read without waiting, so the failure must be published before the reply arrives.
    ASSERT_TRUE(publishedModelData());
    EXPECT_EQ(publishedModelData()->modelname(), connection::kNotInstrument);
}

// What each notification text of the connection layer leads to.
struct NotificationCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string text;
    bool publishes;
    // How many time-out lines the text must add to the log.
    size_t logLines;
};

class NotificationMappingTest : public MidiBridgeTest,
                                public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(NotificationMappingTest, MapsTheText) {
    // Called directly, not over the link, and checked at once: the mapping has to finish before it
    // returns.
    MidiNetworkConnectorBridge::handleNotification(GetParam().text);

    EXPECT_EQ(publishedModelData().has_value(), GetParam().publishes);
    if (GetParam().publishes) {
        // AppCommon is shared by the process and may hold a model from an earlier test, so the
        // published data is compared with its present contents and not with fixed text.
        auto common = connection::AppCommon::instance();
        EXPECT_EQ(publishedModelData()->modelname(), common->modelName());
        EXPECT_EQ(publishedModelData()->modelserialnumber(), common->modelSerialNumber());
    }
    EXPECT_EQ(logCount(), GetParam().logLines);
}

// The last case ends in the byte 0xFF, which cannot occur in UTF-8; such text must be ignored,
// neither published nor logged as a time-out.
INSTANTIATE_TEST_SUITE_P(
    Texts, NotificationMappingTest,
    ::testing::Values(
        NotificationCase{"DeviceName", connection::kNotificationUpdateConnectedDeviceName, true, 0},
        NotificationCase{"DeviceChanged", connection::kNotificationUpdateConnectedDevice, false, 0},
        NotificationCase{"Timeout", connection::kNotificationErrTimeoutIdentityReply, false, 1},
        NotificationCase{"Unknown", "MidiNetworkNotification_Other", false, 0},
        NotificationCase{"NotUtf8", "MidiNetworkNotification_UpdateConnectedDeviceName\xFF", false,
                         0}),
    [](const auto& info) { return info.param.name; });

// Arguments that are not the shape a method needs: soft answers or error replies, and nothing
// reaches the keyboard or the store.
struct ArgumentCase {
    const char* name;
    const char* method;
    Value arguments;
    // True expects an error reply, false a success with the value 0.
    bool error;
};

class ControllerArgumentTest : public MidiBridgeTest,
                               public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ControllerArgumentTest, AnswersWithoutCallingTheConnectionLayer) {
    const auto reply = call(GetParam().method, GetParam().arguments);
    if (GetParam().error) {
        EXPECT_TRUE(reply.isError());
    } else {
        ASSERT_TRUE(reply.isSuccess());
        EXPECT_EQ(reply.value, Value(int32_t{0}));
    }
    // Lets queued work run first; otherwise the checks that nothing happened could pass too early.
    engine::testing::drainEvents();
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(publishedModelData());
}

// The packet cases sit on either side of a 16-bit length: 65535 is the largest that fits, while
// 65536 would wrap to 0. Likewise the port 1 << 32 would become 0 if cut to 32 bits. Arguments
// that are no map at all get the soft answer 0, but a map with a missing or mistyped entry is an
// error.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ControllerArgumentTest,
    ::testing::Values(
        ArgumentCase{"EmptyPacket", "receiveMidiMessage", Value(engine::Bytes{}), false},
        ArgumentCase{"LargestPacket", "receiveMidiMessage", Value(engine::Bytes(65535, 0x10)),
                     false},
        ArgumentCase{"PacketTooLong", "receiveMidiMessage", Value(engine::Bytes(65536, 0x10)),
                     true},
        ArgumentCase{"PacketNotBytes", "receiveMidiMessage", Value("F0 F7"), true},
        ArgumentCase{"NetworkWithoutMap", "connectionAndSendIdentityRequestWithNetwork",
                     Value("127.0.0.1"), false},
        ArgumentCase{"NetworkWithoutPort", "connectionAndSendIdentityRequestWithNetwork",
                     mapOf({{"ipAddress", Value("127.0.0.1")}}), true},
        ArgumentCase{"NetworkAddressNotText", "connectionAndSendIdentityRequestWithNetwork",
                     mapOf({{"ipAddress", Value(int32_t{1})}, {"port", Value(int32_t{5004})}}),
                     true},
        ArgumentCase{"NetworkPortNotInteger", "connectionAndSendIdentityRequestWithNetwork",
                     mapOf({{"ipAddress", Value("127.0.0.1")}, {"port", Value("5004")}}), true},
        ArgumentCase{"NetworkPortOver32Bits", "connectionAndSendIdentityRequestWithNetwork",
                     mapOf({{"ipAddress", Value("127.0.0.1")}, {"port", Value(int64_t{1} << 32)}}),
                     true}),
    [](const auto& info) { return info.param.name; });

TEST_F(MidiBridgeTest, BridgesAreSingletonsAndAnEmptyMessageSendsNothing) {
    EXPECT_EQ(MyMidiPortBridge::instance(), MyMidiPortBridge::instance());
    EXPECT_EQ(MidiNetworkConnectorBridge::instance(), MidiNetworkConnectorBridge::instance());
    const uint8_t byte = 0xF8;
    // The pointer is valid and only the length is 0, so the length alone must keep the byte from
    // being sent.
    MyMidiPortBridge::instance()->sendMessage(&byte, 0);
    engine::testing::drainEvents();
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace crateloom
