#pragma once

// The preference store: every setting and piece of user state that survives a restart, kept as
// one JSON object in "preferences.json" in the user's config folder. A value keeps its kind
// (boolean, integer, text or list of texts) and is read with that kind; nothing is ever removed.
// Reads are answered from memory; a write changes memory at once and reaches the file shortly
// after, one write for a burst of changes, through a temporary file renamed over the old one.
//
// Beside the store, the App's preference operations: each names its key, its default and what it
// logs. They are tasks like every operation of the App.

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/task.h"

namespace app::services {

class PreferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using StringList = std::vector<std::string>;

// What the user is to be told once about the process's store.
struct PreferenceNotice {
    enum class Kind {
        reset,    // the file could not be read: the App started on the defaults
        notKept,  // the file is read-only: changes last until the App ends
    };
    Kind kind;
    // reset: where the unreadable file was moved (the original path when it could not be moved,
    // and then nothing is written over it); notKept: the store's file.
    QString path;
};

class PreferenceStore : public std::enable_shared_from_this<PreferenceStore> {
public:
    // Loads the store kept at `path`; a missing file is an empty store. A file that cannot be
    // read, is not JSON, is not a JSON object or holds one of the App's keys with a value of
    // another kind throws PreferenceError and is left as it is. A file without write permission
    // gives a read-only store.
    static std::shared_ptr<PreferenceStore> open(const QString& path);

    // The process's store, in the user's config folder, loaded on its first use. A file that
    // cannot be opened is moved aside (see unreadableCopyPath) and the store starts empty, so
    // nothing of the user's is lost and the App runs on the defaults.
    static std::shared_ptr<PreferenceStore> instance();
    // The notice of the process's store once, then nothing.
    static std::optional<PreferenceNotice> takeNotice();
    // Where an unreadable file at `path` goes: beside it, "<name>.unreadable", then
    // "<name>.unreadable-2" and on when that is taken.
    static QString unreadableCopyPath(const QString& path);
    // Where the process's store lives now.
    static QString defaultPath();
    // Writes what is pending and lets the process's store go: the next instance() loads anew.
    static void closeInstance();

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    ~PreferenceStore();

    // The stored value; nothing when the key is absent. Throws PreferenceError when the key holds
    // a value of another kind. T is bool, std::int64_t, std::string or StringList.
    template <class T>
    std::optional<T> get(std::string_view key) const;
    // Replaces the key's value. The file follows after kWriteDelay on the services' clock.
    template <class T>
    void set(std::string_view key, T value);

    // Writes the pending changes now. False when the write failed: the file then keeps its
    // earlier content and the changes stay pending.
    bool flush();
    bool hasPendingChanges() const { return dirty_; }
    // A read-only store keeps its changes in memory and never writes its file.
    bool isReadOnly() const { return readOnly_; }
    const QString& path() const { return path_; }

    // How long a change waits for the changes that follow it before the file is written.
    static constexpr auto kWriteDelay = std::chrono::milliseconds(200);

private:
    PreferenceStore(QString path, nlohmann::json values, bool readOnly = false);
    void scheduleWrite();

    QString path_;
    nlohmann::json values_;
    bool dirty_ = false;
    bool writeScheduled_ = false;
    bool readOnly_ = false;
};

extern template std::optional<bool> PreferenceStore::get<bool>(std::string_view) const;
extern template std::optional<std::int64_t> PreferenceStore::get<std::int64_t>(std::string_view) const;
extern template std::optional<std::string> PreferenceStore::get<std::string>(std::string_view) const;
extern template std::optional<StringList> PreferenceStore::get<StringList>(std::string_view) const;
extern template void PreferenceStore::set<bool>(std::string_view, bool);
extern template void PreferenceStore::set<std::int64_t>(std::string_view, std::int64_t);
extern template void PreferenceStore::set<std::string>(std::string_view, std::string);
extern template void PreferenceStore::set<StringList>(std::string_view, StringList);

// The App's keys.
namespace preference_keys {
inline constexpr std::string_view previousWindowRect = "previous_window_rect";
inline constexpr std::string_view firstLaunch = "first_launch";
inline constexpr std::string_view dataSend = "dataSend";
inline constexpr std::string_view showInstruction = "showInstruction";
inline constexpr std::string_view selectedAppearance = "selectedAppearance";
inline constexpr std::string_view selectedCountry = "selectedCountry";
inline constexpr std::string_view selectedRegions = "selectedRegions";
inline constexpr std::string_view selectedCategories = "selectedCategories";
inline constexpr std::string_view languageCode = "languageCode";
inline constexpr std::string_view selectedInstrument = "selectedInstrument";
inline constexpr std::string_view myKeyboards = "my_keyboards";
inline constexpr std::string_view alreadyReadArticles = "already_read_articles";
}  // namespace preference_keys

// The stems of the keys that belong to one keyboard: favourites, install queues and histories.
// The stored key is the stem followed by getModelNameOrSpace's suffix.
inline constexpr std::array<std::string_view, 13> saveForEachModels = {
    "style_favorite_list_",
    "voice_favorite_list_",
    "multipad_favorite_list_",
    "song_favorite_list_",
    "style_queue_list_",
    "voice_queue_list_",
    "multipad_queue_list_",
    "song_queue_list_",
    "history_installed_list_",
    "history_preview_style_list_",
    "history_preview_voice_list_",
    "history_preview_multipad_list_",
    "history_preview_song_list_",
};

// Reads the keyboard selected now, whose keys the per-keyboard lists use; nothing when none is.
// The keyboard selection plugs its reader in when the root view is created; until then no
// keyboard is selected.
using SelectedKeyboardReader = std::function<std::optional<model::SelectedInstrument>()>;
void setSelectedKeyboardReader(SelectedKeyboardReader reader);

enum class Brightness { dark = 0, light = 1 };
std::string_view brightnessName(Brightness brightness);

Task<std::string> getSharedStringData(std::string key);
Task<> saveSharedStringData(std::string key, std::string value);
// The list under `stem` + getModelNameOrSpace(stem); empty when absent.
Task<StringList> getSharedStringListData(std::string stem);
Task<> saveSharedStringListData(std::string stem, StringList list);
// For a stem of saveForEachModels with a keyboard selected: the model name its model reports
// ("ZRD-QT52"), "_" and its serial number (empty for a selection stored before serial numbers
// were kept); otherwise "".
Task<std::string> getModelNameOrSpace(std::string stem);
Task<StringList> getStringList(std::string key);
Task<> saveStringList(std::string key, StringList list);

Task<bool> getFirstLaunch();
Task<> saveFirstLaunch();  // stores false
Task<bool> getDataSend();
// Stores the user's choice; switching data sending off also stops the analytics at once.
Task<> saveDataSend(bool value);
Task<bool> getShowInstruction();
Task<> saveShowInstruction(bool value);
Task<Brightness> getSelectedAppearance();
Task<> saveSelectedAppearance(Brightness brightness);
Task<std::string> getSelectedCountry();
Task<> saveSelectedCountry(std::string country);
Task<StringList> getSelectedRegions();
Task<> saveSelectedRegions(StringList regions);
Task<StringList> getSelectedCategories();
Task<> saveSelectedCategories(StringList categories);

}  // namespace app::services
