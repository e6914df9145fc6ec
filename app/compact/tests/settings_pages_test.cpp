// The menu tab's settings pages in the 390 x 844 frame, pushed on the menu tab's stack of the
// compact shell (or made directly), over the real preference store, analytics client and local
// content server: the country switch, the colour mode radios, the interests chips, the privacy
// switch and link, the headers in and out of demo mode, loads that end after the page has gone.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

#include "app/compact/screens.h"
#include "app/compact/settings_pages.h"
#include "app/compact/tests/compact_test.h"
#include "app/desktop/menu_page.h"
#include "app/services/analytics.h"
#include "app/services/interests.h"
#include "app/widgets/common_widgets.h"

namespace app::compact {
namespace {

using engine::testing::drainEvents;
using engine::testing::waitUntil;
using services::Brightness;
using services::StringList;
using services::tools::PathBehaviour;
namespace keys = services::preference_keys;

// Works the settings pages by taps on named widgets and checks each effect where it lands: the
// preference store, the providers, the recorded events and the page itself. A test usually opens a
// page with open(), which builds the shell on first use, then finds its parts by object name,
// taps, and drains the event queue before it checks. Store, event log, container and scripted
// server answers last for a whole test, so a loop that opens several pages ends each turn with the
// back control and must allow for what earlier turns left behind. Two tests make pages directly,
// to see them before or after the event loop has run.
constexpr int kSettingsMenuTab = 4;

// Object names follow one pattern, "compact." + page + "." + part, and the page part is what qName
// gives for a Screen. The helpers build the full name from the page alone.
class CompactSettingsPagesTest : public testing::CompactTest {
protected:
    CompactSettingsPagesTest() {
        // Recording has to run before the first tap, since the tests count recorded events and the
        // privacy test expects collecting to be on at the start.
        services::analytics().start(false, {});
        // The opener is set through a free function and outlives this call, yet it captures this
        // fixture. It notes each address and answers true, so no browser is involved.
        desktop::setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Takes the lambda out again while the fixture still exists; left in place, a link tapped in a
    // later test would call into a destroyed object.
    ~CompactSettingsPagesTest() override { desktop::setUrlOpener(nullptr); }

    // Needs the shell to be up, which is why open() shows the root before it asks for this stack.
    PageStack* menuStack() { return mobileScreen()->tabStack(kSettingsMenuTab); }

    // The page pushed on the menu tab's stack, as the menu page opens it.
    QWidget* open(Screen screen) {
        // One shell serves every open() of a test, so stack depth and selected tab carry over from
        // one page to the next.
        if (!root) showCompactRoot();
        mobileScreen()->selectTab(kSettingsMenuTab);
        // makeScreen gives a bare pointer that its caller owns. Here the stack takes the page
        // over, while the tests that make a page directly have to delete it themselves.
        menuStack()->push(makeScreen(screen, container), RouteKind::slideIn);
        drainEvents();
        // Looks the page up by name instead of returning the pushed pointer, so
        // ASSERT_TRUE(open(...)) also fails when the page was pushed but is not shown.
        return shown("compact." + qName(screen));
    }

    std::shared_ptr<services::PreferenceStore> store() { return services::PreferenceStore::instance(); }
    // Returns copies in recording order: [0] is the first event of that name and back() the
    // latest. A result taken before a tap does not grow, so call this again after it.
    std::vector<nlohmann::json> events(const std::string& name) {
        std::vector<nlohmann::json> found;
        for (const auto& event : recordedEvents()) {
            // The default "" lets an event without a name fall through instead of throwing.
            if (event.value("name", "") == name) found.push_back(event);
        }
        return found;
    }
    // The vocabulary the server answers from now on.
    void serveVocabulary(const StringList& categories, const StringList& regions) {
        // One answer carries all the lists, and the regions travel under "country". The tag and
        // beat lists are fixed, as no test here picks from them.
        const nlohmann::json body{{"category", categories},
                                  {"country", regions},
                                  {"tag", StringList{"swing"}},
                                  {"beat", StringList{"4/4"}}};
        // Call this before a page is opened, since the page asks when it is made. Every keeps the
        // answer in force for repeated requests, as when the categories and the regions page open
        // in turn.
        server.script("/listtags/style", PathBehaviour::withBody(body.dump()),
                      services::tools::Calls::Every);
    }
    // Null while the chip is not shown, and callers use the result unchecked, so waitForChips
    // comes first.
    desktop::InterestChip* chip(const QString& page, const QString& text) {
        return shown<desktop::InterestChip>("compact." + page + ".chip." + text);
    }
    void waitForChips(const QString& page) {
        // A fatal assertion ends only this helper, so after a timeout the calling test still runs
        // on.
        ASSERT_TRUE(waitUntil([&] { return shown("compact." + page + ".grid") != nullptr; }));
        drainEvents();
    }
    // The row counts in the filtered list, not in the whole one. The click goes to the viewport
    // because that is the widget in which an item view receives the mouse.
    void tapRow(QListView* list, int row) {
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        drainEvents();
    }
    void type(const QString& name, const QString& text) {
        auto* field = shown<QLineEdit>(name);
        ASSERT_NE(field, nullptr);
        // setText swaps the whole text in one change and emits textChanged but not textEdited, so
        // the search is tested through the former.
        field->setText(text);
        drainEvents();
    }
    // Reads the model rather than the screen, so rows scrolled out of sight are included.
    QStringList rowsOf(QListView* list) {
        QStringList rows;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            rows << list->model()->index(i, 0).data().toString();
        return rows;
    }
    // The menu tab shows its first page again.
    bool closed(const QString& page) { return shown(page) == nullptr && menuStack()->depth() == 1; }

    // Each address handed to the opener, in order.
    std::vector<QUrl> opened;
};

// --- country ---

TEST_F(CompactSettingsPagesTest, CountrySwitchStoresTheMarkedNameClosesAndTheNotifierReadsItBack) {
    selectKeyboard(true);
    ASSERT_TRUE(open(Screen::countrySetting));
    auto* list = shown<QListView>("compact.countrySetting.list");
    // Before any search the list holds every country.
    EXPECT_EQ(list->model()->rowCount(), static_cast<int>(services::countryList.size()));
    type("compact.countrySetting.search", "  ja ");
    // The blanks round "ja" are trimmed and case is ignored, which leaves two names that begin
    // with it.
    EXPECT_EQ(rowsOf(list), (QStringList{"JAMAICA", "JAPAN"}));
    // Row 1 is JAPAN in the filtered list alone; an index applied to the whole list would save
    // another country.
    tapRow(list, 1);
    screenshots("settings_country");
    // What a listener of the notifier reads from the store as it hears the change.
    std::optional<std::string> heard;
    // The store has to be written before the notifier changes. If the order were reversed, this
    // listener would read an empty store, and if it were never told, heard would stay empty; both
    // fail the check against "JAPAN".
    auto listening = container.listen(services::savedSelectedCountryProvider, [&](const std::string&) {
        heard = store()->get<std::string>(keys::selectedCountry);
    });
    tap(shown("compact.countrySetting.switch"));
    EXPECT_EQ(heard, "JAPAN");
    EXPECT_EQ(container.read(services::savedSelectedCountryProvider), "JAPAN");
    EXPECT_TRUE(closed("compact.countrySetting"));
    const auto logged = events("saveSelectedCountry");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["parameters"]["SelectedCountry"], "JAPAN");
    EXPECT_EQ(store()->get<std::string>(keys::selectedCountry), "JAPAN");

