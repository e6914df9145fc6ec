#pragma once
// What the generated preset list units build their static objects with: a voice record from its
// constant texts, the address table from its constant (key, record) list, and the two kinds of
// folder. Only those units include this.

#include <cstddef>
#include <initializer_list>
#include <map>
#include <span>
#include <string_view>
#include <utility>

#include "crateloom/instrument/preset_list.h"

namespace Instrument::ModelSpec::detail {

// One element entry of a voice as constant data.
struct PresetElementText {
    std::string_view label;
    std::size_t index;
};

// One entry of a folder that holds folders, as constant data.
struct PresetFolderEntry {
    std::string_view name;
    const Node* node;
};

// A list's address table: presetAddressKey() of a voice's bank numbers -> its record.
using PresetAddressTable = std::map<unsigned, const VoiceInfo*>;
using PresetAddress = std::pair<unsigned, const VoiceInfo*>;

// The record in place (returned as a prvalue, so it is never copied or moved), with an element
// vector allocated once at its exact size.
VoiceInfo presetVoice(std::string_view name, std::string_view uvfPath,
                      std::span<const PresetElementText> elements);

// addresses in ascending key order, inserted one by one at the table's end; where a key repeats,
// the first record stays.
PresetAddressTable presetAddressTable(std::span<const PresetAddress> addresses);

// The record stored under the key of these numbers, or null. Allocates nothing.
const VoiceInfo* findPresetVoice(const PresetAddressTable& table, std::uint8_t bankMsb,
                                 std::uint8_t bankLsb, std::uint8_t program);

// A folder of voices: its voice list copied from the addresses in one allocation.
Node presetLeaf(std::initializer_list<const VoiceInfo*> voices);

// A folder of folders: its entries appended in the given order.
Node presetFolder(std::initializer_list<PresetFolderEntry> entries);

} // namespace Instrument::ModelSpec::detail
