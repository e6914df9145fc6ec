/*
 * Turns messages into bytes and back without any I/O. Bodies are built and read field by field
 * through a writer and a reader that share the big-endian layout; a finished body then goes into
 * one of two framings. The System Exclusive one packs it to 7 bits and adds a checksum, while the
 * TCP one puts a fixed header before the raw bytes. Decoders check the framing before they use a
 * field and return nothing on a mismatch. The CRC stands apart from both and can be continued from
 * piece to piece.
 */
#include "crateloom/connection/wire.h"

#include <cctype>

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace crateloom::connection {

ByteWriter& ByteWriter::u8(uint8_t value) {
    bytes_.push_back(value);
    return *this;
}
// The high byte goes first, so 0x1234 is appended as 12 34. The wider fields are built from this
// one and inherit its order.
ByteWriter& ByteWriter::u16(uint16_t value) { return u8(uint8_t(value >> 8)).u8(uint8_t(value)); }
ByteWriter& ByteWriter::u32(uint32_t value) {
    return u16(uint16_t(value >> 16)).u16(uint16_t(value));
}
ByteWriter& ByteWriter::u64(uint64_t value) {
    return u32(uint32_t(value >> 32)).u32(uint32_t(value));
}
ByteWriter& ByteWriter::text(std::string_view value) {
    // Longer texts are cut at the field's limit; no keyboard path comes near it.
    const size_t length = std::min<size_t>(value.size(), 0xFFFF);
    // The prefix holds the cut length, so a text of 70000 bytes goes out as FF FF and 65535 bytes,
    // and a reader stays in step with the field after it.
    u16(uint16_t(length));
    bytes_.insert(bytes_.end(), value.begin(), value.begin() + length);
    return *this;
}
ByteWriter& ByteWriter::raw(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::optional<uint64_t> ByteReader::read(size_t width) {
    // An earlier failure also refuses reads that would fit, so later fields are never taken from
    // the wrong offset. The offset does not move on failure.
    if (failed_ || remaining() < width) {
        failed_ = true;
        return std::nullopt;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = (value << 8) | bytes_[offset_ + i];
    offset_ += width;
    return value;
}
std::optional<uint8_t> ByteReader::u8() {
    auto v = read(1);
    return v ? std::optional<uint8_t>(uint8_t(*v)) : std::nullopt;
}
std::optional<uint16_t> ByteReader::u16() {
    auto v = read(2);
    return v ? std::optional<uint16_t>(uint16_t(*v)) : std::nullopt;
}
std::optional<uint32_t> ByteReader::u32() {
    auto v = read(4);
    return v ? std::optional<uint32_t>(uint32_t(*v)) : std::nullopt;
}
std::optional<uint64_t> ByteReader::u64() { return read(8); }
std::optional<std::string> ByteReader::text() {
    auto length = u16();
    // A length that promises more than is left fails before any text is copied; the two length
    // bytes have been consumed by then.
    if (!length || remaining() < *length) {
        failed_ = true;
        return std::nullopt;
    }
    std::string value(bytes_.begin() + offset_, bytes_.begin() + offset_ + *length);
    offset_ += *length;
    return value;
}
// The view borrows the bytes the reader was built on, so they must outlive it. A failed reader
// still gives what lies after its last good offset, so callers need to look at failed()
// themselves.
std::span<const uint8_t> ByteReader::restView() {
    auto view = bytes_.subspan(offset_);
    offset_ = bytes_.size();
    return view;
}
Bytes ByteReader::rest() {
    Bytes value(bytes_.begin() + offset_, bytes_.end());
    offset_ = bytes_.size();
    return value;
}

namespace {

#if defined(__x86_64__)
// One lane times x^k (the two halves of `by`), added to the next 16 bytes.
__attribute__((target("pclmul"))) __m128i fold(__m128i lane, __m128i by, __m128i next) {
    // Selector 0x11 multiplies the two high halves and 0x00 the two low ones. XOR is addition
    // without carries, so it joins both products with the next block.
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, by, 0x11), _mm_clmulepi64_si128(lane, by, 0x00)),
                         next);
}

// Folds 16-byte blocks with carry-less multiplication, four lanes at a time, and reduces the
// result to 32 bits (Barrett), all in the bit-reflected domain of the IEEE polynomial. `state`
// is the inverted CRC; `length` is at least 64 and a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) uint32_t foldCrc(const uint8_t* bytes, size_t length, uint32_t state) {
    // x^(4*128+64), x^(4*128), x^(128+64), x^128, x^96 mod P (reflected); P' and mu.
    const __m128i fold4 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i fold1 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i fold64 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };

    // Adding the state to the first four bytes is how an earlier CRC is carried on into this run.
    __m128i lanes[4] = {_mm_xor_si128(load(bytes), _mm_cvtsi32_si128(int(state))), load(bytes + 16), load(bytes + 32),
                        load(bytes + 48)};
    bytes += 64;
    length -= 64;
    // With 240 bytes, 64 are loaded above, two rounds here take 128, and three single steps below
    // take the last 48.
    for (; length >= 64; bytes += 64, length -= 64) {
        for (int i = 0; i < 4; ++i) lanes[i] = fold(lanes[i], fold4, load(bytes + 16 * i));
    }
    __m128i x = lanes[0];
    // Lane 0 holds the earliest bytes, so the lanes must be joined in this order, each fold moving
    // the sum 16 bytes onward.
    for (int i = 1; i < 4; ++i) x = fold(x, fold1, lanes[i]);
    for (; length >= 16; bytes += 16, length -= 16) x = fold(x, fold1, load(bytes));

    // 128 bits to 64, then to 32 with Barrett's reduction.
    x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, fold1, 0x10));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), fold64, 0x00), _mm_srli_si128(x, 4));
    // The high constant estimates the quotient and the low one, the polynomial, multiplies it
    // back. XORing that product into x leaves the remainder in the second 32-bit element.
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10), low32);
    t = _mm_clmulepi64_si128(t, barrett, 0x00);
    return uint32_t(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

// Set during static initialisation. A crc32 call from another initialiser that runs earlier sees
// false and takes the zlib path, with the same result.
const bool kCanFold = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif

}  // namespace

