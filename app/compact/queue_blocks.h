#pragma once

// The two blocks of the compact install queue page's app bar. The memory block shows, while a
// keyboard is connected, how much of its drive the installed waves take and how much the queue
// would add, with USER DRIVE beside the figures; without one it is empty and takes no height.
// The install block offers what can be done with the queue: CONNECT YOUR KEYBOARD without a
// connected keyboard, INSTALL ALL while the queue fits, the inert DATA LIMIT EXCEEDED when it
// does not. Both follow the connected keyboard, the installed wave size and the four catalogue
// lists themselves, and lay themselves out again in the units of their window when its size
// changes. Each spans the width it is given, its content 16 units in from the sides.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/desktop/install_area.h"
#include "app/desktop/main_page.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "app/widgets/install_name_popup.h"

class QAbstractButton;

namespace app::widgets {
class DriveInfoMemoryBar;
class PaletteText;
}  // namespace app::widgets

namespace app::compact {

// Design units of both blocks.
inline constexpr double kQueueBlockInset = 16;

// "compact.queue.memory": the memory bar with the queue ("compact.queue.memoryBar" on its
// track), USER DRIVE ("compact.queue.userDrive") under it at the left, and at the right the
// figures: used ("compact.queue.usedMB"), the arrow ("compact.queue.arrow"), and after the
// install over the capacity ("compact.queue.totalMB", " 1 / 2018MB").
class QueueMemoryBlock : public QWidget {
public:
    static constexpr double kHeight = 44;
    static constexpr double kArrowOpacity = 0.7;

    explicit QueueMemoryBlock(services::ProviderContainer& container, QWidget* parent = nullptr);

    // The whole megabytes shown; none while no keyboard is connected.
    const std::optional<desktop::WholeDriveFigures>& figures() const { return figures_; }
    QSize sizeHint() const override;

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    QRect trackRect() const;

    services::ProviderContainer& container_;
    std::optional<desktop::WholeDriveFigures> figures_;
    QPointer<widgets::DriveInfoMemoryBar> bar_;
    QAbstractButton* userDrive_;
    widgets::PaletteText* used_;
    QWidget* arrow_;
    widgets::PaletteText* total_;
    std::vector<services::Subscription> watches_;
};

// "compact.queue.installBlock": one of "compact.queue.connect" (opens the connection sheet, 515
// units high, which a tap outside keeps), "compact.queue.installAll" (asks for the install name
// and hands the queue to a new installer without waiting) and "compact.queue.dataLimit" (no
// action), at the block's right end.
class QueueInstallBlock : public QWidget {
public:
    static constexpr double kHeight = 44;
    static constexpr double kConnectionSheetHeight = 515;

    explicit QueueInstallBlock(services::ProviderContainer& container, QWidget* parent = nullptr);

    desktop::InstallAreaState state() const { return state_; }
    // The control shown now.
    QWidget* control() const;
    // The last INSTALL ALL's hand-over, for whoever waits for it.
    const std::optional<services::Task<>>& lastInstallAll() const { return lastInstallAll_; }
    // The clock of the install name's default; tests give their own.
    void setClock(widgets::LocalClock clock) { clock_ = std::move(clock); }
    QSize sizeHint() const override;

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();

    services::ProviderContainer& container_;
    widgets::LocalClock clock_ = widgets::systemLocalTime;
    desktop::InstallAreaState state_ = desktop::InstallAreaState::connectKeyboard;
    // One control per state, in the order of InstallAreaState.
    std::vector<QAbstractButton*> controls_;
    std::optional<services::Task<>> lastInstallAll_;
    std::vector<services::Subscription> watches_;
};

}  // namespace app::compact
