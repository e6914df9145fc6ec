// The Maristel5 preset voice list: its records and address table, its two folder trees, and what
// the keyboard models answer from it. Every count is computed from the built objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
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

namespace maristel5_presets {
namespace {

using namespace Instrument::ModelSpec;
using namespace Instrument::ModelSpec::PresetLabels;
using namespace Instrument::ModelSpec::PresetWalk;

// The function-local static is filled on the first call and kept for the rest of the run, so the
// tests share one set of records, and references into it stay valid from test to test.
const std::vector<Record>& table()
{
    static const std::vector<Record> records = recordsOf(detail::getPresetVoiceInfo_Maristel5);
    return records;
}

// The key is the voice's pointer, because names and paths repeat within the list and could not
// identify a record. Calling table() inside the initializer makes sure the records exist before
// the map is built from them.
const std::map<const VoiceInfo*, Address>& addresses()
{
    static const std::map<const VoiceInfo*, Address> byVoice = addressesByVoice(table());
    return byVoice;
}

// map::at throws std::out_of_range for a pointer that is not in the table. Pass the pointer of the
// list's own record: a copied VoiceInfo has another address and is not found.
const Address& addressOf(const VoiceInfo* voice) { return addresses().at(voice); }

// The root of the path decides, not a folder called DrumKit: voices in EKB_LEGACY/DrumKit count as
// normal voices and carry normal labels with key ranges.
bool isDrumKit(const VoiceInfo& voice) { return voice.uvfPath.starts_with("DRUM_KIT/"); }

// The walk runs anew on each call and returns its vector by value. What must outlive that vector
// has to come from the nodes it points to, not from its Folder entries.
std::vector<Folder> allFolders()
{
    return foldersOf("EKB_LEGACY", *detail::getPresetNormalTreeRoot_Maristel5(), "DRUM_KIT",
                     *detail::getPresetDrumTreeRoot_Maristel5());
}

// The vector made by allFolders() is destroyed when this returns, so the returned reference has to
// be to a node of the tree itself. The PresetWalk:: qualifier is needed because the wrapper hides
// the function of the same name from ordinary lookup.
const Node& folderAt(const std::string& path) { return PresetWalk::folderAt(allFolders(), path); }

std::vector<Address> addressesIn(const Node& leaf)
{
    return PresetWalk::addressesIn(leaf, addresses());
}

// The predicate takes a const VoiceInfo& and returns bool, so both a lambda and the plain function
// isDrumKit can be passed.
template <typename Predicate>
std::vector<const VoiceInfo*> voicesWhere(Predicate predicate)
{
    return PresetWalk::voicesWhere(table(), predicate);
}

// ---- Records and address table ----

TEST(Maristel5PresetRecords, HoldTheCountsOfTheList)
{
    // This has to be an ASSERT: front() and back() on an empty vector are undefined, so the test
    // must stop here if the table holds nothing.
    ASSERT_EQ(table().size(), 1624u);
    EXPECT_EQ(table().front().address, (Address{0, 0, 0}));
    EXPECT_EQ(table().back().address, (Address{127, 0, 91}));

    // Pointers are collected, not contents. A count of 1624 distinct pointers shows that no voice
    // object stands at two addresses, which addressesByVoice needs to give each voice a single
    // address.
    std::set<const VoiceInfo*> distinct;
    // The loop picks the counter with a conditional expression that yields the variable itself, so
    // += changes either the drum or the normal total. The results must add up to the table: 1583 +
    // 41 = 1624.
    std::size_t normalVoices = 0, normalElements = 0, drumKits = 0, drumElements = 0;
    for (const Record& record : table()) {
        distinct.insert(record.voice);
        (isDrumKit(*record.voice) ? drumKits : normalVoices) += 1;
        (isDrumKit(*record.voice) ? drumElements : normalElements) += record.voice->elements.size();
    }
    EXPECT_EQ(distinct.size(), 1624u);
    EXPECT_EQ(normalVoices, 1583u);
    EXPECT_EQ(drumKits, 41u);
    EXPECT_EQ(normalElements, 3720u);
    EXPECT_EQ(drumElements, 2664u);

    // The prefixes end in a slash so that they match whole folder names. The three normal branches
    // hold 388 + 480 + 256 = 1124 voices and the three drum branches 29 + 4 + 8 = 41, which is
    // every drum kit.
    const std::pair<std::string_view, std::size_t> branches[] = {
        {"EKB_LEGACY/Legacy/", 388}, {"EKB_LEGACY/GM&QVZ/", 480}, {"EKB_LEGACY/GM2/", 256},
        {"DRUM_KIT/DrumKit/", 29},   {"DRUM_KIT/Legacy_DrumKit/", 4}, {"DRUM_KIT/GM2_DrumKit/", 8}};
    for (const auto& [prefix, count] : branches) {
        EXPECT_EQ(voicesWhere([prefix](const VoiceInfo& v) { return v.uvfPath.starts_with(prefix); }).size(), count)
            << prefix;
    }
    // Two slashes mean one folder below the root, as in EKB_LEGACY/Brass/Trombone.uvf; voices of
    // the deeper branches have three. The root must be tested too, because
    // DRUM_KIT/DrumKit/StandardKit.uvf also has two. These 459 and the 1124 of the deeper branches
    // make up the 1583 normal voices.
    const auto categoryVoices = voicesWhere([](const VoiceInfo& v) {
        return std::count(v.uvfPath.begin(), v.uvfPath.end(), '/') == 2 && v.uvfPath.starts_with("EKB_LEGACY/");
    });
    EXPECT_EQ(categoryVoices.size(), 459u);
}

// What one bank MSB is expected to hold. lsbValues and programs count distinct values and may be
// smaller than the span between lowest and highest: MSB 0 uses 67 LSBs between 0 and 127, so there
// are gaps.
struct BankRow {
    int msb;
    std::size_t records;
    bool drumKits;
    std::size_t lsbValues;
    int lowestLsb, highestLsb;
    std::size_t programs;
    int lowestProgram, highestProgram;
};

class Maristel5Banks : public ::testing::TestWithParam<BankRow> {};

TEST_P(Maristel5Banks, HoldTheirRecordsLsbsAndPrograms)
{
    const BankRow& row = GetParam();
    std::size_t records = 0;
    // Sets drop repeated values and keep the rest sorted, so size() gives the distinct count,
    // begin() the lowest and rbegin() the highest value.
    std::set<int> lsbs, programs;
    for (const Record& record : table()) {
        if (record.address.msb == row.msb) {
            ++records;
            lsbs.insert(record.address.lsb);
            programs.insert(record.address.program);
            EXPECT_EQ(isDrumKit(*record.voice), row.drumKits) << record.voice->uvfPath;
        }
    }
    EXPECT_EQ(records, row.records);
    // Dereferencing begin() of an empty set is undefined, so the test stops here if the bank has
    // no record. LSBs and programs are inserted together, so this one check covers both sets.
    ASSERT_FALSE(lsbs.empty());
    EXPECT_EQ(lsbs.size(), row.lsbValues);
    EXPECT_EQ(*lsbs.begin(), row.lowestLsb);
    EXPECT_EQ(*lsbs.rbegin(), row.highestLsb);
    EXPECT_EQ(programs.size(), row.programs);
    EXPECT_EQ(*programs.begin(), row.lowestProgram);
    EXPECT_EQ(*programs.rbegin(), row.highestProgram);
}

// The rows add up to 1624, so no other bank MSB holds a record.
INSTANTIATE_TEST_SUITE_P(Maristel5, Maristel5Banks,
                         ::testing::Values(BankRow{0, 925, false, 67, 0, 127, 128, 0, 127},
                                           BankRow{64, 42, false, 1, 0, 0, 42, 0, 115},
                                           BankRow{104, 360, false, 39, 0, 38, 69, 0, 127},
                                           BankRow{120, 8, true, 1, 0, 0, 8, 0, 48},
                                           BankRow{121, 256, false, 10, 0, 9, 128, 0, 127},
                                           BankRow{126, 9, true, 1, 0, 0, 9, 8, 110},
                                           BankRow{127, 24, true, 1, 0, 0, 24, 0, 91}));

TEST(Maristel5PresetRecords, ElementCountsFollowTheHistograms)
{
    std::map<std::size_t, std::size_t> normal, drum;
    for (const Record& record : table()) {
        // The conditional selects the map first, then operator[] creates a missing bucket with 0
        // before it is incremented. Comparing whole maps therefore also catches an element count
        // that is not listed.
        ++(isDrumKit(*record.voice) ? drum : normal)[record.voice->elements.size()];
    }
    // The buckets agree with the totals of HoldTheCountsOfTheList: the right-hand numbers add up
    // to 1583 voices, and count times voices, 1*447 + 2*719 + 3*127 and so on, gives 3720
    // elements. A change to the list has to be carried into both tests.
    EXPECT_EQ(normal, (std::map<std::size_t, std::size_t>{
                          {1, 447}, {2, 719}, {3, 127}, {4, 149}, {5, 43}, {6, 62}, {7, 17}, {8, 19}}));
    // Likewise 41 kits in total, and 13 + 22 + 32 + 37 + 40 + 61*8 + 62*2 + 66 + 72*19 + 79*6 =
    // 2664 elements.
    EXPECT_EQ(drum, (std::map<std::size_t, std::size_t>{{13, 1}, {22, 1}, {32, 1}, {37, 1}, {40, 1},
                                                        {61, 8}, {62, 2}, {66, 1}, {72, 19}, {79, 6}}));
}

TEST(Maristel5PresetRecords, LabelsFollowTheirGrammarWithIndicesAtTheirPositions)
{
    // The note names the labels use.
    EXPECT_EQ(noteName(0), "C-2");
    // 13 % 12 = 1 selects C#, and 13 / 12 - 2 = -1 is the octave. In the same way 127 % 12 = 7
    // gives G and 127 / 12 - 2 = 8.
    EXPECT_EQ(noteName(13), "C#-1");
    EXPECT_EQ(noteName(60), "C3");
    EXPECT_EQ(noteName(127), "G8");

    for (const Record& record : table()) {
        const VoiceInfo& voice = *record.voice;
        // A fatal failure inside a helper only leaves the helper; the macro makes it end this test
        // as well. Positions are checked first because readNormalLabel compares the number in the
        // label with the stored index.
        ASSERT_NO_FATAL_FAILURE(expectElementsAtTheirPositions(voice));
        for (const auto& [label, index] : voice.elements) {
            if (isDrumKit(voice)) {
                const auto key = readDrumLabel(label);
                ASSERT_TRUE(key) << label;
                EXPECT_LE(key->sound.size(), 12u) << label;
                // all_of is true for an empty range, so a sound without a name passes here;
                // OnlyOneKitHasSoundsWithoutName counts those.
                EXPECT_TRUE(std::all_of(key->sound.begin(), key->sound.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view(" !#&'+-.").find(c) != std::string_view::npos;
                })) << label;
            } else {
                const auto range = readNormalLabel(label, index);
                ASSERT_TRUE(range) << label;
                // Equal ends are allowed: such an element sounds on a single key.
                EXPECT_LE(range->low, range->high) << label;
            }
        }
    }
}

TEST(Maristel5PresetRecords, NamesAndPathsFollowTheirRules)
{
    std::map<std::string, std::vector<const VoiceInfo*>> byName, byPath;
    for (const Record& record : table()) {
        const VoiceInfo& voice = *record.voice;
        EXPECT_GE(voice.name.size(), 3u) << voice.name;
        EXPECT_LE(voice.name.size(), 15u) << voice.name;
        EXPECT_TRUE(hasVoiceNameSignsOnly(voice.name)) << voice.name;
        // The slash in front makes the whole file name equal the voice name; without it a longer
        // file name that merely ends in the name would pass.
        EXPECT_TRUE(voice.uvfPath.ends_with("/" + voice.name + ".uvf")) << voice.uvfPath;
        // One slash stands before the file name, so the rest count the folders below the root:
        // EKB_LEGACY/GM&QVZ/Piano/GrandPiano.uvf has three slashes and gives 2. std::count returns
        // a signed number, so a path without slashes gives -1 and fails instead of wrapping.
        const auto folders = std::count(voice.uvfPath.begin(), voice.uvfPath.end(), '/') - 1;
        EXPECT_TRUE(folders == 1 || folders == 2) << voice.uvfPath;
        byName[voice.name].push_back(&voice);
        byPath[voice.uvfPath].push_back(&voice);
    }

    const Shared sharedNames = sharedOf(byName);
    EXPECT_EQ(sharedNames.groups, 215u);
    EXPECT_EQ(sharedNames.members, 509u);

    // A path is not a unique key: eleven of them belong to two records each, for example Oboe at
    // 0/112/68 and 0/113/68. Only the address tells such a pair apart, so code that looks voices
    // up by path would lose one of them.
    std::size_t sharedPaths = 0;
    for (const auto& [path, voices] : byPath) {
        if (voices.size() > 1) {
            ++sharedPaths;
            ASSERT_EQ(voices.size(), 2u) << path;
            EXPECT_TRUE(path.starts_with("EKB_LEGACY/Legacy/")) << path;
            EXPECT_NE(addressOf(voices[0]), addressOf(voices[1])) << path;
        }
    }
    EXPECT_EQ(sharedPaths, 11u);
}

TEST(Maristel5PresetRecords, KeyRangesOfNormalVoices)
{
    // The two counters have different units: wholeKeyboard counts elements, narrowVoices counts
    // voices with at least one element that does not span 0 to 127. GrandPiano adds 3 and 0;
    // Trombone, split at D4, adds 0 and 1. Of the 3720 normal elements, 3720 - 3228 = 492 are
    // narrower, spread over 165 voices.
    std::size_t wholeKeyboard = 0, narrowVoices = 0;
    for (const VoiceInfo* voice : voicesWhere([](const VoiceInfo& v) { return !isDrumKit(v); })) {
        bool narrow = false;
        for (const KeyRange& range : rangesOf(*voice)) {
            const bool whole = range.low == 0 && range.high == 127;
            wholeKeyboard += whole ? 1 : 0;
            narrow = narrow || !whole;
        }
        narrowVoices += narrow ? 1 : 0;
    }
    EXPECT_EQ(wholeKeyboard, 3228u);
    EXPECT_EQ(narrowVoices, 165u);
}

TEST(Maristel5PresetRecords, KeysOfDrumKits)
{
    // The start values are the opposite ends of the note range, so the first key read replaces
    // them.
    int lowest = 127, highest = 0;
    std::size_t rising = 0;
    for (const VoiceInfo* kit : voicesWhere(isDrumKit)) {
        const std::vector<DrumKey> keys = keysOf(*kit);
        std::set<int> distinct;
        bool consecutive = true;
        for (std::size_t at = 0; at < keys.size(); ++at) {
            distinct.insert(keys[at].key);
            lowest = std::min(lowest, keys[at].key);
            highest = std::max(highest, keys[at].key);
            // Each key must be exactly one semitone above the one before; merely ascending is not
            // enough. The at == 0 test comes first so that keys[at - 1] is not read for the first
            // element. In the kit at 127/0/87, A1 (45) is followed by G#1 (44), so that kit is not
            // counted in rising.
            consecutive = consecutive && (at == 0 || keys[at].key == keys[at - 1].key + 1);
        }
        EXPECT_EQ(distinct.size(), keys.size()) << kit->uvfPath << ": two elements on one key";
        rising += consecutive ? 1 : 0;
    }
    // 13 is C#-1 and 91 is G5, a span of 79 keys. Since no kit has two elements on one key, the
    // six kits with 79 elements fill the whole span.
    EXPECT_EQ(lowest, 13);
    EXPECT_EQ(highest, 91);
    EXPECT_EQ(rising, 31u);
}

TEST(Maristel5PresetRecords, OnlyOneKitHasSoundsWithoutName)
{
    std::map<Address, std::size_t> unnamed;
    for (const VoiceInfo* kit : voicesWhere(isDrumKit)) {
        for (const DrumKey& key : keysOf(*kit)) {
            // operator[] makes an entry for each kit even when 0 is added, so the zero entries
            // must be erased before the map is compared with the single expected kit.
            unnamed[addressOf(kit)] += key.sound.empty() ? 1 : 0;
        }
    }
    std::erase_if(unnamed, [](const auto& entry) { return entry.second == 0; });
    EXPECT_EQ(unnamed, (std::map<Address, std::size_t>{{{126, 0, 43}, 19}}));
}

TEST(Maristel5PresetRecords, KnownRecords)
{
    const VoiceInfo* grand = detail::getPresetVoiceInfo_Maristel5(0, 0, 0);
    ASSERT_NE(grand, nullptr);
    EXPECT_EQ(grand->name, "GrandPiano");
    EXPECT_EQ(grand->uvfPath, "EKB_LEGACY/GM&QVZ/Piano/GrandPiano.uvf");
    EXPECT_EQ(grand->elements, (std::vector<std::pair<std::string, std::size_t>>{
                                   {"Element #001[C-2:G8]", 0}, {"Element #002[C-2:G8]", 1}, {"Element #003[C-2:G8]", 2}}));

    const VoiceInfo* trombone = detail::getPresetVoiceInfo_Maristel5(0, 117, 57);
    ASSERT_NE(trombone, nullptr);
    EXPECT_EQ(trombone->name, "Trombone");
    EXPECT_EQ(trombone->uvfPath, "EKB_LEGACY/Brass/Trombone.uvf");
    // The split has neither gap nor overlap: D4 is note 74 and D#4 is 75. Above it two elements
    // share the same range, so ranges within a voice need not be distinct.
    EXPECT_EQ(trombone->elements, (std::vector<std::pair<std::string, std::size_t>>{
                                      {"Element #001[C-2:D4]", 0}, {"Element #002[D#4:G8]", 1}, {"Element #003[D#4:G8]", 2}}));

    const VoiceInfo* standard = detail::getPresetVoiceInfo_Maristel5(127, 0, 0);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->name, "StandardKit");
    EXPECT_EQ(standard->uvfPath, "DRUM_KIT/DrumKit/StandardKit.uvf");
    const std::vector<DrumKey> keys = keysOf(*standard);
    ASSERT_EQ(keys.size(), 72u);
    for (std::size_t at = 0; at < keys.size(); ++at) {
        // 72 consecutive keys from 13 (C#-1) end at 13 + 71 = 84, which is C5, the key of the last
        // label checked below.
        EXPECT_EQ(keys[at].key, 13 + int(at));
    }
    EXPECT_EQ(standard->elements.front().first, "[C#-1] SURDO MUTE");
    EXPECT_EQ(standard->elements[1].first, "[D-1] SURDO OPEN");
    EXPECT_EQ(standard->elements.back(), (std::pair<std::string, std::size_t>{"[C5] BELL TREE", 71}));

