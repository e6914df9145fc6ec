// Item, pack and envelope records: what sets them apart beyond the shared reading rules.

#include <gtest/gtest.h>

#include <concepts>
#include <functional>
#include <string>
#include <vector>

#include "app/model/responses.h"
#include "app/model/tests/record_fixtures.h"

namespace app::model {
namespace {

using namespace fixtures;

struct EncodingCase {
    const char* name;
    std::optional<std::string> address;
    std::string encoded;
};

class EncodeSpecialCharacters : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodeSpecialCharacters, EncodesNumberSignPlusAndNonAsciiOnly) {
    const auto& [name, address, encoded] = GetParam();
    EXPECT_EQ(encodeSpecialCharacters(address), encoded);
    EXPECT_EQ(encodeSpecialCharacters(encoded), encoded) << "encoding twice changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, EncodeSpecialCharacters,
    ::testing::Values(
        EncodingCase{"None", std::nullopt, ""}, EncodingCase{"Empty", "", ""},
        EncodingCase{"SpaceStaysSignsAndAccentEncoded", "a b#1+é.mp3", "a b%231%2B%C3%A9.mp3"},
        EncodingCase{"AsciiPunctuationStays", "https://h/p?q=1&r=%20/x y",
                     "https://h/p?q=1&r=%20/x y"},
        EncodingCase{"ThreeByteCharacter", "\u65e5.mp3", "%E6%97%A5.mp3"},
        EncodingCase{"CharacterAboveFFFFGivesFourBytes", "\U0001F3B9", "%F0%9F%8E%B9"}),
    [](const auto& info) { return info.param.name; });

struct VoiceListCase {
    const char* name;
    std::string voiceId;
    std::vector<std::string> ids;
};

class VoiceIdList : public ::testing::TestWithParam<VoiceListCase> {};

TEST_P(VoiceIdList, SplitsAtBarsDroppingEmptyPiecesKeepingRepeats) {
    StyleMetaData style;
    style.voiceId = GetParam().voiceId;
    MultiPadMetaData multiPad;
    multiPad.voiceId = GetParam().voiceId;
    EXPECT_EQ(style.voiceIdList(), GetParam().ids);
    EXPECT_EQ(multiPad.voiceIdList(), GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(Lists, VoiceIdList,
                         ::testing::Values(VoiceListCase{"Empty", "", {}},
                                           VoiceListCase{"EmptyPieces", "12||34|", {"12", "34"}},
                                           VoiceListCase{"Repeats", "12|12", {"12", "12"}},
                                           VoiceListCase{"OnlyBars", "||", {}}),
                         [](const auto& info) { return info.param.name; });

// An object that carries every key of both the style and the multi pad catalogue records.
Json styleAndMultiPadKeys() {
    Json json = styleMetaJson();
    const Json multiPad = multiPadMetaJson();
    for (const auto& [key, value] : multiPad.items()) {
        if (!json.contains(key)) json[key] = value;
    }
    return json;
}

TEST(ItemRecords, TempoMayBeAbsentForAStyleButNotForAMultiPad) {
    Json json = styleAndMultiPadKeys();
    ASSERT_TRUE(StyleMetaData::fromJson(json) && MultiPadMetaData::fromJson(json));
    json.erase("tempo");

    const auto style = StyleMetaData::fromJson(json);
    ASSERT_TRUE(style);
    EXPECT_FALSE(style->tempo.has_value());
    EXPECT_TRUE(style->toJson()["tempo"].is_null());

    const auto multiPad = MultiPadMetaData::fromJson(json);
    ASSERT_FALSE(multiPad);
    EXPECT_EQ(multiPad.error().record, "MultiPadMetaData");
    EXPECT_EQ(multiPad.error().key, "tempo");
}

TEST(ItemRecords, TempoWithAFractionOrExponentIsRefused) {
    for (const char* tempo : {"120.0", "1.2e2"}) {
        Json json = styleMetaJson();
        json["tempo"] = Json::parse(tempo);
        const auto style = StyleMetaData::fromJson(json);
        ASSERT_FALSE(style) << tempo;
        EXPECT_EQ(style.error().describe(),
                  std::string("StyleMetaData tempo: expected a JSON integer, found ") +
                      json["tempo"].dump());
    }
}

TEST(ItemRecords, FilesizeIsTextEvenWhenItHoldsANumber) {
    Json json = songMetaJson();
    json["filesize"] = "123456";
    const auto asText = SongMetaData::fromJson(json);
    ASSERT_TRUE(asText);
    EXPECT_EQ(asText->filesize, "123456");

    json["filesize"] = 123456;
    const auto asNumber = SongMetaData::fromJson(json);
    ASSERT_FALSE(asNumber);
    EXPECT_EQ(asNumber.error().key, "filesize");
}

TEST(ItemRecords, PreviewAddressesAreHeldEncodedAndSurviveAnotherReading) {
    Json json = styleMetaJson();
    json["preview_a"] = "a b#1+é.mp3";
    const auto style = StyleMetaData::fromJson(json);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->previewA, "a b%231%2B%C3%A9.mp3");
    EXPECT_EQ(style->previewD, "");
    EXPECT_EQ(style->productname, "Bossa Breeze");

    const auto again = StyleMetaData::fromJson(style->toJson());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *style);
}

TEST(ItemRecords, OnlyPreviewAddressesAreEncoded) {
    Json json = voiceMetaJson();
    json["productname"] = "Piano #1 + Strings";
    const auto voice = VoiceMetaData::fromJson(json);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->productname, "Piano #1 + Strings");
}

