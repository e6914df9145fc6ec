// The voice document root and the voice: loading with the format update, writing, numbering,
// the optional parts and their accessors, waveforms and copies.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/test_voice_type.h"
#include "crateloom/vsf/voice/voice_update.h"
#include "crateloom/vsf/waveform/waveform.h"

namespace VSF::TEST::voice_test {
namespace {

using TEST_PIANO_VOICE = TEST_VOICE_OF<VOICE_TYPE_NATURAL_PIANO>;
using TEST_EKB_VOICE = TEST_VOICE_OF<VOICE_TYPE_EKB_NORMAL>;

// The update steps of the test type, registered under the voice types whose steps they stand for.
void RegisterTestUpdateSteps()
{
    // The three places in the list are the steps to format 1.3, 1.4 and 1.7, in that order. An
    // empty place means that the type has nothing to do for that format.
    RegisterVoiceUpdateSteps(VOICE_TYPE_UNIVERSAL,
                             {UpdateElementBlocksTo1_3<TEST_PIT_RECORD, TEST_AMP_RECORD, TEST_FLT_RECORD>, {}, {}});
    RegisterVoiceUpdateSteps(VOICE_TYPE_NATURAL_PIANO,
                             {{},
                              [](VSF_VOICE& voice) {
                                  // The table is taken by value, so the step that changes the
                                  // voice works from a table of its own and not from a reference
                                  // into the voice. The cast is to a reference and throws
                                  // std::bad_cast if the common is of another class.
                                  const UVF_TABLE table =
                                      dynamic_cast<const TEST_COMMON_RECORD&>(voice.VoiceCommon())
                                          .keyOnTimeToKeyOffLevelTable;
                                  return UpdateKeyOffTablesTo1_4<TEST_TRG_RECORD>(voice, table);
                              },
                              {}});
    RegisterVoiceUpdateSteps(VOICE_TYPE_EKB_NORMAL, {{}, {}, UpdateCommonInsertionVolumesTo1_7<TEST_COMMON_RECORD>});
}

// A small document of the test type in the given format version.
std::string Document(const std::string& version, const std::string& elementContent = "",
                     const std::string& commonContent = "")
{
    // Both contents are inserted as they are, without escaping. The common content lands before
    // voiceElement 2 and the element content inside it, after noteLimitHi, so an element passed as
    // common content comes earlier in the document than "lead".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<uvf:voiceData xmlns:uvf=\"urn:x\" xmlns:xsi=\"urn:y\" version=\"" +
           version +
           "\">"
           "<voiceType>UNIVERSAL</voiceType>"
           "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_TEST\"><volume>-3.000000</volume>" +
           commonContent +
           "<voiceElement number=\"2\"><name>lead</name><noteLimitHi>C6</noteLimitHi>" + elementContent +
           "</voiceElement></voiceCommon>"
           "<information><voiceName>Test Pad</voiceName><voiceMsb>8</voiceMsb></information>"
           "<voiceSet><volume>90</volume></voiceSet>"
           "<effectSet><reverbSend>30</reverbSend><insertionEffect><typeMsb>5</typeMsb><prm2>0.25</prm2>"
           "</insertionEffect></effectSet>"
           "<waveform number=\"3\"><name>w3</name><keybank number=\"1\"><centerNote>C3</centerNote></keybank>"
           "</waveform>"
           "</uvf:voiceData>";
}

// Fixture with one voice, the stream factory it reads through and the messages it posts. The voice
// is constructed from the factory, so files has to stay declared before it. The update steps are
// swapped once per suite, and the suites derived from this class go through the same swap.
class VOICE : public ::testing::Test {
protected:
    // The registry is the process's: the real steps come back for the tests that follow.
    static void SetUpTestSuite()
    {
        // The steps must be saved before the test steps are registered, or the test steps would be
        // saved as the real ones.
        for (const UVF_VOICE_TYPE type : kTestedTypes) {
            realSteps.emplace_back(type, VoiceUpdateSteps(type));
        }
        RegisterTestUpdateSteps();
    }
    static void TearDownTestSuite()
    {
        for (auto& [type, steps] : realSteps) {
            RegisterVoiceUpdateSteps(type, std::move(steps));
        }
        // The list is static and shared with the derived suites, so it has to be empty again
        // before the next suite saves into it.
        realSteps.clear();
    }
    // Must name each type that RegisterTestUpdateSteps touches. A type missing here would keep its
    // test steps after the suite has ended.
    static constexpr UVF_VOICE_TYPE kTestedTypes[] = {VOICE_TYPE_UNIVERSAL, VOICE_TYPE_NATURAL_PIANO,
                                                      VOICE_TYPE_EKB_NORMAL};
    static inline std::vector<std::pair<UVF_VOICE_TYPE, VOICE_UPDATE_STEPS>> realSteps;

