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
#include <functional>
#include <set>

#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using testing::ContentServerTest;
using tools::PathBehaviour;

// The count is atomic, so a countUp from another thread cannot race with the test that reads it.
// One instance is shared by the downloaders of a test, so the number adds up over its fetches.
struct Counter : DownloadCounter {
    std::atomic<int> count{0};
    void countUp() override { ++count; }
};

// The type bits 0120000 mark a symbolic link in a UNIX mode; 0777 are its permissions.
constexpr zip_uint32_t kLinkMode = 0120777;

// One archive entry: a file with bytes or a directory ("x/"); with `unixMode`, made on UNIX with
// that mode (a link: kLinkMode).
struct ArchiveEntry {
    std::string name;
    std::string bytes;
    // No value leaves the attributes as libzip sets them, which differs from a value of 0: that
    // one is written out as a mode without type or permissions.
    std::optional<zip_uint32_t> unixMode = std::nullopt;
};

// A zip archive of the entries, as its bytes.
std::string zipOf(const std::vector<ArchiveEntry>& entries) {
    // The folder goes away with this object on return, so the archive must be read back into
    // memory before that.
    QTemporaryDir folder;
    const std::string path = folder.filePath("a.zip").toStdString();
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& entry : entries) {
        if (entry.name.ends_with('/')) {
            // A name ending in "/" becomes a directory entry; its bytes and mode are not used.
            zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
            continue;
        }
        // The last argument 0 means libzip does not free the buffer. It reads the bytes no earlier
        // than zip_close, so `entries` must stay alive and unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_RAW);
        EXPECT_GE(index, 0) << entry.name;
        if (entry.unixMode) {
            // The upper 16 bits of the external attributes hold the mode for entries made on UNIX:
            // 0100644 is 0x81A4 and is stored as 0x81A40000.
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, *entry.unixMode << 16);
        }
    }
    // zip_close does the actual writing, so the file can be read back only after it.
    EXPECT_EQ(zip_close(archive), 0);
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

// A zip archive's bytes, changed in place as a damaged or lying archive would be.
class ZipBytes {
public:
    explicit ZipBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    const std::string& bytes() const { return bytes_; }

    // The entry's uncompressed size as its local header and central record give it.
    void declareSize(const std::string& name, std::uint32_t size) {
        // Both copies of the size are changed so that they agree with each other. The compressed
        // stream and its checksum stay as they were, so just the claim about the size is false.
        put32(header(kLocal, name) + 22, size);
        put32(header(kCentral, name) + 24, size);
    }
    // The entry's compressed stream ends half-way, as in an archive cut short.
    void cutCompressedData(const std::string& name) {
        // The half is worked out once, before the first write: reading the field again after it
        // would give a quarter. A compressed size of 700 becomes 350 in both headers. No bytes are
        // removed, so the offsets of everything behind the entry still hold.
        const std::uint32_t half = get32(header(kLocal, name) + 18) / 2;
        put32(header(kLocal, name) + 18, half);
        put32(header(kCentral, name) + 20, half);
    }

private:
    // Describes where the two kinds of zip header keep the entry's name, as offsets from the first
    // byte of the signature. With it, one search serves both kinds.
    struct Layout {
        const char* signature;
        std::size_t nameLength;  // offset of the name's length
        std::size_t name;        // offset of the name
    };
    static constexpr Layout kLocal{"PK\3\4", 26, 30};
    static constexpr Layout kCentral{"PK\1\2", 28, 46};

    // Gives the offset of the header that belongs to `name`. A signature alone is not enough,
    // since each entry has one and compressed data may contain the same four bytes; the name's
    // length and the name itself must match too. Comparing the length keeps "a.txt" from matching
    // an entry "a.txt2".
    std::size_t header(const Layout& layout, const std::string& name) const {
        for (auto at = bytes_.find(layout.signature); at != std::string::npos;
             at = bytes_.find(layout.signature, at + 1)) {
            if (get16(at + layout.nameLength) == name.size() &&
                bytes_.compare(at + layout.name, name.size(), name) == 0) {
                return at;
            }
        }
        // The test is marked as failed, but the caller carries on with offset 0.
        ADD_FAILURE() << "no header of " << name;
        return 0;
    }
    // Zip numbers are little-endian: the bytes 34 12 give 0x1234. The cast to uint8_t comes first
    // because a plain char of 0x80 or more may be negative and would fill the upper bits with
    // ones.
    std::uint32_t get16(std::size_t at) const {
        return std::uint8_t(bytes_[at]) | std::uint32_t(std::uint8_t(bytes_[at + 1])) << 8;
    }
    std::uint32_t get32(std::size_t at) const { return get16(at) | get16(at + 2) << 16; }
    void put32(std::size_t at, std::uint32_t value) {
        // Lowest byte first, so 16 is written as 10 00 00 00 in hex.
        for (int i = 0; i < 4; ++i) bytes_[at + i] = char(value >> (8 * i));
    }

