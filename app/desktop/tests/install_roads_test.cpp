// The installer roads and the clean-up of the expansion memory on a desktop page, end to end: the
// real native side with the keyboard simulator (per-operation scripting for the result codes),
// the local content server for the catalogue and the archives, and the real pop-ups on the
// offscreen platform. The services' clock runs in virtual time.

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <map>

#include "app/desktop/drive_page.h"
#include "app/desktop/home_page.h"
#include "app/desktop/install_queue_page.h"
#include "app/desktop/installing_dialog.h"
#include "app/desktop/selected_menu.h"
#include "app/desktop/road_page.h"
#include "app/services/testing/content_server_program.h"
#include "app/widgets/install_name_popup.h"
#include "app/widgets/popups.h"
#include "app/services/catalogue_services.h"
#include "app/services/channel_client.h"
#include "app/services/connecting_service.h"
#include "app/services/content_installer.h"
#include "app/services/contents_lists.h"
#include "app/services/defrag_executor.h"
#include "app/services/history_lists.h"
#include "app/services/install_progress.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/settings.h"
#include "app/widgets/tests/popup_test.h"
#include "app/widgets/tests/window_acts.h"
#include "crateloom/connection/inst_file_ctr_lib.h"
#include "crateloom/host/testing/native_side.h"

namespace app::desktop {
namespace {

namespace fs = std::filesystem;
using crateloom::testing::Road;
using crateloom::tools::Behaviour;
using crateloom::tools::Operation;
using engine::testing::waitUntil;
using services::ResultCode;
using services::Task;
using std::chrono::milliseconds;

// The model's name as the listing calls of the channel take it; the App's own providers use
// Instruments::qt52 for the same keyboard.
const std::string kModel = "ZRD-QT52";
// Serial of the connected keyboard, and of the selected one unless a test calls select() with
// another.
const std::string kSerial = "A100";
// Folder of the simulated keyboard under which each voice pack has a folder of its own.
const std::string kVoiceRoot = "I:/Expansion";

// Joins the pop-up tests' page and container with the native side and its simulated keyboard. A
// test fills the keyboard, starts a road as a task, moves virtual time until the awaited dialog
// shows, and then compares what the keyboard holds with what the App's lists say.
class InstallRoadsTest : public widgets::testing::PopupTest, protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        // Comes before the catalogue is fetched at the end of this method, which asks this server.
        startContentServer();
        ASSERT_TRUE(analytics().start(false, {}));
        start(Road::Network);
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.file.replyTimeout = std::chrono::seconds(60);
        });
        // The client speaks over the App's end of the link, so the native side has to be started
        // first. It is bound process-wide as a plain pointer, while the fixture keeps the
        // ownership; TearDown() unbinds it before letting it go.
        client = std::make_shared<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
        // No USB device: a disconnect only clears the connected keyboard.
        midiFolder = crateloom::tools::makeTemporaryFolder("midi-sockets");
        services::setMidiService(std::make_shared<services::MidiService>(
            std::make_shared<services::MidiSocketAccess>(QString::fromStdString(midiFolder.string()))));
        // The connection is set directly in the provider, without the search and the dialogs that
        // would lead to it.
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.10", kSerial, model::ConnectType::network});
        select(kSerial);
        services::connectingService().setupProvidersForBuild(std::make_shared<NoDialogs>(), container);
        roadPage = std::make_shared<WidgetRoadPage>(page.get());
        // The voices are loaded before the test body, which looks items up with getData(). The
        // other kinds stay unloaded until a test fetches them.
        const auto loading = voices()->fetchContentsList({model::Instruments::qt52});
        finished(loading);
    }

    void TearDown() override {
        // GoogleTest calls TearDown() also when SetUp() broke off at an ASSERT, so the keyboard
        // may not exist yet. Clearing its scripts keeps a held or refused answer from meeting the
        // steps below.
        if (simulated) simulated->keyboard().clearScripts();
        engine::testing::drainEvents();
        // The process-wide pointers are taken back while the objects they point to still live; the
        // next test sets up its own.
        services::setInstalledWaveSizeNotifier(nullptr);
        services::setMidiService(nullptr);
        services::ChannelClient::bindProcessWide(nullptr);
        client.reset();
        stop();
        fs::remove_all(midiFolder);
        // The end of its input tells the server program to finish. It is waited for before the
        // fixtures are deleted, since it serves its answers from that folder.
        contentServer.closeWriteChannel();
        contentServer.waitForFinished(10000);
        fs::remove_all(fixtures);
    }

    // The content server program prints "READY <port> <origin>"; the App's settings point at it.
    void startContentServer() {
        // The files must be in place first, because the program is given their folder as an
        // argument when it starts.
        writeFixtures();
        const QStringList arguments{"--fixtures", QString::fromStdString(fixtures.string())};
        origin = services::testing::startContentServerProgram(contentServer, QStringLiteral(CONTENT_SERVER), arguments);
        ASSERT_FALSE(origin.empty());
    }

    // The server's fixtures with voices the native side can install: each voice archive holds a
    // real voice document, each wave archive the wave it names. V2 keeps its absent wave URL;
    // V3 ("Nylon Guitar") gets archives of its own.
    void writeFixtures() {
        using Application::Testing::voiceDocument;
        using Application::Testing::writeText;
        // A copy, so that the tests can replace archives and add items, also while the server
        // runs, without touching the fixtures of the source tree.
        fixtures = crateloom::tools::makeTemporaryFolder("content-fixtures");
        fs::copy(CONTENT_FIXTURES, fixtures, fs::copy_options::recursive);
        const auto voice = [&](const std::string& id, const std::string& name, const std::string& wave) {
            // The old folders go first, so that an archive holds the one file written here. The
            // server offers the folder "V1_uvf" as "/archives/V1_uvf.zip".
            fs::remove_all(fixtures / "archives" / (id + "_uvf"));
            fs::remove_all(fixtures / "archives" / (id + "_wave"));
            writeText(fixtures / "archives" / (id + "_uvf") / "PACK" / "UVF-Voice" / (name + ".uvf"), voiceDocument(wave));
            writeText(fixtures / "archives" / (id + "_wave") / "PACK" / "UVF-Waves" / wave, std::string(256, 'w'));
        };
        voice("V1", "Warm Pad", "warm_pad.wav");
        voice("V2", "Bright Piano", "bright_piano.wav");
        voice("V3", "Nylon Guitar", "nylon_guitar.wav");
        // "{origin}" stays in the file as it is: the server's address is not known until the
        // program has started, which is after this method.
        writeText(fixtures / "download" / "V3.json",
                  R"({"productid": "V3", "uvf_downloadurl": "{origin}/archives/V3_uvf.zip",)"
                  R"( "wave_downloadurl": "{origin}/archives/V3_wave.zip"})");
        // The ZRD-QT52's style S101 and multi pad M8 with downloads of their own (both bring V1).
        writeText(fixtures / "download" / "S101.json",
                  R"({"productid": "S101", "style_downloadurl": "{origin}/archives/S101.zip"})");
        writeText(fixtures / "archives" / "S101" / "PACK" / "UVF-Style" / "Big Band Swing.sty", "style data");
        writeText(fixtures / "download" / "M8.json",
                  R"({"productid": "M8", "multipad_downloadurl": "{origin}/archives/M8.zip"})");
        writeText(fixtures / "archives" / "M8" / "PACK" / "MultiPad" / "Latin Percussion.pad", "pad data");
    }

    // A command to the content server ("script /download/V3 body=..."), taken before the next;
    // the server's list of requests so far.
    QByteArray serverCommand(const std::string& command) {
        // An empty command is a plain question for the requests so far, which the tests use to
        // poll for a download. The list goes back to the server's start, so a path asked for
        // earlier is still found in it.
        contentServer.write(QByteArray::fromStdString(command + "\n"));
        contentServer.waitForBytesWritten(10000);
        // The question is sent after the command and is answered after it, so when this method
        // returns the command is in force. Without it a road could ask for an archive before its
        // "hold" applies.
        contentServer.write("requests\n");
        contentServer.waitForBytesWritten(10000);
        // The answer to "requests" ends with a line of its own once the command has been taken.
        QByteArray answer;
        while (!answer.contains("END") && contentServer.waitForReadyRead(10000)) answer += contentServer.readAll();
        return answer;
    }

    // The connecting service wants a page to report to. Neither call opens anything, so no dialog
    // of the connection gets among the layers that the tests count.
    struct NoDialogs : services::ConnectingPage {
        void setConnecting(bool) override {}
        void showFirmwareAlert() override {}
    };

    static services::Analytics& analytics() { return services::analytics(); }

    // The model stays qt52 and just the serial changes; any serial but "A100" gives a selected
    // keyboard that is not the connected one.
    void select(const std::string& serial) {
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, serial}, false);
    }

    std::shared_ptr<services::VoiceContentsList> voices() { return container.notifier(services::allVoiceListProvider); }

    // Puts one voice into a pack folder of the keyboard's expansion memory.
    void putVoice(const std::string& pack, const std::string& name) {
        // Written straight into the simulator's storage, past the App, whose own lists stay empty
        // until something loads them.
        simulated->put(kVoiceRoot + "/" + pack + "/" + name, "voice data");
    }

    // The voice packs the keyboard lists now, read over the channel.
    std::vector<std::string> keyboardPacks() {
        // Asks the keyboard itself, so the answer holds even where the App's lists are out of
        // date. It is a listing request too: called after a listing has been scripted, it would
        // take the answer meant for the road.
        const auto listing = client->controller->getInstalledVoiceList(kModel);
        const auto reply = finished(listing);
        std::vector<std::string> names;
        for (const auto& pack : reply.contentsinfolist()) names.push_back(pack.packname());
        return names;
    }

    std::vector<std::string> listedPacks() {
        // What the App believes, read from its provider without a request. It becomes equal to
        // keyboardPacks() once a road has reloaded the list, so the two are compared to show the
        // reload.
        std::vector<std::string> names;
        for (const auto& pack : container.read(services::instVoiceNameListProvider)) names.push_back(pack.packname());
        return names;
    }

    // Moves virtual time on while waiting, so the roads' waits (MSD mode off) pass.
    void runUntil(const std::function<bool()>& done) {
        // Each step gives real work up to 50 ms and then moves virtual time by 100 ms. The 600
        // steps therefore allow 60 seconds of virtual time and about 30 of real time before the
        // test fails with the open dialogs in its message.
        for (int step = 0; !done(); ++step) {
            ASSERT_LT(step, 600) << "never happened; open: " << layerNames().join(", ").toStdString() << " "
                                 << alertTexts().first.toStdString() << " " << alertTexts().second.toStdString();
            // Real time comes first: the server and the keyboard get their chance to answer before
            // a virtual wait is brought nearer to its end.
            if (waitUntil(done, milliseconds(50))) return;
            advance(milliseconds(100));
        }
    }

    // The texts of the open alert: its main message and its sub message.
    std::pair<QString, QString> alertTexts() const {
        QString main, sub;
        // Without an alert both texts are empty, which lets runUntil() use them in its message at
        // any moment.
        if (!layer("dialog.alert")) return {main, sub};
        for (auto* text : widgets::testing::childrenOfType<widgets::ParagraphText>(layer("dialog.alert"))) {
            if (text->objectName() == "popup.message") main = text->text();
            if (text->objectName() == "popup.subMessage") sub = text->text();
        }
        return {main, sub};
    }

    // Waits for the alert, checks it and closes it.
    void expectAlert(const QString& main, const QString& sub = {}) {
        runUntil([&] { return layer("dialog.alert") != nullptr; });
        // Both texts are compared, so leaving out the second argument demands an alert without a
        // sub message.
        EXPECT_EQ(alertTexts(), std::make_pair(main, sub));
        // A road waits for its alert to be closed, so a test waits for the road's end after this
        // call and not before it.
        click(part(layer("dialog.alert"), "popup.close"));
    }

    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& event : recordedEvents()) names.push_back(event.at("name"));
        return names;
    }
    nlohmann::json event(const std::string& name) const {
        for (const auto& event : recordedEvents()) {
            // The first event of the name counts. One logged without parameters gives an empty
            // object and one that was not logged gives null, so a test can tell the two apart.
            if (event.at("name") == name) return event.value("parameters", nlohmann::json::object());
        }
        return nullptr;
    }

    static bool connected() { return services::connectingService().getConnectedInstruments().has_value(); }

    Task<> defragment() {
        // A new executor for each run, held by the closure for as long as the task needs it. The
        // downloads are counted in the app-wide counter.
        auto executor = std::make_shared<services::DefragExecutor>(std::make_shared<services::ContentsDownloader>(services::appWideDownloadCounter()));
        // Takes roadPage as it is at the call; a test that wants the road on another widget has to
        // replace the field first.
        return services::launch([executor, page = roadPage, this]() -> Task<> {
            auto running = executor->runDefrag(page, container);
            co_await running;
        });
    }

    QProcess contentServer;
    // Address of the running server, empty when it did not start. Scripts that carry "{origin}"
    // get it put in by the tests.
    std::string origin;
    fs::path fixtures;
    // An empty folder of this test, in which the MIDI service looks for its sockets.
    fs::path midiFolder;
    // Owned here and also known process-wide by its plain pointer.
    std::shared_ptr<services::ChannelClient> client;
    std::shared_ptr<WidgetRoadPage> roadPage;
};

