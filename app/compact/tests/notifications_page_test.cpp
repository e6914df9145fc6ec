// The compact notifications pages opened from the home page's bell over the local content
// server: the list under the common app bar, the article sliding in on the same stack, the
// highlighted row kept under it, and the pack sheet whose close stops the preview.

#include "app/compact/notifications_page.h"

#include <QListView>

#include "app/compact/home_page.h"
#include "app/compact/mobile_screen.h"
#include "app/compact/tests/compact_test.h"
#include "app/desktop/articles.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preferences.h"
#include "app/widgets/dialog_layer.h"

namespace app::compact {
namespace {

using model::Instruments;

// Drives the notifications list, the article and the pack sheet with mouse events on the live
// widgets, over the page stack of the first tab. openFromBell leaves the list on top of that
// stack; tapRow with the row found by rowOf12 then puts the article above it, and the last test
// opens a sheet over the article. The stack is shared state: the expected top page and depth
// follow from what was pushed before. Events are drained after a tap on a row or a change of
// language, so that the pages have reacted before they are looked at.
class CompactNotificationsTest : public testing::CompactTest {
protected:
    // The home tab's bell, once its first check has stored the titles.
    NotificationsPage* openFromBell() {
        showCompactRoot();
        auto* home = static_cast<HomePage*>(mobileScreen()->tabStack(0)->pages().front());
        // Waits for the optional to hold a value, not for a list with entries, so an empty result
        // would end the wait too. Tapping before that would race with the first check.
        EXPECT_TRUE(engine::testing::waitUntil(
            [&] { return home->viewModel().articleTitles().has_value(); }));
        tap(shown("compact.home.bell"));
        // Null when some other page is on top. The expectation does not stop the helper, so
        // callers assert the returned pointer before using it.
        auto* notifications = dynamic_cast<NotificationsPage*>(homeStack()->top());
        EXPECT_TRUE(notifications);
        return notifications;
    }
    PageStack* homeStack() const { return mobileScreen()->tabStack(0); }
    // The row of article 12, the one the server holds in full.
    int rowOf12(QListView* list) {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->index(row, 0).data(desktop::ArticleListModel::SeqRole) == 12)
                return row;
        }
        // Marks the test as failed without leaving it; the 0 merely gives the caller a row to go
        // on with.
        ADD_FAILURE() << "no article 12";
        return 0;
    }
    void tapRow(QListView* list, int row) {
        // An item view takes its clicks on the viewport, and visualRect is in the viewport's
        // coordinates, so the two have to be used together.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        engine::testing::drainEvents();
    }
};

TEST_F(CompactNotificationsTest, AnEmptyListShowsTheBarAloneAndTheDemoStripFollowsTheSelection) {
    showCompactRoot();
    // The page is built with its own empty list and pushed by hand, so the titles held by the
    // server play no part.
    auto* notifications = new NotificationsPage(container, std::vector<model::ArticleTitleData>{});
    homeStack()->push(notifications, RouteKind::slideIn);
    engine::testing::drainEvents();
    EXPECT_TRUE(shown("compact.appBar"));
    EXPECT_EQ(notifications->list()->model()->rowCount(), 0);
    EXPECT_TRUE(shown("compact.demoArea"));
    EXPECT_TRUE(shown("compact.shell.tabBar"));
    // The selection changes while the page is open: the strip has to go without the page being
    // opened again.
    selectKeyboard(true);
    EXPECT_FALSE(shown("compact.demoArea"));
    EXPECT_TRUE(shown("compact.appBar"));
    tap(shown("compact.appBar.back"));
    EXPECT_EQ(homeStack()->depth(), 1u);
}

