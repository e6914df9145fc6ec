/*
 * Turns the pointer events of a list view's viewport into a swipe state, which the delegate reads
 * when it measures and paints the rows. A press followed by a sideways move becomes a drag; its
 * release closes the row, leaves it open or starts the removal, which a timer carries through
 * slidingOut and then closing. Steps that move or shrink the row end in changed(), since the view
 * asks for row heights again only when it lays the rows out. The swipe is reset before the remove
 * callback runs, so the callback finds it idle.
 */
#include "app/desktop/swipe_row.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/desktop/content_list.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/popups.h"

namespace app::desktop {

namespace {

// A move shorter than this is still a tap.
constexpr int kDragThreshold = 8;

// A length of zero counts as finished, which avoids the division and ends such a run at its first
// tick. 75 ms of 300 ms give 0.25.
double fractionOf(std::chrono::steady_clock::duration elapsed,
                  std::chrono::steady_clock::duration length) {
    if (length <= std::chrono::steady_clock::duration::zero()) return 1.0;
    return std::clamp(std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(length),
                      0.0, 1.0);
}

}  // namespace

SwipeToRemove::SwipeToRemove(QAbstractItemView* view, Remove remove, Durations durations,
                             double revealShare)
    : QObject(view),
      view_(view),
      remove_(std::move(remove)),
      durations_(durations),
      revealShare_(revealShare) {
    // Item views get their mouse and wheel events on the viewport, so the filter sits there and
    // sees them before the view does.
    view->viewport()->installEventFilter(this);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { close(); });
}

int SwipeToRemove::rowWidth() const { return view_ ? view_->viewport()->width() : 0; }

QRect SwipeToRemove::actionRect() const {
    if (!view_ || row_ < 0 || offset_ <= 0) return {};
    const QRect rowRect = view_->visualRect(view_->model()->index(row_, 0));
    // On a row 400 wide with an offset of 80, right() is 399, so the action covers 320 to 399.
    const int width = static_cast<int>(std::lround(offset_));
    return QRect(rowRect.right() + 1 - width, rowRect.top(), width, rowRect.height());
}

void SwipeToRemove::close() {
    if (phase_ == Phase::open || phase_ == Phase::dragging) reset();
}

void SwipeToRemove::reset() {
    // The phase is idle before changed() lays the rows out: if that layout moves the scroll bar,
    // the close() it triggers finds nothing to do.
    phase_ = Phase::idle;
    row_ = -1;
    offset_ = 0;
    heightFactor_ = 1;
    pressed_ = false;
    if (timer_) killTimer(timer_);
    timer_ = 0;
    changed();
}

void SwipeToRemove::changed() {
    if (!view_) return;
    // The swiped row's height may have changed: lay the rows out again.
    view_->doItemsLayout();
    view_->viewport()->update();
}

// Returning true keeps the event from the view, so a swipe does not also select or click a row;
// false lets the view handle it as usual.
bool SwipeToRemove::eventFilter(QObject*, QEvent* event) {
    if (!view_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            // A row on its way out cannot be stopped, and no other swipe starts until it is gone.
            if (phase_ == Phase::slidingOut || phase_ == Phase::closing) return true;
            const QPoint at = mouse->position().toPoint();
            pressed_ = true;
            pressAt_ = at;
            // Outside the rows this is -1, which keeps a move from becoming a drag.
            pressRow_ = view_->indexAt(at).row();
            pressOnAction_ = phase_ == Phase::open && actionRect().contains(at);
            // A drag on the open row goes on from where the row rests: from 80, a move of 30 to
            // the right gives 50.
            pressOffset_ = phase_ == Phase::open && pressRow_ == row_ ? offset_ : 0;
            if (phase_ == Phase::open && !pressOnAction_ && pressRow_ != row_) {
                // A press on another row closes the open one and is nothing else.
                reset();
                return true;
            }
            return phase_ == Phase::open;
        }
        case QEvent::MouseMove: {
            if (!pressed_ || pressOnAction_ || pressRow_ < 0) return phase_ == Phase::dragging;
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QPoint moved = at - pressAt_;
            if (phase_ != Phase::dragging) {
                // The move must reach the threshold sideways and be at least as long sideways as
                // up or down. A move of (-10, 4) starts a drag; (-10, 12) stays with the view.
                if (std::abs(moved.x()) < kDragThreshold || std::abs(moved.x()) < std::abs(moved.y())) {
                    return false;
                }
                phase_ = Phase::dragging;
                row_ = pressRow_;
            }
            offset_ = std::clamp(pressOffset_ - moved.x(), 0.0, double(rowWidth()));
            changed();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !pressed_) return false;
            pressed_ = false;
            if (pressOnAction_) {
                // reset() clears the row and the offset that actionRect() uses, so both the row
                // and the hit test are taken before it. A release away from the action only closes
                // the row.
                const int row = row_;
                const bool onAction = actionRect().contains(mouse->position().toPoint());
                reset();
                if (onAction && remove_) remove_(row);
                return true;
            }
            if (phase_ == Phase::dragging) {
                release();
                return true;
            }
            if (phase_ == Phase::open) {
                // A tap on the open row closes it.
                reset();
                return true;
            }
            return false;
        }
        case QEvent::Wheel:
            close();
            return false;
        default:
            return false;
    }
}

