/*
 * Shows the tutorial pages with a row of dots below, either as a first-launch step with a button
 * or as a titled page that follows demo mode. The pager owns the current page number; the dots and
 * the button keep a pointer to it and ask for the number when they paint, so a page change only
 * has to trigger a repaint and a new layout. The constructor decides which parts exist, skip_ in
 * one look and bar_ with the selection listener in the other, and later code tests those pointers.
 * layoutParts() places all the parts.
 */
#include "app/compact/introduction_page.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/compact/app_bar.h"
#include "app/compact/layout.h"
#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/compact/units.h"
#include "app/services/analytics.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"

namespace app::compact {

using desktop::kTutorialPages;
using desktop::TutorialSizes;
using desktop::TutorialVariant;

namespace {

constexpr QRgb kIntroductionBackground = 0xFF131418;
constexpr double kBarHeight = 48;
constexpr double kFirstLaunchFoot = 40;
// This foot and the 80 px spacer are plain pixels and stay the same on every frame; the double
// constants here are design units and go through Units.
constexpr int kMenuFootPixels = 20;
constexpr int kFirstLaunchSpacerPixels = 80;
constexpr double kButtonWidth = 80;

QColor inkOf(IntroductionLook look) {
    return look == IntroductionLook::firstLaunch ? QColor(Qt::white) : widgets::drovikColors().tabLabelColor();
}

// The five dots: a circle 12 units across in each cell of 24, opaque for the page on view.
class IntroductionDots : public QWidget {
public:
    IntroductionDots(IntroductionLook look, const desktop::TutorialPager* pager, QWidget* parent)
        : QWidget(parent), look_(look), pager_(pager) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void refresh() {
        setProperty("current", pager_->currentPage());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const Units units = Units::of(this);
        const double cell = units.length(24);
        // Centres the row of five cells: in a width of 390 with cells of 24 it starts at (390 -
        // 120) / 2 = 135, and the first dot's centre is at 147.
        const double left = (width() - cell * kTutorialPages) / 2;
        for (int i = 0; i < kTutorialPages; ++i) {
            QColor colour = inkOf(look_);
            // The factor is applied to the ink's own alpha, so a palette colour that is already
            // translucent keeps its share.
            colour.setAlphaF(colour.alphaF() * (i == pager_->currentPage() ? 1.0 : 0.3));
            painter.setBrush(colour);
            const QPointF centre(left + cell * (i + 0.5), height() / 2.0);
            painter.drawEllipse(centre, units.length(6), units.length(6));
        }
    }

private:
    IntroductionLook look_;
    const desktop::TutorialPager* pager_;
};

// SKIP / NEXT: a faint translucent fill and outline, rounded by 8 px, the label centred.
class IntroductionButton : public QAbstractButton {
public:
    IntroductionButton(const desktop::TutorialPager* pager, QWidget* parent) : QAbstractButton(parent), pager_(pager) {
        setCursor(Qt::PointingHandCursor);
    }
    QString label() const { return widgets::textsOf(this).text(desktop::skipButtonLabel(pager_->currentPage())); }
    // 80 wide, wider for a long translation (German ÜBERSPRINGEN): the label keeps its inset from
    // the frame at the left and, where the button meets the window's edge, both insets at the right.
    int preferredWidth() const {
        const Units units = Units::of(this);
        // With an inset of 4 px, a label 70 px wide needs 70 + 12 + 1 = 83 px and widens the
        // button, while one of 60 px needs 73 and leaves it at 80.
        const double text = QFontMetricsF(labelFont()).horizontalAdvance(label());
        // (and the frame's outline, half a pixel inside either edge)
        return std::max(units.px(kButtonWidth), static_cast<int>(std::ceil(text + 3 * units.length(kInset) + 1)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 41), 1));
        painter.setBrush(QColor(255, 255, 255, 20));
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(frame, 8, 8);
        painter.setPen(Qt::white);
        const double inset = Units::of(this).length(kInset);
        // The text's room is the width less one pixel and three insets, the reverse of
        // preferredWidth(): 83 px give back exactly 70. The two sums have to change together.
        widgets::drawFittedLine(painter, frame.adjusted(inset, 0, -2 * inset, 0), Qt::AlignCenter, label(), labelFont(), 2);
    }
    void changeEvent(QEvent* event) override {
        // A repaint is enough here, as label() looks the text up each time. The new width comes
        // from the page, which lays its parts out again on the same event.
        if (event->type() == QEvent::LanguageChange) update();
        QAbstractButton::changeEvent(event);
    }

private:
    static constexpr double kInset = 4;
    QFont labelFont() const { return widgets::appFont(widgets::FontFace::regular, Units::of(this).font(14)); }

