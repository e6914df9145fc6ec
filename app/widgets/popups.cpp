#include "app/widgets/popups.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTextLayout>
#include <QTimerEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/services/clock.h"
#include "app/services/keyboard_selection.h"
#include "app/services/network_connecting_check.h"
#include "app/services/recommend_style.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/painted_items.h"
#include "engine/main_thread.h"

namespace app::widgets {

l10n::L10n textsOf(const QObject* context) {
    if (auto texts = l10n::L10n::of(context)) return *texts;
    return l10n::L10nEn();
}

TextSource fixedText(QString text) {
    return [text = std::move(text)](const l10n::L10n&) { return text; };
}

TextSource keyText(l10n::Key key) {
    return [key](const l10n::L10n& texts) { return texts.text(key); };
}

void showRecommendFailure(ParagraphText& message, QWidget& frame, RecommendStyleResult result) {
    const std::optional<l10n::Key> text = services::recommendFailureText(result);
    if (text) message.setText(keyText(*text));
    frame.setVisible(text.has_value());
}

// --- card ------------------------------------------------------------------------------------

namespace {

constexpr int kCardRadius = 24;
constexpr int kCardInset = 24;
constexpr int kShadowBlur = 24;
constexpr int kShadowOffsetY = 12;

}  // namespace

ModalCard::ModalCard(int width, int height, bool shadow, QWidget* parent)
    : QWidget(parent), shadow_(shadow), column_(new QVBoxLayout(this)) {
    const QMargins margins = shadowMargins();
    column_->setContentsMargins(margins + QMargins(kCardInset, kCardInset, kCardInset, kCardInset));
    column_->setSpacing(0);
    column_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    setCardWidth(width);
    if (height > 0) setFixedHeight(height + margins.top() + margins.bottom());
    setAttribute(Qt::WA_TranslucentBackground);
}

void ModalCard::setCardWidth(int width) {
    const QMargins margins = shadowMargins();
    setFixedWidth(width + margins.left() + margins.right());
}

QMargins ModalCard::shadowMargins() const {
    if (!shadow_) return {};
    return {kShadowBlur, kShadowBlur - kShadowOffsetY, kShadowBlur, kShadowBlur + kShadowOffsetY};
}

QRect ModalCard::cardRect() const {
    return rect().marginsRemoved(shadowMargins());
}

void ModalCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    painter.setPen(Qt::NoPen);
    if (shadow_) {
        // A blur of 24 drawn as rings of falling strength around the card moved down by 12: the
        // rings add up to the shadow's colour at the card's edge and fade out over the blur.
        const QColor shadow = QColor::fromRgba(DrovikColors::popupShadow);
        constexpr int kRings = 12;
        const QRectF base = card.translated(0, kShadowOffsetY);
        for (int ring = kRings; ring >= 1; --ring) {
            const double spread = kShadowBlur / 2.0 * ring / kRings;
            QColor step = shadow;
            step.setAlphaF(shadow.alphaF() / kRings);
            painter.setBrush(step);
            painter.drawRoundedRect(base.adjusted(-spread, -spread, spread, spread),
                                    kCardRadius + spread, kCardRadius + spread);
        }
    }
    painter.setBrush(drovikColors().contentsModal());
    painter.drawRoundedRect(card, kCardRadius, kCardRadius);
}

void ModalCard::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!cardRect().contains(event->position().toPoint()) && onOutside_) onOutside_();
}

// --- paragraph -------------------------------------------------------------------------------

