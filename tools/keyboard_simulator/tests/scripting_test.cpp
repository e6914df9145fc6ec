// The simulated keyboard as a test keyboard: result codes and delays scripted per kind of
// request, withheld replies, and the requests counted by kind, seen through the program's own
// clients on real sockets and on the cable road.

#include <gtest/gtest.h>

#include <condition_variable>
#include <span>

#include "crateloom/connection/app_common.h"
#include "crateloom/connection/file_client.h"
#include "crateloom/connection/inst_file_ctr_lib.h"
#include "crateloom/connection/links.h"
#include "crateloom/connection/settings.h"
#include "crateloom/connection/wire.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"

namespace crateloom::tools {
namespace {

namespace fs = std::filesystem;
using namespace connection;

// A keyboard on a real TCP socket of 127.0.0.1 and the program's file client on it.
class TcpKeyboardTest : public ::testing::Test {
protected:
    // Each part is built on the one before it: the server works on the keyboard, the link connects
    // to the port the server reports, and the client talks through the link. A failed connection
    // ends the set-up before a client exists.
    void SetUp() override {
        root = makeTemporaryFolder("scripted-keyboard");
        KeyboardSimulator::Options options;
        options.root = root;
        options.model = *findModel("Corvane2");
        keyboard = std::make_unique<KeyboardSimulator>(std::move(options));
        server = std::make_unique<ZfpServer>(*keyboard);
        link = std::make_unique<ZfpLink>("127.0.0.1", server->port(), std::chrono::seconds(2));
        ASSERT_TRUE(link->connected());
        client = std::make_unique<FileClient>(*link, Timing{std::chrono::milliseconds(2000), 2});
        // What the operations below work on.
        for (const char* path : {"USER:/r.bin", "USER:/d.bin", "USER:/i.bin"}) put(path, "bytes");
        // Send reads this file, and Receive writes beside it under the same name with ".r" added.
        local = root / "local.bin";
        std::ofstream(local, std::ios::binary) << "to send";
    }
    // Taken down in the reverse of the order of building, because each part refers to the one made
    // before it. The folder goes last, when nothing serves files from it any more.
    void TearDown() override {
        client.reset();
        link.reset();
        server.reset();
        keyboard.reset();
        fs::remove_all(root);
    }
    // Writes straight into the folder behind the keyboard, without a request, so the files set up
    // here leave all request counts at zero. The path has to be one that localPath can map, since
    // its result is used unchecked.
    void put(const std::string& keyboardPath, const std::string& content) {
        const auto path = keyboard->localPath(keyboardPath);
        fs::create_directories(path->parent_path());
        std::ofstream(*path, std::ios::binary) << content;
    }

