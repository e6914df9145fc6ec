#include "crateloom/vsf/version.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace VSF::version_test {
namespace {

struct VersionTextCase {
    const char* text;
    UVF_VERSION expected;
};

class UvfVersionCreateTest : public ::testing::TestWithParam<VersionTextCase> {};

TEST_P(UvfVersionCreateTest, ParsesMajorAndMinor)
{
    EXPECT_EQ(UVF_VERSION::Create(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(VsfTexts, UvfVersionCreateTest,
                         ::testing::Values(VersionTextCase{"1.13", {1, 13}}, VersionTextCase{" 1.13 ", {1, 13}},
                                           VersionTextCase{"1.3", {1, 3}}, VersionTextCase{"1.03", {1, 3}},
                                           VersionTextCase{"0.01", {0, 1}}, VersionTextCase{"1.13.2", {1, 13}},
                                           VersionTextCase{"65535.65535", {65535, 65535}}));

struct BadVersionCase {
    const char* text;
    bool outOfRange;
};

class UvfVersionCreateFailureTest : public ::testing::TestWithParam<BadVersionCase> {};

TEST_P(UvfVersionCreateFailureTest, Throws)
{
    if (GetParam().outOfRange) {
        EXPECT_THROW(UVF_VERSION::Create(GetParam().text), std::out_of_range);
    } else {
        EXPECT_THROW(UVF_VERSION::Create(GetParam().text), std::invalid_argument);
    }
}

INSTANTIATE_TEST_SUITE_P(VsfTexts, UvfVersionCreateFailureTest,
                         ::testing::Values(BadVersionCase{"1", false}, BadVersionCase{"", false},
                                           BadVersionCase{"a.b", false}, BadVersionCase{"1.65536", true}));

TEST(VsfUvfVersion, StringValueHasNoLeadingZeros)
{
    EXPECT_EQ(UVF_VERSION(1, 3).StringValue(), "1.3");
    EXPECT_EQ(UVF_VERSION::LatestVersion().StringValue(), "1.13");
    EXPECT_EQ(UVF_VERSION::UndefinedVersion().StringValue(), "65535.65535");
}

TEST(VsfUvfVersion, OrdersMajorFirst)
{
    EXPECT_LT(UVF_VERSION::Version1_9(), UVF_VERSION::Version1_12());
    EXPECT_LT(UVF_VERSION(0, 99), UVF_VERSION::Version1_1());
    EXPECT_GT(UVF_VERSION::UndefinedVersion(), UVF_VERSION::LatestVersion());
    EXPECT_LE(UVF_VERSION::Version1_1(), UVF_VERSION(1, 1));
    EXPECT_EQ(&UVF_VERSION::LatestVersion(), &UVF_VERSION::Version1_13());
}

TEST(VsfUvfVersion, NamedVersions)
{
    EXPECT_EQ(UVF_VERSION::Version0_1(), UVF_VERSION(0, 1));
    EXPECT_EQ(UVF_VERSION::Version1_2(), UVF_VERSION(1, 2));
    EXPECT_EQ(UVF_VERSION::Version1_3(), UVF_VERSION(1, 3));
    EXPECT_EQ(UVF_VERSION::Version1_4(), UVF_VERSION(1, 4));
    EXPECT_EQ(UVF_VERSION::Version1_7(), UVF_VERSION(1, 7));
}

TEST(VsfUvfBinaryVersion, OrdersMajorMinorPatch)
{
    EXPECT_LT(UVF_BINARY_VERSION::Version0_50_0(), UVF_BINARY_VERSION::Version0_100_0());
    EXPECT_LT(UVF_BINARY_VERSION::Version0_100_0(), UVF_BINARY_VERSION::Version1_0_0());
    EXPECT_LT(UVF_BINARY_VERSION::Version1_2_2(), UVF_BINARY_VERSION::Version1_2_3());
    EXPECT_EQ(&UVF_BINARY_VERSION::LatestVersion(), &UVF_BINARY_VERSION::Version1_2_5());
}

TEST(VsfUvfBinaryVersion, VersionsListsNineAscendingWithout122)
{
    const std::vector<UVF_BINARY_VERSION>& versions = UVF_BINARY_VERSION::Versions();
    const std::vector<UVF_BINARY_VERSION> expected{{0, 50, 0}, {0, 100, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0},
                                                   {1, 2, 1},  {1, 2, 3},   {1, 2, 4}, {1, 2, 5}};
    EXPECT_EQ(versions, expected);
}

TEST(VsfUvfBinarySetting, DefaultsToBigEndianTgq2)
{
    const UVF_BINARY_SETTING setting;
    EXPECT_EQ(setting.binType, BIN_TYPE_TGQ2);
    EXPECT_EQ(setting.endian, ENDIAN_BIG);
    EXPECT_EQ(static_cast<int>(BIN_TYPE_SOFT_SYNTH), 6);
    EXPECT_EQ(static_cast<int>(ENDIAN_LITTLE), 1);
}

} // namespace
} // namespace VSF::version_test
