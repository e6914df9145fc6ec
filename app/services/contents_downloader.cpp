#include "app/services/contents_downloader.h"

#include <zip.h>

#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "app/services/keywords_client.h"

namespace app::services {
namespace fs = std::filesystem;

bool isSafeProductId(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    return id.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

namespace {

constexpr std::size_t kCopyBufferSize = 1024 * 1024;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Whether the entry is a plain file. Directory entries end in "/"; archives made on UNIX
// systems also mark folders, links and other special entries in their mode's type bits. Many
// writers leave those bits empty for plain files (permissions only, such as 0600).
bool isPlainFile(zip_t* archive, zip_uint64_t index, const char* name) {
    const std::string_view text(name);
    if (text.empty() || text.back() == '/') return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        const auto type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
        if (type != 0 && type != S_IFREG) return false;
    }
    return true;
}

// The entry's place relative to the destination, by the placement rule; none when the name is
// not a safe relative path.
std::optional<fs::path> placedPath(std::string_view name, const std::string& productId,
                                   bool eraseRootDir) {
    const bool drive =
        name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    if (name.empty() || name.front() == '/' || drive || name.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    // ".." is refused in the name as given, also in the part the placement replaces.
    for (std::size_t start = 0; start <= name.size();) {
        const auto end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return std::nullopt;
        start = end + 1;
    }
    std::string placed(name);
    if (const auto slash = name.find('/'); slash != std::string_view::npos) {
        placed =
            (eraseRootDir ? std::string() : productId + "/") + std::string(name.substr(slash + 1));
    }
    fs::path path;
    std::size_t start = 0;
    while (start <= placed.size()) {
        const auto end = std::min(placed.find('/', start), placed.size());
        const std::string_view part(placed.data() + start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") path /= std::string(part);
        start = end + 1;
    }
    if (path.empty()) return std::nullopt;
    return path;
}

// The files and folders one unpacking made, removed again when it fails to write.
class Undo {
public:
    void madeFolder(fs::path path) { folders_.push_back(std::move(path)); }
    void madeFile(fs::path path) { files_.push_back(std::move(path)); }
    void run() {
        std::error_code ignored;
        for (const auto& file : files_) fs::remove(file, ignored);
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) fs::remove(*it, ignored);
    }

private:
    std::vector<fs::path> folders_;
    std::vector<fs::path> files_;
};

// Makes the missing folders from `root` down to `folder`, recording each one made.
bool makeFolders(const fs::path& root, const fs::path& relative, Undo& undo) {
    fs::path folder = root;
    for (const auto& part : relative) {
        folder /= part;
        std::error_code error;
        if (fs::is_directory(fs::symlink_status(folder, error))) continue;
        if (!fs::create_directory(folder, error) || error) return false;
        undo.madeFolder(folder);
    }
    return true;
}

// Writes the entry to `target` and gives the bytes written. An entry that inflates to more than
// `maxBytes` fails: the headers' sizes, which the limits were checked against, are outside input
// too. Any failure removes the target, which would otherwise be left half-written.
std::optional<std::uint64_t> writeEntry(zip_t* archive, zip_uint64_t index, const fs::path& target,
                                        std::uint64_t maxBytes, Undo& undo,
                                        std::vector<char>& buffer) {
    std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry) return std::nullopt;
    std::error_code error;
    const bool existed = fs::exists(fs::symlink_status(target, error));
    // A link already at the target would send the bytes elsewhere.
    if (existed && !fs::is_regular_file(fs::symlink_status(target, error))) return std::nullopt;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(target.c_str(), "wb"));
    if (!file) return std::nullopt;
    // The buffer is already large: stdio's own would only add a copy.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    if (!existed) undo.madeFile(target);
    const auto fail = [&]() -> std::optional<std::uint64_t> {
        file.reset();
        std::error_code ignored;
        fs::remove(target, ignored);
        return std::nullopt;
    };
    std::uint64_t written = 0;
    for (;;) {
        // One byte past the most is asked for, so that an entry running over it is seen.
        const auto wanted = std::min<std::uint64_t>(buffer.size(), maxBytes - written + 1);
        const zip_int64_t read = zip_fread(entry.get(), buffer.data(), wanted);
        if (read < 0) return fail();
        if (read == 0) break;
        written += static_cast<std::uint64_t>(read);
        if (written > maxBytes) return fail();
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(read), file.get()) !=
            static_cast<std::size_t>(read)) {
            return fail();
        }
    }
    if (std::fclose(file.release()) != 0) return fail();
    return written;
}

}  // namespace

