// Numbering, sharing and writing the table area of a voice with many tables.

#include <benchmark/benchmark.h>

#include <sstream>
#include <vector>

#include "crateloom/vsf/tables/complex_serializer.h"

namespace {

using namespace VSF;

// `count` tables of which one in `distinctEvery` has a curve of its own (half given by break
// points), and a tenth as many continuous data with a few distinct sample runs.
struct VOICE_TABLES {
    VOICE_TABLES(int count, int distinctEvery)
    {
        tables.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            UVF_TABLE& table = tables[static_cast<std::size_t>(i)];
            // The benchmarks below pass even values of distinctEvery, so curves of their own fall
            // on even i, the break point tables, while the data tables share one ramp.
            const int curve = i % distinctEvery == 0 ? i : 0;
            if (i % 2 == 0) {
                table.tableType = UVF_TABLE::BREAK_POINT_TYPE;
                // The first two points hold the curve number in base 128: curve 130 gives 2 at
                // index 0 and 1 at index 64. From 16384 on the pairs repeat.
                table.bp = {{0, curve % 128}, {64, (curve / 128) % 128}, {127, 100}};
            } else {
                table.tableType = UVF_TABLE::DATA_TYPE;
                for (int v = 0; v < 128; ++v) {
                    table.table[static_cast<std::size_t>(v)] = static_cast<std::int8_t>((v + curve) % 128);
                }
            }
        }
        data.resize(static_cast<std::size_t>(count / 10));
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i].sampleSize = 2;
            // Seven different runs of samples, so from the eighth record on each one has an equal
            // earlier record.
            data[i].data.assign(256, static_cast<std::int32_t>(i % 7));
        }
        // The lists point into the two vectors, which must not grow afterwards.
        for (const UVF_TABLE& table : tables) {
            tableList.push_back(&table);
        }
        for (const UVF_CNTN_DATA& record : data) {
            dataList.push_back(&record);
        }
    }

    std::vector<UVF_TABLE> tables;
    std::vector<UVF_CNTN_DATA> data;
    TABLE_LIST tableList;
    CNTN_DATA_LIST dataList;
};

void BM_NumberTableRecords(benchmark::State& state)
{
    const VOICE_TABLES voice(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // The voice is built once; each pass numbers it again from 0 and stores the same numbers.
    for (auto _ : state) {
        benchmark::DoNotOptimize(UVF_COMPLEX_SERIALIZER::NumberTableRecords(0, voice.tableList, voice.dataList));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NumberTableRecords)->Args({1000, 10})->Args({20000, 10})->Args({20000, 1000})->Args({100000, 50});

void BM_MakeBinOfTableArea(benchmark::State& state)
{
    const VOICE_TABLES voice(static_cast<int>(state.range(0)), 10);
    // Numbering has to come first, as the writer reads the numbers and slot owners it sets.
    // Counted from 0, the result is the number of slots, so the records start after 4 bytes for
    // each.
    const std::int32_t slots = UVF_COMPLEX_SERIALIZER::NumberTableRecords(0, voice.tableList, voice.dataList);
    for (auto _ : state) {
        std::ostringstream stream;
        benchmark::DoNotOptimize(UVF_COMPLEX_SERIALIZER::MakeBinOfTableArea(
            stream, {}, 0, 4 * static_cast<std::uint32_t>(slots), voice.tableList, voice.dataList));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MakeBinOfTableArea)->Arg(1000)->Arg(20000);

} // namespace
