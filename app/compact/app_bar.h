#pragma once

// The bars the compact pages share: the app bar (back, title, keyboard button), the keyboard
// button on its own, the heading bar, and the DEMO strip that every compact header shows while
// no keyboard is selected. Lengths are design units of the window the bar stands in; the bars
// lay themselves out again when the window's size changes.

#include <QAbstractButton>
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/l10n/l10n.h"
#include "app/services/state.h"

class QPainter;

namespace app::desktop {
class InformationStrip;
}

namespace app::compact {

class Units;

// The height of the DEMO strip's slot, whether or not a page shows it.
inline constexpr double mobileDemoAreaHeight = 48;

// The status bar's height above a compact page in logical pixels: 0 where the window has none
// (Linux, tests); tests may set another.
int statusBarInset();
void setStatusBarInset(int pixels);

// The title bar of the titled compact pages, its parts chosen by the page.
enum class AppBarBack {
    none,
    // "chevron_backward", tinted in the standard look.
    chevron,
    // "back", which a page may hide (`CompactAppBar::setBackVisible`).
    arrow,
};
enum class AppBarRight { keyboardButton, stepLabel, empty };
// The page's rows under the title row, which say the bar's height.
enum class AppBarRows { none, tabRow, captionAndTabRow, dividerAndToolRow };
enum class AppBarLook {
    // The palette's colours, the DEMO strip in demo mode.
    standard,
    // Fixed translucent white on the first-launch pages' dark; never the strip or the button.
    firstLaunch,
};

struct AppBarOptions {
    QString title;
    // The title from the table in use instead, read again at each change of language.
    std::function<QString(const l10n::L10n&)> titleText;
    AppBarBack back = AppBarBack::none;
    // The back control's action; none pops the stack nearest to the bar.
    std::function<void()> onBack;
    AppBarRight right = AppBarRight::keyboardButton;
    // The right slot's text under `AppBarRight::stepLabel` ("2/4").
    QString stepLabel;
    AppBarRows rows = AppBarRows::none;
    // The page's lower rows (owned from now on), laid across the bar under the title row.
    QWidget* lowerRows = nullptr;
    AppBarLook look = AppBarLook::standard;
    bool demoMode = false;
};

// The bar of `AppBarOptions` ("compact.appBar"): the status-bar inset and 10 units, the DEMO
// strip (standard look, demo mode), the title row (".back", ".title", ".right" holding the
// keyboard button or ".step"), the lower rows (".rows") and the bottom border. It follows a
// change of its window's size itself; the page tells it the demo mode.
class CompactAppBar : public QWidget {
public:
    // The height in design units, without the status-bar inset: 59, 107, 156 or 108 by the
    // rows in the standard look, 48 more in demo mode; 60 in the first-launch look.
    static double heightOf(AppBarRows rows, AppBarLook look, bool demoMode);

    virtual void setDemoMode(bool demoMode) = 0;
    virtual void setBackVisible(bool visible) = 0;

protected:
    CompactAppBar() = default;
};

// The back control of a compact page's top bar: its icon where the bar shows it, and its target
// from the bar's left edge (the window's) to as far right of the icon as the icon stands in
// from that edge, over the bar's row, so that a thumb in the corner meets it. A press at the
// window's edge stays a tap here: only a drag from it is the page's back swipe.
class BackControl : public QAbstractButton {
public:
    // `asset` drawn in the colour `tint` gives, or in its own colours when it gives none.
    BackControl(QString asset, std::function<std::optional<QColor>()> tint, QWidget* parent);
    // The icon at `icon` and the target over `row`, both in the parent's coordinates.
    void place(const QRect& icon, const QRect& row);
    // Where the icon shows, in the control's coordinates.
    QRect iconRect() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString asset_;
    std::function<std::optional<QColor>()> tint_;
    QRect icon_;
};

// The DEMO strip ("compact.demoArea"): a purple band 390 wide and 36 high, centred in a slot
// `mobileDemoAreaHeight` high, with "DEMO" in it. It has no control.
QWidget* mobileDemoArea(QWidget* parent = nullptr);

class CommonMobileWidgets {
public:
    // The app bar without the strip: a gap of 10, the row of 50, the bottom border of 1.
    static constexpr double kAppBarHeight = 61;
    static constexpr double kHeadlineHeight = 64;
    static constexpr double kInformationStripHeight = 40;
    // The keyboard button's opacity in the app bars.
    static constexpr double kAppBarKeyboardOpacity = 0.7;

    // "compact.appBar": the back button ("compact.appBar.back", calling `onBack`), the title
    // ("compact.appBar.title") and the keyboard button; in demo mode the DEMO strip above them.
    static QWidget* commonAppBar(services::ProviderContainer& container, const QString& title,
                                 bool demoMode, std::function<void()> onBack);
    // The titled pages' bar, with the keyboard button at full opacity.
    static CompactAppBar* commonAppBar(services::ProviderContainer& container,
                                       AppBarOptions options);

    // "compact.keyboardButton", 42 x 24: the products picture in the text colour while no
    // keyboard is connected, the mini keyboard while one is, at `opacity` (full in the titled
    // pages' bar, `kAppBarKeyboardOpacity` in the content pages'). It follows the
    // connected keyboard itself; a press opens the drive pop-up only while one is connected.
    static QAbstractButton* keyboardIconButton(services::ProviderContainer& container,
                                               double opacity = 1.0);

    // "compact.headline": the desktop heading bar in design units, 64 high, without an icon, the
    // title in a line `kHeadlineLineHeight` high in its middle; `button` (owned from now on) at
    // the right, `rightInset` units before the bar's end.
    static QWidget* headline(const QString& title, QWidget* button = nullptr, double rightInset = 0);
    static constexpr double kHeadlineLineHeight = 40;

    // The desktop's information strip (`name`, its back control "<name>.back", its text
    // "<name>.text") in design units: 40 high, the back control 32 x 32 at 4 from the left, the
    // text `textSize` high at half opacity, ending `rightInset` before the right edge.
    // The title row of the content pages' headers: the keyboard button centred in a box 56 x 44
    // at the right end of `row`, and the title centred between two ends 56 wide.
    static void placeTitleRowButton(QAbstractButton* button, const QRect& row, const Units& units);
    static void paintTitleRowText(QPainter& painter, const QRect& row, const QString& title,
                                  const Units& units);

    static desktop::InformationStrip* informationStrip(const QString& name, double textSize,
                                                       double rightInset);
};

}  // namespace app::compact
