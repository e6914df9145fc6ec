/*
 * Builds one page for either of two content lists and keeps its header, its tab pages and its view
 * model in step. Taps, swipes and sort picks change the view model first, then showTab or refresh
 * carries the result to the widgets; changes of the catalogue lists arrive through subscriptions
 * and end in refresh too. The header works out its own height from the blocks it holds, and the
 * stack of tab pages takes the room below. kind_ is set at construction and decides the concrete
 * class behind state_, which the casts further down rely on.
 */
#include "app/compact/content_tabs_page.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <stdexcept>

#include "app/compact/app_bar.h"
#include "app/compact/bar_kinds.h"
#include "app/compact/contents_bar_switcher.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/preview_rows.h"
#include "app/compact/queue_blocks.h"
#include "app/compact/side_swipe.h"
#include "app/compact/units.h"
#include "app/desktop/favorites_page.h"
#include "app/desktop/install_queue_page.h"
#include "app/desktop/swipe_row.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/services/search_all_kinds.h"
#include "app/services/search_lists.h"
#include "app/widgets/app_bar_background.h"
#include "app/widgets/count_text.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"
#include "app/widgets/sort_popup.h"

namespace app::compact {

using desktop::kContentTabs;
using model::ContentType;
using services::ProviderContainer;
using widgets::drovikColors;

namespace {

// The first four are design units that the header's layout turns into pixels; kCountRight goes
// unconverted to the maker of the count strips.
constexpr double kTopGap = 10;
constexpr double kSortStart = 16;
constexpr double kSortBoxWidth = 127;
constexpr double kSortGap = 16;
constexpr double kCountRight = 24;
// The width the alert's words wrap at in a tab the server could not fill.
constexpr int kUnansweredListWidth = 300;

// The favourites page names its song tab with the plural text, the queue page with the singular.
QString tabLabel(ContentTabsKind kind, ContentType type, const l10n::L10n& texts) {
    if (kind == ContentTabsKind::favorites && type == ContentType::song) return texts.songs();
    return desktop::contentTypeLabel(type, texts);
}

HostingPage hostingPage(ContentTabsKind kind) {
    return kind == ContentTabsKind::favorites ? HostingPage::favorites : HostingPage::installQueue;
}

QColor faded(QColor color, double opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

}  // namespace

// The header: drawn on the app bar's gradient, laid out in design units.
class ContentTabsPage::Header : public QWidget {
public:
    Header(ProviderContainer& container, ContentTabsPage* page)
        : QWidget(page), container_(container), page_(page) {
        // name() puts the page's object name in front, so the page has to be named before it
        // builds its header.
        setObjectName(page->name("header"));
        demo_ = mobileDemoArea(this);
        keyboard_ = CommonMobileWidgets::keyboardIconButton(container, 1.0);
        keyboard_->setParent(this);
        // A change of the selected keyboard can show or hide the DEMO strip, which moves
        // everything below it.
        subscriptions_.push_back(container.listen(services::selectedInstrumentProvider,
                                                  [this](const auto&) { layOut(); }));
        // The arrow under the queue page's keyboard button depends on the connection; layOut ends
        // in update(), so it is repainted even when no length has changed.
        subscriptions_.push_back(container.listen(services::connectedInstrumentProvider,
                                                  [this](const auto&) { layOut(); }));
    }

    void setTitle(QString title) {
        title_ = std::move(title);
        update();
    }

