// The install jobs: their file counts, the staging tree and install message of each road, and
// whole runs from the local content server into the keyboard simulator over the real native
// side.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/services/channel_client.h"
#include "app/services/testing/content_server_program.h"
#include "app/services/install_jobs.h"
#include "app/services/install_progress.h"
#include "app/services/keyboard_selection.h"
#include "app/services/settings.h"
#include "app/services/testing/install_content.h"
#include "app/services/testing/services_test.h"
#include "app/services/tests/services_test_support.h"
#include "crateloom/connection/inst_file_ctr_lib.h"
#include "crateloom/host/testing/native_side.h"
#include "crateloom/rom/tests/wave_builder.h"
#include <QProcess>

namespace app::services {
namespace {

namespace fs = std::filesystem;
using crateloom::testing::Road;
using crateloom::tools::Operation;
using engine::testing::waitUntil;
using model::Instruments;

using testing::kModel;

// The voices are given by title, not by id, so a voice here matches the catalogue through its
// name: "Warm Pad" leads to V1 and "Bright Piano" to V2. A title the catalogue lacks, such as
// "Unknown", stands for a voice that cannot be fetched.
ContentsInfoWithPack installedPack(const std::string& name, const std::vector<std::string>& voices) {
    ContentsInfoWithPack pack;
    pack.set_packname(name);
    for (const auto& voice : voices) pack.add_contentsinfolist()->set_contentsname(voice);
    return pack;
}

// Paths are relative to the folder and sorted, because a directory iterator gives no fixed order
// and the tests compare whole lists. Expected lists must follow byte order: a space sorts before a
// dot, so "Warm Pad Too.uvf" comes before "Warm Pad.uvf". Empty folders do not show up in the
// result.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    // A folder that was never created gives an empty list, so a test sees a plain mismatch instead
    // of an exception from the iterator.
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The catalogue every test starts from. Voices V1..V3 have waves of their own; VA and VB bring
// different bytes under one wave name, VC the same bytes as V1 under V1's wave name. SAB and SV
// each include two of those voices.
struct Catalogue {
    // The wave bytes decide which voices can be staged together: VA and VB clash on "shared.wav"
    // (300 times 'a' against 300 times 'b'), while V1 and VC agree on "warm.wav". Changing a
    // length or a fill letter here can turn a clash into a match and undo the failure tests.
    explicit Catalogue(testing::InstallContent& content) {
        v1 = content.voice("V1", "Warm Pad", "warm.wav", std::string(300, 'w'));
        v2 = content.voice("V2", "Bright Piano", "piano.wav", std::string(300, 'p'));
        v3 = content.voice("V3", "Nylon Guitar", "nylon.wav", std::string(300, 'n'));
        va = content.voice("VA", "Organ A", "shared.wav", std::string(300, 'a'));
        vb = content.voice("VB", "Organ B", "shared.wav", std::string(300, 'b'));
        vc = content.voice("VC", "Warm Pad Too", "warm.wav", std::string(300, 'w'));
        // Included voices are a list of ids split by "|", and empty pieces are dropped: "V1||V2"
        // means two voices, as "VA|VB" does. The doubled separator is kept here so that every run
        // with S1 also covers the empty piece.
        s1 = content.style("S1", "Style One", "V1||V2");
        s2 = content.style("S2", "Style Two", "V3");
        s3 = content.style("S3", "Plain Style", "");
        sa = content.style("SA", "Style A", "VA");
        sb = content.style("SB", "Style B", "VB");
        sc = content.style("SC", "Style C", "VC");
        sab = content.style("SAB", "Style A B", "VA|VB");
        sv = content.style("SV", "Style Warm", "V1|VC");
        m1 = content.multiPad("M1", "Pad One", "V2");
        g1 = content.song("G1", "Song One");
        // Written last, once all the items above are registered. Items that a test adds later are
        // not in the voice list that SetUp loads, so such tests make their VoiceData directly from
        // the returned metadata.
        content.writeCatalogues();
    }
    model::VoiceMetaData v1, v2, v3, va, vb, vc;
    model::StyleMetaData s1, s2, s3, sa, sb, sc, sab, sv;
    model::MultiPadMetaData m1;
    model::SongMetaData g1;
};

// Shared fixture for the counting, staging and whole-run tests. SetUp starts the content server
// and loads the voice list; the native side and the simulated keyboard stay off until
// startKeyboard is called, so tests that stop at the staging tree do not need them.
class InstallJobsTest : public testing::ServicesTest, protected crateloom::testing::NativeSide {
public:
    // The content folder lies under the test's own root folder, which a base class has ready
    // before the members are built. The lambda supplies the voice document for voices registered
    // without one of their own.
    InstallJobsTest()
        : content(fs::path(folders.root().toStdString()) / "content",
                  [](const std::string& wave) { return Application::Testing::voiceDocument(wave); }),
          catalogue(content) {}

