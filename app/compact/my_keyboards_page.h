#pragma once

// The compact my-keyboards page (Screen::myKeyboards, "compact.myKeyboards"), opened from the home
// page: the saved keyboards as tiles in one column under a two-row app bar. A tap on a tile's
// picture asks to switch to that keyboard; EDIT turns the tiles into name fields with delete
// buttons; ADD KEYBOARD opens the connection sheet. The tiles, with their switch and delete, are
// the desktop page's own (desktop::makeKeyboardTile).
//
// Object names: ".appBar" with ".back", ".title", ".addKeyboard", ".edit", ".cancel" and, while no
// keyboard is selected, "compact.demoArea"; ".list" holding a "keyboardView" in each
// ".tile.<n>".

#include <QWidget>
#include <vector>

#include "app/services/connecting_service.h"
#include "app/services/state.h"
#include "app/services/task.h"

class QScrollArea;
class QVBoxLayout;

namespace app::compact {

class MyKeyboardsPage : public QWidget {
public:
    static constexpr double kTopSpace = 10;
    static constexpr double kRowHeight = 48;
    // The bar without the DEMO strip: the space, the title row, a line, the tool row, a line.
    static constexpr double kBarHeight = kTopSpace + kRowHeight + 1 + kRowHeight + 1;
    static constexpr double kListEnds = 40;
    static constexpr double kTileGap = 24;

    explicit MyKeyboardsPage(services::ProviderContainer& container,
                             services::ConnectingService& service = services::connectingService(),
                             QWidget* parent = nullptr);
    ~MyKeyboardsPage() override;

    bool editMode() const { return editMode_; }
    void setEditMode(bool editMode);

    // The switch and the removal asked for last (empty tasks before the first), for tests.
    const services::Task<bool>& lastSwitch() const { return lastSwitch_; }
    const services::Task<bool>& lastRemove() const { return lastRemove_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void popPage();
    void scheduleBuild();
    void build();
    QString signature() const;

    services::ProviderContainer& container_;
    services::ConnectingService& service_;
    bool editMode_ = false;
    bool buildPending_ = false;
    QString built_;
    class Bar;
    Bar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* tiles_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    services::Task<bool> lastSwitch_;
    services::Task<bool> lastRemove_;
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::compact
