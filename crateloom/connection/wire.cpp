#include "crateloom/connection/wire.h"

#include <cctype>

namespace crateloom::connection {

ByteWriter& ByteWriter::u8(uint8_t value) {
    bytes_.push_back(value);
    return *this;
}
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
    u16(uint16_t(length));
    bytes_.insert(bytes_.end(), value.begin(), value.begin() + length);
    return *this;
}
ByteWriter& ByteWriter::raw(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::optional<uint64_t> ByteReader::read(size_t width) {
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
    if (!length || remaining() < *length) {
        failed_ = true;
        return std::nullopt;
    }
    std::string value(bytes_.begin() + offset_, bytes_.begin() + offset_ + *length);
    offset_ += *length;
    return value;
}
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
// Slicing by eight: table k gives the CRC of a byte followed by k zero bytes, so eight input
// bytes are folded in with eight look-ups.
constexpr std::array<std::array<uint32_t, 256>, 8> makeCrcTables() {
    std::array<std::array<uint32_t, 256>, 8> tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (size_t k = 1; k < 8; ++k) {
        for (uint32_t i = 0; i < 256; ++i) {
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
        }
    }
    return tables;
}
constexpr auto kCrcTables = makeCrcTables();

uint32_t littleEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}
}  // namespace

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc) {
    const auto& t = kCrcTables;
    crc = ~crc;
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    for (; left >= 8; p += 8, left -= 8) {
        const uint32_t one = littleEndian32(p) ^ crc;
        const uint32_t two = littleEndian32(p + 4);
        crc = t[7][one & 0xFF] ^ t[6][(one >> 8) & 0xFF] ^ t[5][(one >> 16) & 0xFF] ^
              t[4][one >> 24] ^ t[3][two & 0xFF] ^ t[2][(two >> 8) & 0xFF] ^
              t[1][(two >> 16) & 0xFF] ^ t[0][two >> 24];
    }
    for (; left > 0; ++p, --left) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

Bytes pack7(std::span<const uint8_t> bytes) {
    Bytes packed;
    packed.reserve(bytes.size() + (bytes.size() + 6) / 7);
    for (size_t group = 0; group < bytes.size(); group += 7) {
        const size_t count = std::min<size_t>(7, bytes.size() - group);
        uint8_t highBits = 0;
        for (size_t i = 0; i < count; ++i) {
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
        if (count < 2) return std::nullopt;
        const uint8_t highBits = packed[group];
        if (highBits & 0x80) return std::nullopt;
        for (size_t i = 1; i < count; ++i) {
            const uint8_t low = packed[group + i];
            if (low & 0x80) return std::nullopt;
            bytes.push_back(uint8_t(low | ((highBits & (0x40 >> (i - 1))) ? 0x80 : 0)));
        }
    }
    return bytes;
}

size_t unpackedCapacity(size_t packedCapacity) {
    const size_t groups = packedCapacity / 8;
    const size_t tail = packedCapacity % 8;
    return groups * 7 + (tail >= 2 ? tail - 1 : 0);
}

namespace sysex {

static_assert(kMaxBody == 889, "the body limit follows from the assembly buffer");

Bytes encode(const Message& message) {
    const Bytes packed = pack7(message.body);
    Bytes bytes{kStart, kManufacturer, kFileProtocol, uint8_t(message.op & 0x7F),
                uint8_t((message.seq >> 7) & 0x7F), uint8_t(message.seq & 0x7F)};
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    unsigned sum = 0;
    for (size_t i = 3; i < bytes.size(); ++i) sum += bytes[i];
    bytes.push_back(uint8_t((0x80 - (sum & 0x7F)) & 0x7F));
    bytes.push_back(kEnd);
    return bytes;
}

bool isFileProtocol(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == kStart && bytes[1] == kManufacturer &&
           bytes[2] == kFileProtocol;
}

std::optional<Message> decode(std::span<const uint8_t> bytes) {
    if (bytes.size() < kOverhead || !isFileProtocol(bytes) || bytes.back() != kEnd) {
        return std::nullopt;
    }
    unsigned sum = 0;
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
            for (size_t k = i + 1; k < end && k < text.size(); ++k) bytes.push_back(uint8_t(text[k]));
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (i + 1 < text.size()) {
            bytes.push_back(uint8_t(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
            i += 2;
        } else {
            break;
        }
    }
    return bytes;
}

}  // namespace crateloom::connection
