// The first-launch wizard and the menu's twins of its pages: the rules of each page as case
// tables, the stored interests against the real preference store, and the real pages driven by
// object name over the local content server, from the introduction to GO TO HOME.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>

#include "app/desktop/country_page.h"
#include "app/desktop/interests_page.h"
#include "app/desktop/introduction_page.h"
#include "app/desktop/menu_page.h"
#include "app/desktop/setup_completed_page.h"
#include "app/desktop/tests/desktop_test.h"
#include "app/desktop/wizard.h"
#include "app/services/interests.h"
#include "app/services/preferences.h"

namespace app::desktop {
namespace {

using services::StringList;
using l10n::Key;

// --- rules -------------------------------------------------------------------------------------

TEST(TutorialRules, ArrowsAndTheSkipButtonOnEachPage) {
    using Move = TutorialMove;
    // Pages count from 0. An empty Move means that the arrow does nothing, as for back on page 0
    // and for the menu's next on page 4.
    struct Case {
        int page;
        Move next;      // on the wizard
        Move menuNext;  // on the menu
        Move back;
        Key label;
        bool logs;
    };
    const Case cases[] = {
        {0, {Move::animateTo, 1}, {Move::animateTo, 1}, {}, Key::skip, true},
        {1, {Move::animateTo, 2}, {Move::animateTo, 2}, {Move::animateTo, 0}, Key::skip, true},
        {3, {Move::animateTo, 4}, {Move::animateTo, 4}, {Move::animateTo, 2}, Key::skip, true},
        // The last page: the wizard's next arrow leaves for the country step, the menu's does nothing.
        {4, {Move::leave, 0}, {}, {Move::animateTo, 3}, Key::next, false},
    };
    // The same page is put to both variants, as only the next arrow depends on where the tutorial
    // is shown; back and the skip button take the page alone.
    for (const Case& c : cases) {
        EXPECT_EQ(nextArrowMove(c.page, TutorialVariant::firstLaunch), c.next) << c.page;
        EXPECT_EQ(nextArrowMove(c.page, TutorialVariant::menu), c.menuNext) << c.page;
        EXPECT_EQ(backArrowMove(c.page), c.back) << c.page;
        EXPECT_EQ(skipButtonLabel(c.page), c.label) << c.page;
        EXPECT_EQ(skipButtonLogs(c.page), c.logs) << c.page;
    }
}

// Copies the names into plain strings, so that one comparison serves the results of both search
// rules and the models' shown lists.
std::vector<std::string> names(const CountryNames& list) { return {list.begin(), list.end()}; }

TEST(CountryRules, TheWizardTrimsTheMenuTestsTheTextAsTyped) {
    using Names = std::vector<std::string>;
    // For the wizard, no value and an empty list are different answers: no value means that the
    // whole list is shown, an empty list that nothing matched.
    struct Case {
        const char* text;
        std::optional<Names> firstLaunch;  // none: every country
        Names menu;
    };
    // Case doesn't matter to either rule, and blanks separate them. The wizard cuts " fra" to
    // "fra" and finds FRANCE; the menu looks for the blank too and finds nothing. Three blanks
    // trim to an empty text, which gives the wizard every country.
    const Case cases[] = {
        {"ger", Names{"GERMANY"}, {"GERMANY"}},
        {"GeR", Names{"GERMANY"}, {"GERMANY"}},
        {" fra", Names{"FRANCE"}, {}},
        {"fra ", Names{"FRANCE"}, {}},
        {"fr", Names{"FRANCE", "FRENCH GUIANA", "FRENCH POLYNESIA", "FRENCH SOUTHERN TERRITORIES"},
         {"FRANCE", "FRENCH GUIANA", "FRENCH POLYNESIA", "FRENCH SOUTHERN TERRITORIES"}},
        // The blank belongs to these names, so the menu's rule keeps matching them.
        {"new ", Names{"NEW CALEDONIA", "NEW ZEALAND"}, {"NEW CALEDONIA", "NEW ZEALAND"}},
        {"   ", std::nullopt, {}},
        {"", std::nullopt, {}},
        {"xyz", Names{}, {}},
    };
    for (const Case& c : cases) {
        const auto shown = names(firstLaunchCountrySearch(c.text));
        if (c.firstLaunch) {
            EXPECT_EQ(shown, *c.firstLaunch) << c.text;
        } else {
            // For the full list the size alone is compared, against the same table that the search
            // draws on.
            EXPECT_EQ(shown.size(), services::countryList.size()) << c.text;
        }
        // An empty text gives the menu's rule no matches. The menu still shows every country then,
        // because MenuCountryModel treats the empty text separately, as its own test below shows.
        EXPECT_EQ(names(menuCountryMatches(c.text)), c.menu) << c.text;
    }
}

TEST(CountryRules, TheWizardsChoiceIsClearedByEveryChangeOfText) {
    // The choice belongs to the text it was made under. A single match isn't chosen by itself: it
    // takes the tap, and the next search drops it even though "germ" still fits GERMANY.
    FirstLaunchCountryModel model;
    EXPECT_FALSE(model.isValidIndex());
    model.search("ger");
    ASSERT_EQ(names(model.shown()), std::vector<std::string>{"GERMANY"});
    EXPECT_FALSE(model.chosen());
    model.tap(0);
    EXPECT_EQ(model.chosen(), "GERMANY");
    model.search("germ");
    EXPECT_FALSE(model.isValidIndex());
    // "germ" can show no more rows than the single one of "ger", so row 3 lies past the end. Such
    // a tap must leave the model without a choice, not read outside the list.
    model.tap(3);  // no such row
    EXPECT_FALSE(model.chosen());
}

TEST(CountryRules, TheMenuKeepsItsChoiceAcrossSearches) {
    // Here the choice is kept as a country and not as a row, and highlightedRow() looks it up in
    // the rows now shown. FRANCE moves from its place in the full list to row 0 under "fr".
    MenuCountryModel model;
    model.start("FRANCE");
    EXPECT_EQ(model.highlightedRow(), services::countryRow("FRANCE"));
    model.search("fr");
    ASSERT_EQ(model.shown().size(), 4u);
    EXPECT_EQ(model.highlightedRow(), 0);
    // tap() takes a row of the filtered list, so 1 means the second of the four matches, and
    // returns the name to be stored.
    EXPECT_EQ(model.tap(1), "FRENCH GUIANA");
    model.search("");
    EXPECT_EQ(model.shown().size(), services::countryList.size());
    EXPECT_EQ(model.highlightedRow(), services::countryRow("FRENCH GUIANA"));
    // The menu tests blanks as typed: two blanks match no country, while the empty text just
    // before brought back the whole list.
    model.search("  ");
    EXPECT_TRUE(model.shown().empty());
    model.search(" fr");
    EXPECT_TRUE(model.shown().empty());

    MenuCountryModel unknown;
    // A saved name that isn't in the country list highlights nothing, just like no saved name at
    // all, so old or damaged settings don't mark a wrong row.
    unknown.start("ATLANTIS");
    EXPECT_FALSE(unknown.highlightedRow());
    MenuCountryModel none;
    none.start("");
    EXPECT_FALSE(none.highlightedRow());
}

TEST(InterestsRules, ATapAppendsOrRemovesWhereItStands) {
    // The list's order is the order of the taps. A new text goes to the end, and a removed one
    // closes its gap without moving the others: A leaves B, A, C as B, C.
    struct Case {
        StringList list;
        const char* text;
        StringList expected;
    };
    const Case cases[] = {
        {{}, "B", {"B"}},
        {{"B"}, "A", {"B", "A"}},
        {{"B", "A", "C"}, "A", {"B", "C"}},
        {{"B"}, "B", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(toggledInterest(c.list, c.text), c.expected) << c.text;
}

TEST(SetupCompletedRules, StoredKeyboardAndSummaries) {
    struct Case {
        const char* text;
        std::optional<model::SelectedInstrument> expected;
    };
    // An empty serial number is accepted, but the key must be there. An unknown instrument, a text
    // that isn't JSON and JSON that breaks off all give no keyboard, without an error reaching the
    // caller.
    const Case cases[] = {
        {"", std::nullopt},
        {R"({"instrument":"qt52","serialNumber":"A100"})", model::SelectedInstrument{model::Instruments::qt52, "A100"}},
        {R"({"instrument":"corvane2","serialNumber":""})", model::SelectedInstrument{model::Instruments::corvane2, ""}},
        {R"({"instrument":"qt99","serialNumber":"A100"})", std::nullopt},
        {R"({"instrument":"qt52"})", std::nullopt},
        {"ZRD-QT52", std::nullopt},
        {"{", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto keyboard = storedKeyboardOf(c.text);
        // This has to be an ASSERT: it ends the test on a mismatch, before `c.expected` is
        // dereferenced below when it may be empty.
        ASSERT_EQ(keyboard.has_value(), c.expected.has_value()) << c.text;
        if (keyboard) {
            EXPECT_TRUE(keyboard->compare(c.expected->instrument, c.expected->serialNumber)) << c.text;
        }
    }
    // The texts are put in upper case and joined with a comma and a blank; an empty list gives an
    // empty text, without a separator.
    EXPECT_EQ(interestsSummary({"Pop", "Jazz"}), "POP, JAZZ");
    EXPECT_EQ(interestsSummary({}), "");
}

// --- stored interests ----------------------------------------------------------------------------

class StoredInterestsTest : public services::testing::ServicesTest {
protected:
    // Started before any save, because the test below counts the save events that analytics
    // records.
    StoredInterestsTest() { EXPECT_TRUE(services::analytics().start(false, {})); }

    // Reads through the service instead of the store, so the answer arrives later and the event
    // loop has to turn until it is there. The check is an EXPECT because an ASSERT can't be used
    // in a function that returns a value.
    static StringList stored(InterestsKind kind) {
        auto reading = readStoredInterests(kind);
        EXPECT_TRUE(engine::testing::waitUntil([&] { return reading.isDone(); }));
        return reading.result();
    }
};

TEST_F(StoredInterestsTest, TogglesOfTheStoredListLandInTapOrderAndKeepUnofferedTexts) {
    // The save is started and not waited for, so the toggles that follow must still find its
    // result.
    detach(services::saveSelectedRegions({"Atlantis"}));
    // Two taps without a turn of the event loop between them.
    auto first = toggleStoredInterest(container, InterestsKind::regions, "B");
    // The second tap has to work on the list the first one leaves: Atlantis, then Atlantis, B,
    // then Atlantis, B, A. If both started from the same stored list, the later save would wipe
    // out the earlier one.
    auto second = toggleStoredInterest(container, InterestsKind::regions, "A");
    ASSERT_TRUE(engine::testing::waitUntil([&] { return first.isDone() && second.isDone(); }));
    EXPECT_EQ(stored(InterestsKind::regions), (StringList{"Atlantis", "B", "A"}));
    EXPECT_EQ(container.read(services::savedRegionsProvider), (StringList{"Atlantis", "B", "A"}));
    auto again = toggleStoredInterest(container, InterestsKind::regions, "B");
    ASSERT_TRUE(engine::testing::waitUntil([&] { return again.isDone(); }));
    // The toggle's own result is the list as saved. Removing B leaves the other two in place,
    // including the text that was stored beforehand.
    EXPECT_EQ(again.result(), (StringList{"Atlantis", "A"}));
    // Regions and categories are kept apart, so three region toggles leave the categories empty.
    EXPECT_TRUE(stored(InterestsKind::categories).empty());
    int saves = 0;
    // Each comparison adds 0 or 1, so an event counts once however often the name occurs in it.
    for (const auto& event : recordedEvents()) saves += event.dump().find("saveSelectedRegions") != std::string::npos;
    EXPECT_EQ(saves, 4);  // the set-up's save and one per tap
}

// --- the pages ----------------------------------------------------------------------------------

class WizardTest : public testing::DesktopTest {
protected:
    // Needed by events(), which finds its names among the events recorded from here on.
    WizardTest() { EXPECT_TRUE(services::analytics().start(false, {})); }

    // The wizard on a navigator filling the window; GO TO HOME leads to a page named "home".
    void openWizard() {
        navigator = new WizardNavigator(page.get());
        navigator->setGeometry(page->rect());
        // The function given here builds the page that replaces the wizard. Its object name is
        // what lets the walk-through recognise it at the end.
        wizard = new FirstLaunchWizard(container, navigator, [] {
            auto* home = new QWidget;
            home->setObjectName("home");
            return home;
        });
        wizard->start();
        navigator->show();
        showPage();
    }

    template <class T = QWidget>
    T* find(const QString& name) const {
        // Pages covered by another one stay alive, so a name can exist without being on screen.
        // Only visible widgets count, and the last of several wins. A null result therefore means
        // "not shown" and not "not created".
        T* found = nullptr;
        for (T* candidate : page->findChildren<T*>(name)) {
            if (candidate->isVisible()) found = candidate;
        }
        return found;
    }
    void click(const QString& name) {
        // A failed ASSERT leaves this helper but not the test that called it, so later steps still
        // run after a missing or disabled button.
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets the work queued by the click finish, so that callers can look at the new page
        // straight away.
        engine::testing::drainEvents();
    }
    bool showing(const QString& name) const {
        // Looks at the top page only; a page that is still beneath another one doesn't count as
        // showing. Before openWizard() there is no navigator and the answer is false.
        return navigator && navigator->top() && navigator->top()->objectName() == name;
    }
    int events(const std::string& name) const {
        int count = 0;
        // The quotes are part of the search, so a name that is merely the beginning of a longer
        // one isn't counted.
        for (const auto& event : recordedEvents()) count += event.dump().find('"' + name + '"') != std::string::npos;
        return count;
    }
    int introductionPage() const {
        // The introduction is the bottom page of the stack and stays there while later steps lie
        // on top, so its page number can be read from any step. Once something else is at the
        // bottom the cast fails and gives -1.
        auto* intro = dynamic_cast<DesktopFirstLaunchIntroduction*>(navigator->routes().front());
        return intro ? intro->currentPage() : -1;
    }
    void waitForPage(int index) {
        // Reaching the index isn't enough: the pager must also have come to rest, so that the next
        // click or screenshot meets a still page.
        EXPECT_TRUE(engine::testing::waitUntil([&] {
            auto* intro = dynamic_cast<DesktopFirstLaunchIntroduction*>(navigator->routes().front());
            return intro && intro->currentPage() == index && !intro->pager()->isAnimating();
        })) << index;
    }
    void waitForChips(const QString& prefix) {
        // Either outcome ends the wait, the chips or the text for an empty list. The prefix is
        // that of one step, such as "firstLaunchCategories", and a caller that cares which outcome
        // it was has to check that itself.
        EXPECT_TRUE(engine::testing::waitUntil([&] { return find(prefix + ".scroll") || find(prefix + ".empty"); }))
            << prefix.toStdString();
        engine::testing::drainEvents();
    }
    void shoot(const QString& name) { EXPECT_TRUE(services::testing::saveScreenshot(page.get(), "desktop_wizard_" + name)); }
    static StringList storedList(std::string_view key) {
        // A key that was never stored reads as an empty list here. Tests that must tell the two
        // apart ask the store directly.
        return services::PreferenceStore::instance()->get<StringList>(key).value_or(StringList{});
    }

    // Null until openWizard(). introductionPage() and waitForPage() use it unchecked, so they need
    // the wizard to be open. It is a child of `page` and goes with it unless a test deletes it
    // first.
    WizardNavigator* navigator = nullptr;
    FirstLaunchWizard* wizard = nullptr;
};

TEST_F(WizardTest, AFreshStartWalksFromTheIntroductionToGoToHome) {
    openWizard();
    ASSERT_TRUE(showing("desktopFirstLaunchIntroduction"));
    EXPECT_EQ(find<widgets::CardButton>("firstLaunchIntroduction.skip")->label(), "SKIP");
    shoot("introduction_1");
    // The back arrow does nothing on page 1.
    click("firstLaunchIntroduction.back");
    EXPECT_EQ(introductionPage(), 0);
    click("firstLaunchIntroduction.next");
    waitForPage(1);
    shoot("introduction_2");
    click("firstLaunchIntroduction.next");
    waitForPage(2);
    shoot("introduction_3");
    // SKIP logs once and opens the country step; BACK returns to the page left.
    click("firstLaunchIntroduction.skip");
    EXPECT_EQ(events("skipTutorialPC_noParam"), 1);
    ASSERT_TRUE(showing("firstLaunchCountry"));
    click("firstLaunchCountry.back");
    ASSERT_TRUE(showing("desktopFirstLaunchIntroduction"));
    // The pager still stands on page 2, where SKIP was clicked, because the country step was laid
    // over the introduction and didn't replace it.
    EXPECT_EQ(introductionPage(), 2);
    click("firstLaunchIntroduction.next");
    waitForPage(3);
    shoot("introduction_4");
    click("firstLaunchIntroduction.next");
    waitForPage(4);
    EXPECT_EQ(find<widgets::CardButton>("firstLaunchIntroduction.skip")->label(), "NEXT");
    shoot("introduction_5");
    // NEXT on page 5 logs nothing.
    click("firstLaunchIntroduction.skip");
    EXPECT_EQ(events("skipTutorialPC_noParam"), 1);
    ASSERT_TRUE(showing("firstLaunchCountry"));

    // Country: g, e, r shows GERMANY only; NEXT waits for a tap and again after a change.
    auto* search = find<QLineEdit>("firstLaunchCountry.search");
    auto* list = find<QListView>("firstLaunchCountry.list");
    EXPECT_EQ(list->model()->rowCount(), static_cast<int>(services::countryList.size()));
    QTest::keyClicks(search, "ger");
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "GERMANY");
    EXPECT_FALSE(find<QAbstractButton>("firstLaunchCountry.next")->isEnabled());
    // An item view takes its clicks on the viewport, and visualRect() gives the row in the
    // viewport's coordinates, so the two must be used together.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_TRUE(find<QAbstractButton>("firstLaunchCountry.next")->isEnabled());
    // Taking the last letter away changes "ger" to "ge". That is a change of text, so the choice
    // is dropped and NEXT is disabled again.
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_FALSE(find<QAbstractButton>("firstLaunchCountry.next")->isEnabled());
    search->clear();
    // The leading blank checks on the real page that the wizard's search trims what was typed.
    QTest::keyClicks(search, " fra");
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "FRANCE");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    engine::testing::drainEvents();
    shoot("country");
    click("firstLaunchCountry.next");
    EXPECT_EQ(services::PreferenceStore::instance()->get<std::string>("selectedCountry"), "FRANCE");
    EXPECT_EQ(events("saveSelectedCountry"), 1);

    // The keyboard step opens its connection dialog; NEXT leaves it beneath the next step.
    ASSERT_TRUE(showing("firstLaunchKeyboard"));
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !widgets::openDialogLayers(page.get()).empty(); }));
    // The dialog is kept by pointer, since after NEXT it is hidden and not closed, and a search
    // for visible widgets would no longer find it.
    QWidget* connection = widgets::openDialogLayers(page.get()).back();
    shoot("keyboard");
    click("firstLaunchKeyboard.next");
    EXPECT_FALSE(connection->isVisible());