    void SetUp() override {
        startContentServer();
        // The voice list has to be loaded before a job runs: the jobs turn included ids and
        // installed titles into voices through it, and so does voice() below.
        const auto loading = container.notifier(allVoiceListProvider)->fetchContentsList({Instruments::qt52});
        await(loading);
        // Six voices: V1, V2, V3, VA, VB and VC. A voice added to the catalogue changes this
        // number.
        ASSERT_EQ(container.read(allVoiceListProvider).size(), 6u);
        jobs = std::make_unique<InstallJobs>(container);
    }
    // Closing the write channel ends the server program's input, and the wait gives it up to ten
    // seconds to exit. The rest undoes startKeyboard in reverse: the process-wide binding is a raw
    // pointer to the client, so it is cleared before the client is released, and the native side
    // stops last.
    void TearDown() override {
        contentServer.closeWriteChannel();
        contentServer.waitForFinished(10000);
        if (!keyboardStarted) return;
        ChannelClient::bindProcessWide(nullptr);
        client.reset();
        stop();
    }

    // The program prints "READY <port> <origin>"; the App's settings point at it.
    void startContentServer() {
        const QStringList arguments{"--fixtures", QString::fromStdString(content.folder().string())};
        ASSERT_FALSE(testing::startContentServerProgram(contentServer, QStringLiteral(CONTENT_SERVER), arguments).empty());
    }
    QString readLine() { return testing::readProgramLine(contentServer); }
    // A command of the content server program, once it has answered "OK".
    void command(const std::string& line) {
        contentServer.write(QByteArray::fromStdString(line + "\n"));
        EXPECT_EQ(readLine(), "OK") << line;
    }
    // Whether the server has received a request of the path (answered or not).
    bool requested(const std::string& path) {
        contentServer.write("requests\n");
        bool seen = false;
        // Reads on to END even after a match. Stopping early would leave REQUEST lines in the
        // pipe, and the next command() would read one of them in place of "OK". An empty line also
        // ends the loop, so a server that falls silent does not keep it turning.
        for (QString line = readLine(); !line.startsWith("END") && !line.isEmpty(); line = readLine()) {
            // The space after the path makes this a whole-path match: "/archives/S1.zip" does not
            // match a longer path that merely starts the same way.
            if (line.startsWith("REQUEST GET " + QString::fromStdString(path) + " ")) seen = true;
        }
        return seen;
    }

    // The real native side with the simulated keyboard on TCP, and the App's channel client.
    void startKeyboard() {
        start(Road::Network);
        // The cancel tests hold the keyboard's answers on purpose for a while. With a short reply
        // timeout the transfer could fail by itself before the test cancels it, and the result
        // would no longer show what the cancel did.
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.file.replyTimeout = std::chrono::seconds(60);
        });
        client = std::make_shared<ChannelClient>(link.app());
        // Binds the client for the whole process through a raw pointer, so the shared pointer in
        // the fixture must outlive the binding. TearDown relies on keyboardStarted to know that
        // there is something to unbind.
        ChannelClient::bindProcessWide(client.get());
        client->progressInfoDataPresenter.setup(container);
        // Holds the same instrument as inputs(), so the App's state and the job's own inputs agree
        // on the model and the connection type.
        container.notifier(connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{Instruments::qt52, "1.10", "123", model::ConnectType::network});
        keyboardStarted = true;
    }

    static void writeSettings(const nlohmann::json& settings) {
        const QString path = QString::fromStdString(settingsFilePath());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(settings.dump()));
    }

    template <class T>
    static T await(const Task<T>& task) {
        // A task that does not end within 60 seconds throws, which fails the test instead of
        // blocking the whole run. Waits inside the tests are shorter or equal, so a stuck step
        // tends to show up at the step itself.
        if (!waitUntil([&] { return task.isDone(); }, std::chrono::seconds(60))) throw std::runtime_error("task hangs");
        if constexpr (!std::is_void_v<T>) return task.result();
        else task.result();
    }

    // The token is the fixture's own, so token.cancel() in a test reaches a job that is already
    // running. By default there are no packs and no marker, which means a job carries nothing over
    // and fetches every wave; packs passed with marker false are not carried either.
    InstallJobInputs inputs(std::vector<ContentsInfoWithPack> packs = {}, bool marker = false) const {
        return {std::move(packs), marker, token,
                model::ConnectedInstrument{Instruments::qt52, "1.10", "123", model::ConnectType::network}};
    }
    // Looks the voice up in the loaded list, so it works for catalogue voices after SetUp and not
    // for voices registered inside a test.
    std::shared_ptr<VoiceData> voice(const model::VoiceMetaData& meta) {
        return container.notifier(allVoiceListProvider)->getData(meta.productid);
    }
    static std::shared_ptr<StyleData> queued(const model::StyleMetaData& meta) {
        return std::make_shared<StyleData>(meta);
    }

    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& event : recordedEvents()) names.push_back(event.value("name", ""));
        return names;
    }

    // A staging call leaves its tree here for the native side to read, and removeStagingFolder
    // clears it. The whole jobs, runQueueJob and runInstallNowJob, leave no folder behind, whether
    // they succeed, fail or are cancelled.
    fs::path staging() const { return jobs->stagingFolder(); }

    // The order of these members matters: the catalogue's constructor registers its items in
    // content, so content has to be built first.
    testing::InstallContent content;
    Catalogue catalogue;
    QProcess contentServer;
    std::unique_ptr<InstallJobs> jobs;
    CancellationToken token;
    std::shared_ptr<ChannelClient> client;
    bool keyboardStarted = false;
};