// A file's CRC is taken on every transfer on both sides: long runs are folded with carry-less
// multiplication where the processor has it, and the rest is left to zlib.
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc) {
#if defined(__x86_64__)
    if (kCanFold && bytes.size() >= 64) {
        const size_t folded = bytes.size() & ~size_t(15);
        // foldCrc works on the inverted register, while zlib takes and returns the finished value,
        // hence the inversion on the way in and out. For 200 bytes, 192 are folded and 8 remain.
        crc = ~foldCrc(bytes.data(), folded, ~crc);
        bytes = bytes.subspan(folded);
    }
#endif
    // crc32_z takes its length as size_t, so a long run is not cut to 32 bits where folding is
    // unavailable.
    return uint32_t(::crc32_z(crc, bytes.data(), bytes.size()));
}

Bytes pack7(std::span<const uint8_t> bytes) {
    Bytes packed;
    // One head per started group: 8 bytes need 8 + 2 = 10.
    packed.reserve(bytes.size() + (bytes.size() + 6) / 7);
    for (size_t group = 0; group < bytes.size(); group += 7) {
        const size_t count = std::min<size_t>(7, bytes.size() - group);
        uint8_t highBits = 0;
        for (size_t i = 0; i < count; ++i) {
            // The first byte maps to bit 6 and the seventh to bit 0, so the head's own bit 7 stays
            // clear. FF, five zeros and 81 give the head 41.
            if (bytes[group + i] & 0x80) highBits |= uint8_t(0x40 >> i);
        }
        packed.push_back(highBits);
        for (size_t i = 0; i < count; ++i) packed.push_back(bytes[group + i] & 0x7F);
    }
    return packed;
}

std::optional<Bytes> unpack7(std::span<const uint8_t> packed) {
    Bytes bytes;
    bytes.reserve(packed.size());
    for (size_t group = 0; group < packed.size(); group += 8) {
        const size_t count = std::min<size_t>(8, packed.size() - group);
        // Nine packed bytes leave a second group of one, a head without data. Empty input never
        // enters the loop and yields an empty body, not a refusal.
        if (count < 2) return std::nullopt;
        const uint8_t highBits = packed[group];
        if (highBits & 0x80) return std::nullopt;
        for (size_t i = 1; i < count; ++i) {
            const uint8_t low = packed[group + i];
            if (low & 0x80) return std::nullopt;
            // With head 40, the bytes 00 7F become 80 7F: bit 6 belongs to the first byte, and bit
            // 5, for the second, is clear.
            bytes.push_back(uint8_t(low | ((highBits & (0x40 >> (i - 1))) ? 0x80 : 0)));
        }
    }
    return bytes;
}

