// Content installation end to end against the keyboard simulator, on both roads: plain content,
// voice packs through the pack install file, the installed lists, defragmentation, the wave
// cache, and interruptions that must leave what was installed before usable.

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "crateloom/install/pack_file.h"
#include "crateloom/install/tests/install_fixture.h"
#include "crateloom/instrument/registry.h"
#include "crateloom/rom/tests/wave_builder.h"
#include "crateloom/rom/wave_rom_cache.h"
#include "crateloom/vsf/xml_stream.h"

namespace Application {
namespace {

using namespace Testing;
namespace result = crateloom::connection::result;
using crateloom::tools::Behaviour;
using crateloom::tools::Fault;
using crateloom::tools::Operation;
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

    // An install as the queue road stages it: every wave in "<root>/UVF-Waves".
    ResultCode install(const VoicePackList& newPacks, const std::vector<InstalledVoicePack>& kept = {}) {
        return target.sendPackInstallData("MyContent", root().string(), newPacks, kept, "", temp.string(), "",
                                          kModel);
    }
    fs::path root() const { return local / "content"; }
    fs::path waves() const { return root() / layout::kWaveFolder; }
    // A new voice pack of `voices` voices; its waves "<name>-wave<i>.wav" go into the wave folder.
    std::pair<std::string, std::string> voicePack(const std::string& name, int voices, size_t waveBytes = 256) {
        const fs::path folder = root() / name / "UVF-Voice";
        writeVoicePack(folder, waves(), name + "-wave", voices, waveBytes);
        return {name, folder.string()};
    }
    // An installed pack downloaded again to be kept: UVF files only, as the UI app fetches them.
    InstalledVoicePack keptPack(const std::string& name, int voices) {
        return writeKeptPack(local / "kept" / name, name, name + "-wave", voices);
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

// What every install leaves in the expansion voice folder besides the packs.
const Packs::value_type kVoiceMarker{"VOICE_INSTALL_NOW", {}};

TEST_P(InstallTest, StylesMultiPadsAndSongsGoIntoTheirFoldersAndAreListed) {
    writeText(root() / "UVF-Style" / "Pop.sty", "style");
    writeText(root() / "UVF-Style" / "Rock.sty", "style2");
    writeText(root() / "MultiPad" / "Hits.pad", "pad");
    writeText(root() / "Song" / "Tune.mid", "song");
    // Listed by catalogue name: only the kind's own extension goes, in any case.
    writeText(root() / "Song" / "Mr. Jones.MID", "song2");
    writeText(root() / "Song" / "Notes.txt", "text");

    ASSERT_EQ(install({}), 0u);

    EXPECT_EQ(simulated->read("I:/STYLE/MyContent/Pop.sty"), "style");
    // The install-now folders are listed as packs like any other folder.
    EXPECT_EQ(listed(InstallTarget::getInstrumentStyleData(kModel)),
              (Packs{{"MyContent", {"Pop", "Rock"}}, {"STYLE_INSTALL_NOW", {}}}));
    EXPECT_EQ(listed(InstallTarget::getInstrumentMultiPadData(kModel)),
              (Packs{{"MULTI PAD_INSTALL_NOW", {}}, {"MyContent", {"Hits"}}}));
    EXPECT_EQ(listed(InstallTarget::getInstrumentSongData(kModel)),
              (Packs{{"MyContent", {"Mr. Jones", "Notes.txt", "Tune"}}, {"SONG_INSTALL_NOW", {}}}));
    const auto styles = InstallTarget::getInstrumentStyleData(kModel);
    EXPECT_EQ(styles.packs[0].pack.second, "I:/STYLE/MyContent");
    EXPECT_EQ(styles.packs[0].items[0].path, "I:/STYLE/MyContent/Pop.sty");
}

TEST_P(InstallTest, InstallNowFoldersAreListedWithTheirItems) {
    // An install-now of a style puts its file into the folder "INSTALL_NOW"; one that a keyboard
    // holds in the marker folder itself is an item of that pack.
    simulated->put("I:/STYLE/STYLE_INSTALL_NOW/Kept.sty", "style");
    writeText(root() / "UVF-Style" / "Pop.sty", "style");
    ASSERT_EQ(target.sendPackInstallData("INSTALL_NOW", root().string(), {}, {}, "", temp.string(), "", kModel), 0u);

    const auto styles = InstallTarget::getInstrumentStyleData(kModel);
    EXPECT_EQ(listed(styles), (Packs{{"INSTALL_NOW", {"Pop"}}, {"STYLE_INSTALL_NOW", {"Kept"}}}));
    EXPECT_EQ(styles.packs[1].pack.second, "I:/STYLE/STYLE_INSTALL_NOW");
    EXPECT_EQ(styles.packs[1].items[0].path, "I:/STYLE/STYLE_INSTALL_NOW/Kept.sty");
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

    EXPECT_EQ(voices(), (Packs{{"Strings", {"Voice0", "Voice1", "Voice2"}}, kVoiceMarker}));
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

    // The kept pack comes without its waves: the keyboard's cache has them.
    ASSERT_EQ(install({voicePack("Brass", 1)}, {keptPack("Strings", 2)}), 0u);

    EXPECT_EQ(voices(), (Packs{{"Brass", {"Voice0"}}, {"Strings", {"Voice0", "Voice1"}}, kVoiceMarker}));
    EXPECT_EQ(waveRom(), firstWaves + std::string(256, 'a'));
    EXPECT_EQ(downloadSizeOf(waveCache()), waveRom().size());
}

TEST_P(InstallTest, TheRomGeneratorBuildsTheImagesOfRealVoices) {
    setVoiceImageBuilder({});
    const fs::path pack = root() / "Synths";
    writeText(pack / "Bell.uvf", fmVoiceDocument(0));
    writeText(pack / "Pad.uvf", fmVoiceDocument(1));

    ASSERT_EQ(install({{"Synths", pack.string()}}), 0u);

    EXPECT_EQ(voices(), (Packs{{"Synths", {"Bell", "Pad"}}, kVoiceMarker}));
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
    // Two packs name one wave: it is stored once.
    writeText(waves() / "kick.aif", LoopedL16(Ramp(3000), 0, 3000));
    writeText(root() / "Drums" / "Kit.uvf", drumKitVoiceDocument("kick.aif", 0, 3000));
    writeText(root() / "More" / "Kit2.uvf", drumKitVoiceDocument("kick.aif", 1, 3000));

    ASSERT_EQ(install({{"Drums", (root() / "Drums").string()}}), 0u);
    const std::string oneKick = waveRom();
    ASSERT_EQ(target.executeDefrag(root().string(), {{"Drums", "Drums"}, {"More", "More"}}, kModel, temp.string()),
              0u);
    EXPECT_TRUE(waveRom() == oneKick);
    const std::string cache = waveCache();
    EXPECT_NE(cache.find("kick.aif"), std::string::npos);
    EXPECT_GT(oneKick.size(), 3000u * 2u);

    // Kept and installed again without its wave file, as the UI app fetches kept voices: the
    // wave is known by its path in the keyboard's cache, so nothing is read or added.
    fs::remove_all(root());
    const fs::path kept = local / "kept" / "Drums";
    writeText(kept / "Kit" / layout::kCarriedVoiceFolder / "Kit.uvf", drumKitVoiceDocument("kick.aif", 0, 3000));
    writeText(kept / "Kit2" / layout::kCarriedVoiceFolder / "Kit2.uvf", drumKitVoiceDocument("kick.aif", 1, 3000));
    ASSERT_EQ(install({}, {{"Drums", kept.string(), {"Kit", "Kit2"}}}), 0u);
    EXPECT_EQ(voices(), (Packs{{"Drums", {"Kit", "Kit2"}}, kVoiceMarker}));
    EXPECT_EQ(waveCache(), cache);
    // Only an empty image's header follows what was there.
    EXPECT_TRUE(waveRom().starts_with(oneKick));
    EXPECT_LT(waveRom().size(), oneKick.size() + 3000u);
}

// An editable voice goes into the image with its edit: its bank records are those of a plain
// voice whose banks hold the edited values, not those of one whose banks hold its own.
TEST_P(InstallTest, AnEditableVoiceIsBuiltWithItsEdit) {
    setVoiceImageBuilder({});
    using namespace VSF::TEST;
    writeText(waves() / "bell.aif", LoopedL16(Ramp(3000), 0, 3000));
    const fs::path pack = root() / "Edits";
    const std::string edited = ekbPitchBankVoiceDocument<VSF::VSF_VOICE_EKB_NORMAL_EDITABLE>("bell.aif", 3000, 2, 3, 5);
    ASSERT_NE(edited.find("editable=\"ON\""), std::string::npos);
    writeText(pack / "Edited.uvf", edited);
    writeText(pack / "Twin.uvf", ekbPitchBankVoiceDocument<VSF::VSF_VOICE_EKB_NORMAL>("bell.aif", 3000, 4, 5));
    writeText(pack / "Unedited.uvf", ekbPitchBankVoiceDocument<VSF::VSF_VOICE_EKB_NORMAL>("bell.aif", 3000, 2, 3));

    ASSERT_EQ(install({{"Edits", pack.string()}}), 0u);

    EXPECT_EQ(voices(), (Packs{{"Edits", {"Edited", "Twin", "Unedited"}}, kVoiceMarker}));
    // The records end with the two banks: a 4-byte header and the 32-byte pitch record each.
    const size_t bankBytes = 2 * (4 + 32);
    auto banks = [&](const std::string& name) {
        const std::string record =
            simulated->read("I:" + Instrument::ModelSpec::getExpantionVoicePath(kModel) + "Edits/" + name)
                .value_or("");
        EXPECT_GT(record.size(), bankBytes) << name;
        return record.size() > bankBytes ? record.substr(record.size() - bankBytes) : std::string();
    };
    EXPECT_EQ(banks("Edited"), banks("Twin"));
    EXPECT_NE(banks("Edited"), banks("Unedited"));
    EXPECT_EQ(readText(pack / "Edited.uvf"), edited);
}

TEST_P(InstallTest, APackOfHaXaRzAbsoluteAndTqrmVoicesInstalls) {
    setVoiceImageBuilder({});
    using namespace VSF::TEST;
    for (const char* wave : {"ha.aif", "xa.aif", "rz.aif", "tq.aif"}) {
        writeText(waves() / wave, LoopedL16(Ramp(1000), 0, 1000));
    }
    const fs::path pack = root() / "Artic";
    writeText(pack / "Ha.uvf", bankVoiceDocument<VSF::VSF_VOICE_HA>("ha.aif", 0, 1000));
    writeText(pack / "Xa.uvf", bankVoiceDocument<VSF::VSF_VOICE_XA>("xa.aif", 1, 1000));
    writeText(pack / "Rz.uvf", bankVoiceDocument<VSF::VSF_VOICE_RZ_ABSOLUTE_VOICE>("rz.aif", 2, 1000));
    writeText(pack / "Tq.uvf", bankVoiceDocument<VSF::VSF_VOICE_TQRM>("tq.aif", 3, 1000));

    ASSERT_EQ(install({{"Artic", pack.string()}}), 0u);

    EXPECT_EQ(voices(), (Packs{{"Artic", {"Ha", "Rz", "Tq", "Xa"}}, kVoiceMarker}));
    const auto image = simulated->read(std::string("I:") + layout::kVoiceInfoFolder + "/" + layout::kVoiceRomFileName);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rfind("ZOD VPRM ", 0), 0u);
    for (const char* voice : {"Ha", "Xa", "Rz", "Tq"}) {
        const auto record =
            simulated->read("I:" + Instrument::ModelSpec::getExpantionVoicePath(kModel) + "Artic/" + voice);
        ASSERT_TRUE(record) << voice;
        EXPECT_FALSE(record->empty()) << voice;
        EXPECT_NE(image->find(*record), std::string::npos) << voice;
    }
    // Four waves, each stored once.
    const std::string cache = waveCache();
    for (const char* wave : {"ha.aif", "xa.aif", "rz.aif", "tq.aif"}) {
        EXPECT_NE(cache.find(wave), std::string::npos) << wave;
    }
    EXPECT_GT(waveRom().size(), 4u * 1000u * 2u);
}

TEST_P(InstallTest, APackOfOrganFluteNaturalPianoAndUniversalVoicesInstalls) {
    setVoiceImageBuilder({});
    using namespace VSF::TEST;
    for (const char* wave : {"organ.aif", "piano.aif", "any.aif"}) {
        writeText(waves() / wave, LoopedL16(Ramp(1000), 0, 1000));
    }
    const fs::path pack = root() / "Keys";
    writeText(pack / "Organ.uvf", bankVoiceDocument<VSF::VSF_VOICE_ORGAN_FLUTE>("organ.aif", 0, 1000));
    writeText(pack / "Piano.uvf", bankVoiceDocument<VSF::VSF_VOICE_NATURAL_PIANO>("piano.aif", 1, 1000));
    writeText(pack / "Any.uvf", bankVoiceDocument<VSF::VSF_VOICE_UNIVERSAL>("any.aif", 2, 1000, false));

    ASSERT_EQ(install({{"Keys", pack.string()}}), 0u);

    EXPECT_EQ(voices(), (Packs{{"Keys", {"Any", "Organ", "Piano"}}, kVoiceMarker}));
    const auto image = simulated->read(std::string("I:") + layout::kVoiceInfoFolder + "/" + layout::kVoiceRomFileName);
    ASSERT_TRUE(image);
    for (const char* voice : {"Organ", "Piano", "Any"}) {
        const auto record =
            simulated->read("I:" + Instrument::ModelSpec::getExpantionVoicePath(kModel) + "Keys/" + voice);
        ASSERT_TRUE(record) << voice;
        EXPECT_FALSE(record->empty()) << voice;
        EXPECT_NE(image->find(*record), std::string::npos) << voice;
    }
    const std::string cache = waveCache();
    for (const char* wave : {"organ.aif", "piano.aif", "any.aif"}) {
        EXPECT_NE(cache.find(wave), std::string::npos) << wave;
    }
    EXPECT_GT(waveRom().size(), 3u * 1000u * 2u);
}

// The install-now road, then a queue install that carries its voice: the voice and its wave stay,
// and the install-now folder is listed with it.
TEST_P(InstallTest, AnInstallNowVoiceIsListedAndStaysThroughAQueueInstallThatCarriesIt) {
    setVoiceImageBuilder({});
    using namespace VSF::TEST;
    const fs::path item = local / "voice" / "1001";
    writeText(item / layout::kWaveFolder / "kick.aif", LoopedL16(Ramp(3000), 0, 3000));
    const fs::path installNow = item / "VOICE_INSTALL_NOW" / "UVF-Voice";
    writeText(installNow / "Kit.uvf", drumKitVoiceDocument("kick.aif", 0, 3000));
    ASSERT_EQ(target.sendPackInstallData("", item.string(), {{"VOICE_INSTALL_NOW", installNow.string()}}, {}, "",
                                         temp.string(), "", kModel),
              0u);
    ASSERT_EQ(voices(), (Packs{{"VOICE_INSTALL_NOW", {"Kit"}}}));
    const std::string firstWaves = waveRom();

    // The queue install: the carried voice's UVF file only, a queued voice with its own wave.
    const fs::path carried = local / "installedVoices" / "VOICE_INSTALL_NOW";
    writeText(carried / "Kit" / layout::kCarriedVoiceFolder / "Kit.uvf", drumKitVoiceDocument("kick.aif", 0, 3000));
    writeText(waves() / "snare.aif", LoopedL16(Ramp(3000, 2), 0, 3000));
    writeText(root() / "MyContent" / "UVF-Voice" / "Snare.uvf", drumKitVoiceDocument("snare.aif", 1, 3000));
    writeText(root() / "Song" / "Tune.mid", "song");
    ASSERT_EQ(install({{"VOICE_MyContent", (root() / "MyContent" / "UVF-Voice").string()}},
                      {{"VOICE_INSTALL_NOW", carried.string() + "/", {"Kit"}}}),
              0u);

    EXPECT_EQ(voices(), (Packs{{"VOICE_INSTALL_NOW", {"Kit"}}, {"VOICE_MyContent", {"Snare"}}}));
    // One image of one wave follows the first: snare's, not kick's again.
    EXPECT_TRUE(waveRom().starts_with(firstWaves));
    EXPECT_EQ(waveRom().size(), 2 * firstWaves.size());
    const std::string cache = waveCache();
    EXPECT_EQ(cache.find("kick.aif"), cache.rfind("kick.aif"));
    EXPECT_NE(cache.find("snare.aif"), std::string::npos);
}

TEST_P(InstallTest, AnInstallNowFolderThePackFileDoesNotCarryIsReplacedByAnEmptyOne) {
    const fs::path item = local / "voice" / "1001";
    writeVoicePack(item / "VOICE_INSTALL_NOW" / "UVF-Voice", item / layout::kWaveFolder, "solo-", 1);
    ASSERT_EQ(target.sendPackInstallData("", item.string(),
                                         {{"VOICE_INSTALL_NOW", (item / "VOICE_INSTALL_NOW" / "UVF-Voice").string()}},
                                         {}, "", temp.string(), "", kModel),
              0u);
    ASSERT_EQ(voices(), (Packs{{"VOICE_INSTALL_NOW", {"Voice0"}}}));

    ASSERT_EQ(install({voicePack("Strings", 1)}), 0u);

    EXPECT_EQ(voices(), (Packs{{"Strings", {"Voice0"}}, kVoiceMarker}));
}

TEST_P(InstallTest, VoicesTheRomGeneratorRefusesFailTheInstallAndNothingIsSent) {
    setVoiceImageBuilder({});
    writeText(root() / "UVF-Style" / "Pop.sty", "style");
    const int before = simulated->keyboard().requestCount();

    // The test voice type is no voice type the generator knows.
    EXPECT_EQ(install({voicePack("Strings", 1)}), uint32_t(result::kFailure));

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

    EXPECT_EQ(voices(), (Packs{{"Strings", {"Voice0", "Voice1"}}, kVoiceMarker}));
    EXPECT_EQ(waveCache(), cache);
    expectNothingStaged();
}

// Wave paths are resolved in the contents root's UVF-Waves and nowhere else; packs that name a
// wave out of it, or cannot be read, fail with 6 and the reason before anything is sent.
struct PackContentCase {
    const char* name;
    std::function<void(const fs::path& pack, const fs::path& waves)> arrange;
    ResultCode expected;
    const char* reason;  // a part of the failure reason; "" when the install succeeds
};

// A table of cases against a keyboard on the network road, with the stand-in image builder.
template <class Case>
class StandInTest : public ::testing::TestWithParam<Case>, protected KeyboardFixture {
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

class PackContentTest : public StandInTest<PackContentCase> {};

TEST_P(PackContentTest, WavesAreReadFromTheWaveFolderOnly) {
    const fs::path root = local / "content";
    const fs::path pack = root / "Pack" / "UVF-Voice";
    const fs::path waves = root / layout::kWaveFolder;
    writeVoicePack(pack, waves, "w", 1);
    writeText(root / "outside.wav", "secret");
    writeText(waves / "sub" / "deep.wav", "deep");
    GetParam().arrange(pack, waves);
    const int before = simulated->keyboard().requestCount();

    InstallTarget target;
    EXPECT_EQ(target.sendPackInstallData("X", root.string(), {{"Pack", pack.string()}}, {}, "", local.string(), "",
                                         kModel),
              GetParam().expected);

    const std::string reason = GetParam().reason;
    if (reason.empty()) {
        EXPECT_EQ(target.failureReason(), "");
        EXPECT_TRUE(simulated->read("I:/SYSTEM/DO_NOT_DELETE/WaveROM.bin"));
    } else {
        EXPECT_NE(target.failureReason().find(reason), std::string::npos) << target.failureReason();
        EXPECT_LE(simulated->keyboard().requestCount() - before, 2);  // the drive list, the wave cache
        EXPECT_FALSE(simulated->read("I:/SYSTEM/" + std::string(PackFile::kFileName)));
    }
}

void voiceNaming(const fs::path& pack, const std::string& wave) {
    writeText(pack / "Voice1.uvf", voiceDocument(wave));
}

INSTANTIATE_TEST_SUITE_P(
    Packs, PackContentTest,
    ::testing::Values(
        PackContentCase{"WaveInTheWaveFolder", [](const fs::path&, const fs::path&) {}, 0, ""},
        PackContentCase{"WaveInASubfolder", [](const fs::path& p, const fs::path&) { voiceNaming(p, "sub/deep.wav"); },
                        0, ""},
        PackContentCase{"LinkInsideTheWaveFolder",
                        [](const fs::path& p, const fs::path& w) {
                            fs::create_directory_symlink(w / "sub", w / "alias");
                            voiceNaming(p, "alias/deep.wav");
                        },
                        0, ""},
        PackContentCase{"WaveBesideTheVoiceIsNotRead",
                        [](const fs::path& p, const fs::path&) {
                            writeText(p / "beside.wav", "beside");
                            voiceNaming(p, "beside.wav");
                        },
                        ResultCode(result::kFailure), "wave missing"},
        PackContentCase{"WaveUpAndOut", [](const fs::path& p, const fs::path&) { voiceNaming(p, "../outside.wav"); },
                        ResultCode(result::kFailure), "leads out of"},
        PackContentCase{"ParentInTheMiddle",
                        [](const fs::path& p, const fs::path&) { voiceNaming(p, "sub/../../outside.wav"); },
                        ResultCode(result::kFailure), "leads out of"},
        PackContentCase{"WaveAbsolute",
                        [](const fs::path& p, const fs::path& w) {
                            voiceNaming(p, (w.parent_path() / "outside.wav").string());
                        },
                        ResultCode(result::kFailure), "is an absolute path"},
        PackContentCase{"WaveThroughALinkOut",
                        [](const fs::path& p, const fs::path& w) {
                            fs::create_directory_symlink(w.parent_path(), w / "up");
                            voiceNaming(p, "up/outside.wav");
                        },
                        ResultCode(result::kFailure), "leads out of"},
        PackContentCase{"NotAVoice", [](const fs::path& p, const fs::path&) { writeText(p / "Voice1.uvf", "<nothing/>"); },
                        ResultCode(result::kFailure), "cannot be read"},
        PackContentCase{"NoVoices", [](const fs::path& p, const fs::path&) { fs::remove(p / "Voice0.uvf"); },
                        ResultCode(result::kFailure), "has no UVF files"}),
    [](const auto& info) { return info.param.name; });

// Several new packs of one name, as a queue of styles that each bring voices makes them: they
// are installed side by side as one pack, a voice both bring is installed once, and two
// different voices of one name are refused.
struct SameNameCase {
    const char* name;
    std::vector<std::string> firstVoices;   // "<voice>:<wave>"
    std::vector<std::string> secondVoices;
    ResultCode expected;
    Items listed;
    size_t waveBytes;
};

class SameNamePacksTest : public StandInTest<SameNameCase> {
protected:
    // A style's included voices, staged the way the queue job stages them.
    std::string stylePack(const std::string& style, const std::vector<std::string>& voices) {
        const fs::path folder = local / "style" / style / "INCLUDED_VOICES" / "UVF-Voice";
        for (const std::string& voice : voices) {
            const std::string name = voice.substr(0, voice.find(':'));
            const std::string wave = voice.substr(voice.find(':') + 1);
            writeText(local / "all" / layout::kWaveFolder / wave, std::string(100, 'w'));
            writeText(folder / (name + ".uvf"), voiceDocument(wave));
        }
        return folder.string();
    }
};

TEST_P(SameNamePacksTest, InstallSideBySideOrAreRefused) {
    const auto& param = GetParam();
    VoicePackList packs{{"INCLUDED_VOICES", stylePack("101", param.firstVoices)},
                        {"INCLUDED_VOICES", stylePack("102", param.secondVoices)}};
    InstallTarget target;
    EXPECT_EQ(target.sendPackInstallData("Queue", (local / "all").string(), packs, {}, "", local.string(), "", kModel),
              param.expected);

    const auto list = InstallTarget::getInstrumentVoiceData(kModel);
    if (param.expected == 0) {
        ASSERT_EQ(list.packs.size(), 2u);
        EXPECT_EQ(list.packs[0].pack.first, "INCLUDED_VOICES");
        Items items;
        for (const auto& item : list.packs[0].items) items.push_back(item.name);
        EXPECT_EQ(items, param.listed);
        const auto xpid = simulated->read("I:/SYSTEM/DO_NOT_DELETE/" + std::string(PackFile::kXpidFileName));
        ASSERT_TRUE(xpid);
        EXPECT_EQ(xpid->substr(0, 4), std::string("\0\0\0\1", 4));  // one pack
    } else {
        EXPECT_NE(target.failureReason().find("two different voices \"Piano\""), std::string::npos)
            << target.failureReason();
        EXPECT_EQ(list.resultCode, uint32_t(result::kFolderNotFound));
    }
    EXPECT_EQ(simulated->read("I:/SYSTEM/DO_NOT_DELETE/WaveROM.bin").value_or("").size(), param.waveBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameNamePacksTest,
    ::testing::Values(
        SameNameCase{"DifferentVoices", {"Piano:piano.wav"}, {"Organ:organ.wav"}, 0, {"Organ", "Piano"}, 200},
        SameNameCase{"OneVoiceInBoth", {"Piano:piano.wav"}, {"Piano:piano.wav", "Organ:organ.wav"}, 0,
                     {"Organ", "Piano"}, 200},
        SameNameCase{"SharedWave", {"Piano:piano.wav"}, {"Bright:piano.wav"}, 0, {"Bright", "Piano"}, 100},
        SameNameCase{"TwoVoicesOfOneName", {"Piano:piano.wav"}, {"Piano:other.wav"},
                     ResultCode(result::kFailure), {}, 0}),
    [](const auto& info) { return info.param.name; });

// Interruptions of the pack file's transfer: the earlier content stays as it was, byte for byte.
enum class Interruption { Cancel, DroppedLink, KeyboardError, LinkLostAtByte };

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

    // Every file of the expansion drive with its bytes, but the ones an install stages in the
    // system folder (a link that is gone leaves them until the next install).
    std::map<std::string, std::string> expansionDrive() {
        std::map<std::string, std::string> files;
        const fs::path drive = *simulated->keyboard().localPath("I:/");
        const std::set<fs::path> staged = {fs::path("SYSTEM") / PackFile::kFileName,
                                           fs::path("SYSTEM") / PackFile::kXpidFileName,
                                           fs::path("SYSTEM") / PackFile::kWaveOffsetFileName};
        for (const auto& entry : fs::recursive_directory_iterator(drive)) {
            const fs::path name = fs::relative(entry.path(), drive);
            if (entry.is_regular_file() && !staged.contains(name)) files[name.string()] = readText(entry.path());
        }
        return files;
    }
};

TEST_P(InterruptedInstallTest, LeavesTheInstalledContentAndTheWaveCacheAsTheyWere) {
    const fs::path root = local / "content";
    const fs::path waves = root / layout::kWaveFolder;
    writeVoicePack(root / "Strings", waves, "Strings-wave", 2);
    InstallTarget first;
    ASSERT_EQ(first.sendPackInstallData("A", root.string(), {{"Strings", (root / "Strings").string()}}, {}, "",
                                        local.string(), "", kModel),
              0u);
    const auto cachePath = std::string("I:") + layout::kVoiceInfoFolder + "/" + layout::kWaveRomCacheFileName;
    const auto cache = simulated->read(cachePath);
    ASSERT_TRUE(cache);
    const auto before = expansionDrive();
    if (GetParam().interruption == Interruption::LinkLostAtByte) {
        // Far beyond what the install sends before the pack file, well inside the pack file.
        simulated->setLinkModel({{}, 0, 64 * 1024});
    }

    // A pack large enough to take many messages on either road.
    writeVoicePack(root / "Brass", waves, "Brass-wave", 4, 200 * 1024);
    InstallTarget second;
    bool interrupted = false;
    uint64_t packFileSize = 0;
    uint64_t packFileSent = 0;
    second.setProgressReporter([&](uint64_t total, uint64_t sent, uint64_t, double) {
        packFileSize = total;
        packFileSent = sent;
        if (interrupted || sent * 4 < total) return;
        interrupted = true;
        if (GetParam().interruption == Interruption::Cancel) second.cancelSend();
        if (GetParam().interruption == Interruption::DroppedLink) simulated->keyboard().setFault(Fault::Drop);
        if (GetParam().interruption == Interruption::KeyboardError) {
            simulated->keyboard().replyWithError(result::kStorageFull);
        }
    });
    const ResultCode code = second.sendPackInstallData(
        "B", root.string(), {{"Brass", (root / "Brass").string()}},
        {writeKeptPack(local / "kept", "Strings", "Strings-wave", 2)}, "", local.string(), "", kModel);
    if (GetParam().interruption == Interruption::LinkLostAtByte) {
        EXPECT_GT(packFileSize, 0u);
        EXPECT_LT(packFileSent, packFileSize);
    } else {
        EXPECT_TRUE(interrupted);
    }
    EXPECT_EQ(code, GetParam().expected);

    simulated->keyboard().clearFaults();
    simulated->keyboard().replyWithError(0);
    simulated->setLinkModel({});
    EXPECT_EQ(expansionDrive(), before);
    const auto list = InstallTarget::getInstrumentVoiceData(kModel);
    ASSERT_EQ(list.resultCode, 0u);
    ASSERT_EQ(list.packs.size(), 2u);
    EXPECT_EQ(list.packs[0].pack.first, "Strings");
    EXPECT_EQ(list.packs[1].pack.first, "VOICE_INSTALL_NOW");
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
                         ResultCode(result::kStorageFull)},
        InterruptionCase{"NetworkLostAtByte", Road::Network, Interruption::LinkLostAtByte,
                         ResultCode(result::kNoAnswer)},
        InterruptionCase{"CableLostAtByte", Road::Cable, Interruption::LinkLostAtByte, ResultCode(result::kNoAnswer)}),
    [](const auto& info) { return info.param.name; });

// Interruptions of a song's transfer: the folder the install made goes with it, at once or, when
// the keyboard stopped answering, as soon as it answers again; a folder that was there stays.
class InterruptedContentTest : public InterruptedInstallTest {
protected:
    InstallTarget target;
};

TEST_P(InterruptedContentTest, LeavesNoFolderOfTheFailedInstall) {
    const fs::path root = local / "content";
    writeText(root / "Song" / "Kept.mid", "kept");
    ASSERT_EQ(target.sendPackInstallData("Old", root.string(), {}, {}, "", local.string(), "", kModel), 0u);
    fs::remove(root / "Song" / "Kept.mid");
    // Two songs: the first arrives whole before the second is cut off.
    writeText(root / "Song" / "A.mid", std::string(4 * 1024, 'a'));
    writeText(root / "Song" / "B.mid", std::string(200 * 1024, 'b'));
    bool interrupted = false;
    target.setProgressReporter([&](uint64_t total, uint64_t sent, uint64_t, double) {
        if (interrupted || sent * 4 < total) return;
        interrupted = true;
        if (GetParam().interruption == Interruption::Cancel) target.cancelSend();
    });

    for (const std::string name : {"New", "Old"}) {
        SCOPED_TRACE(name);
        // Far beyond the first song, well inside the second.
        if (GetParam().interruption == Interruption::LinkLostAtByte) simulated->setLinkModel({{}, 0, 64 * 1024});
        if (GetParam().interruption == Interruption::KeyboardError) {
            simulated->keyboard().script(Operation::Send, Behaviour{});
            simulated->keyboard().script(Operation::Send, Behaviour::answering(result::kStorageFull));
        }
        EXPECT_EQ(target.sendPackInstallData(name, root.string(), {}, {}, "", local.string(), "", kModel),
                  GetParam().expected);
        EXPECT_TRUE(interrupted || GetParam().interruption != Interruption::Cancel);
        interrupted = false;
        simulated->setLinkModel({});
    }

    // The keyboard answers again: the next listing finds only what earlier installs left.
    const auto songs = InstallTarget::getInstrumentSongData(kModel);
    ASSERT_EQ(songs.resultCode, 0u);
    std::vector<std::string> packs;
    for (const auto& pack : songs.packs) packs.push_back(pack.pack.first);
    EXPECT_EQ(packs, (std::vector<std::string>{"Old", "SONG_INSTALL_NOW"}));
    EXPECT_FALSE(fs::exists(*simulated->keyboard().localPath("I:/SONG") / "New"));
    EXPECT_EQ(simulated->read("I:/SONG/Old/Kept.mid"), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Interruptions, InterruptedContentTest,
    ::testing::Values(
        InterruptionCase{"CancelOnCable", Road::Cable, Interruption::Cancel, ResultCode(result::kCancelled)},
        InterruptionCase{"StorageFull", Road::Network, Interruption::KeyboardError,
                         ResultCode(result::kStorageFull)},
        InterruptionCase{"NetworkLostAtByte", Road::Network, Interruption::LinkLostAtByte,
                         ResultCode(result::kNoAnswer)},
        InterruptionCase{"CableLostAtByte", Road::Cable, Interruption::LinkLostAtByte, ResultCode(result::kNoAnswer)}),
    [](const auto& info) { return info.param.name; });

// What a failed or cancelled install takes from a style folder it filled: only the files known to
// be new there. The styles go out whole; the song that follows is cut off.
struct CleanUpCase {
    const char* name;
    bool foldsCase;                     // the keyboard's drives compare names without case
    std::optional<Items> before;        // the folder's files before the install; none: no folder
    Items sent;                         // the styles the install sends
    bool listingFails;                  // the folder's listing answers an error
    std::optional<std::set<std::string>> after;  // the folder's files after the failure
};

void PrintTo(const CleanUpCase& test, std::ostream* out) { *out << test.name; }
void PrintTo(const InterruptionCase& interruption, std::ostream* out) { *out << interruption.name; }

const std::vector<CleanUpCase> kCleanUpCases{
    {"NewFilesGoAndTheOthersStay", false, Items{"Kept.sty"}, {"A.sty", "B.sty"}, false,
     std::set<std::string>{"Kept.sty"}},
    {"AFolderItMadeGoes", false, std::nullopt, {"A.sty"}, false, std::nullopt},
    // The drive wrote "A.sty" over "a.sty", which keeps its name.
    {"AFileInAnotherCaseStaysOnADriveThatFoldsCase", true, Items{"a.sty", "Kept.sty"}, {"A.sty", "B.sty"},
     false, std::set<std::string>{"Kept.sty", "a.sty"}},
    // Nothing tells whether a drive folds case, so the same holds where it does not.
    {"ANameInAnotherCaseStaysOnADriveThatKeepsCase", false, Items{"a.sty"}, {"A.sty", "B.sty"}, false,
     std::set<std::string>{"A.sty", "a.sty"}},
    {"ALetterBeyondAsciiInAnotherCaseStays", true, Items{"\u00E9t\u00E9.sty"},
     {"\u00C9t\u00E9.sty", "\u00DCber.sty"}, false,
     std::set<std::string>{"\u00E9t\u00E9.sty", "\u00C9t\u00E9.sty"}},
    // Names beyond Latin letters beside names of as many characters that no case folding makes
    // them: new, on either kind of drive.
    {"NamesBeyondLatinBesideOthersOfTheirLengthGoOnADriveThatFoldsCase", true,
     Items{"abc.sty", "Ata.sty", "7.sty"}, {"\u3042\u3044\u3046.sty", "\u00C9t\u00E9.sty", "\u6625.sty"}, false,
     std::set<std::string>{"abc.sty", "Ata.sty", "7.sty"}},
    {"NamesBeyondLatinBesideOthersOfTheirLengthGoOnADriveThatKeepsCase", false,
     Items{"abc.sty", "Ata.sty", "7.sty"}, {"\u3042\u3044\u3046.sty", "\u00C9t\u00E9.sty", "\u6625.sty"}, false,
     std::set<std::string>{"abc.sty", "Ata.sty", "7.sty"}},
    // Cyrillic in another case, a dotless i that a FAT drive writes as I, a Kelvin sign that
    // folds to k: each may be the name beside it, so it stays.
    {"LettersBeyondLatinThatFoldAlikeStay", true, Items{"\u043C\u0438\u0440.sty", "KILO.sty", "kg.sty"},
     {"\u041C\u0418\u0420.sty", "k\u0131lo.sty", "\u212Ag.sty", "\u0434\u0430.sty"}, false,
     std::set<std::string>{"\u043C\u0438\u0440.sty", "\u041C\u0418\u0420.sty", "KILO.sty", "k\u0131lo.sty",
                           "kg.sty", "\u212Ag.sty"}},
    // A name that is not UTF-8 may be read by the drive in an 8-bit encoding of its own, where it
    // can be any other name, of any length: beside one, on either side, nothing is known to be new.
    {"ANameThatIsNotUtf8Stays", false, Items{"caf\xE9.sty"}, {"caf\xE9.sty", "d\xE9j\xE0.sty", "B.sty"}, false,
     std::set<std::string>{"caf\xE9.sty", "d\xE9j\xE0.sty", "B.sty"}},
    // In Latin-1 without case, "\xC3\xA9" is "\xE3\xA9" and "\xE3\x81\x82" is "\xC3\x81\x82"; as
    // UTF-8 the second pair are names of different lengths.
    {"AValidNameBesideOneThatIsNotUtf8Stays", true, Items{"\xE3\xA9.sty", "\xC3\x81\x82.sty"},
     {"\xC3\xA9.sty", "\xE3\x81\x82.sty", "B.sty"}, false,
     std::set<std::string>{"\xE3\xA9.sty", "\xC3\x81\x82.sty", "\xC3\xA9.sty", "\xE3\x81\x82.sty", "B.sty"}},
    {"ANameThatIsNotUtf8BesideAValidOneStays", true, Items{"\xC3\xA9.sty", "\xE3\x81\x82.sty"},
     {"\xE3\xA9.sty", "\xC3\x81\x82.sty", "B.sty"}, false,
     std::set<std::string>{"\xC3\xA9.sty", "\xE3\x81\x82.sty", "\xE3\xA9.sty", "\xC3\x81\x82.sty"}},
    {"AFolderWhoseListingFailedKeepsEveryFile", false, Items{"A.sty"}, {"A.sty", "B.sty"}, true,
     std::set<std::string>{"A.sty", "B.sty"}},
    {"AFolderWhoseListingFailedStays", false, std::nullopt, {"B.sty"}, true, std::set<std::string>{"B.sty"}},
};

const std::vector<InterruptionCase> kCleanUpInterruptions{
    {"Cancel", Road::Network, Interruption::Cancel, ResultCode(result::kCancelled)},
    {"StorageFull", Road::Network, Interruption::KeyboardError, ResultCode(result::kStorageFull)},
    {"LinkLost", Road::Network, Interruption::LinkLostAtByte, ResultCode(result::kNoAnswer)},
};

class InstallCleanUpTest : public ::testing::TestWithParam<std::tuple<CleanUpCase, InterruptionCase>>,
                           protected KeyboardFixture {
protected:
    void SetUp() override {
        for (auto& drive : drives) drive.foldsCase = std::get<CleanUpCase>(GetParam()).foldsCase;
        connect(std::get<InterruptionCase>(GetParam()).road);
    }
    void TearDown() override { disconnect(); }

    InstallTarget target;
};

TEST_P(InstallCleanUpTest, TakesOnlyTheFilesKnownToBeNew) {
    const auto& [test, interruption] = GetParam();
    const std::string folder = std::string("I:") + layout::kStyle.keyboardFolder + "/Old";
    if (test.before) {
        fs::create_directories(*simulated->keyboard().localPath(folder));
        for (const std::string& name : *test.before) simulated->put(folder + "/" + name, "before");
    }
    const fs::path root = local / "content";
    for (const std::string& name : test.sent) writeText(root / layout::kStyle.localFolder / name, "new");
    // Several of the network's file messages, far more than the styles: the cut comes inside it.
    writeText(root / layout::kSong.localFolder / "Last.mid", std::string(1024 * 1024, 's'));

    bool interrupted = false;
    target.setProgressReporter([&](uint64_t total, uint64_t sent, uint64_t, double) {
        if (interrupted || sent * 4 < total) return;
        interrupted = true;
        if (interruption.interruption == Interruption::Cancel) target.cancelSend();
    });
    if (test.listingFails) simulated->keyboard().script(Operation::Listing, Behaviour::answering(result::kFailure));
    if (interruption.interruption == Interruption::KeyboardError) {
        for (size_t i = 0; i < test.sent.size(); ++i) simulated->keyboard().script(Operation::Send, Behaviour{});
        simulated->keyboard().script(Operation::Send, Behaviour::answering(result::kStorageFull));
    }
    if (interruption.interruption == Interruption::LinkLostAtByte) simulated->setLinkModel({{}, 0, 64 * 1024});
    EXPECT_EQ(target.sendPackInstallData("Old", root.string(), {}, {}, "", local.string(), "", kModel),
              interruption.expected);
    EXPECT_TRUE(interrupted || interruption.interruption != Interruption::Cancel);

    // The keyboard answers again: what was left for it then is taken before the next listing.
    simulated->setLinkModel({});
    simulated->keyboard().clearScripts();
    EXPECT_EQ(InstallTarget::getInstrumentStyleData(kModel).resultCode, 0u);
    const fs::path drive = *simulated->keyboard().localPath("I:/");
    EXPECT_FALSE(fs::exists(drive / "SONG" / "Old"));
    const fs::path styles = drive / "STYLE" / "Old";
    std::optional<std::set<std::string>> after;
    if (fs::exists(styles)) {
        after.emplace();
        for (const auto& entry : fs::directory_iterator(styles)) after->insert(entry.path().filename().string());
    }
    EXPECT_EQ(after, test.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallCleanUpTest,
                         ::testing::Combine(::testing::ValuesIn(kCleanUpCases),
                                            ::testing::ValuesIn(kCleanUpInterruptions)),
                         [](const auto& info) {
                             return std::string(std::get<CleanUpCase>(info.param).name) + "_" +
                                    std::get<InterruptionCase>(info.param).name;
                         });

// Every kind of content reports its transfer as it goes over a slow link, to its last byte.
TEST_P(InstallTest, EveryContentKindReportsItsTransferByTheByte) {
    struct Kind {
        const char* name;
        const char* file;  // below the content root; none: a voice pack
    };
    const std::vector<Kind> kinds{
        {"style", "UVF-Style/Pop.sty"}, {"multi pad", "MultiPad/Hits.pad"}, {"song", "Song/Tune.mid"}, {"voice", nullptr}};
    // Several of the road's file messages (881 bytes on the cable, 256 KiB on the network).
    const size_t bytes = GetParam() == Road::Cable ? 96 * 1024 : 1024 * 1024;
    simulated->setLinkModel({std::chrono::milliseconds(1), 8 << 20, std::nullopt});
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        fs::remove_all(root());
        std::vector<std::pair<uint64_t, uint64_t>> reports;
        target.setProgressReporter([&](uint64_t total, uint64_t sent, uint64_t step, double fraction) {
            if (!reports.empty()) {
                EXPECT_EQ(total, reports.back().first);
                EXPECT_GE(sent, reports.back().second);
                EXPECT_EQ(step, sent - reports.back().second);
            }
            EXPECT_DOUBLE_EQ(fraction, double(sent) / double(total));
            reports.emplace_back(total, sent);
        });
        VoicePackList packs;
        if (kind.file) {
            writeText(root() / kind.file, std::string(bytes, 'c'));
        } else {
            packs.push_back(voicePack("Strings", 1, bytes));
        }
        ASSERT_EQ(install(packs), 0u);
        ASSERT_GT(reports.size(), 3u);
        EXPECT_GE(reports.back().first, bytes);
        EXPECT_EQ(reports.back().second, reports.back().first);
        // Reports in the middle of the transfer, not only at its ends.
        EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [](const auto& r) {
            return r.second * 4 > r.first && r.second * 4 < r.first * 3;
        }));
    }
}

