/*
 * Drives the pop-ups and the connecting dialog by a user's moves and checks what they answer. A
 * test opens one on the fixture's page, finds its layer by object name, makes a move and waits for
 * the Task that the opening call returned. Information pop-ups answer true for OK alone, alerts
 * answer false however they close, and the connecting dialog ignores the user and goes only
 * through its handle or the flag of ConnectingDialogOwner. The click and key helpers drain the
 * event loop after the move; timed steps use advance() and often need a drain of their own.
 */
#include <gtest/gtest.h>

#include "app/widgets/popups.h"
#include "app/widgets/tests/popup_test.h"

namespace app::widgets {
namespace {

using services::Task;

// Adds lookups for the card's own widget classes to the shared pop-up fixture, whose part()
// searches by Qt's findChild.
class WidgetsPopupTest : public testing::PopupTest {
protected:
    // Answers nullptr when no button has that name. click() turns that into a test failure, but a
    // caller that reads label() directly relies on the button being there.
    static CardButton* button(QWidget* layer, const QString& name) {
        auto found = testing::childrenOfType<CardButton>(layer);
        for (CardButton* one : found) {
            if (one->objectName() == name) return one;
        }
        return nullptr;
    }

    // Here nullptr is also a result worth testing: it is how a test sees that a message was left
    // out of the card.
    static ParagraphText* paragraph(QWidget* layer, const QString& name) {
        for (ParagraphText* one : testing::childrenOfType<ParagraphText>(layer)) {
            if (one->objectName() == name) return one;
        }
        return nullptr;
    }

