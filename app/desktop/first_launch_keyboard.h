#pragma once

// The first-launch wizard's keyboard step: it opens the first-launch connection dialog once,
// after its first frame, and then shows the keyboard saved as the selected one, framed by its
// connection type while it is connected. BACK and NEXT are the wizard's moves.
//
// Object names: "firstLaunchKeyboard" (the page), "firstLaunchKeyboard.loading",
// "firstLaunchKeyboard.tile", "firstLaunchKeyboard.name", "firstLaunchKeyboard.back",
// "firstLaunchKeyboard.next".

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/model/instruments.h"
#include "app/services/connecting_service.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "app/widgets/dialog_layer.h"

namespace app::desktop {

// The selection stored under "selectedInstrument" as the JSON of SelectedInstrumentData; none
// for an absent, empty or undecodable text.
services::Task<std::optional<model::SelectedInstrument>> getSavedInstrument();

// Where the wizard goes from this step; the wizard gives them.
struct FirstLaunchRoutes {
    std::function<void()> back;  // pops this step, back to the country step
    std::function<void()> next;  // pushes the categories-of-interest step
};

class DesktopFirstLaunchYourKeyboard : public QWidget {
public:
    DesktopFirstLaunchYourKeyboard(services::ProviderContainer& container, FirstLaunchRoutes routes,
                                   services::ConnectingService& service = services::connectingService(),
                                   QWidget* parent = nullptr);
    ~DesktopFirstLaunchYourKeyboard() override;

    // The dialog this step opened, while it is open.
    const widgets::DialogHandle& dialog() const { return dialog_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void clearBody();
    // The bars and the tile of the saved keyboard, or the bars and an empty list.
    void showSaved(const std::optional<model::SelectedInstrument>& saved);

    services::ProviderContainer& container_;
    FirstLaunchRoutes routes_;
    services::ConnectingService& service_;
    std::shared_ptr<services::ConnectingPage> connectingPage_;
    bool dialogToShow_ = true;
    int builds_ = 0;
    widgets::DialogHandle dialog_;
    QWidget* top_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* bottom_ = nullptr;
    services::Subscription connected_;
};

}  // namespace app::desktop
