// The XA trigger block: its 8-byte record in both byte orders, every switch at its bit, the key-off
// time that does not depend on the key-off sound, clamps and the UVF round trip.
// The XA common: its 40-byte record by basic mode, the wave-cycle maximum of the trigger blocks,
// the controller tables, a basic mode out of range, the element count gate, and a small XA
// voice file (with the old spelling "waveformFile") read and written back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/ha/tests/family_test_support.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/types/xa/xa_voice.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/voice_documents.h"

namespace VSF::TEST::xa_test {
namespace {

using TRG = TRIGGER_BLOCK_XA;
using R = UVF_TRIGGER_BLOCK_XA;

// Golden bytes are given big-endian first, then little-endian. The 16-bit words at offsets 0, 2
// and 6 swap their bytes between the two, while bytes 4 and 5 stay where they are.
TEST(XA_TRIGGER, Records) {
    CAPTURING_MESSENGER sink;
    ExpectGolden({"default", Written<TRG>(), "00 00 00 00 00 F0 FF FF", "00 00 00 00 00 F0 FF FF"});
    // The time is stored in tens: 500 becomes 50, or 32 hex, in byte 4. keyOffSound stays off here
    // and the time is written all the same.
    ExpectGolden({"keyOffTimeWithoutSound",
                  Written<TRG>([](R& r) { r.keyOffSoundKeyOffTime = 500; }),
                  "00 00 00 00 32 F0 FF FF", "00 00 00 00 32 F0 FF FF"});
    // The time keeps its default, so only bit 0 of the switch word differs from the default
    // record.
    ExpectGolden({"keyOffSound", Written<TRG>([](R& r) { r.keyOffSound = true; }),
                  "00 00 00 01 00 F0 FF FF", "00 00 01 00 00 F0 FF FF"});
    // 12340 / 10 = 1234, or 04D2. The table word goes from FFFF (no table) to 8012, the preset
    // number with the top bit set, and byte 5 changes from F0 to 00.
    ExpectGolden({"delayAndTable", Written<TRG>([](R& r) {
                      r.keyOnDelayTime = 12340;
                      r.keyOffTimeToLevelTable.presetTable = 0x12;
                      r.keyOffTimeToLevelTable.sens = 7;
                  }),
                  "04 D2 00 00 00 00 80 12", "D2 04 00 00 00 00 12 80"});
    // None of the records above may log a clamp, the default one included, although its key-off
    // time is written as 0.
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(TRG().GetBinByteSize(Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0())), 8u);
    EXPECT_TRUE(TRG().IsConvertible(UVF_BINARY_VERSION::Version1_0_0()));
}

// One switch, picked by member pointer, and the two bytes expected at offset 2 when it alone is
// on.
struct SWITCH_CASE {
    UVF_FLAG R::*flag;
    std::string bigEndian;
    std::string littleEndian;
};

TEST(XA_TRIGGER, EverySwitchHasItsBitInBothByteOrders) {
    for (const SWITCH_CASE& c : std::vector<SWITCH_CASE>{{&R::controllerSw1, "80 00", "00 80"},
                                                         {&R::controllerSw2, "40 00", "00 40"},
                                                         {&R::controllerSw3, "20 00", "00 20"},
                                                         {&R::portamento, "10 00", "00 10"},
                                                         {&R::legatoUpper, "08 00", "00 08"},
                                                         {&R::legatoLower, "04 00", "00 04"},
                                                         {&R::waveCycle1, "00 80", "80 00"},
                                                         {&R::waveCycle2, "00 40", "40 00"},
                                                         {&R::waveCycle3, "00 20", "20 00"},
                                                         {&R::waveCycle4, "00 10", "10 00"},
                                                         {&R::chordTrigger, "00 08", "08 00"},
                                                         {&R::footSwTrigger, "00 04", "04 00"},
                                                         {&R::keyOffSound, "00 01", "01 00"}}) {
        // Each case starts from a default block, so a switch that also set another one's bit would
        // fail the compare. Bits 9, 8 and 1 belong to no switch and have no case.
        const RECORD_WRITER write = Written<TRG>([&](R& r) { r.*(c.flag) = true; });
        for (const auto& [endian, expected] :
             {std::pair{ENDIAN_BIG, c.bigEndian}, {ENDIAN_LITTLE, c.littleEndian}}) {
            const auto bytes = write(Setting(endian));
            EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 2, bytes.begin() + 4),
                      HexBytes(expected))
                << c.bigEndian;
        }
    }
}

