// The Corvane2 preset voice list: its records and address table, its two folder trees, the four
// sets of voices (GM&QVZ, GM2, the keyboard's own and legacy voices, drum kits) and what the
// Corvane2 model answers from it. Every count is computed from the built objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "crateloom/instrument/model_spec.h"
#include "crateloom/instrument/registry.h"
#include "crateloom/instrument/tests/preset_labels.h"
#include "crateloom/instrument/tests/preset_list_walk.h"

namespace corvane2_presets {
namespace {

using namespace Instrument::ModelSpec;
using namespace Instrument::ModelSpec::PresetLabels;
using namespace Instrument::ModelSpec::PresetWalk;

using Key = Address;

std::string text(const Key& key) {
    return "(" + std::to_string(key.msb) + ", " + std::to_string(key.lsb) + ", " +
           std::to_string(key.program) + ")";
}

// The lookup takes bytes. Values from 128 to 255 arrive unchanged, which the tests for large
// numbers rely on, but 256 would wrap to 0, so test keys must stay at 255 or below.
const VoiceInfo* find(const Key& key) {
    return detail::getPresetVoiceInfo_Corvane2(std::uint8_t(key.msb), std::uint8_t(key.lsb),
                                               std::uint8_t(key.program));
}

// The table is collected on the first call and then shared by the whole run. The voice pointers in
// it are the ones the lookup returned, so tests can compare them by address with what the folder
// trees hold.
const std::vector<Record>& table() {
    static const std::vector<Record> records =
        PresetWalk::recordsOf(detail::getPresetVoiceInfo_Corvane2);
    return records;
}

// The four sets split the table without overlap. Where a test prints a set, it prints the number
// of its position here, 0 for GmQvz to 3 for Kit, because an enum class has no stream output of
// its own.
enum class Set { GmQvz, Gm2, Keyboard, Kit };

// The order of the tests decides the set. (0, 101, 112) and (64, 0, 0) are GmQvz, while (0, 104,
// 17) and (104, 51, 81) fall through to Keyboard. An MSB that is not named here would also count
// as Keyboard, so a separate test checks which MSBs occur at all.
Set setOf(const Key& key) {
    if (key.msb == 121) {
        return Set::Gm2;
    }
    if (key.msb >= 126) {
        return Set::Kit;
    }
    return key.msb == 64 || (key.msb == 0 && key.lsb <= 101) ? Set::GmQvz : Set::Keyboard;
}

// Returns copies in table order. The voice pointers in the copies still lead to the shared
// records, so a caller may drop the vector and keep a pointer.
std::vector<Record> recordsOf(Set set) {
    std::vector<Record> found;
    std::copy_if(table().begin(), table().end(), std::back_inserter(found),
                 [set](const Record& record) { return setOf(record.address) == set; });
    return found;
}

// "0-7, 11-12" -> 0, 1, ..., 7, 11, 12.
std::vector<int> programs(std::string_view list) {
    // Takes one comma-separated item per round. For "0-7, 11-12" the first round reads "0-7" and
    // leaves " 11-12", and the second drops the blank and reads 11 to 12. Long lists in bankTable
    // are split over adjacent literals that each end in a comma and a blank, so the joined text
    // still reads as one list.
    std::vector<int> found;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view part = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        while (part.starts_with(' ')) {
            part.remove_prefix(1);
        }
        const std::size_t dash = part.find('-');
        // Without a dash, find gives npos and substr(0, npos) is the whole item, so "16" becomes
        // the range 16 to 16. An item with no digits makes stoi throw, which stops the test
        // instead of yielding a wrong key.
        const int low = std::stoi(std::string(part.substr(0, dash)));
        const int high =
            dash == std::string_view::npos ? low : std::stoi(std::string(part.substr(dash + 1)));
        for (int program = low; program <= high; ++program) {
            found.push_back(program);
        }
    }
    return found;
}

bool isFullRange(const KeyRange& range) {
    return range.low == 0 && range.high == 127;
}

// One element short of the full keyboard is enough. The voice at (0, 0, 109) has C-2:G8 and C-2:A2
// and counts as narrow, although its first element covers every key by itself.
bool isNarrow(const VoiceInfo& voice) {
    const std::vector<KeyRange> ranges = rangesOf(voice);
    return std::any_of(ranges.begin(), ranges.end(),
                       [](const KeyRange& r) { return !isFullRange(r); });
}

// Maps a number of elements to the number of records that have it. Since tests compare the whole
// map, a record with an unlisted number of elements fails them as surely as a wrong count does.
std::map<std::size_t, int> elementHistogram(const std::vector<Record>& records) {
    std::map<std::size_t, int> histogram;
    for (const Record& record : records) {
        ++histogram[record.voice->elements.size()];
    }
    return histogram;
}

// Lists the folders of both trees under the root names given here. The list is built anew on each
// call, but its entries point at the nodes of the trees, so nodes from different calls can be
// compared by address.
std::vector<Folder> allFolders() {
    return foldersOf("NormalVoice", *detail::getPresetNormalTreeRoot_Corvane2(), "DrumVoice",
                     *detail::getPresetDrumTreeRoot_Corvane2());
}

// The folder list is a temporary that is gone when this returns. The reference therefore has to be
// to a node of the tree and not to an entry of that list.
const Node& folderAt(const std::string& path) {
    return PresetWalk::folderAt(allFolders(), path);
}

// The way back from a voice to its key. It works because no two keys share a voice object, which
// LookupsAreExactAndStable checks; with a shared object the map could hold just one of the keys,
// and folder listings would show a wrong address.
const std::map<const VoiceInfo*, Key>& keysByVoice() {
    static const std::map<const VoiceInfo*, Key> byVoice = addressesByVoice(table());
    return byVoice;
}

// Gives the keys of a folder's voices in the order in which the folder lists them, which often
// differs from key order. Tests of display order must therefore not sort the result.
std::vector<Key> keysIn(const std::string& path) {
    return addressesIn(folderAt(path), keysByVoice());
}

// The order carries meaning twice: it is the expected order of the entries in both general-MIDI
// folders, and program / 8 is used as an index into it. Program 39 gives index 4, "Bass", and the
// sixteen names cover programs 0 to 127.
const std::vector<std::string> families{
    "Piano",        "ChromaticPerc", "Organ",      "Guitar",     "Bass",       "Strings",
    "Ensemble",     "Brass",         "Reed",       "Pipe",       "Synth.Lead", "Synth.Pad",
    "Synth.Effect", "Ethnic",        "Percussive", "SoundEffect"};
// These names stand in the same order directly under the normal root and under its Legacy folder.
// LeafCounts pairs its numbers with them by position, so a change of order here needs the same
// change there.
const std::vector<std::string> categories{"Piano", "E.Piano",    "Organ", "Accordion", "Strings",
                                          "Brass", "Woodwind",   "Choir", "A.Guitar",  "E.Guitar",
                                          "Bass",  "Percussion", "Pad",   "Synth"};

// ---- Records and address table ----

TEST(Corvane2PresetRecords, CountsPerSet) {
    // The four expected record counts below add up to this total, 479 + 256 + 1031 + 48 = 1814, so
    // every record is counted in one set.
    EXPECT_EQ(table().size(), 1814u);
    struct Expected {
        Set set;
        std::size_t records;
        std::size_t elements;
    };
    for (const Expected& expected :
         {Expected{Set::GmQvz, 479, 867}, Expected{Set::Gm2, 256, 392},
          Expected{Set::Keyboard, 1031, 3055}, Expected{Set::Kit, 48, 3305}}) {
        const std::vector<Record> records = recordsOf(expected.set);
        std::size_t elements = 0;
        for (const Record& record : records) {
            elements += record.voice->elements.size();
        }
        EXPECT_EQ(records.size(), expected.records) << int(expected.set);
        EXPECT_EQ(elements, expected.elements) << int(expected.set);
    }
    // Taking the first and last entries as the smallest and largest keys presumes ascending order,
    // which the comparison with the bank tables checks for the whole list.
    EXPECT_EQ(table().front().address, (Key{0, 0, 1}));
    EXPECT_EQ(table().back().address, (Key{127, 0, 116}));
}

// One bank and its programs in the list form that programs() reads. The view points at a string
// literal, which lives as long as the program, so rows can be copied freely.
struct BankRow {
    int msb;
    int lsb;
    std::string_view programs;
};

// Every bank that holds a record, with its programs; no other key is stored.
const std::vector<BankRow> bankTable{
    // GM&QVZ
    {0, 0, "1-127"},
    {0, 1, "0-7, 11-12"},
    {0, 3, "48-49, 52"},
    {0, 6, "39, 60, 80-81"},
    {0, 8, "40, 44, 48-49, 80-81, 102"},
    {0, 12, "39, 62, 98"},
    {0, 14, "98, 102"},
    {0, 16, "24-25, 52, 56, 58, 87, 89"},
    {0, 17, "56, 89"},
    {0, 18, "0, 4, 26, 33, 38-39, 57, 63, 80-81, 89, 98-99"},
    {0, 19, "39, 80-81, 99"},
    {0, 20, "38, 62, 81, 95"},
    {0, 24, "17, 38, 48, 62, 81, 85"},
    {0, 25, "6, 24, 81"},
    {0, 27, "7, 33, 36, 50, 62, 95, 97"},
    {0, 28, "34, 105"},
    {0, 32, "2, 4-5, 16-17, 19, 21-22, 26-27, 35-36, 39, 52, 56, 60, 62, 104"},
    {0, 33, "5, 16-17, 35"},
    {0, 34, "5, 16, 35"},
    {0, 35, "6, 15-16, 19, 25, 38, 48, 55, 61, 86, 98, 104"},
    {0, 36, "16"},
    {0, 37, "16-17, 60"},
    {0, 38, "16"},
    {0, 40,
     "0, 2, 4-5, 16, 19-20, 25, 28, 30, 32-33, 38-39, 44, 46, 48-49, 52, 54, 61, 63, 65-66, 81, "
     "98-99"},
    {0, 41, "0, 2, 5, 25, 28, 30, 39, 48-49, 54, 61, 63, 66, 81, 98"},
    {0, 42, "5, 48, 61, 98"},
    {0, 43, "24, 28-29, 33, 37, 65"},
    {0, 45, "4-5, 11, 28, 32-33, 48, 62-63, 81, 96"},
    {0, 64,
     "4, 7, 10, 12, 16, 18-19, 23, 38-39, 49-50, 54-55, 62-63, 66, 80, 83-85, 87-93, 95-103, 111, "
     "117-118"},
    {0, 65,
     "7, 16, 18-19, 31, 33, 38, 49-50, 80, 82, 84, 87, 89-90, 92-93, 96, 98-99, 101-102, 117-118"},
    {0, 66, "16, 18, 31, 38, 80, 90-91, 95-96, 98-99, 101-102, 117"},
    {0, 67, "16, 90-91, 98-99, 101-102"},
    {0, 68, "98, 101-102"},
    {0, 69, "98, 102"},
    {0, 70, "98, 101"},
    {0, 71, "98, 101"},
    {0, 72, "98"},
    {0, 96, "14-15, 24-25, 35, 38, 81, 100-101, 104-105, 107, 111-112, 115-116"},
    {0, 97, "12, 14-15, 35, 104-105, 107, 111-112, 114"},
    {0, 98, "12, 105, 112, 114"},
    {0, 99, "112"},
    {0, 100, "112"},
    {0, 101, "112"},
    {64, 0, "0, 1, 3, 16, 32-37, 48-50, 54, 55, 64-70, 80-90, 96-100, 112-115"},
    // The keyboard's own and legacy voices
    {0, 104, "17, 81, 101"},
    {0, 105, "17, 61, 81, 101"},
    {0, 106, "17, 61, 81, 101"},
    {0, 107, "17, 27, 81, 101"},
    {0, 108, "17, 27, 61, 66, 81, 101"},
    {0, 109, "17, 27, 61, 66, 81, 101"},
    {0, 110, "17, 27, 61, 66, 101"},
    {0, 111, "16-18, 27, 61, 66"},
    {0, 112,
     "1-23, 25, 27-30, 32-75, 77-81, 83, 84, 86, 87, 89-92, 94, 95, 97-99, 101, 104-110, 114"},
    {0, 113,
     "0, 2-7, 11, 16-19, 21-23, 25-30, 33-38, 40, 44-46, 48-51, 53, 54, 56-64, 66, 68, 73, 75, 80, "
     "81, "
     "83, 84, 86-91, 94, 95, 97-99, 101"},
    {0, 114,
     "0, 2-5, 7, 11, 16-19, 21-23, 25, 27-30, 32-34, 38, 39, 48, 49, 52, 57-63, 65, 71, 73, 80, "
     "81, 83, "
     "84, 87-90, 93-95, 98, 99, 101"},
    {0, 115,
     "0, 3-5, 7, 16-19, 21, 23-30, 33, 38, 39, 48, 49, 52, 56, 57, 60-63, 66, 71, 73, 80, 81, 84, "
     "88-90, 93-95, 101"},
    {0, 116,
     "4, 5, 16-18, 21, 24-30, 38, 39, 48, 49, 52, 56, 57, 60-63, 66, 73, 80, 81, 84, 88-90, 94, "
     "95, 101"},
    {0, 117,
     "4, 5, 16, 18, 21, 24-30, 38, 39, 48, 49, 52, 57, 60-62, 66, 80, 81, 84, 88, 89, 95, 101"},
    {0, 118,
     "4, 5, 16-18, 21, 24-28, 38, 39, 48, 49, 52, 57, 60-62, 66, 80, 81, 84, 88, 89, 95, 101"},
    {0, 119, "4, 5, 16-18, 21, 24-26, 28, 38, 39, 48, 49, 56, 60-62, 66, 80, 81, 84, 87-89, 95"},
    {0, 120, "4, 5, 16, 17, 21, 25, 27, 30, 39, 48, 49, 56, 60-62, 66, 80, 81, 89, 122"},
    {0, 121, "16, 21, 27, 39, 48, 49, 56, 61, 62, 66, 80, 81, 88, 89"},
    {0, 122, "16, 17, 21, 27, 39, 49, 56, 61, 66, 80, 81, 88, 89"},
    {0, 123, "5, 16, 17, 21, 27, 48, 49, 56, 61, 66, 80, 81, 88, 89"},
    {0, 124, "5, 16, 17, 27, 49, 61, 66, 80, 81, 88, 89"},
    {0, 125, "16, 17, 27, 61, 66, 80, 81, 88, 89"},
    {0, 126, "17, 18, 27, 61, 66, 80, 81, 88, 89"},
    {0, 127, "16-18, 61, 66, 80, 81"},
    {104, 0,
     "2-5, 9, 12, 13, 15-19, 21, 26-28, 32, 34, 36, 38, 39, 44, 46, 50, 51, 54, 57-62, 65, 67, 68, "
     "70, "
     "71, 73, 80, 81, 83-85, 87-95, 97, 99-101, 103-106, 122, 125-127"},
    {104, 1,
     "0, 2, 5, 11, 15, 17-19, 26, 32-34, 38, 39, 44, 46, 50, 51, 54, 57, 61, 62, 68, 73, 81, 83, "
     "84, "
     "87-90, 94, 95, 97, 99, 101, 104, 122, 126"},
    {104, 2,
     "0, 5, 18, 19, 21, 30, 32-34, 38, 39, 41-43, 46, 50, 51, 57, 61, 62, 68, 71, 73, 81, 83, 84, "
     "86-90, "
     "94, 95, 97, 99, 101"},
    {104, 3,
     "0, 5, 18, 19, 21, 33, 34, 38, 39, 50, 51, 56, 57, 60-62, 80, 81, 83, 87-91, 94, 95, 99, 101"},
    {104, 4,
     "0, 19, 23, 27, 33, 34, 38-40, 49-52, 56, 57, 60-62, 80, 81, 83, 84, 87-91, 94, 95, 99, 101"},
    {104, 5, "0, 17, 19, 23, 27, 33, 38, 39, 49, 51, 61, 62, 80, 81, 83, 84, 87-90, 94, 101"},
    {104, 6, "17, 19, 21, 27, 38, 39, 48, 49, 51, 62, 81, 83, 84, 87-89, 94, 101"},
    {104, 7, "17, 19, 27, 38, 39, 51, 52, 81, 83, 84, 87, 88, 101"},
    {104, 8, "4, 16, 27, 38, 52, 53, 81, 83, 84, 87, 88, 101"},
    {104, 9, "16, 25, 38, 50-52, 61, 62, 81, 83, 84, 87, 88, 101"},
    {104, 10, "4, 5, 16, 25, 38, 50, 52, 60-62, 81, 83, 84, 88-90, 101"},
    {104, 11, "4, 5, 25, 38, 60, 61, 81, 83, 84, 88-90, 101"},
    {104, 12, "4, 5, 25, 38, 52, 53, 60, 81, 83, 84, 88, 90"},
    {104, 13, "4, 25, 38, 51-53, 60, 61, 81, 83, 88, 90, 95"},
    {104, 14, "38, 50, 81, 83, 84, 88, 90, 95"},
    {104, 15, "4, 38, 50, 52, 53, 81, 83, 84, 88, 90, 95"},
    {104, 16, "4, 18, 50, 53, 80, 81, 83, 84, 88, 90"},
    {104, 17, "18, 38, 53, 80, 81, 83, 84, 88, 90"},
    {104, 18, "38, 80, 84, 87, 88, 90"},
    {104, 19, "18, 24, 25, 38, 80, 84, 87, 88, 90"},
    {104, 20, "18, 24, 38, 48, 80, 81, 84, 87, 88, 90"},
    {104, 21, "18, 38, 80, 87, 88, 90"},
    {104, 22, "18, 38, 80, 87, 88, 90"},
    {104, 23, "18, 38, 39, 80, 87, 90"},
    {104, 24, "18, 38, 39, 80, 87, 88, 90"},
    {104, 25, "18, 21, 27, 38, 39, 80, 87, 88, 90"},
    {104, 26, "18, 38, 39, 80, 87, 88"},
    {104, 27, "17, 21, 38, 39, 80, 87, 88"},
    {104, 28, "17, 18, 21, 38, 39, 80, 87, 88"},
    {104, 29, "17, 18, 38, 39, 80, 87, 88"},
    {104, 30, "17, 18, 38, 39, 80"},
    {104, 31, "17, 18, 38, 39, 80"},
    {104, 32, "16-18, 38, 39, 80"},
    {104, 33, "16-18, 38, 39, 80"},
    {104, 34, "16-18, 38, 39, 80"},
    {104, 35, "16, 18, 80, 90"},
    {104, 36, "18, 80"},
    {104, 37, "18, 87, 88"},
    {104, 38, "18, 87"},
    {104, 39, "87"},
    {104, 40, "81, 87"},
    {104, 41, "81, 87"},
    {104, 42, "81, 87"},
    {104, 43, "81, 87"},
    {104, 44, "81, 87"},
    {104, 45, "81, 87"},
    {104, 46, "81"},
    {104, 47, "81, 87"},
    {104, 48, "81, 87"},
    {104, 49, "81, 87"},
    {104, 50, "81, 87"},
    {104, 51, "81"},
    // GM2
    {121, 0, "0-127"},
    {121, 1,
     "0-7, 11-12, 14, 16-17, 19-21, 24-31, 33, 38-40, 46, 48, 50, 52-57, 59-63, 80-81, 84, 87, 89, "
     "91, 98, "
     "102, 104, 107, 115-118, 120-127"},
    {121, 2,
     "0, 4-6, 14, 16-17, 19, 24-25, 27-28, 30, 38-39, 48, 55, 57, 62-63, 80-81, 102, 118, 120, "
     "122-127"},
    {121, 3, "4-6, 16, 24-25, 28, 38-39, 55, 62, 81, 122-127"},
    {121, 4, "5, 38, 81, 122, 124-126"},
    {121, 5, "122, 124-126"},
    {121, 6, "125"},
    {121, 7, "125"},
    {121, 8, "125"},
    {121, 9, "125"},
    // Drum kits
    {126, 0, "8, 20, 21, 33, 35, 40, 43, 44, 46, 49, 67, 106, 109, 110"},
    {127, 0, "0, 1, 4, 8, 16, 24, 25, 27, 32, 40, 41, 48, 56-61, 66-72, 86-91, 114-116"},
};

// Expands the rows to single keys and compares them one by one with the table. Because both sides
// are vectors and not sets, a key that is absent, extra, stored twice or out of order makes the
// test fail.
TEST(Corvane2PresetRecords, StoredKeysAreThoseOfTheBankTables) {
    std::vector<Key> expected;
    for (const BankRow& row : bankTable) {
        for (int program : programs(row.programs)) {
            expected.push_back({row.msb, row.lsb, program});
        }
    }
    // The rows are grouped by set, with MSB 64 ahead of the banks (0, 104) and up, so the expected
    // keys must be sorted first. The stored keys are deliberately left as they come, which makes
    // their ascending order part of the check.
    std::sort(expected.begin(), expected.end());
    std::vector<Key> stored;
    for (const Record& record : table()) {
        stored.push_back(record.address);
    }
    EXPECT_EQ(stored, expected);
}

TEST(Corvane2PresetRecords, SetsFollowOneAnotherInKeyOrder) {
    // First and last position, counted from 1 in ascending key order, of the records of a kind.
    auto span = [](auto isOfKind) {
        // Zero means that nothing has been found yet, which is why positions count from 1. The
        // pair holds only the two ends, so it is the record counts that show whether a block has
        // strangers inside.
        std::pair<std::size_t, std::size_t> found{0, 0};
        for (std::size_t at = 0; at < table().size(); ++at) {
            if (isOfKind(table()[at].address)) {
                found.first = found.first ? found.first : at + 1;
                found.second = at + 1;
            }
        }
        return found;
    };
    using Span = std::pair<std::size_t, std::size_t>;
    // 437 records here and the 42 at 950 to 991 make the 479 of GmQvz. The keyboard's own records
    // lie in two blocks around MSB 64, at 438 to 949 and 992 to 1510, 512 + 519 = 1031, so that
    // set has no single span to check.
    EXPECT_EQ(span([](const Key& k) { return k.msb == 0 && k.lsb <= 101; }), (Span{1, 437}));
    EXPECT_EQ(span([](const Key& k) { return k.msb == 64; }), (Span{950, 991}));
    EXPECT_EQ(span([](const Key& k) { return k.msb == 121; }), (Span{1511, 1766}));
    EXPECT_EQ(span([](const Key& k) { return k.msb >= 126; }), (Span{1767, 1814}));
    EXPECT_EQ(table()[436].address, (Key{0, 101, 112}));
    EXPECT_EQ(table()[437].address, (Key{0, 104, 17}));
}

TEST(Corvane2PresetRecords, LookupsAreExactAndStable) {
    // Looking a key up again must give the very same object, not an equal copy, since the trees
    // and the reverse map identify voices by address.
    for (const Record& record : table()) {
        EXPECT_EQ(find(record.address), record.voice);
    }
    // Numbers above 127 enter the key unchanged and find nothing.
    for (int msb : {0, 64, 104, 121, 126, 127, 128, 200, 255}) {
        for (int lsb : {0, 128, 255}) {
            for (int program : {128, 129, 255}) {
                // A lookup that kept only seven bits would turn (0, 0, 129) into (0, 0, 1) and
                // find a piano. The mix of MSBs with LSB and program above 127 exposes such
                // folding in each part of the key.
                EXPECT_EQ(find({msb, lsb, program}), nullptr) << text({msb, lsb, program});
            }
        }
    }
    EXPECT_EQ(find({128, 0, 0}), nullptr);
    // Folded to seven bits, this key would be the stored (0, 0, 1). The key before it would fold
    // to (0, 0, 0), which is absent anyway, so this one is the sharper probe.
    EXPECT_EQ(find({128, 0, 1}), nullptr);
    EXPECT_EQ(find({255, 255, 255}), nullptr);
    std::set<const VoiceInfo*> distinct;
    for (const Record& record : table()) {
        // insert reports false for a pointer it already holds, so this fails as soon as two keys
        // lead to one object. keysByVoice depends on that not happening.
        EXPECT_TRUE(distinct.insert(record.voice).second);
    }
}

// A key that must not be found, with the reason it was picked. The reason is printed on failure
// and has no part in the check.
struct AbsentCase {
    const char* why;
    Key key;
};

class Corvane2AbsentKeys : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(Corvane2AbsentKeys, YieldNoRecord) {
    EXPECT_EQ(find(GetParam().key), nullptr) << GetParam().why;
}

// Most keys sit right beside stored ones, where a wrong search bound would show. (104, 46, 87)
// lies between the stored (104, 45, 87) and (104, 47, 87), and (0, 112, 0) is absent although (0,
// 113, 0) exists. No name generator is passed, so the test framework numbers the cases.
INSTANTIATE_TEST_SUITE_P(
    Corvane2PresetRecords, Corvane2AbsentKeys,
    ::testing::Values(
        AbsentCase{"below the smallest key", {0, 0, 0}},
        AbsentCase{"LSB 2 holds nothing", {0, 2, 0}}, AbsentCase{"LSB 102", {0, 102, 5}},
        AbsentCase{"LSB 103", {0, 103, 127}}, AbsentCase{"MSB 64 program 2", {64, 0, 2}},
        AbsentCase{"MSB 64 program 116", {64, 0, 116}},
        AbsentCase{"MSB 64 program 127", {64, 0, 127}}, AbsentCase{"MSB 64 LSB 1", {64, 1, 0}},
        AbsentCase{"GM2 LSB 10", {121, 10, 0}}, AbsentCase{"GM2 LSB 6 program 124", {121, 6, 124}},
        AbsentCase{"GM2 LSB 9 program 126", {121, 9, 126}},
        AbsentCase{"GM2 LSB 1 program 8", {121, 1, 8}},
        AbsentCase{"keyboard LSB 104 program 0", {0, 104, 0}},
        AbsentCase{"LSB 112 starts at 1", {0, 112, 0}},
        AbsentCase{"MSB 104 LSB 0 program 0", {104, 0, 0}},
        AbsentCase{"MSB 104 LSB 0 program 1", {104, 0, 1}}, AbsentCase{"program 31", {0, 112, 31}},
        AbsentCase{"MSB 104 LSB 51 program 82", {104, 51, 82}},
        AbsentCase{"MSB 104 LSB 51 program 127", {104, 51, 127}},
        AbsentCase{"MSB 104 LSB 52", {104, 52, 81}},
        AbsentCase{"hole (104, 46, 87)", {104, 46, 87}},
        AbsentCase{"hole (104, 39, 81)", {104, 39, 81}},
        AbsentCase{"kit bank program 0", {126, 0, 0}},
        AbsentCase{"kit bank program 9", {126, 0, 9}},
        AbsentCase{"kit bank program 2", {127, 0, 2}},
        AbsentCase{"after the last kit", {127, 0, 117}}, AbsentCase{"kit bank LSB 1", {126, 1, 8}},
        AbsentCase{"largest 7-bit key", {127, 127, 127}},
        AbsentCase{"not folded back", {128, 0, 0}}));

TEST(Corvane2PresetRecords, EveryProgram31AndKeyOutsideTheBanksIsEmpty) {
    for (const Record& record : table()) {
        // The rule holds for the keyboard's set alone: general-MIDI banks do store program 31, for
        // example at (0, 65, 31).
        if (setOf(record.address) == Set::Keyboard) {
            EXPECT_NE(record.address.program, 31) << text(record.address);
        }
        // setOf files an unexpected MSB under Keyboard or Kit without complaint. This check keeps
        // a stray bank from being counted there unnoticed.
        EXPECT_TRUE((std::set<int>{0, 64, 104, 121, 126, 127}).contains(record.address.msb))
            << text(record.address);
    }
}

// ---- Quoted records ----

// An empty name or path, or no element count, leaves that field unchecked.
struct QuotedCase {
    // The key also becomes part of the test's name, so it may appear in only one case of the list.
    Key key;
    std::string_view name;
    std::string_view path;
    // Zero can stand for "not checked" because every stored voice has at least one element, which
    // the label grammar test asserts.
    std::size_t elements;
    // The index counts from 0 while the number printed in a normal voice's label counts from 1:
    // index 5 goes with "Element #006". Drum labels carry a note name and no number.
    std::vector<std::pair<std::size_t, std::string_view>> labels;  // (index, label)
};

class Corvane2QuotedRecords : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(Corvane2QuotedRecords, AreStoredAsQuoted) {
    const QuotedCase& c = GetParam();
    const VoiceInfo* voice = find(c.key);
    // This has to be a fatal check, since the lines below go through the pointer.
    ASSERT_NE(voice, nullptr) << text(c.key);
    if (!c.name.empty()) {
        EXPECT_EQ(voice->name, c.name);
    }
    if (!c.path.empty()) {
        EXPECT_EQ(voice->uvfPath, c.path);
    }
    if (c.elements != 0) {
        EXPECT_EQ(voice->elements.size(), c.elements) << text(c.key);
    }
    for (const auto& [index, label] : c.labels) {
        // Fatal as well, because a position past the end of the vector must not be read by the two
        // checks that follow.
        ASSERT_LT(index, voice->elements.size()) << text(c.key);
        EXPECT_EQ(voice->elements[index].first, label) << text(c.key);
        // Besides its label, each element stores its own position, counted from 0. It has to match
        // even where the key ranges are not in rising order.
        EXPECT_EQ(voice->elements[index].second, index) << text(c.key);
    }
}

// The cases favour what a name alone cannot settle. "BrightPiano" is found in three folders,
// "Rain" in two folders of GM2, and "AlpBass" and "BrassCombo" both stand under Brass. Others
// quote the elements that are out of range order, such as (0, 0, 46), whose fourth element fills
// the gap between the first two.
INSTANTIATE_TEST_SUITE_P(
    Corvane2PresetRecords, Corvane2QuotedRecords,
    ::testing::Values(
        QuotedCase{{0, 0, 1},
                   "BrightPiano",
                   "NormalVoice/GM&QVZ/Piano/BrightPiano.uvf",
                   1,
                   {{0, "Element #001[C-2:G8]"}}},
        QuotedCase{{0, 112, 1}, "BrightPiano", "NormalVoice/Legacy/Piano/BrightPiano.uvf", 2, {}},
        QuotedCase{{121, 0, 1}, "BrightPiano", "NormalVoice/GM2/Piano/BrightPiano.uvf", 1, {}},
        QuotedCase{
            {0, 1, 0}, "GrandPiano KSP", "NormalVoice/GM&QVZ/Piano/GrandPiano KSP.uvf", 0, {}},
        QuotedCase{
            {0, 18, 38}, "SynthBass1 Dark", "NormalVoice/GM&QVZ/Bass/SynthBass1 Dark.uvf", 0, {}},
        QuotedCase{
            {0, 40, 16}, "16+2'2_3Organ", "NormalVoice/GM&QVZ/Organ/16+2'2_3Organ.uvf", 0, {}},
        QuotedCase{
            {64, 0, 0}, "CuttingNoise1", "NormalVoice/GM&QVZ/SoundEffect/CuttingNoise1.uvf", 0, {}},
        QuotedCase{
            {0, 101, 112}, "AsianBells", "NormalVoice/GM&QVZ/Percussive/AsianBells.uvf", 0, {}},
        QuotedCase{{0, 0, 48}, "Strings1", "NormalVoice/GM&QVZ/Ensemble/Strings1.uvf", 5, {}},
        QuotedCase{{0, 0, 49}, "Strings2", "NormalVoice/GM&QVZ/Ensemble/Strings2.uvf", 5, {}},
        QuotedCase{{0, 65, 49}, "Strings3", "NormalVoice/GM&QVZ/Ensemble/Strings3.uvf", 0, {}},
        QuotedCase{{0, 35, 19}, "ChurchOrgan2", "NormalVoice/GM&QVZ/Organ/ChurchOrgan2.uvf", 0, {}},
        QuotedCase{{0, 32, 19},
                   "ChurchOrgan3",
                   "NormalVoice/GM&QVZ/Organ/ChurchOrgan3.uvf",
                   2,
                   {{0, "Element #001[C-2:C#6]"}, {1, "Element #002[C-2:G8]"}}},
        QuotedCase{
            {0, 0, 123}, "BirdTweet1", "NormalVoice/GM&QVZ/SoundEffect/BirdTweet1.uvf", 0, {}},
        QuotedCase{
            {64, 0, 50}, "BirdTweet2", "NormalVoice/GM&QVZ/SoundEffect/BirdTweet2.uvf", 0, {}},
        QuotedCase{{0, 0, 124},
                   "TelephoneRing1",
                   "NormalVoice/GM&QVZ/SoundEffect/TelephoneRing1.uvf",
                   0,
                   {}},
        QuotedCase{{64, 0, 70},
                   "TelephoneRing2",
                   "NormalVoice/GM&QVZ/SoundEffect/TelephoneRing2.uvf",
                   0,
                   {}},
        QuotedCase{
            {0, 1, 6}, "Harpsichord KSP", "NormalVoice/GM&QVZ/Piano/Harpsichord KSP.uvf", 0, {}},
        QuotedCase{{0, 0, 6}, "Harpsichord1", "NormalVoice/GM&QVZ/Piano/Harpsichord1.uvf", 0, {}},
        QuotedCase{{0, 0, 46},
                   "",
                   "",
                   4,
                   {{0, "Element #001[C-2:B2]"},
                    {1, "Element #002[E3:D#4]"},
                    {2, "Element #003[E4:G8]"},
                    {3, "Element #004[C3:D#3]"}}},
        QuotedCase{
            {0, 64, 66}, "", "", 2, {{0, "Element #001[C-2:C5]"}, {1, "Element #002[C#5:G8]"}}},
        QuotedCase{
            {0, 0, 5}, "", "", 6, {{0, "Element #001[C-2:G8]"}, {5, "Element #006[C-2:G8]"}}},
        QuotedCase{
            {0, 0, 116}, "", "", 6, {{0, "Element #001[C-2:F2]"}, {5, "Element #006[F#2:G8]"}}},
        QuotedCase{{0, 65, 82}, "", "", 2, {{1, "Element #002[A-1:C6]"}}},
        QuotedCase{{121, 0, 0},
                   "GrandPiano",
                   "NormalVoice/GM2/Piano/GrandPiano.uvf",
                   3,
                   {{0, "Element #001[C-2:G8]"},
                    {1, "Element #002[C-2:G8]"},
                    {2, "Element #003[C-2:G8]"}}},
        QuotedCase{
            {121, 1, 0}, "GrandPiano Wide", "NormalVoice/GM2/Piano/GrandPiano Wide.uvf", 0, {}},
        QuotedCase{
            {121, 2, 6}, "Harpsichord Wide", "NormalVoice/GM2/Piano/Harpsichord Wide.uvf", 0, {}},
        QuotedCase{{121, 0, 87}, "Bass&Lead", "NormalVoice/GM2/Synth.Lead/Bass&Lead.uvf", 0, {}},
        QuotedCase{{121, 0, 96}, "Rain", "NormalVoice/GM2/Synth.Effect/Rain.uvf", 0, {}},
        QuotedCase{{121, 1, 122}, "Rain", "NormalVoice/GM2/SoundEffect/Rain.uvf", 0, {}},
        QuotedCase{{121, 0, 16}, "DrawbarOrgan1", "NormalVoice/GM2/Organ/DrawbarOrgan1.uvf", 0, {}},
        QuotedCase{{121, 3, 16}, "DrawbarOrgan2", "NormalVoice/GM2/Organ/DrawbarOrgan2.uvf", 0, {}},
        QuotedCase{{121, 0, 36}, "SlapBass1", "NormalVoice/GM2/Bass/SlapBass1.uvf", 0, {}},
        QuotedCase{{121, 0, 37}, "SlapBass2", "NormalVoice/GM2/Bass/SlapBass2.uvf", 0, {}},
        QuotedCase{{121, 1, 63}, "SynthBrass4", "NormalVoice/GM2/Brass/SynthBrass4.uvf", 0, {}},
        QuotedCase{{121, 0, 30}, "Distortion", "NormalVoice/GM2/Guitar/Distortion.uvf", 0, {}},
        QuotedCase{{0, 0, 30},
                   "DistortionGuitar",
                   "NormalVoice/GM&QVZ/Guitar/DistortionGuitar.uvf",
                   0,
                   {}},
        QuotedCase{{121, 0, 56}, "Trumpet", "NormalVoice/GM2/Brass/Trumpet.uvf", 0, {}},
        QuotedCase{{0, 0, 56}, "Trumpet1", "NormalVoice/GM&QVZ/Brass/Trumpet1.uvf", 0, {}},
        QuotedCase{{121, 0, 21}, "Accordion1", "NormalVoice/GM2/Organ/Accordion1.uvf", 0, {}},
        QuotedCase{{0, 0, 21}, "Accordion", "NormalVoice/GM&QVZ/Organ/Accordion.uvf", 0, {}},
        QuotedCase{
            {121, 9, 125}, "", "", 2, {{0, "Element #001[C-2:G8]"}, {1, "Element #002[C-2:G8]"}}},
        QuotedCase{
            {121, 0, 58}, "", "", 2, {{0, "Element #001[C-2:C7]"}, {1, "Element #002[C#7:G8]"}}},
        QuotedCase{
            {121, 0, 109}, "", "", 2, {{0, "Element #001[C-2:G8]"}, {1, "Element #002[C-2:A2]"}}},
        QuotedCase{
            {121, 0, 117}, "", "", 2, {{0, "Element #001[C-2:C#8]"}, {1, "Element #002[E7:G8]"}}},
        QuotedCase{{121, 0, 5}, "", "", 6, {}},
        QuotedCase{{0, 117, 62},
                   "PopBrass",
                   "NormalVoice/Legacy/Brass/PopBrass.uvf",
                   2,
                   {{0, "Element #001[C-2:G8]"}, {1, "Element #002[C-2:G8]"}}},
        QuotedCase{{0, 118, 61},
                   "PopBrass",
                   "NormalVoice/Legacy/Brass/PopBrass.uvf",
                   4,
                   {{3, "Element #004[C-2:G8]"}}},
        QuotedCase{{0, 112, 37}, "FunkBass", "NormalVoice/Bass/FunkBass.uvf", 0, {}},
        QuotedCase{{0, 121, 39}, "FunkBass", "NormalVoice/Legacy/Bass/FunkBass.uvf", 0, {}},
        QuotedCase{{104, 51, 81},
                   "80sUnisonPoly",
                   "NormalVoice/Synth/80sUnisonPoly.uvf",
                   2,
                   {{0, "Element #001[C-2:D8]"}, {1, "Element #002[D#7:G8]"}}},
        QuotedCase{{104, 0, 122},
                   "SeaShore",
                   "NormalVoice/Legacy_DrumKit/SeaShore.uvf",
                   2,
                   {{0, "Element #001[C-2:B6]"}, {1, "Element #002[C7:G8]"}}},
        QuotedCase{{0, 120, 122},
                   "",
                   "",
                   7,
                   {{0, "Element #001[C-2:B2]"},
                    {1, "Element #002[C6:G8]"},
                    {2, "Element #003[C3:B3]"},
                    {3, "Element #004[C3:B3]"},
                    {4, "Element #005[C4:B4]"},
                    {5, "Element #006[C4:B4]"},
                    {6, "Element #007[C5:B5]"}}},
        QuotedCase{
            {104, 19, 18}, "", "", 2, {{0, "Element #001[C#-2:G8]"}, {1, "Element #002[C-2:C-1]"}}},
        QuotedCase{
            {104, 3, 39}, "", "", 2, {{0, "Element #001[C-2:F#8]"}, {1, "Element #002[G7:G8]"}}},
        QuotedCase{{0, 116, 52},
                   "",
                   "",
                   6,
                   {{0, "Element #001[C-2:B5]"},
                    {1, "Element #002[C-2:B5]"},
                    {2, "Element #003[C-2:G8]"},
                    {3, "Element #004[C-2:G8]"},
                    {4, "Element #005[C#5:G8]"},
                    {5, "Element #006[C#5:G8]"}}},
        QuotedCase{
            {104, 16, 53}, "", "", 4, {{0, "Element #001[C-2:A#3]"}, {2, "Element #003[C-2:A3]"}}},
        QuotedCase{
            {104, 1, 61}, "", "", 4, {{2, "Element #003[C-2:A1]"}, {3, "Element #004[C-2:A#1]"}}},
        QuotedCase{
            {0, 118, 18}, "", "", 2, {{0, "Element #001[C-2:F#8]"}, {1, "Element #002[C-2:G8]"}}},
        QuotedCase{
            {0, 121, 21}, "", "", 2, {{0, "Element #001[C-2:B1]"}, {1, "Element #002[C2:G8]"}}},
        QuotedCase{
            {0, 115, 56}, "", "", 2, {{0, "Element #001[G#2:C5]"}, {1, "Element #002[C-2:G8]"}}},
        QuotedCase{
            {0, 122, 21}, "", "", 2, {{0, "Element #001[C#2:G8]"}, {1, "Element #002[C-2:C2]"}}},
        QuotedCase{
            {104, 1, 46}, "", "", 7, {{5, "Element #006[C3:D#3]"}, {6, "Element #007[C3:D#3]"}}},
        QuotedCase{{0, 108, 61}, "Brass f", "NormalVoice/Legacy/Brass/Brass f.uvf", 0, {}},
        QuotedCase{{104, 6, 17}, "Tibia8'", "NormalVoice/Legacy/Organ/Tibia8'.uvf", 0, {}},
        QuotedCase{{104, 11, 89}, "80sWarmVCF Pad", "NormalVoice/Pad/80sWarmVCF Pad.uvf", 0, {}},
        QuotedCase{{0, 104, 17}, "VintageAccomp5", "", 0, {}},
        QuotedCase{{0, 108, 17}, "VintageAccomp1", "", 0, {}},
        QuotedCase{
            {0, 115, 3}, "BallroomOrgan", "NormalVoice/Legacy/Organ/BallroomOrgan.uvf", 0, {}},
        QuotedCase{
            {104, 27, 17}, "ClickOrganBass", "NormalVoice/Legacy/Bass/ClickOrganBass.uvf", 0, {}},
        QuotedCase{{0, 113, 33}, "AlpBass", "NormalVoice/Legacy/Brass/AlpBass.uvf", 0, {}},
        QuotedCase{{0, 115, 66}, "BrassCombo", "NormalVoice/Legacy/Brass/BrassCombo.uvf", 0, {}},
        QuotedCase{
            {104, 19, 88}, "Pianosphere", "NormalVoice/Legacy/E.Piano/Pianosphere.uvf", 0, {}},
        QuotedCase{
            {104, 3, 99}, "PianoSweeper", "NormalVoice/Legacy/Piano/PianoSweeper.uvf", 0, {}},
        QuotedCase{{126, 0, 8},
                   "NoisesKit",
                   "DrumVoice/Legacy_DrumKit/NoisesKit.uvf",
                   13,
                   {{0, "[C1] White Noise"}, {12, "[C2] Pink Noise Up LFO"}}},
        QuotedCase{{127, 0, 0},
                   "StandardKit",
                   "DrumVoice/DrumKit/StandardKit.uvf",
                   72,
                   {{0, "[C#-1] Surdo Mute"}, {71, "[C5] Bell Tree"}}},
        QuotedCase{
            {127, 0, 1}, "StandardKit2", "DrumVoice/Legacy_DrumKit/StandardKit2.uvf", 72, {}},
        QuotedCase{{127, 0, 89},
                   "AcousticKit",
                   "DrumVoice/DrumKit/AcousticKit.uvf",
                   72,
                   {{31, "[A1] Tom Acoustic 3"}, {32, "[G#1] Hi-Hat Pedal Acoustic"}}},
        QuotedCase{{126, 0, 33},
                   "IndustrialKit",
                   "DrumVoice/DrumKit/IndustrialKit.uvf",
                   85,
                   {{0, "[C-1] Plastic Box Kick"},
                    {25, "[F1] Woodbox Kick 3"},
                    {26, "[C#1] Click "},
                    {84, "[C6] Metal Rainpipe"}}},
        QuotedCase{{127, 0, 114},
                   "TrapKit",
                   "DrumVoice/DrumKit/TrapKit.uvf",
                   73,
                   {{0, "[D1] Snare 1 NT"}, {1, "[C6] SE 5 NT"}}},
        QuotedCase{{126, 0, 43},
                   "PopLatinKit1",
                   "DrumVoice/DrumKit/PopLatinKit1.uvf",
                   62,
                   {{42, "[C5] Wind Chime"}, {43, "[C#-1] Cajon Low"}}},
        QuotedCase{{126, 0, 110},
                   "GospelAdLibs",
                   "DrumVoice/DrumKit/GospelAdLibs.uvf",
                   32,
                   {{0, "[C2] C'mon"}, {31, "[G4] Gospel Clap 2"}}},
        QuotedCase{{126, 0, 21}, "", "", 58, {{0, "[C#-1] Reverse BD Electro "}}},
        QuotedCase{{127, 0, 116}, "Chillkit", "DrumVoice/DrumKit/Chillkit.uvf", 73, {}}),
    [](const ::testing::TestParamInfo<QuotedCase>& info) {
        // Test names may hold only letters, digits and underscores and must differ from one
        // another, so the readable form from text() with its brackets cannot serve here. The key
        // {0, 0, 1} becomes Key_0_0_1.
        const Key& k = info.param.key;
        return "Key_" + std::to_string(k.msb) + "_" + std::to_string(k.lsb) + "_" +
               std::to_string(k.program);
    });

TEST(Corvane2PresetRecords, SharedNamesAndTheOneSharedPath) {
    // Both maps collect keys in table order, so each list of keys comes out ascending and can be
    // compared with a literal list.
    std::map<std::string, std::vector<Key>> byName;
    std::map<std::string, std::vector<Key>> byPath;
    for (const Record& record : table()) {
        byName[record.voice->name].push_back(record.address);
        byPath[record.voice->uvfPath].push_back(record.address);
    }
    EXPECT_EQ(sharedOf(byName).groups, 208u);
    std::vector<std::vector<Key>> sharedPaths;
    for (const auto& [path, keys] : byPath) {
        if (keys.size() > 1) {
            sharedPaths.push_back(keys);
        }
    }
    // The path is not a unique name for a record. Two "PopBrass" voices, one with 2 elements and
    // one with 4, share a path, so code that needs one certain record must use its address.
    EXPECT_EQ(sharedPaths, (std::vector<std::vector<Key>>{{{0, 117, 62}, {0, 118, 61}}}));
    EXPECT_EQ(byName.at("BrightPiano"), (std::vector<Key>{{0, 0, 1}, {0, 112, 1}, {121, 0, 1}}));
    // The name may occur in other sets too, so only the GM2 keys are kept. The two that remain
    // differ by folder, one under Synth.Effect and one under SoundEffect.
    std::vector<Key> rainInGm2;
    std::copy_if(byName.at("Rain").begin(), byName.at("Rain").end(), std::back_inserter(rainInGm2),
                 [](const Key& key) { return key.msb == 121; });
    EXPECT_EQ(rainInGm2, (std::vector<Key>{{121, 0, 96}, {121, 1, 122}}));
    EXPECT_EQ(byName.at("FunkBass"), (std::vector<Key>{{0, 112, 37}, {0, 121, 39}}));
}

// ---- Labels ----

TEST(Corvane2PresetLabels, NoteNamesRunFromCMinus2ToG8) {
    // The octave is key / 12 - 2 and the note is the remainder. Key 60 gives 5 - 2 = 3 and
    // remainder 0, "C3"; key 127 gives 10 - 2 = 8 and remainder 7, "G8".
    EXPECT_EQ(noteName(0), "C-2");
    EXPECT_EQ(noteName(1), "C#-2");
    EXPECT_EQ(noteName(21), "A-1");
    EXPECT_EQ(noteName(60), "C3");
    EXPECT_EQ(noteName(127), "G8");
}

TEST(Corvane2PresetLabels, EveryLabelFollowsTheGrammarAndIndexEqualsPosition) {
    for (const Record& record : table()) {
        const VoiceInfo& voice = *record.voice;
        // An empty voice stops the test here. Other tests read the first element directly, so they
        // depend on there being one.
        ASSERT_FALSE(voice.elements.empty()) << voice.uvfPath;
        for (std::size_t at = 0; at < voice.elements.size(); ++at) {
            EXPECT_EQ(voice.elements[at].second, at) << voice.uvfPath;
        }
        if (setOf(record.address) == Set::Kit) {
            // Holds the keys already used in this kit. Unlike the ranges of normal voices, which
            // may overlap, a drum key may belong to just one instrument.
            std::set<int> notes;
            for (const auto& [label, index] : voice.elements) {
                const auto key = readDrumLabel(label);
                ASSERT_TRUE(key.has_value()) << label;
                // Writing the label again from its parsed parts catches what a lenient reader
                // would let pass, such as another spelling of the note or a lost blank at the end
                // of the sound's name.
                EXPECT_EQ(label, "[" + noteName(key->key) + "] " + key->sound);
                EXPECT_TRUE(notes.insert(key->key).second) << voice.uvfPath << " " << label;
                // Drum keys stay between C-1 (12) and C6 (96). The industrial kit uses both ends.
                EXPECT_GE(key->key, 12);
                EXPECT_LE(key->key, 96);
            }
        } else {
            // One flag for each key. Elements may overlap and may come in any order, so the flags
            // and not the summed widths show whether the voice sounds everywhere. For (0, 0, 46)
            // the ranges 0-59, 64-75, 76-127 and 60-63 together set all 128.
            std::vector<bool> covered(128, false);
            for (const auto& [label, index] : voice.elements) {
                const auto range = readNormalLabel(label, index);
                ASSERT_TRUE(range.has_value()) << voice.uvfPath << " " << label;
                // A reversed range would make the loop below do nothing, and another full element
                // could hide it from the coverage count, so the order of the ends is checked by
                // itself.
                EXPECT_LE(range->low, range->high) << label;
                for (int note = range->low; note <= range->high; ++note) {
                    covered[std::size_t(note)] = true;
                }
            }
            EXPECT_EQ(std::count(covered.begin(), covered.end(), true), 128) << voice.uvfPath;
        }
    }
}

TEST(Corvane2PresetLabels, ElementCountsPerSet) {
    // These rows agree with CountsPerSet: the counts add up to 479 records, and 139 + 2 * 311 + 3
    // * 16 + 4 * 9 + 5 * 2 + 6 * 2 gives its 867 elements. When a record changes, both tests need
    // new numbers.
    EXPECT_EQ(elementHistogram(recordsOf(Set::GmQvz)),
              (std::map<std::size_t, int>{{1, 139}, {2, 311}, {3, 16}, {4, 9}, {5, 2}, {6, 2}}));
    EXPECT_EQ(elementHistogram(recordsOf(Set::Gm2)),
              (std::map<std::size_t, int>{{1, 131}, {2, 119}, {3, 3}, {4, 2}, {6, 1}}));
    EXPECT_EQ(elementHistogram(recordsOf(Set::Kit)), (std::map<std::size_t, int>{{13, 1},
                                                                                 {32, 1},
                                                                                 {34, 1},
                                                                                 {37, 1},
                                                                                 {40, 1},
                                                                                 {58, 1},
                                                                                 {61, 1},
                                                                                 {62, 1},
                                                                                 {66, 2},
                                                                                 {70, 2},
                                                                                 {72, 19},
                                                                                 {73, 3},
                                                                                 {77, 1},
                                                                                 {78, 1},
                                                                                 {79, 11},
                                                                                 {85, 1}}));
    // Splits the keyboard's set by folder into three kinds. Their records, 401 + 625 + 5, make up
    // the set's 1031.
    std::map<std::string, std::vector<Record>> byKind;
    for (const Record& record : recordsOf(Set::Keyboard)) {
        const std::string folder = folderOf(*record.voice);
        // The slash at the end of the prefix matters. Without it, "NormalVoice/Legacy_DrumKit"
        // would match as well and the five effect voices would be counted as legacy.
        byKind[folder.starts_with("NormalVoice/Legacy/") ? "legacy"
               : folder == "NormalVoice/Legacy_DrumKit"  ? "effects"
                                                         : "main"]
            .push_back(record);
    }
    EXPECT_EQ(elementHistogram(byKind["main"]),
              (std::map<std::size_t, int>{
                  {1, 61}, {2, 115}, {3, 74}, {4, 71}, {5, 32}, {6, 25}, {7, 10}, {8, 13}}));
    EXPECT_EQ(elementHistogram(byKind["legacy"]),
              (std::map<std::size_t, int>{
                  {1, 124}, {2, 222}, {3, 92}, {4, 97}, {5, 31}, {6, 42}, {7, 8}, {8, 9}}));
    EXPECT_EQ(elementHistogram(byKind["effects"]), (std::map<std::size_t, int>{{1, 3}, {2, 2}}));
}

// Counts two different things: elements that span the whole keyboard, and records with at least
// one that does not. In GmQvz 867 - 812 = 55 narrow elements are spread over 23 records. Kits are
// left out because their labels name one key and hold no range.
TEST(Corvane2PresetLabels, FullRangeElementsPerSet) {
    struct Expected {
        Set set;
        int fullRangeElements;
        int narrowRecords;
    };
    for (const Expected& expected : {Expected{Set::GmQvz, 812, 23}, Expected{Set::Gm2, 386, 4},
                                     Expected{Set::Keyboard, 2366, 220}}) {
        int full = 0;
        int narrow = 0;
        for (const Record& record : recordsOf(expected.set)) {
            for (const KeyRange& range : rangesOf(*record.voice)) {
                full += isFullRange(range) ? 1 : 0;
            }
            narrow += isNarrow(*record.voice) ? 1 : 0;
        }
        EXPECT_EQ(full, expected.fullRangeElements) << int(expected.set);
        EXPECT_EQ(narrow, expected.narrowRecords) << int(expected.set);
    }
}

// A voice and the ranges of all its elements, full ones included, so that the position of the
// narrow ones is checked too.
struct NarrowCase {
    Key key;
    std::vector<std::string_view> ranges;  // "low:high" in element order
};

// The general-MIDI records whose elements do not all span the whole keyboard, all of them.
const std::vector<NarrowCase> narrowGeneralMidi{
    {{0, 0, 46}, {"C-2:B2", "E3:D#4", "E4:G8", "C3:D#3"}},
    {{0, 0, 48}, {"C-2:G6", "C-2:G3", "C-2:G3", "G#6:G8", "G#6:G8"}},
    {{0, 0, 49}, {"C-2:G6", "C-2:G3", "C-2:G3", "G#6:G8", "G#6:G8"}},
    {{0, 0, 53}, {"C-2:A3", "F2:G8"}},
    {{0, 0, 54}, {"C-2:F#8", "C-2:G8", "C-2:F#8", "G7:G8"}},
    {{0, 0, 82}, {"C-2:F#8", "C-2:G8", "C-2:A6", "A#6:G8"}},
    {{0, 0, 84}, {"C-2:F#8", "C-2:G8"}},
    {{0, 0, 88}, {"C-2:G8", "C-2:F#8", "C-2:G8", "G7:G8"}},
    {{0, 0, 100}, {"C-2:F#8", "C-2:C#8", "C-2:E7", "F6:G8"}},
    {{0, 0, 102}, {"C-2:F#8", "C-2:G8", "C-2:F#8", "G7:G8"}},
    {{0, 0, 109}, {"C-2:G8", "C-2:A2"}},
    {{0, 0, 116}, {"C-2:F2", "C-2:F2", "C-2:F2", "F#2:G8", "F#2:G8", "F#2:G8"}},
    {{0, 0, 117}, {"C-2:C#8", "E7:G8"}},
    {{0, 0, 122}, {"C-2:B6", "C7:G8"}},
    {{0, 1, 7}, {"C-2:C5", "C#5:G8"}},
    {{0, 12, 98}, {"C-2:G8", "C-2:F8", "F#7:G8"}},
    {{0, 27, 33}, {"C-2:G8", "C-2:F#8"}},
    {{0, 32, 19}, {"C-2:C#6", "C-2:G8"}},
    {{0, 33, 5}, {"C-2:G8", "C-2:F6"}},
    {{0, 64, 12}, {"C-2:G8", "C-2:A7"}},
    {{0, 64, 66}, {"C-2:C5", "C#5:G8"}},
    {{0, 65, 82}, {"C-2:G8", "A-1:C6"}},
    {{0, 66, 16}, {"C-2:G8", "C-2:C7"}},
    {{121, 0, 58}, {"C-2:C7", "C#7:G8"}},
    {{121, 0, 109}, {"C-2:G8", "C-2:A2"}},
    {{121, 0, 117}, {"C-2:C#8", "E7:G8"}},
    {{121, 2, 19}, {"C-2:C#6", "C-2:G8"}},
};

TEST(Corvane2PresetLabels, NarrowGeneralMidiRecordsAreExactlyThoseOfTheTable) {
    std::map<Key, std::vector<std::string>> found;
    for (const Record& record : table()) {
        const Set set = setOf(record.address);
        // The filter picks whole records, and the inner loop then stores every range of a chosen
        // one. The 27 rows of the table match the 23 and 4 narrow records counted in
        // FullRangeElementsPerSet.
        if ((set == Set::GmQvz || set == Set::Gm2) && isNarrow(*record.voice)) {
            for (const KeyRange& range : rangesOf(*record.voice)) {
                found[record.address].push_back(noteName(range.low) + ":" + noteName(range.high));
            }
        }
    }
    std::map<Key, std::vector<std::string>> expected;
    for (const NarrowCase& c : narrowGeneralMidi) {
        // A string_view becomes a std::string only by explicit construction, which the constructor
        // from two iterators carries out for each range.
        expected[c.key] = std::vector<std::string>(c.ranges.begin(), c.ranges.end());
    }
    EXPECT_EQ(found, expected);
}

TEST(Corvane2PresetLabels, KeyboardRangesOnTheirEdges) {
    // No element covers fewer than four keys, and only one voice that few; only three organ
    // voices start at C#-2 or end at C-1, only two pianos start at A-1.
    std::set<Key> fourKeys;
    std::set<Key> startSharp;
    std::set<Key> endAtCMinus1;
    std::set<Key> startAMinus1;
    for (const Record& record : recordsOf(Set::Keyboard)) {
        for (const KeyRange& range : rangesOf(*record.voice)) {
            // Both ends belong to the range, hence the + 1. C3:D#3 is 60 to 63 and covers four
            // keys.
            EXPECT_GE(range.high - range.low + 1, 4) << record.voice->uvfPath;
            if (range.high - range.low + 1 == 4) {
                fourKeys.insert(record.address);
            }
            // The numbers here are keys as noteName counts them: 1 is C#-2, 12 is C-1 and 21 is
            // A-1.
            if (range.low == 1) {
                startSharp.insert(record.address);
            }
            if (range.high == 12) {
                endAtCMinus1.insert(record.address);
            }
            if (range.low == 21) {
                startAMinus1.insert(record.address);
            }
        }
    }
    EXPECT_EQ(fourKeys, (std::set<Key>{{104, 1, 46}}));
    EXPECT_EQ(startSharp, (std::set<Key>{{104, 19, 18}, {104, 20, 18}, {104, 21, 18}}));
    // The same three voices have both edges. At (104, 19, 18) one element runs from C#-2 to G8 and
    // the other from C-2 to C-1, so the lowest key is sounded by the second alone.
    EXPECT_EQ(endAtCMinus1, startSharp);
    EXPECT_EQ(startAMinus1, (std::set<Key>{{0, 114, 3}, {104, 0, 3}}));
}

// ---- Drum kits ----

std::vector<int> run(int low, int high) {
    std::vector<int> notes;
    for (int note = low; note <= high; ++note) {
        notes.push_back(note);
    }
    return notes;
}

// Exchanges the places of two notes, pair after pair, in a copy of the list. Both notes of a pair
// must be in the list, because a failed find would give the end iterator, which must not be
// swapped.
std::vector<int> swapped(std::vector<int> notes, std::initializer_list<std::pair<int, int>> pairs) {
    for (const auto& [a, b] : pairs) {
        std::iter_swap(std::find(notes.begin(), notes.end(), a),
                       std::find(notes.begin(), notes.end(), b));
    }
    return notes;
}

TEST(Corvane2DrumKits, SharedLayouts) {
    // C#-1 to C5, the plain layout of 72 keys. Its ends match the quoted StandardKit, whose first
    // label is at C#-1 and whose label 71 is at C5.
    const std::vector<int> low72 = run(13, 84);
    // D1, C6, then C0 to B5 without D1, with A1 before G#1, A2 and A#2 before G#2, G#4 before G4
    // and F5 before E5.
    const std::vector<int> trap = [] {
        // D1 (38) and C6 (96) come first, and the loop adds the rest from 24 to 95. That makes 2 +
        // 70 + 1 = 73 notes, the size of the three kits that use this layout.
        std::vector<int> notes{38, 96};
        for (int note : run(24, 95)) {
            // 38 already stands at the front, and 56 has to wait until 58 is in the list. Adding
            // either here would put it in twice.
            if (note != 38 && note != 56) {
                notes.push_back(note);
            }
            if (note == 58) {
                // The notes 24 to 55 without 38 fill positions 2 to 32, so 57, 58 and 56 land at
                // 33 to 35. The last check of this test reads those three positions.
                notes.push_back(56);
            }
        }
        // The remaining exchanges are of neighbours and come after the list is complete, since
        // each needs both of its notes present.
        return swapped(notes, {{44, 45}, {79, 80}, {88, 89}});
    }();
    struct Layout {
        std::vector<int> notes;
        std::vector<Key> kits;
    };
    // Groups the kits that place their keys alike: 13 + 6 + 11 + 3 + 2 = 35 of the 48. The other
    // 13 are described in OwnLayouts, so a new kit belongs in one test or the other.
    const std::vector<Layout> layouts{
        {low72,
         {{126, 0, 67},
          {127, 0, 0},
          {127, 0, 1},
          {127, 0, 4},
          {127, 0, 8},
          {127, 0, 16},
          {127, 0, 24},
          {127, 0, 25},
          {127, 0, 27},
          {127, 0, 32},
          {127, 0, 40},
          {127, 0, 48},
          {127, 0, 86}}},
        {swapped(low72, {{44, 45}}),
         {{127, 0, 41}, {127, 0, 87}, {127, 0, 88}, {127, 0, 89}, {127, 0, 90}, {127, 0, 91}}},
        {run(13, 91),
         {{127, 0, 56},
          {127, 0, 57},
          {127, 0, 58},
          {127, 0, 59},
          {127, 0, 60},
          {127, 0, 61},
          {127, 0, 68},
          {127, 0, 69},
          {127, 0, 70},
          {127, 0, 71},
          {127, 0, 72}}},
        {trap, {{127, 0, 114}, {127, 0, 115}, {127, 0, 116}}},
        {run(13, 82), {{126, 0, 20}, {127, 0, 67}}},
    };
    for (const Layout& layout : layouts) {
        for (const Key& kit : layout.kits) {
            // Each listed kit has to be stored, because the result of find is dereferenced without
            // a check. The comparison covers the order of the notes as well as their choice.
            EXPECT_EQ(notesOf(*find(kit)), layout.notes) << text(kit);
        }
    }
    // A2 and A#2 come before G#2 in the 73-key layout.
    EXPECT_EQ(std::vector<int>(trap.begin() + 33, trap.begin() + 36),
              (std::vector<int>{57, 58, 56}));
}

TEST(Corvane2DrumKits, OwnLayouts) {
    auto isRising = [](const std::vector<int>& notes) {
        return std::is_sorted(notes.begin(), notes.end());
    };
    // Five kits fill one stretch without gaps. Their sizes, 13, 61, 77, 40 and 32, are the single
    // entries of the element histogram for kits.
    EXPECT_EQ(notesOf(*find({126, 0, 8})), run(36, 48));
    EXPECT_EQ(notesOf(*find({126, 0, 35})), run(24, 84));
    EXPECT_EQ(notesOf(*find({126, 0, 106})), run(13, 89));
    EXPECT_EQ(notesOf(*find({126, 0, 109})), run(36, 75));
    EXPECT_EQ(notesOf(*find({126, 0, 110})), run(48, 79));
    // After 25 rising notes comes F1 (41), ahead of C#1 to E1 (37 to 40), and then the rest from
    // 42. That gives 25 + 5 + 55 = 85 elements, with F1 at index 25 and C#1 at 26, as in the
    // quoted record.
    std::vector<int> industrial = run(12, 36);
    for (int note : {41, 37, 38, 39, 40}) {
        industrial.push_back(note);
    }
    for (int note : run(42, 96)) {
        industrial.push_back(note);
    }
    EXPECT_EQ(notesOf(*find({126, 0, 33})), industrial);
    std::vector<int> world = run(13, 90);
    // std::erase removes by value, not by position. C#2 (49) and A2 (57) are taken out of the run
    // and put at its end, so the kit keeps its 78 notes but does not rise.
    std::erase(world, 49);
    std::erase(world, 57);
    world.push_back(49);
    world.push_back(57);
    EXPECT_EQ(notesOf(*find({127, 0, 66})), world);
    // A kit whose notes rise but leave keys out. Here first and last are limits that the notes
    // must stay within, and size tells how many of the keys between them are used.
    struct Gapped {
        Key kit;
        int first;
        int last;
        std::size_t size;
    };
    // The first of these has 58 notes in 13 to 82, a stretch of 70 keys, so 12 stay silent. The
    // exact gaps are not fixed by this test, only their number within the limits.
    for (const Gapped& g : {Gapped{{126, 0, 21}, 13, 82, 58}, Gapped{{126, 0, 40}, 22, 74, 37},
                            Gapped{{126, 0, 46}, 13, 84, 66}, Gapped{{126, 0, 49}, 36, 83, 34}}) {
        const std::vector<int> notes = notesOf(*find(g.kit));
        EXPECT_TRUE(isRising(notes)) << text(g.kit);
        EXPECT_EQ(notes.size(), g.size) << text(g.kit);
        EXPECT_GE(notes.front(), g.first) << text(g.kit);
        EXPECT_LE(notes.back(), g.last) << text(g.kit);
    }
    // A kit made of two rising stretches, the second going back down to lower notes. The number
    // first is the length of the first stretch and so also the index where the second begins.
    struct TwoRuns {
        Key kit;
        std::size_t first;
    };
    for (const TwoRuns& t : {TwoRuns{{126, 0, 43}, 43}, TwoRuns{{126, 0, 44}, 47}}) {
        const std::vector<int> notes = notesOf(*find(t.kit));
        // The second stretch has 19 notes, which gives 43 + 19 = 62 and 47 + 19 = 66 elements. The
        // check is fatal because the iterators and indices below rely on this size.
        ASSERT_EQ(notes.size(), t.first + 19) << text(t.kit);
        // The braces build a vector from two iterators, a copy of one stretch. The cast to long
        // gives iterator arithmetic the signed offset it works with.
        EXPECT_TRUE(isRising({notes.begin(), notes.begin() + long(t.first)})) << text(t.kit);
        EXPECT_TRUE(isRising({notes.begin() + long(t.first), notes.end()})) << text(t.kit);
        EXPECT_EQ(notes.front(), 18);
        // The break lies between these two notes: C5 (84) ends the first stretch and C#-1 (13)
        // starts the second. In the quoted PopLatinKit1 they are elements 42 and 43.
        EXPECT_EQ(notes[t.first - 1], 84);
        EXPECT_EQ(notes[t.first], 13);
        EXPECT_EQ(notes.back(), 80);
    }
    int rising = 0;
    for (const Record& record : recordsOf(Set::Kit)) {
        rising += isRising(notesOf(*record.voice)) ? 1 : 0;
    }
    // The other 13 are the six kits with two notes exchanged, the three trap-style ones, the
    // industrial and the world kit and the two with two stretches: 48 - 13 = 35.
    EXPECT_EQ(rising, 35);
}

TEST(Corvane2DrumKits, InstrumentNameConventions) {
    std::size_t trailing = 0;
    std::size_t twoBlanks = 0;
    // Starts above any label length that occurs, the longest being 38, so that the first label
    // already lowers it.
    std::size_t shortest = 100;
    std::size_t longest = 0;
    for (const Record& record : recordsOf(Set::Kit)) {
        for (const auto& [label, index] : record.voice->elements) {
            // A label that ends in two blanks is counted in both totals, so the 4 are part of the
            // 134. The blanks belong to the stored text, and trimming labels anywhere would change
            // these numbers.
            trailing += label.ends_with(" ") ? 1 : 0;
            twoBlanks += label.ends_with("  ") ? 1 : 0;
            shortest = std::min(shortest, label.size());
            longest = std::max(longest, label.size());
        }
    }
    EXPECT_EQ(trailing, 134u);
    EXPECT_EQ(twoBlanks, 4u);
    EXPECT_EQ(shortest, 8u);
    EXPECT_EQ(longest, 38u);
    const VoiceInfo& reverse = *find({126, 0, 21});
    for (const auto& [label, index] : reverse.elements) {
        EXPECT_TRUE(label.ends_with(" ")) << label;
        // The parsed label is used without a check here. That each drum label can be parsed is the
        // business of the grammar test.
        EXPECT_TRUE(readDrumLabel(label)->sound.starts_with("Reverse ")) << label;
    }
    // A kit, the ending that its labels carry, and how many of them do. The ending begins with a
    // blank so that a longer word with the same last letters does not count.
    struct Coded {
        Key kit;
        std::string_view code;
        int labels;
    };
    // For four of these kits the number equals the kit's size, so every label has the ending. At
    // (127, 0, 116) only 60 of 73 do.
    for (const Coded& c : {Coded{{127, 0, 114}, " NT", 73}, Coded{{127, 0, 115}, " CL", 73},
                           Coded{{127, 0, 116}, " CH", 60}, Coded{{126, 0, 106}, " BB", 77},
                           Coded{{126, 0, 46}, " LC", 66}}) {
        int coded = 0;
        for (const auto& [label, index] : find(c.kit)->elements) {
            coded += label.ends_with(c.code) ? 1 : 0;
        }
        EXPECT_EQ(coded, c.labels) << text(c.kit);
    }
    int quoted = 0;
    for (const auto& [label, index] : find({126, 0, 109})->elements) {
        quoted += label.find('"') != std::string::npos ? 1 : 0;
    }
    // Forty is also the size of this kit, so each of its labels contains a quotation mark.
    EXPECT_EQ(quoted, 40);
}

// ---- Folder trees ----

TEST(Corvane2PresetTrees, RootsAndTheirEntries) {
    const Node* normal = detail::getPresetNormalTreeRoot_Corvane2();
    const Node* drums = detail::getPresetDrumTreeRoot_Corvane2();
    // Compared by address: the functions must hand out the one stored root, and the repeated calls
    // below must not give a new tree.
    EXPECT_EQ(normal, &detail::Corvane2::node_NormalVoice);
    EXPECT_EQ(drums, &detail::Corvane2::node_DrumVoice);
    EXPECT_EQ(detail::getPresetNormalTreeRoot_Corvane2(), normal);
    EXPECT_EQ(detail::getPresetDrumTreeRoot_Corvane2(), drums);
    // The root lists the 14 categories first and then four special folders, 18 entries in this
    // order. entryNames is compared as a vector, so an entry in another place fails too.
    std::vector<std::string> rootEntries = categories;
    for (const char* name : {"Legacy", "Legacy_DrumKit", "GM&QVZ", "GM2"}) {
        rootEntries.emplace_back(name);
    }
    EXPECT_EQ(entryNames(*normal), rootEntries);
    EXPECT_EQ(entryNames(folderAt("NormalVoice/Legacy")), categories);
    EXPECT_EQ(entryNames(folderAt("NormalVoice/GM&QVZ")), families);
    EXPECT_EQ(entryNames(folderAt("NormalVoice/GM2")), families);
    EXPECT_EQ(entryNames(*drums), (std::vector<std::string>{"DrumKit", "Legacy_DrumKit"}));
    // Two folders share their last name, one in each tree. They must be separate nodes, since one
    // holds effect voices and the other drum kits.
    EXPECT_NE(&folderAt("NormalVoice/Legacy_DrumKit"), &folderAt("DrumVoice/Legacy_DrumKit"));
}

TEST(Corvane2PresetTrees, LeafCounts) {
    // Each pair belongs to the category at the same position, with the main folder first and its
    // Legacy counterpart second. The columns add up to 401 and 625, the same numbers of records
    // that the element histograms give.
    const std::vector<std::pair<int, int>> categoryCounts{
        {1, 18}, {9, 33},  {54, 54}, {11, 17}, {14, 35}, {38, 67}, {14, 40},
        {3, 21}, {10, 21}, {2, 55},  {63, 52}, {12, 10}, {71, 66}, {99, 136}};
    // Here the first number is for GM&QVZ and the second for GM2, in the order of families. The
    // columns add up to 479 and 256, the sizes of those sets.
    const std::vector<std::pair<int, int>> familyCounts{
        {38, 24}, {20, 12}, {36, 17}, {29, 24}, {42, 16}, {12, 10}, {34, 17}, {32, 19},
        {13, 8},  {8, 8},   {36, 16}, {29, 10}, {56, 11}, {21, 10}, {23, 13}, {50, 41}};
    std::map<std::string, std::size_t> expected{{"NormalVoice/Legacy_DrumKit", 5},
                                                {"DrumVoice/DrumKit", 40},
                                                {"DrumVoice/Legacy_DrumKit", 8}};
    for (std::size_t at = 0; at < categories.size(); ++at) {
        expected["NormalVoice/" + categories[at]] = std::size_t(categoryCounts[at].first);
        expected["NormalVoice/Legacy/" + categories[at]] = std::size_t(categoryCounts[at].second);
    }
    for (std::size_t at = 0; at < families.size(); ++at) {
        expected["NormalVoice/GM&QVZ/" + families[at]] = std::size_t(familyCounts[at].first);
        expected["NormalVoice/GM2/" + families[at]] = std::size_t(familyCounts[at].second);
    }
    std::map<std::string, std::size_t> found;
    for (const Folder& folder : allFolders()) {
        // A folder without children is a leaf. Inner folders are skipped, so a wrong structure
        // shows up as an absent or extra path in the map.
        if (folder.node->children.empty()) {
            found[folder.path] = folder.node->voices.size();
        }
    }
    EXPECT_EQ(found, expected);
    // 2 * 14 category folders, 2 * 16 family folders and the three drum or effect folders make 63.
    EXPECT_EQ(found.size(), 63u);
}

TEST(Corvane2PresetTrees, FoldersHoldEitherEntriesOrVoices) {
    const std::vector<Folder> folders = allFolders();
    EXPECT_EQ(folders.size(), 68u);  // and the top node above the two roots
    std::size_t inner = 0;
    for (const Folder& folder : folders) {
        if (folder.node->children.empty()) {
            EXPECT_FALSE(folder.node->voices.empty()) << folder.path << " is an empty leaf";
            // Equal capacity and size mean that the vector holds no unused room. A list grown by
            // push_back could leave spare capacity and fail here even with the right contents.
            EXPECT_EQ(folder.node->voices.capacity(), folder.node->voices.size()) << folder.path;
        } else {
            ++inner;
            EXPECT_TRUE(folder.node->voices.empty()) << folder.path;
        }
    }
    // The five are the two roots, Legacy, GM&QVZ and GM2. With the 63 leaves they make the 68
    // folders.
    EXPECT_EQ(inner, 5u);
}

TEST(Corvane2PresetTrees, WalkingBothTreesVisitsEveryRecordOnceInItsLeaf) {
    // A fatal failure inside a helper ends only the helper. The macro passes it on, so the loop
    // below does not run after a broken walk.
    ASSERT_NO_FATAL_FAILURE(expectEveryRecordOnceInItsFolder(
        allFolders(), table(), [](const Folder& folder, const VoiceInfo& voice) {
            // Works both ways: a voice under DrumVoice must have a drum label, and one elsewhere
            // must not. The first element is enough, as the grammar test reads all labels of a
            // voice.
            EXPECT_EQ(readDrumLabel(voice.elements.front().first).has_value(),
                      folder.path.starts_with("DrumVoice/"))
                << voice.uvfPath;
        }));
    for (const Record& record : table()) {
        // The element lists follow the same rule as the folder lists, with no spare capacity.
        EXPECT_EQ(record.voice->elements.capacity(), record.voice->elements.size());
    }
}

TEST(Corvane2PresetTrees, GeneralMidiFamiliesFollowTheProgram) {
    for (const Record& record : table()) {
        const Set set = setOf(record.address);
        if (set != Set::GmQvz && set != Set::Gm2) {
            continue;
        }
        // Bank 64 holds sound effects whatever the program says: (64, 0, 0) would be a piano by
        // division. Elsewhere the family follows from program / 8, so 96 gives index 12,
        // Synth.Effect, and 122 gives 15, SoundEffect.
        const std::string family = record.address.msb == 64
                                       ? "SoundEffect"
                                       : families[std::size_t(record.address.program / 8)];
        EXPECT_EQ(
            folderOf(*record.voice),
            std::string(set == Set::Gm2 ? "NormalVoice/GM2/" : "NormalVoice/GM&QVZ/") + family)
            << text(record.address);
    }
}

TEST(Corvane2PresetTrees, KeyboardVoicesByBankAndProgram) {
    // Main and legacy voices per bank group; the category folders per program range.
    std::map<std::string, std::pair<int, int>> groups;
    // Counts voices per program row and category. The key of a row is its first program, and main
    // and legacy folders of one category are counted together.
    std::map<int, std::map<std::string, int>> rows;
    // Must stay ascending, since rowOf searches it by halving, and must begin with 0, so that
    // every program has a start at or below it.
    const std::vector<int> rowStarts{0,  4,  8,  16, 21, 24, 26,  32,  40,  46,  48,  50, 52,
                                     55, 56, 64, 80, 88, 96, 104, 107, 109, 110, 112, 120};
    auto rowOf = [&rowStarts](int program) {
        // By number, program 6 would belong to the row that starts at 4, with the electric pianos.
        if (program == 6) {
            return 0;  // the harpsichord stands with the pianos
        }
        if (program == 7) {
            return 4;
        }
        // upper_bound finds the first start above the program, and the one before it begins the
        // row. For program 27 it finds 32 and steps back to 26.
        return *std::prev(std::upper_bound(rowStarts.begin(), rowStarts.end(), program));
    };
    for (const Record& record : recordsOf(Set::Keyboard)) {
        const std::string folder = folderOf(*record.voice);
        // Keeps what follows the last slash, so "NormalVoice/Bass" and "NormalVoice/Legacy/Bass"
        // both give "Bass".
        const std::string category = folder.substr(folder.rfind('/') + 1);
        // Counted ahead of the skip below, so the five effect voices appear in the rows but not in
        // the bank groups.
        ++rows[rowOf(record.address.program)][category];
        if (folder == "NormalVoice/Legacy_DrumKit") {
            continue;
        }
        // Within the keyboard's set, MSB 0 starts at LSB 104. "0 low" therefore means LSB 104 to
        // 111 and "0 high" means 112 to 127.
        const std::string group = record.address.msb == 104   ? "104"
                                  : record.address.lsb <= 111 ? "0 low"
                                                              : "0 high";
        const bool legacy = folder.starts_with("NormalVoice/Legacy/");
        (legacy ? groups[group].second : groups[group].first) += 1;
        // Under MSB 104 these banks hold main voices and no legacy ones. The two single keys are
        // the exceptions for program 25, which the next condition leaves out in turn.
        if ((record.address.msb == 104 && (record.address.lsb == 20 || record.address.lsb == 23 ||
                                           record.address.lsb == 26 || record.address.lsb >= 28)) ||
            (record.address == Key{104, 11, 25} || record.address == Key{104, 19, 25})) {
            EXPECT_FALSE(legacy) << text(record.address);
        }
        // The counterpart: two banks of MSB 0 hold legacy voices alone, and so does program 25
        // under MSB 104 apart from LSB 11 and 19.
        if ((record.address.msb == 0 && (record.address.lsb == 125 || record.address.lsb == 126)) ||
            (record.address.msb == 104 && record.address.program == 25 &&
             record.address.lsb != 11 && record.address.lsb != 19)) {
            EXPECT_TRUE(legacy) << text(record.address);
        }
    }
    // The six numbers add up to 1026, the set's 1031 records less the five effect voices that were
    // skipped.
    EXPECT_EQ(groups, (std::map<std::string, std::pair<int, int>>{
                          {"0 low", {9, 29}}, {"0 high", {64, 410}}, {"104", {328, 186}}}));
    // A lone count marks a voice filed by character and not by program. The Bass in row 16 is
    // ClickOrganBass at (104, 27, 17), the Brass in row 32 is AlpBass at (0, 113, 33), and the
    // E.Piano in row 88 is Pianosphere at (104, 19, 88). All rows together count 1031.
    const std::map<int, std::map<std::string, int>> expected{
        {0, {{"Piano", 18}, {"E.Piano", 2}, {"Organ", 1}}},
        {4, {{"E.Piano", 39}}},
        {8, {{"Percussion", 14}, {"A.Guitar", 2}}},
        {16, {{"Organ", 107}, {"Bass", 1}}},
        {21, {{"Accordion", 28}}},
        {24, {{"A.Guitar", 22}}},
        {26, {{"E.Guitar", 57}}},
        {32, {{"Bass", 100}, {"Brass", 1}}},
        {40, {{"Strings", 15}}},
        {46, {{"Percussion", 4}, {"A.Guitar", 2}}},
        {48, {{"Strings", 29}}},
        {50, {{"Pad", 16}, {"Strings", 4}, {"Synth", 4}}},
        {52, {{"Choir", 24}, {"Pad", 2}}},
        {55, {{"Percussion", 1}}},
        {56, {{"Brass", 100}, {"Synth", 3}}},
        {64, {{"Woodwind", 53}, {"Brass", 1}}},
        {80, {{"Synth", 170}, {"Bass", 14}, {"Brass", 1}}},
        {88, {{"Pad", 89}, {"Synth", 41}, {"Brass", 2}, {"E.Piano", 1}}},
        {96, {{"Pad", 30}, {"Synth", 13}, {"Piano", 1}}},
        {104, {{"A.Guitar", 5}, {"Synth", 2}}},
        {107, {{"Percussion", 2}}},
        {109, {{"Woodwind", 1}}},
        {110, {{"Strings", 1}}},
        {112, {{"Percussion", 1}}},
        {120, {{"Legacy_DrumKit", 5}, {"Synth", 2}}},
    };
    EXPECT_EQ(rows, expected);
}

// A stretch of a folder's listing: the keys expected from a given position on. The folder may hold
// more voices before and after it.
struct OrderCase {
    std::string path;
    std::size_t from;  // position of the first listed key
    std::vector<Key> keys;
};

class Corvane2LeafOrders : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Corvane2LeafOrders, ListInDisplayOrder) {
    const OrderCase& c = GetParam();
    const std::vector<Key> listed = keysIn(c.path);
    // The slice taken below must end within the listing. A fatal check keeps a short folder from
    // producing iterators past its end.
    ASSERT_LE(c.from + c.keys.size(), listed.size()) << c.path;
    EXPECT_EQ(std::vector<Key>(listed.begin() + long(c.from),
                               listed.begin() + long(c.from + c.keys.size())),
              c.keys)
        << c.path;
}

