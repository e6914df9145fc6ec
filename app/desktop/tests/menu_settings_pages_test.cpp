// The appearance, language and privacy pages over the real preference store and analytics
// client, driven by their controls on a real event loop.

#include <QListView>

#include "app/desktop/menu_settings_pages.h"
#include "app/desktop/tests/menu_test.h"
#include "app/services/analytics.h"
#include "app/widgets/common_widgets.h"

namespace app::desktop {
namespace {

using services::Brightness;

// Radio values are the stored index plus one: dark is stored as 0 and shown as 1, light is stored
// as 1 and shown as 2. That leaves 0 free to mean that no button is on yet.
TEST(MenuSettingsRules, RadioValuesAndLanguageRows) {
    EXPECT_EQ(appearanceRadioValue(Brightness::dark), 1);
    EXPECT_EQ(appearanceRadioValue(Brightness::light), 2);
    EXPECT_EQ(brightnessOfRadio(1), Brightness::dark);
    EXPECT_EQ(brightnessOfRadio(2), Brightness::light);
    // A code without a row of its own gives -1, which highlights nothing. The match is exact, so
    // "in" does not count as "id".
    const std::pair<const char*, int> rows[] = {{"en", 0}, {"de", 1}, {"fr", 2}, {"es", 3}, {"zh", 4},
                                                {"id", 5}, {"pt", 6}, {"vi", 7}, {"ja", -1}, {"", -1},
                                                {"in", -1}};
    for (const auto& [code, row] : rows) EXPECT_EQ(languageRow(code), row) << code;
}

class MenuSettingsPagesTest : public testing::MenuTest {
protected:
    // Runs after the base fixture is built. The privacy test relies on this start: it expects
    // isCollecting() to be true before its first click.
    MenuSettingsPagesTest() { services::analytics().start(false, {}); }

    std::shared_ptr<services::PreferenceStore> store() { return services::PreferenceStore::instance(); }
    // Keeps the recorded order, so the tests can take back() as the latest event of that name. An
    // event without a name is passed over.
    std::vector<nlohmann::json> events(const std::string& name) {
        std::vector<nlohmann::json> found;
        for (const auto& event : recordedEvents()) {
            if (event.value("name", "") == name) found.push_back(event);
        }
        return found;
    }
};

TEST_F(MenuSettingsPagesTest, AppearanceShowsNoRadioUntilReadAndATapStoresLogsAndRepaints) {
    // Nothing stored: dark once read.
    auto* page = new DesktopMenuAppearance(container);
    // Before the stored mode has arrived no radio button is on.
    EXPECT_EQ(page->radioValue(), 0);
    // The layout hands the page to the window, which then owns it. show() also drains the event
    // loop, and that is when the stored mode reaches the page.
    show(page);
    EXPECT_EQ(page->radioValue(), 1);
    // Dark is only shown as the default. Opening the page must not write it, so the key stays
    // absent until the first tap.
    EXPECT_FALSE(store()->get<std::int64_t>(services::preference_keys::selectedAppearance).has_value());
    auto* light = find<widgets::CustomRadioButton>("radioButton.2");
    auto* dark = find<widgets::CustomRadioButton>("radioButton.1");
    EXPECT_EQ(dark->groupValue(), 1);

    click(light);
    EXPECT_EQ(page->radioValue(), 2);
    EXPECT_EQ(light->groupValue(), 2);
    // The store holds the index, not the radio value: light is 2 on the page and 1 here. get()
    // gives an optional, so a missing key would fail as well.
    EXPECT_EQ(store()->get<std::int64_t>(services::preference_keys::selectedAppearance), 1);
    // The mode lives in two places, the global palette and the provider in the container, and one
    // tap has to change both.
    EXPECT_EQ(widgets::drovikColors().brightness(), Brightness::light);
    EXPECT_EQ(container.read(widgets::colorModeNotifierProvider), Brightness::light);
    auto logged = events("saveSelectedAppearance");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["parameters"]["SelectedAppearance"], "light");
    // The page repainted in the light palette.
    EXPECT_EQ(pixel(window.get(), {5, 5}), widgets::drovikColors().mainBackgroundColor());
    screenshot(window.get(), "desktop_menu_appearance_page", Brightness::light);

