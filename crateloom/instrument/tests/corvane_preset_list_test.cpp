// The Corvane preset voice list: its records and address table, the bank and folder layout, the
// element lists of normal voices and drum kits, the two folder trees, and what the Corvane model
// answers from it. Every count is computed from the built objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crateloom/instrument/model_spec.h"
#include "crateloom/instrument/registry.h"
#include "crateloom/instrument/tests/preset_labels.h"
#include "crateloom/instrument/tests/preset_list_walk.h"

namespace corvane_presets {
namespace {

using namespace Instrument::ModelSpec;
using namespace Instrument::ModelSpec::PresetLabels;
using namespace Instrument::ModelSpec::PresetWalk;

using Elements = std::vector<std::pair<std::string, std::size_t>>;
using Histogram = std::map<std::size_t, std::size_t>;

// Each part is narrowed to a byte before the search, so a part above 255 would wrap, 256 becoming
// 0, and could find another address's voice. The highest parts used in the tables below are 255.
const VoiceInfo* lookup(const Address& a) {
    return detail::getPresetVoiceInfo_Corvane(std::uint8_t(a.msb), std::uint8_t(a.lsb),
                                              std::uint8_t(a.program));
}

// Built on the first call by handing the look-up function itself to recordsOf, then kept for the
// whole run. The tests therefore count what the look-up answers, and references and voice pointers
// taken from the table stay valid from one test to the next.
const std::vector<Record>& table() {
    static const std::vector<Record> records = recordsOf(detail::getPresetVoiceInfo_Corvane);
    return records;
}

// The reverse of the table. It is keyed by pointer because neither the name nor the path
// identifies a voice: 15 paths are held by two voices each. It loses nothing only while each voice
// stands at one address, which the count of distinct pointers below confirms.
const std::map<const VoiceInfo*, Address>& addresses() {
    static const std::map<const VoiceInfo*, Address> byVoice = addressesByVoice(table());
    return byVoice;
}

// The search uses at(), so a pointer that is not in the table, null included, throws
// std::out_of_range instead of yielding a made-up address.
const Address& addressOf(const VoiceInfo* voice) {
    return addresses().at(voice);
}

// The root of the path decides, not the folder name. A voice below "EKB_LEGACY/Legacy_DrumKit/" is
// a normal voice with key ranges, while one below "DRUM_KIT/Legacy_DrumKit/" is a kit.
bool isDrumKit(const VoiceInfo& voice) {
    return voice.uvfPath.starts_with("DRUM_KIT/");
}

// Runs the shared walk over this model's table. The qualified name selects the two-argument
// function of PresetWalk. The predicate takes a VoiceInfo reference, and the result holds pointers
// to the voices themselves, so they can be passed on to addressOf.
template <typename Predicate>
std::vector<const VoiceInfo*> voicesWhere(Predicate predicate) {
    return PresetWalk::voicesWhere(table(), predicate);
}

// The kind of key-range layout: layers only, a split (ranges tile the keyboard), a split beside
// layers, one split repeated, partial ranges that overlap and cover the keyboard, or partial
// ranges whose gaps full-range layers fill.
std::string layoutOf(const std::vector<KeyRange>& ranges) {
    // Maps each partial range to the number of elements that have exactly that range. Full-range
    // elements are kept out of it and counted as layers.
    std::map<std::pair<int, int>, int> partial;
    std::size_t layers = 0;
    // For each of the 128 notes, the number of partial ranges that hold it. Layers do not add to
    // it, otherwise a gap between partial ranges would be hidden.
    std::array<int, 128> covered{};
    for (const KeyRange& range : ranges) {
        if (range.low == 0 && range.high == 127) {
            ++layers;
            continue;
        }
        ++partial[{range.low, range.high}];
        // Both ends are inclusive and serve as array indices, so a range has to lie within 0 to
        // 127.
        for (int n = range.low; n <= range.high; ++n) {
            ++covered[std::size_t(n)];
        }
    }
    // From here on there is at least one partial range, which the read of the first map entry
    // further down depends on. A voice without elements would also come out as "layers".
    if (partial.empty()) {
        return "layers";
    }
    const std::string withLayers = layers ? "+layers" : "";
    const auto coveredTimes = [&covered](int times) {
        return std::all_of(covered.begin(), covered.end(), [times](int c) { return c == times; });
    };
    // Each note held exactly once means neither gap nor overlap. The ranges C-2:C6 and C#6:G8
    // cover 0 to 96 and 97 to 127, which is a split. This has to come before the test for repeats,
    // because a plain split also passes that one with one copy.
    if (coveredTimes(1)) {
        return "split" + withLayers;
    }
    // The first range sets the number of copies that the others must match. Four full layers with
    // C-2:B5 twice and C6:G8 twice give two copies and each note held twice, so the result is
    // "repeated+layers".
    const int copies = partial.begin()->second;
    // Both conditions are needed. The ranges 0-80 and 50-127 have one copy each but hold 50 to 80
    // twice, and 0-63, 64-127, 0-50, 51-127 hold each note twice without any range being repeated.
    // Both cases fall through to "overlap".
    if (std::all_of(partial.begin(), partial.end(),
                    [copies](const auto& p) { return p.second == copies; }) &&
        coveredTimes(copies)) {
        return "repeated" + withLayers;
    }
    // Reached when the keyboard is covered unevenly. C-2:G6 once, C-2:G3 twice and G#6:G8 twice
    // hold 0 to 67 three times, 68 to 103 once and 104 to 127 twice, so the result is "overlap".
    if (std::all_of(covered.begin(), covered.end(), [](int c) { return c > 0; })) {
        return "overlap" + withLayers;
    }
    // Some note is in no partial range. With a layer it still sounds, without one it would be
    // silent. The expected layout counts have no "uncovered" entry, so one silent note in a normal
    // voice fails that test.
    return layers ? "gaps+layers" : "uncovered";
}

// Every folder below and including a root, in post-order: sub-folders in list order, each
// folder after its last sub-folder.
void postOrder(const std::string& path, const Node& node, std::vector<Folder>& folders) {
    // A node does not know its own name; the name stands in the parent's entry. That is why the
    // path is built on the way down and the caller has to supply the name of the root.
    for (const DirEntry& entry : node.children) {
        postOrder(path + "/" + entry.name, *entry.node, folders);
    }
    // Added after the loop, which is what makes the order post-order. The entry points at the node
    // in the tree and does not copy it, so comparing node addresses stays meaningful.
    folders.push_back({path, &node});
}

// Walks the trees anew on each call, the normal tree first. The node table below is compared index
// by index with this result, so swapping the two walks would shift its rows.
std::vector<Folder> allFolders() {
    std::vector<Folder> folders;
    postOrder("EKB_LEGACY", *detail::getPresetNormalTreeRoot_Corvane(), folders);
    postOrder("DRUM_KIT", *detail::getPresetDrumTreeRoot_Corvane(), folders);
    return folders;
}

// The vector searched is a temporary, but its entries only point at nodes of the two trees. The
// returned reference is therefore to the tree's node and outlives the call.
const Node& folderAt(const std::string& path) {
    return PresetWalk::folderAt(allFolders(), path);
}

// Turns a leaf's voice pointers into addresses through the reverse map, so that the order of a
// leaf can be written down and compared as plain numbers.
std::vector<Address> addressesIn(const Node& leaf) {
    return PresetWalk::addressesIn(leaf, addresses());
}

// Counts the voices listed in the node itself and in all its sub-folders. For a leaf this is the
// length of its own list, for a root the size of the whole tree.
std::size_t voicesBelow(const Node& node) {
    std::size_t count = node.voices.size();
    for (const DirEntry& entry : node.children) {
        count += voicesBelow(*entry.node);
    }
    return count;
}

// The order matters. The tree has to list its category folders in this order, and the node table
// pairs its count arrays with these names by index.
const std::vector<std::string>& categories() {
    static const std::vector<std::string> names{
        "Piano", "E.Piano",  "Organ",    "Accordion", "Strings",    "Brass", "Woodwind",
        "Choir", "A.Guitar", "E.Guitar", "Bass",      "Percussion", "Pad",   "Synth"};
    return names;
}

// Sixteen names for eight programs each, so program / 8 is the index: program 66 gives 8, "Reed",
// and program 98 gives 12, "Synth.Effect". Reordering the names would break that rule as well as
// the expected order of the tree.
const std::vector<std::string>& families() {
    static const std::vector<std::string> names{
        "Piano",        "ChromaticPerc", "Organ",      "Guitar",     "Bass",       "Strings",
        "Ensemble",     "Brass",         "Reed",       "Pipe",       "Synth.Lead", "Synth.Pad",
        "Synth.Effect", "Ethnic",        "Percussive", "SoundEffect"};
    return names;
}

// ---- Records and address table ----

TEST(CorvanePresetRecords, HoldTheCountsOfTheList) {
    // Fatal, so that an empty table ends the test before front() and back() are called on it.
    ASSERT_EQ(table().size(), 1797u);
    // The list starts at program 1 because 0/0/0 has no voice, which a row of the known voices
    // checks too.
    EXPECT_EQ(table().front().address, (Address{0, 0, 1}));
    EXPECT_EQ(table().back().address, (Address{127, 0, 91}));

    std::set<const VoiceInfo*> distinct;
    std::set<std::string> names;
    std::size_t normalVoices = 0, normalElements = 0, drumKits = 0, drumElements = 0;
    for (const Record& record : table()) {
        distinct.insert(record.voice);
        names.insert(record.voice->name);
        (isDrumKit(*record.voice) ? drumKits : normalVoices) += 1;
        (isDrumKit(*record.voice) ? drumElements : normalElements) += record.voice->elements.size();
    }
    // As many distinct pointers as records, so no voice is listed under two addresses and the map
    // from voice to address is complete.
    EXPECT_EQ(distinct.size(), 1797u);
    // The repeats add up from the other tests. The 1754 normal voices have 521 with shared names
    // in 222 groups, leaving 1754 - 521 + 222 = 1455 names. The 43 kits have 41, as RockKit and
    // ElectroKit occur twice, and 1455 + 41 is 1496.
    EXPECT_EQ(names.size(), 1496u);
    EXPECT_EQ(normalVoices, 1754u);
    EXPECT_EQ(drumKits, 43u);
    // Equals the histogram of element counts further down: 456x1 + 758x2 + 180x3 + 181x4 + 63x5 +
    // 71x6 + 20x7 + 25x8 = 4317. A change to one normal voice's element list usually has to be
    // made in both places.
    EXPECT_EQ(normalElements, 4317u);
    EXPECT_EQ(drumElements, 2948u);
}

// One bank MSB with its expected contents. The flag drumKits holds for the bank as a whole, as no
// bank mixes kits and normal voices.
struct BankRow {
    int msb;
    std::size_t records;
    bool drumKits;
    std::map<int, std::size_t> voicesPerLsb;  // empty: not checked here
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// namespace of BankRow. Without it a failing row would be shown as raw bytes.
void PrintTo(const BankRow& row, std::ostream* os) {
    *os << "MSB " << row.msb;
}

class CorvaneBanks : public ::testing::TestWithParam<BankRow> {};

// Scans the whole table once per row, and counts the records of the row's MSB in total and by LSB.
TEST_P(CorvaneBanks, HoldTheirVoicesOnEveryLsb) {
    const BankRow& row = GetParam();
    std::size_t records = 0;
    std::map<int, std::size_t> perLsb;
    for (const Record& record : table()) {
        if (record.address.msb == row.msb) {
            ++records;
            ++perLsb[record.address.lsb];
            EXPECT_EQ(isDrumKit(*record.voice), row.drumKits) << record.voice->uvfPath;
        }
    }
    EXPECT_EQ(records, row.records);
    if (!row.voicesPerLsb.empty()) {
        // The counted map has an entry only for an LSB that holds a record. Comparing whole maps
        // therefore also shows that the LSBs left out of the row are empty.
        EXPECT_EQ(perLsb, row.voicesPerLsb);
    }
}

// The rows add up to 1797, so no other bank MSB holds a record.
INSTANTIATE_TEST_SUITE_P(
    Corvane, CorvaneBanks,
    ::testing::Values(
        BankRow{0, 954, false, {{0, 127},  {1, 10},   {3, 3},    {6, 4},     {8, 7},    {12, 3},
                                {14, 2},   {16, 7},   {17, 2},   {18, 13},   {19, 4},   {20, 4},
                                {24, 6},   {25, 3},   {27, 7},   {28, 2},    {32, 18},  {33, 4},
                                {34, 3},   {35, 12},  {36, 1},   {37, 3},    {38, 1},   {40, 27},
                                {41, 15},  {42, 4},   {43, 6},   {45, 11},   {64, 40},  {65, 24},
                                {66, 14},  {67, 7},   {68, 3},   {69, 2},    {70, 2},   {71, 2},
                                {72, 1},   {96, 16},  {97, 10},  {98, 4},    {99, 1},   {100, 1},
                                {101, 1},  {104, 3},  {105, 4},  {106, 4},   {107, 4},  {108, 6},
                                {109, 6},  {110, 5},  {111, 6},  {112, 100}, {113, 66}, {114, 51},
                                {115, 43}, {116, 35}, {117, 29}, {118, 29},  {119, 27}, {120, 21},
                                {121, 15}, {122, 13}, {123, 14}, {124, 11},  {125, 9},  {126, 9},
                                {127, 7}}},
        BankRow{64, 42, false, {{0, 42}}},
        BankRow{
            104, 502, false, {{0, 65}, {1, 43},  {2, 36},  {3, 28},  {4, 31},  {5, 23},  {6, 18},
                              {7, 13}, {8, 12},  {9, 14},  {10, 17}, {11, 13}, {12, 12}, {13, 13},
                              {14, 8}, {15, 11}, {16, 10}, {17, 9},  {18, 6},  {19, 9},  {20, 10},
                              {21, 6}, {22, 6},  {23, 5},  {24, 5},  {25, 7},  {26, 4},  {27, 5},
                              {28, 6}, {29, 5},  {30, 3},  {31, 3},  {32, 4},  {33, 4},  {34, 4},
                              {35, 4}, {36, 2},  {37, 3},  {38, 2},  {39, 1},  {40, 2},  {41, 2},
                              {42, 2}, {43, 2},  {44, 2},  {45, 2},  {46, 1},  {47, 2},  {48, 2},
                              {49, 2}, {50, 2},  {51, 1}}},
        BankRow{
            121,
            256,
            false,
            {{0, 128}, {1, 64}, {2, 31}, {3, 18}, {4, 7}, {5, 4}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}},
        BankRow{126, 12, true, {{0, 12}}}, BankRow{127, 31, true, {{0, 31}}}));

TEST(CorvanePresetRecords, ProgramsOfTheGeneralMidiBanks) {
    // Sets of program numbers, so the sizes below count different programs, not records.
    std::set<int> bank00, msb64, gm2Lsb0;
    for (const Record& record : table()) {
        const Address& a = record.address;
        if (a.msb == 0 && a.lsb == 0) {
            bank00.insert(a.program);
        } else if (a.msb == 64) {
            msb64.insert(a.program);
        } else if (a.msb == 121 && a.lsb == 0) {
            gm2Lsb0.insert(a.program);
        }
    }
    // With 1 as the lowest and 127 as the highest, 127 different programs leave no gap: program 0
    // is the one without a voice in bank 0/0.
    EXPECT_EQ(bank00.size(), 127u);
    EXPECT_EQ(*bank00.begin(), 1);
    EXPECT_EQ(*bank00.rbegin(), 127);
    // Here the ends say nothing about the middle. The bank has 42 voices between program 0 and
    // 115, and 64/0/2, for example, is empty.
    EXPECT_EQ(*msb64.begin(), 0);
    EXPECT_EQ(*msb64.rbegin(), 115);
    EXPECT_EQ(gm2Lsb0.size(), 128u);
}

TEST(CorvanePresetRecords, FoldersFollowTheBanks) {
    // Splits a path at its slashes. For "EKB_LEGACY/GM2/Piano" the slashes are at 10 and 14, so
    // the parts start at 0, 11 and 15. The last part finds no further slash and ends the loop.
    const auto parts = [](const std::string& path) {
        std::vector<std::string> split;
        // The variable next has no initial value, which is fine because the body sets it before
        // the step expression reads it. The end marker npos must not be increased by one, since it
        // would wrap to 0 and start the path again.
        for (std::size_t at = 0, next; at != std::string::npos;
             at = next == std::string::npos ? next : next + 1) {
            next = path.find('/', at);
            split.push_back(path.substr(at, next == std::string::npos ? next : next - at));
        }
        return split;
    };
    std::map<int, std::map<std::string, std::size_t>> branchesByMsb;
    // LSB -> whether it holds voices directly in a category folder, and below "Legacy".
    std::map<std::pair<int, int>, std::pair<bool, bool>> kinds;
    // Kits are left out, so each path seen in the loop must start with EKB_LEGACY.
    for (const VoiceInfo* voice : voicesWhere([](const VoiceInfo& v) { return !isDrumKit(v); })) {
        const Address& a = addressOf(voice);
        const std::vector<std::string> folders = parts(folderOf(*voice));
        ASSERT_EQ(folders.front(), "EKB_LEGACY");
        const std::string& branch = folders.at(1);
        // Voices in these banks must lie in a family folder, the others in a category folder or in
        // Legacy_DrumKit. In bank 0 no record has LSB 102 or 103, so the border between 101 and
        // 104 splits nothing.
        if (a.msb == 121 || a.msb == 64 || (a.msb == 0 && a.lsb <= 101)) {
            // Fatal because the third part is read by index just below.
            ASSERT_EQ(folders.size(), 3u) << voice->uvfPath;
            EXPECT_EQ(branch, a.msb == 121 ? "GM2" : "GM&QVZ") << voice->uvfPath;
            // In bank 64 the program does not choose the folder. Dog at 64/0/48 would be in
            // "Ensemble" by 48 / 8 = 6 but lies in "SoundEffect". The division gives a valid index
            // for programs up to 127.
            EXPECT_EQ(folders[2],
                      a.msb == 64 ? "SoundEffect" : families()[std::size_t(a.program / 8)])
                << voice->uvfPath;
        } else {
            // Below "Legacy" the category is one level deeper, so the path has three parts instead
            // of two. A Legacy_DrumKit voice has two parts as well, but no category name.
            const bool legacy = branch == "Legacy";
            const std::string category = legacy ? folders.at(2) : branch;
            EXPECT_EQ(folders.size(), legacy ? 3u : 2u) << voice->uvfPath;
            // The five voices of Legacy_DrumKit are counted by branch only. Recording them in
            // kinds would count them as voices directly in a category folder.
            if (branch != "Legacy_DrumKit") {
                EXPECT_NE(std::find(categories().begin(), categories().end(), category),
                          categories().end())
                    << voice->uvfPath;
                // A new map entry starts as false and false. The binding is by reference, so
                // setting a flag changes the entry in the map, and the flags gather over all
                // voices of the same MSB and LSB.
                auto& [direct, below] = kinds[{a.msb, a.lsb}];
                (legacy ? below : direct) = true;
            }
        }
        // The fourteen category folders are merged under one key, so the expected map stays at one
        // number per kind of branch.
        ++branchesByMsb[a.msb][branch == "Legacy" || branch == "GM&QVZ" || branch == "GM2" ||
                                       branch == "Legacy_DrumKit"
                                   ? branch
                                   : "category"];
    }
    // Each row adds up to its bank: 437 + 79 + 438 = 954 and 311 + 186 + 5 = 502. Across the banks
    // the sums are those of the folder tree, for example 438 + 186 = 624 voices below "Legacy".
    EXPECT_EQ(branchesByMsb, (std::map<int, std::map<std::string, std::size_t>>{
                                 {0, {{"GM&QVZ", 437}, {"category", 79}, {"Legacy", 438}}},
                                 {64, {{"GM&QVZ", 42}}},
                                 {104, {{"category", 311}, {"Legacy", 186}, {"Legacy_DrumKit", 5}}},
                                 {121, {{"GM2", 256}}}}));
    // Bank 104 with LSB 20, 23, 26 and 28 to 51 holds direct voices only, bank 0 with LSB 125 and
    // 126 Legacy voices only; every other LSB of these banks holds both.
    for (const auto& [bank, held] : kinds) {
        const auto [msb, lsb] = bank;
        const bool directOnly = msb == 104 && (lsb == 20 || lsb == 23 || lsb == 26 || lsb >= 28);
        const bool legacyOnly = msb == 0 && (lsb == 125 || lsb == 126);
        // The pair is voices directly in a category, then voices below "Legacy". 104/20 expects
        // true and false, 0/125 expects false and true, and other pairs expect both to be true.
        EXPECT_EQ(held, std::make_pair(!legacyOnly, !directOnly)) << msb << "/" << lsb;
    }
    // LSB 104 to 127 of bank 0 are 24 values, and LSB 0 to 51 of bank 104 are 52. An LSB without a
    // category voice would have no entry and escape the loop above, so this count catches it.
    EXPECT_EQ(kinds.size(), 24u + 52u);
}

TEST(CorvanePresetRecords, ProgramsOfTheCategoryFolders) {
    // Keyed by the last folder name, so the direct category folder and the one below "Legacy" go
    // into one list.
    std::map<std::string, std::vector<int>> programs;
    for (const VoiceInfo* voice : voicesWhere([](const VoiceInfo& v) { return !isDrumKit(v); })) {
        const Address& a = addressOf(voice);
        // Leaves out the family folders, where the program settles the folder by rule, and the
        // five drum sounds of bank 104, which have no category.
        if ((a.msb == 0 && a.lsb >= 104) ||
            (a.msb == 104 && !voice->uvfPath.starts_with("EKB_LEGACY/Legacy_DrumKit/"))) {
            const std::string folder = folderOf(*voice);
            programs[folder.substr(folder.rfind('/') + 1)].push_back(a.program);
        }
    }
    // Counts the programs from low to high, both included. An unknown category creates an empty
    // list and gives 0. The count is signed, which is why it is compared with plain integers
    // below.
    const auto within = [&programs](const std::string& category, int low, int high) {
        const std::vector<int>& list = programs[category];
        return std::count_if(list.begin(), list.end(),
                             [low, high](int p) { return p >= low && p <= high; });
    };
    // The 38 voices of "EKB_LEGACY/Brass" and the 68 of "EKB_LEGACY/Legacy/Brass".
    EXPECT_EQ(programs["Brass"].size(), 106u);
    // Five Brass voices lie outside programs 56 to 63. In the category folders the program is only
    // a hint, so a folder cannot be worked out from it as it can for the families.
    EXPECT_EQ(within("Brass", 56, 63), 101);
    EXPECT_EQ(programs["Organ"].size(), 108u);
    EXPECT_EQ(within("Organ", 16, 23), 107);
    // By the family rule these programs would be "Synth.Lead", as 80 / 8 is 10, yet 14 voices
    // filed under Bass have them.
    EXPECT_EQ(within("Bass", 80, 87), 14);
    EXPECT_EQ(*std::min_element(programs["Pad"].begin(), programs["Pad"].end()), 50);
    EXPECT_EQ(*std::max_element(programs["Pad"].begin(), programs["Pad"].end()), 101);
}

TEST(CorvanePresetRecords, LabelsFollowTheirGrammarWithIndicesAtTheirPositions) {
    for (const Record& record : table()) {
        const VoiceInfo& voice = *record.voice;
        // A fatal check inside a helper returns from the helper only. The wrapper also ends this
        // test, so the labels are not read with wrong indices.
        ASSERT_NO_FATAL_FAILURE(expectElementsAtTheirPositions(voice));
        for (const auto& [label, index] : voice.elements) {
            // The path's root decides the form: no normal voice has a drum label, no kit a range.
            const auto key = readDrumLabel(label);
            // The reader is given the index because a normal label contains its own number, one
            // higher than the index.
            const auto range = readNormalLabel(label, index);
            EXPECT_EQ(key.has_value(), isDrumKit(voice)) << label;
            EXPECT_EQ(range.has_value(), !isDrumKit(voice)) << label;
            if (range) {
                EXPECT_LE(range->low, range->high) << label;
                // Writes the label again from the parsed parts and compares the whole text, so a
                // difference the reader would accept still fails. Index 0 gives "001", and the
                // full range gives "Element #001[C-2:G8]". The padding works for numbers up to
                // 999.
                EXPECT_EQ(label, "Element #" +
                                     std::string(3 - std::to_string(index + 1).size(), '0') +
                                     std::to_string(index + 1) + "[" + noteName(range->low) + ":" +
                                     noteName(range->high) + "]");
            }
            if (key) {
                // The notes C#-1 to G5 are 13 to 91, which is 79 keys and the size of the largest
                // kits.
                EXPECT_GE(key->key, note("C#-1")) << label;
                EXPECT_LE(key->key, note("G5")) << label;
                EXPECT_FALSE(key->sound.starts_with(" ")) << label;
                // An empty sound text passes, since there is no character to reject. Kit 126/0/46
                // has five such keys.
                EXPECT_TRUE(std::all_of(key->sound.begin(), key->sound.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') ||
                           std::string_view(" -!&'+,\"").find(c) != std::string_view::npos;
                })) << label;
                EXPECT_LE(label.size(), 37u) << label;
            }
        }
    }
}

TEST(CorvanePresetRecords, NamesAndPathsFollowTheirRules) {
    // Voices are grouped by exact name and by path, and spellings by their lower-case form. Kits
    // go into the path and spelling maps but not into normalByName.
    std::map<std::string, std::vector<const VoiceInfo*>> normalByName, byPath;
    std::map<std::string, std::set<std::string>> byLowerCase;
    std::size_t longestKitName = 0, kitNamesWithSigns = 0;
    for (const Record& record : table()) {
        const VoiceInfo& voice = *record.voice;
        // The path is fully fixed by folder and name, so renaming or moving a voice means changing
        // both its name or folder and its path.
        EXPECT_EQ(voice.uvfPath, folderOf(voice) + "/" + voice.name + ".uvf");
        EXPECT_FALSE(voice.uvfPath.starts_with("/")) << voice.uvfPath;
        byPath[voice.uvfPath].push_back(&voice);
        std::string lower = voice.name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return char(std::tolower(c)); });
        byLowerCase[lower].insert(voice.name);
        // Kits leave the loop here, so the limits on length and signs that follow apply to normal
        // voices alone. Kit names can contain a blank or "&", and two of them do.
        if (isDrumKit(voice)) {
            const std::string folder = folderOf(voice);
            EXPECT_TRUE(folder == "DRUM_KIT/DrumKit" || folder == "DRUM_KIT/Legacy_DrumKit")
                << voice.uvfPath;
            longestKitName = std::max(longestKitName, voice.name.size());
            kitNamesWithSigns += voice.name.find_first_of(" &") != std::string::npos ? 1 : 0;
            continue;
        }
        EXPECT_GE(voice.name.size(), 3u) << voice.name;
        EXPECT_LE(voice.name.size(), 19u) << voice.name;
        EXPECT_TRUE(hasVoiceNameSignsOnly(voice.name)) << voice.name;
        normalByName[voice.name].push_back(&voice);
    }
    EXPECT_EQ(longestKitName, 16u);
    EXPECT_EQ(kitNamesWithSigns, 2u);

