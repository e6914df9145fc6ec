/*
 * Pins down what an install name may be, first through the plain functions and then through the
 * pop-up that uses them. Two separate checks are involved: a filter that runs on every edit and
 * limits characters, and an acceptance test that decides whether OK is enabled and counts bytes.
 * The pop-up tests call open(), which returns the pending answer and fills the fixture's pointers,
 * then edit the field with real key events and read the answer through finished(). A confirmed
 * name arrives as a value, even when empty, and a dismissal as no value.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include "app/widgets/install_name_popup.h"
#include "app/widgets/tests/popup_test.h"

namespace app::widgets {
namespace {

using services::Task;

// --- the rules, as plain functions -----------------------------------------------------------

TEST(WidgetsInstallName, TheDefaultNameIsTheLocalDate) {
    // Month and day are padded to two digits, but the year is written as it is: 987 stays three
    // digits and 10000 keeps five.
    const struct {
        QDate date;
        const char* name;
    } cases[] = {{QDate(2024, 5, 8), "2024-05-08"}, {QDate(2025, 12, 31), "2025-12-31"},
                 {QDate(987, 1, 2), "987-01-02"}, {QDate(10000, 10, 10), "10000-10-10"}};
    for (const auto& c : cases) EXPECT_EQ(defaultInstallName(c.date), c.name);
}

TEST(WidgetsInstallName, TheAllowedSetIsItsEightyEightCharacters) {
    const QString allowed = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#%&()*+,-.:;<=>?@\u00A5^_{|}~\"");
    // Guards the literal itself: 26 + 26 letters, 10 digits and 26 signs. Of printable ASCII it
    // leaves out the space, $, ', /, the square brackets, the backslash and the backtick; the yen
    // sign is the only character from outside ASCII.
    EXPECT_EQ(allowed.size(), 88);
    // Going far beyond Latin-1 checks both directions: each listed character is allowed and every
    // other one below U+3000 is refused.
    for (char16_t c = 0; c < 0x3000; ++c) {
        EXPECT_EQ(isInstallNameCharacter(QChar(c)), allowed.contains(QChar(c))) << int(c);
    }
}

QString repeated(const QString& unit, qsizetype count) {
    return unit.repeated(count);
}

TEST(WidgetsInstallName, EditsPassTheLimitFirstAndThenTheFilter) {
    const QString hundred = repeated("a", 100);
    // The first 100 of its 120 characters are ten groups of nine kept characters and a space.
    // Cutting first leaves 90 characters and no z; filtering first would leave 110, cut to 100
    // with ten z at the end.
    const QString tenSpacesIn120 = repeated("abcdefgh1 ", 10) + repeated("z", 20);  // 10 spaces in the first 100
    // Each expected result is the first 100 characters of the new text without the refused ones. A
    // full field therefore ignores a further character at its end.
    const struct {
        const char* what;
        QString oldText;
        QString newText;
        QString result;
    } cases[] = {
        {"a space is refused", "ab", "ab ", "ab"},
        {"a dollar sign is refused", "ab", "ab$", "ab"},
        {"an apostrophe is refused", "ab", "ab'", "ab"},
        {"an accented letter is refused", "ab", "ab\u00E9", "ab"},
        {"a backslash is refused", "ab", "ab\\", "ab"},
        {"a control character is refused", "ab", "ab\t", "ab"},
        {"the yen sign is kept", "ab", "ab\u00A5", "ab\u00A5"},
        {"the tilde is kept", "ab", "ab~", "ab~"},
        {"the double quote is kept", "ab", "ab\"", "ab\""},
        {"a pasted name loses its spaces", "", "My Pack 1", "MyPack1"},
        {"a slash is removed", "", "../x", "..x"},
        {"a nested folder becomes one name", "", "a/b", "ab"},
        {"120 pasted characters leave the first 100", "", repeated("b", 20) + repeated("c", 100),
         repeated("b", 20) + repeated("c", 80)},
        {"the limit cuts before the filter", "", tenSpacesIn120, repeated("abcdefgh1", 10)},
        {"a character more at 100 is refused", hundred, hundred + "x", hundred},
        {"a space more at 100 is refused too", hundred, hundred + " ", hundred},
        {"a paste at 99 is cut to 100", repeated("a", 99), repeated("a", 99) + "xyz", repeated("a", 99) + "x"},
        {"an edit inside keeps its place", "abcd", "ab-cd", "ab-cd"},
        {"deleting is an edit like any other", "abcd", "abd", "abd"},
        {"clearing gives the empty text", "2024-05-08", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(filterInstallName(c.oldText, c.newText), c.result) << c.what;
    EXPECT_EQ(filterInstallName({}, tenSpacesIn120).size(), 90);
}

TEST(WidgetsInstallName, OkTakesWhatTheInstallerTakes) {
    // The length is counted in UTF-8 bytes of the voice pack's name, which is 6 bytes longer than
    // the name typed, against a limit of 255. So 249 letters pass with 255 and 250 fail with 256;
    // a yen sign takes two bytes, and 125 of them fail as well. "." and ".." are refused because
    // they denote folders, while "..." is an ordinary name. The zero character is added as a
    // QChar, since a C string literal would end at it.
    const struct {
        QString name;
        bool accepted;
    } cases[] = {
        {"", true},  // nothing is installed for it, and no message is shown
        {"2024-05-08", true},
        {"MyPack1", true},
        {".", false},
        {"..", false},
        {"...", true},
        {".a", true},
        {repeated("\u00A5", 100), true},  // 200 bytes, 206 as the voice pack's name
        {repeated("\u00A5", 125), false},  // 250 bytes, but 256 as the voice pack's name
        {repeated("a", 249), true},
        {repeated("a", 250), false},
        {"a/b", false},
        {"a\\b", false},
        {QString("a") + QChar(0) + "b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(installNameAccepted(c.name), c.accepted) << c.name.left(20).toStdString();
}

TEST(WidgetsInstallName, APlainNameIsTheInstallersRule) {
    // Here the empty name is refused, although installNameAccepted lets it through.
    EXPECT_FALSE(isPlainName(""));
    // This rule counts the bytes of the name itself, without the 6 added for the voice pack, so
    // the limit is the full 255.
    EXPECT_TRUE(isPlainName(repeated("a", 255)));
    EXPECT_FALSE(isPlainName(repeated("a", 256)));
    EXPECT_TRUE(isPlainName(repeated("\u00A5", 127)));  // 254 bytes
    EXPECT_FALSE(isPlainName(repeated("\u00A5", 128)));  // 256 bytes
}

// --- the pop-up ------------------------------------------------------------------------------

class WidgetsInstallNamePopupTest : public testing::PopupTest {
protected:
    // Shows the pop-up with a fixed clock and looks up its parts; the returned task stays pending
    // until a test confirms or dismisses. The clock stands one second before midnight in local
    // time, so a default name taken from UTC would give the next day in zones behind it. The date
    // is captured by copy, which keeps the clock usable after this method has returned.
    Task<std::optional<QString>> open(QDate date = QDate(2024, 5, 8)) {
        auto answer = showInstallNameInputPopup(page.get(), [date] { return QDateTime(date, QTime(23, 59, 59)); });
        popup = layer("dialog.installName");
        EXPECT_TRUE(popup);
        auto cards = testing::childrenOfType<InstallNameInputPopup>(popup);
        EXPECT_EQ(cards.size(), 1u);
        // The EXPECT checks do not stop the test, so a pop-up or card that was not found must
        // leave null here and not a stale pointer.
        card = cards.empty() ? nullptr : cards.front();
        field = popup ? popup->findChild<QLineEdit*>("installName.field") : nullptr;
        return answer;
    }

    // Types each character as a key press with its text (Qt's key codes of Latin-1 characters
    // are their upper-case code points).
    void type(const QString& keys) {
        for (const QChar character : keys) {
            const int key = character.toUpper().unicode();
            // The line edit inserts the event's text, not its key code. For "a" the key is 0x41,
            // which is Qt::Key_A, and the text remains the small letter.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
            QApplication::sendEvent(field, &press);
            QApplication::sendEvent(field, &release);
        }
        engine::testing::drainEvents();
    }

    // Brings the whole text in as one edit, where type() makes one edit per character; only this
    // way does a single edit overshoot the limit by many characters.
    void paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        engine::testing::drainEvents();
    }

    // Needed before typing a name of one's own, because the field opens with the date already in
    // it.
    void clear() {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        engine::testing::drainEvents();
    }

    // These belong to the pop-up opened last and are set anew by each open(); the fixture does not
    // own them.
    QWidget* popup = nullptr;
    InstallNameInputPopup* card = nullptr;
    QLineEdit* field = nullptr;
};

TEST_F(WidgetsInstallNamePopupTest, OpensWithTheDateOfItsClockAndGivesTheNameOnOk) {
    for (const auto& [date, name] : {std::pair{QDate(2024, 5, 8), "2024-05-08"}, std::pair{QDate(2025, 12, 31), "2025-12-31"}}) {
        const auto answer = open(date);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), name);
        // The user can type at once, without clicking into the field first.
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(card->okButton()->label(), "OK");
        click(card->okButton());
        EXPECT_EQ(finished(answer), std::optional<QString>(name));
    }
}

TEST_F(WidgetsInstallNamePopupTest, TypedAndPastedTextPassesTheFilter) {
    const auto answer = open();
    screenshots("popup_install_name");
    clear();
    // The spaces are refused one key at a time, and the text before each stays as it was.
    type("My Pack 1");
    EXPECT_EQ(field->text(), "MyPack1");
    type("$'\u00E9");
    EXPECT_EQ(field->text(), "MyPack1");
    type("\u00A5~");
    EXPECT_EQ(field->text(), "MyPack1\u00A5~");
    type("/");
    EXPECT_EQ(field->text(), "MyPack1\u00A5~");

    clear();
    // 100 characters survive the limit and 90 the filter. The cursor must end up behind the last
    // kept character, not at the place it had in the unfiltered paste.
    paste(QString("abcdefgh1 ").repeated(10) + QString("z").repeated(20));
    EXPECT_EQ(field->text(), QString("abcdefgh1").repeated(10));
    EXPECT_EQ(field->cursorPosition(), 90);

    clear();
    paste(QString("x").repeated(120));
    EXPECT_EQ(field->text(), QString("x").repeated(100));
    // The field is full, so the key changes nothing.
    type("y");
    EXPECT_EQ(field->text(), QString("x").repeated(100));
    screenshots("popup_install_name_full");
    click(card->okButton());
    EXPECT_EQ(finished(answer), QString("x").repeated(100));
}

// The filter allows dots, so "." and ".." can be typed and have to be stopped at the button. Its
// state is worked out again after each edit: refused for one and two dots, enabled for three.
TEST_F(WidgetsInstallNamePopupTest, OkIsRefusedForANameTheInstallerRefuses) {
    const auto answer = open();
    clear();
    type(".");
    EXPECT_FALSE(card->okButton()->isEnabled());
    click(card->okButton());
    // The click on the disabled button must leave the pop-up waiting, so that the name can still
    // be corrected.
    EXPECT_FALSE(answer.isDone());
    type(".");
    EXPECT_FALSE(card->okButton()->isEnabled());
    screenshots("popup_install_name_refused");
    type(".");
    EXPECT_TRUE(card->okButton()->isEnabled());
    click(card->okButton());
    EXPECT_EQ(finished(answer), std::optional<QString>("..."));
}

// The largest name in bytes that the field can hold: 100 characters of two bytes, 206 bytes with
// the voice pack's addition, still below 255. It shows that OK never refuses a name just for
// filling the field.
TEST_F(WidgetsInstallNamePopupTest, OneHundredYenSignsAreAName) {
    const auto answer = open();
    clear();
    paste(QString(QChar(0xA5)).repeated(100));
    EXPECT_EQ(field->text().size(), 100);
    EXPECT_TRUE(card->okButton()->isEnabled());
    click(card->okButton());
    EXPECT_EQ(finished(answer), QString(QChar(0xA5)).repeated(100));
}

TEST_F(WidgetsInstallNamePopupTest, TheEmptyNameIsReturnedAsItIs) {
    const auto answer = open();
    clear();
    EXPECT_TRUE(card->okButton()->isEnabled());
    click(card->okButton());
    const auto name = finished(answer);
    // An empty name is still an answer, unlike the missing value after a dismissal; the check also
    // protects the dereference below.
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->isEmpty());
}

TEST_F(WidgetsInstallNamePopupTest, WithoutAWindowItGivesNoValue) {
    // With no page to show it on, the task still finishes, so a caller waiting for it does not
    // hang.
    EXPECT_EQ(finished(showInstallNameInputPopup(nullptr)), std::nullopt);
}

enum class Dismissal { cancel, outside, escape };

class WidgetsInstallNameDismissTest : public WidgetsInstallNamePopupTest,
                                      public ::testing::WithParamInterface<Dismissal> {};

TEST_P(WidgetsInstallNameDismissTest, GivesNoValue) {
    const auto answer = open();
    // Changes the name first, so the test shows that an edited text is dropped as well.
    type("X");
    switch (GetParam()) {
        case Dismissal::cancel: click(card->cancel()); break;
        case Dismissal::outside: clickOutside(popup); break;
        case Dismissal::escape: pressEscape(); break;
    }
    EXPECT_EQ(finished(answer), std::nullopt);
    // The layer must be gone too, not just the answer given.
    EXPECT_TRUE(layerNames().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Widgets, WidgetsInstallNameDismissTest,
                         ::testing::Values(Dismissal::cancel, Dismissal::outside, Dismissal::escape),
                         [](const auto& info) {
                             // These texts become part of the test names, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return std::string(info.param == Dismissal::cancel    ? "cancel"
                                                : info.param == Dismissal::outside ? "outside"
                                                                                   : "escape");
                         });

}  // namespace
}  // namespace app::widgets
