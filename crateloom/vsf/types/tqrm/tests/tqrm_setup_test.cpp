// The TQRM setup of the voice common: UVF round trips, the writer's order, the indexed entries
// and their numbers, count limits, the old spelling, guarded reads and the 1.13 parameters.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/tqrm/tqrm_voice.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/voice_documents.h"

namespace VSF::TEST::tqrm_setup_test {
namespace {

// GoogleTest builds a new fixture for each test, so no setup edits or captured messages carry
// over. The order of the members matters: they are initialised as declared, so the stream factory
// exists before the voice that is constructed from it, and they are destroyed in reverse.
class TQRM_SETUP_TEST : public ::testing::Test {
protected:
    // Runs before each test body, so the type registration is repeated whenever several tests
    // share one process and has to bear that. The common is created here because Edited() reaches
    // straight into it.
    void SetUp() override {
        RegisterVoiceTypes();
        voice.CreateVoiceCommon();
    }

    // Gives a reference into the fixture voice's own common, not a copy. What a test sets through
    // it is therefore what WrittenVoice(voice) and CommonBytes(voice.VsfVoiceCommon(), ...) later
    // put out.
    UVF_TQRM_SETUP& Edited() { return voice.VsfVoiceCommon().GetData().tqrmSetup; }

    // Loads a "voiceCommon" holding `setup` (the children of "tqrmSetup") into a fresh common.
    bool LoadSetup(VOICE_COMMON_TQRM& common, const std::string& setup) {
        // Failures come back in two ways: too many entries make the result false, while a missing
        // entry number or an unreadable value throws. Callers must be ready for the one they
        // provoke.
        return LoadFrom(common, "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_TQRM\"><tqrmSetup>" +
                                    setup + "</tqrmSetup></voiceCommon>");
    }

