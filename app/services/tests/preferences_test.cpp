/*
 * Runs the preference getters and savers over a real JSON file at the store's default path. A save
 * changes the store's memory at once and reaches the file when kWriteDelay has passed on the
 * test's clock, or sooner through flush(), so tests advance the time before they look at the file.
 * The store is one shared instance, and closing it and asking for it again stands for a restart. A
 * file has to be in place before the store is first used, because that is when it is read. The
 * later tests cover files that cannot be read, written or finished.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>

#include "app/services/analytics.h"
#include "app/services/preferences.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

using model::Instruments;
using model::SelectedInstrument;
using nlohmann::json;

// The helpers are static because they work on the shared store and its file, not on state of the
// fixture.
class PreferencesTest : public testing::ServicesTest {
protected:
    // The value of a task that has finished; the test fails if it has not.
    template <class T>
    static T valueOf(const Task<T>& task) {
        // Draining events is enough because getters and savers finish without waiting for the
        // delayed write. A finished save therefore says nothing about the file yet.
        engine::testing::drainEvents();
        EXPECT_TRUE(task.isDone());
        return task.result();
    }

    // Puts `text` in place as the preference file, as an earlier run (or a person) left it.
    static void storeFile(const QByteArray& text) {
        // QFile does not create missing folders, so the path is made first. Truncating removes
        // what a longer, earlier file would leave at the end.
        QDir().mkpath(QFileInfo(PreferenceStore::defaultPath()).path());
        QFile file(PreferenceStore::defaultPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // A missing file and an empty one both give an empty array. Tests that need to tell them apart
    // use QFile::exists.
    static QByteArray fileContent() {
        QFile file(PreferenceStore::defaultPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The values as the next start of the App reads them.
    static std::shared_ptr<PreferenceStore> reopened() {
        // Without the close, instance() would return the same store, and the test would compare
        // its memory instead of what the file holds.
        PreferenceStore::closeInstance();
        return PreferenceStore::instance();
    }

    // Gives only the parameters of the matching events, in the order they were recorded, so
    // comparing with a one-element list also proves that the event was logged once.
    static std::vector<json> eventsNamed(const std::string& name) {
        std::vector<json> events;
        for (const auto& event : recordedEvents()) {
            if (event.at("name") == name) events.push_back(event.at("parameters"));
        }
        return events;
    }
};

TEST_F(PreferencesTest, AFreshStoreGivesEveryDefault) {
    EXPECT_TRUE(valueOf(getFirstLaunch()));
    EXPECT_TRUE(valueOf(getDataSend()));
    EXPECT_TRUE(valueOf(getShowInstruction()));
    EXPECT_EQ(valueOf(getSelectedAppearance()), Brightness::dark);
    EXPECT_EQ(valueOf(getSelectedCountry()), "");
    EXPECT_EQ(valueOf(getSelectedRegions()), StringList());
    EXPECT_EQ(valueOf(getSelectedCategories()), StringList());
    // An unset text reads as an empty one and an unset list as an empty list, so callers cannot
    // tell "never saved" from "saved empty" through these getters.
    for (const auto key : {preference_keys::previousWindowRect, preference_keys::languageCode,
                           preference_keys::selectedInstrument}) {
        EXPECT_EQ(valueOf(getSharedStringData(std::string(key))), "") << key;
    }
    for (const auto key : {preference_keys::myKeyboards, preference_keys::alreadyReadArticles}) {
        EXPECT_EQ(valueOf(getStringList(std::string(key))), StringList()) << key;
    }
    for (const auto stem : saveForEachModels) {
        EXPECT_EQ(valueOf(getSharedStringListData(std::string(stem))), StringList()) << stem;
    }
    // Checked after all the getters have run: the defaults are handed out without being stored.
    EXPECT_FALSE(QFile::exists(PreferenceStore::defaultPath())) << "reading writes nothing";
}

TEST_F(PreferencesTest, AppearanceIsLightOnlyForIndexOne) {
    const std::pair<std::int64_t, Brightness> cases[] = {
        {0, Brightness::dark}, {1, Brightness::light}, {2, Brightness::dark}, {-1, Brightness::dark}};
    for (const auto& [stored, expected] : cases) {
        // Written straight into the store, because the saver takes a Brightness and could not
        // produce 2 or -1. Every index but 1, also one out of range, falls back to dark.
        PreferenceStore::instance()->set<std::int64_t>(preference_keys::selectedAppearance, stored);
        EXPECT_EQ(valueOf(getSelectedAppearance()), expected) << stored;
    }
}

TEST_F(PreferencesTest, ValuesKeepTheirKindsInTheFile) {
    detach(saveFirstLaunch());
    detach(saveSelectedAppearance(Brightness::light));
    detach(saveSelectedCountry("JAPAN"));
    detach(saveStringList("already_read_articles", {"12", "7"}));
    // The four saves above are so far only in memory. This lets the delayed write happen.
    advance(PreferenceStore::kWriteDelay);

    const json stored = storedPreferences();
    // Compares the whole file, so a key that nobody saved would fail the test as well.
    EXPECT_EQ(stored, json({{"first_launch", false},
                            {"selectedAppearance", 1},
                            {"selectedCountry", "JAPAN"},
                            {"already_read_articles", {"12", "7"}}}));
    // Needed beside the comparison above, because nlohmann::json treats 1 and 1.0 as equal. A
    // value stored as 1.0 would be refused on the next opening, as the following test shows.
    EXPECT_TRUE(stored.at("selectedAppearance").is_number_integer());

    reopened();
    EXPECT_FALSE(valueOf(getFirstLaunch()));
    EXPECT_EQ(valueOf(getSelectedAppearance()), Brightness::light);
    EXPECT_EQ(valueOf(getSelectedCountry()), "JAPAN");
    EXPECT_EQ(valueOf(getStringList("already_read_articles")), StringList({"12", "7"}));
}

TEST_F(PreferencesTest, AFileWhereOneOfTheAppsKeysHoldsAnotherKindIsNotOpened) {
    // The values are raw JSON text. Near misses count as another kind: 1.0 is not an integer, a
    // list with one number in it is not a list of texts, and null is not the same as an absent
    // key. The last key is a per-keyboard stem with a suffix, so such keys are checked too.
    const std::vector<std::pair<const char*, const char*>> values = {
        {"first_launch", R"("false")"},       {"dataSend", "1"},
        {"selectedAppearance", "1.0"},        {"selectedCountry", R"(["JAPAN"])"},
        {"selectedRegions", R"(["Asia", 2])"}, {"showInstruction", "null"},
        {"my_keyboards", R"("[]")"},          {"style_queue_list_ZRD-QT52_7", "[1]"},
    };
    for (const auto& [key, value] : values) {
        storeFile(QByteArray("{\"") + key + "\": " + value + "}");
        try {
            // open() reports the problem by throwing. instance() is used in the tests further
            // down, where such a file is moved aside instead.
            PreferenceStore::open(PreferenceStore::defaultPath());
            ADD_FAILURE() << key << " was read";
        } catch (const PreferenceError& e) {
            // The message must name the key, so that the broken entry can be found in the file.
            EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
    }
}

TEST_F(PreferencesTest, ValuesOfKindsTheAppDoesNotWriteSurviveOtherWrites) {
    // The store writes the file as a whole, so values it has no use for, nested ones included,
    // must be carried along or the first save would erase them.
    storeFile(R"({"zoom": 1.5, "window": {"left": 1}, "first_launch": true})");
    detach(saveFirstLaunch());
    advance(PreferenceStore::kWriteDelay);
    EXPECT_EQ(storedPreferences(),
              json({{"zoom", 1.5}, {"window", {{"left", 1}}}, {"first_launch", false}}));
}

// A keyboard selection and the key under which its favourite styles must be stored. No selection
// and a selection with an empty serial number are different cases with different keys.
struct SuffixCase {
    const char* name;
    std::optional<SelectedInstrument> selected;
    const char* styleFavouritesKey;
};
// GoogleTest finds this by its name and prints the case by it in messages, instead of dumping the
// bytes of the struct.
void PrintTo(const SuffixCase& suffix, std::ostream* out) { *out << suffix.name; }

class PreferenceSuffixTest : public PreferencesTest,
                             public ::testing::WithParamInterface<SuffixCase> {};

TEST_P(PreferenceSuffixTest, PerKeyboardListsLiveUnderTheSelectedKeyboardsKey) {
    const auto selected = GetParam().selected;
    // The key is built from whatever this reader returns when a list is read or saved. The lambda
    // holds its own copy of the selection.
    setSelectedKeyboardReader([selected] { return selected; });

    detach(saveSharedStringListData("style_favorite_list_", {"P-100", "P-200"}));
    detach(saveSharedStringListData("my_keyboards", {"{}"}));
    advance(PreferenceStore::kWriteDelay);

    // For qt52 with serial A1B2C3 the key is the stem, then the model name, an underscore and the
    // serial: style_favorite_list_ZRD-QT52_A1B2C3.
    EXPECT_EQ(storedPreferences(), json({{GetParam().styleFavouritesKey, {"P-100", "P-200"}},
                                         {"my_keyboards", {"{}"}}}))
        << "a key outside the per-keyboard stems takes no suffix";
    EXPECT_EQ(valueOf(getSharedStringListData("style_favorite_list_")),
              StringList({"P-100", "P-200"}));

    // Another keyboard sees lists of its own.
    setSelectedKeyboardReader([] { return SelectedInstrument{Instruments::corvane2, "990"}; });
    // Empty also when the first list was saved without a selection: the list under the bare stem
    // is not a fallback for a keyboard that has none.
    EXPECT_EQ(valueOf(getSharedStringListData("style_favorite_list_")), StringList());
}

// The underscore stays even when the serial number is empty, so that selection does not share its
// lists with the case where nothing is selected.
INSTANTIATE_TEST_SUITE_P(
    Keyboards, PreferenceSuffixTest,
    ::testing::Values(
        SuffixCase{"NoneSelected", std::nullopt, "style_favorite_list_"},
        SuffixCase{"WithSerialNumber", SelectedInstrument{Instruments::qt52, "A1B2C3"},
                   "style_favorite_list_ZRD-QT52_A1B2C3"},
        SuffixCase{"LegacySelectionWithoutSerialNumber", SelectedInstrument{Instruments::qt52, ""},
                   "style_favorite_list_ZRD-QT52_"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesTest, EveryStemOfTheListTakesTheSuffix) {
    setSelectedKeyboardReader([] { return SelectedInstrument{Instruments::qt52, "7"}; });
    for (const auto stem : saveForEachModels) {
        // Returns the suffix alone, which the caller appends to the stem.
        EXPECT_EQ(valueOf(getModelNameOrSpace(std::string(stem))), "ZRD-QT52_7") << stem;
    }
    // The stems end in an underscore and are compared in full, so the same name without it gets no
    // suffix and would be stored for all keyboards together.
    EXPECT_EQ(valueOf(getModelNameOrSpace("style_favorite_list")), "") << "not a stem";
}

TEST_F(PreferencesTest, SavesLogTheirEventsAndStore) {
    // Collection has to be running before the saves, since the test reads the events they log.
    ASSERT_TRUE(analytics().start(false, {}));
    detach(saveSelectedRegions({"Europe", "Asia"}));
    detach(saveSelectedCategories({}));
    detach(saveSelectedAppearance(Brightness::light));
    detach(saveSelectedCountry("GERMANY"));

    // The list is joined with commas for the event, in the order given, while the store keeps it
    // as a list.
    EXPECT_EQ(eventsNamed("saveSelectedRegions"),
              (std::vector<json>{json{{"SelectedRegions", "Europe,Asia"}}}));
    // An empty selection is logged too, with an empty text.
    EXPECT_EQ(eventsNamed("saveSelectedCategories"),
              (std::vector<json>{json{{"SelectedCategories", ""}}}));
    // The event carries the name of the appearance, while the file holds its index.
    EXPECT_EQ(eventsNamed("saveSelectedAppearance"),
              (std::vector<json>{json{{"SelectedAppearance", "light"}}}));
    EXPECT_EQ(eventsNamed("saveSelectedCountry"),
              (std::vector<json>{json{{"SelectedCountry", "GERMANY"}}}));
    EXPECT_EQ(valueOf(getSelectedRegions()), StringList({"Europe", "Asia"}));
    EXPECT_EQ(valueOf(getSelectedAppearance()), Brightness::light);
}

TEST_F(PreferencesTest, ValuesAreStoredAlsoWithAnalyticsOff) {
    ASSERT_TRUE(analytics().start(/*collectionDisabled=*/true, {}));
    detach(saveSelectedCountry("FRANCE"));
    // With collection off no event is recorded, yet the value is stored: saving must not depend on
    // analytics.
    EXPECT_TRUE(recordedEvents().empty());
    EXPECT_EQ(valueOf(getSelectedCountry()), "FRANCE");
}

