#include "crateloom/connection/display_text.h"

#include <cstdint>

namespace crateloom::connection {

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0.
size_t validSequence(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return uint8_t(s[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length;
    uint32_t minimum;
    uint32_t code;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string displayName(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        const size_t length = validSequence(raw, i);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            ++i;
        } else {
            text.append(raw.substr(i, length));
            i += length;
        }
    }
    return text;
}

std::optional<std::string> childPath(std::string_view folder, std::string_view rawName) {
    if (rawName.empty() || rawName == "." || rawName == ".." ||
        rawName.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path.append(rawName);
    return path;
}

}  // namespace crateloom::connection
