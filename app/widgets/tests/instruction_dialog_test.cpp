/*
 * Checks which instruction family, model name and step texts belong to a connected keyboard, first
 * through the plain functions and then through the dialog opened on a test page. The fixture puts
 * a keyboard into the container's provider, opens the dialog and keeps its handle, and the tests
 * read the dialog back through its sentence, current tab and shown steps. A test has to open the
 * dialog before it looks up the box or a tab, because both are found through that handle. The
 * stored preference can be read only after the store's write delay has been advanced.
 */
#include <gtest/gtest.h>

#include <QStackedWidget>

#include "app/services/keyboard_selection.h"
#include "app/widgets/instruction_dialog.h"
#include "app/widgets/tests/popup_test.h"

namespace app::widgets {
namespace {

using l10n::Key;
using model::ContentType;
using model::Instruments;

// --- family and steps ------------------------------------------------------------------------

TEST(WidgetsInstruction, OnlyTheCorvane2TakesTheCorvaneStepsAndEachKeyboardIsNamed) {
    // An empty optional stands for no keyboard. It still yields a family, zrd, but an empty name,
    // so callers need no separate branch for it.
    const struct {
        std::optional<Instruments> connected;
        InstructionFamily family;
        const char* modelName;
    } cases[] = {{Instruments::corvane2, InstructionFamily::corvane, "Corvane2"},
                 {Instruments::qt52, InstructionFamily::zrd, "ZRD-QT52"},
                 {Instruments::qt32, InstructionFamily::zrd, "ZRD-QT32"},
                 {std::nullopt, InstructionFamily::zrd, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(instructionFamily(c.connected), c.family) << c.modelName;
        EXPECT_EQ(instructionModelName(c.connected), c.modelName);
    }
}

TEST(WidgetsInstruction, EachFamilyHasItsStepsPerTab) {
    using Keys = std::vector<Key>;
    // Whole key lists are compared, so a missing, extra or reordered step fails. The corvane voice
    // tab alone has three steps; the dialog tests below use that count, three against two, to tell
    // the families apart.
    const struct {
        InstructionFamily family;
        ContentType tab;
        Keys keys;
    } cases[] = {
        {InstructionFamily::corvane, ContentType::style,
         {Key::instructionCorvaneStyleContents1, Key::instructionCorvaneStyleContents2}},
        {InstructionFamily::corvane, ContentType::voice,
         {Key::instructionCorvaneVoiceContents1, Key::instructionCorvaneVoiceContents2,
          Key::instructionCorvaneVoiceContents3}},
        {InstructionFamily::corvane, ContentType::multipad,
         {Key::instructionCorvaneMultipadContents1, Key::instructionCorvaneMultipadContents2}},
        {InstructionFamily::corvane, ContentType::song,
         {Key::instructionCorvaneSongContents1, Key::instructionCorvaneSongContents2}},
        {InstructionFamily::zrd, ContentType::style,
         {Key::instructionZrdStyleContents1, Key::instructionZrdStyleContents2}},
        {InstructionFamily::zrd, ContentType::voice,
         {Key::instructionZrdVoiceContents1, Key::instructionZrdVoiceContents2}},
        {InstructionFamily::zrd, ContentType::multipad,
         {Key::instructionZrdMultipadContents1, Key::instructionZrdMultipadContents2}},
        {InstructionFamily::zrd, ContentType::song,
         {Key::instructionZrdSongContents1, Key::instructionZrdSongContents2}},
    };
    for (const auto& c : cases) EXPECT_EQ(instructionStepKeys(c.family, c.tab), c.keys) << model::toString(c.tab);
    // A pack has no tab of its own, and asking for its steps is refused with an exception instead
    // of answered with an empty list.
    EXPECT_THROW(instructionStepKeys(InstructionFamily::zrd, ContentType::pack), std::invalid_argument);
}

TEST(WidgetsInstruction, StepsAreShownInUpperCaseAsTheTextsHaveThem) {
    // The result is indexed by tab position, the same number the dialog reports as its current
    // tab: 0 is style and 1 is voice.
    const auto zrd = instructionSteps(InstructionFamily::zrd, l10n::L10nEn());
    // The comparison is exact, so the double space before BUTTON and the blank at the end of the
    // second step belong to the expected text. Tidying them here alone makes the test fail.
    EXPECT_EQ(zrd[1], (QStringList{"1. PRESS THE [EXPANSION/USER]  BUTTON.",
                                   "2. SELECT [EXPANSION] TO VIEW THE CONTENTS "}));
    EXPECT_EQ(zrd[3], (QStringList{"1. PRESS THE [PLAYER] BUTTON.", "2. SELECT [USER] TO VIEW THE CONTENTS "}));
    const auto corvane = instructionSteps(InstructionFamily::corvane, l10n::L10nDe());
    EXPECT_EQ(corvane[1].size(), 3);
    EXPECT_EQ(corvane[0][0], l10n::L10nDe().instructionCorvaneStyleContents1().toUpper());
}

// --- the dialog ------------------------------------------------------------------------------

class WidgetsInstructionDialogTest : public testing::PopupTest {
protected:
    // An empty argument writes an empty value into the provider rather than leaving it alone, so a
    // keyboard set by an earlier call in the same test is really gone.
    void connect(std::optional<Instruments> instrument) {
        std::optional<model::ConnectedInstrument> connected;
        if (instrument) {
            connected.emplace();
            connected->instrument = *instrument;
        }
        container.notifier(services::connectedInstrumentProvider)->setValue(connected);
    }

    // Stores the handle in the fixture, where the box lookup and the tests' close checks find it.
    // The null return lets a caller stop with an assertion instead of dereferencing a dialog that
    // never appeared.
    InstructionDialog* open() {
        handle = showInstructionDialog(page.get(), container);
        auto found = testing::childrenOfType<InstructionDialog>(layer("dialog.instruction"));
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }

    // Looked up anew on each call, so after a second opening it finds the new dialog's box and not
    // a stale pointer.
    QAbstractButton* box() const { return part<QAbstractButton>(handle.layer(), "instruction.neverShowAgain"); }

    // Has three outcomes: true or false as stored, and no value when nothing, or nothing under
    // this key, was written. The clock moves first because the store writes with a delay; without
    // that step a fresh click would not show up yet.
    std::optional<bool> storedShowInstruction() {
        advance(services::PreferenceStore::kWriteDelay);
        const auto stored = storedPreferences();
        if (stored.is_null() || !stored.contains("showInstruction")) return std::nullopt;
        return stored["showInstruction"].get<bool>();
    }

    DialogHandle handle;
};

TEST_F(WidgetsInstructionDialogTest, ACorvane2GetsTheCorvaneStepsAndItsName) {
    connect(Instruments::corvane2);
    InstructionDialog* dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->sentence(), "TO CHECK THE INSTALLED CONTENTS ON THE CORVANE2\nDISPLAY:");
    EXPECT_EQ(dialog->currentTab(), 0);
    const auto steps = instructionSteps(InstructionFamily::corvane, l10n::L10nEn());
    // Steps can be read for tabs that are not on top, so all four are checked while the style tab
    // is still the current one.
    for (int tab = 0; tab < 4; ++tab) EXPECT_EQ(dialog->shownSteps(tab), steps[static_cast<std::size_t>(tab)]);
    screenshots("instruction_corvane2_style");
    click(part(handle.layer(), "instruction.tab.voice"));
    EXPECT_EQ(dialog->currentTab(), 1);
    // The stack's own index is checked beside the dialog's number, so the marked tab and the
    // visible page cannot drift apart unnoticed.
    EXPECT_EQ(handle.layer()->findChild<QStackedWidget*>()->currentIndex(), 1);
    EXPECT_EQ(dialog->shownSteps(1).size(), 3);
    screenshots("instruction_corvane2_voice");
    click(dialog->closeButton());
    EXPECT_FALSE(handle.isOpen());
}

TEST_F(WidgetsInstructionDialogTest, AnyOtherKeyboardOrNoneGetsTheZrdSteps) {
    const auto zrd = instructionSteps(InstructionFamily::zrd, l10n::L10nEn());
    const struct {
        std::optional<Instruments> connected;
        const char* sentence;
    } cases[] = {
        {Instruments::qt32, "TO CHECK THE INSTALLED CONTENTS ON THE ZRD-QT32\nDISPLAY:"},
        {Instruments::qt52, "TO CHECK THE INSTALLED CONTENTS ON THE ZRD-QT52\nDISPLAY:"},
        {std::nullopt, "TO CHECK THE INSTALLED CONTENTS ON THE \nDISPLAY:"},
    };
    // The dialog is closed at the end of each pass, here by a click outside it, so the next
    // keyboard gets a newly built one. Without a keyboard the name is empty and the sentence keeps
    // the blank before the line break.
    for (const auto& c : cases) {
        connect(c.connected);
        InstructionDialog* dialog = open();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->sentence(), c.sentence);
        for (int tab = 0; tab < 4; ++tab) EXPECT_EQ(dialog->shownSteps(tab), zrd[static_cast<std::size_t>(tab)]);
        if (!c.connected) screenshots("instruction_no_keyboard");
        clickOutside(handle.layer());
        EXPECT_FALSE(handle.isOpen());
    }
}

TEST_F(WidgetsInstructionDialogTest, TheKeyboardIsReadAgainOnlyWhenTheDialogBuilds) {
    connect(Instruments::corvane2);
    InstructionDialog* dialog = open();
    engine::testing::drainEvents();
    connect(Instruments::qt52);
    engine::testing::drainEvents();
    EXPECT_EQ(dialog->shownSteps(1).size(), 3);  // not followed
    // Changing the tab makes the dialog build again, and only then does it read the provider: the
    // voice steps go from the corvane's three to the zrd's two, and the sentence changes with
    // them.
    click(part(handle.layer(), "instruction.tab.song"));
    EXPECT_EQ(dialog->sentence(), "TO CHECK THE INSTALLED CONTENTS ON THE ZRD-QT52\nDISPLAY:");
    EXPECT_EQ(dialog->shownSteps(1).size(), 2);
    pressEscape();
    EXPECT_FALSE(handle.isOpen());
}

TEST_F(WidgetsInstructionDialogTest, TickingTheBoxStopsTheDialogForLaterInstallations) {
    open();
    EXPECT_FALSE(box()->isChecked());
    click(box());
    EXPECT_TRUE(box()->isChecked());
    EXPECT_TRUE(container.read(autoDisposeNotifierProvider));
    screenshots("instruction_ticked");
    // The two values are opposites: the provider holds true for a ticked box, while the preference
    // stores false for showing the instruction.
    EXPECT_EQ(storedShowInstruction(), false);
    click(handle.layer()->findChild<QWidget*>("instruction.close"));
    EXPECT_FALSE(handle.isOpen());
    // The box's state outlives the dialog for the run.
    EXPECT_TRUE(container.read(autoDisposeNotifierProvider));
}

TEST_F(WidgetsInstructionDialogTest, TickingThenClearingLeavesItOn) {
    open();
    click(box());
    click(box());
    EXPECT_FALSE(box()->isChecked());
    // The expected value is a stored true, not a missing one: clearing the box writes the
    // preference back instead of removing it.
    EXPECT_EQ(storedShowInstruction(), true);
    handle.close();

    // Opened again in the same run: the style tab, the box clear.
    InstructionDialog* again = open();
    EXPECT_EQ(again->currentTab(), 0);
    EXPECT_FALSE(box()->isChecked());
    handle.close();
}

TEST_F(WidgetsInstructionDialogTest, TheTabLabelsFollowTheLanguage) {
    scope->setLocale(l10n::Locale("de"));
    InstructionDialog* dialog = open();
    // This test connects no keyboard, which is why the zrd steps are the expected ones in both
    // languages.
    const auto steps = instructionSteps(InstructionFamily::zrd, l10n::L10nDe());
    EXPECT_EQ(dialog->shownSteps(0), steps[0]);
    scope->setLocale(l10n::Locale("en"));
    // The texts are compared after the pending events have run, since the open dialog is to pick
    // up the new language without being opened again.
    engine::testing::drainEvents();
    EXPECT_EQ(dialog->shownSteps(0), instructionSteps(InstructionFamily::zrd, l10n::L10nEn())[0]);
    handle.close();
}

}  // namespace
}  // namespace app::widgets
