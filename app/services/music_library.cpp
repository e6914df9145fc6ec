/*
 * Reads the tags of the audio files under a music folder and builds the song, artist, album and
 * genre lists from them. scan() is the common base: the list queries and queryArtwork() run it on
 * a worker and then filter or group its title-sorted result. Record ids are hashes made by idOf(),
 * so belongsTo() can match an id from an earlier query by computing it again, with no table kept.
 * resolve() and the metadata reader work on a single file without a scan. The one piece of shared
 * state is the library pointer behind musicLibrary() and setMusicLibrary().
 */
#include "app/services/music_library.h"

#include <attachedpictureframe.h>
#include <fileref.h>
#include <flacfile.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <tag.h>
#include <tpropertymap.h>
#include <wavfile.h>

#include <QBuffer>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <map>
#include <set>

namespace app::services {
namespace {

// The audio files the library lists, by extension in lower case.
const std::set<QString> kAudioExtensions = {"mp3", "m4a", "aac", "flac", "ogg", "oga", "opus", "wav", "aif", "aiff", "wma"};

// Ids are stable across scans and runs: a 63-bit FNV-1a of the record's key.
std::int64_t idOf(const std::string& kind, const std::string& key) {
    std::uint64_t hash = 14695981039346656037ull;
    // The kind goes in front so that equal names of different kinds get different ids: an artist
    // and an album both called "Blue" hash "artist\nBlue" and "album\nBlue".
    for (const char c : kind + '\n' + key) {
        // The cast matters for UTF-8 bytes from 0x80 up: where char is signed, 0xC3 would widen to
        // a negative number and flip the upper 56 bits as well.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // Dropping the lowest bit clears the sign bit, so an id is never negative.
    return static_cast<std::int64_t>(hash >> 1);
}

// A tag of nothing but white space counts as absent, which lets callers fall back or skip the
// song. The result is UTF-8 without white space at either end.
std::optional<std::string> text(const TagLib::String& value) {
    const std::string utf8 = value.stripWhiteSpace().to8Bit(true);
    if (utf8.empty()) return std::nullopt;
    return utf8;
}

// Keeps the plain path beside the song, which itself carries only a URI; the sort and the artwork
// search need it.
struct ScannedSong {
    MusicSong song;
    std::string path;
};

// Values from the file name are set first, and tags then replace them where present, so a file
// TagLib cannot read is still listed. The id depends on the path alone: editing tags keeps it,
// while moving or renaming the file changes it.
ScannedSong readSong(const QFileInfo& file) {
    ScannedSong scanned;
    scanned.path = file.absoluteFilePath().toStdString();
    MusicSong& song = scanned.song;
    song.id = idOf("song", scanned.path);
    song.uri = QUrl::fromLocalFile(file.absoluteFilePath()).toString().toStdString();
    // Kept in the file's own case, "MP3" for "A.MP3", because resolve() compares it exactly.
    song.fileExtension = file.suffix().toStdString();
    song.displayName = file.fileName().toStdString();
    song.title = file.completeBaseName().toStdString();
    // The false skips the audio properties such as length and bit rate, which are not used here.
    const TagLib::FileRef ref(QFile::encodeName(file.absoluteFilePath()).constData(), false);
    if (!ref.isNull() && ref.tag()) {
        const TagLib::Tag& tag = *ref.tag();
        if (auto title = text(tag.title())) song.title = *title;
        song.artist = text(tag.artist());
        song.album = text(tag.album());
        song.genre = text(tag.genre());
    }
    return scanned;
}

// Names that differ only in case are ordered by their bytes, "ABBA" before "Abba", so two
// different names never compare as equal and the order is the same each time.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    const int order = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

std::vector<ScannedSong> scan(const QString& folder) {
    std::vector<ScannedSong> songs;
    if (folder.isEmpty()) return songs;
    QDirIterator files(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        // The suffix is lowered for this test only, so "A.MP3" is listed too.
        if (kAudioExtensions.count(file.suffix().toLower())) songs.push_back(readSong(file));
    }
    std::sort(songs.begin(), songs.end(), [](const ScannedSong& a, const ScannedSong& b) {
        // Songs with the same title are ordered by path, which keeps their order independent of
        // how the directory is walked.
        return a.song.title != b.song.title ? lessIgnoringCase(a.song.title, b.song.title) : a.path < b.path;
    });
    return songs;
}

std::vector<MusicSong> songsOf(const std::vector<ScannedSong>& scanned) {
    std::vector<MusicSong> songs;
    for (const auto& entry : scanned) songs.push_back(entry.song);
    return songs;
}

// The first picture a file holds: ID3v2 (MP3, WAV), MP4 cover art, FLAC pictures.
std::optional<QByteArray> embeddedPicture(const std::string& path) {
    const TagLib::FileRef ref(path.c_str(), false);
    if (ref.isNull()) return std::nullopt;
    const auto fromId3 = [](TagLib::ID3v2::Tag* tag) -> std::optional<QByteArray> {
        if (!tag) return std::nullopt;
        const auto frames = tag->frameListMap()["APIC"];
        if (frames.isEmpty()) return std::nullopt;
        const auto* frame = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frames.front());
        if (!frame) return std::nullopt;
        // Copies the bytes, since the frame belongs to the file object and goes when `ref` does.
        // The first APIC frame is taken whatever picture type it states.
        return QByteArray(frame->picture().data(), static_cast<int>(frame->picture().size()));
    };
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file())) return fromId3(mpeg->ID3v2Tag());
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file())) return fromId3(wav->ID3v2Tag());
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(ref.file())) {
        const auto pictures = flac->pictureList();
        if (pictures.isEmpty()) return std::nullopt;
        const auto data = pictures.front()->data();
        return QByteArray(data.data(), static_cast<int>(data.size()));
    }
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(ref.file())) {
        // tag() is tested first because it may be null, and an absent "covr" item means no cover.
        if (!mp4->tag() || !mp4->tag()->contains("covr")) return std::nullopt;
        const auto covers = mp4->tag()->item("covr").toCoverArtList();
        if (covers.isEmpty()) return std::nullopt;
        const auto data = covers.front().data();
        return QByteArray(data.data(), static_cast<int>(data.size()));
    }
    // Files of the other listed types, such as Ogg or AIFF, end here without a picture.
    return std::nullopt;
}

