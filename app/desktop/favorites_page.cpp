/*
 * Shows the user's favourites in one tab per content kind beside a detail panel, and supplies the
 * tab bar, count strip, header, list tab and panel it is built from as reusable pieces. A tab
 * press goes to the model and then to showTab; a change in a catalogue list goes to refresh, which
 * asks the model for new rows. Removing a favourite changes the catalogue list, and the row leaves
 * the screen through that same refresh. PageDetailPanel follows the selection providers by itself.
 * Tabs are found both by position in kContentTabs and by the number of their ContentType, so the
 * two orders must agree.
 */
#include "app/desktop/favorites_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/desktop/detail_view.h"
#include "app/desktop/main_page.h"
#include "app/desktop/pages.h"
#include "app/desktop/selected_menu.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/services/search_all_kinds.h"
#include "app/services/search_lists.h"
#include "app/widgets/app_bar_background.h"
#include "app/widgets/count_text.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/popups.h"
#include "app/widgets/sort_popup.h"

namespace app::desktop {

using model::ContentType;
using services::ProviderContainer;
using widgets::drovikColors;

// --- shared by the content pages -----------------------------------------------------------

ContentType contentTabType(int index) {
    // An index outside the tabs gives the first tab's kind instead of reading past the end of the
    // array.
    if (index < 0 || index >= int(kContentTabs.size())) return kContentTabs[0];
    return kContentTabs[std::size_t(index)];
}

// The switch names each kind and has no default, so compilers that check enum switches can report
// a kind added later. A pack, or a value outside the enum, ends at the pack label.
QString contentTypeLabel(ContentType type, const l10n::L10n& texts) {
    switch (type) {
        case ContentType::style:
            return texts.style();
        case ContentType::voice:
            return texts.voice();
        case ContentType::multipad:
            return texts.multipad();
        case ContentType::song:
            return texts.song();
        case ContentType::pack:
            break;
    }
    return texts.pack();
}

// Gives a reference to the object behind the current selection, so callers should take what they
// need at once and not hold it across a change of selection. A pack has no selection here and
// throws.
const services::ContentsData& selectedContent(ProviderContainer& container, ContentType type) {
    switch (type) {
        case ContentType::style:
            return *container.read(services::selectedStyleProvider);
        case ContentType::voice:
            return *container.read(services::selectedVoiceProvider);
        case ContentType::multipad:
            return *container.read(services::selectedMultiPadProvider);
        case ContentType::song:
            return *container.read(services::selectedSongProvider);
        case ContentType::pack:
            break;
    }
    throw std::invalid_argument("invalid type");
}

namespace {

// The width the alert's words wrap at in a tab the server could not fill.
constexpr int kUnansweredTabWidth = 300;

// The rows of another member, with a preview button that writes no history.
class NoHistoryRows final : public ContentRows {
public:
    // Forwards each call to the wrapped rows except historyEntry. The pointer is used without a
    // check, so it must not be null.
    explicit NoHistoryRows(std::unique_ptr<ContentRows> rows) : rows_(std::move(rows)) {}
    ContentType type() const override { return rows_->type(); }
    int size() const override { return rows_->size(); }
    const services::ContentsData& at(int row) const override { return rows_->at(row); }
    const std::string& subtitleField(int row) const override { return rows_->subtitleField(row); }
    const std::string& modelName(int row) const override { return rows_->modelName(row); }
    void startPreview(int row, services::JustAudioState& player, services::PreviewStarted started,
                      QObject* owner) const override {
        // A callback handed in by the caller is passed on as it is; what is left out is the
        // history entry the rows would supply themselves.
        rows_->startPreview(row, player, std::move(started), owner);
    }
    services::PreviewStarted historyEntry(int, ProviderContainer&) const override { return {}; }
    void select(int row, ProviderContainer& container) const override { rows_->select(row, container); }
    const std::string& selectedId(ProviderContainer& container) const override {
        return rows_->selectedId(container);
    }
    services::Subscription listenSelection(ProviderContainer& container,
                                           std::function<void()> changed) const override {
        return rows_->listenSelection(container, std::move(changed));
    }

private:
    std::unique_ptr<ContentRows> rows_;
};

}  // namespace

std::unique_ptr<ContentRows> withoutHistory(std::unique_ptr<ContentRows> rows) {
    return std::make_unique<NoHistoryRows>(std::move(rows));
}

// Keeps the label 2 pixels away from both edges and lets it shrink, though not below
// kTabLabelSmallest. A tab 94 wide leaves 90 for the text.
void drawTabLabel(QPainter& painter, const QRect& tab, const QString& label, const QFont& font) {
    widgets::drawFittedLine(painter, QRectF(tab).adjusted(2, 0, -2, 0), Qt::AlignCenter, label, font, 1,
                            kTabLabelSmallest);
}

PageTabBar::PageTabBar(const QString& name, Labels labels, std::function<void(int)> onChosen,
                       QWidget* parent)
    : QWidget(parent), labelsOf_(std::move(labels)), onChosen_(std::move(onChosen)) {
    // The name is also the prefix of the buttons' names: a bar called "drive.tabs" has
    // "drive.tabs.0", "drive.tabs.1" and so on.
    setObjectName(name);
    // The texts are looked up through the parent if there is one. relabel later asks through the
    // bar itself, when it has its place in the page.
    labels_ = labelsOf_(widgets::textsOf(parent ? static_cast<QObject*>(parent) : this));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const int index = static_cast<int>(i);
        // The button keeps its index, not its text, and looks the label up at each paint. After
        // relabel a repaint is therefore enough.
        auto* button = new widgets::PaintedButton([this, index](QPainter& painter, const QRect& box, bool) {
            const bool chosen = current_ == index;
            const auto& colours = drovikColors();
            painter.setPen(chosen ? colours.tabLabelColor() : colours.tabUnselectedLabelColor());
            drawTabLabel(painter, box, labels_.at(std::size_t(index)), widgets::appFont(widgets::FontFace::regular, 16, 1.0));
            // QRect::bottom() is the last row inside the box, so the line covers the two lowest
            // rows: 46 and 47 in a tab 48 high.
            if (chosen) painter.fillRect(QRect(box.left(), box.bottom() - 1, box.width(), 2), colours.tabLabelColor());
        });
        button->setObjectName(name + "." + QString::number(index));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            // Pressing the open tab has no effect. Otherwise the bar moves its mark first, so the
            // callback already finds the new index as the current one.
            if (index == current_) return;
            setCurrent(index);
            if (onChosen_) onChosen_(index);
        });
        row->addWidget(button, 1);
        buttons_.push_back(button);
    }
}

