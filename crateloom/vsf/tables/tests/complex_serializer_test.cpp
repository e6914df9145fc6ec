/*
 * Checks UVF_COMPLEX_SERIALIZER and COMPARABLE_TABLE through UVF text, curve conversion, record
 * numbering and the exact bytes of the binary form. TEST_OWNER plays a voice object: MakeUVF fills
 * its document, SetPrm takes the elements back on loading, and MakeBin collects, numbers and
 * writes its records. That last order matters, because numbering leaves romTableNumber and
 * ownsRomSlot on the records, and references, sizes and writers work from those fields. Expected
 * results are literal values, hex strings, or the output of a second numbering algorithm,
 * NumberBySearch, run over the same records.
 */
#include "crateloom/vsf/tables/complex_serializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "crateloom/vsf/tables/tests/hex_bytes.h"
#include "crateloom/vsf/tests/capturing_messenger.h"

namespace VSF::complex_serializer_test {
namespace {

using TEST::CAPTURING_MESSENGER;
using TEST::HexByteString;
using TEST::HexText;

// A voice-structure object that owns one record of each kind, reads and writes them the way
// the voice classes do, and writes a small image: its tables numbered from 0 and the table
// area right at the stream's position.
class TEST_OWNER : public UVF_COMPLEX_SERIALIZER {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override
    {
        TABLE_LIST tables;
        CNTN_DATA_LIST data;
        AddTables(tables, data, setting);
        // Has to come after the collection and before the write. Counting from 0 makes the result
        // the number of slot owners, which fixes where the records can start.
        const std::int32_t slots = NumberTableRecords(0, tables, data);
        const auto start = static_cast<std::uint32_t>(stream.tellp());
        // Records follow the slots directly, at 4 bytes a slot. With equal curves and one motion
        // there are 2 slots, so the records begin at start + 8.
        return MakeBinOfTableArea(stream, setting, start, start + 4 * static_cast<std::uint32_t>(slots), tables, data);
    }

    DOM_DOCUMENT MakeUVF() override
    {
        document.Clear();
        DOM_ELEMENT root = document.CreateElement("owner");
        document.AppendChild(root);
        // The element names here must match those compared in SetPrm; a record under another name
        // would be skipped on loading.
        AddElement(root, "curve", curve);
        AddElement(root, "sensCurve", sensCurve);
        AddElement(root, "motion", motion);
        AddElement(root, "label", label);
        return document;
    }

    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override
    {
        const std::string name = reader->Name();
        // Returning true with the reader still on the root's start element lets Load go on to the
        // children, which then arrive here by name.
        if (name == "owner") {
            return true;
        }
        if (name == "curve") {
            return LoadTable(version, reader, curve);
        }
        if (name == "sensCurve") {
            return LoadTable(version, reader, sensCurve);
        }
        if (name == "motion") {
            return LoadTable(version, reader, motion);
        }
        if (name == "label") {
            return LoadTextAndNumber(version, reader, label);
        }
        // Consumes the unknown element whole, so its children are not taken for records of the
        // owner.
        reader->SkipElement();
        return true;
    }

    void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING&) const override
    {
        // The casts give the braced list one element type, as &sensCurve points to a
        // UVF_TABLE_SENS. curve comes first, so it owns the slot when both hold equal values.
        for (const UVF_TABLE* table : {static_cast<const UVF_TABLE*>(&curve), static_cast<const UVF_TABLE*>(&sensCurve)}) {
            if (ShouldOutputTableToRom(*table)) {
                tables.push_back(table);
            }
        }
    }

    void AddTablesTo(CNTN_DATA_LIST& data, const UVF_BINARY_SETTING&) const override
    {
        if (ShouldOutputTableToRom(motion)) {
            data.push_back(&motion);
        }
    }

