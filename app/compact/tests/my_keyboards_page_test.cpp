// The compact my-keyboards page in the 390 x 844 frame: reached from the home page and directly,
// the marks and frames of the tiles (demo mode, two keyboards of one model), renaming one of
// them, edit mode's controls, the delete confirmation, ADD KEYBOARD's sheet, and a confirmed
// switch against the real native side with the keyboard simulator.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QLineEdit>

#include "app/compact/my_keyboards_page.h"
#include "app/compact/screens.h"
#include "app/compact/tests/compact_keyboard_test.h"
#include "app/l10n/l10n.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/popups.h"
#include "app/services/keyboard_selection.h"

namespace app::compact {
namespace {

using engine::testing::drainEvents;
using model::Instruments;

class CompactMyKeyboardsTest : public testing::CompactKeyboardTest {
protected:
    void add(const std::string& serial) {
        await(container.notifier(services::myKeyboardsListProvider)->addValue(Instruments::qt52, serial));
    }
    void connectTo(std::optional<std::string> serial) {
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(serial ? std::optional(model::ConnectedInstrument{Instruments::qt52, "1.10", *serial,
                                                                         model::ConnectType::network})
                              : std::nullopt);
        drainEvents();
    }
    // The page on the home tab's stack, as the home page's KEYBOARD LIST opens it.
    MyKeyboardsPage* open() {
        if (!root) showCompactRoot();
        tap(shown("compact.home.keyboardList"));
        drainEvents();
        auto* opened = shown<MyKeyboardsPage>("compact.myKeyboards");
        EXPECT_TRUE(opened);
        return opened;
    }
    QWidget* tile(int index) const { return shown("compact.myKeyboards.tile." + QString::number(index)); }
    QWidget* inTile(int index, const QString& name) const {
        return tile(index) ? tile(index)->findChild<QWidget*>(name) : nullptr;
    }
    // Whether the tile is shown in full (a tile neither marked nor in edit mode is at half).
    bool marked(int index) const {
        auto* column = inTile(index, "keyboardView.column");
        return column && !column->graphicsEffect();
    }
    QImage look(int index) const {
        QWidget* view = inTile(index, "keyboardView");
        return view ? view->grab().toImage() : QImage();
    }
    std::vector<std::string> names() {
        std::vector<std::string> result;
        for (const auto& entry : container.read(services::myKeyboardsListProvider))
            result.push_back(entry->userDefinedName);
        return result;
    }
    QWidget* switchDialog() { return layer("dialog.switchKeyboard"); }
};

TEST_F(CompactMyKeyboardsTest, InDemoModeNoTileIsMarkedAndATapStillOffersTheSwitch) {
    add("A1");
    add("A2");
    selectKeyboard(false);
    MyKeyboardsPage* opened = open();
    ASSERT_TRUE(opened);
    ASSERT_TRUE(tile(0) && tile(1));
    EXPECT_TRUE(shown("compact.demoArea"));
    EXPECT_EQ(shown("compact.myKeyboards.appBar")->height(), 108 + 48);
    EXPECT_FALSE(marked(0));
    EXPECT_FALSE(marked(1));
    screenshots("my_keyboards_demo");

    tap(inTile(1, "keyboardView.picture"));
    ASSERT_TRUE(switchDialog());
    screenshots("my_keyboards_switch");
    tap(part(switchDialog(), "switchKeyboard.cancel"));
    EXPECT_FALSE(switchDialog());
    EXPECT_FALSE(container.read(services::selectedInstrumentProvider));

    // The back arrow pops the page off the home tab.
    tap(shown("compact.myKeyboards.back"));
    EXPECT_FALSE(shown("compact.myKeyboards"));
    EXPECT_TRUE(shown("compact.home"));
}

TEST_F(CompactMyKeyboardsTest, OfTwoQt52KeyboardsOnlyTheConnectedOneIsFramedAndOneIsRenamed) {
    add("A1");
    add("A2");
    container.notifier(services::selectedInstrumentProvider)
        ->setValue(model::SelectedInstrument{Instruments::qt52, "A2"}, false);
    MyKeyboardsPage* opened = open();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(shown("compact.demoArea"));
    EXPECT_EQ(shown("compact.myKeyboards.appBar")->height(), 108);
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));

    struct Case {
        std::optional<std::string> connected;
        bool first;
        bool second;
    };
    // A framed tile looks other than it does with no keyboard connected.
    const QImage unframed[] = {look(0), look(1)};
    for (const Case& c : {Case{"A2", false, true}, Case{"A1", true, false}}) {
        SCOPED_TRACE(c.connected.value_or("none"));
        connectTo(c.connected);
        EXPECT_EQ(look(0) != unframed[0], c.first);
        EXPECT_EQ(look(1) != unframed[1], c.second);
    }
    connectTo("A2");
    screenshots("my_keyboards_connected");

    // Edit mode: only CANCEL in the tool row, every tile in full, no switch from a picture.
    tap(shown("compact.myKeyboards.edit"));
    ASSERT_TRUE(opened->editMode());
    EXPECT_FALSE(shown("compact.myKeyboards.back"));
    EXPECT_FALSE(shown("compact.myKeyboards.addKeyboard"));
    EXPECT_FALSE(shown("compact.myKeyboards.edit"));
    EXPECT_TRUE(shown("compact.myKeyboards.cancel"));
    EXPECT_TRUE(marked(0));
    tap(inTile(0, "keyboardView.picture"));
    EXPECT_FALSE(switchDialog());