    // A click on the card's shadow, just below the card: outside the card, inside its widget.
    static void clickShadow(QWidget* layer) {
        auto cards = testing::childrenOfType<ModalCard>(layer);
        // The position below is taken from the first card, so there has to be exactly one. A
        // failed assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(cards.size(), 1u);
        const QRect card = cards.front()->cardRect();
        // The event goes to the card's widget, not to the layer as in clickOutside(), so the card
        // itself has to tell its shadow from its face. bottom() is the last row of the card, and 6
        // more pixels land below it.
        QTest::mouseClick(cards.front(), Qt::LeftButton, {}, QPoint(card.center().x(), card.bottom() + 6));
        engine::testing::drainEvents();
    }
};

// --- information pop-up ----------------------------------------------------------------------

TEST(WidgetsPopupResult, InformationAnswersTrueOnlyForOk) {
    // The invalid QVariant stands for a dialog closed without a result, which must count as a
    // refusal just like false.
    const struct {
        QVariant closedWith;
        bool answer;
    } cases[] = {{QVariant(true), true}, {QVariant(false), false}, {QVariant(), false}};
    for (const auto& c : cases) EXPECT_EQ(informationResult(c.closedWith), c.answer) << c.closedWith.typeName();
}

// Shared by the information and the alert tests. Each suite lists the moves its pop-up knows and
// fails on the rest.
enum class Move { ok, cancel, outside, shadow, escape, close };

// The alert test does not read answer, as it expects false for every move.
struct MoveCase {
    const char* name;
    Move move;
    bool answer;
};

class WidgetsInformationPopupTest : public WidgetsPopupTest,
                                    public ::testing::WithParamInterface<MoveCase> {};

TEST_P(WidgetsInformationPopupTest, AnswersByTheWayItCloses) {
    const Task<bool> answer = showInformationPopup(page.get(), "DELETE THE STYLE?");
    QWidget* popup = layer("dialog.information");
    ASSERT_TRUE(popup);
    // The pop-up is up as soon as the call returns, while its answer stays open until a move
    // closes it.
    EXPECT_FALSE(answer.isDone());
    // Only OK may give true. The click outside lands on the layer and the click on the shadow
    // lands on the card's widget, so the two take different ways to the same dismissal.
    switch (GetParam().move) {
        case Move::ok: click(button(popup, "popup.ok")); break;
        case Move::cancel: click(button(popup, "popup.cancel")); break;
        case Move::outside: clickOutside(popup); break;
        case Move::shadow: clickShadow(popup); break;
        case Move::escape: pressEscape(); break;
        case Move::close: FAIL();
    }
    EXPECT_EQ(finished(answer), GetParam().answer);
    // Checked after the answer has arrived, so the layer must be gone by then and not merely
    // hidden behind a finished task.
    EXPECT_TRUE(layerNames().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Widgets, WidgetsInformationPopupTest,
                         ::testing::Values(MoveCase{"ok", Move::ok, true}, MoveCase{"cancel", Move::cancel, false},
                                           MoveCase{"outside", Move::outside, false},
                                           MoveCase{"shadow", Move::shadow, false},
                                           MoveCase{"escape", Move::escape, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsPopupTest, InformationShowsItsMessageAndAtMostFiveLinesOfItsSubMessage) {
    InformationPopupOptions options;
    options.subMessage = "LINE 1\nLINE 2\nLINE 3\nLINE 4\nLINE 5\nLINE 6\nLINE 7";
    const Task<bool> answer = showInformationPopup(page.get(), "REMOVE EVERYTHING?", options);
    QWidget* popup = layer("dialog.information");
    ASSERT_TRUE(popup);
    EXPECT_EQ(paragraph(popup, "popup.message")->shownLines(), QStringList{"REMOVE EVERYTHING?"});
    const QStringList sub = paragraph(popup, "popup.subMessage")->shownLines();
    ASSERT_EQ(sub.size(), 5);
    EXPECT_TRUE(sub.back().startsWith("LINE 5")) << sub.back().toStdString();
    EXPECT_TRUE(sub.back().endsWith(QChar(0x2026))) << sub.back().toStdString();
    EXPECT_EQ(button(popup, "popup.ok")->label(), "OK");
    EXPECT_EQ(button(popup, "popup.cancel")->label(), "CANCEL");
    // Switches to light and then back to dark with the pop-up open, so the click after it runs in
    // dark.
    screenshots("popup_information");
    click(button(popup, "popup.cancel"));
    EXPECT_FALSE(finished(answer));
}

TEST_F(WidgetsPopupTest, ALongSubMessageWrapsAndIsCutAfterFiveLines) {
    InformationPopupOptions options;
    // Twelve times 30 characters without a line break, so the lines counted below come from
    // wrapping alone and the limit has to hold for them too.
    options.subMessage = QString("THIS ACTION CANNOT BE UNDONE. ").repeated(12);
    const Task<bool> answer = showInformationPopup(page.get(), "CLEAN UP THE EXPANSION DRIVE?", options);
    QWidget* popup = layer("dialog.information");
    const QStringList sub = paragraph(popup, "popup.subMessage")->shownLines();
    ASSERT_EQ(sub.size(), 5);
    EXPECT_TRUE(sub.back().endsWith(QChar(0x2026)));
    pressEscape();
    EXPECT_FALSE(finished(answer));
}

TEST_F(WidgetsPopupTest, ADestructiveConfirmationReadsDeleteInWhiteOnRed) {
    // The texts are taken from the page's localisation scope, which the fixture sets to English;
    // the literals expected below depend on that.
    const auto texts = textsOf(page.get());
    const Task<bool> answer = showInformationPopup(page.get(), texts.deleteWhat(u"POP 1"),
                                                   destructiveOptions(texts, texts.alertMessage()));
    QWidget* popup = layer("dialog.information");
    CardButton* ok = button(popup, "popup.ok");
    EXPECT_EQ(ok->label(), "DELETE");
    // The point lies near the button's top left corner, where the fill is read and not the label.
    EXPECT_EQ(pixel(ok, QPoint(12, 6)), QColor::fromRgba(0xFFF30E0E));
    EXPECT_EQ(paragraph(popup, "popup.subMessage")->shownLines(), QStringList{"THIS ACTION CANNOT BE UNDONE."});
    screenshots("popup_information_delete");
    click(ok);
    EXPECT_TRUE(finished(answer));
}

// The same open button is read after each switch, so its colour has to come from the current
// palette: 0xFF00A3FF in light, 0xFFFFFFFF in dark. Light comes first because the fixture starts
// in dark.
TEST_F(WidgetsPopupTest, WithoutOptionsOkIsPaintedInThePaletteOfEachMode) {
    const Task<bool> answer = showInformationPopup(page.get(), "SURE?");
    CardButton* ok = button(layer("dialog.information"), "popup.ok");
    for (const Brightness mode : {Brightness::light, Brightness::dark}) {
        setMode(mode);
        EXPECT_EQ(pixel(ok, QPoint(12, 6)), drovikColors().okButtonColor());
    }
    // Without a sub-message the widget is not created at all, rather than left empty.
    EXPECT_EQ(layer("dialog.information")->findChild<QWidget*>("popup.subMessage"), nullptr);
    pressEscape();
    EXPECT_FALSE(finished(answer));
}

TEST_F(WidgetsPopupTest, AButtonClosesItsOwnPopUpUnderAnotherDialog) {
    const Task<bool> answer = showInformationPopup(page.get(), "FIRST?");
    CardButton* ok = button(layer("dialog.information"), "popup.ok");
    const Task<bool> alert = showAlertPopup(page.get(), {.mainMessage = "ABOVE", .subMessage = std::nullopt});
    // Clicked by a direct call, without a mouse event, because the alert lies on top. The pop-up
    // must close its own layer and not the topmost one, or the alert would vanish and this answer
    // would stay open.
    ok->click();
    EXPECT_TRUE(finished(answer));
    EXPECT_EQ(layerNames(), QStringList{"dialog.alert"});
    click(button(layer("dialog.alert"), "popup.close"));
    EXPECT_FALSE(finished(alert));
}

// The labels are read from the pop-up that was opened in English, right after the locale changes
// and without a drain. Labels fixed at opening would still show the English words.
TEST_F(WidgetsPopupTest, ButtonsFollowTheLanguageWhileOpen) {
    const Task<bool> answer = showInformationPopup(page.get(), "?");
    QWidget* popup = layer("dialog.information");
    scope->setLocale(l10n::Locale("de"));
    EXPECT_EQ(button(popup, "popup.cancel")->label(), l10n::L10nDe().cansel());
    EXPECT_EQ(button(popup, "popup.ok")->label(), l10n::L10nDe().ok());
    pressEscape();
    EXPECT_FALSE(finished(answer));
}

// With no window to open on, the tasks still finish, with false, so a caller that waits for an
// answer is not left hanging. The connecting dialog has no answer and gives back a handle that is
// not open.
TEST_F(WidgetsPopupTest, WithoutAWindowThePopUpsAnswerAsDismissed) {
    EXPECT_FALSE(finished(showInformationPopup(nullptr, "NOWHERE?")));
    EXPECT_FALSE(finished(showAlertPopup(nullptr, {.mainMessage = "NOWHERE", .subMessage = std::nullopt})));
    EXPECT_FALSE(showConnectingDialog(nullptr).isOpen());
}

// --- alert pop-up ----------------------------------------------------------------------------

class WidgetsAlertPopupTest : public WidgetsPopupTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(WidgetsAlertPopupTest, ClosesWithFalseWhicheverWay) {
    const Task<bool> closed = showAlertPopup(page.get(), {.mainMessage = "NETWORK ERROR", .subMessage = std::nullopt});
    QWidget* popup = layer("dialog.alert");
    ASSERT_TRUE(popup);
    EXPECT_FALSE(closed.isDone());
    switch (GetParam().move) {
        case Move::close: click(button(popup, "popup.close")); break;
        case Move::outside: clickOutside(popup); break;
        case Move::escape: pressEscape(); break;
        // The remaining moves belong to the information pop-up; FAIL ends the test at once instead
        // of waiting for an alert that nobody closed.
        default: FAIL();
    }
    EXPECT_FALSE(finished(closed));
    EXPECT_TRUE(layerNames().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Widgets, WidgetsAlertPopupTest,
                         ::testing::Values(MoveCase{"close", Move::close, false},
                                           MoveCase{"outside", Move::outside, false},
                                           MoveCase{"escape", Move::escape, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsPopupTest, AlertShowsItsSubMessageInFull) {
    // Five line breaks make six lines, one more than an information pop-up would show. Wrapping
    // may add more, hence the check for at least six; the last line must arrive whole, without an
    // ellipsis.
    const QString sub = "RESULT CODE 6.\nTHE KEYBOARD IS NOT ON ITS HOME SCREEN.\nGO TO HOME.\nTRY AGAIN.\n"
                        "IF IT STILL FAILS, TURN THE KEYBOARD OFF AND ON.\nTHEN CONNECT IT AGAIN.";
    const Task<bool> closed = showAlertPopup(page.get(), {.mainMessage = "ERROR", .subMessage = sub});
    QWidget* popup = layer("dialog.alert");
    const QStringList lines = paragraph(popup, "popup.subMessage")->shownLines();
    EXPECT_GE(lines.size(), 6);
    EXPECT_EQ(lines.back(), "THEN CONNECT IT AGAIN.");
    EXPECT_EQ(button(popup, "popup.close")->label(), "CLOSE");
    screenshots("popup_alert");
    click(button(popup, "popup.close"));
    EXPECT_FALSE(finished(closed));
}

TEST_F(WidgetsPopupTest, AnAlertWithoutMessagesShowsOnlyThePictureAndClose) {
    // Called without options, so both messages are absent and their widgets must not exist.
    const Task<bool> closed = showAlertPopup(page.get());
    QWidget* popup = layer("dialog.alert");
    EXPECT_EQ(paragraph(popup, "popup.message"), nullptr);
    EXPECT_EQ(paragraph(popup, "popup.subMessage"), nullptr);
    EXPECT_TRUE(popup->findChild<QWidget*>("popup.picture"));
    screenshots("popup_alert_empty");
    clickOutside(popup);
    EXPECT_FALSE(finished(closed));
}

// --- connecting dialog -----------------------------------------------------------------------

TEST_F(WidgetsPopupTest, TheConnectingDialogClosesOnlyThroughItsHandle) {
    const DialogHandle handle = showConnectingDialog(page.get());
    QWidget* dialog = layer("dialog.connecting");
    ASSERT_TRUE(dialog);
    // The dialog covers the whole page, so a click on the page lands on it.
    EXPECT_EQ(dialog->geometry(), page->rect());
    // Escape, a click near the corner and a click in the middle must all leave it open, unlike the
    // pop-ups above.
    pressEscape();
    clickOutside(dialog);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->rect().center());
    engine::testing::drainEvents();
    EXPECT_TRUE(handle.isOpen());
    // The page behind shows through black at 50 %.
    setMode(Brightness::light);
    const QColor behind = drovikColors().mainBackgroundColor();
    // In light the background's red is 0xF1, or 241; half of it is 120 in whole numbers, and the
    // tolerance of 2 takes up rounding in the blend.
    EXPECT_NEAR(pixel(page.get(), QPoint(5, 5)).red(), behind.red() / 2, 2);
    screenshots("popup_connecting");
    handle.close();
    // No drain comes before this check: close() takes the layer away at once.
    EXPECT_TRUE(layerNames().isEmpty());
}

// Turning the flag off before the dialog has opened does not cancel the opening, so even the
// shortest connection is seen. The dialog is still there at 999 ms of virtual time and gone at
// 1000 ms.
TEST_F(WidgetsPopupTest, TheFlagOnAndOffInOneTurnShowsTheDialogForASecond) {
    ConnectingDialogOwner owner(page.get());
    owner.setConnecting(true);
    owner.setConnecting(false);
    EXPECT_TRUE(layerNames().isEmpty());  // it opens at the next turn of the loop
    engine::testing::drainEvents();
    EXPECT_EQ(layerNames(), QStringList{"dialog.connecting"});
    advance(std::chrono::milliseconds(999));
    EXPECT_EQ(layerNames(), QStringList{"dialog.connecting"});
    advance(std::chrono::milliseconds(1));
    // Advancing the clock makes the closing due; the drain lets the loop finish it before the
    // layers are listed.
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty());
}

TEST_F(WidgetsPopupTest, TheFlagSetToItsValueDoesNothing) {
    ConnectingDialogOwner owner(page.get());
    // The owner starts with the flag off, so this is no change and must not open or schedule
    // anything.
    owner.setConnecting(false);
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty());
    owner.setConnecting(true);
    engine::testing::drainEvents();
    owner.setConnecting(true);
    engine::testing::drainEvents();
    EXPECT_EQ(layerNames(), QStringList{"dialog.connecting"});  // one dialog, not two
    owner.setConnecting(false);
    advance(std::chrono::seconds(1));
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty());
    // A repeated off, with the dialog already gone, must neither open one nor bring a late close;
    // the two seconds leave time for either to show.
    owner.setConnecting(false);
    advance(std::chrono::seconds(2));
    EXPECT_TRUE(layerNames().isEmpty());
}

// The flag goes on and off at 0 ms, on again at 500 ms, and the layers are listed at 1000 ms, when
// the first dialog's second is over. Its closing must take only its own dialog: if it closed
// whatever is open, the list would be empty although the flag is on.
TEST_F(WidgetsPopupTest, AReconnectWithinTheSecondKeepsADialogUp) {
    ConnectingDialogOwner owner(page.get());
    owner.setConnecting(true);
    engine::testing::drainEvents();
    owner.setConnecting(false);
    advance(std::chrono::milliseconds(500));
    owner.setConnecting(true);
    engine::testing::drainEvents();
    advance(std::chrono::milliseconds(500));
    engine::testing::drainEvents();
    // The first turn's dialog has gone; the second's stays while the flag is on.
    EXPECT_EQ(layerNames(), QStringList{"dialog.connecting"});
    // The second dialog gets its own second after the flag goes off, and then nothing is left.
    owner.setConnecting(false);
    advance(std::chrono::seconds(1));
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty());
}

}  // namespace
}  // namespace app::widgets
