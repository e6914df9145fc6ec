// The RZ absolute voice trigger block: its 8-byte record, the key-off sound as a byte in both
// byte orders, the 10-ms default key-off time, the XA switches it does not read, and the UVF
// round trip. Its common (12 bytes, no setup) and its element: the setup, the 32-byte header
// with its clamps in their order, the bank count, an element that is not output, reading the
// element number, and a small RZ absolute voice file read and written back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/ekb_normal/tests/ekb_test_support.h"
#include "crateloom/vsf/types/ha/ha_voice.h"
#include "crateloom/vsf/types/ha/tests/family_test_support.h"
#include "crateloom/vsf/types/rz_absolute_voice/rz_absolute_voice.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/types/xa/xa_voice.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/voice_documents.h"

namespace VSF::TEST::rz_absolute_voice_test {
namespace {

using TRG = TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE;
using R = UVF_TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE;

TEST(RZ_ABSOLUTE_VOICE_TRIGGER, Records) {
    CAPTURING_MESSENGER sink;
    ExpectGolden({"default", Written<TRG>(), "00 00 00 00 01 F0 FF FF", "00 00 00 00 01 F0 FF FF"});
    ExpectGolden({"keyOffSound", Written<TRG>([](R& r) { r.keyOffSound = true; }),
                  "00 00 00 80 01 F0 FF FF", "00 00 00 80 01 F0 FF FF"});
    ExpectGolden({"noKeyOffTime", Written<TRG>([](R& r) {
                      r.keyOnDelayTime = 1000;
                      r.keyOffSoundKeyOffTime = 0;
                      r.keyOffTimeToLevelTable.sens = 100;
                      r.keyOffTimeToLevelTable.presetTable = 1;
                  }),
                  "00 64 00 00 00 F0 80 01", "64 00 00 00 00 F0 01 80"});
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(TRG().GetBinByteSize(Setting(ENDIAN_BIG)), 8u);
    EXPECT_TRUE(TRG().IsConvertible(UVF_BINARY_VERSION::Version1_0_0()));
}

TEST(RZ_ABSOLUTE_VOICE_TRIGGER, Clamps) {
    CAPTURING_MESSENGER sink;
    const auto bytes = Written<TRG>([](R& r) {
        r.keyOnDelayTime = 20005;
        r.keyOffSoundKeyOffTime = 2;
    })(Setting(ENDIAN_BIG));
    EXPECT_EQ(bytes, HexBytes("07 D0 00 00 01 F0 FF FF"));
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{"keyOnDelayTime: Rounded to the range. (0..2000)",
                                        "keyOffSoundKeyOffTime: Rounded to the range. (1..255)"}));
}

