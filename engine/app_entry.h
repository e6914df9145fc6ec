#pragma once

#include "engine/messenger.h"

class QWidget;

namespace engine {

// What the view host hands the UI library when it starts it.
struct AppContext {
    // The UI library's end of the messenger; the native host holds the other end.
    BinaryMessenger* messenger = nullptr;
    // The widget that the UI library fills with its root view.
    QWidget* view = nullptr;
};

// The UI library exports this function, unmangled, under kAppEntryName. It returns true when
// the root view is in place.
using AppEntry = bool (*)(const AppContext* context);
inline constexpr const char* kAppEntryName = "crateloom_app_start";

}  // namespace engine
