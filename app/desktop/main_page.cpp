/*
 * Builds the main window's top bar and the stack of pages under it, and keeps both in step with
 * the provider container. A click on a menu button only writes selectedMenuProvider; listeners on
 * it then switch the stack, refresh the bar and close the articles panel. UnreadArticles runs the
 * article check as a coroutine, and its listener sets the bell's dot and fills an open panel.
 * DesktopMainPage::rebuild() brings the panel in line with showArticles_ and starts a new check,
 * so it has to run after that flag changes.
 */
#include "app/desktop/main_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "app/desktop/articles.h"
#include "app/desktop/pages.h"
#include "app/services/contents_lists.h"
#include "app/services/contents_searcher.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preferences.h"
#include "app/services/preview_player.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/memory_bar.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using widgets::DrovikAppMenu;
using widgets::drovikColors;

namespace {

constexpr char32_t kBellGlyph = 59405;       // DrovikAppIcons2
constexpr char32_t kUserDriveGlyph = 59413;  // DrovikAppIcons
constexpr QRgb kDotColor = 0xFF00A3FF;
constexpr QRgb kDemoStripColor = 0xFF512DA8;  // deep purple
// The height is fixed, but the width is only the usual maximum: fitMenuButtons() raises it for a
// title that needs more.
constexpr QSize kMenuButtonSize{90, 58};
// How far the bar's parts give way in a narrow window (down to the minimum window), so that
// every one of them stays whole on the screen.
constexpr int kMenuButtonMinimumWidth = 58;
constexpr int kDriveWidth = 220;
constexpr int kDriveMinimumWidth = 170;
constexpr int kUserDriveWidth = 120;
// The link gives way down to this width before the size text beside it gets a smaller font; see
// fitDrive().
constexpr int kUserDriveMinimumWidth = 64;
constexpr double kDriveTextSize = 11;
constexpr double kDriveNameSize = 12;
constexpr double kSmallestDriveTextSize = 8;

// Painting and fitMenuButtons() must use the same font, or the measured minimum width would not
// match the drawn title.
QFont menuTitleFont() { return widgets::appFont(widgets::FontFace::regular, 11, 0.5); }


// A background of one palette entry, read at each paint so that a change of colour mode shows.
class Filled : public QWidget {
public:
    // Takes a getter of the palette, such as &DrovikColors::mainBackgroundColor, instead of a
    // colour value.
    Filled(QColor (widgets::DrovikColors::*colour)() const, QWidget* parent = nullptr)
        : QWidget(parent), colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), (drovikColors().*colour_)());
    }

private:
    QColor (widgets::DrovikColors::*colour_)() const;
};

}  // namespace

// Only the window's height counts, its width is ignored: at half the design height a length of 40
// becomes 20. The product is a double before the division, so nothing is cut to whole pixels.
double scaledToWindow(double length, const QSize& window) {
    return length * window.height() / kDesignSize.height();
}

// Used in three places that must agree: the button's colour, its enabled state in refresh() and
// the check in its click handler.
bool isMenuButtonEnabled(DrovikAppMenu button, bool demo) {
    if (!demo) return true;
    return button != DrovikAppMenu::favorite && button != DrovikAppMenu::installQueue &&
           button != DrovikAppMenu::history;
}

// Home stays lit for five shown pages, every other button only for its own. With
// recommendedStyleResult shown, home is highlighted.
bool isMenuButtonHighlighted(DrovikAppMenu button, DrovikAppMenu shown) {
    if (button == DrovikAppMenu::home) {
        switch (shown) {
            case DrovikAppMenu::home:
            case DrovikAppMenu::myKeyboard:
            case DrovikAppMenu::recommendedStyle:
            case DrovikAppMenu::recommendedStyleLocalMusic:
            case DrovikAppMenu::recommendedStyleResult:
                return true;
            // A new page that should keep home lit needs a case above; otherwise it ends up here.
            default:
                return false;
        }
    }
    return button == shown;
}

// Bytes become units of 1024 x 1024, with the fraction kept because the cast comes before the
// division: 1572864 bytes give 1.5.
DriveFigures driveFigures(std::int64_t usedBytes, std::int64_t totalBytes) {
    // With a total of zero the used bytes are dropped as well, and the default figures come back.
    if (totalBytes == 0) return {};
    return {static_cast<double>(usedBytes) / 1024 / 1024,
            static_cast<double>(totalBytes) / 1024 / 1024};
}

