// The EKB legacy voice type: its golden records in both byte orders, the records it shares
// with EKB normal byte for byte, its LFO (clamps, version rules, the TGX1 notice), its common
// with the "gs" flag, and whole-voice UVF round trips through the factory.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <typeindex>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_legacy/ekb_legacy.h"
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"

namespace VSF::TEST::ekb_legacy_test {
namespace {

using LFO = LFO_BLOCK_EKB_LEGACY;

// ---- Golden default records -------------------------------------------------------------------

struct GOLDEN_CASE {
    const char* name;
    // Creates and writes the block in one call, which hides the block's type so that one table can
    // hold all of them.
    std::function<std::vector<unsigned char>(const UVF_BINARY_SETTING&)> write;
    std::string bigEndian;
    std::string littleEndian;
};

// Wraps a block type in a function that writes its default record. The block is made inside the
// returned function, so each call starts from fresh defaults and the second byte order cannot see
// anything left by the first.
template <class Block>
std::function<std::vector<unsigned char>(const UVF_BINARY_SETTING&)> Default()
{
    return [](const UVF_BINARY_SETTING& setting) {
        Block block;
        return BinOf(block, setting);
    };
}

class EKB_LEGACY_DEFAULT_RECORD : public ::testing::TestWithParam<GOLDEN_CASE> {};

TEST_P(EKB_LEGACY_DEFAULT_RECORD, MatchesTheGoldenBytesInBothByteOrders)
{
    // Declared ahead of the writes so that messages raised by them are captured.
    CAPTURING_MESSENGER sink;
    EXPECT_EQ(GetParam().write(Setting(ENDIAN_BIG)), HexBytes(GetParam().bigEndian));
    EXPECT_EQ(GetParam().write(Setting(ENDIAN_LITTLE)), HexBytes(GetParam().littleEndian));
}

// In the LFO row, 41 is the key sync bit 0x40 plus code 1 for TRI. The word at offset 8 is 0xE000,
// three EG flags over a delay of 0, and is the one place where the two orders differ. F7 holds the
// three scaling flags in its low bits. The other rows read alike in both orders.
INSTANTIATE_TEST_SUITE_P(
    Blocks, EKB_LEGACY_DEFAULT_RECORD,
    ::testing::Values(
        GOLDEN_CASE{"lfo", Default<LFO>(), "41 00 00 00 00 00 00 00 E0 00 00 00 FF FF F7 00",
                    "41 00 00 00 00 00 00 00 00 E0 00 00 FF FF F7 00"},
        GOLDEN_CASE{"trigger", Default<TRIGGER_BLOCK_EKB_LEGACY>(), "00 00 00 00 01 F0 FF FF", "00 00 00 00 01 F0 FF FF"},
        GOLDEN_CASE{"pan", Default<PAN_BLOCK_EKB_LEGACY>(), "40 F0 FF FF", "40 F0 FF FF"},
        GOLDEN_CASE{"oscillator", Default<OSCILLATOR_BLOCK_EKB_LEGACY>(), "00 00 00 00", "00 00 00 00"},
        GOLDEN_CASE{"amplitude", Default<AMPLITUDE_BLOCK_EKB_LEGACY>(),
                    "00 80 80 80 80 80 80 00 00 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                    "00 80 80 80 80 80 80 00 00 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The same bytes as EKB normal -------------------------------------------------------------

struct SHARED_CASE {
    const char* name;
    // Takes no arguments, because the pair of block types to compare is already bound inside it.
    std::function<void()> check;
};

class SHARED_LAYOUT : public ::testing::TestWithParam<SHARED_CASE> {};

TEST_P(SHARED_LAYOUT, WritesWhatEkbNormalWrites)
{
    CAPTURING_MESSENGER sink;
    GetParam().check();
}

// The legacy record and the normal record filled alike write the same bytes.
template <class Legacy, class Normal, class Fields>
std::function<void()> Same(std::function<void(Fields&)> fill)
{
    // Captures the fill function by copy, since the returned function runs long after the
    // parameter is gone.
    return [fill] {
        Legacy legacy;
        Normal normal;
        // Both records convert to the same Fields base, so one function fills them with identical
        // values.
        fill(legacy.GetData());
        fill(normal.GetData());
        // Covers both byte orders, several binary versions and different target types, because the
        // layout may depend on each of these settings.
        for (const auto& setting :
             {Setting(ENDIAN_BIG), Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION::Version1_2_2()),
              Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_2_3(), BIN_TYPE_TGQ3),
              Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION::LatestVersion(), BIN_TYPE_SOFT_SYNTH)}) {
            const auto bytes = BinOf(legacy, setting);
            // Two empty results would compare equal, so the test first makes sure that something
            // was written.
            EXPECT_FALSE(bytes.empty());
            EXPECT_EQ(bytes, BinOf(normal, setting));
        }
    };
}

// No bytes are spelled out here: the normal type is the reference. A change that alters both types
// alike therefore passes this test, and for pitch and filter, which have no golden row above,
// nothing in this table would show it.
INSTANTIATE_TEST_SUITE_P(
    Blocks, SHARED_LAYOUT,
    ::testing::Values(
        SHARED_CASE{"pitch", Same<PITCH_BLOCK_EKB_LEGACY, PITCH_BLOCK_EKB_NORMAL, EKB_PITCH_FIELDS>([](auto& r) {
                        r.tuneCoarse = -70;
                        r.pitchScalingCenterNote = 200;
                        r.pegInitialLevel = -2.0;
                        r.velToRateSens = -50;
                    })},
        SHARED_CASE{"filter", Same<FILTER_BLOCK_EKB_LEGACY, FILTER_BLOCK_EKB_NORMAL, EKB_FILTER_FIELDS>([](auto& r) {
                        r.dcfFilterType = FILTER_TYPE_LPF24D_QS4;
                        r.dcf2FilterType = FILTER_TYPE_HPF;
                        r.dcfOutputLevel = -80.0;
                        r.dcf2OutputLevel = 30.0;
                        r.EGDepth = 77;
                    })},
        SHARED_CASE{"amplitude",
                    Same<AMPLITUDE_BLOCK_EKB_LEGACY, AMPLITUDE_BLOCK_EKB_NORMAL, EKB_AMPLITUDE_FIELDS>([](auto& r) {
                        r.volume = -96.0;
                        r.attackRate = 0.5;
                        r.touchCurveTable.sens = 30;
                    })}),
    [](const auto& info) { return std::string(info.param.name); });

// Equality looks at the record class as well as the values: two default records of different types
// differ, while two fresh legacy records are equal.
TEST(RECORDS, LegacyAndNormalRecordsNeverCompareEqual)
{
    UVF_PITCH_BLOCK_EKB_LEGACY legacy;
    UVF_PITCH_BLOCK_EKB_NORMAL normal;
    EXPECT_FALSE(legacy == normal);
    EXPECT_TRUE(legacy == UVF_PITCH_BLOCK_EKB_LEGACY());
    EXPECT_FALSE(UVF_FILTER_BLOCK_EKB_LEGACY() == UVF_FILTER_BLOCK_EKB_NORMAL());
}

// ---- LFO --------------------------------------------------------------------------------------

struct LFO_CASE {
    const char* name;
    std::function<void(UVF_LFO_BLOCK_EKB_LEGACY&)> set;
    // Position in the 16-byte record where the expected bytes begin; their number is taken from
    // the length of the hex text.
    std::size_t offset;
    std::string bytes;
    // The exact message expected, or empty when the write must stay silent.
    std::string notice;
};

class LFO_FIELD : public ::testing::TestWithParam<LFO_CASE> {};

// Changes one field of a default block and compares just the bytes that field lands in. Big endian
// is used so that two-byte values read in the table as they are usually written.
TEST_P(LFO_FIELD, ConvertsOneField)
{
    CAPTURING_MESSENGER sink;
    LFO block;
    GetParam().set(block.GetData());
    const auto bytes = BinOf(block, Setting(ENDIAN_BIG));
    const auto expected = HexBytes(GetParam().bytes);
    // Has to stop the test on failure, because the iterators below would run past the end of a
    // shorter record.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + static_cast<std::ptrdiff_t>(GetParam().offset),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(GetParam().offset + expected.size())),
              expected);
    if (GetParam().notice.empty()) {
        EXPECT_TRUE(sink.Texts().empty());
    } else {
        // Comparing the whole list also proves that there was one message and no more.
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{GetParam().notice});
    }
}

