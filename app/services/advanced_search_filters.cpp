/*
 * Turns the chips, tempo ranges and include switches of the advanced search into the filters a
 * search sends and the ones its keys keep. The data starts in the vocabulary providers, which
 * fetch lists of keywords; a selection provider watches its list and holds one flag per value, and
 * readSearchFilters joins the two by index. The chipGroups table ties each vocabulary to its
 * selection, content type and filter group, so reading, retrying and resetting are loops over that
 * table. State lives in the ProviderContainer passed in, while the providers here are constants
 * that say how to build it.
 */
#include "app/services/advanced_search_filters.h"

#include <algorithm>
#include <stdexcept>

#include "app/services/keywords_client.h"

namespace app::services {
namespace {

// Each provider asks the server on its own, as its users expect from a fresh keyword client.
template <class Vocabulary>
Task<Vocabulary> fetchVocabulary(Ref) {
    auto fetch = KeywordsClient::forContentApi().fetch<Vocabulary>();
    co_return co_await fetch;
}

// The field is a template argument, so each chip group gets a plain function of its own. The whole
// record is fetched and one list is taken from it.
template <class Vocabulary, StringList Vocabulary::*field>
Task<StringList> fetchVocabularyList(Ref ref) {
    auto fetch = fetchVocabulary<Vocabulary>(ref);
    const Vocabulary vocabulary = co_await fetch;
    co_return vocabulary.*field;
}

// A new selection, all chips off, as long as the vocabulary's list: empty while it loads or
// after it failed. Made anew whenever the vocabulary changes state.
std::shared_ptr<MultiPadAreaSelectedListNotifier> selectionSizedBy(
    Ref ref, const VocabularyProvider& vocabulary) {
    // Watching, not just reading, is what rebuilds the selection when the list arrives. A
    // selection made once during loading would keep length 0 and ignore every toggle.
    const StringList* values = ref.watch(vocabulary).valueOrNull();
    return std::make_shared<MultiPadAreaSelectedListNotifier>(values ? values->size() : 0);
}

std::shared_ptr<IncludeNotifier> makeInclude(Ref) {
    return std::make_shared<IncludeNotifier>();
}
std::shared_ptr<TempoNotifier> makeTempo(Ref) {
    return std::make_shared<TempoNotifier>();
}

// Null means the type has no tempo filter, as for voice and song; readSearchFilters then skips the
// tempo.
const Provider<TempoNotifier>* tempoProviderOf(model::ContentType type) {
    if (type == model::ContentType::style) return &styleTempoProvider;
    if (type == model::ContentType::multipad) return &multipadTempoProvider;
    return nullptr;
}

}  // namespace

void MultiPadAreaSelectedListNotifier::multipadAreaToggleSelection(std::int64_t index) {
    // While the vocabulary loads the selection has length 0, so every index is turned away here.
    if (index < 0 || static_cast<std::size_t>(index) >= state().size()) return;
    auto next = state();
    next[static_cast<std::size_t>(index)] = !next[static_cast<std::size_t>(index)];
    setState(std::move(next));
}

void MultiPadAreaSelectedListNotifier::multipadAreaResetSelection() {
    // The length comes from the current state, so the flags stay in step with the vocabulary's
    // indexes.
    setState(std::vector<bool>(state().size(), false));
}

const AsyncProvider<model::Keywords> styleKeywordListProvider{fetchVocabulary<model::Keywords>};
const AsyncProvider<model::VoiceKeywords> voiceKeywordListProvider{
    fetchVocabulary<model::VoiceKeywords>};
const AsyncProvider<model::MultiPadKeywords> multipadKeywordsListProvider{
    fetchVocabulary<model::MultiPadKeywords>};

#define CRATELOOM_DEFINE_CHIP_GROUP(type, Record, field, group, list, selection)              \
    const VocabularyProvider list{fetchVocabularyList<model::Record, &model::Record::field>}; \
    const SelectionProvider selection{[](Ref ref) { return selectionSizedBy(ref, list); }};
// The table is expanded here into definitions and below into chipGroups, whose entries hold
// references to these objects. The array's size must match the number of rows: an extra row does
// not compile, and neither does a missing one, because a reference cannot be left unbound.
CRATELOOM_CHIP_GROUPS(CRATELOOM_DEFINE_CHIP_GROUP)
#undef CRATELOOM_DEFINE_CHIP_GROUP

#define CRATELOOM_CHIP_GROUP_ENTRY(type, Record, field, group, list, selection) \
    ChipGroup{model::ContentType::type, FilterGroup::group, list, selection},
const std::array<ChipGroup, 13> chipGroups = {CRATELOOM_CHIP_GROUPS(CRATELOOM_CHIP_GROUP_ENTRY)};
#undef CRATELOOM_CHIP_GROUP_ENTRY

void askAgainForFailedVocabularies(ProviderContainer& container) {
    for (const auto& chips : chipGroups) {
        if (container.contains(chips.vocabulary) && container.read(chips.vocabulary).hasError()) {
            container.refresh(chips.vocabulary);
        }
    }
    // The three record providers have different types and so cannot be rows of chipGroups; a
    // generic lambda applies the same test to each.
    const auto again = [&container](const auto& provider) {
        if (container.contains(provider) && container.read(provider).hasError()) container.refresh(provider);
    };
    again(styleKeywordListProvider);
    again(voiceKeywordListProvider);
    again(multipadKeywordsListProvider);
}

// Unlike askAgainForFailedVocabularies, this reads the type's vocabularies without asking first
// whether the container holds them. A pack matches no row and gives false.
bool vocabularyUnanswered(ProviderContainer& container, model::ContentType type) {
    return std::any_of(chipGroups.begin(), chipGroups.end(), [&](const ChipGroup& chips) {
        return chips.type == type && container.read(chips.vocabulary).hasError();
    });
}

// With the vocabulary {A, B, C} and the selection {true, false} the result is {A}: B is off and C
// has no flag. Flags beyond the vocabulary's end are never looked at.
StringList getMultiPadSelectedArea(const std::vector<bool>& selection,
                                   const StringList& vocabulary) {
    StringList selected;
    for (std::size_t i = 0; i < vocabulary.size(); ++i) {
        if (i < selection.size() && selection[i]) selected.push_back(vocabulary[i]);
    }
    return selected;
}

void TempoNotifier::setValue(bool enabled) {
    setState(Tempo{state().low, state().high, enabled});
}

// The bounds are not compared with each other. Setting low to 130 while high is 120 stores both as
// given, and getSearchString then yields "130-120" if the filter is on.
void TempoNotifier::setLowValue(std::int64_t low) {
    setState(Tempo{low, state().high, state().enabled});
}

void TempoNotifier::setHighValue(std::int64_t high) {
    setState(Tempo{state().low, high, state().enabled});
}

// The pointers are weak, so this notifier does not keep a closed panel's fields alive.
void TempoNotifier::setTextController(std::weak_ptr<TempoTextField> low,
                                      std::weak_ptr<TempoTextField> high) {
    lowField_ = std::move(low);
    highField_ = std::move(high);
}

void TempoNotifier::resetTempo() {
    // The defaults are stored before the fields are cleared, so a setter called back from clear()
    // builds on 90, 120 and off and not on the old range.
    setState(Tempo{});
    // Clearing a field runs the panel's change handling, which may call back into this notifier.
    if (auto low = lowField_.lock()) low->clear();
    if (auto high = highField_.lock()) high->clear();
}

std::string TempoNotifier::getSearchString() const {
    if (!state().enabled) return "*";
    return std::to_string(state().low) + "-" + std::to_string(state().high);
}

// Both providers share a factory but are separate objects, so the style and multi pad ranges
// change independently.
const Provider<TempoNotifier> styleTempoProvider{makeTempo};
const Provider<TempoNotifier> multipadTempoProvider{makeTempo};

const Provider<IncludeNotifier> styleFavoriteProvider{makeInclude};
const Provider<IncludeNotifier> styleInstalledProvider{makeInclude};
const Provider<IncludeNotifier> voiceFavoriteProvider{makeInclude};
const Provider<IncludeNotifier> voiceInstalledProvider{makeInclude};
const Provider<IncludeNotifier> multipadFavoriteProvider{makeInclude};
const Provider<IncludeNotifier> multipadInstalledProvider{makeInclude};
const Provider<IncludeNotifier> songFavoriteProvider{makeInclude};
const Provider<IncludeNotifier> songInstalledProvider{makeInclude};

// The references point to the namespace-level providers above and stay valid after the return. A
// pack has no switches and ends in the exception.
IncludeSwitches includeSwitchesOf(model::ContentType type) {
    switch (type) {
        case model::ContentType::style:
            return {styleFavoriteProvider, styleInstalledProvider};
        case model::ContentType::voice:
            return {voiceFavoriteProvider, voiceInstalledProvider};
        case model::ContentType::multipad:
            return {multipadFavoriteProvider, multipadInstalledProvider};
        case model::ContentType::song:
            return {songFavoriteProvider, songInstalledProvider};
        case model::ContentType::pack:
            break;
    }
    throw std::invalid_argument("invalid type");
}

// Member pointers let readSearchFilters fill both records in one loop, even where the names
// differ, as with subCategories and subcategories.
GroupFields fieldsOf(FilterGroup group) {
    switch (group) {
        case FilterGroup::areas:
            return {&SearchFilters::areas, &model::SearchFilters::areas};
        case FilterGroup::categories:
            return {&SearchFilters::categories, &model::SearchFilters::categories};
        case FilterGroup::tags:
            return {&SearchFilters::tags, &model::SearchFilters::tags};
        case FilterGroup::types:
            return {&SearchFilters::types, &model::SearchFilters::types};
        case FilterGroup::subcategories:
            return {&SearchFilters::subCategories, &model::SearchFilters::subcategories};
        case FilterGroup::beats:
            return {&SearchFilters::beats, &model::SearchFilters::beats};
    }
    throw std::logic_error("unknown filter group");
}

// Every slash is replaced, so "12/8" becomes "12-8".
std::string beatForRequest(std::string beat) {
    std::replace(beat.begin(), beat.end(), '/', '-');
    return beat;
}

std::string toString(SearchAttribute attribute) {
    return attribute == SearchAttribute::area ? "SearchAttribute.area"
                                              : "SearchAttribute.categories";
}

TypeSearchFilters readSearchFilters(ProviderContainer& container, model::ContentType type,
                                    FailedBeats failedBeats) {
    // Without this check a pack would match no chip group and come back as unfiltered, with no
    // sign of the wrong call.
    if (type == model::ContentType::pack) throw std::invalid_argument("invalid type");
    TypeSearchFilters filters;
    for (const auto& chips : chipGroups) {
        if (chips.type != type) continue;
        const auto& vocabulary = container.read(chips.vocabulary);
        // A failed beat vocabulary fails the reading unless told otherwise; the other groups then
        // send "*".
        const StringList* values =
            chips.group == FilterGroup::beats && failedBeats == FailedBeats::rethrow
                ? vocabulary.value()
                : vocabulary.valueOrNull();
        const StringList selected =
            values ? getMultiPadSelectedArea(container.read(chips.selection), *values)
                   : StringList{};
        const auto fields = fieldsOf(chips.group);
        // The kept list is stored before the request's beats are rewritten. With the chip "4/4"
        // on, kept holds "4/4" and the request "4-4".
        filters.kept.*fields.kept = selected;
        // This must be a reference: the beat conversion below edits the request's list in place.
        auto& sent = filters.request.*fields.request;
        sent = selected;
        if (chips.group == FilterGroup::beats)
            std::transform(sent.begin(), sent.end(), sent.begin(), beatForRequest);
    }
    if (const auto* tempoProvider = tempoProviderOf(type)) {
        const auto tempo = container.notifier(*tempoProvider);
        filters.request.tempo = tempo->getSearchString();
        filters.kept.tempoLow = tempo->state().low;
        filters.kept.tempoHigh = tempo->state().high;
        filters.kept.tempoOn = tempo->state().enabled;
    }
    return filters;
}

void resetAllSearchFilters(ProviderContainer& container) {
    for (const auto& chips : chipGroups)
        container.notifier(chips.selection)->multipadAreaResetSelection();
    for (const auto* tempo : {&styleTempoProvider, &multipadTempoProvider})
        container.notifier(*tempo)->resetTempo();
    // Packs are left out because includeSwitchesOf throws for them, which would end the reset
    // halfway.
    for (const auto type : {model::ContentType::style, model::ContentType::voice,
                            model::ContentType::multipad, model::ContentType::song}) {
        const auto switches = includeSwitchesOf(type);
        container.notifier(switches.favorite)->reset();
        container.notifier(switches.installed)->reset();
    }
}

}  // namespace app::services
