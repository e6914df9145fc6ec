#pragma once
// The two bases of every object written to a UVF voice file: XUVF_DOC_C owns the object's
// own XML document and writes values into it, one child element per parameter; UVF_SERIALIZER
// adds the element loop that reads the object back and the readers of single values.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "crateloom/vsf/dom.h"
#include "crateloom/vsf/uvf_records.h"
#include "crateloom/vsf/uvf_text.h"
#include "crateloom/vsf/version.h"
#include "crateloom/vsf/xml_stream.h"

namespace VSF {

class XUVF_DOC_C {
public:
    XUVF_DOC_C() = default;
    // A copy builds its own document; documents are never shared between objects.
    XUVF_DOC_C(const XUVF_DOC_C&) {}
    XUVF_DOC_C& operator=(const XUVF_DOC_C&) { return *this; }
    virtual ~XUVF_DOC_C() = default;

    // Writes GetText(indent) to the file, appending or replacing; file errors are not reported.
    virtual void OutputUVF(const char* fileName, int indent, bool append);
    // Appends <?xml version ="1.0" encoding="UTF-8"?> under the document's root (dropped
    // without a root).
    virtual void MakeUvfHeader();
    virtual std::string GetText(int indent) const;

    // Appends <name>text</name> as the last child of parent; every overload ends here.
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, const std::string& text);
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, const char* text);
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, std::string& text);
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, UVF_DB value);
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, UVF_NOTE value);
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, UVF_CENT value);
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, UVF_FLAG value);
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, UVF_RATE_CENT value);
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, UVF_RATE_DB value);
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, UVF_ADDRESS value);
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, UVF_HEX_DIRECT value);
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, const UVF_BASE64BINARY& value);
    // <name number="n"> with the table's children (MakeTableData).
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, const UVF_TABLE& value);
    // As a table, then the child "sens".
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, const UVF_TABLE_SENS& value);
    // <name number="n"> with idNumber, name, sampleSize, timeResolution, loopStart, loopEnd, data.
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, const UVF_CNTN_DATA& value);
    // <name> with en, fr, es, it, de, jp.
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, const UVF_MULTI_LANG& value);
    // <name> with text and number, and nothing at all while the record is not present.
    virtual void AddElement(DOM_ELEMENT& parent, const char* name, const UVF_TEXT_AND_NUMBER& value);

    // Every other value kind, in its fixed text form (ToUvfText).
    template <class T>
    void AddElement(DOM_ELEMENT& parent, const char* name, const T& value)
    {
        AddElement(parent, name, ToUvfText(value));
    }

    // The table's "name", its curve by type ("presetTable", "table" or "bp"), then "idNumber".
    void MakeTableData(DOM_ELEMENT& element, const UVF_TABLE& table);

    // Space-separated signed 32-bit numbers; runs of spaces give no empty numbers. Throws
    // std::invalid_argument or std::out_of_range at a token that is no number.
    static std::vector<std::int32_t> SplitContinuousDataString(const std::string& text);

protected:
    DOM_DOCUMENT document; // the object's own document
};

class UVF_SERIALIZER : public XUVF_DOC_C {
public:
    // Reads the object's element: the element loop with SetPrm(version, reader) as handler.
    virtual bool Load(XML_STREAM_READER* reader, const UVF_VERSION& version);
    // Writes the object's binary form; the byte count written, 0 when nothing was written.
    virtual std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) = 0;
    // Rebuilds the object's own document and returns it (a shared handle).
    virtual DOM_DOCUMENT MakeUVF() = 0;
    // Reads one element of the object: its own start element, or one child.
    virtual bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) = 0;

    // The element loop from the object's start element: calls `handler` for that element and
    // for each child start element, and returns true on the object's own end element. A
    // handler leaves each child fully read (ReadElement, a nested Load, or SkipElement).
    // Input that is malformed or ends before the object does is a syntax error: it is
    // reported and the result is false.
    bool Load(XML_STREAM_READER* reader, const std::function<bool()>& handler);

    // Value readers: the reader stands on the value's start element and is left on its end.
    // A failed conversion throws and leaves `value` unchanged.
    template <class T>
    void ReadElement(XML_STREAM_READER* reader, T& value) const
    {
        value = FromUvfText<T>(reader->ReadElementText());
    }
    void ReadElement(XML_STREAM_READER* reader, UVF_LFO_WAVE_TYPE& value, const UVF_VERSION& version) const;
    // The trimmed text, kept as Base64 (not decoded).
    void ReadElement(XML_STREAM_READER* reader, UVF_BASE64BINARY& value) const;
    // The path exactly as written (not trimmed).
    void ReadFilePath(XML_STREAM_READER* reader, std::string& path) const;
    void ReadPreloadIndex(XML_STREAM_READER* reader, UVF_HEX_DIRECT& index) const;

    // A missing or empty attribute throws ERRCODE_EMPTY_ATTRIBUTE.
    void ReadAttribute(const std::string& name, XML_STREAM_READER* reader, int& value) const;
    // A missing or empty attribute leaves the value unchanged.
    void ReadAttribute(const std::string& name, XML_STREAM_READER* reader, std::string& value) const;
    void ReadAttribute(const std::string& name, XML_STREAM_READER* reader, UVF_POSITION& value) const;
};

} // namespace VSF
