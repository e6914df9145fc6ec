#pragma once

// One filtered search of the content server for all four content types at once, with the
// filter selections the advanced search panels keep in app-wide state, published into the four
// search lists that the home page shows. Its callers run it under the progress overlay.

#include <memory>
#include <optional>
#include <string>

#include "app/model/content_type.h"
#include "app/model/search_contents_keys.h"
#include "app/services/root_services.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::widgets {

// Stops the preview, reads every type's filters (a vocabulary still loading or failed gives no
// values), starts the four searches together and waits for all of them, then for style, voice,
// multi pad and song in turn converts the type's results with its catalogue list and publishes
// them into its search list with the type's include switches as they are at that moment.
// Completes with what was searched: `contentType` and `text` as given, and each type's filters;
// none when the server did not answer (the lists keep what they showed and the failure is
// reported). A failed conversion fails the run, the lists published before it keep their new
// contents.
services::Task<std::optional<model::SearchContentsKeys>> advancedSearchAll(
    model::ContentType contentType, services::ProviderContainer& container,
    services::KeyboardModels models, std::string text,
    std::shared_ptr<services::PreviewPlayerPart> previewPlayer = nullptr);

}  // namespace app::widgets
