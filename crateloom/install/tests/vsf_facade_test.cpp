// The pipeline's voice loading: the fix-ups for old files, and files named by a voice opened
// only from inside the wave folder.

#include <gtest/gtest.h>

#include <fstream>

#include "crateloom/install/tests/install_fixture.h"
#include "crateloom/install/vsf_facade.h"

namespace Application {
namespace {

namespace fs = std::filesystem;

// One file version and mono/poly setting, with the values upgradeVoice must leave behind. The
// starting limits are the same in each case and sit in the test body, so an expected pair shows
// which pair it was copied from.
struct UpgradeCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores: Before1_11, not Before1.11.
    const char* name;
    VSF::UVF_VERSION version;
    int monoPoly;
    bool portamentoSw;  // expected
    // expected limiter pairs (normal, for dynamics, for portamento time)
    int lo, hi, dynamicsLo, dynamicsHi, portamentoLo, portamentoHi;
};

class UpgradeTest : public ::testing::TestWithParam<UpgradeCase> {};

TEST_P(UpgradeTest, SetsPortamentoAndVelocityLimits) {
    FolderStreamFactory files(fs::temp_directory_path());
    VSF::TEST::TEST_VOICE voice(files);
    VSF::UVF_VOICE_SET& set = voice.EnsureVoiceSet();
    set.monoPoly = uint8_t(GetParam().monoPoly);
    // Starts off, so a switch that is on afterwards was set by the upgrade.
    set.portamentoSw = false;
    // Three different pairs, so a copy in the wrong direction or from the wrong pair shows up in
    // the numbers.
    set.inputVelocityLimiterLo = 10;
    set.inputVelocityLimiterHi = 100;
    set.inputVelocityLimiterForDynamicsLo = 20;
    set.inputVelocityLimiterForDynamicsHi = 90;
    set.inputVelocityLimiterForPortamentoTimeLo = 30;
    set.inputVelocityLimiterForPortamentoTimeHi = 80;

    VsfFacade::upgradeVoice(voice, GetParam().version);

    const auto& after = voice.VoiceSet();
    EXPECT_EQ(bool(after.portamentoSw), GetParam().portamentoSw);
    EXPECT_EQ(int(after.inputVelocityLimiterLo), GetParam().lo);
    EXPECT_EQ(int(after.inputVelocityLimiterHi), GetParam().hi);
    EXPECT_EQ(int(after.inputVelocityLimiterForDynamicsLo), GetParam().dynamicsLo);
    EXPECT_EQ(int(after.inputVelocityLimiterForDynamicsHi), GetParam().dynamicsHi);
    EXPECT_EQ(int(after.inputVelocityLimiterForPortamentoTimeLo), GetParam().portamentoLo);
    EXPECT_EQ(int(after.inputVelocityLimiterForPortamentoTimeHi), GetParam().portamentoHi);
}

// The versions lie on both sides of the two thresholds, 1.8 for portamento and 1.11 for the
// limits. 1.10 must rank above 1.8: read as a decimal it would fall below, and the mono case
// Before1_11 would get portamento switched on.
INSTANTIATE_TEST_SUITE_P(
    Versions, UpgradeTest,
    ::testing::Values(
        UpgradeCase{"Undefined", VSF::UVF_VERSION::UndefinedVersion(), 0, false, 10, 100, 20, 90, 30, 80},
        UpgradeCase{"MonoBefore1_8", VSF::UVF_VERSION(1, 7), 0, true, 10, 100, 10, 100, 10, 100},
        UpgradeCase{"PolyBefore1_8", VSF::UVF_VERSION(1, 7), 1, false, 10, 100, 10, 100, 10, 100},
        UpgradeCase{"MonoAt1_8", VSF::UVF_VERSION(1, 8), 0, false, 10, 100, 10, 100, 10, 100},
        UpgradeCase{"Before1_11", VSF::UVF_VERSION(1, 10), 0, false, 10, 100, 10, 100, 10, 100},
        UpgradeCase{"At1_11", VSF::UVF_VERSION(1, 11), 0, false, 20, 90, 20, 90, 30, 80},
        UpgradeCase{"Latest", VSF::UVF_VERSION(1, 13), 1, false, 20, 90, 20, 90, 30, 80}),
    [](const auto& info) { return info.param.name; });

// The parameterised cases run under the name Versions/UpgradeTest, so this plain test can share
// the suite name with them.
TEST(UpgradeTest, VoiceWithoutVoiceSetGetsADefaultOneForAnOldFile) {
    FolderStreamFactory files(fs::temp_directory_path());
    VSF::TEST::TEST_VOICE voice(files);
    VsfFacade::upgradeVoice(voice, VSF::UVF_VERSION(1, 7));
    ASSERT_TRUE(voice.HasVoiceSet());
    // The default voice set is poly: portamento stays off.
    EXPECT_FALSE(bool(voice.VoiceSet().portamentoSw));

    // With an undefined version upgradeVoice returns before it ensures a voice set, so none may
    // appear.
    VSF::TEST::TEST_VOICE untouched(files);
    VsfFacade::upgradeVoice(untouched, VSF::UVF_VERSION::UndefinedVersion());
    EXPECT_FALSE(untouched.HasVoiceSet());
}

// Runs the whole path: the version 1.7 written in the document has to reach upgradeVoice through
// the factory's callback.
TEST(VsfFacadeTest, LoadsAVoiceAndRunsTheFixUpsWithTheFileVersion) {
    ASSERT_TRUE(Testing::testVoiceRegistered);
    const fs::path folder = crateloom::tools::makeTemporaryFolder("facade");
    // Declared before the voices read with it, so it is destroyed after them; the voices must not
    // outlive their streams.
    FolderStreamFactory files(folder);
    std::istringstream old(Testing::voiceDocument("wave.wav", "1.7"));
    auto voice = VsfFacade::createVoiceData(old, files, VsfFacade::kPackKey);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->PackKey(), VsfFacade::kPackKey);
    // The document's voice set is mono with limits 10..100.
    EXPECT_TRUE(bool(voice->VoiceSet().portamentoSw));
    // Below 1.11 the main pair is copied over this one, so its lower limit is the main pair's 10.
    EXPECT_EQ(int(voice->VoiceSet().inputVelocityLimiterForPortamentoTimeLo), 10);

