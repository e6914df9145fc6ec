#pragma once

// The compact layout's root, made instead of the desktop navigator under the layout override: a
// root page stack holding the consent step on a first launch and the shell otherwise. While it
// lives, the installer roads show the compact installing dialog.

#include <QWidget>

#include "app/compact/mobile_screen.h"
#include "app/services/state.h"

namespace app::compact {

// `shell` configures the shell's start-up (tests); the program passes none.
QWidget* makeCompactRoot(services::ProviderContainer& container, bool firstLaunch,
                         MobileScreenOptions shell = {});

// A new shell as the root stack holding `within` makes it (with its start-up options), for the
// wizard's last step; the App's shell outside every compact root.
MobileScreen* makeShell(services::ProviderContainer& container, const QWidget* within);

}  // namespace app::compact
