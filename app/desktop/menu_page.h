#pragma once

// The menu page: the side menu of settings, legal texts, demo mode and versions on the left, and
// on the right the settings page of the row chosen last. Rows are known by their label in the
// language in use when they were chosen (MenuNotifier); a label of an earlier language matches
// no row and keeps the language page in the pane. The two rows of the maker's web pages open the
// system's browser on a tap, and only on a tap.

#include <QAbstractButton>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/services/preferences.h"
#include "app/services/state.h"

class QScrollArea;
class QVBoxLayout;

namespace app::desktop {

// What the right-hand pane shows.
enum class MenuPane {
    none,
    introduction,
    interestsCategories,
    interestsRegions,
    language,
    country,
    appearance,
    privacy,
    openSourceLicences,
};

// The maker's web pages; their addresses are the settings "manual_url", "user_license_url" and
// "privacy_policy_url" (empty by default).
enum class WebPage { manual, userLicense, privacyPolicy };
std::string webPageAddress(WebPage page);

// The pane of a label chosen in the side menu, and the web page its row opens, if any. An empty
// label shows nothing; a label that matches no row of `texts` shows the language page.
struct MenuChoice {
    MenuPane pane = MenuPane::none;
    std::optional<WebPage> webPage;
    friend bool operator==(const MenuChoice&, const MenuChoice&) = default;
};
MenuChoice menuChoice(const QString& label, const l10n::L10n& texts);

// The name of the UI language of `code` in that language, as the language list writes it, in
// upper case ("ENGLISH", "DEUTSCH", "FRANÇAIS", ...): the LANGUAGE row's subtitle is then in the
// language the user reads. "UNKNOWN" for a code outside the eight.
QString languageName(std::string_view code);

// One section of the side menu: its headline (none for the first) and its rows, top to bottom.
struct MenuSection {
    std::optional<l10n::Key> headline;
    std::vector<l10n::Key> rows;
};
const std::array<MenuSection, 5>& menuSections();

// The APP VERSION row's text: the version the application reports, else the one it was built as.
QString appVersionText();

// The subtitles of the interest rows and the country row.
QString joinedSubtitle(const services::StringList& items);
QString countrySubtitle(const std::string& country);

// The system's browser. Tests put a recorder in its place; nullptr restores the browser.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);
// Opens the page in the browser without waiting. An empty address or one the browser refuses
// ends with "Could not launch " and the address, which is returned. A refused address is logged;
// an empty one (the installation sets none) is said instead in an alert over `over`, when given.
std::optional<QString> launchWebPage(WebPage page, QWidget* over = nullptr);

// Opens the first-launch connection dialog over `page` (the demo switch turned off with no
// keyboard kept). Nothing is opened until the connection dialog plugs itself in here.
using FirstLaunchConnectionOpener = std::function<void(QWidget* page)>;
void setFirstLaunchConnectionOpener(FirstLaunchConnectionOpener opener);

// The demo switch turned on: logs "setDemoMode_noParam", keeps the selected keyboard aside,
// clears the selection without storing that, and disconnects the keyboard.
void turnDemoModeOn(services::ProviderContainer& container);
// The demo switch turned off: selects the kept keyboard again (which stores it) and forgets it;
// with none kept, opens the first-launch connection dialog over `page`. The switch itself follows
// the selection.
void turnDemoModeOff(services::ProviderContainer& container, QWidget* page);

// A switch of the menu pages: on in the accent blue, off on the palette's switch track.
class MenuSwitch : public QAbstractButton {
public:
    explicit MenuSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {51, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The menu pages' vertical scroll bar: a 4-wide rounded thumb in the text colour, no track.
class MenuScrollBar : public QScrollBar {
public:
    MenuScrollBar() : QScrollBar(Qt::Vertical) { setFixedWidth(4); }
    QSize sizeHint() const override { return {4, QScrollBar::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The scrolling list of sections at the left of the menu page, 390 wide.
class DesktopMenuSideMenu : public QWidget {
public:
    explicit DesktopMenuSideMenu(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopMenuSideMenu() override;

    // The row of a key, found by object name "menuRow.<key>".
    QWidget* row(l10n::Key key) const;
    // What a row shows now: its label, subtitle and trailing text, and whether it is highlighted.
    QString label(l10n::Key key) const;
    QString subtitle(l10n::Key key) const;
    QString trailingText(l10n::Key key) const;
    bool isHighlighted(l10n::Key key) const;
    MenuSwitch* demoSwitch() const { return demoSwitch_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    class Row;
    void scheduleBuild();
    void build();
    void readStored();
    void refreshRows();
    void choose(const QString& label, l10n::Key key);
    QString subtitleOf(l10n::Key key) const;
    QString trailingTextOf(l10n::Key key) const;
    Row* rowOf(l10n::Key key) const;

    services::ProviderContainer& container_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    std::vector<Row*> rows_;
    MenuSwitch* demoSwitch_ = nullptr;
    QString appVersion_;
    std::string country_;
    services::StringList regions_, categories_;
    bool buildScheduled_ = false;
    std::vector<services::Subscription> watches_;
};

// The `menu` page of the main page's stack: the side menu, a divider and the pane.
class DesktopMenuPage : public QWidget {
public:
    explicit DesktopMenuPage(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopMenuPage() override;

    DesktopMenuSideMenu* sideMenu() const { return sideMenu_; }
    // The page the pane shows now; nullptr when it shows nothing.
    QWidget* pane() const { return pane_; }
    MenuPane paneKind() const { return paneKind_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPane();

    services::ProviderContainer& container_;
    DesktopMenuSideMenu* sideMenu_ = nullptr;
    QVBoxLayout* paneLayout_ = nullptr;
    QPointer<QWidget> pane_;
    MenuPane paneKind_ = MenuPane::none;
    std::vector<services::Subscription> watches_;
};

}  // namespace app::desktop
