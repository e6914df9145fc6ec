/*
 * Checks which UI language a start picks, and that the choice is published, stored and reported.
 * Each start case may seed a stored code, starts analytics, reads the locale provider, then
 * advances past the write delay before looking at the stored preferences. The remaining tests
 * cover the system language fallback, later changes through the notifier and the language page's
 * selection.
 */
#include <gtest/gtest.h>

#include "app/services/analytics.h"
#include "app/services/locale.h"
#include "app/services/preferences.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

using nlohmann::json;

struct StartCase {
    const char* name;
    const char* systemLocale;
    std::optional<std::string> storedCode;  // nothing: "languageCode" absent
    const char* expected;                   // the UI language, and what the start stores
};
// Found by argument-dependent lookup, so it must stay in the namespace of `StartCase`; without it
// a failure would print the case as raw bytes.
void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }

class LocaleStartTest : public testing::ServicesTest,
                        public ::testing::WithParamInterface<StartCase> {};

TEST_P(LocaleStartTest, StartsInTheStoredOrSystemLanguageAndStoresIt) {
    const auto& start = GetParam();
    // Tests presence, not content: an empty string is written too, which keeps "stored but empty"
    // apart from "absent".
    if (start.storedCode) {
        PreferenceStore::instance()->set(preference_keys::languageCode, *start.storedCode);
        ASSERT_TRUE(PreferenceStore::instance()->flush());
    }
    ASSERT_TRUE(analytics().start(false, {}));
    const QLocale system(start.systemLocale);
    const Provider<LocaleNotifier> locale{[system](Ref) { return LocaleNotifier::create(system); }};

    EXPECT_EQ(container.read(locale), start.expected);
    // Writes are delayed, so the stored preferences are compared only once the delay has passed.
    advance(PreferenceStore::kWriteDelay);
    EXPECT_EQ(storedPreferences(), json({{"languageCode", start.expected}}));
    std::vector<json> saves;
    // Takes events of every name, so an extra event of another kind also breaks the count of one.
    for (const auto& event : recordedEvents()) saves.push_back(event);
    ASSERT_EQ(saves.size(), 1u) << "one save per start";
    EXPECT_EQ(saves[0].at("name"), "saveLanguage");
    EXPECT_EQ(saves[0].at("parameters"), json({{"SelectedLanguage", start.expected}}));
}

// "ja" shows the two paths: as a system language it falls back to "en", but as a stored code it is
// kept. The retired "in" becomes "id" on both paths.
INSTANTIATE_TEST_SUITE_P(
    Starts, LocaleStartTest,
    ::testing::Values(StartCase{"SystemIndonesianByItsRetiredCode", "in_ID", std::nullopt, "id"},
                      StartCase{"SystemJapaneseIsNotAUiLanguage", "ja_JP", std::nullopt, "en"},
                      StartCase{"SystemGerman", "de_AT", std::nullopt, "de"},
                      StartCase{"StoredEmptyTakesTheSystemLanguage", "vi_VN", "", "vi"},
                      StartCase{"StoredChoiceWinsOverTheSystem", "fr_FR", "pt", "pt"},
                      StartCase{"StoredCodeOutsideTheUiLanguagesIsKept", "fr_FR", "ja", "ja"},
                      StartCase{"StoredRetiredCodeReadsAsTheCurrentOne", "en_US", "in", "id"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocaleNotifierTest, TheSystemLanguageIsOneOfTheUiLanguagesOrEnglish) {
    EXPECT_EQ(LocaleNotifier::systemLanguage(QLocale("zh_Hant_TW")), "zh");
    EXPECT_EQ(LocaleNotifier::systemLanguage(QLocale("pt_BR")), "pt");
    EXPECT_EQ(LocaleNotifier::systemLanguage(QLocale::c()), "en");
    EXPECT_EQ(LocaleNotifier::systemLanguage(QLocale("it_IT")), "en");
}

class LocaleTest : public testing::ServicesTest {};

TEST_F(LocaleTest, EverySetLocalePublishesAndIsStored) {
    const Provider<LocaleNotifier> locale{[](Ref) { return LocaleNotifier::create(QLocale("en")); }};
    std::vector<std::string> published;
    auto subscription = container.listen(locale, [&](const std::string& code) { published.push_back(code); });

    detach(container.notifier(locale)->setLocale("de"));
    detach(container.notifier(locale)->setLocale("de"));
    detach(container.notifier(locale)->setLocale("in"));

    // Setting "de" twice publishes twice, so equal values are not merged. The starting "en" is
    // absent, as the listener hears only later changes.
    EXPECT_EQ(published, std::vector<std::string>({"de", "de", "id"}));
    advance(PreferenceStore::kWriteDelay);
    EXPECT_EQ(storedPreferences(), json({{"languageCode", "id"}}));
}

TEST_F(LocaleTest, TheLanguagePageStartsWithNoRowPicked) {
    // -1 stands for no row, since 0 would be a valid index.
    EXPECT_EQ(container.read(selectedLanguageProvider), -1);
    container.notifier(selectedLanguageProvider)->set(3);
    EXPECT_EQ(container.read(selectedLanguageProvider), 3);
}

}  // namespace
}  // namespace app::services
