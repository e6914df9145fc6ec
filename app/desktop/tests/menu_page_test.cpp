// The menu page: which pane a chosen label leads to, the side menu's subtitles, the maker's web
// pages (opened once per tap, never by a rebuild), the demo switch, and the page driven by its
// rows in English and German, in both colour modes.

#include <QAbstractButton>
#include <QListView>

#include "app/desktop/licences_page.h"
#include "app/desktop/menu_settings_pages.h"
#include "app/desktop/tests/menu_test.h"
#include "app/services/connecting_service.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "tools/keyboard_simulator/keyboard_simulator.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"
#include "tools/keyboard_simulator/transports.h"
#include "app/services/interests.h"
#include "app/services/keyboard_selection.h"
#include "app/services/native_presenters.h"
#include "app/services/search_lists.h"
#include "app/services/testing/screenshot.h"
#include "app/widgets/popups.h"

namespace app::desktop {
namespace {

using l10n::Key;

// Read when a test runs: the text files are resources registered at start.
l10n::L10n english() { return l10n::tableFor(l10n::Language::en); }
l10n::L10n german() { return l10n::tableFor(l10n::Language::de); }

// A choice is stored as the row's translated label, so menuChoice() has to find the row again by
// comparing that label with the texts of a language. The table says what each row gives: a pane, a
// web page or neither.
TEST(MenuChoice, EveryRowLabelLeadsToItsPane) {
    struct Case {
        Key key;
        MenuChoice expected;
    };
    // The two rows that open the browser have no pane, and the two version rows have nothing at
    // all. The demo row shares the language pane, since its own action belongs to the switch on
    // it.
    const Case cases[] = {
        {Key::introduction, {MenuPane::introduction, std::nullopt}},
        {Key::manual, {MenuPane::none, WebPage::manual}},
        {Key::categoriesOfInterest, {MenuPane::interestsCategories, std::nullopt}},
        {Key::areaOfInterest, {MenuPane::interestsRegions, std::nullopt}},
        {Key::country, {MenuPane::country, std::nullopt}},
        {Key::language, {MenuPane::language, std::nullopt}},
        {Key::colorMode, {MenuPane::appearance, std::nullopt}},
        {Key::enterDemoMode, {MenuPane::language, std::nullopt}},
        {Key::userLicense, {MenuPane::none, WebPage::userLicense}},
        {Key::privacy, {MenuPane::privacy, std::nullopt}},
        {Key::openSourceLicense, {MenuPane::openSourceLicences, std::nullopt}},
        {Key::appVersion, {MenuPane::none, std::nullopt}},
        {Key::firmVersion, {MenuPane::none, std::nullopt}},
    };
    // Label and table are taken from the same language each time; mixed languages are the next
    // test.
    for (const auto& table : {english(), german()}) {
        for (const auto& c : cases) {
            EXPECT_EQ(menuChoice(table.text(c.key), table), c.expected) << l10n::keyName(c.key);
        }
    }
    // Every row of the side menu is one of the cases.
    std::size_t rows = 0;
    // There are 13 cases. A row added to the side menu without a case here makes the counts differ
    // and fails the test.
    for (const auto& section : menuSections()) rows += section.rows.size();
    EXPECT_EQ(rows, std::size(cases));
}

TEST(MenuChoice, EmptyLabelShowsNothingAndAnEarlierLanguagesLabelTheLanguagePage) {
    // An empty label means that nothing has been chosen yet.
    EXPECT_EQ(menuChoice("", english()), MenuChoice{});
    // "EINSTELLUNGEN"-era labels chosen before a switch to English, and the reverse.
    EXPECT_EQ(menuChoice(german().colorMode(), english()).pane, MenuPane::language);
    // The label is compared with the current language's texts alone. One that matches none of
    // them, here an English label looked up in German, falls back to the language pane.
    EXPECT_EQ(menuChoice(english().privacy(), german()).pane, MenuPane::language);
    // A web row of the earlier language opens nothing.
    EXPECT_EQ(menuChoice(german().manual(), english()), (MenuChoice{MenuPane::language, std::nullopt}));
}

TEST(MenuSubtitles, JoinedListsUpperCaseCountryAndLanguageNames) {
    EXPECT_EQ(joinedSubtitle({"ASIA", "EUROPE"}), "ASIA, EUROPE");
    EXPECT_EQ(joinedSubtitle({"JAZZ"}), "JAZZ");
    EXPECT_EQ(joinedSubtitle({}), "");
    // Upper case has to work beyond ASCII: ô becomes Ô, and the apostrophe stays.
    EXPECT_EQ(countrySubtitle("Côte d'Ivoire"), "CÔTE D'IVOIRE");
    EXPECT_EQ(countrySubtitle(""), "");
    // Eight codes have a name, each written in its own language. The last row holds codes without
    // one: "EN" shows that the comparison is case-sensitive, and the empty code gives UNKNOWN too,
    // not an empty name.
    const std::pair<const char*, const char*> names[] = {
        {"en", "ENGLISH"},  {"de", "DEUTSCH"},          {"fr", "FRANÇAIS"},  {"es", "ESPAÑOL"},
        {"zh", "简体中文"}, {"id", "BAHASA INDONESIA"}, {"pt", "PORTUGUÊS"}, {"vi", "TIẾNG VIỆT"},
        {"ja", "UNKNOWN"}, {"", "UNKNOWN"},      {"EN", "UNKNOWN"},
    };
    for (const auto& [code, name] : names) EXPECT_EQ(languageName(code), name) << code;
}

class MenuWebPageTest : public testing::MenuTest {};

// launchWebPage() returns nothing on success and otherwise a message ending in the address. The
// address is read from the environment at each call, so the test can change it between calls.
TEST_F(MenuWebPageTest, EmptyOrRefusedAddressEndsWithCouldNotLaunch) {
    struct Case {
        const char* variable;
        WebPage page;
    };
    for (const auto& c : {Case{"CRATELOOM_MANUAL_URL", WebPage::manual},
                          Case{"CRATELOOM_USER_LICENSE_URL", WebPage::userLicense},
                          Case{"CRATELOOM_PRIVACY_POLICY_URL", WebPage::privacyPolicy}}) {
        // With the variable unset the address is empty: the message ends after "launch " and the
        // browser is not asked.
        qunsetenv(c.variable);
        EXPECT_EQ(launchWebPage(c.page), "Could not launch ");
        EXPECT_TRUE(opened.empty());
        // Over a page, a missing address is said.
        window->show();
        // Given a widget, the same failure also raises an alert over it. The window has to be
        // shown first, because a child of a hidden window does not count as visible.
        EXPECT_EQ(launchWebPage(c.page, window.get()), "Could not launch ");
        // Asks for a visible alert and not just for one in the tree, since a closed alert may
        // remain a child of the window for a while.
        const auto shownAlert = [&]() -> QWidget* {
            for (auto* alert : window->findChildren<QWidget*>("popup.alert")) {
                if (alert->isVisible()) return alert;
            }
            return nullptr;
        };
        QWidget* alert = nullptr;
        // The condition also stores what it finds, so alert is set once the wait succeeds.
        ASSERT_TRUE(engine::testing::waitUntil([&] { return (alert = shownAlert()) != nullptr; }));
        const auto* message = alert->findChild<widgets::ParagraphText*>("popup.message");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), l10n::L10nEn().webPageNotSet());
        // The three pages show the same text, so one picture is enough.
        if (c.page == WebPage::manual) {
            EXPECT_TRUE(services::testing::saveScreenshot(window.get(), "menu_web_page_not_set"));
        }
        QTest::mouseClick(alert->findChild<QWidget*>("popup.close"), Qt::LeftButton);
        // The next round looks for an alert by the same name, so this one has to be gone before it
        // starts.
        EXPECT_TRUE(engine::testing::waitUntil([&] { return shownAlert() == nullptr; }));
        EXPECT_TRUE(opened.empty());

