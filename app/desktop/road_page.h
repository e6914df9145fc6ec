#pragma once

// A desktop page's hold on an installer road or a clean-up: the road's busy indicator, alerts,
// confirmation, installing dialog and closing pop-up, shown over the page while it lives. Once
// the page has gone, the road's pop-ups are left out and its work runs without an indicator.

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
        : page_(page), container_(container) {}

    bool mounted() const override { return !page_.isNull(); }
    services::Task<> busy(std::function<services::Task<>()> action) override;
    // The alert's main message is the alert's text; a coded alert adds "ERROR CODE : <n>".
    services::Task<> alert(services::RoadAlert alert, services::ResultCode code) override;
    services::Task<bool> confirmReplacingAll() override;
    services::Task<> installProgress(services::ProviderContainer& container, services::CancellationToken token,
                                     std::function<services::Task<>()> job) override;
    services::Task<> installedPopup(services::ProviderContainer& container, bool install) override;

private:
    QPointer<QWidget> page_;
    services::ProviderContainer* container_;  // the root's, which outlives its pages
};

// Makes the installing dialog a road shows over its page. Empty (the default): the desktop
// dialog. A layout that draws its own sets it for as long as its root lives.
using InstallProgressViewFactory = std::function<std::unique_ptr<services::InstallProgressView>(QWidget* page)>;
void setInstallProgressViewFactory(InstallProgressViewFactory factory);

}  // namespace app::desktop
