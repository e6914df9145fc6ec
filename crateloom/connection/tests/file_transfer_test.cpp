/*
 * Runs the file operations of InstFileCtrLib against a simulated keyboard, once over System
 * Exclusive on the MIDI port and once over Zfp on TCP. RoadFixture starts the simulator, writes
 * its port into the connection settings and selects the route; the derived fixtures then shorten
 * the reply time-out, or shrink the window and slow the link. The tests act through InstFileCtrLib
 * and check the outcome on the simulator's drives and in a temporary local folder. Settings and
 * route are shared by the whole process, so the fixture sets them anew for each test and TearDown
 * puts the route back to the cable.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "crateloom/connection/display_text.h"
#include "crateloom/connection/inst_file_ctr_lib.h"
#include "crateloom/connection/settings.h"
#include "tools/keyboard_simulator/simulated_keyboard.h"

namespace crateloom::connection {
namespace {

namespace fs = std::filesystem;
using tools::Fault;

enum class Road { Cable, Network };

// File data one message carries on the road.
size_t pieceOf(Road road) { return road == Road::Cable ? sysex::kDataChunk : zfp::kDataChunk; }

// Byte i depends on its position, so lost, swapped or repeated pieces show in a comparison. The i
// / 251 term breaks the 256-byte cycle of i * 131: byte 0 is 0, but byte 256 is 0 + 1 = 1. Without
// it, a piece stored at an offset wrong by a multiple of 256 would look right.
std::string contentOfSize(size_t size) {
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = char((i * 131 + i / 251) & 0xFF);
    return content;
}

// A simulated keyboard reached on one road: System Exclusive through the MIDI port, or Zfp on
// TCP.
class RoadFixture : public ::testing::Test {
protected:
    // The simulator has to exist first, because its TCP port goes into the settings. The settings
    // start from the defaults and replace whatever an earlier test left, so a derived fixture must
    // make its own changes after this call.
    void useRoad(Road road, uint64_t driveCapacity = 64u << 20) {
        simulated = std::make_unique<tools::SimulatedKeyboard>(*tools::findModel("ZRD-QT52"), 0,
                                                               driveCapacity);
        ConnectionSettings settings;
        // Generous, so a loaded machine never turns a slow reply into a failure.
        settings.file.replyTimeout = std::chrono::milliseconds(2000);
        settings.connectTimeout = std::chrono::milliseconds(1000);
        settings.filePort = simulated->tcpPort();
        setConnectionSettings(settings);
        // A default FileRoute means the cable. road() later reads the choice back from here.
        InstFileCtrLib::setRoute(road == Road::Network ? FileRoute{true, "127.0.0.1"}
                                                             : FileRoute{});
        local = tools::makeTemporaryFolder("local");
    }
    // Does nothing if useRoad never made a simulator. Otherwise the route leaves the network
    // before the simulator behind it goes away, and the local folder is deleted with all files the
    // test made in it.
    void TearDown() override {
        if (!simulated) return;
        InstFileCtrLib::setRoute({});
        simulated.reset();
        fs::remove_all(local);
    }

    tools::KeyboardSimulator& keyboard() { return simulated->keyboard(); }

    void restartWithDriveCapacity(uint64_t capacity) {
        // Read before TearDown, which resets the route to the cable; read afterwards, a network
        // test would silently go on over System Exclusive. Files made earlier, on the drives or
        // with localFile, do not outlast the restart, so tests restart first and fill afterwards.
        const Road current = road();
        TearDown();
        useRoad(current, capacity);
    }

    std::string localFile(const std::string& name, const std::string& content) const {
        const fs::path path = local / name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Tests take an empty .incoming folder as the sign that no partial upload is left on the
    // keyboard. fs::is_empty throws if the folder itself does not exist.
    bool incomingIsEmpty() const { return fs::is_empty(simulated->root() / ".incoming"); }

    // Derived from the route in force rather than from a test parameter, since this base class has
    // none and its derived fixtures use different parameter types.
    Road road() const { return InstFileCtrLib::route().network ? Road::Network : Road::Cable; }
    // A file of `pieces` full pieces of the road and a part of one.
    size_t piecesOfFile(int pieces) const { return size_t(pieces) * pieceOf(road()) + 17; }

    std::unique_ptr<tools::SimulatedKeyboard> simulated;
    fs::path local;
};

class FileTransferTest : public RoadFixture, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override { useRoad(GetParam()); }
};

TEST_P(FileTransferTest, DriveListShowsTheExpansionDriveWithItsFreeSpace) {
    simulated->put("I:/PACK/a.bin", std::string(1000, 'x'));

    const auto drives = InstFileCtrLib::getDrvInfAryh();

    ASSERT_EQ(drives.resultCode, result::kSuccess);
    // Stops the test here if a drive is missing, before the at(1) below could throw.
    ASSERT_EQ(drives.mediaTypeInfos->size(), 2u);
    const MediaTypeInfo& expansion = drives.mediaTypeInfos->at(1);
    EXPECT_EQ(expansion.drvType, kDriveTypeExpansion);
    EXPECT_EQ(expansion.drvPath, "I:");
    EXPECT_EQ(expansion.drvName, "EXPANSION");
    EXPECT_EQ(expansion.drvCapacity, 64u << 20);
    // The file put above takes exactly its 1000 bytes from the capacity: 67108864 - 1000 =
    // 67107864.
    EXPECT_EQ(expansion.drvFreeSpace, (64u << 20) - 1000);
    EXPECT_EQ(drives.mediaTypeInfos->at(0).drvPath, "USER:");
}

TEST_P(FileTransferTest, FolderListingGivesEveryEntryInNameOrder) {
    // More entries than one System Exclusive message holds.
    for (int i = 59; i >= 0; --i) {
        // Files are made from 159 down to 100, so a listing in order of creation would fail. The
        // size follows the number: i = 59 gives style_number_159.sty with 59 bytes, and i = 0
        // gives an empty style_number_100.sty.
        simulated->put("USER:/STYLE/style_number_" + std::to_string(100 + i) + ".sty",
                       std::string(size_t(i), 's'));
    }
    simulated->put("USER:/STYLE/Sub/inner.sty", "x");

    const auto listing = InstFileCtrLib::getFilInfAry("USER:/STYLE");

    ASSERT_EQ(listing.resultCode, result::kSuccess);
    // 60 files and the folder Sub. The file inside Sub is not counted, as a listing does not
    // descend into folders.
    ASSERT_EQ(listing.fileInfos.size(), 61u);
    EXPECT_EQ(listing.fileInfos[0].fileName, "Sub");
    EXPECT_TRUE(listing.fileInfos[0].isFolder());
    EXPECT_EQ(listing.fileInfos[1].fileName, "style_number_100.sty");
    EXPECT_EQ(listing.fileInfos[60].fileName, "style_number_159.sty");
    EXPECT_EQ(listing.fileInfos[60].fileSize, 59u);
    EXPECT_FALSE(listing.fileInfos[60].isFolder());
}

TEST_P(FileTransferTest, ListingAFolderThatIsNotThereAnswersFolderNotFound) {
    EXPECT_EQ(InstFileCtrLib::getFilInfAry("USER:/NOPE").resultCode, result::kFolderNotFound);
}

TEST_P(FileTransferTest, SendReceiveAndDeleteWithProgress) {
    // The second value guarantees three full pieces and a short last one on either road, whatever
    // the piece size, so the progress callback has several steps to report.
    const std::string content = contentOfSize(std::max<size_t>(200 * 1000 + 17, piecesOfFile(3)));
    const std::string source = localFile("My.sty", content);
    ASSERT_EQ(InstFileCtrLib::makeFolder("USER:/STYLE"), result::kSuccess);

    std::vector<std::pair<uint64_t, uint64_t>> sent;
    ASSERT_EQ(InstFileCtrLib::sendNormalFile(source.c_str(), "USER:/STYLE/My.sty",
                                             [&](uint64_t done, uint64_t total) {
                                                 sent.emplace_back(done, total);
                                             }),
              result::kSuccess);
    EXPECT_EQ(simulated->read("USER:/STYLE/My.sty"), content);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front().first, 0u);
    EXPECT_EQ(sent.back(), std::make_pair(uint64_t(content.size()), uint64_t(content.size())));
    // Pairs compare by their first member, then by the second, so with a constant total this says
    // that progress never runs backwards. Equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));

    const std::string copy = (local / "copy.sty").string();
    uint64_t lastReceived = 0;
    ASSERT_EQ(InstFileCtrLib::receiveFile("USER:/STYLE/My.sty", copy.c_str(),
                                          [&](uint64_t done, uint64_t) { lastReceived = done; }),
              result::kSuccess);
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    EXPECT_EQ(lastReceived, content.size());

    EXPECT_EQ(InstFileCtrLib::delFile("USER:/STYLE/My.sty", true), result::kSuccess);
    EXPECT_FALSE(simulated->read("USER:/STYLE/My.sty"));
    // Deleting again shows that the first call really removed the file, and that a missing file
    // has its own code.
    EXPECT_EQ(InstFileCtrLib::delFile("USER:/STYLE/My.sty", true), result::kFileNotFound);
}

TEST_P(FileTransferTest, EmptyFileIsSentAndReceived) {
    // Gives the keyboard a SONG folder to send into.
    simulated->put("USER:/SONG/keep.mid", "");
    const std::string source = localFile("empty.mid", "");
    EXPECT_EQ(InstFileCtrLib::sendNormalFile(source.c_str(), "USER:/SONG/empty.mid"),
              result::kSuccess);
    // A missing file reads as an empty optional, which does not equal "", so this also proves that
    // the file exists.
    EXPECT_EQ(simulated->read("USER:/SONG/empty.mid"), "");
    const std::string copy = (local / "copy.mid").string();
    EXPECT_EQ(InstFileCtrLib::receiveFile("USER:/SONG/empty.mid", copy.c_str()), result::kSuccess);
    // The local file has to be created even though there is no byte to write into it.
    EXPECT_TRUE(fs::exists(copy));
}

TEST_P(FileTransferTest, FoldersAreMadeAndDeletedWithTheirContent) {
    EXPECT_EQ(InstFileCtrLib::makeFolder("I:/PACK"), result::kSuccess);
    EXPECT_EQ(InstFileCtrLib::makeFolder("I:/PACK/VOICE_INSTALL_NOW"), result::kSuccess);
    // A folder is made only inside an existing parent; missing levels are not filled in.
    EXPECT_EQ(InstFileCtrLib::makeFolder("I:/MISSING/CHILD"), result::kFolderNotFound);
    simulated->put("I:/PACK/a.bin", "abc");

    // The flag says whether the path names a file (true) or a folder (false). A folder goes
    // together with its content, here a.bin and a subfolder, and a missing one gives
    // kFolderNotFound instead of kFileNotFound.
    EXPECT_EQ(InstFileCtrLib::delFile("I:/PACK", false), result::kSuccess);
    EXPECT_FALSE(fs::exists(*keyboard().localPath("I:/PACK")));
    EXPECT_EQ(InstFileCtrLib::delFile("I:/PACK", false), result::kFolderNotFound);
}

TEST_P(FileTransferTest, InstallRequestNamesThePackFile) {
    simulated->put("I:/SYSTEM/pack.ppi", "PACK");
    EXPECT_EQ(InstFileCtrLib::installPack("I:/SYSTEM/pack.ppi"), result::kSuccess);
    EXPECT_EQ(keyboard().installedPacks(), std::vector<std::string>{"I:/SYSTEM/pack.ppi"});
    EXPECT_EQ(InstFileCtrLib::installPack("I:/SYSTEM/none.ppi"), result::kFileNotFound);
}

TEST_P(FileTransferTest, CodeReportedByTheKeyboardIsReturned) {
    // The error stays in force for the requests that follow, so one call covers sending, listing
    // drives and deleting.
    keyboard().replyWithError(result::kNotOnHome);
    const std::string source = localFile("a.sty", "abc");
    EXPECT_EQ(InstFileCtrLib::sendNormalFile(source.c_str(), "USER:/a.sty"), result::kNotOnHome);
    EXPECT_EQ(InstFileCtrLib::getDrvInfAryh().resultCode, result::kNotOnHome);
    EXPECT_EQ(InstFileCtrLib::delFile("USER:/a.sty", true), result::kNotOnHome);
    EXPECT_FALSE(simulated->read("USER:/a.sty"));
}

TEST_P(FileTransferTest, CancelInMidTransferLeavesNothingBehind) {
    // More than the window holds twice over, so the cancel comes while pieces are still to go.
    const auto settings = connectionSettings();
    const size_t window = road() == Road::Network ? settings.networkWindow : settings.cableWindow;
    // At three windows, the callback below first cancels just past one and a half windows, so a
    // full window in flight still does not reach the end of the file.
    const std::string content = contentOfSize(std::max<size_t>(300 * 1000, 3 * window));
    const std::string source = localFile("big.bin", content);
    const auto cancelHalfway = [](uint64_t done, uint64_t total) {
        // Called from inside the transfer, so the request belongs to the running operation. The
        // condition stays true, and cancelling more than once must do no harm.
        if (done > total / 2) InstFileCtrLib::cancel();
    };

    EXPECT_EQ(InstFileCtrLib::sendNormalFile(source.c_str(), "USER:/big.bin", cancelHalfway),
              result::kCancelled);
    EXPECT_FALSE(simulated->read("USER:/big.bin"));
    EXPECT_TRUE(incomingIsEmpty());

    simulated->put("USER:/other.bin", content);
    const std::string copy = (local / "copy.bin").string();
    EXPECT_EQ(InstFileCtrLib::receiveFile("USER:/other.bin", copy.c_str(), cancelHalfway),
              result::kCancelled);
    // The partly received local file has to be gone, not just left short.
    EXPECT_FALSE(fs::exists(copy));
}

TEST_P(FileTransferTest, LostReplyIsAskedForAgainAndTheDataIsWrittenOnce) {
    const std::string content = contentOfSize(20 * 1000);
    const std::string source = localFile("a.bin", content);
    keyboard().setFault(Fault::LoseOneReply, 1);

    EXPECT_EQ(InstFileCtrLib::sendNormalFile(source.c_str(), "USER:/a.bin"), result::kSuccess);
    // A piece stored a second time after its repeated request would make the file differ from the
    // source.
    EXPECT_EQ(simulated->read("USER:/a.bin"), content);
}

TEST_P(FileTransferTest, FileLargerThanTheFreeSpaceIsRefused) {
    restartWithDriveCapacity(10000);
    simulated->put("USER:/old.bin", std::string(4000, 'o'));
    // 10000 - 4000 leaves 6000 bytes free, so 6001 is the smallest size that must be refused. The
    // last check shows that the refused file took up no space.
    const std::string source = localFile("big.bin", contentOfSize(6001));

    EXPECT_EQ(InstFileCtrLib::sendNormalFile(source.c_str(), "USER:/big.bin"), result::kStorageFull);
    EXPECT_FALSE(simulated->read("USER:/big.bin"));
    EXPECT_EQ(InstFileCtrLib::getDrvInfAryh().mediaTypeInfos->at(0).drvFreeSpace, 6000u);
}

TEST_P(FileTransferTest, StaleCancelDoesNotStopTheNextTransfer) {
    // No transfer is running, so this request has nothing to stop. It must be dropped when the
    // next transfer starts; kept, it would end that one with kCancelled.
    InstFileCtrLib::cancel();
    const std::string source = localFile("a.sty", contentOfSize(5000));
    EXPECT_EQ(InstFileCtrLib::sendNormalFile(source.c_str(), "USER:/a.sty"), result::kSuccess);
    EXPECT_FALSE(InstFileCtrLib::cancelRequested());
}

TEST_P(FileTransferTest, PathsThatStepOutOfTheDriveAreRefused) {
    const std::string source = localFile("a.sty", "abc");
    EXPECT_EQ(InstFileCtrLib::sendNormalFile(source.c_str(), "USER:/../escaped.sty"),
              result::kInvalidPath);
    // Resolved step by step, this path climbs from STYLE to the drive, then to the simulator's
    // root, and comes back down to the USER folder itself. If it were followed, the whole drive
    // would be deleted, which the last check of this test rules out.
    EXPECT_EQ(InstFileCtrLib::delFile("USER:/STYLE/../../USER", false), result::kInvalidPath);
    EXPECT_EQ(InstFileCtrLib::getFilInfAry("NOSUCH:/").resultCode, result::kInvalidPath);
    EXPECT_FALSE(fs::exists(simulated->root() / "escaped.sty"));
    EXPECT_TRUE(fs::exists(simulated->root() / "USER"));
}

TEST_P(FileTransferTest, NamesThatAreNotUtf8AreShownLossilyAndUsedAsTheyAre) {
    const std::string raw = "\xE9t\xE9.sty";  // Latin-1 bytes
    simulated->put("USER:/STYLE/" + raw, "abc");

    const auto listing = InstFileCtrLib::getFilInfAry("USER:/STYLE");

    ASSERT_EQ(listing.resultCode, result::kSuccess);
    ASSERT_EQ(listing.fileInfos.size(), 1u);
    EXPECT_EQ(listing.fileInfos[0].fileName, "\uFFFDt\uFFFD.sty");
    EXPECT_EQ(listing.fileInfos[0].rawName, raw);
    // The path must be built from rawName. The shown name has U+FFFD in place of both E9 bytes and
    // no longer matches the file on the keyboard.
    const auto path = childPath("USER:/STYLE", listing.fileInfos[0].rawName);
    ASSERT_TRUE(path);
    EXPECT_EQ(InstFileCtrLib::delFile(path->c_str(), true), result::kSuccess);
    EXPECT_FALSE(simulated->read("USER:/STYLE/" + raw));
}

TEST_P(FileTransferTest, LocalFileThatCannotBeReadIsAGeneralFailure) {
    EXPECT_EQ(InstFileCtrLib::sendNormalFile((local / "missing").c_str(), "USER:/x"),
              result::kFailure);
    EXPECT_EQ(InstFileCtrLib::sendNormalFile(nullptr, "USER:/x"), result::kFailure);
    // Both failures, the unreadable file and the null path, are found before the keyboard is asked
    // anything.
    EXPECT_EQ(keyboard().requestCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, FileTransferTest, ::testing::Values(Road::Cable, Road::Network),
                         [](const auto& info) {
                             return info.param == Road::Cable ? "SysEx" : "Zfp";
                         });

// Several pieces in flight at once over a link with a delay each way.
class WindowTest : public RoadFixture, public ::testing::WithParamInterface<Road> {
protected:
    // The changes start from the settings useRoad has just stored, which keeps the simulator's
    // port. With a window of four pieces, a file of ten pieces and a part needs eleven data
    // messages, so the window has to move on while replies are still under way.
    void SetUp() override {
        useRoad(GetParam());
        ConnectionSettings settings = connectionSettings();
        settings.networkWindow = 4 * zfp::kDataChunk;
        settings.cableWindow = 4 * sysex::kDataChunk;
        setConnectionSettings(settings);
        simulated->setLinkModel(delayed());
    }
    static tools::LinkModel delayed() { return {std::chrono::milliseconds(2), 0, {}}; }

    // Ten pieces and a part: more than two windows.
    std::string content() const { return contentOfSize(piecesOfFile(10)); }
    int32_t send(const std::string& content, const Progress& progress = {}) {
        // The string returned by localFile lives until the end of the whole call, so the pointer
        // stays valid during the transfer.
        return InstFileCtrLib::sendNormalFile(localFile("sent.bin", content).c_str(), "USER:/w.bin", progress);
    }
    int32_t receive(const Progress& progress = {}) {
        return InstFileCtrLib::receiveFile("USER:/w.bin", copy().c_str(), progress);
    }
    std::string copy() const { return (local / "copy.bin").string(); }
    // An empty optional means that there is no local file at all, which the tests need to tell
    // apart from an empty or partial one.
    std::optional<std::string> copied() const {
        if (!fs::exists(copy())) return std::nullopt;
        std::ifstream in(copy(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // What the keyboard does on its own threads (a lost cable) is waited for; the limit only
    // guards against a hang.
    template <class Condition>
    static bool eventually(Condition condition) {
        for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One last look after the limit, in case the condition came true during the final sleep.
        return condition();
    }
};

TEST_P(WindowTest, FilesSentAndReceivedArriveWhole) {
    const std::string sent = content();

    ASSERT_EQ(send(sent), result::kSuccess);
    EXPECT_EQ(simulated->read("USER:/w.bin"), sent);
    ASSERT_EQ(receive(), result::kSuccess);
    EXPECT_EQ(copied(), sent);
}

TEST_P(WindowTest, CancelInMidWindowSendsAbortAndLeavesNothing) {
    const std::string sent = content();
    const auto cancelHalfway = [](uint64_t done, uint64_t total) {
        if (done > total / 2) InstFileCtrLib::cancel();
    };

    EXPECT_EQ(send(sent, cancelHalfway), result::kCancelled);
    EXPECT_EQ(keyboard().requestCount(tools::Operation::Abort), 1);
    EXPECT_FALSE(simulated->read("USER:/w.bin"));
    EXPECT_TRUE(incomingIsEmpty());

    simulated->put("USER:/w.bin", sent);
    EXPECT_EQ(receive(cancelHalfway), result::kCancelled);
    // The count runs on from the cancelled send: one Abort for that and one for this receive.
    EXPECT_EQ(keyboard().requestCount(tools::Operation::Abort), 2);
    EXPECT_FALSE(copied());
}

TEST_P(WindowTest, LostLinkInMidWindowGivesNoAnswerAndWritesNothing) {
    // On the cable a lost link is silence: the wait for it is kept short.
    ConnectionSettings settings = connectionSettings();
    settings.file.replyTimeout = std::chrono::milliseconds(300);
    setConnectionSettings(settings);
    const std::string sent = content();
    tools::LinkModel losing = delayed();
    // The link dies after half the file's bytes, while pieces are still in flight.
    losing.lostAfter = sent.size() / 2;

    simulated->setLinkModel(losing);
    EXPECT_EQ(send(sent), result::kNoAnswer);
    EXPECT_FALSE(simulated->read("USER:/w.bin"));
    EXPECT_TRUE(eventually([&] { return incomingIsEmpty(); }));

    // The link works again before the losing model is set anew, so the receive does not simply
    // inherit the link the send had lost.
    simulated->setLinkModel(delayed());
    simulated->put("USER:/w.bin", sent);
    simulated->setLinkModel(losing);
    EXPECT_EQ(receive(), result::kNoAnswer);
    EXPECT_FALSE(copied());
}

TEST_P(WindowTest, ReplyLostInMidWindowIsRecovered) {
    const std::string sent = content();

    // The reply to the sixth piece is lost; the pieces after it are in flight already.
    keyboard().setFault(Fault::LoseOneReply, 5);
    ASSERT_EQ(send(sent), result::kSuccess);
    EXPECT_EQ(simulated->read("USER:/w.bin"), sent);

    // The fault loses a single reply, so it has to be set again for the receive.
    keyboard().setFault(Fault::LoseOneReply, 5);
    ASSERT_EQ(receive(), result::kSuccess);
    EXPECT_EQ(copied(), sent);
}

INSTANTIATE_TEST_SUITE_P(Roads, WindowTest, ::testing::Values(Road::Cable, Road::Network),
                         [](const auto& info) { return info.param == Road::Cable ? "SysEx" : "Zfp"; });

// A keyboard that stops answering or drops the link, at once or in mid-transfer: the operation
// ends with the no-answer code after the time-out, and leaves no partial file.
struct FaultCase {
    const char* name;
    Road road;
    Fault fault;
    // Handed to setFault with the fault: 0 lets it strike from the start, 5 lets five data
    // messages pass first.
    int afterDataMessages;
};

class FileTransferFaultTest : public RoadFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        useRoad(GetParam().road);
        // Short, as every case waits out the time-out twice.
        ConnectionSettings settings = connectionSettings();
        // Two waits of 300 ms make about 0.6 s a case, against 4 s with the fixture's 2000 ms.
        settings.file.replyTimeout = std::chrono::milliseconds(300);
        setConnectionSettings(settings);
    }
};

TEST_P(FileTransferFaultTest, SendEndsWithNoAnswer) {
    // At least six full pieces and a part, thus seven data messages, so a fault that waits for
    // five of them still strikes before the file is complete.
    const std::string source = localFile("big.bin", contentOfSize(std::max<size_t>(100 * 1000, piecesOfFile(6))));
    keyboard().setFault(GetParam().fault, GetParam().afterDataMessages);

    EXPECT_EQ(InstFileCtrLib::sendNormalFile(source.c_str(), "USER:/big.bin"), result::kNoAnswer);
    EXPECT_FALSE(simulated->read("USER:/big.bin"));
}

TEST_P(FileTransferFaultTest, ReceiveEndsWithNoAnswer) {
    simulated->put("USER:/big.bin", contentOfSize(std::max<size_t>(100 * 1000, piecesOfFile(6))));
    keyboard().setFault(GetParam().fault, GetParam().afterDataMessages);
    const std::string copy = (local / "copy.bin").string();

    EXPECT_EQ(InstFileCtrLib::receiveFile("USER:/big.bin", copy.c_str()), result::kNoAnswer);
    EXPECT_FALSE(fs::exists(copy));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileTransferFaultTest,
    ::testing::Values(FaultCase{"SysExStallAtOnce", Road::Cable, Fault::Stall, 0},
                      FaultCase{"SysExStallMidway", Road::Cable, Fault::Stall, 5},
                      FaultCase{"SysExUnpluggedMidway", Road::Cable, Fault::Drop, 5},
                      FaultCase{"ZfpStallAtOnce", Road::Network, Fault::Stall, 0},
                      FaultCase{"ZfpStallMidway", Road::Network, Fault::Stall, 1},
                      FaultCase{"ZfpDropMidway", Road::Network, Fault::Drop, 1}),
    [](const auto& info) { return info.param.name; });

TEST(FileRouteTest, KeyboardThatCannotBeReachedAnswersNoAnswer) {
    ConnectionSettings settings;
    settings.file.replyTimeout = std::chrono::milliseconds(100);
    settings.filePort = 1;  // nothing listens there
    setConnectionSettings(settings);
    // Leaves the MIDI port without a keyboard from an earlier test, so the cable half below has
    // nothing to answer it. Both roads must report the same code, whether the connection fails or
    // the reply stays out.
    MyMidiPort::getInstance().init({});

    InstFileCtrLib::setRoute({true, "127.0.0.1"});
    EXPECT_EQ(InstFileCtrLib::getDrvInfAryh().resultCode, result::kNoAnswer);
    InstFileCtrLib::setRoute({});
    EXPECT_EQ(InstFileCtrLib::getDrvInfAryh().resultCode, result::kNoAnswer);
}

}  // namespace
}  // namespace crateloom::connection