// Used and queued are rounded down separately and then added, so the text always adds up in whole
// numbers: 10.7 used and 5.6 queued give 10 and 15, although the exact sum is 16.3.
WholeDriveFigures wholeDriveFigures(const DriveFigures& figures, double queuedMB) {
    const auto used = static_cast<long long>(std::floor(figures.usedMB));
    return {used, used + static_cast<long long>(std::floor(queuedMB)),
            static_cast<long long>(std::floor(figures.totalMB))};
}

// Whether a queued size is given picks the form, not its value: 10 of 500 reads "10 / 500 MB"
// without one, and "10 → 10 / 500 MB" with a queued size of 0.
QString driveSizeText(const DriveFigures& figures, std::optional<double> queuedMB) {
    const WholeDriveFigures whole = wholeDriveFigures(figures, queuedMB.value_or(0));
    if (!queuedMB) return QStringLiteral("%1 / %2 MB").arg(whole.used).arg(whole.total);
    return QStringLiteral("%1 \u2192 %2 / %3 MB")
        .arg(whole.used)
        .arg(whole.afterInstall)
        .arg(whole.total);
}

// The name is chosen in three steps: the user's own name for the selected instrument, then model
// name and serial number, then the model name alone.
QString keyboardName(const std::optional<model::SelectedInstrument>& selected,
                     const model::ConnectedInstrument& connected,
                     const std::vector<std::shared_ptr<model::MyKeyboardItem>>& saved) {
    const QString modelName = QString::fromUtf8(model::info(connected.instrument).modelName.data());
    if (selected) {
        for (const auto& item : saved) {
            // Null entries are skipped, and a match with an empty user name does not end the
            // search, so a later match that has a name can still win.
            if (item && selected->compare(item->instrument, item->serialNumber) &&
                !item->userDefinedName.empty()) {
                return QString::fromStdString(item->userDefinedName);
            }
        }
    }
    // The fallback describes the connected instrument, not the selected one: model name "X" with
    // serial number "123" gives "X-123".
    if (!connected.serialNumber.empty()) {
        return modelName + "-" + QString::fromStdString(connected.serialNumber);
    }
    return modelName;
}

// Read articles are stored as text, so seq 42 counts as read when the list holds "42". No articles
// means nothing unread; an empty read list makes any article unread.
bool hasUnreadArticle(const std::vector<model::ArticleTitleData>& articles,
                      const std::vector<std::string>& read) {
    return std::any_of(articles.begin(), articles.end(), [&](const auto& article) {
        return std::find(read.begin(), read.end(), std::to_string(article.seq)) == read.end();
    });
}

// ---- unread checks

std::unique_ptr<UnreadArticles> makeUnreadArticles(UnreadArticles::Listener listener) {
    // Both lambdas are coroutines and capture nothing. Captures would live in the closure object
    // and not in the coroutine's frame, so they could be gone when it resumes.
    return std::make_unique<UnreadArticles>(
        []() -> services::Task<std::optional<std::vector<model::ArticleTitleData>>> {
            // The searcher is a local of the coroutine, so it stays alive across the co_await
            // below.
            const services::ContentsSearcher searcher;
            auto fetch = searcher.fetchArticleTitleList();
            const auto response = co_await fetch;
            // nullopt means the server gave no answer, which differs from an answer without
            // articles: only the first leaves the check open for checkAgainIfUnanswered().
            if (!response) co_return std::nullopt;
            co_return response->results;
        },
        []() -> services::Task<std::vector<std::string>> {
            auto list = services::getStringList(
                std::string(services::preference_keys::alreadyReadArticles));
            auto read = co_await list;
            co_return std::vector<std::string>(read.begin(), read.end());
        },
        std::move(listener));
}

UnreadArticles::UnreadArticles(Fetch fetch, ReadList readList, Listener listener)
    : fetch_(std::move(fetch)), readList_(std::move(readList)), listener_(std::move(listener)) {}

// A waiting run() holds its own share of this flag, so it can still read it after the object is
// gone and then stop.
UnreadArticles::~UnreadArticles() { *alive_ = false; }

