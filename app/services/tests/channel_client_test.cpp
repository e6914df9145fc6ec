// The App's ends of the native channels against the real native side: the host's channel
// handlers bound on a messenger link as the start-up binds them, with the keyboard simulator
// attached, on a real Qt event loop. The services' clock runs in virtual time.

#include <gtest/gtest.h>

#include <optional>
#include <variant>

#include "app/services/channel_client.h"
#include "app/services/installed_lists.h"
#include "app/services/wavforge_client.h"
#include "app/services/testing/services_test.h"
#include "app/services/tests/services_test_support.h"
#include "crateloom/connection/midi_port.h"
#include "crateloom/host/native_to_host.h"
#include "crateloom/host/testing/native_side.h"
#include "engine/main_thread.h"
#include "engine/messenger.h"
#include "vqz_model_data.pb.h"

namespace app::services {
namespace {

namespace fs = std::filesystem;
using crateloom::testing::Road;
using crateloom::tools::Behaviour;
using crateloom::tools::Operation;
using engine::testing::waitUntil;
using std::chrono::milliseconds;

using testing::kModel;
// Lies on drive I:, the drive the wave size tests ask about. Putting a file here is how a test
// gives the keyboard a wave cache.
const std::string kWaveCache = "I:/SYSTEM/DO_NOT_DELETE/WaveRomCache.xml";

// The MIDI service's place: what the handler hands over goes to the cable keyboard.
class KeyboardCable : public MidiSender {
public:
    // Keeps a reference, so the native side has to outlive the cable.
    explicit KeyboardCable(crateloom::testing::NativeSide& native) : native_(native) {}
    // Records the message before passing it on, so that a test can compare what was handed over.
    // The 0 it returns is the answer the native side gets when a device took the bytes.
    int sendMidiMessage(std::vector<uint8_t> bytes) override {
        sent.push_back(bytes);
        native_.toKeyboard(bytes);
        return 0;
    }
    std::vector<std::vector<uint8_t>> sent;

private:
    crateloom::testing::NativeSide& native_;
};

// Leaves the start of the native side to each test, because the road differs and some settings,
// such as the simulator's drives, must be in place before it. Tests call startOn first;
// controller() and count() rely on what it creates.
class ChannelClientTest : public testing::ServicesTest, protected crateloom::testing::NativeSide {
protected:
    void SetUp() override { ASSERT_TRUE(Application::Testing::testVoiceRegistered); }
    void TearDown() override {
        // A test can end before startOn has made a simulator, hence the check. Leftover scripts
        // are cleared first, so that stopping does not meet a reply still scripted to be held.
        if (simulated) simulated->keyboard().clearScripts();
        ChannelClient::bindProcessWide(nullptr);
        // Like the client binding, this is process-wide state that points at an object of this
        // test, and it must not reach the next one.
        setInstalledWaveSizeNotifier(nullptr);
        client.reset();
        stop();
    }

    // The native side on `road` and the App's channel client on the app end. On the cable the
    // keyboard's MIDI comes back through the client's receiveMidiMessage, on the UI thread.
    void startOn(Road road) {
        if (road == Road::Network) {
            start(road);
        } else {
            start(road, [this](engine::Bytes bytes) {
                // Carries a copy of the bytes to the main thread. The client is checked when the
                // posted call runs, not when it is posted, because TearDown may have released it
                // in between.
                engine::postToMainThread([this, bytes] {
                    if (client) detach(client->controller->receiveMidiMessage(bytes));
                });
            });
        }
        // Nothing in these tests waits for a silent keyboard: a held reply is released by the test.
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            // Twice the 30 seconds that await() allows, so a stuck call fails as a hang in the
            // test before the reply timeout can answer it.
            settings.file.replyTimeout = std::chrono::seconds(60);
            settings.identityLeadPause = milliseconds(0);
        });
        client = std::make_shared<ChannelClient>(link.app());
        ChannelClient::bindProcessWide(client.get());
    }

    Controller& controller() { return *client->controller; }
    // The fixture inherits the native side as protected, so make_shared could not do the
    // conversion inside its own code. The cast is made here, where the base is accessible.
    std::shared_ptr<KeyboardCable> keyboardCable() {
        return std::make_shared<KeyboardCable>(static_cast<crateloom::testing::NativeSide&>(*this));
    }
    // Counts the requests the keyboard has received so far. Starting up may already have caused
    // some, so most tests take a reading first and compare the difference.
    int count(Operation operation) { return simulated->keyboard().requestCount(operation); }

