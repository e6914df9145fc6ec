#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "crateloom/host/main_window.h"
#include "crateloom/host/native_to_host.h"
#include "crateloom/host/tests/local_peers.h"
#include "engine/testing/qt_test_support.h"
#include "vqz_recommend_style_list.pb.h"

namespace crateloom {
namespace {

using engine::Value;
using engine::testing::waitUntil;

// The window bounds that an earlier run of the App left in its preferences.
const QRect kStoredBounds(140, 60, 820, 640);

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::application();
        storeWindowBounds();
        window = std::make_unique<MainWindow>(
            engine::ViewController::Settings{QString(CRATELOOM_APP_LIBRARY_PATH)});
        window->setGeometry(120, 80, 900, 700);
        window->awakeFromNib();
        window->show();
        // The App binds its own ends of the channels when its root view is created, before its
        // first page shows; a test that plays the App's end then takes the channel over.
        ASSERT_TRUE(waitUntil([&] {
            return window->findChild<QWidget*>("desktopFirstLaunchIntroduction") != nullptr;
        }));
    }

    // Into the test's temporary config folder, where the App keeps its preferences.
    static void storeWindowBounds() {
        const QString path =
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                .filePath("preferences.json");
        ASSERT_TRUE(path.startsWith(QDir::tempPath())) << path.toStdString();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"previous_window_rect": "{\"left\": 140.0, \"top\": 60.0, )"
                   R"(\"width\": 820.0, \"height\": 640.0}"})");
    }

    engine::BinaryMessenger& app() { return window->viewController()->appMessenger(); }

    engine::MethodReply call(const std::string& method, Value arguments = Value()) {
        engine::MethodReply reply;
        bool done = false;
        engine::MethodChannel(app(), "controller")
            .invokeMethod(method, std::move(arguments), [&](const engine::MethodReply& r) {
                reply = r;
                done = true;
            });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return reply;
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(StartupTest, WindowOpensAtTheStoredBoundsAndShowsTheAppRootView) {
    ASSERT_TRUE(window->viewController()->appStarted())
        << window->viewController()->appLoadError().toStdString();
    EXPECT_NE(window->findChild<QWidget*>("rootView"), nullptr);
    EXPECT_EQ(window->centralWidget(), window->viewController());
    // Where the window system puts the frame, and the size of the content.
    EXPECT_EQ(QRect(window->pos(), window->size()), kStoredBounds);
    EXPECT_EQ(window->minimumSize(), QSize(600, 600));
    // The App then shows its first page in the root view.
    EXPECT_TRUE(waitUntil([&] {
        return window->findChild<QWidget*>("desktopFirstLaunchIntroduction") != nullptr;
    }));
}

TEST_F(StartupTest, EveryEventChannelDeliversItsEmptyInitialValue) {
    for (const char* name : {"VQZContentsPlatformData", "DeviceFileInfoData", "ProgressInfoData"}) {
        std::vector<Value> events;
        engine::EventStreamListener listener(app(), name);
        listener.listen({[&](const Value& v) { events.push_back(v); }, {}, {}});
        ASSERT_TRUE(waitUntil([&] { return !events.empty(); })) << name;
        EXPECT_EQ(events[0], Value(engine::Bytes{})) << name;
    }
}

TEST_F(StartupTest, ModelDataPublishedByNativeCodeReachesTheListener) {
    std::vector<Value> events;
    engine::EventStreamListener listener(app(), "VQZContentsPlatformData");
    listener.listen({[&](const Value& v) { events.push_back(v); }, {}, {}});
    // The listen replaces the App's own; the store's value may come more than once.
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0], Value(engine::Bytes{}));

    std::thread nativeThread([] { HostBridge::sendModelDataToHost(engine::Bytes{0x0a, 0x01, 0x41}); });
    nativeThread.join();
    EXPECT_TRUE(waitUntil([&] { return events.back() == Value(engine::Bytes{0x0a, 0x01, 0x41}); }));
}

TEST_F(StartupTest, ControllerChannelIsBound) {
    const auto action = call("action", Value(int32_t{5}));
    ASSERT_TRUE(action.isSuccess());
    EXPECT_EQ(action.value, Value(int32_t{0}));

    EXPECT_TRUE(call("action", Value("five")).isError());
    EXPECT_TRUE(call("foo").isNotImplemented());
}

