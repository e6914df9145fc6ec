/*
 * Turns numbers and notes into UVF text and picks the LFO wave lookup by document version.
 */
#include "crateloom/vsf/uvf_text.h"

#include <charconv>

namespace VSF {

std::string HexText(std::uint64_t value)
{
    // Sixteen hex digits hold any 64-bit value, so to_chars cannot run out of room.
    char digits[17];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
    std::string text(digits, result.ptr);
    // 0xABC gives "abc", padded to "0abc".
    if (text.size() % 2 != 0) {
        text.insert(text.begin(), '0');
    }
    return text;
}

std::string NoteText(std::int32_t note)
{
    if (note < 0) {
        return uvf_ConvertNumToNote(0);
    }
    if (note > 127) {
        return uvf_ConvertNumToNote(127);
    }
    return uvf_ConvertNumToNote(note);
}

UVF_LFO_WAVE_TYPE LfoWaveTypeFromUvfText(const std::string& text, const UVF_VERSION& version)
{
    const std::string trimmed = LIB::Trim(text);
    // 1.1 itself still takes the old lookup; 1.2 is the first without it.
    return version <= UVF_VERSION::Version1_1() ? uvf_ConvertLfoWaveTypeToNum_v110(trimmed)
                                                 : uvf_ConvertLfoWaveTypeToNum(trimmed);
}

} // namespace VSF
