/*
 * Reads integers of either width and text-keyed map entries out of a value, giving null where the
 * kind does not fit.
 */
#include "engine/value.h"

namespace engine {

// The result points to storage for an int32 but into this value for an int64, which leaves storage
// unwritten; use the pointer, not storage.
const int64_t* Value::intValue(int64_t& storage) const {
    if (const auto* small = getIf<int32_t>()) {
        storage = *small;
        return &storage;
    }
    return getIf<int64_t>();
}

const Value* findKey(const Value& map, const std::string& key) {
    const auto* entries = map.getIf<ValueMap>();
    if (!entries) return nullptr;
    // The key is wrapped as a string value, so keys of other kinds never match.
    const auto it = entries->find(Value(key));
    return it == entries->end() ? nullptr : &it->second;
}

}  // namespace engine