TEST_F(StartupTest, RunRecommendStyleChecksItsArguments) {
    using engine::ValueMap;
    EXPECT_EQ(call("runRecommendStyle").value, Value()) << "no map: null";
    EXPECT_TRUE(call("runRecommendStyle", Value(ValueMap{{Value("audioPath"), Value("/a.wav")}}))
                    .isError());
    EXPECT_TRUE(call("runRecommendStyle", Value(ValueMap{{Value("audioPath"), Value("/a.wav")},
                                                         {Value("modelPath"), Value(int32_t{1})},
                                                         {Value("databasePath"), Value("/d")}}))
                    .isError());

    const auto missingFiles =
        call("runRecommendStyle", Value(ValueMap{{Value("audioPath"), Value("/nonexistent.wav")},
                                                 {Value("modelPath"), Value("/nonexistent.onnx")},
                                                 {Value("databasePath"), Value("/nonexistent")}}));
    ASSERT_TRUE(missingFiles.isSuccess());
    // An empty RecommendStyleList whose result says what failed first: the audio.
    const auto* bytes = missingFiles.value.getIf<engine::Bytes>();
    ASSERT_NE(bytes, nullptr);
    RecommendStyleList reply;
    ASSERT_TRUE(reply.ParseFromArray(bytes->data(), static_cast<int>(bytes->size())));
    EXPECT_EQ(reply.recommendstylelist_size(), 0);
    EXPECT_EQ(reply.result(), RECOMMEND_STYLE_AUDIO_UNREADABLE);
}

TEST_F(StartupTest, SendMidiMessageReachesTheApp) {
    Value received;
    engine::BasicMessageChannel(app(), "SendMidiMessage")
        .setMessageHandler([&](const Value& message, engine::BasicMessageChannel::Reply reply) {
            received = message;
            reply(Value(int32_t{0}));
        });
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        const uint8_t bytes[] = {0xF0, 0x43, 0xF7};
        HostBridge::sendMidiMessageToHost(bytes, 3);
        returned = true;
    });
    ASSERT_TRUE(waitUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(received, Value(engine::ValueList{Value(int32_t{0xF0}), Value(int32_t{0x43}),
                                                Value(int32_t{0xF7})}));
}

TEST_F(StartupTest, WavforgePluginIsRegistered) {
    EXPECT_TRUE(window->viewController()->pluginRegistry().hasPlugin("WavforgePlugin"));
    EXPECT_TRUE(window->viewController()->messenger().hasMessageHandler("wavforge"));
}