    // Categories: B then A stores [B, A].
    ASSERT_TRUE(showing("desktopFirstLaunchInterestsCategories"));
    waitForChips("firstLaunchCategories");
    click("firstLaunchCategories.chip.Jazz");
    click("firstLaunchCategories.chip.Latin");
    EXPECT_EQ(storedList("selectedCategories"), (StringList{"Jazz", "Latin"}));
    shoot("categories");
    click("firstLaunchCategories.next");

    // Regions: a tap, then I'LL CHOOSE LATER; BACK shows the step with nothing selected.
    ASSERT_TRUE(showing("desktopFirstLaunchInterestsRegions"));
    waitForChips("firstLaunchRegions");
    click("firstLaunchRegions.chip.Brazil");
    shoot("regions");
    click("firstLaunchRegions.chooseLater");
    EXPECT_EQ(events("choseLaterRegionPC_noParam"), 1);
    ASSERT_TRUE(showing("desktopFirstLaunchSetupCompleted"));
    click("setupCompleted.back");
    ASSERT_TRUE(showing("desktopFirstLaunchInterestsRegions"));
    // Coming back, the step shows no selection, while the tap on Brazil remains in the store. The
    // chips show this visit's taps and not the stored list.
    EXPECT_FALSE(find<InterestChip>("firstLaunchRegions.chip.Brazil")->isSelected());
    EXPECT_EQ(storedList("selectedRegions"), (StringList{"Brazil"}));
    // NEXT with nothing selected doesn't save an empty list: the summary below still names BRAZIL.
    click("firstLaunchRegions.next");

