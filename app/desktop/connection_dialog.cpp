/*
 * Builds the window that connects a keyboard by USB or Wi-Fi, as a stack of pages of one fixed
 * width. A page holds a guarded pointer to the dialog and moves on by pushing the next page or
 * popping itself; small factory functions, declared ahead, let a page open one defined further
 * down. A list page starts the connecting task and gives it to the page it pushes, where
 * whenConnected brings the outcome back if that page still exists. Colours and texts are handed
 * around as functions and read while painting, so an open page follows the palette. Closing goes
 * through the handle that openConnectionDialog sets after showing the dialog.
 */
#include "app/desktop/connection_dialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/desktop/connection_dialog_model.h"
#include "app/desktop/phase_animation.h"
#include "app/services/analytics.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using namespace widgets;
using services::Task;
using Phase = WifiConnectingPhases::Phase;

namespace {

constexpr int kConnectionHeaderHeight = 62;
constexpr int kBodyHeight = 300;
// Less the inset above and below, 120 - 2 * 32 = 56, which is exactly the height of a
// DialogButton; change one and the other has to follow.
constexpr int kButtonAreaHeight = 120;
constexpr int kInset = 32;
// The dialog is 390 wide, so 390 - 2 * 32 = 326 remains for texts and wide buttons.
constexpr int kInnerWidth = ConnectionDialog::kWidth - 2 * kInset;
// Written as alpha, red, green, blue and read with fromRgba, which keeps the alpha: without the
// leading FF the page would be see-through.
constexpr QRgb kFixedBackground = 0xFF2C2D2F;
constexpr QRgb kFixedInk = 0xFF131418;

// Asks the palette at the moment of the call, so it belongs in paint code; a result stored at
// construction would not follow a change of mode.
bool dark() { return drovikColors().brightness() == services::Brightness::dark; }

// The colours of a page: the palette's, or the fixed dark ones of the first-launch pages.
struct Look {
    // Functions instead of plain colours, so that widgets which copy one still get the current
    // colour at their next paint.
    ColorSource background, text, divider, fill, label;
};

// The lambdas capture nothing and ask the palette anew on each call. Reading the colours here once
// would freeze them as they were when the page was built.
Look paletteLook() {
    return {[] { return drovikColors().contentsModal(); }, [] { return drovikColors().textColor(); },
            [] { return drovikColors().dividerColor(); }, [] { return drovikColors().okButtonColor(); },
            [] { return drovikColors().okButtonTextColor(); }};
}

QColor whiteAt(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

// Does not consult the palette, so the pages that use it look the same in light and dark mode. The
// filled button is white here, hence the dark ink for its label.
Look fixedLook() {
    return {[] { return QColor::fromRgba(kFixedBackground); }, [] { return QColor(Qt::white); },
            [] { return whiteAt(0.15); }, [] { return QColor(Qt::white); },
            [] { return QColor::fromRgba(kFixedInk); }};
}

// Prefixes the object names of this dialog's widgets: "byUsb" becomes "connection.byUsb", and
// "row." with a number appended gives "connection.row.0".
QString name(const char* what) { return QStringLiteral("connection.") + what; }

// A wide button of the dialog: filled, or outlined (0.5 of white at 24 %), rounded by 8, its
// label centred on one or more lines; drawn at an opacity (an inactive button at 20 or 30 %).
class DialogButton : public QAbstractButton {
public:
    DialogButton(TextSource label, ColorSource fill, ColorSource text, QFont font,
                 QWidget* parent = nullptr)
        : QAbstractButton(parent), label_(std::move(label)), fill_(std::move(fill)),
          text_(std::move(text)), font_(std::move(font)) {
        setFixedSize(kInnerWidth, 56);
        setCursor(Qt::PointingHandCursor);
    }
    // Having a border source is what turns the button into an outlined one: paintEvent then leaves
    // the fill unread. No repaint is requested, so call it before the button is shown, as the
    // pages here do.
    void setOutlined(ColorSource border) { border_ = std::move(border); }
    // Changes the drawing alone. A faded button stays enabled and still emits clicked, so the
    // handler has to test for itself whether the press counts.
    void setOpacity(double opacity) {
        opacity_ = opacity;
        update();
    }
    double opacity() const { return opacity_; }
    QString label() const { return label_(textsOf(this)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before the first drawing call, so that the box and the label fade together.
        painter.setOpacity(opacity_);
        // A pen is centred on its path. Moving the box in by 0.25, half of the 0.5 pen, keeps the
        // whole outline inside the widget, where it would otherwise be clipped.
        const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        if (border_) {
            painter.setPen(QPen(border_(), 0.5));
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill_());
        }
        painter.drawRoundedRect(box, 8, 8);
        painter.setPen(text_());
        painter.setFont(font_);
        painter.drawText(rect(), Qt::AlignCenter, label());
    }

private:
    TextSource label_;
    ColorSource fill_, text_, border_;
    QFont font_;
    double opacity_ = 1.0;
};

// The button comes back without a parent; the layout it is added to gives it one, and with that an
// owner.
DialogButton* filledButton(TextSource label, const Look& look, const char* objectName) {
    auto* button = new DialogButton(std::move(label), look.fill, look.label, appFont(FontFace::bold, 16));
    button->setObjectName(name(objectName));
    return button;
}

// A picture of the App's artwork, tinted or in its own colours, drawn at a size in its box.
class Picture : public QWidget {
public:
    using Asset = std::function<std::string()>;
    // The asset is a function asked at each paint, which lets the picture change its file with the
    // mode. Leaving out the tint keeps the artwork's own colours.
    Picture(Asset asset, QSize size, std::optional<ColorSource> tint = std::nullopt,
            QWidget* parent = nullptr)
        : QWidget(parent), asset_(std::move(asset)), size_(size), tint_(std::move(tint)) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        std::optional<QColor> tint;
        if (tint_) tint = (*tint_)();
        paintAsset(painter, asset_(), QRectF(rect()), tint);
    }

private:
    Asset asset_;
    QSize size_;
    std::optional<ColorSource> tint_;
};

// The light or dark variant of a picture, chosen when it paints.
Picture::Asset modePicture(std::string stem) {
    // In dark mode "connect_usb" gives "assets/images/connect_usb.svg", in light mode
    // "assets/images/connect_usb_light.svg", so both files must exist for a stem. The stem is
    // captured by value because the function outlives this call.
    return [stem] { return "assets/images/" + stem + (dark() ? ".svg" : "_light.svg"); };
}

QWidget* divider(ColorSource color) {
    class Line : public QWidget {
    public:
        // One pixel high, with the width left to the layout: the page's column has no margins, so
        // the line runs from edge to edge.
        explicit Line(ColorSource color) : color_(std::move(color)) { setFixedHeight(1); }

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_()); }

