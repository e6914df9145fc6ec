#pragma once
// Small verbs for the EKB voice type tests: settings, a block's bytes, a block read back from
// its own UVF text or from a fixture.

#include <sstream>
#include <string>
#include <vector>

#include "crateloom/vsf/version.h"
#include "crateloom/vsf/voice/tests/hex_bytes.h"
#include "crateloom/vsf/xml_stream.h"

namespace VSF::TEST {

inline UVF_BINARY_SETTING Setting(ENDIAN_TYPE endian,
                                  const UVF_BINARY_VERSION& version = UVF_BINARY_VERSION::LatestVersion(),
                                  BIN_TYPE target = BIN_TYPE_TGQ2, const std::string& model = "")
{
    UVF_BINARY_SETTING setting;
    setting.endian = endian;
    setting.version = version;
    setting.binType = target;
    setting.modelName = model;
    return setting;
}

template <class Block>
std::vector<unsigned char> BinOf(Block& block, const UVF_BINARY_SETTING& setting)
{
    std::ostringstream stream;
    const std::uint32_t size = block.MakeBin(stream, setting);
    const std::string bytes = stream.str();
    if (size != bytes.size()) {
        return {}; // the reported size always matches what was written
    }
    return BytesOf(bytes);
}

// Reads `xml` (one block, common, element or bank element) into `object`.
template <class Object>
bool LoadFrom(Object& object, const std::string& xml, const UVF_VERSION& version = UVF_VERSION::LatestVersion())
{
    std::istringstream stream(xml);
    STANDARD_XML_STREAM_READER reader(stream);
    reader.ReadNextStartElement();
    return object.Load(&reader, version);
}

// The object's own UVF text.
template <class Object>
std::string UvfTextOf(Object& object)
{
    return object.MakeUVF().ToString(0);
}

} // namespace VSF::TEST