    UVF_TABLE curve;
    UVF_TABLE_SENS sensCurve;
    UVF_CNTN_DATA motion;
    UVF_TEXT_AND_NUMBER label;
};

// Reads `xml` with a fresh reader standing on its root element.
struct READER {
    // `stream` is declared before `reader` and members are built in declaration order, so the
    // reader gets a live stream. Swapping the two declarations would break that.
    explicit READER(const std::string& xml) : stream(xml), reader(stream) { reader.ReadNextStartElement(); }
    std::istringstream stream;
    STANDARD_XML_STREAM_READER reader;
};

// False as soon as one record fails to load; what was read before that stays in `owner`.
// Exceptions thrown for bad samples pass through.
bool LoadOwner(TEST_OWNER& owner, const std::string& xml)
{
    READER read(xml);
    return owner.Load(&read.reader, UVF_VERSION::LatestVersion());
}

// Keeps the points in the given order, which decides between two points at one index. Nothing is
// sorted or checked, so tables without edge points can be built too.
UVF_TABLE BreakPointTable(std::vector<UVF_BP> points)
{
    UVF_TABLE table;
    table.tableType = UVF_TABLE::BREAK_POINT_TYPE;
    table.bp = std::move(points);
    return table;
}

// Position i holds the low eight bits of i + offset: offset -64 gives -64 to 63, while offset 1
// gives 1 to 127 and then -128, since 128 wraps.
UVF_TABLE DataTable(std::int8_t offset)
{
    UVF_TABLE table;
    table.tableType = UVF_TABLE::DATA_TYPE;
    for (std::size_t i = 0; i < table.table.size(); ++i) {
        table.table[i] = static_cast<std::int8_t>(static_cast<int>(i) + offset);
    }
    return table;
}

// The loop fields stay 1 and 2 however many samples are given, so records made here differ in
// samples and sample size alone unless a test changes them.
UVF_CNTN_DATA Motion(std::vector<std::int32_t> samples, std::int32_t sampleSize = 1)
{
    UVF_CNTN_DATA data;
    data.sampleSize = sampleSize;
    data.timeResolution = 10;
    data.loopStart = 1;
    data.loopEnd = 2;
    data.data = std::move(samples);
    return data;
}

// Leaves the curve element open, so that a test can insert any body before CURVE_END closes it.
const std::string CURVE_START = "<owner><curve number=\"4\"><name>c</name>";
const std::string CURVE_END = "<idNumber>0</idNumber></curve></owner>";

// ---- UVF forms ---------------------------------------------------------------------------

TEST(VsfTablesUvfTest, EveryRecordKindReadsBackWhatWasWritten)
{
    TEST_OWNER written;
    written.curve = BreakPointTable({{0, 3}, {40, -7}, {127, 90}});
    written.curve.number = 2;
    written.curve.name = "velocity";
    written.curve.idNumber = 11;
    // The cast assigns the UVF_TABLE part alone; sens belongs to the derived type and is set
    // separately.
    static_cast<UVF_TABLE&>(written.sensCurve) = DataTable(-64);
    written.sensCurve.sens = 37;
    written.sensCurve.number = 5;
    written.motion = Motion({-1, 0, 300, 7}, 2);
    written.motion.number = 9;
    written.motion.idNumber = 4;
    written.motion.name = "lfo";
    written.label.text = "Grand";
    written.label.number = 12;
    // Without this flag the label is not written at all, and the record read back would differ.
    written.label.present = true;

    written.MakeUVF();
    TEST_OWNER read;
    ASSERT_TRUE(LoadOwner(read, written.GetText(0)));

    EXPECT_EQ(read.curve, written.curve);
    EXPECT_EQ(static_cast<const UVF_TABLE&>(read.sensCurve), static_cast<const UVF_TABLE&>(written.sensCurve));
    EXPECT_EQ(read.sensCurve.sens.value, 37);
    EXPECT_EQ(read.motion, written.motion);
    EXPECT_EQ(read.label, written.label);
}

TEST(VsfTablesUvfTest, PresetTableAndAbsentTextRecordReadBack)
{
    TEST_OWNER written;
    // A new UVF_TABLE is a preset table already, so the number is all that has to be set.
    written.curve.presetTable = 5;
    written.MakeUVF();
    const std::string text = written.GetText(0);
    EXPECT_EQ(text.find("<label>"), std::string::npos);

    TEST_OWNER read;
    read.curve = DataTable(1); // overwritten by the preset form
    ASSERT_TRUE(LoadOwner(read, text));
    EXPECT_EQ(read.curve.tableType, UVF_TABLE::PRESET_TABLE);
    EXPECT_EQ(read.curve.presetTable, 5);
    EXPECT_EQ(read.curve.bp, (std::vector<UVF_BP>{{0, 0}, {127, 0}}));
    EXPECT_FALSE(read.label.present);
}

struct TableTextCase {
    const char* name;
    std::string text;
    std::vector<int> expectedStart; // values at positions 0, 1, ...
    int expectedAt127;
    bool reportsInvalid;
};

class VsfTableTextTest : public ::testing::TestWithParam<TableTextCase> {};

std::string Numbers(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Numbers(130) runs 0 to 99 and then 0 to 29, so position 127 gets 27 and the last two
        // numbers have no position left.
        text += std::to_string(i % 100) + ' ';
    }
    return text;
}

