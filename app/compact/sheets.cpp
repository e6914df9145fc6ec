/*
 * Opens pages above a context widget by filling in dialog options and passing them to the shared
 * dialog function, whose handle goes back to the caller. A sheet's first page is pushed on a new
 * page stack, which is the dialog's content either directly or inside a column that keeps room for
 * the grab handle above it. A full-screen page is passed on as it is, without a stack.
 */
#include "app/compact/sheets.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "app/compact/page_stack.h"
#include "app/compact/units.h"
#include "app/widgets/drovik_colors.h"

namespace app::compact {

namespace {

// The handle a drag down starts on; it takes no press, so the sheet's surface gets the drag.
class GrabHandle : public QWidget {
public:
    explicit GrabHandle(QWidget* parent) : QWidget(parent) {
        setObjectName("compact.sheet.handle");
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(widgets::drovikColors().dividerColor());
        painter.drawRoundedRect(QRectF(rect()), kSheetHandleRadius, kSheetHandleRadius);
    }
};

// The space and the handle above the sheet's page stack, laid out in the window's units.
class HandleColumn : public QWidget {
public:
    explicit HandleColumn(PageStack* stack) : stack_(stack), handle_(new GrabHandle(this)) {
        // Makes the column the stack's Qt parent, so the stack is deleted with it and its geometry
        // is relative to the column.
        stack->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        const Units units = Units::of(this);
        const QSize handle(units.px(kSheetHandleWidth), units.px(kSheetHandleHeight));
        const int strip = units.px(kSheetHandleStrip);
        const int stripTop = units.px(kSheetHandleTopGap);
        // Centred across the column and within its strip: a handle 4 px high in a 20 px strip
        // starts 8 px below the strip's top.
        handle_->setGeometry(
            QRect(QPoint((width() - handle.width()) / 2, stripTop + (strip - handle.height()) / 2),
                  handle));
        const int top = units.px(kSheetHandleTopGap + kSheetHandleStrip + kSheetHandleBottomGap);
        // The stack gets what is left under the handle; a column shorter than that offset asks for
        // height 0, not a negative one.
        stack_->setGeometry(0, top, width(), std::max(0, height() - top));
    }

private:
    PageStack* stack_;
    GrabHandle* handle_;
};

}  // namespace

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
    // Zero or a negative height means no fixed height, and a positive one is scaled by the
    // context's units and rounded to whole pixels.
    dialog.sheetHeight = options.height > 0 ? qRound(Units::of(context).length(options.height)) : 0;
    // With no fixed height, the first page's hint, taken before the push, becomes the stack's
    // minimum: a hint 300 px high gives 300. A plain widget without a layout has an invalid hint,
    // and then no minimum is set.
    if (dialog.sheetHeight == 0 && firstSize.isValid()) stack->setMinimumHeight(firstSize.height());
    if (!options.grabHandle) return widgets::showDialog(context, stack, dialog);
    return widgets::showDialog(context, new HandleColumn(stack), dialog);
}

widgets::DialogHandle showFullScreenPage(QWidget* context, QWidget* page, QString objectName) {
    widgets::DialogOptions dialog;
    dialog.placement = widgets::DialogPlacement::fillWindow;
    dialog.barrierColor = Qt::transparent;
    dialog.objectName = std::move(objectName);
    return widgets::showDialog(context, page, dialog);
}

}  // namespace app::compact
