/*
 * Defines the process-wide provider constants that the header declares. Each one holds just a
 * create function, so no notifier exists until a ProviderContainer first reads its provider. A
 * search list is built around the catalogue notifier of its kind, which the container makes first
 * if needed; the other notifiers here start alone from their own initial state.
 * getSearchListProvider turns a content type known at run time into the matching typed provider.
 */
#include "app/services/search_lists.h"

namespace app::services {

// Ref::notifier, unlike Ref::watch, adds no dependency: a catalogue publish does not remake the
// search list, which would lose the answer it shows.
#define CRATELOOM_DEFINE_SEARCH_LIST(Meta, search, all, selected)                          \
    const Provider<SearchListNotifier<model::Meta>> search{[](Ref ref) {                   \
        return std::make_shared<SearchListNotifier<model::Meta>>(ref.notifier(all));       \
    }};                                                                                    \
    template <>                                                                            \
    const Provider<SearchListNotifier<model::Meta>>& searchListProviderOf<model::Meta>() { \
        return search;                                                                     \
    }                                                                                      \
    const Provider<SelectedContents<model::Meta>> selected{                                \
        [](Ref) { return std::make_shared<SelectedContents<model::Meta>>(); }};
// The macro puts model:: before the first argument. The other names must match the header's extern
// declarations, since a namespace-scope const without one is local to its source file.
CRATELOOM_DEFINE_SEARCH_LIST(StyleMetaData, styleSearchListProvider, allStyleListProvider,
                             selectedStyleProvider)
CRATELOOM_DEFINE_SEARCH_LIST(VoiceMetaData, voiceSearchListProvider, allVoiceListProvider,
                             selectedVoiceProvider)
CRATELOOM_DEFINE_SEARCH_LIST(MultiPadMetaData, multipadSearchListProvider, allMultiPadListProvider,
                             selectedMultiPadProvider)
CRATELOOM_DEFINE_SEARCH_LIST(SongMetaData, songSearchListProvider, allSongListProvider,
                             selectedSongProvider)
#undef CRATELOOM_DEFINE_SEARCH_LIST

AnySearchListProvider getSearchListProvider(model::ContentType type) {
    switch (type) {
        case model::ContentType::style:
            // The type of the wrapped provider picks the variant's alternative; the reference
            // stays good because the constants have static storage.
            return std::cref(styleSearchListProvider);
        case model::ContentType::voice:
            return std::cref(voiceSearchListProvider);
        case model::ContentType::multipad:
            return std::cref(multipadSearchListProvider);
        case model::ContentType::song:
            return std::cref(songSearchListProvider);
        // A pack has no search list, so it leaves the switch and reaches the throw.
        case model::ContentType::pack:
            break;
    }
    throw std::invalid_argument("invalid type");
}

namespace {
// For notifiers with a default constructor that need no other provider; the Ref is ignored.
template <class N>
Provider<N> madeBy() {
    return Provider<N>{[](Ref) { return std::make_shared<N>(); }};
}
}  // namespace

const Provider<NetworkFailures> networkFailuresProvider = madeBy<NetworkFailures>();
const Provider<DesktopHomeViewModelContentsDetailed> contentsDetailedProvider =
    madeBy<DesktopHomeViewModelContentsDetailed>();
const Provider<DesktopHomeViewModelMyKeyboardInterests> myKeyboardInterestsProvider =
    madeBy<DesktopHomeViewModelMyKeyboardInterests>();
const Provider<DesktopHomeViewModelDetailed> detailedProvider =
    madeBy<DesktopHomeViewModelDetailed>();
const Provider<DesktopHomeViewModelSelectedInterestsButton> selectedInterestsButtonProvider =
    madeBy<DesktopHomeViewModelSelectedInterestsButton>();
const Provider<DesktopTabState> desktopTabProvider = madeBy<DesktopTabState>();
const Provider<MenuNotifier> menuProvider = madeBy<MenuNotifier>();

// Providers of the same type stay separate because a container finds them by id, not by type.
const StateProvider<bool> isStyleBarOpenedProvider{false};
const StateProvider<bool> isVoiceBarOpenedProvider{false};
const StateProvider<bool> isMultiPadBarOpenedProvider{false};
const StateProvider<bool> isSongBarOpenedProvider{false};
const StateProvider<int> selectedStyleIndexProvider{0};
const StateProvider<int> selectedVoiceIndexProvider{0};
const StateProvider<int> selectedMultiPadIndexProvider{0};
const StateProvider<int> selectedSongIndexProvider{0};

}  // namespace app::services
