#pragma once
// One sample of a key bank: the wave file it plays, where that wave lies in wave memory, its
// start and loop points, and the 36-byte binary sample record in each target's layout.
//
// Binary sample record (36 bytes; u32/u16 in the setting's byte order):
//   0-3   wave start          4-7   start           8-11  loop start     12-15 loop end
//   16    format code         17    chipNumber (4 bits)
//   18    lpcCoef << 2 & 0x7C | pitchUpLimit
//   19    beginLoopIndex (or TGX1 high bits) << 4 | loop sub-frame offset
//   20-31 z1, z2, z3, coef1, coef2, coef3 (u16 each)
//   32-33 loopStartData or 0  34-35 0xFFFF, preloadIndex or play index

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "crateloom/vsf/enums.h"
#include "crateloom/vsf/serializer.h"
#include "crateloom/vsf/waveform/wave_helpers.h"

namespace VSF {

struct UVF_SAMPLE {
    virtual ~UVF_SAMPLE() = default;
    // Every field, path included.
    virtual bool compare(const UVF_SAMPLE& other) const;
    bool operator==(const UVF_SAMPLE& other) const { return compare(other); }

    UVF_POSITION position = POSITION_MONO; // attribute "position"
    std::string waveFilePath;
    UVF_WAVE_TYPE waveType = WAVE_TYPE_LINEAR16;
    std::uint64_t waveStartAddress = 0; // WAVE_NO_ADDRESS: not set
    std::int32_t sampleSize = 0;
    std::int32_t startPoint = 0;
    std::int32_t loopStartPoint = 0;
    std::int32_t loopEndPoint = 0;
    UVF_WAVE_PLACEMENT wavePlacement = WAVE_PLACEMENT_ABSOLUTE_ADDRESS;
    std::int32_t chipNumber = 0; // set by the synchronisation, not in UVF
    std::int32_t waveStartFrame = 0; // -1: not set
    std::int32_t startFrame = 0;
    std::int32_t loopStartFrame = 0;
    std::int32_t loopEndFrame = 0; // inclusive
    std::uint64_t lpcCoef = 0;
    std::int32_t pitchUpLimit = 0;
    std::uint64_t beginLoopIndex = 0;
    std::uint64_t beginLoopAddress = 0;
    std::uint64_t z1 = 0;
    std::uint64_t z2 = 0;
    std::uint64_t z3 = 0;
    std::uint64_t coef1 = 0;
    std::uint64_t coef2 = 0;
    std::uint64_t coef3 = 0;
    std::uint64_t loopStartData = 0;
    std::uint64_t preloadIndex = 0; // below 0xFFFF: a stream wave; 0xFFFF: a download wave
};

// Where the synchronisation with the wave ROM placed a sample's wave.
struct WAVE_MEMORY_LOCATION {
    std::uint64_t waveStartAddress = WAVE_NO_ADDRESS;
    std::int32_t waveStartFrame = -1;
    std::uint64_t loopStartData = 0;
    std::uint64_t preloadIndex = 0xFFFF;
};

// Stores the wave-memory values and the chip number into the sample and gives its sync flag.
SAMPLE_SYNC_INFO SynchroniseSample(UVF_SAMPLE& sample, const WAVE_MEMORY_LOCATION& location,
                                   std::int32_t chipNumber, WAVE_DATA_FORMAT format);

// Wave types each target plays.
class CHECKER {
public:
    // False (with a level-3 report naming the file, the supported and the actual types) when
    // the target cannot play the sample's wave type.
    static bool IsConvertible(const UVF_SAMPLE& sample, BIN_TYPE binType);
};

class SAMPLE : public UVF_SERIALIZER {
public:
    static constexpr std::uint32_t BIN_SIZE = 36;
    static constexpr std::uint64_t LAST_STREAM_PRELOAD_INDEX = 0xFFFE;

    SAMPLE();
    SAMPLE(const SAMPLE& other);
    SAMPLE& operator=(const SAMPLE& other);

    const UVF_SAMPLE& GetData() const { return *data_; }
    UVF_SAMPLE& GetData() { return *data_; }

    // Writes one record in the layout of the setting's BIN_TYPE; the advance of the write
    // position (36), 0 when the stream failed or the wave start was never set (reported).
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting, bool stereo, bool oneShot,
                          const SAMPLE_SYNC_INFO* sync);
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    std::uint32_t MakeBin_TGQ3(std::ostream& stream, const UVF_BINARY_SETTING& setting, bool stereo,
                               const SAMPLE_SYNC_INFO* sync);
    // A stream wave whose shifted preload index passes 0xFFFE throws std::domain_error.
    std::uint32_t MakeBin_TGQ3_NAND(std::ostream& stream, const UVF_BINARY_SETTING& setting, bool stereo,
                                    bool oneShot, const SAMPLE_SYNC_INFO* sync);
    std::uint32_t MakeBin_SoftSynth(std::ostream& stream, const UVF_BINARY_SETTING& setting,
                                    const SAMPLE_SYNC_INFO* sync);
    std::uint32_t MakeBin_TGX1(std::ostream& stream, const UVF_BINARY_SETTING& setting, bool stereo, bool oneShot,
                               const SAMPLE_SYNC_INFO* sync);

    bool IsFrame() const;
    bool IsConvertible(BIN_TYPE binType) const;
    // For TGX1: whether the start and loop frames fit the record; true for other targets.
    bool ValidateWaveSize(BIN_TYPE binType, bool oneShot, const SAMPLE_SYNC_INFO* sync) const;

    // TGX1 loop frames: from the frame fields when frame-addressed or compressed, else
    // converted from the sample points.
    static void ConvertLoopFrame(const UVF_SAMPLE& sample, bool compressed, std::uint32_t& loopStartFrame,
                                 std::uint32_t& loopEndFrame, std::uint8_t& subFrameOffset, std::uint8_t& highBits);
    // TGX1 start correction: an 8- or 16-bit linear wave that loops starts on a multiple of 8
    // frames, its loop moved along.
    static void CorrectFrame_TGX1(UVF_WAVE_TYPE waveType, std::int64_t& start, std::int64_t& loopStart,
                                  std::int64_t& loopEnd, bool oneShot);
    // TGQ3 NAND stream-wave values; returns the play index. Throws std::domain_error when the
    // play index would pass 0xFFFE.
    std::uint16_t SetNANDStreamWavePrmTGQ3(std::uint32_t& start, std::uint32_t& loopStart, std::uint32_t& loopEnd,
                                           std::uint32_t& waveStart, std::uint8_t& subFrameOffset,
                                           bool oneShot) const;

    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

    // False (record unchanged) for wave data formats without a wave type (L12, APC_L08).
    bool SetWaveFile(const WAVE_FILE& file);

private:
    struct RECORD;
    RECORD DefaultLayout() const;
    std::uint32_t WriteRecord(std::ostream& stream, const UVF_BINARY_SETTING& setting, const RECORD& record) const;

    std::unique_ptr<UVF_SAMPLE> data_;
};

} // namespace VSF