TEST(RZ_ABSOLUTE_VOICE_TRIGGER, ReadsOnlyItsOwnChildren) {
    TRG block;
    ASSERT_TRUE(
        LoadFrom(block,
                 "<triggerBlock><controllerSw1>ON</controllerSw1><portamento>ON</portamento>"
                 "<keyOffSound>ON</keyOffSound></triggerBlock>"));
    R expected;
    expected.keyOffSound = true;
    EXPECT_TRUE(block.GetData() == expected);

    const std::string text = UvfTextOf(block);
    EXPECT_NE(text.find("<triggerBlock xsi:type=\"uvf:TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE\">"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("controllerSw1"), std::string::npos) << text;
    std::size_t last = 0;
    for (const char* child :
         {"keyOnDelayTime", "keyOffSound>", "keyOffSoundKeyOffTime", "keyOffTimeToLevelTable"}) {
        const std::size_t at = text.find(std::string("<") + child);
        ASSERT_NE(at, std::string::npos) << child;
        EXPECT_GT(at, last) << child;
        last = at;
    }
    TRG read;
    ASSERT_TRUE(LoadFrom(read, text));
    EXPECT_TRUE(read.GetData() == expected);
    EXPECT_FALSE(read.GetData() == UVF_TRIGGER_BLOCK_XA{});
}

// ---- Common and element -----------------------------------------------------------------------

using ELEMENT = VOICE_ELEMENT_RZ_ABSOLUTE_VOICE;

class RZ_ABSOLUTE_VOICE_LEVELS : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVoiceTypes();
        voice.CreateVoiceCommon();
    }

    VOICE_COMMON_RZ_ABSOLUTE_VOICE& Common() { return voice.VsfVoiceCommon(); }
    // Its oscillators play waveform 0 and its filters cut at 1000 Hz: the blocks that follow the
    // header report nothing.
    static void QuietBlocks(BLOCK_COMPOSITION& composition) {
        composition.CreateBlock(BLOCK_KIND::Osc);
        composition.CreateBlock(BLOCK_KIND::Flt);
        composition.OscBlock<UVF_OSCILLATOR_BLOCK_RZ_ABSOLUTE_VOICE>().waveformNum = 0;
        auto& filter = composition.FltBlock<UVF_FILTER_BLOCK_RZ_ABSOLUTE_VOICE>();
        filter.dcfCutoff = 1000.0;
        filter.dcf2Cutoff = 1000.0;
    }
    // The element's 32-byte header (of a default element with `set` applied).
    static std::vector<unsigned char> Header(const std::function<void(ELEMENT&)>& set,
                                             ENDIAN_TYPE endian = ENDIAN_BIG) {
        ELEMENT element;
        set(element);
        QuietBlocks(element.VsfBlockComposition());
        for (int bank = 0; bank <= MAX_BANK_INDEX; ++bank) {
            if (element.HasElementBank(bank)) {
                QuietBlocks(element.VsfElementBank(bank).VsfBlockComposition());
            }
        }
        const auto bytes = BinOf(element, Setting(endian));
        EXPECT_GE(bytes.size(), 32u);
        return {bytes.begin(), bytes.begin() + std::min<std::ptrdiff_t>(
                                                   32, static_cast<std::ptrdiff_t>(bytes.size()))};
    }

    CAPTURING_MESSENGER sink;
    MEMORY_STREAM_FACTORY files;
    VSF_VOICE_RZ_ABSOLUTE_VOICE voice{files};
};

TEST_F(RZ_ABSOLUTE_VOICE_LEVELS, DefaultCommonRecord) {
    const std::string golden = "0A 00 00 00 00 00 FF FF 00 00 00 00";
    EXPECT_EQ(CommonRecordOf(Common(), Setting(ENDIAN_BIG)), HexBytes(golden));
    EXPECT_EQ(CommonRecordOf(Common(), Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION::Version1_0_0())),
              HexBytes(golden));
    Common().GetData().portamentoFingered = false;
    Common().GetData().volume = -6.0;
    AddElements(Common(), 2);
    EXPECT_EQ(CommonRecordOf(Common(), Setting(ENDIAN_BIG)),
              HexBytes("0A 10 01 00 00 00 FF FF 00 00 00 02"));
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(RZ_ABSOLUTE_VOICE_LEVELS, ElementCountAbove255NeedsVersion1_1_0) {
    ExpectElementCountGate(Common());
}

TEST_F(RZ_ABSOLUTE_VOICE_LEVELS, DefaultElementHeader) {
    const std::string golden =
        "00 40 00 00 7F 00 7F 01 00 00 00 00 FF FF FF FF FF FF 00 0F 0F 0F "
        "FF FF FF FF FF FF 00 00 FF 0F";
    EXPECT_EQ(Header([](ELEMENT&) {}), HexBytes(golden));
    EXPECT_EQ(Header([](ELEMENT&) {}, ENDIAN_LITTLE), HexBytes(golden));
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(ELEMENT().GetBinByteSize(Setting(ENDIAN_BIG)),
              32u + 4u + 8u + 4u + 28u + 32u + 32u + 80u);
}

struct HEADER_CASE {
    const char* name;
    std::function<void(ELEMENT&)> set;
    std::size_t offset;
    std::string bigEndian;
    std::string littleEndian;
    std::string notice;
};