    fs::path root;
    fs::path local;
    std::unique_ptr<KeyboardSimulator> keyboard;
    std::unique_ptr<ZfpServer> server;
    std::unique_ptr<ZfpLink> link;
    std::unique_ptr<FileClient> client;
};

// Every kind of request the file protocol carries, done once through the client.
struct FileAction {
    Operation operation;
    // Does the operation once and gives its result code. The path is the local file to send, or
    // the stem of the name to receive under.
    std::function<int32_t(FileClient&, const fs::path& local)> run;
};

// One list serves both as the parameters of the suite and as the loop inside its test, so both go
// over the same kinds. The actions run one after the other on one keyboard, so those that change
// files have paths of their own: deleting d.bin, for example, takes nothing away from receiving
// r.bin.
const std::vector<FileAction>& fileActions() {
    static const std::vector<FileAction> actions{
        {Operation::DriveList, [](FileClient& c, const fs::path&) { return c.driveList().resultCode; }},
        {Operation::Listing, [](FileClient& c, const fs::path&) { return c.listFolder("USER:/").resultCode; }},
        {Operation::Send, [](FileClient& c, const fs::path& l) { return c.sendFile(l, "USER:/s.bin"); }},
        {Operation::Receive, [](FileClient& c, const fs::path& l) { return c.receiveFile("USER:/r.bin", l.string() + ".r"); }},
        {Operation::Delete, [](FileClient& c, const fs::path&) { return c.remove("USER:/d.bin", true); }},
        {Operation::MakeFolder, [](FileClient& c, const fs::path&) { return c.makeFolder("USER:/NEW"); }},
        {Operation::Install, [](FileClient& c, const fs::path&) { return c.install("USER:/i.bin"); }},
        {Operation::MsdModeOff, [](FileClient& c, const fs::path&) { return c.msdModeOff(); }},
        {Operation::ModelName, [](FileClient& c, const fs::path&) { return c.query(Op::ModelName).resultCode; }},
        {Operation::ModelVersion, [](FileClient& c, const fs::path&) { return c.query(Op::ModelVersion).resultCode; }},
        {Operation::SerialNumber, [](FileClient& c, const fs::path&) { return c.query(Op::SerialNumber).resultCode; }},
    };
    return actions;
}

// Each parameter gets a fresh keyboard from the fixture, so counts start at zero and no script is
// left over from another kind.
class ScriptedCodeTest : public TcpKeyboardTest, public ::testing::WithParamInterface<FileAction> {};

TEST_P(ScriptedCodeTest, OneKindAnswersTheCodeOnceWhileTheOthersAnswerNormally) {
    // Without a Calls argument the script holds for a single request. With Send as the parameter,
    // Send gives kNotOnHome, the other ten kinds give kSuccess, and each of the eleven is counted
    // once.
    keyboard->script(GetParam().operation, Behaviour::answering(result::kNotOnHome));

    for (const FileAction& action : fileActions()) {
        const int32_t expected = action.operation == GetParam().operation ? result::kNotOnHome : result::kSuccess;
        EXPECT_EQ(action.run(*client, local), expected) << nameOf(action.operation);
        // The count is 1 for the scripted kind too: a scripted answer counts as a request, and the
        // client takes the code as final instead of asking again.
        EXPECT_EQ(keyboard->requestCount(action.operation), 1) << nameOf(action.operation);
    }
    // The scripted request was answered, not done; the next one is done.
    EXPECT_EQ(GetParam().run(*client, local), result::kSuccess);
    EXPECT_EQ(keyboard->requestCount(GetParam().operation), 2);
}

INSTANTIATE_TEST_SUITE_P(Operations, ScriptedCodeTest, ::testing::ValuesIn(fileActions()),
                         [](const auto& info) {
                             // Test names may not contain a dash, so a name such as msd-mode-off
                             // becomes msdmodeoff.
                             std::string name = nameOf(info.param.operation);
                             std::erase(name, '-');
                             return name;
                         });

TEST_F(TcpKeyboardTest, CallsScriptedSinglyComeBeforeTheOneForEveryCall) {
    // The script for every call is set first and the single one second, yet the single one is used
    // first. The four calls below therefore give kInvalidPath, then kStorageFull twice, and
    // kSuccess once the scripts are cleared.
    keyboard->script(Operation::MakeFolder, Behaviour::answering(result::kStorageFull), Calls::Every);
    keyboard->script(Operation::MakeFolder, Behaviour::answering(result::kInvalidPath));

    EXPECT_EQ(client->makeFolder("USER:/A"), result::kInvalidPath);
    EXPECT_EQ(client->makeFolder("USER:/A"), result::kStorageFull);
    EXPECT_EQ(client->makeFolder("USER:/A"), result::kStorageFull);
    keyboard->clearScripts();
    EXPECT_EQ(client->makeFolder("USER:/A"), result::kSuccess);
}

// Swapped for another keyboard of its model: what it reports from then on.
TEST_F(TcpKeyboardTest, ANewIdentityIsWhatTheKeyboardReportsFromThenOn) {
    EXPECT_EQ(client->query(Op::SerialNumber).value, "123");
    keyboard->setIdentity("B300", "1.20");
    EXPECT_EQ(client->query(Op::SerialNumber).value, "B300");
    EXPECT_EQ(client->query(Op::ModelVersion).value, "1.20");
    // setIdentity takes a serial number and a version only, so the model name stays that of the
    // options.
    EXPECT_EQ(client->query(Op::ModelName).value, "Corvane2");
}

TEST_F(TcpKeyboardTest, AWithheldRequestIsNeitherDoneNorAnswered) {
    // Withheld once: the program's repeat is the next request, and that one is answered.
    client = std::make_unique<FileClient>(*link, Timing{std::chrono::milliseconds(200), 2});
    keyboard->script(Operation::MakeFolder, Behaviour::withheld());
    EXPECT_EQ(client->makeFolder("USER:/A"), result::kSuccess);
    // Both the withheld request and the repeat reached the keyboard, and a withheld one is counted
    // like any other.
    EXPECT_EQ(keyboard->requestCount(Operation::MakeFolder), 2);

    // Withheld always: the program gives up.
    keyboard->script(Operation::MakeFolder, Behaviour::withheld(), Calls::Every);
    EXPECT_EQ(client->makeFolder("USER:/B"), result::kNoAnswer);
    // Looked up in the keyboard's own folder, since another request would be withheld as well.
    EXPECT_FALSE(fs::exists(*keyboard->localPath("USER:/B")));
}

// Decides when a delayed reply goes: the keyboard's wait blocks until the test releases it.
class Gate {
public:
    // The returned function runs on the keyboard's side, not on the test's thread. It notes the
    // delay before it blocks, which lets waitForDelays return while the reply is still held.
    // Waiting gives up the mutex, so the test can read delays() and call open() meanwhile.
    std::function<void(std::chrono::milliseconds)> waiter() {
        return [this](std::chrono::milliseconds delay) {
            std::unique_lock lock(mutex_);
            delays_.push_back(delay);
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
        };
    }
    // The limit only guards against a hang.
    bool waitForDelays(size_t count) {
        // Counts all delays since the gate was made, so one noted before this call is not missed.
        // Gives false if they do not come within the limit.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return delays_.size() >= count; });
    }
    // Nothing closes the gate again: a delay that begins after this is noted and passes at once.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // A copy made under the lock, because the keyboard's thread may add to the list at any time.
    std::vector<std::chrono::milliseconds> delays() {
        std::lock_guard lock(mutex_);
        return delays_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::chrono::milliseconds> delays_;
    bool open_ = false;
};

// What a keyboard sends back on its MIDI road.
class MidiOutput {
public:
    // The endpoint calls this on its writer thread and hands over a pointer into a packet it soon
    // discards, so the bytes are copied. Each call is kept as one message.
    MidiEndpoint::Output sink() {
        return [this](const uint8_t* bytes, size_t length) {
            std::lock_guard lock(mutex_);
            messages_.emplace_back(bytes, bytes + length);
            changed_.notify_all();
        };
    }
    // The count runs from the start of the test, not from the last wait: after a first message has
    // been awaited with 1, the next is awaited with 2.
    bool waitForMessages(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return messages_.size() >= count; });
    }
    std::vector<Bytes> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Bytes> messages_;
};

// A keyboard on its MIDI road with no socket between: the test hands bytes to the endpoint, and
// the answers arrive in output from another thread.
class MidiKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { root = makeTemporaryFolder("midi-keyboard"); }
    // The endpoint goes first, since its destructor joins the threads that still use the keyboard.
    void TearDown() override {
        endpoint.reset();
        keyboard.reset();
        fs::remove_all(root);
    }
    // Called by each test instead of SetUp, because the wait function has to be in the options
    // before the keyboard is built.
    void start(std::function<void(std::chrono::milliseconds)> wait = {}) {
        KeyboardSimulator::Options options;
        options.root = root;
        options.model = *findModel("ZRD-QT52");
        options.wait = std::move(wait);
        keyboard = std::make_unique<KeyboardSimulator>(std::move(options));
        endpoint = std::make_unique<MidiEndpoint>(*keyboard, output.sink());
    }
    // Returns as soon as the bytes are on the link. The answer comes later, so a test has to wait
    // on output before it looks at it.
    void send(std::span<const uint8_t> message) { endpoint->fromProgram(message.data(), message.size()); }

