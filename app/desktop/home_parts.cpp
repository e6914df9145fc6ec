/*
 * Supplies small building blocks for pages: boxes, tinted pictures, divider lines, a switch, and
 * helpers that restyle existing widgets. Colours are not stored: the painted widgets ask for them
 * at each paint, while a line edit's style sheet is rebuilt whenever the colour mode changes.
 * Texts are kept current by an event filter that runs the caller's function again. Both kinds of
 * follower are tied to the life of the widget they serve.
 */
#include "app/desktop/home_parts.h"

#include <QEvent>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QScrollBar>
#include <QPainter>

#include "app/widgets/drovik_colors.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::desktop {

namespace {


// The followed widget is its parent, so Qt deletes the filter with it and callers keep no handle.
class TextFollower : public QObject {
public:
    TextFollower(QWidget* widget, std::function<void(const l10n::L10n&)> apply)
        : QObject(widget), widget_(widget), apply_(std::move(apply)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polish arrives before the widget is first shown, so texts set during construction are
        // read again once it has its place in the widget tree.
        if (watched == widget_ &&
            (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange)) {
            apply_(widgets::textsOf(widget_));
        }
        // False lets the widget still handle the event itself.
        return false;
    }

private:
    QWidget* widget_;
    std::function<void(const l10n::L10n&)> apply_;
};

}  // namespace

void followTexts(QWidget* widget, std::function<void(const l10n::L10n&)> apply) {
    // This call must precede the move below, which hands `apply` over to the follower.
    apply(widgets::textsOf(widget));
    new TextFollower(widget, std::move(apply));
}

FilledBox::FilledBox(std::function<QColor()> colour, QWidget* parent)
    : QWidget(parent), colour_(std::move(colour)) {}

void FilledBox::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), colour_()); }

AssetPicture::AssetPicture(const char* asset, std::function<QColor()> tint, QWidget* parent)
    : QWidget(parent), asset_(asset), tint_(std::move(tint)) {}

void AssetPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    widgets::paintAsset(painter, asset_, QRectF(rect()), tint_());
}

void followColours(services::ProviderContainer& container, QLineEdit* edit, bool border) {
    const auto apply = [edit, border] {
        const auto& colours = widgets::drovikColors();
        edit->setStyleSheet(
            QString("QLineEdit { background: transparent; color: %1; border: %2; border-radius: 4px; }")
                .arg(colours.textColor().name(QColor::HexArgb),
                     border ? "1px solid " + colours.dividerColor().name(QColor::HexArgb) : QString("none")));
        QPalette palette = edit->palette();
        QColor hint = colours.textColor();
        hint.setAlphaF(0.5);
        palette.setColor(QPalette::PlaceholderText, hint);
        edit->setPalette(palette);
    };
    apply();
    // `apply` holds a raw pointer to the edit, so the container must stop calling it once the edit
    // is destroyed. Shared ownership keeps the subscription reachable from that handler after this
    // function returns.
    auto subscription = std::make_shared<services::Subscription>(
        container.listen(widgets::colorModeNotifierProvider, [apply](const auto&) { apply(); }));
    // The subscription ends with the edit.
    QObject::connect(edit, &QObject::destroyed, [subscription] { subscription->cancel(); });
}

void thinScrollBars(QAbstractScrollArea* area) {
    area->verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 128); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
}

// The orientation is that of the line: a vertical one is 1 pixel wide and its height is left to
// the layout.
QWidget* homeDivider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new FilledBox([] { return widgets::drovikColors().dividerColor(); }, parent);
    if (orientation == Qt::Vertical) {
        line->setFixedWidth(1);
    } else {
        line->setFixedHeight(1);
    }
    return line;
}

ToggleSwitch::ToggleSwitch(bool on, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setChecked(on);
    setFixedSize(51, 31);
    setCursor(Qt::PointingHandCursor);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor::fromRgba(kBlue) : widgets::drovikColors().switchTrackColor());
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double d = height() - 4;
    // At 51 by 31 the knob is 27 across, so its left edge is at 2 when off and 51 - 2 - 27 = 22
    // when on, leaving a 2 pixel margin either way.
    const double x = isChecked() ? width() - 2 - d : 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, 2, d, d));
}

}  // namespace app::desktop
