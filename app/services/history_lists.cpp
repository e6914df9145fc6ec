/*
 * Keeps the install and preview histories as lists of JSON texts in the preferences and arranges
 * them for display. Loading replaces the state with the entries that can be decoded; adding
 * changes the state first and then writes the whole list out. The filtering, grouping and sorting
 * methods work on the items passed to them and leave the state alone. createListItems chains them:
 * filter by type, group by day, then split each day by kind of install.
 */
#include "app/services/history_lists.h"

#include <ctime>
#include <variant>

#include "app/services/preferences.h"

namespace app::services {
namespace {

using model::InstalledHistoryItem;
using model::InstallNowParams;
using model::InstallQueueParams;

model::DateTime timeOf(const InstalledHistoryItem& item) {
    return std::visit([](const auto& params) { return params.dateTime; }, item.params());
}

// A pointer to member lets filteringFromType read a list from one queue and write the same list of
// another with a single choice. A pack has no list of its own, so that type throws.
StringList InstallQueueParams::*idListOf(model::ContentType type) {
    switch (type) {
        case model::ContentType::style:
            return &InstallQueueParams::styleIdList;
        case model::ContentType::voice:
            return &InstallQueueParams::voiceIdList;
        case model::ContentType::multipad:
            return &InstallQueueParams::multipadIdList;
        case model::ContentType::song:
            return &InstallQueueParams::songIdList;
        case model::ContentType::pack:
            break;
    }
    throw std::invalid_argument("invalid type");
}

}  // namespace

std::chrono::year_month_day localDay(const model::DateTime& time) {
    // floor rounds towards the past for times before 1970 as well: half a second before the epoch
    // becomes -1, where a plain cast would give 0.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time.instant());
    const std::time_t clock = seconds.time_since_epoch().count();
    std::tm fields{};
    localtime_r(&clock, &fields);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 mean January 2024. The day is the
    // local one: 23:30 UTC already belongs to the next day in a zone nine hours ahead.
    return std::chrono::year_month_day{std::chrono::year{fields.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(fields.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(fields.tm_mday)}};
}

template <class Item>
Task<> HistoryListNotifier<Item>::loadHistoryList() {
    auto reading = getSharedStringListData(stem_);
    const auto texts = co_await reading;
    Items items;
    items.reserve(texts.size());
    for (const auto& text : texts) {
        // Parsing without exceptions lets one damaged text be skipped while the entries around it
        // still load.
        const auto json = model::Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (json.is_discarded() || !json.is_object()) continue;
        auto decoded = Item::fromJson(json);
        if (decoded) items.push_back(std::move(*decoded));
    }
    this->setState(std::move(items));
}

template <class Item>
void HistoryListNotifier<Item>::add(Item item) {
    auto items = this->state();
    items.push_back(std::move(item));
    this->setState(std::move(items));
    StringList texts;
    texts.reserve(this->state().size());
    for (const auto& entry : this->state()) texts.push_back(entry.toJson().dump());
    // The texts are complete before the write starts, and add() does not wait for it to end.
    detach(saveSharedStringListData(stem_, std::move(texts)));
}

// The template bodies are in this source file, so other files can link only against the item types
// instantiated here; a further item type needs its own line.
template class HistoryListNotifier<InstalledHistoryItem>;
template class HistoryListNotifier<model::PreviewedHistoryItem>;

void InstalledHistoryListNotifier::addHistoryFromInstallNow(model::ContentType type,
                                                            std::string productId) {
    add(InstallNowParams{.dateTime = nowUtc(), .type = type, .productId = std::move(productId)});
}

void InstalledHistoryListNotifier::addHistoryFromInstallQueue(std::string dirName,
                                                              StringList styleIds,
                                                              StringList voiceIds,
                                                              StringList multipadIds,
                                                              StringList songIds) {
    add(InstallQueueParams{.dateTime = nowUtc(),
                           .dirName = std::move(dirName),
                           .styleIdList = std::move(styleIds),
                           .voiceIdList = std::move(voiceIds),
                           .multipadIdList = std::move(multipadIds),
                           .songIdList = std::move(songIds)});
}

const StringList& InstalledHistoryListNotifier::idsOfKind(const InstallQueueParams& queue,
                                                          model::ContentType type) {
    // The reference points into `queue` and must not outlive it.
    return queue.*idListOf(type);
}

InstalledHistoryListNotifier::Items InstalledHistoryListNotifier::filteringFromType(
    model::ContentType type, const Items& items) {
    Items kept;
    for (const auto& item : items) {
        if (const auto* now = std::get_if<InstallNowParams>(&item.params())) {
            if (now->type == type) kept.push_back(item);
            continue;
        }
        const auto& queue = std::get<InstallQueueParams>(item.params());
        // A pack type throws here, but only once a queue install is reached; install-now items are
        // settled by the comparison above.
        const auto member = idListOf(type);
        if ((queue.*member).empty()) continue;
        // Starts from an empty queue so that only the wanted kind is filled: a queue of two styles
        // and one voice, filtered for voices, keeps its time, its folder name and the one voice
        // id.
        InstallQueueParams reduced;
        reduced.dateTime = queue.dateTime;
        reduced.dirName = queue.dirName;
        reduced.*member = queue.*member;
        kept.emplace_back(std::move(reduced));
    }
    return kept;
}

std::vector<InstalledHistoryRow> InstalledHistoryListNotifier::groupingSameDay(const Items& items) {
    return groupBySameDay<InstalledHistoryItem>(items, timeOf);
}

InstalledHistoryListNotifier::Divided InstalledHistoryListNotifier::divideItems(
    const Items& items) {
    Divided divided;
    for (const auto& item : items) {
        if (const auto* now = std::get_if<InstallNowParams>(&item.params())) {
            divided.now.push_back(*now);
        } else {
            // std::get throws if the item holds neither of the two known kinds, so a third kind
            // would need a branch here and in filteringFromType.
            divided.queue.push_back(std::get<InstallQueueParams>(item.params()));
        }
    }
    return divided;
}

std::vector<InstalledHistoryRow> InstalledHistoryListNotifier::createListItems(
    model::ContentType type, const Items& items) {
    std::vector<InstalledHistoryRow> rows;
    // Filtering comes before grouping, so a day without items of this type gives no row. Within a
    // day, all install-now items share the first row and each queue install gets a row of its own:
    // three of the former and two of the latter make three rows.
    for (const auto& day : groupingSameDay(filteringFromType(type, items))) {
        const auto divided = divideItems(day.items);
        if (!divided.now.empty()) {
            rows.push_back({day.day, Items(divided.now.begin(), divided.now.end())});
        }
        for (const auto& queue : divided.queue) rows.push_back({day.day, Items{queue}});
    }
    return rows;
}

InstalledHistoryListNotifier::Items InstalledHistoryListNotifier::latestFirst(const Items& items) {
    // An installed item counts once, at its latest install; a queue install stands alone.
    std::unordered_map<std::string, std::size_t> latest;
    // Holds one index into `items` per key, that of the latest install seen so far; `latest` maps
    // each key to the same index.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto* now = std::get_if<InstallNowParams>(&items[i].params());
        auto key = now ? now->productId : std::to_string(items[i].hash());
        auto [it, added] = latest.try_emplace(std::move(key), i);
        if (added) {
            order.push_back(i);
        } else if (timeOf(items[i]).instant() > timeOf(items[it->second]).instant()) {
            // try_emplace left the older index in place, and it must be swapped in `order` before
            // the map entry is overwritten, or the slot could no longer be found. With product A
            // at indexes 0 and 2 and B at 1, `order` goes from {0, 1} to {2, 1} if the second A is
            // later. At equal times the first one stays.
            std::replace(order.begin(), order.end(), it->second, i);
            it->second = i;
        }
    }
    // Newest first; the stable sort leaves entries with equal times in the sequence they have in
    // `order`.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return timeOf(items[a]).instant() > timeOf(items[b]).instant();
    });
    Items kept;
    kept.reserve(order.size());
    for (const auto i : order) kept.push_back(items[i]);
    return kept;
}

