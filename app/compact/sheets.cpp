#include "app/compact/sheets.h"

#include "app/compact/page_stack.h"
#include "app/compact/units.h"

namespace app::compact {

widgets::DialogHandle showSheet(QWidget* context, QWidget* firstPage, SheetOptions options) {
    auto* stack = new PageStack;
    stack->setObjectName(options.objectName + ".stack");
    const QSize firstSize = firstPage->sizeHint();
    stack->push(firstPage);
    widgets::DialogOptions dialog;
    dialog.placement = widgets::DialogPlacement::bottomSheet;
    dialog.barrierDismissible = options.barrierDismissible;
    dialog.sheetColor = options.color;
    dialog.objectName = options.objectName;
    dialog.sheetHeight = options.height > 0 ? qRound(Units::of(context).length(options.height)) : 0;
    if (dialog.sheetHeight == 0 && firstSize.isValid()) stack->setMinimumHeight(firstSize.height());
    return widgets::showDialog(context, stack, dialog);
}

widgets::DialogHandle showFullScreenPage(QWidget* context, QWidget* page, QString objectName) {
    widgets::DialogOptions dialog;
    dialog.placement = widgets::DialogPlacement::fillWindow;
    dialog.barrierColor = Qt::transparent;
    dialog.objectName = std::move(objectName);
    return widgets::showDialog(context, page, dialog);
}

}  // namespace app::compact
