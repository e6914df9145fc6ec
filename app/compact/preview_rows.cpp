/*
 * Ties each row of a compact list to the address of its entry, so that its position in the hosting
 * list can be found after the rows have gone to the list model. A row that is selected or started
 * writes that position and then the opened flag to the state of its kind's bar. The view listens
 * to both states and repaints, with barShows deciding which rows are lit.
 */
#include "app/compact/preview_rows.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>
#include <stdexcept>

#include "app/compact/bar_kinds.h"
#include "app/compact/layout.h"
#include "app/compact/list_cell.h"
#include "app/desktop/favorites_page.h"
#include "app/services/search_lists.h"

namespace app::compact {

using model::ContentType;
using services::ProviderContainer;

namespace {

template <class Meta>
HostingList hostingOf(const services::ContentsList<Meta>& list) {
    return HostingList(list.begin(), list.end());
}

}  // namespace

PreviewRows::PreviewRows(std::unique_ptr<desktop::ContentRows> rows, HostingList hosting,
                         double ringStroke)
    : type_(rows->type()),
      rows_(std::move(rows)),
      hosting_(std::move(hosting)),
      ringStroke_(ringStroke) {
    // The addresses are gathered while the rows are still here; takeRows empties rows_, and
    // hostingIndex works from entries_ alone.
    for (int row = 0; row < rows_->size(); ++row) entries_.push_back(&rows_->at(row));
}

int PreviewRows::hostingIndex(int row) const {
    if (row < 0 || row >= static_cast<int>(entries_.size())) return -1;
    const auto* entry = entries_.at(static_cast<std::size_t>(row));
    // Compares addresses, so an equal copy is no match. With hosting A, B, C and rows C, A, row 0
    // gives 2 and row 1 gives 0.
    const auto it = std::find_if(hosting_.begin(), hosting_.end(),
                                 [&](const auto& hosted) { return hosted.get() == entry; });
    return it == hosting_.end() ? -1 : static_cast<int>(it - hosting_.begin());
}

template <class Meta>
PreviewRows previewRows(HostingPage page, services::ContentsList<Meta> rows) {
    // Copied first, because the next line moves the rows away.
    HostingList hosting = hostingOf(rows);
    auto contents = desktop::contentRows(std::move(rows));
    if (!writesPreviewHistory(page)) contents = desktop::withoutHistory(std::move(contents));
    const double stroke = previewRingStroke(page, services::ContentsKind<Meta>::type);
    return PreviewRows(std::move(contents), std::move(hosting), stroke);
}

template <class Meta>
PreviewRows previewRows(HostingPage page, services::ContentsList<Meta> rows,
                        const services::ContentsList<Meta>& hosting) {
    // Built with its own rows as the hosting list, then rebuilt around the given one.
    PreviewRows made = previewRows(page, std::move(rows));
    return PreviewRows(made.takeRows(), hostingOf(hosting), made.ringStroke());
}

#define CRATELOOM_PREVIEW_ROWS(Meta)                                                    \
    template PreviewRows previewRows(HostingPage, services::ContentsList<model::Meta>); \
    template PreviewRows previewRows(HostingPage, services::ContentsList<model::Meta>,  \
                                     const services::ContentsList<model::Meta>&);
// The templates are defined in this source file, so other files can link only to the kinds
// instantiated here.
CRATELOOM_PREVIEW_ROWS(StyleMetaData)
CRATELOOM_PREVIEW_ROWS(VoiceMetaData)
CRATELOOM_PREVIEW_ROWS(MultiPadMetaData)
CRATELOOM_PREVIEW_ROWS(SongMetaData)
#undef CRATELOOM_PREVIEW_ROWS

// --- view ----------------------------------------------------------------------------------

PreviewListView::PreviewListView(ProviderContainer& container, PreviewRows rows, QWidget* parent)
    : ContentListView(container, rows.takeRows(), parent),
      container_(container),
      rows_(std::move(rows)) {
    // section drops the text up to the first dot: "a.b" gives "b".
    setObjectName(QStringLiteral("compact.previewList.") +
                  QString::fromStdString(model::toString(rows_.type())).section('.', 1));
    // The kind's bar, not a detail panel, shows the selected content.
    contentModel().setSelectionShown([this](int row) { return barShows(row); });
    withBarKind(rows_.type(), [&]<class Meta>() {
        const auto repaint = [this](const auto&) {
            contentModel().refresh();
            viewport()->update();
        };
        barState_.push_back(container.listen(BarKind<Meta>::opened(), repaint));
        barState_.push_back(container.listen(BarKind<Meta>::index(), repaint));
    });
    fitRows();
    // Also shows the ring of a preview that plays already.
    setRingStroke(rows_.ringStroke());
}

void PreviewListView::setPreviewRows(PreviewRows rows) {
    // Replaced before the model gets the rows, so a barShows call during setRows looks in the new
    // list.
    rows_ = std::move(rows);
    setRows(rows_.takeRows());
    setRingStroke(rows_.ringStroke());
}

void PreviewListView::followBarIndex() {
    byBarIndex_ = true;
    contentModel().refresh();
}

// A closed bar lights nothing. After followBarIndex, with the index at 3, only a row whose hosting
// position is 3 passes.
bool PreviewListView::barShows(int row) const {
    return withBarKind(rows_.type(), [&]<class Meta>() {
        return container_.read(BarKind<Meta>::opened()) &&
               (!byBarIndex_ || rows_.hostingIndex(row) == container_.read(BarKind<Meta>::index()));
    });
}

void PreviewListView::tapRow(int row) {
    if (onRowTapped && row >= 0 && row < contentModel().rows().size()) onRowTapped(row);
}

void PreviewListView::selectRow(int row) {
    if (row < 0 || row >= contentModel().rows().size()) return;
    contentModel().rows().select(row, container_);
    previewStarted(row);
}

void PreviewListView::previewStarted(int row) {
    withBarKind(rows_.type(), [&]<class Meta>() {
        // The index goes first, so whoever hears the bar open already reads the new position.
        container_.notifier(BarKind<Meta>::index())->set(rows_.hostingIndex(row));
        container_.notifier(BarKind<Meta>::opened())->set(true);
    });
}

bool PreviewListView::event(QEvent* event) {
    // Runs before the base class handles the event, which then works with the new metrics.
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize) fitRows();
    return ContentListView::event(event);
}

