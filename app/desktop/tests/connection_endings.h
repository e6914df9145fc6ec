#pragma once

// Every way a user's turn can end (CONNECT, the probe of NEXT, a switch by a keyboard's tile and
// OK, DISCONNECT by the demo switch), as one table for the connection dialog and the compact
// sheet, against simulated keyboards behind the simulator's MIDI sockets: a stored keyboard
// (selected, not yet connected, its automatic connection waiting its lead) and the keyboard the
// user chooses. Each row checks what the page shows (the check mark and DONE only with the chosen
// keyboard connected, otherwise the failure's words), what the selection and the user's keyboards
// hold, that the connecting veil goes, and that the automatic connection the user's turns stopped
// connects the stored keyboard once the dialog has closed, when it is still the selected one.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScopeGuard>

#include "app/desktop/menu_page.h"
#include "app/desktop/my_keyboards_page.h"
#include "app/desktop/tests/connection_test.h"
#include "app/widgets/popups.h"
#include "app/widgets/tests/window_acts.h"

namespace app::desktop::testing {

enum class Ending {
    right,
    goneBeforeIdentityRequest,  // unplugged while the native side's first question is held
    goneInPause,                // unplugged in the native side's pause before the identity request
    goneInIdentityExchange,     // unplugged while its identity reply is held
    goneInLists,                // unplugged while its first drive list is unanswered
    unanswered,                 // its identity reply never comes
    closedByUser,               // the dialog closed right after CONNECT or NEXT; CANCEL of a switch
    // DISCONNECT only: the turn asked while the stored keyboard's automatic connection waits its
    // lead, or while its identity reply is held; the stored keyboard unplugged in the turn of
    // DISCONNECT.
    inAutomaticLead,
    inAutomaticIdentity,
    goneAtTurn,
};

// The user's turn a row ends.
enum class Road {
    connect,     // CONNECT of the chosen keyboard after the probe
    probe,       // NEXT on the BY USB page: the probe lists what answered
    switching,   // the chosen keyboard's tile (it is among the user's keyboards), then OK
    disconnect,  // the demo switch turned on (the stored keyboard connected, or being connected)
};

// How the turn began.
enum class Start {
    storedWaiting,    // the stored keyboard selected, not yet connected: its automatic connection waits its lead
    storedConnected,  // the stored keyboard selected and connected
    demo,             // demo mode: the stored keyboard kept aside, nothing selected
    none,             // no keyboard stored (the stored one's keyboard is on the cable all the same)
};

// What the user does to the window right after CONNECT, while the turn runs.
enum class TurnAct { none, resize, minimiseAndRestore, language };

struct ConnectEnding {
    const char* name;
    Ending ending;
    // The chosen keyboard swapped for another (serial N3, firmware 1.20) at its port after the
    // probe, heard as an attach in the turn of CONNECT: CONNECT asks it who it is.
    bool swapped;
    Road road = Road::connect;
    Start start = Start::storedWaiting;
    TurnAct act = TurnAct::none;
};

inline void PrintTo(const ConnectEnding& ending, std::ostream* out) { *out << ending.name; }

inline const ConnectEnding kConnectEndings[] = {
    {"right", Ending::right, false},
    {"rightSwapped", Ending::right, true},
    {"goneBeforeIdentityRequest", Ending::goneBeforeIdentityRequest, true},
    {"goneInPause", Ending::goneInPause, true},
    {"goneInIdentityExchange", Ending::goneInIdentityExchange, true},
    {"goneInLists", Ending::goneInLists, false},
    {"goneInListsSwapped", Ending::goneInLists, true},
    {"unanswered", Ending::unanswered, true},
    {"closedByUser", Ending::closedByUser, false},
};

// The other turns of the user. A probe and a switch ask the chosen keyboard (the second listed);
// DISCONNECT lets the stored keyboard go.
inline const ConnectEnding kTurnEndings[] = {
    {"probeRight", Ending::right, false, Road::probe},
    {"probeGoneBeforeIdentityRequest", Ending::goneBeforeIdentityRequest, false, Road::probe},
    {"probeGoneInPause", Ending::goneInPause, false, Road::probe},
    {"probeGoneInIdentityExchange", Ending::goneInIdentityExchange, false, Road::probe},
    {"probeUnanswered", Ending::unanswered, false, Road::probe},
    {"probeClosedByUser", Ending::closedByUser, false, Road::probe},
    {"switchRight", Ending::right, false, Road::switching},
    {"switchGoneBeforeIdentityRequest", Ending::goneBeforeIdentityRequest, false, Road::switching},
    {"switchGoneInPause", Ending::goneInPause, false, Road::switching},
    {"switchGoneInIdentityExchange", Ending::goneInIdentityExchange, false, Road::switching},
    {"switchGoneInLists", Ending::goneInLists, false, Road::switching},
    {"switchUnanswered", Ending::unanswered, false, Road::switching},
    {"switchCancelled", Ending::closedByUser, false, Road::switching},
    {"disconnectRight", Ending::right, false, Road::disconnect},
    {"disconnectInAutomaticLead", Ending::inAutomaticLead, false, Road::disconnect},
    {"disconnectInAutomaticIdentity", Ending::inAutomaticIdentity, false, Road::disconnect},
    {"disconnectGoneAtTurn", Ending::goneAtTurn, false, Road::disconnect},
};

// CONNECT while the user resizes the window, minimises and restores it or switches the language
// and back, at once or while the chosen keyboard's first drive list is held: the turn ends as it
// would have, told on the dialog that stands still.
inline const ConnectEnding kActedEndings[] = {
    {"rightResized", Ending::right, false, Road::connect, Start::storedWaiting, TurnAct::resize},
    {"rightMinimisedAndRestored", Ending::right, false, Road::connect, Start::storedWaiting,
     TurnAct::minimiseAndRestore},
    {"rightLanguage", Ending::right, false, Road::connect, Start::storedWaiting, TurnAct::language},
    {"goneInListsResized", Ending::goneInLists, false, Road::connect, Start::storedWaiting,
     TurnAct::resize},
    {"goneInListsMinimisedAndRestored", Ending::goneInLists, false, Road::connect,
     Start::storedWaiting, TurnAct::minimiseAndRestore},
    {"goneInListsLanguage", Ending::goneInLists, false, Road::connect, Start::storedWaiting,
     TurnAct::language},
};

// Every ending of each turn from the other starts: the stored keyboard connected, demo mode, no
// keyboard stored. A CONNECT that fails gives back what the user had, the keyboard connected
// before it too.
#define CRATELOOM_STARTED_ENDINGS(start, Start)                                                          \
    {#start "Right", Ending::right, false, Road::connect, Start},                                        \
    {#start "RightSwapped", Ending::right, true, Road::connect, Start},                                  \
    {#start "GoneBeforeIdentityRequest", Ending::goneBeforeIdentityRequest, true, Road::connect, Start}, \
    {#start "GoneInPause", Ending::goneInPause, true, Road::connect, Start},                             \
    {#start "GoneInIdentityExchange", Ending::goneInIdentityExchange, true, Road::connect, Start},       \
    {#start "GoneInLists", Ending::goneInLists, false, Road::connect, Start},                            \
    {#start "Unanswered", Ending::unanswered, true, Road::connect, Start},                               \
    {#start "ClosedByUser", Ending::closedByUser, false, Road::connect, Start},                          \
    {#start "ProbeRight", Ending::right, false, Road::probe, Start},                                     \
    {#start "ProbeGoneInIdentityExchange", Ending::goneInIdentityExchange, false, Road::probe, Start},   \
    {#start "ProbeUnanswered", Ending::unanswered, false, Road::probe, Start},                           \
    {#start "SwitchRight", Ending::right, false, Road::switching, Start},                                \
    {#start "SwitchGoneInIdentityExchange", Ending::goneInIdentityExchange, false, Road::switching, Start}, \
    {#start "SwitchUnanswered", Ending::unanswered, false, Road::switching, Start},                      \
    {#start "SwitchCancelled", Ending::closedByUser, false, Road::switching, Start},                     \
    {#start "DisconnectRight", Ending::right, false, Road::disconnect, Start}

inline const ConnectEnding kStartedEndings[] = {
    CRATELOOM_STARTED_ENDINGS(storedConnected, Start::storedConnected),
    CRATELOOM_STARTED_ENDINGS(demo, Start::demo),
    CRATELOOM_STARTED_ENDINGS(none, Start::none),
};
#undef CRATELOOM_STARTED_ENDINGS

inline std::string endingName(const ::testing::TestParamInfo<ConnectEnding>& info) { return info.param.name; }

// `Base` is a layout's connection fixture (ConnectionTestOn); the layout gives the hooks.
template <class Base>
class ConnectEndingsOn : public Base, public ::testing::WithParamInterface<ConnectEnding> {
protected:
    // ADD KEYBOARD > BY USB.
    virtual void openUsbPage() = 0;
    // NEXT there.
    virtual void pressNext() = 0;
    // The rows the probe listed.
    virtual int listedRows() = 0;
    // ADD KEYBOARD > BY USB > NEXT, until the probe's rows show.
    void openList() {
        openUsbPage();
        pressNext();
        this->probeEnds();
        ASSERT_EQ(listedRows(), 2);
    }
    // The row of the chosen keyboard (the second listed), then CONNECT.
    virtual void chooseAndConnect() = 0;
    virtual bool doneShown() = 0;
    // Closes the dialog or sheet with its close control.
    virtual void closeDialog() = 0;
    virtual bool dialogOpen() = 0;
    // Closes the alert shown with its close control.
    virtual void closeAlert() = 0;
    // Presses the control `name` on the layer `over` (the switch's question).
    virtual void pressOn(QWidget* over, const char* name) = 0;

    QWidget* alert() const { return this->layer("dialog.alert"); }
    QString alertWords() const {
        QStringList words;
        for (const char* name : {"popup.message", "popup.subMessage"}) {
            if (auto* text = dynamic_cast<widgets::ParagraphText*>(this->template part<QWidget>(alert(), name)))
                words << text->text();
        }
        return words.join(" / ");
    }
    bool veiled() const { return !this->recording->turns.empty() && this->recording->turns.back(); }
    std::optional<std::string> selectedSerial() {
        const auto selection = this->container.read(services::selectedInstrumentProvider);
        return selection ? std::optional(selection->serialNumber) : std::nullopt;
    }
    bool mine(const std::string& serial) {
        const auto serials = this->myKeyboardSerials();
        return std::find(serials.begin(), serials.end(), serial) != serials.end();
    }

    // The chosen keyboard's answers the ending needs, from its next request on.
    static void scriptEnding(crateloom::tools::KeyboardSimulator& chosen, Ending ending) {
        switch (ending) {
            case Ending::goneBeforeIdentityRequest:
                chosen.script(Operation::MsdModeOff, Behaviour::withheld());
                break;
            case Ending::goneInIdentityExchange:
                chosen.script(Operation::Identity, Behaviour::withheld());
                break;
            case Ending::unanswered:
                chosen.script(Operation::Identity, Behaviour::withheld(), crateloom::tools::Calls::Every);
                break;
            case Ending::goneInLists:
                chosen.script(Operation::DriveList, Behaviour::withheld());
                break;
            default:
                break;
        }
    }
    // Whether the keyboard has been asked `operation` again since this call.
    static std::function<bool()> askedAgain(crateloom::tools::KeyboardSimulator& chosen, Operation operation) {
        const int before = chosen.requestCount(operation);
        return [&chosen, operation, before] { return chosen.requestCount(operation) > before; };
    }

    // The user's act on the window while the turn runs; the dialog stands through it.
    void actOnWindow(TurnAct act) {
        if (act == TurnAct::none) return;
        EXPECT_TRUE(veiled()) << "the turn had ended before the act";
        switch (act) {
            case TurnAct::resize:
                widgets::testing::resizeWindowBy(this->page.get(), {120, -60});
                break;
            case TurnAct::minimiseAndRestore:
                widgets::testing::minimiseAndRestore(this->page.get());
                break;
            case TurnAct::language:
                widgets::testing::switchLanguageAndBack(*this->scope);
                break;
            case TurnAct::none:
                break;
        }
        engine::testing::drainEvents();
        EXPECT_TRUE(dialogOpen());
    }

    // Virtual time moved on until `done`; a failure naming `what` when it never comes.
    bool until(const char* what, const std::function<bool()>& done, milliseconds limit = milliseconds(60000)) {
        try {
            this->runUntil(done, limit);
            return true;
        } catch (const std::runtime_error&) {
            const auto now = this->connected();
            ADD_FAILURE() << what << " never came; connected " << (now ? now->serialNumber : "none") << ", selected "
                          << selectedSerial().value_or("none") << ", alert " << alertWords().toStdString()
                          << ", connecting " << this->service().connecting();
            return false;
        }
    }

    void runEnding() {
        const ConnectEnding& c = GetParam();
        if (c.start != Start::storedWaiting) return runStartedEnding();
        if (c.road != Road::connect) return runTurnEnding();
        this->plug("keyboard-1", {.serialNumber = "S1"});
        auto& chosen = this->plug("keyboard-2", {.model = "ZRD-QT32", .serialNumber = "N2"});
        this->container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "S1"}, false);
        this->attach();
        // The start's automatic connection, waiting its lead when the user opens the list.
        services::detach(this->service().autoConnectInstrument());
        openList();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_FALSE(this->connected());

        // The socket the swap replaced goes once the keyboards are unplugged.
        std::unique_ptr<crateloom::tools::MidiSocketServer> replaced;
        const auto unplugged = qScopeGuard([&] {
            if (!replaced) return;
            this->sockets_.unplugAll();
            replaced.reset();
        });
        std::string serial = "N2";
        if (c.swapped) {
            chosen.setIdentity("N3", "1.20");
            serial = "N3";
            this->container.notifier(services::usbConnectedProvider)->set(false);
            replaced = this->sockets_.replaceSocket("keyboard-2", {});
            // Heard in real time: the automatic connection it starts still waits its 200 ms.
            ASSERT_TRUE(waitUntil([&] { return this->container.read(services::usbConnectedProvider); }));
        }
        scriptEnding(chosen, c.ending);
        const auto unplug = [&] { this->sockets_.servers.erase("keyboard-2"); };
        const auto msdOff = askedAgain(chosen, Operation::MsdModeOff);
        const auto identity = askedAgain(chosen, Operation::Identity);
        const auto lists = askedAgain(chosen, Operation::DriveList);
        chooseAndConnect();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // Acted on while the turn runs: at once, or while its first drive list is held.
        if (c.ending != Ending::goneInLists) actOnWindow(c.act);
        // The native side's waits (for its first answer, its pause, the identity reply) run in
        // real time: the keyboard goes as soon as the step is seen at the keyboard, well inside
        // each. Were it later, it would go in the next step, with the same verdict.
        switch (c.ending) {
            case Ending::goneBeforeIdentityRequest:
            case Ending::goneInPause:
                // Held, or answered at once and followed by the native side's one-second pause.
                ASSERT_TRUE(waitUntil(msdOff));
                unplug();
                break;
            case Ending::goneInIdentityExchange:
                ASSERT_TRUE(waitUntil(identity));
                unplug();
                break;
            case Ending::goneInLists:
                ASSERT_TRUE(until("its lists", lists));
                actOnWindow(c.act);
                unplug();
                break;
            case Ending::closedByUser:
                closeDialog();
                break;
            default:
                break;
        }

        const bool connects = c.ending == Ending::right || c.ending == Ending::closedByUser;
        if (c.ending == Ending::closedByUser) {
            ASSERT_TRUE(until("the connection", [&] { return this->connected().has_value() && !this->service().connecting(); }));
            this->advance(milliseconds(1000));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            engine::testing::drainEvents();
            EXPECT_FALSE(dialogOpen());
            EXPECT_FALSE(alert()) << alertWords().toStdString();
        } else {
            ASSERT_TRUE(until("the answer", [&] { return doneShown() || alert() != nullptr; }));
            if (connects) {
                EXPECT_TRUE(doneShown());
                EXPECT_FALSE(alert()) << alertWords().toStdString();
            } else {
                EXPECT_FALSE(doneShown());
                ASSERT_TRUE(alert());
                EXPECT_EQ(alertWords(), "AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN. / ERROR CODE : 9");
            }
        }
        // What the state says, whatever the page showed: DONE only with the chosen keyboard
        // connected.
        const auto now = this->connected();
        EXPECT_EQ(now.has_value(), connects);
        if (now) {
            EXPECT_EQ(now->serialNumber, serial);
        }
        ASSERT_TRUE(until("the veil's end", [&] { return !this->service().connecting(); }));
        this->advance(milliseconds(1000));
        engine::testing::drainEvents();
        EXPECT_FALSE(veiled());
        // A keyboard that CONNECT connected is the selected one and among the user's keyboards;
        // after one that failed (also one that went while its lists loaded) the selection is the
        // stored keyboard again and the user's keyboards are as they were.
        const bool answered = connects;
        until("the user's keyboards", [&] { return !answered || mine(serial); });
        EXPECT_EQ(selectedSerial(), answered ? serial : "S1");
        EXPECT_EQ(mine(serial), answered);

        if (alert()) closeAlert();
        if (dialogOpen()) closeDialog();
        ASSERT_FALSE(dialogOpen());
        // Its pages go, and with them the list page's hold on the automatic work.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine::testing::drainEvents();
        if (answered) {
            // The user's choice stands: the stored keyboard is not connected in its place.
            until("the rest", [&] { return !this->service().connecting() && this->clock->pendingTasks() == 0; });
            EXPECT_EQ(this->connected().has_value(), connects);
            return;
        }
        // The automatic connection the user's turns stopped runs again: the stored keyboard,
        // there all along, is connected within the usual 3 s.
        const auto closed = this->clock->now();
        ASSERT_TRUE(until("the stored keyboard's connection",
                          [&] { return this->connected().has_value() && !this->service().connecting(); },
                          milliseconds(10000)));
        EXPECT_EQ(this->connected()->serialNumber, "S1");
        EXPECT_LE(std::chrono::duration_cast<milliseconds>(this->clock->now() - closed).count(), 3000);
    }

    // The stored keyboard, there all along and selected, is connected by the automatic work
    // within the usual 3 s of `since`.
    template <class Time>
    void storedConnectsWithin3s(Time since) {
        ASSERT_TRUE(until("the stored keyboard's connection",
                          [&] { return this->connected().has_value() && !this->service().connecting(); },
                          milliseconds(10000)));
        EXPECT_EQ(this->connected()->serialNumber, "S1");
        EXPECT_LE(std::chrono::duration_cast<milliseconds>(this->clock->now() - since).count(), 3000);
    }
    // Nothing of the services runs still: the veil has gone and no wait is pending.
    void settled(const char* what) {
        until(what, [&] { return !this->service().connecting() && this->clock->pendingTasks() == 0; });
        this->advance(milliseconds(1000));
        engine::testing::drainEvents();
        EXPECT_FALSE(this->service().connecting());
        EXPECT_FALSE(veiled());
    }

    // The rows from the other starts. Each checks the selection, the user's keyboards, the
    // connected keyboard (what the top bar names), the alert, and that a keyboard selected and on
    // the cable is connected within 3 s of the turn's end, and that nothing connects without one.
    void runStartedEnding() {
        const ConnectEnding& c = GetParam();
        auto& stored = this->plug("keyboard-1", {.serialNumber = "S1"});
        auto& chosen = this->plug("keyboard-2", {.model = "ZRD-QT32", .serialNumber = "N2"});
        const model::SelectedInstrument s1{model::Instruments::qt52, "S1"};
        if (c.start != Start::none) this->container.notifier(services::selectedInstrumentProvider)->setValue(s1, false);
        this->attach();
        if (c.start != Start::none) {
            // The stored keyboard, connected once: it is among the user's keyboards.
            ASSERT_TRUE(this->run(this->service().autoConnectInstrument()));
            ASSERT_TRUE(until("its lists", [&] { return mine("S1") && !this->service().connecting(); }));
        }
        if (c.start == Start::demo) {
            desktop::turnDemoModeOn(this->container);
            settled("demo mode");
            ASSERT_FALSE(this->connected());
        }
        if (c.road == Road::switching) {
            services::detach(this->container.notifier(services::myKeyboardsListProvider)
                                 ->addValue(model::Instruments::qt32, "N2"));
            ASSERT_TRUE(until("the chosen tile", [&] { return mine("N2"); }));
        }
        const auto selectionBefore = this->container.read(services::selectedInstrumentProvider);
        const auto mineBefore = this->myKeyboardSerials();
        const int storedAsked = stored.requestCount(Operation::Identity);

        std::unique_ptr<crateloom::tools::MidiSocketServer> replaced;
        const auto unplugged = qScopeGuard([&] {
            if (!replaced) return;
            this->sockets_.unplugAll();
            replaced.reset();
        });
        std::string serial = "N2";
        const auto scriptEnding = [&] { this->scriptEnding(chosen, c.ending); };
        const auto counted = [&](Operation operation) { return askedAgain(chosen, operation); };
        const auto endAtItsStep = [&](std::function<bool()> msdOff, std::function<bool()> identity,
                                      std::function<bool()> lists) {
            const auto unplug = [&] { this->sockets_.servers.erase("keyboard-2"); };
            switch (c.ending) {
                case Ending::goneBeforeIdentityRequest:
                case Ending::goneInPause:
                    if (until("its first question", msdOff)) unplug();
                    break;
                case Ending::goneInIdentityExchange:
                    if (until("its identity request", identity)) unplug();
                    break;
                case Ending::goneInLists:
                    if (until("its lists", lists)) unplug();
                    break;
                default:
                    break;
            }
        };
        // The keyboard connected once the turn has ended, the one selected then if any.
        bool connects = false;
        bool failureAlert = false, notConnectedAlert = false;

        if (c.road == Road::connect) {
            openList();
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            if (c.swapped) {
                chosen.setIdentity("N3", "1.20");
                serial = "N3";
                this->container.notifier(services::usbConnectedProvider)->set(false);
                replaced = this->sockets_.replaceSocket("keyboard-2", {});
                ASSERT_TRUE(waitUntil([&] { return this->container.read(services::usbConnectedProvider); }));
            }
            scriptEnding();
            const auto msdOff = counted(Operation::MsdModeOff);
            const auto identity = counted(Operation::Identity);
            const auto lists = counted(Operation::DriveList);
            chooseAndConnect();
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            endAtItsStep(msdOff, identity, lists);
            connects = c.ending == Ending::right || c.ending == Ending::closedByUser;
            if (c.ending == Ending::closedByUser) {
                closeDialog();
                ASSERT_TRUE(until("the connection", [&] { return this->connected().has_value() && !this->service().connecting(); }));
            } else {
                ASSERT_TRUE(until("the answer", [&] { return doneShown() || alert() != nullptr; }));
                EXPECT_EQ(doneShown(), connects);
                failureAlert = !connects;
            }
        } else if (c.road == Road::probe) {
            scriptEnding();
            openUsbPage();
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            const auto msdOff = counted(Operation::MsdModeOff);
            const auto identity = counted(Operation::Identity);
            const auto lists = counted(Operation::DriveList);
            pressNext();
            endAtItsStep(msdOff, identity, lists);
            until("the probe's end", [&] { return !this->service().connecting(); });
            this->probeEnds();
            EXPECT_FALSE(doneShown());
            EXPECT_EQ(listedRows(), c.ending == Ending::right ? 2 : 1);
            // The keyboard connected before the probe is connected still, and nothing else.
            EXPECT_EQ(this->connected().has_value(), c.start == Start::storedConnected);
            closeDialog();
            connects = c.start == Start::storedConnected;
        } else if (c.road == Road::switching) {
            services::detach(desktop::switchToKeyboard(this->page.get(), this->container, this->service(),
                                                       model::Instruments::qt32, "N2"));
            engine::testing::drainEvents();
            QWidget* question = this->layer("dialog.switchKeyboard");
            ASSERT_TRUE(question);
            if (c.ending == Ending::closedByUser) {
                pressOn(question, "switchKeyboard.cancel");
                connects = c.start == Start::storedConnected;
            } else {
                scriptEnding();
                const auto msdOff = counted(Operation::MsdModeOff);
                const auto identity = counted(Operation::Identity);
                const auto lists = counted(Operation::DriveList);
                pressOn(question, "switchKeyboard.ok");
                endAtItsStep(msdOff, identity, lists);
                settled("the switch's end");
                // The user's choice stands: the switch that did not reach it says so.
                connects = c.ending == Ending::right;
                notConnectedAlert = !connects;
            }
        } else {
            desktop::turnDemoModeOn(this->container);
            settled("the disconnection");
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine::testing::drainEvents();

        // The alert.
        if (failureAlert) {
            ASSERT_TRUE(alert());
            EXPECT_EQ(alertWords(), "AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN. / ERROR CODE : 9");
        } else if (notConnectedAlert) {
            ASSERT_TRUE(alert());
            EXPECT_EQ(alertWords(), "NOT CONNECTED / CONNECT YOUR KEYBOARD");
        } else {
            EXPECT_FALSE(alert()) << alertWords().toStdString();
        }
        // The selection and the user's keyboards: a turn that connected the chosen keyboard, or a
        // switch the user confirmed, selected it; everything else left them as they were.
        const bool chosenSelected = connects && c.road == Road::connect;
        const bool switched = c.road == Road::switching && c.ending != Ending::closedByUser;
        if (chosenSelected || switched) {
            EXPECT_EQ(selectedSerial(), chosenSelected ? serial : "N2");
            until("the user's keyboards", [&] { return mine(chosenSelected ? serial : "N2"); });
        } else if (c.road == Road::disconnect) {
            EXPECT_FALSE(selectedSerial());
            EXPECT_EQ(services::ConnectingService::demoKeptInstrument, selectionBefore);
            EXPECT_EQ(this->myKeyboardSerials(), mineBefore);
        } else {
            EXPECT_EQ(this->container.read(services::selectedInstrumentProvider), selectionBefore);
            until("the user's keyboards", [&] { return this->myKeyboardSerials() == mineBefore; });
            EXPECT_EQ(this->myKeyboardSerials(), mineBefore);
            if (c.start == Start::demo) {
                EXPECT_EQ(services::ConnectingService::demoKeptInstrument, s1);
            }
        }
        // The connected keyboard: the chosen one when the turn connected it; after a CONNECT that
        // failed, the keyboard connected before it, there all along, within 3 s, though the
        // dialog with its alert is still up; never one in demo mode or with none selected.
        const bool storedBack = c.start == Start::storedConnected && !chosenSelected && !switched &&
                                c.road != Road::disconnect;
        const auto ended = this->clock->now();
        if (connects || storedBack) {
            ASSERT_TRUE(until("the keyboard's connection",
                              [&] { return this->connected().has_value() && !this->service().connecting(); },
                              milliseconds(10000)));
            EXPECT_EQ(this->connected()->serialNumber, storedBack ? "S1" : serial);
            EXPECT_LE(std::chrono::duration_cast<milliseconds>(this->clock->now() - ended).count(), 3000);
            // Open on the cable, not only named.
            EXPECT_TRUE(this->midi_->currentDevice().has_value());
            if (storedBack && c.road != Road::switching) {
                // Opened again as it was: not asked who it is once more.
                EXPECT_EQ(stored.requestCount(Operation::Identity), storedAsked);
                EXPECT_EQ(this->container.read(services::modelNameResponseProvider), "ZRD-QT52");
            }
            // An alert that reports a failure stays until closed, a keyboard connected or not.
            engine::testing::drainEvents();
            if (failureAlert) {
                EXPECT_TRUE(alert());
            }
        }
        if (alert()) closeAlert();
        if (dialogOpen()) closeDialog();
        ASSERT_FALSE(dialogOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine::testing::drainEvents();
        settled("the rest");
        this->advance(milliseconds(3000));
        engine::testing::drainEvents();
        const auto now = this->connected();
        EXPECT_EQ(now.has_value(), connects || storedBack);
        if (now) {
            EXPECT_EQ(now->serialNumber, storedBack ? "S1" : chosenSelected ? serial : "N2");
        }
        EXPECT_FALSE(this->service().connecting());
    }

    // The probe, the switch and DISCONNECT.
    void runTurnEnding() {
        const ConnectEnding& c = GetParam();
        auto& stored = this->plug("keyboard-1", {.serialNumber = "S1"});
        auto& chosen = this->plug("keyboard-2", {.model = "ZRD-QT32", .serialNumber = "N2"});
        this->container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "S1"}, false);
        this->attach();
        if (c.road == Road::switching) {
            // The chosen keyboard answered once before: it is among the user's keyboards.
            services::detach(this->container.notifier(services::myKeyboardsListProvider)
                                 ->addValue(model::Instruments::qt32, "N2"));
            ASSERT_TRUE(until("the stored tile", [&] { return mine("N2"); }));
        }
        // DISCONNECT lets the stored keyboard go; the probe and the switch ask the chosen one.
        const bool disconnect = c.road == Road::disconnect;
        KeyboardSimulator& asked = disconnect ? stored : chosen;
        switch (c.ending) {
            case Ending::goneBeforeIdentityRequest:
                asked.script(Operation::MsdModeOff, Behaviour::withheld());
                break;
            case Ending::goneInIdentityExchange:
            case Ending::inAutomaticIdentity:
                asked.script(Operation::Identity, Behaviour::withheld());
                break;
            case Ending::unanswered:
                asked.script(Operation::Identity, Behaviour::withheld(), crateloom::tools::Calls::Every);
                break;
            case Ending::goneInLists:
                asked.script(Operation::DriveList, Behaviour::withheld());
                break;
            default:
                break;
        }
        const auto unplug = [&] { this->sockets_.servers.erase(disconnect ? "keyboard-1" : "keyboard-2"); };
        const auto counted = [&](Operation operation) {
            const int before = asked.requestCount(operation);
            return [&asked, operation, before] { return asked.requestCount(operation) > before; };
        };
        const auto msdOff = counted(Operation::MsdModeOff);
        const auto identity = counted(Operation::Identity);
        const auto lists = counted(Operation::DriveList);
        // The keyboard goes as soon as the step is seen at it (the native side's waits run in
        // real time, well longer than one poll).
        const auto endAtItsStep = [&] {
            switch (c.ending) {
                case Ending::goneBeforeIdentityRequest:
                case Ending::goneInPause:
                    if (until("its first question", msdOff)) unplug();
                    break;
                case Ending::goneInIdentityExchange:
                    if (until("its identity request", identity)) unplug();
                    break;
                case Ending::goneInLists:
                    if (until("its lists", lists)) unplug();
                    break;
                default:
                    break;
            }
        };

        if (disconnect) {
            if (c.ending == Ending::right || c.ending == Ending::goneAtTurn) {
                ASSERT_TRUE(this->run(this->service().autoConnectInstrument()));
                ASSERT_TRUE(until("its lists", [&] { return mine("S1") && !this->service().connecting(); }));
            } else {
                services::detach(this->service().autoConnectInstrument());
                if (c.ending == Ending::inAutomaticIdentity) {
                    ASSERT_TRUE(until("its identity request", identity));
                }
            }
            desktop::turnDemoModeOn(this->container);
            if (c.ending == Ending::goneAtTurn) unplug();
            settled("the disconnection");
            EXPECT_FALSE(this->connected());
            EXPECT_FALSE(selectedSerial());
            ASSERT_TRUE(services::ConnectingService::demoKeptInstrument);
            EXPECT_EQ(services::ConnectingService::demoKeptInstrument->serialNumber, "S1");
            EXPECT_FALSE(alert()) << alertWords().toStdString();
            // Demo mode holds: the automatic work DISCONNECT stopped is not asked again.
            this->advance(milliseconds(3000));
            engine::testing::drainEvents();
            EXPECT_FALSE(this->connected());
            EXPECT_FALSE(this->service().connecting());
            return;
        }

        // The start's automatic connection, waiting its lead when the user's turn comes.
        services::detach(this->service().autoConnectInstrument());
        if (c.road == Road::switching) {
            services::detach(desktop::switchToKeyboard(this->page.get(), this->container, this->service(),
                                                       model::Instruments::qt32, "N2"));
            engine::testing::drainEvents();
            QWidget* question = this->layer("dialog.switchKeyboard");
            ASSERT_TRUE(question);
            if (c.ending == Ending::closedByUser) {
                pressOn(question, "switchKeyboard.cancel");
                const auto closed = this->clock->now();
                EXPECT_EQ(selectedSerial(), "S1");
                storedConnectsWithin3s(closed);
                return;
            }
            pressOn(question, "switchKeyboard.ok");
            // A keyboard picked here is the selected one at once, as it is among the user's.
            EXPECT_EQ(selectedSerial(), "N2");
            endAtItsStep();
            settled("the switch's end");
            const bool connects = c.ending == Ending::right;
            const auto now = this->connected();
            EXPECT_EQ(now.has_value(), connects);
            if (now) {
                EXPECT_EQ(now->serialNumber, "N2");
            }
            // The switch that reached the keyboard says nothing; one that did not says so in
            // words. One whose keyboard went while its lists loaded had connected it.
            if (connects || c.ending == Ending::goneInLists) {
                EXPECT_FALSE(alert()) << alertWords().toStdString();
            } else {
                ASSERT_TRUE(alert());
                EXPECT_EQ(alertWords(), "NOT CONNECTED / CONNECT YOUR KEYBOARD");
            }
            // The user's choice stands, a keyboard of theirs: the stored one is not connected
            // in its place.
            EXPECT_EQ(selectedSerial(), "N2");
            EXPECT_TRUE(mine("N2"));
            this->advance(milliseconds(3000));
            engine::testing::drainEvents();
            EXPECT_EQ(this->connected().has_value(), connects);
            const bool wentAway = c.ending == Ending::goneBeforeIdentityRequest || c.ending == Ending::goneInPause ||
                                  c.ending == Ending::goneInIdentityExchange;
            if (!wentAway) {
                if (alert()) closeAlert();
                return;
            }
            // The keyboard plugged in again is connected, and the alert asking for it goes.
            std::unique_ptr<crateloom::tools::MidiSocketServer> none;
            this->container.notifier(services::usbConnectedProvider)->set(false);
            none = this->sockets_.replaceSocket("keyboard-2", {});
            ASSERT_TRUE(waitUntil([&] { return this->container.read(services::usbConnectedProvider); }));
            const auto back = this->clock->now();
            ASSERT_TRUE(until("the keyboard's connection",
                              [&] { return this->connected().has_value() && !this->service().connecting(); },
                              milliseconds(10000)));
            EXPECT_EQ(this->connected()->serialNumber, "N2");
            EXPECT_LE(std::chrono::duration_cast<milliseconds>(this->clock->now() - back).count(), 3000);
            engine::testing::drainEvents();
            EXPECT_FALSE(alert()) << alertWords().toStdString();
            settled("the connection's lists");
            return;
        }

        // The probe.
        openUsbPage();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        pressNext();
        if (c.ending == Ending::closedByUser) {
            ASSERT_TRUE(until("its first question", msdOff));
            closeDialog();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            engine::testing::drainEvents();
            EXPECT_FALSE(dialogOpen());
            // The probe ends in the background; the automatic work asked again afterwards.
            storedConnectsWithin3s(this->clock->now());
        } else {
            endAtItsStep();
            until("the probe's end", [&] { return !this->service().connecting(); });
            this->probeEnds();
            // The list of what answered: never the check mark and DONE, never an alert.
            EXPECT_FALSE(doneShown());
            EXPECT_FALSE(alert()) << alertWords().toStdString();
            EXPECT_EQ(listedRows(), c.ending == Ending::right ? 2 : 1);
            EXPECT_FALSE(veiled());
            // While the list page is open the user chooses: nothing connects meanwhile.
            EXPECT_FALSE(this->connected());
            closeDialog();
            ASSERT_FALSE(dialogOpen());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            engine::testing::drainEvents();
            storedConnectsWithin3s(this->clock->now());
        }
        // A probe connects nothing of its own: the selection and the user's keyboards stay.
        EXPECT_EQ(selectedSerial(), "S1");
        EXPECT_FALSE(mine("N2"));
    }
};

}  // namespace app::desktop::testing
