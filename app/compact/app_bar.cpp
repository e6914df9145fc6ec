/*
 * Builds the compact app bars, the DEMO strip and the title-row helpers, with sizes worked out
 * from design units. One AppBar class serves both the content pages and the titled pages; a flag
 * in its form picks the metrics. Its constructor decides which parts exist, applyDemoMode sets
 * their visibility and the bar's height, and placeParts positions them on every resize. Colours
 * are fetched while painting, so a repaint is enough to follow the palette. The headline and the
 * information strip are desktop widgets, refitted by an event filter each time they are resized.
 */
#include "app/compact/app_bar.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <utility>

#include "app/compact/backdrop_blur.h"
#include "app/compact/drive_info.h"
#include "app/compact/page_stack.h"
#include "app/compact/units.h"
#include "app/desktop/favorites_page.h"
#include "app/desktop/home_parts.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

namespace {

using widgets::drovikColors;

constexpr QRgb kDemoColor = 0xFF9E00FF;

// Keeps its own height in design units, so a parent only has to choose its place and width.
class DemoArea : public QWidget {
public:
    explicit DemoArea(QWidget* parent) : QWidget(parent) {
        setObjectName("compact.demoArea");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(Units::of(this).px(mobileDemoAreaHeight));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int height = Units::of(this).px(mobileDemoAreaHeight);
        // Fixing the height can cause another resize event; the comparison stops the cycle once
        // the height is right.
        if (this->height() != height) setFixedHeight(height);
    }

    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        QPainter painter(this);
        // The band is as wide as the design frame, so it spans the window at any size.
        const QSizeF band(units.length(390), units.length(36));
        // Centres the band: one 390 wide in a strip of 400 starts at 5. In a narrower strip the
        // start goes negative and both ends are cut off evenly.
        const QRectF area(QPointF((width() - band.width()) / 2, (height() - band.height()) / 2),
                          band);
        painter.fillRect(area, QColor::fromRgba(kDemoColor));
        QFont font =
            widgets::appFont(widgets::FontFace::regular, units.font(21), units.length(2.52));
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter, widgets::textsOf(this).demo());
    }
};

// Shows one picture while an instrument is connected and another, tinted with the text colour,
// while none is. The connection is read from the container at each paint and tap, not stored, so
// the two cannot disagree.
class KeyboardIconButton : public QAbstractButton {
public:
    KeyboardIconButton(services::ProviderContainer& container, double opacity)
        : container_(container), opacity_(opacity) {
        setObjectName("compact.keyboardButton");
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // The listener only asks for a repaint; paintEvent reads the new state itself.
        watch_ = container_.listen(services::connectedInstrumentProvider,
                                   [this](const auto&) { update(); });
        connect(this, &QAbstractButton::clicked, this, [this] {
            // With nothing connected there is no drive to show, so the tap has no effect.
            if (connected()) showInstrumentDriveInfo(this, container_);
        });
    }

    QSize sizeHint() const override {
        const Units units = Units::of(this);
        return {units.px(42), units.px(24)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity_);
        if (connected()) {
            widgets::paintAsset(painter, "assets/images/mini_keyboard.svg", rect());
        } else {
            widgets::paintAsset(painter, "assets/images/products.svg", rect(),
                                drovikColors().textColor());
        }
    }

private:
    bool connected() const {
        return container_.read(services::connectedInstrumentProvider).has_value();
    }

    services::ProviderContainer& container_;
    double opacity_;
    services::Subscription watch_;
};

// Every bar's parts and metrics: the content pages' bar (a row of 50, the arrow 32 x 32, the
// title over the middle five sevenths, the button at 70 %) and the titled pages' shapes.
struct BarForm {
    AppBarOptions options;
    // True for the bar built from a plain title, false for the one built from AppBarOptions.
    bool contentPage = false;
};

constexpr double kTopGap = 10;
constexpr double kSlotWidth = 56;
constexpr double kSlotHeight = 44;
constexpr QRgb kFirstLaunchBackground = 0xFF131418;

// Design units below the title row. heightOf adds them to the bar's height, and placeParts gives
// the same space to the lower rows.
double lowerRowsHeight(AppBarRows rows) {
    switch (rows) {
        case AppBarRows::tabRow:
            return 48;
        case AppBarRows::captionAndTabRow:
            return 97;
        case AppBarRows::dividerAndToolRow:
            return 49;
        case AppBarRows::none:
            break;
    }
    return 0;
}

