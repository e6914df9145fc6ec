/*
 * Shows the sort order of the current content type as a label with a chevron, and opens a
 * two-entry list over the window to change it. A press builds an overlay as a child of the window,
 * with the panel and its buttons inside; a tap beside the panel closes it, and a tap on an entry
 * goes through choose(), which stores the order, tells the owner and then closes. Each content
 * type keeps its own order in orders_, which the label and the open list both read when they
 * paint. Since the overlay belongs to the window, the selector has to take it down itself.
 */
#include "app/widgets/sort_popup.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>

#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::widgets {

namespace {

constexpr int kGap = 5;
constexpr QSize kChevron{9, 6};
constexpr int kPanelWidth = 128;
constexpr int kEntryHeight = 40;
constexpr double kRadius = 10;
constexpr int kTextInset = 16;

QFont labelFont() { return appFont(FontFace::regular, 14); }

// The transparent layer over the window: a tap on it closes the list and changes nothing.
class SortOverlay : public QWidget {
public:
    SortOverlay(QWidget* window, std::function<void()> onTap)
        : QWidget(window), onTap_(std::move(onTap)) {
        setObjectName("sortPopup.overlay");
        // The size is taken once, when the list opens.
        setGeometry(window->rect());
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release that was dragged off the overlay does not count as a tap.
        if (rect().contains(event->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The backing of the two entries: a rounded fill and a separator in pixel row 40, the one row the
// buttons leave free.
class SortPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(drovikColors().sortPopupBackgroundColor());
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillRect(QRect(0, kEntryHeight, width(), 1), drovikColors().sortListBorderColor());
    }
};

}  // namespace

QString toString(SortOrder order) {
    return order == SortOrder::za ? QStringLiteral("SortOrder.za") : QStringLiteral("SortOrder.az");
}

QString sortOrderText(const l10n::L10n& texts, SortOrder order) {
    return order == SortOrder::za ? texts.za() : texts.az();
}

// Rounds the two corners on the side `top` selects and leaves the other two square, so two such
// shapes stacked form one rounded card. Each curve has the corner itself as its control point: in
// a 128 x 40 box with radii of 10, the top shape goes up to (0, 10) and bends to (10, 0). Zero
// radii give plain right angles.
QPainterPath RoundedCornerBorder::outerPath(const QRectF& rect) const {
    const double left = rect.left(), right = rect.right(), topEdge = rect.top(),
                 bottom = rect.bottom();
    QPainterPath path;
    if (top) {
        path.moveTo(left, bottom);
        path.lineTo(left, topEdge + topLeft.y());
        path.quadTo(left, topEdge, left + topLeft.x(), topEdge);
        path.lineTo(right - topRight.x(), topEdge);
        path.quadTo(right, topEdge, right, topEdge + topRight.y());
        path.lineTo(right, bottom);
        path.lineTo(left, bottom);
    } else {
        path.moveTo(left, topEdge);
        path.lineTo(left, bottom - bottomLeft.y());
        path.quadTo(left, bottom, left + bottomLeft.x(), bottom);
        path.lineTo(right - bottomRight.x(), bottom);
        path.quadTo(right, bottom, right, bottom - bottomRight.y());
        path.lineTo(right, topEdge);
        path.lineTo(left, topEdge);
    }
    path.closeSubpath();
    return path;
}

RoundedCornerBorder RoundedCornerBorder::scaled(double t) const {
    return {topLeft * t, topRight * t, bottomLeft * t, bottomRight * t, width * t, top};
}

SortPopup::SortPopup(model::ContentType contentType, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), contentType_(contentType), onChanged_(std::move(onChanged)) {
    setObjectName("sortPopup");
    setCursor(Qt::PointingHandCursor);
    // Each type gets an entry up front because labelText() and the list's buttons look it up with
    // at(), which throws for a missing key.
    for (const auto type : {model::ContentType::style, model::ContentType::voice,
                            model::ContentType::multipad, model::ContentType::song,
                            model::ContentType::pack}) {
        orders_[type] = SortOrder::az;
    }
}

// The overlay is the window's child and would outlive this widget, while its callbacks hold
// `this`.
SortPopup::~SortPopup() { hideOverlay(); }

void SortPopup::setContentType(model::ContentType contentType) {
    contentType_ = contentType;
    // The new type may have another order, whose text has another width, so the layout must ask
    // for the size hint again.
    updateGeometry();
    update();
}

// Sets the order without calling onChanged_, so an owner can apply a stored order without hearing
// it back as a choice.
void SortPopup::showOrder(model::ContentType type, SortOrder order) {
    orders_[type] = order;
    updateGeometry();
    update();
}

QString SortPopup::labelText() const { return sortOrderText(textsOf(this), orders_.at(contentType_)); }

QSize SortPopup::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    // The same text, gap and chevron widths that paintEvent lays out from the left edge; the two
    // must change together.
    return {metrics.horizontalAdvance(labelText()) + kGap + kChevron.width(),
            std::max(metrics.height(), kChevron.height())};
}

void SortPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont());
    painter.setPen(drovikColors().tabLabelColor());
    const QString text = labelText();
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(text);
    painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    const QRectF chevron(textWidth + kGap, (height() - kChevron.height()) / 2.0, kChevron.width(),
                         kChevron.height());
    paintAsset(painter, "assets/images/chevron_down.svg", chevron, drovikColors().tabLabelColor(),
               Fit::cover);
}