// Phases are written in steps of ten degrees after wrapping: -10 becomes 350 and then 35 (0x23),
// 370 becomes 10 and then 1, and 5 rounds up to 1. A pitch depth of 3000 is cut to 2400 (0x0960)
// with a message, whereas a filter depth of 19200 (0x4B00) sits exactly on its limit and gives
// none.
INSTANTIATE_TEST_SUITE_P(
    Fields, LFO_FIELD,
    ::testing::Values(LFO_CASE{"phaseMinus10", [](auto& r) { r.initialPhase = -10; }, 2, "23", ""},
                      LFO_CASE{"phase370", [](auto& r) { r.initialPhase = 370; }, 2, "01", ""},
                      LFO_CASE{"phase5", [](auto& r) { r.initialPhase = 5; }, 2, "01", ""},
                      LFO_CASE{"frequency1.5", [](auto& r) { r.frequency = 1.5; }, 1, "30", ""},
                      LFO_CASE{"frequency1.485", [](auto& r) { r.frequency = 1.485; }, 1, "30", ""},
                      LFO_CASE{"frequency2", [](auto& r) { r.frequency = 2.0; }, 1, "40", ""},
                      LFO_CASE{"frequency20", [](auto& r) { r.frequency = 20.0; }, 1, "5D", ""},
                      LFO_CASE{"ampDepthPositive", [](auto& r) { r.ampModulationDepth = 6.0; }, 3, "00",
                               "ampModulationDepth: Rounded to the range. (0..255)"},
                      LFO_CASE{"pitchDepth", [](auto& r) { r.pitchModulationDepth = 3000.0; }, 4, "09 60",
                               "pitchModulationDepth: Rounded to the range. (0..2400)"},
                      LFO_CASE{"filterDepth", [](auto& r) { r.filterModulationDepth = 19200.0; }, 6, "4B 00", ""},
                      LFO_CASE{"delayWithFlags",
                               [](auto& r) {
                                   // Cut to 2000, which is 0x07D0.
                                   r.delayTime = 30000;
                                   // Leaves the pitch and filter flags, 0x8000 | 0x2000, so the
                                   // word becomes 0xA7D0. This shows that clamping the delay does
                                   // not disturb the flags beside it.
                                   r.ampEGEnable = false;
                               },
                               8, "A7 D0", "delayTime: Rounded to the range. (0..2000)"},
                      LFO_CASE{"sampleWave", [](auto& r) { r.waveType = LFO_WAVE_SAMPLE_WAVE; }, 0, "49", ""},
                      LFO_CASE{"unknownWave", [](auto& r) { r.waveType = static_cast<UVF_LFO_WAVE_TYPE>(-1); }, 0,
                               "41", ""},
                      LFO_CASE{"scalingAndInvert",
                               [](auto& r) {
                                   // Clears bit 1 of the scaling flags, so the low part of byte 14
                                   // goes from 7 to 5 and F7 becomes F5.
                                   r.ampScalingEnable = false;
                                   // Sets bit 7 of the last byte; the filter flag below adds bit
                                   // 5, which together make A0.
                                   r.pitchInvert = true;
                                   r.filterInvert = true;
                               },
                               14, "F5 A0", ""}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so
        // "frequency1.5" has to become "frequency1_5".
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == '.') {
                c = '_';
            }
        }
        return name;
    });

