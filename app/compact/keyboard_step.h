#pragma once

// The first-launch keyboard step ("compact.keyboardStep", `Screen::keyboardStep`), step 1/4: the
// keyboard saved as the selected one, framed by its connection type while it is the connected
// keyboard. After its first paint it opens the first-launch connection sheet, once in its life,
// so a return from the next step does not open it again. It reads the saved keyboard again
// whenever the connected keyboard changes. NEXT leads on once a keyboard is saved, connected or
// not; with nothing saved it stands at half opacity and opens the sheet.
//
// Object names: "compact.keyboardStep.loading", ".tile" (properties `label` and `frame`: "usb",
// "wifi" or empty) and ".next"; the bar is "compact.appBar".

#include <QAbstractButton>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/model/instruments.h"
#include "app/services/connecting_service.h"
#include "app/services/state.h"
#include "app/widgets/dialog_layer.h"

namespace app::compact {

class CompactAppBar;
class Units;

// NEXT: a white panel with rounded top corners and a soft shadow over it, at its opacity.
class KeyboardStepNext : public QAbstractButton {
public:
    explicit KeyboardStepNext(QWidget* parent = nullptr);
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double opacity_ = 1.0;
};

class KeyboardStepPage : public QWidget {
public:
    explicit KeyboardStepPage(services::ProviderContainer& container,
                              services::ConnectingService& service = services::connectingService());
    ~KeyboardStepPage() override;

    // The saved keyboard as last read; none while reading or when nothing decodes.
    const std::optional<model::SelectedInstrument>& saved() const { return saved_; }
    bool loading() const { return loading_; }
    // The sheet this step opened itself, while it is open.
    const widgets::DialogHandle& sheet() const { return sheet_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void bind();
    void read();
    void showSaved(std::optional<model::SelectedInstrument> saved);
    void makeBar();
    void layoutParts();
    void pressNext();
    widgets::DialogHandle openSheet();

    services::ProviderContainer& container_;
    services::ConnectingService& service_;
    std::shared_ptr<services::ConnectingPage> connectingPage_;
    CompactAppBar* bar_ = nullptr;
    QWidget* loadingSpinner_;
    QWidget* tile_ = nullptr;
    KeyboardStepNext* next_;
    std::optional<model::SelectedInstrument> saved_;
    bool loading_ = true;
    int reads_ = 0;
    // The sheet is still to open after the first paint.
    bool sheetToOpen_ = true;
    bool sheetScheduled_ = false;
    widgets::DialogHandle sheet_;
    services::Subscription connected_;
};

}  // namespace app::compact
