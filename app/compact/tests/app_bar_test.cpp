// The compact bars on a page of the shell's home tab: the app bar with and without the DEMO
// strip, the heading bar with its button at the right, both at the frame and at twice its size,
// and the keyboard button, which opens the drive pop-up only while a keyboard is connected.

#include <gtest/gtest.h>

#include "app/compact/app_bar.h"
#include "app/compact/bubble_border.h"
#include "app/compact/drive_info.h"
#include "app/compact/tests/compact_test.h"
#include "app/compact/units.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"

namespace app::compact {
namespace {

using engine::testing::drainEvents;
using model::Instruments;
using testing::CompactTest;

// Each show call builds a whole shell at one frame size, while the container with the keyboard
// state outlives it. A test that shows several frames therefore deletes the root between them and
// sets the keyboard state it needs itself.
class CompactAppBarTest : public CompactTest {
protected:
    // A page of the home tab holding an app bar and a heading bar, as compact pages stack them.
    void showBarsPage(bool demoMode, QSize frame = kDesignFrame) {
        showCompactRoot(false, frame);
        auto* barsPage = new QWidget;
        barsPage->setObjectName("barsPage");
        auto* column = new QVBoxLayout(barsPage);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The back action only counts its calls, so a tap on back leaves the page on its stack and
        // can be checked by number.
        column->addWidget(CommonMobileWidgets::commonAppBar(container, "FAVORITES", demoMode,
                                                            [this] { ++backs; }));
        auto* sort = new widgets::PaintedButton([](QPainter& painter, const QRect& box, bool) {
            painter.setPen(widgets::drovikColors().textColor());
            painter.drawText(box, Qt::AlignCenter, "SORT");
        });
        sort->setObjectName("barsPage.sort");
        // Plain pixels, the same at both frames: the test is about where the heading bar puts the
        // button, not about its size.
        sort->setFixedSize(60, 30);
        column->addWidget(CommonMobileWidgets::headline("12 STYLES", sort));
        column->addStretch();
        // Tab 0 is the home tab. Its stack already holds the tab's own page, so this one becomes
        // the second.
        mobileScreen()->tabStack(0)->push(barsPage);
        drainEvents();
    }

    // Connecting and selecting are separate states. This sets the connection alone, and a test
    // that needs a selected keyboard as well calls selectKeyboard() too.
    void connectKeyboard() {
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{Instruments::qt52, "1.10", "A100",
                                                  model::ConnectType::network});
        drainEvents();
    }
    void selectKeyboard() {
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{Instruments::qt52, "A100"}, false);
        drainEvents();
    }

    // Looks through the open layers alone, so null means that no dialog of this name is open.
    QWidget* dialog(const QString& name) const {
        for (QWidget* layer : widgets::openDialogLayers(page.get())) {
            if (layer->objectName() == name) return layer;
        }
        return nullptr;
    }

    int backs = 0;
};