TEST_F(RZ_ABSOLUTE_VOICE_LEVELS, ElementHeaderFields) {
    const auto setup = [](auto apply) { return [apply](ELEMENT& e) { apply(e.GetData().setup); }; };
    const std::vector<HEADER_CASE> cases = {
        {"panLeft", [](ELEMENT& e) { e.GetData().pan = -1.0; }, 1, "01", "01", ""},
        {"panRight", [](ELEMENT& e) { e.GetData().pan = 1.0; }, 1, "7F", "7F", ""},
        {"panTooFar", [](ELEMENT& e) { e.GetData().pan = 2.0; }, 1, "7F", "7F",
         "pan: Rounded to the range. (1..127)"},
        {"cutoffAttackOffset", setup([](auto& s) { s.cutoffAttackOffset = 12000.0; }), 28, "25 80",
         "80 25", "cutoffAttackOffset: Rounded to the range. (-9600..9600)"},
        {"cutoffAttackOffsetNegative", setup([](auto& s) { s.cutoffAttackOffset = -100.4; }), 28,
         "FF 9C", "9C FF", ""},
        {"ampAttackOffset", setup([](auto& s) { s.ampAttackOffset = -6.0; }), 18, "10", "10", ""},
        {"noteShift", [](ELEMENT& e) { e.GetData().noteShift = -12; }, 2, "74", "74", ""},
        {"bankEnables",
         [](ELEMENT& e) {
             e.GetData().bankEnable[static_cast<std::size_t>(KindIndex(BLOCK_KIND::Osc))] = true;
             e.GetData().bankEnable[static_cast<std::size_t>(KindIndex(BLOCK_KIND::Flt))] = true;
             e.EnsureElementBank(0);
         },
         8, "82", "82", ""},
        {"ampTables", setup([](auto& s) {
             s.velocityToAmpInitialTableSens.presetTable = 3;
             s.velocityToAmpAttackTableSens.tableType = UVF_TABLE::DATA_TYPE;
             s.velocityToAmpAttackTableSens.romTableNumber = 0x0105;
             s.catToAmpAfterTableSens.sens = 50;
             s.velocityToAmpInitialTableSens.sens = 10;
         }),
         12, "80 03 01 05 FF FF 00 01 0F 07", "03 80 05 01 FF FF 00 01 0F 07", ""},
        {"cutoffTables", setup([](auto& s) {
             s.velocityToCutoffInitialTableSens.sens = 50;
             s.velocityToCutoffAttackTableSens.sens = 10;
             s.catToCutoffAfterTableSens.sens = 6;
             s.catToCutoffAfterTableSens.presetTable = 12;
         }),
         22, "FF FF FF FF 80 0C 00 00 71 00", "FF FF FF FF 0C 80 00 00 71 00", ""},
    };
    for (const HEADER_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CAPTURING_MESSENGER caseSink;
        for (const auto& [endian, expected] :
             {std::pair{ENDIAN_BIG, c.bigEndian}, std::pair{ENDIAN_LITTLE, c.littleEndian}}) {
            const auto header = Header(c.set, endian);
            const auto bytes = HexBytes(expected);
            EXPECT_EQ(std::vector<unsigned char>(
                          header.begin() + static_cast<std::ptrdiff_t>(c.offset),
                          header.begin() + static_cast<std::ptrdiff_t>(c.offset + bytes.size())),
                      bytes);
        }
        if (c.notice.empty()) {
            EXPECT_TRUE(caseSink.Texts().empty()) << caseSink.Texts().front();
        } else {
            EXPECT_EQ(caseSink.Texts(), (std::vector<std::string>{c.notice, c.notice}));
        }
    }
}

TEST_F(RZ_ABSOLUTE_VOICE_LEVELS, ElementHeaderClampsInTheirOrder) {
    const auto header = Header([](ELEMENT& e) {
        auto& r = e.GetData();
        r.noteLimitLo = 130;
        r.noteLimitHi = 200;
        r.velocityLimitLo = 0;
        r.velocityLimitHi = 0;
        r.volume = 1.0;
        r.pan = -2.0;
        r.setup.ampAttackOffset = 3.0;
        r.setup.cutoffAttackOffset = -10000.0;
        r.noteShift = 70;
    });
    EXPECT_EQ(std::vector<unsigned char>(header.begin(), header.begin() + 8),
              HexBytes("00 01 3F 00 7F 7F 01 01"));
    EXPECT_EQ(header[18], 0);
    EXPECT_EQ(header[28], 0xDA);
    EXPECT_EQ(header[29], 0x80);
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{"noteLimitLo: Rounded to the range. (0..127)",
                                        "noteLimitHi: Rounded to the range. (0..127)",
                                        "velocityLimitLo: Rounded to the range. (1..127)",
                                        "velocityLimitHi: Rounded to the range. (1..127)",
                                        "volume: Rounded to the range. (0..255)",
                                        "pan: Rounded to the range. (1..127)",
                                        "ampAttackOffset: Rounded to the range. (0..255)",
                                        "cutoffAttackOffset: Rounded to the range. (-9600..9600)",
                                        "noteShift: Rounded to the range. (-64..63)"}));
    for (const VMSG& message : sink.Messages()) {
        EXPECT_EQ(message.code, MSGCODE::VOICE_ELEMENT);
    }
}