        qputenv(c.variable, "https://maker.example/page");
        // A refused address is still recorded in opened. One refusal and one success therefore
        // make the two entries counted below.
        browserAnswers = false;
        EXPECT_EQ(launchWebPage(c.page), "Could not launch https://maker.example/page");
        browserAnswers = true;
        EXPECT_EQ(launchWebPage(c.page), std::nullopt);
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_EQ(opened.back(), QUrl("https://maker.example/page"));
        // The next variable's round starts by expecting that nothing has been opened.
        opened.clear();
        qunsetenv(c.variable);
    }
}

// ---------------------------------------------------------------------------------------------

class MenuPageTest : public testing::MenuTest {
protected:
    // Set in the constructor so that both web rows have an address in each test. The environment
    // belongs to the whole process, which is why the destructor removes them again.
    MenuPageTest() {
        qputenv("CRATELOOM_MANUAL_URL", "https://maker.example/manual");
        qputenv("CRATELOOM_USER_LICENSE_URL", "https://maker.example/eula");
    }
    ~MenuPageTest() override {
        qunsetenv("CRATELOOM_MANUAL_URL");
        qunsetenv("CRATELOOM_USER_LICENSE_URL");
        // The opener and the kept keyboard are also shared by the whole process. The opener set by
        // the demo switch tests holds their fixture's address, so it must not outlive the test.
        setFirstLaunchConnectionOpener(nullptr);
        services::ConnectingService::demoKeptInstrument.reset();
    }

