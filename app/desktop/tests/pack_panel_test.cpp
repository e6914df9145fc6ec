// The pack panel and its slide over a host page: the slide run on the animation clock, BACK,
// the shell's page notifier and its always-notify flag, the panel's place on each host.

#include <QAbstractButton>

#include "app/desktop/detail_widget.h"
#include "app/desktop/pack_detail_widget.h"
#include "app/desktop/pack_slide.h"
#include "app/desktop/selected_menu.h"
#include "app/desktop/tests/desktop_test.h"
#include "app/widgets/content_card.h"
#include "app/widgets/pack_detail_list.h"

namespace app::desktop {
namespace {

using namespace std::chrono_literals;
using services::AudioState;
using widgets::DrovikAppMenu;

// Fixture for one PackSlide over a host widget, timed by a clock the test holds. The constructor
// installs a clock that returns clockTime, so the slide stands still until a test adds to that
// field. Each test makes its own slide, because the distance from the page's top is a constructor
// argument. The tests then open a pack, pass time, and read the panel's place, the slide's status
// and the menu notifier's flag.
class PackPanelTest : public testing::DesktopTest {
protected:
    PackPanelTest() {
        widgets::setAnimationClock([this] { return clockTime; });
        // The page below an 80-high top bar.
        page->resize(1280, 683);
        // The page owns the host. Its height is what the top bar leaves, 683 - 80 = 603, so host
        // and page end on the same bottom edge.
        host = new QWidget(page.get());
        host->setObjectName("host");
        host->setGeometry(0, 80, 1280, 603);
        showPage();
    }

    static model::PackDetailMetaData pack() {
        model::PackDetailMetaData detail;
        detail.productid = "P1";
        detail.productname = "Latin Night Pack";
        return detail;
    }
    static std::vector<model::PackItem> items() {
        std::vector<model::PackItem> made(3);
        const char* types[] = {"Style", "Voice", "Multipad"};
        for (int i = 0; i < 3; ++i) {
            // The id is the type's first letter and the index, which gives S0, V1 and M2.
            made[i].itemId = std::string(1, types[i][0]) + std::to_string(i);
            made[i].productname = std::string(types[i]) + " item";
            made[i].producttype = types[i];
        }
        return made;
    }

    // Moves the animation clock on and lets the slide follow.
    void passTime(std::chrono::milliseconds by) {
        // The clock moves before tick(), because the tick places the panel by the time it then
        // reads; the other way round, the panel would lag one step behind.
        clockTime += by;
        slide->tick();
        engine::testing::drainEvents();
    }
    // With no panel this gives -1, which can't be taken for a place on the run, as that goes from
    // 1280 down to 0.
    int panelX() const { return slide->panel() ? slide->panel()->x() : -1; }
    std::shared_ptr<SelectedMenuNotifier> menu() { return container.notifier(selectedMenuProvider); }

