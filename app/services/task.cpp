#include "app/services/task.h"

#include <QtGlobal>

#include "engine/main_thread.h"

namespace app::services::detail {

void resumeOnMainThread(std::coroutine_handle<> handle) {
    engine::postToMainThread([handle] { handle.resume(); });
}

void reportUnobservedFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("a task failed and nobody awaited it: %s", e.what());
    } catch (...) {
        qWarning("a task failed and nobody awaited it");
    }
}

}  // namespace app::services::detail