    // Stacks the rows from the top down with a running `top`, which ends as the header's height.
    // At one pixel per unit, without DEMO strip and blocks: 10 gap + 47 title + 1 line + 50 tabs +
    // 1 line + 47 sort row = 156. The page's tab row, sort label and page stack must exist before
    // the first call, since they are placed from here.
    void layOut() {
        const Units units = Units::of(this);
        const bool demo = services::isDemoMode(container_);
        int top = units.px(kTopGap);
        demo_->setVisible(demo);
        if (demo) {
            demo_->setGeometry(0, top, width(), units.px(mobileDemoAreaHeight));
            top += units.px(mobileDemoAreaHeight);
        }
        titleRow_ = QRect(0, top, width(), units.px(kTitleRowHeight));
        CommonMobileWidgets::placeTitleRowButton(keyboard_, titleRow_, units);
        // QRect::bottom() is the last row inside the rectangle, hence the 1: a title row at 10 and
        // 47 high has its bottom at 56, and the next part starts at 57.
        top = titleRow_.bottom() + 1;
        for (QWidget* block : blocks_) {
            const int height = block->sizeHint().height();
            block->setGeometry(0, top, width(), height);
            top += height;
        }
        // At least one pixel, so that the dividers do not vanish at a small scale. paintEvent
        // works out the same thickness; change both together.
        const int line = std::max(1, units.px(1));
        lines_[0] = top;
        top += line;
        page_->tabRow_->setGeometry(0, top, width(), units.px(kTabRowHeight));
        top += units.px(kTabRowHeight);
        lines_[1] = top;
        top += line;
        sortRow_ = QRect(0, top, width(), units.px(kSortRowHeight));
        const int sortLeft = units.px(kSortStart);
        // Leaves 6 units free above and below the box: in a row of 47 it is 35 high.
        sortBox_ = QRect(sortLeft, top + units.px(6), units.px(kSortBoxWidth),
                         sortRow_.height() - units.px(12));
        // The label stands inset in its box, as the desktop pages' does.
        page_->sort_->setGeometry(sortBox_.adjusted(units.px(widgets::kSortInset), 0, 0, 0));
        if (install_) {
            const int left = sortBox_.right() + 1 + units.px(kSortGap);
            // The block keeps its own height and draws its control at its right end.
            const int height = install_->sizeHint().height();
            // Centred in the sort row and as wide as the rest of the header: a block 27 high in a
            // row of 47 starts 10 below the row's top.
            install_->setGeometry(left, top + (sortRow_.height() - height) / 2, width() - left,
                                  height);
        }
        top += sortRow_.height();
        // The resize that setFixedHeight causes calls layOut again; that second pass finds the
        // height equal and goes no further, so this test is what ends the recursion. The page
        // stack starts at the header's bottom edge and has to move along.
        if (height() != top) {
            setFixedHeight(top);
            page_->placePages();
        }
        update();
    }

