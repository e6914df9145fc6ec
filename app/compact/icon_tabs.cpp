#include "app/compact/icon_tabs.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <stdexcept>

#include "app/compact/units.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

namespace {

// How far before the row's edge a tab that it cuts fades out, in design units.
constexpr double kEdgeFade = 32;

QFont tabFont(const Units& units, const IconTabMetrics& metrics) {
    return widgets::appFont(metrics.face, units.font(metrics.fontSize), metrics.letterSpacing);
}

}  // namespace

char32_t contentTabGlyph(model::ContentType type) {
    switch (type) {
        case model::ContentType::style:
            return 0xE803;
        case model::ContentType::voice:
            return 0xE804;
        case model::ContentType::multipad:
            return 0xE801;
        case model::ContentType::song:
            return 0xE800;
        case model::ContentType::pack:
            break;
    }
    throw std::invalid_argument("invalid type");
}

QString contentTypeName(model::ContentType type) {
    return QString::fromStdString(model::toString(type)).section('.', 1);
}

IconTabButton::IconTabButton(IconTab tab, const IconTabMetrics& metrics, QWidget* parent)
    : QAbstractButton(parent), tab_(std::move(tab)), metrics_(metrics) {
    setObjectName(tab_.objectName);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

QString IconTabButton::label() const {
    return tab_.label(widgets::textsOf(this));
}

QSize IconTabButton::sizeHint() const {
    const Units units = Units::of(this);
    const int text = QFontMetrics(tabFont(units, metrics_)).horizontalAdvance(label());
    const double icon = tab_.glyph ? metrics_.iconSize + metrics_.iconToLabel : 0;
    return {units.px(2 * metrics_.inset + icon) + text, units.px(metrics_.height)};
}

void IconTabButton::paintEvent(QPaintEvent*) {
    // A tab that the row's edge cuts fades out towards that edge, which shows that the row
    // scrolls on: it is drawn aside and the fade taken out of it.
    const auto [from, to] = shownSpan();
    if (from <= 0 && to >= width()) {
        QPainter painter(this);
        paintTab(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintTab(painter);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        const double fade = Units::of(this).length(kEdgeFade);
        const auto faded = [&](double clear, double solid) {
            QLinearGradient gradient(clear, 0, solid, 0);
            gradient.setColorAt(0, Qt::transparent);
            gradient.setColorAt(1, Qt::black);
            painter.fillRect(QRectF(std::min(clear, solid), 0, fade, height()), gradient);
        };
        if (to < width()) {
            faded(to, to - fade);
            painter.fillRect(QRectF(to, 0, width() - to, height()), Qt::transparent);
        }
        if (from > 0) {
            faded(from, from + fade);
            painter.fillRect(QRectF(0, 0, from, height()), Qt::transparent);
        }
    }
    QPainter(this).drawImage(QPoint(), image);
}

void IconTabButton::paintTab(QPainter& painter) const {
    const Units units = Units::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = widgets::drovikColors().tabLabelColor();
    if (!isChecked()) ink.setAlphaF(ink.alphaF() * 0.5);
    double left = units.length(metrics_.inset);
    if (tab_.glyph) {
        const double icon = units.length(metrics_.iconSize);
        widgets::paintGlyph(painter, metrics_.iconFont, tab_.glyph,
                            QRectF(left, (height() - icon) / 2, icon, icon), ink);
        left += icon + units.length(metrics_.iconToLabel);
    }
    painter.setFont(tabFont(units, metrics_));
    painter.setPen(ink);
    painter.drawText(QRectF(left, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, label());
    if (isChecked()) {
        const double line = units.length(2);
        painter.fillRect(QRectF(0, height() - line, width(), line),
                         widgets::drovikColors().tabLabelColor());
    }
}

std::pair<int, int> IconTabButton::shownSpan() const {
    // The tab lies in the row's widget, which scrolls inside the row's viewport.
    const QWidget* viewport = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    if (!viewport) return {0, width()};
    const int left = mapTo(viewport, QPoint()).x();
    return {std::max(0, -left), std::min(width(), viewport->width() - left)};
}

IconTabRow::IconTabRow(const QString& name, std::vector<IconTab> tabs,
                       std::function<void(int)> onTapped, IconTabMetrics metrics, QWidget* parent)
    : QScrollArea(parent), metrics_(metrics), designInset_(metrics.inset), onTapped_(std::move(onTapped)) {
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    for (auto& tab : tabs) {
        auto* button = new IconTabButton(std::move(tab), metrics_, row);
        const int index = static_cast<int>(buttons_.size());
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            // A checkable button unchecks itself on a second tap: the row says what is chosen.
            setCurrent(index);
            if (onTapped_) onTapped_(index);
        });
        rowLayout->addWidget(button);
        buttons_.push_back(button);
    }
    setWidget(row);
    row->setAutoFillBackground(false);  // the owner's fill shows through
    // The fades follow the row as it scrolls.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, row, qOverload<>(&QWidget::update));
    setCurrent(0);
}

void IconTabRow::setCurrent(int index) {
    if (index < 0 || index >= count()) return;
    current_ = index;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(static_cast<int>(i) == index);
    ensureWidgetVisible(buttons_[static_cast<std::size_t>(index)], 0, 0);
}

void IconTabRow::layOut() {
    QWidget* row = widget();
    const Units units = Units::of(this);
    row->layout()->setContentsMargins(units.px(metrics_.start), 0, 0, 0);
    metrics_.inset = designInset_;
    // Where the row's edge cuts a tab, enough of its label shows to tell that the row goes on
    // (a fade's length): the tabs before it narrow their insets, down to half, to make room.
    const double room = viewport()->width() - units.length(metrics_.start);
    const double inset = units.length(designInset_);
    double bare = 0;  // the tabs before the cut, without their insets
    for (std::size_t cut = 0; cut < buttons_.size() && room > 0; ++cut) {
        const double label = buttons_[cut]->sizeHint().width() - 2 * inset;
        if (bare + 2 * inset * static_cast<double>(cut) + inset + units.length(kEdgeFade) <= room) {
            bare += label;
            if (bare + 2 * inset * static_cast<double>(cut + 1) <= room) continue;
            break;  // this tab is cut, with its fade in view
        }
        // This tab shows too little: insets that bring its fade into view.
        const double fitting = (room - units.length(kEdgeFade) - bare) / static_cast<double>(2 * cut + 1);
        metrics_.inset = std::max(designInset_ / 2, fitting / units.length(1));
        break;
    }
    for (auto* button : buttons_) button->updateGeometry();
    row->layout()->invalidate();
    row->resize(row->layout()->sizeHint().width(), units.px(metrics_.height));
    ensureWidgetVisible(buttons_[static_cast<std::size_t>(current_)], 0, 0);
}

void IconTabRow::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layOut();
}

}  // namespace app::compact
