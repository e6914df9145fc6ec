#pragma once

#include <string>

#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace app::model {

// The ordered form keeps object keys in insertion order, so a record writes its keys in the
// order of its field table.
using Json = nlohmann::ordered_json;

// Why a JSON value could not be read. `record` is the record whose field failed, `key` the path
// of that field from the object handed to `fromJson` ("results[3].filesize"), empty when the
// object itself is at fault.
struct DecodeError {
    std::string record;
    std::string key;
    std::string message;

    // "StyleMetaData results[3].filesize: expected a JSON string, found number"
    std::string describe() const;
};

template <class T>
using Decoded = tl::expected<T, DecodeError>;

}  // namespace app::model
