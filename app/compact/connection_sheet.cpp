/*
 * Builds the pages of the sheet that connects a keyboard by USB or Wi-Fi, from the choice of road
 * through the list of found keyboards to the outcome. Pages push one another onto the PageStack
 * around them; back pops one page, while closing ends the dialog that holds the stack.
 * ConnectionPage draws and places the shared frame and hands the body to layoutBody and paintBody.
 * The look picks colours and pictures at paint time. The select page's model probes and connects;
 * its Task reports to that page and, for Wi-Fi, to the connecting page as well. Callbacks hold a
 * QPointer, since they may come after their page has gone.
 */
#include "app/compact/connection_sheet.h"

#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "app/compact/page_stack.h"
#include "app/compact/units.h"
#include "app/desktop/phase_animation.h"
#include "app/services/analytics.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

using desktop::ConnectionRoad;
using F = ConnectionFrame;
using Phase = desktop::WifiConnectingPhases::Phase;
using services::Task;
using widgets::drovikColors;

namespace {

// Written as alpha, red, green, blue. colorsOf reads them with QColor::fromRgba, which takes the
// alpha byte too, so the leading FF is what makes them opaque.
constexpr QRgb kFirstLaunchBackground = 0xFF2C2D2F;
constexpr QRgb kFirstLaunchInk = 0xFF131418;

QColor whiteAt(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Asks the palette at each call and keeps nothing, so a changed palette shows with the next paint.
bool paletteDark() { return drovikColors().brightness() == services::Brightness::dark; }

QString controlName(const char* control) { return QStringLiteral("compact.connection.") + control; }

// The colours of a look: the palette's, or the first-launch pages' fixed dark ones.
struct LookColors {
    // colorsOf fills these by position, so a member added or moved here has to be added or moved
    // in both of its lists. As they all have one type, the compiler would not notice two that are
    // swapped.
    QColor background, handle, divider, text, fill, label;
    QColor rowInk, rowFaint;
};

// Makes the set anew at each call, so no widget holds colours of an earlier palette. The
// first-launch branch returns before it touches the palette. Its rowFaint, alpha 61 of 255, is
// about the same 0.24 white as its handle.
LookColors colorsOf(ConnectionLook look) {
    if (look == ConnectionLook::firstLaunch)
        return {QColor::fromRgba(kFirstLaunchBackground), whiteAt(0.24), whiteAt(0.15),
                Qt::white, Qt::white, QColor::fromRgba(kFirstLaunchInk), Qt::white,
                QColor(255, 255, 255, 61)};
    const auto& palette = drovikColors();
    const bool dark = paletteDark();
    return {palette.contentsModal(), palette.dividerColor(), palette.dividerColor(),
            palette.tabLabelColor(), palette.okButtonColor(), palette.okButtonTextColor(),
            dark ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.9),
            dark ? whiteAt(0.24) : QColor::fromRgbF(0, 0, 0, 0.24)};
}

// A picture of the App's artwork, its light variant while the look follows a light palette.
std::string modeAsset(ConnectionLook look, const std::string& stem) {
    // The first-launch look takes the dark picture under any palette. In the menu look with a
    // light palette the stem "connect_usb" gives assets/images/connect_usb_light.svg, otherwise
    // assets/images/connect_usb.svg.
    const bool light = look == ConnectionLook::menu && !paletteDark();
    return "assets/images/" + stem + (light ? "_light.svg" : ".svg");
}

// One outlined row of the found keyboards: the reported model name, centred.
class KeyboardRow : public QAbstractButton {
public:
    KeyboardRow(ConnectionLook look, QString text) : look_(look) {
        setText(std::move(text));
        setCursor(Qt::PointingHandCursor);
    }
    void setChosen(bool chosen) {
        chosen_ = chosen;
        update();
    }
    bool chosen() const { return chosen_; }
    // The paint code uses this both as the pen width and, halved, as the inset of the outline.
    double borderWidth() const { return chosen_ ? 1.5 : 0.5; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto colors = colorsOf(look_);
        const Units units = Units::of(this);
        const double width = borderWidth();
        painter.setPen(QPen(chosen_ ? colors.rowInk : colors.rowFaint, width));
        painter.setBrush(Qt::NoBrush);
        const double radius = units.radius(8);
        // A stroke lies half on each side of its path. Moving the path in by half the width, 0.75
        // for the chosen row's 1.5, keeps the whole line inside the widget, where it is not
        // clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2),
                                radius, radius);
        // The pen may still be the faint one of a row that is not chosen; the name is drawn in
        // full ink either way.
        painter.setPen(colors.rowInk);
        painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(17), 2.04));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    ConnectionLook look_;
    bool chosen_ = false;
};