    // Opened again: every name, none marked, whatever was saved.
    ASSERT_TRUE(open(Screen::countrySetting));
    // The list found earlier went with the closed page, so it is looked up again.
    list = shown<QListView>("compact.countrySetting.list");
    EXPECT_EQ(list->model()->rowCount(), static_cast<int>(services::countryList.size()));
    // The index stays -1 although JAPAN is in the store: the page does not preselect the saved
    // country.
    EXPECT_EQ(shown<CountrySettingPage>("compact.countrySetting")->model().selectedIndex(), -1);
}

// The search leaves four rows and row 2 is UNITED STATES. Row 3 begins with the same words, so the
// check also tells the exact name from a longer one that shares its start.
TEST_F(CompactSettingsPagesTest, CountryTheThirdRowOfAFilteredListIsTheNameSaved) {
    ASSERT_TRUE(open(Screen::countrySetting));
    auto* list = shown<QListView>("compact.countrySetting.list");
    type("compact.countrySetting.search", "united");
    EXPECT_EQ(rowsOf(list), (QStringList{"UNITED ARAB EMIRATES", "UNITED KINGDOM", "UNITED STATES",
                                         "UNITED STATES MINOR OUTLYING ISLANDS"}));
    tapRow(list, 2);
    tap(shown("compact.countrySetting.switch"));
    EXPECT_EQ(store()->get<std::string>(keys::selectedCountry), "UNITED STATES");
    EXPECT_TRUE(closed("compact.countrySetting"));
}

// All four cases share one store and one event log, so a save in any of them would fail the checks
// of every later one as well.
TEST_F(CompactSettingsPagesTest, CountrySwitchWithoutAMarkedShownRowDoesNothing) {
    struct Case {
        const char* name;
        // Runs on the freshly opened page, just before the switch is tapped.
        std::function<void(QListView*)> before;
    };
    const Case cases[] = {
        {"just opened", [](QListView*) {}},
        {"a search that shows nothing", [&](QListView*) { type("compact.countrySetting.search", "korea"); }},
        // A search clears the mark, even of a row that is still shown.
        {"marked, then searched on",
         [&](QListView* list) {
             // After "ja" row 1 is JAPAN; after "jap" JAPAN is the only row, at index 0. An index
             // of 1 kept from before would point past the end.
             type("compact.countrySetting.search", "ja");
             tapRow(list, 1);
             type("compact.countrySetting.search", "jap");
         }},
        {"marked, then blanks only",
         [&](QListView* list) {
             // Row 0 is JAMAICA here. Blanks alone trim to an empty search that brings the whole
             // list back, so a kept index 0 would now mean its first country.
             type("compact.countrySetting.search", "ja");
             tapRow(list, 0);
             type("compact.countrySetting.search", "   ");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(Screen::countrySetting));
        auto* list = shown<QListView>("compact.countrySetting.list");
        c.before(list);
        tap(shown("compact.countrySetting.switch"));
        // A switch that saves also closes the page, so the page still being there shows that
        // nothing happened.
        EXPECT_TRUE(shown("compact.countrySetting"));
        // The store returns an optional and this tests its presence, so even an empty string
        // written by mistake would fail.
        EXPECT_FALSE(store()->get<std::string>(keys::selectedCountry));
        EXPECT_TRUE(events("saveSelectedCountry").empty());
        // The provider shows a missing country as "", unlike the store, which gives no value.
        EXPECT_EQ(container.read(services::savedSelectedCountryProvider), "");
        // The back control leaves without saving.
        tap(shown("compact.countrySetting.appBar")->findChild<QWidget*>("compact.appBar.back"));
        // The next turn opens a page of the same name, so this one must be gone or the lookups
        // could find the wrong page.
        EXPECT_TRUE(closed("compact.countrySetting"));
    }
    EXPECT_FALSE(store()->get<std::string>(keys::selectedCountry));
}

// --- colour mode ---

TEST_F(CompactSettingsPagesTest, ColourModeMarksNoRadioUntilReadThenTheStoredMode) {
    struct Case {
        std::optional<std::int64_t> stored;
        int radio;
    };
    // Stored 0 marks radio 1 (dark) and stored 1 marks radio 2 (light). A missing value and the
    // unknown 5 both fall back to radio 1.
    for (const Case& c : {Case{std::nullopt, 1}, Case{0, 1}, Case{1, 2}, Case{5, 1}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        // The store is not cleared between turns, so the absent case works only as the first one.
        if (c.stored) store()->set(keys::selectedAppearance, *c.stored);
        // Made directly because open() drains events, and the state before the read would be over
        // by then. The unique_ptr deletes the page before the next turn stores its value.
        std::unique_ptr<QWidget> made(makeScreen(Screen::colourMode, container));
        auto* page = dynamic_cast<ColourModePage*>(made.get());
        ASSERT_NE(page, nullptr);
        // This page is not part of the shell's window, so its radios are looked up beneath it.
        auto* dark = page->findChild<widgets::CustomRadioButton*>("radioButton.1");
        auto* light = page->findChild<widgets::CustomRadioButton*>("radioButton.2");
        // The stored mode is read asynchronously; until events run the group value is 0, which
        // matches neither radio.
        EXPECT_EQ(page->radioValue(), 0);
        EXPECT_EQ(dark->groupValue(), 0);
        EXPECT_EQ(light->groupValue(), 0);
        drainEvents();
        EXPECT_EQ(page->radioValue(), c.radio);
        EXPECT_EQ(dark->groupValue(), c.radio);
        EXPECT_EQ(light->groupValue(), c.radio);
    }
}

TEST_F(CompactSettingsPagesTest, ColourModeDarkWhileLightStoresLogsAndRepaintsAndTheActiveOneStoresAgain) {
    // The store is what the page reads for its radio, the next line sets what it is painted with.
    // Both must say light, or the tap on dark would not be a change.
    store()->set(keys::selectedAppearance, std::int64_t{1});
    setMode(Brightness::light);
    selectKeyboard(true);
    QWidget* page = open(Screen::colourMode);
    ASSERT_TRUE(page);
    EXPECT_EQ(static_cast<ColourModePage*>(page)->radioValue(), 2);
    screenshot(page->window(), "compact_settings_colour_mode", Brightness::light);
    // A point near the lower left corner, where the page shows its bare background; it is compared
    // with the palette after the switch.
    const QColor lightBackground = pixel(page, {5, page->height() - 5});

    // Pictures and labels choose nothing.
    tap(shown("compact.colourMode.dark.picture"));
    tap(shown("compact.colourMode.dark.label"));
    EXPECT_TRUE(events("saveSelectedAppearance").empty());
    EXPECT_EQ(widgets::drovikColors().brightness(), Brightness::light);

    tap(shown("radioButton.1"));
    // Dark is stored as the number 0, while the event carries the word "dark".
    EXPECT_EQ(store()->get<std::int64_t>(keys::selectedAppearance), 0);
    auto logged = events("saveSelectedAppearance");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["parameters"]["SelectedAppearance"], "dark");
    // The global palette and the provider are separate readings of the mode, and both must have
    // followed.
    EXPECT_EQ(widgets::drovikColors().brightness(), Brightness::dark);
    EXPECT_EQ(container.read(widgets::colorModeNotifierProvider), Brightness::dark);
    // The page repainted in the dark palette.
    const QColor darkBackground = pixel(page, {5, page->height() - 5});
    EXPECT_NE(darkBackground, lightBackground);
    EXPECT_EQ(darkBackground, widgets::drovikColors().mainBackgroundColor());
    EXPECT_EQ(static_cast<ColourModePage*>(page)->radioValue(), 1);
    screenshot(page->window(), "compact_settings_colour_mode", Brightness::dark);

    // The active one again: stored and logged again, the colours stay.
    tap(shown("radioButton.1"));
    logged = events("saveSelectedAppearance");
    // A tap on the radio already marked is not swallowed: the log grows from one to two.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1]["parameters"]["SelectedAppearance"], "dark");
    EXPECT_EQ(store()->get<std::int64_t>(keys::selectedAppearance), 0);
    EXPECT_EQ(pixel(page, {5, page->height() - 5}), darkBackground);
}

// --- interests ---

TEST_F(CompactSettingsPagesTest, InterestsTapsToggleTheStoredListKeepingOtherEntriesAndLogOnce) {
    serveVocabulary({"Pop", "Jazz", "Latin", "Rock"}, {"Brazil", "USA"});
    // "Polka" is not offered; "pop" differs from "Pop" in its case alone.
    store()->set(keys::selectedCategories, StringList{"Polka", "pop"});
    selectKeyboard(true);
    ASSERT_TRUE(open(Screen::categoriesSetting));
    waitForChips("categoriesSetting");
    // Stored entries are matched with their case, so "pop" does not mark the chip "Pop".
    EXPECT_FALSE(chip("categoriesSetting", "Pop")->isSelected());

    struct Step {
        const char* tapped;
        StringList stored;
    };
    // From {Polka, pop}, Jazz and Rock are appended in tap order. The second tap on Jazz takes out
    // that entry alone, and Polka and pop stay throughout although no chip stands for them.
    const Step steps[] = {{"Jazz", {"Polka", "pop", "Jazz"}},
                          {"Rock", {"Polka", "pop", "Jazz", "Rock"}},
                          {"Jazz", {"Polka", "pop", "Rock"}}};
    std::size_t count = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tapped);
        tap(chip("categoriesSetting", step.tapped));
        // A tap stores asynchronously, and its event shows that the write is through. The exact
        // count means that a tap logged twice overshoots and fails.
        ASSERT_TRUE(waitUntil([&] { return events("saveSelectedCategories").size() == count + 1; }));
        ++count;
        drainEvents();
        EXPECT_EQ(store()->get<StringList>(keys::selectedCategories), step.stored);
        EXPECT_EQ(container.read(services::savedCategoriesProvider), step.stored);
        QStringList joined;
        for (const auto& entry : step.stored) joined << QString::fromStdString(entry);
        // The event carries the whole list joined by bare commas, entries without a chip included:
        // "Polka,pop,Jazz" after the first step.
        EXPECT_EQ(events("saveSelectedCategories").back()["parameters"]["SelectedCategories"],
                  joined.join(',').toStdString());
        for (const char* text : {"Pop", "Jazz", "Latin", "Rock"}) {
            const bool stored = std::find(step.stored.begin(), step.stored.end(), text) != step.stored.end();
            EXPECT_EQ(chip("categoriesSetting", text)->isSelected(), stored) << text;
        }
    }
    screenshots("settings_categories");
}

TEST_F(CompactSettingsPagesTest, InterestsTwoTapsBeforeAReReadBothLand) {
    serveVocabulary({"Pop", "Jazz"}, {"Brazil", "USA", "UK"});
    ASSERT_TRUE(open(Screen::regionsSetting));
    waitForChips("regionsSetting");
    // Both taps in one turn, before either has stored or read.
    QTest::mouseClick(chip("regionsSetting", "USA"), Qt::LeftButton);
    // If this tap started from the list the page had loaded, which was empty, it would store {UK}
    // and lose USA.
    QTest::mouseClick(chip("regionsSetting", "UK"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return events("saveSelectedRegions").size() == 2; }));
    drainEvents();
    EXPECT_EQ(store()->get<StringList>(keys::selectedRegions), (StringList{"USA", "UK"}));
    EXPECT_EQ(container.read(services::savedRegionsProvider), (StringList{"USA", "UK"}));
    // Each tap logs the list as it stood after that tap, so the two writes ran one after the
    // other.
    EXPECT_EQ(events("saveSelectedRegions")[0]["parameters"]["SelectedRegions"], "USA");
    EXPECT_EQ(events("saveSelectedRegions")[1]["parameters"]["SelectedRegions"], "USA,UK");
    EXPECT_TRUE(chip("regionsSetting", "USA")->isSelected());
    EXPECT_TRUE(chip("regionsSetting", "UK")->isSelected());
    EXPECT_FALSE(chip("regionsSetting", "Brazil")->isSelected());
}

