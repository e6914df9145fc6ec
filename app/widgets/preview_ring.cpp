/*
 * Turns elapsed time into the fraction a ring shows, and paints it. RingProgress keeps a starting
 * point and a length, and works out the fraction afresh from the time it is given, so nothing has
 * to be advanced between frames. PreviewRing feeds it the lengths its notifier reports, repaints
 * on a timer and hands the current value to paintPreviewRing, which draws the turning arc when
 * there is none.
 */
#include "app/widgets/preview_ring.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

#include "app/services/clock.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"

namespace app::widgets {

using namespace std::chrono;

// The cast drops the fraction of a second: 999 ms counts as 0 and spins, while 1500 ms counts as 1
// and starts a run over the full 1500 ms.
RingProgress RingProgress::created(services::PlayDuration duration, Clock::time_point now) {
    RingProgress progress;
    if (duration_cast<seconds>(duration).count() > 0) progress.run_ = Run{0.0, duration, now};
    return progress;
}

void RingProgress::durationChanged(services::PlayDuration duration, Clock::time_point now) {
    // Read before run_ is replaced. The rate depends on the new length alone: 4 s into a 10 s run
    // gives 0.4, and a new length of 20 s then fills the rest in 12 s.
    const double from = value(now).value_or(0.0);
    run_ = Run{from, duration, now};
}

std::optional<double> RingProgress::value(Clock::time_point now) const {
    if (!run_) return std::nullopt;
    if (run_->duration <= services::PlayDuration::zero()) return 1.0;
    const double elapsed = duration<double>(now - run_->start).count();
    const double span = duration<double>(run_->duration).count();
    return std::clamp(run_->from + elapsed / span, 0.0, 1.0);
}

void paintPreviewRing(QPainter& painter, const QRectF& box, double strokeWidth,
                      std::optional<double> value) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so half its width comes off each side to keep the stroke inside
    // the box.
    const double inset = strokeWidth / 2.0;
    const QRectF circle = box.adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(drovikColors().textColor(), strokeWidth));
    painter.drawEllipse(circle);

    QPen arc(QColor::fromRgba(DrovikColors::accentBlue), strokeWidth);
    arc.setCapStyle(Qt::FlatCap);
    painter.setPen(arc);
    if (value) {
        // Qt counts angles counter-clockwise from three o'clock, in sixteenths of a degree.
        painter.drawArc(circle, 90 * 16, -qRound(*value * 360.0 * 16));
    } else {
        // The start angle makes two full turns per period while the sweep grows from 30 to 270
        // degrees and shrinks back, so both are where they began when the phase wraps and the arc
        // does not jump.
        constexpr double kTurn = 1400.0;  // ms for one turn, as the dialog spinner
        const double ms = static_cast<double>(duration_cast<milliseconds>(animationTime()).count());
        const double phase = std::fmod(ms, kTurn) / kTurn;
        const double sweep = 30.0 + 240.0 * (0.5 - 0.5 * std::cos(phase * 2.0 * M_PI));
        painter.drawArc(circle, qRound((90.0 - phase * 720.0) * 16), -qRound(sweep * 16));
    }
    painter.restore();
}

PreviewRing::PreviewRing(double sizeFactor, double strokeWidth,
                         std::shared_ptr<services::PlayTimeStateNotifier> playTime, QWidget* parent)
    : QWidget(parent),
      sizeFactor_(sizeFactor),
      strokeWidth_(strokeWidth),
      progress_(RingProgress::created(playTime ? playTime->state() : services::PlayDuration::zero(),
                                      services::now())) {
    setObjectName("previewRing");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (playTime) {
        durationChanges_ = playTime->listen([this](const services::PlayDuration& duration) {
            progress_.durationChanged(duration, services::now());
            update();
        });
    }
    // No layout places the ring, so it watches its parent for resizes; the call below covers the
    // size the parent already has.
    if (parent) parent->installEventFilter(this);
    fitParent();
    timer_ = startTimer(16);
}

std::optional<double> PreviewRing::value() const {
    return progress_.value(services::now());
}

void PreviewRing::fitParent() {
    if (!parentWidget()) return;
    const QSize space = parentWidget()->size();
    // In a parent of 48 x 40 a factor of 0.5 gives a side of 20, placed at (14, 10).
    const int side = qRound(std::min(space.width(), space.height()) * sizeFactor_);
    setGeometry((space.width() - side) / 2, (space.height() - side) / 2, side, side);
}

bool PreviewRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fitParent();
    return false;
}

void PreviewRing::timerEvent(QTimerEvent*) {
    update();
}

void PreviewRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPreviewRing(painter, QRectF(rect()), strokeWidth_, value());
}

}  // namespace app::widgets
