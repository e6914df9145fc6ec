/*
 * Builds and publishes the catalogue list of each item kind, stores its marks, and finds the
 * install folders a delete has emptied. A load gathers the records, reads the stored marks, makes
 * sorted entries on a worker, adds the installed marks and then publishes. Later mark changes edit
 * the shared entries in place and publish the same objects again. The id index holds positions in
 * the published list, so both are replaced together through publish. Whether the last finished
 * load was complete decides if saving marks may drop ids the catalogue does not know.
 */
#include "app/services/contents_lists.h"

#include <algorithm>

namespace app::services {
namespace {

// The default fetch, used when the constructor is given none; each call makes its own searcher.
template <class Meta>
auto fetchFromContentServer() {
    return [](KeyboardModels models) {
        const ContentsSearcher searcher;
        return searcher.fetchListAllPagesReporting<typename ContentsKind<Meta>::Page>(
            std::move(models));
    };
}

std::unordered_set<std::string> setOf(const StringList& list) {
    return {list.begin(), list.end()};
}

}  // namespace

// Starts with an empty list; an empty `fetch` tests false and selects the content server.
template <class Meta>
ContentsListNotifier<Meta>::ContentsListNotifier(
    std::shared_ptr<typename Kind::Installed> installed, Fetch fetch)
    : Notifier<List>(List{}),
      installed_(std::move(installed)),
      fetch_(fetch ? std::move(fetch) : Fetch(fetchFromContentServer<Meta>())) {}

template <class Meta>
Task<> ContentsListNotifier<Meta>::fetchContentsList(KeyboardModels models) {
    // The models are copied before they are moved on, because loadAgainIfIncomplete repeats the
    // load with them.
    models_ = models;
    loading_ = load(std::move(models));
    return loading_;
}

template <class Meta>
Task<bool> ContentsListNotifier<Meta>::loadAgainIfIncomplete() {
    // Keeps the notifier alive while the coroutine is suspended, since a member coroutine holds
    // only a bare `this`. The object must therefore be owned by a shared_ptr.
    const auto self = this->shared_from_this();
    if (!loading_.valid()) co_return true;
    // Only a load that has ended is repeated; one still running is joined below. fetchContentsList
    // replaces loading_, so the copy to await is taken after it.
    if (!complete_ && loading_.isDone()) detach(fetchContentsList(models_));
    // A local copy, because another fetchContentsList may replace loading_ during the wait.
    auto loading = loading_;
    try {
        co_await loading;
    } catch (const std::exception&) {
        // A failed load is reported as false here; its exception goes no further.
        co_return false;
    }
    co_return complete_;
}

// Nothing of the notifier changes until the fetch, the store reads and the conversion have all
// succeeded, so an exception from any of them leaves the list, its index and both flags as they
// were.
template <class Meta>
Task<> ContentsListNotifier<Meta>::load(KeyboardModels models) {
    const auto self = this->shared_from_this();
    auto fetching = fetch_(std::move(models));
    auto gathered = co_await std::move(fetching);
    auto reading = readMarks();
    const auto marks = co_await std::move(reading);
    // The records sit behind a shared_ptr so that the lambda, whose captures are const when it
    // runs, can still move them out. It can do so only once.
    auto converting =
        runOnWorker([records = std::make_shared<Records>(std::move(gathered.records)), marks] {
            return convertCatalogue(std::move(*records), marks);
        });
    auto converted = co_await std::move(converting);
    // The installed list as it is now, which may have changed while the pages came, marks the
    // entries and gives them their keyboard paths.
    applyInstalled(converted.entries, installed_->state());
    // Both flags are set before publishing, so code reached by the state change reads the values
    // of this load.
    complete_ = gathered.complete;
    loaded_ = true;
    publish(std::move(converted));
}

// The stored marks given on the worker are provisional: syncListParams overwrites them with the
// catalogue's current ones, which may be newer than the store. It runs after the last wait, so it
// sees the catalogue as it is when the result is returned.
template <class Meta>
Task<typename ContentsListNotifier<Meta>::List> ContentsListNotifier<Meta>::convert(
    Records records) {
    const auto self = this->shared_from_this();
    auto reading = readMarks();
    const auto marks = co_await std::move(reading);
    auto converting = runOnWorker([records = std::make_shared<Records>(std::move(records)), marks] {
        return makeEntries(std::move(*records), marks);
    });
    const auto entries = co_await std::move(converting);
    co_return syncListParams(entries);
}

template <class Meta>
Task<typename ContentsListNotifier<Meta>::StoredMarks> ContentsListNotifier<Meta>::readMarks() {
    auto favoriteRead = getSharedStringListData(std::string(Kind::favoriteStem));
    const auto favoriteList = co_await std::move(favoriteRead);
    auto queueRead = getSharedStringListData(std::string(Kind::queueStem));
    const auto queueList = co_await std::move(queueRead);
    co_return StoredMarks{setOf(favoriteList), setOf(queueList)};
}

template <class Meta>
typename ContentsListNotifier<Meta>::List ContentsListNotifier<Meta>::makeEntries(
    Records records, const StoredMarks& marks) {
    List entries;
    entries.reserve(records.size());
    for (auto& record : records) {
        // Both lookups need productid, so they come before the record is moved into its entry. The
        // installed mark stays false until applyInstalled or syncListParams sets it.
        const bool favorite = marks.favorites.contains(record.productid);
        const bool queue = marks.queued.contains(record.productid);
        entries.push_back(std::make_shared<Entry>(std::move(record), favorite, queue));
    }
    return entries;
}

template <class Meta>
typename ContentsListNotifier<Meta>::Converted ContentsListNotifier<Meta>::convertCatalogue(
    Records records, const StoredMarks& marks) {
    Converted converted{makeEntries(std::move(records), marks), {}};
    // The index stores positions, so it can be built only after the sort.
    sort(converted.entries, SortOrder::az);
    converted.index = indexOf(converted.entries);
    return converted;
}

template <class Meta>
typename ContentsListNotifier<Meta>::List ContentsListNotifier<Meta>::syncListParams(
    const List& entries) const {
    List kept;
    kept.reserve(entries.size());
    for (const auto& entry : entries) {
        const auto catalogued = find(entry->id());
        if (!catalogued) continue;
        // An entry that is itself the catalogue's object already has the right marks; only
        // separate objects with the same id are copied to.
        if (catalogued != entry) {
            entry->isFavorite = catalogued->isFavorite;
            entry->inInstallQueue = catalogued->inInstallQueue;
            entry->isInstalled = catalogued->isInstalled;
            entry->installedPaths = catalogued->installedPaths;
        }
        kept.push_back(entry);
    }
    return kept;
}

// Matches by name, not by id: the keyboard's files are compared with the entry's product name. The
// map's keys and paths are views into `packs` and are used only within this call.
template <class Meta>
void ContentsListNotifier<Meta>::applyInstalled(const List& entries,
                                                const InstalledContents& packs) const {
    const bool marker = existInstallNowDir(packs);
    // Same-named files of every pack, in pack order.
    std::unordered_map<std::string_view, std::vector<std::string_view>> pathsByName;
    for (const auto& pack : packs) {
        for (const auto& info : pack.contentsinfolist()) {
            pathsByName[info.contentsname()].push_back(info.contentspath());
        }
    }
    for (const auto& entry : entries) {
        // Cleared first, so an entry whose file has left the keyboard loses its old paths.
        entry->installedPaths.clear();
        const auto it = pathsByName.find(entry->name());
        if (it != pathsByName.end()) {
            entry->installedPaths.assign(it->second.begin(), it->second.end());
        }
        // Both conditions count. A name found in two packs gets two paths, but without a marker
        // folder in any pack the entry is still not marked as installed.
        entry->isInstalled = marker && it != pathsByName.end();
    }
}

template <class Meta>
void ContentsListNotifier<Meta>::setInstalledContents(const InstalledContents& packs) {
    applyInstalled(this->state(), packs);
    publish(this->state());
}

// `flag` selects which bool member to set, so both marks share one path. With duplicate ids only
// the first entry changes, as find returns that one.
template <class Meta>
void ContentsListNotifier<Meta>::mark(const std::string& id, bool value, bool ContentsData::*flag) {
    const auto entry = find(id);
    if (!entry) return;
    (*entry).*flag = value;
    publish(this->state());
}

template <class Meta>
void ContentsListNotifier<Meta>::markFavorite(const std::string& id, bool value) {
    mark(id, value, &ContentsData::isFavorite);
}

template <class Meta>
void ContentsListNotifier<Meta>::markInstallQueue(const std::string& id, bool value) {
    mark(id, value, &ContentsData::inInstallQueue);
}

// The mark is set before the save starts, so the ids collected for storing already include the
// change. The caller does not learn whether the save succeeded.
template <class Meta>
void ContentsListNotifier<Meta>::setFavorite(const std::string& id, bool value) {
    markFavorite(id, value);
    detach(saveFavoriteList());
}

template <class Meta>
void ContentsListNotifier<Meta>::setInstallQueue(const std::string& id, bool value) {
    markInstallQueue(id, value);
    detach(saveInstallQueueList());
}

template <class Meta>
Task<> ContentsListNotifier<Meta>::saveFavoriteList() {
    return storeIds(std::string(Kind::favoriteStem), favoriteIds());
}

template <class Meta>
Task<> ContentsListNotifier<Meta>::saveInstallQueueList() {
    return storeIds(std::string(Kind::queueStem), installQueueIds());
}

// `ids` is a snapshot taken when the save was called; marks changed during the waits are not in
// it.
template <class Meta>
Task<> ContentsListNotifier<Meta>::storeIds(std::string stem, StringList ids) {
    const auto self = this->shared_from_this();
    // A catalogue that may lack items must not erase the user's marks of those items.
    if (!complete_) {
        // `stem` is passed as a copy because it is needed again for the save.
        auto reading = getSharedStringListData(stem);
        const auto stored = co_await reading;
        auto written = setOf(ids);
        for (const auto& id : stored) {
            // Keeps only stored ids unknown to the catalogue, each once. With ids {A}, stored {A,
            // B, C} and a catalogue of A and B, the result is {A, C}: B is known and no longer
            // marked, so it goes.
            if (!find(id) && written.insert(id).second) ids.push_back(id);
        }
    }
    auto saving = saveSharedStringListData(std::move(stem), std::move(ids));
    co_await saving;
}

template <class Meta>
StringList ContentsListNotifier<Meta>::favoriteIds() const {
    StringList ids;
    for (const auto& entry : this->state()) {
        if (entry->isFavorite) ids.push_back(entry->id());
    }
    return ids;
}

template <class Meta>
StringList ContentsListNotifier<Meta>::installQueueIds() const {
    StringList ids;
    for (const auto& entry : this->state()) {
        if (entry->inInstallQueue) ids.push_back(entry->id());
    }
    return ids;
}

// Valid only while index_ belongs to the current state, which publish ensures.
template <class Meta>
typename ContentsListNotifier<Meta>::EntryPtr ContentsListNotifier<Meta>::find(
    const std::string& id) const {
    const auto it = index_.find(id);
    return it == index_.end() ? nullptr : this->state()[it->second];
}

template <class Meta>
typename ContentsListNotifier<Meta>::EntryPtr ContentsListNotifier<Meta>::getData(
    const std::string& id) const {
    auto entry = find(id);
    if (!entry) throw std::invalid_argument("invalid ID");
    return entry;
}

// A substring match, so a longer pack name that contains the marker counts too. No packs gives
// false.
template <class Meta>
bool ContentsListNotifier<Meta>::existInstallNowDir(const InstalledContents& packs) {
    for (const auto& pack : packs) {
        if (pack.packname().find(Kind::installNowMarker) != std::string::npos) return true;
    }
    return false;
}

template <class Meta>
typename ContentsListNotifier<Meta>::Index ContentsListNotifier<Meta>::indexOf(
    const List& entries) {
    Index index;
    index.reserve(entries.size());
    // try_emplace keeps the first position of a repeated id. The keys view strings inside the
    // heap-held entries, so moving the list does not invalidate them.
    for (std::size_t i = 0; i < entries.size(); ++i) index.try_emplace(entries[i]->id(), i);
    return index;
}

template <class Meta>
void ContentsListNotifier<Meta>::publish(List list) {
    // Built in its own statement: inside the braces below the list would be moved out first, and
    // the index would come out empty.
    auto index = indexOf(list);
    publish(Converted{std::move(list), std::move(index)});
}

template <class Meta>
void ContentsListNotifier<Meta>::publish(Converted converted) {
    // The index names the ids of the entries it points to, which the new state keeps alive.
    index_ = std::move(converted.index);
    // The old index is already gone here, so no key is left viewing an entry that replacing the
    // state may free.
    this->setState(std::move(converted.entries));
}

// The member templates are defined in this source and the header declares these instantiations
// extern, so a new kind needs its own line here.
template class ContentsListNotifier<model::StyleMetaData>;
template class ContentsListNotifier<model::VoiceMetaData>;
template class ContentsListNotifier<model::MultiPadMetaData>;
template class ContentsListNotifier<model::SongMetaData>;

// Takes all nine columns because each row of the kinds table passes them, but uses only the record
// type and the two providers. Each list is tied to the installed list of its own kind.
#define CRATELOOM_DEFINE_CATALOGUE_PROVIDER(kind, Meta, PageType, InstalledList, installed, all, \
                                            favorite, queue, marker)                             \
    const Provider<ContentsListNotifier<model::Meta>> all{[](Ref ref) {                          \
        return std::make_shared<ContentsListNotifier<model::Meta>>(ref.notifier(installed));     \
    }};
