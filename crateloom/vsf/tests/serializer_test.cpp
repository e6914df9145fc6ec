/*
 * Checks how UVF objects are written to XML text and read back. Two small UVF_SERIALIZER
 * subclasses, a parent and its numbered children, build a DOM in MakeUVF and take values in
 * SetPrm, which Load calls for the start elements it meets. Writer tests put one value in a tiny
 * document and compare the text. Reader tests place a stream reader on an element by hand and call
 * one ReadElement or ReadAttribute overload. The later tests run the whole loop on round trips,
 * empty elements, broken input and handler failures, then check the document helpers.
 */
#include "crateloom/vsf/serializer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "crateloom/vsf/tests/capturing_messenger.h"

namespace VSF::serializer_test {
namespace {

// Must equal, byte for byte and with its newline, what ToString puts in front of the root, because
// TEXT_WRITER cuts it off by length alone without comparing it.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A small UVF object: a few values of different kinds and numbered child objects, enough
// to drive the writer and the element loop the way the voice classes do.
class TEST_ELEMENT : public UVF_SERIALIZER {
public:
    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }

    DOM_DOCUMENT MakeUVF() override
    {
        // Clearing first lets MakeUVF be called again on the same object without leaving the
        // earlier root in the document.
        document.Clear();
        DOM_ELEMENT root = document.CreateElement("element");
        document.AppendChild(root);
        // The number is not written here. The parent knows the map key and sets the attribute on
        // the finished element.
        AddElement(root, "name", name);
        AddElement(root, "level", level);
        return document;
    }

    // Runs for the object's own start element as well as for its children, so the attribute is
    // read in the same chain of names. Conversion errors are not caught at this level.
    bool SetPrm(const UVF_VERSION&, XML_STREAM_READER* reader) override
    {
        const std::string element = reader->Name();
        if (element == "element") {
            ReadAttribute("number", reader, number);
        } else if (element == "name") {
            ReadElement(reader, name);
        } else if (element == "level") {
            ReadElement(reader, level);
        } else {
            reader->SkipElement();
        }
        return true;
    }

    // Starts at a value that the tests never use as an element number, so it cannot be mistaken
    // for one that was read.
    int number = -1;
    std::string name;
    UVF_DB level = 0.0;
};

class TEST_COMMON : public UVF_SERIALIZER {
public:
    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }

    DOM_DOCUMENT MakeUVF() override
    {
        document.Clear();
        DOM_ELEMENT root = document.CreateElement("voiceCommon");
        root.SetAttribute("xsi:type", std::string("uvf:TEST"));
        document.AppendChild(root);
        AddElement(root, "volume", volume);
        AddElement(root, "enable", enable);
        AddElement(root, "note", note);
        AddElement(root, "address", address);
        AddElement(root, "filterType", filterType);
        AddElement(root, "lfoWave", lfoWave);
        AddElement(root, "label", label);
        AddElement(root, "count", count);
        AddElement(root, "velocity", velocity);
        // The map gives the children in ascending number order. Each child builds its own
        // document, and its root is taken from there, given the map key as its number and appended
        // to this root.
        for (auto& [elementNumber, element] : elements) {
            DOM_ELEMENT child = element.MakeUVF().FirstChildElement();
            child.SetAttribute("number", elementNumber);
            root.AppendChild(child);
        }
        return document;
    }

    // Like the voice classes: a value that does not convert is reported and fails the read.
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override
    {
        // Copied before anything is read, because the reader moves on during ReadChild and the
        // messages below still need the name of the element that failed.
        const std::string element = reader->Name();
        try {
            return ReadChild(element, version, reader);
        } catch (const std::invalid_argument&) {
            // The two exception types are siblings, so each needs its own handler. An ERRCODE,
            // which ReadAttribute throws for a missing or empty integer attribute, is neither of
            // them and passes through.
            LIB::Report(VMSG_ERROR, MSGCODE::VOICE_COMMON, element + ": Invalid value.");
        } catch (const std::out_of_range&) {
            LIB::Report(VMSG_ERROR, MSGCODE::VOICE_COMMON, element + ": Out of range.");
        }
        // Returning false is what makes Load stop and fail; reporting the message alone would let
        // the loop carry on.
        return false;
    }

