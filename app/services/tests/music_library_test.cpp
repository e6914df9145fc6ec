// The music library over a temporary music folder holding generated, tagged files.

#include "app/services/music_library.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include "app/services/testing/services_test.h"
#include "app/services/testing/tagged_music.h"

namespace app::services {
namespace {

using testing::SongTags;
using testing::writeTaggedSong;

// The library is built without a path and finds the platform's music folder itself. The tests
// reach the same folder through `music`, so whatever they write there is what the library lists.
class MusicLibraryTest : public testing::ServicesTest {
protected:
    MusicLibraryTest() : music(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)) {}

    // Five songs: two albums of one artist, one of another, a song without an artist, genres of
    // two spellings.
    void fillFolder() {
        // The colour gives this song an embedded picture. The other four pass none, and the
        // artwork test relies on that difference.
        ASSERT_FALSE(writeTaggedSong(music, "a1.wav", {"Morning", "Ana", "First", "Jazz", Qt::red}).isEmpty());
        ASSERT_FALSE(writeTaggedSong(music, "a2.wav", {"Noon", "Ana", "First", "Jazz", {}}).isEmpty());
        // The subfolder shows that the listing descends below the top folder, and the lower-case
        // genre gives "Jazz" a second spelling.
        ASSERT_FALSE(writeTaggedSong(music + "/sub", "a3.wav", {"Evening", "Ana", "Second", "jazz", {}}).isEmpty());
        ASSERT_FALSE(writeTaggedSong(music, "b1.wav", {"Bossa", "Bruno", "Rio", "Latin", {}}).isEmpty());
        // Empty tags must come back as absent values, and the upper-case extension must still
        // count as a music file.
        ASSERT_FALSE(writeTaggedSong(music, "untagged artist.WAV", {"Lonely", "", "", "", {}}).isEmpty());
        // A file that is not music. The listing must pass over it, and the metadata test reads it
        // as a file without tags.
        QFile notes(music + "/notes.txt");
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    }

    // Takes the task by value, so it stays alive while events are pumped. The check is an EXPECT
    // because the ASSERT macros return without a value and cannot be used in a function that
    // returns T.
    template <class T>
    T run(Task<T> task) {
        EXPECT_TRUE(engine::testing::waitUntil([&] { return task.isDone(); }));
        return task.result();
    }

