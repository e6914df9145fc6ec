/*
 * Makes a client from the content API settings and fetches one vocabulary: the record type picks
 * the path at compile time, then the JSON reply is awaited and decoded into that record.
 */
#include "app/services/keywords_client.h"

#include "app/services/content_api.h"
#include "app/services/search_core.h"

namespace app::services {

KeywordsClient KeywordsClient::forContentApi() {
    const auto settings = ContentApiSettings::read();
    return KeywordsClient(HttpClient(settings.httpOptions(StatusRule::any2xx, std::nullopt)),
                          settings.apiBaseUrl);
}

// Static and by value, so that the coroutine owns its client and URL: the KeywordsClient may be a
// temporary that is gone before the reply arrives.
template <class Vocabulary>
Task<Vocabulary> KeywordsClient::fetchVocabulary(HttpClient client, std::string baseUrl) {
    const std::string url = contentApiUrl(baseUrl, vocabularyPath<Vocabulary>);
    auto reply = client.getJson(url);
    const model::Json body = co_await reply;
    co_return decodeReply<Vocabulary>(body);
}

// The template's body is visible only in this file, so each vocabulary fetched from elsewhere
// needs its instantiation here to link.
template Task<model::Keywords> KeywordsClient::fetchVocabulary(HttpClient, std::string);
template Task<model::VoiceKeywords> KeywordsClient::fetchVocabulary(HttpClient, std::string);
template Task<model::MultiPadKeywords> KeywordsClient::fetchVocabulary(HttpClient, std::string);
template Task<model::SongKeywords> KeywordsClient::fetchVocabulary(HttpClient, std::string);

}  // namespace app::services