struct TGX1_CASE {
    UVF_LFO_WAVE_TYPE wave;
    // The wave code alone, without the key sync bit that shares its byte.
    int code;
    bool notice;
};

class LFO_ON_TGX1 : public ::testing::TestWithParam<TGX1_CASE> {};

// Writes one wave for the TGX1 target and checks two things apart from each other: the code in the
// record and whether a notice was raised.
TEST_P(LFO_ON_TGX1, ReportsWavesTheChipLacksAndWritesThemAnyway)
{
    CAPTURING_MESSENGER sink;
    LFO block;
    block.GetData().waveType = GetParam().wave;
    const auto bytes = BinOf(block, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::LatestVersion(), BIN_TYPE_TGX1));
    // The mask drops the key sync bit, which is on by default: SINE gives 0x44 and leaves 4.
    EXPECT_EQ(bytes.at(0) & 0x3F, GetParam().code);
    if (GetParam().notice) {
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"waveType: Unsupported type with TGX1. (treated as SAW)"});
        EXPECT_EQ(sink.Messages()[0].level, VMSG_NOTICE);
        EXPECT_EQ(sink.Messages()[0].code, MSGCODE::LFO_BLOCK);
    } else {
        EXPECT_TRUE(sink.Texts().empty());
    }
}

// The value -1 is written with code 1, the same as TRI, yet it is reported and TRI is not, so the
// notice depends on the wave in the record and not on the code written. No name function is given,
// so these cases are simply numbered.
INSTANTIATE_TEST_SUITE_P(Waves, LFO_ON_TGX1,
                         ::testing::Values(TGX1_CASE{LFO_WAVE_SINE, 4, true}, TGX1_CASE{LFO_WAVE_TRI, 1, false},
                                           TGX1_CASE{LFO_WAVE_SAW, 0, false},
                                           TGX1_CASE{static_cast<UVF_LFO_WAVE_TYPE>(-1), 1, true}));