    template <class T>
    static T await(const Task<T>& task) {
        if (!waitUntil([&] { return task.isDone(); }, std::chrono::seconds(30))) throw std::runtime_error("task hangs");
        // A task without a value still has result() called, since that is what throws the error of
        // a failed call.
        if constexpr (!std::is_void_v<T>) return task.result();
        else task.result();
    }

    // Writes the pack's files at once, then starts the install and returns its task unawaited, so
    // that a test can act while the transfer is under way. The list of already installed packs is
    // left empty, which makes the install replace what the voice memory held.
    Task<ResultCode> install(const std::string& pack) {
        const fs::path folder = local / pack / "UVF-Voice";
        Application::Testing::writeVoicePack(folder, local / "UVF-Waves", pack, 2, 16 * 1024);
        NewInstallVoicePackData data;
        data.set_packname(pack);
        data.set_newinstalldatapath(folder.string());
        return controller().sendPackInstallData("MyContent", local.string(), {data}, {}, kModel);
    }

    static std::vector<std::string> packNames(const InstalledContents& contents) {
        std::vector<std::string> names;
        for (const auto& pack : contents) names.push_back(pack.packname());
        return names;
    }

    std::shared_ptr<ChannelClient> client;
};

TEST_F(ChannelClientTest, LockedCallsStartOnlyAfterTheReplyBeforeThem) {
    startOn(Road::Network);
    // A script is used up by one request: the first listing is held for a minute and the second is
    // answered normally.
    simulated->keyboard().script(Operation::Listing, Behaviour::delayedBy(std::chrono::minutes(1)));
    const int before = count(Operation::Listing);

    const auto first = controller().getInstalledStyleList(kModel);
    const auto second = controller().getInstalledSongList(kModel);
    ASSERT_TRUE(waitUntil([&] { return count(Operation::Listing) == before + 1; }));
    // Gives the second call the chance to go out if the lock did not stop it. Without this the
    // unchanged count below would prove little.
    engine::testing::drainEvents();
    // The first reply is held: the second call waits in the lock and never reached the keyboard.
    EXPECT_EQ(controller().lock().waiting(), 1u);
    EXPECT_EQ(count(Operation::Listing), before + 1);
    EXPECT_FALSE(second.isDone());

    // Ends the held wait now; the scripted minute would outlast the 30 seconds of await().
    simulated->keyboard().interruptWaits();
    // 40 is the code for a keyboard with no contents of the asked type, as none were put on it
    // here. A listing that finds a style answers 0, as in InstalledListsFollowTheKeyboard.
    EXPECT_EQ(await(first).resultcode(), 40u);
    EXPECT_EQ(await(second).resultcode(), 40u);
    EXPECT_EQ(count(Operation::Listing), before + 2);
    EXPECT_FALSE(controller().lock().isLocked());
}

TEST_F(ChannelClientTest, MsdModeOffWaitsForTheInstallThenThreeHundredMilliseconds) {
    startOn(Road::Network);
    simulated->keyboard().script(Operation::Send, Behaviour::delayedBy(std::chrono::minutes(1)));
    const auto installing = install("Strings");
    ASSERT_TRUE(waitUntil([&] { return count(Operation::Send) >= 1; }));

    const auto msdModeOff = controller().sendMsdModeOff();
    // More than the 300 ms pass on the virtual clock while the install still holds the lock. That
    // the call is not done shows that its delay does not start before the lock is free.
    advance(std::chrono::seconds(1));
    EXPECT_FALSE(msdModeOff.isDone());
    simulated->keyboard().interruptWaits();
    EXPECT_EQ(await(installing), 0);

    // Lets the waiting call get the lock and start its delay. Virtual time moved on before that
    // would not count towards the 300 ms.
    engine::testing::drainEvents();
    const int sent = count(Operation::MsdModeOff);
    // 299 ms must not be enough, and the single millisecond added further down completes the 300.
    // The virtual clock makes the limit exact.
    advance(milliseconds(299));
    engine::testing::drainEvents();
    EXPECT_EQ(count(Operation::MsdModeOff), sent);
    EXPECT_FALSE(msdModeOff.isDone());
    advance(milliseconds(1));
    await(msdModeOff);
    // The call can be done before the keyboard has counted the request, so the count is waited
    // for.
    EXPECT_TRUE(waitUntil([&] { return count(Operation::MsdModeOff) == sent + 1; }));
}