    // Setup completed: the stored lists, upper case and joined; no keyboard, no tile.
    ASSERT_TRUE(showing("desktopFirstLaunchSetupCompleted"));
    // The summaries are filled in after the page appears, so its being on top isn't enough; an
    // empty accessible name means that the text is still to come.
    ASSERT_TRUE(engine::testing::waitUntil([&] {
        auto* box = find("setupCompleted.areas");
        return box && !box->accessibleName().isEmpty();
    }));
    EXPECT_EQ(find("setupCompleted.categories")->accessibleName(), "JAZZ, LATIN");
    EXPECT_EQ(find("setupCompleted.areas")->accessibleName(), "BRAZIL");
    // The keyboard step was passed with NEXT and no keyboard was chosen, so there is none to show.
    EXPECT_EQ(find("setupCompleted.tile"), nullptr);
    shoot("setup_completed");
    click("setupCompleted.goToHome");
    // The wizard's pages go at the event loop's next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widgets::testing::childrenOfType<WizardPage>(navigator).empty());
    // Home is the only page left on the stack, so there is no way back into the wizard, and the
    // connection dialog that lay hidden beneath its pages is gone as well.
    ASSERT_EQ(navigator->routes().size(), 1u);
    EXPECT_EQ(navigator->top()->objectName(), "home");
    EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty());
    // The wizard never stores "first_launch".
    EXPECT_FALSE(services::PreferenceStore::instance()->get<bool>("first_launch"));
}

