#pragma once

// The pack install file (.ppi): what one install or defragmentation puts into the keyboard's
// expansion voice memory, as one chunked file with big-endian identifiers and sizes. The
// layout is this project's own; PACK_FORMAT.md describes it. The writer here and the reader
// (used by the keyboard simulator and the tests) share one description of every record.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace Application::PackFile {

using Bytes = std::vector<uint8_t>;

inline constexpr char kExtension[] = ".ppi";
inline constexpr uint16_t kFormatVersion = 1;
// The file's own name on the keyboard, and its side files.
inline constexpr char kFileName[] = "ExpansionPack.ppi";
inline constexpr char kXpidFileName[] = "XPID.bin";
inline constexpr char kWaveOffsetFileName[] = "VoiceWaveOffsetAddress.bin";

constexpr uint32_t chunkId(const char (&id)[5]) {
    return uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 |
           uint32_t(uint8_t(id[2])) << 8 | uint32_t(uint8_t(id[3]));
}
inline constexpr uint32_t kFileId = chunkId("PPI ");     // the whole file
inline constexpr uint32_t kHeaderId = chunkId("HEAD");
inline constexpr uint32_t kVoiceRomId = chunkId("VROM");
inline constexpr uint32_t kWaveRomId = chunkId("WROM");
inline constexpr uint32_t kWaveCacheId = chunkId("WCCH");
inline constexpr uint32_t kSideFilesId = chunkId("SIDE");
inline constexpr uint32_t kPackId = chunkId("PACK");

// One voice of a pack: its binary image is `size` bytes at `offset` of the voice-ROM image.
struct Item {
    std::string name;
    uint32_t offset = 0;
    uint32_t size = 0;
    bool operator==(const Item&) const = default;
};

struct Pack {
    std::string name;    // one folder name, no separators
    std::vector<Item> items;
    bool operator==(const Pack&) const = default;
};

// A file sent beside the pack file; the keyboard installs only with exactly these bytes.
struct SideFile {
    std::string name;
    uint64_t size = 0;
    uint32_t crc = 0;
    bool operator==(const SideFile&) const = default;
};

struct PackInstallFile {
    std::string modelName;
    // The folder of the expansion voice packs below the drive, such as "/VOICE/Expansion".
    std::string voiceRoot;
    Bytes voiceRom;
    // The wave image of the waves this install adds, placed by the generator after the waves
    // the keyboard keeps: at `downloadBase` of the download area and `streamBase` of the stream
    // area. Both 0: the wave memory is rebuilt from this image alone.
    uint64_t downloadBase = 0;
    uint64_t streamBase = 0;
    Bytes waveRom;
    std::string waveCache;  // the WaveRomCache.xml document true after the install
    std::vector<SideFile> sideFiles;
    std::vector<Pack> packs;
    bool operator==(const PackInstallFile&) const = default;
};

struct Error {
    uint64_t offset = 0;  // where in the file the fault was found
    std::string message;
};

Bytes write(const PackInstallFile& file);
// Every size and range is checked; a file that fails any check is refused as a whole.
tl::expected<PackInstallFile, Error> read(std::span<const uint8_t> bytes);

// The side files. XPID.bin: the packs in install order (u32 count, then per pack u32 number from
// 1 and its name). VoiceWaveOffsetAddress.bin: where each pack's waves lie in wave memory (u32
// count, then per pack u64 start and u64 size).
struct WaveSpan {
    uint64_t start = 0;
    uint64_t size = 0;
};
Bytes writeXpid(const std::vector<Pack>& packs);
Bytes writeWaveOffsets(const std::vector<WaveSpan>& spans);

// A name usable as one folder or file name on the keyboard: not empty, no "/" or "\", no NUL,
// not "." or "..", at most 255 bytes.
bool isPlainName(const std::string& name);

}  // namespace Application::PackFile