TEST_F(CompactSettingsPagesTest, InterestsOnlyTheRegionsGridHasAScrollBar) {
    // Forty names fill twenty rows of two, more than the frame can show, so both grids have
    // something to scroll.
    StringList many;
    for (int i = 0; i < 40; ++i) many.push_back("Region " + std::to_string(i));
    serveVocabulary(many, many);
    selectKeyboard(false);
    struct Case {
        Screen screen;
        bool scrollBar;
    };
    for (const Case& c : {Case{Screen::categoriesSetting, false}, Case{Screen::regionsSetting, true}}) {
        SCOPED_TRACE(qName(c.screen).toStdString());
        ASSERT_TRUE(open(c.screen));
        waitForChips(qName(c.screen));
        auto* grid = shown<QScrollArea>("compact." + qName(c.screen) + ".grid");
        ASSERT_NE(grid, nullptr);
        // A maximum above 0 means the content overflows. The categories grid therefore scrolls
        // too; only its bar is hidden.
        EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(grid->verticalScrollBar()->isVisible(), c.scrollBar);
        // Two cells to a row, 4.2 times as wide as high.
        auto* first = chip(qName(c.screen), "Region 0");
        auto* second = chip(qName(c.screen), "Region 1");
        auto* third = chip(qName(c.screen), "Region 2");
        EXPECT_EQ(first->y(), second->y());
        EXPECT_GT(third->y(), first->y());
        // The height is cut to a whole pixel: a width of 170 gives 40.47, hence 40.
        EXPECT_EQ(first->height(), static_cast<int>(first->width() / 4.2));
        EXPECT_GE(first->width(), 160);
        // QRect::right() is x + width - 1, so one more has to come off. A first cell at 0 with
        // width 170 has right 169, and a second at 182 leaves 182 - 169 - 1 = 12.
        EXPECT_EQ(second->x() - first->geometry().right() - 1, 12);
        EXPECT_LE(second->geometry().right(), grid->viewport()->width());
        if (c.scrollBar) screenshots("settings_regions_demo");
        tap(shown("compact." + qName(c.screen) + ".appBar")->findChild<QWidget*>("compact.appBar.back"));
    }
}

