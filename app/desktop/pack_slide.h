#pragma once

// How a content page hosts the pack panel: the page keeps the opened pack, slides the panel in
// from the right over 500 ms on one ease-out curve, slides it out on BACK and on every
// notification of the shell's page notifier (both stop the preview), and forgets the pack once
// the slide-out has ended. The slide reads the animation clock (widgets::animationTime), so a
// test moves it without waiting.

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <optional>
#include <vector>

#include "app/desktop/pack_detail_widget.h"
#include "app/model/pack_records.h"
#include "app/services/state.h"

namespace app::desktop {

inline constexpr std::chrono::milliseconds kPackSlideDuration{500};

// The pages and the overlay that host a pack panel.
enum class PackHost { home, favorites, installQueue, history, articles };

// The height a host keeps above its pack panel: the top bar (100 in demo mode, 80 otherwise),
// and on the history page 50 more.
constexpr int packTopOffset(PackHost host, bool demoMode) {
    return (demoMode ? 100 : 80) + (host == PackHost::history ? 50 : 0);
}

// The ease-out curve of every slide: the cubic Bezier (0, 0, 0.58, 1).
const QEasingCurve& packSlideCurve();

// The panel's offset to the right, as a fraction of its width, at the animation value t
// (0 out of view, 1 in place).
double packSlideOffset(double t);

class PackSlide : public QObject {
public:
    enum class Status { dismissed, forward, completed, reverse };

    // The panel lies over `host`, `topOffset` below what the host keeps above it.
    PackSlide(services::ProviderContainer& container, QWidget* host, int topOffset);
    ~PackSlide() override;

    // A pack picked in an info card: the pair is kept and the panel slides in.
    void openPack(model::PackDetailMetaData packDetail, std::vector<model::PackItem> items);
    // BACK, and a notification of the page notifier: stop the preview and slide out.
    void close();
    // The slide out alone; nothing happens when the panel is out already.
    void slideOut();

    bool hasPack() const { return panel_ != nullptr; }
    DesktopPackDetailWidget* panel() const { return panel_; }
    Status status() const { return status_; }
    // The animation's value: 0 out, 1 in.
    double value() const { return value_; }
    void setTopOffset(int topOffset) { topOffset_ = topOffset; }

    // Moves the slide to the animation clock's time; the slide's timer calls it at every frame.
    void tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void run(Status direction);
    void place();
    void dropPack();

    services::ProviderContainer& container_;
    QPointer<QWidget> host_;
    int topOffset_;
    QPointer<DesktopPackDetailWidget> panel_;
    Status status_ = Status::dismissed;
    double value_ = 0;
    double runFrom_ = 0;
    std::chrono::steady_clock::duration runStart_{};
    int timer_ = 0;
    services::Subscription menuChanges_;
};

}  // namespace app::desktop