    // One name and path in two banks.
    const VoiceInfo* oboe = detail::getPresetVoiceInfo_Maristel5(0, 112, 68);
    const VoiceInfo* otherOboe = detail::getPresetVoiceInfo_Maristel5(0, 113, 68);
    ASSERT_NE(oboe, nullptr);
    ASSERT_NE(otherOboe, nullptr);
    EXPECT_NE(oboe, otherOboe);
    for (const VoiceInfo* voice : {oboe, otherOboe}) {
        EXPECT_EQ(voice->name, "Oboe");
        EXPECT_EQ(voice->uvfPath, "EKB_LEGACY/Legacy/Woodwind/Oboe.uvf");
    }

    // The element index follows the element order, not the key.
    const VoiceInfo* heavy = detail::getPresetVoiceInfo_Maristel5(127, 0, 87);
    ASSERT_NE(heavy, nullptr);
    // Elements 31 and 32 are indexed next, and operator[] does not check bounds, so the test must
    // stop if the kit is shorter.
    ASSERT_GT(heavy->elements.size(), 32u);
    EXPECT_EQ(heavy->elements[31], (std::pair<std::string, std::size_t>{"[A1] TOM POWER 3", 31}));
    EXPECT_EQ(heavy->elements[32], (std::pair<std::string, std::size_t>{"[G#1] HAT PDL PWR", 32}));
}

