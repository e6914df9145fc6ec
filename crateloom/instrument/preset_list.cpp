#include "crateloom/instrument/preset_list.h"

#include "crateloom/instrument/preset_list_build.h"

namespace Instrument::ModelSpec {

namespace detail {

VoiceInfo presetVoice(std::string_view name, std::string_view uvfPath,
                      std::span<const PresetElementText> elements)
{
    const auto labels = [elements] {
        std::vector<std::pair<std::string, std::size_t>> built;
        built.reserve(elements.size());
        for (const PresetElementText& element : elements) {
            built.emplace_back(std::string(element.label), element.index);
        }
        return built;
    };
    // Members are built in order: name, path, then the element vector.
    return VoiceInfo{std::string(name), std::string(uvfPath), labels()};
}

PresetAddressTable presetAddressTable(std::span<const PresetAddress> addresses)
{
    PresetAddressTable table;
    for (const PresetAddress& address : addresses) {
        table.emplace_hint(table.end(), address);
    }
    return table;
}

const VoiceInfo* findPresetVoice(const PresetAddressTable& table, std::uint8_t bankMsb,
                                 std::uint8_t bankLsb, std::uint8_t program)
{
    const unsigned key = presetAddressKey(bankMsb, bankLsb, program);
    const auto found = table.lower_bound(key);
    return found != table.end() && found->first == key ? found->second : nullptr;
}

Node presetLeaf(std::initializer_list<const VoiceInfo*> voices)
{
    return Node{{}, std::vector<const VoiceInfo*>(voices)};
}

Node presetFolder(std::initializer_list<PresetFolderEntry> entries)
{
    Node folder;
    for (const PresetFolderEntry& entry : entries) {
        folder.children.push_back(DirEntry{std::string(entry.name), entry.node});
    }
    return folder;
}

} // namespace detail

} // namespace Instrument::ModelSpec
