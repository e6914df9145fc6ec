#pragma once

// The home page's logic, without widgets: what it does at start, the search run of the search
// field and of the interests panel, the tab and panel handlers and the sort. Every flag it
// changes lives in the state container (search_lists.h), so the page's widgets only show them.
// UI thread only.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "app/model/content_type.h"
#include "app/model/instruments.h"
#include "app/services/advanced_search_filters.h"
#include "app/services/contents_lists.h"
#include "app/services/contents_searcher.h"
#include "app/services/root_services.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::desktop {

// The wait between the start-up reconnection of the keyboard and the network check.
inline constexpr std::chrono::milliseconds kNetworkCheckAfterReconnect{1200};

// What the start reaches outside the state container; HomeState::appStart() gives the App's.
struct HomeStartServices {
    std::function<services::Task<bool>()> readFirstLaunch;
    std::function<services::Task<>()> storeFirstLaunchDone;
    std::function<services::Task<bool>()> autoConnect;
    std::function<void()> networkCheck;
};

// The keyboards a search covers: the selected keyboard's model, or both demo models.
services::KeyboardModels searchModels(const std::optional<model::SelectedInstrument>& selected);

// The tab's content type (0 style, 1 voice, 2 multi pad, 3 song); std::out_of_range for any
// other index, which no tab has.
model::ContentType tabContentType(int index);

// The detail card shows while its flag is set and the kind's catalogue holds the selected
// content.
constexpr bool detailCardVisible(bool detailFlag, bool inCatalogue) {
    return detailFlag && inCatalogue;
}

// What a content tab shows for its search list: the rows; the empty answer (NO RESULTS FOUND,
// the count 0) only when the list is an answer of the server; the alert's own words when the
// kind's catalogue could not be loaded; nothing while it is loading for the first time.
enum class TabListShows { rows, noResult, unanswered, loading };
constexpr TabListShows tabListShows(std::size_t rows, bool catalogueWhole, bool catalogueUnanswered) {
    if (rows > 0) return TabListShows::rows;
    if (catalogueWhole) return TabListShows::noResult;
    return catalogueUnanswered ? TabListShows::unanswered : TabListShows::loading;
}

// Four searches at once, one per kind, with the keyword and filters; then, style, voice, multi
// pad and song in turn, each result converted with its kind's catalogue (which adds the marks
// and drops what the catalogue does not hold) and made the kind's search list, unfiltered.
// False when the server did not answer: nothing is published and the failure is reported.
services::Task<bool> searchAllKinds(services::ProviderContainer& container,
                                services::KeyboardModels models, std::string keyword,
                                services::SearchFilters filters = {});

class HomeState {
public:
    // Runs a search's work under the progress overlay; completes (or fails) with the work.
    using Progress = std::function<services::Task<>(std::function<services::Task<>()> work)>;

    HomeState(services::ProviderContainer& container, Progress progress);

    // The start-up: on the first launch only the network check; otherwise the reconnection of
    // the selected keyboard, then the check 1200 ms after it has finished. "first_launch" is
    // stored false at once in both cases. Touches nothing of the state, so it may outlive it.
    static services::Task<> start(HomeStartServices services);
    // The start-up services of the App; `networkCheck` shows the check's alert.
    static HomeStartServices appStart(std::function<void()> networkCheck);

    // The search field's submit: stops the preview and hides the detail card, then under the
    // progress overlay clears the chosen interest and runs the advanced search while the
    // advanced panel is shown, else the plain search of all four kinds; then closes the
    // interests panel (left open when the search failed).
    services::Task<> search(std::string text);
    // A tap on an interest of the side panel: stops the preview, searches all four kinds with
    // the value as the only area or category under the overlay, then records it as the chosen
    // interest and closes the panel (neither when the search failed).
    services::Task<> searchInterest(std::string value, services::SearchAttribute kind);

    // SEARCH of the advanced panel: under the overlay stops the preview, hides the detail card
    // and runs the advanced search with the text; then clears the chosen interest (kept when
    // the search failed).
    services::Task<> advancedSearch(std::string text);

    // The user chose a tab: the advanced panel follows it, the detail card hides, the preview
    // stops, and the tab's catalogue is loaded again when the server did not answer it whole.
    void changeTab(int index);
    // The tab labels were made anew (language or window metrics): they start at the first tab,
    // and the advanced panel goes with it.
    void tabsRenewed();
    // ADVANCED: closes the interests panel, then shows or hides the advanced panel.
    void toggleAdvanced();
    void toggleInterests();
    // Sorts the search list of the tab current now.
    void sort(services::SortOrder order);
    model::ContentType currentType() const;

private:
    void stopPreview();

    services::ProviderContainer& container_;
    Progress progress_;
};

}  // namespace app::desktop
