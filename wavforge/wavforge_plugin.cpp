#include "wavforge/wavforge_plugin.h"

#include <sys/utsname.h>

#include <memory>
#include <string>

#include "engine/channels.h"
#include "engine/dispatch.h"
#include "wavforge/wav_converter.h"

namespace {

// The running system's name and kernel release, as uname reports them.
std::string platformVersion() {
    utsname names{};
    if (uname(&names) != 0) return "Linux";
    return std::string(names.sysname) + " " + names.release;
}

// A text argument of the "convert" map, or nothing when it is missing or of another kind.
const std::string* textArgument(const engine::Value& arguments, const std::string& key) {
    const engine::Value* value = engine::findKey(arguments, key);
    return value != nullptr ? value->getIf<std::string>() : nullptr;
}

// The plug-in object behind the channel "wavforge". It holds no state; each conversion runs on a
// worker of the global queue so that the UI thread never waits for the decoder, and its answer
// reaches the caller on the UI thread.
class WavforgePlugin {
public:
    void handleMethodCall(const engine::MethodCall& call,
                          std::unique_ptr<engine::MethodResult> result) const {
        if (call.method == "getPlatformVersion") {
            result->success(engine::Value(platformVersion()));
        } else if (call.method == "convert") {
            convert(call.arguments, std::move(result));
        } else {
            result->notImplemented();
        }
    }

private:
    static void convert(const engine::Value& arguments, std::unique_ptr<engine::MethodResult> result) {
        const std::string* inputPath = textArgument(arguments, "inputPath");
        const std::string* outputPath = textArgument(arguments, "outputPath");
        if (inputPath == nullptr || outputPath == nullptr) {
            result->success(engine::Value(false));
            return;
        }
        std::shared_ptr<engine::MethodResult> answer(std::move(result));
        engine::dispatchAsync([answer, input = *inputPath, output = *outputPath] {
            answer->success(engine::Value(wavforge::convertToWav(input, output).has_value()));
        });
    }
};

}  // namespace

void WavforgePluginRegisterWithRegistrar(engine::PluginRegistrar& registrar) {
    auto plugin = std::make_shared<const WavforgePlugin>();
    engine::MethodChannel(registrar.messenger(), "wavforge")
        .setMethodCallHandler(
            [plugin](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
                plugin->handleMethodCall(call, std::move(result));
            });
}