TEST_F(WizardTest, WithTheServerDownTheStepsStayEmptyAndStillLeadOn) {
    // Nothing normally listens on port 1 of the local machine, so requests fail quickly instead of
    // waiting for a time limit. It is set before the wizard opens, so that its pages already load
    // from there.
    setSetting("content_api_base_url", "http://127.0.0.1:1");
    openWizard();
    wizard->toCategories();
    engine::testing::drainEvents();
    waitForChips("firstLaunchCategories");
    EXPECT_NE(find("firstLaunchCategories.empty"), nullptr);
    click("firstLaunchCategories.next");
    ASSERT_TRUE(showing("desktopFirstLaunchInterestsRegions"));
    waitForChips("firstLaunchRegions");
    EXPECT_NE(find("firstLaunchRegions.empty"), nullptr);
    click("firstLaunchRegions.chooseLater");
    EXPECT_TRUE(showing("desktopFirstLaunchSetupCompleted"));
    // Asks the store itself, because storedList() would give an empty list both for a key never
    // written and for an empty list written by mistake.
    EXPECT_FALSE(services::PreferenceStore::instance()->get<StringList>("selectedRegions"));
}

TEST_F(WizardTest, AChipTwiceSavesTwiceAndChooseLaterWritesNothing) {
    detach(services::saveSelectedCategories({"Rock"}));
    openWizard();
    wizard->toCategories();
    engine::testing::drainEvents();
    waitForChips("firstLaunchCategories");
    // A step starts with nothing selected, whatever an earlier run stored.
    EXPECT_FALSE(find<InterestChip>("firstLaunchCategories.chip.Rock")->isSelected());
    // The set-up's save may already be among the recorded events, so the taps are counted from
    // this number on.
    const int before = events("saveSelectedCategories");
    auto* jazz = find<InterestChip>("firstLaunchCategories.chip.Jazz");
    // Two taps in one turn of the event loop both land.
    QTest::mouseClick(jazz, Qt::LeftButton);
    // No events are drained between the three clicks. The selection goes Jazz, then Jazz and
    // Latin, then Latin. It starts empty and not from the stored Rock, which is why Rock is gone
    // from the store at the end.
    QTest::mouseClick(find<InterestChip>("firstLaunchCategories.chip.Latin"), Qt::LeftButton);
    QTest::mouseClick(jazz, Qt::LeftButton);
    engine::testing::drainEvents();
    EXPECT_FALSE(jazz->isSelected());
    EXPECT_EQ(storedList("selectedCategories"), (StringList{"Latin"}));
    EXPECT_EQ(events("saveSelectedCategories") - before, 3);
    // Counting every event, and not just the saves, shows that the button logs its own event and
    // nothing else.
    const auto eventsBefore = recordedEvents().size();
    click("firstLaunchCategories.chooseLater");
    EXPECT_EQ(storedList("selectedCategories"), (StringList{"Latin"}));
    EXPECT_EQ(recordedEvents().size(), eventsBefore + 1);  // choseLaterCategoryPC_noParam alone
    EXPECT_EQ(events("choseLaterCategoryPC_noParam"), 1);
}