    // Tapping the one already on stores and logs again.
    click(light);
    EXPECT_EQ(events("saveSelectedAppearance").size(), 2u);
    click(dark);
    EXPECT_EQ(store()->get<std::int64_t>(services::preference_keys::selectedAppearance), 0);
    EXPECT_EQ(events("saveSelectedAppearance").back()["parameters"]["SelectedAppearance"], "dark");
    EXPECT_EQ(widgets::drovikColors().brightness(), Brightness::dark);
    screenshot(window.get(), "desktop_menu_appearance_page", Brightness::dark);
}

// Only a stored 1 means light. Values outside the known range, here 2 and -1, fall back to dark
// and so to radio value 1.
TEST_F(MenuSettingsPagesTest, AppearanceReadsTheStoredIndexOneAsLightAndAnyOtherAsDark) {
    const std::pair<std::int64_t, int> cases[] = {{0, 1}, {1, 2}, {2, 1}, {-1, 1}};
    for (const auto& [stored, radio] : cases) {
        store()->set(services::preference_keys::selectedAppearance, stored);
        // A new page for each case, made after the value is stored, because the page starts its
        // read when it is built. It needs no window: draining the loop is enough for the value to
        // arrive, and 0 has to be checked before that.
        DesktopMenuAppearance page(container);
        EXPECT_EQ(page.radioValue(), 0);
        engine::testing::drainEvents();
        EXPECT_EQ(page.radioValue(), radio) << stored;
    }
}

TEST_F(MenuSettingsPagesTest, LanguageHighlightsTheStoredCodeAndATapSwitchesAtOnce) {
    struct Case {
        std::optional<std::string> stored;
        int highlighted;
    };
    // The case with nothing stored must come first, since the loop never removes the key and later
    // cases would leave their code behind.
    for (const Case& c : {Case{std::nullopt, 0}, Case{"fr", 2}, Case{"ja", -1}}) {
        // Each case has its own container so that the highlighted row starts at -1 instead of
        // keeping the row of the case before. It is declared ahead of the page and therefore
        // outlives it.
        services::ProviderContainer own;
        if (c.stored) store()->set(services::preference_keys::languageCode, *c.stored);
        auto page = std::make_unique<DesktopMenuLanguage>(own);
        EXPECT_EQ(own.read(services::selectedLanguageProvider), -1);
        engine::testing::drainEvents();
        EXPECT_EQ(own.read(services::selectedLanguageProvider), c.highlighted) << c.stored.value_or("none");
        // The page keeps a stored code that has no row: "ja" highlights nothing but stays the
        // selected code. Only an absent code becomes "en".
        EXPECT_EQ(page->selectedLanguageCode(), c.stored.value_or("en"));
    }
}

TEST_F(MenuSettingsPagesTest, LanguageTapSwitchesTheInterfaceAndStoresTheCodeOnce) {
    auto* page = show(new DesktopMenuLanguage(container));
    const auto before = events("saveLanguage").size();
    QListView* list = page->list();
    // Row 1 is "de". visualRect() answers in viewport coordinates, so the click has to go to the
    // viewport and not to the list itself, and the page must already be laid out.
    const QRect german = list->visualRect(list->model()->index(1, 0));
    click(list->viewport(), german.center());
    EXPECT_EQ(container.read(services::selectedLanguageProvider), 1);
    EXPECT_EQ(page->selectedLanguageCode(), "de");
    EXPECT_EQ(container.read(services::localeProvider), "de");
    // The scope is not set by the page directly: the fixture listens to localeProvider and passes
    // each new code on to it.
    EXPECT_EQ(scope->locale().languageCode(), "de");
    EXPECT_EQ(store()->get<std::string>(services::preference_keys::languageCode), "de");
    const auto logged = events("saveLanguage");
    ASSERT_EQ(logged.size(), before + 1);
    EXPECT_EQ(logged.back()["parameters"]["SelectedLanguage"], "de");
    for (const Brightness mode : {Brightness::light, Brightness::dark}) {
        setMode(mode);
        engine::testing::drainEvents();
        screenshot(window.get(), "desktop_menu_language_page", mode);
    }
}

// The switch shows on when no flag is stored, and turning it off has to reach the page, the store
// and the running analytics client together.
TEST_F(MenuSettingsPagesTest, PrivacyShowsOnWhenAbsentAndOffStoresFalseAndStopsRecording) {
    auto* page = show(new DesktopMenuPrivacy);
    auto* toggle = find<QAbstractButton>("privacySwitch");
    EXPECT_TRUE(page->dataSend());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(services::analytics().isCollecting());

    click(toggle);
    EXPECT_FALSE(page->dataSend());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(store()->get<bool>(services::preference_keys::dataSend), false);
    EXPECT_FALSE(services::analytics().isCollecting());
    // Logging while switched off is allowed and simply leaves no event behind.
    services::analytics().log("afterSwitchingOff");
    EXPECT_TRUE(events("afterSwitchingOff").empty());
    screenshots("menu_privacy_page");

    // On again: stored, and recording waits for the next start.
    click(toggle);
    EXPECT_EQ(store()->get<bool>(services::preference_keys::dataSend), true);
    EXPECT_FALSE(services::analytics().isCollecting());
}

TEST_F(MenuSettingsPagesTest, PrivacyReadsTheStoredFlagAndItsLinkOpensThePolicyOncePerTap) {
    store()->set(services::preference_keys::dataSend, false);
    qputenv("CRATELOOM_PRIVACY_POLICY_URL", "https://maker.example/privacy");
    auto* page = new DesktopMenuPrivacy;
    // Until the stored flag has been read the page shows the default, on. The stored false appears
    // only after show() has drained the loop.
    EXPECT_TRUE(page->dataSend());
    show(page);
    EXPECT_FALSE(page->dataSend());
    EXPECT_FALSE(find<QAbstractButton>("privacySwitch")->isChecked());
    EXPECT_TRUE(opened.empty());
    click(find("privacyPolicyButton"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://maker.example/privacy"));
    // The same page is used for the second tap, so this also shows that the address is looked up
    // at the tap and not kept from when the page was built.
    qunsetenv("CRATELOOM_PRIVACY_POLICY_URL");
    // No address: nothing opens, the alert says so and the page goes on.
    click(find("privacyPolicyButton"));
    EXPECT_EQ(opened.size(), 1u);
    // The alert is looked up afresh on each pass, as it may not exist yet when the click returns.
    EXPECT_TRUE(engine::testing::waitUntil([&] {
        auto* alert = window->findChild<QWidget*>("popup.alert");
        return alert && alert->isVisible();
    }));
    // Sets the scope alone and leaves localeProvider as it was, which is enough to change the
    // texts for the screenshots.
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    screenshots("menu_privacy_page_de");
}

}  // namespace
}  // namespace app::desktop