    private:
        ColorSource color_;
    };
    return new Line(std::move(color));
}

// A page of the dialog, on its background.
class DialogPage : public QWidget {
public:
    // The page sets up an empty column, and the add functions below append to it. The order in
    // which a subclass calls them is therefore the order on screen, from top to bottom.
    DialogPage(ConnectionDialog& dialog, Look look, const char* objectName)
        : dialog_(&dialog), look_(std::move(look)) {
        setObjectName(name(objectName));
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), look_.background()); }

    // The header: back (when asked), the title at 50 %, close (when asked).
    void addHeader(l10n::Key title, bool back, bool close) {
        auto* header = new QWidget;
        header->setFixedHeight(kConnectionHeaderHeight);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(8);
        if (back) row->addWidget(iconButton("assets/images/back.svg", "back", [this] { dialog_->pop(); }));
        // The title's colour is worked out at paint time by halving the palette's alpha, not by
        // setting it to 0.5, so a text colour that is itself translucent keeps its proportion: 0.8
        // becomes 0.4.
        auto* text = new ParagraphText(keyText(title), appFont(FontFace::regular, 16, 2.52),
                                       [color = look_.text] {
                                           QColor c = color();
                                           c.setAlphaF(c.alphaF() * 0.5);
                                           return c;
                                       },
                                       0, 1);
        text->setObjectName(name("title"));
        row->addWidget(text, 0, Qt::AlignVCenter);
        // The stretch takes the free width, which holds back and title at the left and pushes
        // close to the right edge.
        row->addStretch(1);
        if (close)
            row->addWidget(iconButton("assets/images/instrument_connect_modal_close.svg", "close",
                                      [this] { dialog_->close(); }));
        column_->addWidget(header);
        column_->addWidget(divider(look_.divider));
    }

    // The body, 300 high with 32 around its content.
    QVBoxLayout* addBody() {
        // The body is already in the column when its layout is returned, and the caller fills that
        // layout. Inside the insets there is room for 326 x 236.
        auto* body = new QWidget;
        body->setObjectName(name("body"));
        body->setFixedHeight(kBodyHeight);
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(kInset, kInset, kInset, kInset);
        layout->setSpacing(0);
        column_->addWidget(body);
        return layout;
    }

    // The button area, 120 high, with the one button 32 in.
    void addButtonArea(QWidget* button) {
        column_->addWidget(divider(look_.divider));
        auto* area = new QWidget;
        area->setFixedHeight(kButtonAreaHeight);
        auto* layout = new QVBoxLayout(area);
        layout->setContentsMargins(kInset, kInset, kInset, kInset);
        layout->addWidget(button, 0, Qt::AlignCenter);
        column_->addWidget(area);
        // Takes up the height left over, so the rows above keep their places: 62 for the header,
        // 300 for the body, 120 for this area and two lines of 1, together 484.
        column_->addStretch(1);
    }

    QAbstractButton* iconButton(const char* asset, const char* objectName, std::function<void()> onTap) {
        // The asset is captured as a bare pointer and read at each paint, so it must outlive the
        // button; the callers pass string literals.
        auto* button = new PaintedButton([asset, color = look_.text](QPainter& painter, const QRect& box, bool) {
            paintAsset(painter, asset, QRectF(box), color());
        });
        button->setObjectName(name(objectName));
        button->setFixedSize(32, 32);
        button->setCursor(Qt::PointingHandCursor);
        // With the button as the context the connection ends when the button does. The callbacks
        // capture the page, which owns the button through its header.
        QObject::connect(button, &QAbstractButton::clicked, button, std::move(onTap));
        return button;
    }

    // Becomes null by itself if the dialog is destroyed, unlike the reference the page was built
    // from.
    QPointer<ConnectionDialog> dialog_;
    Look look_;
    QVBoxLayout* column_;
};

