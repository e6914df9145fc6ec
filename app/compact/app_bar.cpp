#include "app/compact/app_bar.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <utility>

#include "app/compact/drive_info.h"
#include "app/compact/units.h"
#include "app/desktop/favorites_page.h"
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
        if (this->height() != height) setFixedHeight(height);
    }

    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        QPainter painter(this);
        // The band is as wide as the design frame, so it spans the window at any size.
        const QSizeF band(units.length(390), units.length(36));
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

class KeyboardIconButton : public QAbstractButton {
public:
    KeyboardIconButton(services::ProviderContainer& container, double opacity)
        : container_(container), opacity_(opacity) {
        setObjectName("compact.keyboardButton");
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        watch_ = container_.listen(services::connectedInstrumentProvider,
                                   [this](const auto&) { update(); });
        connect(this, &QAbstractButton::clicked, this, [this] {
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

class AppBar : public QWidget {
public:
    AppBar(services::ProviderContainer& container, const QString& title, bool demoMode,
           std::function<void()> onBack)
        : demoMode_(demoMode) {
        setObjectName("compact.appBar");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (demoMode_) demo_ = mobileDemoArea(this);
        back_ = new widgets::PaintedButton(
            [](QPainter& painter, const QRect& box, bool) {
                widgets::paintAsset(painter, "assets/images/back.svg", box,
                                    drovikColors().textColor());
            },
            this);
        back_->setObjectName("compact.appBar.back");
        connect(back_, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
            if (onBack) onBack();
        });
        title_ = new widgets::PaletteText(title, QFont(), &textColor, 1.0, this);
        title_->setObjectName("compact.appBar.title");
        title_->setAlignment(Qt::AlignCenter);
        keyboard_ = CommonMobileWidgets::keyboardIconButton(
            container, CommonMobileWidgets::kAppBarKeyboardOpacity);
        keyboard_->setParent(this);
        setFixedHeight(barHeight(Units::of(this)));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const Units units = Units::of(this);
        if (height() != barHeight(units)) setFixedHeight(barHeight(units));
        int top = units.px(10);
        if (demo_) {
            demo_->setGeometry(0, top, width(), units.px(mobileDemoAreaHeight));
            top += units.px(mobileDemoAreaHeight);
        }
        // The title takes five times the width of each side.
        const QRect row(0, top, width(), units.px(50));
        const int side = row.width() / 7;
        const QRect left(row.left(), row.top(), side, row.height());
        const QRect right(row.right() + 1 - side, row.top(), side, row.height());
        back_->setGeometry(centred(left, QSize(units.px(32), units.px(32))));
        keyboard_->setGeometry(centred(right, keyboard_->sizeHint()));
        title_->setGeometry(left.right() + 1, row.top(), right.left() - left.right() - 1,
                            row.height());
        title_->setFont(
            widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(1.92)));
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto& colors = drovikColors();
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, colors.appBarGradationTopColor());
        gradient.setColorAt(1, colors.appBarGradationEndColor());
        painter.fillRect(rect(), gradient);
        const int border = Units::of(this).px(1);
        painter.fillRect(QRect(0, height() - border, width(), border), colors.dividerColor());
    }

private:
    static QColor textColor() { return drovikColors().textColor(); }
    static QRect centred(const QRect& slot, QSize size) {
        return QRect(slot.center().x() - size.width() / 2 + 1,
                     slot.center().y() - size.height() / 2 + 1, size.width(), size.height());
    }
    int barHeight(const Units& units) const {
        return units.px(CommonMobileWidgets::kAppBarHeight) +
               (demoMode_ ? units.px(mobileDemoAreaHeight) : 0);
    }

    bool demoMode_;
    QWidget* demo_ = nullptr;
    QAbstractButton* back_;
    widgets::PaletteText* title_;
    QAbstractButton* keyboard_;
};

// Lays a desktop bar out again in design units whenever its width changes with the window.
class UnitsFollower : public QObject {
public:
    UnitsFollower(QWidget* bar, std::function<void(const Units&)> apply)
        : QObject(bar), bar_(bar), apply_(std::move(apply)) {
        bar->installEventFilter(this);
        apply_(Units::of(bar));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::Resize) apply_(Units::of(bar_));
        return false;
    }

private:
    QWidget* bar_;
    std::function<void(const Units&)> apply_;
};

}  // namespace

QWidget* mobileDemoArea(QWidget* parent) {
    return new DemoArea(parent);
}

QWidget* CommonMobileWidgets::commonAppBar(services::ProviderContainer& container,
                                           const QString& title, bool demoMode,
                                           std::function<void()> onBack) {
    return new AppBar(container, title, demoMode, std::move(onBack));
}

QAbstractButton* CommonMobileWidgets::keyboardIconButton(services::ProviderContainer& container,
                                                         double opacity) {
    return new KeyboardIconButton(container, opacity);
}

QWidget* CommonMobileWidgets::headline(const QString& title, QWidget* button) {
    QWidget* bar = widgets::CommonDesktopWidgets::headline(title, button);
    bar->setObjectName("compact.headline");
    auto* text = bar->findChild<widgets::PaletteText*>("headline.title");
    new UnitsFollower(bar, [bar, text](const Units& units) {
        const int height = units.px(kHeadlineHeight);
        if (bar->height() != height) bar->setFixedHeight(height);
        if (text) text->setFont(widgets::appFont(widgets::FontFace::light, units.font(20), 2.4));
    });
    return bar;
}

namespace {
constexpr double kTitleRowEnd = 56;
constexpr double kTitleRowButtonBox = 44;
}  // namespace

void CommonMobileWidgets::placeTitleRowButton(QAbstractButton* button, const QRect& row,
                                              const Units& units) {
    const QRect box(row.right() + 1 - units.px(kTitleRowEnd),
                    row.top() + (row.height() - units.px(kTitleRowButtonBox)) / 2,
                    units.px(kTitleRowEnd), units.px(kTitleRowButtonBox));
    const QSize size = button->sizeHint();
    button->setGeometry(QRect(
        QPoint(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), size));
}

void CommonMobileWidgets::paintTitleRowText(QPainter& painter, const QRect& row,
                                            const QString& title, const Units& units) {
    painter.setPen(drovikColors().tabLabelColor());
    painter.setFont(
        widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(1.92)));
    painter.drawText(row.adjusted(units.px(kTitleRowEnd), 0, -units.px(kTitleRowEnd), 0),
                     Qt::AlignCenter, title);
}

desktop::InformationStrip* CommonMobileWidgets::informationStrip(const QString& name,
                                                                 double textSize,
                                                                 double rightInset) {
    auto* strip = new desktop::InformationStrip(name);
    auto* text = strip->findChild<QWidget*>(name + ".text");
    new UnitsFollower(strip, [strip, text, textSize, rightInset](const Units& units) {
        const int height = units.px(kInformationStripHeight);
        if (strip->height() != height) strip->setFixedHeight(height);
        strip->layout()->setContentsMargins(units.px(4), 0, units.px(rightInset), 0);
        strip->backButton()->setFixedSize(units.px(32), units.px(32));
        if (text) text->setFont(widgets::appFont(widgets::FontFace::regular, units.font(textSize), 1.2));
    });
    return strip;
}

}  // namespace app::compact
