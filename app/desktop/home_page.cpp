#include "app/desktop/home_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/desktop/advanced_search_panel.h"
#include "app/desktop/content_list.h"
#include "app/desktop/detail_view.h"
#include "app/desktop/favorites_page.h"
#include "app/desktop/home_parts.h"
#include "app/desktop/interests_panel.h"
#include "app/desktop/main_page.h"
#include "app/desktop/pages.h"
#include "app/desktop/selected_menu.h"
#include "app/services/search_all_kinds.h"
#include "app/services/connecting_service.h"
#include "app/services/keyboard_selection.h"
#include "app/services/network_connecting_check.h"
#include "app/services/search_lists.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/connecting_page.h"
#include "app/widgets/count_text.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"
#include "app/widgets/sort_popup.h"

namespace app::desktop {

using model::ContentType;
using widgets::drovikColors;
using widgets::DrovikAppMenu;

namespace {

constexpr int kToolBarHeight = 72;
constexpr int kDetailWidth = 391;
// The detail column narrows to this in a narrow window (down to the minimum), so that the results
// keep their tab bar's least width beside it.
constexpr int kDetailNarrowest = 320;
// The width the alert's words wrap at where a tab's catalogue could not be loaded: within the
// narrowest result area (the advanced panel open, or the minimum window).
constexpr int kUnansweredWidth = 240;

// The indicator bar of the tool bar's toggles: blue while on.
void paintIndicator(QPainter& painter, const QRect& box, bool on) {
    painter.fillRect(QRect(box.left() + 8, box.center().y() - 16, 4, 32),
                     on ? QColor::fromRgba(kBlue) : drovikColors().appBarPageInvisibleColor());
}

l10n::Key tabKey(int tab) {
    static constexpr l10n::Key kKeys[] = {l10n::Key::style, l10n::Key::voice, l10n::Key::multipad,
                                          l10n::Key::song};
    return kKeys[tab];
}

template <class Meta>
const services::Provider<services::SelectedContents<Meta>>& selectedProviderOf();
template <>
const services::Provider<services::SelectedStyle>& selectedProviderOf<model::StyleMetaData>() {
    return services::selectedStyleProvider;
}
template <>
const services::Provider<services::SelectedVoice>& selectedProviderOf<model::VoiceMetaData>() {
    return services::selectedVoiceProvider;
}
template <>
const services::Provider<services::SelectedMultiPad>& selectedProviderOf<model::MultiPadMetaData>() {
    return services::selectedMultiPadProvider;
}
template <>
const services::Provider<services::SelectedSong>& selectedProviderOf<model::SongMetaData>() {
    return services::selectedSongProvider;
}

// Calls f.template operator()<Meta>() with the record type of a tab.
template <class F>
decltype(auto) withTab(int tab, F&& f) {
    return services::withItemType(static_cast<services::ItemType>(tab), std::forward<F>(f));
}

}  // namespace

// The drawer's veil under the panels that lie over the page in a narrow window: the page shows
// dimmed beneath it, and a press on it, off the panels, closes the topmost panel.
class PanelScrim : public QWidget {
public:
    PanelScrim(std::function<void()> onDismiss, QWidget* parent)
        : QWidget(parent), onDismiss_(std::move(onDismiss)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), widgets::DialogOptions{}.barrierColor); }
    void mousePressEvent(QMouseEvent* event) override {
        // A press a panel left unhandled comes here too: only one beside the panels closes.
        event->accept();
        if (!childAt(event->position().toPoint())) onDismiss_();
    }
    // The page beneath does not scroll under the veil.
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    std::function<void()> onDismiss_;
};

// The four tab labels, 376 x 48: the selected label and the indicator under it in
// tabLabelColor, the others in tabUnselectedLabelColor. Where the advanced panel leaves the
// result area less room (the default window with the panel open), the bar narrows to
// kMinimumWidth and long labels shrink.
class HomeTabBar : public QWidget {
public:
    static constexpr int kWidth = 376;
    static constexpr int kMinimumWidth = 272;

