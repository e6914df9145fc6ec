// The install and preview histories: adding and storing under the keyboard's keys, loading with
// undecodable texts left out, grouping by local day, the rows of the history page and the
// mapping onto the catalogue loaded from the local content server.

#include "app/services/history_lists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "app/services/testing/content_server_test.h"
#include "app/services/tests/services_test_support.h"

namespace app::services {
namespace {

using namespace std::chrono;
using model::ContentType;
using model::DateTime;
using model::InstalledHistoryItem;
using model::InstallNowParams;
using model::InstallQueueParams;
using model::PreviewedHistoryItem;

// Central European time: an hour ahead of UTC in winter.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Whole days and minutes are widened to microseconds, the resolution of DateTime, so nothing is
// rounded.
DateTime utcAt(sys_days day, minutes timeOfDay) {
    return DateTime::utc(time_point_cast<microseconds>(day) + timeOfDay);
}

InstalledHistoryItem now(DateTime time, ContentType type, std::string id) {
    return InstallNowParams{.dateTime = time, .type = type, .productId = std::move(id)};
}

// The song list is always empty and the directory name fixed, so two queue installs compare equal
// when their time and the other id lists do.
InstalledHistoryItem queue(DateTime time, StringList styles, StringList voices = {},
                           StringList multipads = {}) {
    return InstallQueueParams{.dateTime = time,
                              .dirName = "MyQueue",
                              .styleIdList = std::move(styles),
                              .voiceIdList = std::move(voices),
                              .multipadIdList = std::move(multipads),
                              .songIdList = {}};
}

using testing::idsOf;

class HistoryListsTest : public testing::ContentServerTest {
protected:
    // Grouping goes by local days, so the zone is fixed for each test. tzset() makes the C library
    // take over the changed variable; the old value is kept for the destructor.
    HistoryListsTest() {
        if (const char* zone = std::getenv("TZ")) savedZone_ = zone;
        setenv("TZ", kZone, 1);
        tzset();
    }
    ~HistoryListsTest() override {
        if (savedZone_) {
            setenv("TZ", savedZone_->c_str(), 1);
        } else {
            // A variable that was not set before is removed again, since an empty TZ does not mean
            // the same as an absent one.
            unsetenv("TZ");
        }
        tzset();
    }

    // The style catalogue of both models without a keyboard: S100 to S104.
    std::shared_ptr<StyleContentsList> styles() {
        auto catalogue = container.notifier(allStyleListProvider);
        // Awaited, so the catalogue is filled before a test maps history items onto it.
        await(
            catalogue->fetchContentsList({model::Instruments::corvane2, model::Instruments::qt52}));
        return catalogue;
    }

    // The stored list under `key`, after the write delay.
    nlohmann::json stored(const std::string& key) {
        advance(PreferenceStore::kWriteDelay);
        const auto preferences = storedPreferences();
        return preferences.is_object() && preferences.contains(key) ? preferences[key] : nullptr;
    }

    // Every add of `notifier` carries this time.
    template <class N>
    void fixTime(N& notifier, DateTime time) {
        // The clock is replaced, not advanced: adds after this call carry the new time, while
        // earlier entries keep theirs.
        notifier.setWallClock([time] { return time; });
    }

private:
    std::optional<std::string> savedZone_;
};

TEST_F(HistoryListsTest, TwoPreviewsOfOneItemOnOneDayAreTwoEntriesOfOneDayAndOneItem) {
    const auto catalogue = styles();
    auto previews = container.notifier(stylePreviewHistoryListProvider);
    fixTime(*previews, utcAt(2026y / 3 / 2, 9h));
    previews->addHistory("S102");
    fixTime(*previews, utcAt(2026y / 3 / 2, 11h));
    previews->addHistory("S100");
    fixTime(*previews, utcAt(2026y / 3 / 2, 15h));
    previews->addHistory("S102");

    ASSERT_EQ(previews->state().size(), 3u);
    // Grouping does not merge repeated previews: the day holds all three items, S102 twice.
    const auto days = PreviewedHistoryListNotifier::groupingSameDay(previews->state());
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].day, 2026y / 3 / 2);
    EXPECT_EQ(days[0].items, previews->state());
    // Once each, in the order of the latest preview; the entries are the catalogue's.
    const auto entries =
        PreviewedHistoryListNotifier::itemToContentsData(previews->state(), *catalogue);
    // S102 was previewed last, at 15:00 UTC, and so comes before S100 from 11:00; its preview from
    // 9:00 adds no second entry.
    EXPECT_EQ(idsOf(entries), (StringList{"S102", "S100"}));
    EXPECT_EQ(entries[0], catalogue->getData("S102"));
}

