/*
 * Turns the keywords a result page was opened with into switchable flags, and the flags into the
 * filters its searches send. The keys themselves stay as they were given; toggles write only to
 * maps that are built from them on first use, one per keyword kind plus one for tempo. Building a
 * search reads keywords and flags side by side by position, so both must keep the same length and
 * order.
 */
#include "app/compact/result_filter_flags.h"

#include <algorithm>
#include <stdexcept>

namespace app::compact {

using model::ContentType;
using services::FilterGroup;

namespace {

constexpr std::array<FilterGroup, 6> kFlagGroups{
    FilterGroup::areas, FilterGroup::categories,    FilterGroup::tags,
    FilterGroup::types, FilterGroup::subcategories, FilterGroup::beats};

// Refuses a pack with std::invalid_argument. The public methods call it before they touch a map,
// which has no pack entry and would throw std::out_of_range instead.
const model::SearchFilters& keyFiltersOf(const model::SearchContentsKeys& keys, ContentType type) {
    if (type == ContentType::pack) throw std::invalid_argument("invalid type");
    return keys.getSearchFiler(type);
}

// One entry per filtered type, in tab order, made from that type's filter.
template <class Value, class Make>
std::map<ContentType, Value> createFlagMap(const model::SearchContentsKeys& keys, Make make) {
    std::map<ContentType, Value> made;
    for (const ContentType type : kFilteredTypes)
        made.emplace(type, make(keys.getSearchFiler(type)));
    return made;
}

}  // namespace

// The reference points into `filters` and lives no longer than it does.
const std::vector<std::string>& keywordsOf(const model::SearchFilters& filters, FilterGroup group) {
    return filters.*services::fieldsOf(group).kept;
}

ResultFilterFlags::ResultFilterFlags(model::SearchContentsKeys keys) : keys_(std::move(keys)) {}

ResultFilterFlags::Map& ResultFilterFlags::map(FilterGroup group) {
    // The group's enum value is the slot number, so a value of 6 or more throws here.
    auto& slot = lists_.at(static_cast<std::size_t>(group));
    if (!slot) {
        slot =
            createFlagMap<std::vector<bool>>(keys_, [group](const model::SearchFilters& filters) {
                return std::vector<bool>(keywordsOf(filters, group).size(), true);
            });
    }
    return *slot;
}

std::map<ContentType, bool>& ResultFilterFlags::tempoMap() {
    if (!tempo_) {
        tempo_ = createFlagMap<bool>(
            keys_, [](const model::SearchFilters& filters) { return filters.tempoOn; });
    }
    return *tempo_;
}

const std::vector<bool>& ResultFilterFlags::flags(ContentType type, FilterGroup group) {
    keyFiltersOf(keys_, type);
    return map(group).at(type);
}

bool ResultFilterFlags::tempoFlag(ContentType type) {
    keyFiltersOf(keys_, type);
    return tempoMap().at(type);
}

void ResultFilterFlags::toggle(ContentType type, FilterGroup group, int index) {
    keyFiltersOf(keys_, type);
    auto& flags = map(group).at(type);
    if (index < 0 || index >= static_cast<int>(flags.size())) return;
    flags[static_cast<std::size_t>(index)] = !flags[static_cast<std::size_t>(index)];
}

void ResultFilterFlags::toggleTempo(ContentType type) {
    keyFiltersOf(keys_, type);
    bool& flag = tempoMap().at(type);
    flag = !flag;
}

// Sums over all four types, not just the shown tab: two style areas, one voice type and a style
// tempo give 4.
int ResultFilterFlags::countAdvancedButtons() const {
    int count = 0;
    for (const ContentType type : kFilteredTypes) {
        const auto& filters = keys_.getSearchFiler(type);
        for (const FilterGroup group : kFlagGroups)
            count += static_cast<int>(keywordsOf(filters, group).size());
        if (filters.tempoOn) ++count;
    }
    return count;
}

services::SearchFilters ResultFilterFlags::searchFilters(ContentType type) {
    const auto& filters = keyFiltersOf(keys_, type);
    services::SearchFilters sent;
    for (const FilterGroup group : kFlagGroups) {
        const auto& keywords = keywordsOf(filters, group);
        const auto& chosen = flags(type, group);
        auto& values = sent.*services::fieldsOf(group).request;
        // Keywords {"Pop", "Rock"} with flags {true, false} send only "Pop"; with no flag set the
        // list stays empty.
        for (std::size_t i = 0; i < keywords.size(); ++i) {
            if (!chosen[i]) continue;
            values.push_back(group == FilterGroup::beats ? services::beatForRequest(keywords[i])
                                                         : keywords[i]);
        }
    }
    // A set flag with bounds 80 and 120 gives "80-120".
    sent.tempo = tempoFlag(type)
                     ? std::to_string(filters.tempoLow) + "-" + std::to_string(filters.tempoHigh)
                     : "*";
    return sent;
}

services::AllKindsFilters ResultFilterFlags::allKindsFilters() {
    return {searchFilters(ContentType::style), searchFilters(ContentType::voice),
            searchFilters(ContentType::multipad), searchFilters(ContentType::song)};
}

}  // namespace app::compact