    // Blocks under the title row, each as high as it asks, and the install block of the sort row.
    void addBlock(QWidget* block) {
        // The header becomes the block's parent and so deletes it. Blocks are stacked in the order
        // they are added, and adding one does not lay out by itself.
        block->setParent(this);
        blocks_.push_back(block);
    }
    void setInstallBlock(QWidget* block) {
        block->setParent(this);
        install_ = block;
    }
    const QRect& titleRow() const { return titleRow_; }

protected:
    // The header has no QLayout. Qt posts a LayoutRequest to a visible parent when a child calls
    // updateGeometry(), and this is how a block's new size hint gets into the hand-made layout.
    bool event(QEvent* event) override {
        // A block asks for another height (it empties while no keyboard is connected).
        if (event->type() == QEvent::LayoutRequest) layOut();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        layOut();
    }
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        widgets::paintAppBarBackground(painter, rect(), false);
        const auto& colors = drovikColors();
        const int line = std::max(1, units.px(1));
        // Uses the offsets stored by the last layOut, so a divider stands exactly in the gap left
        // for it around the tab row.
        for (const int y : lines_)
            painter.fillRect(QRect(0, y, width(), line), colors.dividerColor());
        CommonMobileWidgets::paintTitleRowText(painter, titleRow_, title_, units);
        if (page_->kind_ == ContentTabsKind::installQueue &&
            container_.read(services::connectedInstrumentProvider)) {
            // The arrow is centred under the button and starts right below its last pixel row,
            // twice as wide as high: 8 by 4 at one pixel per unit.
            const QRect button = keyboard_->geometry();
            const double side = units.length(8);
            widgets::paintAsset(
                painter, "assets/images/instrument_drive_arrow.svg",
                QRectF(button.center().x() - side / 2, button.bottom() + 1, side, side / 2),
                colors.tabLabelColor());
        }
        // The rounded box belongs to the header, not to the sort label: the label is a child inset
        // from the box's left edge and is drawn above it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(colors.tabLabelColor(), 0.08));
        painter.drawRoundedRect(QRectF(sortBox_), units.radius(8), units.radius(8));
    }

private:
    ProviderContainer& container_;
    ContentTabsPage* page_;
    QWidget* demo_;
    QAbstractButton* keyboard_;
    std::vector<QWidget*> blocks_;
    QWidget* install_ = nullptr;
    QString title_;
    QRect titleRow_;
    QRect sortRow_;
    QRect sortBox_;
    std::array<int, 2> lines_{};
    std::vector<services::Subscription> subscriptions_;
};

// A tab's page: the count strip over the list, the contents bar floating at the bottom centre.
class ContentTabsPage::TabPage : public QWidget {
public:
    // Takes the four widgets over as children. The alert's words start hidden; from then on the
    // page's refresh decides whether they or the list are seen.
    TabPage(desktop::InformationStrip* count, PreviewListView* list, ContentsBarSwitcher* bar,
            QWidget* unanswered)
        : count_(count), list_(list), bar_(bar), unanswered_(unanswered) {
        count->setParent(this);
        list->setParent(this);
        unanswered->setParent(this);
        unanswered->hide();
        bar->setParent(this);
        bar->raise();
        // The switcher receives a LayoutRequest when a child of its own changes its size hint.
        // Watching for it here moves the bar to fit its new size without a resize of the page.
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) placeBar();
        // The event is only observed; the switcher still handles it itself.
        return false;
    }
    // The strip takes the top and the list the rest: in a page 600 high with a strip of 40 pixels
    // the list starts at 40 and is 560 high. The alert's words get the list's rectangle whether
    // shown or not, so switching between the two needs no new layout.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int strip = Units::of(this).px(kCountStripHeight);
        count_->setGeometry(0, 0, width(), strip);
        list_->setGeometry(0, strip, width(), height() - strip);
        unanswered_->setGeometry(list_->geometry());
        placeBar();
    }

private:
    // Centres the bar on its size hint and sets it on the bottom edge: a bar 374 wide in a page of
    // 400 starts at 13. It covers part of the list, so it is raised again after placing.
    void placeBar() {
        const QSize size = bar_->sizeHint();
        bar_->setGeometry((width() - size.width()) / 2, height() - size.height(), size.width(),
                          size.height());
        bar_->raise();
    }

    desktop::InformationStrip* count_;
    PreviewListView* list_;
    ContentsBarSwitcher* bar_;
    QWidget* unanswered_;  // the network alert's words, in the list's place
};

