/*
 * Pins down how the streaming XML reader and writer behave, with string streams as input and
 * output. Reader tests either flatten a whole document into words through Tokens, or step to a
 * chosen start element and check what one call returns and which token it rests on. That resting
 * token matters because the next call continues from it. Writer tests look at the finished text
 * only once the writer is gone, since output appears at its destruction.
 */
#include "crateloom/vsf/xml_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace VSF::xml_stream_test {
namespace {

using TOKEN = XML_STREAM_READER::TOKEN_TYPE;

// Walks a document with ReadNext/TokenType and writes each token as a short word:
// "<a" start, "a>" end, "#text" characters, "!" comment, "?" processing instruction.
std::vector<std::string> Tokens(const std::string& document)
{
    // Braces are needed: with parentheses this line would declare a function taking a parameter
    // named document. The stream is a temporary that ends with the statement, so all later reads
    // depend on the constructor having taken it over or consumed it.
    STANDARD_XML_STREAM_READER reader{std::istringstream(document)};
    std::vector<std::string> tokens;
    // The first read comes before the first AtEnd check because there is no token until then; the
    // read that makes AtEnd true adds no word.
    for (reader.ReadNext(); !reader.AtEnd(); reader.ReadNext()) {
        switch (reader.TokenType()) {
        case XML_STREAM_READER::START_ELEMENT:
            tokens.push_back("<" + reader.Name());
            break;
        case XML_STREAM_READER::END_ELEMENT:
            tokens.push_back(reader.Name() + ">");
            break;
        case XML_STREAM_READER::CHARACTERS:
            tokens.push_back("#text");
            break;
        case XML_STREAM_READER::COMMENT:
            tokens.push_back("!");
            break;
        case XML_STREAM_READER::PROCESSING_INSTRUCTION:
            tokens.push_back("?");
            break;
        default:
            tokens.push_back("token " + std::to_string(reader.TokenType()));
            break;
        }
    }
    if (!reader.ErrorString().empty()) {
        tokens.push_back("error");
    }
    return tokens;
}

// The name becomes part of the test name, so GoogleTest needs it unique within the suite and made
// of letters, digits or underscores.
struct TokenCase {
    const char* name;
    const char* document;
    std::vector<std::string> tokens;
};

class VsfXmlTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(VsfXmlTokenTest, ReportsTheTokenSequence)
{
    EXPECT_EQ(Tokens(GetParam().document), GetParam().tokens);
}

// In the first case the line break between b and c is a token of its own, hence the "#text"
// between "b>" and "<c"; the compact form has none there.
INSTANTIATE_TEST_SUITE_P(
    Vsf, VsfXmlTokenTest,
    ::testing::Values(
        // An empty element reports its end whether or not white space follows it.
        TokenCase{"emptyElementThenLineBreak",
                  "<a><b/>\n<c>1</c></a>",
                  {"<a", "<b", "b>", "#text", "<c", "#text", "c>", "a>"}},
        TokenCase{"compactEmptyElements", "<a><b/><c/><d>1</d></a>", {"<a", "<b", "b>", "<c", "c>", "<d", "#text", "d>", "a>"}},
        TokenCase{"emptyRoot", "<a/>", {"<a", "a>"}},
        TokenCase{"startEndPairIsNotEmptyForm", "<a><b></b></a>", {"<a", "<b", "b>", "a>"}},
        TokenCase{"prefixedNamesReadLocal",
                  "<uvf:voiceData xmlns:uvf=\"urn:x\"><uvf:voiceType>FM</uvf:voiceType></uvf:voiceData>",
                  {"<voiceData", "<voiceType", "#text", "voiceType>", "voiceData>"}},
        TokenCase{"commentAndInstruction", "<a><!--c--><?p d?></a>", {"<a", "!", "?", "a>"}},
        TokenCase{"undeclaredPrefixIsNoError", "<a xsi:type=\"t\"/>", {"<a", "a>"}}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    const char* document;
};

class VsfXmlMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// How far libxml2 gets before it notices depends on its read-ahead; what matters is that the
// reading stops with a reason and never reaches the root's end.
TEST_P(VsfXmlMalformedTest, StopsWithAReasonBeforeTheRootEnds)
{
    const std::vector<std::string> tokens = Tokens(GetParam().document);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back(), "error");
    // The twoRoots case is the strictest: its first root is complete in itself, yet not even that
    // end may be reported.
    EXPECT_EQ(std::find(tokens.begin(), tokens.end(), "a>"), tokens.end());
}

INSTANTIATE_TEST_SUITE_P(Vsf, VsfXmlMalformedTest,
                         ::testing::Values(MalformedCase{"truncated", "<a><b>1</b>"},
                                           MalformedCase{"truncatedInsideTag", "<a><b>1</b><c x=\"1"},
                                           MalformedCase{"mismatchedEnd", "<a><b>1</c></a>"},
                                           MalformedCase{"twoRoots", "<a/><a/>"},
                                           MalformedCase{"notXml", "hello"}, MalformedCase{"empty", ""}),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(VsfXmlReader, ErrorStringNamesTheLine)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<a>\n<b>\n</a>")};
    while (!reader.AtEnd()) {
        reader.ReadNext();
    }
    // Searching backwards from position 0 can match only at the beginning, which makes this a
    // prefix test and leaves the wording after the line number free.
    EXPECT_EQ(reader.ErrorString().rfind("line 3: ", 0), 0U) << reader.ErrorString();
}

TEST(VsfXmlReader, BeforeTheFirstReadTheTokenIsInvalid)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<a/>")};
    EXPECT_EQ(reader.TokenType(), XML_STREAM_READER::INVALID);
    EXPECT_FALSE(reader.AtEnd());
}

