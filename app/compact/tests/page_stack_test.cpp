// The page stack and the sheets that hold one: results, replacing, popping, the drag back of a
// slide-in page, the nearest stack of a widget and the dialogs a pushed page covers.

#include <gtest/gtest.h>

#include <QPushButton>

#include "app/compact/sheets.h"
#include "app/compact/tests/compact_test.h"
#include "app/widgets/popups.h"

namespace app::compact {
namespace {

using engine::testing::drainEvents;
using services::Task;
using testing::CompactTest;
using testing::named;

// Exercises the page stack and the sheets built on it by pushing bare named widgets and comparing
// names, visibility and the results that waiting tasks receive. The fixture starts with one page,
// "first", which the tests then cover, replace or return to. Drags are played on the strip at the
// stack's left edge, while sheets and alerts are opened from a widget inside the stack. A second
// group of tests adds listeners to the shared route observer, which have to be unsubscribed before
// they go out of scope.
class CompactPageStackTest : public CompactTest {
protected:
    CompactPageStackTest() {
        stack = new PageStack;
        stack->push(named("first"));
        page->layout()->addWidget(stack);
        showPage();
    }

    std::vector<QString> pageNames() const {
        std::vector<QString> names;
        // Runs from the bottom page to the top one, the order in which the expected lists are
        // written.
        for (QWidget* each : stack->pages()) names.push_back(each->objectName());
        return names;
    }