QColor white(double alpha) {
    QColor color(Qt::white);
    color.setAlphaF(alpha);
    return color;
}
// A plain function with the same signature as titleColor, so that one conditional can choose
// between the two pointers.
QColor plainWhite() { return Qt::white; }

// A bar made of optional parts. The pointers for back, keyboard and step label stay null when the
// form leaves the part out, and each later use tests for that.
class AppBar : public CompactAppBar {
public:
    AppBar(services::ProviderContainer& container, BarForm form) : form_(std::move(form)) {
        // Refers to the stored copy, because the form parameter has already been moved from.
        const AppBarOptions& options = form_.options;
        setObjectName("compact.appBar");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        demo_ = mobileDemoArea(this);
        if (options.back != AppBarBack::none || form_.contentPage) {
            const bool chevron = options.back == AppBarBack::chevron;
            const bool tinted = options.look == AppBarLook::standard;
            // The tint is a function called at each paint, so the arrow follows a palette change.
            // An empty result asks for no tint.
            back_ = new BackControl(
                chevron ? "assets/images/chevron_backward.svg" : "assets/images/back.svg",
                [tinted]() -> std::optional<QColor> {
                    if (tinted) return drovikColors().textColor();
                    return std::nullopt;
                },
                this);
            back_->setObjectName("compact.appBar.back");
            connect(back_, &QAbstractButton::clicked, this, [this] {
                // A handler given by the owner replaces the pop; it does not run in addition to
                // it. With neither a handler nor a stack the tap does nothing.
                if (form_.options.onBack) {
                    form_.options.onBack();
                } else if (PageStack* stack = PageStack::nearest(this)) {
                    stack->pop();
                }
            });
        }
        title_ = new widgets::PaletteText(
            options.title, QFont(),
            options.look == AppBarLook::firstLaunch ? &plainWhite : &titleColor, 1.0, this);
        title_->setObjectName("compact.appBar.title");
        title_->setAlignment(Qt::AlignCenter);
        // The text function takes over from the fixed title and is given the texts to choose from,
        // so the title can follow the language.
        if (options.titleText) {
            desktop::followTexts(title_, [title = title_, text = options.titleText](const l10n::L10n& texts) {
                title->setText(text(texts));
            });
        }
        right_ = new QWidget(this);
        right_->setObjectName("compact.appBar.right");
        // The button belongs to the standard look alone: a first-launch bar asking for it gets an
        // empty right slot, which still takes its width and so keeps the title centred.
        if (options.right == AppBarRight::keyboardButton && options.look == AppBarLook::standard) {
            keyboard_ = CommonMobileWidgets::keyboardIconButton(
                container,
                form_.contentPage ? CommonMobileWidgets::kAppBarKeyboardOpacity : 1.0);
            // The content pages' bar places the button in its own right seventh.
            keyboard_->setParent(form_.contentPage ? static_cast<QWidget*>(this) : right_);
        } else if (options.right == AppBarRight::stepLabel) {
            step_ = new widgets::PaletteText(
                options.stepLabel, QFont(),
                options.look == AppBarLook::firstLaunch ? &plainWhite : &titleColor, 0.5, right_);
            step_->setObjectName("compact.appBar.step");
            step_->setAlignment(Qt::AlignCenter);
        }
        if (options.lowerRows) {
            // The bar becomes the parent and so the owner of the rows. A name the caller has set
            // is kept; only a nameless widget gets the default.
            form_.options.lowerRows->setParent(this);
            form_.options.lowerRows->setObjectName(form_.options.lowerRows->objectName().isEmpty()
                                                       ? QStringLiteral("compact.appBar.rows")
                                                       : form_.options.lowerRows->objectName());
        }
        // Comes last because it shows or hides parts that must exist by now, and it gives the bar
        // its first height.
        applyDemoMode();
    }

    void setDemoMode(bool demoMode) override {
        if (form_.options.demoMode == demoMode) return;
        form_.options.demoMode = demoMode;
        applyDemoMode();
        // Called directly because a hidden bar gets its resize event only later, and the parts
        // have to move as soon as the strip comes or goes.
        placeParts();
    }