    // Holds what was reported since the fixture was built. Cases that check their own messages
    // create a second messenger in their scope, so that index 0 is the first message of that case.
    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_TQRM voice{files};
};

bool HasText(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The EXPECT_NE is what catches a missing right-hand tag in the order checks: find() then gives
// npos, the largest value, and EXPECT_LT(x, npos) would hold. It is a non-fatal check, so npos is
// still returned and the test goes on.
std::size_t Position(const std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    return at;
}

// Gives the sub-records values that differ from one another, so that a value written under a
// neighbour's tag shows up. It then checks the tags, their order, the reading back and the
// equality operator in turn. Array places map to names in the text: legatoHead[0] is written as
// Plus12, legatoHeadLong[23] as Minus12, dynPatternPrm[7] as H and lfoSpecialPatternPrm[3] as D.
TEST_F(TQRM_SETUP_TEST, EverySubRecordGoesThroughUvfAndBack) {
    UVF_TQRM_SETUP& s = Edited();
    s.tqrmType = 2;
    s.basicParameter.polyDetectionTime = 40;
    s.basicParameter.useBreathNoiseTqElement = true;
    s.noteDifference.legatoHead[0] = 11;
    s.noteDifference.legatoHeadLong[23] = 12;
    s.noteDifference.legatoHeadLongThreshold = 300;
    s.noteDifference.alternateHead[8] = 13;
    s.articDynamicParameter.dynPatternPrm[7] = 14;
    s.articDynamicParameter.xfadeDynValueBreathNoiseTopThreshold = 15;
    s.articLfoParameter.lfoSpecialPatternPrm[3] = 16;
    s.articLfoParameter.mwInitValue = 17;
    s.articPitchParameter.dynToPitchPrmB = 18;
    s.articPitchParameter.pitchLegatoRetrigger = true;
    // A new common's entries are all number 0; these carry their places.
    s.articElementSelect.swSel[1].number = 1;
    s.articElementSelect.swSel[1].noteTrigger = 125;
    s.articElementSelect.autoSel[7].number = 7;
    s.extReleaseExtend[3].number = 3;
    // The default is true (above), so false is the value that proves the flag is really carried
    // through the text.
    s.articElementSelect.autoSel[7].velocityBelowAbove = false;
    s.specialParameter.bendRatioLower = 50.0;
    s.specialParameter.lfoExtTqPitchOffset = -3;
    s.extReleaseExtend[3].extendTime = 190;
    s.njHold.groups[3][23] = 160;
    voice.VsfVoiceCommon().GetData().sustainMode = static_cast<UVF_SUS_MODE>(2);
    voice.VsfVoiceCommon().GetData().portamentoFingered = false;

    const std::string text = WrittenVoice(voice);
    // Some parts stop before the closing tag on purpose: "<bendRatioLower>50" matches however many
    // decimals the writer adds to a floating-point value.
    for (const char* part :
         {"<tqrmType>2</tqrmType>", "<polyDetectionTime>40</polyDetectionTime>",
          "<useBreathNoiseTqElement>ON</useBreathNoiseTqElement>",
          "<legatoHeadPlus12SubID>11</legatoHeadPlus12SubID>",
          "<legatoHeadLongMinus12SubID>12</legatoHeadLongMinus12SubID>",
          "<alternateHead0SubID>13</alternateHead0SubID>", "<dynPatternPrmH>14</dynPatternPrmH>",
          "<lfoSpecialPatternPrmD>16</lfoSpecialPatternPrmD>", "<mwInitValue>17</mwInitValue>",
          "<swSel number=\"1\">", "<autoSel number=\"7\">", "<bendRatioLower>50",
          "<extReleaseExtend number=\"3\">", "<longLgtPeg1stTimeMinus12>160",
          "<portamentoFingered>OFF</portamentoFingered>"}) {
        EXPECT_TRUE(HasText(text, part)) << part;
    }
    // The writer's order, which is not the record order.
    EXPECT_LT(Position(text, "<lfoBasicPatternModeSelect>"), Position(text, "<lfoSpecialPatternPrmA>"));
    // A tag without its ">" also matches when attributes follow the name. Position() returns the
    // first match, so with a repeated element the first one written is compared.
    EXPECT_LT(Position(text, "<initPhase>"), Position(text, "<lfoBasicPatternA"));
    EXPECT_LT(Position(text, "<lfoControllerSpeedSensTable"),
              Position(text, "<lfoSpecialPatternModeSelect>"));
    EXPECT_LT(Position(text, "<dynToPitchPrmB>"), Position(text, "<pitchLegatoRetrigger>"));
    EXPECT_LT(Position(text, "<manualVibratoPitchRange>"), Position(text, "<upperDepthToVolumeTable"));
    EXPECT_LT(Position(text, "<stringsNoteDifference>"), Position(text, "<bendRatioUpper>"));
    EXPECT_LT(Position(text, "<maxDynamics>"), Position(text, "<extendTime>"));
    EXPECT_LT(Position(text, "<nrmLgtPeg1stTimePlus1>"), Position(text, "<nrmLgtPeg1stTimePlus12>"));
    EXPECT_LT(Position(text, "<nrmLgtPeg1stTimeMinus12>"), Position(text, "<nrmLgtPegHoldTimePlus1>"));
    EXPECT_LT(Position(text, "<articPitchParameter>"), Position(text, "<articElementSelect>"));
    EXPECT_LT(Position(text, "<specialParameter>"), Position(text, "<extReleaseExtend"));
    // Entry 3 is stored last in its array, so finding it before njHold places the whole extension
    // list ahead of the hold times.
    EXPECT_LT(Position(text, "<extReleaseExtend number=\"3\">"), Position(text, "<njHold>"));

    const std::unique_ptr<VSF_VOICE> read = ReadVoice(text, files);
    // A failed read and a voice of another class both end up as a null pointer here, because
    // dynamic_cast of null is null. The ASSERT then leaves the test before the pointer is used.
    auto* typed = dynamic_cast<VSF_VOICE_TQRM*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(typed->VsfVoiceCommon().GetData() == voice.VsfVoiceCommon().GetData());
    // Comparing the text again adds something to the record comparison: entry numbers appear in
    // the text as attributes, while equality passes over them.
    EXPECT_EQ(WrittenVoice(*typed), text);
    EXPECT_TRUE(sink.Texts().empty());

    // Every sub-record takes part in equality.
    UVF_VOICE_COMMON_TQRM changed = voice.VsfVoiceCommon().GetData();
    // One field is changed in a copy that otherwise equals the voice's record, so the inequality
    // can come from nowhere else. The copy is taken afresh before the next field, or the first
    // difference would hide whether the second is compared at all.
    changed.tqrmSetup.njHold.groups[0][0] = 1;
    EXPECT_FALSE(changed == voice.VsfVoiceCommon().GetData());
    changed = voice.VsfVoiceCommon().GetData();
    changed.tqrmSetup.articLfoParameter.catEffectSens = 1;
    EXPECT_FALSE(changed == voice.VsfVoiceCommon().GetData());
}

// Loads the same three children in two orders and expects equal records, so the reader must go by
// name and not by position. The fixed values are checked as well, because two reads that both
// dropped the children would also compare equal. The suffix A of lfoBasicPatternPrmA stands for
// array place 0.
TEST_F(TQRM_SETUP_TEST, LfoChildrenInRecordOrderReadAsInWriterOrder) {
    VOICE_COMMON_TQRM a;
    VOICE_COMMON_TQRM b;
    ASSERT_TRUE(LoadSetup(a, "<articLfoParameter><lfoBasicPatternPrmA>3</lfoBasicPatternPrmA>"
                             "<lfoSpecialPatternModeSelect>1</lfoSpecialPatternModeSelect>"
                             "<initPhase>ON</initPhase></articLfoParameter>"));
    ASSERT_TRUE(LoadSetup(b, "<articLfoParameter><initPhase>ON</initPhase>"
                             "<lfoSpecialPatternModeSelect>1</lfoSpecialPatternModeSelect>"
                             "<lfoBasicPatternPrmA>3</lfoBasicPatternPrmA></articLfoParameter>"));
    EXPECT_TRUE(a.GetData() == b.GetData());
    EXPECT_EQ(a.GetData().tqrmSetup.articLfoParameter.lfoBasicPatternPrm[0], 3);
    EXPECT_TRUE(a.GetData().tqrmSetup.articLfoParameter.initPhase);
}

// Reading fills the arrays in document order and keeps the number as data: number 2 comes first
// and lands in swSel[0], number 0 lands in swSel[1]. Places the document doesn't fill get -1,
// which marks them as unused, instead of the 0 of a new common. Code that looks for an entry must
// therefore search by number and not index by it.
TEST_F(TQRM_SETUP_TEST, EntriesKeepTheirNumbersAndUnusedOnesStayUnused) {
    VOICE_COMMON_TQRM common;
    ASSERT_TRUE(LoadSetup(common, "<articElementSelect>"
                                  "<swSel number=\"2\"><firstKeyOnRsvSubID>5</firstKeyOnRsvSubID></swSel>"
                                  "<swSel number=\"0\"><keyOffRsvSubID>6</keyOffRsvSubID></swSel>"
                                  "<autoSel number=\"4\"><subID>7</subID></autoSel>"
                                  "</articElementSelect>"
                                  "<extReleaseExtend number=\"1\"><subID>8</subID></extReleaseExtend>"));
    const UVF_TQRM_SETUP& s = common.GetData().tqrmSetup;
    EXPECT_EQ(s.articElementSelect.swSel[0].number, 2);
    EXPECT_EQ(s.articElementSelect.swSel[1].number, 0);
    EXPECT_EQ(s.articElementSelect.swSel[2].number, -1);
    EXPECT_EQ(s.articElementSelect.autoSel[0].number, 4);
    // Starts at 1 because the single automatic entry, number 4, took place 0. The remaining seven
    // places must be marked as unused.
    for (std::size_t i = 1; i < 8; ++i) {
        EXPECT_EQ(s.articElementSelect.autoSel[i].number, -1) << i;
    }
    EXPECT_EQ(s.extReleaseExtend[0].number, 1);
    EXPECT_EQ(s.extReleaseExtend[1].number, -1);
    EXPECT_EQ(s.extReleaseExtend[3].number, -1);

    // Written with their own numbers; unused entries are not written.
    {
        // The text helpers work on a whole voice, while the setup was loaded into a common that
        // stands alone. Its record is therefore copied into a holder voice, which leaves `s`, a
        // reference into the first common, available for comparison.
        VSF_VOICE_TQRM holder{files};
        holder.CreateVoiceCommon();
        holder.VsfVoiceCommon().GetData() = common.GetData();
        const std::string text = WrittenVoice(holder);
        EXPECT_TRUE(HasText(text, "<swSel number=\"2\">")) << text;
        EXPECT_TRUE(HasText(text, "<swSel number=\"0\">")) << text;
        // swSel[2] has number -1. Had it been written with its position or with a default number,
        // a stray entry would turn up here or in the autoSel check that follows.
        EXPECT_FALSE(HasText(text, "<swSel number=\"1\">")) << text;
        EXPECT_FALSE(HasText(text, "<autoSel number=\"0\">")) << text;
        EXPECT_TRUE(HasText(text, "<extReleaseExtend number=\"1\">")) << text;
        const std::unique_ptr<VSF_VOICE> read = ReadVoice(text, files);
        auto* typed = dynamic_cast<VSF_VOICE_TQRM*>(read.get());
        ASSERT_NE(typed, nullptr);
        const UVF_TQRM_SETUP& again = typed->VsfVoiceCommon().GetData().tqrmSetup;
        // The numbers are compared one by one because the record comparison at the end doesn't see
        // them: it would still pass if the reload had renumbered the entries.
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(again.articElementSelect.swSel[i].number, s.articElementSelect.swSel[i].number);
        }
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(again.articElementSelect.autoSel[i].number,
                      s.articElementSelect.autoSel[i].number);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(again.extReleaseExtend[i].number, s.extReleaseExtend[i].number);
        }
        EXPECT_TRUE(again == s);
    }

