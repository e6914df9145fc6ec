#include "crateloom/install/install_target.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "crateloom/connection/app_common.h"
#include "crateloom/connection/file_protocol.h"
#include "crateloom/connection/inst_file_ctr_lib.h"
#include "crateloom/install/keyboard_layout.h"
#include "crateloom/install/pack_file.h"
#include "crateloom/install/vsf_facade.h"
#include "crateloom/install/voice_images.h"
#include "crateloom/instrument/registry.h"

namespace Application {
namespace {

namespace fs = std::filesystem;
namespace layout = KeyboardLayout;
using crateloom::connection::InstFileCtrLib;
namespace result = crateloom::connection::result;

constexpr ResultCode kSuccess = result::kSuccess;
constexpr ResultCode kCancelled = result::kCancelled;
constexpr ResultCode kFailure = result::kFailure;

// Set by cancelSend, cleared when an install or defragmentation starts. The connection layer's
// own flag stops a transfer in progress but is cleared by every operation it starts, so the
// steps between transfers look at this one.
std::atomic<bool> cancelRequested{false};

std::mutex builderMutex;
VoiceImageBuilder currentBuilder;

// What a failed install left on a keyboard that stopped answering (the folders it made, its
// staged pack files), removed when that keyboard (by serial number) answers again: an install
// never leaves an empty pack behind.
struct Leftover {
    std::string serialNumber;
    std::string path;
    bool isFile;
};
std::mutex leftoverMutex;
std::vector<Leftover> leftovers;

std::string currentSerialNumber() {
    return crateloom::connection::AppCommon::instance()->modelSerialNumber();
}

void removeLeftovers() {
    std::lock_guard lock(leftoverMutex);
    if (leftovers.empty()) return;
    const std::string serial = currentSerialNumber();
    std::erase_if(leftovers, [&](const Leftover& leftover) {
        return leftover.serialNumber == serial &&
               InstFileCtrLib::delFile(leftover.path.c_str(), leftover.isFile) != result::kNoAnswer;
    });
}

// Removes what a failed install sent; a keyboard that stopped answering is not waited for again
// now, its share is removed when it is back.
void removeFailed(const std::vector<std::string>& paths, bool isFile, ResultCode code) {
    if (code != ResultCode(result::kNoAnswer)) {
        for (const std::string& path : paths) InstFileCtrLib::delFile(path.c_str(), isFile);
        return;
    }
    std::lock_guard lock(leftoverMutex);
    const std::string serial = currentSerialNumber();
    for (const std::string& path : paths) leftovers.push_back({serial, path, isFile});
}

// What one install sends, reported as one transfer: every file's bytes add to the same count.
class SendProgress {
public:
    explicit SendProgress(const ProgressReporter& reporter) : reporter_(reporter) {}

    void expect(uint64_t bytes) { total_ += bytes; }

    // The progress of the next file sent; its bytes follow those of the files before it.
    crateloom::connection::Progress next() {
        if (!reporter_) return {};
        return [this, base = sent_](uint64_t done, uint64_t) {
            const uint64_t sent = std::min(total_, base + done);
            const double fraction = total_ ? double(sent) / double(total_) : 1.0;
            reporter_(total_, sent, sent - std::min(sent, sent_), fraction);
            sent_ = std::max(sent_, sent);
        };
    }

private:
    const ProgressReporter& reporter_;
    uint64_t total_ = 0;
    uint64_t sent_ = 0;
};

// "/VOICE/Expansion/" as a folder below the drive: "/VOICE/Expansion".
std::string folderBelowDrive(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    return path;
}

std::string voiceRootOf(const std::string& modelName) {
    return folderBelowDrive(Instrument::ModelSpec::getExpantionVoicePath(modelName));
}

struct Drive {
    ResultCode code = kFailure;
    std::string prefix;  // such as "I:"
};

Drive expansionDrive() {
    const auto drives = InstFileCtrLib::getDrvInfAryh();
    if (drives.resultCode != result::kSuccess) return {ResultCode(drives.resultCode), {}};
    for (const auto& drive : *drives.mediaTypeInfos) {
        if (drive.drvType == crateloom::connection::kDriveTypeExpansion) return {kSuccess, drive.drvPath};
    }
    return {kFailure, {}};
}

// A content file's name without its content extension (any case); other names stay whole, so
// "Mr. Bossa" keeps its dot.
std::string itemNameOf(const std::string& fileName, std::span<const std::string_view> extensions) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0) return fileName;
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const bool content = std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
    return content ? fileName.substr(0, dot) : fileName;
}

