#pragma once

// The two install jobs: the install queue and one catalogue item ("install now"). A job counts
// the archives it will fetch (the installing dialog's total), downloads again the UVF files of
// the voices already installed on the keyboard so that their packs survive the install, fetches
// the new content into the staging folder "<cache>/temp_install", arranges it into the tree the
// native installer reads, sends the install message and deletes the staging folder.
//
// Use (the installer roads):
//
//     InstallJobs jobs(container);                    // reads the catalogue's voices
//     InstallJobInputs inputs{packs, marker, token, keyboard};
//     bindFileCounters(container);                    // the dialog's counters
//     auto job = jobs.runQueueJob(inputs, queue);     // or runInstallNowJob(inputs, item)
//     ResultCode result = co_await job;               // 0, 1 (cancelled), -1, -2 or native code
//
// Run it inside showInstallProgress (install_progress.h) with the same token. The job sets the
// dialog's total itself; the downloads count up through the app-wide counter.
//
// The staging tree (ids are product ids):
//
//     installedVoices/<pack>/<id>/UVF-Voice      carried voices (UVF only)
//     style/<id>/{UVF-Style,UVF-Voice,UVF-Waves,INCLUDED_VOICES/UVF-Voice}
//     multipad/<id>/{MultiPad,UVF-Voice,UVF-Waves,INCLUDED_VOICES/UVF-Voice}
//     voice/<id>/{UVF-Voice,UVF-Waves,VOICE_INSTALL_NOW/UVF-Voice}
//     song/<id>/Song
//     all/{UVF-Style,UVF-Waves,MultiPad,Song}    a queue's shared folders
//     all/<install name>/UVF-Voice               a queue's voices
//     unpacked/<voice id>                        one included voice, until it joins its item
//
// Rules the native side relies on:
// - the staging folder is deleted when a job starts and when it ends, whatever the outcome, so
//   nothing left by an interrupted run is installed;
// - moves are renames (a copy only across volumes) and run on a worker in the job's order;
// - two items, or two voices of one style or multi pad, bringing one file name into one folder:
//   identical bytes keep one file, different bytes end the job with -1 before anything is sent;
// - an item whose download brought no file into the folder it is installed from (its UVF-Style,
//   MultiPad, Song or UVF-Voice) failed: -2, as any failed download;
// - CANCEL is never lost: the token is tested after every download and right before the send
//   (result 1, nothing sent); a token cancelled during the send is passed on as cancelSend, and
//   sent once more with the first progress report, since the native side clears its cancel flag
//   when its worker starts;
// - a keyboard pack name that is not one safe path component is staged under an index folder
//   (the install message keeps the keyboard's name); an install name that is not one safe
//   component ends the queue job with -1.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/cancellation.h"
#include "app/services/contents_downloader.h"
#include "app/services/contents_lists.h"
#include "app/services/controller.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "vqz_contents_install_data.pb.h"
#include "vqz_contents_list.pb.h"

namespace app::services {

// What the road hands a job.
struct InstallJobInputs {
    // The keyboard's installed voice packs in its order; empty when it has no marker pack.
    std::vector<ContentsInfoWithPack> installedPacks;
    // A pack whose name holds "VOICE_INSTALL_NOW" is installed: carry the packs over.
    bool markerPresent = false;
    // Shared with the installing dialog.
    CancellationToken token;
    model::ConnectedInstrument keyboard;
};

// The queued items of each kind, in queue order, and the name the user typed.
struct InstallQueue {
    std::string installName;
    std::vector<std::shared_ptr<StyleData>> styles;
    std::vector<std::shared_ptr<VoiceData>> voices;
    std::vector<std::shared_ptr<MultiPadData>> multiPads;
    std::vector<std::shared_ptr<SongData>> songs;
};

using InstallNowItem = std::variant<model::StyleMetaData, model::VoiceMetaData,
                                    model::MultiPadMetaData, model::SongMetaData>;

using FoundVoices = std::vector<std::shared_ptr<VoiceData>>;

// Whether installing these brings voices, which rebuilds the keyboard's expansion voice memory.
bool bringsVoices(const InstallNowItem& item);
bool bringsVoices(const InstallQueue& queue);

// Two items brought different files of one name into one folder.
class StagingCollision : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a staged job sends: the fields of ContentsInstallData.
struct StagedInstall {
    std::string folderName;
    std::string rootPath;
    std::vector<NewInstallVoicePackData> newPacks;
    std::vector<InstalledPackData> carriedPacks;
    std::string modelName;

