#pragma once
// UVF value kinds: small value types that each wrap one number, so that the readers and
// writers of the UVF serializer pick one fixed text form per kind by overload.

#include <cstdint>

namespace VSF {

template <class T, class Tag>
struct UVF_VALUE {
    using value_type = T;

    constexpr UVF_VALUE() = default;
    constexpr UVF_VALUE(T value) : value(value) {}
    constexpr operator T() const { return value; }

    T value{};
};

// Reals, written fixed-point with six decimals.
using UVF_DB = UVF_VALUE<double, struct UVF_DB_TAG>;
using UVF_CENT = UVF_VALUE<double, struct UVF_CENT_TAG>;
using UVF_RATE_CENT = UVF_VALUE<double, struct UVF_RATE_CENT_TAG>;
using UVF_RATE_DB = UVF_VALUE<double, struct UVF_RATE_DB_TAG>;
using UVF_PAN = UVF_VALUE<double, struct UVF_PAN_TAG>;
using UVF_PERCENT = UVF_VALUE<double, struct UVF_PERCENT_TAG>;
using UVF_HZ = UVF_VALUE<double, struct UVF_HZ_TAG>;
using UVF_EGTIME = UVF_VALUE<double, struct UVF_EGTIME_TAG>; // envelope time, normalised to 0..1

// Integers, written in decimal.
using UVF_SENS = UVF_VALUE<std::int32_t, struct UVF_SENS_TAG>;
using UVF_SHIFT = UVF_VALUE<std::int32_t, struct UVF_SHIFT_TAG>;
using UVF_MSEC = UVF_VALUE<std::int32_t, struct UVF_MSEC_TAG>;
using UVF_PHASE = UVF_VALUE<std::int32_t, struct UVF_PHASE_TAG>;
using UVF_SELECTION = UVF_VALUE<std::int32_t, struct UVF_SELECTION_TAG>;
using UVF_MIDI_RELATIVE_MULTIPLE = UVF_VALUE<std::int32_t, struct UVF_MIDI_RELATIVE_MULTIPLE_TAG>;
using UVF_MIDI_VALUE_MULTIPLE = UVF_VALUE<std::uint32_t, struct UVF_MIDI_VALUE_MULTIPLE_TAG>;
using UVF_MIDI_VALUE = UVF_VALUE<std::uint8_t, struct UVF_MIDI_VALUE_TAG>;
using UVF_VELOCITY = UVF_VALUE<std::uint8_t, struct UVF_VELOCITY_TAG>;
using UVF_UINT8 = UVF_VALUE<std::uint8_t, struct UVF_UINT8_TAG>;
using UVF_MIDI_RELATIVE = UVF_VALUE<std::int8_t, struct UVF_MIDI_RELATIVE_TAG>;

// Written as a note name "C-2" .. "G8".
using UVF_NOTE = UVF_VALUE<std::int32_t, struct UVF_NOTE_TAG>;

// Written in lower-case hexadecimal with an even number of digits.
using UVF_ADDRESS = UVF_VALUE<std::uint64_t, struct UVF_ADDRESS_TAG>;
using UVF_HEX_DIRECT = UVF_VALUE<std::uint64_t, struct UVF_HEX_DIRECT_TAG>;

// Written "ON" or "OFF".
using UVF_FLAG = UVF_VALUE<bool, struct UVF_FLAG_TAG>;

} // namespace VSF