TEST_F(CompactSettingsPagesTest, InterestsAFailingVocabularyLeavesTheAreaEmpty) {
    // The delay keeps the request pending long enough for the spinner to be seen before the
    // failure arrives.
    server.script("/listtags/style", {.status = 500, .delay = std::chrono::milliseconds(300)},
                  services::tools::Calls::Every);
    ASSERT_TRUE(open(Screen::categoriesSetting));
    EXPECT_TRUE(shown("compact.categoriesSetting.spinner"));
    EXPECT_TRUE(static_cast<InterestsSettingPage*>(shown("compact.categoriesSetting"))->isLoading());
    ASSERT_TRUE(waitUntil([&] { return shown("compact.categoriesSetting.empty") != nullptr; }));
    // Spinner, grid and empty area replace one another, while the prompt stays in each case.
    EXPECT_FALSE(shown("compact.categoriesSetting.spinner"));
    EXPECT_FALSE(shown("compact.categoriesSetting.grid"));
    EXPECT_TRUE(shown("compact.categoriesSetting.prompt"));
}

// --- privacy ---

TEST_F(CompactSettingsPagesTest, PrivacyOffStoresStopsRecordingAndShowsOffWhenReopened) {
    selectKeyboard(true);
    ASSERT_TRUE(open(Screen::privacy));
    auto* toggle = shown<QAbstractButton>("compact.privacy.switch");
    ASSERT_NE(toggle, nullptr);
    // Nothing stored: on.
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(services::analytics().isCollecting());
    screenshots("settings_privacy");

    tap(toggle);
    EXPECT_FALSE(toggle->isChecked());
    // A missing value would not equal false, so this proves that false was really written.
    EXPECT_EQ(store()->get<bool>(keys::dataSend), false);
    EXPECT_FALSE(services::analytics().isCollecting());
    // Logs a real event, since the flag alone would not show that recording has stopped.
    services::analytics().log("afterSwitchingOff");
    EXPECT_TRUE(events("afterSwitchingOff").empty());

    tap(shown("compact.privacy.appBar")->findChild<QWidget*>("compact.appBar.back"));
    EXPECT_TRUE(closed("compact.privacy"));
    ASSERT_TRUE(open(Screen::privacy));
    // The first switch was deleted with its page; the new one takes its state from the store.
    toggle = shown<QAbstractButton>("compact.privacy.switch");
    EXPECT_FALSE(toggle->isChecked());

    // On again before leaving: stored true; recording waits for the next start.
    tap(toggle);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(store()->get<bool>(keys::dataSend), true);
    EXPECT_FALSE(services::analytics().isCollecting());
}

