// The TQRM voice type: identity and the LFO placeholder, the bank with its setup and 36-byte
// record, and the oscillator, amplitude, trigger, pan, pitch and filter blocks (golden records
// in both byte orders, clamps, reading, UVF round trips).

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/tqrm/tqrm_voice.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/types/xa/xa_voice.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/voice_documents.h"
#include "crateloom/vsf/waveform/waveform.h"

namespace VSF::TEST::tqrm_test {
namespace {

// Each test starts with a registered set of types and a voice that has a common but no elements
// made by the fixture. The messenger is declared first, so it is in place while the voice is being
// constructed and until after it is destroyed.
class TQRM : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVoiceTypes();
        voice.CreateVoiceCommon();
    }

    VOICE_COMMON_TQRM& Common() { return voice.VsfVoiceCommon(); }
    // Leads to an element of the fixture voice and doesn't create it: tests call
    // CreateVoiceElement with the number first. The result is a reference, so edits through it
    // change what is written later.
    VOICE_ELEMENT_TQRM& Element(int number) { return Common().VsfVoiceElement(number); }

    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_TQRM voice{files};
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A data table numbered `number`, as the image refers to it.
template <class Table>
void Numbered(Table& table, int number) {
    // Both members are needed for a reference in the record: the type says that the table has
    // data, and the number is what gets written. Numbered(table, 2) turns the 0xFFFF of an empty
    // table into 0x0002.
    table.tableType = UVF_TABLE::DATA_TYPE;
    table.romTableNumber = number;
}

// ---- Identity, placeholder, common ------------------------------------------------------------

TEST_F(TQRM, NamesItsTypeAndItsNodesAndReadsItsDocumentBack) {
    // Sets values in a bank, the pan block and the trigger block, writes the voice and compares
    // the re-read one part by part. The pan of -0.25 is exact in binary and in decimal, so the
    // trip through text can't alter it.
    EXPECT_EQ(voice.VoiceType(), VOICE_TYPE_TQRM);
    // Pins the numeric value too, so that inserting a type before this one in the enumeration
    // can't shift it unnoticed.
    EXPECT_EQ(static_cast<int>(voice.VoiceType()), 7);
    Common().CreateVoiceElement(0);
    Element(0).EnsureElementBank(2).GetData().setup.headCrossfadeTime = 250;
    Element(0).EditPanBlock().pan = -0.25;
    Element(0).EditTrgBlock().subID = 9;
    const std::string text = WrittenVoice(voice);
    for (const char* part :
         {"<voiceType>TQRM</voiceType>", "xsi:type=\"uvf:VOICE_COMMON_TQRM\"",
          "xsi:type=\"uvf:VOICE_ELEMENT_TQRM\"", "xsi:type=\"uvf:ELEMENT_BANK_TQRM\"",
          "xsi:type=\"uvf:OSCILLATOR_BLOCK_TQRM\"", "xsi:type=\"uvf:TRIGGER_BLOCK_TQRM\"",
          "xsi:type=\"uvf:PAN_BLOCK_TQRM\"", "xsi:type=\"uvf:PITCH_BLOCK_TQRM\"",
          "xsi:type=\"uvf:AMPLITUDE_BLOCK_TQRM\"", "xsi:type=\"uvf:FILTER_BLOCK_TQRM\"",
          "<headCrossfadeTime>250</headCrossfadeTime>", "<subID>9</subID>"}) {
        EXPECT_TRUE(Contains(text, part)) << part << "\n" << text;
    }
    // Although the new element has an LFO block, nothing of it reaches the document. That is why
    // the re-read element has no LFO slot, as the last check of this test expects.
    EXPECT_FALSE(Contains(text, "lfoBlock")) << text;

    const std::unique_ptr<VSF_VOICE> read = ReadVoice(text, files);
    auto* typed = dynamic_cast<VSF_VOICE_TQRM*>(read.get());
    ASSERT_NE(typed, nullptr);
    // Writing the re-read voice and comparing the text covers what the record comparisons below
    // leave out, for instance the bank numbers.
    EXPECT_EQ(WrittenVoice(*typed), text);
    const VOICE_ELEMENT_TQRM& element = typed->VsfVoiceCommon().VsfVoiceElement(0);
    EXPECT_TRUE(element.GetData() == Element(0).GetData());
    EXPECT_TRUE(element.VsfElementBank(2).GetData() == Element(0).VsfElementBank(2).GetData());
    EXPECT_TRUE(typed->ElementPanBlock(0) == voice.ElementPanBlock(0));
    EXPECT_TRUE(typed->ElementTrgBlock(0) == voice.ElementTrgBlock(0));
    EXPECT_TRUE(typed->ElementPitBlock(0) == voice.ElementPitBlock(0));
    EXPECT_TRUE(typed->ElementAmpBlock(0) == voice.ElementAmpBlock(0));
    EXPECT_TRUE(typed->ElementFltBlock(0) == voice.ElementFltBlock(0));
    EXPECT_TRUE(typed->ElementOscBlock(0) == voice.ElementOscBlock(0));
    EXPECT_FALSE(element.HasBlock(BLOCK_KIND::Lfo)) << "the placeholder has no text to read";
}

// Runs the same document without the attribute, with ON and with OFF. All three must give a TQRM
// voice whose element keeps the number 3 from the document.
TEST_F(TQRM, TheFactoryTakesTheCommonWhateverItsEditableAttribute) {
    for (const char* editable : {"", " editable=\"ON\"", " editable=\"OFF\""}) {
        const std::string common = std::string("<voiceCommon xsi:type=\"uvf:VOICE_COMMON_TQRM\"") +
                                   editable +
                                   "><voiceElement number=\"3\"><name>e</name></voiceElement>"
                                   "<tqrmSetup><tqrmType>1</tqrmType></tqrmSetup></voiceCommon>";
        const std::unique_ptr<VSF_VOICE> read = ReadVoice(VoiceDocument("TQRM", common), files);
        // A null result and a voice of another class are both caught here, before the voice is
        // used below.
        ASSERT_NE(dynamic_cast<VSF_VOICE_TQRM*>(read.get()), nullptr) << editable;
        EXPECT_EQ(read->VoiceType(), VOICE_TYPE_TQRM);
        EXPECT_TRUE(read->VsfVoiceCommon().HasVoiceElement(3));
    }
}

// The generic code expects a block of every kind, so the LFO slot is filled with a placeholder
// that is present and enabled but adds no bytes, no child nodes and no tables.
TEST_F(TQRM, ANewElementHasEightBlocksTheLfoOneThePlaceholder) {
    Common().CreateVoiceElement(0);
    const BLOCK_COMPOSITION_TQRM& composition = Element(0).VsfBlockComposition();
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        EXPECT_TRUE(composition.HasBlock(kind));
        EXPECT_TRUE(composition.IsEnabled(kind));
    }
    // typeid of a reference to a polymorphic object gives its dynamic type, so these three checks
    // fix the exact class and wouldn't accept a derived one.
    EXPECT_EQ(typeid(composition.VsfLfoBlock()), typeid(LFO_BLOCK_TQRM));
    EXPECT_EQ(typeid(Element(0).EditLfoBlock()), typeid(UVF_LFO_BLOCK_TQRM));
    EXPECT_EQ(typeid(voice.ElementLfoBlock(0)), typeid(UVF_LFO_BLOCK_TQRM));

    // No LFO bytes: oscillator 4, trigger 12, pan 4, pitch 8, amplitude 16, filter 80.
    const UVF_BINARY_SETTING setting = Setting(ENDIAN_BIG);
    // The sum is 4 + 12 + 4 + 8 + 16 + 80 = 124. Any byte from the LFO slot would shift the blocks
    // that follow it.
    EXPECT_EQ(composition.GetBinByteSize(setting), 124u);
    LFO_BLOCK_TQRM placeholder;
    EXPECT_TRUE(BinOf(placeholder, setting).empty());
    EXPECT_EQ(placeholder.GetBinByteSize(setting), 0u);
    EXPECT_TRUE(placeholder.MakeUVF().FirstChildElement().IsNullNode());
    TABLE_LIST tables;
    CNTN_DATA_LIST data;
    placeholder.AddTables(tables, data, setting);
    EXPECT_TRUE(tables.empty());
    EXPECT_TRUE(data.empty());

