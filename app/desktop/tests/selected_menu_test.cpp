// The page switch against the real native side and the keyboard simulator: leaving the user
// drive page takes the keyboard out of its file-transfer mode once, and only then.

#include <gtest/gtest.h>

#include "app/desktop/selected_menu.h"
#include "app/services/channel_client.h"
#include "app/services/controller.h"
#include "app/services/preview_player.h"
#include "app/services/search_lists.h"
#include "app/services/testing/services_test.h"
#include "crateloom/host/testing/native_side.h"

namespace app::desktop {
namespace {

using crateloom::testing::Road;
using crateloom::tools::Operation;
using engine::testing::waitUntil;
using widgets::DrovikAppMenu;

class SelectedMenuTest : public services::testing::ServicesTest,
                         protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        start(Road::Network);
        client = std::make_shared<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
    }
    void TearDown() override {
        engine::testing::drainEvents();
        // A keyboard call still on its way holds the controller's lock: let it end before the
        // controller goes.
        for (int step = 0; step < 300 && client->controller->lock().isLocked(); ++step) {
            engine::testing::waitUntil([&] { return !client->controller->lock().isLocked(); },
                                       std::chrono::milliseconds(50));
            advance(std::chrono::milliseconds(100));
        }
        services::ChannelClient::bindProcessWide(nullptr);
        client.reset();
        stop();
    }

    int msdModeOffCount() { return simulated->keyboard().requestCount(Operation::MsdModeOff); }
    // Lets an MSD mode off that was sent reach the keyboard (it waits 300 ms after the lock).
    void settle() {
        for (int i = 0; i < 5; ++i) {
            advance(std::chrono::milliseconds(400));
            engine::testing::drainEvents();
        }
    }
    std::shared_ptr<SelectedMenuNotifier> menu() { return container.notifier(selectedMenuProvider); }

    std::shared_ptr<services::ChannelClient> client;
};

TEST_F(SelectedMenuTest, LeavingTheDrivePageSendsMsdModeOffExactlyOnce) {
    const int before = msdModeOffCount();
    // Between other pages, and reselecting the drive page while it is shown: nothing is sent.
    for (const DrovikAppMenu page : {DrovikAppMenu::favorite, DrovikAppMenu::menu,
                                     DrovikAppMenu::expansionDrive, DrovikAppMenu::expansionDrive}) {
        menu()->selectedMenu(page);
    }
    settle();
    EXPECT_EQ(msdModeOffCount(), before);

    menu()->selectedMenu(DrovikAppMenu::history);
    EXPECT_EQ(menu()->state(), DrovikAppMenu::history);  // the page changed without waiting
    settle();
    ASSERT_TRUE(waitUntil([&] { return msdModeOffCount() == before + 1; }));
    menu()->selectedMenu(DrovikAppMenu::home);
    settle();
    EXPECT_EQ(msdModeOffCount(), before + 1);
}

TEST_F(SelectedMenuTest, PreviousMenuIsThePageBeforeTheLastRealChange) {
    struct Case {
        std::vector<DrovikAppMenu> road;
        DrovikAppMenu previous;
    };
    const Case cases[] = {
        {{DrovikAppMenu::home, DrovikAppMenu::expansionDrive}, DrovikAppMenu::home},
        {{DrovikAppMenu::menu, DrovikAppMenu::expansionDrive}, DrovikAppMenu::menu},
        // Choosing the shown page again keeps it.
        {{DrovikAppMenu::menu, DrovikAppMenu::expansionDrive, DrovikAppMenu::expansionDrive},
         DrovikAppMenu::menu},
    };
    const int before = msdModeOffCount();
    for (const auto& c : cases) {
        auto notifier = std::make_shared<SelectedMenuNotifier>(container);
        for (const DrovikAppMenu page : c.road) notifier->selectedMenu(page);
        EXPECT_EQ(notifier->previousMenu(), c.previous);
        // The drive page's back button returns there.
        notifier->selectedMenu(notifier->previousMenu());
        EXPECT_EQ(notifier->state(), c.previous);
    }
    // Each return from the drive page took the keyboard out of its file-transfer mode.
    EXPECT_TRUE(waitUntil([&] {
        advance(std::chrono::milliseconds(100));
        return msdModeOffCount() == before + 3;
    }));
    settle();
}

TEST_F(SelectedMenuTest, SelectingTheShownPageHidesTheDetailPanel) {
    auto detailed = container.notifier(services::contentsDetailedProvider);
    detailed->visibleContentsDetailed();
    ASSERT_TRUE(detailed->state());
    int notified = 0;
    const auto listening = container.listen(selectedMenuProvider, [&](auto) { ++notified; });
    menu()->selectedMenu(DrovikAppMenu::home);
    EXPECT_FALSE(detailed->state());
    EXPECT_EQ(notified, 0);  // the same page notifies only while a pack panel asks it to
    menu()->setAlwaysNotify(true);
    menu()->selectedMenu(DrovikAppMenu::home);
    EXPECT_EQ(notified, 1);
}

}  // namespace
}  // namespace app::desktop
