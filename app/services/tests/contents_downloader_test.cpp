// The content downloader against the local content server: placement, refused archives, the
// download answer's cases, cancellation and the file download's replacement rule.

#include "app/services/contents_downloader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <set>

#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using testing::ContentServerTest;
using tools::PathBehaviour;

struct Counter : DownloadCounter {
    std::atomic<int> count{0};
    void countUp() override { ++count; }
};

// One archive entry: a file with bytes, a directory ("x/") or, with `link`, a symbolic link.
struct Entry {
    std::string name;
    std::string bytes;
    bool link = false;
};

// A zip archive of the entries, as its bytes.
std::string zipOf(const std::vector<Entry>& entries) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("a.zip").toStdString();
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& entry : entries) {
        if (entry.name.ends_with('/')) {
            zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
            continue;
        }
        zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_RAW);
        EXPECT_GE(index, 0) << entry.name;
        if (entry.link) {
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, (0120777u) << 16);
        }
    }
    EXPECT_EQ(zip_close(archive), 0);
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

// The files under `folder`, relative, "/"-separated.
std::set<std::string> filesUnder(const QString& folder) {
    std::set<std::string> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.insert(QDir(folder).relativeFilePath(it.next()).toStdString());
    return files;
}
std::set<std::string> foldersUnder(const QString& folder) {
    std::set<std::string> folders;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) folders.insert(QDir(folder).relativeFilePath(it.next()).toStdString());
    return folders;
}

class ContentsDownloaderTest : public ContentServerTest {
protected:
    // Serves `bytes` as the archive of item `id` (its style archive).
    void serveArchive(const std::string& id, const std::string& bytes) {
        server.script("/download/" + id,
                      PathBehaviour::withBody(R"({"style_downloadurl": ")" + server.origin() +
                                              "/archives/" + id + R"(.zip"})"),
                      tools::Calls::Every);
        server.script("/archives/" + id + ".zip", PathBehaviour::withBody(bytes),
                      tools::Calls::Every);
    }
    bool fetchStyle(const std::string& id) {
        ContentsDownloader downloader(counter);
        auto task = downloader.fetchStyle(id, destPath(), token);
        return await(task);
    }
    std::string destPath() const { return dest.path().toStdString(); }

    QTemporaryDir root;  // dest and what lies beside it
    QTemporaryDir dest{root.filePath("dest")};
    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
    CancellationToken token;
};

TEST_F(ContentsDownloaderTest, PlacesEntriesByTheRule) {
    struct Case {
        const char* name;
        bool eraseRootDir;
        std::set<std::string> files;
    };
    const std::string archive = zipOf({{"PACK/UVF-Voice/a.uvf", "A"},
                                       {"top.txt", "T"},
                                       {"PACK/Empty/", ""},
                                       {"PACK/UVF-Voice/", ""}});
    for (const Case& c : {Case{"normal", false, {"P1/UVF-Voice/a.uvf", "top.txt"}},
                          Case{"eraseRootDir", true, {"UVF-Voice/a.uvf", "top.txt"}}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        server.script("/download/P1", PathBehaviour::withBody(R"({"uvf_downloadurl": ")" +
                                                              server.origin() + R"(/a.zip"})"));
        server.script("/a.zip", PathBehaviour::withBody(archive));
        ContentsDownloader downloader(counter);
        auto task = downloader.fetchVoice("P1", folder.path().toStdString(), token, c.eraseRootDir,
                                          /*onlyUvf=*/true);
        EXPECT_TRUE(await(task));
        EXPECT_EQ(filesUnder(folder.path()), c.files);
        // Directory entries make nothing of their own.
        EXPECT_FALSE(QDir(folder.filePath(c.eraseRootDir ? "Empty" : "P1/Empty")).exists());
    }
    EXPECT_EQ(counter->count, 2);
}

TEST_F(ContentsDownloaderTest, FetchesEachKindFromTheFixtures) {
    struct Case {
        const char* id;
        Task<bool> (ContentsDownloader::*fetch)(std::string, std::string, CancellationToken) const;
        const char* file;
    };
    for (const Case& c :
         {Case{"S100", &ContentsDownloader::fetchStyle, "S100/Style/Bossa Breeze.sty"},
          Case{"M7", &ContentsDownloader::fetchMultiPad, "M7/MultiPad/Funk Hits.pad"},
          Case{"G1", &ContentsDownloader::fetchSong, "G1/Song/Evening Song.mid"}}) {
        SCOPED_TRACE(c.id);
        ContentsDownloader downloader(counter);
        auto task = (downloader.*c.fetch)(c.id, destPath(), token);
        EXPECT_TRUE(await(task));
        EXPECT_TRUE(QFile::exists(dest.filePath(c.file)));
    }
    EXPECT_FALSE(QDir(dest.filePath("S100/Empty")).exists());
    EXPECT_EQ(counter->count, 3);
    // The key goes with the API requests and the archives on the same origin.
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("x-api-key"), std::optional<std::string>(kApiKey)) << request.path;
    }
}

