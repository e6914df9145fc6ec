/*
 * Slides the pack panel by the animation clock: a run notes the value and the time it starts from,
 * and timer ticks work out the present value from them until it reaches 0 or 1. place() turns that
 * value and the host's size into the panel's geometry. A run that ends at 0 deletes the panel.
 */
#include "app/desktop/pack_slide.h"

#include <QEvent>
#include <QTimerEvent>
#include <QWidget>
#include <algorithm>

#include "app/desktop/selected_menu.h"
#include "app/services/preview_player.h"
#include "app/widgets/dialog_layer.h"

namespace app::desktop {

const QEasingCurve& packSlideCurve() {
    return widgets::easeOutCurve();
}

double packSlideOffset(double t) {
    return 1.0 - packSlideCurve().valueForProgress(std::clamp(t, 0.0, 1.0));
}

PackSlide::PackSlide(services::ProviderContainer& container, QWidget* host, int topOffset)
    : QObject(host), container_(container), host_(host), topOffset_(topOffset) {
    if (host_) host_->installEventFilter(this);
    menuChanges_ = container_.listen(selectedMenuProvider, [this](const auto&) { close(); });
}

PackSlide::~PackSlide() {
    // Cancelled first, so that no page notification reaches close() while the slide is being taken
    // down.
    menuChanges_.cancel();
    delete panel_;
}

void PackSlide::openPack(model::PackDetailMetaData packDetail, std::vector<model::PackItem> items) {
    // A pack opened over another replaces its panel, but value_ is kept: at value 1 the new panel
    // appears in place without sliding.
    delete panel_;
    panel_ = new DesktopPackDetailWidget(container_, std::move(packDetail), std::move(items),
                                         topOffset_, [this] { close(); }, host_);
    place();
    panel_->show();
    panel_->raise();
    run(Status::forward);
}

void PackSlide::close() {
    container_.notifier(services::justAudioStateProvider)->stop();
    slideOut();
}

void PackSlide::slideOut() {
    if (status_ == Status::dismissed || status_ == Status::reverse) return;
    run(Status::reverse);
}

void PackSlide::run(Status direction) {
    status_ = direction;
    // Starting from the present value lets a slide turn round midway: reversed at 0.4, it reaches
    // 0 after 0.4 * 500 = 200 ms.
    runFrom_ = value_;
    runStart_ = widgets::animationTime();
    if (!timer_) timer_ = startTimer(16, Qt::PreciseTimer);
    place();
}

void PackSlide::tick() {
    if (status_ != Status::forward && status_ != Status::reverse) return;
    const double elapsed = std::chrono::duration<double>(widgets::animationTime() - runStart_) /
                           std::chrono::duration<double>(kPackSlideDuration);
    const double step = std::max(0.0, elapsed);
    if (status_ == Status::forward) {
        value_ = std::min(1.0, runFrom_ + step);
        if (value_ >= 1.0) status_ = Status::completed;
    } else {
        value_ = std::max(0.0, runFrom_ - step);
        if (value_ <= 0.0) status_ = Status::dismissed;
    }
    place();
    if (status_ == Status::completed || status_ == Status::dismissed) {
        if (timer_) killTimer(timer_);
        timer_ = 0;
    }
    if (status_ == Status::dismissed) dropPack();
}

void PackSlide::dropPack() {
    // Only a tick ends a run, never the panel's own BACK, so the panel is not in an event of
    // its own here.
    delete panel_;
}

void PackSlide::place() {
    if (!panel_ || !host_) return;
    const int height = panel_->panelHeight();
    const int width = host_->width();
    // The panel is as wide as its host: with a width of 1000, value 0 gives x = 1000, just out of
    // view, and value 1 gives x = 0.
    const int x = static_cast<int>(std::lround(packSlideOffset(value_) * width));
    panel_->setGeometry(x, std::max(0, host_->height() - height), width, height);
}

bool PackSlide::eventFilter(QObject* watched, QEvent* event) {
    // The resize is only observed: the base filter returns false, so the host still handles it.
    if (watched == host_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

void PackSlide::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_) tick();
}

}  // namespace app::desktop
