// The compact user drive page in the 390 x 844 frame, against the real native side with the
// keyboard simulator in virtual time: the figures it shows as a table, the estimate read after the
// first paint, CLEAN UP declined and accepted, the tabs, and closing the page opened through
// openUserDrive sending MSD mode off once.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>

#include "app/compact/drive_page.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/screens.h"
#include "app/compact/tests/compact_keyboard_test.h"
#include "app/widgets/dialog_layer.h"
#include "app/compact/user_drive.h"
#include "app/services/defrag_estimate.h"
#include "app/services/contents_lists.h"
#include "app/services/installed_lists.h"
#include "app/widgets/popups.h"
#include "app/widgets/tests/window_acts.h"
#include "app/widgets/memory_bar.h"

namespace app::compact {
namespace {

using crateloom::tools::Operation;
using engine::testing::drainEvents;
using std::chrono::milliseconds;

constexpr std::int64_t kDriveMiB = 1024 * 1024;
// Exactly 2018 MB (2018 * 1048576 bytes), so the capacity in the texts below loses nothing to
// rounding.
constexpr std::int64_t kQt52Bytes = 2116026368;  // the model's expansion memory

// Checks the arithmetic alone, without a page or keyboard. 1023.99 MB must read 1023, which tells
// rounding down from rounding to the nearest.
TEST(CompactDriveFigures, UsedEstimateAndCapacityEachRoundedDown) {
    struct Case {
        double used;  // MB
        double after;
        double total;
        QString text;
    };
    const Case cases[] = {
        {1234.7, 1100.2, 4096, "1234 \u2192 1100 / 4096 MB"},
        // An estimate above the used size shows the used size twice.
        {500, 700, 4096, "500 \u2192 500 / 4096 MB"},
        // Before the first estimate.
        {1234.7, 0, 4096, "1234 \u2192 0 / 4096 MB"},
        {1023.99, 1023.99, 4096, "1023 \u2192 1023 / 4096 MB"},
        // No keyboard: nothing counts, whatever was reported last.
        {1234.7, 1100.2, 0, "0 \u2192 0 / 0 MB"},
    };
    for (const Case& c : cases) {
        // Used size and capacity go in as whole bytes while the estimate stays a double. The cast
        // drops less than one byte, too little to move any of these figures across a whole MB.
        const auto memory = desktop::driveMemory(static_cast<std::int64_t>(c.used * kDriveMiB),
                                                 static_cast<std::int64_t>(c.total * kDriveMiB),
                                                 c.after * kDriveMiB);
        EXPECT_EQ(desktop::driveMemoryText(memory), c.text);
    }
}

// Fixture for the page over the simulated keyboard. A test connects first if it wants a keyboard,
// then calls openDrive(); memoryText() and bar() read whatever the shown page holds at that
// moment.
class CompactDrivePageTest : public testing::CompactKeyboardTest {
protected:
    // Passes 2 s of virtual time in five steps. Events are delivered after each step, so a timer
    // started by one of them can still run out in a later step. Tests use it both to reach a quiet
    // state and to prove that nothing more is sent.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            advance(milliseconds(400));
            drainEvents();
        }
    }
    // The page as the pop-up's USER DRIVE opens it: on the root stack, through openUserDrive.
    ExpansionDriveTop* openDrive() {
        // A test may have built the root already, as the demo mode one does; a second root would
        // not be the one it set up.
        if (!root) showCompactRoot();
        // The task is kept in a member because it lasts as long as the page is open; tests look at
        // it again after the page has closed.
        opening = openUserDrive(mobileScreen(), container);
        drainEvents();
        auto* drive = shown<ExpansionDriveTop>("compact.userDrive");
        // An ASSERT cannot be used in a function that returns a value, so this only records the
        // failure. Callers assert on the returned pointer before using it.
        EXPECT_TRUE(drive);
        return drive;
    }
    QString memoryText() const {
        auto* text = shown<widgets::PaletteText>("compact.userDrive.memoryText");
        // A missing label gives a text that matches no expected figure, so the comparison fails
        // with a readable message instead of reading through null.
        return text ? text->text() : QString("(none)");
    }
    const widgets::MemoryBarPainter& bar() const {
        // Needs the page to be open, as the lookup is not checked. The painter is looked up again
        // at each call, so no reference is held across a change.
        return shown<widgets::ExpansionMemoryBar>("compact.userDrive.memoryBar")->painter();
    }

