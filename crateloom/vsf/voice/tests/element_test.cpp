// Element and bank records of the binary image, bank handling, and the reading of elements.

#include <gtest/gtest.h>

#include <sstream>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/voice/tests/hex_bytes.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/test_voice_type.h"

namespace VSF::TEST::element_test {
namespace {

// Writes single elements in little-endian order and loads others from short XML texts, without a
// voice around them. An element record is a header of 12 bytes, then the blocks kept in the
// element, then for each enabled bank 4 bytes and the blocks of the kinds moved into the banks.
// Written returns these bytes and stores MakeBin's count in its size argument; LoadElement does
// the reading. The tests move the pitch kind into the banks through bankEnable, at pitchIndex,
// which is 4. The remaining tests cover creating, copying, comparing and typed access of banks and
// blocks.
constexpr std::size_t pitchIndex = static_cast<std::size_t>(KindIndex(BLOCK_KIND::Pit));

UVF_BINARY_SETTING LittleEndian()
{
    UVF_BINARY_SETTING setting;
    setting.endian = ENDIAN_LITTLE;
    setting.version = UVF_BINARY_VERSION::LatestVersion();
    return setting;
}

// The size comes from MakeBin's return value and not from the stream, so a test can compare the
// two accounts.
std::vector<unsigned char> Written(VOICE_ELEMENT& element, std::uint32_t& size)
{
    std::ostringstream stream;
    size = element.MakeBin(stream, LittleEndian());
    return BytesOf(stream.str());
}

// Reads one element from its UVF text.
bool LoadElement(TEST_ELEMENT& element, const std::string& text)
{
    // The reader works on this stream, so the stream has to outlive it within the function.
    std::istringstream stream(text);
    STANDARD_XML_STREAM_READER reader(stream);
    reader.ReadNextStartElement();
    return element.Load(&reader, UVF_VERSION::LatestVersion());
}

class ELEMENT_RECORD : public ::testing::Test {
protected:
    CAPTURING_MESSENGER messages;
    TEST_ELEMENT element;
    std::uint32_t size = 0;
};

TEST_F(ELEMENT_RECORD, DefaultElementWritesHeaderThenItsBlocks)
{
    const std::vector<unsigned char> bytes = Written(element, size);
    ASSERT_EQ(size, 12u + 6 * 4u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 12),
              HexBytes("00 40 00 00 7F 00 7F 01 [00] 00 00 [00]"));
    EXPECT_EQ(element.GetBinByteSize(LittleEndian()), size);
}

// A kind whose bankEnable flag is set leaves the element's own blocks and is written once in each
// enabled bank instead.
TEST_F(ELEMENT_RECORD, BankEnabledKindGoesIntoEachEnabledBank)
{
    element.GetData().bankEnable[pitchIndex] = true;
    element.CreateElementBank(3);
    element.CreateElementBank(7);
    element.CreateBankPitBlock(3); // bank 7 has no pitch block: one is made for the writing only
    element.EnsureElementBank(3).GetData().noteLimitLo = 10;

    const std::vector<unsigned char> bytes = Written(element, size);

    // Header, the element's blocks without pitch (5 x 4), then each bank: 4 bytes and a pitch block.
    ASSERT_EQ(size, 12u + 20u + 8u + 8u);
    // The flag bits of the image are not those of KindBit: that gives 1 << 4 = 0x10 for pitch,
    // while the image carries 0x08.
    EXPECT_EQ(bytes[8], 0x08) << "pitch flag";
    EXPECT_EQ(bytes[11], 2) << "enabled banks";
    // The banks begin at 12 + 20 = 32, in the order of their index. Each starts with the upper and
    // lower note limit, then the upper and lower velocity limit; 0A is the lower note limit 10 of
    // bank 3.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 32, bytes.end()),
              HexBytes("[7F 0A 7F 01] [00 00 00 00] [7F 00 7F 01] [00 00 00 00]"));
    EXPECT_FALSE(element.VsfElementBank(7).VsfBlockComposition().HasBlock(BLOCK_KIND::Pit));
    EXPECT_FALSE(element.VsfBlockComposition().IsEnabled(BLOCK_KIND::Pit)) << "the element's pitch stays out";
    EXPECT_EQ(element.GetBinByteSize(LittleEndian()), size);
}

// The element itself is still enabled, but with a kind moved into the banks and no enabled bank
// left, nothing of it is written.
TEST_F(ELEMENT_RECORD, AllBanksDisabledKeepsElementOut)
{
    element.GetData().bankEnable[pitchIndex] = true;
    element.EnsureElementBank(3).GetData().bankEnable = false;
    element.EnsureElementBank(7).GetData().bankEnable = false;
    EXPECT_FALSE(element.ShouldOutputToRom());
    Written(element, size);
    EXPECT_EQ(size, 0u);
}

