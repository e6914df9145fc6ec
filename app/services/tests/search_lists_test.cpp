// The search lists, the detail selections and the page states, over catalogues loaded from the
// local content server: the include switches, sorting, copying the catalogue, the catalogue
// reaction that keeps a search list in step, and what the selections publish.

#include "app/services/search_lists.h"

#include <gtest/gtest.h>

#include "app/services/catalogue_services.h"
#include "app/services/root_state.h"
#include "app/services/testing/content_server_test.h"
#include "app/services/tests/services_test_support.h"

namespace app::services {
namespace {

using model::Instruments;

using testing::idsOf;

// Joins the catalogue services to the provider container of the fixture. The catalogue list and
// the search list are both reached through that container, so a load or a mark made on one side
// can be observed on the other.
class SearchListsTest : public testing::ContentServerTest {
protected:
    // Loads the styles of both models (S101, S100, S104, S103, S102 by name) and copies them
    // into the search list, as a catalogue load does.
    void loadStyles() {
        // The fetch only starts the load. Waiting for lastLoad is what guarantees that both lists
        // are filled when this returns.
        catalogue.fetchContentsList(container, ItemType::style, RootState::kModelsWithoutKeyboard);
        await(catalogue.lastLoad(ItemType::style));
    }
    std::shared_ptr<StyleContentsList> styles() { return container.notifier(allStyleListProvider); }
    std::shared_ptr<StyleSearchList> search() {
        return container.notifier(styleSearchListProvider);
    }

