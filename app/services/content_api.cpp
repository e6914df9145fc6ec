#include "app/services/content_api.h"

#include <QtGlobal>
#include <charconv>

#include "app/services/settings.h"

namespace app::services {
namespace {

// A positive decimal setting, or none when it is unset or unreadable (with a warning).
std::optional<std::int64_t> positiveNumber(const char* name) {
    const std::string text = setting(name);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
        qWarning("the setting %s is not a positive whole number: \"%s\"; it is ignored", name,
                 text.c_str());
        return std::nullopt;
    }
    return value;
}

}  // namespace

ContentApiSettings ContentApiSettings::read() {
    ContentApiSettings settings;
    // Paths are appended to the addresses, which therefore end without "/".
    auto address = [](const char* name) {
        std::string text = setting(name);
        while (!text.empty() && text.back() == '/') text.pop_back();
        return text;
    };
    settings.apiBaseUrl = address("content_api_base_url");
    settings.apiKey = setting("content_api_key");
    settings.downloadHost = address("download_host");
    if (const auto limit = positiveNumber("http_json_body_limit")) settings.jsonBodyLimit = *limit;
    if (const auto limit = positiveNumber("http_timeout_limit_ms")) {
        settings.timeoutLimit = HttpDuration(*limit);
    }
    if (const auto limit = positiveNumber("unpack_size_limit")) settings.unpackSizeLimit = *limit;
    return settings;
}

HttpOptions ContentApiSettings::httpOptions(StatusRule rule,
                                            std::optional<HttpDuration> timeout) const {
    HttpOptions options;
    if (!apiKey.empty()) options.apiKey = apiKey;
    for (const auto& address : {apiBaseUrl, downloadHost}) {
        if (auto origin = originOf(address); !origin.empty()) {
            options.apiKeyOrigins.push_back(std::move(origin));
        }
    }
    if (timeout && timeoutLimit) timeout = std::min(*timeout, *timeoutLimit);
    options.connectTimeout = timeout;
    options.receiveTimeout = timeout;
    options.statusRule = rule;
    options.jsonBodyLimit = jsonBodyLimit;
    return options;
}

std::string contentApiUrl(const std::string& baseUrl, std::string_view path) {
    if (baseUrl.empty()) {
        throw HttpError(HttpError::Kind::refused,
                        "the content API base URL is not set (setting content_api_base_url)");
    }
    return baseUrl + std::string(path);
}

}  // namespace app::services