    void setBackVisible(bool visible) override {
        if (back_) back_->setVisible(visible);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        placeParts();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto& colors = drovikColors();
        const Units units = Units::of(this);
        const int border = units.px(1);
        const bool firstLaunch = form_.options.look == AppBarLook::firstLaunch;
        // A content page's bar skips the background and lays only the gradient and the line over
        // what is behind it.
        if (!form_.contentPage) {
            // What lies under the bar is the page's plain background, which a blur keeps as
            // it is.
            if (firstLaunch) {
                painter.fillRect(rect(), QColor::fromRgba(kFirstLaunchBackground));
            } else {
                painter.drawImage(QPoint(0, 0), backdrop_.under(this));
            }
            // Painted from back to front: background, tint, gradient, lines. The tint has to come
            // after the background, or it would be covered.
            painter.fillRect(rect(), firstLaunch ? white(0.09) : colors.mainBackgroundColor2());
        }
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, firstLaunch ? white(0.12) : colors.appBarGradationTopColor());
        gradient.setColorAt(1, firstLaunch ? white(0) : colors.appBarGradationEndColor());
        painter.fillRect(rect(), gradient);
        const QColor line = firstLaunch ? white(0.16) : colors.dividerColor();
        if (firstLaunch) painter.fillRect(QRect(0, 0, width(), border), line);
        // The bottom line takes the last unit of the bar, which placeParts keeps free of the lower
        // rows.
        painter.fillRect(QRect(0, height() - border, width(), border), line);
    }

private:
    static QColor titleColor() { return drovikColors().tabLabelColor(); }
    // Centres a size in a slot with whole-pixel division: 32 in a slot of 55 starts 11 in. A size
    // larger than the slot sticks out on both sides.
    static QRect centred(const QRect& slot, QSize size) {
        return QRect(slot.left() + (slot.width() - size.width()) / 2,
                     slot.top() + (slot.height() - size.height()) / 2, size.width(),
                     size.height());
    }

    // The first-launch look has no strip even in demo mode, in step with heightOf, which returns
    // the same height for it either way.
    bool showsStrip() const {
        return form_.options.demoMode && form_.options.look == AppBarLook::standard;
    }

    // The one source of the bar's height, read by applyDemoMode and placeParts alike. The status
    // bar inset is already in pixels, so it is added outside the unit conversion, and content
    // pages leave it out.
    int barHeight(const Units& units) const {
        if (form_.contentPage) {
            return units.px(CommonMobileWidgets::kAppBarHeight) +
                   (showsStrip() ? units.px(mobileDemoAreaHeight) : 0);
        }
        return statusBarInset() +
               units.px(heightOf(form_.options.rows, form_.options.look, form_.options.demoMode));
    }

    // Has to agree with heightOf, which counts 47 for a bar without lower rows and 48 for one with
    // them; otherwise the rows would not fill the space left for them.
    double titleRowHeight() const {
        if (form_.contentPage) return 50;
        const bool roomy = form_.options.rows != AppBarRows::none ||
                           form_.options.look == AppBarLook::firstLaunch;
        return roomy ? 48 : 47;
    }

    void applyDemoMode() {
        demo_->setVisible(showsStrip());
        // The right slot stays empty while no keyboard is selected, connected or not.
        if (keyboard_) keyboard_->setVisible(!form_.options.demoMode || form_.contentPage);
        setFixedHeight(barHeight(Units::of(this)));
    }

    // Works downwards: inset and gap, strip if shown, title row, lower rows. It can run any number
    // of times, since each position is worked out afresh from the current size.
    void placeParts() {
        const Units units = Units::of(this);
        // Units can change with the window, so the height is checked first. Setting it may run
        // this method again from the resize event; that inner pass finds the height right and goes
        // on.
        if (height() != barHeight(units)) setFixedHeight(barHeight(units));
        int top = (form_.contentPage ? 0 : statusBarInset()) + units.px(kTopGap);
        if (showsStrip()) {
            demo_->setGeometry(0, top, width(), units.px(mobileDemoAreaHeight));
            top += units.px(mobileDemoAreaHeight);
        }
        const QRect row(0, top, width(), units.px(titleRowHeight()));
        QRect left;
        QRect right;
        if (form_.contentPage) {
            // The title takes five times the width of each side.
            const int side = row.width() / 7;
            left = QRect(row.left(), row.top(), side, row.height());
            right = QRect(row.right() + 1 - side, row.top(), side, row.height());
            if (back_) back_->place(centred(left, QSize(units.px(32), units.px(32))), row);
            title_->setFont(
                widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(1.92)));
        } else {
            const QSize slot(units.px(kSlotWidth), units.px(kSlotHeight));
            left = centred(QRect(row.left(), row.top(), slot.width(), row.height()), slot);
            // The right slot mirrors the left one, which keeps the title between them centred in
            // the row.
            right = centred(QRect(row.right() + 1 - slot.width(), row.top(), slot.width(),
                                  row.height()),
                            slot);
            if (back_) back_->place(centred(left, QSize(units.px(24), units.px(24))), row);
            title_->setFont(
                widgets::appFont(widgets::FontFace::regular, units.font(21), units.length(2.52)));
            if (step_) {
                step_->setFont(widgets::appFont(widgets::FontFace::regular, units.font(16)));
            }
        }
        right_->setGeometry(right);
        if (keyboard_) {
            // The two cases use different coordinates: the bar's own on a content page, the slot's
            // otherwise. They match the parent chosen in the constructor, so change both together.
            keyboard_->setGeometry(
                centred(form_.contentPage ? right : right_->rect(), keyboard_->sizeHint()));
        }
        if (step_) step_->setGeometry(right_->rect());
        // Runs from the first column after the left slot to the last one before the right slot, so
        // the title overlaps neither.
        title_->setGeometry(left.right() + 1, row.top(), right.left() - left.right() - 1,
                            row.height());
        if (form_.options.lowerRows) {
            const int rowsTop = row.bottom() + 1;
            // With a caption and a tab row at one pixel per unit, no inset and no strip, the bar
            // is 156 high and the rows start at 58, which leaves 156 - 1 - 58 = 97. The lower
            // limit of 0 covers a bar that is still too short.
            form_.options.lowerRows->setGeometry(
                0, rowsTop, width(), std::max(0, height() - units.px(1) - rowsTop));
        }
    }

    BarForm form_;
    QWidget* demo_ = nullptr;
    BackControl* back_ = nullptr;
    widgets::PaletteText* title_;
    QWidget* right_;
    QAbstractButton* keyboard_ = nullptr;
    widgets::PaletteText* step_ = nullptr;
    BlurredBackdrop backdrop_{5};
};

