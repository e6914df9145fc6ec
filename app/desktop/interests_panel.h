#pragma once

// The home page's side panel: the selected keyboard (or CONNECT YOUR KEYBOARD), a link to the
// keyboard list, and the stored categories and areas of interest as buttons; a tap on one
// searches the catalogue with it. The panel keeps no state: it reads the stored interests at
// each build and follows the saved, selected and connected keyboards and the chosen interest.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/advanced_search_filters.h"
#include "app/services/cancellation.h"
#include "app/services/state.h"

namespace app::desktop {

// The saved keyboard that is the selected one, or none (demo mode, or not saved).
std::shared_ptr<model::MyKeyboardItem> selectedSavedKeyboard(
    const std::optional<model::SelectedInstrument>& selected,
    const std::vector<std::shared_ptr<model::MyKeyboardItem>>& saved);

class DesktopInterestsPanel : public QWidget {
public:
    using OnInterest = std::function<void(std::string value, services::SearchAttribute kind)>;

    DesktopInterestsPanel(services::ProviderContainer& container, OnInterest onInterest,
                          QWidget* parent = nullptr);
    ~DesktopInterestsPanel() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QWidget* keyboardArea();
    QWidget* interestGrid(services::SearchAttribute kind, const char* name);

    services::ProviderContainer& container_;
    OnInterest onInterest_;
    QWidget* content_ = nullptr;
    std::vector<services::Subscription> watches_;
    services::CancellationToken gone_;
};

}  // namespace app::desktop
