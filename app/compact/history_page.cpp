/*
 * Shows folders, or the records of one open folder, for two sides with one page per content type
 * on each. Taps pass through a HistoryTabController and swipes through swipe(); both write the
 * choice to model_, and refresh() then copies the model's state into the widgets. Provider changes
 * end in refresh() as well, so a change to what is shown belongs in the model first. Tab indices
 * serve directly as page indices, so tabs and pages must keep one order. The header lays itself
 * out and, when its height changes, has the page place the area below it.
 */
#include "app/compact/history_page.h"

#include "app/compact/side_swipe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/compact/app_bar.h"
#include "app/compact/backdrop_blur.h"
#include "app/compact/history_list.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/units.h"
#include "app/desktop/favorites_page.h"
#include "app/services/history_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/app_bar_background.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"

namespace app::compact {

using desktop::kContentTabs;
using model::ContentType;
using services::ProviderContainer;
using widgets::drovikColors;

namespace {

constexpr double kHeadlineTextSize = 12;
constexpr double kHeadlineRight = 16;
// The width the alert's words wrap at in a folder the server could not fill.
constexpr int kUnansweredHistoryWidth = 300;

// The pages are added in this order and picked by type tab index, so installed must stay first, at
// index 0, like its tab.
constexpr std::array<HistoryPage::Side, 2> kSides{HistoryPage::Side::installed,
                                                  HistoryPage::Side::previewed};

QString sideName(HistoryPage::Side side) {
    return side == HistoryPage::Side::installed ? QStringLiteral("installed")
                                                : QStringLiteral("previewed");
}

// The folder rows in logical pixels: the picture, the label right after it, lines only between
// rows.
desktop::HistoryFolderMetrics folderMetrics() {
    desktop::HistoryFolderMetrics metrics;
    metrics.iconLeft = 16;
    metrics.iconSize = 24;
    metrics.labelLeft = 48;
    metrics.labelRight = 16;
    metrics.fontSize = 16;
    metrics.lineAfterLast = false;
    return metrics;
}

// A folder list: taps only, no selection, free space under the last row that scrolls with it.
class FolderListView : public QListView {
public:
    // An endSpace of 0 leaves the scroll range as QListView computes it.
    FolderListView(const QString& name, int endSpace) : endSpace_(endSpace) {
        setObjectName(name);
        setFrameShape(QFrame::NoFrame);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        setUniformItemSizes(true);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    }

protected:
    void updateGeometries() override {
        // The base call sets the range from the contents alone, so the wider range must follow it.
        // Contents of 500, an end space of 100 and a viewport of 400 give a maximum of 200;
        // contents of 250 would give -50, which becomes 0.
        QListView::updateGeometries();
        if (endSpace_ <= 0) return;
        verticalScrollBar()->setRange(
            0, std::max(0, contentsSize().height() + endSpace_ - viewport()->height()));
    }

private:
    int endSpace_;
};

}  // namespace

// --- tab controller --------------------------------------------------------------------------

HistoryTabController::HistoryTabController(int length, std::function<void(int)> onTapChange)
    : length_(length), onTapChange_(std::move(onTapChange)) {}

void HistoryTabController::tap(int index) {
    // With a length of 2, a new controller ignores 2, -1 and also 0, which is already chosen.
    if (index < 0 || index >= length_ || index == index_) return;
    // Stored before the call, so a listener that asks index() sees the new tab.
    index_ = index;
    if (onTapChange_) onTapChange_(index);
}

void HistoryTabController::swipe(int index) {
    if (index >= 0 && index < length_) index_ = index;
}

// --- header ----------------------------------------------------------------------------------

// The app bar: the blurred backdrop under the gradient, the DEMO strip while no keyboard is
// selected, the title row with the keyboard button, and the two tab rows between divider lines.
class HistoryPage::Header : public QWidget {
public:
    // Needs a page whose two tab rows already exist, because layOut() places them through page_.
    Header(ProviderContainer& container, HistoryPage* page)
        : QWidget(page), container_(container), page_(page) {
        setObjectName("compact.history.header");
        demo_ = mobileDemoArea(this);
        keyboard_ = CommonMobileWidgets::keyboardIconButton(container, 1.0);
        keyboard_->setParent(this);
        subscriptions_.push_back(container.listen(services::selectedInstrumentProvider,
                                                  [this](const auto&) { layOut(); }));
    }