TEST_F(CompactAppBarTest, TheBarsTakeTheirHeightsInDesignUnitsAndTheStripOnlyInDemoMode) {
    struct Case {
        bool demoMode;
        QSize frame;
        QString screenshot;
    };
    const Case cases[] = {
        {true, {390, 844}, "app_bar_demo"},
        {false, {390, 844}, "app_bar_keyboard"},
        {true, {780, 1688}, "app_bar_demo_780x1688"},
        {false, {780, 1688}, "app_bar_keyboard_780x1688"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshot.toStdString());
        if (c.demoMode) {
            // Both states are written in each branch because the container keeps them from one
            // pass to the next; a demo pass after a keyboard pass would otherwise start with the
            // keyboard still there.
            container.notifier(services::selectedInstrumentProvider)->setValue(std::nullopt, false);
            container.notifier(services::connectedInstrumentProvider)->setValue(std::nullopt);
        } else {
            selectKeyboard();
            connectKeyboard();
        }
        showBarsPage(c.demoMode, c.frame);
        // One unit is one pixel at 390 x 844 and two at 780 x 1688, so a bar of 61 units is 61 or
        // 122 pixels high.
        const Units units(c.frame);
        QWidget* bar = shown("compact.appBar");
        ASSERT_NE(bar, nullptr);
        // In demo mode the strip adds its 48 units to the 61 of the plain bar, 109 pixels at the
        // smaller frame.
        EXPECT_EQ(bar->height(), units.px(61) + (c.demoMode ? units.px(48) : 0));
        EXPECT_EQ(bar->width(), c.frame.width());
        QWidget* strip = shown("compact.demoArea");
        EXPECT_EQ(strip != nullptr, c.demoMode);
        if (strip) {
            // The strip starts 10 units down and runs over the full width; the row with the title
            // follows below it.
            EXPECT_EQ(strip->geometry(), QRect(0, units.px(10), c.frame.width(), units.px(48)));
        }
        // The row: back at the left, the title in the middle five sevenths, the button at the
        // right.
        QWidget* back = shown("compact.appBar.back");
        QWidget* title = shown("compact.appBar.title");
        QWidget* button = shown("compact.keyboardButton");
        // The checks below go through all three pointers, so the test stops here if one of them is
        // not shown.
        ASSERT_TRUE(back && title && button);
        // Its target from the window's edge over the row, the arrow in it where it shows.
        auto* backControl = dynamic_cast<BackControl*>(back);
        ASSERT_NE(backControl, nullptr);
        EXPECT_EQ(backControl->iconRect().size(), QSize(units.px(32), units.px(32)));
        EXPECT_EQ(back->x(), 0);
        EXPECT_EQ(back->height(), units.px(50));
        EXPECT_EQ(button->size(), QSize(units.px(42), units.px(24)));
        // The row is split into sevenths, in whole pixels. At 390 wide the back control has to end
        // before 55, the button has to start after 334, and the title may be 2 off from 278.
        EXPECT_LT(back->geometry().right(), c.frame.width() / 7);
        EXPECT_GT(button->geometry().left(), c.frame.width() * 6 / 7);
        EXPECT_NEAR(title->width(), c.frame.width() * 5 / 7, 2);
        EXPECT_EQ(title->geometry().center().x(), bar->rect().center().x());

        QWidget* headline = shown("compact.headline");
        ASSERT_NE(headline, nullptr);
        EXPECT_EQ(headline->height(), units.px(64));
        // QRect::bottom() is the last row inside the rectangle, so one more is the first row below
        // it: the heading bar follows the app bar without a gap.
        EXPECT_EQ(headline->y(), bar->geometry().bottom() + 1);
        QWidget* sort = shown("barsPage.sort");
        ASSERT_NE(sort, nullptr);
        // At the bar's right end, in its middle.
        EXPECT_EQ(sort->mapTo(headline, sort->rect().topRight()).x(), headline->rect().right());
        EXPECT_NEAR(sort->mapTo(headline, sort->rect().center()).y(), headline->height() / 2.0, 1);
        screenshots(c.screenshot);

        const int before = backs;
        // The counter runs on through all passes, so the tap is measured against the value just
        // before it.
        tap(back);
        EXPECT_EQ(backs, before + 1);
        // The shell was built for this pass's frame. It is taken down whole, and the next pass
        // builds its own at another size.
        delete root.data();
        drainEvents();
    }
}

TEST_F(CompactAppBarTest, TheKeyboardButtonOpensThePopUpOnlyWhileAKeyboardIsConnected) {
    // Selected but not connected: the button is there, yet a tap on it must open no layer at all,
    // whatever its name.
    selectKeyboard();
    showBarsPage(false);
    tap(shown("compact.keyboardButton"));
    EXPECT_EQ(dialog("dialog.driveInfo"), nullptr);
    EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty());

    // The button follows the connection itself; nobody rebuilds the bar.
    connectKeyboard();
    tap(shown("compact.keyboardButton"));
    // The veil is tapped at (5, 800) below. At this frame the pop-up's box reaches from 59 to 138
    // down, so that point is well clear of it.
    QWidget* popUp = dialog("dialog.driveInfo");
    ASSERT_NE(popUp, nullptr);
    // A tap on the bubble keeps it.
    tap(shown("compact.driveInfo.name"));
    EXPECT_NE(dialog("dialog.driveInfo"), nullptr);
    // A tap outside closes it: on the veil, or on the shadow beside the bubble.
    tap(popUp, QPoint(5, 800));
    EXPECT_EQ(dialog("dialog.driveInfo"), nullptr);
    tap(shown("compact.keyboardButton"));
    QWidget* info = shown("compact.driveInfo");
    ASSERT_NE(info, nullptr);
    // The widget is larger than the bubble painted in it and leaves room for the shadow. A point 4
    // pixels in from its lower left corner is inside the widget but off the bubble, so it has to
    // count as outside.
    tap(info, QPoint(4, info->height() - 4));
    EXPECT_EQ(dialog("dialog.driveInfo"), nullptr);

    // Disconnected while open: the bubble empties, the veil stays until a tap.
    tap(shown("compact.keyboardButton"));
    ASSERT_NE(dialog("dialog.driveInfo"), nullptr);
    container.notifier(services::connectedInstrumentProvider)->setValue(std::nullopt);
    drainEvents();
    // The content goes with the connection but the layer does not, so the next tap still lands on
    // the veil and not on the page under it.
    EXPECT_EQ(shown("compact.driveInfo.name"), nullptr);
    EXPECT_NE(dialog("dialog.driveInfo"), nullptr);
    tap(dialog("dialog.driveInfo"), QPoint(5, 800));
    EXPECT_EQ(dialog("dialog.driveInfo"), nullptr);
    // With no layer left and no keyboard connected, the button is back to doing nothing.
    tap(shown("compact.keyboardButton"));
    EXPECT_EQ(dialog("dialog.driveInfo"), nullptr);
}