// Does not call onChosen_, so a page can set the bar from its model inside that very callback
// without starting a loop. An index out of range leaves the mark where it is.
void PageTabBar::setCurrent(int index) {
    if (index < 0 || index >= count()) return;
    current_ = index;
    for (QAbstractButton* button : buttons_) button->update();
}

// The buttons are not made anew, so the label function must return at least as many labels as at
// construction; painting reads them with at(), which throws on a missing one.
void PageTabBar::relabel() {
    labels_ = labelsOf_(widgets::textsOf(this));
    for (QAbstractButton* button : buttons_) button->update();
}

InformationStrip::InformationStrip(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 16, 0);
    back_ = widgets::stripBackButton([] { return drovikColors().tabLabelColor(); });
    back_->setObjectName(name + ".back");
    back_->setFixedSize(36, 40);
    // The button stays hidden until setBack supplies something for it to do.
    back_->hide();
    connect(back_, &QAbstractButton::clicked, this, [this] {
        // The callback may set another one while it runs: call a copy.
        if (auto onBack = onBack_) onBack();
    });
    text_ = new widgets::PaletteText({}, widgets::countFont(),
                                     [] { return drovikColors().tabLabelColor(); }, 0.5);
    text_->setObjectName(name + ".text");
    text_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(back_);
    row->addStretch();
    row->addWidget(text_);
}

void InformationStrip::setText(const QString& text) { text_->setText(text); }
QString InformationStrip::text() const { return text_->text(); }

// An empty function takes the way back away again and hides the button, so a visible button has a
// callback behind it.
void InformationStrip::setBack(std::function<void()> onBack) {
    onBack_ = std::move(onBack);
    back_->setVisible(static_cast<bool>(onBack_));
}

// Qt sends LanguageChange when a translator is installed or removed. The base class handles the
// event first, then the page renews its tabs through the virtual renewTabs.
void TabbedPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) renewTabs();
}

void TabbedPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

void PageDivider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().dividerColor());
}

void InformationStrip::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().listInformationLineColor());
}

PageHeader::PageHeader(QWidget* parent) : QWidget(parent) { setFixedHeight(100); }

void PageHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    widgets::paintAppBarBackground(painter, rect(), false);
}

PageDetailPanel::PageDetailPanel(ProviderContainer& container, std::function<ContentType()> type,
                                 widgets::PackCallback onPack, QWidget* parent)
    : QWidget(parent), container_(container), type_(std::move(type)), onPack_(std::move(onPack)) {
    // The panel asks type_ for the kind at each rebuild, so it follows the page's tab without
    // holding a copy. A change of tab alone sends no notice here: the page has to call rebuild
    // itself.
    setObjectName("detailPanel");
    // Narrower in a narrow window, so that the list beside it keeps its tab bar's least width.
    setMinimumWidth(kNarrowest);
    setMaximumWidth(kWidth);
    new QVBoxLayout(this);
    // The left margin of 1 leaves free the column where paintEvent draws the dividing line;
    // without it the detail view would cover the line.
    layout()->setContentsMargins(1, 0, 0, 0);
    // One generic lambda serves five providers with different value types. A notice may concern a
    // kind that is not on show; rebuild then finds the same key and keeps the panel.
    const auto changed = [this](const auto&) { rebuild(); };
    subscriptions_.push_back(container.listen(services::selectedStyleProvider, changed));
    subscriptions_.push_back(container.listen(services::selectedVoiceProvider, changed));
    subscriptions_.push_back(container.listen(services::selectedMultiPadProvider, changed));
    subscriptions_.push_back(container.listen(services::selectedSongProvider, changed));
    subscriptions_.push_back(container.listen(services::contentsDetailedProvider, changed));
}

// Ends in one of three ways: hidden, it just notes that it is out of date; with an unchanged key
// it keeps the panel and adjusts its height; otherwise it replaces the panel.
void PageDetailPanel::rebuild() {
    // Changes that arrive while the panel is hidden are gathered in stale_, so ten of them cost
    // one rebuild when it is shown again.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    const ContentType type = type_();
    const auto& selected = selectedContent(container_, type);
    // The key holds its own copies of id and name, so it can still be compared after the selection
    // has moved on. inCatalogue is not given here and keeps its default.
    const DetailPanelKey key{type, selected.id(), selected.name(),
                             container_.read(services::contentsDetailedProvider)};
    // detail_ is tested too, because before the first build there is no panel to keep, whatever
    // key_ holds.
    if (detail_ && key == key_) {
        detail_->setPanelHeight(height());
        return;
    }
    key_ = key;
    // Deleting the old panel also removes it from the layout, so the new one takes its place
    // instead of sitting below it.
    delete detail_;
    detail_ = detailView(selected, height(), onPack_, container_, type, key.visible);
    layout()->addWidget(detail_);
}

void PageDetailPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new height only re-places the panel: a rebuilt one would lose the reader's place, and
    // with its card a road that card started.
    if (detail_) {
        detail_->setPanelHeight(height());
    } else {
        // With no panel yet, a size change tries to build the first one; if the widget is still
        // hidden, this just marks it stale for showEvent.
        rebuild();
    }
}

// Catches up on what rebuild put off. If nothing changed while the panel was hidden, the old one
// stays with its scroll position.
void PageDetailPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) rebuild();
}

void PageDetailPanel::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(QRect(0, 0, 1, height()), drovikColors().dividerColor());
}

// --- view model ----------------------------------------------------------------------------

void ContentTabsState::chooseTab(int index) {
    // A wrong index changes nothing at all: the detail stays open and the preview goes on playing.
    if (index < 0 || index >= int(kContentTabs.size())) return;
    // This notice can make the detail panel rebuild while tab_ still names the old kind. The
    // page's showTab calls rebuild again afterwards, and that one sees the new kind.
    container_.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
    container_.notifier(services::justAudioStateProvider)->stop();
    tab_ = index;
    // Comes after tab_ is set, so that the question concerns the kind of the new tab and not of
    // the one just left.
    askAgainIfUnanswered();
}

// Unlike chooseTab, this leaves the preview playing and the detail as it is. An index out of range
// keeps the tab, yet the catalogue is still asked again.
void ContentTabsState::swipeToTab(int index) {
    if (index >= 0 && index < int(kContentTabs.size())) tab_ = index;
    askAgainIfUnanswered();
}

void ContentTabsState::askAgainIfUnanswered() {
    // The kind is cast to ItemType by its number, so both enums have to number the content kinds
    // alike; showTabRows relies on the same.
    services::refreshCatalogue(container_, static_cast<services::ItemType>(type()));
}