// The list page's prompt: the choice asked for, wrapped at words in its box, in the look's ink.
class SheetPrompt : public QWidget {
public:
    SheetPrompt(ConnectionLook look, QWidget* parent) : QWidget(parent), look_(look) {
        setObjectName(controlName("prompt"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Looked up at each call, so the layout measures and the paint draws the text of the language
    // in force.
    QString text() const { return widgets::textsOf(this).selectConnectKeyboard(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(colorsOf(look_).text);
        // The widget's own font is the one ConnectionSelectPage::layoutBody fitted to the box.
        // Another font here would no longer match the measured height.
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
    }

private:
    ConnectionLook look_;
};

// The prompt's box: 56 units high, higher only for a text that does not fit it even shrunk.
constexpr double kPromptHeight = 56;
// From the bottom of the prompt's box to the top of the keyboard list, in design units.
constexpr double kPromptGap = 24;

// Runs `then` with the outcome of a CONNECT while `page` is still there; a failure counts as no
// connection.
template <class Page>
void whenAnswered(Page* page, Task<bool> connecting, void (Page::*then)(bool)) {
    // The coroutine holds the page through a QPointer, not a plain pointer: the page can be
    // deleted while the connection is still being made, and the QPointer is then null.
    services::detach(services::launch([page = QPointer<Page>(page), connecting, then]() -> Task<> {
        bool connected = false;
        try {
            // Captures are const inside a lambda that is not mutable, so a local copy is made to
            // be awaited.
            auto answer = connecting;
            connected = co_await answer;
        } catch (const std::exception& error) {
            // `connected` is still false here because the throw came before its assignment, so the
            // page hears of a failure just as it hears of a plain no.
            qWarning() << "the keyboard was not connected:" << error.what();
        }
        // Tested after the wait, not before it, since the wait is when the page can go.
        if (page) (page->*then)(connected);
    }));
}

}  // namespace

// connectionLookOf compares with the same word "firstLaunch"; the two have to change together for
// a look to survive the trip through the screen arguments.
QString connectionLookName(ConnectionLook look) {
    return look == ConnectionLook::firstLaunch ? QStringLiteral("firstLaunch") : QStringLiteral("menu");
}

// Any text other than exactly "firstLaunch" gives the menu look, so an unknown name is not an
// error.
ConnectionLook connectionLookOf(const ScreenArgs& args) {
    return args.value(kConnectionLookArg).toString() == QLatin1String("firstLaunch")
               ? ConnectionLook::firstLaunch
               : ConnectionLook::menu;
}

QColor connectionSheetColor(ConnectionLook look) { return colorsOf(look).background; }

// The popup is detached: this returns without waiting for the user to dismiss it. `context`
// supplies the language and is the widget the popup is shown for.
void showKeyboardNotConnectedAlert(QWidget* context) {
    const auto texts = widgets::textsOf(context);
    services::detach(widgets::showAlertPopup(
        context, {texts.unExpectedError(),
                  texts.errorCode() + " " + QString::number(desktop::kNoAnswerCode)}));
}

// --- the strip button ----------------------------------------------------------------------------

ConnectionStripButton::ConnectionStripButton(ConnectionLook look, l10n::Key label, QWidget* parent)
    : QAbstractButton(parent), look_(look), label_(label) {
    setCursor(Qt::PointingHandCursor);
}

// The button keeps a key, not a text. label() turns it into words when painting, which is why a
// new key or a new language needs no more than a repaint.
void ConnectionStripButton::setLabel(l10n::Key label) {
    label_ = label;
    update();
}

QString ConnectionStripButton::label() const { return widgets::textsOf(this).text(label_); }

// This dims the painting and nothing else. The button stays enabled and still emits clicked, so
// whoever dims it must test in the click handler whether the press counts, as pressConnect() and
// the connecting page's DONE do.
void ConnectionStripButton::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void ConnectionStripButton::setOutlined(bool outlined) {
    outlined_ = outlined;
    update();
}

void ConnectionStripButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so fill, outline and label fade together.
    painter.setOpacity(opacity_);
    const Units units = Units::of(this);
    const auto colors = colorsOf(look_);
    // A strip holds its button 32 in; a bare button is as large as the widget.
    const bool strip = height() > units.length(F::kButton) + 1;
    // The extra pixel in the test above allows for the difference between a height laid out in
    // whole pixels and the exact length, so that a bare button is not taken for a strip and
    // shrunk.
    const QRectF button = strip ? QRectF(rect()).adjusted(units.length(F::kInset), units.length(F::kInset),
                                                          -units.length(F::kInset), -units.length(F::kInset))
                                : QRectF(rect());
    if (outlined_) {
        painter.setPen(QPen(whiteAt(0.24), 1));
        painter.setBrush(Qt::NoBrush);
        // With a pen 1 wide, the path half a pixel in makes the line cover whole pixels along the
        // button's edge.
        painter.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), units.radius(8), units.radius(8));
        painter.setPen(colors.text);
        painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(16), 1.92));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.fill);
        painter.drawRoundedRect(button, units.radius(8), units.radius(8));
        painter.setPen(colors.label);
        painter.setFont(widgets::appFont(widgets::FontFace::bold, units.font(16), 1.92));
    }
    painter.drawText(button, Qt::AlignCenter, label());
}

void ConnectionStripButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) update();
    QAbstractButton::changeEvent(event);
}

// --- the page frame ------------------------------------------------------------------------------

