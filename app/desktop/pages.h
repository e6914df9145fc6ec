#pragma once

#include <QWidget>

#include "app/services/state.h"
#include "app/widgets/app_menu.h"

namespace app::desktop {

// The widget the main page's stack shows for `page`. Each page is made once and kept alive; its
// object name is pageObjectName(page).
QWidget* makeDesktopPage(widgets::DrovikAppMenu page, services::ProviderContainer& container);

// The name of a page of the stack: "desktopPage.home".
QString pageObjectName(widgets::DrovikAppMenu page);

// The room at the sides of a menu pane's text and chips, which in a narrow window reach from the
// side menu to the window's edge.
inline constexpr int kMenuPaneMargin = 16;

}  // namespace app::desktop
