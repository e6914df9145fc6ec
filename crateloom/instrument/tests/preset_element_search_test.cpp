// The Maristel5 preset element search: the rows known one by one, the statuses that find
// nothing, the shape of the whole table and its ties to the preset voice list, and which models
// answer with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "crateloom/instrument/model_spec.h"
#include "crateloom/instrument/preset_element_table.h"
#include "crateloom/instrument/registry.h"
#include "crateloom/instrument/tests/preset_labels.h"

namespace Instrument::ModelSpec::PresetElementSearch::detail {
namespace {
// The generated table as the search reads it.
using enum ElementField;
#include "crateloom/instrument/maristel5/preset_element_rows.inc"
} // namespace
} // namespace Instrument::ModelSpec::PresetElementSearch::detail

namespace {

using namespace Instrument::ModelSpec;
using PresetElementSearch::ElementStatus;
using PresetElementSearch::PresetElement;
namespace table = PresetElementSearch::detail;
using table::ElementCondition;
using table::ElementField;
using table::PresetElementRow;

// Waveform numbers run from 0 to 4043, so this is an exclusive bound. The loops below index
// WAVEFORM_ROWS up to it without a further check, and HasOneEntryPerWaveformOverAllRowsInOrder
// ties it to the table's real size.
constexpr std::uint32_t waveformCount = 4044;

// Takes plain ints so that the cases can be written as bare numbers. The casts narrow silently:
// the bank bytes and the program must lie in 0 to 255, or they wrap to another value.
PresetElement found(int msb, int lsb, int program, int index)
{
    return {true, std::uint8_t(msb), std::uint8_t(lsb), std::uint8_t(program), std::uint64_t(index)};
}

constexpr PresetElement notFound{};

// ---- Rows known one by one, and statuses that find nothing ----

struct SearchCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // characters googletest accepts there.
    const char* name;
    // Fields that a case leaves out take the defaults of ElementStatus. Those that it names must
    // come in the order the struct declares them, as C++ requires of designated initializers.
    ElementStatus status;
    PresetElement expected;
};

// googletest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

// Fields that no row tests with these values.
constexpr ElementStatus odd{.elementType = 99, .noteLimitHi = 300, .noteLimitLo = -7, .velocityLimitHi = 999,
                            .velocityLimitLo = -1, .reserved = 42, .flag1 = 7, .flag2 = 0xFFFFFFFF,
                            .flag3 = 2, .flag4 = 3};

// Works on a copy of odd, so a hit through it shows that the row found does not depend on any
// field other than the number.
ElementStatus oddWith(std::uint32_t number)
{
    ElementStatus status = odd;
    status.waveformNumber = number;
    return status;
}

