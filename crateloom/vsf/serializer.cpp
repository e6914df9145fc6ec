/*
 * Writes voice data as elements of a DOM document and reads it back from an XML token stream. On
 * the writing side, simple values become text and end in the string overload of AddElement, while
 * structured values open an element and add their members as children. On the reading side, Load
 * walks the tokens of one object and calls a handler at its start tags; the handler picks the
 * ReadElement or ReadAttribute overload for the target. Number texts that cannot be parsed leave
 * the read helpers as exceptions, not as return values.
 */
#include "crateloom/vsf/serializer.h"

#include <fstream>

#include "crateloom/vsf/diagnostics.h"

namespace VSF {

// ---- Writing -----------------------------------------------------------------------------

void XUVF_DOC_C::OutputUVF(const char* fileName, int indent, bool append)
{
    // Binary mode keeps the line ends exactly as the document text has them. Without append, an
    // existing file is emptied first.
    std::ofstream file(fileName, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    file << GetText(indent);
}

void XUVF_DOC_C::MakeUvfHeader()
{
    // The declaration is appended like any other node, so this has to run before the root element
    // is added for it to come first.
    document.AppendChild(document.CreateProcessingInstruction("xml", "version =\"1.0\" encoding=\"UTF-8\""));
}

std::string XUVF_DOC_C::GetText(int indent) const
{
    return document.ToString(indent);
}

void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, const std::string& text)
{
    DOM_ELEMENT element = document.CreateElement(name);
    element.AppendChild(document.CreateTextNode(text));
    parent.AppendChild(element);
}

void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, const char* text)
{
    // A null text writes an empty element; building a std::string from a null pointer would be
    // undefined.
    AddElement(parent, name, std::string(text == nullptr ? "" : text));
}

void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, std::string& text)
{
    // The cast selects the const overload. Without it the call would pick this same overload again
    // and recurse without end.
    AddElement(parent, name, static_cast<const std::string&>(text));
}

void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, UVF_DB value)
{
    // This and the following value kinds differ only in the ToUvfText overload that supplies their
    // text.
    AddElement(parent, name, ToUvfText(value));
}
void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, UVF_NOTE value)
{
    AddElement(parent, name, ToUvfText(value));
}
void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, UVF_CENT value)
{
    AddElement(parent, name, ToUvfText(value));
}
void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, UVF_FLAG value)
{
    AddElement(parent, name, ToUvfText(value));
}
void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, UVF_RATE_CENT value)
{
    AddElement(parent, name, ToUvfText(value));
}
void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, UVF_RATE_DB value)
{
    AddElement(parent, name, ToUvfText(value));
}
void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, UVF_ADDRESS value)
{
    AddElement(parent, name, ToUvfText(value));
}
void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, UVF_HEX_DIRECT value)
{
    AddElement(parent, name, ToUvfText(value));
}

void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, const UVF_BASE64BINARY& value)
{
    AddElement(parent, name, value.text);
}

void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, const UVF_TABLE& value)
{
    DOM_ELEMENT element = document.CreateElement(name);
    element.SetAttribute("number", value.number);
    // The element is filled after it has joined its parent, so DOM_ELEMENT has to act as a handle
    // to one shared node; with a deep copy the children added later would be missing from the
    // document.
    parent.AppendChild(element);
    MakeTableData(element, value);
}

void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, const UVF_TABLE_SENS& value)
{
    DOM_ELEMENT element = document.CreateElement(name);
    element.SetAttribute("number", value.number);
    parent.AppendChild(element);
    MakeTableData(element, value);
    // Comes after everything MakeTableData adds, so "sens" follows the table's "idNumber".
    AddElement(element, "sens", value.sens);
}

void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, const UVF_CNTN_DATA& value)
{
    DOM_ELEMENT element = document.CreateElement(name);
    element.SetAttribute("number", value.number);
    parent.AppendChild(element);
    AddElement(element, "idNumber", value.idNumber);
    AddElement(element, "name", value.name);
    AddElement(element, "sampleSize", value.sampleSize);
    AddElement(element, "timeResolution", value.timeResolution);
    AddElement(element, "loopStart", value.loopStart);
    AddElement(element, "loopEnd", value.loopEnd);
    std::string data;
    for (std::int32_t sample : value.data) {
        // Each sample is followed by a space, so 1 and -2 give "1 -2 ". SplitContinuousDataString
        // accepts the trailing space.
        data += LIB::DecimalText(sample) + ' ';
    }
    AddElement(element, "data", data);
}