TEST_F(InstallJobsTest, FileCountsFollowTheVoicesTheKeyboardAlreadyHolds) {
    const auto& all = container.read(allVoiceListProvider);
    // "Warm Pad" (V1) is on the keyboard twice; "Unknown" is not in the catalogue.
    const std::vector packs{installedPack("VOICE_INSTALL_NOW", {"Warm Pad", "Unknown"}),
                            installedPack("Gig", {"Warm Pad"})};
    // One entry comes back for each installed title that is known, with duplicates kept: V1 is
    // found in both packs and appears twice, and "Unknown" adds nothing. Both entries count as
    // files to fetch, which is the "F 2" in the queue total below.
    const auto found = InstallJobs::foundVoices(all, packs);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->id(), "V1");
    EXPECT_EQ(found[1]->id(), "V1");
    const FoundVoices foundV1{found[0]};

    struct Case {
        const char* name;
        int count;
        int expected;
    };
    // S1 includes V1 and V2, S3 includes none, and M1 includes V2, so the queue mixes found
    // voices, voices still to fetch, and items with no voices at all.
    InstallQueue queue{"Gig", {queued(catalogue.s1), queued(catalogue.s3)}, {voice(catalogue.v2), voice(catalogue.v3)},
                       {std::make_shared<MultiPadData>(catalogue.m1)}, {std::make_shared<SongData>(catalogue.g1)}};
    // A new voice counts two archives, its UVF and its wave; a found voice counts the UVF alone;
    // the item itself counts one. Without packs the queue loses the two carried files, but S1
    // rises from 4 to 5 because V1's wave is needed again: 5 + 1 + 4 + 3 + 1 = 14. "V2|V2" is not
    // merged: 1 + 2 + 2 = 5.
    const Case cases[] = {
        // A, "" and B with A found: the style, A's UVF and B's two archives.
        {"StyleWithAFoundVoice", InstallJobs::itemFileCount("V1||V2", foundV1), 4},
        {"StyleWithoutVoices", InstallJobs::itemFileCount("", foundV1), 1},
        {"AVoiceListedTwice", InstallJobs::itemFileCount("V2|V2", {}), 5},
        // F 2 + S1 4 + S3 1 + voices 4 + M1 3 + song 1.
        {"Queue", InstallJobs::queueFileCount(all, packs, queue), 15},
        {"QueueWithoutMarker", InstallJobs::queueFileCount(all, {}, queue), 14},
        {"OneSongQueue", InstallJobs::queueFileCount(all, packs, {"Gig", {}, {}, {}, queue.songs}), 3},
        {"InstallNowVoice", InstallJobs::installNowFileCount(all, packs, catalogue.v2), 4},
        {"InstallNowStyle", InstallJobs::installNowFileCount(all, packs, catalogue.s1), 6},
        {"InstallNowMultiPad", InstallJobs::installNowFileCount(all, {}, catalogue.m1), 3},
        {"InstallNowSong", InstallJobs::installNowFileCount(all, packs, catalogue.g1), 3},
    };
    for (const auto& c : cases) EXPECT_EQ(c.count, c.expected) << c.name;
    // Empty pieces at the start, in the middle and at the end all vanish, so a stray separator
    // cannot become a voice with an empty id.
    EXPECT_EQ(InstallJobs::voiceIds("|A||B|"), (std::vector<std::string>{"A", "B"}));
}

// What one staging run sends, and the files it leaves where the native side reads them.
struct StagedCase {
    const char* name;
    // Takes the base fixture because StagedMessageTest is itself declared in terms of this struct.
    // The lambdas cast back down, which is valid since these values are run by StagedMessageTest
    // alone.
    std::function<Task<StageOutcome>(InstallJobsTest&)> stage;
    std::string folderName;
    std::string root;  // below the staging folder
    std::vector<std::pair<std::string, std::string>> newPacks;  // name, path below the staging folder
    std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> carried;
    std::vector<std::string> rootFiles;  // every file below the root (a queue's root: all)
};
// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const StagedCase& c, std::ostream* os) { *os << c.name; }

class StagedMessageTest : public InstallJobsTest, public ::testing::WithParamInterface<StagedCase> {
public:
    InstallQueue fullQueue() {
        return {"Gig",
                {queued(catalogue.s1)},
                {voice(catalogue.v3)},
                {std::make_shared<MultiPadData>(catalogue.m1)},
                {std::make_shared<SongData>(catalogue.g1)}};
    }
    // Three kinds of pack: one with a known and an unknown voice, one with no known voice, and one
    // whose name would climb out of its folder if used as a path. The second is not carried, yet
    // it keeps its place in the numbering, so "../Up" lands in "/installedPacks/2/" and not in
    // "/1/".
    const std::vector<ContentsInfoWithPack> packs{installedPack("VOICE_INSTALL_NOW", {"Warm Pad", "Unknown"}),
                                                  installedPack("Nothing Known", {"Unknown"}),
                                                  installedPack("../Up", {"Bright Piano"})};
};

