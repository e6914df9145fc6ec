#pragma once

// The compact tutorial over the desktop's `desktop::TutorialPager` (five pages, a drag settles on
// the nearest page), in design units of the compact frame, in two looks:
// - first launch (`Screen::introduction`, "compact.introduction"): fixed dark, no title bar, the
//   dots and SKIP / NEXT (".skip") under the pages; SKIP logs "skipTutorialSP_noParam", NEXT on
//   the last page logs nothing, and both push the country step;
// - menu (`Screen::menuIntroduction`, "compact.menuIntroduction"): the titled pages' bar
//   (INTRODUCTION, the back chevron, the keyboard button, the DEMO strip in demo mode), the
//   palette's colours and, on a light palette, the light drawings; no buttons, swipes only. The
//   pages' content starts 10 units down in demo mode, 54 otherwise, and follows the selection.
//
// Object names: "<page>.pages" (the pager), "<page>.page<N>", "<page>.dots" (property `current`).

#include <QAbstractButton>
#include <QWidget>

#include "app/desktop/introduction_page.h"
#include "app/services/state.h"

namespace app::compact {

class CompactAppBar;
class Units;

enum class IntroductionLook { firstLaunch, menu };

// The pages' sizes in the compact frame's units, in pixels of `units`.
desktop::TutorialSizes compactTutorialSizes(IntroductionLook look, const Units& units, bool demoMode = false);

class IntroductionPage : public QWidget {
public:
    IntroductionPage(services::ProviderContainer& container, IntroductionLook look);

    IntroductionLook look() const { return look_; }
    desktop::TutorialPager* pager() const { return pager_; }
    int currentPage() const { return pager_->currentPage(); }
    // SKIP / NEXT; nullptr in the menu look.
    QAbstractButton* skipButton() const { return skip_; }
    bool demoMode() const { return demoMode_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void makeBar();
    void skipOrNext();
    void setDemoMode(bool demoMode);
    void layoutParts();

    services::ProviderContainer& container_;
    IntroductionLook look_;
    QString name_;
    CompactAppBar* bar_ = nullptr;
    desktop::TutorialPager* pager_;
    QWidget* dots_;
    QAbstractButton* skip_ = nullptr;
    bool demoMode_ = false;
    services::Subscription selected_;
};

}  // namespace app::compact
