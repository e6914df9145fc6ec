#pragma once

// What the content pages show: the four search lists (the catalogue, or the last search's
// results, filtered and sorted), the entry of each kind whose details are shown, and the small
// page states of the home page, the menu page and the compact layout's content bars. The lists
// and selections hold the catalogue's shared entries, so a mark changed in the catalogue shows
// here at once. UI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/services/contents_lists.h"
#include "app/services/state.h"

namespace app::services {

template <class Meta>
class SearchListNotifier : public Notifier<ContentsList<Meta>> {
public:
    using List = ContentsList<Meta>;

    explicit SearchListNotifier(std::shared_ptr<ContentsListNotifier<Meta>> catalogue)
        : Notifier<List>(List{}), catalogue_(std::move(catalogue)) {}

    // Publishes the entries that pass the switches, in their order: with includeFavorite false
    // no favourite stays, with includeInstalled false no installed entry stays.
    void update(List entries, bool includeFavorite = true, bool includeInstalled = true) {
        if (!includeFavorite || !includeInstalled) {
            std::erase_if(entries, [&](const auto& entry) {
                return (!includeFavorite && entry->isFavorite) ||
                       (!includeInstalled && entry->isInstalled);
            });
        }
        showsCatalogue_ = false;
        answersSearch_ = true;
        answerComing_ = false;
        ++answers_;
        this->setState(std::move(entries));
    }
    // A search runs whose answer this list will show, or not (it ended without one).
    void setAnswerComing(bool coming) { answerComing_ = coming; }
    // How many search answers the list has shown; whether one is coming.
    std::uint64_t answers() const { return answers_; }
    bool answerComing() const { return answerComing_; }
    // Publishes the entries as the catalogue has them now (its marks), whatever they answer.
    void follow(List entries) { this->setState(std::move(entries)); }
    // Sorts the current entries by name and publishes them.
    void contentsListSort(SortOrder order) {
        auto entries = this->state();
        sort(entries, order);
        this->setState(std::move(entries));
    }
    // Publishes the catalogue's current entries, in its order.
    void setUp() {
        showsCatalogue_ = true;
        answersSearch_ = false;
        this->setState(catalogue_->state());
    }
    // Whether the list shows the catalogue set up (at a load), not a search's answer.
    bool showsCatalogue() const { return showsCatalogue_; }
    // Whether the list shows a search's answer, or a running search's is coming, which a late
    // load of the catalogue leaves as it is (it only follows the catalogue's marks).
    bool answersSearch() const { return answersSearch_ || answerComing_; }

private:
    std::shared_ptr<ContentsListNotifier<Meta>> catalogue_;
    bool showsCatalogue_ = false;
    bool answersSearch_ = false;
    bool answerComing_ = false;
    std::uint64_t answers_ = 0;
};

using StyleSearchList = SearchListNotifier<model::StyleMetaData>;
using VoiceSearchList = SearchListNotifier<model::VoiceMetaData>;
using MultiPadSearchList = SearchListNotifier<model::MultiPadMetaData>;
using SongSearchList = SearchListNotifier<model::SongMetaData>;

extern const Provider<StyleSearchList> styleSearchListProvider;
extern const Provider<VoiceSearchList> voiceSearchListProvider;
extern const Provider<MultiPadSearchList> multipadSearchListProvider;
extern const Provider<SongSearchList> songSearchListProvider;

template <class Meta>
const Provider<SearchListNotifier<Meta>>& searchListProviderOf();
template <>
const Provider<StyleSearchList>& searchListProviderOf<model::StyleMetaData>();
template <>
const Provider<VoiceSearchList>& searchListProviderOf<model::VoiceMetaData>();
template <>
const Provider<MultiPadSearchList>& searchListProviderOf<model::MultiPadMetaData>();
template <>
const Provider<SongSearchList>& searchListProviderOf<model::SongMetaData>();

template <class Meta>
using SearchListProviderRef = std::reference_wrapper<const Provider<SearchListNotifier<Meta>>>;
using AnySearchListProvider = std::variant<
    SearchListProviderRef<model::StyleMetaData>, SearchListProviderRef<model::VoiceMetaData>,
    SearchListProviderRef<model::MultiPadMetaData>, SearchListProviderRef<model::SongMetaData>>;

// The search-list provider of a kind; std::invalid_argument("invalid type") for a pack.
AnySearchListProvider getSearchListProvider(model::ContentType type);

// The entry of one kind whose details are shown; never absent: the empty entry (the kind's empty
// record, no marks) means none. Every assignment publishes, also of the entry already held.
template <class Meta>
class SelectedContents : public Notifier<std::shared_ptr<ContentsEntry<Meta>>> {
public:
    using EntryPtr = std::shared_ptr<ContentsEntry<Meta>>;

