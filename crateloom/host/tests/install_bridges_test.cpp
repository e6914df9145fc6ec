// The "controller" methods of files, installs, lists, defragmentation, the wave cache and
// cancellation, called through the channel the way the UI app calls them, against the keyboard
// simulator.

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "crateloom/connection/inst_file_ctr_lib.h"
#include "crateloom/connection/midi_port.h"
#include "crateloom/connection/settings.h"
#include "crateloom/host/controller_bridge.h"
#include "crateloom/host/install_bridges.h"
#include "crateloom/host/midi_bridges.h"
#include "crateloom/host/native_to_host.h"
#include "crateloom/host/testing/native_side.h"
#include "crateloom/host/tests/host_test_support.h"
#include "crateloom/install/tests/install_fixture.h"
#include "engine/messenger.h"
#include "engine/testing/qt_test_support.h"
#include "tools/keyboard_simulator/transports.h"
#include "vqz_contents_install_data.pb.h"
#include "vqz_contents_list.pb.h"
#include "vqz_defrag_data.pb.h"
#include "vqz_driveinfo_result.pb.h"
#include "vqz_filelist_result.pb.h"
#include "vqz_progress_info.pb.h"

namespace crateloom {
namespace {

namespace fs = std::filesystem;
using crateloom::connection::InstFileCtrLib;
using engine::Value;
using crateloom::testing::mapOf;
using engine::testing::waitUntil;
using Application::Testing::writeText;

// Every install, defragmentation and well-formed list request in these tests names this model, so
// that what one call installs can be found by the next.
const std::string kKeyboardModel = "ZRD-QT52";

// The buffer is sized from ByteSizeLong first, so that SerializeToArray fills it exactly; a
// message with no field set gives an empty buffer.
template <class Message>
engine::Bytes encode(const Message& message) {
    engine::Bytes bytes(message.ByteSizeLong());
    message.SerializeToArray(bytes.data(), int(bytes.size()));
    return bytes;
}

// A reply that holds no bytes, or bytes that do not parse, is recorded as a failure, but the test
// goes on with whatever the message then holds. The failures recorded here are therefore the ones
// to read first when later field checks fail as well.
template <class Message>
Message decode(const Value& value) {
    Message message;
    const auto* bytes = value.getIf<engine::Bytes>();
    EXPECT_TRUE(bytes);
    if (bytes) {
        EXPECT_TRUE(message.ParseFromArray(bytes->data(), int(bytes->size())));
    }
    return message;
}

// Wraps a result code so that a reply's whole value is compared at once; a null or text answer
// then fails the comparison instead of having to be unpacked first.
Value code(int32_t value) { return Value(value); }

// The native side's channels with a simulated keyboard on the network road.
class ControllerFixture : public ::testing::Test, protected testing::NativeSide {
protected:
    void SetUp() override {
        // A failure here leaves SetUp before the start; gtest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(Application::Testing::testVoiceRegistered);
        start(testing::Road::Network);
    }
    void TearDown() override { stop(); }

    // Builds the argument of "sendPackInstallData". Without a voice pack it writes nothing to
    // disk, and the caller must already have laid out the content under root. With one, it also
    // writes the pack's files, the voices in the pack's own folder and the waves in a folder next
    // to it, directly under root.
    Value installRequest(const fs::path& root, const std::string& voicePack = "") {
        ContentsInstallData data;
        data.set_newinstallfoldername("MyContent");
        data.set_newinstallcontentsrootpath(root.string());
        data.set_modelname(kKeyboardModel);
        if (!voicePack.empty()) {
            const fs::path folder = root / voicePack / "UVF-Voice";
            // The 2 is the number of voices in the pack, which the voice list test counts again on
            // the keyboard.
            Application::Testing::writeVoicePack(folder, root / "UVF-Waves", voicePack, 2, 64 * 1024);
            auto* pack = data.add_newinstallvoicepackdata();
            pack->set_packname(voicePack);
            // The data path is the folder the voices were written to, one level below the folder
            // named after the pack.
            pack->set_newinstalldatapath(folder.string());
        }
        return Value(encode(data));
    }

