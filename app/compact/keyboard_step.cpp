/*
 * Shows the saved keyboard as step 1/4, with a NEXT button that goes on to the categories or, when
 * nothing is saved, opens the connection sheet. Each report about the connected instrument starts
 * a new asynchronous read: read() clears the page down to a spinner, and showSaved() rebuilds the
 * tile from the result. The reads are numbered, so a late result of an older one is dropped. Apart
 * from that, painting the page can schedule the sheet to open by itself, controlled by
 * sheetToOpen_ and sheetScheduled_.
 */
#include "app/compact/keyboard_step.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include "app/compact/app_bar.h"
#include "app/compact/connection_sheet.h"
#include "app/compact/contents_bar.h"
#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/compact/units.h"
#include "app/desktop/first_launch_keyboard.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/connecting_page.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

namespace {

constexpr QRgb kStepBackground = 0xFF131418;
constexpr double kKeyboardTileWidth = 328;
constexpr double kKeyboardTileHeight = 212;
constexpr double kBodyMargin = 36;
constexpr double kNextHeight = 83;
// The shadow is part of the NEXT widget, which is therefore 83 + 12 = 95 units high, with the
// white panel in the lower 83.
constexpr double kStepShadow = 12;

// The saved keyboard: the model's picture over its label, and the frame of the connection type
// while it is the connected keyboard.
class StepKeyboardTile : public QWidget {
public:
    StepKeyboardTile(model::SelectedInstrument saved, std::optional<model::ConnectType> type, QWidget* parent)
        : QWidget(parent), saved_(std::move(saved)), type_(type) {
        setObjectName("compact.keyboardStep.tile");
        setProperty("label", label());
        // Empty without a connection; any type other than usb is reported as "wifi".
        setProperty("frame", !type_ ? QString() : *type_ == model::ConnectType::usb ? QStringLiteral("usb")
                                                                                     : QStringLiteral("wifi"));
    }
    QString label() const {
        model::MyKeyboardItem item;
        item.instrument = saved_.instrument;
        item.serialNumber = saved_.serialNumber;
        return widgets::keyboardTileName(QString(), item);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Units units = Units::of(this);
        const QSizeF picture(units.length(300), units.length(150));
        const double labelHeight = units.length(24);
        // Picture, gap and label are centred as one block: 150 + 12 + 24 = 186 of the tile's 212
        // units, which leaves 13 above and below.
        const double top = (height() - picture.height() - units.length(12) - labelHeight) / 2;
        const QRectF box((width() - picture.width()) / 2, top, picture.width(), picture.height());
        widgets::paintAsset(painter, model::info(saved_.instrument).imageAsset, box, QColor(Qt::white),
                            widgets::Fit::cover);
        painter.setPen(Qt::white);
        painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(16), 1.0));
        painter.drawText(QRectF(0, box.bottom() + units.length(12), width(), labelHeight), Qt::AlignCenter,
                         label());
        // Painted last and over the whole tile, so the frame lies on top of the picture and the
        // label.
        if (type_) widgets::paintAsset(painter, widgets::framePicture(*type_), QRectF(rect()));
    }

private:
    model::SelectedInstrument saved_;
    std::optional<model::ConnectType> type_;
};

}  // namespace

// --- NEXT ----------------------------------------------------------------------------------------

KeyboardStepNext::KeyboardStepNext(QWidget* parent) : QAbstractButton(parent) {
    setObjectName("compact.keyboardStep.next");
    setCursor(Qt::PointingHandCursor);
}

// Changes only the look. At 0.5 the button still takes clicks, which pressNext() needs to open the
// sheet when no keyboard is saved.
void KeyboardStepNext::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void KeyboardStepNext::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    const Units units = Units::of(this);
    const double shadow = units.length(kStepShadow);
    const double radius = units.radius(8);
    // The soft shadow fades upwards from the panel's top edge.
    QLinearGradient fade(0, 0, 0, shadow);
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(1, QColor(0, 0, 0, 90));
    painter.fillRect(QRectF(0, 0, width(), shadow), fade);
    const QRectF panel(0, shadow, width(), height() - shadow);
    QPainterPath path;
    // The shape reaches one radius below the panel and the clip cuts that part off, so only the
    // upper corners come out round and the lower edge stays straight.
    path.addRoundedRect(panel.adjusted(0, 0, 0, radius), radius, radius);
    painter.setClipRect(panel);
    painter.fillPath(path, Qt::white);
    painter.setClipping(false);
    painter.setPen(Qt::black);
    painter.setFont(widgets::appFont(widgets::FontFace::bold, units.font(16), 1.92));
    painter.drawText(panel, Qt::AlignCenter, widgets::textsOf(this).next());
}

void KeyboardStepNext::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) update();
    QAbstractButton::changeEvent(event);
}

// --- the step ------------------------------------------------------------------------------------

KeyboardStepPage::KeyboardStepPage(services::ProviderContainer& container, services::ConnectingService& service)
    : container_(container), service_(service), loadingSpinner_(new widgets::Spinner(36, 4, this)),
      next_(new KeyboardStepNext(this)) {
    setObjectName("compact.keyboardStep");
    connectingPage_ = std::make_shared<widgets::WidgetConnectingPage>(this);
    loadingSpinner_->setObjectName("compact.keyboardStep.loading");
    static_cast<widgets::Spinner*>(loadingSpinner_)->setColor(Qt::white);
    makeBar();
    connect(next_, &QAbstractButton::clicked, this, [this] { pressNext(); });
    connected_ = container_.listen(services::connectedInstrumentProvider,
                                   [this](const std::optional<model::ConnectedInstrument>&) {
                                       // A hidden step doesn't bind, since showEvent() does so
                                       // when it comes on view. The saved keyboard is read again
                                       // either way.
                                       if (isVisible()) bind();
                                       read();
                                   });
    read();
}