    // A copy of the composition has its own placeholder.
    const BLOCK_COMPOSITION_TQRM copy(composition);
    EXPECT_TRUE(copy == composition);
    // Compares addresses: the copied composition must own a block of its own, or changing or
    // deleting one in the copy would reach the source.
    EXPECT_NE(&copy.VsfLfoBlock(), &composition.VsfLfoBlock());
}

// Two placeholders have nothing that could differ, so they are equal; an XA record is unequal in
// both directions, which shows that the class is compared too. The second half follows the typed
// accessors through a wrong type, an empty slot and its refilling.
TEST_F(TQRM, PlaceholderRecordsAreEqualAndNoRealLfoRecord) {
    const UVF_LFO_BLOCK_TQRM a;
    const UVF_LFO_BLOCK_TQRM b;
    const UVF_LFO_BLOCK_XA xa;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.compare(b));
    EXPECT_FALSE(a == xa);
    EXPECT_FALSE(a.compare(xa));
    EXPECT_FALSE(xa == a);

    // The typed accessor over another LFO record is a bad cast; an empty slot does not exist.
    Common().CreateVoiceElement(0);
    BLOCK_COMPOSITION_TQRM& composition = Element(0).VsfBlockComposition();
    EXPECT_THROW(composition.LfoBlock<UVF_LFO_BLOCK_XA>(), ERRCODE);
    // Empties the slot for the next two calls: the accessor on the const composition has to throw,
    // while EnsureLfoBlock puts a new placeholder in.
    composition.DeleteBlock(BLOCK_KIND::Lfo);
    EXPECT_THROW(std::as_const(composition).LfoBlock<UVF_LFO_BLOCK_TQRM>(), ERRCODE);
    EXPECT_EQ(typeid(composition.EnsureLfoBlock<UVF_LFO_BLOCK_TQRM>()), typeid(UVF_LFO_BLOCK_TQRM));
    // The list must match exactly, in the order of the calls. EnsureLfoBlock therefore adds no
    // message of its own.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Bad cast.", "Not exist."}));
    for (const VMSG& message : sink.Messages()) {
        EXPECT_EQ(message.code, MSGCODE::LFO_BLOCK);
    }
}

// The LFO block in the document has a frequency that is no number. It would fail if it were
// parsed, so the successful read shows that the element is passed over whole. It stands between
// the pan and pitch blocks to prove that reading carries on behind it.
TEST_F(TQRM, AnLfoBlockInADocumentIsSkippedWithANotice) {
    const std::string common =
        "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_TQRM\"><voiceElement number=\"0\">"
        "<blockComposition><panBlock><pan>0.5</pan></panBlock>"
        "<lfoBlock xsi:type=\"uvf:LFO_BLOCK_XA\"><frequency>abc</frequency>"
        "<pmDepth><x>1</x></pmDepth></lfoBlock><pitchBlock><tuneCoarse>2</tuneCoarse></pitchBlock>"
        "</blockComposition></voiceElement></voiceCommon>";
    const std::unique_ptr<VSF_VOICE> read = ReadVoice(VoiceDocument("TQRM", common), files);
    auto* typed = dynamic_cast<VSF_VOICE_TQRM*>(read.get());
    ASSERT_NE(typed, nullptr);
    // The only notice (the replaced default composition is information).
    std::vector<VMSG> notices;
    // Keeps messages from VMSG_NOTICE upwards, which relies on the levels being ordered by
    // severity. The information about the replaced default composition falls below that.
    for (const VMSG& message : sink.Messages()) {
        if (message.level >= VMSG_NOTICE) {
            notices.push_back(message);
        }
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, "lfoBlock: Not used by this voice type. Skipped.");
    EXPECT_EQ(notices[0].level, VMSG_NOTICE);
    EXPECT_EQ(notices[0].code, MSGCODE::LFO_BLOCK);
    EXPECT_EQ(typed->ElementPanBlock(0).pan, 0.5);
    EXPECT_EQ(typed->ElementPitBlock(0).tuneCoarse, 2) << "reading goes on after it";
    EXPECT_EQ(typeid(typed->ElementLfoBlock(0)), typeid(UVF_LFO_BLOCK_TQRM));
    // Saving the voice again drops the foreign block for good, since the placeholder writes
    // nothing.
    EXPECT_FALSE(Contains(WrittenVoice(*typed), "lfoBlock"));
}

// IsConvertibleWaveform has a lasting side effect: it sets the strict flag on the waveforms
// according to the target. The flag must also go back, as asking for TGQ2 after TGQ3 shows, so the
// result of the last call counts. An XA voice leaves it off even for TGQ3.
TEST_F(TQRM, CrossfadeTargetsCheckTheSampleCombinationStrictly) {
    voice.CreateWaveform(0);
    voice.IsConvertibleWaveform(BIN_TYPE_TGQ3);
    EXPECT_TRUE(voice.GetpWvfm(0)->IsStrict());
    voice.IsConvertibleWaveform(BIN_TYPE_TGQ2);
    EXPECT_FALSE(voice.GetpWvfm(0)->IsStrict());

    VSF_VOICE_XA xa{files};
    xa.CreateWaveform(0);
    xa.IsConvertibleWaveform(BIN_TYPE_TGQ3);
    EXPECT_FALSE(xa.GetpWvfm(0)->IsStrict());
}

// Clone() returns the base type, so the cast by reference doubles as a check: it throws
// std::bad_cast if the clone has another class.
TEST_F(TQRM, ACloneIsWholeAndIndependent) {
    Common().CreateVoiceElement(0);
    Element(0).EnsureElementBank(3).GetData().setup.BTAegSubID1 = 4;
    Element(0).EditOscBlock().waveformNum = 17;
    const std::unique_ptr<VSF_VOICE> clone = voice.Clone();
    auto& copy = dynamic_cast<VSF_VOICE_TQRM&>(*clone);
    ExpectSameVoice(copy, voice);
    // Changes the clone and then looks at the source. Had the two shared a bank, the original
    // sub-ID 4 would now read 5.
    copy.VsfVoiceCommon().VsfVoiceElement(0).VsfElementBank(3).GetData().setup.BTAegSubID1 = 5;
    EXPECT_EQ(Element(0).VsfElementBank(3).GetData().setup.BTAegSubID1, 4);
}

// ---- Bank -------------------------------------------------------------------------------------

const std::string defaultBank =
    "7F 00 7F 01 00 00 00 00 0A 0A 3C 7F 00 7F 00 7F 80 64 7F 00 7F 00 7F FF FF 7F 00 7F 00 7F "
    "00 00 00 00 00 00";

// The default record is the same in both byte orders. It is also free of messages, so none of the
// defaults lies outside its range.
TEST_F(TQRM, ADefaultBankWritesItsRecordWithoutAMessage) {
    ELEMENT_BANK_TQRM bank;
    EXPECT_EQ(BinOf(bank, Setting(ENDIAN_BIG)), HexBytes(defaultBank));
    EXPECT_EQ(BinOf(bank, Setting(ENDIAN_LITTLE)), HexBytes(defaultBank));
    EXPECT_EQ(bank.GetBinByteSize(Setting(ENDIAN_BIG)), 36u);
    EXPECT_TRUE(sink.Texts().empty());

    // A disabled bank is written to UVF but adds nothing to the image.
    bank.GetData().bankEnable = false;
    // A disabled bank takes no room in the image, and the reported size has to agree with the
    // empty output. The UVF text still keeps it, so the switch can be turned on again later.
    EXPECT_TRUE(BinOf(bank, Setting(ENDIAN_BIG)).empty());
    EXPECT_EQ(bank.GetBinByteSize(Setting(ENDIAN_BIG)), 0u);
    EXPECT_TRUE(Contains(UvfTextOf(bank), "<bankEnable>OFF</bankEnable>"));

    // The composition follows the record.
    bank.GetData().bankEnable = true;
    bank.CreateBlock(BLOCK_KIND::Pan);
    bank.CreateBlock(BLOCK_KIND::Lfo);
    // After the 36 bytes come the four of the pan block and nothing more: the LFO block was
    // created as well, but its record is empty.
    EXPECT_EQ(BinOf(bank, Setting(ENDIAN_BIG)), HexBytes(defaultBank + " 40 00 FF FF"));
}

