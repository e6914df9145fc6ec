#pragma once

// The desktop shell: the top bar (bell, page buttons, drive information, DEMO MODE strip) over
// a stack of the ten pages of the App, which are created once and kept alive. Every change of
// page goes through SelectedMenuNotifier::selectedMenu.

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/pages.h"
#include "app/desktop/selected_menu.h"
#include "app/model/article_records.h"
#include "app/services/state.h"
#include "app/services/task.h"

class QLabel;
class QStackedWidget;
class QAbstractButton;

namespace app::widgets {
class DriveInfoMemoryBar;
}

namespace app::desktop {

// The size the pages that scale to the window measure against.
inline constexpr QSize kDesignSize{1280, 683};
inline constexpr int kTopBarHeight = 80;
inline constexpr int kDemoStripHeight = 20;

// 100 in demo mode (the bar and the DEMO MODE strip), 80 otherwise.
constexpr int topBarHeight(bool demoMode) {
    return demoMode ? kTopBarHeight + kDemoStripHeight : kTopBarHeight;
}
// A length of the design scaled to the window: `length` * the window's height over 683.
double scaledToWindow(double length, const QSize& window);

// The five pages with a button, in the bar's order.
inline constexpr std::array<widgets::DrovikAppMenu, 5> kMenuButtons = {
    widgets::DrovikAppMenu::home, widgets::DrovikAppMenu::favorite,
    widgets::DrovikAppMenu::installQueue, widgets::DrovikAppMenu::history,
    widgets::DrovikAppMenu::menu};

// FAVORITES, INSTALL QUEUE and HISTORY are disabled in demo mode.
bool isMenuButtonEnabled(widgets::DrovikAppMenu button, bool demoMode);
// HOME is highlighted on its own page, the keyboard list and the three recommendation pages;
// every other button on its own page; none on the user drive page.
bool isMenuButtonHighlighted(widgets::DrovikAppMenu button, widgets::DrovikAppMenu shown);

// The drive figures in megabytes, both 0 without a total.
struct DriveFigures {
    double usedMB = 0;
    double totalMB = 0;
};
DriveFigures driveFigures(std::int64_t usedBytes, std::int64_t totalBytes);
// The whole megabytes a drive text shows, each figure rounded down on its own: after the install
// is the used figure plus the queued one, not their sum rounded down (1.9 + 0.9 gives 1 and 1).
struct WholeDriveFigures {
    long long used = 0;
    long long afterInstall = 0;
    long long total = 0;
};
WholeDriveFigures wholeDriveFigures(const DriveFigures& figures, double queuedMB = 0);
// "U / T MB", or on the install queue page "U → U+Q / T MB", each figure rounded down on its
// own.
QString driveSizeText(const DriveFigures& figures, std::optional<double> queuedMB);

// The name of the connected keyboard: the user's name of the saved entry that matches the
// selected keyboard, else the model name and "-" and the connected serial number, else the
// model name alone.
QString keyboardName(const std::optional<model::SelectedInstrument>& selected,
                     const model::ConnectedInstrument& connected,
                     const std::vector<std::shared_ptr<model::MyKeyboardItem>>& saved);

// Whether any of the model's articles is unread: its `seq` in decimal is not in `read`.
bool hasUnreadArticle(const std::vector<model::ArticleTitleData>& articles,
                      const std::vector<std::string>& read);

// The unread checks of the main page. Checks overlap (one per build); only the latest one
// started may publish, so that an older check finishing last cannot show the articles of the
// previously selected keyboard.
class UnreadArticles {
public:
    // The title list; none when the server did not answer.
    using Fetch = std::function<services::Task<std::optional<std::vector<model::ArticleTitleData>>>()>;
    using ReadList = std::function<services::Task<std::vector<std::string>>()>;
    // Called with the unread flag of the latest check when it finishes.
    using Listener = std::function<void(bool unread)>;