TEST_P(VsfTableTextTest, FillsPositionsInOrder)
{
    CAPTURING_MESSENGER messages;
    TEST_OWNER owner;
    owner.curve = DataTable(0);
    // The 9 marks positions the text does not reach; they must keep it, as loading does not clear
    // the table first.
    owner.curve.table.fill(9);
    ASSERT_TRUE(LoadOwner(owner, CURVE_START + "<table>" + GetParam().text + "</table>" + CURVE_END));

    EXPECT_EQ(owner.curve.tableType, UVF_TABLE::DATA_TYPE);
    for (std::size_t i = 0; i < GetParam().expectedStart.size(); ++i) {
        EXPECT_EQ(owner.curve.table[i], GetParam().expectedStart[i]) << "position " << i;
    }
    EXPECT_EQ(owner.curve.table[127], GetParam().expectedAt127);
    const auto texts = messages.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "table: Invalid argument.") > 0, GetParam().reportsInvalid);
}

// Every single space ends a piece: "1  2" has an empty piece between its spaces, which stores 0 at
// position 1 and moves the 2 to position 2. The trailing space of "1 2 3 " adds nothing. Values
// keep their low byte, so 200 becomes 200 - 256 = -56 and 300 becomes 44. A piece that is no
// number stores 0 and still uses up its position.
INSTANTIATE_TEST_SUITE_P(
    Texts, VsfTableTextTest,
    ::testing::Values(TableTextCase{"ThreeNumbersLeaveTheRest", "1 2 3 ", {1, 2, 3, 9}, 9, false},
                      TableTextCase{"ExtraNumbersAreIgnored", Numbers(130), {0, 1, 2}, 27, false},
                      TableTextCase{"TwoSpacesGiveAZero", "1  2", {1, 0, 2, 9}, 9, true},
                      TableTextCase{"LowEightBitsAreKept", "200 -1 300 ", {-56, -1, 44}, 9, false},
                      TableTextCase{"NoNumberStoresZero", "5 x 6 ", {5, 0, 6}, 9, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VsfTablesUvfTest, EmptyNumberAttributeKeepsTheNumberAndSaysSo)
{
    CAPTURING_MESSENGER messages;
    TEST_OWNER owner;
    // A number set beforehand lets the test tell a kept value from a default. The empty attribute
    // is reported at information level and does not fail the load.
    owner.curve.number = 6;
    ASSERT_TRUE(LoadOwner(owner, "<owner><curve number=\"\"><presetTable>1</presetTable></curve></owner>"));
    EXPECT_EQ(owner.curve.number, 6);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages().front().message, "number attribute: Empty.");
    EXPECT_EQ(messages.Messages().front().level, VMSG_INFO);
    EXPECT_EQ(messages.Messages().front().code, MSGCODE::TABLES);
}

TEST(VsfTablesUvfTest, TheHundredTwentyNinthBreakPointFailsTheLoad)
{
    std::string points;
    for (int i = 0; i < 129; ++i) {
        // The remainder keeps every index within 0 to 127, so the count alone causes the failure;
        // the 129th point repeats index 0.
        points += "<bp><index>" + std::to_string(i % 128) + "</index><value>1</value></bp>";
    }
    CAPTURING_MESSENGER messages;
    TEST_OWNER owner;
    EXPECT_FALSE(LoadOwner(owner, CURVE_START + points + CURVE_END));
    const auto texts = messages.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "break point: Max count over."), texts.end());
    // The points accepted before the failure stay in the record.
    EXPECT_EQ(owner.curve.bp.size(), 128u);
}

TEST(VsfTablesUvfTest, BreakPointSkipsUnknownChildrenAndKeepsListOrder)
{
    TEST_OWNER owner;
    // A missing index or value reads as 0, and the two may come in either order. Points are
    // neither sorted nor merged: index 127 stays first and both {0, 0} points remain.
    ASSERT_TRUE(LoadOwner(owner, CURVE_START +
                                     "<bp><value>5</value><extra><a>1</a></extra><index>127</index></bp>"
                                     "<bp><index>0</index></bp><bp/>" +
                                     CURVE_END));
    EXPECT_EQ(owner.curve.tableType, UVF_TABLE::BREAK_POINT_TYPE);
    EXPECT_EQ(owner.curve.bp, (std::vector<UVF_BP>{{127, 5}, {0, 0}, {0, 0}}));
}

TEST(VsfTablesUvfTest, ContinuousDataWithANonNumberSampleThrows)
{
    TEST_OWNER owner;
    // Samples are stricter than table text, where a piece that is no number stores 0 with a
    // message. Here the exception leaves Load, so a caller has to expect more than a false result.
    EXPECT_THROW(
        LoadOwner(owner, "<owner><motion number=\"1\"><data>1 2 zz</data></motion></owner>"), std::invalid_argument);
}

TEST(VsfTablesUvfTest, ContinuousDataSamplesIgnoreRunsOfSpaces)
{
    TEST_OWNER owner;
    // Line breaks and repeated spaces only separate samples; unlike in table text, they produce no
    // zeros.
    ASSERT_TRUE(LoadOwner(owner, "<owner><motion number=\"1\"><data>\n  1   -2 3 \n</data></motion></owner>"));
    EXPECT_EQ(owner.motion.data, (std::vector<std::int32_t>{1, -2, 3}));
}

