#include "app/model/article_records.h"

#include <algorithm>
#include <cctype>

#include "app/model/content_records.h"
#include "app/model/record_io.h"

namespace app::model {

namespace {

// The languages after English, in field order.
constexpr std::string_view otherLanguages[] = {"de", "fr", "es", "pt", "zh", "vi", "id", "ja"};

// The language code of a locale name ("pt_BR", "zh-Hant-TW", "ja_JP.UTF-8"), lower case, with
// the deprecated "in" taken as "id".
std::string languageCode(std::string_view locale) {
    std::string code(locale.substr(0, locale.find_first_of("_-.@")));
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (code == "in") code = "id";
    return code;
}

}  // namespace

const std::string& localisedText(std::string_view locale, const std::string& english,
                                 const std::array<const std::optional<std::string>*, 8>& others) {
    const std::string language = languageCode(locale);
    const auto found = std::find(std::begin(otherLanguages), std::end(otherLanguages), language);
    if (found == std::end(otherLanguages)) return english;
    const std::optional<std::string>& text = *others[found - std::begin(otherLanguages)];
    return text ? *text : english;
}

std::string_view ArticleTitleData::icon() const {
    if (type == "Release") return "assets/images/notification_icon_release.svg";
    if (type == "News") return "assets/images/notification_icon_news.svg";
    return "assets/images/notification_icon_information.svg";
}

std::vector<ArticleTitleData> ArticleTitleData::articleListForModel(
    std::optional<Instruments> model, const std::vector<ArticleTitleData>& entries) {
    if (model == Instruments::qt32) model = Instruments::qt52;
    std::vector<ArticleTitleData> selected;
    for (const ArticleTitleData& entry : entries) {
        bool concerns = entry.model == "all";
        if (!concerns && model) {
            // Exact pieces: case and blanks count, and empty pieces never match a model name.
            const auto pieces = splitBarList(entry.model);
            concerns =
                std::find(pieces.begin(), pieces.end(), info(*model).modelName) != pieces.end();
        }
        if (concerns) selected.push_back(entry);
    }
    return selected;
}

CRATELOOM_MODEL_DEFINE_RECORD(ArticleTitleData)
CRATELOOM_MODEL_DEFINE_RECORD(ArticleDetailData)

}  // namespace app::model
