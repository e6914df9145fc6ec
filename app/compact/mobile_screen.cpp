/*
 * Runs a tabbed shell in which each tab keeps its own page stack, so switching tabs does not lose
 * the place reached in another. One index ties a tab's button, stack and menu entry together. The
 * buttons hold no state of their own about selection or enablement but ask the shell when they
 * paint, so a repaint of the bar brings them up to date. Connecting and start-up wait for the
 * first show event, with the binding made before the start.
 */
#include "app/compact/mobile_screen.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/compact/units.h"
#include "app/desktop/home_page.h"
#include "app/desktop/main_page.h"
#include "app/services/connecting_service.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/widgets/connecting_page.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"

namespace app::compact {

namespace {

// Relies on desktop::kMenuButtons listing its entries in the same order as kTabs. at() throws for
// an index out of range, so indices from outside are checked before they get here.
widgets::DrovikAppMenu menuOf(int index) {
    return desktop::kMenuButtons.at(static_cast<std::size_t>(index));
}

}  // namespace

// A tab of the bar: the icon (the selected one on the current tab) over the title, in the colour
// of its state.
class MobileScreen::TabButton : public QAbstractButton {
public:
    TabButton(const MobileScreen* shell, int index, QWidget* parent)
        : QAbstractButton(parent), shell_(shell), index_(index) {
        setObjectName("compact.shell.tab." + qName(kTabs.at(static_cast<std::size_t>(index))));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colors = widgets::drovikColors();
        const bool current = shell_->currentTab() == index_;
        // Disabled is tested before current: a tab that becomes disabled while it is open takes
        // the disabled colour but keeps its selected icon.
        const QColor color = !shell_->isTabEnabled(index_) ? colors.appMenuDisabledColor()
                             : current                     ? colors.appBellColor()
                                                           : colors.appMenuColor();
        const Units units = Units::of(this);
        const auto& entry = widgets::entry(menuOf(index_));
        const int titleHeight = units.px(13);
        // Centres icon, gap and title as one block. The icon size is used as plain pixels, while
        // the gap and the title height go through Units.
        const int top = (height() - kTabIconSize - units.px(2) - titleHeight) / 2;
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons,
                            current ? entry.selectedIcon : entry.icon,
                            QRectF((width() - kTabIconSize) / 2.0, top, kTabIconSize, kTabIconSize),
                            color);
        QFont font = widgets::appFont(widgets::FontFace::bold, units.font(9), 0.54);
        font.setWeight(QFont::Bold);
        painter.setPen(color);
        const QRect title(1, top + kTabIconSize + units.px(2), width() - 2, titleHeight);
        widgets::drawFittedLine(painter, title, Qt::AlignCenter, widgets::getTitle(menuOf(index_), this), font);
    }

private:
    const MobileScreen* shell_;
    int index_;
};

namespace {

// The bar's background, its top corners rounded over the same colour.
class TabBar : public QWidget {
public:
    TabBar() { setObjectName("compact.shell.tabBar"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = widgets::drovikColors().appBarBackgroundColor();
        painter.fillRect(rect(), color);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(corners, color);
    }
};

}  // namespace

MobileScreen::MobileScreen(services::ProviderContainer& container, MobileScreenOptions options,
                           QWidget* parent)
    : QWidget(parent), container_(container), options_(std::move(options)) {
    setObjectName("compact.mobileScreen");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* pages = new QStackedWidget;
    pages->setObjectName("compact.mobileScreen.pages");
    tabBar_ = new TabBar;
    auto* row = new QHBoxLayout(tabBar_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The loop order defines the tab index. The index is taken before the button is appended, so
    // it equals the place of the button, of the stack and of the page in the stacked widget.
    for (const Screen tab : kTabs) {
        auto* stack = new PageStack;
        stack->setObjectName("compact.shell.tabStack." + qName(tab));
        stack->push(makeScreen(tab, container));
        pages->addWidget(stack);
        stacks_.push_back(stack);
        const int index = static_cast<int>(buttons_.size());
        auto* button = new TabButton(this, index, tabBar_);
        connect(button, &QAbstractButton::clicked, this, [this, index] { tapTab(index); });
        row->addWidget(button);
        buttons_.push_back(button);
    }
    layout->addWidget(pages, 1);
    layout->addWidget(tabBar_);
    // The tabs follow the selection at once; the current one stays, enabled or not.
    selection_ = container_.listen(services::selectedInstrumentProvider,
                                   [this](const auto&) { tabBar_->update(); });
    networkFailures_ = desktop::networkFailuresOver(this, container_);
    selectTab(0);
}

MobileScreen::~MobileScreen() = default;

bool MobileScreen::isTabEnabled(int index) const {
    if (index < 0 || index >= static_cast<int>(kTabs.size())) return false;
    return desktop::isMenuButtonEnabled(menuOf(index), services::isDemoMode(container_));
}

// Does not ask whether the tab is enabled; that check belongs to tapTab(). The stacked widget is
// reached as the parent of the first stack, which holds because addWidget() reparented it, and the
// range test also covers an empty list.
void MobileScreen::selectTab(int index) {
    if (index < 0 || index >= static_cast<int>(stacks_.size())) return;
    current_ = index;
    static_cast<QStackedWidget*>(stacks_[0]->parentWidget())->setCurrentIndex(index);
    tabBar_->update();
}

// Tapping the current tab returns its stack to the first page. Either way the preview player is
// told to stop, whereas a tap on a disabled tab leaves it alone.
void MobileScreen::tapTab(int index) {
    if (!isTabEnabled(index)) return;
    if (index == current_) {
        tabStack(index)->popToFirst();
    } else {
        selectTab(index);
    }
    container_.notifier(services::justAudioStateProvider)->stop();
}

void MobileScreen::bindConnecting() {
    if (!options_.bindConnecting) return;
    // The connecting page is made once and kept, so later bindings after a change of language pass
    // the same object again.
    if (!connectingPage_) connectingPage_ = std::make_shared<widgets::WidgetConnectingPage>(this);
    services::connectingService().setupProvidersForBuild(connectingPage_, container_);
}

void MobileScreen::startUp() {
    auto start = options_.start ? *options_.start
                                : desktop::HomeState::appStart(desktop::networkCheckOver(this));
    services::detach(desktop::HomeState::start(std::move(start)));
}

void MobileScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once, when the shell is first in a shown window: the reconnection works through the
    // binding, so it comes first.
    if (started_) return;
    // Show events come again whenever the shell is hidden and shown, so this flag keeps start-up
    // to a single run. It also tells changeEvent() that a first binding was made; a language
    // change before that needs none, as the first show will bind.
    started_ = true;
    bindConnecting();
    startUp();
}

void MobileScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the bar's height is fixed here; the layout gives the remaining space to the pages.
    tabBar_->setFixedHeight(Units::of(this).px(kTabBarHeight));
}

void MobileScreen::changeEvent(QEvent* event) {
    // A build in the new language binds the service again, as the desktop home page does.
    if (event->type() == QEvent::LanguageChange && started_) bindConnecting();
    QWidget::changeEvent(event);
}

}  // namespace app::compact