    // Loads any voice, not just the fixture's, and notes the version handed to the callback. All
    // loads of one test add to the same upgradedFrom list.
    bool Load(VSF_VOICE& target, const std::string& text)
    {
        std::istringstream stream(text);
        return target.Load(stream, [this](VSF_DATA&, const UVF_VERSION& version) { upgradedFrom.push_back(version); });
    }

    std::string Written(VSF_VOICE& source)
    {
        std::ostringstream stream;
        source.Output(stream);
        return stream.str();
    }

    CAPTURING_MESSENGER messages;
    MEMORY_STREAM_FACTORY files;
    TEST_VOICE voice{files};
    std::vector<UVF_VERSION> upgradedFrom;
};

// ---- Loading, writing, format versions --------------------------------------------------------

class VOICE_ROUND_TRIP : public VOICE, public ::testing::WithParamInterface<const char*> {};

// Each document is loaded, written, loaded into a second voice and written again. The first load
// must leave the voice at the latest version, whatever version the document had.
TEST_P(VOICE_ROUND_TRIP, LoadWriteLoadKeepsTheVoice)
{
    ASSERT_TRUE(Load(voice, Document(GetParam())));
    EXPECT_EQ(voice.GetUvfVersion(), UVF_VERSION::LatestVersion());
    // The callback runs once for each successful load, also for a document already in the latest
    // format, and receives the version the document had. The size is asserted first because the
    // next line indexes the list, and before the second load adds to it.
    ASSERT_EQ(upgradedFrom.size(), 1u);
    EXPECT_EQ(upgradedFrom[0], UVF_VERSION::Create(GetParam()));

    const std::string text = Written(voice);
    TEST_VOICE again(files);
    ASSERT_TRUE(Load(again, text)) << text;

    EXPECT_EQ(again.Information().voiceName, "Test Pad");
    EXPECT_EQ(again.VoiceSet().volume, 90);
    EXPECT_EQ(again.InsertionEffect().prm[1], 0.25);
    EXPECT_TRUE(again.VoiceCommon() == voice.VoiceCommon());
    // C6 reads as 96, which is 12 * (6 + 2), so note numbers count from C-2 as 0.
    EXPECT_EQ(again.VsfVoiceCommon().VsfVoiceElement(2).GetData().noteLimitHi, 96);
    EXPECT_TRUE(again.VsfVoiceCommon().VsfVoiceElement(2).GetData() == voice.VsfVoiceCommon().VsfVoiceElement(2).GetData());
    EXPECT_EQ(again.GetpWvfm(3)->GetData().name, "w3");
    EXPECT_EQ(again.Waveforms().size(), 1u);
    // Comparing the full text covers the fields that are not checked one by one above.
    EXPECT_EQ(Written(again), text) << "a written voice reads back to the same text";
    EXPECT_NE(text.find("version=\"1.13\""), std::string::npos);
}

// 1.2 and 0.01 lie before the step to 1.3 that is registered for this type, while 1.3, 1.7 and
// 1.13 need no step.
INSTANTIATE_TEST_SUITE_P(Versions, VOICE_ROUND_TRIP, ::testing::Values("1.13", "1.7", "1.3", "1.2", "0.01"));

TEST_F(VOICE, WrittenPartsInOrder)
{
    ASSERT_TRUE(Load(voice, Document("1.13")));
    const std::string text = Written(voice);
    std::size_t at = 0;
    for (const char* part : {"<uvf:voiceData", "<voiceType>UNIVERSAL</voiceType>", "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_TEST\"",
                             "<voiceElement number=\"2\"", "<information>", "<voiceSet>", "<effectSet>",
                             "<insertionEffect>", "<waveform number=\"3\""}) {
        // Each search starts where the last part was found, so a part that stands only earlier in
        // the text counts as missing.
        const std::size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after position " << at << " in\n" << text;
        at = found;
    }
}

TEST_F(VOICE, VoiceWithoutCommonWritesTheOtherParts)
{
    voice.CreateInformation();
    voice.CreateWaveform(0);
    const std::string text = Written(voice);
    // The type is written together with the common only. Without a common both elements are left
    // out, and the remaining parts are still written.
    EXPECT_EQ(text.find("voiceType"), std::string::npos);
    EXPECT_EQ(text.find("voiceCommon"), std::string::npos);
    EXPECT_NE(text.find("<information>"), std::string::npos);
    EXPECT_NE(text.find("<waveform number=\"0\""), std::string::npos);
}

TEST_F(VOICE, DocumentWithoutRootIsNoVoice)
{
    voice.RootRecord().version = "0.5";
    // Without a voiceData root the load returns false before it changes the root record, so the
    // version set above stays. The reader borrowed from the factory must be given back on this
    // path too.
    EXPECT_FALSE(Load(voice, "<?xml version=\"1.0\"?><other><voiceCommon/></other>"));
    EXPECT_TRUE(upgradedFrom.empty());
    EXPECT_EQ(voice.RootRecord().version, "0.5");
    EXPECT_EQ(files.readersLent, files.readersReturned);
}

TEST_F(VOICE, FailedLoadNeverReachesTheCallback)
{
    // The bank number 300 makes the load fail deep inside the common. The callback is not reached,
    // but the root record already holds the document's version, so a failed load can leave a voice
    // partly changed.
    EXPECT_FALSE(Load(voice, Document("1.13", "<elementBank number=\"300\"/>")));
    EXPECT_TRUE(upgradedFrom.empty());
    EXPECT_EQ(voice.RootRecord().version, "1.13");
}

TEST_F(VOICE, TypeTextDisagreeingWithTheClass)
{
    std::string text = Document("1.13");
    text.replace(text.find("UNIVERSAL"), 9, "DRUM_KIT");
    ASSERT_TRUE(Load(voice, text));
    // The root record keeps the type that was read, but Output takes the type from the voice's
    // class. The two can therefore differ after a load.
    EXPECT_EQ(voice.RootRecord().voiceType, VOICE_TYPE_DRUM_KIT);
    EXPECT_NE(Written(voice).find("<voiceType>UNIVERSAL</voiceType>"), std::string::npos) << "the class decides";
}

TEST_F(VOICE, LaterWaveformOfTheSameNumberWins)
{
    std::string text = Document("1.13");
    text.insert(text.find("</uvf:voiceData>"), "<waveform number=\"3\"><name>again</name></waveform>");
    ASSERT_TRUE(Load(voice, text));
    EXPECT_EQ(voice.GetpWvfm(3)->GetData().name, "again");
    // The later waveform replaces the earlier one as a whole. Keybank 1 belonged to the first
    // waveform and is gone, so nothing is merged.
    EXPECT_FALSE(voice.HasKeybank(3, 1));
}

TEST_F(VOICE, RepeatedElementKeepsTheLater)
{
    // The element passed here stands before "lead" in the document. One element 2 remains, and the
    // replacement is reported by a message without failing the load.
    ASSERT_TRUE(Load(voice, Document("1.13", "", "<voiceElement number=\"2\"><name>first</name></voiceElement>")));
    EXPECT_EQ(voice.VsfVoiceCommon().VsfVoiceElement(2).GetData().name, "lead");
    EXPECT_EQ(voice.VsfVoiceCommon().Elements().size(), 1u);
    EXPECT_EQ(messages.Texts().back(), "voiceElement: Overloaded.");
}

TEST_F(VOICE, LoadingKeepsPartsTheDocumentLacks)
{
    voice.EnsureVoiceSet().volume = 12;
    std::string text = Document("1.13");
    text.erase(text.find("<voiceSet>"), std::string("<voiceSet><volume>90</volume></voiceSet>").size());
    ASSERT_TRUE(Load(voice, text));
    // Load does not reset the voice first: a part that the document lacks keeps its earlier
    // content. Assigning a fresh voice is the way to clear everything, as
    // FreeNumbersAfterDeletions does.
    EXPECT_EQ(voice.VoiceSet().volume, 12);
}

TEST_F(VOICE, VersionOfFileWithoutLoading)
{
    std::istringstream stream(Document("1.7"));
    EXPECT_EQ(VSF_DATA::GetUVFVersionOfFile(stream, files), "1.7");
    // A header that breaks off gives an empty version, not an exception, and the reader goes back
    // to the factory all the same.
    std::istringstream broken("<uvf:voiceData version=");
    EXPECT_EQ(VSF_DATA::GetUVFVersionOfFile(broken, files), "");
    EXPECT_EQ(files.readersLent, files.readersReturned);
}

// ---- Format update walks ----------------------------------------------------------------------

TEST_F(VOICE, Version1_2DoublesPitchDepth)
{
    ASSERT_TRUE(Load(voice, Document("1.2", "<blockComposition><pitchBlock><egDepth>120</egDepth></pitchBlock>"
                                            "</blockComposition>")));
    // The step doubles the depth and holds it at 200: 120 * 2 is 240, which becomes 200.
    EXPECT_EQ(voice.ElementPitBlock(2).egDepth, 200);
    TEST_VOICE negative(files);
    ASSERT_TRUE(Load(negative, Document("1.2", "<blockComposition><pitchBlock><egDepth>-60</egDepth></pitchBlock>"
                                               "</blockComposition>")));
    // -60 * 2 is -120, which is kept as it is.
    EXPECT_EQ(negative.ElementPitBlock(2).egDepth, -120);
}

TEST_F(VOICE, Version1_3IsNotDoubledAgain)
{
    ASSERT_TRUE(Load(voice, Document("1.3", "<blockComposition><pitchBlock><egDepth>120</egDepth></pitchBlock>"
                                            "</blockComposition>")));
    // The step runs only for versions before 1.3, so 120 stays 120. Running it again on a newer
    // document would double a depth that is already on the new scale.
    EXPECT_EQ(voice.ElementPitBlock(2).egDepth, 120);
}

// A pitch record of another voice type.
struct FOREIGN_PIT_RECORD : TEST_PIT_RECORD {};

TEST_F(VOICE, BlockOfAnotherRecordClassStopsTheUpdate)
{
    // The voice's pitch block is a TEST_PIT_RECORD and not the derived class that the step asks
    // for, so the cast inside the step fails. The load turns this into a false result and the
    // message "Bad cast.".
    RegisterVoiceUpdateSteps(VOICE_TYPE_UNIVERSAL,
                             {UpdateElementBlocksTo1_3<FOREIGN_PIT_RECORD, TEST_AMP_RECORD, TEST_FLT_RECORD>, {}, {}});
    const bool loaded = Load(voice, Document("1.2", "<blockComposition><pitchBlock/></blockComposition>"));
    // The suite set-up runs only once, so the steps have to be put back here for the tests that
    // follow. This comes before the expectations and therefore happens whether or not they hold.
    RegisterTestUpdateSteps();
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(upgradedFrom.empty());
    EXPECT_EQ(messages.Texts().back(), "Bad cast.");
}

TEST_F(VOICE, Version1_6FlipsInsertionVolumesOfListedTypes)
{
    TEST_EKB_VOICE ekb(files);
    const std::string volumes = "<insertionInputVolume>-6.000000</insertionInputVolume>"
                                "<insertionOutputVolume>0.000000</insertionOutputVolume>";
    // The document names UNIVERSAL, yet the steps of the EKB type run, so the class of the voice
    // chooses the steps and not the type text.
    ASSERT_TRUE(Load(ekb, Document("1.6", "", volumes)));
    const auto& common = dynamic_cast<const TEST_COMMON_RECORD&>(ekb.VoiceCommon());
    EXPECT_EQ(common.insertionInputVolume, 6.0);
    // Negating 0.0 gives -0.0, which compares equal to 0.0. Only the sign bit, and the minus sign
    // in the written text, show that the value was flipped.
    EXPECT_TRUE(std::signbit(common.insertionOutputVolume.value));
    EXPECT_NE(Written(ekb).find("<insertionOutputVolume>-0.000000</insertionOutputVolume>"), std::string::npos);

    ASSERT_TRUE(Load(voice, Document("1.6", "", volumes))) << "UNIVERSAL is not a listed type";
    EXPECT_EQ(dynamic_cast<const TEST_COMMON_RECORD&>(voice.VoiceCommon()).insertionInputVolume, -6.0);
}

TEST_F(VOICE, Version1_3MovesKeyOffTableIntoBanksInsideTheElement)
{
    TEST_PIANO_VOICE piano(files);
    const std::string common = "<keyOnTimeToKeyOffLevelTable number=\"4\"><table>9 8 7 </table>"
                               "</keyOnTimeToKeyOffLevelTable>";
    const std::string element =
        "<noteLimitLo>C1</noteLimitLo><triggerBankEnable>ON</triggerBankEnable>"
        "<elementBank number=\"0\"><noteLimitLo>C2</noteLimitLo><noteLimitHi>C5</noteLimitHi><blockComposition><triggerBlock>"
        "<pianoKeyOffSound>ON</pianoKeyOffSound></triggerBlock></blockComposition></elementBank>"
        "<elementBank number=\"1\"><noteLimitLo>C0</noteLimitLo><noteLimitHi>C5</noteLimitHi><blockComposition><triggerBlock>"
        "<pianoKeyOffSound>ON</pianoKeyOffSound></triggerBlock></blockComposition></elementBank>";
    ASSERT_TRUE(Load(piano, Document("1.3", element, common)));
    const TEST_COMMON& loaded = piano.VsfVoiceCommon();
    const UVF_TABLE_SENS& inside = loaded.BankTrgBlock<TEST_TRG_RECORD>(2, 0).keyOffTimeToLevelTable;
    // Bank 0 has taken over table number 4 with its entries 9 8 7, so table[1] is 8. The
    // sensitivity is not in the document and becomes 100.
    EXPECT_EQ(inside.number, 4);
    EXPECT_EQ(inside.table[1], 8);
    EXPECT_EQ(inside.sens, 100);
    EXPECT_EQ(loaded.BankTrgBlock<TEST_TRG_RECORD>(2, 1).keyOffTimeToLevelTable.number, 0)
        << "a bank reaching below the element keeps its table";
}

// ---- Optional parts and accessors -------------------------------------------------------------

TEST_F(VOICE, ReadingAnAbsentPartThrowsWithoutCreatingIt)
{
    EXPECT_THROW(voice.Information(), ERRCODE);
    EXPECT_EQ(messages.Messages().back().code, MSGCODE::INFORMATION);
    EXPECT_FALSE(voice.HasInformation());
    EXPECT_THROW(voice.VoiceCommon(), ERRCODE);
    EXPECT_FALSE(voice.HasVoiceCommon());
    // Neither the insertion effect nor the effect set around it may come into being through a
    // read.
    EXPECT_THROW(voice.InsertionEffect(), ERRCODE);
    EXPECT_FALSE(voice.HasEffectSet());

    voice.EnsureInformation().voiceName = "made";
    EXPECT_EQ(voice.Information().voiceName, "made");
    // Ensure also creates the missing effect set on the way, while CreateInsertionEffect refuses
    // without one.
    voice.EnsureInsertionEffect().typeLsb = 2;
    EXPECT_TRUE(voice.HasEffectSet());
    EXPECT_EQ(voice.InsertionEffect().typeLsb, 2);
}

TEST_F(VOICE, InsertionEffectNeedsAnEffectSet)
{
    EXPECT_FALSE(voice.CreateInsertionEffect());
    EXPECT_FALSE(voice.HasInsertionEffect());
    voice.CreateEffectSet();
    EXPECT_TRUE(voice.CreateInsertionEffect());
    // The second create returns false because the effect exists, which is a different reason from
    // the first refusal, where there was no effect set to hold it.
    EXPECT_FALSE(voice.CreateInsertionEffect());
    voice.DeleteInsertionEffect();
    EXPECT_FALSE(voice.HasInsertionEffect());
}

TEST_F(VOICE, BlockAccessNamesWhatIsMissing)
{
    // Runs a read and returns the code of the last message if it throws. The result 0u means that
    // nothing was thrown, and it has to be unsigned like the code, since both returns of the
    // lambda must have the same type.
    auto codeOf = [this](auto&& read) {
        try {
            read();
        } catch (ERRCODE) {
            return messages.Messages().back().code;
        }
        return 0u;
    };
    // The outermost missing level is the one reported. The test adds one level at a time, so the
    // code moves from the common to the element and then to the block.
    EXPECT_EQ(codeOf([&] { voice.ElementOscBlock(0); }), MSGCODE::VOICE_COMMON);
    voice.CreateVoiceCommon();
    EXPECT_EQ(codeOf([&] { voice.ElementOscBlock(0); }), MSGCODE::VOICE_ELEMENT);
    voice.EnsureVoiceElement(0);
    // The block is deleted so that it is certain to be the missing part, with the common and the
    // element both in place.
    voice.DeleteElementOscBlock(0);
    EXPECT_EQ(codeOf([&] { voice.ElementOscBlock(0); }), MSGCODE::OSCILLATOR_BLOCK);
    voice.EnsureElementOscBlock(0).waveformNum = 5;
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), 5);

