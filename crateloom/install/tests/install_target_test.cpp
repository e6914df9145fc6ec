// Content installation end to end against the keyboard simulator, on both roads: plain content,
// voice packs through the pack install file, the installed lists, defragmentation, the wave
// cache, and interruptions that must leave what was installed before usable.

#include <gtest/gtest.h>

#include "crateloom/install/pack_file.h"
#include "crateloom/install/tests/install_fixture.h"
#include "crateloom/instrument/registry.h"
#include "crateloom/rom/tests/wave_builder.h"

namespace Application {
namespace {

using namespace Testing;
namespace result = crateloom::connection::result;
using crateloom::tools::Fault;
namespace layout = KeyboardLayout;

const std::string kModel = "ZRD-QT52";

class InstallTest : public ::testing::TestWithParam<Road>, protected KeyboardFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(testVoiceRegistered);
        connect(GetParam());
        setVoiceImageBuilder(standInBuilder());
        temp = local / "tmp";
        fs::create_directories(temp);
    }
    void TearDown() override {
        setVoiceImageBuilder({});
        disconnect();
    }

    ResultCode install(const VoicePackList& newPacks, const std::vector<InstalledVoicePack>& kept = {},
                       const std::string& root = "") {
        return target.sendPackInstallData("MyContent", root, newPacks, kept, "", temp.string(), "", kModel);
    }
    // A new voice pack of `voices` voices in its own local folder.
    std::pair<std::string, std::string> voicePack(const std::string& name, int voices, size_t waveBytes = 256) {
        const fs::path folder = local / "packs" / name;
        writeVoicePack(folder, voices, waveBytes);
        return {name, folder.string()};
    }
    InstalledVoicePack keptPack(const std::string& name, int voices) {
        return writeKeptPack(local / "kept" / name, name, voices);
    }

    // pack name -> item names
    std::map<std::string, std::vector<std::string>> listed(InstalledList list) {
        EXPECT_EQ(list.resultCode, 0u);
        std::map<std::string, std::vector<std::string>> out;
        for (const auto& pack : list.packs) {
            auto& items = out[pack.pack.first];
            for (const auto& item : pack.items) items.push_back(item.name);
        }
        return out;
    }
    std::map<std::string, std::vector<std::string>> voices() {
        return listed(InstallTarget::getInstrumentVoiceData(kModel));
    }
    std::string waveCache() {
        return simulated->read(std::string("I:") + layout::kVoiceInfoFolder + "/" + layout::kWaveRomCacheFileName)
            .value_or("");
    }
    std::string waveRom() {
        return simulated->read(std::string("I:") + layout::kVoiceInfoFolder + "/" + layout::kWaveRomFileName)
            .value_or("");
    }
    // Nothing staged is left in the system folder, and no upload half-done.
    void expectNothingStaged() {
        const auto system = simulated->keyboard().localPath("I:/SYSTEM");
        for (const char* name : {PackFile::kFileName, PackFile::kXpidFileName, PackFile::kWaveOffsetFileName}) {
            EXPECT_FALSE(fs::exists(*system / name)) << name;
        }
        EXPECT_TRUE(fs::is_empty(simulated->root() / ".incoming"));
    }

    InstallTarget target;
    fs::path temp;
};

using Items = std::vector<std::string>;
using Packs = std::map<std::string, Items>;

TEST_P(InstallTest, StylesMultiPadsAndSongsGoIntoTheirFoldersAndAreListed) {
    const fs::path root = local / "content";
    writeText(root / "UVF-Style" / "Pop.sty", "style");
    writeText(root / "UVF-Style" / "Rock.sty", "style2");
    writeText(root / "MultiPad" / "Hits.pad", "pad");
    writeText(root / "Song" / "Tune.mid", "song");

    ASSERT_EQ(install({}, {}, root.string()), 0u);

    EXPECT_EQ(simulated->read("I:/STYLE/MyContent/Pop.sty"), "style");
    EXPECT_EQ(listed(InstallTarget::getInstrumentStyleData(kModel)), (Packs{{"MyContent", {"Pop.sty", "Rock.sty"}}}));
    EXPECT_EQ(listed(InstallTarget::getInstrumentMultiPadData(kModel)), (Packs{{"MyContent", {"Hits.pad"}}}));
    EXPECT_EQ(listed(InstallTarget::getInstrumentSongData(kModel)), (Packs{{"MyContent", {"Tune.mid"}}}));
    const auto styles = InstallTarget::getInstrumentStyleData(kModel);
    EXPECT_EQ(styles.packs[0].pack.second, "I:/STYLE/MyContent");
    EXPECT_EQ(styles.packs[0].items[0].path, "I:/STYLE/MyContent/Pop.sty");
    // The install-now folders exist and are not listed as packs.
    for (const char* folder : {"I:/STYLE/STYLE_INSTALL_NOW", "I:/MULTI PAD/MULTI PAD_INSTALL_NOW",
                               "I:/SONG/SONG_INSTALL_NOW"}) {
        EXPECT_TRUE(fs::is_directory(*simulated->keyboard().localPath(folder))) << folder;
    }
}

