#pragma once
// Types of the preset voice lists that some keyboard models carry: one preset voice, the folder
// trees of preset voices, and the search for the preset element that uses a waveform. Each list is
// constant data built before main() and never changed, so any thread may read it without a lock.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace Instrument::ModelSpec {

struct Node;

// One preset voice of a keyboard. Records are static objects that are never copied or moved;
// the folder trees and the address tables point at them.
struct VoiceInfo {
    std::string name;
    // Relative, "/"-separated: the folders of the voice's leaf, then the name and ".uvf".
    std::string uvfPath;
    // (label, element index) per element in element order; the index equals the position.
    std::vector<std::pair<std::string, std::size_t>> elements;
};

// A named child folder of a preset tree.
struct DirEntry {
    std::string name;
    const Node* node = nullptr; // never null in a tree; not owned

    // The empty folder that models without a preset list answer.
    static const Node __;
};

// A folder of a preset tree: either child folders or voices, in display order. It owns its
// entries but neither the child folders nor the voices.
struct Node {
    std::list<DirEntry> children;
    std::vector<const VoiceInfo*> voices;
};

namespace PresetElementSearch {

// What the search looks for: a waveform number and how an element uses it.
struct ElementStatus {
    int waveformNumber = 0;
    int usage = 0;
};

// The preset voice and element that use the waveform; every field 0 when nothing was found.
struct ElementSearchResult {
    bool found = false;
    std::uint8_t bankMsb = 0;
    std::uint8_t bankLsb = 0;
    std::uint8_t program = 0;
    int elementIndex = 0;

    friend bool operator==(const ElementSearchResult&, const ElementSearchResult&) = default;
};

namespace detail {
// Highest waveform number of the Maristel5 preset waveform set; higher numbers are never found.
inline constexpr int MARISTEL5_LAST_WAVEFORM = 4043;

ElementSearchResult findPresetElement_Maristel5(const ElementStatus& status);
} // namespace detail

} // namespace PresetElementSearch

namespace detail {

// Address key of a preset voice in a model's address table.
constexpr std::uint32_t presetAddressKey(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program)
{
    return (std::uint32_t{bankMsb} << 16) | (std::uint32_t{bankLsb} << 8) | program;
}

namespace Corvane {
extern const Node node_EKB_LEGACY;
extern const Node node_DRUM_KIT;
} // namespace Corvane

namespace Corvane2 {
extern const Node node_NormalVoice;
extern const Node node_DrumVoice;
} // namespace Corvane2

extern const Node node_EKB_LEGACY; // Maristel5 normal voices
extern const Node node_DRUM_KIT;   // Maristel5 drum kits

// Each list's roots, the same address on every call, and its voice at an address (null where
// there is none; numbers above 127 find nothing).
const Node* getPresetNormalTreeRoot_Corvane();
const Node* getPresetDrumTreeRoot_Corvane();
const VoiceInfo* getPresetVoiceInfo_Corvane(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program);

const Node* getPresetNormalTreeRoot_Corvane2();
const Node* getPresetDrumTreeRoot_Corvane2();
const VoiceInfo* getPresetVoiceInfo_Corvane2(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program);

const Node* getPresetNormalTreeRoot_Maristel5();
const Node* getPresetDrumTreeRoot_Maristel5();
const VoiceInfo* getPresetVoiceInfo_Maristel5(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program);

} // namespace detail

} // namespace Instrument::ModelSpec