TEST(VsfTablesUvfTest, LoadingAwayFromAStartElementChangesNothing)
{
    TEST_OWNER owner;
    owner.curve.number = 3;
    // There is no white space between the elements, so two steps land on the text "1". Added white
    // space would be a text node of its own and shift the position.
    READER read("<curve number=\"7\"><presetTable>1</presetTable></curve>");
    read.reader.ReadNext(); // onto the child
    read.reader.ReadNext(); // onto its text
    EXPECT_FALSE(owner.LoadTable(UVF_VERSION::LatestVersion(), &read.reader, owner.curve));
    EXPECT_FALSE(owner.LoadTable(UVF_VERSION::LatestVersion(), &read.reader, owner.motion));
    EXPECT_FALSE(owner.LoadTextAndNumber(UVF_VERSION::LatestVersion(), &read.reader, owner.label));
    EXPECT_EQ(owner.curve.number, 3);
    EXPECT_FALSE(owner.label.present);
}

// ---- Break-point conversion ----------------------------------------------------------------

TEST(VsfTablesConversionTest, DiagonalPointsGiveTheIdentity)
{
    UVF_TABLE table = BreakPointTable({{0, 0}, {127, 127}});
    ASSERT_TRUE(UVF_COMPLEX_SERIALIZER::ConvertBPTypeToDataType(table));
    EXPECT_EQ(table.tableType, UVF_TABLE::DATA_TYPE);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(table.table[static_cast<std::size_t>(i)], i);
    }
}

TEST(VsfTablesConversionTest, LaterPointAtTheSameIndexWinsAndAnchorsBothSegments)
{
    // The values at 32 and 95 tell which point at 64 was used. With {64, 20} as anchor, position
    // 32 would be 15 and position 95 would be round(20 * 32/63) = 10.
    UVF_TABLE table = BreakPointTable({{0, 10}, {64, 20}, {64, 30}, {127, 0}});
    ASSERT_TRUE(UVF_COMPLEX_SERIALIZER::ConvertBPTypeToDataType(table));
    EXPECT_EQ(table.table[0], 10);
    EXPECT_EQ(table.table[32], 20);  // 30 * 32/64 + 10 * 32/64
    EXPECT_EQ(table.table[64], 30);
    EXPECT_EQ(table.table[95], 15);  // round(30 * 32/63) = round(15.24)
    EXPECT_EQ(table.table[127], 0);
}

TEST(VsfTablesConversionTest, OutOfRangeIndexesAreIgnoredAndValuesKeepTheirLowByte)
{
    // Both edges become 200 - 256 = -56, so the line between them is flat. Indexes 128 and -1 lie
    // outside the table and must be dropped before any value is stored.
    UVF_TABLE table = BreakPointTable({{0, 200}, {128, 5}, {-1, 5}, {127, 200}});
    ASSERT_TRUE(UVF_COMPLEX_SERIALIZER::ConvertBPTypeToDataType(table));
    EXPECT_TRUE(std::all_of(table.table.begin(), table.table.end(), [](std::int8_t v) { return v == -56; }));
}

TEST(VsfTablesConversionTest, OnlyBreakPointTablesConvert)
{
    UVF_TABLE preset;
    EXPECT_FALSE(UVF_COMPLEX_SERIALIZER::ConvertBPTypeToDataType(preset));
    EXPECT_EQ(preset.tableType, UVF_TABLE::PRESET_TABLE);
    UVF_TABLE table = DataTable(0);
    // A range is refused when its end lies before its start, and likewise when its end is past
    // 127.
    EXPECT_FALSE(UVF_COMPLEX_SERIALIZER::LinearInterpolation(table, 10, 5));
    EXPECT_FALSE(UVF_COMPLEX_SERIALIZER::LinearInterpolation(table, 0, 128));
}

TEST(VsfTablesConversionTest, ComparableFormNeedsBothEdgePoints)
{
    CAPTURING_MESSENGER messages;
    // The inner catch compares the text and then rethrows, so that EXPECT_THROW can still check
    // the type.
    EXPECT_THROW(
        {
            try {
                // Index 126 is one short of the required last point, which leaves position 127
                // without a value.
                COMPARABLE_TABLE::Create(BreakPointTable({{0, 1}, {126, 5}}));
            } catch (const MESSAGE_ERROR& error) {
                EXPECT_STREQ(error.what(), "Not found edge points.");
                throw;
            }
        },
        MESSAGE_ERROR);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Not found edge points."});
    UVF_TABLE preset;
    // A preset table is no error: it has a number but no values to compare, so the result is just
    // empty.
    EXPECT_FALSE(COMPARABLE_TABLE::Create(preset).has_value());
}

