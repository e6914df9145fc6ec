#pragma once

// The filter state of one compact search result page: a flag per filter keyword of the keys the
// page was opened with (true: the keyword takes part in the page's searches) and a tempo flag
// per content type (the filter's own tempo switch at first). Each of the seven maps is made from
// the keys the first time it is read and never replaced; nothing is stored, so every page starts
// with all its keywords chosen and two pages never share their flags. UI thread only.

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "app/model/content_type.h"
#include "app/model/search_contents_keys.h"
#include "app/services/advanced_search_filters.h"
#include "app/services/search_all_kinds.h"

namespace app::compact {

// The four types that have filters, in the page's tab order.
inline constexpr std::array<model::ContentType, 4> kFilteredTypes{
    model::ContentType::style, model::ContentType::voice, model::ContentType::multipad,
    model::ContentType::song};

// The filter keywords of one kind in a type's filter.
const std::vector<std::string>& keywordsOf(const model::SearchFilters& filters,
                                           services::FilterGroup group);

class ResultFilterFlags {
public:
    explicit ResultFilterFlags(model::SearchContentsKeys keys);

    const model::SearchContentsKeys& keys() const { return keys_; }

    // The flags of one kind of one type, as long as its keyword list; std::invalid_argument for
    // a pack.
    const std::vector<bool>& flags(model::ContentType type, services::FilterGroup group);
    bool tempoFlag(model::ContentType type);

    // Inverts one flag; an index outside the list changes nothing.
    void toggle(model::ContentType type, services::FilterGroup group, int index);
    void toggleTempo(model::ContentType type);

    // The number of filter keywords and tempo ranges in the keys: the chip row shows only when it
    // is not 0. Neither the flags nor any vocabulary change it.
    int countAdvancedButtons() const;

    // What a search of the type sends: the chosen keywords in list order, each beat with "/"
    // made "-", the tempo "low-high" while its flag is set, else "*".
    services::SearchFilters searchFilters(model::ContentType type);
    services::AllKindsFilters allKindsFilters();

private:
    using Map = std::map<model::ContentType, std::vector<bool>>;
    Map& map(services::FilterGroup group);
    std::map<model::ContentType, bool>& tempoMap();

    model::SearchContentsKeys keys_;
    std::array<std::optional<Map>, 6> lists_;
    std::optional<std::map<model::ContentType, bool>> tempo_;
};

}  // namespace app::compact