TEST_F(PreferencesTest, SwitchingDataSendingOffStopsAnalyticsAtOnce) {
    ASSERT_TRUE(analytics().start(false, {}));
    detach(saveDataSend(true));
    EXPECT_TRUE(analytics().isCollecting());
    // Saving the switch also acts on the running analytics, within the call. If only the value
    // were stored, collection would go on until the next start.
    detach(saveDataSend(false));
    EXPECT_FALSE(analytics().isCollecting());
    EXPECT_FALSE(valueOf(getDataSend()));
}

TEST_F(PreferencesTest, ABurstOfChangesReachesTheFileInOneWriteAfterTheDelay) {
    // Fifty saves without any time passing in between, so they all fall within one delay. The last
    // one, 49, is the value that has to survive.
    for (int x = 0; x < 50; ++x) {
        detach(saveSharedStringData("previous_window_rect", json({{"left", x}}).dump()));
    }
    // One millisecond short of the delay nothing may have been written, and the missing
    // millisecond then brings the file. The two checks together pin the delay to its exact length.
    advance(PreferenceStore::kWriteDelay - std::chrono::milliseconds(1));
    EXPECT_FALSE(QFile::exists(PreferenceStore::defaultPath()));
    EXPECT_EQ(valueOf(getSharedStringData("previous_window_rect")), R"({"left":49})")
        << "memory has the change at once";
    advance(std::chrono::milliseconds(1));
    // The saved text is itself JSON, but it is stored as a string and not as a nested object.
    EXPECT_EQ(storedPreferences(), json({{"previous_window_rect", R"({"left":49})"}}));
    EXPECT_FALSE(PreferenceStore::instance()->hasPendingChanges());
}

