#include "crateloom/instrument/preset_list.h"

#include <map>

namespace Instrument::ModelSpec {

const Node DirEntry::__{};

namespace PresetElementSearch::detail {

ElementSearchResult findPresetElement_Maristel5(const ElementStatus&)
{
    // The Maristel5 catalogue is empty, so no waveform (and none above the preset set's last
    // number in any case) has a preset element.
    return {};
}

} // namespace PresetElementSearch::detail

namespace detail {

namespace {
using AddressTable = std::map<std::uint32_t, const VoiceInfo*>;

const VoiceInfo* findVoice(const AddressTable& table, std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program)
{
    const auto found = table.find(presetAddressKey(bankMsb, bankLsb, program));
    return found == table.end() ? nullptr : found->second;
}

// The catalogues are empty until the preset lists are loaded.
const AddressTable corvaneAddresses;
const AddressTable corvane2Addresses;
const AddressTable maristel5Addresses;
} // namespace

namespace Corvane {
const Node node_EKB_LEGACY{};
const Node node_DRUM_KIT{};
} // namespace Corvane

namespace Corvane2 {
const Node node_NormalVoice{};
const Node node_DrumVoice{};
} // namespace Corvane2

const Node node_EKB_LEGACY{};
const Node node_DRUM_KIT{};

const Node& getPresetNormalTreeRoot_Corvane() { return Corvane::node_EKB_LEGACY; }
const Node& getPresetDrumTreeRoot_Corvane() { return Corvane::node_DRUM_KIT; }
const VoiceInfo* getPresetVoiceInfo_Corvane(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program)
{
    return findVoice(corvaneAddresses, bankMsb, bankLsb, program);
}

const Node& getPresetNormalTreeRoot_Corvane2() { return Corvane2::node_NormalVoice; }
const Node& getPresetDrumTreeRoot_Corvane2() { return Corvane2::node_DrumVoice; }
const VoiceInfo* getPresetVoiceInfo_Corvane2(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program)
{
    return findVoice(corvane2Addresses, bankMsb, bankLsb, program);
}

const Node& getPresetNormalTreeRoot_Maristel5() { return node_EKB_LEGACY; }
const Node& getPresetDrumTreeRoot_Maristel5() { return node_DRUM_KIT; }
const VoiceInfo* getPresetVoiceInfo_Maristel5(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program)
{
    return findVoice(maristel5Addresses, bankMsb, bankLsb, program);
}

} // namespace detail

} // namespace Instrument::ModelSpec
