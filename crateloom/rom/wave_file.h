#pragma once
// Reading wave files: the chunk walk of IFF (FORM AIFF / QTWV) and RIFF WAVE containers, the
// wave property derived from the chunks, and the sample reader with loop wrap-around.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "crateloom/rom/wave_format.h"
#include "crateloom/vsf/xml_stream.h"

namespace VSF {

// Error value of the module's boundaries with outside input (wave files, cache documents).
struct ROM_ERROR {
    enum CATEGORY : std::int32_t {
        OPEN = 0x20101,       // the file could not be opened or the path is not allowed
        CONTAINER = 0x20102,  // not a container of an accepted kind
        CHUNK = 0x20103,      // a chunk size that is negative or runs past the end
        CONTENT = 0x20104,    // chunks missing or inconsistent
        UNSUPPORTED = 0x20105 // a format this program does not read
    };
    CATEGORY category;
    std::string message;
    std::int64_t offset = -1; // byte offset in the file, -1 when none applies
};

// One chunk as the walk found it: its start, its declared data size and its first bytes.
struct FOUND_CHUNK {
    CHUNK_ID id{};
    std::int64_t start = 0;
    std::int64_t size = 0;
    std::vector<std::uint8_t> head; // header included, at most the requested bytes
};

// Walks the chunks from the stream's position to its end. `littleEndian` reads RIFF sizes.
// A negative size or data that runs past the end ends the walk with an error.
tl::expected<std::vector<FOUND_CHUNK>, ROM_ERROR> WalkChunks(std::istream& stream, std::size_t maxBytes,
                                                              bool littleEndian);

// Whether a wave path stays inside the pack's folder: relative, without "." or ".." parts.
bool IsPackRelativePath(const std::string& path);

struct WAVE_FILE_CONTENT {
    std::optional<COMM> comm;
    std::optional<MARK> mark;
    std::optional<INST> inst;
    std::optional<TGQC> tgqc;
    std::optional<SSND> ssnd;
    std::int64_t ssndSize = 0; // declared size of the SSND chunk
    std::optional<APCP> apcp;
    std::optional<CMP1> cmp1;
    std::int64_t cmp1Size = 0;
    std::optional<WXC1> wxc1;
    std::int64_t wxc1Size = 0;
    std::optional<QLXX> qlxx;
    std::int64_t qlxxSize = 0;
    std::optional<CHUNK_HEADER> decs;
    std::optional<FORM> form;
    std::optional<RIFF> riff;
    std::optional<FMT> fmt;
    std::optional<SMPL> smpl;
    std::int64_t smplSize = 0;
    std::optional<DATA> data;

    // IFF chunks from the stream's position.
    tl::expected<void, ROM_ERROR> Load(std::istream& stream);
    // RIFF chunks from the stream's position.
    tl::expected<void, ROM_ERROR> Load_wave(std::istream& stream);
    void SetMark(const MARK& mark);
};

struct WAVE_PROPERTY {
    WAVE_DATA_FORMAT format = WAVE_DATA_FORMAT::L16;
    std::int64_t loopStartAdjust = 0;
    std::uint64_t loopStartPoint = 0;
    std::uint64_t loopEndPoint = 0;
    std::uint64_t loopStartFrame = 0;
    std::uint64_t loopEndFrame = 0;
    bool oneShot = false;
    std::uint64_t waveStartAddress = 0;
    std::uint64_t sampleSize = 0; // words
    std::uint16_t preloadIndex = 0xFFFF;
    std::uint8_t lpcCoef = 0;
    std::uint8_t compressionMode = 0;
    std::uint8_t loopBegin = 0;
    std::uint16_t z1 = 0, z2 = 0, z3 = 0;
    std::uint16_t coef1 = 0, coef2 = 0, coef3 = 0;
    std::uint64_t dataBytes = 0;
    std::uint64_t markerLoopStart = 0;
    std::uint64_t markerLoopEnd = 0;
    std::int16_t loopPlayMode = 0;

