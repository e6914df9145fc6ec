/*
 * Shows the installed and previewed histories as folders and, once a folder is opened, its
 * contents as rows. HistoryViewModel keeps only the two tab numbers and, for each side, a copy of
 * the open folder's items; folder lists, rows and headline are worked out anew from the providers
 * on each call. Choosing a tab, clicking a folder or going back changes the model first and then
 * calls DesktopHistoryPage::refresh(), which pulls the whole state into the widgets; the history
 * and catalogue listeners end in the same refresh(). The model knows nothing of the widgets and
 * reaches the page only through the callback it was given.
 */
#include "app/desktop/history_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/desktop/pages.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/services/search_lists.h"
#include "app/services/search_all_kinds.h"
#include "app/widgets/count_text.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using model::ContentType;
using services::InstalledHistoryListNotifier;
using services::PreviewedHistoryListNotifier;
using services::ProviderContainer;
using widgets::drovikColors;

// The casts are needed because asprintf takes plain numbers, not chrono's day, month and year
// classes. Month and day are padded to two digits, so 8 May 2024 gives "2024-05-08" and labels of
// four-digit years line up.
QString historyDayText(std::chrono::year_month_day day) {
    return QString::asprintf("%04d-%02u-%02u", int(day.year()), unsigned(day.month()),
                             unsigned(day.day()));
}

// --- view model ----------------------------------------------------------------------------

HistoryViewModel::HistoryViewModel(ProviderContainer& container, std::function<void()> changed)
    : container_(container), changed_(std::move(changed)) {
    // A new install changes what an open INSTALLED folder would hold: back to the folders.
    installs_ = container.listen(services::installedHistoryListProvider, [this](const auto&) {
        // With no installed folder open there is nothing to close, and the callback is not called.
        // This also keeps it from running while the page that owns the model is still being built,
        // since only openFolder() fills openInstalled_.
        if (!openInstalled_) return;
        openInstalled_.reset();
        if (changed_) changed_();
    });
}

void HistoryViewModel::closeFolders() {
    openInstalled_.reset();
    openPreviewed_.reset();
}

void HistoryViewModel::chooseTypeTab(int index) {
    // side() casts this number straight to Side, so it must stay 0 or 1; an index other than 1
    // becomes 0.
    typeTab_ = index == 1 ? 1 : 0;
    container_.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
    container_.notifier(services::justAudioStateProvider)->stop();
    closeFolders();
}

void HistoryViewModel::chooseContentTab(int index) {
    // Out-of-range numbers fall back to the first tab, because type() looks the content type up by
    // this number.
    contentTab_ = index >= 0 && index < int(kContentTabs.size()) ? index : 0;
    container_.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
    container_.notifier(services::justAudioStateProvider)->stop();
    closeFolders();
}

void HistoryViewModel::swipeToTypeTab(int index) {
    typeTab_ = index == 1 ? 1 : 0;
}

void HistoryViewModel::swipeToContentTab(int index) {
    contentTab_ = index >= 0 && index < int(kContentTabs.size()) ? index : 0;
}

void HistoryViewModel::renewTabs() {
    // An open folder keeps its type: under another tab it waits until that type is shown again.
    typeTab_ = 0;
    contentTab_ = 0;
}

std::vector<services::InstalledHistoryRow> HistoryViewModel::installedFolders() const {
    return InstalledHistoryListNotifier::createListItems(
        type(), container_.read(services::installedHistoryListProvider));
}

std::vector<services::HistoryDay<model::PreviewedHistoryItem>> HistoryViewModel::previewedFolders() const {
    // The history is kept per content type, and the cast relies on ItemType and ContentType
    // numbering the kinds alike.
    const auto& history =
        container_.read(services::previewHistoryListProvider(static_cast<services::ItemType>(type())));
    return PreviewedHistoryListNotifier::groupingSameDay(history);
}