// Each kind keeps its own order, stored at the number of its ContentType, so sorting one tab
// leaves the others alone. Packs have no entry and throw before the array is read.
services::SortOrder ContentTabsState::order(ContentType type) const {
    if (type == ContentType::pack) throw std::invalid_argument("Not Implements");
    return orders_[static_cast<std::size_t>(type)];
}

void ContentTabsState::setOrder(ContentType type, services::SortOrder order) {
    if (type == ContentType::pack) throw std::invalid_argument("Not Implements");
    orders_[static_cast<std::size_t>(type)] = order;
}

// Makes a fresh set of rows at each call. order() comes first, so a pack throws before any list is
// read.
std::unique_ptr<ContentRows> FavoritesViewModel::rows(ContentType type) const {
    const services::SortOrder sortOrder = order(type);
    return withContentType(type, [&]<class Meta>() {
        // The favourites are gathered in a list of their own, so sorting them does not disturb the
        // order of the catalogue list. Two favourites among five styles give two rows.
        services::ContentsList<Meta> favourites;
        for (const auto& entry : container_.read(services::ContentsKind<Meta>::listProvider())) {
            if (entry->isFavorite) favourites.push_back(entry);
        }
        services::sort(favourites, sortOrder);
        return withoutHistory(contentRows(std::move(favourites)));
    });
}

void FavoritesViewModel::remove(ContentType type, const std::string& productId) {
    container_.notifier(services::justAudioStateProvider)->stop();
    // Decided before setFavorite, because the page answers that change by replacing the rows
    // productId was taken from.
    const bool wasSelected = isRowSelected(selectedContent(container_, type).id(), productId);
    withContentType(type, [&]<class Meta>() {
        // No row is taken out by hand: the changed list notifies the page, whose refresh reads the
        // favourites again without this one.
        container_.notifier(services::ContentsKind<Meta>::listProvider())->setFavorite(productId, false);
    });
    // The detail closes just when it showed the removed item; removing another row leaves what the
    // user is reading.
    if (wasSelected) container_.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
}

// Follows the order of kContentTabs, so a label's position is the index that contentTabType turns
// back into a kind.
std::vector<QString> contentTabLabels(const l10n::L10n& texts) {
    std::vector<QString> labels;
    for (const ContentType type : kContentTabs) labels.push_back(contentTypeLabel(type, texts));
    return labels;
}

// The header comes back without a parent, and the caller has to put it into a layout. The owner
// serves as the tab bar's first parent, through which it finds its texts; adding the bar to the
// header's layout then moves it there.
ContentTabsHeader contentTabsHeader(const QString& prefix, ContentType type, std::function<void(int)> chooseTab,
                                    std::function<void(ContentType, services::SortOrder)> setOrder,
                                    QWidget* owner) {
    auto* header = new PageHeader;
    auto* headerColumn = new QVBoxLayout(header);
    // The heights must add up to the header's fixed 100: margins of 1 + 1, tabs of 48 and a sort
    // row of 49 make 99, which leaves 1 for the divider.
    headerColumn->setContentsMargins(0, 1, 0, 1);
    headerColumn->setSpacing(0);
    auto* tabs = new PageTabBar(
        prefix + ".tabs",
        contentTabLabels,
        std::move(chooseTab), owner);
    // A narrow window (down to the minimum) narrows the bar, as the home page's, and its labels
    // shrink.
    tabs->setFixedHeight(48);
    tabs->setMinimumWidth(272);
    tabs->setMaximumWidth(376);
    headerColumn->addWidget(tabs, 0, Qt::AlignLeft);
    headerColumn->addWidget(new PageDivider);
    auto* sortRow = new QWidget;
    sortRow->setFixedHeight(49);
    auto* sortLayout = new QHBoxLayout(sortRow);
    // Inset from the edge as on the home page.
    sortLayout->setContentsMargins(widgets::kSortInset, 0, 0, 0);
    auto* sort = new widgets::SortPopup(type, std::move(setOrder));
    sort->setObjectName(prefix + ".sort");
    auto* sortBox = new QWidget;
    // The fixed box holds the sort control at 127 wide, and the stretch after it takes the rest of
    // the row.
    sortBox->setFixedWidth(127);
    auto* sortBoxLayout = new QHBoxLayout(sortBox);
    sortBoxLayout->setContentsMargins(0, 0, 0, 0);
    sortBoxLayout->addWidget(sort);
    sortLayout->addWidget(sortBox);
    sortLayout->addStretch();
    headerColumn->addWidget(sortRow);
    return {header, tabs, sort};
}

