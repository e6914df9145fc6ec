// The expansion drive view over the real native side with the keyboard simulator attached and
// the catalogue from the local content server (run as its own program): the pack list, the
// protected install-now packs, opening a pack, deletes with the keyboard's answers scripted
// for the delete alone, a disconnect, and the clean-up estimate of the voice tab. Real widgets
// on the offscreen platform, found by object name, with screenshots in both colour modes.

#include "app/widgets/drive_view.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include "app/services/testing/content_server_program.h"
#include "app/services/catalogue_services.h"
#include "app/services/channel_client.h"
#include "app/services/defrag_estimate.h"
#include "app/services/keyboard_selection.h"
#include "app/services/root_state.h"
#include "app/services/settings.h"
#include "app/widgets/popups.h"
#include "app/widgets/tests/popup_test.h"
#include "crateloom/host/testing/native_side.h"

namespace app::widgets {
namespace {

using crateloom::testing::Road;
using crateloom::tools::Behaviour;
using crateloom::tools::Operation;
using engine::testing::waitUntil;

// Keeps the real client, catalogue and widgets in play and replaces the instrument by a simulator,
// whose files tests place with put() and whose replies they script. Tests then check three places:
// what the view shows, what the simulator still holds and was asked, and what the container's
// providers publish.
class DriveViewTest : public testing::PopupTest, protected crateloom::testing::NativeSide {
protected:
    // The order matters: the content server must be running before anything is fetched from it,
    // and the client is made from the started link and bound before the catalogue is loaded. The
    // catalogue is loaded for each item type up front, because an open pack lists just the
    // contents the catalogue knows.
    void SetUp() override {
        startContentServer();
        start(Road::Network);
        // Longer than the 30-second waits in these tests, so a reply held back on purpose does not
        // turn into a timeout error while a test is still waiting on it.
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.file.replyTimeout = std::chrono::seconds(60);
        });
        client = std::make_shared<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
        for (const auto type : services::kItemTypes) {
            catalogue.fetchContentsList(container, type, services::RootState::kModelsWithoutKeyboard);
            ASSERT_TRUE(waitUntil([&] { return catalogue.lastLoad(type).isDone(); }, std::chrono::seconds(30)));
        }
    }
    // Goes in reverse of the set-up. The view is deleted first, while the client and the simulator
    // it may be using still exist, and the events that leaves are run. The client is unbound
    // before it is released, because the process-wide binding is a plain pointer.
    void TearDown() override {
        delete view;
        engine::testing::drainEvents();
        if (simulated) simulated->keyboard().clearScripts();
        services::ChannelClient::bindProcessWide(nullptr);
        client.reset();
        stop();
        // Closes the program's standard input, after which it is given up to 10 seconds to end by
        // itself.
        contentServer.closeWriteChannel();
        contentServer.waitForFinished(10000);
    }

    // The program prints "READY <port> <origin>"; the App's settings point at it.
    void startContentServer() {
        ASSERT_FALSE(services::testing::startContentServerProgram(contentServer, QStringLiteral(CONTENT_SERVER)).empty());
    }

