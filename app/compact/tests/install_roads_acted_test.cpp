// The compact install roads while the user acts, against the real native side with the keyboard
// simulator and a content server whose archive the test holds, in virtual time: INSTALL NOW from
// an item's detail sheet (a voice, a style, a multi pad, a song) and INSTALL ALL from the install
// queue page, each with what a user can do while an archive downloads, ending right, with the
// server's answer cut off or with the keyboard gone, and a resize or a language switch while the
// keyboard takes the install, ending right. Every row: the dialog goes, the end
// is told, the sheet or page is as the user left it, nothing stays over the window, and the
// keyboard holds the install only when the road ended right.

#include <gtest/gtest.h>

#include <QPointer>
#include <filesystem>
#include <set>

#include "app/compact/content_tabs_page.h"
#include "app/compact/detail_sheets.h"
#include "app/compact/detail_widget.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/page_stack.h"
#include "app/compact/queue_blocks.h"
#include "app/compact/tests/compact_keyboard_test.h"
#include "app/desktop/favorites_page.h"
#include "app/services/contents_lists.h"
#include "app/services/history_lists.h"
#include "app/widgets/content_card.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/install_name_popup.h"
#include "app/widgets/memory_bar.h"
#include "app/widgets/popups.h"
#include "app/widgets/tests/window_acts.h"

namespace app::compact {
namespace {

namespace fs = std::filesystem;
using engine::testing::drainEvents;
using model::ContentType;
using std::chrono::milliseconds;

// The road: INSTALL NOW of one kind from its detail sheet, or INSTALL ALL of the queue.
enum class InstallRoadKind { voice, style, multipad, song, installAll };
// What the user does while the installing dialog stands: each a press, key or window change as
// the user makes it, given to whatever the window shows there.
enum class MoveDuringRoad { back, resize, minimiseAndRestore, escape, tapAbove, tab, language };
// How the road ends: right, the content server's answer broken off, the keyboard gone.
enum class InstallEnding { right, serverCut, keyboardGone };
// When the user acts: while an archive downloads, or while the keyboard takes the install.
enum class ActedPhase { downloading, transferring };

// The item of an INSTALL NOW sheet, the archive its download waits on and the file the keyboard
// holds after it.
struct SheetItem {
    ContentType type;
    const char* id;
    const char* title;
    std::vector<std::string> voiceIds;
    const char* archive;
    const char* keyboardFile;
};
SheetItem sheetItem(InstallRoadKind road) {
    switch (road) {
        case InstallRoadKind::style:
            return {ContentType::style, "S100", "Bossa Breeze", {"V1"}, "/archives/S100.zip",
                    "STYLE/INSTALL_NOW/Bossa Breeze.sty"};
        case InstallRoadKind::multipad:
            return {ContentType::multipad, "M7", "Funk Hits", {"V1"}, "/archives/M7.zip",
                    "MULTI PAD/INSTALL_NOW/Funk Hits.pad"};
        case InstallRoadKind::song:
            return {ContentType::song, "G1", "Evening Song", {}, "/archives/G1.zip",
                    "SONG/INSTALL_NOW/Evening Song.mid"};
        default:
            return {ContentType::voice, "V1", "Warm Pad", {}, "/archives/V1_uvf.zip",
                    "Expansion/VOICE_INSTALL_NOW/Warm Pad"};
    }
}
// INSTALL ALL installs a queued voice and a queued song under this name; the song's archive waits.
constexpr const char* kQueueName = "Gig";
constexpr const char* kQueueArchive = "/archives/G1.zip";
constexpr const char* kQueueSongFile = "SONG/Gig/Evening Song.mid";

struct ActedInstallCase {
    const char* name;
    InstallRoadKind road;
    MoveDuringRoad move;
    InstallEnding end;
    ActedPhase phase;
};
void PrintTo(const ActedInstallCase& c, std::ostream* os) { *os << c.name; }

class ActedInstallRoadTest : public testing::CompactKeyboardTest,
                             public ::testing::WithParamInterface<ActedInstallCase> {
protected:
    // A server whose V1 ("Warm Pad") is a voice the native side can install and whose S100 holds
    // its style where the installer reads styles from.
    void SetUp() override {
        using Application::Testing::writeText;
        fixtures = crateloom::tools::makeTemporaryFolder("content-fixtures");
        fs::copy(crateloom::tools::defaultContentFixtures(), fixtures, fs::copy_options::recursive);
        const auto archives = fixtures / "archives";
        fs::remove_all(archives / "V1_uvf");
        fs::remove_all(archives / "V1_wave");
        writeText(archives / "V1_uvf" / "PACK" / "UVF-Voice" / "Warm Pad.uvf",
                  Application::Testing::voiceDocument("warm_pad.wav"));
        writeText(archives / "V1_wave" / "PACK" / "UVF-Waves" / "warm_pad.wav", std::string(256, 'w'));
        fs::remove_all(archives / "S100");
        writeText(archives / "S100" / "PACK" / "UVF-Style" / "Bossa Breeze.sty", std::string(64, 's'));
        crateloom::tools::LocalContentServer::Options options;
        options.fixtures = fixtures.string();
        roadServer = std::make_unique<crateloom::tools::LocalContentServer>(options);
        ASSERT_TRUE(roadServer->start()) << roadServer->errorString();
        setSetting("content_api_base_url", roadServer->origin());
        ASSERT_TRUE(services::analytics().start(false, {}));
        for (const auto type : services::kItemTypes) loadCatalogue(type);
    }
    void TearDown() override {
        CompactKeyboardTest::TearDown();
        roadServer.reset();
        fs::remove_all(fixtures);
    }

    // The keyboard's operation that takes the road's install: a song alone is sent as a file.
    static crateloom::tools::Operation sentBy(InstallRoadKind road) {
        return road == InstallRoadKind::song ? crateloom::tools::Operation::Send
                                             : crateloom::tools::Operation::Install;
    }
    static std::string heldArchive(InstallRoadKind road) {
        return road == InstallRoadKind::installAll ? kQueueArchive : sheetItem(road).archive;
    }

    // The files on the keyboard's drive, as paths below the drive letter.
    std::set<std::string> driveFiles() const {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(simulated->root())) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = fs::relative(entry.path(), simulated->root()).generic_string();
            files.insert(relative.substr(relative.find('/') + 1));
        }
        return files;
    }

