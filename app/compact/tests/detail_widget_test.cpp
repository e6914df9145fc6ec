// The compact detail pages on a tab's page stack: a style's page, the pack page with its five
// tabs and its close, and a pack row's contents bar, which slides in over the list's foot and
// opens the item's own page, whose close returns to the pack.

#include <gtest/gtest.h>

#include "app/compact/contents_bar.h"
#include "app/compact/detail_widget.h"
#include "app/compact/tests/compact_test.h"
#include "app/compact/units.h"
#include "app/widgets/content_card.h"
#include "app/widgets/popups.h"

namespace app::compact {
namespace {

using desktop::DesktopDetailTab;
using engine::testing::drainEvents;
using testing::CompactTest;
using testing::named;

class CompactDetailTest : public CompactTest {
protected:
    CompactDetailTest() {
        for (const auto type : services::kItemTypes) loadCatalogue(type);
        widgets::setAnimationClock([this] { return clockTime; });
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "A100"}, false);
    }

    static model::PackDetailMetaData pack() {
        model::PackDetailMetaData detail;
        detail.productid = "P1";
        detail.productname = "Latin Pack";
        detail.filesize = "1048576";
        return detail;
    }
    // Two styles (one the catalogue lacks), a voice and a song; no multi pad. The first style
    // previews a served sound.
    std::vector<model::PackItem> items() {
        const std::tuple<const char*, const char*, const char*> rows[] = {
            {"S100", "Bossa Breeze", "Style"},
            {"S999", "Gone Style", "Style"},
            {"V1", "Warm Pad", "Voice"},
            {"G1", "Evening Song", "Song"},
        };
        std::vector<model::PackItem> made;
        for (const auto& [id, name, type] : rows) {
            model::PackItem item;
            item.itemId = id;
            item.productname = name;
            item.producttype = type;
            made.push_back(item);
        }
        made.front().previewC = servedWav("S100_c", 3000);
        return made;
    }

    // The home tab's stack with a plain first page.
    PageStack* homeStack() {
        showCompactRoot();
        PageStack* stack = mobileScreen()->tabStack(0);
        stack->push(named("below"));
        return stack;
    }
    DetailWidget* showPack(PageStack* stack, std::function<void()> onClose = {}) {
        auto* detail = packDetailView(container, pack(), items(), std::move(onClose));
        stack->push(detail, RouteKind::slideIn);
        drainEvents();
        return detail;
    }
    std::vector<QString> tabLabels(DetailWidget* detail) {
        std::vector<QString> labels;
        for (const auto tab : detail->tabs()) {
            auto* button = detail->findChild<QAbstractButton*>(
                "compact.detail.tab." + desktop::toString(tab).section('.', 1));
            EXPECT_TRUE(button);
            if (button) labels.push_back(desktop::tabLabel(tab, widgets::textsOf(button)));
        }
        return labels;
    }
    // Moves the animation clock on and lets the list's slide follow.
    void passTime(widgets::DetailListWidget* list, std::chrono::milliseconds by) {
        clockTime += by;
        list->tickBar();
        drainEvents();
    }
    void tapRow(widgets::DetailListWidget* list, int row) {
        const QRect rect = list->view()->visualRect(list->model()->index(row));
        tap(list->view()->viewport(), QPoint(rect.center().x() + 60, rect.center().y()));
    }
    // A press on the shown body, moved `by` sideways before it is let go.
    void swipe(DetailWidget* detail, int by) {
        QWidget* body = detail->view(detail->currentIndex());
        const QPoint from(body->width() / 2, body->height() / 2);
        QWidget* target = body->childAt(from);
        if (!target) target = body;
        const QPoint at = target->mapFrom(body, from);
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at + QPoint(by, 0));
        drainEvents();
    }
    void screenshotsAtBothSizes(const QString& name) {
        screenshots(name);
        page->resize(780, 1688);
        drainEvents();
        screenshots(name + "_780x1688");
        page->resize(kDesignFrame);
        drainEvents();
    }

    std::chrono::steady_clock::duration clockTime = std::chrono::seconds(10);
};