    explicit HomeTabBar(std::function<void(int)> onChosen) : onChosen_(std::move(onChosen)) {
        setObjectName("home.tabs");
        setFixedHeight(48);
        setMinimumWidth(kMinimumWidth);
        setMaximumWidth(kWidth);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {kWidth, 48}; }
    void setLabels(std::array<QString, 4> labels) {
        labels_ = std::move(labels);
        update();
    }
    const std::array<QString, 4>& labels() const { return labels_; }
    int current() const { return current_; }
    void setCurrent(int tab) {
        current_ = tab;
        update();
    }
    QRect tabRect(int tab) const { return {tab * width() / 4, 0, width() / 4, height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto& colours = drovikColors();
        for (int tab = 0; tab < 4; ++tab) {
            const QRect box = tabRect(tab);
            painter.setPen(tab == current_ ? colours.tabLabelColor() : colours.tabUnselectedLabelColor());
            drawTabLabel(painter, box, labels_[tab], widgets::appFont(widgets::FontFace::regular, 14, 1.4));
            if (tab == current_) painter.fillRect(QRect(box.left(), height() - 2, box.width(), 2), colours.tabLabelColor());
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        for (int tab = 0; tab < 4; ++tab) {
            if (tabRect(tab).contains(event->position().toPoint()) && tab != current_) {
                setCurrent(tab);
                onChosen_(tab);
            }
        }
    }

private:
    std::function<void(int)> onChosen_;
    std::array<QString, 4> labels_;
    int current_ = 0;
};

DesktopHomePage::DesktopHomePage(services::ProviderContainer& container, HomePageOptions options,
                                 QWidget* parent)
    : QWidget(parent), container_(container), bindConnecting_(options.bindConnecting) {
    setObjectName(pageObjectName(DrovikAppMenu::home));
    state_ = std::make_unique<HomeState>(container_, [this](std::function<services::Task<>()> work) {
        return widgets::showProgress(this, std::move(work));
    });
    connectingPage_ = std::make_shared<widgets::WidgetConnectingPage>(this);
    if (bindConnecting_) services::connectingService().setupProvidersForBuild(connectingPage_, container_);

    frame_ = new QStackedLayout(this);
    auto* waiting = new QWidget;
    auto* waitingLayout = new QVBoxLayout(waiting);
    auto* spinner = new widgets::Spinner;
    spinner->setObjectName("home.spinner");
    waitingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    frame_->addWidget(waiting);

    auto* content = new FilledBox([] { return drovikColors().mainBackgroundColor(); });
    content->setObjectName("home.content");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeToolBar());
    column->addWidget(homeDivider(Qt::Horizontal));
    body_ = new QWidget;
    body_->setObjectName("home.body");
    scrim_ = new PanelScrim([this] { closeTopPanel(); }, body_);
    scrim_->setObjectName("home.scrim");
    scrim_->hide();
    body_->installEventFilter(this);
    bodyLayout_ = new QHBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    bodyLayout_->addWidget(homeDivider(Qt::Vertical));
    bodyLayout_->addWidget(makeResultArea(), 1);
    detailColumn_ = new QWidget;
    detailColumn_->setObjectName("home.detail");
    detailColumn_->setFixedWidth(kDetailWidth);
    auto* detailLayout = new QHBoxLayout(detailColumn_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    detailLayout->addWidget(homeDivider(Qt::Vertical));
    bodyLayout_->addWidget(detailColumn_);
    // A window narrower than the body's parts (the minimum window) scrolls them sideways
    // rather than laying them over each other.
    bodyScroll_ = new QScrollArea;
    bodyScroll_->setObjectName("home.bodyScroll");
    bodyScroll_->setFrameShape(QFrame::NoFrame);
    bodyScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bodyScroll_->setWidgetResizable(true);
    bodyScroll_->viewport()->setAutoFillBackground(false);
    bodyScroll_->setWidget(body_);
    body_->setAutoFillBackground(false);  // setWidget fills it in the palette's light grey
    bodyScroll_->viewport()->installEventFilter(this);  // the detail panel takes its height
    column->addWidget(bodyScroll_, 1);
    frame_->addWidget(content);
    frame_->setCurrentIndex(0);

    packSlide_ = std::make_unique<PackSlide>(container_, this, packTopOffset(PackHost::home, demoMode()));

    const auto panels = [this](const bool&) { showPanels(); };
    watches_.push_back(container_.listen(services::detailedProvider, panels));
    watches_.push_back(container_.listen(services::myKeyboardInterestsProvider, panels));
    const auto detail = [this](const auto&) { requestDetail(); };
    watches_.push_back(container_.listen(services::contentsDetailedProvider, detail));
    watches_.push_back(container_.listen(services::desktopTabProvider, detail));
    watches_.push_back(container_.listen(services::selectedInstrumentProvider, [this](const auto&) {
        packSlide_->setTopOffset(packTopOffset(PackHost::home, demoMode()));
        requestDetail();
    }));
    watches_.push_back(container_.listen(services::selectedStyleProvider, detail));
    watches_.push_back(container_.listen(services::selectedVoiceProvider, detail));
    watches_.push_back(container_.listen(services::selectedMultiPadProvider, detail));
    watches_.push_back(container_.listen(services::selectedSongProvider, detail));
    // The catalogue grows page by page while it loads: the panel is built again only when the
    // shown item's entry comes, goes or changes, not for every page.
    const auto catalogue = [this](const auto&) {
        if (shownCatalogueEntry() != detailEntry_) requestDetail();
    };
    watches_.push_back(container_.listen(services::allStyleListProvider, catalogue));
    watches_.push_back(container_.listen(services::allVoiceListProvider, catalogue));
    watches_.push_back(container_.listen(services::allMultiPadListProvider, catalogue));
    watches_.push_back(container_.listen(services::allSongListProvider, catalogue));
    watches_.push_back(networkFailuresOver(this, container_));
    showPanels();
    rebuildDetail();

    start_ = std::move(options.start);
}

DesktopHomePage::~DesktopHomePage() {
    watches_.clear();
    packSlide_.reset();
}

namespace {

void showNetworkAlert(QWidget* page, const services::NetworkAlert& alert) {
    const auto texts = widgets::textsOf(page);
    services::detach(
        widgets::showAlertPopup(page, {texts.text(alert.mainMessage), texts.text(alert.subMessage)}));
}

}  // namespace

std::function<void()> networkCheckOver(QWidget* page) {
    return [self = QPointer<QWidget>(page)] {
        services::NetworkConnectingCheck().showDialogIfNetworkError(
            [self](const services::NetworkAlert& alert) {
                if (self) showNetworkAlert(self, alert);
            });
    };
}

services::Subscription networkFailuresOver(QWidget* page, services::ProviderContainer& container) {
    return container.listen(services::networkFailuresProvider, [page](int) {
        showNetworkAlert(page, services::networkAlertFor(std::nullopt));
    });
}

void DesktopHomePage::startUp() {
    auto start = start_ ? *start_ : HomeState::appStart(networkCheckOver(this));
    services::detach(HomeState::start(std::move(start)));
}

bool DesktopHomePage::demoMode() const {
    return !container_.read(services::selectedInstrumentProvider).has_value();
}

int DesktopHomePage::currentTab() const { return tabBar_->current(); }

QWidget* DesktopHomePage::makeToolBar() {
    toolBar_ = new QWidget;
    toolBar_->setObjectName("home.toolBar");
    toolBar_->setFixedHeight(kToolBarHeight);
    auto* row = new QHBoxLayout(toolBar_);
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(0);
    auto& container = container_;

    auto* interests = new widgets::PaintedButton([&container](QPainter& painter, const QRect& box, bool) {
        const bool on = container.read(services::myKeyboardInterestsProvider);
        paintIndicator(painter, box, on);
        const auto& colours = drovikColors();
        widgets::paintAsset(painter,
                            on ? "assets/images/mykeyboardlist_interests.svg"
                               : "assets/images/unselected_mykeyboardlist_interests.svg",
                            QRectF(box.center().x() - 12, box.center().y() - 12, 32, 24),
                            on ? colours.appBarBackgroundColor() : colours.appBarUnselectedBarColor());
    });
    interests->setObjectName("home.interests");
    interests->setFixedSize(88, 48);
    connect(interests, &QAbstractButton::clicked, this, [this] { state_->toggleInterests(); });
    row->addWidget(interests);
    row->addWidget(homeDivider(Qt::Vertical));

    auto* searchBox = new FilledBox([] { return drovikColors().listInformationLineColor(); });
    // In a narrow window (down to the minimum window) the search field and RECOMMENDED STYLE
    // give way, so that the whole bar stays on the screen.
    searchBox->setFixedHeight(48);
    searchBox->setMinimumWidth(150);
    searchBox->setMaximumWidth(358);
    auto* searchLayout = new QHBoxLayout(searchBox);
    searchLayout->setContentsMargins(16, 0, 16, 0);
    searchField_ = new QLineEdit;
    searchField_->setObjectName("home.search");
    searchField_->setFrame(false);
    searchField_->setFont(widgets::appFont(widgets::FontFace::regular, 16, 1.6));
    followTexts(searchField_, [this](const l10n::L10n& texts) { searchField_->setPlaceholderText(texts.search()); });
    followColours(container_, searchField_, false);
    connect(searchField_, &QLineEdit::returnPressed, this,
            [this] { services::detach(state_->search(searchField_->text().toStdString())); });
    // A list that shows the catalogue again (a load at a rebuild or a change of keyboard) answers
    // no search: the field under which it shows is emptied, so that the two never disagree. Only
    // the change to the catalogue empties it: a list that showed it already and follows its marks
    // (a late load of another kind) leaves the field over a search's answer as it is.
    for (const auto type : services::kItemTypes) {
        services::withItemType(type, [&]<class Meta>() {
            const auto& provider = services::searchListProviderOf<Meta>();
            auto showed = std::make_shared<bool>(container_.notifier(provider)->showsCatalogue());
            watches_.push_back(container_.listen(provider, [this, &provider, showed](const auto&) {
                const bool shows = container_.notifier(provider)->showsCatalogue();
                if (shows && !*showed) searchField_->clear();
                *showed = shows;
            }));
        });
    }
    searchLayout->addWidget(searchField_);
    row->addSpacing(16);
    row->addWidget(searchBox, 1);
    row->addSpacing(16);

    auto advancedText = std::make_shared<QString>();
    auto* advanced = new widgets::PaintedButton([&container, advancedText](QPainter& painter, const QRect& box, bool) {
        const bool on = container.read(services::detailedProvider);
        paintIndicator(painter, box, on);
        const auto& colours = drovikColors();
        painter.setOpacity(on ? 1.0 : 0.5);
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons, kAdvancedGlyph,
                            QRectF(box.left() + 20, box.center().y() - 12, 24, 24),
                            on ? colours.appBarBackgroundColor() : colours.appBarUnselectedBarColor());
        painter.setPen(colours.textColor());
        painter.setFont(widgets::fittedFont(*advancedText, 14, 1.4, box.width() - 54, 8));
        painter.drawText(box.adjusted(50, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, *advancedText);
    });
    advanced->setObjectName("home.advanced");
    advanced->setFixedSize(125, 48);
    followTexts(advanced, [advanced, advancedText](const l10n::L10n& texts) {
        *advancedText = texts.advanced();
        advanced->update();
    });
    connect(advanced, &QAbstractButton::clicked, this, [this] { state_->toggleAdvanced(); });
    row->addWidget(advanced);
    row->addWidget(homeDivider(Qt::Vertical));

    auto recommendedText = std::make_shared<QString>();
    auto* recommended = new widgets::PaintedButton([recommendedText](QPainter& painter, const QRect& box, bool) {
        const auto& colours = drovikColors();
        const bool dark = colours.brightness() == services::Brightness::dark;
        widgets::paintAsset(painter,
                            dark ? "assets/images/recommended_style.svg"
                                 : "assets/images/recommended_style_light.svg",
                            QRectF(box.left() + 12, box.center().y() - 20, 40, 40));
        painter.setPen(colours.textColor());
        // The label keeps 16 px from the button's end, which in a narrow window is the window's.
        painter.setFont(widgets::fittedFont(*recommendedText, 14, 1.4, box.width() - 76, 8));
        painter.drawText(box.adjusted(60, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, *recommendedText);
    });
    recommended->setObjectName("home.recommendedStyle");
    recommended->setFixedHeight(48);
    recommended->setMinimumWidth(190);
    recommended->setMaximumWidth(217);
    followTexts(recommended, [recommended, recommendedText](const l10n::L10n& texts) {
        *recommendedText = texts.recommendedStyle();
        recommended->update();
    });
    connect(recommended, &QAbstractButton::clicked, this, [&container] {
        container.notifier(selectedMenuProvider)->selectedMenu(DrovikAppMenu::recommendedStyle);
    });
    row->addWidget(recommended, 1);
    row->addStretch();
    return toolBar_;
}

QWidget* DesktopHomePage::makeResultArea() {
    auto* area = new QWidget;
    area->setObjectName("home.results");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget;
    header->setFixedHeight(100);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 2, 0, 0);
    headerLayout->setSpacing(0);
    tabBar_ = new HomeTabBar([this](int tab) { chooseTab(tab); });
    headerLayout->addWidget(tabBar_, 0, Qt::AlignLeft);
    headerLayout->addWidget(homeDivider(Qt::Horizontal));
    auto* sortRow = new QWidget;
    sortRow->setFixedHeight(49);
    auto* sortLayout = new QHBoxLayout(sortRow);
    sortLayout->setContentsMargins(widgets::kSortInset, 0, 0, 0);
    sort_ = new widgets::SortPopup(ContentType::style, [this](ContentType, services::SortOrder order) {
        state_->sort(order);
    });
    sort_->setObjectName("home.sort");
    sort_->setFixedWidth(127);
    sortLayout->addWidget(sort_);
    sortLayout->addStretch();
    headerLayout->addWidget(sortRow);
    column->addWidget(header);

    tabPages_ = new QStackedWidget;
    tabPages_->setObjectName("home.tabPages");
    tabPages_->addWidget(makeTabPage<model::StyleMetaData>(0));
    tabPages_->addWidget(makeTabPage<model::VoiceMetaData>(1));
    tabPages_->addWidget(makeTabPage<model::MultiPadMetaData>(2));
    tabPages_->addWidget(makeTabPage<model::SongMetaData>(3));
    column->addWidget(tabPages_, 1);
    return area;
}

template <class Meta>
QWidget* DesktopHomePage::makeTabPage(int tab) {
    auto* page = new QWidget;
    page->setObjectName(QString("home.tab.%1").arg(tab));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new FilledBox([] { return drovikColors().listInformationLineColor(); });
    strip->setFixedHeight(40);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(16, 0, 24, 0);
    auto* count = new widgets::PaletteText(QString(), widgets::countFont(),
                                           [] { return drovikColors().textColor(); }, 0.5);
    count->setObjectName(QString("home.tab.%1.count").arg(tab));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stripLayout->addWidget(count, 1);
    column->addWidget(strip);

    auto* views = new QStackedWidget;
    const auto& provider = services::searchListProviderOf<Meta>();
    auto* list = new ContentListView(container_, contentRows(container_.read(provider)));
    list->setObjectName(QString("home.tab.%1.list").arg(tab));
    views->addWidget(list);

    auto* empty = new QWidget;
    empty->setObjectName(QString("home.tab.%1.noResult").arg(tab));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(16);
    emptyColumn->addStretch();
    auto* icon = new AssetPicture("assets/images/no_result_icon.svg",
                                  [] { return drovikColors().tabLabelColor(); });
    icon->setFixedSize(64, 64);
    emptyColumn->addWidget(icon, 0, Qt::AlignCenter);
    auto* noResult = new widgets::PaletteText(QString(), widgets::appFont(widgets::FontFace::regular, 20, 2),
                                              [] { return drovikColors().textColor(); });
    auto* tryAnother = new widgets::PaletteText(QString(), widgets::appFont(widgets::FontFace::regular, 14, 1.4),
                                                [] { return drovikColors().textColor(); }, 0.7);
    noResult->setAlignment(Qt::AlignCenter);
    tryAnother->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(noResult, 0, Qt::AlignCenter);
    emptyColumn->addWidget(tryAnother, 0, Qt::AlignCenter);
    emptyColumn->addStretch();
    views->addWidget(empty);

    // A catalogue the server did not answer is no empty answer: the alert's own words.
    auto* unanswered = widgets::unansweredWords(QString("home.tab.%1.unanswered").arg(tab), kUnansweredWidth);
    views->addWidget(unanswered);
    column->addWidget(views, 1);

    // The count line tells an answer's size only: blank while there is none.
    struct Shown {
        TabListShows shows = TabListShows::loading;
        std::size_t rows = 0;
    };
    auto shown = std::make_shared<Shown>();
    const auto countLine = [count, tab, shown](const l10n::L10n& texts) {
        const bool answer = shown->shows == TabListShows::rows || shown->shows == TabListShows::noResult;
        count->setText(answer ? widgets::contentCountText(shown->rows, tabContentType(tab), texts) : QString());
    };
    followTexts(page, [countLine, noResult, tryAnother](const l10n::L10n& texts) {
        countLine(texts);
        noResult->setText(texts.noResult());
        tryAnother->setText(texts.tryAnotherSearch());
    });
    watches_.push_back(container_.watch(provider, [=, this](const services::ContentsList<Meta>& entries) {
        const auto catalogue = container_.notifier(services::ContentsKind<Meta>::listProvider());
        *shown = {tabListShows(entries.size(), catalogue->loadedCompletely(), catalogue->loadUnanswered()),
                  entries.size()};
        countLine(widgets::textsOf(count));
        list->setRows(contentRows(entries));
        views->setCurrentIndex(shown->shows == TabListShows::noResult     ? 1
                               : shown->shows == TabListShows::unanswered ? 2
                                                                          : 0);
        if (sort_) sort_->followList(tabContentType(tab), entries);
    }));
    return page;
}

void DesktopHomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Escape reaches the window from wherever the keyboard is, unless a dialog takes it first.
    if (window() != keyWindow_) {
        if (keyWindow_) keyWindow_->removeEventFilter(this);
        keyWindow_ = window();
        keyWindow_->installEventFilter(this);
    }
    // The start-up runs once, when the page is first in a shown window.
    if (!started_) {
        started_ = true;
        startUp();
    } else if (tabsReady_) {
        // Back on the page: a tab the server did not fill asks again.
        services::refreshCatalogue(container_, static_cast<services::ItemType>(
                                                   container_.read(services::desktopTabProvider)));
    }
    // The tab labels come after the first frame.
    if (!tabsReady_ && !tabsScheduled_) {
        tabsScheduled_ = true;
        QTimer::singleShot(0, this, [this] { setUpTabs(); });
    }
}

void DesktopHomePage::setUpTabs() {
    tabsReady_ = true;
    frame_->setCurrentIndex(1);
    labelTabs();
    // The tabs start at the first, and the advanced panel goes with them.
    tabBar_->setCurrent(0);
    tabPages_->setCurrentIndex(0);
    sort_->setContentType(ContentType::style);
    state_->tabsRenewed();
}

void DesktopHomePage::labelTabs() {
    const auto texts = widgets::textsOf(this);
    tabBar_->setLabels({texts.text(tabKey(0)), texts.text(tabKey(1)), texts.text(tabKey(2)),
                        texts.text(tabKey(3))});
}

void DesktopHomePage::chooseTab(int tab) {
    tabPages_->setCurrentIndex(tab);
    sort_->setContentType(tabContentType(tab));
    state_->changeTab(tab);
}

void DesktopHomePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        if (bindConnecting_) services::connectingService().setupProvidersForBuild(connectingPage_, container_);
        // New labels only: the chosen tab, the detail and pack panels and a road the detail's
        // card started stay, as across a resize (which the panels' own placing follows).
        if (tabsReady_) labelTabs();
    }
    QWidget::changeEvent(event);
}