TEST_F(ContentsDownloaderTest, RefusesArchivesWhoseNamesLeaveTheDestination) {
    for (const std::string name :
         {"../x", "/abs/x", "PACK/a/../../../x", "PACK\\..\\x", "C:/x", "PACK/../../x"}) {
        SCOPED_TRACE(name);
        serveArchive("E1", zipOf({{"PACK/first.txt", "1"}, {name, "evil"}}));
        EXPECT_FALSE(fetchStyle("E1"));
        // Nothing anywhere: not the bad entry, not the good one before it.
        EXPECT_TRUE(filesUnder(root.path()).empty()) << *filesUnder(root.path()).begin();
    }
    EXPECT_EQ(counter->count, 0);
}

TEST_F(ContentsDownloaderTest, SkipsLinkEntries) {
    serveArchive("L1", zipOf({{"PACK/link", "/etc/passwd", true}, {"PACK/a.txt", "A"}}));
    EXPECT_TRUE(fetchStyle("L1"));
    EXPECT_EQ(filesUnder(dest.path()), std::set<std::string>{"L1/a.txt"});
}

TEST_F(ContentsDownloaderTest, RefusesAnArchiveAboveTheSizeLimit) {
    setSetting("unpack_size_limit", "1000");
    serveArchive("B1", zipOf({{"PACK/a.bin", std::string(600, 'a')},
                              {"PACK/b.bin", std::string(600, 'b')}}));
    EXPECT_FALSE(fetchStyle("B1"));
    EXPECT_TRUE(filesUnder(dest.path()).empty());
    EXPECT_TRUE(foldersUnder(dest.path()).empty());

    setSetting("unpack_size_limit", "1200");
    EXPECT_TRUE(fetchStyle("B1"));
}

TEST_F(ContentsDownloaderTest, AFullDiskLeavesNoPartialFolder) {
    const std::string archive = zipOf({{"PACK/Style/a.bin", std::string(4096, 'a')},
                                       {"PACK/Style/b.bin", std::string(1 << 20, 'b')}});
    QDir(dest.path()).mkpath("Kept");
    // Files may grow to 64 KiB: the second entry fails as on a full disk (EFBIG).
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // The archive itself must still be written: it is small, the entries are not.
    ASSERT_LT(archive.size(), 64u * 1024);
    serveArchive("F1", archive);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool landed = fetchStyle("F1");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(landed);
    EXPECT_EQ(foldersUnder(dest.path()), std::set<std::string>{"Kept"});
    EXPECT_TRUE(filesUnder(dest.path()).empty());
    EXPECT_EQ(counter->count, 0);
}

TEST_F(ContentsDownloaderTest, RefusesUnsafeProductIds) {
    for (const std::string& id :
         std::vector<std::string>{"", ".", "..", "a/b", "a\\b", std::string("a\0b", 3)}) {
        ContentsDownloader downloader(counter);
        auto task = downloader.fetchStyle(id, destPath(), token);
        EXPECT_FALSE(await(task));
    }
    EXPECT_EQ(server.requestCount("/download/*"), 0u);
    // A safe id with other characters goes as one encoded segment.
    ContentsDownloader downloader(counter);
    auto task = downloader.fetchStyle("a b?#", destPath(), token);
    EXPECT_FALSE(await(task));
    EXPECT_EQ(server.requestCount("/download/a%20b%3F%23"), 1u);
}

TEST_F(ContentsDownloaderTest, VoiceWithoutWaveArchive) {
    for (const bool onlyUvf : {false, true}) {
        QTemporaryDir folder;
        ContentsDownloader downloader(counter);
        auto task = downloader.fetchVoice("V2", folder.path().toStdString(), token, false, onlyUvf);
        EXPECT_EQ(await(task), onlyUvf);
        EXPECT_TRUE(QFile::exists(folder.filePath("V2/UVF-Voice/Bright Piano.uvf")));
    }
    EXPECT_EQ(counter->count, 2);
}

