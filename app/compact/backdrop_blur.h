#pragma once

// The blur that the compact app bars lay over what lies under them before their gradient.

#include <QColor>
#include <QImage>

class QWidget;

namespace app::compact {

// A Gaussian blur of `image` with `sigma` pixels on both axes, the edges clamped (a pixel past an
// edge counts as the edge's own). A sigma of 0 or less gives the image back.
QImage gaussianBlur(const QImage& image, double sigma);

// What lies under a bar, the page's background, blurred at `sigma` design pixels; made again
// only when the bar's size, its pixel ratio or the background colour changes.
class BlurredBackdrop {
public:
    explicit BlurredBackdrop(double sigma) : sigma_(sigma) {}
    const QImage& under(const QWidget* bar);

private:
    double sigma_;
    QImage image_;
    QColor colour_;
};

}  // namespace app::compact
