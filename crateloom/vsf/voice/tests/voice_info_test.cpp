// Information, voice set, effect set and insertion effect: reading, writing, equality, copies.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/voice/voice_info.h"

namespace VSF::voice_info_test {
namespace {

// Checks the information, voice set and effect set blocks and the insertion effect through the
// text they write and the XML fragments they read. LoadFrom places a reader on the fragment's
// first element and hands it to the block's Load, and Text turns a block back into one string, so
// a test can go from record to text to a second block and compare the two. Expected text is
// searched for as fragments of neighbouring tags, which fixes the order of fields as well as their
// values. The effect set tests also capture messages, because a failed read there posts a message
// before it throws.
template <class Block>
bool LoadFrom(Block& block, const std::string& text, const UVF_VERSION& version = UVF_VERSION::LatestVersion())
{
    std::istringstream stream(text);
    STANDARD_XML_STREAM_READER reader(stream);
    // Load expects a reader that already stands on the block's own start element, so the reader is
    // moved there first.
    reader.ReadNextStartElement();
    return block.Load(&reader, version);
}

// The text comes back with nothing between the elements. The tests depend on this when they search
// for several tags in a row.
template <class Block>
std::string Text(Block& block)
{
    return block.MakeUVF().ToString(-1);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(INFORMATION_BLOCK, ApplicationInfoOnlyWhenGivenAndFirst)
{
    // With no applicationInfo set the element is left out altogether, while modelName is written
    // even when it has no text.
    INFORMATION information;
    EXPECT_FALSE(Contains(Text(information), "applicationInfo"));
    information.GetData().applicationInfo = "editor";
    const std::string text = Text(information);
    // The opening information tag is part of the searched text, so the check also proves that
    // applicationInfo is the first child and modelName the next.
    EXPECT_TRUE(Contains(text, "<information><applicationInfo>editor</applicationInfo><modelName></modelName>")) << text;
}

TEST(INFORMATION_BLOCK, WritesEveryLanguageAndTheFieldOrder)
{
    INFORMATION information;
    information.GetData().voiceInformationText.de = "Klavier";
    const std::string text = Text(information);
    // Only the German text is set, yet all six languages must appear, in this order.
    EXPECT_TRUE(Contains(text, "<voiceInformationText><en></en><fr></fr><es></es><it></it><de>Klavier</de><jp></jp></voiceInformationText>"))
        << text;
    // For a missing tag find returns npos, the largest value, so a missing lastEditedDate fails
    // this comparison too.
    EXPECT_LT(text.find("<lastEditedDate>"), text.find("<voiceInformationText>"));
    EXPECT_LT(text.find("<voiceInformationText>"), text.find("<icon>"));
    EXPECT_TRUE(Contains(text, "<createdOnYt>OFF</createdOnYt><originalFormat></originalFormat></information>"));
}

struct CREATER_CASE {
    const char* version;
    const char* creator;
};

class CREATER_SPELLING : public ::testing::TestWithParam<CREATER_CASE> {};

// The versions 1.2 and 1.3 stand on either side of the limit. The voiceName after the old tag has
// to be read in all four cases, so a spelling that is not accepted must not stop the load.
TEST_P(CREATER_SPELLING, AcceptedUpToVersion1_2)
{
    INFORMATION information;
    ASSERT_TRUE(LoadFrom(information, "<information><creater>Ann</creater><voiceName>Pad</voiceName></information>",
                         UVF_VERSION::Create(GetParam().version)));
    EXPECT_EQ(information.GetData().creator, GetParam().creator);
    EXPECT_EQ(information.GetData().voiceName, "Pad");
}

INSTANTIATE_TEST_SUITE_P(Versions, CREATER_SPELLING,
                         ::testing::Values(CREATER_CASE{"1.2", "Ann"}, CREATER_CASE{"0.1", "Ann"},
                                           CREATER_CASE{"1.3", ""}, CREATER_CASE{"1.13", ""}));

TEST(INFORMATION_BLOCK, RoundTripKeepsEveryWrittenField)
{
    INFORMATION information;
    // The reference stays bound to the record inside the block, so the final comparison sees every
    // value assigned here. It compares whole records, which means a field that is written but not
    // read back fails the test even if it is not named.
    UVF_INFORMATION& record = information.GetData();
    record.applicationInfo = "app";
    record.voiceID = 12;
    record.voiceMsb = 8;
    record.voicePcNum = 127;
    record.creator = "Ann";
    record.voiceInformationText.jp = "ピアノ";
    record.voiceDemo.text = "QUJD";
    record.createdOnYt = true;
    record.displayOrder = -3;
    INFORMATION loaded;
    ASSERT_TRUE(LoadFrom(loaded, Text(information)));
    EXPECT_TRUE(loaded.GetData() == record);
}

TEST(INFORMATION_BLOCK, LanguageTextWithoutChildrenReadsAsEmpty)
{
    INFORMATION information;
    // The icon behind the childless element shows that reading the languages stops at the end of
    // that element and does not swallow its siblings.
    ASSERT_TRUE(LoadFrom(information, "<information><voiceInformationText/><icon>i</icon></information>"));
    EXPECT_EQ(information.GetData().icon, "i");
}

TEST(INFORMATION_BLOCK, MalformedNumberLeavesAsException)
{
    INFORMATION information;
    // Text that is no number does not make Load return false. The exception passes through Load to
    // the caller, which has to be ready for both kinds of failure.
    EXPECT_THROW(LoadFrom(information, "<information><voiceID>twelve</voiceID></information>"), std::invalid_argument);
}

TEST(VOICE_SET_BLOCK, DefaultsAsWritten)
{
    VOICE_SET voiceSet;
    const std::string text = Text(voiceSet);
    // The last part includes the closing voiceSet tag, so it also fixes fmVoiceSpread as the last
    // field.
    for (const char* part : {"<volume>100</volume>", "<eqLowFreq>12</eqLowFreq>", "<eqHiFreq>54</eqHiFreq>",
                             "<inputVelocityLimiterLo>1</inputVelocityLimiterLo>",
                             "<inputVelocityLimiterHi>127</inputVelocityLimiterHi>",
                             "<portamentoSw>OFF</portamentoSw>", "<fmVoiceSpread>0</fmVoiceSpread></voiceSet>"}) {
        EXPECT_TRUE(Contains(text, part)) << part;
    }
}

TEST(VOICE_SET_BLOCK, OldSpellingsReadAndNewOnesWritten)
{
    VOICE_SET voiceSet;
    // No version is passed, so these spellings are accepted in the latest format too, unlike
    // creater in the information block. The unknown element has a child of its own, and volume
    // behind it is only read if the whole subtree is skipped.
    ASSERT_TRUE(LoadFrom(voiceSet, "<voiceSet><touchSenseOffset>70</touchSenseOffset><touchSenseDepth>20"
                                   "</touchSenseDepth><harmonyCodeNote>3</harmonyCodeNote><unknown><x/></unknown>"
                                   "<volume>90</volume></voiceSet>"));
    EXPECT_EQ(voiceSet.GetData().touchSensOffset, 70);
    EXPECT_EQ(voiceSet.GetData().touchSensDepth, 20);
    EXPECT_EQ(voiceSet.GetData().harmonyChordNote, 3);
    EXPECT_EQ(voiceSet.GetData().volume, 90);
    EXPECT_TRUE(Contains(Text(voiceSet), "<touchSensOffset>70</touchSensOffset>"));
}

TEST(VOICE_SET_BLOCK, ObjectsCompareTheirValues)
{
    VOICE_SET a;
    VOICE_SET b;
    EXPECT_TRUE(a == b);
    b.GetData().brightness = 10;
    EXPECT_FALSE(a == b);
    // The copy is made after the change to b, so equality here means that the changed brightness
    // was copied, not a default.
    const VOICE_SET copy(b);
    EXPECT_TRUE(copy == b);
}

TEST(INSERTION_EFFECT_BLOCK, ParametersWithSixDecimals)
{
    INSERTION_EFFECT effect;
    effect.GetData().prm[0] = 0.5;
    effect.GetData().typeMsb = 5;
    const std::string text = Text(effect);
    // The tags count from 1 and the array from 0, so prm[0] is written as prm1. The value 0.5
    // survives six decimals exactly, which lets the loaded effect compare equal.
    EXPECT_TRUE(Contains(text, "<typeMsb>5</typeMsb><typeLsb>0</typeLsb><prm1>0.500000</prm1><prm2>0.000000</prm2>"))
        << text;
    INSERTION_EFFECT loaded;
    ASSERT_TRUE(LoadFrom(loaded, text));
    EXPECT_TRUE(loaded == effect);
}

// The messenger is declared before the effect set, so it is constructed first and destroyed last,
// and it is there for as long as the effect set lives.
class EFFECT_SET_BLOCK : public ::testing::Test {
protected:
    TEST::CAPTURING_MESSENGER messages;
    EFFECT_SET effectSet;
};

TEST_F(EFFECT_SET_BLOCK, InsertionEffectWrittenLastWhenPresent)
{
    EXPECT_FALSE(Contains(Text(effectSet), "insertionEffect"));
    effectSet.EnsureInsertionEffect().prm[15] = -1.25;
    const std::string text = Text(effectSet);
    // The effect has to follow specList directly. The block it is loaded into starts without an
    // insertion effect, so Load must create one.
    EXPECT_TRUE(Contains(text, "<specList></specList><insertionEffect>")) << text;
    EFFECT_SET loaded;
    ASSERT_TRUE(LoadFrom(loaded, text));
    EXPECT_TRUE(loaded == effectSet);
    EXPECT_EQ(loaded.InsertionEffect().prm[15], -1.25);
}

TEST_F(EFFECT_SET_BLOCK, AbsentInsertionEffectThrowsWhenRead)
{
    // Reading through a const object must not create the missing part. A message with the part's
    // code is posted before the throw, and HasInsertionEffect still answers false afterwards.
    EXPECT_THROW(std::as_const(effectSet).InsertionEffect(), std::domain_error);
    EXPECT_EQ(messages.Messages().back().code, MSGCODE::INSERTION_EFFECT);
    EXPECT_FALSE(effectSet.HasInsertionEffect());
    EXPECT_TRUE(effectSet.CreateInsertionEffect());
    // The second call returns false because an insertion effect is already there.
    EXPECT_FALSE(effectSet.CreateInsertionEffect());
}

TEST_F(EFFECT_SET_BLOCK, FailedInsertionEffectFailsTheLoadAndKeepsTheOldOne)
{
    effectSet.EnsureInsertionEffect().typeMsb = 9;
    // The closing tag does not match, so the parse breaks after typeMsb 1 has been read. The old
    // value 9 must survive, so a half-read effect may not take the place of the existing one.
    std::istringstream stream(
        "<effectSet><reverbSend>40</reverbSend><insertionEffect><typeMsb>1</typeMsb></wrong></effectSet>");
    STANDARD_XML_STREAM_READER reader(stream);
    reader.ReadNextStartElement();
    EXPECT_FALSE(effectSet.Load(&reader, UVF_VERSION::LatestVersion()));
    EXPECT_EQ(effectSet.InsertionEffect().typeMsb, 9);
}

TEST_F(EFFECT_SET_BLOCK, ObjectsCompareRecordsAndInsertionEffects)
{
    EFFECT_SET other;
    EXPECT_TRUE(effectSet == other);
    other.CreateInsertionEffect();
    EXPECT_FALSE(effectSet == other) << "one has an insertion effect";
    // Both sides now have an insertion effect, so the difference comes from prm[3] alone: 2.0 here
    // against the default in the other.
    effectSet.EnsureInsertionEffect().prm[3] = 2.0;
    EXPECT_FALSE(effectSet == other);
    EXPECT_TRUE(effectSet.GetData() == other.GetData()) << "the records hold no insertion-effect object";
    const EFFECT_SET copy(effectSet);
    EXPECT_TRUE(copy == effectSet);
}

TEST(RECORD_EQUALITY, NeedsTheSameRecordClass)
{
    const UVF_VOICE_SET voiceSet;
    const UVF_EFFECT_SET effectSet;
    // Both operands are seen as the base record, so the comparison has to tell their classes apart
    // before it can look at fields.
    EXPECT_FALSE(static_cast<const UVF_RECORD&>(voiceSet) == static_cast<const UVF_RECORD&>(effectSet));
    EXPECT_TRUE(voiceSet == UVF_VOICE_SET());
}

} // namespace
} // namespace VSF::voice_info_test