ConnectionPage::ConnectionPage(services::ProviderContainer& container, ConnectionLook look,
                               const QString& name, l10n::Key title, bool back, bool firstLaunchClose)
    : container_(container), look_(look), title_(title) {
    // The name tells the pages apart for lookups by object name; the controls made below bear
    // names that are the same on every page.
    setObjectName(name);
    const auto icon = [this](const char* asset, const char* control, bool tinted) {
        // `asset` is captured as a bare pointer and read at every paint, so it must outlive the
        // button. The string literals passed below do.
        auto* button = new widgets::PaintedButton(
            [this, asset, tinted](QPainter& painter, const QRect& box, bool) {
                // Left empty, the picture keeps its own colours. The tint is read while painting,
                // so a tinted icon follows a change of palette.
                std::optional<QColor> tint;
                if (tinted) tint = textColor();
                widgets::paintAsset(painter, asset, QRectF(box), tint);
            },
            this);
        button->setObjectName(controlName(control));
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    if (back) {
        // The first-launch look shows the arrow in its own colours.
        back_ = icon("assets/images/back.svg", "back", look == ConnectionLook::menu);
        // Goes back one page on the stack that holds this one; outside any stack the press does
        // nothing.
        connect(back_, &QAbstractButton::clicked, this, [this] {
            if (auto* stack = PageStack::nearest(this)) stack->pop();
        });
    }
    // A menu page has the close cross whatever the flag says. The flag matters in the first-launch
    // look, where the connecting page sets it.
    if (look == ConnectionLook::menu || firstLaunchClose) {
        close_ = icon("assets/images/instrument_connect_modal_close.svg", "close", look == ConnectionLook::menu);
        connect(close_, &QAbstractButton::clicked, this, [this] { closeSheet(); });
    }
}

// The 1 added leaves a row of pixels for the upper divider, which paintEvent draws at body.top() -
// 1. resizeEvent, paintEvent and changeEvent all take the body from here, so controls and painting
// agree.
QRect ConnectionPage::bodyRect(const Units& units) const {
    const int top = units.px(F::kHandleStrip + F::kHeader) + 1;
    return QRect(0, top, width(), units.px(F::kBody));
}

// To be called at most once per page: strip_ holds a single button, and resizeEvent places that
// one. Having a strip is also what makes paintEvent draw the lower divider.
ConnectionStripButton* ConnectionPage::addStrip(l10n::Key label) {
    strip_ = new ConnectionStripButton(look_, label, this);
    return strip_;
}

// The defaults do nothing, for pages whose body has no controls to place or nothing to paint.
void ConnectionPage::layoutBody(const Units&, const QRect&) {}
void ConnectionPage::paintBody(QPainter&, const Units&, const QRect&) {}

// Takes over `page` in every case: it goes to the stack or, where there is none, is deleted at
// once. The caller must not touch it afterwards.
void ConnectionPage::push(QWidget* page) {
    if (auto* stack = PageStack::nearest(this)) {
        stack->push(page, RouteKind::slideIn);
    } else {
        delete page;
    }
}

// Closes the dialog with its whole stack of pages, where the back arrow takes off just one.
void ConnectionPage::closeSheet() { widgets::dialogHolding(this).close(); }

QColor ConnectionPage::textColor() const { return colorsOf(look_).text; }
// True while the page is within a stack, that stack still lists it, and the dialog is open. Code
// that runs after a wait asks this first, because a page object can still exist when it has been
// popped or its sheet closed.
bool ConnectionPage::onOpenSheet() const {
    const auto* stack = PageStack::nearest(this);
    return stack && stack->kindOf(this).has_value() && widgets::dialogHolding(this).isOpen();
}

// The first-launch look counts as dark even under a light palette, as its colours are fixed.
bool ConnectionPage::dark() const { return look_ == ConnectionLook::firstLaunch || paletteDark(); }

void ConnectionPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Units units = Units::of(this);
    const auto colors = colorsOf(look_);
    painter.fillRect(rect(), colors.background);
    // The grab handle, 5 below the top of its strip.
    const QSizeF handle(units.length(F::kHandleWidth), units.length(F::kHandleHeight));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.handle);
    // A corner radius of half the height gives the handle fully round ends.
    painter.drawRoundedRect(QRectF(QPointF((width() - handle.width()) / 2, units.length(F::kHandleTop)), handle),
                            handle.height() / 2, handle.height() / 2);
    // The title at half opacity, after the back arrow.
    const int headerTop = units.px(F::kHandleStrip);
    // Without a back arrow the title starts 16 in from the left edge.
    const int titleLeft = back_ ? back_->geometry().right() + units.px(4) : units.px(16);
    // The room for the close cross is left free on the right even on a page without one, so the
    // title has the same right limit on all pages.
    const QRect title(titleLeft, headerTop, width() - titleLeft - units.px(F::kIcon + F::kHeaderRightInset),
                      units.px(F::kHeader));
    painter.setPen(withOpacity(colors.text, 0.5));
    painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(16), 1.92));
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, widgets::textsOf(this).text(title_));
    const QRect body = bodyRect(units);
    // QRect::bottom() is the last row inside the rectangle. With a body of 420 rows from 100, the
    // upper divider is row 99, the body 100 to 519, the lower divider 520, and resizeEvent starts
    // the strip at 521.
    painter.fillRect(QRect(0, body.top() - 1, width(), 1), colors.divider);
    if (strip_) painter.fillRect(QRect(0, body.bottom() + 1, width(), 1), colors.divider);
    // Comes last, so what a page paints lies over the background and the frame.
    paintBody(painter, units, body);
}

// Nothing is placed in the constructors; the controls get their geometry here. A control added to
// a page later needs its own call to the layout, as the connecting page does for each new
// animation.
void ConnectionPage::resizeEvent(QResizeEvent*) {
    const Units units = Units::of(this);
    const int icon = units.px(F::kIcon);
    const int headerTop = units.px(F::kHandleStrip);
    const int iconTop = headerTop + (units.px(F::kHeader) - icon) / 2;
    if (back_) back_->setGeometry(units.px(8), iconTop, icon, icon);
    if (close_) close_->setGeometry(width() - units.px(F::kHeaderRightInset) - icon, iconTop, icon, icon);
    const QRect body = bodyRect(units);
    if (strip_) strip_->setGeometry(0, body.bottom() + 2, width(), units.px(F::kButtonArea));
    layoutBody(units, body);
}