TEST_F(InstallRoadsTest, CleanUpReinstallsOnlyThePacksWhoseVoicesTheCatalogueHolds) {
    putVoice("A", "Warm Pad");
    // No voice of this name is in the catalogue, so pack B cannot be fetched again and is gone
    // after the clean-up.
    putVoice("B", "Unknown Voice");
    // The App's marker pack. Its voice is not in the catalogue either, but the pack itself is put
    // back; and because it is there, no question is asked first.
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    ASSERT_EQ(keyboardPacks(), (std::vector<std::string>{"A", "B", "VOICE_INSTALL_NOW"}));

    const auto run = defragment();
    // The clean-up's "COMPLETE" and an install's "INSTALLED" use the same layer. The road is not
    // done until this dialog has been closed.
    runUntil([&] { return layer("dialog.installed") != nullptr; });
    screenshots("desktop_clean_up_complete");
    pressEscape();
    runUntil([&] { return run.isDone(); });

    EXPECT_EQ(keyboardPacks(), (std::vector<std::string>{"A", "VOICE_INSTALL_NOW"}));
    EXPECT_EQ(listedPacks(), (std::vector<std::string>{"A", "VOICE_INSTALL_NOW"}));
    // The downloads have been cleared away. The same is checked after failed and cancelled runs,
    // so each way out has to remove the folder.
    EXPECT_FALSE(fs::exists(services::DefragExecutor::downloadDirPath()));
}

TEST_F(InstallRoadsTest, APackNameThatIsNoFolderNameReachesTheNativeSideUnchanged) {
    // Staged under its index here; the native side refuses the name itself.
    putVoice("Old\\Pack", "Warm Pad");
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    // The state before the run, read from the keyboard, to be compared whole afterwards: a refused
    // name must cost neither this pack nor the marker.
    const auto before = keyboardPacks();
    ASSERT_EQ(before, (std::vector<std::string>{"Old\\Pack", "VOICE_INSTALL_NOW"}));

    const auto run = defragment();
    expectAlert("AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.", "ERROR CODE : 6");
    runUntil([&] { return run.isDone(); });

    EXPECT_EQ(keyboardPacks(), before);
    EXPECT_FALSE(fs::exists(services::DefragExecutor::downloadDirPath()));
}

TEST_F(InstallRoadsTest, CleanUpOfAMemoryTheAppNeverFilledAsksAndThenEmptiesIt) {
    putVoice("Gig", "Warm Pad");
    // A starting value for the count, as other requests may have gone before. An unchanged count
    // later shows that nothing was transferred.
    const int sends = simulated->keyboard().requestCount(Operation::Send);

    // CANCEL: the keyboard is left as it was.
    const auto declined = defragment();
    runUntil([&] { return layer("dialog.information") != nullptr; });
    screenshots("desktop_clean_up_confirmation");
    click(part(layer("dialog.information"), "popup.cancel"));
    // CANCEL ends the road without an alert, so the test waits for the task alone.
    runUntil([&] { return declined.isDone(); });
    EXPECT_EQ(simulated->keyboard().requestCount(Operation::Send), sends);
    EXPECT_EQ(keyboardPacks(), std::vector<std::string>{"Gig"});

    // OK: nothing to keep, the memory is rebuilt empty, with the App's marker.
    const auto accepted = defragment();
    runUntil([&] { return layer("dialog.information") != nullptr; });
    click(part(layer("dialog.information"), "popup.ok"));
    runUntil([&] { return layer("dialog.installed") != nullptr; });
    pressEscape();
    runUntil([&] { return accepted.isDone(); });
    // "Warm Pad" is in the catalogue and could have been fetched, yet the pack is gone: in a
    // memory without the App's marker nothing is kept after OK.
    EXPECT_EQ(keyboardPacks(), std::vector<std::string>{"VOICE_INSTALL_NOW"});
    EXPECT_EQ(listedPacks(), std::vector<std::string>{"VOICE_INSTALL_NOW"});
}

TEST_F(InstallRoadsTest, CleanUpKeepsEveryFoundVoiceOfAPack) {
    putVoice("A", "Warm Pad");
    putVoice("A", "Nylon Guitar");
    putVoice("VOICE_INSTALL_NOW", "Old Voice");

    const auto run = defragment();
    runUntil([&] { return layer("dialog.installed") != nullptr; });
    pressEscape();
    runUntil([&] { return run.isDone(); });

    const auto listing = client->controller->getInstalledVoiceList(kModel);
    const auto reply = finished(listing);
    std::map<std::string, int> voicesPerPack;
    // Counts the voices of a pack, not the packs. The marker comes back with none, which tells
    // that its "Old Voice" was dropped while its folder was kept.
    for (const auto& pack : reply.contentsinfolist()) voicesPerPack[pack.packname()] = pack.contentsinfolist_size();
    EXPECT_EQ(voicesPerPack, (std::map<std::string, int>{{"A", 2}, {"VOICE_INSTALL_NOW", 0}}));
    // Two archives per voice, each counted as it landed.
    EXPECT_EQ(container.read(services::totalFileCountProvider), 4);
    // Two voices with a voice archive and a wave archive each make 4. Both counters at 4 mean that
    // the downloads announced are the downloads that landed.
    EXPECT_EQ(container.read(services::currentFileCountProvider), 4);
}

// A clean-up that ends before the rebuild is sent leaves the keyboard as it was.
struct EarlyEndCase {
    const char* name;
    // An empty string means that no script is sent.
    const char* serverScript;  // a content server script set before the run
    bool reloadCatalogue;      // the catalogue is loaded again (under that script) first
    // Names the code of the failure: -2 where a download cannot be had, -1 where the road breaks
    // off for another reason.
    QString subMessage;
};
void PrintTo(const EarlyEndCase& c, std::ostream* os) { *os << c.name; }

