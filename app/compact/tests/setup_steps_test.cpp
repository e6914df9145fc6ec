// The compact first launch's consent page, country step, interest steps and setup completed in
// the 390 x 844 frame, on the compact root as a first launch makes it, over the local content
// server's vocabulary; the steps they lead to that are built elsewhere are taken from makeScreen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "app/compact/connection_sheet.h"
#include "app/compact/consent_page.h"
#include "app/compact/screens.h"
#include "app/compact/setup_steps.h"
#include "app/compact/sheets.h"
#include "app/compact/tests/compact_test.h"
#include "app/desktop/interests_page.h"
#include "app/desktop/menu_page.h"
#include "app/services/interests.h"
#include "app/services/preferences.h"

namespace app::compact {
namespace {

using desktop::InterestsKind;
using engine::testing::drainEvents;
using services::StringList;

// Walks the steps of a first launch on the root stack and checks for each what it stores, what it
// logs and which page it pushes next. openStep() puts a step on top of the first launch's root,
// and onTop() recognises the page that follows by its object name. The fixtures derived from this
// one add the lookups for their own step. A step stays alive beneath the page it pushed, so tests
// pop back to see what it kept. Store and event log last for a whole test, which is why loops
// measure growth or depend on the order of their cases.
class SetupStepsTest : public testing::CompactTest {
protected:
    // Started in the constructor because a derived SetUp already opens a page.
    SetupStepsTest() { EXPECT_TRUE(services::analytics().start(false, {})); }
    // A test may set an opener that captures its local variables. Resetting it here also covers a
    // test that a fatal assertion ended early.
    ~SetupStepsTest() override { desktop::setUrlOpener(nullptr); }

    // The first launch's root, with `screen` pushed on it as the step before pushes it.
    QWidget* openStep(Screen screen) {
        // The root already holds the consent page, so a step is never the only page and can be
        // popped.
        if (!root) showCompactRoot(true);
        rootStack()->push(makeScreen(screen, container), RouteKind::slideIn);
        drainEvents();
        return rootStack()->top();
    }
    // The object name of a freshly made page of the screen: built here or a stand-in.
    QString nameOf(Screen screen) {
        // Builds a page only to learn its name and deletes it at once. An interest step made this
        // way may already ask for its vocabulary, which matters to a test that counts requests.
        std::unique_ptr<QWidget> made(makeScreen(screen, container));
        return made->objectName();
    }
    // Compares names, not pointers, so any page made for that screen counts. The null check covers
    // an empty stack.
    bool onTop(Screen screen) { return rootStack()->top() && rootStack()->top()->objectName() == nameOf(screen); }

    SetupFootBar* footBar(const QString& name) { return shown<SetupFootBar>(name); }

    // A missing key and an empty list look the same here; a test that must tell them apart asks
    // the store itself.
    static StringList stored(std::string_view key) {
        return services::PreferenceStore::instance()->get<StringList>(key).value_or(StringList{});
    }
    // The recorded events of that name, their parameters.
    static std::vector<nlohmann::json> eventsNamed(const std::string& name) {
        std::vector<nlohmann::json> found;
        for (const auto& event : recordedEvents()) {
            // The name is searched together with its quotes, so a longer name that contains it
            // does not count.
            if (event.dump().find('"' + name + '"') != std::string::npos) found.push_back(event);
        }
        return found;
    }