    fs::path root;
    MidiOutput output;
    std::unique_ptr<KeyboardSimulator> keyboard;
    std::unique_ptr<MidiEndpoint> endpoint;
};

TEST_F(MidiKeyboardTest, ADelayedIdentityReplyGoesWhenItsDelayIsOver) {
    Gate gate;
    start(gate.waiter());
    keyboard->script(Operation::Identity, Behaviour::delayedBy(std::chrono::milliseconds(4100)));

    send(kIdentityRequest);

    // From here the keyboard is known to be inside the delay, so the empty output checked next
    // means a held reply and not a request still on its way. The 4100 ms never pass in real time;
    // the gate stands in for them.
    ASSERT_TRUE(gate.waitForDelays(1));
    EXPECT_EQ(gate.delays(), std::vector{std::chrono::milliseconds(4100)});
    EXPECT_TRUE(output.messages().empty());
    gate.open();
    ASSERT_TRUE(output.waitForMessages(1));
    EXPECT_TRUE(isIdentityReply(output.messages()[0]));

    // Only the one request was scripted.
    send(kIdentityRequest);
    ASSERT_TRUE(output.waitForMessages(2));
    // Still one delay: the second reply went out without a wait.
    EXPECT_EQ(gate.delays().size(), 1u);
    EXPECT_EQ(keyboard->requestCount(Operation::Identity), 2);
}

