#pragma once

// Content installation: turns a prepared folder tree of downloaded content into what goes onto
// the keyboard's expansion drive, and lists, rebuilds and inspects what is installed there.
// Every operation runs to its end on the caller's thread and answers an app result code
// (0 success, 1 cancelled, 6 failure, 9 no answer, 23 and above the keyboard's own).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Application {

using ResultCode = uint32_t;

// (pack name, local data path)
using VoicePackList = std::vector<std::pair<std::string, std::string>>;

struct InstalledVoicePack {
    std::string packName;
    std::string dataPath;
    std::vector<std::string> voices;  // voice ids, as the UI app names them
};

struct ContentsItem {
    std::string name;
    std::string path;  // on the keyboard
};

struct InstalledPack {
    std::pair<std::string, std::string> pack;  // (pack name, pack path on the keyboard)
    std::vector<ContentsItem> items;
};

struct InstalledList {
    ResultCode resultCode = 6;
    std::vector<InstalledPack> packs;
};

// (total bytes of the file, bytes sent, bytes of the latest step, fraction sent)
using ProgressReporter =
    std::function<void(uint64_t totalFileSize, uint64_t totalSendSize, uint64_t dataSize, double progressPer)>;

class InstallTarget {
public:
    InstallTarget() = default;

    // Where progress of the pack file's transfer goes; none by default.
    void setProgressReporter(ProgressReporter reporter) { progress_ = std::move(reporter); }

    // With a destination path the drive is "<driveName>:" and the pack file goes into that
    // folder; without one the expansion drive of the keyboard's drive list is used. Every wave a
    // voice names is read from "<newInstallContentsRootPath>/UVF-Waves"; packs of one name are
    // installed as one pack.
    ResultCode sendPackInstallData(const std::string& newInstallFolderName,
                                   const std::string& newInstallContentsRootPath,
                                   const VoicePackList& newVoicePacks,
                                   const std::vector<InstalledVoicePack>& installedVoicePacks,
                                   const std::string& destPath, const std::string& tempPath,
                                   const std::string& driveName, const std::string& modelName);

    static InstalledList getInstrumentVoiceData(const std::string& modelName);
    static InstalledList getInstrumentStyleData(const std::string& modelName);
    static InstalledList getInstrumentMultiPadData(const std::string& modelName);
    static InstalledList getInstrumentSongData(const std::string& modelName);

    // Rebuilds the expansion voice memory from exactly these packs (none: it is emptied), with
    // the waves of "<defragRootPath>/UVF-Waves"; the voice install-now folder is made again.
    ResultCode executeDefrag(std::string defragRootPath, const VoicePackList& voicePacks,
                             const std::string& modelName, const std::string& tempPath);

    // The local path of the keyboard's WaveRomCache.xml fetched into the temporary folder, or
    // "" when it could not be fetched.
    std::string getWaveRomCache(const std::string& tempPath, const std::string& driveName);

    // Stops the running install or defragmentation on another thread; it then answers 1.
    void cancelSend();

    // Why the last install or defragmentation of this object failed ("" when it did not): a voice
    // that cannot be read, a wave path that leaves the wave folder, the keyboard's wave cache that
    // cannot be read, a keyboard's answer, and the like. Every failure is logged with it.
    const std::string& failureReason() const { return failureReason_; }

private:
    ResultCode install(const std::string& newInstallFolderName, const std::string& newInstallContentsRootPath,
                       const VoicePackList& newVoicePacks, const std::vector<InstalledVoicePack>& installedVoicePacks,
                       const std::string& destPath, const std::string& tempPath, const std::string& driveName,
                       const std::string& modelName);
    ResultCode defrag(const std::string& defragRootPath, const VoicePackList& voicePacks,
                      const std::string& modelName, const std::string& tempPath);
    ResultCode fail(std::string reason, ResultCode code = 6);
    // A failure (not a cancel) is logged with its reason.
    ResultCode logged(const char* operation, ResultCode code);

    ProgressReporter progress_;
    std::string failureReason_;
};

// One line of the native side's log (standard error), as the connection layer writes its own.
void logInstall(const std::string& line);

}  // namespace Application
