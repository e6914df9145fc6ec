// The compact root as the program makes it: the shell, its tabs and their stacks, its start-up in
// virtual time against the local content server, the consent step on a first launch, and the
// installing dialog the installer roads open under it.

#include <gtest/gtest.h>

#include "app/compact/screens.h"
#include "app/compact/tests/compact_test.h"
#include "app/desktop/road_page.h"
#include "app/services/channel_client.h"
#include "app/services/preferences.h"
#include "app/widgets/dialog_layer.h"
#include "engine/messenger.h"

namespace app::compact {
namespace {

using engine::testing::drainEvents;
using testing::CompactTest;
using testing::named;

class CompactRootTest : public CompactTest {
protected:
    static QString tabName(int index) {
        return "compact.shell.tab." + qName(MobileScreen::kTabs.at(static_cast<std::size_t>(index)));
    }
    // A preview that plays until something stops it.
    void playPreview() {
        player()->play("S1", servedWav("S1", 20000));
        ASSERT_TRUE(waitFor(services::AudioState::playing));
    }
    bool previewPlaying() { return player()->state() == services::AudioState::playing; }
};

TEST_F(CompactRootTest, ATapOnAnEnabledTabShowsItOrReturnsItToItsFirstPageAndStopsThePreview) {
    struct Case {
        bool selected;
        int from;
        int tapped;
        int current;  // afterwards
        std::size_t depth;  // of the tapped tab's stack afterwards, a page pushed on it before
        bool stops;
    };
    const Case cases[] = {
        {false, 0, 1, 0, 2, false}, {false, 0, 2, 0, 2, false}, {false, 0, 3, 0, 2, false},
        {false, 0, 4, 4, 2, true},  {false, 4, 0, 0, 2, true},  {false, 0, 0, 0, 1, true},
        {true, 0, 1, 1, 2, true},   {true, 0, 3, 3, 2, true},   {true, 3, 3, 3, 1, true},
        {true, 4, 4, 4, 1, true},   {true, 2, 0, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.selected << " " << c.from << " -> " << c.tapped);
        selectKeyboard(c.selected);
        showCompactRoot();
        MobileScreen* shell = mobileScreen();
        ASSERT_NE(shell, nullptr);
        shell->selectTab(c.from);
        shell->tabStack(c.tapped)->push(named("pushed"));
        drainEvents();
        playPreview();
        tap(shown(tabName(c.tapped)));
        EXPECT_EQ(shell->currentTab(), c.current);
        EXPECT_EQ(shell->tabStack(c.tapped)->depth(), c.depth);
        EXPECT_EQ(previewPlaying(), !c.stops);
        player()->stop();
        delete root.data();
        drainEvents();
    }
}

TEST_F(CompactRootTest, TheTabsFollowTheSelectionAndTheCurrentTabStaysOnView) {
    selectKeyboard(true);
    showCompactRoot();
    MobileScreen* shell = mobileScreen();
    tap(shown(tabName(3)));
    ASSERT_EQ(shell->currentTab(), 3);
    // Demo mode on while HISTORY shows: the page stays, the tab drawn disabled.
    selectKeyboard(false);
    EXPECT_EQ(shell->currentTab(), 3);
    EXPECT_TRUE(shown("compact.history"));
    EXPECT_FALSE(shell->isTabEnabled(3));
    screenshots("mobile_screen_history_disabled");
    tap(shown(tabName(0)));
    tap(shown(tabName(3)));
    EXPECT_EQ(shell->currentTab(), 0);
    // A new selection enables tabs 2 to 4 at once and keeps the tab.
    selectKeyboard(true);
    EXPECT_EQ(shell->currentTab(), 0);
    for (int tab = 0; tab < 5; ++tab) EXPECT_TRUE(shell->isTabEnabled(tab)) << tab;
    tap(shown(tabName(3)));
    EXPECT_EQ(shell->currentTab(), 3);

    // HOME with a page pushed on the home tab returns to the home page.
    tap(shown(tabName(0)));
    shell->tabStack(0)->push(named("myKeyboards"), RouteKind::slideIn);
    drainEvents();
    EXPECT_TRUE(shown("myKeyboards"));
    tap(shown(tabName(0)));
    EXPECT_FALSE(shown("myKeyboards"));
    EXPECT_TRUE(shown("compact.home"));
    EXPECT_EQ(shell->tabStack(0)->depth(), 1u);
}

// The start-up the program runs, with the App's services: the preference store, the keyboard's
// reconnection and the network check against the local content server.
class CompactShellStartTest : public CompactRootTest {
protected:
    CompactShellStartTest() { shellOptions = MobileScreenOptions{}; }