// Each call raises the generation, so a check still under way drops its result when it resumes.
// The model is kept for a later repeat.
void UnreadArticles::check(std::optional<model::Instruments> model) {
    model_ = model;
    // Cleared until run() knows the outcome, so checkAgainIfUnanswered() does not start a second
    // check while this one is waiting.
    unanswered_ = false;
    services::detach(run(++generation_, model));
}

void UnreadArticles::checkAgainIfUnanswered() {
    if (unanswered_) check(model_);
}

// Registers one listener per item type. They hold the container and the checks by reference, so
// both must outlive any call of the listeners.
std::vector<services::Subscription> checkAgainWhenCataloguesLoad(services::ProviderContainer& container,
                                                                 UnreadArticles& checks) {
    std::vector<services::Subscription> subscriptions;
    for (const auto type : services::kItemTypes) {
        services::withItemType(type, [&]<class Meta>() {
            const auto& provider = services::ContentsKind<Meta>::listProvider();
            subscriptions.push_back(container.listen(provider, [&container, &checks, &provider](const auto&) {
                // Changes in a list that is still loading are passed over. A completed load
                // repeats the check only if the last one got no answer.
                if (container.notifier(provider)->loadedCompletely()) checks.checkAgainIfUnanswered();
            }));
        });
    }
    return subscriptions;
}

services::Task<> UnreadArticles::run(std::uint64_t generation,
                                     std::optional<model::Instruments> model) {
    // Everything needed during the waits is copied into the coroutine's frame first, because the
    // object may be destroyed meanwhile. After the waits the flag has to be tested before
    // generation_, which is a member and may be read only while the object lives.
    const std::shared_ptr<bool> alive = alive_;
    const Fetch fetch = fetch_;
    const ReadList readList = readList_;
    std::vector<std::string> read;
    try {
        auto readTask = readList();
        read = co_await readTask;
    } catch (const std::exception&) {
        // An unreadable list counts as nothing read.
    }
    std::optional<std::vector<model::ArticleTitleData>> titles;
    try {
        auto fetchTask = fetch();
        titles = co_await fetchTask;
    } catch (const std::exception&) {
        // A failed fetch is not reported: no articles, no dot, until the server answers again.
    }
    // The page may have gone, or a newer check may have started, while this one waited.
    if (!*alive || generation != generation_) co_return;
    // Set only by the newest check, since older ones have already returned above.
    unanswered_ = !titles;
    if (titles) {
        answered_ = true;
        articles_ = model::ArticleTitleData::articleListForModel(model, std::move(*titles));
    } else if (!articles_ || !answered_) {
        // Without an answer the list becomes empty only if the server has never answered; articles
        // from an earlier answer stay. Either way articles_ holds a value from here on, which the
        // dereference below relies on.
        articles_.emplace();
    }
    if (listener_) listener_(hasUnreadArticle(*articles_, read));
}

// ---- top bar

