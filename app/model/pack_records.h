#pragma once

// The records of packs: a pack that holds an item, a pack's own description, and one item of a
// pack. Image addresses are held as sent; only preview addresses are encoded.

#include "app/model/content_records.h"

namespace app::model {

#define CRATELOOM_PACK_META_DATA_FIELDS(X)                  \
    X(packId, "pack_id", Text)                              \
    X(packName, "pack_name", Text)                          \
    X(previewDownloadfile, "preview_downloadfile", Preview) \
    X(imageDownloadfile, "image_downloadfile", Text)        \
    X(filesize, "filesize", Text)                           \
    X(tags, "tags", Text)

#define CRATELOOM_PACK_DETAIL_META_DATA_FIELDS(X)           \
    CRATELOOM_DETAIL_HEAD(X)                                \
    X(previewDownloadfile, "preview_downloadfile", Preview) \
    X(imageDownloadfile, "image_downloadfile", Text)        \
    X(filesize, "filesize", Text)

// The preview each kind plays: preview_downloadfile for voices and songs, preview_a for multi
// pads, preview_c for styles. Whichever is missing reads as "".
#define CRATELOOM_PACK_ITEM_FIELDS(X)                               \
    X(itemId, "item_id", Text)                                      \
    X(productname, "productname", Text)                             \
    X(producttype, "producttype", Text)                             \
    X(previewDownloadfile, "preview_downloadfile", OptionalPreview) \
    X(previewA, "preview_a", OptionalPreview)                       \
    X(previewC, "preview_c", OptionalPreview)

struct PackMetaData {
    CRATELOOM_MODEL_RECORD(PackMetaData, CRATELOOM_PACK_META_DATA_FIELDS)
};

struct PackDetailMetaData {
    CRATELOOM_MODEL_RECORD(PackDetailMetaData, CRATELOOM_PACK_DETAIL_META_DATA_FIELDS)
};

struct PackItem {
    CRATELOOM_MODEL_RECORD(PackItem, CRATELOOM_PACK_ITEM_FIELDS)
};

}  // namespace app::model