    const VSF_VOICE& untyped = voice;
    // The addresses are compared, so the base accessor has to return the voice's own record and
    // not a copy.
    EXPECT_EQ(&untyped.ElementPitBlock(0), &voice.ElementPitBlock(0)) << "the same record, as its base";
    EXPECT_THROW(untyped.ElementLfoBlock(1), ERRCODE);
}

TEST_F(VOICE, ForwardsWithoutCommonDoNothing)
{
    // Create, delete and lookup calls on elements and banks do not create the common on the way.
    // They return false, do nothing, or return -1 for a waveform number that cannot be found.
    EXPECT_FALSE(voice.CreateElementPitBlock(0));
    EXPECT_FALSE(voice.CreateBankPitBlock(0, 0));
    voice.DeleteVoiceElement(0);
    EXPECT_FALSE(voice.HasVoiceCommon());
    EXPECT_EQ(voice.GetWaveformNumElementOscBlock(0), -1);
}

// ---- Numbering --------------------------------------------------------------------------------

TEST_F(VOICE, ElementAndBankNumbers)
{
    EXPECT_EQ(voice.BeginVoiceElementNumber(), -1);
    voice.EnsureVoiceElement(4);
    voice.EnsureVoiceElement(9);
    EXPECT_EQ(voice.BeginVoiceElementNumber(), 4);
    EXPECT_EQ(voice.EndVoiceElementNumber(), 9);
    EXPECT_EQ(voice.NextVoiceElementNumber(4), 9);
    // Next needs a number that is present: from 5, which is not, the answer is -1 and not 9. A
    // loop that deletes elements must therefore ask for the next number before it deletes the
    // current one.
    EXPECT_EQ(voice.NextVoiceElementNumber(5), -1);
    EXPECT_EQ(voice.PrevVoiceElementNumber(4), -1);

    voice.EnsureElementBank(4, 0);
    voice.EnsureElementBank(4, 7);
    voice.EnsureElementBank(4, 254);
    EXPECT_EQ(voice.BeginElementBankNumber(4), 0);
    EXPECT_EQ(voice.EndElementBankNumber(4), 254);
    EXPECT_EQ(voice.NextElementBankNumber(4, 0), 7);
    EXPECT_EQ(voice.NextElementBankNumber(4, 254), -1);
    EXPECT_EQ(voice.PrevElementBankNumber(4, 7), 0);
    EXPECT_EQ(voice.PrevElementBankNumber(4, 0), -1);
    // An element that does not exist answers like one without banks.
    EXPECT_EQ(voice.BeginElementBankNumber(5), -1);
}