// InstallRoadsTest is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class CleanUpEndsEarlyTest : public InstallRoadsTest, public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(CleanUpEndsEarlyTest, TheKeyboardIsUntouched) {
    const auto& param = GetParam();
    putVoice("A", "Warm Pad");
    putVoice("VOICE_INSTALL_NOW", "Nylon Guitar");
    const auto before = keyboardPacks();
    if (*param.serverScript) {
        std::string command = param.serverScript;
        // The server does not know the placeholder in a script's body as part of the command, so
        // the address is put in here. 8 is the length of "{origin}"; the first one found is
        // replaced, and the scripts hold no more than one.
        if (const auto at = command.find("{origin}"); at != std::string::npos) command.replace(at, 8, origin);
        serverCommand(command);
    }
    if (param.reloadCatalogue) {
        const auto loading = voices()->fetchContentsList({model::Instruments::qt52});
        finished(loading);
        // Makes sure that the script took effect. With a complete catalogue the run would succeed
        // and the case would say nothing.
        ASSERT_FALSE(voices()->loadedCompletely());
    }
    // Taken after the listing and the loading above and right before the run, so any difference
    // comes from the clean-up.
    const int sends = simulated->keyboard().requestCount(Operation::Send);

    const auto run = defragment();
    expectAlert("AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.", param.subMessage);
    runUntil([&] { return run.isDone(); });

    EXPECT_EQ(simulated->keyboard().requestCount(Operation::Send), sends);
    EXPECT_EQ(keyboardPacks(), before);
    EXPECT_FALSE(fs::exists(services::DefragExecutor::downloadDirPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanUpEndsEarlyTest,
    ::testing::Values(
        EarlyEndCase{"AWaveUrlIsMissing",
                     R"(script /download/V1 every body={"productid": "V1", "uvf_downloadurl": )"
                     R"("{origin}/archives/V1_uvf.zip", "wave_downloadurl": null})",
                     false, "ERROR CODE : -2"},
        // Items missing from a short catalogue would be dropped from the keyboard.
        EarlyEndCase{"TheCatalogueDidNotLoadCompletely", "script /listall/voice/* status=500 every", true,
                     "ERROR CODE : -1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The installed-voice list's result codes, scripted for the keyboard's first listing while every
// other request is answered normally; the install-now road of a voice.
struct ListCase {
    // Last part of the test's name, and what PrintTo() writes for a failing case.
    const char* name;
    // The keyboard's answer to the listing, not the code the user sees; of the four cases, just
    // the last shows it in the alert.
    int code;
    QString main;       // the alert; none: the confirmation follows
    QString sub;
    bool disconnected;  // the keyboard is disconnected before the alert
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// The end of each cancelled install in this file, whether CANCEL was pressed in the App or on the
// keyboard. A cancelled clean-up shows its alert without this text.
const QString kCancelledMessage = "THE INSTALLATION WAS CANCELLED. NOTHING OF IT WAS LEFT ON YOUR KEYBOARD.";

class VoiceListResultTest : public InstallRoadsTest, public ::testing::WithParamInterface<ListCase> {
protected:
    Task<> installNow() {
        // The installer is held by the closure until the road is done. The item is V1's metadata,
        // so the road downloads two archives.
        auto installer = std::make_shared<services::ContentsInstaller>();
        auto item = voices()->getData("V1")->metadata;
        return services::launch([installer, item, page = roadPage, this]() -> Task<> {
            auto running = installer->runInstallNow(page, container, item);
            co_await running;
        });
    }
};

TEST_P(VoiceListResultTest, TheRoadGoesOnOrTellsTheUser) {
    const auto& param = GetParam();
    // A pack without the App's marker: were the listing answered as usual, the road would ask
    // before replacing it. The case of the missing folder relies on this to show that the question
    // is left out.
    putVoice("Gig", "Warm Pad");
    // Set before the road starts, so its first look at the keyboard meets the scripted code.
    simulated->keyboard().script(Operation::Listing, Behaviour::answering(param.code));
    // Where the road goes on, it is stopped in its first download.
    if (param.main.isEmpty()) serverCommand("script /archives/V1_wave.zip hold");

    const auto run = installNow();
    if (param.main.isEmpty()) {
        // A missing folder holds nothing to delete: no question, the install runs.
        runUntil([&] { return serverCommand("").contains("/archives/V1_wave.zip"); });
        EXPECT_EQ(layer("dialog.information"), nullptr);
        // Pressed while the archive is held, so the road cannot reach the transfer. The release
        // that follows lets the open request end, after which the road can tell the cancel.
        click(part(layer("dialog.installing"), "installing.cancel"));
        serverCommand("release /archives/V1_wave.zip");
        expectAlert("CANCEL", kCancelledMessage);
    } else {
        runUntil([&] { return layer("dialog.alert") != nullptr; });
        // Looked at while the alert is still open, which proves the order: the keyboard is marked
        // as disconnected first and the user is told afterwards.
        EXPECT_EQ(connected(), !param.disconnected);
        if (param.code == 23) screenshots("desktop_install_mode_change");
        expectAlert(param.main, param.sub);
    }
    runUntil([&] { return run.isDone(); });
    EXPECT_TRUE(layerNames().isEmpty());
    EXPECT_EQ(connected(), !param.disconnected);
    // The event belongs to a listing that failed. Code 40 goes on as a success, so there it must
    // be missing although the road ended with a cancel.
    const auto failed = event("runInstallNow_failed_getInstalled");
    if (param.main.isEmpty()) {
        EXPECT_TRUE(failed.is_null());
    } else {
        EXPECT_EQ(failed, (nlohmann::json{{"ConnectType", "ConnectType.network"}}));
    }
}

// Four codes for the four ways on: 40 counts as an empty memory, 23 asks for the HOME screen, 9
// drops the connection, and any other code is shown as a number.
INSTANTIATE_TEST_SUITE_P(
    Codes, VoiceListResultTest,
    ::testing::Values(
        ListCase{"FolderMissingGoesOnAsSuccess", 40, {}, {}, false},
        ListCase{"NotOnTheHomeScreen", 23,
                 "When connecting the instrument to the application, the instrument display must be set to the "
                 "HOME screen.",
                 {}, false},
        ListCase{"NoAnswerDisconnectsFirst", 9, "NOT CONNECTED", "CONNECT YOUR KEYBOARD",
                 true},
        ListCase{"AnyOtherCode", 6, "AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.", "ERROR CODE : 6", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceListResultTest, ANotConnectedKeyboardIsAskedNothing) {
    container.notifier(services::connectedInstrumentProvider)->setValue(std::nullopt);
    // Counts requests of all kinds, so even a listing would be noticed: the road has to stop
    // before it speaks to the keyboard.
    const int requests = simulated->keyboard().requestCount();

    const auto run = installNow();
    expectAlert("NOT CONNECTED");
    runUntil([&] { return run.isDone(); });

    EXPECT_EQ(simulated->keyboard().requestCount(), requests);
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"runInstallNow_noParam", "runInstallNow_connectionType",
                                                      "runInstallNow_notConnected"}));
    // Without a connection the event carries the text "null" and not a JSON null.
    EXPECT_EQ(event("runInstallNow_connectionType"), (nlohmann::json{{"ConnectionType", "null"}}));
}

TEST_F(VoiceListResultTest, AnotherKeyboardOfTheSelectedModelIsAnUnexpectedError) {
    // Same model, other serial. The alert has no code below it, which tells this end from the
    // coded errors of the same message.
    select("B200");
    const int requests = simulated->keyboard().requestCount();

    const auto run = installNow();
    expectAlert("AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.");
    runUntil([&] { return run.isDone(); });

    EXPECT_EQ(simulated->keyboard().requestCount(), requests);
    EXPECT_EQ(event("runInstallNow_connectionType"), (nlohmann::json{{"ConnectionType", "ConnectType.network"}}));
}

TEST_F(VoiceListResultTest, AFailedChannelCallShowsTheCodedErrorWithMinusOne) {
    // The native end stops answering "controller": every call fails as not implemented.
    engine::MethodChannel(link.host(), "controller").setMethodCallHandler(nullptr);

    const auto run = installNow();
    // No answer of the keyboard is behind this failure, so it has no code of its own; an error
    // thrown on the way is shown as -1.
    expectAlert("AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.", "ERROR CODE : -1");
    runUntil([&] { return run.isDone(); });
    EXPECT_TRUE(layerNames().isEmpty());
}

TEST_F(VoiceListResultTest, AnEmptyQueueOnlyLogsTheStart) {
    auto installer = std::make_shared<services::ContentsInstaller>();
    const auto run = services::launch([installer, page = roadPage, this]() -> Task<> {
        // All four lists are empty. The road logs its first two events and ends before the
        // listing, so it opens no dialog and writes no failure event.
        auto running = installer->runInstallAll(page, container, "Gig", {}, {}, {}, {});
        co_await running;
    });
    runUntil([&] { return run.isDone(); });
    EXPECT_TRUE(layerNames().isEmpty());
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"runInstallAll_noParam", "runInstallAll_connectionType"}));
}

// What the clean-up's rebuild answers, scripted for the keyboard's install request: the job
// results of every road mean the same.
struct JobCase {
    const char* name;
    int code;
    QString main;
    QString sub;
    // Whether the connected keyboard is cleared, which must have happened by the time the alert
    // opens.
    bool disconnected;
    // Whether the App read the keyboard's list again after the job.
    bool reloaded;
};
void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

class JobResultTest : public InstallRoadsTest, public ::testing::WithParamInterface<JobCase> {};

TEST_P(JobResultTest, TheResultTableHolds) {
    const auto& param = GetParam();
    putVoice("A", "Warm Pad");
    putVoice("VOICE_INSTALL_NOW", "Nylon Guitar");
    // The lists start out empty although the keyboard holds two packs, so a filled list at the end
    // can come from the road's reload alone.
    ASSERT_TRUE(listedPacks().empty());
    // The downloads succeed as usual; just the keyboard's answer to the install request is
    // replaced.
    simulated->keyboard().script(Operation::Install, Behaviour::answering(param.code));

    const auto run = defragment();
    runUntil([&] { return layer("dialog.alert") != nullptr; });
    EXPECT_EQ(connected(), !param.disconnected);
    expectAlert(param.main, param.sub);
    runUntil([&] { return run.isDone(); });

    // Checked again after the alert has been closed: closing it neither brings the connection back
    // nor drops it.
    EXPECT_EQ(connected(), !param.disconnected);
    EXPECT_EQ(!listedPacks().empty(), param.reloaded);
    EXPECT_FALSE(fs::exists(services::DefragExecutor::downloadDirPath()));
}

// Code 2 is a cancel, after which the list is read again. Code 9 drops the keyboard and there is
// nothing left to read. Code 23 has no meaning of its own here, unlike in the listing, where it
// asks for the HOME screen.
INSTANTIATE_TEST_SUITE_P(
    Codes, JobResultTest,
    ::testing::Values(JobCase{"CancelledOnTheKeyboard", 2, "CANCEL", {}, false, true},
                      JobCase{"NoAnswerDisconnectsFirst", 9, "NOT CONNECTED", "CONNECT YOUR KEYBOARD", true, false},
                      JobCase{"AnyOtherCode", 23, "AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.",
                              "ERROR CODE : 23", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallRoadsTest, APageClosedDuringTheCleanUpStillGetsTheKeyboardsNewState) {
    putVoice("A", "Warm Pad");
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    serverCommand("script /archives/V1_uvf.zip hold");

    const auto run = defragment();
    // The page must not go before the download is under way; the request in the server's list
    // proves that the road has come so far.
    runUntil([&] { return serverCommand("").contains("/archives/V1_uvf.zip"); });
    scope.reset();
    page.reset();
    serverCommand("release /archives/V1_uvf.zip");
    // With no page there is no dialog to close, so the task has to end by itself.
    runUntil([&] { return run.isDone(); });

    // The keyboard was rebuilt and the App's lists know it; nothing was shown.
    EXPECT_EQ(keyboardPacks(), (std::vector<std::string>{"A", "VOICE_INSTALL_NOW"}));
    // The container outlives the page, so the road can still bring the lists up to date.
    EXPECT_EQ(listedPacks(), (std::vector<std::string>{"A", "VOICE_INSTALL_NOW"}));
    EXPECT_FALSE(fs::exists(services::DefragExecutor::downloadDirPath()));
}

TEST_F(VoiceListResultTest, TheQueueRoadLogsAFailedListBeforeItLooksAtThePage) {
    simulated->keyboard().script(Operation::Listing, Behaviour::answering(6));
    auto installer = std::make_shared<services::ContentsInstaller>();
    const auto run = services::launch([installer, page = roadPage, this]() -> Task<> {
        // The queue's voices are the second of the four lists and the multi pads the third.
        auto running = installer->runInstallAll(page, container, "Gig", {}, {voices()->getData("V1")}, {}, {});
        co_await running;
    });
    expectAlert("AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.", "ERROR CODE : 6");
    runUntil([&] { return run.isDone(); });
    // The queue road names its failed listing after the voices, "_getVoice", where the install-now
    // road writes "_getInstalled".
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"runInstallAll_noParam", "runInstallAll_connectionType",
                                                      "runInstallAll_failed_getVoice"}));
    EXPECT_EQ(event("runInstallAll_failed_getVoice"), (nlohmann::json{{"ConnectType", "ConnectType.network"}}));
}