// These listings do not follow from the keys. In GM2/Organ, (121, 3, 16) comes second because it
// holds DrawbarOrgan2. Positions 39 and 7 are the last ones of the two drum folders, which have 40
// and 8 kits, and the single keys at 47 and 63 place the two PopBrass voices that share a path.
INSTANTIATE_TEST_SUITE_P(
    Corvane2PresetTrees, Corvane2LeafOrders,
    ::testing::Values(
        OrderCase{"NormalVoice/GM2/Organ",
                  0,
                  {{121, 0, 16},
                   {121, 3, 16},
                   {121, 1, 16},
                   {121, 2, 16},
                   {121, 0, 17},
                   {121, 2, 17},
                   {121, 1, 17}}},
        OrderCase{"NormalVoice/GM2/Piano",
                  9,
                  {{121, 0, 4},
                   {121, 0, 5},
                   {121, 1, 4},
                   {121, 1, 5},
                   {121, 2, 4},
                   {121, 2, 5},
                   {121, 3, 4},
                   {121, 3, 5},
                   {121, 4, 5}}},
        OrderCase{
            "NormalVoice/GM2/Guitar", 0, {{121, 0, 24}, {121, 3, 24}, {121, 2, 24}, {121, 1, 24}}},
        OrderCase{"NormalVoice/GM2/Bass",
                  7,
                  {{121, 0, 38},
                   {121, 0, 39},
                   {121, 1, 38},
                   {121, 2, 38},
                   {121, 3, 38},
                   {121, 4, 38},
                   {121, 1, 39},
                   {121, 2, 39},
                   {121, 3, 39}}},
        OrderCase{"NormalVoice/GM2/Ensemble",
                  0,
                  {{121, 0, 48},
                   {121, 0, 49},
                   {121, 1, 48},
                   {121, 2, 48},
                   {121, 0, 50},
                   {121, 0, 51},
                   {121, 1, 50}}},
        OrderCase{"NormalVoice/GM&QVZ/Piano", 0, {{0, 1, 0}, {0, 18, 0}, {0, 40, 0}, {0, 41, 0}}},
        OrderCase{"NormalVoice/GM&QVZ/Guitar", 26, {{0, 65, 31}, {0, 0, 31}, {0, 66, 31}}},
        OrderCase{"NormalVoice/GM&QVZ/SoundEffect",
                  0,
                  {{0, 0, 120},
                   {0, 0, 121},
                   {0, 0, 122},
                   {0, 0, 123},
                   {64, 0, 50},
                   {0, 0, 124},
                   {64, 0, 70},
                   {0, 0, 125},
                   {0, 0, 126},
                   {0, 0, 127},
                   {64, 0, 0}}},
        OrderCase{"NormalVoice/Legacy_DrumKit",
                  0,
                  {{104, 0, 122}, {104, 0, 125}, {104, 0, 126}, {104, 1, 126}, {104, 0, 127}}},
        OrderCase{"NormalVoice/Legacy/Brass", 47, {{0, 117, 62}}},
        OrderCase{"NormalVoice/Legacy/Brass", 63, {{0, 118, 61}}},
        OrderCase{"DrumVoice/DrumKit", 0, {{126, 0, 33}}},
        OrderCase{"DrumVoice/DrumKit", 39, {{126, 0, 110}}},
        OrderCase{"DrumVoice/Legacy_DrumKit", 0, {{127, 0, 1}}},
        OrderCase{"DrumVoice/Legacy_DrumKit", 7, {{126, 0, 8}}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) {
        // Paths contain slashes and other signs that test names may not hold, and some folders
        // appear twice, so the position of the case serves as its name.
        return "Case" + std::to_string(info.index);
    });

// Key order means something else here than in the table: the program comes first, then the LSB,
// then the MSB, so that variations of one program stand together.
TEST(Corvane2PresetTrees, WhichGeneralMidiFoldersListInKeyOrder) {
    const std::set<std::string> gmQvzInOrder{"ChromaticPerc", "Strings",   "Pipe",
                                             "Synth.Lead",    "Synth.Pad", "Synth.Effect",
                                             "Percussive"};
    const std::set<std::string> gm2InOrder{"ChromaticPerc", "Strings",    "Reed",
                                           "Pipe",          "Synth.Lead", "Synth.Pad",
                                           "Synth.Effect",  "Ethnic",     "Percussive"};
    for (const std::string& family : families) {
        // std::pair turns both literals into plain character pointers, so the two pairs have one
        // type in spite of their different lengths. The sets are passed by pointer and not copied.
        for (const auto& [branch, inOrder] : {std::pair{"NormalVoice/GM&QVZ/", &gmQvzInOrder},
                                              std::pair{"NormalVoice/GM2/", &gm2InOrder}}) {
            std::vector<Key> keys = keysIn(branch + family);
            const bool sorted =
                std::is_sorted(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
                    // std::tie compares the program first and looks at the LSB and MSB only on a
                    // tie. In GM&QVZ/SoundEffect, (64, 0, 0) follows program 127, so that folder
                    // is not in order.
                    return std::tie(a.program, a.lsb, a.msb) < std::tie(b.program, b.lsb, b.msb);
                });
            // Checked in both directions: a family named in the set must be sorted, and one left
            // out must not be. Sorting a folder that lists in its own order would fail here.
            EXPECT_EQ(sorted, inOrder->contains(family)) << branch << family;
        }
    }
}

