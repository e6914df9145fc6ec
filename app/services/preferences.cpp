/*
 * Keeps the user's preferences as one JSON object in memory and writes it back to a file after a
 * delay. The functions at the end are typed getters and setters that go through the process-wide
 * store, which is opened on first use. A set changes memory at once and schedules a flush, which
 * replaces the whole file in one step. Opening checks the kind of each known key, and a file that
 * fails is moved aside and replaced by defaults. Lists whose key stem is in saveForEachModels are
 * stored separately for each selected keyboard.
 */
#include "app/services/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <utility>

#include "app/services/analytics.h"
#include "app/services/clock.h"

namespace app::services {
namespace {

using nlohmann::json;

// What each kind of value is in the file, and what a read of that kind accepts.
template <class T>
struct Kind;
template <>
struct Kind<bool> {
    static constexpr const char* name = "boolean";
    static bool holds(const json& value) { return value.is_boolean(); }
};
template <>
struct Kind<std::int64_t> {
    static constexpr const char* name = "integer";
    static bool holds(const json& value) {
        // The JSON library parses a number without a minus sign as unsigned, and its
        // is_number_integer() is true for that too, so the range has to be tested first.
        // 9223372036854775807 is accepted; 9223372036854775808 would not fit the signed type and
        // is refused.
        if (value.is_number_unsigned()) {
            return value.get<std::uint64_t>() <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        }
        return value.is_number_integer();
    }
};
template <>
struct Kind<std::string> {
    static constexpr const char* name = "text";
    static bool holds(const json& value) { return value.is_string(); }
};
template <>
struct Kind<StringList> {
    static constexpr const char* name = "list of texts";
    // An empty array passes, since all_of is true for no elements; a single element that is not
    // text fails the whole list.
    static bool holds(const json& value) {
        return value.is_array() &&
               std::all_of(value.begin(), value.end(), [](const json& e) { return e.is_string(); });
    }
};

// Names a value for comparison and for error messages. What fits none of the four kinds gets the
// JSON library's own name: 1.5 is "number", and an array of mixed values is "array".
const char* kindOf(const json& value) {
    if (Kind<bool>::holds(value)) return Kind<bool>::name;
    if (Kind<std::int64_t>::holds(value)) return Kind<std::int64_t>::name;
    if (Kind<std::string>::holds(value)) return Kind<std::string>::name;
    if (Kind<StringList>::holds(value)) return Kind<StringList>::name;
    return value.type_name();
}

// The kind each of the App's keys holds; a file where one holds another kind was not written by
// the App and is not read. Other keys are left to whoever reads them.
const char* expectedKindOf(std::string_view key) {
    namespace k = preference_keys;
    for (const std::string_view text : {k::previousWindowRect, k::selectedCountry, k::languageCode,
                                        k::selectedInstrument}) {
        if (key == text) return Kind<std::string>::name;
    }
    for (const std::string_view flag : {k::firstLaunch, k::dataSend, k::showInstruction}) {
        if (key == flag) return Kind<bool>::name;
    }
    if (key == k::selectedAppearance) return Kind<std::int64_t>::name;
    for (const std::string_view list :
         {k::selectedRegions, k::selectedCategories, k::myKeyboards, k::alreadyReadArticles}) {
        if (key == list) return Kind<StringList>::name;
    }
    // These keys are a stem followed by the keyboard's suffix, so only the beginning can be
    // compared.
    for (const std::string_view stem : saveForEachModels) {
        if (key.starts_with(stem)) return Kind<StringList>::name;
    }
    return nullptr;
}

// The process's store, the path it was loaded from and what the user is still to be told.
struct ProcessStore {
    QString path;
    std::shared_ptr<PreferenceStore> store;
    std::optional<PreferenceNotice> notice;
};

ProcessStore& processStore() {
    static ProcessStore instance;
    return instance;
}

// Writes `bytes` into a new file beside `path` and renames that over `path` only when every byte
// is on disk, so a crash or a full disk leaves the old file whole. (QSaveFile renames a file
// whose write ran out of space part-way.) Returns the reason of a failure, empty on success.
std::string replaceFile(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    // mkostemp overwrites the six X's, so this array then holds the real name. The file lies in
    // the target's folder because rename works only within one file system.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    int error = 0;
    // write may take fewer bytes than offered: of 10 bytes, 4 may go first and the loop then
    // offers the other 6. An interrupted call is repeated. A result of 0 sets no errno, so it is
    // reported as EIO.
    for (qsizetype written = 0; written < bytes.size() && error == 0;) {
        const ssize_t n = write(fd, bytes.constData() + written, bytes.size() - written);
        if (n > 0) {
            written += n;
        } else if (n == 0 || errno != EINTR) {
            error = n == 0 ? EIO : errno;
        }
    }
    // Synced before the rename; otherwise the new name could reach the disk ahead of the contents.
    if (error == 0 && fsync(fd) != 0) error = errno;
    // The descriptor is closed whatever happened before, but its error counts only when there was
    // no earlier one.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.constData(), target.constData()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.constData());
        return std::strerror(error);
    }
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported, because the file has already been replaced by this point.
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return {};
}

SelectedKeyboardReader& selectedKeyboardReader() {
    static SelectedKeyboardReader reader;
    return reader;
}

}  // namespace