// The numbers taken beforehand and the number that the next CreateWaveform() must pick, for
// example 0, 1 and 3 taken gives 2.
struct FREE_NUMBER_CASE {
    std::vector<int> present;
    int expected;
};

class FREE_WAVEFORM_NUMBER : public VOICE, public ::testing::WithParamInterface<FREE_NUMBER_CASE> {};

TEST_P(FREE_WAVEFORM_NUMBER, LowestFreeNumber)
{
    for (int number : GetParam().present) {
        voice.CreateWaveform(number);
    }
    EXPECT_EQ(voice.CreateWaveform(), GetParam().expected);
    EXPECT_EQ(voice.GetpWvfm(GetParam().expected)->GetData().number, GetParam().expected);
}

// The sets cover a gap in the middle, no waveform at all, no gap, and a gap at the start, where 5
// alone still gives 0.
INSTANTIATE_TEST_SUITE_P(Sets, FREE_WAVEFORM_NUMBER,
                         ::testing::Values(FREE_NUMBER_CASE{{0, 1, 3}, 2}, FREE_NUMBER_CASE{{}, 0},
                                           FREE_NUMBER_CASE{{0, 1, 2}, 3}, FREE_NUMBER_CASE{{5}, 0}));

TEST_F(VOICE, FreeNumbersAfterDeletions)
{
    for (int number : {0, 1, 3}) {
        voice.CreateWaveform(number);
        voice.EnsureVoiceElement(number);
    }
    VOICE_COMMON& common = voice.VsfVoiceCommon();
    // With 0, 1 and 3 taken the first free number is 2, and after that 4.
    EXPECT_EQ(common.CreateVoiceElement(), 2);
    EXPECT_EQ(common.CreateVoiceElement(), 4);
    // Now 0, 2, 3, 4 and 9 are taken. The deleted 1 is given out again first, then 5, so the high
    // 9 does not move the search past the gap.
    common.DeleteVoiceElement(1);
    common.CreateVoiceElement(9);
    EXPECT_EQ(common.CreateVoiceElement(), 1);
    EXPECT_EQ(common.CreateVoiceElement(), 5);

    EXPECT_EQ(voice.CreateWaveform(), 2);
    voice.DeleteWaveform(0);
    EXPECT_EQ(voice.CreateWaveform(), 0);
    EXPECT_EQ(voice.CreateWaveform(), 4);
    // Assigning an empty voice also resets the search for free numbers, so counting starts at 0
    // again.
    voice = TEST_VOICE(files);
    EXPECT_EQ(voice.CreateWaveform(), 0);
}