// --- first page ----------------------------------------------------------------------------

QWidget* usbPage(ConnectionDialog& dialog);
QWidget* clientPage(ConnectionDialog& dialog);
QWidget* demoAlertPage(ConnectionDialog& dialog);

// The bottom page of the stack, so it has no back button. On first launch it uses the fixed
// colours, offers no close button and adds the way to skip; in the ordinary variant it follows the
// palette, can be closed and has no button area.
class FirstPage : public DialogPage {
public:
    explicit FirstPage(ConnectionDialog& dialog)
        : DialogPage(dialog, dialog.variant() == ConnectionVariant::firstLaunch ? fixedLook() : paletteLook(),
                     "first") {
        const bool firstLaunch = dialog.variant() == ConnectionVariant::firstLaunch;
        addHeader(l10n::Key::connectYourKeyboard, false, !firstLaunch);
        auto* body = addBody();
        body->addStretch(1);
        auto* usb = filledButton(keyText(l10n::Key::byUsb), look_, "byUsb");
        body->addWidget(usb, 0, Qt::AlignCenter);
        body->addSpacing(40);
        auto* wifi = filledButton(keyText(l10n::Key::byWiFi), look_, "byWiFi");
        body->addWidget(wifi, 0, Qt::AlignCenter);
        body->addStretch(1);
        // The next page is built on the press, not ahead of it, so going back and pressing again
        // starts with a new one.
        QObject::connect(usb, &QAbstractButton::clicked, this, [this] { dialog_->push(usbPage(*dialog_)); });
        QObject::connect(wifi, &QAbstractButton::clicked, this,
                         [this] { dialog_->push(clientPage(*dialog_)); });
        if (!firstLaunch) {
            // Without a button area nothing else would absorb the remaining height, and the fixed
            // header and body would be spread apart.
            column_->addStretch(1);
            return;
        }
        auto* skip = new DialogButton(
            [](const l10n::L10n& texts) { return texts.skipSetup(); }, look_.fill,
            [] { return QColor(Qt::white); }, appFont(FontFace::regular, 17, 2.04));
        // From here on the button is drawn as an outline, so the fill passed above does not show,
        // and the white label stands on the page's dark background.
        skip->setOutlined([] { return whiteAt(0.24); });
        skip->setObjectName(name("skipSetup"));
        addButtonArea(skip);
        QObject::connect(skip, &QAbstractButton::clicked, this, [this] {
            // Logged on the press itself, so it counts even when the user goes back from the alert
            // without entering demo mode.
            services::analytics().log("setDemoModeFirstLaunchPC_noParam");
            dialog_->push(demoAlertPage(*dialog_));
        });
    }
};

// --- USB road --------------------------------------------------------------------------------

QWidget* selectPage(ConnectionDialog& dialog, ConnectionRoad road);
// Both take the task the list page got from its model. They wait for that outcome and do not start
// a connection of their own.
QWidget* connectedPage(ConnectionDialog& dialog, Task<bool> connecting);
QWidget* wifiConnectingPage(ConnectionDialog& dialog, Task<bool> connecting);

// Shows how to plug in the cable and searches for nothing itself; the search belongs to the list
// page behind NEXT.
class UsbPage : public DialogPage {
public:
    explicit UsbPage(ConnectionDialog& dialog) : DialogPage(dialog, paletteLook(), "usb") {
        addHeader(l10n::Key::connectUSB, true, true);
        auto* body = addBody();
        body->addStretch(1);
        auto* box = new QWidget;
        // The 144 high picture sits centred in 160, which leaves 8 above and below. In the 236 of
        // the body the two stretches then get 38 each.
        box->setFixedHeight(160);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        auto* picture = new Picture(modePicture("connect_usb"), QSize(250, 144));
        picture->setObjectName(name("cable"));
        boxLayout->addWidget(picture, 0, Qt::AlignCenter);
        body->addWidget(box);
        body->addStretch(1);
        auto* next = filledButton(keyText(l10n::Key::next), look_, "next");
        addButtonArea(next);
        // Each press makes a new list page with its own model, and so a new probe: going back and
        // pressing NEXT again is a way to search once more.
        QObject::connect(next, &QAbstractButton::clicked, this,
                         [this] { dialog_->push(selectPage(*dialog_, ConnectionRoad::usb)); });
    }
};

