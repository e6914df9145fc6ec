// The compact connection sheet in the 390 x 844 frame over the real native side, with simulated
// keyboards behind the simulator's MIDI sockets as USB MIDI devices, in virtual time: the sheet
// and its pages driven through their controls, in both looks.

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app/compact/connection_sheet.h"
#include "app/compact/contents_bar.h"
#include "app/compact/keyboard_step.h"
#include "app/compact/tests/compact_test.h"
#include "app/compact/tests/connection_sheet_test.h"
#include "app/desktop/tests/connection_endings.h"
#include "app/desktop/tests/connection_test.h"
#include "app/desktop/phase_animation.h"
#include "app/model/instruments.h"
#include "app/services/connecting_service.h"
#include "app/widgets/popups.h"

namespace app::compact {
namespace {

using namespace testing;
using crateloom::tools::Behaviour;
using crateloom::tools::Operation;
using desktop::PhaseAnimation;
using model::Instruments;
using services::testing::SocketKeyboard;
using std::chrono::milliseconds;
using Phase = desktop::WifiConnectingPhases::Phase;

// Joins the shared connection tests and the sheet's helpers on the compact page fixture. The
// overrides tell the shared part which connecting service to use and how to close this sheet's
// pages.
class CompactConnectionSheetTest : public desktop::testing::ConnectionTestOn<ConnectionSheetTestOn<CompactTest>> {
protected:
    void SetUp() override {
        ConnectionTestOn::SetUp();
        // A placeholder that fills the window behind the sheet. It is the layout's first item, and
        // the keyboard step test relies on that when it hides itemAt(0).
        page->layout()->addWidget(new QWidget);
        showPage();
    }

    // The process's connecting service, bound to this test's state by attach().
    services::ConnectingService& service() override { return services::connectingService(); }
    void closePages() override { closeAll(); }

    // Hides the base's runUntil to run pending events once the condition holds, so that the
    // widgets have caught up with the state before the test looks at them.
    void runUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(60000)) {
        ConnectionTestOn::runUntil(done, limit);
        engine::testing::drainEvents();
    }
    // The list's probe and the overlay's second after it are over.
    void probeEnds() {
        // Returns at once when no probe is running, so NEXT has to be pressed first.
        runUntil([&] { return !service().connecting(); });
        advance(milliseconds(1000));
        engine::testing::drainEvents();
    }

    // The sum over all plugged keyboards since they were plugged in. Tests therefore take a count
    // first and compare with it later, to show that a step asked nothing more.
    int requests(Operation operation) {
        int count = 0;
        for (auto& [id, simulated] : sockets_.keyboards) count += simulated->requestCount(operation);
        return count;
    }
    // Saves the window in both modes and in German, ending in dark English.
    void review(const QString& name) {
        // screenshots() ends in dark mode, which is why the German picture is taken and labelled
        // as dark.
        screenshots("connection_" + name);
        scope->setLocale(l10n::Locale("de"));
        engine::testing::drainEvents();
        screenshot(page.get(), "compact_connection_" + name + "_de", services::Brightness::dark);
        // English comes back because the tests compare button labels such as DONE and INSTALL.
        scope->setLocale(l10n::Locale("en"));
        engine::testing::drainEvents();
    }
    // The colour at a point in window coordinates, so a point inside a page has to be mapped to
    // the window first.
    QRgb pixelAt(QPoint at) const { return page->grab().toImage().pixel(at); }
};

// --- the sheet ----------------------------------------------------------------------------------

TEST_F(CompactConnectionSheetTest, TheScreenIsTheEntryPageInTheLookItsArgumentsName) {
    struct Case {
        ScreenArgs args;
        bool close;
    };
    // No argument gives the same result as the menu look, an entry page with a close button; only
    // the first-launch look goes without one.
    const Case cases[] = {{{}, true},
                          {{{kConnectionLookArg, "menu"}}, true},
                          {{{kConnectionLookArg, "firstLaunch"}}, false}};
    for (const auto& c : cases) {
        // The screen gets no parent here, so the unique_ptr deletes it at the end of each pass.
        std::unique_ptr<QWidget> made(makeScreen(Screen::connectionSheet, container, c.args));
        auto* entry = dynamic_cast<ConnectionEntryPage*>(made.get());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->objectName(), "compact.connectionSheet");
        EXPECT_EQ(entry->closeButton() != nullptr, c.close);
        // The entry page is the first of the sheet in either look, so there is nothing to go back
        // to.
        EXPECT_EQ(entry->backButton(), nullptr);
    }
}