TEST_F(CompactAppBarTest, ThePopUpStandsUnderTheKeyboardButtonAtAnyFrame) {
    struct Case {
        QSize frame;
        QString screenshot;
    };
    const Case cases[] = {{{390, 844}, "drive_info"}, {{780, 1688}, "drive_info_780x1688"}};
    auto keyboards = container.notifier(services::myKeyboardsListProvider);
    // Awaited one after the other, since the new name is for the entry that the first call adds.
    await(keyboards->addValue(Instruments::qt52, "A100"));
    await(keyboards->changeName(Instruments::qt52, "A100", "Stage Left"));
    // 700 * 1024 * 1024 is 734003200, which fits a 32-bit int; with 2048 in front the product
    // would no longer fit.
    container.notifier(services::installedWaveSizeProvider)->set(700 * 1024 * 1024);
    selectKeyboard();
    connectKeyboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshot.toStdString());
        showBarsPage(false, c.frame);
        const Units units(c.frame);
        QWidget* button = shown("compact.keyboardButton");
        tap(button);
        auto* info = shown<InstrumentDriveInfo>("compact.driveInfo");
        ASSERT_NE(info, nullptr);
        // The dialog's usual inset (40 across, 24 down) around a box 35 down and 22 past the
        // right edge: the box stays on the window.
        const QRect box(info->mapTo(page.get(), info->boxRect().topLeft()), info->boxRect().size());
        // At 390 wide the box is 360 x 80 with its top at 24 + 35 = 59 and 40 - 22 = 18 pixels
        // free at its right, which leaves 12 at its left. At the double frame each of these
        // numbers doubles.
        EXPECT_EQ(box.size(), QSize(units.px(360), units.px(80)));
        EXPECT_EQ(box.top(), units.px(24) + units.px(35));
        EXPECT_EQ(c.frame.width() - box.right() - 1, units.px(40) - units.px(22));
        // Brought into the window's coordinates like the box, so that the two can be compared.
        const QRect keyboard(button->mapTo(page.get(), QPoint()), button->size());
        // center() rounds down for an even width: a box from 12 to 371 gives 191, and the added
        // half makes it 191.5. The arrow's offset from the middle grows with the frame, its half
        // width is taken as it is.
        const double tip = box.center().x() + 0.5 + units.length(BubbleBorder::kArrowOffset) -
                           BubbleBorder::kArrowHalfWidth;
        EXPECT_GT(tip, keyboard.left());
        EXPECT_LT(tip, keyboard.right());
        // Even with the arrow on top of it, the box stays below the button, so the pop-up does not
        // cover the button it points at.
        EXPECT_GT(box.top() - BubbleBorder::kArrowHeight, keyboard.bottom());
        screenshots(c.screenshot);
        // 744 or 1588 down, while the box ends at 138 or 277, so the tap meets the veil at both
        // frames.
        tap(widgets::openDialogLayers(page.get()).back(), QPoint(5, c.frame.height() - 100));
        EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty());
        delete root.data();
        drainEvents();
    }
}

// The titled pages' bar: its height per shape, look and demo mode at both frames, and what its
// slots hold.
class CompactTitledAppBarTest : public CompactAppBarTest {
protected:
    // The bar belongs to the page pushed here, so the returned pointer is good only until the root
    // is deleted.
    CompactAppBar* showTitledBar(AppBarOptions options, QSize frame = kDesignFrame) {
        showCompactRoot(false, frame);
        auto* titled = new QWidget;
        titled->setObjectName("titledPage");
        auto* column = new QVBoxLayout(titled);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        CompactAppBar* bar = CommonMobileWidgets::commonAppBar(container, std::move(options));
        column->addWidget(bar);
        column->addStretch();
        mobileScreen()->tabStack(0)->push(titled);
        drainEvents();
        return bar;
    }
};

