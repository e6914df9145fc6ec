#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crateloom::connection {

// The keyboard's name bytes as UTF-8 for display: valid UTF-8 stays as it is; every byte that
// does not start a valid sequence becomes U+FFFD, so a name is never emptied.
std::string displayName(std::string_view raw);

// The keyboard path of an entry of `folder`, built from the entry's raw name; nothing when the
// name could step outside the folder (empty, ".", "..", a separator or NUL in it).
std::optional<std::string> childPath(std::string_view folder, std::string_view rawName);

}  // namespace crateloom::connection