void PreviewListView::setRowDelegate(widgets::ListCellDelegate* delegate) {
    QAbstractItemDelegate* old = itemDelegate();
    delegate->setParent(this);
    setItemDelegate(delegate);
    // setItemDelegate neither owns nor deletes the delegate it replaces.
    if (old && old != delegate) old->deleteLater();
    // Forced, as the window's size has not changed but the new delegate still lacks its metrics.
    fitRows(true);
}

void PreviewListView::setEndSpace(int pixels) {
    endSpace_ = pixels;
    updateGeometries();
}

void PreviewListView::setRowMetrics(std::function<widgets::ListCellMetrics(const Units&)> metrics) {
    metrics_ = std::move(metrics);
    fitRows(true);
}

void PreviewListView::updateGeometries() {
    ContentListView::updateGeometries();
    if (endSpace_ <= 0) return;
    const int rows = contentsSize().height();
    // The base class has just set a range for the rows alone. With 900 pixels of rows, an end
    // space of 60 and a viewport of 600, the end becomes 360.
    verticalScrollBar()->setRange(0, std::max(0, rows + endSpace_ - viewport()->height()));
}

void PreviewListView::fitRows(bool force) {
    // Not yet in a window: the design frame until it is shown in one.
    const QSize frame = isWindow() && !isVisible() ? kDesignFrame : window()->size();
    if (frame == frame_ && !force) return;
    frame_ = frame;
    // Holds as long as the view's delegate is a ListCellDelegate, the type that setRowDelegate
    // asks for.
    auto* delegate = static_cast<widgets::ListCellDelegate*>(itemDelegate());
    const Units units(frame);
    delegate->setMetrics(metrics_ ? metrics_(units) : listCellMetrics(units));
    scheduleDelayedItemsLayout();
}

}  // namespace app::compact