    // Equality does not look at the numbers.
    UVF_AUTO_ELEMENT_SELECT a;
    UVF_AUTO_ELEMENT_SELECT b;
    b.number = 5;
    EXPECT_TRUE(a == b);
}

// The mark -1 comes from reading a "tqrmSetup". A document without one leaves the entries as the
// common created them, with number 0, and the default binary record then takes stored entry 0 for
// place 0.
TEST_F(TQRM_SETUP_TEST, WithoutASetupEveryEntryKeepsNumberZero) {
    VOICE_COMMON_TQRM common;
    ASSERT_TRUE(LoadFrom(common, "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_TQRM\"/>"));
    for (const UVF_EXT_RELEASE_EXTEND& entry : common.GetData().tqrmSetup.extReleaseExtend) {
        EXPECT_EQ(entry.number, 0);
    }
}

// The arrays hold 3 switch entries, 8 automatic ones and 4 extension entries, and each case
// supplies one more than fits. The entries in a case all carry number 0, so the limit counts
// elements and not distinct numbers. Going over it makes the read return false with an error
// instead of throwing.
TEST_F(TQRM_SETUP_TEST, TooManyEntriesEndTheRead) {
    struct CASE {
        std::string setup;
        const char* text;
    };
    const std::string sw = "<swSel number=\"0\"/>";
    const std::string au = "<autoSel number=\"0\"/>";
    const std::string ext = "<extReleaseExtend number=\"0\"/>";
    // Fills the automatic entries exactly to their limit. The `au` appended in the case table is
    // the ninth, the one that has to be refused.
    std::string eightAuto;
    for (int i = 0; i < 8; ++i) {
        eightAuto += au;
    }
    for (const CASE& c : std::vector<CASE>{
             {"<articElementSelect>" + sw + sw + sw + sw + "</articElementSelect>",
              "swSel: Max count over."},
             {"<articElementSelect>" + eightAuto + au + "</articElementSelect>",
              "autoSel: Max count over."},
             {ext + ext + ext + ext + ext, "extReleaseExtend: Max count over."}}) {
        SCOPED_TRACE(c.text);
        CAPTURING_MESSENGER caseSink;
        VOICE_COMMON_TQRM common;
        EXPECT_FALSE(LoadSetup(common, c.setup));
        // Has to be fatal: the checks below index element 0, which is undefined on an empty
        // vector.
        ASSERT_FALSE(caseSink.Messages().empty());
        EXPECT_EQ(caseSink.Texts()[0], c.text);
        EXPECT_EQ(caseSink.Messages()[0].level, VMSG_ERROR);
        EXPECT_EQ(caseSink.Messages()[0].code, MSGCODE::VOICE_COMMON);
    }
}

// An absent attribute and an empty one count alike as a missing number. Unlike an overfull list,
// this ends the load with a thrown ERRCODE, since an entry without a number has no place in the
// record.
TEST_F(TQRM_SETUP_TEST, AMissingNumberThrowsItsErrorCode) {
    for (const char* setup : {"<articElementSelect><swSel/></articElementSelect>",
                              "<articElementSelect><autoSel number=\"\"/></articElementSelect>",
                              "<extReleaseExtend/>"}) {
        SCOPED_TRACE(setup);
        VOICE_COMMON_TQRM common;
        try {
            LoadSetup(common, setup);
            // Reached when the load returns normally, whatever its result. An exception of another
            // type isn't caught here and fails the test through GoogleTest.
            ADD_FAILURE() << "no error";
        } catch (ERRCODE error) {
            // The mask keeps the fourth hexadecimal digit and drops the lower three, so any code
            // from 0x3000 to 0x3FFF passes. The test fixes the group of the error, not the single
            // code.
            EXPECT_EQ(static_cast<std::uint32_t>(error) & 0xF000u, 0x3000u);
        }
    }
}

// Documents with the misspelt element name must still load, into the same fields as the correct
// one. Both children are checked, so an element that was merely tolerated and skipped would fail.
TEST_F(TQRM_SETUP_TEST, SpecialParametersUnderBothSpellingsAndTheirGuardedReads) {
    for (const char* name : {"specialParameter", "specialPamameter"}) {
        SCOPED_TRACE(name);
        VOICE_COMMON_TQRM common;
        ASSERT_TRUE(LoadSetup(common, std::string("<") + name +
                                          "><bendRatioUpper>50</bendRatioUpper>"
                                          "<stringsNoteDifference>4</stringsNoteDifference></" +
                                          name + ">"));
        EXPECT_EQ(static_cast<double>(common.GetData().tqrmSetup.specialParameter.bendRatioUpper), 50.0);
        EXPECT_EQ(common.GetData().tqrmSetup.specialParameter.stringsNoteDifference, 4);
    }
    struct CASE {
        const char* xml;
        const char* text;
    };
    // The first text isn't a number at all. The second, 99999999999, is one but exceeds the
    // 2147483647 of a 32-bit int. Both must report under the name of the child element and then
    // throw, so the message is there even though the load never returns.
    for (const CASE& c : std::vector<CASE>{
             {"<bendRatioUpper>x</bendRatioUpper>", "bendRatioUpper: Invalid value."},
             {"<lfoExtTqPitchOffset>99999999999</lfoExtTqPitchOffset>",
              "lfoExtTqPitchOffset: Out of range."}}) {
        SCOPED_TRACE(c.xml);
        CAPTURING_MESSENGER caseSink;
        VOICE_COMMON_TQRM common;
        EXPECT_ANY_THROW(LoadSetup(common, std::string("<specialParameter>") + c.xml +
                                               "</specialParameter>"));
        ASSERT_FALSE(caseSink.Messages().empty());
        EXPECT_EQ(caseSink.Texts()[0], c.text);
        EXPECT_EQ(caseSink.Messages()[0].level, VMSG_ERROR);
    }
}

// HasModifiedAddedParameters tells whether a parameter that came with UVF 1.13 has left its
// default. Each record is asked once untouched and once with such a parameter changed, and has to
// answer false and then true.
TEST_F(TQRM_SETUP_TEST, ParametersAddedInUvf113) {
    const UVF_VERSION& v113 = UVF_VERSION::Version1_13();
    UVF_TQRM_BASIC basic;
    EXPECT_FALSE(basic.HasModifiedAddedParameters(v113));
    basic.useBreathNoiseTqElement = true;
    EXPECT_TRUE(basic.HasModifiedAddedParameters(v113));

    UVF_ARTIC_DYNAMIC_PRM dynamic;
    EXPECT_FALSE(dynamic.HasModifiedAddedParameters(v113));
    dynamic.xfadeDynValueBreathNoiseTopThreshold = 1;
    EXPECT_TRUE(dynamic.HasModifiedAddedParameters(v113));

    UVF_SPECIAL_PRM special;
    // The comparison with the default allows for rounding: 100.0000005 still counts as the default
    // of 100, while 100.01 counts as a change. An exact comparison would make values that passed
    // through text look modified.
    special.bendRatioUpper = 100.0000005;
    EXPECT_FALSE(special.HasModifiedAddedParameters(v113));
    special.bendRatioUpper = 100.01;
    EXPECT_TRUE(special.HasModifiedAddedParameters(v113));

    // Another version is a caller's fault: answered false and logged, not a stop.
    EXPECT_TRUE(sink.Texts().empty());
    // `basic` still has its flag set from above, so the false answer comes from the version and
    // not from the record. The single message is this call's: the line before has shown that the
    // earlier calls logged nothing.
    EXPECT_FALSE(basic.HasModifiedAddedParameters(UVF_VERSION(1, 12)));
    EXPECT_EQ(sink.Messages().size(), 1u);
}

}  // namespace
}  // namespace VSF::TEST::tqrm_setup_test

