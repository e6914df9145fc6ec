#pragma once

// Modal dialogs over the App's window. Each dialog is a layer that covers the whole window with
// its barrier and holds its content (centred, over the window, as a bottom sheet or anchored at
// a corner); the newest is on top and has the keyboard. A dialog is closed through the handle
// its opening gave, which closes exactly that dialog whatever opened since, so a road that ends
// closes its own dialog and nobody else's.

#include <QColor>
#include <QEasingCurve>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "app/services/task.h"

namespace app::widgets {

class DialogRoute;

// Where the content stands on the window.
enum class DialogPlacement {
    // Centred at its own size.
    centred,
    // Over the whole window.
    fillWindow,
    // Along the bottom edge, the window's width, with rounded top corners; dragged down past half
    // its height it closes, released sooner it goes back up.
    bottomSheet,
    // At its own size, `anchorOffset` in from `anchorCorner` (negative values reach past the edge).
    anchored,
};

struct DialogOptions {
    // The veil over the window behind the dialog (black at 54 %, the usual dialog barrier).
    QColor barrierColor = QColor::fromRgba(0x8A000000);
    // A click on the barrier (outside the content) closes the dialog.
    bool barrierDismissible = true;
    // Escape (the back action) closes the dialog.
    bool escapeCloses = true;
    DialogPlacement placement = DialogPlacement::centred;
    // A bottom sheet's height; 0 takes the content's own height, at most 9/16 of the window's.
    int sheetHeight = 0;
    // A bottom sheet's fill (the palette's contentsModal unless set) and top corner radius.
    QColor sheetColor;
    double sheetCornerRadius = 10;
    // An anchored box's corner of the window and its distance in from that corner's two edges.
    Qt::Corner anchorCorner = Qt::TopLeftCorner;
    QPoint anchorOffset;
    // The object name of the layer, for tests and style: "dialog.<what>".
    QString objectName = QStringLiteral("dialog");
    // A pop-up that waits for the user's answer (an alert, a question).
    bool awaitsAnswer = false;
    // A veil that only holds input off while work runs: it opens beneath the pop-ups already
    // waiting for an answer, so it never hides what they ask, and leaves them the keyboard.
    bool holdsInputOnly = false;
};

// Names one open dialog; copies name the same one. Closing it after it has gone does nothing.
class DialogHandle {
public:
    DialogHandle();

    bool isOpen() const;
    // Closes this dialog with the result (its closed() task completes with it).
    void close(QVariant result = {}) const;
    // Completes when the dialog has closed: with the result given to close(), an empty value
    // when the barrier, Escape or the window's end closed it. A handle of no dialog completes
    // at once with an empty value.
    services::Task<QVariant> closed() const { return closed_; }
    // The layer that covers the window (barrier and content), while open.
    QWidget* layer() const;

private:
    friend DialogHandle showDialog(QWidget*, QWidget*, DialogOptions);
    friend DialogHandle dialogHolding(const QWidget*);
    QPointer<DialogRoute> route_;
    services::Task<QVariant> closed_;
};

// Shows `content` as a modal dialog over the window of `context`, on top of the dialogs open
// there. The layer takes ownership of the content. Without a context (or one not in a window)
// nothing is shown, the content is deleted and the handle is of no dialog.
DialogHandle showDialog(QWidget* context, QWidget* content, DialogOptions options = {});

// The open dialog whose layer holds `widget`: what a page inside a sheet or a full-window page
// closes to close itself, whatever lies above it. A handle of no dialog when none holds it.
DialogHandle dialogHolding(const QWidget* widget);

// The open dialogs of the context's window, oldest first.
std::vector<QWidget*> openDialogLayers(const QWidget* context);

// Where the newest open dialog that covers only part of the context's window (a centred or
// anchored box, a bottom sheet) stands, in window coordinates.
std::optional<QRect> newestDialogBox(const QWidget* context);

// The time an animation reads; services::now() unless a test sets another.
using AnimationClock = std::function<std::chrono::steady_clock::duration()>;
void setAnimationClock(AnimationClock clock);
std::chrono::steady_clock::duration animationTime();

// The ease-out curve of the App's slides: the cubic Bezier (0, 0, 0.58, 1).
const QEasingCurve& easeOutCurve();

// An indeterminate circular progress indicator: an arc that turns once every 1.4 s, drawn in the
// accent blue (visible on either mode's pages and on a dialog's veil) unless a colour is set.
class Spinner : public QWidget {
public:
    explicit Spinner(int diameter = 36, double strokeWidth = 4, QWidget* parent = nullptr);
    void setColor(QColor color) { color_ = color; }
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int diameter_;
    double strokeWidth_;
    QColor color_;
    int timer_ = 0;
};

// Runs the action under a modal spinner (36 x 36, stroke 4) on the context's window, placed as the
// connecting veil places its own (popups.cpp): in the window's middle, or the nearest spot there
// where it covers no text. A click on the barrier and Escape do nothing while it runs. The spinner closes when the action ends -
// before its error, if any, reaches the caller unchanged - and it is closed through its own
// handle, so a dialog that the action opened and left open stays, and a caller that has gone
// leaves no spinner behind.
class ProgressSpinner {
public:
    explicit ProgressSpinner(QWidget* context);
    ~ProgressSpinner() { handle_.close(); }
    ProgressSpinner(const ProgressSpinner&) = delete;
    ProgressSpinner& operator=(const ProgressSpinner&) = delete;
    const DialogHandle& handle() const { return handle_; }

private:
    DialogHandle handle_;
};

template <class Action>
auto showProgress(QWidget* context, Action action) -> decltype(action()) {
    const ProgressSpinner spinner(context);
    if constexpr (std::is_void_v<typename decltype(action())::Value>) {
        co_await action();
    } else {
        co_return co_await action();
    }
}

}  // namespace app::widgets
