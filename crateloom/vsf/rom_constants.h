#pragma once
// Constants of the voice-ROM and wave-image generation that the keyboard model descriptions
// already need: the TGQ3 chip's NAND page and shortest loop, and the ROM type codes that pick
// the wave-image writer for a keyboard.

#include <cstdint>

namespace VSF {

// Page size in bytes of the TGQ3 chip's NAND wave memory; the download area of a NAND wave
// image ends on a multiple of it.
inline constexpr std::uint32_t DMA_PAGE_BYTE_SIZE_TGQ3_NAND = 4096;

// Shortest loop, in samples, that the TGQ3 chip plays; shorter loops are unrolled to this length.
inline constexpr std::uint8_t TGQ3_MIN_LOOP_SAMPLE_SIZE = 65;

// Target of the wave image, 32-bit as the ROM generator stores it. The keyboard model
// descriptions pick it; the ROM generator (crateloom/rom) takes it as VSF_ROMGENERATOR::ROM_TYPE.
enum ROM_TYPE : std::int32_t {
    ROM_TYPE_TGQ2 = 0,             // TGQ2 wave ROM, big-endian
    ROM_TYPE_TGX1 = 1,             // TGX1 wave ROM, big-endian
    ROM_TYPE_TGQ3_NAND_BIG = 2,    // TGQ3 NAND image, big-endian, with download area
    ROM_TYPE_TGQ3_NAND_LITTLE = 3, // TGQ3 NAND image, little-endian, with download area
    ROM_TYPE_TGQ3_NAND_STREAM = 4, // TGQ3 NAND image, little-endian, every wave in the stream area
};

} // namespace VSF