// The order matters: the view model comes first because the rows are read from it, then the object
// name, then the widgets, and the listeners after the tabs are built, because their callbacks
// reach into tabs_.
ContentTabsPage::ContentTabsPage(ProviderContainer& container, ContentTabsKind kind,
                                 QWidget* parent)
    : QWidget(parent), container_(container), kind_(kind) {
    if (kind == ContentTabsKind::favorites) {
        state_ = std::make_unique<desktop::FavoritesViewModel>(container);
    } else {
        state_ = std::make_unique<desktop::InstallQueueViewModel>(container);
    }
    // From here on name() gives full names; the parts below take theirs from it.
    setObjectName(kind == ContentTabsKind::favorites ? "compact.favorites"
                                                     : "compact.installQueue");

    std::vector<IconTab> iconTabs;
    // The tab row and the page stack are both filled in the order of kContentTabs, so one index
    // serves for both, as showTab assumes.
    for (const ContentType type : kContentTabs) {
        iconTabs.push_back(
            {name("tab.") + contentTypeName(type), contentTabGlyph(type),
             [kind, type](const l10n::L10n& texts) { return tabLabel(kind, type, texts); }});
    }
    IconTabMetrics metrics;
    metrics.height = kTabRowHeight;
    metrics.start = 16;
    metrics.inset = 12;
    metrics.fontSize = 14;
    tabRow_ = new IconTabRow(
        name("tabs"), std::move(iconTabs), [this](int index) { tapTab(index); }, metrics);
    // The type given here is just a start: showTab below sets the one of the chosen tab.
    sort_ = new widgets::SortPopup(
        ContentType::style, [this](ContentType, services::SortOrder order) { pickOrder(order); });
    sort_->setObjectName(name("sort"));
    header_ = new Header(container, this);
    // Both become children of the header, which places them, while the page keeps its pointers to
    // drive them.
    tabRow_->setParent(header_);
    sort_->setParent(header_);
    if (kind == ContentTabsKind::installQueue) {
        header_->addBlock(new QueueMemoryBlock(container));
        header_->setInstallBlock(new QueueInstallBlock(container));
    }

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(name("pages"));
    for (const ContentType type : kContentTabs) {
        Tab& made = tab(type);
        made.count = CommonMobileWidgets::informationStrip(name("count.") + contentTypeName(type),
                                                           10, kCountRight);
        // withBarKind turns the type known at run time into the template argument Meta, so that a
        // plain loop over the types can reach the typed providers of each kind.
        auto previews = withBarKind(type, [&]<class Meta>() {
            auto entries = catalogueEntries<Meta>(container, *rows(type));
            return previewRows(hostingPage(kind), std::move(entries));
        });
        made.list = new PreviewListView(container, std::move(previews));
        made.list->setObjectName(name("list.") + contentTypeName(type));
        made.list->setUniformItemSizes(false);
        made.list->setEndSpace(kEndSpace);
        made.swipe = new desktop::SwipeToRemove(
            made.list, [this, type](int row) { removeRow(type, row); }, desktop::SwipeDurations(),
            kRevealShare);
        auto* delegate = new desktop::SwipeRowDelegate(
            made.swipe, kind == ContentTabsKind::installQueue, made.list);
        // Every row of the queue is queued: its mark's slot stays empty.
        delegate->setQueueMark(kind == ContentTabsKind::favorites);
        made.list->setRowDelegate(delegate);
        made.list->onRowTapped = [list = made.list](int row) { list->selectRow(row); };
        made.bar = new ContentsBarSwitcher(container, type, BarRule::content);
        made.bar->setObjectName(name("bar.") + contentTypeName(type));
        made.unanswered = widgets::unansweredWords(name("unanswered.") + contentTypeName(type), kUnansweredListWidth);
        made.page = new TabPage(made.count, made.list, made.bar, made.unanswered);
        pages_->addWidget(made.page);
        // Last in the round: refresh uses the tab's swipe, list, count, bar and alert without
        // testing for null.
        refresh(type);
    }

    // The lists are drawn anew when the player or a selection changes: no pane stays open.
    const auto close = [this](const auto&) { closeSwipes(); };
    subscriptions_.push_back(container.listen(services::justAudioStateProvider, close));
    for (const ContentType type : kContentTabs) {
        withBarKind(type, [&]<class Meta>() {
            // A change of one kind's list renews that kind's tab alone, while a change of its
            // selection just closes the open panes, on whichever tab they are.
            subscriptions_.push_back(
                container.listen(services::ContentsKind<Meta>::listProvider(),
                                 [this, type](const auto&) { refresh(type); }));
            subscriptions_.push_back(container.listen(BarKind<Meta>::selected(), close));
        });
    }
    header_->setTitle(widgets::textsOf(this).text(
        kind == ContentTabsKind::favorites ? l10n::Key::favorites : l10n::Key::installQueue));
    // Tab row, stack and sort label take their first state from the view model, not from their own
    // defaults.
    showTab();
    // The two callbacks share swipeOnRow_: the second notes whether the gesture belongs to a row,
    // and the first reads that note to decide whether the page may take the swipe.
    new SideSwipe(
        pages_,
        [this](bool towardsNext, QWidget* target) {
            const Tab& shown = tab(state_->type());
            const bool rowBusy = shown.swipe->phase() != desktop::SwipeToRemove::Phase::idle;
            // On a row at rest a swipe towards the next tab is refused and one towards the
            // previous tab is taken. With a pane open or moving, both directions are left to the
            // row. Below the last row both change the tab.
            if (swipeOnRow_ && (towardsNext || rowBusy)) return SideSwipe::Taken::no;
            // No wrapping round: with four tabs, going back from 0 gives -1 and going on from 3
            // gives 4, and both are refused.
            const int next = state_->tab() + (towardsNext ? 1 : -1);
            if (next < 0 || next >= static_cast<int>(kContentTabs.size()))
                return SideSwipe::Taken::no;
            swipeToTab(next);
            // The list's own swipe watcher ends its drag with this release; it is never a row tap.
            return target == shown.list->viewport() ? SideSwipe::Taken::yesAndPassOn
                                                    : SideSwipe::Taken::yes;
        },
        [this](QWidget* target, QPoint at) {
            // A row's drag towards its start is its REMOVE pane's, and so is an open pane's.
            const Tab& shown = tab(state_->type());
            // `at` is in global coordinates and indexAt wants the viewport's. In the empty space
            // under the last row the index is invalid, so a drag there counts as free of rows.
            swipeOnRow_ =
                shown.swipe->phase() != desktop::SwipeToRemove::Phase::idle ||
                (target == shown.list->viewport() &&
                 shown.list->indexAt(shown.list->viewport()->mapFromGlobal(at)).isValid());
        });
}