    ContentsInstallData message() const;
};

// A staging run ends with the content staged, or with a result that ends the job (1 cancelled,
// -2 a download failed).
using StageOutcome = std::variant<StagedInstall, ResultCode>;

// Renames `from` to `to` (blocking); across volumes copies, then removes the source.
void moveFile(const std::filesystem::path& from, const std::filesystem::path& to);

class InstallJobs {
public:
    // The file names inside the server's archives, below the item's folder.
    static constexpr const char* kStyleFolder = "UVF-Style";
    static constexpr const char* kVoiceFolder = "UVF-Voice";
    static constexpr const char* kWaveFolder = "UVF-Waves";
    static constexpr const char* kMultiPadFolder = "MultiPad";
    static constexpr const char* kSongFolder = "Song";

    // `container` gives the catalogue's voices (allVoiceListProvider) and the connection type of
    // the analytics events. `stagingFolder` defaults to stagingFolderPath().
    explicit InstallJobs(ProviderContainer& container, std::optional<std::string> stagingFolder = {});

    // "<application cache>/temp_install"; std::runtime_error when the platform has no cache.
    static std::string stagingFolderPath();
    const std::string& stagingFolder() const { return staging_; }

    // The whole jobs: clean staging folder, stage, token check, send, clean-up. Any error inside
    // is -1; the staging folder is gone afterwards.
    Task<ResultCode> runQueueJob(InstallJobInputs inputs, InstallQueue queue);
    Task<ResultCode> runInstallNowJob(InstallJobInputs inputs, InstallNowItem item);

    // The staging steps alone (the dialog's total, carry-over, downloads, moves), for the jobs
    // and for tests of the tree; errors pass to the caller.
    Task<StageOutcome> stageQueue(InstallJobInputs inputs, InstallQueue queue);
    Task<StageOutcome> stageInstallNow(InstallJobInputs inputs, InstallNowItem item);
    // Deletes the staging folder on a worker (nothing when it does not exist).
    Task<> removeStagingFolder() const;

    // The catalogue voices named by the packs' entries (first voice of that product name), pack
    // by pack, entry by entry; entries without one are dropped, repeats kept.
    static FoundVoices foundVoices(const ContentsList<model::VoiceMetaData>& allVoices,
                                   const std::vector<ContentsInfoWithPack>& packs);
    // A style's or multi pad's voice ids: `voice_id` split at "|", empty entries dropped.
    static std::vector<std::string> voiceIds(const std::string& voiceIdText);
    // Archives of a style or multi pad: 2 per voice, 1 per voice already on the keyboard, 1 own.
    static int itemFileCount(const std::string& voiceIdText, const FoundVoices& found);
    static int queueFileCount(const ContentsList<model::VoiceMetaData>& allVoices,
                              const std::vector<ContentsInfoWithPack>& packs, const InstallQueue& queue);
    static int installNowFileCount(const ContentsList<model::VoiceMetaData>& allVoices,
                                   const std::vector<ContentsInfoWithPack>& packs,
                                   const InstallNowItem& item);

private:
    struct Run;
    Task<ResultCode> runJob(InstallJobInputs inputs, std::function<Task<StageOutcome>()> stage,
                            const char* road);
    Task<std::optional<ResultCode>> carryOver(Run& run);
    Task<std::string> downloadItemWithVoices(Run& run, const std::string& kind, const std::string& id,
                                             const std::string& voiceIdText);
    Task<ResultCode> send(const StagedInstall& staged, const CancellationToken& token);
    void logEvent(const std::string& name) const;
    // A cancelled run or a download that did not land ends the job: the event is logged and the
    // job's result given (1 cancelled, -2 failed).
    std::optional<ResultCode> endedBy(const Run& run, bool landed, const char* cancelled, const char* failed) const;

    ProviderContainer& container_;
    // Expires with the container, which may go while the files download.
    std::weak_ptr<const void> containerAlive_;
    std::string staging_;
    ContentsDownloader downloader_;
};

}  // namespace app::services