struct LFO_READ_CASE {
    const char* name;
    // Child elements as text; the test puts them inside an lfoBlock element.
    const char* children;
    UVF_VERSION version;
    // Both this and the wave are checked in every row, so the one that the children do not mention
    // must still hold its default, 0.0 or TRI.
    double ampModulationDepth;
    UVF_LFO_WAVE_TYPE wave;
};

class LFO_READ : public ::testing::TestWithParam<LFO_READ_CASE> {};

TEST_P(LFO_READ, ReadsByTheDocumentsVersion)
{
    LFO block;
    ASSERT_TRUE(LoadFrom(block, std::string("<lfoBlock>") + GetParam().children + "</lfoBlock>", GetParam().version));
    EXPECT_EQ(block.GetData().ampModulationDepth, GetParam().ampModulationDepth);
    EXPECT_EQ(block.GetData().waveType, GetParam().wave);
}

// The sign of the depth turns between versions 1.1 and 1.13, and 13 counts as a later minor number
// than 1. Wave names with "(TGQ1)" are read both from a 1.1 and from a 1.13 document.
INSTANTIATE_TEST_SUITE_P(
    Documents, LFO_READ,
    ::testing::Values(
        LFO_READ_CASE{"depthOf1_1", "<ampModulationDepth>6</ampModulationDepth>", UVF_VERSION{1, 1}, -6.0, LFO_WAVE_TRI},
        LFO_READ_CASE{"depthOf1_13", "<ampModulationDepth>6</ampModulationDepth>", UVF_VERSION{1, 13}, 6.0,
                      LFO_WAVE_TRI},
        LFO_READ_CASE{"oldNameOf1_1", "<waveType>RND(TGQ1)</waveType>", UVF_VERSION{1, 1}, 0.0, LFO_WAVE_RND_QS7},
        LFO_READ_CASE{"oldNameOf1_13", "<waveType>SAW(TGQ1)</waveType>", UVF_VERSION{1, 13}, 0.0, LFO_WAVE_SAW},
        LFO_READ_CASE{"currentName", "<waveType>SINE</waveType>", UVF_VERSION{1, 13}, 0.0, LFO_WAVE_SINE}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one value from text to bytes: 6 in a 1.1 document is read as -6 and written as code 16.
// Without the change of sign it would be clamped to 0, as in the ampDepthPositive row above.
TEST(LFO_READ, OldDepthWritesAsAttenuation)
{
    CAPTURING_MESSENGER sink;
    LFO block;
    ASSERT_TRUE(LoadFrom(block, "<lfoBlock><ampModulationDepth>6</ampModulationDepth></lfoBlock>", UVF_VERSION{1, 1}));
    EXPECT_EQ(BinOf(block, Setting(ENDIAN_BIG)).at(3), 16);
}

// Text that is not a number ends the load with an exception, and the message logged before it
// names the child at fault under the code of the LFO block.
TEST(LFO_READ, ABadNumberNamesTheChild)
{
    CAPTURING_MESSENGER sink;
    LFO block;
    EXPECT_THROW(LoadFrom(block, "<lfoBlock><initialPhase>x</initialPhase></lfoBlock>"), std::invalid_argument);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"initialPhase: Invalid value."});
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::LFO_BLOCK);
}