    // Readable XML with a foreign root element must give null, not an empty voice.
    std::istringstream notAVoice("<other/>");
    EXPECT_FALSE(VsfFacade::createVoiceData(notAVoice, files, VsfFacade::kPackKey));
    fs::remove_all(folder);
}

// Paths a voice may name, relative to the wave folder.
struct PathCase {
    const char* name;
    std::string relative;
    // Whether the path is accepted; true does not mean that the file exists.
    bool inside;
};

// Gives each case its own tree: "pack" is the folder to stay in, "other" lies beside it, and two
// links in "pack" lead one to each side.
class PathInsideFolderTest : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        root = crateloom::tools::makeTemporaryFolder("confine");
        fs::create_directories(root / "pack" / "waves");
        fs::create_directories(root / "other");
        // A real file outside the folder, so the refused paths that name it point at something
        // that could be opened.
        Testing::writeText(root / "other" / "secret.wav", "x");
        // One link leaves the folder and one stays in it, which shows that a link is judged by its
        // target and not refused for being a link.
        fs::create_directory_symlink(root / "other", root / "pack" / "link-out");
        fs::create_directory_symlink(root / "pack" / "waves", root / "pack" / "link-in");
    }
    // remove_all deletes the links themselves and does not follow them.
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_P(PathInsideFolderTest, ConfinesToTheFolder) {
    const auto resolved = pathInsideFolder(root / "pack", GetParam().relative);
    EXPECT_EQ(bool(resolved), GetParam().inside) << (resolved ? resolved->string() : resolved.error());
    if (!resolved) {
        EXPECT_FALSE(resolved.error().empty());
    }
    FolderStreamFactory files(root / "pack");
    // The same path goes through the factory, which must refuse what the check refuses. Nothing is
    // asserted for accepted paths: their files do not exist here, so the stream that comes back is
    // in a failed state.
    std::istream* stream = files.CreateIStream(GetParam().relative);
    if (!GetParam().inside) {
        EXPECT_EQ(stream, nullptr);
    }
    // Also runs for the null stream of a refused path, where the delete does nothing.
    files.DestroyIStream(stream);
}

// The accepted paths name files that are not there, since the check needs only the part that
// exists to resolve inside the folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathInsideFolderTest,
    ::testing::Values(PathCase{"Plain", "waves/a.wav", true}, PathCase{"NotYetThere", "new.wav", true},
                      PathCase{"DotInside", "./waves/a.wav", true},
                      PathCase{"LinkInside", "link-in/a.wav", true},
                      PathCase{"ParentComponent", "../other/secret.wav", false},
                      PathCase{"ParentInTheMiddle", "waves/../../other/secret.wav", false},
                      PathCase{"Absolute", "/etc/passwd", false}, PathCase{"Empty", "", false},
                      PathCase{"LinkOut", "link-out/secret.wav", false}),
    [](const auto& info) { return info.param.name; });

// Loading does not judge wave paths: the voice with the escaping path loads, and waveOutsideFolder
// is what reports it.
TEST(WaveOutsideFolderTest, NamesTheFirstWaveThatLeavesTheFolder) {
    ASSERT_TRUE(Testing::testVoiceRegistered);
    const fs::path folder = crateloom::tools::makeTemporaryFolder("facade");
    FolderStreamFactory files(folder);
    std::istringstream inside(Testing::voiceDocument("waves/a.wav"));
    auto good = VsfFacade::createVoiceData(inside, files, VsfFacade::kPackKey);
    ASSERT_TRUE(good);
    EXPECT_FALSE(waveOutsideFolder(*good, folder));

    std::istringstream outside(Testing::voiceDocument("../../etc/passwd"));
    auto bad = VsfFacade::createVoiceData(outside, files, VsfFacade::kPackKey);
    ASSERT_TRUE(bad);
    const auto reason = waveOutsideFolder(*bad, folder);
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("leads out of " + folder.string()), std::string::npos);
    // Without a folder no path can be opened.
    EXPECT_TRUE(waveOutsideFolder(*good, fs::path()));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace Application
