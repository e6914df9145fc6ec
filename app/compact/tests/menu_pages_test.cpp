// The compact menu tab: the menu page's sections, subtitles, rows and demo switch (against the
// keyboard simulator), the language page and the open-source licences page, driven by their
// widgets in the shell's menu tab, in both colour modes and in German.

#include <QAbstractButton>
#include <QListView>
#include <QTest>
#include <atomic>
#include <set>
#include <thread>

#include "app/compact/language_page.h"
#include "app/compact/licences_page.h"
#include "app/compact/menu_page.h"
#include "app/compact/screens.h"
#include "app/compact/tests/compact_keyboard_test.h"
#include "app/compact/tests/compact_test.h"
#include "app/compact/units.h"
#include "app/desktop/menu_page.h"
#include "app/l10n/l10n_scope.h"
#include "app/services/analytics.h"
#include "app/services/interests.h"
#include "app/services/locale.h"
#include "app/services/native_presenters.h"
#include "app/services/search_lists.h"
#include "app/widgets/common_widgets.h"

namespace app::compact {
namespace {

using l10n::Key;

// Tab indexes start at 0, so this is the last of the five tabs that tabsEnabled() walks.
constexpr int kMenuTab = 4;

// The menu tab of a quiet shell under a localisation scope that follows the App's locale as the
// root view's does, with a recorder in place of the browser and the maker's two addresses set.
template <class Base>
class MenuTabTestOn : public Base {
protected:
    // Both addresses are in the environment before any test body builds a page. Base members are
    // reached through `this->` because the base class depends on the template parameter.
    MenuTabTestOn() {
        qputenv("CRATELOOM_MANUAL_URL", "https://maker.example/manual");
        qputenv("CRATELOOM_USER_LICENSE_URL", "https://maker.example/eula");
        // Keeps each address in the order it was opened. The lambda holds `this`, so the opener
        // has to be replaced before the fixture goes.
        desktop::setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        // Only the scope falls back to English for an unsupported code; the provider keeps what
        // was set. With "xx" the interface is English while the menu's language subtitle reads
        // UNKNOWN.
        locale = this->container.listen(services::localeProvider, [this](const std::string& code) {
            l10n::Locale next(QString::fromStdString(code));
            if (!l10n::L10nDelegate().isSupported(next)) next = l10n::Locale(QStringLiteral("en"));
            this->scope->setLocale(next);
        });
        EXPECT_TRUE(services::analytics().start(false, {}));
    }
    // This body runs before the base class is torn down, so the subscription is cancelled while
    // its container still exists. The opener, the two variables and the kept instrument belong to
    // the whole process and would carry over into the next test.
    ~MenuTabTestOn() override {
        locale.cancel();
        desktop::setUrlOpener(nullptr);
        qunsetenv("CRATELOOM_MANUAL_URL");
        qunsetenv("CRATELOOM_USER_LICENSE_URL");
        services::ConnectingService::demoKeptInstrument.reset();
    }

    // The shell at the menu tab.
    MenuPage* showMenu() {
        // The drain after choosing the tab is needed: the menu draws its frame first and fills in
        // its rows on a later turn, so a row looked up earlier would be null.
        this->showCompactRoot();
        this->mobileScreen()->selectTab(kMenuTab);
        engine::testing::drainEvents();
        return menu();
    }
    PageStack* menuStack() const { return this->mobileScreen()->tabStack(kMenuTab); }
    // Takes the first page of the stack, not the top one, so the menu can still be read while
    // another page covers it. The cast gives null if the first page is of another type.
    MenuPage* menu() const { return dynamic_cast<MenuPage*>(menuStack()->pages().front()); }
    QWidget* top() const { return menuStack()->top(); }
    // The object name the screen's page has, whether it is built or a stand-in.
    QString nameOf(Screen screen) {
        // Builds a second, unattached page through the same factory just to read its name, then
        // destroys it. The expected name therefore follows the factory and is not written out in
        // the tests.
        std::unique_ptr<QWidget> made(makeScreen(screen, this->container));
        return made->objectName();
    }
    // A tap on the row's label, away from the switch.
    void tapRow(Key key) {
        QWidget* row = menu()->row(key);
        // A failed assertion leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_NE(row, nullptr) << l10n::keyName(key);
        this->tap(row, QPoint(30, row->height() / 2));
    }
    void switchLanguage(const std::string& code) {
        // The locale task is not awaited. The drain lets the queued work run, so that callers see
        // the menu in the new language.
        services::detach(this->container.notifier(services::localeProvider)->setLocale(code));
        engine::testing::drainEvents();
    }
    int logged(const std::string& name) {
        int count = 0;
        // An event without a name counts as the empty string, so it matches no real event name.
        for (const auto& event : this->recordedEvents()) count += event.value("name", "") == name;
        return count;
    }

