#pragma once

// The compact connection sheet: a bottom sheet with a page stack of its own whose pages connect a
// keyboard by USB or by Wi-Fi. The pages are views over the desktop dialog's view models
// (desktop::ConnectionSelectModel, desktop::WifiConnectingPhases); what they achieve reaches the
// App only through the connected and selected keyboard and the user's keyboards.
//
// Two looks: the menu look follows the palette and has a close control on every page and a scroll
// bar on the lists; the first-launch look is fixed dark, without close or scroll bar, and its USB
// confirmation shows the installed picture with CONNECTED. Its entry page adds SKIP SETUP, the way
// into demo mode through the demo-mode notice, and only its connecting page has a close control.
//
// Object names: the first page "compact.connectionSheet", the later ones
// "compact.connection.<page>" (usb, usbSelect, connected, client, clientSelect, wifiConnecting);
// their controls "compact.connection.<control>" (back, close, byUsb, byWiFi, next, connect, done,
// list, row.<n>, picture, caption, complete, animation.<phase>, skipSetup, ok, connectMyKeyboard);
// the notice is "compact.connection.demoNotice".

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/compact/screens.h"
#include "app/desktop/connection_dialog_model.h"
#include "app/l10n/l10n.h"
#include "app/services/state.h"
#include "app/services/task.h"

class QScrollArea;

namespace app::desktop {
class PhaseAnimation;
}

namespace app::compact {

class Units;

enum class ConnectionLook { menu, firstLaunch };

// The screen argument that names the look ("menu", the default, or "firstLaunch").
inline constexpr const char* kConnectionLookArg = "look";
QString connectionLookName(ConnectionLook look);
ConnectionLook connectionLookOf(const ScreenArgs& args);

// The sheet's fill in that look.
QColor connectionSheetColor(ConnectionLook look);

// The design sizes every page of the sheet shares.
struct ConnectionFrame {
    static constexpr double kHandleStrip = 24;
    static constexpr double kHandleTop = 5;
    static constexpr double kHandleWidth = 36;
    static constexpr double kHandleHeight = 5;
    static constexpr double kHeader = 38;
    static constexpr double kHeaderRightInset = 14;
    static constexpr double kIcon = 32;
    static constexpr double kBody = 300;
    static constexpr double kButtonArea = 120;
    static constexpr double kInset = 32;
    static constexpr double kButton = 56;
};

// The strip that ends a page: 120 high, its button (56 high, rounded by 8) 32 in; a tap anywhere
// in the strip is a tap on the button. Its opacity is the button's (inactive ones at 20 or 30 %).
class ConnectionStripButton : public QAbstractButton {
public:
    ConnectionStripButton(ConnectionLook look, l10n::Key label, QWidget* parent = nullptr);
    void setLabel(l10n::Key label);
    QString label() const;
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    // No fill, a border of white at 24 %, the label in the text colour.
    void setOutlined(bool outlined);
    bool outlined() const { return outlined_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ConnectionLook look_;
    l10n::Key label_;
    double opacity_ = 1.0;
    bool outlined_ = false;
};

// The frame of every page: the grab handle, the header (back, the title at half opacity, close in
// the menu look), a divider, then what the page puts below.
class ConnectionPage : public QWidget {
public:
    // The menu look has a close control on every page, the first-launch look only where asked.
    ConnectionPage(services::ProviderContainer& container, ConnectionLook look, const QString& name,
                   l10n::Key title, bool back, bool firstLaunchClose = false);

    ConnectionLook look() const { return look_; }
    services::ProviderContainer& container() const { return container_; }
    QAbstractButton* backButton() const { return back_; }
    QAbstractButton* closeButton() const { return close_; }

protected:
    // The body (300 high under the header) and, when the page has one, its button strip.
    QRect bodyRect(const Units& units) const;
    ConnectionStripButton* addStrip(l10n::Key label);
    // Lays out what the page holds in its body.
    virtual void layoutBody(const Units& units, const QRect& body);
    // Paints what the page draws in its body (texts, pictures).
    virtual void paintBody(QPainter& painter, const Units& units, const QRect& body);

    // The next page, on the sheet's own stack.
    void push(QWidget* page);
    // The whole sheet closes, through its own handle: whatever stands above it stays.
    void closeSheet();

    QColor textColor() const;
    bool dark() const;
    // Still a page of an open sheet: not popped, and its sheet not closed. A removed page is
    // deleted later, so an answer or a wait may come in between.
    bool onOpenSheet() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    services::ProviderContainer& container_;
    ConnectionLook look_;
    l10n::Key title_;
    QAbstractButton* back_ = nullptr;
    QAbstractButton* close_ = nullptr;
    ConnectionStripButton* strip_ = nullptr;
};

// The first page: CONNECT YOUR KEYBOARD, BY USB and BY Wi-Fi; in the first-launch look SKIP
// SETUP under them, which logs the demo-mode choice and shows the demo-mode notice.
class ConnectionEntryPage : public ConnectionPage {
public:
    ConnectionEntryPage(services::ProviderContainer& container, ConnectionLook look);

