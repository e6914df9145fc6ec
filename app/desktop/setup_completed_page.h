#pragma once

// The wizard's last step: what the wizard stored (the keyboard, the categories and the areas of
// interest), read again whenever the page is made, and GO TO HOME, which replaces the wizard with
// the main page. It stores nothing and logs nothing.
//
// Object names: "setupCompleted.loading", "setupCompleted.tile", "setupCompleted.modelName",
// "setupCompleted.categories", "setupCompleted.areas" (the two list boxes, whose text is their
// accessible name), "setupCompleted.back", "setupCompleted.goToHome".

#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>

#include "app/desktop/wizard.h"
#include "app/model/instruments.h"
#include "app/services/preferences.h"
#include "app/services/task.h"

namespace app::desktop {

// The keyboard stored under "selectedInstrument" as the JSON of SelectedInstrumentData; none for
// an absent or empty text and for one that does not decode so.
std::optional<model::SelectedInstrument> storedKeyboardOf(std::string_view text);

// What a list box shows: the texts in their order, upper case, joined by ", ".
QString interestsSummary(const services::StringList& list);

class DesktopFirstLaunchSetupCompleted : public WizardPage {
public:
    DesktopFirstLaunchSetupCompleted(std::function<void()> back, std::function<void()> goToHome,
                                     QWidget* parent = nullptr);

private:
    void show(const std::optional<model::SelectedInstrument>& keyboard);

    std::function<void()> back_;
    std::function<void()> goToHome_;
    QWidget* body_ = nullptr;
};

}  // namespace app::desktop