DesktopTopBar::DesktopTopBar(services::ProviderContainer& container, std::function<void()> onBell,
                             QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("desktopTopBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* band = new Filled(&widgets::DrovikColors::appBarBackgroundColor);
    band->setObjectName(QStringLiteral("topBar.band"));
    band->setFixedHeight(kTopBarHeight);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);

    bell_ = new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
        // In a box of 40 x 40 the centre is 19, so the glyph spans 7 to 31. The dot, with its
        // centre at x 31 and a radius of 4, reaches 35 and is not clipped at the button's edge.
        const QRectF glyph(box.center().x() - 12, box.center().y() - 12, 24, 24);
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons2, kBellGlyph, glyph,
                            drovikColors().appBellColor());
        // Read at paint time, so setUnread() has only to store the flag and ask for a repaint.
        if (unread_) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(kDotColor));
            painter.drawEllipse(QPointF(glyph.right(), glyph.top() + 2), 4, 4);
        }
    });
    bell_->setObjectName(QStringLiteral("topBar.bell"));
    bell_->setFixedSize(40, 40);
    connect(bell_, &QAbstractButton::clicked, this, [onBell = std::move(onBell)] {
        if (onBell) onBell();
    });
    row->addWidget(bell_);
    row->addStretch();

    for (const DrovikAppMenu page : kMenuButtons) {
        auto* button = new widgets::PaintedButton([this, page](QPainter& painter,
                                                               const QRect& box, bool) {
            // The shown page and demo mode are read at each paint, so refresh() needs no more than
            // an update() to bring the colours up to date.
            const DrovikAppMenu shown = container_.read(selectedMenuProvider);
            const bool enabled = isMenuButtonEnabled(page, services::isDemoMode(container_));
            const bool highlighted = isMenuButtonHighlighted(page, shown);
            const auto& colours = drovikColors();
            // Highlighting goes before the enabled state: the button of the shown page keeps the
            // highlight colour even when demo mode disables it.
            const QColor colour = highlighted ? colours.appBellColor()
                                  : enabled   ? colours.appMenuColor()
                                              : colours.appMenuDisabledColor();
            const auto& entry = widgets::entry(page);
            // In the button's height of 58 the glyph takes 4 to 32 and the title 34 to 54, so a
            // change to one offset has to leave room for the other.
            widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons,
                                highlighted ? entry.selectedIcon : entry.icon,
                                QRectF(box.center().x() - 14, box.top() + 4, 28, 28), colour);
            painter.setPen(colour);
            // A long title takes a second line below the glyph rather than shrinking past reading.
            widgets::drawFittedLine(painter, QRectF(box.left() + 2, box.top() + 34, box.width() - 4, 20),
                                    Qt::AlignCenter, widgets::getTitle(page, this), menuTitleFont(), 2);
        });
        button->setObjectName(QStringLiteral("topBar.menu.") +
                              QString::fromUtf8(widgets::entry(page).name.data()));
        button->setFixedHeight(kMenuButtonSize.height());
        button->setMinimumWidth(kMenuButtonMinimumWidth);
        button->setMaximumWidth(kMenuButtonSize.width());
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [this, page] {
            // Demo mode is read again at the click, because the button's enabled state dates from
            // the last refresh().
            if (!isMenuButtonEnabled(page, services::isDemoMode(container_))) return;
            container_.notifier(selectedMenuProvider)->selectedMenu(page);
        });
        row->addWidget(button, 1);
        // Pushed in the order of kMenuButtons; refresh() and fitMenuButtons() pair the two by
        // index.
        buttons_.push_back(button);
    }
    row->addStretch();

    drive_ = new QWidget;
    drive_->setObjectName(QStringLiteral("topBar.drive"));
    drive_->setMinimumWidth(kDriveMinimumWidth);
    drive_->setMaximumWidth(kDriveWidth);
    // Lets eventFilter() see this area's resizes, so that its texts are fitted again to the new
    // width.
    drive_->installEventFilter(this);
    auto* driveColumn = new QVBoxLayout(drive_);
    driveColumn->setContentsMargins(0, 12, 0, 12);
    driveColumn->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    driveName_ = new QLabel;
    driveName_->setObjectName(QStringLiteral("topBar.drive.name"));
    driveModel_ = new QLabel;
    driveModel_->setObjectName(QStringLiteral("topBar.drive.model"));
    QFont bold = widgets::appFont(widgets::FontFace::regular, 12);
    bold.setBold(true);
    driveModel_->setFont(bold);
    // The name and the size text take the room their neighbours leave and fit their font to it.
    driveName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameRow->addWidget(driveName_, 1);
    nameRow->addWidget(driveModel_);
    driveColumn->addLayout(nameRow);
    driveTrack_ = new Filled(&widgets::DrovikColors::appBarMemoryBackgroundColor);
    driveTrack_->setObjectName(QStringLiteral("topBar.drive.track"));
    driveTrack_->setFixedHeight(8);
    // Empty for now: refreshDrive() puts a new memory bar into this layout each time an instrument
    // is connected.
    auto* trackLayout = new QHBoxLayout(driveTrack_);
    trackLayout->setContentsMargins(0, 0, 0, 0);
    driveColumn->addWidget(driveTrack_);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(4);
    auto* userDrive = new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
        const QColor colour = drovikColors().appBellColor();
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons, kUserDriveGlyph,
                            QRectF(box.left(), box.center().y() - 8, 16, 16), colour);
        const QString text = widgets::textsOf(this).userDrive();
        // The 20 is the glyph's 16 plus a gap of 4. At the narrowest link of 64 that leaves 44 for
        // the text, which is cut with an ellipsis if it does not fit even at size 7.
        painter.setFont(widgets::fittedFont(text, 11, 0, box.width() - 20, 7));
        painter.setPen(colour);
        painter.drawText(box.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width() - 20));
    });
    userDrive->setObjectName(QStringLiteral("topBar.drive.userDrive"));
    userDrive->setFixedSize(kUserDriveWidth, 18);
    userDrive_ = userDrive;
    connect(userDrive, &QAbstractButton::clicked, this, [this] {
        container_.notifier(selectedMenuProvider)->selectedMenu(DrovikAppMenu::expansionDrive);
    });
    driveSize_ = new QLabel;
    driveSize_->setObjectName(QStringLiteral("topBar.drive.size"));
    driveSize_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    driveSize_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sizeRow->addWidget(userDrive);
    sizeRow->addWidget(driveSize_, 1);
    driveColumn->addLayout(sizeRow);
    row->addWidget(drive_, 1);
    row->addSpacing(12);

    auto* keyboard = new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
        const bool connected = container_.read(services::connectedInstrumentProvider).has_value();
        if (connected) {
            widgets::paintAsset(painter, "assets/images/mini_keyboard.svg", box);
        } else {
            widgets::paintAsset(painter, "assets/images/products.svg", box,
                                drovikColors().appBellColor());
        }
    });
    keyboard->setObjectName(QStringLiteral("topBar.keyboard"));
    keyboard->setFixedSize(56, 32);
    row->addWidget(keyboard);
    column->addWidget(band);

    demoStrip_ = new QLabel(QStringLiteral("DEMO MODE"));
    demoStrip_->setObjectName(QStringLiteral("topBar.demoStrip"));
    static_cast<QLabel*>(demoStrip_)->setAlignment(Qt::AlignCenter);
    demoStrip_->setFixedHeight(kDemoStripHeight);
    // A child label does not fill its background by default, so the strip's Window colour would
    // not show without this.
    demoStrip_->setAutoFillBackground(true);
    QPalette strip = demoStrip_->palette();
    strip.setColor(QPalette::Window, QColor::fromRgba(kDemoStripColor));
    strip.setColor(QPalette::WindowText, Qt::white);
    demoStrip_->setPalette(strip);
    column->addWidget(demoStrip_);

    // Every source leads to the same full refresh(), which reads the current values itself and
    // ignores the one passed in.
    auto again = [this](const auto&) { refresh(); };
    watches_.push_back(container_.listen(services::selectedInstrumentProvider, again));
    watches_.push_back(container_.listen(services::connectedInstrumentProvider, again));
    watches_.push_back(container_.listen(services::installedWaveSizeProvider, again));
    watches_.push_back(container_.listen(services::myKeyboardsListProvider, again));
    watches_.push_back(container_.listen(selectedMenuProvider, again));
    watches_.push_back(container_.listen(widgets::colorModeNotifierProvider, again));
    // Sets the first state; until now the drive's labels are empty and the bar has no fixed
    // height.
    refresh();
}