    const desktop::TutorialPager* pager_;
};

}  // namespace

// The values are listed by position and must keep the order of the fields in TutorialSizes. Only
// the first one, the top gap, depends on demoMode, which is why setDemoMode() can pass on that
// single field. The status bar's inset is added to it in pixels, outside the scaling.
TutorialSizes compactTutorialSizes(IntroductionLook look, const Units& units, bool demoMode) {
    const auto u = [&units](double n) { return units.px(n); };
    const auto size = [&u](double w, double h) { return QSize(u(w), u(h)); };
    if (look == IntroductionLook::firstLaunch) {
        return {statusBarInset() + u(16 + 10), size(390, 502), u(390), u(310), u(20), {u(44), u(150), u(164)},
                size(155, 44), size(155, 150), size(160, 164), false, u(130),
                // The audio icon keeps its pixel size.
                QSize(60, 48), size(390, 502), size(390, 502), size(390, 420),
                {u(332), u(332), u(332), u(332), u(332)}, {u(145), u(145), u(145), u(145), u(145)},
                {u(23), u(23), u(23), u(23), u(23)}, units.font(14), units.font(16)};
    }
    return {statusBarInset() + u(demoMode ? 10 : 54), size(310, 405), u(330), u(310), u(20),
            {u(44), u(150), u(164)}, size(155, 44), size(155, 150), size(160, 164), true, u(155),
            QSize(60, 48), size(350, 369), size(390, 420), size(390, 420),
            {u(332), u(330), u(332), u(350), u(332)}, {u(145), u(145), u(145), u(145), u(145)},
            {u(10), u(1), u(10), u(10), u(23)}, units.font(14), units.font(16)};
}

IntroductionPage::IntroductionPage(services::ProviderContainer& container, IntroductionLook look)
    : container_(container), look_(look),
      name_(look == IntroductionLook::firstLaunch ? QStringLiteral("compact.introduction")
                                                  : QStringLiteral("compact.menuIntroduction")) {
    setObjectName(name_);
    // The layout's frame, not the widget's own frameSize().
    const Units units(compact::frameSize());
    // Having no selected instrument means demo mode. It is read before the pager is built because
    // the sizes passed to the pager depend on it.
    if (look == IntroductionLook::menu) demoMode_ = !container_.read(services::selectedInstrumentProvider);
    // Built before the dots and the button, which both store this pointer and read the page number
    // through it.
    pager_ = new desktop::TutorialPager(
        look == IntroductionLook::firstLaunch ? TutorialVariant::firstLaunch : TutorialVariant::menu, name_,
        compactTutorialSizes(look, units, demoMode_), this);
    auto* dots = new IntroductionDots(look, pager_, this);
    dots->setObjectName(name_ + ".dots");
    dots->refresh();
    dots_ = dots;
    pager_->setPageChanged([this, dots](int) {
        dots->refresh();
        if (skip_) {
            // SKIP and NEXT may differ in width.
            layoutParts();
            skip_->update();
        }
    });
    if (look == IntroductionLook::firstLaunch) {
        skip_ = new IntroductionButton(pager_, this);
        skip_->setObjectName(name_ + ".skip");
        connect(skip_, &QAbstractButton::clicked, this, [this] { skipOrNext(); });
        // The first-launch look ends here: bar_ stays null, nothing listens to the selection, and
        // demoMode_ keeps its initial false.
        return;
    }
    makeBar();
    selected_ = container_.listen(services::selectedInstrumentProvider,
                                  [this](const std::optional<model::SelectedInstrument>& selected) {
                                      setDemoMode(!selected);
                                  });
}