TEST_F(CompactConnectionSheetTest, OutsideTapsKeepItAndCloseOnAnyPageClosesItWhole) {
    attach();
    open(ConnectionLook::menu, 515);
    ASSERT_TRUE(isOpen());
    EXPECT_EQ(sheet()->findChild<QWidget*>("dialog.connection.sheet")->height(), 515);
    EXPECT_EQ(pageName(), "compact.connectionSheet");
    review("entry");
    // The tap lands 20 from the top of the layer, outside the 515 high panel, and must not dismiss
    // the sheet.
    tap(sheet(), {100, 20});
    ASSERT_TRUE(isOpen());

    // BY USB, back, BY Wi-Fi: the Wi-Fi way from its first page.
    press("byUsb");
    EXPECT_EQ(pageName(), "compact.connection.usb");
    review("usb");
    press("back");
    EXPECT_EQ(pageName(), "compact.connectionSheet");
    press("byWiFi");
    EXPECT_EQ(pageName(), "compact.connection.client");
    // Entry page and client page only: back has removed the USB page rather than leaving it
    // underneath.
    EXPECT_EQ(stack()->depth(), 2u);
    review("client");

    // Close on each page closes the whole sheet; opened again it starts at the entry page.
    const std::vector<std::vector<QString>> roads = {
        {}, {"byUsb"}, {"byUsb", "next"}, {"byWiFi"}, {"byWiFi", "next"}};
    // Closes the sheet left open above, since each pass of the loop starts by requiring a closed
    // one.
    press("close");
    for (const auto& road : roads) {
        ASSERT_FALSE(isOpen());
        open();
        EXPECT_EQ(pageName(), "compact.connectionSheet");
        for (const auto& step : road) press(step);
        // A road ending in NEXT has started a probe. It is waited out together with its overlay,
        // which would otherwise stand above the sheet when close is pressed.
        if (!road.empty() && road.back() == "next") probeEnds();
        press("close");
        EXPECT_FALSE(isOpen()) << road.size();
    }
}

TEST_F(CompactConnectionSheetTest, CloseLeavesAnAlertAboveTheSheetOpen) {
    attach();
    open();
    press("byWiFi");
    // The firmware alert or the connecting overlay may stand above the sheet.
    services::detach(widgets::showAlertPopup(page.get(), {QStringLiteral("ABOVE"), std::nullopt}));
    engine::testing::drainEvents();
    ASSERT_TRUE(layer("dialog.alert"));
    // click() calls the button directly, without a mouse event, while the alert's layer lies above
    // it.
    control("close")->click();
    engine::testing::drainEvents();
    EXPECT_FALSE(isOpen());
    // Close has to remove the sheet's own layer. Removing whichever layer is topmost would take
    // the alert and leave the sheet.
    EXPECT_TRUE(layer("dialog.alert"));
}

TEST_F(CompactConnectionSheetTest, TheMenuLookFollowsTheModeAndTheFirstLaunchLookStaysDark) {
    attach();
    struct Case {
        ConnectionLook look;
        services::Brightness mode;
        QRgb background;
        bool lightDrawing;
    };
    // Only the menu look in light mode is light. The first-launch rows expect the same dark
    // background and dark drawing in both modes.
    const Case cases[] = {
        {ConnectionLook::menu, services::Brightness::light, 0xFFFFFFFF, true},
        {ConnectionLook::menu, services::Brightness::dark, 0xFF2C2D2F, false},
        {ConnectionLook::firstLaunch, services::Brightness::light, 0xFF2C2D2F, false},
        {ConnectionLook::firstLaunch, services::Brightness::dark, 0xFF2C2D2F, false},
    };
    for (const auto& c : cases) {
        setMode(c.mode);
        open(c.look);
        press("byWiFi");
        // A probe of the sheet's background beside the header's title, and the connecting
        // page's drawing.
        const QPoint probe = top()->mapTo(page.get(), QPoint(top()->width() / 2, top()->height() - 4));
        // The probe lies in the middle of the page's width, 4 pixels above its lower edge, mapped
        // to the window because pixelAt() grabs the whole window.
        EXPECT_EQ(pixelAt(probe), c.background) << connectionLookName(c.look).toStdString();
        EXPECT_EQ(control("close") != nullptr, c.look == ConnectionLook::menu);
        // The answer stays open while the page is examined, so the page is still connecting and
        // has its animation.
        services::Completer<bool> answer;
        stack()->push(new ConnectionConnectingPage(container, c.look, answer.task()));
        engine::testing::drainEvents();
        auto* connecting = static_cast<ConnectionConnectingPage*>(top());
        ASSERT_NE(connecting->animation(), nullptr);
        EXPECT_EQ(connecting->animation()->drawsLight(), c.lightDrawing);
        answer.complete(false);
        closeAll();
    }
    setMode(services::Brightness::dark);
}