    // SKIP SETUP, nullptr in the menu look.
    QAbstractButton* skipSetup() const { return skip_; }

protected:
    void layoutBody(const Units& units, const QRect& body) override;

private:
    ConnectionStripButton* usb_;
    ConnectionStripButton* wifi_;
    ConnectionStripButton* skip_ = nullptr;
    services::Subscription connected_;  // in the menu look: closes the sheet when a keyboard connects
};

// What demo mode means, in the first-launch sheet: back and CONNECT MY KEYBOARD return to the
// entry page; OK leads on to the categories step on the root stack, above the sheet, and leaves
// the selection as it is (demo mode is no keyboard selected).
class ConnectionDemoNoticePage : public ConnectionPage {
public:
    explicit ConnectionDemoNoticePage(services::ProviderContainer& container);

    // The message as it shows: upper case, each line separator a line break.
    QString message() const;

protected:
    void layoutBody(const Units& units, const QRect& body) override;
    void paintBody(QPainter& painter, const Units& units, const QRect& body) override;

private:
    QRect messageRect(const Units& units, const QRect& body) const;

    ConnectionStripButton* ok_;
    ConnectionStripButton* connectMyKeyboard_;
};

// The USB picture page: how to attach the keyboard, and NEXT to its list.
class ConnectionUsbPage : public ConnectionPage {
public:
    ConnectionUsbPage(services::ProviderContainer& container, ConnectionLook look);

protected:
    void paintBody(QPainter& painter, const Units& units, const QRect& body) override;
};

// The Wi-Fi hint page: the access-point advice, and NEXT to the network list.
class ConnectionClientPage : public ConnectionPage {
public:
    ConnectionClientPage(services::ProviderContainer& container, ConnectionLook look);

protected:
    void paintBody(QPainter& painter, const Units& units, const QRect& body) override;
};

// The keyboard list of either road. It probes once, after its first paint. CONNECT is inert
// while no row is chosen and while its connection is pending. USB: the confirmation comes only
// when the keyboard has reported itself in time, the coded alert otherwise (the list stays).
// Wi-Fi: the connecting page follows at once and waits for the answer itself.
class ConnectionSelectPage : public ConnectionPage {
public:
    ConnectionSelectPage(services::ProviderContainer& container, ConnectionLook look,
                         desktop::ConnectionRoad road);

    const std::shared_ptr<desktop::ConnectionSelectModel>& model() const { return model_; }
    bool pending() const { return pending_; }
    QScrollArea* list() const { return scroll_; }
    // What the page says where the list is empty for a reason: the Wi-Fi discovery is not
    // running. Empty otherwise.
    QString notice() const;

protected:
    void layoutBody(const Units& units, const QRect& body) override;
    void paintBody(QPainter& painter, const Units& units, const QRect& body) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void pressConnect();
    void answered(bool connected);
    void layoutRows();
    void styleThumb();

    desktop::ConnectionRoad road_;
    std::shared_ptr<desktop::ConnectionSelectModel> model_;
    QScrollArea* scroll_;
    QWidget* rows_;
    // "compact.connection.prompt" above the rows.
    QWidget* prompt_;
    ConnectionStripButton* connect_;
    bool probed_ = false;
    bool pending_ = false;
    QColor thumb_;
    int thumbWidth_ = 0;
};

// The USB road's last page: the completion picture (menu) or the installed picture with
// CONNECTED (first launch), and DONE, which closes the sheet.
class ConnectionUsbConnectedPage : public ConnectionPage {
public:
    ConnectionUsbConnectedPage(services::ProviderContainer& container, ConnectionLook look);

protected:
    void paintBody(QPainter& painter, const Units& units, const QRect& body) override;
};

// The Wi-Fi road's last page: the three timed animations, then the completion picture; DONE
// closes the sheet once the phases are over and the keyboard has reported itself, and the coded
// alert shows instead when it did not in time.
class ConnectionConnectingPage : public ConnectionPage {
public:
    using Phase = desktop::WifiConnectingPhases::Phase;
    ConnectionConnectingPage(services::ProviderContainer& container, ConnectionLook look,
                             services::Task<bool> connecting);
    ~ConnectionConnectingPage() override;

    const std::shared_ptr<desktop::WifiConnectingPhases>& phases() const { return phases_; }
    // The animation on view, nullptr in the complete phase.
    desktop::PhaseAnimation* animation() const;

protected:
    void layoutBody(const Units& units, const QRect& body) override;
    void paintBody(QPainter& painter, const Units& units, const QRect& body) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void answered(bool connected);

    std::shared_ptr<desktop::WifiConnectingPhases> phases_;
    QWidget* area_;
    QPointer<desktop::PhaseAnimation> animation_;
    std::optional<Phase> built_;
    ConnectionStripButton* done_;
    std::optional<bool> connected_;
    bool alerted_ = false;
};

// The coded alert that the chosen keyboard did not report itself in time.
void showKeyboardNotConnectedAlert(QWidget* context);

}  // namespace app::compact
