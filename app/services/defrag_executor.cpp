/*
 * Runs the clean-up as a chain of coroutines: runDefrag gets the prepared packs from the road and
 * gives it defragment as the job. That job downloads pack by pack into one working folder, sets
 * each pack's voice files aside and sends everything in a single call at the end. A cancel or a
 * failed download before that call therefore ends the job without a rebuild. Failures inside the
 * job become result codes, which runDefrag passes on to the road's closing step.
 */
#include "app/services/defrag_executor.h"

#include <QDebug>
#include <filesystem>
#include <stdexcept>

#include "app/services/install_jobs.h"
#include "app/services/install_progress.h"

namespace app::services {

namespace fs = std::filesystem;

namespace {

// Uses the overload with an error code, so a missing folder or a file that cannot be removed does
// not throw. defragment relies on this for its last removal, which stands outside its try block.
void removeFolder(const std::string& folder) {
    std::error_code ignored;
    fs::remove_all(fs::path(folder), ignored);
}

}  // namespace

DefragExecutor::DefragExecutor(std::shared_ptr<const ContentsDownloader> downloader)
    : downloader_(std::move(downloader)) {}

DefragExecutor::Voices DefragExecutor::getFoundVoiceAllList(const Voices& voices, const InstalledPacks& packs) {
    return InstallJobs::foundVoices(voices, packs);
}

int DefragExecutor::getDLFileCount(const Voices& voices, const InstalledPacks& packs) {
    return 2 * static_cast<int>(getFoundVoiceAllList(voices, packs).size());
}

std::string DefragExecutor::downloadDirPath() {
    const auto cache = FileDownloader::getCachePath();
    // An empty cache path would make the result "/temp_defrag" at the root of the file system, and
    // defragment deletes that folder with all its contents.
    if (!cache || cache->empty()) throw std::runtime_error("no cache folder");
    return *cache + "/" + kWorkingFolder;
}

Task<std::string> DefragExecutor::downloadContentsData(std::vector<std::string> ids, std::string folder,
                                                       CancellationToken token) const {
    // One voice is finished before the next is started. The empty string only says that a fetch
    // did not succeed; the caller looks at the token to tell a cancel from a failure.
    for (const auto& id : ids) {
        auto fetching = downloader_->fetchVoice(id, folder, token, /*eraseRootDir=*/true);
        if (!co_await fetching) co_return std::string();
    }
    co_return folder;
}

Task<> DefragExecutor::moveVoiceFile(std::string folder, std::string packVoiceFolder) {
    // The source folder is shared by all packs, so it has to be emptied before the next pack's
    // downloads, or their voice files would mix. The paths are captured by value for the worker. A
    // missing source folder counts as nothing to move, and subfolders stay where they are.
    auto moving = runOnWorker([source = fs::path(folder) / kVoiceFolder, target = fs::path(packVoiceFolder)] {
        if (!fs::is_directory(source)) return;
        for (const auto& entry : fs::directory_iterator(source)) {
            if (!entry.is_regular_file()) continue;
            moveFile(entry.path(), target / entry.path().filename());
        }
    });
    co_await moving;
}

Task<ResultCode> DefragExecutor::executeDefrag(ProviderContainer& container, std::string root,
                                               std::vector<DefragVoicePackData> packs, std::string modelName,
                                               CancellationToken token) {
    // The lambda moves the arguments out, so it can deliver them only once. Its references stay
    // valid because this coroutine waits for the task before its frame goes.
    auto defragging = sendCancellable(container, token, [&] {
        return controller().executeDefrag(std::move(root), std::move(packs), std::move(modelName));
    });
    co_return co_await defragging;
}

Task<ResultCode> DefragExecutor::defragment(ProviderContainer& container, InstallRoad::Prepared prepared,
                                            CancellationToken token) {
    ResultCode result = -1;
    std::string folder;
    const auto alive = container.lifetime();
    try {
        const auto catalogue = container.notifier(allVoiceListProvider);
        // Matching against a short catalogue would drop what it lacks from the keyboard.
        if (!catalogue->loadedCompletely()) throw std::runtime_error("the voice catalogue did not load completely");
        const Voices voices = catalogue->state();
        container.notifier(totalFileCountProvider)->setValue(getDLFileCount(voices, prepared.packs));
        folder = downloadDirPath();
        // Leftovers of an earlier run must go first, or their voice files would be moved into the
        // first pack's folder.
        removeFolder(folder);
        fs::create_directories(folder);

        std::string root;
        std::vector<DefragVoicePackData> packs;
        bool stopped = false;
        // Without the marker, or when no pack has a catalogue voice, `root` and `packs` stay empty
        // and the rebuild below is still sent with them.
        if (prepared.marker) {
            for (std::size_t index = 0; index < prepared.packs.size() && !stopped; ++index) {
                const auto& pack = prepared.packs[index];
                const auto found = getFoundVoiceAllList(voices, {pack});
                if (found.empty()) continue;  // nothing to reinstall: the pack goes
                std::vector<std::string> ids;
                for (const auto& voice : found) ids.push_back(voice->id());
                auto downloading = downloadContentsData(ids, folder, token);
                root = co_await downloading;
                // The cancel is looked at before the empty root, so a fetch that ends without
                // success under a cancelled token gives 1 and not -2.
                if (token.isCancelled()) {
                    result = 1;
                    stopped = true;
                } else if (root.empty()) {
                    result = -2;
                    stopped = true;
                } else {
                    // Only the folder name is replaced: an unsuitable name at index 2 gives
                    // "2/UVF-Voice", while the message still carries the pack's own name.
                    const std::string name = isSafeProductId(pack.packname()) ? pack.packname() : std::to_string(index);
                    const std::string voiceFolder = folder + "/" + name + "/" + kVoiceFolder;
                    fs::create_directories(voiceFolder);
                    auto moving = moveVoiceFile(folder, voiceFolder);
                    co_await moving;
                    DefragVoicePackData data;
                    data.set_packname(pack.packname());
                    data.set_defragdatapath(voiceFolder);
                    packs.push_back(std::move(data));
                }
            }
        }
        if (!stopped && (token.isCancelled() || alive.expired())) {
            // A cancel after the last download, or the container gone with its window: nothing
            // has been sent yet.
            result = 1;
            stopped = true;
        }
        if (!stopped) {
            auto defragging = executeDefrag(container, root, std::move(packs), prepared.modelName, token);
            result = co_await defragging;
        }
    } catch (const std::exception& error) {
        qWarning() << "the clean-up failed:" << error.what();
        result = -1;
    }
    // Reached after success, cancel and error alike, since the handler above turns exceptions into
    // -1. `folder` is still empty when the catalogue check or the cache lookup failed, and then
    // there is nothing to remove.
    if (!folder.empty()) removeFolder(folder);
    co_return result;
}

Task<> DefragExecutor::runDefrag(std::shared_ptr<RoadPage> page, ProviderContainer& container) {
    InstallRoad road(std::move(page), container);
    auto preparing = road.prepare();
    const auto prepared = co_await preparing;
    if (!prepared) co_return;
    // The job refers to `container` and `prepared` by reference; both hold because this coroutine
    // waits for the job. An empty result, here or from prepare(), ends the run without the closing
    // step.
    auto running = road.runJob([&](CancellationToken token) { return defragment(container, *prepared, token); });
    const auto result = co_await running;
    if (!result) co_return;
    auto finishing = road.finish(*result, InstallRoad::Closing::completed);
    co_await finishing;
}

}  // namespace app::services
