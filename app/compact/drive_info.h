#pragma once

// The keyboard pop-up of the compact layout: a bubble under the keyboard button with the
// connected keyboard's name and model, how much of its wave memory the installed waves take, and
// USER DRIVE, which opens the user drive page. It follows the connected and selected keyboard,
// the user's keyboard list and the installed wave size while it is open; with no keyboard
// connected it shows nothing (its veil stays until a tap outside).

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/main_page.h"
#include "app/model/instruments.h"
#include "app/services/state.h"
#include "app/widgets/dialog_layer.h"

class QAbstractButton;

namespace app::widgets {
class DriveInfoMemoryBar;
class PaletteText;
}  // namespace app::widgets

namespace app::compact {

// The pop-up's name for the connected keyboard: the user's name of the first saved entry of the
// selected keyboard (model and serial number) when it has one, else the model name, also when
// no entry matches or no keyboard is selected.
QString driveInfoName(const std::optional<model::SelectedInstrument>& selected,
                      const model::ConnectedInstrument& connected,
                      const std::vector<std::shared_ptr<model::MyKeyboardItem>>& saved);

// "used/totalMB", each rounded down: "512/2048MB".
QString driveUsageText(const desktop::DriveFigures& figures);

// "compact.driveInfo": the bubble and what it shows ("compact.driveInfo.name", ".model",
// ".bar", ".usage", ".userDrive").
class InstrumentDriveInfo : public QWidget {
public:
    // The bubble's box, in design units; the widget keeps room around it for the shadow.
    static constexpr QSize kBoxSize{360, 80};
    static constexpr QMargins kShadowMargins{24, 12, 24, 36};

    explicit InstrumentDriveInfo(services::ProviderContainer& container, QWidget* parent = nullptr);

    // The figures shown; they keep their last values when the model's capacity is 0.
    const desktop::DriveFigures& figures() const { return figures_; }
    // The box (without the arrow above it) in this widget's coordinates.
    QRect boxRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    void layoutBox();

    services::ProviderContainer& container_;
    desktop::DriveFigures figures_;
    widgets::PaletteText* name_;
    widgets::PaletteText* model_;
    widgets::PaletteText* usage_;
    QWidget* track_;
    QPointer<widgets::DriveInfoMemoryBar> bar_;
    QAbstractButton* userDrive_;
    std::vector<services::Subscription> watches_;
};

// Opens the pop-up ("dialog.driveInfo") at the top right of the window of `context`, under the
// app bars' keyboard button; a tap outside the bubble closes it.
widgets::DialogHandle showInstrumentDriveInfo(QWidget* context,
                                              services::ProviderContainer& container);

}  // namespace app::compact