ParagraphText::ParagraphText(TextSource text, QFont font, ColorSource color, int width,
                             int maxLines, double lineHeight, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), color_(std::move(color)), maxLines_(maxLines),
      lineHeight_(lineHeight) {
    setFont(font);
    if (width > 0) setFixedWidth(width);
    fitsText_ = width <= 0;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ParagraphText::text() const {
    return text_(textsOf(this));
}

void ParagraphText::setText(TextSource text) {
    text_ = std::move(text);
    updateGeometry();
    update();
}

QFont ParagraphText::shownFont() const {
    if (fitsText_) return font();
    static const QRegularExpression kWordBreaks(QStringLiteral("[ \\n\\x{2028}]"));
    QString widest;
    const QFontMetricsF metrics(font());
    for (const QString& word : text().split(kWordBreaks, Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > metrics.horizontalAdvance(widest)) widest = word;
    }
    return fitFont(font(), widest, width(), smallestFit(font()));
}

double ParagraphText::lineStep() const {
    // A shrunk word keeps the full line's height, so that it stays level with what stands beside it.
    if (lineHeight_ > 0) return lineHeight_ * font().pixelSize();
    return QFontMetricsF(font()).height();
}

std::vector<ParagraphText::Line> ParagraphText::layoutLines() const {
    std::vector<Line> lines;
    QString whole = text();
    whole.replace(QLatin1Char('\n'), QChar::LineSeparator);
    if (whole.isEmpty()) return lines;
    if (fitsText_) {
        whole.remove(QChar::LineSeparator);
        lines.push_back({whole, 0});
        return lines;
    }
    const QFont shown = shownFont();
    QTextLayout layout(whole, shown);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        QString part = whole.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        // The blank where a line wraps hangs past its end and does not move the line aside.
        if (line.textStart() + line.textLength() < whole.size()) {
            while (part.endsWith(QLatin1Char(' '))) part.chop(1);
        }
        if (maxLines_ > 0 && static_cast<int>(lines.size()) == maxLines_ - 1) {
            // The last line that shows takes the rest of the text and ends in an ellipsis where
            // it is cut.
            QString rest = whole.mid(line.textStart());
            const bool more = layout.createLine().isValid();
            if (more || rest.contains(QChar::LineSeparator)) {
                rest.replace(QChar::LineSeparator, QLatin1Char(' '));
                const QFontMetricsF metrics(shown);
                const QChar ellipsis(0x2026);
                QString cut = metrics.elidedText(rest, Qt::ElideRight, width());
                if (!cut.endsWith(ellipsis)) {
                    // The rest fits but a line break cuts it: the line itself takes the mark.
                    cut = part;
                    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + ellipsis) > width()) cut.chop(1);
                    cut += ellipsis;
                }
                part = cut;
            }
            lines.push_back({part, y});
            break;
        }
        lines.push_back({part, y});
        y += lineStep();
    }
    layout.endLayout();
    return lines;
}

QStringList ParagraphText::shownLines() const {
    QStringList shown;
    for (const Line& line : layoutLines()) shown << line.text;
    return shown;
}

QSize ParagraphText::sizeHint() const {
    if (fitsText_) {
        return {static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1,
                static_cast<int>(std::ceil(lineStep()))};
    }
    const auto lines = layoutLines();
    // A paragraph that may narrow (a narrow window) prefers its widest.
    const int preferred = maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : width();
    return {preferred, static_cast<int>(std::ceil(lineStep() * static_cast<double>(lines.size())))};
}

void ParagraphText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(shownFont());
    painter.setPen(color_());
    const double step = lineStep();
    const auto lines = layoutLines();
    // Marks stacked over capitals (Vietnamese) can reach above the first line's box, and so
    // above the widget: the room the widget has below its lines moves them down that far.
    double down = 0;
    if (!lines.empty()) {
        const QFontMetricsF metrics(painter.font());
        const double inkTop = (step - metrics.height()) / 2 + metrics.ascent() +
                              metrics.tightBoundingRect(lines.front().text).top();
        const double spare = height() - step * static_cast<double>(lines.size());
        down = std::clamp(-inkTop, 0.0, std::max(0.0, spare));
    }
    for (const Line& line : lines) {
        const QRectF box(0, line.y + down, width(), step);
        // Unclipped: those marks reach past the line's box.
        painter.drawText(box, static_cast<int>(alignment_ | Qt::AlignVCenter | Qt::TextDontClip), line.text);
    }
}

