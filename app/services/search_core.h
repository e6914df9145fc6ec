#pragma once

// The content server's REST API, typed. Each operation sends one GET to one endpoint and
// completes with the reply decoded into its envelope, with nothing when the reply is the JSON
// value null, or fails: no retry, no cache, nothing caught.

#include <optional>
#include <string>
#include <string_view>

#include "app/model/responses.h"
#include "app/services/content_api.h"
#include "app/services/http_client.h"
#include "app/services/task.h"

namespace app::services {

// The path word of each kind's list and search endpoints.
template <class Page>
inline constexpr std::string_view kindSegment = {};
template <>
inline constexpr std::string_view kindSegment<model::StyleResponse> = "style";
template <>
inline constexpr std::string_view kindSegment<model::VoiceResponse> = "voice";
template <>
inline constexpr std::string_view kindSegment<model::MultiPadResponse> = "multipad";
template <>
inline constexpr std::string_view kindSegment<model::SongResponse> = "song";

// The record read from a JSON object; BadReply when the value is not an object or a required key
// is missing or mistyped.
template <class Record>
Record decodeReply(const model::Json& body) {
    if (!body.is_object()) {
        throw BadReply(std::string(Record::typeName) + ": expected a JSON object, found " +
                       body.type_name());
    }
    auto decoded = Record::fromJson(body);
    if (!decoded) throw BadReply(decoded.error().describe());
    return std::move(*decoded);
}

// The eight filter segments of a search, in the order they stand in its path, each already in
// its text form ("|"-joined values, "*" for none; the tempo "*" or "low-high").
struct SearchSegments {
    std::string models = "*";
    std::string areas = "*";
    std::string categories = "*";
    std::string types = "*";
    std::string tags = "*";
    std::string subCategories = "*";
    std::string tempo = "*";
    std::string beats = "*";
};

class SearchCore {
public:
    // Requests go to `baseUrl` followed by the path; without one, to the content API base URL.
    explicit SearchCore(HttpClient client, std::optional<std::string> baseUrl = std::nullopt);

    // The content API's client: "Content-Type: application/json", the API key, 5-second
    // time-outs and the given status rule.
    static SearchCore forContentApi(StatusRule rule);

    const std::string& baseUrl() const { return baseUrl_; }

    // /listall/{kind}/{models}/{page}
    template <class Page>
    Task<std::optional<Page>> fetchListPage(std::string models, std::string page) const {
        return request<Page>("/listall/" + std::string(kindSegment<Page>) + '/' +
                             encodePathSegment(models) + '/' + encodePathSegment(page));
    }
    // /v2/search/{kind}/{models}/{areas}/{categories}/{types}/{tags}/{subCategories}/{tempo}/
    // {beats}/{keyword}/{page}
    template <class Page>
    Task<std::optional<Page>> search(std::string keyword, SearchSegments segments,
                                     std::string page) const {
        std::string path = "/v2/search/" + std::string(kindSegment<Page>);
        for (const std::string* segment :
             {&segments.models, &segments.areas, &segments.categories, &segments.types,
              &segments.tags, &segments.subCategories, &segments.tempo, &segments.beats, &keyword,
              &page}) {
            path += '/' + encodePathSegment(*segment);
        }
        return request<Page>(std::move(path));
    }
    // /getinfo/{id}, read as the detail answer `Info` (an item's or a pack's).
    template <class Info>
    Task<std::optional<Info>> fetchInfo(std::string id) const {
        return request<Info>("/getinfo/" + encodePathSegment(id));
    }

    Task<std::optional<model::StyleResponse>> fetchStyleListPage(std::string models, std::string page) const {
        return fetchListPage<model::StyleResponse>(std::move(models), std::move(page));
    }
    Task<std::optional<model::VoiceResponse>> fetchVoiceListPage(std::string models, std::string page) const {
        return fetchListPage<model::VoiceResponse>(std::move(models), std::move(page));
    }
    Task<std::optional<model::MultiPadResponse>> fetchMultiPadListPage(std::string models, std::string page) const {
        return fetchListPage<model::MultiPadResponse>(std::move(models), std::move(page));
    }
    Task<std::optional<model::SongResponse>> fetchSongListPage(std::string models, std::string page) const {
        return fetchListPage<model::SongResponse>(std::move(models), std::move(page));
    }
    Task<std::optional<model::StyleResponse>> searchStyle(std::string keyword, SearchSegments segments, std::string page) const {
        return search<model::StyleResponse>(std::move(keyword), std::move(segments), std::move(page));
    }
    Task<std::optional<model::VoiceResponse>> searchVoice(std::string keyword, SearchSegments segments, std::string page) const {
        return search<model::VoiceResponse>(std::move(keyword), std::move(segments), std::move(page));
    }
    Task<std::optional<model::MultiPadResponse>> searchMultiPad(std::string keyword, SearchSegments segments, std::string page) const {
        return search<model::MultiPadResponse>(std::move(keyword), std::move(segments), std::move(page));
    }
    Task<std::optional<model::SongResponse>> searchSong(std::string keyword, SearchSegments segments, std::string page) const {
        return search<model::SongResponse>(std::move(keyword), std::move(segments), std::move(page));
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
    // /notification/titlelist
    Task<std::optional<model::ArticleTitleResponse>> fetchArticleTitleList() const {
        return request<model::ArticleTitleResponse>("/notification/titlelist");
    }
    // /notification/{seq}
    Task<std::optional<model::ArticleDetailResponse>> fetchArticleDetail(std::string seq) const {
        return request<model::ArticleDetailResponse>("/notification/" + encodePathSegment(seq));
    }

private:
    template <class Envelope>
    Task<std::optional<Envelope>> request(std::string path) const {
        return requestEnvelope<Envelope>(client_, baseUrl_, std::move(path));
    }

    // Static, with copies: a request in flight does not need its SearchCore.
    template <class Envelope>
    static Task<std::optional<Envelope>> requestEnvelope(HttpClient client, std::string baseUrl,
                                                         std::string path) {
        const std::string url = contentApiUrl(baseUrl, path);
        auto reply = client.getJson(url);
        const model::Json body = co_await reply;
        if (body.is_null()) co_return std::nullopt;
        co_return decodeReply<Envelope>(body);
    }

    HttpClient client_;
    std::string baseUrl_;
};

}  // namespace app::services