TEST_F(WizardTest, SetupCompletedShowsTheStoredKeyboardOnlyWhenItDecodes) {
    services::PreferenceStore::instance()->set<std::string>(
        "selectedInstrument", R"({"instrument":"qt52","serialNumber":"A100"})");
    openWizard();
    wizard->toSetupCompleted();
    ASSERT_TRUE(engine::testing::waitUntil([&] { return find("setupCompleted.tile") != nullptr; }));
    EXPECT_EQ(find<QLabel>("setupCompleted.modelName")->text(), "ZRD-QT52");
    // The tile and the summary texts arrive separately, so the screenshot waits for both.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return find("setupCompleted.categories.text") != nullptr; }));
    shoot("setup_completed_keyboard");
    // An instrument that isn't known, and no serial number either. The page has to be left and
    // opened anew for the changed text to be read.
    services::PreferenceStore::instance()->set<std::string>("selectedInstrument", R"({"instrument":"qt99"})");
    click("setupCompleted.back");
    wizard->toSetupCompleted();
    // The button shows that the new page is up, so the missing tile is checked on that page and
    // not on the one just left.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return find("setupCompleted.goToHome") != nullptr; }));
    EXPECT_EQ(find("setupCompleted.tile"), nullptr);
}

TEST_F(WizardTest, PagesFollowADragByHand) {
    openWizard();
    auto* viewport = find("firstLaunchIntroduction.viewport");
    ASSERT_NE(viewport, nullptr);
    // The drag runs from 80% to 30% of the width, half a page to the left, which is enough to turn
    // to the next page when it is let go.
    const QPointF from(viewport->width() * 0.8, 200);
    const QPointF to(viewport->width() * 0.3, 200);
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    // Qt reports a move with no button as its cause and the held ones in the second argument; on
    // release the held set is already empty.
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    // sendEvent() handles each event before it returns, so events that live on the stack are
    // enough and their order is certain.
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &move);
    QApplication::sendEvent(viewport, &release);
    waitForPage(1);
    EXPECT_EQ(find<widgets::CardButton>("firstLaunchIntroduction.skip")->label(), "SKIP");
}