    bool ReadChild(const std::string& element, const UVF_VERSION& version, XML_STREAM_READER* reader)
    {
        // Recorded before the name is examined, so skipped elements show up in the list too.
        seen.push_back(element);
        if (element == "voiceCommon") {
            // The object's own start element comes through here first. It must be accepted without
            // reading or skipping, since skipping it would consume all the children.
            return true;
        }
        if (element == "volume") {
            ReadElement(reader, volume);
        } else if (element == "enable") {
            ReadElement(reader, enable);
        } else if (element == "note") {
            ReadElement(reader, note);
        } else if (element == "address") {
            ReadElement(reader, address);
        } else if (element == "filterType") {
            ReadElement(reader, filterType);
        } else if (element == "lfoWave") {
            // The only value read with the version, because the same wave text can mean different
            // values in different versions.
            ReadElement(reader, lfoWave, version);
        } else if (element == "label") {
            ReadElement(reader, label);
        } else if (element == "count") {
            ReadElement(reader, count);
        } else if (element == "velocity") {
            ReadElement(reader, velocity);
        } else if (element == "voiceElement" || element == "element") {
            TEST_ELEMENT child;
            // The child runs its own loop on the same reader, starting at its own start element
            // and consuming up to its end. This loop then goes on with the next sibling, and the
            // child's inner elements never reach this method.
            if (!child.Load(reader, version)) {
                return false;
            }
            // Stored only after the whole child was read successfully. A second child with the
            // same number replaces the first.
            elements[child.number] = child;
        } else {
            // Passes over the whole subtree, so that a nested element with a known name, such as a
            // label inside an unknown parent, is not taken for a value of this object.
            reader->SkipElement();
        }
        return true;
    }

    // The starting values of the fields down to velocity differ from those used in the round trip
    // test, so a field that is not read back shows up as a mismatch.
    UVF_DB volume = 0.0;
    UVF_FLAG enable = false;
    UVF_NOTE note = 0;
    UVF_ADDRESS address = 0;
    UVF_FILTER_TYPE filterType = FILTER_TYPE_THRU;
    UVF_LFO_WAVE_TYPE lfoWave = LFO_WAVE_SAW;
    std::string label;
    int count = 0;
    UVF_VELOCITY velocity = 0;
    std::map<int, TEST_ELEMENT> elements;
    // Names handed to ReadChild, in document order. Tests use it to see that no sibling was lost
    // and that no inner element leaked out of a child.
    std::vector<std::string> seen;
};

// Loads `text` into a fresh common, starting at its first element.
bool LoadCommon(const std::string& text, TEST_COMMON& common, const UVF_VERSION& version = UVF_VERSION::LatestVersion())
{
    STANDARD_XML_STREAM_READER reader{std::istringstream(text)};
    // Load has to begin on a start element, and a new reader stands before the root, so it is
    // moved there first.
    reader.ReadNextStartElement();
    return common.Load(&reader, version);
}

// ---- Writer text forms ---------------------------------------------------------------------

UVF_BASE64BINARY Base64(const char* text)
{
    // Stores the text as given and encodes nothing, so the argument must already be in encoded
    // form.
    UVF_BASE64BINARY value;
    value.text = text;
    return value;
}

// Wraps one value as element v under root r, so that a test can check the text of a single
// AddElement overload.
class TEXT_WRITER : public TEST_ELEMENT {
public:
    template <class T>
    std::string Text(const T& value)
    {
        // Lets one writer be used several times in a test; the earlier root would otherwise still
        // be there.
        document.Clear();
        DOM_ELEMENT root = document.CreateElement("r");
        document.AppendChild(root);
        AddElement(root, "v", value);
        const std::string text = document.ToString(-1);
        // Drops the declaration in front and the single character after the root. For a flag that
        // is on, the 16 characters from the opening r tag to its closing tag remain out of the 17
        // that follow the declaration.
        return text.substr(declaration.size(), text.size() - declaration.size() - 1);
    }
};

struct WriterCase {
    const char* name;
    // A plain function pointer, so a case cannot capture anything and must build its value itself.
    std::string (*write)(TEXT_WRITER&);
    const char* expected;
};

class VsfWriterTextTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(VsfWriterTextTest, WritesTheFixedTextForm)
{
    TEXT_WRITER writer;
    EXPECT_EQ(GetParam().write(writer), std::string("<r><v>") + GetParam().expected + "</v></r>");
}

// The unary plus turns the lambda without captures into a function pointer. Taking variadic
// arguments lets a value expression contain commas.
#define WRITE(...) +[](TEXT_WRITER& w) { return w.Text(__VA_ARGS__); }