// Builds one tab and returns pointers to its parts. The page widget has no parent until the caller
// adds it somewhere; the count strip, the list and the words belong to it through its layout.
SwipeListTab swipeListTab(ProviderContainer& container, const QString& prefix, ContentType type,
                          std::unique_ptr<ContentRows> rows, std::function<void(int row)> remove,
                          bool favoriteMark) {
    // Keeps what follows the first dot, so a text of the form "Kind.style" gives "style" for the
    // object names below.
    const QString name = QString::fromStdString(model::toString(type)).section('.', 1);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* count = new InformationStrip(prefix + ".count." + name);
    auto* list = new ContentListView(container, std::move(rows));
    list->setObjectName(prefix + ".list." + name);
    // Lets rows differ in height: the view then asks the delegate for the size of each row instead
    // of using the first row's for all.
    list->setUniformItemSizes(false);
    auto* swipe = new SwipeToRemove(list, std::move(remove));
    // Made after the swipe handler, which it takes as an argument, just as the handler takes the
    // list.
    auto* delegate = new SwipeRowDelegate(swipe, favoriteMark, list);
    list->setItemDelegate(delegate);
    auto* unanswered = widgets::unansweredWords(prefix + ".unanswered." + name, kUnansweredTabWidth);
    unanswered->hide();
    column->addWidget(count);
    column->addWidget(list, 1);
    // The list and these words have the same stretch, and one of the two is hidden at a time, so
    // whichever is visible fills the tab.
    column->addWidget(unanswered, 1);
    return {page, count, list, swipe, delegate, unanswered};
}

// Switches a tab between its list and the words for an unanswered catalogue. The texts come from
// the caller, so the count is written in the page's language.
void showTabRows(ProviderContainer& container, ContentType type, InformationStrip* count, ContentListView* list,
                 QWidget* unanswered, std::unique_ptr<ContentRows> rows, const l10n::L10n& texts) {
    const bool away = services::catalogueUnanswered(container, static_cast<services::ItemType>(type));
    // Reads the size while `rows` still owns the list; the next line moves it away, so the two
    // must not be swapped. An unanswered catalogue shows no count, as a 0 would read like an empty
    // list.
    count->setText(away ? QString() : widgets::contentCountText(rows->size(), type, texts));
    // The rows are set even when the list is about to be hidden, so it holds no old entries when
    // it appears again.
    list->setRows(std::move(rows));
    list->setVisible(!away);
    unanswered->setVisible(away);
}

// --- page ----------------------------------------------------------------------------------