KeyboardStepPage::~KeyboardStepPage() = default;

void KeyboardStepPage::makeBar() {
    delete bar_;
    AppBarOptions options;
    options.title = widgets::textsOf(this).yourKeyboard();
    options.back = AppBarBack::chevron;
    options.right = AppBarRight::stepLabel;
    options.stepLabel = QStringLiteral("1/4");
    options.look = AppBarLook::firstLaunch;
    bar_ = CommonMobileWidgets::commonAppBar(container_, std::move(options));
    bar_->setParent(this);
    bar_->setVisible(!loading_);
    layoutParts();
}

void KeyboardStepPage::bind() { service_.setupProvidersForBuild(connectingPage_, container_); }

// Each call takes the next number. If read 4 is still waiting when read 5 starts, its result finds
// reads_ at 5 and is ignored. loading_ is set before showSaved(), which takes the visibility of
// the parts from it.
void KeyboardStepPage::read() {
    const int reading = ++reads_;
    loading_ = true;
    showSaved(std::nullopt);
    // The page may be destroyed during the wait, so the task holds a QPointer, which is then null,
    // and not a bare this.
    services::detach(services::launch([page = QPointer<KeyboardStepPage>(this), reading]() -> services::Task<> {
        auto saved = desktop::getSavedInstrument();
        auto found = co_await saved;
        // Only the latest read shows what it found.
        if (page && page->reads_ == reading) {
            page->loading_ = false;
            page->showSaved(std::move(found));
        }
    }));
}

// An empty value has two meanings, told apart by loading_: while loading, only the spinner shows;
// afterwards it means no saved keyboard, with no tile and NEXT at half opacity.
void KeyboardStepPage::showSaved(std::optional<model::SelectedInstrument> saved) {
    saved_ = std::move(saved);
    delete tile_;
    // Cleared at once because layoutParts() tests tile_ and would otherwise reach the deleted
    // widget.
    tile_ = nullptr;
    loadingSpinner_->setVisible(loading_);
    if (bar_) bar_->setVisible(!loading_);
    next_->setVisible(!loading_);
    next_->setOpacity(saved_ ? 1.0 : 0.5);
    if (saved_) {
        const auto& connected = container_.read(services::connectedInstrumentProvider);
        std::optional<model::ConnectType> type;
        // The saved keyboard gets a frame only if both the instrument and the serial number are
        // those of the connected one; otherwise type stays empty.
        if (connected && saved_->compare(connected->instrument, connected->serialNumber))
            type = connected->connectType;
        tile_ = new StepKeyboardTile(*saved_, type, this);
        tile_->show();
    }
    layoutParts();
}

void KeyboardStepPage::layoutParts() {
    const Units units = Units::of(this);
    if (bar_)
        bar_->setGeometry(0, 0, width(),
                          statusBarInset() +
                              units.px(CompactAppBar::heightOf(AppBarRows::none, AppBarLook::firstLaunch, false)));
    // QRect::bottom() is the last row inside the rectangle, so one more gives the first row below
    // the bar.
    const int barBottom = bar_ ? bar_->geometry().bottom() + 1 : 0;
    if (tile_)
        tile_->setGeometry((width() - units.px(kKeyboardTileWidth)) / 2, barBottom + units.px(kBodyMargin),
                           units.px(kKeyboardTileWidth), units.px(kKeyboardTileHeight));
    const int nextHeight = units.px(kNextHeight + kStepShadow);
    next_->setGeometry(0, height() - nextHeight, width(), nextHeight);
    const int spinner = loadingSpinner_->sizeHint().width();
    loadingSpinner_->setGeometry((width() - spinner) / 2, (height() - spinner) / 2, spinner, spinner);
}

// With a saved keyboard the step moves on, without one it stays and offers the sheet. A connection
// made from there comes back through the listener, which reads again.
void KeyboardStepPage::pressNext() {
    if (loading_) return;
    if (!saved_) {
        openSheet();
        return;
    }
    if (auto* stack = PageStack::nearest(this))
        stack->push(makeScreen(Screen::categories, container_), RouteKind::slideIn);
}

widgets::DialogHandle KeyboardStepPage::openSheet() {
    return showConnectionSheet(this, container_, kConnectionSheetHeight, ConnectionLook::firstLaunch);
}

void KeyboardStepPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor::fromRgba(kStepBackground));
    // Paints can come many times before the timer fires; sheetScheduled_ keeps them from queuing a
    // second one. The background is filled before this return.
    if (!sheetToOpen_ || sheetScheduled_) return;
    // Right after the first paint; a step that is no longer on view by then opens none and keeps
    // the sheet to open.
    sheetScheduled_ = true;
    // Opening waits for the event loop, outside the paint itself. With this as the timer's
    // context, nothing runs if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the checks, so that after an early return the next paint can schedule
        // another try.
        sheetScheduled_ = false;
        const auto* stack = PageStack::nearest(this);
        if (!sheetToOpen_ || !isVisible() || (stack && stack->top() != this)) return;
        // From here on, later paints schedule nothing, so the sheet opens by itself once for each
        // time the flag is set.
        sheetToOpen_ = false;
        sheet_ = openSheet();
    });
}

void KeyboardStepPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The connecting service reports over this step while it shows.
    bind();
}

void KeyboardStepPage::resizeEvent(QResizeEvent*) { layoutParts(); }

void KeyboardStepPage::changeEvent(QEvent* event) {
    // The bar holds its title as a finished string and is rebuilt; NEXT repaints itself on its own
    // language event.
    if (event->type() == QEvent::LanguageChange) makeBar();
    QWidget::changeEvent(event);
}

}  // namespace app::compact
