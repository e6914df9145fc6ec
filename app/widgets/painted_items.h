#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class QWidget;

namespace app::widgets {

// One text item a widget painted: its text, its font's pixel size and its baseline's start in
// the coordinates of the widget that was rendered.
struct PaintedText {
    QString text;
    int pixelSize = 0;
    QPointF baseline;
    QFont font;
    // The item's line box (its advance by the font's ascent and descent) and the painter's clip
    // when it was drawn (empty: none), both in the rendered widget's coordinates.
    QRectF box;
    QRectF clip;
    // The part of the box that the widget being painted shows (empty: none of it).
    QRectF shown;
};

// What a widget painted: its text items, the boxes of the small pictures (icons, marks) it drew
// beside them and the boxes of the shapes it filled or outlined (a button's frame, a fill), in the
// rendered widget's coordinates.
struct PaintedItems {
    std::vector<PaintedText> texts;
    std::vector<QRectF> pictures;
    std::vector<QRectF> shapes;
};

// Every text item (a line, or a run of one script) a widget and its visible children paint, in
// painting order: whatever draws it (a label, a painted button, a delegate). Without `children`,
// the widget's own items alone.
PaintedItems paintedItems(QWidget* widget, bool children = true);

}  // namespace app::widgets
