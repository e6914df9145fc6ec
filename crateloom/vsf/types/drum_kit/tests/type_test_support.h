#pragma once
// What the drum kit and FM tests share: binary settings, the bytes an object writes, and the
// voice documents of voice/tests/voice_documents.h.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/tests/hex_bytes.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/voice_documents.h"

namespace VSF::TEST {

inline UVF_BINARY_SETTING Setting(UVF_BINARY_VERSION version = UVF_BINARY_VERSION(1, 2, 4),
                                  ENDIAN_TYPE endian = ENDIAN_BIG)
{
    UVF_BINARY_SETTING setting;
    setting.version = version;
    setting.endian = endian;
    return setting;
}

// The bytes MakeBin writes, and checks that it reports that many.
template <class Serializer>
std::vector<unsigned char> BinOf(Serializer& object, const UVF_BINARY_SETTING& setting)
{
    std::ostringstream stream;
    const std::uint32_t size = object.MakeBin(stream, setting);
    const std::string bytes = stream.str();
    if (size != bytes.size()) {
        ADD_FAILURE() << "MakeBin reported " << size << " bytes and wrote " << bytes.size();
    }
    return BytesOf(bytes);
}

} // namespace VSF::TEST

namespace VSF::TEST {

inline UVF_TEXT_AND_NUMBER GivenPreset(const std::string& product, std::int32_t number)
{
    UVF_TEXT_AND_NUMBER preset;
    preset.text = product;
    preset.number = number;
    preset.present = true;
    return preset;
}

} // namespace VSF::TEST