// A row of the found keyboards: the reported model name in a rounded frame, thicker when chosen.
class KeyboardRow : public QAbstractButton {
public:
    // The chosen border differs by road: the list page passes 1.0 for USB and 1.5 for Wi-Fi. A row
    // that is not chosen has 0.5 on both.
    KeyboardRow(QString text, double chosenBorder) : text_(std::move(text)), chosenBorder_(chosenBorder) {
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
    }
    // Shows a choice but does not make one. A click goes to the model, and the rows are then drawn
    // from what the model holds.
    void setChosen(bool chosen) {
        chosen_ = chosen;
        update();
    }
    bool chosen() const { return chosen_; }
    double borderWidth() const { return chosen_ ? chosenBorder_ : 0.5; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = dark() ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.9);
        const QColor faint = dark() ? whiteAt(0.24) : QColor::fromRgbF(0, 0, 0, 0.24);
        const double width = borderWidth();
        painter.setPen(QPen(chosen_ ? ink : faint, width));
        // The frame is moved in by half its own width, 0.75 for a 1.5 border, so that a thicker
        // line grows inwards and is not cut at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
        painter.setPen(ink);
        painter.setFont(appFont(FontFace::regular, 17, 2.04));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    double chosenBorder_;
    bool chosen_ = false;
};

// The list page of either road: the prompt, the found keyboards and CONNECT.
class SelectPage : public DialogPage {
public:
    SelectPage(ConnectionDialog& dialog, ConnectionRoad road)
        : DialogPage(dialog, paletteLook(), road == ConnectionRoad::usb ? "usbSelect" : "clientSelect"),
          road_(road) {
        addHeader(road == ConnectionRoad::usb ? l10n::Key::connectUSB : l10n::Key::connectWiFi, true, true);
        auto* body = addBody();
        auto* prompt = new ParagraphText(keyText(l10n::Key::selectConnectKeyboard),
                                         appFont(FontFace::regular, 17, 2.04), look_.text, kInnerWidth, 3, 1.09);
        prompt->setAlignment(Qt::AlignLeft);
        prompt->setObjectName(name("prompt"));
        // Prompt and gap take 56 + 24 of the body's 236, leaving 156 for the list. Three rows need
        // 3 * 40 + 2 * 16 = 152 and fit; a fourth needs 208 and brings up the scroll bar.
        prompt->setFixedHeight(56);
        body->addWidget(prompt);
        body->addSpacing(24);
        scroll_ = new QScrollArea;
        scroll_->setObjectName(name("list"));
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll_->viewport()->setAutoFillBackground(false);
        rows_ = new QWidget;
        rows_->setAutoFillBackground(false);
        // Installed on rows_ here and fetched again by refresh through rows_->layout(), so it has
        // to exist before the first refresh and has to stay a QVBoxLayout.
        new QVBoxLayout(rows_);
        scroll_->setWidget(rows_);
        // The list stands on the page's background (setWidget turns the fill on).
        rows_->setAutoFillBackground(false);
        body->addWidget(scroll_, 1);
        connect_ = filledButton(keyText(l10n::Key::connect), look_, "connect");
        addButtonArea(connect_);
        QObject::connect(connect_, &QAbstractButton::clicked, this, [this] { pressConnect(); });

        // The model is shared and can outlive this page, for example during a probe, so its
        // callback holds a guarded pointer; a plain this would dangle after back was pressed.
        model_ = ConnectionSelectModel::create(road, dialog.container(), dialog.service(),
                                               [page = QPointer<SelectPage>(this)] {
                                                   if (page) page->refresh();
                                               });
        // Draws the state before the probe has found anything. It reads the model, the rows, the
        // scroll area and CONNECT, so it has to come after all four are set.
        refresh();
        // The probe starts once the page has been built.
        QTimer::singleShot(0, this, [this] { services::detach(model_->probe()); });
    }