bool DesktopHomePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == keyWindow_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && scrim_->isVisible() && isVisible() &&
        !packSlide_->hasPack() && widgets::openDialogLayers(this).empty()) {
        closeTopPanel();
        return true;
    }
    if (watched == body_ && event->type() == QEvent::Resize) placePanels();
    if (watched == interests_ && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width()) {
            QTimer::singleShot(0, this, [this] { placePanels(); });
        }
    }
    if (bodyScroll_ && watched == bodyScroll_->viewport() && event->type() == QEvent::Resize) {
        placePanels();
        requestDetail();
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopHomePage::showPanels() {
    const bool advancedShown = container_.read(services::detailedProvider);
    if (advancedShown && !advanced_) {
        advanced_ = new DesktopAdvancedWidget(container_, [this] {
            services::detach(state_->advancedSearch(searchField_->text().toStdString()));
        });
        placePanels();
    } else if (!advancedShown && advanced_) {
        // Out of the page at once, deleted once the event that closed it is over.
        advanced_->hide();
        advanced_->setParent(nullptr);
        advanced_->deleteLater();
        advanced_ = nullptr;
        placePanels();
    }
    const bool interestsShown = container_.read(services::myKeyboardInterestsProvider);
    if (interestsShown && !interests_) {
        interests_ = new DesktopInterestsPanel(
            container_,
            [this](std::string value, services::SearchAttribute kind) {
                services::detach(state_->searchInterest(std::move(value), kind));
            },
            body_);
        // Its scroll bar comes and goes with its height, and its width with it.
        interests_->installEventFilter(this);
        placePanels();
        interests_->show();
    } else if (!interestsShown && interests_) {
        // Out of the page at once, deleted once the event that closed it is over.
        interests_->hide();
        interests_->setParent(nullptr);
        interests_->deleteLater();
        interests_ = nullptr;
        placePanels();
    }
    if (interests_) interests_->raise();
    toolBar_->update();
    for (auto* button : toolBar_->findChildren<QAbstractButton*>()) button->update();
}

void DesktopHomePage::closeTopPanel() {
    // As the panel's own toggle closes it; the interests panel lies over the advanced one.
    if (interests_ && interests_->parentWidget() == scrim_) {
        state_->toggleInterests();
    } else if (advanced_ && advanced_->parentWidget() == scrim_) {
        state_->toggleAdvanced();
    }
}

void DesktopHomePage::placePanels() {
    // Each panel stands beside the results where they keep their least width (the detail column
    // narrowed); else it lies over the page on the scrim, which dims the whole page beneath, as a
    // drawer's, so that a text the panel cuts reads as beneath it. The slack of the narrowing
    // keeps a panel's passing scroll bar from sending it over a page that has room for it.
    int room = bodyScroll_->viewport()->width();
    const int least = 1 + HomeTabBar::kMinimumWidth + 1 + kDetailNarrowest;
    bool over = false;
    const auto place = [&](QWidget* panel) {
        if (!panel) return;
        const bool beside = room >= panel->minimumWidth() + least;
        if (auto* advanced = dynamic_cast<DesktopAdvancedWidget*>(panel)) advanced->setOverlaid(!beside);
        const bool inLayout = bodyLayout_->indexOf(panel) >= 0;
        if (beside) {
            room -= panel->minimumWidth();
            if (!inLayout) {
                panel->setParent(body_);
                bodyLayout_->insertWidget(0, panel);
            }
        } else {
            over = true;
            if (inLayout) bodyLayout_->removeWidget(panel);
            if (panel->parentWidget() != scrim_) panel->setParent(scrim_);
            panel->setGeometry(0, 0, panel->minimumWidth(), std::max(0, body_->height() - 1));
        }
        panel->show();
        panel->raise();
    };
    place(advanced_);
    // The interests panel at the left of the advanced one.
    place(interests_);
    scrim_->setGeometry(0, 1, body_->width(), std::max(0, body_->height() - 1));
    scrim_->setVisible(over);
    if (over) scrim_->raise();
    detailColumn_->setFixedWidth(std::clamp(room - 1 - HomeTabBar::kMinimumWidth - 1, kDetailNarrowest, kDetailWidth));
}

void DesktopHomePage::requestDetail() {
    // Coalesced and run later: the card that caused the change may be the one replaced.
    if (detailRequested_) return;
    detailRequested_ = true;
    QTimer::singleShot(0, this, [this] { rebuildDetail(); });
}

const void* DesktopHomePage::shownCatalogueEntry() const {
    return withTab(container_.read(services::desktopTabProvider), [&]<class Meta>() -> const void* {
        const auto selected = container_.read(selectedProviderOf<Meta>());
        return container_.notifier(services::ContentsKind<Meta>::listProvider())->find(selected->id()).get();
    });
}

void DesktopHomePage::rebuildDetail() {
    detailRequested_ = false;
    detailEntry_ = shownCatalogueEntry();
    const int tab = container_.read(services::desktopTabProvider);
    const ContentType type = tabContentType(tab);
    const bool flag = container_.read(services::contentsDetailedProvider);
    // The room the body really has: a panel taller than it would raise the page's minimum
    // height at every rebuild.
    const double panelHeight = bodyScroll_->viewport()->height();
    auto* panel = withTab(tab, [&]<class Meta>() -> DesktopDetailWidget* {
        const auto selected = container_.read(selectedProviderOf<Meta>());
        const bool found =
            container_.notifier(services::ContentsKind<Meta>::listProvider())->find(selected->id()) != nullptr;
        if (!found) packSlide_->slideOut();
        const DetailPanelKey key{type, selected->id(), selected->name(), detailCardVisible(flag, found), found};
        if (detail_ && key == detailKey_) {
            // Only the room changed: the same panel at the new height keeps its card, the
            // reader's place and any road the card started.
            detail_->setPanelHeight(panelHeight);
            return nullptr;
        }
        detailKey_ = key;
        return detailView(*selected, panelHeight,
                          [this](const model::PackDetailMetaData& pack, const std::vector<model::PackItem>& items) {
                              packSlide_->openPack(pack, items);
                          },
                          container_, type, key.visible);
    });
    if (!panel) return;
    if (detail_) {
        detail_->hide();
        detail_->setParent(nullptr);
        detail_->deleteLater();
    }
    detail_ = panel;
    detailColumn_->layout()->addWidget(detail_);
}

}  // namespace app::desktop