TEST_P(InstallTest, ListOfAFolderTheKeyboardLacksAnswers40) {
    const auto list = InstallTarget::getInstrumentSongData(kModel);
    EXPECT_EQ(list.resultCode, uint32_t(result::kFolderNotFound));
    EXPECT_TRUE(list.packs.empty());
}

TEST_P(InstallTest, VoicePacksAreInstalledThroughThePackFileWithProgress) {
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    target.setProgressReporter([&](uint64_t total, uint64_t sent, uint64_t, double fraction) {
        progress.emplace_back(total, sent);
        EXPECT_DOUBLE_EQ(fraction, double(sent) / double(total));
    });

    ASSERT_EQ(install({voicePack("Strings", 3)}), 0u);

    EXPECT_EQ(voices(), (Packs{{"Strings", {"Voice0", "Voice1", "Voice2"}}}));
    EXPECT_EQ(downloadSizeOf(waveCache()), 3u * 256u);
    EXPECT_EQ(waveRom().size(), 3u * 256u);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, progress.back().second);
    EXPECT_TRUE(fs::is_directory(*simulated->keyboard().localPath(
        "I:" + Instrument::ModelSpec::getExpantionVoicePath(kModel) + "VOICE_INSTALL_NOW")));
    expectNothingStaged();
}

TEST_P(InstallTest, KeptPacksStayAndNewWavesFollowTheInstalledOnes) {
    ASSERT_EQ(install({voicePack("Strings", 2)}), 0u);
    const std::string firstWaves = waveRom();

    ASSERT_EQ(install({voicePack("Brass", 1)}, {keptPack("Strings", 2)}), 0u);

    EXPECT_EQ(voices(), (Packs{{"Brass", {"Voice0"}}, {"Strings", {"Voice0", "Voice1"}}}));
    // The stand-in adds every wave it is given after the cached end; what matters here is that
    // the waves already on the keyboard stay where they were.
    EXPECT_EQ(waveRom().substr(0, firstWaves.size()), firstWaves);
    EXPECT_EQ(downloadSizeOf(waveCache()), waveRom().size());
}

TEST_P(InstallTest, TheRomGeneratorBuildsTheImagesOfRealVoices) {
    setVoiceImageBuilder({});
    const fs::path pack = local / "packs" / "Synths";
    writeText(pack / "Bell.uvf", fmVoiceDocument(0));
    writeText(pack / "Pad.uvf", fmVoiceDocument(1));

    ASSERT_EQ(install({{"Synths", pack.string()}}), 0u);

    EXPECT_EQ(voices(), (Packs{{"Synths", {"Bell", "Pad"}}}));
    const auto image = simulated->read(std::string("I:") + layout::kVoiceInfoFolder + "/" + layout::kVoiceRomFileName);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rfind("ZOD VPRM ", 0), 0u);
    // Each voice's file on the keyboard is its record of the voice image.
    const auto bell = simulated->read("I:" + Instrument::ModelSpec::getExpantionVoicePath(kModel) + "Synths/Bell");
    ASSERT_TRUE(bell);
    EXPECT_FALSE(bell->empty());
    EXPECT_NE(image->find(*bell), std::string::npos);
    EXPECT_NE(waveCache().find("<waves"), std::string::npos);
}

