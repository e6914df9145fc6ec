#pragma once

// The one way the App queries the content server. It turns the App's values into path
// segments, gathers every page of a list or a search, sorts search results by name, and hides
// every failure: a request that fails gives an absent answer or fewer records, never an error
// (the reporting forms say whether every page answered).
// Nothing can be cancelled; a request runs until it completes or times out.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/content_type.h"
#include "app/model/instruments.h"
#include "app/model/responses.h"
#include "app/services/search_core.h"

namespace app::services {

// The pages of a list requested at the same time while gathering.
inline constexpr std::size_t kMaxPagesInFlight = 6;
// The most records room is made for at once, whatever total a server announces.
inline constexpr std::int64_t kMaxRecordsReserved = 100000;

// The values joined by "|", or "*" when there are none.
std::string queryStr(const std::vector<std::string>& values);
// The keyboards' model names ("ZRD-QT52") joined the same way.
std::string modelSegment(const std::vector<model::Instruments>& models);
// The search text as the keyword segment: leading and trailing spaces and "|" removed, each run
// of white space made one "|", each run of "|" one "|"; "*" when nothing is left.
std::string normalizeKeyword(std::string_view keyword);
// Ascending product name, compared in UTF-16 code units (case-sensitive).
void sortByProductName(std::vector<model::ContentsMetaData>& records);

// The filters of a search as the App holds them: lists of selected values, the tempo as text.
struct SearchFilters {
    std::vector<std::string> areas;
    std::vector<std::string> beats;
    std::vector<std::string> categories;
    std::vector<std::string> subCategories;
    std::vector<std::string> tags;
    std::vector<std::string> types;
    std::string tempo = "*";  // "*" when off, else "low-high"
};

template <class Page>
using PageItem = typename decltype(Page::results)::value_type;

// A search's records, and whether every page of it answered.
struct SearchResults {
    std::vector<model::ContentsMetaData> records;
    bool answered = false;
};

// An answer, and whether the server was reached for it: a request without a response (no
// connection, a time-out) is told apart from an answer that holds nothing or cannot be read.
template <class T>
struct ReachedAnswer {
    std::optional<T> answer;
    bool reached = true;
};

namespace detail {

template <class T>
Task<ReachedAnswer<T>> reachedOrNot(Task<std::optional<T>> answer) {
    ReachedAnswer<T> reached;
    try {
        reached.answer = co_await answer;
    } catch (const HttpError& error) {
        reached.reached =
            error.kind() != HttpError::Kind::connection && error.kind() != HttpError::Kind::timeout;
    } catch (const std::exception&) {
        // Reached, but its answer could not be read.
    }
    co_return reached;
}

template <class T>
Task<std::optional<T>> absentOnFailure(Task<std::optional<T>> answer) {
    try {
        co_return co_await answer;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// What gathering the pages of a list gave: the records, and whether every page answered.
template <class Item>
struct GatheredPages {
    std::vector<Item> records;
    bool complete = false;
};

// Page 0, then pages 1 to its lastPage with at most kMaxPagesInFlight requested at a time, the
// records in page order whatever order the answers come in. An absent page adds nothing; when
// page 0 is absent nothing more is asked.
template <class Page>
Task<GatheredPages<PageItem<Page>>> gatherPages(
    std::function<Task<std::optional<Page>>(std::int64_t page)> fetchPage) {
    GatheredPages<PageItem<Page>> gathered;
    auto firstFetch = fetchPage(0);
    auto first = co_await firstFetch;
    if (!first) co_return gathered;
    gathered.complete = true;
    const std::int64_t lastPage = std::max<std::int64_t>(first->lastPage, 0);
    // Room for every record the server announces, up to a bound: growing a list of ten thousand
    // records moved each of them again on the UI thread and stalled it.
    gathered.records.reserve(
        static_cast<std::size_t>(std::clamp<std::int64_t>(first->itemTotal, 0, kMaxRecordsReserved)));
    gathered.records.insert(gathered.records.end(), std::make_move_iterator(first->results.begin()),
                            std::make_move_iterator(first->results.end()));
    std::deque<Task<std::optional<Page>>> inFlight;
    for (std::int64_t page = 1; page <= lastPage || !inFlight.empty();) {
        if (page <= lastPage && inFlight.size() < kMaxPagesInFlight) {
            inFlight.push_back(fetchPage(page++));
            continue;
        }
        auto answer = co_await inFlight.front();
        inFlight.pop_front();
        if (!answer) {
            gathered.complete = false;
            continue;
        }
        gathered.records.insert(gathered.records.end(),
                                std::make_move_iterator(answer->results.begin()),
                                std::make_move_iterator(answer->results.end()));
    }
    co_return gathered;
}

template <class Item>
Task<std::vector<Item>> recordsOf(Task<GatheredPages<Item>> gathering) {
    auto gathered = co_await gathering;
    co_return std::move(gathered.records);
}

}  // namespace detail

class ContentsSearcher {
public:
    // On the content API's client (SearchCore::forContentApi, status 200 only).
    ContentsSearcher();
    explicit ContentsSearcher(SearchCore core) : core_(std::move(core)) {}

    // One page of a kind's list for these keyboards, sent as given (no model replacement).
    template <class Page>
    Task<std::optional<Page>> fetchListPage(std::vector<model::Instruments> models,
                                            std::int64_t page) const {
        return detail::absentOnFailure(
            core_.fetchListPage<Page>(modelSegment(models), std::to_string(page)));
    }
    // Every record of a kind's list for these keyboards, in server order, unsorted.
    template <class Page>
    Task<std::vector<PageItem<Page>>> fetchListAllPages(std::vector<model::Instruments> models) const {
        return detail::recordsOf(fetchListAllPagesReporting<Page>(std::move(models)));
    }
    // The same records, and whether every page answered (a catalogue missing nothing).
    template <class Page>
    Task<detail::GatheredPages<PageItem<Page>>> fetchListAllPagesReporting(
        std::vector<model::Instruments> models) const {
        return detail::gatherPages<Page>([core = core_, models](std::int64_t page) {
            return detail::absentOnFailure(
                core.fetchListPage<Page>(modelSegment(models), std::to_string(page)));
        });
    }
    // One page of a search; the keyword is sent as given.
    template <class Page>
    Task<std::optional<Page>> searchPage(std::string keyword, std::vector<model::Instruments> models,
                                         std::int64_t page, SearchFilters filters = {}) const {
        return detail::absentOnFailure(
            core_.search<Page>(std::move(keyword), segmentsOf(models, filters), std::to_string(page)));
    }
    // The records of the type that match, from every page, sorted by name. qt32 is searched as
    // qt52. The pack type fails with std::invalid_argument("invalid type") before any request.
    Task<std::vector<model::ContentsMetaData>> search(std::string keyword,
                                                      std::vector<model::Instruments> models,
                                                      model::ContentType type,
                                                      SearchFilters filters = {}) const;
    // The same, saying whether the server answered every page: a search it did not answer is
    // told apart from one that found nothing.
    Task<SearchResults> searchReporting(std::string keyword, std::vector<model::Instruments> models,
                                        model::ContentType type, SearchFilters filters = {}) const;
    template <class Info>
    Task<std::optional<Info>> fetchInfo(std::string id) const {
        return detail::absentOnFailure(core_.fetchInfo<Info>(std::move(id)));
    }

    Task<std::optional<model::StyleResponse>> fetchStyleListPage(std::vector<model::Instruments> models, std::int64_t page) const {
        return fetchListPage<model::StyleResponse>(std::move(models), page);
    }
    Task<std::optional<model::VoiceResponse>> fetchVoiceListPage(std::vector<model::Instruments> models, std::int64_t page) const {
        return fetchListPage<model::VoiceResponse>(std::move(models), page);
    }
    Task<std::optional<model::MultiPadResponse>> fetchMultiPadListPage(std::vector<model::Instruments> models, std::int64_t page) const {
        return fetchListPage<model::MultiPadResponse>(std::move(models), page);
    }
    Task<std::optional<model::SongResponse>> fetchSongListPage(std::vector<model::Instruments> models, std::int64_t page) const {
        return fetchListPage<model::SongResponse>(std::move(models), page);
    }
    Task<std::vector<model::StyleMetaData>> fetchStyleListAllPages(std::vector<model::Instruments> models) const {
        return fetchListAllPages<model::StyleResponse>(std::move(models));
    }
    Task<std::vector<model::VoiceMetaData>> fetchVoiceListAllPages(std::vector<model::Instruments> models) const {
        return fetchListAllPages<model::VoiceResponse>(std::move(models));
    }
    Task<std::vector<model::MultiPadMetaData>> fetchMultiPadListAllPages(std::vector<model::Instruments> models) const {
        return fetchListAllPages<model::MultiPadResponse>(std::move(models));
    }
    Task<std::vector<model::SongMetaData>> fetchSongListAllPages(std::vector<model::Instruments> models) const {
        return fetchListAllPages<model::SongResponse>(std::move(models));
    }
    Task<std::optional<model::StyleResponse>> searchStylePage(std::string keyword, std::vector<model::Instruments> models, std::int64_t page, SearchFilters filters = {}) const {
        return searchPage<model::StyleResponse>(std::move(keyword), std::move(models), page, std::move(filters));
    }
    Task<std::optional<model::VoiceResponse>> searchVoicePage(std::string keyword, std::vector<model::Instruments> models, std::int64_t page, SearchFilters filters = {}) const {
        return searchPage<model::VoiceResponse>(std::move(keyword), std::move(models), page, std::move(filters));
    }
    Task<std::optional<model::MultiPadResponse>> searchMultiPadPage(std::string keyword, std::vector<model::Instruments> models, std::int64_t page, SearchFilters filters = {}) const {
        return searchPage<model::MultiPadResponse>(std::move(keyword), std::move(models), page, std::move(filters));
    }
    Task<std::optional<model::SongResponse>> searchSongPage(std::string keyword, std::vector<model::Instruments> models, std::int64_t page, SearchFilters filters = {}) const {
        return searchPage<model::SongResponse>(std::move(keyword), std::move(models), page, std::move(filters));
    }
    Task<std::optional<model::StyleInfoResponse>> fetchStyleInfo(std::string id) const {
        return fetchInfo<model::StyleInfoResponse>(std::move(id));
    }
    Task<std::optional<model::VoiceInfoResponse>> fetchVoiceInfo(std::string id) const {
        return fetchInfo<model::VoiceInfoResponse>(std::move(id));
    }
    Task<std::optional<model::MultiPadInfoResponse>> fetchMultiPadInfo(std::string id) const {
        return fetchInfo<model::MultiPadInfoResponse>(std::move(id));
    }
    Task<std::optional<model::SongInfoResponse>> fetchSongInfo(std::string id) const {
        return fetchInfo<model::SongInfoResponse>(std::move(id));
    }
    Task<std::optional<model::PackInfoResponse>> fetchPackInfo(std::string id) const {
        return fetchInfo<model::PackInfoResponse>(std::move(id));
    }
    Task<std::optional<model::ArticleTitleResponse>> fetchArticleTitleList() const {
        return detail::absentOnFailure(core_.fetchArticleTitleList());
    }
    // `seq`: the article's sequence number in decimal.
    Task<std::optional<model::ArticleDetailResponse>> fetchArticleDetail(std::string seq) const {
        return detail::absentOnFailure(core_.fetchArticleDetail(std::move(seq)));
    }
    // The same, saying whether the server was reached.
    Task<ReachedAnswer<model::ArticleDetailResponse>> fetchArticleDetailReporting(std::string seq) const {
        return detail::reachedOrNot(core_.fetchArticleDetail(std::move(seq)));
    }

private:
    static SearchSegments segmentsOf(const std::vector<model::Instruments>& models,
                                     const SearchFilters& filters);

    SearchCore core_;
};

}  // namespace app::services