    UnreadArticles(Fetch fetch, ReadList readList, Listener listener);
    ~UnreadArticles();
    UnreadArticles(const UnreadArticles&) = delete;
    UnreadArticles& operator=(const UnreadArticles&) = delete;

    // Starts a check for the model (none in demo mode).
    void check(std::optional<model::Instruments> model);
    // Checks again, for the model of the latest check, when that check has finished without an
    // answer from the server; does nothing otherwise.
    void checkAgainIfUnanswered();

    // The articles of the latest finished check, or none before one has finished. A check the
    // server did not answer keeps those of the last one it did (none: no articles).
    const std::optional<std::vector<model::ArticleTitleData>>& articles() const {
        return articles_;
    }
    // The articles once a check has had the server's answer; none before: a panel then says the
    // network alert's words.
    std::optional<std::vector<model::ArticleTitleData>> answeredArticles() const {
        return answered_ ? articles_ : std::nullopt;
    }
    std::uint64_t latest() const { return generation_; }

private:
    services::Task<> run(std::uint64_t generation, std::optional<model::Instruments> model);

    Fetch fetch_;
    ReadList readList_;
    Listener listener_;
    std::uint64_t generation_ = 0;
    std::optional<model::Instruments> model_;  // of the latest check
    bool unanswered_ = false;                  // the latest check ended without an answer
    bool answered_ = false;                    // a check has had the server's answer
    std::optional<std::vector<model::ArticleTitleData>> articles_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The unread checks over the content server's title list (no response: no articles) and the
// stored "already_read_articles" (unreadable: nothing read).
std::unique_ptr<UnreadArticles> makeUnreadArticles(UnreadArticles::Listener listener);

// A catalogue loaded whole tells that the server answers again: then a check it did not answer
// is made again, so that the bell gets its dot and its articles. While the subscriptions live;
// the checks must outlive them.
std::vector<services::Subscription> checkAgainWhenCataloguesLoad(services::ProviderContainer& container,
                                                                 UnreadArticles& checks);

// The bar at the top of the main page.
class DesktopTopBar : public QWidget {
public:
    DesktopTopBar(services::ProviderContainer& container, std::function<void()> onBell,
                  QWidget* parent = nullptr);

    void setUnread(bool unread);
    bool unread() const { return unread_; }
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshDrive();
    void fitDrive();
    void fitMenuButtons();

    services::ProviderContainer& container_;
    bool unread_ = false;
    QAbstractButton* bell_ = nullptr;
    QWidget* demoStrip_ = nullptr;
    std::vector<QAbstractButton*> buttons_;
    QWidget* drive_ = nullptr;
    QLabel* driveName_ = nullptr;
    QLabel* driveModel_ = nullptr;
    QLabel* driveSize_ = nullptr;
    QWidget* userDrive_ = nullptr;
    QWidget* driveTrack_ = nullptr;
    QPointer<widgets::DriveInfoMemoryBar> driveBar_;
    std::vector<services::Subscription> watches_;
};

class DesktopArticlesWidget;

// The page that fills the window once the first launch is over. Pages not built yet stand as
// placeholders in the stack.
class DesktopMainPage : public QWidget {
public:
    explicit DesktopMainPage(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopMainPage() override;

    DesktopTopBar* topBar() const { return topBar_; }
    // The stack holds each page in a scroll area of its own.
    QStackedWidget* stack() const { return stack_; }
    QWidget* shownPage() const;
    bool showArticles() const { return showArticles_; }
    UnreadArticles& unread() { return *unread_; }
    // The bell: nothing before the first check has finished; else the overlay opens or closes,
    // and the preview stops. Each opening checks again; an overlay opened before the server's
    // answer says the network alert's words and fills once the answer comes.
    void bell();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    services::ProviderContainer& container_;
    DesktopTopBar* topBar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* body_ = nullptr;
    QPointer<DesktopArticlesWidget> articlesOverlay_;
    bool showArticles_ = false;
    bool painted_ = false;
    std::unique_ptr<UnreadArticles> unread_;
    std::vector<services::Subscription> watches_;
};

}  // namespace app::desktop
