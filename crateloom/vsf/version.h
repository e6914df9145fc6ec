#pragma once
// Format versions: the UVF document version, the binary voice image version a keyboard model
// accepts, and the binary target setting handed to every binary writer.

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace VSF {

// Version of a UVF voice document: major.minor, ordered major first.
class UVF_VERSION {
public:
    constexpr UVF_VERSION() = default;
    constexpr UVF_VERSION(std::uint16_t majorNumber, std::uint16_t minorNumber)
        : majorNumber(majorNumber), minorNumber(minorNumber)
    {
    }

    // "1.13" and " 1.13 " give 1.13, "1.03" gives 1.3, "0.01" gives 0.1, "1.13.2" gives 1.13.
    // A malformed or too large number throws std::invalid_argument or std::out_of_range.
    static UVF_VERSION Create(const std::string& text);
    // "1.13", "1.3", "65535.65535".
    std::string StringValue() const;

    static const UVF_VERSION& Version0_1();
    static const UVF_VERSION& Version1_1();
    static const UVF_VERSION& Version1_2();
    static const UVF_VERSION& Version1_3();
    static const UVF_VERSION& Version1_4();
    static const UVF_VERSION& Version1_7();
    static const UVF_VERSION& Version1_9();
    static const UVF_VERSION& Version1_12();
    static const UVF_VERSION& Version1_13();
    static const UVF_VERSION& LatestVersion(); // the same object as Version1_13()
    static const UVF_VERSION& UndefinedVersion(); // 65535.65535: no version known

    friend constexpr auto operator<=>(const UVF_VERSION&, const UVF_VERSION&) = default;

    std::uint16_t majorNumber = 0;
    std::uint16_t minorNumber = 0;
};

// Version of the binary voice image: major.minor.patch, ordered in that order.
class UVF_BINARY_VERSION {
public:
    constexpr UVF_BINARY_VERSION() = default;
    constexpr UVF_BINARY_VERSION(std::uint16_t majorNumber, std::uint16_t minorNumber, std::uint16_t patchNumber)
        : majorNumber(majorNumber), minorNumber(minorNumber), patchNumber(patchNumber)
    {
    }

    static const UVF_BINARY_VERSION& Version0_50_0();
    static const UVF_BINARY_VERSION& Version0_100_0();
    static const UVF_BINARY_VERSION& Version1_0_0();
    static const UVF_BINARY_VERSION& Version1_1_0();
    static const UVF_BINARY_VERSION& Version1_2_0();
    static const UVF_BINARY_VERSION& Version1_2_1();
    static const UVF_BINARY_VERSION& Version1_2_2();
    static const UVF_BINARY_VERSION& Version1_2_3();
    static const UVF_BINARY_VERSION& Version1_2_4();
    static const UVF_BINARY_VERSION& Version1_2_5();
    static const UVF_BINARY_VERSION& LatestVersion(); // the same object as Version1_2_5()
    // The versions keyboard models accept, ascending (1.2.2 is not among them).
    static const std::vector<UVF_BINARY_VERSION>& Versions();

    friend constexpr auto operator<=>(const UVF_BINARY_VERSION&, const UVF_BINARY_VERSION&) = default;

    std::uint16_t majorNumber = 0;
    std::uint16_t minorNumber = 0;
    std::uint16_t patchNumber = 0;
};

// Binary target kind.
enum BIN_TYPE : std::int32_t {
    BIN_TYPE_TGQ2 = 0,       // TGQ2-family wave memory (the default writers)
    BIN_TYPE_TGX1 = 1,
    BIN_TYPE_UNUSED = 2,     // no ROM type produces it; TGX1's filter codes apply
    BIN_TYPE_TGQ3 = 3,
    BIN_TYPE_TGQ3_NAND = 4,  // TGQ3 NAND flash image
    BIN_TYPE_TGQ3_ALT = 5,   // TGQ3, same sample writer as BIN_TYPE_TGQ3
    BIN_TYPE_SOFT_SYNTH = 6, // software synthesizer
};

enum ENDIAN_TYPE : std::int32_t {
    ENDIAN_BIG = 0,
    ENDIAN_LITTLE = 1,
};

// What a binary writer produces: target kind, byte order and the binary version.
struct UVF_BINARY_SETTING {
    BIN_TYPE binType = BIN_TYPE_TGQ2;
    ENDIAN_TYPE endian = ENDIAN_BIG;
    UVF_BINARY_VERSION version;
    std::string modelName{}; // the keyboard model; an oscillator's preset waveform must be of it

    friend bool operator==(const UVF_BINARY_SETTING&, const UVF_BINARY_SETTING&) = default;
};

} // namespace VSF