TEST_F(CompactConnectionSheetTest, TheFirstLaunchListsHaveNoScrollBarAndNoClose) {
    attach();
    // Light mode is set although this look stays dark, so the pictures are taken from a window
    // whose mode differs from the sheet's look.
    setMode(services::Brightness::light);
    open(ConnectionLook::firstLaunch);
    review("first_launch_entry");
    for (const QString& road : {QStringLiteral("byUsb"), QStringLiteral("byWiFi")}) {
        press(road);
        press("next");
        probeEnds();
        EXPECT_FALSE(control("close"));
        auto* list = control<QScrollArea>("list");
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        // Two steps back, from the list to the road's first page and then to the entry page, where
        // the next road begins.
        press("back");
        press("back");
    }
    closeAll();
    open(ConnectionLook::menu);
    press("byUsb");
    press("next");
    probeEnds();
    // The menu look's thumb shows only while the list scrolls: not for one keyboard.
    EXPECT_FALSE(control<QScrollArea>("list")->verticalScrollBar()->isVisible());
}

// --- the USB road --------------------------------------------------------------------------------

TEST_F(CompactConnectionSheetTest, AnEmptyListKeepsConnectInert) {
    // No keyboard is plugged in, so the probe ends with nothing to list.
    attach();
    open();
    press("byUsb");
    press("next");
    EXPECT_EQ(pageName(), "compact.connection.usbSelect");
    EXPECT_TRUE(rowLabels().empty());
    // 0.3 is CONNECT's dimmed opacity while no row is chosen; a choice raises it to 1.0.
    EXPECT_DOUBLE_EQ(opacity("connect"), 0.3);
    probeEnds();
    EXPECT_TRUE(rowLabels().empty());
    // Pressing the dimmed button must neither leave the page nor change its look.
    press("connect");
    EXPECT_EQ(pageName(), "compact.connection.usbSelect");
    EXPECT_DOUBLE_EQ(opacity("connect"), 0.3);
}

