#pragma once

// The my-keyboards page of the main page's stack: the user's keyboards as a grid of tiles, three
// to a row (fewer where the window is too narrow for three tiles). A tap on a tile asks to switch to that keyboard; EDIT turns the tiles into name
// fields with delete buttons; ADD KEYBOARD opens the connection dialog.
//
// Object names: "desktopPage.myKeyboard" (the page), "myKeyboards.addKeyboard",
// "myKeyboards.edit", "myKeyboards.back", "myKeyboards.grid"; each tile is "keyboardView" in a
// cell named "myKeyboards.tile.<n>".

#include <QWidget>
#include <vector>

#include "app/services/connecting_service.h"
#include "app/services/state.h"

class QGridLayout;

namespace app::desktop {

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
    void switchTo(model::Instruments instrument, std::string serialNumber);
    void remove(model::Instruments instrument, std::string serialNumber);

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
