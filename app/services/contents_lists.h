#pragma once

// The catalogue lists: for each of the four item kinds every record the content server offers
// for the keyboard models in use, each wrapped in an entry that carries the App's own marks
// (favourite, in the install queue, installed) and the keyboard paths of same-named installed
// files. Entries are shared: the catalogue, the search lists, the selections and the screens
// hold the same objects, so a mark changed in place is seen by all of them. The favourite and
// queue marks are kept per keyboard in the preference store; the installed marks follow the
// keyboard's installed lists. UI thread only.

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/content_records.h"
#include "app/model/content_type.h"
#include "app/model/responses.h"
#include "app/services/contents_searcher.h"
#include "app/services/installed_lists.h"
#include "app/services/preferences.h"
#include "app/services/root_services.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

// One catalogue item with the App's marks. The record never changes; the marks are changed in
// place on the shared entry.
class ContentsData {
public:
    virtual ~ContentsData() = default;

    virtual model::ContentType type() const = 0;
    // The record's productid and productname.
    virtual const std::string& id() const = 0;
    virtual const std::string& name() const = 0;
    // The name as UTF-16, which name order compares code unit by code unit.
    const QString& sortKey() const { return sortKey_; }

    std::vector<std::string> installedPaths;
    bool isFavorite = false;
    bool inInstallQueue = false;
    bool isInstalled = false;

protected:
    ContentsData(const std::string& name, bool favorite, bool queued, bool installed)
        : isFavorite(favorite),
          inInstallQueue(queued),
          isInstalled(installed),
          sortKey_(QString::fromStdString(name)) {}

private:
    QString sortKey_;
};

template <class Meta>
class ContentsEntry final : public ContentsData {
public:
    explicit ContentsEntry(Meta record, bool favorite = false, bool queued = false,
                           bool installed = false)
        : ContentsData(record.productname, favorite, queued, installed),
          metadata(std::move(record)) {}

    model::ContentType type() const override;
    const std::string& id() const override { return metadata.productid; }
    const std::string& name() const override { return metadata.productname; }

    const Meta metadata;
};

using StyleData = ContentsEntry<model::StyleMetaData>;
using VoiceData = ContentsEntry<model::VoiceMetaData>;
using MultiPadData = ContentsEntry<model::MultiPadMetaData>;
using SongData = ContentsEntry<model::SongMetaData>;

template <class Meta>
using ContentsList = std::vector<std::shared_ptr<ContentsEntry<Meta>>>;

// The two name orders of the content lists.
enum class SortOrder { az, za };

// Sorts by name, comparing UTF-16 code units (case-sensitive: "Zebra" before "apple", a prefix
// first); ascending for az, descending for za. Equal names keep their order.
template <class Entry>
void sort(std::vector<std::shared_ptr<Entry>>& entries, SortOrder order) {
    const auto ascending = [](const auto& a, const auto& b) { return a->sortKey() < b->sortKey(); };
    if (order == SortOrder::az) {
        std::stable_sort(entries.begin(), entries.end(), ascending);
    } else {
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const auto& a, const auto& b) { return ascending(b, a); });
    }
}

template <class Meta>
class ContentsListNotifier;

// What differs between the four kinds: a row per kind.
#define CRATELOOM_CATALOGUE_KINDS(X)                                                           \
    X(style, StyleMetaData, StyleResponse, InstrumentStyleNameList, instStyleNameListProvider, \
      allStyleListProvider, "style_favorite_list_", "style_queue_list_", "STYLE_INSTALL_NOW")  \
    X(voice, VoiceMetaData, VoiceResponse, InstrumentVoiceNameList, instVoiceNameListProvider, \
      allVoiceListProvider, "voice_favorite_list_", "voice_queue_list_", "VOICE_INSTALL_NOW")  \
    X(multipad, MultiPadMetaData, MultiPadResponse, InstrumentMultiPadNameList,                \
      instMultiPadNameListProvider, allMultiPadListProvider, "multipad_favorite_list_",        \
      "multipad_queue_list_", "MULTI PAD_INSTALL_NOW")                                         \
    X(song, SongMetaData, SongResponse, InstrumentSongNameList, instSongNameListProvider,      \
      allSongListProvider, "song_favorite_list_", "song_queue_list_", "SONG_INSTALL_NOW")

