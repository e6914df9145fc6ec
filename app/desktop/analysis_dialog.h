#pragma once

// The analysis dialog: a modal layer over the whole window (black at 80 %, taps and Escape
// ignored) showing one of three animations by the run's AnalyzeState: the start, the loop while
// analysing, and the end (its mark tells success: none before the dialog has seen its run start,
// none after a run that failed). Each animation
// is made when it shows, so it plays from its beginning; once the start animation has loaded,
// the state moves on to `analyzing` 970 ms later (on the services' clock) unless the run has
// ended by then. The dialog never closes itself.

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/services/cancellation.h"
#include "app/services/recommend_style_run.h"
#include "app/services/state.h"
#include "app/widgets/dialog_layer.h"

namespace rlottie {
class Animation;
}

namespace app::desktop {

// The Lottie document of an animation asset ("assets/analyzing_start.json"); nullptr for none.
const std::string* findAnimation(std::string_view name);

// The asset of each phase.
std::string_view analyzeAnimation(services::AnalyzeState state);

// Plays a Lottie asset in a loop, from its first frame when it is made; the frame shown follows
// widgets::animationTime(). `onLoaded` is called at the next turn of the event loop after the
// document was read (not when it could not be).
class LottieView : public QWidget {
public:
    LottieView(std::string_view asset, QSize size, std::function<void()> onLoaded = {}, QWidget* parent = nullptr);
    ~LottieView() override;

    bool isLoaded() const { return animation_ != nullptr; }
    const std::string& asset() const { return asset_; }
    // The frame shown now, 0 to the last.
    std::size_t currentFrame() const;
    // The image of a frame.
    QImage renderFrame(std::size_t frame) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    std::string asset_;
    std::unique_ptr<rlottie::Animation> animation_;
    std::chrono::steady_clock::duration startedAt_;
    int timer_ = 0;
};

class RecommendedStyleAnalyze : public QWidget {
public:
    explicit RecommendedStyleAnalyze(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~RecommendedStyleAnalyze() override;

    // The animation shown now; none at the end of a run that failed or before a run has started.
    LottieView* animation() const { return view_; }

private:
    void show(services::AnalyzeState state);

    services::ProviderContainer& container_;
    LottieView* view_ = nullptr;
    bool runSeen_ = false;  // a run has started while the dialog shows
    services::CancellationToken closing_;
    services::Subscription watch_;
};

// Opens the dialog over the window of `context` ("dialog.recommendedStyleAnalyze").
widgets::DialogHandle showRecommendedStyleAnalyze(QWidget* context, services::ProviderContainer& container);

}  // namespace app::desktop
