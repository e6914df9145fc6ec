/*
 * Passes an identity reply to the instrument registry's parser and returns the parsed name and
 * version, or nothing when the name comes back empty.
 */
#include "crateloom/connection/identity.h"

#include <vector>

#include "crateloom/instrument/registry.h"

namespace crateloom::connection {

std::optional<IdentifiedModel> recognizeIdentityReply(std::span<const uint8_t> reply) {
    auto [name, version] =
        Instrument::ModelSpec::parseIdentityReply(std::vector<uint8_t>(reply.begin(), reply.end()));
    if (name.empty()) return std::nullopt;
    return IdentifiedModel{std::move(name), version};
}

}  // namespace crateloom::connection