// The clean-up's job alone, cancelled through its token as the installing dialog's CANCEL does.
class CleanUpCancelTest : public InstallRoadsTest {
protected:
    void SetUp() override {
        InstallRoadsTest::SetUp();
        putVoice("A", "Warm Pad");
        putVoice("VOICE_INSTALL_NOW", "Old Voice");
        // Read after both packs have been put, as the state that a cancelled job has to leave
        // behind.
        before = keyboardPacks();
        const auto listing = client->controller->getInstalledVoiceList(kModel);
        const auto reply = finished(listing);
        // What follows is filled in by hand as the road would prepare it, because these tests
        // start the job without the road, its question and its dialogs.
        prepared.keyboard = *services::connectingService().getConnectedInstruments();
        prepared.modelName = kModel;
        prepared.packs.assign(reply.contentsinfolist().begin(), reply.contentsinfolist().end());
        // The marker is the last pack because the keyboard lists "A" before "VOICE_INSTALL_NOW".
        // The list must not be empty here.
        prepared.marker = prepared.packs.back();
        // As the road does before its job.
        services::bindFileCounters(container);
    }

    Task<ResultCode> defragmentJob() {
        auto executor = std::make_shared<services::DefragExecutor>(std::make_shared<services::ContentsDownloader>(services::appWideDownloadCounter()));
        return services::launch([executor, this]() -> Task<ResultCode> {
            // Gives back the plain result code, since the step that turns codes into alerts
            // belongs to the road.
            auto running = executor->defragment(container, prepared, token);
            co_return co_await running;
        });
    }

    // Handed to the job from the fixture, so the job has to be finished before the test ends; both
    // tests wait for it.
    services::InstallRoad::Prepared prepared;
    // Cancelling this token is seen by the running job, which is handed the same one.
    services::CancellationToken token;
    std::vector<std::string> before;
};

TEST_F(CleanUpCancelTest, ACancelWhileDownloadingSendsNothing) {
    serverCommand("script /archives/V1_wave.zip hold");
    // Compared after the job: the cancel comes before the first transfer, so the count must not
    // move.
    const int sends = simulated->keyboard().requestCount(Operation::Send);

    const auto job = defragmentJob();
    runUntil([&] { return serverCommand("").contains("/archives/V1_wave.zip"); });
    // Cancelled while the archive is still held. In the other order the download could end first
    // and the rebuild would be on its way.
    token.cancel();
    serverCommand("release /archives/V1_wave.zip");

    // 1 is the App's own cancel, and 2 the one made on the keyboard; the result table treats both
    // as cancelled.
    EXPECT_EQ(finished(job), 1);
    EXPECT_EQ(simulated->keyboard().requestCount(Operation::Send), sends);
    EXPECT_EQ(keyboardPacks(), before);
    EXPECT_FALSE(fs::exists(services::DefragExecutor::downloadDirPath()));
}

TEST_F(CleanUpCancelTest, ACancelDuringTheRebuildAsksTheNativeSideToStop) {
    // The keyboard holds its answer to the rebuild's first transfer until the test lets it go.
    simulated->keyboard().script(Operation::Send, Behaviour::delayedBy(std::chrono::minutes(1)));
    const int aborts = simulated->keyboard().requestCount(Operation::Abort);

    const auto job = defragmentJob();
    // The cancel is meant for a rebuild under way, so the test waits until the keyboard has
    // received the first transfer.
    runUntil([&] { return simulated->keyboard().requestCount(Operation::Send) >= 1; });
    token.cancel();
    // The held answer goes only once the cancel has reached the native side's transfer.
    ASSERT_TRUE(engine::testing::waitUntil([] { return crateloom::connection::InstFileCtrLib::cancelRequested(); },
                                           std::chrono::seconds(30)));
    // Lets the held answer go at once instead of waiting out the minute.
    simulated->keyboard().interruptWaits();

    EXPECT_EQ(finished(job), 1);
    // Exactly one abort reaches the keyboard: the cancel is passed on, and it is not sent twice.
    EXPECT_EQ(simulated->keyboard().requestCount(Operation::Abort), aborts + 1);
    EXPECT_EQ(keyboardPacks(), before);
    EXPECT_FALSE(fs::exists(services::DefragExecutor::downloadDirPath()));
}

// The install roads with their jobs: a voice queue, install-now items, and every job result.
class InstallerRoadTest : public InstallRoadsTest {
protected:
    Task<> installQueue(std::string name, services::ContentsList<model::VoiceMetaData> queued,
                        services::ContentsList<model::MultiPadMetaData> multiPads = {}) {
        auto installer = std::make_shared<services::ContentsInstaller>();
        // The name and the lists are copied into the closure. The coroutine reads them after this
        // method has returned, when references to its parameters would point nowhere.
        return services::launch([=, page = roadPage, this]() -> Task<> {
            auto running = installer->runInstallAll(page, container, name, {}, queued, multiPads, {});
            co_await running;
        });
    }
    // Takes an item of any kind that can be installed at once; the tests pass voices, a multi pad
    // and a song.
    Task<> installNow(services::InstallNowItem item) {
        auto installer = std::make_shared<services::ContentsInstaller>();
        return services::launch([=, page = roadPage, this]() -> Task<> {
            auto running = installer->runInstallNow(page, container, item);
            co_await running;
        });
    }
    // Closes "INSTALLED" and the instructions that follow it.
    void closeInstalled() {
        runUntil([&] { return layer("dialog.installed") != nullptr; });
        pressEscape();
        // The instructions open after "INSTALLED" has been closed, and the road waits for them as
        // well. A clean-up does not show them.
        runUntil([&] { return layer("dialog.instruction") != nullptr; });
        click(layer("dialog.instruction")->findChild<QWidget*>("instruction.close"));
    }
    void queue(const std::string& id) {
        voices()->setInstallQueue(id, true);
        // The preference store writes after a delay. Moving time past it gets this change stored
        // now, so it cannot be mistaken later for something the road wrote.
        advance(services::PreferenceStore::kWriteDelay);
    }
    // The stored queue of a kind ("voice_queue_list_..."), none when never stored.
    nlohmann::json storedQueue(const std::string& stem) {
        // Lets a write that is still waiting reach the store before it is read.
        advance(services::PreferenceStore::kWriteDelay);
        engine::testing::drainEvents();
        const auto stored = storedPreferences();
        for (const auto& [key, value] : stored.items()) {
            // Finds the first key that begins with the stem, as the rest of the key is not known
            // here. An emptied queue gives an empty array and one that was not stored gives null.
            if (key.rfind(stem, 0) == 0) return value;
        }
        return nullptr;
    }
};

TEST_F(InstallerRoadTest, AQueueInstallReloadsWritesItsHistoryAndEmptiesTheQueue) {
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    queue("V1");
    queue("V3");
    ASSERT_EQ(voices()->installQueueIds(), (services::StringList{"V3", "V1"}));  // catalogue order

    // Handed over as V1, V3, although the queue reads V3, V1. The history keeps the order handed
    // over.
    const auto run = installQueue("Gig", {voices()->getData("V1"), voices()->getData("V3")});
    runUntil([&] { return layer("dialog.installed") != nullptr; });
    screenshots("desktop_install_installed");
    closeInstalled();
    runUntil([&] { return run.isDone(); });

    // Equal lists mean that the App read the keyboard again after the install.
    EXPECT_EQ(listedPacks(), keyboardPacks());
    EXPECT_NE(std::find(listedPacks().begin(), listedPacks().end(), "VOICE_Gig"), listedPacks().end());
    EXPECT_GT(container.read(services::installedWaveSizeProvider), 0);
    const auto& history = container.read(services::installedHistoryListProvider);
    ASSERT_EQ(history.size(), 1u);
    const auto& entry = std::get<model::InstallQueueParams>(history[0].params());
    EXPECT_EQ(entry.dirName, "Gig");
    EXPECT_EQ(entry.voiceIdList, (services::StringList{"V1", "V3"}));
    EXPECT_TRUE(voices()->installQueueIds().empty());
    // The emptied queue has been written out as an empty array. The styles, of which none was
    // queued, have no stored entry at all, so the road leaves the queues of other kinds alone.
    EXPECT_EQ(storedQueue("voice_queue_list_"), nlohmann::json::array());
    EXPECT_TRUE(storedQueue("style_queue_list_").is_null());
    // The memory held the App's marker: no confirmation was asked.
    EXPECT_TRUE(layerNames().isEmpty());
}