void DesktopTopBar::setUnread(bool unread) {
    unread_ = unread;
    bell_->update();
}

void DesktopTopBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Titles change their width with the language, so the limits are measured again.
    if (event->type() == QEvent::LanguageChange) fitMenuButtons();
}

void DesktopTopBar::fitMenuButtons() {
    // A button is never narrower than its title needs on two lines at the smallest fitted size.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const QString title = widgets::getTitle(kMenuButtons[i], this);
        // The 4 is the margin of 2 on each side that the button's painter leaves around the title.
        const int needs = qCeil(widgets::narrowestWidth(title, menuTitleFont(), 2)) + 4;
        // A title that needs 50 keeps the usual limits of 58 and 90; one that needs 97 gets 97 for
        // both. The maximum has to rise too, or it would lie below the minimum.
        buttons_[i]->setMinimumWidth(std::max(kMenuButtonMinimumWidth, needs));
        buttons_[i]->setMaximumWidth(std::max(kMenuButtonSize.width(), needs));
    }
}

void DesktopTopBar::refresh() {
    fitMenuButtons();
    const bool demo = services::isDemoMode(container_);
    demoStrip_->setVisible(demo);
    // The bar's height depends on demo mode just as the strip's visibility does, so the two are
    // changed together.
    setFixedHeight(topBarHeight(demo));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setEnabled(isMenuButtonEnabled(kMenuButtons[i], demo));
        buttons_[i]->update();
    }
    refreshDrive();
    update();
}