TEST_F(CompactConnectionSheetTest, UsbRoadConnectsTheChosenOfTwoKeyboardsAndDoneClosesTheSheet) {
    // saves() below counts recorded analytics events, so analytics is started before anything
    // connects.
    ASSERT_TRUE(services::analytics().start(false, {}));
    plug("keyboard-1", {.model = "ZRD-QT32", .serialNumber = "U1"});
    plug("keyboard-2", {.serialNumber = "U2"});
    attach();
    open();
    press("byUsb");
    press("next");
    // Nothing before the probe has returned.
    EXPECT_TRUE(rowLabels().empty());
    EXPECT_DOUBLE_EQ(opacity("connect"), 0.3);
    probeEnds();
    // Taken once the probe is over: the count that both CONNECTs below must leave unchanged.
    const int probeIdentities = requests(Operation::Identity);
    EXPECT_EQ(rowLabels(), (std::vector<QString>{"ZRD-QT32", "ZRD-QT52"}));
    EXPECT_DOUBLE_EQ(opacity("connect"), 0.3);
    review("usb_select");

    press("row.0");
    press("row.1");
    // Rows are exclusive. Choosing row 1 after row 0 moves the choice, and index 1 is the keyboard
    // with serial number U2.
    EXPECT_EQ(static_cast<ConnectionSelectPage*>(top())->model()->chosen(), 1u);
    press("row.1");  // the chosen row again keeps it
    EXPECT_EQ(static_cast<ConnectionSelectPage*>(top())->model()->chosen(), 1u);
    EXPECT_DOUBLE_EQ(opacity("connect"), 1.0);
    review("usb_select_chosen");

    press("connect");
    // Kept to check after back that the very same page object returns, not a rebuilt one.
    auto* list = static_cast<ConnectionSelectPage*>(top());
    runUntil([&] { return pageName() == "compact.connection.connected"; });
    EXPECT_EQ(connected(), (model::ConnectedInstrument{Instruments::qt52, "1.10", "U2", model::ConnectType::usb}));
    EXPECT_EQ(container.read(services::selectedInstrumentProvider),
              (model::SelectedInstrument{Instruments::qt52, "U2"}));
    // The connected page can appear before the keyboard is stored and the service has finished, so
    // both are awaited before the list and the events are checked.
    runUntil([&] { return !myKeyboardSerials().empty() && !service().connecting(); });
    EXPECT_EQ(myKeyboardSerials(), std::vector<std::string>{"U2"});
    // Adds one for each recorded event of that name. It is a lambda so that the same count can be
    // taken again after the second CONNECT.
    const auto saves = [&] {
        int count = 0;
        for (const auto& event : recordedEvents()) count += event["name"] == "saveConnectKeyboard";
        return count;
    };
    EXPECT_EQ(saves(), 1);
    review("usb_connected");

    // Back keeps rows and choice and starts no probe; CONNECT again adds no second entry. The
    // probe has asked the keyboard who it is: neither CONNECT asks again.
    press("back");
    EXPECT_EQ(top(), list);
    EXPECT_EQ(rowLabels(), (std::vector<QString>{"ZRD-QT32", "ZRD-QT52"}));
    EXPECT_EQ(list->model()->chosen(), 1u);
    EXPECT_EQ(requests(Operation::Identity), probeIdentities);
    press("connect");
    runUntil([&] { return pageName() == "compact.connection.connected" && !service().connecting(); });
    EXPECT_EQ(myKeyboardSerials(), std::vector<std::string>{"U2"});
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(requests(Operation::Identity), probeIdentities);
    // Writes out pending preferences so that the stored values read next are current.
    services::PreferenceStore::instance()->flush();
    EXPECT_EQ(storedPreferences()["selectedInstrument"], R"({"instrument":"qt52","serialNumber":"U2"})");

    press("done");
    EXPECT_FALSE(isOpen());
    // DONE closes only the sheet; the connection outlives it.
    EXPECT_TRUE(connected().has_value());
}

// Runs the shared endings of a connection attempt on the compact sheet. runEnding() comes from the
// base, and the overrides below translate its steps into this sheet's controls and page names.
class CompactConnectionEndingsTest : public desktop::testing::ConnectEndingsOn<CompactConnectionSheetTest> {
protected:
    // Stops one NEXT short of the list, so no probe has started yet.
    void openUsbPage() override {
        open();
        press("byUsb");
    }
    void pressNext() override { press("next"); }
    int listedRows() override { return static_cast<int>(rowLabels().size()); }
    // Chooses the second row, so at least two keyboards must be listed by then.
    void chooseAndConnect() override {
        press("row.1");
        press("connect");
    }
    bool doneShown() override { return pageName() == "compact.connection.connected"; }
    void closeDialog() override { press("close"); }
    bool dialogOpen() override { return isOpen(); }
    // With no alert open, part() gives null and tap() records a failure, so a missing alert does
    // not pass unnoticed.
    void closeAlert() override { tap(part<QAbstractButton>(layer("dialog.alert"), "popup.close")); }
    void pressOn(QWidget* over, const char* name) override { tap(part<QAbstractButton>(over, name)); }
};

TEST_P(CompactConnectionEndingsTest, EachEndingOfConnectSaysWhatItIsAndLeavesTheServiceAsItFoundIt) { runEnding(); }

// The four tables run the same test body. Their prefixes have to differ, as GoogleTest needs a
// distinct name for each instantiation of a suite.
INSTANTIATE_TEST_SUITE_P(Endings, CompactConnectionEndingsTest, ::testing::ValuesIn(desktop::testing::kConnectEndings),
                         desktop::testing::endingName);
INSTANTIATE_TEST_SUITE_P(Turns, CompactConnectionEndingsTest, ::testing::ValuesIn(desktop::testing::kTurnEndings),
                         desktop::testing::endingName);