TEST_P(InstallTest, TheRomGeneratorAddsOnlyWavesTheKeyboardLacks) {
    setVoiceImageBuilder({});
    using namespace VSF::TEST;
    const fs::path pack = local / "packs" / "Drums";
    writeText(pack / "waves" / "kick.aif", LoopedL16(Ramp(3000), 0, 3000));
    writeText(pack / "Kit.uvf", drumKitVoiceDocument("waves/kick.aif", 0, 3000));

    ASSERT_EQ(install({{"Drums", pack.string()}}), 0u);
    const std::string cache = waveCache();
    const size_t waves = waveRom().size();
    EXPECT_NE(cache.find("kick.aif"), std::string::npos);
    EXPECT_GT(waves, 3000u * 2u);

    // Kept and installed again: its wave is in the cache, so no wave is added.
    const fs::path kept = local / "kept" / "Drums";
    writeText(kept / "waves" / "kick.aif", LoopedL16(Ramp(3000), 0, 3000));
    writeText(kept / "Kit" / layout::kCarriedVoiceFolder / "Kit.uvf", drumKitVoiceDocument("waves/kick.aif", 0, 3000));
    ASSERT_EQ(install({}, {{"Drums", kept.string(), {"Kit"}}}), 0u);
    EXPECT_EQ(voices(), (Packs{{"Drums", {"Kit"}}}));
    EXPECT_EQ(waveCache(), cache);
    EXPECT_LT(waveRom().size(), waves + 3000u * 2u);
}

TEST_P(InstallTest, VoicesTheRomGeneratorRefusesFailTheInstallAndNothingIsSent) {
    setVoiceImageBuilder({});
    const fs::path root = local / "content";
    writeText(root / "UVF-Style" / "Pop.sty", "style");
    const int before = simulated->keyboard().requestCount();

    // The test voice type is no voice type the generator knows.
    EXPECT_EQ(install({voicePack("Strings", 1)}, {}, root.string()), uint32_t(result::kFailure));

    // Only the drive list and the wave cache were asked for; no style went out ahead of the
    // failing voices.
    EXPECT_LE(simulated->keyboard().requestCount() - before, 3);
    EXPECT_FALSE(simulated->read("I:/STYLE/MyContent/Pop.sty"));
}

TEST_P(InstallTest, FailedVoicesFailTheInstallAndKeepTheKeyboard) {
    ASSERT_EQ(install({voicePack("Strings", 2)}), 0u);
    const std::string cache = waveCache();
    setVoiceImageBuilder(standInBuilder({"Voice1"}));

    EXPECT_EQ(install({voicePack("Brass", 2)}, {keptPack("Strings", 2)}), uint32_t(result::kFailure));

    EXPECT_EQ(voices(), (Packs{{"Strings", {"Voice0", "Voice1"}}}));
    EXPECT_EQ(waveCache(), cache);
    expectNothingStaged();
}

// Voice packs that name files out of their folder, or cannot be read, fail with 6 before
// anything is sent.
struct SpoiledPackCase {
    const char* name;
    std::function<void(const fs::path& packFolder)> spoil;
};

class SpoiledPackTest : public ::testing::TestWithParam<SpoiledPackCase>, protected KeyboardFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(testVoiceRegistered);
        connect(Road::Network);
        setVoiceImageBuilder(standInBuilder());
    }
    void TearDown() override {
        setVoiceImageBuilder({});
        disconnect();
    }
};

TEST_P(SpoiledPackTest, IsRefusedBeforeAnythingIsSent) {
    const fs::path pack = local / "pack";
    writeVoicePack(pack, 2);
    writeText(local / "outside.wav", "secret");
    GetParam().spoil(pack);
    const int before = simulated->keyboard().requestCount();

    InstallTarget target;
    EXPECT_EQ(target.sendPackInstallData("X", "", {{"Pack", pack.string()}}, {}, "", local.string(), "", kModel),
              uint32_t(result::kFailure));
    EXPECT_LE(simulated->keyboard().requestCount() - before, 1);  // the drive list at most
    EXPECT_FALSE(simulated->read("I:/SYSTEM/" + std::string(PackFile::kFileName)));
}