TEST_P(InstallTest, DefragmentationRebuildsFromTheGivenPacksOnly) {
    ASSERT_EQ(install({voicePack("Strings", 2)}), 0u);
    ASSERT_EQ(install({voicePack("Brass", 1)}, {keptPack("Strings", 2)}), 0u);

    // Laid out as the UI app downloads it again: each pack's UVF files in its own folder, the
    // waves of all of them in the root's UVF-Waves.
    const fs::path defrag = local / "defrag";
    writeVoicePack(defrag / "Brass" / "UVF-Voice", defrag / layout::kWaveFolder, "Brass-wave", 1);
    ASSERT_EQ(target.executeDefrag(defrag.string(), {{"Brass", (defrag / "Brass" / "UVF-Voice").string()}}, kModel,
                                   temp.string()),
              0u);

    // The marker is made again: the memory holds only what this program put there.
    EXPECT_EQ(voices(), (Packs{{"Brass", {"Voice0"}}, kVoiceMarker}));
    EXPECT_EQ(downloadSizeOf(waveCache()), 256u);
    EXPECT_EQ(waveRom().size(), 256u);

    ASSERT_EQ(target.executeDefrag("", {}, kModel, temp.string()), 0u);
    EXPECT_EQ(voices(), (Packs{kVoiceMarker}));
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
    ASSERT_EQ(target.sendPackInstallData("X", root().string(), {voicePack("Strings", 1)}, {}, "I:/SYSTEM",
                                         temp.string(), "I", kModel),
              0u);
    EXPECT_EQ(voices(), (Packs{{"Strings", {"Voice0"}}, kVoiceMarker}));
    // A destination without a drive cannot be addressed.
    EXPECT_EQ(target.sendPackInstallData("X", root().string(), {voicePack("Strings", 1)}, {}, "FOLDER",
                                         temp.string(), "", kModel),
              uint32_t(result::kFailure));
}