    // 222 names are carried by 521 normal voices, which makes 299 more voices than names.
    const Shared sharedNames = sharedOf(normalByName);
    EXPECT_EQ(sharedNames.groups, 222u);
    EXPECT_EQ(sharedNames.members, 521u);

    std::size_t sharedPaths = 0, sameElements = 0;
    for (const auto& [path, voices] : byPath) {
        if (voices.size() > 1) {
            ++sharedPaths;
            // Fatal because both voices are read by index in the next lines.
            ASSERT_EQ(voices.size(), 2u) << path;
            EXPECT_TRUE(path.starts_with("EKB_LEGACY/Legacy/")) << path;
            EXPECT_NE(addressOf(voices[0]), addressOf(voices[1])) << path;
            // Voices with the same path normally differ in their elements, as the two AltoSax do
            // with one range and two ranges. The MutedGuitar pair at 0/112/28 and 0/119/28 is
            // equal in everything but the address, so a path or a comparison of contents cannot
            // replace the pointer.
            if (voices[0]->elements == voices[1]->elements) {
                ++sameElements;
                EXPECT_EQ(path, "EKB_LEGACY/Legacy/E.Guitar/MutedGuitar.uvf");
            }
        }
    }
    EXPECT_EQ(sharedPaths, 15u);
    EXPECT_EQ(sameElements, 1u);

