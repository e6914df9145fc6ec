#pragma once
// Reading the element labels of the preset voice lists back into notes, for the tests.

#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Instrument::ModelSpec::PresetLabels {

// "C-2" for 0 up to "G8" for 127, sharps only.
inline std::string noteName(int note)
{
    static constexpr std::array<const char*, 12> pitches{"C", "C#", "D", "D#", "E", "F",
                                                         "F#", "G", "G#", "A", "A#", "B"};
    return pitches[std::size_t(note % 12)] + std::to_string(note / 12 - 2);
}

// The note whose name starts text, and the name's length; nullopt if none does. Longer names
// are tried first, so "C#-1" is never read as "C".
inline std::optional<std::pair<int, std::size_t>> readNote(std::string_view text)
{
    std::optional<std::pair<int, std::size_t>> best;
    for (int note = 0; note < 128; ++note) {
        const std::string name = noteName(note);
        if (text.starts_with(name) && (!best || name.size() > best->second)) {
            best = {note, name.size()};
        }
    }
    return best;
}

struct KeyRange {
    int low;
    int high;
};

// "Element #NNN[low:high]" with NNN the index plus 1.
inline std::optional<KeyRange> readNormalLabel(std::string_view label, std::size_t index)
{
    char number[4];
    std::snprintf(number, sizeof number, "%03zu", index + 1);
    const std::string head = std::string("Element #") + number + "[";
    if (!label.starts_with(head)) {
        return std::nullopt;
    }
    label.remove_prefix(head.size());
    const auto low = readNote(label);
    if (!low || label.substr(low->second, 1) != ":") {
        return std::nullopt;
    }
    label.remove_prefix(low->second + 1);
    const auto high = readNote(label);
    if (!high || label.substr(high->second) != "]") {
        return std::nullopt;
    }
    return KeyRange{low->first, high->first};
}

} // namespace Instrument::ModelSpec::PresetLabels
