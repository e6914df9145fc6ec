#pragma once

// The outline of the keyboard pop-up: a rounded rectangle with a small arrow rising from its top
// edge near the right end, like a speech bubble pointing up at the keyboard button. The arrow
// stands outside the rectangle it is given; it is placed from the rectangle's centre, so on a
// narrow rectangle it runs into the corner or past the end (and then stands apart).

#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace app::compact {

class Units;

class BubbleBorder {
public:
    // Plain pixels, as the shape has them.
    static constexpr double kCornerRadius = 8;
    static constexpr double kArrowHalfWidth = 6;
    static constexpr double kArrowHeight = 8;
    // In design units: the arrow's right base corner from the centre of the top edge.
    static constexpr double kArrowOffset = 166;
    // The outline lies this far inside the filled shape.
    static constexpr double kOutlineInset = 0.05;
    static constexpr double kOutlineWidth = 0.5;

    explicit BubbleBorder(const Units& units);

    // The rounded rectangle and the arrow as one shape.
    QPainterPath outerPath(const QRectF& rect) const;
    // Strokes the outline of `rect` in instrumentPopUpBorderColor; fills nothing.
    void paint(QPainter& painter, const QRectF& rect) const;

private:
    double arrowOffset_;
};

}  // namespace app::compact