// Writes blocks as text and reads them back, using values unlike the defaults, since a field lost
// on the way would otherwise go unnoticed. It also checks the legacy type names in the text.
TEST(UVF_ROUND_TRIP, LegacyBlocksReadBackEqual)
{
    LFO lfo;
    lfo.GetData().waveType = LFO_WAVE_RND_QS7;
    lfo.GetData().frequency = 3.25;
    lfo.GetData().ampModulationDepth = -9.0;
    lfo.GetData().modulationDepthScalingTable.tableType = UVF_TABLE::DATA_TYPE;
    lfo.GetData().modulationDepthScalingTable.sens = 25;
    const std::string text = UvfTextOf(lfo);
    EXPECT_NE(text.find("xsi:type=\"uvf:LFO_BLOCK_EKB_LEGACY\""), std::string::npos);
    // The wave is written under the name "RND(QS7)", although "RND(TGQ1)" in an old document is
    // read as the same wave.
    EXPECT_NE(text.find("<waveType>RND(QS7)</waveType>"), std::string::npos);
    LFO read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == lfo.GetData());

    AMPLITUDE_BLOCK_EKB_LEGACY amplitude;
    const std::string amplitudeText = UvfTextOf(amplitude);
    EXPECT_EQ(amplitudeText.find("initialHoldTime"), std::string::npos);
    EXPECT_NE(amplitudeText.find("uvf:AMPLITUDE_BLOCK_EKB_LEGACY"), std::string::npos);
    // The child this type lacks comes before the volume on purpose: skipping it must not keep the
    // later child from being read.
    AMPLITUDE_BLOCK_EKB_LEGACY skipped;
    ASSERT_TRUE(LoadFrom(skipped, "<amplitudeBlock><initialHoldTime>40</initialHoldTime><volume>-3</volume>"
                                  "</amplitudeBlock>"));
    EXPECT_EQ(skipped.GetData().initialHoldTime, 0) << "no such child in this type";
    EXPECT_EQ(skipped.GetData().volume, -3.0);

    PITCH_BLOCK_EKB_LEGACY pitch;
    pitch.GetData().EGRateScalingCenterNote = 30;
    PITCH_BLOCK_EKB_LEGACY pitchRead;
    ASSERT_TRUE(LoadFrom(pitchRead, UvfTextOf(pitch)));
    EXPECT_TRUE(pitchRead.GetData() == pitch.GetData());
    EXPECT_NE(UvfTextOf(pitch).find("uvf:PITCH_BLOCK_EKB_LEGACY"), std::string::npos);
}

// ---- Voice ------------------------------------------------------------------------------------

class EKB_LEGACY_VOICE : public ::testing::Test {
protected:
    // Runs before each test. Registration comes first because Reload goes through the factory, and
    // it is repeated for each test, so it has to bear being called again.
    void SetUp() override
    {
        RegisterVoiceTypes();
        // Common() returns a reference to the object created here, so this has to happen before
        // its first use.
        voice.CreateVoiceCommon();
    }

    VOICE_COMMON_EKB_LEGACY& Common() { return voice.VsfVoiceCommon(); }

    // Writes the common and returns its bytes, checking on the way that the reported size is 12.
    // EXPECT is used because the ASSERT macros cannot return from a function that has a result.
    std::vector<unsigned char> CommonRecord(const UVF_BINARY_SETTING& setting)
    {
        std::ostringstream stream;
        EXPECT_EQ(Common().MakeBinOfVoiceCommon(stream, setting), 12u);
        return BytesOf(stream.str());
    }

    // Loads the text as the factory would load a document and hands the new voice to the caller.
    // The last argument turns off additional version conversion, yet the type's own update steps
    // still apply, as the test with the 1.1 document shows.
    std::unique_ptr<VSF_VOICE> Reload(const std::string& text)
    {
        std::istringstream stream(text);
        return FACTORY::CreateVoice(stream, files, "", FACTORY::WithoutAdditionalUVFVersionConversion);
    }

    CAPTURING_MESSENGER sink;
    // Has to stay above the voice, which is built from it: members are constructed in the order of
    // declaration and destroyed in reverse.
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_EKB_LEGACY voice{files};
};

TEST_F(EKB_LEGACY_VOICE, CommonRecordCarriesTheGsFlag)
{
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_BIG)), HexBytes("08 00 00 00 00 00 FF FF 00 00 00 00"));
    Common().GetData().gs = true;
    Common().GetData().sustainMode = SUS_MODE_NOTE_OFF_PENDED;
    Common().GetData().portamentoFingered = false;
    Common().GetData().insertionInputVolume = 6.0;
    Common().GetData().insertionOutputVolume = -60.0;
    Common().CreateVoiceElement(0);
    EXPECT_EQ(CommonRecord(Setting(ENDIAN_LITTLE)), HexBytes("09 00 31 00 F0 7F FF FF 00 00 01 00"));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"insertionOutputVolume: Rounded to the range. (-127..127)"});
    EXPECT_EQ(voice.VoiceType(), VOICE_TYPE_EKB_LEGACY);
}