    void layOut() {
        const Units units = Units::of(this);
        const bool demo = services::isDemoMode(container_);
        const int line = std::max(1, units.px(1));
        int top = units.px(kTopGap);
        demo_->setVisible(demo);
        if (demo) {
            demo_->setGeometry(0, top, width(), units.px(mobileDemoAreaHeight));
            top += units.px(mobileDemoAreaHeight);
        }
        titleRow_ = QRect(0, top, width(), units.px(kTitleRowHeight));
        CommonMobileWidgets::placeTitleRowButton(keyboard_, titleRow_, units);
        // QRect::bottom() is the last row inside the rectangle: a title row at 10 with a height of
        // 72 has its bottom at 81, and the next part starts at 82.
        top = titleRow_.bottom() + 1;
        lines_[0] = top;
        top += line;
        page_->typeTabs_->setGeometry(0, top, width(), units.px(kTypeTabHeight));
        top += units.px(kTypeTabHeight);
        lines_[1] = top;
        top += line;
        // At one pixel per unit without the strip, the rows above end at 134 (10 + 72 + 1 + 50 +
        // 1). The bar is 203 high, its last line lies at 202, and the content tabs get the 68
        // between.
        const int height = units.px(kAppBarHeight + (demo ? mobileDemoAreaHeight : 0.0));
        // The line under the content tabs is the bar's bottom edge.
        lines_[2] = height - line;
        page_->contentTabs_->setGeometry(0, top, width(), lines_[2] - top);
        // Fixing the height can resize the header and so enter layOut() again; the comparison ends
        // that, because the second pass finds the height already set. The pages start at the
        // header's lower edge and have to move with it.
        if (this->height() != height) {
            setFixedHeight(height);
            page_->placePages();
        }
        update();
    }

    void setTitle(QString title) {
        title_ = std::move(title);
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        layOut();
    }
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        const auto& colors = drovikColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(QPoint(0, 0), backdrop_.under(this));
        widgets::paintAppBarBackground(painter, rect(), false, false);
        const int line = std::max(1, units.px(1));
        for (const int y : lines_)
            painter.fillRect(QRect(0, y, width(), line), colors.dividerColor());
        CommonMobileWidgets::paintTitleRowText(painter, titleRow_, title_, units);
    }

private:
    ProviderContainer& container_;
    HistoryPage* page_;
    QWidget* demo_;
    QAbstractButton* keyboard_;
    QString title_;
    QRect titleRow_;
    std::array<int, 3> lines_{};
    BlurredBackdrop backdrop_{kBlurSigma};
    std::vector<services::Subscription> subscriptions_;
};

// --- page ------------------------------------------------------------------------------------

