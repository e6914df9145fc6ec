// The my-keyboards page and its switch dialog on the offscreen platform, over the real native
// side with simulated keyboards behind the MIDI sockets: rename, delete, switch.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLineEdit>

#include "app/desktop/my_keyboards_page.h"
#include "app/desktop/pages.h"
#include "app/desktop/tests/connection_test.h"

namespace app::desktop {
namespace {

using namespace testing;
using model::Instruments;

// Fixture for the page over a list of remembered keyboards. A test fills the list with add(),
// calls open() to build the page inside the fixture's window, then works through the helpers,
// which find tiles by index and object name at the moment of the call. Checks on names() and
// selected() read the container, so they show what was really kept and not just what a widget
// displays.
class MyKeyboardsPageTest : public ConnectionTest {
protected:
    // The new entry has the given serial number and no name of its own, so names() lists it as an
    // empty string until it is renamed.
    void add(std::string serial) {
        auto adding = container.notifier(services::myKeyboardsListProvider)->addValue(Instruments::qt52, serial);
        finished(adding);
    }
    // The window is the parent and owns the page. The stretch of 1 at position 0 gives it the free
    // height above whatever else the layout holds, and draining the loop lets the tiles appear
    // before a test looks for them.
    void open() {
        myPage = new DesktopMykeyboardsListPage(container, service(), page.get());
        static_cast<QVBoxLayout*>(page->layout())->insertWidget(0, myPage, 1);
        page->resize(1280, 620);
        engine::testing::drainEvents();
    }
    QWidget* cell(int index) const {
        return myPage->findChild<QWidget*>("myKeyboards.tile." + QString::number(index));
    }
    // Counts upwards from index 0 and stops at the first one missing, so it relies on tiles being
    // numbered without gaps. With tiles 0 and 1 it stops at 2 and returns 2.
    int tiles() const {
        int count = 0;
        while (cell(count)) ++count;
        return count;
    }
    // Gives null when the tile is missing, and also when the named child is missing or is not a W,
    // so callers check the result before using it.
    template <class W>
    W* inCell(int index, const QString& name) const {
        return cell(index) ? cell(index)->findChild<W*>(name) : nullptr;
    }
    // Searches inside the page only. Buttons of a dialog are reached through layer() and part()
    // instead.
    void press(const QString& name) { click(myPage->findChild<QAbstractButton*>(name)); }
    std::vector<std::string> names() {
        std::vector<std::string> result;
        for (const auto& entry : container.read(services::myKeyboardsListProvider))
            result.push_back(entry->userDefinedName);
        return result;
    }
    std::optional<model::SelectedInstrument> selected() {
        return container.read(services::selectedInstrumentProvider);
    }
    // Ends in English again so that a test can carry on with the same page. The loop is drained
    // after each change of language to let the new texts settle.
    void review(const QString& name) {
        screenshots("desktop_my_keyboards_" + name);
        scope->setLocale(l10n::Locale("de"));
        engine::testing::drainEvents();
        screenshot(page.get(), "desktop_my_keyboards_" + name + "_de", services::Brightness::dark);
        scope->setLocale(l10n::Locale("en"));
        engine::testing::drainEvents();
    }