void ParagraphText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A paragraph that narrows (a narrow window) may take more lines: its height follows.
    if (!fitsText_ && event->oldSize().width() != width() && sizeHint().height() != height()) updateGeometry();
}

void ParagraphText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

// --- buttons ---------------------------------------------------------------------------------

CardButton::CardButton(TextSource label, CardButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), label_(std::move(label)), style_(std::move(style)) {
    setFixedSize(style_.size);
    setFont(style_.font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QString CardButton::label() const {
    return label_(textsOf(this));
}

void CardButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A refused button fades as a whole; a faded label alone on a light fill read as enabled.
    if (!isEnabled()) painter.setOpacity(0.38);
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setBrush(style_.fill());
    if (style_.border) {
        painter.setPen(QPen(style_.border(), 0.5));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(box, style_.radius, style_.radius);
    painter.setFont(font());
    painter.setPen(style_.label());
    painter.drawText(rect(), Qt::AlignCenter, label());
}

CardButton* cancelButton(QWidget* parent) {
    auto* button = new CardButton(keyText(l10n::Key::cansel),
                                  {QSize(103, 48), [] { return drovikColors().listBorderColor(); },
                                   [] { return drovikColors().cancelButtonBorderColor(); },
                                   [] { return drovikColors().tabLabelColor(); },
                                   appFont(FontFace::regular, 14)},
                                  parent);
    button->setObjectName("popup.cancel");
    return button;
}

QWidget* cancelOkRow(CardButton* cancel, CardButton* ok) {
    auto* row = new QWidget;
    row->setObjectName("popup.buttons");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cancel);
    layout->addStretch();
    layout->addWidget(ok);
    row->setFixedWidth(252);
    return row;
}

namespace {

class AssetPicture : public QWidget {
public:
    AssetPicture(std::string_view asset, ColorSource tint) : asset_(asset), tint_(std::move(tint)) {
        setFixedSize(64, 64);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintAsset(painter, asset_, rect(),
                   tint_ ? std::optional<QColor>(tint_()) : std::nullopt);
    }

private:
    std::string_view asset_;
    ColorSource tint_;
};

}  // namespace

QWidget* alertPicture() {
    auto* picture = new AssetPicture("assets/images/alert.svg", [] { return drovikColors().alertIconColor(); });
    picture->setObjectName("popup.picture");
    return picture;
}

QWidget* picture(std::string_view asset) {
    auto* shown = new AssetPicture(asset, nullptr);
    shown->setObjectName("popup.picture");
    return shown;
}

// --- information and alert -------------------------------------------------------------------

namespace {

ColorSource tabTextColor() {
    return [] { return drovikColors().tabLabelColor(); };
}

// Opens the card as a dismissible pop-up: a click outside it or Escape closes it with nothing.
DialogHandle showCard(QWidget* context, ModalCard* card, const QString& name) {
    DialogOptions options;
    options.objectName = "dialog." + name;
    options.awaitsAnswer = true;
    const DialogHandle handle = showDialog(context, card, options);
    // Without a window the card is gone already.
    if (handle.isOpen()) card->setOutsideClick([handle] { handle.close(); });
    return handle;
}

void addGap(QVBoxLayout* column, int gap) {
    column->addSpacing(gap);
}

}  // namespace

InformationPopupOptions destructiveOptions(const l10n::L10n& texts, std::optional<QString> subMessage) {
    return {std::move(subMessage), texts.delete_(), QColor::fromRgba(DrovikColors::destructiveRed),
            QColor::fromRgba(DrovikColors::white)};
}

bool informationResult(const QVariant& closedWith) {
    return closedWith.isValid() && closedWith.toBool();
}

services::Task<bool> showInformationPopup(QWidget* context, QString message,
                                          InformationPopupOptions options) {
    auto* card = new ModalCard(300);
    card->setObjectName("popup.information");
    auto* column = card->column();
    column->addWidget(alertPicture(), 0, Qt::AlignHCenter);
    addGap(column, 16);
    auto* text = new ParagraphText(fixedText(message), appFont(FontFace::regular, 21, 2.4), tabTextColor(), 252);
    text->setObjectName("popup.message");
    column->addWidget(text, 0, Qt::AlignHCenter);
    addGap(column, 16);
    if (options.subMessage) {
        auto* sub = new ParagraphText(fixedText(*options.subMessage), appFont(FontFace::regular, 14),
                                      tabTextColor(), 252, 5);
        sub->setObjectName("popup.subMessage");
        column->addWidget(sub, 0, Qt::AlignHCenter);
        addGap(column, 16);
    }
    auto* cancel = cancelButton();
    const auto okFill = options.okBackgroundColor;
    const auto okLabel = options.okTextColor;
    auto* ok = new CardButton(options.okText ? fixedText(*options.okText) : keyText(l10n::Key::ok),
                              {QSize(133, 48),
                               [okFill] { return okFill ? *okFill : drovikColors().okButtonColor(); },
                               nullptr,
                               [okLabel] { return okLabel ? *okLabel : drovikColors().okButtonTextColor(); },
                               appFont(FontFace::bold, 14)});
    ok->setObjectName("popup.ok");
    column->addWidget(cancelOkRow(cancel, ok), 0, Qt::AlignHCenter);

    const DialogHandle handle = showCard(context, card, "information");
    if (!handle.isOpen()) co_return false;
    QObject::connect(ok, &QAbstractButton::clicked, [handle] { handle.close(true); });
    QObject::connect(cancel, &QAbstractButton::clicked, [handle] { handle.close(false); });
    co_return informationResult(co_await handle.closed());
}

// Between the unanswered words and the sides of what holds them, as wide as a wide pane leaves.
constexpr int kWordsSideMargin = 20;

QWidget* unansweredWords(const QString& name, int width) {
    auto* words = new QWidget;
    words->setObjectName(name);
    auto* column = new QVBoxLayout(words);
    // The sides of the words' holder keep a margin, so that a narrow pane (the bell's list at
    // 600 px) narrows the words rather than taking them to its edges.
    column->setContentsMargins(kWordsSideMargin, 0, kWordsSideMargin, 0);
    column->setSpacing(16);
    column->addStretch();
    const auto alert = services::networkAlertFor(std::nullopt);
    const auto ink = [] { return drovikColors().textColor(); };
    for (const auto& [key, font] : {std::pair{alert.mainMessage, appFont(FontFace::regular, 20, 2)},
                                    std::pair{alert.subMessage, appFont(FontFace::regular, 14, 1.4)}}) {
        auto* text = new ParagraphText(keyText(key), font, ink, width);
        text->setAlignment(Qt::AlignHCenter);
        // At most `width`: a narrow window narrows the words rather than widening its page.
        text->setMinimumWidth(1);
        text->setMaximumWidth(width);
        text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        column->addWidget(text, 0, Qt::AlignCenter);
    }
    column->addStretch();
    return words;
}

services::Task<bool> showAlertPopup(QWidget* context, AlertPopupOptions options) {
    return showAlertPopup(context, std::move(options), AlertCauseWatch());
}

AlertCauseWatch untilKeyboardConnected(services::ProviderContainer& container) {
    return [&container](std::function<void()> close) {
        return container.watch(services::connectedInstrumentProvider, [close = std::move(close)](const auto& keyboard) {
            if (keyboard) close();
        });
    };
}

services::Task<bool> showAlertPopup(QWidget* context, AlertPopupOptions options, AlertCauseWatch closeWhenOver) {
    auto* card = new ModalCard(300);
    card->setObjectName("popup.alert");
    auto* column = card->column();
    column->addWidget(alertPicture(), 0, Qt::AlignHCenter);
    addGap(column, 16);
    if (options.mainMessage) {
        auto* text = new ParagraphText(fixedText(*options.mainMessage),
                                       appFont(FontFace::regular, 21, 2.52), tabTextColor(), 252);
        text->setObjectName("popup.message");
        column->addWidget(text, 0, Qt::AlignHCenter);
    }
    if (options.subMessage) {
        addGap(column, 8);
        auto* sub = new ParagraphText(fixedText(*options.subMessage), appFont(FontFace::regular, 14),
                                      tabTextColor(), 252, 0, 1.43);
        sub->setObjectName("popup.subMessage");
        column->addWidget(sub, 0, Qt::AlignHCenter);
    }
    addGap(column, 16);
    auto* close = new CardButton(keyText(l10n::Key::close),
                                 {QSize(252, 48), [] { return drovikColors().okButtonColor(); }, nullptr,
                                  [] { return drovikColors().okButtonTextColor(); },
                                  appFont(FontFace::bold, 14)});
    close->setObjectName("popup.close");
    column->addWidget(close, 0, Qt::AlignHCenter);

    const DialogHandle handle = showCard(context, card, "alert");
    if (!handle.isOpen()) co_return false;
    QObject::connect(close, &QAbstractButton::clicked, [handle] { handle.close(false); });
    services::Subscription over;
    if (closeWhenOver) {
        // Closed on the next turn: the cause may end inside the close button's own handling.
        over = closeWhenOver([handle, card = QPointer<QWidget>(card)] {
            QTimer::singleShot(0, card, [handle] {
                if (handle.isOpen()) handle.close(false);
            });
        });
    }
    co_await handle.closed();
    co_return false;
}

// --- connecting ------------------------------------------------------------------------------

namespace {

constexpr const char* kWaitingSpot = "connectingVeilSpot";

// Where a widget and its visible children paint text, in its coordinates: each text item's
// box where the painting shows it.
std::vector<QRectF> paintedTextBoxes(QWidget* widget) {
    std::vector<QRectF> boxes;
    for (const PaintedText& text : paintedItems(widget).texts) {
        if (!text.shown.isEmpty()) boxes.push_back(text.shown);
    }
    return boxes;
}

// The free spot nearest `wanted` (in the frame's coordinates) where a box of `size` centred on
// it lies inside `frame`, off `dialog` and off every text; `wanted` itself when there is none.
QPointF spotOffTexts(QPointF wanted, QSizeF size, const QRect& frame, const std::optional<QRect>& dialog,
                     const std::vector<QRectF>& texts) {
    // A little air around the spinner, so that it never touches a letter.
    constexpr double kAir = 6;
    constexpr int kStep = 4;
    const QSizeF room = size + QSizeF(2 * kAir, 2 * kAir);
    const auto freeAt = [&](QPointF centre) {
        const QRectF box(centre - QPointF(room.width(), room.height()) / 2, room);
        if (!QRectF(frame).contains(box)) return false;
        if (dialog && box.intersects(QRectF(*dialog))) return false;
        return std::none_of(texts.begin(), texts.end(), [&](const QRectF& text) { return box.intersects(text); });
    };
    if (freeAt(wanted)) return wanted;
    // Square rings of growing size around the wanted spot; in the first ring with a free spot,
    // the one nearest it.
    const int rings = std::max(frame.width(), frame.height()) / kStep + 1;
    for (int ring = 1; ring <= rings; ++ring) {
        std::optional<QPointF> best;
        double bestDistance = 0;
        for (int dx = -ring; dx <= ring; ++dx) {
            for (int dy = -ring; dy <= ring; ++dy) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                const QPointF at = wanted + QPointF(dx * kStep, dy * kStep);
                const double distance = double(dx) * dx + double(dy) * dy;
                if ((!best || distance < bestDistance) && freeAt(at)) {
                    best = at;
                    bestDistance = distance;
                }
            }
        }
        if (best) return *best;
    }
    return wanted;
}

// A veil's spinner stands where the window has nothing to read: on a page's own waiting
// spinner when one shows (the two turn in step and read as one), else off the dialog open
// beneath it, in the middle of the wider band the dialog leaves below or above it (above a
// bottom sheet), else in the window's middle; and there, or in the band, at the nearest spot
// where it covers no text. It follows pages and dialogs that open or move while it shows.
class WaitingVeil : public QWidget {
public:
    WaitingVeil(const QString& name, const QString& spinnerName) {
        setObjectName(name);
        spinner_ = new Spinner(36, 4, this);
        spinner_->setObjectName(spinnerName);
        timer_ = startTimer(50);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        place();
    }
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() == timer_) place();
    }

