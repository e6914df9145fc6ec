// The first part of the compact first launch in the 390 x 844 frame, on the compact root as the
// program makes it on a first launch: the keyboard step and the first-launch connection sheet it
// opens, with SKIP SETUP and the demo-mode notice, and the tutorial in both looks.

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <tuple>

#include "app/compact/connection_sheet.h"
#include "app/compact/introduction_page.h"
#include "app/compact/keyboard_step.h"
#include "app/compact/layout.h"
#include "app/compact/units.h"
#include "app/compact/app_bar.h"
#include "app/compact/tests/compact_test.h"
#include "app/compact/tests/connection_sheet_test.h"
#include "app/services/analytics.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preferences.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {
namespace {

using namespace testing;
using model::ConnectType;
using model::Instruments;

// The compact root of a first launch, with the pages under test pushed on it.
class FirstLaunchRootTest : public ConnectionSheetTestOn<CompactTest> {
protected:
    FirstLaunchRootTest() { EXPECT_TRUE(services::analytics().start(false, {})); }

    void SetUp() override { showCompactRoot(true); }
    void TearDown() override {
        closeAll();
        // The step's binding of the connecting service lets go with the step.
        rootStack()->popToFirst();
        engine::testing::drainEvents();
    }

    QWidget* push(Screen screen) {
        QWidget* made = makeScreen(screen, container);
        rootStack()->push(made, RouteKind::slideIn);
        engine::testing::drainEvents();
        return made;
    }
    KeyboardStepPage* pushStep() {
        auto* step = static_cast<KeyboardStepPage*>(push(Screen::keyboardStep));
        EXPECT_TRUE(engine::testing::waitUntil([&] { return !step->loading(); }));
        engine::testing::drainEvents();
        return step;
    }
    static void save(const std::string& text) {
        auto saving = services::saveSharedStringData("selectedInstrument", text);
        EXPECT_TRUE(engine::testing::waitUntil([&] { return saving.isDone(); }));
    }
    // The name of the page a fresh `screen` has: the stand-in's until the screen is built.
    QString nameOf(Screen screen) {
        std::unique_ptr<QWidget> made(makeScreen(screen, container));
        return made->objectName();
    }
    QString topName() const { return rootStack()->top() ? rootStack()->top()->objectName() : QString(); }
    int events(const std::string& name) const {
        int count = 0;
        for (const auto& event : recordedEvents()) count += event["name"] == name;
        return count;
    }
    int openSheets() const { return static_cast<int>(layerNames().count("dialog.connection")); }
    QRgb pixel(QWidget* widget, QPoint at) const { return widget->grab().toImage().pixel(at); }
};

// --- the keyboard step -------------------------------------------------------------------------

class CompactKeyboardStepTest : public FirstLaunchRootTest {};

TEST_F(CompactKeyboardStepTest, EachVisitOpensTheSheetOnceAndNothingSavedDimsNext) {
    auto* step = pushStep();
    // Once, after its first paint, in the first-launch look; an outside tap keeps it.
    ASSERT_EQ(openSheets(), 1);
    EXPECT_EQ(pageName(), "compact.connectionSheet");
    EXPECT_TRUE(control("skipSetup"));
    EXPECT_FALSE(control("close"));
    EXPECT_TRUE(step->sheet().isOpen());
    screenshots("first_launch_keyboard_sheet");
    tap(sheet(), {100, 20});
    EXPECT_EQ(openSheets(), 1);

    // Nothing saved: the bar, an empty body and NEXT at half opacity, which opens the sheet.
    widgets::dialogHolding(top()).close();
    engine::testing::drainEvents();
    EXPECT_EQ(openSheets(), 0);
    EXPECT_FALSE(step->findChild<QWidget*>("compact.keyboardStep.tile"));
    EXPECT_TRUE(step->findChild<QWidget*>("compact.appBar")->isVisible());
    auto* next = step->findChild<KeyboardStepNext*>("compact.keyboardStep.next");
    EXPECT_DOUBLE_EQ(next->opacity(), 0.5);
    screenshots("first_launch_keyboard_empty");
    tap(next);
    EXPECT_EQ(openSheets(), 1);
    EXPECT_EQ(topName(), "compact.keyboardStep");
    closeAll();

    // A new visit opens it again, with a keyboard saved too; saved, not connected, NEXT leads
    // on, and back from there opens no sheet.
    rootStack()->pop();
    engine::testing::drainEvents();
    save(R"({"instrument":"qt52","serialNumber":"A100"})");
    step = pushStep();
    EXPECT_EQ(openSheets(), 1);
    closeAll();
    next = step->findChild<KeyboardStepNext*>("compact.keyboardStep.next");
    EXPECT_DOUBLE_EQ(next->opacity(), 1.0);
    tap(next);
    EXPECT_EQ(topName(), nameOf(Screen::categories));
    EXPECT_EQ(openSheets(), 0);
    rootStack()->pop();
    engine::testing::drainEvents();
    EXPECT_EQ(rootStack()->top(), step);
    EXPECT_EQ(openSheets(), 0);
}

TEST_F(CompactKeyboardStepTest, AStepGoneBeforeItsFirstPaintOpensNoSheet) {
    auto* step = makeScreen(Screen::keyboardStep, container);
    rootStack()->push(step, RouteKind::slideIn);
    rootStack()->push(named("above"), RouteKind::slideIn);
    engine::testing::drainEvents();
    EXPECT_EQ(openSheets(), 0);
}

class CompactKeyboardStepTileTest : public FirstLaunchRootTest {
protected:
    // The step's connecting service here is its own, so a keyboard set connected starts nothing
    // of the process's.
    KeyboardStepPage* open() {
        auto* step = new KeyboardStepPage(container, service);
        rootStack()->push(step, RouteKind::slideIn);
        EXPECT_TRUE(engine::testing::waitUntil([&] { return !step->loading(); }));
        engine::testing::drainEvents();
        closeAll();
        return step;
    }
    services::ConnectingService service;
};

TEST_F(CompactKeyboardStepTileTest, TheTileNamesTheSavedKeyboardAndFramesItOnlyWhileItIsConnected) {
    struct Case {
        std::string stored;
        std::optional<model::ConnectedInstrument> connected;
        QString label;  // empty: no tile
        QString frame;
    };
    const Case cases[] = {
        {R"({"instrument":"qt52","serialNumber":"A100"})", std::nullopt, "ZRD-QT52-A100", ""},
        {R"({"instrument":"qt52","serialNumber":""})", std::nullopt, "ZRD-QT52", ""},
        {R"({"instrument":"qt52","serialNumber":"A100"})",
         model::ConnectedInstrument{Instruments::qt52, "1.10", "A100", ConnectType::usb}, "ZRD-QT52-A100", "usb"},
        {R"({"instrument":"qt52","serialNumber":"A100"})",
         model::ConnectedInstrument{Instruments::qt52, "1.10", "A100", ConnectType::network}, "ZRD-QT52-A100",
         "wifi"},
        {R"({"instrument":"qt52","serialNumber":"A100"})",
         model::ConnectedInstrument{Instruments::qt52, "1.10", "B200", ConnectType::usb}, "ZRD-QT52-A100", ""},
        {R"({"instrument":"qt52","serialNumber":"A100"})",
         model::ConnectedInstrument{Instruments::qt32, "1.10", "A100", ConnectType::usb}, "ZRD-QT52-A100", ""},
        // Undecodable: as nothing saved.
        {R"({"instrument":"qt99","serialNumber":"A100"})", std::nullopt, "", ""},
        {"ZRD-QT52", std::nullopt, "", ""},
    };
    auto* step = open();
    for (const auto& c : cases) {
        save(c.stored);
        // A change of the connected keyboard reads the saved one again (the last read counts).
        auto connected = container.notifier(services::connectedInstrumentProvider);
        connected->setValue(model::ConnectedInstrument{Instruments::qt32, "0", "other", ConnectType::usb});
        connected->setValue(c.connected);
        ASSERT_TRUE(engine::testing::waitUntil([&] { return !step->loading(); })) << c.stored;
        engine::testing::drainEvents();
        auto* tile = step->findChild<QWidget*>("compact.keyboardStep.tile");
        auto* next = step->findChild<KeyboardStepNext*>("compact.keyboardStep.next");
        EXPECT_EQ(tile != nullptr, !c.label.isEmpty()) << c.stored;
        EXPECT_DOUBLE_EQ(next->opacity(), c.label.isEmpty() ? 0.5 : 1.0) << c.stored;
        if (!tile) continue;
        EXPECT_EQ(tile->property("label").toString(), c.label);
        EXPECT_EQ(tile->property("frame").toString(), c.frame) << c.label.toStdString();
    }
    save(R"({"instrument":"qt52","serialNumber":"A100"})");
    container.notifier(services::connectedInstrumentProvider)
        ->setValue(model::ConnectedInstrument{Instruments::qt52, "1.10", "A100", ConnectType::usb});
    ASSERT_TRUE(engine::testing::waitUntil([&] { return step->saved().has_value(); }));
    engine::testing::drainEvents();
    // Dark in both modes.
    setMode(services::Brightness::light);
    EXPECT_EQ(pixel(step, {5, step->height() / 2}), 0xFF131418);
    screenshots("first_launch_keyboard_usb");
    scope->setLocale(l10n::Locale("vi"));
    engine::testing::drainEvents();
    screenshot(page.get(), "compact_first_launch_keyboard_usb_vi", services::Brightness::dark);
    scope->setLocale(l10n::Locale("en"));
    container.notifier(services::connectedInstrumentProvider)->setValue(std::nullopt);
    engine::testing::drainEvents();
}

// --- SKIP SETUP and the demo-mode notice -------------------------------------------------------

class CompactDemoNoticeTest : public FirstLaunchRootTest {};

TEST_F(CompactDemoNoticeTest, SkipSetupLogsOnceAndTheNoticeLeadsOnOrBack) {
    pushStep();
    ASSERT_EQ(openSheets(), 1);
    press("skipSetup");
    EXPECT_EQ(events("setDemoModeFirstLaunchSP_noParam"), 1);
    EXPECT_EQ(pageName(), "compact.connection.demoNotice");
    EXPECT_EQ(stack()->depth(), 2u);
    EXPECT_FALSE(control("close"));
    auto* notice = static_cast<ConnectionDemoNoticePage*>(top());
    EXPECT_TRUE(notice->message().startsWith("IN DEMO MODE, YOU ARE LIMITED"));
    EXPECT_TRUE(notice->message().contains("\n\nYOU CAN CHANGE MODES ON 'MENU'"));
    screenshots("first_launch_demo_notice");
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    screenshot(page.get(), "compact_first_launch_demo_notice_de", services::Brightness::dark);
    scope->setLocale(l10n::Locale("vi"));
    engine::testing::drainEvents();
    screenshot(page.get(), "compact_first_launch_demo_notice_vi", services::Brightness::dark);
    scope->setLocale(l10n::Locale("en"));
    engine::testing::drainEvents();

    // Back and CONNECT MY KEYBOARD both return to the entry page; each SKIP SETUP logs once.
    for (const QString& way : {QStringLiteral("back"), QStringLiteral("connectMyKeyboard")}) {
        press(way);
        EXPECT_EQ(pageName(), "compact.connectionSheet") << way.toStdString();
        press("skipSetup");
    }
    EXPECT_EQ(events("setDemoModeFirstLaunchSP_noParam"), 3);
    EXPECT_EQ(stack()->depth(), 2u);

    // OK: the categories step above the sheet, the selection as it was; back shows the notice.
    press("ok");
    EXPECT_EQ(topName(), nameOf(Screen::categories));
    EXPECT_FALSE(sheet()->isVisible());
    EXPECT_FALSE(container.read(services::selectedInstrumentProvider).has_value());
    services::PreferenceStore::instance()->flush();
    EXPECT_FALSE(storedPreferences().contains("selectedInstrument"));
    rootStack()->pop();
    engine::testing::drainEvents();
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_EQ(pageName(), "compact.connection.demoNotice");
}

TEST_F(CompactDemoNoticeTest, TheFirstLaunchPagesStayDarkInLightMode) {
    setMode(services::Brightness::light);
    pushStep();
    const auto background = [&] {
        return pixel(top(), {top()->width() - 4, top()->height() / 2});
    };
    EXPECT_EQ(background(), 0xFF2C2D2F);
    press("skipSetup");
    EXPECT_EQ(background(), 0xFF2C2D2F);
    press("back");
    press("byWiFi");
    EXPECT_FALSE(control("close"));
    // Only the connecting page of the Wi-Fi road has a close control.
    services::Completer<bool> answer;
    stack()->push(new ConnectionConnectingPage(container, ConnectionLook::firstLaunch, answer.task()));
    engine::testing::drainEvents();
    ASSERT_TRUE(control("close"));
    EXPECT_EQ(background(), 0xFF2C2D2F);
    answer.complete(false);
    press("close");
    EXPECT_FALSE(isOpen());
    setMode(services::Brightness::dark);
}

// --- the tutorial --------------------------------------------------------------------------------

class CompactIntroductionTest : public FirstLaunchRootTest {
protected:
    // A sideways drag over the pages by `pages` page widths (negative: backwards), then the
    // settling.
    void swipe(IntroductionPage* intro, double pages) {
        QWidget* viewport = intro->findChild<QWidget*>(intro->objectName() + ".viewport");
        ASSERT_NE(viewport, nullptr);
        const int y = viewport->height() / 2;
        const int from = pages > 0 ? viewport->width() - 20 : 20;
        const int to = from - static_cast<int>(pages * (viewport->width() - 40));
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(from, y));
        for (int step = 1; step <= 8; ++step) {
            QMouseEvent move(QEvent::MouseMove, QPointF(from + (to - from) * step / 8.0, y),
                             viewport->mapToGlobal(QPointF(from + (to - from) * step / 8.0, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(to, y));
        EXPECT_TRUE(engine::testing::waitUntil([&] { return !intro->pager()->isAnimating(); }));
        engine::testing::drainEvents();
    }
    static int litDot(IntroductionPage* intro) {
        return intro->findChild<QWidget*>(intro->objectName() + ".dots")->property("current").toInt();
    }
    static QString buttonLabel(IntroductionPage* intro) {
        auto* button = intro->skipButton();
        return button ? widgets::textsOf(button).text(desktop::skipButtonLabel(intro->currentPage())) : QString();
    }
};

TEST_F(CompactIntroductionTest, SkipOnPageOneLogsAndOpensTheCountryStepAndNextOnPageFiveLogsNothing) {
    auto* intro = static_cast<IntroductionPage*>(push(Screen::introduction));
    EXPECT_EQ(intro->currentPage(), 0);
    EXPECT_EQ(litDot(intro), 0);
    EXPECT_EQ(buttonLabel(intro), "SKIP");
    EXPECT_FALSE(intro->findChild<QWidget*>("compact.appBar"));
    // The messages in capitals, the two line separators a blank line.
    auto* message = intro->findChild<QWidget*>("compact.introduction.page1")
                        ->findChild<QWidget*>("message")
                        ->findChild<widgets::ParagraphText*>();
    ASSERT_NE(message, nullptr);
    const QStringList lines = message->shownLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0].trimmed(), "WELCOME");
    EXPECT_EQ(lines[1].trimmed(), "");
    EXPECT_TRUE(lines[2].startsWith("THIS APPLICATION")) << lines[2].toStdString();
    screenshots("first_launch_introduction_1");

