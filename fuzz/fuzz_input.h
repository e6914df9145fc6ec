#pragma once
// What the harnesses share: a check that ends the run when a property of the code under test
// does not hold, and a reader that splits one fuzz input into the pieces a harness needs.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#define FUZZ_CHECK(condition)                                                                          \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                              \
        }                                                                                              \
    } while (false)

namespace crateloom::fuzz {

// Takes values from the front of an input; what is missing reads as zero.
class FUZZ_INPUT {
public:
    FUZZ_INPUT(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

    std::uint8_t Byte()
    {
        if (bytes_.empty()) {
            return 0;
        }
        const std::uint8_t value = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return value;
    }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Byte() << 8 | Byte()); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(U16()) << 16 | U16(); }
    bool Flag() { return (Byte() & 1) != 0; }

    // Up to `count` bytes.
    std::span<const std::uint8_t> Bytes(std::size_t count)
    {
        const std::span<const std::uint8_t> taken = bytes_.first(std::min(count, bytes_.size()));
        bytes_ = bytes_.subspan(taken.size());
        return taken;
    }
    // A piece whose length is the next 16-bit value.
    std::span<const std::uint8_t> Piece() { return Bytes(U16()); }
    std::span<const std::uint8_t> Rest() { return Bytes(bytes_.size()); }
    bool Empty() const { return bytes_.empty(); }

    static std::string Text(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }
    static std::vector<std::uint8_t> Vector(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace crateloom::fuzz
