#pragma once
// Facts of the QVZ parameter-change messages that hold for every keyboard model.

#include <cstdint>
#include <utility>
#include <vector>

namespace Instrument::QVZ {

// Whether an insertion-effect type takes its parameters in the two-byte form of the parameter
// change messages. Only the MSB decides.
template <class Value>
bool isEffect2(const Value& msb, const Value& /*lsb*/)
{
    switch (static_cast<std::uint8_t>(msb)) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 95:
    case 96:
    case 97:
    case 98:
    case 104:
    case 118:
    case 124:
        return true;
    default:
        return false;
    }
}

// Data bytes inside a system-exclusive message must stay below 0x80, so a value goes as two
// 7-bit groups: bits 7-13, then bits 0-6 (3650 is 1C 42, 3750 is 1D 26). Every value up to
// 0x3FFF has one form that a receiver reads back as high * 128 + low; bits above 13 cannot be
// carried and are dropped. Returns (high, low).
inline std::pair<int, int> splitParameterValue(std::uint16_t value)
{
    return {(value >> 7) & 0x7F, value & 0x7F};
}

// The value of the two data bytes splitParameterValue gives.
inline int joinParameterValue(int high, int low)
{
    return ((high & 0x7F) << 7) | (low & 0x7F);
}

// One parameter-change event as a standard MIDI file carries it: F0, the number of bytes that
// follow (F7 included), the parameter-change header, the parameter number, then the value as
// two data bytes (split as above) or, in the one-byte form, one data byte (0..127), then F7.
inline std::vector<int> parameterChangeEvent(int parameter, std::uint16_t value, bool twoByte)
{
    std::vector<int> event = {0xF0, 0x00, 0x43, 0x73, 0x01, 0x51, 0x08, 0x00, 0x12, 0x03, parameter & 0x7F};
    if (twoByte) {
        const auto [high, low] = splitParameterValue(value);
        event.push_back(high);
        event.push_back(low);
    } else {
        event.push_back(value < 0x80 ? value : 0x7F);
    }
    event.push_back(0xF7);
    event[1] = static_cast<int>(event.size()) - 2;
    return event;
}

} // namespace Instrument::QVZ