class UnreadablePreferencesTest : public PreferencesTest,
                                  public ::testing::WithParamInterface<const char*> {};

// The first getter opens the store, and the opening moves the file aside. The notice therefore has
// to be taken after that call, as before it there is none.
TEST_P(UnreadablePreferencesTest, IsMovedAsideAndTheDefaultsAreUsedAndSaved) {
    const QByteArray original(GetParam());
    storeFile(original);
    const QString aside = PreferenceStore::defaultPath() + ".unreadable";

    EXPECT_TRUE(valueOf(getFirstLaunch()));
    const auto notice = PreferenceStore::takeNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->kind, PreferenceNotice::Kind::reset);
    EXPECT_EQ(notice->path, aside);
    EXPECT_FALSE(PreferenceStore::takeNotice().has_value()) << "told once";
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The bytes must be the same as before, so that a person can still recover values by hand.
    EXPECT_EQ(kept.readAll(), original);

    valueOf(saveFirstLaunch());
    advance(PreferenceStore::kWriteDelay);
    EXPECT_EQ(storedPreferences(), json({{"first_launch", false}}));
    // Reopening proves that the new file is readable: the saved value is back and no new notice is
    // raised.
    EXPECT_EQ(reopened()->get<bool>(preference_keys::firstLaunch), false);
    EXPECT_FALSE(PreferenceStore::takeNotice().has_value());
}

