/*
 * Downloads the chosen items into a staging folder, sorts their files into the layout an install
 * reads, and sends that to the keyboard. runJob drives both roads: it empties the staging folder,
 * runs stageQueue or stageInstallNow, passes a finished StagedInstall to send, and empties the
 * folder again. Each staging run first fetches the voices of matched installed packs through
 * carryOver, because the later item downloads consult the list it fills. A stage that ends early
 * gives a result code instead of a StagedInstall, and nothing is sent. Disk work goes through
 * runOnWorker, and runs sharing one staging folder must not overlap, since each deletes it at both
 * ends.
 */
#include "app/services/install_jobs.h"

#include <QtGlobal>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/services/analytics.h"
#include "app/services/install_progress.h"
#include "app/services/install_road.h"
#include "app/services/keyboard_selection.h"
#include "app/services/native_presenters.h"

namespace app::services {

namespace fs = std::filesystem;

namespace {

// The analytics events of one road, by the step that ended the job.
struct RoadEvents {
    // The tables below fill these fields by position, and all are plain strings, so a reordering
    // here compiles while logging the wrong events. The five cancelled names come first, then the
    // five failed ones, both in the order carry, style, voice, multi pad, song.
    const char* carryCancelled;
    const char* styleCancelled;
    const char* voiceCancelled;
    const char* multiPadCancelled;
    const char* songCancelled;
    const char* carryFailed;
    const char* styleFailed;
    const char* voiceFailed;
    const char* multiPadFailed;
    const char* songFailed;
};

constexpr RoadEvents kQueueEvents{
    "runInstallAll_Cancelled1",           "runInstallAll_Cancelled2",
    "runInstallAll_Cancelled3",           "runInstallAll_Cancelled4",
    "runInstallAll_Cancelled5",           "runInstallAll_failed_downloadVoice",
    "runInstallAll_failed_downloadStyle", "runInstallAll_failed_downloadVoice",
    "runInstallAll_failed_downloadMPad",  "runInstallAll_failed_downloadSong"};

// The numbering differs from the queue's: here a cancelled style logs Cancelled3 and a cancelled
// voice Cancelled2, while the queue has them the other way round.
constexpr RoadEvents kInstallNowEvents{
    "runInstallNow_Cancelled1",           "runInstallNow_Cancelled3",
    "runInstallNow_Cancelled2",           "runInstallNow_Cancelled4",
    "runInstallNow_Cancelled5",           "runInstallNow_failed_downloadVoice",
    "runInstallNow_failed_downloadStyle", "runInstallNow_failed_downloadRoot",
    "runInstallNow_failed_downloadMPad",  "runInstallNow_failed_downloadSong"};

// These names become folder names in the staging tree as well as pack names in the install
// message, so a change here alters both.
constexpr const char* kIncludedVoices = "INCLUDED_VOICES";
constexpr const char* kVoiceInstallNow = "VOICE_INSTALL_NOW";
constexpr const char* kInstallNowFolder = "INSTALL_NOW";

// Compares in blocks of 65536 bytes after a cheap size check. A file of 100000 bytes takes two
// reads, of 65536 and 34464, and the short one sets eof. At exactly 65536 bytes a second read of 0
// bytes does so. A file that cannot be opened never reaches eof, so the answer is false and the
// two count as different.
bool sameBytes(const fs::path& a, const fs::path& b) {
    if (fs::file_size(a) != fs::file_size(b)) return false;
    std::ifstream left(a, std::ios::binary);
    std::ifstream right(b, std::ios::binary);
    char x[65536];
    char y[65536];
    while (left && right) {
        left.read(x, sizeof x);
        right.read(y, sizeof y);
        if (left.gcount() != right.gcount() || !std::equal(x, x + left.gcount(), y)) return false;
    }
    return left.eof() && right.eof();
}

// Moves one file to `target` (blocking). A file already there stays when it has the same bytes
// (the source goes); different bytes are a StagingCollision.
void placeFile(const fs::path& from, const fs::path& target) {
    if (fs::exists(target)) {
        if (!sameBytes(from, target)) {
            throw StagingCollision("two different files named " + from.filename().string() +
                                   " meet in " + target.parent_path().string());
        }
        fs::remove(from);
        return;
    }
    moveFile(from, target);
}

// Moves the plain files of item/sub into dest (blocking), each by placeFile's rule.
void moveFiles(const fs::path& item, const std::string& sub, const fs::path& dest) {
    const fs::path from = item / sub;
    // An item need not have every subfolder: a missing one is no error and leaves dest uncreated.
    if (!fs::is_directory(from)) return;
    fs::create_directories(dest);
    for (const auto& entry : fs::directory_iterator(from)) {
        // is_regular_file follows links, so a link to a file would pass it; the second test is
        // what keeps links out of the install folders.
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        placeFile(entry.path(), dest / entry.path().filename());
    }
}

// Moves every plain file below `from` to the same place below `to` by placeFile's rule, then
// removes `from` (blocking).
void mergeFolder(const fs::path& from, const fs::path& to) {
    // The list is complete before the first move, because moving files out of a tree while
    // iterating over it could upset the walk.
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        if (entry.is_regular_file() && !entry.is_symlink()) files.push_back(entry.path());
    }
    for (const auto& file : files) {
        // Keeps the subfolders: with `from` at unpacked/V1 and `to` at style/S1, the file
        // unpacked/V1/a/b goes to style/S1/a/b.
        const fs::path target = to / fs::relative(file, from);
        fs::create_directories(target.parent_path());
        placeFile(file, target);
    }
    // Takes away the emptied folders and any skipped links. It is reached only when every file was
    // placed; a collision throws first and leaves the rest of `from` in position.
    fs::remove_all(from);
}

// Whether `folder` holds a plain file (blocking).
bool holdsFile(const fs::path& folder) {
    std::error_code error;
    // The error_code forms make a missing or unreadable folder count as holding nothing instead of
    // throwing. Only direct children are looked at, not files in subfolders.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file() && !it->is_symlink()) return true;
    }
    return false;
}