namespace VSF::TEST::tqrm_setup_test {
namespace {

// Writes the record to memory and returns it as unsigned bytes, so that 0xFF compares as 255 even
// where char is signed. The braces in the return pick the iterator-range constructor, as string
// iterators can't be taken for byte values. The EXPECT on 420 checks the size the writer reports;
// a caller that indexes can check the vector itself.
std::vector<std::uint8_t> CommonBytes(VOICE_COMMON_TQRM& common, const UVF_BINARY_SETTING& setting) {
    std::ostringstream stream;
    EXPECT_EQ(common.MakeBinOfVoiceCommon(stream, setting), 420u);
    const std::string text = stream.str();
    return {text.begin(), text.end()};
}

// Builds the expected record from zeros and fills in the places where a default isn't zero. Read
// as a layout, it shows the starts of the entry groups: switch entries are 4 bytes apart from 208,
// automatic ones 8 bytes apart from 224, extension entries 4 bytes apart from 404.
TEST_F(TQRM_SETUP_TEST, TheDefaultCommonRecord) {
    VOICE_COMMON_TQRM& common = voice.VsfVoiceCommon();
    EXPECT_EQ(common.GetBinByteSizeOfVoiceCommon(Setting(ENDIAN_LITTLE)), 420u);
    const std::vector<std::uint8_t> bytes = CommonBytes(common, Setting(ENDIAN_LITTLE));
    ASSERT_EQ(bytes.size(), 420u);
    std::vector<std::uint8_t> golden(420, 0);
    golden[0] = 0x68;
    // Every table reference is that of an empty table.
    for (std::size_t at : {6u, 84u, 86u, 88u, 90u, 92u, 124u, 168u, 170u, 202u, 298u, 300u, 302u,
                           400u, 402u}) {
        golden[at] = 0xFF;
        golden[at + 1] = 0xFF;
    }
    // The upper bounds are exclusive: this run covers bytes 98 to 113, and the next ones 128 to
    // 143, 154 to 161 and 176 to 191.
    for (std::size_t at = 98; at < 114; ++at) golden[at] = 0xFF;
    for (std::size_t at = 128; at < 144; ++at) golden[at] = 0xFF;
    for (std::size_t at = 154; at < 162; ++at) golden[at] = 0xFF;
    for (std::size_t at = 176; at < 192; ++at) golden[at] = 0xFF;
    // Place 0 of each entry kind is the stored entry 0 (number 0); the others are unused.
    for (std::size_t at : {212u, 216u}) {
        // An unused switch place has 0xFF in its first three bytes and 0 in the fourth, the
        // trigger byte. The default 0 of `golden` already covers the fourth.
        golden[at] = golden[at + 1] = golden[at + 2] = 0xFF;
    }
    golden[224 + 6] = 1;  // automatic place 0: the default velocity 1, above
    // Worked for place 1: byte 224 + 8 + 1 = 233 is 0xFF and marks the place as unused, and byte
    // 224 + 8 + 6 = 238 still carries the default velocity 1.
    for (std::size_t place = 1; place < 8; ++place) {
        golden[224 + 8 * place + 1] = 0xFF;
        golden[224 + 8 * place + 6] = 1;
    }
    golden[297] = 0xFF;
    // These are extension places 1 to 3. Place 0 at byte 404 belongs to stored entry 0 and stays
    // zero.
    for (std::size_t at : {408u, 412u, 416u}) {
        golden[at] = 0xFF;
    }
    // The empty-table reference may differ from 0xFFFF for tables; compare the rest exactly.
    for (std::size_t at = 0; at < 420; ++at) {
        // All 420 bytes are compared, the table references among them. Indexing `bytes` relies on
        // the fatal size check further up.
        EXPECT_EQ(bytes[at], golden[at]) << "byte " << at;
    }
    EXPECT_TRUE(sink.Texts().empty());
}

// Each case changes one setting of a new voice and looks at one byte of the record. The detection
// time is stored in tens: 4 would become 0, which stands for "off the scale" no more than 0
// itself, so it is raised to 1 with a warning; 2549 is held at 254, and 2550 or -1 give 0xFF
// silently. The long-head threshold counts in fifties: 6300 gives 126, and 6325 is cut to 126 with
// a warning.
TEST_F(TQRM_SETUP_TEST, CommonRecordConversions) {
    struct CASE {
        const char* what;
        std::function<void(UVF_TQRM_SETUP&)> set;
        std::size_t at;
        std::uint8_t byte;
        bool warns;
    };
    for (const CASE& c : std::vector<CASE>{
             {"poly 0", [](UVF_TQRM_SETUP& s) { s.basicParameter.polyDetectionTime = 0; }, 290, 0, false},
             {"poly 4", [](UVF_TQRM_SETUP& s) { s.basicParameter.polyDetectionTime = 4; }, 290, 1, true},
             {"poly 2549", [](UVF_TQRM_SETUP& s) { s.basicParameter.polyDetectionTime = 2549; }, 290, 254, true},
             {"poly 2550", [](UVF_TQRM_SETUP& s) { s.basicParameter.polyDetectionTime = 2550; }, 290, 0xFF, false},
             {"poly -1", [](UVF_TQRM_SETUP& s) { s.basicParameter.polyDetectionTime = -1; }, 290, 0xFF, false},
             {"threshold -1", [](UVF_TQRM_SETUP& s) { s.noteDifference.legatoHeadLongThreshold = -1; }, 64, 0x7F, false},
             {"threshold 6300", [](UVF_TQRM_SETUP& s) { s.noteDifference.legatoHeadLongThreshold = 6300; }, 64, 126, false},
             {"threshold 6325", [](UVF_TQRM_SETUP& s) { s.noteDifference.legatoHeadLongThreshold = 6325; }, 64, 126, true},
             {"bend 50", [](UVF_TQRM_SETUP& s) { s.specialParameter.bendRatioUpper = 50.0; }, 294, 128, false},
             {"bend 0.1", [](UVF_TQRM_SETUP& s) { s.specialParameter.bendRatioUpper = 0.1; }, 294, 1, false},
             {"bend 150", [](UVF_TQRM_SETUP& s) { s.specialParameter.bendRatioUpper = 150.0; }, 294, 0, true},
             {"bend lower 0", [](UVF_TQRM_SETUP& s) { s.specialParameter.bendRatioLower = 0.0; }, 295, 1, false},
             {"auto velocity below",
              [](UVF_TQRM_SETUP& s) {
                  // Velocity and direction share byte 230. "Below" sets the top bit, so 0x80 with
                  // 64 (0x40) gives 0xC0; the untouched default, velocity 1 and above, gives 0x01.
                  s.articElementSelect.autoSel[0].velocityBelowAbove = false;
                  s.articElementSelect.autoSel[0].velocity = 64;
              },
              230, 0xC0, false},
             {"trigger 120", [](UVF_TQRM_SETUP& s) { s.articElementSelect.swSel[0].noteTrigger = 120; }, 211, 0, false},
             {"trigger 127", [](UVF_TQRM_SETUP& s) { s.articElementSelect.swSel[0].noteTrigger = 127; }, 211, 127, false},
             {"tqrm type 3", [](UVF_TQRM_SETUP& s) { s.tqrmType = 7; }, 0, 0x6B, false},
             {"hold 1st time", [](UVF_TQRM_SETUP& s) { s.njHold.groups[1][0] = 1000; }, 328, 16, true},
             {"mw init and phase",
              [](UVF_TQRM_SETUP& s) {
                  // Both settings are made together because they meet in the single byte 172,
                  // which must come out with all its bits set and without a warning.
                  s.articLfoParameter.initPhase = true;
                  s.articLfoParameter.mwInitValue = 0xFF;
              },
              172, 0xFF, false},
             {"breath flag", [](UVF_TQRM_SETUP& s) { s.basicParameter.useBreathNoiseTqElement = true; }, 291, 4, false},
         }) {
        // The bend ratio is scaled by 256/100: 50 gives 128, and the default 100 gives 256, whose
        // low byte is 0. As 0 is thus taken, 0.1 and 0.0 are raised to 1; 150 ends at 0 with a
        // warning. The type keeps its low two bits: 7 leaves 3, and 0x68 becomes 0x6B.
        SCOPED_TRACE(c.what);
        CAPTURING_MESSENGER caseSink;
        VSF_VOICE_TQRM caseVoice{files};
        caseVoice.CreateVoiceCommon();
        c.set(caseVoice.VsfVoiceCommon().GetData().tqrmSetup);
        const std::vector<std::uint8_t> bytes =
            CommonBytes(caseVoice.VsfVoiceCommon(), Setting(ENDIAN_LITTLE));
        // at() throws when the record is too short, so a wrong size fails the test instead of
        // reading past the end.
        EXPECT_EQ(bytes.at(c.at), c.byte);
        EXPECT_EQ(!caseSink.Messages().empty(), c.warns) << ::testing::PrintToString(caseSink.Texts());
    }
}

// Writes one edited setup for three binary versions. Parameters that a version lacks must come out
// as zero bytes at the same offsets, so the record keeps its 420 bytes and the later fields don't
// move.
TEST_F(TQRM_SETUP_TEST, VersionDependentBytes) {
    UVF_TQRM_SETUP& s = Edited();
    s.basicParameter.useDynamicsForLegato = true;
    s.basicParameter.useMezzoForteTqElement = true;
    s.specialParameter.bendRatioUpper = 50.0;
    s.articDynamicParameter.xfadeDynValueBreathNoiseThreshold = 9;
    // The number has to be set along with the sub-ID: a new entry has number 0, and the place in
    // the record follows the number. Number 2 occupies bytes 212 to 215, so its key-off sub-ID is
    // byte 214.
    s.articElementSelect.swSel[2].number = 2;
    s.articElementSelect.swSel[2].keyOffRsvSubID = 4;
    VOICE_COMMON_TQRM& common = voice.VsfVoiceCommon();

    const auto latest = CommonBytes(common, Setting(ENDIAN_LITTLE));
    EXPECT_EQ(latest[13], 0x02);
    EXPECT_EQ(latest[82], 9);
    EXPECT_EQ(latest[291], 1);
    EXPECT_EQ(latest[294], 128);
    EXPECT_EQ(latest[214], 4);

    // Version 1.2.4 zeroes the later additions, such as the bend ratio that was 128 above, but
    // keeps byte 214, since the switch entry with number 2 is older than they are.
    const auto older = CommonBytes(common, Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION::Version1_2_4()));
    EXPECT_EQ(older[13], 0);
    EXPECT_EQ(older[82], 0);
    EXPECT_EQ(older[291], 0);
    EXPECT_EQ(older[294], 0);
    EXPECT_EQ(older[214], 4);