TEST_P(StagedMessageTest, MessageAndTree) {
    const auto& param = GetParam();
    auto run = param.stage(*this);
    const auto outcome = await(run);
    // The result code in the message is read when the assertion fails and not before, so std::get
    // does not throw on a successful run.
    ASSERT_TRUE(std::holds_alternative<StagedInstall>(outcome)) << std::get<ResultCode>(outcome);
    const auto message = std::get<StagedInstall>(outcome).message();
    const std::string base = staging().string();

    EXPECT_EQ(message.newinstallfoldername(), param.folderName);
    EXPECT_EQ(message.newinstallcontentsrootpath(), base + param.root);
    std::vector<std::pair<std::string, std::string>> newPacks;
    // Cutting off the staging folder leaves paths that start with a slash, so the expected values
    // do not depend on where the test's folder lies. The order of the packs is compared too: style
    // voices, then the queue's own voices, then multi pad voices.
    for (const auto& pack : message.newinstallvoicepackdata())
        newPacks.emplace_back(pack.packname(), pack.newinstalldatapath().substr(base.size()));
    EXPECT_EQ(newPacks, param.newPacks);
    std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> carried;
    for (const auto& pack : message.installedpackdata()) {
        carried.emplace_back(pack.packname(), pack.installeddatapath().substr(base.size()),
                             std::vector<std::string>(pack.installedvoicedata().begin(), pack.installedvoicedata().end()));
    }
    EXPECT_EQ(carried, param.carried);
    EXPECT_TRUE(message.destpath().empty());
    EXPECT_EQ(message.modelname(), kModel);
    // An exact match, so a surplus file fails as well as a missing one. For a queue the root is
    // "/all": the UVFs of included voices lie outside it under "/style" or "/multipad" and are
    // checked through the pack paths, while their waves are gathered in the shared "UVF-Waves"
    // folder.
    EXPECT_EQ(filesIn(base + param.root), param.rootFiles);
    // Every archive fetched was counted, and the count was the total.
    EXPECT_EQ(container.read(currentFileCountProvider), container.read(totalFileCountProvider));
    // Staging alone does not clean up after itself, since the native side would still have to read
    // the files, so the test removes the folder and checks that it is gone.
    await(jobs->removeStagingFolder());
    EXPECT_FALSE(fs::exists(staging()));
}

