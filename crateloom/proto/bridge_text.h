#pragma once

#include <string>
#include <string_view>

namespace bridge {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool isValidUtf8(std::string_view text);

// The text as a bridge message may carry it: proto3 strings must be UTF-8, so a text that is not
// goes out empty rather than making the message undecodable on the other side.
std::string bridgeText(std::string_view text);

}  // namespace bridge
