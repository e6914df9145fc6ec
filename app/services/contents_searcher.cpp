/*
 * Runs a catalogue search from the App's values to a sorted list of records. searchReporting
 * replaces the instruments, normalizes the keyword and picks the page type; searchAll then lets
 * gatherPages call searchPage for each page and sorts what came back. segmentsOf and the joining
 * helpers build the path text of those requests. A page that fails arrives as an absent one, so a
 * search can end with fewer records and a false answered flag, which search drops. searchPage does
 * not normalize, so code calling it directly must pass a keyword that is ready to send.
 */
#include "app/services/contents_searcher.h"

#include <QString>
#include <numeric>
#include <stdexcept>
#include <variant>

namespace app::services {
namespace {

using model::ContentsMetaData;

// Gathers the search's pages and sorts them; the records become the common variant.
template <class Page>
Task<SearchResults> searchAll(ContentsSearcher searcher, std::string keyword,
                              std::vector<model::Instruments> models, SearchFilters filters) {
    // Named, not temporaries of the co_await: GCC 12 frees such temporaries wrongly.
    std::function<Task<std::optional<Page>>(std::int64_t)> fetchPage =
        [searcher, keyword, models, filters](std::int64_t page) {
            // The closure owns copies of the searcher and the search values, because gatherPages
            // calls it again after suspending, when the caller's own objects may be gone.
            return searcher.searchPage<Page>(keyword, models, page, filters);
        };
    auto gathering = detail::gatherPages<Page>(std::move(fetchPage));
    auto gathered = co_await gathering;
    auto& records = gathered.records;
    std::vector<ContentsMetaData> sorted(std::make_move_iterator(records.begin()),
                                         std::make_move_iterator(records.end()));
    // Runs once over the records of the pages that answered, also when the gathering is
    // incomplete.
    sortByProductName(sorted);
    co_return SearchResults{std::move(sorted), gathered.complete};
}

// The co_return is not reached, but it makes this a coroutine: the exception then travels in the
// task to whoever awaits it, not out of the call to searchReporting.
Task<SearchResults> invalidType() {
    throw std::invalid_argument("invalid type");
    co_return {};
}

Task<std::vector<ContentsMetaData>> recordsOf(Task<SearchResults> searching) {
    auto results = co_await std::move(searching);
    co_return std::move(results.records);
}

}  // namespace

// The "|" goes in front of each value after the first, so {"a", "b"} gives "a|b" and {"a"} gives
// "a". The early return also keeps front() and begin() + 1 off an empty vector.
std::string queryStr(const std::vector<std::string>& values) {
    if (values.empty()) return "*";
    std::string joined = values.front();
    for (auto it = values.begin() + 1; it != values.end(); ++it) joined += '|' + *it;
    return joined;
}

std::string modelSegment(const std::vector<model::Instruments>& models) {
    std::vector<std::string> names;
    for (const auto model : models) names.emplace_back(model::info(model).modelName);
    return queryStr(names);
}

std::string normalizeKeyword(std::string_view keyword) {
    const QString text =
        QString::fromUtf8(keyword.data(), static_cast<qsizetype>(keyword.size()));
    // Only the plain space and "|" count as edges. A leading tab is kept here and becomes a "|"
    // below, so a tab before "jazz" gives "|jazz".
    const auto isEdge = [](QChar c) { return c == u' ' || c == u'|'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEdge(text[begin])) ++begin;
    while (end > begin && isEdge(text[end - 1])) --end;
    // White space becomes "|" and every run of "|" one "|": the same as turning each run of
    // white space into one "|" first.
    QString normalized;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text[i].isSpace() ? QChar(u'|') : text[i];
        // Looking at the last character written collapses mixed runs: "a", space, tab, "|", "b"
        // writes one "|" for the space, skips the next two and ends as "a|b".
        if (c == u'|' && normalized.endsWith(u'|')) continue;
        normalized += c;
    }
    return normalized.isEmpty() ? "*" : normalized.toStdString();
}

// Sorts indexes instead of records, so each name is converted to QString once and not at every
// comparison. Names "b", "a", "B" give the order 2, 1, 0, since "B" is 0x42 and "a" is 0x61. The
// sort is stable: records with equal names keep their page order.
void sortByProductName(std::vector<ContentsMetaData>& records) {
    std::vector<QString> names;
    names.reserve(records.size());
    for (const auto& record : records) {
        names.push_back(QString::fromStdString(
            std::visit([](const auto& r) -> const std::string& { return r.productname; }, record)));
    }
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    // QString orders by UTF-16 code units.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    std::vector<ContentsMetaData> sorted;
    sorted.reserve(records.size());
    // order holds each index exactly once, so no record is moved from twice.
    for (const auto index : order) sorted.push_back(std::move(records[index]));
    records = std::move(sorted);
}

ContentsSearcher::ContentsSearcher() : core_(SearchCore::forContentApi(StatusRule::exactly200)) {}

// An empty filter list becomes "*" through queryStr, while tempo is already segment text and is
// passed on unchanged. The designated initializers must stay in the order in which SearchSegments
// declares its fields.
SearchSegments ContentsSearcher::segmentsOf(const std::vector<model::Instruments>& models,
                                            const SearchFilters& filters) {
    return SearchSegments{
        .models = modelSegment(models),
        .areas = queryStr(filters.areas),
        .categories = queryStr(filters.categories),
        .types = queryStr(filters.types),
        .tags = queryStr(filters.tags),
        .subCategories = queryStr(filters.subCategories),
        .tempo = filters.tempo,
        .beats = queryStr(filters.beats),
    };
}

Task<std::vector<ContentsMetaData>> ContentsSearcher::search(std::string keyword,
                                                             std::vector<model::Instruments> models,
                                                             model::ContentType type,
                                                             SearchFilters filters) const {
    return recordsOf(
        searchReporting(std::move(keyword), std::move(models), type, std::move(filters)));
}

Task<SearchResults> ContentsSearcher::searchReporting(std::string keyword,
                                                      std::vector<model::Instruments> models,
                                                      model::ContentType type,
                                                      SearchFilters filters) const {
    models = model::replaceInstruments(models);
    keyword = normalizeKeyword(keyword);
    switch (type) {
        case model::ContentType::style:
            return searchAll<model::StyleResponse>(*this, keyword, models, filters);
        case model::ContentType::voice:
            return searchAll<model::VoiceResponse>(*this, keyword, models, filters);
        case model::ContentType::multipad:
            return searchAll<model::MultiPadResponse>(*this, keyword, models, filters);
        case model::ContentType::song:
            return searchAll<model::SongResponse>(*this, keyword, models, filters);
        case model::ContentType::pack:
            break;
    }
    // Reached by the pack type, which has no page type to search with.
    return invalidType();
}

}  // namespace app::services