CRATELOOM_CATALOGUE_KINDS(CRATELOOM_DEFINE_CATALOGUE_PROVIDER)
#undef CRATELOOM_DEFINE_CATALOGUE_PROVIDER

AnyContentsListProvider getAllListProvider(model::ContentType type) {
    switch (type) {
        case model::ContentType::style:
            return std::cref(allStyleListProvider);
        case model::ContentType::voice:
            return std::cref(allVoiceListProvider);
        case model::ContentType::multipad:
            return std::cref(allMultiPadListProvider);
        case model::ContentType::song:
            return std::cref(allSongListProvider);
        // A pack has no catalogue list, so it falls through to the exception.
        case model::ContentType::pack:
            break;
    }
    throw std::invalid_argument("invalid type");
}

bool holdsInstallNowMarker(ItemType type, std::string_view packName) {
    return withItemType(type, [&]<class Meta>() {
        return packName.find(ContentsKind<Meta>::installNowMarker) != packName.npos;
    });
}

// A pack that is empty but held none of the deleted paths is not reported, so folders that were
// empty beforehand stay.
std::vector<std::string> emptiedFolders(ItemType type, const InstalledContents& packs,
                                        const std::vector<std::string>& deleted) {
    std::vector<std::string> folders;
    for (const auto& pack : packs) {
        if (!pack.contentsinfolist().empty() || holdsInstallNowMarker(type, pack.packname())) continue;
        // The closing slash keeps siblings apart: a delete of "/x/P10/a" must not count as one
        // inside "/x/P1".
        const std::string inside = pack.packpath() + "/";
        const bool held = std::any_of(deleted.begin(), deleted.end(),
                                      [&](const std::string& path) { return path.starts_with(inside); });
        if (held) folders.push_back(pack.packpath());
    }
    return folders;
}

// The lists are taken by value so that the coroutine owns them across its waits.
Task<ResultCode> deleteEmptiedFolders(ItemType type, InstalledContents packs,
                                      std::vector<std::string> deleted) {
    // 40: the folder is already gone, which is what was asked.
    constexpr ResultCode kAbsent = 40;
    ResultCode failed = 0;
    for (const auto& folder : emptiedFolders(type, packs, deleted)) {
        auto deleting = controller().deleteFile(folder, false);
        const ResultCode code = co_await deleting;
        // A failure does not stop the loop; the remaining folders are still tried. Codes 0, 40, 7,
        // 9 complete with 7.
        if (code != 0 && code != kAbsent && failed == 0) failed = code;
    }
    co_return failed;
}

}  // namespace app::services