    std::vector<QUrl> opened;
    services::Subscription locale;
};

using CompactMenuPageTest = MenuTabTestOn<testing::CompactTest>;

TEST_F(CompactMenuPageTest, TheFirstPaintShowsTheHeadlinesThenEachSectionIsItsRowsTimes48Units) {
    // This page has no parent and no shell, so the test deletes it itself.
    auto* page = new MenuPage(container);
    page->resize(kDesignFrame);
    EXPECT_TRUE(std::all_of(page->items().begin(), page->items().end(), [](const auto& list) { return list.isEmpty(); }));
    // Grabbing paints at once without returning to the event loop, which is how the state between
    // the first paint and the next turn can be seen.
    page->grab();
    // The frame is drawn; the labels come at the next turn.
    EXPECT_EQ(page->row(Key::introduction), nullptr);
    engine::testing::drainEvents();
    // One section is enough to show that the rows have arrived; the loop below compares every
    // section with the table.
    EXPECT_EQ(page->items()[1].size(), 5);
    delete page;

    for (const QSize frame : {kDesignFrame, QSize(780, 1688)}) {
        SCOPED_TRACE(frame.width());
        showCompactRoot(false, frame);
        mobileScreen()->selectTab(kMenuTab);
        engine::testing::drainEvents();
        const Units units = Units::of(menu());
        // Expected heights and row counts come from the section table, so a row added there needs
        // no new number here.
        const auto& sections = desktop::menuSections();
        for (std::size_t i = 0; i < sections.size(); ++i) {
            auto* box = menu()->findChild<QWidget*>("compact.menu.section." + QString::number(i));
            ASSERT_NE(box, nullptr);
            // The product is formed in units and converted once, so rounding cannot add up row by
            // row. A section of five rows is 240 units: 240 px at the design frame and 480 px at
            // the doubled one.
            EXPECT_EQ(box->height(), units.px(48.0 * static_cast<double>(sections[i].rows.size())));
            EXPECT_EQ(menu()->items()[i].size(), static_cast<qsizetype>(sections[i].rows.size()));
        }
        auto* headline = menu()->findChild<QWidget*>("compact.menu.headline.settings");
        ASSERT_NE(headline, nullptr);
        EXPECT_EQ(headline->height(), units.px(64));
        // The lookup finds hidden children too, so null means that this headline was never built,
        // not merely that it is out of sight.
        EXPECT_EQ(menu()->findChild<QWidget*>("compact.menu.headline.introduction"), nullptr);
        // Takes the whole shell down so that the next frame size starts from a fresh one. Pointers
        // got from menu() are dead from here on.
        delete root;
        engine::testing::drainEvents();
    }
}

TEST_F(CompactMenuPageTest, SubtitlesShowTheStoredPicksAndTheLanguageName) {
    // The stored values come first, then the four subtitles expected from them.
    struct Case {
        services::StringList categories, regions;
        std::string country, language;
        QString categoriesText, regionsText, countryText, languageText;
    };
    // The cases cover capitals with accents, nothing stored together with an unknown language
    // code, and a list whose order must survive: ASIA, AFRICA, EUROPE is shown as saved, not
    // sorted.
    const Case cases[] = {
        {{"JAZZ", "LATIN"}, {"EUROPE"}, "Côte d'Ivoire", "pt", "JAZZ, LATIN", "EUROPE", "CÔTE D'IVOIRE",
         "PORTUGUÊS"},
        {{}, {}, "", "xx", "", "", "", "UNKNOWN"},
        {{"POP"}, {"ASIA", "AFRICA", "EUROPE"}, "japan", "en", "POP", "ASIA, AFRICA, EUROPE", "JAPAN", "ENGLISH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Each save is awaited before the shell is made, so the new page finds the finished values
        // when it reads them.
        await(services::saveSelectedCategories(c.categories));
        await(services::saveSelectedRegions(c.regions));
        await(services::saveSelectedCountry(c.country));
        switchLanguage(c.language);
        showMenu();
        EXPECT_EQ(menu()->subtitle(Key::categoriesOfInterest), c.categoriesText);
        EXPECT_EQ(menu()->subtitle(Key::areaOfInterest), c.regionsText);
        EXPECT_EQ(menu()->subtitle(Key::country), c.countryText);
        EXPECT_EQ(menu()->subtitle(Key::language), c.languageText);
        EXPECT_EQ(menu()->trailingText(Key::appVersion), desktop::appVersionText());
        delete root;
        engine::testing::drainEvents();
    }
    switchLanguage("en");
    showMenu();
    EXPECT_EQ(menu()->trailingText(Key::firmVersion), "");
    // The menu is already on view here, so the version has to reach the row through the provider
    // and not through a rebuilt page.
    container.notifier(services::deviceModelVersionProvider)->set("1.10");
    engine::testing::drainEvents();
    EXPECT_EQ(menu()->trailingText(Key::firmVersion), "1.10");
    screenshots("menu");
}

TEST_F(CompactMenuPageTest, EachRowHighlightsAndOpensItsPageItsWebPageOrNothing) {
    // A row has a screen, a web address or neither. With neither, a tap may only highlight the
    // row.
    struct Case {
        Key key;
        std::optional<Screen> screen;
        const char* web;
    };
    const Case cases[] = {
        {Key::introduction, Screen::menuIntroduction, nullptr},
        {Key::manual, std::nullopt, "https://maker.example/manual"},
        {Key::categoriesOfInterest, Screen::categoriesSetting, nullptr},
        {Key::areaOfInterest, Screen::regionsSetting, nullptr},
        {Key::country, Screen::countrySetting, nullptr},
        {Key::language, Screen::language, nullptr},
        {Key::colorMode, Screen::colourMode, nullptr},
        {Key::enterDemoMode, std::nullopt, nullptr},
        {Key::userLicense, std::nullopt, "https://maker.example/eula"},
        {Key::privacy, Screen::privacy, nullptr},
        {Key::openSourceLicense, Screen::licences, nullptr},
        {Key::appVersion, std::nullopt, nullptr},
        {Key::firmVersion, std::nullopt, nullptr},
    };
    showMenu();
    // No row is chosen before the first tap.
    for (const auto& c : cases) EXPECT_FALSE(menu()->isHighlighted(c.key)) << l10n::keyName(c.key);
    // Each row's words and its trailing glyph or text (the demo row's switch is its own: the demo
    // switch's tests): the same row's page or web page, nothing else.
    const auto run = [&](const l10n::L10n& texts) {
        // Goes through all the rows by their words first and then again by their trailing ends, so
        // both halves of a row are held to the same result.
        for (const bool trailing : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(l10n::keyName(c.key)) + (trailing ? ", its trailing end" : ", its words"));
            if (trailing && c.key == Key::enterDemoMode) continue;
            // Emptied before each tap, so the count further down belongs to this tap alone.
            opened.clear();
            if (trailing) {
                QWidget* row = menu()->row(c.key);
                ASSERT_NE(row, nullptr);
                this->tap(row, QPoint(row->width() - 24, row->height() / 2));
            } else {
                tapRow(c.key);
            }
            // The provider holds the row's translated words, not its key. That is why a change of
            // language leaves no row highlighted until the next tap.
            EXPECT_EQ(container.read(services::menuProvider), texts.text(c.key).toStdString());
            EXPECT_TRUE(menu()->isHighlighted(c.key));
            if (c.screen) {
                // Two pages are the menu and the one just pushed. This has to be an assertion
                // because the pop below relies on a pushed page being there.
                ASSERT_EQ(menuStack()->depth(), 2u);
                EXPECT_EQ(top()->objectName(), nameOf(*c.screen));
                EXPECT_EQ(menuStack()->kindOf(top()), RouteKind::slideIn);
                // Without the pop the next tap would be aimed at a covered menu and the depth
                // would keep growing.
                menuStack()->pop();
                engine::testing::drainEvents();
            } else {
                EXPECT_EQ(menuStack()->depth(), 1u);
            }
            EXPECT_EQ(opened.size(), c.web ? 1u : 0u);
            // The size check above does not stop the test, so an empty list must be ruled out
            // before its first element is read.
            if (c.web && !opened.empty()) {
                EXPECT_EQ(opened.front(), QUrl(c.web));
            }
            // The row stays chosen once its page has gone.
            EXPECT_TRUE(menu()->isHighlighted(c.key));
        }
    };
    run(l10n::tableFor(l10n::Language::en));

    switchLanguage("de");
    // Taken straight from the table and not from the scope, so the labels are compared with a
    // source the page cannot influence.
    const l10n::L10n german = l10n::tableFor(l10n::Language::de);
    for (const auto& c : cases) {
        EXPECT_EQ(menu()->label(c.key), german.text(c.key)) << l10n::keyName(c.key);
        // The English label chosen last matches no German row.
        EXPECT_FALSE(menu()->isHighlighted(c.key)) << l10n::keyName(c.key);
    }
    run(german);
    screenshots("menu_german");
}

TEST_F(CompactMenuPageTest, AnotherPagesSaveOfRegionsShowsAtOnceAndReachesNoPageThatHasGone) {
    showMenu();
    EXPECT_EQ(menu()->subtitle(Key::areaOfInterest), "");
    // As the regions page saves: the notifier first, then the store.
    const services::StringList regions{"ASIA", "EUROPE", "AFRICA"};
    container.notifier(services::savedRegionsProvider)->saveRegions(regions);
    await(services::saveSelectedRegions(regions));
    engine::testing::drainEvents();
    EXPECT_EQ(menu()->subtitle(Key::areaOfInterest), "ASIA, EUROPE, AFRICA");
    // The same path for the other two subtitles. The country is saved as "Peru" and shown in
    // capitals.
    container.notifier(services::savedCategoriesProvider)->saveCategories({"JAZZ"});
    await(services::saveSelectedCategories({"JAZZ"}));
    container.notifier(services::savedSelectedCountryProvider)->set("Peru");
    await(services::saveSelectedCountry("Peru"));
    engine::testing::drainEvents();
    EXPECT_EQ(menu()->subtitle(Key::categoriesOfInterest), "JAZZ");
    EXPECT_EQ(menu()->subtitle(Key::country), "PERU");

    // A page that goes with a read still queued, then every notifier after it has gone.
    auto* page = new MenuPage(container);
    // Deleted before any drain, so the read it queued comes due with no page left to receive it.
    delete page;
    delete root;
    // The shell has gone too, so a listener left behind by either page would be called on a dead
    // object by one of these four changes.
    container.notifier(services::savedRegionsProvider)->saveRegions({"ASIA"});
    container.notifier(services::savedCategoriesProvider)->saveCategories({"POP"});
    container.notifier(services::savedSelectedCountryProvider)->set("Chile");
    container.notifier(services::menuProvider)->set("MANUAL");
    engine::testing::drainEvents();
    // Setting the menu's text through the provider opens no address; only a tap on a row does.
    EXPECT_TRUE(opened.empty());
}

// ---------------------------------------------------------------------------------------------

class CompactMenuDemoSwitchTest : public MenuTabTestOn<testing::CompactKeyboardTest> {
protected:
    // Reads the preference store itself, not the provider, so a test can tell the saved keyboard
    // from the one selected now. A missing entry reads as an empty string.
    std::string storedSelection() {
        return services::PreferenceStore::instance()
            ->get<std::string>(services::preference_keys::selectedInstrument)
            .value_or("");
    }
    QAbstractButton* demoSwitch() { return menu()->demoSwitch(); }
    std::vector<bool> tabsEnabled() {
        std::vector<bool> enabled;
        for (int i = 0; i < 5; ++i) enabled.push_back(mobileScreen()->isTabEnabled(i));
        return enabled;
    }
};

TEST_F(CompactMenuDemoSwitchTest, OnKeepsTheStoredKeyboardDisconnectsAndOffRestoresIt) {
    connectKeyboard();
    const model::SelectedInstrument keyboard{model::Instruments::qt52, "A100"};
    container.notifier(services::selectedInstrumentProvider)->setValue(keyboard);
    engine::testing::drainEvents();
    // The saved text is compared as a whole later on, so the test need not know how a keyboard is
    // written.
    const std::string stored = storedSelection();
    // With an empty string here, the later comparisons could hold without anything having been
    // stored.
    ASSERT_FALSE(stored.empty());
    showMenu();
    ASSERT_NE(demoSwitch(), nullptr);
    EXPECT_FALSE(demoSwitch()->isChecked());
    EXPECT_EQ(tabsEnabled(), (std::vector<bool>{true, true, true, true, true}));

    tap(demoSwitch());
    // The disconnection finishes some time after the tap, so the test runs on until the provider
    // is empty.
    runUntil([&] { return !container.read(services::connectedInstrumentProvider).has_value(); });
    EXPECT_TRUE(demoSwitch()->isChecked());
    // Demo mode clears the selection in memory only; the store still names the keyboard.
    EXPECT_EQ(container.read(services::selectedInstrumentProvider), std::nullopt);
    EXPECT_EQ(storedSelection(), stored);
    EXPECT_EQ(logged("setDemoMode_noParam"), 1);
    // The first and last tabs stay enabled, which keeps the menu, and with it the switch, within
    // reach in demo mode.
    EXPECT_EQ(tabsEnabled(), (std::vector<bool>{true, false, false, false, true}));
    // The bar shows the strip instead of the keyboard button; the switch chooses no row.
    EXPECT_NE(shown("compact.demoArea"), nullptr);
    EXPECT_EQ(container.read(services::menuProvider), "");
    screenshots("menu_demo");

    // The stored keyboard is written again when it comes back.
    await(services::saveSharedStringData(std::string(services::preference_keys::selectedInstrument), ""));
    tap(demoSwitch());
    EXPECT_FALSE(demoSwitch()->isChecked());
    // The store was emptied before this tap, so the keyboard comes from the instrument kept when
    // demo mode began.
    EXPECT_EQ(container.read(services::selectedInstrumentProvider), keyboard);
    // Matches only if switching off wrote the entry again, since it was blank a moment ago.
    EXPECT_EQ(storedSelection(), stored);
    // The kept instrument is used up by the return, so a later switch-off cannot bring back an old
    // one.
    EXPECT_EQ(services::ConnectingService::demoKeptInstrument, std::nullopt);
    EXPECT_EQ(layerNames(), QStringList());
    // Still one: switching off does not log this event again.
    EXPECT_EQ(logged("setDemoMode_noParam"), 1);
}

TEST_F(CompactMenuDemoSwitchTest, OffWithNoKeptKeyboardOpensTheConnectionSheetAndStaysOn) {
    showMenu();
    // With no keyboard selected the app is already in demo mode, so the switch starts on.
    ASSERT_TRUE(demoSwitch()->isChecked());
    tap(demoSwitch());
    QWidget* sheet = layer("dialog.connection");
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(part(sheet, "compact.connectionSheet"), nullptr);
    // The menu look's sheet, 515 units high, which a tap outside keeps.
    EXPECT_NE(part(sheet, "compact.connection.close"), nullptr);
    ASSERT_NE(part(sheet, "dialog.connection.sheet"), nullptr);
    // One unit is one pixel at this frame, so the sheet's 515 units can be compared directly.
    EXPECT_EQ(part(sheet, "dialog.connection.sheet")->height(), 515);
    // The tap alone does not flip the switch; it stays on for as long as no keyboard is selected.
    EXPECT_TRUE(demoSwitch()->isChecked());
    screenshots("menu_demo_sheet");
    widgets::dialogHolding(part(sheet, "compact.connectionSheet")).close();
    engine::testing::drainEvents();
    // No second tap is made: the switch follows the selection by itself.
    selectKeyboard(true);
    EXPECT_FALSE(demoSwitch()->isChecked());
}

// ---------------------------------------------------------------------------------------------

class CompactMenuLanguageTest : public CompactMenuPageTest {
protected:
    // Goes through the menu row, so the page is opened as a user opens it. The result is null if
    // another page is on top, which callers check before using it.
    MenuLanguagePage* openLanguage() {
        tapRow(Key::language);
        return dynamic_cast<MenuLanguagePage*>(top());
    }
    void tapLanguage(MenuLanguagePage* language, int row) {
        QListView* list = language->list();
        // The rectangle is in viewport coordinates, so the click must go to the viewport and not
        // to the list. The row has to be in view for the click to land.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        engine::testing::drainEvents();
    }
    // The mark lives in a provider, so it outlasts the page; -1 means that no row has been marked
    // yet.
    int marked() { return container.read(services::selectedLanguageProvider); }
};

TEST_F(CompactMenuLanguageTest, DeutschThenSwitchTurnsTheInterfaceGermanStoresAndLogsItOnce) {
    showMenu();
    MenuLanguagePage* language = openLanguage();
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(marked(), -1);
    QListView* list = language->list();
    ASSERT_EQ(list->model()->rowCount(), 8);
    EXPECT_EQ(list->model()->index(2, 0).data().toString(), QString::fromUtf8("Français"));
    screenshots("language");

    // Nothing chosen on this opening: SWITCH does nothing.
    tap(language->switchButton());
    EXPECT_EQ(top(), language);
    EXPECT_EQ(logged("saveLanguage"), 0);
    EXPECT_EQ(container.read(services::localeProvider), "en");

    // The second tap replaces the first: row 5 is marked, then row 1, and only "de" is left to
    // apply.
    tapLanguage(language, 5);
    tapLanguage(language, 1);
    EXPECT_EQ(marked(), 1);
    EXPECT_EQ(language->selectedLanguageCode(), "de");
    tap(language->switchButton());
    EXPECT_EQ(container.read(services::localeProvider), "de");
    EXPECT_EQ(services::PreferenceStore::instance()
                  ->get<std::string>(services::preference_keys::languageCode)
                  .value_or(""),
              "de");
    EXPECT_EQ(logged("saveLanguage"), 1);
    // Applying the choice also closes the page, so `language` must not be used after this point.
    EXPECT_EQ(top(), menu());
    EXPECT_EQ(menu()->label(Key::language), l10n::tableFor(l10n::Language::de).language());
    screenshots("menu_after_german");
}

TEST_F(CompactMenuLanguageTest, BackAfterATapAppliesNothingAndKeepsTheMarkForTheNextOpening) {
    showMenu();
    MenuLanguagePage* language = openLanguage();
    ASSERT_NE(language, nullptr);
    tapLanguage(language, 3);
    tap(shown("compact.appBar.back"));
    EXPECT_EQ(top(), menu());
    EXPECT_EQ(container.read(services::localeProvider), "en");
    EXPECT_EQ(logged("saveLanguage"), 0);

    language = openLanguage();
    ASSERT_NE(language, nullptr);
    // Two separate states: the provider still marks row 3, while the new page has no code of its
    // own until a row is tapped.
    EXPECT_EQ(marked(), 3);
    EXPECT_EQ(language->selectedLanguageCode(), "");
    // The mark of an earlier opening is no choice of this one.
    tap(language->switchButton());
    EXPECT_EQ(top(), language);
    EXPECT_EQ(logged("saveLanguage"), 0);
}

// ---------------------------------------------------------------------------------------------

class CompactMenuLicencesTest : public CompactMenuPageTest {
protected:
    // A licences page over `source` pushed on the menu tab, as the row pushes it.
    MenuOSS* openLicences(desktop::LicenseNotifier::Source source) {
        // The source takes the place of the shipped registry, so a test decides what is read, how
        // long it takes and whether it fails.
        auto* licences = new MenuOSS(container, std::move(source));
        menuStack()->push(licences, RouteKind::slideIn);
        engine::testing::drainEvents();
        return licences;
    }
    static QListView* waitForList(MenuOSS* licences) {
        // The outcome of the wait is dropped. If the list never comes, the null returned below
        // tells the caller, who must check it.
        engine::testing::waitUntil([&] { return licences->licences()->list() != nullptr; });
        return licences->licences()->list();
    }
    static std::vector<desktop::LicenceRow::Kind> kinds(QListView* list) {
        std::vector<desktop::LicenceRow::Kind> result;
        // The cast is unchecked and relies on the list being built over this model type.
        auto* model = static_cast<desktop::LicenceListModel*>(list->model());
        for (int i = 0; i < model->rowCount(); ++i) result.push_back(model->row(i).kind);
        return result;
    }
    // The leftmost and rightmost columns of `row` that differ from its background.
    static std::pair<int, int> inkedColumns(QListView* list, int row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        const QImage image = list->viewport()->grab(rect).toImage();
        // The corner pixel stands for the background, so the row must have no ink there.
        const QRgb background = image.pixel(0, 0);
        // Start values that any inked pixel replaces. A blank row 300 px wide gives 300 and -1, a
        // left edge beyond the right one.
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The comparison is exact, so the soft edges of smoothed letters count as ink as
                // well.
                if (image.pixel(x, y) == background) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        return {left, right};
    }
};

TEST_F(CompactMenuLicencesTest, EntriesAreGroupedByPackageIndentedCentredAndFollowedByTheNotices) {
    using Kind = desktop::LicenceRow::Kind;
    const std::vector<desktop::LicenceEntry> entries = {
        {{"Zeta", "Alpha"}, {{"SHARED", -1}, {"Indented twice.", 2}}},
        {{"Gamma"}, {{"First.", 0}}},
        {{"Gamma"}, {{"Second.", 0}}},
    };
    showMenu();
    MenuOSS* licences = openLicences([entries] { return entries; });
    QListView* list = waitForList(licences);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shown("compact.licences.spinner"), nullptr);
    // Zeta and Alpha in the registry's order, each with the shared entry; Gamma's two entries
    // under one heading and one divider.
    EXPECT_EQ(kinds(list), (std::vector<Kind>{Kind::heading, Kind::paragraph, Kind::paragraph, Kind::entryGap,
                                             Kind::divider, Kind::heading, Kind::paragraph, Kind::paragraph,
                                             Kind::entryGap, Kind::divider, Kind::heading, Kind::paragraph,
                                             Kind::entryGap, Kind::paragraph, Kind::entryGap, Kind::divider,
                                             Kind::notices}));
    auto* model = static_cast<desktop::LicenceListModel*>(list->model());
    // Zeta fills rows 0 to 4 and Alpha rows 5 to 9, so Gamma's single heading is row 10; the
    // notices close the list at row 16.
    EXPECT_EQ(model->row(0).text, "Zeta");
    EXPECT_EQ(model->row(5).text, "Alpha");
    EXPECT_EQ(model->row(10).text, "Gamma");
    // Level 2 starts 32 px in; the centred paragraph has as much room on either side.
    const auto [indentLeft, indentRight] = inkedColumns(list, 2);
    EXPECT_GE(indentLeft, 32);
    // Four pixels are allowed because a letter's ink may begin a little to the right of where its
    // text starts.
    EXPECT_LE(indentLeft, 36);
    const auto [centredLeft, centredRight] = inkedColumns(list, 1);
    const int rowWidth = list->visualRect(model->index(1, 0)).width();
    // Compares the two margins. In a row 300 px wide with ink from 100 to 199, the left margin is
    // 100 and the right one is 300 - 1 - 199 = 100.
    EXPECT_NEAR(centredLeft, rowWidth - 1 - centredRight, 3);
    auto* title = dynamic_cast<widgets::PaletteText*>(licences->findChild<QWidget*>("compact.appBar.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "LICENSE");
    screenshots("licences");
}

TEST_F(CompactMenuLicencesTest, AnEmptyRegistryShowsOnlyTheNoticesAndAFailingOneKeepsTheSpinner) {
    showMenu();
    MenuOSS* empty = openLicences([] { return std::vector<desktop::LicenceEntry>{}; });
    QListView* list = waitForList(empty);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(kinds(list), (std::vector<desktop::LicenceRow::Kind>{desktop::LicenceRow::Kind::notices}));
    menuStack()->pop();
    engine::testing::drainEvents();

    // The return type is written out because the body only throws, so it could not be deduced.
    MenuOSS* failing = openLicences([]() -> std::vector<desktop::LicenceEntry> {
        throw desktop::LicenceRegistryError("unreadable");
    });
    // The condition is never true, so this simply runs the event loop for 200 ms and gives the
    // failure time to arrive before the spinner is checked.
    engine::testing::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(failing->licences()->list(), nullptr);
    EXPECT_NE(shown("compact.licences.spinner"), nullptr);
}

TEST_F(CompactMenuLicencesTest, EachOpeningCollectsAnewAndShowsTheSpinnerUntilTheAnswer) {
    showMenu();
    // The first opening uses the row and the registry the program ships; the second uses a source
    // that the test can hold back.
    tapRow(Key::openSourceLicense);
    auto* shipped = dynamic_cast<MenuOSS*>(top());
    ASSERT_NE(shipped, nullptr);
    ASSERT_NE(waitForList(shipped), nullptr);
    menuStack()->pop();
    engine::testing::drainEvents();

    // Read by the source while the test writes it, hence atomic. The source runs on another
    // thread: on this one its loop would block the line that releases it.
    std::atomic<bool> release{false};
    MenuOSS* again = openLicences([&release] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return desktop::readLicenceRegistry();
    });
    engine::testing::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(again->licences()->list(), nullptr);
    EXPECT_NE(shown("compact.licences.spinner"), nullptr);
    release = true;
    // Also keeps `release` alive long enough: the list appears only after the source has answered
    // and no longer reads the flag.
    ASSERT_NE(waitForList(again), nullptr);
    EXPECT_EQ(shown("compact.licences.spinner"), nullptr);
    // An empty registry gives the notices row alone, so more than one row shows that entries were
    // read again.
    EXPECT_GT(again->licences()->list()->model()->rowCount(), 1);
}

}  // namespace
}  // namespace app::compact