    // Asks one of the "getInstalled..." methods and decodes its reply. The result code is not
    // checked here, since an empty keyboard rightly answers with one that is not 0.
    ContentsInfoListWithResultCode list(const char* method) {
        return decode<ContentsInfoListWithResultCode>(call(method, mapOf({{"modelName", Value(kKeyboardModel)}})).value);
    }
};

// The files are laid out before the request is sent, as the request names only their root folder
// and the folder name to install under. Each kind is then listed by its own method, with the item
// named without its extension: Pop.sty is listed as "Pop".
TEST_F(ControllerFixture, StylesMultiPadsAndSongsInstallListAndDelete) {
    const fs::path root = local / "content";
    writeText(root / "UVF-Style" / "Pop.sty", "style");
    writeText(root / "MultiPad" / "Hits.pad", "pad");
    writeText(root / "Song" / "Tune.mid", "song");

    EXPECT_EQ(call("sendPackInstallData", installRequest(root)).value, code(0));

    // pack name -> item names, as listed
    auto packsOf = [](const ContentsInfoListWithResultCode& installed) {
        // Indexing the map creates the entry even when a pack has no items, so the empty
        // install-now folders show up in the comparison. The map sorts by name, so the order of
        // the packs in the reply is not checked.
        std::map<std::string, std::vector<std::string>> packs;
        for (const auto& pack : installed.contentsinfolist()) {
            auto& items = packs[pack.packname()];
            for (const auto& item : pack.contentsinfolist()) items.push_back(item.contentsname());
        }
        return packs;
    };
    using Packs = std::map<std::string, std::vector<std::string>>;
    for (const auto& [method, item, marker] :
         {std::tuple{"getInstalledStyleList", "Pop", "STYLE_INSTALL_NOW"},
          std::tuple{"getInstalledMultiPadList", "Hits", "MULTI PAD_INSTALL_NOW"},
          std::tuple{"getInstalledSongList", "Tune", "SONG_INSTALL_NOW"}}) {
        const auto installed = list(method);
        EXPECT_EQ(installed.resultcode(), 0u) << method;
        // The whole map is compared, so a pack too many fails as well as one missing, for instance
        // a style that also turned up among the songs.
        EXPECT_EQ(packsOf(installed), (Packs{{"MyContent", {item}}, {marker, {}}})) << method;
    }

    // With isFile false the path names a folder, which goes with all it holds. The install-now
    // folder beside it must stay, which is why the list afterwards still answers 0 and has one
    // pack without items.
    EXPECT_EQ(call("deleteFile", mapOf({{"targetFilePath", Value("I:/STYLE/MyContent")}, {"isFile", Value(false)}}))
                  .value,
              code(0));
    const auto styles = list("getInstalledStyleList");
    EXPECT_EQ(styles.resultcode(), 0u);
    EXPECT_EQ(packsOf(styles), (Packs{{"STYLE_INSTALL_NOW", {}}}));
    // With isFile true only the one file is named, so its absence is checked on the simulator
    // itself rather than through a pack list.
    EXPECT_EQ(call("deleteFile", mapOf({{"targetFilePath", Value("I:/SONG/MyContent/Tune.mid")},
                                         {"isFile", Value(true)}}))
                  .value,
              code(0));
    EXPECT_FALSE(simulated->read("I:/SONG/MyContent/Tune.mid"));
}

TEST_F(ControllerFixture, VoicePackInstallReportsProgressAndTheWaveCacheCanBeFetched) {
    EXPECT_EQ(call("sendPackInstallData", installRequest(local / "content", "Strings")).value, code(0));

    // The pack, and the install-now folder the UI app looks for.
    const auto voices = list("getInstalledVoiceList");
    // Fatal, because the lines below index both packs; unlike the style test, this one also fixes
    // their order, with the install-now folder last.
    ASSERT_EQ(voices.contentsinfolist_size(), 2);
    EXPECT_EQ(voices.contentsinfolist(0).packname(), "Strings");
    EXPECT_EQ(voices.contentsinfolist(0).contentsinfolist_size(), 2);
    EXPECT_EQ(voices.contentsinfolist(1).packname(), "VOICE_INSTALL_NOW");
    EXPECT_EQ(voices.contentsinfolist(1).contentsinfolist_size(), 0);

    // The install call has already been answered, so the store's current value is its last report:
    // everything sent, and a share of 1.0. The total is checked to be above zero because 0 of 0
    // would also pass the equality.
    BridgeProgressInfo progress;
    const auto bytes = progressStore()->current().progressInfoData;
    ASSERT_TRUE(progress.ParseFromArray(bytes.data(), int(bytes.size())));
    EXPECT_GT(progress.totalfilesize(), 0u);
    EXPECT_EQ(progress.totalsendsize(), progress.totalfilesize());
    EXPECT_DOUBLE_EQ(progress.progressper(), 1.0);

    // The reply is the path of a local copy, not the cache's text, so the file is opened to look
    // at its content.
    const auto path = call("getWaveRomCache", mapOf({{"driveName", Value("I:")}})).value;
    ASSERT_TRUE(path.is<std::string>());
    EXPECT_NE(Application::Testing::readText(path.get<std::string>()).find("<waves>"), std::string::npos);
    // Fetched into the process's private folder, never straight into the shared /tmp.
    const fs::path folder = fs::path(path.get<std::string>()).parent_path();
    EXPECT_NE(folder, fs::temp_directory_path());
    // The mask keeps the group and others bits only: a folder of mode 0700 leaves none, while 0750
    // would leave 0050 and fail.
    EXPECT_EQ(fs::status(folder).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

TEST_F(ControllerFixture, DefragmentationWithNothingToKeepEmptiesTheVoiceMemory) {
    // Something must be installed first, or an emptied voice memory could not be told from one
    // that was never filled.
    ASSERT_EQ(call("sendPackInstallData", installRequest(local / "content", "Strings")).value, code(0));
    // What the UI app sends when there is no pack to keep: no root, no packs.
    DefragData nothing;
    nothing.set_modelname(kKeyboardModel);
    EXPECT_EQ(call("executeDefrag", Value(encode(nothing))).value, code(0));
    const auto voices = list("getInstalledVoiceList");
    // The code is 0, not the 40 an untouched keyboard gives for its songs, because the install-now
    // folder is still there to be listed.
    EXPECT_EQ(voices.resultcode(), 0u);
    ASSERT_EQ(voices.contentsinfolist_size(), 1);
    EXPECT_EQ(voices.contentsinfolist(0).packname(), "VOICE_INSTALL_NOW");
    EXPECT_EQ(voices.contentsinfolist(0).contentsinfolist_size(), 0);

    // Laid out as the UI app downloads the kept voices again.
    const fs::path defrag = local / "temp_defrag";
    DefragData data;
    data.set_defragrootpath(defrag.string());
    data.set_modelname(kKeyboardModel);
    // The waves lie directly under the defragmentation root, beside the pack's folder, in the same
    // layout installRequest uses.
    Application::Testing::writeVoicePack(defrag / "Brass" / "UVF-Voice", defrag / "UVF-Waves", "Brass", 1);
    auto* pack = data.add_defragvoicepackdata();
    pack->set_packname("Brass");
    pack->set_defragdatapath((defrag / "Brass" / "UVF-Voice").string());
    EXPECT_EQ(call("executeDefrag", Value(encode(data))).value, code(0));
    // The memory was empty before this second run, so Brass can only have come from the packs the
    // request named.
    EXPECT_EQ(list("getInstalledVoiceList").contentsinfolist(0).packname(), "Brass");
}

TEST_F(ControllerFixture, FileMethodsReachTheKeyboard) {
    const auto file = local / "sub" / "z.pad";
    writeText(file, "pad");
    // The destination is the folder text followed directly by the file's name.
    EXPECT_EQ(call("sendContentsFile", mapOf({{"filePath", Value(file.string())}, {"destPath", Value("USER:/")}}))
                  .value,
              code(0));
    // The local folder "sub" is not carried over: "USER:/" followed by "z.pad" gives
    // "USER:/z.pad".
    EXPECT_EQ(simulated->read("USER:/z.pad"), "pad");

    const auto drives = decode<GetDrvInfAryhResult>(call("getDeviceDriveInfo").value);
    EXPECT_EQ(drives.result_code(), 0);
    ASSERT_EQ(drives.mediatypeinfos_size(), 2);
    EXPECT_EQ(drives.mediatypeinfos(1).drvtype(), 66u);
    EXPECT_EQ(drives.mediatypeinfos(1).drvpath(), "I:");

    // This method replies with a result code alone; the listing itself is published to the file
    // store and is read from there. Its argument is the bare folder text, not a map.
    EXPECT_EQ(call("getDeviceFileList", Value("USER:/")).value, code(0));
    BridgeResult listing;
    const auto bytes = fileStore()->current().fileInfoData;
    ASSERT_TRUE(listing.ParseFromArray(bytes.data(), int(bytes.size())));
    EXPECT_EQ(listing.result_code(), 0);
    EXPECT_EQ(listing.file_path(), "USER:/");
    // The file sent above is the only one in the folder, and its size is the three bytes of "pad".
    ASSERT_EQ(listing.fileinfo_mangs_size(), 1);
    EXPECT_EQ(listing.fileinfo_mangs(0).filename(), "z.pad");
    EXPECT_EQ(listing.fileinfo_mangs(0).filesize(), 3u);

    // Cancelling when no transfer is under way is still answered with 0.
    EXPECT_EQ(call("cancelSend").value, code(0));
}

// With nothing installed, the list reply still decodes and carries code 40 with no packs, while
// the wave cache call answers an empty text instead of a path.
TEST_F(ControllerFixture, ListingOfAnEmptyKeyboardCarriesTheKeyboardsCode) {
    const auto songs = list("getInstalledSongList");
    EXPECT_EQ(songs.resultcode(), 40u);
    EXPECT_EQ(songs.contentsinfolist_size(), 0);
    EXPECT_EQ(call("getWaveRomCache", mapOf({{"driveName", Value("I:")}})).value, Value(std::string()));
}

// Arguments of the wrong shape: an error reply, the failure code 6 for calls that answer a result
// code, null for the lists, an empty text for the wave cache; the keyboard is never asked.
enum class Answer { Error, Code6, Null, EmptyText };

// One wrongly shaped call and the answer it must get; the name becomes part of the test's name, so
// it has to be unique and made of letters and digits.
struct MalformedCase {
    const char* name;
    const char* method;
    Value arguments;
    Answer answer;
};

class MalformedCallTest : public ControllerFixture, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedCallTest, AnswersWithoutAskingTheKeyboard) {
    // Counted after SetUp, so requests made while connecting are left out and the difference is
    // what the malformed call itself caused.
    const int before = simulated->keyboard().requestCount();
    const auto reply = call(GetParam().method, GetParam().arguments);
    switch (GetParam().answer) {
        case Answer::Error: EXPECT_TRUE(reply.isError()); break;
        case Answer::Code6: EXPECT_EQ(reply.value, code(6)); break;
        case Answer::Null: EXPECT_EQ(reply.value, Value()); break;
        case Answer::EmptyText: EXPECT_EQ(reply.value, Value(std::string())); break;
    }
    // The switch compares only the value for these answers, so success is checked separately; a
    // null value alone would not prove that the reply was not an error.
    if (GetParam().answer != Answer::Error) {
        EXPECT_TRUE(reply.isSuccess());
    }
    EXPECT_EQ(simulated->keyboard().requestCount(), before);
}

// Each byte has its continuation bit set, so the first field's tag never ends and parsing as a
// protobuf message fails.
const engine::Bytes kGarbage{0xFF, 0xFF, 0xFF};

// The answer depends on which argument is wrong, not only on how. For deleteFile, a text in isFile
// gives code 6, but a number in targetFilePath gives an error reply, as does leaving isFile out. A
// change to a bridge's argument checks must keep these differences.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MalformedCallTest,
    ::testing::Values(
        MalformedCase{"SendContentsFileNotAMap", "sendContentsFile", Value("x"), Answer::Code6},
        MalformedCase{"SendContentsFileNotATextMap", "sendContentsFile",
                      mapOf({{"filePath", Value(int32_t{1})}, {"destPath", Value("USER:/")}}), Answer::Code6},
        MalformedCase{"SendContentsFileWithoutDest", "sendContentsFile", mapOf({{"filePath", Value("/a")}}),
                      Answer::Error},
        MalformedCase{"DeviceFileListNotText", "getDeviceFileList", Value(int32_t{3}), Answer::Error},
        MalformedCase{"InstallNotBytes", "sendPackInstallData", Value("data"), Answer::Error},
        MalformedCase{"InstallUndecodable", "sendPackInstallData", Value(kGarbage), Answer::Code6},
        MalformedCase{"DeleteNotAMap", "deleteFile", Value("I:/x"), Answer::Code6},
        MalformedCase{"DeleteIsFileNotBoolean", "deleteFile",
                      mapOf({{"targetFilePath", Value("I:/x")}, {"isFile", Value("yes")}}), Answer::Code6},
        MalformedCase{"DeleteWithoutIsFile", "deleteFile", mapOf({{"targetFilePath", Value("I:/x")}}), Answer::Error},
        MalformedCase{"DeletePathNotText", "deleteFile",
                      mapOf({{"targetFilePath", Value(int32_t{1})}, {"isFile", Value(true)}}), Answer::Error},
        MalformedCase{"VoiceListNoArguments", "getInstalledVoiceList", Value(), Answer::Null},
        MalformedCase{"StyleListModelNotText", "getInstalledStyleList", mapOf({{"modelName", Value(int32_t{1})}}),
                      Answer::Null},
        MalformedCase{"MultiPadListWithoutModel", "getInstalledMultiPadList", mapOf({{"other", Value("x")}}),
                      Answer::Error},
        MalformedCase{"SongListNotAMap", "getInstalledSongList", Value("ZRD-QT52"), Answer::Null},
        MalformedCase{"DefragNotBytes", "executeDefrag", Value(int32_t{0}), Answer::Error},
        MalformedCase{"DefragUndecodable", "executeDefrag", Value(kGarbage), Answer::Code6},
        MalformedCase{"WaveCacheNoArguments", "getWaveRomCache", Value(), Answer::EmptyText},
        MalformedCase{"WaveCacheDriveNotText", "getWaveRomCache", mapOf({{"driveName", Value(int32_t{1})}}),
                      Answer::Error}),
    [](const auto& info) { return info.param.name; });

// A keyboard on the cable: its MIDI goes through the UI app's "SendMidiMessage" handler, which
// can hold its answers the way a busy UI thread would.
class CableFixture : public ::testing::Test, protected testing::NativeSide {
protected:
    void SetUp() override {
        ASSERT_TRUE(Application::Testing::testVoiceRegistered);
        start(testing::Road::Cable);
        engine::BasicMessageChannel(link.app(), "SendMidiMessage")
            .setMessageHandler([this](const Value& message, engine::BasicMessageChannel::Reply reply) {
                engine::Bytes bytes;
                // The message arrives as a list of integers, one for each MIDI byte.
                for (const Value& value : message.get<engine::ValueList>()) bytes.push_back(uint8_t(value.get<int32_t>()));
                // While held, a message neither reaches the keyboard nor is answered, so its
                // sender stays waiting; the reply callback is kept with the bytes so that both can
                // be completed later.
                if (hold) {
                    held.emplace_back(std::move(bytes), std::move(reply));
                    return;
                }
                toKeyboard(bytes);
                reply(Value(int32_t{0}));
            });
    }
    void TearDown() override {
        // Messages still held must be answered before stopping, as a worker may be waiting on one,
        // also when the test body ended early on a failed ASSERT. After a test that released them
        // itself, this finds the queue empty.
        release();
        stop();
    }

