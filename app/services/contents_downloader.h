#pragma once

// Fetching content into local folders: the archives of one catalogue item, unpacked under a
// destination folder (ContentsDownloader), and one URL into one file (FileDownloader).
//
// Archives are streamed to a temporary file and unpacked from it on a worker, entry by entry,
// so neither the whole archive nor a whole entry is held in memory and the UI loop never waits
// for the disk. Entry names are outside input: an archive with a name that would leave the
// destination, or one that declares more than the size limit or the free space, is refused
// before anything is written; an entry that inflates to more than it declared fails the archive.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/keywords.h"
#include "app/services/cancellation.h"
#include "app/services/content_api.h"
#include "app/services/http_client.h"
#include "app/services/task.h"

namespace app::services {

// Counts each archive that landed (the installing dialog's progress).
class DownloadCounter {
public:
    virtual ~DownloadCounter() = default;
    virtual void countUp() = 0;
};

// Whether `id` may become a local folder name and one URL path segment: not empty, not "." or
// "..", and without "/", "\" or NUL.
bool isSafeProductId(std::string_view id);

// Unpacks the zip archive at `archivePath` under `dest` (which exists): each file entry at
// dest + "/" + its name, the part of the name up to its first "/" replaced by `productId` + "/"
// (removed with `eraseRootDir`); a name without "/" is kept. Directory, link and special entries
// are skipped; an entry made on UNIX without file-type bits is a plain file. False when the
// archive cannot be read, a name is absolute or holds "..", "\" or a drive, the declared total is
// above `sizeLimit` or the free space (all checked before writing), an entry inflates to more
// than its declared size or the rest of those limits (writing stops there), or an entry cannot be
// read or written. A failure removes the files and folders this call made, and the file it was
// writing. Blocking: run it on a worker.
bool unpackArchive(const std::string& archivePath, const std::string& dest,
                   const std::string& productId, bool eraseRootDir, std::int64_t sizeLimit);

class ContentsDownloader {
public:
    // `counter` (may be null) counts each archive that landed.
    explicit ContentsDownloader(std::shared_ptr<DownloadCounter> counter = nullptr,
                                ContentApiSettings settings = ContentApiSettings::read());

    // The item's UVF archive, then (unless `onlyUvf`) its wave archive. True when every archive
    // fetched landed and the token was not cancelled.
    Task<bool> fetchVoice(std::string productId, std::string dest, CancellationToken token,
                          bool eraseRootDir = false, bool onlyUvf = false) const;
    Task<bool> fetchStyle(std::string productId, std::string dest, CancellationToken token) const;
    Task<bool> fetchMultiPad(std::string productId, std::string dest,
                             CancellationToken token) const;
    Task<bool> fetchSong(std::string productId, std::string dest, CancellationToken token) const;

    // Downloads the archive at `url` (none: false) and unpacks it under `dest`.
    Task<bool> downloadAndUnzip(std::optional<std::string> url, std::string dest,
                                std::string productId, CancellationToken token,
                                bool eraseRootDir = false) const;

    // The keyword vocabularies, each on a client of its own; failures pass to the caller.
    Task<model::Keywords> fetchStyleRegions() const;
    Task<model::VoiceKeywords> fetchVoiceRegions() const;
    Task<model::MultiPadKeywords> fetchMultiPadRegions() const;
    Task<model::SongKeywords> fetchSongRegions() const;

private:
    // The download endpoint's archive URLs under `keys` (none for an absent or null key); none
    // as a whole when the request fails. A reply that is not an object, or a URL that is not
    // text, fails with BadReply.
    Task<std::optional<std::vector<std::optional<std::string>>>> archiveUrls(
        std::string productId, std::vector<std::string> keys, CancellationToken token) const;
    Task<bool> fetchOne(std::string productId, std::string dest, CancellationToken token,
                        std::string key) const;

    ContentApiSettings settings_;
    HttpClient client_;
    std::shared_ptr<DownloadCounter> counter_;
};

class FileDownloader {
public:
    explicit FileDownloader(ContentApiSettings settings = ContentApiSettings::read());

    // Streams `url` into `filePath` through a temporary file beside it, which replaces the file
    // only when the status is exactly 200 and the whole body arrived. True exactly then; any
    // failure, or another status, leaves an existing file untouched and gives false.
    Task<bool> downloadFile(std::string url, std::string filePath) const;

    // The application's cache folder; none when the platform gives none.
    static std::optional<std::string> getCachePath();

private:
    HttpClient client_;
};

}  // namespace app::services