// One setting and its expected outcome: `set` changes the bank, `bytes` are the hexadecimal bytes
// expected from `offset` on, and `notice` is the message to go with them.
struct BANK_CASE {
    const char* name;
    std::function<void(UVF_TQRM_BANK_SETUP&)> set;
    std::size_t offset;
    std::string bytes;
    std::string notice;  // "" for none
};

TEST_F(TQRM, BankSetupBytesAndTheirClamps) {
    using S = UVF_TQRM_BANK_SETUP;
    // The phase wraps upwards only and is scaled by 256/360: 450 becomes 90 and then 64 (0x40),
    // 359 gives 255 and 360 gives 0, but -90 is clamped to 0 with a notice. The depth rate is
    // stored in hundredths: 0.5 gives 50 (0x32). Notes and rates keep seven bits instead: 200 is
    // 0xC8 and leaves 0x48.
    for (const BANK_CASE& c : std::vector<BANK_CASE>{
             {"phase450", [](S& s) { s.lfoExtTqPitchPhaseDelay = 450; }, 33, "40", ""},
             {"phase90", [](S& s) { s.lfoExtTqPitchPhaseDelay = 90; }, 33, "40", ""},
             {"phase359", [](S& s) { s.lfoExtTqPitchPhaseDelay = 359; }, 33, "FF", ""},
             {"phase360", [](S& s) { s.lfoExtTqPitchPhaseDelay = 360; }, 33, "00", ""},
             {"phaseMinus90", [](S& s) { s.lfoExtTqPitchPhaseDelay = -90; }, 33, "00",
              "lfoExtTqPitchPhaseDelay: Rounded to the range. (0..255)"},
             {"depth1.5", [](S& s) { s.lfoExtTqPitchDepthRate = 1.5; }, 34, "64",
              "lfoExtTqPitchDepthRate: Rounded to the range. (0..100)"},
             {"depth0.5", [](S& s) { s.lfoExtTqPitchDepthRate = 0.5; }, 34, "32", ""},
             // The note and the rates keep their low 7 bits, without a message.
             {"centerNote200", [](S& s) { s.headCrossfadeCenterNote = 200; }, 10, "48", ""},
             {"centerNoteMinus1", [](S& s) { s.headCrossfadeCenterNote = -1; }, 10, "7F", ""},
             {"rate200", [](S& s) { s.aeg1stReleaseRate = 200; }, 11, "48", ""},
             {"rateBT128", [](S& s) { s.aeg3rdReleaseRateBT = 128; }, 22, "00", ""},
             {"rateNTL64", [](S& s) { s.aeg2ndReleaseRateNTL = 64; }, 27, "40", ""},
             {"slopes",
              [](S& s) {
                  // Four neighbouring signed bytes: -1 is stored as FF, 127 as 7F, -128 as 80 and
                  // 5 as 05. The two extremes are the ends of the range and must pass without a
                  // notice.
                  s.lfoTqAmplitudeSlope = -1;
                  s.lfoTqAmplitudeOffset = 127;
                  s.lfoTqPitchSlope = -128;
                  s.lfoTqPitchOffset = 5;
              },
              4, "FF 7F 80 05", ""},
             {"slope200", [](S& s) { s.lfoTqPitchSlope = 200; }, 6, "7F",
              "lfoTqPitchSlope: Rounded to the range. (-128..127)"},
             {"times",
              [](S& s) {
                  // Times are stored in tens and rounded before the range is checked: 2545 gives
                  // 254.5 and then 255, which just fits and brings no notice. A time of 2600 gives
                  // 260 and is clamped with one.
                  s.headCrossfadeStartTime = 2545;
                  s.aeg2ndReleaseTimeBT = 44;
                  s.extFadeInTime = 5;
              },
              8, "FF", ""},
             {"time2600", [](S& s) { s.aeg3rdReleaseTimeNTL = 2600; }, 28, "FF",
              "aeg3rdReleaseTimeNTL: Rounded to the range. (0..255)"},
             {"sens300", [](S& s) { s.lfoTqAmplitudeSens = 300; }, 16, "FF",
              "lfoTqAmplitudeSens: Rounded to the range. (0..255)"},
             {"pitchDepth12.5", [](S& s) { s.lfoTqMaxPitchDepth = 12.5; }, 17, "0D", ""},
             {"subIDs",
              [](S& s) {
                  // The default of both is 0xFF, so 0 has to be written as a real sub-ID and not
                  // taken for "none set".
                  s.BTAegSubID1 = 0;
                  s.BTAegSubID2 = 7;
              },
              23, "00 07", ""},
             {"switches",
              [](S& s) {
                  // The two switches share byte 32. The tail switch alone gives 01, so the 03 here
                  // adds the value 2 for the crossfade switch.
                  s.ignoreCrossfadeStartAtVibratoRestart = true;
                  s.ignoreTailAtThisNote = true;
              },
              32, "03", ""},
             {"tailOnly", [](S& s) { s.ignoreTailAtThisNote = true; }, 32, "01", ""},
             {"fadeIn", [](S& s) { s.extFadeInStartTime = 300; }, 30, "1E", ""}}) {
        SCOPED_TRACE(c.name);
        CAPTURING_MESSENGER caseSink;
        ELEMENT_BANK_TQRM bank;
        c.set(bank.GetData().setup);
        // The record is written exactly once, while this case's messenger is listening. The lambda
        // passed to ExpectClamp hands back these stored bytes; writing again there would report a
        // clamp a second time.
        const std::vector<unsigned char> bytes = BinOf(bank, Setting(ENDIAN_BIG));
        ExpectClamp({c.name, [&] { return bytes; }, c.offset, c.bytes, c.notice}, bytes,
                    caseSink.Texts());
        for (const VMSG& message : caseSink.Messages()) {
            EXPECT_EQ(message.code, MSGCODE::ELEMENT_BANK);
            EXPECT_EQ(message.level, VMSG_NOTICE);
        }
    }
}

// Several values are out of range at once, assigned in an order unlike the expected one, so the
// list shows the order in which the writer checks them. That isn't the byte order either:
// lfoExtTqPitchDepthRate is byte 34 but is reported before lfoTqMaxPitchDepth, byte 17.
TEST_F(TQRM, BankClampsComeInTheirOrder) {
    ELEMENT_BANK_TQRM bank;
    auto& r = bank.GetData();
    r.noteLimitHi = 200;
    r.noteLimitLo = -1;
    // Velocity limits start at 1, so 0 is out of range for both, while a note limit may be 0.
    r.velocityLimitHi = 0;
    r.velocityLimitLo = 0;
    r.setup.aeg3rdReleaseRateNTL = 255;     // masked: no message
    r.setup.headCrossfadeCenterNote = 128;  // masked: no message
    r.setup.lfoTqMaxPitchDepth = 256.0;
    r.setup.lfoExtTqPitchDepthRate = -1.0;
    // 9000 becomes 900 in the stored unit, and the -10 below becomes -1. The notices name the
    // range of the byte, 0 to 255, and not that of the time.
    r.setup.extFadeInTime = 9000;
    r.setup.headCrossfadeStartTime = -10;
    BinOf(bank, Setting(ENDIAN_BIG));
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{"noteLimitLo: Rounded to the range. (0..127)",
                                        "noteLimitHi: Rounded to the range. (0..127)",
                                        "velocityLimitLo: Rounded to the range. (1..127)",
                                        "velocityLimitHi: Rounded to the range. (1..127)",
                                        "headCrossfadeStartTime: Rounded to the range. (0..255)",
                                        "extFadeInTime: Rounded to the range. (0..255)",
                                        "lfoExtTqPitchDepthRate: Rounded to the range. (0..100)",
                                        "lfoTqMaxPitchDepth: Rounded to the range. (0..255)"}));
}

