#pragma once

// The my-keyboards page of the main page's stack: the user's keyboards as a grid of tiles, three
// to a row (fewer where the window is too narrow for three tiles). A tap on a tile asks to switch to that keyboard; EDIT turns the tiles into name
// fields with delete buttons; ADD KEYBOARD opens the connection dialog.
//
// Object names: "desktopPage.myKeyboard" (the page), "myKeyboards.addKeyboard",
// "myKeyboards.edit", "myKeyboards.back", "myKeyboards.grid"; each tile is "keyboardView" in a
// cell named "myKeyboards.tile.<n>".

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/services/connecting_service.h"
#include "app/services/keyboard_selection.h"
#include "app/services/state.h"
#include "app/services/task.h"

class QGridLayout;

namespace app::desktop {

// A tap on a keyboard tile: asks over `context` to switch to that keyboard; on OK the keyboard
// picked wins over one kept from before demo mode, is saved as the selection and the automatic
// connection starts, not awaited. Completes with whether the switch was confirmed.
services::Task<bool> switchToKeyboard(QWidget* context, services::ProviderContainer& container,
                                      services::ConnectingService& service, model::Instruments instrument,
                                      std::string serialNumber);

// How a tile's delete button asks: the desktop adds DO YOU WANT TO DELETE THIS KEYBOARD ? under
// DELETE KEYBOARD, the compact layout asks with the title alone.
enum class DeleteQuestion { titleAndAlert, titleOnly };

// A tile's delete button: asks over `context` and on DELETE takes that entry out of the saved
// keyboards. Completes with whether it was removed; nothing is asked once `context` has gone.
services::Task<bool> removeKeyboard(QWidget* context, services::ProviderContainer& container,
                                    model::Instruments instrument, std::string serialNumber,
                                    DeleteQuestion question = DeleteQuestion::titleAndAlert);

// One of my keyboards as both my-keyboards pages show it: framed while it is the connected
// keyboard itself, marked while selected. A tap asks to switch to it (not in edit mode), its
// delete button asks to remove it, its name field saves a rename when it loses the focus and
// Enter ends edit mode (`leaveEditMode`). The task of each switch or removal goes to `started`.
enum class KeyboardTileAction { switching, removing };
QWidget* makeKeyboardTile(QWidget* context, services::ProviderContainer& container,
                          services::ConnectingService& service, const services::MyKeyboardEntry& entry,
                          bool editMode, std::function<void()> leaveEditMode,
                          std::function<void(KeyboardTileAction, services::Task<bool>)> started,
                          DeleteQuestion question = DeleteQuestion::titleAndAlert);

// What the tiles show besides their layout: edit mode, the selection, the connected keyboard and
// the entries (their names only outside edit mode, where the fields hold them). A page builds
// its tiles again only when this or its layout changes.
QString keyboardTilesState(services::ProviderContainer& container, bool editMode);

class DesktopMykeyboardsListPage : public QWidget {
public:
    static constexpr int kGridWidth = 1086;
    static constexpr int kGridHeight = 496;
    static constexpr QSize kTileSize{328, 212};  // the keyboard tile's own size

    explicit DesktopMykeyboardsListPage(services::ProviderContainer& container,
                                        services::ConnectingService& service = services::connectingService(),
                                        QWidget* parent = nullptr);

    bool editMode() const { return editMode_; }
    void setEditMode(bool editMode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct GridShape {
        int columns;
        QSize cell;
    };
    GridShape gridShape() const;
    void scheduleBuild();
    void build();
    QString signature() const;

    services::ProviderContainer& container_;
    services::ConnectingService& service_;
    bool editMode_ = false;
    bool buildPending_ = false;
    QString built_;
    QWidget* header_ = nullptr;
    QWidget* addRow_ = nullptr;
    QWidget* edit_ = nullptr;
    QWidget* back_ = nullptr;
    QWidget* cells_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::desktop