    const auto oldest = CommonBytes(common, Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION(0, 99, 0)));
    // In version 0.99 the place of number 2 doesn't exist yet. Its four bytes are plain zeros, not
    // the 0xFF that marks an unused place in later versions.
    for (std::size_t at = 212; at < 216; ++at) {
        EXPECT_EQ(oldest[at], 0) << at;
    }
}

// The record is ordered by number and not by storage or document order, and the places don't
// follow the numbers in sequence: number 0 goes to byte 208 and number 2 to byte 212. The third
// place at 216, which number 1 would take, is unused here and so starts with 0xFF.
TEST_F(TQRM_SETUP_TEST, EntriesArePlacedByTheirNumber) {
    VOICE_COMMON_TQRM common;
    ASSERT_TRUE(LoadSetup(common, "<articElementSelect>"
                                  "<swSel number=\"2\"><firstKeyOnRsvSubID>5</firstKeyOnRsvSubID></swSel>"
                                  "<swSel number=\"0\"><firstKeyOnRsvSubID>6</firstKeyOnRsvSubID></swSel>"
                                  "</articElementSelect>"));
    const auto bytes = CommonBytes(common, Setting(ENDIAN_LITTLE));
    EXPECT_EQ(bytes[208], 6);
    EXPECT_EQ(bytes[212], 5);
    EXPECT_EQ(bytes[216], 0xFF);
    EXPECT_EQ(bytes[219], 0);
}

}  // namespace
}  // namespace VSF::TEST::tqrm_setup_test

