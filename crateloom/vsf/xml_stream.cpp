/*
 * Puts a pull reader and a buffered writer on top of libxml2, each keeping its library handles in
 * an IMPL. The reader copies the whole input stream first, then moves one node at a time. Its
 * state is the current libxml2 node plus the closingEmpty flag, which supplies the end token that
 * libxml2 does not report for <x/>. A failure ends the reading for good, so callers loop until the
 * end and then ask ErrorString. The writer collects its text in memory and delivers it from its
 * destructor.
 */
#include "crateloom/vsf/xml_stream.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <climits>
#include <istream>
#include <iterator>
#include <ostream>

namespace VSF {

namespace {

std::string FromXml(const xmlChar* text)
{
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// For strings that libxml2 allocated for the caller: copies, then frees the original. Strings from
// the xmlTextReaderConst calls belong to the reader and must go through FromXml instead.
std::string TakeXml(xmlChar* text)
{
    std::string result = FromXml(text);
    xmlFree(text);
    return result;
}

// The pointer is good only while the string lives unchanged.
const xmlChar* XmlChars(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

} // namespace

// ---- Reader ------------------------------------------------------------------------------

struct STANDARD_XML_STREAM_READER::IMPL {
    explicit IMPL(std::istream& stream)
        : text(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>())
    {
        // libxml2 takes the length as an int, so a larger size would not survive the cast below.
        // The reader then stays null, which AtEnd reports as the end.
        if (text.size() > static_cast<std::size_t>(INT_MAX)) {
            Fail("document too large");
            return;
        }
        // The parser works on the bytes of the text member, so text must stay unchanged while the
        // reader exists. XML_PARSE_NONET keeps the parser from fetching anything over the network.
        reader = xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        if (reader == nullptr) {
            Fail("cannot open an XML reader");
            return;
        }
        // The handler keeps this pointer, so an IMPL must stay at its address; the owning
        // unique_ptr sees to that.
        xmlTextReaderSetStructuredErrorHandler(reader, &IMPL::OnParserError, this);
    }

    ~IMPL()
    {
        if (reader != nullptr) {
            xmlTextReaderClose(reader);
            xmlFreeTextReader(reader);
        }
    }

    // Keeps the parser's reason for a fatal error; recoverable ones (an undeclared namespace
    // prefix, say) do not stop the reading.
    static void OnParserError(void* self, xmlErrorPtr error)
    {
        IMPL& impl = *static_cast<IMPL*>(self);
        // Only the first fatal error is kept.
        if (error == nullptr || error->level < XML_ERR_FATAL || !impl.parserMessage.empty()) {
            return;
        }
        std::string message = FromXml(reinterpret_cast<const xmlChar*>(error->message));
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
            message.pop_back();
        }
        impl.parserMessage = "line " + std::to_string(error->line) + ": " + message;
    }

    // Reading stops for good; the first reason is kept.
    void Fail(const std::string& reason)
    {
        atEnd = true;
        if (error.empty()) {
            error = reason;
        }
    }

    void Advance()
    {
        // The flag belongs to the node being left; kept, it would make the next node look like an
        // end.
        closingEmpty = false;
        // 1 means a node was read, 0 the regular end, negative a failure. Only the failure sets
        // error, which is how ErrorString tells the two endings apart. OnParserError runs inside
        // this call, so parserMessage is already filled when it is needed.
        const int result = xmlTextReaderRead(reader);
        if (result == 0) {
            atEnd = true;
        } else if (result < 0) {
            Fail(parserMessage.empty() ? "the document is not well-formed" : parserMessage);
        }
    }

    // True for <x/> but not for <x></x>, which has an end node of its own.
    bool OnEmptyElement() const
    {
        return xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(reader) == 1;
    }

    xmlTextReaderPtr reader = nullptr;
    std::string text;
    bool atEnd = false;
    // The reader stands on the end of the empty element that is its current node.
    bool closingEmpty = false;
    std::string error;
    std::string parserMessage;
};

STANDARD_XML_STREAM_READER::STANDARD_XML_STREAM_READER(std::istream& stream) : impl_(std::make_unique<IMPL>(stream)) {}
// A temporary will do, because the stream is read to its end during construction.
STANDARD_XML_STREAM_READER::STANDARD_XML_STREAM_READER(std::istream&& stream) : impl_(std::make_unique<IMPL>(stream))
{
}
STANDARD_XML_STREAM_READER::~STANDARD_XML_STREAM_READER() = default;

XML_STREAM_READER* STANDARD_XML_STREAM_READER::Create(std::istream& stream)
{
    return new STANDARD_XML_STREAM_READER(stream);
}

void STANDARD_XML_STREAM_READER::Destroy(XML_STREAM_READER* reader)
{
    delete reader;
}

bool STANDARD_XML_STREAM_READER::ReadNextStartElement()
{
    if (impl_->reader == nullptr) {
        return false;
    }
    // Text and comments are passed over. In <a> <b/></a>, calls made from a give true at b, false
    // at the end of b, then false at the end of a. A caller looping over children must therefore
    // bring each child to its end before calling again.
    for (;;) {
        ReadNext();
        if (AtEnd()) {
            return false;
        }
        const TOKEN_TYPE token = TokenType();
        if (token == START_ELEMENT) {
            return true;
        }
        if (token == END_ELEMENT) {
            return false;
        }
    }
}

void STANDARD_XML_STREAM_READER::ReadNext()
{
    if (AtEnd()) {
        return;
    }
    // Without the closingEmpty test, a second call on <b/> would set the flag again and never move
    // on.
    if (!impl_->closingEmpty && impl_->OnEmptyElement()) {
        // An empty element ends where it starts: report its end before moving on, so that
        // compact documents (<a><b/><c/></a>) lose no sibling.
        impl_->closingEmpty = true;
        return;
    }
    impl_->Advance();
}

bool STANDARD_XML_STREAM_READER::AtEnd() const
{
    return impl_->reader == nullptr || impl_->atEnd;
}

std::string STANDARD_XML_STREAM_READER::AttributeValue(const std::string& name) const
{
    if (impl_->reader == nullptr) {
        return {};
    }
    if (xmlChar* value = xmlTextReaderGetAttribute(impl_->reader, XmlChars(name))) {
        return TakeXml(value);
    }
    // A prefix that no namespace declaration binds stays part of the attribute's name.
    xmlNodePtr node = xmlTextReaderCurrentNode(impl_->reader);
    // Reached for absent attributes too; the lookup below then yields null, which becomes "".
    if (node == nullptr || node->type != XML_ELEMENT_NODE) {
        return {};
    }
    return TakeXml(xmlGetNoNsProp(node, XmlChars(name)));
}

std::string STANDARD_XML_STREAM_READER::Name() const
{
    if (impl_->reader == nullptr) {
        return {};
    }
    return FromXml(xmlTextReaderConstLocalName(impl_->reader));
}

XML_STREAM_READER::TOKEN_TYPE STANDARD_XML_STREAM_READER::TokenType() const
{
    if (impl_->reader == nullptr) {
        return NO_TOKEN;
    }
    // Must come before the switch, since libxml2 still reports the node as an element here.
    if (impl_->closingEmpty) {
        return END_ELEMENT;
    }
    switch (xmlTextReaderNodeType(impl_->reader)) {
    // The state before the first ReadNext.
    case XML_READER_TYPE_NONE:
        return INVALID;
    case XML_READER_TYPE_ELEMENT:
        return START_ELEMENT;
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        return CHARACTERS;
    case XML_READER_TYPE_ENTITY_REFERENCE:
        return ENTITY_REFERENCE;
    case XML_READER_TYPE_PROCESSING_INSTRUCTION:
        return PROCESSING_INSTRUCTION;
    case XML_READER_TYPE_COMMENT:
        return COMMENT;
    case XML_READER_TYPE_DOCUMENT:
        return START_DOCUMENT;
    case XML_READER_TYPE_DOCUMENT_TYPE:
        return DTD;
    case XML_READER_TYPE_END_ELEMENT:
        return END_ELEMENT;
    default:
        return NO_TOKEN;
    }
}

std::string STANDARD_XML_STREAM_READER::ReadElementText()
{
    IMPL& d = *impl_;
    if (AtEnd()) {
        return {};
    }
    // The flag is tested as well because on the end of <x/> the node type is still element.
    if (d.closingEmpty || xmlTextReaderNodeType(d.reader) != XML_READER_TYPE_ELEMENT) {
        d.Fail("element text read outside an element start");
        return {};
    }
    // Leaves the reader on the element's end, just as the path for <x>text</x> does.
    if (d.OnEmptyElement()) {
        d.closingEmpty = true;
        return {};
    }
    const int depth = xmlTextReaderDepth(d.reader);
    std::string text;
    for (;;) {
        d.Advance();
        if (d.atEnd) {
            // Text gathered before a failure is dropped; ErrorString tells this "" from that of an
            // empty element.
            return {};
        }
        switch (xmlTextReaderNodeType(d.reader)) {
        case XML_READER_TYPE_END_ELEMENT:
            if (xmlTextReaderDepth(d.reader) == depth) {
                return text;
            }
            break;
        // Text can come in pieces: a<!--c-->b arrives as two text nodes and gives "ab".
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            text += FromXml(xmlTextReaderConstValue(d.reader));
            break;
        // So <n>1<b/>2</n> gives an error, not "12".
        case XML_READER_TYPE_ELEMENT:
            d.Fail("element <" + FromXml(xmlTextReaderConstName(d.reader)) + "> inside a value element");
            return {};
        default:
            break; // comments and processing instructions carry no text
        }
    }
}

bool STANDARD_XML_STREAM_READER::IsStartElement() const
{
    return TokenType() == START_ELEMENT;
}

void STANDARD_XML_STREAM_READER::SkipElement()
{
    if (TokenType() != START_ELEMENT) {
        return;
    }
    const int depth = xmlTextReaderDepth(impl_->reader);
    // An element's start and end have the same depth, so a nested element of the same name does
    // not stop the loop. For <x/> a single step is enough: ReadNext sets closingEmpty and the
    // depth is unchanged.
    do {
        ReadNext();
    } while (!AtEnd() && !(TokenType() == END_ELEMENT && xmlTextReaderDepth(impl_->reader) == depth));
}

std::string STANDARD_XML_STREAM_READER::ErrorString() const
{
    return impl_->error;
}

// ---- Writer ------------------------------------------------------------------------------

struct STANDARD_XML_STREAM_WRITER::IMPL {
    explicit IMPL(std::ostream& target) : target(target)
    {
        buffer = xmlBufferCreate();
        // If either allocation fails, writer stays null and the Write methods return 0.
        if (buffer != nullptr) {
            writer = xmlNewTextWriterMemory(buffer, 0);
        }
        if (writer != nullptr) {
            xmlTextWriterSetIndent(writer, 1);
            xmlTextWriterSetIndentString(writer, reinterpret_cast<const xmlChar*>(" "));
        }
    }

