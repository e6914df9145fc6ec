#pragma once

// The UI language: LocaleNotifier holds the language code the App shows its texts in, starting
// from the stored choice or the system language and storing it again at every start;
// SelectedLanguageNotifier holds the row the language page has picked.

#include <QLocale>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

// A language code with the retired codes replaced by their current ones ("in" reads as "id").
std::string normalizedLanguageCode(std::string_view code);

class LocaleNotifier : public Notifier<std::string> {
public:
    // The UI languages, in the order the language page lists them; the first is the fall-back.
    static constexpr std::array<std::string_view, 8> languageCodes = {"en", "de", "fr", "es",
                                                                      "zh", "id", "pt", "vi"};

    // The language of `system` when it is one of the UI languages, else "en".
    static std::string systemLanguage(const QLocale& system);

    // A notifier that starts with `system`'s language and then, without waiting, takes the
    // stored choice (loadInitialLocale).
    static std::shared_ptr<LocaleNotifier> create(const QLocale& system);

    // The stored "languageCode" when it is not empty (kept as stored, also outside the UI
    // languages), else the system language; then setLocale with it.
    Task<> loadInitialLocale();
    // Shows the language (every call publishes) and stores it.
    Task<> setLocale(std::string languageCode);
    // Logs "saveLanguage" and stores the code under "languageCode".
    Task<> saveLanguage(std::string languageCode);

protected:
    // Every new locale is published, also one equal to the last.
    bool updateShouldNotify(const std::string&, const std::string&) const override { return true; }

private:
    explicit LocaleNotifier(std::string systemLanguage);
    std::string systemLanguage_;
};

// The App's locale, made with the system's locale on first read.
extern const Provider<LocaleNotifier> localeProvider;

// The row of the language list picked on the language page; -1 while none is.
class SelectedLanguageNotifier : public StateController<int> {
public:
    SelectedLanguageNotifier() : StateController<int>(-1) {}
};

extern const Provider<SelectedLanguageNotifier> selectedLanguageProvider;

}  // namespace app::services
