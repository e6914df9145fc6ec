#pragma once

// The records of the content catalogue: one catalogue record per kind (an element of a list or
// search page) and one detail record per kind (an element of an item's detail answer).

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/model/record.h"

namespace app::model {

// A preview address as records hold it: "#", "+" and every non-ASCII character
// percent-encoded as UTF-8 bytes, everything else (space, "%", "/", "?") left alone. No
// address gives "". The result is ASCII, so encoding it again changes nothing.
std::string encodeSpecialCharacters(const std::optional<std::string>& address);

// The non-empty pieces of a "|"-separated list, in order, duplicates kept.
std::vector<std::string> splitBarList(std::string_view list);

// Field groups that several records share, in the order the records list them.
#define CRATELOOM_CATALOGUE_HEAD(X)     \
    X(productid, "productid", Text)     \
    X(productname, "productname", Text) \
    X(model, "model", Text)             \
    X(type, "type", Text)               \
    X(availableArea, "available_area", Text)

#define CRATELOOM_DETAIL_HEAD(X)                         \
    X(productid, "productid", Text)                      \
    X(productname, "productname", Text)                  \
    X(producttype, "producttype", Text)                  \
    X(model, "model", Text)                              \
    X(availableArea, "available_area", Text)             \
    X(unavailableArea, "unavailable_area", OptionalText) \
    X(keywords, "keywords", Text)                        \
    X(created, "created", Text)                          \
    X(updated, "updated", Text)

#define CRATELOOM_AREAS(X)            \
    X(country, "country", Text)       \
    X(region, "region", OptionalText) \
    X(continent, "continent", OptionalText)

#define CRATELOOM_REFERENCE_SONG(X)                     \
    X(referenceSongTitle, "reference_song_title", Text) \
    X(artistName, "artist_name", Text)

#define CRATELOOM_FOUR_PREVIEWS(X)    \
    X(previewA, "preview_a", Preview) \
    X(previewB, "preview_b", Preview) \
    X(previewC, "preview_c", Preview) \
    X(previewD, "preview_d", Preview)

#define CRATELOOM_STYLE_META_DATA_FIELDS(X)  \
    CRATELOOM_CATALOGUE_HEAD(X)              \
    X(filesize, "filesize", Text)            \
    X(styleOrder, "style_order", Text)       \
    X(styleType, "style_type", Text)         \
    X(styleCategory, "style_category", Text) \
    CRATELOOM_REFERENCE_SONG(X)              \
    CRATELOOM_AREAS(X)                       \
    X(tags, "tags", Text)                    \
    X(beat, "beat", Text)                    \
    X(tempo, "tempo", OptionalInteger)       \
    X(voiceId, "voice_id", Text)             \
    CRATELOOM_FOUR_PREVIEWS(X)

#define CRATELOOM_VOICE_META_DATA_FIELDS(X)        \
    CRATELOOM_CATALOGUE_HEAD(X)                    \
    X(filesize, "filesize", Text)                  \
    X(voiceOrder, "voice_order", Text)             \
    X(voicePrefix, "voice_prefix", Text)           \
    X(voiceCategory, "voice_category", Text)       \
    X(voiceSubcategory, "voice_subcategory", Text) \
    CRATELOOM_AREAS(X)                             \
    X(previewDownloadfile, "preview_downloadfile", Preview)

#define CRATELOOM_MULTI_PAD_META_DATA_FIELDS(X)    \
    CRATELOOM_CATALOGUE_HEAD(X)                    \
    X(multipadOrder, "multipad_order", Text)       \
    X(multipadCategory, "multipad_category", Text) \
    X(multipadType, "multipad_type", Text)         \
    CRATELOOM_REFERENCE_SONG(X)                    \
    CRATELOOM_AREAS(X)                             \
    X(beat, "beat", Text)                          \
    X(tempo, "tempo", Integer)                     \
    X(voiceId, "voice_id", Text)                   \
    CRATELOOM_FOUR_PREVIEWS(X)                     \
    X(filesize, "filesize", Text)

#define CRATELOOM_SONG_META_DATA_FIELDS(X)                  \
    CRATELOOM_CATALOGUE_HEAD(X)                             \
    X(songOrder, "song_order", Text)                        \
    X(country, "country", Text)                             \
    X(previewDownloadfile, "preview_downloadfile", Preview) \
    X(filesize, "filesize", Text)

#define CRATELOOM_STYLE_DETAIL_META_DATA_FIELDS(X) \
    CRATELOOM_DETAIL_HEAD(X)                       \
    X(styleOrder, "style_order", Text)             \
    X(styleType, "style_type", Text)               \
    X(styleCategory, "style_category", Text)       \
    CRATELOOM_REFERENCE_SONG(X)                    \
    CRATELOOM_AREAS(X)                             \
    X(beat, "beat", Text)                          \
    X(tempo, "tempo", OptionalInteger)             \
    X(voiceId, "voice_id", Text)                   \
    X(tags, "tags", Text)                          \
    CRATELOOM_FOUR_PREVIEWS(X)                     \
    X(filesize, "filesize", Text)

#define CRATELOOM_VOICE_DETAIL_META_DATA_FIELDS(X)          \
    CRATELOOM_DETAIL_HEAD(X)                                \
    X(voiceOrder, "voice_order", Text)                      \
    X(voicePrefix, "voice_prefix", Text)                    \
    X(voiceCategory, "voice_category", Text)                \
    CRATELOOM_AREAS(X)                                      \
    X(wavefile, "wavefile", Boolean)                        \
    X(previewDownloadfile, "preview_downloadfile", Preview) \
    X(filesize, "filesize", Text)

#define CRATELOOM_MULTI_PAD_DETAIL_META_DATA_FIELDS(X) \
    CRATELOOM_DETAIL_HEAD(X)                           \
    X(multipadOrder, "multipad_order", Text)           \
    X(multipadCategory, "multipad_category", Text)     \
    CRATELOOM_REFERENCE_SONG(X)                        \
    CRATELOOM_AREAS(X)                                 \
    X(beat, "beat", Text)                              \
    X(tempo, "tempo", Integer)                         \
    X(voiceId, "voice_id", Text)                       \
    CRATELOOM_FOUR_PREVIEWS(X)                         \
    X(filesize, "filesize", Text)

// The order member keeps the JSON key's spelling in this record.
#define CRATELOOM_SONG_DETAIL_META_DATA_FIELDS(X)           \
    CRATELOOM_DETAIL_HEAD(X)                                \
    X(song_order, "song_order", Text)                       \
    X(country, "country", Text)                             \
    X(previewDownloadfile, "preview_downloadfile", Preview) \
    X(filesize, "filesize", Text)

struct StyleMetaData {
    CRATELOOM_MODEL_RECORD(StyleMetaData, CRATELOOM_STYLE_META_DATA_FIELDS)
    // The product ids of the voices the style uses.
    std::vector<std::string> voiceIdList() const { return splitBarList(voiceId); }
};

struct VoiceMetaData {
    CRATELOOM_MODEL_RECORD(VoiceMetaData, CRATELOOM_VOICE_META_DATA_FIELDS)
};

struct MultiPadMetaData {
    CRATELOOM_MODEL_RECORD(MultiPadMetaData, CRATELOOM_MULTI_PAD_META_DATA_FIELDS)
    std::vector<std::string> voiceIdList() const { return splitBarList(voiceId); }
};

struct SongMetaData {
    CRATELOOM_MODEL_RECORD(SongMetaData, CRATELOOM_SONG_META_DATA_FIELDS)
};

struct StyleDetailMetaData {
    CRATELOOM_MODEL_RECORD(StyleDetailMetaData, CRATELOOM_STYLE_DETAIL_META_DATA_FIELDS)
};

struct VoiceDetailMetaData {
    CRATELOOM_MODEL_RECORD(VoiceDetailMetaData, CRATELOOM_VOICE_DETAIL_META_DATA_FIELDS)
};

struct MultiPadDetailMetaData {
    CRATELOOM_MODEL_RECORD(MultiPadDetailMetaData, CRATELOOM_MULTI_PAD_DETAIL_META_DATA_FIELDS)
};

struct SongDetailMetaData {
    CRATELOOM_MODEL_RECORD(SongDetailMetaData, CRATELOOM_SONG_DETAIL_META_DATA_FIELDS)
};

// A catalogue record of any of the four kinds: what a search of one kind hands back, to be taken
// back as that kind's record (std::get).
using ContentsMetaData = std::variant<StyleMetaData, VoiceMetaData, MultiPadMetaData, SongMetaData>;

}  // namespace app::model