    const std::shared_ptr<ConnectionSelectModel>& model() const { return model_; }

private:
    // Rebuilds the whole list from the model, so the row numbers and the model's entries stay in
    // step. It runs once from the constructor and then whenever the model reports a change.
    void refresh() {
        auto* layout = static_cast<QVBoxLayout*>(rows_->layout());
        // takeAt returns null once the layout is empty, which ends the loop. The stretches are
        // items too: their widget() is null, and deleting null does nothing.
        while (auto* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The 8 at the right keeps the rows clear of the scroll bar; the notice below is narrowed
        // by the same 8, to 318.
        layout->setContentsMargins(0, 0, 8, 0);
        layout->setSpacing(16);
        const auto& found = model_->found();
        // Together with the stretch after the rows this centres a short list. When the rows need
        // more than the visible height both shrink to nothing and the list scrolls.
        layout->addStretch(1);
        // The notice does not replace the list: any keyboards that were found still follow beneath
        // it.
        if (model_->discoveryUnavailable()) {
            auto* notice = new ParagraphText(keyText(l10n::Key::networkDiscoveryUnavailable),
                                             appFont(FontFace::regular, 16, 1.4), look_.text, kInnerWidth - 8);
            notice->setAlignment(Qt::AlignCenter);
            notice->setObjectName(name("discoveryUnavailable"));
            layout->addWidget(notice);
        }
        for (std::size_t row = 0; row < found.size(); ++row) {
            auto* button = new KeyboardRow(QString::fromStdString(found[row].modelName),
                                           road_ == ConnectionRoad::usb ? 1.0 : 1.5);
            button->setObjectName(name("row.") + QString::number(row));
            button->setChosen(model_->chosen() == row);
            // The row number is captured by value. It matches the model's list because the buttons
            // are made anew whenever that list is reported as changed.
            QObject::connect(button, &QAbstractButton::clicked, this, [this, row] { model_->choose(row); });
            layout->addWidget(button);
        }
        layout->addStretch(1);
        // This fades CONNECT but does not disable it, which is why pressConnect asks canConnect
        // again.
        connect_->setOpacity(model_->canConnect() ? 1.0 : 0.3);
        // A style sheet holds the colour as text, so it is written again on each refresh; a change
        // of palette reaches the handle at the next one. HexArgb includes the alpha, which the
        // plain colour name would drop.
        scroll_->verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical{background:transparent;width:4px;margin:0}"
                           "QScrollBar::handle:vertical{background:%1;border-radius:2px;min-height:16px}"
                           "QScrollBar::add-line,QScrollBar::sub-line{height:0}"
                           "QScrollBar::add-page,QScrollBar::sub-page{background:transparent}")
                .arg(drovikColors().textColor().name(QColor::HexArgb)));
    }

    // Connecting starts before the next page is built, so the task may already be finished, for
    // instance after an immediate failure, when that page receives it. whenConnected deals with
    // that case.
    void pressConnect() {
        if (!model_->canConnect()) return;
        auto connecting = model_->connect();
        dialog_->push(road_ == ConnectionRoad::usb ? connectedPage(*dialog_, connecting)
                                                   : wifiConnectingPage(*dialog_, connecting));
    }

    ConnectionRoad road_;
    std::shared_ptr<ConnectionSelectModel> model_;
    QScrollArea* scroll_;
    QWidget* rows_;
    DialogButton* connect_;
};

// Shows the coded alert that the keyboard was not connected, over the page's window.
void showNotConnectedAlert(QWidget* context) {
    // The texts are looked up when the alert opens, so it speaks the language in use then. Nobody
    // waits for the popup's result, hence the detach.
    const auto texts = textsOf(context);
    services::detach(showAlertPopup(
        context, {texts.unExpectedError(), texts.errorCode() + " " + QString::number(kNoAnswerCode)}));
}

// Runs `onAnswer` with the outcome of a CONNECT while the page is still there.
template <class Page>
void whenConnected(Page* page, Task<bool> connecting, void (Page::*onAnswer)(bool)) {
    // A CONNECT that failed at once has answered before its page stands in the dialog: the
    // answer waits for the next turn.
    const bool answered = connecting.isDone();
    // The lambda holds the page by a guarded pointer and the task by value, so popping the page
    // neither breaks the wait nor leaves a dangling pointer. Whether the task was done is noted
    // before the launch, because afterwards it is done in either case.
    services::detach(services::launch([page = QPointer<Page>(page), connecting, onAnswer, answered]() -> Task<> {
        // Stays false if the task throws: an error is logged and then answered like a keyboard
        // that did not report itself, so the page does not wait for ever.
        bool connected = false;
        try {
            // Captures are const inside this lambda; the copy gives co_await a task that it may
            // change.
            auto answer = connecting;
            connected = co_await answer;
        } catch (const std::exception& error) {
            qWarning() << "the keyboard was not connected:" << error.what();
        }
        // The user may have gone back during the wait, so the pointer is tested after co_await and
        // before the page is touched.
        if (!page) co_return;
        // The task was still running when the page was built, so by now the page has been pushed
        // and can take the answer directly.
        if (!answered) {
            (page->*onAnswer)(connected);
            co_return;
        }
        // The page is the timer's context, so Qt drops the call if the page is destroyed first. By
        // the next turn push has run, and an alert has a window to stand over.
        QTimer::singleShot(0, page.data(), [page, onAnswer, connected] {
            if (page) (page->*onAnswer)(connected);
        });
    }));
}

