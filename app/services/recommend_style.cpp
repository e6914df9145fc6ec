#include "app/services/recommend_style.h"

#include <filesystem>
#include <system_error>

#include "app/services/contents_downloader.h"

namespace app::services {
namespace fs = std::filesystem;

RecommendStyleDownloader::RecommendStyleDownloader(ContentApiSettings settings)
    : settings_(std::move(settings)) {}

Task<std::optional<std::string>> RecommendStyleDownloader::fetch(std::string fileName) const {
    const auto cache = FileDownloader::getCachePath();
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
    if (!error && length == static_cast<std::uintmax_t>(kModelLength)) co_return path;
    auto download = fetch(kModelFileName);
    const auto fetched = co_await download;
    co_return fetched.value_or(std::string());
}

Task<std::string> RecommendStyleDownloader::downloadDatabase(
    std::optional<model::Instruments> instrument) const {
    const std::string fileName(
        model::info(instrument.value_or(model::Instruments::corvane2)).databaseFileName);
    if (fileName.empty()) co_return std::string();
    auto download = fetch(fileName);
    const auto fetched = co_await download;
    if (fetched) co_return *fetched;
    // A failed download leaves an earlier copy as it was; that one serves.
    const auto cache = FileDownloader::getCachePath();
    if (!cache) co_return std::string();
    const std::string path = *cache + "/" + fileName;
    std::error_code error;
    co_return fs::is_regular_file(path, error) ? path : std::string();
}

void HarmletedList::setRecommendedStyleList(const std::vector<RecommendStyle>& styles) {
    const auto& catalogue = container_->read(allStyleListProvider);
    StyleContentsList::List list;
    for (const auto& style : styles) {
        for (const auto& entry : catalogue) {
            if (entry->id() == style.styleid()) list.push_back(entry);
        }
    }
    setState(std::move(list));
}

const Provider<HarmletedList> harmletedListProvider([](Ref ref) {
    return std::make_shared<HarmletedList>(ref.container());
});
const Provider<AppBarVisible> appBarVisibleProvider([](Ref) {
    return std::make_shared<AppBarVisible>();
});

}  // namespace app::services
