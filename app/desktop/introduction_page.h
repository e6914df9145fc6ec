#pragma once

// The tutorial of the App: five pages that tell what it does, with arrows and dots under them.
// The first-launch wizard opens with it (with SKIP/NEXT leading to the country step); the menu
// shows it again at any time, in the colour mode's colours and with nothing leading away.
//
// Object names: the wizard's page "desktopFirstLaunchIntroduction", the menu's
// "desktopMenuIntroduction"; "<prefix>.pages" (the paged view), "<prefix>.page<N>" (N from 1), "<prefix>.back"
// and "<prefix>.next" (the arrows), "<prefix>.dots", and on the wizard's page
// "firstLaunchIntroduction.skip"; the prefix is "firstLaunchIntroduction" or "menuIntroduction".

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/desktop/wizard.h"
#include "app/l10n/l10n.h"

class QVariantAnimation;

namespace app::desktop {

inline constexpr int kTutorialPages = 5;
inline constexpr int kTutorialAnimationMs = 300;

enum class TutorialVariant { firstLaunch, menu };

// What an arrow does on a page (0 to 4).
struct TutorialMove {
    enum Kind { none, animateTo, leave } kind = none;
    int page = 0;  // the page to animate to
    friend bool operator==(const TutorialMove&, const TutorialMove&) = default;
};
TutorialMove nextArrowMove(int currentPage, TutorialVariant variant);
TutorialMove backArrowMove(int currentPage);
// The wizard's button: `next` on the last page, `skip` on the others; only SKIP logs.
l10n::Key skipButtonLabel(int currentPage);
bool skipButtonLogs(int currentPage);

// The sizes of the five pages, in pixels. The desktop's two variants have theirs; a layout of
// another scale gives its own.
struct TutorialSizes {
    int topGap;              // above every page's content
    QSize start1;            // page 1's picture, shrinking to fit
    int panelWidth;          // page 2: the three rows of pictures and labels
    int rowWidth;
    int rowGap;
    int rowHeights[3];
    QSize textSearch;        // page 2's pictures
    QSize advanced;
    QSize preview;
    bool halves;             // page 2: picture and label share each row half and half
    int labelWidth;          // page 2's labels where the rows are not halved
    QSize audio;             // page 3's icon and picture
    QSize start3;
    QSize start4;
    QSize start5;
    int messageWidths[kTutorialPages];
    int textHeights[kTutorialPages];
    int gaps[kTutorialPages];  // between a page's picture and its message
    double messageFont;
    double labelFont;
};
const TutorialSizes& tutorialSizes(TutorialVariant variant);

// The five pages side by side in a view one page wide, moved by the arrows (300 ms, ease in and
// out) or by dragging them by hand; a drag settles on the nearest page.
class TutorialPager : public QWidget {
public:
    TutorialPager(TutorialVariant variant, const QString& prefix, QWidget* parent = nullptr);
    TutorialPager(TutorialVariant variant, const QString& prefix, const TutorialSizes& sizes,
                  QWidget* parent = nullptr);

    int currentPage() const { return currentPage_; }
    // Called whenever the view settles on another page.
    void setPageChanged(std::function<void(int)> changed) { changed_ = std::move(changed); }
    // Moves the view to the page over 300 ms (at once without animation).
    void animateTo(int page);
    bool isAnimating() const;
    // The gap above every page's content.
    void setTopGap(int pixels);
    int topGap() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePages();
    void settle(int page);

    TutorialVariant variant_;
    QWidget* viewport_ = nullptr;
    QWidget* pages_[kTutorialPages] = {};
    double offset_ = 0;  // in pages
    int currentPage_ = 0;
    QVariantAnimation* animation_ = nullptr;
    std::optional<double> dragStartX_;
    double dragStartOffset_ = 0;
    std::function<void(int)> changed_;
};

// The wizard's first step. `toCountry` pushes the country step.
class DesktopFirstLaunchIntroduction : public WizardPage {
public:
    explicit DesktopFirstLaunchIntroduction(std::function<void()> toCountry, QWidget* parent = nullptr);
    int currentPage() const { return pager_->currentPage(); }
    TutorialPager* pager() const { return pager_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void nextPage();
    void previousPage();
    void skipOrNext();
    void refresh();

    std::function<void()> toCountry_;
    TutorialPager* pager_;
    widgets::CardButton* skip_;
    QWidget* spacer_ = nullptr;
    QWidget* dots_;
};

// The menu's introduction: the same pages, no SKIP/NEXT, colours of the colour mode.
class DesktopMenuIntroduction : public QWidget {
public:
    explicit DesktopMenuIntroduction(QWidget* parent = nullptr);
    int currentPage() const { return pager_->currentPage(); }
    TutorialPager* pager() const { return pager_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TutorialPager* pager_;
    QWidget* dots_;
};

}  // namespace app::desktop
