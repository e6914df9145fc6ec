#pragma once

#include <cstdint>
#include <string>

#include "app/model/record.h"

namespace app::model {

// The content kinds. The position is the number that stored history entries carry.
enum class ContentType : std::uint8_t { style, voice, multipad, song, pack };

// "ContentType.voice"
std::string toString(ContentType type);

// A JSON integer 0 to 4, the kind's position.
CRATELOOM_MODEL_FIELD_KIND_WITH_WRITE(ContentTypeIndex, ContentType)

}  // namespace app::model