// The limits apply to the stored value, after the division by ten: 20005 gives 2000.5 and is held
// at 2000 (07D0), 3 gives 0.3 and is raised to 1, 3000 gives 300 and is held at 255.
TEST(XA_TRIGGER, Clamps) {
    const std::vector<CLAMP_CASE> cases = {
        {"delay20005", With<TRG>([](R& r) { r.keyOnDelayTime = 20005; }), 0, "07 D0",
         "keyOnDelayTime: Rounded to the range. (0..2000)"},
        {"keyOff3", With<TRG>([](R& r) { r.keyOffSoundKeyOffTime = 3; }), 4, "01",
         "keyOffSoundKeyOffTime: Rounded to the range. (1..255)"},
        {"keyOff3000", With<TRG>([](R& r) { r.keyOffSoundKeyOffTime = 3000; }), 4, "FF",
         "keyOffSoundKeyOffTime: Rounded to the range. (1..255)"},
    };
    for (const CLAMP_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CAPTURING_MESSENGER sink;
        const auto bytes = c.write();
        ExpectClamp(c, bytes, sink.Texts());
        // at(0) throws when nothing was logged, so a lost message fails the test instead of
        // reading past the end.
        EXPECT_EQ(sink.Messages().at(0).code, MSGCODE::TRIGGER_BLOCK);
    }
}

TEST(XA_TRIGGER, UvfRoundTripInFieldOrder) {
    TRG block;
    R& r = block.GetData();
    r.keyOnDelayTime = 20;
    r.portamento = true;
    r.waveCycle3 = true;
    r.footSwTrigger = true;
    r.keyOffSoundKeyOffTime = 90;
    r.keyOffTimeToLevelTable.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    // One point has a negative second value, so its sign has to survive the text form as well.
    r.keyOffTimeToLevelTable.bp = {{0, 10}, {64, -3}, {127, 0}};
    const std::string text = UvfTextOf(block);
    EXPECT_NE(text.find("<triggerBlock xsi:type=\"uvf:TRIGGER_BLOCK_XA\">"), std::string::npos)
        << text;
    // Moves forward with each tag found, so the loop fails on a wrong order as well as on a
    // missing tag.
    std::size_t last = 0;
    // "keyOffSound>" carries its closing bracket so that the search cannot match the longer tag
    // keyOffSoundKeyOffTime, which starts the same way.
    for (const char* child :
         {"keyOnDelayTime", "controllerSw1", "controllerSw2", "controllerSw3", "portamento",
          "legatoUpper", "legatoLower", "waveCycle1", "waveCycle2", "waveCycle3", "waveCycle4",
          "chordTrigger", "footSwTrigger", "keyOffSound>", "keyOffSoundKeyOffTime",
          "keyOffTimeToLevelTable"}) {
        const std::size_t at = text.find(std::string("<") + child);
        ASSERT_NE(at, std::string::npos) << child;
        EXPECT_GT(at, last) << child;
        last = at;
    }
    TRG read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == r);
    // The list holds addresses, so the expected entry is the table inside `read` itself, not an
    // equal copy. A break point table has no preset to refer to and must be put out with the
    // image.
    TABLE_LIST tables;
    read.AddTablesTo(tables, Setting(ENDIAN_BIG));
    EXPECT_EQ(tables, TABLE_LIST{&read.GetData().keyOffTimeToLevelTable});
}

// ---- Common -----------------------------------------------------------------------------------

class XA_COMMON : public ::testing::Test {
protected:
    // The helpers below all go through the voice's common, so it has to exist before a test body
    // runs.
    void SetUp() override {
        RegisterVoiceTypes();
        voice.CreateVoiceCommon();
    }