// Reals get six decimals and negative zero keeps its sign. Notes are limited to 0 to 127 before
// naming: 60 is 5 * 12, octave 5 - 2, so C3; 200 becomes 127 = 10 * 12 + 7, so G8; -5 becomes 0,
// so C-2. Hexadecimal is lower case and padded to an even number of digits, so 0x123 gives 0123
// and 0 gives 00. 4000000000 lies above the signed 32-bit range and would come out negative if it
// passed through int.
INSTANTIATE_TEST_SUITE_P(
    Vsf, VsfWriterTextTest,
    ::testing::Values(WriterCase{"flagOn", WRITE(UVF_FLAG(true)), "ON"},
                      WriterCase{"flagOff", WRITE(UVF_FLAG(false)), "OFF"},
                      WriterCase{"db", WRITE(UVF_DB(12.0)), "12.000000"},
                      WriterCase{"dbNegative", WRITE(UVF_DB(-0.375)), "-0.375000"},
                      WriterCase{"dbNegativeZero", WRITE(UVF_DB(-0.0)), "-0.000000"},
                      WriterCase{"rateDb", WRITE(UVF_RATE_DB(14000.0)), "14000.000000"},
                      WriterCase{"cent", WRITE(UVF_CENT(0.5)), "0.500000"},
                      WriterCase{"pan", WRITE(UVF_PAN(-1.0)), "-1.000000"},
                      WriterCase{"egTime", WRITE(UVF_EGTIME(0.25)), "0.250000"},
                      WriterCase{"plainReal", WRITE(2.5), "2.500000"},
                      WriterCase{"sens", WRITE(UVF_SENS(-100)), "-100"},
                      WriterCase{"plainInt", WRITE(-3), "-3"},
                      WriterCase{"midiValue", WRITE(UVF_MIDI_VALUE(200)), "200"},
                      WriterCase{"midiRelative", WRITE(UVF_MIDI_RELATIVE(-5)), "-5"},
                      WriterCase{"midiValueMultiple", WRITE(UVF_MIDI_VALUE_MULTIPLE(4000000000U)), "4000000000"},
                      WriterCase{"note", WRITE(UVF_NOTE(60)), "C3"},
                      WriterCase{"noteAbove", WRITE(UVF_NOTE(200)), "G8"},
                      WriterCase{"noteBelow", WRITE(UVF_NOTE(-5)), "C-2"},
                      WriterCase{"hexEven", WRITE(UVF_HEX_DIRECT(0x1234)), "1234"},
                      WriterCase{"hexOdd", WRITE(UVF_HEX_DIRECT(0x123)), "0123"},
                      WriterCase{"hexZero", WRITE(UVF_HEX_DIRECT(0)), "00"},
                      WriterCase{"address", WRITE(UVF_ADDRESS(0xABCD)), "abcd"},
                      WriterCase{"addressOdd", WRITE(UVF_ADDRESS(0xFFF)), "0fff"},
                      WriterCase{"base64", WRITE(Base64("QUJD")), "QUJD"},
                      WriterCase{"text", WRITE(std::string("a&b")), "a&amp;b"},
                      WriterCase{"filterType", WRITE(FILTER_TYPE_LPF24D_QS4), "LPF24D(QS4)"},
                      WriterCase{"voiceType", WRITE(VOICE_TYPE_XA), "PRIME_ARTIC"},
                      WriterCase{"chipType", WRITE(CHIP_TYPE_TGQ3), "TGQ3"}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

#undef WRITE

// Empty text still produces an opening and a closing tag, unlike an absent record, which adds no
// element at all.
TEST(VsfWriter, EmptyTextWritesAnEmptyElement)
{
    TEXT_WRITER writer;
    EXPECT_EQ(writer.Text(std::string()), "<r><v></v></r>");
}

// ---- Composite records ---------------------------------------------------------------------

TEST(VsfWriter, DataTableWritesEveryValueWithATrailingSpace)
{
    UVF_TABLE table;
    table.number = 4;
    table.name = "vel";
    table.tableType = UVF_TABLE::DATA_TYPE;
    // Zeroes all the values first, so that only the two ends differ and a table written shifted or
    // cut short is noticed.
    table.table.fill(0);
    table.table[0] = -128;
    table.table[127] = 127;
    std::string values = "-128 ";
    // Adds 126 zeros, for indexes 1 to 126, between the two end values, which makes 128 values in
    // all. Each one, the last included, is followed by a space.
    for (int i = 1; i < 127; ++i) {
        values += "0 ";
    }
    values += "127 ";
    TEXT_WRITER writer;
    // The number becomes an attribute while idNumber is a child, written with its default 0
    // although the test never sets it.
    EXPECT_EQ(writer.Text(table), "<r><v number=\"4\"><name>vel</name><table>" + values +
                                      "</table><idNumber>0</idNumber></v></r>");
}

struct TableCase {
    const char* name;
    int tableType;
    // The part of the text that depends on tableType; the name before it and the idNumber and sens
    // after it are the same in all the cases.
    const char* body;
};

class VsfTableWriterTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(VsfTableWriterTest, WritesTheFormOfItsType)
{
    UVF_TABLE_SENS table;
    table.tableType = GetParam().tableType;
    // Break points and a preset number are both filled in for each case, so the output shows that
    // tableType alone decides which of them is written.
    table.bp = {{0, -5}, {64, 10}, {127, 20}};
    table.presetTable = 7;
    table.idNumber = 3;
    table.sens = 50;
    TEXT_WRITER writer;
    EXPECT_EQ(writer.Text(table), std::string("<r><v number=\"0\"><name></name>") + GetParam().body +
                                      "<idNumber>3</idNumber><sens>50</sens></v></r>");
}

// Type 2 writes the stored preset 7 and type 0 writes the break points. Type 5 is neither, and it
// writes -1 instead of the stored 7.
INSTANTIATE_TEST_SUITE_P(
    Vsf, VsfTableWriterTest,
    ::testing::Values(TableCase{"preset", 2, "<presetTable>7</presetTable>"},
                      TableCase{"breakPoints", 0,
                                "<bp><index>0</index><value>-5</value></bp><bp><index>64</index><value>10</value></bp>"
                                "<bp><index>127</index><value>20</value></bp>"},
                      TableCase{"otherType", 5, "<presetTable>-1</presetTable>"}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(VsfWriter, ContinuousDataWritesItsChildrenInOrder)
{
    UVF_CNTN_DATA data;
    data.number = 2;
    data.idNumber = 9;
    data.name = "lfo";
    // Deliberately not the number of values in data, which is three: the field is written as
    // stored and not computed from the list.
    data.sampleSize = 2;
    data.timeResolution = 10;
    data.loopStart = 1;
    data.loopEnd = 3;
    data.data = {1, -2, 300};
    TEXT_WRITER writer;
    EXPECT_EQ(writer.Text(data), "<r><v number=\"2\"><idNumber>9</idNumber><name>lfo</name><sampleSize>2</sampleSize>"
                                 "<timeResolution>10</timeResolution><loopStart>1</loopStart><loopEnd>3</loopEnd>"
                                 "<data>1 -2 300 </data></v></r>");
    // An empty list keeps its element, with no space inside. The same writer is used again, which
    // works because Text clears the document.
    data.data.clear();
    EXPECT_NE(writer.Text(data).find("<data></data>"), std::string::npos);
}

TEST(VsfWriter, MultiLanguageTextWritesAllSixLanguages)
{
    // Filled by position, in the order en, fr, es, it, de, jp. The empty languages are expected in
    // the output as well, so the six elements are there whatever is filled in.
    UVF_MULTI_LANG text{"Piano", "", "Piano es", "", "Klavier", "jp"};
    TEXT_WRITER writer;
    EXPECT_EQ(writer.Text(text), "<r><v><en>Piano</en><fr></fr><es>Piano es</es><it></it><de>Klavier</de><jp>jp</jp>"
                                 "</v></r>");
}

TEST(VsfWriter, TextAndNumberOnlyWhenPresent)
{
    UVF_TEXT_AND_NUMBER record;
    record.text = "Bank";
    record.number = 12;
    TEXT_WRITER writer;
    // The record is not present by default. The text and number set above are then ignored, and
    // the root stays without children.
    EXPECT_EQ(writer.Text(record), "<r/>");
    record.present = true;
    EXPECT_EQ(writer.Text(record), "<r><v><text>Bank</text><number>12</number></v></r>");
}

// ---- Continuous data text --------------------------------------------------------------------

struct SplitCase {
    const char* text;
    std::vector<std::int32_t> values;
    // When true, values is not looked at and only std::invalid_argument is accepted.
    bool throws;
};

class VsfSplitContinuousDataTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(VsfSplitContinuousDataTest, Splits)
{
    if (GetParam().throws) {
        EXPECT_THROW(XUVF_DOC_C::SplitContinuousDataString(GetParam().text), std::invalid_argument);
    } else {
        EXPECT_EQ(XUVF_DOC_C::SplitContinuousDataString(GetParam().text), GetParam().values);
    }
}

// Runs of spaces and line breaks separate tokens and give no empty values, so blank text yields an
// empty list. A token counts by its leading number, so 5x gives 5, while x has none and throws.
INSTANTIATE_TEST_SUITE_P(Vsf, VsfSplitContinuousDataTest,
                         ::testing::Values(SplitCase{"1 2  3 ", {1, 2, 3}, false}, SplitCase{"", {}, false},
                                           SplitCase{"  ", {}, false}, SplitCase{"-7 8", {-7, 8}, false},
                                           SplitCase{"1\n 2", {1, 2}, false}, SplitCase{"5x 6", {5, 6}, false},
                                           SplitCase{"1 x 3", {}, true}));

// Kept apart from the table because the exception type differs: 3000000000 is a well-formed number
// but exceeds the 32-bit maximum of 2147483647.
TEST(VsfSplitContinuousData, TokenBeyond32BitsIsOutOfRange)
{
    EXPECT_THROW(XUVF_DOC_C::SplitContinuousDataString("1 3000000000"), std::out_of_range);
}

// ---- Value readers ---------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    const char* element; // the text of <v>
    // Called with the reader standing on the start of v.
    std::string (*read)(const TEST_ELEMENT&, XML_STREAM_READER*);
    const char* expected; // the value read, as text; "throws" when it must throw
};

class VsfValueReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(VsfValueReaderTest, Reads)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream(std::string("<r><v>") + GetParam().element + "</v></r>")};
    // The first call moves to r and the second to v, the element whose text is read.
    reader.ReadNextStartElement();
    reader.ReadNextStartElement();
    TEST_ELEMENT object;
    if (std::string(GetParam().expected) == "throws") {
        // Accepts any exception, since the cases mix text without a number and numbers out of
        // range.
        EXPECT_ANY_THROW(GetParam().read(object, &reader));
    } else {
        EXPECT_EQ(GetParam().read(object, &reader), GetParam().expected);
        // A value reader has to stop on the end of its own element. The element loop continues
        // from there, so stopping earlier or later would upset the reading of the next sibling.
        EXPECT_EQ(reader.TokenType(), XML_STREAM_READER::END_ELEMENT);
    }
}

// Reads the value and writes it again as UVF text, so the expected strings are in writer form: 1e1
// is compared as 10.000000.
template <class T>
std::string ReadAs(const TEST_ELEMENT& object, XML_STREAM_READER* reader)
{
    T value{};
    object.ReadElement(reader, value);
    return ToUvfText(value);
}

// Returns the raw number because the text form limits notes to the valid range, where the -1 of an
// unknown name would look like an ordinary low note.
std::string ReadNoteNumber(const TEST_ELEMENT& object, XML_STREAM_READER* reader)
{
    UVF_NOTE value = 0;
    object.ReadElement(reader, value);
    return std::to_string(value.value);
}

// Returns the enumerator as a number. The version decides how the text is understood: SAW(TGQ1)
// gives 6 when read as 1.1 but 0 when read as 1.2.
std::string ReadLfoOf(const UVF_VERSION& version, const TEST_ELEMENT& object, XML_STREAM_READER* reader)
{
    UVF_LFO_WAVE_TYPE value = LFO_WAVE_TRI;
    object.ReadElement(reader, value, version);
    return std::to_string(value);
}

// A flag is on only for exactly ON after trimming; other text is off and raises no error. Unknown
// names do not throw either: a note becomes -1 and a filter type THRU. Integers take the leading
// number, so 12abc gives 12, but 2147483648 and 256 lie one past the limits of their types and
// throw. Hexadecimal text has no prefix: in 0X1F the reading ends at the X, leaving 0, which is
// written as 00.
INSTANTIATE_TEST_SUITE_P(
    Vsf, VsfValueReaderTest,
    ::testing::Values(
        ReadCase{"flagOn", " ON ", ReadAs<UVF_FLAG>, "ON"}, ReadCase{"flagLower", "on", ReadAs<UVF_FLAG>, "OFF"},
        ReadCase{"flagYes", "yes", ReadAs<UVF_FLAG>, "OFF"}, ReadCase{"flagOne", "1", ReadAs<UVF_FLAG>, "OFF"},
        ReadCase{"flagEmpty", "", ReadAs<UVF_FLAG>, "OFF"},
        ReadCase{"textTrimmed", "  a b\n", ReadAs<std::string>, "a b"},
        ReadCase{"realExponent", "1e1", ReadAs<UVF_DB>, "10.000000"},
        ReadCase{"realSpaces", " -0.5 ", ReadAs<UVF_CENT>, "-0.500000"},
        ReadCase{"realNoNumber", "x1", ReadAs<UVF_DB>, "throws"},
        ReadCase{"realHuge", "1e999", ReadAs<UVF_EGTIME>, "throws"},
        ReadCase{"intTrailing", " 12abc", ReadAs<int>, "12"}, ReadCase{"intLetter", "a12", ReadAs<int>, "throws"},
        ReadCase{"intTooBig", "2147483648", ReadAs<UVF_SENS>, "throws"},
        ReadCase{"uint8Max", "255", ReadAs<UVF_VELOCITY>, "255"},
        ReadCase{"uint8Over", "256", ReadAs<UVF_MIDI_VALUE>, "throws"},
        ReadCase{"int8", "-128", ReadAs<UVF_MIDI_RELATIVE>, "-128"},
        ReadCase{"uint32", "4294967295", ReadAs<UVF_MIDI_VALUE_MULTIPLE>, "4294967295"},
        ReadCase{"noteName", " C3 ", ReadNoteNumber, "60"}, ReadCase{"noteUnknown", "c3", ReadNoteNumber, "-1"},
        ReadCase{"hexUpper", "FF00", ReadAs<UVF_HEX_DIRECT>, "ff00"},
        ReadCase{"hexPrefix", "0X1F", ReadAs<UVF_ADDRESS>, "00"},
        ReadCase{"filterType", " LPF(QS4) ", ReadAs<UVF_FILTER_TYPE>, "LPF(QS4)"},
        ReadCase{"filterUnknown", "lpf", ReadAs<UVF_FILTER_TYPE>, "THRU"},
        ReadCase{"lfoOldTextInVersion11", "SAW(TGQ1)", +[](const TEST_ELEMENT& o, XML_STREAM_READER* r) {
                     return ReadLfoOf(UVF_VERSION::Version1_1(), o, r); }, "6"},
        ReadCase{"lfoOldTextInVersion12", "SAW(TGQ1)", +[](const TEST_ELEMENT& o, XML_STREAM_READER* r) {
                     return ReadLfoOf(UVF_VERSION::Version1_2(), o, r); }, "0"},
        ReadCase{"lfoNewTextInVersion11", " SINE ", +[](const TEST_ELEMENT& o, XML_STREAM_READER* r) {
                     return ReadLfoOf(UVF_VERSION::Version0_1(), o, r); }, "4"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A caller that catches the exception may keep using its old value, because the target is assigned
// only after the conversion has succeeded.
TEST(VsfValueReader, FailedConversionLeavesTheTargetUnchanged)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<r><v>x</v></r>")};
    reader.ReadNextStartElement();
    reader.ReadNextStartElement();
    TEST_ELEMENT object;
    int value = 42;
    EXPECT_THROW(object.ReadElement(reader.AtEnd() ? nullptr : &reader, value), std::invalid_argument);
    EXPECT_EQ(value, 42);
}

// The line breaks and spaces around the text go away, but the content stays in its encoded form
// and is not turned into bytes.
TEST(VsfValueReader, Base64TextIsTrimmedAndKeptEncoded)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<r><v>\n QUJD\n</v></r>")};
    reader.ReadNextStartElement();
    reader.ReadNextStartElement();
    TEST_ELEMENT object;
    UVF_BASE64BINARY value;
    object.ReadElement(&reader, value);
    EXPECT_EQ(value.text, "QUJD");
}

// Spaces can belong to a file name, so paths have their own reader, whereas the ordinary text
// reader trims both ends.
TEST(VsfValueReader, FilePathIsNotTrimmed)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<r><v> waves/a.wav </v></r>")};
    reader.ReadNextStartElement();
    reader.ReadNextStartElement();
    TEST_ELEMENT object;
    std::string path;
    object.ReadFilePath(&reader, path);
    EXPECT_EQ(path, " waves/a.wav ");
}

TEST(VsfAttributeReader, IntegerAttributeIsRequired)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<r number=\"\" n=\" 7\" pos=\"LEFT\" s=\"x\"/>")};
    reader.ReadNextStartElement();
    TEST_ELEMENT object;
    int value = 3;
    // An empty attribute fails just like a missing one. Leading space is accepted, so the
    // attribute n gives 7.
    EXPECT_THROW(object.ReadAttribute("number", &reader, value), ERRCODE);
    EXPECT_THROW(object.ReadAttribute("missing", &reader, value), ERRCODE);
    object.ReadAttribute("n", &reader, value);
    EXPECT_EQ(value, 7);
    // EXPECT_THROW checks only the type, so the call is repeated to look at the code. Should
    // nothing be thrown here, the first check in this test has already failed.
    try {
        object.ReadAttribute("number", &reader, value);
    } catch (ERRCODE error) {
        EXPECT_EQ(error, ERRCODE_EMPTY_ATTRIBUTE);
    }
}

