#include "crateloom/connection/file_protocol.h"

namespace crateloom::connection {

void writeDrive(ByteWriter& writer, const DriveRecord& drive) {
    writer.u8(drive.type).u8(drive.mediaInfo).text(drive.name)
        .text(std::string_view(drive.path).substr(0, kMaxDrivePath))
        .u64(drive.capacity).u64(drive.freeSpace);
}

std::optional<DriveRecord> readDrive(ByteReader& reader) {
    DriveRecord drive;
    auto type = reader.u8();
    auto media = reader.u8();
    auto name = reader.text();
    auto path = reader.text();
    auto capacity = reader.u64();
    auto freeSpace = reader.u64();
    if (reader.failed() || path->size() > kMaxDrivePath) return std::nullopt;
    return DriveRecord{*type, *media, std::move(*name), std::move(*path), *capacity, *freeSpace};
}

void writeEntry(ByteWriter& writer, const EntryRecord& entry) {
    writer.u16(entry.status).text(entry.name).u64(entry.size);
}

std::optional<EntryRecord> readEntry(ByteReader& reader) {
    auto status = reader.u16();
    auto name = reader.text();
    auto size = reader.u64();
    if (reader.failed()) return std::nullopt;
    return EntryRecord{*status, std::move(*name), *size};
}

size_t entrySize(const EntryRecord& entry) { return 2 + 2 + entry.name.size() + 8; }

Bytes replyBody(int32_t code, const Bytes& rest) {
    ByteWriter writer;
    writer.u32(uint32_t(code)).raw(rest);
    return writer.take();
}

bool isIdentityRequest(std::span<const uint8_t> bytes) {
    // Any device number: the request may address one device or all.
    return bytes.size() == 6 && bytes[0] == 0xF0 && bytes[1] == 0x7E && bytes[3] == 0x06 &&
           bytes[4] == 0x01 && bytes[5] == 0xF7;
}

bool isIdentityReply(std::span<const uint8_t> bytes) {
    return bytes.size() >= 6 && bytes[0] == 0xF0 && bytes[1] == 0x7E && bytes[3] == 0x06 &&
           bytes[4] == 0x02;
}

Bytes identityReply(uint8_t familyLow, uint8_t familyHigh, uint16_t memberCode,
                    std::array<uint8_t, 4> version) {
    Bytes bytes{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, familyLow, familyHigh,
                uint8_t(memberCode & 0x7F), uint8_t((memberCode >> 7) & 0x7F)};
    for (uint8_t v : version) bytes.push_back(v & 0x7F);
    bytes.push_back(0xF7);
    return bytes;
}

}  // namespace crateloom::connection