    ~IMPL()
    {
        if (writer != nullptr) {
            // Must precede the copy below, or text still held by the writer would be missing. The
            // target stream has to outlive this object, and a failed write shows only in that
            // stream's state.
            xmlFreeTextWriter(writer); // flushes into the buffer
        }
        if (buffer != nullptr) {
            target.write(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
            xmlBufferFree(buffer);
        }
    }

    std::ostream& target;
    xmlBufferPtr buffer = nullptr;
    xmlTextWriterPtr writer = nullptr;
};

STANDARD_XML_STREAM_WRITER::STANDARD_XML_STREAM_WRITER(std::ostream& stream) : impl_(std::make_unique<IMPL>(stream)) {}
STANDARD_XML_STREAM_WRITER::~STANDARD_XML_STREAM_WRITER() = default;

XML_STREAM_WRITER* STANDARD_XML_STREAM_WRITER::Create(std::ostream& stream)
{
    return new STANDARD_XML_STREAM_WRITER(stream);
}

void STANDARD_XML_STREAM_WRITER::Destroy(XML_STREAM_WRITER* writer)
{
    delete writer;
}

std::int32_t STANDARD_XML_STREAM_WRITER::WriteStartDocument(const std::string&)
{
    return impl_->writer == nullptr ? 0 : xmlTextWriterStartDocument(impl_->writer, nullptr, "UTF-8", nullptr);
}

std::int32_t STANDARD_XML_STREAM_WRITER::WriteEndDocument()
{
    // Also closes elements that are still open.
    return impl_->writer == nullptr ? 0 : xmlTextWriterEndDocument(impl_->writer);
}

std::int32_t STANDARD_XML_STREAM_WRITER::WriteStartElement(const std::string& name)
{
    return impl_->writer == nullptr ? 0 : xmlTextWriterStartElement(impl_->writer, XmlChars(name));
}

std::int32_t STANDARD_XML_STREAM_WRITER::WriteEndElement()
{
    return impl_->writer == nullptr ? 0 : xmlTextWriterEndElement(impl_->writer);
}

std::int32_t STANDARD_XML_STREAM_WRITER::WriteTextElement(const std::string& name, const std::string& text)
{
    // Markup characters are escaped: "a<b" is written as a&lt;b.
    return impl_->writer == nullptr ? 0 : xmlTextWriterWriteElement(impl_->writer, XmlChars(name), XmlChars(text));
}

std::int32_t STANDARD_XML_STREAM_WRITER::WriteAttribute(const std::string& name, const std::string& value)
{
    // Works only after WriteStartElement and before any content of that element.
    return impl_->writer == nullptr ? 0 : xmlTextWriterWriteAttribute(impl_->writer, XmlChars(name), XmlChars(value));
}

// ---- Parser hooks ------------------------------------------------------------------------

void STANDARD_XML_PARSER::Initialize()
{
    xmlInitParser();
}

void STANDARD_XML_PARSER::Cleanup()
{
    // Releases libxml2's global state, so readers and writers must be destroyed first.
    xmlCleanupParser();
}

} // namespace VSF