    // Names that differ in letter case only are different names, never in one folder.
    std::set<std::set<std::string>> caseOnly;
    // The spellings are a set, so a name that many voices spell alike counts once and is not
    // reported.
    for (const auto& [lower, spellings] : byLowerCase) {
        if (spellings.size() > 1) {
            caseOnly.insert(spellings);
        }
    }
    EXPECT_EQ(caseOnly, (std::set<std::set<std::string>>{{"SeaShore", "Seashore"},
                                                         {"GunShot", "Gunshot"},
                                                         {"SteelDrums", "Steeldrums"},
                                                         {"PanFlute", "Panflute"}}));
    std::map<std::string, std::set<std::string>> folderNames;
    // Walks over the distinct paths, so the 15 paths with two voices do not count as a clash. An
    // insertion fails only when two different paths in one folder become equal in lower case, as
    // they would clash on a file system that ignores case.
    for (const auto& [path, voices] : byPath) {
        std::string lower = path;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return char(std::tolower(c)); });
        EXPECT_TRUE(folderNames[folderOf(*voices[0])].insert(lower).second) << path;
    }

    // Kit names shared by one kit in each folder.
    EXPECT_EQ(lookup({127, 0, 16})->uvfPath, "DRUM_KIT/Legacy_DrumKit/RockKit.uvf");
    EXPECT_EQ(lookup({127, 0, 90})->uvfPath, "DRUM_KIT/DrumKit/RockKit.uvf");
    // ElectroKit and RockKit are the two names held by two kits each. They account for 43 kits
    // having 41 names.
    EXPECT_EQ(voicesWhere([](const VoiceInfo& v) { return v.name == "ElectroKit"; }).size(), 2u);
    // No kit has the name of a normal voice, so the names of the two groups can be added up
    // without overlap.
    EXPECT_EQ(voicesWhere([&normalByName](const VoiceInfo& v) {
                  return isDrumKit(v) && normalByName.count(v.name) != 0;
              }).size(),
              0u);
}