// ---- References --------------------------------------------------------------------------

struct SensitivityCase {
    std::int32_t sensitivity;
    std::uint8_t expected;
};

class VsfSensitivityTest : public ::testing::TestWithParam<SensitivityCase> {};

TEST_P(VsfSensitivityTest, MapsPercentToFourBits)
{
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(GetParam().sensitivity), GetParam().expected);
}

// Plain scaling by 15/100 does not give these values. Truncated, 9 would map to 1 and 97 to 14;
// rounded, 50 would map to 8. Input below 0 or above 100 ends at 0 or 15.
INSTANTIATE_TEST_SUITE_P(Values, VsfSensitivityTest,
                         ::testing::Values(SensitivityCase{-5, 0}, SensitivityCase{6, 0}, SensitivityCase{9, 0},
                                           SensitivityCase{10, 1}, SensitivityCase{16, 2}, SensitivityCase{50, 7},
                                           SensitivityCase{97, 15}, SensitivityCase{100, 15},
                                           SensitivityCase{101, 15}));

TEST(VsfTableReferenceTest, TablesPresetsAndContinuousData)
{
    UVF_TABLE table = DataTable(0);
    table.romTableNumber = 0x12;
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(table), 0x12);
    // Bit 15 of a reference marks a preset, so a table number that needs this bit cannot be
    // expressed and becomes "no table", as -1 does.
    table.romTableNumber = 0x8000;
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(table), 0xFFFF);
    table.romTableNumber = -1;
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(table), 0xFFFF);

    UVF_TABLE preset;
    // The 16-bit form is 0x8000 + 5 = 0x8005, while CalculateTableNumber returns the bare 5.
    preset.presetTable = 5;
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(preset), 0x8005);
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::CalculateTableNumber(preset), 5);
    preset.presetTable = -1;
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(preset), 0xFFFF);

    UVF_TABLE other;
    other.tableType = 7;
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(other), 0xFFFF);
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::CalculateTableNumber(other), -1);

    UVF_CNTN_DATA data = Motion({1});
    data.romTableNumber = 3;
    // With outputToRom off the reference carries bit 15, so number 3 gives 0x8003 instead of
    // 0x0003. An empty sample list overrides both and gives 0xFFFF.
    data.outputToRom = false;
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(data), 0x8003);
    data.outputToRom = true;
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(data), 0x0003);
    data.data.clear();
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(data), 0xFFFF);
}

// ---- Numbering and sharing -----------------------------------------------------------------

TEST(VsfTableNumberingTest, EqualCurvesShareOneSlotWhateverTheirForm)
{
    // Interpolating these two points gives 0 to 127, the same values as DataTable(0), so a
    // break-point table and a data-type table end up sharing number 0.
    UVF_TABLE byPoints = BreakPointTable({{0, 0}, {127, 127}});
    byPoints.name = "a";
    UVF_TABLE other = DataTable(1);
    UVF_TABLE byValues = DataTable(0);
    byValues.name = "b";
    UVF_CNTN_DATA first = Motion({1, 2, 0x1FF});
    UVF_CNTN_DATA same = Motion({1, 2, 0xFF}); // equal in the kept low byte
    same.name = "other name";
    // The samples match those of `same`, but the sample size is part of the header, so this record
    // needs its own slot.
    UVF_CNTN_DATA different = Motion({1, 2, 0xFF}, 2);

    const TABLE_LIST tables{&byPoints, &other, &byValues};
    const CNTN_DATA_LIST data{&first, &same, &different};
    // The lists hold pointers to const, yet numbering stores its results in the records
    // themselves, which is why they are read from the objects below.
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::NumberTableRecords(0, tables, data), 4);

    EXPECT_EQ(byPoints.romTableNumber, 0);
    EXPECT_EQ(other.romTableNumber, 1);
    EXPECT_EQ(byValues.romTableNumber, 0);
    EXPECT_FALSE(byValues.ownsRomSlot);
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(byPoints),
              UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(byValues));
    EXPECT_EQ(first.romTableNumber, 2);
    EXPECT_EQ(same.romTableNumber, 2);
    EXPECT_FALSE(same.ownsRomSlot);
    EXPECT_EQ(different.romTableNumber, 3);
    EXPECT_TRUE(different.ownsRomSlot);
    // Only slot owners count: two tables at 4 + 132, two slots of 4 for the data, then 12 + 3 and
    // 12 + 6 bytes, 313 in all. The call reads ownsRomSlot, so numbering has to come first.
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::GetBinByteSizeOfTableArea(tables, data), 2 * (4 + 132) + 2 * 4 + 12 + 3 + 12 + 6);
}