// The address parts are int so that values above the MIDI range of 0 to 127 can be written
// plainly. elements is not looked at when name is null.
struct LookupCase {
    int msb, lsb, program;
    const char* name; // null: no record
    std::size_t elements;
};

class Maristel5Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Maristel5Lookup, FindsTheRecordAtItsAddressOnly)
{
    const LookupCase& c = GetParam();
    // The casts keep 0 to 255 unchanged, so 128 and 255 reach the lookup as they are. A row with
    // 256 would wrap to 0 and ask for another address.
    const auto msb = std::uint8_t(c.msb), lsb = std::uint8_t(c.lsb), program = std::uint8_t(c.program);
    const VoiceInfo* voice = detail::getPresetVoiceInfo_Maristel5(msb, lsb, program);
    // Both variants of the keyboard share the one list.
    EXPECT_EQ(MARISTEL5_61::spec().getPresetVoiceInfo(msb, lsb, program), voice);
    EXPECT_EQ(MARISTEL5_76::spec().getPresetVoiceInfo(msb, lsb, program), voice);
    // The comparisons above run before this branch, so for an address without a record both
    // keyboard models must answer null too. Returning here keeps the null pointer from being
    // dereferenced below.
    if (c.name == nullptr) {
        EXPECT_EQ(voice, nullptr);
        return;
    }
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->name, c.name);
    EXPECT_EQ(voice->elements.size(), c.elements);
    for (std::size_t at = 0; at < voice->elements.size(); ++at) {
        EXPECT_EQ(voice->elements[at].second, at);
    }
}

