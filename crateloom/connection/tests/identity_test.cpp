/*
 * Sends identity requests to a simulated keyboard and checks which notifications arrive and which
 * model texts AppCommon then holds. The connector answers on its own threads, so a test installs a
 * Notifications collector, starts the request, waits for a text and reads the model name only
 * after that. The settings and the notification callback are process-wide: the fixture's SetUp
 * sets both, and TearDown removes the callback. The last group calls recognizeIdentityReply
 * directly on byte strings, without a keyboard.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "crateloom/connection/app_common.h"
#include "crateloom/connection/file_protocol.h"
#include "crateloom/connection/identity.h"
#include "crateloom/connection/midi_port.h"
#include "crateloom/connection/settings.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"

namespace crateloom::connection {
namespace {

using tools::SimulatedModel;

// Collects the connector's notifications, which arrive on its own threads.
class Notifications {
public:
    void add(const std::string& text) {
        std::lock_guard lock(mutex_);
        texts_.push_back(text);
        changed_.notify_all();
    }
    // Waits for the text; the limit only guards against a hang.
    bool waitFor(const std::string& text) {
        std::unique_lock lock(mutex_);
        // The search covers the whole list, so a text that came before the wait is found too.
        // Texts are never removed: waiting again for the same text returns at once, which is why
        // tests that expect it a second time install a fresh collector.
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
        });
    }
    // Counts what has arrived so far. A count of zero means something only after a wait for a
    // later event or a sleep.
    int count(const std::string& text) {
        std::lock_guard lock(mutex_);
        return int(std::count(texts_.begin(), texts_.end(), text));
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> texts_;
};

class IdentityFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ConnectionSettings settings;
        settings.identityLeadPause = std::chrono::milliseconds(10);
        settings.identityTimeout = std::chrono::milliseconds(500);
        settings.connectTimeout = std::chrono::milliseconds(500);
        setConnectionSettings(settings);
        // The callback holds its own shared pointer to the collector, so a notification that is
        // still being delivered when the test ends does not reach a destroyed object.
        AppCommon::instance()->setNotification(
            [notes = notifications](const std::string& text) { notes->add(text); });
    }
    void TearDown() override { AppCommon::instance()->setNotification({}); }

    std::shared_ptr<Notifications> notifications = std::make_shared<Notifications>();
};

class IdentifyEachModelTest : public IdentityFixture,
                              public ::testing::WithParamInterface<SimulatedModel> {};

TEST_P(IdentifyEachModelTest, ModelTextsArriveWithTheNotification) {
    tools::SimulatedKeyboard simulated(GetParam());
    auto common = AppCommon::instance();

    common->sendIdentityRequest();

    // The texts are read only after this wait, as the request itself does not wait for the reply.
    // The test demands that they are complete by the time the notification arrives.
    ASSERT_TRUE(notifications->waitFor(kNotificationUpdateConnectedDeviceName));
    EXPECT_EQ(common->modelName(), GetParam().name);
    EXPECT_EQ(common->modelVersion(), "1.10");
    EXPECT_EQ(common->modelSerialNumber(), "123");
    EXPECT_FALSE(simulated.keyboard().msdMode());
    EXPECT_EQ(notifications->count(kNotificationErrTimeoutIdentityReply), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, IdentifyEachModelTest, ::testing::ValuesIn(tools::knownModels()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "ZRD-QT52" becomes "ZRDQT52".
                             std::erase(name, '-');
                             return name;
                         });

TEST_F(IdentityFixture, RepliesSplitIntoSmallPacketsAreAssembled) {
    // The name comes out right only if the pieces are joined up to the end of the message before
    // the reply is read.
    tools::SimulatedKeyboard simulated(*tools::findModel("Corvane2"), 5);
    AppCommon::instance()->sendIdentityRequest();
    ASSERT_TRUE(notifications->waitFor(kNotificationUpdateConnectedDeviceName));
    EXPECT_EQ(AppCommon::instance()->modelName(), "Corvane2");
}

TEST_F(IdentityFixture, KeyboardWhoseActiveSensingStopsLosesItsModelName) {
    ConnectionSettings settings = connectionSettings();
    // Ten sensing intervals: a loaded machine that holds the simulator's sender back for a few
    // must not end the keyboard before the test stops its sensing.
    settings.activeSensingTimeout = std::chrono::milliseconds(1000);
    setConnectionSettings(settings);
    tools::SimulatedKeyboard simulated(*tools::findModel("Kelvon-1"));
    simulated.midi().setActiveSensing(true);
    // Taken before the request, so that the loop below does not accept active sensing heard from
    // an earlier test's keyboard.
    const auto requested = std::chrono::steady_clock::now();
    AppCommon::instance()->sendIdentityRequest();
    ASSERT_TRUE(notifications->waitFor(kNotificationUpdateConnectedDeviceName));
    ASSERT_EQ(AppCommon::instance()->modelName(), "Kelvon-1");
    // The keyboard has been heard sensing since the request (the limit guards against a hang).
    for (int i = 0; i < 100 && MyMidiPort::getInstance().lastActiveSensing() < requested; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The first collector already holds the device-name text, and waiting on it would succeed at
    // once. The new one is in place before sensing stops, so the loss cannot slip past it.
    auto later = std::make_shared<Notifications>();
    AppCommon::instance()->setNotification([later](const std::string& t) { later->add(t); });

    simulated.midi().setActiveSensing(false);

    ASSERT_TRUE(later->waitFor(kNotificationUpdateConnectedDeviceName));
    // Checked after the wait for the name, so the device notification has to come first, and just
    // once.
    EXPECT_EQ(later->count(kNotificationUpdateConnectedDevice), 1);
    EXPECT_EQ(AppCommon::instance()->modelName(), "");
}

TEST_F(IdentityFixture, KeyboardWithoutActiveSensingKeepsItsModelName) {
    ConnectionSettings settings = connectionSettings();
    // The 400 ms sleep below spans four of these time-outs. A watch that also counted keyboards
    // never heard sensing would have cleared the name by then.
    settings.activeSensingTimeout = std::chrono::milliseconds(100);
    setConnectionSettings(settings);
    tools::SimulatedKeyboard simulated(*tools::findModel("Corvane"));
    AppCommon::instance()->sendIdentityRequest();
    ASSERT_TRUE(notifications->waitFor(kNotificationUpdateConnectedDeviceName));
    // Several watch periods pass: a keyboard that never sent active sensing is not dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(AppCommon::instance()->modelName(), "Corvane");
    EXPECT_EQ(notifications->count(kNotificationUpdateConnectedDevice), 0);
}

TEST_F(IdentityFixture, SilentKeyboardTimesOut) {
    tools::SimulatedKeyboard simulated(*tools::findModel("ZRD-QT52"));
    simulated.keyboard().setFault(tools::Fault::Stall);

    AppCommon::instance()->sendIdentityRequest();

    // The wait ends through identityTimeout, which the fixture shortens to 500 ms.
    ASSERT_TRUE(notifications->waitFor(kNotificationErrTimeoutIdentityReply));
    EXPECT_EQ(notifications->count(kNotificationUpdateConnectedDeviceName), 0);
}

TEST_F(IdentityFixture, KeyboardOfAnotherMakerIsNotIdentified) {
    // This keyboard does answer, but its reply matches no registered model, so the request runs
    // into the same time-out as with a silent one.
    tools::SimulatedKeyboard simulated(SimulatedModel{"Stranger", 0x00, 0x10, 1234});
    AppCommon::instance()->sendIdentityRequest();
    ASSERT_TRUE(notifications->waitFor(kNotificationErrTimeoutIdentityReply));
    EXPECT_EQ(notifications->count(kNotificationUpdateConnectedDeviceName), 0);
}

TEST_F(IdentityFixture, NetworkSessionThatCannotOpenGivesNotInstrument) {
    tools::SimulatedKeyboard simulated(*tools::findModel("ZRD-QT32"));
    auto common = AppCommon::instance();
    common->sendIdentityRequest();
    ASSERT_TRUE(notifications->waitFor(kNotificationUpdateConnectedDeviceName));
    auto second = std::make_shared<Notifications>();
    common->setNotification([second](const std::string& text) { second->add(text); });

    // Not an address a session can be opened to (the network road itself is tested with a
    // keyboard in its own network namespace).
    common->connectionAndSendIdentityRequestWithNetwork("keyboard.invalid", 5004);

    ASSERT_TRUE(second->waitFor(kNotificationUpdateConnectedDeviceName));
    // A failed session replaces the model name alone; version and serial number are still those
    // read over the cable above.
    EXPECT_EQ(common->modelName(), kNotInstrument);
    EXPECT_EQ(common->modelVersion(), "1.10");
    EXPECT_EQ(common->modelSerialNumber(), "123");
}

struct IdentityReplyCase {
    const char* name;
    Bytes reply;
    // Empty when the reply must not be recognized.
    std::optional<std::string> model;
};

class RecognizeIdentityReplyTest : public ::testing::TestWithParam<IdentityReplyCase> {};

TEST_P(RecognizeIdentityReplyTest, NamesTheRegisteredModel) {
    const auto identified = recognizeIdentityReply(GetParam().reply);
    // Stops the test on a mismatch, so the expected name can be dereferenced below whenever a
    // model was identified.
    ASSERT_EQ(identified.has_value(), GetParam().model.has_value());
    if (identified) {
        EXPECT_EQ(identified->modelName, *GetParam().model);
        EXPECT_EQ(identified->firstVersionByte, 1);
    }
}

// The member code travels as two 7-bit bytes, low one first: 39 1F is 0x1F * 128 + 0x39 = 3968 +
// 57 = 4025, the code of Corvane2. The reply with device number 10 instead of 7F is therefore
// refused for that byte alone, and the short one because its four version bytes are absent.
INSTANTIATE_TEST_SUITE_P(
    Replies, RecognizeIdentityReplyTest,
    ::testing::Values(
        IdentityReplyCase{"Corvane2", identityReply(0x00, 0x44, 4025, {1, 0, 0, 0}), "Corvane2"},
        IdentityReplyCase{"Kelvon1", identityReply(0x00, 0x42, 4000, {1, 0, 0, 0}), "Kelvon-1"},
        // A member code that several models share names the first registered one.
        IdentityReplyCase{"SharedCode", identityReply(0x00, 0x44, 4013, {1, 0, 0, 0}), "ZRD-QT31"},
        IdentityReplyCase{"UnknownMember", identityReply(0x00, 0x44, 1, {1, 0, 0, 0}), std::nullopt},
        IdentityReplyCase{"OtherDeviceNumber",
                          hexToBytes("F0 7E 10 06 02 43 00 44 39 1F 01 00 00 00 F7"), std::nullopt},
        IdentityReplyCase{"Short", hexToBytes("F0 7E 7F 06 02 43 00 44 39 1F F7"), std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace crateloom::connection
