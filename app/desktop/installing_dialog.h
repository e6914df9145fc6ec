#pragma once

// The desktop installing dialog: a warning not to touch the keyboard, the phase title, a bar and
// CANCEL, shown while an install or a defragmentation runs. Its state and reactions are
// services::InstallingDialogState; this file draws them and gives showInstallProgress a view on
// the calling page.
//
//     co_await desktop::showInstallProgress(page, container, token, job);
//
// opens the dialog (layer "dialog.installing"), runs the job and closes the dialog, or the
// spinner (layer "dialog.installingSpinner") that replaced it once the transfer reached 1.0.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/services/install_progress.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/popups.h"

namespace app::desktop {

// A plain bar 752 x 8: the track and the value from the left.
class InstallingBar : public QWidget {
public:
    explicit InstallingBar(QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    QSize sizeHint() const override { return {752, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0.0;
};

// The card both layouts' installing dialogs draw on: the dialog's state, CANCEL pressed once,
// and the file counters and progress reports that move it. `cancelSend` asks the native side to
// stop the transfer; `onTransferred` runs once when a report reaches 1.0 (the view replaces the
// dialog by the spinner). A layout lays its card out, calls follow() and draws the state in draw().
class InstallingDialogCard : public widgets::ModalCard {
public:
    const services::InstallingDialogState& state() const { return state_; }

protected:
    InstallingDialogCard(int width, int height, services::ProviderContainer& container,
                         services::CancellationToken cancelToken, std::function<void()> cancelSend,
                         std::function<void()> onTransferred, QWidget* parent);

    // Connects CANCEL and starts following the counters and reports; once the card's widgets stand.
    void follow(QAbstractButton* cancel);
    // Draws the state: the phase, the bar's value, whether CANCEL can be pressed.
    virtual void draw(bool downloading, double barValue, bool cancelEnabled) = 0;

private:
    void refresh();

    services::ProviderContainer& container_;
    services::InstallingDialogState state_;
    std::function<void()> onTransferred_;
    services::Subscription progress_, current_, total_;
};

// The desktop card, 800 x 232, narrower in a window that is not wide enough for it.
class DesktopInstallingDialog : public InstallingDialogCard {
public:
    DesktopInstallingDialog(services::ProviderContainer& container, services::CancellationToken cancelToken,
                            std::function<void()> cancelSend, std::function<void()> onTransferred,
                            QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void draw(bool downloading, double barValue, bool cancelEnabled) override;
    void fitTo(int windowWidth);

    QWidget* alert_;
    widgets::ParagraphText* title_;
    InstallingBar* bar_;
    widgets::CardButton* cancel_;
};

// The dialog on the calling page's window.
class DesktopInstallProgressView : public services::InstallProgressView {
public:
    // Over the window of `context`: the spinner comes also when the page has gone meanwhile.
    explicit DesktopInstallProgressView(QWidget* context) : window_(context ? context->window() : nullptr) {}

    void open(services::ProviderContainer& container, services::CancellationToken token) override;
    // A report of 1.0 that comes after the close (the closed dialog still listens until it is
    // deleted) replaces nothing.
    void close() override {
        alive_.reset();
        top_.close();
    }

private:
    void replaceBySpinner();

    QPointer<QWidget> window_;
    widgets::DialogHandle top_;
    // Expires with the view or its close: a report of 1.0 after the job's end replaces nothing.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// services::showInstallProgress with the desktop dialog over `context`.
services::Task<> showInstallProgress(QWidget* context, services::ProviderContainer& container,
                                     services::CancellationToken token, std::function<services::Task<>()> job);

}  // namespace app::desktop
