#pragma once
// The bytes a voice object writes, and the preset waveform value the type tests give records.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "crateloom/vsf/uvf_records.h"
#include "crateloom/vsf/version.h"
#include "crateloom/vsf/voice/tests/hex_bytes.h"

namespace VSF::TEST {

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

// A preset waveform of `product`, given.
inline UVF_TEXT_AND_NUMBER Preset(const std::string& product, std::int32_t number)
{
    UVF_TEXT_AND_NUMBER preset;
    preset.text = product;
    preset.number = number;
    preset.present = true;
    return preset;
}

} // namespace VSF::TEST