TEST_F(ChannelClientTest, CancelSendIsAnsweredWhileTheInstallHoldsTheLock) {
    startOn(Road::Network);
    // The keyboard holds its answer to the install's first transfer until the test lets it go.
    simulated->keyboard().script(Operation::Send, Behaviour::delayedBy(std::chrono::minutes(1)));
    const auto installing = install("Strings");
    ASSERT_TRUE(waitUntil([&] { return count(Operation::Send) >= 1; }));

    // The cancel must not queue in the lock: behind the install it is meant to stop, it would run
    // too late to have an effect.
    const auto cancelling = controller().cancelSend();
    ASSERT_TRUE(waitUntil([&] { return cancelling.isDone(); }));
    EXPECT_NO_THROW(cancelling.result());
    EXPECT_FALSE(installing.isDone());
    EXPECT_TRUE(controller().lock().isLocked());
    // Answering the cancel does not yet reach the keyboard, because the transfer it concerns is
    // still held there.
    EXPECT_EQ(count(Operation::Abort), 0);

    // Answered, the transfer finds the cancel: the keyboard is told to drop it, nothing is
    // installed, and the install answers 1.
    simulated->keyboard().interruptWaits();
    EXPECT_EQ(await(installing), 1);
    EXPECT_EQ(count(Operation::Abort), 1);
    EXPECT_TRUE(simulated->keyboard().installedPacks().empty());
    EXPECT_FALSE(controller().lock().isLocked());
}

TEST_F(ChannelClientTest, InstallReportsProgressToTheNotifierOfTheLatestSetup) {
    startOn(Road::Network);
    // A container apart from the fixture's, so that the two setups have separate progress states
    // that can be compared.
    ProviderContainer first;
    client->progressInfoDataPresenter.setup(first);
    EXPECT_EQ(first.read(progressInfoDataProvider).totalfilesize(), 0u);
    ASSERT_EQ(await(install("Strings")), 0);
    // The progress comes as events beside the install's reply, so the last one may arrive after
    // the reply and is waited for.
    ASSERT_TRUE(waitUntil([&] { return first.read(progressInfoDataProvider).progressper() >= 1.0; }));
    const auto firstTotal = first.read(progressInfoDataProvider).totalfilesize();
    EXPECT_GT(firstTotal, 0u);
    EXPECT_EQ(first.read(progressInfoDataProvider).totalsendsize(), firstTotal);

    // The second install's dialog sets up again: its events go to the notifier it records. (An
    // install that carries no installed pack replaces the voice memory.)
    int heardByFirst = 0;
    // Registered after the first install has finished, so a count above 0 would mean that events
    // of the second install still go to the old notifier.
    auto firstListener = first.listen(progressInfoDataProvider, [&](const BridgeProgressInfo&) { ++heardByFirst; });
    client->progressInfoDataPresenter.setup(container);
    ASSERT_EQ(await(install("Brass")), 0);
    ASSERT_TRUE(waitUntil([&] { return container.read(progressInfoDataProvider).progressper() >= 1.0; }));
    EXPECT_GT(container.read(progressInfoDataProvider).totalfilesize(), 0u);
    EXPECT_EQ(heardByFirst, 0);
    EXPECT_EQ(first.read(progressInfoDataProvider).totalfilesize(), firstTotal);

    const auto voices = await(controller().getInstalledVoiceList(kModel));
    EXPECT_EQ(voices.resultcode(), 0u);
    // "Strings" is gone, since the second install replaced it, while VOICE_INSTALL_NOW is listed
    // although this test installed no such pack.
    EXPECT_EQ(packNames({voices.contentsinfolist().begin(), voices.contentsinfolist().end()}),
              (std::vector<std::string>{"Brass", "VOICE_INSTALL_NOW"}));
}

TEST_F(ChannelClientTest, DefragmentationAndDeletionAnswerTheirCodes) {
    startOn(Road::Network);
    ASSERT_EQ(await(install("Strings")), 0);
    // Nothing to keep: no root, no packs.
    EXPECT_EQ(await(controller().executeDefrag("", {}, kModel)), 0);
    const auto voices = await(controller().getInstalledVoiceList(kModel));
    // VOICE_INSTALL_NOW stays listed even when nothing is kept, so an empty voice memory does not
    // mean an empty list.
    EXPECT_EQ(packNames({voices.contentsinfolist().begin(), voices.contentsinfolist().end()}),
              std::vector<std::string>{"VOICE_INSTALL_NOW"});
    simulated->put("I:/SONG/MyContent/Tune.mid", "song");
    EXPECT_EQ(await(controller().deleteFile("I:/SONG/MyContent/Tune.mid", true)), 0);
    EXPECT_FALSE(simulated->read("I:/SONG/MyContent/Tune.mid"));
    // The keyboard's refusal comes back as the call's result and not as an exception: the 23
    // scripted here is the 23 expected below.
    simulated->keyboard().script(Operation::Delete, Behaviour::answering(23));
    EXPECT_EQ(await(controller().deleteFile("I:/SONG/MyContent", false)), 23);
}