TEST_F(VOICE, ElementNumbersOfAnEmptyCommon)
{
    voice.CreateVoiceCommon();
    EXPECT_EQ(voice.VsfVoiceCommon().CreateVoiceElement(), 0);
    // The number 65535 is refused in two ways: create returns false, while ensure has to return an
    // element and therefore throws. Looking up a negative number throws as well.
    EXPECT_FALSE(voice.VsfVoiceCommon().CreateVoiceElement(65535));
    EXPECT_THROW(voice.VsfVoiceCommon().EnsureVoiceElement(65535), ERRCODE);
    EXPECT_THROW(std::as_const(voice.VsfVoiceCommon()).FindVoiceElement(-1), ERRCODE);
    EXPECT_TRUE(messages.Texts().back() == "Max index over.");
}

TEST_F(VOICE, WaveformsBelowMinusOneLeaveNoNumber)
{
    // The single waveform at -5 is enough to make the call without a number throw, so negative
    // numbers should not be mixed with automatic numbering.
    voice.CreateWaveform(-5);
    EXPECT_THROW(voice.CreateWaveform(), ERRCODE);
    EXPECT_EQ(messages.Texts().back(), "Max count over.");
}

TEST_F(VOICE, WaveformCopies)
{
    voice.EnsureWaveform(5).name = "five";
    // Copying a waveform onto itself counts as success. A copy to another number is a separate
    // object that carries the target's number.
    EXPECT_TRUE(voice.CopyWaveform(5, 5));
    EXPECT_TRUE(voice.CopyWaveform(5, 6));
    EXPECT_EQ(voice.GetpWvfm(6)->GetData().number, 6);
    EXPECT_NE(voice.GetpWvfm(6), voice.GetpWvfm(5));

    TEST_VOICE other(files);
    voice.EnsureWaveform(7).name = "seven";
    // The arguments are the source voice, the source number and the target number. The source has
    // no waveform 2, so the call fails and the existing target 7 stays as it was.
    EXPECT_FALSE(voice.CopyWaveform(other, 2, 7));
    EXPECT_EQ(voice.GetpWvfm(7)->GetData().name, "seven");
    EXPECT_TRUE(other.CopyWaveform(voice, 5, 1));
    EXPECT_EQ(other.GetpWvfm(1)->GetData().name, "five");
    EXPECT_EQ(voice.NextWaveformNumber(5), 6);
    EXPECT_EQ(voice.PrevWaveformNumber(5), -1);
    EXPECT_EQ(voice.NextWaveformNumber(4), -1);
}