private:
    void place() {
        // Reading the window's texts renders it, which may resize the veil first.
        if (placing_) return;
        const QScopedValueRollback placing(placing_, true);
        QWidget* frame = window();
        const QPointF middle = spot(frame);
        const QPointF corner = mapFrom(frame, middle.toPoint()) - QPointF(spinner_->width(), spinner_->height()) / 2;
        if (spinner_->pos() != corner.toPoint()) spinner_->move(corner.toPoint());
    }

    QPointF spot(QWidget* frame) const {
        for (const Spinner* own : frame->findChildren<Spinner*>()) {
            if (own != spinner_ && own->property(kWaitingSpot).toBool() && own->isVisible()) {
                return QRectF(QRect(own->mapTo(frame, QPoint()), own->size())).center();
            }
        }
        QPointF middle = QRectF(frame->rect()).center();
        const auto box = newestDialogBox(this);
        if (box) {
            const int above = box->top();
            const int below = frame->height() - 1 - box->bottom();
            if (std::max(above, below) >= 2 * spinner_->height())
                middle.setY(below >= above ? box->bottom() + 1 + below / 2.0 : above / 2.0);
        }
        return spotOffTexts(middle, QSizeF(spinner_->size()), frame->rect(), box, paintedTextBoxes(frame));
    }

    Spinner* spinner_;
    int timer_;
    bool placing_ = false;
};

}  // namespace