    // The view learns of a keyboard from this provider and not from the link. The simulator is
    // attached in every test of this fixture, yet to the view no keyboard is connected until this
    // is called.
    void connectKeyboard() {
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.10", "123",
                                                  model::ConnectType::network});
    }

    // A view of the type filling the window, its first load ended.
    void show(ExpansionDriveEnum type) {
        view = new ExpansionDrive(type, container, page.get());
        view->setGeometry(page->rect());
        view->show();
        // The first load need not have begun when show() returns, and until then there is no valid
        // action whose end settle() could wait for.
        ASSERT_TRUE(waitUntil([&] { return view->lastAction().valid(); }));
        settle();
    }
    // The last action has ended and no loader or overlay is left.
    void settle() {
        // The action is waited for first and the layers after it, since a loader can still be
        // closing once the action is done. A pop-up that waits for an answer keeps this from
        // finishing, so answer it before calling; the failure message names the layers left.
        ASSERT_TRUE(waitUntil([&] { return view->lastAction().isDone(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(waitUntil([&] { return layerNames().isEmpty(); }, std::chrono::seconds(10)))
            << layerNames().join(',').toStdString();
        engine::testing::drainEvents();
    }

    QString countText() const {
        return view->findChild<PaletteText*>("expansionDrive.count")->text();
    }
    // Reads the model and not the painted list, so rows scrolled out of sight count too.
    QStringList rows() const {
        QStringList names;
        auto* model = view->list()->model();
        for (int row = 0; row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
        return names;
    }
    bool deletable(int row) const {
        return view->list()->model()->index(row, 0).data(DriveListModel::DeletableRole).toBool();
    }
    void tapRow(int row) {
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the list. The point lies 100 pixels left of the row's middle, where a tap opens the pack
        // instead of asking to delete it.
        const QPoint at = view->list()->visualRect(view->list()->model()->index(row, 0)).center() -
                          QPoint(100, 0);
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, at);
        engine::testing::drainEvents();
    }
    // Returns with the confirmation open and nothing deleted yet. The caller has to answer it
    // before settle() can succeed.
    void tapDelete(int row) {
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->deleteButtonRect(row).center());
        ASSERT_TRUE(waitUntil([&] { return layer("dialog.information") != nullptr; }));
    }
    // Answers the open pop-up with its button.
    void answer(const char* popup, const char* button) {
        // Returns straight after the click, since the click may close the pop-up and take the
        // remaining buttons with it. It does not wait for what the answer sets off; that is left
        // to the caller.
        QWidget* open = layer(popup);
        ASSERT_TRUE(open) << popup;
        for (auto* one : testing::childrenOfType<CardButton>(open)) {
            if (one->objectName() == button) {
                click(one);
                return;
            }
        }
        ADD_FAILURE() << "no " << button << " on " << popup;
    }
    // One string for each paragraph, with its wrapped lines joined by spaces, so the expected
    // texts do not depend on where lines break. The alert must already be open.
    QStringList alertTexts() const {
        QStringList texts;
        for (auto* one : testing::childrenOfType<ParagraphText>(layer("dialog.alert")))
            texts << one->shownLines().join(' ');
        return texts;
    }
    // A running total that includes requests made while the view loaded, so tests take the number
    // beforehand and compare against it.
    int count(Operation operation) { return simulated->keyboard().requestCount(operation); }
    void shots(const QString& name) { screenshots("drive_view_" + name); }

    QProcess contentServer;
    std::shared_ptr<services::ChannelClient> client;
    services::CatalogueServices catalogue;
    // A plain pointer that TearDown deletes. A test that deletes the view itself must set this to
    // null, or it would be deleted twice.
    ExpansionDrive* view = nullptr;
};

// A pack counts as protected when its name contains INSTALL_NOW in capitals, wherever it stands:
// "OLD INSTALL_NOW 2" is protected, while "Install_Now" and "INSTALLNOW" are not.
TEST(ExpansionDriveEnum, TextFormAndProtectedPacks) {
    EXPECT_EQ(toString(ExpansionDriveEnum::multipad), "ExpansionDriveEnum.multipad");
    for (const auto& [name, reserved] : std::vector<std::pair<std::string, bool>>{
             {"VOICE_INSTALL_NOW", true}, {"OLD INSTALL_NOW 2", true}, {"INSTALL_NOW", true},
             {"Install_Now", false}, {"INSTALLNOW", false}, {"Gig", false}}) {
        EXPECT_EQ(ExpansionDriveViewModel::isReservedWordFolder(name), reserved) << name;
    }
}

TEST_F(DriveViewTest, NothingInstalledShowsTheLineWithCountZeroAndNoRows) {
    connectKeyboard();
    show(ExpansionDriveEnum::style);
    EXPECT_EQ(countText(), "0 PACK");
    // With no packs the list is hidden, not shown empty, and there is no way back because no pack
    // is open.
    EXPECT_FALSE(view->list()->isVisible());
    EXPECT_FALSE(view->findChild<QWidget*>("expansionDrive.back")->isVisible());
    shots("empty");
}

TEST_F(DriveViewTest, WithoutAKeyboardNothingIsAskedAndTheListIsEmpty) {
    simulated->put("I:/STYLE/Gig/Bossa Breeze", "style");
    // The style is on the simulator, so an empty list here comes from the missing connection and
    // not from an empty keyboard. The unchanged number of listings shows that it was not even
    // asked.
    const int before = count(Operation::Listing);
    show(ExpansionDriveEnum::style);
    EXPECT_EQ(countText(), "0 PACK");
    EXPECT_EQ(count(Operation::Listing), before);
}

TEST_F(DriveViewTest, PacksListAndOpenWithOnlyTheCataloguesContents) {
    simulated->put("I:/STYLE/Gig/Bossa Breeze", "style");
    simulated->put("I:/STYLE/Gig/Not In The Catalogue", "style");
    simulated->put("I:/STYLE/Gig/Samba Street", "style");
    simulated->put("I:/STYLE/STYLE_INSTALL_NOW/Rock Drive", "style");
    connectKeyboard();
    show(ExpansionDriveEnum::style);

    EXPECT_EQ(countText(), "2 PACK");
    EXPECT_EQ(rows(), QStringList({"Gig", "STYLE_INSTALL_NOW"}));
    EXPECT_TRUE(deletable(0));
    // The protection covers the pack as a whole. Further down, the style inside the same pack can
    // be deleted.
    EXPECT_FALSE(deletable(1));
    shots("packs");

    // A protected pack has no delete button but opens.
    tapRow(1);
    settle();
    EXPECT_EQ(view->viewModel().openPackName(), "STYLE_INSTALL_NOW");
    EXPECT_EQ(rows(), QStringList{"Rock Drive"});
    EXPECT_TRUE(deletable(0));

    click(view->findChild<QAbstractButton*>("expansionDrive.back"));
    settle();
    EXPECT_EQ(countText(), "2 PACK");

    tapRow(0);
    settle();
    // Gig holds three styles, but the one the catalogue does not know is left out of both the rows
    // and the count. The line now counts styles, where it counted packs before the pack was
    // opened.
    EXPECT_EQ(countText(), "2 STYLES");
    EXPECT_EQ(rows(), QStringList({"Bossa Breeze", "Samba Street"}));
    EXPECT_TRUE(view->findChild<QWidget*>("expansionDrive.back")->isVisible());
    shots("contents");
}

TEST_F(DriveViewTest, DeletingAContentReloadsThePacksContents) {
    simulated->put("I:/STYLE/Gig/Bossa Breeze", "style");
    simulated->put("I:/STYLE/Gig/Samba Street", "style");
    connectKeyboard();
    show(ExpansionDriveEnum::style);
    tapRow(0);
    settle();

    tapDelete(0);
    const QStringList message =
        testing::childrenOfType<ParagraphText>(layer("dialog.information")).front()->shownLines();
    EXPECT_EQ(message.join(' '), "DO YOU WANT TO DELETE Bossa Breeze FROM YOUR KEYBOARD?");
    screenshots("drive_view_confirm");
    answer("dialog.information", "popup.ok");
    settle();

    // Checks the simulator's own files, so the row cannot have gone from the view alone.
    EXPECT_FALSE(simulated->read("I:/STYLE/Gig/Bossa Breeze"));
    EXPECT_EQ(rows(), QStringList{"Samba Street"});
    EXPECT_EQ(countText(), "1 STYLE");
    // The published list has one entry for each pack, with its contents inside. Gig is still
    // there, with one of its two styles left.
    EXPECT_EQ(container.read(services::instStyleNameListProvider).front().contentsinfolist_size(), 1);
}

TEST_F(DriveViewTest, DeletingAPackReloadsThePackList) {
    simulated->put("I:/STYLE/Gig/Bossa Breeze", "style");
    simulated->put("I:/STYLE/Party/Rock Drive", "style");
    connectKeyboard();
    show(ExpansionDriveEnum::style);
    ASSERT_EQ(rows(), QStringList({"Gig", "Party"}));

    tapDelete(0);
    answer("dialog.information", "popup.ok");
    settle();

    EXPECT_EQ(rows(), QStringList{"Party"});
    EXPECT_EQ(countText(), "1 PACK");
    // Here the whole entry is gone from the published list, unlike a content delete, which leaves
    // the pack's entry in place with fewer contents.
    EXPECT_EQ(container.read(services::instStyleNameListProvider).size(), 1u);
}

TEST_F(DriveViewTest, DecliningTheDeleteChangesNothingAndAsksNothing) {
    simulated->put("I:/STYLE/Gig/Bossa Breeze", "style");
    connectKeyboard();
    show(ExpansionDriveEnum::style);
    const int listings = count(Operation::Listing);

    tapDelete(0);
    answer("dialog.information", "popup.cancel");
    settle();

    // No delete is sent until the question is answered with OK, so the total can be compared with
    // zero. Listings were already made by the first load and need the earlier number.
    EXPECT_EQ(count(Operation::Delete), 0);
    EXPECT_EQ(count(Operation::Listing), listings);
    EXPECT_TRUE(simulated->read("I:/STYLE/Gig/Bossa Breeze"));
    EXPECT_EQ(rows(), QStringList{"Gig"});
}

TEST_F(DriveViewTest, ADeleteAnsweredNotOnTheHomeScreenAlertsAndReloadsNothing) {
    simulated->put("I:/STYLE/Gig/Bossa Breeze", "style");
    connectKeyboard();
    show(ExpansionDriveEnum::style);
    const int listings = count(Operation::Listing);
    // This reply leads to the HOME screen alert and ends the action there: no error code is shown
    // and no listing follows. Another failing reply, such as the 6 in the next test, shows its
    // number and reloads.
    simulated->keyboard().script(Operation::Delete, Behaviour::answering(23));

    tapDelete(0);
    answer("dialog.information", "popup.ok");
    // settle() cannot stand here, because the action waits for the alert to be answered and the
    // alert is itself a layer.
    ASSERT_TRUE(waitUntil([&] { return layer("dialog.alert") != nullptr; }));
    EXPECT_EQ(alertTexts(), QStringList{"When connecting the instrument to the application, the "
                                        "instrument display must be set to the HOME screen."});
    screenshots("drive_view_home_screen_alert");
    answer("dialog.alert", "popup.close");
    settle();

    EXPECT_EQ(count(Operation::Listing), listings);
    EXPECT_TRUE(simulated->read("I:/STYLE/Gig/Bossa Breeze"));
    EXPECT_EQ(rows(), QStringList{"Gig"});
}

TEST_F(DriveViewTest, AFailedDeleteShowsItsCodeAndThenReloads) {
    simulated->put("I:/STYLE/Gig/Bossa Breeze", "style");
    connectKeyboard();
    show(ExpansionDriveEnum::style);
    const int listings = count(Operation::Listing);
    simulated->keyboard().script(Operation::Delete, Behaviour::answering(6));
    // The listener is added after the first load has ended, so the counter takes in just what the
    // failed delete sets off.
    int published = 0;
    const auto listening = container.listen(services::instStyleNameListProvider,
                                            [&](const auto&) { ++published; });

    tapDelete(0);
    answer("dialog.information", "popup.ok");
    ASSERT_TRUE(waitUntil([&] { return layer("dialog.alert") != nullptr; }));
    EXPECT_EQ(alertTexts(),
              QStringList({"AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.", "ERROR CODE : 6"}));
    screenshots("drive_view_error_code_alert");
    answer("dialog.alert", "popup.close");
    settle();

    // The name list was read again (and published), then the pack list; the pack is still there.
    EXPECT_EQ(published, 1);
    EXPECT_GT(count(Operation::Listing), listings);
    EXPECT_EQ(rows(), QStringList{"Gig"});
}

TEST_F(DriveViewTest, ADisconnectClosesTheOpenPackAndEmptiesTheList) {
    simulated->put("I:/STYLE/Gig/Bossa Breeze", "style");
    connectKeyboard();
    show(ExpansionDriveEnum::style);
    tapRow(0);
    settle();
    ASSERT_EQ(view->viewModel().openPackName(), "Gig");

    // Disconnecting is a change of the provider alone. Draining events is enough afterwards,
    // because the view empties itself without asking the keyboard for anything.
    container.notifier(services::connectedInstrumentProvider)->setValue(std::nullopt);
    engine::testing::drainEvents();

    EXPECT_EQ(view->viewModel().openPackName(), "");
    EXPECT_EQ(countText(), "0 PACK");
    EXPECT_FALSE(view->list()->isVisible());
    EXPECT_FALSE(view->viewModel().connectedModelName());
}

TEST_F(DriveViewTest, AKeyboardNotOnItsHomeScreenAtTheFirstLoadAlerts) {
    connectKeyboard();
    // Scripted before the view exists, since the view starts loading by itself. The view is then
    // built by hand: show() ends in settle(), which would fail while the alert is open.
    simulated->keyboard().script(Operation::Listing, Behaviour::answering(23));
    view = new ExpansionDrive(ExpansionDriveEnum::song, container, page.get());
    view->setGeometry(page->rect());
    view->show();
    ASSERT_TRUE(waitUntil([&] { return layer("dialog.alert") != nullptr; }, std::chrono::seconds(30)));
    answer("dialog.alert", "popup.close");
    settle();
    EXPECT_EQ(countText(), "0 PACK");
}

TEST_F(DriveViewTest, ANewLanguageRelabelsTheLine) {
    simulated->put("I:/STYLE/Gig/Bossa Breeze", "style");
    connectKeyboard();
    show(ExpansionDriveEnum::style);
    tapRow(0);
    settle();
    // The language changes while a pack is open, so the line has to be written anew for its
    // contents, with no new load. The expected word comes from the German texts themselves.
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    EXPECT_EQ(countText(), "1 " + l10n::L10nDe().style());
}

TEST_F(DriveViewTest, AViewClosedDuringItsLoadShowsNothingAfterwards) {
    connectKeyboard();
    // A reply that would raise the HOME screen alert is held back for a minute, so the view can be
    // deleted while its load is still waiting. If the view's end were ignored, that alert would
    // appear on the window.
    simulated->keyboard().script(Operation::Listing, Behaviour{23, std::chrono::minutes(1), false});
    view = new ExpansionDrive(ExpansionDriveEnum::style, container, page.get());
    view->show();
    ASSERT_TRUE(waitUntil([&] { return layer("dialog.driveLoader") != nullptr; }));
    // Taken before the delete, because the action has to be followed to its end after the view
    // that started it is gone.
    const auto load = view->lastAction();
    delete view;
    view = nullptr;
    // The held reply goes once the keyboard waits on it.
    ASSERT_TRUE(waitUntil(
        [&] {
            simulated->keyboard().interruptWaits();
            return load.isDone();
        },
        std::chrono::seconds(30)));
    engine::testing::drainEvents();
    // Neither the loader nor the alert is left on the window.
    EXPECT_TRUE(layerNames().isEmpty()) << layerNames().join(',').toStdString();
}

// The page shows another tab (which deletes this view) while the keyboard is deleting: the delete
// ends and the installed list is read again, but nothing is shown on the window the view left.
TEST_F(DriveViewTest, AViewClosedDuringADeleteShowsNothingAfterwards) {
    simulated->put("I:/STYLE/Gig/Bossa Breeze", "style");
    simulated->put("I:/STYLE/Party/Rock Drive", "style");
    connectKeyboard();
    show(ExpansionDriveEnum::style);
    // The delete is slowed down but not made to fail, so it must still take effect on the keyboard
    // after the view has gone.
    simulated->keyboard().script(Operation::Delete, Behaviour::delayedBy(std::chrono::minutes(1)));

    tapDelete(0);
    answer("dialog.information", "popup.ok");
    // Waits until the keyboard is holding the request. Deleting the view any sooner could come
    // before the delete had been sent, and the test would then check a different case.
    ASSERT_TRUE(waitUntil([&] { return simulated->keyboard().pausing(); }, std::chrono::seconds(30)));
    const auto deleting = view->lastAction();
    delete view;
    view = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            simulated->keyboard().interruptWaits();
            return deleting.isDone();
        },
        std::chrono::seconds(30)));
    engine::testing::drainEvents();

    // Reading the result brings up any error the action ended with, so finishing is not taken for
    // success.
    deleting.result();
    EXPECT_TRUE(layerNames().isEmpty()) << layerNames().join(',').toStdString();
    EXPECT_FALSE(simulated->read("I:/STYLE/Gig/Bossa Breeze"));
    // Two packs were published before, so the single entry shows that the installed list was read
    // again although no view was left to ask for it.
    EXPECT_EQ(container.read(services::instStyleNameListProvider).size(), 1u);
}