// The returned size covers the element's own 12 bytes and those of its blocks, 188 in all. The 16
// is the legacy LFO, so the sum changes if another LFO block gets into the composition.
TEST_F(EKB_LEGACY_VOICE, ElementWritesTheSixteenByteLfo)
{
    Common().CreateVoiceElement(0);
    std::ostringstream stream;
    EXPECT_EQ(Common().VsfVoiceElement(0).MakeBin(stream, Setting(ENDIAN_BIG)), 12u + 4 + 8 + 4 + 16 + 32 + 32 + 80);
}

// Takes a whole voice through text and back, then compares the common, the element, one bank and
// the waveform number. Element 2 and bank 7 are used instead of the first ones so that a lost
// index would show.
TEST_F(EKB_LEGACY_VOICE, ReadsBackFromItsOwnTextThroughTheFactory)
{
    Common().GetData().gs = true;
    Common().GetData().volume = -4.5;
    Common().CreateVoiceElement(2);
    auto& element = Common().VsfVoiceElement(2);
    element.GetData().noteShift = -5;
    element.GetData().bankEnable[KindIndex(BLOCK_KIND::Lfo)] = true;
    // The chain ends in a reference to the LFO record inside bank 7, so the assignment changes the
    // voice itself.
    element.EnsureElementBank(7).VsfBlockComposition().EnsureBlock<UVF_LFO_BLOCK_EKB_LEGACY>(BLOCK_KIND::Lfo).initialPhase =
        90;
    voice.SetWaveformNumElementOscBlock(2, 3);

    std::ostringstream text;
    voice.Output(text);
    EXPECT_NE(text.str().find("<voiceType>EKB_LEGACY</voiceType>"), std::string::npos);
    EXPECT_NE(text.str().find("<gs>ON</gs>"), std::string::npos);
    const std::unique_ptr<VSF_VOICE> read = Reload(text.str());
    ASSERT_NE(read, nullptr) << text.str();
    // Compares the exact class, so any other voice class fails here, and this is what permits the
    // static_cast that follows.
    ASSERT_EQ(std::type_index(typeid(*read)), std::type_index(typeid(VSF_VOICE_EKB_LEGACY)));
    const auto& loaded = static_cast<const VSF_VOICE_EKB_LEGACY&>(*read);
    EXPECT_TRUE(loaded.VoiceCommon() == voice.VoiceCommon());
    const auto& loadedElement = loaded.VsfVoiceCommon().VsfVoiceElement(2);
    EXPECT_TRUE(loadedElement.GetData() == element.GetData());
    EXPECT_TRUE(loadedElement.VsfElementBank(7) == element.VsfElementBank(7));
    EXPECT_EQ(loaded.GetWaveformNumElementOscBlock(2), 3);

    // A clone must not share its waveform numbers with its source: setting 9 in the copy has to
    // leave 3 in the loaded voice.
    const std::unique_ptr<VSF_VOICE> copy = read->Clone();
    auto& clone = dynamic_cast<VSF_VOICE_EKB_LEGACY&>(*copy);
    clone.SetWaveformNumElementOscBlock(2, 9);
    EXPECT_EQ(loaded.GetWaveformNumElementOscBlock(2), 3);
}

// Loads a document of version 1.1 through the factory, so the step registered for 1.7 runs: the
// volume 4.5 arrives as -4.5, while the "gs" flag beside it is left alone.
TEST_F(EKB_LEGACY_VOICE, OldDocumentsChangeTheInsertionVolumesSign)
{
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<uvf:voiceData xmlns:uvf=\"urn:x\" xmlns:xsi=\"urn:y\" version=\"1.1\">"
                                 "<voiceType>EKB_LEGACY</voiceType>"
                                 "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_EKB_LEGACY\">"
                                 "<insertionOutputVolume>4.5</insertionOutputVolume><gs>ON</gs>"
                                 "</voiceCommon></uvf:voiceData>";
    const std::unique_ptr<VSF_VOICE> read = Reload(document);
    ASSERT_NE(read, nullptr);
    // A cast to a reference throws when the voice has another class, which fails the test before
    // any value is compared.
    const auto& common = dynamic_cast<const VSF_VOICE_EKB_LEGACY&>(*read).VoiceCommon();
    EXPECT_EQ(common.insertionOutputVolume, -4.5);
    EXPECT_TRUE(common.gs);
}

} // namespace
} // namespace VSF::TEST::ekb_legacy_test
