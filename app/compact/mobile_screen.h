#pragma once

// The compact shell, first form: five tab pages (home, favourites, install queue, history, menu),
// each the first page of a stack of its own, over a plain row of tabs. What a page opens on its
// tab's stack keeps the row in view; what it opens on the root stack or as a dialog covers it.

#include <QWidget>
#include <array>
#include <vector>

#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/services/state.h"

namespace app::compact {

class MobileScreen : public QWidget {
public:
    static constexpr std::array<Screen, 5> kTabs{
        Screen::home, Screen::favorites, Screen::installQueue, Screen::history, Screen::menu};
    // The row's height in design units.
    static constexpr double kTabRowHeight = 56;

    explicit MobileScreen(services::ProviderContainer& container, QWidget* parent = nullptr);

    int currentTab() const { return current_; }
    void selectTab(int index);
    PageStack* tabStack(int index) const { return stacks_.at(static_cast<std::size_t>(index)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class TabButton;

    std::vector<PageStack*> stacks_;
    std::vector<TabButton*> buttons_;
    QWidget* tabRow_;
    int current_ = 0;
};

}  // namespace app::compact