    // The helpers below work on this page, so a test calls this first. A test that wants stored
    // settings or a keyboard present from the start sets them before it.
    DesktopMenuPage* showPage() { return page = show(new DesktopMenuPage(container)); }

    DesktopMenuSideMenu* side() const { return page->sideMenu(); }
    QWidget* row(Key key) const { return side()->row(key); }
    // A tap on the row's label, away from any switch.
    void tap(Key key) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(row(key), nullptr) << l10n::keyName(key);
        click(row(key), QPoint(30, 24));
    }
    // The label in the language that was current when the row was tapped. It is not translated
    // again when the language changes.
    std::string chosen() { return container.read(services::menuProvider); }
    // Goes through every row and not just the expected one, so a test can show that exactly one is
    // highlighted, or none.
    std::vector<Key> highlighted() const {
        std::vector<Key> keys;
        for (const auto& section : menuSections()) {
            for (const Key key : section.rows) {
                if (side()->isHighlighted(key)) keys.push_back(key);
            }
        }
        return keys;
    }

    DesktopMenuPage* page = nullptr;
};

TEST_F(MenuPageTest, EachRowShowsItsPaneAndIsHighlighted) {
    showPage();
    // Without a choice there is no pane widget at all, rather than an empty one.
    EXPECT_EQ(page->pane(), nullptr);
    EXPECT_TRUE(highlighted().empty());
    struct Case {
        Key key;
        const char* pane;  // object name; nullptr: the pane is empty
        const char* web = nullptr;  // the page opened in the browser
    };
    const Case cases[] = {
        {Key::introduction, "desktopMenuIntroduction"},
        {Key::categoriesOfInterest, "desktopMenuInterestsCategories"},
        {Key::areaOfInterest, "desktopMenuInterestsRegions"},
        {Key::country, "desktopMenuCountry"},
        {Key::language, "desktopMenuLanguage"},
        {Key::colorMode, "desktopMenuAppearance"},
        {Key::enterDemoMode, "desktopMenuLanguage"},
        {Key::privacy, "desktopMenuPrivacy"},
        {Key::openSourceLicense, "desktopMenuOSS"},
        {Key::appVersion, nullptr},
        {Key::firmVersion, nullptr},
        {Key::manual, nullptr, "https://maker.example/manual"},
        {Key::userLicense, nullptr, "https://maker.example/eula"},
    };
    // Each row's words and its trailing glyph or text (the demo row's switch is its own: the demo
    // switch's tests): the same row's pane or web page, nothing else. Every tap opens a web page
    // again, a tap on the row chosen already too.
    for (const bool trailing : {false, true})
    for (const auto& c : cases) {
        // The body runs 25 times: 13 rows at two places, less the demo row's trailing end. The
        // trace says which tap a failure belongs to.
        SCOPED_TRACE(std::string(l10n::keyName(c.key)) + (trailing ? ", its trailing end" : ", its words"));
        if (trailing && c.key == Key::enterDemoMode) continue;
        opened.clear();
        if (trailing) {
            // The same height as a tap on the words, 24 pixels in from the right edge.
            click(row(c.key), QPoint(row(c.key)->width() - 24, 24));
        } else {
            tap(c.key);
        }
        EXPECT_EQ(opened.size(), c.web ? 1u : 0u);
        if (c.web && !opened.empty()) {
            EXPECT_EQ(opened.front(), QUrl(c.web));
        }
        EXPECT_EQ(chosen(), english().text(c.key).toStdString());
        // The highlight follows the label and not the pane: the language and demo rows show the
        // same pane, yet only the tapped one is lit.
        EXPECT_EQ(highlighted(), std::vector<Key>{c.key});
        if (c.pane) {
            ASSERT_NE(page->pane(), nullptr) << c.pane;
            EXPECT_EQ(page->pane()->objectName(), c.pane);
        } else {
            // The pane of the row tapped before has to be taken away, not left standing behind a
            // row that has none.
            EXPECT_EQ(page->pane(), nullptr) << l10n::keyName(c.key);
        }
        if (c.key == Key::openSourceLicense) {
            auto* licences = dynamic_cast<DesktopMenuOSS*>(page->pane());
            ASSERT_NE(licences, nullptr);
            // The list does not exist as soon as the pane does, so it is waited for before it is
            // used.
            EXPECT_TRUE(engine::testing::waitUntil([&] { return licences->licences()->list() != nullptr; }));
            // The long list is laid out in batches between events: the first rows come first.
            QListView* list = licences->licences()->list();
            EXPECT_TRUE(engine::testing::waitUntil([&] { return list->indexAt(QPoint(10, 10)).isValid(); }));
            screenshots("menu_licences_pane");
        }
        if (c.key == Key::colorMode) screenshots("menu_appearance");
        if (c.key == Key::privacy) screenshots("menu_privacy");
    }
}