void SwipeToRemove::release() {
    // With a row 400 wide and a share of 0.2, an offset above 300 removes, one from 40 up to 300
    // rests open at 80, and one below 40 closes.
    switch (swipeRest(offset_, rowWidth(), revealShare_)) {
        case SwipeRest::removing:
            startRun(Phase::slidingOut);
            break;
        case SwipeRest::open:
            phase_ = Phase::open;
            offset_ = swipeRevealWidth(rowWidth(), revealShare_);
            changed();
            break;
        case SwipeRest::closed:
            reset();
            break;
    }
}

void SwipeToRemove::startRun(Phase phase) {
    phase_ = phase;
    // The slide starts where the finger let go, so the row does not jump.
    runFrom_ = phase == Phase::slidingOut ? offset_ : 1.0;
    runStart_ = widgets::animationTime();
    // One timer serves both runs: the second finds it running, and reset() stops it.
    if (!timer_) timer_ = startTimer(16, Qt::PreciseTimer);
    changed();
}

void SwipeToRemove::tick() {
    if (phase_ == Phase::slidingOut) {
        const double t = fractionOf(widgets::animationTime() - runStart_, durations_.slideOut);
        // From 310 on a row 400 wide, half the time gives 355. The width is read at each tick, so
        // a view resized meanwhile still ends at its full width.
        offset_ = runFrom_ + (rowWidth() - runFrom_) * t;
        if (t >= 1.0) {
            startRun(Phase::closing);
            // Gives the new run its first step at once; with a closing length of zero the removal
            // completes in this same call.
            tick();
            return;
        }
        changed();
    } else if (phase_ == Phase::closing) {
        const double t = fractionOf(widgets::animationTime() - runStart_, durations_.close);
        heightFactor_ = 1.0 - t;
        if (t >= 1.0) {
            // Copied because reset() sets row_ to -1 before the callback needs it.
            const int row = row_;
            reset();
            if (remove_) remove_(row);
            return;
        }
        changed();
    }
}

void SwipeToRemove::timerEvent(QTimerEvent*) { tick(); }

// --- delegate ------------------------------------------------------------------------------

SwipeRowDelegate::SwipeRowDelegate(const SwipeToRemove* swipe, bool favoriteMark, QObject* parent,
                                   const widgets::ListCellMetrics& metrics)
    : ListCellDelegate(metrics, parent), swipe_(swipe), favoriteMark_(favoriteMark) {}

void SwipeRowDelegate::paintAction(QPainter& painter, const QRectF& box, const QString& text) {
    painter.save();
    painter.fillRect(box, QColor::fromRgba(kActionColor));
    const QFont font = widgets::appFont(widgets::FontFace::regular, 16, 0.96);
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    // Text, gap and glyph together: a text 40 wide makes 68, which starts 6 into a box of 80. In a
    // box of 50 it starts at the edge and the clip cuts the rest.
    const double width = textWidth + 8 + 20;
    // Centred in the revealed part; kept at the row's end while it is wider than the action.
    const double left = box.left() + std::max(0.0, (box.width() - width) / 2);
    painter.setClipRect(box);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(left, box.top(), textWidth + 1, box.height()), Qt::AlignVCenter, text);
    widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons, kRemoveGlyph,
                        QRectF(left + textWidth + 8, box.center().y() - 10, 20, 20), Qt::white);
    painter.restore();
}

void SwipeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    widgets::ListCell cell = cellOf(index, metrics());
    if (!favoriteMark_) cell.isFavorite = false;
    if (!queueMark_) cell.inInstallQueue = false;
    const auto look =
        static_cast<PreviewLook>(index.data(ContentListModel::PreviewLookRole).toInt());
    const char32_t glyph = look == PreviewLook::play ? kPlayGlyph : kPauseGlyph;
    cell.leading = glyphLeading(glyph, metrics());
    const bool swiped = swipe_ && swipe_->row() == index.row() && swipe_->offset() > 0;
    const double offset = swiped ? swipe_->offset() : 0;
    // The row is laid out at its full height and clipped to what is left of it.
    const QRect full(option.rect.topLeft(), QSize(option.rect.width(), metrics().rowHeight));
    painter->save();
    painter->setClipRect(option.rect);
    if (swiped) {
        const QRectF action(full.right() + 1 - offset, full.top(), offset, full.height());
        paintAction(*painter, action, widgets::textsOf(parent()).remove());
    }
    // The action is already painted at its fixed place; only the cell and its line move, which
    // uncovers it.
    painter->translate(-offset, 0);
    paintCell(*painter, full, cell, metrics());
    painter->fillRect(QRect(full.left(), full.bottom(), full.width(), 1),
                      widgets::drovikColors().listBorderColor());
    painter->restore();
}

QSize SwipeRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QSize size = ListCellDelegate::sizeHint(option, index);
    if (swipe_ && swipe_->row() == index.row()) {
        // A row 60 high at a factor of 0.25 takes 15, and the rows below move up by the
        // difference.
        size.setHeight(static_cast<int>(std::lround(size.height() * swipe_->heightFactor())));
    }
    return size;
}

}  // namespace app::desktop