    // The tests only ever add to this, so time never runs backwards. Only differences count, not
    // the 10 s it starts from.
    std::chrono::steady_clock::duration clockTime = 10s;
    QWidget* host = nullptr;
    std::unique_ptr<PackSlide> slide;
};

TEST_F(PackPanelTest, OpeningSlidesThePanelInFromTheRightOver500ms) {
    slide = std::make_unique<PackSlide>(container, host, 80);
    EXPECT_FALSE(slide->hasPack());
    EXPECT_FALSE(menu()->alwaysNotify());
    slide->openPack(pack(), items());
    ASSERT_TRUE(slide->hasPack());
    EXPECT_TRUE(menu()->alwaysNotify());
    EXPECT_EQ(slide->status(), PackSlide::Status::forward);
    // No time has passed since the opening, so the panel still stands one full host width to the
    // right, just out of sight.
    EXPECT_EQ(panelX(), 1280);
    passTime(250ms);
    // Half of the 500 ms run. The expected place comes from the slide's own curve, so this pins
    // the rounding to whole pixels and not the curve's shape.
    EXPECT_EQ(panelX(), static_cast<int>(std::lround(packSlideOffset(0.5) * 1280)));
    passTime(250ms);
    EXPECT_EQ(panelX(), 0);
    EXPECT_EQ(slide->status(), PackSlide::Status::completed);

    DesktopPackDetailWidget* panel = slide->panel();
    EXPECT_EQ(panel, page->findChild<QWidget*>("pack"));
    // The window's height less the offset, at the bottom of the page: right under the top bar.
    EXPECT_EQ(panel->height(), 683 - 80);
    // The panel lies at the host's origin, and the host begins 80 pixels down the page.
    EXPECT_EQ(panel->mapTo(page.get(), QPoint(0, 0)), QPoint(0, 80));
    for (const char* name : {"pack.titleBar", "pack.back", "pack.info", "pack.items", "pack.selected"}) {
        EXPECT_TRUE(panel->findChild<QWidget*>(name)) << name;
    }
    EXPECT_EQ(panel->findChild<QWidget*>("pack.titleBar")->height(), 50);
    screenshots("pack_panel");
}

TEST_F(PackPanelTest, BackStopsThePreviewAndTheSlideOutEndsWithThePackForgotten) {
    slide = std::make_unique<PackSlide>(container, host, 80);
    slide->openPack(pack(), items());
    passTime(500ms);
    auto player = container.notifier(services::justAudioStateProvider);
    player->play("S0", servedWav("S0", 3000));
    // The preview must really be playing before BACK is pressed, or the pause expected below would
    // prove nothing.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return player->state() == AudioState::playing; }, 20s));

    QTest::mouseClick(slide->panel()->findChild<QAbstractButton*>("pack.back"), Qt::LeftButton);
    EXPECT_TRUE(engine::testing::waitUntil([&] { return player->state() == AudioState::paused; }));
    EXPECT_EQ(slide->status(), PackSlide::Status::reverse);
    // The panel stays on screen during the reverse run.
    passTime(400ms);
    // 400 of the 500 ms have gone: the pack is still held and the panel is partly out.
    ASSERT_TRUE(slide->hasPack());
    EXPECT_GT(panelX(), 0);
    EXPECT_LT(panelX(), 1280);
    passTime(100ms);
    EXPECT_EQ(slide->status(), PackSlide::Status::dismissed);
    EXPECT_FALSE(slide->hasPack());
    // The widget's going is waited for on the event loop, apart from the pack, which is forgotten
    // at once.
    EXPECT_TRUE(engine::testing::waitUntil([&] { return !page->findChild<QWidget*>("pack"); }));
    EXPECT_FALSE(menu()->alwaysNotify());
}

TEST_F(PackPanelTest, ChoosingAnyPageEvenTheCurrentOneClosesThePackOnlyWhileItExists) {
    slide = std::make_unique<PackSlide>(container, host, 80);
    int notified = 0;
    const auto listening = container.listen(selectedMenuProvider, [&](auto) { ++notified; });

    slide->openPack(pack(), items());
    passTime(500ms);
    menu()->selectedMenu(DrovikAppMenu::home);  // the page already shown
    // Home is already the current page, so this choice is told only because the open pack has set
    // the always-notify flag.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(slide->status(), PackSlide::Status::reverse);
    passTime(500ms);
    EXPECT_FALSE(slide->hasPack());
    engine::testing::drainEvents();
    EXPECT_FALSE(menu()->alwaysNotify());
    menu()->selectedMenu(DrovikAppMenu::home);
    // With the pack gone the flag is off again, so the same choice stays silent and the count
    // remains 1.
    EXPECT_EQ(notified, 1);

    // A change of page while the pack slides in turns it round from where it is.
    slide->openPack(pack(), items());
    passTime(200ms);
    const int x = panelX();
    menu()->selectedMenu(DrovikAppMenu::favorite);
    // The repeated choices of home above did not overwrite the page before, so home is what the
    // change to favorite leaves behind.
    EXPECT_EQ(menu()->previousMenu(), DrovikAppMenu::home);
    EXPECT_EQ(slide->status(), PackSlide::Status::reverse);
    // No time passes between the two readings, so a reverse run that began from the fully open
    // place would show here as a jump.
    EXPECT_EQ(panelX(), x);
    // The way back takes as long as the way in had run, 200 ms, and not the full 500.
    passTime(200ms);
    EXPECT_FALSE(slide->hasPack());
}

TEST_F(PackPanelTest, OnTheHistoryPageThePanelStarts50PixelsLower) {
    // The host still begins at 80, so an offset of 130 has to put the panel 50 pixels down inside
    // it, with 683 - 130 = 553 left for its height.
    slide = std::make_unique<PackSlide>(container, host, 130);
    slide->openPack(pack(), items());
    passTime(500ms);
    EXPECT_EQ(slide->panel()->height(), 683 - 130);
    EXPECT_EQ(slide->panel()->mapTo(page.get(), QPoint(0, 0)), QPoint(0, 130));
}

TEST_F(PackPanelTest, TheSlideFollowsItsTimerOnTheEventLoop) {
    slide = std::make_unique<PackSlide>(container, host, 80);
    slide->openPack(pack(), items());
    // Nothing calls tick() here, so the panel can only arrive through the slide's own timer. One
    // second is past the whole run, so one firing is enough to finish it.
    clockTime += 1s;
    EXPECT_TRUE(engine::testing::waitUntil([&] { return panelX() == 0; }));
    EXPECT_EQ(slide->status(), PackSlide::Status::completed);
}

TEST_F(PackPanelTest, ItemsOfOtherTypesAreLeftOutAndAPickedItemShowsItsCardWithoutPacks) {
    for (const auto type : services::kItemTypes) loadCatalogue(type);
    std::vector<model::PackItem> packItems;
    // Seven items of which five are listed: one style, two voices, one multipad and one song. The
    // Expansion and the Pack have no list and drop out.
    const std::pair<const char*, const char*> kinds[] = {
        {"S100", "Style"}, {"X9", "Expansion"}, {"V1", "Voice"}, {"M7", "Multipad"},
        {"G1", "Song"},    {"V3", "Voice"},     {"P2", "Pack"},
    };
    for (const auto& [id, type] : kinds) {
        model::PackItem item;
        item.itemId = id;
        item.productname = id;
        item.producttype = type;
        packItems.push_back(item);
    }
    slide = std::make_unique<PackSlide>(container, host, 80);
    slide->openPack(pack(), packItems);
    passTime(500ms);
    DesktopPackDetailWidget* panel = slide->panel();
    const std::pair<const char*, std::size_t> counts[] = {
        {"pack.items.style", 1}, {"pack.items.voice", 2}, {"pack.items.multipad", 1}, {"pack.items.song", 1}};
    for (const auto& [name, count] : counts) {
        // dynamic_cast gives null both for a missing child and for a widget of another type, so
        // the one assertion covers both.
        auto* list = dynamic_cast<widgets::DetailListWidget*>(panel->findChild<QWidget*>(name));
        ASSERT_TRUE(list) << name;
        EXPECT_EQ(list->model()->items().size(), count) << name;
    }
    QWidget* third = panel->findChild<QWidget*>("pack.selected");
    EXPECT_TRUE(widgets::testing::childrenOfType<widgets::ContentCard>(third).empty());

    // Picking a row shows its card, without the packs that hold it; another replaces it.
    auto* styles = dynamic_cast<widgets::DetailListWidget*>(panel->findChild<QWidget*>("pack.items.style"));
    // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not to
    // the view around it.
    QTest::mouseClick(styles->view()->viewport(), Qt::LeftButton, {},
                      styles->view()->visualRect(styles->model()->index(0)).center() + QPoint(100, 0));
    engine::testing::drainEvents();
    auto cards = widgets::testing::childrenOfType<widgets::ContentCard>(third);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards.front()->model().productId(), "S100");
    EXPECT_FALSE(third->findChild<QWidget*>("packInfoView"));
    auto* detail = third->findChild<DesktopDetailWidget*>("detail");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->panelTitle(), QString("S100"));
    EXPECT_EQ(detail->tabs(), std::vector{DesktopDetailTab::info});
    screenshots("pack_panel_item");

