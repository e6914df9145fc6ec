/*
 * Carries out the home page's actions by writing flags and lists in the state container and by
 * running searches. Each search handler passes a coroutine from the unnamed namespace to the
 * progress callable, awaits it, and then writes the flags that depend on a finished search,
 * provided the container still exists. The tab handlers write their flags directly, and sort()
 * finds its list through the stored tab index. The start-up sequence stands apart and works only
 * through the callables it is given.
 */
#include "app/desktop/home_state.h"

#include <stdexcept>

#include "app/services/connecting_service.h"
#include "app/services/contents_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preferences.h"
#include "app/services/clock.h"
#include "app/services/preview_player.h"
#include "app/services/root_state.h"
#include "app/services/search_all_kinds.h"
#include "app/services/search_lists.h"
#include "app/widgets/advanced_search_run.h"

namespace app::desktop {

using model::ContentType;
using services::ProviderContainer;
using services::Task;

namespace {

// The work of a search run under the overlay (the work is a coroutine of its own, so that it
// keeps its arguments whatever becomes of the function that made it).
Task<> runSearch(ProviderContainer& container, std::string text) {
    auto models = searchModels(container.read(services::selectedInstrumentProvider));
    container.notifier(services::selectedInterestsButtonProvider)->setInterestButtonFalse();
    // Read once, when the work begins: opening or closing the panel during the search does not
    // change the kind of search that runs.
    if (container.read(services::detailedProvider)) {
        auto searching =
            widgets::advancedSearchAll(ContentType::style, container, std::move(models), text);
        co_await searching;
    } else {
        auto searching = searchAllKinds(container, std::move(models), text);
        co_await searching;
    }
}

// The work of an interest's search: all four kinds with the interest as the only filter.
Task<> runInterestSearch(ProviderContainer& container, services::SearchFilters filters) {
    auto searching = searchAllKinds(
        container, searchModels(container.read(services::selectedInstrumentProvider)), "", filters);
    co_await searching;
}

// The work of the advanced panel's SEARCH; what was searched is not needed here.
Task<> runAdvancedSearch(ProviderContainer& container, std::string text) {
    // Both calls come before the search is awaited, so the preview and the card are dealt with
    // before new results arrive. search() does the same two steps before it asks for the overlay.
    container.notifier(services::justAudioStateProvider)->stop();
    container.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
    auto searching = widgets::advancedSearchAll(
        ContentType::style, container,
        searchModels(container.read(services::selectedInstrumentProvider)), std::move(text));
    co_await searching;
}

}  // namespace

services::KeyboardModels searchModels(const std::optional<model::SelectedInstrument>& selected) {
    if (selected) return {selected->instrument};
    return services::RootState::kModelsWithoutKeyboard;
}

ContentType tabContentType(int index) {
    // The position in the array is the tab index, so index 2 gives multipad.
    static constexpr ContentType kTabs[] = {ContentType::style, ContentType::voice,
                                            ContentType::multipad, ContentType::song};
    // Must come before the array access: -1 or 4 would read outside kTabs. The 4 has to follow the
    // array's length.
    if (index < 0 || index >= 4) throw std::out_of_range("no such tab");
    return kTabs[index];
}

Task<bool> searchAllKinds(ProviderContainer& container, services::KeyboardModels models,
                          std::string keyword, services::SearchFilters filters) {
    // The same filters are given four times, once per kind, so a chosen area or category narrows
    // all four searches alike.
    auto searching = services::searchAndPublishAllKinds(
        container, std::move(models), std::move(keyword), {filters, filters, filters, filters},
        services::IncludeSwitchUse::ignore);
    co_return co_await searching;
}

HomeState::HomeState(ProviderContainer& container, Progress progress)
    : container_(container), progress_(std::move(progress)) {}

// The services are taken by value and live in the coroutine's frame, so the callables stay valid
// across every wait.
Task<> HomeState::start(HomeStartServices services) {
    auto reading = services.readFirstLaunch();
    // The answer is awaited before the store begins; otherwise the stored value could be read back
    // as the answer.
    const bool firstLaunch = co_await reading;
    // Stored at once: neither the check nor the reconnection is waited for.
    auto storing = services.storeFirstLaunchDone();
    if (firstLaunch) {
        services.networkCheck();
        co_await storing;
        co_return;
    }
    auto connecting = services.autoConnect();
    co_await storing;
    co_await connecting;
    // The wait counts from the end of both awaits above. With the store done at 50 ms and the
    // reconnection at 3000 ms, the check comes at about 4200 ms, whether or not a keyboard was
    // connected.
    auto waiting = services::delay(kNetworkCheckAfterReconnect);
    co_await waiting;
    services.networkCheck();
}

HomeStartServices HomeState::appStart(std::function<void()> networkCheck) {
    // The braces fill HomeStartServices in field order. The first and third callables have the
    // same type, so swapping them would still compile.
    return {
        [] { return services::getFirstLaunch(); },
        [] { return services::saveFirstLaunch(); },
        [] { return services::connectingService().autoConnectInstrument(); },
        std::move(networkCheck),
    };
}

void HomeState::stopPreview() { container_.notifier(services::justAudioStateProvider)->stop(); }

Task<> HomeState::search(std::string text) {
    stopPreview();
    container_.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
    ProviderContainer& container = container_;
    // After the await only locals are used, not members, so the HomeState itself may be gone by
    // then. The token tells whether the container behind the reference still exists.
    const auto alive = container.lifetime();
    auto running = progress_([&container, text] { return runSearch(container, text); });
    // An exception from the work leaves the function here, so the panel is closed only after a
    // normal completion.
    co_await running;
    if (alive.expired()) co_return;
    container.notifier(services::myKeyboardInterestsProvider)->closeMyKeyboardInterests();
}

Task<> HomeState::searchInterest(std::string value, services::SearchAttribute kind) {
    stopPreview();
    // One value goes into one list: areas for SearchAttribute::area, categories for any other
    // kind. The remaining filters keep their defaults.
    services::SearchFilters filters;
    (kind == services::SearchAttribute::area ? filters.areas : filters.categories).push_back(value);
    ProviderContainer& container = container_;
    const auto alive = container.lifetime();
    auto running = progress_([&container, filters] { return runInterestSearch(container, filters); });
    co_await running;
    if (alive.expired()) co_return;
    container.notifier(services::selectedInterestsButtonProvider)->set(value);
    container.notifier(services::myKeyboardInterestsProvider)->closeMyKeyboardInterests();
}

Task<> HomeState::advancedSearch(std::string text) {
    ProviderContainer& container = container_;
    const auto alive = container.lifetime();
    auto running = progress_([&container, text] { return runAdvancedSearch(container, text); });
    co_await running;
    if (alive.expired()) co_return;
    container.notifier(services::selectedInterestsButtonProvider)->setInterestButtonFalse();
}

void HomeState::changeTab(int index) {
    container_.notifier(services::desktopTabProvider)->set(index);
    container_.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
    stopPreview();
    // A catalogue the server did not answer at start comes once it answers again.
    if (index >= 0 && index < 4) {
        // The cast relies on ItemType numbering the kinds in tab order, 0 to 3, as the table in
        // tabContentType() does.
        services::refreshCatalogue(container_, static_cast<services::ItemType>(index));
    }
}

// Only the index is reset; unlike changeTab(), this neither hides the card, stops the preview nor
// refreshes a catalogue.
void HomeState::tabsRenewed() { container_.notifier(services::desktopTabProvider)->set(0); }

void HomeState::toggleAdvanced() {
    container_.notifier(services::myKeyboardInterestsProvider)->closeMyKeyboardInterests();
    container_.notifier(services::detailedProvider)->toggleShowDetailed();
}

void HomeState::toggleInterests() {
    container_.notifier(services::myKeyboardInterestsProvider)->toggleShowMyKeyboardInterests();
}

ContentType HomeState::currentType() const {
    return tabContentType(container_.read(services::desktopTabProvider));
}

void HomeState::sort(services::SortOrder order) {
    // The list provider's type depends on the kind, so the generic lambda is instantiated for each
    // alternative of the variant.
    std::visit([&](auto provider) { container_.notifier(provider.get())->contentsListSort(order); },
               services::getSearchListProvider(currentType()));
}

}  // namespace app::desktop
