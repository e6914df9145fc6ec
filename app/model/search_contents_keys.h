#pragma once

// What one advanced search was run with: the content type it was started from, its text, and the
// filters of each of the four searchable types as they were chosen.

#include <cstdint>
#include <string>
#include <vector>

#include "app/model/content_type.h"

namespace app::model {

// The filters of one content type in one search. A group the type does not have is an empty
// list; types without a tempo range hold 0, 0 and off. Beats stand as the vocabulary holds them
// ("4/4"), not in the form sent to the server.
struct SearchFilters {
    std::vector<std::string> areas{};
    std::vector<std::string> categories{};
    std::vector<std::string> tags{};
    std::vector<std::string> types{};
    std::vector<std::string> subcategories{};
    std::vector<std::string> beats{};
    std::int64_t tempoLow = 0;
    std::int64_t tempoHigh = 0;
    bool tempoOn = false;

    bool operator==(const SearchFilters&) const = default;
};

struct SearchContentsKeys {
    ContentType contentType{};
    std::string text;  // as typed, not normalised
    SearchFilters styleFilters;
    SearchFilters voiceFilters;
    SearchFilters multipadFilters;
    SearchFilters songFilters;

    // The filters of style, voice, multi pad or song. Packs have none: asking for them is a
    // caller's error (std::logic_error "not implements").
    const SearchFilters& getSearchFiler(ContentType type) const;

    bool operator==(const SearchContentsKeys&) const = default;
};

}  // namespace app::model
