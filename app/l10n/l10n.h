#pragma once

// The text table: every label, title, button text, message and instruction the screens show,
// in eight languages. Content data (product names, tags, articles) is not in it.

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "app/l10n/keys.h"

class QObject;

namespace app::l10n {

enum class Key {
#define CRATELOOM_L10N_ENUM_TEXT(key) key,
#define CRATELOOM_L10N_ENUM_TEMPLATE(key, parameter) key,
    CRATELOOM_L10N_KEYS(CRATELOOM_L10N_ENUM_TEXT, CRATELOOM_L10N_ENUM_TEMPLATE)
#undef CRATELOOM_L10N_ENUM_TEXT
#undef CRATELOOM_L10N_ENUM_TEMPLATE
};

#define CRATELOOM_L10N_COUNT_TEXT(key) +1
#define CRATELOOM_L10N_COUNT_TEMPLATE(key, parameter) +1
inline constexpr std::size_t keyCount =
    0 CRATELOOM_L10N_KEYS(CRATELOOM_L10N_COUNT_TEXT, CRATELOOM_L10N_COUNT_TEMPLATE);
#undef CRATELOOM_L10N_COUNT_TEXT
#undef CRATELOOM_L10N_COUNT_TEMPLATE

// Every key, in the order of the key list.
const std::array<Key, keyCount>& allKeys();

// The key's name in the text files ("delete" for Key::delete_).
std::string_view keyName(Key key);

// The placeholder of a template key without its braces ("model" for Key::instruction); empty
// for a fixed text.
std::string_view keyParameter(Key key);

enum class Language { de, en, es, fr, id, pt, vi, zh };

// The languages in the order the loader tries their codes.
inline constexpr std::array<Language, 8> allLanguages = {Language::de, Language::en, Language::es,
                                                         Language::fr, Language::id, Language::pt,
                                                         Language::vi, Language::zh};

// "de", "en", ...: the language code, and the name of the language's text file.
std::string_view languageCode(Language language);

// A locale that no table serves, or a text file that does not hold a text for every key.
class L10nError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One language's table. A plain value without state of its own: every table of a language
// reads the same texts, which are parsed once per process. Texts come back exactly as stored.
class L10n {
public:
    // The table of the localisation scope that encloses `context` (the nearest L10nScope
    // anchored at it or one of its ancestors); absent outside every scope. Widgets read their
    // texts through it each time they are built or relabelled and never keep them.
    static std::optional<L10n> of(const QObject* context);

#define CRATELOOM_L10N_GETTER(key) \
    QString key() const {          \
        return text(Key::key);     \
    }
#define CRATELOOM_L10N_NO_GETTER(key, parameter)
    CRATELOOM_L10N_KEYS(CRATELOOM_L10N_GETTER, CRATELOOM_L10N_NO_GETTER)
#undef CRATELOOM_L10N_GETTER
#undef CRATELOOM_L10N_NO_GETTER

    // "To Check the installed contents on the {model}\ndisplay:" with the model name inserted.
    QString instruction(QStringView model) const {
        return filled(Key::instruction, model);
    }
    // "DO YOU WANT TO DELETE {name} FROM YOUR KEYBOARD?" with the content name inserted.
    QString deleteWhat(QStringView name) const {
        return filled(Key::deleteWhat, name);
    }

    // The stored text of any key; a template's text keeps its placeholder.
    QString text(Key key) const;

    friend bool operator==(const L10n& a, const L10n& b);

protected:
    // Throws L10nError when the language's text file lacks a text.
    explicit L10n(Language language);

private:
    friend L10n tableFor(Language language);
    using Texts = std::array<QString, keyCount>;

    // The template's text with the argument in place of its placeholder, taken literally.
    QString filled(Key key, QStringView argument) const;

    std::shared_ptr<const Texts> texts_;
};

// A new table of the language.
L10n tableFor(Language language);

// The eight tables, one per language. (The parameter is not named `language`: a base-class
// member of that name, the text key, would hide it.)
template <Language tableLanguage>
class L10nTable final : public L10n {
public:
    L10nTable() : L10n(tableLanguage) {}
};
using L10nDe = L10nTable<Language::de>;
using L10nEn = L10nTable<Language::en>;
using L10nEs = L10nTable<Language::es>;
using L10nFr = L10nTable<Language::fr>;
using L10nId = L10nTable<Language::id>;
using L10nPt = L10nTable<Language::pt>;
using L10nVi = L10nTable<Language::vi>;
using L10nZh = L10nTable<Language::zh>;

}  // namespace app::l10n