TEST_F(RZ_ABSOLUTE_VOICE_LEVELS, BankCountAndAnElementThatIsNotOutput) {
    const auto header = Header([](ELEMENT& e) {
        for (int bank : {0, 4, 9}) {
            e.EnsureElementBank(bank);
        }
        e.VsfElementBank(4).GetData().bankEnable = false;
    });
    EXPECT_EQ(header[11], 2);

    ELEMENT off;
    off.GetData().elementEnable = false;
    std::ostringstream stream;
    EXPECT_EQ(off.MakeBin(stream, Setting(ENDIAN_BIG)), 0u);
    EXPECT_TRUE(stream.str().empty());
    EXPECT_EQ(off.GetBinByteSize(Setting(ENDIAN_BIG)), 0u);
}

TEST_F(RZ_ABSOLUTE_VOICE_LEVELS, SetupTablesForTheImageAndRecordsThatCompare) {
    ELEMENT element;
    UVF_RZ_ABSOLUTE_VOICE_SETUP& s = element.GetData().setup;
    s.velocityToAmpAttackTableSens.tableType = UVF_TABLE::DATA_TYPE;
    s.catToCutoffAfterTableSens.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    s.velocityToCutoffInitialTableSens.presetTable = 2;
    TABLE_LIST tables;
    element.AddTablesTo(tables, Setting(ENDIAN_BIG));
    EXPECT_EQ(tables, (TABLE_LIST{&s.velocityToAmpAttackTableSens, &s.catToCutoffAfterTableSens}));

    const ELEMENT copy(element);
    EXPECT_TRUE(copy.GetData() == element.GetData());
    element.GetData().setup.ampAttackOffset = -0.375;
    EXPECT_FALSE(copy.GetData() == element.GetData());
    EXPECT_FALSE(UVF_VOICE_ELEMENT_RZ_ABSOLUTE_VOICE{} == UVF_VOICE_ELEMENT_HA{});
}

TEST_F(RZ_ABSOLUTE_VOICE_LEVELS, ReadingTheElementNumberAndTheSetup) {
    ELEMENT element;
    element.GetData().number = 5;
    ASSERT_TRUE(LoadFrom(element,
                         "<voiceElement><rzAbsoluteVoiceSetup>"
                         "<ampAttackOffset>-3</ampAttackOffset><unknown>1</unknown>"
                         "<catToAmpAfterTableSens><presetTable>4</presetTable><sens>50</sens>"
                         "</catToAmpAfterTableSens></rzAbsoluteVoiceSetup>"
                         "<pan>0.5</pan></voiceElement>"));
    EXPECT_EQ(element.GetData().number, 5);
    EXPECT_EQ(element.GetData().setup.ampAttackOffset, -3.0);
    EXPECT_EQ(element.GetData().setup.catToAmpAfterTableSens.presetTable, 4);
    EXPECT_EQ(element.GetData().setup.catToAmpAfterTableSens.sens, 50);
    EXPECT_EQ(element.GetData().pan, 0.5);
    // Notices and errors (the table reader's notes are of a lower level).
    const auto reported = [&] {
        std::vector<std::string> texts;
        for (const VMSG& message : sink.Messages()) {
            if (message.level >= VMSG_NOTICE) {
                texts.push_back(message.message);
            }
        }
        return texts;
    };
    EXPECT_EQ(reported(), std::vector<std::string>{"number: Empty."});
    EXPECT_EQ(sink.Messages()[0].level, VMSG_NOTICE);
    EXPECT_EQ(sink.Messages()[0].code, MSGCODE::VOICE_ELEMENT);

    EXPECT_THROW(LoadFrom(element, "<voiceElement number=\"seven\"/>"), std::invalid_argument);
    EXPECT_THROW(LoadFrom(element,
                          "<voiceElement><rzAbsoluteVoiceSetup><cutoffAttackOffset>x"
                          "</cutoffAttackOffset></rzAbsoluteVoiceSetup></voiceElement>"),
                 std::invalid_argument);
    EXPECT_EQ(reported(),
              (std::vector<std::string>{"number: Empty.", "number: Invalid value.",
                                        "number: Empty.", "cutoffAttackOffset: Invalid value."}));
    ASSERT_TRUE(LoadFrom(element, "<voiceElement number=\"7\"/>"));
    EXPECT_EQ(element.GetData().number, 7);
}