TEST(VsfTableNumberingTest, ARecordListedTwiceKeepsItsSlot)
{
    UVF_TABLE table = DataTable(0);
    // The second entry equals the first because it is the same record. Treated as an ordinary
    // duplicate, it would clear ownsRomSlot and the record would never be written.
    const TABLE_LIST tables{&table, &table};
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::NumberTableRecords(5, tables, {}), 6);
    EXPECT_EQ(table.romTableNumber, 5);
    EXPECT_TRUE(table.ownsRomSlot);
}

// The numbering by the nearest-first backward search: each record looks at its 9,999 nearest
// predecessors and, further back, at slot owners only.
template <class RECORD, class EQUAL>
std::int32_t NumberBySearch(std::int32_t next, const std::vector<RECORD*>& records, std::vector<std::int32_t>& numbers,
                            std::vector<bool>& owners, EQUAL equal)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Each record first takes a new number as an owner and gives it back when an equal
        // predecessor turns up. For A, B, A from 10 the numbers are 10, 11, 10 and the result is
        // 12. `numbers` and `owners` must be empty on entry, because they are indexed by i.
        numbers.push_back(next++);
        owners.push_back(true);
        for (std::size_t back = 1; back <= i; ++back) {
            const std::size_t j = i - back;
            // Skipping a distant duplicate loses nothing: its owner lies still further back and
            // carries the same number.
            if (back > 9999 && !owners[j]) {
                continue;
            }
            if (equal(*records[j], *records[i])) {
                numbers[i] = numbers[j];
                owners[i] = false;
                --next;
                break;
            }
        }
    }
    return next;
}

TEST(VsfTableNumberingTest, GivesTheNumbersOfTheBackwardSearch)
{
    // The fixed seed gives the same lists on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<UVF_TABLE> tablePool;
    for (int i = 0; i < 6; ++i) {
        tablePool.push_back(DataTable(static_cast<std::int8_t>(i)));
    }
    tablePool.push_back(BreakPointTable({{0, 0}, {127, 127}})); // equal to pool entry 0
    // 258 is 0x102 with low byte 2, so at one byte a sample the second entry equals the first. The
    // third has the same samples at two bytes and stays distinct.
    std::vector<UVF_CNTN_DATA> dataPool{Motion({1, 2}), Motion({1, 258}), Motion({1, 2}, 2), Motion({3})};

    // Long runs of one value push the other owners more than 9,999 entries back.
    std::vector<UVF_TABLE> tables;
    for (int i = 0; i < 12000; ++i) {
        // Entries 101 to 10999 all take pool entry 3, which makes 10,899 in a row, so later
        // records must find the owners of other values beyond that run.
        const std::size_t pick = (i > 100 && i < 11000) ? 3 : random() % tablePool.size();
        tables.push_back(tablePool[pick]);
    }
    std::vector<UVF_CNTN_DATA> data;
    for (int i = 0; i < 300; ++i) {
        data.push_back(dataPool[random() % dataPool.size()]);
    }
    TABLE_LIST tableList;
    std::vector<UVF_TABLE*> tablePointers;
    // Pointers are taken only now that the vector is complete, since push_back may move its
    // elements.
    for (UVF_TABLE& table : tables) {
        tableList.push_back(&table);
        tablePointers.push_back(&table);
    }
    CNTN_DATA_LIST dataList;
    std::vector<UVF_CNTN_DATA*> dataPointers;
    for (UVF_CNTN_DATA& record : data) {
        dataList.push_back(&record);
        dataPointers.push_back(&record);
    }

    std::vector<std::int32_t> expectedTables, expectedData;
    std::vector<bool> tableOwners, dataOwners;
    std::int32_t next = NumberBySearch(10, tablePointers, expectedTables, tableOwners, [](const auto& a, const auto& b) {
        return COMPARABLE_TABLE::Create(a) == COMPARABLE_TABLE::Create(b);
    });
    // Starts from the number the tables ended on, because both kinds share one sequence with
    // tables first.
    next = NumberBySearch(next, dataPointers, expectedData, dataOwners,
                          [](const auto& a, const auto& b) { return UVF_COMPLEX_SERIALIZER::SameAs(&a, &b); });

    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::NumberTableRecords(10, tableList, dataList), next);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // Stops at the first mismatch; one wrong owner can shift many later numbers.
        ASSERT_EQ(tables[i].romTableNumber, expectedTables[i]) << "table " << i;
        ASSERT_EQ(tables[i].ownsRomSlot, tableOwners[i]) << "table " << i;
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(data[i].romTableNumber, expectedData[i]) << "data " << i;
        ASSERT_EQ(data[i].ownsRomSlot, dataOwners[i]) << "data " << i;
    }
}

