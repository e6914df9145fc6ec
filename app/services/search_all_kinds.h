#pragma once

// The search of all four content types at once and the publishing of its results into the four
// search lists, shared by the home page's plain search and the advanced search. UI thread only.

#include <string>

#include "app/services/contents_searcher.h"
#include "app/services/root_services.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

// Each type's filters for one search of all four.
struct AllKindsFilters {
    SearchFilters style;
    SearchFilters voice;
    SearchFilters multipad;
    SearchFilters song;
};

// Whether the published lists drop favourites and installed entries as each type's include
// switches say (read when its results are published), or keep everything.
enum class IncludeSwitchUse : bool { ignore, apply };

// Starts the four searches together, and loads again beside them each catalogue that the server
// did not answer whole (shown in its list only when the run publishes nothing), and waits for
// all of them; then for style, voice, multi pad and song in
// turn converts the type's results with its catalogue (which adds the marks and drops what the
// catalogue does not hold) and publishes them into its search list. When the server did not
// answer a search or a catalogue, nothing is published, the failure is reported
// (networkFailuresProvider) and the run gives false. A failed conversion fails the run; the lists
// published before it keep their new contents.
Task<bool> searchAndPublishAllKinds(ProviderContainer& container, KeyboardModels models,
                                    std::string keyword, AllKindsFilters filters,
                                    IncludeSwitchUse switches);

// Loads the type's catalogue again when its last load did not answer whole, and then shows it in
// the type's search list unless that shows a search's answer (which it leaves, the search field
// over it too, whatever order the loads land in); reports the failure when the server still
// does not answer. Does nothing for a whole catalogue.
void refreshCatalogue(ProviderContainer& container, ItemType type);

// Loads again, together, every catalogue whose last load did not answer whole, and waits for
// them; true when all four are whole afterwards (a catalogue never loaded counts as whole). When
// one is still not, the failure is reported (networkFailuresProvider) and the run gives false.
// Whatever reads the four kinds as one whole (the install queue's INSTALL ALL) waits for it.
Task<bool> loadEveryCatalogueWhole(ProviderContainer& container);

// Whether every catalogue came from a load that every page answered.
bool everyCatalogueWhole(ProviderContainer& container);
// Whether some catalogue's last load has ended without every page answering.
bool someCatalogueUnanswered(ProviderContainer& container);

// Whether the type's catalogue could not be loaded whole (the server did not answer): a list made
// from it, empty or not, is then no answer.
bool catalogueUnanswered(ProviderContainer& container, ItemType type);

}  // namespace app::services
