// Article records: the text chosen for a locale, the icon, and the entries for a keyboard model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/article_records.h"
#include "app/model/tests/record_fixtures.h"

namespace app::model {
namespace {

using namespace fixtures;

// A title entry in English, Japanese (empty), Indonesian and German; the others absent.
ArticleTitleData titleEntry() {
    Json json = articleTitleJson();
    for (const char* language : articleLanguages) json[std::string("title_") + language] = nullptr;
    json["title_en"] = "Update";
    json["title_ja"] = "";
    json["title_id"] = "Pembaruan";
    json["title_de"] = "Aktualisierung";
    auto entry = ArticleTitleData::fromJson(json);
    EXPECT_TRUE(entry);
    return *entry;
}

struct LocaleCase {
    const char* name;
    const char* locale;
    const char* title;
};

class ArticleTitleForLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ArticleTitleForLocale, TakesTheLanguageOrFallsBackToEnglish) {
    EXPECT_EQ(titleEntry().title(GetParam().locale), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ArticleTitleForLocale,
    ::testing::Values(LocaleCase{"English", "en_US", "Update"},
                      LocaleCase{"GermanWithRegion", "de_AT", "Aktualisierung"},
                      LocaleCase{"JapaneseEmptyStaysEmpty", "ja_JP", ""},
                      LocaleCase{"FrenchAbsent", "fr_FR", "Update"},
                      LocaleCase{"IndonesianNewCode", "id_ID", "Pembaruan"},
                      LocaleCase{"IndonesianDeprecatedCode", "in", "Pembaruan"},
                      LocaleCase{"IndonesianDeprecatedCodeWithRegion", "in-ID", "Pembaruan"},
                      LocaleCase{"ItalianIsNotOfferedSoEnglish", "it_IT", "Update"},
                      LocaleCase{"PosixCLocale", "C", "Update"}),
    [](const auto& info) { return info.param.name; });

TEST(ArticleDetail, BodyAndLinksFollowTheLocaleLikeTheTitle) {
    Json json = articleDetailJson();
    json["body_ja"] = nullptr;
    json.erase("url_pt");
    const auto article = ArticleDetailData::fromJson(json);
    ASSERT_TRUE(article);
    EXPECT_EQ(article->title("ja"), "title in ja");
    EXPECT_EQ(article->body("ja"), "body in en");
    EXPECT_EQ(article->body("zh_CN"), "body in zh");
    EXPECT_EQ(article->url("pt_BR"), "url in en");
    EXPECT_EQ(article->url("vi"), "url in vi");
}

TEST(ArticleTitle, IconFollowsTheTypeWithInformationForAnythingElse) {
    ArticleTitleData entry = titleEntry();
    const std::vector<std::pair<std::string, std::string>> icons = {
        {"Release", "assets/images/notification_icon_release.svg"},
        {"News", "assets/images/notification_icon_news.svg"},
        {"Information", "assets/images/notification_icon_information.svg"},
        {"release", "assets/images/notification_icon_information.svg"},
        {"", "assets/images/notification_icon_information.svg"}};
    for (const auto& [type, icon] : icons) {
        entry.type = type;
        EXPECT_EQ(entry.icon(), icon) << type;
    }
}

ArticleTitleData entryFor(std::int64_t seq, std::string model) {
    ArticleTitleData entry;
    entry.seq = seq;
    entry.titleEn = "Article " + std::to_string(seq);
    entry.model = std::move(model);
    entry.type = "News";
    return entry;
}

std::vector<std::int64_t> selectedFor(std::optional<Instruments> model) {
    const std::vector<ArticleTitleData> entries = {
        entryFor(1, "all"),      entryFor(2, "Corvane2|ZRD-QT52"),
        entryFor(3, "ZRD-QT32"), entryFor(4, "All"),
        entryFor(5, " all"),     entryFor(6, "ZRD-QT52 "),
        entryFor(7, "Corvane2"), entryFor(8, "corvane2"),
        entryFor(9, "|all|")};
    std::vector<std::int64_t> seqs;
    for (const auto& entry : ArticleTitleData::articleListForModel(model, entries)) {
        seqs.push_back(entry.seq);
    }
    return seqs;
}

TEST(ArticleListForModel, SelectsAllEntriesAndExactModelNamesInOrder) {
    using Seqs = std::vector<std::int64_t>;
    EXPECT_EQ(selectedFor(std::nullopt), (Seqs{1}));
    EXPECT_EQ(selectedFor(Instruments::corvane2), (Seqs{1, 2, 7}));
    EXPECT_EQ(selectedFor(Instruments::qt52), (Seqs{1, 2}));
    // The ZRD-QT32 shares the ZRD-QT52's catalogue: an entry naming only the ZRD-QT32 is not its.
    EXPECT_EQ(selectedFor(Instruments::qt32), (Seqs{1, 2}));
}

}  // namespace
}  // namespace app::model
