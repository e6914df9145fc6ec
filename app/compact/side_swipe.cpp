/*
 * Watches the whole application's mouse events to tell a sideways swipe over the area from a plain
 * click. A left press inside the area stores its point, the next left release there takes and
 * clears it, and a long, flat enough move goes to the owner, whose answer decides whether the
 * release travels on.
 */
#include "app/compact/side_swipe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <cmath>

namespace app::compact {

SideSwipe::SideSwipe(QWidget* area, OnSwipe onSwipe, OnPress onPress)
    : QObject(area), area_(area), onSwipe_(std::move(onSwipe)), onPress_(std::move(onPress)) {
    qApp->installEventFilter(this);
}

bool SideSwipe::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || (target != area_ && !area_->isAncestorOf(target))) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    if (type == QEvent::MouseButtonPress) {
        from_ = mouse->globalPosition();
        if (onPress_) onPress_(target, mouse->globalPosition().toPoint());
        return false;
    }
    if (!from_) return false;
    const QPointF moved = mouse->globalPosition() - *from_;
    from_.reset();
    // In an area 400 wide, 100 across and 50 down is a swipe; 99 across, or 51 down, is not.
    if (std::abs(moved.x()) < area_->width() * kShare ||
        std::abs(moved.x()) < 2 * std::abs(moved.y()))
        return false;
    const Taken taken = onSwipe_(moved.x() < 0, target);
    if (taken == Taken::no) return false;
    if (auto* button = qobject_cast<QAbstractButton*>(target)) button->setDown(false);
    return taken == Taken::yes;
}

}  // namespace app::compact