// The USB road's last page: the completion picture and DONE once the keyboard has reported
// itself; the coded alert, and no DONE, when it did not.
class ConnectedPage : public DialogPage {
public:
    ConnectedPage(ConnectionDialog& dialog, Task<bool> connecting) : DialogPage(dialog, paletteLook(), "connected") {
        addHeader(l10n::Key::connectUSB, true, true);
        auto* body = addBody();
        body->addStretch(1);
        spinner_ = new Spinner(36, 4);
        spinner_->setObjectName(name("waiting"));
        widgets::markConnectingVeilSpot(spinner_);
        body->addWidget(spinner_, 0, Qt::AlignCenter);
        complete_ = new Picture(modePicture("complete"), QSize(119, 95));
        complete_->setObjectName(name("complete"));
        body->addWidget(complete_, 0, Qt::AlignCenter);
        body->addSpacing(16);
        body->addStretch(1);
        // Hidden until the answer comes; the spinner holds the place meanwhile.
        complete_->hide();
        done_ = filledButton(keyText(l10n::Key::done), look_, "done");
        done_->setOpacity(0.2);
        addButtonArea(done_);
        QObject::connect(done_, &QAbstractButton::clicked, this, [this] {
            // An empty optional does not equal true, so a press does nothing while the answer is
            // outstanding, and nothing after a failure either.
            if (connected_ == true) dialog_->close();
        });
        // Comes last, because answered uses the spinner, the picture and DONE, which must exist by
        // then.
        whenConnected(this, std::move(connecting), &ConnectedPage::answered);
    }

private:
    // Called once, with the outcome. On failure the page stays open under the alert with DONE
    // still faded, and the user leaves it by back or close.
    void answered(bool connected) {
        connected_ = connected;
        spinner_->hide();
        complete_->setVisible(connected);
        done_->setOpacity(connected ? 1.0 : 0.2);
        if (!connected) showNotConnectedAlert(this);
    }

    Spinner* spinner_;
    Picture* complete_;
    DialogButton* done_;
    // Three states: empty while waiting, then true or false. A plain bool could not tell waiting
    // from failure.
    std::optional<bool> connected_;
};

// --- Wi-Fi road -------------------------------------------------------------------------------

class ClientPage : public DialogPage {
public:
    // The Wi-Fi counterpart of the USB page, with advice in place of the picture; no search runs
    // until NEXT opens the list page.
    explicit ClientPage(ConnectionDialog& dialog) : DialogPage(dialog, paletteLook(), "client") {
        addHeader(l10n::Key::connectWiFi, true, true);
        auto* body = addBody();
        body->addStretch(1);
        auto* advice = new ParagraphText(keyText(l10n::Key::wiFiDescription),
                                         appFont(FontFace::regular, 16, 0.96), look_.text, kInnerWidth);
        advice->setAlignment(Qt::AlignLeft);
        advice->setObjectName(name("advice"));
        body->addWidget(advice);
        body->addStretch(1);
        auto* next = filledButton(keyText(l10n::Key::next), look_, "next");
        addButtonArea(next);
        QObject::connect(next, &QAbstractButton::clicked, this,
                         [this] { dialog_->push(selectPage(*dialog_, ConnectionRoad::wifi)); });
    }
};

class WifiConnectingPage : public DialogPage {
public:
    // Two things run side by side here: the animation's phases and the connecting task. Either may
    // finish first, so both end in refresh, which works out the page from the current phase and
    // the answer so far.
    WifiConnectingPage(ConnectionDialog& dialog, Task<bool> connecting)
        : DialogPage(dialog, paletteLook(), "wifiConnecting") {
        addHeader(l10n::Key::connectWiFi, true, true);
        // The body is 390 x 300 without its insets: the animation covers it and is cut there.
        auto* body = new QWidget;
        body->setObjectName(name("body"));
        body->setFixedHeight(kBodyHeight);
        column_->addWidget(body);
        // The phases are shared, so their callback holds the page by a guarded pointer and does
        // nothing once the page is gone.
        phases_ = WifiConnectingPhases::create([page = QPointer<WifiConnectingPage>(this)] {
            if (page) page->refresh();
        });
        // The animations keep this callback. A weak pointer lets them report a load without
        // keeping the phases alive after the page has let go of them.
        const auto loaded = [phases = std::weak_ptr<WifiConnectingPhases>(phases_)](Phase phase) {
            if (const auto shown = phases.lock()) shown->animationLoaded(phase);
        };
        // The order matters: refresh shows the animation whose index equals the phase's numeric
        // value, so start, loop and end have to be 0, 1 and 2.
        for (const Phase phase : {Phase::start, Phase::loop, Phase::end}) {
            auto* animation = new PhaseAnimation(phase, loaded);
            animation->setParent(body);
            animation->setObjectName(name("animation.") + QString::number(static_cast<int>(phase)));
            // Whole-number division: (390 - 351) / 2 = 19 from the left and (300 - 351) / 2 = -25
            // from the top. The animation thus sticks out 25 above and 26 below, and the body, as
            // its parent, cuts both off.
            animation->move((ConnectionDialog::kWidth - 351) / 2, (kBodyHeight - 351) / 2);
            animation->hide();
            animations_.push_back(animation);
        }
        // Made after the animations with the same parent, so it lies above them. The body has no
        // layout, which is why its children are placed by hand.
        complete_ = new Picture(modePicture("complete"), QSize(119, 95), std::nullopt, body);
        complete_->setObjectName(name("complete"));
        complete_->setGeometry(alignedRect(QSize(ConnectionDialog::kWidth, kBodyHeight), QSize(119, 95),
                                           QPointF(0, 0.19)));
        complete_->hide();
        done_ = filledButton(keyText(l10n::Key::done), look_, "done");
        addButtonArea(done_);
        QObject::connect(done_, &QAbstractButton::clicked, this, [this] {
            // Worked out again at the press instead of being remembered, from the same inputs that
            // refresh uses for the opacity, so look and behaviour agree.
            if (wifiDoneState(phases_->phase(), connected_) == WifiDoneState::done) dialog_->close();
        });
        whenConnected(this, std::move(connecting), &WifiConnectingPage::answered);
        refresh();
    }
    // Other holders may still have the phases, so the page closes them explicitly and does not
    // count on its own pointer being the last.
    ~WifiConnectingPage() override { phases_->close(); }

