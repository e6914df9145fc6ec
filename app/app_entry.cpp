#include <QVBoxLayout>
#include <QWidget>

#include "engine/app_entry.h"

// The UI library's entry: builds the root view inside the engine's view. The screens come
// later; until then the root view is empty.
extern "C" __attribute__((visibility("default"))) bool crateloom_app_start(
    const engine::AppContext* context) {
    if (!context || !context->view || !context->messenger) return false;
    auto* rootView = new QWidget(context->view);
    rootView->setObjectName("rootView");
    auto* layout = new QVBoxLayout(context->view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rootView);
    return true;
}

static_assert(std::is_same_v<decltype(&crateloom_app_start), engine::AppEntry>,
              "the entry must match what the view host resolves");