    VOICE_COMMON_XA& Common() { return voice.VsfVoiceCommon(); }
    UVF_XA_SETUP& SetupRecord() { return Common().GetData().setup; }
    // Writes the record afresh on each call, so a clamp message is logged again with each call
    // too.
    std::vector<unsigned char> Record(ENDIAN_TYPE endian = ENDIAN_BIG) {
        return CommonRecordOf(Common(), Setting(endian));
    }
    std::vector<unsigned char> ModeBytes(std::size_t count) {
        const auto bytes = Record();
        return {bytes.begin() + 16, bytes.begin() + 16 + static_cast<std::ptrdiff_t>(count)};
    }

    // Declared first so that it is already capturing while the voice is built. The stream factory
    // stands before the voice because the voice's constructor takes it.
    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_XA voice{files};
};

TEST_F(XA_COMMON, DefaultRecordRaisesTheKeyOffVelocityOnce) {
    std::vector<unsigned char> golden(40, 0);
    golden[0] = 0x66;
    golden[6] = golden[7] = 0xFF;  // no velocity convert table
    // The default keyOffSoundLessThanVel lies below the lowest stored value, so it is written as 1
    // and reported.
    golden[29] = 1;
    // Record() is called just once here: a second write would log the clamp again and break the
    // compare of the texts below.
    EXPECT_EQ(Record(), golden);
    EXPECT_EQ(sink.Texts(),
              std::vector<std::string>{"keyOffSoundLessThanVel: Rounded to the range. (1..127)"});
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_COMMON);
}

struct XA_MODE_CASE {
    const char* name;
    std::function<void(UVF_XA_SETUP&)> set;
    std::string bytes;  // 12..27
};

// Each string starts with the mode in byte 12 and three zero bytes; the block of the chosen mode
// follows from byte 16.
TEST_F(XA_COMMON, ModeBlocks) {
    const std::vector<XA_MODE_CASE> cases = {
        {"none", [](auto& s) { s.xaBasicMode = 0; },
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"controller",
         [](auto& s) {
             s.xaBasicMode = 1;
             // Only the low bit is kept, so 3 is written as 01.
             s.controller.controller = 3;
             s.controller.noteCondition = 2;
             // The table words: preset 5 gives 8005, the data table gives its ROM number 0102, and
             // the third table, left unset, gives FFFF.
             s.controller.controllerSw1Table.presetTable = 5;
             s.controller.controllerSw2Table.tableType = UVF_TABLE::DATA_TYPE;
             s.controller.controllerSw2Table.romTableNumber = 0x0102;
         },
         "01 00 00 00 01 02 80 05 01 02 FF FF 00 00 00 00"},
        {"portamento", [](auto& s) { s.xaBasicMode = 2; },
         "02 00 00 00 00 00 01 01 00 00 00 00 00 00 00 00"},
        {"portamentoSet",
         [](auto& s) {
             s.xaBasicMode = 2;
             s.portamento.modeType = 1;
             s.portamento.monoType = 2;
             // 7 and 90 (5A) lie inside 1..127 and pass unchanged. Byte 20 stays 0 in this mode,
             // and triggerAvailable lands in byte 21.
             s.portamento.noteInterval = 7;
             s.portamento.lessThanVel = 90;
             s.portamento.triggerAvailable = true;
         },
         "02 00 00 00 01 02 07 5A 00 01 00 00 00 00 00 00"},
        {"legato", [](auto& s) { s.xaBasicMode = 3; },
         "03 00 00 00 00 0A 00 0C 7F 7F 7F 7F 7F 00 00 00"},
        {"legatoSet",
         [](auto& s) {
             s.xaBasicMode = 3;
             s.legato.modeType = 1;
             // 250 / 10 = 25, or 19 hex. Further on, interval 5 with bit 7 set gives 85 and
             // velocity 64 with bit 7 set gives C0.
             s.legato.timeFrame = 250;
             s.legato.direction = 2;
             s.legato.noteInterval = 5;
             s.legato.noteIntervalBelowAbove = true;
             s.legato.velocity = 64;
             s.legato.velocityBelowAbove = true;
             // This time is stored in hundreds: 1000 gives 10 (0A). holdTime is treated the same
             // way, and its 250 gives 2.5, which rounds up to 3.
             s.legato.retriggerTime = 1000;
             s.legato.decayRate = 3;
             s.legato.holdTime = 250;
             s.legato.holdRate = 4;
         },
         "03 00 00 00 01 19 02 85 C0 0A 03 03 04 00 00 00"},
        {"waveCycle",
         [](auto& s) {
             s.xaBasicMode = 4;
             s.waveCycle.modeType = 2;
             // Byte 17 stays 00 in spite of this 3, because no trigger of the voice has a wave
             // cycle switch on.
             s.waveCycle.maxNumber = 3;  // not the trigger blocks'
         },
         "04 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00"},
        // Outside 0..4: the low byte as stored, no mode bytes.
        {"minus1",
         [](auto& s) {
             // -1 & FF gives FF. The legato field set next to it shows that no mode block is
             // written, since byte 16 stays 00.
             s.xaBasicMode = -1;
             s.legato.modeType = 1;
         },
         "FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"five", [](auto& s) { s.xaBasicMode = 5; },
         "05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"largeMode", [](auto& s) { s.xaBasicMode = 0x103; },
         "03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    };
    for (const XA_MODE_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh setup keeps fields of one case from leaking into the next.
        // keyOffSoundLessThanVel is put in range first, or its clamp message would turn up in
        // every case.
        SetupRecord() = UVF_XA_SETUP{};
        SetupRecord().keyOffSoundLessThanVel = 1;
        c.set(SetupRecord());
        CAPTURING_MESSENGER caseSink;
        const auto bytes = Record();
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 12, bytes.begin() + 28),
                  HexBytes(c.bytes));
        // The full value decides, not the stored byte: 0x103 is stored as 03, the same byte as
        // legato mode, yet it counts as out of range and its block stays empty.
        const int mode = SetupRecord().xaBasicMode;
        if (mode < 0 || mode > 4) {
            EXPECT_EQ(caseSink.Texts(),
                      std::vector<std::string>{"xaBasicMode: Out of range. (0-4)\n"});
            EXPECT_EQ(caseSink.Messages()[0].level, VMSG_NOTICE);
        } else {
            // front() is evaluated only when the check fails, which is when there is a text to
            // show.
            EXPECT_TRUE(caseSink.Texts().empty()) << caseSink.Texts().front();
        }
    }
}