// Among the cases are JSON cut off in the middle, valid JSON that is not an object, bytes in front
// of the object that JSON does not allow, and an object in which one of the App's keys holds the
// wrong kind.
INSTANTIATE_TEST_SUITE_P(Files, UnreadablePreferencesTest,
                         ::testing::Values("{\"first_launch\": fal", "[\"first_launch\"]", "",
                                           "\xff\xfe{}", "{\"first_launch\": \"no\"}"));

TEST_F(PreferencesTest, AnEarlierUnreadableFileIsNotOverwrittenByTheNext) {
    storeFile("first");
    // Called for its effect: opening the store moves the first file out of the way, so the second
    // can be put in its place.
    PreferenceStore::instance();
    storeFile("second");
    reopened();
    // The name for the first file is taken, so the second gets a number. Reusing the name would
    // destroy what was kept before.
    EXPECT_EQ(PreferenceStore::takeNotice()->path, PreferenceStore::defaultPath() + ".unreadable-2");
    QFile first(PreferenceStore::defaultPath() + ".unreadable");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "first");
}

TEST_F(PreferencesTest, AReadOnlyFileIsReadAndNeverWritten) {
    const QByteArray original = R"({"first_launch": false, "selectedCountry": "JAPAN"})";
    storeFile(original);
    // Leaves the owner only the right to read, which is what the store must notice on opening.
    QFile::setPermissions(PreferenceStore::defaultPath(), QFileDevice::ReadOwner);

    EXPECT_FALSE(valueOf(getFirstLaunch()));
    const auto notice = PreferenceStore::takeNotice();
    ASSERT_TRUE(notice.has_value());
    // Unlike an unreadable file, this one stays where it is: the notice gives its own path, and
    // its values are in use.
    EXPECT_EQ(notice->kind, PreferenceNotice::Kind::notKept);
    EXPECT_EQ(notice->path, PreferenceStore::defaultPath());

    valueOf(saveSelectedCountry("FRANCE"));
    advance(PreferenceStore::kWriteDelay);
    EXPECT_EQ(valueOf(getSelectedCountry()), "FRANCE") << "the change lasts while the App runs";
    PreferenceStore::closeInstance();
    // Read after the delay has passed and after the store has been closed, so neither of the two
    // wrote the change.
    EXPECT_EQ(fileContent(), original);
}

