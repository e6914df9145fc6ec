// The catalogue lists against the local content server: loading every page into the four lists,
// name order, the favourite and queue marks under the keyboard's keys, what a failed or partial
// load keeps in the store, converting search results, and the look-ups.

#include "app/services/contents_lists.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/services/catalogue_services.h"
#include "app/services/root_state.h"
#include "app/services/search_lists.h"
#include "app/services/testing/content_server_test.h"
#include "app/services/tests/services_test_support.h"

namespace app::services {
namespace {

using model::Instruments;
using tools::PathBehaviour;
using tools::Calls;

using testing::idsOf;

// Copies the names in list order, so a comparison with an expected list checks the sorting as well
// as the content.
template <class Meta>
StringList namesOf(const ContentsList<Meta>& entries) {
    StringList names;
    for (const auto& entry : entries) names.push_back(entry->name());
    return names;
}

// Runs `call` and gives the text of the std::exception it throws, or an empty string when it
// returns normally. A look-up that wrongly succeeds therefore fails the comparison with the
// expected message.
std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

class ContentsListsTest : public testing::ContentServerTest {
protected:
    // Asks the container for the notifier at each call, so the helpers and the test bodies work on
    // the list that the container holds.
    std::shared_ptr<StyleContentsList> styles() { return container.notifier(allStyleListProvider); }

    // Loads the style catalogue of the ZRD-QT52.
    void loadStyles() { await(styles()->fetchContentsList({Instruments::qt52})); }

    // The stored list under `key` once the write has reached the file; null when absent.
    nlohmann::json stored(const std::string& key) {
        // Writes to the store are delayed, so pending events run first and then the delay is let
        // pass. Reading the file without these two steps could still show the list from before the
        // toggle.
        engine::testing::drainEvents();
        advance(PreferenceStore::kWriteDelay);
        const auto preferences = storedPreferences();
        // `preferences` is const, and operator[] on a const json must not be given a missing key,
        // so contains() is asked first. The null of an absent key equals none of the expected
        // arrays.
        return preferences.is_object() && preferences.contains(key) ? preferences[key] : nullptr;
    }

