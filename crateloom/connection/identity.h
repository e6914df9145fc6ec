#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace crateloom::connection {

struct IdentifiedModel {
    std::string modelName;
    uint8_t firstVersionByte = 0;
};

// Recognises the identity reply of a supported keyboard; nothing for any other message. The one
// place where identity replies are judged.
std::optional<IdentifiedModel> recognizeIdentityReply(std::span<const uint8_t> reply);

}  // namespace crateloom::connection
