#include "crateloom/vsf/uvf_records.h"

#include <gtest/gtest.h>

namespace VSF::uvf_records_test {
namespace {

UVF_TABLE TableOfType(int tableType)
{
    UVF_TABLE table;
    table.tableType = tableType;
    return table;
}

struct TableEqualityCase {
    const char* name;
    void (*change)(UVF_TABLE&); // applied to the second of two equal tables
    int tableType;
    bool equal;
};

class VsfTableEqualityTest : public ::testing::TestWithParam<TableEqualityCase> {};

TEST_P(VsfTableEqualityTest, ComparesTheFormItsTypeSelects)
{
    const UVF_TABLE first = TableOfType(GetParam().tableType);
    UVF_TABLE second = TableOfType(GetParam().tableType);
    GetParam().change(second);
    EXPECT_EQ(first == second, GetParam().equal);
    EXPECT_EQ(second.compare(first), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(
    Vsf, VsfTableEqualityTest,
    ::testing::Values(
        TableEqualityCase{"defaults", [](UVF_TABLE&) {}, 2, true},
        TableEqualityCase{"presetIgnoresBreakPoints", [](UVF_TABLE& t) { t.bp.push_back({64, 3}); }, 2, true},
        TableEqualityCase{"presetNumber", [](UVF_TABLE& t) { t.presetTable = 4; }, 2, false},
        TableEqualityCase{"breakPointCount", [](UVF_TABLE& t) { t.bp.push_back({64, 3}); }, 0, false},
        TableEqualityCase{"breakPointValue", [](UVF_TABLE& t) { t.bp[1].value = 1; }, 0, false},
        TableEqualityCase{"breakPointIgnoresData", [](UVF_TABLE& t) { t.table[5] = 1; }, 0, true},
        TableEqualityCase{"dataValue", [](UVF_TABLE& t) { t.table[127] = -1; }, 1, false},
        TableEqualityCase{"dataIgnoresPreset", [](UVF_TABLE& t) { t.presetTable = 8; }, 1, true},
        TableEqualityCase{"otherTypeComparesNoForm", [](UVF_TABLE& t) { t.table[0] = 1; t.bp.clear(); }, 7, true},
        TableEqualityCase{"number", [](UVF_TABLE& t) { t.number = 1; }, 2, false},
        TableEqualityCase{"name", [](UVF_TABLE& t) { t.name = "x"; }, 2, false},
        TableEqualityCase{"idNumber", [](UVF_TABLE& t) { t.idNumber = 1; }, 2, false},
        TableEqualityCase{"type", [](UVF_TABLE& t) { t.tableType = 1; }, 2, false},
        TableEqualityCase{"romNumberingTakesNoPart",
                          [](UVF_TABLE& t) {
                              t.romTableNumber = 3;
                              t.ownsRomSlot = false;
                          },
                          1, true}),
    [](const ::testing::TestParamInfo<TableEqualityCase>& info) { return std::string(info.param.name); });

TEST(VsfTableSens, SensitivityIsNotPartOfTheTableComparison)
{
    UVF_TABLE_SENS first;
    UVF_TABLE_SENS second;
    second.sens = 50;
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.sens, 100);
}

TEST(VsfTable, Defaults)
{
    const UVF_TABLE table;
    EXPECT_EQ(table.bp, (std::vector<UVF_BP>{{0, 0}, {127, 0}}));
    EXPECT_EQ(table.presetTable, -1);
    EXPECT_EQ(table.tableType, UVF_TABLE::PRESET_TABLE);
    EXPECT_EQ(table.romTableNumber, -1);
    EXPECT_TRUE(table.ownsRomSlot);
}

TEST(VsfContinuousData, EqualityIgnoresOnlyTheSlotOwnership)
{
    UVF_CNTN_DATA first;
    first.data = {1, 2};
    UVF_CNTN_DATA second = first;
    second.ownsRomSlot = false;
    EXPECT_TRUE(first == second);
    second.romTableNumber = 2;
    EXPECT_FALSE(first == second);
    second = first;
    second.outputToRom = false;
    EXPECT_FALSE(first == second);
    second = first;
    second.data.push_back(3);
    EXPECT_FALSE(first == second);
    EXPECT_EQ(UVF_CNTN_DATA().sampleSize, 1);
}

} // namespace
} // namespace VSF::uvf_records_test