PreferenceStore::PreferenceStore(QString path, nlohmann::json values, bool readOnly)
    : path_(std::move(path)), values_(std::move(values)), readOnly_(readOnly) {}

// Writes changes whose delay has not run out. The scheduled callback holds only a weak pointer and
// does nothing once the store is gone.
PreferenceStore::~PreferenceStore() {
    flush();
}

// A missing file gives an empty store and is not created until the first flush. PreferenceError is
// thrown for a file that cannot be read, is not a JSON object or holds a known key of the wrong
// kind.
std::shared_ptr<PreferenceStore> PreferenceStore::open(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return std::shared_ptr<PreferenceStore>(new PreferenceStore(path, json::object()));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw PreferenceError("cannot read the preferences in " + path.toStdString() + ": " +
                              file.errorString().toStdString());
    }
    // With exceptions off, a syntax error comes back as a discarded value, which is tested next.
    auto values = json::parse(file.readAll().toStdString(), nullptr, /*allow_exceptions=*/false);
    if (values.is_discarded()) {
        throw PreferenceError("the preferences in " + path.toStdString() + " are not JSON");
    }
    if (!values.is_object()) {
        throw PreferenceError("the preferences in " + path.toStdString() +
                              " are not a JSON object");
    }
    // One wrong value refuses the whole file: a text under selectedAppearance is enough. Keys
    // without an expected kind are accepted as they are.
    for (const auto& [key, value] : values.items()) {
        const char* expected = expectedKindOf(key);
        if (expected && std::strcmp(kindOf(value), expected) != 0) {
            throw PreferenceError("the preferences in " + path.toStdString() + " hold a " +
                                  kindOf(value) + " under \"" + key + "\", not a " + expected);
        }
    }
    // The owner's write permission, not access(): a file the user made read-only stays as it
    // is, whoever runs the App.
    const QFileInfo info(path);
    // The folder counts as well, because replaceFile creates its temporary file there; a writable
    // file in a folder closed to writing could not be replaced.
    const bool readOnly = !(info.permissions() & QFileDevice::WriteOwner) ||
                          !QFileInfo(info.absolutePath()).isWritable();
    return std::shared_ptr<PreferenceStore>(new PreferenceStore(path, std::move(values), readOnly));
}

// Finds a name that is still free, so earlier copies are kept: first ".unreadable", then
// ".unreadable-2", ".unreadable-3" and so on.
QString PreferenceStore::unreadableCopyPath(const QString& path) {
    QString candidate = path + ".unreadable";
    for (int n = 2; QFileInfo::exists(candidate); ++n) {
        candidate = path + ".unreadable-" + QString::number(n);
    }
    return candidate;
}

QString PreferenceStore::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath("preferences.json");
}

// Opens the store on first use, and again whenever defaultPath() has changed since. A
// PreferenceError from open() does not reach the caller, who gets an empty store in its place.
std::shared_ptr<PreferenceStore> PreferenceStore::instance() {
    auto& process = processStore();
    const QString path = defaultPath();
    if (process.path != path) {
        // Flushes the store of the former path. It also resets the whole record, so the new path
        // must be assigned after it.
        closeInstance();
        process.path = path;
        try {
            process.store = open(path);
            if (process.store->isReadOnly()) {
                qWarning("the preferences in %s are read-only; changes are not kept",
                         qPrintable(path));
                process.notice = PreferenceNotice{PreferenceNotice::Kind::notKept, path};
            }
        } catch (const PreferenceError& e) {
            // The file is kept beside the new one, so that nothing of the user's is lost.
            const QString aside = unreadableCopyPath(path);
            const bool moved = QFile::rename(path, aside);
            qWarning("%s; it is %s and the defaults are used", e.what(),
                     moved ? qPrintable("moved to " + aside) : "left as it is");
            // When the move failed, the refused file is still at this path. The store is then
            // read-only, so that no flush replaces that file with defaults.
            process.store = std::shared_ptr<PreferenceStore>(
                new PreferenceStore(path, json::object(), /*readOnly=*/!moved));
            process.notice = PreferenceNotice{PreferenceNotice::Kind::reset, moved ? aside : path};
        }
    }
    return process.store;
}

