#pragma once

// The compact user drive page (Screen::userDrive, "compact.userDrive"), reached only through
// openUserDrive: what the connected keyboard holds in its expansion drive, one tab per content
// type, under a header with the wave memory in use, what a clean-up would keep and CLEAN UP....
// The logic is the desktop drive page's view model: after the page's first paint it enters (the
// estimate under the progress overlay); CLEAN UP confirmed runs the clean-up road over the page.
// The back chevron pops the page; the page sends nothing to the keyboard when it goes.
//
// Object names: ".header", ".back", ".keyboard" (inert), ".memoryBar", ".memoryText",
// ".cleanUp", ".tabs" (tabs ".tab.<type>"), ".pages" of one ".drive.<type>" per tab, which holds
// that type's widgets::ExpansionDrive once the tab has been shown.

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "app/desktop/drive_page.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "app/widgets/drive_view.h"

class QStackedWidget;

namespace app::compact {

class IconTabRow;

class ExpansionDriveTop : public QWidget {
public:
    // 10 above the title bar's band, the band 48, the memory block 49, the tab row 48.
    static constexpr double kHeaderHeight = 155;
    static constexpr double kTabRowHeight = 48;

    explicit ExpansionDriveTop(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~ExpansionDriveTop() override;

    desktop::DriveViewModel& viewModel() { return *model_; }
    // The view of that tab, made when the tab is first shown.
    widgets::ExpansionDrive* driveView(int tab) const { return views_.at(static_cast<std::size_t>(tab)); }
    // The last CLEAN UP... tap.
    const services::Task<>& lastCleanUp() const { return lastCleanUp_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Header;
    void chooseTab(int index);
    void showTab();
    void showMemory();

    services::ProviderContainer& container_;
    std::unique_ptr<desktop::DriveViewModel> model_;
    Header* header_ = nullptr;
    IconTabRow* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<widgets::ExpansionDrive*, 4> views_{};
    bool entered_ = false;
    services::Task<> lastCleanUp_;
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::compact