template <class Meta>
struct ContentsKind;

#define CRATELOOM_DECLARE_CATALOGUE_KIND(kind, Meta, PageType, InstalledList, installed, all,    \
                                         favorite, queue, marker)                                \
    extern const Provider<ContentsListNotifier<model::Meta>> all;                                \
    template <>                                                                                  \
    struct ContentsKind<model::Meta> {                                                           \
        static constexpr model::ContentType type = model::ContentType::kind;                     \
        using Page = model::PageType;                                                            \
        using Installed = InstalledList;                                                         \
        static constexpr std::string_view favoriteStem = favorite;                               \
        static constexpr std::string_view queueStem = queue;                                     \
        static constexpr std::string_view installNowMarker = marker;                             \
        static const Provider<Installed>& installedProvider() { return installed; }              \
        static const Provider<ContentsListNotifier<model::Meta>>& listProvider() { return all; } \
    };
CRATELOOM_CATALOGUE_KINDS(CRATELOOM_DECLARE_CATALOGUE_KIND)
#undef CRATELOOM_DECLARE_CATALOGUE_KIND

template <class Meta>
model::ContentType ContentsEntry<Meta>::type() const {
    return ContentsKind<Meta>::type;
}

// The catalogue list of one kind, sorted by name. Its state is replaced whole by each load and
// published anew by each change of a mark.
template <class Meta>
class ContentsListNotifier : public Notifier<ContentsList<Meta>>,
                             public std::enable_shared_from_this<ContentsListNotifier<Meta>> {
public:
    using Kind = ContentsKind<Meta>;
    using Entry = ContentsEntry<Meta>;
    using EntryPtr = std::shared_ptr<Entry>;
    using List = ContentsList<Meta>;
    using Records = std::vector<Meta>;
    // Every record of the kind for the models, and whether every page answered.
    using Fetch = std::function<Task<detail::GatheredPages<Meta>>(KeyboardModels models)>;

    // `installed` is the keyboard's installed list of the kind; `fetch` by default asks the
    // content server through a new ContentsSearcher.
    explicit ContentsListNotifier(std::shared_ptr<typename Kind::Installed> installed,
                                  Fetch fetch = {});

    // Loads the whole catalogue for the models and publishes it, sorted by name, with the marks
    // the store holds and the installed marks of the current installed list. A failed read of
    // the store fails it and leaves the list as it was.
    Task<> fetchContentsList(KeyboardModels models);
    // Loads the catalogue again, for the models of the last load, when that load did not answer
    // whole (the server was away); a load under way is waited for instead. True when the
    // catalogue is whole afterwards, or when it was never loaded (nothing to repeat).
    Task<bool> loadAgainIfIncomplete();
    // Search results as entries carrying the catalogue's marks, in the records' order; records
    // not in the catalogue are left out. Publishes nothing.
    Task<List> convert(Records records);
    // The entries that are in the catalogue, each given the catalogue entry's marks and paths
    // (in place), in their order. Publishes nothing.
    List syncListParams(const List& entries) const;
    // Recomputes isInstalled and installedPaths of every entry and publishes.
    void setInstalledContents(const InstalledContents& packs);

    // Sets the mark of the entry with that id and publishes; an unknown id changes nothing.
    void markFavorite(const std::string& id, bool value);
    void markInstallQueue(const std::string& id, bool value);
    // The same, then the marked ids are stored (not awaited).
    void setFavorite(const std::string& id, bool value);
    void setInstallQueue(const std::string& id, bool value);
    // Stores the ids of the marked entries, in list order. While the catalogue is not known to be
    // whole (before the first complete load, or after a failed page), stored ids that it does not
    // hold are kept after them.
    Task<> saveFavoriteList();
    Task<> saveInstallQueueList();
    StringList favoriteIds() const;
    StringList installQueueIds() const;

    // The first entry with that id; std::invalid_argument("invalid ID") when there is none.
    EntryPtr getData(const std::string& id) const;
    // The first entry with that id, or nullptr.
    EntryPtr find(const std::string& id) const;
    // Whether the list came from a load that every page answered.
    bool loadedCompletely() const { return complete_; }
    // Whether the last load has ended without every page answering (the server was away): an
    // empty list then is no answer. False before the first load ends.
    bool loadUnanswered() const { return loaded_ && !complete_; }

    // Whether one of the packs' names holds the kind's install-now marker.
    static bool existInstallNowDir(const InstalledContents& packs);

private:
    // The ids of the entries to their first positions; the keys point into the entries.
    using Index = std::unordered_map<std::string_view, std::size_t>;
    // The favourite and queue marks the store holds.
    struct StoredMarks {
        std::unordered_set<std::string> favorites;
        std::unordered_set<std::string> queued;
    };
    // A load's entries, sorted and given their stored marks, and their index.
    struct Converted {
        List entries;
        Index index;
    };

    Task<> load(KeyboardModels models);
    static Task<StoredMarks> readMarks();
    // The entries of the records with the stored marks. Making ten thousand of them held the UI
    // thread for a tenth of a second, so these run on a worker and touch no member.
    static List makeEntries(Records records, const StoredMarks& marks);
    static Converted convertCatalogue(Records records, const StoredMarks& marks);
    void applyInstalled(const List& entries, const InstalledContents& packs) const;
    static Index indexOf(const List& entries);
    void mark(const std::string& id, bool value, bool ContentsData::*flag);
    Task<> storeIds(std::string stem, StringList ids);
    void publish(List list);
    void publish(Converted converted);

    std::shared_ptr<typename Kind::Installed> installed_;
    Fetch fetch_;
    Index index_;
    bool complete_ = false;
    bool loaded_ = false;  // a load has ended
    KeyboardModels models_;
    Task<> loading_;  // the last load
};