    std::string bytes_;
};

// The files under `folder`, relative, "/"-separated.
std::set<std::string> filesUnder(const QString& folder) {
    std::set<std::string> files;
    // Hidden files are included, so a leftover whose name starts with a dot also shows up in the
    // comparisons.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.insert(QDir(folder).relativeFilePath(it.next()).toStdString());
    return files;
}
// Shows folders that hold no file, which filesUnder cannot reveal. Each level is an entry of its
// own: "a/b" on disk gives "a" and "a/b".
std::set<std::string> foldersUnder(const QString& folder) {
    std::set<std::string> folders;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) folders.insert(QDir(folder).relativeFilePath(it.next()).toStdString());
    return folders;
}

// Joins a scripted content server with a destination folder, a counter and a cancellation token.
// Every test gets a new instance, so files, counts and a cancelled token do not carry over to the
// next one.
class ContentsDownloaderTest : public ContentServerTest {
protected:
    // Serves `bytes` as the archive of item `id` (its style archive).
    void serveArchive(const std::string& id, const std::string& bytes) {
        // Two steps are scripted as the downloader takes them: the download answer names the
        // archive's address, then that address gives the bytes. Both answer every call, because a
        // test may fetch the same id twice after serving it once.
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
    // Must be declared after `root`, whose path it needs when it is built. Lying inside `root`, it
    // lets a test find a file that left the destination by one level, as "../x" would.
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
    // The folder PACK is the archive's root. Normally it is replaced by the product id, so
    // PACK/UVF-Voice/a.uvf lands as P1/UVF-Voice/a.uvf; with eraseRootDir it is dropped and
    // UVF-Voice/a.uvf remains. An entry outside any folder, top.txt, keeps its name in both cases.
    const std::string archive = zipOf({{"PACK/UVF-Voice/a.uvf", "A"},
                                       {"top.txt", "T"},
                                       {"PACK/Empty/", ""},
                                       {"PACK/UVF-Voice/", ""}});
    for (const Case& c : {Case{"normal", false, {"P1/UVF-Voice/a.uvf", "top.txt"}},
                          Case{"eraseRootDir", true, {"UVF-Voice/a.uvf", "top.txt"}}}) {
        SCOPED_TRACE(c.name);
        // A new folder per case, so that files from the first case cannot turn up in the second
        // one's set.
        QTemporaryDir folder;
        server.script("/download/P1", PathBehaviour::withBody(R"({"uvf_downloadurl": ")" +
                                                              server.origin() + R"(/a.zip"})"));
        server.script("/a.zip", PathBehaviour::withBody(archive));
        ContentsDownloader downloader(counter);
        // The scripted answer names no wave archive, so the fetch can succeed only with onlyUvf
        // set; see VoiceWithoutWaveArchive.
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
        // The three fetches share this signature, so a member pointer can run them in one loop.
        // fetchVoice takes further arguments and has its own tests.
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
    // One count for each archive that landed, three fetches with one archive each.
    EXPECT_EQ(counter->count, 3);
    // The key goes with the API requests and the archives on the same origin.
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("x-api-key"), std::optional<std::string>(kApiKey)) << request.path;
    }
}

// The names cover parent steps at the start and in the middle, an absolute path, backslashes as
// separators and a drive letter. The good entry stands first, so a downloader that checked each
// name just before writing it would leave first.txt behind and fail here.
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

TEST_F(ContentsDownloaderTest, WritesPlainFilesBySystemModeAndSkipsSpecialEntries) {
    struct Case {
        const char* name;
        zip_uint32_t mode;
        bool written;
    };
    // The type is in the bits under the mask 0170000. They are 0100000 for a regular file, and 0
    // for both 0600 and 0, which count as plain files as well. Link, folder and FIFO carry a type
    // of their own and are left out.
    const Case cases[] = {
        {"regular", 0100644, true},
        // Permission bits only, as common zip writers make them (Python's writestr).
        {"permissions-only", 0600, true},
        {"zero", 0, true},
        {"link", kLinkMode, false},
        {"folder-without-slash", 040755, false},
        {"fifo", 010644, false},
    };
    std::vector<ArchiveEntry> entries;
    std::set<std::string> expected;
    for (const Case& c : cases) {
        // Each file holds its own name, so the contents can be checked without a further table.
        entries.push_back({std::string("PACK/") + c.name, c.name, c.mode});
        if (c.written) expected.insert(std::string("L1/") + c.name);
    }
    serveArchive("L1", zipOf(entries));
    // Skipped entries do not make the fetch fail; the rest of the archive still lands.
    EXPECT_TRUE(fetchStyle("L1"));
    EXPECT_EQ(filesUnder(dest.path()), expected);
    QFile permissionsOnly(dest.filePath("L1/permissions-only"));
    ASSERT_TRUE(permissionsOnly.open(QIODevice::ReadOnly));
    EXPECT_EQ(permissionsOnly.readAll(), "permissions-only");
}