// Hands a notice out once; the next call returns none. It does not open the store, so there is
// nothing to take before instance() has run.
std::optional<PreferenceNotice> PreferenceStore::takeNotice() {
    return std::exchange(processStore().notice, std::nullopt);
}

// Clearing the path along with the store makes the next instance() read the file again.
void PreferenceStore::closeInstance() {
    auto& process = processStore();
    if (process.store) process.store->flush();
    process = ProcessStore();
}

// An absent key gives none, but a value of another kind throws. That can still happen after
// open(), for a key it does not check or one that was set with another type.
template <class T>
std::optional<T> PreferenceStore::get(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (!Kind<T>::holds(*it)) {
        throw PreferenceError("the preference \"" + std::string(key) + "\" holds a " +
                              kindOf(*it) + ", not a " + Kind<T>::name);
    }
    return it->template get<T>();
}

// A later get() sees the value at once, also in a read-only store, where it lasts only as long as
// the store.
template <class T>
void PreferenceStore::set(std::string_view key, T value) {
    values_[std::string(key)] = std::move(value);
    scheduleWrite();
}

// Gathers changes into one write. The delay runs from the first change, not the last: a second set
// halfway through it adds no new timer, and both values are written when the first one ends.
void PreferenceStore::scheduleWrite() {
    dirty_ = true;
    if (writeScheduled_) return;
    writeScheduled_ = true;
    scheduler()->scheduleAfter(kWriteDelay, [weak = weak_from_this()] {
        if (auto store = weak.lock()) {
            // Cleared before the flush, so that the next change can schedule a write even if this
            // one fails.
            store->writeScheduled_ = false;
            store->flush();
        }
    });
}

