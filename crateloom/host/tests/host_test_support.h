#pragma once
// Small helpers shared by the host's tests.

#include <initializer_list>
#include <utility>

#include "engine/value.h"

namespace crateloom::testing {

// A map value from key and value pairs, as a channel call's arguments.
inline engine::Value mapOf(std::initializer_list<std::pair<const char*, engine::Value>> entries) {
    engine::ValueMap map;
    for (const auto& [key, value] : entries) map.emplace(engine::Value(key), value);
    return engine::Value(std::move(map));
}

}  // namespace crateloom::testing