namespace VSF::TEST::tqrm_setup_test {
namespace {

// IsConvertible must say no where writing for that version would lose a setting. The four flags of
// a case run from 0.99 to 1.2.5. Additions of UVF 1.13 need 1.2.5, while a switch entry with
// number 2 needs 0.100 as soon as it carries something.
TEST_F(TQRM_SETUP_TEST, ConvertibilityByBinaryVersion) {
    const UVF_BINARY_VERSION v0_99(0, 99, 0);
    const UVF_BINARY_VERSION& v0_100 = UVF_BINARY_VERSION::Version0_100_0();
    const UVF_BINARY_VERSION& v1_2_4 = UVF_BINARY_VERSION::Version1_2_4();
    const UVF_BINARY_VERSION& v1_2_5 = UVF_BINARY_VERSION::Version1_2_5();
    struct CASE {
        const char* what;
        std::function<void(UVF_TQRM_SETUP&)> set;
        bool at0_99, at0_100, at1_2_4, at1_2_5;
    };
    // Makes a setter that leaves exactly one switch entry in use. The inner lambda captures by
    // copy because it outlives the call whose parameters it needs.
    const auto third = [](int position, int number, std::uint8_t subId, int trigger) {
        return [=](UVF_TQRM_SETUP& s) {
            auto& entry = s.articElementSelect.swSel[static_cast<std::size_t>(position)];
            // All three entries are marked as unused first, the chosen one included, so its number
            // has to be assigned after this loop. Otherwise the remaining default entries would
            // still take part.
            for (auto& other : s.articElementSelect.swSel) {
                other.number = -1;
            }
            entry.number = number;
            entry.legatoKeyOnRsvSubID = subId;
            entry.noteTrigger = trigger;
        };
    };
    // What counts is the entry's number, not its position: number 2 stored at position 0 is
    // refused for 0.99, while number 1 at position 2 is accepted. Sub-ID 0xFF, or sub-ID 0 with
    // trigger 120, loses nothing and stays convertible; sub-ID 5 or trigger 121 doesn't.
    for (const CASE& c : std::vector<CASE>{
             {"default", [](UVF_TQRM_SETUP&) {}, true, true, true, true},
             {"a 1.13 flag", [](UVF_TQRM_SETUP& s) { s.basicParameter.noTQ = true; s.basicParameter.useMezzoPianoTqElement = true; },
              false, false, false, true},
             {"a bend ratio", [](UVF_TQRM_SETUP& s) { s.specialParameter.bendRatioLower = 99.0; },
              false, false, false, true},
             {"a crossfade threshold",
              [](UVF_TQRM_SETUP& s) { s.articDynamicParameter.xfadeDynValueMezzoForteThreshold = 3; },
              false, false, false, true},
             {"number 2 at position 2, sub-ID 5", third(2, 2, 5, 0), false, true, true, true},
             {"number 2 at position 2, sub-ID 0xFF", third(2, 2, 0xFF, 0), true, true, true, true},
             {"number 2 at position 2, trigger 121", third(2, 2, 0, 121), false, true, true, true},
             {"number 2 at position 2, trigger 120", third(2, 2, 0, 120), true, true, true, true},
             // Placed by its number, the entry stored first would be dropped at 0.99.
             {"number 2 at position 0, sub-ID 5", third(0, 2, 5, 0), false, true, true, true},
             {"number 1 at position 2, sub-ID 5", third(2, 1, 5, 0), true, true, true, true},
         }) {
        SCOPED_TRACE(c.what);
        VSF_VOICE_TQRM caseVoice{files};
        caseVoice.CreateVoiceCommon();
        c.set(caseVoice.VsfVoiceCommon().GetData().tqrmSetup);
        const VOICE_COMMON_TQRM& common = caseVoice.VsfVoiceCommon();
        EXPECT_EQ(common.IsConvertible(v0_99), c.at0_99);
        EXPECT_EQ(common.IsConvertible(v0_100), c.at0_100);
        EXPECT_EQ(common.IsConvertible(v1_2_4), c.at1_2_4);
        EXPECT_EQ(common.IsConvertible(v1_2_5), c.at1_2_5);
    }
}

// Loads into the fixture voice's own common, so that the same data can be written as a record and
// as a document. As the bytes are placed by number, a reload that lost or swapped the numbers
// would change the record.
TEST_F(TQRM_SETUP_TEST, LoadSaveReloadKeepsTheRecordBytes) {
    VOICE_COMMON_TQRM& common = voice.VsfVoiceCommon();
    ASSERT_TRUE(LoadSetup(common, "<articElementSelect>"
                                  "<swSel number=\"2\"><firstKeyOnRsvSubID>5</firstKeyOnRsvSubID></swSel>"
                                  "<swSel number=\"0\"><firstKeyOnRsvSubID>6</firstKeyOnRsvSubID></swSel>"
                                  "</articElementSelect>"));
    const auto before = CommonBytes(common, Setting(ENDIAN_LITTLE));
    const std::unique_ptr<VSF_VOICE> read = ReadVoice(WrittenVoice(voice), files);
    auto* typed = dynamic_cast<VSF_VOICE_TQRM*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(CommonBytes(typed->VsfVoiceCommon(), Setting(ENDIAN_LITTLE)), before);
    // The third entry was unused before saving and wasn't written. It must come back as unused and
    // not as an extra entry with number 0.
    EXPECT_EQ(typed->VsfVoiceCommon().GetData().tqrmSetup.articElementSelect.swSel[2].number, -1);
}

}  // namespace
}  // namespace VSF::TEST::tqrm_setup_test