// The wave cache as the keyboard holds it (none: no file), and what getTotalWaveSize makes of it.
struct WaveCacheCase {
    const char* name;
    // No value means that no file is put on the keyboard, which is a different case from a file
    // without usable totals: the first gives 0, the second may fail.
    std::optional<std::string> cache;
    std::optional<int64_t> size;  // none: the call fails
};

class WaveCacheTest : public ChannelClientTest, public ::testing::WithParamInterface<WaveCacheCase> {};

TEST_P(WaveCacheTest, SumsTheDownloadAndStreamTotals) {
    startOn(Road::Network);
    if (GetParam().cache) simulated->put(kWaveCache, *GetParam().cache);
    const auto size = controller().getTotalWaveSize("I:");
    // Waits without await(), which would throw the call's error here, before the check below can
    // expect it.
    ASSERT_TRUE(waitUntil([&] { return size.isDone(); }));
    if (GetParam().size) {
        EXPECT_EQ(size.result(), *GetParam().size);
    } else {
        EXPECT_THROW(size.result(), WaveCacheError);
    }
    // The lock is free again either way.
    EXPECT_FALSE(controller().lock().isLocked());
    // A second call that needs the lock shows that it is usable after a failed sum too. It answers
    // 40 because there are no songs on the keyboard.
    EXPECT_EQ(await(controller().getInstalledSongList(kModel)).resultcode(), 40u);
}

// Wraps the given totals in an otherwise valid cache, so that a case differs from the others in
// its totals alone. Cases about the document itself write out their own text.
std::string cacheOf(const std::string& totals) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<waves><totalwavesize>" + totals +
           "</totalwavesize><wave>a.wav</wave></waves>\n";
}