HistoryPage::HistoryPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), model_(container, [this] { refresh(); }) {
    setObjectName("compact.history");

    IconTabMetrics typeMetrics;
    typeMetrics.height = kTypeTabHeight;
    typeMetrics.start = 16;
    typeMetrics.inset = 12;
    typeMetrics.fontSize = 16;
    std::vector<IconTab> typeTabs{
        {"compact.history.typeTab.installed", 0,
         [](const l10n::L10n& texts) { return texts.installed(); }},
        {"compact.history.typeTab.previewed", 0,
         [](const l10n::L10n& texts) { return texts.previewed(); }},
    };
    // The callback looks the controller up at the time of the tap, since initializeTabs() makes it
    // later and replaces it on a language change.
    typeTabs_ = new IconTabRow(
        "compact.history.typeTabs", std::move(typeTabs),
        [this](int index) { typeTabController_->tap(index); }, typeMetrics);

    IconTabMetrics contentMetrics;
    contentMetrics.height = kContentTabHeight;
    contentMetrics.start = 16;
    contentMetrics.inset = 12;
    contentMetrics.fontSize = 14;
    contentMetrics.face = widgets::FontFace::light;
    std::vector<IconTab> contentTabs;
    // Tabs here and pages below are both made in the order of kContentTabs, so one index fits
    // both.
    for (const ContentType type : kContentTabs) {
        contentTabs.push_back(
            {"compact.history.contentTab." + contentTypeName(type), contentTabGlyph(type),
             [type](const l10n::L10n& texts) { return desktop::contentTypeLabel(type, texts); }});
    }
    contentTabs_ = new IconTabRow(
        "compact.history.contentTabs", std::move(contentTabs),
        [this](int index) { contentsTabController_->tap(index); }, contentMetrics);

    header_ = new Header(container, this);
    typeTabs_->setParent(header_);
    contentTabs_->setParent(header_);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName("compact.history.pages");
    for (const Side side : kSides) {
        auto* sidePages = new QStackedWidget;
        sidePages->setObjectName("compact.history." + sideName(side));
        sides_[static_cast<std::size_t>(side)] = sidePages;
        pages_->addWidget(sidePages);
        for (const ContentType type : kContentTabs) {
            const QString name = "compact.history." + sideName(side) + "." + contentTypeName(type);
            Tab& made = tab(side, type);
            made.page = new QWidget;
            made.page->setObjectName(name);
            auto* column = new QVBoxLayout(made.page);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            made.headline = CommonMobileWidgets::informationStrip(
                name + ".headline", kHeadlineTextSize, kHeadlineRight);
            column->addWidget(made.headline);
            made.body = new QStackedWidget;
            auto* folders = new FolderListView(name + ".folders",
                                               side == Side::installed ? kInstalledEndSpace : 0);
            made.folderModel = new desktop::HistoryFolderModel(folders);
            folders->setModel(made.folderModel);
            folders->setItemDelegate(new desktop::HistoryFolderDelegate(folderMetrics(), folders));
            connect(folders, &QListView::clicked, this, [this](const QModelIndex& index) {
                model_.openFolder(index.row());
                refresh();
            });
            made.folders = folders;
            made.records = new HistoryList(container, type, name + ".records");
            made.unanswered = widgets::unansweredWords(name + ".unanswered", kUnansweredHistoryWidth);
            made.body->addWidget(made.folders);
            made.body->addWidget(made.records);
            made.body->addWidget(made.unanswered);
            column->addWidget(made.body, 1);
            sidePages->addWidget(made.page);
        }
    }

    // What the shown page lists follows the histories and the catalogues' marks.
    const auto changed = [this](const auto&) { refresh(); };
    subscriptions_.push_back(container.listen(services::installedHistoryListProvider, changed));
    for (const services::ItemType type : services::kItemTypes)
        subscriptions_.push_back(
            container.listen(services::previewHistoryListProvider(type), changed));
    subscriptions_.push_back(container.listen(services::allStyleListProvider, changed));
    subscriptions_.push_back(container.listen(services::allVoiceListProvider, changed));
    subscriptions_.push_back(container.listen(services::allMultiPadListProvider, changed));
    subscriptions_.push_back(container.listen(services::allSongListProvider, changed));

    // Runs after the widgets are built, because it ends in refresh(), which touches the tab rows,
    // the stacks and the shown page.
    initializeTabs();
    // The answer is yes even where swipe() finds no further page, so the gesture counts as handled
    // at both ends.
    new SideSwipe(pages_, [this](bool towardsNext, QWidget*) {
        swipe(towardsNext);
        return SideSwipe::Taken::yes;
    });
}

HistoryPage::~HistoryPage() {
    // Ends the page's own listening before its widgets are torn down, so no late change calls
    // refresh() on them.
    subscriptions_.clear();
}

HistoryPage::Tab& HistoryPage::tab(Side side, ContentType type) {
    // Pack has no tab of its own. The other types index the inner array of four by enum value, so
    // their values must stay within 0 to 3.
    if (type == ContentType::pack) throw std::invalid_argument("invalid type");
    return tabs_[static_cast<std::size_t>(side)][static_cast<std::size_t>(type)];
}
const HistoryPage::Tab& HistoryPage::tab(Side side, ContentType type) const {
    if (type == ContentType::pack) throw std::invalid_argument("invalid type");
    return tabs_[static_cast<std::size_t>(side)][static_cast<std::size_t>(type)];
}

QWidget* HistoryPage::header() const {
    return header_;
}

desktop::InformationStrip* HistoryPage::headline(Side side, ContentType type) const {
    return tab(side, type).headline;
}
QListView* HistoryPage::folderList(Side side, ContentType type) const {
    return tab(side, type).folders;
}
HistoryList* HistoryPage::records(Side side, ContentType type) const {
    return tab(side, type).records;
}

