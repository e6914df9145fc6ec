// Calls of the "controller" method channel as the UI library sends them: decoded by the method
// codec and handed to the controller bridge, with no keyboard connected. Whatever the method
// and its arguments, the call gets exactly one reply, and the reply is an envelope of the codec
// (or empty: not implemented).

#include <condition_variable>
#include <mutex>

#include "crateloom/connection/settings.h"
#include "crateloom/host/controller_bridge.h"
#include "engine/standard_codec.h"
#include "fuzz/fuzz_input.h"

using namespace engine;

// A recommendation call starts ONNX Runtime even when its files are missing, and the runtime
// keeps a small allocation of its own after its environment is released (the library is
// stripped, so the report has only its frames). Read by LeakSanitizer, ignored otherwise.
extern "C" const char* __lsan_default_suppressions() { return "leak:libonnxruntime.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // No keyboard answers: each request gives up at once instead of after its 5-s time-outs.
    crateloom::connection::ConnectionSettings settings;
    settings.file = {std::chrono::milliseconds(1), 1};
    settings.identityLeadPause = settings.identityTimeout = settings.connectTimeout = std::chrono::milliseconds(1);
    crateloom::connection::setConnectionSettings(settings);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto call = StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t>(data, size));
    if (!call) {
        return 0;
    }
    struct REPLIES {
        std::mutex mutex;
        std::condition_variable arrived;
        int count = 0;
        Bytes last;
    };
    const auto replies = std::make_shared<REPLIES>();
    static const auto bridge = std::make_shared<crateloom::ControllerBridge>(nullptr, nullptr);
    bridge->handle(*call, std::make_unique<MethodResult>(BinaryReply([replies](Bytes reply) {
        std::lock_guard lock(replies->mutex);
        ++replies->count;
        replies->last = std::move(reply);
        replies->arrived.notify_all();
    })));
    std::unique_lock lock(replies->mutex);
    replies->arrived.wait(lock, [&] { return replies->count > 0; });
    FUZZ_CHECK(replies->count == 1);
    FUZZ_CHECK(replies->last.empty() || StandardMethodCodec::decodeEnvelope(replies->last).has_value());
    return 0;
}