// Every call appends an entry, also for a product that is already in the list.
void PreviewedHistoryListNotifier::addHistory(std::string productId) {
    add(model::PreviewedHistoryItem{.dateTime = nowUtc(), .productId = std::move(productId)});
}

std::vector<HistoryDay<model::PreviewedHistoryItem>> PreviewedHistoryListNotifier::groupingSameDay(
    const Items& items) {
    return groupBySameDay<model::PreviewedHistoryItem>(
        items, [](const model::PreviewedHistoryItem& item) { return item.dateTime; });
}

const Provider<InstalledHistoryListNotifier> installedHistoryListProvider{
    [](Ref) { return std::make_shared<InstalledHistoryListNotifier>(); }};

#define CRATELOOM_DEFINE_PREVIEW_HISTORY(provider, stem)   \
    const Provider<PreviewedHistoryListNotifier> provider{ \
        [](Ref) { return std::make_shared<PreviewedHistoryListNotifier>(stem); }};
// Each kind has its own stem, which keeps the four histories apart in the preferences. The stem is
// part of how saved data is found, so a changed one would leave the existing history unread.
CRATELOOM_DEFINE_PREVIEW_HISTORY(stylePreviewHistoryListProvider, "history_preview_style_list_")
CRATELOOM_DEFINE_PREVIEW_HISTORY(voicePreviewHistoryListProvider, "history_preview_voice_list_")
CRATELOOM_DEFINE_PREVIEW_HISTORY(multipadPreviewHistoryListProvider,
                                 "history_preview_multipad_list_")
CRATELOOM_DEFINE_PREVIEW_HISTORY(songPreviewHistoryListProvider, "history_preview_song_list_")
#undef CRATELOOM_DEFINE_PREVIEW_HISTORY

const Provider<PreviewedHistoryListNotifier>& previewHistoryListProvider(ItemType type) {
    switch (type) {
        case ItemType::style:
            return stylePreviewHistoryListProvider;
        case ItemType::voice:
            return voicePreviewHistoryListProvider;
        case ItemType::multipad:
            return multipadPreviewHistoryListProvider;
        // Song leaves the switch for the return below it, which gives the function a result on
        // every path.
        case ItemType::song:
            break;
    }
    return songPreviewHistoryListProvider;
}

}  // namespace app::services
