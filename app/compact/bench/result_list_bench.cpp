// The compact style result list with many rows: building the list and its first paint in the
// design frame, and a scroll from the top to the bottom one screen at a time, each step painted.
// The list's heap is reported per list size: it should grow with the visible rows, not with the
// list. The desktop lists' targets hold: a first paint within 100 ms, a full scroll of 10,000
// rows within 1 s.
//
// Run from a release build on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen taskset -c 4-7 build/release/bench/app_compact_result_list_bench

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardPaths>
#include <memory>

#include "app/desktop/bench/bench_application.h"
#include "app/compact/preview_rows.h"
#include "app/compact/result_lists.h"
#include "app/services/search_lists.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

namespace {

using namespace app;

QApplication& application() { return desktop::bench::benchApplication(); }

services::ContentsList<model::StyleMetaData> styles(int count) {
    services::ContentsList<model::StyleMetaData> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        model::StyleMetaData record;
        record.productid = "S" + std::to_string(i);
        record.productname = "Style number " + std::to_string(i);
        record.styleCategory = "Latin";
        record.model = "ZRD-QT52";
        list.push_back(
            std::make_shared<services::StyleData>(record, i % 3 == 0, i % 5 == 0, i % 7 == 0));
    }
    return list;
}

// A field of /proc/self/status in KiB.
long statusKiB(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return 0;
}

long heapInUse() {
    return static_cast<long>(mallinfo2().uordblks);
}

// The list in a window of the design frame, laid out and painted once.
std::unique_ptr<compact::ResultList> paintedList(
    services::ProviderContainer& container,
    const services::ContentsList<model::StyleMetaData>& list) {
    auto view = std::make_unique<compact::ResultList>(container, list);
    view->resize(390, 844);
    view->show();
    QPixmap painted = view->grab();
    benchmark::DoNotOptimize(painted);
    return view;
}

void BM_FirstPaint(benchmark::State& state) {
    application();
    services::ProviderContainer container;
    const auto list = styles(static_cast<int>(state.range(0)));
    paintedList(container, list).reset();  // the player and the fonts, made once
    QApplication::processEvents();
    const long before = heapInUse();
    auto measured = paintedList(container, list);
    state.counters["list_heap_KiB"] = static_cast<double>(heapInUse() - before) / 1024.0;
    measured.reset();
    QApplication::processEvents();
    for (auto _ : state) {
        auto view = paintedList(container, list);
        state.PauseTiming();
        view.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MiB"] = statusKiB("VmHWM:") / 1024.0;
}
BENCHMARK(BM_FirstPaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FullScroll(benchmark::State& state) {
    application();
    services::ProviderContainer container;
    const auto list = styles(static_cast<int>(state.range(0)));
    auto view = paintedList(container, list);
    QScrollBar* bar = view->rows()->verticalScrollBar();
    const long before = heapInUse();
    int steps = 0;
    for (auto _ : state) {
        steps = 0;
        for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            QPixmap painted = view->grab();
            benchmark::DoNotOptimize(painted);
            ++steps;
        }
        state.PauseTiming();
        bar->setValue(0);
        state.ResumeTiming();
    }
    state.counters["screens"] = steps;
    state.counters["scroll_heap_growth_KiB"] = static_cast<double>(heapInUse() - before) / 1024.0;
    state.counters["peak_rss_MiB"] = statusKiB("VmHWM:") / 1024.0;
}
BENCHMARK(BM_FullScroll)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
