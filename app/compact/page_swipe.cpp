/*
 * Filters the application's left presses and releases, keeps where a press over the pages began
 * and turns its release into a step.
 */
#include "app/compact/page_swipe.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>

namespace app::compact {

PageSwipe::PageSwipe(QWidget* pages, std::function<bool(int)> onStep)
    : QObject(pages), pages_(pages), onStep_(std::move(onStep)) {
    qApp->installEventFilter(this);
}

PageSwipe::~PageSwipe() {
    qApp->removeEventFilter(this);
}

bool PageSwipe::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || !pages_->isVisible() || !pages_->isAncestorOf(target)) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    if (type == QEvent::MouseButtonPress) {
        from_ = mouse->globalPosition();
        return false;
    }
    if (!from_) return false;
    const QPointF moved = mouse->globalPosition() - *from_;
    from_.reset();
    // At a width of 400 the move needs 100 across and twice its height: 120 across with 70 down
    // fails, as 140 exceeds 120.
    if (std::abs(moved.x()) < pages_->width() * kSwipeShare ||
        std::abs(moved.x()) < 2 * std::abs(moved.y()))
        return false;
    // True swallows the release; a refused step lets it through.
    return onStep_(moved.x() < 0 ? 1 : -1);
}

}  // namespace app::compact
