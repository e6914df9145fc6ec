/*
 * Turns each language's JSON resource into an array of texts indexed by Key and serves lookups
 * from it. The key list macro supplies the names and parameters that readTexts checks the file
 * against. textsOf keeps one shared array per language, which the L10n tables point to. Because
 * all checks happen on loading, text and filled index and split without checking again.
 */
#include "app/l10n/l10n.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <mutex>
#include <string>

namespace app::l10n {
namespace {

// An empty parameter marks a plain text; a template names its one placeholder here.
struct KeyInfo {
    std::string_view name;
    std::string_view parameter;
};

// A C++ keyword cannot be an enumerator, so such a key carries a trailing underscore: "default_"
// is looked up as "default". One underscore at most is removed.
constexpr std::string_view withoutKeywordMark(std::string_view name) {
    return name.ends_with('_') ? name.substr(0, name.size() - 1) : name;
}

// Indexed by the numeric value of Key, so the entries must stand in the order of the enumerators.
constexpr std::array<KeyInfo, keyCount> keyInfos = {{
#define CRATELOOM_L10N_INFO_TEXT(key) {withoutKeywordMark(#key), {}},
#define CRATELOOM_L10N_INFO_TEMPLATE(key, parameter) {#key, #parameter},
    CRATELOOM_L10N_KEYS(CRATELOOM_L10N_INFO_TEXT, CRATELOOM_L10N_INFO_TEMPLATE)
#undef CRATELOOM_L10N_INFO_TEXT
#undef CRATELOOM_L10N_INFO_TEMPLATE
}};

// In the order of Language.
constexpr std::array<std::string_view, allLanguages.size()> languageCodes = {
    "de", "en", "es", "fr", "id", "pt", "vi", "zh"};

std::size_t indexOf(Key key) {
    return static_cast<std::size_t>(key);
}

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A parameter "name" gives "{name}".
QString placeholderOf(Key key) {
    return u'{' + qt(keyParameter(key)) + u'}';
}

std::string describe(Language language) {
    return "the text file of language \"" + std::string(languageCode(language)) + "\"";
}

// Reads the language's text file from the resources. A file without a text for every key (or
// a template without its placeholder exactly once) is a build fault; it fails loudly here
// rather than showing an empty label.
std::shared_ptr<const std::array<QString, keyCount>> readTexts(Language language) {
    const QString path = QStringLiteral(":/crateloom/l10n/") + qt(languageCode(language)) + ".json";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw L10nError(describe(language) + " is missing");
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Covers both a failed parse and valid JSON of another kind, such as an array.
    if (!document.isObject()) {
        throw L10nError(describe(language) +
                        " is not a JSON object: " + parseError.errorString().toStdString() +
                        " at offset " + std::to_string(parseError.offset));
    }
    const QJsonObject object = document.object();
    auto texts = std::make_shared<std::array<QString, keyCount>>();
    for (Key key : allKeys()) {
        const QJsonValue value = object.value(qt(keyName(key)));
        // A missing or non-string value converts to an empty string, so the test below handles
        // both.
        QString text = value.toString();
        if (!value.isString() || text.isEmpty()) {
            throw L10nError(describe(language) + " has no text for \"" + std::string(keyName(key)) +
                            "\"");
        }
        if (!keyParameter(key).empty() && text.count(placeholderOf(key)) != 1) {
            throw L10nError(describe(language) + ": the text of \"" + std::string(keyName(key)) +
                            "\" must hold " + placeholderOf(key).toStdString() + " once");
        }
        (*texts)[indexOf(key)] = std::move(text);
    }
    return texts;
}

// Each language's texts are read once per process and shared by all its tables.
std::shared_ptr<const std::array<QString, keyCount>> textsOf(Language language) {
    static std::mutex mutex;
    static std::array<std::shared_ptr<const std::array<QString, keyCount>>, allLanguages.size()>
        cache;
    // Held while the file is read, so two threads asking for the same language cannot both load
    // it. If readTexts throws, the slot stays null and the next call tries again.
    std::lock_guard lock(mutex);
    auto& texts = cache[static_cast<std::size_t>(language)];
    if (!texts) texts = readTexts(language);
    return texts;
}

}  // namespace

const std::array<Key, keyCount>& allKeys() {
    static const auto keys = [] {
        std::array<Key, keyCount> result{};
        // Relies on the Key values running from 0 without gaps.
        for (std::size_t i = 0; i < keyCount; ++i) result[i] = static_cast<Key>(i);
        return result;
    }();
    return keys;
}

std::string_view keyName(Key key) {
    return keyInfos[indexOf(key)].name;
}

std::string_view keyParameter(Key key) {
    return keyInfos[indexOf(key)].parameter;
}

std::string_view languageCode(Language language) {
    return languageCodes[static_cast<std::size_t>(language)];
}

// The file is read here on first use, so this can throw L10nError.
L10n::L10n(Language language) : texts_(textsOf(language)) {}

L10n tableFor(Language language) {
    return L10n(language);
}

QString L10n::text(Key key) const {
    return (*texts_)[indexOf(key)];
}

// The key must be a template, since the split needs the placeholder that readTexts has checked.
// For "Hello {name}!" and "Ada", at is 6 and the rest starts at 6 + 6 = 12, giving "Hello Ada!"
// with 13 - 6 + 3 = 10 characters reserved. The argument is not searched, so braces in it stay as
// they are.
QString L10n::filled(Key key, QStringView argument) const {
    const QString& stored = (*texts_)[indexOf(key)];
    const QString placeholder = placeholderOf(key);
    const qsizetype at = stored.indexOf(placeholder);
    QString result;
    result.reserve(stored.size() - placeholder.size() + argument.size());
    result.append(QStringView(stored).left(at));
    result.append(argument);
    result.append(QStringView(stored).mid(at + placeholder.size()));
    return result;
}

bool operator==(const L10n& a, const L10n& b) {
    // Tables of one language share an array, so the pointer test settles them; otherwise the texts
    // themselves are compared.
    return a.texts_ == b.texts_ || *a.texts_ == *b.texts_;
}

}  // namespace app::l10n
