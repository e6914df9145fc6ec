#pragma once
// The wave-file container: chunk identifiers, the fixed-layout chunk records, the per-format
// sample arithmetic and the wave-memory word encoding. Shared by the wave-file reader, the
// audio-file converter and the wave-image writers. Grammar: crateloom/rom/docs/wave_files.md.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "crateloom/vsf/waveform/wave_helpers.h"

namespace VSF {

// A field stored in a fixed byte order inside a record; reads and writes convert.
template <class T, bool bigEndian>
struct ENDIAN_FIELD {
    std::array<std::uint8_t, sizeof(T)> bytes{};

    T get() const
    {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            const std::size_t at = bigEndian ? i : sizeof(T) - 1 - i;
            value = (value << 8) | bytes[at];
        }
        return static_cast<T>(value);
    }
    void set(T value)
    {
        auto v = static_cast<std::uint64_t>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            const std::size_t at = bigEndian ? sizeof(T) - 1 - i : i;
            bytes[at] = static_cast<std::uint8_t>(v);
            v >>= 8;
        }
    }
};

using be16 = ENDIAN_FIELD<std::uint16_t, true>;
using bei16 = ENDIAN_FIELD<std::int16_t, true>;
using be32 = ENDIAN_FIELD<std::uint32_t, true>;
using le16 = ENDIAN_FIELD<std::uint16_t, false>;
using le32 = ENDIAN_FIELD<std::uint32_t, false>;

using CHUNK_ID = std::array<char, 4>;
constexpr CHUNK_ID MakeChunkId(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }

namespace CHUNK {
inline constexpr CHUNK_ID FORM = MakeChunkId("FORM");
inline constexpr CHUNK_ID AIFF = MakeChunkId("AIFF");
inline constexpr CHUNK_ID QTWV = MakeChunkId("QTWV");
inline constexpr CHUNK_ID COMM = MakeChunkId("COMM");
inline constexpr CHUNK_ID MARK = MakeChunkId("MARK");
inline constexpr CHUNK_ID INST = MakeChunkId("INST");
inline constexpr CHUNK_ID SSND = MakeChunkId("SSND");
inline constexpr CHUNK_ID TGQC = MakeChunkId("TGQC");
inline constexpr CHUNK_ID QL08 = MakeChunkId("QL08");
inline constexpr CHUNK_ID QL12 = MakeChunkId("QL12");
inline constexpr CHUNK_ID QLPC = MakeChunkId("QLPC");
inline constexpr CHUNK_ID APCP = MakeChunkId("APCp");
inline constexpr CHUNK_ID CMP1 = MakeChunkId("CMP1");
inline constexpr CHUNK_ID WXC1 = MakeChunkId("WXC1");
inline constexpr CHUNK_ID DECS = MakeChunkId("DecS");
inline constexpr CHUNK_ID WXCC = MakeChunkId("WXCC");
inline constexpr CHUNK_ID TGLC = MakeChunkId("TGLC");
inline constexpr CHUNK_ID RIFF = MakeChunkId("RIFF");
inline constexpr CHUNK_ID WAVE = MakeChunkId("WAVE");
inline constexpr CHUNK_ID FMT = MakeChunkId("fmt ");
inline constexpr CHUNK_ID SMPL = MakeChunkId("smpl");
inline constexpr CHUNK_ID DATA = MakeChunkId("data");
} // namespace CHUNK

// Records: the first bytes of a chunk, its 8-byte header included.
struct CHUNK_HEADER {
    CHUNK_ID id;
    be32 size;
};
static_assert(sizeof(CHUNK_HEADER) == 8);

struct FORM {
    CHUNK_ID id;
    be32 size;
    CHUNK_ID formType;
};
static_assert(sizeof(FORM) == 12);

struct COMM {
    CHUNK_HEADER header;
    be16 numChannels;
    be32 numSampleFrames;
    be16 sampleSize; // bits
    std::array<std::uint8_t, 10> sampleRate; // 80-bit extended, big-endian

    double GetSampleRate() const;
    void SetSampleRate(double rate);
};
static_assert(sizeof(COMM) == 26);

struct INST {
    CHUNK_HEADER header;
    std::uint8_t baseNote;
    std::int8_t detune;
    std::uint8_t lowNote;
    std::uint8_t highNote;
    std::uint8_t lowVelocity;
    std::uint8_t highVelocity;
    bei16 gain;
    bei16 sustainPlayMode;
    be16 sustainBegin;
    be16 sustainEnd;
    bei16 releasePlayMode;
    be16 releaseBegin;
    be16 releaseEnd;
};
static_assert(sizeof(INST) == 28);

struct SSND {
    CHUNK_HEADER header;
    be32 offset;
    be32 blockSize;
};
static_assert(sizeof(SSND) == 16);

