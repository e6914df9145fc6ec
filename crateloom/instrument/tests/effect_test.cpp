// The ZRD-QK16 effect-type table: normalisation, variation events, and the two-byte parameter test.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "crateloom/instrument/effect_zrd_qk16.h"
#include "crateloom/instrument/qvz.h"
#include "crateloom/vsf/uvf_values.h"

namespace {

using namespace Instrument::ModelSpec;
using Event = std::vector<int>;

Event sysEx(int parameter, int high, int low)
{
    return {0xF0, 0x0C, 0x43, 0x73, 0x01, 0x51, 0x08, 0x00, 0x12, 0x03, parameter, high, low, 0xF7};
}

TEST(EffectTable, HoldsEveryTypeOnceWithItsCategory)
{
    const auto table = ZRD_QK16::effectTypeTable();
    ASSERT_EQ(table.size(), 296u);
    std::set<int> codes;
    std::map<std::string, int> perCategory;
    for (const auto& row : table) {
        EXPECT_TRUE(codes.insert(row.type).second) << row.name;
        ++perCategory[std::string(row.category)];
        EXPECT_LE(row.paramCount, 3) << row.name;
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(row.paramNo[slot] != 0, slot < row.paramCount) << row.name;
        }
    }
    const std::map<std::string, int> expected = {
        {"Hall", 18}, {"Room", 17}, {"Stage", 4},  {"Plate", 5}, {"Delay", 16}, {"Dist", 83}, {"Comp", 6},
        {"EQ", 8},    {"Cho", 24},  {"Flang", 9},  {"Phas", 8},  {"A.Wah", 21}, {"T.Wah", 22}, {"P.Wah", 9},
        {"RotSp", 18}, {"Trmlo", 8}, {"A.Pan", 6}, {"ER", 5},    {"Misc", 7},   {"NOEFF", 1},  {"THRU", 1}};
    EXPECT_EQ(perCategory, expected);
    EXPECT_EQ(table[table.size() - 2].name, "No Effect");
    EXPECT_EQ(table.back().name, "Through");
    EXPECT_EQ(table.back().shortName, "THRU");
}

struct NormalizeCase {
    EffectType given;
    EffectType expected;
};

class NormalizeDspTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeDspTest, MapsOntoATableType)
{
    EXPECT_EQ(ZRD_QK16::normalizeDSP(GetParam().given), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Types, NormalizeDspTest,
    ::testing::Values(NormalizeCase{{1, 21}, {1, 21}}, NormalizeCase{{1, 99}, {1, 0}}, NormalizeCase{{98, 99}, {98, 0}},
                      NormalizeCase{{75, 99}, {75, 0}}, NormalizeCase{{12, 0}, {64, 0}}, NormalizeCase{{64, 5}, {64, 0}},
                      NormalizeCase{{0, 0}, {0, 0}}, NormalizeCase{{0, 7}, {0, 0}}, NormalizeCase{{95, 2}, {95, 0}},
                      // Out-of-range and extreme parts match no row and end at "Through".
                      NormalizeCase{{-1, 0}, {64, 0}}, NormalizeCase{{256 + 1, 21}, {64, 0}},
                      NormalizeCase{{0x7FFFFFFF, 0x7FFFFFFF}, {64, 0}}, NormalizeCase{{-0x7FFFFFFF - 1, -5}, {64, 0}}));

TEST(NormalizeDsp, EveryResultIsATableType)
{
    std::set<int> codes;
    for (const auto& row : ZRD_QK16::effectTypeTable()) {
        codes.insert(row.type);
    }
    for (int msb = -2; msb < 260; ++msb) {
        for (int lsb : {0, 77, 255}) {
            const EffectType normalized = ZRD_QK16::normalizeDSP({msb, lsb});
            EXPECT_EQ(codes.count(normalized.first * 256 + normalized.second), 1u) << msb << "/" << lsb;
        }
    }
}

struct VariationCase {
    const char* label;
    EffectType type;
    std::vector<Event> expected;
};

class DspVariationFastTest : public ::testing::TestWithParam<VariationCase> {};

TEST_P(DspVariationFastTest, GivesTheRowsEvents)
{
    EXPECT_EQ(ZRD_QK16::dspVariationFast(GetParam().type), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DspVariationFastTest,
    ::testing::Values(
        VariationCase{"BasicHall", {1, 21}, {sysEx(0, 0, 19)}},
        VariationCase{"TempoCross3", {22, 17}, {sysEx(1, 0, 11), sysEx(2, 0, 84), sysEx(4, 0, 7)}},
        VariationCase{"AtmosphereHall", {1, 23}, {sysEx(0, 0, 31), sysEx(4, 0, 43), sysEx(14, 0, 70)}},
        VariationCase{"StoredOrderKept", {95, 36}, {sysEx(15, 0, 54), sysEx(14, 0, 36)}},
        // Both values as two 7-bit groups: 3650 is 1C 42 (its plain bytes 0E 42 would read
        // back as 1858), 3750 is 1D 26 (its plain low byte A6 cannot be carried at all).
        VariationCase{"CrossDelay2", {8, 16}, {sysEx(0, 0x1C, 0x42), sysEx(1, 0x1D, 0x26)}},
        VariationCase{"CompDistDelay1", {96, 16}, {sysEx(0, 2000 >> 7, 2000 & 0x7F)}},
        VariationCase{"VDistHardDelay", {98, 1}, {sysEx(5, 1500 >> 7, 1500 & 0x7F), sysEx(6, 3000 >> 7, 3000 & 0x7F), sysEx(7, 3000 >> 7, 3000 & 0x7F)}},
        VariationCase{"Room5", {2, 0}, {sysEx(0, 0, 0)}},
        VariationCase{"NoEffect", {0, 0}, {}}, VariationCase{"Through", {64, 0}, {}},
        VariationCase{"TypeWithoutRow", {12, 0}, {sysEx(0, 0, 0)}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DspVariationFast, NoDataByteReachesTheStatusRange)
{
    for (const auto& row : ZRD_QK16::effectTypeTable()) {
        for (int slot = 0; slot < row.paramCount; ++slot) {
            ASSERT_LT(row.paramValue[slot], 1 << 14) << row.name << ": every value must fit two 7-bit groups";
        }
        const int msb = (row.type >> 8) & 0xFF;
        const int lsb = row.type & 0xFF;
        for (const Event& event : ZRD_QK16::dspVariationFast({msb, lsb})) {
            ASSERT_EQ(event.size(), 14u);
            for (std::size_t i = 2; i + 1 < event.size(); ++i) {
                EXPECT_LT(event[i], 0x80) << row.name << " byte " << i;
            }
        }
    }
}

TEST(DspVariationFast, EveryValueGoesAsTwoSevenBitGroups)
{
    for (const auto& row : ZRD_QK16::effectTypeTable()) {
        const auto events = ZRD_QK16::dspVariationFast({(row.type >> 8) & 0xFF, row.type & 0xFF});
        ASSERT_EQ(events.size(), row.paramCount) << row.name;
        for (std::size_t slot = 0; slot < events.size(); ++slot) {
            EXPECT_EQ(Instrument::QVZ::joinParameterValue(events[slot][11], events[slot][12]), row.paramValue[slot])
                << row.name;
        }
    }
}

TEST(IsEffect2, OnlyTheMsbDecides)
{
    using VSF::UVF_MIDI_VALUE;
    for (int msb : {5, 6, 7, 8, 95, 96, 97, 98, 104, 118, 124}) {
        for (int lsb : {0, 1, 127}) {
            EXPECT_TRUE(Instrument::QVZ::isEffect2(UVF_MIDI_VALUE(msb), UVF_MIDI_VALUE(lsb))) << msb;
        }
    }
    for (int msb : {0, 4, 9, 64, 94, 99, 103, 105, 117, 119, 123, 125, 127}) {
        for (int lsb : {0, 1, 127}) {
            EXPECT_FALSE(Instrument::QVZ::isEffect2(UVF_MIDI_VALUE(msb), UVF_MIDI_VALUE(lsb))) << msb;
        }
    }
    EXPECT_TRUE(Instrument::QVZ::isEffect2(5, 99));
}

} // namespace