    // Not owned here, and null until open() has run. The helpers use it unchecked, so open() has
    // to come first.
    DesktopMykeyboardsListPage* myPage = nullptr;
};

// Goes through the factory instead of open(). The page made there has no parent, so the test owns
// and deletes it.
TEST_F(MyKeyboardsPageTest, TheMainPagesStackGetsThePage) {
    std::unique_ptr<QWidget> made(makeDesktopPage(widgets::DrovikAppMenu::myKeyboard, container));
    EXPECT_EQ(made->objectName(), "desktopPage.myKeyboard");
    EXPECT_NE(dynamic_cast<DesktopMykeyboardsListPage*>(made.get()), nullptr);
}

// Both keyboards are the same model, so only the serial number tells them apart. A rename that
// matched by model would change both names.
TEST_F(MyKeyboardsPageTest, RenamingOneOfTwoQt52KeyboardsLeavesTheOther) {
    add("A1");
    add("A2");
    open();
    EXPECT_EQ(tiles(), 2);
    press("myKeyboards.edit");
    ASSERT_TRUE(myPage->editMode());
    auto* first = inCell<QLineEdit>(0, "keyboardView.nameField");
    auto* second = inCell<QLineEdit>(1, "keyboardView.nameField");
    ASSERT_TRUE(first && second);
    // A field without a name shows, greyed, the name the tile shows.
    EXPECT_EQ(second->text(), "");
    EXPECT_EQ(second->placeholderText(), "ZRD-QT52-A2");
    ASSERT_TRUE(inCell<QAbstractButton>(0, "trashButton"));
    // A tap on a tile in edit mode opens nothing.
    click(inCell<QWidget>(0, "keyboardView.picture"));
    EXPECT_FALSE(layer("dialog.switchKeyboard"));

    // The focus has to be in the first field before it can be lost, since losing it is what saves
    // the name.
    first->setFocus();
    engine::testing::drainEvents();
    first->selectAll();
    QTest::keyClicks(first, "Stage");
    second->setFocus();  // the first field loses the focus: its name is kept
    engine::testing::drainEvents();
    // The rename reaches the list some time after the focus has moved, so the list is polled.
    runUntil([&] { return names() == std::vector<std::string>{"Stage", ""}; });
    // The field being edited stays while the other tile is renamed.
    EXPECT_EQ(inCell<QLineEdit>(1, "keyboardView.nameField"), second);
    review("edit");

    QTest::keyClick(second, Qt::Key_Return);  // Enter leaves edit mode
    engine::testing::drainEvents();
    EXPECT_FALSE(myPage->editMode());
    // Nothing was typed in the second field. Leaving edit mode must not save its greyed
    // placeholder as a name.
    EXPECT_EQ(names(), (std::vector<std::string>{"Stage", ""}));
    review("view");
}

TEST_F(MyKeyboardsPageTest, EnterAndTheBackChevronKeepTheNameBeingTyped) {
    add("A1");
    open();
    // Each ending's label is also the name typed in its round, so the two rounds store different
    // names and the second cannot pass on the result of the first.
    const std::pair<const char*, std::function<void(QLineEdit*)>> endings[] = {
        {"Enter", [](QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); }},
        {"back", [this](QLineEdit*) { press("myKeyboards.back"); }},
    };
    for (const auto& [ending, end] : endings) {
        press("myKeyboards.edit");
        // Looked up again in each round, because edit mode has been left and entered anew since
        // the last one.
        auto* field = inCell<QLineEdit>(0, "keyboardView.nameField");
        ASSERT_TRUE(field) << ending;
        field->setFocus();
        engine::testing::drainEvents();
        // In the second round the field already holds "Enter". Selecting it lets "back" replace
        // the old name instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, ending);
        end(field);
        engine::testing::drainEvents();
        EXPECT_FALSE(myPage->editMode()) << ending;
        // Edit mode ends at once, but the name may reach the list later, so the two are checked
        // separately.
        runUntil([&] { return names() == std::vector<std::string>{ending}; });
        EXPECT_EQ(names(), std::vector<std::string>{ending});
    }
}

// Every tile stays whole in the window's width: three to a row in the default window, fewer in
// the minimum one (the grid scrolls down to the rest).
TEST_F(MyKeyboardsPageTest, TheTilesStayWholeInTheDefaultAndTheMinimumWindow) {
    add("A1");
    add("A2");
    add("A3");
    open();
    struct Case {
        QSize window;
        int columns;
    };
    for (const Case& c : {Case{{1060, 700}, 3}, Case{{600, 520}, 1}}) {
        page->resize(c.window);
        engine::testing::drainEvents();
        auto* grid = myPage->findChild<QAbstractScrollArea*>("myKeyboards.grid");
        ASSERT_TRUE(grid);
        const QRect viewport = grid->viewport()->rect();
        for (int index = 0; index < 3; ++index) {
            auto* tile = inCell<QWidget>(index, "keyboardView");
            ASSERT_TRUE(tile) << index;
            // The tile's corner is mapped into viewport coordinates to be comparable with the
            // viewport's own rectangle. Only left and right are checked, as tiles may lie below
            // the visible part.
            const QRect place(tile->mapTo(grid->viewport(), QPoint(0, 0)), tile->size());
            EXPECT_GE(place.left(), 0) << c.window.width() << " tile " << index;
            EXPECT_LE(place.right(), viewport.right()) << c.window.width() << " tile " << index;
            // A tile sits lower than the first exactly when its index is past the first row. With
            // 3 columns none of 0 to 2 does; with 1 column tiles 1 and 2 do.
            EXPECT_EQ(cell(index)->y() > cell(0)->y(), index >= c.columns) << c.window.width() << " tile " << index;
        }
        if (c.columns == 3) review("three");
    }
}

TEST_F(MyKeyboardsPageTest, DeletingTheSelectedKeyboardRemovesOnlyItsTile) {
    add("A1");
    add("A2");
    const model::SelectedInstrument chosen{Instruments::qt52, "A1"};
    const model::ConnectedInstrument connection{Instruments::qt52, "1.10", "A1", model::ConnectType::usb};
    // The selection and the connection are put straight into the container, both naming A1, so no
    // simulated keyboard has to be plugged in.
    container.notifier(services::selectedInstrumentProvider)->setValue(chosen, false);
    container.notifier(services::connectedInstrumentProvider)->setValue(connection);
    open();
    press("myKeyboards.edit");
    click(inCell<QAbstractButton>(0, "trashButton"));
    // The trash button only asks. The entry goes after the dialog is confirmed.
    ASSERT_TRUE(layer("dialog.information"));
    screenshots("desktop_my_keyboards_delete");
    click(part<QAbstractButton>(layer("dialog.information"), "popup.ok"));
    // Waits for the list to shrink first. The drain after it lets the grid follow, so that tiles()
    // counts the new state.
    runUntil([&] { return container.read(services::myKeyboardsListProvider).size() == 1; });
    engine::testing::drainEvents();
    EXPECT_EQ(myKeyboardSerials(), std::vector<std::string>{"A2"});
    EXPECT_EQ(tiles(), 1);
    // Deleting only takes the entry off the list: A1 stays both selected and connected although it
    // no longer has a tile.
    EXPECT_EQ(selected(), chosen);
    EXPECT_EQ(connected(), connection);
}

TEST_F(MyKeyboardsPageTest, SwitchDialogCancelChangesNothingAndOkConnectsThePickedKeyboard) {
    // Both keyboards are plugged in and attached from the start, so the missing connection after
    // cancelling comes from the dialog and not from an absent device.
    plug("keyboard-1", {.serialNumber = "A1"});
    plug("keyboard-2", {.serialNumber = "A2"});
    attach();
    add("A1");
    add("A2");
    const model::SelectedInstrument before{Instruments::qt52, "A1"};
    container.notifier(services::selectedInstrumentProvider)->setValue(before, false);
    // A keyboard remembered from before demo mode: the one picked here wins over it.
    services::ConnectingService::demoKeptInstrument = model::SelectedInstrument{Instruments::qt52, "A1"};
    open();

    // Finds the tile anew at each tap. Index 1 is A2, the second one added, while A1 is the
    // current selection.
    auto tapSecond = [&] { click(inCell<QWidget>(1, "keyboardView.picture")); };
    tapSecond();
    ASSERT_TRUE(layer("dialog.switchKeyboard"));
    review("switch");
    click(part<QAbstractButton>(layer("dialog.switchKeyboard"), "switchKeyboard.cancel"));
    EXPECT_FALSE(layer("dialog.switchKeyboard"));
    tapSecond();
    // A click beside the dialog has to count as cancel: it closes and leaves selection and
    // connection alone.
    clickOutside(layer("dialog.switchKeyboard"));
    EXPECT_FALSE(layer("dialog.switchKeyboard"));
    EXPECT_EQ(selected(), before);
    EXPECT_FALSE(connected());

    tapSecond();
    click(part<QAbstractButton>(layer("dialog.switchKeyboard"), "switchKeyboard.ok"));
    EXPECT_FALSE(layer("dialog.switchKeyboard"));
    // The selection changes as soon as OK is clicked, before there is any connection. The
    // connection follows later and is waited for below.
    EXPECT_EQ(selected(), (model::SelectedInstrument{Instruments::qt52, "A2"}));
    EXPECT_FALSE(services::ConnectingService::demoKeptInstrument);
    runUntil([&] { return connected().has_value(); });
    EXPECT_EQ(connected()->serialNumber, "A2");
    // The selection is checked once more after connecting has ended, to show that the rest of the
    // process does not put A1 back.
    runUntil([&] { return !service().connecting(); });
    EXPECT_EQ(selected(), (model::SelectedInstrument{Instruments::qt52, "A2"}));
    review("connected");
}

}  // namespace
}  // namespace app::desktop
