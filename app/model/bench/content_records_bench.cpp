// Decoding a page of 10,000 catalogue items of each kind, from the JSON text as the server sends
// it and from JSON already parsed. Each iteration decodes the whole page; items/s is records/s.

#include <benchmark/benchmark.h>

#include <string>

#include "app/model/responses.h"
#include "app/model/tests/record_fixtures.h"

namespace app::model {
namespace {

using namespace fixtures;

constexpr int pageItems = 10000;

// A page of distinct items, each preview address with characters that need encoding.
std::string pageText(const Json& item) {
    Json results = Json::array();
    for (int i = 0; i < pageItems; ++i) {
        Json element = item;
        element["productid"] = "P" + std::to_string(i);
        for (const char* preview :
             {"preview_a", "preview_b", "preview_c", "preview_d", "preview_downloadfile"}) {
            if (element.contains(preview)) {
                element[preview] =
                    "https://content.test/items/" + std::to_string(i) + " Bossa#1+é.mp3";
            }
        }
        results.push_back(std::move(element));
    }
    Json page = Json::object();
    page["item_total"] = pageItems;
    page["num_per_page"] = pageItems;
    page["last_page"] = 0;
    page["current_page"] = 0;
    page["results"] = std::move(results);
    return page.dump();
}

template <class Response>
void decodeText(benchmark::State& state, const Json& item) {
    const std::string text = pageText(item);
    for (auto _ : state) {
        auto page = Response::fromJson(Json::parse(text));
        if (!page || page->results.size() != pageItems) state.SkipWithError("page not decoded");
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * pageItems);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

template <class Response>
void decodeParsed(benchmark::State& state, const Json& item) {
    const Json json = Json::parse(pageText(item));
    for (auto _ : state) {
        auto page = Response::fromJson(json);
        if (!page || page->results.size() != pageItems) state.SkipWithError("page not decoded");
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * pageItems);
}

template <class Response>
void add(const std::string& kind, Json (*item)()) {
    benchmark::RegisterBenchmark(("decodeText/" + kind).c_str(), [item](benchmark::State& state) {
        decodeText<Response>(state, item());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("decodeParsed/" + kind).c_str(), [item](benchmark::State& state) {
        decodeParsed<Response>(state, item());
    })->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
    add<StyleResponse>("styles", styleMetaJson);
    add<VoiceResponse>("voices", voiceMetaJson);
    add<MultiPadResponse>("multiPads", multiPadMetaJson);
    add<SongResponse>("songs", songMetaJson);
    return true;
}();

}  // namespace
}  // namespace app::model
