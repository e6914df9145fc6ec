#pragma once
// The one fixed text form of each UVF value kind, both ways: ToUvfText for the document
// writer, FromUvfText for the element readers. Locale-independent.

#include <cstdint>
#include <string>
#include <type_traits>

#include "crateloom/vsf/enums.h"
#include "crateloom/vsf/lib.h"
#include "crateloom/vsf/uvf_values.h"
#include "crateloom/vsf/version.h"

namespace VSF {

// "0100" for 0x100, "00" for 0: lower-case, no prefix, an even number of digits.
std::string HexText(std::uint64_t value);
// The note name; "C-2" below 0 and "G8" above 127.
std::string NoteText(std::int32_t note);

// Enumerations: the table's text, and the table's number of a trimmed text.
inline const std::string& EnumText(UVF_VOICE_TYPE v) { return uvf_ConvertNumToVoiceType(v); }
inline const std::string& EnumText(UVF_SUS_MODE v) { return uvf_ConvertNumToSustainMode(v); }
inline const std::string& EnumText(UVF_LFO_WAVE_TYPE v) { return uvf_ConvertNumToLfoWaveType(v); }
inline const std::string& EnumText(UVF_FILTER_TYPE v) { return uvf_ConvertNumToFilterType(v); }
inline const std::string& EnumText(UVF_POSITION v) { return uvf_ConvertNumToPosition(v); }
inline const std::string& EnumText(UVF_WAVE_PLACEMENT v) { return uvf_ConvertNumToWavePlacement(v); }
inline const std::string& EnumText(UVF_WAVE_TYPE v) { return uvf_ConvertNumToWaveType(v); }
inline const std::string& EnumText(UVF_CHIP_TYPE v) { return uvf_ConvertNumToChipType(v); }

inline void EnumFromText(const std::string& t, UVF_VOICE_TYPE& v) { v = uvf_ConvertVoiceTypeToNum(t); }
inline void EnumFromText(const std::string& t, UVF_SUS_MODE& v) { v = uvf_ConvertSustainModeToNum(t); }
inline void EnumFromText(const std::string& t, UVF_LFO_WAVE_TYPE& v) { v = uvf_ConvertLfoWaveTypeToNum(t); }
inline void EnumFromText(const std::string& t, UVF_FILTER_TYPE& v) { v = uvf_ConvertFilterTypeToNum(t); }
inline void EnumFromText(const std::string& t, UVF_POSITION& v) { v = uvf_ConvertPositionToNum(t); }
inline void EnumFromText(const std::string& t, UVF_WAVE_PLACEMENT& v) { v = uvf_ConvertWavePlacementToNum(t); }
inline void EnumFromText(const std::string& t, UVF_WAVE_TYPE& v) { v = uvf_ConvertWaveTypeToNum(t); }
inline void EnumFromText(const std::string& t, UVF_CHIP_TYPE& v) { v = uvf_ConvertChipTypeToNum(t); }

namespace detail {
template <class T>
struct IS_UVF_VALUE : std::false_type {};
template <class V, class Tag>
struct IS_UVF_VALUE<UVF_VALUE<V, Tag>> : std::true_type {};
} // namespace detail

// Flags "ON"/"OFF"; reals fixed-point with six decimals; integers in decimal (8-bit ones as
// numbers); notes by name; addresses in hexadecimal; enumerations by their table text.
template <class T>
std::string ToUvfText(const T& value)
{
    if constexpr (std::is_same_v<T, UVF_FLAG> || std::is_same_v<T, bool>) {
        return value ? "ON" : "OFF";
    } else if constexpr (std::is_same_v<T, UVF_NOTE>) {
        return NoteText(value);
    } else if constexpr (std::is_same_v<T, UVF_ADDRESS> || std::is_same_v<T, UVF_HEX_DIRECT>) {
        return HexText(value);
    } else if constexpr (detail::IS_UVF_VALUE<T>::value) {
        return ToUvfText(value.value);
    } else if constexpr (std::is_enum_v<T>) {
        return EnumText(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return LIB::FixedText(value);
    } else if constexpr (std::is_integral_v<T>) {
        return LIB::DecimalText(+value);
    } else {
        static_assert(std::is_convertible_v<T, std::string>, "no UVF text form for this type");
        return std::string(value);
    }
}

// The value of an element text. Numbers throw std::invalid_argument or std::out_of_range;
// flags, notes, texts and enumerations never throw (see each kind).
template <class T>
T FromUvfText(const std::string& text)
{
    if constexpr (std::is_same_v<T, UVF_FLAG> || std::is_same_v<T, bool>) {
        return LIB::Trim(text) == "ON"; // anything else, "on" included, is OFF
    } else if constexpr (std::is_same_v<T, UVF_NOTE>) {
        return uvf_ConvertNoteToNum(LIB::Trim(text)); // -1 for no note name
    } else if constexpr (std::is_same_v<T, UVF_ADDRESS> || std::is_same_v<T, UVF_HEX_DIRECT>) {
        return LIB::HexStringToIntValue<std::uint64_t>(text);
    } else if constexpr (detail::IS_UVF_VALUE<T>::value) {
        return FromUvfText<typename T::value_type>(text);
    } else if constexpr (std::is_enum_v<T>) {
        T value{};
        EnumFromText(LIB::Trim(text), value); // an unknown text gives the table's first number
        return value;
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(LIB::StringToReal(text));
    } else if constexpr (std::is_integral_v<T>) {
        return LIB::StringToValue<T>(text);
    } else {
        static_assert(std::is_same_v<T, std::string>, "no UVF text form for this type");
        return LIB::Trim(text);
    }
}

// LFO waves of format 1.1 and older use the old texts as well.
UVF_LFO_WAVE_TYPE LfoWaveTypeFromUvfText(const std::string& text, const UVF_VERSION& version);

} // namespace VSF