// Each case covers one road through the staging. Its name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Roads, StagedMessageTest,
    ::testing::Values(
        StagedCase{"QueueOfEveryKindWithCarriedPacks",
                   [](InstallJobsTest& t) {
                       auto& self = static_cast<StagedMessageTest&>(t);
                       return self.jobs->stageQueue(self.inputs(self.packs, true), self.fullQueue());
                   },
                   "Gig",
                   "/all",
                   {{"INCLUDED_VOICES", "/style/S1/INCLUDED_VOICES/UVF-Voice"},
                    {"VOICE_Gig", "/all/Gig/UVF-Voice"},
                    {"INCLUDED_VOICES", "/multipad/M1/INCLUDED_VOICES/UVF-Voice"}},
                   {{"VOICE_INSTALL_NOW", "/installedVoices/VOICE_INSTALL_NOW/", {"V1"}},
                    {"../Up", "/installedPacks/2/", {"V2"}}},
                   // V1 and V2 are on the keyboard: their waves are not fetched again.
                   {"Gig/UVF-Voice/Nylon Guitar.uvf", "MultiPad/Pad One.pad", "Song/Song One.mid",
                    "UVF-Style/Style One.sty", "UVF-Waves/nylon.wav"}},
        StagedCase{"QueueWithoutMarkerFetchesEveryWave",
                   [](InstallJobsTest& t) {
                       // The same queue without packs or marker. Nothing counts as already
                       // installed, so "warm.wav" and "piano.wav" join "nylon.wav". V2 is included
                       // by both S1 and M1, and its wave still ends up as one file.
                       auto& self = static_cast<StagedMessageTest&>(t);
                       return self.jobs->stageQueue(self.inputs(), self.fullQueue());
                   },
                   "Gig",
                   "/all",
                   {{"INCLUDED_VOICES", "/style/S1/INCLUDED_VOICES/UVF-Voice"},
                    {"VOICE_Gig", "/all/Gig/UVF-Voice"},
                    {"INCLUDED_VOICES", "/multipad/M1/INCLUDED_VOICES/UVF-Voice"}},
                   {},
                   {"Gig/UVF-Voice/Nylon Guitar.uvf", "MultiPad/Pad One.pad", "Song/Song One.mid",
                    "UVF-Style/Style One.sty", "UVF-Waves/nylon.wav", "UVF-Waves/piano.wav", "UVF-Waves/warm.wav"}},
        StagedCase{"QueueOfVoicesOnly",
                   [](InstallJobsTest& t) {
                       auto& self = static_cast<StagedMessageTest&>(t);
                       return self.jobs->stageQueue(self.inputs(),
                                                    {"Gig", {}, {self.voice(self.catalogue.v1), self.voice(self.catalogue.v2)}, {}, {}});
                   },
                   "Gig",
                   "/all",
                   {{"VOICE_Gig", "/all/Gig/UVF-Voice"}},
                   {},
                   {"Gig/UVF-Voice/Bright Piano.uvf", "Gig/UVF-Voice/Warm Pad.uvf", "UVF-Waves/piano.wav",
                    "UVF-Waves/warm.wav"}},
        StagedCase{"QueueOfOneSong",
                   [](InstallJobsTest& t) {
                       // With no voices in the queue there is no "VOICE_Gig" pack at all; an empty
                       // pack is not sent.
                       auto& self = static_cast<StagedMessageTest&>(t);
                       return self.jobs->stageQueue(self.inputs(),
                                                    {"Gig", {}, {}, {}, {std::make_shared<SongData>(self.catalogue.g1)}});
                   },
                   "Gig",
                   "/all",
                   {},
                   {},
                   {"Song/Song One.mid"}},
        StagedCase{"InstallNowVoice",
                   [](InstallJobsTest& t) {
                       // A voice installed now is the one road with an empty folder name, since it
                       // goes into the "VOICE_INSTALL_NOW" pack. That pack is also among the
                       // carried ones, with V1, so the message names it both as new and as
                       // installed.
                       auto& self = static_cast<StagedMessageTest&>(t);
                       return self.jobs->stageInstallNow(self.inputs(self.packs, true), self.catalogue.v3);
                   },
                   "",
                   "/voice/V3",
                   {{"VOICE_INSTALL_NOW", "/voice/V3/VOICE_INSTALL_NOW/UVF-Voice"}},
                   {{"VOICE_INSTALL_NOW", "/installedVoices/VOICE_INSTALL_NOW/", {"V1"}},
                    {"../Up", "/installedPacks/2/", {"V2"}}},
                   {"UVF-Waves/nylon.wav", "VOICE_INSTALL_NOW/UVF-Voice/Nylon Guitar.uvf"}},
        StagedCase{"InstallNowStyle",
                   [](InstallJobsTest& t) {
                       auto& self = static_cast<StagedMessageTest&>(t);
                       return self.jobs->stageInstallNow(self.inputs(), self.catalogue.s1);
                   },
                   "INSTALL_NOW",
                   "/style/S1",
                   {{"INCLUDED_VOICES", "/style/S1/INCLUDED_VOICES/UVF-Voice"}},
                   {},
                   {"INCLUDED_VOICES/UVF-Voice/Bright Piano.uvf", "INCLUDED_VOICES/UVF-Voice/Warm Pad.uvf",
                    "UVF-Style/Style One.sty", "UVF-Waves/piano.wav", "UVF-Waves/warm.wav"}},
        StagedCase{"InstallNowStyleWhoseVoicesBringOneWave",
                   [](InstallJobsTest& t) {
                       // V1 and VC both bring "warm.wav" with the same 300 bytes, so two UVFs
                       // share one wave file. The failing counterpart is SAB, whose two voices
                       // bring different bytes under one name.
                       auto& self = static_cast<StagedMessageTest&>(t);
                       return self.jobs->stageInstallNow(self.inputs(), self.catalogue.sv);
                   },
                   "INSTALL_NOW",
                   "/style/SV",
                   {{"INCLUDED_VOICES", "/style/SV/INCLUDED_VOICES/UVF-Voice"}},
                   {},
                   {"INCLUDED_VOICES/UVF-Voice/Warm Pad Too.uvf", "INCLUDED_VOICES/UVF-Voice/Warm Pad.uvf",
                    "UVF-Style/Style Warm.sty", "UVF-Waves/warm.wav"}},
        StagedCase{"InstallNowStyleWithoutVoices",
                   [](InstallJobsTest& t) {
                       auto& self = static_cast<StagedMessageTest&>(t);
                       return self.jobs->stageInstallNow(self.inputs(), self.catalogue.s3);
                   },
                   "INSTALL_NOW",
                   "/style/S3",
                   {},
                   {},
                   {"UVF-Style/Plain Style.sty"}},
        StagedCase{"InstallNowMultiPad",
                   [](InstallJobsTest& t) {
                       auto& self = static_cast<StagedMessageTest&>(t);
                       return self.jobs->stageInstallNow(self.inputs(), self.catalogue.m1);
                   },
                   "INSTALL_NOW",
                   "/multipad/M1",
                   {{"INCLUDED_VOICES", "/multipad/M1/INCLUDED_VOICES/UVF-Voice"}},
                   {},
                   {"INCLUDED_VOICES/UVF-Voice/Bright Piano.uvf", "MultiPad/Pad One.pad", "UVF-Waves/piano.wav"}},
        StagedCase{"InstallNowSong",
                   [](InstallJobsTest& t) {
                       // Even a song, which brings no voices, carries the installed packs along
                       // when the marker is set.
                       auto& self = static_cast<StagedMessageTest&>(t);
                       return self.jobs->stageInstallNow(self.inputs(self.packs, true), self.catalogue.g1);
                   },
                   "INSTALL_NOW",
                   "/song/G1",
                   {},
                   {{"VOICE_INSTALL_NOW", "/installedVoices/VOICE_INSTALL_NOW/", {"V1"}},
                    {"../Up", "/installedPacks/2/", {"V2"}}},
                   {"Song/Song One.mid"}},
        StagedCase{"CarriedPacksNeedTheMarker",
                   [](InstallJobsTest& t) {
                       // The packs are there but the marker is false, so the carried list is
                       // empty; this differs from the case above in that one flag.
                       auto& self = static_cast<StagedMessageTest&>(t);
                       return self.jobs->stageInstallNow(self.inputs(self.packs, false), self.catalogue.g1);
                   },
                   "INSTALL_NOW",
                   "/song/G1",
                   {},
                   {},
                   {"Song/Song One.mid"}}),
    [](const auto& info) { return info.param.name; });