// Totals are hexadecimal: 100 and 20 give 256 + 32 = 288. Text is joined across nodes and trimmed,
// so " 1", "0" and "0 " read as 100. A missing stream element makes the size 0, whereas an empty,
// signed or non-hexadecimal total fails the call. The sum has to fit a signed 64-bit number:
// 7FFFFFFFFFFFFFFF is the largest that does, and 1 more fails. A document type is refused,
// although its entity would expand to a valid 100.
INSTANTIATE_TEST_SUITE_P(
    Caches, WaveCacheTest,
    ::testing::Values(
        WaveCacheCase{"HexadecimalTotals", cacheOf("<download>100</download><stream>20</stream>"), 288},
        WaveCacheCase{"TextAcrossNodesAndSpaces", cacheOf("<download> 1<![CDATA[0]]>0 </download><stream>aB</stream>"),
                      256 + 0xAB},
        WaveCacheCase{"NoStream", cacheOf("<download>100</download>"), 0},
        WaveCacheCase{"NoCacheOnTheKeyboard", std::nullopt, 0},
        WaveCacheCase{"NotHexadecimal", cacheOf("<download>1G</download><stream>0</stream>"), std::nullopt},
        WaveCacheCase{"EmptyTotal", cacheOf("<download></download><stream>0</stream>"), std::nullopt},
        WaveCacheCase{"Signed", cacheOf("<download>-1</download><stream>0</stream>"), std::nullopt},
        WaveCacheCase{"BeyondSixtyFourBits", cacheOf("<download>10000000000000000</download><stream>0</stream>"),
                      std::nullopt},
        WaveCacheCase{"SumBeyondSixtyFourBits",
                      cacheOf("<download>7FFFFFFFFFFFFFFF</download><stream>1</stream>"), std::nullopt},
        WaveCacheCase{"NotXml", std::string("<waves><download>100</download><stream>20</stream>"), std::nullopt},
        WaveCacheCase{"DocumentType",
                      std::string("<?xml version=\"1.0\"?><!DOCTYPE waves [<!ENTITY n \"100\">]>"
                                  "<waves><download>&n;</download><stream>0</stream></waves>"),
                      std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST_F(ChannelClientTest, WaveSizeWithMsdModeOffSetsTheSizeOfTheExpansionDrive) {
    startOn(Road::Network);
    auto waveSize = container.notifier(installedWaveSizeProvider);
    setInstalledWaveSizeNotifier(waveSize);
    simulated->put(kWaveCache, cacheOf("<download>100</download><stream>20</stream>"));
    const int sent = count(Operation::MsdModeOff);

    const auto done = controller().getTotalWaveSizeWithMsdModeOff();
    // The size is published before the delay of MSD mode off has passed, so it can be seen here
    // while the virtual clock stands still.
    ASSERT_TRUE(waitUntil([&] { return waveSize->state() == 288; }));
    advance(Controller::kMsdModeOffDelay);
    await(done);
    EXPECT_TRUE(waitUntil([&] { return count(Operation::MsdModeOff) == sent + 1; }));
}

TEST_F(ChannelClientTest, WaveSizeWithMsdModeOffWithoutAnExpansionDriveKeepsTheSize) {
    // Has to be set before startOn brings up the simulator. With just the first default drive
    // left, there is no expansion drive whose size could be read.
    drives = {crateloom::tools::KeyboardSimulator::defaultDrives().front()};
    startOn(Road::Network);
    auto waveSize = container.notifier(installedWaveSizeProvider);
    // A value other than the initial one, so that a size written by mistake, such as 0, would be
    // noticed.
    waveSize->set(5);
    setInstalledWaveSizeNotifier(waveSize);
    const int sent = count(Operation::MsdModeOff);

    const auto done = controller().getTotalWaveSizeWithMsdModeOff();
    // MSD mode off waits its 300 ms on the services' clock.
    ASSERT_TRUE(waitUntil([&] { return clock->pendingTasks() == 1; }));
    advance(Controller::kMsdModeOffDelay);
    await(done);
    EXPECT_EQ(waveSize->state(), 5);
    EXPECT_TRUE(waitUntil([&] { return count(Operation::MsdModeOff) == sent + 1; }));
}

TEST_F(ChannelClientTest, WaveSizeWithMsdModeOffAfterAnEmptyDriveListSendsNothingMore) {
    startOn(Road::Network);
    // A refused drive request carries no drives.
    simulated->keyboard().script(Operation::DriveList, Behaviour::answering(23));
    // Counts requests of every kind, so that the check below covers more than MSD mode off.
    const int before = simulated->keyboard().requestCount();

    await(controller().getTotalWaveSizeWithMsdModeOff());
    // Well past the 300 ms of MSD mode off, so that a request still pending on the clock would go
    // out and be counted.
    advance(std::chrono::seconds(1));
    engine::testing::drainEvents();
    EXPECT_EQ(simulated->keyboard().requestCount(), before + 1);
    EXPECT_FALSE(controller().lock().isLocked());
}

TEST_F(ChannelClientTest, RecommendationWithAnEmptyPathAsksNothing) {
    startOn(Road::Network);
    // Starts the recording of events, so that the test can see the call reported even though it
    // never reaches the native side.
    ASSERT_TRUE(analytics().start(false, {}));
    const auto styles = controller().runRecommendStyle("/music/tmp.wav", "", "/cache/model.onnx");
    // Done at once: no channel call was made (its reply could only come later, on the loop).
    ASSERT_TRUE(styles.isDone());
    EXPECT_EQ(styles.result().recommendstylelist_size(), 0);
    // The result names the path that was missing: the second argument stands for the database, the
    // third for the model, as the next call with an empty model path shows.
    EXPECT_EQ(styles.result().result(), RECOMMEND_STYLE_DATABASE_NOT_DOWNLOADED);
    const auto events = recordedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "runRecommendStyle");
    EXPECT_EQ(await(controller().runRecommendStyle("/music/tmp.wav", "/cache/styles.jsonl", "")).result(),
              RECOMMEND_STYLE_MODEL_NOT_DOWNLOADED);

    // With every path given the native side runs it; files it cannot read give an empty list
    // and the first that failed.
    const auto unread = await(controller().runRecommendStyle((local / "none.wav").string(),
                                                             (local / "none.db").string(), (local / "none.onnx").string()));
    EXPECT_EQ(unread.recommendstylelist_size(), 0);
    EXPECT_EQ(unread.result(), RECOMMEND_STYLE_AUDIO_UNREADABLE);
}

TEST_F(ChannelClientTest, WavforgeConvertAnswersFalseForNullAndForAFileItCannotRead) {
    startOn(Road::Network);
    EXPECT_FALSE(await(Wavforge::convert((local / "missing.mp3").string(), (local / "tmp.wav").string())));
    // A plug-in that answers null.
    engine::MethodChannel(link.host(), "wavforge")
        .setMethodCallHandler([](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) {
            result->success(engine::Value());
        });
    EXPECT_FALSE(await(Wavforge::convert("in.mp3", "out.wav")));
}

// Texts of the three model-data states.
struct ModelTexts {
    // Compared as a whole, so that a check on one text also catches a change in the other two.
    std::string name, version, serial;
    bool operator==(const ModelTexts&) const = default;
};

// Binds the three states first, then listens, then sets up the presenter. The listener has to be
// there before the presenter, because the store sends its first value as soon as the presenter
// listens.
class ModelDataTest : public ChannelClientTest {
protected:
    void SetUp() override {
        ChannelClientTest::SetUp();
        startOn(Road::Network);
        client->bindModelDataStates(container);
        heard = container.listen(modelNameResponseProvider, [this](const std::string&) { ++events; });
        client->setupModelDataPresenter();
    }
    ModelTexts texts() {
        return {container.read(modelNameResponseProvider), container.read(deviceModelVersionProvider),
                container.read(deviceModelSerialNumberProvider)};
    }
    // Gives the serialized form in which the native side publishes model data.
    static engine::Bytes bytesOf(const ModelData& data) {
        const std::string encoded = data.SerializeAsString();
        return engine::Bytes(encoded.begin(), encoded.end());
    }
    static ModelData modelData(const std::string& name, const std::string& version, const std::string& serial) {
        ModelData data;
        data.set_modelname(name);
        data.set_modelversion(version);
        data.set_modelserialnumber(serial);
        return data;
    }
    // Counts notifications, including those that leave the name as it was: the empty first value
    // is counted although the name was already empty. Tests can therefore wait for an event that
    // changes nothing visible.
    int events = 0;
    Subscription heard;
};

TEST_F(ModelDataTest, TheStoresFirstValueLeavesTheTextsEmptyAndAnIdentitySetsThem) {
    // The store's empty first value arrives when the presenter listens.
    ASSERT_TRUE(waitUntil([&] { return events >= 1; }));
    EXPECT_EQ(texts(), (ModelTexts{"", "", ""}));

    await(controller().sendIdentityRequest());
    // The name serves as the signal that the identity has arrived; the version and serial number
    // are then checked along with it.
    ASSERT_TRUE(waitUntil([&] { return texts().name == kModel; }));
    EXPECT_EQ(texts(), (ModelTexts{kModel, "1.10", "123"}));
}

struct PublishedCase {
    const char* name;
    // Either a message to serialize or raw bytes, which allow input that no message would produce.
    std::variant<ModelData, engine::Bytes> published;
    ModelTexts texts;
};

class PublishedModelDataTest : public ModelDataTest, public ::testing::WithParamInterface<PublishedCase> {};

TEST_P(PublishedModelDataTest, SetsTheThreeTexts) {
    // Fills the three texts first. Most expected texts below are empty, and an empty text proves
    // something only if it was not empty before.
    crateloom::HostBridge::sendModelDataToHost(bytesOf(modelData("OLD", "0.1", "999")));
    ASSERT_TRUE(waitUntil([&] { return texts() == ModelTexts{"OLD", "0.1", "999"}; }));
    const int before = events;
    const auto& published = GetParam().published;
    crateloom::HostBridge::sendModelDataToHost(std::holds_alternative<ModelData>(published)
                                                   ? bytesOf(std::get<ModelData>(published))
                                                   : std::get<engine::Bytes>(published));
    // Waits for the event and not for the expected texts, so that wrong texts show up in the
    // comparison below instead of as a timeout.
    ASSERT_TRUE(waitUntil([&] { return events > before; }));
    EXPECT_EQ(texts(), GetParam().texts);
}

// No bytes are a valid protobuf message with its fields unset, so the texts become empty. A field
// that is not set empties its text as well: the serial number goes from "999" to "". Three bytes
// of 0xFF are an unfinished varint, which cannot be parsed, and clear the texts too instead of
// leaving the old ones.
INSTANTIATE_TEST_SUITE_P(
    Events, PublishedModelDataTest,
    ::testing::Values(PublishedCase{"EmptyBytes", engine::Bytes{}, {"", "", ""}},
                      PublishedCase{"NoSerialNumber", ModelData([] {
                                        ModelData data;
                                        data.set_modelname("ZRD-QT52");
                                        data.set_modelversion("2.00");
                                        return data;
                                    }()),
                                    {"ZRD-QT52", "2.00", ""}},
                      PublishedCase{"NotAMessage", engine::Bytes{0xFF, 0xFF, 0xFF}, {"", "", ""}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ModelDataTest, AKeyboardWhoseActiveSensingStopsLeavesAnEmptyModelName) {
    // Active sensing is timed on the real clock, unlike the services' delays, so the timeout is
    // kept short.
    adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
        settings.activeSensingTimeout = milliseconds(300);
    });
    simulated->midi().setActiveSensing(true);
    await(controller().sendIdentityRequest());
    ASSERT_TRUE(waitUntil([&] { return texts().name == kModel; }));
    // Only a keyboard heard sensing since it was identified is watched: let one message come.
    const auto identified = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] {
        return crateloom::connection::MyMidiPort::getInstance().lastActiveSensing() > identified;
    }));

    simulated->midi().setActiveSensing(false);
    ASSERT_TRUE(waitUntil([&] { return texts().name.empty(); }));
    // Losing the keyboard empties the name alone. The version and serial number keep their last
    // values, so an empty name is the sign of a lost keyboard.
    EXPECT_EQ(texts(), (ModelTexts{"", "1.10", "123"}));
}

