#pragma once

// The compact layout's sheets and full-screen dialog pages: dialog layers over the whole window
// (the shell and its tab bar included). Each is closed through its own handle: a page inside one
// closes it with widgets::dialogHolding(page).close(result), never by closing the top dialog.

#include <QColor>
#include <QString>

#include "app/widgets/dialog_layer.h"

namespace app::compact {

struct SheetOptions {
    // The sheet's height in design units; 0 takes its first page's own height.
    double height = 0;
    // A tap above the sheet closes it.
    bool barrierDismissible = true;
    // The sheet's fill; the palette's contentsModal unless set.
    QColor color;
    QString objectName = QStringLiteral("dialog.sheet");
    // A grab handle above the page stack: 52 units of space, the handle (36 x 5, radius 2.5 px,
    // in dividerColor) centred in a strip 15 high ("compact.sheet.handle"), then 9 more.
    bool grabHandle = false;
};

inline constexpr double kSheetHandleTopGap = 52;
inline constexpr double kSheetHandleStrip = 15;
inline constexpr double kSheetHandleWidth = 36;
inline constexpr double kSheetHandleHeight = 5;
inline constexpr double kSheetHandleRadius = 2.5;
inline constexpr double kSheetHandleBottomGap = 9;

// A modal bottom sheet over the window of `context` that holds a page stack of its own, whose
// first page `firstPage` shows at once; pages of the sheet push onto that stack.
widgets::DialogHandle showSheet(QWidget* context, QWidget* firstPage, SheetOptions options = {});

// `page` as a full-screen dialog page over the window of `context`; Escape closes it.
widgets::DialogHandle showFullScreenPage(QWidget* context, QWidget* page,
                                         QString objectName = QStringLiteral("dialog.fullScreen"));

}  // namespace app::compact
