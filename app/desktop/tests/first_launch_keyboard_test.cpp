// The first-launch keyboard step on the offscreen platform: the saved keyboard as it reads it,
// the tile and its connection frame, the dialog it opens once, BACK and NEXT.

#include <QAbstractButton>

#include "app/desktop/connection_dialog.h"
#include "app/desktop/first_launch_keyboard.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preferences.h"
#include "app/widgets/tests/popup_test.h"

namespace app::desktop {
namespace {

using model::ConnectType;
using model::Instruments;

class FirstLaunchKeyboardTest : public widgets::testing::PopupTest {
protected:
    // The step binds the connecting service: its reaction to a connected keyboard (the firmware
    // check, the lists, which have no native side here) runs to its end.
    void TearDown() override {
        // The time is passed in ten steps with the events drained after each, so that work started
        // by one step can go on in the next. One jump of ten seconds would give such a chain a
        // single turn.
        for (int step = 0; step < 10; ++step) {
            advance(std::chrono::seconds(1));
            engine::testing::drainEvents();
        }
    }
    // An absent text writes nothing, which differs from storing an empty one. Nothing is erased
    // either, so a case for "nothing stored" must come before the cases that save.
    void save(const std::optional<std::string>& text) {
        if (!text) return;
        auto saving = services::saveSharedStringData("selectedInstrument", *text);
        finished(saving);
    }
    // Returns only when the loading widget is gone, that is, when the saved keyboard has been
    // read. Before that, a missing tile would not mean that nothing is saved. The page owns the
    // step, but a test may delete it earlier.
    DesktopFirstLaunchYourKeyboard* open() {
        auto* step = new DesktopFirstLaunchYourKeyboard(
            container, {[this] { ++backs; }, [this] { ++nexts; }}, service, page.get());
        static_cast<QVBoxLayout*>(page->layout())->insertWidget(0, step, 1);
        step->show();
        engine::testing::drainEvents();
        EXPECT_TRUE(engine::testing::waitUntil([&] { return !step->findChild<QWidget*>("firstLaunchKeyboard.loading"); }));
        return step;
    }
    // Null when the step shows no keyboard, which the tests use as a result of its own.
    static QWidget* tile(QWidget* step) { return step->findChild<QWidget*>("firstLaunchKeyboard.tile"); }