DesktopFavoritePage::DesktopFavoritePage(ProviderContainer& container, QWidget* parent)
    : TabbedPage(parent), container_(container), model_(container) {
    setObjectName(pageObjectName(widgets::DrovikAppMenu::favorite));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QWidget;
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto header = contentTabsHeader(
        "favorites", ContentType::style, [this](int index) { chooseTab(index); },
        [this](ContentType type, services::SortOrder order) { setOrder(type, order); }, this);
    tabBar_ = header.tabs;
    sort_ = header.sort;
    column->addWidget(header.header);

    pages_ = new QStackedWidget;
    pages_->setObjectName("favorites.pages");
    for (std::size_t i = 0; i < kContentTabs.size(); ++i) {
        const ContentType type = kContentTabs[i];
        // The remove callback below captures this reference before the tab is filled in. It reads
        // tab.list when a row is removed, by which time the assignment after it has been made.
        Tab& tab = tabs_[i];
        const auto built = swipeListTab(
            container, "favorites", type, model_.rows(type),
            [this, &tab, type](int row) {
                const ContentRows& rows = tab.list->contentModel().rows();
                // The row number is checked against the rows the list has now, since a refresh may
                // have shortened it since the gesture began.
                if (row >= 0 && row < rows.size()) model_.remove(type, rows.at(row).id());
            },
            false);
        tab = Tab{built.count, built.list, built.swipe, built.unanswered};
        pages_->addWidget(built.page);
        // Has to follow the assignment to `tab`, whose pointers it uses. It also fills the count
        // and decides between the list and the words, which swipeListTab leaves open.
        refresh(type);
    }
    column->addWidget(pages_, 1);
    row->addWidget(left, 1);

    // The kind is passed as a question to the model, so the panel gets the tab of the moment at
    // each rebuild. The pack callback uses slide_, created just below, and must not run before
    // that.
    detail_ = new PageDetailPanel(container, [this] { return model_.type(); },
                                  [this](const model::PackDetailMetaData& pack,
                                         const std::vector<model::PackItem>& items) {
                                      slide_->openPack(pack, items);
                                  });
    row->addWidget(detail_);

    slide_ = std::make_unique<PackSlide>(container, this,
                                         packTopOffset(PackHost::favorites, services::isDemoMode(container)));
    // Whether the app is in demo mode can change with the chosen instrument, and the offset of the
    // pack slide depends on it, so it is worked out again at each change.
    subscriptions_.push_back(container.listen(services::selectedInstrumentProvider, [this](const auto&) {
        slide_->setTopOffset(packTopOffset(PackHost::favorites, services::isDemoMode(container_)));
    }));
    // Makes a listener bound to one kind. A changed voice list renews the voice tab even while
    // another tab is open, so switching tabs needs no reload.
    const auto watch = [this](ContentType type) {
        return [this, type](const auto&) { refresh(type); };
    };
    subscriptions_.push_back(container.listen(services::allStyleListProvider, watch(ContentType::style)));
    subscriptions_.push_back(container.listen(services::allVoiceListProvider, watch(ContentType::voice)));
    subscriptions_.push_back(container.listen(services::allMultiPadListProvider, watch(ContentType::multipad)));
    subscriptions_.push_back(container.listen(services::allSongListProvider, watch(ContentType::song)));
    // Comes last because it touches the tab bar, the stacked pages, the sort control and the
    // detail panel.
    showTab();
}

// The subscriptions go first so that no notice reaches refresh or slide_ during the teardown; the
// slide goes next, while the page it was built over is still whole.
DesktopFavoritePage::~DesktopFavoritePage() {
    subscriptions_.clear();
    slide_.reset();
}

// Looks the tab up by the number of its kind, whereas the constructor filled the tabs by position
// in kContentTabs. at() throws for a number without a tab.
ContentListView* DesktopFavoritePage::list(ContentType type) const {
    return tabs_.at(static_cast<std::size_t>(type)).list;
}
SwipeToRemove* DesktopFavoritePage::swipe(ContentType type) const {
    return tabs_.at(static_cast<std::size_t>(type)).swipe;
}
InformationStrip* DesktopFavoritePage::countStrip(ContentType type) const {
    return tabs_.at(static_cast<std::size_t>(type)).count;
}

void DesktopFavoritePage::refresh(ContentType type) {
    Tab& tab = tabs_.at(static_cast<std::size_t>(type));
    // An open swipe belongs to a row of the old list. It is closed before the rows change, or the
    // gesture could end up on a different item.
    tab.swipe->close();
    showTabRows(container_, type, tab.count, tab.list, tab.unanswered, model_.rows(type), widgets::textsOf(this));
}

// The model goes first: showTab takes both the index and the kind from it.
void DesktopFavoritePage::chooseTab(int index) {
    model_.chooseTab(index);
    showTab();
}

void DesktopFavoritePage::setOrder(ContentType type, services::SortOrder order) {
    // Stored before the refresh, because model_.rows reads the order from there. A pack would
    // throw here and leave the list unchanged.
    model_.setOrder(type, order);
    refresh(type);
}

// Brings each part of the page in line with the model, and may be called again at any time: the
// detail panel keeps its content if its key has not changed.
void DesktopFavoritePage::showTab() {
    tabBar_->setCurrent(model_.tab());
    pages_->setCurrentIndex(model_.tab());
    sort_->setContentType(model_.type());
    // Needed even when no selection changed, since the panel does not notice by itself that the
    // tab now asks for another kind.
    detail_->rebuild();
}

// Coming back to the page is another chance to fetch a catalogue that went unanswered; the request
// concerns the kind of the open tab.
void DesktopFavoritePage::showEvent(QShowEvent* event) {
    TabbedPage::showEvent(event);
    model_.askAgainIfUnanswered();
}

void DesktopFavoritePage::renewTabs() {
    model_.renewTabs();
    tabBar_->relabel();
    // All tabs are refreshed, not just the open one, because the count text of each is written in
    // the language that has just changed.
    for (const ContentType type : kContentTabs) refresh(type);
    showTab();
}

}  // namespace app::desktop