TEST_F(ELEMENT_RECORD, BankVelocityHighNeverBelowLow)
{
    element.GetData().bankEnable[pitchIndex] = true;
    UVF_ELEMENT_BANK& bank = element.EnsureElementBank(0).GetData();
    // The limits are crossed on purpose. Writing raises the upper one to the lower, so both come
    // out as 100 (0x64), and a message reports it.
    bank.velocityLimitLo = 100;
    bank.velocityLimitHi = 50;
    const std::vector<unsigned char> bytes = Written(element, size);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 32, bytes.begin() + 36), HexBytes("7F 00 64 64"));
    EXPECT_EQ(messages.Messages().back().code, MSGCODE::ELEMENT_BANK);
}

// Loading an empty composition takes away the blocks that a new element starts with. The writer
// fills the gaps with defaults, giving the full 36 bytes, but does not store them in the element.
TEST_F(ELEMENT_RECORD, EmptyCompositionGetsDefaultBlocksForWriting)
{
    ASSERT_TRUE(LoadElement(element, "<voiceElement number=\"0\"><blockComposition/></voiceElement>"));
    EXPECT_FALSE(element.VsfBlockComposition().HasBlock(BLOCK_KIND::Osc));
    Written(element, size);
    EXPECT_EQ(size, 12u + 6 * 4u);
    EXPECT_FALSE(element.VsfBlockComposition().HasBlock(BLOCK_KIND::Osc)) << "made for the writing only";
}

// Each case sets three header values and checks the one byte at position, counted from the start
// of the record.
struct HEADER_CASE {
    const char* name;
    double volume;
    double pan;
    int noteShift;
    std::size_t position;
    unsigned char expected;
};

class ELEMENT_HEADER : public ELEMENT_RECORD, public ::testing::WithParamInterface<HEADER_CASE> {};

TEST_P(ELEMENT_HEADER, ClampsAndScales)
{
    element.GetData().volume = GetParam().volume;
    element.GetData().pan = GetParam().pan;
    element.GetData().noteShift = GetParam().noteShift;
    EXPECT_EQ(Written(element, size)[GetParam().position], GetParam().expected);
}