TEST_F(WizardTest, WizardPagesInGermanAndVietnamese) {
    for (const char* language : {"de", "vi"}) {
        // The old language scope is ended first. Assigning straight away would build the new one
        // while the old one still existed, and then destroy the old one after it.
        scope.reset();
        scope = std::make_unique<l10n::L10nScope>(page.get(), l10n::Locale(language));
        openWizard();
        const QString suffix = QString("_") + language;
        shoot("introduction" + suffix);
        click("firstLaunchIntroduction.next");
        waitForPage(1);
        shoot("introduction_2" + suffix);
        wizard->toCountry();
        engine::testing::drainEvents();
        shoot("country" + suffix);
        wizard->toCategories();
        waitForChips("firstLaunchCategories");
        shoot("categories" + suffix);
        wizard->toSetupCompleted();
        ASSERT_TRUE(engine::testing::waitUntil([&] { return find("setupCompleted.areas.text") != nullptr; }));
        shoot("setup_completed" + suffix);
        // Each pass needs a window without the previous wizard, or find() could meet two pages
        // with the same names. The pointer is cleared because showing() tests it; openWizard()
        // sets it again.
        delete navigator;
        navigator = nullptr;
    }
}

TEST_F(WizardTest, DemoModesOkLeadsToTheCategoriesAboveTheConnectionDialog) {
    openWizard();
    wizard->toKeyboard();
    ASSERT_TRUE(engine::testing::waitUntil([&] { return find("connection.skipSetup") != nullptr; }));
    // Taken while the dialog is visible, to follow the same layer through being covered and
    // uncovered.
    QWidget* connection = widgets::openDialogLayers(page.get()).back();
    click("connection.skipSetup");
    ASSERT_TRUE(engine::testing::waitUntil([&] { return find("connection.ok") != nullptr; }));
    click("connection.ok");
    ASSERT_TRUE(showing("desktopFirstLaunchInterestsCategories"));
    EXPECT_FALSE(connection->isVisible());
    click("firstLaunchCategories.back");
    ASSERT_TRUE(showing("firstLaunchKeyboard"));
    // BACK uncovers the keyboard step together with the dialog that belongs to it; the layer taken
    // above is visible again, so it was not closed and reopened.
    EXPECT_TRUE(connection->isVisible());
    // Neither SKIP SETUP nor OK chose a keyboard.
    EXPECT_FALSE(services::PreferenceStore::instance()->get<std::string>("selectedInstrument"));
}