TEST_F(XA_COMMON, SetupFieldsAfterTheModeBlockAndLegatoClampOrder) {
    UVF_XA_SETUP& s = SetupRecord();
    // The mode type fields are masked and log nothing: 6 & 3 = 2, 9 & 7 = 1, and 0x13 & 0x0F = 3.
    s.keyOffSoundModeType = 6;
    s.keyOffSoundLessThanVel = 200;
    s.chordTriggerModeType = 9;
    s.pitchBendModeType = 3;
    s.footSwTriggerModeType = 0x13;
    // Stored unchanged as C8 with no message, unlike the note on the next line, where 130 is held
    // at 127.
    s.footSwTriggerControllerNum = 200;
    s.footSwTriggerNoteKeyOnNote = 130;
    s.footSwTrigger2Enable = true;
    s.xaBasicMode = 3;
    s.legato.velocity = 0;
    s.legato.timeFrame = 5000;
    const auto bytes = Record();
    // Bytes 31, 33, 36 and 39 belong to no setup field and stay 0.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 28, bytes.end()),
              HexBytes("02 7F 01 00 03 00 03 C8 00 7F 01 00"));
    // 5000 / 10 = 500, which is held at 255. The velocity of 0 in byte 20 is raised to 1.
    EXPECT_EQ(bytes[17], 0xFF);
    EXPECT_EQ(bytes[20], 0x01);
    // The messages come in the order of writing: the fields behind the mode block are filled
    // before the block itself, and in the block the velocity goes before the time frame.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                                "keyOffSoundLessThanVel: Rounded to the range. (1..127)",
                                "footSwTriggerNoteKeyOnNote: Rounded to the range. (0..127)",
                                "velocity: Rounded to the range. (1..127)",
                                "timeFrame: Rounded to the range. (0..255)"}));
}