// ---- The Corvane2 model ----

TEST(Corvane2PresetModel, ForwardsItsThreeQueries) {
    // The model's answers are compared with the direct functions by address, so it must pass on
    // the same objects and not equal copies.
    const SPEC& spec = Corvane2::spec();
    EXPECT_EQ(&spec.getPresetNormalTreeRoot(), detail::getPresetNormalTreeRoot_Corvane2());
    EXPECT_EQ(&spec.getPresetDrumTreeRoot(), detail::getPresetDrumTreeRoot_Corvane2());
    // The lower-case name shows that the registry ignores letter case. An unknown name would not
    // fail but get the fallback model's tree, which the address comparison would reveal.
    EXPECT_EQ(&getPresetNormalTreeRoot("corvane2"), detail::getPresetNormalTreeRoot_Corvane2());
    // Three of these keys are stored, among them the first and last of the table, and two are not,
    // so a null answer has to come through both ways as well.
    for (const Key& key :
         {Key{0, 0, 1}, Key{127, 0, 116}, Key{0, 0, 0}, Key{128, 0, 0}, Key{121, 9, 125}}) {
        EXPECT_EQ(spec.getPresetVoiceInfo(std::uint8_t(key.msb), std::uint8_t(key.lsb),
                                          std::uint8_t(key.program)),
                  find(key))
            << text(key);
        EXPECT_EQ(getPresetVoiceInfo("Corvane2", std::uint8_t(key.msb), std::uint8_t(key.lsb),
                                     std::uint8_t(key.program)),
                  find(key));
    }
}

}  // namespace
}  // namespace corvane2_presets