void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, const UVF_MULTI_LANG& value)
{
    DOM_ELEMENT element = document.CreateElement(name);
    parent.AppendChild(element);
    AddElement(element, "en", value.en);
    AddElement(element, "fr", value.fr);
    AddElement(element, "es", value.es);
    AddElement(element, "it", value.it);
    AddElement(element, "de", value.de);
    AddElement(element, "jp", value.jp);
}

void XUVF_DOC_C::AddElement(DOM_ELEMENT& parent, const char* name, const UVF_TEXT_AND_NUMBER& value)
{
    // An absent value writes no element at all, which differs from an element with empty text.
    if (!value.present) {
        return;
    }
    DOM_ELEMENT element = document.CreateElement(name);
    parent.AppendChild(element);
    AddElement(element, "text", value.text);
    AddElement(element, "number", value.number);
}

// The name comes first and idNumber last for every table type; the type decides only what stands
// between them.
void XUVF_DOC_C::MakeTableData(DOM_ELEMENT& element, const UVF_TABLE& table)
{
    AddElement(element, "name", table.name);
    switch (table.tableType) {
    case UVF_TABLE::PRESET_TABLE:
        AddElement(element, "presetTable", table.presetTable);
        break;
    case UVF_TABLE::DATA_TYPE: {
        std::string values;
        for (std::int8_t value : table.table) {
            // The plus widens the int8_t to int, so it is written as a number: -1 and 5 give "-1 5
            // ".
            values += LIB::DecimalText(+value) + ' ';
        }
        AddElement(element, "table", values);
        break;
    }
    case UVF_TABLE::BREAK_POINT_TYPE:
        for (const UVF_BP& point : table.bp) {
            DOM_ELEMENT bp = document.CreateElement("bp");
            element.AppendChild(bp);
            AddElement(bp, "index", point.index);
            AddElement(bp, "value", point.value);
        }
        break;
    default:
        // A type outside the three above is written as preset -1, so the element still has a
        // content child.
        AddElement(element, "presetTable", -1);
        break;
    }
    AddElement(element, "idNumber", table.idNumber);
}

// Unlike LIB::SplitString, runs of spaces produce no empty pieces, which StringToValue would
// refuse with an exception. "3  4 " gives 3 and 4, and an empty text gives an empty list.
std::vector<std::int32_t> XUVF_DOC_C::SplitContinuousDataString(const std::string& text)
{
    std::vector<std::int32_t> values;
    std::string token;
    const auto flush = [&] {
        if (!token.empty()) {
            values.push_back(LIB::StringToValue<std::int32_t>(token));
            token.clear();
        }
    };
    for (char c : text) {
        if (c == ' ') {
            flush();
        } else {
            token += c;
        }
    }
    // Takes the last number when no space follows it; without this "3 4" would lose the 4.
    flush();
    return values;
}

// ---- Reading -----------------------------------------------------------------------------

bool UVF_SERIALIZER::Load(XML_STREAM_READER* reader, const UVF_VERSION& version)
{
    // The lambda holds version by reference, which is enough because the handler is called only
    // while this Load runs.
    return Load(reader, [this, reader, &version] { return SetPrm(version, reader); });
}

namespace {

void ReportSyntaxError(const XML_STREAM_READER& reader)
{
    LIB::Report(VMSG_ERROR, MSGCODE::UVF_READ, "UVF: syntax error.");
    const std::string reason = reader.ErrorString();
    if (!reason.empty()) {
        LIB::Report(VMSG_ERROR, MSGCODE::UVF_READ, "UVF: " + reason);
    }
}

} // namespace