// Two of the older names mean the opposite of the new ones, so their values are turned round on
// reading: tailEnable ON gives ignoreTailAtThisNote false, and vibratoCrossfadeDelayEnable OFF
// gives ignoreCrossfadeStartAtVibratoRestart true. The older amplitude name only differs in
// spelling. An unknown child is passed over without a message.
TEST_F(TQRM, BankSetupThroughUvfWithItsOlderNames) {
    ELEMENT_BANK_TQRM bank;
    ASSERT_TRUE(LoadFrom(bank,
                         "<elementBank number=\"4\"><noteLimitHi>C5</noteLimitHi>"
                         "<tqrmBankSetup><tailEnable>ON</tailEnable>"
                         "<vibratoCrossfadeDelayEnable>OFF</vibratoCrossfadeDelayEnable>"
                         "<lfoTqAmplitudeSense>20</lfoTqAmplitudeSense>"
                         "<lfoExtTqPitchDepthRate>0.25</lfoExtTqPitchDepthRate>"
                         "<headCrossfadeCenterNote>C3</headCrossfadeCenterNote>"
                         "<BTAegSubID2>3</BTAegSubID2><unknown>1</unknown></tqrmBankSetup>"
                         "<blockComposition><panBlock><pan>1</pan></panBlock></blockComposition>"
                         "</elementBank>"));
    const UVF_ELEMENT_BANK_TQRM& r = bank.GetData();
    EXPECT_EQ(r.number, 4);
    // Note names count C3 as 60, so C5, two octaves of 12 higher, is 84.
    EXPECT_EQ(r.noteLimitHi, 84);
    EXPECT_FALSE(r.setup.ignoreTailAtThisNote);
    EXPECT_TRUE(r.setup.ignoreCrossfadeStartAtVibratoRestart);
    EXPECT_EQ(r.setup.lfoTqAmplitudeSens, 20);
    EXPECT_EQ(r.setup.lfoExtTqPitchDepthRate, 0.25);
    EXPECT_EQ(r.setup.headCrossfadeCenterNote, 60);
    EXPECT_EQ(r.setup.BTAegSubID2, 3);
    EXPECT_TRUE(bank.VsfBlockComposition().HasBlock(BLOCK_KIND::Pan));
    EXPECT_TRUE(sink.Texts().empty());

    // Written back with the new names only, the setup before the composition.
    const std::string text = UvfTextOf(bank);
    // The older names are accepted for reading but must not come back in the output, or a document
    // would carry the same setting twice with opposite senses.
    for (const char* old : {"tailEnable", "vibratoCrossfadeDelayEnable", "lfoTqAmplitudeSense>"}) {
        EXPECT_FALSE(Contains(text, old)) << old << "\n" << text;
    }
    EXPECT_TRUE(Contains(text, "<ignoreTailAtThisNote>OFF</ignoreTailAtThisNote>"));
    EXPECT_TRUE(Contains(text, "<ignoreCrossfadeStartAtVibratoRestart>ON<"));
    EXPECT_TRUE(Contains(text, "<BTAegSubID2>3</BTAegSubID2>"));
    EXPECT_LT(text.find("<noteLimitHi>"), text.find("<tqrmBankSetup>"));
    EXPECT_LT(text.find("<lfoTqAmplitudeSlope>"), text.find("<extFadeInTime>"));
    EXPECT_LT(text.find("</tqrmBankSetup>"), text.find("<blockComposition>"));
    ELEMENT_BANK_TQRM read;
    ASSERT_TRUE(LoadFrom(read, text));
    // Compares whole banks, so the pan block in the composition has to survive the second trip
    // along with the setup.
    EXPECT_TRUE(read == bank);
}

// Reading treats a missing number and a bad value differently. Without a number the bank keeps the
// one it has and a notice is given; a value that can't be read or doesn't fit is an error that
// throws.
TEST_F(TQRM, BankReadingErrors) {
    ELEMENT_BANK_TQRM bank;
    bank.GetData().number = 7;
    ASSERT_TRUE(LoadFrom(bank, "<elementBank><noteLimitLo>C1</noteLimitLo></elementBank>"));
    EXPECT_EQ(bank.GetData().number, 7) << "an absent number leaves the bank's";
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"number: Empty."});
    EXPECT_EQ(sink.Messages()[0].level, VMSG_NOTICE);

    struct ERROR_CASE {
        const char* xml;
        const char* text;
    };
    for (const ERROR_CASE& c : std::vector<ERROR_CASE>{
             {"<elementBank number=\"x\"/>", "number: Invalid value."},
             {"<elementBank number=\"1\"><velocityLimitLo>300</velocityLimitLo></elementBank>",
              "velocityLimitLo: Out of range."},
             {"<elementBank number=\"1\"><tqrmBankSetup><aeg2ndReleaseTime>a</aeg2ndReleaseTime>"
              "</tqrmBankSetup></elementBank>",
              "aeg2ndReleaseTime: Invalid value."},
             {"<elementBank number=\"1\"><tqrmBankSetup><BTAegSubID1>256</BTAegSubID1>"
              "</tqrmBankSetup></elementBank>",
              "BTAegSubID1: Out of range."}}) {
        // Out-of-range text is refused here, not clamped as it is when the record is written: 256
        // is one more than a sub-ID byte can hold. Exactly one message is expected, so the error
        // isn't reported again on its way out.
        SCOPED_TRACE(c.xml);
        CAPTURING_MESSENGER caseSink;
        ELEMENT_BANK_TQRM failing;
        EXPECT_ANY_THROW(LoadFrom(failing, c.xml));
        EXPECT_EQ(caseSink.Texts(), std::vector<std::string>{c.text});
        ASSERT_EQ(caseSink.Messages().size(), 1u);
        EXPECT_EQ(caseSink.Messages()[0].level, VMSG_ERROR);
        EXPECT_EQ(caseSink.Messages()[0].code, MSGCODE::ELEMENT_BANK);
    }
}

// Settles what equality of banks covers: the setup does count, the number doesn't, and the enable
// switch comes first. Two disabled banks are equal although their setups still differ in
// aeg2ndReleaseTimeNTL.
TEST_F(TQRM, BanksCompareWithTheirSetup) {
    ELEMENT_BANK_TQRM a;
    ELEMENT_BANK_TQRM b;
    b.GetData().number = 9;
    EXPECT_TRUE(a.GetData() == b.GetData()) << "the number is not compared";
    b.GetData().setup.aeg2ndReleaseTimeNTL = 10;
    EXPECT_FALSE(a.GetData() == b.GetData());
    EXPECT_FALSE(a == b);
    a.GetData().bankEnable = false;
    b.GetData().bankEnable = false;
    EXPECT_TRUE(a == b) << "two disabled banks are equal";
    const ELEMENT_BANK_XA xa;
    // Checked from both sides, because each record class brings its own comparison and both must
    // refuse the other class even with default values.
    EXPECT_FALSE(ELEMENT_BANK_TQRM().GetData() == xa.GetData());
    EXPECT_FALSE(xa.GetData() == ELEMENT_BANK_TQRM().GetData());

    // A record of another bank class is refused.
    EXPECT_THROW(a.SetData(xa.GetData()), ERRCODE);
    // Accepts a record of its own class and takes the setup over: the time 10 set in `b` above now
    // stands in `a`.
    a.SetData(b.GetData());
    EXPECT_EQ(a.GetData().setup.aeg2ndReleaseTimeNTL, 10);
}