    // Drags from the left edge `by` pixels to the right and lets go.
    void dragBack(int by) {
        QWidget* edge = stack->findChild<QWidget*>("compact.pageStack.backEdge");
        // A failed assertion leaves this helper alone; the calling test goes on with its next
        // line.
        ASSERT_NE(edge, nullptr);
        ASSERT_TRUE(edge->isVisible());
        const QPoint start(5, 300);
        QTest::mousePress(edge, Qt::LeftButton, {}, start);
        // For a move the changed button is none, and the held buttons say that the left one is
        // down. Without the held button this would be a hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(by, 0)),
                         QPointF(edge->mapToGlobal(start + QPoint(by, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edge, &move);
        QTest::mouseRelease(edge, Qt::LeftButton, {}, start + QPoint(by, 0));
        drainEvents();
    }

    PageStack* stack;
};

TEST_F(CompactPageStackTest, APushedPageCompletesWithTheResultItIsPoppedWith) {
    const Task<QVariant> result = stack->pushForResult(named("second"));
    EXPECT_EQ(stack->top()->objectName(), "second");
    EXPECT_TRUE(stack->top()->isVisible());
    // The covered page is hidden but stays in the stack, which is why the pop below can show it
    // again.
    EXPECT_FALSE(stack->pages().front()->isVisible());
    EXPECT_FALSE(result.isDone());

    EXPECT_TRUE(stack->pop(QStringLiteral("keys")));
    EXPECT_EQ(await(result).toString(), "keys");
    EXPECT_EQ(stack->top()->objectName(), "first");
    EXPECT_TRUE(stack->top()->isVisible());
    // The first page never goes.
    EXPECT_FALSE(stack->pop());
    EXPECT_EQ(pageNames(), std::vector<QString>{"first"});
}

TEST_F(CompactPageStackTest, ReplacingTheTopKeepsThePagesBelowAndEndsTheOldTopsWait) {
    stack->push(named("list"));
    const Task<QVariant> song = stack->pushForResult(named("song"), RouteKind::slideIn);
    // The 7 goes to whoever waited for "song", the page being replaced, and not to the new page.
    stack->replaceTop(named("result"), RouteKind::plain, 7);
    EXPECT_EQ(await(song).toInt(), 7);
    EXPECT_EQ(pageNames(), (std::vector<QString>{"first", "list", "result"}));
    EXPECT_EQ(stack->kindOf(stack->top()), RouteKind::plain);
}

TEST_F(CompactPageStackTest, PoppingToTheFirstAndReplacingAllEndEveryWaitWithNothing) {
    const Task<QVariant> second = stack->pushForResult(named("second"));
    const Task<QVariant> third = stack->pushForResult(named("third"));
    stack->popToFirst();
    EXPECT_EQ(pageNames(), std::vector<QString>{"first"});
    // An invalid QVariant is how a wait ends without a result; the task still completes, so
    // awaiting it does not hang.
    EXPECT_FALSE(await(second).isValid());
    EXPECT_FALSE(await(third).isValid());

    stack->push(named("again"));
    // Unlike popToFirst, this takes the first page away as well.
    stack->replaceAll(named("home"));
    EXPECT_EQ(pageNames(), std::vector<QString>{"home"});
    EXPECT_TRUE(stack->top()->isVisible());
}

TEST_F(CompactPageStackTest, ASlideInPageIsDraggedBackPastHalfTheWidthAndSpringsBackShortOfIt) {
    const Task<QVariant> article = stack->pushForResult(named("article"), RouteKind::slideIn);
    // In a stack 390 wide this drags 130 pixels, short of the half at 195; the second drag covers
    // 260 and pops the page.
    dragBack(stack->width() / 3);
    EXPECT_EQ(stack->top()->objectName(), "article");
    EXPECT_EQ(stack->top()->pos(), QPoint(0, 0));
    EXPECT_FALSE(stack->pages().front()->isVisible());

    dragBack(stack->width() * 2 / 3);
    EXPECT_EQ(pageNames(), std::vector<QString>{"first"});
    EXPECT_FALSE(await(article).isValid());
}

TEST_F(CompactPageStackTest, ATapWithinTheBackEdgeReachesTheControlUnderIt) {
    auto* article = named("article");
    auto* chevron = new QPushButton(article);
    // Covers x 4 to 35 and y 20 to 51, so the point (10, 36) used below lies both on the button
    // and within the edge strip.
    chevron->setGeometry(4, 20, 32, 32);
    int taps = 0;
    QObject::connect(chevron, &QPushButton::clicked, [&] { ++taps; });
    stack->push(article, RouteKind::slideIn);
    drainEvents();
    QWidget* edge = stack->findChild<QWidget*>("compact.pageStack.backEdge");
    ASSERT_TRUE(edge->isVisible());
    ASSERT_TRUE(edge->geometry().contains(QPoint(10, 36)));
    // A press that moves less than a drag's distance is still a tap.
    QTest::mousePress(edge, Qt::LeftButton, {}, QPoint(10, 36));
    // Two pixels to the right: enough to deliver a move, too little to begin a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 36), QPointF(edge->mapToGlobal(QPoint(12, 36))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edge, &move);
    QTest::mouseRelease(edge, Qt::LeftButton, {}, QPoint(12, 36));
    drainEvents();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(stack->top(), article);
    EXPECT_EQ(article->pos(), QPoint(0, 0));
    // Below the chevron the page itself takes the tap; nothing happens.
    QTest::mouseClick(edge, Qt::LeftButton, {}, QPoint(10, 300));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(stack->top(), article);
}

TEST_F(CompactPageStackTest, OnlyASlideInPageAboveAnotherCanBeDraggedBack) {
    // The strip exists from the start and is shown or hidden as the top page changes, so one
    // pointer serves the whole test.
    QWidget* edge = stack->findChild<QWidget*>("compact.pageStack.backEdge");
    EXPECT_FALSE(edge->isVisible());  // the first page
    for (const RouteKind kind : {RouteKind::plain, RouteKind::fullScreen}) {
        stack->push(named("page"), kind);
        EXPECT_FALSE(edge->isVisible());
        stack->pop();
    }
    stack->push(named("page"), RouteKind::slideIn);
    EXPECT_TRUE(edge->isVisible());
}

TEST_F(CompactPageStackTest, ADialogCoveredByAPushedPageComesBackWhenItPops) {
    // The alert is opened from the first page, so the page pushed next covers it together with its
    // owner.
    const auto alert = widgets::showAlertPopup(stack->top(), {"KEPT", {}});
    drainEvents();
    QWidget* layer = widgets::openDialogLayers(page.get()).back();
    stack->push(named("second"));
    EXPECT_FALSE(layer->isVisible());
    stack->pop();
    EXPECT_TRUE(layer->isVisible());
}

TEST_F(CompactPageStackTest, APageInsideASheetPopsTheSheetsStackAndLeavesTheSheetOpen) {
    auto* detail = named("detail");
    SheetOptions options;
    options.height = 400;
    const widgets::DialogHandle sheet = showSheet(stack, detail, options);
    drainEvents();
    // The first page shows at once, in the sheet's own stack.
    EXPECT_TRUE(detail->isVisible());
    // Finds the innermost stack around a widget: the sheet's own for "detail", the outer one for a
    // page lying directly in it.
    PageStack* sheetStack = PageStack::nearest(detail);
    ASSERT_NE(sheetStack, nullptr);
    EXPECT_NE(sheetStack, stack);
    EXPECT_EQ(PageStack::nearest(stack->top()), stack);

    auto* pack = named("pack");
    sheetStack->push(pack, RouteKind::slideIn);
    drainEvents();
    EXPECT_TRUE(sheet.layer()->isVisible());  // a push inside a sheet never hides the sheet
    EXPECT_TRUE(pack->isVisible());
    EXPECT_TRUE(PageStack::nearest(pack)->pop());
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_TRUE(detail->isVisible());

    // Its own layer is what a page of the sheet closes, not the top one.
    const auto alert = widgets::showAlertPopup(stack, {"ABOVE", {}});
    drainEvents();
    widgets::dialogHolding(detail).close();
    drainEvents();
    EXPECT_FALSE(sheet.isOpen());
    // The layer left over is the alert's, and its task is still waiting.
    EXPECT_EQ(widgets::openDialogLayers(page.get()).size(), 1u);
    EXPECT_FALSE(alert.isDone());
}

TEST_F(CompactPageStackTest, ASheetClosesByATapAboveItOnlyWhereAllowedAndByEscape) {
    for (const bool dismissible : {true, false}) {
        SheetOptions options;
        options.height = 515;
        options.barrierDismissible = dismissible;
        const widgets::DialogHandle sheet = showSheet(stack, named("connection"), options);
        drainEvents();
        // With a height of 515 in a window 844 high the sheet begins at y 329, so y 20 falls on
        // the barrier above it.
        tap(sheet.layer(), {100, 20});
        EXPECT_EQ(sheet.isOpen(), !dismissible) << dismissible;
        // Reached with a sheet that ignored the tap; Escape closes it even though the barrier does
        // not.
        if (sheet.isOpen()) {
            QTest::keyClick(sheet.layer(), Qt::Key_Escape);
            drainEvents();
            EXPECT_FALSE(sheet.isOpen());
        }
    }
}

TEST_F(CompactPageStackTest, ASheetsHeightIsInDesignUnitsOfTheWindowsWidth) {
    page->resize(780, 1688);
    drainEvents();
    SheetOptions options;
    options.height = 515;
    const widgets::DialogHandle sheet = showSheet(stack, named("connection"), options);
    drainEvents();
    QWidget* frame = sheet.layer()->findChild<QWidget*>("dialog.sheet.sheet");
    ASSERT_NE(frame, nullptr);
    // The window is now 780 wide, twice the design's 390, so 515 becomes 1030. The bottom is 1687
    // because QRect counts the last row inside: 1688 - 1.
    EXPECT_EQ(frame->height(), 1030);
    EXPECT_EQ(frame->geometry().bottom(), 1687);
}

}  // namespace
}  // namespace app::compact

namespace app::compact {
namespace {

struct RouteListener : RouteAware {
    void didPush() override { ++pushes; }
    void didPopNext() override { ++popsNext; }
    int pushes = 0;
    int popsNext = 0;
};

TEST_F(CompactPageStackTest, TheRootStackTellsAPageThatThePageAboveItWasPopped) {
    stack->setRoot(true);
    QWidget* second = named("second");
    stack->push(second);
    auto* inside = new QWidget(second);
    RouteListener listener;
    // "second" is already on the stack, so subscribing itself reports the push. The widget may lie
    // anywhere inside the page; its route is that of the page around it.
    routeObserver().subscribe(&listener, inside);
    routeObserver().subscribe(&listener, second);  // the same route: nothing more
    EXPECT_EQ(listener.pushes, 1);

    stack->push(named("third"), RouteKind::slideIn);
    EXPECT_TRUE(stack->pop());
    EXPECT_EQ(listener.popsNext, 1);
    // Only the pop right above its route counts.
    stack->push(named("third"));
    stack->push(named("fourth"));
    // Uncovers "third", not the listener's page, so the count stays at 1; the next pop uncovers
    // "second" and makes it 2.
    stack->pop();
    EXPECT_EQ(listener.popsNext, 1);
    stack->pop();
    EXPECT_EQ(listener.popsNext, 2);
    // Unsubscribed, it hears nothing more.
    routeObserver().unsubscribe(&listener);
    stack->push(named("third"));
    stack->pop();
    EXPECT_EQ(listener.popsNext, 2);

    // A stack nested in a page reports nothing; a widget outside every stack has no route.
    stack->push(named("host"));
    auto* nested = new PageStack(stack->top());
    nested->push(named("nestedFirst"));
    RouteListener inner;
    routeObserver().subscribe(&inner, nested->top());
    nested->push(named("nestedSecond"));
    nested->pop();
    // The one push comes from subscribing; the push and pop inside the nested stack, which was not
    // made root, add nothing.
    EXPECT_EQ(inner.pushes, 1);
    EXPECT_EQ(inner.popsNext, 0);
    QWidget outside;
    EXPECT_THROW(routeObserver().subscribe(&inner, &outside), std::logic_error);
    // The listener is a local registered by its address, so it has to be taken off before the test
    // returns.
    routeObserver().unsubscribe(&inner);
}

}  // namespace
}  // namespace app::compact
