#pragma once

// The compact lists' content bars: the selected item's name (a tap opens its details) and, while
// a keyboard is selected, its favourite, install-queue and install-or-delete buttons. A bar is a
// view over the information cards' model (widgets::ContentCardModel): the toggles, the install-now
// road and the delete road are the cards', with the bars' own analytics events. It follows the
// catalogue entry and the selected and connected keyboards by itself.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/compact/connection_sheet.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "app/widgets/content_card_model.h"
#include "app/widgets/dialog_layer.h"

class QAbstractButton;

namespace app::compact {

// The bars' analytics events.
inline constexpr widgets::CardEvents kContentsBarEvents{"setFavContentsBar",
                                                        "runInstallNowContentsBar", false};

// The install button's glyphs (DrovikAppIcons) and the red of an installed item.
inline constexpr char32_t kBarInstallGlyph = 0xE812;
inline constexpr char32_t kBarDeleteGlyph = 0xE829;
inline constexpr QRgb kBarDeleteRed = 0xFFFF4949;

class ContentsBarWidget : public QWidget {
public:
    enum class Shape {
        // Over a pack's item list: the list's width share, top corners rounded, no bottom edge.
        packList,
        // Over the result, favourite, history and install-queue lists: 374 wide; the 89-high box
        // sits 30 lower, so its foot lies below the bar's edge.
        mainList,
    };
    // A tap on the name, with the item's type, id and name.
    using NameTap = std::function<void(model::ContentType type, const std::string& id,
                                       const std::string& name)>;

    ContentsBarWidget(services::ProviderContainer& container, model::ContentType type,
                      std::string id, std::string name, NameTap onNameTap,
                      Shape shape = Shape::packList, QWidget* parent = nullptr);
    ~ContentsBarWidget() override;

    widgets::ContentCardModel& model() { return model_; }
    // The item is not in its catalogue list: the bar takes no space.
    bool isEmpty() const { return !model_.entry(); }
    // The last delete's road, for whoever waits for it.
    const std::optional<services::Task<widgets::DeleteOutcome>>& lastDelete() const {
        return lastDelete_;
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Button;
    void rebuild();
    void place();
    void onInstall();
    // The box the bar draws, in its own coordinates.
    QRectF box() const;

    widgets::ContentCardModel model_;
    model::ContentType type_;
    std::string name_;
    NameTap onNameTap_;
    Shape shape_;
    QAbstractButton* nameButton_;
    std::vector<Button*> buttons_;  // favourite, queue, install
    std::optional<services::Task<widgets::DeleteOutcome>> lastDelete_;
    services::Subscriptions subscriptions_;
};

// The bar of the result, favourite, history and install-queue lists for one of their items.
ContentsBarWidget* mainListContentsBar(
    services::ProviderContainer& container, model::ContentType type,
    const services::ContentsData& item,
    std::function<void(const services::ContentsData&)> onNameTap);

// The delete of an item from its bar: confirm ("DELETE" on red), delete its installed paths in
// turn up to the first failure, then the HOME-screen alert for 23, the coded error alert for any
// code but 0 and 40, and the reload of the kind's installed list and the wave size (not after 23).
services::Task<widgets::DeleteOutcome> showDeleteContentPopup(
    QWidget* context, services::ProviderContainer& container, model::ContentType type,
    std::string name, std::vector<std::string> installedPaths);

// The compact connection sheet ("dialog.connection", `Screen::connectionSheet`) that a tap outside
// keeps open: 495 units high from a content bar, `height` units where an opener asks for another
// (515 on the home and install-queue pages); in the menu look unless the opener names the
// first-launch one.
inline constexpr double kConnectionSheetHeight = 495;
widgets::DialogHandle showConnectionSheet(QWidget* context, services::ProviderContainer& container,
                                          double height = kConnectionSheetHeight,
                                          ConnectionLook look = ConnectionLook::menu);

}  // namespace app::compact