TEST_F(InstallerRoadTest, APageClosedDuringTheInstallStillGetsTheNewState) {
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    queue("V1");
    serverCommand("script /archives/V1_wave.zip hold");

    const auto run = installQueue("Gig", {voices()->getData("V1")});
    runUntil([&] { return serverCommand("").contains("/archives/V1_wave.zip"); });
    // Both go while the download is held. From here on the road has no page to show its dialogs
    // on, yet it must finish its work.
    scope.reset();
    page.reset();
    serverCommand("release /archives/V1_wave.zip");
    runUntil([&] { return run.isDone(); });

    EXPECT_EQ(listedPacks(), keyboardPacks());
    // The history and the queue belong to the container, so they are brought up to date as with an
    // open page.
    EXPECT_EQ(container.read(services::installedHistoryListProvider).size(), 1u);
    EXPECT_TRUE(voices()->installQueueIds().empty());
    EXPECT_EQ(storedQueue("voice_queue_list_"), nlohmann::json::array());
}

TEST_F(InstallerRoadTest, AMemoryTheAppNeverFilledIsReplacedOnlyAfterOk) {
    putVoice("Gig", "Warm Pad");
    const int sends = simulated->keyboard().requestCount(Operation::Send);

    const auto declined = installNow(voices()->getData("V1")->metadata);
    runUntil([&] { return layer("dialog.information") != nullptr; });
    click(part(layer("dialog.information"), "popup.cancel"));
    runUntil([&] { return declined.isDone(); });
    // Not even the download addresses were asked for: the question comes before the first request
    // for the item.
    EXPECT_FALSE(serverCommand("").contains("/download/"));
    EXPECT_EQ(simulated->keyboard().requestCount(Operation::Send), sends);

    const auto accepted = installNow(voices()->getData("V1")->metadata);
    runUntil([&] { return layer("dialog.information") != nullptr; });
    click(part(layer("dialog.information"), "popup.ok"));
    closeInstalled();
    runUntil([&] { return accepted.isDone(); });
    // Nothing was carried over: the memory holds the new voice only.
    EXPECT_EQ(keyboardPacks(), std::vector<std::string>{"VOICE_INSTALL_NOW"});
}

TEST_F(InstallerRoadTest, AnInstallNowOfAMultiPadWritesOneEntryOfItsKind) {
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    // Built by hand, because no multi pad catalogue is loaded here; the road needs the metadata
    // alone.
    model::MultiPadMetaData pad;
    pad.productid = "M7";
    pad.productname = "Funk Hits";
    // The voice that the pad brings along. It is downloaded with the pad but gets no history entry
    // of its own.
    pad.voiceId = "V1";

    const auto run = installNow(pad);
    closeInstalled();
    runUntil([&] { return run.isDone(); });

    const auto& history = container.read(services::installedHistoryListProvider);
    ASSERT_EQ(history.size(), 1u);
    const auto& entry = std::get<model::InstallNowParams>(history[0].params());
    EXPECT_EQ(entry.type, model::ContentType::multipad);
    EXPECT_EQ(entry.productId, "M7");
    // Three files: the multi pad's archive, and the voice and wave archives of V1.
    EXPECT_EQ(container.read(services::totalFileCountProvider), 3);
    EXPECT_EQ(container.read(services::currentFileCountProvider), 3);
}

// Each job result of the install-now road of "Warm Pad", and what follows it.
struct InstallResultCase {
    // Last part of the test's name.
    const char* name;
    const char* serverScript;  // "{origin}" stands for the server's address
    // Empty leaves the keyboard's usual answer in place; then the failure comes from the download
    // or from CANCEL.
    std::optional<int> keyboardCode;  // the keyboard's answer to the install request
    bool pressCancel;                 // CANCEL in the installing dialog while downloading
    QString main;
    QString sub;
    bool disconnected;
    // Whether the App's list is read again, which the table expects after a cancel and not after a
    // failure.
    bool reloaded;
    // Code in the logged failure event; empty where no such event may be written, as after a
    // cancel.
    std::optional<int> loggedCode;  // "runInstallNow_failed_sendPack"
};
void PrintTo(const InstallResultCase& c, std::ostream* os) { *os << c.name; }

class InstallResultTest : public InstallerRoadTest, public ::testing::WithParamInterface<InstallResultCase> {};

TEST_P(InstallResultTest, TheResultTableHolds) {
    const auto& param = GetParam();
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    // The starting point for the reload check at the end, as nothing has loaded the App's list
    // yet.
    ASSERT_TRUE(listedPacks().empty());
    if (*param.serverScript) {
        std::string command = param.serverScript;
        if (const auto at = command.find("{origin}"); at != std::string::npos) command.replace(at, 8, origin);
        serverCommand(command);
    }
    if (param.keyboardCode) simulated->keyboard().script(Operation::Install, Behaviour::answering(*param.keyboardCode));

    const auto run = installNow(voices()->getData("V1")->metadata);
    if (param.pressCancel) {
        // CANCEL is pressed once the wave archive has been asked for, so the dialog is certainly
        // in its download phase. The archive is released afterwards, so the road can come to its
        // end.
        runUntil([&] { return serverCommand("").contains("/archives/V1_wave.zip"); });
        screenshots("desktop_install_downloading");
        click(part(layer("dialog.installing"), "installing.cancel"));
        serverCommand("release /archives/V1_wave.zip");
    }
    runUntil([&] { return layer("dialog.alert") != nullptr; });
    EXPECT_EQ(connected(), !param.disconnected);
    expectAlert(param.main, param.sub);
    runUntil([&] { return run.isDone(); });

    EXPECT_EQ(connected(), !param.disconnected);
    EXPECT_EQ(!listedPacks().empty(), param.reloaded);
    // None of these ends is an install, so the history stays empty, also where files had already
    // been downloaded.
    EXPECT_TRUE(container.read(services::installedHistoryListProvider).empty());
    const auto logged = event("runInstallNow_failed_sendPack");
    if (param.loggedCode) {
        // The event carries two parameters and is compared whole, so an extra or a missing one
        // fails the case.
        EXPECT_EQ(logged, (nlohmann::json{{"ConnectType", "ConnectType.network"}, {"ResultCode", *param.loggedCode}}));
    } else {
        EXPECT_TRUE(logged.is_null());
    }
}

const QString kUnexpected = "AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.";

// The two cancels, one in the dialog and one on the keyboard, end alike: the same message, a
// reload and no failure event. The three failures log their code and do not reload; code 9 also
// drops the connection.
INSTANTIATE_TEST_SUITE_P(
    Results, InstallResultTest,
    ::testing::Values(
        InstallResultCase{"CancelledWhileDownloading", "script /archives/V1_wave.zip hold", std::nullopt, true,
                          "CANCEL", kCancelledMessage, false, true, std::nullopt},
        InstallResultCase{"CancelledOnTheKeyboard", "", 2, false, "CANCEL", kCancelledMessage, false, true,
                          std::nullopt},
        InstallResultCase{"ADownloadFailed",
                          R"(script /download/V1 every body={"productid": "V1", "uvf_downloadurl": )"
                          R"("{origin}/archives/V1_uvf.zip", "wave_downloadurl": null})",
                          std::nullopt, false, kUnexpected, "ERROR CODE : -2", false, false, -2},
        InstallResultCase{"NoAnswerDisconnectsFirst", "", 9, false, "NOT CONNECTED", "CONNECT YOUR KEYBOARD", true, false, 9},
        InstallResultCase{"AnyOtherNativeCode", "", 23, false, kUnexpected, "ERROR CODE : 23", false, false, 23}),
    [](const auto& info) { return std::string(info.param.name); });

// A song of `bytes` bytes in the catalogue, "SG1", and its install-now item.
class SongInstallTest : public InstallerRoadTest {
protected:
    // Writes the song while the server is already running, into the folder it serves from. It does
    // not go into the catalogue; the returned metadata is enough for an install-now.
    model::SongMetaData song(size_t bytes) {
        using Application::Testing::writeText;
        writeText(fixtures / "download" / "SG1.json",
                  R"({"productid": "SG1", "song_downloadurl": "{origin}/archives/SG1.zip"})");
        // The length of the file is what matters to the transfer tests; its content is a run of
        // one letter.
        writeText(fixtures / "archives" / "SG1" / "PACK" / "Song" / "Tune.mid", std::string(bytes, 's'));
        model::SongMetaData item;
        item.productid = "SG1";
        item.productname = "Tune";
        return item;
    }
    // Where the song's folder lies on this machine, so that a test can look into it without a
    // request to the keyboard. Empty when the simulator has no place for the path.
    std::optional<fs::path> songFolder() { return simulated->keyboard().localPath("I:/SONG/INSTALL_NOW"); }
};

TEST_F(SongInstallTest, TheTransferPhaseMovesWithTheBytes) {
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    // 3 << 20 is 3145728 bytes, twelve messages of 256 KiB. At the link's 3 << 19 = 1572864 bytes
    // a second that takes two seconds, long enough for the bar to be seen on its way.
    const auto item = song(3 << 20);
    // A slow link: the transfer takes about two seconds, in the network's 256 KiB messages.
    simulated->setLinkModel({milliseconds(1), 3 << 19, std::nullopt});

    const auto run = installNow(item);
    // Looked at as the user sees it, at every turn of the event loop, also while the transfer's
    // call is under way and virtual time stands.
    std::vector<double> bars;
    // With an interval of 0 the timer fires at each turn of the event loop. runUntil() alone would
    // look too seldom, since it waits for the end and not for the steps in between.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = layer("dialog.installing");
        // The title begins with "(2/2)" in the transfer phase; the values of the download phase
        // before it are left out.
        if (dialog && part<widgets::ParagraphText>(dialog, "installing.title")->text().startsWith("(2/2)")) {
            const double bar = part<InstallingBar>(dialog, "installing.bar")->value();
            // A value is kept when it differs from the last one, so the count below is of real
            // movements and not of how often the timer fired.
            if (bars.empty() || bars.back() != bar) bars.push_back(bar);
        }
    });
    look.start(0);
    runUntil([&] { return layer("dialog.installed") != nullptr; });
    // Stopped before the dialogs are closed, as nothing after this point belongs to the transfer.
    look.stop();
    closeInstalled();
    runUntil([&] { return run.isDone(); });
    simulated->setLinkModel({});

    // The bar may stand still but must not go back.
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
    // Counts values strictly between empty and full. A bar that jumped from 0 to 1 would give none
    // and fail; three is well below what twelve messages can bring.
    EXPECT_GE(std::count_if(bars.begin(), bars.end(), [](double bar) { return bar > 0 && bar < 1; }), 3)
        << ::testing::PrintToString(bars);
    // The whole song has arrived on the keyboard, so the bar's movement belongs to a transfer that
    // was completed.
    EXPECT_EQ(simulated->read("I:/SONG/INSTALL_NOW/Tune.mid")->size(), size_t(3 << 20));
}

