#pragma once

// The bridges between the "controller" channel and content installation and the keyboard file
// operations: bridge messages in, native calls, bridge messages out. They hold no state; each
// install-pipeline call builds its own InstallTarget.

#include <cstdint>
#include <string>

#include "engine/value.h"

namespace crateloom {

using engine::Bytes;

struct InstallTargetBridge {
    // `data` is an encoded ContentsInstallData; bytes that do not decode answer 6.
    static uint32_t sendPackInstallData(const Bytes& data, const std::string& tempPath);
    // Encoded ContentsInfoListWithResultCode.
    static Bytes getInstalledVoiceList(const std::string& modelName);
    static Bytes getInstalledStyleList(const std::string& modelName);
    static Bytes getInstalledMultiPadList(const std::string& modelName);
    static Bytes getInstalledSongList(const std::string& modelName);
    // `data` is an encoded DefragData; bytes that do not decode answer 6.
    static uint32_t executeDefrag(const Bytes& data, const std::string& tempPath);
    // The local path of the fetched cache file, or "".
    static std::string getWaveRomCache(const std::string& tempPath, const std::string& driveName);
    static void cancelSend();
};

struct InstFileCtrLibBridge {
    static uint32_t sendNormalFile(const std::string& filePath, const std::string& destPath);
    // Encoded GetDrvInfAryhResult.
    static Bytes getDrvInfAryh();
    static uint32_t deleteFile(const std::string& targetFilePath, bool isFile);
    // Encoded BridgeResult.
    static Bytes getFilInfAry(const std::string& path);
};

struct InstallProgressBridge {
    // Encodes a BridgeProgressInfo and puts it into the progress store.
    static void renewProgressFnc(uint64_t totalFileSize, uint64_t totalSendSize, uint64_t dataSize,
                                 double progressPer);
};

// The transfer's progress reports.
struct InstallProgress {
    static void notifyProgress(uint64_t totalFileSize, uint64_t totalSendSize, uint64_t dataSize,
                               double progressPer);
};

}  // namespace crateloom
