#pragma once

// The filter vocabularies of the four content kinds, fetched from the content server. Nothing
// is kept or caught: a transport failure, a status outside 200 to 299, an empty body or one
// that does not decode fails the fetch.

#include <string>
#include <string_view>

#include "app/model/keywords.h"
#include "app/services/http_client.h"
#include "app/services/task.h"

namespace app::services {

template <class Vocabulary>
inline constexpr std::string_view vocabularyPath = {};
template <>
inline constexpr std::string_view vocabularyPath<model::Keywords> = "/listtags/style";
template <>
inline constexpr std::string_view vocabularyPath<model::VoiceKeywords> = "/listtags/voice";
template <>
inline constexpr std::string_view vocabularyPath<model::MultiPadKeywords> = "/listtags/multipad";
template <>
inline constexpr std::string_view vocabularyPath<model::SongKeywords> = "/listtags/song";

class KeywordsClient {
public:
    KeywordsClient(HttpClient client, std::string baseUrl)
        : client_(std::move(client)), baseUrl_(std::move(baseUrl)) {}

    // As its users bind it on every call: a new HTTP client with the "x-api-key" header alone,
    // no time-out and no base URL of its own, on the content API base URL.
    static KeywordsClient forContentApi();

    // GET base URL + the vocabulary's path, read as that record.
    template <class Vocabulary>
    Task<Vocabulary> fetch() const {
        return fetchVocabulary<Vocabulary>(client_, baseUrl_);
    }

    Task<model::Keywords> getCurrentKeywords() const { return fetch<model::Keywords>(); }
    Task<model::VoiceKeywords> getCurrentVoiceKeywords() const {
        return fetch<model::VoiceKeywords>();
    }
    Task<model::MultiPadKeywords> getCurrentMultiPadKeywords() const {
        return fetch<model::MultiPadKeywords>();
    }
    Task<model::SongKeywords> getCurrentSongKeywords() const {
        return fetch<model::SongKeywords>();
    }

private:
    template <class Vocabulary>
    static Task<Vocabulary> fetchVocabulary(HttpClient client, std::string baseUrl);

    HttpClient client_;
    std::string baseUrl_;
};

}  // namespace app::services