// Cases that share a number differ in few fields, to show which one decides. Values are compared
// for equality, not as ranges: number 16 finds a row at noteLimitLo 84 and nothing at 85. One row
// must meet all its conditions: number 3347 has rows for 84 with 55 or 70 and for 127 with 60 or
// 70, so 84 with 60 finds nothing. Flags are compared the same way, so flag2 at 2 counts neither
// as on nor as off. The list also feeds probes(), so a new case reaches the model tests too.
const SearchCase searchCases[] = {
    {"Number1AllZero", {.waveformNumber = 1}, found(0, 112, 50, 0)},
    {"Number1OutOfRangeFields", oddWith(1), found(0, 112, 50, 0)},
    {"Number0Code1AnyLimits", {.waveformNumber = 0, .elementType = 1, .noteLimitHi = 300, .velocityLimitLo = -1},
     found(104, 20, 87, 2)},
    {"Number0Code9", {.waveformNumber = 0, .elementType = 9}, found(104, 18, 87, 2)},
    {"Number0Code2", {.waveformNumber = 0, .elementType = 2, .flag1 = 1}, found(0, 66, 80, 0)},
    {"Number0Code3", {.waveformNumber = 0, .elementType = 3}, notFound},
    {"Number0Code0", {.waveformNumber = 0}, notFound},
    {"Number13Flag2On", {.waveformNumber = 13, .flag2 = 1, .flag4 = 1}, found(0, 119, 95, 2)},
    {"Number13Flag4OnOthersPlayNoPart",
     {.waveformNumber = 13, .elementType = 12, .flag1 = 1, .flag2 = 0, .flag3 = 1, .flag4 = 1},
     found(0, 114, 90, 4)},
    {"Number13BothOff", {.waveformNumber = 13}, found(0, 113, 62, 0)},
    {"Number13Flag2Is2", {.waveformNumber = 13, .flag2 = 2}, notFound},
    {"Number16Low0", {.waveformNumber = 16, .noteLimitLo = 0}, found(0, 113, 19, 0)},
    {"Number16Low84", {.waveformNumber = 16, .noteLimitHi = 127, .noteLimitLo = 84}, found(104, 2, 94, 4)},
    {"Number16Low85", {.waveformNumber = 16, .noteLimitHi = 127, .noteLimitLo = 85}, notFound},
    {"Number16Low97", {.waveformNumber = 16, .noteLimitLo = 97}, found(104, 32, 16, 1)},
    {"Number16Low101", {.waveformNumber = 16, .noteLimitLo = 101}, found(104, 21, 90, 6)},
    {"Number16Low103", {.waveformNumber = 16, .noteLimitLo = 103}, found(104, 26, 87, 4)},
    {"Number16Low108", {.waveformNumber = 16, .noteLimitLo = 108}, found(104, 20, 90, 2)},
    {"Number16Low109", {.waveformNumber = 16, .noteLimitLo = 109}, found(104, 11, 88, 5)},
    {"Number16Low113", {.waveformNumber = 16, .noteLimitLo = 113}, found(104, 1, 11, 2)},
    {"Number16Low115", {.waveformNumber = 16, .noteLimitLo = 115}, found(104, 33, 17, 2)},
    {"Number19Code7Flag2On", {.waveformNumber = 19, .elementType = 7, .flag2 = 1}, found(0, 65, 50, 1)},
    {"Number19Code7Flag2OffIsFoundAtZeros", {.waveformNumber = 19, .elementType = 7, .flag2 = 0},
     found(0, 0, 63, 0)},
    {"Number19Code6Velocity115", {.waveformNumber = 19, .elementType = 6, .velocityLimitHi = 115},
     found(0, 116, 101, 2)},
    {"Number19Code6Velocities127And75",
     {.waveformNumber = 19, .elementType = 6, .velocityLimitHi = 127, .velocityLimitLo = 75}, found(0, 116, 101, 4)},
    {"Number19Code6Velocities127And1Flag1Off",
     {.waveformNumber = 19, .elementType = 6, .velocityLimitHi = 127, .velocityLimitLo = 1, .flag1 = 0},
     found(0, 113, 63, 2)},
    {"Number19Code6Velocities127And1Flag1On",
     {.waveformNumber = 19, .elementType = 6, .velocityLimitHi = 127, .velocityLimitLo = 1, .flag1 = 1},
     found(0, 114, 98, 1)},
    {"Number19Code6Velocities127And2",
     {.waveformNumber = 19, .elementType = 6, .velocityLimitHi = 127, .velocityLimitLo = 2}, notFound},
    {"Number19Code8", {.waveformNumber = 19, .elementType = 8, .flag2 = 1}, notFound},
    {"Number1064HighMinus1IsADrumKey", {.waveformNumber = 1064, .noteLimitHi = -1}, found(127, 0, 60, 74)},
    {"Number1064High127", {.waveformNumber = 1064, .noteLimitHi = 127}, found(0, 113, 87, 1)},
    {"Number1064High126", {.waveformNumber = 1064, .noteLimitHi = 126}, notFound},
    {"Number3347High84Velocity55", {.waveformNumber = 3347, .noteLimitHi = 84, .velocityLimitHi = 55},
     found(104, 8, 4, 0)},
    {"Number3347High84Velocity70", {.waveformNumber = 3347, .noteLimitHi = 84, .velocityLimitHi = 70},
     found(104, 15, 4, 0)},
    {"Number3347High127Velocity60", {.waveformNumber = 3347, .noteLimitHi = 127, .velocityLimitHi = 60},
     found(104, 8, 4, 1)},
    {"Number3347High127Velocity70", {.waveformNumber = 3347, .noteLimitHi = 127, .velocityLimitHi = 70},
     found(104, 15, 4, 1)},
    {"Number3347High84Velocity60", {.waveformNumber = 3347, .noteLimitHi = 84, .velocityLimitHi = 60}, notFound},
    {"Number4026Velocity127", {.waveformNumber = 4026, .velocityLimitHi = 127}, found(0, 118, 26, 2)},
    {"Number4026Velocity105", {.waveformNumber = 4026, .velocityLimitHi = 105}, found(0, 118, 26, 0)},
    {"Number4026Velocity100", {.waveformNumber = 4026, .velocityLimitHi = 100}, notFound},
    {"Number4043IsTheLast", oddWith(4043), found(0, 115, 94, 0)},
    {"Number4025HasNoRow", {.waveformNumber = 4025, .velocityLimitHi = 127}, notFound},
    {"Number3353StartsTheLongestGap", {.waveformNumber = 3353}, notFound},
    {"Number4044", {.waveformNumber = 4044, .elementType = 1}, notFound},
    {"Number4044OddFields", oddWith(4044), notFound},
    {"Number65536", {.waveformNumber = 65536}, notFound},
    {"NumberLargest31Bit", {.waveformNumber = 0x7FFFFFFF}, notFound},
    {"NumberLargest32Bit", {.waveformNumber = 0xFFFFFFFF, .velocityLimitHi = 127}, notFound},
};

