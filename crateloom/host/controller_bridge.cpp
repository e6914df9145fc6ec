#include "crateloom/host/controller_bridge.h"

#include <string_view>

#include "engine/dispatch.h"
#include "engine/view_controller.h"

namespace crateloom {
namespace {

enum class RunsOn { MainThread, Worker };

struct Method {
    std::string_view name;
    RunsOn runsOn;
    void (*run)(ControllerBridge& bridge, const engine::Value& arguments,
                engine::MethodResult& result);
};

void action(ControllerBridge&, const engine::Value& arguments, engine::MethodResult& result) {
    int64_t storage = 0;
    if (!arguments.intValue(storage)) {
        result.error("bad-arguments", "action takes an integer");
        return;
    }
    result.success(engine::Value(int32_t{0}));
}

// Matched in this order; a name not here answers not implemented.
constexpr Method kMethods[] = {
    {"action", RunsOn::MainThread, action},
};

}  // namespace

void ControllerBridge::setup(const std::shared_ptr<ControllerBridge>& bridge,
                             engine::ViewController& controller) {
    engine::MethodChannel(controller.messenger(), kChannelName)
        .setMethodCallHandler(
            [bridge](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
                bridge->handle(call, std::move(result));
            });
}

void ControllerBridge::handle(const engine::MethodCall& call,
                              std::unique_ptr<engine::MethodResult> result) {
    for (const Method& method : kMethods) {
        if (method.name != call.method) continue;
        if (method.runsOn == RunsOn::MainThread) {
            method.run(*this, call.arguments, *result);
            return;
        }
        // The byte arrays and texts of the arguments are copied with the call.
        engine::dispatchAsync([self = shared_from_this(), run = method.run, arguments = call.arguments,
                       result = std::shared_ptr<engine::MethodResult>(std::move(result))] {
            run(*self, arguments, *result);
        });
        return;
    }
    result->notImplemented();
}

}  // namespace crateloom
