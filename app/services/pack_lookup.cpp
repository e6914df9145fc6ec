/*
 * Finds the packs of a catalogue item in two rounds of requests: the item's detail answer gives
 * the pack ids, then one request per id gives each pack and its items. The item's content type
 * selects the response type to fetch. An item that belongs to no pack yields an empty map, which
 * differs from an item without an answer, where the lookup fails.
 */
#include "app/services/pack_lookup.h"

#include <algorithm>

#include "app/services/contents_searcher.h"

namespace app::services {
namespace {

using model::ContentType;
using model::PackMetaData;

// Takes the searcher by value so that the coroutine owns its copy while suspended. No answer gives
// nullopt; an answer without packs gives an empty list.
template <class Info>
Task<std::optional<std::vector<PackMetaData>>> packsOf(ContentsSearcher searcher, std::string id) {
    auto request = searcher.fetchInfo<Info>(std::move(id));
    auto answer = co_await request;
    if (!answer) co_return std::nullopt;
    co_return std::move(answer->packInfo);
}

// This overload is a plain function, so its exception leaves the call itself and not a later
// await.
Task<std::optional<std::vector<PackMetaData>>> packsOf(const ContentsSearcher& searcher,
                                                       ContentType type, std::string id) {
    switch (type) {
        case ContentType::style:
            return packsOf<model::StyleInfoResponse>(searcher, std::move(id));
        case ContentType::voice:
            return packsOf<model::VoiceInfoResponse>(searcher, std::move(id));
        case ContentType::multipad:
            return packsOf<model::MultiPadInfoResponse>(searcher, std::move(id));
        case ContentType::song:
            return packsOf<model::SongInfoResponse>(searcher, std::move(id));
        case ContentType::pack:
            break;
    }
    throw std::logic_error("invalid type");
}

}  // namespace

Task<PackMap> lookUpPacks(FamilyRef ref, PackLookupKey key) {
    auto [type, productId] = std::move(key);
    if (productId.empty()) throw std::runtime_error(kDataNotRetrieved);
    const ContentsSearcher searcher;
    auto itemRequest = packsOf(searcher, type, productId);
    const auto packs = co_await itemRequest;
    if (!packs) throw std::runtime_error(kDataNotRetrieved);

    // Started together; the map is built when all have ended, in the item's order of packs.
    std::vector<Task<std::optional<model::PackInfoResponse>>> requests;
    for (const auto& pack : *packs) requests.push_back(searcher.fetchPackInfo(pack.packId));
    std::vector<std::optional<model::PackInfoResponse>> answers;
    // Awaiting in request order keeps answers[i] matched to (*packs)[i], whichever request
    // finishes first.
    for (const auto& request : requests) answers.push_back(co_await request);

    PackMap map;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        auto& answer = answers[i];
        if (!answer) continue;
        ref.keepAlive();
        if (answer->results.empty()) {
            throw std::runtime_error("the answer for the pack " + (*packs)[i].packId +
                                     " does not describe the pack");
        }
        auto& pack = answer->results.front();
        // Equal packs share one entry, with the position of the first and the items of the last.
        // If the answers describe A, B and A again, the map is A, B, and A carries the third
        // answer's items.
        const auto same = std::find_if(map.begin(), map.end(),
                                       [&](const auto& entry) { return entry.first == pack; });
        if (same != map.end()) {
            same->second = std::move(answer->packItems);
        } else {
            map.emplace_back(std::move(pack), std::move(answer->packItems));
        }
    }
    co_return map;
}

PackLookupFamily packMapProvider() {
    return PackLookupFamily(lookUpPacks);
}

}  // namespace app::services
