/*
 * Translates between encoded protobuf messages and native calls: requests are decoded and copied
 * into plain Application types, and results are copied into messages and encoded. Installing,
 * defragmenting, fetching the cache and cancelling go through a target from newInstallTarget,
 * which carries the progress reporter, so reports travel through InstallProgress and
 * InstallProgressBridge to HostBridge. The installed lists and the keyboard file operations are
 * static calls that need no target. Strings put into an outgoing message pass through bridgeText
 * first.
 */
#include "crateloom/host/install_bridges.h"

#include "crateloom/connection/inst_file_ctr_lib.h"
#include "crateloom/host/native_to_host.h"
#include "crateloom/install/install_target.h"
#include "crateloom/proto/bridge_text.h"
#include "vqz_contents_install_data.pb.h"
#include "vqz_contents_list.pb.h"
#include "vqz_defrag_data.pb.h"
#include "vqz_driveinfo_result.pb.h"
#include "vqz_filelist_result.pb.h"
#include "vqz_progress_info.pb.h"

namespace crateloom {
namespace {

using connection::InstFileCtrLib;
// Returned before any native call is made, so a request that does not decode starts nothing; every
// other code comes unchanged from the pipeline.
constexpr uint32_t kFailure = 6;

// ByteSizeLong gives the exact encoded size, so the buffer is filled with no slack. A message with
// no field set encodes to zero bytes, which is a valid reply.
template <class Message>
Bytes encode(const Message& message) {
    Bytes bytes(message.ByteSizeLong());
    message.SerializeToArray(bytes.data(), int(bytes.size()));
    return bytes;
}

// On false the message may be partly filled, so callers must return without reading it.
template <class Message>
bool decode(const Bytes& bytes, Message& message) {
    return message.ParseFromArray(bytes.data(), int(bytes.size()));
}

// The drive of a destination such as "USER1:/FOLDER": the text before the first ":/".
std::string driveNameOf(const std::string& destPath) {
    // For "USER1:/FOLDER" find gives 5 and the name is "USER1". A path without ":/" gives an empty
    // name, and so does one that begins with it.
    const size_t at = destPath.find(":/");
    return at == std::string::npos ? std::string() : destPath.substr(0, at);
}

// The reporter is a static function, so it refers to no object whose lifetime the returned target
// would depend on.
Application::InstallTarget newInstallTarget() {
    Application::InstallTarget target;
    target.setProgressReporter(&InstallProgress::notifyProgress);
    return target;
}

// The result code is set whatever the list holds, and a pack without items still gets its entry.
// The nesting of packs and items is kept, in the order of the native list.
Bytes encodeList(const Application::InstalledList& list) {
    ContentsInfoListWithResultCode message;
    message.set_resultcode(list.resultCode);
    for (const Application::InstalledPack& pack : list.packs) {
        ContentsInfoWithPack* entry = message.add_contentsinfolist();
        entry->set_packname(bridge::bridgeText(pack.pack.first));
        entry->set_packpath(bridge::bridgeText(pack.pack.second));
        for (const Application::ContentsItem& item : pack.items) {
            ContentsInfo* info = entry->add_contentsinfolist();
            info->set_contentsname(bridge::bridgeText(item.name));
            info->set_contentspath(bridge::bridgeText(item.path));
        }
    }
    return encode(message);
}

}  // namespace

// Copies the request into two lists, the new packs as pairs of name and data path and the
// installed ones with their voice data as well, then returns the pipeline's own code.
uint32_t InstallTargetBridge::sendPackInstallData(const Bytes& data, const std::string& tempPath) {
    ContentsInstallData message;
    if (!decode(data, message)) return kFailure;
    Application::VoicePackList newPacks;
    for (const auto& pack : message.newinstallvoicepackdata()) {
        newPacks.emplace_back(pack.packname(), pack.newinstalldatapath());
    }
    std::vector<Application::InstalledVoicePack> installedPacks;
    for (const auto& pack : message.installedpackdata()) {
        installedPacks.push_back({pack.packname(), pack.installeddatapath(),
                                  {pack.installedvoicedata().begin(), pack.installedvoicedata().end()}});
    }
    // The destination goes in twice, whole and as its drive name: "USER1:/FOLDER" is passed along
    // with "USER1".
    return newInstallTarget().sendPackInstallData(
        message.newinstallfoldername(), message.newinstallcontentsrootpath(), newPacks, installedPacks,
        message.destpath(), tempPath, driveNameOf(message.destpath()), message.modelname());
}

// The four list calls differ only in the query they make; encodeList gives them one message type,
// so a reader must know which list it asked for.
Bytes InstallTargetBridge::getInstalledVoiceList(const std::string& modelName) {
    return encodeList(Application::InstallTarget::getInstrumentVoiceData(modelName));
}
Bytes InstallTargetBridge::getInstalledStyleList(const std::string& modelName) {
    return encodeList(Application::InstallTarget::getInstrumentStyleData(modelName));
}
Bytes InstallTargetBridge::getInstalledMultiPadList(const std::string& modelName) {
    return encodeList(Application::InstallTarget::getInstrumentMultiPadData(modelName));
}
Bytes InstallTargetBridge::getInstalledSongList(const std::string& modelName) {
    return encodeList(Application::InstallTarget::getInstrumentSongData(modelName));
}

// Packs take the same pair form as for an install, but the arguments end differently: here the
// model name comes before tempPath, while the install call takes tempPath first and the model name
// last.
uint32_t InstallTargetBridge::executeDefrag(const Bytes& data, const std::string& tempPath) {
    DefragData message;
    if (!decode(data, message)) return kFailure;
    Application::VoicePackList packs;
    for (const auto& pack : message.defragvoicepackdata()) {
        packs.emplace_back(pack.packname(), pack.defragdatapath());
    }
    return newInstallTarget().executeDefrag(message.defragrootpath(), packs, message.modelname(), tempPath);
}

std::string InstallTargetBridge::getWaveRomCache(const std::string& tempPath, const std::string& driveName) {
    return bridge::bridgeText(newInstallTarget().getWaveRomCache(tempPath, driveName));
}

// This acts on a target of its own, not on the one a running send uses, so it can reach that send
// only through what the targets share.
void InstallTargetBridge::cancelSend() { newInstallTarget().cancelSend(); }

uint32_t InstFileCtrLibBridge::sendNormalFile(const std::string& filePath, const std::string& destPath) {
    return uint32_t(InstFileCtrLib::sendNormalFile(filePath.c_str(), destPath.c_str()));
}

Bytes InstFileCtrLibBridge::getDrvInfAryh() {
    const auto drives = InstFileCtrLib::getDrvInfAryh();
    GetDrvInfAryhResult message;
    message.set_result_code(drives.resultCode);
    // The loop runs whatever the result code is, so the pointer must refer to a list, if only an
    // empty one, on failure too.
    for (const auto& drive : *drives.mediaTypeInfos) {
        BridgeMediaTypeInfo* info = message.add_mediatypeinfos();
        info->set_drvtype(drive.drvType);
        info->set_mediainfo(drive.mediaInfo);
        info->set_drvname(bridge::bridgeText(drive.drvName));
        info->set_drvpath(bridge::bridgeText(drive.drvPath));
        info->set_drvcapacity(drive.drvCapacity);
        info->set_drvfreespace(drive.drvFreeSpace);
    }
    return encode(message);
}

uint32_t InstFileCtrLibBridge::deleteFile(const std::string& targetFilePath, bool isFile) {
    return uint32_t(InstFileCtrLib::delFile(targetFilePath.c_str(), isFile));
}

// The reply repeats the path asked for, which tells the receiver what the entries belong to; the
// code and path are set even when there are no entries.
Bytes InstFileCtrLibBridge::getFilInfAry(const std::string& path) {
    const auto listing = InstFileCtrLib::getFilInfAry(path.c_str());
    BridgeResult message;
    message.set_result_code(listing.resultCode);
    message.set_file_path(bridge::bridgeText(path));
    for (const auto& entry : listing.fileInfos) {
        BridgeFileInfoMng* info = message.add_fileinfo_mangs();
        info->set_status(entry.status);
        info->set_filename(bridge::bridgeText(entry.fileName));
        info->set_filesize(entry.fileSize);
    }
    return encode(message);
}

// Each report is a complete set of the four values, not a change since the last one.
void InstallProgressBridge::renewProgressFnc(uint64_t totalFileSize, uint64_t totalSendSize, uint64_t dataSize,
                                             double progressPer) {
    BridgeProgressInfo message;
    message.set_totalfilesize(totalFileSize);
    message.set_totalsendsize(totalSendSize);
    message.set_datasize(dataSize);
    message.set_progressper(progressPer);
    HostBridge::renewProgressFncToHost(encode(message));
}

// Runs inside the transfer's own call and on its thread, so the transfer waits while the report is
// encoded and handed on.
void InstallProgress::notifyProgress(uint64_t totalFileSize, uint64_t totalSendSize, uint64_t dataSize,
                                     double progressPer) {
    InstallProgressBridge::renewProgressFnc(totalFileSize, totalSendSize, dataSize, progressPer);
}

}  // namespace crateloom