// Builds the bar anew, since its title is a finished string in the language of the moment. The
// current demo mode goes into the options and so survives the rebuild. show() is needed because Qt
// leaves a child hidden when it is added to a parent already on view.
void IntroductionPage::makeBar() {
    delete bar_;
    AppBarOptions options;
    options.title = widgets::textsOf(this).introduction();
    options.back = AppBarBack::chevron;
    options.demoMode = demoMode_;
    bar_ = CommonMobileWidgets::commonAppBar(container_, std::move(options));
    bar_->setParent(this);
    bar_->show();
    layoutParts();
}

// A repeated report of the same state stops at the first line. Otherwise demoMode_ has to be set
// before layoutParts(), which works out the bar's height from it; the pages' gap changes between
// 10 and 54 units.
void IntroductionPage::setDemoMode(bool demoMode) {
    if (demoMode == demoMode_) return;
    demoMode_ = demoMode;
    if (bar_) bar_->setDemoMode(demoMode);
    pager_->setTopGap(compactTutorialSizes(look_, Units(compact::frameSize()), demoMode).topGap);
    layoutParts();
}

void IntroductionPage::skipOrNext() {
    if (desktop::skipButtonLogs(pager_->currentPage())) services::analytics().log("skipTutorialSP_noParam");
    if (auto* stack = PageStack::nearest(this))
        stack->push(makeScreen(Screen::country, container_), RouteKind::slideIn);
}

void IntroductionPage::layoutParts() {
    const Units units = Units::of(this);
    const int bar = units.px(kBarHeight);
    if (look_ == IntroductionLook::firstLaunch) {
        // At one pixel per unit and a height of 844, the row starts at 844 - 40 - 48 = 756 and the
        // pager takes everything above it.
        const int barTop = height() - units.px(kFirstLaunchFoot) - bar;
        pager_->setGeometry(0, 0, width(), barTop);
        const int button = static_cast<IntroductionButton*>(skip_)->preferredWidth();
        // The dots centred between the space at the left, 80 px or as wide as a wider button,
        // and the button at the right.
        const int spacer = std::max(kFirstLaunchSpacerPixels, button);
        // In a width of 390, a button of 80 leaves the dots 230 px from x = 80, centred on the
        // page at 195. A button of 96 makes the left space 96 too, so they stay centred.
        skip_->setGeometry(width() - button, barTop, button, bar);
        dots_->setGeometry(spacer, barTop, width() - button - spacer, bar);
        return;
    }
    const int top = statusBarInset() + units.px(CompactAppBar::heightOf(AppBarRows::none, AppBarLook::standard, demoMode_));
    if (bar_) bar_->setGeometry(0, 0, width(), top);
    const int barTop = height() - kMenuFootPixels - bar;
    // The pager fills the space between the bar's lower edge and the dots, so it gets shorter or
    // taller as demo mode changes the bar's height.
    pager_->setGeometry(0, top, width(), barTop - top);
    dots_->setGeometry(0, barTop, width(), bar);
}

void IntroductionPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), look_ == IntroductionLook::firstLaunch
                                        ? QColor::fromRgba(kIntroductionBackground)
                                        : widgets::drovikColors().mainBackgroundColor());
}

void IntroductionPage::resizeEvent(QResizeEvent*) { layoutParts(); }

void IntroductionPage::changeEvent(QEvent* event) {
    // Only one of the two branches applies to a page, as no look has both a bar and a button. The
    // bar needs a rebuild for its title, the button just a new width for its label.
    if (event->type() == QEvent::LanguageChange && bar_) makeBar();
    if (event->type() == QEvent::LanguageChange && skip_) layoutParts();
    QWidget::changeEvent(event);
}

}  // namespace app::compact