namespace VSF::TEST::tqrm_setup_test {
namespace {

// The element count sits in bytes 10 and 11. Up to binary version 1.0.0 it may not exceed 255;
// version 1.1.0 takes 256, which is 0x0100 and so shows as 1, 0 in big-endian and 0, 1 in
// little-endian order.
TEST_F(TQRM_SETUP_TEST, ElementCountByBinaryVersion) {
    VOICE_COMMON_TQRM& common = voice.VsfVoiceCommon();
    for (int n = 0; n < 255; ++n) {
        common.CreateVoiceElement(n);
    }
    ASSERT_EQ(common.OutputElementCount(), 255u);
    const auto before = CommonBytes(common, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0()));
    EXPECT_EQ(before[10], 0);
    EXPECT_EQ(before[11], 255);

    // The numbers 0 to 254 are taken, so this is the 256th element, the first count that needs
    // both bytes.
    common.CreateVoiceElement(255);
    const auto big = CommonBytes(common, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_1_0()));
    EXPECT_EQ(big[10], 1);
    EXPECT_EQ(big[11], 0);
    const auto little = CommonBytes(common, Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION::Version1_1_0()));
    EXPECT_EQ(little[10], 0);
    EXPECT_EQ(little[11], 1);

    // Uses its own stream instead of CommonBytes, so that the state after the exception can be
    // looked at: the count is checked before a byte is written, and the stream stays empty.
    std::ostringstream stream;
    EXPECT_ANY_THROW(common.MakeBinOfVoiceCommon(stream, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0())));
    EXPECT_TRUE(stream.str().empty());
    EXPECT_EQ(sink.Texts().back(), "VSF::VOICE_COMMON::Voice Element Count is greater than 255.");
}

}  // namespace
}  // namespace VSF::TEST::tqrm_setup_test

