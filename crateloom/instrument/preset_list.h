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

// How a voice element uses a preset waveform: the waveform's number, the element's code, its
// note and velocity limits and four switches. The caller fills and owns it; the search reads
// only the waveform number, the code, the limits and the switches.
struct ElementStatus {
    std::uint32_t waveformNumber = 0;
    std::int32_t elementType = 0;
    std::int32_t noteLimitHi = 0; // MIDI note, 0 "C-2" to 127 "G8"
    std::int32_t noteLimitLo = 0;
    std::int32_t velocityLimitHi = 0;
    std::int32_t velocityLimitLo = 0;
    std::int32_t reserved = 0; // not read by the search
    std::uint32_t flag1 = 0;
    std::uint32_t flag2 = 0;
    std::uint32_t flag3 = 0;
    std::uint32_t flag4 = 0;
};

// The preset voice (bank select MSB, LSB, program) and the 0-based position in its element list
// of the element that plays the waveform so. Not found: found false and every other field 0,
// so only found tells it from a voice at 0, 0, 0.
struct PresetElement {
    bool found = false;
    std::uint8_t bankMsb = 0;
    std::uint8_t bankLsb = 0;
    std::uint8_t program = 0;
    std::uint64_t elementIndex = 0;

    friend bool operator==(const PresetElement&, const PresetElement&) = default;
};

namespace detail {
// The element of the Maristel5 preset voice list that plays the status's waveform with its
// settings, or not found. Allocates nothing; any thread may call it.
PresetElement findPresetElement_Maristel5(const ElementStatus& status);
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