    // Delivers the held messages in the order they came and answers each. The flag is cleared
    // first, so that a message arriving from then on is passed straight through instead of being
    // added to the queue this loop walks.
    void release() {
        hold = false;
        for (auto& [bytes, reply] : held) {
            toKeyboard(bytes);
            reply(Value(int32_t{0}));
        }
        held.clear();
    }

    bool hold = false;
    std::deque<std::pair<engine::Bytes, engine::BasicMessageChannel::Reply>> held;
};

TEST_F(CableFixture, CancelIsAnsweredWhileAnInstallWaitsOnSendMidiMessage) {
    Application::Testing::writeVoicePack(local / "Strings", local / "UVF-Waves", "Strings", 1);
    ContentsInstallData data;
    data.set_modelname(kKeyboardModel);
    data.set_newinstallcontentsrootpath(local.string());
    auto* pack = data.add_newinstallvoicepackdata();
    pack->set_packname("Strings");
    pack->set_newinstalldatapath((local / "Strings").string());

    // Set before the install begins, so that its very first MIDI message is caught.
    hold = true;
    // The channel is invoked directly, since call hands back the finished reply and this install
    // gives none until its messages are released. An empty optional means no answer yet.
    std::optional<engine::MethodReply> installReply;
    engine::MethodChannel(link.app(), "controller")
        .invokeMethod("sendPackInstallData", Value(encode(data)),
                      [&](const engine::MethodReply& reply) { installReply = reply; });
    // The install's worker is now blocked until the UI app answers its MIDI message.
    ASSERT_TRUE(waitUntil([&] { return !held.empty(); }));

    std::optional<engine::MethodReply> cancelReply;
    engine::MethodChannel(link.app(), "controller")
        .invokeMethod("cancelSend", Value(), [&](const engine::MethodReply& reply) { cancelReply = reply; });
    // The wait ends while the install is still blocked, so a cancel that queued behind the install
    // would time out here.
    ASSERT_TRUE(waitUntil([&] { return cancelReply.has_value(); }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(cancelReply->value, code(0));
    // Shows that the cancel was answered on its own, not because the install had finished
    // meanwhile.
    EXPECT_FALSE(installReply.has_value());

    // Answering the held message lets the worker run on and find the cancel; the install then
    // answers 1 instead of 0, and the keyboard has no pack.
    release();
    ASSERT_TRUE(waitUntil([&] { return installReply.has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(installReply->value, code(1));
    EXPECT_TRUE(simulated->keyboard().installedPacks().empty());
}

TEST(InstallBridgeTest, ProgressReportsReachTheStoreEveryOne) {
    engine::testing::application();
    auto store = makeStore<ProgressInfoData>();
    AppDelegate::progressInfoDataStore.set(store);
    // Declared before the subscription, so it is destroyed after it and the callback's reference
    // stays valid for as long as the subscription lives.
    std::vector<engine::Bytes> seen;
    auto subscription = store->fastSteam().subscribe([&](const ProgressInfoData& d) { seen.push_back(d.progressInfoData); });
    // Two identical reports on purpose: a store that dropped a value equal to its current one
    // would deliver only the first.
    InstallProgress::notifyProgress(100, 50, 10, 0.5);
    InstallProgress::notifyProgress(100, 50, 10, 0.5);
    // Cleared before the first ASSERT, which may leave the test early, so that this store does not
    // stay behind in the shared slot for later tests.
    AppDelegate::progressInfoDataStore.set(nullptr);

    ASSERT_GE(seen.size(), 3u);  // the empty first value, then both reports
    BridgeProgressInfo info;
    ASSERT_TRUE(info.ParseFromArray(seen.back().data(), int(seen.back().size())));
    EXPECT_EQ(info.totalfilesize(), 100u);
    EXPECT_EQ(info.totalsendsize(), 50u);
    EXPECT_EQ(info.datasize(), 10u);
    EXPECT_DOUBLE_EQ(info.progressper(), 0.5);
    // The last two values are the two equal reports; had one been dropped, the value before the
    // last would be the empty first one. The size check above keeps this index in range.
    EXPECT_EQ(seen[seen.size() - 2], seen.back());
}

}  // namespace
}  // namespace crateloom