using StyleContentsList = ContentsListNotifier<model::StyleMetaData>;
using VoiceContentsList = ContentsListNotifier<model::VoiceMetaData>;
using MultiPadContentsList = ContentsListNotifier<model::MultiPadMetaData>;
using SongContentsList = ContentsListNotifier<model::SongMetaData>;

extern template class ContentsListNotifier<model::StyleMetaData>;
extern template class ContentsListNotifier<model::VoiceMetaData>;
extern template class ContentsListNotifier<model::MultiPadMetaData>;
extern template class ContentsListNotifier<model::SongMetaData>;

template <class Meta>
using ContentsListProviderRef = std::reference_wrapper<const Provider<ContentsListNotifier<Meta>>>;
using AnyContentsListProvider = std::variant<
    ContentsListProviderRef<model::StyleMetaData>, ContentsListProviderRef<model::VoiceMetaData>,
    ContentsListProviderRef<model::MultiPadMetaData>, ContentsListProviderRef<model::SongMetaData>>;

// The catalogue provider of a kind; std::invalid_argument("invalid type") for a pack.
AnyContentsListProvider getAllListProvider(model::ContentType type);

// Calls f.template operator()<Meta>() with the record type of the item type.
template <class F>
decltype(auto) withItemType(ItemType type, F&& f) {
    switch (type) {
        case ItemType::style:
            return f.template operator()<model::StyleMetaData>();
        case ItemType::voice:
            return f.template operator()<model::VoiceMetaData>();
        case ItemType::multipad:
            return f.template operator()<model::MultiPadMetaData>();
        case ItemType::song:
            break;
    }
    return f.template operator()<model::SongMetaData>();
}

// Whether a pack's name holds the kind's install-now marker ("SONG_INSTALL_NOW" for songs, ...).
bool holdsInstallNowMarker(ItemType type, std::string_view packName);

// The install folders a delete of the items at `deleted` has emptied, read from `packs` (the
// kind's installed list read after the delete): each pack that held one of them and now holds
// nothing, an install folder such as INSTALL_NOW included, but the kind's marker folder, which
// stays as the App's mark.
std::vector<std::string> emptiedFolders(ItemType type, const InstalledContents& packs,
                                        const std::vector<std::string>& deleted);

// Deletes emptiedFolders(type, packs, deleted) from the keyboard, as every road that deletes an
// item does. Completes with the first failing result code, 0 when each went (or was gone).
Task<ResultCode> deleteEmptiedFolders(ItemType type, InstalledContents packs,
                                      std::vector<std::string> deleted);

}  // namespace app::services
