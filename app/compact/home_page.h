#pragma once

// The compact home page, the shell's first tab: the bell with the unread dot, the keyboard
// button (the DEMO strip in its place while no keyboard is selected), the keyword search over
// all four content types, ADVANCED and RECOMMENDED STYLE, then the selected keyboard's tile (or
// the invitation to connect one) and the grids of the chosen categories and regions, each tile
// a search of its own. What the page opens stays on the home tab's stack; the advanced search
// and the connection sheet cover the tab bar.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/main_page.h"
#include "app/model/article_records.h"
#include "app/model/search_contents_keys.h"
#include "app/services/state.h"
#include "app/services/task.h"

class QAbstractButton;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace app::compact {

class NotificationsPage;

// The keys the home page hands to the result page: the style tab, the keyword as typed and the
// same areas and categories for all four types, tempo off.
model::SearchContentsKeys homeSearchKeys(const std::string& keyword,
                                         const std::vector<std::string>& areas,
                                         const std::vector<std::string>& categories);

// What the home page keeps beside the app-wide state: the search field's text and the articles
// of the selected model as the latest finished unread check stored them (none before one has).
class HomeViewModel {
public:
    explicit HomeViewModel(desktop::UnreadArticles::Listener onUnread);

    const QString& searchText() const { return searchText_; }
    void setSearchText(QString text) { searchText_ = std::move(text); }
    const std::optional<std::vector<model::ArticleTitleData>>& articleTitles() const {
        return unread_->articles();
    }
    desktop::UnreadArticles& unread() { return *unread_; }

private:
    QString searchText_;
    std::unique_ptr<desktop::UnreadArticles> unread_;
};

class HomePage : public QWidget {
public:
    // Design units: the app bar's rows and the fixed height of the connection sheet.
    static constexpr double kTopGap = 10;
    static constexpr double kStatusRowHeight = 48;
    static constexpr double kSearchRowHeight = 48;
    static constexpr double kButtonRowHeight = 56;
    static constexpr double kAppBarHeight =
        kTopGap + kStatusRowHeight + kSearchRowHeight + kButtonRowHeight + 1;
    static constexpr double kConnectionSheetHeight = 515;
    static constexpr double kBlurSigma = 10;

    // Object names: "compact.home", its app bar "compact.home.appBar" with ".bell", the keyboard
    // button, ".search", ".advanced" and ".recommendedStyle"; the body "compact.home.scroll" with
    // ".keyboardList", ".keyboard" (holding ".keyboardTile" or ".connectKeyboard"),
    // ".categories" and ".areas" (tiles "<grid>.<n>", a spinner "<grid>.loading" while read).
    explicit HomePage(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~HomePage() override;

    HomeViewModel& viewModel() { return model_; }
    bool unreadDot() const { return unread_; }

    // Resets every filter, searches the four types under the progress spinner and opens the
    // result page on the home tab's stack (the field cleared first) while the page lives on its
    // stack.
    services::Task<> search(std::string keyword, std::vector<std::string> areas,
                            std::vector<std::string> categories);
    // Resets every filter and opens the advanced search; keys it closes with open the results.
    services::Task<> openAdvanced();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class AppBar;

    void rebuild();
    void rebuildKeyboardArea();
    QWidget* interestGrid(bool categories, const QString& name);
    void bell();
    void placeBody();

    services::ProviderContainer& container_;
    HomeViewModel model_;
    bool unread_ = false;
    AppBar* appBar_ = nullptr;
    // The notifications page the bell opened, which fills once the server answers.
    QPointer<NotificationsPage> notifications_;
    QScrollArea* scroll_ = nullptr;
    QWidget* underBar_ = nullptr;
    QVBoxLayout* keyboardLayout_ = nullptr;
    QVBoxLayout* categoriesLayout_ = nullptr;
    QVBoxLayout* areasLayout_ = nullptr;
    std::vector<services::Subscription> watches_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app::compact