    // Saves the window in both modes, then dark in German and Vietnamese, ending in English.
    void review(const QString& name) {
        screenshots(name);
        for (const char* language : {"de", "vi"}) {
            scope->setLocale(l10n::Locale(language));
            drainEvents();
            screenshot(page.get(), "compact_" + name + "_" + language, services::Brightness::dark);
        }
        // The steps after a review go on in English, the language they started in.
        scope->setLocale(l10n::Locale("en"));
        drainEvents();
    }
};

// --- consent ------------------------------------------------------------------------------------

class CompactConsentPageTest : public SetupStepsTest {
protected:
    ConsentPage* consent() { return shown<ConsentPage>("compact.consent"); }
};

// Tries each box alone first, then both, then one taken away again, and finally follows NEXT and
// comes back.
TEST_F(CompactConsentPageTest, NextLeadsOnOnlyWhileBothBoxesAreTicked) {
    showCompactRoot(true);
    ASSERT_NE(consent(), nullptr);
    EXPECT_EQ(rootStack()->depth(), 1u);
    struct Case {
        const char* ticked;
        bool active;
    };
    for (const Case& c : {Case{"compact.consent.licenceBox", false}, Case{"compact.consent.privacyBox", false}}) {
        SCOPED_TRACE(c.ticked);
        tap(shown(c.ticked));
        EXPECT_DOUBLE_EQ(footBar("compact.consent.next")->opacity(), 0.7);
        // The dimmed bar is tapped too, since its opacity alone would not show that it does
        // nothing.
        tap(footBar("compact.consent.next"));
        EXPECT_EQ(rootStack()->depth(), 1u);
        // Clears the box so that the next turn has its own box ticked and no other.
        tap(shown(c.ticked));  // unticked again
    }
    EXPECT_FALSE(consent()->licenceTicked() || consent()->privacyTicked());
    screenshots("consent");
    tap(shown("compact.consent.licenceBox"));
    tap(shown("compact.consent.privacyBox"));
    EXPECT_DOUBLE_EQ(footBar("compact.consent.next")->opacity(), 1.0);
    review("consent_ticked");
    // Unticking either disables it again.
    tap(shown("compact.consent.privacyBox"));
    EXPECT_DOUBLE_EQ(footBar("compact.consent.next")->opacity(), 0.7);
    tap(shown("compact.consent.privacyBox"));

    tap(footBar("compact.consent.next"));
    EXPECT_TRUE(onTop(Screen::introduction));
    // The kind of route belongs to the pushed page and is asked of the stack, not of the page.
    EXPECT_EQ(rootStack()->kindOf(rootStack()->top()), RouteKind::slideIn);
    // Back from the introduction shows both boxes as they were left; nothing was stored.
    ASSERT_TRUE(rootStack()->pop());
    drainEvents();
    ASSERT_NE(consent(), nullptr);
    EXPECT_TRUE(consent()->licenceTicked() && consent()->privacyTicked());
    // Tests that the optional is empty, so a stored false would fail as well.
    EXPECT_FALSE(services::PreferenceStore::instance()->get<bool>("first_launch"));
}

TEST_F(CompactConsentPageTest, ALinkOpensItsDocumentAndChangesNoBox) {
    // Only the licence gets an address; the privacy link is left without one for the second half
    // of the test.
    setSetting("user_license_url", "https://maker.example/eula");
    std::vector<QUrl> opened;
    desktop::setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    showCompactRoot(true);
    // With one box ticked and the other not, the end of the test can show that a link neither
    // ticks nor clears a box.
    tap(shown("compact.consent.privacyBox"));
    tap(shown("compact.consent.licenceLink"));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://maker.example/eula")});
    // The privacy address is empty: nothing opens, and the alert says so.
    tap(shown("compact.consent.privacyLink"));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(layerNames(), QStringList{"dialog.alert"});
    EXPECT_FALSE(consent()->licenceTicked());
    EXPECT_TRUE(consent()->privacyTicked());
    EXPECT_EQ(rootStack()->depth(), 1u);
}

// --- the country step ---------------------------------------------------------------------------

class CompactCountryStepTest : public SetupStepsTest {
protected:
    void SetUp() override {
        SetupStepsTest::SetUp();
        step = dynamic_cast<CountryStepPage*>(openStep(Screen::country));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use step, search
        // and list without checking them.
        ASSERT_NE(step, nullptr);
        search = shown<QLineEdit>("compact.country.search");
        list = shown<QListView>("compact.country.list");
        ASSERT_TRUE(search && list);
    }
    void type(const QString& text) {
        // Emptied first, then typed key by key, so the search runs through every prefix of the
        // text as it would for a user.
        search->clear();
        QTest::keyClicks(search, text);
        drainEvents();
    }
    // Names in the order of the filtered list; row numbers given to tapRow count in the same
    // order.
    std::vector<QString> rows() const {
        std::vector<QString> names;
        for (int row = 0; row < list->model()->rowCount(); ++row) names.push_back(list->model()->index(row, 0).data().toString());
        return names;
    }
    void tapRow(int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
        drainEvents();
    }
    bool nextActive() { return footBar("compact.country.next")->isEnabled(); }

