#pragma once

// A desktop page's hold on an installer road or a clean-up: the road's busy indicator, alerts,
// confirmation, installing dialog and closing pop-up, shown over the page while it lives. A road
// outlives the widget that started it (a panel rebuilt, a page left by back while the road's veil
// stood): it then goes on over that widget's window, so its end is told where the user now is.
// Only once the window too has gone are the pop-ups left out and the work runs bare.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/services/install_progress.h"
#include "app/services/install_road.h"

namespace app::desktop {

class WidgetRoadPage : public services::RoadPage {
public:
    // With `container`, an alert about the keyboard closes by itself once the container's keyboard
    // is connected again.
    explicit WidgetRoadPage(QWidget* page, services::ProviderContainer* container = nullptr)
        : page_(page), window_(page ? page->window() : nullptr), container_(container) {}

    bool mounted() const override { return host() != nullptr; }
    services::Task<> busy(std::function<services::Task<>()> action) override;
    // The alert's main message is the alert's text; a coded alert adds "ERROR CODE : <n>".
    services::Task<> alert(services::RoadAlert alert, services::ResultCode code) override;
    services::Task<bool> confirmReplacingAll() override;
    services::Task<> installProgress(services::ProviderContainer& container, services::CancellationToken token,
                                     std::function<services::Task<>()> job) override;
    services::Task<> installedPopup(services::ProviderContainer& container, bool install) override;

private:
    // Where the road shows itself now: the page, else its window; null once both have gone.
    QWidget* host() const { return page_ ? page_.data() : window_.data(); }

    QPointer<QWidget> page_;
    QPointer<QWidget> window_;
    services::ProviderContainer* container_;  // the root's, which outlives its pages
};

// Makes the installing dialog a road shows over its page. Empty (the default): the desktop
// dialog. A layout that draws its own sets it for as long as its root lives.
using InstallProgressViewFactory = std::function<std::unique_ptr<services::InstallProgressView>(QWidget* page)>;
void setInstallProgressViewFactory(InstallProgressViewFactory factory);

}  // namespace app::desktop
