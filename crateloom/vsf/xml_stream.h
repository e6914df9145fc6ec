#pragma once
// The voice library's only doors to files and XML: the caller's stream factory, a pull
// reader that walks a document token by token, a streaming writer, and their libxml2
// implementations.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace VSF {

class XML_STREAM_READER;
class XML_STREAM_WRITER;

// Supplied by the caller: opens the streams of one content package. What a Create returns
// stays the factory's until it is handed to the matching Destroy. Paths come from UVF files,
// so an implementation resolves them inside the package and nowhere else.
class IOSTREAM_FACTORY {
public:
    virtual ~IOSTREAM_FACTORY() = default;
    // Null or a stream in the failed state when the file cannot be opened.
    virtual std::istream* CreateIStream(const std::string& path) = 0;
    virtual void DestroyIStream(std::istream* stream) = 0;
    virtual std::ostream* CreateOStream() = 0;
    virtual void DestroyOStream(std::ostream* stream) = 0;
    virtual std::iostream* CreateIOStream(const std::string& path) = 0;
    virtual void DestroyIOStream(std::iostream* stream) = 0;
    virtual XML_STREAM_READER* CreateXMLStreamReader(std::istream& stream) = 0;
    virtual void DestroyXMLStreamReader(XML_STREAM_READER* reader) = 0;
    virtual XML_STREAM_WRITER* CreateXMLStreamWriter(std::ostream& stream) = 0;
    virtual void DestroyXMLStreamWriter(XML_STREAM_WRITER* writer) = 0;
};

class XML_STREAM_READER {
public:
    enum TOKEN_TYPE : std::int32_t {
        NO_TOKEN = 0,
        INVALID = 1,
        START_DOCUMENT = 2,
        END_DOCUMENT = 3,
        START_ELEMENT = 4,
        END_ELEMENT = 5,
        CHARACTERS = 6,
        COMMENT = 7,
        DTD = 8,
        ENTITY_REFERENCE = 9,
        PROCESSING_INSTRUCTION = 10,
    };

    virtual ~XML_STREAM_READER() = default;
    // Advances to the next element start (true) or end (false); false at the end of input.
    virtual bool ReadNextStartElement() = 0;
    // Advances one token. An empty element (<x/>) reports START_ELEMENT, then END_ELEMENT.
    virtual void ReadNext() = 0;
    // True at the end of input, and after input that could not be parsed.
    virtual bool AtEnd() const = 0;
    // The attribute of the current element, "" when absent.
    virtual std::string AttributeValue(const std::string& name) const = 0;
    // The local name of the current node ("uvf:voiceData" reads as "voiceData").
    virtual std::string Name() const = 0;
    virtual TOKEN_TYPE TokenType() const = 0;
    // On a leaf element: its whole text, untrimmed, leaving the reader on the element's end.
    // An element with child elements stops the reading with an error and gives "".
    virtual std::string ReadElementText() = 0;
    virtual bool IsStartElement() const = 0;
    // From an element start, skips to that element's end.
    virtual void SkipElement() = 0;
    // Why reading stopped early (malformed or truncated input, misuse); "" while it has not.
    virtual std::string ErrorString() const { return {}; }
};

class XML_STREAM_WRITER {
public:
    virtual ~XML_STREAM_WRITER() = default;
    // Each returns the underlying writer's status (negative on failure), 0 without one.
    virtual std::int32_t WriteStartDocument(const std::string& version) = 0;
    virtual std::int32_t WriteEndDocument() = 0;
    virtual std::int32_t WriteStartElement(const std::string& name) = 0;
    virtual std::int32_t WriteEndElement() = 0;
    virtual std::int32_t WriteTextElement(const std::string& name, const std::string& text) = 0;
    virtual std::int32_t WriteAttribute(const std::string& name, const std::string& value) = 0;
};

// Reads the whole stream (from its current position) into memory and pull-parses it.
class STANDARD_XML_STREAM_READER final : public XML_STREAM_READER {
public:
    explicit STANDARD_XML_STREAM_READER(std::istream& stream);
    explicit STANDARD_XML_STREAM_READER(std::istream&& stream);
    ~STANDARD_XML_STREAM_READER() override;
    STANDARD_XML_STREAM_READER(const STANDARD_XML_STREAM_READER&) = delete;
    STANDARD_XML_STREAM_READER& operator=(const STANDARD_XML_STREAM_READER&) = delete;

    static XML_STREAM_READER* Create(std::istream& stream);
    static void Destroy(XML_STREAM_READER* reader);

    bool ReadNextStartElement() override;
    void ReadNext() override;
    bool AtEnd() const override;
    std::string AttributeValue(const std::string& name) const override;
    std::string Name() const override;
    TOKEN_TYPE TokenType() const override;
    std::string ReadElementText() override;
    bool IsStartElement() const override;
    void SkipElement() override;
    std::string ErrorString() const override;

private:
    struct IMPL;
    std::unique_ptr<IMPL> impl_;
};

// Writes into memory with one-space indentation; the whole text reaches the output stream
// in one write when the writer is destroyed.
class STANDARD_XML_STREAM_WRITER final : public XML_STREAM_WRITER {
public:
    explicit STANDARD_XML_STREAM_WRITER(std::ostream& stream);
    ~STANDARD_XML_STREAM_WRITER() override;
    STANDARD_XML_STREAM_WRITER(const STANDARD_XML_STREAM_WRITER&) = delete;
    STANDARD_XML_STREAM_WRITER& operator=(const STANDARD_XML_STREAM_WRITER&) = delete;

    static XML_STREAM_WRITER* Create(std::ostream& stream);
    static void Destroy(XML_STREAM_WRITER* writer);

    // The version argument is ignored: documents are XML 1.0, UTF-8.
    std::int32_t WriteStartDocument(const std::string& version) override;
    std::int32_t WriteEndDocument() override;
    std::int32_t WriteStartElement(const std::string& name) override;
    std::int32_t WriteEndElement() override;
    std::int32_t WriteTextElement(const std::string& name, const std::string& text) override;
    std::int32_t WriteAttribute(const std::string& name, const std::string& value) override;

private:
    struct IMPL;
    std::unique_ptr<IMPL> impl_;
};

// libxml2 start-up and shut-down, once per process around all document work.
class STANDARD_XML_PARSER {
public:
    static void Initialize();
    static void Cleanup();
};

} // namespace VSF
