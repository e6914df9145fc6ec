/*
 * Works out the row measurements from a window's units and keeps a list's rows in step with its
 * window through an event filter.
 */
#include "app/compact/list_cell.h"

#include <QEvent>
#include <QPointer>

namespace app::compact {

namespace {

// Lives as a child of the list it watches, so it needs no owner of its own and goes when the list
// goes.
class CompactRows : public QObject {
public:
    explicit CompactRows(widgets::DetailListWidget* list) : QObject(list), list_(list) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Show counts as well as Resize, because the list may have been put into its window after
        // the first metrics were made.
        if (watched == list_ &&
            (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
            const QSize frame = list_->window()->size();
            // frame_ starts as an invalid size, so the first event sets the metrics; later ones
            // with the same window size cost nothing.
            if (frame != frame_) {
                frame_ = frame;
                list_->setRowMetrics(listCellMetrics(Units::of(list_)));
            }
        }
        // The event is just observed; returning false lets the list handle it.
        return false;
    }

private:
    QPointer<widgets::DetailListWidget> list_;
    QSize frame_;
};

}  // namespace

void useCompactRows(widgets::DetailListWidget* list) {
    // Set at once, so the rows have compact sizes before the first show event.
    list->setRowMetrics(listCellMetrics(Units::of(list)));
    new CompactRows(list);
}

widgets::ListCellMetrics listCellMetrics(const Units& units) {
    widgets::ListCellMetrics metrics;
    metrics.rowHeight = units.px(48);
    metrics.leadingLeft = units.px(4);
    metrics.leadingSide = metrics.rowHeight;
    metrics.leadingGlyph = units.px(32);
    metrics.titleSize = units.font(16);
    metrics.titleSpacing = units.font(2.4);
    metrics.subtitleSize = units.font(13);
    metrics.subtitleSpacing = units.font(0.96);
    metrics.textBlockHeight = units.px(40);
    metrics.markSizes = {units.px(17), units.px(19), units.px(18)};
    metrics.markBlanks = {units.px(18), units.px(19), units.px(18)};
    metrics.markGaps = {units.px(6), units.px(5)};
    metrics.markRight = units.px(16);
    metrics.textToMarks = units.px(8);
    metrics.marksNeedKeyboard = true;
    metrics.pageBackground = false;
    return metrics;
}

}  // namespace app::compact