// A fetch lands only when it brought files into `folder`, the one its item is installed from: an
// archive without them (or whose entries were all skipped) would install nothing and still look
// like a success.
Task<bool> landedWithFiles(Task<bool> fetching, std::string folder) {
    const bool landed = co_await fetching;
    // A failed or cancelled fetch is passed on without touching the disk; endedBy later tells the
    // two apart by the token.
    if (!landed) co_return false;
    auto looking = runOnWorker([folder] { return holdsFile(folder); });
    co_return co_await looking;
}

// The strings are taken by value so that they live in the coroutine's frame; callers pass
// temporaries, and the worker gets its own copies. An exception from moveFiles, a StagingCollision
// for example, is meant for the job's catch in runJob.
Task<> moveOnWorker(std::string item, std::string sub, std::string dest) {
    auto work = [item, sub, dest] { moveFiles(item, sub, dest); };
    auto moving = runOnWorker(work);
    co_await moving;
}

// create_directories accepts folders that exist already and makes missing parents, so the order of
// the list does not matter.
Task<> makeFolders(std::vector<std::string> folders) {
    auto work = [folders] {
        for (const auto& folder : folders) fs::create_directories(folder);
    };
    auto making = runOnWorker(work);
    co_await making;
}

std::string modelNameOf(const model::ConnectedInstrument& keyboard) {
    return std::string(model::info(keyboard.instrument).modelName);
}

NewInstallVoicePackData newPack(const std::string& name, const std::string& path) {
    NewInstallVoicePackData pack;
    pack.set_packname(name);
    pack.set_newinstalldatapath(path);
    return pack;
}

bool containsId(const FoundVoices& found, const std::string& id) {
    return std::any_of(found.begin(), found.end(), [&](const auto& voice) { return voice->id() == id; });
}