    // A press where `at` (in window coordinates) shows, given to the widget the window has there.
    void pressAt(QPoint at) {
        QWidget* target = page->childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(page.get(), at));
        drainEvents();
    }
    void pressOn(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        pressAt(widget->mapTo(page.get(), widget->rect().center()));
    }
    void pressEscape() { widgets::testing::pressEscapeIn(page.get()); }

    void act(MoveDuringRoad move) {
        switch (move) {
            case MoveDuringRoad::back:
                // The sheet's close control, where the user sees it.
                pressOn(sheetDetail()->findChild<QWidget*>("compact.detail.close"));
                break;
            case MoveDuringRoad::resize:
                widgets::testing::resizeWindowBy(page.get(), {60, -80});
                break;
            case MoveDuringRoad::minimiseAndRestore:
                widgets::testing::minimiseAndRestore(page.get());
                break;
            case MoveDuringRoad::escape:
                pressEscape();
                break;
            case MoveDuringRoad::tapAbove:
                pressAt({100, 20});
                break;
            case MoveDuringRoad::tab:
                if (sheet.isOpen()) {
                    pressOn(sheetDetail()->findChild<QWidget*>("compact.detail.tab.voice"));
                } else {
                    pressOn(queuePage()->tabRow()->button(0));
                }
                break;
            case MoveDuringRoad::language:
                widgets::testing::switchLanguageAndBack(*scope);
                break;
        }
        drainEvents();
    }

    void end(InstallEnding how, ActedPhase phase, const std::string& archive) {
        if (how == InstallEnding::keyboardGone) {
            container.notifier(services::connectedInstrumentProvider)->setValue(std::nullopt);
        }
        if (phase == ActedPhase::transferring) {
            simulated->keyboard().interruptWaits();
        } else {
            // Ending in a cut server, the held answer breaks off after a few bytes.
            roadServer->release(archive);
        }
    }
    // The road's dialog: the installing dialog, or its spinner once the transfer is sent.
    bool installingShown() const {
        return layer("dialog.installing") != nullptr || layer("dialog.installingSpinner") != nullptr;
    }

    DetailWidget* sheetDetail() const {
        return sheet.layer() ? sheet.layer()->findChild<DetailWidget*>("compact.detail") : nullptr;
    }
    ContentTabsPage* queuePage() const { return shown<ContentTabsPage>("compact.installQueue"); }

    // The texts of the open alert, main / sub.
    QString alertText() const {
        QStringList texts;
        for (const char* name : {"popup.message", "popup.subMessage"}) {
            if (auto* text = part<widgets::ParagraphText>(layer("dialog.alert"), name)) texts << text->text();
        }
        return texts.join(" / ");
    }

    // Opens the item's sheet from the home tab's page and presses INSTALL NOW on its card.
    void installFromSheet(const SheetItem& item) {
        sheet = showDetailSheet(mobileScreen()->tabStack(0)->top(), container,
                                {item.type, item.id, item.title, item.voiceIds});
        drainEvents();
        ASSERT_TRUE(sheetDetail());
        auto* card = dynamic_cast<widgets::ContentCard*>(sheetDetail()->view(0));
        ASSERT_NE(card, nullptr);
        QWidget* install = nullptr;
        runUntil([&] {
            install = card->findChild<QWidget*>("contentCard.install");
            return install && install->isEnabled() &&
                   install->property("look").toInt() == static_cast<int>(widgets::InstallLook::install);
        });
        ASSERT_FALSE(HasFatalFailure());
        tap(install);
    }

    // Queues V1 and G1, opens the queue page on its song tab and presses INSTALL ALL, naming the
    // install.
    void installQueue() {
        container.notifier(services::allVoiceListProvider)->markInstallQueue("V1", true);
        container.notifier(services::allSongListProvider)->markInstallQueue("G1", true);
        mobileScreen()->selectTab(2);
        drainEvents();
        ASSERT_TRUE(queuePage());
        queuePage()->tapTab(static_cast<int>(ContentType::song));
        QWidget* installAll = nullptr;
        runUntil([&] {
            installAll = shown("compact.queue.installAll");
            return installAll && installAll->isEnabled();
        });
        ASSERT_FALSE(HasFatalFailure());
        tap(installAll);
        runUntil([&] { return part(layer("dialog.installName"), "installName.field") != nullptr; });
        ASSERT_FALSE(HasFatalFailure());
        auto* field = part<widgets::InstallNameField>(layer("dialog.installName"), "installName.field");
        field->selectAll();
        field->del();
        QTest::keyClicks(field, kQueueName);
        tap(part(layer("dialog.installName"), "popup.ok"));
    }

    // What the road started from shows as before it: the sheet open on its first tab with the
    // item's card, or the queue page on its song tab.
    void expectKeptState(InstallRoadKind road, const SheetItem& item) {
        if (road == InstallRoadKind::installAll) {
            ASSERT_TRUE(queuePage());
            EXPECT_EQ(queuePage()->state().type(), ContentType::song);
            EXPECT_EQ(layerNames(), QStringList{});
            return;
        }
        EXPECT_EQ(layerNames(), QStringList{"dialog.details"});
        ASSERT_TRUE(sheetDetail());
        EXPECT_TRUE(sheetDetail()->isVisible());
        EXPECT_EQ(sheetDetail()->title(), QString(item.title));
        EXPECT_EQ(sheetDetail()->currentIndex(), 0);
        EXPECT_EQ(PageStack::nearest(sheetDetail())->depth(), 1u);
        // The card's action takes a press: INSTALL NOW, its delete or the connection's.
        auto* action = sheetDetail()->view(0)->findChild<QWidget*>("contentCard.install");
        ASSERT_TRUE(action);
        EXPECT_TRUE(action->isEnabled());
        // The sheet stands along the window's bottom edge, its width.
        QWidget* frame = sheet.layer()->findChild<QWidget*>("dialog.details.sheet");
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->mapTo(page.get(), QPoint(0, frame->height())).y(), page->height());
        EXPECT_EQ(frame->width(), page->width());
    }

    fs::path fixtures;
    std::unique_ptr<crateloom::tools::LocalContentServer> roadServer;
    widgets::DialogHandle sheet;
};