// Program 91 is the last record of MSB 127 and 92 is one past it. {0, 2, 0} asks for an absent
// address within an MSB that holds 925 records, and the 128 and 255 rows lie outside the MIDI
// range.
INSTANTIATE_TEST_SUITE_P(Maristel5, Maristel5Lookup,
                         ::testing::Values(LookupCase{0, 0, 0, "GrandPiano", 3},
                                           LookupCase{127, 0, 0, "StandardKit", 72},
                                           LookupCase{127, 0, 91, "WorldKit", 79},
                                           LookupCase{127, 0, 92, nullptr, 0},
                                           LookupCase{0, 0, 128, nullptr, 0},
                                           LookupCase{0, 2, 0, nullptr, 0},
                                           LookupCase{255, 255, 255, nullptr, 0}));

// This is a plain TEST, so it does not use the parameterized class of the same name and cannot
// call GetParam().
TEST(Maristel5Lookup, LastRecordIsTheLastOfTheTable)
{
    EXPECT_EQ(detail::getPresetVoiceInfo_Maristel5(127, 0, 91), table().back().voice);
}

// The elements that the preset element search of the Maristel5 names, with the end of their
// key range where the search tests it (-1: not tested).
struct SearchedElement {
    Address address;
    // Counts from 0, while the number in the label counts from 1: index 2 is "Element #003".
    std::size_t index;
    int low;
    int high;
};

