/*
 * Forwards a conversion to the platform object set for the process, and implements that platform
 * over a method channel. The channel call gives its result through a callback; a Completer turns
 * this into a task that the coroutine awaits. An unusable reply ends the task with an error, so
 * callers see false only where no conversion was reported.
 */
#include "app/services/wavforge_client.h"

#include "app/services/controller.h"

namespace app::services {

namespace {
// Empty until setInstance is called. Returning a reference lets setInstance replace the pointer
// itself.
std::shared_ptr<WavforgePlatform>& platformInstance() {
    static std::shared_ptr<WavforgePlatform> platform;
    return platform;
}
}  // namespace

Task<bool> MethodChannelWavforge::convert(std::string inputPath, std::string outputPath) {
    // Only the reply's handler holds the completer (see Controller::invoke).
    Completer<bool> completer;
    // Taken before the completer is moved into the handler below. A handler dropped without a
    // reply then ends this task as abandoned.
    auto replied = completer.task();
    engine::ValueMap arguments;
    arguments.emplace(engine::Value("inputPath"), engine::Value(std::move(inputPath)));
    arguments.emplace(engine::Value("outputPath"), engine::Value(std::move(outputPath)));
    channel_.invokeMethod("convert", engine::Value(std::move(arguments)), [completer = std::move(completer)](const engine::MethodReply& reply) {
        if (reply.isError()) {
            completer.fail(ChannelError("convert", reply.errorCode, reply.errorMessage));
        } else if (reply.isNotImplemented()) {
            completer.fail(ChannelError("convert", "not-implemented", "no handler on the native side"));
        } else if (reply.value.isNull()) {
            completer.complete(false);
        } else if (const bool* converted = reply.value.getIf<bool>()) {
            completer.complete(*converted);
        } else {
            completer.fail(ReplyTypeError("convert: the reply is not a boolean"));
        }
    });
    co_return co_await replied;
}

Task<bool> Wavforge::convert(std::string inputPath, std::string outputPath) {
    // A handle of its own keeps the platform alive until the conversion ends, even if setInstance
    // replaces it meanwhile.
    auto platform = platformInstance();
    if (!platform) throw std::logic_error("no WAV conversion platform is set");
    // Made before the co_await: GCC 12 frees a co_await expression's temporaries wrongly.
    auto converting = platform->convert(std::move(inputPath), std::move(outputPath));
    co_return co_await converting;
}

// An empty pointer is accepted and makes later conversions fail with std::logic_error.
void Wavforge::setInstance(std::shared_ptr<WavforgePlatform> platform) { platformInstance() = std::move(platform); }

}  // namespace app::services