    static void selectKeyboard() {
        // Model and serial together form the suffix of the preference keys: these two values give
        // "_ZRD-QT52_ABC123". Tests that need the suffix call this before they load the catalogue.
        setSelectedKeyboardReader([] {
            return std::optional(model::SelectedInstrument{Instruments::qt52, "ABC123"});
        });
    }
};

TEST_F(ContentsListsTest, ACatalogueLoadsFromTheServerIntoTheFourListsAndTheirSearchLists) {
    server.setPageSize(2);  // every catalogue of the fixtures spans pages
    CatalogueServices catalogue;
    // Listening starts before the first fetch, so the search lists can follow each catalogue from
    // its first publication.
    const auto subscriptions = catalogue.listenCatalogueLists(container);
    for (const ItemType type : kItemTypes) {
        catalogue.fetchContentsList(container, type, RootState::kModelsWithoutKeyboard);
    }
    // The four loads are all started before the first is awaited, so they may overlap.
    for (const ItemType type : kItemTypes) await(catalogue.lastLoad(type));

    // The ids are out of numeric order because the list is sorted by name: S102 is "Waltz for Two"
    // and comes last.
    EXPECT_EQ(idsOf(container.read(allStyleListProvider)),
              (StringList{"S101", "S100", "S104", "S103", "S102"}));
    EXPECT_EQ(namesOf(container.read(allVoiceListProvider)),
              (StringList{"Bright Piano", "Nylon Guitar", "Warm Pad"}));
    EXPECT_EQ(idsOf(container.read(allMultiPadListProvider)), (StringList{"M7", "M8"}));
    EXPECT_EQ(idsOf(container.read(allSongListProvider)), (StringList{"G1", "G2"}));
    EXPECT_TRUE(container.notifier(allStyleListProvider)->loadedCompletely());
    // The search lists hold the very entries of the catalogue.
    EXPECT_EQ(container.read(styleSearchListProvider), container.read(allStyleListProvider));
    // The lists hold shared pointers, so == compares identity: equal copies of the entries would
    // fail here.
    EXPECT_EQ(container.read(songSearchListProvider), container.read(allSongListProvider));
    // Five styles at two per page make three pages, each requested once.
    EXPECT_EQ(server.requestCount("/listall/style/*"), 3u);
}

// `served` holds the names in the order the server sends them, `listed` the same names in the
// order the list must show.
struct SortCase {
    const char* name;
    StringList served;
    StringList listed;
};
// GoogleTest finds this overload through the namespace of the argument and prints the case's name
// instead of its raw bytes.
void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

class CatalogueSortTest : public ContentsListsTest,
                          public ::testing::WithParamInterface<SortCase> {};

TEST_P(CatalogueSortTest, NamesAreListedInUtf16CodeUnitOrder) {
    // The catalogue has to be replaced before the load, which reads whatever the server holds at
    // that moment.
    server.setCatalogue("style", tools::sampleStyles(GetParam().served));
    loadStyles();
    EXPECT_EQ(namesOf(styles()->state()), GetParam().listed);
}

// In the first case 'M' (0x4D) and 'Z' (0x5A) come before 'a' (0x61). In the last, U+1F3B5 starts
// with the surrogate 0xD83C, which is below 0xFF21. Its names are served in UTF-8 byte order (EF
// before F0), so comparing the bytes of the strings would leave them as they came and fail.
INSTANTIATE_TEST_SUITE_P(
    Names, CatalogueSortTest,
    ::testing::Values(
        SortCase{"UpperCaseFirst", {"apple", "Zebra", "Mango"}, {"Mango", "Zebra", "apple"}},
        SortCase{
            "PrefixFirst", {"Samba Street", "samba", "Samba"}, {"Samba", "Samba Street", "samba"}},
        // U+FF21 is one code unit, U+1F3B5 a surrogate pair, which UTF-16 orders below it.
        SortCase{"Utf16NotCodePoints",
                 {"\xEF\xBC\xA1", "\xF0\x9F\x8E\xB5"},
                 {"\xF0\x9F\x8E\xB5", "\xEF\xBC\xA1"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ContentsListsTest, EqualNamesKeepTheServersOrder) {
    // The sample ids count up in the order of the names given: Bossa is S1, and the three Mangos
    // are S0, S2 and S3. They must stay in that order behind it, which takes a stable sort.
    server.setCatalogue("style", tools::sampleStyles({"Mango", "Bossa", "Mango", "Mango"}));
    loadStyles();
    EXPECT_EQ(idsOf(styles()->state()), (StringList{"S1", "S0", "S2", "S3"}));
}

// The two keys are written out in full, so the test also pins how a key is built from its stem and
// the selected keyboard.
struct KeyCase {
    const char* name;
    bool keyboardSelected;
    const char* favoriteKey;
    const char* queueKey;
};
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class CatalogueKeyTest : public ContentsListsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CatalogueKeyTest, MarksAreReadAndStoredUnderTheKeyboardsKeys) {
    if (GetParam().keyboardSelected) selectKeyboard();
    // Both lists are saved before the load, because the load is what turns stored ids into marks
    // on the entries.
    await(saveStringList(GetParam().favoriteKey, {"S103"}));
    await(saveStringList(GetParam().queueKey, {"S101", "S102"}));
    loadStyles();
    const auto catalogue = styles();
    EXPECT_TRUE(catalogue->getData("S103")->isFavorite);
    EXPECT_FALSE(catalogue->getData("S101")->isFavorite);
    EXPECT_TRUE(catalogue->getData("S102")->inInstallQueue);

    catalogue->setFavorite("S101", true);
    catalogue->setInstallQueue("S102", false);
    // S101 was marked last and yet stands before S103, so the stored list does not follow the
    // order of the toggles.
    EXPECT_EQ(stored(GetParam().favoriteKey), nlohmann::json({"S101", "S103"}));
    EXPECT_EQ(stored(GetParam().queueKey), nlohmann::json({"S101"}));
}

// Without a keyboard the key is the bare stem with its trailing underscore; with one, the model
// name and the serial follow.
INSTANTIATE_TEST_SUITE_P(
    Keys, CatalogueKeyTest,
    ::testing::Values(KeyCase{"NoKeyboard", false, "style_favorite_list_", "style_queue_list_"},
                      KeyCase{"Qt52", true, "style_favorite_list_ZRD-QT52_ABC123",
                              "style_queue_list_ZRD-QT52_ABC123"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ContentsListsTest, AfterACompleteLoadAVanishedStoredIdIsDroppedAtTheNextToggle) {
    // S999 is in no catalogue of the fixtures and stands for an item that the server no longer
    // offers.
    await(saveStringList("style_favorite_list_", {"S103", "S999"}));
    loadStyles();
    ASSERT_TRUE(styles()->loadedCompletely());
    styles()->setFavorite("S101", true);
    // The toggle writes the ids of the marked entries. After a complete load an id without an
    // entry is known to be gone, so S999 is not carried over.
    EXPECT_EQ(stored("style_favorite_list_"), nlohmann::json({"S101", "S103"}));
    // An unknown id changes nothing in the list and still writes the list.
    styles()->setFavorite("S999", true);
    EXPECT_EQ(stored("style_favorite_list_"), nlohmann::json({"S101", "S103"}));
}

// A catalogue that may lack items keeps the stored marks of the items it lacks.
struct IncompleteLoadCase {
    const char* name;
    const char* failingPage;
    StringList listed;
    // The stored favourites after S101 was switched on and S103 switched off, starting from S102,
    // S103 and S999.
    nlohmann::json favoritesAfterToggle;
};
void PrintTo(const IncompleteLoadCase& c, std::ostream* os) {
    *os << c.name;
}

class IncompleteLoadTest : public ContentsListsTest,
                           public ::testing::WithParamInterface<IncompleteLoadCase> {};

TEST_P(IncompleteLoadTest, StoredMarksOfItemsNotLoadedStay) {
    server.setPageSize(1);  // S101, S102, S103 on pages 0, 1, 2
    // Every request for the page fails, not just the first, so asking again could not complete the
    // load.
    server.script(GetParam().failingPage, PathBehaviour::answering(500), Calls::Every);
    await(saveStringList("style_favorite_list_", {"S102", "S103", "S999"}));
    await(saveStringList("style_queue_list_", {"S102"}));
    loadStyles();
    EXPECT_FALSE(styles()->loadedCompletely());
    EXPECT_EQ(idsOf(styles()->state()), GetParam().listed);

    // With nothing listed neither toggle finds its item, and the stored list stays as it was. With
    // S101 and S103 listed the first is added and the second removed, while S102 and S999 stay
    // because either could be on the page that failed.
    styles()->setFavorite("S101", true);
    styles()->setFavorite("S103", false);
    EXPECT_EQ(stored("style_favorite_list_"), GetParam().favoritesAfterToggle);
    // S102 is listed in neither case, so its queue mark has to survive a toggle of another item.
    styles()->setInstallQueue("S101", false);
    EXPECT_EQ(stored("style_queue_list_"), nlohmann::json({"S102"}));
}

// A failing page 0 ends the load with an empty list. A failing page 1 leaves a gap: pages 0 and 2
// are still listed.
INSTANTIATE_TEST_SUITE_P(
    Pages, IncompleteLoadTest,
    ::testing::Values(IncompleteLoadCase{"FirstPageFails",
                                         "/listall/style/ZRD-QT52/0",
                                         {},
                                         nlohmann::json({"S102", "S103", "S999"})},
                      IncompleteLoadCase{"SecondPageFails",
                                         "/listall/style/ZRD-QT52/1",
                                         {"S101", "S103"},
                                         nlohmann::json({"S101", "S102", "S999"})}),
    [](const auto& info) { return info.param.name; });

TEST_F(ContentsListsTest, ACompleteLoadAfterAFailedOneDropsVanishedIdsAgain) {
    // The script covers one request only, so the first load fails and the second one gets its
    // pages.
    server.script("/listall/style/ZRD-QT52/0", PathBehaviour::answering(503));
    await(saveStringList("style_favorite_list_", {"S103", "S999"}));
    loadStyles();
    EXPECT_TRUE(styles()->state().empty());
    loadStyles();
    // S999 disappears from the store, which shows that completeness is judged by the latest load
    // and not held against the list after an earlier failure.
    styles()->setFavorite("S101", true);
    EXPECT_EQ(stored("style_favorite_list_"), nlohmann::json({"S101", "S103"}));
}

TEST_F(ContentsListsTest, ConvertKeepsTheSearchOrderAndTheCataloguesMarksOfCataloguedItems) {
    await(saveStringList("style_favorite_list_", {"S103"}));
    await(saveStringList("style_queue_list_", {"S101"}));
    loadStyles();
    const auto catalogue = styles();
    // Each record is a copy of the first entry with another product id. All names are equal, so
    // the result can match the catalogue by id alone and cannot owe its order to the names.
    auto record = [&](const std::string& id) {
        auto meta = catalogue->state().front()->metadata;
        meta.productid = id;
        return meta;
    };
    // The favourite mark of S103 is changed after the load: the catalogue's mark counts.
    catalogue->markFavorite("S103", false);
    catalogue->markFavorite("S102", true);
    const auto converted = await(catalogue->convert(
        {record("S103"), record("S500"), record("S101"), record("S501"), record("S102")}));
    // S500 and S501 have no entry in the catalogue and are left out; the others keep the order of
    // the search result, not that of the catalogue.
    EXPECT_EQ(idsOf(converted), (StringList{"S103", "S101", "S102"}));
    EXPECT_FALSE(converted[0]->isFavorite);
    EXPECT_TRUE(converted[1]->inInstallQueue);
    EXPECT_TRUE(converted[2]->isFavorite);
    // Converting leaves the catalogue's own list in name order.
    EXPECT_EQ(idsOf(catalogue->state()), (StringList{"S101", "S103", "S102"}));
}

TEST_F(ContentsListsTest, ALoadPublishesOnceItsSortedMarkedEntriesWithTheirIndex) {
    await(saveStringList("style_favorite_list_", {"S103"}));
    await(saveStringList("style_queue_list_", {"S101"}));
    server.setPageSize(2);
    const auto catalogue = styles();
    // Collects every publication, so one per page or a second one for the marks would show as an
    // extra element.
    std::vector<StringList> published;
    StringList marked;  // as the listeners see them
    bool indexed = false;
    const auto watch = catalogue->listen([&](const StyleContentsList::List& entries) {
        published.push_back(idsOf(entries));
        for (const auto& entry : entries) {
            if (entry->isFavorite) marked.push_back("favourite " + entry->id());
            if (entry->inInstallQueue) marked.push_back("queued " + entry->id());
        }
        // The index is checked inside the listener, since listeners may look entries up at once.
        // It has to be in place before the list is published; a check after the load would miss a
        // late index.
        indexed = std::all_of(entries.begin(), entries.end(),
                              [&](const auto& entry) { return catalogue->find(entry->id()) == entry; });
    });
    loadStyles();

    // Three styles at two per page come in two pages, yet listeners see a single list.
    EXPECT_EQ(published, (std::vector<StringList>{{"S101", "S103", "S102"}}));
    EXPECT_EQ(marked, (StringList{"queued S101", "favourite S103"}));
    EXPECT_TRUE(indexed);
}

TEST_F(ContentsListsTest, LookUpsFailWithTheirMessages) {
    loadStyles();
    EXPECT_EQ(styles()->getData("S102")->name(), "Waltz for Two");
    // S100 is on the server but not in the QT52 catalogue loaded here, so the look-up fails.
    EXPECT_EQ(messageOf([&] { styles()->getData("S100"); }), "invalid ID");
    EXPECT_EQ(messageOf([] { getAllListProvider(model::ContentType::pack); }), "invalid type");
    EXPECT_EQ(messageOf([] { getSearchListProvider(model::ContentType::pack); }), "invalid type");
    // std::get throws if the variant holds another type of list, and comparing addresses shows
    // that it refers to the global provider itself and not to a copy.
    EXPECT_EQ(&std::get<ContentsListProviderRef<model::SongMetaData>>(
                   getAllListProvider(model::ContentType::song))
                   .get(),
              &allSongListProvider);
    EXPECT_EQ(&std::get<SearchListProviderRef<model::MultiPadMetaData>>(
                   getSearchListProvider(model::ContentType::multipad))
                   .get(),
              &multipadSearchListProvider);
}

TEST_F(ContentsListsTest, AFailedReadOfTheStoreFailsTheLoadAndKeepsTheList) {
    loadStyles();
    const auto before = styles()->state();
    // A plain string is stored where the load expects a list of strings, so reading the queue
    // marks fails although the server answers.
    PreferenceStore::instance()->set<std::string>("style_queue_list_", "S101");
    EXPECT_NE(awaitError(styles()->fetchContentsList({Instruments::qt52})), nullptr);
    // `before` is a copy of the list of pointers, so equality means that the very same entries are
    // still listed.
    EXPECT_EQ(styles()->state(), before);
}

}  // namespace
}  // namespace app::services
