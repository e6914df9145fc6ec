#pragma once

// The App's HTTP layer on libcurl, driven by Qt's event loop: GET requests with the content server's headers, time-outs
// on the services' clock, a status rule, cancellation by token, JSON replies read under a size
// cap, and bodies streamed to a file. UI thread only.

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/json.h"
#include "app/services/cancellation.h"
#include "app/services/task.h"

namespace app::services {

using HttpDuration = std::chrono::milliseconds;

// Which statuses succeed.
enum class StatusRule {
    exactly200,  // every other status fails, other 2xx codes included
    any2xx,      // 200 to 299
};

// A request that did not give a usable answer. `status()` is the response's status when the
// failure is a status the rule refuses; none when there was no response (no connection, a
// time-out, a transfer broken off) or the layer refused the request itself.
class HttpError : public std::runtime_error {
public:
    enum class Kind {
        connection,    // refused, unresolved, reset or broken off
        timeout,       // nothing came within a time-out
        status,        // the status rule refused the answer
        bodyTooLarge,  // a body to be held in memory passed its cap
        refused,       // the layer would not send it (address, secret, path)
        file,          // the body could not be written to its file
        framing,       // coded or framed so that its end cannot be checked (a content coding
                       // not asked for, a transfer coding beside a Content-Length)
    };
    HttpError(Kind kind, const std::string& message, std::optional<int> status = std::nullopt)
        : std::runtime_error(message), kind_(kind), status_(status) {}
    Kind kind() const { return kind_; }
    std::optional<int> status() const { return status_; }

private:
    Kind kind_;
    std::optional<int> status_;
};

// An answer whose body is not of the form the caller reads (not JSON, not an object, a record
// that does not decode).
class BadReply : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HttpOptions {
    // Sent with every request.
    std::vector<std::pair<std::string, std::string>> headers;
    // The "x-api-key" secret, sent only to `apiKeyOrigins` ("https://host[:port]"), and to them
    // only over https or to a loopback address; a plain-http request to one of them elsewhere
    // is refused.
    std::optional<std::string> apiKey;
    std::vector<std::string> apiKeyOrigins;
    // From the start until the request is written (connecting, TLS, sending).
    std::optional<HttpDuration> connectTimeout;
    // The longest silence after the request is written: before the answer and between its data.
    std::optional<HttpDuration> receiveTimeout;
    StatusRule statusRule = StatusRule::any2xx;
    // The largest JSON body read into memory.
    std::int64_t jsonBodyLimit = 64 * 1024 * 1024;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;  // empty for a body streamed to a file
};

// A copyable handle on shared options; requests in flight do not need the client to stay.
class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {});

    const HttpOptions& options() const { return *options_; }

    // GETs the absolute URL and keeps the body in memory, failing when it passes `bodyLimit`
    // bytes. Ends with Cancelled when the token is cancelled.
    Task<HttpResponse> get(std::string url, CancellationToken token = {},
                           std::optional<std::int64_t> bodyLimit = std::nullopt) const;
    // GETs the URL and reads the body as JSON, under the JSON cap. A body that does not parse
    // fails with BadReply.
    Task<model::Json> getJson(std::string url, CancellationToken token = {}) const;
    // GETs the URL and streams the body into `filePath`, holding none of it in memory. The file
    // and its missing folders are made when an accepted answer arrives; it replaces an existing
    // file only when the whole body has arrived, so a failed transfer leaves that file as it
    // was. Completes with the status.
    Task<int> download(std::string url, std::string filePath, CancellationToken token = {}) const;

private:
    std::shared_ptr<const HttpOptions> options_;
};

// The urls of the requests that have not ended yet (their replies not let go), sorted.
std::vector<std::string> requestsUnderWay();

// Lets go of the connections kept open for reuse, when no request is under way.
void closeIdleConnections();

namespace testing {
// Runs `job` on the file writer that all downloads share, after what is queued there: a job that
// waits holds every download's writing, as a slow or stuck disk does.
void runOnFileWriter(std::function<void()> job);
}  // namespace testing

// The text as one URL path segment: UTF-8, with everything but letters, digits, "-", ".", "_",
// "~" and the sub-delimiters ("!$&'()*+,;=") percent-encoded, and a segment of dots alone
// ("." or "..") with its dots encoded too.
std::string encodePathSegment(std::string_view text);

// "scheme://host:port" of an absolute URL, host in lower case and the scheme's port filled in;
// "" when the text is not an absolute http(s) URL.
std::string originOf(std::string_view url);

}  // namespace app::services
