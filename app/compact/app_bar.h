#pragma once

// The bars the compact pages share: the app bar (back, title, keyboard button), the keyboard
// button on its own, the heading bar, and the DEMO strip that every compact header shows while
// no keyboard is selected. Lengths are design units of the window the bar stands in; the bars
// lay themselves out again when the window's size changes.

#include <QAbstractButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

#include "app/services/state.h"

class QPainter;

namespace app::desktop {
class InformationStrip;
}

namespace app::compact {

class Units;

// The height of the DEMO strip's slot, whether or not a page shows it.
inline constexpr double mobileDemoAreaHeight = 48;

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

    // "compact.keyboardButton", 42 x 24: the products picture in the text colour while no
    // keyboard is connected, the mini keyboard while one is, at `opacity`. It follows the
    // connected keyboard itself; a press opens the drive pop-up only while one is connected.
    static QAbstractButton* keyboardIconButton(services::ProviderContainer& container,
                                               double opacity);

    // "compact.headline": the desktop heading bar in design units, 64 high, without an icon;
    // `button` (owned from now on) at the right.
    static QWidget* headline(const QString& title, QWidget* button = nullptr);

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