    SelectedContents() : Notifier<EntryPtr>(empty()) {}
    // nullptr counts as clear().
    void set(EntryPtr entry) { this->setState(entry ? std::move(entry) : empty()); }
    void clear() { this->setState(empty()); }
    bool isEmpty() const { return this->state()->id().empty(); }

    static EntryPtr empty() {
        return std::make_shared<ContentsEntry<Meta>>(model::emptyRecord<Meta>());
    }

protected:
    bool updateShouldNotify(const EntryPtr&, const EntryPtr&) const override { return true; }
};

using SelectedStyle = SelectedContents<model::StyleMetaData>;
using SelectedVoice = SelectedContents<model::VoiceMetaData>;
using SelectedMultiPad = SelectedContents<model::MultiPadMetaData>;
using SelectedSong = SelectedContents<model::SongMetaData>;

extern const Provider<SelectedStyle> selectedStyleProvider;
extern const Provider<SelectedVoice> selectedVoiceProvider;
extern const Provider<SelectedMultiPad> selectedMultiPadProvider;
extern const Provider<SelectedSong> selectedSongProvider;

// The detail panel of the content pages is shown.
class DesktopHomeViewModelContentsDetailed : public Notifier<bool> {
public:
    DesktopHomeViewModelContentsDetailed() : Notifier<bool>(false) {}
    void visibleContentsDetailed() { setState(true); }
    void invisibleContentsDetailed() { setState(false); }
};

// The home page's side panel with the keyboard and the interests is shown.
class DesktopHomeViewModelMyKeyboardInterests : public Notifier<bool> {
public:
    DesktopHomeViewModelMyKeyboardInterests() : Notifier<bool>(true) {}
    void toggleShowMyKeyboardInterests() { setState(!state()); }
    void closeMyKeyboardInterests() { setState(false); }
};

// The home page's advanced filter panel is shown.
class DesktopHomeViewModelDetailed : public Notifier<bool> {
public:
    DesktopHomeViewModelDetailed() : Notifier<bool>(false) {}
    void toggleShowDetailed() { setState(!state()); }
};

// The interest (a region or category name) whose search the result tabs show, or none.
class DesktopHomeViewModelSelectedInterestsButton
    : public StateController<std::optional<std::string>> {
public:
    DesktopHomeViewModelSelectedInterestsButton()
        : StateController<std::optional<std::string>>(std::nullopt) {}
    void setInterestButtonFalse() { set(std::nullopt); }
};

// The home page's selected result tab, in content type order (0 style ... 4 pack).
class DesktopTabState : public StateController<int> {
public:
    DesktopTabState() : StateController<int>(0) {}
};

// The label of the entry picked in the menu page's side menu, as shown; "" for none.
class MenuNotifier : public StateController<std::string> {
public:
    MenuNotifier() : StateController<std::string>(std::string()) {}
};

// Counts the searches and catalogue loads that the content server did not answer (the computer
// is off the internet, or the server away): the home pages show the network alert at each, so
// that a failure is not shown as an empty result.
class NetworkFailures : public Notifier<int> {
public:
    NetworkFailures() : Notifier<int>(0) {}
    void report() { setState(state() + 1); }
};

extern const Provider<NetworkFailures> networkFailuresProvider;
extern const Provider<DesktopHomeViewModelContentsDetailed> contentsDetailedProvider;
extern const Provider<DesktopHomeViewModelMyKeyboardInterests> myKeyboardInterestsProvider;
extern const Provider<DesktopHomeViewModelDetailed> detailedProvider;
extern const Provider<DesktopHomeViewModelSelectedInterestsButton> selectedInterestsButtonProvider;
extern const Provider<DesktopTabState> desktopTabProvider;
extern const Provider<MenuNotifier> menuProvider;

// The compact layout: whether the content bar of a kind is open, and the row it shows.
extern const StateProvider<bool> isStyleBarOpenedProvider;
extern const StateProvider<bool> isVoiceBarOpenedProvider;
extern const StateProvider<bool> isMultiPadBarOpenedProvider;
extern const StateProvider<bool> isSongBarOpenedProvider;
extern const StateProvider<int> selectedStyleIndexProvider;
extern const StateProvider<int> selectedVoiceIndexProvider;
extern const StateProvider<int> selectedMultiPadIndexProvider;
extern const StateProvider<int> selectedSongIndexProvider;

}  // namespace app::services