void ConnectionPage::changeEvent(QEvent* event) {
    // A text of another length may move what stands under it.
    if (event->type() == QEvent::LanguageChange) {
        // The icons and the strip do not depend on the length of a text, so they can stay where
        // they are. The title is looked up while painting and needs just the update().
        layoutBody(Units::of(this), bodyRect(Units::of(this)));
        update();
    }
    QWidget::changeEvent(event);
}

// --- the first page --------------------------------------------------------------------------------

ConnectionEntryPage::ConnectionEntryPage(services::ProviderContainer& container, ConnectionLook look)
    : ConnectionPage(container, look, QStringLiteral("compact.connectionSheet"),
                     l10n::Key::connectYourKeyboard, false),
      usb_(new ConnectionStripButton(look, l10n::Key::byUsb, this)),
      wifi_(new ConnectionStripButton(look, l10n::Key::byWiFi, this)) {
    usb_->setObjectName(controlName("byUsb"));
    wifi_->setObjectName(controlName("byWiFi"));
    // Inside the constructor the parameters `container` and `look` hide the accessors of the same
    // names. The lambdas run later and call the accessors through `this`, here and on the other
    // pages.
    connect(usb_, &QAbstractButton::clicked, this,
            [this] { push(new ConnectionUsbPage(this->container(), this->look())); });
    connect(wifi_, &QAbstractButton::clicked, this,
            [this] { push(new ConnectionClientPage(this->container(), this->look())); });
    if (look == ConnectionLook::menu) {
        // A keyboard connected meanwhile (back by itself) leaves nothing to offer: the sheet
        // makes way while it shows the ways to connect.
        connected_ = container.listen(services::connectedInstrumentProvider, [this](const auto& keyboard) {
            const auto* stack = PageStack::nearest(this);
            QWidget* top = stack ? stack->top() : nullptr;
            // With another page on top the sheet stays. When the user connects from the USB list,
            // for example, the select page is on top, and its confirmation has to appear instead
            // of the sheet vanishing.
            if (!keyboard || !onOpenSheet() ||
                !(top == this || dynamic_cast<ConnectionUsbPage*>(top) || dynamic_cast<ConnectionClientPage*>(top)))
                return;
            // The sheet is closed from the event loop, not from inside the provider's
            // notification. By then it may have been closed some other way, so the state is tested
            // again; if the page has been deleted, the timer does not fire.
            QTimer::singleShot(0, this, [this] {
                if (onOpenSheet()) closeSheet();
            });
        });
    }
    // In the menu look skip_ stays unset, and layoutBody tells by it which height is free for the
    // two buttons.
    if (look != ConnectionLook::firstLaunch) return;
    skip_ = addStrip(l10n::Key::skipSetup);
    skip_->setOutlined(true);
    skip_->setObjectName(controlName("skipSetup"));
    connect(skip_, &QAbstractButton::clicked, this, [this] {
        // Logged at the press itself, so it also counts users who go back from the notice.
        services::analytics().log("setDemoModeFirstLaunchSP_noParam");
        push(new ConnectionDemoNoticePage(this->container()));
    });
}

void ConnectionEntryPage::layoutBody(const Units& units, const QRect& body) {
    // Both buttons centred, 40 apart: in the body above SKIP SETUP, else in the rest of the page.
    const int button = units.px(F::kButton);
    const int gap = units.px(40);
    // With 420 rows free, buttons 60 high and a gap of 40, the pair takes 160: the first button
    // starts 130 below the body's top, the second at 230, and 130 rows remain beneath.
    const int free = skip_ ? body.height() : height() - body.top();
    const int top = body.top() + (free - 2 * button - gap) / 2;
    const int inset = units.px(F::kInset);
    usb_->setGeometry(inset, top, width() - 2 * inset, button);
    wifi_->setGeometry(inset, top + button + gap, width() - 2 * inset, button);
}

// --- the demo-mode notice ------------------------------------------------------------------------

namespace {
// The height, in design units, within which the message and its two buttons are centred as one
// block.
constexpr double kNoticeBlock = 420;
constexpr double kNoticeGap = 16;
constexpr double kNoticeButtonGap = 40;

// messageRect measures with this font and paintBody draws with it; they must share it or the text
// would not fill the height reserved for it.
QFont noticeFont(const Units& units) {
    return widgets::appFont(widgets::FontFace::regular, units.font(16), 0.96);
}
}  // namespace

ConnectionDemoNoticePage::ConnectionDemoNoticePage(services::ProviderContainer& container)
    : ConnectionPage(container, ConnectionLook::firstLaunch, QStringLiteral("compact.connection.demoNotice"),
                     l10n::Key::enterDemoMode, true),
      ok_(new ConnectionStripButton(ConnectionLook::firstLaunch, l10n::Key::ok, this)),
      connectMyKeyboard_(new ConnectionStripButton(ConnectionLook::firstLaunch, l10n::Key::connectMyKeyboard, this)) {
    ok_->setObjectName(controlName("ok"));
    connectMyKeyboard_->setObjectName(controlName("connectMyKeyboard"));
    connectMyKeyboard_->setOutlined(true);
    // Leads back to the page beneath the notice, the same step as the back arrow.
    connect(connectMyKeyboard_, &QAbstractButton::clicked, this, [this] {
        if (auto* stack = PageStack::nearest(this)) stack->pop();
    });
    // The categories step comes above the sheet, which stays beneath it with this notice on top.
    connect(ok_, &QAbstractButton::clicked, this, [this] {
        // PageStack::root is the program's outer stack, whereas push() would put the page on the
        // sheet's own stack.
        if (auto* root = PageStack::root(this))
            root->push(makeScreen(Screen::categories, this->container()), RouteKind::slideIn);
    });
}