    TagLibMusicLibrary library;
    QString music;
};

TEST_F(MusicLibraryTest, ListsTheFolderWithItsTagsAndCounts) {
    fillFolder();

    const auto songs = run(library.querySongs());
    std::vector<std::string> titles;
    for (const auto& song : songs) titles.push_back(song.title);
    // The order is by title, not by file name: b1.wav comes first as "Bossa", and a3.wav from the
    // subfolder comes before a1.wav.
    EXPECT_EQ(titles, (std::vector<std::string>{"Bossa", "Evening", "Lonely", "Morning", "Noon"}));
    const MusicSong& lonely = songs[2];
    EXPECT_FALSE(lonely.artist);
    EXPECT_EQ(lonely.displayName, "untagged artist.WAV");
    // The extension keeps the case of the file name, which matters to callers that hand it back to
    // resolve().
    EXPECT_EQ(lonely.fileExtension, "WAV");
    EXPECT_EQ(lonely.uri, QUrl::fromLocalFile(music + "/untagged artist.WAV").toString().toStdString());

    const auto artists = run(library.queryArtists());
    // "Lonely" has no artist and adds no nameless entry, so five songs give two artists.
    ASSERT_EQ(artists.size(), 2u);
    EXPECT_EQ(artists[0].artist, "Ana");
    // Ana's tracks are Morning, Noon and Evening. The first two share the album First and the
    // third is on Second, hence 3 tracks and 2 albums.
    EXPECT_EQ(artists[0].numberOfTracks, 3);
    EXPECT_EQ(artists[0].numberOfAlbums, 2);
    EXPECT_EQ(artists[1].artist, "Bruno");

    const auto albums = run(library.queryAlbums());
    ASSERT_EQ(albums.size(), 3u);
    EXPECT_EQ(albums[0].album, "First");
    EXPECT_EQ(albums[0].artist, "Ana");

    const auto genres = run(library.queryGenres());
    std::vector<std::pair<std::string, int>> counted;
    for (const auto& genre : genres) counted.emplace_back(genre.genre, genre.numberOfSongs);
    // Spellings are counted apart: Morning and Noon make "Jazz" 2, Evening makes "jazz" 1. The
    // order is not plain byte order, which would put "Latin" before "jazz". "Lonely" has no genre
    // and is not counted.
    EXPECT_EQ(counted, (std::vector<std::pair<std::string, int>>{{"Jazz", 2}, {"jazz", 1}, {"Latin", 1}}));
}

TEST_F(MusicLibraryTest, FiltersSongsByExactAlbumOrArtist) {
    fillFolder();
    struct Case {
        SongFilter filter;
        std::string name;
        std::vector<std::string> titles;
    };
    // Names are compared with their case, so "first" does not find the album First. A name that
    // matches nothing gives an empty list rather than an error, and matches come back in title
    // order.
    for (const Case& c : {Case{SongFilter::artist, "Ana", {"Evening", "Morning", "Noon"}},
                          Case{SongFilter::album, "First", {"Morning", "Noon"}},
                          Case{SongFilter::album, "first", {}},
                          Case{SongFilter::artist, "Nobody", {}}}) {
        std::vector<std::string> titles;
        for (const auto& song : run(library.queryAudiosFrom(c.filter, c.name))) titles.push_back(song.title);
        EXPECT_EQ(titles, c.titles) << c.name;
    }
}

TEST_F(MusicLibraryTest, ArtworkIsASmallJpegOfTheEmbeddedPicture) {
    fillFolder();
    const auto songs = run(library.querySongs());
    const auto withPicture = std::find_if(songs.begin(), songs.end(), [](auto& s) { return s.title == "Morning"; });
    const auto artwork = run(library.queryArtwork(ArtworkKind::song, withPicture->id));
    ASSERT_TRUE(artwork);
    QImage image;
    // Naming the format makes Qt decode the bytes as JPEG, so artwork passed on in another format
    // would fail here.
    ASSERT_TRUE(image.loadFromData(*artwork, "JPEG"));
    EXPECT_LE(image.width(), 200);
    // JPEG is lossy, so the pure red of the picture is checked with a margin instead of against
    // exactly 255.
    EXPECT_GT(image.pixelColor(10, 10).red(), 200);
    // The album's and the artist's picture is the first of their songs that has one.
    const auto albums = run(library.queryAlbums());
    // The first album, First, holds Morning with its picture. No song outside it has one, so the
    // next album and the first song, Bossa, give no artwork.
    EXPECT_TRUE(run(library.queryArtwork(ArtworkKind::album, albums[0].id)));
    EXPECT_FALSE(run(library.queryArtwork(ArtworkKind::album, albums[1].id)));
    EXPECT_FALSE(run(library.queryArtwork(ArtworkKind::song, songs[0].id)));
}

TEST_F(MusicLibraryTest, AnEmptyOrMissingFolderGivesEmptyLists) {
    // With the folder gone the permission reads as false and the song query still ends normally
    // with an empty list. The test makes the folder again itself before it expects the permission
    // to be granted.
    QDir(music).removeRecursively();
    EXPECT_FALSE(run(library.permissionsStatus()));
    EXPECT_TRUE(run(library.querySongs()).empty());
    QDir().mkpath(music);
    EXPECT_TRUE(run(library.permissionsRequest()));
    EXPECT_TRUE(run(library.querySongs()).empty());
    EXPECT_TRUE(run(library.queryArtists()).empty());
    EXPECT_TRUE(run(library.queryAlbums()).empty());
    EXPECT_TRUE(run(library.queryGenres()).empty());
}

TEST_F(MusicLibraryTest, ResolvesOnlyTheFolderOwnFilesToTheirPath) {
    fillFolder();
    const auto songs = run(library.querySongs());
    const auto resolved = run(library.resolve(*songs[0].uri, songs[0].fileExtension));
    ASSERT_TRUE(resolved);
    // The first song by title is Bossa, in b1.wav. The expected path is canonical, so the
    // comparison also holds where the temporary folder is reached through a symbolic link.
    EXPECT_EQ(resolved->path, QFileInfo(music + "/b1.wav").canonicalFilePath().toStdString());
    EXPECT_FALSE(resolved->temporary);

    const QString outside = QDir(music).filePath("../outside.wav");
    // The outside file really exists, so its refusal below comes from where it lies and not from a
    // missing file.
    ASSERT_FALSE(writeTaggedSong(QFileInfo(outside).absolutePath(), "outside.wav", {}).isEmpty());
    // Each pair breaks one condition: a file outside the folder, a listed file with the wrong
    // extension, a name inside the folder that does not exist, and a URI that is not a file URL.
    for (const auto& [uri, extension] : std::vector<std::pair<std::string, std::string>>{
             {QUrl::fromLocalFile(outside).toString().toStdString(), "wav"},
             {*songs[0].uri, "mp3"},
             {QUrl::fromLocalFile(music + "/gone.wav").toString().toStdString(), "wav"},
             {"content://media/1", "wav"}}) {
        EXPECT_FALSE(run(library.resolve(uri, extension))) << uri;
    }
}

TEST_F(MusicLibraryTest, MetadataOfAPickedFile) {
    fillFolder();
    // This reader takes a plain path and returns at once, without the library or a task, so it
    // also serves a file that was never listed.
    const auto tagged = readSongMetadata((music + "/a1.wav").toStdString());
    EXPECT_EQ(tagged.trackName, "Morning");
    EXPECT_EQ(tagged.trackArtistNames, (std::vector<std::string>{"Ana"}));
    const auto noArtist = readSongMetadata((music + "/untagged artist.WAV").toStdString());
    EXPECT_EQ(noArtist.trackName, "Lonely");
    // A missing artist leaves the list unset, which differs from a list that is set but empty.
    EXPECT_FALSE(noArtist.trackArtistNames);
    // A file without readable tags gives unset fields instead of an exception.
    const auto unreadable = readSongMetadata((music + "/notes.txt").toStdString());
    EXPECT_FALSE(unreadable.trackName);
    EXPECT_FALSE(unreadable.trackArtistNames);
}

}  // namespace
}  // namespace app::services