// True for metadata types with a voiceId member, which are the items that can bring voices with
// them. Code under `if constexpr` relies on it to name meta.voiceId only where that member exists.
template <class Meta>
constexpr bool hasVoices = requires(Meta meta) { meta.voiceId; };

}  // namespace

// A voice counts by its type alone, while an item with a voiceId text counts only if that text
// yields at least one id. A song has neither and gives false.
bool bringsVoices(const InstallNowItem& item) {
    return std::visit(
        []<class Meta>(const Meta& meta) {
            if constexpr (hasVoices<Meta>) {
                return !InstallJobs::voiceIds(meta.voiceId).empty();
            } else {
                return std::is_same_v<Meta, model::VoiceMetaData>;
            }
        },
        item);
}

// Follows the same rule for a whole queue: one voice, or one style or multi pad naming a voice, is
// enough. Songs are not consulted, and an empty queue gives false.
bool bringsVoices(const InstallQueue& queue) {
    const auto named = [](const auto& items) {
        return std::any_of(items.begin(), items.end(),
                           [](const auto& item) { return !InstallJobs::voiceIds(item->metadata.voiceId).empty(); });
    };
    return !queue.voices.empty() || named(queue.styles) || named(queue.multiPads);
}

// Builds the message from the same five parts that send hands to the controller. Pack order is
// kept, new and carried packs staying in separate lists.
ContentsInstallData StagedInstall::message() const {
    ContentsInstallData data;
    data.set_newinstallfoldername(folderName);
    data.set_newinstallcontentsrootpath(rootPath);
    for (const auto& pack : newPacks) *data.add_newinstallvoicepackdata() = pack;
    for (const auto& pack : carriedPacks) *data.add_installedpackdata() = pack;
    data.set_modelname(modelName);
    return data;
}

// Any rename error leads to the copy, not just a change of volume. The copy and the removal throw
// on failure, and the source is dropped only after the copy has succeeded, so a failed copy does
// not lose it.
void moveFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return;
    // Another volume: copy, then drop the source.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::remove(from);
}

// One job run's working lists.
struct InstallJobs::Run {
    InstallJobInputs inputs;
    const RoadEvents* events;
    ContentsList<model::VoiceMetaData> allVoices;
    FoundVoices found;
    std::vector<InstalledPackData> carried;

    const CancellationToken& token() const { return inputs.token; }
};

// stagingFolderPath is called only when no folder is given, so with an explicit folder a platform
// without a cache folder does not make construction throw. The container is held by reference, and
// containerAlive_ tells whether that reference may still be used.
InstallJobs::InstallJobs(ProviderContainer& container, std::optional<std::string> stagingFolder)
    : container_(container),
      containerAlive_(container.lifetime()),
      staging_(stagingFolder ? *stagingFolder : stagingFolderPath()),
      downloader_(appWideDownloadCounter()) {}

std::string InstallJobs::stagingFolderPath() {
    const auto cache = FileDownloader::getCachePath();
    if (!cache) throw std::runtime_error("the platform gives no cache folder");
    return *cache + "/temp_install";
}

// Matches the packs' contents to the store list by product name, since that is what links the two
// here. Names without a match are skipped, and the first match wins. A voice listed in two packs
// appears twice in the result, and is fetched and counted twice as well.
FoundVoices InstallJobs::foundVoices(const ContentsList<model::VoiceMetaData>& allVoices,
                                     const std::vector<ContentsInfoWithPack>& packs) {
    FoundVoices found;
    for (const auto& pack : packs) {
        for (const auto& info : pack.contentsinfolist()) {
            const auto it = std::find_if(allVoices.begin(), allVoices.end(), [&](const auto& voice) {
                return voice->metadata.productname == info.contentsname();
            });
            if (it != allVoices.end()) found.push_back(*it);
        }
    }
    return found;
}

std::vector<std::string> InstallJobs::voiceIds(const std::string& voiceIdText) {
    return model::splitBarList(voiceIdText);
}

