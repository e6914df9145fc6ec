/*
 * Fetches the recommendation's model and database files into the cache and turns recommended ids
 * into catalogue entries. Both public downloads go through fetch(), which reports a path or none;
 * they differ in how they treat a file already in the cache. HarmletedList keeps the ids next to
 * the published entries, so the list can be made again when the catalogue changes. The failure
 * code lives in a provider of its own, which recommendationUnanswered() reads together with the
 * catalogue's state.
 */
#include "app/services/recommend_style.h"

#include <filesystem>
#include <system_error>

#include "app/services/contents_downloader.h"
#include "app/services/search_all_kinds.h"

namespace app::services {
namespace fs = std::filesystem;

RecommendStyleDownloader::RecommendStyleDownloader(ContentApiSettings settings)
    : settings_(std::move(settings)) {}

Task<std::optional<std::string>> RecommendStyleDownloader::fetch(std::string fileName) const {
    const auto cache = FileDownloader::getCachePath();
    // Without a host nothing is requested, yet downloadDatabase() can still serve an earlier copy
    // after this empty result.
    if (!cache || settings_.downloadHost.empty()) co_return std::nullopt;
    const std::string path = *cache + "/" + fileName;
    const FileDownloader downloader(settings_);
    auto download = downloader.downloadFile(settings_.downloadHost + "/harmlet/" + fileName, path);
    const bool landed = co_await download;
    if (landed) co_return path;
    co_return std::nullopt;
}

Task<std::string> RecommendStyleDownloader::downloadModel() const {
    const auto cache = FileDownloader::getCachePath();
    if (!cache) co_return std::string();
    const std::string path = *cache + "/" + kModelFileName;
    std::error_code error;
    const auto length = fs::file_size(path, error);
    // The error comes first: on failure file_size returns the largest uintmax_t, not a length. A
    // missing file or one of another length falls through to the download.
    if (!error && length == static_cast<std::uintmax_t>(kModelLength)) co_return path;
    auto download = fetch(kModelFileName);
    const auto fetched = co_await download;
    co_return fetched.value_or(std::string());
}

Task<std::string> RecommendStyleDownloader::downloadDatabase(
    std::optional<model::Instruments> instrument) const {
    const std::string fileName(
        model::info(instrument.value_or(model::Instruments::corvane2)).databaseFileName);
    // Without a name the path would be the cache directory itself, so no fetch is tried.
    if (fileName.empty()) co_return std::string();
    auto download = fetch(fileName);
    const auto fetched = co_await download;
    if (fetched) co_return *fetched;
    // A failed download leaves an earlier copy as it was; that one serves.
    const auto cache = FileDownloader::getCachePath();
    if (!cache) co_return std::string();
    const std::string path = *cache + "/" + fileName;
    std::error_code error;
    // The error_code overload answers false for a missing file instead of throwing.
    co_return fs::is_regular_file(path, error) ? path : std::string();
}

void HarmletedList::setRecommendedStyleList(const std::vector<RecommendStyle>& styles) {
    const auto& catalogue = container_->read(allStyleListProvider);
    StyleContentsList::List list;
    // The recommendation is the outer loop, so its ranking decides the order: ids B, A over a
    // catalogue A, B, C give B, A. An id listed twice adds its entries twice.
    for (const auto& style : styles) {
        for (const auto& entry : catalogue) {
            if (entry->id() == style.styleid()) list.push_back(entry);
        }
    }
    // Kept before the list publishes, so that whoever reacts by calling followCatalogue() works
    // from the new ids.
    styles_ = styles;
    setState(std::move(list));
}

void HarmletedList::update(StyleContentsList::List entries) {
    styles_.clear();
    // Only the id is filled in, which is all a later followCatalogue() matches on. The loop must
    // precede the move below, which empties the entries.
    for (const auto& entry : entries) styles_.emplace_back().set_styleid(entry->id());
    setState(std::move(entries));
}

bool recommendationUnanswered(ProviderContainer& container) {
    // OK is also the value before the first run, so this can hold when nothing has been
    // recommended yet.
    return container.read(recommendFailureProvider) == RECOMMEND_STYLE_OK &&
           catalogueUnanswered(container, ItemType::style);
}

std::optional<l10n::Key> recommendFailureText(RecommendStyleResult result) {
    using l10n::Key;
    switch (result) {
    case RECOMMEND_STYLE_OK:
        return std::nullopt;
    case RECOMMEND_STYLE_AUDIO_UNREADABLE:
        return Key::recommendedStylesDecodeError;
    case RECOMMEND_STYLE_AUDIO_TOO_SHORT:
        return Key::recommendedStylesTooShort;
    case RECOMMEND_STYLE_AUDIO_TOO_LONG:
        return Key::recommendedStylesTooLong;
    case RECOMMEND_STYLE_MODEL_UNREADABLE:
    case RECOMMEND_STYLE_MODEL_FAILED:
        return Key::recommendedStylesModelError;
    case RECOMMEND_STYLE_DATABASE_UNREADABLE:
        return Key::recommendedStylesDatabaseError;
    case RECOMMEND_STYLE_DATABASE_EMPTY:
        return Key::recommendedStylesDatabaseEmpty;
    case RECOMMEND_STYLE_MODEL_NOT_DOWNLOADED:
        return Key::recommendedStylesModelDownloadError;
    case RECOMMEND_STYLE_DATABASE_NOT_DOWNLOADED:
        return Key::recommendedStylesDatabaseDownloadError;
    default:
        // A reason of a newer native side, or one without a text of its own.
        return Key::unExpectedError;
    }
}

const Provider<HarmletedList> harmletedListProvider([](Ref ref) {
    return std::make_shared<HarmletedList>(ref.container());
});
const Provider<AppBarVisible> appBarVisibleProvider([](Ref) {
    return std::make_shared<AppBarVisible>();
});
const Provider<RecommendFailure> recommendFailureProvider([](Ref) {
    return std::make_shared<RecommendFailure>();
});

}  // namespace app::services