    void SetupAIFF(const WAVE_FILE_CONTENT& content, bool padLoopEnd, bool ignoreOneShot);
    void SetupAIFFParam(const WAVE_FILE_CONTENT& content, bool ignoreOneShot);
    void FixupAIFF(const WAVE_FILE_CONTENT& content, bool padLoopEnd);
    bool SetupAPCp(const WAVE_FILE_CONTENT& content, bool decodeLinear);

    // The first word of the loop as the TGX1 image stores it; `stream` is the whole file.
    std::uint16_t GetLoopStartData(std::istream& stream, std::uint64_t frame, std::uint64_t wordOffset) const;
};

// Where the sample data of a format lies; the stream is left at it.
struct SEEK_RESULT {
    std::int64_t size = -1; // bytes, -1 when not found
    bool compressed = false;
    bool hasTgqc = false;
};
SEEK_RESULT SeekWave(std::istream& stream, WAVE_DATA_FORMAT format);

// A wave file loaded through a stream factory: path, property and chunk records.
class LOADED_WAVE_FILE {
public:
    // Opens, parses and replaces the object's content; on failure the object is unchanged.
    // A 12-bit linear wave throws the text "error:L12 wave.".
    tl::expected<void, ROM_ERROR> Load(const std::string& path, IOSTREAM_FACTORY& factory, bool keepCompressed,
                                       bool padLoopEnd, bool ignoreOneShot);

    static bool IsQCFormatFile(std::istream& stream, bool restore);
    static bool IsLinearWaveFile(std::istream& stream, bool restore);
    static bool IsPremiumWaveFile(std::istream& stream, bool restore);
    bool IsPremiumWaveFile(IOSTREAM_FACTORY& factory) const;

    // Decoder state of a WXC-compressed wave at the start of block `block`.
    bool GetWxcCompressData(IOSTREAM_FACTORY& factory, std::uint64_t block, std::array<std::uint16_t, 3>& z,
                            std::array<std::uint16_t, 3>& coef) const;

    // The record a sample takes over when its wave is replaced.
    WAVE_FILE ToWaveFile() const;

    const std::string& Path() const { return path_; }
    WAVE_PROPERTY& Property() { return property_; }
    const WAVE_PROPERTY& Property() const { return property_; }
    const WAVE_FILE_CONTENT& Content() const { return content_; }

private:
    std::string path_;
    WAVE_PROPERTY property_;
    WAVE_FILE_CONTENT content_;
};

// The three coefficients that a WXC block header carries.
void MakeCoefC(const std::array<std::uint16_t, 16>& block, std::array<std::uint16_t, 3>& coef);

namespace LIB {
// Reads up to `count` bytes; on a short read reports the stream state (level 2), clears it and
// returns what was read.
std::size_t ReadWave(std::istream& stream, std::uint8_t* buffer, std::size_t count);
} // namespace LIB

// Delivers the sample bytes of one wave: the range up to the loop end, then the loop again.
class WAVE_READER {
public:
    WAVE_READER(std::istream& stream, WAVE_DATA_FORMAT format, std::int64_t totalBytes, std::int64_t loopStartBytes);

    // Fills `count` bytes, wrapping at the loop end; zeros after the range without a loop, and
    // zeros for bytes the file does not hold.
    void Fill(std::uint8_t* buffer, std::size_t count);
    std::streampos Pos() const;
    void Seek(std::streampos position);
    // Moves the input forward without counting the bytes against the range.
    void Skip(std::uint64_t bytes);
    WAVE_DATA_FORMAT Format() const { return format_; }

private:
    void ReadLxx(std::uint8_t* buffer, std::size_t count);

    std::istream& stream_;
    WAVE_DATA_FORMAT format_;
    std::int64_t loopLength_ = 0;
    std::streampos loopPosition_;
    std::int64_t remaining_ = 0;
};

} // namespace VSF
