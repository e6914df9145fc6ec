/*
 * Checks how the raw bytes of a file name become display text and which names may be joined to a
 * folder path.
 */
#include <gtest/gtest.h>

#include <vector>

#include "crateloom/connection/display_text.h"

namespace crateloom::connection {
namespace {

struct NameCase {
    const char* name;
    std::string raw;
    std::string shown;
};

class DisplayNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DisplayNameTest, ShowsEveryByte) { EXPECT_EQ(displayName(GetParam().raw), GetParam().shown); }

// Bytes that do not form valid UTF-8 are replaced one by one, not one sequence at a time: ED A0 80
// gives three U+FFFD, and the cut E3 81 after the "a" gives two.
INSTANTIATE_TEST_SUITE_P(
    Names, DisplayNameTest,
    ::testing::Values(NameCase{"Ascii", "My.sty", "My.sty"},
                      NameCase{"ValidUtf8", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
                      NameCase{"Latin1", "\xE9t\xE9", "\uFFFDt\uFFFD"},
                      NameCase{"OnlyInvalid", "\xFF\xFE", "\uFFFD\uFFFD"},
                      NameCase{"Overlong", "\xC0\xAF", "\uFFFD\uFFFD"},
                      NameCase{"Surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
                      NameCase{"CutSequence", "a\xE3\x81", "a\uFFFD\uFFFD"}),
    [](const auto& info) { return info.param.name; });

TEST(ChildPathTest, JoinsOnlyNamesThatStayInTheFolder) {
    EXPECT_EQ(childPath("USER:/STYLE", "My.sty"), "USER:/STYLE/My.sty");
    EXPECT_EQ(childPath("USER:/", "\xE9.sty"), "USER:/\xE9.sty");
    // The explicit length 3 keeps the zero byte inside the name; built from the bare literal, the
    // string would end at "a", a valid name.
    for (const std::string& name :
         std::vector<std::string>{"", ".", "..", "../x", "a/b", std::string("a\0b", 3)}) {
        EXPECT_FALSE(childPath("USER:/STYLE", name)) << name;
    }
}

}  // namespace
}  // namespace crateloom::connection