TEST(CorvanePresetRecords, ElementCountsAndKeyRangeLayouts) {
    Histogram elements;
    std::map<std::string, std::size_t> layouts;
    std::size_t twoWaySplits = 0, unordered = 0;
    int narrowest = 128;
    for (const VoiceInfo* voice : voicesWhere([](const VoiceInfo& v) { return !isDrumKit(v); })) {
        const std::vector<KeyRange> ranges = rangesOf(*voice);
        ++elements[ranges.size()];
        const std::string layout = layoutOf(ranges);
        ++layouts[layout];
        twoWaySplits += layout == "split" && ranges.size() == 2 ? 1 : 0;
        // Becomes true when some element starts lower than one listed before it. The ranges
        // C-2:B2, E3:D#4, E4:G8, C3:D#3 do this with their last element, so the order of elements
        // must not be taken as the order on the keyboard.
        bool later = false;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            // Both ends belong to the range, hence the one added. C3:D#3 holds four notes, the
            // smallest width found.
            narrowest = std::min(narrowest, ranges[i].high - ranges[i].low + 1);
            for (std::size_t j = i + 1; j < ranges.size(); ++j) {
                later = later || ranges[j].low < ranges[i].low;
            }
        }
        unordered += later ? 1 : 0;
        // A single element has to cover the whole keyboard, as nothing else could sound outside
        // its range.
        if (ranges.size() == 1) {
            EXPECT_EQ(layout, "layers") << voice->uvfPath;
        }
    }
    EXPECT_EQ(
        elements,
        (Histogram{{1, 456}, {2, 758}, {3, 180}, {4, 181}, {5, 63}, {6, 71}, {7, 20}, {8, 25}}));
    // The counts add up to the 1754 normal voices, as those of the element histogram do. A voice
    // that changes its kind of layout changes two numbers here.
    EXPECT_EQ(layouts, (std::map<std::string, std::size_t>{{"layers", 1518},
                                                           {"split", 25},
                                                           {"split+layers", 10},
                                                           {"repeated", 7},
                                                           {"repeated+layers", 4},
                                                           {"overlap", 91},
                                                           {"overlap+layers", 61},
                                                           {"gaps+layers", 38}}));
    // Of the 25 pure splits one has more than two elements: OrchestralHarp, whose four ranges tile
    // the keyboard without being in order.
    EXPECT_EQ(twoWaySplits, 24u);
    EXPECT_EQ(unordered, 63u);
    EXPECT_EQ(narrowest, 4);
}

// ---- Voices known one by one ----

struct KnownVoice {
    // The three parts are given as numbers and narrowed to bytes in the test. Program numbers
    // start at 0.
    Address address;
    const char* name;  // null: no voice at the address
    // Compared by content with the voice's path, and not read when name is null.
    const char* path;
    Elements elements;  // empty: not checked beyond the count
    std::size_t count;  // 0: not checked
};

// Names a failing row by its address, which is shorter than its label lists and is also what the
// look-up takes.
void PrintTo(const KnownVoice& row, std::ostream* os) {
    *os << row.address.msb << "/" << row.address.lsb << "/" << row.address.program;
}

class CorvaneKnownVoices : public ::testing::TestWithParam<KnownVoice> {};

// Asks the look-up function, the model and the look-up by model name, and compares the pointers
// they return. For an address without a voice all of them must give null.
TEST_P(CorvaneKnownVoices, AnswerTheLookup) {
    const KnownVoice& row = GetParam();
    const auto msb = std::uint8_t(row.address.msb), lsb = std::uint8_t(row.address.lsb),
               program = std::uint8_t(row.address.program);
    const VoiceInfo* voice = lookup(row.address);
    // The model and the look-up by model name answer the same.
    EXPECT_EQ(Corvane::spec().getPresetVoiceInfo(msb, lsb, program), voice);
    EXPECT_EQ(getPresetVoiceInfo("corvane", msb, lsb, program), voice);
    // A second search must return the same object, not an equal copy, since the tests use the
    // pointer to identify a voice.
    EXPECT_EQ(lookup(row.address), voice);
    // Rows without a voice end here. The comparisons that follow would read through a null voice
    // pointer and compare with a null name.
    if (row.name == nullptr) {
        EXPECT_EQ(voice, nullptr);
        return;
    }
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->name, row.name);
    EXPECT_EQ(voice->uvfPath, row.path);
    if (row.count != 0) {
        EXPECT_EQ(voice->elements.size(), row.count);
    }
    if (!row.elements.empty()) {
        EXPECT_EQ(voice->elements, row.elements);
    }
}

// Builds a normal voice's expected element list from its ranges alone. labels({"C-2:C6",
// "C#6:G8"}) gives "Element #001[C-2:C6]" with index 0 and "Element #002[C#6:G8]" with index 1.
Elements labels(std::initializer_list<const char*> ranges) {
    Elements elements;
    for (const char* range : ranges) {
        const std::string number = std::to_string(elements.size() + 1);
        // The size is read before the new pair is added, so it is the index of that pair, while
        // the number in the text is one higher.
        elements.emplace_back(
            "Element #" + std::string(3 - number.size(), '0') + number + "[" + range + "]",
            elements.size());
    }
    return elements;
}

