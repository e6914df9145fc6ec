/*
 * Drives showDialog, showProgress and openDialogLayers on a real window, with mouse and key events
 * sent through QTest. Each dialog is a layer over the page. A handle or task reports how it ended,
 * and the tests read the open layers, the focus and the page's click count to see what the user
 * would meet. The fixtures build on one another: the base one owns the page and opens plain boxes,
 * and those derived from it add bottom sheets, anchored boxes and the progress spinner. Closing
 * takes effect through the event loop, so most steps drain events or wait for the closed task
 * before they check.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/widgets/dialog_layer.h"
#include "app/widgets/painted_items.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::widgets {
namespace {

using services::Completer;
using services::Task;

// A page with a button, in a shown and active window, and a way to open plain dialogs on it.
class WidgetsDialogTest : public testing::WidgetsTest {
protected:
    // The button fills the whole 400 x 300 page, so a click that gets through a barrier lands on
    // it wherever it falls and shows up in pageClicks. Focus is set after the window is active,
    // because QApplication::focusWidget() has nothing to report in an inactive window, and later
    // tests expect focus to return to this button.
    WidgetsDialogTest() {
        page = window(nullptr, QSize(400, 300));
        pageButton = new QPushButton("under", page.get());
        pageButton->setObjectName("page.button");
        pageButton->setGeometry(0, 0, 400, 300);
        pageButton->show();
        QObject::connect(pageButton, &QPushButton::clicked, [this] { ++pageClicks; });
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        pageButton->setFocus();
    }

    // The content is named after the dialog, so "dialog.box" holds "dialog.box.content", which is
    // how tests find it. The options are a copy, and any objectName the caller put in them is
    // replaced by `name`. The fixed 100 x 60 size is what the expected positions of the anchored
    // boxes are worked out from.
    DialogHandle openBox(const QString& name, DialogOptions options = {}) {
        auto* box = new QLabel("box");
        box->setObjectName(name + ".content");
        box->setFixedSize(100, 60);
        box->setAutoFillBackground(true);
        options.objectName = name;
        return showDialog(pageButton, box, options);
    }

    // What the layers on the window are, bottom first.
    QStringList layerNames() const {
        QStringList names;
        for (QWidget* layer : openDialogLayers(page.get())) names << layer->objectName();
        return names;
    }

    // The key goes to whichever widget has the focus, not to a given layer, so this also relies on
    // the dialog having taken the focus. ASSERT_TRUE returns from this helper alone; the calling
    // test carries on after it.
    static void pressEscape() {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key_Escape);
        engine::testing::drainEvents();
    }

    // The point is in the layer's own coordinates, which match the page's since the layer covers
    // the window. It must stay clear of the dialog's content, or the click would not reach the
    // barrier.
    void clickBarrier(QWidget* layer) {
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        engine::testing::drainEvents();
    }

    // Call this before reading result(). A task that does not end in time is recorded as a failure
    // but does not stop the test.
    template <class T>
    static void finish(const Task<T>& task) {
        EXPECT_TRUE(engine::testing::waitUntil([&] { return task.isDone(); }));
    }

    // Owned here so that a test can destroy the window midway with reset(). The button and the
    // layers are its children and go with it, so pageButton must not be used after that.
    std::unique_ptr<QWidget> page;
    QPushButton* pageButton = nullptr;
    int pageClicks = 0;
};

TEST_F(WidgetsDialogTest, AHandleClosesExactlyItsDialogWithItsResult) {
    const auto lower = openBox("dialog.lower");
    const auto upper = openBox("dialog.upper");
    EXPECT_EQ(layerNames(), (QStringList{"dialog.lower", "dialog.upper"}));

    // The lower dialog is closed while another stands on it, which tells closing by handle apart
    // from closing whatever is on top.
    lower.close(QVariant(true));
    engine::testing::drainEvents();
    EXPECT_EQ(layerNames(), QStringList{"dialog.upper"});
    EXPECT_FALSE(lower.isOpen());
    EXPECT_TRUE(upper.isOpen());
    finish(lower.closed());
    EXPECT_EQ(lower.closed().result(), QVariant(true));
    EXPECT_FALSE(upper.closed().isDone());

    lower.close(QVariant(false));  // closed already: nothing happens
    EXPECT_TRUE(upper.isOpen());
    // Closing without a value still completes the closed task, and its result is then an invalid
    // QVariant, which callers can tell from an explicit false.
    upper.close();
    finish(upper.closed());
    EXPECT_FALSE(upper.closed().result().isValid());
    EXPECT_TRUE(layerNames().isEmpty());
}

// Crossed with the three placements below, the four cases give twelve tests, so each dismissal
// rule is checked for each placement.
struct DismissCase {
    const char* name;
    bool barrierDismissible;
    bool escapeCloses;
};

// Each placement leaves the barrier's top left corner free.
struct PlacementCase {
    const char* name;
    DialogOptions options;
};

// One function serves all placements by filling in the sheet and the anchor values together. On
// the 400 x 300 page the sheet starts at y = 300 - 120 = 180, and the 100 x 60 box has its top
// left at (400 - 100 - 20, 300 - 60 - 20) = (280, 220), both well away from the barrier click at
// (5, 5).
DialogOptions placed(DialogPlacement placement) {
    DialogOptions options;
    options.placement = placement;
    options.sheetHeight = 120;
    options.anchorCorner = Qt::BottomRightCorner;
    options.anchorOffset = QPoint(20, 20);
    return options;
}

class WidgetsDialogDismissTest
    : public WidgetsDialogTest,
      public ::testing::WithParamInterface<std::tuple<DismissCase, PlacementCase>> {};

// Escape is tried before the barrier, so the barrier click is reached just in the cases where
// Escape does not close. "barrierOnly" therefore proves that the barrier closes, and "modalOnly"
// passes through both steps still open and is ended by its handle.
TEST_P(WidgetsDialogDismissTest, BarrierAndEscapeCloseOnlyWhereAllowed) {
    const auto& [dismiss, placement] = GetParam();
    DialogOptions options = placement.options;
    options.barrierDismissible = dismiss.barrierDismissible;
    options.escapeCloses = dismiss.escapeCloses;
    const auto handle = openBox("dialog.box", options);
    QWidget* layer = handle.layer();
    ASSERT_TRUE(layer);
    // Focus may rest on the layer itself or on something inside it. Either will do, but it must
    // have left the page, or pressEscape() would send the key to the page's button.
    EXPECT_TRUE(layer->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == layer);

    // A click on the content never closes it.
    QTest::mouseClick(layer->findChild<QWidget*>("dialog.box.content"), Qt::LeftButton);
    engine::testing::drainEvents();
    EXPECT_TRUE(handle.isOpen());

    pressEscape();
    EXPECT_EQ(handle.isOpen(), !dismiss.escapeCloses);
    // The layer pointer is used while the dialog is open and not after, since closing takes the
    // layer away.
    if (handle.isOpen()) {
        clickBarrier(layer);
        EXPECT_EQ(handle.isOpen(), !dismiss.barrierDismissible);
    }
    // The page under the barrier never got the click.
    EXPECT_EQ(pageClicks, 0);
    // In the cases already dismissed this second close does nothing, so the same ending serves all
    // of them.
    handle.close();
    finish(handle.closed());
    // Once closed, the keyboard is back on the page.
    EXPECT_EQ(QApplication::focusWidget(), pageButton);
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, WidgetsDialogDismissTest,
    ::testing::Combine(
        ::testing::Values(DismissCase{"dismissible", true, true},
                          DismissCase{"barrierOnly", true, false},
                          DismissCase{"escapeOnly", false, true},
                          DismissCase{"modalOnly", false, false}),
        ::testing::Values(PlacementCase{"centred", placed(DialogPlacement::centred)},
                          PlacementCase{"bottomSheet", placed(DialogPlacement::bottomSheet)},
                          PlacementCase{"anchored", placed(DialogPlacement::anchored)})),
    [](const auto& info) {
        // GoogleTest needs unique names made of letters, digits and underscores, so the two case
        // names are joined, as in "barrierOnly_bottomSheet".
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST_F(WidgetsDialogTest, TabStaysInsideTheTopDialog) {
    auto* content = new QWidget;
    content->setObjectName("dialog.form.content");
    auto* first = new QPushButton("first", content);
    auto* second = new QPushButton("second", content);
    second->move(0, 40);
    content->setFixedSize(120, 80);
    DialogOptions options;
    options.objectName = "dialog.form";
    const auto handle = showDialog(pageButton, content, options);
    first->setFocus();
    // Four Tabs over two buttons go round the dialog twice. A focus chain that ran on into the
    // window would reach the page's button within that many steps.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(content->isAncestorOf(QApplication::focusWidget()));
    }
    handle.close();
}

TEST_F(WidgetsDialogTest, TheLayerFollowsTheWindowSize) {
    const auto handle = openBox("dialog.box");
    // The window grows while the dialog is open, so the layer has to follow the resize and not
    // just take its size when shown. A layer left at 400 x 300 would leave a strip of the page
    // open to clicks.
    page->resize(500, 420);
    engine::testing::drainEvents();
    EXPECT_EQ(handle.layer()->geometry(), QRect(0, 0, 500, 420));
    handle.close();
}

TEST_F(WidgetsDialogTest, AWidgetAddedToTheWindowLaterStaysBelowTheDialogs) {
    const auto lower = openBox("dialog.lower");
    const auto upper = openBox("dialog.upper");
    // Qt stacks a new child above its older siblings, so this button would cover both dialogs
    // unless the layers were put back on top. It fills the original page so that it lies under the
    // point clicked below.
    auto* late = new QPushButton("late", page.get());
    late->setGeometry(0, 0, 400, 300);
    late->show();
    int lateClicks = 0;
    QObject::connect(late, &QPushButton::clicked, [&] { ++lateClicks; });
    EXPECT_EQ(layerNames(), (QStringList{"dialog.lower", "dialog.upper"}));
    // childAt() gives the topmost visible child at the point. The late button and both barriers
    // all cover (5, 5), so the answer shows the stacking order directly.
    EXPECT_EQ(page->childAt(5, 5), upper.layer());
    QTest::mouseClick(page->childAt(5, 5), Qt::LeftButton, {}, QPoint(5, 5));
    engine::testing::drainEvents();
    EXPECT_EQ(lateClicks, 0);
    EXPECT_FALSE(upper.isOpen());  // the click went to the top barrier
    EXPECT_TRUE(lower.isOpen());
    lower.close();
}

TEST_F(WidgetsDialogTest, WithoutAWindowNothingIsShown) {
    // With no widget to find a window from, the caller still gets a handle it can wait on: it is
    // not open, and its closed task completes with an invalid result, so awaiting code does not
    // hang.
    const DialogHandle handle = showDialog(nullptr, new QLabel("nowhere"));
    EXPECT_FALSE(handle.isOpen());
    finish(handle.closed());
    EXPECT_FALSE(handle.closed().result().isValid());
}

TEST_F(WidgetsDialogTest, ClosingTheWindowCompletesItsDialogs) {
    const auto handle = openBox("dialog.box");
    // The handle outlives the window here, so isOpen() and closed() have to answer without the
    // layer. Code waiting for the dialog must be released even though nobody closed it.
    page.reset();
    EXPECT_FALSE(handle.isOpen());
    finish(handle.closed());
}

// --- bottom sheets and anchored boxes -------------------------------------------------------

class WidgetsSheetTest : public WidgetsDialogTest {
protected:
    // A sheet `height` high (0: the content's own height) over content `contentHeight` high.
    DialogHandle openSheet(int height, int contentHeight = 60, DialogOptions options = {}) {
        // Just the height is fixed, which leaves the label free to stretch across the window's
        // width. Placement, sheet height and name are set last and override what the caller passed
        // in `options`.
        auto* content = new QLabel("sheet");
        content->setObjectName("dialog.sheet.content");
        content->setAlignment(Qt::AlignCenter);
        content->setFixedHeight(contentHeight);
        options.placement = DialogPlacement::bottomSheet;
        options.sheetHeight = height;
        options.objectName = "dialog.sheet";
        return showDialog(pageButton, content, options);
    }

    // The sheet is a widget inside the layer, named after the dialog with ".sheet" added. Gives
    // null when the handle has no layer, so callers assert it before use.
    static QWidget* sheetOf(const DialogHandle& handle) {
        return handle.layer() ? handle.layer()->findChild<QWidget*>("dialog.sheet.sheet") : nullptr;
    }

    // Presses on the sheet's middle, drags straight down by `distance` and lets go; gives where
    // the sheet's top was just before. Each event goes to the widget pressed, at the window
    // point it passes over, as the window gives them.
    int dragDown(QWidget* sheet, int distance) {
        const QPoint start = sheet->mapTo(page.get(), sheet->rect().center());
        QWidget* pressed = page->childAt(start);
        EXPECT_TRUE(sheet->isAncestorOf(pressed));
        // The pressed widget moves along with the sheet, so its local coordinates change during
        // the drag. Mapping from the page anew for each event keeps the pointer on its true window
        // position; a point mapped once would drift by as much as the sheet had moved.
        const auto at = [&](int dy) { return pressed->mapFrom(page.get(), start + QPoint(0, dy)); };
        QTest::mousePress(pressed, Qt::LeftButton, {}, at(0));
        // The distance is split into four moves, so 140 passes through 35, 70, 105 and 140, and
        // -80 through -20, -40, -60 and -80.
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(pressed, at(distance * step / 4));
        // Read before the release, because letting go either sends the sheet back to rest or
        // closes it, and after that the position under the finger is lost.
        const int top = sheet->y();
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, at(distance));
        engine::testing::drainEvents();
        return top;
    }
};

struct SheetHeightCase {
    const char* name;
    int asked;
    int contentHeight;
    int shown;         // on the 400 x 300 window
    int shownResized;  // on 500 x 420
};

class WidgetsSheetHeightTest : public WidgetsSheetTest,
                               public ::testing::WithParamInterface<SheetHeightCase> {};

TEST_P(WidgetsSheetHeightTest, TheSheetLiesAlongTheBottomAtItsHeight) {
    const auto handle = openSheet(GetParam().asked, GetParam().contentHeight);
    QWidget* sheet = sheetOf(handle);
    ASSERT_TRUE(sheet);
    const int shown = GetParam().shown;
    EXPECT_EQ(sheet->geometry(), QRect(0, 300 - shown, 400, shown));

    // The height has to be worked out again from what was asked, not from what was shown. A sheet
    // asked to be 400 high is cut to 300 in the first window, but gets its full 400 once the
    // window is 420 high.
    page->resize(500, 420);
    engine::testing::drainEvents();
    const int resized = GetParam().shownResized;
    EXPECT_EQ(sheet->geometry(), QRect(0, 420 - resized, 500, resized));
    handle.close();
}

// The 9/16 limit holds for a height taken from the content: 300 * 9 / 16 = 168.75 gives 168, and
// 420 * 9 / 16 = 236.25 gives 236, both rounded down. An asked height is not held to it, as 200
// stays 200 in the smaller window; the window's own height is its limit.
INSTANTIATE_TEST_SUITE_P(
    Widgets, WidgetsSheetHeightTest,
    ::testing::Values(SheetHeightCase{"asked", 200, 60, 200, 200},
                      SheetHeightCase{"content", 0, 60, 60, 60},
                      // the standard limit: 9/16 of the window's height
                      SheetHeightCase{"contentOverTheLimit", 0, 250, 168, 236},
                      SheetHeightCase{"askedOverTheWindow", 400, 60, 300, 400}),
    [](const auto& info) { return std::string(info.param.name); });

struct DragCase {
    const char* name;
    int distance;
    bool closes;
};

class WidgetsSheetDragTest : public WidgetsSheetTest,
                             public ::testing::WithParamInterface<DragCase> {};

TEST_P(WidgetsSheetDragTest, ADragDownPastHalfTheHeightClosesTheSheetAShortOneSpringsBack) {
    const auto handle = openSheet(200);
    QWidget* sheet = sheetOf(handle);
    ASSERT_TRUE(sheet);
    // The 200 high sheet rests at y = 100 and the turning point is a drag of 100. A drag of 60
    // brings its top to 160 and it goes back, 140 brings it to 240 and it closes, and -80 leaves
    // it at 100 throughout.
    const QRect rest = sheet->geometry();
    // The sheet follows the finger down, never up.
    EXPECT_EQ(dragDown(sheet, GetParam().distance), rest.y() + std::max(0, GetParam().distance));
    EXPECT_EQ(handle.isOpen(), !GetParam().closes);
    if (handle.isOpen()) {
        EXPECT_EQ(sheet->geometry(), rest);
        handle.close();
    }
    finish(handle.closed());
    EXPECT_FALSE(handle.closed().result().isValid());
    EXPECT_EQ(pageClicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Widgets, WidgetsSheetDragTest,
                         ::testing::Values(DragCase{"short", 60, false},
                                           DragCase{"pastHalf", 140, true},
                                           DragCase{"upwards", -80, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsSheetTest, ClosingASheetThroughItsHandleLeavesTheAlertAboveItOpen) {
    const auto sheet = openSheet(200);
    const auto alert = openBox("dialog.alert");
    EXPECT_EQ(layerNames(), (QStringList{"dialog.sheet", "dialog.alert"}));

    // A page of the sheet closes its own layer, whatever opened above it since.
    sheet.close(QVariant("done"));
    finish(sheet.closed());
    EXPECT_EQ(sheet.closed().result(), QVariant("done"));
    EXPECT_TRUE(alert.isOpen());
    EXPECT_EQ(layerNames(), QStringList{"dialog.alert"});
    // Closing the layer beneath must not pull the focus back to the page while the alert is still
    // open, or Escape would no longer reach the alert.
    EXPECT_TRUE(alert.layer()->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == alert.layer());

    // The alert still answers its own barrier and Escape.
    pressEscape();
    EXPECT_FALSE(alert.isOpen());
    // The alert was opened while the sheet was up, and the sheet has gone since. The focus must
    // still find its way to the page's button and not be lost with the sheet.
    EXPECT_EQ(QApplication::focusWidget(), pageButton);
}

TEST_F(WidgetsSheetTest, TheSheetShowsItsColourUnderRoundedTopCorners) {
    for (const Brightness mode : testing::kModes) {
        setMode(mode);
        page->resize(390, 844);
        engine::testing::drainEvents();
        const auto handle = openSheet(495, 60);
        QWidget* sheet = sheetOf(handle);
        ASSERT_TRUE(sheet);
        auto* label = sheet->findChild<QLabel*>("dialog.sheet.content");
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, drovikColors().textColor());
        label->setPalette(palette);
        // The sheet's top edge is at 844 - 495 = 349, and the pixels below are chosen from that:
        // (195, 350) is just inside the edge at mid-width, (0, 349) is the very corner, and (0,
        // 361) is 12 pixels down the left side, past the rounding.
        EXPECT_EQ(sheet->geometry(), QRect(0, 844 - 495, 390, 495));
        // The corner itself shows the veiled page; the fill starts below the rounding.
        EXPECT_EQ(pixel(page.get(), QPoint(195, 350)), drovikColors().contentsModal());
        EXPECT_NE(pixel(page.get(), QPoint(0, 349)), drovikColors().contentsModal());
        EXPECT_EQ(pixel(page.get(), QPoint(0, 349 + 12)), drovikColors().contentsModal());
        screenshot(page.get(), "bottom_sheet", mode);
        // The sheet must be gone before the next pass, or the second mode would be drawn over the
        // first one's sheet and veil.
        handle.close();
        finish(handle.closed());
    }
}

struct AnchorCase {
    const char* name;
    Qt::Corner corner;
    QPoint offset;
    QPoint topLeft;  // of the 100 x 60 box on the 400 x 300 window
};

class WidgetsAnchoredTest : public WidgetsDialogTest,
                            public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(WidgetsAnchoredTest, TheBoxStandsAtTheOffsetFromItsCorner) {
    DialogOptions options;
    options.placement = DialogPlacement::anchored;
    options.anchorCorner = GetParam().corner;
    options.anchorOffset = GetParam().offset;
    const auto handle = openBox("dialog.anchored", options);
    auto* box = handle.layer()->findChild<QWidget*>("dialog.anchored.content");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->geometry(), QRect(GetParam().topLeft, QSize(100, 60)));
    handle.close();
}

// Offsets run inwards from the chosen corner to the box's nearest corner. For the top right, x =
// 400 - 100 - 20 = 280; for the bottom left, y = 300 - 60 - 30 = 210. With -22 the box starts at
// 400 - 100 + 22 = 322 and ends 22 pixels outside the window, so it is not pushed back in.
INSTANTIATE_TEST_SUITE_P(
    Widgets, WidgetsAnchoredTest,
    ::testing::Values(AnchorCase{"topLeft", Qt::TopLeftCorner, {20, 30}, {20, 30}},
                      AnchorCase{"topRight", Qt::TopRightCorner, {20, 30}, {280, 30}},
                      AnchorCase{"bottomLeft", Qt::BottomLeftCorner, {20, 30}, {20, 210}},
                      AnchorCase{"bottomRight", Qt::BottomRightCorner, {20, 30}, {280, 210}},
                      // a negative offset reaches past the edge
                      AnchorCase{"pastTheRightEdge", Qt::TopRightCorner, {-22, 35}, {322, 35}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- showProgress ----------------------------------------------------------------------------

class WidgetsProgressTest : public WidgetsDialogTest {
protected:
    // showProgress returns the action's task and no handle, so the spinner is looked up among the
    // open layers by name. Null means that no spinner is shown, and the tests use the result as a
    // yes or no.
    QWidget* spinnerLayer() const {
        for (QWidget* layer : openDialogLayers(page.get())) {
            if (layer->objectName() == "dialog.progress") return layer;
        }
        return nullptr;
    }
};

TEST_F(WidgetsProgressTest, TheSpinnerCoversTheWindowWhileTheActionRuns) {
    for (const Brightness mode : {Brightness::dark, Brightness::light}) {
        setMode(mode);
        Completer<int> answer;
        // The action hands out a task that stays pending until the test completes it, so the
        // spinner can be examined for as long as needed. The lambda holds a copy of the Completer,
        // and completing the original ends the same task.
        const auto task = showProgress(pageButton, [answer] { return answer.task(); });
        engine::testing::drainEvents();
        QWidget* layer = spinnerLayer();
        ASSERT_TRUE(layer);
        auto* spinner = layer->findChild<Spinner*>("spinner");
        ASSERT_TRUE(spinner);
        EXPECT_EQ(spinner->size(), QSize(36, 36));
        EXPECT_TRUE(services::testing::saveScreenshot(page.get(),
                                                      QString("widgets_progress_") + modeName(mode)));

        // Neither the barrier nor Escape closes it, and the page gets no click.
        clickBarrier(layer);
        pressEscape();
        EXPECT_TRUE(spinnerLayer());
        EXPECT_EQ(pageClicks, 0);

        answer.complete(7);
        finish(task);
        EXPECT_EQ(task.result(), 7);
        EXPECT_FALSE(spinnerLayer());
    }
}

// The spinner stands in the window's middle, or at the nearest spot there where it covers no
// word of the page beneath (a keyboard's name in the middle of a page).
TEST_F(WidgetsProgressTest, TheSpinnerStandsOffTheWordsBeneathIt) {
    // The button's text is centred on the page, just where the spinner would stand. The empty word
    // is the case with nothing to avoid, and the other two make it step aside for a short and a
    // long text.
    for (const QString& word : {QString(), QStringLiteral("under"), QStringLiteral("ZRD-QT52-A100")}) {
        SCOPED_TRACE(word.toStdString());
        pageButton->setText(word);
        Completer<int> answer;
        const auto task = showProgress(pageButton, [answer] { return answer.task(); });
        engine::testing::drainEvents();
        QWidget* layer = spinnerLayer();
        ASSERT_TRUE(layer);
        auto* spinner = layer->findChild<Spinner*>("spinner");
        ASSERT_TRUE(spinner);
        const QRect box(spinner->mapTo(page.get(), QPoint()), spinner->size());
        if (word.isEmpty()) {
            EXPECT_EQ(box.center(), page->rect().center());
        } else {
            const auto texts = paintedItems(pageButton).texts;
            // Without this check, finding no painted text would let the loop below pass without
            // comparing anything.
            ASSERT_FALSE(texts.empty());
            for (const PaintedText& text : texts) EXPECT_FALSE(QRectF(box).intersects(text.shown)) << text.text.toStdString();
            // Beside the word, not far from the middle.
            EXPECT_LT(std::abs(box.center().x() - page->rect().center().x()), 100);
            EXPECT_LT(std::abs(box.center().y() - page->rect().center().y()), 60);
        }
        answer.complete(1);
        finish(task);
        EXPECT_FALSE(spinnerLayer());
    }
}

TEST_F(WidgetsProgressTest, AnActionThatThrowsClosesTheSpinnerThenTheErrorIsRethrown) {
    bool spinnerGoneAtCatch = false;
    std::string caught;
    const auto caller = services::launch([&]() -> Task<> {
        try {
            co_await showProgress(pageButton, [this]() -> Task<> {
                // The action sees the spinner from its first line, so the layer is up before the
                // action begins.
                EXPECT_TRUE(spinnerLayer());
                co_await services::delay(std::chrono::milliseconds(10));
                throw std::range_error("the install failed");
            });
        } catch (const std::range_error& error) {
            caught = error.what();
            // Noted inside the handler, because checking after the caller has finished could not
            // tell whether the spinner closed before or after the error arrived.
            spinnerGoneAtCatch = !spinnerLayer();
        }
    });
    engine::testing::drainEvents();
    // The action is now suspended in its delay, with the spinner up. Nothing is thrown until the
    // clock is moved on by the 10 milliseconds.
    EXPECT_TRUE(spinnerLayer());
    advance(std::chrono::milliseconds(10));
    finish(caller);
    EXPECT_EQ(caught, "the install failed");
    EXPECT_TRUE(spinnerGoneAtCatch);
}

TEST_F(WidgetsProgressTest, ADialogOpenedByTheActionStaysOpenAfterTheSpinnerCloses) {
    DialogHandle alert;
    const auto task = showProgress(pageButton, [&]() -> Task<> {
        // The alert opens above the spinner and the action ends at once, so the spinner's layer is
        // not the top one when it has to close. Closing the topmost layer instead would take away
        // the alert.
        alert = openBox("dialog.alert");
        co_return;
    });
    finish(task);
    engine::testing::drainEvents();
    EXPECT_FALSE(spinnerLayer());
    EXPECT_TRUE(alert.isOpen());
    EXPECT_EQ(layerNames(), QStringList{"dialog.alert"});
    alert.close();
}

TEST_F(WidgetsProgressTest, ACallerThatHasGoneLeavesNoSpinner) {
    // The caller is a child of the page and not the page itself, so deleting it leaves the window
    // and the spinner's layer in place. The layer must still be closed without going through the
    // widget that asked for it.
    auto* caller = new QWidget(page.get());
    Completer<> done;
    const auto task = showProgress(caller, [done] { return done.task(); });
    engine::testing::drainEvents();
    ASSERT_TRUE(spinnerLayer());
    delete caller;  // the page that started it is gone
    done.complete();
    finish(task);
    engine::testing::drainEvents();
    EXPECT_FALSE(spinnerLayer());
}

TEST_F(WidgetsProgressTest, AWindowThatHasGoneEndsTheActionQuietly) {
    Completer<> done;
    const auto task = showProgress(pageButton, [done] { return done.task(); });
    engine::testing::drainEvents();
    // Takes the calling button and the spinner's layer away together while the action is pending.
    // The action still completes afterwards, and its task must end without an error from the
    // missing layer.
    page.reset();
    done.complete();
    finish(task);
    EXPECT_NO_THROW(task.result());
}

TEST_F(WidgetsProgressTest, TheSpinnerTurnsWithTheAnimationClock) {
    Spinner spinner;
    spinner.resize(36, 36);
    // The spinner reads the clock when it paints, and grab() paints it without showing it, so the
    // images depend on the set time and not on real timing. 350 of 1400 milliseconds is a quarter
    // turn, which is enough to look different.
    setAnimationClock([] { return std::chrono::milliseconds(0); });
    const QImage first = spinner.grab().toImage();
    setAnimationClock([] { return std::chrono::milliseconds(350); });
    const QImage later = spinner.grab().toImage();
    setAnimationClock([] { return std::chrono::milliseconds(1400); });
    EXPECT_NE(first, later);
    EXPECT_EQ(spinner.grab().toImage(), first);  // one whole turn later it looks the same
}

}  // namespace
}  // namespace app::widgets
