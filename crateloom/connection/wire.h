#pragma once

// The byte-level cores of the keyboard file protocol (see PROTOCOL.md): big-endian fields,
// 7-bit packing, CRC-32, and the two framings of one message, as a System Exclusive message and
// as a Zfp frame on TCP. Everything here takes bytes in and gives bytes out; no I/O.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crateloom::connection {

using Bytes = std::vector<uint8_t>;

// Appends big-endian fields to a body.
class ByteWriter {
public:
    ByteWriter& u8(uint8_t value);
    ByteWriter& u16(uint16_t value);
    ByteWriter& u32(uint32_t value);
    ByteWriter& u64(uint64_t value);
    // A text: 16-bit length, then its bytes as they stand (names are data, not UTF-8).
    ByteWriter& text(std::string_view value);
    ByteWriter& raw(std::span<const uint8_t> bytes);

    const Bytes& bytes() const { return bytes_; }
    Bytes take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// Reads big-endian fields from a body. A read past the end yields nothing and marks the reader
// failed, so a short or malformed body can be checked once after all reads.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::optional<uint8_t> u8();
    std::optional<uint16_t> u16();
    std::optional<uint32_t> u32();
    std::optional<uint64_t> u64();
    std::optional<std::string> text();
    // Everything not read yet, copied or seen in place.
    Bytes rest();
    std::span<const uint8_t> restView();

    bool failed() const { return failed_; }
    size_t remaining() const { return bytes_.size() - offset_; }

private:
    std::optional<uint64_t> read(size_t width);

    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
    bool failed_ = false;
};

// CRC-32 (IEEE 802.3, reflected, as zlib computes it); `crc` continues an earlier value. Long runs
// are folded with carry-less multiplication where the processor has it.
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

// 7-bit packing: each group of up to 7 bytes becomes one byte of their high bits (bit 6 for the
// group's first byte) followed by the 7 low bits of each byte.
Bytes pack7(std::span<const uint8_t> bytes);
// Nothing when a byte has its high bit set or a group is only a high-bit byte.
std::optional<Bytes> unpack7(std::span<const uint8_t> packed);
// The largest unpacked size whose packed form fits in `packedCapacity` bytes.
size_t unpackedCapacity(size_t packedCapacity);

// One message of the file protocol: the operation (a reply has bit 6 set), the sequence number
// that pairs a reply with its request, and the body.
struct Message {
    uint8_t op = 0;
    uint32_t seq = 0;
    Bytes body;

    bool operator==(const Message&) const = default;
};

inline constexpr uint8_t kReplyBit = 0x40;

// System Exclusive framing:
//   F0 43 73 <op> <seq bits 7-13> <seq bits 0-6> <body packed to 7 bits> <checksum> F7
// The checksum makes the 7-bit sum of op, sequence, packed body and checksum zero.
namespace sysex {
inline constexpr uint8_t kStart = 0xF0;
inline constexpr uint8_t kEnd = 0xF7;
inline constexpr uint8_t kManufacturer = 0x43;
inline constexpr uint8_t kFileProtocol = 0x73;
inline constexpr size_t kOverhead = 8;
inline constexpr uint32_t kSeqMask = 0x3FFF;
// The receiving MIDI port assembles messages of at most this size.
inline constexpr size_t kMaxMessage = 1024;
// The largest body one message carries.
inline constexpr size_t kMaxBody = 889;  // unpackedCapacity(kMaxMessage - kOverhead)
// File data per message: as much as a body holds beside the offset.
inline constexpr size_t kDataChunk = kMaxBody - 8;
// File data in flight at once unless a setting says otherwise.
inline constexpr size_t kDefaultWindow = 32u * 1024u;

Bytes encode(const Message& message);
// True when the bytes are a file-protocol message (whatever their integrity).
bool isFileProtocol(std::span<const uint8_t> bytes);
// Nothing when the framing, packing or checksum is wrong.
std::optional<Message> decode(std::span<const uint8_t> bytes);
}  // namespace sysex

// Zfp framing on TCP: a 12-byte big-endian header, then the body.
//   0      2     3         4          8             12
//   +------+-----+---------+----------+-------------+--------
//   | 'ZF' | op  | version | sequence | body length | body...
namespace zfp {
inline constexpr uint16_t kMagic = 0x5A46;
inline constexpr uint8_t kVersion = 1;
inline constexpr size_t kHeaderSize = 12;
inline constexpr uint16_t kDefaultPort = 10501;
// Bodies above this are refused: a peer cannot make the other side allocate without bound.
inline constexpr size_t kMaxBody = 1u << 20;
// File data travels in pieces of this size.
inline constexpr size_t kDataChunk = 256u * 1024u;
// File data in flight at once unless a setting says otherwise: enough for 100 Mbit/s over a
// round trip of 100 ms.
inline constexpr size_t kDefaultWindow = 2u * 1024u * 1024u;

struct Header {
    uint8_t op = 0;
    uint32_t seq = 0;
    uint32_t bodyLength = 0;
};

std::array<uint8_t, kHeaderSize> encodeHeader(const Header& header);
Bytes encode(const Message& message);
// Nothing when the magic or the version is wrong or the body would be too long.
std::optional<Header> decodeHeader(std::span<const uint8_t, kHeaderSize> bytes);
}  // namespace zfp

// Readable fixtures: hex pairs, and 'quoted' ASCII, with blanks ignored ("F0 43 'AB' F7").
Bytes hexToBytes(std::string_view text);

}  // namespace crateloom::connection
