#pragma once
// Types of the preset voice lists that some keyboard models carry: the folder tree of preset
// voices, one preset voice, and the search for the preset element that uses a waveform.
// The catalogues themselves are empty here; the access functions answer as for a model whose
// list holds nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace Instrument::ModelSpec {

struct Node;

// One element of a preset voice: the waveform it plays and how it uses it.
struct PresetElementInfo {
    int waveformNumber = 0;
    int usage = 0;
};

// One preset voice of a keyboard.
struct VoiceInfo {
    std::string name;
    std::string uvfPath;
    std::vector<PresetElementInfo> elements;
};

// A named child folder of the preset tree.
struct DirEntry {
    std::string name;
    const Node* node = nullptr;

    // The empty tree that models without a preset list answer.
    static const Node __;
};

// A folder of the preset tree: its child folders and its voices.
struct Node {
    std::vector<DirEntry> children;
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

const Node& getPresetNormalTreeRoot_Corvane();
const Node& getPresetDrumTreeRoot_Corvane();
const VoiceInfo* getPresetVoiceInfo_Corvane(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program);

const Node& getPresetNormalTreeRoot_Corvane2();
const Node& getPresetDrumTreeRoot_Corvane2();
const VoiceInfo* getPresetVoiceInfo_Corvane2(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program);

const Node& getPresetNormalTreeRoot_Maristel5();
const Node& getPresetDrumTreeRoot_Maristel5();
const VoiceInfo* getPresetVoiceInfo_Maristel5(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program);

} // namespace detail

} // namespace Instrument::ModelSpec