TEST_F(MidiKeyboardTest, AWithheldIdentityRequestIsNeverAnswered) {
    start();
    keyboard->script(Operation::Identity, Behaviour::withheld());

    send(kIdentityRequest);
    // Requests are answered in turn: once the query's answer is out, the identity reply is not
    // coming.
    send(sysex::encode(Message{uint8_t(Op::ModelName), 1, {}}));

    // The endpoint handles messages on one thread in the order they came, so the first thing out
    // would have been the identity reply had there been one.
    ASSERT_TRUE(output.waitForMessages(1));
    EXPECT_FALSE(isIdentityReply(output.messages()[0]));
    EXPECT_EQ(keyboard->requestCount(Operation::Identity), 1);
    EXPECT_EQ(keyboard->requestCount(Operation::ModelName), 1);
}

// Counted on the cable road, as the program drives it.
class CountTest : public ::testing::Test {
protected:
    // Notifications are collected under the mutex and announced, so that waitFor can wait for one
    // while the program works on other threads.
    void SetUp() override {
        ConnectionSettings settings;
        settings.identityLeadPause = std::chrono::milliseconds(10);
        settings.file.replyTimeout = std::chrono::milliseconds(2000);
        setConnectionSettings(settings);
        AppCommon::instance()->setNotification([this](const std::string& text) {
            std::lock_guard lock(mutex);
            notes.push_back(text);
            changed.notify_all();
        });
        InstFileCtrLib::setRoute({});
    }
    // The callback holds a pointer to this fixture, and the AppCommon instance outlives it, so the
    // callback is taken out before the fixture goes.
    void TearDown() override { AppCommon::instance()->setNotification({}); }
    // Searches every note since SetUp, so a notification that came before the call is found as
    // well.
    bool waitFor(const std::string& text) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10),
                                [&] { return std::find(notes.begin(), notes.end(), text) != notes.end(); });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> notes;
};

TEST_F(CountTest, EachKindIsCountedOncePerOperation) {
    SimulatedKeyboard simulated;

    AppCommon::instance()->sendIdentityRequest();
    ASSERT_TRUE(waitFor(kNotificationUpdateConnectedDeviceName));
    // A transfer of many pieces and a listing of several batches are one request each.
    const fs::path file = simulated.root() / "big.bin";
    std::ofstream(file, std::ios::binary) << std::string(20000, 'x');
    ASSERT_EQ(InstFileCtrLib::sendNormalFile(file.c_str(), "USER:/big.bin"), result::kSuccess);
    for (int i = 0; i < 40; ++i) simulated.put("USER:/MANY/entry_with_a_long_name_" + std::to_string(i), "x");
    ASSERT_EQ(InstFileCtrLib::getFilInfAry("USER:/MANY").fileInfos.size(), 40u);

    // Every name in kOperationNames is put in the map, those at zero too, so a kind added there
    // fails this test until it is listed below.
    std::map<std::string, int> counts;
    for (const auto& entry : kOperationNames) counts[entry.name] = simulated.keyboard().requestCount(entry.operation);
    EXPECT_EQ(counts, (std::map<std::string, int>{{"drive-list", 0}, {"listing", 1}, {"send", 1}, {"receive", 0},
                                                  {"delete", 0}, {"make-folder", 0}, {"install", 0},
                                                  {"msd-mode-off", 1}, {"identity", 1}, {"model-name", 1},
                                                  {"model-version", 1}, {"serial-number", 1}, {"abort", 0}}));
    // The counts by kind add up to 7, so a total above 10 shows that requestCount without an
    // argument counts more than one per operation.
    EXPECT_GT(simulated.keyboard().requestCount(), 10);
}

}  // namespace
}  // namespace crateloom::tools
