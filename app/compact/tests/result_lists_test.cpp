// The compact result lists over the catalogues of the local content server: the subtitle with
// and without a keyboard, the rows of one product highlighted together, the bar that shows only
// while the list holds the selected product, and the row tap that sets the kind's app-wide state.

#include "app/compact/result_lists.h"

#include "app/compact/contents_bar.h"
#include "app/compact/contents_bar_switcher.h"
#include "app/compact/preview_rows.h"
#include "app/compact/screens.h"
#include "app/compact/tests/search_test.h"
#include "app/widgets/common_widgets.h"

namespace app::compact {
namespace {

using model::ContentType;
using widgets::ListCellDelegate;

class CompactResultListTest : public testing::CompactSearchTest {
protected:
    // The style result list screen over those catalogue ids, on the root stack.
    ResultList* showStyles(const QStringList& ids) {
        if (!root) showCompactRoot();
        rootStack()->push(makeScreen(Screen::styleResultList, container, {{"productIds", ids}}),
                          RouteKind::fullScreen);
        engine::testing::drainEvents();
        list = dynamic_cast<ResultList*>(rootStack()->top());
        EXPECT_TRUE(list);
        return list;
    }
    QVariant rowData(int row, int role) {
        auto* model = list->rows()->model();
        return model->data(model->index(row, 0), role);
    }
    void tapRow(int row) {
        PreviewListView* view = list->rows();
        tap(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
    }

    ResultList* list = nullptr;
};

TEST_F(CompactResultListTest, TheDemoSubtitleAddsTheModelsDisplayName) {
    loadAll();
    struct Case {
        bool keyboard;
        const char* id;
        const char* subtitle;
    };
    const Case cases[] = {
        {false, "S101", "Jazz, ZRD-QT52/ZRD-QT32"},
        {false, "S100", "Latin, Corvane2"},
        {true, "S101", "Jazz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        selectKeyboard(c.keyboard);
        showStyles({c.id});
        EXPECT_EQ(rowData(0, ListCellDelegate::SubtitleRole).toString(), c.subtitle);
        rootStack()->pop();
    }
    showStyles({"S101", "S100", "S103"});
    screenshots("styleResultList");
}

TEST_F(CompactResultListTest, BothRecordsOfOneProductAreHighlightedAndTheBarShowsTheSelectedOne) {
    loadAll();
    selectKeyboard(true);
    showStyles({"S101", "S100", "S101"});
    ASSERT_EQ(list->rows()->model()->rowCount(), 3);
    tapRow(2);
    EXPECT_EQ(container.read(services::selectedStyleProvider)->id(), "S101");
    EXPECT_EQ(container.read(services::selectedStyleIndexProvider), 2);
    EXPECT_TRUE(container.read(services::isStyleBarOpenedProvider));
    EXPECT_TRUE(rowData(0, ListCellDelegate::SelectedRole).toBool());
    EXPECT_FALSE(rowData(1, ListCellDelegate::SelectedRole).toBool());
    EXPECT_TRUE(rowData(2, ListCellDelegate::SelectedRole).toBool());
    ASSERT_TRUE(list->barSwitcher()->bar());
    EXPECT_EQ(list->barSwitcher()->record(), container.read(services::selectedStyleProvider));
    screenshots("styleResultList_bar");
}

TEST_F(CompactResultListTest, NoBarWhileTheSelectionIsNotInTheListUntilARowIsTapped) {
    loadAll();
    selectKeyboard(true);
    // Chosen on another page, its flag raised there.
    container.notifier(services::selectedStyleProvider)
        ->set(container.notifier(services::allStyleListProvider)->getData("S104"));
    container.notifier(services::isStyleBarOpenedProvider)->set(true);
    showStyles({"S100", "S101"});
    EXPECT_FALSE(list->barSwitcher()->bar());
    EXPECT_FALSE(rowData(0, ListCellDelegate::SelectedRole).toBool());
    tapRow(1);
    ASSERT_TRUE(list->barSwitcher()->bar());
    EXPECT_EQ(list->barSwitcher()->record()->id(), "S101");
    EXPECT_EQ(container.read(services::selectedStyleIndexProvider), 1);

    // An empty list: no row and never a bar, the flag left as it is.
    rootStack()->pop();
    showStyles({});
    EXPECT_EQ(list->rows()->model()->rowCount(), 0);
    EXPECT_FALSE(list->barSwitcher()->bar());
    EXPECT_TRUE(container.read(services::isStyleBarOpenedProvider));
}

TEST_F(CompactResultListTest, EveryKindHasItsOwnListAndASongRowShowsItsCountry) {
    loadAll();
    selectKeyboard(true);
    showCompactRoot();
    const auto songs = container.read(services::allSongListProvider);
    auto* made = new ResultList(container, songs);
    rootStack()->push(made, RouteKind::fullScreen);
    engine::testing::drainEvents();
    list = made;
    EXPECT_EQ(made->objectName(), "compact.resultList.song");
    EXPECT_EQ(made->type(), ContentType::song);
    EXPECT_EQ(rowData(0, ListCellDelegate::SubtitleRole).toString(), "France");
    EXPECT_THROW(made->setDataList(container.read(services::allVoiceListProvider)),
                 std::invalid_argument);
    EXPECT_THROW(resultListKind(ContentType::pack), std::invalid_argument);
}

}  // namespace
}  // namespace app::compact
