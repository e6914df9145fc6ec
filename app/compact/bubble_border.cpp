#include "app/compact/bubble_border.h"

#include <QPainter>

#include "app/compact/units.h"
#include "app/widgets/drovik_colors.h"

namespace app::compact {

BubbleBorder::BubbleBorder(const Units& units) : arrowOffset_(units.length(kArrowOffset)) {}

QPainterPath BubbleBorder::outerPath(const QRectF& rect) const {
    QPainterPath body;
    body.addRoundedRect(rect, kCornerRadius, kCornerRadius);
    const QPointF base(rect.center().x() + arrowOffset_, rect.top());
    // The arrow's sides run a hair below the top edge: a triangle that only touches the body
    // along its base stays a second outline in Qt's union, which would stroke a line across
    // the arrow's foot.
    constexpr double kSeam = 0.05;
    const QPointF foot(kArrowHalfWidth / kArrowHeight * kSeam, kSeam);
    QPainterPath arrow(base + foot);
    arrow.lineTo(base + QPointF(-kArrowHalfWidth, -kArrowHeight));
    arrow.lineTo(base + QPointF(-2 * kArrowHalfWidth - foot.x(), foot.y()));
    arrow.closeSubpath();
    return body.united(arrow);
}

void BubbleBorder::paint(QPainter& painter, const QRectF& rect) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(widgets::drovikColors().instrumentPopUpBorderColor(), kOutlineWidth));
    painter.drawPath(
        outerPath(rect.adjusted(kOutlineInset, kOutlineInset, -kOutlineInset, -kOutlineInset)));
    painter.restore();
}

}  // namespace app::compact