// Many rows are voices that are easily confused. BrightPiano stands at 0/0/1, 0/112/1 and 121/0/1
// in three folders, AltoSax has one path at two addresses but different ranges, and Seashore and
// SeaShore differ in the case of one letter.
INSTANTIATE_TEST_SUITE_P(
    Normal, CorvaneKnownVoices,
    ::testing::Values(
        KnownVoice{{0, 0, 1},
                   "BrightPiano",
                   "EKB_LEGACY/GM&QVZ/Piano/BrightPiano.uvf",
                   labels({"C-2:G8"}),
                   1},
        KnownVoice{{0, 0, 0}, nullptr, "", {}, 0},
        KnownVoice{{121, 0, 0},
                   "GrandPiano",
                   "EKB_LEGACY/GM2/Piano/GrandPiano.uvf",
                   labels({"C-2:G8", "C-2:G8", "C-2:G8"}),
                   3},
        KnownVoice{{0, 40, 98},
                   "GlockenChime",
                   "EKB_LEGACY/GM&QVZ/Synth.Effect/GlockenChime.uvf",
                   labels({"C-2:G8", "C-2:G8"}),
                   2},
        KnownVoice{{64, 0, 48}, "Dog", "EKB_LEGACY/GM&QVZ/SoundEffect/Dog.uvf", {}, 0},
        KnownVoice{{64, 0, 2}, nullptr, "", {}, 0},
        KnownVoice{{0, 112, 1}, "BrightPiano", "EKB_LEGACY/Legacy/Piano/BrightPiano.uvf", {}, 0},
        KnownVoice{{121, 0, 1}, "BrightPiano", "EKB_LEGACY/GM2/Piano/BrightPiano.uvf", {}, 0},
        KnownVoice{{0, 112, 65},
                   "AltoSax",
                   "EKB_LEGACY/Legacy/Woodwind/AltoSax.uvf",
                   labels({"C-2:G8"}),
                   1},
        KnownVoice{{0, 114, 65},
                   "AltoSax",
                   "EKB_LEGACY/Legacy/Woodwind/AltoSax.uvf",
                   labels({"C-2:C6", "C#6:G8"}),
                   2},
        KnownVoice{{0, 112, 28},
                   "MutedGuitar",
                   "EKB_LEGACY/Legacy/E.Guitar/MutedGuitar.uvf",
                   labels({"C-2:G8"}),
                   1},
        KnownVoice{{0, 119, 28},
                   "MutedGuitar",
                   "EKB_LEGACY/Legacy/E.Guitar/MutedGuitar.uvf",
                   labels({"C-2:G8"}),
                   1},
        KnownVoice{{0, 0, 122}, "Seashore", "EKB_LEGACY/GM&QVZ/SoundEffect/Seashore.uvf", {}, 0},
        KnownVoice{{104, 0, 122},
                   "SeaShore",
                   "EKB_LEGACY/Legacy_DrumKit/SeaShore.uvf",
                   labels({"C-2:B6", "C7:G8"}),
                   2},
        KnownVoice{{104, 0, 125},
                   "Helicopter",
                   "EKB_LEGACY/Legacy_DrumKit/Helicopter.uvf",
                   labels({"C-2:G8"}),
                   1},
        KnownVoice{{104, 0, 126},
                   "Applause1",
                   "EKB_LEGACY/Legacy_DrumKit/Applause1.uvf",
                   labels({"C-2:G8"}),
                   1},
        KnownVoice{{104, 1, 126},
                   "Applause2",
                   "EKB_LEGACY/Legacy_DrumKit/Applause2.uvf",
                   labels({"C-2:G8"}),
                   1},
        KnownVoice{{104, 0, 127},
                   "GunShot",
                   "EKB_LEGACY/Legacy_DrumKit/GunShot.uvf",
                   labels({"C-2:B4", "C5:G8"}),
                   2},
        KnownVoice{{0, 0, 46},
                   "OrchestralHarp",
                   "EKB_LEGACY/GM&QVZ/Strings/OrchestralHarp.uvf",
                   labels({"C-2:B2", "E3:D#4", "E4:G8", "C3:D#3"}),
                   4},
        KnownVoice{{0, 0, 48},
                   "Strings1",
                   "EKB_LEGACY/GM&QVZ/Ensemble/Strings1.uvf",
                   labels({"C-2:G6", "C-2:G3", "C-2:G3", "G#6:G8", "G#6:G8"}),
                   5},
        KnownVoice{
            {0, 120, 88},
            "PanHeaven",
            "EKB_LEGACY/Legacy/Pad/PanHeaven.uvf",
            labels({"C-2:G8", "C-2:G8", "C-2:G8", "C-2:G8", "C-2:B5", "C6:G8", "C-2:B5", "C6:G8"}),
            8},
        KnownVoice{{0, 64, 66},
                   "TenorSax2",
                   "EKB_LEGACY/GM&QVZ/Reed/TenorSax2.uvf",
                   labels({"C-2:C5", "C#5:G8"}),
                   2}));

// Kits are checked here by name, path and number of keys. The rows without a voice are the
// neighbours of real ones: the program after the last kit of bank 127, program 0 of bank 126 and
// LSB 1 of bank 127.
INSTANTIATE_TEST_SUITE_P(
    DrumKits, CorvaneKnownVoices,
    ::testing::Values(
        KnownVoice{{127, 0, 0}, "StandardKit", "DRUM_KIT/DrumKit/StandardKit.uvf", {}, 72},
        KnownVoice{{127, 0, 91}, "RealDrumKit", "DRUM_KIT/DrumKit/RealDrumKit.uvf", {}, 72},
        KnownVoice{{127, 0, 92}, nullptr, "", {}, 0},
        KnownVoice{{126, 0, 8}, "NoisesKit", "DRUM_KIT/Legacy_DrumKit/NoisesKit.uvf", {}, 13},
        KnownVoice{{127, 0, 16}, "RockKit", "DRUM_KIT/Legacy_DrumKit/RockKit.uvf", {}, 72},
        KnownVoice{{127, 0, 90}, "RockKit", "DRUM_KIT/DrumKit/RockKit.uvf", {}, 72},
        KnownVoice{{126, 0, 0}, nullptr, "", {}, 0}, KnownVoice{{127, 1, 0}, nullptr, "", {}, 0}));

// Keys outside the banks find nothing; the bytes of the key do not mix.
INSTANTIATE_TEST_SUITE_P(
    Absent, CorvaneKnownVoices,
    ::testing::Values(
        KnownVoice{{1, 0, 0}, nullptr, "", {}, 0}, KnownVoice{{0, 2, 0}, nullptr, "", {}, 0},
        KnownVoice{{0, 102, 0}, nullptr, "", {}, 0}, KnownVoice{{0, 103, 0}, nullptr, "", {}, 0},
        KnownVoice{{63, 0, 0}, nullptr, "", {}, 0}, KnownVoice{{64, 1, 0}, nullptr, "", {}, 0},
        KnownVoice{{65, 0, 0}, nullptr, "", {}, 0}, KnownVoice{{103, 0, 0}, nullptr, "", {}, 0},
        KnownVoice{{104, 52, 0}, nullptr, "", {}, 0}, KnownVoice{{105, 0, 0}, nullptr, "", {}, 0},
        KnownVoice{{120, 0, 0}, nullptr, "", {}, 0}, KnownVoice{{121, 10, 0}, nullptr, "", {}, 0},
        KnownVoice{{122, 0, 0}, nullptr, "", {}, 0}, KnownVoice{{125, 0, 0}, nullptr, "", {}, 0},
        KnownVoice{{0, 0, 128}, nullptr, "", {}, 0}, KnownVoice{{128, 0, 0}, nullptr, "", {}, 0},
        KnownVoice{{0, 128, 1}, nullptr, "", {}, 0},
        KnownVoice{{255, 255, 255}, nullptr, "", {}, 0}));

TEST(CorvaneLookup, AddressesAndPointersAreStable) {
    const VoiceInfo* withLsb = lookup({0, 1, 0});
    ASSERT_NE(withLsb, nullptr);
    // Takes the answer back through the reverse map, so the two directions are checked against
    // each other at an LSB other than 0.
    EXPECT_EQ(addressOf(withLsb), (Address{0, 1, 0}));
    EXPECT_EQ(lookup({0, 1, 0}), withLsb);
    EXPECT_EQ(lookup({127, 0, 91}), table().back().voice);
    // Every voice is reached through exactly one address.
    std::set<const VoiceInfo*> voices;
    for (const Record& record : table()) {
        EXPECT_TRUE(voices.insert(record.voice).second) << record.voice->uvfPath;
    }
}

// ---- Drum kits ----

enum class Listing { Ascending, Order1, Order2, Order3, Order4 };

// What a kit must contain. The number of keys follows from the other fields: 126/0/43 runs from
// C#-1 to C5, 72 notes, and lacks 1 + 4 + 4 + 1 of them, leaving 62.
struct KitRow {
    Address address;
    const char* folder;
    std::size_t keys;
    const char* lowest;
    const char* highest;
    // Gaps between the lowest and the highest key, in ascending order, because they are compared
    // with a list built upwards. Notes beyond the two ends do not belong here.
    std::vector<std::pair<const char*, const char*>> missing;  // inclusive note ranges
    Listing listing;
};

