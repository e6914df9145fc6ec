#pragma once

// Helpers shared by several of the services' test files.

#include <string>

#include "app/services/contents_lists.h"
#include "app/services/preferences.h"

namespace app::services::testing {

// The model the keyboard simulator reports.
inline const std::string kModel = "ZRD-QT52";

// The ids of a list's entries, in list order.
template <class Meta>
StringList idsOf(const ContentsList<Meta>& entries) {
    StringList ids;
    for (const auto& entry : entries) ids.push_back(entry->id());
    return ids;
}

}  // namespace app::services::testing