INSTANTIATE_TEST_SUITE_P(Starts, CompactConnectionEndingsTest, ::testing::ValuesIn(desktop::testing::kStartedEndings),
                         desktop::testing::endingName);
INSTANTIATE_TEST_SUITE_P(Acted, CompactConnectionEndingsTest, ::testing::ValuesIn(desktop::testing::kActedEndings),
                         desktop::testing::endingName);

// The first-launch keyboard step on a root stack: its sheet's USB road connects the simulated
// keyboard, and the step then shows it saved, framed as connected by USB, with NEXT leading on.
TEST_F(CompactConnectionSheetTest, TheKeyboardStepShowsTheKeyboardTheFirstLaunchSheetConnected) {
    plug("keyboard-1", {.serialNumber = "F1"});
    attach();
    // Hides the placeholder from SetUp() so that the root stack gets the window's whole area.
    page->layout()->itemAt(0)->widget()->hide();
    auto* root = new PageStack;
    root->setRoot(true);
    page->layout()->addWidget(root);
    auto* step = static_cast<KeyboardStepPage*>(makeScreen(Screen::keyboardStep, container));
    root->push(step);
    // The test never calls open(): the step brings up the sheet itself, and the wait covers that
    // and the step's own loading.
    runUntil([&] { return isOpen() && !step->loading(); });
    EXPECT_EQ(pageName(), "compact.connectionSheet");
    EXPECT_FALSE(step->findChild<QWidget*>("compact.keyboardStep.tile"));
    press("byUsb");
    press("next");
    probeEnds();
    ASSERT_EQ(rowLabels(), std::vector<QString>{"ZRD-QT52"});
    press("row.0");
    press("connect");
    runUntil([&] { return pageName() == "compact.connection.connected"; });
    screenshots("connection_first_launch_usb_connected");
    press("done");
    EXPECT_FALSE(isOpen());
    // The tile is missing until the step has loaded the newly saved keyboard, so its appearance is
    // awaited rather than expected right after DONE.
    runUntil([&] { return !step->loading() && step->findChild<QWidget*>("compact.keyboardStep.tile"); });
    auto* tile = step->findChild<QWidget*>("compact.keyboardStep.tile");
    // The label joins the model name and the serial number with a hyphen: ZRD-QT52 and F1.
    EXPECT_EQ(tile->property("label").toString(), "ZRD-QT52-F1");
    EXPECT_EQ(tile->property("frame").toString(), "usb");
    EXPECT_DOUBLE_EQ(step->findChild<KeyboardStepNext*>("compact.keyboardStep.next")->opacity(), 1.0);
    // The connecting service may still be at work after DONE, so it is waited for before the final
    // pictures.
    runUntil([&] { return !service().connecting(); });
    closeAll();
    screenshots("first_launch_keyboard_connected");
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    screenshot(page.get(), "compact_first_launch_keyboard_connected_de", services::Brightness::dark);
    scope->setLocale(l10n::Locale("en"));
    engine::testing::drainEvents();
}

TEST_F(CompactConnectionSheetTest, NextAgainProbesAnewAndGivesTheConnectedKeyboardBack) {
    plug("keyboard-1", {.serialNumber = "R1"});
    attach();
    open();
    press("byUsb");
    press("next");
    probeEnds();
    press("row.0");
    press("connect");
    // Waits for the service as well as the page, so that the count taken next includes whatever
    // connecting itself asked.
    runUntil([&] { return pageName() == "compact.connection.connected" && !service().connecting(); });
    ASSERT_TRUE(connected());
    const int before = requests(Operation::Identity);
    // Stays true once set. A connection dropped and made again during the probe would be missed by
    // looking only at the state at the end.
    bool dropped = false;
    const auto drops = container.listen(services::connectedInstrumentProvider,
                                        [&](const auto& keyboard) { dropped = dropped || !keyboard; });
    // From the confirmation to the list, then from the list to the USB page.
    press("back");
    press("back");
    EXPECT_EQ(pageName(), "compact.connection.usb");
    press("next");
    // NEXT makes a fresh list without rows or choice, unlike back from the confirmation, which
    // returns to the old list with both.
    EXPECT_TRUE(rowLabels().empty());
    EXPECT_FALSE(static_cast<ConnectionSelectPage*>(top())->model()->chosen());
    probeEnds();
    EXPECT_EQ(rowLabels(), std::vector<QString>{"ZRD-QT52"});
    // The connected keyboard is listed from its connection: not asked again, never let go.
    EXPECT_EQ(requests(Operation::Identity), before);
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(connected().has_value());
}