TEST(AppDelegateTest, BecomingActiveLeavesSigpipeIgnored) {
    AppDelegate::applicationDidBecomeActive();
    AppDelegate::applicationDidBecomeActive();
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    close(sockets[1]);
    const char byte = 1;
    // Without the disposition this write would end the test process.
    EXPECT_EQ(write(sockets[0], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(sockets[0]);
    EXPECT_TRUE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

TEST(ProgramTest, StartsHeadlessAndStaysUp) {
    engine::testing::application();
    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The program writes into the test's temporary user folders, never the real ones.
    ASSERT_TRUE(environment.value("XDG_DATA_HOME").startsWith(QDir::tempPath()));
    ASSERT_TRUE(environment.value("HOME").startsWith(QDir::tempPath()));
    program.setProcessEnvironment(environment);
    program.start(CRATELOOM_PROGRAM_PATH, QStringList());
    ASSERT_TRUE(program.waitForStarted());
    // Still running after its start-up has had time to fail: the window is up.
    EXPECT_FALSE(program.waitForFinished(2000)) << program.readAllStandardError().toStdString();
    program.terminate();
    program.waitForFinished();
    EXPECT_EQ(program.readAllStandardError().toStdString().find("cannot start the UI library"),
              std::string::npos);
}

}  // namespace
}  // namespace crateloom

namespace crateloom {
namespace {

// The program started as scripts/run starts it: the local content server and the keyboard
// simulator as peers, the run's settings pointing at them through the environment, and the
// program's config folder in the test's temporary folder.
class ProgramTestAgainstPeers : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::application();
        ASSERT_TRUE(peers.ok());
    }

    void TearDown() override {
        program.terminate();
        program.waitForFinished();
    }

    // The preferences an earlier run left, as the program's own store keeps them.
    void storePreferences(const std::string& json) {
        const QDir crateloom(peers.folder.filePath("config/Crateloom"));
        ASSERT_TRUE(QDir().mkpath(crateloom.path()));
        QFile file(crateloom.filePath("preferences.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(json));
    }

    void startProgram() {
        auto environment = QProcessEnvironment::systemEnvironment();
        ASSERT_TRUE(environment.value("HOME").startsWith(QDir::tempPath()));
        environment.insert("XDG_CONFIG_HOME", peers.folder.filePath("config"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        for (const auto& [name, value] : peers.settings()) environment.insert(name, value);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(CRATELOOM_PROGRAM_PATH, QStringList());
        ASSERT_TRUE(program.waitForStarted());
    }

    bool answered(std::initializer_list<std::string_view> parts) { return peers.answered(parts); }
    std::vector<std::string> serverRequests() { return peers.serverRequests(); }
    std::string simulatorCommand(const std::string& command) { return peers.simulatorCommand(command); }

    // What the program has written so far, waiting up to 20 s for a line holding `text`.
    bool programWrote(const std::string& text) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            programOutput += program.readAll().toStdString();
            if (programOutput.find(text) != std::string::npos) return true;
            program.waitForReadyRead(200);
        }
        return false;
    }

    testing::LocalPeers peers;
    QProcess program;
    std::string programOutput;
};

TEST_F(ProgramTestAgainstPeers, StartsAgainstTheLocalPeersAndLoadsTheCatalogue) {
    startProgram();
    // The catalogue of the demo models is asked for and answered.
    EXPECT_TRUE(answered({"/listall/"}));
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();
}

// A later start: the introduction was seen and the simulated keyboard selected before.
TEST_F(ProgramTestAgainstPeers, ALaterStartShowsTheMainPageWithTheKeyboardsCatalogueAndFindsTheKeyboard) {
    storePreferences(R"({"first_launch": false,
        "selectedInstrument": "{\"instrument\": \"qt52\", \"serialNumber\": \"A100\"}",
        "my_keyboards": ["{\"instrument\": {\"modelName\": \"ZRD-QT52\"}, )"
                     R"(\"user_defined_name\": \"\", \"serial_number\": \"A100\"}"]})");
    // The keyboard is plugged in once the program runs.
    EXPECT_EQ(simulatorCommand("unplug 1"), "OK unplug 1");
    startProgram();
    // Only the main page asks for the article titles, for its bell.
    EXPECT_TRUE(answered({"/notification/titlelist"}));
    // The catalogue of the stored keyboard's model, not of the demo models.
    EXPECT_TRUE(answered({"/listall/style/ZRD-QT52/"}))
        << ::testing::PrintToString(serverRequests());
    for (const auto& request : serverRequests()) {
        if (request.find("/listall/") != std::string::npos) {
            EXPECT_EQ(request.find("Corvane2"), std::string::npos) << request;
        }
    }

    // Plugged in, it is seen through the simulator's socket back end.
    EXPECT_EQ(simulatorCommand("plug 1"), "OK plug 1");
    EXPECT_TRUE(programWrote("MIDI devices: Digital Keyboard")) << programOutput;
    EXPECT_EQ(program.state(), QProcess::Running) << programOutput;
    // Of MIDI it says nothing empty, and a machine without an ALSA sequencer hears of it once,
    // in the program's words, not ALSA's.
    QStringList lines = QString::fromStdString(programOutput).split('\n');
    for (auto& line : lines) line = line.trimmed();
    EXPECT_FALSE(lines.contains("MIDI devices:")) << programOutput;
    EXPECT_EQ(programOutput.find("/dev/snd/seq"), std::string::npos) << programOutput;
    // Nor does the media back end's own debug print, which comes before the first paint.
    EXPECT_TRUE(programWrote("main page painted")) << programOutput;
    EXPECT_EQ(programOutput.find("listing codecs"), std::string::npos) << programOutput;
    EXPECT_EQ(lines.filter("USB MIDI is unavailable").size(), QFileInfo::exists("/dev/snd/seq") ? 0 : 1)
        << programOutput;
}

// A later start with the selected keyboard plugged in: the home page connects to it again.
TEST_F(ProgramTestAgainstPeers, ALaterStartConnectsTheSelectedKeyboardAgain) {
    storePreferences(R"({"first_launch": false,
        "selectedInstrument": "{\"instrument\": \"qt52\", \"serialNumber\": \"A100\"}",
        "my_keyboards": ["{\"instrument\": {\"modelName\": \"ZRD-QT52\"}, )"
                     R"(\"user_defined_name\": \"\", \"serial_number\": \"A100\"}"]})");
    startProgram();
    bool asked = false;
    for (int attempt = 0; attempt < 100 && !asked; ++attempt) {
        asked = simulatorCommand("counts 1").find(" identity=0") == std::string::npos;
        if (!asked) QThread::msleep(200);
    }
    EXPECT_TRUE(asked) << simulatorCommand("counts 1");
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();
}

}  // namespace
}  // namespace crateloom