void PrintTo(const KitRow& row, std::ostream* os) {
    *os << row.address.msb << "/" << row.address.lsb << "/" << row.address.program;
}

class CorvaneKits : public ::testing::TestWithParam<KitRow> {};

// Expands the ranges in the order given, without sorting or removing repeats, because the listing
// orders depend on it. A range whose high note is below its low note adds nothing.
std::vector<int> notesFrom(const std::vector<std::pair<const char*, const char*>>& ranges) {
    std::vector<int> notes;
    for (const auto& [low, high] : ranges) {
        for (int n = note(low); n <= note(high); ++n) {
            notes.push_back(n);
        }
    }
    return notes;
}

// The keys of the four listing orders that are not ascending.
std::vector<int> listingOf(Listing listing) {
    // These 19 keys end both Order1 and Order2. They are the ones left out of the leading part, so
    // the kit's last entries jump back to its lowest notes.
    const std::vector<int> trailing = notesFrom({{"C#-1", "F-1"},
                                                 {"G#-1", "A-1"},
                                                 {"C#3", "D#3"},
                                                 {"F#3", "G3"},
                                                 {"A3", "B3"},
                                                 {"F4", "G#4"}});
    std::vector<int> keys;
    switch (listing) {
        // The leading part has 43 keys and ends with C5 at index 42, then C#-1 follows at index
        // 43. With the 19 trailing keys that makes the 62 keys of kit 126/0/43.
        case Listing::Order1:
            keys = notesFrom({{"F#-1", "F#-1"},
                              {"A#-1", "C2"},
                              {"F2", "F#2"},
                              {"B2", "C3"},
                              {"E3", "F3"},
                              {"G#3", "G#3"},
                              {"C4", "E4"},
                              {"A4", "A#4"},
                              {"C5", "C5"}});
            keys.insert(keys.end(), trailing.begin(), trailing.end());
            break;
        // Differs from Order1 in that F2 to C3 is unbroken, adding the four notes G2 to A#2. That
        // gives 47 + 19 = 66 keys, as in kit 126/0/44.
        case Listing::Order2:
            keys = notesFrom({{"F#-1", "F#-1"},
                              {"A#-1", "C2"},
                              {"F2", "C3"},
                              {"E3", "F3"},
                              {"G#3", "G#3"},
                              {"C4", "E4"},
                              {"A4", "A#4"},
                              {"C5", "C5"}});
            keys.insert(keys.end(), trailing.begin(), trailing.end());
            break;
        // Ascending except for C#2 and A2, which are taken out of their places and listed last: 36
        // + 7 + 33 + 1 + 1 = 78 keys.
        case Listing::Order3:
            keys = notesFrom(
                {{"C#-1", "C2"}, {"D2", "G#2"}, {"A#2", "F#5"}, {"C#2", "C#2"}, {"A2", "A2"}});
            break;
        case Listing::Order4:
            keys = notesFrom({{"C#-1", "C5"}});
            // Starting from C#-1, note 13, the indices 31 and 32 are the notes 44 and 45, G#1 and
            // A1. The swap puts A1 before G#1, as the labels of kit 127/0/41 show.
            std::swap(keys[31], keys[32]);
            break;
        // Gives an empty list. The test compares an ascending kit with its own sorted notes and
        // does not call this function for it.
        case Listing::Ascending:
            break;
    }
    return keys;
}

// First compares the kit as a set of notes through its size, ends and gaps, then the order of the
// notes. A failure thus shows whether a key is wrong or merely in another place.
TEST_P(CorvaneKits, HoldTheirKeysInTheirListingOrder) {
    const KitRow& row = GetParam();
    const VoiceInfo* kit = lookup(row.address);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(folderOf(*kit), std::string("DRUM_KIT/") + row.folder);
    const std::vector<int> notes = notesOf(*kit);
    // Fatal, so front() and back() are not reached for an empty kit when the row expects keys.
    ASSERT_EQ(notes.size(), row.keys);
    std::vector<int> sorted = notes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.front(), note(row.lowest));
    EXPECT_EQ(sorted.back(), note(row.highest));
    std::vector<int> missing;
    for (int n = sorted.front(); n <= sorted.back(); ++n) {
        if (!std::binary_search(sorted.begin(), sorted.end(), n)) {
            missing.push_back(n);
        }
    }
    // Together with the number of keys this also rules out a key that is listed twice: it would
    // leave one note of the span unfilled, and that note would appear among the missing ones.
    EXPECT_EQ(missing, notesFrom(row.missing));
    EXPECT_EQ(notes, row.listing == Listing::Ascending ? sorted : listingOf(row.listing));
}

using M = std::vector<std::pair<const char*, const char*>>;

// Ascending rows need their notes only, the others name a listing order too. The gaps and the
// order are independent: 127/0/66 has no gap between C#-1 and F#5 but is not ascending.
INSTANTIATE_TEST_SUITE_P(
    Corvane, CorvaneKits,
    ::testing::Values(
        KitRow{{126, 0, 8}, "Legacy_DrumKit", 13, "C1", "C2", {}, Listing::Ascending},
        KitRow{{126, 0, 20}, "DrumKit", 70, "C#-1", "A#4", {}, Listing::Ascending},
        KitRow{{126, 0, 35}, "Legacy_DrumKit", 61, "C0", "C5", {}, Listing::Ascending},
        KitRow{{126, 0, 40},
               "DrumKit",
               37,
               "A#-1",
               "D4",
               M{{"C#2", "E2"}, {"G2", "A#2"}, {"C#3", "D#3"}, {"F#3", "G3"}, {"A3", "B3"}},
               Listing::Ascending},
        KitRow{{126, 0, 43},
               "DrumKit",
               62,
               "C#-1",
               "C5",
               M{{"G-1", "G-1"}, {"C#2", "E2"}, {"G2", "A#2"}, {"B4", "B4"}},
               Listing::Order1},
        KitRow{{126, 0, 44},
               "DrumKit",
               66,
               "C#-1",
               "C5",
               M{{"G-1", "G-1"}, {"C#2", "E2"}, {"B4", "B4"}},
               Listing::Order2},
        KitRow{{126, 0, 46}, "DrumKit", 71, "C#-1", "C5", M{{"B4", "B4"}}, Listing::Ascending},
        KitRow{{126, 0, 49},
               "Legacy_DrumKit",
               34,
               "C1",
               "B4",
               M{{"F#1", "G1"}, {"B1", "C2"}, {"F2", "F#2"}, {"C3", "C#3"}, {"F#3", "B3"}},
               Listing::Ascending},
        KitRow{{126, 0, 67}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{126, 0, 106}, "DrumKit", 77, "C#-1", "F5", {}, Listing::Ascending},
        KitRow{{126, 0, 109}, "DrumKit", 40, "C1", "D#4", {}, Listing::Ascending},
        KitRow{{126, 0, 110}, "DrumKit", 32, "C2", "G4", {}, Listing::Ascending},
        KitRow{{127, 0, 0}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 1}, "Legacy_DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 4}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 8}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 16}, "Legacy_DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 24}, "Legacy_DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 25}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 27}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 32}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 40}, "Legacy_DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 41}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Order4},
        KitRow{{127, 0, 48}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 56}, "DrumKit", 79, "C#-1", "G5", {}, Listing::Ascending},
        KitRow{{127, 0, 57}, "DrumKit", 79, "C#-1", "G5", {}, Listing::Ascending},
        KitRow{{127, 0, 58}, "DrumKit", 79, "C#-1", "G5", {}, Listing::Ascending},
        KitRow{{127, 0, 59}, "DrumKit", 79, "C#-1", "G5", {}, Listing::Ascending},
        KitRow{{127, 0, 60}, "DrumKit", 79, "C#-1", "G5", {}, Listing::Ascending},
        KitRow{{127, 0, 61}, "DrumKit", 79, "C#-1", "G5", {}, Listing::Ascending},
        KitRow{{127, 0, 66}, "DrumKit", 78, "C#-1", "F#5", {}, Listing::Order3},
        KitRow{{127, 0, 67}, "DrumKit", 70, "C#-1", "A#4", {}, Listing::Ascending},
        KitRow{{127, 0, 68}, "DrumKit", 79, "C#-1", "G5", {}, Listing::Ascending},
        KitRow{{127, 0, 69}, "DrumKit", 79, "C#-1", "G5", {}, Listing::Ascending},
        KitRow{{127, 0, 70}, "DrumKit", 79, "C#-1", "G5", {}, Listing::Ascending},
        KitRow{{127, 0, 71}, "DrumKit", 79, "C#-1", "G5", {}, Listing::Ascending},
        KitRow{{127, 0, 72}, "DrumKit", 79, "C#-1", "G5", {}, Listing::Ascending},
        KitRow{{127, 0, 86}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Ascending},
        KitRow{{127, 0, 87}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Order4},
        KitRow{{127, 0, 88}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Order4},
        KitRow{{127, 0, 89}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Order4},
        KitRow{{127, 0, 90}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Order4},
        KitRow{{127, 0, 91}, "DrumKit", 72, "C#-1", "C5", {}, Listing::Order4}));