// CONNECT never reports a connection that did not happen: the keyboard the probe listed has gone
// (its socket closed) by the time CONNECT opens it.
TEST_F(CompactConnectionSheetTest, AKeyboardGoneBeforeConnectShowsTheCodedAlertAndNoConfirmation) {
    plug("keyboard-1", {.serialNumber = "L1"});
    attach();
    open();
    press("byUsb");
    press("next");
    probeEnds();
    ASSERT_EQ(rowLabels().size(), 1u);
    press("row.0");
    // The row was listed by a probe that succeeded; erasing the server closes the socket only now,
    // so the failure falls on CONNECT itself.
    sockets_.servers.erase("keyboard-1");
    press("connect");
    auto* list = static_cast<ConnectionSelectPage*>(top());
    runUntil([&] { return layer("dialog.alert") != nullptr; });
    EXPECT_FALSE(connected());
    EXPECT_EQ(top(), list);
    // The page has stopped waiting for the attempt, so it is not left stuck behind the alert.
    EXPECT_FALSE(list->pending());
    // Nothing answered: the selection stays as it was.
    EXPECT_FALSE(container.read(services::selectedInstrumentProvider).has_value());
    auto* sub = part<QWidget>(layer("dialog.alert"), "popup.subMessage");
    ASSERT_NE(sub, nullptr);
    review("usb_not_connected");
    tap(part<QAbstractButton>(layer("dialog.alert"), "popup.close"));
    EXPECT_FALSE(layer("dialog.alert"));
    closeAll();
    // The attempt may outlast the sheet, so the service is brought to rest before the fixture is
    // taken down.
    runUntil([&] { return !service().connecting(); });
}

TEST_F(CompactConnectionSheetTest, AProbeEndingAfterTheSheetClosedTouchesNothing) {
    plug("keyboard-1", {.serialNumber = "P1"});
    attach();
    open();
    press("byUsb");
    press("next");
    // The probe has started; the sheet goes before it ends.
    runUntil([&] { return service().connecting(); });
    // Closes the dialog through its handle rather than the close button, while the probe is still
    // running.
    widgets::dialogHolding(top()).close();
    engine::testing::drainEvents();
    EXPECT_FALSE(isOpen());
    // Lets the probe run to its end with its page gone; its result must neither reach the
    // destroyed widgets nor connect anything.
    probeEnds();
    EXPECT_FALSE(connected());
}

// --- the connecting page ----------------------------------------------------------------------

class CompactConnectingPageTest : public CompactConnectionSheetTest {
protected:
    // Opens the sheet on the client page and pushes the connecting page by hand, with answer_ in
    // place of a real connection. The test thus decides when, and whether, the keyboard's identity
    // arrives, apart from the animation's phases.
    ConnectionConnectingPage* pushConnecting(ConnectionLook look = ConnectionLook::menu) {
        open(look);
        press("byWiFi");
        auto* connecting = new ConnectionConnectingPage(container, look, answer_.task());
        stack()->push(connecting, RouteKind::slideIn);
        return connecting;
    }
    // Gives no value both when the animation is gone and when it is hidden, so comparing the
    // result with a phase also checks that it can be seen.
    static std::optional<Phase> shownAnimation(ConnectionConnectingPage* page) {
        auto* animation = page->animation();
        if (!animation || !animation->isVisible()) return std::nullopt;
        return animation->phase();
    }

    services::Completer<bool> answer_;
};

