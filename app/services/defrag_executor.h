#pragma once

// Clean-up of the keyboard's expansion memory ("CLEAN UP"): installing and deleting voices leaves
// gaps in it, so it is rebuilt from scratch. The catalogue voices of every installed voice pack
// are downloaded again into "<cache>/temp_defrag", each pack's voice files in a folder of its
// own and the waves of all of them together, and the native side deletes the keyboard's voice
// data and installs those packs anew. Installed items that the catalogue does not hold are not
// downloaded and are gone afterwards; a pack with none of its items in the catalogue is gone.
//
// The run goes like an install (install_road.h): keyboard checks, installed voice packs, a
// confirmation when the App never filled the memory, the job under the installing dialog, then
// "COMPLETE", or an alert.
//
// temp_defrag during a run:
//
//     UVF-Voice/              the voice files of the pack being downloaded (archives unpacked
//                             without their top folder)
//     UVF-Waves/              the waves of every pack
//     <pack name>/UVF-Voice/  one pack's voice files, moved here once its downloads are done;
//                             a pack name that is not one safe folder name gets its index instead

#include <memory>
#include <string>
#include <vector>

#include "app/services/cancellation.h"
#include "app/services/contents_downloader.h"
#include "app/services/contents_lists.h"
#include "app/services/install_road.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

class DefragExecutor {
public:
    using Voices = ContentsList<model::VoiceMetaData>;

    static constexpr const char* kWorkingFolder = "temp_defrag";
    static constexpr const char* kVoiceFolder = "UVF-Voice";

    explicit DefragExecutor(std::shared_ptr<const ContentsDownloader> downloader);

    // The whole clean-up, from the checks to the closing pop-up.
    Task<> runDefrag(std::shared_ptr<RoadPage> page, ProviderContainer& container);

    // The job alone, under the dialog of runDefrag: 0, 1 (cancelled while downloading), -2 (a
    // download failed), -1 (an error, also a voice catalogue that did not load completely) or the
    // native side's code. The working folder is gone afterwards.
    Task<ResultCode> defragment(ProviderContainer& container, InstallRoad::Prepared prepared,
                                CancellationToken token);

    // The catalogue voices of the packs' items: for each item, pack by pack, the first voice of
    // that product name; items without one are dropped.
    static Voices getFoundVoiceAllList(const Voices& voices, const InstalledPacks& packs);
    // Two archives (voice files and waves) per found voice.
    static int getDLFileCount(const Voices& voices, const InstalledPacks& packs);
    // "<application cache>/temp_defrag"; std::runtime_error without a cache folder.
    static std::string downloadDirPath();

private:
    // Fetches each voice into `folder` in order; `folder`, or "" at the first failure.
    Task<std::string> downloadContentsData(std::vector<std::string> ids, std::string folder,
                                           CancellationToken token) const;
    // Moves the plain files of <folder>/UVF-Voice into `packVoiceFolder`, one after the other.
    static Task<> moveVoiceFile(std::string folder, std::string packVoiceFolder);
    // Sends the rebuild; a cancel while it runs asks the native side to stop.
    static Task<ResultCode> executeDefrag(ProviderContainer& container, std::string root,
                                          std::vector<DefragVoicePackData> packs, std::string modelName,
                                          CancellationToken token);

    std::shared_ptr<const ContentsDownloader> downloader_;
};

}  // namespace app::services