TEST(ItemRecords, ACatalogueRecordNeverEqualsADetailRecord) {
    static_assert(!std::equality_comparable_with<StyleMetaData, StyleDetailMetaData>);
    static_assert(!std::equality_comparable_with<ContentsMetaData, StyleDetailMetaData>);
    // One object that reads as both: the same product id and members, yet two record types.
    Json json = styleMetaJson();
    const Json detailKeys = styleDetailJson();
    for (const auto& [key, value] : detailKeys.items()) {
        if (!json.contains(key)) json[key] = value;
    }
    const auto catalogue = StyleMetaData::fromJson(json);
    const auto detail = StyleDetailMetaData::fromJson(json);
    ASSERT_TRUE(catalogue && detail);
    EXPECT_EQ(catalogue->productid, detail->productid);
    EXPECT_NE(std::hash<StyleMetaData>{}(*catalogue), std::hash<StyleDetailMetaData>{}(*detail));
}

TEST(ItemRecords, TheEmptyRecordHoldsEmptyTextsAndTempoZero) {
    const auto empty = emptyRecord<StyleMetaData>();
    EXPECT_EQ(empty.tempo, std::optional<std::int64_t>(0));
    EXPECT_EQ(empty.region, std::optional<std::string>(""));
    EXPECT_EQ(empty.productid, "");
    EXPECT_EQ(emptyRecord<MultiPadMetaData>().tempo, 0);
}

TEST(ItemRecords, TextFormListsMembersInTableOrderWithAbsentAsNull) {
    Json json = songDetailJson();
    json.erase("unavailable_area");
    const auto song = SongDetailMetaData::fromJson(json);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->toString(),
              "SongDetailMetaData(productid: G1, productname: Evening Song, producttype: Song, "
              "model: ZRD-QT52, availableArea: ALL, unavailableArea: null, keywords: ballad, "
              "created: 2024-01-02, updated: 2024-01-03, song_order: 12, country: France, "
              "previewDownloadfile: https://content.test/G1.mp3, filesize: 999)");
    const auto style = StyleMetaData::fromJson(styleMetaJson());
    ASSERT_TRUE(style);
    EXPECT_TRUE(style->toString().starts_with("StyleMetaData(productid: S100, productname: "));
}

