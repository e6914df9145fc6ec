#pragma once

// The frame of every right-hand detail panel: a header with a tab bar and an optional title,
// and below it the view of the chosen tab. Its fields are fixed at construction; the tab choice
// is the panel's own and starts at the first tab.

#include <QAbstractButton>
#include <QStackedWidget>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/detail_tab.h"
#include "app/services/state.h"

namespace app::desktop {

// What a detail panel shows. Its owner builds a new panel only when this changes: the card
// follows its catalogue entry by itself, and a new panel would lose the reader's place.
struct DetailPanelKey {
    model::ContentType type = model::ContentType::pack;
    std::string id;
    std::string name;
    bool visible = false;
    bool inCatalogue = true;
    bool operator==(const DetailPanelKey&) const = default;
};

class DesktopDetailWidget : public QWidget {
public:
    // One view per tab, in the same order; the panel takes ownership of the views. Choosing
    // another tab stops the container's preview player.
    DesktopDetailWidget(services::ProviderContainer& container, std::optional<QString> panelTitle,
                        double panelHeight, std::vector<DesktopDetailTab> tabs,
                        std::vector<QWidget*> tabViews, QWidget* parent = nullptr);

    const std::optional<QString>& panelTitle() const { return panelTitle_; }
    double panelHeight() const { return panelHeight_; }
    // A new room for the panel (the window resized): the same panel, its views and their state
    // kept, at the new height.
    void setPanelHeight(double panelHeight);
    const std::vector<DesktopDetailTab>& tabs() const { return tabs_; }
    int headerHeight() const { return detailHeaderHeight(panelTitle_.has_value()); }

    int currentIndex() const { return body_->currentIndex(); }
    QWidget* currentView() const { return body_->currentWidget(); }
    QWidget* view(int index) const { return body_->widget(index); }
    void chooseTab(int index);

private:
    services::ProviderContainer& container_;
    std::optional<QString> panelTitle_;
    double panelHeight_;
    std::vector<DesktopDetailTab> tabs_;
    std::vector<QAbstractButton*> tabButtons_;
    QStackedWidget* body_;
};

}  // namespace app::desktop
