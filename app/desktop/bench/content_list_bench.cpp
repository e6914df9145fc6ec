// The style result list with many rows: building the view and its first paint, and a scroll
// from the top to the bottom one screen at a time, each step painted. The view's memory is
// reported per list size: it should grow with the visible rows, not with the list.
//
// Run from a release build on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen taskset -c 2-7 build/release/bench/app_desktop_content_list_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardPaths>
#include <malloc.h>
#include <memory>

#include "app/desktop/bench/bench_application.h"
#include "app/desktop/content_list.h"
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
        list.push_back(std::make_shared<services::StyleData>(record, i % 3 == 0, i % 5 == 0, i % 7 == 0));
    }
    return list;
}

// A field of /proc/self/status in KiB.
long statusKiB(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return 0;
}

void drain() {
    QApplication::processEvents();
}

// Bytes in use on the heap now.
long heapInUse() {
    return static_cast<long>(mallinfo2().uordblks);
}

// The view over the list, laid out in a 800 x 531 window and painted once.
std::unique_ptr<QWidget> paintedView(services::ProviderContainer& container,
                                     const services::ContentsList<model::StyleMetaData>& list) {
    auto view = std::unique_ptr<QWidget>(desktop::styleListWithPlayback(container, list));
    view->resize(800, 531);
    view->show();
    QPixmap painted = view->grab();
    benchmark::DoNotOptimize(painted);
    return view;
}

// Builds the view over the list, lays it out and paints it once. Reported beside the time:
// the heap the view holds once painted (the list itself excluded), which should not follow the
// list's length.
void BM_FirstPaint(benchmark::State& state) {
    application();
    services::ProviderContainer container;
    const auto list = styles(static_cast<int>(state.range(0)));
    paintedView(container, list).reset();  // the player and the fonts, made once
    drain();
    const long before = heapInUse();
    auto measured = paintedView(container, list);
    state.counters["view_heap_KiB"] = static_cast<double>(heapInUse() - before) / 1024.0;
    measured.reset();
    drain();
    for (auto _ : state) {
        auto view = paintedView(container, list);
        state.PauseTiming();
        view.reset();
        drain();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MiB"] = statusKiB("VmHWM:") / 1024.0;
}
BENCHMARK(BM_FirstPaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// From the top to the bottom, one screen at a time, each step painted.
void BM_FullScroll(benchmark::State& state) {
    application();
    services::ProviderContainer container;
    const auto list = styles(static_cast<int>(state.range(0)));
    auto view = paintedView(container, list);
    auto* listView = static_cast<QAbstractScrollArea*>(view.get());
    QScrollBar* bar = listView->verticalScrollBar();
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
