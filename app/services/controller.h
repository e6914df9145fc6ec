#pragma once

// The App's end of the method channel "controller": the one way in which the App asks the native
// core to act on the keyboard. Each request is one channel call with a fixed method name and
// argument shape; structured data crosses as bridge messages. Every call that touches the
// keyboard's files runs its channel exchange inside one asynchronous lock, so that at most one
// file operation is in flight; byte replies are decoded after the lock is released. The client
// catches nothing: a failed call ends the operation with its error.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/services/async_lock.h"
#include "app/services/task.h"
#include "engine/channels.h"
#include "vqz_contents_install_data.pb.h"
#include "vqz_contents_list.pb.h"
#include "vqz_defrag_data.pb.h"
#include "vqz_driveinfo_result.pb.h"
#include "vqz_recommend_style_list.pb.h"

namespace app::services {

// An error reply of a channel call, or a method the native side does not implement.
class ChannelError : public std::runtime_error {
public:
    ChannelError(std::string method, std::string code, std::string message);
    const std::string& method() const { return method_; }
    const std::string& code() const { return code_; }

private:
    std::string method_;
    std::string code_;
};

// A reply that is not of the kind the call expects, or bytes that are not the expected message.
class ReplyTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The keyboard's installed-wave cache could not be read (missing file, not XML, a size that is
// not hexadecimal or does not fit in 64 bits).
class WaveCacheError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The download plus the stream total of a wave cache file, in bytes; 0 when either element is
// missing. Refuses a document type declaration: the file comes from the keyboard.
int64_t readWaveCacheSize(const std::string& path);

// App result codes as the native side answers them (0 success, 1 and 2 cancelled, ...).
using ResultCode = int64_t;

// Made with std::make_shared only: a locked call keeps its controller alive until it ends (the
// client that owns it may be replaced meanwhile).
class Controller : public std::enable_shared_from_this<Controller> {
public:
    static constexpr const char* kChannelName = "controller";
    // How long sendMsdModeOff holds the lock before it asks.
    static constexpr std::chrono::milliseconds kMsdModeOffDelay{300};
    // The expansion drive's type ("B").
    static constexpr uint32_t kExpansionDriveType = 66;

    explicit Controller(engine::BinaryMessenger& messenger);

    // Not locked.
    Task<> receiveMidiMessage(std::vector<uint8_t> bytes);
    // The cable-attached keyboard's MIDI device has closed: a file operation on the cable ends
    // at once.
    Task<> midiDeviceClosed();
    Task<> sendIdentityRequest();
    // A keyboard whose identity is known is on the cable: a network session still open is
    // closed, and files go over the cable; the keyboard is not asked anything.
    Task<> useCable();
    Task<> connectionAndSendIdentityRequestWithNetwork(std::string ipAddress, int32_t port);
    Task<> cancelSend();
    // Logs "runRecommendStyle"; any empty path gives an empty list without a call, its result
    // the missing file's reason (the audio, then the database, then the model).
    Task<RecommendStyleList> runRecommendStyle(std::string audioPath, std::string databasePath,
                                               std::string modelPath);

    // Locked.
    Task<> sendMsdModeOff();
    Task<GetDrvInfAryhResult> getDeviceDriveInfo();
    Task<ContentsInfoListWithResultCode> getInstalledVoiceList(std::string modelName);
    Task<ContentsInfoListWithResultCode> getInstalledStyleList(std::string modelName);
    Task<ContentsInfoListWithResultCode> getInstalledMultiPadList(std::string modelName);
    Task<ContentsInfoListWithResultCode> getInstalledSongList(std::string modelName);
    // The installed wave size on the drive at `drivePath`: 0 without a cache or its elements.
    Task<int64_t> getTotalWaveSize(std::string drivePath);
    Task<ResultCode> sendPackInstallData(std::string newInstallFolderName, std::string newInstallContentsRootPath,
                                         std::vector<NewInstallVoicePackData> newInstallVoicePackData,
                                         std::vector<InstalledPackData> installedPackData, std::string modelName);
    Task<ResultCode> executeDefrag(std::string defragRootPath, std::vector<DefragVoicePackData> defragVoicePackData,
                                   std::string modelName);
    Task<ResultCode> deleteFile(std::string targetFilePath, bool isFile);

    // Each step locked on its own: the drive list, the wave size of each expansion drive into
    // installedWaveSizeNotifier(), then MSD mode off (nothing after an empty drive list).
    Task<> getTotalWaveSizeWithMsdModeOff();

    AsyncLock& lock() { return lock_; }

private:
    Task<engine::Value> invoke(std::string method, engine::Value arguments = {});
    Task<engine::Value> invokeLocked(std::string method, engine::Value arguments = {});
    Task<ContentsInfoListWithResultCode> installedList(std::string method, std::string modelName);
    Task<ResultCode> resultCodeOf(std::string method, engine::Value arguments);

    engine::MethodChannel channel_;
    AsyncLock lock_;
};

// The process's Controller (the global `controller`), bound at start; tests bind their own.
// Throws std::logic_error when none is bound.
Controller& controller();
void setController(std::shared_ptr<Controller> controller);

}  // namespace app::services
