#pragma once

// The operations of the keyboard file protocol and their bodies (see PROTOCOL.md). Both the
// program's client and the keyboard simulator encode and decode through these functions, so the
// layout of each body is written down once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crateloom/connection/wire.h"

namespace crateloom::connection {

// App result codes. 0 to 9 arise in the program; 23 and above are what the keyboard reports.
namespace result {
inline constexpr int32_t kSuccess = 0;
inline constexpr int32_t kCancelled = 1;
inline constexpr int32_t kFailure = 6;         // bad parameters, local file error, bad reply
inline constexpr int32_t kNoAnswer = 9;        // time-out or dropped link
inline constexpr int32_t kNotOnHome = 23;      // the keyboard is not on its HOME screen
inline constexpr int32_t kStorageFull = 24;
inline constexpr int32_t kInvalidPath = 25;
inline constexpr int32_t kChecksumMismatch = 26;
inline constexpr int32_t kOutOfSequence = 27;  // data without an open transfer, wrong offset
inline constexpr int32_t kFolderNotFound = 40;
inline constexpr int32_t kFileNotFound = 86;
}  // namespace result

// Requests; a reply carries the request's op with kReplyBit set and starts with a u32 result.
enum class Op : uint8_t {
    DriveList = 0x01,     // -> count u16, drives
    ListFolder = 0x02,    // path, first u32 -> total u32, count u16, entries
    SendBegin = 0x03,     // path, size u64
    SendData = 0x04,      // offset u64, data
    SendEnd = 0x05,       // crc32 u32
    ReceiveBegin = 0x06,  // path -> size u64, crc32 u32
    ReceiveData = 0x07,   // offset u64, max u32 -> data
    Delete = 0x08,        // path, isFile u8
    MakeFolder = 0x09,    // path
    Install = 0x0A,       // path of a pack install file on the keyboard
    MsdModeOff = 0x0B,
    Abort = 0x0C,         // drops the open transfer
    ModelName = 0x10,     // -> text
    ModelVersion = 0x11,  // -> text
    SerialNumber = 0x12,  // -> text
};

inline uint8_t replyOp(Op op) { return uint8_t(op) | kReplyBit; }

struct DriveRecord {
    uint8_t type = 0;
    uint8_t mediaInfo = 0;
    std::string name;
    std::string path;  // at most 7 characters, such as "USER:"
    uint64_t capacity = 0;
    uint64_t freeSpace = 0;

    bool operator==(const DriveRecord&) const = default;
};

inline constexpr uint16_t kEntryIsFolder = 0x0001;

struct EntryRecord {
    uint16_t status = 0;  // kEntryIsFolder for a folder
    std::string name;     // the keyboard's bytes, not necessarily UTF-8
    uint64_t size = 0;

    bool operator==(const EntryRecord&) const = default;
};

inline constexpr uint8_t kDriveTypeExpansion = 66;  // 'B'
inline constexpr size_t kMaxDrivePath = 7;

void writeDrive(ByteWriter& writer, const DriveRecord& drive);
std::optional<DriveRecord> readDrive(ByteReader& reader);
void writeEntry(ByteWriter& writer, const EntryRecord& entry);
std::optional<EntryRecord> readEntry(ByteReader& reader);
// Bytes one entry takes in a listing body.
size_t entrySize(const EntryRecord& entry);

// A reply body: the result, then what the operation returns.
Bytes replyBody(int32_t code, const Bytes& rest = {});

// The identity request of the universal MIDI messages (device number 7F: all devices). A
// constant without a destructor: a worker may still send it while the process exits.
inline constexpr std::array<uint8_t, 6> kIdentityRequest{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
bool isIdentityRequest(std::span<const uint8_t> bytes);
bool isIdentityReply(std::span<const uint8_t> bytes);
Bytes identityReply(uint8_t familyLow, uint8_t familyHigh, uint16_t memberCode,
                    std::array<uint8_t, 4> version);

}  // namespace crateloom::connection
