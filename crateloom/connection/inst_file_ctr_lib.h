#pragma once

// The keyboard file operations for the rest of the program. Each runs to its end on the
// caller's thread, one at a time, over the current road to the keyboard: the MSD commands in
// System Exclusive through the MIDI port (cable), or the Zfp protocol on TCP (network).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crateloom/connection/file_client.h"

namespace crateloom::connection {

struct MediaTypeInfo {
    uint8_t drvType = 0;  // kDriveTypeExpansion (66) for the expansion drive
    uint8_t mediaInfo = 0;
    std::string drvName;
    std::string drvPath;  // at most 7 characters
    uint64_t drvCapacity = 0;
    uint64_t drvFreeSpace = 0;
};

struct FileInfoMng {
    uint16_t status = 0;   // kEntryIsFolder for a folder
    std::string fileName;  // for display: UTF-8, invalid bytes shown as U+FFFD
    uint64_t fileSize = 0;
    std::string rawName;   // the keyboard's own bytes; use these to address the file

    bool isFolder() const { return (status & kEntryIsFolder) != 0; }
};

struct DrvInfAryhResult {
    int32_t resultCode = result::kFailure;
    std::shared_ptr<const std::vector<MediaTypeInfo>> mediaTypeInfos;  // never null
};

struct FilInfAryResult {
    int32_t resultCode = result::kFailure;
    std::vector<FileInfoMng> fileInfos;
};

// Where the file operations go.
struct FileRoute {
    bool network = false;
    std::string address;  // the keyboard's IPv4 address on the network road
};

class InstFileCtrLib {
public:
    static int32_t sendNormalFile(const char* localPath, const char* destPath,
                                  const Progress& progress = {});
    // A file produced as it is sent, such as the pack install file.
    static int32_t sendStream(ByteSource& source, const char* destPath, const Progress& progress = {});
    static DrvInfAryhResult getDrvInfAryh();
    static FilInfAryResult getFilInfAry(const char* folderPath);
    static int32_t delFile(const char* path, bool isFile);
    static int32_t receiveFile(const char* keyboardPath, const char* localPath,
                               const Progress& progress = {});
    static int32_t makeFolder(const char* path);
    static int32_t installPack(const char* path);

    // The process-wide cancel flag: a running transfer ends with result::kCancelled. Every
    // operation clears it when it starts, so a cancel left over never stops the next one.
    static void cancel();
    static bool cancelRequested();

    static void setRoute(FileRoute route);
    static FileRoute route();
};

}  // namespace crateloom::connection
