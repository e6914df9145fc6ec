#include "app/services/search_core.h"

namespace app::services {

SearchCore::SearchCore(HttpClient client, std::optional<std::string> baseUrl)
    : client_(std::move(client)),
      baseUrl_(baseUrl ? std::move(*baseUrl) : ContentApiSettings::read().apiBaseUrl) {}

SearchCore SearchCore::forContentApi(StatusRule rule) {
    const auto settings = ContentApiSettings::read();
    auto options = settings.httpOptions(rule, kContentServerTimeout);
    options.headers.emplace_back("Content-Type", "application/json");
    return SearchCore(HttpClient(std::move(options)), settings.apiBaseUrl);
}

}  // namespace app::services