TEST(VsfTableNumberingTest, BreakPointTableWithoutEdgesEndsTheImage)
{
    UVF_TABLE table = BreakPointTable({{0, 0}, {100, 1}});
    EXPECT_THROW(UVF_COMPLEX_SERIALIZER::NumberTableRecords(0, {&table}, {}), MESSAGE_ERROR);
}

TEST(VsfTableNumberingTest, SameAsNeedsBothRecords)
{
    const UVF_CNTN_DATA data = Motion({1});
    EXPECT_TRUE(UVF_COMPLEX_SERIALIZER::SameAs(&data, &data));
    // Two null pointers count as the same record, but a single null equals nothing else.
    EXPECT_TRUE(UVF_COMPLEX_SERIALIZER::SameAs(nullptr, nullptr));
    EXPECT_FALSE(UVF_COMPLEX_SERIALIZER::SameAs(&data, nullptr));
    EXPECT_FALSE(UVF_COMPLEX_SERIALIZER::SameAs(nullptr, &data));
}

// ---- Binary records and the table area -----------------------------------------------------

struct AreaCase {
    const char* name;
    ENDIAN_TYPE endian;
    // Slots hold absolute stream positions, so this value shows up in their contents as well as in
    // their place.
    std::uint32_t start;
    std::string expected; // from the area start
};

class VsfTableAreaTest : public ::testing::TestWithParam<AreaCase> {};

std::string Repeat(const std::string& bytes, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += bytes;
    }
    return text;
}

TEST_P(VsfTableAreaTest, WritesSlotsThenSharedRecordsOnce)
{
    TEST_OWNER owner;
    owner.curve = BreakPointTable({{0, 5}, {127, 5}});
    static_cast<UVF_TABLE&>(owner.sensCurve) = owner.curve; // shares the curve's slot
    owner.motion = Motion({-2, 0x1234}, 2);
    owner.motion.loopEnd = 1;

    std::stringstream stream;
    stream << std::string(GetParam().start, '\0'); // what the image writes before its table area
    const UVF_BINARY_SETTING setting{BIN_TYPE_TGQ2, GetParam().endian, {}};
    const std::uint32_t size = owner.MakeBin(stream, setting);

    const std::string bytes = stream.str();
    ASSERT_EQ(bytes.size(), GetParam().start + size);
    EXPECT_EQ(bytes.substr(0, GetParam().start), std::string(GetParam().start, '\0'));
    EXPECT_EQ(HexText(bytes.substr(GetParam().start)), HexText(GetParam().expected));
    TABLE_LIST tables;
    CNTN_DATA_LIST data;
    // Collects again without numbering; the size below relies on the owner flags MakeBin left on
    // the records.
    owner.AddTables(tables, data, setting);
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::GetBinByteSizeOfTableArea(tables, data), size);
}

const std::string TABLE_RECORD = "08000000" + Repeat("05", 128);

// Two slots put the table record at start + 8 and the motion at start + 8 + 132 = start + 140
// (0x8C). From 1000 these are 1008 (0x3F0) and 1140 (0x474). Byte order affects the slots and the
// four 16-bit header fields, but not the samples: -2 is FEFF and 0x1234 is 3412 in every case.
INSTANTIATE_TEST_SUITE_P(
    Images, VsfTableAreaTest,
    ::testing::Values(
        AreaCase{"BigEndianAtZero", ENDIAN_BIG, 0,
                 HexByteString("00000008 0000008C" + TABLE_RECORD + "20 00 00 01 000A 0002 0001 0001 FEFF 3412")},
        AreaCase{"LittleEndianAtZero", ENDIAN_LITTLE, 0,
                 HexByteString("08000000 8C000000" + TABLE_RECORD + "20 00 00 01 0A00 0200 0100 0100 FEFF 3412")},
        AreaCase{"BigEndianAt1000", ENDIAN_BIG, 1000,
                 HexByteString("000003F0 00000474" + TABLE_RECORD + "20 00 00 01 000A 0002 0001 0001 FEFF 3412")},
        AreaCase{"LittleEndianAt1000", ENDIAN_LITTLE, 1000,
                 HexByteString("F0030000 74040000" + TABLE_RECORD + "20 00 00 01 0A00 0200 0100 0100 FEFF 3412")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VsfTableAreaTest, EmptyListsGiveNoArea)
{
    std::stringstream stream;
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::MakeBinOfTableArea(stream, {}, 0, 0, {}, {}), 0u);
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::GetBinByteSizeOfTableArea({}, {}), 0u);
    EXPECT_TRUE(stream.str().empty());
}

struct CntnRecordCase {
    const char* name;
    ENDIAN_TYPE endian;
    UVF_CNTN_DATA data;
    std::string expected;
};