TEST_F(CompactDetailTest, TheTabsAreTheDetailPanelsWithTheirIcons) {
    const std::tuple<DesktopDetailTab, char32_t> icons[] = {
        {DesktopDetailTab::info, 0xE80B},  {DesktopDetailTab::style, 0xE803},
        {DesktopDetailTab::voice, 0xE804}, {DesktopDetailTab::multipad, 0xE801},
        {DesktopDetailTab::song, 0xE800},
    };
    for (const auto& [tab, icon] : icons) {
        EXPECT_EQ(desktop::tabIcon(tab), icon) << desktop::toString(tab).toStdString();
        EXPECT_NE(widgets::findGlyph(widgets::IconFont::drovikAppIcons, icon), nullptr);
    }
}

TEST_F(CompactDetailTest, AStylesPageShowsItsCardAndVoicesASwipeKeepsThePreviewAndATabTapStopsIt) {
    PageStack* stack = homeStack();
    auto* card = new widgets::ContentCard(container, services::ItemType::style, "S100");
    auto* voices =
        compactDetailList(container, model::ContentType::voice, {{"V1", "Warm Pad", ""}}, false);
    auto* detail =
        new DetailWidget(container, model::ContentType::style, "Bossa Breeze",
                         desktop::tabsFromContentType(model::ContentType::style), {card, voices});
    stack->push(detail, RouteKind::slideIn);
    drainEvents();
    EXPECT_EQ(tabLabels(detail), (std::vector<QString>{"INFO", "VOICE"}));
    EXPECT_EQ(detail->currentIndex(), 0);
    EXPECT_EQ(detail->findChild<QWidget*>("compact.detail.body")->y(),
              Units::of(detail).px(kDetailHeaderHeight) + 1);
    screenshotsAtBothSizes("style_detail");

    // A swipe to the next body keeps the preview playing; a tab tap, also on the tab shown,
    // stops it.
    auto player = container.notifier(services::justAudioStateProvider);
    player->play("V1", servedWav("V1", 3000));
    ASSERT_TRUE(
        engine::testing::waitUntil([&] { return player->state() == services::AudioState::playing; },
                                   std::chrono::seconds(20)));
    swipe(detail, -200);
    EXPECT_EQ(detail->currentIndex(), 1);
    EXPECT_TRUE(detail->findChild<QAbstractButton*>("compact.detail.tab.voice")->isChecked());
    EXPECT_EQ(player->state(), services::AudioState::playing);
    swipe(detail, 60);  // too short
    EXPECT_EQ(detail->currentIndex(), 1);
    screenshots("style_detail_voices");
    tap(detail->findChild<QWidget*>("compact.detail.tab.voice"));
    EXPECT_EQ(detail->currentIndex(), 1);
    EXPECT_TRUE(engine::testing::waitUntil(
        [&] { return player->state() != services::AudioState::playing; }));
    swipe(detail, 200);
    EXPECT_EQ(detail->currentIndex(), 0);

    // The page made without a close action goes back one page.
    tap(detail->findChild<QWidget*>("compact.detail.close"));
    drainEvents();
    EXPECT_EQ(stack->top()->objectName(), "below");
}

TEST_F(CompactDetailTest, APackPageHasFiveTabsAndItsClosePopsTheNearestStack) {
    PageStack* stack = homeStack();
    DetailWidget* detail = showPack(stack);
    EXPECT_EQ(detail->contentType(), model::ContentType::pack);
    EXPECT_EQ(detail->title(), "Latin Pack");
    EXPECT_EQ(tabLabels(detail),
              (std::vector<QString>{"INFO", "STYLE", "VOICE", "MULTI PAD", "SONG"}));
    EXPECT_TRUE(dynamic_cast<widgets::PackCard*>(detail->view(0)));
    // An empty group still has its tab, and its list counts nothing.
    tap(detail->findChild<QWidget*>("compact.detail.tab.multipad"));
    auto* pads = dynamic_cast<widgets::DetailListWidget*>(detail->view(3));
    ASSERT_TRUE(pads);
    EXPECT_TRUE(pads->model()->items().empty());
    tap(detail->findChild<QWidget*>("compact.detail.tab.info"));
    screenshotsAtBothSizes("pack_page");

    tap(detail->findChild<QWidget*>("compact.detail.close"));
    EXPECT_EQ(stack->top()->objectName(), "below");
    EXPECT_EQ(stack->depth(), 2u);

    // A close action of the opener's own replaces the pop.
    int closes = 0;
    DetailWidget* own = showPack(stack, [&] { ++closes; });
    tap(own->findChild<QWidget*>("compact.detail.close"));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(stack->top(), own);
}