QString ConnectionDemoNoticePage::message() const {
    // Both the measuring and the painting take the text from here, so upper case and line breaks
    // count in both. The line separator U+2028 becomes a plain newline.
    QString text = widgets::textsOf(this).demoModeMessage().toUpper();
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    return text;
}

QRect ConnectionDemoNoticePage::messageRect(const Units& units, const QRect& body) const {
    const int inset = units.px(F::kInset);
    const int width = this->width() - 2 * inset;
    // The 10000 is just ample height, so that the width alone decides where the text wraps.
    const int textHeight = QFontMetrics(noticeFont(units))
                               .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, message())
                               .height();
    // With a pixel per unit, a text 100 high and buttons of 60, the block is 100 + 16 + 60 + 40 +
    // 60 = 276 and starts (420 - 276) / 2 = 72 below the body's top. A longer text moves the start
    // up by half of what it adds.
    const int block = textHeight + units.px(kNoticeGap + F::kButton + kNoticeButtonGap + F::kButton);
    const int top = body.top() + (units.px(kNoticeBlock) - block) / 2;
    return QRect(inset, top, width, textHeight);
}

void ConnectionDemoNoticePage::layoutBody(const Units& units, const QRect& body) {
    const QRect text = messageRect(units, body);
    const int button = units.px(F::kButton);
    // Placed from the message's rectangle, so the buttons move when a text of another height comes
    // in; changeEvent runs this again for a new language.
    ok_->setGeometry(text.left(), text.bottom() + 1 + units.px(kNoticeGap), text.width(), button);
    connectMyKeyboard_->setGeometry(text.left(), ok_->geometry().bottom() + 1 + units.px(kNoticeButtonGap),
                                    text.width(), button);
}

void ConnectionDemoNoticePage::paintBody(QPainter& painter, const Units& units, const QRect& body) {
    painter.setPen(textColor());
    painter.setFont(noticeFont(units));
    painter.drawText(messageRect(units, body), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, message());
}

// --- USB picture page ----------------------------------------------------------------------------

ConnectionUsbPage::ConnectionUsbPage(services::ProviderContainer& container, ConnectionLook look)
    : ConnectionPage(container, look, QStringLiteral("compact.connection.usb"), l10n::Key::connectUSB, true) {
    auto* next = addStrip(l10n::Key::next);
    next->setObjectName(controlName("next"));
    connect(next, &QAbstractButton::clicked, this, [this] {
        push(new ConnectionSelectPage(this->container(), this->look(), ConnectionRoad::usb));
    });
}

void ConnectionUsbPage::paintBody(QPainter& painter, const Units& units, const QRect& body) {
    // 250 x 144, centred in a box 160 high, centred in the body.
    const QSizeF size(units.length(250), units.length(144));
    // QRect::center() gives a whole pixel; the 0.5 goes to the middle of that pixel.
    const QRectF picture(body.center().x() + 0.5 - size.width() / 2, body.center().y() + 0.5 - size.height() / 2,
                         size.width(), size.height());
    widgets::paintAsset(painter, modeAsset(look(), "connect_usb"), picture);
}

// --- Wi-Fi hint page -----------------------------------------------------------------------------

ConnectionClientPage::ConnectionClientPage(services::ProviderContainer& container, ConnectionLook look)
    : ConnectionPage(container, look, QStringLiteral("compact.connection.client"), l10n::Key::connectWiFi,
                     true) {
    auto* next = addStrip(l10n::Key::next);
    next->setObjectName(controlName("next"));
    connect(next, &QAbstractButton::clicked, this, [this] {
        push(new ConnectionSelectPage(this->container(), this->look(), ConnectionRoad::wifi));
    });
}

void ConnectionClientPage::paintBody(QPainter& painter, const Units& units, const QRect& body) {
    const int inset = units.px(F::kInset);
    painter.setPen(textColor());
    painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(16), 0.96));
    QString advice = widgets::textsOf(this).wiFiDescription();
    advice.replace(QChar(0x2028), QLatin1Char('\n'));
    // Inset on all four sides and centred vertically, with the lines themselves starting at the
    // left.
    painter.drawText(body.adjusted(inset, inset, -inset, -inset),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, advice);
}

// --- the keyboard lists --------------------------------------------------------------------------