// The labels stand in the same order as installedFolders() or previewedFolders(), so a label's row
// is the index that openFolder() takes.
std::vector<QString> HistoryViewModel::folderLabels(const l10n::L10n& texts) const {
    std::vector<QString> labels;
    if (side() == Side::installed) {
        for (const auto& folder : installedFolders()) {
            // The first item speaks for the whole folder: with queue parameters the folder is
            // named after the queue's directory, otherwise after its day, such as "2024-05-08"
            // followed by the install-now text in brackets. front() requires that the grouping
            // yields no empty folder.
            const auto& first = folder.items.front().params();
            if (const auto* queue = std::get_if<model::InstallQueueParams>(&first)) {
                labels.push_back(QString::fromStdString(queue->dirName));
            } else {
                labels.push_back(historyDayText(folder.day) + " (" + texts.installNow() + ")");
            }
        }
    } else {
        for (const auto& folder : previewedFolders()) labels.push_back(historyDayText(folder.day));
    }
    return labels;
}

// The folder list is built again here, so the index counts in the history as it is now, and an
// index past its end opens nothing. The items are moved into the model and stay as they are there:
// a later preview adds to the history but not to the open folder.
void HistoryViewModel::openFolder(int index) {
    if (index < 0) return;
    if (side() == Side::installed) {
        auto folders = installedFolders();
        if (index >= int(folders.size())) return;
        openInstalled_ = std::move(folders[std::size_t(index)].items);
        // The type is remembered beside the items because the user can swipe to another content
        // tab while the folder stays open.
        installedType_ = type();
    } else {
        auto folders = previewedFolders();
        if (index >= int(folders.size())) return;
        openPreviewed_ = std::move(folders[std::size_t(index)].items);
        previewedType_ = type();
    }
    askAgainIfUnanswered();
}

std::optional<ContentType> HistoryViewModel::openFolderType(Side of) const {
    if (of == Side::installed) return openInstalled_ ? std::optional(installedType_) : std::nullopt;
    return openPreviewed_ ? std::optional(previewedType_) : std::nullopt;
}

bool HistoryViewModel::folderOpen() const {
    // An empty optional never equals a type, so this is false with no folder open as well as under
    // another type. For example, a folder opened on style gives false after a swipe to voice and
    // true again after the swipe back.
    return openFolderType(side()) == type();
}

void HistoryViewModel::back() {
    if (side() == Side::installed) {
        openInstalled_.reset();
    } else {
        openPreviewed_.reset();
    }
}

// Builds a new row list on each call. The generic lambda runs with the record type of the shown
// tab, so that the items are looked up in that kind's catalogue.
std::unique_ptr<ContentRows> HistoryViewModel::rows() const {
    const ContentType shown = type();
    return withContentType(shown, [&]<class Meta>() {
        services::ContentsList<Meta> entries;
        const auto& catalogue = *container_.notifier(services::ContentsKind<Meta>::listProvider());
        // folderOpen() being true means that the shown side's optional holds a value, which is
        // what allows the dereferences here and in the next branch. Without an open folder entries
        // stays empty.
        if (folderOpen() && side() == Side::installed) {
            entries = InstalledHistoryListNotifier::itemToContentsData<Meta>(shown, *openInstalled_, catalogue);
        } else if (folderOpen()) {
            entries = PreviewedHistoryListNotifier::itemToContentsData<Meta>(*openPreviewed_, catalogue);
        }
        return withoutHistory(contentRows(std::move(entries)));
    });
}

bool HistoryViewModel::folderUnanswered() const {
    return folderOpen() && services::catalogueUnanswered(container_, static_cast<services::ItemType>(type()));
}

void HistoryViewModel::askAgainIfUnanswered() {
    services::refreshCatalogue(container_, static_cast<services::ItemType>(type()));
}

QString HistoryViewModel::headline(const l10n::L10n& texts, widgets::CountForm form) const {
    if (!folderOpen() || folderUnanswered()) return {};
    // The count is that of the rows, not of the history items: items A, A, B, C and D with D gone
    // from the catalogue count as 3. It therefore agrees with the list shown below it.
    return widgets::contentCountText(rows()->size(), type(), texts, form);
}

// --- folder list ---------------------------------------------------------------------------

void HistoryFolderModel::setLabels(std::vector<QString> labels) {
    // The reset pair must enclose the change, because the number of rows can change and the view
    // has to drop what it knew of the old ones.
    beginResetModel();
    labels_ = std::move(labels);
    endResetModel();
}

int HistoryFolderModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(labels_.size());
}

QVariant HistoryFolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
    return labels_[std::size_t(index.row())];
}

void HistoryFolderDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const auto& colours = drovikColors();
    const auto& m = metrics_;
    const QRect row = option.rect;
    // The view uses one painter for its rows, so the pen and render hint set here are put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The icon is centred on the row: in a 50-pixel row starting at 0, center().y() is 24, so a
    // 24-pixel icon begins at 12.
    widgets::paintAsset(*painter, "assets/images/folder_icon.svg",
                        QRectF(row.left() + m.iconLeft, row.center().y() - m.iconSize / 2.0,
                               m.iconSize, m.iconSize),
                        colours.tabLabelColor());
    painter->setPen(colours.tabLabelColor());
    // A long label shrinks, then takes a second line of the row, before it is elided.
    widgets::drawFittedLine(*painter, QRectF(row.adjusted(m.labelLeft, 0, -m.labelRight, 0)),
                            Qt::AlignLeft | Qt::AlignVCenter, index.data().toString(),
                            widgets::appFont(widgets::FontFace::regular, m.fontSize, m.letterSpacing), 2);
    // QRect::bottom() is the last pixel inside the rectangle, 49 for a 50-pixel row starting at 0,
    // so the line stays within its own row. Without lineAfterLast the last row fails the second
    // test and gets none.
    if (m.lineAfterLast || index.row() + 1 < index.model()->rowCount())
        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), colours.listBorderColor());
    painter->restore();
}

QSize HistoryFolderDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), metrics_.rowHeight};
}

// --- page ----------------------------------------------------------------------------------

namespace {

// The width the alert's words wrap at in a folder the server could not fill.
constexpr int kUnansweredFolderWidth = 300;

// The list is returned without a parent; the caller has to put it into a layout or stack, which
// then owns it. Clicks are still signalled although nothing can be selected.
QListView* plainList(const QString& name) {
    auto* list = new QListView;
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::NoFocus);
    // The view may measure one row and use its size for the others, which holds because
    // HistoryFolderDelegate::sizeHint() does not look at the index.
    list->setUniformItemSizes(true);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return list;
}

}  // namespace

DesktopHistoryPage::DesktopHistoryPage(ProviderContainer& container, QWidget* parent)
    : TabbedPage(parent), container_(container), model_(container, [this] { refresh(); }) {
    setObjectName(pageObjectName(widgets::DrovikAppMenu::history));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The type bar: INSTALLED / PREVIEWED, centred.
    auto* typeBar = new QWidget;
    typeBar->setObjectName("history.typeBar");
    typeBar->setFixedHeight(50);
    auto* typeRow = new QHBoxLayout(typeBar);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeTabs_ = new PageTabBar(
        "history.typeTabs",
        [](const l10n::L10n& texts) { return std::vector<QString>{texts.installed(), texts.previewed()}; },
        [this](int index) {
            model_.chooseTypeTab(index);
            refresh();
        },
        this);
    typeTabs_->setFixedSize(238, 48);
    typeRow->addWidget(typeTabs_, 0, Qt::AlignCenter);
    column->addWidget(typeBar);

    auto* body = new QWidget;
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    auto* header = new PageHeader;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 1, 0, 1);
    headerColumn->setSpacing(0);
    contentTabs_ = new PageTabBar(
        "history.contentTabs",
        contentTabLabels,
        [this](int index) {
            model_.chooseContentTab(index);
            refresh();
        },
        this);
    // Narrower in a narrow window, as the other pages' content tabs.
    contentTabs_->setFixedHeight(48);
    contentTabs_->setMinimumWidth(272);
    contentTabs_->setMaximumWidth(376);
    headerColumn->addWidget(contentTabs_, 0, Qt::AlignLeft);
    headerColumn->addWidget(new PageDivider);
    headerColumn->addSpacing(49);  // the page has no sort selector
    leftColumn->addWidget(header);

    headline_ = new InformationStrip("history.headline");
    leftColumn->addWidget(headline_);
    body_ = new QStackedWidget;
    folders_ = plainList("history.folders");
    // A view does not own its model or its delegate, so both get the list as their parent and go
    // with it.
    folderModel_ = new HistoryFolderModel(folders_);
    folders_->setModel(folderModel_);
    folders_->setItemDelegate(new HistoryFolderDelegate(folders_));
    connect(folders_, &QListView::clicked, this, [this](const QModelIndex& index) {
        model_.openFolder(index.row());
        refresh();
    });
    // No folder is open yet, so this starts with no rows; refresh() replaces them once one is.
    rows_ = new ContentListView(container, model_.rows());
    rows_->setObjectName("history.rows");
    unanswered_ = widgets::unansweredWords("history.unanswered", kUnansweredFolderWidth);
    body_->addWidget(folders_);
    body_->addWidget(rows_);
    body_->addWidget(unanswered_);
    leftColumn->addWidget(body_, 1);
    bodyRow->addWidget(left, 1);

    detail_ = new PageDetailPanel(container, [this] { return model_.type(); },
                                  [this](const model::PackDetailMetaData& pack,
                                         const std::vector<model::PackItem>& items) {
                                      // slide_ is read when the callback runs, not when it is
                                      // made, which lets the slide be created further down; the
                                      // callback must not run before that.
                                      slide_->openPack(pack, items);
                                  });
    bodyRow->addWidget(detail_);
    column->addWidget(body, 1);

    slide_ = std::make_unique<PackSlide>(container, this,
                                         packTopOffset(PackHost::history, services::isDemoMode(container)));
    // The top offset depends on demo mode, so it is worked out again whenever the selected
    // keyboard changes.
    subscriptions_.push_back(container.listen(services::selectedInstrumentProvider, [this](const auto&) {
        slide_->setTopOffset(packTopOffset(PackHost::history, services::isDemoMode(container_)));
    }));
    // What the folders and rows show follows the histories and the catalogue's marks.
    const auto changed = [this](const auto&) { refresh(); };
    // Previews have one provider per content type and each needs its own subscription, while the
    // installed history is a single provider for all types.
    for (const services::ItemType type : services::kItemTypes) {
        subscriptions_.push_back(container.listen(services::previewHistoryListProvider(type), changed));
    }
    subscriptions_.push_back(container.listen(services::installedHistoryListProvider, changed));
    subscriptions_.push_back(container.listen(services::allStyleListProvider, changed));
    subscriptions_.push_back(container.listen(services::allVoiceListProvider, changed));
    subscriptions_.push_back(container.listen(services::allMultiPadListProvider, changed));
    subscriptions_.push_back(container.listen(services::allSongListProvider, changed));
    // Comes last because refresh() uses the tab bars, the headline, the stack and the detail panel
    // without checking that they exist.
    refresh();
}