    // The voices lie behind their own tab, which has to be in front before one of their rows can
    // be clicked.
    QTest::mouseClick(panel->findChild<QWidget*>("pack.items")->findChild<QWidget*>("detail.tab.voice"),
                      Qt::LeftButton);
    auto* voices = dynamic_cast<widgets::DetailListWidget*>(panel->findChild<QWidget*>("pack.items.voice"));
    // Row 1 is the second voice, V3, since the list keeps the order V1, V3 in which the pack named
    // them.
    QTest::mouseClick(voices->view()->viewport(), Qt::LeftButton, {},
                      voices->view()->visualRect(voices->model()->index(1)).center() + QPoint(100, 0));
    engine::testing::drainEvents();
    // The cards are collected afresh, as the pointer from the first pick may belong to a card that
    // has been replaced.
    cards = widgets::testing::childrenOfType<widgets::ContentCard>(third);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards.front()->model().productId(), "V3");
}

TEST_F(PackPanelTest, SelectingAPageHidesTheDetailPanelAndKeepsThePageBeforeIt) {
    int notified = 0;
    const auto listening = container.listen(selectedMenuProvider, [&](auto) { ++notified; });
    const std::tuple<DrovikAppMenu, DrovikAppMenu, int> steps[] = {
        // page chosen, previous page after it, notifications so far
        {DrovikAppMenu::history, DrovikAppMenu::home, 1},
        {DrovikAppMenu::history, DrovikAppMenu::home, 1},  // the same page: kept, not published
        {DrovikAppMenu::menu, DrovikAppMenu::history, 2},
        {DrovikAppMenu::home, DrovikAppMenu::menu, 3},
    };
    // Each step first shows the detail panel, so its hiding is tested every time, also for the
    // repeated history. No slide exists here, hence the flag is off and that repeat leaves both
    // the count at 1 and the previous page at home. The loop's `page` hides the fixture's member
    // of that name.
    for (const auto& [page, previous, count] : steps) {
        container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
        menu()->selectedMenu(page);
        EXPECT_EQ(menu()->state(), page);
        EXPECT_EQ(menu()->previousMenu(), previous);
        EXPECT_EQ(notified, count);
        EXPECT_FALSE(container.read(services::contentsDetailedProvider));
    }
}

}  // namespace
}  // namespace app::desktop
