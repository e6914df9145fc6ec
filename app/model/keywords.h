#pragma once

// The filter vocabularies the content server publishes per content kind. Every list is kept as
// sent: order, case and duplicates included.

#include "app/model/record.h"

namespace app::model {

#define CRATELOOM_KEYWORDS_FIELDS(X) \
    X(regions, "country", TextList)  \
    X(tags, "tag", TextList)         \
    X(beat, "beat", TextList)        \
    X(category, "category", TextList)

#define CRATELOOM_VOICE_KEYWORDS_FIELDS(X)    \
    X(regions, "country", TextList)           \
    X(categories, "category", TextList)       \
    X(subcategories, "subcategory", TextList) \
    X(types, "type", TextList)

#define CRATELOOM_MULTI_PAD_KEYWORDS_FIELDS(X) \
    X(regions, "country", TextList)            \
    X(beat, "beat", TextList)                  \
    X(categories, "category", TextList)        \
    X(types, "type", TextList)

#define CRATELOOM_SONG_KEYWORDS_FIELDS(X) X(regions, "country", TextList)

// The style vocabulary.
struct Keywords {
    CRATELOOM_MODEL_RECORD(Keywords, CRATELOOM_KEYWORDS_FIELDS)
};

struct VoiceKeywords {
    CRATELOOM_MODEL_RECORD(VoiceKeywords, CRATELOOM_VOICE_KEYWORDS_FIELDS)
};

struct MultiPadKeywords {
    CRATELOOM_MODEL_RECORD(MultiPadKeywords, CRATELOOM_MULTI_PAD_KEYWORDS_FIELDS)
};

struct SongKeywords {
    CRATELOOM_MODEL_RECORD(SongKeywords, CRATELOOM_SONG_KEYWORDS_FIELDS)
};

}  // namespace app::model
