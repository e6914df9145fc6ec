#include "app/widgets/dialog_layer.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/services/clock.h"
#include "app/widgets/drovik_colors.h"

namespace app::widgets {

namespace {

// A bottom sheet's surface: paints the fill with rounded top corners under the content and
// follows a drag that starts on it (a press its content does not take). A drag down past half
// the height dismisses the sheet; a shorter one puts it back.
class SheetFrame : public QWidget {
public:
    SheetFrame(QWidget* content, const DialogOptions& options, std::function<void()> dismiss,
               QWidget* parent)
        : QWidget(parent),
          color_(options.sheetColor), radius_(options.sheetCornerRadius), dismiss_(std::move(dismiss)) {
        setObjectName(options.objectName + ".sheet");
        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content, 0, 0);
    }

    // Where the sheet rests; a drag moves it down from there.
    void setRestingGeometry(QRect rest) {
        rest_ = rest;
        setGeometry(rest_.translated(0, dragged_));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_.isValid() ? color_ : drovikColors().contentsModal());
        // Rounded on all four corners, the bottom ones below the window's edge.
        const QRectF shape = QRectF(rect()).adjusted(0, 0, 0, radius_);
        painter.drawRoundedRect(shape, radius_, radius_);
    }

    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        pressY_ = event->globalPosition().y();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        event->accept();
        if (!pressY_) return;
        dragged_ = std::max(0, qRound(event->globalPosition().y() - *pressY_));
        setGeometry(rest_.translated(0, dragged_));
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        const bool dismissed = dragged_ > rest_.height() / 2;
        pressY_.reset();
        dragged_ = 0;
        if (dismissed) {
            dismiss_();
        } else {
            setGeometry(rest_);
        }
    }

private:
    QColor color_;
    double radius_;
    std::function<void()> dismiss_;
    QRect rest_;
    std::optional<double> pressY_;
    int dragged_ = 0;
};

// The size a widget asks for, within its own limits.
QSize ownSize(const QWidget* widget) {
    return widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

}  // namespace

// One dialog: covers its window, paints the barrier, holds the content and keeps the keyboard
// inside itself while it is the top dialog.
class DialogRoute : public QWidget {
public:
    DialogRoute(QWidget* window, QWidget* content, DialogOptions options)
        : QWidget(window), window_(window), content_(content), options_(std::move(options)) {
        setObjectName(options_.objectName);
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
        switch (options_.placement) {
            case DialogPlacement::centred:
            case DialogPlacement::fillWindow: {
                auto* layout = new QGridLayout(this);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(content, 0, 0,
                                  options_.placement == DialogPlacement::centred ? Qt::AlignCenter
                                                                                 : Qt::Alignment());
                break;
            }
            case DialogPlacement::bottomSheet:
                box_ = new SheetFrame(content, options_, [this] { closeWith({}); }, this);
                break;
            case DialogPlacement::anchored:
                content->setParent(this);
                break;
        }
        previousFocus_ = QApplication::focusWidget();
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
        raise();
        if (DialogRoute* asking = options_.holdsInputOnly ? lowestAwaitingAnswer() : nullptr) {
            stackUnder(asking);
            return;
        }
        if (content->focusPolicy() != Qt::NoFocus) {
            content->setFocus(Qt::OtherFocusReason);
        } else {
            setFocus(Qt::OtherFocusReason);
        }
    }

    ~DialogRoute() override { closed_.complete(result_); }

    services::Task<QVariant> closedTask() const { return closed_.task(); }