TEST_P(InstallTest, InstallFolderNameMustBeOneName) {
    writeText(root() / "Song" / "Tune.mid", "song");
    for (const char* name : {"", "..", "a/b"}) {
        EXPECT_EQ(target.sendPackInstallData(name, root().string(), {}, {}, "", temp.string(), "", kModel),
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
    writeText(root() / "UVF-Style" / "A.sty", "a");
    target.cancelSend();
    EXPECT_EQ(install({voicePack("Strings", 1)}), 0u);
    EXPECT_EQ(voices(), (Packs{{"Strings", {"Voice0"}}, kVoiceMarker}));
}

INSTANTIATE_TEST_SUITE_P(Roads, InstallTest, ::testing::Values(Road::Cable, Road::Network),
                         [](const auto& info) { return info.param == Road::Cable ? "Cable" : "Network"; });

// The empty cache CLEAN UP sent before the ROM generator's writer made it: no version, the later
// totals. Keyboards that ran such a CLEAN UP still hold it.
const char kUnversionedEmptyCache[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<waves><totalwavesize><download>0</download><stream>0</stream></totalwavesize></waves>\n";

// Every document the install, CLEAN UP and defragmentation roads leave on the drive, with the ROM
// generator, is read back by the program's own reader, and the next install over it works: the
// wave cache (written in its latest version, over caches of each earlier version and over the
// unversioned empty one), the voice and wave images and the voices cut from them, XPID.bin and
// the wave offsets, the voice marker and the voice list. The pack file itself is read by the
// keyboard through the program's stream reader, or the road would fail.
// A keyboard on the network road with the ROM generator, the roads that write its drive and
// the readers of what they write.
class DriveFixture : public KeyboardFixture {
public:
    void start() {
        ASSERT_TRUE(testVoiceRegistered);
        connect(Road::Network);
        setVoiceImageBuilder({});
        temp = local / "tmp";
        fs::create_directories(temp);
    }

    ResultCode install(const VoicePackList& newPacks, const std::vector<InstalledVoicePack>& kept = {}) {
        return target.sendPackInstallData("MyContent", root().string(), newPacks, kept, "", temp.string(), "",
                                          kModel);
    }
    // CLEAN UP and defragmentation: the memory rebuilt from `packs` (folders below the root).
    ResultCode rebuild(const VoicePackList& packs) {
        return target.executeDefrag(packs.empty() ? "" : root().string(), packs, kModel, temp.string());
    }
    fs::path root() const { return local / "content"; }
    // A drum-kit pack of one voice "Kit" playing `wave` (3000 frames), and its wave.
    std::pair<std::string, std::string> drumPack(const std::string& name, const std::string& wave, int program = 0) {
        using namespace VSF::TEST;
        writeText(root() / layout::kWaveFolder / wave, LoopedL16(Ramp(3000), 0, 3000));
        writeText(root() / name / "Kit.uvf", drumKitVoiceDocument(wave, program, 3000));
        return {name, (root() / name).string()};
    }
    // A pack of FM voices, which have no waves.
    std::pair<std::string, std::string> fmPack(const std::string& name, const std::vector<std::string>& voices) {
        for (size_t i = 0; i < voices.size(); ++i) {
            writeText(root() / name / (voices[i] + ".uvf"), fmVoiceDocument(int(i)));
        }
        return {name, (root() / name).string()};
    }
    // The pack `name` kept: its UVF files fetched again, without waves.
    InstalledVoicePack kept(const std::string& name) {
        InstalledVoicePack pack{name, (local / "kept" / name).string(), {}};
        for (const fs::path& file : fs::directory_iterator(root() / name)) {
            const std::string voice = file.stem().string();
            writeText(local / "kept" / name / voice / layout::kCarriedVoiceFolder / file.filename(), readText(file));
            pack.voices.push_back(voice);
        }
        return pack;
    }
    // What an earlier program or keyboard left: the wave cache `cache` and a wave memory of
    // `waveBytes` bytes.
    void leave(const std::string& cache, size_t waveBytes) {
        simulated->put(info(layout::kWaveRomCacheFileName), cache);
        simulated->put(info(layout::kWaveRomFileName), std::string(waveBytes, '\x5a'));
        simulated->put(info(layout::kVoiceRomFileName), "");
    }
    static std::string info(const std::string& name) {
        return std::string("I:") + layout::kVoiceInfoFolder + "/" + name;
    }
    std::string onDrive(const std::string& name) const {
        const auto bytes = simulated->read(info(name));
        EXPECT_TRUE(bytes) << name;
        return bytes.value_or("");
    }
    static PackFile::Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

    Packs voices() {
        const InstalledList list = InstallTarget::getInstrumentVoiceData(kModel);
        EXPECT_EQ(list.resultCode, 0u);
        Packs out;
        for (const auto& pack : list.packs) {
            auto& items = out[pack.pack.first];
            for (const auto& item : pack.items) items.push_back(item.name);
        }
        return out;
    }

    // The wave cache on the drive, read; its waves, and it reads the same once written again.
    std::set<std::string> readWaveCache() {
        const std::string text = onDrive(layout::kWaveRomCacheFileName);
        VSF::WaveRomCache cache;
        {
            std::istringstream in(text);
            VSF::STANDARD_XML_STREAM_READER reader(in);
            EXPECT_TRUE(cache.load(reader)) << cache.loadError() << "\n" << text;
        }
        std::ostringstream again;
        {
            VSF::STANDARD_XML_STREAM_WRITER writer(again);
            cache.save(writer);
        }
        EXPECT_EQ(again.str(), text);
        std::set<std::string> waves;
        for (const auto& [key, entry] : cache.entries()) waves.insert(entry.wavekey);
        return waves;
    }

    // Every document on the drive read back: the voice list `packs`, the waves `waves`.
    void expectDriveReadsBack(const Packs& packs, const std::set<std::string>& waves) {
        EXPECT_EQ(voices(), packs);
        EXPECT_EQ(readWaveCache(), waves);
        // Each voice is its record of the voice image; XPID.bin names every pack once.
        const std::string voiceRom = onDrive(layout::kVoiceRomFileName);
        std::set<std::string> packNames;
        for (const auto& [pack, items] : packs) {
            if (pack != kVoiceMarker.first) packNames.insert(pack);
            for (const std::string& item : items) {
                const auto voice =
                    simulated->read("I:" + Instrument::ModelSpec::getExpantionVoicePath(kModel) + pack + "/" + item);
                ASSERT_TRUE(voice && !voice->empty()) << pack << "/" << item;
                EXPECT_NE(voiceRom.find(*voice), std::string::npos) << pack << "/" << item;
            }
        }
        EXPECT_EQ(voiceRom.empty(), packNames.empty());
        const auto xpid = PackFile::readXpid(bytesOf(onDrive(PackFile::kXpidFileName)));
        ASSERT_TRUE(xpid) << xpid.error().message;
        EXPECT_EQ(std::set<std::string>(xpid->begin(), xpid->end()), packNames);
        EXPECT_EQ(xpid->size(), packNames.size());
        // One span holds the waves this road sent, which the wave memory holds; none when it was
        // emptied.
        const std::string waveRom = onDrive(layout::kWaveRomFileName);
        const auto spans = PackFile::readWaveOffsets(bytesOf(onDrive(PackFile::kWaveOffsetFileName)));
        ASSERT_TRUE(spans) << spans.error().message;
        if (packNames.empty()) {
            EXPECT_TRUE(spans->empty());
            EXPECT_TRUE(waveRom.empty());
        } else {
            ASSERT_EQ(spans->size(), 1u);
            EXPECT_LE(spans->front().size, waveRom.size());
        }
    }

    InstallTarget target;
    fs::path temp;
};

struct DriveDocumentCase {
    const char* name;
    std::function<void(DriveFixture&)> road;
    Packs packs;                  // the voice list after it
    std::set<std::string> waves;  // the waves its wave cache lists
};
void PrintTo(const DriveDocumentCase& c, std::ostream* out) { *out << c.name; }

class DriveDocumentTest : public ::testing::TestWithParam<DriveDocumentCase>, public DriveFixture {
protected:
    void SetUp() override { start(); }
    void TearDown() override { disconnect(); }
};

TEST_P(DriveDocumentTest, WhatTheRoadWritesIsReadBackAndTheNextInstallWorks) {
    const DriveDocumentCase& c = GetParam();
    c.road(*this);
    ASSERT_FALSE(HasFatalFailure());
    expectDriveReadsBack(c.packs, c.waves);

    // The next install adds its wave after the ones the memory keeps.
    const auto next = drumPack("Next", "next.aif", 5);
    ASSERT_EQ(install({next}), 0u) << target.failureReason();
    std::set<std::string> waves = c.waves;
    waves.insert("next.aif");
    expectDriveReadsBack({{"Next", {"Kit"}}, kVoiceMarker}, waves);
}

// A cache of an earlier version on the drive that lists old.aif, with its 0x2000 bytes of wave
// memory: the install keeps the wave and adds its own.
DriveDocumentCase overEarlierCache(const char* name, const std::string& cache) {
    return {name,
            [cache](DriveFixture& t) {
                t.leave(cache, 0x2000);
                ASSERT_EQ(t.install({t.drumPack("Drums", "kick.aif")}), 0u) << t.target.failureReason();
            },
            {{"Drums", {"Kit"}}, kVoiceMarker},
            {"old.aif", "kick.aif"}};
}
const std::string kOldEntry = "<file><wavekey>old.aif</wavekey><packkey>ExpansionPack</packkey><wavetype>0</wavetype>"
                              "<startaddress>0</startaddress><frameaddress>0</frameaddress><wavesize>2000</wavesize>";
const std::string kLaterFields = "<loopstartdata>0</loopstartdata><preloadindex>ffff</preloadindex>";

INSTANTIATE_TEST_SUITE_P(
    Roads, DriveDocumentTest,
    ::testing::Values(
        // Empty forms.
        DriveDocumentCase{"CleanUpOfAnEmptyDrive",
                          [](DriveFixture& t) { ASSERT_EQ(t.rebuild({}), 0u) << t.target.failureReason(); },
                          {kVoiceMarker},
                          {}},
        DriveDocumentCase{"CleanUpKeepingNoneOfTheInstalledPacks",
                          [](DriveFixture& t) {
                              ASSERT_EQ(t.install({t.drumPack("Drums", "kick.aif")}), 0u);
                              ASSERT_EQ(t.rebuild({}), 0u) << t.target.failureReason();
                          },
                          {kVoiceMarker},
                          {}},
        // The smallest: one voice without waves.
        DriveDocumentCase{"InstallOfOneFmVoice",
                          [](DriveFixture& t) { ASSERT_EQ(t.install({t.fmPack("Synths", {"Bell"})}), 0u); },
                          {{"Synths", {"Bell"}}, kVoiceMarker},
                          {}},
        // Full forms.
        DriveDocumentCase{"InstallOfTwoPacks",
                          [](DriveFixture& t) {
                              ASSERT_EQ(t.install({t.drumPack("Drums", "kick.aif"), t.fmPack("Synths", {"Bell", "Pad"})}),
                                        0u);
                          },
                          {{"Drums", {"Kit"}}, {"Synths", {"Bell", "Pad"}}, kVoiceMarker},
                          {"kick.aif"}},
        DriveDocumentCase{"InstallBesideAKeptPack",
                          [](DriveFixture& t) {
                              ASSERT_EQ(t.install({t.drumPack("Drums", "kick.aif")}), 0u);
                              ASSERT_EQ(t.install({t.drumPack("Toms", "tom.aif", 1)}, {t.kept("Drums")}), 0u)
                                  << t.target.failureReason();
                          },
                          {{"Drums", {"Kit"}}, {"Toms", {"Kit"}}, kVoiceMarker},
                          {"kick.aif", "tom.aif"}},
        DriveDocumentCase{"DefragmentationKeepingTwoPacks",
                          [](DriveFixture& t) {
                              ASSERT_EQ(t.install({t.drumPack("Drums", "kick.aif")}), 0u);
                              ASSERT_EQ(t.install({t.fmPack("Synths", {"Bell"})}, {t.kept("Drums")}), 0u);
                              ASSERT_EQ(t.rebuild({{"Drums", "Drums"}, {"Synths", "Synths"}}), 0u)
                                  << t.target.failureReason();
                          },
                          {{"Drums", {"Kit"}}, {"Synths", {"Bell"}}, kVoiceMarker},
                          {"kick.aif"}},
        // Over the cache of each earlier version, and over the unversioned empty one.
        overEarlierCache("InstallOverAVersionOneZeroCache",
                         "<waves version=\"1.0\">" + kOldEntry + "</file><totalwavesize>2000</totalwavesize></waves>"),
        overEarlierCache("InstallOverAVersionOneOneCache", "<waves version=\"1.1\">" + kOldEntry + kLaterFields +
                                                               "</file><totalwavesize>2000</totalwavesize></waves>"),
        overEarlierCache("InstallOverAVersionOneTwoCache",
                         "<waves version=\"1.2\">" + kOldEntry + kLaterFields +
                             "</file><totalwavesize><download>2000</download><stream>0</stream></totalwavesize></waves>"),
        DriveDocumentCase{"InstallOverTheUnversionedEmptyCache",
                          [](DriveFixture& t) {
                              t.leave(kUnversionedEmptyCache, 0);
                              ASSERT_EQ(t.install({t.drumPack("Drums", "kick.aif")}), 0u) << t.target.failureReason();
                          },
                          {{"Drums", {"Kit"}}, kVoiceMarker},
                          {"kick.aif"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed install logs why, with the document and the element or line it could not read, and
// so does the install that takes the unversioned empty cache; other unreadable caches still fail.
struct InstallLogCase {
    const char* name;
    std::string cacheOnDrive;
    std::function<void(crateloom::tools::KeyboardSimulator&)> keyboard;
    ResultCode expected;
    std::string logged;  // a part of the line the install logs
};
void PrintTo(const InstallLogCase& c, std::ostream* out) { *out << c.name; }

class InstallLogTest : public ::testing::TestWithParam<InstallLogCase>, public DriveFixture {
protected:
    void SetUp() override { start(); }
    void TearDown() override { disconnect(); }
};

TEST_P(InstallLogTest, NamesTheReasonInTheLog) {
    const InstallLogCase& c = GetParam();
    if (!c.cacheOnDrive.empty()) leave(c.cacheOnDrive, 0);
    if (c.keyboard) c.keyboard(simulated->keyboard());
    const auto pack = drumPack("Drums", "kick.aif");

    ::testing::internal::CaptureStderr();
    const ResultCode code = install({pack});
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, c.expected);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    if (c.expected != 0) {
        EXPECT_NE(target.failureReason().find(c.logged), std::string::npos) << target.failureReason();
        EXPECT_NE(log.find("crateloom: install failed with code " + std::to_string(c.expected) + ": "),
                  std::string::npos)
            << log;
    }
}

const std::string kCacheFile = "/SYSTEM/DO_NOT_DELETE/WaveRomCache.xml";

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallLogTest,
    ::testing::Values(
        InstallLogCase{"ANumberTheCacheReaderCannotRead",
                       "<waves version=\"1.4\"><totalwavesize><download>zz</download><stream>0</stream>"
                       "</totalwavesize></waves>",
                       {}, 6, kCacheFile + " cannot be read: download: Invalid value."},
        InstallLogCase{"ACacheCutShort", "<waves version=\"1.4\"><file><wavekey>a", {}, 6,
                       kCacheFile + " cannot be read: line 1: "},
        // Only the exact empty document is mended: with an entry beside it, it is not known what
        // the memory holds.
        InstallLogCase{"TheUnversionedLaterTotalsBesideAnEntry",
                       "<waves>" + kOldEntry + "</file><totalwavesize><download>0</download><stream>0</stream>"
                       "</totalwavesize></waves>",
                       {}, 6, kCacheFile + " cannot be read: totalwavesize: Invalid value. (element <download>"},
        InstallLogCase{"TheUnversionedEmptyCacheIsTakenAsAnEmptyMemory", kUnversionedEmptyCache, {}, 0,
                       "crateloom: the keyboard's wave cache " + kCacheFile +
                           " is the empty one an earlier CLEAN UP wrote without a version"},
        InstallLogCase{"TheKeyboardRefusesThePackFile", "",
                       [](crateloom::tools::KeyboardSimulator& keyboard) {
                           keyboard.script(Operation::Install, Behaviour::answering(result::kStorageFull));
                       },
                       ResultCode(result::kStorageFull), "installing I:/SYSTEM/ExpansionPack.ppi failed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Application
