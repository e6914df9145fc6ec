// Chip codes shared by the voice types: LFO waves and filter types with their version rule.

#include <gtest/gtest.h>

#include "crateloom/vsf/voice/parameter_blocks.h"

namespace VSF::parameter_blocks_test {
namespace {

struct LFO_CASE {
    int waveType;
    int code;
};

class LFO_WAVE_CODE : public ::testing::TestWithParam<LFO_CASE> {};

// The wave type is cast from an int so that a case can also pass a number such as -1.
TEST_P(LFO_WAVE_CODE, ChipCode)
{
    EXPECT_EQ(LFO_BLOCK::MakeBinOfLfoWaveType(static_cast<UVF_LFO_WAVE_TYPE>(GetParam().waveType)), GetParam().code);
}

// The codes are not simply the type numbers: 5 becomes 9, 6 becomes 5 and 9 becomes 8. The invalid
// -1 ends up with code 1, the same as type 10.
INSTANTIATE_TEST_SUITE_P(Types, LFO_WAVE_CODE,
                         ::testing::Values(LFO_CASE{0, 0}, LFO_CASE{4, 4}, LFO_CASE{5, 9}, LFO_CASE{6, 5},
                                           LFO_CASE{9, 8}, LFO_CASE{10, 1}, LFO_CASE{-1, 1}));

// One expected code serves both MakeBinOfFilterType and MakeBinOfDcfFilterType, which must agree.
// The second DCF has its own column because it supports fewer types: type 33 on TGQ3_NAND gives 28
// for the first two and 16 for DCF2.
struct FILTER_CASE {
    const char* name;
    int type;
    BIN_TYPE binType;
    UVF_BINARY_VERSION version;
    int code;
    int dcf2Code;
};

class FILTER_CODE : public ::testing::TestWithParam<FILTER_CASE> {};

TEST_P(FILTER_CODE, ChipCode)
{
    const FILTER_CASE& c = GetParam();
    const auto type = static_cast<UVF_FILTER_TYPE>(c.type);
    EXPECT_EQ(FILTER_BLOCK::MakeBinOfFilterType(type, c.binType, c.version), c.code);
    EXPECT_EQ(FILTER_BLOCK::MakeBinOfDcfFilterType(type, c.binType, c.version), c.code);
    EXPECT_EQ(FILTER_BLOCK::MakeBinOfDcf2FilterType(type, c.binType, c.version), c.dcf2Code);
}

// These two versions lie on either side of the rule for newer filter types. On TGQ3, type 24 gives
// 16 with 1.2.2 and 19 with 1.2.3.
const UVF_BINARY_VERSION v1_2_2 = UVF_BINARY_VERSION::Version1_2_2();
const UVF_BINARY_VERSION v1_2_3 = UVF_BINARY_VERSION::Version1_2_3();

// The fallback code depends on the target. Type 40 gives 16 on TGQ2 but 0 on the soft synth, and
// an unknown bin type such as 7 also gives 16.
INSTANTIATE_TEST_SUITE_P(
    Table, FILTER_CODE,
    ::testing::Values(FILTER_CASE{"Lpf24dOnTgq3", 24, BIN_TYPE_TGQ3, v1_2_3, 19, 16},
                      FILTER_CASE{"Lpf24dBefore123IsThru", 24, BIN_TYPE_TGQ3, v1_2_2, 16, 16},
                      FILTER_CASE{"ThruOnSoftSynth", 0, BIN_TYPE_SOFT_SYNTH, v1_2_3, 0, 0},
                      FILTER_CASE{"UnknownBinType", 1, static_cast<BIN_TYPE>(7), v1_2_3, 16, 16},
                      FILTER_CASE{"HpfOnTgx1Unsupported", 3, BIN_TYPE_TGX1, v1_2_3, 16, 16},
                      FILTER_CASE{"Lpf6OnUnusedType", 2, BIN_TYPE_UNUSED, v1_2_3, 8, 8},
                      FILTER_CASE{"Bef12OnTgq3Nand", 33, BIN_TYPE_TGQ3_NAND, v1_2_3, 28, 16},
                      FILTER_CASE{"Bef12OnSoftSynth", 33, BIN_TYPE_SOFT_SYNTH, v1_2_3, 3, 0},
                      FILTER_CASE{"OutOfTableTgq2", 40, BIN_TYPE_TGQ2, v1_2_3, 16, 16},
                      FILTER_CASE{"OutOfTableSoftSynth", 40, BIN_TYPE_SOFT_SYNTH, v1_2_3, 0, 0},
                      FILTER_CASE{"PeakDipTgq2", 10, BIN_TYPE_TGQ2, v1_2_2, 4, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FILTER_VERSION_RULE, NewTypesFromVersion1_2_3)
{
    // The older version refuses only certain types, so both answers are checked against 1.2.2. A
    // type of -1 is refused as well.
    EXPECT_FALSE(FILTER_BLOCK::IsConvertible(FILTER_TYPE_LPF24D_QS4, UVF_BINARY_VERSION::Version1_2_2()));
    EXPECT_TRUE(FILTER_BLOCK::IsConvertible(FILTER_TYPE_HPF_6DBOCT_QS4, UVF_BINARY_VERSION::Version1_2_2()));
    EXPECT_TRUE(FILTER_BLOCK::IsConvertible(FILTER_TYPE_LPF_6DBOCT_CC74ENABLED_QS2, UVF_BINARY_VERSION::Version1_2_3()));
    EXPECT_FALSE(FILTER_BLOCK::IsConvertible(static_cast<UVF_FILTER_TYPE>(-1), UVF_BINARY_VERSION::Version1_2_2()));
}

TEST(STAND_IN_BLOCK, NothingInImageOrText)
{
    // The dummy keeps the kind of the block it replaces but adds nothing to the binary or the XML.
    // TEST_COMPOSITION relies on this for its LFO place.
    BLOCK_DUMMY<AMPLITUDE_BLOCK> dummy;
    std::ostringstream stream;
    EXPECT_EQ(dummy.MakeBin(stream, UVF_BINARY_SETTING{}), 0u);
    EXPECT_TRUE(stream.str().empty());
    EXPECT_TRUE(dummy.MakeUVF().FirstChildElement().IsNullNode());
    EXPECT_EQ(dummy.GetBinByteSize(UVF_BINARY_SETTING{}), 0u);
    EXPECT_EQ(dummy.Kind(), BLOCK_KIND::Amp);
}

} // namespace
} // namespace VSF::parameter_blocks_test