void DesktopTopBar::refreshDrive() {
    const auto& connected = container_.read(services::connectedInstrumentProvider);
    // Hides the contents at every depth but not drive_ itself, which keeps its place in the row
    // when nothing is connected.
    for (QWidget* child : drive_->findChildren<QWidget*>()) child->setVisible(connected.has_value());
    // The bar is rebuilt at each refresh. The old one goes before the early return, so that none
    // stays behind after a disconnect.
    delete driveBar_;
    if (!connected) return;
    const std::int64_t total = model::info(connected->instrument).waveMemorySize;
    const DriveFigures figures =
        driveFigures(container_.read(services::installedWaveSizeProvider), total);
    // Queued sizes count only while the install queue page is shown, which is one reason the bar
    // listens to selectedMenuProvider.
    const bool onQueue = container_.read(selectedMenuProvider) == DrovikAppMenu::installQueue;
    driveName_->setText(keyboardName(container_.read(services::selectedInstrumentProvider),
                                     *connected,
                                     container_.read(services::myKeyboardsListProvider)));
    driveModel_->setText(QString::fromUtf8(model::info(connected->instrument).modelName.data()));
    driveSize_->setText(driveSizeText(
        figures, onQueue ? std::optional(widgets::getQueueInstallSizeMB(container_))
                         : std::nullopt));
    // Has to follow the setText() calls, because it measures the labels' current texts.
    fitDrive();
    driveBar_ = widgets::driveInfoMemoryBar(container_, figures.totalMB, figures.usedMB, onQueue,
                                            driveTrack_);
    driveBar_->setObjectName(QStringLiteral("topBar.drive.bar"));
    driveTrack_->layout()->addWidget(driveBar_);
    // A style sheet of their own: the window's sheet, set again at a mode change, would put back
    // the palette the labels had when it was first set.
    const QString ink = QStringLiteral("QLabel{color:%1}").arg(drovikColors().appBarTextColor().name(QColor::HexArgb));
    for (QLabel* label : {driveName_, driveModel_, driveSize_}) label->setStyleSheet(ink);
}

bool DesktopTopBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == drive_ && event->type() == QEvent::Resize) fitDrive();
    return QWidget::eventFilter(watched, event);
}

void DesktopTopBar::fitDrive() {
    const int room = drive_->width();
    // The size text keeps its full size as long as the link can give way to it.
    const int sizeWidth = QFontMetrics(widgets::appFont(widgets::FontFace::regular, kDriveTextSize))
                              .horizontalAdvance(driveSize_->text());
    // With room for 220 and a size text of 90, 126 is left and the link gets its full 120. With
    // room for 170 and a text of 110, 56 is left, the link stops at 64, and the text must shrink
    // into 102.
    const int link = std::clamp(room - sizeWidth - 4, kUserDriveMinimumWidth, kUserDriveWidth);
    userDrive_->setFixedWidth(link);
    driveSize_->setFont(widgets::fittedFont(driveSize_->text(), kDriveTextSize, 0, room - link - 4,
                                            kSmallestDriveTextSize));
    // The model name keeps its font; the keyboard's name is fitted into what is left after it and
    // the row's spacing of 8.
    const int modelWidth = QFontMetrics(driveModel_->font()).horizontalAdvance(driveModel_->text());
    driveName_->setFont(widgets::fittedFont(driveName_->text(), kDriveNameSize, 0,
                                            room - modelWidth - 8, kSmallestDriveTextSize));
}

// ---- main page

