#pragma once

// The main window's bounds as the preferences keep them: the JSON object
// {"left", "top", "width", "height"} of numbers in logical pixels.

#include <QRect>
#include <QRectF>
#include <QSize>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace app::services {

struct RectExt {
    // The rectangle of a bounds object: a member that is absent or null counts as 0.0; the right
    // edge is left + width, the bottom edge top + height. Throws std::invalid_argument when the
    // value is not an object or a member is not a number.
    static QRectF fromJson(const nlohmann::json& bounds);
    // {"left", "top", "width" = right - left, "height" = bottom - top}, all reals.
    static nlohmann::json toJson(const QRectF& rect);
};

inline const QRect kDefaultWindowBounds{100, 0, 1060, 780};
inline const QSize kMinimumWindowSize{600, 600};

// The bounds the window opens with, from the text stored under "previous_window_rect": the
// default bounds when the text is empty, not JSON, not an object or holds a member that is not a
// number. Bounds whose window (at least the minimum size) would lie wholly outside every one of
// `screens` - a monitor removed since - keep their size and take the default position, so the
// window never opens out of reach. An empty list of screens leaves the bounds as stored.
QRect windowBoundsFromPreference(const std::string& stored, const std::vector<QRect>& screens);

}  // namespace app::services