    auto* first = static_cast<QLineEdit*>(inTile(0, "keyboardView.nameField"));
    auto* second = static_cast<QLineEdit*>(inTile(1, "keyboardView.nameField"));
    ASSERT_TRUE(first && second);
    first->setFocus();
    drainEvents();
    first->selectAll();
    QTest::keyClicks(first, "Stage");
    second->setFocus();  // the first field loses the focus: its name is sent
    drainEvents();
    runUntil([&] { return names() == std::vector<std::string>{"Stage", ""}; });
    // The field being edited stays while the other tile is renamed.
    EXPECT_EQ(inTile(1, "keyboardView.nameField"), second);
    screenshots("my_keyboards_edit");

    // CANCEL with the focus in a field keeps what was typed there.
    QTest::keyClicks(second, "Home");
    tap(shown("compact.myKeyboards.cancel"));
    EXPECT_FALSE(opened->editMode());
    runUntil([&] { return names() == std::vector<std::string>{"Stage", "Home"}; });
    EXPECT_TRUE(shown("compact.myKeyboards.back"));
    EXPECT_TRUE(shown("compact.myKeyboards.addKeyboard"));
}

TEST_F(CompactMyKeyboardsTest, DeleteAsksFirstAndRemovesOnlyThatKeyboard) {
    add("A1");
    add("A2");
    container.notifier(services::selectedInstrumentProvider)
        ->setValue(model::SelectedInstrument{Instruments::qt52, "A1"}, false);
    auto* opened = static_cast<MyKeyboardsPage*>(makeScreen(Screen::myKeyboards, container));
    page->layout()->addWidget(opened);
    showPage();
    opened->setEditMode(true);
    drainEvents();

    tap(inTile(0, "trashButton"));
    ASSERT_TRUE(layer("dialog.information"));
    // DELETE KEYBOARD alone: the desktop's question under it is not asked here.
    auto* message = part<widgets::ParagraphText>(layer("dialog.information"), "popup.message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), l10n::L10nEn().deleteKeyboard());
    EXPECT_EQ(layer("dialog.information")->findChild<QWidget*>("popup.subMessage"), nullptr);
    screenshots("my_keyboards_delete");
    tap(part(layer("dialog.information"), "popup.cancel"));
    EXPECT_FALSE(await(opened->lastRemove()));
    EXPECT_EQ(names().size(), 2u);

    tap(inTile(0, "trashButton"));
    tap(part(layer("dialog.information"), "popup.ok"));
    EXPECT_TRUE(await(opened->lastRemove()));
    drainEvents();
    const auto& left = container.read(services::myKeyboardsListProvider);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front()->serialNumber, "A2");
    // The selected keyboard stays selected, and edit mode stays on.
    EXPECT_EQ(container.read(services::selectedInstrumentProvider),
              (model::SelectedInstrument{Instruments::qt52, "A1"}));
    EXPECT_TRUE(opened->editMode());
}

TEST_F(CompactMyKeyboardsTest, AddKeyboardOpensTheConnectionSheetWhichAnOutsideTapKeeps) {
    selectKeyboard(true);
    open();
    tap(shown("compact.myKeyboards.addKeyboard"));
    ASSERT_TRUE(layer("dialog.connection"));
    QTest::mouseClick(layer("dialog.connection"), Qt::LeftButton, {}, QPoint(5, 5));
    drainEvents();
    EXPECT_TRUE(layer("dialog.connection"));
}

TEST_F(CompactMyKeyboardsTest, AConfirmedSwitchSavesTheKeyboardAndStartsTheAutomaticConnection) {
    connectKeyboard();
    add("A100");
    add("B200");
    container.notifier(services::selectedInstrumentProvider)
        ->setValue(model::SelectedInstrument{Instruments::qt52, "B200"}, false);
    services::ConnectingService::demoKeptInstrument = model::SelectedInstrument{Instruments::qt52, "B200"};
    MyKeyboardsPage* opened = open();
    ASSERT_TRUE(opened);

    tap(inTile(0, "keyboardView.picture"));
    ASSERT_TRUE(switchDialog());
    tap(part(switchDialog(), "switchKeyboard.ok"));
    EXPECT_FALSE(switchDialog());
    EXPECT_TRUE(await(opened->lastSwitch()));
    EXPECT_EQ(container.read(services::selectedInstrumentProvider),
              (model::SelectedInstrument{Instruments::qt52, "A100"}));
    EXPECT_FALSE(services::ConnectingService::demoKeptInstrument);
    // The connection runs; the page does not wait for it.
    runUntil([&] { return dialogs->connectingShown > 0 && !services::connectingService().connecting(); });
    // The selection was stored.
    container.notifier(services::selectedInstrumentProvider)->setValue(std::nullopt, false);
    await(container.notifier(services::selectedInstrumentProvider)->loadPreference());
    EXPECT_EQ(container.read(services::selectedInstrumentProvider),
              (model::SelectedInstrument{Instruments::qt52, "A100"}));
}

}  // namespace
}  // namespace app::compact
