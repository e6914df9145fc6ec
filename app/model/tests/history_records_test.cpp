// History records and the dates they carry. Every test sets the time zone it relies on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/model/history_records.h"

namespace app::model {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Runs the test in a fixed zone: Central European time, two hours ahead of UTC in May. The
// process's zone is put back afterwards.
class InTimeZone : public ::testing::Test {
protected:
    void SetUp() override { setZone("CET-1CEST,M3.5.0,M10.5.0/3"); }
    void TearDown() override {
        if (saved_) {
            setZone(*saved_);
        } else {
            unsetenv("TZ");
            tzset();
        }
    }
    static void setZone(const std::string& zone) {
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }

private:
    std::optional<std::string> saved_ =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

DateTime::Instant at(sys_days day, microseconds timeOfDay) {
    return time_point_cast<microseconds>(day) + timeOfDay;
}

const DateTime may8At0930125 = DateTime::utc(at(2024y / 5 / 8, 9h + 30min + 125ms));

// --- dates -----------------------------------------------------------------------------------

struct DateTextCase {
    const char* name;
    const char* text;
    std::optional<DateTime> time;  // none: refused
};

class DateTexts : public InTimeZone, public ::testing::WithParamInterface<DateTextCase> {};

TEST_P(DateTexts, ReadAsIso8601) {
    EXPECT_EQ(DateTime::parse(GetParam().text), GetParam().time) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DateTexts,
    ::testing::Values(
        DateTextCase{"Utc", "2024-05-08T09:30:00.125Z", may8At0930125},
        DateTextCase{"UtcWithMicroseconds", "2024-05-08T09:30:00.125250Z",
                     DateTime::utc(at(2024y / 5 / 8, 9h + 30min + 125250us))},
        DateTextCase{"OffsetGivesUtc", "2024-05-08T11:30:00.125+02:00", may8At0930125},
        DateTextCase{"NegativeOffsetWithoutColon", "2024-05-08T05:00:00.125-0430", may8At0930125},
        DateTextCase{"BasicForm", "20240508T093000.125Z", may8At0930125},
        DateTextCase{"SpaceSeparatorAndCommaFraction", "2024-05-08 09:30:00,125Z", may8At0930125},
        DateTextCase{"DigitsBeyondMicrosecondsDropped", "2024-05-08T09:30:00.1252509Z",
                     DateTime::utc(at(2024y / 5 / 8, 9h + 30min + 125250us))},
        DateTextCase{"NoZoneIsLocal", "2024-05-08T11:30:00.125",
                     DateTime::local(may8At0930125.instant())},
        DateTextCase{"DateAloneIsLocalMidnight", "2024-05-08",
                     DateTime::local(at(2024y / 5 / 7, 22h))},
        DateTextCase{"ImpossibleDay", "2024-02-30T00:00:00Z", std::nullopt},
        DateTextCase{"HourTwentyFour", "2024-05-08T24:00:00Z", std::nullopt},
        DateTextCase{"MonthThirteen", "2024-13-01", std::nullopt},
        DateTextCase{"FractionWithoutDigits", "2024-05-08T09:30:00.Z", std::nullopt},
        DateTextCase{"TrailingText", "2024-05-08T09:30:00Z now", std::nullopt},
        DateTextCase{"ShortOffset", "2024-05-08T09:30:00+2", std::nullopt},
        DateTextCase{"Empty", "", std::nullopt}, DateTextCase{"Words", "yesterday", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST_F(InTimeZone, DatesWriteMicrosecondsOnlyWhenTheyAreNotZero) {
    EXPECT_EQ(may8At0930125.toIso8601(), "2024-05-08T09:30:00.125Z");
    EXPECT_EQ(DateTime::utc(at(2024y / 5 / 8, 9h + 30min + 125250us)).toIso8601(),
              "2024-05-08T09:30:00.125250Z");
    EXPECT_EQ(DateTime::utc(at(2024y / 5 / 8, 0us)).toIso8601(), "2024-05-08T00:00:00.000Z");
    EXPECT_EQ(DateTime::utc(at(10000y / 1 / 1, 0us)).toIso8601(), "+010000-01-01T00:00:00.000Z");
}

TEST_F(InTimeZone, InstallsAtHalfPastElevenAndHalfPastMidnightLocalTime) {
    const auto lateEvening = InstalledHistoryItem::fromJson(Json::parse(
        R"({"date_time":"2024-05-08T23:30:00.000","type":0,"product_id":"S1","runtimeType":"installNowParams"})"));
    const auto afterMidnight = InstalledHistoryItem::fromJson(Json::parse(
        R"({"date_time":"2024-05-09T00:30:00.000","type":0,"product_id":"S2","runtimeType":"installNowParams"})"));
    ASSERT_TRUE(lateEvening && afterMidnight);
    const auto dateOf = [](const InstalledHistoryItem& item) {
        return item.when([](const DateTime& time, auto&&...) { return time; },
                         [](const DateTime& time, auto&&...) { return time; });
    };
    const DateTime evening = dateOf(*lateEvening);
    const DateTime midnight = dateOf(*afterMidnight);

    // Both fall on 8 May in UTC, an hour apart, and stay local times written as read.
    EXPECT_FALSE(evening.isUtc());
    EXPECT_EQ(evening.instant(), at(2024y / 5 / 8, 21h + 30min));
    EXPECT_EQ(midnight.instant(), at(2024y / 5 / 8, 22h + 30min));
    EXPECT_EQ(evening.toUtc().toIso8601(), "2024-05-08T21:30:00.000Z");
    EXPECT_EQ(lateEvening->toJson()["date_time"], "2024-05-08T23:30:00.000");
    EXPECT_EQ(afterMidnight->toJson()["date_time"], "2024-05-09T00:30:00.000");

    // A UTC entry made at 22:30 is half past midnight of 9 May on this clock.
    EXPECT_EQ(DateTime::utc(at(2024y / 5 / 8, 22h + 30min)).toLocal().toIso8601(),
              "2024-05-09T00:30:00.000");
}

TEST_F(InTimeZone, ADateWithoutZoneIsUnequalToTheSameClockTimeInUtc) {
    setZone("UTC0");  // the same clock time is then the same instant, too
    const auto local = PreviewedHistoryItem::fromJson(
        Json::parse(R"({"date_time":"2024-05-08T09:30:00.125","product_id":"S1"})"));
    const auto utc = PreviewedHistoryItem::fromJson(
        Json::parse(R"({"date_time":"2024-05-08T09:30:00.125Z","product_id":"S1"})"));
    ASSERT_TRUE(local && utc);
    EXPECT_EQ(local->dateTime.instant(), utc->dateTime.instant());
    EXPECT_NE(*local, *utc);
    EXPECT_EQ(*utc, (PreviewedHistoryItem{may8At0930125, "S1"}));
}

// --- history records -------------------------------------------------------------------------

TEST_F(InTimeZone, AnInstallNowEntryIsWrittenWithItsKindLast) {
    const InstalledHistoryItem item(InstallNowParams{may8At0930125, ContentType::voice, "V1"});
    EXPECT_EQ(
        item.toJson().dump(),
        R"({"date_time":"2024-05-08T09:30:00.125Z","type":1,"product_id":"V1","runtimeType":"installNowParams"})");
    EXPECT_EQ(item.toString(),
              "InstalledHistoryItem.installNowParams(dateTime: 2024-05-08T09:30:00.125Z, type: "
              "ContentType.voice, productId: V1)");
}

TEST_F(InTimeZone, AQueueEntryWritesEmptyListsAsEmptyArrays) {
    const InstalledHistoryItem item(
        InstallQueueParams{may8At0930125, "Gig", {}, {"V1", "V2"}, {}, {}});
    EXPECT_EQ(
        item.toJson().dump(),
        R"({"date_time":"2024-05-08T09:30:00.125Z","dir_name":"Gig","style_id_list":[],"voice_id_list":["V1","V2"],"multipad_id_list":[],"song_id_list":[],"runtimeType":"installQueueParams"})");
    EXPECT_EQ(item.toString(),
              "InstalledHistoryItem.installQueueParams(dateTime: 2024-05-08T09:30:00.125Z, "
              "dirName: Gig, styleIdList: [], voiceIdList: [V1, V2], multipadIdList: [], "
              "songIdList: [])");
}

TEST(InstalledHistory, WhenCallsTheFunctionOfTheEntrysKind) {
    const InstalledHistoryItem now(InstallNowParams{may8At0930125, ContentType::song, "G1"});
    const InstalledHistoryItem queue(InstallQueueParams{may8At0930125, "Gig", {"S1"}, {}, {}, {}});
    const auto describe = [](const InstalledHistoryItem& item) {
        return item.when(
            [](const DateTime&, ContentType type, const std::string& productId) {
                return toString(type) + " " + productId;
            },
            [](const DateTime&, const std::string& dirName, const std::vector<std::string>& styles,
               const auto&, const auto&,
               const auto&) { return dirName + " " + std::to_string(styles.size()); });
    };
    EXPECT_EQ(describe(now), "ContentType.song G1");
    EXPECT_EQ(describe(queue), "Gig 1");
}

struct UnionCase {
    const char* name;
    const char* json;
    const char* message;
};

class InstalledHistoryUnion : public ::testing::TestWithParam<UnionCase> {};

TEST_P(InstalledHistoryUnion, AnUnknownKindIsAnErrorOfThatEntry) {
    const auto item = InstalledHistoryItem::fromJson(Json::parse(GetParam().json));
    ASSERT_FALSE(item);
    EXPECT_EQ(item.error().record, "InstalledHistoryItem");
    EXPECT_EQ(item.error().key, "runtimeType");
    EXPECT_EQ(item.error().message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InstalledHistoryUnion,
    ::testing::Values(
        UnionCase{
            "OtherKind",
            R"({"date_time":"2024-05-08T09:30:00Z","type":1,"product_id":"V1","runtimeType":"installLaterParams"})",
            R"(Invalid union type "installLaterParams"!)"},
        UnionCase{"NoKind", R"({"date_time":"2024-05-08T09:30:00Z","type":1,"product_id":"V1"})",
                  R"(Invalid union type "null"!)"},
        UnionCase{
            "KindNotText",
            R"({"date_time":"2024-05-08T09:30:00Z","type":1,"product_id":"V1","runtimeType":3})",
            R"(Invalid union type "3"!)"}),
    [](const auto& info) { return info.param.name; });

TEST(InstalledHistory, TheContentTypeIsOneOfTheFiveKinds) {
    Json json = Json::parse(
        R"({"date_time":"2024-05-08T09:30:00Z","type":4,"product_id":"P5","runtimeType":"installNowParams"})");
    const auto pack = InstalledHistoryItem::fromJson(json);
    ASSERT_TRUE(pack);
    EXPECT_EQ(std::get<InstallNowParams>(pack->params()).type, ContentType::pack);

    for (const int type : {7, 5, -1}) {
        json["type"] = type;
        const auto item = InstalledHistoryItem::fromJson(json);
        ASSERT_FALSE(item) << type;
        EXPECT_EQ(item.error().key, "type");
        EXPECT_EQ(item.error().record, "InstalledHistoryItem.installNowParams");
    }
}

TEST(InstalledHistory, AKindReadDirectlyNeedsNoKindKey) {
    const auto params = InstallNowParams::fromJson(
        Json::parse(R"({"date_time":"2024-05-08T09:30:00.125Z","type":1,"product_id":"V1"})"));
    ASSERT_TRUE(params);
    EXPECT_EQ(*params, (InstallNowParams{may8At0930125, ContentType::voice, "V1"}));
}

TEST(InstalledHistory, EqualEntriesHashAlikeAndKindsDiffer) {
    const InstalledHistoryItem a(InstallNowParams{may8At0930125, ContentType::voice, "V1"});
    const InstalledHistoryItem b(InstallNowParams{may8At0930125, ContentType::voice, "V1"});
    const InstalledHistoryItem local(
        InstallNowParams{may8At0930125.toLocal(), ContentType::voice, "V1"});
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<InstalledHistoryItem>{}(a), std::hash<InstalledHistoryItem>{}(b));
    EXPECT_NE(a, local);
    EXPECT_NE(a, InstalledHistoryItem(InstallQueueParams{may8At0930125, "V1", {}, {}, {}, {}}));
}

}  // namespace
}  // namespace app::model