    void closeWith(QVariant result) {
        if (closing_) return;
        closing_ = true;
        result_ = std::move(result);
        if (window_) window_->removeEventFilter(this);
        // A dialog above that took the keyboard from this one gives it back where this one took
        // it from, so closing an inner dialog first does not leave the keyboard nowhere.
        for (QWidget* layer : openDialogLayers(window_)) {
            auto* above = static_cast<DialogRoute*>(layer);
            if (above->previousFocus_ &&
                (above->previousFocus_ == this || isAncestorOf(above->previousFocus_))) {
                above->previousFocus_ = previousFocus_;
            }
        }
        hide();
        // Give the keyboard back to where it was, unless another dialog now holds it.
        const auto layers = openDialogLayers(window_);
        if (!layers.empty()) {
            layers.back()->setFocus(Qt::OtherFocusReason);
        } else if (previousFocus_) {
            previousFocus_->setFocus(Qt::OtherFocusReason);
        }
        closed_.complete(result_);
        deleteLater();
    }

    bool isClosing() const { return closing_; }
    bool awaitsAnswer() const { return options_.awaitsAnswer; }
    // Where the dialog stands on part of the window; none for one over the whole window.
    std::optional<QRect> partBox() const {
        if (options_.placement == DialogPlacement::fillWindow) return std::nullopt;
        return box_->geometry().translated(pos());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), options_.barrierColor);
    }

    void mousePressEvent(QMouseEvent* event) override {
        // Reaches the layer only outside the content: the barrier takes every click.
        event->accept();
        if (options_.barrierDismissible && !box_->geometry().contains(event->position().toPoint())) {
            closeWith({});
        }
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const QSize window = size();
        switch (options_.placement) {
            case DialogPlacement::centred:
            case DialogPlacement::fillWindow:
                break;  // the grid places it
            case DialogPlacement::bottomSheet: {
                const int height = options_.sheetHeight > 0
                                       ? options_.sheetHeight
                                       : std::min(ownSize(content_).height(), window.height() * 9 / 16);
                const int top = window.height() - std::min(height, window.height());
                static_cast<SheetFrame*>(box_)->setRestingGeometry(
                    QRect(0, top, window.width(), window.height() - top));
                break;
            }
            case DialogPlacement::anchored: {
                const QSize box = ownSize(content_);
                const QPoint offset = options_.anchorOffset;
                const bool left = options_.anchorCorner == Qt::TopLeftCorner ||
                                  options_.anchorCorner == Qt::BottomLeftCorner;
                const bool top = options_.anchorCorner == Qt::TopLeftCorner ||
                                 options_.anchorCorner == Qt::TopRightCorner;
                content_->setGeometry(QRect(
                    QPoint(left ? offset.x() : window.width() - offset.x() - box.width(),
                           top ? offset.y() : window.height() - offset.y() - box.height()),
                    box));
                break;
            }
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        event->accept();
        if (event->key() == Qt::Key_Escape && options_.escapeCloses) closeWith({});
    }

    bool focusNextPrevChild(bool next) override {
        // Tab cycles among the dialog's own controls and never leaves it.
        QList<QWidget*> chain;
        for (QWidget* child : findChildren<QWidget*>()) {
            if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(this) &&
                child->isEnabled()) {
                chain.push_back(child);
            }
        }
        if (chain.isEmpty()) return true;
        const qsizetype at = chain.indexOf(QApplication::focusWidget());
        const qsizetype size = chain.size();
        const qsizetype target = at < 0 ? 0 : (at + (next ? 1 : size - 1)) % size;
        chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        if (event->type() == QEvent::Resize) setGeometry(window_->rect());
        // A widget given to the window later would stack above the dialogs: they go back on
        // top, in their order.
        if (event->type() == QEvent::ChildAdded) {
            auto* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType() && !dynamic_cast<DialogRoute*>(child)) {
                for (QWidget* layer : openDialogLayers(window_)) layer->raise();
            }
        }
        return false;
    }

private:
    DialogRoute* lowestAwaitingAnswer() const {
        for (QWidget* layer : openDialogLayers(window_)) {
            auto* route = static_cast<DialogRoute*>(layer);
            if (route != this && route->awaitsAnswer()) return route;
        }
        return nullptr;
    }

    QPointer<QWidget> window_;
    QWidget* content_;
    // What stands on the barrier: the content, or the sheet that holds it.
    QWidget* box_ = content_;
    DialogOptions options_;
    QPointer<QWidget> previousFocus_;
    services::Completer<QVariant> closed_;
    QVariant result_;
    bool closing_ = false;
};

