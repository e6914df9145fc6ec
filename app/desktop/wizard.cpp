/*
 * Runs the first-launch steps as a stack of pages and builds the bars and buttons those pages
 * share. Forward callbacks push a new page, back callbacks pop one, and the last step swaps the
 * whole stack for the page made by makeHome_. The navigator keeps its own route list beside the
 * QStackedLayout, so push, pop and replaceAll have to change both together. Pages are removed with
 * deleteLater because the call that removes a page can come from that page's own callback.
 */
#include "app/desktop/wizard.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/desktop/country_page.h"
#include "app/desktop/first_launch_keyboard.h"
#include "app/desktop/interests_page.h"
#include "app/desktop/introduction_page.h"
#include "app/desktop/setup_completed_page.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

namespace app::desktop {

using widgets::appFont;
using widgets::FontFace;
using widgets::withOpacity;

// --- the navigator -----------------------------------------------------------------------------

WizardNavigator::WizardNavigator(QWidget* parent) : QWidget(parent) {
    setObjectName("wizardNavigator");
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
}

void WizardNavigator::push(QWidget* page) {
    if (!routes_.empty()) {
        // Dialogs open over the page below stay with it, beneath the new page.
        for (QWidget* layer : widgets::openDialogLayers(this)) {
            // A layer that is already hidden may belong to a lower route from an earlier push;
            // recording it again here would make the wrong pop show it.
            if (!layer->isVisible()) continue;
            layer->hide();
            routes_.back().coveredDialogs.emplace_back(layer);
        }
    }
    routes_.push_back({page, {}});
    // Adding a page makes it current only when the layout was empty, hence the explicit
    // setCurrentWidget after it.
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
}

void WizardNavigator::pop() {
    if (routes_.size() < 2) return;
    // Read before pop_back destroys the route. The pointer is null if the page was already deleted
    // elsewhere, and then only the route is dropped.
    QWidget* page = routes_.back().page;
    routes_.pop_back();
    if (page) {
        stack_->removeWidget(page);
        // removeWidget leaves the page a child of the navigator, so it is hidden until the
        // deferred deletion runs.
        page->hide();
        page->deleteLater();
    }
    Route& below = routes_.back();
    if (below.page) stack_->setCurrentWidget(below.page);
    for (const auto& layer : below.coveredDialogs) {
        // The pointer is null for a dialog that was deleted while covered.
        if (layer) layer->show();
    }
    // Emptied so that a later push records afresh and a later pop does not reopen dialogs closed
    // in between.
    below.coveredDialogs.clear();
}

void WizardNavigator::replaceAll(QWidget* page) {
    // With the routes moved out, push sees an empty list and takes its first-page path: it hides
    // no dialogs and records none.
    auto old = std::move(routes_);
    routes_.clear();
    push(page);
    for (auto& route : old) {
        // A dialog left beneath a page goes with the pages.
        for (const auto& layer : route.coveredDialogs) {
            if (layer) layer->deleteLater();
        }
        if (!route.page) continue;
        // The new page is already current, so taking the old ones out does not change what shows.
        stack_->removeWidget(route.page);
        route.page->hide();
        route.page->deleteLater();
    }
}

std::vector<QWidget*> WizardNavigator::routes() const {
    std::vector<QWidget*> pages;
    for (const auto& route : routes_) {
        if (route.page) pages.push_back(route.page);
    }
    return pages;
}

// Null when there is no route, and also when the top page was deleted from outside.
QWidget* WizardNavigator::top() const { return routes_.empty() ? nullptr : routes_.back().page.data(); }

// --- the chain ----------------------------------------------------------------------------------

FirstLaunchWizard::FirstLaunchWizard(services::ProviderContainer& container, WizardNavigator* navigator,
                                     std::function<QWidget*()> makeHome)
    : QObject(navigator), container_(container), navigator_(navigator), makeHome_(std::move(makeHome)) {}

// The page callbacks capture this wizard, which is itself a child of the navigator, so it must
// stay alive as long as its pages can call it.
QWidget* FirstLaunchWizard::start() {
    auto* page = new DesktopFirstLaunchIntroduction([this] { toCountry(); });
    navigator_->push(page);
    return page;
}

void FirstLaunchWizard::toCountry() {
    navigator_->push(new DesktopFirstLaunchSelectCountry([this] { back(); }, [this] { toKeyboard(); }));
}

void FirstLaunchWizard::toKeyboard() {
    // Its NEXT and the demo alert's OK both lead to the categories step.
    navigator_->push(new DesktopFirstLaunchYourKeyboard(container_, {[this] { back(); }, [this] { toCategories(); }}));
}

// Categories and regions use the same page class; the kind and the forward callback are what
// differ.
void FirstLaunchWizard::toCategories() {
    navigator_->push(new DesktopFirstLaunchInterests(InterestsKind::categories, [this] { back(); },
                                                     [this] { toRegions(); }));
}

void FirstLaunchWizard::toRegions() {
    navigator_->push(new DesktopFirstLaunchInterests(InterestsKind::regions, [this] { back(); },
                                                     [this] { toSetupCompleted(); }));
}

void FirstLaunchWizard::toSetupCompleted() {
    navigator_->push(new DesktopFirstLaunchSetupCompleted([this] { back(); }, [this] { goToHome(); }));
}

void FirstLaunchWizard::back() { navigator_->pop(); }

void FirstLaunchWizard::goToHome() {
    // makeHome_ runs before replaceAll begins, so the wizard pages still exist while the home page
    // is built. Without a makeHome_ the wizard stays where it is.
    if (makeHome_) navigator_->replaceAll(makeHome_());
}

// --- the shared look --------------------------------------------------------------------------

WizardPage::WizardPage(QWidget* parent) : QWidget(parent) {}

void WizardPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor::fromRgba(kWizardBackground));
}

