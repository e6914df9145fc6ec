#pragma once
// Facts of the QVZ parameter-change messages that hold for every keyboard model.

#include <cstdint>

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

} // namespace Instrument::QVZ