namespace {

services::Task<QVariant> completedWithNothing() {
    services::Completer<QVariant> completer;
    completer.complete(QVariant());
    return completer.task();
}

}  // namespace

DialogHandle::DialogHandle() : closed_(completedWithNothing()) {}

bool DialogHandle::isOpen() const {
    return route_ && !route_->isClosing();
}

void DialogHandle::close(QVariant result) const {
    if (route_) route_->closeWith(std::move(result));
}

QWidget* DialogHandle::layer() const {
    return isOpen() ? route_.data() : nullptr;
}

DialogHandle showDialog(QWidget* context, QWidget* content, DialogOptions options) {
    DialogHandle handle;
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        delete content;
        return handle;
    }
    auto* route = new DialogRoute(window, content, std::move(options));
    handle.route_ = route;
    handle.closed_ = route->closedTask();
    return handle;
}

DialogHandle dialogHolding(const QWidget* widget) {
    DialogHandle handle;
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        auto* route = dynamic_cast<DialogRoute*>(const_cast<QWidget*>(at));
        if (!route) continue;
        if (route->isClosing()) break;
        handle.route_ = route;
        handle.closed_ = route->closedTask();
        break;
    }
    return handle;
}

std::vector<QWidget*> openDialogLayers(const QWidget* context) {
    std::vector<QWidget*> layers;
    if (!context) return layers;
    const QWidget* window = context->window();
    // Children keep their stacking order: later ones lie above earlier ones.
    for (QObject* child : window->children()) {
        auto* route = dynamic_cast<DialogRoute*>(child);
        if (route && !route->isClosing()) layers.push_back(route);
    }
    return layers;
}

std::optional<QRect> newestDialogBox(const QWidget* context) {
    std::optional<QRect> newest;
    for (QWidget* layer : openDialogLayers(context)) {
        if (const auto box = static_cast<DialogRoute*>(layer)->partBox()) newest = box;
    }
    return newest;
}

namespace {

AnimationClock& animationClock() {
    static AnimationClock clock;
    return clock;
}

}  // namespace

void setAnimationClock(AnimationClock clock) {
    animationClock() = std::move(clock);
}

std::chrono::steady_clock::duration animationTime() {
    if (animationClock()) return animationClock()();
    return services::now().time_since_epoch();
}

const QEasingCurve& easeOutCurve() {
    static const QEasingCurve curve = [] {
        QEasingCurve made(QEasingCurve::BezierSpline);
        made.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return made;
    }();
    return curve;
}

Spinner::Spinner(int diameter, double strokeWidth, QWidget* parent)
    : QWidget(parent), diameter_(diameter), strokeWidth_(strokeWidth) {
    setObjectName("spinner");
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Spinner::paintEvent(QPaintEvent*) {
    using namespace std::chrono;
    constexpr double kTurn = 1400.0;  // ms for one turn
    const double ms = static_cast<double>(duration_cast<milliseconds>(animationTime()).count());
    const double phase = std::fmod(ms, kTurn) / kTurn;
    // The arc grows and shrinks while it turns, as the usual indeterminate indicator does.
    const double sweep = 30.0 + 240.0 * (0.5 - 0.5 * std::cos(phase * 2.0 * M_PI));
    const double start = -phase * 360.0 * 2.0;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_.isValid() ? color_ : QColor::fromRgba(DrovikColors::accentBlue), strokeWidth_);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const double inset = strokeWidth_ / 2.0;
    const QRectF arc = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.drawArc(arc, qRound(start * 16), qRound(-sweep * 16));
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!timer_) timer_ = startTimer(16);
}

void Spinner::hideEvent(QHideEvent* event) {
    if (timer_) killTimer(timer_);
    timer_ = 0;
    QWidget::hideEvent(event);
}

void Spinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_) update();
}

}  // namespace app::widgets