TEST_F(VOICE, KeybanksAndSamplesThroughTheVoice)
{
    EXPECT_FALSE(voice.CreateSample(0, 0, 0)) << "no waveform";
    // Ensure creates the missing waveform 0 along with the keybank, which CreateSample does not
    // do.
    voice.EnsureKeybank(0, 3).centerNote = 50;
    voice.EnsureKeybank(0, 8);
    EXPECT_TRUE(voice.HasKeybank(0, 3));
    EXPECT_EQ(voice.BeginKeybankNumber(0), 3);
    EXPECT_EQ(voice.EndKeybankNumber(0), 8);
    EXPECT_EQ(voice.NextKeybankNumber(0, 3), 8);
    EXPECT_EQ(voice.NextKeybankNumber(0, 4), -1);
    EXPECT_TRUE(voice.CreateSample(0, 3, 1));
    EXPECT_TRUE(voice.HasSample(0, 3, 1));
    TEST_VOICE other(files);
    other.CreateWaveform(2);
    // The arguments are the source voice, waveform and keybank, then the target waveform and
    // keybank. The target keybank may be missing, but the target waveform must exist, as the last
    // check shows.
    EXPECT_TRUE(other.CopyKeybank(voice, 0, 3, 2, 0));
    EXPECT_EQ(other.EnsureKeybank(2, 0).centerNote, 50);
    EXPECT_FALSE(other.CopyKeybank(voice, 0, 3, 9, 0)) << "no target waveform";
}