TEST_F(ContentsDownloaderTest, RefusesAnArchiveAboveTheSizeLimit) {
    setSetting("unpack_size_limit", "1000");
    // The limit applies to the sum of the entries: each has 600 bytes and would fit under 1000
    // alone, but together they make 1200.
    serveArchive("B1", zipOf({{"PACK/a.bin", std::string(600, 'a')},
                              {"PACK/b.bin", std::string(600, 'b')}}));
    EXPECT_FALSE(fetchStyle("B1"));
    EXPECT_TRUE(filesUnder(dest.path()).empty());
    EXPECT_TRUE(foldersUnder(dest.path()).empty());

    // Exactly 1200 bytes against a limit of 1200 pass, so the limit itself is still allowed.
    setSetting("unpack_size_limit", "1200");
    EXPECT_TRUE(fetchStyle("B1"));
}

TEST_F(ContentsDownloaderTest, AnEntryUnlikeItsHeaderLeavesNothingOfTheArchive) {
    // With 1 MiB the first case passes the check of declared sizes (1 + 16 bytes) and has to be
    // stopped while unpacking. The 600,000 bytes of the second case stay below the limit, so its
    // failure comes from the read alone.
    setSetting("unpack_size_limit", std::to_string(1 << 20));
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(ZipBytes&)> change;
    };
    const Case cases[] = {
        // 8 MiB that claim 16 bytes: within the limit as declared, far above it as written.
        {"inflates beyond its header", std::string(8 << 20, 'z'),
         [](ZipBytes& zip) { zip.declareSize("PACK/Style/b.bin", 16); }},
        // Half of it reads, then the read fails.
        {"read fails part-way", std::string(600'000, 't'),
         [](ZipBytes& zip) { zip.cutCompressedData("PACK/Style/b.bin"); }},
    };
    // A file that was there before the fetch must survive: clearing up may remove what the archive
    // brought, not the destination's other contents.
    QFile kept(dest.filePath("Kept.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZipBytes zip(zipOf({{"PACK/Style/a.txt", "A"}, {"PACK/Style/b.bin", c.bytes}}));
        c.change(zip);
        serveArchive("D1", zip.bytes());
        EXPECT_FALSE(fetchStyle("D1"));
        EXPECT_EQ(filesUnder(dest.path()), std::set<std::string>{"Kept.txt"});
        EXPECT_TRUE(foldersUnder(dest.path()).empty());
    }
    EXPECT_EQ(counter->count, 0);
}

TEST_F(ContentsDownloaderTest, AFullDiskLeavesNoPartialFolder) {
    // The first entry, 4 KiB, fits under the file limit set below and the second, 1 MiB, does not.
    // The failure thus comes when part of the archive is already unpacked.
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
    // Just the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    limited.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool landed = fetchStyle("F1");
    // The limit holds for the whole process, so it is lifted before the checks below; output
    // written to a file, or a later test, could run into it otherwise.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(landed);
    EXPECT_EQ(foldersUnder(dest.path()), std::set<std::string>{"Kept"});
    EXPECT_TRUE(filesUnder(dest.path()).empty());
    EXPECT_EQ(counter->count, 0);
}

TEST_F(ContentsDownloaderTest, RefusesUnsafeProductIds) {
    // The last id is built with its length, 3, because a plain literal would end at the zero byte
    // and become the harmless "a".
    for (const std::string& id :
         std::vector<std::string>{"", ".", "..", "a/b", "a\\b", std::string("a\0b", 3)}) {
        ContentsDownloader downloader(counter);
        auto task = downloader.fetchStyle(id, destPath(), token);
        EXPECT_FALSE(await(task));
    }
    // None of these ids reached the server. The check must come before the fetch below, which does
    // send a download request.
    EXPECT_EQ(server.requestCount("/download/*"), 0u);
    // A safe id with other characters goes as one encoded segment.
    ContentsDownloader downloader(counter);
    // Unencoded, "?" would start the query and "#" the fragment, so the server would see a shorter
    // path. The fetch gives false, but the request count shows that the id itself was accepted.
    auto task = downloader.fetchStyle("a b?#", destPath(), token);
    EXPECT_FALSE(await(task));
    EXPECT_EQ(server.requestCount("/download/a%20b%3F%23"), 1u);
}

TEST_F(ContentsDownloaderTest, VoiceWithoutWaveArchive) {
    for (const bool onlyUvf : {false, true}) {
        QTemporaryDir folder;
        ContentsDownloader downloader(counter);
        auto task = downloader.fetchVoice("V2", folder.path().toStdString(), token, false, onlyUvf);
        // Without a wave archive the fetch succeeds only if the caller asked for the UVF part
        // alone. In both cases the UVF file is kept.
        EXPECT_EQ(await(task), onlyUvf);
        EXPECT_TRUE(QFile::exists(folder.filePath("V2/UVF-Voice/Bright Piano.uvf")));
    }
    // The fetch that gave false is counted too: the count follows the archives that landed, not
    // the result of the fetch.
    EXPECT_EQ(counter->count, 2);
}

TEST_F(ContentsDownloaderTest, VoiceFetchesBothArchives) {
    ContentsDownloader downloader(counter);
    auto task = downloader.fetchVoice("V1", destPath(), token);
    EXPECT_TRUE(await(task));
    EXPECT_EQ(filesUnder(dest.path()),
              (std::set<std::string>{"V1/UVF-Voice/Warm Pad.uvf", "V1/Wave/warm_pad.wav"}));
    // A single fetch counts twice here, once for each archive.
    EXPECT_EQ(counter->count, 2);
}

TEST_F(ContentsDownloaderTest, AnyStatusBut200Fails) {
    struct Case {
        const char* path;
        int status;
    };
    // 204 is a success code in HTTP but still fails here, both for the download answer and for the
    // archive.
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
    // The answer is valid JSON but an array. This reaches the caller as an error from the task,
    // unlike a bad status or a refused archive, which give false.
    EXPECT_NE(awaitError(task), nullptr);
}

TEST_F(ContentsDownloaderTest, CancelledAfterTheBytesArrivedWritesButGivesFalse) {
    // Large enough that its unpacking is seen running.
    serveArchive("C1", zipOf({{"PACK/a.bin", std::string(48 << 20, 'a')}}));
    ContentsDownloader downloader(counter);
    auto task = downloader.fetchStyle("C1", destPath(), token);
    // Cancelling waits until the file appears in the destination, which proves that the download
    // is over and writing has begun. An earlier cancel would test a different case.
    ASSERT_TRUE(
        engine::testing::waitUntil([&] { return QFile::exists(dest.filePath("C1/a.bin")); }));
    token.cancel();
    EXPECT_FALSE(await(task));
    // The full 48 MiB are there, so the cancel did not cut the file short; it shows in the result
    // and in the missing count.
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
        // The key is expected with the API request and must be absent from the archive request,
        // which goes to the other origin. The fetch above succeeds without it.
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
    // Returns void because a fatal gtest assertion needs that; a failure leaves this helper, not
    // the test that called it. The file's folder must exist already, as QFile does not create it.
    void writeOld() {
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("old");
    }
    std::string contents() const {
        QFile in(QString::fromStdString(file));
        // The marker keeps a missing file apart from an empty one.
        return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : "<none>";
    }
    QTemporaryDir folder;
    // The "cache" folder does not exist at the start. A test either makes it or relies on the
    // download to do so. Declared after `folder`, whose path it uses.
    std::string file = folder.filePath("cache/model.bin").toStdString();
};

TEST_F(FileDownloaderTest, ReplacesTheFileOnlyWithAWhole200) {
    const std::string path = "/harmlet/style_embeddings_corvane2.jsonl";
    struct Case {
        const char* name;
        // No value means that nothing is scripted and the server's own answer for the path is
        // used.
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
        // Written anew for each case, so every one starts from a known old file.
        writeOld();
        // The last case needs the server's normal answer again, so the scripts of the earlier
        // cases must be used up by their single download.
        if (c.behaviour) server.script(path, *c.behaviour);
        // 203 is a success code and a broken-off body arrives in part, yet both must leave the old
        // file as it was.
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
    // Nothing has made the "cache" folder here, so success shows that downloadFile creates the
    // missing parent itself.
    EXPECT_TRUE(download("/harmlet/style_embeddings_zrd-qt32.jsonl"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
    const auto cache = FileDownloader::getCachePath();
    ASSERT_TRUE(cache.has_value());
    EXPECT_FALSE(cache->empty());
}

}  // namespace
}  // namespace app::services