TEST_F(XA_COMMON, WaveCycleMaximumOfTheOutputElementsTriggers) {
    // In range, so that the three writes below log nothing and the sink is still empty at the end.
    SetupRecord().keyOffSoundLessThanVel = 1;
    SetupRecord().xaBasicMode = 4;
    // Must have no effect: byte 17 is worked out from the triggers, not from this field.
    SetupRecord().waveCycle.maxNumber = 1;
    AddElements(Common(), 3);
    Common().VsfVoiceElement(0).EditTrgBlock().waveCycle2 = true;
    // Element 1 plays its bank's trigger; element 2, with waveCycle4 of its own, is not output.
    auto& banked = Common().VsfVoiceElement(1);
    // With this flag on, the element's trigger is taken from its bank instead of its own block.
    banked.GetData().bankEnable[static_cast<std::size_t>(KindIndex(BLOCK_KIND::Trg))] = true;
    banked.EnsureElementBank(0).VsfBlockComposition().EnsureTrgBlock<R>().waveCycle3 = true;
    banked.EditTrgBlock().waveCycle4 = true;  // not played: the bank's trigger is
    // The larger of 2 from element 0 and 3 from the bank. A 4 would mean that element 1's own
    // trigger had been counted.
    EXPECT_EQ(Record()[17], 3);

    auto& last = Common().VsfVoiceElement(2);
    last.EditTrgBlock().waveCycle4 = true;
    // The highest switch decides, not the number of switches, so waveCycle1 next to waveCycle4
    // leaves the result at 4.
    last.EditTrgBlock().waveCycle1 = true;
    EXPECT_EQ(Record()[17], 4);
    // A disabled element drops out of the search, and the bank's 3 is the largest again.
    last.GetData().elementEnable = false;
    EXPECT_EQ(Record()[17], 3);

    R one;
    EXPECT_EQ(WaveCycleMaxNumber(one), 0);
    one.waveCycle1 = true;
    EXPECT_EQ(WaveCycleMaxNumber(one), 1);
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(XA_COMMON, ControllerTablesGoToTheImageInControllerModeOnly) {
    UVF_XA_CONTROLLER& c = SetupRecord().controller;
    // Data and break point tables have contents to put in the image. The preset between them is
    // referred to by number and is left out even in controller mode.
    c.controllerSw1Table.tableType = UVF_TABLE::DATA_TYPE;
    c.controllerSw2Table.presetTable = 4;
    c.controllerSw3Table.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    // The tables stay set the whole time, so an empty list in the other modes comes from the mode
    // alone.
    for (int mode : {0, 1, 2, 3, 4}) {
        SetupRecord().xaBasicMode = mode;
        TABLE_LIST tables;
        Common().AddTablesTo(tables, Setting(ENDIAN_BIG));
        if (mode == 1) {
            EXPECT_EQ(tables, (TABLE_LIST{&c.controllerSw1Table, &c.controllerSw3Table}));
        } else {
            EXPECT_TRUE(tables.empty()) << mode;
        }
    }
}

TEST_F(XA_COMMON, BasicModeOutOfRangeIsReportedWhenReadAndWritten) {
    // An unknown mode does not stop the load: -1 is kept as it is, and the legato block is read
    // although no mode selects it.
    VOICE_COMMON_XA common;
    ASSERT_TRUE(LoadFrom(common,
                         "<voiceCommon><xaSetup><xaBasicMode>-1</xaBasicMode>"
                         "<legato><timeFrame>300</timeFrame></legato></xaSetup></voiceCommon>"));
    EXPECT_EQ(common.GetData().setup.xaBasicMode, -1);
    EXPECT_EQ(common.GetData().setup.legato.timeFrame, 300);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"xaBasicMode: Out of range. (0-4)\n"});
    const std::string text = UvfTextOf(common);
    // One notice from the read and a second one from the write.
    EXPECT_EQ(sink.Texts().size(), 2u);
    EXPECT_NE(text.find("<xaBasicMode>-1</xaBasicMode>"), std::string::npos);
    // With an unknown mode no block is written, so the time frame of 300 does not survive a save.
    EXPECT_EQ(text.find("<legato>"), std::string::npos);
}

TEST_F(XA_COMMON, ElementCountAbove255NeedsVersion1_1_0) {
    ExpectElementCountGate(Common());
}