TEST(VsfAttributeReader, TextAndPositionAttributesKeepTheValueWhenAbsent)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<r pos=\"LEFT\" s=\"x\" e=\"\"/>")};
    reader.ReadNextStartElement();
    TEST_ELEMENT object;
    std::string text = "keep";
    // For text, an empty attribute counts as absent and the old value stays, in contrast to
    // integer attributes, where both cases throw.
    object.ReadAttribute("e", &reader, text);
    object.ReadAttribute("missing", &reader, text);
    EXPECT_EQ(text, "keep");
    object.ReadAttribute("s", &reader, text);
    EXPECT_EQ(text, "x");
    UVF_POSITION position = POSITION_REAR;
    object.ReadAttribute("missing", &reader, position);
    EXPECT_EQ(position, POSITION_REAR);
    object.ReadAttribute("pos", &reader, position);
    EXPECT_EQ(position, POSITION_LEFT);
}

// ---- Element loop and round trip -------------------------------------------------------------

TEST(VsfElementLoop, WrittenObjectReadsBackTheSameValues)
{
    TEST_COMMON written;
    written.volume = -6.5;
    written.enable = true;
    written.note = 61;
    written.address = 0x1234;
    written.filterType = FILTER_TYPE_BEF12_QS2;
    written.lfoWave = LFO_WAVE_RND_QS7;
    written.label = "Grand";
    written.count = -3;
    written.velocity = 127;
    // Indexing creates the entries. The gap between 0 and 3 shows that a child is filed under its
    // number attribute and not under its position.
    written.elements[0].name = "first";
    written.elements[0].level = 1.5;
    // An empty name comes before a level, so the level is found only if reading the empty element
    // stops at its own end.
    written.elements[3].name = "";
    written.elements[3].level = -2.0;

    // The layouts differ in the white space between elements, which must not affect the values. A
    // fresh object is used each time, so nothing is carried over from the previous pass.
    for (int indent : {-1, 0, 1}) {
        TEST_COMMON read;
        ASSERT_TRUE(LoadCommon(written.MakeUVF().ToString(indent), read)) << indent;
        // Exact comparison is fine here, because -6.5, 1.5 and -2.0 are exact both in binary and
        // with six decimals.
        EXPECT_EQ(read.volume, -6.5);
        EXPECT_TRUE(read.enable);
        EXPECT_EQ(read.note, 61);
        EXPECT_EQ(read.address, 0x1234U);
        EXPECT_EQ(read.filterType, FILTER_TYPE_BEF12_QS2);
        EXPECT_EQ(read.lfoWave, LFO_WAVE_RND_QS7);
        EXPECT_EQ(read.label, "Grand");
        EXPECT_EQ(read.count, -3);
        EXPECT_EQ(read.velocity, 127);
        // Checked before the lookups below, since indexing would silently insert a missing child.
        ASSERT_EQ(read.elements.size(), 2U);
        EXPECT_EQ(read.elements[0].name, "first");
        EXPECT_EQ(read.elements[0].level, 1.5);
        EXPECT_EQ(read.elements[3].level, -2.0);
    }
}