TEST_F(VOICE, DeleteSampleEmptiesOneSlotOnly)
{
    voice.EnsureKeybank(0, 3);
    EXPECT_TRUE(voice.CreateSample(0, 3, 1));
    EXPECT_TRUE(voice.CreateSample(0, 3, 2));
    voice.DeleteSample(0, 3, 1);
    EXPECT_FALSE(voice.HasSample(0, 3, 1));
    EXPECT_TRUE(voice.HasSample(0, 3, 2));
    EXPECT_TRUE(voice.CreateSample(0, 3, 1)) << "the slot is free again";

    // Deleting something that is not there is silently ignored, whichever level is missing, and
    // must neither touch the other samples nor create the missing parts.
    voice.DeleteSample(0, 3, 4);  // outside the slots
    voice.DeleteSample(0, 9, 1);  // no such keybank
    voice.DeleteSample(5, 3, 1);  // no such waveform
    EXPECT_TRUE(voice.HasSample(0, 3, 1));
    EXPECT_FALSE(voice.HasKeybank(0, 9)) << "nothing is created";
    EXPECT_FALSE(voice.HasWaveform(5));
}

// A voice whose class asks for the strict sample check. The fixture's voice does not, which gives
// the test both sides.
class STRICT_TEST_VOICE final : public TEST_VOICE_OF<VOICE_TYPE_TQRM> {
public:
    using TEST_VOICE_OF::TEST_VOICE_OF;

protected:
    bool ChecksSampleCombinationStrictly() const override { return true; }
};