// Whole runs into the keyboard simulator over the real native side.
class InstallRunTest : public InstallJobsTest {
public:
    // The base comes first: the catalogue is loaded and the jobs exist before the keyboard is
    // connected.
    void SetUp() override {
        InstallJobsTest::SetUp();
        startKeyboard();
    }
    int count(Operation operation) { return simulated->keyboard().requestCount(operation); }
    // Merges the items of all packs that share the name, so two packs called "INCLUDED_VOICES"
    // would look like one. A test that cares about the number of packs has to count packNames as
    // well.
    std::vector<std::string> itemsOf(const ContentsInfoListWithResultCode& list, const std::string& pack) {
        std::vector<std::string> items;
        for (const auto& p : list.contentsinfolist()) {
            if (p.packname() != pack) continue;
            for (const auto& item : p.contentsinfolist()) items.push_back(item.contentsname());
        }
        std::sort(items.begin(), items.end());
        return items;
    }
    std::vector<std::string> packNames(const ContentsInfoListWithResultCode& list) {
        std::vector<std::string> names;
        for (const auto& p : list.contentsinfolist()) names.push_back(p.packname());
        return names;
    }
    ContentsInfoListWithResultCode installedVoices() { return await(client->controller->getInstalledVoiceList(kModel)); }
    ContentsInfoListWithResultCode installedStyles() { return await(client->controller->getInstalledStyleList(kModel)); }
};

TEST_F(InstallRunTest, AQueueLandsOnTheKeyboardWithoutWhatAnEarlierRunLeft) {
    // An interrupted run left a style in the staging folder.
    fs::create_directories(staging() / "all" / "UVF-Style");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the job starts. It lies in the folder a queue sends its styles from and would
    // be installed if the job did not clear the tree first.
    std::ofstream(staging() / "all" / "UVF-Style" / "Leftover.sty") << "old";

    auto job = jobs->runQueueJob(inputs(), {"Gig", {queued(catalogue.s1)}, {voice(catalogue.v3)},
                                            {std::make_shared<MultiPadData>(catalogue.m1)},
                                            {std::make_shared<SongData>(catalogue.g1)}});
    EXPECT_EQ(await(job), 0);
    EXPECT_FALSE(fs::exists(staging()));
    EXPECT_TRUE(simulated->read("I:/STYLE/Gig/Style One.sty"));
    EXPECT_FALSE(simulated->read("I:/STYLE/Gig/Leftover.sty"));
    EXPECT_TRUE(simulated->read("I:/MULTI PAD/Gig/Pad One.pad"));
    EXPECT_TRUE(simulated->read("I:/SONG/Gig/Song One.mid"));

    const auto voices = installedVoices();
    EXPECT_EQ(itemsOf(voices, "INCLUDED_VOICES"), (std::vector<std::string>{"Bright Piano", "Warm Pad"}));
    EXPECT_EQ(itemsOf(voices, "VOICE_Gig"), std::vector<std::string>{"Nylon Guitar"});
    EXPECT_EQ(itemsOf(installedStyles(), "Gig"), std::vector<std::string>{"Style One"});
    // The dialog's bars reached their ends.
    EXPECT_EQ(container.read(currentFileCountProvider), container.read(totalFileCountProvider));
    // The keyboard's progress arrives through the channel client, so the end of the bar is waited
    // for and not read just once.
    EXPECT_TRUE(waitUntil([&] { return container.read(progressInfoDataProvider).progressper() >= 1.0; }));
}

TEST_F(InstallRunTest, StylesThatEachBringVoicesShareOneIncludedVoicesPack) {
    // SC brings V1's wave again under its name with the same bytes: one file is kept.
    auto job = jobs->runQueueJob(inputs(), {"Gig", {queued(catalogue.s1), queued(catalogue.s2), queued(catalogue.sc)}, {}, {}, {}});
    EXPECT_EQ(await(job), 0);
    const auto voices = installedVoices();
    const auto names = packNames(voices);
    // Counted by name because itemsOf would hide a second pack of the same name.
    EXPECT_EQ(std::count(names.begin(), names.end(), "INCLUDED_VOICES"), 1);
    EXPECT_EQ(itemsOf(voices, "INCLUDED_VOICES"),
              (std::vector<std::string>{"Bright Piano", "Nylon Guitar", "Warm Pad", "Warm Pad Too"}));
    EXPECT_EQ(itemsOf(installedStyles(), "Gig"), (std::vector<std::string>{"Style C", "Style One", "Style Two"}));
}

