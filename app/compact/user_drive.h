#pragma once

// The one way into the compact user drive page.

#include <QWidget>

#include "app/services/state.h"
#include "app/services/task.h"

namespace app::compact {

// Stops the preview, pushes the user drive page on the root stack over `from` (dialogs open there
// are covered until it pops) and, once it has gone, takes the keyboard out of its file-transfer
// mode without waiting. Ends after that request has started; without a root stack (outside the
// compact layout) it opens nothing and sends nothing.
services::Task<> openUserDrive(QWidget* from, services::ProviderContainer& container);

}  // namespace app::compact