TEST_F(CompactDetailTest, ARowsBarSlidesInAndOpensTheItemsPageWhoseCloseReturnsToThePack) {
    PageStack* stack = homeStack();
    DetailWidget* detail = showPack(stack);
    tap(detail->findChild<QWidget*>("compact.detail.tab.style"));
    auto* styles = dynamic_cast<widgets::DetailListWidget*>(detail->view(1));
    ASSERT_TRUE(styles);
    EXPECT_EQ(styles->bar(), nullptr);

    // A preview started from a row selects it: its bar is made, still below the foot.
    auto player = container.notifier(services::justAudioStateProvider);
    styles->tapPreview(0);
    ASSERT_TRUE(
        engine::testing::waitUntil([&] { return player->state() == services::AudioState::playing; },
                                   std::chrono::seconds(20)));
    EXPECT_EQ(styles->selectedIndex(), 0);
    QWidget* bar = styles->bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), "compact.detailList.bar");
    EXPECT_EQ(bar->y(), styles->height());

    // A row tap slides it up from one height below the foot over 300 ms, ease-out; the same
    // bar, and the preview plays on.
    tapRow(styles, 0);
    EXPECT_EQ(styles->bar(), bar);
    EXPECT_EQ(player->state(), services::AudioState::playing);
    const int rest = styles->height() - bar->height();
    EXPECT_EQ(bar->y(), styles->height());
    passTime(styles, std::chrono::milliseconds(150));
    EXPECT_GT(bar->y(), rest);
    EXPECT_LT(bar->y(), rest + bar->height() / 2);  // past half the way at half the time
    passTime(styles, std::chrono::milliseconds(150));
    EXPECT_EQ(bar->y(), rest);
    EXPECT_EQ(bar->width(), qRound(styles->width() * 0.95));
    EXPECT_EQ(bar->x(), (styles->width() - bar->width()) / 2);
    EXPECT_EQ(bar->height(), Units::of(bar).px(48));
    screenshotsAtBothSizes("pack_page_bar");

    // The bar's name stops the preview and opens the item's page: its card alone, no packs.
    tap(bar->findChild<QWidget*>("compact.contentsBar.name"));
    EXPECT_TRUE(engine::testing::waitUntil(
        [&] { return player->state() != services::AudioState::playing; }));
    auto* item = dynamic_cast<DetailWidget*>(stack->top());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->contentType(), model::ContentType::style);
    EXPECT_EQ(item->title(), "Bossa Breeze");
    EXPECT_EQ(item->tabs(), std::vector<DesktopDetailTab>{DesktopDetailTab::info});
    auto* card = dynamic_cast<widgets::ContentCard*>(item->view(0));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QWidget*>("packInfo"), nullptr);
    screenshots("item_page");
    tap(item->findChild<QWidget*>("compact.detail.close"));
    EXPECT_EQ(stack->top(), detail);
}

TEST_F(CompactDetailTest, ABarOfAnIdTheCatalogueLacksTakesNoSpace) {
    PageStack* stack = homeStack();
    DetailWidget* detail = showPack(stack);
    tap(detail->findChild<QWidget*>("compact.detail.tab.style"));
    auto* styles = dynamic_cast<widgets::DetailListWidget*>(detail->view(1));
    ASSERT_TRUE(styles);
    // The row of the missing style is hidden: only the list's own selection reaches it.
    styles->tapRow(1);
    passTime(styles, std::chrono::milliseconds(300));
    ASSERT_NE(styles->bar(), nullptr);
    EXPECT_EQ(styles->bar()->height(), 0);
    auto* gone = dynamic_cast<ContentsBarWidget*>(styles->bar());
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(gone->isEmpty());
    EXPECT_EQ(gone->sizeHint(), QSize(0, 0));
}

}  // namespace
}  // namespace app::compact
