/*
 * Gives the helpers that round, compare, cut strings, pad streams and convert between numbers and
 * text. Both rounding overloads shift the value by one half and hand it to one saturating
 * conversion, so huge or NaN input still yields a defined integer. Parsing signals failure by
 * throwing, and StringToInt is the place where those throws become reports and a false result.
 */
#include "crateloom/vsf/lib.h"

#include <array>
#include <algorithm>
#include <cctype>
#include <limits>

namespace VSF::LIB {

namespace {

// Vertical tab and form feed are not in this set, so Trim keeps them, whereas StringToReal skips
// them through isspace.
bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

namespace {

// Truncates toward zero, saturating at the limits of I; a NaN gives 0 (a converted value
// outside the integer's range would otherwise be undefined).
template <class I>
I SaturatingTruncate(double value)
{
    constexpr double lowest = static_cast<double>(std::numeric_limits<I>::min());
    // The highest int64_t has no exact double and would round up to 2^63, so the upper test uses
    // the first value out of range, with >=.
    constexpr double beyondHighest = -lowest; // 2^(bits-1), exactly representable
    // Only a NaN differs from itself. It would fail both range tests below and reach the cast.
    if (value != value) {
        return 0;
    }
    if (value <= lowest) {
        return std::numeric_limits<I>::min();
    }
    if (value >= beyondHighest) {
        return std::numeric_limits<I>::max();
    }
    return static_cast<I>(value);
}

} // namespace

std::int64_t Round(double value)
{
    return SaturatingTruncate<std::int64_t>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

std::int32_t Round(float value)
{
    // In float arithmetic the largest value below 0.5 plus 0.5 rounds up to 1.0 and would give 1;
    // in double the sum stays below 1 and gives 0.
    const double widened = value;
    return SaturatingTruncate<std::int32_t>(widened >= 0.0 ? widened + 0.5 : widened - 0.5);
}

bool CompareNearlyEqual(double a, double b, double epsilon)
{
    const double difference = a - b;
    return (difference < 0.0 ? -difference : difference) < epsilon;
}

bool StretchSeekp(std::uint32_t code, std::ostream& stream, std::streampos position)
{
    static const std::array<char, 8192> zeros{};
    // -1 lies before every valid position, so for a stream that has already failed the loop runs
    // even for position 0, and its state check reports the failure.
    std::streamoff end = -1;
    if (!stream.fail()) {
        stream.seekp(0, std::ios::end);
        end = stream.tellp();
    }
    const std::streamoff target = position;
    bool ok = true;
    while (end < target) {
        // With the end at 100 and a target of 10000, the pieces are 8192 and 1708 bytes.
        const std::streamoff piece = std::min<std::streamoff>(static_cast<std::streamoff>(zeros.size()), target - end);
        stream.write(zeros.data(), piece);
        end += piece;
        if (stream.rdstate() != std::ios::goodbit) {
            if (stream.fail()) { // fail() is also true when the bad flag is set
                Report(VMSG_NOTICE, code, "ostream state is fail.");
            }
            if (stream.bad()) {
                Report(VMSG_NOTICE, code, "ostream state is bad.");
            }
            ok = false;
            break;
        }
    }
    stream.seekp(position);
    return ok;
}

std::string Trim(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsTrimmed(text[first])) {
        ++first;
    }
    while (last > first && IsTrimmed(text[last - 1])) {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    // The added delimiter closes the last piece: "a,b" becomes "a,b," and gives "a" and "b", and
    // an empty text gives one empty piece.
    const std::string padded = text + delimiter;
    std::size_t start = 0;
    for (std::size_t found = padded.find(delimiter, start); found != std::string::npos;
         found = padded.find(delimiter, start)) {
        pieces.push_back(padded.substr(start, found - start));
        start = found + delimiter.size();
    }
    return pieces;
}

std::tm LocalTime(const std::time_t* time, const std::function<std::tm*(const std::time_t*)>& convert)
{
    // Copied at once, because functions such as std::localtime return a pointer to a shared
    // buffer.
    if (const std::tm* converted = convert(time)) {
        return *converted;
    }
    std::tm fallback{};
    fallback.tm_mday = 1;
    // tm_year counts from 1900, and the zeroed tm_mon means January.
    fallback.tm_year = 100;
    fallback.tm_wday = 6;
    return fallback;
}

double StringToReal(const std::string& text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first != last && std::isspace(static_cast<unsigned char>(*first))) {
        ++first;
    }
    // from_chars takes no "+", the classic text-to-double conversion does.
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-' && first[1] != '+') {
        // The plus stays when another sign follows, so "+-1" is refused instead of being read as
        // -1.
        ++first;
    }
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        throw std::out_of_range("std::out_of_range");
    }
    if (result.ec != std::errc()) {
        throw std::invalid_argument("std::invalid_argument");
    }
    return value;
}

bool StringToInt(std::uint32_t code, const std::string& name, const std::string& text, int& out)
{
    try {
        out = StringToValue<std::int32_t>(text);
        return true;
    } catch (const std::invalid_argument&) {
        Report(VMSG_ERROR, code, name + ": Invalid argument.");
    } catch (const std::out_of_range&) {
        Report(VMSG_ERROR, code, name + ": Out of range.");
    } catch (...) {
        Report(VMSG_ERROR, code, name + ": Unknown.");
    }
    return false;
}

std::string FixedText(double value)
{
    // A sign, the point and six decimals bring the longest finite text to 317 characters.
    char buffer[400]; // the largest double has 309 integer digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string GeneralText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

namespace detail {

std::string RoundedToRangeText(const std::string& name, const std::string& low, const std::string& high)
{
    return name + ": Rounded to the range. (" + low + ".." + high + ")";
}

} // namespace detail
} // namespace VSF::LIB