TEST_F(CompactSettingsPagesTest, PrivacyOnlyTheLinkIconOpensThePolicyOncePerTap) {
    // The address is read at each tap, not when the page opens: emptying it further down changes
    // the next tap on the same page.
    setSetting("privacy_policy_url", "https://maker.example/privacy");
    ASSERT_TRUE(open(Screen::privacy));
    // The text beside the icon and the message above are not links, so neither may reach the
    // opener.
    tap(shown("compact.privacy.policy"));
    tap(shown("compact.privacy.message"));
    EXPECT_TRUE(opened.empty());
    tap(shown("compact.privacy.link"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://maker.example/privacy"));
    tap(shown("compact.privacy.link"));
    EXPECT_EQ(opened.size(), 2u);
    // No address: nothing opens, the alert says so and the page stays as it is.
    setSetting("privacy_policy_url", "");
    tap(shown("compact.privacy.link"));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(waitUntil([&] { return shown("popup.alert") != nullptr; }));
    EXPECT_TRUE(shown("compact.privacy"));
}

// --- all pages ---

TEST_F(CompactSettingsPagesTest, HeadersShowTheDemoStripWithoutTheKeyboardButtonWhileNoneIsSelected) {
    const Screen screens[] = {Screen::countrySetting, Screen::colourMode, Screen::categoriesSetting,
                              Screen::regionsSetting, Screen::privacy};
    for (const Screen screen : screens) {
        SCOPED_TRACE(qName(screen).toStdString());
        selectKeyboard(false);
        ASSERT_TRUE(open(screen));
        QWidget* bar = shown("compact." + qName(screen) + ".appBar");
        ASSERT_NE(bar, nullptr);
        // 107 with the demo strip and 59 without it, so the strip takes 48 pixels.
        EXPECT_EQ(bar->height(), 107);
        EXPECT_TRUE(bar->findChild<QWidget*>("compact.demoArea")->isVisible());
        EXPECT_FALSE(bar->findChild<QWidget*>("compact.keyboardButton")->isVisible());
        if (screen == Screen::countrySetting || screen == Screen::privacy)
            screenshots("settings_" + qName(screen) + "_demo");
        // The header follows the selection.
        selectKeyboard(true);
        // The bar pointer is still the one found before the selection, so the same header has to
        // resize itself in place.
        EXPECT_EQ(bar->height(), 59);
        EXPECT_FALSE(bar->findChild<QWidget*>("compact.demoArea")->isVisible());
        EXPECT_TRUE(bar->findChild<QWidget*>("compact.keyboardButton")->isVisible());
        tap(bar->findChild<QWidget*>("compact.appBar.back"));
        EXPECT_TRUE(closed("compact." + qName(screen)));
    }
}

TEST_F(CompactSettingsPagesTest, InGermanThePagesRelabelInPlace) {
    serveVocabulary({"Pop", "Jazz", "Latin", "Rock"}, {"Brazil", "USA"});
    selectKeyboard(true);
    scope->setLocale(l10n::Locale("de"));
    drainEvents();
    // The expected titles come from the German table itself, so a reworded translation does not
    // break the test.
    const l10n::L10n german = l10n::tableFor(l10n::Language::de);
    struct Case {
        Screen screen;
        QString title;
    };
    for (const Case& c : {Case{Screen::countrySetting, german.country()},
                          Case{Screen::colourMode, german.colorMode()},
                          Case{Screen::categoriesSetting, german.categories()},
                          Case{Screen::privacy, german.privacy()}}) {
        SCOPED_TRACE(qName(c.screen).toStdString());
        ASSERT_TRUE(open(c.screen));
        // The picture taken below should show the chips, not the spinner.
        if (c.screen == Screen::categoriesSetting) waitForChips("categoriesSetting");
        // The title's name carries no page name, so the page of the previous turn has to be closed
        // before this lookup.
        auto* title = shown<widgets::PaletteText>("compact.appBar.title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.title);
        screenshots("settings_" + qName(c.screen) + "_de");
        tap(shown("compact." + qName(c.screen) + ".appBar")->findChild<QWidget*>("compact.appBar.back"));
    }
}

TEST_F(CompactSettingsPagesTest, LoadsThatEndAfterThePageHasGoneAreDropped) {
    // These two values differ from what is used when nothing is stored, so a load applied after
    // its page has gone would have something to change.
    store()->set(keys::dataSend, false);
    store()->set(keys::selectedAppearance, std::int64_t{1});
    server.script("/listtags/style", PathBehaviour::delayedBy(std::chrono::milliseconds(200)),
                  services::tools::Calls::Every);
    for (const Screen screen : {Screen::colourMode, Screen::privacy, Screen::categoriesSetting,
                                Screen::regionsSetting}) {
        SCOPED_TRACE(qName(screen).toStdString());
        // Deleted before the event loop runs again, with its load still under way.
        delete makeScreen(screen, container);
    }
    // Both vocabularies answer after their pages have gone; nothing is touched.
    ASSERT_TRUE(waitUntil([&] { return server.answeredCount("/listtags/style") == 2; }));
    drainEvents();
    // The store says light (1), so a late colour load that was still applied would have turned the
    // palette light.
    EXPECT_EQ(widgets::drovikColors().brightness(), Brightness::dark);
    EXPECT_EQ(store()->get<bool>(keys::dataSend), false);
    EXPECT_FALSE(store()->get<StringList>(keys::selectedCategories));
}

}  // namespace
}  // namespace app::compact