TEST_F(HistoryListsTest, HalfPastElevenAndHalfPastMidnightLocalAreTwoDaysLaterFirst) {
    // 23:30 and 00:30 local time are 22:30 and 23:30 of one UTC day.
    const auto late = now(utcAt(2026y / 1 / 14, 22h + 30min), ContentType::style, "S100");
    // In spite of its name this is the later instant: half past midnight on the 15th, local time.
    const auto early = now(utcAt(2026y / 1 / 14, 23h + 30min), ContentType::style, "S101");
    // The items go in with the older one first, and the days come out with the newest first.
    const auto days = InstalledHistoryListNotifier::groupingSameDay({late, early});
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].day, 2026y / 1 / 15);
    EXPECT_EQ(days[0].items, std::vector{early});
    EXPECT_EQ(days[1].day, 2026y / 1 / 14);
    EXPECT_EQ(days[1].items, std::vector{late});
}

TEST_F(HistoryListsTest, ADayOfThreeSingleInstallsAndTwoQueueInstallsGivesThreeRows) {
    const auto day = 2026y / 2 / 10;
    const std::vector<InstalledHistoryItem> items = {
        now(utcAt(day, 8h), ContentType::style, "S100"),
        queue(utcAt(day, 9h), {"S101", "S102"}, {"V1"}),
        now(utcAt(day, 10h), ContentType::style, "S103"),
        queue(utcAt(day, 11h), {"S104"}),
        now(utcAt(day, 12h), ContentType::style, "S100"),
        now(utcAt(2026y / 2 / 9, 12h), ContentType::voice, "V2"),
    };
    // The three single installs of the day share one row, and each queue install has a row of its
    // own, which makes three. The voice V2 is of another type, so the day before gives no row.
    const auto rows = InstalledHistoryListNotifier::createListItems(ContentType::style, items);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) EXPECT_EQ(row.day, day);
    // The row keeps the items in stored order, including the second install of S100 at 12:00.
    EXPECT_EQ(rows[0].items, (std::vector{items[0], items[2], items[4]}));
    // The queue install shows reduced to its styles.
    EXPECT_EQ(rows[1].items, std::vector{queue(utcAt(day, 9h), {"S101", "S102"})});
    EXPECT_EQ(rows[2].items, std::vector{items[3]});

    // For voices the first queue install shows reduced to its voice; the day before follows.
    const auto voiceRows = InstalledHistoryListNotifier::createListItems(ContentType::voice, items);
    ASSERT_EQ(voiceRows.size(), 2u);
    EXPECT_EQ(voiceRows[0].items, std::vector{queue(utcAt(day, 9h), {}, {"V1"})});
    // V2 is the only single voice install; its row belongs to the 9th and comes after the newer
    // day.
    EXPECT_EQ(voiceRows[1].day, 2026y / 2 / 9);
    EXPECT_TRUE(
        InstalledHistoryListNotifier::createListItems(ContentType::multipad, items).empty());
}

TEST_F(HistoryListsTest, FilteringForPacksFailsOnAQueueInstall) {
    const auto time = utcAt(2026y / 2 / 10, 8h);
    // A single install has one type, which simply does not match, so it is filtered out without an
    // error. A queue install has a list for each type but none for packs, and asking for it
    // throws.
    EXPECT_TRUE(InstalledHistoryListNotifier::filteringFromType(
                    ContentType::pack, {now(time, ContentType::style, "S100")})
                    .empty());
    try {
        InstalledHistoryListNotifier::filteringFromType(ContentType::pack, {queue(time, {"S100"})});
        // Without this the test would pass if nothing was thrown.
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "invalid type");
    }
}

