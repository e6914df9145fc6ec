/*
 * Draws a filter chip and hands its taps to a callback. The selected look is a single flag that a
 * tap leaves alone: the click only runs the callback, and the chip repaints when setSelected
 * brings a different value. The size hint and the painting use the same font, text measure and
 * unit lengths, so they have to change together or labels would be cut short in chips of their
 * preferred size.
 */
#include "app/compact/advanced_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/compact/units.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

namespace app::compact {

namespace {

constexpr QRgb kChipMarkerBlue = 0xFF00A3FF;
// Left edge to marker, marker to label, label to right edge.
constexpr double kChipMarkerInset = 6;
constexpr double kChipMarkerGap = 8;
constexpr double kChipEndPadding = 12;

// The run's width with the font's letter spacing, which the metrics leave out.
double runWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text) + font.letterSpacing() * text.size();
}

}  // namespace

AdvancedButton::AdvancedButton(QString label, bool isSelected, std::function<void()> onTap,
                               QWidget* parent)
    : QAbstractButton(parent), selected_(isSelected) {
    setText(std::move(label));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

void AdvancedButton::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

QFont AdvancedButton::labelFont() const {
    const Units units = Units::of(this);
    return widgets::appFont(widgets::FontFace::regular, units.font(kFontSize), units.length(1));
}

QSize AdvancedButton::sizeHint() const {
    const Units units = Units::of(this);
    // The cap is in pixels while the parts around the label scale with the units. At one pixel per
    // unit, a label measuring 100 gives 6 + 4 + 8 + 101 + 12 = 131.
    const double label = std::min<double>(kMaxLabelWidth, runWidth(labelFont(), text()) + 1);
    const double width = units.length(kChipMarkerInset + kMarkerWidth + kChipMarkerGap) + label +
                         units.length(kChipEndPadding);
    return {static_cast<int>(std::ceil(width)), units.px(kHeight)};
}

void AdvancedButton::paintEvent(QPaintEvent*) {
    const Units units = Units::of(this);
    const auto& colors = widgets::drovikColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 0.5 wide and centred on the outline, so an inset of 0.25 keeps its outer half
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(selected_ ? colors.dividerColor() : colors.cancelButtonBorderColor(), 0.5));
    painter.setBrush(selected_ ? colors.advancedButtonSelectedColor()
                               : colors.advancedButtonBackgroundColor());
    painter.drawRoundedRect(box, units.radius(6), units.radius(6));

    // In a low chip the marker shrinks to leave 2 pixels above and below: a height of 20 gives at
    // most 16.
    const double markerHeight = std::min<double>(units.length(kMarkerHeight), height() - 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? QColor::fromRgba(kChipMarkerBlue)
                               : colors.appBarPageInvisibleColor());
    painter.drawRoundedRect(QRectF(units.length(kChipMarkerInset), (height() - markerHeight) / 2,
                                   units.length(kMarkerWidth), markerHeight),
                            1, 1);

    QColor label = colors.tabLabelColor();
    // Multiplies the alpha instead of setting it, so a palette colour that is already translucent
    // stays so.
    label.setAlphaF(label.alphaF() * (selected_ ? 1.0 : 0.7));
    painter.setPen(label);
    const QFont font = labelFont();
    painter.setFont(font);
    const double left = units.length(kChipMarkerInset + kMarkerWidth + kChipMarkerGap);
    const QRectF textBox(left, 0, width() - left - units.length(kChipEndPadding), height());
    const QFontMetricsF metrics(font);
    const double room = std::min<double>(kMaxLabelWidth, textBox.width());
    // The extra pixel lets a label at the edge of the room through whole.
    const QString shown = runWidth(font, text()) <= room + 1
                              ? text()
                              : metrics.elidedText(text(), Qt::ElideRight, room);
    painter.drawText(textBox, Qt::AlignCenter, shown);
}

}  // namespace app::compact