ConnectionSelectPage::ConnectionSelectPage(services::ProviderContainer& container, ConnectionLook look,
                                           ConnectionRoad road)
    : ConnectionPage(container, look,
                     road == ConnectionRoad::usb ? QStringLiteral("compact.connection.usbSelect")
                                                 : QStringLiteral("compact.connection.clientSelect"),
                     road == ConnectionRoad::usb ? l10n::Key::connectUSB : l10n::Key::connectWiFi, true),
      road_(road), scroll_(new QScrollArea(this)), rows_(new QWidget), prompt_(new SheetPrompt(look, this)) {
    scroll_->setObjectName(controlName("list"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The menu look's thumb shows while the list scrolls; the first-launch list scrolls without one.
    scroll_->setVerticalScrollBarPolicy(look == ConnectionLook::menu ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
    // The scroll area becomes the owner of rows_, which is why that widget was made without a
    // parent.
    scroll_->setWidget(rows_);
    scroll_->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which switches the background fill of its widget on. With a fill,
    // the rows' widget would hide the notice that paintBody draws on the page behind the list.
    rows_->setAutoFillBackground(false);
    connect_ = addStrip(l10n::Key::connect);
    connect_->setObjectName(controlName("connect"));
    connect(connect_, &QAbstractButton::clicked, this, [this] { pressConnect(); });
    // The model reports changes through a QPointer, as a probe or a connection can end after the
    // page has gone.
    model_ = desktop::ConnectionSelectModel::create(
        road, container, services::connectingService(),
        [page = QPointer<ConnectionSelectPage>(this)] {
            if (page) page->refresh();
        });
    // Stands last because refresh() reads both connect_ and model_.
    refresh();
}

void ConnectionSelectPage::paintEvent(QPaintEvent* event) {
    ConnectionPage::paintEvent(event);
    // Checked at each paint, so the thumb takes the new colour when the page is repainted after a
    // change of palette.
    styleThumb();
    // The one probe starts once the page has been painted; a result after the page has gone is
    // dropped by the model.
    if (probed_) return;
    // Set before the timer is started, so a second paint that comes before the probe runs does not
    // start another.
    probed_ = true;
    // Leaves the paint event first: the probe can change the page through refresh(), which should
    // not happen in the middle of painting.
    QTimer::singleShot(0, this, [this] { services::detach(model_->probe()); });
}

// Brings rows, choice and button into line with the model and pending_. It runs on each change the
// model reports and before and after a connection.
void ConnectionSelectPage::refresh() {
    const auto& found = model_->found();
    // findChildren lists direct children in the order they were added, so a position in this list
    // is also the position in found().
    auto rows = rows_->findChildren<KeyboardRow*>(Qt::FindDirectChildrenOnly);
    if (rows.size() != static_cast<qsizetype>(found.size())) {
        qDeleteAll(rows);
        rows.clear();
        for (std::size_t row = 0; row < found.size(); ++row) {
            auto* button = new KeyboardRow(look(), QString::fromStdString(found[row].modelName));
            button->setParent(rows_);
            button->setObjectName(controlName("row.") + QString::number(row));
            connect(button, &QAbstractButton::clicked, this, [this, row] { model_->choose(row); });
            // A child added to a parent that is already on view stays hidden until it is shown.
            button->show();
            rows.push_back(button);
        }
        layoutRows();
    }
    // Each row is compared with the model's one choice, so at most one is marked.
    for (qsizetype row = 0; row < rows.size(); ++row)
        rows[row]->setChosen(model_->chosen() == static_cast<std::size_t>(row));
    // The same condition that pressConnect() tests, so a dimmed button is also one whose press is
    // ignored.
    connect_->setOpacity(model_->canConnect() && !pending_ ? 1.0 : 0.3);
    styleThumb();
    update();
}

void ConnectionSelectPage::styleThumb() {
    // The thumb is in the text colour of the mode in force.
    const QColor thumb = colorsOf(look()).text;
    const int width = Units::of(this).px(4);
    // Setting a style sheet restyles the bar and can bring on another paint, and this runs in each
    // paint. Returning when colour and width are unchanged keeps that from going round and round.
    if (thumb == thumb_ && width == thumbWidth_) return;
    thumb_ = thumb;
    thumbWidth_ = width;
    // Each arg() fills the lowest number still open, so the colour goes to %1, the width to %2 and
    // the radius to %3, although %2 stands first in the text. A width of 4 gives a radius of 2, a
    // thumb with round ends.
    scroll_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:transparent;width:%2px;margin:0}"
                       "QScrollBar::handle:vertical{background:%1;border-radius:%3px;min-height:16px}"
                       "QScrollBar::add-line,QScrollBar::sub-line{height:0}"
                       "QScrollBar::add-page,QScrollBar::sub-page{background:transparent}")
            .arg(thumb.name(QColor::HexArgb))
            .arg(width)
            .arg(width / 2));
}

void ConnectionSelectPage::layoutBody(const Units& units, const QRect& body) {
    const int inset = units.px(F::kInset);
    auto* prompt = static_cast<SheetPrompt*>(prompt_);
    const int promptWidth = width() - 2 * inset;
    const widgets::FittedParagraph fitted =
        widgets::fitParagraph(prompt->text(), widgets::appFont(widgets::FontFace::regular, units.font(16), 0.96),
                              promptWidth, units.px(kPromptHeight));
    // Has to be the fitted font, as the prompt paints with whatever font it was given here.
    prompt->setFont(fitted.font);
    prompt->setGeometry(inset, body.top() + inset, promptWidth, std::max(units.px(kPromptHeight), fitted.height));
    const int top = prompt->geometry().bottom() + 1 + units.px(kPromptGap);
    // The list ends one inset above the body's last row. With body.bottom() 519, an inset of 32
    // and a top of 212 it is 276 high and covers rows 212 to 487.
    QRect list(inset, top, width() - 2 * inset, body.bottom() - inset - top + 1);
    // The first-launch USB rows stand a further 32 in.
    if (look() == ConnectionLook::firstLaunch && road_ == ConnectionRoad::usb)
        list.adjust(inset, inset, -inset, -inset);
    scroll_->setGeometry(list);
    // After setGeometry, because the rows are sized from the scroll area's new width and height.
    layoutRows();
}