class Maristel5SearchedElements : public ::testing::TestWithParam<SearchedElement> {};

TEST_P(Maristel5SearchedElements, ExistWithTheirKeyRange)
{
    const SearchedElement& e = GetParam();
    const VoiceInfo* voice = detail::getPresetVoiceInfo_Maristel5(
        std::uint8_t(e.address.msb), std::uint8_t(e.address.lsb), std::uint8_t(e.address.program));
    ASSERT_NE(voice, nullptr);
    ASSERT_LT(e.index, voice->elements.size());
    // Drum labels name one key and no range, and rangesOf throws on them, so for a kit only the
    // form of the label is checked.
    if (isDrumKit(*voice)) {
        EXPECT_TRUE(readDrumLabel(voice->elements[e.index].first));
        return;
    }
    // rangesOf adds one range per element in element order, so the element's index is also the
    // index of its range. It reads all labels of the voice, and one malformed label makes value()
    // throw and fails the test.
    const KeyRange range = rangesOf(*voice)[e.index];
    // The sign marks an untested end, because 0 is a real bound (C-2): the row {0, 113, 19} does
    // require a low key of 0.
    if (e.low >= 0) {
        EXPECT_EQ(range.low, e.low);
    }
    if (e.high >= 0) {
        EXPECT_EQ(range.high, e.high);
    }
}

// A row reads address, element index, low, high. {{104, 2, 94}, 4, 84, -1} asks that the fifth
// element starts at note 84 (C5) and leaves its upper end open.
INSTANTIATE_TEST_SUITE_P(
    Maristel5, Maristel5SearchedElements,
    ::testing::Values(
        SearchedElement{{0, 112, 50}, 0, -1, -1}, SearchedElement{{104, 20, 87}, 2, -1, -1},
        SearchedElement{{104, 18, 87}, 2, -1, -1}, SearchedElement{{0, 66, 80}, 0, -1, -1},
        SearchedElement{{0, 119, 95}, 2, -1, -1}, SearchedElement{{0, 114, 90}, 4, -1, -1},
        SearchedElement{{0, 113, 62}, 0, -1, -1}, SearchedElement{{0, 113, 19}, 0, 0, -1},
        SearchedElement{{104, 2, 94}, 4, 84, -1}, SearchedElement{{104, 32, 16}, 1, 97, -1},
        SearchedElement{{104, 21, 90}, 6, 101, -1}, SearchedElement{{104, 26, 87}, 4, 103, -1},
        SearchedElement{{104, 20, 90}, 2, 108, -1}, SearchedElement{{104, 11, 88}, 5, 109, -1},
        SearchedElement{{104, 1, 11}, 2, 113, -1}, SearchedElement{{104, 33, 17}, 2, 115, -1},
        SearchedElement{{0, 65, 50}, 1, -1, -1}, SearchedElement{{0, 0, 63}, 0, -1, -1},
        SearchedElement{{0, 116, 101}, 2, -1, -1}, SearchedElement{{0, 116, 101}, 4, -1, -1},
        SearchedElement{{0, 113, 63}, 2, -1, -1}, SearchedElement{{0, 114, 98}, 1, -1, -1},
        SearchedElement{{127, 0, 60}, 74, -1, -1}, SearchedElement{{0, 113, 87}, 1, -1, 127},
        SearchedElement{{104, 8, 4}, 0, -1, 84}, SearchedElement{{104, 15, 4}, 0, -1, 84},
        SearchedElement{{104, 8, 4}, 1, -1, 127}, SearchedElement{{104, 15, 4}, 1, -1, 127},
        SearchedElement{{0, 118, 26}, 2, -1, -1}, SearchedElement{{0, 118, 26}, 0, -1, -1},
        SearchedElement{{0, 115, 94}, 0, -1, -1}));

