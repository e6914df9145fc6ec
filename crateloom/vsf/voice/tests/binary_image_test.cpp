// The binary voice image of the test voice type: layout, absolute pointers in both byte
// orders, the element count, and which elements go out.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/voice/tests/hex_bytes.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/test_voice_type.h"

namespace VSF::TEST::binary_image_test {
namespace {

// Builds small voices in memory, writes them with MakeBin into a string stream and compares the
// result with hand-written hex or with sizes added up part by part. ImageAt does the writing for
// the fixture's tests: it returns the image without the filler and leaves MakeBin's byte count in
// size, which therefore means something only after such a call. One set of cases runs a single
// voice through both byte orders and two start positions. The other tests vary the elements, the
// binary version, the tables or the filter type.
UVF_BINARY_SETTING Setting(ENDIAN_TYPE endian, UVF_BINARY_VERSION version = UVF_BINARY_VERSION::LatestVersion())
{
    UVF_BINARY_SETTING setting;
    setting.endian = endian;
    setting.version = version;
    return setting;
}

// Entry i holds i, so each value fits a signed byte and a shifted or missing entry shows up at
// once in the comparison.
UVF_TABLE RampTable()
{
    UVF_TABLE table;
    table.tableType = UVF_TABLE::DATA_TYPE;
    for (int i = 0; i < 128; ++i) {
        table.table[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(i);
    }
    return table;
}

// The table record expected for RampTable as hex text: a head of 4 bytes and 128 entries, 132
// bytes together. The text serves both byte orders unchanged.
std::string Ramp()
{
    std::string bytes = "08 00 00 00 ";
    for (int i = 0; i < 128; ++i) {
        // Two digits, the blank and the terminating zero fill the four characters exactly.
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X ", i);
        bytes += byte;
    }
    return bytes;
}

// Members are constructed in the order of declaration, so files has to stand before voice, whose
// initialiser uses it.
class BINARY_IMAGE : public ::testing::Test {
protected:
    // Writes the image after `offset` filler bytes; returns what follows the filler.
    std::vector<unsigned char> ImageAt(std::size_t offset, const UVF_BINARY_SETTING& setting)
    {
        std::ostringstream stream;
        // The filler moves the image away from position 0, which tells absolute pointers from
        // pointers relative to the image's start.
        stream << std::string(offset, '\xAA');
        size = voice.MakeBin(stream, setting);
        const std::string written = stream.str();
        EXPECT_EQ(written.substr(0, offset), std::string(offset, '\xAA')) << "the image starts at the position";
        return BytesOf(written, offset);
    }

    TEST_ELEMENT& Element(int number) { return voice.VsfVoiceCommon().VsfVoiceElement(number); }

    CAPTURING_MESSENGER messages;
    MEMORY_STREAM_FACTORY files;
    TEST_VOICE voice{files};
    std::uint32_t size = 0;
};

// The text members hold the bytes that depend on byte order or start position; the rest of the
// expected image is the same in each case.
struct GOLDEN_CASE {
    const char* name;
    ENDIAN_TYPE endian;
    std::size_t offset;
    const char* tableAreaPointer;
    const char* elementSlot;
    const char* tableSlot;
    const char* elementCount;
    const char* panBlock;
};

class GOLDEN_IMAGE : public BINARY_IMAGE, public ::testing::WithParamInterface<GOLDEN_CASE> {};

// One element with default blocks, its amplitude block referring to one data table.
TEST_P(GOLDEN_IMAGE, OneElementVoice)
{
    const GOLDEN_CASE& golden = GetParam();
    voice.CreateVoiceCommon();
    voice.VsfVoiceCommon().CreateVoiceElement();
    // This is the voice's one table, so the amplitude block refers to it by index 0.
    voice.EnsureElementAmpBlock(0).velocityToLevelTable = RampTable();

    const std::vector<unsigned char> image = ImageAt(golden.offset, Setting(golden.endian));

    // The parts are joined partly without a blank, as in "01 0038 00", so HexBytes has to take the
    // digits in pairs and not split at blanks.
    const std::string expected = std::string("00 FF FF 00 00 00 00 00 00 00 ") + golden.elementCount + // common
                                 golden.tableAreaPointer + golden.elementSlot +
                                 "00 40 00 00 7F 00 7F 01 00 00 00 00 " // element header
                                 "FF FF FF FF "                         // oscillator
                                 "FF FF 0F 00 " +                       // trigger
                                 golden.panBlock +                      // pan (the LFO is a stand-in)
                                 "00 00 00 00 "                         // pitch
                                 "00 00 00 00 "                         // amplitude: table 0
                                 "00 00 FF FF " +                       // filter
                                 golden.tableSlot + Ramp();
    EXPECT_EQ(image, HexBytes(expected));
    // 56 is common 12, table pointer 4, element slot 4 and element 36; then follow the table slot
    // and the table record.
    EXPECT_EQ(size, 56u + 4u + 132u);
    EXPECT_EQ(voice.GetBinByteSize(Setting(golden.endian)), size);
}

// At position 0 the element starts at 12 + 4 + 4 = 20 (0x14), the table area at 20 + 36 = 56
// (0x38) and the table record at 60 (0x3C). At position 1000 each pointer grows by 1000: 1020 is
// 0x3FC, 1056 is 0x420 and 1060 is 0x424.
INSTANTIATE_TEST_SUITE_P(
    BothOrdersTwoOffsets, GOLDEN_IMAGE,
    ::testing::Values(
        GOLDEN_CASE{"LittleAt0", ENDIAN_LITTLE, 0, "38 00 00 00", "14 00 00 00", "3C 00 00 00", "01 00", "40 00 00 00"},
        GOLDEN_CASE{"BigAt0", ENDIAN_BIG, 0, "00 00 00 38", "00 00 00 14", "00 00 00 3C", "00 01", "00 00 00 40"},
        GOLDEN_CASE{"LittleAt1000", ENDIAN_LITTLE, 1000, "20 04 00 00", "FC 03 00 00", "24 04 00 00", "01 00",
                    "40 00 00 00"},
        GOLDEN_CASE{"BigAt1000", ENDIAN_BIG, 1000, "00 00 04 20", "00 00 03 FC", "00 00 04 24", "00 01",
                    "00 00 00 40"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BINARY_IMAGE, DisabledElementsGetNoSlot)
{
    for (int number : {0, 3, 7}) {
        // The note limit marks the element, so that the image shows which one was written. The
        // call also makes the common part, which this voice lacks so far.
        voice.EnsureVoiceElement(number).noteLimitHi = 100 + number;
    }
    voice.EnsureVoiceElement(3).elementEnable = false;

    const std::vector<unsigned char> image = ImageAt(0, Setting(ENDIAN_LITTLE));

    // Common 12 (count 2), table pointer, two slots, then elements 0 and 7 of 36 bytes each.
    ASSERT_EQ(size, 12u + 4u + 8u + 72u);
    // The first element starts at 12 + 4 + 8 = 24 (0x18), the second 36 bytes later at 60 (0x3C).
    // Without tables the table pointer still holds the place where they would begin, 96 (0x60),
    // here the end of the image.
    EXPECT_EQ(std::vector<unsigned char>(image.begin() + 10, image.begin() + 24),
              HexBytes("02 00 [60 00 00 00] [18 00 00 00] [3C 00 00 00]"));
    EXPECT_EQ(image[0x18 + 4], 100) << "element 0 first";
    EXPECT_EQ(image[0x3C + 4], 107) << "then element 7";
}

// With no element to write, even the 12 common bytes are left out.
TEST_F(BINARY_IMAGE, NoOutputElementGivesNoImage)
{
    voice.EnsureVoiceElement(0).elementEnable = false;
    EXPECT_EQ(voice.GetBinByteSize(Setting(ENDIAN_BIG)), 0u);
    ImageAt(0, Setting(ENDIAN_BIG));
    EXPECT_EQ(size, 0u);
}

// A missing common part is no error: the size is 0 and no message is sent.
TEST_F(BINARY_IMAGE, VoiceWithoutCommonGivesNothing)
{
    ImageAt(0, Setting(ENDIAN_BIG));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(voice.GetBinByteSize(Setting(ENDIAN_BIG)), 0u);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(BINARY_IMAGE, ElementCountIsOneByteBeforeVersion1_1)
{
    voice.EnsureVoiceElement(0);
    voice.EnsureVoiceElement(1);
    const std::vector<unsigned char> image = ImageAt(0, Setting(ENDIAN_LITTLE, UVF_BINARY_VERSION::Version1_0_0()));
    // The old count sits in the second of the two bytes whatever the byte order; a little-endian
    // 16-bit count of 2 would read 02 00.
    EXPECT_EQ(std::vector<unsigned char>(image.begin() + 10, image.begin() + 12), HexBytes("00 02"));
}

class MANY_ELEMENTS : public BINARY_IMAGE {
protected:
    void SetUp() override
    {
        voice.CreateVoiceCommon();
        // 256 is the smallest count that no longer fits into one byte.
        for (int i = 0; i < 256; ++i) {
            voice.VsfVoiceCommon().CreateVoiceElement();
        }
    }
};

TEST_F(MANY_ELEMENTS, MoreThan255ElementsNeedVersion1_1)
{
    const UVF_BINARY_SETTING old = Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_0_0());
    EXPECT_FALSE(voice.IsConvertible(BIN_TYPE_TGQ2, old.version));
    std::ostringstream stream;
    // The exception is caught by hand because its text is compared too.
    try {
        voice.MakeBin(stream, old);
        FAIL() << "the image must not be written";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), VOICE_COMMON::elementCountOverMessage);
    }
    EXPECT_EQ(messages.Messages().back().level, VMSG_ERROR);
    EXPECT_EQ(messages.Messages().back().code, MSGCODE::VOICE_COMMON);
}

TEST_F(MANY_ELEMENTS, Version1_1WritesSixteenBitCount)
{
    EXPECT_TRUE(voice.IsConvertible(BIN_TYPE_TGQ2, UVF_BINARY_VERSION::Version1_1_0()));
    const std::vector<unsigned char> image = ImageAt(0, Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_1_0()));
    // 256 is 0x0100, so the high byte comes first in this order.
    EXPECT_EQ(std::vector<unsigned char>(image.begin() + 10, image.begin() + 12), HexBytes("01 00"));
    EXPECT_EQ(size, voice.GetBinByteSize(Setting(ENDIAN_BIG, UVF_BINARY_VERSION::Version1_1_0())));
}

// Tables are matched by the curve they give and not by how they are described, so both amplitude
// blocks get the same index.
TEST_F(BINARY_IMAGE, EqualTablesShareOneSlotAndRecord)
{
    voice.EnsureVoiceElement(0);
    voice.EnsureVoiceElement(1);
    voice.EnsureElementAmpBlock(0).velocityToLevelTable = RampTable();
    UVF_TABLE byPoints; // the same curve, given by its end points
    byPoints.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    byPoints.bp = {{0, 0}, {127, 127}};
    voice.EnsureElementAmpBlock(1).velocityToLevelTable = byPoints;

    const std::vector<unsigned char> image = ImageAt(0, Setting(ENDIAN_BIG));

    // Common 12, pointer 4, two slots 8, two elements 72, one table slot, one table record.
    EXPECT_EQ(size, 12u + 4u + 8u + 72u + 4u + 132u);
    // This is 24 + 36 + 12 + 16 = 88. An unshared second table would have index 1, big-endian 00
    // 01, and show in byte 89.
    const std::size_t ampOfElement1 = 24 + 36 + 12 + 4 * 4; // after header, osc, trg, pan, pit
    EXPECT_EQ(image[ampOfElement1], 0x00);
    EXPECT_EQ(image[ampOfElement1 + 1], 0x00) << "element 1 refers to the shared table 0";
}

// The answer depends on the values of the elements that are written: the same filter type is
// refused for 1.2.2 and accepted for 1.2.3.
TEST_F(BINARY_IMAGE, FilterTypeNeedsBinaryVersion)
{
    voice.EnsureElementFltBlock(0).filterType = FILTER_TYPE_LPF24D_QS4;
    EXPECT_FALSE(voice.IsConvertible(BIN_TYPE_TGQ3, UVF_BINARY_VERSION::Version1_2_2()));
    EXPECT_TRUE(voice.IsConvertible(BIN_TYPE_TGQ3, UVF_BINARY_VERSION::Version1_2_3()));
    voice.EnsureVoiceElement(0).elementEnable = false;
    EXPECT_TRUE(voice.IsConvertible(BIN_TYPE_TGQ3, UVF_BINARY_VERSION::Version1_2_2()))
        << "elements that do not go out are not checked";
}

} // namespace
} // namespace VSF::TEST::binary_image_test