// The rows above are not read here. The fixed count makes a new or removed kit fail, which is the
// sign that its row has to be added or taken out.
TEST(CorvaneKits, TheTableAboveIsEveryKit) {
    EXPECT_EQ(voicesWhere(isDrumKit).size(), 43u);
    Histogram keys;
    for (const VoiceInfo* kit : voicesWhere(isDrumKit)) {
        ++keys[kit->elements.size()];
    }
    // The entries add up to 43 kits, and keys times kits add up to the 2948 drum elements of the
    // first test.
    EXPECT_EQ(keys, (Histogram{{13, 1},
                               {32, 1},
                               {34, 1},
                               {37, 1},
                               {40, 1},
                               {61, 1},
                               {62, 1},
                               {66, 1},
                               {70, 2},
                               {71, 1},
                               {72, 19},
                               {77, 1},
                               {78, 1},
                               {79, 11}}));
}

// The index is the position in the kit's list, not a note number, so a row fixes both the text and
// the listing order.
struct KitLabel {
    Address address;
    std::size_t index;
    const char* label;
};

void PrintTo(const KitLabel& row, std::ostream* os) {
    *os << row.address.msb << "/" << row.address.lsb << "/" << row.address.program << " #"
        << row.index;
}

class CorvaneKitLabels : public ::testing::TestWithParam<KitLabel> {};

TEST_P(CorvaneKitLabels, StandAtTheirIndex) {
    const KitLabel& row = GetParam();
    const VoiceInfo* kit = lookup(row.address);
    ASSERT_NE(kit, nullptr);
    // Fatal, because the access by index below does no range check of its own.
    ASSERT_LT(row.index, kit->elements.size());
    EXPECT_EQ(kit->elements[row.index],
              (std::pair<std::string, std::size_t>{row.label, row.index}));
}

// The rows sit where a slip would show: the first and last key of a kit, the swapped pair A1 and
// G#1 of 127/0/41, the jump from C5 back to C#-1 in 126/0/43, and a text that ends in a blank.
INSTANTIATE_TEST_SUITE_P(
    Corvane, CorvaneKitLabels,
    ::testing::Values(KitLabel{{127, 0, 0}, 0, "[C#-1] Surdo Mute"},
                      KitLabel{{127, 0, 0}, 1, "[D-1] Surdo Open"},
                      KitLabel{{127, 0, 0}, 71, "[C5] Bell Tree"},
                      KitLabel{{126, 0, 8}, 0, "[C1] White Noise"},
                      KitLabel{{126, 0, 8}, 12, "[C2] Pink Noise Up LFO"},
                      KitLabel{{127, 0, 41}, 30, "[G1] Tom Real Brushes 2"},
                      KitLabel{{127, 0, 41}, 31, "[A1] Tom Real Brushes 3"},
                      KitLabel{{127, 0, 41}, 32, "[G#1] Hi-Hat Pedal Real Brushes"},
                      KitLabel{{127, 0, 41}, 33, "[A#1] Hi-Hat Open Real Brushes"},
                      KitLabel{{126, 0, 43}, 42, "[C5] Wind Chime"},
                      KitLabel{{126, 0, 43}, 43, "[C#-1] Cajon Low"},
                      KitLabel{{126, 0, 20}, 0, "[C#-1] BD Electro "},
                      // The five empty instrument texts keep the blank after the key.
                      KitLabel{{126, 0, 46}, 6, "[G-1] "}, KitLabel{{126, 0, 46}, 36, "[C#2] "},
                      KitLabel{{126, 0, 46}, 37, "[D2] "}, KitLabel{{126, 0, 46}, 38, "[D#2] "},
                      KitLabel{{126, 0, 46}, 39, "[E2] "}));

TEST(CorvaneKits, TextsKeepTheirBlanksAndQuotes) {
    std::vector<std::pair<Address, std::size_t>> empty;
    std::size_t longest = 0;
    for (const VoiceInfo* kit : voicesWhere(isDrumKit)) {
        for (const auto& [label, index] : kit->elements) {
            longest = std::max(longest, label.size());
            // A label such as "[G-1] " has an empty sound, because the blank after the bracket
            // belongs to the form of the label and not to the text.
            if (readDrumLabel(label)->sound.empty()) {
                empty.emplace_back(addressOf(kit), index);
            }
        }
    }
    // The five keys are all in kit 126/0/46. Its notes rise from C#-1, 13, so index 6 is 19, G-1,
    // and the indices 36 to 39 are 49 to 52, C#2 to E2.
    EXPECT_EQ(empty, (std::vector<std::pair<Address, std::size_t>>{{{126, 0, 46}, 6},
                                                                   {{126, 0, 46}, 36},
                                                                   {{126, 0, 46}, 37},
                                                                   {{126, 0, 46}, 38},
                                                                   {{126, 0, 46}, 39}}));
    // The grammar test allows at most 37 characters. This one demands that some label has exactly
    // that length, so the limit cannot become looser than the data.
    EXPECT_EQ(longest, 37u);

    const std::vector<DrumKey> electro = keysOf(*lookup({126, 0, 20}));
    // Counts the texts that trimming would alter. Two of the kit's 70 have no blank at the end,
    // and the last two, for A4 and A#4, have two blanks and are part of the 68.
    std::size_t endingInBlank = 0;
    for (const DrumKey& key : electro) {
        endingInBlank += key.sound.ends_with(" ") ? 1 : 0;
    }
    EXPECT_EQ(endingInBlank, 68u);
    EXPECT_TRUE(electro[68].sound.ends_with("  "));
    EXPECT_TRUE(electro[69].sound.ends_with("  "));

    const std::vector<DrumKey> voices = keysOf(*lookup({126, 0, 109}));
    ASSERT_EQ(voices.size(), 40u);
    for (const DrumKey& key : voices) {
        const auto open = key.sound.find('"');
        ASSERT_NE(open, std::string::npos) << key.sound;
        // Starts one character after the first quote, otherwise the search would find that same
        // quote again.
        const auto close = key.sound.find('"', open + 1);
        ASSERT_NE(close, std::string::npos) << key.sound;
        // At least one character has to stand between the quotes, so an empty pair fails.
        EXPECT_GT(close, open + 1) << key.sound;
    }
}

// ---- Folder trees ----

TEST(CorvanePresetTrees, RootsAndTheirEntries) {
    // The roots are compared by address. The model and the look-up by model name must hand out
    // these very nodes, not equal trees built a second time.
    const Node* normal = detail::getPresetNormalTreeRoot_Corvane();
    const Node* drums = detail::getPresetDrumTreeRoot_Corvane();
    EXPECT_EQ(normal, &detail::Corvane::node_EKB_LEGACY);
    EXPECT_EQ(drums, &detail::Corvane::node_DRUM_KIT);
    EXPECT_NE(normal, drums);
    EXPECT_EQ(detail::getPresetNormalTreeRoot_Corvane(), normal);
    EXPECT_EQ(detail::getPresetDrumTreeRoot_Corvane(), drums);
    EXPECT_EQ(&Corvane::spec().getPresetNormalTreeRoot(), normal);
    EXPECT_EQ(&Corvane::spec().getPresetDrumTreeRoot(), drums);
    EXPECT_EQ(&getPresetNormalTreeRoot("corvane"), normal);
    EXPECT_EQ(&getPresetDrumTreeRoot("corvane"), drums);

    const auto entryNames = [](const Node& node) {
        std::vector<std::string> names;
        for (const DirEntry& entry : node.children) {
            names.push_back(entry.name);
        }
        return names;
    };
    // The fourteen categories come first, then the four collecting folders. Both the entry order
    // and the node table below depend on this sequence.
    std::vector<std::string> top = categories();
    top.insert(top.end(), {"Legacy", "Legacy_DrumKit", "GM&QVZ", "GM2"});
    EXPECT_EQ(entryNames(*normal), top);
    EXPECT_EQ(entryNames(folderAt("EKB_LEGACY/Legacy")), categories());
    EXPECT_EQ(entryNames(folderAt("EKB_LEGACY/GM&QVZ")), families());
    EXPECT_EQ(entryNames(folderAt("EKB_LEGACY/GM2")), families());
    EXPECT_EQ(entryNames(*drums), (std::vector<std::string>{"DrumKit", "Legacy_DrumKit"}));
    // The same folder name occurs in both trees. One holds normal voices and the other kits, so
    // the two must not share a node.
    EXPECT_NE(&folderAt("EKB_LEGACY/Legacy_DrumKit"), &folderAt("DRUM_KIT/Legacy_DrumKit"));
}

// For a leaf voicesListed and voicesBelow are equal. For a folder with sub-folders the first is 0
// and the second is the sum of its leaves.
struct NodeRow {
    std::string path;
    std::size_t subFolders;
    std::size_t voicesListed;
    std::size_t voicesBelow;
};

