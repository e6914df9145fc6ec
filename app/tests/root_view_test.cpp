/*
 * Drives the whole root view in a host-like window on the offscreen platform and checks which page
 * it opens on, where the window stands and what is saved. Tests first prepare the preferences or
 * the settings file, then call open(), because the root takes its starting state from them. After
 * that they act through real mouse, key and window events and drain the event loop so that the
 * view can respond. Saving and several waits follow the services' virtual clock, which must be
 * advanced before their effects can be checked.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

#include "app/root_view.h"
#include "app/services/preferences.h"
#include "app/services/rect_ext.h"
#include "app/services/testing/screenshot.h"
#include "app/services/testing/services_test.h"
#include "app/widgets/popups.h"

// Fontconfig keeps a cache of its own for the process, which Qt's font database fills when the
// first text is drawn; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer asks for this text itself and skips leaks whose call stack goes through the
    // named library; other leaks are still reported.
    return "leak:libfontconfig.so\n";
}

namespace app {
namespace {

using namespace app::services;
using nlohmann::json;

// A window as the host makes it, with the root view inside, shown on the offscreen platform.
class RootViewTest : public services::testing::ServicesTest {
protected:
    // A later launch's home page reconnects the keyboard and then checks the network, waiting
    // on the services' clock: those waits run out before the test ends.
    ~RootViewTest() override {
        // Twenty steps of 500 ms give ten seconds of virtual time. Draining after each step lets a
        // resumed coroutine start its next wait, which a later step then ends. The window is still
        // alive here, as members are destroyed after this body.
        for (int i = 0; i < 20; ++i) {
            advance(std::chrono::milliseconds(500));
            engine::testing::drainEvents();
        }
    }

    // Anything the root should find at launch must be stored before this call. The state is set
    // before the window is shown, as a host would do.
    void open(Qt::WindowStates state = Qt::WindowNoState) {
        window = std::make_unique<QWidget>();
        window->setGeometry(300, 200, 640, 640);  // where the host had put it
        window->setWindowState(state);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window owns the root through Qt's parent relation, so root is a plain pointer that
        // must not be deleted or used after the window is gone.
        root = new RootView(RootServices{}, window.get());
        layout->addWidget(root);
        window->show();
        engine::testing::drainEvents();
    }

    static void storePreference(std::string_view key, std::string text) {
        PreferenceStore::instance()->set(key, std::move(text));
    }

    // Gives null both for a widget that does not exist and for one that is hidden. Tests that need
    // a page to be gone altogether use findChild instead.
    template <class W = QWidget>
    W* shown(const char* objectName) {
        auto* widget = root->findChild<W*>(objectName);
        return widget && widget->isVisible() ? widget : nullptr;
    }

    std::unique_ptr<QWidget> window;
    RootView* root = nullptr;
};

struct BoundsCase {
    const char* name;
    std::optional<std::string> stored;  // nothing: "previous_window_rect" absent
    QRect expected;
};
void PrintTo(const BoundsCase& bounds, std::ostream* out) { *out << bounds.name; }

// RootViewTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WindowBoundsTest : public RootViewTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(WindowBoundsTest, TheWindowOpensAtTheBoundsOfThePreference) {
    // The absent case writes nothing at all, which is a different start from storing a text that
    // cannot be used.
    if (GetParam().stored) storePreference(preference_keys::previousWindowRect, *GetParam().stored);
    open();
    EXPECT_EQ(windowBounds(window.get()), GetParam().expected);
    EXPECT_EQ(window->minimumSize(), QSize(600, 600));
}

// Left 100, top 0, 1060 wide and 780 high: the bounds expected whenever the stored text cannot be
// used as a whole.
const QRect kDefault(100, 0, 1060, 780);

// Text that is not a JSON object, or a member of the wrong kind, discards the whole rectangle. A
// missing top counts as 0. A size of 300 by 200 is raised to 600 by 600 with its position kept,
// while a position off the screens, 5000 and 4000, falls back to 100 and 0 with the size of 700 by
// 650 kept.
INSTANTIATE_TEST_SUITE_P(
    Stored, WindowBoundsTest,
    ::testing::Values(
        BoundsCase{"Absent", std::nullopt, kDefault},
        BoundsCase{"EmptyText", "", kDefault},
        BoundsCase{"NotJson", R"({"left": 40, "top")", kDefault},
        BoundsCase{"NotAnObject", "[40, 30, 700, 650]", kDefault},
        BoundsCase{"MemberHoldingText", R"({"left": "40", "top": 30, "width": 700, "height": 650})",
                   kDefault},
        BoundsCase{"Complete", R"({"left": 40.0, "top": 30.0, "width": 700.0, "height": 650.0})",
                   QRect(40, 30, 700, 650)},
        BoundsCase{"WithoutTop", R"({"left": 40, "width": 700, "height": 650})", QRect(40, 0, 700, 650)},
        BoundsCase{"SmallerThanTheMinimum", R"({"left": 40, "top": 30, "width": 300, "height": 200})",
                   QRect(40, 30, 600, 600)},
        BoundsCase{"OnAScreenNoLongerThere",
                   R"({"left": 5000, "top": 4000, "width": 700, "height": 650})",
                   QRect(100, 0, 700, 650)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RootViewTest, TheWindowLeavesMaximisedStateForItsBounds) {
    storePreference(preference_keys::previousWindowRect,
                    R"({"left": 40, "top": 30, "width": 700, "height": 650})");
    // The host opens the window maximised; the root must leave that state, or the stored 700 by
    // 650 could not take effect.
    open(Qt::WindowMaximized);
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(windowBounds(window.get()), QRect(40, 30, 700, 650));
}

TEST_F(RootViewTest, FirstLaunchShowsTheIntroduction) {
    open();
    ASSERT_NE(shown("desktopFirstLaunchIntroduction"), nullptr);
    // Searches hidden widgets too, so the main page must not even have been built.
    EXPECT_EQ(root->findChild<QWidget*>("desktopMainPage"), nullptr);
    EXPECT_TRUE(services::testing::saveScreenshot(root, "root_first_launch_introduction"));
}

TEST_F(RootViewTest, AFreshStartWalksTheWizardIntoTheMainPage) {
    open();
    // The assertion leaves only this lambda, so after a missing button the test goes on and later
    // checks may fail as well; the name in the message tells which click was first. Draining
    // afterwards lets the next step appear before it is looked up.
    auto click = [&](const char* name) {
        auto* button = shown<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        engine::testing::drainEvents();
    };
    click("firstLaunchIntroduction.skip");
    // Typing narrows the list, so its first row is the country that is checked as "GERMANY" at the
    // end.
    QTest::keyClicks(shown("firstLaunchCountry.search"), "ger");
    auto* list = shown<QListView>("firstLaunchCountry.list");
    ASSERT_NE(list, nullptr);
    // Item views take mouse events on their viewport, and visualRect is in the viewport's
    // coordinates, so the click lands in the middle of the first row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    click("firstLaunchCountry.next");
    click("firstLaunchKeyboard.next");
    // The bounds are kept on every step of the wizard.
    window->move(120, 90);
    engine::testing::drainEvents();
    // Read from the preference store in memory, so the clock need not be advanced to the delayed
    // write.
    const auto bounds = PreferenceStore::instance()->get<std::string>(preference_keys::previousWindowRect);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(json::parse(*bounds)["left"], 120.0);
    click("firstLaunchCategories.next");
    click("firstLaunchRegions.next");
    ASSERT_TRUE(engine::testing::waitUntil([&] { return shown("setupCompleted.goToHome") != nullptr; }));
    // Finishing the wizard's steps must not yet mark the first launch as over; the preference is
    // still absent here.
    EXPECT_FALSE(PreferenceStore::instance()->get<bool>(preference_keys::firstLaunch).has_value());
    click("setupCompleted.goToHome");
    // Widgets released with deleteLater are not destroyed by ordinary event processing called from
    // a test. Sending these events by hand removes the old pages, so that findChild below cannot
    // find them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(shown("desktopMainPage"), nullptr);
    EXPECT_EQ(root->findChild<QWidget*>("desktopFirstLaunchIntroduction"), nullptr);
    EXPECT_EQ(PreferenceStore::instance()->get<std::string>(preference_keys::selectedCountry), "GERMANY");
    // The home page, not the wizard, ends the first launch.
    EXPECT_TRUE(engine::testing::waitUntil([] {
        // An absent preference does not compare equal to false, so this waits until false has
        // really been stored.
        return PreferenceStore::instance()->get<bool>(preference_keys::firstLaunch) == false;
    }));
}

TEST_F(RootViewTest, LaterLaunchesShowTheMainPage) {
    // Stored before the window opens, as an earlier launch would have left it; without it the root
    // would show the introduction.
    detach(saveFirstLaunch());
    open();
    ASSERT_NE(shown("desktopMainPage"), nullptr);
    EXPECT_EQ(root->findChild<QWidget*>("desktopFirstLaunchIntroduction"), nullptr);
    EXPECT_TRUE(services::testing::saveScreenshot(root, "root_main_page"));
}

TEST_F(RootViewTest, TheMenusDemoSwitchLeadsThroughTheDemoAlertToTheCategoriesStep) {
    detach(saveFirstLaunch());
    open();
    // The dialog lies over the window, beside the root.
    auto shownInWindow = [&](const char* name) -> QWidget* {
        // Searches from the window, because a search from the root would miss a dialog that is its
        // sibling.
        auto* widget = window->findChild<QWidget*>(name);
        return widget && widget->isVisible() ? widget : nullptr;
    };
    auto click = [&](const char* name) {
        QWidget* widget = nullptr;
        // The assignment inside the condition keeps the widget that was found, so the click below
        // goes to the one that was seen visible.
        ASSERT_TRUE(engine::testing::waitUntil([&] { return (widget = shownInWindow(name)) != nullptr; }))
            << name;
        // The position is given because these are looked up as plain widgets of any kind, and the
        // middle is sure to lie inside them.
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        engine::testing::drainEvents();
    };
    click("topBar.menu.menu");
    // No keyboard is selected: demo mode is on, and turning it off asks for a keyboard.
    click("demoSwitch");
    click("connection.skipSetup");
    click("connection.ok");
    ASSERT_NE(shown("firstLaunchCategories.next"), nullptr);
    // The step takes the main page's place on show, whether that page is hidden or gone.
    EXPECT_EQ(shown("desktopMainPage"), nullptr);
    EXPECT_TRUE(services::testing::saveScreenshot(window.get(), "root_demo_alert_categories"));
    // BACK returns to the main page with the dialog still open beneath the step.
    click("firstLaunchCategories.back");
    // Destroys what the step left for deferred deletion, so the checks below see the window as it
    // stays.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(shown("desktopMainPage"), nullptr);
    EXPECT_NE(shownInWindow("connection.ok"), nullptr);
}

// A settings file as it lies on disk before the launch. The read-only flag also chooses which of
// the two outcomes the test expects.
struct StoredFileCase {
    const char* name;
    const char* content;
    bool readOnly;
};
void PrintTo(const StoredFileCase& file, std::ostream* out) { *out << file.name; }

class StoredFileTest : public RootViewTest, public ::testing::WithParamInterface<StoredFileCase> {
protected:
    // The marker for a file that cannot be opened keeps it apart from one that is there but holds
    // nothing, which the Empty case relies on.
    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    // The alert's text and detail, once it shows.
    std::pair<QString, QString> alert() {
        // The helper returns a value, so it cannot use a fatal assertion. It records the failure
        // and returns two empty strings, which the caller's comparison then reports too.
        widgets::ParagraphText* message = nullptr;
        EXPECT_TRUE(engine::testing::waitUntil([&] {
            message = window->findChild<widgets::ParagraphText*>("popup.message");
            return message && message->isVisible();
        }));
        if (!message) return {};
        // The detail line is optional; without one the second string is empty.
        auto* detail = window->findChild<widgets::ParagraphText*>("popup.subMessage");
        return {message->text(), detail ? detail->text() : QString()};
    }
};

// A settings file gone bad never stops the App: an unreadable one is kept beside the new one and
// the App starts on the defaults and saves as usual; a read-only one is read and left alone.
// Either way the user is told once.
TEST_P(StoredFileTest, TheAppStartsAndTellsTheUserOnce) {
    const QString path = PreferenceStore::defaultPath();
    const QString aside = path + ".unreadable";
    // The file is written here before any store has had a reason to create its folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().content);
    file.close();
    // Done after the content is written. Reading still works, but the store can no longer write
    // the file.
    if (GetParam().readOnly) QFile::setPermissions(path, QFileDevice::ReadOwner);

    open();
    const auto texts = widgets::textsOf(root);
    // None of the cases holds window bounds, so the window opens at the default ones whether or
    // not the file could be read.
    EXPECT_EQ(windowBounds(window.get()), kDefault);
    if (GetParam().readOnly) {
        EXPECT_NE(shown("desktopMainPage"), nullptr) << "the stored first-launch answer is read";
        // The detail names the file concerned: the settings file itself when it is read-only, the
        // copy set aside when it was unreadable.
        EXPECT_EQ(alert(), std::pair(texts.settingsNotKeptMessage(), path));
    } else {
        EXPECT_NE(shown("desktopFirstLaunchIntroduction"), nullptr) << "the defaults";
        EXPECT_EQ(alert(), std::pair(texts.settingsResetMessage(), aside));
        // The bad content must survive unchanged beside the new file, so nothing the user had is
        // lost.
        EXPECT_EQ(contentOf(aside), GetParam().content);
    }
    EXPECT_TRUE(services::testing::saveScreenshot(window.get(),
                                                  QString("root_settings_") + GetParam().name));

    window->move(220, 140);
    engine::testing::drainEvents();
    // Changes are written only after this delay on the services' clock; without the step the file
    // would not yet show the move.
    advance(PreferenceStore::kWriteDelay);
    if (GetParam().readOnly) {
        // The move gave the store something to save, so an unchanged file shows that read-only
        // settings really are left alone.
        EXPECT_EQ(contentOf(path), GetParam().content);
        EXPECT_FALSE(QFile::exists(aside));
    } else {
        EXPECT_TRUE(storedPreferences().contains("previous_window_rect")) << "saved as usual";
    }
    // Taking the notice also clears it. The alert has already taken it, so none is left for a
    // second one.
    EXPECT_FALSE(PreferenceStore::takeNotice().has_value()) << "told once";
}

// WrongKinds is valid JSON with text where a boolean belongs, and it is handled like a file that
// cannot be parsed. ReadOnly holds a usable answer, false, which is why that case opens on the
// main page.
INSTANTIATE_TEST_SUITE_P(
    Files, StoredFileTest,
    ::testing::Values(StoredFileCase{"Empty", "", false},
                      StoredFileCase{"NotJson", R"json({"first_launch": fa)json", false},
                      StoredFileCase{"WrongKinds", R"json({"first_launch": "false"})json", false},
                      StoredFileCase{"ReadOnly", R"json({"first_launch": false})json", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RootViewTest, EveryMoveAndResizeOfTheWindowIsStored) {
    detach(saveFirstLaunch());
    open();
    window->move(220, 140);
    // Drained between the two changes, so that the move and the resize reach the root as separate
    // events.
    engine::testing::drainEvents();
    window->resize(820, 700);
    engine::testing::drainEvents();
    advance(PreferenceStore::kWriteDelay);

    // The preference is itself a JSON text inside the settings, so it is parsed once more. The
    // move gives 220 and 140, the resize 820 and 700, and the rectangle must hold both.
    const std::string stored = storedPreferences().at("previous_window_rect");
    EXPECT_EQ(RectExt::fromJson(json::parse(stored)), QRectF(220, 140, 820, 700)) << stored;
}

TEST_F(RootViewTest, TheRootTakesTheStoredLanguage) {
    storePreference(preference_keys::languageCode, "de");
    open();
    EXPECT_EQ(root->state().locale(), "de");
    // Qt hands a widget's locale down to its children, so setting it on the root also reaches the
    // page checked next.
    EXPECT_EQ(root->locale().language(), QLocale::German);
    EXPECT_EQ(root->findChild<QWidget*>("desktopFirstLaunchIntroduction")->locale().language(),
              QLocale::German);
}

}  // namespace
}  // namespace app
