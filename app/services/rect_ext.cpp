/*
 * Converts window bounds between JSON and rectangles and picks the bounds to open with. Reading is
 * strict and throws; windowBoundsFromPreference() catches that and falls back to the defaults,
 * then checks the result against the screens.
 */
#include "app/services/rect_ext.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace app::services {
namespace {

double member(const nlohmann::json& bounds, const char* name) {
    const auto it = bounds.find(name);
    if (it == bounds.end() || it->is_null()) return 0.0;
    if (!it->is_number()) {
        throw std::invalid_argument(std::string("the window bounds member \"") + name +
                                    "\" is not a number");
    }
    return it->get<double>();
}

// Widgets measure in int; a stored value far out of range must not overflow the conversion.
int toPixels(double value) {
    constexpr double kLimit = (1 << 24) - 1;  // the largest size a widget takes
    return static_cast<int>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

}  // namespace

QRectF RectExt::fromJson(const nlohmann::json& bounds) {
    // Text such as "[1]" parses as JSON without an error, so the type needs its own check.
    if (!bounds.is_object()) throw std::invalid_argument("the window bounds are not a JSON object");
    const double left = member(bounds, "left");
    const double top = member(bounds, "top");
    return QRectF(QPointF(left, top),
                  QPointF(left + member(bounds, "width"), top + member(bounds, "height")));
}

nlohmann::json RectExt::toJson(const QRectF& rect) {
    return {{"left", rect.left()},
            {"top", rect.top()},
            {"width", rect.right() - rect.left()},
            {"height", rect.bottom() - rect.top()}};
}

QRect windowBoundsFromPreference(const std::string& stored, const std::vector<QRect>& screens) {
    QRect bounds = kDefaultWindowBounds;
    try {
        const QRectF rect = RectExt::fromJson(nlohmann::json::parse(stored));
        // Each value is rounded to the nearest pixel, halves away from zero: 100.5 becomes 101.
        bounds = QRect(toPixels(rect.left()), toPixels(rect.top()), toPixels(rect.width()),
                       toPixels(rect.height()));
    } catch (const std::exception&) {
        return kDefaultWindowBounds;
    }
    if (screens.empty()) return bounds;
    // Tested at the size the window will really have: stored bounds of 200 x 100 are checked as
    // 600 x 600, but returned as 200 x 100.
    const QRect window(bounds.topLeft(), bounds.size().expandedTo(kMinimumWindowSize));
    const bool reachable = std::any_of(screens.begin(), screens.end(),
                                       [&](const QRect& screen) { return screen.intersects(window); });
    // With one screen of 1920 x 1080 at the origin, a window stored at left 2500 moves to (100, 0)
    // and keeps its size.
    if (!reachable) bounds.moveTopLeft(kDefaultWindowBounds.topLeft());
    return bounds;
}

}  // namespace app::services
