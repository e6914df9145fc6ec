// Messages of the standard message and method codecs as they arrive on a channel. Whatever
// decodes, encodes again to bytes that decode to the same value: the codec is its own inverse
// on everything it accepts.

#include "engine/standard_codec.h"
#include "fuzz/fuzz_input.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> message(data, size);
    if (auto value = StandardMessageCodec::decode(message)) {
        // Compared as bytes: a NaN is not equal to itself as a value.
        const Bytes once = StandardMessageCodec::encode(*value);
        auto again = StandardMessageCodec::decode(once);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(StandardMessageCodec::encode(*again) == once);
    }
    if (auto call = StandardMethodCodec::decodeMethodCall(message)) {
        const Bytes once = StandardMethodCodec::encodeMethodCall(*call);
        auto again = StandardMethodCodec::decodeMethodCall(once);
        FUZZ_CHECK(again.has_value() && again->method == call->method);
        FUZZ_CHECK(StandardMethodCodec::encodeMethodCall(*again) == once);
    }
    if (auto reply = StandardMethodCodec::decodeEnvelope(message)) {
        Bytes once;
        if (reply->isSuccess()) {
            once = StandardMethodCodec::encodeSuccessEnvelope(reply->value);
        } else if (reply->isError()) {
            once = StandardMethodCodec::encodeErrorEnvelope(reply->errorCode, reply->errorMessage, reply->value);
        }
        auto again = StandardMethodCodec::decodeEnvelope(once);
        FUZZ_CHECK(again.has_value() && again->kind == reply->kind);
    }
    return 0;
}