// Copies bank 4 of element 0 to bank 6 of element 1, which nothing here has created before. The
// setup and the blocks come along, but the number must be that of the target, or the element would
// hold bank 6 under the name of bank 4.
TEST_F(TQRM, CopyingABankCopiesItsSetupUnderTheTargetNumber) {
    Common().CreateVoiceElement(0);
    Common().CreateVoiceElement(1);
    auto& source = Element(0).EnsureElementBank(4);
    source.GetData().setup.lfoTqPitchOffset = -3;
    source.CreateBlock(BLOCK_KIND::Trg);
    EXPECT_TRUE(Common().CopyElementBank(Common(), 0, 4, 1, 6));
    const ELEMENT_BANK_TQRM& copy = Element(1).VsfElementBank(6);
    EXPECT_EQ(copy.GetData().number, 6);
    EXPECT_EQ(copy.GetData().setup.lfoTqPitchOffset, -3);
    // Holds in spite of the different numbers 4 and 6, because the comparison of bank records
    // leaves the number out.
    EXPECT_TRUE(copy.GetData() == source.GetData());
    EXPECT_TRUE(copy.VsfBlockComposition().HasBlock(BLOCK_KIND::Trg));
}

// ---- Oscillator and amplitude -----------------------------------------------------------------

UVF_BINARY_SETTING ForProduct(ENDIAN_TYPE endian, const std::string& product) {
    // Adds a product name to the usual setting. A preset waveform has its number per product, so
    // the oscillator record can't be written without knowing which one is meant.
    return Setting(endian, UVF_BINARY_VERSION::LatestVersion(), BIN_TYPE_TGQ2, product);
}

TEST_F(TQRM, OscillatorAsTheXaOne) {
    // The waveform number is a 16-bit value and changes sides with the byte order, while the third
    // byte stays where it is. With releaseOnlyAEG set that byte is 0x80.
    ExpectGolden({"number5", Written<OSCILLATOR_BLOCK_TQRM>([](auto& r) {
                      r.waveformNum = 5;
                      r.releaseOnlyAEG = true;
                  }),
                  "00 05 80 00", "05 00 80 00"});
    OSCILLATOR_BLOCK_TQRM block;
    // A preset waveform for product P1: its number 300 is 0x012C, and the third byte is now 0x40.
    block.GetData().presetWaveformProduct = Preset("P1", 300);
    EXPECT_EQ(block.GetWaveformType("P1"), 1);
    EXPECT_EQ(block.GetPresetWaveformNum("P1"), 300);
    EXPECT_EQ(BinOf(block, ForProduct(ENDIAN_BIG, "P1")), HexBytes("01 2C 40 00"));
    EXPECT_EQ(BinOf(block, ForProduct(ENDIAN_LITTLE, "P1")), HexBytes("2C 01 40 00"));
    EXPECT_TRUE(sink.Texts().empty());
    // The block has no preset for P2, so writing for that product must be refused and not fall
    // back to the number of P1. The check for an empty sink stands before this call for that
    // reason.
    ExpectUnknownProductRefused(block, ForProduct(ENDIAN_BIG, "P2"));

    const std::string text = UvfTextOf(block);
    EXPECT_TRUE(Contains(text, "xsi:type=\"uvf:OSCILLATOR_BLOCK_TQRM\"")) << text;
    EXPECT_TRUE(Contains(text, "<presetWaveformProduct>")) << text;
    OSCILLATOR_BLOCK_TQRM read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == block.GetData());
    EXPECT_FALSE(read.GetData() == UVF_OSCILLATOR_BLOCK_XA{});
    // The record has the same content as the XA one but isn't interchangeable with it: both
    // comparison and assignment insist on the class.
    EXPECT_THROW(read.SetData(UVF_OSCILLATOR_BLOCK_XA{}), ERRCODE);
}

// Compares the 16 bytes of the amplitude record in both byte orders. The references are 16-bit
// values and get swapped; the volume and the packed bytes at the end stay in place.
TEST_F(TQRM, AmplitudeRecords) {
    using AMP = AMPLITUDE_BLOCK_TQRM;
    ExpectGolden({"default", Written<AMP>(), "00 00 FF FF FF FF FF FF FF FF FF FF F0 F0 00 FF",
                  "00 00 FF FF FF FF FF FF FF FF FF FF F0 F0 00 FF"});
    ExpectGolden({"levelScaling2", Written<AMP>([](auto& r) { Numbered(r.levelScalingTable, 2); }),
                  "00 00 00 02 FF FF FF FF FF FF FF FF F0 F0 00 FF",
                  "00 00 02 00 FF FF FF FF FF FF FF FF F0 F0 00 FF"});
    // Sets three tables at once to see that each reference goes to its own place. The level table
    // only gets a sensitivity and no number, so its reference remains FFFF while the packed bytes
    // at the end change.
    ExpectGolden({"tables", Written<AMP>([](auto& r) {
                      Numbered(r.touchCurveTable, 3);
                      Numbered(r.softPedalLevelScalingTable, 4);
                      // A preset table is referred to differently from a numbered one: preset 5
                      // gives 0x8005, with the top bit set, where a data table with number 4 gives
                      // 0x0004.
                      r.softPedalVelToLevelTable.presetTable = 5;
                      r.touchCurveTable.sens = 50;
                      r.softPedalVelToLevelTable.sens = 6;
                      r.levelScalingTable.sens = 20;
                  }),
                  "00 00 FF FF FF FF 00 03 00 04 80 05 20 70 00 F0",
                  "00 00 FF FF FF FF 03 00 04 00 05 80 20 70 00 F0"});
    // The stored value grows as the volume falls: -3.0 gives 8, a step of 0.375. A volume of 6.0
    // would therefore be negative and is clamped to 0 with a notice.
    ExpectGolden({"volume", Written<AMP>([](auto& r) { r.volume = -3.0; }),
                  "08 00 FF FF FF FF FF FF FF FF FF FF F0 F0 00 FF",
                  "08 00 FF FF FF FF FF FF FF FF FF FF F0 F0 00 FF"});
    EXPECT_TRUE(sink.Texts().empty());
    ExpectGolden({"loud", Written<AMP>([](auto& r) { r.volume = 6.0; }),
                  "00 00 FF FF FF FF FF FF FF FF FF FF F0 F0 00 FF",
                  "00 00 FF FF FF FF FF FF FF FF FF FF F0 F0 00 FF"});
    // Two equal notices, because ExpectGolden writes the record once for each byte order and each
    // writing reports the clamp.
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>(2, "volume: Rounded to the range. (0..255)")));
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::AMPLITUDE_BLOCK);
    EXPECT_EQ(AMP().GetBinByteSize(Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0())), 16u);
    EXPECT_FALSE(UVF_AMPLITUDE_BLOCK_TQRM() == UVF_AMPLITUDE_BLOCK_XA());
}

// The XA children attackRate and rateScalingTable may stand in a document but aren't part of this
// block, so they are skipped in silence and missing from the output. The level table is kept with
// its point and its sensitivity.
TEST_F(TQRM, AmplitudeUvf) {
    AMPLITUDE_BLOCK_TQRM block;
    ASSERT_TRUE(LoadFrom(block,
                         "<amplitudeBlock><volume>-1.5</volume><attackRate>0.5</attackRate>"
                         "<rateScalingTable number=\"1\"><idNumber>0</idNumber></rateScalingTable>"
                         "<levelScalingTable number=\"2\"><name>t</name><bp><index>0</index>"
                         "<value>4</value></bp><idNumber>0</idNumber><sens>60</sens>"
                         "</levelScalingTable></amplitudeBlock>"));
    EXPECT_EQ(block.GetData().volume, -1.5);
    EXPECT_EQ(block.GetData().levelScalingTable.sens, 60);
    TABLE_LIST tables;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG));
    // Only the table with data from the document is collected; the other three are empty. Fatal,
    // because the next line reads element 0.
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0], &block.GetData().levelScalingTable);

    const std::string text = UvfTextOf(block);
    EXPECT_TRUE(Contains(text, "xsi:type=\"uvf:AMPLITUDE_BLOCK_TQRM\"")) << text;
    EXPECT_FALSE(Contains(text, "attackRate")) << text;
    EXPECT_FALSE(Contains(text, "rateScalingTable")) << text;
    EXPECT_LT(text.find("<volume>"), text.find("<touchCurveTable"));
    EXPECT_LT(text.find("<touchCurveTable"), text.find("<levelScalingTable"));
    EXPECT_LT(text.find("<levelScalingTable"), text.find("<softPedalLevelScalingTable"));
    EXPECT_LT(text.find("<softPedalLevelScalingTable"), text.find("<softPedalVelToLevelTable"));
    AMPLITUDE_BLOCK_TQRM read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == block.GetData());
    EXPECT_TRUE(sink.Texts().empty());

    AMPLITUDE_BLOCK_TQRM failing;
    // The exception types are those of the standard number conversions: text that is no number
    // gives invalid_argument, and 1e999, beyond the largest double of about 1.8e308, gives
    // out_of_range. Both are also reported first under the element's name.
    EXPECT_THROW(LoadFrom(failing, "<amplitudeBlock><volume>abc</volume></amplitudeBlock>"),
                 std::invalid_argument);
    EXPECT_THROW(LoadFrom(failing, "<amplitudeBlock><volume>1e999</volume></amplitudeBlock>"),
                 std::out_of_range);
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{"volume: Invalid value.", "volume: Out of range."}));
    for (const VMSG& message : sink.Messages()) {
        EXPECT_EQ(message.code, MSGCODE::AMPLITUDE_BLOCK);
        EXPECT_EQ(message.level, VMSG_ERROR);
    }
}