// TGQC and the QL08 / QL12 / QLPC chunks share this head.
struct TGQC {
    CHUNK_HEADER header;
    std::uint8_t formatCode;
    std::uint8_t reserved9;
    std::uint8_t lpcCoef;
    std::uint8_t reserved11;
};
static_assert(sizeof(TGQC) == 12);
using QLXX = TGQC;

struct APCP {
    CHUNK_HEADER header;
    CHUNK_ID kind; // WXCC, TGLC or TGQC
    be32 numSampleFrames;
    std::array<std::uint8_t, 8> sampleRate; // big-endian IEEE double
    be32 loopStart;
    be32 loopEnd;
    std::array<be32, 3> reserved;
};
static_assert(sizeof(APCP) == 44);

struct CMP1 {
    CHUNK_HEADER header;
    std::uint8_t frameLinear;
    std::array<std::uint8_t, 3> reserved9;
    be16 compressionMode;
    be32 loopStartFrame; // 0xFFFFFFFF: one-shot
    be32 loopEndFrame;
    std::uint8_t reserved22;
    std::uint8_t loopBegin;
    std::array<std::uint8_t, 6> packedCoefficients;
};
static_assert(sizeof(CMP1) == 30);

struct WXC1 {
    CHUNK_HEADER header;
    std::array<std::uint8_t, 4> reserved8;
    be16 compressionMode;
    be32 loopStartFrame;
    be32 loopEndFrame;
    std::uint8_t reserved22;
    std::uint8_t loopBegin;
    std::array<be16, 3> z;
    std::array<be16, 3> coef;
    std::array<std::uint8_t, 12> reserved36;
    std::array<be16, 2> reserved48;
    std::array<be32, 6> reserved52;
};
static_assert(sizeof(WXC1) == 76);

struct RIFF {
    CHUNK_ID id;
    le32 size;
    CHUNK_ID formType;
};
static_assert(sizeof(RIFF) == 12);

struct FMT {
    CHUNK_ID id;
    le32 size;
    le16 formatTag;
    le16 channels;
    le32 sampleRate;
    le32 byteRate;
    le16 blockAlign;
    le16 bitsPerSample;
};
static_assert(sizeof(FMT) == 24);

struct DATA {
    CHUNK_ID id;
    le32 size;
};
static_assert(sizeof(DATA) == 8);

struct SMPL {
    CHUNK_ID id;
    le32 size;
    le32 manufacturer;
    le32 product;
    le32 samplePeriod;
    le32 midiUnityNote;
    le32 midiPitchFraction;
    le32 smpteFormat;
    le32 smpteOffset;
    le32 numSampleLoops;
    le32 samplerData;
    le32 loopCuePointId;
    le32 loopType;
    le32 loopStart;
    le32 loopEnd; // inclusive
    le32 loopFraction;
    le32 loopPlayCount;
};
static_assert(sizeof(SMPL) == 68);

// Markers of a MARK chunk: ids 0..7 only.
struct MARK {
    static inline const std::string emptyMarkerName;
    std::uint16_t count = 0;
    std::array<std::uint16_t, 8> ids{};
    std::size_t idCount = 0;
    std::array<std::uint32_t, 8> positions{};
    std::array<std::string, 8> names{};

    // Parses a whole chunk (header included); the parse stays inside `size` bytes.
    void SetMark(const std::uint8_t* chunk, std::size_t size);
    void SetMarkerName(int id, const char* name, std::size_t length);
};

// Copies `record` into a byte buffer or back.
template <class R>
R RecordFrom(const std::uint8_t* bytes)
{
    R record;
    std::memcpy(&record, bytes, sizeof(R));
    return record;
}

std::string_view WaveDataFormatName(WAVE_DATA_FORMAT format);

// Bytes per 16-sample frame of a format.
std::uint32_t FrameBytes(WAVE_DATA_FORMAT format);

namespace LIB {

bool IsFrame(WAVE_DATA_FORMAT format);
std::uint64_t GetSampleBytes_WaveROM(WAVE_DATA_FORMAT format, std::uint64_t samples);
std::uint64_t GetSampleWords_WaveROM(WAVE_DATA_FORMAT format, std::uint64_t samples);
std::uint64_t GetSampleWords_WaveProperty(WAVE_DATA_FORMAT format, std::uint64_t samples);
std::uint64_t GetSampleCountInFile_WaveROM_TGQC(WAVE_DATA_FORMAT format, std::uint64_t bytes);
std::uint64_t GetSampleCountInFile_WaveProperty(WAVE_DATA_FORMAT format, std::uint64_t bytes);

// The wave-memory word encoding: bits 15-12 of a word are XORed with bits 7-4 and with
// bits 3-0; the low byte is left as it is, so encoding twice gives the word back.
constexpr std::uint16_t EncodeWaveWord(std::uint16_t word)
{
    const unsigned nibble = ((word >> 4) ^ word) & 0xFu;
    return static_cast<std::uint16_t>(word ^ (nibble << 12));
}

} // namespace LIB
} // namespace VSF
