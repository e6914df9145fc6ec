/*
 * Checks the way from a locale's subtags to its text table, or to the error when there is none.
 * One list of locale cases drives two parameterised tests, so each row is tried for support, text
 * form and loading. Two plain tests cover reloading and the list of supported locales.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/l10n/l10n_delegate.h"

namespace app::l10n {
namespace {

struct LocaleCase {
    const char* name;
    const char* language;
    const char* script;
    const char* region;
    std::optional<Language> table;  // absent: no table serves the locale
    // Written after deprecated codes are replaced, so the row for "iw" expects "he" here.
    const char* text;               // the locale's text form
};

// GoogleTest finds this by the argument's namespace and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const LocaleCase& locale, std::ostream* out) {
    *out << locale.name;
}

class LoaderLocales : public ::testing::TestWithParam<LocaleCase> {
protected:
    Locale locale() const {
        // An empty string in a row stands for an absent subtag.
        return Locale(QString::fromUtf8(GetParam().language), QString::fromUtf8(GetParam().script),
                      QString::fromUtf8(GetParam().region));
    }
    L10nDelegate delegate;
};

TEST_P(LoaderLocales, SupportIsTheLanguageAlone) {
    EXPECT_EQ(delegate.isSupported(locale()), GetParam().table.has_value());
    EXPECT_EQ(locale().toString().toStdString(), GetParam().text);
}

TEST_P(LoaderLocales, LoadGivesTheTableOfTheLanguageOrNamesTheLocale) {
    if (const auto table = GetParam().table) {
        EXPECT_EQ(delegate.load(locale()), tableFor(*table));
        EXPECT_EQ(lookupL10n(locale()), tableFor(*table));
        return;
    }
    // Caught by hand because the message is examined too, which EXPECT_THROW does not do.
    try {
        (void)lookupL10n(locale());
        FAIL() << "an unsupported locale loaded";
    } catch (const L10nError& error) {
        const std::string expected =
            std::string("L10n.delegate failed to load unsupported locale \"") + GetParam().text +
            "\". This is likely an issue with the localizations generation tool.";
        // Only the opening of the message is compared, so the advice after it may be reworded
        // freely.
        EXPECT_TRUE(std::string(error.what()).starts_with(expected)) << error.what();
    }
    EXPECT_THROW((void)delegate.load(locale()), L10nError);
}

// Two rows are easy to misread: "iw" is replaced by "he" and still finds no table, and "DE" fails
// because case is not folded. The first field becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Locales, LoaderLocales,
    ::testing::Values(LocaleCase{"German", "de", "", "", Language::de, "de"},
                      LocaleCase{"IndonesianByItsDeprecatedCode", "in", "", "", Language::id, "id"},
                      LocaleCase{"BrazilianPortuguese", "pt", "", "BR", Language::pt, "pt_BR"},
                      LocaleCase{"BritishEnglish", "en", "", "GB", Language::en, "en_GB"},
                      LocaleCase{"TraditionalChineseOfTaiwanReadsSimplified", "zh", "Hant", "TW",
                                 Language::zh, "zh_Hant_TW"},
                      LocaleCase{"Vietnamese", "vi", "", "VN", Language::vi, "vi_VN"},
                      LocaleCase{"Japanese", "ja", "", "", std::nullopt, "ja"},
                      LocaleCase{"JapaneseWithScriptAndRegion", "ja", "Jpan", "JP", std::nullopt,
                                 "ja_Jpan_JP"},
                      LocaleCase{"HebrewByItsDeprecatedCode", "iw", "", "", std::nullopt, "he"},
                      LocaleCase{"CodesAreComparedExactly", "DE", "", "", std::nullopt, "DE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Loader, NeverReloadsForANewLoader) {
    EXPECT_FALSE(L10nDelegate().shouldReload(L10nDelegate()));
}

TEST(Loader, SupportsTheEightLanguageOnlyLocalesInOrder) {
    QStringList codes;
    for (const Locale& locale : L10nDelegate::supportedLocales()) {
        EXPECT_TRUE(locale.scriptCode().isEmpty() && locale.regionCode().isEmpty());
        codes << locale.languageCode();
    }
    // Comparing the joined string checks the order and the number of codes at once.
    EXPECT_EQ(codes.join(u','), u"de,en,es,fr,id,pt,vi,zh");
}

}  // namespace
}  // namespace app::l10n