// Covers three ways to meet a self-closing element: read as text, skipped as unknown, and read
// inside a child. If any of them ran on past its own end, the sibling after it would be lost.
TEST(VsfElementLoop, CompactEmptyElementsDoNotHideTheirSiblings)
{
    TEST_COMMON common;
    ASSERT_TRUE(LoadCommon("<voiceCommon><label/><unknown/><enable>ON</enable><element number=\"1\"><name/>"
                           "<level>2</level></element><count>4</count></voiceCommon>",
                           common));
    EXPECT_TRUE(common.enable);
    EXPECT_EQ(common.count, 4);
    ASSERT_EQ(common.elements.count(1), 1U);
    EXPECT_EQ(common.elements[1].level, 2.0);
    // The child's name and level are absent from the list because the nested loop handled them.
    EXPECT_EQ(common.seen, (std::vector<std::string>{"voiceCommon", "label", "unknown", "enable", "element", "count"}));
}

TEST(VsfElementLoop, EmptyLanguageElementDoesNotSwallowTheElementsAfterIt)
{
    // "name" holds per-language texts; the test element skips the unknown child "name"
    // of the common and must still see everything after it.
    TEST_COMMON common;
    ASSERT_TRUE(LoadCommon("<voiceCommon><element number=\"2\"><name>x</name></element>"
                           "<information><en/><fr>F</fr><de/></information><label>L</label>"
                           "<count>9</count></voiceCommon>",
                           common));
    // The common does not know information and skips it whole. The skip has to pair the ends of
    // en, fr and de with their starts and stop only at the end of information, otherwise label or
    // count would be lost.
    EXPECT_EQ(common.label, "L");
    EXPECT_EQ(common.count, 9);
}