InstalledList listPacks(const std::string& folder, std::span<const std::string_view> extensions = {}) {
    removeLeftovers();
    const Drive drive = expansionDrive();
    if (drive.code != kSuccess) return {drive.code, {}};
    const std::string root = drive.prefix + folder;
    const auto listing = InstFileCtrLib::getFilInfAry(root.c_str());
    if (listing.resultCode != result::kSuccess) return {ResultCode(listing.resultCode), {}};
    InstalledList out{kSuccess, {}};
    for (const auto& entry : listing.fileInfos) {
        // The install-now folders are packs like any other: the UI app finds its marker among them.
        if (!entry.isFolder()) continue;
        const std::string packPath = root + "/" + entry.rawName;
        const auto items = InstFileCtrLib::getFilInfAry(packPath.c_str());
        if (items.resultCode != result::kSuccess) return {ResultCode(items.resultCode), {}};
        InstalledPack pack{{entry.fileName, packPath}, {}};
        for (const auto& item : items.fileInfos) {
            if (!item.isFolder()) {
                pack.items.push_back({itemNameOf(item.fileName, extensions), packPath + "/" + item.rawName});
            }
        }
        out.packs.push_back(std::move(pack));
    }
    return out;
}

// The regular files of a folder, in name order; only those with `extension` when given.
std::vector<fs::path> filesIn(const fs::path& folder, std::string_view extension = {}) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (!extension.empty() && ext != extension) continue;
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A fresh folder for the files of one install, removed with the object.
class StagingFolder {
public:
    explicit StagingFolder(const std::string& tempPath) {
        std::error_code error;
        const fs::path base = tempPath.empty() ? fs::temp_directory_path(error) : fs::path(tempPath);
        std::string pattern = (base / "crateloom-install-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~StagingFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool writeFile(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

uint64_t pieceSize(const PackFile::Piece& piece, uint64_t voiceRomSize, uint64_t waveRomSize) {
    if (const auto* bytes = std::get_if<PackFile::Bytes>(&piece)) return bytes->size();
    return std::get<PackFile::Image>(piece) == PackFile::Image::Voice ? voiceRomSize : waveRomSize;
}

// The pack install file produced as the transfer takes it: the records' bytes from memory, the
// two images read from their files piece by piece, so the file is never whole anywhere on
// this side.
class PackFileSource : public crateloom::connection::ByteSource {
public:
    PackFileSource(std::vector<PackFile::Piece> pieces, const PackFile::PackRecords& records,
                   const fs::path& voiceRomFile, const fs::path& waveRomFile)
        : pieces_(std::move(pieces)),
          voiceRom_(voiceRomFile, std::ios::binary),
          waveRom_(waveRomFile, std::ios::binary),
          voiceRomSize_(records.voiceRomSize),
          waveRomSize_(records.waveRomSize) {
        for (const PackFile::Piece& piece : pieces_) size_ += sizeOf(piece);
    }

    uint64_t size() const override { return size_; }

    bool read(std::span<uint8_t> into) override {
        while (!into.empty()) {
            if (piece_ >= pieces_.size()) return false;
            const PackFile::Piece& piece = pieces_[piece_];
            const size_t step = size_t(std::min<uint64_t>(into.size(), sizeOf(piece) - at_));
            if (const auto* bytes = std::get_if<PackFile::Bytes>(&piece)) {
                std::copy_n(bytes->begin() + std::ptrdiff_t(at_), step, into.begin());
            } else {
                std::ifstream& image = std::get<PackFile::Image>(piece) == PackFile::Image::Voice ? voiceRom_ : waveRom_;
                image.read(reinterpret_cast<char*>(into.data()), std::streamsize(step));
                if (!image || size_t(image.gcount()) != step) return false;
            }
            into = into.subspan(step);
            at_ += step;
            if (at_ == sizeOf(piece)) {
                ++piece_;
                at_ = 0;
            }
        }
        return true;
    }

private:
    uint64_t sizeOf(const PackFile::Piece& piece) const {
        return pieceSize(piece, voiceRomSize_, waveRomSize_);
    }

    std::vector<PackFile::Piece> pieces_;
    std::ifstream voiceRom_;
    std::ifstream waveRom_;
    uint64_t voiceRomSize_;
    uint64_t waveRomSize_;
    uint64_t size_ = 0;
    size_t piece_ = 0;
    uint64_t at_ = 0;
};

// One pack's UVF files. Packs of one name (the "INCLUDED_VOICES" of several styles, a kept pack
// and a new one of the same name) are one folder on the keyboard, so they are installed as one
// pack.
struct PackSource {
    std::string packName;
    std::vector<fs::path> uvfFiles;
};

void addPackSource(std::vector<PackSource>& sources, const std::string& packName, std::vector<fs::path> files) {
    auto same = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.packName == packName; });
    if (same == sources.end()) {
        sources.push_back({packName, std::move(files)});
    } else {
        same->uvfFiles.insert(same->uvfFiles.end(), files.begin(), files.end());
    }
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The voices of a pack, read with the fixed pack key; their waves open inside `waves` only.
tl::expected<LoadedPack, std::string> loadPack(const PackSource& source,
                                               const std::shared_ptr<FolderStreamFactory>& waves) {
    if (!PackFile::isPlainName(source.packName)) {
        return tl::unexpected("pack name \"" + source.packName + "\" is not a plain name");
    }
    if (source.uvfFiles.empty()) return tl::unexpected("pack \"" + source.packName + "\" has no UVF files");
    LoadedPack pack{source.packName, waves, {}};
    std::map<std::string, fs::path> names;
    for (const fs::path& file : source.uvfFiles) {
        const std::string name = file.stem().string();
        if (auto [earlier, added] = names.emplace(name, file); !added) {
            // Two styles that include one voice bring the same file twice: it is one voice.
            if (readAll(earlier->second) == readAll(file)) continue;
            return tl::unexpected("two different voices \"" + name + "\" in pack \"" + source.packName + "\"");
        }
        std::ifstream in(file, std::ios::binary);
        std::unique_ptr<VSF::VSF_VOICE> voice;
        try {
            voice = VsfFacade::createVoiceData(in, *pack.streams, VsfFacade::kPackKey);
        } catch (const std::exception& error) {
            return tl::unexpected("voice \"" + file.string() + "\": " + error.what());
        } catch (...) {
            return tl::unexpected("voice \"" + file.string() + "\" cannot be read");
        }
        if (!voice) return tl::unexpected("voice \"" + file.string() + "\" cannot be read");
        if (auto outside = waveOutsideFolder(*voice, waves->folder())) {
            return tl::unexpected("voice \"" + file.string() + "\": " + *outside);
        }
        pack.voices.push_back({name, std::move(voice)});
    }
    return pack;
}

// The keyboard's current wave cache; "" when it has none yet.
tl::expected<std::string, ResultCode> fetchWaveCache(const std::string& drivePrefix, const fs::path& staging) {
    const std::string keyboardPath =
        drivePrefix + layout::kVoiceInfoFolder + "/" + layout::kWaveRomCacheFileName;
    const fs::path local = staging / "current-WaveRomCache.xml";
    const int32_t code = InstFileCtrLib::receiveFile(keyboardPath.c_str(), local.c_str());
    if (code == result::kFileNotFound || code == result::kFolderNotFound) return std::string();
    if (code != result::kSuccess) return tl::unexpected(ResultCode(code));
    std::ifstream in(local, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

VoiceImageBuilder voiceImageBuilder() {
    std::lock_guard lock(builderMutex);
    return currentBuilder ? currentBuilder : romGeneratorBuilder();
}

void setVoiceImageBuilder(VoiceImageBuilder builder) {
    std::lock_guard lock(builderMutex);
    currentBuilder = std::move(builder);
}

namespace {

// The voice part of an install or defragmentation: load, build, write the pack file and its
// side files, send them and ask the keyboard to install. Nothing reaches the keyboard before
// every voice has been built; the keyboard applies the pack file whole or not at all, so a
// failure or cancel at any point leaves its installed content as it was.
class VoiceInstall {
public:
    VoiceInstall(SendProgress& progress, std::string drivePrefix, std::string packFolder,
                 std::string modelName, const fs::path& staging)
        : progress_(progress),
          drivePrefix_(std::move(drivePrefix)),
          packFolder_(std::move(packFolder)),
          modelName_(std::move(modelName)),
          staging_(staging) {}

    // Builds the images into the staging folder and lays the pack file out; every wave is read
    // from `waveFolder`.
    ResultCode prepare(const std::vector<PackSource>& sources, const fs::path& waveFolder, bool rebuild) {
        const auto waves = std::make_shared<FolderStreamFactory>(waveFolder);
        std::vector<LoadedPack> packs;
        for (const PackSource& source : sources) {
            auto pack = loadPack(source, waves);
            if (!pack) return fail(pack.error());
            packs.push_back(std::move(*pack));
        }
        VoiceImages images;
        if (packs.empty()) {
            // Nothing to keep: the expansion voice memory is emptied.
            images.waveCache = emptyWaveCache();
            images.waveOffsets = PackFile::writeWaveOffsets({});
            if (!writeFile(voiceRomFile(), {}) || !writeFile(waveRomFile(), {})) return fail("cannot write the images");
        } else {
            std::string currentCache;
            if (!rebuild) {
                auto cache = fetchWaveCache(drivePrefix_, staging_);
                if (!cache) {
                    return fail("the keyboard's wave cache " + std::string(layout::kVoiceInfoFolder) + "/" +
                                    layout::kWaveRomCacheFileName + " cannot be fetched",
                                cache.error());
                }
                currentCache = std::move(*cache);
            }
            auto built = voiceImageBuilder()({modelName_, &packs, currentCache, rebuild, voiceRomFile(), waveRomFile()});
            if (!built) return fail(built.error());
            if (!built->failedVoices.empty()) {
                std::string names;
                for (const std::string& name : built->failedVoices) names += (names.empty() ? "" : ", ") + name;
                return fail("voices failed to build: " + names);
            }
            images = std::move(*built);
        }
        std::error_code voiceError;
        std::error_code waveError;
        records_ = {modelName_,
                    voiceRootOf(modelName_),
                    fs::file_size(voiceRomFile(), voiceError),
                    images.downloadBase,
                    images.streamBase,
                    fs::file_size(waveRomFile(), waveError),
                    std::move(images.waveCache),
                    {},
                    std::move(images.packs)};
        if (voiceError || waveError) return fail("the images cannot be read");
        sideFiles_ = {{PackFile::kXpidFileName, PackFile::writeXpid(records_.packs)},
                      {PackFile::kWaveOffsetFileName, std::move(images.waveOffsets)}};
        for (const auto& [name, bytes] : sideFiles_) {
            records_.sideFiles.push_back({name, bytes.size(), crateloom::connection::crc32(bytes)});
            if (!writeFile(staging_ / name, bytes)) return fail("cannot write " + name);
        }
        // What the keyboard will refuse is refused here, before anything is sent.
        if (auto fault = PackFile::contentFault(records_)) return fail(fault->message);
        auto pieces = PackFile::layOut(records_);
        if (!pieces) return fail(pieces.error().message);
        pieces_ = std::move(*pieces);
        for (const auto& side : sideFiles_) progress_.expect(side.second.size());
        for (const auto& piece : pieces_) {
            progress_.expect(pieceSize(piece, records_.voiceRomSize, records_.waveRomSize));
        }
        return kSuccess;
    }

    ResultCode sendAndInstall() {
        // The folder may exist already; a missing one shows in the sends' own results.
        InstFileCtrLib::makeFolder(packFolder_.c_str());
        ResultCode code = kSuccess;
        for (const auto& side : sideFiles_) {
            if ((code = send(side.first)) != kSuccess) return cleanUp(code, "sending " + keyboardPath(side.first));
            if (cancelRequested) return cleanUp(kCancelled, {});
        }
        // The pack file is produced as it goes out.
        PackFileSource source(std::move(pieces_), records_, voiceRomFile(), waveRomFile());
        const std::string packFile = keyboardPath(PackFile::kFileName);
        code = checked(InstFileCtrLib::sendStream(source, packFile.c_str(), progress_.next()));
        if (code != kSuccess) return cleanUp(code, "sending " + packFile);
        code = ResultCode(InstFileCtrLib::installPack(packFile.c_str()));
        return code == kSuccess ? kSuccess : cleanUp(code, "installing " + packFile);
    }

    const std::string& error() const { return error_; }

private:
    ResultCode fail(std::string message, ResultCode code = kFailure) {
        error_ = std::move(message);
        return code;
    }
    std::string keyboardPath(const std::string& name) const { return packFolder_ + "/" + name; }
    fs::path voiceRomFile() const { return staging_ / "voice.rom"; }
    fs::path waveRomFile() const { return staging_ / "wave.rom"; }
    // The connection layer clears its flag when an operation starts: a cancel that came just
    // before is still seen here.
    static ResultCode checked(int32_t code) {
        if (code == result::kSuccess && cancelRequested) return kCancelled;
        return ResultCode(code);
    }
    ResultCode send(const std::string& name) {
        const fs::path local = staging_ / name;
        const std::string destination = keyboardPath(name);
        return checked(
            InstFileCtrLib::sendNormalFile(local.c_str(), destination.c_str(), progress_.next()));
    }
    // Removes what was sent so far; the keyboard never installed it. `step` is what failed.
    ResultCode cleanUp(ResultCode code, const std::string& step) {
        removeFailed({keyboardPath(PackFile::kFileName), keyboardPath(PackFile::kXpidFileName),
                      keyboardPath(PackFile::kWaveOffsetFileName)},
                     true, code);
        if (code != kCancelled) error_ = step + " failed";
        return code;
    }

    SendProgress& progress_;
    std::string drivePrefix_;
    std::string packFolder_;
    std::string modelName_;
    fs::path staging_;
    PackFile::PackRecords records_;
    std::vector<PackFile::Piece> pieces_;
    std::vector<std::pair<std::string, PackFile::Bytes>> sideFiles_;
    std::string error_;
};

// The style, multi-pad and song files of an install, by content folder.
using ContentFiles = std::vector<std::pair<const layout::ContentFolder*, std::vector<fs::path>>>;
ContentFiles contentFilesOf(const fs::path& root) {
    ContentFiles out;
    for (const auto& content : layout::kContentFolders) {
        auto files = filesIn(root / content.localFolder);
        if (!files.empty()) out.emplace_back(&content, std::move(files));
    }
    return out;
}

// A name as a drive that compares names without case may see it, one character a place. FAT and
// exFAT compare names through a table of upper case letters, one for one: each character is taken
// by its simple upper case (ICU's, the Unicode mapping those tables follow), then by its simple
// case folding, which also joins the few pairs that folding treats as one but upper case does not
// (K and the Kelvin sign). Full folding is not used: it makes one letter two ("ß" as "ss"), which
// these drives never do. Nothing tells whether a drive folds case (a FAT drive does), so it is
// assumed it may. A name that is not UTF-8 has no shape: the drive may read its bytes in an
// encoding of its own, where they can be any name of any length.
std::optional<std::u32string> caseShape(std::string_view utf8) {
    std::u32string shape;
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(utf8.data(), at, length, c);
        if (c < 0) return std::nullopt;
        shape += static_cast<char32_t>(u_foldCase(u_toupper(c), U_FOLD_CASE_DEFAULT));
    }
    return shape;
}

// Either way round: a name without a shape may be any other.
bool mayBeSameName(const std::optional<std::u32string>& shape, const std::optional<std::u32string>& other) {
    return !shape || !other || *shape == *other;
}

// Whether a file of this name would be new in a folder that lists `entries`: none of them, by
// the keyboard's own bytes of its name, can be the same file.
bool knownToBeNew(const std::string& name, const std::vector<crateloom::connection::FileInfoMng>& entries) {
    const auto shape = caseShape(name);
    return std::none_of(entries.begin(), entries.end(),
                        [&](const auto& entry) { return mayBeSameName(shape, caseShape(entry.rawName)); });
}

// What an install has put on the drive so far: the folders it made and the files known to be new
// in folders that were there. A failure takes them away again, so a cancelled or failed install
// leaves no file of its own and takes no file that was there before (one it replaced stays).
struct SentContent {
    std::vector<std::string> folders;
    std::vector<std::string> files;

    ResultCode undo(ResultCode code) const {
        removeFailed(files, true, code);
        removeFailed(folders, false, code);
        return code;
    }
};

// The style, multi-pad and song files into "<folder>/<install folder name>" on the drive,
// recorded in `sent`.
ResultCode sendContentFiles(const ContentFiles& content, const std::string& folderName,
                            const std::string& drivePrefix, SendProgress& progress, SentContent& sent,
                            std::string& failedStep) {
    for (const auto& [kind, files] : content) {
        const std::string parent = drivePrefix + kind->keyboardFolder;
        const std::string target = parent + "/" + folderName;
        const auto listing = InstFileCtrLib::getFilInfAry(target.c_str());
        // A folder whose listing failed may hold anything: nothing in it is the install's own.
        const bool made = listing.resultCode == result::kFolderNotFound;
        const bool listed = listing.resultCode == result::kSuccess;
        // A folder that exists already answers an error on some keyboards; a missing one shows
        // in the send's own result.
        InstFileCtrLib::makeFolder(parent.c_str());
        InstFileCtrLib::makeFolder(target.c_str());
        if (made) sent.folders.push_back(target);
        for (const fs::path& file : files) {
            if (cancelRequested) return kCancelled;
            const std::string name = file.filename().string();
            const std::string destination = target + "/" + name;
            if (listed && knownToBeNew(name, listing.fileInfos)) sent.files.push_back(destination);
            const int32_t code =
                InstFileCtrLib::sendNormalFile(file.c_str(), destination.c_str(), progress.next());
            if (code != result::kSuccess) {
                failedStep = "sending " + file.string() + " to " + destination + " failed";
                return ResultCode(code);
            }
        }
    }
    return cancelRequested ? kCancelled : kSuccess;
}

void makeVoiceInstallNowFolder(const std::string& drivePrefix, const std::string& modelName) {
    const std::string voiceFolder =
        drivePrefix + voiceRootOf(modelName) + "/" + layout::kVoiceInstallNowFolder;
    InstFileCtrLib::makeFolder(voiceFolder.c_str());
}

// The install-now folders of the kinds this install brought: each tells the UI app that the
// content of its kind on the drive is its own. A kind the install did not touch gets none.
void makeInstallNowFolders(const std::string& drivePrefix, const std::string& modelName,
                           bool withVoices, const ContentFiles& content) {
    if (withVoices) makeVoiceInstallNowFolder(drivePrefix, modelName);
    for (const auto& [kind, files] : content) {
        const std::string folder = drivePrefix + kind->keyboardFolder + "/" + kind->installNowFolder;
        InstFileCtrLib::makeFolder(folder.c_str());
    }
}

// Where the waves of an install or a rebuild lie; none without a root.
fs::path waveFolderOf(const std::string& root) {
    return root.empty() ? fs::path() : fs::path(root) / layout::kWaveFolder;
}

uint64_t contentBytesOf(const fs::path& root) {
    uint64_t bytes = 0;
    std::error_code error;
    for (const auto& [content, files] : contentFilesOf(root)) {
        for (const fs::path& file : files) {
            const auto size = fs::file_size(file, error);
            if (!error) bytes += size;
        }
    }
    return bytes;
}

}  // namespace

void logInstall(const std::string& line) { std::fprintf(stderr, "crateloom: %s\n", line.c_str()); }

ResultCode InstallTarget::fail(std::string reason, ResultCode code) {
    failureReason_ = std::move(reason);
    return code;
}

ResultCode InstallTarget::logged(const char* operation, ResultCode code) {
    if (code == kSuccess || code == kCancelled) return code;
    if (failureReason_.empty()) failureReason_ = "the keyboard answered " + std::to_string(code);
    logInstall(std::string(operation) + " failed with code " + std::to_string(code) + ": " + failureReason_);
    return code;
}

ResultCode InstallTarget::sendPackInstallData(const std::string& newInstallFolderName,
                                              const std::string& newInstallContentsRootPath,
                                              const VoicePackList& newVoicePacks,
                                              const std::vector<InstalledVoicePack>& installedVoicePacks,
                                              const std::string& destPath, const std::string& tempPath,
                                              const std::string& driveName, const std::string& modelName) {
    cancelRequested = false;
    failureReason_.clear();
    return logged("install", install(newInstallFolderName, newInstallContentsRootPath, newVoicePacks,
                                     installedVoicePacks, destPath, tempPath, driveName, modelName));
}

ResultCode InstallTarget::install(const std::string& newInstallFolderName,
                                  const std::string& newInstallContentsRootPath, const VoicePackList& newVoicePacks,
                                  const std::vector<InstalledVoicePack>& installedVoicePacks,
                                  const std::string& destPath, const std::string& tempPath,
                                  const std::string& driveName, const std::string& modelName) {
    removeLeftovers();
    const fs::path root(newInstallContentsRootPath);
    const bool content = !newInstallContentsRootPath.empty() && !contentFilesOf(root).empty();
    if (content && !PackFile::isPlainName(newInstallFolderName)) {
        return fail("install folder name \"" + newInstallFolderName + "\" is not a plain name");
    }

    Drive drive;
    std::string packFolder;
    if (!destPath.empty()) {
        // The destination names its drive ("I:/SYSTEM"); anything else cannot be addressed.
        if (driveName.empty()) return fail("the destination \"" + destPath + "\" names no drive");
        drive = {kSuccess, driveName + ":"};
        packFolder = destPath;
    } else {
        drive = expansionDrive();
        if (drive.code != kSuccess) return fail("the keyboard's expansion drive cannot be found", drive.code);
        packFolder = drive.prefix + layout::kSystemFolder;
    }

    std::vector<PackSource> sources;
    for (const auto& [packName, dataPath] : newVoicePacks) {
        addPackSource(sources, packName, filesIn(dataPath, layout::kUvfExtension));
    }
    for (const InstalledVoicePack& pack : installedVoicePacks) {
        std::vector<fs::path> files;
        for (const std::string& voice : pack.voices) {
            // An installed pack that cannot be taken over fails the install.
            if (!PackFile::isPlainName(voice)) return fail("kept voice \"" + voice + "\" is not a plain name");
            const auto found = filesIn(fs::path(pack.dataPath) / voice / layout::kCarriedVoiceFolder,
                                       layout::kUvfExtension);
            if (found.empty()) return fail("kept voice \"" + voice + "\" has no UVF files");
            files.insert(files.end(), found.begin(), found.end());
        }
        addPackSource(sources, pack.packName, std::move(files));
    }

    StagingFolder staging(tempPath);
    if (staging.path().empty()) return fail("no folder can be made in the temporary folder \"" + tempPath + "\"");
    SendProgress progress(progress_);
    VoiceInstall voices(progress, drive.prefix, packFolder, modelName, staging.path());
    const bool withVoices = !sources.empty();
    if (withVoices) {
        // Every voice is built before anything is sent.
        if (ResultCode code = voices.prepare(sources, waveFolderOf(newInstallContentsRootPath), false);
            code != kSuccess) {
            return fail(voices.error(), code);
        }
    }
    if (cancelRequested) return kCancelled;
    const ContentFiles contentFiles = content ? contentFilesOf(root) : ContentFiles{};
    SentContent sent;
    if (content) {
        progress.expect(contentBytesOf(root));
        std::string failedStep;
        const ResultCode code =
            sendContentFiles(contentFiles, newInstallFolderName, drive.prefix, progress, sent, failedStep);
        if (code != kSuccess) return sent.undo(fail(failedStep, code));
    }
    if (withVoices) {
        if (ResultCode code = voices.sendAndInstall(); code != kSuccess) return sent.undo(fail(voices.error(), code));
    }
    makeInstallNowFolders(drive.prefix, modelName, withVoices, contentFiles);
    return kSuccess;
}

InstalledList InstallTarget::getInstrumentVoiceData(const std::string& modelName) {
    return listPacks(voiceRootOf(modelName));
}
InstalledList InstallTarget::getInstrumentStyleData(const std::string&) {
    return listPacks(layout::kStyle.keyboardFolder, layout::kStyle.extensions);
}
InstalledList InstallTarget::getInstrumentMultiPadData(const std::string&) {
    return listPacks(layout::kMultiPad.keyboardFolder, layout::kMultiPad.extensions);
}
InstalledList InstallTarget::getInstrumentSongData(const std::string&) {
    return listPacks(layout::kSong.keyboardFolder, layout::kSong.extensions);
}

ResultCode InstallTarget::executeDefrag(std::string defragRootPath, const VoicePackList& voicePacks,
                                        const std::string& modelName, const std::string& tempPath) {
    cancelRequested = false;
    failureReason_.clear();
    return logged("defragmentation", defrag(defragRootPath, voicePacks, modelName, tempPath));
}

ResultCode InstallTarget::defrag(const std::string& defragRootPath, const VoicePackList& voicePacks,
                                 const std::string& modelName, const std::string& tempPath) {
    removeLeftovers();
    std::vector<PackSource> sources;
    for (const auto& [packName, dataPath] : voicePacks) {
        addPackSource(sources, packName, filesIn(fs::path(defragRootPath) / dataPath, layout::kUvfExtension));
    }
    const Drive drive = expansionDrive();
    if (drive.code != kSuccess) return fail("the keyboard's expansion drive cannot be found", drive.code);
    StagingFolder staging(tempPath);
    if (staging.path().empty()) return fail("no folder can be made in the temporary folder \"" + tempPath + "\"");
    SendProgress progress(progress_);
    VoiceInstall voices(progress, drive.prefix, drive.prefix + layout::kSystemFolder, modelName,
                        staging.path());
    if (ResultCode code = voices.prepare(sources, waveFolderOf(defragRootPath), true); code != kSuccess) {
        return fail(voices.error(), code);
    }
    if (cancelRequested) return kCancelled;
    if (ResultCode code = voices.sendAndInstall(); code != kSuccess) return fail(voices.error(), code);
    // The rebuilt memory holds only what this program put there: the marker says so, as after
    // an install, also when the marker pack itself had no voice to carry.
    makeVoiceInstallNowFolder(drive.prefix, modelName);
    return kSuccess;
}

std::string InstallTarget::getWaveRomCache(const std::string& tempPath, const std::string& driveName) {
    if (driveName.empty() || tempPath.empty()) return {};
    const std::string keyboardPath =
        driveName + layout::kVoiceInfoFolder + "/" + layout::kWaveRomCacheFileName;
    const fs::path local = fs::path(tempPath) / layout::kWaveRomCacheFileName;
    if (InstFileCtrLib::receiveFile(keyboardPath.c_str(), local.c_str()) != result::kSuccess) return {};
    return local.string();
}

void InstallTarget::cancelSend() {
    cancelRequested = true;
    InstFileCtrLib::cancel();
}

}  // namespace Application
