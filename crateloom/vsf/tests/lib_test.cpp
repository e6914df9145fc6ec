/*
 * Pins the behaviour of the LIB helpers: rounding, number parsing, trimming and splitting, time
 * conversion, stream positioning, logged clamps and number texts. Most groups are tables of inputs
 * run through one parameterised test, with separate tests for limits and failures. Helpers that
 * report are run under a CAPTURING_MESSENGER created first in the test, so the messages can be
 * compared with the returned value. The locale test changes process-wide state and has to put it
 * back for the tests after it.
 */
#include "crateloom/vsf/lib.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

#include "crateloom/vsf/tests/capturing_messenger.h"

namespace VSF::LIB::lib_test {
namespace {

// ---- Round -------------------------------------------------------------------------------

struct RoundCase {
    double value;
    std::int64_t expected;
};

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where rounding to even
// would give 2 and -2.
TEST_P(RoundTest, RoundsHalfAwayFromZero)
{
    EXPECT_EQ(Round(GetParam().value), GetParam().expected);
    // The float overload gives a 32-bit result, so it is compared only where the expected value
    // fits that type.
    if (std::abs(GetParam().value) < 1e9) {
        EXPECT_EQ(Round(static_cast<float>(GetParam().value)), static_cast<std::int32_t>(GetParam().expected));
    }
}

INSTANTIATE_TEST_SUITE_P(VsfValues, RoundTest,
                         ::testing::Values(RoundCase{0.5, 1}, RoundCase{-0.5, -1}, RoundCase{-1.5, -2},
                                           RoundCase{2.5, 3}, RoundCase{-2.5, -3}, RoundCase{-0.4, 0},
                                           RoundCase{1e-300, 0}, RoundCase{0.0, 0}, RoundCase{127.49, 127}));

// Converting a floating-point value that does not fit the integer type is undefined in C++, so
// Round has to settle these inputs first. Large values stop at the limit of the result type, NaN
// gives 0, and 3e9F stops at 2147483647 because the float overload returns 32 bits.
TEST(VsfRound, SaturatesInsteadOfOverflowing)
{
    EXPECT_EQ(Round(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Round(-1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Round(std::nan("")), 0);
    EXPECT_EQ(Round(3e9F), std::numeric_limits<std::int32_t>::max());
}

// The difference must be smaller than the tolerance, not equal to it. So equal values fail with
// tolerance 0, and 1.0 and 1.5 fail with 0.5; these numbers are exact in binary, which makes the
// boundary case reliable. The order of the two values does not matter.
TEST(VsfCompareNearlyEqual, IsStrict)
{
    EXPECT_FALSE(CompareNearlyEqual(1.0, 1.0, 0.0));
    EXPECT_TRUE(CompareNearlyEqual(1.0, 1.05, 0.1));
    EXPECT_TRUE(CompareNearlyEqual(1.05, 1.0, 0.1));
    EXPECT_FALSE(CompareNearlyEqual(1.0, 1.5, 0.5));
}

// ---- StringToValue and HexStringToIntValue ------------------------------------------------

enum class Outcome { Value, InvalidArgument, OutOfRange };

struct ParseCase {
    const char* text;
    Outcome outcome;
    // Read only when the outcome is Value; the failing cases carry 0 as a filler.
    long long expected;
};

// Runs one case with the given parser and expects either a value or one of two exception types.
// The result is widened to long long so that parsers of different integer types share ParseCase;
// uint8_t values are thereby compared and printed as numbers, not characters. The largest uint64_t
// does not fit long long, so it has its own test.
template <class F>
void ExpectParse(const ParseCase& c, F parse)
{
    switch (c.outcome) {
    case Outcome::Value:
        EXPECT_EQ(static_cast<long long>(parse(c.text)), c.expected) << '"' << c.text << '"';
        break;
    case Outcome::InvalidArgument:
        EXPECT_THROW(parse(c.text), std::invalid_argument) << '"' << c.text << '"';
        break;
    case Outcome::OutOfRange:
        EXPECT_THROW(parse(c.text), std::out_of_range) << '"' << c.text << '"';
        break;
    }
}

class StringToUint16Test : public ::testing::TestWithParam<ParseCase> {};
// Leading white space is skipped and reading stops at the first character that is no digit, so
// "42abc" gives 42. A sign makes the text invalid for an unsigned type: "-1" is an invalid
// argument and not out of range. 65535 is the last value that fits, and 65536 overflows.
TEST_P(StringToUint16Test, Parses)
{
    ExpectParse(GetParam(), [](const std::string& t) { return StringToValue<std::uint16_t>(t); });
}
INSTANTIATE_TEST_SUITE_P(
    Texts, StringToUint16Test,
    ::testing::Values(ParseCase{" 42\r\n", Outcome::Value, 42}, ParseCase{"42abc", Outcome::Value, 42},
                      ParseCase{"007", Outcome::Value, 7}, ParseCase{"65535", Outcome::Value, 65535},
                      ParseCase{"abc", Outcome::InvalidArgument, 0}, ParseCase{"", Outcome::InvalidArgument, 0},
                      ParseCase{"+5", Outcome::InvalidArgument, 0}, ParseCase{"-1", Outcome::InvalidArgument, 0},
                      ParseCase{"65536", Outcome::OutOfRange, 0}));

class StringToInt32Test : public ::testing::TestWithParam<ParseCase> {};
// Signed types accept a minus but still refuse a plus. "12.5" stops at the point and gives 12. A
// vertical tab is not among the skipped characters, so "\v5" has no number at its start. Both
// sides of the 32-bit range are probed: -2147483648 fits and 2147483648 does not.
TEST_P(StringToInt32Test, Parses)
{
    ExpectParse(GetParam(), [](const std::string& t) { return StringToValue<std::int32_t>(t); });
}
INSTANTIATE_TEST_SUITE_P(
    Texts, StringToInt32Test,
    ::testing::Values(ParseCase{"-1", Outcome::Value, -1}, ParseCase{" -12 ", Outcome::Value, -12},
                      ParseCase{"12.5", Outcome::Value, 12}, ParseCase{"-2147483648", Outcome::Value, -2147483648LL},
                      ParseCase{"2147483648", Outcome::OutOfRange, 0}, ParseCase{"-", Outcome::InvalidArgument, 0},
                      ParseCase{"+7", Outcome::InvalidArgument, 0}, ParseCase{"\v5", Outcome::InvalidArgument, 0}));

class StringToUint8Test : public ::testing::TestWithParam<ParseCase> {};
// uint8_t is a character type, and reading it through a stream would take just the first
// character. The text "255" has to give the number 255 and not the code of '2'.
TEST_P(StringToUint8Test, Parses)
{
    ExpectParse(GetParam(), [](const std::string& t) { return StringToValue<std::uint8_t>(t); });
}
INSTANTIATE_TEST_SUITE_P(VsfTexts, StringToUint8Test,
                         ::testing::Values(ParseCase{"255", Outcome::Value, 255},
                                           ParseCase{"256", Outcome::OutOfRange, 0},
                                           ParseCase{"-1", Outcome::InvalidArgument, 0},
                                           ParseCase{"", Outcome::InvalidArgument, 0}));

class HexStringToUint8Test : public ::testing::TestWithParam<ParseCase> {};
// A 0x prefix is not understood: reading stops at the x, so "0x1f" gives the leading 0 without an
// error. Digits may be in either case. "100" is 256 in hexadecimal and so one above the range.
TEST_P(HexStringToUint8Test, Parses)
{
    ExpectParse(GetParam(), [](const std::string& t) { return HexStringToIntValue<std::uint8_t>(t); });
}
INSTANTIATE_TEST_SUITE_P(VsfTexts, HexStringToUint8Test,
                         ::testing::Values(ParseCase{"FF", Outcome::Value, 255}, ParseCase{"ff", Outcome::Value, 255},
                                           ParseCase{"0x1f", Outcome::Value, 0},
                                           ParseCase{"0X1F", Outcome::Value, 0},
                                           ParseCase{"100", Outcome::OutOfRange, 0},
                                           ParseCase{"g", Outcome::InvalidArgument, 0}));

// Sixteen F digits fill the 64 bits exactly; a 1 followed by sixteen zeros is 2 to the power 64
// and the first value that no longer fits.
TEST(VsfHexStringToIntValue, ReadsSixtyFourBits)
{
    EXPECT_EQ(HexStringToIntValue<std::uint64_t>("FFFFFFFFFFFFFFFF"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_THROW(HexStringToIntValue<std::uint64_t>("10000000000000000"), std::out_of_range);
}

struct RealCase {
    const char* text;
    Outcome outcome;
    double expected;
};

class StringToRealTest : public ::testing::TestWithParam<RealCase> {};
// Real numbers differ from the integer parser in taking a leading plus, but a second sign after it
// is invalid. An exponent and a missing digit before the point are accepted, and text after the
// number is ignored. 1e400 is above the largest double, about 1.8e308, and must throw instead of
// giving infinity.
TEST_P(StringToRealTest, Parses)
{
    const RealCase& c = GetParam();
    switch (c.outcome) {
    case Outcome::Value:
        EXPECT_DOUBLE_EQ(StringToReal(c.text), c.expected) << c.text;
        break;
    case Outcome::InvalidArgument:
        EXPECT_THROW(StringToReal(c.text), std::invalid_argument) << c.text;
        break;
    case Outcome::OutOfRange:
        EXPECT_THROW(StringToReal(c.text), std::out_of_range) << c.text;
        break;
    }
}
INSTANTIATE_TEST_SUITE_P(
    Texts, StringToRealTest,
    ::testing::Values(RealCase{"1e1", Outcome::Value, 10.0}, RealCase{" -0.375000", Outcome::Value, -0.375},
                      RealCase{"\n0.5xyz", Outcome::Value, 0.5}, RealCase{"+2.5", Outcome::Value, 2.5},
                      RealCase{".25", Outcome::Value, 0.25}, RealCase{"abc", Outcome::InvalidArgument, 0},
                      RealCase{"", Outcome::InvalidArgument, 0}, RealCase{"+-1", Outcome::InvalidArgument, 0},
                      RealCase{"1e400", Outcome::OutOfRange, 0}));

// StringToInt turns the two parse exceptions into a false result and a message made of the given
// name and the kind of failure.
TEST(VsfStringToInt, ReportsTheFailureKindUnderTheCallersCode)
{
    TEST::CAPTURING_MESSENGER sink;
    int out = 5;
    EXPECT_TRUE(StringToInt(0x10700, "noteShift", " -3 ", out));
    EXPECT_EQ(out, -3);
    EXPECT_FALSE(StringToInt(0x10700, "noteShift", "x", out));
    EXPECT_FALSE(StringToInt(0x10700, "noteShift", "99999999999", out));
    // Still the value of the successful call: a failed parse leaves the output untouched, so a
    // caller can put a default there beforehand.
    EXPECT_EQ(out, -3);
    // Two messages for three calls, as the successful one reports nothing.
    ASSERT_EQ(sink.Messages().size(), 2U);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"noteShift: Invalid argument.", "noteShift: Out of range."}));
    EXPECT_EQ(sink.Messages()[0].level, VMSG_ERROR);
    EXPECT_EQ(sink.Messages()[0].code, 0x10700U);
}

// ---- Trim and SplitString ----------------------------------------------------------------

struct TrimCase {
    const char* text;
    const char* expected;
};
class TrimTest : public ::testing::TestWithParam<TrimCase> {};
// Only the four named characters are removed. Inner spaces stay, a vertical tab stays even at the
// front, and text made up of removable characters becomes empty.
TEST_P(TrimTest, RemovesSpaceTabLineFeedAndCarriageReturnAtBothEnds)
{
    EXPECT_EQ(Trim(GetParam().text), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(VsfTexts, TrimTest,
                         ::testing::Values(TrimCase{" \t a b\n", "a b"}, TrimCase{"\r\n", ""}, TrimCase{"", ""},
                                           TrimCase{"\va ", "\va"}, TrimCase{"x", "x"}));

struct SplitCase {
    const char* text;
    const char* delimiter;
    std::vector<std::string> expected;
};
class SplitStringTest : public ::testing::TestWithParam<SplitCase> {};
// N delimiters give N + 1 pieces, and empty pieces are kept: "a..b" has one in the middle and "a."
// one at the end. Empty text gives one empty piece, not an empty list. The delimiter is matched as
// a whole string, so ", " does not leave a space before the y.
TEST_P(SplitStringTest, CutsAtEveryDelimiter)
{
    EXPECT_EQ(SplitString(GetParam().text, GetParam().delimiter), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(VsfTexts, SplitStringTest,
                         ::testing::Values(SplitCase{"1.13", ".", {"1", "13"}}, SplitCase{"a..b", ".", {"a", "", "b"}},
                                           SplitCase{"a.", ".", {"a", ""}}, SplitCase{"", ".", {""}},
                                           SplitCase{"x, y", ", ", {"x", "y"}}));

// ---- LocalTime ----------------------------------------------------------------------------

TEST(VsfLocalTime, CopiesTheConvertedTime)
{
    // One day after the start of 1970, so the expected date is the second of January. tm_year
    // counts from 1900, which makes it 70. Using gmtime_r in the converter keeps the result
    // independent of the machine's time zone.
    const std::time_t t = 86400;
    const std::tm result = LocalTime(&t, [](const std::time_t* time) {
        // Static, because the returned pointer is read after the lambda has ended.
        static std::tm converted;
        gmtime_r(time, &converted);
        return &converted;
    });
    EXPECT_EQ(result.tm_year, 70);
    EXPECT_EQ(result.tm_mday, 2);
}

TEST(VsfLocalTime, FailedConversionGivesTheFirstOfJanuary2000)
{
    const std::time_t t = 0;
    // A null result stands for a conversion that failed; LocalTime must not read through it.
    const std::tm result = LocalTime(&t, [](const std::time_t*) -> std::tm* { return nullptr; });
    EXPECT_EQ(result.tm_year, 100);
    EXPECT_EQ(result.tm_mon, 0);
    EXPECT_EQ(result.tm_mday, 1);
    // The weekday is filled in as well: 1 January 2000 was a Saturday, and tm_wday counts from
    // Sunday as 0.
    EXPECT_EQ(result.tm_wday, 6);
    EXPECT_EQ(result.tm_hour + result.tm_min + result.tm_sec, 0);
}

// ---- StretchSeekp ------------------------------------------------------------------------

TEST(VsfStretchSeekp, PositionBeforeTheEndOnlyMovesThePutPosition)
{
    std::stringstream stream;
    stream << "abcdef";
    // The X then replaces the c at position 2, and the rest stays, so moving back neither cuts nor
    // inserts.
    EXPECT_TRUE(StretchSeekp(0x10000, stream, 2));
    stream << 'X';
    EXPECT_EQ(stream.str(), "abXdef");
}

TEST(VsfStretchSeekp, PositionBeyondTheEndPadsWithZeroBytes)
{
    std::stringstream stream;
    stream << "ab";
    // A plain seekp past the end of a string stream fails, so the gap has to be written. From 2 to
    // 20002 that is 20000 zero bytes, and the put position ends behind them.
    EXPECT_TRUE(StretchSeekp(0x10000, stream, 20002));
    EXPECT_EQ(stream.tellp(), std::streampos(20002));
    const std::string content = stream.str();
    ASSERT_EQ(content.size(), 20002U);
    EXPECT_EQ(content.substr(0, 2), "ab");
    EXPECT_EQ(content.find_first_not_of('\0', 2), std::string::npos);
}

TEST(VsfStretchSeekp, FailedStreamReportsAndFails)
{
    TEST::CAPTURING_MESSENGER sink;
    std::stringstream stream;
    stream.setstate(std::ios::badbit);
    EXPECT_FALSE(StretchSeekp(0x20000, stream, 10));
    // One bad bit gives both messages, since fail() is also true when badbit is set. They carry
    // the code passed by the caller, at notice level.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"ostream state is fail.", "ostream state is bad."}));
    EXPECT_EQ(sink.Messages()[0].code, 0x20000U);
    EXPECT_EQ(sink.Messages()[0].level, VMSG_NOTICE);
}

// ---- Clamps ------------------------------------------------------------------------------

struct ClampCase {
    const char* what;
    long long result;    // the clamped value as a number
    const char* message; // empty: nothing reported
};

// Each case pairs the expected result with a function that makes one clamp call. The clamps differ
// in name and in result type, so the call is hidden behind a plain function pointer returning long
// long.
class ClampTest : public ::testing::TestWithParam<std::pair<ClampCase, long long (*)()>> {};

TEST_P(ClampTest, ReturnsTheClampedValueAndReportsOnlyWhenItChanged)
{
    TEST::CAPTURING_MESSENGER sink;
    const auto& [c, clamp] = GetParam();
    // Runs while the sink is attached. The lower limit decides first, which matters when the
    // limits are reversed: with 10..5, the value 3 is below 10 and gives 10, while 12 passes that
    // check and is cut to 5.
    EXPECT_EQ(clamp(), c.result) << c.what;
    const std::vector<VMSG> messages = sink.Messages();
    if (std::string(c.message).empty()) {
        EXPECT_TRUE(messages.empty()) << c.what;
    } else {
        ASSERT_EQ(messages.size(), 1U) << c.what;
        EXPECT_EQ(messages[0].message, c.message);
        EXPECT_EQ(messages[0].level, VMSG_NOTICE);
        EXPECT_EQ(messages[0].code, 0x11100U);
        // The place passed to the clamp must arrive unchanged, so a message points at the code
        // that asked for the clamp.
        EXPECT_EQ(messages[0].file, "flt.cpp");
        EXPECT_EQ(messages[0].line, 7U);
    }
}

// The unary plus turns the lambda into a function pointer, which std::pair needs to deduce the
// parameter type of ClampTest. It works only for lambdas without captures.
#define CLAMP(expr) +[]() -> long long { return (expr); }
constexpr std::uint32_t kCode = 0x11100;

// The value has to be compared before it is narrowed. 1LL << 40 has a low byte of 0 and would pass
// as 0 instead of 255; 200 as a signed char would be -56, inside -64..63; -1 as an unsigned long
// would be huge and give 10 instead of 0. A value equal to a limit reports nothing. NaN gives the
// low limit for integer results.
INSTANTIATE_TEST_SUITE_P(
    Family, ClampTest,
    ::testing::Values(
        std::pair{ClampCase{"uc 300 into 0..127", 127, "velocity: Rounded to the range. (0..127)"},
                  CLAMP(_limituc_log(kCode, "velocity", "flt.cpp", 7, 300, 0, 127))},
        std::pair{ClampCase{"uc inside", 64, ""}, CLAMP(_limituc_log(kCode, "velocity", "flt.cpp", 7, 64, 1, 127))},
        std::pair{ClampCase{"uc byte compare", 127, "v: Rounded to the range. (0..127)"},
                  CLAMP(_limituc_log(kCode, "v", "flt.cpp", 7, static_cast<unsigned char>(200), 0, 127))},
        std::pair{ClampCase{"uc 64-bit value", 255, "v: Rounded to the range. (0..255)"},
                  CLAMP(_limituc_log(kCode, "v", "flt.cpp", 7, 1LL << 40, 0, 255))},
        std::pair{ClampCase{"us above", 24000, "dcfCutoff: Rounded to the range. (0..24000)"},
                  CLAMP(_limitus_log(kCode, "dcfCutoff", "flt.cpp", 7, 24115, 0, 24000))},
        std::pair{ClampCase{"us at limit", 24000, ""},
                  CLAMP(_limitus_log(kCode, "dcfCutoff", "flt.cpp", 7, 24000, 0, 24000))},
        std::pair{ClampCase{"us below", 0, "dcfCutoff: Rounded to the range. (0..24000)"},
                  CLAMP(_limitus_log(kCode, "dcfCutoff", "flt.cpp", 7, -5, 0, 24000))},
        std::pair{ClampCase{"sc below", -100, "sens: Rounded to the range. (-100..100)"},
                  CLAMP(_limitsc_log(kCode, "sens", "flt.cpp", 7, -101, -100, 100))},
        std::pair{ClampCase{"sc unsigned value", 63, "velocity: Rounded to the range. (-64..63)"},
                  CLAMP(_limitsc_log(kCode, "velocity", "flt.cpp", 7, static_cast<unsigned char>(200), -64, 63))},
        std::pair{ClampCase{"ss", -32768, "x: Rounded to the range. (-32768..32767)"},
                  CLAMP(_limitss_log(kCode, "x", "flt.cpp", 7, -40000L, -32768, 32767))},
        std::pair{ClampCase{"si", 200, "egDepth: Rounded to the range. (-200..200)"},
                  CLAMP(_limitsi_log(kCode, "egDepth", "flt.cpp", 7, 240, -200, 200))},
        std::pair{ClampCase{"sl", 5, ""}, CLAMP(_limitsl_log(kCode, "x", "flt.cpp", 7, 5, 0, 10))},
        std::pair{ClampCase{"ul negative", 0, "x: Rounded to the range. (0..10)"},
                  CLAMP(static_cast<long long>(_limitul_log(kCode, "x", "flt.cpp", 7, -1, 0, 10)))},
        std::pair{ClampCase{"lo above hi, value below lo", 10, "x: Rounded to the range. (10..5)"},
                  CLAMP(_limitsi_log(kCode, "x", "flt.cpp", 7, 3, 10, 5))},
        std::pair{ClampCase{"lo above hi, value above lo", 5, "x: Rounded to the range. (10..5)"},
                  CLAMP(_limitsi_log(kCode, "x", "flt.cpp", 7, 12, 10, 5))},
        std::pair{ClampCase{"real into uc", 127, "pan: Rounded to the range. (1..127)"},
                  CLAMP(_limituc_log(kCode, "pan", "flt.cpp", 7, 300.5, 1, 127))},
        std::pair{ClampCase{"NaN into uc gives low", 1, "pan: Rounded to the range. (1..127)"},
                  CLAMP(_limituc_log(kCode, "pan", "flt.cpp", 7, std::nan(""), 1, 127))}));
#undef CLAMP

// The double clamp returns NaN as it came but still reports it, so there are two messages for
// three calls: one for -120 and one for NaN. The limits print without trailing zeros, as -96 and
// 0.5.
TEST(VsfClampDb, PrintsRealLimitsInGeneralFormAndKeepsNaN)
{
    TEST::CAPTURING_MESSENGER sink;
    EXPECT_DOUBLE_EQ(_limitdb_log(0x11000, "level", "amp.cpp", 3, -120.0, -96.0, 0.5), -96.0);
    EXPECT_TRUE(std::isnan(_limitdb_log(0x11000, "level", "amp.cpp", 3, std::nan(""), -96.0, 0.5)));
    EXPECT_DOUBLE_EQ(_limitdb_log(0x11000, "level", "amp.cpp", 3, 0.25, -96.0, 0.5), 0.25);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"level: Rounded to the range. (-96..0.5)",
                                                      "level: Rounded to the range. (-96..0.5)"}));
}

// The report then goes to the empty sink; the returned value must not depend on somebody
// listening.
TEST(VsfClamp, WithoutAttachedSinkStillClamps)
{
    EXPECT_EQ(_limituc_log(0, "x", "f", 1, 300, 1, 127), 127);
}

// ---- Number texts ------------------------------------------------------------------------

struct TextCase {
    double value;
    // Six digits after the point, always without an exponent in these cases; general has at most
    // six significant digits and drops trailing zeros, so 1000000 becomes 1e+06 while 14000 stays
    // plain. Both keep the sign of negative zero.
    const char* fixed;
    const char* general;
};
class NumberTextTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(NumberTextTest, FixedAndGeneralForms)
{
    EXPECT_EQ(FixedText(GetParam().value), GetParam().fixed);
    EXPECT_EQ(GeneralText(GetParam().value), GetParam().general);
}
INSTANTIATE_TEST_SUITE_P(VsfValues, NumberTextTest,
                         ::testing::Values(TextCase{12.0, "12.000000", "12"}, TextCase{-0.375, "-0.375000", "-0.375"},
                                           TextCase{-0.0, "-0.000000", "-0"}, TextCase{0.5, "0.500000", "0.5"},
                                           TextCase{1000000.0, "1000000.000000", "1e+06"},
                                           TextCase{14000.0, "14000.000000", "14000"}));

// The UI toolkit sets a process locale; number texts must not follow it.
class CommaLocale : public std::numpunct<char> {
protected:
    // Replaces just the decimal point; the other punctuation keeps the classic behaviour.
    char do_decimal_point() const override { return ','; }
};

TEST(VsfNumberText, IgnoresTheProcessLocale)
{
    // The new locale takes ownership of the facet, so it is not deleted here. The old global
    // locale is kept for the restore below.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaLocale));
    // If the locale is not installed the call returns null and changes nothing; the C++ locale set
    // above still has the comma, so the test keeps its meaning.
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // where installed, the C functions see a comma too
    EXPECT_EQ(FixedText(0.5), "0.500000");
    EXPECT_EQ(GeneralText(0.5), "0.5");
    EXPECT_DOUBLE_EQ(StringToReal("0.5"), 0.5);
    // Both settings belong to the whole process and would reach the tests that follow. The EXPECT
    // checks above do not return on failure, so the restore is reached after a mismatch too.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
}

} // namespace
} // namespace VSF::LIB::lib_test