TEST_F(ContentsDownloaderTest, VoiceFetchesBothArchives) {
    ContentsDownloader downloader(counter);
    auto task = downloader.fetchVoice("V1", destPath(), token);
    EXPECT_TRUE(await(task));
    EXPECT_EQ(filesUnder(dest.path()),
              (std::set<std::string>{"V1/UVF-Voice/Warm Pad.uvf", "V1/Wave/warm_pad.wav"}));
    EXPECT_EQ(counter->count, 2);
}

TEST_F(ContentsDownloaderTest, AnyStatusBut200Fails) {
    struct Case {
        const char* path;
        int status;
    };
    for (const Case& c : {Case{"/download/S100", 204}, Case{"/archives/S100.zip", 204},
                          Case{"/archives/S100.zip", 404}, Case{"/download/S100", 500}}) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.status));
        server.script(c.path, PathBehaviour::answering(c.status));
        EXPECT_FALSE(fetchStyle("S100"));
    }
    EXPECT_TRUE(filesUnder(dest.path()).empty());
    EXPECT_EQ(counter->count, 0);
}

TEST_F(ContentsDownloaderTest, AnAnswerThatIsNoObjectFailsToTheCaller) {
    server.script("/download/S100", PathBehaviour::withBody("[1]"));
    ContentsDownloader downloader(counter);
    auto task = downloader.fetchStyle("S100", destPath(), token);
    EXPECT_NE(awaitError(task), nullptr);
}

TEST_F(ContentsDownloaderTest, CancelledAfterTheBytesArrivedWritesButGivesFalse) {
    // Large enough that its unpacking is seen running.
    serveArchive("C1", zipOf({{"PACK/a.bin", std::string(48 << 20, 'a')}}));
    ContentsDownloader downloader(counter);
    auto task = downloader.fetchStyle("C1", destPath(), token);
    ASSERT_TRUE(
        engine::testing::waitUntil([&] { return QFile::exists(dest.filePath("C1/a.bin")); }));
    token.cancel();
    EXPECT_FALSE(await(task));
    EXPECT_EQ(QFileInfo(dest.filePath("C1/a.bin")).size(), 48 << 20);
    EXPECT_EQ(counter->count, 0);
}

TEST_F(ContentsDownloaderTest, KeyOnlyToTheAllowedOrigins) {
    // Same server, other origin: "localhost" is not the configured 127.0.0.1.
    const std::string other = "http://localhost:" + std::to_string(server.port());
    server.script("/download/S9", PathBehaviour::withBody(R"({"style_downloadurl": ")" + other +
                                                          R"(/archives/S100.zip"})"));
    EXPECT_TRUE(fetchStyle("S9"));
    for (const auto& request : server.requests()) {
        const bool api = request.path.starts_with("/download/");
        EXPECT_EQ(request.header("x-api-key").has_value(), api) << request.path;
    }
}

class FileDownloaderTest : public ContentServerTest {
protected:
    bool download(const std::string& path) {
        FileDownloader downloader;
        auto task = downloader.downloadFile(server.origin() + path, file);
        return await(task);
    }
    void writeOld() {
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("old");
    }
    std::string contents() const {
        QFile in(QString::fromStdString(file));
        return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : "<none>";
    }
    QTemporaryDir folder;
    std::string file = folder.filePath("cache/model.bin").toStdString();
};

TEST_F(FileDownloaderTest, ReplacesTheFileOnlyWithAWhole200) {
    const std::string path = "/harmlet/style_embeddings_corvane2.jsonl";
    struct Case {
        const char* name;
        std::optional<PathBehaviour> behaviour;
        bool result;
    };
    const Case cases[] = {
        {"203", PathBehaviour::answering(203), false},
        {"404", PathBehaviour::answering(404), false},
        {"broken off", PathBehaviour::brokenOffAfter(3), false},
        {"200", std::nullopt, true},
    };
    QDir().mkpath(folder.filePath("cache"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeOld();
        if (c.behaviour) server.script(path, *c.behaviour);
        EXPECT_EQ(download(path), c.result);
        if (c.result) {
            EXPECT_NE(contents(), "old");
        } else {
            EXPECT_EQ(contents(), "old");
        }
    }
    // Nothing but the file is left beside it.
    EXPECT_EQ(filesUnder(folder.filePath("cache")), std::set<std::string>{"model.bin"});
}

TEST_F(FileDownloaderTest, MakesMissingFoldersAndGivesTheCachePath) {
    EXPECT_TRUE(download("/harmlet/style_embeddings_zrd-qt32.jsonl"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
    const auto cache = FileDownloader::getCachePath();
    ASSERT_TRUE(cache.has_value());
    EXPECT_FALSE(cache->empty());
}

}  // namespace
}  // namespace app::services
