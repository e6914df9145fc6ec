/*
 * Picks one of the eight text tables for a locale by its language subtag alone. The Locale
 * constructor first swaps a deprecated code for its preferred one, and languageOf then compares
 * the result exactly, case included. Support checks and loading both rest on languageOf, so they
 * agree on which locales have a table.
 */
#include "app/l10n/l10n_delegate.h"

#include <array>
#include <optional>
#include <utility>

namespace app::l10n {
namespace {

// The two-letter language subtags that the IANA Language Subtag Registry marks deprecated,
// with their preferred values.
constexpr std::array<std::pair<const char*, const char*>, 5> deprecatedLanguages = {{
    {"in", "id"},
    {"iw", "he"},
    {"ji", "yi"},
    {"jw", "jv"},
    {"mo", "ro"},
}};

// Only the exact lowercase code matches: "in" becomes "id", while "IN" or an unlisted code comes
// back unchanged.
QString preferredLanguage(const QString& language) {
    for (const auto& [deprecated, preferred] : deprecatedLanguages) {
        if (language == QLatin1StringView(deprecated)) return QString::fromLatin1(preferred);
    }
    return language;
}

std::optional<Language> languageOf(const Locale& locale) {
    for (Language language : allLanguages) {
        const std::string_view code = languageCode(language);
        // The size is passed along because a string_view need not end in a null character.
        if (locale.languageCode() == QLatin1StringView(code.data(), code.size())) return language;
    }
    return std::nullopt;
}

}  // namespace

// Script and region are kept as given, so they count when locales are compared but not when a
// table is chosen.
Locale::Locale(const QString& language, QString script, QString region)
    : language_(preferredLanguage(language)),
      script_(std::move(script)),
      region_(std::move(region)) {}

QString Locale::toString() const {
    QString text = language_;
    for (const QString* subtag : {&script_, &region_}) {
        if (!subtag->isEmpty()) text += u'_' + *subtag;
    }
    return text;
}

bool L10nDelegate::isSupported(const Locale& locale) const {
    return languageOf(locale).has_value();
}

L10n L10nDelegate::load(const Locale& locale) const {
    return lookupL10n(locale);
}

bool L10nDelegate::shouldReload(const L10nDelegate&) const {
    return false;
}

std::vector<Locale> L10nDelegate::supportedLocales() {
    std::vector<Locale> locales;
    for (Language language : allLanguages) {
        const std::string_view code = languageCode(language);
        locales.emplace_back(QString::fromLatin1(code.data(), code.size()));
    }
    return locales;
}

L10n lookupL10n(const Locale& locale) {
    if (const auto language = languageOf(locale)) return tableFor(*language);
    // The message carries the replaced code: a locale made from "iw" is reported as "he".
    throw L10nError("L10n.delegate failed to load unsupported locale \"" +
                    locale.toString().toStdString() +
                    "\". This is likely an issue with the localizations generation tool. Please "
                    "report this fault together with a sample app that shows it and the "
                    "configuration of the text-table generator that was used.");
}

}  // namespace app::l10n
