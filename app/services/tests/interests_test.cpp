/*
 * Checks the fixed country list with its row lookup, and the notifiers that hold the picked
 * regions, categories and country. The notifiers and the stored preferences are separate: saving a
 * preference does not fill a notifier, and setting a notifier publishes to its listeners without
 * writing the store. Tests of the store therefore let pending events or the write delay pass
 * before they look.
 */
#include "app/services/interests.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

using engine::testing::drainEvents;

TEST(CountryList, HoldsTheNamesInTheirFixedOrder) {
    ASSERT_EQ(countryList.size(), 247u);
    EXPECT_EQ(countryList.front(), "AFGHANISTAN");
    EXPECT_EQ(countryList.back(), "ZIMBABWE");
    // Counting from 1: entries 162 and 163, out of alphabetical order on purpose.
    EXPECT_EQ(countryList[161], "NORTHERN MARIANA ISLANDS");
    EXPECT_EQ(countryList[162], "NORTH KOREA");
    // A set drops duplicates, so an equal size proves that no name occurs twice and an exact text
    // can match one row at most.
    EXPECT_EQ(std::set<std::string_view>(countryList.begin(), countryList.end()).size(), 247u);
}

TEST(CountryList, RowsAreFoundByExactText) {
    // Row 0 is a valid answer, so a missing name is reported as nullopt and not as 0. Rows count
    // from 0, which makes the last of the 247 names row 246.
    EXPECT_EQ(countryRow("AFGHANISTAN"), 0u);
    EXPECT_EQ(countryRow("VIRGIN ISLANDS, U.K."), 240u);
    EXPECT_EQ(countryRow("ZIMBABWE"), 246u);
    EXPECT_EQ(countryRow(""), std::nullopt);
    // The match is case-sensitive, and the names in the list are in capitals.
    EXPECT_EQ(countryRow("Japan"), std::nullopt);
    EXPECT_EQ(countryRow("ESWATINI"), std::nullopt);
}

class InterestsTest : public testing::ServicesTest {};

TEST_F(InterestsTest, NotifiersStartEmptyWhateverIsStored) {
    ASSERT_TRUE(saveSelectedCountry("JAPAN").isDone());
    ASSERT_TRUE(saveSelectedRegions({"Brazil", "USA"}).isDone());
    ASSERT_TRUE(saveSelectedCategories({"Jazz"}).isDone());
    // Pending events run before the reads, so a notifier that took over the stored values at a
    // later turn would be caught here.
    drainEvents();

    EXPECT_TRUE(container.read(savedRegionsProvider).empty());
    EXPECT_TRUE(container.read(savedCategoriesProvider).empty());
    EXPECT_EQ(container.read(savedSelectedCountryProvider), "");
}

// The side menu hears every pick, also a repeated one, and reads the store then: the notifiers
// do not write it.
TEST_F(InterestsTest, EveryPickIsPublishedAndNothingIsStored) {
    StringList heardRegions;
    int regionPublications = 0;
    auto regions = container.listen(savedRegionsProvider, [&](const StringList& picked) {
        heardRegions = picked;
        ++regionPublications;
    });
    std::string heardCountry;
    auto country = container.listen(savedSelectedCountryProvider,
                                    [&](const std::string& picked) { heardCountry = picked; });

    container.notifier(savedRegionsProvider)->saveRegions({"Brazil"});
    container.notifier(savedRegionsProvider)->saveRegions({"Brazil", "UK"});
    container.notifier(savedRegionsProvider)->saveRegions({"Brazil", "UK"});
    container.notifier(savedSelectedCountryProvider)->set("NORTH KOREA");
    container.notifier(savedCategoriesProvider)->saveCategories({"Latin"});

    EXPECT_EQ(regionPublications, 3);
    EXPECT_EQ(heardRegions, (StringList{"Brazil", "UK"}));
    EXPECT_EQ(heardCountry, "NORTH KOREA");
    EXPECT_EQ(container.read(savedCategoriesProvider), StringList{"Latin"});
    // The store writes only after this delay. Looking earlier would find nothing even if a pick
    // had been saved.
    advance(PreferenceStore::kWriteDelay);
    EXPECT_EQ(storedPreferences(), nullptr);
}

}  // namespace
}  // namespace app::services