TEST_F(VOICE, StrictSampleCombinationOnlyForCrossfadeTargetsOfStrictVoices)
{
    STRICT_TEST_VOICE strict(files);
    strict.CreateWaveform(0);
    // The query has a side effect: it sets the strict flag of the voice's waveforms for the given
    // target. The later call with another target has to clear the flag again, so the last query
    // decides.
    strict.IsConvertibleWaveform(BIN_TYPE_TGQ3_NAND);
    EXPECT_TRUE(strict.GetpWvfm(0)->IsStrict());
    strict.IsConvertibleWaveform(BIN_TYPE_TGQ2);
    EXPECT_FALSE(strict.GetpWvfm(0)->IsStrict());
    voice.CreateWaveform(0);
    voice.IsConvertibleWaveform(BIN_TYPE_TGQ3);
    EXPECT_FALSE(voice.GetpWvfm(0)->IsStrict());

    voice.CreateWaveform(2);
    // The list works without the class asking for strictness and marks only the waveforms it
    // names: 2 becomes strict and 0 does not.
    voice.SetWaveformNumberListToThrowExceptionWhenSampleCombinationIsInvalid({2});
    EXPECT_TRUE(voice.GetpWvfm(2)->IsStrict());
    EXPECT_FALSE(voice.GetpWvfm(0)->IsStrict());
}

// ---- Copies -----------------------------------------------------------------------------------

TEST_F(VOICE, CloneIsDeep)
{
    ASSERT_TRUE(Load(voice, Document("1.13")));
    voice.SetPackKey("pack");
    // Clone is called through the base interface, so the dynamic type is checked. The pack key is
    // compared separately from the written text, and the later changes to the original must not
    // show in the copy.
    const std::unique_ptr<VSF_VOICE> copy = voice.Clone();
    EXPECT_EQ(typeid(*copy), typeid(TEST_VOICE));
    EXPECT_EQ(copy->PackKey(), "pack");
    EXPECT_EQ(Written(*copy), Written(voice));
    voice.EnsureInformation().voiceName = "changed";
    voice.EnsureWaveform(3).name = "changed";
    EXPECT_EQ(copy->Information().voiceName, "Test Pad");
    EXPECT_EQ(copy->GetpWvfm(3)->GetData().name, "w3");
}

TEST_F(VOICE, AssignmentReplacesEverything)
{
    ASSERT_TRUE(Load(voice, Document("1.13")));
    TEST_VOICE other(files);
    other.EnsureVoiceSet().volume = 1;
    other.CreateWaveform(9);
    other = voice;
    EXPECT_EQ(Written(other), Written(voice));
    // Waveform 9 existed only in the target and must be gone. Assignment replaces all parts,
    // unlike Load, which keeps those the document lacks.
    EXPECT_FALSE(other.HasWaveform(9));
    // Self-assignment must not lose the content, for example by clearing the target before reading
    // from the source.
    other = other;
    EXPECT_EQ(Written(other), Written(voice));
}

TEST_F(VOICE, ElementCopyNeedsTheTypedVoice)
{
    voice.EnsureVoiceElement(0).name = "source";
    TEST_VOICE target(files);
    target.CreateVoiceCommon();
    VSF_VOICE& untyped = target;
    // The target is the same object in both calls, and only the type it is called through differs.
    // Through the base the copy is refused, so callers need the typed voice.
    EXPECT_FALSE(untyped.CopyVoiceElement(voice, 0, 1));
    EXPECT_TRUE(target.CopyVoiceElement(voice, 0, 1));
    EXPECT_EQ(target.VsfVoiceCommon().VsfVoiceElement(1).GetData().name, "source");
    // The copy takes the number of its new place, 1, and not the source's 0.
    EXPECT_EQ(target.VsfVoiceCommon().VsfVoiceElement(1).GetData().number, 1);
    EXPECT_FALSE(target.CopyVoiceElement(voice, 3, 1)) << "no element 3";
    EXPECT_FALSE(target.CopyVoiceElement(voice, 0, 65535));

    voice.EnsureElementBank(0, 2).noteLimitHi = 70;
    // Bank 2 of element 0 goes to bank 4 of element 1. The target bank is created if needed, but
    // the target element has to exist already.
    EXPECT_TRUE(target.CopyElementBank(voice, 0, 2, 1, 4));
    EXPECT_EQ(target.VsfVoiceCommon().VsfVoiceElement(1).VsfElementBank(4).GetData().noteLimitHi, 70);
    EXPECT_FALSE(target.CopyElementBank(voice, 0, 2, 8, 4)) << "no target element 8";
}

} // namespace
} // namespace VSF::TEST::voice_test