INSTANTIATE_TEST_SUITE_P(
    Packs, SpoiledPackTest,
    ::testing::Values(
        SpoiledPackCase{"WaveUpAndOut",
                        [](const fs::path& p) { writeText(p / "Voice1.uvf", voiceDocument("../outside.wav")); }},
        SpoiledPackCase{"WaveAbsolute",
                        [](const fs::path& p) {
                            writeText(p / "Voice1.uvf", voiceDocument((p.parent_path() / "outside.wav").string()));
                        }},
        SpoiledPackCase{"WaveThroughALinkOut",
                        [](const fs::path& p) {
                            fs::create_directory_symlink(p.parent_path(), p / "up");
                            writeText(p / "Voice1.uvf", voiceDocument("up/outside.wav"));
                        }},
        SpoiledPackCase{"NotAVoice", [](const fs::path& p) { writeText(p / "Voice1.uvf", "<nothing/>"); }},
        SpoiledPackCase{"NoVoices",
                        [](const fs::path& p) {
                            fs::remove(p / "Voice0.uvf");
                            fs::remove(p / "Voice1.uvf");
                        }}),
    [](const auto& info) { return info.param.name; });

// Interruptions of the pack file's transfer: the earlier content stays usable.
enum class Interruption { Cancel, DroppedLink, KeyboardError };

struct InterruptionCase {
    const char* name;
    Road road;
    Interruption interruption;
    ResultCode expected;
};

class InterruptedInstallTest : public ::testing::TestWithParam<InterruptionCase>, protected KeyboardFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(testVoiceRegistered);
        connect(GetParam().road);
        setVoiceImageBuilder(standInBuilder());
        if (GetParam().road == Road::Cable) {
            // A dropped cable shows as silence: keep the wait for it short.
            auto settings = connection::connectionSettings();
            settings.file.replyTimeout = std::chrono::milliseconds(300);
            connection::setConnectionSettings(settings);
        }
    }
    void TearDown() override {
        setVoiceImageBuilder({});
        disconnect();
    }
};

