// The TQRM setup of the voice common: UVF round trips, the writer's order, the indexed entries
// and their numbers, count limits, the old spelling, guarded reads and the 1.13 parameters.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/tqrm/tqrm_voice.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/voice_documents.h"

namespace VSF::TEST {
namespace {

class TQRM_SETUP_TEST : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVoiceTypes();
        voice.CreateVoiceCommon();
    }

    UVF_TQRM_SETUP& Edited() { return voice.VsfVoiceCommon().GetData().tqrmSetup; }

    // Loads a "voiceCommon" holding `setup` (the children of "tqrmSetup") into a fresh common.
    bool LoadSetup(VOICE_COMMON_TQRM& common, const std::string& setup) {
        return LoadFrom(common, "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_TQRM\"><tqrmSetup>" +
                                    setup + "</tqrmSetup></voiceCommon>");
    }

    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_TQRM voice{files};
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::size_t Position(const std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    return at;
}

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
    s.articElementSelect.autoSel[7].velocityBelowAbove = false;
    s.specialParameter.bendRatioLower = 50.0;
    s.specialParameter.lfoExtTqPitchOffset = -3;
    s.extReleaseExtend[3].extendTime = 190;
    s.njHold.groups[3][23] = 160;
    voice.VsfVoiceCommon().GetData().sustainMode = static_cast<UVF_SUS_MODE>(2);
    voice.VsfVoiceCommon().GetData().portamentoFingered = false;

    const std::string text = WrittenVoice(voice);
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
        EXPECT_TRUE(Contains(text, part)) << part;
    }
    // The writer's order, which is not the record order.
    EXPECT_LT(Position(text, "<lfoBasicPatternModeSelect>"), Position(text, "<lfoSpecialPatternPrmA>"));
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
    EXPECT_LT(Position(text, "<extReleaseExtend number=\"3\">"), Position(text, "<njHold>"));

    const std::unique_ptr<VSF_VOICE> read = ReadVoice(text, files);
    auto* typed = dynamic_cast<VSF_VOICE_TQRM*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(typed->VsfVoiceCommon().GetData() == voice.VsfVoiceCommon().GetData());
    EXPECT_EQ(WrittenVoice(*typed), text);
    EXPECT_TRUE(sink.Texts().empty());

    // Every sub-record takes part in equality.
    UVF_VOICE_COMMON_TQRM changed = voice.VsfVoiceCommon().GetData();
    changed.tqrmSetup.njHold.groups[0][0] = 1;
    EXPECT_FALSE(changed == voice.VsfVoiceCommon().GetData());
    changed = voice.VsfVoiceCommon().GetData();
    changed.tqrmSetup.articLfoParameter.catEffectSens = 1;
    EXPECT_FALSE(changed == voice.VsfVoiceCommon().GetData());
}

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
    for (std::size_t i = 1; i < 8; ++i) {
        EXPECT_EQ(s.articElementSelect.autoSel[i].number, -1) << i;
    }
    EXPECT_EQ(s.extReleaseExtend[0].number, 1);
    EXPECT_EQ(s.extReleaseExtend[1].number, -1);
    EXPECT_EQ(s.extReleaseExtend[3].number, -1);

    // Written with their own numbers; unused entries are not written.
    {
        VSF_VOICE_TQRM holder{files};
        holder.CreateVoiceCommon();
        holder.VsfVoiceCommon().GetData() = common.GetData();
        const std::string text = WrittenVoice(holder);
        EXPECT_TRUE(Contains(text, "<swSel number=\"2\">")) << text;
        EXPECT_TRUE(Contains(text, "<swSel number=\"0\">")) << text;
        EXPECT_FALSE(Contains(text, "<swSel number=\"1\">")) << text;
        EXPECT_FALSE(Contains(text, "<autoSel number=\"0\">")) << text;
        EXPECT_TRUE(Contains(text, "<extReleaseExtend number=\"1\">")) << text;
        const std::unique_ptr<VSF_VOICE> read = ReadVoice(text, files);
        auto* typed = dynamic_cast<VSF_VOICE_TQRM*>(read.get());
        ASSERT_NE(typed, nullptr);
        const UVF_TQRM_SETUP& again = typed->VsfVoiceCommon().GetData().tqrmSetup;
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

TEST_F(TQRM_SETUP_TEST, WithoutASetupEveryEntryKeepsNumberZero) {
    VOICE_COMMON_TQRM common;
    ASSERT_TRUE(LoadFrom(common, "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_TQRM\"/>"));
    for (const UVF_EXT_RELEASE_EXTEND& entry : common.GetData().tqrmSetup.extReleaseExtend) {
        EXPECT_EQ(entry.number, 0);
    }
}

TEST_F(TQRM_SETUP_TEST, TooManyEntriesEndTheRead) {
    struct CASE {
        std::string setup;
        const char* text;
    };
    const std::string sw = "<swSel number=\"0\"/>";
    const std::string au = "<autoSel number=\"0\"/>";
    const std::string ext = "<extReleaseExtend number=\"0\"/>";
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
        ASSERT_FALSE(caseSink.Messages().empty());
        EXPECT_EQ(caseSink.Texts()[0], c.text);
        EXPECT_EQ(caseSink.Messages()[0].level, VMSG_ERROR);
        EXPECT_EQ(caseSink.Messages()[0].code, MSGCODE::VOICE_COMMON);
    }
}

TEST_F(TQRM_SETUP_TEST, AMissingNumberThrowsItsErrorCode) {
    for (const char* setup : {"<articElementSelect><swSel/></articElementSelect>",
                              "<articElementSelect><autoSel number=\"\"/></articElementSelect>",
                              "<extReleaseExtend/>"}) {
        SCOPED_TRACE(setup);
        VOICE_COMMON_TQRM common;
        try {
            LoadSetup(common, setup);
            ADD_FAILURE() << "no error";
        } catch (ERRCODE error) {
            EXPECT_EQ(static_cast<std::uint32_t>(error) & 0xF000u, 0x3000u);
        }
    }
}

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
    special.bendRatioUpper = 100.0000005;
    EXPECT_FALSE(special.HasModifiedAddedParameters(v113));
    special.bendRatioUpper = 100.01;
    EXPECT_TRUE(special.HasModifiedAddedParameters(v113));

    // Another version is a caller's fault: answered false and logged, not a stop.
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_FALSE(basic.HasModifiedAddedParameters(UVF_VERSION(1, 12)));
    EXPECT_EQ(sink.Messages().size(), 1u);
}

}  // namespace
}  // namespace VSF::TEST
