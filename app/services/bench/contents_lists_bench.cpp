// A 10,000-item style catalogue in memory: the search list's update with both include switches
// off, its name sort both ways (and the two together, as a filtered search then a sort), and
// syncListParams of a 5,000-entry search list of entries of its own (search results).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <random>

#include "app/services/contents_lists.h"
#include "app/services/search_lists.h"

namespace {

using namespace app::services;
using app::model::StyleMetaData;

constexpr std::size_t kCatalogue = 10000;
constexpr std::size_t kSearch = 5000;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "contents-lists-bench";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// Names of mixed case and length in a shuffled order, ids in server order.
std::vector<StyleMetaData> records() {
    std::mt19937 random(27);
    const char* words[] = {"Bossa", "swing", "Latin", "pop", "Rock", "ballad", "Waltz", "funk"};
    std::vector<StyleMetaData> made(kCatalogue);
    for (std::size_t i = 0; i < kCatalogue; ++i) {
        made[i].productid = "S" + std::to_string(i);
        made[i].productname = std::string(words[random() % 8]) + " " + words[random() % 8] + " " +
                              std::to_string(random() % 100000);
    }
    return made;
}

// The catalogue, loaded, with a quarter favourites and a quarter installed (overlapping).
std::shared_ptr<StyleContentsList> catalogue() {
    application();
    QStandardPaths::setTestModeEnabled(true);  // no preferences of the user's
    auto list = std::make_shared<StyleContentsList>(
        std::make_shared<InstrumentStyleNameList>(),
        [](KeyboardModels) -> Task<detail::GatheredPages<StyleMetaData>> {
            co_return detail::GatheredPages<StyleMetaData>{records(), true};
        });
    const auto loading = list->fetchContentsList({});
    while (!loading.isDone()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    loading.result();
    std::size_t i = 0;
    for (const auto& entry : list->state()) {
        entry->isFavorite = i % 4 == 0;
        entry->isInstalled = i % 8 < 2;
        ++i;
    }
    return list;
}

// The catalogue's entries in the server's (unsorted) order.
StyleContentsList::List unsorted(const StyleContentsList& list) {
    auto entries = list.state();
    std::shuffle(entries.begin(), entries.end(), std::mt19937(7));
    return entries;
}

void BM_UpdateBothSwitchesOff(benchmark::State& state) {
    const auto list = catalogue();
    SearchListNotifier<StyleMetaData> search(list);
    const auto entries = unsorted(*list);
    for (auto _ : state) {
        search.update(entries, false, false);
        benchmark::DoNotOptimize(search.state().data());
    }
    state.counters["kept"] = static_cast<double>(search.state().size());
}
BENCHMARK(BM_UpdateBothSwitchesOff)->Unit(benchmark::kMillisecond);

// 0: A-Z, 1: Z-A.
void BM_ContentsListSort(benchmark::State& state) {
    const auto list = catalogue();
    SearchListNotifier<StyleMetaData> search(list);
    const auto entries = unsorted(*list);
    const auto order = state.range(0) == 0 ? SortOrder::az : SortOrder::za;
    for (auto _ : state) {
        state.PauseTiming();
        search.update(entries);
        state.ResumeTiming();
        search.contentsListSort(order);
    }
}
BENCHMARK(BM_ContentsListSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The goal's pair: update of all 10,000 with both switches off, then a sort of what is kept.
void BM_UpdateThenSort(benchmark::State& state) {
    const auto list = catalogue();
    SearchListNotifier<StyleMetaData> search(list);
    const auto entries = unsorted(*list);
    for (auto _ : state) {
        search.update(entries, false, false);
        search.contentsListSort(SortOrder::za);
    }
}
BENCHMARK(BM_UpdateThenSort)->Unit(benchmark::kMillisecond);

// Search results are entries of their own: every one takes the catalogue entry's marks.
void BM_SyncListParams(benchmark::State& state) {
    const auto list = catalogue();
    StyleContentsList::List results;
    for (const auto& entry : unsorted(*list)) {
        if (results.size() == kSearch) break;
        results.push_back(std::make_shared<StyleData>(entry->metadata));
    }
    for (auto _ : state) {
        auto synced = list->syncListParams(results);
        benchmark::DoNotOptimize(synced.data());
    }
}
BENCHMARK(BM_SyncListParams)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