// The voices of the keyboard's expansion folder: one the catalogue holds (2048 bytes) twice,
// and one it does not.
class VoiceDriveTest : public DriveViewTest {
protected:
    void putVoices() {
        simulated->put("I:/Expansion/Gig/Warm Pad", "voice");
        simulated->put("I:/Expansion/Gig/Unknown", "voice");
        simulated->put("I:/Expansion/VOICE_INSTALL_NOW/Warm Pad", "voice");
    }
    double estimate() { return container.read(services::defragAfterSizeProvider); }
};

TEST_F(VoiceDriveTest, OpeningAVoicePackUpdatesTheCleanUpEstimate) {
    putVoices();
    connectKeyboard();
    show(ExpansionDriveEnum::voice);
    ASSERT_EQ(rows(), QStringList({"Gig", "VOICE_INSTALL_NOW"}));
    // Listing the packs leaves the estimate at zero; it is opening a pack that updates it.
    EXPECT_EQ(estimate(), 0.0);
    tapRow(0);
    settle();
    EXPECT_EQ(rows(), QStringList{"Warm Pad"});
    EXPECT_EQ(countText(), "1 VOICE");
    // "Warm Pad" lies in both packs, yet the estimate is 2048 and not 4096, and the voice missing
    // from the catalogue adds nothing.
    EXPECT_EQ(estimate(), 2048.0);
    shots("voice_contents");
}

TEST_F(VoiceDriveTest, TheEstimateReadsTheConnectedKeyboardOnly) {
    putVoices();
    // The voices are already on the simulator, so the zero comes from having no connected
    // keyboard. The estimate still completes and does not wait for one.
    const auto withoutKeyboard = services::estimateFreeSpaceAfterDefrag(container);
    ASSERT_TRUE(waitUntil([&] { return withoutKeyboard.isDone(); }));
    EXPECT_EQ(estimate(), 0.0);
    connectKeyboard();
    const auto estimating = services::estimateFreeSpaceAfterDefrag(container);
    ASSERT_TRUE(waitUntil([&] { return estimating.isDone(); }, std::chrono::seconds(30)));
    // Brings up an error from the estimate before its value is compared, so a failed run is not
    // mistaken for a wrong number.
    estimating.result();
    EXPECT_EQ(estimate(), 2048.0);
}

}  // namespace
}  // namespace app::widgets
