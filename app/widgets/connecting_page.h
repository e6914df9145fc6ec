#pragma once

// A page's hold on the connection service's dialogs: the connecting dialog, each close tied to
// its own opening, and the firmware alert, shown over the page. A page that binds the service
// keeps one of these for its life and hands it over on every build.

#include <QPointer>
#include <QWidget>

#include "app/services/connecting_service.h"
#include "app/widgets/popups.h"

namespace app::widgets {

class WidgetConnectingPage : public services::ConnectingPage {
public:
    explicit WidgetConnectingPage(QWidget* page) : page_(page), dialog_(page) {}

    void setConnecting(bool connecting) override { dialog_.setConnecting(connecting); }
    // The alert with no main message, the text `firmVersionAlert` and CLOSE.
    void showFirmwareAlert() override;

private:
    QPointer<QWidget> page_;
    ConnectingDialogOwner dialog_;
};

}  // namespace app::widgets
