#pragma once

// The compact layout's root, made instead of the desktop navigator under the layout override: a
// root page stack holding the consent step on a first launch and the shell otherwise. While it
// lives, the installer roads show the compact installing dialog.

#include <QWidget>

#include "app/services/state.h"

namespace app::compact {

QWidget* makeCompactRoot(services::ProviderContainer& container, bool firstLaunch);

}  // namespace app::compact