// True means that nothing is left to write. A read-only store with changes returns false without
// touching the disk. After a failed write dirty_ stays set, so the next flush tries again.
bool PreferenceStore::flush() {
    if (!dirty_ || readOnly_) return !dirty_;
    // A text that is not UTF-8 is written with replacement characters rather than not at all.
    const QByteArray text = QByteArray::fromStdString(
        values_.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (const std::string error = replaceFile(path_, text); !error.empty()) {
        qWarning("cannot write the preferences to %s: %s", qPrintable(path_), error.c_str());
        return false;
    }
    dirty_ = false;
    return true;
}

// The template bodies are in this source file, so other files can link only to the types
// instantiated here. A new type needs a Kind specialization as well as its lines here.
template std::optional<bool> PreferenceStore::get<bool>(std::string_view) const;
template std::optional<std::int64_t> PreferenceStore::get<std::int64_t>(std::string_view) const;
template std::optional<std::string> PreferenceStore::get<std::string>(std::string_view) const;
template std::optional<StringList> PreferenceStore::get<StringList>(std::string_view) const;
template void PreferenceStore::set<bool>(std::string_view, bool);
template void PreferenceStore::set<std::int64_t>(std::string_view, std::int64_t);
template void PreferenceStore::set<std::string>(std::string_view, std::string);
template void PreferenceStore::set<StringList>(std::string_view, StringList);

void setSelectedKeyboardReader(SelectedKeyboardReader reader) {
    selectedKeyboardReader() = std::move(reader);
}

std::string_view brightnessName(Brightness brightness) {
    return brightness == Brightness::light ? "light" : "dark";
}

namespace {

// The fallback covers only an absent key; a stored value of the wrong kind still throws
// PreferenceError.
template <class T>
T read(std::string_view key, T whenAbsent) {
    return PreferenceStore::instance()->get<T>(key).value_or(std::move(whenAbsent));
}

template <class T>
void write(std::string_view key, T value) {
    PreferenceStore::instance()->set<T>(key, std::move(value));
}

// Logs `event` with `parameter` = the entries joined by ",", then stores the list.
void logAndWriteList(std::string_view key, const char* event, const char* parameter,
                     StringList list) {
    // "a" and "b" give "a,b", and an empty list gives an empty text. The joining and logging must
    // come before the write, which moves the list away.
    std::string joined;
    for (size_t i = 0; i < list.size(); ++i) joined += (i > 0 ? "," : "") + list[i];
    analytics().log(event, {{parameter, joined}});
    write(key, std::move(list));
}

}  // namespace

Task<std::string> getSharedStringData(std::string key) {
    co_return read<std::string>(key, {});
}

Task<> saveSharedStringData(std::string key, std::string value) {
    write(key, std::move(value));
    co_return;
}

// Gives the key suffix of the selected keyboard: model name M and serial number 123 give "M_123".
// The suffix is empty for a stem outside saveForEachModels, when no reader is set and when no
// keyboard is selected, so the list is then kept under the bare stem.
Task<std::string> getModelNameOrSpace(std::string stem) {
    if (std::find(saveForEachModels.begin(), saveForEachModels.end(), stem) ==
        saveForEachModels.end()) {
        co_return std::string();
    }
    const auto& reader = selectedKeyboardReader();
    const auto keyboard = reader ? reader() : std::nullopt;
    if (!keyboard) co_return std::string();
    co_return std::string(model::info(keyboard->instrument).modelName) + "_" +
        keyboard->serialNumber;
}

Task<StringList> getSharedStringListData(std::string stem) {
    // The suffix is worked out anew on each call, so another selected keyboard means another list.
    // Saving builds its key the same way, and the two must stay alike.
    const std::string suffix = co_await getModelNameOrSpace(stem);
    co_return read<StringList>(stem + suffix, {});
}

Task<> saveSharedStringListData(std::string stem, StringList list) {
    const std::string suffix = co_await getModelNameOrSpace(stem);
    write(stem + suffix, std::move(list));
}

Task<StringList> getStringList(std::string key) {
    co_return read<StringList>(key, {});
}

Task<> saveStringList(std::string key, StringList list) {
    write(key, std::move(list));
    co_return;
}

Task<bool> getFirstLaunch() {
    // An absent key means that the App was not launched before; saveFirstLaunch stores false from
    // then on.
    co_return read(preference_keys::firstLaunch, true);
}

Task<> saveFirstLaunch() {
    write(preference_keys::firstLaunch, false);
    co_return;
}

Task<bool> getDataSend() {
    co_return read(preference_keys::dataSend, true);
}

Task<> saveDataSend(bool value) {
    write(preference_keys::dataSend, value);
    // Turning the choice off stops collection right away; turning it on only stores the value
    // here.
    if (!value) analytics().stopCollection();
    co_return;
}

Task<bool> getShowInstruction() {
    co_return read(preference_keys::showInstruction, true);
}

Task<> saveShowInstruction(bool value) {
    write(preference_keys::showInstruction, value);
    co_return;
}

Task<Brightness> getSelectedAppearance() {
    const auto index = read<std::int64_t>(preference_keys::selectedAppearance, 0);
    // Only 1 means light. An absent key reads as 0 and gives dark, as does any other number.
    co_return index == 1 ? Brightness::light : Brightness::dark;
}

Task<> saveSelectedAppearance(Brightness brightness) {
    analytics().log("saveSelectedAppearance",
                    {{"SelectedAppearance", std::string(brightnessName(brightness))}});
    // Stores the enum's number, which getSelectedAppearance compares with 1, so the values of
    // Brightness must not be renumbered.
    write(preference_keys::selectedAppearance, static_cast<std::int64_t>(brightness));
    co_return;
}

Task<std::string> getSelectedCountry() {
    co_return read<std::string>(preference_keys::selectedCountry, {});
}

Task<> saveSelectedCountry(std::string country) {
    // Logged first, since the next line moves the text into the store.
    analytics().log("saveSelectedCountry", {{"SelectedCountry", country}});
    write(preference_keys::selectedCountry, std::move(country));
    co_return;
}

Task<StringList> getSelectedRegions() {
    co_return read<StringList>(preference_keys::selectedRegions, {});
}

Task<> saveSelectedRegions(StringList regions) {
    logAndWriteList(preference_keys::selectedRegions, "saveSelectedRegions", "SelectedRegions",
                    std::move(regions));
    co_return;
}

Task<StringList> getSelectedCategories() {
    co_return read<StringList>(preference_keys::selectedCategories, {});
}

Task<> saveSelectedCategories(StringList categories) {
    logAndWriteList(preference_keys::selectedCategories, "saveSelectedCategories",
                    "SelectedCategories", std::move(categories));
    co_return;
}

}  // namespace app::services