// Counts one file for the item itself, two for each voice it names, and one less for each of those
// voices already in `found`. With three ids of which one is found, that is 2 * 3 - 1 + 1 = 6.
int InstallJobs::itemFileCount(const std::string& voiceIdText, const FoundVoices& found) {
    const auto ids = voiceIds(voiceIdText);
    const auto foundIds = std::count_if(ids.begin(), ids.end(), [&](const auto& id) { return containsId(found, id); });
    return 2 * int(ids.size()) - int(foundIds) + 1;
}

// Must agree with what stageQueue fetches, or the progress total will not match. One matched
// voice, two queued voices, one song and a style naming two voices, one of them matched, give 1 +
// 2 * 2 + 1 + (2 * 2 - 1 + 1) = 10.
int InstallJobs::queueFileCount(const ContentsList<model::VoiceMetaData>& allVoices,
                                const std::vector<ContentsInfoWithPack>& packs, const InstallQueue& queue) {
    const auto found = foundVoices(allVoices, packs);
    int count = int(found.size()) + 2 * int(queue.voices.size()) + int(queue.songs.size());
    for (const auto& style : queue.styles) count += itemFileCount(style->metadata.voiceId, found);
    for (const auto& pad : queue.multiPads) count += itemFileCount(pad->metadata.voiceId, found);
    return count;
}

// The single-item form of the same sum: the matched voices plus the item's own files. A voice adds
// 2 and a song 1, so with three matched voices a song gives 4.
int InstallJobs::installNowFileCount(const ContentsList<model::VoiceMetaData>& allVoices,
                                     const std::vector<ContentsInfoWithPack>& packs, const InstallNowItem& item) {
    const auto found = foundVoices(allVoices, packs);
    const int own = std::visit(
        [&]<class Meta>(const Meta& meta) {
            if constexpr (hasVoices<Meta>) {
                return itemFileCount(meta.voiceId, found);
            } else if constexpr (std::is_same_v<Meta, model::VoiceMetaData>) {
                return 2;
            } else {
                return 1;
            }
        },
        item);
    return int(found.size()) + own;
}

void InstallJobs::logEvent(const std::string& name) const {
    // The event is logged even when no instrument is connected or the container has gone; it then
    // has no ConnectType parameter.
    AnalyticsParameters parameters;
    // Once the container has gone with its window, the connection type is not known.
    if (!containerAlive_.expired()) {
        if (const auto& connected = container_.read(connectedInstrumentProvider)) {
            parameters["ConnectType"] = model::toString(connected->connectType);
        }
    }
    analytics().log(name, parameters);
}

// The token is checked before `landed`, because a cancelled fetch may also report that it did not
// land, and that must end as cancelled (1) and not as failed (-2). A cancel is honoured even when
// the files did arrive. No value means the job goes on, and one event is logged for each ending.
std::optional<ResultCode> InstallJobs::endedBy(const Run& run, bool landed, const char* cancelled,
                                               const char* failed) const {
    if (run.token().isCancelled()) {
        logEvent(cancelled);
        return ResultCode{1};
    }
    if (!landed) {
        logEvent(failed);
        return ResultCode{-2};
    }
    return std::nullopt;
}

Task<> InstallJobs::removeStagingFolder() const {
    // The path is copied into the job, so the worker does not read this object. remove_all treats
    // a folder that does not exist as nothing to do, which is the usual case at the start of a
    // run.
    auto work = [path = staging_] { fs::remove_all(path); };
    auto removing = runOnWorker(work);
    co_await removing;
}

