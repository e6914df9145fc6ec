/*
 * Picks the window size that design units scale by, falling back to the design frame when empty.
 */
#include "app/compact/units.h"

#include <QWidget>

#include "app/compact/layout.h"

namespace app::compact {

Units Units::of(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    if (!window || window->size().isEmpty()) return Units(kDesignFrame);
    return Units(window->size());
}

}  // namespace app::compact
