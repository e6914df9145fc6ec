/*
 * Works out the language code the App shows and keeps it stored. A new notifier starts with the
 * system's language, then a detached load replaces it with the stored choice, if there is one.
 * Both the load and a later change go through setLocale, which normalises the code, publishes it
 * and then saves it.
 */
#include "app/services/locale.h"

#include <algorithm>
#include <utility>

#include "app/services/analytics.h"
#include "app/services/preferences.h"

namespace app::services {
namespace {

// ISO 639 codes withdrawn in favour of new ones; platforms and stored choices may still give
// the old ones.
constexpr std::pair<std::string_view, std::string_view> kRetiredLanguageCodes[] = {
    {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"},
};

}  // namespace

// Compares the whole code, case included: "iw" becomes "he", while any text not in the table comes
// back unchanged.
std::string normalizedLanguageCode(std::string_view code) {
    for (const auto& [retired, current] : kRetiredLanguageCodes) {
        if (code == retired) return std::string(current);
    }
    return std::string(code);
}

std::string LocaleNotifier::systemLanguage(const QLocale& system) {
    // Normalised before the look-up because the list holds current codes only: "in" is found as
    // "id", while "ja" is not listed and gives "en".
    const std::string code = normalizedLanguageCode(
        QLocale::languageToCode(system.language(), QLocale::ISO639Part1).toStdString());
    const bool supported =
        std::find(languageCodes.begin(), languageCodes.end(), code) != languageCodes.end();
    return supported ? code : std::string(languageCodes.front());
}

// The base is initialised before the member, so the text is copied for the state first and moved
// only afterwards.
LocaleNotifier::LocaleNotifier(std::string systemLanguage)
    : Notifier<std::string>(systemLanguage), systemLanguage_(std::move(systemLanguage)) {}

std::shared_ptr<LocaleNotifier> LocaleNotifier::create(const QLocale& system) {
    // The constructor is private, which std::make_shared could not call.
    auto notifier = std::shared_ptr<LocaleNotifier>(new LocaleNotifier(systemLanguage(system)));
    detach(notifier->loadInitialLocale());
    return notifier;
}

Task<> LocaleNotifier::loadInitialLocale() {
    std::string code = co_await getSharedStringData(std::string(preference_keys::languageCode));
    if (code.empty()) code = systemLanguage_;
    // The system language is stored too, so it counts only until the first save: after a start in
    // "de", a system switched to French still gives "de".
    co_await setLocale(std::move(code));
}

Task<> LocaleNotifier::setLocale(std::string languageCode) {
    const std::string code = normalizedLanguageCode(languageCode);
    setState(code);
    co_await saveLanguage(code);
}

Task<> LocaleNotifier::saveLanguage(std::string languageCode) {
    analytics().log("saveLanguage", {{"SelectedLanguage", languageCode}});
    co_await saveSharedStringData(std::string(preference_keys::languageCode),
                                  std::move(languageCode));
}

const Provider<LocaleNotifier> localeProvider{
    [](Ref) { return LocaleNotifier::create(QLocale::system()); }};

const Provider<SelectedLanguageNotifier> selectedLanguageProvider{
    [](Ref) { return std::make_shared<SelectedLanguageNotifier>(); }};

}  // namespace app::services
