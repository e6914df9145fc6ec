#pragma once

// The keyboard connection dialog: a 390 x 492 modal frame with a page stack of its own. Its
// first page offers BY USB and BY Wi-Fi (and, in the first-launch variant, SKIP SETUP); the USB
// road probes the USB MIDI devices, the Wi-Fi road the network services, and CONNECT connects
// the chosen keyboard. The pages' logic is in connection_dialog_model.h.
//
// Object names: the frame "connection", its pages "connection.<page>" (first, usb, usbSelect,
// connected, client, clientSelect, wifiConnecting, demoAlert), controls
// "connection.<control>" (byUsb, byWiFi, skipSetup, back, close, next, connect, done, ok,
// connectMyKeyboard) and the list rows "connection.row.<n>".

#include <QWidget>
#include <functional>

#include "app/services/connecting_service.h"
#include "app/services/state.h"
#include "app/widgets/dialog_layer.h"

class QStackedWidget;

namespace app::desktop {

enum class ConnectionVariant {
    ordinary,     // from the main window's pages: a click outside closes it
    firstLaunch,  // from the first-launch wizard and the demo switch: SKIP SETUP, no close at first
};

struct ConnectionDialogOptions {
    // OK in the demo-mode alert: shows the first-launch categories-of-interest step above the
    // dialog, which stays open beneath it. Nothing when not given.
    std::function<void(QWidget* context)> showInterests;
    // The connecting service the pages probe and connect through; the process's by default.
    services::ConnectingService* service = nullptr;
};

// Opens the dialog of that variant over the window of `context`, at its first page. The ordinary
// dialog closes itself when a keyboard connects while it offers the ways to connect (its first,
// USB and Wi-Fi pages).
widgets::DialogHandle openConnectionDialog(QWidget* context, services::ProviderContainer& container,
                                           ConnectionVariant variant,
                                           ConnectionDialogOptions options = {});

// The ordinary dialog as an action on a context, for the owners of CONNECT YOUR KEYBOARD buttons
// (CardOptions::connectKeyboard, the install-queue page). The container must outlive the action.
std::function<void(QWidget* context)> connectKeyboardAction(services::ProviderContainer& container);

// The dialog's frame: the page stack inside the rounded, clipped 390 x 492 shape.
class ConnectionDialog : public QWidget {
public:
    static constexpr int kWidth = 390;
    static constexpr int kHeight = 492;

    ConnectionDialog(services::ProviderContainer& container, ConnectionVariant variant,
                     ConnectionDialogOptions options, QWidget* parent = nullptr);

    ConnectionVariant variant() const { return variant_; }
    services::ProviderContainer& container() const { return container_; }
    services::ConnectingService& service() const;
    const ConnectionDialogOptions& options() const { return options_; }

    void setHandle(widgets::DialogHandle handle) { handle_ = std::move(handle); }
    // The page stack's moves: a new page on top, back by one, back to the first page.
    void push(QWidget* page);
    void pop();
    void popToFirst();
    // Closes the whole dialog.
    void close();

    QWidget* currentPage() const;
    int depth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    services::ProviderContainer& container_;
    ConnectionVariant variant_;
    ConnectionDialogOptions options_;
    widgets::DialogHandle handle_;
    QStackedWidget* stack_;
    services::Subscription connected_;
};

}  // namespace app::desktop