size_t unpackedCapacity(size_t packedCapacity) {
    const size_t groups = packedCapacity / 8;
    const size_t tail = packedCapacity % 8;
    // A tail of one byte has room for a head only, so 9 packed bytes carry 7 while 10 carry 8.
    return groups * 7 + (tail >= 2 ? tail - 1 : 0);
}

namespace sysex {

static_assert(kMaxBody == 889, "the body limit follows from the assembly buffer");

// The body's size is not checked, so callers keep it within kMaxBody. Only 14 bits of the sequence
// are sent; a number above kSeqMask comes back without its upper bits.
Bytes encode(const Message& message) {
    const Bytes packed = pack7(message.body);
    Bytes bytes{kStart, kManufacturer, kFileProtocol, uint8_t(message.op & 0x7F),
                uint8_t((message.seq >> 7) & 0x7F), uint8_t(message.seq & 0x7F)};
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    unsigned sum = 0;
    for (size_t i = 3; i < bytes.size(); ++i) sum += bytes[i];
    // The outer mask matters when the sum is a multiple of 128: 0x80 - 0 would be 0x80, which is
    // no 7-bit value, and becomes 00.
    bytes.push_back(uint8_t((0x80 - (sum & 0x7F)) & 0x7F));
    bytes.push_back(kEnd);
    return bytes;
}

bool isFileProtocol(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == kStart && bytes[1] == kManufacturer &&
           bytes[2] == kFileProtocol;
}

std::optional<Message> decode(std::span<const uint8_t> bytes) {
    // The size test comes first because the fixed indices and the subtraction of kOverhead below
    // depend on it.
    if (bytes.size() < kOverhead || !isFileProtocol(bytes) || bytes.back() != kEnd) {
        return std::nullopt;
    }
    unsigned sum = 0;
    // Runs from the op through the checksum, leaving out only the end byte, so an intact message
    // adds up to a multiple of 128.
    for (size_t i = 3; i + 1 < bytes.size(); ++i) {
        if (bytes[i] & 0x80) return std::nullopt;
        sum += bytes[i];
    }
    if ((sum & 0x7F) != 0) return std::nullopt;
    auto body = unpack7(bytes.subspan(6, bytes.size() - kOverhead));
    if (!body) return std::nullopt;
    return Message{bytes[3], uint32_t(bytes[4]) << 7 | bytes[5], std::move(*body)};
}

}  // namespace sysex

namespace zfp {

std::array<uint8_t, kHeaderSize> encodeHeader(const Header& header) {
    ByteWriter writer;
    writer.u16(kMagic).u8(header.op).u8(kVersion).u32(header.seq).u32(header.bodyLength);
    std::array<uint8_t, kHeaderSize> bytes{};
    // The copy has no bounds check of its own: the fields must add up to kHeaderSize, here 2 + 1 +
    // 1 + 4 + 4 = 12.
    std::copy(writer.bytes().begin(), writer.bytes().end(), bytes.begin());
    return bytes;
}

Bytes encode(const Message& message) {
    const auto header = encodeHeader({message.op, message.seq, uint32_t(message.body.size())});
    Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), message.body.begin(), message.body.end());
    return bytes;
}

std::optional<Header> decodeHeader(std::span<const uint8_t, kHeaderSize> bytes) {
    ByteReader reader(bytes);
    const auto magic = reader.u16();
    const auto op = reader.u8();
    const auto version = reader.u8();
    const auto seq = reader.u32();
    const auto length = reader.u32();
    // failed() must be tested before the values are dereferenced. The length is bounded here, so a
    // caller can size its buffer from an accepted header.
    if (reader.failed() || *magic != kMagic || *version != kVersion || *length > kMaxBody) {
        return std::nullopt;
    }
    return Header{*op, *seq, *length};
}

}  // namespace zfp

Bytes hexToBytes(std::string_view text) {
    Bytes bytes;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '\'') {
            const size_t end = text.find('\'', i + 1);
            // Without a closing quote, end is npos and the text is taken through to its last
            // character.
            for (size_t k = i + 1; k < end && k < text.size(); ++k) bytes.push_back(uint8_t(text[k]));
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (i + 1 < text.size()) {
            // A pair such as GG makes std::stoi throw std::invalid_argument.
            bytes.push_back(uint8_t(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
            i += 2;
        } else {
            // A single digit left at the end adds nothing: F0 4 gives only F0.
            break;
        }
    }
    return bytes;
}

}  // namespace crateloom::connection
