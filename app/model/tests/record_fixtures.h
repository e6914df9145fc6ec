#pragma once

// One complete JSON object per record kind, keys in the documented order, preview addresses
// already in their encoded (ASCII) form so that writing a record read from it gives it back.

#include <string>

#include "app/model/json.h"

namespace app::model::fixtures {

inline Json styleMetaJson() {
    return Json::parse(R"({
        "productid": "S100", "productname": "Bossa Breeze", "model": "Corvane2",
        "type": "Style", "available_area": "JP|US", "filesize": "123456",
        "style_order": "1", "style_type": "Pro", "style_category": "Latin|Pop",
        "reference_song_title": "Sunny Day", "artist_name": "The Band",
        "country": "Brazil|Japan", "region": "South America", "continent": "America",
        "tags": "chill||bossa", "beat": "4/4", "tempo": 120, "voice_id": "V1|V2",
        "preview_a": "https://content.test/a b/S100_a.mp3", "preview_b": "https://content.test/S100_b.mp3",
        "preview_c": "https://content.test/S100_c%23.mp3", "preview_d": ""
    })");
}

inline Json voiceMetaJson() {
    return Json::parse(R"({
        "productid": "V1", "productname": "Warm Pad", "model": "ZRD-QT52", "type": "Voice",
        "available_area": "ALL", "filesize": "2048", "voice_order": "7", "voice_prefix": "S.Art",
        "voice_category": "Pad", "voice_subcategory": "Synth", "country": "Japan",
        "region": null, "continent": "Asia",
        "preview_downloadfile": "https://content.test/V1.mp3"
    })");
}

inline Json multiPadMetaJson() {
    return Json::parse(R"({
        "productid": "M7", "productname": "Funk Hits", "model": "Corvane2", "type": "MultiPad",
        "available_area": "ALL", "multipad_order": "3", "multipad_category": "Funk",
        "multipad_type": "Loop", "reference_song_title": "Groove", "artist_name": "Horns",
        "country": "USA", "region": "North America", "continent": "America", "beat": "4/4",
        "tempo": 96, "voice_id": "V1", "preview_a": "https://content.test/M7_a.mp3",
        "preview_b": "https://content.test/M7_b.mp3", "preview_c": "https://content.test/M7_c.mp3",
        "preview_d": "https://content.test/M7_d.mp3", "filesize": "4096"
    })");
}

inline Json songMetaJson() {
    return Json::parse(R"({
        "productid": "G1", "productname": "Evening Song", "model": "ZRD-QT52", "type": "Song",
        "available_area": "ALL", "song_order": "12", "country": "France|Spain",
        "preview_downloadfile": "https://content.test/G1.mp3", "filesize": "999"
    })");
}

inline Json styleDetailJson() {
    return Json::parse(R"({
        "productid": "S100", "productname": "Bossa Breeze", "producttype": "Style",
        "model": "Corvane2", "available_area": "JP|US", "unavailable_area": "CN",
        "keywords": "bossa latin", "created": "2024-01-02", "updated": "2024-03-04",
        "style_order": "1", "style_type": "Pro", "style_category": "Latin|Pop",
        "reference_song_title": "Sunny Day", "artist_name": "The Band", "country": "Brazil",
        "region": "South America", "continent": "America", "beat": "4/4", "tempo": 120,
        "voice_id": "V1|V2", "tags": "chill", "preview_a": "https://content.test/S100_a.mp3",
        "preview_b": "https://content.test/S100_b.mp3", "preview_c": "https://content.test/S100_c.mp3",
        "preview_d": "https://content.test/S100_d.mp3", "filesize": "123456"
    })");
}

inline Json voiceDetailJson() {
    return Json::parse(R"({
        "productid": "V1", "productname": "Warm Pad", "producttype": "Voice", "model": "ZRD-QT52",
        "available_area": "ALL", "unavailable_area": null, "keywords": "pad", "created": "2024-01-02",
        "updated": "2024-01-03", "voice_order": "7", "voice_prefix": "S.Art",
        "voice_category": "Pad", "country": "Japan", "region": "East Asia", "continent": "Asia",
        "wavefile": true, "preview_downloadfile": "https://content.test/V1.mp3", "filesize": "2048"
    })");
}