ContentTabsPage::~ContentTabsPage() {
    // The listeners' callbacks hold `this`; they end here, before the view model and the child
    // widgets are destroyed.
    subscriptions_.clear();
}

QString ContentTabsPage::name(const QString& part) const {
    return objectName() + "." + part;
}

ContentTabsPage::Tab& ContentTabsPage::tab(ContentType type) {
    // A pack has no tab. The other types are indexed by their enum value, so those values must
    // stay within the four entries of tabs_.
    if (type == ContentType::pack) throw std::invalid_argument("Not Implements");
    return tabs_[static_cast<std::size_t>(type)];
}
const ContentTabsPage::Tab& ContentTabsPage::tab(ContentType type) const {
    if (type == ContentType::pack) throw std::invalid_argument("Not Implements");
    return tabs_[static_cast<std::size_t>(type)];
}

QWidget* ContentTabsPage::header() const {
    return header_;
}

PreviewListView* ContentTabsPage::list(ContentType type) const {
    return tab(type).list;
}
desktop::SwipeToRemove* ContentTabsPage::swipe(ContentType type) const {
    return tab(type).swipe;
}
desktop::InformationStrip* ContentTabsPage::countStrip(ContentType type) const {
    return tab(type).count;
}
ContentsBarSwitcher* ContentTabsPage::barSwitcher(ContentType type) const {
    return tab(type).bar;
}

std::unique_ptr<desktop::ContentRows> ContentTabsPage::rows(ContentType type) const {
    // The cast is unchecked and holds because the constructor chose the view model's class by the
    // same kind_.
    if (kind_ == ContentTabsKind::favorites)
        return static_cast<const desktop::FavoritesViewModel&>(*state_).rows(type);
    return static_cast<const desktop::InstallQueueViewModel&>(*state_).rows(type);
}

void ContentTabsPage::refresh(ContentType type) {
    Tab& shown = tab(type);
    // An open pane stands on a row number, and after the new rows are set that number may be
    // another item's; so it is closed first.
    shown.swipe->close();
    // A catalogue the server did not answer gives no empty answer: the alert's words instead.
    const bool away = services::catalogueUnanswered(container_, static_cast<services::ItemType>(type));
    shown.list->setVisible(!away);
    shown.unanswered->setVisible(away);
    withBarKind(type, [&]<class Meta>() {
        auto entries = catalogueEntries<Meta>(container_, *rows(type));
        // No count while the catalogue is unanswered: a zero would read as an empty list.
        shown.count->setText(away ? QString()
                                  : widgets::contentCountText(entries.size(), type, widgets::textsOf(this),
                                                              widgets::CountForm::alwaysPlural));
        // The bar copies the entries before the next statement moves them into the preview rows.
        // The other way round it would get a moved-from container.
        shown.bar->setList(ContentsRecords(entries.begin(), entries.end()));
        shown.list->setPreviewRows(previewRows(hostingPage(kind_), std::move(entries)));
    });
}