class Maristel5ElementSearch : public ::testing::TestWithParam<SearchCase> {};

// Calls the search function directly, without a model in between. The Maristel5Models suite then
// shows that the models give the same answers.
TEST_P(Maristel5ElementSearch, AnswersTheStatus)
{
    const SearchCase& c = GetParam();
    const PresetElement answer = table::findPresetElement_Maristel5(c.status);
    EXPECT_EQ(answer, c.expected);
    // The comparison above takes its expectation from the defaults of PresetElement and would
    // follow them if they changed. The literal zeros here pin those defaults down. The flag
    // matters because a hit can be almost all zeros as well: number 19 with elementType 7 and
    // flag2 0 is found at bank 0/0, program 63, element 0.
    if (!c.expected.found) {
        // Not found is told by the flag, with every other field 0.
        EXPECT_FALSE(answer.found);
        EXPECT_EQ(answer.bankMsb, 0);
        EXPECT_EQ(answer.bankLsb, 0);
        EXPECT_EQ(answer.program, 0);
        EXPECT_EQ(answer.elementIndex, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(KnownRows, Maristel5ElementSearch, ::testing::ValuesIn(searchCases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

// ---- The whole table ----

std::span<const PresetElementRow> rowsOf(std::uint32_t number)
{
    // There is no bounds check here, so number must be below waveformCount. An entry with count 0
    // gives an empty span, which the tests below read as a number without rows.
    const table::WaveformRows& entry = table::WAVEFORM_ROWS[number];
    return std::span(table::PRESET_ELEMENT_ROWS).subspan(entry.first, entry.count);
}

std::span<const ElementCondition> conditionsOf(const PresetElementRow& row)
{
    // Only the first conditionCount places of the array belong to the row; whatever follows them
    // must not be read. A count of 0 gives an empty span, which stands for an unconditional row.
    return {row.conditions.data(), row.conditionCount};
}

// A row without conditions holds for any status, because all_of is true for an empty range. The
// waveform number is not looked at, so the caller must pair the row with a status of the right
// number.
bool holds(const PresetElementRow& row, const ElementStatus& status)
{
    return std::ranges::all_of(conditionsOf(row), [&status](const ElementCondition& condition) {
        return table::fieldValue(status, condition.field) == condition.value;
    });
}

// The writing counterpart of fieldValue: it sets the one field that a condition names and leaves
// the others alone. The switch has no default, so a new ElementField needs its own case here, or
// statuses built for rows that test it would keep the old value.
void require(ElementStatus& status, ElementField field, std::int32_t value)
{
    switch (field) {
    case ElementField::ElementType: status.elementType = value; break;
    case ElementField::NoteLimitHi: status.noteLimitHi = value; break;
    case ElementField::NoteLimitLo: status.noteLimitLo = value; break;
    case ElementField::VelocityLimitHi: status.velocityLimitHi = value; break;
    case ElementField::VelocityLimitLo: status.velocityLimitLo = value; break;
    // Condition values are signed, since a note limit can be -1, while the flags are unsigned. The
    // table tests flags for 0 and 1 only, so the cast changes nothing.
    case ElementField::Flag1: status.flag1 = std::uint32_t(value); break;
    case ElementField::Flag2: status.flag2 = std::uint32_t(value); break;
    case ElementField::Flag3: status.flag3 = std::uint32_t(value); break;
    case ElementField::Flag4: status.flag4 = std::uint32_t(value); break;
    }
}

// A status of the number that meets the row's conditions; the fields it does not test hold
// values that no row tests.
ElementStatus statusFor(std::uint32_t number, const PresetElementRow& row)
{
    // Starting from the odd values matters: if a row secretly depended on a field it does not
    // list, the search would miss it. A row that tests elementType 7 and flag2 1 gives a status
    // with those two values, while velocityLimitHi stays 999 and flag4 stays 3.
    ElementStatus status = oddWith(number);
    for (const ElementCondition& condition : conditionsOf(row)) {
        require(status, condition.field, condition.value);
    }
    return status;
}

// The answer the search owes for a status that meets this row, as a whole value that can be
// compared in one step.
PresetElement resultOf(const PresetElementRow& row)
{
    return found(row.bankMsb, row.bankLsb, row.program, row.elementIndex);
}

const char* fieldName(ElementField field)
{
    static constexpr const char* names[] = {"elementType", "noteLimitHi", "noteLimitLo", "velocityLimitHi",
                                            "velocityLimitLo", "flag1", "flag2", "flag3", "flag4"};
    // Indexed by the enumerator's value, so the names must stand in the order of ElementField,
    // without gaps. No check guards a value past the end.
    return names[std::size_t(field)];
}

// "elementType+flag2": the fields a row tests, in record order.
std::string conditionSet(const PresetElementRow& row)
{
    std::string text;
    for (const ElementCondition& condition : conditionsOf(row)) {
        // One side has to be a std::string, because two character pointers cannot be added. The
        // separator is put in front of every name but the first.
        text += (text.empty() ? "" : "+") + std::string(fieldName(condition.field));
    }
    return text;
}

// Bank 121 also occurs in the table but counts as a normal voice here.
// EveryResultIsAnElementOfTheListNamedOnce checks this split against the voices' DRUM_KIT/ paths.
bool isDrumKitMsb(int msb) { return msb == 120 || msb == 126 || msb == 127; }

TEST(Maristel5ElementTable, HasOneEntryPerWaveformOverAllRowsInOrder)
{
    // Stops the test on a mismatch, because the counts that follow mean nothing for a table of
    // another size.
    ASSERT_EQ(std::size(table::WAVEFORM_ROWS), waveformCount);
    EXPECT_EQ(std::size(table::PRESET_ELEMENT_ROWS), 2794u);
    // Running total of the rows claimed so far. With counts 2, 0 and 3 the filled entries must
    // start at 0 and 2, and the total ends at 5. Where an empty entry starts is not tested.
    std::size_t next = 0;
    for (const table::WaveformRows& entry : table::WAVEFORM_ROWS) {
        if (entry.count != 0) {
            EXPECT_EQ(entry.first, next);
        }
        next += entry.count;
    }
    // Together with the start check, this proves that each row belongs to exactly one number:
    // there is no overlap, and no row is left over at the end.
    EXPECT_EQ(next, std::size(table::PRESET_ELEMENT_ROWS));
}

TEST(Maristel5ElementTable, NumbersWithoutRowsFormTheirRuns)
{
    // Each pair holds the first and the last number of a run, both inclusive. Numbers 5, 6 and 7
    // without rows would give one pair (5, 7), and a single number n gives (n, n).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    std::size_t filled = 0;
    for (std::uint32_t number = 0; number < waveformCount; ++number) {
        if (!rowsOf(number).empty()) {
            ++filled;
        } else if (!runs.empty() && runs.back().second + 1 == number) {
            // Numbers are visited in ascending order, so only the latest run can grow.
            runs.back().second = number;
        } else {
            runs.emplace_back(number, number);
        }
    }
    EXPECT_EQ(filled, 2404u);
    EXPECT_EQ(runs.size(), 82u);
    // max_element returns the first of several equal maxima, so the count below is needed to show
    // that this run is the only one of its length. 3600 - 3353 is 247, which means 248 numbers.
    const auto longest = std::ranges::max_element(
        runs, {}, [](const auto& run) { return run.second - run.first; });
    EXPECT_EQ(*longest, std::make_pair(3353u, 3600u));
    EXPECT_EQ(std::ranges::count_if(runs, [](const auto& run) { return run.second - run.first == 247; }), 1);
}

TEST(Maristel5ElementTable, RowsPerNumber)
{
    std::map<std::size_t, int> histogram;
    for (std::uint32_t number = 0; number < waveformCount; ++number) {
        const auto rows = rowsOf(number);
        if (rows.empty()) {
            continue;
        }
        ++histogram[rows.size()];
        // An unconditional row is the only row of its number; a number with more rows tests
        // something in each.
        for (const PresetElementRow& row : rows) {
            // Comparing the two truth values checks both directions at once: a lone row must be
            // unconditional, and a row with siblings must test something.
            EXPECT_EQ(row.conditionCount == 0, rows.size() == 1) << number;
        }
    }
    // The counts add up to the 2404 filled numbers, and rows times numbers add up to the 2794
    // rows. The one number with nine rows is 16, whose nine different results are listed in
    // searchCases.
    const std::map<std::size_t, int> expected{{1, 2160}, {2, 159}, {3, 52}, {4, 20}, {5, 5}, {6, 3}, {7, 4}, {9, 1}};
    EXPECT_EQ(histogram, expected);
}

TEST(Maristel5ElementTable, ConditionSets)
{
    std::map<std::string, int> sets;
    for (const PresetElementRow& row : table::PRESET_ELEMENT_ROWS) {
        // Must come before the conditions are read, since conditionsOf trusts the count.
        ASSERT_LE(row.conditionCount, 4);
        const auto conditions = conditionsOf(row);
        // Each field once, in record order.
        EXPECT_TRUE(std::ranges::is_sorted(conditions, std::less<>{}, &ElementCondition::field));
        // Sorting alone lets equal neighbours through. In a sorted list duplicates stand side by
        // side, so finding no equal pair proves that no field is tested twice.
        EXPECT_EQ(std::ranges::adjacent_find(conditions, {}, &ElementCondition::field), conditions.end());
        if (row.conditionCount != 0) {
            ++sets[conditionSet(row)];
        }
    }
    // The keys rely on the record order checked above; otherwise one set could appear under two
    // spellings. The counts add up to 634 conditional rows, which leaves 2160 unconditional ones,
    // one for each number with a single row.
    const std::map<std::string, int> expected{
        {"elementType", 157},
        {"velocityLimitHi", 121},
        {"noteLimitHi", 73},
        {"velocityLimitLo", 52},
        {"noteLimitLo", 35},
        {"flag3", 25},
        {"elementType+noteLimitHi", 24},
        {"elementType+velocityLimitHi", 18},
        {"velocityLimitHi+velocityLimitLo", 18},
        {"noteLimitLo+velocityLimitHi", 15},
        {"flag4", 14},
        {"elementType+flag2", 12},
        {"elementType+flag4", 12},
        {"elementType+velocityLimitLo", 12},
        {"noteLimitHi+velocityLimitHi", 9},
        {"noteLimitHi+noteLimitLo+velocityLimitHi", 7},
        {"flag1", 4},
        {"elementType+flag3", 4},
        {"velocityLimitHi+flag3", 4},
        {"flag2+flag4", 2},
        {"flag3+flag4", 2},
        {"velocityLimitLo+flag3", 2},
        {"noteLimitHi+flag4", 2},
        {"noteLimitHi+noteLimitLo", 2},
        {"noteLimitLo+velocityLimitLo", 2},
        {"velocityLimitHi+velocityLimitLo+flag3", 2},
        {"elementType+velocityLimitHi+velocityLimitLo+flag1", 2},
        {"flag2", 1},
        {"elementType+velocityLimitHi+velocityLimitLo", 1},
    };
    EXPECT_EQ(sets, expected);
}

TEST(Maristel5ElementTable, TestedValues)
{
    // For each field, how many conditions ask for each value.
    std::map<ElementField, std::map<std::int32_t, int>> values;
    for (const PresetElementRow& row : table::PRESET_ELEMENT_ROWS) {
        for (const ElementCondition& condition : conditionsOf(row)) {
            ++values[condition.field][condition.value];
        }
    }
    // Lowest and highest value tested, read from the two ends of the sorted map. The field must
    // occur in the table, since an empty map has no first entry to read.
    const auto range = [&values](ElementField field) {
        const std::map<std::int32_t, int>& counts = values[field];
        return std::make_pair(counts.begin()->first, counts.rbegin()->first);
    };
    // Codes 1 to 24 without 16, 1 the commonest, then 5, 6, 10 and 7.
    std::map<std::int32_t, int> codes = values[ElementField::ElementType];
    std::set<std::int32_t> expectedCodes;
    for (int code = 1; code <= 24; ++code) {
        if (code != 16) {
            expectedCodes.insert(code);
        }
    }
    std::set<std::int32_t> seenCodes;
    // Counts are stored negated so that an ascending sort puts the commonest code first. Equal
    // counts would fall back to the lower code.
    std::vector<std::pair<int, std::int32_t>> byCount;
    for (const auto& [code, count] : codes) {
        seenCodes.insert(code);
        byCount.emplace_back(-count, code);
    }
    EXPECT_EQ(seenCodes, expectedCodes);
    std::ranges::sort(byCount);
    // The loop below compares rank 4 with rank 5, so six entries must exist.
    ASSERT_GE(byCount.size(), 6u);
    EXPECT_EQ(byCount[0].second, 1);
    EXPECT_EQ(byCount[1].second, 5);
    EXPECT_EQ(byCount[2].second, 6);
    EXPECT_EQ(byCount[3].second, 10);
    EXPECT_EQ(byCount[4].second, 7);
    for (std::size_t rank = 0; rank < 5; ++rank) {
        // Strictly less on negated counts means strictly more conditions. This rules out ties, so
        // the order of the five codes above does not come from the tie-break by code.
        EXPECT_LT(byCount[rank].first, byCount[rank + 1].first) << rank;
    }

    // -1 once as the highest note; otherwise 41 to 127.
    std::map<std::int32_t, int> highs = values[ElementField::NoteLimitHi];
    // This is the row that the case Number1064HighMinus1IsADrumKey finds. It is taken out of the
    // copy next, because it would otherwise hide the real lower end of the range.
    EXPECT_EQ(highs[-1], 1);
    highs.erase(-1);
    EXPECT_EQ(std::make_pair(highs.begin()->first, highs.rbegin()->first), std::make_pair(41, 127));
    EXPECT_EQ(range(ElementField::NoteLimitLo), std::make_pair(0, 115));
    EXPECT_EQ(range(ElementField::VelocityLimitHi), std::make_pair(40, 127));
    EXPECT_EQ(range(ElementField::VelocityLimitLo), std::make_pair(0, 121));
    // A flag at 0 is as much a requirement as a flag at 1. Both values occur for each flag.
    for (ElementField flag : {ElementField::Flag1, ElementField::Flag2, ElementField::Flag3, ElementField::Flag4}) {
        EXPECT_EQ(range(flag), std::make_pair(0, 1)) << fieldName(flag);
        EXPECT_EQ(values[flag].size(), 2u) << fieldName(flag);
    }
}

TEST(Maristel5ElementTable, Results)
{
    std::set<int> msbs;
    // Each extreme starts at the opposite end of its range, so the first row replaces it.
    int lowestLsb = 255, highestLsb = 0, lowestProgram = 255, highestProgram = 0, highestIndex = 0;
    int normalRows = 0, drumRows = 0, conditionalDrumRows = 0, conditionalNormalRows = 0, coreDrumRows = 0;
    std::uint32_t firstDrum = waveformCount, lastDrum = 0;
    std::map<std::pair<bool, bool>, int> numbersByKinds; // (leads to a kit key, to a normal voice)
    std::vector<std::uint32_t> mixed;
    for (std::uint32_t number = 0; number < waveformCount; ++number) {
        bool drum = false, normal = false;
        for (const PresetElementRow& row : rowsOf(number)) {
            msbs.insert(row.bankMsb);
            lowestLsb = std::min<int>(lowestLsb, row.bankLsb);
            highestLsb = std::max<int>(highestLsb, row.bankLsb);
            lowestProgram = std::min<int>(lowestProgram, row.program);
            highestProgram = std::max<int>(highestProgram, row.program);
            highestIndex = std::max<int>(highestIndex, row.elementIndex);
            if (isDrumKitMsb(row.bankMsb)) {
                drum = true;
                ++drumRows;
                // The comparison adds 1 or 0.
                conditionalDrumRows += row.conditionCount != 0;
                coreDrumRows += number >= 2000 && number <= 3299;
                firstDrum = std::min(firstDrum, number);
                lastDrum = std::max(lastDrum, number);
            } else {
                normal = true;
                ++normalRows;
                conditionalNormalRows += row.conditionCount != 0;
            }
        }
        // Numbers without rows lead to neither kind and are left out, so the counts by kind cover
        // only the 2404 filled numbers.
        if (drum || normal) {
            ++numbersByKinds[{drum, normal}];
        }
        if (drum && normal) {
            mixed.push_back(number);
        }
    }
    EXPECT_EQ(msbs, (std::set<int>{0, 64, 104, 120, 121, 126, 127}));
    EXPECT_EQ(std::make_pair(lowestLsb, highestLsb), std::make_pair(0, 127));
    EXPECT_EQ(std::make_pair(lowestProgram, highestProgram), std::make_pair(0, 127));
    EXPECT_EQ(highestIndex, 78);
    // These totals tie in with the other tests: 1636 and 1158 make the 2794 rows, and 9 and 625
    // make the 634 conditional rows counted in ConditionSets.
    EXPECT_EQ(normalRows, 1636);
    EXPECT_EQ(drumRows, 1158);
    EXPECT_EQ(conditionalDrumRows, 9);
    EXPECT_EQ(conditionalNormalRows, 625);
    EXPECT_EQ(std::make_pair(firstDrum, lastDrum), std::make_pair(360u, 3322u));
    EXPECT_EQ(coreDrumRows, 999);
    // 1064 is the one number that leads to both a kit and a normal voice, and the note limit tells
    // them apart. With it, 1153 and 1250 make 2404 numbers.
    EXPECT_EQ(mixed, std::vector<std::uint32_t>{1064});
    EXPECT_EQ((numbersByKinds[{true, false}]), 1153);
    EXPECT_EQ((numbersByKinds[{false, true}]), 1250);
}

TEST(Maristel5ElementTable, NoStatusMatchesTwoRowsOfANumber)
{
    // For every pair of rows of a number: a status that meets the first row and takes the
    // second row's values wherever the first tests nothing still meets the first row only, so
    // some field that both test requires different values.
    for (std::uint32_t number = 0; number < waveformCount; ++number) {
        const auto rows = rowsOf(number);
        for (const PresetElementRow& row : rows) {
            const ElementStatus alone = statusFor(number, row);
            EXPECT_EQ(table::findPresetElement_Maristel5(alone), resultOf(row)) << number;
            for (const PresetElementRow& other : rows) {
                // Compares addresses, not contents, so two identical rows would still be held
                // against each other and fail the test.
                if (&other == &row) {
                    continue;
                }
                // The order matters: the other row's values go in first and this row's overwrite
                // them. If the other tests flag2 0 and flag4 1 and this row tests flag2 1, the
                // status ends with flag2 1 and flag4 1. The other row then fails on flag2 alone.
                ElementStatus status = statusFor(number, other);
                for (const ElementCondition& condition : conditionsOf(row)) {
                    require(status, condition.field, condition.value);
                }
                ASSERT_TRUE(holds(row, status));
                EXPECT_FALSE(holds(other, status)) << number;
                // With at most one row of a number matching, the order of its rows cannot change
                // the answer.
                EXPECT_EQ(table::findPresetElement_Maristel5(status), resultOf(row)) << number;
            }
        }
    }
}

TEST(Maristel5ElementTable, EveryResultIsAnElementOfTheListNamedOnce)
{
    // A voice is identified by its address, so the count relies on the lookup giving the same
    // pointer each time for the same voice.
    std::set<std::pair<const VoiceInfo*, std::size_t>> elements;
    std::set<const VoiceInfo*> voices;
    for (std::uint32_t number = 0; number < waveformCount; ++number) {
        for (const PresetElementRow& row : rowsOf(number)) {
            const VoiceInfo* voice = detail::getPresetVoiceInfo_Maristel5(row.bankMsb, row.bankLsb, row.program);
            ASSERT_NE(voice, nullptr) << number;
            // Guards the indexing on the next line.
            ASSERT_LT(row.elementIndex, voice->elements.size()) << number;
            // An element carries its own index as the second member of its pair, and that index
            // must agree with its place in the list.
            EXPECT_EQ(voice->elements[row.elementIndex].second, row.elementIndex);
            EXPECT_EQ(voice->uvfPath.starts_with("DRUM_KIT/"), isDrumKitMsb(row.bankMsb)) << number;
            elements.emplace(voice, row.elementIndex);
            voices.insert(voice);
        }
    }
    // As many distinct elements as there are rows, so no two rows lead to the same element.
    EXPECT_EQ(elements.size(), 2794u);
    EXPECT_EQ(voices.size(), 950u);
}

TEST(Maristel5ElementTable, NoteLimitsOfNormalVoicesAreTheirElementsKeyRanges)
{
    int tested = 0;
    for (const PresetElementRow& row : table::PRESET_ELEMENT_ROWS) {
        if (isDrumKitMsb(row.bankMsb)) {
            continue;
        }
        const VoiceInfo* voice = detail::getPresetVoiceInfo_Maristel5(row.bankMsb, row.bankLsb, row.program);
        ASSERT_NE(voice, nullptr);
        // The key range is read out of the element's label text, which gives a source for the
        // limits that is independent of the search table.
        const auto range = PresetLabels::readNormalLabel(voice->elements.at(row.elementIndex).first,
                                                         row.elementIndex);
        ASSERT_TRUE(range) << voice->elements[row.elementIndex].first;
        for (const ElementCondition& condition : conditionsOf(row)) {
            if (condition.field == ElementField::NoteLimitHi) {
                EXPECT_EQ(condition.value, range->high) << voice->name;
                ++tested;
            } else if (condition.field == ElementField::NoteLimitLo) {
                EXPECT_EQ(condition.value, range->low) << voice->name;
                ++tested;
            }
        }
    }
    // Without this, the test would also pass if no row tested a note limit and the loop compared
    // nothing.
    EXPECT_GT(tested, 0);
}

// ---- Who answers with the search ----

// A status per row that finds it, and statuses that find nothing.
std::vector<ElementStatus> probes()
{
    // Built anew on each call, with one status for each table row followed by those of
    // searchCases, some of which also find a row.
    std::vector<ElementStatus> statuses;
    for (std::uint32_t number = 0; number < waveformCount; ++number) {
        for (const PresetElementRow& row : rowsOf(number)) {
            statuses.push_back(statusFor(number, row));
        }
    }
    for (const SearchCase& c : searchCases) {
        statuses.push_back(c.status);
    }
    return statuses;
}

// The parameter is the function that returns the model, not the model itself, so the model is
// fetched while the test runs and not while tests are being registered.
class Maristel5Models : public ::testing::TestWithParam<const SPEC& (*)()> {};

TEST_P(Maristel5Models, AnswerWithTheSearchUnchanged)
{
    const SPEC& spec = GetParam()();
    for (const ElementStatus& status : probes()) {
        // An assertion and not an expectation, so a model that answers wrongly stops at the first
        // status and does not report thousands of them.
        ASSERT_EQ(spec.findPresetElement(status), table::findPresetElement_Maristel5(status))
            << spec.modelName() << " " << status.waveformNumber;
    }
}

INSTANTIATE_TEST_SUITE_P(BothSizes, Maristel5Models,
                         ::testing::Values(&MARISTEL5_61::spec, &MARISTEL5_76::spec));

TEST(OtherModels, FindNoPresetElement)
{
    // NONE is added by hand so that it is covered whatever the registry lists. If it is listed
    // there as well, it is merely tested twice.
    std::vector<const SPEC*> others{&NONE::spec()};
    for (const SPEC* spec : registeredSpecs()) {
        // Models are told apart by address, which relies on spec() returning the same object as
        // the registry holds.
        if (spec != &MARISTEL5_61::spec() && spec != &MARISTEL5_76::spec()) {
            others.push_back(spec);
        }
    }
    // Built once before the loops, since the same statuses serve every model.
    const std::vector<ElementStatus> statuses = probes();
    for (const SPEC* spec : others) {
        for (const ElementStatus& status : statuses) {
            ASSERT_EQ(spec->findPresetElement(status), notFound) << spec->modelName() << " " << status.waveformNumber;
        }
    }
}

TEST(ModelNames, SelectTheModelThatAnswers)
{
    // The known row of the case Number19Code7Flag2OffIsFoundAtZeros. What changes below is only
    // the model name: upper and lower case both reach the search, while a name no model has gives
    // the not-found value.
    const ElementStatus status{.waveformNumber = 19, .elementType = 7, .flag2 = 0};
    EXPECT_EQ(findPresetElement("MARISTEL5", status), found(0, 0, 63, 0));
    EXPECT_EQ(findPresetElement("maristel5", status), found(0, 0, 63, 0));
    EXPECT_EQ(findPresetElement("ZRD-QT21", status), notFound);
    EXPECT_EQ(findPresetElement("no such model", status), notFound);
}

} // namespace