TEST_F(CompactTitledAppBarTest, EachShapeTakesItsHeightTheStripOnlyInTheStandardLooksDemoMode) {
    struct Case {
        AppBarRows rows;
        AppBarLook look;
        bool demoMode;
        double height;
        const char* screenshot;  // null: none
    };
    // Heights are in design units. In the standard look a tab row adds 48 to the plain 59, caption
    // and tab row 97, divider and tool row 49, and demo mode adds 48 to each. The first launch
    // look stays at 60 in either mode, because it shows no strip.
    const Case cases[] = {
        {AppBarRows::none, AppBarLook::standard, false, 59, "titled_bar"},
        {AppBarRows::none, AppBarLook::standard, true, 107, "titled_bar_demo"},
        {AppBarRows::tabRow, AppBarLook::standard, false, 107, nullptr},
        {AppBarRows::tabRow, AppBarLook::standard, true, 155, nullptr},
        {AppBarRows::captionAndTabRow, AppBarLook::standard, false, 156, nullptr},
        {AppBarRows::captionAndTabRow, AppBarLook::standard, true, 204, nullptr},
        {AppBarRows::dividerAndToolRow, AppBarLook::standard, false, 108, nullptr},
        {AppBarRows::dividerAndToolRow, AppBarLook::standard, true, 156, nullptr},
        {AppBarRows::none, AppBarLook::firstLaunch, false, 60, "titled_bar_first_launch"},
        {AppBarRows::none, AppBarLook::firstLaunch, true, 60, nullptr},
    };
    // A keyboard stays selected and connected through all cases, so the strip and the button can
    // only follow the demo mode given in the options.
    selectKeyboard();
    connectKeyboard();
    for (const QSize frame : {QSize(390, 844), QSize(780, 1688)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << frame.width() << " " << int(c.rows) << " "
                                              << int(c.look) << " " << c.demoMode);
            // heightOf() is asked without a window and answers in units; the bar built below must
            // then have that height in pixels of its frame.
            EXPECT_EQ(CompactAppBar::heightOf(c.rows, c.look, c.demoMode), c.height);
            AppBarOptions options;
            options.title = "RECOMMENDED STYLE";
            options.back = AppBarBack::chevron;
            options.rows = c.rows;
            if (c.rows != AppBarRows::none) options.lowerRows = named("rows");
            options.look = c.look;
            options.demoMode = c.demoMode;
            CompactAppBar* bar = showTitledBar(options, frame);
            const Units units(frame);
            EXPECT_EQ(bar->height(), units.px(c.height));
            const bool strip = c.demoMode && c.look == AppBarLook::standard;
            EXPECT_EQ(shown("compact.demoArea") != nullptr, strip);
            // The button only in the standard look with a keyboard selected.
            EXPECT_EQ(shown("compact.keyboardButton") != nullptr,
                      !c.demoMode && c.look == AppBarLook::standard);
            QWidget* title = shown("compact.appBar.title");
            ASSERT_NE(title, nullptr);
            // The strip pushes the title down by its own height: 10 units without it, 58 with it.
            EXPECT_EQ(title->y(), units.px(10) + (strip ? units.px(48) : 0));
            auto* back = dynamic_cast<BackControl*>(shown("compact.appBar.back"));
            ASSERT_NE(back, nullptr);
            // The chevron's icon is 24 units wide, against 32 on the bars page above, within a tap
            // target that reaches 56 from the window's edge.
            EXPECT_EQ(back->iconRect().size(), QSize(units.px(24), units.px(24)));
            EXPECT_EQ(back->geometry().left(), 0);
            EXPECT_EQ(back->geometry().right() + 1, units.px(56));
            if (c.rows != AppBarRows::none) {
                QWidget* rows = shown("rows");
                ASSERT_NE(rows, nullptr);
                // The lower rows leave the bar's last unit free. At the smaller frame a bar of 107
                // has their last pixel at 105, and row 106 stays below them.
                EXPECT_EQ(rows->geometry().bottom(), bar->height() - units.px(1) - 1);
            }
            if (c.screenshot) {
                // The frame's size goes into the name only for the larger one, so the two pictures
                // of a case do not overwrite each other.
                screenshots(QString(c.screenshot) +
                            (frame.width() == 390 ? QString() : QString("_780x1688")));
            }
            delete root.data();
            drainEvents();
        }
    }
}