    const std::shared_ptr<WifiConnectingPhases>& phases() const { return phases_; }

private:
    void answered(bool connected) {
        connected_ = connected;
        refresh();
    }

    // Safe to repeat in any order of events, since it derives everything from the phase and the
    // answer; the alert is the one step with a lasting effect.
    void refresh() {
        const Phase phase = phases_->phase();
        // The complete phase matches none of the three indexes, so all animations are hidden and
        // the picture takes their place.
        for (std::size_t index = 0; index < animations_.size(); ++index)
            animations_[index]->setVisible(static_cast<std::size_t>(phase) == index);
        complete_->setVisible(phase == Phase::complete);
        const auto state = wifiDoneState(phase, connected_);
        done_->setOpacity(state == WifiDoneState::done ? 1.0 : 0.2);
        // A failed state can be seen by several refreshes, as later phase changes call this again;
        // the flag keeps the alert to one showing. It is set before the alert opens, so a refresh
        // during the opening does not add a second.
        if (state == WifiDoneState::failed && !alerted_) {
            alerted_ = true;
            showNotConnectedAlert(this);
        }
    }

    std::shared_ptr<WifiConnectingPhases> phases_;
    std::vector<PhaseAnimation*> animations_;
    Picture* complete_;
    DialogButton* done_;
    std::optional<bool> connected_;
    bool alerted_ = false;
};

// --- demo-mode alert --------------------------------------------------------------------------

class DemoAlertPage : public DialogPage {
public:
    explicit DemoAlertPage(ConnectionDialog& dialog) : DialogPage(dialog, fixedLook(), "demoAlert") {
        // Back returns to the first page, which is the page beneath.
        addHeader(l10n::Key::enterDemoMode, true, true);
        // Built by hand and not with addBody: there is no button area on this page, so the body
        // has no fixed height and takes all the room under the header.
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(kInset, kInset, kInset, kInset);
        layout->setSpacing(0);
        layout->addStretch(1);
        auto* message = new ParagraphText(
            [](const l10n::L10n& texts) { return texts.demoModeMessage().toUpper(); },
            appFont(FontFace::regular, 16, 0.96), look_.text, kInnerWidth);
        message->setAlignment(Qt::AlignLeft);
        message->setObjectName(name("demoMessage"));
        layout->addWidget(message);
        layout->addSpacing(32);
        auto* ok = filledButton(keyText(l10n::Key::ok), look_, "ok");
        layout->addWidget(ok, 0, Qt::AlignCenter);
        layout->addSpacing(16);
        auto* again = new DialogButton(keyText(l10n::Key::connectMyKeyboard), look_.fill,
                                       [] { return QColor(Qt::white); }, appFont(FontFace::bold, 16));
        again->setOutlined([] { return whiteAt(0.24); });
        again->setObjectName(name("connectMyKeyboard"));
        layout->addWidget(again, 0, Qt::AlignCenter);
        layout->addStretch(1);
        column_->addWidget(body, 1);
        QObject::connect(ok, &QAbstractButton::clicked, this, [this] {
            // OK hands over to the callback in the options and passes it the dialog; the dialog is
            // not closed here. Without a callback the press does nothing.
            if (dialog_->options().showInterests) dialog_->options().showInterests(dialog_);
        });
        QObject::connect(again, &QAbstractButton::clicked, this, [this] { dialog_->popToFirst(); });
    }
};

// These return a page without a parent. Whoever calls one has to push the result, since it is the
// stack that takes ownership.
QWidget* usbPage(ConnectionDialog& dialog) { return new UsbPage(dialog); }
QWidget* clientPage(ConnectionDialog& dialog) { return new ClientPage(dialog); }
QWidget* demoAlertPage(ConnectionDialog& dialog) { return new DemoAlertPage(dialog); }
QWidget* selectPage(ConnectionDialog& dialog, ConnectionRoad road) { return new SelectPage(dialog, road); }
QWidget* connectedPage(ConnectionDialog& dialog, Task<bool> connecting) {
    return new ConnectedPage(dialog, std::move(connecting));
}
QWidget* wifiConnectingPage(ConnectionDialog& dialog, Task<bool> connecting) {
    return new WifiConnectingPage(dialog, std::move(connecting));
}

}  // namespace

