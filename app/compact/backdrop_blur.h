#pragma once

// The blur that the compact app bars lay over what lies under them before their gradient.

#include <QImage>

namespace app::compact {

// A Gaussian blur of `image` with `sigma` pixels on both axes, the edges clamped (a pixel past an
// edge counts as the edge's own). A sigma of 0 or less gives the image back.
QImage gaussianBlur(const QImage& image, double sigma);

}  // namespace app::compact
