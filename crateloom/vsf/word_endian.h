#pragma once
// Byte order of the binary writers: the byte of a 16- or 32-bit value that goes to each
// position of its field. Signed and unsigned values give the same bytes (two's complement).

#include <cstdint>

#include "crateloom/vsf/version.h"

namespace VSF {

class IWORD_ENDIAN {
public:
    virtual ~IWORD_ENDIAN() = default;
    virtual std::uint8_t Get1st16(std::uint16_t value) const = 0;
    virtual std::uint8_t Get1st16(std::int16_t value) const = 0;
    virtual std::uint8_t Get2nd16(std::uint16_t value) const = 0;
    virtual std::uint8_t Get2nd16(std::int16_t value) const = 0;
    virtual std::uint8_t Get1st32(std::uint32_t value) const = 0;
    virtual std::uint8_t Get1st32(std::int32_t value) const = 0;
    virtual std::uint8_t Get2nd32(std::uint32_t value) const = 0;
    virtual std::uint8_t Get2nd32(std::int32_t value) const = 0;
    virtual std::uint8_t Get3rd32(std::uint32_t value) const = 0;
    virtual std::uint8_t Get3rd32(std::int32_t value) const = 0;
    virtual std::uint8_t Get4th32(std::uint32_t value) const = 0;
    virtual std::uint8_t Get4th32(std::int32_t value) const = 0;
};

// Byte `position` (0 = least significant) of a value.
constexpr std::uint8_t ByteOf(std::uint32_t value, int position)
{
    return static_cast<std::uint8_t>(value >> (8 * position));
}

// Big-endian gives the most significant byte first, little-endian the least significant.
template <bool bigEndian>
class WORD_ENDIAN final : public IWORD_ENDIAN {
public:
    std::uint8_t Get1st16(std::uint16_t v) const override { return ByteOf(v, Order(0, 2)); }
    std::uint8_t Get1st16(std::int16_t v) const override { return Get1st16(static_cast<std::uint16_t>(v)); }
    std::uint8_t Get2nd16(std::uint16_t v) const override { return ByteOf(v, Order(1, 2)); }
    std::uint8_t Get2nd16(std::int16_t v) const override { return Get2nd16(static_cast<std::uint16_t>(v)); }
    std::uint8_t Get1st32(std::uint32_t v) const override { return ByteOf(v, Order(0, 4)); }
    std::uint8_t Get1st32(std::int32_t v) const override { return Get1st32(static_cast<std::uint32_t>(v)); }
    std::uint8_t Get2nd32(std::uint32_t v) const override { return ByteOf(v, Order(1, 4)); }
    std::uint8_t Get2nd32(std::int32_t v) const override { return Get2nd32(static_cast<std::uint32_t>(v)); }
    std::uint8_t Get3rd32(std::uint32_t v) const override { return ByteOf(v, Order(2, 4)); }
    std::uint8_t Get3rd32(std::int32_t v) const override { return Get3rd32(static_cast<std::uint32_t>(v)); }
    std::uint8_t Get4th32(std::uint32_t v) const override { return ByteOf(v, Order(3, 4)); }
    std::uint8_t Get4th32(std::int32_t v) const override { return Get4th32(static_cast<std::uint32_t>(v)); }

private:
    static constexpr int Order(int position, int width) { return bigEndian ? width - 1 - position : position; }
};

using BE_WORD_ENDIAN = WORD_ENDIAN<true>;
using LE_WORD_ENDIAN = WORD_ENDIAN<false>;

// The shared big-endian splitter for ENDIAN_BIG, the little-endian one for any other value.
const IWORD_ENDIAN& GetWordEndian(ENDIAN_TYPE endian);

} // namespace VSF