// Lays a desktop bar out again in design units whenever its width changes with the window.
class UnitsFollower : public QObject {
public:
    // Being a child of the bar, the follower is deleted with it and needs no other owner. It
    // applies the units once at the start, so the bar has its sizes before the first resize.
    UnitsFollower(QWidget* bar, std::function<void(const Units&)> apply)
        : QObject(bar), bar_(bar), apply_(std::move(apply)) {
        bar->installEventFilter(this);
        apply_(Units::of(bar));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The bar already has its new size when the filter sees the event. The apply functions fix
        // a height only when it differs, which keeps their own resizes from repeating without end.
        if (watched == bar_ && event->type() == QEvent::Resize) apply_(Units::of(bar_));
        // Returning false lets the bar handle the resize as well.
        return false;
    }

private:
    QWidget* bar_;
    std::function<void(const Units&)> apply_;
};

}  // namespace

BackControl::BackControl(QString asset, std::function<std::optional<QColor>()> tint, QWidget* parent)
    : QAbstractButton(parent), asset_(std::move(asset)), tint_(std::move(tint)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

// Makes the tap area larger than the icon: from the left edge, over the full row height, to as far
// beyond the icon as the icon lies from the edge. An icon 32 wide at 11 gives a width of 43 + 11 =
// 54.
void BackControl::place(const QRect& icon, const QRect& row) {
    const int right = icon.right() + 1 + std::max(0, icon.left());
    setGeometry(0, row.top(), right, row.height());
    // The control starts at the top of the row, so the icon is moved from the bar's coordinates
    // into its own.
    icon_ = icon.translated(0, -row.top());
    update();
}

void BackControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    widgets::paintAsset(painter, asset_.toStdString(), QRectF(icon_), tint_ ? tint_() : std::nullopt);
}

QWidget* mobileDemoArea(QWidget* parent) {
    return new DemoArea(parent);
}

QWidget* CommonMobileWidgets::commonAppBar(services::ProviderContainer& container,
                                           const QString& title, bool demoMode,
                                           std::function<void()> onBack) {
    AppBarOptions options;
    options.title = title;
    options.back = AppBarBack::arrow;
    // The wrapper is never empty, so this bar does not fall back to popping the page stack:
    // without a callback, its back arrow does nothing.
    options.onBack = [onBack = std::move(onBack)] {
        if (onBack) onBack();
    };
    options.demoMode = demoMode;
    return new AppBar(container, {std::move(options), true});
}

CompactAppBar* CommonMobileWidgets::commonAppBar(services::ProviderContainer& container,
                                                 AppBarOptions options) {
    return new AppBar(container, {std::move(options), false});
}