TEST_F(XA_COMMON, ASmallXaFileReadAndWrittenBack) {
    // Every block type carries a field or two of its own, so a block that is not loaded shows up
    // in the checks below.
    const std::string common =
        "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_XA\">"
        "<voiceElement number=\"1\"><blockComposition>"
        "<oscillatorBlock xsi:type=\"uvf:OSCILLATOR_BLOCK_XA\"><waveformFile>a.wav</waveformFile>"
        "<waveformNum>2</waveformNum></oscillatorBlock>"
        "<triggerBlock "
        "xsi:type=\"uvf:TRIGGER_BLOCK_XA\"><legatoUpper>ON</legatoUpper></triggerBlock>"
        "<lfoBlock xsi:type=\"uvf:LFO_BLOCK_XA\"><amDepth>-6</amDepth></lfoBlock>"
        "<pitchBlock xsi:type=\"uvf:PITCH_BLOCK_XA\"><holdTime>1000</holdTime></pitchBlock>"
        "<filterBlock "
        "xsi:type=\"uvf:FILTER_BLOCK_XA\"><dcf2OutputLevel>0</dcf2OutputLevel></filterBlock>"
        "</blockComposition></voiceElement>"
        "<insertionOutputVolume>-1.5</insertionOutputVolume>"
        "<xaSetup><xaBasicMode>3</xaBasicMode><legato><timeFrame>250</timeFrame><holdRate>12</"
        "holdRate>"
        "</legato><footSwTriggerNoteKeyOnNote>C3</footSwTriggerNoteKeyOnNote></xaSetup></"
        "voiceCommon>";
    const std::unique_ptr<VSF_VOICE> read = ReadVoice(VoiceDocument("PRIME_ARTIC", common), files);
    // The voice class is chosen while reading, so the cast proves that the document led to an XA
    // voice.
    auto* xa = dynamic_cast<VSF_VOICE_XA*>(read.get());
    ASSERT_NE(xa, nullptr);
    // These accessors take the element number used in the file, here 1, whereas VsfVoiceElement()
    // counts from 0.
    EXPECT_EQ(xa->ElementOscBlock(1).waveformFilePath, "a.wav");
    EXPECT_EQ(xa->ElementOscBlock(1).waveformNum, 2);
    EXPECT_TRUE(xa->ElementTrgBlock(1).legatoUpper);
    EXPECT_EQ(xa->ElementLfoBlock(1).amDepth, -6.0);
    EXPECT_EQ(xa->ElementPitBlock(1).holdTime, 1000);
    EXPECT_EQ(xa->ElementFltBlock(1).dcf2OutputLevel, 0.0);
    const UVF_XA_SETUP& s = xa->VsfVoiceCommon().GetData().setup;
    EXPECT_EQ(s.xaBasicMode, 3);
    EXPECT_EQ(s.legato.timeFrame, 250);
    EXPECT_EQ(s.legato.holdRate, 12);
    EXPECT_EQ(xa->VsfVoiceCommon().GetData().insertionOutputVolume, -1.5);

    const std::string written = WrittenVoice(*xa);
    // The old spelling is understood on reading only; a save puts the current name in its place.
    EXPECT_NE(written.find("<waveformFilePath>a.wav</waveformFilePath>"), std::string::npos);
    EXPECT_EQ(written.find("<waveformFile>"), std::string::npos);
    const std::unique_ptr<VSF_VOICE> again = ReadVoice(written, files);
    auto* xaAgain = dynamic_cast<VSF_VOICE_XA*>(again.get());
    ASSERT_NE(xaAgain, nullptr);
    ExpectSameVoice(*xaAgain, *xa);
    // Saving the voice that was read back has to give the same text, so a second round changes
    // nothing.
    EXPECT_EQ(WrittenVoice(*xaAgain), written);
    // The file gives this note as C3. Comparing the two reads checks it without fixing the number
    // that the name stands for.
    EXPECT_EQ(xaAgain->VsfVoiceCommon().GetData().setup.footSwTriggerNoteKeyOnNote,
              s.footSwTriggerNoteKeyOnNote);
}

}  // namespace
}  // namespace VSF::TEST::xa_test
