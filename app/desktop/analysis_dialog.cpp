/*
 * Turns the AnalyzeState reported by the container into at most one LottieView child, which is
 * deleted and remade whenever the asset name changes. A view loads its document when it is made,
 * then uses a repaint timer to draw whatever frame the animation clock asks for, so a late repaint
 * skips frames instead of slowing the animation. The start view also triggers the step to the
 * analyzing state, through a detached task that the dialog's destructor cancels.
 */
#include "app/desktop/analysis_dialog.h"

#include <rlottie.h>

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/services/recommend_style.h"
#include "app/widgets/drovik_colors.h"

namespace app::desktop {

using services::AnalyzeState;

namespace {
// The animations play at their own rate; the view repaints this often while shown.
constexpr int kRepaintMilliseconds = 33;
constexpr QSize kAnimationSize{200, 200};
}  // namespace

std::string_view analyzeAnimation(AnalyzeState state) {
    switch (state) {
    case AnalyzeState::start:
        return "assets/analyzing_start.json";
    case AnalyzeState::analyzing:
        return "assets/analyzing_loop.json";
    case AnalyzeState::end:
        return "assets/analyzing_end.json";
    }
    // Reached only by a value outside the three phases; show() takes an empty name to mean that no
    // animation is wanted.
    return {};
}

LottieView::LottieView(std::string_view asset, QSize size, std::function<void()> onLoaded, QWidget* parent)
    : QWidget(parent), asset_(asset), startedAt_(widgets::animationTime()) {
    setObjectName(QStringLiteral("lottie:") + QString::fromUtf8(asset.data(), static_cast<int>(asset.size())));
    setFixedSize(size);
    setAttribute(Qt::WA_TranslucentBackground);
    if (const std::string* json = findAnimation(asset)) {
        animation_ = rlottie::Animation::loadFromData(*json, asset_, "", false);
    }
    // Deferring the call by one turn lets the constructor return and show() store the new view
    // before the callback runs.
    if (animation_ && onLoaded) {
        QPointer<LottieView> self(this);
        QTimer::singleShot(0, this, [self, onLoaded = std::move(onLoaded)] {
            if (self) onLoaded();
        });
    }
}

LottieView::~LottieView() = default;

std::size_t LottieView::currentFrame() const {
    if (!animation_ || animation_->totalFrame() == 0) return 0;
    // The frame comes from elapsed time, not from counting repaints: at 30 frames a second, 2.5 s
    // gives frame 75, and a 60-frame animation then shows 75 % 60 = 15. A negative elapsed time is
    // held at 0, because casting it to an unsigned number would be undefined.
    const auto elapsed = std::chrono::duration<double>(widgets::animationTime() - startedAt_).count();
    const auto frame = static_cast<std::size_t>(std::max(0.0, elapsed) * animation_->frameRate());
    return frame % animation_->totalFrame();
}

QImage LottieView::renderFrame(std::size_t frame) const {
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (animation_) {
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), static_cast<size_t>(image.width()),
                                 static_cast<size_t>(image.height()), static_cast<size_t>(image.bytesPerLine()));
        animation_->renderSync(frame, surface);
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

void LottieView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), renderFrame(currentFrame()));
}

void LottieView::showEvent(QShowEvent*) {
    // The check on timer_ keeps a repeated show event from starting a second timer whose id would
    // overwrite the first.
    if (!timer_ && animation_) timer_ = startTimer(kRepaintMilliseconds);
}

void LottieView::hideEvent(QHideEvent*) {
    // Hiding stops the repaints but not the clock, so a view shown again continues at the frame
    // due by then.
    if (timer_) killTimer(timer_);
    timer_ = 0;
}

void LottieView::timerEvent(QTimerEvent*) { update(); }

RecommendedStyleAnalyze::RecommendedStyleAnalyze(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("recommendedStyleAnalyze");
    setFixedSize(kAnimationSize);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    watch_ = container.watch(services::analyzeProvider, [this](const AnalyzeState& state) { show(state); });
}

// The task started for the start animation is detached and holds a reference to the container, so
// the token is what tells it that the dialog has gone.
RecommendedStyleAnalyze::~RecommendedStyleAnalyze() { closing_.cancel(); }

void RecommendedStyleAnalyze::show(AnalyzeState state) {
    if (state != AnalyzeState::end) runSeen_ = true;
    // The end's mark says that the run shown here succeeded: none for the state the last run
    // left before this one has started, none after a failed run, whose reason the result page
    // gives.
    const bool marked = state != AnalyzeState::end ||
                        (runSeen_ && container_.read(services::recommendFailureProvider) == RECOMMEND_STYLE_OK);
    const std::string_view asset = marked ? analyzeAnimation(state) : std::string_view();
    // A repeated report of the same phase leaves the running animation alone instead of restarting
    // it.
    if (view_ && view_->asset() == asset) return;
    // The animation that hides goes, so the next one shown starts from its beginning.
    delete view_;
    // Cleared at once, because the return below would otherwise leave animation() handing out a
    // deleted view.
    view_ = nullptr;
    if (asset.empty()) return;
    std::function<void()> onLoaded;
    if (state == AnalyzeState::start) {
        onLoaded = [this] { services::detach(services::moveOnToAnalyzing(container_, closing_)); };
    }
    view_ = new LottieView(asset, kAnimationSize, std::move(onLoaded), this);
    layout()->addWidget(view_);
}

widgets::DialogHandle showRecommendedStyleAnalyze(QWidget* context, services::ProviderContainer& container) {
    widgets::DialogOptions options;
    options.barrierColor = QColor::fromRgba(widgets::DrovikColors::dialogBarrierColor);
    options.barrierDismissible = false;
    options.escapeCloses = false;
    options.objectName = QStringLiteral("dialog.recommendedStyleAnalyze");
    return widgets::showDialog(context, new RecommendedStyleAnalyze(container), options);
}

}  // namespace app::desktop