inline Json multiPadDetailJson() {
    return Json::parse(R"({
        "productid": "M7", "productname": "Funk Hits", "producttype": "MultiPad",
        "model": "Corvane2", "available_area": "ALL", "unavailable_area": "", "keywords": "funk",
        "created": "2024-01-02", "updated": "2024-01-03", "multipad_order": "3",
        "multipad_category": "Funk", "reference_song_title": "Groove", "artist_name": "Horns",
        "country": "USA", "region": "North America", "continent": "America", "beat": "4/4",
        "tempo": 96, "voice_id": "V1", "preview_a": "https://content.test/M7_a.mp3",
        "preview_b": "https://content.test/M7_b.mp3", "preview_c": "https://content.test/M7_c.mp3",
        "preview_d": "https://content.test/M7_d.mp3", "filesize": "4096"
    })");
}

inline Json songDetailJson() {
    return Json::parse(R"({
        "productid": "G1", "productname": "Evening Song", "producttype": "Song",
        "model": "ZRD-QT52", "available_area": "ALL", "unavailable_area": "DE",
        "keywords": "ballad", "created": "2024-01-02", "updated": "2024-01-03",
        "song_order": "12", "country": "France", "preview_downloadfile": "https://content.test/G1.mp3",
        "filesize": "999"
    })");
}

inline Json packMetaJson() {
    return Json::parse(R"({
        "pack_id": "P5", "pack_name": "Latin Pack", "preview_downloadfile": "https://content.test/P5.mp3",
        "image_downloadfile": "https://content.test/P5#1.png", "filesize": "777", "tags": "latin"
    })");
}

inline Json packDetailJson() {
    return Json::parse(R"({
        "productid": "P5", "productname": "Latin Pack", "producttype": "Pack", "model": "Corvane2",
        "available_area": "ALL", "unavailable_area": "CN", "keywords": "latin",
        "created": "2024-01-02", "updated": "2024-01-03",
        "preview_downloadfile": "https://content.test/P5.mp3",
        "image_downloadfile": "https://content.test/P5.png", "filesize": "777"
    })");
}

inline Json packItemJson() {
    return Json::parse(R"({
        "item_id": "S100", "productname": "Bossa Breeze", "producttype": "Style",
        "preview_downloadfile": "https://content.test/S100.mp3",
        "preview_a": "https://content.test/S100_a.mp3", "preview_c": "https://content.test/S100_c.mp3"
    })");
}

// A page answer holding `results`.
inline Json pageJson(Json results, int itemTotal = 1) {
    Json json = Json::object();
    json["item_total"] = itemTotal;
    json["num_per_page"] = 50;
    json["last_page"] = 0;
    json["current_page"] = 0;
    json["results"] = std::move(results);
    return json;
}

// An item's detail answer: the detail record and one pack that holds the item.
inline Json infoJson(Json detail) {
    Json json = Json::object();
    json["results"] = Json::array({std::move(detail)});
    json["pack_info"] = Json::array({packMetaJson()});
    return json;
}

// A pack's detail answer with one item.
inline Json packInfoJson() {
    Json json = Json::object();
    json["results"] = Json::array({packDetailJson()});
    json["pack_items"] = Json::array({packItemJson()});
    return json;
}

// The nine language suffixes in field order.
inline const char* const articleLanguages[] = {"en", "de", "fr", "es", "pt",
                                               "zh", "vi", "id", "ja"};

inline void addLocalised(Json& json, const std::string& key) {
    for (const char* language : articleLanguages) {
        json[key + "_" + language] = key + " in " + language;
    }
}

inline Json articleTitleJson() {
    Json json = Json::object();
    json["seq"] = 42;
    addLocalised(json, "title");
    json["model"] = "Corvane2|ZRD-QT52";
    json["type"] = "News";
    return json;
}

inline Json articleDetailJson() {
    Json json = Json::object();
    json["seq"] = 42;
    json["start_date"] = "2024-05-08T09:00:00Z";
    json["image_downloadfile"] = "https://content.test/article42.png";
    json["pack"] = "Latin Pack";
    json["pack_id"] = "P5|P6";
    json["model"] = "all";
    addLocalised(json, "title");
    addLocalised(json, "body");
    addLocalised(json, "url");
    return json;
}

}  // namespace app::model::fixtures