void ConnectionSelectPage::layoutRows() {
    const Units units = Units::of(this);
    const int rowHeight = units.px(road_ == ConnectionRoad::usb ? 40 : 48);
    const int gap = units.px(16);
    const auto rows = rows_->findChildren<KeyboardRow*>(Qt::FindDirectChildrenOnly);
    // Counts a gap after the last row too. Three USB rows at a pixel per unit make 3 * (40 + 16) =
    // 168.
    const int total = static_cast<int>(rows.size()) * (rowHeight + gap);
    // Works out beforehand whether the bar will appear, so that the rows can be narrowed by 8
    // units and the thumb, 4 wide, does not lie on them.
    const bool thumb = scroll_->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && total > scroll_->height();
    const int bar = thumb ? units.px(8) : 0;
    const int width = std::max(0, scroll_->width() - bar);
    // At least as high as the view, which leaves room to centre a short list; a longer list takes
    // its full height and scrolls.
    const int height = std::max(total, scroll_->height());
    rows_->setFixedSize(width, height);
    // Centred while the rows fit.
    int y = (height - total) / 2;
    // In a view 276 high the three rows of 168 start at (276 - 168) / 2 = 54 and stand at 54, 110
    // and 166. When the rows overflow, height equals total and the first stands at 0.
    for (auto* row : rows) {
        row->setGeometry(0, y, width, rowHeight);
        y += rowHeight + gap;
    }
}

void ConnectionSelectPage::paintBody(QPainter& painter, const Units& units, const QRect&) {
    painter.setPen(textColor());
    painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(16), 0.96));
    // Where the rows would stand, through the list's clear background.
    painter.drawText(scroll_->geometry().adjusted(units.px(8), 0, -units.px(16), 0), Qt::AlignCenter | Qt::TextWordWrap,
                     notice());
}

QString ConnectionSelectPage::notice() const {
    return model_->discoveryUnavailable() ? widgets::textsOf(this).networkDiscoveryUnavailable() : QString();
}

void ConnectionSelectPage::pressConnect() {
    // The button is dimmed but not disabled, so presses reach this point while nothing can be
    // connected or an attempt is still running.
    if (!model_->canConnect() || pending_) return;
    // Set before connect() is called, and shown by the refresh, so a second press cannot start a
    // second attempt.
    pending_ = true;
    refresh();
    auto connecting = model_->connect();
    // The connecting page gets a copy of the Task, so this must come before the move on the next
    // line. On the USB road this page stays on view until the answer.
    if (road_ == ConnectionRoad::wifi) push(new ConnectionConnectingPage(container(), look(), connecting));
    whenAnswered(this, std::move(connecting), &ConnectionSelectPage::answered);
}

void ConnectionSelectPage::answered(bool connected) {
    // Cleared for both roads and whether or not the sheet is open, so CONNECT works again if the
    // user comes back to this page after a Wi-Fi attempt.
    pending_ = false;
    refresh();
    // A Wi-Fi outcome is shown by the connecting page; reporting it here as well would raise a
    // second alert. A USB answer that finds the sheet closed is dropped.
    if (road_ != ConnectionRoad::usb || !onOpenSheet()) return;
    if (connected) {
        push(new ConnectionUsbConnectedPage(container(), look()));
    } else {
        showKeyboardNotConnectedAlert(this);
    }
}

// --- USB confirmation ----------------------------------------------------------------------------

ConnectionUsbConnectedPage::ConnectionUsbConnectedPage(services::ProviderContainer& container,
                                                       ConnectionLook look)
    : ConnectionPage(container, look, QStringLiteral("compact.connection.connected"),
                     l10n::Key::connectUSB, true) {
    auto* done = addStrip(l10n::Key::done);
    done->setObjectName(controlName("done"));
    connect(done, &QAbstractButton::clicked, this, [this] { closeSheet(); });
}

void ConnectionUsbConnectedPage::paintBody(QPainter& painter, const Units& units, const QRect& body) {
    if (look() == ConnectionLook::menu) {
        // 126 x 101 over a gap of 16, the two centred.
        const QSizeF size(units.length(126), units.length(101));
        // The gap beneath the picture counts in the centring, which puts the picture 8 units above
        // the middle of the body.
        const double top = body.center().y() + 0.5 - (size.height() + units.length(16)) / 2;
        widgets::paintAsset(painter, modeAsset(look(), "complete"),
                            QRectF(QPointF(body.center().x() + 0.5 - size.width() / 2, top), size));
        return;
    }
    // The picture and its caption keep their sizes on every screen.
    const double picture = 64, gap = 23, caption = 28, below = 16;
    // The parts add up to 64 + 23 + 28 + 16 = 131, so the picture starts 65.5 above the middle and
    // the caption 87 below the picture's top. These are plain pixels, not design units.
    const double top = body.center().y() + 0.5 - (picture + gap + caption + below) / 2;
    widgets::paintAsset(painter, "assets/images/installed_complete.svg",
                        QRectF(body.center().x() + 0.5 - picture / 2, top, picture, picture));
    painter.setPen(Qt::white);
    painter.setFont(widgets::appFont(widgets::FontFace::regular, 21, 2.52));
    painter.drawText(QRectF(0, top + picture + gap, width(), caption), Qt::AlignCenter,
                     widgets::textsOf(this).connected());
}

