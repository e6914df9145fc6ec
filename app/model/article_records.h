#pragma once

// The articles the content server publishes (release notes, news, information), each written in
// up to nine languages of which English is always present.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/instruments.h"
#include "app/model/record.h"

namespace app::model {

// The nine languages in field order; English is required, the others optional.
#define CRATELOOM_LOCALISED(X, member, key) \
    X(member##En, key "_en", Text)          \
    X(member##De, key "_de", OptionalText)  \
    X(member##Fr, key "_fr", OptionalText)  \
    X(member##Es, key "_es", OptionalText)  \
    X(member##Pt, key "_pt", OptionalText)  \
    X(member##Zh, key "_zh", OptionalText)  \
    X(member##Vi, key "_vi", OptionalText)  \
    X(member##Id, key "_id", OptionalText)  \
    X(member##Ja, key "_ja", OptionalText)

// The text of one localised group in the language of `locale` (a language code or a locale name
// such as "ja_JP" or "pt-BR"), English for any other language and wherever the language's text
// is absent. The deprecated code "in" counts as Indonesian.
#define CRATELOOM_LOCALISED_TEXT(member, locale)                                                  \
    ::app::model::localisedText(locale, member##En,                                               \
                                {&member##De, &member##Fr, &member##Es, &member##Pt, &member##Zh, \
                                 &member##Vi, &member##Id, &member##Ja})

const std::string& localisedText(std::string_view locale, const std::string& english,
                                 const std::array<const std::optional<std::string>*, 8>& others);

#define CRATELOOM_ARTICLE_TITLE_DATA_FIELDS(X) \
    X(seq, "seq", Integer)                     \
    CRATELOOM_LOCALISED(X, title, "title")     \
    X(model, "model", Text)                    \
    X(type, "type", Text)

#define CRATELOOM_ARTICLE_DETAIL_DATA_FIELDS(X)      \
    X(seq, "seq", Integer)                           \
    X(startDate, "start_date", Text)                 \
    X(imageDownloadfile, "image_downloadfile", Text) \
    X(pack, "pack", OptionalText)                    \
    X(packId, "pack_id", OptionalText)               \
    X(model, "model", Text)                          \
    CRATELOOM_LOCALISED(X, title, "title")           \
    CRATELOOM_LOCALISED(X, body, "body")             \
    CRATELOOM_LOCALISED(X, url, "url")

// An entry of the article title list. `model` is "all" or the model names concerned, separated
// by "|"; `type` is "Release", "News" or "Information".
struct ArticleTitleData {
    CRATELOOM_MODEL_RECORD(ArticleTitleData, CRATELOOM_ARTICLE_TITLE_DATA_FIELDS)

    const std::string& title(std::string_view locale) const {
        return CRATELOOM_LOCALISED_TEXT(title, locale);
    }
    // The entry's icon asset by its type; any unknown type shows the information icon. The
    // widgets tint it.
    std::string_view icon() const;

    // The entries that concern `model`, in their order: those for "all", and those whose model
    // list names the model exactly. A ZRD-QT32 is looked up as the ZRD-QT52, whose catalogue it
    // shares; with no model only the "all" entries.
    static std::vector<ArticleTitleData> articleListForModel(
        std::optional<Instruments> model, const std::vector<ArticleTitleData>& entries);
};

// One whole article. `startDate` is an ISO-8601 text as sent; `packId` and the links hold
// several values separated by "|".
struct ArticleDetailData {
    CRATELOOM_MODEL_RECORD(ArticleDetailData, CRATELOOM_ARTICLE_DETAIL_DATA_FIELDS)

    const std::string& title(std::string_view locale) const {
        return CRATELOOM_LOCALISED_TEXT(title, locale);
    }
    const std::string& body(std::string_view locale) const {
        return CRATELOOM_LOCALISED_TEXT(body, locale);
    }
    const std::string& url(std::string_view locale) const {
        return CRATELOOM_LOCALISED_TEXT(url, locale);
    }
};

}  // namespace app::model