TEST(ItemRecords, ASearchListHandsRecordsBackAsTheirKind) {
    const auto voice = VoiceMetaData::fromJson(voiceMetaJson());
    ASSERT_TRUE(voice);
    const std::vector<ContentsMetaData> results = {*voice};
    EXPECT_EQ(std::get<VoiceMetaData>(results.front()), *voice);
}

TEST(PackRecords, AMissingPreviewIsEmptyTextAndAPresentOneIsEncoded) {
    Json json = packItemJson();
    json.erase("preview_a");
    json["preview_c"] = "a b#1.mp3";
    json["preview_downloadfile"] = nullptr;
    const auto item = PackItem::fromJson(json);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->previewA, "");
    EXPECT_EQ(item->previewDownloadfile, "");
    EXPECT_EQ(item->previewC, "a b%231.mp3");
    EXPECT_TRUE(item->toString().starts_with("PackItem(itemId: S100, "));
}

TEST(PackRecords, ImageAddressesAreKeptAsSent) {
    const auto pack = PackMetaData::fromJson(packMetaJson());
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->imageDownloadfile, "https://content.test/P5#1.png");

    Json json = packDetailJson();
    json["image_downloadfile"] = "https://content.test/P#5.png";
    json["preview_downloadfile"] = "https://content.test/P#5.mp3";
    const auto detail = PackDetailMetaData::fromJson(json);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->imageDownloadfile, "https://content.test/P#5.png");
    EXPECT_EQ(detail->previewDownloadfile, "https://content.test/P%235.mp3");
    EXPECT_TRUE(detail->toString().starts_with("PackDetailMetaData(productid: P5, "));
    EXPECT_TRUE(pack->toString().starts_with("PackMetaData(packId: P5, "));
}

// --- envelopes -------------------------------------------------------------------------------

Json stylePage(Json results) {
    return pageJson(std::move(results), 2);
}

Json secondStyle() {
    Json json = styleMetaJson();
    json["productid"] = "S200";
    return json;
}

struct EnvelopeCase {
    const char* name;
    std::function<Decoded<Json>()> read;  // the envelope read from a changed object, written back
    const char* failingKey;               // nullptr: reads
    std::function<void(const Json&)> check = [](const Json&) {};
};

template <class Envelope>
std::function<Decoded<Json>()> readChanged(Json json, std::function<void(Json&)> change) {
    return [json, change]() mutable {
        change(json);
        return Envelope::fromJson(json).map([](const Envelope& e) { return e.toJson(); });
    };
}

Json infoAnswer() {
    return infoJson(voiceDetailJson());
}

const auto noPacks = [](const Json& written) { EXPECT_EQ(written["pack_info"], Json::array()); };