void ContentTabsPage::closeSwipes() {
    for (const Tab& each : tabs_) {
        if (each.swipe) each.swipe->close();
    }
}

// Tap and swipe differ just in the call to the view model; the widgets follow both through
// showTab.
void ContentTabsPage::tapTab(int index) {
    state_->chooseTab(index);
    showTab();
}

void ContentTabsPage::swipeToTab(int index) {
    state_->swipeToTab(index);
    showTab();
}

// Works on the view model's current type; the type the popup hands over is dropped in the
// constructor's callback. No listener here follows the sort order, so the tab is refreshed
// directly.
void ContentTabsPage::pickOrder(services::SortOrder order) {
    const ContentType type = state_->type();
    state_->setOrder(type, order);
    refresh(type);
}

void ContentTabsPage::removeRow(ContentType type, int row) {
    const Tab& removed = tab(type);
    const desktop::ContentRows& rows = removed.list->contentModel().rows();
    // Ignores a row outside the list, such as a number taken before the list became shorter.
    if (row < 0 || row >= rows.size()) return;
    // A copy, not a reference: the calls below can lead to refresh, which replaces the rows this
    // id is read from.
    const std::string id = rows.at(row).id();
    withBarKind(type, [&]<class Meta>() {
        // Another item's selection stays as it is; the ids are compared for that.
        if (container_.read(BarKind<Meta>::selected())->id() == id) {
            container_.notifier(BarKind<Meta>::selected())->clear();
            container_.notifier(BarKind<Meta>::opened())->set(false);
        }
    });
    // The tab is not refreshed from here: its rows are renewed by the constructor's listener when
    // the kind's list changes.
    if (kind_ == ContentTabsKind::favorites) {
        static_cast<desktop::FavoritesViewModel&>(*state_).remove(type, id);
    } else {
        static_cast<desktop::InstallQueueViewModel&>(*state_).remove(type, id);
    }
}

// Reads the view model and changes nothing in it, so it has to run after the tab was chosen there.
void ContentTabsPage::showTab() {
    tabRow_->setCurrent(state_->tab());
    pages_->setCurrentIndex(state_->tab());
    sort_->setContentType(state_->type());
}

void ContentTabsPage::relabel() {
    header_->setTitle(widgets::textsOf(this).text(
        kind_ == ContentTabsKind::favorites ? l10n::Key::favorites : l10n::Key::installQueue));
    // The labels are functions of the texts, and their widths differ between languages, so the row
    // is laid out anew.
    tabRow_->layOut();
}

void ContentTabsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs at each show, so coming back to the page is enough to ask again.
    state_->askAgainIfUnanswered();
}

void ContentTabsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    relabel();
    // The count texts are built in refresh from the current language and would otherwise stay in
    // the old one.
    for (const ContentType type : kContentTabs) refresh(type);
}

void ContentTabsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the header's present height and changes its width; layOut then corrects the height if
    // needed. It is called outright because a change of the page's height alone sends the header
    // no resize event.
    header_->setGeometry(0, 0, width(), header_->height());
    header_->layOut();
    // layOut places the stack just when the header's height changed; this covers a page that
    // changed size under an unchanged header.
    placePages();
}

void ContentTabsPage::placePages() {
    // A header higher than the page leaves the stack a height of 0: 156 in a page of 100 would
    // otherwise give -56.
    pages_->setGeometry(0, header_->height(), width(), std::max(0, height() - header_->height()));
}

void ContentTabsPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

}  // namespace app::compact