TEST_F(MenuPageTest, SideMenuRowsLieOnThePageBackgroundInBothModes) {
    showPage();
    for (const services::Brightness mode : {services::Brightness::light, services::Brightness::dark}) {
        setMode(mode);
        engine::testing::drainEvents();
        // The point is inside the row and is mapped to the window, since the colour is read from
        // the window's picture. The expected colour is asked for after the mode has changed, so it
        // belongs to that mode.
        const QPoint inRow = row(Key::country)->mapTo(window.get(), QPoint(250, 24));
        EXPECT_EQ(pixel(window.get(), inRow), widgets::drovikColors().mainBackgroundColor());
    }
}

TEST_F(MenuPageTest, WebPagesOpenOncePerTapAndNeverOnARebuild) {
    showPage();
    tap(Key::manual);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://maker.example/manual"));
    // The same row again: the label does not change, the tap still opens the page.
    tap(Key::manual);
    EXPECT_EQ(opened.size(), 2u);
    // Rebuilds with MANUAL chosen: a colour mode and a language change open nothing.
    setMode(services::Brightness::light);
    engine::testing::drainEvents();
    // This is the harder case: in German the stored label MANUAL matches no row, and back in
    // English it matches again. A page that opened the address whenever its choice changed would
    // open it here.
    switchLanguage("de");
    switchLanguage("en");
    EXPECT_EQ(opened.size(), 2u);

    tap(Key::userLicense);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2], QUrl("https://maker.example/eula"));
    setMode(services::Brightness::dark);
    switchLanguage("fr");
    EXPECT_EQ(opened.size(), 3u);
    // A refused address leaves the page as it was.
    browserAnswers = false;
    tap(Key::manual);
    // The refused try is recorded like the others, so the count goes up although no browser page
    // appeared.
    EXPECT_EQ(opened.size(), 4u);
    EXPECT_EQ(page->pane(), nullptr);
}

