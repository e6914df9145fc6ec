/*
 * Stacks a compact row view and a contents bar inside one widget and keeps the bar centred at the
 * bottom edge. The stored content type picks the record type, the row metrics and the bar, so both
 * children show the same kind. setRows() feeds the same entries to both; layout requests of the
 * bar and resizes of the widget lead to placeBar().
 */
#include "app/compact/history_list.h"

#include <QEvent>
#include <array>
#include <stdexcept>

#include "app/compact/bar_kinds.h"
#include "app/compact/contents_bar_switcher.h"
#include "app/compact/list_cell.h"
#include "app/compact/preview_rows.h"
#include "app/compact/units.h"
#include "app/desktop/content_list.h"

namespace app::compact {

using model::ContentType;

namespace {

constexpr std::array<HistoryListLook, 4> kLooks{{
    {ContentType::style, true, true},
    {ContentType::voice, false, true},
    {ContentType::multipad, false, false},
    {ContentType::song, false, true},
}};

// The multi pad's marks, in logical pixels.
constexpr int kPixelMark = 20;
constexpr int kPixelMarkGap = 8;
constexpr int kPixelMarkRight = 16;

}  // namespace

const HistoryListLook& historyListLook(ContentType type) {
    // A kind without an entry, such as pack, ends in the exception below, and historyListMetrics()
    // passes it on to its caller.
    for (const auto& look : kLooks) {
        if (look.type == type) return look;
    }
    throw std::invalid_argument("invalid type");
}

widgets::ListCellMetrics historyListMetrics(ContentType type, const Units& units) {
    const HistoryListLook& look = historyListLook(type);
    widgets::ListCellMetrics metrics = listCellMetrics(units);
    // Zero takes away the shared block height, so the text is as high as its two lines.
    if (look.twoLineBlock) metrics.textBlockHeight = 0;
    if (!look.scaledMarks) {
        metrics.markSizes = {kPixelMark, kPixelMark, kPixelMark};
        metrics.markBlanks = {kPixelMark, kPixelMark, kPixelMark};
        metrics.markGaps = {kPixelMarkGap, kPixelMarkGap};
        metrics.markRight = kPixelMarkRight;
    }
    return metrics;
}

HistoryList::HistoryList(services::ProviderContainer& container, ContentType type,
                         const QString& name, QWidget* parent)
    : QWidget(parent), container_(container), type_(type) {
    setObjectName(name);
    view_ = withBarKind(type, [&]<class Meta>() {
        return new PreviewListView(
            container, previewRows(HostingPage::history, services::ContentsList<Meta>{}), this);
    });
    view_->setObjectName(name + ".list");
    // Hands over a function rather than finished metrics, since they depend on the units.
    view_->setRowMetrics([type](const Units& units) { return historyListMetrics(type, units); });
    view_->setEndSpace(kEndSpace);
    view_->onRowTapped = [view = view_](int row) { view->selectRow(row); };
    view_->followBarIndex();
    bar_ = new ContentsBarSwitcher(container, type, BarRule::index, this);
    bar_->setObjectName(name + ".bar");
    bar_->installEventFilter(this);
    bar_->raise();
}

void HistoryList::setRows(std::unique_ptr<desktop::ContentRows> rows) {
    withBarKind(type_, [&]<class Meta>() {
        auto entries = catalogueEntries<Meta>(container_, *rows);
        // The bar gets its copy first, because the next line moves the entries away.
        bar_->setList(ContentsRecords(entries.begin(), entries.end()));
        view_->setPreviewRows(previewRows(HostingPage::history, std::move(entries)));
    });
}

bool HistoryList::eventFilter(QObject*, QEvent* event) {
    // The bar came or went.
    if (event->type() == QEvent::LayoutRequest) placeBar();
    // False lets the bar handle the event itself as well.
    return false;
}

void HistoryList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
    placeBar();
}

void HistoryList::placeBar() {
    const QSize size = bar_->sizeHint();
    // With a width of 400 and a size hint of 300 by 60, the bar starts at x 50 and ends at the
    // bottom edge.
    bar_->setGeometry((width() - size.width()) / 2, height() - size.height(), size.width(),
                      size.height());
    bar_->raise();
}

}  // namespace app::compact
