#pragma once

// The install history and the four preview histories of the selected keyboard, oldest first,
// each kept in the preference store as a list of JSON texts under a key of that keyboard. Adds
// append and store the whole list (not awaited); nothing removes entries. The grouping by day,
// the filtering and the mapping onto catalogue entries work on the list they are given.
// UI thread only.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/model/date_time.h"
#include "app/model/history_records.h"
#include "app/services/contents_lists.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

// The time an added entry carries; the wall clock unless a test sets another.
using WallClock = std::function<model::DateTime()>;

// The local calendar day of a time.
std::chrono::year_month_day localDay(const model::DateTime& time);

// The items of one local day, in the order of the input.
template <class Item>
struct HistoryDay {
    std::chrono::year_month_day day;
    std::vector<Item> items;
    bool operator==(const HistoryDay&) const = default;
};

// Groups by local day, newest day first; within a day the input order stays.
template <class Item>
std::vector<HistoryDay<Item>> groupBySameDay(const std::vector<Item>& items,
                                             std::function<model::DateTime(const Item&)> timeOf) {
    std::vector<HistoryDay<Item>> days;
    std::unordered_map<int, std::size_t> position;  // days since the epoch to index
    for (const auto& item : items) {
        const auto day = localDay(timeOf(item));
        const int key = std::chrono::sys_days(day).time_since_epoch().count();
        auto [it, added] = position.try_emplace(key, days.size());
        if (added) days.push_back({day, {}});
        days[it->second].items.push_back(item);
    }
    std::stable_sort(days.begin(), days.end(),
                     [](const auto& a, const auto& b) { return a.day > b.day; });
    return days;
}

// The common part of both kinds of history: the list, its key stem, load and store.
template <class Item>
class HistoryListNotifier : public Notifier<std::vector<Item>> {
public:
    using Items = std::vector<Item>;

    // Replaces the list with the stored one; stored texts that do not decode as a record are
    // left out (and are gone from the store after the next add).
    Task<> loadHistoryList();
    const std::string& stem() const { return stem_; }
    void setWallClock(WallClock clock) { clock_ = std::move(clock); }

protected:
    explicit HistoryListNotifier(std::string stem)
        : Notifier<Items>(Items{}), stem_(std::move(stem)) {}

    // The current time in UTC.
    model::DateTime nowUtc() const {
        return (clock_ ? clock_() : model::DateTime::nowUtc()).toUtc();
    }
    // Appends, publishes and stores the whole list (not awaited).
    void add(Item item);

private:
    std::string stem_;
    WallClock clock_;
};

extern template class HistoryListNotifier<model::InstalledHistoryItem>;
extern template class HistoryListNotifier<model::PreviewedHistoryItem>;

using InstalledHistoryRow = HistoryDay<model::InstalledHistoryItem>;

class InstalledHistoryListNotifier : public HistoryListNotifier<model::InstalledHistoryItem> {
public:
    static constexpr std::string_view kStem = "history_installed_list_";

    InstalledHistoryListNotifier() : HistoryListNotifier(std::string(kStem)) {}

    // One item installed at once (style, voice, multipad or song).
    void addHistoryFromInstallNow(model::ContentType type, std::string productId);
    // One install of the queue into the folder the user named.
    void addHistoryFromInstallQueue(std::string dirName, StringList styleIds, StringList voiceIds,
                                    StringList multipadIds, StringList songIds);

    // The entries of one kind: install-now entries of that type, queue entries reduced to that
    // kind's ids (dropped when none). A pack with a queue entry fails with "invalid type".
    static Items filteringFromType(model::ContentType type, const Items& items);
    static std::vector<InstalledHistoryRow> groupingSameDay(const Items& items);
    struct Divided {
        std::vector<model::InstallNowParams> now;
        std::vector<model::InstallQueueParams> queue;
    };
    static Divided divideItems(const Items& items);
    // Per day, newest first: one row with the day's install-now entries (when it has any), then
    // one row per queue entry.
    static std::vector<InstalledHistoryRow> createListItems(model::ContentType type,
                                                            const Items& items);

    // The catalogue entries of the history, latest install first: one per installed item (its
    // latest install), each queue install with the ids of the kind; ids the catalogue does not
    // hold are skipped. A pack fails with "invalid type".
    template <class Meta>
    static ContentsList<Meta> itemToContentsData(model::ContentType type, const Items& items,
                                                 const ContentsListNotifier<Meta>& catalogue);

private:
    // The latest entry of each install-now item and every queue entry, newest first.
    static Items latestFirst(const Items& items);
    // The ids of the kind in a queue entry; std::invalid_argument("invalid type") for a pack.
    static const StringList& idsOfKind(const model::InstallQueueParams& queue,
                                       model::ContentType type);
};

class PreviewedHistoryListNotifier : public HistoryListNotifier<model::PreviewedHistoryItem> {
public:
    explicit PreviewedHistoryListNotifier(std::string stem)
        : HistoryListNotifier(std::move(stem)) {}

    void addHistory(std::string productId);

    static std::vector<HistoryDay<model::PreviewedHistoryItem>> groupingSameDay(const Items& items);
    // The catalogue entries of the previewed items, each once, in the order of its latest
    // preview, newest first; ids the catalogue does not hold are skipped.
    template <class Meta>
    static ContentsList<Meta> itemToContentsData(const Items& items,
                                                 const ContentsListNotifier<Meta>& catalogue);
};

extern const Provider<InstalledHistoryListNotifier> installedHistoryListProvider;
extern const Provider<PreviewedHistoryListNotifier> stylePreviewHistoryListProvider;
extern const Provider<PreviewedHistoryListNotifier> voicePreviewHistoryListProvider;
extern const Provider<PreviewedHistoryListNotifier> multipadPreviewHistoryListProvider;
extern const Provider<PreviewedHistoryListNotifier> songPreviewHistoryListProvider;

// The preview history provider of an item type.
const Provider<PreviewedHistoryListNotifier>& previewHistoryListProvider(ItemType type);

template <class Meta>
ContentsList<Meta> InstalledHistoryListNotifier::itemToContentsData(
    model::ContentType type, const Items& items, const ContentsListNotifier<Meta>& catalogue) {
    ContentsList<Meta> entries;
    const auto append = [&](const std::string& id) {
        if (auto entry = catalogue.find(id)) entries.push_back(std::move(entry));
    };
    for (const auto& item : latestFirst(items)) {
        if (const auto* now = std::get_if<model::InstallNowParams>(&item.params())) {
            append(now->productId);
        } else {
            const auto& queue = std::get<model::InstallQueueParams>(item.params());
            for (const auto& id : idsOfKind(queue, type)) append(id);
        }
    }
    return entries;
}

template <class Meta>
ContentsList<Meta> PreviewedHistoryListNotifier::itemToContentsData(
    const Items& items, const ContentsListNotifier<Meta>& catalogue) {
    // The latest preview of each item, newest first.
    std::unordered_map<std::string, std::size_t> latest;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto [it, added] = latest.try_emplace(items[i].productId, i);
        if (!added && items[i].dateTime.instant() > items[it->second].dateTime.instant()) {
            it->second = i;
        }
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (latest.at(items[i].productId) == i) kept.push_back(i);
    }
    std::stable_sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) {
        return items[a].dateTime.instant() > items[b].dateTime.instant();
    });
    ContentsList<Meta> entries;
    for (const auto i : kept) {
        if (auto entry = catalogue.find(items[i].productId)) entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace app::services