TEST_F(MenuPageTest, AfterALanguageSwitchThePaneStaysOnTheLanguagePageAndNoRowIsHighlighted) {
    showPage();
    tap(Key::language);
    EXPECT_EQ(side()->subtitle(Key::language), "ENGLISH");
    // Kept to show further down that the switch leaves this very widget in place and does not
    // build a second one.
    QWidget* languagePage = page->pane();
    switchLanguage("de");
    // The stored label is still the English word. No German row has that text, so none is
    // highlighted, and the fallback for unknown labels leads to the language pane.
    EXPECT_EQ(chosen(), "LANGUAGE");
    EXPECT_TRUE(highlighted().empty());
    EXPECT_EQ(page->paneKind(), MenuPane::language);
    // The language page that was shown stays, in the new language.
    EXPECT_EQ(page->pane(), languagePage);
    EXPECT_EQ(side()->label(Key::language), german().language());
    EXPECT_EQ(side()->subtitle(Key::language), "DEUTSCH");
    screenshots("menu_language_de");

    tap(Key::colorMode);
    // A new tap stores the German label, so row and choice match again and the pane leaves the
    // language page.
    EXPECT_EQ(chosen(), german().colorMode().toStdString());
    EXPECT_EQ(page->paneKind(), MenuPane::appearance);
    screenshots("menu_appearance_de");
}

TEST_F(MenuPageTest, SubtitlesFollowTheStoredInterestsAndTheirNotifiers) {
    auto store = services::PreferenceStore::instance();
    // Stored before the page is built, so these subtitles come from the preferences without any
    // notifier having spoken. The country is stored in lower case and shown in upper case.
    store->set(services::preference_keys::selectedCountry, std::string("japan"));
    store->set(services::preference_keys::selectedRegions, services::StringList{"ASIA", "EUROPE"});
    showPage();
    EXPECT_EQ(side()->subtitle(Key::country), "JAPAN");
    EXPECT_EQ(side()->subtitle(Key::areaOfInterest), "ASIA, EUROPE");
    // Absent: empty.
    EXPECT_EQ(side()->subtitle(Key::categoriesOfInterest), "");

    // A categories page announces its pick, then stores it: the subtitle follows at once.
    container.notifier(services::savedCategoriesProvider)->saveCategories({"JAZZ", "POP"});
    // The store is written after the announcement, so in between it still holds the old pick. The
    // subtitle has to end up with the new one.
    store->set(services::preference_keys::selectedCategories, services::StringList{"JAZZ", "POP"});
    engine::testing::drainEvents();
    EXPECT_EQ(side()->subtitle(Key::categoriesOfInterest), "JAZZ, POP");

    container.notifier(services::savedSelectedCountryProvider)->set("brazil");
    store->set(services::preference_keys::selectedCountry, std::string("brazil"));
    engine::testing::drainEvents();
    EXPECT_EQ(side()->subtitle(Key::country), "BRAZIL");
    screenshots("menu_subtitles");
}

TEST_F(MenuPageTest, FirmwareVersionIsEmptyWithoutKeyboardAndShownWithOne) {
    showPage();
    EXPECT_EQ(side()->trailingText(Key::firmVersion), "");
    // The version comes from its own provider, so the row follows it here without a connected
    // device.
    container.notifier(services::deviceModelVersionProvider)->set("1.10");
    engine::testing::drainEvents();
    EXPECT_EQ(side()->trailingText(Key::firmVersion), "1.10");
    EXPECT_EQ(side()->trailingText(Key::appVersion), appVersionText());
    EXPECT_FALSE(appVersionText().isEmpty());
}

// ---------------------------------------------------------------------------------------------

class DemoSwitchTest : public MenuPageTest {
protected:
    DemoSwitchTest() {
        services::analytics().start(false, {});
        // Stands in for the real dialog: it counts the calls and remembers the window it was asked
        // to cover. It selects no keyboard, so whatever follows an opening is up to the test.
        setFirstLaunchConnectionOpener([this](QWidget* over) {
            ++dialogs;
            dialogOver = over;
        });
    }
    // Unlike a selection made with false as the second argument, this one is also expected in the
    // preferences: the first test below needs a stored value from it.
    void select(model::SelectedInstrument keyboard) {
        container.notifier(services::selectedInstrumentProvider)->setValue(keyboard);
        engine::testing::drainEvents();
    }
    // Empty means demo mode.
    std::optional<model::SelectedInstrument> selected() {
        return container.read(services::selectedInstrumentProvider);
    }
    // Empty text when nothing is stored, so that two calls can be compared directly.
    std::string storedSelection() {
        return services::PreferenceStore::instance()
            ->get<std::string>(services::preference_keys::selectedInstrument)
            .value_or("");
    }
    MenuSwitch* demoSwitch() { return side()->demoSwitch(); }
    // Each comparison adds 0 or 1. An event without a name is read as having an empty one and is
    // not counted.
    int demoEvents() {
        int count = 0;
        for (const auto& event : recordedEvents()) count += event.value("name", "") == "setDemoMode_noParam";
        return count;
    }