    std::size_t checks() const { return server.requestCount("/listall/style/*"); }
    void storeLaterStart() { await(services::saveFirstLaunch()); }
    std::vector<QString> alert() const {
        std::vector<QString> texts;
        auto* popup = shown("popup.alert");
        if (!popup) return texts;
        for (const char* name : {"popup.message", "popup.subMessage"}) {
            if (auto* text = popup->findChild<widgets::ParagraphText*>(name))
                texts.push_back(text->text());
        }
        return texts;
    }
};

TEST_F(CompactShellStartTest, AFreshStoreChecksAtOnceDoesNotReconnectAndStoresFalse) {
    showCompactRoot();
    ASSERT_TRUE(engine::testing::waitUntil([&] { return checks() == 1u; }));
    EXPECT_FALSE(await(services::getFirstLaunch()));
    // No reconnection: no second check follows its wait.
    advance(std::chrono::seconds(5));
    drainEvents();
    EXPECT_EQ(checks(), 1u);
    EXPECT_TRUE(alert().empty());
}

TEST_F(CompactShellStartTest, ALaterStartWithoutASelectionChecks1sAnd1200msLater) {
    using namespace std::chrono_literals;
    storeLaterStart();
    showCompactRoot();
    drainEvents();
    EXPECT_EQ(checks(), 0u);
    advance(1s);  // the reconnection's wait; without a selection it ends there
    drainEvents();
    advance(1199ms);
    drainEvents();
    EXPECT_EQ(checks(), 0u);
    advance(1ms);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return checks() == 1u; }));
    EXPECT_FALSE(await(services::getFirstLaunch()));
}

TEST_F(CompactShellStartTest, AFailedCheckShowsItsAlertOverTheShell) {
    struct Case {
        bool stopped;
        std::vector<QString> texts;
        const char* screenshot;
    };
    const Case cases[] = {
        {false, {"FAILED TO CONNECT TO THE SERVER", "PLEASE TRY AGAIN LATER."},
         "mobile_screen_maintenance_alert"},
        {true,
         {"CONNECT TO THE INTERNET",
          "YOU NEED TO CONNECT TO THE INTERNET TO USE THIS APP'S FUNCTIONS."},
         "mobile_screen_internet_alert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshot);
        if (c.stopped) {
            server.stop();
        } else {
            server.script("/listall/style/*", services::tools::PathBehaviour::answering(503),
                          services::tools::Calls::Every);
        }
        showCompactRoot();
        // The first start checks at once, the second (stored false) after the reconnection.
        advance(std::chrono::seconds(1));
        drainEvents();
        advance(std::chrono::milliseconds(1200));
        ASSERT_TRUE(engine::testing::waitUntil([&] { return !alert().empty(); }));
        EXPECT_EQ(alert(), c.texts);
        screenshots(c.screenshot);
        for (QWidget* layer : widgets::openDialogLayers(page.get())) {
            widgets::dialogHolding(layer).close();
        }
        delete root.data();
        drainEvents();
    }
}

TEST_F(CompactShellStartTest, AShellClosedBeforeTheCheckShowsNothing) {
    using namespace std::chrono_literals;
    server.script("/listall/style/*", services::tools::PathBehaviour::answering(503),
                  services::tools::Calls::Every);
    storeLaterStart();
    showCompactRoot();
    drainEvents();
    delete root.data();
    drainEvents();
    advance(1s);
    drainEvents();
    advance(1200ms);
    drainEvents();
    EXPECT_FALSE(engine::testing::waitUntil([&] { return !alert().empty(); }, 1s));
    EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty());
}