// ---- Trigger ----------------------------------------------------------------------------------

std::vector<unsigned char> TriggerBytes(const TRIGGER_BLOCK_TQRM& source, ENDIAN_TYPE endian,
                                        const UVF_BINARY_VERSION& version) {
    // Works on a copy of the record, so the const source can be written for several versions and
    // byte orders in a row.
    TRIGGER_BLOCK_TQRM block;
    block.SetData(source.GetData());
    return BinOf(block, Setting(endian, version));
}

// The default record looks the same in both orders because its 16-bit values are either 0000 or
// FFFF. The second golden record has values that do show the swap.
TEST_F(TQRM, TriggerDefaultRecord) {
    const std::string bytes = "00 00 00 00 00 F0 FF FF 00 00 00 00";
    ExpectGolden({"default", Written<TRIGGER_BLOCK_TQRM>(), bytes, bytes});
    ExpectGolden({"values", Written<TRIGGER_BLOCK_TQRM>([](auto& r) {
                      // Times are stored in tens: 1000 gives 100 (0x64) in two bytes, and the
                      // key-off time 250 gives 25 (0x19) in a single byte that the byte order
                      // doesn't touch. The sub-ID fills a 16-bit field, hence 00 FF.
                      r.keyOnDelayTime = 1000;
                      r.keyOffSoundKeyOffTime = 250;
                      r.subID = 255;
                      r.keyOffSound = true;
                      Numbered(r.keyOffTimeToLevelTable, 0x12);
                      r.keyOffTimeToLevelTable.sens = 50;
                  }),
                  "00 64 00 00 19 70 00 12 00 01 00 FF", "64 00 00 00 19 70 12 00 01 00 FF 00"});
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(TRIGGER_BLOCK_TQRM().GetBinByteSize(Setting(ENDIAN_BIG)), 12u);
    TABLE_LIST tables;
    TRIGGER_BLOCK_TQRM().AddTablesTo(tables, Setting(ENDIAN_BIG));
    EXPECT_TRUE(tables.empty());
}

// The switches form a 16-bit word in bytes 8 and 9. From binary version 1.2.5 on it also holds the
// mezzo-piano, mezzo-forte and breath-noise switches. Before that their bits are written as 0, and
// a block that has one of them set isn't convertible.
TEST_F(TQRM, TriggerSwitchLayoutsByBinaryVersion) {
    const UVF_BINARY_VERSION before = UVF_BINARY_VERSION::Version1_2_4();
    const UVF_BINARY_VERSION from = UVF_BINARY_VERSION::Version1_2_5();
    const UVF_BINARY_VERSION later(1, 3, 0);

    TRIGGER_BLOCK_TQRM mezzoForte;
    mezzoForte.GetData().tqMezzoForteUpperLower = true;
    EXPECT_FALSE(mezzoForte.IsConvertible(before));
    EXPECT_TRUE(mezzoForte.IsConvertible(from));
    EXPECT_TRUE(mezzoForte.IsConvertible(later));
    // The mezzo-forte bit is 0x0400, so 0x04 stands in the upper byte: byte 8 in big-endian order,
    // byte 9 in little-endian.
    EXPECT_EQ(TriggerBytes(mezzoForte, ENDIAN_BIG, before)[8], 0x00);
    EXPECT_EQ(TriggerBytes(mezzoForte, ENDIAN_BIG, from)[8], 0x04);
    EXPECT_EQ(TriggerBytes(mezzoForte, ENDIAN_BIG, later)[8], 0x04);
    EXPECT_EQ(TriggerBytes(mezzoForte, ENDIAN_LITTLE, later)[9], 0x04);

    struct SWITCH_CASE {
        const char* name;
        // A pointer to member lets one loop body set a different switch for each case.
        UVF_FLAG UVF_TRIGGER_BLOCK_TQRM::*flag;
        std::uint16_t word;     // from 1.2.5
        std::uint16_t oldWord;  // before
    };
    using R = UVF_TRIGGER_BLOCK_TQRM;
    for (const SWITCH_CASE& c :
         std::vector<SWITCH_CASE>{{"pianoUpperLower", &R::tqPianoUpperLower, 0x8000, 0x8000},
                                  {"mezzoPianoUpperLower", &R::tqMezzoPianoUpperLower, 0x4000, 0},
                                  {"pianoExtra", &R::tqPianoExtra, 0x2000, 0x2000},
                                  {"mezzoPianoExtra", &R::tqMezzoPianoExtra, 0x1000, 0},
                                  {"forteUpperLower", &R::tqForteUpperLower, 0x0800, 0x0800},
                                  {"mezzoForteUpperLower", &R::tqMezzoForteUpperLower, 0x0400, 0},
                                  {"forteExtra", &R::tqForteExtra, 0x0200, 0x0200},
                                  {"mezzoForteExtra", &R::tqMezzoForteExtra, 0x0100, 0},
                                  {"firstKeyOnHead", &R::firstKeyOnHead, 0x0080, 0x0080},
                                  {"alternateHead", &R::alternateHead, 0x0040, 0x0040},
                                  {"legatoHead", &R::legatoHead, 0x0020, 0x0020},
                                  {"breathNoiseUpperLower", &R::tqBreathNoiseUpperLower, 0x0008, 0},
                                  {"breathNoiseExtra", &R::tqBreathNoiseExtra, 0x0004, 0},
                                  {"keyOffSound", &R::keyOffSound, 0x0001, 0x0001}}) {
        SCOPED_TRACE(c.name);
        TRIGGER_BLOCK_TQRM block;
        block.GetData().*(c.flag) = true;
        // `before` is the last layout without the additions and `from` the first with them, so a
        // wrong limit by one version would show.
        for (const UVF_BINARY_VERSION& version : {before, from}) {
            const std::uint16_t word = version == from ? c.word : c.oldWord;
            const auto big = TriggerBytes(block, ENDIAN_BIG, version);
            const auto little = TriggerBytes(block, ENDIAN_LITTLE, version);
            // The shift binds more tightly than the bitwise or: bytes 04 and 00 give 0x0400. The
            // little-endian line below takes the bytes the other way round and must reach the same
            // word.
            EXPECT_EQ(big[8] << 8 | big[9], word);
            EXPECT_EQ(little[9] << 8 | little[8], word);
            EXPECT_EQ(big[2], 0);
            EXPECT_EQ(big[3], 0);
        }
        // A switch without a bit in the old word is one that was added. It must then block the
        // conversion to 1.2.4 and count as a modified 1.13 parameter; the older switches must do
        // neither.
        const bool added = c.oldWord == 0;
        EXPECT_EQ(block.IsConvertible(before), !added);
        EXPECT_EQ(block.GetData().HasModifiedAddedParameters(UVF_VERSION::Version1_13()), added);
        EXPECT_TRUE(block.IsConvertible(from));
    }
}