TEST_P(ActedInstallRoadTest, TheDialogGoesItsEndIsToldAndTheSheetOrPageKeepsItsState) {
    const ActedInstallCase& c = GetParam();
    const SheetItem item = sheetItem(c.road);
    const std::string archive = heldArchive(c.road);
    showCompactRoot();
    connectKeyboard();
    // The App's own voices are there: no road asks before it installs.
    simulated->put("I:/Expansion/VOICE_INSTALL_NOW/Old Voice", "voice data");
    const bool transferring = c.phase == ActedPhase::transferring;
    if (transferring) {
        // The keyboard holds its answer to the install until the test lets it go.
        simulated->keyboard().script(sentBy(c.road), crateloom::tools::Behaviour::delayedBy(std::chrono::minutes(1)));
    } else {
        crateloom::tools::PathBehaviour held = crateloom::tools::PathBehaviour::heldUntilReleased();
        if (c.end == InstallEnding::serverCut) held.cutAfter = 10;
        roadServer->script(archive, held);
    }
    const std::set<std::string> before = driveFiles();

    if (c.road == InstallRoadKind::installAll) {
        installQueue();
    } else {
        installFromSheet(item);
    }
    ASSERT_FALSE(HasFatalFailure());
    if (transferring) {
        runUntil([&] { return count(sentBy(c.road)) > 0; });
    } else {
        runUntil([&] { return roadServer->requestCount(archive) > 0; });
    }
    ASSERT_TRUE(installingShown()) << layerNames().join(", ").toStdString();

    // Refused whole: the dialog stands over the sheet or page while the road runs.
    act(c.move);
    EXPECT_TRUE(installingShown()) << layerNames().join(", ").toStdString();
    if (c.road != InstallRoadKind::installAll) {
        EXPECT_TRUE(sheet.isOpen());
    }
    end(c.end, c.phase, archive);

    switch (c.end) {
        case InstallEnding::right:
            runUntil([&] { return layer("dialog.installed") != nullptr; });
            ASSERT_FALSE(HasFatalFailure()) << alertText().toStdString();
            EXPECT_EQ(part<widgets::ParagraphText>(layer("dialog.installed"), "popup.message")->text(),
                      "INSTALLED");
            EXPECT_FALSE(layer("dialog.installing"));
            EXPECT_FALSE(layer("dialog.installingSpinner"));
            pressEscape();
            runUntil([&] { return part(layer("dialog.instruction"), "instruction.close") != nullptr; });
            ASSERT_FALSE(HasFatalFailure());
            tap(part(layer("dialog.instruction"), "instruction.close"));
            break;
        case InstallEnding::serverCut:
            runUntil([&] { return layer("dialog.alert") != nullptr; });
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(alertText(), "AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN. / ERROR CODE : -2");
            pressEscape();
            break;
        case InstallEnding::keyboardGone:
            runUntil([&] { return layer("dialog.alert") != nullptr; });
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(alertText(), "NOT CONNECTED / CONNECT YOUR KEYBOARD");
            pressEscape();
            break;
    }
    EXPECT_FALSE(layer("dialog.installing"));
    EXPECT_FALSE(layer("dialog.installingSpinner"));
    EXPECT_FALSE(layer("dialog.progress"));
    const QStringList left = c.road == InstallRoadKind::installAll ? QStringList{} : QStringList{"dialog.details"};
    runUntil([&] { return layerNames() == left; });
    runUntil([&] { return !client->controller->lock().isLocked(); });
    ASSERT_FALSE(HasFatalFailure());
    expectKeptState(c.road, item);
    EXPECT_TRUE(page->isEnabled());
    if (c.road != InstallRoadKind::installAll && c.move == MoveDuringRoad::resize &&
        c.end == InstallEnding::right && !transferring) {
        screenshots(QString("install_now_acted_") + c.name);
    }

    // The keyboard holds the install only after a road that ended right.
    std::set<std::string> added;
    for (const auto& file : driveFiles()) {
        if (!before.contains(file)) added.insert(file);
    }
    if (c.end != InstallEnding::right) {
        EXPECT_EQ(added, std::set<std::string>{}) << ::testing::PrintToString(added);
    } else if (c.road == InstallRoadKind::installAll) {
        EXPECT_TRUE(added.contains(kQueueSongFile)) << ::testing::PrintToString(added);
        EXPECT_EQ(widgets::getQueueInstallSize(container), 0);
    } else {
        EXPECT_TRUE(added.contains(item.keyboardFile)) << ::testing::PrintToString(added);
    }
}