// Fetches again the voices of each installed pack that match the store list, and records each pack
// with its folder for the install message. A pack with no match is left out of that message. No
// value means staging continues; a code ends it.
Task<std::optional<ResultCode>> InstallJobs::carryOver(Run& run) {
    if (!run.inputs.markerPresent) co_return std::nullopt;
    const auto& packs = run.inputs.installedPacks;
    for (std::size_t index = 0; index < packs.size(); ++index) {
        const auto& pack = packs[index];
        // One pack is matched at a time so that its voices stay grouped under its own name and
        // folder.
        const auto matched = foundVoices(run.allVoices, {pack});
        if (matched.empty()) continue;
        std::vector<std::string> ids;
        for (const auto& voice : matched) ids.push_back(voice->id());
        // The keyboard's pack name becomes a local folder only when it is one safe component.
        const std::string folder = isSafeProductId(pack.packname())
                                       ? staging_ + "/installedVoices/" + pack.packname() + "/"
                                       : staging_ + "/installedPacks/" + std::to_string(index) + "/";
        bool landed = true;
        for (const auto& id : ids) {
            auto fetching = landedWithFiles(downloader_.fetchVoice(id, folder, run.token(), false, true),
                                            folder + id + "/" + kVoiceFolder);
            landed = co_await fetching;
            if (!landed) break;
        }
        if (const auto ended = endedBy(run, landed, run.events->carryCancelled, run.events->carryFailed)) {
            co_return *ended;
        }
        InstalledPackData carried;
        carried.set_packname(pack.packname());
        carried.set_installeddatapath(folder);
        for (const auto& id : ids) carried.add_installedvoicedata(id);
        run.carried.push_back(std::move(carried));
        // Reached only when every voice of the pack has landed. From here on containsId finds
        // these voices, which changes how downloadItemWithVoices asks for them.
        run.found.insert(run.found.end(), matched.begin(), matched.end());
    }
    co_return std::nullopt;
}

// Returns the item's folder with its voices merged in, or an empty string when a fetch did not
// land. The caller passes that emptiness to endedBy, which separates a cancel from a failure. A
// name collision throws instead. carryOver must have run before, since run.found is read here.
Task<std::string> InstallJobs::downloadItemWithVoices(Run& run, const std::string& kind, const std::string& id,
                                                      const std::string& voiceIdText) {
    const std::string base = staging_ + "/" + kind;
    const std::string folder = base + "/" + id;
    const bool isStyle = kind == "style";
    auto fetching = landedWithFiles(isStyle ? downloader_.fetchStyle(id, base, run.token())
                                            : downloader_.fetchMultiPad(id, base, run.token()),
                                    folder + "/" + (isStyle ? kStyleFolder : kMultiPadFolder));
    const bool landed = co_await fetching;
    if (!landed) co_return std::string();
    // Each voice unpacks alone and then joins the item's folder, so that two of its voices
    // bringing one file name meet the rule for one name instead of overwriting each other.
    const std::string unpacked = staging_ + "/unpacked";
    for (const auto& voiceId : voiceIds(voiceIdText)) {
        // This path has no item id in it, so the same voice named by two items uses the same
        // folder each time. That works because mergeFolder removes it before the next item starts.
        const std::string voiceFolder = unpacked + "/" + voiceId;
        auto fetchingVoice = landedWithFiles(
            downloader_.fetchVoice(voiceId, voiceFolder, run.token(), true, containsId(run.found, voiceId)),
            voiceFolder + "/" + kVoiceFolder);
        const bool voiceLanded = co_await fetchingVoice;
        if (!voiceLanded) co_return std::string();
        auto merging = runOnWorker([voiceFolder, folder] { mergeFolder(voiceFolder, folder); });
        co_await merging;
    }
    co_return folder;
}