// Every node below the top node, in the order in which the list builds them: post-order.
const std::vector<NodeRow>& nodeTable() {
    // Built once by a lambda that is called on the spot, so the finished rows can be constant.
    static const std::vector<NodeRow> rows = [] {
        std::vector<NodeRow> table;
        // Each array is read by the index of its category or family name. Brass is index 5 in both
        // category arrays, with 38 direct voices and 68 below "Legacy".
        const std::array<std::size_t, 14> direct{1, 10, 54, 12, 15, 38, 19,
                                                 3, 10, 2,  40, 16, 71, 99};
        const std::array<std::size_t, 14> legacy{17, 33, 54, 18, 36, 68, 37,
                                                 28, 21, 56, 53, 6,  62, 135};
        // The last entry, SoundEffect, combines the 42 voices of bank 64 with 8 from bank 0, which
        // makes 50.
        const std::array<std::size_t, 16> gm{38, 20, 36, 29, 42, 12, 34, 32,
                                             13, 8,  36, 29, 56, 21, 23, 50};
        const std::array<std::size_t, 16> gm2{24, 12, 17, 24, 16, 10, 17, 19,
                                              8,  8,  16, 10, 11, 10, 13, 41};
        const auto add = [&table](const std::string& path, std::size_t folders, std::size_t listed,
                                  std::size_t below) {
            table.push_back({path, folders, listed, below});
        };
        for (std::size_t i = 0; i < 14; ++i) {
            add("EKB_LEGACY/" + categories()[i], 0, direct[i], direct[i]);
        }
        for (std::size_t i = 0; i < 14; ++i) {
            add("EKB_LEGACY/Legacy/" + categories()[i], 0, legacy[i], legacy[i]);
        }
        // A folder's own row follows the rows of its sub-folders, as the walk delivers them. Its
        // 624 is the sum of the fourteen legacy counts.
        add("EKB_LEGACY/Legacy", 14, 0, 624);
        add("EKB_LEGACY/Legacy_DrumKit", 0, 5, 5);
        for (std::size_t i = 0; i < 16; ++i) {
            add("EKB_LEGACY/GM&QVZ/" + families()[i], 0, gm[i], gm[i]);
        }
        add("EKB_LEGACY/GM&QVZ", 16, 0, 479);
        for (std::size_t i = 0; i < 16; ++i) {
            add("EKB_LEGACY/GM2/" + families()[i], 0, gm2[i], gm2[i]);
        }
        add("EKB_LEGACY/GM2", 16, 0, 256);
        // The last node of the normal tree: 390 direct voices + 624 + 5 + 479 + 256 = 1754. Moving
        // a voice between folders leaves this number alone but changes the rows of both folders.
        add("EKB_LEGACY", 18, 0, 1754);
        add("DRUM_KIT/DrumKit", 0, 36, 36);
        add("DRUM_KIT/Legacy_DrumKit", 0, 7, 7);
        add("DRUM_KIT", 2, 0, 43);
        return table;
    }();
    return rows;
}

TEST(CorvanePresetTrees, NodesInPostOrderWithTheirCounts) {
    const std::vector<Folder> folders = allFolders();
    // Fatal because the loop reads both lists with one index.
    ASSERT_EQ(folders.size(), nodeTable().size());  // 68, and the top node above the two roots
    std::set<const Node*> distinct;
    std::size_t leaves = 0;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const NodeRow& row = nodeTable()[i];
        const Node& node = *folders[i].node;
        EXPECT_EQ(folders[i].path, row.path);
        EXPECT_EQ(node.children.size(), row.subFolders) << row.path;
        EXPECT_EQ(node.voices.size(), row.voicesListed) << row.path;
        EXPECT_EQ(voicesBelow(node), row.voicesBelow) << row.path;
        // A node hung into the trees at two places would be visited twice, and its second
        // insertion fails here.
        EXPECT_TRUE(distinct.insert(&node).second) << row.path;
        // A node either lists voices in storage of their exact number or holds folders and no
        // storage.
        if (node.children.empty()) {
            ++leaves;
            // Filling a leaf by repeated push_back can leave spare capacity and would fail this
            // check even with the right voices.
            EXPECT_EQ(node.voices.capacity(), node.voices.size()) << row.path;
        } else {
            EXPECT_EQ(node.voices.capacity(), 0u) << row.path;
        }
    }
    // 14 direct and 14 legacy categories, Legacy_DrumKit, 16 families in each of two folders and
    // the two kit folders: 14 + 14 + 1 + 32 + 2 = 63.
    EXPECT_EQ(leaves, 63u);
    EXPECT_EQ(voicesBelow(*detail::getPresetNormalTreeRoot_Corvane()) +
                  voicesBelow(*detail::getPresetDrumTreeRoot_Corvane()),
              1797u);
}

TEST(CorvanePresetTrees, WalkingBothTreesVisitsEveryVoiceOnceInItsFolder) {
    // The shared helper compares the trees with the table. The callback gets each folder and voice
    // it is called with and adds no check of its own here.
    expectEveryRecordOnceInItsFolder(allFolders(), table(), [](const Folder&, const VoiceInfo&) {});
}

TEST(CorvanePresetTrees, LeavesKeepTheirOwnOrder) {
    const std::set<std::string> ascending{"EKB_LEGACY/Piano", "EKB_LEGACY/Choir",
                                          "EKB_LEGACY/GM&QVZ/Pipe", "EKB_LEGACY/GM2/Reed",
                                          "EKB_LEGACY/GM2/Pipe"};
    std::set<std::string> foundAscending;
    for (const Folder& folder : allFolders()) {
        if (folder.node->children.empty()) {
            const std::vector<Address> addresses = addressesIn(*folder.node);
            // Addresses compare by LSB before program, so a leaf sorted by program counts as
            // unsorted: Legacy_DrumKit lists 104/1/126 before 104/0/127. A leaf with one voice,
            // like EKB_LEGACY/Piano, is sorted by definition.
            if (std::is_sorted(addresses.begin(), addresses.end())) {
                foundAscending.insert(folder.path);
            }
        }
    }
    // Compares the whole set, so a leaf that becomes sorted by address fails as much as one that
    // stops being so. The stored order is part of the data and must not be tidied up.
    EXPECT_EQ(foundAscending, ascending);
    EXPECT_EQ(addressesIn(folderAt("EKB_LEGACY/Piano")), (std::vector<Address>{{0, 113, 6}}));

    EXPECT_EQ(addressesIn(folderAt("EKB_LEGACY/Legacy_DrumKit")),
              (std::vector<Address>{
                  {104, 0, 122}, {104, 0, 125}, {104, 0, 126}, {104, 1, 126}, {104, 0, 127}}));
    // Mostly by program and then by LSB, but programs 4 and 5 are interleaved: 121/0/4, 121/0/5,
    // 121/1/4, 121/1/5. No simple sort rebuilds this, so the list is written out.
    EXPECT_EQ(addressesIn(folderAt("EKB_LEGACY/GM2/Piano")),
              (std::vector<Address>{{121, 0, 0}, {121, 1, 0}, {121, 2, 0}, {121, 0, 1}, {121, 1, 1},
                                    {121, 0, 2}, {121, 1, 2}, {121, 0, 3}, {121, 1, 3}, {121, 0, 4},
                                    {121, 0, 5}, {121, 1, 4}, {121, 1, 5}, {121, 2, 4}, {121, 2, 5},
                                    {121, 3, 4}, {121, 3, 5}, {121, 4, 5}, {121, 0, 6}, {121, 1, 6},
                                    {121, 2, 6}, {121, 3, 6}, {121, 0, 7}, {121, 1, 7}}));
    // Shortens the lists below to MSB and program, since the kits in them all have LSB 0.
    const auto kits = [](std::initializer_list<std::pair<int, int>> keys) {
        std::vector<Address> addresses;
        for (const auto& [msb, program] : keys) {
            addresses.push_back({msb, 0, program});
        }
        return addresses;
    };
    // The 36 kits of this folder mix the two banks and follow neither MSB nor program. With the
    // seven of Legacy_DrumKit they make up all 43.
    EXPECT_EQ(addressesIn(folderAt("DRUM_KIT/DrumKit")),
              kits({{126, 106}, {126, 46}, {127, 69}, {127, 66}, {127, 67},  {127, 68},
                    {127, 70},  {127, 71}, {127, 72}, {126, 20}, {127, 91},  {127, 41},
                    {127, 89},  {127, 90}, {127, 86}, {127, 87}, {127, 88},  {127, 8},
                    {127, 32},  {127, 0},  {127, 58}, {127, 59}, {127, 57},  {127, 56},
                    {127, 27},  {127, 25}, {127, 60}, {127, 61}, {127, 4},   {126, 67},
                    {126, 40},  {126, 43}, {126, 44}, {127, 48}, {126, 110}, {126, 109}}));
    EXPECT_EQ(addressesIn(folderAt("DRUM_KIT/Legacy_DrumKit")),
              kits({{127, 1}, {127, 40}, {127, 16}, {127, 24}, {126, 49}, {126, 35}, {126, 8}}));
}

}  // namespace
}  // namespace corvane_presets
