#pragma once

// The answers of the local content server, made from fixture files and held catalogues; no
// sockets here. A request target (path as sent, percent-encoded) goes in, a status, a content
// type and a body come out.

#include <QByteArray>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crateloom::tools {

struct ContentAnswer {
    int status = 200;
    std::string contentType = "application/json";
    QByteArray body;
};

// The content kinds of the catalogue, as the paths name them.
inline constexpr std::string_view kContentKinds[] = {"style", "voice", "multipad", "song"};

// The folder of fixtures in this repository: the records the clients' tests check.
std::string defaultContentFixtures();
// The local catalogue that make-content-catalogue writes into the build tree: every item of it
// installs, plays and is recommended (build the target content_catalogue first).
std::string localCatalogue();

// Catalogue styles with these names, ids "S0", "S1", ... in that order, all for the ZRD-QT52,
// with every key a style record needs (for setCatalogue).
nlohmann::json sampleStyles(const std::vector<std::string>& names);

// Percent-decodes one path segment ("%7C" to "|"); a malformed escape stays as it is.
std::string decodePathSegment(std::string_view segment);

class ContentFixtures {
public:
    // Reads the catalogues of `folder`/catalogue/<kind>.json (a missing one is empty); the
    // other files are read when asked for.
    ContentFixtures(std::string folder, int pageSize);

    // The answer to a GET of `target`; `origin` ("http://127.0.0.1:<port>") replaces "{origin}"
    // in JSON answers.
    ContentAnswer answer(std::string_view target, const std::string& origin) const;

    void setCatalogue(const std::string& kind, nlohmann::json items);
    void setPageSize(int pageSize);

private:
    ContentAnswer answerFromFixtures(std::string_view target) const;
    ContentAnswer listPage(const std::string& kind, const std::vector<std::string>& filters,
                           const std::string& page) const;
    ContentAnswer file(const std::string& relativePath, const std::string& contentType) const;
    ContentAnswer archive(const std::string& name) const;

    // The items of the kind's catalogue that pass the filters, in catalogue order.
    const std::vector<const nlohmann::json*>& matching(const std::string& kind,
                                                       const std::vector<std::string>& filters) const;

    std::string folder_;
    int pageSize_;
    std::map<std::string, nlohmann::json, std::less<>> catalogues_;
    // The last list's matches: a load asks for the same list page after page, and testing every
    // item for each page made a large catalogue's load wait on the server.
    struct Matches {
        std::string kind;
        std::vector<std::string> filters;
        std::vector<const nlohmann::json*> items;  // into catalogues_
    };
    mutable std::optional<Matches> lastMatches_;
};

}  // namespace crateloom::tools