void SortPopup::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) showOverlay();
}

void SortPopup::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The label is read from the text table at each paint, so only the measured width has to
        // be refreshed here.
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void SortPopup::showOverlay() {
    QWidget* host = window();
    // Does nothing while a list is already open, or when this widget is itself the window and so
    // has no host to cover.
    if (overlay_ || !host || host == this) return;
    // The overlay fills the window from its top left corner, so window coordinates serve as
    // overlay coordinates for the panel.
    const QPoint origin = host->mapFromGlobal(mapToGlobal(QPoint(0, 0)));
    auto* overlay = new SortOverlay(host, [this] { hideOverlay(); });

    auto* panel = new SortPanel(overlay);
    panel->setObjectName("sortPopup.panel");
    // The panel covers the selector rather than hanging below it: with the selector at (200, 60)
    // it starts at (195, 45) and is 128 x 81, two entries of 40 and the separator row.
    panel->setGeometry(origin.x() - 5, origin.y() - 15, kPanelWidth, 2 * kEntryHeight + 1);
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 0x60));
    panel->setGraphicsEffect(shadow);

    const auto entry = [this, panel](SortOrder order, bool top, int y) {
        // The radii equal the panel's, so an entry's fill does not stick out past the panel's
        // rounded corners.
        const RoundedCornerBorder shape =
            top ? RoundedCornerBorder{{kRadius, kRadius}, {kRadius, kRadius}, {}, {}, 0, true}
                : RoundedCornerBorder{{}, {}, {kRadius, kRadius}, {kRadius, kRadius}, 0, false};
        auto* button = new PaintedButton(
            [this, order, shape](QPainter& painter, const QRect& box, bool) {
                // Looked up at each paint, so the highlight follows orders_ while the list is
                // open.
                const bool current = orders_.at(contentType_) == order;
                painter.fillPath(shape.outerPath(QRectF(box)),
                                 current ? drovikColors().listSelectedColor()
                                         : drovikColors().sortButtonUnSelectedColor());
                painter.setFont(labelFont());
                painter.setPen(drovikColors().tabLabelColor());
                painter.drawText(box.adjusted(kTextInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 sortOrderText(textsOf(this), order));
            },
            panel);
        button->setObjectName(order == SortOrder::az ? "sortPopup.az" : "sortPopup.za");
        button->setGeometry(0, y, kPanelWidth, kEntryHeight);
        // With `this` as the context, Qt drops the connection when the selector is destroyed.
        QObject::connect(button, &QAbstractButton::clicked, this, [this, order] { choose(order); });
    };
    entry(SortOrder::az, true, 0);
    // Starts at 41, one row below the first entry's end, to leave the separator visible.
    entry(SortOrder::za, false, kEntryHeight + 1);

    overlay_ = overlay;
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    overlay->show();
    overlay->raise();
}

// Can be called repeatedly: the member is cleared first, so a second call returns at once and the
// next press can open a new list. Deletion is deferred because the call may come from the
// overlay's own release handler or from the click of a button inside it, which must still exist
// when the handler returns. Hiding right away stops the buttons from painting through `this` in
// the meantime.
void SortPopup::hideOverlay() {
    if (!overlay_) return;
    QWidget* overlay = overlay_;
    overlay_ = nullptr;
    overlay->hide();
    overlay->deleteLater();
}

void SortPopup::choose(SortOrder order) {
    // The order is stored before the owner is told, so an owner that reads the label in its
    // callback sees the new one. Choosing the order already in force is reported too.
    const auto type = contentType_;
    orders_[type] = order;
    updateGeometry();
    update();
    // The owner may rebuild and drop this selector while it hears the choice.
    const QPointer<SortPopup> self(this);
    if (onChanged_) onChanged_(type, order);
    // If the selector was dropped during the callback, its destructor has already taken the
    // overlay down.
    if (self) hideOverlay();
}

}  // namespace app::widgets