TEST_F(RZ_ABSOLUTE_VOICE_LEVELS, ASmallRzAbsoluteVoiceFileReadAndWrittenBack) {
    const std::string common =
        "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_RZ_ABSOLUTE_VOICE\"><volume>-1.5</volume>"
        "<voiceElement number=\"2\" xsi:type=\"uvf:VOICE_ELEMENT_RZ_ABSOLUTE_VOICE\">"
        "<noteShift>5</noteShift><lfoBankEnable>ON</lfoBankEnable>"
        "<elementBank number=\"0\"><blockComposition><lfoBlock "
        "xsi:type=\"uvf:LFO_BLOCK_RZ_ABSOLUTE_VOICE\">"
        "<delayTime>500</delayTime></lfoBlock></blockComposition></elementBank>"
        "<blockComposition><pitchBlock xsi:type=\"uvf:PITCH_BLOCK_RZ_ABSOLUTE_VOICE\">"
        "<tuneFine>12.5</tuneFine></pitchBlock>"
        "<filterBlock "
        "xsi:type=\"uvf:FILTER_BLOCK_RZ_ABSOLUTE_VOICE\"><EGDepth>50</EGDepth></filterBlock>"
        "</blockComposition>"
        "<rzAbsoluteVoiceSetup><cutoffAttackOffset>1200</cutoffAttackOffset>"
        "<velocityToAmpInitialTableSens><presetTable>9</presetTable><sens>25</sens>"
        "</velocityToAmpInitialTableSens></rzAbsoluteVoiceSetup>"
        "</voiceElement><sustainMode>PF_DAMPER</sustainMode></voiceCommon>";
    const std::unique_ptr<VSF_VOICE> read =
        ReadVoice(VoiceDocument("RZ_ABSOLUTE_VOICE", common), files);
    auto* rz = dynamic_cast<VSF_VOICE_RZ_ABSOLUTE_VOICE*>(read.get());
    ASSERT_NE(rz, nullptr);
    const ELEMENT& element = rz->VsfVoiceCommon().VsfVoiceElement(2);
    EXPECT_EQ(element.GetData().setup.cutoffAttackOffset, 1200.0);
    EXPECT_EQ(element.GetData().setup.velocityToAmpInitialTableSens.presetTable, 9);
    EXPECT_EQ(element.GetData().noteShift, 5);
    EXPECT_EQ(element.VsfElementBank(0)
                  .VsfBlockComposition()
                  .LfoBlock<UVF_LFO_BLOCK_RZ_ABSOLUTE_VOICE>()
                  .delayTime,
              500);
    EXPECT_EQ(rz->ElementPitBlock(2).tuneFine, 12.5);
    EXPECT_EQ(rz->ElementFltBlock(2).EGDepth, 50);
    EXPECT_EQ(rz->VsfVoiceCommon().GetData().sustainMode, SUS_MODE_PF_DAMPER);

    const std::string written = WrittenVoice(*rz);
    // The setup follows the element's block composition.
    const std::size_t setupAt = written.find("<rzAbsoluteVoiceSetup>");
    ASSERT_NE(setupAt, std::string::npos);
    EXPECT_NE(written.rfind("</blockComposition>", setupAt), std::string::npos);
    EXPECT_EQ(written.find("<blockComposition>", setupAt), std::string::npos);
    const std::unique_ptr<VSF_VOICE> again = ReadVoice(written, files);
    auto* rzAgain = dynamic_cast<VSF_VOICE_RZ_ABSOLUTE_VOICE*>(again.get());
    ASSERT_NE(rzAgain, nullptr);
    ExpectSameVoice(*rzAgain, *rz);
    EXPECT_EQ(WrittenVoice(*rzAgain), written);

    // The image holds the 32-byte header of the element.
    std::ostringstream image;
    EXPECT_GT(rz->MakeBin(image, Setting(ENDIAN_BIG)), 12u + 4u + 4u + 32u);
    EXPECT_TRUE(rz->IsConvertible(BIN_TYPE_TGQ2, UVF_BINARY_VERSION::Version1_0_0()));
}

}  // namespace
}  // namespace VSF::TEST::rz_absolute_voice_test