// What the native side sends on "SendMidiMessage", and what the handler answers and hands over.
struct MidiCase {
    const char* name;
    // Whether a MIDI sender is plugged into the client before the message comes.
    bool device;
    engine::ValueList message;
    int32_t answer;
    std::vector<std::vector<uint8_t>> sent;
};

class SendMidiTest : public ChannelClientTest, public ::testing::WithParamInterface<MidiCase> {};

TEST_P(SendMidiTest, AnswersWhetherADeviceTookTheBytes) {
    startOn(Road::Cable);
    auto cable = keyboardCable();
    // Without a device the cable still exists but is not plugged in, so its record has to stay
    // empty.
    if (GetParam().device) client->sendMidiController.setMidiSender(cable);
    client->setupSendMidiHandler();

    // Empty until the reply comes, which keeps "no answer yet" apart from an answer that is a null
    // value.
    std::optional<engine::Value> answer;
    engine::BasicMessageChannel(link.host(), "SendMidiMessage")
        .send(engine::Value(GetParam().message), [&](const engine::Value& value) { answer = value; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, engine::Value(GetParam().answer));
    EXPECT_EQ(cable->sent, GetParam().sent);
}

engine::ValueList valuesOf(std::initializer_list<int64_t> values) {
    engine::ValueList list;
    for (int64_t value : values) list.emplace_back(value);
    return list;
}

// The handler keeps the low eight bits of an integer: 256 is 0x100 and becomes 0x00, 0x1F7 becomes
// 0xF7. An empty message is answered 0 without anything being handed to the device. With no device
// the answer is 1.
INSTANTIATE_TEST_SUITE_P(
    Messages, SendMidiTest,
    ::testing::Values(MidiCase{"Empty", true, {}, 0, {}},
                      MidiCase{"NoDevice", false, valuesOf({0xF0, 0x7E, 0xF7}), 1, {}},
                      MidiCase{"LowEightBits", true, valuesOf({0xF0, 256, 0x1F7}), 0, {{0xF0, 0x00, 0xF7}}}),
    [](const auto& info) { return info.param.name; });

// A call whose answer can no longer come, because the link closed under it while the native
// side held the call (the window closed meanwhile), ends failed instead of waiting for ever. On
// both channels of calls: the controller's and the WAV conversion's.
using ChannelCallTest = testing::ServicesTest;

TEST_F(ChannelCallTest, ACallWhoseLinkClosesUnderItEnds) {
    struct Channel {
        const char* name;
        std::function<Task<>(engine::BinaryMessenger&)> call;
    };
    // Each client lives in the call's lambda as long as the call.
    const Channel channels[] = {
        {Controller::kChannelName,
         [](engine::BinaryMessenger& messenger) {
             return launch([controller = std::make_shared<Controller>(messenger)]() -> Task<> {
                 auto calling = controller->useCable();
                 co_await calling;
             });
         }},
        {MethodChannelWavforge::kChannelName,
         [](engine::BinaryMessenger& messenger) {
             return launch([wavforge = std::make_shared<MethodChannelWavforge>(messenger)]() -> Task<> {
                 auto converting = wavforge->convert("in.mp3", "out.wav");
                 co_await converting;
             });
         }},
    };
    for (const auto& channel : channels) {
        // A fresh link for each channel, since closing the link is what the test does.
        auto link = std::make_unique<engine::MessengerLink>();
        engine::BinaryReply held;
        // Takes the reply and does not answer, like a native side still busy with the call. The
        // wait below makes sure that the call has arrived before the link closes.
        link->host().setMessageHandler(channel.name, [&](engine::Bytes, engine::BinaryReply reply) {
            held = std::move(reply);
        });
        const auto call = channel.call(link->app());
        ASSERT_TRUE(waitUntil([&] { return bool(held); })) << channel.name;

        // The link goes first and the held reply after it, so dropping the reply happens when
        // there is no way back to the App. The call has to end with an error all the same.
        link.reset();
        held = {};  // the native side lets go of the call it can no longer answer
        EXPECT_TRUE(waitUntil([&] { return call.isDone(); })) << channel.name;
        EXPECT_TRUE(call.hasError()) << channel.name;
    }
}

TEST_F(ChannelClientTest, MessagesThatAreNotListsOfIntegersGetAnEmptyAnswer) {
    startOn(Road::Cable);
    client->setupSendMidiHandler();
    // One message is not a list, the other is a list whose element is not an integer. Both get a
    // null value, which differs from the 0 and 1 that say whether a device took the bytes.
    for (const engine::Value& message : {engine::Value("F0 F7"), engine::Value(engine::ValueList{engine::Value("x")})}) {
        std::optional<engine::Value> answer;
        engine::BasicMessageChannel(link.host(), "SendMidiMessage")
            .send(message, [&](const engine::Value& value) { answer = value; });
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, engine::Value());
    }
}