// Upper and lower used to be separate switches and now share one. The older names can set it but
// not clear it, while the new name assigns its value; children apply in document order. So Lower
// ON followed by UpperLower OFF ends as false, and UpperLower ON followed by Upper OFF stays true.
TEST_F(TQRM, TriggerOlderNamesCanOnlyTurnASwitchOn) {
    struct ORDER_CASE {
        const char* children;
        bool piano;
        bool forte;
    };
    for (const ORDER_CASE& c : std::vector<ORDER_CASE>{
             {"<tqPianoLower>ON</tqPianoLower><tqPianoUpperLower>OFF</tqPianoUpperLower>", false,
              false},
             {"<tqPianoUpperLower>ON</tqPianoUpperLower><tqPianoUpper>OFF</tqPianoUpper>", true,
              false},
             {"<tqPianoUpper>OFF</tqPianoUpper><tqPianoLower>ON</tqPianoLower>", true, false},
             {"<tqForteUpper>ON</tqForteUpper>", false, true},
             {"<tqForteUpperLower>ON</tqForteUpperLower><tqForteLower>OFF</tqForteLower>", false,
              true},
             {"<tqForteLower>ON</tqForteLower><tqForteUpperLower>OFF</tqForteUpperLower>", false,
              false}}) {
        SCOPED_TRACE(c.children);
        TRIGGER_BLOCK_TQRM block;
        ASSERT_TRUE(
            LoadFrom(block, std::string("<triggerBlock>") + c.children + "</triggerBlock>"));
        EXPECT_EQ(block.GetData().tqPianoUpperLower.value, c.piano);
        EXPECT_EQ(block.GetData().tqForteUpperLower.value, c.forte);
        const std::string text = UvfTextOf(block);
        // The closing ">" is part of the search because tqPianoUpper is also the beginning of the
        // current name tqPianoUpperLower, which does appear in the text.
        EXPECT_FALSE(Contains(text, "tqPianoUpper>")) << text;
        EXPECT_FALSE(Contains(text, "tqForteLower>")) << text;
    }
    EXPECT_TRUE(sink.Texts().empty());
}

// The sub-ID 255 is the largest value that can be read, though the record gives it two bytes. The
// test takes it through the text and the record, then tries what lies beyond it.
TEST_F(TQRM, TriggerUvfAndItsSubId) {
    TRIGGER_BLOCK_TQRM block;
    ASSERT_TRUE(LoadFrom(block,
                         "<triggerBlock><subID>255</subID><legatoHead>ON</legatoHead>"
                         "<keyOffSoundKeyOffTime>30</keyOffSoundKeyOffTime></triggerBlock>"));
    EXPECT_EQ(block.GetData().subID, 255);
    const auto big = BinOf(block, Setting(ENDIAN_BIG));
    EXPECT_EQ(big[10], 0x00);
    EXPECT_EQ(big[11], 0xFF);
    const std::string text = UvfTextOf(block);
    EXPECT_TRUE(Contains(text, "<subID>255</subID>")) << text;
    EXPECT_LT(text.find("<keyOnDelayTime>"), text.find("<tqPianoUpperLower>"));
    EXPECT_LT(text.find("<tqBreathNoiseExtra>"), text.find("<legatoHead>"));
    EXPECT_LT(text.find("<firstKeyOnHead>"), text.find("<subID>"));
    EXPECT_LT(text.find("<subID>"), text.find("<keyOffSound>"));
    EXPECT_LT(text.find("<keyOffSoundKeyOffTime>"), text.find("<keyOffTimeToLevelTable"));
    TRIGGER_BLOCK_TQRM read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == block.GetData());
    // Changing the re-read copy by one shows that the sub-ID takes part in equality, which the
    // check before couldn't tell.
    read.GetData().subID = 254;
    EXPECT_FALSE(read.GetData() == block.GetData());
    EXPECT_FALSE(block.GetData() == UVF_TRIGGER_BLOCK_XA{});

    // Three kinds of bad input: one more than the sub-ID holds, text that isn't a number, and a
    // time too large for a 32-bit int. Each must throw and leave exactly one error of the trigger
    // block.
    for (const char* child : {"<subID>256</subID>", "<subID>x</subID>",
                              "<keyOnDelayTime>99999999999</keyOnDelayTime>"}) {
        SCOPED_TRACE(child);
        CAPTURING_MESSENGER caseSink;
        TRIGGER_BLOCK_TQRM failing;
        EXPECT_ANY_THROW(
            LoadFrom(failing, std::string("<triggerBlock>") + child + "</triggerBlock>"));
        ASSERT_EQ(caseSink.Messages().size(), 1u);
        EXPECT_EQ(caseSink.Messages()[0].level, VMSG_ERROR);
        EXPECT_EQ(caseSink.Messages()[0].code, MSGCODE::TRIGGER_BLOCK);
    }
    // Repeats the 256 case to pin the exception type and the wording, which the loop leaves open.
    // A new messenger keeps the messages of the loop out of the list.
    CAPTURING_MESSENGER subIdSink;
    TRIGGER_BLOCK_TQRM failing;
    EXPECT_THROW(LoadFrom(failing, "<triggerBlock><subID>256</subID></triggerBlock>"),
                 std::out_of_range);
    EXPECT_EQ(subIdSink.Texts(), std::vector<std::string>{"subID: Out of range."});
}

// ---- Pan --------------------------------------------------------------------------------------

TEST_F(TQRM, PanRecords) {
    // One pan value with its record and whether writing it reports a clamp.
    struct PAN_CASE {
        const char* name;
        double pan;
        const char* bytes;
        bool reported;
    };
    for (const PAN_CASE& c : std::vector<PAN_CASE>{{"default", 0.0, "40 00 FF FF", false},
                                                   {"right", 1.0, "7F 00 FF FF", false},
                                                   {"left", -1.0, "01 00 FF FF", false},
                                                   {"beyondRight", 3.0, "7F 00 FF FF", true}}) {
        SCOPED_TRACE(c.name);
        CAPTURING_MESSENGER caseSink;
        PAN_BLOCK_TQRM block;
        block.GetData().pan = c.pan;
        EXPECT_EQ(BinOf(block, Setting(ENDIAN_BIG)), HexBytes(c.bytes));
        if (c.reported) {
            EXPECT_EQ(caseSink.Texts(),
                      std::vector<std::string>{"pan: Rounded to the range. (1..127)"});
            EXPECT_EQ(caseSink.Messages()[0].code, MSGCODE::PAN_BLOCK);
        } else {
            EXPECT_TRUE(caseSink.Texts().empty());
        }
        // The little-endian record is written after the messages have been checked, because a
        // clamped value is reported on each writing and the list above expects one entry. The
        // bytes are the same in both orders.
        EXPECT_EQ(BinOf(block, Setting(ENDIAN_LITTLE)), HexBytes(c.bytes));
    }
    EXPECT_EQ(PAN_BLOCK_TQRM().GetBinByteSize(Setting(ENDIAN_BIG)), 4u);
}