// Both stand before count, so a loop that stopped at the first node that is not an element would
// leave count at 0.
TEST(VsfElementLoop, CommentsAndProcessingInstructionsAreIgnored)
{
    TEST_COMMON common;
    ASSERT_TRUE(LoadCommon("<voiceCommon><!-- c --><?pi data?><count>5</count></voiceCommon>", common));
    EXPECT_EQ(common.count, 5);
}

// An end element is no valid starting point: Load refuses it without calling the handler. A null
// reader also gives false and is not dereferenced.
TEST(VsfElementLoop, StartedOnAnEndElementReadsNothing)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<a><b/></a>")};
    reader.ReadNextStartElement();
    reader.ReadNextStartElement();
    reader.ReadNext(); // the end of b
    TEST_COMMON common;
    bool called = false;
    EXPECT_FALSE(common.Load(&reader, [&called] {
        called = true;
        return true;
    }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(common.Load(nullptr, UVF_VERSION::LatestVersion()));
}

TEST(VsfElementLoop, HandlerFailureEndsTheLoopWithFalse)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<a><b>1</b><c>2</c></a>")};
    reader.ReadNextStartElement();
    TEST_COMMON common;
    int calls = 0;
    EXPECT_FALSE(common.Load(&reader, [&] {
        ++calls;
        if (reader.Name() == "b") {
            return false;
        }
        return true;
    }));
    // The loop offers its starting element a to the handler first, then b, which fails. The
    // element c is never offered.
    EXPECT_EQ(calls, 2);
}