    // All three belong to the page. They stay usable while another page covers it, because the
    // stack keeps the page alive.
    CountryStepPage* step = nullptr;
    QLineEdit* search = nullptr;
    QListView* list = nullptr;
};

TEST_F(CompactCountryStepTest, TheSearchIsTheWizardsTrimmedPrefixRuleAndClearsTheChoice) {
    EXPECT_EQ(rows().size(), services::countryList.size());
    EXPECT_EQ(rows().front(), "AFGHANISTAN");
    EXPECT_FALSE(nextActive());
    screenshots("country_step");
    struct Case {
        const char* query;
        std::size_t count;
        const char* first;  // "" when none
    };
    // Trimmed, "  Niger " gives NIGER and NIGERIA. "korea" starts no name, "south k" shows that a
    // blank inside the text counts, and three blanks trim to nothing and bring back the full list.
    const Case cases[] = {
        {"  Niger ", 2, "NIGER"},  {"korea", 0, ""},           {"north", 2, "NORTHERN MARIANA ISLANDS"},
        {"south k", 1, "SOUTH KOREA"}, {"   ", services::countryList.size(), "AFGHANISTAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Marks a row, where the list has one, so that the search below has a choice to clear.
        tapRow(0);
        type(c.query);
        ASSERT_EQ(rows().size(), c.count);
        // front() must not be called on an empty vector, as the "korea" case would do.
        if (c.count > 0) {
            EXPECT_EQ(rows().front(), c.first);
        }
        EXPECT_EQ(step->model().selectedIndex(), -1);
        EXPECT_FALSE(nextActive());
        tap(footBar("compact.country.next"));
        // Compared by pointer: the very same page is still on top, so NEXT pushed nothing.
        EXPECT_EQ(rootStack()->top(), step);
    }
    type("  Niger ");
    EXPECT_EQ(rows(), (std::vector<QString>{"NIGER", "NIGERIA"}));
    type("north");
    EXPECT_EQ(rows()[1], "NORTH KOREA");  // the list's order, not the word's

    // One more letter clears the choice though the country is still shown.
    type("fr");
    tapRow(0);
    EXPECT_TRUE(nextActive());
    // The highlight is a separate role of the model, so it is checked beside the index and the
    // state of NEXT.
    EXPECT_TRUE(list->model()->index(0, 0).data(desktop::CountryRows::HighlightedRole).toBool());
    review("country_step_chosen");
    // Typed directly because type() empties the field first, and that alone would clear the
    // choice.
    QTest::keyClicks(search, "a");
    drainEvents();
    EXPECT_EQ(rows().front(), "FRANCE");
    EXPECT_FALSE(list->model()->index(0, 0).data(desktop::CountryRows::HighlightedRole).toBool());
    EXPECT_FALSE(nextActive());
}

TEST_F(CompactCountryStepTest, NextStoresTheFilteredRowsNameAndPushesTheKeyboardStep) {
    const std::string before = container.read(services::savedSelectedCountryProvider);
    // NIGER contains "ger" as well, but only GERMANY starts with it. Its row 0 is therefore not
    // row 0 of the whole list, which is AFGHANISTAN.
    type("ger");
    ASSERT_EQ(rows(), std::vector<QString>{"GERMANY"});
    tapRow(0);
    tap(footBar("compact.country.next"));
    EXPECT_TRUE(onTop(Screen::keyboardStep));
    // The next page may be up before the write has ended, so the store is polled.
    ASSERT_TRUE(engine::testing::waitUntil(
        [] { return services::PreferenceStore::instance()->get<std::string>("selectedCountry").has_value(); }));
    EXPECT_EQ(services::PreferenceStore::instance()->get<std::string>("selectedCountry"), "GERMANY");
    const auto logged = eventsNamed("saveSelectedCountry");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged.front().dump().find("GERMANY"), std::string::npos) << logged.front().dump();
    // The saved-country notifier is the menu's; the step leaves it.
    EXPECT_EQ(container.read(services::savedSelectedCountryProvider), before);
    // Back shows the step as it was left.
    ASSERT_TRUE(rootStack()->pop());
    drainEvents();
    // Neither the text nor the choice was reset by moving on.
    EXPECT_EQ(search->text(), "ger");
    EXPECT_EQ(step->model().selectedIndex(), 0);
}

// --- the interest steps -------------------------------------------------------------------------

struct InterestsCase {
    InterestsKind kind;
    Screen screen;
    const char* key;     // the stored list
    const char* event;   // the event a tap logs
    const char* later;   // the event I'LL CHOOSE LATER logs
    Screen next;
    // Spelled exactly as the local server offers them, since the chips are found by these texts.
    // The tests tap them in this order, and it is the order the store must show.
    std::array<const char*, 3> texts;
};

// The order matters: one test takes entry 0 as the categories step and counts requests on the
// assumption that the regions step comes second.
const InterestsCase kInterestsCases[] = {
    {InterestsKind::categories, Screen::categories, "selectedCategories", "saveSelectedCategories",
     "choseLaterCategorySP_noParam", Screen::regions, {"Latin", "Jazz", "Rock"}},
    {InterestsKind::regions, Screen::regions, "selectedRegions", "saveSelectedRegions",
     "choseLaterRegionSP_noParam", Screen::setupCompleted, {"Brazil", "USA", "UK"}},
};

class CompactInterestStepsTest : public SetupStepsTest {
protected:
    // Waits for either the chips or the empty area, since either one ends the load, so the helper
    // also serves a failing vocabulary. It returns a value and so can use only non-fatal checks;
    // callers that need the page test it for null.
    InterestsStepPage* open(const InterestsCase& c) {
        auto* step = dynamic_cast<InterestsStepPage*>(openStep(c.screen));
        EXPECT_NE(step, nullptr);
        const QString prefix = "compact." + qName(c.screen);
        EXPECT_TRUE(engine::testing::waitUntil(
            [&] { return shown(prefix + ".chips") != nullptr || shown(prefix + ".empty") != nullptr; }));
        drainEvents();
        return step;
    }
    // Null when the text is not offered or the vocabulary has not arrived.
    desktop::InterestChip* chip(const InterestsCase& c, const char* text) {
        return shown<desktop::InterestChip>("compact." + qName(c.screen) + ".chip." + text);
    }
    void tapChip(const InterestsCase& c, const char* text) { tap(chip(c, text)); }
};

TEST_F(CompactInterestStepsTest, EachTapStoresTheWholeListInTapOrderReplacingAnEarlierOne) {
    for (const InterestsCase& c : kInterestsCases) {
        SCOPED_TRACE(c.key);
        // Stands for a list from an earlier run: one text that is offered and one that is not. It
        // is awaited so that it is in the store before the page opens.
        await(desktop::storeInterests(c.kind, {c.texts[2], "Atlantis"}));
        // Counted after the list above was stored, so an event logged by that does not disturb the
        // count of taps.
        const std::size_t before = eventsNamed(c.event).size();
        InterestsStepPage* step = open(c);
        ASSERT_NE(step, nullptr);
        // An earlier run's list is not shown and goes at the first tap.
        EXPECT_FALSE(chip(c, c.texts[2])->isSelected());
        tapChip(c, c.texts[0]);
        // {Rock, Atlantis} is gone after one tap on Latin: the page writes its own list and does
        // not merge it with the stored one.
        EXPECT_EQ(stored(c.key), StringList{c.texts[0]});
        tapChip(c, c.texts[1]);
        EXPECT_EQ(stored(c.key), (StringList{c.texts[0], c.texts[1]}));
        tapChip(c, c.texts[2]);
        EXPECT_TRUE(chip(c, c.texts[1])->isSelected());
        review(c.kind == InterestsKind::categories ? "categories_step" : "regions_step");
        // The second of three tapped again leaves the first and the third.
        tapChip(c, c.texts[1]);
        // Latin, Jazz, Rock without Jazz leaves Latin, Rock, with the order of the others kept.
        EXPECT_EQ(stored(c.key), (StringList{c.texts[0], c.texts[2]}));
        EXPECT_FALSE(chip(c, c.texts[1])->isSelected());
        const auto logged = eventsNamed(c.event);
        // Three taps to choose and one to take back make four events, each for a whole list.
        ASSERT_EQ(logged.size(), before + 4);
        EXPECT_NE(logged.back().dump().find(std::string(c.texts[0]) + "," + c.texts[2]), std::string::npos)
            << logged.back().dump();

        // NEXT leads on and writes nothing.
        tap(footBar("compact." + qName(c.screen) + ".next"));
        EXPECT_TRUE(onTop(c.next));
        EXPECT_EQ(eventsNamed(c.event).size(), before + 4);
        // Removes only the page NEXT pushed. The step itself stays, and the next case opens on top
        // of it.
        ASSERT_TRUE(rootStack()->pop());
        drainEvents();
        EXPECT_TRUE(chip(c, c.texts[0])->isSelected());
    }
}

TEST_F(CompactInterestStepsTest, ChooseLaterClearsThePagesListAndKeepsTheStore) {
    for (const InterestsCase& c : kInterestsCases) {
        SCOPED_TRACE(c.key);
        InterestsStepPage* step = open(c);
        ASSERT_NE(step, nullptr);
        tapChip(c, c.texts[0]);
        tapChip(c, c.texts[1]);
        tap(shown("compact." + qName(c.screen) + ".chooseLater"));
        EXPECT_EQ(eventsNamed(c.later).size(), 1u);
        EXPECT_TRUE(onTop(c.next));
        // The page drops its list but the store keeps both texts, so the two differ from here
        // until the next tap.
        EXPECT_EQ(stored(c.key), (StringList{c.texts[0], c.texts[1]}));
        // Back shows nothing chosen; a tap then stores that one text alone.
        ASSERT_TRUE(rootStack()->pop());
        drainEvents();
        // The same page object as before, now with an empty list of its own.
        EXPECT_TRUE(step->selection().empty());
        EXPECT_FALSE(chip(c, c.texts[0])->isSelected());
        tapChip(c, c.texts[1]);
        // The tap starts from the emptied list, so {Latin, Jazz} in the store is replaced by
        // {Jazz}.
        EXPECT_EQ(stored(c.key), StringList{c.texts[1]});
    }
}

TEST_F(CompactInterestStepsTest, ASpinnerWhileTheVocabularyComesAndAnEmptyAreaWhenItFails) {
    // Held rather than delayed, so the loading state lasts exactly until the release below.
    server.script("/listtags/style", services::tools::PathBehaviour::heldUntilReleased());
    const InterestsCase& categories = kInterestsCases[0];
    openStep(categories.screen);
    // The request has to reach the server before it can be released.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return server.requestCount("/listtags/style") == 1; }));
    EXPECT_NE(shown("compact.categories.spinner"), nullptr);
    // NEXT and I'LL CHOOSE LATER work at once.
    EXPECT_TRUE(footBar("compact.categories.next")->isEnabled());
    screenshots("categories_step_loading");
    server.release("/listtags/style");
    ASSERT_TRUE(engine::testing::waitUntil([&] { return shown("compact.categories.chips") != nullptr; }));
    EXPECT_EQ(shown("compact.categories.spinner"), nullptr);

    std::size_t asked = 1;
    for (const InterestsCase& c : kInterestsCases) {
        SCOPED_TRACE(c.key);
        // The script takes the next request: every earlier one has been answered.
        ASSERT_TRUE(engine::testing::waitUntil([&] { return server.answeredCount("/listtags/style") == asked; }));
        server.script("/listtags/style", services::tools::PathBehaviour::malformed());
        open(c);
        // Traced: asked starts at 1 for the request held above. The categories turn adds its own
        // and the one its NEXT causes, giving 3, and the regions turn waits for those 3 answers
        // before it scripts its failure.
        asked += c.kind == InterestsKind::categories ? 2 : 1;  // this step's, and the regions step's after it
        EXPECT_NE(shown("compact." + qName(c.screen) + ".empty"), nullptr);
        EXPECT_EQ(shown("compact." + qName(c.screen) + ".chips"), nullptr);
        if (c.kind == InterestsKind::regions) screenshots("regions_step_failed");
        tap(footBar("compact." + qName(c.screen) + ".next"));
        // Both steps are built here: no page made for its name asks for a vocabulary meanwhile.
        EXPECT_EQ(rootStack()->top()->objectName(), "compact." + qName(c.next));
        // NEXT on a failed step writes nothing, not even an empty list, which would count as a
        // value here.
        EXPECT_FALSE(services::PreferenceStore::instance()->get<StringList>(c.key));
    }
}

// --- setup completed ----------------------------------------------------------------------------

class CompactSetupCompletedTest : public SetupStepsTest {
protected:
    // Nothing leaves the fresh store as it is.
    static void storeKeyboard(const std::optional<std::string>& text) {
        if (text) services::PreferenceStore::instance()->set<std::string>("selectedInstrument", *text);
    }
    // The page shown once its reads are over.
    void waitForSummary() {
        // Both labels appear only when the stored lists have been read, so their presence marks
        // the end of loading.
        ASSERT_TRUE(engine::testing::waitUntil([&] {
            return shown<QLabel>("compact.setupCompleted.categories") && shown<QLabel>("compact.setupCompleted.areas");
        }));
        drainEvents();
    }
    QString boxText(const char* name) {
        auto* label = shown<QLabel>(QString("compact.setupCompleted.") + name);
        // "-" stands for a missing label, so a box that is shown but empty, as the areas are here,
        // is told apart from one that is not there.
        return label ? label->text() : QStringLiteral("-");
    }
};

TEST_F(CompactSetupCompletedTest, ThePageShowsWhatWasStoredAndAKeyboardOnlyWhenItDecodes) {
    await(services::saveSelectedCategories({"pop", "jazz"}));
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool picture;
    };
    // "none" has to come first, because it writes nothing and the store keeps what earlier cases
    // put there. An empty serial number still decodes, while the bare word qt52 is not valid JSON
    // and gives no picture.
    const Case cases[] = {
        {"none", std::nullopt, false},
        {"empty", "", false},
        {"decoding", R"({"instrument":"qt52","serialNumber":""})", true},
        {"undecodable", "qt52", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeKeyboard(c.stored);
        openStep(Screen::setupCompleted);
        waitForSummary();
        EXPECT_EQ(shown("compact.setupCompleted.picture") != nullptr, c.picture);
        // Stored as "pop" and "jazz", shown in capitals and joined with a comma and a blank.
        EXPECT_EQ(boxText("categories"), "POP, JAZZ");
        EXPECT_EQ(boxText("areas"), "");
        EXPECT_NE(footBar("compact.setupCompleted.goToHome"), nullptr);
        if (c.picture) review("setup_completed_keyboard");
        if (std::string(c.name) == "none") screenshots("setup_completed");
        // The page reads the store when it is made, so each case needs a new one.
        ASSERT_TRUE(rootStack()->pop());
        drainEvents();
    }
    // A store whose keyboard cannot be read at all still leads home.
    services::PreferenceStore::instance()->set<bool>("selectedInstrument", true);
    openStep(Screen::setupCompleted);
    waitForSummary();
    EXPECT_EQ(shown("compact.setupCompleted.picture"), nullptr);
    EXPECT_NE(footBar("compact.setupCompleted.goToHome"), nullptr);
}

TEST_F(CompactSetupCompletedTest, GoToHomeLeavesTheShellTheOnlyPageAndClosesTheSheetBeneath) {
    // The demo road: the first-launch sheet, opened over the keyboard step (a plain page here),
    // stays open beneath the interest steps.
    showCompactRoot(true);
    rootStack()->push(makeScreen(Screen::introduction, container));
    rootStack()->push(makeScreen(Screen::country, container));
    rootStack()->push(testing::named("keyboard"));
    drainEvents();
    SheetOptions options;
    options.height = 495;
    // The sheet is opened over the keyboard page and so belongs to it, not to the steps pushed
    // later.
    const widgets::DialogHandle sheet = showSheet(rootStack()->top(), makeScreen(Screen::connectionSheet, container,
                                                                               {{kConnectionLookArg, "firstLaunch"}}),
                                                  options);
    drainEvents();
    // Exactly one layer is open before the steps go on top; without this the empty list at the end
    // would prove little.
    ASSERT_EQ(layerNames().size(), 1);
    // Pushed straight on, without NEXT, so the sheet remains open beneath all three.
    for (const Screen screen : {Screen::categories, Screen::regions, Screen::setupCompleted}) {
        rootStack()->push(makeScreen(screen, container), RouteKind::slideIn);
    }
    waitForSummary();
    tap(footBar("compact.setupCompleted.goToHome"));
    drainEvents();
    // Seven pages were on the stack: consent, introduction, country, keyboard, categories, regions
    // and setup completed. One shell replaces them all.
    ASSERT_EQ(rootStack()->depth(), 1u);
    EXPECT_NE(dynamic_cast<MobileScreen*>(rootStack()->top()), nullptr);
    EXPECT_TRUE(rootStack()->top()->isVisible());
    // The page the sheet was opened over has gone, so the sheet must have closed with it and not
    // float over the shell.
    EXPECT_FALSE(sheet.isOpen());
    EXPECT_TRUE(layerNames().isEmpty()) << layerNames().join(", ").toStdString();
    // Nothing is left to go back to.
    EXPECT_FALSE(rootStack()->pop());
}

}  // namespace
}  // namespace app::compact