namespace VSF::TEST::tqrm_setup_test {
namespace {

// The tables are set in the reverse of their record order, so the expected list shows that
// collecting follows the record: byte 124 before byte 400. Tables left at their defaults are not
// listed.
TEST_F(TQRM_SETUP_TEST, SetupTablesAreCollectedAndReferenced) {
    UVF_TQRM_SETUP& s = Edited();
    s.specialParameter.noteSourceTable.tableType = UVF_TABLE::DATA_TYPE;
    s.specialParameter.noteSourceTable.romTableNumber = 5;
    s.articDynamicParameter.dynToVolumeTable.tableType = UVF_TABLE::DATA_TYPE;
    s.articDynamicParameter.dynToVolumeTable.romTableNumber = 0x123;
    VOICE_COMMON_TQRM& common = voice.VsfVoiceCommon();
    TABLE_LIST tables;
    common.AddTablesTo(tables, Setting(ENDIAN_LITTLE));
    // The list holds pointers, so this compares addresses: the entries must be the tables inside
    // the setup itself and not copies. They are valid as long as the voice's common is.
    EXPECT_EQ(tables, (TABLE_LIST{&s.articDynamicParameter.dynToVolumeTable,
                                  &s.specialParameter.noteSourceTable}));
    const auto little = CommonBytes(common, Setting(ENDIAN_LITTLE));
    EXPECT_EQ(little[400], 5);
    EXPECT_EQ(little[401], 0);
    const auto big = CommonBytes(common, Setting(ENDIAN_BIG));
    // The number 0x123 needs both bytes of the reference, which makes the byte order visible: 0x01
    // comes first in the big-endian record.
    EXPECT_EQ(big[124], 0x01);
    EXPECT_EQ(big[125], 0x23);
}

}  // namespace
}  // namespace VSF::TEST::tqrm_setup_test