    // The simulated keyboard further down uses the same model and serial number.
    const model::SelectedInstrument keyboard{model::Instruments::qt52, "SN-7"};
    int dialogs = 0;
    QWidget* dialogOver = nullptr;
};

TEST_F(DemoSwitchTest, OnKeepsTheKeyboardAsideAndOffBringsItBack) {
    select(keyboard);
    // Taken before the switch is touched, to compare with after both turns.
    const std::string stored = storedSelection();
    ASSERT_FALSE(stored.empty());
    container.notifier(services::connectedInstrumentProvider)
        ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.10", "SN-7", {}});
    showPage();
    EXPECT_FALSE(demoSwitch()->isChecked());

    click(demoSwitch());
    EXPECT_TRUE(demoSwitch()->isChecked());
    // Turning on empties the selection and moves the keyboard into the kept value, which is what
    // turning off restores.
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_EQ(services::ConnectingService::demoKeptInstrument, keyboard);
    // The stored keyboard stays, so demo mode does not survive a restart.
    EXPECT_EQ(storedSelection(), stored);
    EXPECT_EQ(demoEvents(), 1);
    // Turning on chooses no row.
    EXPECT_EQ(chosen(), "");
    screenshots("menu_demo_on");

    click(demoSwitch());
    EXPECT_FALSE(demoSwitch()->isChecked());
    EXPECT_EQ(selected(), keyboard);
    // The kept keyboard is used up by being restored. If it stayed, a later turn off could bring
    // back a keyboard the user has since replaced.
    EXPECT_EQ(services::ConnectingService::demoKeptInstrument, std::nullopt);
    EXPECT_EQ(storedSelection(), stored);
    EXPECT_EQ(dialogs, 0);
    // Turning off records no event of this name, so the count stays at 1.
    EXPECT_EQ(demoEvents(), 1);
}

TEST_F(DemoSwitchTest, OffWithNoKeptKeyboardOpensTheFirstLaunchConnectionDialog) {
    showPage();
    // Nothing is selected in a new test, so the switch starts on.
    ASSERT_TRUE(demoSwitch()->isChecked());
    click(demoSwitch());
    EXPECT_EQ(dialogs, 1);
    // The dialog is asked to cover the whole window and not just the menu page.
    EXPECT_EQ(dialogOver, window.get());
    // The switch stays on until a keyboard is selected.
    EXPECT_TRUE(demoSwitch()->isChecked());
    EXPECT_EQ(selected(), std::nullopt);
    // Plays the part of the dialog's result. The switch follows the selection, whoever changes it.
    select(keyboard);
    EXPECT_FALSE(demoSwitch()->isChecked());

    // Without a dialog plugged in, turning off does nothing.
    setFirstLaunchConnectionOpener(nullptr);
    // The keyboard selected above made the switch go off, so this click turns it on and puts that
    // keyboard aside.
    click(demoSwitch());
    EXPECT_TRUE(demoSwitch()->isChecked());
    // The kept keyboard has to go, or the next click would restore it and never reach the missing
    // dialog.
    services::ConnectingService::demoKeptInstrument.reset();
    click(demoSwitch());
    EXPECT_TRUE(demoSwitch()->isChecked());
    // Still the one opening from before the opener was removed.
    EXPECT_EQ(dialogs, 1);
}