// The reader must stand on the object's own start tag. The loop looks at the current token before
// it advances, so the first handler call is for that tag and later calls are for the children.
// Since the first end tag met here ends the object, a handler must consume a child up to its end
// tag and stop there. For an object a with one child b, the handler runs at a and at b, ReadNext
// steps past the end of b, and the end of a returns true.
bool UVF_SERIALIZER::Load(XML_STREAM_READER* reader, const std::function<bool()>& handler)
{
    if (reader == nullptr) {
        return false;
    }
    if (reader->TokenType() != XML_STREAM_READER::START_ELEMENT) {
        // Input that simply ends without an error text gives false and no report.
        if (reader->AtEnd() && !reader->ErrorString().empty()) {
            ReportSyntaxError(*reader); // the input failed before the object's element
        }
        return false;
    }
    bool result = true;
    while (!reader->AtEnd()) {
        switch (reader->TokenType()) {
        case XML_STREAM_READER::CHARACTERS:
        case XML_STREAM_READER::COMMENT:
        case XML_STREAM_READER::DTD:
        case XML_STREAM_READER::ENTITY_REFERENCE:
        case XML_STREAM_READER::PROCESSING_INSTRUCTION:
            break;
        case XML_STREAM_READER::START_DOCUMENT:
        case XML_STREAM_READER::START_ELEMENT:
            result = handler();
            break;
        case XML_STREAM_READER::END_DOCUMENT:
        case XML_STREAM_READER::END_ELEMENT:
            // The reader stays on the end tag, so when a handler loads a nested object, the outer
            // loop's ReadNext steps past it.
            return true;
        default:
            LIB::Report(VMSG_ERROR, MSGCODE::UVF_READ, "UVF: syntax error.");
            result = false;
            break;
        }
        // A handler's false stops the load at once, with the reader left where the handler
        // stopped.
        if (!result) {
            return false;
        }
        reader->ReadNext();
    }
    // The input ended (or could not be parsed) before the object's own end element: what
    // was read is incomplete and must not count as a loaded object.
    ReportSyntaxError(*reader);
    return false;
}

void UVF_SERIALIZER::ReadElement(XML_STREAM_READER* reader, UVF_LFO_WAVE_TYPE& value, const UVF_VERSION& version) const
{
    // The version is needed because format 1.1 and older used other names for the QS7 waves.
    value = LfoWaveTypeFromUvfText(reader->ReadElementText(), version);
}

void UVF_SERIALIZER::ReadElement(XML_STREAM_READER* reader, UVF_BASE64BINARY& value) const
{
    // Drops line breaks and indentation around the data; the text stays encoded.
    value.text = LIB::Trim(reader->ReadElementText());
}

void UVF_SERIALIZER::ReadFilePath(XML_STREAM_READER* reader, std::string& path) const
{
    // Not trimmed here, so spaces at either end remain part of the path.
    path = reader->ReadElementText();
}

void UVF_SERIALIZER::ReadPreloadIndex(XML_STREAM_READER* reader, UVF_HEX_DIRECT& index) const
{
    ReadElement(reader, index);
}

void UVF_SERIALIZER::ReadAttribute(const std::string& name, XML_STREAM_READER* reader, int& value) const
{
    const std::string text = reader->AttributeValue(name);
    // An integer attribute has to have a value, so an empty one throws. The string and position
    // overloads keep the caller's value instead, which lets it serve as a default.
    if (text.empty()) {
        throw ERRCODE_EMPTY_ATTRIBUTE;
    }
    value = LIB::StringToValue<std::int32_t>(text);
}

void UVF_SERIALIZER::ReadAttribute(const std::string& name, XML_STREAM_READER* reader, std::string& value) const
{
    std::string text = reader->AttributeValue(name);
    if (!text.empty()) {
        value = std::move(text);
    }
}

void UVF_SERIALIZER::ReadAttribute(const std::string& name, XML_STREAM_READER* reader, UVF_POSITION& value) const
{
    const std::string text = reader->AttributeValue(name);
    if (!text.empty()) {
        // A text that names no position gives POSITION_MONO, so only an empty one keeps the
        // earlier value.
        value = uvf_ConvertPositionToNum(text);
    }
}

} // namespace VSF
