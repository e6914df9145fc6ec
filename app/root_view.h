#pragma once

// The App's root view, the widget named "rootView" that fills the engine's view. When its
// window is first shown it gives the window its stored bounds, then creates the root state and
// the text scope of the stored language and shows the first-launch introduction or the main
// page, as the root state decides, and tells the user once when the stored settings could not
// be read or will not be kept. Each build of the root state shows its locale.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/l10n/l10n_scope.h"
#include "app/services/root_services.h"
#include "app/services/root_state.h"
#include "app/services/state.h"

namespace app {

class RootView : public QWidget {
public:
    explicit RootView(services::RootServices services, QWidget* parent = nullptr);
    ~RootView() override;

    services::ProviderContainer& container() { return *container_; }
    services::RootState& state() { return *state_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void showFirstLaunchDecision();
    void showPreferenceNotice();
    void setContent(QWidget* content);
    void showBuild();

    std::unique_ptr<services::ProviderContainer> container_;
    std::unique_ptr<services::RootState> state_;
    QPointer<QWidget> content_;
    QPointer<l10n::L10nScope> scope_;  // anchored at the window
    bool started_ = false;
};

// A window's bounds as they are stored: the top-left corner of its frame (where the window
// system places it) and the size of its content, so that restoring them puts it back exactly.
QRect windowBounds(const QWidget* window);

// Gives the window the bounds stored under "previous_window_rect" (the default bounds when
// there are none or they cannot be read), out of full-screen, maximised and minimised states,
// and its minimum size.
void restoreWindowBounds(QWidget* window);

// Stores the window's bounds under "previous_window_rect" whenever it moves or changes size,
// as long as this object lives.
class WindowBoundsRecorder : public QObject {
public:
    WindowBoundsRecorder(QWidget* window, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
};

}  // namespace app