TEST_F(WizardTest, ADialogOpenWhenAPageIsPushedStaysBeneathItAndGoesWithTheWizard) {
    openWizard();
    // The dialog is opened on the navigator and not by a wizard step, so the rule is seen to hold
    // for any dialog open at the time of a push.
    const widgets::DialogHandle dialog = widgets::showDialog(navigator, new QLabel("dialog"));
    ASSERT_TRUE(dialog.layer()->isVisible());
    wizard->toCountry();
    EXPECT_FALSE(dialog.layer()->isVisible());
    click("firstLaunchCountry.back");
    // Has to hold before layer() is used on the next line, so the test stops here if the dialog
    // was closed.
    ASSERT_TRUE(dialog.isOpen());
    EXPECT_TRUE(dialog.layer()->isVisible());
    // The dialog is covered again before the wizard ends, so it is a hidden dialog that has to be
    // closed along with the pages.
    wizard->toCountry();
    wizard->goToHome();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog.isOpen());
    // The dialog's closing is also reported as done, so code that waits for it isn't left waiting
    // when the wizard goes.
    EXPECT_TRUE(dialog.closed().isDone());
}

// --- the menu's twins ---------------------------------------------------------------------------

class MenuTwinsTest : public WizardTest {
protected:
    // Builds a menu page directly in the window, without the wizard, so showing() and the other
    // helpers that use the navigator don't apply. setParent() hides a widget, which is why show()
    // comes after it; the parent also deletes it.
    template <class W, class... Args>
    W* open(Args&&... args) {
        auto* widget = new W(std::forward<Args>(args)...);
        widget->setParent(page.get());
        widget->setGeometry(page->rect());
        widget->show();
        showPage();
        return widget;
    }
};

TEST_F(MenuTwinsTest, IntroductionArrowsStopAtBothEnds) {
    auto* intro = open<DesktopMenuIntroduction>();
    click("menuIntroduction.back");
    EXPECT_EQ(intro->currentPage(), 0);
    screenshots("menu_introduction");
    // Pages count from 0, so the loop ends on the last one, which is page 4; the screenshot names
    // count from 1.
    for (int page = 1; page < kTutorialPages; ++page) {
        click("menuIntroduction.next");
        ASSERT_TRUE(engine::testing::waitUntil([&] { return intro->currentPage() == page && !intro->pager()->isAnimating(); }));
        if (page == 1 || page == 2) screenshots("menu_introduction_" + QString::number(page + 1));
    }
    click("menuIntroduction.next");
    // Checked directly after the click: had the arrow begun to turn the page, the index alone
    // might not show it yet.
    EXPECT_FALSE(intro->pager()->isAnimating());
    EXPECT_EQ(intro->currentPage(), 4);
    // The base fixture started analytics, so an empty list means that paging through the menu's
    // tutorial logs nothing, unlike SKIP in the wizard.
    EXPECT_TRUE(recordedEvents().empty());
}

TEST_F(MenuTwinsTest, CountryHighlightsTheSavedCountryAndStoresEveryTap) {
    detach(services::saveSelectedCountry("FRANCE"));
    auto* country = open<DesktopMenuCountry>(container);
    // The saved country is read after the page opens. Typing has to wait for it, or row 0 might
    // not be highlighted yet.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return country->model().chosen() == "FRANCE"; }));
    auto* search = find<QLineEdit>("menuCountry.search");
    auto* list = find<QListView>("menuCountry.list");
    QTest::keyClicks(search, "fr");
    ASSERT_EQ(list->model()->rowCount(), 4);
    EXPECT_TRUE(list->model()->index(0, 0).data(CountryRows::HighlightedRole).toBool());
    screenshots("menu_country");
    // Row 1 under "fr" is FRENCH GUIANA. One tap stores it and updates the provider, without a
    // NEXT button to confirm it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    engine::testing::drainEvents();
    EXPECT_EQ(services::PreferenceStore::instance()->get<std::string>("selectedCountry"), "FRENCH GUIANA");
    EXPECT_EQ(container.read(services::savedSelectedCountryProvider), "FRENCH GUIANA");
    search->clear();
    EXPECT_EQ(list->model()->rowCount(), static_cast<int>(services::countryList.size()));
    // The row is looked up anew in the full list, as the highlight follows the country and not the
    // row number that was tapped.
    const int row = static_cast<int>(*services::countryRow("FRENCH GUIANA"));
    EXPECT_TRUE(list->model()->index(row, 0).data(CountryRows::HighlightedRole).toBool());
    QTest::keyClicks(search, "  ");
    EXPECT_EQ(list->model()->rowCount(), 0);
}