TEST_F(HistoryListsTest, InstallsMapOntoTheCatalogueLatestFirstSkippingVanishedItems) {
    const auto catalogue = styles();
    const std::vector<InstalledHistoryItem> items = {
        now(utcAt(2026y / 2 / 1, 8h), ContentType::style, "S100"),
        queue(utcAt(2026y / 2 / 2, 8h), {"S101", "S999", "S102"}),
        now(utcAt(2026y / 2 / 3, 8h), ContentType::style, "S103"),
        now(utcAt(2026y / 2 / 4, 8h), ContentType::style, "S100"),
        now(utcAt(2026y / 2 / 5, 8h), ContentType::style, "S998"),
    };
    // Latest first, S998 has no entry and is skipped, then S100 of the 4th and S103 follow. The
    // queue install adds S101 and S102 in its own order without S999. S100 of the 1st is already
    // listed and does not come again.
    EXPECT_EQ(idsOf(InstalledHistoryListNotifier::itemToContentsData(ContentType::style, items,
                                                                     *catalogue)),
              (StringList{"S100", "S103", "S101", "S102"}));
    EXPECT_THROW(
        InstalledHistoryListNotifier::itemToContentsData(ContentType::pack, items, *catalogue),
        std::invalid_argument);
}

TEST_F(HistoryListsTest, AddsStoreTheWholeListAsJsonTextsUnderTheKeyboardsKey) {
    auto history = container.notifier(installedHistoryListProvider);
    // The value passed is the instant 09:00 UTC marked as local time, not a local clock reading.
    // That is why the stored text says 09:00Z although the zone is an hour ahead.
    fixTime(*history,
            DateTime::local(time_point_cast<microseconds>(sys_days(2026y / 2 / 10)) + 9h));
    history->addHistoryFromInstallNow(ContentType::voice, "V1");
    // The id lists go in as styles, voices, multipads and songs, so M7 must turn up in the
    // multipad list.
    history->addHistoryFromInstallQueue("Gig", {"S100"}, {}, {"M7"}, {});
    // The time is stored in UTC.
    const auto texts = stored("history_installed_list_");
    ASSERT_TRUE(texts.is_array()) << texts;
    ASSERT_EQ(texts.size(), 2u);
    // The stored list is an array of strings, each holding a JSON document, so every element has
    // to be parsed a second time.
    const auto first = model::Json::parse(texts[0].get<std::string>());
    EXPECT_EQ(first["date_time"], "2026-02-10T09:00:00.000Z");
    EXPECT_EQ(first["product_id"], "V1");
    // This field tells a single install from a queue install when the text is decoded.
    EXPECT_EQ(first["runtimeType"], "installNowParams");
    EXPECT_EQ(model::Json::parse(texts[1].get<std::string>())["multipad_id_list"],
              model::Json::array({"M7"}));

    // A selected keyboard has lists of its own; the bare stem keeps the first.
    setSelectedKeyboardReader([] {
        // The reader is replaced in mid-test: loads and adds from here on use keys that end in
        // model and serial.
        return std::optional(model::SelectedInstrument{model::Instruments::qt52, "ABC123"});
    });
    auto voices = container.notifier(voicePreviewHistoryListProvider);
    await(voices->loadHistoryList());
    EXPECT_TRUE(voices->state().empty());
    voices->addHistory("V3");
    EXPECT_EQ(stored("history_preview_voice_list_ZRD-QT52_ABC123").size(), 1u);
    // The same notifier loads again, now under the keyboard's key where nothing is stored, so its
    // two entries leave the state but not the store.
    await(history->loadHistoryList());
    EXPECT_TRUE(history->state().empty());
    EXPECT_EQ(stored("history_installed_list_").size(), 2u);
}

TEST_F(HistoryListsTest, AnUndecodableStoredTextIsSkippedOnLoadAndGoneAfterTheNextAdd) {
    // Made with the encoder itself, so the text can later be compared character by character.
    const auto good = PreviewedHistoryItem{utcAt(2026y / 2 / 10, 8h), "G1"}.toJson().dump();
    // Besides the good text there is one that is no JSON, one that is an array instead of an
    // object, and an object without a time.
    await(saveSharedStringListData("history_preview_song_list_",
                                   {"not json", good, R"(["G2"])", R"({"product_id": "G3"})"}));
    auto songs = container.notifier(songPreviewHistoryListProvider);
    await(songs->loadHistoryList());
    ASSERT_EQ(songs->state().size(), 1u);
    EXPECT_EQ(songs->state()[0].productId, "G1");
    // Still stored until the next add writes the list.
    EXPECT_EQ(stored("history_preview_song_list_").size(), 4u);

    songs->addHistory("G2");
    const auto texts = stored("history_preview_song_list_");
    // The add writes what the load kept plus the new item: the good text and G2. The three
    // undecodable texts are gone.
    ASSERT_EQ(texts.size(), 2u);
    // Decoding an entry and encoding it again gives the same text, so old entries do not change
    // when the list is rewritten.
    EXPECT_EQ(texts[0], good);
}

}  // namespace
}  // namespace app::services
