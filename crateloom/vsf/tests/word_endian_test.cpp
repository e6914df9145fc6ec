#include "crateloom/vsf/word_endian.h"

#include <gtest/gtest.h>

#include <array>

namespace VSF::word_endian_test {
namespace {

struct EndianCase {
    ENDIAN_TYPE endian;
    std::array<std::uint8_t, 2> bytes16; // of 0x1234
    std::array<std::uint8_t, 4> bytes32; // of 0x12345678
};

class VsfWordEndianTest : public ::testing::TestWithParam<EndianCase> {};

TEST_P(VsfWordEndianTest, GivesTheBytesInWritingOrder)
{
    const IWORD_ENDIAN& e = GetWordEndian(GetParam().endian);
    const std::uint16_t u16 = 0x1234;
    const std::uint32_t u32 = 0x12345678;
    EXPECT_EQ((std::array<std::uint8_t, 2>{e.Get1st16(u16), e.Get2nd16(u16)}), GetParam().bytes16);
    EXPECT_EQ((std::array<std::uint8_t, 4>{e.Get1st32(u32), e.Get2nd32(u32), e.Get3rd32(u32), e.Get4th32(u32)}),
              GetParam().bytes32);
}

TEST_P(VsfWordEndianTest, SignedValuesGiveTheirTwosComplementBytes)
{
    const IWORD_ENDIAN& e = GetWordEndian(GetParam().endian);
    const std::int16_t s16 = -2;     // 0xFFFE
    const std::int32_t s32 = -65536; // 0xFFFF0000
    const std::uint16_t u16 = 0xFFFE;
    const std::uint32_t u32 = 0xFFFF0000;
    EXPECT_EQ(e.Get1st16(s16), e.Get1st16(u16));
    EXPECT_EQ(e.Get2nd16(s16), e.Get2nd16(u16));
    EXPECT_EQ(e.Get1st32(s32), e.Get1st32(u32));
    EXPECT_EQ(e.Get2nd32(s32), e.Get2nd32(u32));
    EXPECT_EQ(e.Get3rd32(s32), e.Get3rd32(u32));
    EXPECT_EQ(e.Get4th32(s32), e.Get4th32(u32));
}

INSTANTIATE_TEST_SUITE_P(Vsf, VsfWordEndianTest,
                         ::testing::Values(EndianCase{ENDIAN_BIG, {0x12, 0x34}, {0x12, 0x34, 0x56, 0x78}},
                                           EndianCase{ENDIAN_LITTLE, {0x34, 0x12}, {0x78, 0x56, 0x34, 0x12}},
                                           EndianCase{static_cast<ENDIAN_TYPE>(7), {0x34, 0x12},
                                                      {0x78, 0x56, 0x34, 0x12}}));

TEST(VsfWordEndian, OneSharedObjectPerByteOrder)
{
    EXPECT_EQ(&GetWordEndian(ENDIAN_BIG), &GetWordEndian(ENDIAN_BIG));
    EXPECT_EQ(&GetWordEndian(ENDIAN_LITTLE), &GetWordEndian(static_cast<ENDIAN_TYPE>(2)));
    EXPECT_NE(dynamic_cast<const LE_WORD_ENDIAN*>(&GetWordEndian(ENDIAN_LITTLE)), nullptr);
    EXPECT_NE(dynamic_cast<const BE_WORD_ENDIAN*>(&GetWordEndian(ENDIAN_BIG)), nullptr);
}

} // namespace
} // namespace VSF::word_endian_test