TEST_F(CompactNotificationsTest, TheArticleSlidesInAndBackKeepsItsRowHighlighted) {
    selectKeyboard(true);
    NotificationsPage* notifications = openFromBell();
    ASSERT_TRUE(notifications);
    auto* list = notifications->list();
    ASSERT_EQ(list->model()->rowCount(), 2);
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    screenshots("notifications_de");
    const int row = rowOf12(list);
    tapRow(list, row);
    auto* article = dynamic_cast<ArticlePage*>(homeStack()->top());
    ASSERT_TRUE(article);
    EXPECT_EQ(homeStack()->kindOf(article), RouteKind::slideIn);
    const bool packed = engine::testing::waitUntil(
        [&] { return article->findChild<QWidget*>("articles.pack.0.open") != nullptr; });
    ASSERT_TRUE(packed);
    screenshots("notifications_article_de");
    // Shown and marked read.
    const auto read =
        await(services::getStringList(std::string(services::preference_keys::alreadyReadArticles)));
    // The identifiers are stored as strings, so article 12 is looked for as "12".
    EXPECT_NE(std::find(read.begin(), read.end(), "12"), read.end());

    tap(article->findChild<QWidget*>("compact.appBar.back"));
    // The same pointer as before: the list was kept under the article, not built anew. Current
    // index and selection are separate states in Qt, hence both checks.
    EXPECT_EQ(homeStack()->top(), notifications);
    EXPECT_EQ(list->currentIndex().row(), row);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(row));
}

TEST_F(CompactNotificationsTest, ThePackSheetsCloseStopsThePreviewAndAnOutsideTapDoesNot) {
    selectKeyboard(true);
    NotificationsPage* notifications = openFromBell();
    ASSERT_TRUE(notifications);
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    tapRow(notifications->list(), rowOf12(notifications->list()));
    auto* article = homeStack()->top();
    enum class Way { outsideTap, dragDown, closeControl };
    for (const Way way : {Way::outsideTap, Way::dragDown, Way::closeControl}) {
        SCOPED_TRACE(int(way));
        ASSERT_TRUE(engine::testing::waitUntil(
            [&] { return article->findChild<QWidget*>("articles.pack.0.open") != nullptr; }));
        tap(article->findChild<QWidget*>("articles.pack.0.open"));
        QWidget* sheet = shown("compact.packSheet");
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->findChild<QWidget*>("compact.pack"));
        EXPECT_TRUE(sheet->findChild<QWidget*>("compact.sheet.handle"));
        if (way == Way::closeControl) screenshots("notifications_pack_sheet_de");
        player()->play("S1", servedWav("S1", 8000));
        // Playback must have begun before the sheet is closed; otherwise "not playing" would hold
        // without the close control having stopped anything.
        ASSERT_TRUE(waitFor(services::AudioState::playing));
        if (way == Way::closeControl) {
            tap(sheet->findChild<QWidget*>("compact.detail.close"));
            EXPECT_TRUE(engine::testing::waitUntil(
                [&] { return player()->state() != services::AudioState::playing; }));
        } else {
            if (way == Way::outsideTap) {
                tap(sheet, {100, 20});
            } else {
                // From the handle down past half the sheet's height.
                QWidget* frame = sheet->findChild<QWidget*>("compact.packSheet.sheet");
                ASSERT_TRUE(frame);
                const QPoint start = frame->mapTo(page.get(), QPoint(frame->width() / 2, 30));
                QWidget* pressed = page->childAt(start);
                ASSERT_TRUE(pressed);
                // Converts from the page's coordinates at each step, because a widget that moves
                // along with the drag has a different local position for the same point of the
                // page.
                const auto at = [&](int dy) {
                    return pressed->mapFrom(page.get(), start + QPoint(0, dy));
                };
                QTest::mousePress(pressed, Qt::LeftButton, {}, at(0));
                // Moves in four steps, to 100, 200, 300 and 400 pixels below the start.
                for (int step = 1; step <= 4; ++step) QTest::mouseMove(pressed, at(400 * step / 4));
                QTest::mouseRelease(pressed, Qt::LeftButton, {}, at(400));
                engine::testing::drainEvents();
            }
            EXPECT_EQ(player()->state(), services::AudioState::playing);
            // Ends the preview that outlived the sheet, so that the next pass waits for its own
            // playback and not for this one.
            player()->stop();
        }
        EXPECT_FALSE(shown("compact.packSheet"));
        EXPECT_EQ(homeStack()->top(), article);
    }
}

}  // namespace
}  // namespace app::compact
