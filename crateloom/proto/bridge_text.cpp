/*
 * Checks text byte by byte for well-formed UTF-8 and lets it into a bridge message only if the
 * whole of it passes. The validator decodes each sequence to its code point, and the conversion
 * relies on that verdict, returning either a full copy or an empty string, never a repaired or
 * shortened text.
 */
#include "crateloom/proto/bridge_text.h"

#include <cstdint>

namespace bridge {

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        size_t length = 0;
        uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // Must come before the loop below, which reads up to length - 1 bytes past the lead.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Indexed by sequence length, 2 to 4. C0 AF decodes to 0x2F, below 0x80, so it is refused
        // as overlong.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string bridgeText(std::string_view text) {
    return isValidUtf8(text) ? std::string(text) : std::string();
}

}  // namespace bridge