class Envelopes : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(Envelopes, DecodeAsAWhole) {
    const EnvelopeCase& c = GetParam();
    const auto written = c.read();
    if (c.failingKey) {
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().key, c.failingKey);
    } else {
        ASSERT_TRUE(written) << written.error().describe();
        c.check(*written);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Envelopes,
    ::testing::Values(
        EnvelopeCase{
            "ItemTotalWithAFraction",
            readChanged<StyleResponse>(stylePage(Json::array({styleMetaJson()})),
                                       [](Json& j) { j["item_total"] = Json::parse("12.0"); }),
            "item_total"},
        EnvelopeCase{"WithoutCurrentPage",
                     readChanged<StyleResponse>(stylePage(Json::array({styleMetaJson()})),
                                                [](Json& j) { j.erase("current_page"); }),
                     "current_page"},
        EnvelopeCase{
            "OneBadRecordFailsThePage",
            readChanged<StyleResponse>(stylePage(Json::array({styleMetaJson(), secondStyle()})),
                                       [](Json& j) { j["results"][1]["filesize"] = 5; }),
            "results[1].filesize"},
        EnvelopeCase{
            "AResultThatIsNotAnObject",
            readChanged<SongResponse>(stylePage(Json::array({songMetaJson(), "G2"})), [](Json&) {}),
            "results[1]"},
        EnvelopeCase{"EmptyLastPage",
                     readChanged<StyleResponse>(stylePage(Json::array()), [](Json&) {}), nullptr,
                     [](const Json& written) { EXPECT_EQ(written["results"], Json::array()); }},
        EnvelopeCase{
            "PackInfoAbsent",
            readChanged<VoiceInfoResponse>(infoAnswer(), [](Json& j) { j.erase("pack_info"); }),
            nullptr, noPacks},
        EnvelopeCase{
            "PackInfoNull",
            readChanged<VoiceInfoResponse>(infoAnswer(), [](Json& j) { j["pack_info"] = nullptr; }),
            nullptr, noPacks},
        EnvelopeCase{
            "PackInfoEmpty",
            readChanged<VoiceInfoResponse>(infoAnswer(),
                                           [](Json& j) { j["pack_info"] = Json::array(); }),
            nullptr, noPacks},
        EnvelopeCase{
            "PackInfoWithABadPack",
            readChanged<VoiceInfoResponse>(infoAnswer(),
                                           [](Json& j) { j["pack_info"][0].erase("pack_id"); }),
            "pack_info[0].pack_id"},
        EnvelopeCase{
            "PackItemsAbsent",
            readChanged<PackInfoResponse>(packInfoJson(), [](Json& j) { j.erase("pack_items"); }),
            "pack_items"},
        EnvelopeCase{"PackWithoutImage",
                     readChanged<PackInfoResponse>(packInfoJson(),
                                                   [](Json& j) {
                                                       j["results"][0].erase("image_downloadfile");
                                                   }),
                     "results[0].image_downloadfile"}),
    [](const auto& info) { return info.param.name; });

TEST(EnvelopeRecords, ABadRecordNamesItselfAndItsPlaceInTheError) {
    Json json = stylePage(Json::array({styleMetaJson(), secondStyle()}));
    json["results"][1]["filesize"] = 5;
    const auto page = StyleResponse::fromJson(json);
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error().describe(),
              "StyleMetaData results[1].filesize: expected a JSON string, found 5");
}

TEST(EnvelopeRecords, TheOrderOfTheRecordsCounts) {
    const auto page =
        StyleResponse::fromJson(stylePage(Json::array({styleMetaJson(), secondStyle()})));
    const auto swapped =
        StyleResponse::fromJson(stylePage(Json::array({secondStyle(), styleMetaJson()})));
    ASSERT_TRUE(page && swapped);
    EXPECT_EQ(page->results.at(0).productid, "S100");
    EXPECT_EQ(page->results.at(1).productid, "S200");
    EXPECT_NE(*page, *swapped);
}

TEST(EnvelopeRecords, TextFormsNameEveryField) {
    const auto page = StyleResponse::fromJson(stylePage(Json::array()));
    ASSERT_TRUE(page);
    EXPECT_EQ(
        page->toString(),
        "StyleResponse(itemTotal: 2, numPerPage: 50, lastPage: 0, currentPage: 0, results: [])");

    Json info = infoAnswer();
    info["pack_info"] = Json::array();
    const auto voiceInfo = VoiceInfoResponse::fromJson(info);
    ASSERT_TRUE(voiceInfo);
    EXPECT_TRUE(
        voiceInfo->toString().starts_with("VoiceInfoResponse(results: [VoiceDetailMetaData("));
    EXPECT_TRUE(voiceInfo->toString().ends_with(", packInfo: [])"));

    const auto pack = PackInfoResponse::fromJson(packInfoJson());
    ASSERT_TRUE(pack);
    EXPECT_NE(pack->toString().find(")], packItems: [PackItem(itemId: S100, "), std::string::npos);
}

}  // namespace
}  // namespace app::model
