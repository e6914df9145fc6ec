/*
 * Paints one connection phase as a function of the animation clock. The 40 ms timer only asks for
 * repaints, and paintEvent works out the position within the period afresh, so a late frame jumps
 * ahead instead of slowing the motion. Show and hide events start and stop the timer, and the
 * first show also posts the single loaded report.
 */
#include "app/desktop/phase_animation.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"

namespace app::desktop {

namespace {

// The dark drawing is white on the dark sheet; the light one is the dark ink on the light sheet,
// with the light palette's button blue for the moving parts.
constexpr QRgb kLightInk = 0xFF131418;
constexpr QRgb kLightAccent = 0xFF00A3FF;

}  // namespace

PhaseAnimation::PhaseAnimation(Phase phase, std::function<void(Phase)> loaded, PhaseDrawing drawing,
                               QWidget* parent)
    : QWidget(parent), phase_(phase), loaded_(std::move(loaded)), drawing_(drawing) {
    setFixedSize(kDesignSize, kDesignSize);
}

bool PhaseAnimation::drawsLight() const {
    return drawing_ == PhaseDrawing::followPalette &&
           widgets::drovikColors().brightness() != services::Brightness::dark;
}

void PhaseAnimation::showEvent(QShowEvent*) {
    if (!reported_) {
        reported_ = true;
        // Posted so that the callback does not run inside the show event. With this as its
        // context, the call is dropped if the widget is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (loaded_) loaded_(phase_);
        });
    }
    // A show event can come while the timer runs; the check keeps it to one timer.
    if (!timer_) timer_ = startTimer(40);
}

void PhaseAnimation::hideEvent(QHideEvent*) {
    if (timer_) killTimer(timer_);
    timer_ = 0;
}

void PhaseAnimation::timerEvent(QTimerEvent*) { update(); }

void PhaseAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = width() / double(kDesignSize);
    painter.scale(scale, scale);
    // The fraction of the period gone by: at 3000 ms, 3000 / 1200 = 2.5 gives t = 0.5.
    const double t = std::fmod(std::chrono::duration<double>(widgets::animationTime()).count() /
                                   std::chrono::duration<double>(kPeriod).count(),
                               1.0);
    const bool light = drawsLight();
    const QColor ink = light ? QColor::fromRgba(kLightInk) : QColor(Qt::white);
    const QColor moving = light ? QColor::fromRgba(kLightAccent) : QColor(Qt::white);
    const QPointF centre(kDesignSize / 2.0, kDesignSize / 2.0 + 40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(centre, 10, 10);
    QPen pen(moving, 8, Qt::SolidLine, Qt::RoundCap);
    switch (phase_) {
        case Phase::start:
            for (int wave = 0; wave < 3; ++wave) {
                QColor color = moving;
                // The waves appear one after another, each over a third of the period: at t = 0.5
                // their opacities are 1, 0.5 and 0.
                color.setAlphaF(std::clamp(t * 3 - wave, 0.0, 1.0));
                pen.setColor(color);
                painter.setPen(pen);
                const double radius = 40 + 36 * wave;
                // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock:
                // this is the quarter circle from 45 to 135 degrees, above the dot.
                painter.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                                45 * 16, 90 * 16);
            }
            break;
        case Phase::loop:
        case Phase::end: {
            const double radius = 110;
            const QRectF box(centre.x() - radius, centre.y() - 40 - radius, 2 * radius, 2 * radius);
            if (light) {
                // The light drawing keeps the whole ring as a faint track under the arc.
                QColor track = ink;
                track.setAlphaF(0.12);
                painter.setPen(QPen(track, 8));
                // The brush still holds the dot's solid ink, which would fill the ring.
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(box);
            }
            painter.setPen(pen);
            if (phase_ == Phase::loop) {
                painter.drawArc(box, int(-t * 360 * 16), 100 * 16);
            } else {
                // From twelve o'clock the arc grows clockwise, the negative direction: at t = 0.25
                // it spans 90 degrees.
                painter.drawArc(box, 90 * 16, int(-t * 360 * 16));
            }
            break;
        }
        case Phase::complete:
            break;
    }
}

}  // namespace app::desktop
