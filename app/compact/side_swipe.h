#pragma once

// Sideways swipes over an area whose own widgets take the presses (lists, buttons), so they are
// watched on the way to them: a release farther from its press than a quarter of the area's
// width, and mostly sideways, is a swipe. The compact pages turn their tab pages with it.

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <functional>
#include <optional>

class QWidget;

namespace app::compact {

class SideSwipe : public QObject {
public:
    static constexpr double kShare = 0.25;

    // What the owner made of a swipe: nothing (the release goes on as a release), a swipe (the
    // release stops there and a button pressed on the way lets go), or a swipe whose release
    // must still reach its widget, which ends a drag of its own with it.
    enum class Taken { no, yes, yesAndPassOn };
    using OnSwipe = std::function<Taken(bool towardsNext, QWidget* target)>;
    using OnPress = std::function<void(QWidget* target, QPoint globalPosition)>;

    // Watches `area` (its parent from now on) and everything in it.
    SideSwipe(QWidget* area, OnSwipe onSwipe, OnPress onPress = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* area_;
    OnSwipe onSwipe_;
    OnPress onPress_;
    std::optional<QPointF> from_;
};

}  // namespace app::compact
