#pragma once

// The local content server: the content server's REST API, its download endpoint, archives and
// recommendation files, served over HTTP/1.1 on 127.0.0.1 from fixture files, on a thread of
// its own. It records every request and can be scripted per path to answer another status, to
// answer late or only when released, to stay silent, to break off or stall mid-body, or to send
// another (malformed) body. Test equipment: see README.md.

#include <QString>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content_server/content_fixtures.h"
#include "tools/scripted_calls.h"

class QThread;

namespace crateloom::tools {

struct RecordedRequest {
    std::string method;
    std::string path;                            // the request target as sent, still encoded
    std::map<std::string, std::string> headers;  // names in lower case
    bool answered = false;                       // its whole answer has been written
    bool dropped = false;                        // its connection went before that

    std::optional<std::string> header(const std::string& lowerCaseName) const {
        const auto it = headers.find(lowerCaseName);
        return it == headers.end() ? std::nullopt : std::optional(it->second);
    }
};

// How a path is answered instead of from the fixtures alone.
struct PathBehaviour {
    // This status. Without a body of its own: 204 and 304 send none, another 2xx the fixture's
    // body, any other status a short JSON message.
    std::optional<int> status = std::nullopt;
    std::optional<std::string> body = std::nullopt;  // this body (with status 200 unless given)
    std::chrono::milliseconds delay{0};        // the answer this much later
    bool held = false;                         // the answer only when release() is called
    bool silent = false;                       // no answer ever; the connection stays open
    std::optional<std::size_t> cutAfter = std::nullopt;  // the head and this many body bytes, then
    bool stallAfterCut = false;                // silence instead of closing the connection

    static PathBehaviour answering(int status) { return {.status = status}; }
    static PathBehaviour withBody(std::string body) { return {.body = std::move(body)}; }
    // A JSON text that breaks off.
    static PathBehaviour malformed() { return withBody(R"({"results": [{"productid": )"); }
    static PathBehaviour delayedBy(std::chrono::milliseconds delay) { return {.delay = delay}; }
    static PathBehaviour heldUntilReleased() { return {.held = true}; }
    static PathBehaviour stalled() { return {.silent = true}; }
    static PathBehaviour brokenOffAfter(std::size_t bytes) { return {.cutAfter = bytes}; }
    static PathBehaviour stalledAfter(std::size_t bytes) {
        return {.cutAfter = bytes, .stallAfterCut = true};
    }
};

class LocalContentServer {
public:
    struct Options {
        std::string fixtures = defaultContentFixtures();
        int pageSize = 20;
        QString bind = QStringLiteral("127.0.0.1");
        quint16 port = 0;  // 0: any free port
    };

    LocalContentServer();
    explicit LocalContentServer(Options options);
    ~LocalContentServer();
    LocalContentServer(const LocalContentServer&) = delete;
    LocalContentServer& operator=(const LocalContentServer&) = delete;

    // Listens; false (with the reason in errorString()) when the address cannot be bound.
    bool start();
    // Closes every connection and stops listening; the destructor does it too.
    void stop();
    std::string errorString() const;
    quint16 port() const;
    // "http://<bind address>:<port>"
    std::string origin() const;

    // Paths are request targets as sent ("/listall/style/%2A/0" is not "/listall/style/*/0");
    // a path ending in "*" stands for every target it begins.
    void script(const std::string& path, PathBehaviour behaviour, Calls calls = Calls::Next);
    void clearScripts();
    // Sends the held answers of the path (a pattern as in script), in the order they were held.
    // With none held yet, the next request held for the path is answered as soon as it comes:
    // a request the client has sent may not have reached the server when the test releases it.
    void release(const std::string& path);

    void setPageSize(int pageSize);
    // Replaces a kind's catalogue ("style", "voice", "multipad", "song") with a JSON array.
    void setCatalogue(const std::string& kind, nlohmann::json items);

    std::vector<RecordedRequest> requests() const;
    // The requests of a path (a pattern as in script) so far, how many were answered, and how
    // many lost their connection before their whole answer (the client closed it, say).
    std::size_t requestCount(const std::string& path) const;
    std::size_t answeredCount(const std::string& path) const;
    std::size_t droppedCount(const std::string& path) const;
    // The most requests that were received and not yet answered at one time.
    std::size_t maxRequestsInFlight() const;

    struct Shared;
    class Worker;

private:
    Options options_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QThread> thread_;
    Worker* worker_ = nullptr;  // lives on thread_
    quint16 port_ = 0;
};

// Whether a request target matches a script's path ("/download/*" matches "/download/S100").
bool pathMatches(std::string_view pattern, std::string_view target);

}  // namespace crateloom::tools
