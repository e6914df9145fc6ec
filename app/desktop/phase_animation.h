#pragma once

// The animation of one phase of the Wi-Fi connecting page, drawn with QPainter: waves rising
// towards the keyboard (start), a turning arc (loop), the arc closing to a ring (end). Both
// connection pages use it: the desktop dialog and the compact sheet. It reports that it has
// loaded once, at the first turn of the event loop after it is first shown, and repeats while it
// shows. The drawing is scaled to the widget's width from its 351-wide design box.

#include <QWidget>
#include <functional>

#include "app/desktop/connection_dialog_model.h"

namespace app::desktop {

enum class PhaseDrawing {
    followPalette,  // the light drawing while the palette is light, the dark one otherwise
    alwaysDark,     // the first-launch pages' fixed dark look
};

class PhaseAnimation : public QWidget {
public:
    using Phase = WifiConnectingPhases::Phase;
    static constexpr auto kPeriod = std::chrono::milliseconds(1200);
    static constexpr int kDesignSize = 351;

    PhaseAnimation(Phase phase, std::function<void(Phase)> loaded,
                   PhaseDrawing drawing = PhaseDrawing::followPalette, QWidget* parent = nullptr);

    Phase phase() const { return phase_; }
    // The light drawing is the one painted now.
    bool drawsLight() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Phase phase_;
    std::function<void(Phase)> loaded_;
    PhaseDrawing drawing_;
    bool reported_ = false;
    int timer_ = 0;
};

}  // namespace app::desktop
