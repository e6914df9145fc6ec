#pragma once
// Reading a preset voice list back for the tests: every record its lookup answers, in key order,
// and its folder trees.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "crateloom/instrument/preset_list.h"

namespace Instrument::ModelSpec::PresetWalk {

struct Address {
    int msb;
    int lsb;
    int program;

    friend bool operator==(const Address&, const Address&) = default;
    friend auto operator<=>(const Address&, const Address&) = default;
};

// "(msb, lsb, program)" in test messages.
inline void PrintTo(const Address& address, std::ostream* out) {
    *out << "(" << address.msb << ", " << address.lsb << ", " << address.program << ")";
}

struct Record {
    Address address;
    const VoiceInfo* voice;
};

using Lookup = const VoiceInfo* (*)(std::uint8_t bankMsb, std::uint8_t bankLsb,
                                    std::uint8_t program);

// The address table in key order, read through the lookup at every address.
inline std::vector<Record> recordsOf(Lookup lookup) {
    std::vector<Record> found;
    for (int msb = 0; msb < 128; ++msb) {
        for (int lsb = 0; lsb < 128; ++lsb) {
            for (int program = 0; program < 128; ++program) {
                if (const VoiceInfo* voice =
                        lookup(std::uint8_t(msb), std::uint8_t(lsb), std::uint8_t(program))) {
                    found.push_back({{msb, lsb, program}, voice});
                }
            }
        }
    }
    return found;
}

inline std::map<const VoiceInfo*, Address> addressesByVoice(const std::vector<Record>& records) {
    std::map<const VoiceInfo*, Address> byVoice;
    for (const Record& record : records) {
        byVoice.emplace(record.voice, record.address);
    }
    return byVoice;
}

// The voices of the records that predicate accepts, in key order.
template <typename Predicate>
std::vector<const VoiceInfo*> voicesWhere(const std::vector<Record>& records, Predicate predicate) {
    std::vector<const VoiceInfo*> voices;
    for (const Record& record : records) {
        if (predicate(*record.voice)) {
            voices.push_back(record.voice);
        }
    }
    return voices;
}

// The addresses of a leaf's voices, in list order.
inline std::vector<Address> addressesIn(const Node& leaf,
                                        const std::map<const VoiceInfo*, Address>& byVoice) {
    std::vector<Address> addresses;
    for (const VoiceInfo* voice : leaf.voices) {
        addresses.push_back(byVoice.at(voice));
    }
    return addresses;
}

struct Folder {
    std::string path;
    const Node* node;
};

// Every folder below and including root, parents before children, entries in order.
inline std::vector<Folder> foldersOf(const std::string& rootName, const Node& root) {
    std::vector<Folder> folders{{rootName, &root}};
    for (std::size_t at = 0; at < folders.size(); ++at) {
        const Folder folder = folders[at];
        for (const DirEntry& entry : folder.node->children) {
            folders.push_back({folder.path + "/" + entry.name, entry.node});
        }
    }
    return folders;
}

// The folders of both trees, the normal voices' first.
inline std::vector<Folder> foldersOf(const std::string& normalName, const Node& normalRoot,
                                     const std::string& drumName, const Node& drumRoot) {
    std::vector<Folder> folders = foldersOf(normalName, normalRoot);
    const std::vector<Folder> drums = foldersOf(drumName, drumRoot);
    folders.insert(folders.end(), drums.begin(), drums.end());
    return folders;
}

inline const Node& folderAt(const std::vector<Folder>& folders, const std::string& path) {
    for (const Folder& folder : folders) {
        if (folder.path == path) {
            return *folder.node;
        }
    }
    throw std::out_of_range(path);
}

inline std::vector<std::string> entryNames(const Node& node) {
    std::vector<std::string> names;
    for (const DirEntry& entry : node.children) {
        names.push_back(entry.name);
    }
    return names;
}

// A voice's element list is not empty (fatal), holds no spare capacity, and numbers each element
// with its position. Call it in ASSERT_NO_FATAL_FAILURE.
inline void expectElementsAtTheirPositions(const VoiceInfo& voice) {
    ASSERT_FALSE(voice.elements.empty()) << voice.uvfPath;
    EXPECT_EQ(voice.elements.capacity(), voice.elements.size()) << voice.uvfPath;
    for (std::size_t position = 0; position < voice.elements.size(); ++position) {
        EXPECT_EQ(voice.elements[position].second, position) << voice.uvfPath;
    }
}

// Walking the folders meets every record once (fatal if the number of voices met differs), each
// voice in the folder its UVF path names; check(folder, voice) adds a model's own checks at each
// meeting. Call it in ASSERT_NO_FATAL_FAILURE.
template <typename Check>
void expectEveryRecordOnceInItsFolder(const std::vector<Folder>& folders,
                                      const std::vector<Record>& records, Check check) {
    std::map<const VoiceInfo*, std::size_t> visits;
    for (const Folder& folder : folders) {
        for (const VoiceInfo* voice : folder.node->voices) {
            ++visits[voice];
            EXPECT_EQ(voice->uvfPath, folder.path + "/" + voice->name + ".uvf");
            check(folder, *voice);
        }
    }
    ASSERT_EQ(visits.size(), records.size());
    for (const Record& record : records) {
        EXPECT_EQ(visits[record.voice], 1u) << record.voice->uvfPath;
    }
}

// Whether a voice name holds only ASCII letters, digits and " !&'+-_".
inline bool hasVoiceNameSignsOnly(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view(" !&'+-_").find(c) != std::string_view::npos;
    });
}

struct Shared {
    std::size_t groups = 0;   // entries with more than one member
    std::size_t members = 0;  // the members of those entries
};

// Of a map from a name or path to the voices (or keys) that bear it: which are shared.
template <typename Map>
Shared sharedOf(const Map& byName) {
    Shared shared;
    for (const auto& entry : byName) {
        if (entry.second.size() > 1) {
            ++shared.groups;
            shared.members += entry.second.size();
        }
    }
    return shared;
}

// The folder path of a voice's UVF path.
inline std::string folderOf(const VoiceInfo& voice) {
    return voice.uvfPath.substr(0, voice.uvfPath.rfind('/'));
}

}  // namespace Instrument::ModelSpec::PresetWalk