// Volume is written as an attenuation, so -6 dB gives 16, and values above 0 dB are cut to 0. Pan
// runs from 1 over 64 to 127, which fits 64 + 63 * pan. The note shift is a signed number in 7
// bits: -1 becomes 0x7F, and -100 is first limited to -64, which becomes 0x40.
INSTANTIATE_TEST_SUITE_P(Values, ELEMENT_HEADER,
                         ::testing::Values(HEADER_CASE{"VolumeMinus6dB", -6.0, 0.0, 0, 0, 16},
                                           HEADER_CASE{"VolumePlus3dBClamped", 3.0, 0.0, 0, 0, 0},
                                           HEADER_CASE{"PanLeft", 0.0, -1.0, 0, 1, 1},
                                           HEADER_CASE{"PanCentre", 0.0, 0.0, 0, 1, 64},
                                           HEADER_CASE{"PanRight", 0.0, 1.0, 0, 1, 127},
                                           HEADER_CASE{"NoteShiftMinus1", 0.0, 0.0, -1, 2, 0x7F},
                                           HEADER_CASE{"NoteShiftClamped", 0.0, 0.0, -100, 2, 0x40}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Banks ------------------------------------------------------------------------------------

TEST_F(ELEMENT_RECORD, NewBankTakesLowestFreeIndex)
{
    element.CreateElementBank(0);
    element.CreateElementBank(2);
    // Without an argument the call returns the index it chose, here the gap between 0 and 2. With
    // an index it tells whether the bank was made, so 255 and the index already in use give false.
    EXPECT_EQ(element.CreateElementBank(), 1);
    EXPECT_FALSE(element.CreateElementBank(255));
    EXPECT_FALSE(element.CreateElementBank(2));
}

TEST_F(ELEMENT_RECORD, NoFreeBankThrows)
{
    // MAX_BANK_INDEX is itself a valid index, hence the <=. After the loop no index is free, and
    // the call throws because it has none to return.
    for (int index = 0; index <= MAX_BANK_INDEX; ++index) {
        element.CreateElementBank(index);
    }
    EXPECT_THROW(element.CreateElementBank(), ERRCODE);
    EXPECT_EQ(messages.Texts().back(), "Max count over.");
}

TEST_F(ELEMENT_RECORD, ReadingABankNeverCreatesIt)
{
    // std::as_const selects the const overload, which throws for a missing bank.
    EXPECT_THROW(std::as_const(element).VsfElementBank(4), ERRCODE);
    EXPECT_FALSE(element.HasElementBank(4));
    // Ensure makes a missing bank, but an index out of range is still an error.
    EXPECT_THROW(element.EnsureElementBank(255), ERRCODE);
    element.EnsureElementBank(4);
    EXPECT_TRUE(element.HasElementBank(4));
}

// A bank number out of range makes the whole load fail; the bank is not skipped.
TEST_F(ELEMENT_RECORD, BankNumberAbove254FailsTheLoad)
{
    EXPECT_FALSE(LoadElement(element, "<voiceElement number=\"0\"><elementBank number=\"255\"/></voiceElement>"));
}

TEST_F(ELEMENT_RECORD, RepeatedBankKeepsTheLater)
{
    ASSERT_TRUE(LoadElement(element, "<voiceElement number=\"0\">"
                                     "<elementBank number=\"4\"><noteLimitLo>C1</noteLimitLo></elementBank>"
                                     "<elementBank number=\"4\"><noteLimitLo>C2</noteLimitLo></elementBank>"
                                     "</voiceElement>"));
    // C2 is note 48; had the first bank won, C1 would have given 36.
    EXPECT_EQ(element.VsfElementBank(4).GetData().noteLimitLo, 48);
    EXPECT_EQ(messages.Texts().back(), "elementBank: Overloaded.");
}

// The arguments are the source element, the source index and the target index. The number in the
// copied record has to follow the target index, so bank 5 reports 5 and not 1.
TEST_F(ELEMENT_RECORD, CopyBankWithinAndAcrossElements)
{
    element.EnsureElementBank(1).GetData().noteLimitHi = 90;
    EXPECT_TRUE(element.CopyElementBank(element, 1, 5));
    EXPECT_EQ(element.VsfElementBank(5).GetData().noteLimitHi, 90);
    EXPECT_EQ(element.VsfElementBank(5).GetData().number, 5);
    TEST_ELEMENT other;
    EXPECT_FALSE(other.CopyElementBank(element, 2, 0)) << "no bank 2";
    EXPECT_FALSE(other.CopyElementBank(element, 1, 255));
    EXPECT_TRUE(other.CopyElementBank(element, 1, 0));
    // Changing the source after the copy shows whether the two still share a record.
    element.VsfElementBank(1).GetData().noteLimitHi = 10;
    EXPECT_EQ(other.VsfElementBank(0).GetData().noteLimitHi, 90) << "a deep copy";
}

TEST_F(ELEMENT_RECORD, CompositionCopyKeepsFlagsAndRecords)
{
    element.VsfBlockComposition().EnsureOscBlock<TEST_OSC_RECORD>().waveformNum = 4;
    element.VsfBlockComposition().SetEnabled(BLOCK_KIND::Pan, false);
    // A deleted block must stay missing in the copy, although a newly made element would have one.
    element.DeleteAmpBlock();
    const TEST_ELEMENT copy(element);
    const BLOCK_COMPOSITION& composition = copy.VsfBlockComposition();
    EXPECT_EQ(composition.OscBlock<TEST_OSC_RECORD>().waveformNum, 4);
    EXPECT_FALSE(composition.IsEnabled(BLOCK_KIND::Pan));
    EXPECT_FALSE(composition.HasBlock(BLOCK_KIND::Amp));
    EXPECT_TRUE(composition == element.VsfBlockComposition());
}

// Each block goes with an enable flag. Copying a block takes the flag along, while comparing two
// compositions looks at the blocks alone.
TEST_F(ELEMENT_RECORD, CompositionBlocksAreDeletedCopiedAndComparedWithoutTheirFlags)
{
    BLOCK_COMPOSITION& composition = element.VsfBlockComposition();
    TEST_ELEMENT other;
    BLOCK_COMPOSITION& empty = other.VsfBlockComposition();
    empty.DeleteAllBlocks();
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        EXPECT_FALSE(empty.HasBlock(kind));
        // A kind without a block counts as not enabled.
        EXPECT_FALSE(empty.IsEnabled(kind));
    }

    composition.SetEnabled(BLOCK_KIND::Pan, false);
    // The source has no pan block here, so the call must neither delete the target's block nor
    // touch its flag.
    composition.CopyBlock(BLOCK_KIND::Pan, empty);
    EXPECT_TRUE(composition.HasBlock(BLOCK_KIND::Pan)) << "nothing to copy: unchanged";
    EXPECT_FALSE(composition.IsEnabled(BLOCK_KIND::Pan));

    composition.EnsurePanBlock<TEST_PAN_RECORD>().pan = 0.5;
    empty.CopyBlock(BLOCK_KIND::Pan, composition);
    EXPECT_EQ(empty.PanBlock<TEST_PAN_RECORD>().pan, 0.5);
    EXPECT_FALSE(empty.IsEnabled(BLOCK_KIND::Pan)) << "the flag comes along";

    // Pan is enabled in this element and disabled in the other, yet the two compositions compare
    // equal.
    TEST_ELEMENT same;
    same.VsfBlockComposition().EnsurePanBlock<TEST_PAN_RECORD>().pan = 0.5;
    EXPECT_TRUE(same.VsfBlockComposition() == composition) << "the flags take no part";
}

TEST_F(ELEMENT_RECORD, EditingNeverCreatesBlocks)
{
    element.EditFltBlock().filterType = FILTER_TYPE_HPF;
    EXPECT_EQ(element.VsfBlockComposition().FltBlock<TEST_FLT_RECORD>().filterType, FILTER_TYPE_HPF);
    element.DeleteFltBlock();
    // Edit gives access to a block that is there and throws otherwise; making one is left to
    // Ensure.
    EXPECT_THROW(element.EditFltBlock(), ERRCODE);
    EXPECT_THROW(element.VsfBlockComposition().FltBlock<TEST_FLT_RECORD>(), ERRCODE);
    EXPECT_FALSE(element.HasBlock(BLOCK_KIND::Flt));
    element.VsfBlockComposition().EnsureFltBlock<TEST_FLT_RECORD>();
    EXPECT_TRUE(element.HasBlock(BLOCK_KIND::Flt));
}

// A missing block and a block with another record class end in different error codes, so a caller
// can tell an empty place from a wrong type argument.
TEST_F(ELEMENT_RECORD, TypedAccessTellsMissingFromWrongType)
{
    element.DeleteTrgBlock();
    const BLOCK_COMPOSITION& composition = element.VsfBlockComposition();
    try {
        composition.TrgBlock<TEST_TRG_RECORD>();
        FAIL();
    } catch (ERRCODE code) {
        EXPECT_EQ(code, ERRCODE_NOT_EXIST);
    }
    try {
        // The oscillator block exists, but its record is not the trigger record asked for. The
        // message carries the code of the block's kind.
        composition.OscBlock<TEST_TRG_RECORD>();
        FAIL();
    } catch (ERRCODE code) {
        EXPECT_EQ(code, ERRCODE_BAD_CAST);
        EXPECT_EQ(messages.Messages().back().code, MSGCODE::OSCILLATOR_BLOCK);
    }
}

// The values set here differ from the defaults, so a field that is lost in writing or reading
// makes the comparison fail.
TEST_F(ELEMENT_RECORD, UvfRoundTripKeepsBanksBlocksAndTypeFields)
{
    element.GetData().name = "layer";
    element.GetData().elementEnable = false;
    element.GetData().bankEnable[pitchIndex] = true;
    element.GetData().keyScaleTable.tableType = UVF_TABLE::PRESET_TABLE;
    element.GetData().keyScaleTable.presetTable = 7;
    // A disabled bank stays out of the binary image but must survive in the UVF text, together
    // with its pitch block.
    element.EnsureElementBank(2).GetData().bankEnable = false;
    element.CreateBankPitBlock(2);
    element.VsfBlockComposition().EnsureFltBlock<TEST_FLT_RECORD>().cutoffCurve.data = {1, 2, 3};
    const std::string text = element.MakeUVF().ToString(-1);

    TEST_ELEMENT loaded;
    // The reader gets the text from the element's start tag on, without what stands before it.
    ASSERT_TRUE(LoadElement(loaded, text.substr(text.find("<voiceElement")))) << text;
    EXPECT_TRUE(loaded.GetData() == element.GetData());
    for (BLOCK_KIND kind : {BLOCK_KIND::Osc, BLOCK_KIND::Trg, BLOCK_KIND::Pan, BLOCK_KIND::Pit, BLOCK_KIND::Amp,
                            BLOCK_KIND::Flt}) {
        EXPECT_TRUE(loaded.VsfBlockComposition().VsfBlock(kind).GetRecord() ==
                    element.VsfBlockComposition().VsfBlock(kind).GetRecord());
    }
    // The stand-in LFO block and the EQ block have no UVF text, so they are not read back.
    EXPECT_FALSE(loaded.VsfBlockComposition().HasBlock(BLOCK_KIND::Lfo));
    EXPECT_FALSE(loaded.VsfBlockComposition().HasBlock(BLOCK_KIND::Eq));
    EXPECT_TRUE(loaded.VsfElementBank(2) == element.VsfElementBank(2));
    EXPECT_TRUE(loaded.VsfElementBank(2).VsfBlockComposition().HasBlock(BLOCK_KIND::Pit));
    EXPECT_NE(text.find("<elementEnable>OFF</elementEnable>"), std::string::npos);
}

} // namespace
} // namespace VSF::TEST::element_test