ConnectionDialog::ConnectionDialog(services::ProviderContainer& container, ConnectionVariant variant,
                                   ConnectionDialogOptions options, QWidget* parent)
    : QWidget(parent), container_(container), variant_(variant), options_(std::move(options)) {
    setObjectName("connection");
    setFixedSize(kWidth, kHeight);
    stack_ = new QStackedWidget(this);
    stack_->setGeometry(rect());
    // The page reads the variant and keeps a pointer to this dialog while the constructor is still
    // running, so the variant has to be initialised and the stack created before this line.
    push(new FirstPage(*this));
    // A keyboard connected meanwhile (back by itself) leaves nothing to offer: the pages that
    // offer the ways to connect make way for the window that names it.
    connected_ = container.listen(services::connectedInstrumentProvider, [this](const auto& keyboard) {
        // The listener is also told when there is no keyboard, which is no reason to close. On
        // first launch the dialog stays as well, since its pages lead on to further steps.
        if (!keyboard || variant_ != ConnectionVariant::ordinary) return;
        // The list pages and those after them are left alone: a keyboard that connects there is
        // most likely the one being connected, and closing would take away the completion picture
        // and DONE.
        if (!dynamic_cast<FirstPage*>(currentPage()) && !dynamic_cast<UsbPage*>(currentPage()) &&
            !dynamic_cast<ClientPage*>(currentPage()))
            return;
        // Closing waits for the next turn, so the dialog is not taken down from within the
        // container's own notification. If the dialog is gone by then, the timer is dropped with
        // it.
        QTimer::singleShot(0, this, [this] { close(); });
    });
}

services::ConnectingService& ConnectionDialog::service() const {
    // A service given in the options takes precedence over the common one, so a caller can supply
    // its own for this dialog alone.
    return options_.service ? *options_.service : services::connectingService();
}

void ConnectionDialog::push(QWidget* page) {
    // The stack becomes the page's owner and appends it at the end, so the last index is the page
    // on show; pop relies on that.
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
}

void ConnectionDialog::pop() {
    // The first page is never removed, so the dialog has a page at all times and back on the
    // lowest one does nothing.
    if (stack_->count() <= 1) return;
    QWidget* top = stack_->widget(stack_->count() - 1);
    // The page beneath is shown before the top one is removed, so the choice of the next page is
    // not left to the stack.
    stack_->setCurrentIndex(stack_->count() - 2);
    stack_->removeWidget(top);
    // removeWidget does not delete the page. The deletion is deferred because pop usually runs
    // inside a click on that page's own back button.
    top->deleteLater();
}

void ConnectionDialog::popToFirst() {
    while (stack_->count() > 1) pop();
}

// Hides QWidget::close and acts on the dialog's handle instead, so it depends on setHandle having
// been called.
void ConnectionDialog::close() { handle_.close(); }

QWidget* ConnectionDialog::currentPage() const { return stack_->currentWidget(); }
int ConnectionDialog::depth() const { return stack_->count(); }

void ConnectionDialog::paintEvent(QPaintEvent*) {
    // The rounded shape; each page fills it with its own background, cut to it by the mask.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, drovikColors().contentsModal());
}

void ConnectionDialog::resizeEvent(QResizeEvent*) {
    // The constructor fixes the size before the stack exists, but Qt holds back the resize event
    // of a widget not yet shown, so the stack is there when this runs.
    stack_->setGeometry(rect());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    // The pages are plain rectangles that cover the whole dialog; this mask is what rounds their
    // corners. Its radius of 10 has to match the one in paintEvent.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

widgets::DialogHandle openConnectionDialog(QWidget* context, services::ProviderContainer& container,
                                           ConnectionVariant variant, ConnectionDialogOptions options) {
    auto* dialog = new ConnectionDialog(container, variant, std::move(options));
    DialogOptions dialogOptions;
    // The ordinary dialog may be left by the barrier or Escape. On first launch neither works, in
    // keeping with the first page, which has no close button there.
    const bool dismissible = variant == ConnectionVariant::ordinary;
    dialogOptions.barrierDismissible = dismissible;
    dialogOptions.escapeCloses = dismissible;
    dialogOptions.objectName = QStringLiteral("dialog.connection");
    QPointer<ConnectionDialog> shown(dialog);
    auto handle = showDialog(context, dialog, dialogOptions);
    // The handle exists only after showDialog has returned, so it is set afterwards, and skipped
    // if the dialog is already gone. Without it the close and DONE buttons would have nothing to
    // close.
    if (shown) shown->setHandle(handle);
    return handle;
}

std::function<void(QWidget* context)> connectKeyboardAction(services::ProviderContainer& container) {
    // The container is captured by reference and must outlive the returned action. The handle can
    // be dropped here because the dialog has been given its own.
    return [&container](QWidget* context) {
        openConnectionDialog(context, container, ConnectionVariant::ordinary);
    };
}

}  // namespace app::desktop
