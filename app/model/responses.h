#pragma once

// The envelopes the content server answers with: pages of catalogue records, the detail answers
// of items and packs, and the article lists. One bad record fails its whole envelope.

#include "app/model/article_records.h"
#include "app/model/content_records.h"
#include "app/model/pack_records.h"

namespace app::model {

#define CRATELOOM_PAGE_RESPONSE_FIELDS(X, Item) \
    X(itemTotal, "item_total", Integer)         \
    X(numPerPage, "num_per_page", Integer)      \
    X(lastPage, "last_page", Integer)           \
    X(currentPage, "current_page", Integer)     \
    X(results, "results", RecordList<Item>)

#define CRATELOOM_INFO_RESPONSE_FIELDS(X, Item) \
    X(results, "results", RecordList<Item>)     \
    X(packInfo, "pack_info", OptionalRecordList<PackMetaData>)

#define CRATELOOM_STYLE_RESPONSE_FIELDS(X) CRATELOOM_PAGE_RESPONSE_FIELDS(X, StyleMetaData)
#define CRATELOOM_VOICE_RESPONSE_FIELDS(X) CRATELOOM_PAGE_RESPONSE_FIELDS(X, VoiceMetaData)
#define CRATELOOM_MULTI_PAD_RESPONSE_FIELDS(X) CRATELOOM_PAGE_RESPONSE_FIELDS(X, MultiPadMetaData)
#define CRATELOOM_SONG_RESPONSE_FIELDS(X) CRATELOOM_PAGE_RESPONSE_FIELDS(X, SongMetaData)
#define CRATELOOM_STYLE_INFO_RESPONSE_FIELDS(X) \
    CRATELOOM_INFO_RESPONSE_FIELDS(X, StyleDetailMetaData)
#define CRATELOOM_VOICE_INFO_RESPONSE_FIELDS(X) \
    CRATELOOM_INFO_RESPONSE_FIELDS(X, VoiceDetailMetaData)
#define CRATELOOM_MULTI_PAD_INFO_RESPONSE_FIELDS(X) \
    CRATELOOM_INFO_RESPONSE_FIELDS(X, MultiPadDetailMetaData)
#define CRATELOOM_SONG_INFO_RESPONSE_FIELDS(X) CRATELOOM_INFO_RESPONSE_FIELDS(X, SongDetailMetaData)

// The pack itself is the first element of `results`.
#define CRATELOOM_PACK_INFO_RESPONSE_FIELDS(X)            \
    X(results, "results", RecordList<PackDetailMetaData>) \
    X(packItems, "pack_items", RecordList<PackItem>)

#define CRATELOOM_ARTICLE_TITLE_RESPONSE_FIELDS(X) \
    X(results, "results", RecordList<ArticleTitleData>)
// The article is the first element of `results`.
#define CRATELOOM_ARTICLE_DETAIL_RESPONSE_FIELDS(X) \
    X(results, "results", RecordList<ArticleDetailData>)

// A page of a list or a search; the first page is 0.
struct StyleResponse {
    CRATELOOM_MODEL_RECORD(StyleResponse, CRATELOOM_STYLE_RESPONSE_FIELDS)
};
struct VoiceResponse {
    CRATELOOM_MODEL_RECORD(VoiceResponse, CRATELOOM_VOICE_RESPONSE_FIELDS)
};
struct MultiPadResponse {
    CRATELOOM_MODEL_RECORD(MultiPadResponse, CRATELOOM_MULTI_PAD_RESPONSE_FIELDS)
};
struct SongResponse {
    CRATELOOM_MODEL_RECORD(SongResponse, CRATELOOM_SONG_RESPONSE_FIELDS)
};

// An item's detail answer with the packs that contain the item.
struct StyleInfoResponse {
    CRATELOOM_MODEL_RECORD(StyleInfoResponse, CRATELOOM_STYLE_INFO_RESPONSE_FIELDS)
};
struct VoiceInfoResponse {
    CRATELOOM_MODEL_RECORD(VoiceInfoResponse, CRATELOOM_VOICE_INFO_RESPONSE_FIELDS)
};
struct MultiPadInfoResponse {
    CRATELOOM_MODEL_RECORD(MultiPadInfoResponse, CRATELOOM_MULTI_PAD_INFO_RESPONSE_FIELDS)
};
struct SongInfoResponse {
    CRATELOOM_MODEL_RECORD(SongInfoResponse, CRATELOOM_SONG_INFO_RESPONSE_FIELDS)
};

struct PackInfoResponse {
    CRATELOOM_MODEL_RECORD(PackInfoResponse, CRATELOOM_PACK_INFO_RESPONSE_FIELDS)
};

struct ArticleTitleResponse {
    CRATELOOM_MODEL_RECORD(ArticleTitleResponse, CRATELOOM_ARTICLE_TITLE_RESPONSE_FIELDS)
};
struct ArticleDetailResponse {
    CRATELOOM_MODEL_RECORD(ArticleDetailResponse, CRATELOOM_ARTICLE_DETAIL_RESPONSE_FIELDS)
};

}  // namespace app::model