// ---- Folder trees ----

TEST(Maristel5PresetTrees, RootsAndTheirEntries)
{
    const Node* normal = detail::getPresetNormalTreeRoot_Maristel5();
    const Node* drums = detail::getPresetDrumTreeRoot_Maristel5();
    EXPECT_EQ(normal, &detail::node_EKB_LEGACY);
    EXPECT_EQ(drums, &detail::node_DRUM_KIT);
    // Asking again must give the same node, because tests and callers compare and keep these
    // addresses.
    EXPECT_EQ(detail::getPresetNormalTreeRoot_Maristel5(), normal);
    EXPECT_EQ(detail::getPresetDrumTreeRoot_Maristel5(), drums);
    // The models return references, so their addresses are compared: both variants must hand out
    // the very same nodes, not equal copies.
    for (const SPEC* spec : {&MARISTEL5_61::spec(), &MARISTEL5_76::spec()}) {
        EXPECT_EQ(&spec->getPresetNormalTreeRoot(), normal);
        EXPECT_EQ(&spec->getPresetDrumTreeRoot(), drums);
    }
    EXPECT_EQ(&getPresetNormalTreeRoot("maristel5"), normal);

    // Vectors compare in sequence, so the order of the entries is checked along with their names.
    EXPECT_EQ(entryNames(*normal),
              (std::vector<std::string>{"Piano", "E.Piano", "Organ", "Strings", "Choir", "Brass", "Woodwind",
                                        "A.Guitar", "E.Guitar", "Bass", "Percussion", "DrumKit", "Accordion",
                                        "Pad", "Synth", "Legacy", "GM&QVZ", "GM2"}));
    EXPECT_EQ(entryNames(folderAt("EKB_LEGACY/Legacy")),
              (std::vector<std::string>{"Piano", "E.Piano", "Organ", "Strings", "Choir", "Brass", "Woodwind",
                                        "A.Guitar", "E.Guitar", "Bass", "Percussion", "Accordion", "Pad",
                                        "Synth"}));
    const std::vector<std::string> families{"Piano", "ChromaticPerc", "Organ", "Guitar", "Bass", "Strings",
                                            "Ensemble", "Brass", "Reed", "Pipe", "Synth.Lead", "Synth.Pad",
                                            "Synth.Effect", "Ethnic", "Percussive", "SoundEffect"};
    EXPECT_EQ(entryNames(folderAt("EKB_LEGACY/GM&QVZ")), families);
    EXPECT_EQ(entryNames(folderAt("EKB_LEGACY/GM2")), families);
    EXPECT_EQ(entryNames(*drums), (std::vector<std::string>{"DrumKit", "Legacy_DrumKit", "GM2_DrumKit"}));
}

TEST(Maristel5PresetTrees, FoldersHoldEitherEntriesOrVoices)
{
    const std::vector<Folder> folders = allFolders();
    // 2 roots, 18 entries under EKB_LEGACY, 14 under its Legacy, 16 under each of GM&QVZ and GM2,
    // and 3 under DRUM_KIT make 69.
    EXPECT_EQ(folders.size(), 69u); // and the top node above the roots
    std::size_t leaves = 0;
    for (const Folder& folder : folders) {
        if (folder.node->children.empty()) {
            ++leaves;
            EXPECT_FALSE(folder.node->voices.empty()) << folder.path << " is an empty leaf";
        } else {
            EXPECT_TRUE(folder.node->voices.empty()) << folder.path;
        }
        std::set<std::string> names;
        for (const DirEntry& entry : folder.node->children) {
            EXPECT_NE(entry.node, nullptr) << folder.path;
            // insert().second is false when the name is already there, so two entries of one
            // folder cannot share a name; otherwise one path would stand for two folders.
            EXPECT_TRUE(names.insert(entry.name).second) << folder.path << "/" << entry.name;
        }
    }
    // The five folders that are not leaves are the two roots, Legacy, GM&QVZ and GM2: 69 - 5 = 64.
    // The LeafCount rows further down list all 64.
    EXPECT_EQ(leaves, 64u);
}

TEST(Maristel5PresetTrees, WalkingBothTreesVisitsEveryRecordOnceInItsLeaf)
{
    expectEveryRecordOnceInItsFolder(
        allFolders(), table(), [](const Folder& folder, const VoiceInfo& voice) {
            // The root decides the label form, not the folder's name.
            const bool drumRoot = folder.path.starts_with("DRUM_KIT/");
            // front() needs at least one element, which holds because the smallest bucket in the
            // histograms is 1. One label is enough here, since the grammar test reads all of them.
            EXPECT_EQ(readDrumLabel(voice.elements.front().first).has_value(), drumRoot)
                << voice.uvfPath;
        });
}