TEST_F(InstallRunTest, ItemsThatFailTheStagingSendNothing) {
    // Items whose archives hold folders but no file.
    const auto emptyStyle = content.style("SE", "Empty Style", "");
    const auto emptyVoice = std::make_shared<VoiceData>(content.voice("VE", "Empty Voice", "empty.wav", "e"));
    const auto styleOfEmptyVoice = content.style("SVE", "Style Of Empty", "V1|VE");
    // The archives are emptied on disk after registration, so the catalogue entry and the download
    // answer still exist and the failure comes from the archive's content.
    fs::remove(content.folder() / "archives" / "SE" / "PACK" / "UVF-Style" / "Empty Style.sty");
    fs::remove(content.folder() / "archives" / "VE_uvf" / "PACK" / "UVF-Voice" / "Empty Voice.uvf");
    struct Case {
        const char* name;
        std::variant<InstallQueue, InstallNowItem> job;
        ResultCode expected;
        std::vector<std::string> events;
    };
    // Two kinds of failure: -1 when the fetched files or the install name cannot form a tree, with
    // no event recorded, and -2 when an item cannot be fetched, with an event that names the job
    // and the kind of item. An included voice that fails is reported under its style. "../Gig" is
    // paired with S3, which stages well on its own, so the name alone causes that failure.
    const Case cases[] = {
        // Two styles bring different waves named "shared.wav".
        {"SameWaveNameOtherBytes", InstallQueue{"Gig", {queued(catalogue.sa), queued(catalogue.sb)}, {}, {}, {}}, -1, {}},
        // One style's two voices do, in the queue and on their own.
        {"IncludedVoicesWithOneWaveName", InstallQueue{"Gig", {queued(catalogue.sab)}, {}, {}, {}}, -1, {}},
        {"IncludedVoicesWithOneWaveNameInstalledNow", InstallNowItem{catalogue.sab}, -1, {}},
        {"InstallNameThatIsNoFolderName", InstallQueue{"../Gig", {queued(catalogue.s3)}, {}, {}, {}}, -1, {}},
        {"UnknownItem", InstallQueue{"Gig", {queued(content.style("S404", "Missing", ""))}, {}, {}, {}}, -2,
         {"runInstallAll_failed_downloadStyle"}},
        {"StyleWithoutFiles", InstallQueue{"Gig", {queued(emptyStyle)}, {}, {}, {}}, -2,
         {"runInstallAll_failed_downloadStyle"}},
        {"VoiceWithoutFiles", InstallQueue{"Gig", {}, {emptyVoice}, {}, {}}, -2, {"runInstallAll_failed_downloadVoice"}},
        {"IncludedVoiceWithoutFiles", InstallNowItem{styleOfEmptyVoice}, -2, {"runInstallNow_failed_downloadStyle"}},
    };
    ASSERT_TRUE(analytics().start(false, {}));
    // S404 is in no download answer.
    fs::remove(content.folder() / "download" / "S404.json");
    for (const auto& c : cases) {
        // Events pile up over the loop, so each case looks only at those recorded after this
        // point.
        const auto before = recordedEvents().size();
        auto job = std::holds_alternative<InstallQueue>(c.job)
                       ? jobs->runQueueJob(inputs(), std::get<InstallQueue>(c.job))
                       : jobs->runInstallNowJob(inputs(), std::get<InstallNowItem>(c.job));
        EXPECT_EQ(await(job), c.expected) << c.name;
        EXPECT_EQ(count(Operation::Send), 0) << c.name;
        EXPECT_FALSE(fs::exists(staging())) << c.name;
        const auto events = recordedEvents();
        std::vector<std::string> names;
        for (auto i = before; i < events.size(); ++i) {
            names.push_back(events[i].value("name", ""));
            EXPECT_EQ(events[i]["parameters"]["ConnectType"], "ConnectType.network") << events[i].dump();
        }
        EXPECT_EQ(names, c.events) << c.name;
    }
    EXPECT_TRUE(simulated->keyboard().installedPacks().empty());
}

TEST_F(InstallRunTest, ACancelDuringADownloadEndsTheJobUncounted) {
    ASSERT_TRUE(analytics().start(false, {}));
    // The server receives the request but holds its answer, which keeps the job inside the
    // download for as long as the test needs.
    command("script /archives/S1.zip hold");
    auto job = jobs->runQueueJob(inputs(), {"Gig", {queued(catalogue.s1)}, {}, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return requested("/archives/S1.zip"); }));
    token.cancel();
    EXPECT_EQ(await(job), 1);
    // Released after the job has ended, so the result above cannot come from a finished download.
    command("release /archives/S1.zip");
    EXPECT_EQ(eventNames(), std::vector<std::string>{"runInstallAll_Cancelled2"});
    EXPECT_EQ(container.read(currentFileCountProvider), 0);
    EXPECT_EQ(count(Operation::Send), 0);
    EXPECT_FALSE(fs::exists(staging()));
}