TEST_F(CompactTitledAppBarTest, TheStatusBarInsetAddsToTheTopAndTheDemoModeFollowsAtOnce) {
    setStatusBarInset(20);
    AppBarOptions options;
    options.title = "MENU";
    CompactAppBar* bar = showTitledBar(options);
    // The inset comes on top of the bar's own height: 20 + 59 is 79 in all, and the title moves
    // down by the same 20.
    EXPECT_EQ(bar->height(), 20 + 59);
    EXPECT_EQ(shown("compact.appBar.title")->y(), 20 + 10);
    EXPECT_EQ(shown("compact.appBar.back"), nullptr);  // none: the left slot stays empty
    // The right slot keeps its size of 56 x 44, although the left one has nothing to show.
    EXPECT_EQ(shown("compact.appBar.right")->size(), QSize(56, 44));
    // Changed on the bar that is already shown. It has to grow by the strip's 48 in place, to 127
    // with the inset, and give up the keyboard button.
    bar->setDemoMode(true);
    drainEvents();
    EXPECT_EQ(bar->height(), 20 + 107);
    EXPECT_NE(shown("compact.demoArea"), nullptr);
    EXPECT_EQ(shown("compact.keyboardButton"), nullptr);
    // Puts the inset back, so that no bar built later starts 20 pixels lower.
    setStatusBarInset(0);
}

TEST_F(CompactTitledAppBarTest, TheBackControlPopsItsStackOrRunsThePagesActionAndCanHide) {
    AppBarOptions options;
    options.title = "PRIVACY";
    options.back = AppBarBack::arrow;
    CompactAppBar* bar = showTitledBar(options);
    PageStack* stack = mobileScreen()->tabStack(0);
    // The home tab's own page and the titled page. No back action is set in the options, so the
    // tap below has to pop this stack down to one.
    ASSERT_EQ(stack->depth(), 2u);
    bar->setBackVisible(false);
    EXPECT_EQ(shown("compact.appBar.back"), nullptr);
    bar->setBackVisible(true);
    tap(shown("compact.appBar.back"));
    EXPECT_EQ(stack->depth(), 1u);

    // A new shell gives the second half a fresh stack. The options can be used again because
    // showTitledBar() takes its own copy of them.
    delete root.data();
    drainEvents();
    options.back = AppBarBack::chevron;
    options.onBack = [this] { ++backs; };
    options.right = AppBarRight::stepLabel;
    options.stepLabel = "2/4";
    options.look = AppBarLook::firstLaunch;
    showTitledBar(options);
    tap(shown("compact.appBar.back"));
    EXPECT_EQ(backs, 1);
    // Still two pages: an action given by the page takes the place of the pop and does not run
    // beside it.
    EXPECT_EQ(mobileScreen()->tabStack(0)->depth(), 2u);
    auto* step = dynamic_cast<widgets::PaletteText*>(shown("compact.appBar.step"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->text(), "2/4");
}

TEST_F(CompactTitledAppBarTest, TheKeyboardButtonFollowsTheConnectionAlone) {
    selectKeyboard();
    AppBarOptions options;
    options.title = "MENU";
    CompactAppBar* bar = showTitledBar(options);
    // Selected, not connected: the products picture; a tap does nothing.
    tap(shown("compact.keyboardButton"));
    EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty());
    screenshots("titled_bar_not_connected");
    // Remembered to prove that the bar is not rebuilt when the connection comes: the same title
    // widget must be shown afterwards, at an unchanged height of 59.
    const QWidget* title = shown("compact.appBar.title");
    // Connected: the mini keyboard; the pop-up opens and a tap outside closes it.
    connectKeyboard();
    EXPECT_EQ(shown("compact.appBar.title"), title);
    EXPECT_EQ(bar->height(), 59);
    tap(shown("compact.keyboardButton"));
    QWidget* popUp = dialog("dialog.driveInfo");
    ASSERT_NE(popUp, nullptr);
    EXPECT_NE(shown<InstrumentDriveInfo>("compact.driveInfo"), nullptr);
    tap(popUp, QPoint(5, 800));
    EXPECT_EQ(dialog("dialog.driveInfo"), nullptr);
    // Disconnected while shown: a tap opens nothing again.
    container.notifier(services::connectedInstrumentProvider)->setValue(std::nullopt);
    drainEvents();
    // The selection was never taken back, so the button is still there to tap; only the lost
    // connection keeps the pop-up from opening.
    tap(shown("compact.keyboardButton"));
    EXPECT_EQ(dialog("dialog.driveInfo"), nullptr);
}

}  // namespace
}  // namespace app::compact
