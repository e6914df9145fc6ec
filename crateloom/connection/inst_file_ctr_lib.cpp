/*
 * Runs each keyboard file operation as one self-contained exchange: check the arguments, take the
 * operation lock, open a fresh link over the current route, and drive a FileClient across it. The
 * route, the settings and the cancel flag are process-wide. Route and settings are copied when an
 * operation starts, so a change made during a transfer applies from the next one. Link and client
 * live only for the call, and the results are converted into the types the rest of the program
 * uses.
 */
#include "crateloom/connection/inst_file_ctr_lib.h"

#include <mutex>

#include "crateloom/connection/display_text.h"
#include "crateloom/connection/links.h"
#include "crateloom/connection/settings.h"

namespace crateloom::connection {

namespace {

std::mutex settingsMutex;
ConnectionSettings currentSettings;

// Route and settings have short-lived locks of their own, so changing either does not wait for a
// running transfer.
std::mutex routeMutex;
FileRoute currentRoute;

// One keyboard, one operation at a time.
std::mutex operationMutex;
// Atomic because cancel() sets it without the operation lock, while the client of a running
// operation holds a pointer to it.
std::atomic<bool> cancelFlag{false};

// Null comes only from the network road, when the connection could not be made. The cable road
// gives a link without testing whether a keyboard is there.
std::unique_ptr<FileLink> openLink(const FileRoute& route, const ConnectionSettings& settings) {
    if (!route.network) return std::make_unique<SysExLink>(MyMidiPort::getInstance());
    auto link = std::make_unique<ZfpLink>(route.address, settings.filePort, settings.connectTimeout);
    if (!link->connected()) return nullptr;
    return link;
}

// Runs one operation with a fresh link; a keyboard that cannot be reached answers kNoAnswer.
template <class R, class F>
R withClient(R unreachable, F operation) {
    std::lock_guard lock(operationMutex);
    // Cleared only once the lock is held; clearing it earlier could wipe out a cancel meant for
    // the operation still running.
    cancelFlag = false;
    const FileRoute route = InstFileCtrLib::route();
    const ConnectionSettings settings = connectionSettings();
    auto link = openLink(route, settings);
    if (!link) return unreachable;
    Timing timing = settings.file;
    // The two roads have separate window settings, so the shared timing is copied and completed
    // here for the road this operation takes.
    timing.window = route.network ? settings.networkWindow : settings.cableWindow;
    FileClient client(*link, timing, &cancelFlag);
    return operation(client);
}

bool missing(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

ConnectionSettings connectionSettings() {
    std::lock_guard lock(settingsMutex);
    return currentSettings;
}

void setConnectionSettings(const ConnectionSettings& settings) {
    std::lock_guard lock(settingsMutex);
    currentSettings = settings;
}

int32_t InstFileCtrLib::sendNormalFile(const char* localPath, const char* destPath,
                                       const Progress& progress) {
    // Checked before the lock is taken, so a bad call fails at once, without waiting for a running
    // operation or clearing its cancel flag.
    if (missing(localPath) || missing(destPath)) return result::kFailure;
    return withClient(result::kNoAnswer, [&](FileClient& client) {
        return client.sendFile(localPath, destPath, progress);
    });
}

int32_t InstFileCtrLib::sendStream(ByteSource& source, const char* destPath, const Progress& progress) {
    if (missing(destPath)) return result::kFailure;
    return withClient(result::kNoAnswer,
                      [&](FileClient& client) { return client.send(source, destPath, progress); });
}

DrvInfAryhResult InstFileCtrLib::getDrvInfAryh() {
    // Even an unreachable keyboard gets an empty list here, which keeps the promise that
    // mediaTypeInfos is never null.
    auto empty = std::make_shared<const std::vector<MediaTypeInfo>>();
    return withClient(DrvInfAryhResult{result::kNoAnswer, empty}, [&](FileClient& client) {
        auto drives = client.driveList();
        auto infos = std::make_shared<std::vector<MediaTypeInfo>>();
        for (const DriveRecord& drive : drives.value) {
            infos->push_back({drive.type, drive.mediaInfo, drive.name, drive.path, drive.capacity,
                              drive.freeSpace});
        }
        return DrvInfAryhResult{drives.resultCode, std::move(infos)};
    });
}

FilInfAryResult InstFileCtrLib::getFilInfAry(const char* folderPath) {
    if (missing(folderPath)) return {result::kFailure, {}};
    return withClient(FilInfAryResult{result::kNoAnswer, {}}, [&](FileClient& client) {
        auto listing = client.listFolder(folderPath);
        FilInfAryResult out{listing.resultCode, {}};
        for (EntryRecord& entry : listing.value) {
            // Braced initialisers are evaluated left to right, so displayName reads the name
            // before the last member moves it away. Reordering the fields of FileInfoMng would
            // break this.
            out.fileInfos.push_back(
                {entry.status, displayName(entry.name), entry.size, std::move(entry.name)});
        }
        return out;
    });
}

int32_t InstFileCtrLib::delFile(const char* path, bool isFile) {
    if (missing(path)) return result::kFailure;
    return withClient(result::kNoAnswer,
                      [&](FileClient& client) { return client.remove(path, isFile); });
}

int32_t InstFileCtrLib::receiveFile(const char* keyboardPath, const char* localPath,
                                    const Progress& progress) {
    if (missing(keyboardPath) || missing(localPath)) return result::kFailure;
    return withClient(result::kNoAnswer, [&](FileClient& client) {
        return client.receiveFile(keyboardPath, localPath, progress);
    });
}

int32_t InstFileCtrLib::makeFolder(const char* path) {
    if (missing(path)) return result::kFailure;
    return withClient(result::kNoAnswer, [&](FileClient& client) { return client.makeFolder(path); });
}

int32_t InstFileCtrLib::installPack(const char* path) {
    if (missing(path)) return result::kFailure;
    return withClient(result::kNoAnswer, [&](FileClient& client) { return client.install(path); });
}

void InstFileCtrLib::cancel() { cancelFlag = true; }
bool InstFileCtrLib::cancelRequested() { return cancelFlag.load(); }

void InstFileCtrLib::setRoute(FileRoute route) {
    std::lock_guard lock(routeMutex);
    currentRoute = std::move(route);
}

// Returns a copy, because a reference would outlive the lock and could be read while setRoute
// replaces the address.
FileRoute InstFileCtrLib::route() {
    std::lock_guard lock(routeMutex);
    return currentRoute;
}

}  // namespace crateloom::connection