TEST_F(DemoSwitchTest, TappingTheDemoRowOutsideTheSwitchShowsTheLanguagePage) {
    select(keyboard);
    showPage();
    tap(Key::enterDemoMode);
    // The row is chosen like any other. Its label differs from that of the language row, so that
    // row stays unlit although its pane is shown.
    EXPECT_EQ(highlighted(), std::vector<Key>{Key::enterDemoMode});
    EXPECT_EQ(page->paneKind(), MenuPane::language);
    // A tap beside the switch must not disconnect anyone: the selection and the switch are as
    // before.
    EXPECT_EQ(selected(), keyboard);
    EXPECT_FALSE(demoSwitch()->isChecked());
}

// The demo switch against a keyboard of the simulator, plugged in as a USB MIDI device through
// the simulator's local MIDI socket and opened by the App's MIDI service.
class DemoSwitchKeyboardTest : public DemoSwitchTest {
protected:
    // The parts are built from the keyboard outwards: the simulator, the server that makes it a
    // device in the folder, the access that looks into that folder, and the service on top.
    DemoSwitchKeyboardTest() : folder(crateloom::tools::makeTemporaryFolder("menu-midi")) {
        crateloom::tools::KeyboardSimulator::Options options;
        options.root = crateloom::tools::makeTemporaryFolder("menu-keyboard");
        options.model = *crateloom::tools::findModel("ZRD-QT52");
        // Must equal the serial number of the keyboard these tests select.
        options.serialNumber = "SN-7";
        simulator = std::make_unique<crateloom::tools::KeyboardSimulator>(options);
        // The server refers to the simulator and does not own it, so the simulator has to live
        // longer.
        server = std::make_unique<crateloom::tools::MidiSocketServer>(*simulator, folder, "usb-1",
                                                                      "Digital Keyboard");
        access = std::make_shared<services::MidiSocketAccess>(QString::fromStdString(folder.string()));
        midi = std::make_shared<services::MidiService>(access);
        midi->bind(container);
        // Registered for the whole program, which is how the page's switch reaches it without
        // being given it.
        services::setMidiService(midi);
    }
    ~DemoSwitchKeyboardTest() override {
        // Events still waiting are delivered while the service and the simulator exist. After that
        // the service is unregistered and the parts go in the reverse of the order they were built
        // in, each before what it uses; the folder goes last.
        engine::testing::drainEvents();
        services::setMidiService(nullptr);
        midi.reset();
        access.reset();
        server.reset();
        simulator.reset();
        std::filesystem::remove_all(folder);
    }

    // The meeting point of the two sides: the server offers its device here and the access lists
    // it.
    std::filesystem::path folder;
    std::unique_ptr<crateloom::tools::KeyboardSimulator> simulator;
    std::unique_ptr<crateloom::tools::MidiSocketServer> server;
    std::shared_ptr<services::MidiSocketAccess> access;
    std::shared_ptr<services::MidiService> midi;
};

TEST_F(DemoSwitchKeyboardTest, TurningDemoModeOnDisconnectsTheKeyboard) {
    select(keyboard);
    const auto devices = access->listFolder();
    // A fatal check, since front() below needs at least one device.
    ASSERT_EQ(devices.size(), 1u);
    // Connecting finishes in the background. The test waits for the task and then checks that a
    // device is really open, as a task can also end without one.
    auto connecting = midi->connectDevice(devices.front());
    ASSERT_TRUE(engine::testing::waitUntil([&] { return connecting.isDone(); }));
    ASSERT_TRUE(midi->currentDevice().has_value());
    showPage();

    click(demoSwitch());
    // The disconnection is not finished when the click returns, so it is waited for before the
    // state that depends on it is checked.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !midi->currentDevice().has_value(); }));
    EXPECT_FALSE(container.read(services::deviceConnectedProvider));
    // A message sent now is answered with "no device", so the service has truly let go of the
    // keyboard and not only changed what it reports.
    EXPECT_EQ(midi->sendMidiMessage({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}), services::SendMidiController::kNoDevice);
    EXPECT_EQ(services::ConnectingService::demoKeptInstrument, keyboard);

    // Off again: the kept keyboard is selected, which the automatic connection then looks for.
    click(demoSwitch());
    // Only the selection is checked here; the device itself is not waited for.
    EXPECT_EQ(selected(), keyboard);
}

}  // namespace
}  // namespace app::desktop
