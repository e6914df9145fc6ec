#pragma once
// What samples share with the wave-ROM and voice-ROM writers: frame arithmetic of wave
// addresses and loops, the parsed wave-file record, and the results of the voice ROM's
// synchronisation with the wave ROM.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "crateloom/vsf/enums.h"

namespace VSF {

// A wave start address that is not set; sign-extended, a wave start frame of -1. The wave-ROM
// writers (crateloom/rom) report it as WAVEROM::INVALID_ADDRESS.
inline constexpr std::uint64_t WAVE_NO_ADDRESS = ~std::uint64_t{0};

// Storage formats of wave data in a wave file, in file order.
enum class WAVE_DATA_FORMAT : std::int32_t {
    L16 = 0,
    APC = 1,
    L08 = 2,
    LPC = 3,
    L24 = 4,
    L32 = 5,
    L12 = 6,
    DECS_L16 = 7,
    APC_L16 = 8,
    APC_L08 = 9,
    fake_L08 = 10,
};

// A parsed wave file: what a sample takes over when its wave is replaced.
struct WAVE_FILE {
    std::string path; // becomes the sample's waveFilePath
    WAVE_DATA_FORMAT format = WAVE_DATA_FORMAT::L16;
    std::int32_t sampleSize = 0;
    std::uint64_t waveStartAddress = 0;
    std::int32_t loopStartPoint = 0;
    std::int32_t loopEndPoint = 0;
    std::int32_t loopStartFrame = 0;
    std::int32_t loopEndFrame = 0;
    std::uint8_t lpcCoef = 0;
    std::uint8_t compressionKind = 0;
    std::uint8_t loop = 0; // high nibble: begin-loop index, low nibble: begin-loop address
    std::array<std::uint16_t, 6> wxcCoefficients{}; // z1, z2, z3, coef1, coef2, coef3
};

// Per-sample result of the synchronisation with the wave ROM.
struct SAMPLE_SYNC_INFO {
    // A LINEAR8 sample held as APC_L08 or a LINEAR16 sample held as APC_L16 wave data.
    bool compressed = false;

    friend bool operator==(const SAMPLE_SYNC_INFO&, const SAMPLE_SYNC_INFO&) = default;
};

// Sync results by sample slot, by keybank number and by waveform number; an absent map or key
// means that no sync information is given.
using SAMPLE_SYNC_MAP = std::map<int, SAMPLE_SYNC_INFO>;
using KEYBANK_SYNC_MAP = std::map<int, SAMPLE_SYNC_MAP>;
using WAVEFORM_SYNC_MAP = std::map<int, KEYBANK_SYNC_MAP>;

// The sync flag for a sample of `waveType` whose wave data is stored in `format`.
SAMPLE_SYNC_INFO MakeSampleSyncInfo(UVF_WAVE_TYPE waveType, WAVE_DATA_FORMAT format);

namespace LIB {

// WXC and LINEAR16_FRAME waves count addresses and loop points in frames of 16 samples.
bool IsFrame(UVF_WAVE_TYPE waveType);

// Moves both points by the samples that bring `end` to a frame boundary (the loop keeps its
// length).
void SnapFrame(std::uint32_t start, std::uint32_t end, std::uint32_t& startOut, std::uint32_t& endOut);

// A loop shorter than `minimum` samples repeated whole until it holds at least `minimum`;
// the new end point (or `end` unchanged).
std::uint32_t ExtendLoopEndPoint(std::uint32_t start, std::uint32_t end, std::uint32_t minimum);

// The same for a loop given by frames, with an inclusive end frame.
std::uint32_t ExtendLoopEndFrame(std::uint32_t startFrame, std::uint32_t endFrame, std::uint32_t minimum);

// Loop points in samples to frames: an 8-bit wave's loop start is made even, both points are
// moved so that the end falls on a frame boundary; the loop start's place inside its frame
// comes out as 16-bit words (subFrameOffset) and an odd-byte flag (highBits).
void ConvertLoopFrame(std::uint32_t loopStart, std::uint32_t loopEnd, std::uint32_t bytesPerSample,
                      std::uint32_t& loopStartFrame, std::uint32_t& loopEndFrame, std::uint8_t& subFrameOffset,
                      std::uint8_t& highBits);

} // namespace LIB
} // namespace VSF