// The picture as a JPEG of at most 200 x 200 at quality 50; none when it is not an image.
std::optional<QByteArray> thumbnail(const QByteArray& picture) {
    QImage image;
    if (!image.loadFromData(picture)) return std::nullopt;
    // The longer side becomes 200 and the shape is kept: 1000 x 500 gives 200 x 100. Smaller
    // pictures are enlarged the same way, 100 x 50 also giving 200 x 100.
    image = image.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 50)) return std::nullopt;
    return jpeg;
}

// Whether the song belongs to the record of that kind and id.
bool belongsTo(const MusicSong& song, ArtworkKind kind, std::int64_t id) {
    // The kind strings and keys must stay the same as in the queries that hand out the ids, or no
    // record would be found. A song without the tag belongs to no record of that kind.
    switch (kind) {
    case ArtworkKind::song:
        return song.id == id;
    case ArtworkKind::album:
        return song.album && idOf("album", *song.album) == id;
    case ArtworkKind::artist:
        return song.artist && idOf("artist", *song.artist) == id;
    case ArtworkKind::genre:
        return song.genre && idOf("genre", *song.genre) == id;
    }
    return false;
}

}  // namespace

QString TagLibMusicLibrary::folder() const {
    return folder_.value_or(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
}

Task<bool> TagLibMusicLibrary::permissionsStatus() {
    const QFileInfo info(folder());
    co_return info.isDir() && info.isReadable();
}

// Shows no prompt: the answer is the same directory check as permissionsStatus().
Task<bool> TagLibMusicLibrary::permissionsRequest() {
    auto status = permissionsStatus();
    co_return co_await status;
}

Task<std::vector<MusicSong>> TagLibMusicLibrary::querySongs() {
    // Taken before the work starts, so the worker's lambda holds its own copy and never touches
    // this object, which setMusicLibrary() may replace meanwhile.
    const QString root = folder();
    return runOnWorker([root] { return songsOf(scan(root)); });
}

Task<std::vector<MusicArtist>> TagLibMusicLibrary::queryArtists() {
    const QString root = folder();
    return runOnWorker([root] {
        // Per artist, the number of songs and the set of distinct album names. Three songs with
        // the albums A, A and none give 3 tracks and 1 album. Names are grouped exactly, so "ABBA"
        // and "Abba" are two artists.
        std::map<std::string, std::pair<int, std::set<std::string>>> byArtist;
        for (const auto& entry : scan(root)) {
            if (!entry.song.artist) continue;
            auto& [tracks, albums] = byArtist[*entry.song.artist];
            ++tracks;
            if (entry.song.album) albums.insert(*entry.song.album);
        }
        std::vector<MusicArtist> artists;
        for (const auto& [name, counts] : byArtist) {
            artists.push_back({idOf("artist", name), name, counts.first, static_cast<int>(counts.second.size())});
        }
        // The map is ordered by bytes, which puts "Zed" before "abba"; the lists promise an order
        // that ignores case.
        std::sort(artists.begin(), artists.end(),
                  [](const MusicArtist& a, const MusicArtist& b) { return lessIgnoringCase(a.artist, b.artist); });
        return artists;
    });
}

Task<std::vector<MusicAlbum>> TagLibMusicLibrary::queryAlbums() {
    const QString root = folder();
    return runOnWorker([root] {
        std::map<std::string, std::optional<std::string>> byAlbum;
        for (const auto& entry : scan(root)) {
            if (!entry.song.album) continue;
            auto& artist = byAlbum[*entry.song.album];
            // The album takes the artist of its first song, in title order, that has one. Albums
            // are keyed by title alone, so equal titles share one record.
            if (!artist) artist = entry.song.artist;
        }
        std::vector<MusicAlbum> albums;
        for (const auto& [title, artist] : byAlbum) albums.push_back({idOf("album", title), title, artist});
        std::sort(albums.begin(), albums.end(),
                  [](const MusicAlbum& a, const MusicAlbum& b) { return lessIgnoringCase(a.album, b.album); });
        return albums;
    });
}

Task<std::vector<MusicGenre>> TagLibMusicLibrary::queryGenres() {
    const QString root = folder();
    return runOnWorker([root] {
        std::map<std::string, int> byGenre;
        for (const auto& entry : scan(root)) {
            // The whole tag text is the key, so a song counts towards one genre at most.
            if (entry.song.genre) ++byGenre[*entry.song.genre];
        }
        std::vector<MusicGenre> genres;
        for (const auto& [name, count] : byGenre) genres.push_back({idOf("genre", name), name, count});
        std::sort(genres.begin(), genres.end(),
                  [](const MusicGenre& a, const MusicGenre& b) { return lessIgnoringCase(a.genre, b.genre); });
        return genres;
    });
}

Task<std::vector<MusicSong>> TagLibMusicLibrary::queryAudiosFrom(SongFilter filter, std::string name) {
    const QString root = folder();
    return runOnWorker([root, filter, name] {
        std::vector<MusicSong> songs;
        for (const auto& entry : scan(root)) {
            // `name` is compared with the trimmed tag text, the form in which queryArtists() and
            // queryAlbums() return it. Matches keep the title order of scan().
            const auto& field = filter == SongFilter::album ? entry.song.album : entry.song.artist;
            if (field && *field == name) songs.push_back(entry.song);
        }
        return songs;
    });
}

Task<std::optional<QByteArray>> TagLibMusicLibrary::queryArtwork(ArtworkKind kind, std::int64_t id) {
    const QString root = folder();
    return runOnWorker([root, kind, id]() -> std::optional<QByteArray> {
        for (const auto& entry : scan(root)) {
            if (!belongsTo(entry.song, kind, id)) continue;
            // A matching song without a picture is passed over, so an album shows the cover of its
            // first song that has one. The first picture found settles the answer, even if
            // thumbnail() cannot decode it.
            if (const auto picture = embeddedPicture(entry.path)) return thumbnail(*picture);
        }
        return std::nullopt;
    });
}

Task<std::optional<ResolvedSong>> TagLibMusicLibrary::resolve(std::string uri, std::string fileExtension) {
    const QUrl url(QString::fromStdString(uri));
    const QFileInfo file(url.toLocalFile());
    // Only a readable file of the music folder with the extension its record gave.
    const QString root = QFileInfo(folder()).canonicalFilePath();
    // Canonical paths have links and ".." resolved, so a link in the folder that points outside it
    // is refused. The path is empty when the file does not exist.
    const QString path = file.canonicalFilePath();
    // The slash after the root keeps out sibling folders: with the root "/home/u/Music",
    // "/home/u/Music2/a.mp3" does not pass.
    if (!url.isLocalFile() || path.isEmpty() || root.isEmpty() || !file.isReadable() ||
        !path.startsWith(root + "/") || file.suffix() != QString::fromStdString(fileExtension)) {
        co_return std::nullopt;
    }
    co_return ResolvedSong{path.toStdString(), false};
}

namespace {
std::shared_ptr<MusicLibrary>& libraryInstance() {
    static std::shared_ptr<MusicLibrary> instance;
    return instance;
}
}  // namespace

// The reference is good until setMusicLibrary() replaces the library, unless someone else also
// owns it. After a null library is set, the next call makes a new default one.
MusicLibrary& musicLibrary() {
    auto& instance = libraryInstance();
    if (!instance) instance = std::make_shared<TagLibMusicLibrary>();
    return *instance;
}

void setMusicLibrary(std::shared_ptr<MusicLibrary> library) { libraryInstance() = std::move(library); }

// Unlike readSong(), this does not fall back to the file name: a missing title stays absent.
SongMetadata readSongMetadata(const std::string& path) {
    SongMetadata metadata;
    const TagLib::FileRef ref(path.c_str(), false);
    if (ref.isNull() || !ref.file()) return metadata;
    const TagLib::PropertyMap properties = ref.file()->properties();
    // Several title values are joined into one, "One" and "Two" giving "One Two".
    if (properties.contains("TITLE")) metadata.trackName = text(properties["TITLE"].toString(" "));
    if (properties.contains("ARTIST")) {
        std::vector<std::string> artists;
        for (const auto& artist : properties["ARTIST"]) {
            if (auto name = text(artist)) artists.push_back(*name);
        }
        // Artists stay separate and blank ones are dropped. If none is left the field stays
        // absent, so a list that is present is never empty.
        if (!artists.empty()) metadata.trackArtistNames = std::move(artists);
    }
    return metadata;
}

Task<SongMetadata> readSongMetadataAsync(std::string path) {
    // The lambda holds its own copy of the path, so the caller's string need not outlive the call.
    return runOnWorker([path] { return readSongMetadata(path); });
}

}  // namespace app::services
