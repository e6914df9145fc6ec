// The connection dialog against the real native side, with simulated keyboards behind the
// simulator's MIDI sockets as USB MIDI devices: the list page's logic directly, the Wi-Fi phases
// in virtual time, and the dialog driven through its buttons on the offscreen platform.

#include <QAbstractButton>

#include "app/desktop/connection_dialog.h"
#include "app/desktop/connection_dialog_model.h"
#include "app/desktop/tests/connection_endings.h"
#include "app/desktop/tests/connection_test.h"
#include "app/model/instruments.h"
#include "app/widgets/popups.h"

namespace app::desktop {
namespace {

using namespace testing;
using model::ConnectType;
using model::Instruments;
using Phase = WifiConnectingPhases::Phase;

TEST(ConnectionRules, IdentityLimitIsTheProbesLimit) {
    EXPECT_EQ(identityLimit(ConnectionRoad::usb), milliseconds(4000));
    EXPECT_EQ(identityLimit(ConnectionRoad::wifi), milliseconds(10100));
}

TEST(ConnectionRules, DoneOnlyInTheCompletePhaseAfterTheKeyboardReported) {
    struct Case {
        Phase phase;
        std::optional<bool> connected;
        WifiDoneState state;
    };
    const Case cases[] = {
        {Phase::start, true, WifiDoneState::waiting},   {Phase::loop, false, WifiDoneState::waiting},
        {Phase::end, true, WifiDoneState::waiting},     {Phase::complete, std::nullopt, WifiDoneState::waiting},
        {Phase::complete, true, WifiDoneState::done},   {Phase::complete, false, WifiDoneState::failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wifiDoneState(c.phase, c.connected), c.state) << int(c.phase) << " " << c.connected.has_value();
}

class IdentityWaitTest : public services::testing::ServicesTest {
protected:
    void report(const std::string& modelName, const std::string& serialNumber) {
        container.notifier(services::modelNameResponseProvider)->set(modelName);
        container.notifier(services::deviceModelSerialNumberProvider)->set(serialNumber);
    }
};

TEST_F(IdentityWaitTest, TrueOnTheKeyboardsReportAndFalseAtTheLimit) {
    auto reported = waitForIdentity(container, "ZRD-QT52", "1234", milliseconds(4000));
    report("ZRD-QT52", "1234");
    auto silent = waitForIdentity(container, "ZRD-QT52", "5678", milliseconds(4000));
    advance(milliseconds(3999));
    EXPECT_TRUE(reported.isDone() && reported.result());
    EXPECT_FALSE(silent.isDone());
    advance(milliseconds(1));
    ASSERT_TRUE(silent.isDone());
    EXPECT_FALSE(silent.result());
}

// A wait that nothing can answer any more (the clock of its time-out went with the time-out
// unfired, and no report comes) ends instead of lasting for ever.
TEST_F(IdentityWaitTest, EndsAsAbandonedWhenItsTimeOutIsDroppedUnfired) {
    auto droppedClock = std::make_shared<engine::testing::ManualScheduler>();
    services::setScheduler(droppedClock);
    auto waiting = waitForIdentity(container, "ZRD-QT52", "1234", milliseconds(4000));
    services::setScheduler(clock);
    droppedClock.reset();
    engine::testing::drainEvents();

    ASSERT_TRUE(waiting.isDone());
    EXPECT_THROW(waiting.result(), services::TaskAbandoned);
}

class WifiPhasesTest : public services::testing::ServicesTest {
protected:
    std::shared_ptr<WifiConnectingPhases> phases =
        WifiConnectingPhases::create([this] { ++changes; });
    int changes = 0;
    void pass(milliseconds time) {
        advance(time);
        engine::testing::drainEvents();
    }
};

TEST_F(WifiPhasesTest, EachPhaseRunsItsLengthFromItsAnimationsLoad) {
    struct Step {
        std::optional<Phase> loaded;  // the load reported before the wait
        milliseconds wait;
        Phase shown;
    };
    const Step steps[] = {
        {std::nullopt, milliseconds(60000), Phase::start},  // nothing loaded: no timer
        {Phase::loop, milliseconds(5000), Phase::start},    // another phase's load counts nothing
        {Phase::start, milliseconds(979), Phase::start},
        {Phase::start, milliseconds(1), Phase::loop},       // a second load starts no second timer
        {std::nullopt, milliseconds(60000), Phase::loop},
        {Phase::loop, milliseconds(2999), Phase::loop},
        {std::nullopt, milliseconds(1), Phase::end},
        {Phase::end, milliseconds(1799), Phase::end},
        {std::nullopt, milliseconds(1), Phase::complete},
    };
    for (const auto& step : steps) {
        if (step.loaded) phases->animationLoaded(*step.loaded);
        pass(step.wait);
        EXPECT_EQ(phases->phase(), step.shown) << step.wait.count();
    }
    EXPECT_EQ(changes, 3);
}

TEST_F(WifiPhasesTest, ATimerDueAfterTheCloseLeavesThePageAlone) {
    phases->animationLoaded(Phase::start);
    pass(milliseconds(500));
    phases->close();
    pass(milliseconds(2000));
    EXPECT_EQ(phases->phase(), Phase::start);
    phases->animationLoaded(Phase::start);
    pass(milliseconds(2000));
    EXPECT_EQ(changes, 0);
    // Gone altogether while a timer runs: nothing is touched when it falls due.
    auto other = WifiConnectingPhases::create([this] { ++changes; });
    other->animationLoaded(Phase::start);
    other.reset();
    pass(milliseconds(2000));
    EXPECT_EQ(changes, 0);
}

class UsbConnectionTest : public ConnectionTest {
protected:
    std::shared_ptr<ConnectionSelectModel> model() {
        return ConnectionSelectModel::create(ConnectionRoad::usb, container, service(), [] {});
    }
    static std::vector<std::string> serials(const ConnectionSelectModel& list) {
        std::vector<std::string> result;
        for (const auto& device : list.found()) result.push_back(device.serialNumber);
        return result;
    }
};

TEST_F(UsbConnectionTest, ConnectConnectsTheChosenOfTwoSameModelKeyboards) {
    plug("keyboard-1", {.serialNumber = "A1"});
    plug("keyboard-2", {.serialNumber = "A2"});
    attach();
    const auto list = model();
    run(list->probe());
    ASSERT_EQ(serials(*list), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(list->found()[0].modelName, list->found()[1].modelName);
    EXPECT_FALSE(list->canConnect());
    EXPECT_FALSE(run(list->connect()));  // no row chosen: nothing happens
    EXPECT_FALSE(connected());

    list->choose(1);
    EXPECT_TRUE(run(list->connect()));
    EXPECT_EQ(midi_->currentDevice()->id, "keyboard-2");
    EXPECT_EQ(connected(), (model::ConnectedInstrument{Instruments::qt52, "1.10", "A2", ConnectType::usb}));
    EXPECT_EQ(container.read(services::selectedInstrumentProvider),
              (model::SelectedInstrument{Instruments::qt52, "A2"}));
    runUntil([&] { return !myKeyboardSerials().empty(); });
    EXPECT_EQ(myKeyboardSerials(), std::vector<std::string>{"A2"});

    // CONNECT again (back from the confirmation): the keyboard connected already is neither
    // opened nor asked again, and the user's keyboards keep one entry.
    const int identities = keyboard("keyboard-2").requestCount(Operation::Identity);
    EXPECT_TRUE(run(list->connect()));
    EXPECT_EQ(keyboard("keyboard-2").requestCount(Operation::Identity), identities);
    runUntil([&] { return !service().connecting(); });
    EXPECT_EQ(myKeyboardSerials(), std::vector<std::string>{"A2"});
    services::PreferenceStore::instance()->flush();
    EXPECT_EQ(storedPreferences()["selectedInstrument"], R"({"instrument":"qt52","serialNumber":"A2"})");
    EXPECT_EQ(keyboard("keyboard-1").requestCount(Operation::Listing), 0);
}

// CONNECT never reports a connection that did not happen: the keyboard the probe listed has gone
// (its socket closed) by the time CONNECT opens it.
TEST_F(UsbConnectionTest, AKeyboardGoneBeforeConnectLeavesTheConnectedKeyboardNone) {
    plug("keyboard-1", {.serialNumber = "L1"});
    attach();
    const auto list = model();
    run(list->probe());
    ASSERT_EQ(list->found().size(), 1u);
    list->choose(0);
    sockets_.servers.erase("keyboard-1");
    EXPECT_FALSE(run(list->connect()));
    EXPECT_FALSE(connected());
    EXPECT_FALSE(midi_->currentDevice().has_value());
    // Nothing answered: the selection and the user's keyboards stay as they were.
    EXPECT_FALSE(container.read(services::selectedInstrumentProvider).has_value());
    EXPECT_TRUE(myKeyboardSerials().empty());
}

// --- the dialog on the window -------------------------------------------------------------------

class ConnectionDialogTest : public UsbConnectionTest {
protected:
    QWidget* dialog() const { return layer("dialog.connection"); }
    ConnectionDialog* frame() const { return part<ConnectionDialog>(dialog(), "connection"); }
    QString pageName() const { return frame() ? frame()->currentPage()->objectName() : QString(); }
    template <class W = QAbstractButton>
    W* control(const QString& name) const {
        return frame() ? frame()->currentPage()->findChild<W*>("connection." + name) : nullptr;
    }
    void press(const QString& name) { click(control(name)); }
    // Saves the window in both modes and in German, ending in dark English.
    void review(const QString& name) {
        screenshots("desktop_connection_" + name);
        scope->setLocale(l10n::Locale("de"));
        engine::testing::drainEvents();
        screenshot(page.get(), "desktop_connection_" + name + "_de", services::Brightness::dark);
        scope->setLocale(l10n::Locale("en"));
        engine::testing::drainEvents();
    }
    // The list page's probe has run to its end.
    void probeEnds() {
        runUntil([&] { return !service().connecting(); });
        advance(milliseconds(1000));
        engine::testing::drainEvents();
    }
    int identityRequests() {
        int count = 0;
        for (auto& [id, simulated] : sockets_.keyboards) count += simulated->requestCount(Operation::Identity);
        return count;
    }
};

TEST_F(ConnectionDialogTest, UsbRoadFromNextToDone) {
    plug("keyboard-1", {.serialNumber = "U1"});
    plug("keyboard-2", {.serialNumber = "U2"});
    attach();
    openConnectionDialog(page.get(), container, ConnectionVariant::ordinary, {nullptr, &service()});
    ASSERT_TRUE(dialog());
    EXPECT_EQ(pageName(), "connection.first");
    review("first");
    press("byUsb");
    EXPECT_EQ(pageName(), "connection.usb");
    review("usb");
    press("next");
    EXPECT_EQ(pageName(), "connection.usbSelect");
    probeEnds();
    ASSERT_TRUE(control("row.0"));
    ASSERT_TRUE(control("row.1"));
    EXPECT_FALSE(control("row.2"));
    // CONNECT does nothing until a row is chosen.
    press("connect");
    EXPECT_EQ(pageName(), "connection.usbSelect");
    review("usb_select");

    // Back and NEXT probe again.
    const int before = identityRequests();
    press("back");
    press("next");
    probeEnds();
    EXPECT_EQ(identityRequests(), before + 2);

    press("row.1");
    press("connect");
    EXPECT_EQ(pageName(), "connection.connected");
    runUntil([&] { return connected().has_value(); });
    engine::testing::drainEvents();
    EXPECT_EQ(connected()->serialNumber, "U2");
    // While the keyboard's lists load under the connecting veil the page waits, DONE faint; the
    // check mark and DONE come once the veil has gone, never under its spinner.
    runUntil([&] { return service().connecting(); });
    EXPECT_TRUE(control<QWidget>("waiting")->isVisible());
    EXPECT_FALSE(control<QWidget>("complete")->isVisible());
    runUntil([&] { return !service().connecting(); });
    EXPECT_FALSE(control<QWidget>("complete")->isVisible());
    press("done");
    EXPECT_TRUE(dialog());
    // Once the veil's closing second after the last connecting turn has passed.
    runUntil([&] { return control<QWidget>("complete")->isVisible(); });
    EXPECT_FALSE(control<QWidget>("waiting")->isVisible());
    review("connected");
    press("done");
    EXPECT_FALSE(dialog());
}

TEST_F(ConnectionDialogTest, AKeyboardGoneBeforeConnectShowsTheCodedAlertInsteadOfDone) {
    plug("keyboard-1", {.serialNumber = "S1"});
    attach();
    openConnectionDialog(page.get(), container, ConnectionVariant::ordinary, {nullptr, &service()});
    press("byUsb");
    press("next");
    probeEnds();
    press("row.0");
    sockets_.servers.erase("keyboard-1");
    press("connect");
    runUntil([&] { return layer("dialog.alert") != nullptr; });
    EXPECT_FALSE(connected());
    EXPECT_EQ(part<QWidget>(layer("dialog.alert"), "popup.subMessage") != nullptr, true);
    screenshots("desktop_connection_not_connected");
    click(part<QAbstractButton>(layer("dialog.alert"), "popup.close"));
    // DONE stays without effect; back leads to the list again.
    press("done");
    EXPECT_EQ(pageName(), "connection.connected");
    press("back");
    EXPECT_EQ(pageName(), "connection.usbSelect");
}

class ConnectionDialogEndingsTest : public ConnectEndingsOn<ConnectionDialogTest> {
protected:
    // The process's connecting service, as the demo switch's DISCONNECT reaches it.
    services::ConnectingService& service() override { return services::connectingService(); }
    void openUsbPage() override {
        openConnectionDialog(page.get(), container, ConnectionVariant::ordinary, {nullptr, &service()});
        press("byUsb");
    }
    void pressNext() override { press("next"); }
    int listedRows() override {
        int rows = 0;
        while (control("row." + QString::number(rows))) ++rows;
        return rows;
    }
    void chooseAndConnect() override {
        press("row.1");
        press("connect");
        EXPECT_EQ(pageName(), "connection.connected");
    }
    bool doneShown() override {
        auto* complete = control<QWidget>("complete");
        return pageName() == "connection.connected" && complete && complete->isVisible();
    }
    void closeDialog() override { press("close"); }
    bool dialogOpen() override { return dialog() != nullptr; }
    void closeAlert() override { click(part<QAbstractButton>(layer("dialog.alert"), "popup.close")); }
    void pressOn(QWidget* over, const char* name) override { click(part<QAbstractButton>(over, name)); }
};

TEST_P(ConnectionDialogEndingsTest, EachEndingOfConnectSaysWhatItIsAndLeavesTheServiceAsItFoundIt) { runEnding(); }

INSTANTIATE_TEST_SUITE_P(Endings, ConnectionDialogEndingsTest, ::testing::ValuesIn(kConnectEndings), endingName);
INSTANTIATE_TEST_SUITE_P(Turns, ConnectionDialogEndingsTest, ::testing::ValuesIn(kTurnEndings), endingName);
INSTANTIATE_TEST_SUITE_P(Starts, ConnectionDialogEndingsTest, ::testing::ValuesIn(kStartedEndings), endingName);
INSTANTIATE_TEST_SUITE_P(Acted, ConnectionDialogEndingsTest, ::testing::ValuesIn(kActedEndings), endingName);

TEST_F(ConnectionDialogTest, ClicksOutsideCloseOnlyTheOrdinaryDialog) {
    attach();
    openConnectionDialog(page.get(), container, ConnectionVariant::ordinary, {nullptr, &service()});
    press("byWiFi");
    EXPECT_EQ(pageName(), "connection.client");
    review("client");
    clickOutside(dialog());
    EXPECT_FALSE(dialog());
    // The action the cards' CONNECT YOUR KEYBOARD runs opens the ordinary dialog at its start.
    connectKeyboardAction(container)(page.get());
    ASSERT_TRUE(dialog());
    EXPECT_EQ(pageName(), "connection.first");
    EXPECT_TRUE(control("close"));
    press("close");
    EXPECT_FALSE(dialog());

    openConnectionDialog(page.get(), container, ConnectionVariant::firstLaunch, {nullptr, &service()});
    clickOutside(dialog());
    ASSERT_TRUE(dialog());
    EXPECT_FALSE(control("close"));  // the first page of the first-launch dialog has none
    press("byWiFi");
    press("close");
    EXPECT_FALSE(dialog());
}

TEST_F(ConnectionDialogTest, SkipSetupShowsTheDemoAlertWhoseOkKeepsTheSelection) {
    attach();
    ASSERT_TRUE(services::analytics().start(false, {}));
    const model::SelectedInstrument earlier{Instruments::corvane2, "C9"};
    container.notifier(services::selectedInstrumentProvider)->setValue(earlier, false);
    int interests = 0;
    openConnectionDialog(page.get(), container, ConnectionVariant::firstLaunch,
                         {[&](QWidget*) { ++interests; }, &service()});
    review("first_launch");
    press("skipSetup");
    EXPECT_EQ(pageName(), "connection.demoAlert");
    ASSERT_FALSE(recordedEvents().empty());
    EXPECT_EQ(recordedEvents().back()["name"], "setDemoModeFirstLaunchPC_noParam");
    review("demo_alert");
    press("ok");
    EXPECT_EQ(interests, 1);
    EXPECT_TRUE(dialog());  // it stays beneath the next step
    EXPECT_EQ(container.read(services::selectedInstrumentProvider), earlier);
    press("connectMyKeyboard");
    EXPECT_EQ(pageName(), "connection.first");
    EXPECT_EQ(frame()->depth(), 1);
}

}  // namespace
}  // namespace app::desktop