TEST_F(CompactRootTest, TheShellShowsTheHomeTabAndEachTabKeepsItsOwnStack) {
    showCompactRoot();
    MobileScreen* shell = mobileScreen();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(rootStack()->top(), shell);
    EXPECT_TRUE(shown("compact.home"));
    EXPECT_TRUE(shown("compact.shell.tabBar"));
    screenshots("mobile_screen");
    selectKeyboard(true);
    // A page pushed on the history tab stays with it while another tab shows.
    tap(shown("compact.shell.tab.history"));
    EXPECT_EQ(shell->currentTab(), 3);
    EXPECT_TRUE(shown("compact.history"));
    EXPECT_FALSE(shown("compact.home"));
    shell->tabStack(3)->push(named("historyGroup"));
    drainEvents();
    EXPECT_TRUE(shown("historyGroup"));
    EXPECT_TRUE(shown("compact.shell.tabBar"));  // a tab's own stack keeps the row in view
    tap(shown("compact.shell.tab.home"));
    EXPECT_FALSE(shown("historyGroup"));
    tap(shown("compact.shell.tab.history"));
    EXPECT_TRUE(shown("historyGroup"));

    // The root stack covers the row.
    PageStack* root = PageStack::root(shell->tabStack(0)->top());
    ASSERT_EQ(root, rootStack());
    root->push(makeScreen(Screen::advancedSearch, container), RouteKind::fullScreen);
    drainEvents();
    EXPECT_TRUE(shown("compact.advancedSearch"));
    EXPECT_FALSE(shown("compact.shell.tabBar"));
    root->pop();
    drainEvents();
    EXPECT_TRUE(shown("compact.shell.tabBar"));
}

TEST_F(CompactRootTest, AtTwiceTheFrameEveryLengthDoubles) {
    showCompactRoot(false, {780, 1688});
    EXPECT_EQ(shown("compact.shell.tabBar")->height(), 2 * qRound(MobileScreen::kTabBarHeight));
    screenshots("mobile_screen_780x1688");
    selectKeyboard(true);
    screenshots("mobile_screen_keyboard_780x1688");
}

TEST_F(CompactRootTest, AFirstLaunchStartsAtTheConsentStep) {
    showCompactRoot(true);
    const std::unique_ptr<QWidget> consent(makeScreen(Screen::consent, container));
    EXPECT_TRUE(shown(consent->objectName()));
    EXPECT_EQ(mobileScreen(), nullptr);
    screenshots("root_first_launch");
}

// An installer road's installing dialog: the compact one while the compact root lives, the
// desktop one otherwise.
class CompactInstallingDialogTest : public CompactTest {
protected:
    CompactInstallingDialogTest() {
        client = std::make_unique<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
    }
    ~CompactInstallingDialogTest() override {
        services::ChannelClient::bindProcessWide(nullptr);
        client.reset();
    }

    // The layer shown while a road's job runs, and whether it has gone once the job ended.
    std::pair<QString, bool> installingLayer(QWidget* over, const QString& picture = {}) {
        desktop::WidgetRoadPage road(over);
        services::Completer<void> finish;
        const auto running =
            road.installProgress(container, token, [&finish] { return finish.task(); });
        drainEvents();
        const auto layers = widgets::openDialogLayers(page.get());
        QString name = layers.empty() ? QString() : layers.back()->objectName();
        if (!layers.empty() && layers.back()->findChild<QWidget*>("compact.installing")) {
            name += "/compact";
        }
        if (!picture.isEmpty()) screenshots(picture);
        finish.complete();
        await(running);
        return {name, widgets::openDialogLayers(page.get()).empty()};
    }

    engine::MessengerLink link;
    std::unique_ptr<services::ChannelClient> client;
    services::CancellationToken token;
};

TEST_F(CompactInstallingDialogTest, UnderTheCompactRootARoadOpensTheCompactView) {
    showCompactRoot();
    EXPECT_EQ(installingLayer(mobileScreen(), "installing_dialog_on_root"),
              std::make_pair(QString("dialog.installing/compact"), true));
}

TEST_F(CompactInstallingDialogTest, WithoutItARoadOpensTheDesktopDialog) {
    auto* desktopPage = named("desktopPage");
    page->layout()->addWidget(desktopPage);
    showPage();
    EXPECT_EQ(installingLayer(desktopPage), std::make_pair(QString("dialog.installing"), true));

    // The factory goes with the compact root.
    showCompactRoot();
    delete root.data();
    drainEvents();
    EXPECT_EQ(installingLayer(desktopPage), std::make_pair(QString("dialog.installing"), true));
}

}  // namespace
}  // namespace app::compact
