#pragma once
// Reading the element labels of the preset voice lists back into notes, for the tests.

#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crateloom/instrument/preset_list.h"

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

// The note of a whole note name, "C-2" to "G8".
inline int note(std::string_view name)
{
    const auto read = readNote(name);
    if (!read || read->second != name.size()) {
        throw std::invalid_argument(std::string(name));
    }
    return read->first;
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

struct DrumKey {
    int key;
    std::string sound;
};

// "[key] sound", the sound possibly empty.
inline std::optional<DrumKey> readDrumLabel(std::string_view label)
{
    if (!label.starts_with("[")) {
        return std::nullopt;
    }
    label.remove_prefix(1);
    const auto key = readNote(label);
    if (!key || label.substr(key->second, 2) != "] ") {
        return std::nullopt;
    }
    return DrumKey{key->first, std::string(label.substr(key->second + 2))};
}

// The key ranges of a normal voice's labels; throws where one is not a normal label.
inline std::vector<KeyRange> rangesOf(const VoiceInfo& voice)
{
    std::vector<KeyRange> ranges;
    for (const auto& [label, index] : voice.elements) {
        ranges.push_back(readNormalLabel(label, index).value());
    }
    return ranges;
}

// The keys and sounds of a drum kit's labels; throws where one is not a drum label.
inline std::vector<DrumKey> keysOf(const VoiceInfo& kit)
{
    std::vector<DrumKey> keys;
    for (const auto& element : kit.elements) {
        keys.push_back(readDrumLabel(element.first).value());
    }
    return keys;
}

inline std::vector<int> notesOf(const VoiceInfo& kit)
{
    std::vector<int> notes;
    for (const DrumKey& key : keysOf(kit)) {
        notes.push_back(key.key);
    }
    return notes;
}

} // namespace Instrument::ModelSpec::PresetLabels