struct LeafCount {
    const char* path;
    std::size_t voices;
};

class Maristel5Leaves : public ::testing::TestWithParam<LeafCount> {};

TEST_P(Maristel5Leaves, HoldTheirNumberOfVoices)
{
    EXPECT_EQ(folderAt(GetParam().path).voices.size(), GetParam().voices);
}

// The first 15 rows add up to 459, the Legacy rows to 388 and the drum rows to 41, the same totals
// as in HoldTheCountsOfTheList. Moving a voice between folders changes two rows, and possibly a
// branch total.
INSTANTIATE_TEST_SUITE_P(
    Categories, Maristel5Leaves,
    ::testing::Values(
        LeafCount{"EKB_LEGACY/Piano", 5}, LeafCount{"EKB_LEGACY/E.Piano", 18}, LeafCount{"EKB_LEGACY/Organ", 53},
        LeafCount{"EKB_LEGACY/Strings", 14}, LeafCount{"EKB_LEGACY/Choir", 12}, LeafCount{"EKB_LEGACY/Brass", 53},
        LeafCount{"EKB_LEGACY/Woodwind", 27}, LeafCount{"EKB_LEGACY/A.Guitar", 18},
        LeafCount{"EKB_LEGACY/E.Guitar", 6}, LeafCount{"EKB_LEGACY/Bass", 45},
        LeafCount{"EKB_LEGACY/Percussion", 17}, LeafCount{"EKB_LEGACY/DrumKit", 5},
        LeafCount{"EKB_LEGACY/Accordion", 17}, LeafCount{"EKB_LEGACY/Pad", 79}, LeafCount{"EKB_LEGACY/Synth", 90},
        LeafCount{"EKB_LEGACY/Legacy/Piano", 13}, LeafCount{"EKB_LEGACY/Legacy/E.Piano", 25},
        LeafCount{"EKB_LEGACY/Legacy/Organ", 39}, LeafCount{"EKB_LEGACY/Legacy/Strings", 36},
        LeafCount{"EKB_LEGACY/Legacy/Choir", 19}, LeafCount{"EKB_LEGACY/Legacy/Brass", 42},
        LeafCount{"EKB_LEGACY/Legacy/Woodwind", 29}, LeafCount{"EKB_LEGACY/Legacy/A.Guitar", 7},
        LeafCount{"EKB_LEGACY/Legacy/E.Guitar", 51}, LeafCount{"EKB_LEGACY/Legacy/Bass", 24},
        LeafCount{"EKB_LEGACY/Legacy/Percussion", 4}, LeafCount{"EKB_LEGACY/Legacy/Accordion", 8},
        LeafCount{"EKB_LEGACY/Legacy/Pad", 42}, LeafCount{"EKB_LEGACY/Legacy/Synth", 49},
        LeafCount{"DRUM_KIT/DrumKit", 29}, LeafCount{"DRUM_KIT/Legacy_DrumKit", 4},
        LeafCount{"DRUM_KIT/GM2_DrumKit", 8}));

// The second instantiation of the same tests needs its own prefix to keep the test names distinct.
// Its rows add up to 480 for GM&QVZ and 256 for GM2.
INSTANTIATE_TEST_SUITE_P(
    GeneralMidi, Maristel5Leaves,
    ::testing::Values(
        LeafCount{"EKB_LEGACY/GM&QVZ/Piano", 39}, LeafCount{"EKB_LEGACY/GM&QVZ/ChromaticPerc", 20},
        LeafCount{"EKB_LEGACY/GM&QVZ/Organ", 36}, LeafCount{"EKB_LEGACY/GM&QVZ/Guitar", 29},
        LeafCount{"EKB_LEGACY/GM&QVZ/Bass", 42}, LeafCount{"EKB_LEGACY/GM&QVZ/Strings", 12},
        LeafCount{"EKB_LEGACY/GM&QVZ/Ensemble", 34}, LeafCount{"EKB_LEGACY/GM&QVZ/Brass", 32},
        LeafCount{"EKB_LEGACY/GM&QVZ/Reed", 13}, LeafCount{"EKB_LEGACY/GM&QVZ/Pipe", 8},
        LeafCount{"EKB_LEGACY/GM&QVZ/Synth.Lead", 36}, LeafCount{"EKB_LEGACY/GM&QVZ/Synth.Pad", 29},
        LeafCount{"EKB_LEGACY/GM&QVZ/Synth.Effect", 56}, LeafCount{"EKB_LEGACY/GM&QVZ/Ethnic", 21},
        LeafCount{"EKB_LEGACY/GM&QVZ/Percussive", 23}, LeafCount{"EKB_LEGACY/GM&QVZ/SoundEffect", 50},
        LeafCount{"EKB_LEGACY/GM2/Piano", 24}, LeafCount{"EKB_LEGACY/GM2/ChromaticPerc", 12},
        LeafCount{"EKB_LEGACY/GM2/Organ", 17}, LeafCount{"EKB_LEGACY/GM2/Guitar", 24},
        LeafCount{"EKB_LEGACY/GM2/Bass", 16}, LeafCount{"EKB_LEGACY/GM2/Strings", 10},
        LeafCount{"EKB_LEGACY/GM2/Ensemble", 17}, LeafCount{"EKB_LEGACY/GM2/Brass", 19},
        LeafCount{"EKB_LEGACY/GM2/Reed", 8}, LeafCount{"EKB_LEGACY/GM2/Pipe", 8},
        LeafCount{"EKB_LEGACY/GM2/Synth.Lead", 16}, LeafCount{"EKB_LEGACY/GM2/Synth.Pad", 10},
        LeafCount{"EKB_LEGACY/GM2/Synth.Effect", 11}, LeafCount{"EKB_LEGACY/GM2/Ethnic", 10},
        LeafCount{"EKB_LEGACY/GM2/Percussive", 13}, LeafCount{"EKB_LEGACY/GM2/SoundEffect", 41}));

