// The reading rules every record shares, checked over one complete object per record kind:
// round trips in key order, required and optional keys, wrong JSON kinds, equality and hash.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/model/history_records.h"
#include "app/model/instruments.h"
#include "app/model/keywords.h"
#include "app/model/responses.h"
#include "app/model/tests/record_fixtures.h"

namespace app::model {
namespace {

using namespace fixtures;

struct RecordKind {
    std::string name;
    Json complete;
    // Keys that may be missing or null, with what toJson then writes for them.
    std::map<std::string, Json> optionalKeys;
    // fromJson, then toJson.
    std::function<Decoded<Json>(const Json&)> readWrite;
    // Reads the object twice and checks that the two records are equal and hash alike.
    std::function<void(const Json&)> expectReadsEqual;
};

template <class R>
RecordKind kind(std::string name, Json complete, std::map<std::string, Json> optionalKeys = {}) {
    return {std::move(name), std::move(complete), std::move(optionalKeys),
            [](const Json& json) {
                return R::fromJson(json).map([](const R& r) { return r.toJson(); });
            },
            [](const Json& json) {
                const auto first = R::fromJson(json);
                const auto second = R::fromJson(json);
                ASSERT_TRUE(first && second);
                EXPECT_EQ(*first, *second);
                EXPECT_EQ(std::hash<R>{}(*first), std::hash<R>{}(*second));
            }};
}

Json object(std::initializer_list<std::pair<const char*, Json>> entries) {
    Json json = Json::object();
    for (const auto& [key, value] : entries) json[key] = value;
    return json;
}

const Json jsonNull = nullptr;

std::vector<RecordKind> recordKinds() {
    const std::map<std::string, Json> areas = {{"region", jsonNull}, {"continent", jsonNull}};
    auto with = [](std::map<std::string, Json> keys, std::map<std::string, Json> more) {
        keys.insert(more.begin(), more.end());
        return keys;
    };
    const auto detailAreas = with(areas, {{"unavailable_area", jsonNull}});
    std::map<std::string, Json> otherLanguages;
    for (const std::string group : {"title", "body", "url"}) {
        for (const char* language : articleLanguages) {
            if (std::string(language) != "en") otherLanguages[group + "_" + language] = jsonNull;
        }
    }
    const std::map<std::string, Json> noPackInfo = {{"pack_info", Json::array()}};
    std::map<std::string, Json> otherTitles;
    for (const auto& [key, value] : otherLanguages) {
        if (key.starts_with("title_")) otherTitles[key] = value;
    }

    return {
        kind<StyleMetaData>("StyleMetaData", styleMetaJson(), with(areas, {{"tempo", jsonNull}})),
        kind<VoiceMetaData>("VoiceMetaData", voiceMetaJson(), areas),
        kind<MultiPadMetaData>("MultiPadMetaData", multiPadMetaJson(), areas),
        kind<SongMetaData>("SongMetaData", songMetaJson()),
        kind<StyleDetailMetaData>("StyleDetailMetaData", styleDetailJson(),
                                  with(detailAreas, {{"tempo", jsonNull}})),
        kind<VoiceDetailMetaData>("VoiceDetailMetaData", voiceDetailJson(), detailAreas),
        kind<MultiPadDetailMetaData>("MultiPadDetailMetaData", multiPadDetailJson(), detailAreas),
        kind<SongDetailMetaData>("SongDetailMetaData", songDetailJson(),
                                 {{"unavailable_area", jsonNull}}),
        kind<PackMetaData>("PackMetaData", packMetaJson()),
        kind<PackDetailMetaData>("PackDetailMetaData", packDetailJson(),
                                 {{"unavailable_area", jsonNull}}),
        kind<PackItem>("PackItem", packItemJson(),
                       {{"preview_downloadfile", ""}, {"preview_a", ""}, {"preview_c", ""}}),
        kind<ArticleTitleData>("ArticleTitleData", articleTitleJson(), otherTitles),
        kind<ArticleDetailData>("ArticleDetailData", articleDetailJson(),
                                with(otherLanguages, {{"pack", jsonNull}, {"pack_id", jsonNull}})),
        kind<Keywords>("Keywords", object({{"country", {"Japan", "japan", "Latin America"}},
                                           {"tag", {"80s/90s", "80s/90s"}},
                                           {"beat", Json::array()},
                                           {"category", {"Pop", " Rock "}}})),
        kind<VoiceKeywords>("VoiceKeywords", object({{"country", {"Japan"}},
                                                     {"category", {"Piano"}},
                                                     {"subcategory", {"Grand"}},
                                                     {"type", {"S.Art"}}})),
        kind<MultiPadKeywords>("MultiPadKeywords", object({{"country", {"USA"}},
                                                           {"beat", {"4/4"}},
                                                           {"category", {"Funk"}},
                                                           {"type", {"Loop"}}})),
        kind<SongKeywords>("SongKeywords", object({{"country", {"France", "Spain"}}})),
        kind<StyleResponse>("StyleResponse", pageJson(Json::array({styleMetaJson()}))),
        kind<VoiceResponse>("VoiceResponse", pageJson(Json::array({voiceMetaJson()}), 120)),
        kind<MultiPadResponse>("MultiPadResponse", pageJson(Json::array({multiPadMetaJson()}))),
        kind<SongResponse>("SongResponse", pageJson(Json::array({songMetaJson()}))),
        kind<StyleInfoResponse>("StyleInfoResponse", infoJson(styleDetailJson()), noPackInfo),
        kind<VoiceInfoResponse>("VoiceInfoResponse", infoJson(voiceDetailJson()), noPackInfo),
        kind<MultiPadInfoResponse>("MultiPadInfoResponse", infoJson(multiPadDetailJson()),
                                   noPackInfo),
        kind<SongInfoResponse>("SongInfoResponse", infoJson(songDetailJson()), noPackInfo),
        kind<PackInfoResponse>("PackInfoResponse", packInfoJson()),
        kind<ArticleTitleResponse>("ArticleTitleResponse",
                                   object({{"results", Json::array({articleTitleJson()})}})),
        kind<ArticleDetailResponse>("ArticleDetailResponse",
                                    object({{"results", Json::array({articleDetailJson()})}})),
        kind<InstalledHistoryItem>("InstallNowParams",
                                   object({{"date_time", "2024-05-08T09:30:00.125Z"},
                                           {"type", 1},
                                           {"product_id", "V1"},
                                           {"runtimeType", "installNowParams"}})),
        kind<InstalledHistoryItem>("InstallQueueParams",
                                   object({{"date_time", "2024-05-08T09:30:00.125250Z"},
                                           {"dir_name", "Gig"},
                                           {"style_id_list", {"S1", "S2"}},
                                           {"voice_id_list", Json::array()},
                                           {"multipad_id_list", {"M7"}},
                                           {"song_id_list", {"G1"}},
                                           {"runtimeType", "installQueueParams"}})),
        kind<PreviewedHistoryItem>(
            "PreviewedHistoryItem",
            object({{"date_time", "2024-05-08T09:30:00.000Z"}, {"product_id", "S100"}})),
        kind<SelectedInstrumentData>(
            "SelectedInstrumentData",
            object({{"instrument", "corvane2"}, {"serialNumber", "SN-0042"}})),
        kind<MyKeyboardItem>("MyKeyboardItem",
                             object({{"instrument", object({{"modelName", "ZRD-QT32"}})},
                                     {"user_defined_name", "Stage left"},
                                     {"serial_number", "SN-0042"}})),
    };
}

// Values of other JSON kinds than the one the complete object holds at a key.
std::vector<Json> wrongKindsFor(const Json& value) {
    if (value.is_string()) return {5, true, Json::array({"x"}), Json::object()};
    if (value.is_number_integer()) {
        // 2^63 is past the signed 64-bit range.
        return {"12", Json::parse("12.0"), Json::parse("1e3"), Json::parse("9223372036854775808"),
                true, Json::array({1})};
    }
    if (value.is_boolean()) return {"true", 1, Json::array()};
    if (value.is_object()) return {"x", Json::array(), 3};
    if (value.is_array()) {
        // A list of texts gets a number element, a list of records a text element.
        const bool ofObjects = !value.empty() && value.front().is_object();
        return {"x", Json::object(), Json::array({ofObjects ? Json("x") : Json(1)}),
                Json::array({nullptr})};
    }
    return {};
}

// Every test runs over all record kinds; a failure names the kind.
const std::vector<RecordKind>& allKinds() {
    static const std::vector<RecordKind> kinds = recordKinds();
    return kinds;
}

TEST(EveryRecord, CompleteObjectRoundTripsWithKeysInTableOrder) {
    for (const RecordKind& kind : allKinds()) {
        SCOPED_TRACE(kind.name);
        const auto written = kind.readWrite(kind.complete);
        ASSERT_TRUE(written) << written.error().describe();
        EXPECT_EQ(written->dump(), kind.complete.dump());
        const auto again = kind.readWrite(*written);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->dump(), kind.complete.dump());
    }
}

TEST(EveryRecord, ReadingTheSameObjectTwiceGivesEqualRecordsThatHashAlike) {
    for (const RecordKind& kind : allKinds()) {
        SCOPED_TRACE(kind.name);
        kind.expectReadsEqual(kind.complete);
    }
}

TEST(EveryRecord, RequiredKeyMissingOrNullFailsTheRecordNamingTheKey) {
    for (const RecordKind& kind : allKinds()) {
        for (const auto& [key, value] : kind.complete.items()) {
            if (kind.optionalKeys.contains(key)) continue;
            Json missing = kind.complete;
            missing.erase(key);
            Json null = kind.complete;
            null[key] = nullptr;
            for (const Json& json : {missing, null}) {
                SCOPED_TRACE(kind.name + " " + key + (json.contains(key) ? " null" : " missing"));
                const auto read = kind.readWrite(json);
                ASSERT_FALSE(read);
                EXPECT_EQ(read.error().key, key);
            }
        }
    }
}

TEST(EveryRecord, OptionalKeyMissingOrNullReadsAsAbsent) {
    for (const RecordKind& kind : allKinds()) {
        for (const auto& [key, writtenWhenAbsent] : kind.optionalKeys) {
            ASSERT_TRUE(kind.complete.contains(key)) << kind.name << " " << key;
            Json missing = kind.complete;
            missing.erase(key);
            Json null = kind.complete;
            null[key] = nullptr;
            Json expected = kind.complete;
            expected[key] = writtenWhenAbsent;
            for (const Json& json : {missing, null}) {
                SCOPED_TRACE(kind.name + " " + key + (json.contains(key) ? " null" : " missing"));
                const auto written = kind.readWrite(json);
                ASSERT_TRUE(written) << written.error().describe();
                EXPECT_EQ(written->dump(), expected.dump());
            }
        }
    }
}

TEST(EveryRecord, AValueOfAnotherJsonKindFailsTheRecordNamingTheKey) {
    for (const RecordKind& kind : allKinds()) {
        for (const auto& [key, value] : kind.complete.items()) {
            for (const Json& wrong : wrongKindsFor(value)) {
                SCOPED_TRACE(kind.name + " " + key + " = " + wrong.dump());
                Json json = kind.complete;
                json[key] = wrong;
                const auto read = kind.readWrite(json);
                ASSERT_FALSE(read);
                EXPECT_TRUE(read.error().key.starts_with(key)) << read.error().describe();
            }
        }
    }
}

TEST(EveryRecord, KeysNotInTheTableAreIgnored) {
    for (const RecordKind& kind : allKinds()) {
        SCOPED_TRACE(kind.name);
        Json json = kind.complete;
        json["tag_extra"] = Json::array({"x"});
        const auto written = kind.readWrite(json);
        ASSERT_TRUE(written) << written.error().describe();
        EXPECT_EQ(written->dump(), kind.complete.dump());
    }
}

TEST(EveryRecord, AnythingButAnObjectFails) {
    for (const RecordKind& kind : allKinds()) {
        for (const Json& json : {Json::array(), Json("x"), Json(nullptr), Json(1)}) {
            EXPECT_FALSE(kind.readWrite(json)) << kind.name << " " << json.dump();
        }
    }
}

TEST(Keywords, ListsKeepTheOrderTheServerSent) {
    const auto sent = Keywords::fromJson(object({{"country", {"Japan", "Brazil"}},
                                                 {"tag", Json::array()},
                                                 {"beat", Json::array()},
                                                 {"category", Json::array()}}));
    const auto reordered = Keywords::fromJson(object({{"country", {"Brazil", "Japan"}},
                                                      {"tag", Json::array()},
                                                      {"beat", Json::array()},
                                                      {"category", Json::array()}}));
    ASSERT_TRUE(sent && reordered);
    EXPECT_EQ(sent->regions, (std::vector<std::string>{"Japan", "Brazil"}));
    EXPECT_NE(*sent, *reordered);
    EXPECT_EQ(sent->toString(),
              "Keywords(regions: [Japan, Brazil], tags: [], beat: [], category: [])");
}

TEST(Keywords, AVoiceVocabularyDoesNotTakeTheStyleTagKey) {
    const auto voice = VoiceKeywords::fromJson(object({{"country", {"Japan"}},
                                                       {"tag", {"ignored"}},
                                                       {"category", Json::array()},
                                                       {"subcategory", Json::array()},
                                                       {"type", Json::array()}}));
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->toJson().dump(),
              R"({"country":["Japan"],"category":[],"subcategory":[],"type":[]})");
}

}  // namespace
}  // namespace app::model