TEST_F(ChannelClientTest, IdentityOverTheCableGoesThroughTheHandlerAndComesBackThroughTheClient) {
    startOn(Road::Cable);
    auto cable = keyboardCable();
    // Without a sender the handler would answer 1 and the request would never reach the keyboard.
    client->sendMidiController.setMidiSender(cable);
    client->setupSendMidiHandler();
    client->bindModelDataStates(container);
    client->setupModelDataPresenter();

    await(controller().sendIdentityRequest());
    // The whole round trip is needed for this: out through the handler and the cable, back through
    // receiveMidiMessage, and from the native side's store into the states.
    ASSERT_TRUE(waitUntil([&] { return container.read(modelNameResponseProvider) == kModel; }));
    EXPECT_EQ(container.read(deviceModelVersionProvider), "1.10");
    EXPECT_EQ(container.read(deviceModelSerialNumberProvider), "123");
    EXPECT_GE(cable->sent.size(), 4u);  // MSD mode off, the identity request and three queries
    EXPECT_EQ(count(Operation::Identity), 1);
}

TEST_F(ChannelClientTest, InstalledListsFollowTheKeyboard) {
    startOn(Road::Network);
    auto styles = container.notifier(instStyleNameListProvider);
    EXPECT_TRUE(styles->state().empty());
    EXPECT_TRUE(container.read(instVoiceNameListProvider).empty());
    EXPECT_TRUE(container.read(instMultiPadNameListProvider).empty());
    EXPECT_TRUE(container.read(instSongNameListProvider).empty());

    // The path holds what the list shows: the folder MyContent becomes the pack, and the file
    // Pop.sty its content "Pop", without the extension.
    simulated->put("I:/STYLE/MyContent/Pop.sty", "style");
    EXPECT_EQ(await(styles->getInstrumentStyleNameList(kModel)), 0);
    ASSERT_EQ(packNames(styles->state()), std::vector<std::string>{"MyContent"});
    ASSERT_EQ(styles->state()[0].contentsinfolist_size(), 1);
    EXPECT_EQ(styles->state()[0].contentsinfolist(0).contentsname(), "Pop");

    // A listing the keyboard refuses: the reply's empty list replaces the state.
    simulated->keyboard().script(Operation::Listing, Behaviour::answering(23));
    // A refusal is an answer, so the call returns the code 23 and does not throw; the state
    // follows the reply. The script is spent with this request, and the next listing succeeds.
    EXPECT_EQ(await(styles->getInstrumentStyleNameList(kModel)), 23);
    EXPECT_TRUE(styles->state().empty());

    // A failed call keeps what was read before.
    EXPECT_EQ(await(styles->getInstrumentStyleNameList(kModel)), 0);
    // Removes the native side's handler, so that the next call finds nobody to answer it and fails
    // with a ChannelError.
    engine::MethodChannel(link.host(), "controller").setMethodCallHandler({});
    const auto failed = styles->getInstrumentStyleNameList(kModel);
    ASSERT_TRUE(waitUntil([&] { return failed.isDone(); }));
    EXPECT_THROW(failed.result(), ChannelError);
    EXPECT_EQ(packNames(styles->state()), std::vector<std::string>{"MyContent"});
    // The lock is released on the failing path too; otherwise later calls would wait in it for
    // ever.
    EXPECT_FALSE(controller().lock().isLocked());
}

}  // namespace
}  // namespace app::services