struct BrokenCase {
    const char* name;
    const char* document;
    // Text of the first reported message; an empty string means that only its level is checked.
    const char* firstMessage;
};

class VsfBrokenDocumentTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(VsfBrokenDocumentTest, FailsWithASyntaxErrorInsteadOfAPartialSuccess)
{
    // Declared before the load so that it is there to collect what the load reports.
    TEST::CAPTURING_MESSENGER sink;
    TEST_COMMON common;
    EXPECT_FALSE(LoadCommon(GetParam().document, common));
    const std::vector<VMSG> messages = sink.Messages();
    // Stops the test here if nothing was reported, because the first message is accessed below.
    ASSERT_FALSE(messages.empty());
    if (*GetParam().firstMessage != '\0') { // "": where libxml2's read-ahead notices varies
        EXPECT_EQ(messages[0].message, GetParam().firstMessage);
    }
    EXPECT_EQ(messages[0].level, VMSG_ERROR);
}

// In the first case each value is complete and only the root's end is missing, so the loop itself
// has to notice it. A value cut off before its end tag is refused although its 5 would convert,
// and so is a value with an element inside it.
INSTANTIATE_TEST_SUITE_P(
    Vsf, VsfBrokenDocumentTest,
    ::testing::Values(
        BrokenCase{"truncatedAfterAValue", "<voiceCommon><count>5</count><enable>ON</enable>", "UVF: syntax error."},
        BrokenCase{"truncatedInsideAValue", "<voiceCommon><label>a</label><count>5", "count: Invalid value."},
        BrokenCase{"truncatedInsideAChild", "<voiceCommon><element number=\"1\"><name>a</name><level>1</level>", ""},
        BrokenCase{"mismatchedEnd", "<voiceCommon><count>5</count><enable>ON</label></voiceCommon>",
                   "UVF: syntax error."},
        BrokenCase{"valueWithChildElement", "<voiceCommon><label>a</label><count>5<x/></count></voiceCommon>",
                   "count: Invalid value."}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(VsfBrokenDocument, TheReasonFollowsTheSyntaxError)
{
    TEST::CAPTURING_MESSENGER sink;
    TEST_COMMON common;
    EXPECT_FALSE(LoadCommon("<voiceCommon>\n<count>5</count>\n<enable>ON</label>", common));
    const std::vector<std::string> texts = sink.Texts();
    ASSERT_EQ(texts.size(), 2U);
    // Searching backwards from position 0 makes this a prefix test. The mismatched end tag is on
    // the third line of the text; what follows the line number is the parser's own wording and is
    // not compared.
    EXPECT_EQ(texts[1].rfind("UVF: line 3: ", 0), 0U) << texts[1];
}

// ---- Document helpers ------------------------------------------------------------------------

TEST(VsfDocument, UvfHeaderGoesUnderTheRootAndIsDroppedWithoutOne)
{
    TEST_ELEMENT object;
    object.MakeUvfHeader();
    // The space before the equals sign tells this header apart from the ordinary declaration,
    // which has none.
    EXPECT_EQ(object.GetText(-1).find("version ="), std::string::npos);
    object.MakeUVF();
    object.MakeUvfHeader();
    // Once MakeUVF has created a root, the header is added as the last node inside it, directly
    // before the closing tag.
    EXPECT_NE(object.GetText(-1).find("<?xml version =\"1.0\" encoding=\"UTF-8\"?></element>"), std::string::npos);
}

TEST(VsfDocument, CopiesOwnTheirOwnDocument)
{
    TEST_ELEMENT original;
    original.name = "a";
    original.MakeUVF();
    // Copies the values but not the built text, so the copy has none until its own MakeUVF. With a
    // shared document, the Clear in that call would wipe the text of the original.
    TEST_ELEMENT copy = original;
    EXPECT_EQ(copy.GetText(-1), "");
    copy.name = "b";
    copy.MakeUVF();
    EXPECT_NE(original.GetText(-1).find("<name>a</name>"), std::string::npos);
}

TEST(VsfDocument, OutputUvfWritesOrAppendsTheText)
{
    const std::string path = ::testing::TempDir() + "vsf_output_uvf.xml";
    TEST_ELEMENT object;
    object.name = "n";
    object.MakeUVF();
    // The last argument selects appending. Starting with false also discards a file left over from
    // an earlier run, so the content below is exactly the two texts.
    object.OutputUVF(path.c_str(), 1, false);
    object.OutputUVF(path.c_str(), -1, true);
    std::ifstream file(path);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, object.GetText(1) + object.GetText(-1));
    object.OutputUVF(path.c_str(), -1, false);
    // Opened anew because the first stream has already been read to its end.
    std::ifstream again(path);
    const std::string replaced((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(replaced, object.GetText(-1));
    std::remove(path.c_str());
}

} // namespace
} // namespace VSF::serializer_test