    services::ConnectingService service;
    int backs = 0;
    int nexts = 0;
};

TEST_F(FirstLaunchKeyboardTest, SavedKeyboardIsReadFromItsJsonOrIsNone) {
    struct Case {
        std::optional<std::string> stored;
        std::optional<model::SelectedInstrument> read;
    };
    // The absent case stands first because the store is shared by the whole loop. Text that is not
    // JSON and an unknown instrument both read as none, while an empty serial number is accepted.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"ZRD-QT52", std::nullopt},  // not JSON
        {R"({"instrument":"qt99","serialNumber":"S1"})", std::nullopt},
        {R"({"instrument":"qt52","serialNumber":"S1"})", model::SelectedInstrument{Instruments::qt52, "S1"}},
        {R"({"instrument":"corvane2","serialNumber":""})", model::SelectedInstrument{Instruments::corvane2, ""}},
    };
    for (const auto& c : cases) {
        save(c.stored);
        auto reading = getSavedInstrument();
        EXPECT_EQ(finished(reading), c.read) << c.stored.value_or("(absent)");
    }
}

TEST_F(FirstLaunchKeyboardTest, NothingSavedShowsAnEmptyListWithBackAndNextUnderTheDialog) {
    auto* step = open();
    EXPECT_FALSE(tile(step));
    // The first-launch dialog opened once, after the first frame; a click outside leaves it.
    QWidget* dialog = layer("dialog.connection");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(part<QWidget>(dialog, "connection.skipSetup"));
    screenshots("desktop_first_launch_keyboard_dialog");
    clickOutside(dialog);
    // The dialog must survive the click outside, so it is closed through the step itself before
    // BACK and NEXT are used.
    ASSERT_TRUE(layer("dialog.connection"));
    step->dialog().close();
    engine::testing::drainEvents();
    screenshots("desktop_first_launch_keyboard_empty");
    EXPECT_TRUE(step->findChild<QWidget*>("firstLaunchKeyboard.topBar")->isVisible());
    EXPECT_TRUE(step->findChild<QWidget*>("firstLaunchKeyboard.next")->isVisible());
    click(step->findChild<QAbstractButton*>("firstLaunchKeyboard.back"));
    click(step->findChild<QAbstractButton*>("firstLaunchKeyboard.next"));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(nexts, 1);
    // Shown again (back from the next step): no second dialog. A new step opens it again.
    step->hide();
    step->show();
    engine::testing::drainEvents();
    EXPECT_FALSE(layer("dialog.connection"));
    // That the dialog has been opened is remembered by the step object: hiding and showing it
    // keeps that, a new step starts afresh.
    delete step;
    open();
    EXPECT_TRUE(layer("dialog.connection"));
}

TEST_F(FirstLaunchKeyboardTest, TheSavedKeyboardIsFramedOnlyWhileItIsTheConnectedOne) {
    struct Case {
        const char* stored;
        std::optional<model::ConnectedInstrument> connected;
        const char* label;
        const char* frame;
    };
    // The frame needs the same instrument and serial number: S1 saved with S2 connected gets none.
    // It names the kind of connection, USB or network. An empty serial number leaves the label
    // without its last part.
    const Case cases[] = {
        {R"({"instrument":"qt52","serialNumber":""})", std::nullopt, "ZRD-QT52", ""},
        {R"({"instrument":"qt52","serialNumber":"S1"})",
         model::ConnectedInstrument{Instruments::qt52, "1.10", "S1", ConnectType::usb}, "ZRD-QT52-S1",
         "ConnectType.usb"},
        {R"({"instrument":"qt52","serialNumber":"S1"})",
         model::ConnectedInstrument{Instruments::qt52, "1.10", "S1", ConnectType::network}, "ZRD-QT52-S1",
         "ConnectType.network"},
        {R"({"instrument":"qt52","serialNumber":"S1"})",
         model::ConnectedInstrument{Instruments::qt52, "1.10", "S2", ConnectType::usb}, "ZRD-QT52-S1", ""},
    };
    for (const auto& c : cases) {
        save(c.stored);
        // Set before the step opens, so this covers the frame as first built; a connection made
        // later is the next test's case.
        container.notifier(services::connectedInstrumentProvider)->setValue(c.connected);
        auto* step = open();
        step->dialog().close();
        ASSERT_TRUE(tile(step)) << c.label;
        EXPECT_EQ(tile(step)->property("label").toString().toStdString(), c.label);
        EXPECT_EQ(tile(step)->property("frame").toString().toStdString(), c.frame) << c.label;
        if (std::string(c.frame) == "ConnectType.usb") screenshots("desktop_first_launch_keyboard_connected");
        // Removes the step before the next round, so the page never holds two of them.
        delete step;
        engine::testing::drainEvents();
    }
}

TEST_F(FirstLaunchKeyboardTest, AConnectionMadeBehindTheStepFramesItsTile) {
    save(R"({"instrument":"corvane2","serialNumber":"C1"})");
    auto* step = open();
    EXPECT_EQ(tile(step)->property("frame").toString(), "");
    container.notifier(services::connectedInstrumentProvider)
        ->setValue(model::ConnectedInstrument{Instruments::corvane2, "1.10", "C1", ConnectType::network});
    // The tile is looked up again on each try, and null is allowed for, because the step may
    // replace it when the connection changes. A pointer kept from before could be dangling.
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return tile(step) && tile(step)->property("frame").toString() == "ConnectType.network"; }));
}

}  // namespace
}  // namespace app::desktop
