#pragma once

// The user's music as the local music pages ask for it: the audio files in the music folder
// (QStandardPaths::MusicLocation, read at each query) with their tags read by TagLib, grouped
// into artists, albums and genres, their artwork, and the resolver that makes a song readable
// by path. The metadata reader of a picked file is here too. Scans run on a worker; every
// query scans again, so a page that asks again sees the folder as it is now.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/task.h"

namespace app::services {

struct MusicSong {
    std::int64_t id = 0;
    std::string title;  // the title tag, else the file's name without its extension
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> genre;
    std::optional<std::string> uri;  // "file://..." of the file
    std::string fileExtension;       // "mp3", without the dot
    std::string displayName;         // the file's name with its extension
    bool operator==(const MusicSong&) const = default;
};

struct MusicArtist {
    std::int64_t id = 0;
    std::string artist;
    std::optional<int> numberOfTracks;
    std::optional<int> numberOfAlbums;
    bool operator==(const MusicArtist&) const = default;
};

struct MusicAlbum {
    std::int64_t id = 0;
    std::string album;
    std::optional<std::string> artist;
    bool operator==(const MusicAlbum&) const = default;
};

struct MusicGenre {
    std::int64_t id = 0;
    std::string genre;
    int numberOfSongs = 0;
    bool operator==(const MusicGenre&) const = default;
};

enum class ArtworkKind { song, album, artist, genre };
enum class SongFilter { album, artist };

// A song made readable by path. `temporary` when it is a copy its user deletes; the music
// folder's own files are never copies and must never be deleted.
struct ResolvedSong {
    std::string path;
    bool temporary = false;
};

class MusicLibrary {
public:
    virtual ~MusicLibrary() = default;

    virtual Task<bool> permissionsStatus() = 0;
    virtual Task<bool> permissionsRequest() = 0;
    // Every song, artist, album and genre, sorted by its name ignoring case.
    virtual Task<std::vector<MusicSong>> querySongs() = 0;
    virtual Task<std::vector<MusicArtist>> queryArtists() = 0;
    virtual Task<std::vector<MusicAlbum>> queryAlbums() = 0;
    virtual Task<std::vector<MusicGenre>> queryGenres() = 0;
    // The songs whose album or artist is exactly `name`.
    virtual Task<std::vector<MusicSong>> queryAudiosFrom(SongFilter filter, std::string name) = 0;
    // A JPEG of at most 200 x 200 at quality 50, or none when the record has no picture.
    virtual Task<std::optional<QByteArray>> queryArtwork(ArtworkKind kind, std::int64_t id) = 0;
    // The readable path of the song at `uri`, or none.
    virtual Task<std::optional<ResolvedSong>> resolve(std::string uri, std::string fileExtension) = 0;
};

// The library over a folder's audio files, read with TagLib. Without a folder it reads the
// user's music folder at each query.
class TagLibMusicLibrary : public MusicLibrary {
public:
    explicit TagLibMusicLibrary(std::optional<QString> folder = std::nullopt) : folder_(std::move(folder)) {}

    // The folder can be read.
    Task<bool> permissionsStatus() override;
    Task<bool> permissionsRequest() override;
    Task<std::vector<MusicSong>> querySongs() override;
    Task<std::vector<MusicArtist>> queryArtists() override;
    Task<std::vector<MusicAlbum>> queryAlbums() override;
    Task<std::vector<MusicGenre>> queryGenres() override;
    Task<std::vector<MusicSong>> queryAudiosFrom(SongFilter filter, std::string name) override;
    Task<std::optional<QByteArray>> queryArtwork(ArtworkKind kind, std::int64_t id) override;
    // A file of the folder: its own path (not a copy).
    Task<std::optional<ResolvedSong>> resolve(std::string uri, std::string fileExtension) override;

    QString folder() const;

private:
    std::optional<QString> folder_;
};

// The process's library (a TagLibMusicLibrary over the music folder unless one is set).
MusicLibrary& musicLibrary();
void setMusicLibrary(std::shared_ptr<MusicLibrary> library);

// What the pick reads of a file: its track name and its artists (each absent when the file has
// none). A file TagLib cannot read has neither.
struct SongMetadata {
    std::optional<std::string> trackName;
    std::optional<std::vector<std::string>> trackArtistNames;
};
SongMetadata readSongMetadata(const std::string& path);
Task<SongMetadata> readSongMetadataAsync(std::string path);

}  // namespace app::services
