/*
 * Waits for a list of texts, then fills a sideways scrolling area with cells built from it and
 * packs them into rows. The constructor goes straight to settle when the list is ready, or else
 * shows a spinner and leaves a detached coroutine to call settle later. settle builds the cells
 * once, and resizeEvent places them again at each new size. Until cells_ is set, resizeEvent
 * returns at once and sizeHint gives width 0.
 */
#include "app/compact/async_grid_view.h"

#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "app/compact/units.h"
#include "app/widgets/dialog_layer.h"

namespace app::compact {

AsyncGridView::AsyncGridView(services::Task<std::vector<QString>> items, int rows, double height,
                             GridItemBuilder itemBuilder, QWidget* parent)
    : QWidget(parent), rows_(rows), height_(height), itemBuilder_(std::move(itemBuilder)) {
    // resizeEvent divides by rows_ and picks the smallest of rows_ row ends, so zero rows must not
    // get past here.
    if (rows < 1) throw std::invalid_argument("a chip grid has at least one row");
    setObjectName("compact.asyncGridView");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (items.isDone()) {
        // A list at hand is laid out at once, without a spinner's flash.
        std::optional<std::vector<QString>> list;
        try {
            list = items.result();
        } catch (const std::exception&) {
            // As below: nothing to show.
        }
        settle(list ? &*list : nullptr);
        return;
    }
    spinner_ = new widgets::Spinner(36, 4, this);
    spinner_->setObjectName("compact.asyncGridView.spinner");
    layout->addWidget(spinner_, 0, Qt::AlignCenter);
    // The grid may be destroyed while the list loads; the QPointer is then null and the result is
    // dropped.
    services::detach(services::launch(
        [self = QPointer<AsyncGridView>(this), items = std::move(items)]() -> services::Task<> {
            std::optional<std::vector<QString>> list;
            try {
                list = co_await items;
            } catch (const std::exception&) {
                // A list that cannot be had shows nothing: the grid is a hint, not a page.
            }
            if (self) self->settle(list ? &*list : nullptr);
        }));
}

void AsyncGridView::settle(const std::vector<QString>* items) {
    loading_ = false;
    delete spinner_;
    spinner_ = nullptr;
    if (!items) {
        updateGeometry();
        return;
    }
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("compact.asyncGridView.scroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    cells_ = new QWidget;
    cells_->setObjectName("compact.asyncGridView.cells");
    for (int index = 0; index < static_cast<int>(items->size()); ++index) {
        if (QWidget* cell = itemBuilder_(index, *items)) cell->setParent(cells_);
    }
    scroll_->setWidget(cells_);
    cells_->setAutoFillBackground(false);  // the page shows through; setWidget had it fill
    layout()->addWidget(scroll_);
    // Places the cells now, since no resize need follow; the event is never read, so null will do.
    resizeEvent(nullptr);
}

QSize AsyncGridView::sizeHint() const {
    const int width = cells_ ? cells_->width() : 0;
    return {width, Units::of(this).px(height_)};
}

// With 2 rows, a box of 100 px and a gap of 12, each row is (100 - 12) / 2 = 44 high. Cells 50, 80
// and 30 wide land in row 0 at 0, row 1 at 0 and row 0 at 62, and the content is 104 - 12 = 92
// wide.
void AsyncGridView::resizeEvent(QResizeEvent*) {
    if (!cells_) return;
    const Units units = Units::of(this);
    const int box = units.px(height_);
    const int gap = units.px(kSpacing);
    const int rowHeight = std::max(0, (box - (rows_ - 1) * gap) / rows_);
    std::vector<int> ends(static_cast<std::size_t>(rows_), 0);
    for (QWidget* cell : cells_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto row =
            static_cast<std::size_t>(std::min_element(ends.begin(), ends.end()) - ends.begin());
        const QSize hint =
            cell->sizeHint().expandedTo(cell->minimumSize()).boundedTo(cell->maximumSize());
        const int height = std::min(rowHeight, cell->maximumHeight());
        cell->setGeometry(ends[row], static_cast<int>(row) * (rowHeight + gap), hint.width(),
                          height);
        // setParent leaves a widget hidden, so each cell has to be shown explicitly.
        cell->show();
        ends[row] += hint.width() + gap;
    }
    // The last gap in the longest row is taken off; without cells this would be negative, hence
    // the floor of 0.
    const int content = std::max(0, *std::max_element(ends.begin(), ends.end()) - gap);
    if (cells_->size() != QSize(content, box)) cells_->setFixedSize(content, box);
    // The units have changed the wanted height: the layout must ask sizeHint again, which the
    // fixed vertical policy follows.
    if (height() != box) updateGeometry();
}

}  // namespace app::compact
