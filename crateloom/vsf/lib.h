#pragma once
// Numeric and text helpers of the voice library, and the range clamps that report what they
// clamp. Every number text here is locale-independent: the UI toolkit sets a process locale,
// and UVF files must read and write the same everywhere.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <ctime>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "crateloom/vsf/diagnostics.h"

namespace VSF::LIB {

// Half away from zero: 2.5 gives 3, -2.5 gives -3.
std::int64_t Round(double value);
std::int32_t Round(float value);

// True when |a - b| < epsilon (strictly).
bool CompareNearlyEqual(double a, double b, double epsilon);

// Moves the put position to `position`, first padding the stream with zero bytes when the
// position lies beyond its end. False (with level-2 reports under `code`) when a write fails.
bool StretchSeekp(std::uint32_t code, std::ostream& stream, std::streampos position);

// Removes spaces, tabs, line feeds and carriage returns from both ends.
std::string Trim(std::string_view text);

// Cuts at every occurrence of `delimiter` (not empty): n delimiters give n + 1 pieces.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter);

// A copy of what `convert(time)` points to; Saturday 1 January 2000 00:00:00 when it gives null.
std::tm LocalTime(const std::time_t* time, const std::function<std::tm*(const std::time_t*)>& convert);

// Parses the trimmed text with `parser` (a from_chars-like function over a character range).
// No number at the start throws std::invalid_argument, a number that does not fit T
// std::out_of_range; characters after the number are ignored.
template <class T, class Parser>
T StringToValue(const std::string& text, Parser parser)
{
    const std::string trimmed = Trim(text);
    T value{};
    const std::from_chars_result result = parser(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        throw std::out_of_range("std::out_of_range");
    }
    if (result.ec != std::errc()) {
        throw std::invalid_argument("std::invalid_argument");
    }
    return value;
}

// Decimal integer: "-" only for signed types, no "+", leading zeros allowed.
template <std::integral T>
T StringToValue(const std::string& text)
{
    return StringToValue<T>(text, [](const char* first, const char* last, T& value) {
        return std::from_chars(first, last, value, 10);
    });
}

// Hexadecimal digits of either case, no prefix and no sign ("0x1f" reads as 0).
template <std::unsigned_integral T>
T HexStringToIntValue(const std::string& text)
{
    return StringToValue<T>(text, [](const char* first, const char* last, T& value) {
        return std::from_chars(first, last, value, 16);
    });
}

// A decimal real: leading white space skipped, optional sign, exponent form accepted,
// trailing characters ignored. Throws like StringToValue.
double StringToReal(const std::string& text);

// StringToValue<int32_t>; reports "<name>: Invalid argument." / ": Out of range." /
// ": Unknown." at level 3 under `code` and leaves `out` unchanged on failure.
bool StringToInt(std::uint32_t code, const std::string& name, const std::string& text, int& out);

// Locale-free number texts.
std::string FixedText(double value);   // fixed point, six decimals: -0.375000
std::string GeneralText(double value); // at most six significant digits: 0.5, -12, 1e+06
template <std::integral T>
std::string DecimalText(T value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace detail {

// The number inside an arithmetic value, an enumeration or a UVF value kind.
template <class T>
constexpr auto NumberOf(const T& value)
{
    if constexpr (std::is_arithmetic_v<T>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else {
        return value.value;
    }
}

template <class R>
std::string LimitText(R limit)
{
    if constexpr (std::is_floating_point_v<R>) {
        return GeneralText(limit);
    } else {
        return DecimalText(+limit); // 8-bit limits print as numbers
    }
}

std::string RoundedToRangeText(const std::string& name, const std::string& low, const std::string& high);

// Clamps `value` into low..high, compared by magnitude in the value's own number type, and
// reports a clamped value at level 2. A NaN is reported and kept for a real result, and
// becomes `low` for an integer result (it has no integer value).
template <class R, class T>
R LimitWithLog(std::uint32_t code, const std::string& name, const std::string& file, std::uint32_t line,
               const T& value, R low, R high)
{
    const auto number = NumberOf(value);
    using V = std::remove_cv_t<decltype(number)>;
    bool below = false;
    bool above = false;
    bool notANumber = false;
    if constexpr (std::is_integral_v<V> && std::is_integral_v<R>) {
        below = std::cmp_less(number, low);
        above = std::cmp_greater(number, high);
    } else {
        below = static_cast<double>(number) < static_cast<double>(low);
        above = static_cast<double>(number) > static_cast<double>(high);
        notANumber = number != number;
    }
    R result = low;
    if (below) {
        result = low;
    } else if (above) {
        result = high;
    } else if (notANumber) {
        if constexpr (std::is_floating_point_v<R>) {
            result = static_cast<R>(number);
        }
    } else {
        result = static_cast<R>(number);
    }
    if (below || above || notANumber) {
        Report(VMSG_NOTICE, code, RoundedToRangeText(name, LimitText(low), LimitText(high)), file, line);
    }
    return result;
}

} // namespace detail

// The clamp family; the name tells the result type, which is also the type of the limits.
template <class T>
std::int8_t _limitsc_log(std::uint32_t code, const std::string& name, const std::string& file, std::uint32_t line,
                         const T& value, std::int8_t low, std::int8_t high)
{
    return detail::LimitWithLog<std::int8_t>(code, name, file, line, value, low, high);
}
template <class T>
std::uint8_t _limituc_log(std::uint32_t code, const std::string& name, const std::string& file, std::uint32_t line,
                          const T& value, std::uint8_t low, std::uint8_t high)
{
    return detail::LimitWithLog<std::uint8_t>(code, name, file, line, value, low, high);
}
template <class T>
std::int16_t _limitss_log(std::uint32_t code, const std::string& name, const std::string& file, std::uint32_t line,
                          const T& value, std::int16_t low, std::int16_t high)
{
    return detail::LimitWithLog<std::int16_t>(code, name, file, line, value, low, high);
}
template <class T>
std::uint16_t _limitus_log(std::uint32_t code, const std::string& name, const std::string& file, std::uint32_t line,
                           const T& value, std::uint16_t low, std::uint16_t high)
{
    return detail::LimitWithLog<std::uint16_t>(code, name, file, line, value, low, high);
}
template <class T>
std::int32_t _limitsi_log(std::uint32_t code, const std::string& name, const std::string& file, std::uint32_t line,
                          const T& value, std::int32_t low, std::int32_t high)
{
    return detail::LimitWithLog<std::int32_t>(code, name, file, line, value, low, high);
}
template <class T>
std::int64_t _limitsl_log(std::uint32_t code, const std::string& name, const std::string& file, std::uint32_t line,
                          const T& value, std::int64_t low, std::int64_t high)
{
    return detail::LimitWithLog<std::int64_t>(code, name, file, line, value, low, high);
}
template <class T>
std::uint64_t _limitul_log(std::uint32_t code, const std::string& name, const std::string& file, std::uint32_t line,
                           const T& value, std::uint64_t low, std::uint64_t high)
{
    return detail::LimitWithLog<std::uint64_t>(code, name, file, line, value, low, high);
}
template <class T>
double _limitdb_log(std::uint32_t code, const std::string& name, const std::string& file, std::uint32_t line,
                    const T& value, double low, double high)
{
    return detail::LimitWithLog<double>(code, name, file, line, value, low, high);
}

} // namespace VSF::LIB