Task<StageOutcome> InstallJobs::stageQueue(InstallJobInputs inputs, InstallQueue queue) {
    // The name becomes a folder below the staging tree, so one with separators could lead outside
    // it. The exception ends the job with -1 in runJob, before anything is fetched.
    if (!isSafeProductId(queue.installName)) {
        throw std::invalid_argument("the install name is not one path component");
    }
    // Without the marker nothing is carried over, and nothing counts as on the keyboard.
    if (!inputs.markerPresent) inputs.installedPacks.clear();
    // The container is read before the first co_await, right after runJob found it alive; later it
    // may have gone with its window. `inputs` is moved from here, so the code below uses
    // run.inputs.
    Run run{std::move(inputs), &kQueueEvents, container_.read(allVoiceListProvider), {}, {}};
    bindFileCounters(container_);
    // The total is set before the first fetch, and it covers the carried voices as well as the
    // queue.
    totalFileCountNotifier()->setValue(queueFileCount(run.allVoices, run.inputs.installedPacks, queue));

    auto carrying = carryOver(run);
    const auto carried = co_await carrying;
    if (carried) co_return *carried;

    const std::string all = staging_ + "/all";
    // Made up front so that these four folders exist even when the queue has no item of that kind.
    auto making = makeFolders({all + "/" + kStyleFolder, all + "/" + kWaveFolder, all + "/" + kMultiPadFolder,
                               all + "/" + kSongFolder});
    co_await making;

    StagedInstall staged{queue.installName, all, {}, {}, modelNameOf(run.inputs.keyboard)};
    // A style's or multi pad's own files go to `ownFolder`; its voices become a pack of their own.
    auto stageItem = [&](const std::string& kind, const std::string& id, const std::string& voiceIdText,
                         const char* ownFolder, const char* cancelled, const char* failed) -> Task<std::optional<ResultCode>> {
        auto downloading = downloadItemWithVoices(run, kind, id, voiceIdText);
        const std::string folder = co_await downloading;
        if (const auto ended = endedBy(run, !folder.empty(), cancelled, failed)) co_return *ended;
        auto movingOwn = moveOnWorker(folder, ownFolder, all + "/" + ownFolder);
        co_await movingOwn;
        // An item that names no voices adds no pack, and wave files in its folder are then left
        // where they are.
        if (!voiceIds(voiceIdText).empty()) {
            // The voices stay below the item's own folder, so two items give two packs with the
            // same name and different paths.
            const std::string packPath = folder + "/" + kIncludedVoices + "/" + kVoiceFolder;
            auto movingVoices = moveOnWorker(folder, kVoiceFolder, packPath);
            co_await movingVoices;
            // The path holds the kind and the id, so it repeats only when the same item is queued
            // twice; the second pass then reuses the first one's pack entry.
            const bool known = std::any_of(staged.newPacks.begin(), staged.newPacks.end(),
                                           [&](const auto& pack) { return pack.newinstalldatapath() == packPath; });
            if (!known) staged.newPacks.push_back(newPack(kIncludedVoices, packPath));
            auto movingWaves = moveOnWorker(folder, kWaveFolder, all + "/" + kWaveFolder);
            co_await movingWaves;
        }
        co_return std::nullopt;
    };

    for (const auto& style : queue.styles) {
        auto staging = stageItem("style", style->id(), style->metadata.voiceId, kStyleFolder,
                                 run.events->styleCancelled, run.events->styleFailed);
        const auto ended = co_await staging;
        if (ended) co_return *ended;
    }

    if (!queue.voices.empty()) {
        // All queued voices share this one folder and form a single pack, so equal file names with
        // different bytes end the job. With the install name Set1 the pack is called VOICE_Set1.
        const std::string packPath = all + "/" + queue.installName + "/" + kVoiceFolder;
        auto makingPack = makeFolders({packPath});
        co_await makingPack;
        for (const auto& voice : queue.voices) {
            const std::string folder = staging_ + "/voice/" + voice->id();
            auto fetching = landedWithFiles(downloader_.fetchVoice(voice->id(), staging_ + "/voice", run.token()),
                                            folder + "/" + kVoiceFolder);
            const bool landed = co_await fetching;
            if (const auto ended = endedBy(run, landed, run.events->voiceCancelled, run.events->voiceFailed)) {
                co_return *ended;
            }
            auto movingVoice = moveOnWorker(folder, kVoiceFolder, packPath);
            co_await movingVoice;
            // Waves leave the voice's folder for the common one under `all`, the root given to the
            // keyboard, where those of styles and multi pads go too. A wave shared by two voices
            // is kept once if its bytes match.
            auto movingWaves = moveOnWorker(folder, kWaveFolder, all + "/" + kWaveFolder);
            co_await movingWaves;
        }
        staged.newPacks.push_back(newPack("VOICE_" + queue.installName, packPath));
    }

    for (const auto& pad : queue.multiPads) {
        auto staging = stageItem("multipad", pad->id(), pad->metadata.voiceId, kMultiPadFolder,
                                 run.events->multiPadCancelled, run.events->multiPadFailed);
        const auto ended = co_await staging;
        if (ended) co_return *ended;
    }

    for (const auto& song : queue.songs) {
        const std::string folder = staging_ + "/song/" + song->id();
        auto fetching =
            landedWithFiles(downloader_.fetchSong(song->id(), staging_ + "/song", run.token()), folder + "/" + kSongFolder);
        const bool landed = co_await fetching;
        if (const auto ended = endedBy(run, landed, run.events->songCancelled, run.events->songFailed)) {
            co_return *ended;
        }
        auto moving = moveOnWorker(folder, kSongFolder, all + "/" + kSongFolder);
        co_await moving;
    }

    // Taken over last, when every step has succeeded; an early return drops the staged lists, and
    // runJob deletes the files.
    staged.carriedPacks = std::move(run.carried);
    co_return staged;
}