// Cuts every write of this process short after `bytes` bytes of a file while it lives, as a full
// disk or a crash in the middle of a write would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process when a write goes past the limit. When it is
        // ignored, the write fails with an error that the store can handle. It is set before the
        // limit is lowered, so there is no moment without it.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without special rights.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in the opposite order: the limit is lifted first, then the handler comes back, so no
    // write can meet the limit with the default action in place.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    // Both settings belong to the whole process and not to this object, so the earlier ones are
    // kept here to be put back.
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(PreferencesTest, AWriteCutShortBeforeTheRenameLeavesTheOldFileWhole) {
    detach(saveSelectedCountry("JAPAN"));
    // flush() writes at once instead of after the delay, which leaves a complete file as the old
    // state to compare with.
    ASSERT_TRUE(PreferenceStore::instance()->flush());
    const QByteArray before = fileContent();

    // 200 texts of six characters are at least 1200 bytes, far more than the old file plus 16
    // bytes can take. The write thus starts and then breaks off.
    detach(saveStringList("already_read_articles", StringList(200, "123456")));
    {
        // The inner block ends the limit before the checks that follow and before the next write,
        // which needs the room.
        FileSizeLimit limit(before.size() + 16);
        EXPECT_FALSE(PreferenceStore::instance()->flush());
    }
    EXPECT_EQ(fileContent(), before);
    // The new content goes to a separate file that would replace the old one at the end, so a
    // failed write has to clear that file away too.
    EXPECT_EQ(QDir(QFileInfo(PreferenceStore::defaultPath()).path()).entryList(QDir::Files),
              QStringList({"preferences.json"}))
        << "no half-written file is left beside it";
    // The changes still count as unwritten. If the failed flush cleared this mark, they would stay
    // in memory and be lost at the end of the run.
    EXPECT_TRUE(PreferenceStore::instance()->hasPendingChanges());

    // The next write, with room again, brings the file up to date.
    advance(PreferenceStore::kWriteDelay);
    // No save was made since the failed flush, so the pending changes were written again by
    // themselves.
    EXPECT_EQ(storedPreferences().at("already_read_articles").size(), 200u);
}

}  // namespace
}  // namespace app::services
