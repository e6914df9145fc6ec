#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include <tl/expected.hpp>

#include "engine/value.h"

namespace engine {

struct CodecError {
    std::string message;
    size_t offset = 0;
};

// The toolkit's standard binary message codec. Every value starts with a type byte; sizes use
// one byte below 254, else 254 + uint16 or 255 + uint32; numbers are little-endian, and the
// numeric data lists and float64 values are aligned to their element size from the start of the
// message.
class StandardMessageCodec {
public:
    static Bytes encode(const Value& value);
    // An empty message decodes as null.
    static tl::expected<Value, CodecError> decode(std::span<const uint8_t> message);
};

struct MethodCall {
    std::string method;
    Value arguments;
};

// What the caller of a method learns: a value, an error, or that nobody implements the method.
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    Value value;  // the result on success, the details on error
    std::string errorCode;
    std::string errorMessage;

    bool isSuccess() const { return kind == Kind::Success; }
    bool isError() const { return kind == Kind::Error; }
    bool isNotImplemented() const { return kind == Kind::NotImplemented; }
};

// The toolkit's standard method codec: a call is the method name followed by its arguments; a
// reply is an envelope (0 and the result, or 1 and code, message, details); an empty reply
// means not implemented.
class StandardMethodCodec {
public:
    static Bytes encodeMethodCall(const MethodCall& call);
    static tl::expected<MethodCall, CodecError> decodeMethodCall(std::span<const uint8_t> message);

    static Bytes encodeSuccessEnvelope(const Value& result);
    static Bytes encodeErrorEnvelope(const std::string& code, const std::string& message,
                                     const Value& details);
    static tl::expected<MethodReply, CodecError> decodeEnvelope(std::span<const uint8_t> reply);
};

}  // namespace engine