Task<StageOutcome> InstallJobs::stageInstallNow(InstallJobInputs inputs, InstallNowItem item) {
    // Without the marker nothing is carried over, and nothing counts as on the keyboard.
    if (!inputs.markerPresent) inputs.installedPacks.clear();
    Run run{std::move(inputs), &kInstallNowEvents, container_.read(allVoiceListProvider), {}, {}};
    bindFileCounters(container_);
    totalFileCountNotifier()->setValue(installNowFileCount(run.allVoices, run.inputs.installedPacks, item));

    auto carrying = carryOver(run);
    const auto carried = co_await carrying;
    if (carried) co_return *carried;

    // The root path is still empty here and each branch below sets it to the item's own folder.
    // Unlike the queue, this road has no common `all` folder, so waves and the item's other files
    // stay where they were unpacked.
    StagedInstall staged{kInstallNowFolder, {}, {}, {}, modelNameOf(run.inputs.keyboard)};
    if (const auto* voice = std::get_if<model::VoiceMetaData>(&item)) {
        // A single voice is sent with an empty folder name; the other kinds keep INSTALL_NOW.
        staged.folderName.clear();
        staged.rootPath = staging_ + "/voice/" + voice->productid;
        auto fetching = landedWithFiles(downloader_.fetchVoice(voice->productid, staging_ + "/voice", run.token()),
                                        staged.rootPath + "/" + kVoiceFolder);
        const bool landed = co_await fetching;
        if (const auto ended = endedBy(run, landed, run.events->voiceCancelled, run.events->voiceFailed)) co_return *ended;
        const std::string packPath = staged.rootPath + "/" + kVoiceInstallNow + "/" + kVoiceFolder;
        auto moving = moveOnWorker(staged.rootPath, kVoiceFolder, packPath);
        co_await moving;
        staged.newPacks.push_back(newPack(kVoiceInstallNow, packPath));
    } else if (const auto* song = std::get_if<model::SongMetaData>(&item)) {
        staged.rootPath = staging_ + "/song/" + song->productid;
        auto fetching = landedWithFiles(downloader_.fetchSong(song->productid, staging_ + "/song", run.token()),
                                        staged.rootPath + "/" + kSongFolder);
        const bool landed = co_await fetching;
        if (const auto ended = endedBy(run, landed, run.events->songCancelled, run.events->songFailed)) co_return *ended;
    } else {
        const bool isStyle = std::holds_alternative<model::StyleMetaData>(item);
        const std::string id = isStyle ? std::get<model::StyleMetaData>(item).productid
                                       : std::get<model::MultiPadMetaData>(item).productid;
        const std::string voiceIdText = isStyle ? std::get<model::StyleMetaData>(item).voiceId
                                                : std::get<model::MultiPadMetaData>(item).voiceId;
        auto downloading = downloadItemWithVoices(run, isStyle ? "style" : "multipad", id, voiceIdText);
        staged.rootPath = co_await downloading;
        // An empty root path is the sign of a download that did not land, so it must be checked
        // before any path is built on it.
        const auto ended = endedBy(run, !staged.rootPath.empty(),
                                   isStyle ? run.events->styleCancelled : run.events->multiPadCancelled,
                                   isStyle ? run.events->styleFailed : run.events->multiPadFailed);
        if (ended) co_return *ended;
        if (!voiceIds(voiceIdText).empty()) {
            const std::string packPath = staged.rootPath + "/" + kIncludedVoices + "/" + kVoiceFolder;
            auto moving = moveOnWorker(staged.rootPath, kVoiceFolder, packPath);
            co_await moving;
            staged.newPacks.push_back(newPack(kIncludedVoices, packPath));
        }
    }
    staged.carriedPacks = std::move(run.carried);
    co_return staged;
}