// The network link cut at a byte of the song's transfer: the user is told the keyboard is gone,
// and once it answers again the listing takes away the install's empty folder.
TEST_F(SongInstallTest, ALinkCutInTheTransferTellsTheKeyboardIsGoneAndLeavesNoFolder) {
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    const auto item = song(1 << 20);
    // The link breaks after 300 * 1024 = 307200 bytes, before the song's 1048576 can have passed.
    // Its speed is not limited here, unlike in the test above.
    simulated->setLinkModel({{}, 0, 300 * 1024});

    const auto run = installNow(item);
    runUntil([&] { return layer("dialog.alert") != nullptr; });
    // Checked while the alert is open: the connection is cleared before the user is told.
    EXPECT_FALSE(connected());
    expectAlert("NOT CONNECTED", "CONNECT YOUR KEYBOARD");
    runUntil([&] { return run.isDone(); });
    // The folder was made before the link broke, and no part of the song was left in it.
    ASSERT_TRUE(songFolder() && fs::is_directory(*songFolder()));
    EXPECT_TRUE(fs::is_empty(*songFolder()));

    // Gives the keyboard a whole link again; without that the listing could not reach it.
    simulated->setLinkModel({});
    const auto listing = client->controller->getInstalledSongList(kModel);
    const auto reply = finished(listing);
    // The empty folder is not reported as a pack, and the listing that passes over it also removes
    // it.
    for (const auto& pack : reply.contentsinfolist()) EXPECT_NE(pack.packname(), "INSTALL_NOW");
    EXPECT_FALSE(fs::exists(*songFolder()));
}

// The name would lead out of its folder. The job ends with an error and not with a code of the
// keyboard, and the road turns that into -1, for the user as well as in the logged event.
TEST_F(InstallerRoadTest, AnErrorInsideTheQueueJobIsMinusOne) {
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    // Not one folder name: the job refuses it before anything is fetched.
    const auto run = installQueue("../Gig", {voices()->getData("V1")});
    expectAlert(kUnexpected, "ERROR CODE : -1");
    runUntil([&] { return run.isDone(); });
    EXPECT_EQ(event("runInstallAll_failed_sendPack"),
              (nlohmann::json{{"ConnectType", "ConnectType.network"}, {"ResultCode", -1}}));
}

TEST(InstallNowMarkers, EachKindFindsItsOwnFolderAnywhereInThePackName) {
    // Builds a pack that has a name and no contents, which is all the four checks look at.
    const auto pack = [](const std::string& name) {
        ContentsInfoWithPack result;
        result.set_packname(name);
        return result;
    };
    using services::ContentsInstaller;
    // The four answers expected for one name; at most one of them is true in a row.
    struct Case {
        std::string name;
        bool style, multiPad, song, voice;
    };
    // The marker may stand anywhere in the name, as in "OLD MULTI PAD_INSTALL_NOW 2", but its
    // spelling is exact: "MULTIPAD_INSTALL_NOW" without the space and the name in small letters
    // match nothing.
    for (const auto& c : std::vector<Case>{{"STYLE_INSTALL_NOW", true, false, false, false},
                                           {"OLD MULTI PAD_INSTALL_NOW 2", false, true, false, false},
                                           {"MULTIPAD_INSTALL_NOW", false, false, false, false},
                                           {"SONG_INSTALL_NOW", false, false, true, false},
                                           {"VOICE_INSTALL_NOW", false, false, false, true},
                                           {"voice_install_now", false, false, false, false},
                                           {"", false, false, false, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContentsInstaller::containsStyleInstallNow(pack(c.name)), c.style);
        EXPECT_EQ(ContentsInstaller::containsMultiPadInstallNow(pack(c.name)), c.multiPad);
        EXPECT_EQ(ContentsInstaller::containsSongInstallNow(pack(c.name)), c.song);
        EXPECT_EQ(ContentsInstaller::containsVoiceInstallNow(pack(c.name)), c.voice);
    }
}

TEST(RoadResults, EveryCodeOfAStageHasOneMeaning) {
    using services::RoadOutcome;
    using services::RoadStage;
    // The stage is part of the key, because the same code can mean different things in the listing
    // and in the job.
    struct Case {
        RoadStage stage;
        ResultCode code;
        RoadOutcome outcome;
        bool disconnect;
    };
    // Code 40 goes on in the listing and fails in the job, while code 1 is a failure in the
    // listing and a cancel in the job. Code 9 is the one in this table that drops the connection,
    // and it does so in both stages.
    for (const auto& c : std::vector<Case>{{RoadStage::voiceList, 0, RoadOutcome::goOn, false},
                                           {RoadStage::voiceList, 40, RoadOutcome::goOn, false},
                                           {RoadStage::voiceList, 23, RoadOutcome::modeChange, false},
                                           {RoadStage::voiceList, 9, RoadOutcome::failed, true},
                                           {RoadStage::voiceList, 1, RoadOutcome::failed, false},
                                           {RoadStage::job, 0, RoadOutcome::succeeded, false},
                                           {RoadStage::job, 1, RoadOutcome::cancelled, false},
                                           {RoadStage::job, 2, RoadOutcome::cancelled, false},
                                           {RoadStage::job, 9, RoadOutcome::failed, true},
                                           {RoadStage::job, 40, RoadOutcome::failed, false},
                                           {RoadStage::job, -1, RoadOutcome::failed, false},
                                           {RoadStage::job, -2, RoadOutcome::failed, false}}) {
        // Names the code in a failure's message; the stage has to be read from the row.
        SCOPED_TRACE(c.code);
        const auto& rule = services::roadResultRule(c.stage, c.code);
        EXPECT_EQ(rule.outcome, c.outcome);
        EXPECT_EQ(rule.disconnect, c.disconnect);
    }
}

// ---- a long road while the user acts

// What the user does while a road's dialog stands.
enum class UserAction { resize, maximiseAndRestore, minimiseAndRestore, escape, tab, language };
// How the road ends: right, the content server's answer broken off, the keyboard gone.
enum class RoadEnd { right, serverCut, keyboardGone };
// The road: the home page's INSTALL NOW of a voice, a song, a style or a multi pad from its detail
// card, the DELETE of an installed voice from that card (under the progress veil), the install
// queue page's INSTALL ALL of a queued voice, or the drive page's CLEAN UP. The desktop's only
// defragmenting road is CLEAN UP; the drive page's DELETE runs no dialog or veil while it deletes.
enum class LongRoad { installNow, installSong, installStyle, installMultiPad, deleteVoice, installAll, cleanUp };

// The home page's tab of an install-now road, its item and the archive its download waits on.
struct InstallNowItem {
    // Position among the home page's four tabs, counted from 0: styles, voices, multi pads, songs.
    int tab;
    const char* id;
    // The item's name, which the detail card shows as its title and, for the song, the name of its
    // file on the keyboard.
    const char* title;
    const char* archive;
};
InstallNowItem installNowItem(LongRoad road) {
    // Roads that are not named here fall to the default, the voice V1. That covers INSTALL NOW of
    // a voice and the DELETE; the queue page's and drive page's roads get it too but do not open a
    // card with it.
    switch (road) {
        case LongRoad::installSong:
            return {3, "G1", "Evening Song", "/archives/G1.zip"};
        case LongRoad::installStyle:
            return {0, "S101", "Big Band Swing", "/archives/S101.zip"};
        case LongRoad::installMultiPad:
            return {2, "M8", "Latin Percussion", "/archives/M8.zip"};
        default:
            // A voice has two archives; the road is held at the one with the wave.
            return {1, "V1", "Warm Pad", "/archives/V1_wave.zip"};
    }
}

struct ActedRoadCase {
    // Points into the static list of names in actedRoadCases(), so it stays valid as long as the
    // tests run.
    const char* name;
    LongRoad road;
    UserAction action;
    RoadEnd end;
};
void PrintTo(const ActedRoadCase& c, std::ostream* os) { *os << c.name; }

class ActedRoadTest : public InstallRoadsTest, public ::testing::WithParamInterface<ActedRoadCase> {
protected:
    // The archive the road's download waits on, held by the server until the test releases it.
    static std::string heldArchive(LongRoad road) {
        // The clean-up is held at its voice archive and INSTALL ALL at the wave archive. A delete
        // downloads nothing and does not use this.
        if (road == LongRoad::cleanUp) return "/archives/V1_uvf.zip";
        return road == LongRoad::installAll ? "/archives/V1_wave.zip" : installNowItem(road).archive;
    }

    // Loads a kind's catalogue and selects one of its items for the detail card.
    template <class ListProvider, class SelectedProvider>
    void selectItem(const ListProvider& listProvider, const SelectedProvider& selectedProvider, const char* id) {
        // The fixture loads the voices alone, so the other kinds are fetched here before an item
        // can be found by its id.
        auto list = container.notifier(listProvider);
        const auto loading = list->fetchContentsList({model::Instruments::qt52});
        finished(loading);
        container.notifier(selectedProvider)->set(list->getData(id));
    }

    // A press where another of the page's tabs shows, given to whatever the window has there.
    void pressOtherTab(DesktopHomePage* home, PageTabBar* tabBar) {
        QPoint at;
        if (home) {
            auto* tabs = home->findChild<QWidget*>("home.tabs");
            // Two tabs further on, so it differs from the current one. With four tabs of equal
            // width the middle of tab n lies at (2n + 1) / 8: from tab 3 the press goes to tab 1,
            // at three eighths of the width.
            const int other = (home->currentTab() + 2) % 4;
            at = tabs->mapTo(page.get(), QPoint(tabs->width() * (2 * other + 1) / 8, 24));
        } else {
            // The queue and drive pages run their road from tab 1, so button 0 is another tab.
            auto* button = tabBar->button(0);
            at = button->mapTo(page.get(), button->rect().center());
        }
        // Asks the window what lies at that point. With a dialog open this is the dialog's layer
        // and not the tab, just as for a real mouse; a click sent to the tab itself would go past
        // the dialog.
        QWidget* target = page->childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(page.get(), at));
    }

    // Does one thing a user can do while the dialog stands. The last three might reach the road or
    // its page, by closing the dialog, changing the tab or rebuilding the texts, and the caller
    // checks that the dialog is still there.
    void act(UserAction action, DesktopHomePage* home, PageTabBar* tabBar) {
        switch (action) {
            case UserAction::resize:
                widgets::testing::resizeWindowBy(page.get(), {240, 60});
                break;
            case UserAction::maximiseAndRestore:
                widgets::testing::maximiseAndRestore(page.get());
                break;
            case UserAction::minimiseAndRestore:
                widgets::testing::minimiseAndRestore(page.get());
                break;
            case UserAction::escape:
                widgets::testing::pressEscapeIn(page.get());
                break;
            case UserAction::tab:
                pressOtherTab(home, tabBar);
                break;
            case UserAction::language:
                widgets::testing::switchLanguageAndBack(*scope);
                break;
        }
        // Lets resizing, rebuilding and repainting finish before the caller looks at the dialog.
        engine::testing::drainEvents();
    }

    void end(RoadEnd how, LongRoad road) {
        if (road == LongRoad::deleteVoice) {
            // The connection goes before the held answer, so the delete finds no keyboard when it
            // continues. For a normal end nothing but the answer is needed.
            if (how == RoadEnd::keyboardGone) {
                container.notifier(services::connectedInstrumentProvider)->setValue(std::nullopt);
            }
            // The keyboard's held answer to the delete goes.
            runUntil([&] {
                // Repeated at each look, so a wait that begins after the first call is released as
                // well.
                simulated->keyboard().interruptWaits();
                return !layer("dialog.progress");
            });
            return;
        }
        const std::string archive = heldArchive(road);
        switch (how) {
            case RoadEnd::right:
                // Looks the same as the broken-off end below it. The difference was made when the
                // archive was scripted, where the latter got "cut=10" as well.
                serverCommand("release " + archive);
                break;
            case RoadEnd::serverCut:
                // The held answer breaks off after its head and a few bytes.
                serverCommand("release " + archive);
                break;
            case RoadEnd::keyboardGone:
                // The archive arrives whole, but by then the connection is gone, so the road meets
                // the missing keyboard after its download.
                container.notifier(services::connectedInstrumentProvider)->setValue(std::nullopt);
                serverCommand("release " + archive);
                break;
        }
    }
};

