#pragma once

// Swipe-to-remove on the rows of a list view, for the lists whose rows the user takes out (the
// favourites, the install queue). Dragging a row towards its start reveals a red REMOVE action
// at its end, by default one fifth of the row wide. A press on the action removes the row's item; dragging
// past 75 % of the row's width removes it too: the row slides out, then its space closes, and
// only then is the item removed. Scrolling the list closes an open row. The animations read the
// animation clock (widgets::animationTime) and take their lengths from the constructor, so a
// test moves the clock and calls tick() instead of waiting.

#include <QAbstractItemView>
#include <QPointer>
#include <chrono>
#include <functional>

#include "app/widgets/common_widgets.h"

namespace app::desktop {

inline constexpr std::chrono::milliseconds kSwipeSlideOut{300};
inline constexpr std::chrono::milliseconds kSwipeClose{300};

// The share of the row the revealed action takes unless its owner says otherwise.
inline constexpr double kSwipeRevealShare = 0.2;

// The width of the revealed action on a row of `rowWidth`.
constexpr double swipeRevealWidth(int rowWidth, double share = kSwipeRevealShare) {
    return rowWidth * share;
}
// Whether a drag of `dragged` pixels towards the start removes the row's item.
constexpr bool swipeRemoves(double dragged, int rowWidth) { return dragged > 0.75 * rowWidth; }

// Where a released drag rests: removing past 75 %, open from half the action on, else closed.
enum class SwipeRest { closed, open, removing };
constexpr SwipeRest swipeRest(double dragged, int rowWidth, double share = kSwipeRevealShare) {
    if (swipeRemoves(dragged, rowWidth)) return SwipeRest::removing;
    return dragged >= swipeRevealWidth(rowWidth, share) / 2 ? SwipeRest::open : SwipeRest::closed;
}

// How long the row slides out and how long its space then takes to close.
struct SwipeDurations {
    std::chrono::steady_clock::duration slideOut = kSwipeSlideOut;
    std::chrono::steady_clock::duration close = kSwipeClose;
};

class SwipeToRemove : public QObject {
public:
    enum class Phase { idle, dragging, open, slidingOut, closing };
    using Remove = std::function<void(int row)>;
    using Durations = SwipeDurations;

    // Watches the view's pointer and scrolling; `remove` takes out the item of a model row. The
    // revealed action takes `revealShare` of the row's width.
    SwipeToRemove(QAbstractItemView* view, Remove remove, Durations durations = SwipeDurations(),
                  double revealShare = kSwipeRevealShare);

    Phase phase() const { return phase_; }
    double revealShare() const { return revealShare_; }
    // The row being swiped, open or going; -1 for none.
    int row() const { return row_; }
    // How far the row is moved towards its start, in pixels.
    double offset() const { return offset_; }
    // The row's height as a fraction of its own: 1, falling to 0 while its space closes.
    double heightFactor() const { return heightFactor_; }
    // The revealed action of the swiped row, in viewport coordinates; empty for none.
    QRect actionRect() const;

    // An open row closes (nothing happens to a row that is going).
    void close();
    // Moves the animations to the animation clock's time; the timer calls it at every frame.
    void tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void release();
    void startRun(Phase phase);
    void reset();
    void changed();
    int rowWidth() const;

    QAbstractItemView* view_;  // our parent
    Remove remove_;
    Durations durations_;
    double revealShare_;
    Phase phase_ = Phase::idle;
    int row_ = -1;
    double offset_ = 0;
    double heightFactor_ = 1;
    // The pointer: pressed on which row, where, and whether on the open action.
    bool pressed_ = false;
    int pressRow_ = -1;
    QPoint pressAt_;
    double pressOffset_ = 0;
    bool pressOnAction_ = false;
    double runFrom_ = 0;
    std::chrono::steady_clock::duration runStart_{};
    int timer_ = 0;
};

// Paints content rows as the result lists do (play or pause glyph in the leading slot, marks,
// a 1-pixel line under the row), the swiped row moved towards its start over the red REMOVE
// action, and its height shrinking while its space closes. `favoriteMark` false leaves the
// favourite mark out (a list of favourites).
class SwipeRowDelegate : public widgets::ListCellDelegate {
public:
    static constexpr QRgb kActionColor = 0xFFF30E0E;
    static constexpr char32_t kRemoveGlyph = 59417;

    SwipeRowDelegate(const SwipeToRemove* swipe, bool favoriteMark, QObject* parent = nullptr,
                     const widgets::ListCellMetrics& metrics = {});
    // Leaves the queue mark out (a list of the install queue, where every row is queued).
    void setQueueMark(bool shown) { queueMark_ = shown; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The action's look inside `box`: the text `remove`, a gap of 8 and the glyph, centred.
    static void paintAction(QPainter& painter, const QRectF& box, const QString& text);

private:
    const SwipeToRemove* swipe_;  // the view owns both
    bool favoriteMark_;
    bool queueMark_ = true;
};

}  // namespace app::desktop
