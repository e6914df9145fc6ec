#pragma once

// Design units of the compact layout, one adapter for every compact page: the pages are drawn
// for a frame 390 wide and 844 high and scaled to the window they stand in.
//   length(n)  n x width / 390 (heights too, unless a spacing is named as scaled by height)
//   spacing(n) n x height / 844
//   radius(n), font(n)  n x the smaller of the two factors

#include <QSize>
#include <algorithm>

class QWidget;

namespace app::compact {

class Units {
public:
    explicit Units(QSize frame) : frame_(frame) {}
    // The units of the window that holds `widget` (the design frame when it is in none).
    static Units of(const QWidget* widget);

    double widthFactor() const { return frame_.width() / 390.0; }
    double heightFactor() const { return frame_.height() / 844.0; }

    double length(double n) const { return n * widthFactor(); }
    double spacing(double n) const { return n * heightFactor(); }
    double radius(double n) const { return n * std::min(widthFactor(), heightFactor()); }
    double font(double n) const { return radius(n); }

    // Rounded to whole pixels, for layouts and fixed sizes.
    int px(double n) const { return static_cast<int>(length(n) + 0.5); }

private:
    QSize frame_;
};

}  // namespace app::compact