bool reachable(InstallRoadKind road, MoveDuringRoad move, ActedPhase phase, InstallEnding end) {
    // While the keyboard takes the install the server has answered, and a keyboard that answers
    // has taken it: the road ends right there. The moves that lay the window out again or
    // rename it are the ones tried.
    if (phase == ActedPhase::transferring &&
        (end != InstallEnding::right || (move != MoveDuringRoad::resize && move != MoveDuringRoad::language))) {
        return false;
    }
    const bool sheet = road != InstallRoadKind::installAll;
    switch (move) {
        case MoveDuringRoad::back:
        case MoveDuringRoad::tapAbove:
            return sheet;
        case MoveDuringRoad::tab:
            // A sheet has a second tab only for a style or a multi pad.
            return road == InstallRoadKind::style || road == InstallRoadKind::multipad || !sheet;
        default:
            return true;
    }
}

std::vector<ActedInstallCase> actedInstallCases() {
    static const std::pair<InstallRoadKind, const char*> roads[] = {
        {InstallRoadKind::voice, "Voice"},
        {InstallRoadKind::style, "Style"},
        {InstallRoadKind::multipad, "MultiPad"},
        {InstallRoadKind::song, "Song"},
        {InstallRoadKind::installAll, "InstallAll"}};
    static const std::pair<MoveDuringRoad, const char*> moves[] = {
        {MoveDuringRoad::back, "Back"},
        {MoveDuringRoad::resize, "Resize"},
        {MoveDuringRoad::minimiseAndRestore, "MinimiseRestore"},
        {MoveDuringRoad::escape, "Escape"},
        {MoveDuringRoad::tapAbove, "TapAbove"},
        {MoveDuringRoad::tab, "Tab"},
        {MoveDuringRoad::language, "Language"}};
    static const std::pair<InstallEnding, const char*> ends[] = {{InstallEnding::right, "Right"},
                                                                 {InstallEnding::serverCut, "ServerCut"},
                                                                 {InstallEnding::keyboardGone, "KeyboardGone"}};
    static const std::pair<ActedPhase, const char*> phases[] = {{ActedPhase::downloading, ""},
                                                                {ActedPhase::transferring, "WhileTransferring_"}};
    static std::vector<std::string> names;
    names.reserve(std::size(phases) * std::size(roads) * std::size(moves) * std::size(ends));
    std::vector<ActedInstallCase> cases;
    for (const auto& [phase, phaseName] : phases) {
        for (const auto& [road, roadName] : roads) {
            for (const auto& [move, moveName] : moves) {
                for (const auto& [how, endName] : ends) {
                    if (!reachable(road, move, phase, how)) continue;
                    names.push_back(std::string(roadName) + "_" + phaseName + moveName + "_" + endName);
                    cases.push_back({names.back().c_str(), road, move, how, phase});
                }
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, ActedInstallRoadTest, ::testing::ValuesIn(actedInstallCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::compact
