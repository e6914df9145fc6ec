#pragma once

// The pack install file (.ppi): what one install or defragmentation puts into the keyboard's
// expansion voice memory, as one chunked file with big-endian identifiers and sizes. The
// layout is this project's own; PACK_FORMAT.md describes it. The writer here and the reader
// (used by the keyboard simulator and the tests) share one description of every record.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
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

// Everything of a pack install file but the bytes of its two images, which stream past: their
// sizes stand in for them.
struct PackRecords {
    std::string modelName;
    std::string voiceRoot;
    uint64_t voiceRomSize = 0;
    uint64_t downloadBase = 0;
    uint64_t streamBase = 0;
    uint64_t waveRomSize = 0;
    std::string waveCache;
    std::vector<SideFile> sideFiles;
    std::vector<Pack> packs;
    bool operator==(const PackRecords&) const = default;
};
PackRecords recordsOf(const PackInstallFile& file);

struct Error {
    uint64_t offset = 0;  // where in the file the fault was found
    std::string message;
};

// The records and chunks the reader holds whole are at most this size; the images stream.
inline constexpr uint32_t kMaxHeldChunk = 16u << 20;

// The file in order as pieces: bytes made from the records, and the places where an image's
// bytes go, which the writer takes from wherever it keeps them. Refused when a size does not
// fit its 32-bit field.
enum class Image { Voice, Wave };
using Piece = std::variant<Bytes, Image>;
tl::expected<std::vector<Piece>, Error> layOut(const PackRecords& records);

// What a reader refuses beyond the layout: names not usable on the keyboard, voices outside the
// voice-ROM image, held chunks over kMaxHeldChunk. Checked before a file is sent.
std::optional<Error> contentFault(const PackRecords& records);

// Takes a pack install file apart as its bytes come, in pieces of any size: the records are
// kept and the images' bytes handed on as they pass, so no image is ever held. Every check of
// read() is made; a file that fails one is refused from that byte on.
class StreamReader {
public:
    // Takes the next bytes of an image; false stops the reading.
    using ImageBytes = std::function<bool(Image image, std::span<const uint8_t> bytes)>;
    explicit StreamReader(ImageBytes images) : images_(std::move(images)) {}

    // False once the file is refused (see error()).
    bool feed(std::span<const uint8_t> bytes);
    // After the last byte: the records, or why the file is refused.
    tl::expected<PackRecords, Error> finish();

private:
    enum class State { FileHeader, ChunkHeader, Held, WaveBases, Streaming, Done };
    void complete();
    void chunkHeader();
    void chunkDone();
    bool fail(uint64_t offset, std::string message);

    ImageBytes images_;
    State state_ = State::FileHeader;
    Bytes held_;          // the bytes of what is being read whole
    size_t need_ = 8;     // how many bytes it takes
    uint64_t offset_ = 0;  // bytes taken so far
    uint64_t fileEnd_ = 0;
    uint64_t chunkStart_ = 0;
    uint32_t chunkId_ = 0;
    size_t chunkIndex_ = 0;
    uint64_t streamLeft_ = 0;
    Image streaming_ = Image::Voice;
    uint32_t packCount_ = 0;
    PackRecords records_;
    std::optional<Error> error_;
};

// The whole file in memory: written from the records and both images, read back with every
// check of the stream reader.
Bytes write(const PackInstallFile& file);
tl::expected<PackInstallFile, Error> read(std::span<const uint8_t> bytes);

// The side files. XPID.bin: the packs in install order (u32 count, then per pack u32 number from
// 1 and its name). VoiceWaveOffsetAddress.bin: where each pack's waves lie in wave memory (u32
// count, then per pack u64 start and u64 size).
// The readers refuse a file cut short, one with bytes after its list, and XPID numbers out of
// order.
struct WaveSpan {
    uint64_t start = 0;
    uint64_t size = 0;
    bool operator==(const WaveSpan&) const = default;
};
Bytes writeXpid(const std::vector<Pack>& packs);
tl::expected<std::vector<std::string>, Error> readXpid(std::span<const uint8_t> bytes);  // the pack names
Bytes writeWaveOffsets(const std::vector<WaveSpan>& spans);
tl::expected<std::vector<WaveSpan>, Error> readWaveOffsets(std::span<const uint8_t> bytes);

// A name usable as one folder or file name on the keyboard: not empty, no "/" or "\", no NUL,
// not "." or "..", at most 255 bytes.
bool isPlainName(const std::string& name);

}  // namespace Application::PackFile