    tap(intro->skipButton());
    EXPECT_EQ(events("skipTutorialSP_noParam"), 1);
    EXPECT_EQ(events("skipTutorialPC_noParam"), 0);
    EXPECT_EQ(topName(), nameOf(Screen::country));
    rootStack()->pop();
    engine::testing::drainEvents();

    // Swipes to page 5 give NEXT and the fifth dot; back from the country step shows it as left.
    swipe(intro, 1);
    EXPECT_EQ(intro->currentPage(), 1);
    screenshots("first_launch_introduction_2");
    for (int page = 2; page < 5; ++page) swipe(intro, 1);
    EXPECT_EQ(intro->currentPage(), 4);
    EXPECT_EQ(litDot(intro), 4);
    EXPECT_EQ(buttonLabel(intro), "NEXT");
    screenshots("first_launch_introduction_5");
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    screenshot(page.get(), "compact_first_launch_introduction_5_de", services::Brightness::dark);
    // WEITER takes the 80-wide button; ÜBERSPRINGEN a wider one, and the dots stay in the middle.
    auto* dots = intro->findChild<QWidget*>("compact.introduction.dots");
    EXPECT_EQ(intro->skipButton()->width(), 80);
    swipe(intro, -1);
    EXPECT_GT(intro->skipButton()->width(), 80);
    EXPECT_EQ(intro->skipButton()->geometry().right(), intro->width() - 1);
    EXPECT_EQ(dots->geometry().center().x(), intro->rect().center().x());
    screenshot(page.get(), "compact_first_launch_introduction_4_de", services::Brightness::dark);
    swipe(intro, 1);
    EXPECT_EQ(intro->skipButton()->width(), 80);
    scope->setLocale(l10n::Locale("en"));
    engine::testing::drainEvents();
    tap(intro->skipButton());
    EXPECT_EQ(events("skipTutorialSP_noParam"), 1);
    EXPECT_EQ(topName(), nameOf(Screen::country));
    rootStack()->pop();
    engine::testing::drainEvents();
    EXPECT_EQ(intro->currentPage(), 4);
    swipe(intro, -1);
    EXPECT_EQ(intro->currentPage(), 3);
    EXPECT_EQ(buttonLabel(intro), "SKIP");