TEST(VsfXmlReader, AttributesOfTheCurrentElement)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream(
        "<uvf:voiceData xmlns:uvf=\"urn:x\" number=\"3\" xsi:type=\"uvf:FM\"/>")};
    ASSERT_TRUE(reader.ReadNextStartElement());
    // Name drops the prefix, while AttributeValue is asked with the name as written, prefix
    // included; here xsi is not even declared.
    EXPECT_EQ(reader.Name(), "voiceData");
    EXPECT_EQ(reader.AttributeValue("number"), "3");
    EXPECT_EQ(reader.AttributeValue("xsi:type"), "uvf:FM");
    EXPECT_EQ(reader.AttributeValue("missing"), "");
}

// Once the prefix is bound, libxml2 keeps local name and namespace apart, so the lookup by written
// name must cope with that form too.
TEST(VsfXmlReader, PrefixedAttributeOfADeclaredNamespace)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream(
        "<a xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"uvf:FM\"/>")};
    ASSERT_TRUE(reader.ReadNextStartElement());
    EXPECT_EQ(reader.AttributeValue("xsi:type"), "uvf:FM");
}

struct TextCase {
    const char* name;
    const char* document; // the reader is moved to the second start element, then reads its text
    const char* text;
    const char* nextStart; // the start element that follows, "" when reading stopped
};

class VsfXmlElementTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(VsfXmlElementTextTest, ReadsTheLeafTextAndLeavesTheReaderOnItsEnd)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream(GetParam().document)};
    ASSERT_TRUE(reader.ReadNextStartElement());
    ASSERT_TRUE(reader.ReadNextStartElement());
    // When a child element or the end of input interrupts the leaf, the text gathered so far is
    // dropped: "1<w/>2" gives "" and not "1".
    EXPECT_EQ(reader.ReadElementText(), GetParam().text);
    if (std::string(GetParam().nextStart).empty()) {
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_FALSE(reader.ErrorString().empty());
    } else {
        // ReadNextStartElement answers false at an end, so a reader left before the leaf's own end
        // would meet that end next and fail the assertion below.
        EXPECT_EQ(reader.TokenType(), XML_STREAM_READER::END_ELEMENT);
        ASSERT_TRUE(reader.ReadNextStartElement());
        EXPECT_EQ(reader.Name(), GetParam().nextStart);
    }
}