namespace {

class WhiteBar : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

}  // namespace

// Wider than any translation of a title, narrower than the least window.
constexpr int kWizardTitleWidth = 552;

QWidget* wizardTitleBar(l10n::Key title, const QString& objectName) {
    auto* bar = new WhiteBar;
    bar->setFixedHeight(kWizardBarHeight);
    auto* layout = new QHBoxLayout(bar);
    // The colour is given as a function but returns a constant, so the title looks the same in
    // every colour mode.
    auto* text = new widgets::ParagraphText(widgets::keyText(title), appFont(FontFace::regular, 21),
                                            [] { return QColor::fromRgba(withOpacity(0xFF000000, 0.9)); },
                                            kWizardTitleWidth, 1);
    text->setObjectName(objectName);
    layout->addWidget(text, 0, Qt::AlignCenter);
    return bar;
}

widgets::CardButton* wizardButton(l10n::Key label, WizardButtonKind kind, QSize size,
                                  const QString& objectName) {
    widgets::CardButtonStyle style;
    style.size = size;
    if (kind == WizardButtonKind::filled) {
        style.fill = [] { return QColor(Qt::white); };
        // The label takes the page's background colour, so it matches the dark area around the
        // white button.
        style.label = [] { return QColor::fromRgba(kWizardBackground); };
        style.font = appFont(FontFace::bold, 16);
    } else {
        style.fill = [] { return QColor::fromRgba(withOpacity(0xFFFFFFFF, 0.08)); };
        style.border = [] { return QColor::fromRgba(withOpacity(0xFFFFFFFF, 0.16)); };
        style.label = [] { return QColor(Qt::white); };
        style.font = appFont(FontFace::regular, 16);
    }
    auto* button = new widgets::CardButton(widgets::keyText(label), style);
    button->setObjectName(objectName);
    button->setFixedSize(size);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* wizardBottomBar(std::vector<QWidget*> buttons) {
    auto* bar = new QWidget;
    bar->setFixedHeight(kWizardBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setSpacing(16);
    // Equal stretches on both sides keep the buttons centred at any width. Two buttons 200 wide
    // form a group of 200 + 16 + 200 = 416.
    row->addStretch(1);
    for (QWidget* button : buttons) row->addWidget(button);
    row->addStretch(1);
    return bar;
}

}  // namespace app::desktop