// The scaling table belongs to the XA pan block. Here it is skipped without a message, is not
// collected and doesn't return in the text, although the record has FFFF in its last two bytes.
TEST_F(TQRM, PanUvfSkipsAScalingTable) {
    PAN_BLOCK_TQRM block;
    ASSERT_TRUE(LoadFrom(block,
                         "<panBlock><pan>0.25</pan><panScalingTable number=\"2\"><name>t</name>"
                         "<bp><index>0</index><value>4</value></bp><idNumber>0</idNumber>"
                         "<sens>60</sens></panScalingTable></panBlock>"));
    EXPECT_EQ(block.GetData().pan, 0.25);
    TABLE_LIST tables;
    block.AddTablesTo(tables, Setting(ENDIAN_BIG));
    EXPECT_TRUE(tables.empty());
    const std::string text = UvfTextOf(block);
    EXPECT_TRUE(Contains(text, "xsi:type=\"uvf:PAN_BLOCK_TQRM\"")) << text;
    // The writer uses six decimals, which is enough to bring 0.25 back unchanged for the
    // comparison below.
    EXPECT_TRUE(Contains(text, "<pan>0.250000</pan>")) << text;
    EXPECT_FALSE(Contains(text, "panScalingTable")) << text;
    PAN_BLOCK_TQRM read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == block.GetData());
    // Given the same pan on purpose, so the inequality can only come from the class of the record.
    UVF_PAN_BLOCK_XA xa;
    xa.pan = 0.25;
    EXPECT_FALSE(block.GetData() == xa);

    // An unreadable pan fails the read and is not reported by the block.
    EXPECT_THROW(LoadFrom(read, "<panBlock><pan>left</pan></panBlock>"), std::invalid_argument);
    EXPECT_TRUE(sink.Texts().empty());
}

// ---- Pitch ------------------------------------------------------------------------------------

TEST_F(TQRM, PitchRecords) {
    using PIT = PITCH_BLOCK_TQRM;
    ExpectGolden({"default", Written<PIT>(), "00 00 FF FF 3C 00 00 00", "00 00 FF FF 3C 00 00 00"});
    ExpectGolden({"table", Written<PIT>([](auto& r) { Numbered(r.tuningCurveTable, 0x12); }),
                  "00 00 00 12 3C 00 00 00", "00 00 12 00 3C 00 00 00"});
    ExpectGolden({"values", Written<PIT>([](auto& r) {
                      // Coarse -12 is stored as F4 in two's complement, the fine value 49.5 is
                      // rounded up to 50 (0x32), and note 72 is 0x48.
                      r.tuneCoarse = -12;
                      r.tuneFine = 49.5;
                      r.pitchScalingCenterNote = 72;
                  }),
                  "F4 32 FF FF 48 00 00 00", "F4 32 FF FF 48 00 00 00"});
    EXPECT_TRUE(sink.Texts().empty());
    TABLE_LIST tables;
    PIT().AddTablesTo(tables, Setting(ENDIAN_BIG));
    EXPECT_TRUE(tables.empty());

    struct SENS_CASE {
        int sens;
        std::uint8_t code;
    };
    // The sensitivity isn't stored as such but as one of six codes. The cases sit on both sides of
    // each limit: 75 gives 0, 74 to 35 give 1, 34 to 15 give 2, 14 to 8 give 3, 7 to 3 give 4, and
    // 2 or less gives 5. A negative value falls into the last step without a notice.
    for (const SENS_CASE& c : std::vector<SENS_CASE>{{75, 0},
                                                     {74, 1},
                                                     {35, 1},
                                                     {34, 2},
                                                     {15, 2},
                                                     {14, 3},
                                                     {8, 3},
                                                     {7, 4},
                                                     {3, 4},
                                                     {2, 5},
                                                     {-1, 5}}) {
        PIT block;
        block.GetData().pitchScalingSens = c.sens;
        EXPECT_EQ(BinOf(block, Setting(ENDIAN_BIG))[5], c.code) << c.sens;
    }
    EXPECT_TRUE(sink.Texts().empty());

    PIT clamped;
    // Each value lies just outside its range, and the clamped results are 63 (3F), -100 (9C) and
    // 127 (7F). The notices follow the order of the bytes here.
    clamped.GetData().tuneCoarse = 64;
    clamped.GetData().tuneFine = -100.5;
    clamped.GetData().pitchScalingCenterNote = 128;
    EXPECT_EQ(BinOf(clamped, Setting(ENDIAN_BIG)), HexBytes("3F 9C FF FF 7F 00 00 00"));
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{"tuneCoarse: Rounded to the range. (-64..63)",
                                        "tuneFine: Rounded to the range. (-100..100)",
                                        "pitchScalingCenterNote: Rounded to the range. (0..127)"}));
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::PITCH_BLOCK);
}

// Hold time and envelope depth are XA children that this block passes over, so they are lost when
// the document is saved again. The note name C4 reads as 72.
TEST_F(TQRM, PitchUvfSkipsTheEnvelope) {
    PITCH_BLOCK_TQRM block;
    ASSERT_TRUE(LoadFrom(block,
                         "<pitchBlock><tuneFine>-3.5</tuneFine><holdTime>100</holdTime>"
                         "<EGDepth>50</EGDepth><pitchScalingCenterNote>C4</pitchScalingCenterNote>"
                         "<pitchScalingSens>20</pitchScalingSens></pitchBlock>"));
    EXPECT_EQ(block.GetData().tuneFine, -3.5);
    EXPECT_EQ(block.GetData().pitchScalingCenterNote, 72);
    EXPECT_EQ(block.GetData().pitchScalingSens, 20);
    const std::string text = UvfTextOf(block);
    EXPECT_TRUE(Contains(text, "xsi:type=\"uvf:PITCH_BLOCK_TQRM\"")) << text;
    EXPECT_FALSE(Contains(text, "holdTime")) << text;
    EXPECT_FALSE(Contains(text, "EGDepth")) << text;
    // The text has the fine tune before the coarse one, while the binary record has them the other
    // way round. The two orders are independent of each other.
    EXPECT_LT(text.find("<tuneFine>"), text.find("<tuneCoarse>"));
    EXPECT_LT(text.find("<tuneCoarse>"), text.find("<tuningCurveTable"));
    EXPECT_LT(text.find("<tuningCurveTable"), text.find("<pitchScalingCenterNote>"));
    EXPECT_LT(text.find("<pitchScalingCenterNote>"), text.find("<pitchScalingSens>"));
    PITCH_BLOCK_TQRM read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == block.GetData());
    UVF_PITCH_BLOCK_XA xa;
    EXPECT_FALSE(PITCH_BLOCK_TQRM().GetData() == xa);

    // Loads into a block that was read successfully before, so the failure comes from this
    // document alone, and the message names the child that couldn't be read.
    EXPECT_THROW(LoadFrom(read, "<pitchBlock><tuneCoarse>x</tuneCoarse></pitchBlock>"),
                 std::invalid_argument);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"tuneCoarse: Invalid value."});
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::PITCH_BLOCK);
}

// ---- Filter -----------------------------------------------------------------------------------

TEST_F(TQRM, FilterIsTheXaFilterUnderItsOwnName) {
    ExpectGolden({"default", Written<FILTER_BLOCK_TQRM>(), defaultFilterBE, defaultFilterLE});
    ExpectDefaultFilterClampsBothCutoffs<FILTER_BLOCK_TQRM>();

    FILTER_BLOCK_TQRM tqrm;
    FILTER_BLOCK_XA xa;
    std::string tqrmText = UvfTextOf(tqrm);
    std::string xaText = UvfTextOf(xa);
    EXPECT_TRUE(Contains(tqrmText, "xsi:type=\"uvf:FILTER_BLOCK_TQRM\"")) << tqrmText;
    // The 17 is the length of "FILTER_BLOCK_TQRM". Only the first occurrence, the type attribute,
    // is replaced; any other difference between the two texts remains and fails the comparison.
    tqrmText.replace(tqrmText.find("FILTER_BLOCK_TQRM"), 17, "FILTER_BLOCK_XA");
    EXPECT_EQ(tqrmText, xaText);
    EXPECT_FALSE(tqrm.GetData() == xa.GetData());

    // Filter type 22 can be written from binary version 1.2.3 on, so the two neighbouring versions
    // 1.2.2 and 1.2.3 mark the limit.
    tqrm.GetData().dcfFilterType = static_cast<UVF_FILTER_TYPE>(22);
    EXPECT_FALSE(tqrm.IsConvertible(UVF_BINARY_VERSION::Version1_2_2()));
    EXPECT_TRUE(tqrm.IsConvertible(UVF_BINARY_VERSION::Version1_2_3()));
}

}  // namespace
}  // namespace VSF::TEST::tqrm_test
