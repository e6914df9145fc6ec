/*
 * Serves streams from strings kept in a map from path to contents, and puts the library's XML
 * readers and writers on top of them. Whatever a Create method returns is owned by the caller
 * until it goes back through the matching Destroy method. Only XML readers are counted; streams
 * and writers are not. The map has to be filled before a stream is opened, because the stream
 * takes its own copy of the text.
 */
#pragma once
// A stream factory over files held in memory, with the library's own XML reader and writer.
// It counts what it lends, so tests can see that everything came back.

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "crateloom/vsf/xml_stream.h"

namespace VSF::TEST {

class MEMORY_STREAM_FACTORY final : public IOSTREAM_FACTORY {
public:
    std::map<std::string, std::string> files;
    int readersLent = 0;
    int readersReturned = 0;

    std::istream* CreateIStream(const std::string& path) override
    {
        const auto found = files.find(path);
        // An unknown path gives an empty stream, not null, so it looks the same as an empty file.
        return new std::istringstream(found != files.end() ? found->second : std::string());
    }
    void DestroyIStream(std::istream* stream) override { delete stream; }
    std::ostream* CreateOStream() override { return new std::ostringstream(); }
    void DestroyOStream(std::ostream* stream) override { delete stream; }
    std::iostream* CreateIOStream(const std::string& path) override
    {
        const auto found = files.find(path);
        // Writes change only the stream's copy; the entry in files keeps its old text.
        return new std::stringstream(found != files.end() ? found->second : std::string());
    }
    void DestroyIOStream(std::iostream* stream) override { delete stream; }
    XML_STREAM_READER* CreateXMLStreamReader(std::istream& stream) override
    {
        ++readersLent;
        return STANDARD_XML_STREAM_READER::Create(stream);
    }
    void DestroyXMLStreamReader(XML_STREAM_READER* reader) override
    {
        ++readersReturned;
        STANDARD_XML_STREAM_READER::Destroy(reader);
    }
    XML_STREAM_WRITER* CreateXMLStreamWriter(std::ostream& stream) override
    {
        return STANDARD_XML_STREAM_WRITER::Create(stream);
    }
    void DestroyXMLStreamWriter(XML_STREAM_WRITER* writer) override { STANDARD_XML_STREAM_WRITER::Destroy(writer); }
};

} // namespace VSF::TEST