bool unpackArchive(const std::string& archivePath, const std::string& dest,
                   const std::string& productId, bool eraseRootDir, std::int64_t sizeLimit) {
    if (!isSafeProductId(productId)) return false;
    int openError = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(archivePath.c_str(), ZIP_RDONLY, &openError));
    if (!archive) return false;
    std::error_code error;
    const fs::path root = fs::canonical(dest, error);
    if (error) return false;

    // Every name and the declared total are checked before anything is written.
    struct Planned {
        zip_uint64_t index;
        fs::path relative;
        std::uint64_t declared;
    };
    std::vector<Planned> plan;
    std::uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            return false;
        }
        if (!isPlainFile(archive.get(), index, stat.name)) continue;
        auto relative = placedPath(stat.name, productId, eraseRootDir);
        if (!relative) return false;
        const bool sized = stat.valid & ZIP_STAT_SIZE;
        if (sized && __builtin_add_overflow(total, stat.size, &total)) return false;
        plan.push_back({index, std::move(*relative),
                        sized ? stat.size : std::numeric_limits<std::uint64_t>::max()});
    }
    const auto limit = static_cast<std::uint64_t>(std::max<std::int64_t>(sizeLimit, 0));
    if (total > limit) return false;
    const auto space = fs::space(root, error);
    if (error || total > space.available) return false;

    // What may still be written: each entry stops at its declared size and at this.
    std::uint64_t allowance = std::min<std::uint64_t>(limit, space.available);
    Undo undo;
    std::vector<char> buffer(kCopyBufferSize);
    for (const auto& [index, relative, declared] : plan) {
        const fs::path target = root / relative;
        const bool placed = makeFolders(root, relative.parent_path(), undo);
        // A link inside the destination must not lead the entry out of it.
        const fs::path folder = placed ? fs::canonical(target.parent_path(), error) : fs::path();
        const auto [rootEnd, folderPos] =
            std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
        std::optional<std::uint64_t> written;
        if (placed && !error && rootEnd == root.end()) {
            written = writeEntry(archive.get(), index, folder / target.filename(),
                                 std::min(declared, allowance), undo, buffer);
        }
        if (!written) {
            undo.run();
            return false;
        }
        allowance -= *written;
    }
    return true;
}

ContentsDownloader::ContentsDownloader(std::shared_ptr<DownloadCounter> counter,
                                       ContentApiSettings settings)
    : settings_(std::move(settings)),
      client_(settings_.httpOptions(StatusRule::exactly200, kContentServerTimeout)),
      counter_(std::move(counter)) {}

Task<std::optional<std::vector<std::optional<std::string>>>> ContentsDownloader::archiveUrls(
    std::string productId, std::vector<std::string> keys, CancellationToken token) const {
    // The id becomes a folder name and a path segment: only one safe segment is sent.
    if (!isSafeProductId(productId)) co_return std::nullopt;
    const std::string url =
        contentApiUrl(settings_.apiBaseUrl, "/download/" + encodePathSegment(productId));
    model::Json answer;
    try {
        auto request = client_.getJson(url, token);
        answer = co_await request;
    } catch (const HttpError&) {
        co_return std::nullopt;
    } catch (const Cancelled&) {
        co_return std::nullopt;
    }
    if (!answer.is_object()) throw BadReply("the download answer is not a JSON object");
    std::vector<std::optional<std::string>> urls;
    for (const auto& key : keys) {
        const auto it = answer.find(key);
        if (it == answer.end() || it->is_null()) {
            urls.emplace_back();
        } else if (it->is_string()) {
            urls.emplace_back(it->get<std::string>());
        } else {
            throw BadReply("the download answer's " + key + " is not text");
        }
    }
    co_return urls;
}

