// The detail panel's frame: its header heights, its tabs by object name, and a tab choice that
// stops the real preview player playing a WAV of the local content server; the panel of a
// selected content with its card and its voices, following the detail-panel flag, and a pack
// picked in its card opening the pack panel.

#include "app/desktop/detail_widget.h"

#include "app/desktop/content_list.h"
#include "app/desktop/detail_view.h"
#include "app/desktop/pack_slide.h"
#include "app/widgets/content_card.h"
#include "app/widgets/pack_detail_list.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

#include "app/desktop/tests/desktop_test.h"
#include "app/widgets/common_widgets.h"

namespace app::desktop {
namespace {

using namespace std::chrono_literals;
using services::AudioState;

// Puts a panel over plain labels inside the fixture's page, so the tests see the frame's own work
// and not that of real views. The panel belongs to the page once laid out, and tab() finds buttons
// by searching the whole page.
class DetailWidgetTest : public testing::DesktopTest {
protected:
    // Builds one label per tab, in tab order, because the panel pairs views with tabs. A page
    // takes one layout at a time, so a test that calls this again must first delete both the panel
    // and page->layout().
    DesktopDetailWidget* showPanel(std::optional<QString> title, std::vector<DesktopDetailTab> tabs) {
        std::vector<QWidget*> views;
        for (const auto tab : tabs) {
            auto* view = new QLabel(toString(tab));
            // section('.', 1) keeps what follows the first dot of the tab's string, so the info
            // tab's label is named "view.info". The tests read currentView() by that name.
            view->setObjectName("view." + toString(tab).section('.', 1));
            views.push_back(view);
        }
        // The tabs are moved only here, after the loop above has read them. The 500 is the height
        // that the header and body checks add up to.
        auto* panel = new DesktopDetailWidget(container, std::move(title), 500, std::move(tabs),
                                              std::move(views));
        auto* layout = new QHBoxLayout(page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the spare width, which leaves the panel at the right edge: 1280 - 391
        // = 889 pixels to its left. Qt::AlignTop keeps the panel at its own height instead of
        // stretching it down the 683 of the page.
        layout->addStretch();
        panel->setFixedWidth(391);
        layout->addWidget(panel, 0, Qt::AlignTop);
        showPage();
        return panel;
    }
    // Gives null when the panel has no such tab, which the tests use to check that a tab is
    // absent.
    QAbstractButton* tab(const char* name) {
        return page->findChild<QAbstractButton*>(QString("detail.tab.") + name);
    }
};

TEST_F(DetailWidgetTest, TheHeaderIsLowOnlyWithoutATitle) {
    struct Case {
        std::optional<QString> title;
        int header;
    };
    // An absent title and an empty one differ: QString() still gets the title widget and the high
    // header. The body takes the rest of the 500: 449 under a header of 51, 400 under one of 100.
    const Case cases[] = {{std::nullopt, 51}, {QString(), 100}, {QString("Bossa Breeze"), 100}};
    for (const auto& c : cases) {
        DesktopDetailWidget* panel = showPanel(c.title, tabsFromContentType(model::ContentType::style));
        EXPECT_EQ(panel->headerHeight(), c.header);
        QWidget* body = panel->findChild<QWidget*>("detail.body");
        ASSERT_TRUE(body);
        EXPECT_EQ(body->mapTo(panel, QPoint(0, 0)).y(), c.header);
        EXPECT_EQ(body->height(), 500 - c.header);
        EXPECT_EQ(panel->height(), 500);
        auto* title = panel->findChild<QWidget*>("detail.title");
        EXPECT_EQ(title != nullptr, c.title.has_value());
        if (c.title && !c.title->isEmpty()) screenshots("detail_titled");
        // Deleting a layout does not delete the widgets in it, so the panel goes first by hand.
        // The layout must go too, or the next round's layout could not be installed on the page.
        delete panel;
        delete page->layout();
    }
}

TEST_F(DetailWidgetTest, APanelStartsAtItsFirstTabAndAVoiceOrSongPanelHasOnlyInfo) {
    DesktopDetailWidget* voice = showPanel(QString("Warm Pad"), tabsFromContentType(model::ContentType::voice));
    EXPECT_TRUE(tab("info"));
    EXPECT_FALSE(tab("voice"));
    EXPECT_EQ(voice->currentIndex(), 0);
    delete voice;
    delete page->layout();

    DesktopDetailWidget* pack = showPanel(std::nullopt, tabsFromContentType(model::ContentType::pack));
    for (const char* name : {"info", "style", "voice", "multipad", "song"}) EXPECT_TRUE(tab(name)) << name;
    EXPECT_EQ(pack->currentView()->objectName(), "view.info");
    QTest::mouseClick(tab("multipad"), Qt::LeftButton);
    EXPECT_EQ(pack->currentView()->objectName(), "view.multipad");
    screenshots("detail_pack_tabs");
}

// The panel must be away from info before the preview starts, since the click back to info is the
// change under test. The player ends up paused with its state kept, rather than reset.
TEST_F(DetailWidgetTest, SwitchingBackToInfoWhileAPreviewPlaysStopsIt) {
    DesktopDetailWidget* panel = showPanel(QString("Bossa Breeze"), tabsFromContentType(model::ContentType::style));
    QTest::mouseClick(tab("voice"), Qt::LeftButton);
    EXPECT_EQ(panel->currentView()->objectName(), "view.voice");
    auto player = container.notifier(services::justAudioStateProvider);
    player->play("V1", servedWav("V1", 3000));
    // Playback starts asynchronously, so the test waits for it. Without this the later check would
    // not show that the click caused the pause; the 3000 ms clip leaves time to click while it
    // still plays.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return player->state() == AudioState::playing; }, 20s));
    QTest::mouseClick(tab("info"), Qt::LeftButton);
    EXPECT_EQ(panel->currentView()->objectName(), "view.info");
    EXPECT_TRUE(engine::testing::waitUntil([&] { return player->state() == AudioState::paused; }));
}

// One tab with no views makes the constructor throw, so a mismatch shows up when the panel is
// built and not at a later tab click.
TEST_F(DetailWidgetTest, ViewsMustMatchTheTabs) {
    EXPECT_THROW(DesktopDetailWidget(container, std::nullopt, 300, {DesktopDetailTab::info}, {}),
                 std::invalid_argument);
}

// Replaces the label views with the real ones from detailView, fed by the catalogues and the
// container's selection. Voices are loaded beside styles because a style's voice tab looks its
// entries up in the voice catalogue.
class DetailViewTest : public DetailWidgetTest {
protected:
    DetailViewTest() {
        loadCatalogue(services::ItemType::style);
        loadCatalogue(services::ItemType::voice);
    }
    std::shared_ptr<services::StyleData> style(const std::string& id) {
        return container.notifier(services::allStyleListProvider)->getData(id);
    }
    // The panel as the home page builds it: the selected style, shown while the flag is set.
    DesktopDetailWidget* rebuild(QWidget* column, widgets::PackCallback onPack = {}) {
        // The old panel goes first, so that the column holds one "detail" at a time; on the first
        // call findChild gives null and the delete does nothing. Pointers from an earlier rebuild
        // dangle afterwards.
        delete column->findChild<DesktopDetailWidget*>("detail");
        // The selected style is dereferenced, so a test must select one before calling this. The
        // flag is read at this moment, so a test that changes it calls rebuild again.
        auto* panel = detailView(*container.read(services::selectedStyleProvider), 531, std::move(onPack),
                                 container, model::ContentType::style,
                                 container.read(services::contentsDetailedProvider));
        column->layout()->addWidget(panel);
        engine::testing::drainEvents();
        return panel;
    }
    // A style list beside a 391-wide detail column.
    QWidget* listAndColumn() {
        auto* row = new QHBoxLayout(page.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(styleListWithPlayback(container, container.read(services::styleSearchListProvider)), 1);
        auto* column = new QWidget;
        column->setObjectName("column");
        column->setFixedWidth(391);
        new QVBoxLayout(column);
        column->layout()->setContentsMargins(0, 0, 0, 0);
        row->addWidget(column, 0, Qt::AlignTop);
        showPage();
        return column;
    }
    // Gives the child of type W only when there is exactly one, and null for none or several, so a
    // check for non-null also proves that there are no duplicates.
    template <class W>
    static W* only(QWidget* parent) {
        const auto found = widgets::testing::childrenOfType<W>(parent);
        return found.size() == 1 ? found.front() : nullptr;
    }
};

TEST_F(DetailViewTest, TheDetailPanelFollowsTheFlagAndKeepsItsTabBarWhileHidden) {
    QWidget* column = listAndColumn();
    // Selects the style directly, without a tap on its row, so the detail flag stays unset and the
    // panel is built in its hidden form.
    container.notifier(services::selectedStyleProvider)->set(style("S100"));
    DesktopDetailWidget* hidden = rebuild(column);
    EXPECT_EQ(hidden->tabs(), (std::vector{DesktopDetailTab::info, DesktopDetailTab::voice}));
    EXPECT_TRUE(hidden->findChild<QWidget*>("detail.tab.voice")->isVisible());
    EXPECT_EQ(hidden->panelTitle(), QString(""));
    ASSERT_TRUE(only<widgets::ContentCard>(hidden));
    EXPECT_FALSE(only<widgets::ContentCard>(hidden)->isVisible());
    screenshots("detail_hidden");

    // A tap on a row selects it and sets the flag: the panel built next shows the card.
    auto* list = page->findChild<ContentListView*>("contentList.style");
    // Rows count from 0, so this is the second row of the list.
    list->tapRow(1);  // Bossa Breeze, S100
    ASSERT_TRUE(container.read(services::contentsDetailedProvider));
    DesktopDetailWidget* shown = rebuild(column);
    EXPECT_EQ(shown->panelTitle(), QString("Bossa Breeze"));
    auto* card = only<widgets::ContentCard>(shown);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->model().productId(), "S100");
    // The voice tab lists the voices the style uses that the catalogue holds, not selectable.
    QTest::mouseClick(shown->findChild<QAbstractButton*>("detail.tab.voice"), Qt::LeftButton);
    auto* voices = only<widgets::DetailListWidget>(shown);
    ASSERT_TRUE(voices);
    EXPECT_TRUE(voices->isVisible());
    ASSERT_EQ(voices->model()->items().size(), 1u);
    EXPECT_EQ(voices->model()->items().front().id, "V1");
    voices->tapRow(0);
    // -1 means no row is selected: the tap on the only voice left the selection empty.
    EXPECT_EQ(voices->selectedIndex(), -1);
    QTest::mouseClick(shown->findChild<QAbstractButton*>("detail.tab.info"), Qt::LeftButton);
    screenshots("detail_shown");
}

TEST_F(DetailViewTest, AVoiceOrSongPanelHasOnlyTheCardAndAPackIsRefused) {
    loadCatalogue(services::ItemType::song);
    const auto voice = container.notifier(services::allVoiceListProvider)->getData("V1");
    // This panel is never put in the page's layout, so the test owns it itself. The later reset
    // builds the song panel before it deletes this one.
    std::unique_ptr<DesktopDetailWidget> panel(
        detailView(*voice, 500, {}, container, model::ContentType::voice, true));
    EXPECT_EQ(panel->tabs(), std::vector{DesktopDetailTab::info});
    EXPECT_EQ(widgets::testing::childrenOfType<widgets::DetailListWidget>(panel.get()).size(), 0u);
    EXPECT_EQ(only<widgets::ContentCard>(panel.get())->model().productId(), "V1");
    const auto song = container.notifier(services::allSongListProvider)->getData("G1");
    panel.reset(detailView(*song, 500, {}, container, model::ContentType::song, false));
    EXPECT_EQ(panel->tabs(), std::vector{DesktopDetailTab::info});
    EXPECT_EQ(panel->panelTitle(), QString(""));
    // The pack type is refused whatever content comes with it, here a valid song with the flag
    // set.
    EXPECT_THROW(detailView(*song, 500, {}, container, model::ContentType::pack, true),
                 std::invalid_argument);
}

TEST_F(DetailViewTest, APackPickedInTheCardSlidesThePackPanelInAndBackClosesIt) {
    // The slide reads its time from this clock, so fixed times make the animation repeatable: it
    // opens at 0 ms, is fully in at 500, starts back at 500 and is gone at 1000.
    widgets::setAnimationClock([] { return std::chrono::milliseconds(0); });
    QWidget* column = listAndColumn();
    PackSlide slide(container, page.get(), packTopOffset(PackHost::home, true));
    auto* list = page->findChild<ContentListView*>("contentList.style");
    list->tapRow(1);
    DesktopDetailWidget* panel = rebuild(column, [&](const model::PackDetailMetaData& pack,
                                                     const std::vector<model::PackItem>& items) {
        slide.openPack(pack, items);
    });
    // The card's pack entries appear some time after the panel is built, so the click has to wait
    // for the first one.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return panel->findChild<QWidget*>("packInfoView.entry0"); }));
    QTest::mouseClick(panel->findChild<QWidget*>("packInfoView.entry0"), Qt::LeftButton);
    ASSERT_TRUE(slide.hasPack());
    EXPECT_EQ(slide.panel()->packDetail().productid, "P1");
    EXPECT_EQ(slide.status(), PackSlide::Status::forward);
    widgets::setAnimationClock([] { return std::chrono::milliseconds(500); });
    // The frame is advanced by hand after the clock moves; x of 0 means that the panel has arrived
    // at the left edge.
    slide.tick();
    EXPECT_EQ(slide.panel()->x(), 0);
    engine::testing::drainEvents();
    screenshots("pack_over_home");

    QTest::mouseClick(slide.panel()->findChild<QWidget*>("pack.back"), Qt::LeftButton);
    // Going back only starts the reverse slide. The pack is dropped by the tick that finds the
    // slide finished.
    EXPECT_EQ(slide.status(), PackSlide::Status::reverse);
    widgets::setAnimationClock([] { return std::chrono::milliseconds(1000); });
    slide.tick();
    EXPECT_FALSE(slide.hasPack());
}

}  // namespace
}  // namespace app::desktop
