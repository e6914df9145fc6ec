#pragma once

// The first-launch wizard: a chain of full-window pages on the App's navigator (introduction,
// country, keyboard, categories, areas, setup completed). Each forward move pushes a new page with
// fresh state on top of the previous one, BACK pops the top page and shows the one below as it
// was left, and GO TO HOME replaces every page with the main page. The wizard never stores
// "first_launch": the home page does when it is first created.
//
// The wizard pages share a fixed dark look whatever the colour mode; the bars and buttons they
// share are built here.

#include <QColor>
#include <QPointer>
#include <QStackedLayout>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/services/state.h"
#include "app/widgets/popups.h"

namespace app::desktop {

// --- the navigator -----------------------------------------------------------------------------

// A stack of full-window pages; the top one shows. Pages below stay alive with their state. A
// dialog open over the window when a page is pushed stays beneath the new page: it is hidden
// while a page above it shows and comes back when that page is popped.
class WizardNavigator : public QWidget {
public:
    explicit WizardNavigator(QWidget* parent = nullptr);

    // The page goes on top and shows; the navigator owns it.
    void push(QWidget* page);
    // The top page goes (deleted later) and the one below shows; the last page never goes.
    void pop();
    // The page becomes the only one: every page goes, with the dialogs left beneath them.
    void replaceAll(QWidget* page);

    // The pages, bottom first.
    std::vector<QWidget*> routes() const;
    QWidget* top() const;

private:
    struct Route {
        QPointer<QWidget> page;
        // The dialogs that were open over this page when the next one was pushed.
        std::vector<QPointer<QWidget>> coveredDialogs;
    };
    QStackedLayout* stack_;
    std::vector<Route> routes_;
};

// --- the chain ----------------------------------------------------------------------------------

// The wizard over a navigator. `makeHome` makes the page GO TO HOME leads to.
class FirstLaunchWizard : public QObject {
public:
    FirstLaunchWizard(services::ProviderContainer& container, WizardNavigator* navigator,
                      std::function<QWidget*()> makeHome);

    // Pushes the introduction, the first step; returns it.
    QWidget* start();

    void toCountry();
    void toKeyboard();
    void toCategories();
    void toRegions();
    void toSetupCompleted();
    void back();
    void goToHome();

private:
    services::ProviderContainer& container_;
    QPointer<WizardNavigator> navigator_;
    std::function<QWidget*()> makeHome_;
};

// --- the shared look --------------------------------------------------------------------------

inline constexpr QRgb kWizardBackground = 0xFF131418;
inline constexpr int kWizardBarHeight = 80;

// A page of the wizard: it paints the fixed dark background.
class WizardPage : public QWidget {
public:
    explicit WizardPage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The white bar at the top, 80 high, with the title centred (black at 90 %, 21 px); no back arrow.
QWidget* wizardTitleBar(l10n::Key title, const QString& objectName);

enum class WizardButtonKind {
    outlined,  // white at 8 % with a 0.5 border of white at 16 %, white text
    filled,    // white with bold dark text
};
widgets::CardButton* wizardButton(l10n::Key label, WizardButtonKind kind, QSize size,
                                  const QString& objectName);

// The bar at the bottom, 80 high: the buttons centred, 16 apart.
QWidget* wizardBottomBar(std::vector<QWidget*> buttons);

}  // namespace app::desktop