Task<bool> ContentsDownloader::fetchVoice(std::string productId, std::string dest,
                                          CancellationToken token, bool eraseRootDir,
                                          bool onlyUvf) const {
    auto request = archiveUrls(productId, {"uvf_downloadurl", "wave_downloadurl"}, token);
    const auto urls = co_await request;
    if (!urls) co_return false;
    auto uvf = downloadAndUnzip((*urls)[0], dest, productId, token, eraseRootDir);
    const bool uvfLanded = co_await uvf;
    if (!uvfLanded || onlyUvf) co_return uvfLanded;
    auto wave = downloadAndUnzip((*urls)[1], dest, productId, token, eraseRootDir);
    co_return co_await wave;
}

Task<bool> ContentsDownloader::fetchOne(std::string productId, std::string dest,
                                        CancellationToken token, std::string key) const {
    auto request = archiveUrls(productId, {key}, token);
    const auto urls = co_await request;
    if (!urls) co_return false;
    auto archive = downloadAndUnzip((*urls)[0], dest, productId, token);
    co_return co_await archive;
}

Task<bool> ContentsDownloader::fetchStyle(std::string productId, std::string dest,
                                          CancellationToken token) const {
    return fetchOne(std::move(productId), std::move(dest), std::move(token), "style_downloadurl");
}
Task<bool> ContentsDownloader::fetchMultiPad(std::string productId, std::string dest,
                                             CancellationToken token) const {
    return fetchOne(std::move(productId), std::move(dest), std::move(token),
                    "multipad_downloadurl");
}
Task<bool> ContentsDownloader::fetchSong(std::string productId, std::string dest,
                                         CancellationToken token) const {
    return fetchOne(std::move(productId), std::move(dest), std::move(token), "song_downloadurl");
}

Task<bool> ContentsDownloader::downloadAndUnzip(std::optional<std::string> url, std::string dest,
                                                std::string productId, CancellationToken token,
                                                bool eraseRootDir) const {
    if (!url || !isSafeProductId(productId)) co_return false;
    // The archive waits in a folder of its own, removed with it whatever happens.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/crateloom-archive-XXXXXX"));
    if (!scratch.isValid()) co_return false;
    const std::string archivePath = scratch.filePath(QStringLiteral("archive.zip")).toStdString();
    try {
        auto download = client_.download(*url, archivePath, token);
        co_await download;
    } catch (const HttpError&) {
        co_return false;
    } catch (const Cancelled&) {
        co_return false;
    }
    std::error_code error;
    if (fs::file_size(archivePath, error) == 0 || error) co_return false;
    if (!QDir().mkpath(QString::fromStdString(dest))) co_return false;
    const std::int64_t limit = settings_.unpackSizeLimit;
    // The archive is deleted on the worker too: unlinking a large file can take a while.
    auto work = [archivePath, dest, productId, eraseRootDir, limit] {
        const bool unpacked = unpackArchive(archivePath, dest, productId, eraseRootDir, limit);
        std::error_code ignored;
        fs::remove(archivePath, ignored);
        return unpacked;
    };
    auto unpacking = runOnWorker(work);
    const bool unpacked = co_await unpacking;
    if (!unpacked || token.isCancelled()) co_return false;
    if (counter_) counter_->countUp();
    co_return true;
}

Task<model::Keywords> ContentsDownloader::fetchStyleRegions() const {
    return KeywordsClient::forContentApi().getCurrentKeywords();
}
Task<model::VoiceKeywords> ContentsDownloader::fetchVoiceRegions() const {
    return KeywordsClient::forContentApi().getCurrentVoiceKeywords();
}
Task<model::MultiPadKeywords> ContentsDownloader::fetchMultiPadRegions() const {
    return KeywordsClient::forContentApi().getCurrentMultiPadKeywords();
}
Task<model::SongKeywords> ContentsDownloader::fetchSongRegions() const {
    return KeywordsClient::forContentApi().getCurrentSongKeywords();
}

FileDownloader::FileDownloader(ContentApiSettings settings)
    : client_(settings.httpOptions(StatusRule::exactly200, kContentServerTimeout)) {}

Task<bool> FileDownloader::downloadFile(std::string url, std::string filePath) const {
    try {
        auto download = client_.download(url, filePath);
        const int status = co_await download;
        co_return status == 200;
    } catch (const HttpError&) {
        co_return false;
    }
}

std::optional<std::string> FileDownloader::getCachePath() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

}  // namespace app::services
