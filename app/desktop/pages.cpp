/*
 * Turns a menu entry into the widget of its page through one switch, and into an object name built
 * from the entry's own name. An entry without a case gets a placeholder that paints that name, so
 * choosing it still shows something.
 */
#include "app/desktop/pages.h"

#include <QPainter>

#include "app/desktop/drive_page.h"
#include "app/desktop/favorites_page.h"
#include "app/desktop/history_page.h"
#include "app/desktop/home_page.h"
#include "app/desktop/install_queue_page.h"
#include "app/desktop/local_music_page.h"
#include "app/desktop/menu_page.h"
#include "app/desktop/my_keyboards_page.h"
#include "app/desktop/recommend_result_page.h"
#include "app/desktop/recommend_style_page.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

namespace app::desktop {

using widgets::DrovikAppMenu;

namespace {

// Stands in for a page that is not built yet: its name, centred, in the text colour.
class PlaceholderPage : public QWidget {
public:
    // makeDesktopPage sets no object name, so the placeholder names itself.
    explicit PlaceholderPage(DrovikAppMenu page) : page_(page) {
        setObjectName(pageObjectName(page));
    }

protected:
    // Colour and name are read at each paint, so a repaint is enough to follow the palette. The
    // name's bytes go in with their length and need no closing null.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(widgets::drovikColors().textColor());
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 16, 1));
        const auto name = widgets::entry(page_).name;
        painter.drawText(rect(), Qt::AlignCenter,
                         QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    }

private:
    DrovikAppMenu page_;
};

}  // namespace

// No parent is passed, so the caller owns the page until it puts it under another widget.
QWidget* makeDesktopPage(DrovikAppMenu page, services::ProviderContainer& container) {
    switch (page) {
    case DrovikAppMenu::installQueue: return new DesktopInstallQueuePage(container);
    case DrovikAppMenu::myKeyboard: return new DesktopMykeyboardsListPage(container);
    case DrovikAppMenu::home: return new DesktopHomePage(container);
    case DrovikAppMenu::menu: return new DesktopMenuPage(container);
    case DrovikAppMenu::recommendedStyle: return new RecommendStylePage(container);
    case DrovikAppMenu::recommendedStyleLocalMusic: return new RecommendedStyleLocalMusicPage(container);
    case DrovikAppMenu::recommendedStyleResult: return new DesktopRecommendedStyleResultPage(container);
    case DrovikAppMenu::favorite: return new DesktopFavoritePage(container);
    case DrovikAppMenu::history: return new DesktopHistoryPage(container);
    case DrovikAppMenu::expansionDrive: return new DesktopExpansionDrivePage(container);
    // The default also keeps the compiler quiet about an entry without a case: a newly built page
    // shows only once its case is added above.
    default:
        return new PlaceholderPage(page);
    }
}

QString pageObjectName(DrovikAppMenu page) {
    const auto name = widgets::entry(page).name;
    return QStringLiteral("desktopPage.") +
           QString::fromUtf8(name.data(), static_cast<int>(name.size()));
}

}  // namespace app::desktop