void HistoryPage::initializeTabs() {
    header_->setTitle(widgets::textsOf(this).text(l10n::Key::history));
    typeTabs_->layOut();
    contentTabs_->layOut();
    // New controllers start at index 0, so the model's tabs are renewed with them before refresh()
    // reads the model. A language change therefore replaces both controllers, not just the labels.
    typeTabController_ = std::make_unique<HistoryTabController>(
        2, [this](int index) { handleTypeTabSelection(index); });
    contentsTabController_ = std::make_unique<HistoryTabController>(
        static_cast<int>(kContentTabs.size()), [this](int index) { handleTabSelection(index); });
    model_.renewTabs();
    refresh();
}

void HistoryPage::handleTypeTabSelection(int index) {
    model_.chooseTypeTab(index);
    refresh();
}

void HistoryPage::handleTabSelection(int index) {
    model_.chooseContentTab(index);
    refresh();
}

void HistoryPage::swipe(bool towardsNext) {
    int typeTab = model_.typeTab();
    int contentTab = model_.contentTab();
    const int last = static_cast<int>(kContentTabs.size()) - 1;
    // On the last type of INSTALLED, a swipe to the next page keeps contentTab and sets typeTab to
    // 1; back from the first type of PREVIEWED sets it to 0. Before the very first page and after
    // the very last there is nowhere to go, and the method returns.
    if (towardsNext && contentTab < last) {
        ++contentTab;
    } else if (!towardsNext && contentTab > 0) {
        --contentTab;
    } else if (towardsNext ? typeTab == 0 : typeTab == 1) {
        // Past the end of a side's types: the other side, on the same type.
        typeTab = towardsNext ? 1 : 0;
    } else {
        return;
    }
    // The controllers have to move along with the model here: one that kept its old index would
    // drop a later tap on that tab as no change.
    typeTabController_->swipe(typeTab);
    contentsTabController_->swipe(contentTab);
    model_.swipeToTypeTab(typeTab);
    model_.swipeToContentTab(contentTab);
    refresh();
}

// Can be repeated as often as needed once the page is set up, as it derives the widgets' state
// from the model. Only the shown page gets its headline and rows; the others are brought up to
// date when they become the shown one.
void HistoryPage::refresh() {
    typeTabs_->setCurrent(model_.typeTab());
    contentTabs_->setCurrent(model_.contentTab());
    sides_[static_cast<std::size_t>(model_.side())]->setCurrentIndex(model_.contentTab());
    pages_->setCurrentIndex(model_.typeTab());
    Tab& shown = tab(model_.side(), model_.type());
    const auto texts = widgets::textsOf(this);
    shown.headline->setText(model_.headline(texts, widgets::CountForm::alwaysPlural));
    if (model_.folderOpen()) {
        // The headline stays the same widget in both states, so the back control is given here and
        // taken away with an empty function in the other branch.
        shown.headline->setBack([this] {
            model_.back();
            refresh();
        });
        shown.records->setRows(model_.rows());
        // An open folder whose records the server did not deliver shows the alert's words in place
        // of the list; the rows are set in both cases.
        shown.body->setCurrentWidget(model_.folderUnanswered() ? shown.unanswered : shown.records);
    } else {
        shown.headline->setBack({});
        shown.folderModel->setLabels(model_.folderLabels(texts));
        shown.body->setCurrentWidget(shown.folders);
    }
}

void HistoryPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // When the page comes into view, an open folder without an answer gets another try.
    if (model_.folderOpen()) model_.askAgainIfUnanswered();
}

void HistoryPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) initializeTabs();
}

void HistoryPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the width comes from the page; the height is the header's own. The direct call to
    // layOut() covers a resize that leaves the header's size as it was, for which Qt sends it no
    // resize event.
    header_->setGeometry(0, 0, width(), header_->height());
    header_->layOut();
    placePages();
}

void HistoryPage::placePages() {
    // A page lower than its header gives the stack a height of 0 rather than a negative one.
    pages_->setGeometry(0, header_->height(), width(), std::max(0, height() - header_->height()));
}

void HistoryPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

}  // namespace app::compact