void markConnectingVeilSpot(Spinner* spinner) { spinner->setProperty(kWaitingSpot, true); }

// The work's spinner over its barrier stands where the connecting veil's would: a search held
// at the server must not turn its spinner over the keyboard's name in the middle of the page.
ProgressSpinner::ProgressSpinner(QWidget* context) {
    DialogOptions options;
    options.barrierDismissible = false;
    options.escapeCloses = false;
    options.placement = DialogPlacement::fillWindow;
    options.objectName = QStringLiteral("dialog.progress");
    handle_ = showDialog(context, new WaitingVeil("progress", "spinner"), options);
}

DialogHandle showConnectingDialog(QWidget* context) {
    auto* content = new WaitingVeil("popup.connecting", "popup.connecting.spinner");
    DialogOptions options;
    options.objectName = "dialog.connecting";
    options.barrierColor = QColor::fromRgba(withOpacity(0xFF000000, 0.5));
    options.barrierDismissible = false;
    options.escapeCloses = false;
    options.placement = DialogPlacement::fillWindow;
    options.holdsInputOnly = true;
    return showDialog(context, content, options);
}

// One turn of the flag to on: the dialog it opens, and whether its turn to off came already.
struct ConnectingDialogOwner::Shown {
    DialogHandle handle;
    bool closeRequested = false;
};

ConnectingDialogOwner::ConnectingDialogOwner(QWidget* context) : context_(context) {}

ConnectingDialogOwner::~ConnectingDialogOwner() {
    if (current_) {
        current_->closeRequested = true;
        current_->handle.close();
    }
}

void ConnectingDialogOwner::setConnecting(bool connecting) {
    if (connecting == connecting_) return;
    connecting_ = connecting;
    if (connecting) {
        auto shown = std::make_shared<Shown>();
        current_ = shown;
        QPointer<QWidget> context = context_;
        engine::postToMainThread([shown, context] {
            if (context && !shown->closeRequested) shown->handle = showConnectingDialog(context);
        });
        return;
    }
    auto shown = std::exchange(current_, nullptr);
    services::detach(services::launch([shown]() -> services::Task<> {
        co_await services::delay(kCloseDelay);
        shown->closeRequested = true;
        shown->handle.close();
    }));
}

}  // namespace app::widgets
