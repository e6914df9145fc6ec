/*
 * Fills a bar with a vertical gradient taken from the current palette and draws the divider lines
 * over it, so the gradient cannot cover them.
 */
#include "app/widgets/app_bar_background.h"

#include <QLinearGradient>

#include "app/widgets/drovik_colors.h"

namespace app::widgets {

void paintAppBarBackground(QPainter& painter, const QRect& area, bool throughMiddle,
                           bool bottomDivider) {
    const auto& colours = drovikColors();
    // The gradient's ends are in painter coordinates, so they follow `area` when it does not start
    // at 0.
    QLinearGradient gradient(0, area.top(), 0, area.top() + area.height());
    gradient.setColorAt(0, colours.appBarGradationTopColor());
    if (throughMiddle) gradient.setColorAt(0.5, colours.appBarGradationMiddleColor());
    gradient.setColorAt(1, colours.appBarGradationEndColor());
    painter.fillRect(area, gradient);
    painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), colours.dividerColor());
    if (bottomDivider) {
        // QRect::bottom() is the last row inside: top 0 and height 64 give row 63.
        painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1),
                         colours.dividerColor());
    }
}

}  // namespace app::widgets
