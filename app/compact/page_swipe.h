#pragma once

// A sideways swipe over the tab pages of a compact page: a press and release over `pages` that
// moved farther than a quarter of its width and mostly sideways reports a step (+1 towards the
// next tab, -1 towards the one before). The pages' own widgets take the presses, so the swipe is
// watched on the way to them, application-wide; a release that made a step reaches no widget,
// so a swipe is never a tap.

#include <QObject>
#include <QPointF>
#include <functional>
#include <optional>

class QWidget;

namespace app::compact {

class PageSwipe : public QObject {
public:
    static constexpr double kSwipeShare = 0.25;

    // `onStep` returns whether it took the step (false at the first or last tab).
    PageSwipe(QWidget* pages, std::function<bool(int step)> onStep);
    ~PageSwipe() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* pages_;
    std::function<bool(int)> onStep_;
    std::optional<QPointF> from_;
};

}  // namespace app::compact