DesktopHistoryPage::~DesktopHistoryPage() {
    // The listeners go first: the one for the selected keyboard dereferences slide_.
    subscriptions_.clear();
    slide_.reset();
}

// Can be called at any time after construction and as often as wanted, since it only carries the
// model's state over to the widgets. A change made to the model from outside, as through
// viewModel(), shows after the next call.
void DesktopHistoryPage::refresh() {
    const auto texts = widgets::textsOf(this);
    typeTabs_->setCurrent(model_.typeTab());
    contentTabs_->setCurrent(model_.contentTab());
    // The headline is empty when no folder is open under the shown tab, so it is set before the
    // two cases part.
    headline_->setText(model_.headline(texts));
    if (model_.folderOpen()) {
        headline_->setBack([this] {
            model_.back();
            refresh();
        });
        rows_->setRows(model_.rows());
        body_->setCurrentWidget(model_.folderUnanswered() ? unanswered_ : rows_);
    } else {
        headline_->setBack({});
        // Labels are made again on each refresh while the folders show, which brings in new
        // history entries and, after a change of language, the translated install-now text.
        folderModel_->setLabels(model_.folderLabels(texts));
        body_->setCurrentWidget(folders_);
    }
    // The content tab lives in the model, which announces no tab change, so the panel is told here
    // to build itself for the type it reads through its callback.
    detail_->rebuild();
}

void DesktopHistoryPage::showEvent(QShowEvent* event) {
    TabbedPage::showEvent(event);
    // Coming back to the page with a folder still open gives a catalogue that failed to load
    // another chance; its answer arrives through the catalogue listeners, which refresh the page.
    if (model_.folderOpen()) model_.askAgainIfUnanswered();
}

void DesktopHistoryPage::renewTabs() {
    // The model goes first, so that refresh() puts both bars on their first tab. A folder opened
    // on the first content type of the INSTALLED side shows again at once.
    model_.renewTabs();
    typeTabs_->relabel();
    contentTabs_->relabel();
    refresh();
}

}  // namespace app::desktop
