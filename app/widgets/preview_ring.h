#pragma once

// The ring drawn around the button of the preview that plays: it fills once over the preview's
// total length as the player reports it, measured from the moment it is shown (it never reads the
// playback position). While no length of a second or more is known it spins. A change of the
// length continues from the fraction reached. Time is the services' clock, so tests move it.

#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

#include "app/services/preview_player.h"
#include "app/services/state.h"
#include "engine/dispatch.h"

namespace app::widgets {

// The fill of one ring: a run from a start fraction to 1 over a duration, or none (spinning).
class RingProgress {
public:
    using Clock = engine::SteadyClock;

    // Created for a shown ring: a duration under one whole second leaves it spinning.
    static RingProgress created(services::PlayDuration duration, Clock::time_point now);

    // A new run over `duration` from the fraction reached now (from 0 when spinning); a duration
    // of zero fills it at once.
    void durationChanged(services::PlayDuration duration, Clock::time_point now);

    bool spinning() const { return !run_; }
    // The fraction filled at `now`, 0 to 1; none while spinning.
    std::optional<double> value(Clock::time_point now) const;

private:
    struct Run {
        double from;
        services::PlayDuration duration;
        Clock::time_point start;
    };
    std::optional<Run> run_;
};

// Paints a ring in `box`: the full outline in the text colour, then the blue arc from the top,
// clockwise, over `value` of the circle; a turning arc when there is no value.
void paintPreviewRing(QPainter& painter, const QRectF& box, double strokeWidth,
                      std::optional<double> value);

// The ring as a widget: `sizeFactor` of its parent's space, centred in it, following the
// preview length of `playTime` while it lives.
class PreviewRing : public QWidget {
public:
    PreviewRing(double sizeFactor, double strokeWidth,
                std::shared_ptr<services::PlayTimeStateNotifier> playTime, QWidget* parent);

    double sizeFactor() const { return sizeFactor_; }
    double strokeWidth() const { return strokeWidth_; }
    bool spinning() const { return progress_.spinning(); }
    // The fraction filled now; none while spinning.
    std::optional<double> value() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitParent();

    double sizeFactor_;
    double strokeWidth_;
    RingProgress progress_;
    services::Subscription durationChanges_;
    int timer_ = 0;
};

}  // namespace app::widgets