    // Dark in light mode.
    setMode(services::Brightness::light);
    EXPECT_EQ(pixel(intro, {2, 2}), 0xFF131418);
    setMode(services::Brightness::dark);
}

class CompactMenuIntroductionTest : public CompactIntroductionTest {
protected:
    // How far what `picture` shows lies from `asset` drawn as the pager draws it (kept in
    // proportion, centred) over the picture's own corner colour: the pixels that differ.
    static int distance(QWidget* picture, const std::string& asset) {
        const QImage shown = picture->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QImage image(shown.size(), QImage::Format_ARGB32);
        image.setDevicePixelRatio(shown.devicePixelRatio());
        image.fill(shown.pixel(0, 0));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSizeF full = picture->maximumSize();
        const QSizeF fitted = full.scaled(QSizeF(picture->size()), Qt::KeepAspectRatio);
        widgets::paintAsset(painter, asset,
                            QRectF((picture->width() - fitted.width()) / 2, (picture->height() - fitted.height()) / 2,
                                   fitted.width(), fitted.height()));
        painter.end();
        int differ = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) differ += image.pixel(x, y) != shown.pixel(x, y);
        return differ;
    }
};

TEST_F(CompactMenuIntroductionTest, SwipesOnlyThePaletteAndTheDemoGap) {
    selectKeyboard(true);
    auto* intro = static_cast<IntroductionPage*>(push(Screen::menuIntroduction));
    EXPECT_FALSE(intro->skipButton());
    EXPECT_FALSE(intro->demoMode());
    EXPECT_EQ(intro->pager()->topGap(), 54);
    ASSERT_TRUE(intro->findChild<QWidget*>("compact.appBar.title"));
    screenshots("menu_introduction_1");

    swipe(intro, 1);
    swipe(intro, 1);
    EXPECT_EQ(intro->currentPage(), 2);
    EXPECT_EQ(litDot(intro), 2);
    auto* audio = intro->findChild<QWidget*>("compact.menuIntroduction.page3")->findChild<QWidget*>("audioAnalysis");
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->isVisible());
    screenshots("menu_introduction_3");
    swipe(intro, 1);
    swipe(intro, 1);
    swipe(intro, 1);  // past the last page
    EXPECT_EQ(intro->currentPage(), 4);
    swipe(intro, -4);
    EXPECT_EQ(intro->currentPage(), 0);
    swipe(intro, -1);  // before the first
    EXPECT_EQ(intro->currentPage(), 0);

    // The light palette draws the light pictures.
    auto* start1 = intro->findChild<QWidget*>("compact.menuIntroduction.page1")->findChild<QWidget*>("start1");
    ASSERT_NE(start1, nullptr);
    for (const auto& [mode, asset, other] :
         {std::tuple{services::Brightness::light, "assets/images/start1_light.svg", "assets/images/start1.svg"},
          std::tuple{services::Brightness::dark, "assets/images/start1.svg", "assets/images/start1_light.svg"}}) {
        setMode(mode);
        engine::testing::drainEvents();
        EXPECT_LT(distance(start1, asset), distance(start1, other)) << asset;
    }

    // Demo mode: the DEMO strip and the 10-unit gap, on the same page.
    selectKeyboard(false);
    EXPECT_TRUE(intro->demoMode());
    EXPECT_EQ(intro->pager()->topGap(), 10);
    EXPECT_TRUE(intro->findChild<QWidget*>("compact.demoArea") &&
                intro->findChild<QWidget*>("compact.demoArea")->isVisible());
    EXPECT_EQ(intro->currentPage(), 0);
    screenshots("menu_introduction_demo");
    scope->setLocale(l10n::Locale("vi"));
    engine::testing::drainEvents();
    screenshot(page.get(), "compact_menu_introduction_demo_vi", services::Brightness::dark);
    scope->setLocale(l10n::Locale("en"));
    engine::testing::drainEvents();

    // The back chevron pops it.
    tap(intro->findChild<QAbstractButton*>("compact.appBar.back"));
    EXPECT_NE(topName(), "compact.menuIntroduction");
}

}  // namespace
}  // namespace app::compact