    // Done only once the page opened by openDrive() has closed.
    services::Task<> opening;
};

TEST_F(CompactDrivePageTest, TheEstimateIsReadAfterTheFirstPaintAndTheFiguresFollowTheProviders) {
    connectKeyboard();
    settle();
    // Taken once connecting has settled, so that a higher count later can only come from opening
    // the page.
    const int listings = count(Operation::Listing);
    ExpansionDriveTop* drive = openDrive();
    ASSERT_TRUE(drive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    EXPECT_GT(count(Operation::Listing), listings);
    // The first tab's view reads on its own besides the estimate. Both must have ended before the
    // table sets the sizes by hand, or late work of the page could mix with them.
    runUntil([&] { return drive->driveView(0) && drive->driveView(0)->lastAction().isDone(); });

    // Without a keyboard: the demo mode case below.
    struct Case {
        double used;  // MB
        double after;
        QString text;
        double kept;   // the blue part of the bar
        double freed;  // the yellow part after it
    };
    const double total = static_cast<double>(kQt52Bytes) / kDriveMiB;
    // With 1234.7 used and 1100.2 after, the blue part is 1100.2 / 2018 = 0.545 and the yellow one
    // 134.5 / 2018 = 0.067. An estimate of 700 over 500 used is cut to 500 and leaves no yellow;
    // an estimate of 0 turns all 600 used yellow.
    const Case cases[] = {
        {1234.7, 1100.2, "1234 \u2192 1100 / 2018 MB", 1100.2 / total, (1234.7 - 1100.2) / total},
        {500, 700, "500 \u2192 500 / 2018 MB", 500 / total, 0},
        {600, 0, "600 \u2192 0 / 2018 MB", 0, 600 / total},
        {0, 0, "0 \u2192 0 / 2018 MB", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        container.notifier(services::installedWaveSizeProvider)->set(static_cast<std::int64_t>(c.used * kDriveMiB));
        container.notifier(services::defragAfterSizeProvider)->set(c.after * kDriveMiB);
        drainEvents();
        EXPECT_EQ(memoryText(), c.text);
        // The tolerance covers the cast to whole bytes above, which shifts a fraction by less than
        // one part in 2116026368.
        EXPECT_NEAR(bar().first, c.kept, 1e-6);
        EXPECT_NEAR(bar().second, c.freed, 1e-6);
    }
    container.notifier(services::installedWaveSizeProvider)->set(1234 * kDriveMiB);
    container.notifier(services::defragAfterSizeProvider)->set(1100.0 * kDriveMiB);
    drainEvents();
    screenshots("user_drive");

    // The tabs show each type's own view, made when the tab is first shown.
    tap(shown("compact.userDrive.tab.multipad"));
    EXPECT_EQ(drive->viewModel().tab(), 2);
    ASSERT_TRUE(drive->driveView(2));
    EXPECT_EQ(drive->driveView(2)->viewModel().type(), widgets::ExpansionDriveEnum::multipad);
    // The voice tab was passed over, so its view must not exist yet.
    EXPECT_FALSE(drive->driveView(1));
    // Lets the new view finish its reading before the fixture is taken down.
    runUntil([&] { return drive->driveView(2)->lastAction().isDone(); });
    settle();
}

TEST_F(CompactDrivePageTest, CleanUpDeclinedStartsNothingAndAcceptedRunsTheCleanUpOnTheKeyboard) {
    connectKeyboard();
    // Put on the keyboard before the page opens, so the listings made on opening already find it.
    simulated->put("I:/Expansion/Gig/Warm Pad", "voice data");
    settle();
    ExpansionDriveTop* drive = openDrive();
    ASSERT_TRUE(drive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    runUntil([&] { return drive->driveView(0) && drive->driveView(0)->lastAction().isDone(); });
    // The count taken next must not include a listing still on its way from the opening.
    settle();

    // CANCEL: nothing asked of the keyboard.
    const int before = count(Operation::Listing);
    tap(shown("compact.userDrive.cleanUp"));
    runUntil([&] { return layer("dialog.information") != nullptr; });
    screenshots("user_drive_clean_up_question");
    tap(part(layer("dialog.information"), "popup.cancel"));
    // The question's own task has to end first; settling after it then gives a wrongly started
    // clean-up the time to show itself as a listing.
    runUntil([&] { return drive->lastCleanUp().isDone(); });
    settle();
    EXPECT_EQ(count(Operation::Listing), before);
    EXPECT_FALSE(layer("dialog.information"));

    // CLEAN UP: the clean-up road reads the keyboard's voice packs and, as the App never filled
    // this memory, asks again; declined there, the keyboard is left as it was.
    tap(shown("compact.userDrive.cleanUp"));
    runUntil([&] { return layer("dialog.information") != nullptr; });
    tap(part(layer("dialog.information"), "popup.ok"));
    runUntil([&] { return drive->lastCleanUp().isDone(); });
    // Both questions use the same layer name, so the layer alone could not tell the second from
    // the first. The raised listing count shows that the road has read the keyboard and got past
    // the first one.
    runUntil([&] { return count(Operation::Listing) > before && layer("dialog.information") != nullptr; });
    tap(part(layer("dialog.information"), "popup.cancel"));
    // lastCleanUp() was already done while the second question stood open; the road itself is
    // followed through cleanUpRun(), which ends only after the answer.
    runUntil([&] { return drive->viewModel().cleanUpRun().isDone(); });
    EXPECT_EQ(count(Operation::Install), 0);
}

TEST_F(CompactDrivePageTest, ClosingThePageSendsMsdModeOffOnce) {
    connectKeyboard();
    settle();
    // Counted after settling, so a mode off belonging to the connection falls into the baseline.
    const int before = count(Operation::MsdModeOff);
    ExpansionDriveTop* drive = openDrive();
    ASSERT_TRUE(drive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    runUntil([&] { return drive->driveView(0) && drive->driveView(0)->lastAction().isDone(); });
    settle();
    // The keyboard picture does nothing.
    tap(shown("compact.userDrive.keyboard"));
    EXPECT_TRUE(layerNames().isEmpty()) << layerNames().join(", ").toStdString();
    EXPECT_EQ(count(Operation::MsdModeOff), before);

    tap(shown("compact.userDrive.back"));
    EXPECT_FALSE(shown("compact.userDrive"));
    // Waits for the first mode off, then lets 2 s more pass: the exact count afterwards would
    // catch a second one sent late.
    runUntil([&] { return count(Operation::MsdModeOff) == before + 1; });
    settle();
    EXPECT_EQ(count(Operation::MsdModeOff), before + 1);
    EXPECT_TRUE(opening.isDone());
}

TEST_F(CompactDrivePageTest, InDemoModeWithoutAKeyboardTheFiguresAreZeroAndTheEstimateStays) {
    showCompactRoot();
    // Both sizes are set although no keyboard is connected. The capacity is then 0, which forces
    // all the shown figures to 0, while the stored 300 MB must survive the estimate that runs on
    // opening.
    container.notifier(services::defragAfterSizeProvider)->set(300.0 * kDriveMiB);
    container.notifier(services::installedWaveSizeProvider)->set(600 * kDriveMiB);
    ExpansionDriveTop* drive = openDrive();
    ASSERT_TRUE(drive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    drainEvents();
    EXPECT_EQ(memoryText(), "0 \u2192 0 / 0 MB");
    EXPECT_EQ(bar().first, 0);
    EXPECT_EQ(bar().second, 0);
    EXPECT_EQ(container.read(services::defragAfterSizeProvider), 300.0 * kDriveMiB);
    screenshots("user_drive_demo");
}

// ---- CLEAN UP while the user acts

enum class UserAction { back, resize, minimiseAndRestore, escape, language };
// How the held download ends: answered whole, broken off after its first bytes, or answered whole
// after the connection has gone.
enum class RoadEnd { right, serverCut, keyboardGone };

// One pairing of a user action with an ending. The name is only borrowed, so its text must outlive
// the case.
struct ActedCleanUpCase {
    const char* name;
    UserAction action;
    RoadEnd end;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name; otherwise a failure
// would show the struct's raw bytes.
void PrintTo(const ActedCleanUpCase& c, std::ostream* os) { *os << c.name; }

// Runs a whole clean-up against a content server of its own. The server holds back one archive,
// which stops the road at a known point; act() does something to the page there, and end() then
// lets the road run out in the chosen way.
class ActedCleanUpTest : public CompactDrivePageTest, public ::testing::WithParamInterface<ActedCleanUpCase> {
protected:
    // The request the road is stopped at. The same path is scripted, waited for and released, so
    // the three must agree.
    static constexpr const char* kHeld = "/archives/V1_uvf.zip";

    // A server whose V1 ("Warm Pad") is a voice the native side can rebuild the memory with.
    void SetUp() override {
        CompactDrivePageTest::SetUp();
        using Application::Testing::writeText;
        fixtures = crateloom::tools::makeTemporaryFolder("content-fixtures");
        // Works on a copy, because the V1 archives are replaced below and the shared fixtures must
        // stay as they are for other tests.
        std::filesystem::copy(crateloom::tools::defaultContentFixtures(), fixtures,
                              std::filesystem::copy_options::recursive);
        const auto archives = fixtures / "archives";
        std::filesystem::remove_all(archives / "V1_uvf");
        std::filesystem::remove_all(archives / "V1_wave");
        // The voice document names warm_pad.wav, the very file written into the wave archive
        // below; the two names have to match.
        writeText(archives / "V1_uvf" / "PACK" / "UVF-Voice" / "Warm Pad.uvf",
                  Application::Testing::voiceDocument("warm_pad.wav"));
        writeText(archives / "V1_wave" / "PACK" / "UVF-Waves" / "warm_pad.wav", std::string(256, 'w'));
        crateloom::tools::LocalContentServer::Options options;
        options.fixtures = fixtures.string();
        voiceServer = std::make_unique<crateloom::tools::LocalContentServer>(options);
        ASSERT_TRUE(voiceServer->start()) << voiceServer->errorString();
        // Comes after the base set-up and before any list is fetched, so the catalogue and the
        // downloads both come from this server.
        setSetting("content_api_base_url", voiceServer->origin());
    }
    void TearDown() override {
        // The base goes first, while the server it may still be talking to is alive; the folder
        // goes last, as the server reads from it.
        CompactDrivePageTest::TearDown();
        voiceServer.reset();
        std::filesystem::remove_all(fixtures);
    }

    void act(UserAction action) {
        switch (action) {
            case UserAction::back:
                tap(shown("compact.userDrive.back"));
                // The popped page goes as the program's event loop would delete it.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                break;
            case UserAction::resize:
                widgets::testing::resizeWindowBy(page.get(), {60, -80});
                break;
            case UserAction::minimiseAndRestore:
                widgets::testing::minimiseAndRestore(page.get());
                break;
            case UserAction::escape:
                pressEscape();
                break;
            case UserAction::language:
                widgets::testing::switchLanguageAndBack(*scope);
                break;
        }
        drainEvents();
    }

    void pressEscape() { widgets::testing::pressEscapeIn(page.get()); }

    // Lets the road go on. A lost connection is set before the release, so the road already finds
    // no keyboard when its download arrives. The cut needs nothing here, since it was scripted
    // along with the hold.
    void end(RoadEnd how) {
        switch (how) {
            case RoadEnd::right:
                break;
            case RoadEnd::serverCut:
                break;  // the held answer breaks off
            case RoadEnd::keyboardGone:
                container.notifier(services::connectedInstrumentProvider)->setValue(std::nullopt);
                break;
        }
        voiceServer->release(kHeld);
    }

    // The texts of the open alert, main / sub.
    QString alertText() const {
        QStringList texts;
        for (auto* text : page->findChildren<widgets::ParagraphText*>()) {
            // The search covers the whole page, so hidden texts and those of other widgets are
            // sorted out by visibility and object name.
            if (text->isVisible() && (text->objectName() == "popup.message" || text->objectName() == "popup.subMessage"))
                texts << text->text();
        }
        return texts.join(" / ");
    }

    std::filesystem::path fixtures;
    std::unique_ptr<crateloom::tools::LocalContentServer> voiceServer;
};

// Runs for each of the 15 pairings. The order matters: catalogue and held answer are prepared
// before the page opens, the action comes only once the download is being held, and the ending
// only after the action has been checked.
TEST_P(ActedCleanUpTest, TheDialogGoesItsEndIsToldWhereTheUserIsAndNothingStaysDimmed) {
    const ActedCleanUpCase& c = GetParam();
    connectKeyboard();
    // A pack of a catalogue voice, beside the App's marker: the clean-up downloads it again
    // without asking a second time.
    simulated->put("I:/Expansion/Gig/Warm Pad", "voice data");
    simulated->put("I:/Expansion/VOICE_INSTALL_NOW/Old Voice", "voice data");
    // The catalogue must be loaded for the pack on the keyboard to be known as the voice V1.
    const auto loading = container.notifier(services::allVoiceListProvider)->fetchContentsList({model::Instruments::qt52});
    runUntil([&] { return loading.isDone(); });
    // The download waits for the test; ending in a cut server, its answer breaks off after a few bytes.
    crateloom::tools::PathBehaviour held = crateloom::tools::PathBehaviour::heldUntilReleased();
    if (c.end == RoadEnd::serverCut) held.cutAfter = 10;
    voiceServer->script(kHeld, held);
    settle();
    ExpansionDriveTop* drive = openDrive();
    ASSERT_TRUE(drive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    // Leaves the first tab on purpose: the check for tab 1 at the end would show an action that
    // rebuilt the page or reset its choice.
    tap(shown("compact.userDrive.tab.voice"));
    runUntil([&] { return drive->driveView(1) && drive->driveView(1)->lastAction().isDone(); });
    settle();
    // Turns null when the page is deleted. After a back the raw pointer must not be used, so the
    // end of the test asks this one first.
    const QPointer<ExpansionDriveTop> alive(drive);

    tap(shown("compact.userDrive.cleanUp"));
    runUntil([&] { return part(layer("dialog.information"), "popup.ok") != nullptr; });
    tap(part(layer("dialog.information"), "popup.ok"));
    // Once the server has the request, the road is surely in the middle of its work and cannot
    // finish before the release.
    runUntil([&] { return voiceServer->requestCount(kHeld) > 0; });
    ASSERT_TRUE(layer("dialog.installing")) << layerNames().join(", ").toStdString();

    act(c.action);
    // A back is taken whole: the page goes, the road goes on. Anything else leaves the page.
    if (c.action == UserAction::back) {
        EXPECT_FALSE(shown("compact.userDrive"));
    } else {
        EXPECT_TRUE(shown("compact.userDrive"));
    }
    // Holds for Escape and back too: neither may take the progress dialog away while the road is
    // running.
    EXPECT_TRUE(layer("dialog.installing")) << layerNames().join(", ").toStdString();
    end(c.end);

    switch (c.end) {
        case RoadEnd::right:
            runUntil([&] { return layer("dialog.installed") != nullptr; });
            // A fatal failure inside a helper leaves only that helper, so the test has to stop
            // here itself before it reads a dialog that never came.
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(part<widgets::ParagraphText>(layer("dialog.installed"), "popup.message")->text(), "COMPLETE");
            break;
        case RoadEnd::serverCut:
            runUntil([&] { return layer("dialog.alert") != nullptr; });
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(alertText(), "AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN. / ERROR CODE : -2");
            break;
        case RoadEnd::keyboardGone:
            runUntil([&] { return layer("dialog.alert") != nullptr; });
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(alertText(), "NOT CONNECTED / CONNECT YOUR KEYBOARD");
            break;
    }
    EXPECT_FALSE(layer("dialog.installing"));
    EXPECT_FALSE(layer("dialog.installingSpinner"));
    EXPECT_FALSE(layer("dialog.progress"));
    // Closes whichever closing dialog is open, the finished one or the alert; after it no layer
    // may be left over the page.
    pressEscape();
    runUntil([&] { return layerNames().isEmpty(); });

    if (c.action == UserAction::back) {
        EXPECT_FALSE(alive);
    } else {
        ASSERT_TRUE(alive);
        EXPECT_TRUE(shown("compact.userDrive"));
        EXPECT_EQ(drive->viewModel().tab(), 1);
        // The page takes a back as before the road.
        tap(shown("compact.userDrive.back"));
        EXPECT_FALSE(shown("compact.userDrive"));
    }
    // Ends in both branches: a back during the road closed the page early, otherwise the back just
    // above did.
    runUntil([&] { return opening.isDone(); });
    // Only the road that ended right writes to the keyboard, and does so once; a cut download or a
    // lost keyboard must leave it without an install.
    EXPECT_EQ(count(Operation::Install), c.end == RoadEnd::right ? 1 : 0);
    // The keyboard's lock must be free again after each ending. Settling then lets anything that
    // waited for it go out before the fixture is taken down.
    runUntil([&] { return !client->controller->lock().isLocked(); });
    settle();
}

std::vector<ActedCleanUpCase> actedCleanUpCases() {
    static const std::pair<UserAction, const char*> actions[] = {{UserAction::back, "Back"},
                                                                {UserAction::resize, "Resize"},
                                                                {UserAction::minimiseAndRestore, "MinimiseRestore"},
                                                                {UserAction::escape, "Escape"},
                                                                {UserAction::language, "Language"}};
    static const std::pair<RoadEnd, const char*> ends[] = {
        {RoadEnd::right, "Right"}, {RoadEnd::serverCut, "ServerCut"}, {RoadEnd::keyboardGone, "KeyboardGone"}};
    // The cases keep pointers into these strings and are used after this function has returned,
    // hence static.
    static std::vector<std::string> names;
    // Room for all 5 * 3 = 15 names at once. If the vector grew, it would move its strings, and
    // the text of a short one can lie inside the string object, leaving earlier c_str() pointers
    // dangling.
    names.reserve(std::size(actions) * std::size(ends));
    std::vector<ActedCleanUpCase> cases;
    for (const auto& [action, actionName] : actions) {
        for (const auto& [how, endName] : ends) {
            names.push_back(std::string(actionName) + "_" + endName);
            cases.push_back({names.back().c_str(), action, how});
        }
    }
    return cases;
}

// Names each test after its case, as in Back_ServerCut. GoogleTest allows only letters, digits and
// underscores here, which the joined names keep to.
INSTANTIATE_TEST_SUITE_P(Table, ActedCleanUpTest, ::testing::ValuesIn(actedCleanUpCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::compact
