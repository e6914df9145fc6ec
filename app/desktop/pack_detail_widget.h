#pragma once

// The pack panel that the content pages slide in over themselves: a title bar with BACK and the
// pack's name, and three columns - the pack's info card, its items by type, and the card of
// the item picked among them. While a panel exists the shell notifies its page listeners also
// when the page already shown is chosen again, so that choosing it closes the pack.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/model/content_type.h"
#include "app/model/pack_records.h"
#include "app/services/state.h"
#include "app/widgets/pack_detail_list.h"

namespace app::desktop {

class DesktopDetailWidget;

// The title bar is this high; the columns take the rest.
inline constexpr int kPackTitleBarHeight = 50;

class DesktopPackDetailWidget : public QWidget {
public:
    // `topOffset`: the height the host keeps above the panel (the panel is the window's height
    // less it). `onBack` is the host's BACK: it stops the preview and removes the panel.
    DesktopPackDetailWidget(services::ProviderContainer& container,
                            model::PackDetailMetaData packDetail, std::vector<model::PackItem> items,
                            int topOffset, std::function<void()> onBack, QWidget* host);
    ~DesktopPackDetailWidget() override;

    const model::PackDetailMetaData& packDetail() const { return packDetail_; }
    const std::vector<model::PackItem>& items() const { return items_; }
    int topOffset() const { return topOffset_; }
    // The panel's height: the window's height less the top offset.
    int panelHeight() const { return panelHeight_; }

    // The pack's items by type, as the second column lists them.
    const widgets::DividedItems& packItems() const { return packItems_; }
    // Picks an item of the second column: its card shows in the third, which is empty before.
    void selectItem(model::ContentType type, const widgets::DetailListItem& item);

private:
    QWidget* titleBar();
    void showSelectedDetail();

    services::ProviderContainer& container_;
    model::PackDetailMetaData packDetail_;
    std::vector<model::PackItem> items_;
    int topOffset_;
    int panelHeight_;
    std::function<void()> onBack_;
    widgets::DividedItems packItems_;
    QWidget* thirdColumn_ = nullptr;
    struct Selected {
        model::ContentType type;
        widgets::DetailListItem item;
    };
    std::optional<Selected> selectedItem_;
};

}  // namespace app::desktop
