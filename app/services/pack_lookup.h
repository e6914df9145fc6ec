#pragma once

// The packs that contain a catalogue item, for the item's detail panel: the item's detail
// answer names its packs, each pack's detail answer gives the pack and its items.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/model/content_type.h"
#include "app/model/pack_records.h"
#include "app/services/async_state.h"

namespace app::services {

// Each pack that contains the item with the pack's items, in the order the item's answer lists
// the packs; keys are distinct by record equality.
using PackMap = std::vector<std::pair<model::PackDetailMetaData, std::vector<model::PackItem>>>;

// The item's kind and product id.
using PackLookupKey = std::pair<model::ContentType, std::string>;

using PackLookupFamily = AsyncProviderFamily<PackMap, PackLookupKey>;

// The message of a lookup that could not get the item's answer.
inline constexpr const char* kDataNotRetrieved = "Data could not be retrieved.";

// A new family of lookups (each detail panel makes its own). A lookup fails with
// kDataNotRetrieved for an empty product id or an absent item answer, and with
// std::logic_error("invalid type") for the pack kind. A pack whose answer is absent is left
// out; a lookup that got at least one pack answer is kept after its last watcher leaves.
PackLookupFamily packMapProvider();

// One lookup, as the family runs it.
Task<PackMap> lookUpPacks(FamilyRef ref, PackLookupKey key);

}  // namespace app::services
