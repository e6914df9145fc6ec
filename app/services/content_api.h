#pragma once

// How the App's clients reach the content server: its addresses, its key and the limits of the
// HTTP layer, read from the deployment settings (settings.h), and the HTTP options built from
// them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/services/http_client.h"

namespace app::services {

// The time-outs of the content server's clients (connect, send, receive).
inline constexpr HttpDuration kContentServerTimeout{5000};

struct ContentApiSettings {
    std::string apiBaseUrl;    // "content_api_base_url": the REST API's origin, no trailing "/"
    std::string apiKey;        // "content_api_key": sent as "x-api-key"; none when empty
    std::string downloadHost;  // "download_host": the origin of the recommendation files
    // "http_json_body_limit": the largest JSON reply read, in bytes (64 MiB).
    std::int64_t jsonBodyLimit = 64 * 1024 * 1024;
    // "http_timeout_limit_ms": when set, every time-out is at most this long (tests).
    std::optional<HttpDuration> timeoutLimit;
    // "unpack_size_limit": the largest uncompressed total of one downloaded archive, in bytes
    // (4 GiB); a larger archive is refused before anything is written.
    std::int64_t unpackSizeLimit = std::int64_t{4} * 1024 * 1024 * 1024;

    static ContentApiSettings read();

    // Options for a client of the content server: the key bound to the API origin and the
    // download host, the JSON cap, the status rule, and `timeout` for connecting and for each
    // silence (none: no time-out), cut to `timeoutLimit`.
    HttpOptions httpOptions(StatusRule rule, std::optional<HttpDuration> timeout) const;
};

// `baseUrl` followed by `path`; HttpError(refused) when no base URL is set.
std::string contentApiUrl(const std::string& baseUrl, std::string_view path);

}  // namespace app::services
