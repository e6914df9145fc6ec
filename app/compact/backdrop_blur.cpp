/*
 * Blurs an image with a Gaussian in two passes, first along the rows and then down the columns,
 * and keeps one such image of the background colour for a bar. BlurredBackdrop::under hands out
 * the kept image and runs gaussianBlur again only when its size or colour no longer fits.
 */
#include "app/compact/backdrop_blur.h"

#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/widgets/drovik_colors.h"

namespace app::compact {

namespace {

// Weights reach three sigmas to either side, so sigma 2 gives radius 6 and 13 weights. Dividing by
// their sum makes them add up to 1, which keeps an even area at its own colour. Sigma must be
// above 0, as gaussianBlur ensures before calling.
std::vector<double> kernelOf(double sigma) {
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double weight = std::exp(-(i * i) / (2 * sigma * sigma));
        kernel[static_cast<std::size_t>(i + radius)] = weight;
        sum += weight;
    }
    for (double& weight : kernel) weight /= sum;
    return kernel;
}

// One pass along rows (or, with `vertical`, columns) from `source` into `target`.
void blurPass(const QImage& source, QImage& target, const std::vector<double>& kernel,
              bool vertical) {
    // The kernel's length is odd, 2 * radius + 1, so the integer half is the radius: 13 / 2 = 6.
    const int radius = static_cast<int>(kernel.size() / 2);
    const int width = source.width();
    const int height = source.height();
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::array<double, 4> sum{};
            for (int k = -radius; k <= radius; ++k) {
                const int sx = vertical ? x : std::clamp(x + k, 0, width - 1);
                const int sy = vertical ? std::clamp(y + k, 0, height - 1) : y;
                const QRgb pixel = reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx];
                const double weight = kernel[static_cast<std::size_t>(k + radius)];
                sum[0] += weight * qRed(pixel);
                sum[1] += weight * qGreen(pixel);
                sum[2] += weight * qBlue(pixel);
                sum[3] += weight * qAlpha(pixel);
            }
            const auto channel = [](double value) {
                return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
            };
            out[x] = qRgba(channel(sum[0]), channel(sum[1]), channel(sum[2]), channel(sum[3]));
        }
    }
}

}  // namespace

QImage gaussianBlur(const QImage& image, double sigma) {
    if (sigma <= 0 || image.isNull()) return image;
    // Both passes read and write pixels as QRgb, which needs a 32-bit format; premultiplied colour
    // keeps transparent pixels from tinting their neighbours.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto kernel = kernelOf(sigma);
    QImage across(source.size(), QImage::Format_ARGB32_Premultiplied);
    blurPass(source, across, kernel, false);
    QImage blurred(source.size(), QImage::Format_ARGB32_Premultiplied);
    blurPass(across, blurred, kernel, true);
    // A newly made QImage has a pixel ratio of 1, so the input's is carried over.
    blurred.setDevicePixelRatio(image.devicePixelRatio());
    return blurred;
}

// The reference is to the member image, whose content a later call may replace.
const QImage& BlurredBackdrop::under(const QWidget* bar) {
    const QColor background = widgets::drovikColors().mainBackgroundColor();
    const qreal ratio = bar->devicePixelRatioF();
    // Sizes are compared in device pixels: a bar 390 wide at ratio 2 needs an image 780 wide.
    if (image_.size() != bar->size() * ratio || colour_ != background) {
        QImage plain(bar->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        plain.fill(background);
        image_ = gaussianBlur(plain, sigma_ * ratio);
        image_.setDevicePixelRatio(ratio);
        colour_ = background;
    }
    return image_;
}

}  // namespace app::compact
