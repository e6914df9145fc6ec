#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "app/l10n/l10n_scope.h"
#include "engine/testing/qt_test_support.h"

// Fontconfig keeps its caches for the life of the process, which outlives Qt's font database.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace app::l10n {
namespace {

// A page as the screens write one: it reads its texts through L10n::of when it is built and
// again on every language change, and keeps none of them.
class Page : public QWidget {
public:
    explicit Page(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        title = new QLabel(this);
        search = new QLineEdit(this);
        buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        layout->addWidget(title);
        layout->addWidget(search);
        layout->addWidget(buttons);
        dialog = new QDialog(this);  // a separate window, still below the page
        dialogMessage = new QLabel(dialog);
        relabel();
    }

    QLabel* title;
    QLineEdit* search;
    QDialogButtonBox* buttons;
    QDialog* dialog;
    QLabel* dialogMessage;
    int relabelled = 0;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) relabel();
        QWidget::changeEvent(event);
    }

private:
    void relabel() {
        const auto texts = L10n::of(this);
        title->setText(texts ? texts->add() : QString());
        dialogMessage->setText(texts ? texts->deleteWhat(u"Jazz Pack") : QString());
        search->setPlaceholderText(texts ? texts->search() : QString());
        ++relabelled;
    }
};

class L10nScopeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine::testing::application(); }

    L10nScopeTest() {
        scope = new L10nScope(&root, Locale(QStringLiteral("en")));
        page = new Page(&root);
    }

    QString cancelButtonText() const {
        return page->buttons->button(QDialogButtonBox::Cancel)->text();
    }

    QWidget root;
    L10nScope* scope;  // owned by root
    Page* page;        // owned by root
};

TEST_F(L10nScopeTest, WidgetsBelowTheAnchorReadTheScopesTable) {
    EXPECT_EQ(L10n::of(page->search), L10nEn());
    EXPECT_EQ(L10n::of(&root), L10nEn());
    EXPECT_EQ(page->title->text(), L10nEn().add());
}

TEST_F(L10nScopeTest, NoTableOutsideEveryScope) {
    QWidget outside;
    EXPECT_FALSE(L10n::of(&outside).has_value());
    EXPECT_FALSE(L10n::of(nullptr).has_value());

    outside.setParent(page);
    EXPECT_EQ(L10n::of(&outside), L10nEn());
    outside.setParent(nullptr);
}

// A page built before it is placed reads outside every scope; it relabels once when it joins a
// scope of another table than the English fallback, also through a loose parent placed later.
TEST_F(L10nScopeTest, APageBuiltBeforeItIsPlacedRelabelsWhenItJoinsTheScope) {
    for (const bool german : {false, true}) {
        if (german) scope->setLocale(Locale(QStringLiteral("de")));
        auto* loose = new Page(nullptr);
        ASSERT_EQ(loose->relabelled, 1);
        auto* holder = new QWidget;
        loose->setParent(holder);
        EXPECT_EQ(loose->relabelled, 1) << german;
        holder->setParent(&root);
        EXPECT_EQ(loose->relabelled, german ? 2 : 1);
        if (german) {
            EXPECT_EQ(loose->title->text(), L10nDe().add());
        }
        // Placed once: moving it within the scope relabels nothing more.
        loose->setParent(page);
        EXPECT_EQ(loose->relabelled, german ? 2 : 1);
        delete holder;
    }
}

TEST_F(L10nScopeTest, ALanguageChangeRelabelsInPlaceAndKeepsThePageState) {
    ASSERT_NE(L10nDe().add(), L10nEn().add());
    QPointer<QLineEdit> search = page->search;
    search->setText(QStringLiteral("jazz"));
    search->setCursorPosition(2);

    scope->setLocale(Locale(QStringLiteral("de")));

    EXPECT_EQ(scope->locale(), Locale(QStringLiteral("de")));
    EXPECT_EQ(scope->texts(), L10nDe());
    EXPECT_EQ(page->title->text(), L10nDe().add());
    EXPECT_EQ(page->dialogMessage->text(), L10nDe().deleteWhat(u"Jazz Pack"));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->text(), u"jazz");
    EXPECT_EQ(search->cursorPosition(), 2);
}

TEST_F(L10nScopeTest, QtsOwnStandardTextsFollowTheLanguage) {
    EXPECT_EQ(cancelButtonText(), u"Cancel");

    scope->setLocale(Locale(QStringLiteral("de")));
    EXPECT_EQ(cancelButtonText(), u"Abbrechen");

    scope->setLocale(
        Locale(QStringLiteral("vi")));  // Qt has no Vietnamese texts: its English ones serve
    EXPECT_EQ(cancelButtonText(), u"Cancel");
}

TEST_F(L10nScopeTest, AnEqualLocaleKeepsTheTableAndRelabelsNothing) {
    engine::testing::drainEvents();
    const int before = page->relabelled;

    scope->setLocale(Locale(QStringLiteral("en")));
    engine::testing::drainEvents();

    EXPECT_EQ(page->relabelled, before);
}

TEST_F(L10nScopeTest, AnUnsupportedLocaleFailsAndChangesNothing) {
    engine::testing::drainEvents();
    const int before = page->relabelled;

    EXPECT_THROW(scope->setLocale(Locale(QStringLiteral("ja"))), L10nError);
    engine::testing::drainEvents();

    EXPECT_EQ(scope->locale(), Locale(QStringLiteral("en")));
    EXPECT_EQ(L10n::of(page), L10nEn());
    EXPECT_EQ(page->relabelled, before);
    EXPECT_EQ(cancelButtonText(), u"Cancel");
}

TEST_F(L10nScopeTest, TheNearestScopeServes) {
    QWidget inner(page);
    L10nScope innerScope(&inner, Locale(QStringLiteral("fr")));
    QLabel label(&inner);

    EXPECT_EQ(L10n::of(&label), L10nFr());
    EXPECT_EQ(L10n::of(page), L10nEn());
}

TEST_F(L10nScopeTest, ARemovedScopeServesNoMore) {
    delete scope;
    EXPECT_FALSE(L10n::of(page).has_value());
}

TEST(L10nScope, AnUnsupportedFirstLocaleFails) {
    engine::testing::application();
    QObject anchor;
    EXPECT_THROW(L10nScope(&anchor, Locale(QStringLiteral("ja"))), L10nError);
    EXPECT_FALSE(L10n::of(&anchor).has_value());
}

}  // namespace
}  // namespace app::l10n
