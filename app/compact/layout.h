#pragma once

// The layout override, test equipment: the setting "layout" chooses the compact (phone-sized)
// layout instead of the desktop one, and "layout_size" ("WxH") the size of its frame. Empty, the
// program is the desktop program and makes nothing of the compact layout.

#include <QSize>

class QWidget;

namespace app::compact {

// The compact layout's design frame: every compact length is given in units of it.
inline constexpr QSize kDesignFrame{390, 844};

// Whether the setting "layout" is "compact". The one reader of the setting: every compact variant
// is chosen through it, never from a window's size.
bool isCompactLayout();

// The frame the compact window takes: "layout_size" when it reads as "WxH" (both at least 1),
// else the design frame.
QSize frameSize();

// Gives the window the frame size, out of full-screen, maximised and minimised states, in place
// of the desktop's stored bounds and minimum size.
void applyFrameSize(QWidget* window);

}  // namespace app::compact