class VsfContinuousDataRecordTest : public ::testing::TestWithParam<CntnRecordCase> {};

TEST_P(VsfContinuousDataRecordTest, WritesHeaderInTargetOrderAndSamplesLeastSignificantFirst)
{
    std::ostringstream stream;
    const std::uint32_t size =
        UVF_COMPLEX_SERIALIZER::MakeContinuousDataBin(stream, GetParam().data, GetWordEndian(GetParam().endian));
    EXPECT_EQ(HexText(stream.str()), HexText(GetParam().expected));
    EXPECT_EQ(size, stream.str().size());
    // The size worked out without writing has to match the bytes written, or positions computed
    // from it would miss the next record.
    EXPECT_EQ(size, UVF_COMPLEX_SERIALIZER::GetContinuousDataBinSize(GetParam().data));
}

UVF_CNTN_DATA WithTimeResolution(UVF_CNTN_DATA data, std::int32_t resolution)
{
    data.timeResolution = resolution;
    return data;
}

// The fourth header byte is 00, 01 or 02 for sample sizes 1, 2 and 4; time resolution, count, loop
// start and loop end follow. Three one-byte samples give 15 bytes, with no padding. A time
// resolution of 5000 is limited to 1000 (0x03E8).
INSTANTIATE_TEST_SUITE_P(
    Records, VsfContinuousDataRecordTest,
    ::testing::Values(
        CntnRecordCase{"BigEndianCountOfThree", ENDIAN_BIG, Motion({1, -1, 2}), HexByteString("20000000 000A 0003 0001 0002 01FF02")},
        CntnRecordCase{"TwoByteSamplesLittleEndian", ENDIAN_LITTLE, Motion({-2}, 2),
                       HexByteString("20000001 0A00 0100 0100 0200 FEFF")},
        CntnRecordCase{"TwoByteSamplesBigEndian", ENDIAN_BIG, Motion({-2}, 2), HexByteString("20000001 000A 0001 0001 0002 FEFF")},
        CntnRecordCase{"FourByteSamples", ENDIAN_BIG, Motion({0x01020304}, 4),
                       HexByteString("20000002 000A 0001 0001 0002 04030201")},
        CntnRecordCase{"TimeResolutionClamped", ENDIAN_BIG, WithTimeResolution(Motion({7}), 5000),
                       HexByteString("20000000 03E8 0001 0001 0002 07")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VsfContinuousDataRecordTest, CountAboveSixteenBitsIsClampedWithAMessage)
{
    CAPTURING_MESSENGER messages;
    const UVF_CNTN_DATA data = Motion(std::vector<std::int32_t>(70000, 1));
    std::ostringstream stream;
    // The samples are cut to the same limit as the count field, so header and body agree. The
    // count sits at offset 6, after four leading bytes and the two of the time resolution.
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::MakeContinuousDataBin(stream, data, GetWordEndian(ENDIAN_BIG)), 12u + 65535u);
    EXPECT_EQ(stream.str().substr(6, 2), HexByteString("FFFF"));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"sampleNum: Rounded to the range. (0..65535)"});
}

TEST(VsfContinuousDataRecordTest, InvalidSampleSizeEndsTheImageAfterTheHeader)
{
    CAPTURING_MESSENGER messages;
    std::ostringstream stream;
    try {
        // Size 3 is rejected only once the header is out, so the stream keeps 12 bytes of an
        // unfinished record.
        UVF_COMPLEX_SERIALIZER::MakeContinuousDataBin(stream, Motion({1}, 3), GetWordEndian(ENDIAN_BIG));
        FAIL() << "no exception";
    } catch (const std::domain_error& error) {
        EXPECT_STREQ(error.what(), "VSF::CNTN_DATA Invalid Param !  SampleSize.");
    }
    EXPECT_EQ(stream.str().size(), 12u);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"sampleSize: Invalid value."});
}

TEST(VsfTableAreaTest, OffsetAddressGoesIntoTheSlotAndTheStreamReturns)
{
    std::stringstream stream;
    stream.write("0123456789ABCDEFGHIJ", 20);
    // Slot 2 lies at 4 + 4 * 2 = 12, so "CDEF" is replaced by the position 20 (0x14). The stream
    // must return to 20, as that is the address the slot now promises for the record.
    EXPECT_EQ(UVF_COMPLEX_SERIALIZER::WriteTableOffsetAddress(stream, 2, 4, GetWordEndian(ENDIAN_BIG)), 4u);
    EXPECT_EQ(static_cast<std::streamoff>(stream.tellp()), 20);
    EXPECT_EQ(stream.str().substr(12, 4), HexByteString("00000014"));
}

} // namespace
} // namespace VSF::complex_serializer_test