// In entitiesAndCdata the pieces "x", "&", "<y>" and "z" join into one text, and the comment among
// them neither ends it nor adds to it.
INSTANTIATE_TEST_SUITE_P(
    Vsf, VsfXmlElementTextTest,
    ::testing::Values(TextCase{"untrimmed", "<a><v>  7 </v><n/></a>", "  7 ", "n"},
                      TextCase{"emptyForm", "<a><v/><n/></a>", "", "n"},
                      TextCase{"emptyFormThenSpace", "<a><v/> <n/></a>", "", "n"},
                      TextCase{"startEndPair", "<a><v></v><n/></a>", "", "n"},
                      TextCase{"entitiesAndCdata", "<a><v>x&amp;<![CDATA[<y>]]><!--c-->z</v><n/></a>", "x&<y>z", "n"},
                      TextCase{"childElementStops", "<a><v>1<w/>2</v><n/></a>", "", ""},
                      TextCase{"truncatedText", "<a><v>12", "", ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(VsfXmlReader, SkipElementSkipsNestedContentIncludingEmptyElements)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<a><s><x/><y><z/></y></s><n/></a>")};
    ASSERT_TRUE(reader.ReadNextStartElement());
    ASSERT_TRUE(reader.ReadNextStartElement());
    // Stopping at the first end seen would leave the reader on x, so nesting has to be tracked;
    // the ends of x, z and y are passed before that of s.
    reader.SkipElement();
    EXPECT_EQ(reader.TokenType(), XML_STREAM_READER::END_ELEMENT);
    EXPECT_EQ(reader.Name(), "s");
    ASSERT_TRUE(reader.ReadNextStartElement());
    EXPECT_EQ(reader.Name(), "n");
}

TEST(VsfXmlReader, SkipElementOfAnEmptyElementStopsAtItsOwnEnd)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<a><s/><n/></a>")};
    ASSERT_TRUE(reader.ReadNextStartElement());
    ASSERT_TRUE(reader.ReadNextStartElement());
    // The empty form has its own end token to stop at. Running on to the next end would swallow n,
    // and the read below would then meet the end of a.
    reader.SkipElement();
    ASSERT_TRUE(reader.ReadNextStartElement());
    EXPECT_EQ(reader.Name(), "n");
}

TEST(VsfXmlReader, ReadNextStartElementIsFalseAtAnEnd)
{
    STANDARD_XML_STREAM_READER reader{std::istringstream("<a><b/></a>")};
    ASSERT_TRUE(reader.ReadNextStartElement());
    ASSERT_TRUE(reader.ReadNextStartElement());
    EXPECT_FALSE(reader.ReadNextStartElement()); // end of b
    EXPECT_FALSE(reader.ReadNextStartElement()); // end of a
    EXPECT_FALSE(reader.ReadNextStartElement()); // end of input
    EXPECT_TRUE(reader.AtEnd());
    // AtEnd is true after a failure as well; the empty reason is what marks a complete read.
    EXPECT_EQ(reader.ErrorString(), "");
}

TEST(VsfXmlReader, ReadsFromTheStreamsCurrentPosition)
{
    std::istringstream stream("garbage<a/>");
    stream.seekg(7);
    STANDARD_XML_STREAM_READER reader(stream);
    ASSERT_TRUE(reader.ReadNextStartElement());
    EXPECT_EQ(reader.Name(), "a");
}

TEST(VsfXmlReader, CreateAndDestroyPair)
{
    std::istringstream stream("<a/>");
    XML_STREAM_READER* reader = STANDARD_XML_STREAM_READER::Create(stream);
    EXPECT_TRUE(reader->ReadNextStartElement());
    STANDARD_XML_STREAM_READER::Destroy(reader);
    STANDARD_XML_STREAM_READER::Destroy(nullptr);
}

TEST(VsfXmlWriter, WritesIndentedUtf8DocumentOnDestruction)
{
    std::ostringstream out;
    {
        STANDARD_XML_STREAM_WRITER writer(out);
        EXPECT_GE(writer.WriteStartDocument("2.0"), 0);
        EXPECT_GE(writer.WriteStartElement("waves"), 0);
        EXPECT_GE(writer.WriteAttribute("count", "1"), 0);
        EXPECT_GE(writer.WriteTextElement("wave", "a&b"), 0);
        // The waves element is still open here and gets no WriteEndElement: ending the document
        // closes it, as the expected text shows.
        EXPECT_GE(writer.WriteEndDocument(), 0);
        EXPECT_EQ(out.str(), ""); // nothing before destruction
    }
    // The argument "2.0" does not reach the declaration, which reads 1.0. Indentation is one space
    // per level, and "&" is escaped on the way out.
    EXPECT_EQ(out.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<waves count=\"1\">\n <wave>a&amp;b</wave>\n</waves>\n");
}

TEST(VsfXmlWriter, OutputReadsBack)
{
    std::ostringstream out;
    {
        XML_STREAM_WRITER* writer = STANDARD_XML_STREAM_WRITER::Create(out);
        writer->WriteStartDocument("1.0");
        writer->WriteStartElement("a");
        writer->WriteTextElement("b", " x ");
        writer->WriteEndElement();
        writer->WriteEndDocument();
        STANDARD_XML_STREAM_WRITER::Destroy(writer);
    }
    STANDARD_XML_STREAM_READER reader{std::istringstream(out.str())};
    ASSERT_TRUE(reader.ReadNextStartElement());
    ASSERT_TRUE(reader.ReadNextStartElement());
    // The spaces around x survive the round trip, so no indentation is added inside an element
    // that holds text.
    EXPECT_EQ(reader.ReadElementText(), " x ");
}

} // namespace
} // namespace VSF::xml_stream_test