TEST_F(CompactConnectingPageTest, EachPhaseWaitsForItsOwnLoadAndDoneForTheIdentity) {
    attach();
    auto* connecting = pushConnecting();
    EXPECT_EQ(shownAnimation(connecting), Phase::start);
    EXPECT_EQ(control<ConnectionStripButton>("done")->label(), "DONE");
    EXPECT_DOUBLE_EQ(opacity("done"), 0.2);
    review("wifi_start");
    // The loads are reported on the event loop; the waits run on the services' clock only.
    const struct {
        // The steps come in pairs, one a millisecond short of a phase's end and one reaching it:
        // 979 + 1 for the start, 2999 + 1 for the loop, 1799 + 1 for the end. A wait that is too
        // short or too long fails one of the two.
        milliseconds wait;
        Phase shown;
        const char* label;
    } steps[] = {
        {milliseconds(979), Phase::start, "DONE"},  {milliseconds(1), Phase::loop, "INSTALL"},
        {milliseconds(2999), Phase::loop, "INSTALL"}, {milliseconds(1), Phase::end, "INSTALL"},
        {milliseconds(1799), Phase::end, "INSTALL"},  {milliseconds(1), Phase::complete, "DONE"},
    };
    for (const auto& step : steps) {
        // Runs the event loop before the clock moves, because a phase's wait begins only when its
        // load is reported. Otherwise the time would pass before there was a wait to use it up.
        engine::testing::drainEvents();
        press("done");  // dimmed: nothing
        ASSERT_TRUE(isOpen());
        advance(step.wait);
        engine::testing::drainEvents();
        EXPECT_EQ(connecting->phases()->phase(), step.shown) << step.wait.count();
        EXPECT_EQ(control<ConnectionStripButton>("done")->label(), step.label);
        // At complete there is no animation left to compare; its absence is checked after the
        // loop.
        if (step.shown != Phase::complete) {
            EXPECT_EQ(shownAnimation(connecting), step.shown);
        }
        // Two steps show the loop, and the 1 millisecond one is where it first appears, so it is
        // pictured once.
        if (step.shown == Phase::loop && step.wait == milliseconds(1)) review("wifi_loop");
    }
    EXPECT_EQ(connecting->animation(), nullptr);
    // The phases are over, the identity not yet: DONE waits.
    EXPECT_DOUBLE_EQ(opacity("done"), 0.2);
    press("done");
    EXPECT_TRUE(isOpen());
    // With the phases over, the identity is the last thing missing, and its arrival enables DONE.
    answer_.complete(true);
    engine::testing::drainEvents();
    EXPECT_DOUBLE_EQ(opacity("done"), 1.0);
    review("wifi_complete");
    press("done");
    EXPECT_FALSE(isOpen());
}

TEST_F(CompactConnectingPageTest, AnUnansweredConnectionShowsTheAlertInsteadOfDone) {
    attach();
    auto* connecting = pushConnecting(ConnectionLook::firstLaunch);
    // The same three waits in whole steps. The events before each step start its wait, and those
    // after it show the next phase.
    for (const auto length : {milliseconds(980), milliseconds(3000), milliseconds(1800)}) {
        engine::testing::drainEvents();
        advance(length);
        engine::testing::drainEvents();
    }
    ASSERT_EQ(connecting->phases()->phase(), Phase::complete);
    // The phases have run to their end, so only the answer decides: false brings the alert and
    // leaves DONE without effect.
    answer_.complete(false);
    engine::testing::drainEvents();
    ASSERT_TRUE(layer("dialog.alert"));
    tap(part<QAbstractButton>(layer("dialog.alert"), "popup.close"));
    review("first_launch_wifi_failed");
    press("done");
    EXPECT_TRUE(isOpen());  // no completion
    press("back");
    EXPECT_EQ(pageName(), "compact.connection.client");
}

TEST_F(CompactConnectingPageTest, AWaitEndingAfterBackOrCloseChangesNothing) {
    attach();
    for (const QString& exit : {QStringLiteral("back"), QStringLiteral("close")}) {
        auto* connecting = pushConnecting();
        // Taken while the page exists, because the phase is read after back or close has removed
        // the page.
        const auto phases = connecting->phases();
        engine::testing::drainEvents();  // the start animation has loaded: its wait runs
        // Stops in the middle of the start phase's 980, with 480 still to run.
        advance(milliseconds(500));
        press(exit);
        engine::testing::drainEvents();
        // Far more than the 480 left, so a wait that outlived the page would have moved the phase
        // on from start.
        advance(milliseconds(10000));
        engine::testing::drainEvents();
        EXPECT_EQ(phases->phase(), Phase::start) << exit.toStdString();
        // After back the sheet is still open on the client page; closing it lets the next pass
        // open a new one.
        closeAll();
    }
}

}  // namespace
}  // namespace app::compact
