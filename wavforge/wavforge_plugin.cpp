#include "wavforge/wavforge_plugin.h"

#include <memory>

#include "engine/channels.h"

namespace {

class WavforgePlugin {
public:
    void handleMethodCall(const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) {
        // The conversion itself is not built yet.
        result->notImplemented();
    }
};

}  // namespace

void WavforgePluginRegisterWithRegistrar(engine::PluginRegistrar& registrar) {
    auto plugin = std::make_shared<WavforgePlugin>();
    engine::MethodChannel(registrar.messenger(), "wavforge")
        .setMethodCallHandler(
            [plugin](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
                plugin->handleMethodCall(call, std::move(result));
            });
}