TEST_P(ActedRoadTest, TheDialogGoesItsEndIsToldAndThePageKeepsItsState) {
    const ActedRoadCase& c = GetParam();
    // The marker is in the memory, so the install roads do not ask before they start. The clean-up
    // from the drive page and the delete still ask for their own confirmation.
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    // The clean-up brings a catalogue voice of a pack anew; the delete takes it away.
    const bool deletes = c.road == LongRoad::deleteVoice;
    if (c.road == LongRoad::cleanUp || deletes) putVoice("A", "Warm Pad");
    // The catalogue's installed marks follow the installed lists, as in the App.
    services::Subscriptions installedMarks;
    if (deletes) {
        // Kept in a variable of the test because the marks are updated for as long as the
        // subscriptions live.
        installedMarks = services::CatalogueServices().listenInstalledLists(container);
        // The installed list is loaded before the card opens; by it the catalogue knows that V1 is
        // installed and the button reads DELETE.
        const auto loading = container.notifier(services::instVoiceNameListProvider)->load(kModel);
        finished(loading);
        // Holds the keyboard's answer, so the progress veil stands long enough for the user's
        // action.
        simulated->keyboard().script(Operation::Delete, Behaviour::delayedBy(std::chrono::minutes(1)));
    } else {
        // Gives, for example, "script /archives/V1_wave.zip hold cut=10"; without the last part
        // the archive is sent whole when released.
        serverCommand("script " + heldArchive(c.road) + " hold" + (c.end == RoadEnd::serverCut ? " cut=10" : ""));
    }
    // The dialog or veil that stands while the road runs.
    const char* veil = deletes ? "dialog.progress" : "dialog.installing";

    // The page the road starts from, in its state before the road: the item's tab with its
    // detail card, the install queue page on its voices' tab, or the drive page on its voices'
    // tab.
    DesktopHomePage* home = nullptr;
    DesktopExpansionDrivePage* drive = nullptr;
    DesktopInstallQueuePage* queuePage = nullptr;
    PageTabBar* tabBar = nullptr;
    // Turns null by itself if the panel is destroyed. The checks at the end use it to show that
    // the card is still the same object and was not built anew.
    QPointer<DesktopDetailWidget> detail;
    // Five of the seven roads start at the detail card.
    const bool fromCard = c.road != LongRoad::cleanUp && c.road != LongRoad::installAll;
    const InstallNowItem item = installNowItem(c.road);
    if (fromCard) {
        HomePageOptions options;
        // Stands in for the steps the home page takes at its start; they answer at once, so the
        // tabs come up without waiting for anything outside the test.
        options.start = HomeStartServices{[]() -> Task<bool> { co_return true; }, []() -> Task<> { co_return; },
                                          []() -> Task<bool> { co_return true; }, [] {}};
        // The connecting service was given its silent page in SetUp(), and the home page is not to
        // take that place.
        options.bindConnecting = false;
        home = new DesktopHomePage(container, options);
        // Inserted at the front with a stretch of 1, so it takes the room in the window. The cast
        // holds because the test page is laid out by a box layout.
        static_cast<QBoxLayout*>(page->layout())->insertWidget(0, home, 1);
        runUntil([&] { return home->tabsReady(); });
        auto* tabs = home->findChild<QWidget*>("home.tabs");
        // The item's tab of the four.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * (2 * item.tab + 1) / 8, 24));
        ASSERT_EQ(home->currentTab(), item.tab);
        switch (c.road) {
            case LongRoad::installSong:
                selectItem(services::allSongListProvider, services::selectedSongProvider, item.id);
                break;
            case LongRoad::installStyle:
                selectItem(services::allStyleListProvider, services::selectedStyleProvider, item.id);
                break;
            case LongRoad::installMultiPad:
                selectItem(services::allMultiPadListProvider, services::selectedMultiPadProvider, item.id);
                break;
            default:
                // The voices are loaded already, so the item is set without another fetch.
                container.notifier(services::selectedVoiceProvider)->set(voices()->getData(item.id));
                break;
        }
        container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
        // Waits for the title, and with it for the card of this item, before its button is looked
        // up and pressed.
        runUntil([&] { return home->detailPanel() && home->detailPanel()->panelTitle() == QString(item.title); });
        detail = home->detailPanel();
        auto* button = detail->findChild<QWidget*>("contentCard.install");
        ASSERT_EQ(button->accessibleName(), deletes ? "DELETE" : "INSTALL NOW");
        click(button);
        if (deletes) {
            // A delete asks for a confirmation, whereas the installs from the card start at once.
            runUntil([&] { return part(layer("dialog.information"), "popup.ok") != nullptr; });
            click(part(layer("dialog.information"), "popup.ok"));
        }
    } else if (c.road == LongRoad::installAll) {
        // Queued before the page is made; otherwise INSTALL ALL would be disabled and the click
        // would do nothing.
        voices()->setInstallQueue("V1", true);
        queuePage = new DesktopInstallQueuePage(container);
        static_cast<QBoxLayout*>(page->layout())->insertWidget(0, queuePage, 1);
        engine::testing::drainEvents();
        tabBar = queuePage->tabBar();
        click(queuePage->tabButton(1));
        ASSERT_EQ(queuePage->installArea()->state(), InstallAreaState::installAll);
        click(queuePage->installArea()->installAllButton());
        runUntil([&] { return layer("dialog.installName") != nullptr; });
        auto* field = part<widgets::InstallNameField>(layer("dialog.installName"), "installName.field");
        ASSERT_TRUE(field);
        // The field comes filled with a date. It is emptied first, so that the pack is called
        // "VOICE_Gig".
        field->selectAll();
        field->del();
        QTest::keyClicks(field, "Gig");
        click(part(layer("dialog.installName"), "popup.ok"));
    } else {
        drive = new DesktopExpansionDrivePage(container);
        static_cast<QBoxLayout*>(page->layout())->insertWidget(0, drive, 1);
        container.notifier(selectedMenuProvider)->selectedMenu(widgets::DrovikAppMenu::expansionDrive);
        tabBar = drive->tabBar();
        click(drive->tabBar()->button(1));
        // The view's last action is the reading of the keyboard's contents. CLEAN UP is pressed
        // after it, so that the two do not meet.
        runUntil([&] { return drive->driveView() && drive->driveView()->lastAction().isDone(); });
        click(drive->findChild<QWidget*>("drive.cleanUp"));
        runUntil([&] { return part(layer("dialog.information"), "popup.ok") != nullptr; });
        click(part(layer("dialog.information"), "popup.ok"));
    }
    if (deletes) {
        // The keyboard has received the delete and is holding its answer. This and the branch
        // below are the proof that the road is halfway before the user acts.
        ASSERT_TRUE(waitUntil([&] { return simulated->keyboard().pausing(); }, std::chrono::seconds(30)));
    } else {
        runUntil([&] { return serverCommand("").contains(QByteArray::fromStdString(heldArchive(c.road))); });
    }
    ASSERT_TRUE(layer(veil));
    // One of the many cases is enough for the picture.
    if (c.road == LongRoad::installStyle && c.action == UserAction::resize && c.end == RoadEnd::right) {
        screenshots("desktop_acted_road_style_downloading");
    }

    // The action is taken or refused, never half: the dialog stands while the road runs.
    act(c.action, home, tabBar);
    // Holds for the whole list of actions, Escape and the press on another tab included: none of
    // them may end the road or take its dialog away.
    EXPECT_TRUE(layer(veil)) << layerNames().join(", ").toStdString();
    end(c.end, c.road);

    // The end is told, and once it is closed nothing is left over the window. A delete tells
    // its end on the card: its button turns to what can be done next.
    if (deletes) {
        runUntil([&] { return layerNames().isEmpty(); });
        ASSERT_TRUE(detail);
        // After a delete the voice can be installed again; without a keyboard the card asks for
        // one.
        const QString next = c.end == RoadEnd::right ? "INSTALL NOW" : "CONNECT YOUR KEYBOARD";
        runUntil([&] {
            auto* button = detail->findChild<QWidget*>("contentCard.install");
            return button && button->accessibleName() == next;
        });
    } else {
        switch (c.end) {
            case RoadEnd::right:
                runUntil([&] { return layer("dialog.installed") != nullptr; });
                // runUntil() ends itself on a failure, not this test. Without this check a dialog
                // that did not open would be used as a null pointer below.
                ASSERT_FALSE(HasFatalFailure());
                EXPECT_EQ(part<widgets::ParagraphText>(layer("dialog.installed"), "popup.message")->text(),
                          c.road == LongRoad::cleanUp ? "COMPLETE" : "INSTALLED");
                EXPECT_FALSE(layer("dialog.installing"));
                EXPECT_FALSE(layer("dialog.installingSpinner"));
                pressEscape();
                // Installs are followed by the instructions, which must be closed as well before
                // the window is free.
                if (c.road != LongRoad::cleanUp) {
                    runUntil([&] { return part(layer("dialog.instruction"), "instruction.close") != nullptr; });
                    click(part(layer("dialog.instruction"), "instruction.close"));
                }
                break;
            case RoadEnd::serverCut:
                // A broken-off archive ends like any failed download, with -2.
                expectAlert("AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.", "ERROR CODE : -2");
                break;
            case RoadEnd::keyboardGone:
                expectAlert("NOT CONNECTED", "CONNECT YOUR KEYBOARD");
                break;
        }
    }
    runUntil([&] { return layerNames().isEmpty(); });

    // The page is as the user left it.
    if (home) {
        EXPECT_EQ(home->currentTab(), item.tab);
        // The same panel object as before the road, which the QPointer held on to, and still
        // showing the same item.
        EXPECT_EQ(home->detailPanel(), detail.data());
        EXPECT_EQ(home->detailPanel()->panelTitle(), QString(item.title));
    } else {
        // The tabs of the queue and drive pages are made anew in a new language, back on the
        // styles' tab.
        const int tab = c.action == UserAction::language ? 0 : 1;
        // Both the view model and the visible tab bar are compared, so they cannot drift apart
        // unnoticed.
        EXPECT_EQ(queuePage ? queuePage->viewModel().tab() : drive->viewModel().tab(), tab);
        EXPECT_EQ(tabBar->current(), tab);
    }
    if (queuePage) {
        // The installed voice has left the queue; a failed install keeps it.
        EXPECT_EQ(voices()->installQueueIds(),
                  c.end == RoadEnd::right ? services::StringList{} : services::StringList{"V1"});
    }
    // The window takes input again once the last dialog has gone.
    EXPECT_TRUE(page->isEnabled());
    if (c.end == RoadEnd::right) {
        // The delete took the pack's last voice, and the pack with it.
        std::vector<std::string> packs{"VOICE_INSTALL_NOW"};
        // The roads not named here leave the marker pack alone: the voice's INSTALL NOW goes into
        // it, the song goes to another folder, and the delete removes pack A.
        if (c.road == LongRoad::cleanUp) packs = {"A", "VOICE_INSTALL_NOW"};
        if (c.road == LongRoad::installAll) packs = {"VOICE_Gig", "VOICE_INSTALL_NOW"};
        // The style and the multi pad both bring the voice V1, which lands in a pack for included
        // voices and leaves the marker pack as it was.
        if (c.road == LongRoad::installStyle || c.road == LongRoad::installMultiPad) {
            packs = {"INCLUDED_VOICES", "VOICE_INSTALL_NOW"};
        }
        EXPECT_EQ(keyboardPacks(), packs);
        if (c.road == LongRoad::installSong) {
            // The song's file carries the item's name.
            EXPECT_TRUE(simulated->read("I:/SONG/INSTALL_NOW/Evening Song.mid"));
        }
    }
}

