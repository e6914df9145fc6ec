/*
 * Registers listeners that link the installed, catalogue and search lists of each item type, and
 * runs the loads behind them. A change of the installed packs is handed to the catalogue's
 * notifier; a change of the catalogue then updates the search list from there. The loads are
 * coroutines, so callers get control back while a fetch is pending.
 */
#include "app/services/catalogue_services.h"

#include "app/services/advanced_search_filters.h"
#include "app/services/contents_lists.h"
#include "app/services/history_lists.h"
#include "app/services/recommend_style.h"
#include "app/services/search_lists.h"

namespace app::services {
namespace {

template <class Meta>
Task<> loadCatalogue(ProviderContainer& container, KeyboardModels models) {
    // Both notifiers are looked up before the wait and held in the coroutine's frame, so nothing
    // after it touches the container.
    const auto catalogue = container.notifier(ContentsKind<Meta>::listProvider());
    const auto search = container.notifier(searchListProviderOf<Meta>());
    // Read before the fetch starts: an answer arriving during the wait makes the two values
    // differ, and setUp() is skipped.
    const auto answersBefore = search->answers();
    auto fetching = catalogue->fetchContentsList(std::move(models));
    co_await fetching;
    // A search answered, or to be answered, while the load was on its way is newer than the
    // load: the list keeps that answer (and follows the catalogue's marks).
    if (search->answers() == answersBefore && !search->answerComing()) search->setUp();
}

}  // namespace

// The callbacks hold the container by reference, so it must outlive the returned subscriptions.
Subscriptions CatalogueServices::listenInstalledLists(ProviderContainer& container) {
    Subscriptions subscriptions;
    for (const ItemType type : kItemTypes) {
        withItemType(type, [&]<class Meta>() {
            subscriptions.push_back(
                container.listen(ContentsKind<Meta>::installedProvider(),
                                 [&container](const InstalledContents& packs) {
                                     container.notifier(ContentsKind<Meta>::listProvider())
                                         ->setInstalledContents(packs);
                                 }));
        });
    }
    return subscriptions;
}

Subscriptions CatalogueServices::listenCatalogueLists(ProviderContainer& container) {
    Subscriptions subscriptions;
    for (const ItemType type : kItemTypes) {
        withItemType(type, [&]<class Meta>() {
            subscriptions.push_back(container.listen(
                ContentsKind<Meta>::listProvider(), [&container](const ContentsList<Meta>&) {
                    const auto catalogue = container.notifier(ContentsKind<Meta>::listProvider());
                    const auto search = container.notifier(searchListProviderOf<Meta>());
                    // Computed from the search list's present state, so its own results are
                    // brought in step, not replaced by the catalogue's.
                    search->follow(catalogue->syncListParams(search->state()));
                    // The server answers again: the filters it left without chips ask again.
                    if (catalogue->loadedCompletely()) askAgainForFailedVocabularies(container);
                    // Compiled only into the style listener: other types' catalogues leave this
                    // list alone.
                    if constexpr (std::is_same_v<Meta, model::StyleMetaData>) {
                        container.notifier(harmletedListProvider)->followCatalogue();
                    }
                }));
        });
    }
    return subscriptions;
}

void CatalogueServices::fetchContentsList(ProviderContainer& container, ItemType type,
                                          const KeyboardModels& models) {
    withItemType(type, [&]<class Meta>() {
        // The enum value is the index, so it must stay within 0 to 3. A newer load of the type
        // takes over the slot.
        loads_[static_cast<std::size_t>(type)] = loadCatalogue<Meta>(container, models);
    });
}

// The local notifier stays held until the load ends.
Task<> HistoryServices::loadInstalledHistory(ProviderContainer& container) {
    const auto history = container.notifier(installedHistoryListProvider);
    auto loading = history->loadHistoryList();
    co_await loading;
}

Task<> HistoryServices::loadPreviewHistory(ProviderContainer& container, ItemType type) {
    const auto history = container.notifier(previewHistoryListProvider(type));
    auto loading = history->loadHistoryList();
    co_await loading;
}

}  // namespace app::services
