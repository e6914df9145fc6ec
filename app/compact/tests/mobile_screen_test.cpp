// The compact root as the program makes it: the shell and its tab stacks, the consent step on a
// first launch, and the installing dialog the installer roads open under it.

#include <gtest/gtest.h>

#include "app/compact/screens.h"
#include "app/compact/tests/compact_test.h"
#include "app/desktop/road_page.h"
#include "app/services/channel_client.h"
#include "engine/messenger.h"

namespace app::compact {
namespace {

using engine::testing::drainEvents;
using testing::CompactTest;
using testing::named;

class CompactRootTest : public CompactTest {};

TEST_F(CompactRootTest, TheShellShowsTheHomeTabAndEachTabKeepsItsOwnStack) {
    showCompactRoot();
    MobileScreen* shell = mobileScreen();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(rootStack()->top(), shell);
    EXPECT_TRUE(shown("compact.home"));
    EXPECT_TRUE(shown("compact.tabBar"));
    screenshots("mobile_screen");

    // A page pushed on the history tab stays with it while another tab shows.
    tap(shown("compact.tab.history"));
    EXPECT_EQ(shell->currentTab(), 3);
    EXPECT_TRUE(shown("compact.history"));
    EXPECT_FALSE(shown("compact.home"));
    shell->tabStack(3)->push(named("historyGroup"));
    drainEvents();
    EXPECT_TRUE(shown("historyGroup"));
    EXPECT_TRUE(shown("compact.tabBar"));  // a tab's own stack keeps the row in view
    tap(shown("compact.tab.home"));
    EXPECT_FALSE(shown("historyGroup"));
    tap(shown("compact.tab.history"));
    EXPECT_TRUE(shown("historyGroup"));

    // The root stack covers the row.
    PageStack* root = PageStack::root(shell->tabStack(0)->top());
    ASSERT_EQ(root, rootStack());
    root->push(makeScreen(Screen::advancedSearch, container), RouteKind::fullScreen);
    drainEvents();
    EXPECT_TRUE(shown("compact.advancedSearch"));
    EXPECT_FALSE(shown("compact.tabBar"));
    root->pop();
    drainEvents();
    EXPECT_TRUE(shown("compact.tabBar"));
}

TEST_F(CompactRootTest, AtTwiceTheFrameEveryLengthDoubles) {
    showCompactRoot(false, {780, 1688});
    EXPECT_EQ(shown("compact.tabBar")->height(), 2 * qRound(MobileScreen::kTabRowHeight));
    screenshots("mobile_screen_780x1688");
}

TEST_F(CompactRootTest, AFirstLaunchStartsAtTheConsentStep) {
    showCompactRoot(true);
    EXPECT_TRUE(shown("compact.standIn.consent"));
    EXPECT_EQ(mobileScreen(), nullptr);
    screenshots("consent_stand_in");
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
