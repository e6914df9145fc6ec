#pragma once

// The background that the pages' app bars and headers share.

#include <QPainter>
#include <QRect>

namespace app::widgets {

// Paints `area`: a vertical gradient from appBarGradationTopColor (through
// appBarGradationMiddleColor half way when `throughMiddle`) to appBarGradationEndColor, with a
// 1-pixel dividerColor line along the top and, when `bottomDivider`, one along the bottom.
void paintAppBarBackground(QPainter& painter, const QRect& area, bool throughMiddle,
                           bool bottomDivider = true);

}  // namespace app::widgets