TEST_F(MenuTwinsTest, InterestsShowTheStoredListAndKeepTextsNoLongerOffered) {
    // Polka stands for a stored text that has no chip; Jazz does have one and shows when the
    // stored list has arrived.
    detach(services::saveSelectedCategories({"Polka", "Jazz"}));
    open<DesktopMenuInterests>(container, InterestsKind::categories);
    waitForChips("menuCategories");
    auto* jazz = find<InterestChip>("menuCategories.chip.Jazz");
    ASSERT_TRUE(engine::testing::waitUntil([&] { return jazz->isSelected(); }));
    screenshots("menu_categories");
    // Two taps in one turn both land.
    QTest::mouseClick(find<InterestChip>("menuCategories.chip.Rock"), Qt::LeftButton);
    QTest::mouseClick(find<InterestChip>("menuCategories.chip.Latin"), Qt::LeftButton);
    // Latin was tapped last, so once its chip is selected both taps have been carried out.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return find<InterestChip>("menuCategories.chip.Latin")->isSelected(); }));
    EXPECT_EQ(storedList("selectedCategories"), (StringList{"Polka", "Jazz", "Rock", "Latin"}));
    EXPECT_EQ(container.read(services::savedCategoriesProvider), (StringList{"Polka", "Jazz", "Rock", "Latin"}));
    click("menuCategories.chip.Jazz");
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !jazz->isSelected(); }));
    // Only Jazz is taken out. Polka stays although the page can't show it, because a tap edits the
    // stored list and doesn't rewrite it from the visible chips.
    EXPECT_EQ(storedList("selectedCategories"), (StringList{"Polka", "Rock", "Latin"}));
    // The set-up's save and one each for Rock, Latin and Jazz.
    EXPECT_EQ(events("saveSelectedCategories"), 4);
}

TEST_F(MenuTwinsTest, TheMenuPageShowsTheTwinsAndItsSideMenuFollowsTheirTaps) {
    auto* menu = open<DesktopMenuPage>(container);
    // Clicks a side menu row at a fixed point near its left edge and lets the pane change before
    // the test looks at it.
    auto choose = [&](Key key) {
        QTest::mouseClick(menu->sideMenu()->row(key), Qt::LeftButton, {}, QPoint(30, 24));
        engine::testing::drainEvents();
    };
    choose(Key::introduction);
    EXPECT_NE(dynamic_cast<DesktopMenuIntroduction*>(menu->pane()), nullptr);
    screenshots("menu_page_introduction");

    choose(Key::categoriesOfInterest);
    ASSERT_NE(dynamic_cast<DesktopMenuInterests*>(menu->pane()), nullptr);
    waitForChips("menuCategories");
    click("menuCategories.chip.Jazz");
    // The side menu isn't told by the pane directly in this test; its subtitle catches up once the
    // tap has been saved, so it has to be waited for.
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return menu->sideMenu()->subtitle(Key::categoriesOfInterest) == "Jazz"; }));
    screenshots("menu_page_categories");

    choose(Key::country);
    ASSERT_NE(dynamic_cast<DesktopMenuCountry*>(menu->pane()), nullptr);
    auto* list = find<QListView>("menuCountry.list");
    QTest::keyClicks(find<QLineEdit>("menuCountry.search"), "fra");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(engine::testing::waitUntil([&] { return menu->sideMenu()->subtitle(Key::country) == "FRANCE"; }));
    screenshots("menu_page_country");
}

TEST_F(MenuTwinsTest, InterestsWhoseStoredListCannotBeReadShowAnEmptyText) {
    // A plain text under a key that should hold a list, so reading it as a list fails.
    services::PreferenceStore::instance()->set<std::string>("selectedRegions", "not a list");
    open<DesktopMenuInterests>(container, InterestsKind::regions);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return find("menuRegions.empty") != nullptr; }));
    engine::testing::drainEvents();
    // Looked at again after the pending events, so that chips arriving late would be noticed.
    EXPECT_EQ(find("menuRegions.scroll"), nullptr);
}

}  // namespace
}  // namespace app::desktop
