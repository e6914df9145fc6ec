#pragma once

// The filter state of the home page's advanced search, app-wide and kept for the whole run: the
// keyword vocabularies of the four searchable content types (fetched once each), one chip
// selection per vocabulary, the tempo ranges of styles and multi pads, and the switches that keep
// or drop favourites and installed items. Nothing here is stored; every run starts afresh.
// UI thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/model/content_type.h"
#include "app/model/keywords.h"
#include "app/model/search_contents_keys.h"
#include "app/services/async_state.h"
#include "app/services/contents_searcher.h"
#include "app/services/preferences.h"
#include "app/services/state.h"

namespace app::services {

// The whole vocabulary record of a type, or nothing before it has arrived. Only the compact
// search page reads these; the chips read the list providers below.
extern const AsyncProvider<model::Keywords> styleKeywordListProvider;
extern const AsyncProvider<model::VoiceKeywords> voiceKeywordListProvider;
extern const AsyncProvider<model::MultiPadKeywords> multipadKeywordsListProvider;

// One chip group's selection: a flag per vocabulary value, in vocabulary order, always as long as
// the vocabulary it was built from. Every toggle and reset stores a new list and publishes it.
class MultiPadAreaSelectedListNotifier : public Notifier<std::vector<bool>> {
public:
    explicit MultiPadAreaSelectedListNotifier(std::size_t length)
        : Notifier<std::vector<bool>>(std::vector<bool>(length, false)) {}

    // Inverts one chip; an index outside the list does nothing and publishes nothing.
    void multipadAreaToggleSelection(std::int64_t index);
    // All chips off, published also when none was on.
    void multipadAreaResetSelection();
};

using VocabularyProvider = AsyncProvider<StringList>;
using SelectionProvider = Provider<MultiPadAreaSelectedListNotifier>;

// Which filter of a search a chip group feeds.
enum class FilterGroup : std::uint8_t { areas, categories, tags, types, subcategories, beats };

// The chip groups: content type, vocabulary record and its field, filter group, the provider of
// the vocabulary list (each fetches the type's vocabulary on its own, once per run) and the
// provider of the selection (rebuilt, all chips off, whenever its vocabulary changes state).
#define CRATELOOM_CHIP_GROUPS(X)                                                                  \
    X(style, Keywords, regions, areas, styleRegionsListProvider, styleAreaSelectedListProvider)   \
    X(style, Keywords, category, categories, styleCategoriesListProvider,                         \
      styleCategorySelectedListProvider)                                                          \
    X(style, Keywords, tags, tags, styleTagsListProvider, styleTagsSelectedListProvider)          \
    X(style, Keywords, beat, beats, styleBeatsListProvider, styleBeatsSelectedListProvider)       \
    X(voice, VoiceKeywords, regions, areas, voiceRegionsListProvider,                             \
      voiceAreaSelectedListProvider)                                                              \
    X(voice, VoiceKeywords, categories, categories, voiceCategoriesListProvider,                  \
      voiceCategoriesSelectedListProvider)                                                        \
    X(voice, VoiceKeywords, types, types, voiceTypesListProvider, voiceTypesSelectedListProvider) \
    X(voice, VoiceKeywords, subcategories, subcategories, voiceSubcategoriesListProvider,         \
      voiceSubcategoriesSelectedListProvider)                                                     \
    X(multipad, MultiPadKeywords, regions, areas, multipadRegionsListProvider,                    \
      multipadAreaSelectedListProvider)                                                           \
    X(multipad, MultiPadKeywords, categories, categories, multipadCategoriesListProvider,         \
      multipadCategorySelectedListProvider)                                                       \
    X(multipad, MultiPadKeywords, types, types, multipadTypesListProvider,                        \
      multipadTypeSelectedListProvider)                                                           \
    X(multipad, MultiPadKeywords, beat, beats, multipadBeatsListProvider,                         \
      multipadBeatsSelectedListProvider)                                                          \
    X(song, SongKeywords, regions, areas, songRegionsListProvider, songAreaSelectedListProvider)

#define CRATELOOM_DECLARE_CHIP_GROUP(type, Record, field, group, list, selection) \
    extern const VocabularyProvider list;                                         \
    extern const SelectionProvider selection;
CRATELOOM_CHIP_GROUPS(CRATELOOM_DECLARE_CHIP_GROUP)
#undef CRATELOOM_DECLARE_CHIP_GROUP

struct ChipGroup {
    model::ContentType type;
    FilterGroup group;
    const VocabularyProvider& vocabulary;
    const SelectionProvider& selection;
};

extern const std::array<ChipGroup, 13> chipGroups;

// Asks the server again for each vocabulary (and vocabulary record) whose last asking failed, so
// that a panel it left without chips fills with the answer; the others, and their selections,
// stay as they are.
void askAgainForFailedVocabularies(ProviderContainer& container);
// Whether one of the type's chip vocabularies could not be loaded (the server did not answer).
bool vocabularyUnanswered(ProviderContainer& container, model::ContentType type);

// The vocabulary values whose chip is selected, in vocabulary order. An index beyond the end of
// the selection counts as unselected. Serves every group of every type.
StringList getMultiPadSelectedArea(const std::vector<bool>& selection,
                                   const StringList& vocabulary);

// A tempo range in beats per minute and whether it filters at all.
struct Tempo {
    std::int64_t low = 90;
    std::int64_t high = 120;
    bool enabled = false;
    bool operator==(const Tempo&) const = default;
};

// One of a panel's two tempo text fields, as the tempo filter needs it. Emptying a field makes
// the panel set that bound back to its default through its change handling.
class TempoTextField {
public:
    virtual ~TempoTextField() = default;
    virtual void clear() = 0;
};

// Every setter stores a new Tempo and publishes it, also when nothing changed.
class TempoNotifier : public Notifier<Tempo> {
public:
    TempoNotifier() : Notifier<Tempo>(Tempo{}) {}

