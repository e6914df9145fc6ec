#pragma once

// The user drive page ("expansionDrive" in the shell's stack, USER DRIVE): at the left, four
// tabs of what is installed in the connected keyboard, each an expansion drive view; at the
// right, the memory panel: how much wave memory is used, how much a clean-up would keep, and
// CLEAN UP (or, without a keyboard, the connect picture). Each time the page is entered the
// clean-up estimate is read again under the progress overlay. BACK returns to the page the
// user came from; leaving the page turns the keyboard's MSD mode off (SelectedMenuNotifier).
// What the page does lives in DriveViewModel; the widget shows it.

#include <QBoxLayout>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/desktop/favorites_page.h"
#include "app/services/install_road.h"
#include "app/services/task.h"
#include "app/widgets/app_menu.h"
#include "app/widgets/drive_view.h"
#include "app/widgets/memory_bar.h"


namespace app::desktop {

// The memory panel's figures in megabytes (bytes / 1024 / 1024, unrounded): total and used are
// 0 without a total; freed is what a clean-up frees (never below 0) and shownAfter what it
// keeps as the text shows it (never above used).
struct DriveMemory {
    double totalMB = 0;
    double usedMB = 0;
    double afterMB = 0;
    double freedMB = 0;
    double shownAfterMB = 0;
    bool operator==(const DriveMemory&) const = default;
};
DriveMemory driveMemory(std::int64_t usedBytes, std::int64_t totalBytes, double afterBytes);
// "600 → 400 / 1024 MB": used, kept and total, each rounded down.
QString driveMemoryText(const DriveMemory& memory);

class DriveViewModel {
public:
    // What the model asks of the screen; a missing seam does nothing (a missing confirmation
    // answers no, a missing overlay runs the work bare).
    struct Ui {
        using Work = std::function<services::Task<>()>;
        std::function<services::Task<>(Work)> underProgress;
        std::function<services::Task<bool>()> confirmCleanUp;
        // The page the clean-up road shows its pop-ups over.
        std::function<std::shared_ptr<services::RoadPage>()> roadPage;
        // The page was entered, before the estimate starts.
        std::function<void()> entered;
    };

    DriveViewModel(services::ProviderContainer& container, Ui ui);

    int tab() const { return tab_; }
    // Only the shown tab changes: no preview stop, no panel change.
    void chooseTab(int index) { tab_ = index >= 0 && index < 4 ? index : 0; }
    void renewTabs() { tab_ = 0; }

    // The figures from app state now.
    DriveMemory memory() const;
    bool connected() const;

    // CLEAN UP: asks, and on OK starts the clean-up road without waiting for it.
    services::Task<> cleanUp();
    // The clean-up started last (an empty task before the first).
    const services::Task<>& cleanUpRun() const { return cleanUpRun_; }
    // The estimate started at the last entry.
    const services::Task<>& estimate() const { return estimate_; }
    // The page was entered (the desktop's page becoming the shown one, the compact page after
    // its first paint): a new estimate of what a clean-up keeps, under the progress overlay.
    void enter();
    // BACK on the desktop: to the page shown before this one.
    void back();

private:
    services::ProviderContainer& container_;
    std::shared_ptr<Ui> ui_;  // shared with the runs, which may outlive the model
    int tab_ = 0;
    services::Task<> cleanUpRun_;
    services::Task<> estimate_;
};

// The seams over a page widget: the common progress overlay, the CLEAN UP confirmation ("CLEAN UP"
// on red) and the page as the clean-up road's page, whose alert about the keyboard closes by
// itself once `container`'s keyboard is connected again; none of them acts once the page has gone.
DriveViewModel::Ui pageDriveUi(QWidget* page, services::ProviderContainer& container);

class DesktopExpansionDrivePage : public TabbedPage {
public:
    explicit DesktopExpansionDrivePage(services::ProviderContainer& container,
                                       QWidget* parent = nullptr);
    ~DesktopExpansionDrivePage() override;

    DriveViewModel& viewModel() { return *model_; }
    PageTabBar* tabBar() const { return tabBar_; }
    // The view of the shown tab; none until the page is first entered.
    widgets::ExpansionDrive* driveView() const { return view_; }
    widgets::ExpansionMemoryBar* memoryBar() const { return bar_; }
    QString memoryText() const;
    QAbstractButton* cleanUpButton() const { return cleanUp_; }
    QAbstractButton* connectButton() const { return connect_; }
    QAbstractButton* backButton() const { return back_; }
    // The last CLEAN UP press.
    const services::Task<>& lastCleanUp() const { return lastCleanUp_; }

    // Opens the keyboard connection dialog over a page (the ordinary dialog unless replaced).
    void setConnectKeyboard(std::function<void(QWidget*)> connect) { connectKeyboard_ = std::move(connect); }

private:
    void showTab();
    void showMemory();
    void renewTabs() override;
    void labelBar();

    services::ProviderContainer& container_;
    std::unique_ptr<DriveViewModel> model_;
    QBoxLayout* barRow_ = nullptr;
    PageTabBar* tabBar_ = nullptr;
    QWidget* viewHolder_ = nullptr;
    QPointer<widgets::ExpansionDrive> view_;
    widgets::ExpansionMemoryBar* bar_ = nullptr;
    widgets::PaletteText* text_ = nullptr;
    QAbstractButton* cleanUp_ = nullptr;
    QAbstractButton* connect_ = nullptr;
    QAbstractButton* back_ = nullptr;
    widgets::PaletteText* title_ = nullptr;
    services::Task<> lastCleanUp_;
    std::function<void(QWidget*)> connectKeyboard_;
    bool shown_ = false;
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::desktop