// Voices per bank MSB under a branch (the folders whose path starts with it).
struct BranchBanks {
    const char* prefix;
    std::map<int, std::size_t> voicesByMsb;
};

class Maristel5Branches : public ::testing::TestWithParam<BranchBanks> {};

TEST_P(Maristel5Branches, HoldTheirBanks)
{
    const std::string prefix = GetParam().prefix;
    std::map<int, std::size_t> found;
    for (const Folder& folder : allFolders()) {
        // One slash means directly below the root. This also takes in Legacy, GM&QVZ and GM2, but
        // those folders hold no voices of their own and add nothing. The star is not a wildcard
        // for starts_with, so the other condition matches no folder for this row.
        const bool categoryLeaf = prefix == "EKB_LEGACY/*" &&
                                  std::count(folder.path.begin(), folder.path.end(), '/') == 1 &&
                                  folder.path.starts_with("EKB_LEGACY/");
        if (categoryLeaf || folder.path.starts_with(prefix)) {
            for (const VoiceInfo* voice : folder.node->voices) {
                ++found[addressOf(voice).msb];
                if (isDrumKit(*voice)) {
                    EXPECT_EQ(addressOf(voice).lsb, 0) << voice->uvfPath;
                }
            }
        }
    }
    // An MSB gets an entry only when a voice uses it, so map equality also rejects a bank that the
    // row does not name. Across the rows for whole branches, MSB 0 gives 173 + 314 + 438 = 925, as
    // in its BankRow.
    EXPECT_EQ(found, GetParam().voicesByMsb);
}

INSTANTIATE_TEST_SUITE_P(
    Maristel5, Maristel5Branches,
    ::testing::Values(BranchBanks{"EKB_LEGACY/*", {{0, 173}, {104, 286}}},
                      BranchBanks{"EKB_LEGACY/Legacy/", {{0, 314}, {104, 74}}},
                      BranchBanks{"EKB_LEGACY/GM&QVZ/", {{0, 438}, {64, 42}}},
                      BranchBanks{"EKB_LEGACY/GM&QVZ/SoundEffect", {{0, 8}, {64, 42}}},
                      BranchBanks{"EKB_LEGACY/GM2/", {{121, 256}}},
                      BranchBanks{"DRUM_KIT/DrumKit", {{127, 21}, {126, 8}}},
                      BranchBanks{"DRUM_KIT/Legacy_DrumKit", {{127, 3}, {126, 1}}},
                      BranchBanks{"DRUM_KIT/GM2_DrumKit", {{120, 8}}}));

TEST(Maristel5PresetTrees, LeavesKeepTheirOwnOrder)
{
    EXPECT_EQ(addressesIn(folderAt("DRUM_KIT/GM2_DrumKit")),
              (std::vector<Address>{{120, 0, 0}, {120, 0, 8}, {120, 0, 16}, {120, 0, 24}, {120, 0, 25},
                                    {120, 0, 32}, {120, 0, 40}, {120, 0, 48}}));
    // The expected order is not sorted by address: program 40 comes before 16, and MSB 127 before
    // 126. Sorting the voices of a leaf would break this.
    EXPECT_EQ(addressesIn(folderAt("DRUM_KIT/Legacy_DrumKit")),
              (std::vector<Address>{{127, 0, 1}, {127, 0, 40}, {127, 0, 16}, {126, 0, 35}}));
    EXPECT_EQ(addressesIn(folderAt("EKB_LEGACY/DrumKit")),
              (std::vector<Address>{{104, 0, 122}, {104, 0, 125}, {104, 0, 126}, {104, 1, 126}, {104, 0, 127}}));
}

// The tree functions return references and so need a node to answer with even for a model without
// a list; comparing addresses shows that it is one shared node. The voice lookup returns a pointer
// and answers null instead, so its callers must check.
TEST(Maristel5PresetTrees, ModelsWithoutAListAnswerTheEmptyNode)
{
    EXPECT_TRUE(DirEntry::__.children.empty());
    EXPECT_TRUE(DirEntry::__.voices.empty());
    for (const char* model : {"zrd-qt21", "no such keyboard"}) {
        EXPECT_EQ(&getPresetNormalTreeRoot(model), &DirEntry::__) << model;
        EXPECT_EQ(&getPresetDrumTreeRoot(model), &DirEntry::__) << model;
        EXPECT_EQ(getPresetVoiceInfo(model, 0, 0, 0), nullptr) << model;
    }
}

} // namespace
} // namespace maristel5_presets