    void setValue(bool enabled);
    void setLowValue(std::int64_t low);
    void setHighValue(std::int64_t high);
    // Remembers the panel's two fields (publishes nothing). A field that has gone is skipped.
    void setTextController(std::weak_ptr<TempoTextField> low, std::weak_ptr<TempoTextField> high);
    // 90, 120 and off, then both fields emptied.
    void resetTempo();
    // "*" when off, else "low-high" as set (a low bound above the high one stays first).
    std::string getSearchString() const;

private:
    std::weak_ptr<TempoTextField> lowField_;
    std::weak_ptr<TempoTextField> highField_;
};

extern const Provider<TempoNotifier> styleTempoProvider;
extern const Provider<TempoNotifier> multipadTempoProvider;

// Whether the matching items stay in the search results; true at first. Publishes only a change.
class IncludeNotifier : public StateController<bool> {
public:
    IncludeNotifier() : StateController<bool>(true) {}
    void reset() { set(true); }
};

extern const Provider<IncludeNotifier> styleFavoriteProvider;
extern const Provider<IncludeNotifier> styleInstalledProvider;
extern const Provider<IncludeNotifier> voiceFavoriteProvider;
extern const Provider<IncludeNotifier> voiceInstalledProvider;
extern const Provider<IncludeNotifier> multipadFavoriteProvider;
extern const Provider<IncludeNotifier> multipadInstalledProvider;
extern const Provider<IncludeNotifier> songFavoriteProvider;
extern const Provider<IncludeNotifier> songInstalledProvider;

// The include-favourites and include-installed switches of one of the four types.
struct IncludeSwitches {
    const Provider<IncludeNotifier>& favorite;
    const Provider<IncludeNotifier>& installed;
};
IncludeSwitches includeSwitchesOf(model::ContentType type);

// Whether an interest item of the home page's side panel is a region or a category.
enum class SearchAttribute : std::uint8_t { area, categories };
// "SearchAttribute.area"
std::string toString(SearchAttribute attribute);

// One type's filters as a search reads them: what the searcher is given (beats with every "/"
// made "-", the tempo as its search string) and what the search's keys keep (beats as the
// vocabulary holds them, the tempo bounds and switch).
struct TypeSearchFilters {
    SearchFilters request;
    model::SearchFilters kept;
};

// Where a group's values go in the searcher's filters and in the kept record.
struct GroupFields {
    StringList SearchFilters::*request;
    StringList model::SearchFilters::*kept;
};
GroupFields fieldsOf(FilterGroup group);

// A beat travels as one path segment of the request: "4/4" is sent as "4-4".
std::string beatForRequest(std::string beat);

// How a failed beat vocabulary is read: rethrowing its fetch's error, or as no values like
// every other failed vocabulary.
enum class FailedBeats : std::uint8_t { rethrow, empty };

// Reads the current filters of style, voice, multi pad or song (std::invalid_argument for a
// pack). A vocabulary still loading or failed gives no values, except that a failed beat
// vocabulary rethrows its fetch's error unless `failedBeats` says empty.
TypeSearchFilters readSearchFilters(ProviderContainer& container, model::ContentType type,
                                    FailedBeats failedBeats = FailedBeats::rethrow);

// All thirteen selections off, both tempo ranges reset, all eight switches back on.
void resetAllSearchFilters(ProviderContainer& container);

}  // namespace app::services