Task<ResultCode> InstallJobs::send(const StagedInstall& staged, const CancellationToken& token) {
    // A CANCEL pressed after the last download, before the send: nothing goes to the keyboard.
    // Nor after the container went with its window: the run ends as cancelled.
    if (token.isCancelled() || containerAlive_.expired()) co_return ResultCode{1};
    // The lambda captures `staged` by reference, which holds because runJob keeps the outcome in
    // its frame until this task is done.
    auto sending = sendCancellable(container_, token, [&] {
        return controller().sendPackInstallData(staged.folderName, staged.rootPath, staged.newPacks,
                                                staged.carriedPacks, staged.modelName);
    });
    const ResultCode result = co_await sending;
    co_return result;
}

Task<ResultCode> InstallJobs::runJob(InstallJobInputs inputs, std::function<Task<StageOutcome>()> stage,
                                     const char* road) {
    // The codes set in this class are 1 for cancelled, -2 for a download that did not land and -1
    // for an exception; after a send, the result is whatever the send gives.
    ResultCode result = -1;
    try {
        // What an interrupted run left must not be installed.
        auto clearing = removeStagingFolder();
        co_await clearing;
        // The container went with its window meanwhile: nothing is staged, as after a CANCEL.
        StageOutcome outcome = ResultCode{1};
        if (!containerAlive_.expired()) {
            auto staging = stage();
            outcome = co_await staging;
        }
        if (const auto* code = std::get_if<ResultCode>(&outcome)) {
            result = *code;
        } else {
            auto sending = send(std::get<StagedInstall>(outcome), inputs.token);
            result = co_await sending;
        }
    } catch (const std::exception& error) {
        qWarning("%s install job: %s", road, error.what());
        result = -1;
    } catch (...) {
        result = -1;
    }
    // Stands after the handlers because co_await is not allowed inside a catch block, and so that
    // success, cancel and failure all pass through it. The send has been awaited by now, so its
    // files are no longer needed by this run.
    auto cleaning = removeStagingFolder();
    co_await cleaning;
    co_return result;
}

Task<ResultCode> InstallJobs::runQueueJob(InstallJobInputs inputs, InstallQueue queue) {
    // The closure owns copies of the inputs and the queue, and runJob keeps it in its frame while
    // the stage runs. It also holds `this`, so the InstallJobs object must outlive the returned
    // task.
    auto stage = [this, inputs, queue] { return stageQueue(inputs, queue); };
    return runJob(inputs, stage, "queue");
}

Task<ResultCode> InstallJobs::runInstallNowJob(InstallJobInputs inputs, InstallNowItem item) {
    // Works as in runQueueJob, with the single item copied in place of the queue; the road name
    // serves only the warning that runJob logs.
    auto stage = [this, inputs, item] { return stageInstallNow(inputs, item); };
    return runJob(inputs, stage, "install-now");
}

}  // namespace app::services
