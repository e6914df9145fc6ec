// The helpers that the model classes share, the content file name and the extension constants.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "crateloom/instrument/content_file_name.h"
#include "crateloom/instrument/model_spec.h"
#include "crateloom/vsf/rom_constants.h"

namespace {

using namespace Instrument::ModelSpec;

// The prefix is tried in both directions, so a comparison that stops at the end of the shorter
// text would fail. A null second name gives false, while two empty names are equal.
TEST(IsUvfProductNameEqual, WholeTextsIgnoringCase)
{
    EXPECT_TRUE(SPEC::isUvfProductNameEqual("Corvane", "CORVANE"));
    EXPECT_TRUE(SPEC::isUvfProductNameEqual("", ""));
    EXPECT_FALSE(SPEC::isUvfProductNameEqual("Corvane", "Corvane2"));
    EXPECT_FALSE(SPEC::isUvfProductNameEqual("Corvane2", "Corvane"));
    EXPECT_FALSE(SPEC::isUvfProductNameEqual("Corvane", nullptr));
}

TEST(S2xxx, MapsEveryByte)
{
    EXPECT_EQ(SPEC::s2xxx("Zrd-Qt21", [](int c) { return std::toupper(c); }), "ZRD-QT21");
    EXPECT_EQ(SPEC::s2xxx("Zrd-Qt21", [](int c) { return std::tolower(c); }), "zrd-qt21");
    // In the default C locale toupper leaves bytes above 7F alone, so the two-byte letter survives
    // and only the x after it changes.
    EXPECT_EQ(SPEC::s2xxx("\xC3\xA9x", [](int c) { return std::toupper(c); }), "\xC3\xA9X");
    // The text has one character so that the empty function really gets called, which is what
    // throws.
    EXPECT_THROW(SPEC::s2xxx("a", std::function<int(int)>()), std::bad_function_call);
}

// The first byte carries bits 0 to 6 and the second bits 7 to 13: 4017 = 31 * 128 + 49 gives 0x31,
// 0x1F. Higher bits are dropped, so 0xFFFF and 0x3FFF give the same second byte, and both bytes
// stay within the 7 bits that MIDI data allows.
TEST(IdentityReply, SplitsTheMemberCodeIntoSevenBitGroups)
{
    EXPECT_EQ(SPEC::identityReply(0x00, 0x44, 4017), (IdentityBytes{0x00, 0x44, 0x31, 0x1F}));
    EXPECT_EQ(SPEC::identityReply(0x00, 0x42, 4000), (IdentityBytes{0x00, 0x42, 0x20, 0x1F}));
    EXPECT_EQ(SPEC::identityReply1st(0xFFFF), 0x7F);
    EXPECT_EQ(SPEC::identityReply2nd(0xFFFF), 0x7F);
    EXPECT_EQ(SPEC::identityReply2nd(0x3FFF), 0x7F);
}

// The search compares exactly, so callers that want to ignore letter case must lower the text
// first.
TEST(Contains, LinearSearch)
{
    const std::vector<std::string> list = {"sty", "mid"};
    EXPECT_TRUE(SPEC::contains(list, std::string("mid")));
    EXPECT_FALSE(SPEC::contains(list, std::string("MID")));
    EXPECT_FALSE(SPEC::contains(std::vector<int>{}, 0));
}

struct UserAreaCase {
    std::string extension;
    std::uint64_t size;
    std::uint64_t unit;
    std::uint64_t expected;
};

class GetSizeInUserAreaTest : public ::testing::TestWithParam<UserAreaCase> {};

// The size is rounded up to a whole number of units and 512 is added: 1024 stays 1024 and gives
// 1536, while 1025 becomes 1536 and gives 2048. The extensions sty and Bcs cost 2048 more, so even
// an empty Bcs takes 2560, but scp does not.
TEST_P(GetSizeInUserAreaTest, RoundsUpAndAddsTheEntry)
{
    const UserAreaCase& c = GetParam();
    EXPECT_EQ(SPEC::getSizeInUserArea(c.extension, c.size, c.unit), c.expected);
}

constexpr std::uint64_t max64 = std::numeric_limits<std::uint64_t>::max();

// A unit of 0 answers 0 instead of dividing by it. The added 512 does not grow with the unit: 10
// bytes in units of 4096 take 4096 + 512 = 4608. The saturating cases overflow at different steps:
// max64 - 100 already while rounding up, max64 with unit 1 only when the 512 is added.
INSTANTIATE_TEST_SUITE_P(
    Sizes, GetSizeInUserAreaTest,
    ::testing::Values(UserAreaCase{"sty", 1000, 512, 3584}, UserAreaCase{"Bcs", 0, 512, 2560},
                      UserAreaCase{"scp", 1000, 512, 1536}, UserAreaCase{"mid", 1024, 512, 1536},
                      UserAreaCase{"mid", 1025, 512, 2048}, UserAreaCase{"mid", 1000, 0, 0},
                      UserAreaCase{"mid", 10, 4096, 4608},
                      // Sizes near the top of the range saturate instead of wrapping to a small number.
                      UserAreaCase{"mid", max64 - 100, 512, max64}, UserAreaCase{"sty", max64 - 1000, 512, max64},
                      UserAreaCase{"mid", max64, 1, max64}));

// Zero means accepted and 1 too long. A pack name may have 50 characters. A file name may have 46
// including the dot and the extension: 43 + 1 + 2 = 46 passes and 44 + 1 + 2 = 47 does not.
// Without an extension no dot is counted, so 46 characters still pass.
TEST(FileNameRules, PackAndFileNameLengths)
{
    EXPECT_EQ(SPEC::ekbSpec1_validPackName({}), 0);
    EXPECT_EQ(SPEC::ekbSpec1_validPackName(std::vector<char>(50, 'a')), 0);
    EXPECT_EQ(SPEC::ekbSpec1_validPackName(std::vector<char>(51, 'a')), 1);
    EXPECT_EQ(SPEC::ekbSpec1_validFileName(std::vector<char>(43, 'a'), std::vector<char>(2, 'e')), 0);
    EXPECT_EQ(SPEC::ekbSpec1_validFileName(std::vector<char>(44, 'a'), std::vector<char>(2, 'e')), 1);
    EXPECT_EQ(SPEC::ekbSpec1_validFileName(std::vector<char>(46, 'a'), {}), 0);
    EXPECT_EQ(SPEC::ekbSpec1_validFileName(std::vector<char>(47, 'a'), {}), 1);
}

// The answer is 2 when the list is empty or holds this one product, and 0 otherwise. The
// comparison is case-sensitive, and a second product in the list spoils the match even though the
// first one fits.
TEST(VoiceCompatibility0, EmptyOrExactlyTheProduct)
{
    EXPECT_EQ(SPEC::getVoiceCompatibility0("Maristel5", {}), 2);
    EXPECT_EQ(SPEC::getVoiceCompatibility0("Maristel5", {"Maristel5"}), 2);
    EXPECT_EQ(SPEC::getVoiceCompatibility0("Maristel5", {"MARISTEL5"}), 0);
    EXPECT_EQ(SPEC::getVoiceCompatibility0("Maristel5", {"Maristel5", "Corvane"}), 0);
}

// Look-ups hand out shared objects such as emptyMoldRecipe by reference when they have nothing to
// give, so a value left in one would appear in unrelated answers.
TEST(SharedEmptyAnswers, AreEmpty)
{
    EXPECT_TRUE(SPEC::emptyIntVec.empty());
    EXPECT_EQ(SPEC::emptyPresetOscillator, (PresetOscillator{"", -1}));
    EXPECT_EQ(SPEC::emptyMoldRecipe, (MoldRecipe{false, false, false, false, {}}));
    EXPECT_TRUE(DirEntry::__.children.empty());
    EXPECT_TRUE(DirEntry::__.voices.empty());
}

// Only one dot is dropped, so "..mid" is kept as ".mid", and joining adds a dot again to give
// "..mid". The setters strip the icon id in the same way, but a name keeps its leading dot.
TEST(ContentFileName, ThreeStringsDropOneLeadingDot)
{
    ContentFileName name("Song", ".S001", "..mid");
    EXPECT_EQ(name.name(), "Song");
    EXPECT_EQ(name.iconId(), "S001");
    EXPECT_EQ(name.extension(), ".mid");
    EXPECT_EQ(name.toNameIconIdExt(), "Song.S001..mid");
    name.setIconId(".T002");
    name.setExtension("sty");
    name.setName(".hidden");
    EXPECT_EQ(name.toNameIconIdExt(), ".hidden.T002.sty");
}

struct SplitCase {
    std::string text;
    std::string name;
    std::string iconId;
    std::string extension;
};

class ContentFileNameSplitTest : public ::testing::TestWithParam<SplitCase> {};

// The text after the last dot is the extension and the text between the last two dots is the icon
// id; further dots stay in the name, as in "My.Song". With a single dot there is no icon id, so
// "Song.mid" yields only a name and an extension.
TEST_P(ContentFileNameSplitTest, SplitsFromTheRight)
{
    const ContentFileName name(GetParam().text);
    EXPECT_EQ(name.name(), GetParam().name);
    EXPECT_EQ(name.iconId(), GetParam().iconId);
    EXPECT_EQ(name.extension(), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ContentFileNameSplitTest,
    ::testing::Values(SplitCase{"Pop Ballad.S001.sty", "Pop Ballad", "S001", "sty"},
                      SplitCase{"My.Song.T100.mid", "My.Song", "T100", "mid"}, SplitCase{"Song.mid", "Song", "", "mid"},
                      SplitCase{"Song", "Song", "", ""}, SplitCase{"", "", "", ""}, SplitCase{"..", "", "", ""},
                      SplitCase{"Song..sty", "Song", "", "sty"}));

// The icon id is kept as given, even with a dot inside. Splitting the joined text "name.S0.1._"
// from the right would yield "1" instead of "S0.1".
TEST(ContentFileName, FromIconIdCarriesTheIconId)
{
    const ContentFileName name = ContentFileName::fromIconId("S001");
    EXPECT_EQ(name.toNameIconIdExt(), "name.S001._");
    EXPECT_EQ(ContentFileName::fromIconId("S0.1").iconId(), "S0.1");
}

TEST(ExtensionConstants, ThreeLowerCaseCharactersNamedByTheirText)
{
    const std::vector<std::string_view> all = {
        Ext::Style::STY, Ext::Style::ST2, Ext::Style::SST, Ext::Style::PCS, Ext::Style::PST, Ext::Style::PRS,
        Ext::Style::BCS, Ext::Style::FPS, Ext::Style::SCP, Ext::AudioStyle::AUS, Ext::AudioStyle::SAS,
        Ext::EnsembleVoice::ENV, Ext::Song::MID, Ext::AudioSong::WAV, Ext::AudioSong::MP3, Ext::MultiPad::PAD,
        Ext::MultiPad::PD2, Ext::RegistrationMemory::RGT, Ext::MusicDatabase::MFD, Ext::Playlist::TSV, Ext::Text::TXT,
        Ext::Voice::VCE, Ext::Voice::DRM, Ext::Voice::SFX, Ext::Voice::KBQ, Ext::Voice::XQR, Ext::Voice::XQ2,
        Ext::Voice::CQV, Ext::Voice::SQV, Ext::Voice::LQV, Ext::Voice::LDR, Ext::Voice::LSF, Ext::Voice::ORG,
        Ext::Voice::POF, Ext::Voice::NLV, Ext::Voice::GSN, Ext::Voice::GSD, Ext::Voice::VQM, Ext::Voice::KQD,
        Ext::Voice::KQS, Ext::Voice::VFM, Ext::Voice::ATD, Ext::Voice::ATS, Ext::Voice::SPV, Ext::ChordLoop::CLB,
        Ext::ChordLoop::CLD};
    // The count and the set together catch two constants that share a text; a new constant has to
    // be added to the list and to both numbers.
    ASSERT_EQ(all.size(), 46u);
    std::set<std::string_view> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), 46u);
    for (std::string_view text : all) {
        ASSERT_EQ(text.size(), 3u);
        for (char c : text) {
            // The cast is needed because islower and isdigit have undefined behaviour for negative
            // values other than EOF, and plain char may be signed.
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) << text;
        }
    }
    EXPECT_EQ(Ext::Style::ST2, "st2");
    EXPECT_EQ(Ext::MultiPad::PD2, "pd2");
    EXPECT_EQ(Ext::AudioSong::MP3, "mp3");
    EXPECT_EQ(Ext::Voice::XQ2, "xq2");
}

TEST(RomConstants, Tgq3ChipConstants)
{
    EXPECT_EQ(VSF::DMA_PAGE_BYTE_SIZE_TGQ3_NAND, 4096u);
    EXPECT_EQ(VSF::TGQ3_MIN_LOOP_SAMPLE_SIZE, 65);
    // The widths are checked at compile time, so changing one of these types breaks the build
    // before any test runs.
    static_assert(sizeof(VSF::DMA_PAGE_BYTE_SIZE_TGQ3_NAND) == 4);
    static_assert(sizeof(VSF::TGQ3_MIN_LOOP_SAMPLE_SIZE) == 1);
    static_assert(sizeof(VSF::ROM_TYPE) == 4);
}

} // namespace
