#pragma once
// What the drum kit and FM tests share: binary settings, and from voice/tests the bytes an
// object writes and the voice documents.

#include <gtest/gtest.h>

#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/record_bytes.h"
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

} // namespace VSF::TEST