// In design units, without the status bar inset. A plain bar is 10 + 47 + 0 + 1 + 1 = 59 and one
// with a tab row 10 + 48 + 48 + 0 + 1 = 107; demo mode adds the strip. The first-launch look is 60
// whatever the rows.
double CompactAppBar::heightOf(AppBarRows rows, AppBarLook look, bool demoMode) {
    if (look == AppBarLook::firstLaunch) return 60;
    return kTopGap + (rows == AppBarRows::none ? 47 : 48) + lowerRowsHeight(rows) +
           (rows == AppBarRows::none ? 1 : 0) + 1 + (demoMode ? mobileDemoAreaHeight : 0);
}

namespace {
// One value in pixels for the whole process. Setting it does not notify bars that exist; they read
// it when they next work out their height or place their parts.
int statusBarInsetPixels = 0;
}  // namespace

int statusBarInset() { return statusBarInsetPixels; }
void setStatusBarInset(int pixels) { statusBarInsetPixels = pixels; }

QAbstractButton* CommonMobileWidgets::keyboardIconButton(services::ProviderContainer& container,
                                                         double opacity) {
    return new KeyboardIconButton(container, opacity);
}

QWidget* CommonMobileWidgets::headline(const QString& title, QWidget* button, double rightInset) {
    QWidget* bar = widgets::CommonDesktopWidgets::headline(title, button);
    bar->setObjectName("compact.headline");
    auto* text = bar->findChild<widgets::PaletteText*>("headline.title");
    // The function holds plain pointers to the title and the button, so both have to live as long
    // as the bar.
    new UnitsFollower(bar, [bar, text, button, rightInset](const Units& units) {
        const int height = units.px(kHeadlineHeight);
        if (bar->height() != height) bar->setFixedHeight(height);
        if (text) {
            text->setFont(widgets::appFont(widgets::FontFace::light, units.font(20), 2.4));
            text->setFixedHeight(units.px(kHeadlineLineHeight));
        }
        bar->layout()->setContentsMargins(units.px(16), 0, units.px(rightInset), 0);
        // A button sized in units takes its size again.
        if (button) button->updateGeometry();
    });
    return bar;
}

namespace {
// Width kept free at each end of a title row. The button and the title text both use it, which
// keeps them from overlapping.
constexpr double kTitleRowEnd = 56;
constexpr double kTitleRowButtonBox = 44;
}  // namespace

void CommonMobileWidgets::placeTitleRowButton(QAbstractButton* button, const QRect& row,
                                              const Units& units) {
    // At one pixel per unit, a row 390 wide and 48 high at the origin gives a box at 334, 2 that
    // is 56 wide and 44 high.
    const QRect box(row.right() + 1 - units.px(kTitleRowEnd),
                    row.top() + (row.height() - units.px(kTitleRowButtonBox)) / 2,
                    units.px(kTitleRowEnd), units.px(kTitleRowButtonBox));
    // The button keeps its preferred size; the box only decides where its centre goes.
    const QSize size = button->sizeHint();
    button->setGeometry(QRect(
        QPoint(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), size));
}

void CommonMobileWidgets::paintTitleRowText(QPainter& painter, const QRect& row,
                                            const QString& title, const Units& units) {
    painter.setPen(drovikColors().tabLabelColor());
    painter.setFont(
        widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(1.92)));
    // Both ends are cut by the same width although the button stands only on the right, so the
    // title stays in the middle of the row.
    painter.drawText(row.adjusted(units.px(kTitleRowEnd), 0, -units.px(kTitleRowEnd), 0),
                     Qt::AlignCenter, title);
}

desktop::InformationStrip* CommonMobileWidgets::informationStrip(const QString& name,
                                                                 double textSize,
                                                                 double rightInset) {
    auto* strip = new desktop::InformationStrip(name);
    // The text is found by its object name, so that name has to be the strip's name plus ".text";
    // if none is found, the rest is still laid out.
    auto* text = strip->findChild<QWidget*>(name + ".text");
    new UnitsFollower(strip, [strip, text, textSize, rightInset](const Units& units) {
        const int height = units.px(kInformationStripHeight);
        if (strip->height() != height) strip->setFixedHeight(height);
        strip->layout()->setContentsMargins(0, 0, units.px(rightInset), 0);
        // The back button fills the strip's height, so it has to be resized along with it.
        strip->backButton()->setFixedSize(units.px(36), height);
        if (text) text->setFont(widgets::appFont(widgets::FontFace::regular, units.font(textSize), 1.2));
    });
    return strip;
}

}  // namespace app::compact
