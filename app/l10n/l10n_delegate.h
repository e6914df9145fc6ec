#pragma once

// The loader that the localisation scope asks for the table of a locale.

#include <QString>
#include <vector>

#include "app/l10n/l10n.h"

namespace app::l10n {

// A locale as the language setting or the system gives it: a language subtag and optional
// script and region subtags. A deprecated language subtag reads as its preferred value ("in"
// as "id", "iw" as "he"), so equal languages compare equal whichever code named them.
class Locale {
public:
    explicit Locale(const QString& language, QString script = {}, QString region = {});

    const QString& languageCode() const { return language_; }
    const QString& scriptCode() const { return script_; }
    const QString& regionCode() const { return region_; }

    // The subtags that are present joined by "_": "zh_Hant_TW", "pt_BR", "ja".
    QString toString() const;

    friend bool operator==(const Locale&, const Locale&) = default;

private:
    QString language_;
    QString script_;
    QString region_;
};

class L10nDelegate {
public:
    // True exactly when a table serves the locale's language; script and region are not read.
    bool isSupported(const Locale& locale) const;

    // The locale's table. Loading never waits: the texts are part of the program.
    L10n load(const Locale& locale) const;

    // A new loader never replaces the table that an equal one loaded.
    bool shouldReload(const L10nDelegate& old) const;

    // The eight language-only locales, in the order de, en, es, fr, id, pt, vi, zh.
    static std::vector<Locale> supportedLocales();
};

// A new table for the locale's language. Throws L10nError naming the locale when no table
// serves it.
L10n lookupL10n(const Locale& locale);

}  // namespace app::l10n