// --- Wi-Fi connecting ----------------------------------------------------------------------------

ConnectionConnectingPage::ConnectionConnectingPage(services::ProviderContainer& container,
                                                   ConnectionLook look, Task<bool> connecting)
    : ConnectionPage(container, look, QStringLiteral("compact.connection.wifiConnecting"),
                     l10n::Key::connectWiFi, true, true),
      area_(new QWidget(this)) {
    // The animation is a child of this widget and is therefore clipped to it; it can be larger
    // than the body without covering the header or the strip.
    area_->setObjectName(controlName("animationArea"));
    area_->setAttribute(Qt::WA_TransparentForMouseEvents);
    done_ = addStrip(l10n::Key::done);
    done_->setObjectName(controlName("done"));
    connect(done_, &QAbstractButton::clicked, this, [this] {
        // DONE is merely dimmed while it is not yet due, so the state is worked out again at the
        // press.
        if (desktop::wifiDoneState(phases_->phase(), connected_) == desktop::WifiDoneState::done)
            closeSheet();
    });
    // Made before the answer is awaited and before the first refresh(), both of which lead to code
    // that reads phases_.
    phases_ = desktop::WifiConnectingPhases::create([page = QPointer<ConnectionConnectingPage>(this)] {
        if (page) page->refresh();
    });
    whenAnswered(this, std::move(connecting), &ConnectionConnectingPage::answered);
    refresh();
}

ConnectionConnectingPage::~ConnectionConnectingPage() { phases_->close(); }

desktop::PhaseAnimation* ConnectionConnectingPage::animation() const { return animation_.data(); }

void ConnectionConnectingPage::answered(bool connected) {
    // Kept even if the sheet is no longer open; the refresh, which could raise the alert, is held
    // back in that case.
    connected_ = connected;
    if (onOpenSheet()) refresh();
}

void ConnectionConnectingPage::hideEvent(QHideEvent* event) {
    // Gone by back or close: the waits still running end without effect.
    if (!onOpenSheet()) phases_->close();
    ConnectionPage::hideEvent(event);
}

void ConnectionConnectingPage::refresh() {
    const Phase phase = phases_->phase();
    // Only the panel of the phase on view is built, so only its animation loads and is timed.
    if (built_ != phase) {
        // Remembers which phase the panel belongs to, so a refresh caused by the answer alone
        // leaves the running animation as it is.
        built_ = phase;
        delete animation_.data();
        if (phase != Phase::complete) {
            // The animation's callback holds the phases weakly: it does not keep them alive, and a
            // load that ends after they have gone is ignored.
            const auto loaded = [phases = std::weak_ptr<desktop::WifiConnectingPhases>(phases_)](Phase shown) {
                if (const auto alive = phases.lock()) alive->animationLoaded(shown);
            };
            animation_ = new desktop::PhaseAnimation(
                phase, loaded,
                look() == ConnectionLook::menu ? desktop::PhaseDrawing::followPalette
                                               : desktop::PhaseDrawing::alwaysDark,
                area_);
            animation_->setObjectName(controlName("animation.") + QString::number(static_cast<int>(phase)));
            // The new animation has no size yet and no resize event is coming, so it is laid out
            // here before it is shown.
            layoutBody(Units::of(this), bodyRect(Units::of(this)));
            animation_->show();
        }
        // Needed above all on entering the complete phase, which has no animation: its picture is
        // drawn by paintBody.
        update();
    }
    done_->setLabel(phase == Phase::loop || phase == Phase::end ? l10n::Key::install : l10n::Key::done);
    // Takes both the phase and the answer into account; neither alone decides whether DONE works
    // or the attempt has failed.
    const auto state = desktop::wifiDoneState(phase, connected_);
    done_->setOpacity(state == desktop::WifiDoneState::done ? 1.0 : 0.2);
    if (state == desktop::WifiDoneState::failed && !alerted_) {
        // refresh() can run again while the state is still failed; the flag limits the page to one
        // alert.
        alerted_ = true;
        showKeyboardNotConnectedAlert(this);
    }
}

void ConnectionConnectingPage::layoutBody(const Units& units, const QRect& body) {
    area_->setGeometry(body);
    // There is none in the complete phase.
    if (!animation_) return;
    // Covers a box 351 wide and as high as the area, cut at the area.
    const int side = units.px(desktop::PhaseAnimation::kDesignSize);
    animation_->setFixedSize(side, side);
    // The offsets go negative when the square is larger than the body. A side of 500 in a body 390
    // wide starts at -55, so 55 is cut off on each side.
    animation_->move((body.width() - side) / 2, (body.height() - side) / 2);
}

void ConnectionConnectingPage::paintBody(QPainter& painter, const Units& units, const QRect& body) {
    if (phases_->phase() != Phase::complete) return;
    const QSize size(units.px(126), units.px(101));
    // alignedRect is given just the body's size, so its result is then moved to where the body
    // stands on the page.
    const QRect picture = widgets::alignedRect(body.size(), size, QPointF(0, 0.16)).translated(body.topLeft());
    widgets::paintAsset(painter, modeAsset(look(), "complete"), QRectF(picture));
}

}  // namespace app::compact