    CatalogueServices catalogue;
};

// One setting of the two switches, with the ids that remain, in the order of the catalogue.
struct IncludeCase {
    const char* name;
    bool includeFavorite;
    bool includeInstalled;
    StringList kept;
};
// GoogleTest finds this function by the argument's namespace and prints the case name in a failure
// message instead of the bytes of the struct.
void PrintTo(const IncludeCase& c, std::ostream* os) {
    *os << c.name;
}

class IncludeSwitchTest : public SearchListsTest,
                          public ::testing::WithParamInterface<IncludeCase> {};

TEST_P(IncludeSwitchTest, UpdateKeepsTheEntriesTheSwitchesLetThrough) {
    loadStyles();
    // S101 a favourite, S100 installed, S104 both, S103 and S102 neither.
    styles()->getData("S101")->isFavorite = true;
    styles()->getData("S100")->isInstalled = true;
    styles()->getData("S104")->isFavorite = true;
    styles()->getData("S104")->isInstalled = true;
    int published = 0;
    // Listening begins after the load and the marks, so the count covers the update alone. It must
    // be exactly one: listeners get the filtered list, not an unfiltered one first.
    const auto listening = container.listen(styleSearchListProvider,
                                            [&](const StyleSearchList::List&) { ++published; });
    search()->update(styles()->state(), GetParam().includeFavorite, GetParam().includeInstalled);
    // A switch that is off removes the entries bearing its mark and leaves unmarked ones alone.
    // S104 bears both marks, so either switch removes it, and it stays only when both are on.
    EXPECT_EQ(idsOf(search()->state()), GetParam().kept);
    EXPECT_EQ(published, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, IncludeSwitchTest,
    ::testing::Values(IncludeCase{"Both", true, true, {"S101", "S100", "S104", "S103", "S102"}},
                      IncludeCase{"NoFavorites", false, true, {"S100", "S103", "S102"}},
                      IncludeCase{"NoInstalled", true, false, {"S101", "S103", "S102"}},
                      IncludeCase{"Neither", false, false, {"S103", "S102"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(SearchListsTest, SetUpSharesTheCataloguesEntriesAndAMarkShowsAtOnce) {
    loadStyles();
    ASSERT_EQ(search()->state(), styles()->state());
    styles()->setFavorite("S103", true);
    // Index 3 is S103 in the order S101, S100, S104, S103, S102. The lists hold the same entry
    // objects, so the mark set through the catalogue is seen here without another update.
    EXPECT_TRUE(search()->state()[3]->isFavorite);
}

TEST_F(SearchListsTest, SortingLastsOnlyUntilTheNextUpdate) {
    loadStyles();
    // The order goes by name and not by id, which is why S101 comes before S100 when ascending and
    // last when descending.
    search()->contentsListSort(SortOrder::za);
    EXPECT_EQ(idsOf(search()->state()), (StringList{"S102", "S103", "S104", "S100", "S101"}));
    search()->contentsListSort(SortOrder::az);
    EXPECT_EQ(idsOf(search()->state()), (StringList{"S101", "S100", "S104", "S103", "S102"}));
    search()->contentsListSort(SortOrder::za);
    // A new search's results come in the order they are given (the searcher sorts them).
    auto results = styles()->state();
    // Removes the third entry, S104. The remaining four are then expected in catalogue order,
    // although the list was sorted descending just before.
    results.erase(results.begin() + 2);
    search()->update(results);
    EXPECT_EQ(idsOf(search()->state()), (StringList{"S101", "S100", "S103", "S102"}));
}

TEST_F(SearchListsTest, EveryCatalogueChangeBringsTheSearchListInStep) {
    // Kept for the whole test, because the reaction that carries catalogue changes into the search
    // list lasts only as long as these subscriptions.
    const auto subscriptions = catalogue.listenCatalogueLists(container);
    loadStyles();
    // Search results are entries of their own that carry the catalogue's marks.
    const auto converted = await(styles()->convert(
        {styles()->getData("S102")->metadata, styles()->getData("S100")->metadata}));
    search()->update(converted);
    // Shows that the entries are separate objects. The mark checked next can therefore reach the
    // search list only through the catalogue reaction, not by sharing.
    ASSERT_NE(search()->state()[0], styles()->getData("S102"));

    styles()->setInstallQueue("S100", true);
    EXPECT_TRUE(search()->state()[1]->inInstallQueue);

    // S102 leaves the catalogue: the search list drops it at the reload, before its copy.
    server.setCatalogue("style", tools::sampleStyles({"Mango"}));
    int published = 0;
    StringList heard;
    const auto listening = container.listen(styleSearchListProvider, [&](const auto& entries) {
        // Only the first publication is kept. It comes from the reaction, which drops the entries
        // that are gone; the copy of the new catalogue is published afterwards and gives S0.
        if (++published == 1) heard = idsOf(entries);
    });
    loadStyles();
    EXPECT_EQ(heard, StringList{});
    EXPECT_EQ(idsOf(search()->state()), StringList{"S0"});
}

TEST_F(SearchListsTest, ASelectionPublishesEveryAssignmentAndClearsToTheEmptyRecord) {
    loadStyles();
    auto selected = container.notifier(selectedStyleProvider);
    EXPECT_TRUE(selected->isEmpty());
    // No selection is an entry with an empty record and not a null pointer, so readers can follow
    // state() without a check.
    EXPECT_EQ(selected->state()->metadata, model::emptyRecord<model::StyleMetaData>());
    int published = 0;
    const auto listening =
        container.listen(selectedStyleProvider, [&](const auto&) { ++published; });
    const auto entry = styles()->getData("S104");
    selected->set(entry);
    // Setting the same entry again is published again, so a listener hears a repeated choice of
    // the item already selected. The count is 2 here and 3 after clear.
    selected->set(entry);
    EXPECT_EQ(published, 2);
    EXPECT_EQ(selected->state(), entry);
    selected->clear();
    EXPECT_EQ(published, 3);
    EXPECT_TRUE(selected->isEmpty());
    EXPECT_FALSE(selected->state()->isFavorite);
    EXPECT_TRUE(selected->state()->installedPaths.empty());
}

TEST_F(SearchListsTest, PageStatesStartAsTheHomePageOpensAndFollowTheirOperations) {
    EXPECT_FALSE(container.read(contentsDetailedProvider));
    EXPECT_TRUE(container.read(myKeyboardInterestsProvider));
    EXPECT_FALSE(container.read(detailedProvider));
    // No button chosen is an empty optional, which stays distinct from a button whose text is
    // empty.
    EXPECT_EQ(container.read(selectedInterestsButtonProvider), std::nullopt);
    EXPECT_EQ(container.read(desktopTabProvider), 0);
    EXPECT_EQ(container.read(menuProvider), "");
    EXPECT_FALSE(container.read(isMultiPadBarOpenedProvider));
    EXPECT_EQ(container.read(selectedSongIndexProvider), 0);

    container.notifier(contentsDetailedProvider)->visibleContentsDetailed();
    EXPECT_TRUE(container.read(contentsDetailedProvider));
    container.notifier(contentsDetailedProvider)->invisibleContentsDetailed();
    EXPECT_FALSE(container.read(contentsDetailedProvider));
    container.notifier(myKeyboardInterestsProvider)->toggleShowMyKeyboardInterests();
    EXPECT_FALSE(container.read(myKeyboardInterestsProvider));
    // Opens the panel again, since the close that follows would have nothing to change on a panel
    // already closed.
    container.notifier(myKeyboardInterestsProvider)->toggleShowMyKeyboardInterests();
    container.notifier(myKeyboardInterestsProvider)->closeMyKeyboardInterests();
    EXPECT_FALSE(container.read(myKeyboardInterestsProvider));
    container.notifier(detailedProvider)->toggleShowDetailed();
    EXPECT_TRUE(container.read(detailedProvider));
    container.notifier(selectedInterestsButtonProvider)->set("BRAZIL");
    EXPECT_EQ(container.read(selectedInterestsButtonProvider), "BRAZIL");
    // Despite its name this stores no false: it takes the selection back to the empty optional of
    // the start.
    container.notifier(selectedInterestsButtonProvider)->setInterestButtonFalse();
    EXPECT_EQ(container.read(selectedInterestsButtonProvider), std::nullopt);
}

}  // namespace
}  // namespace app::services