TEST_F(InstallRunTest, ACancelAfterTheLastDownloadSendsNothing) {
    token.cancel();
    // Nothing to download: the token is first looked at right before the send. Sent, even this
    // install would reach the keyboard (its drives, the install-now folders).
    const int before = simulated->keyboard().requestCount();
    auto job = jobs->runQueueJob(inputs(), {"Gig", {}, {}, {}, {}});
    EXPECT_EQ(await(job), 1);
    // Lets work that is still queued run first, so a late request to the keyboard would show in
    // the count.
    engine::testing::drainEvents();
    EXPECT_EQ(simulated->keyboard().requestCount(), before);
}

TEST_F(InstallRunTest, ACancelDuringTheTransferStopsTheKeyboard) {
    simulated->keyboard().script(Operation::Send, crateloom::tools::Behaviour::delayedBy(std::chrono::minutes(1)));
    auto job = jobs->runQueueJob(inputs(), {"Gig", {}, {}, {}, {std::make_shared<SongData>(catalogue.g1)}});
    // The keyboard has the request and is holding its answer, so the cancel falls in the middle of
    // the transfer and must lead to exactly one Abort.
    ASSERT_TRUE(waitUntil([&] { return count(Operation::Send) >= 1; }, std::chrono::seconds(30)));
    token.cancel();
    // The held answer goes only once the cancel has reached the native side's transfer.
    ASSERT_TRUE(engine::testing::waitUntil([] { return crateloom::connection::InstFileCtrLib::cancelRequested(); },
                                           std::chrono::seconds(30)));
    simulated->keyboard().interruptWaits();
    EXPECT_EQ(await(job), 1);
    EXPECT_EQ(count(Operation::Abort), 1);
    EXPECT_FALSE(simulated->read("I:/SONG/Gig/Song One.mid"));
    EXPECT_FALSE(fs::exists(staging()));
}

TEST_F(InstallRunTest, ACancelBeforeTheNativeWorkerStartsIsSentAgain) {
    // A pack install file long enough for progress reports: a 2 MiB wave at 4 MiB/s.
    const auto big = std::make_shared<VoiceData>(content.voice("VG", "Grand", "grand.wav", std::string(2u << 20, 'g')));
    // 2 MiB at 4 MiB per second takes about half a second, which leaves time for a progress report
    // before the install could finish.
    simulated->setLinkModel({.delay = {}, .bytesPerSecond = 4u << 20, .lostAfter = {}});
    // A listing holds the channel lock, so the send waits for it after its downloads.
    simulated->keyboard().script(Operation::Listing, crateloom::tools::Behaviour::delayedBy(std::chrono::minutes(1)));
    const auto listing = client->controller->getInstalledStyleList(kModel);
    // The listing must have reached the keyboard before the job starts; otherwise the job's send
    // could take the lock first and would not have to wait.
    ASSERT_TRUE(waitUntil([&] { return count(Operation::Listing) >= 1; }));
    auto job = jobs->runQueueJob(inputs(), {"Gig", {}, {big}, {}, {}});
    // One waiter on the lock means that the downloads are done and the send is queued behind the
    // listing.
    ASSERT_TRUE(waitUntil([&] { return client->controller->lock().waiting() == 1; }, std::chrono::seconds(30)));

    // CANCEL while the send waits: its cancel reaches the native side first, and the native
    // side forgets it when the install starts. The first progress report sends it again; it
    // stops the install between two files or in the middle of one (then the keyboard is told
    // to abort that transfer).
    token.cancel();
    engine::testing::drainEvents();
    simulated->keyboard().interruptWaits();
    await(listing);
    EXPECT_EQ(await(job), 1);
    EXPECT_LE(count(Operation::Abort), 1);
    EXPECT_TRUE(simulated->keyboard().installedPacks().empty());
}

TEST_F(InstallRunTest, RealVoiceTypesGoThroughTheRomGenerator) {
    // Swaps in the builder that makes the voice images with the ROM generator; it has to be set
    // before the job runs.
    Application::setVoiceImageBuilder(Application::romGeneratorBuilder());
    constexpr int kSamples = 2048;
    std::vector<std::shared_ptr<VoiceData>> voices;
    for (int i = 0; i < 2; ++i) {
        // Each kit has its own wave name and its own samples, so the two voices do not clash in
        // the shared wave folder.
        const std::string wave = "kit" + std::to_string(i) + ".aif";
        const auto meta = content.voice(
            "DK" + std::to_string(i), "Kit " + std::to_string(i), wave,
            VSF::TEST::LoopedL16(VSF::TEST::Ramp(kSamples, i + 1), 0, kSamples),
            Application::Testing::drumKitVoiceDocument(wave, i, kSamples));
        voices.push_back(std::make_shared<VoiceData>(meta));
    }
    auto job = jobs->runQueueJob(inputs(), {"Real", {}, voices, {}, {}});
    EXPECT_EQ(await(job), 0);
    EXPECT_EQ(itemsOf(installedVoices(), "VOICE_Real"), (std::vector<std::string>{"Kit 0", "Kit 1"}));
    // A missing file becomes an empty string here, so the check fails both when the wave image was
    // not written and when it was written empty.
    EXPECT_FALSE(simulated->read("I:/SYSTEM/DO_NOT_DELETE/WaveROM.bin").value_or("").empty());
}

}  // namespace
}  // namespace app::services