std::vector<ActedRoadCase> actedRoadCases() {
    static const std::pair<LongRoad, const char*> roads[] = {{LongRoad::installNow, "InstallNow"},
                                                            {LongRoad::installSong, "InstallNowSong"},
                                                            {LongRoad::installStyle, "InstallNowStyle"},
                                                            {LongRoad::installMultiPad, "InstallNowMultiPad"},
                                                            {LongRoad::deleteVoice, "DeleteVoice"},
                                                            {LongRoad::installAll, "InstallAll"},
                                                            {LongRoad::cleanUp, "CleanUp"}};
    static const std::pair<UserAction, const char*> actions[] = {
        {UserAction::resize, "Resize"},
        {UserAction::maximiseAndRestore, "MaximiseRestore"},
        {UserAction::minimiseAndRestore, "MinimiseRestore"},
        {UserAction::escape, "Escape"},
        {UserAction::tab, "Tab"},
        {UserAction::language, "Language"}};
    static const std::pair<RoadEnd, const char*> ends[] = {
        {RoadEnd::right, "Right"}, {RoadEnd::serverCut, "ServerCut"}, {RoadEnd::keyboardGone, "KeyboardGone"}};
    // The cases keep plain pointers to these names, so the list is static and outlives the
    // function.
    static std::vector<std::string> names;
    std::vector<ActedRoadCase> cases;
    // Room for all the names at once, 7 * 6 * 3 = 126. If the list had to grow while being filled,
    // the strings would move and the pointers already stored would be lost.
    names.reserve(std::size(roads) * std::size(actions) * std::size(ends));
    for (const auto& [road, roadName] : roads) {
        for (const auto& [action, actionName] : actions) {
            for (const auto& [how, endName] : ends) {
                // A delete asks the keyboard alone: no content server is there to cut.
                if (road == LongRoad::deleteVoice && how == RoadEnd::serverCut) continue;
                names.push_back(std::string(roadName) + "_" + actionName + "_" + endName);
                // The pointer is taken from the name in the list and not from the temporary string
                // it was made of.
                cases.push_back({names.back().c_str(), road, action, how});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, ActedRoadTest, ::testing::ValuesIn(actedRoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A road whose widget goes while it downloads (a panel rebuilt, a page left): it ends over the
// window, with its dialog closed and its end told there.
struct GoneWidgetCase {
    const char* name;
    // Chooses the road, and with it the archive that is held and the dialogs that follow a good
    // end.
    bool cleanUp;  // else INSTALL ALL of a voice queue
    // The held archive breaks off after its release, so the road has to report an error without
    // its widget.
    bool serverCut;
};
void PrintTo(const GoneWidgetCase& c, std::ostream* os) { *os << c.name; }

class GoneWidgetRoadTest : public InstallerRoadTest, public ::testing::WithParamInterface<GoneWidgetCase> {};

TEST_P(GoneWidgetRoadTest, TheRoadEndsOverTheWindow) {
    const GoneWidgetCase& c = GetParam();
    putVoice("VOICE_INSTALL_NOW", "Old Voice");
    // Gives the clean-up a voice to download; without it there would be no request to hold the
    // road at.
    if (c.cleanUp) putVoice("A", "Warm Pad");
    const std::string held = c.cleanUp ? "/archives/V1_uvf.zip" : "/archives/V1_wave.zip";
    serverCommand("script " + held + " hold" + (c.serverCut ? " cut=10" : ""));
    auto* widget = new QWidget;
    static_cast<QBoxLayout*>(page->layout())->insertWidget(0, widget, 1);
    // Set before the road is started, as the road takes the page it finds then. This page stands
    // on a widget of its own and is also given the container, which remains after the widget has
    // gone.
    roadPage = std::make_shared<WidgetRoadPage>(widget, &container);
    if (!c.cleanUp) queue("V1");
    const auto run = c.cleanUp ? defragment() : installQueue("Gig", {voices()->getData("V1")});
    // The widget goes after the download has begun, so the road has its dialog open when it loses
    // it.
    runUntil([&] { return serverCommand("").contains(QByteArray::fromStdString(held)); });
    ASSERT_TRUE(layer("dialog.installing"));
    delete widget;
    engine::testing::drainEvents();
    // The dialog belongs to the window and not to the deleted widget, so it is still there.
    EXPECT_TRUE(layer("dialog.installing"));
    serverCommand("release " + held);

    if (c.serverCut) {
        expectAlert("AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.", "ERROR CODE : -2");
    } else if (c.cleanUp) {
        runUntil([&] { return layer("dialog.installed") != nullptr; });
        // Leaves the test if the dialog did not come; the next line reads a text out of it.
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(part<widgets::ParagraphText>(layer("dialog.installed"), "popup.message")->text(), "COMPLETE");
        pressEscape();
    } else {
        closeInstalled();
    }
    // Errors, "COMPLETE" and the instructions have been closed by now, so nothing keeps the task
    // from ending.
    runUntil([&] { return run.isDone(); });
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty()) << layerNames().join(", ").toStdString();
    // After a good end the App's list must match the keyboard, which shows that the reload did not
    // depend on the widget. A failed run does not reload, so there is nothing to compare.
    if (!c.serverCut) {
        EXPECT_EQ(listedPacks(), keyboardPacks());
    }
}

// Both roads with both ends; the names follow the pattern of the larger table above.
INSTANTIATE_TEST_SUITE_P(Roads, GoneWidgetRoadTest,
                         ::testing::Values(GoneWidgetCase{"InstallAll_Right", false, false},
                                           GoneWidgetCase{"InstallAll_ServerCut", false, true},
                                           GoneWidgetCase{"CleanUp_Right", true, false},
                                           GoneWidgetCase{"CleanUp_ServerCut", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::desktop