TEST_P(InterruptedInstallTest, LeavesTheInstalledContentAndTheWaveCacheAsTheyWere) {
    writeVoicePack(local / "Strings", 2);
    InstallTarget first;
    ASSERT_EQ(first.sendPackInstallData("A", "", {{"Strings", (local / "Strings").string()}}, {}, "",
                                        local.string(), "", kModel),
              0u);
    const auto cachePath = std::string("I:") + layout::kVoiceInfoFolder + "/" + layout::kWaveRomCacheFileName;
    const auto cache = simulated->read(cachePath);
    ASSERT_TRUE(cache);

    // A pack large enough to take many messages on either road.
    writeVoicePack(local / "Brass", 4, 200 * 1024);
    InstallTarget second;
    bool interrupted = false;
    second.setProgressReporter([&](uint64_t total, uint64_t sent, uint64_t, double) {
        if (interrupted || sent * 4 < total) return;
        interrupted = true;
        if (GetParam().interruption == Interruption::Cancel) second.cancelSend();
        if (GetParam().interruption == Interruption::DroppedLink) simulated->keyboard().setFault(Fault::Drop);
        if (GetParam().interruption == Interruption::KeyboardError) {
            simulated->keyboard().replyWithError(result::kStorageFull);
        }
    });
    const ResultCode code = second.sendPackInstallData(
        "B", "", {{"Brass", (local / "Brass").string()}},
        {writeKeptPack(local / "kept", "Strings", 2)}, "", local.string(), "", kModel);
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(code, GetParam().expected);

    simulated->keyboard().clearFaults();
    simulated->keyboard().replyWithError(0);
    const auto list = InstallTarget::getInstrumentVoiceData(kModel);
    ASSERT_EQ(list.resultCode, 0u);
    ASSERT_EQ(list.packs.size(), 1u);
    EXPECT_EQ(list.packs[0].pack.first, "Strings");
    EXPECT_EQ(simulated->read(cachePath), cache);
    EXPECT_EQ(simulated->keyboard().installedPacks().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Interruptions, InterruptedInstallTest,
    ::testing::Values(
        InterruptionCase{"CancelOnCable", Road::Cable, Interruption::Cancel, ResultCode(result::kCancelled)},
        InterruptionCase{"CancelOnNetwork", Road::Network, Interruption::Cancel, ResultCode(result::kCancelled)},
        InterruptionCase{"DroppedNetwork", Road::Network, Interruption::DroppedLink, ResultCode(result::kNoAnswer)},
        InterruptionCase{"DroppedCable", Road::Cable, Interruption::DroppedLink, ResultCode(result::kNoAnswer)},
        InterruptionCase{"StorageFull", Road::Network, Interruption::KeyboardError,
                         ResultCode(result::kStorageFull)}),
    [](const auto& info) { return info.param.name; });

TEST_P(InstallTest, DefragmentationRebuildsFromTheGivenPacksOnly) {
    ASSERT_EQ(install({voicePack("Strings", 2)}), 0u);
    ASSERT_EQ(install({voicePack("Brass", 1)}, {keptPack("Strings", 2)}), 0u);

    const fs::path root = local / "defrag";
    writeVoicePack(root / "Brass", 1);
    ASSERT_EQ(target.executeDefrag(root.string(), {{"Brass", "Brass"}}, kModel, temp.string()), 0u);

    EXPECT_EQ(voices(), (Packs{{"Brass", {"Voice0"}}}));
    EXPECT_EQ(downloadSizeOf(waveCache()), 256u);
    EXPECT_EQ(waveRom().size(), 256u);

    ASSERT_EQ(target.executeDefrag("", {}, kModel, temp.string()), 0u);
    EXPECT_TRUE(voices().empty());
    EXPECT_EQ(downloadSizeOf(waveCache()), 0u);
    expectNothingStaged();
}

TEST_P(InstallTest, WaveCacheIsFetchedIntoTheTemporaryFolder) {
    EXPECT_EQ(target.getWaveRomCache(temp.string(), "I:"), "");
    ASSERT_EQ(install({voicePack("Strings", 1)}), 0u);

    const std::string path = target.getWaveRomCache(temp.string(), "I:");

    EXPECT_EQ(path, (temp / layout::kWaveRomCacheFileName).string());
    EXPECT_EQ(readText(path), waveCache());
    EXPECT_EQ(target.getWaveRomCache(temp.string(), ""), "");
    EXPECT_EQ(target.getWaveRomCache(temp.string(), "Z:"), "");
}

TEST_P(InstallTest, ADestinationPathNamesTheDriveAndTheFolderOfThePackFile) {
    ASSERT_EQ(target.sendPackInstallData("X", "", {voicePack("Strings", 1)}, {}, "I:/SYSTEM", temp.string(), "I",
                                         kModel),
              0u);
    EXPECT_EQ(voices(), (Packs{{"Strings", {"Voice0"}}}));
    // A destination without a drive cannot be addressed.
    EXPECT_EQ(target.sendPackInstallData("X", "", {voicePack("Strings", 1)}, {}, "FOLDER", temp.string(), "",
                                         kModel),
              uint32_t(result::kFailure));
}

TEST_P(InstallTest, InstallFolderNameMustBeOneName) {
    const fs::path root = local / "content";
    writeText(root / "Song" / "Tune.mid", "song");
    for (const char* name : {"", "..", "a/b"}) {
        EXPECT_EQ(target.sendPackInstallData(name, root.string(), {}, {}, "", temp.string(), "", kModel),
                  uint32_t(result::kFailure))
            << name;
    }
    EXPECT_FALSE(simulated->keyboard().localPath("I:/SONG") &&
                 fs::exists(*simulated->keyboard().localPath("I:/SONG")));
}

TEST_P(InstallTest, AKeptPackWhoseVoicesAreMissingFailsTheInstall) {
    InstalledVoicePack pack = keptPack("Strings", 1);
    pack.voices.push_back("Missing");
    EXPECT_EQ(install({}, {pack}), uint32_t(result::kFailure));
    pack.voices = {"../Voice0"};
    EXPECT_EQ(install({}, {pack}), uint32_t(result::kFailure));
}

TEST_P(InstallTest, ACancelLeftOverFromEarlierDoesNotStopTheNextInstall) {
    const fs::path root = local / "content";
    writeText(root / "UVF-Style" / "A.sty", "a");
    target.cancelSend();
    EXPECT_EQ(install({voicePack("Strings", 1)}, {}, root.string()), 0u);
    EXPECT_EQ(voices(), (Packs{{"Strings", {"Voice0"}}}));
}

INSTANTIATE_TEST_SUITE_P(Roads, InstallTest, ::testing::Values(Road::Cable, Road::Network),
                         [](const auto& info) { return info.param == Road::Cable ? "Cable" : "Network"; });

}  // namespace
}  // namespace Application