DesktopMainPage::DesktopMainPage(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("desktopMainPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBar_ = new DesktopTopBar(container_, [this] { bell(); });
    column->addWidget(topBar_);
    // The bell paints in the page's first frame whatever else covers the page.
    if (auto* bell = topBar_->findChild<QWidget*>(QStringLiteral("topBar.bell"))) {
        bell->installEventFilter(this);
    }

    auto* body = new Filled(&widgets::DrovikColors::mainBackgroundColor);
    body->setObjectName(QStringLiteral("desktopMainPage.body"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget;
    stack_->setObjectName(QStringLiteral("desktopMainPage.stack"));
    // A window smaller than a page's parts (down to the minimum window) scrolls that page
    // rather than cutting its controls off; each page has its own area, so that one wide page
    // does not make the others scroll.
    for (const DrovikAppMenu page : widgets::allAppMenus) {
        auto* area = new QScrollArea;
        area->setObjectName(pageObjectName(page) + QStringLiteral(".scroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->viewport()->setAutoFillBackground(false);
        area->setWidget(makeDesktopPage(page, container_));
        // setWidget turns the page's background filling on, in the palette's light grey: the
        // page paints its own, in the colour mode's colours.
        area->widget()->setAutoFillBackground(false);
        stack_->addWidget(area);
    }
    bodyLayout->addWidget(stack_);
    column->addWidget(body, 1);

    body_ = body;

    // The listener uses unread_ itself, so no check may start before this assignment is done. The
    // first one comes from rebuild() at the end of the constructor.
    unread_ = makeUnreadArticles([this](bool unread) {
        topBar_->setUnread(unread);
        // An open panel that waited for the server's answer fills with it.
        if (articlesOverlay_) articlesOverlay_->list()->setArticles(unread_->answeredArticles());
    });
    watches_ = checkAgainWhenCataloguesLoad(container_, *unread_);

    watches_.push_back(container_.watch(selectedMenuProvider, [this](DrovikAppMenu page) {
        // The enum value serves as the stack index, so widgets::allAppMenus must list the pages in
        // enum order, starting at 0.
        stack_->setCurrentIndex(static_cast<int>(page));
    }));
    watches_.push_back(container_.listen(selectedMenuProvider, [this](DrovikAppMenu) {
        // Choosing a page closes the panel. With no panel open, rebuild() is skipped, so a mere
        // change of page starts no new article check.
        if (showArticles_) {
            showArticles_ = false;
            rebuild();
        }
    }));
    // The article list depends on the model, so another instrument needs a new check. An open
    // panel stays open meanwhile.
    watches_.push_back(container_.listen(services::selectedInstrumentProvider,
                                         [this](const auto&) { rebuild(); }));
    rebuild();
}

DesktopMainPage::~DesktopMainPage() = default;

QWidget* DesktopMainPage::shownPage() const {
    // The cast holds because the constructor puts nothing but scroll areas into the stack.
    return static_cast<QScrollArea*>(stack_->currentWidget())->widget();
}

// Can be called at any time: the panel changes only when it disagrees with showArticles_. Each
// call does start a new check, though, and so discards one still waiting.
void DesktopMainPage::rebuild() {
    // The panel lies over the page stack while it is shown, and starts afresh at each opening.
    if (showArticles_ && !articlesOverlay_) {
        articlesOverlay_ = new DesktopArticlesWidget(container_, unread_->answeredArticles(), body_);
        // The panel is a child of body_ but in none of its layouts, so its geometry is set by hand
        // here and in resizeEvent().
        articlesOverlay_->setGeometry(body_->rect());
        articlesOverlay_->show();
        articlesOverlay_->raise();
    } else if (!showArticles_ && articlesOverlay_) {
        delete articlesOverlay_;
    }
    const auto& selected = container_.read(services::selectedInstrumentProvider);
    // Without a selected instrument the check still runs, with no model given.
    unread_->check(selected ? std::optional(selected->instrument) : std::nullopt);
}

void DesktopMainPage::bell() {
    // While there is no list yet, a press changes nothing: no panel, no new check, and the audio
    // plays on.
    if (!unread_->articles()) return;
    showArticles_ = !showArticles_;
    rebuild();
    // Stops the audio on closing the panel as well as on opening it.
    container_.notifier(services::justAudioStateProvider)->stop();
}

bool DesktopMainPage::eventFilter(QObject* watched, QEvent* event) {
    // One line when the page first reaches the screen, for start-up measurements.
    if (!painted_ && event->type() == QEvent::Paint) {
        // Latched at the first paint, so the line is logged once per page.
        painted_ = true;
        qInfo("main page painted");
    }
    // The event is passed on after the log line, so the bell still paints itself.
    return QWidget::eventFilter(watched, event);
}

void DesktopMainPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (articlesOverlay_) articlesOverlay_->setGeometry(body_->rect());
}

}  // namespace app::desktop
