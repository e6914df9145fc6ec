#include "app/desktop/install_queue_page.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <stdexcept>

#include "app/desktop/detail_view.h"
#include "app/desktop/pages.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/services/search_lists.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"
#include "app/widgets/sort_popup.h"

namespace app::desktop {

using model::ContentType;
using services::ProviderContainer;
using services::SortOrder;
using widgets::drovikColors;

namespace {

constexpr int kHeaderHeight = 100;
constexpr int kTabBarWidth = 376;
constexpr int kTabBarHeight = 48;
constexpr int kSortRowHeight = 49;
constexpr int kFooterHeight = 88;
constexpr int kFooterMargin = 16;
constexpr int kAreaHeight = 60;
constexpr int kCountHeight = 40;
constexpr int kDetailWidth = 391;

std::size_t tabIndex(ContentType type, const char* refusal) {
    for (std::size_t i = 0; i < kInstallQueueTabs.size(); ++i) {
        if (kInstallQueueTabs[i] == type) return i;
    }
    throw std::invalid_argument(refusal);
}

services::ItemType itemTypeOf(ContentType type) {
    return services::kItemTypes[tabIndex(type, "invalid type")];
}

// The rows of a tab with their preview buttons writing no preview history.
class RowsWithoutHistory final : public ContentRows {
public:
    explicit RowsWithoutHistory(std::unique_ptr<ContentRows> rows) : rows_(std::move(rows)) {}

    model::ContentType type() const override { return rows_->type(); }
    int size() const override { return rows_->size(); }
    const services::ContentsData& at(int row) const override { return rows_->at(row); }
    const std::string& subtitleField(int row) const override { return rows_->subtitleField(row); }
    const std::string& modelName(int row) const override { return rows_->modelName(row); }
    void startPreview(int row, services::JustAudioState& player) const override {
        rows_->startPreview(row, player);
    }
    void addHistory(int, ProviderContainer&) const override {}
    void select(int row, ProviderContainer& container) const override {
        rows_->select(row, container);
    }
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

constexpr char32_t kRemoveGlyph = 59407;

// Every row is queued, so the queue mark's column stays blank: the favourite mark, a gap and
// the installed mark. The row under the pointer shows the red REMOVE action at its end.
class QueueRowDelegate : public ContentRowDelegate {
public:
    QueueRowDelegate(const RowRemoval* removal, QObject* parent)
        : ContentRowDelegate(parent), removal_(removal) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        widgets::ListCell cell = cellOf(index);
        cell.inInstallQueue = false;
        const auto look =
            static_cast<PreviewLook>(index.data(ContentListModel::PreviewLookRole).toInt());
        const char32_t glyph = look == PreviewLook::play ? kPlayGlyph : kPauseGlyph;
        cell.leading = [glyph](QPainter& p, const QRect& slot) {
            const QRect box(slot.center() - QPoint(15, 15), QSize(32, 32));
            widgets::paintGlyph(p, widgets::IconFont::drovikAppIcons, glyph, box,
                                drovikColors().textColor());
        };
        paintCell(*painter, option.rect, cell);
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                          drovikColors().listBorderColor());
        if (removal_->row() == index.row()) paintAction(*painter, RowRemoval::actionRect(option.rect));
    }

private:
    void paintAction(QPainter& painter, const QRect& box) const {
        painter.save();
        painter.fillRect(box, QColor::fromRgba(widgets::DrovikColors::destructiveRed));
        const QString text = widgets::textsOf(parent()).remove();
        const QFont font = widgets::appFont(widgets::FontFace::regular, 16, 0.96);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        const int left = box.left() + std::max(0, (box.width() - textWidth - 8 - 20) / 2);
        painter.setClipRect(box);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(left, box.top(), textWidth + 1, box.height()), Qt::AlignVCenter,
                         text);
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons, kRemoveGlyph,
                            QRectF(left + textWidth + 8, box.center().y() - 10, 20, 20),
                            Qt::white);
        painter.restore();
    }

    const RowRemoval* removal_;
};

QString tabLabel(ContentType type, const l10n::L10n& texts, bool plural) {
    switch (type) {
        case ContentType::style:
            return plural ? texts.styles() : texts.style();
        case ContentType::voice:
            return plural ? texts.voices() : texts.voice();
        case ContentType::multipad:
            return plural ? texts.multipads() : texts.multipad();
        case ContentType::song:
        case ContentType::pack:
            break;
    }
    return plural ? texts.songs() : texts.song();
}

// The entry of a type whose details are shown (the empty entry for none).
std::shared_ptr<const services::ContentsData> selectedItem(ProviderContainer& container,
                                                           ContentType type) {
    switch (type) {
        case ContentType::style:
            return container.read(services::selectedStyleProvider);
        case ContentType::voice:
            return container.read(services::selectedVoiceProvider);
        case ContentType::multipad:
            return container.read(services::selectedMultiPadProvider);
        case ContentType::song:
            return container.read(services::selectedSongProvider);
        case ContentType::pack:
            break;
    }
    throw std::invalid_argument("invalid type");
}

QString typeName(ContentType type) {
    return QString::fromStdString(model::toString(type)).section('.', 1);
}

// A tab of the tab bar: its label, and under the chosen one the indicator.
class TabButton : public QAbstractButton {
public:
    explicit TabButton(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor ink = isChecked() ? drovikColors().tabLabelColor()
                                       : drovikColors().tabUnselectedLabelColor();
        painter.setFont(widgets::appFont(widgets::FontFace::bold, 16, 1.0));
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (isChecked()) painter.fillRect(QRect(0, height() - 2, width(), 2), ink);
    }
};

}  // namespace

// --- REMOVE ----------------------------------------------------------------------------------

RowRemoval::RowRemoval(ContentListView* view, std::function<void(int row)> remove)
    : QObject(view), view_(view), viewport_(view->viewport()), remove_(std::move(remove)) {
    view->setMouseTracking(true);
    viewport_->installEventFilter(this);
}

QRect RowRemoval::actionRect(const QRect& row) {
    const int width = row.width() / 5;
    return {row.right() + 1 - width, row.top(), width, row.height()};
}

QRect RowRemoval::actionRect(int row) const {
    return actionRect(view_->visualRect(view_->model()->index(row, 0)));
}

void RowRemoval::setRow(int row) {
    if (row == row_) return;
    row_ = row;
    viewport_->update();
}

bool RowRemoval::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewport_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            setRow(view_->indexAt(at).row());
            break;
        }
        case QEvent::MouseButtonRelease: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            const int row = view_->indexAt(at).row();
            if (row >= 0 && row == row_ && actionRect(row).contains(at)) {
                setRow(-1);
                remove_(row);
                return true;  // not a tap on the row
            }
            break;
        }
        case QEvent::Leave:
            setRow(-1);
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

ConnectKeyboard installQueueConnectKeyboard(ProviderContainer&) {
    return [](QWidget*) { qWarning("the keyboard connection dialog is not part of this build"); };
}

// --- view model ------------------------------------------------------------------------------

void InstallQueueViewModel::chooseTab(int index) {
    if (index < 0 || index >= int(kInstallQueueTabs.size())) return;
    container_.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
    container_.notifier(services::justAudioStateProvider)->stop();
    tab_ = index;
}

SortOrder InstallQueueViewModel::order(ContentType type) const {
    return orders_.at(tabIndex(type, "Not Implements"));
}

void InstallQueueViewModel::setOrder(ContentType type, SortOrder order) {
    orders_.at(tabIndex(type, "Not Implements")) = order;
}

std::unique_ptr<ContentRows> InstallQueueViewModel::rows(ContentType type) const {
    const SortOrder sortOrder = order(type);
    return services::withItemType(itemTypeOf(type), [&]<class Meta>() {
        auto items = queuedItems<Meta>(container_);
        services::sort(items, sortOrder);
        return std::unique_ptr<ContentRows>(
            std::make_unique<RowsWithoutHistory>(contentRows(std::move(items))));
    });
}

void InstallQueueViewModel::remove(ContentType type, const std::string& productId) {
    container_.notifier(services::justAudioStateProvider)->stop();
    const bool shown = isRowSelected(rows(type)->selectedId(container_), productId);
    services::withItemType(itemTypeOf(type), [&]<class Meta>() {
        container_.notifier(services::ContentsKind<Meta>::listProvider())
            ->setInstallQueue(productId, false);
    });
    if (shown) container_.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
}

// --- page ------------------------------------------------------------------------------------

DesktopInstallQueuePage::DesktopInstallQueuePage(ProviderContainer& container,
                                                 ConnectKeyboard connectKeyboard, QWidget* parent)
    : QWidget(parent),
      container_(container),
      connectKeyboard_(connectKeyboard ? std::move(connectKeyboard)
                                       : installQueueConnectKeyboard(container)),
      model_(container) {
    setObjectName(pageObjectName(widgets::DrovikAppMenu::installQueue));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QWidget(this);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(left);
    header->setFixedHeight(kHeaderHeight);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    auto* tabBar = new QWidget(header);
    tabBar->setFixedSize(kTabBarWidth, kTabBarHeight);
    auto* tabRow = new QHBoxLayout(tabBar);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    for (std::size_t i = 0; i < kInstallQueueTabs.size(); ++i) {
        auto* button = new TabButton(tabBar);
        button->setFixedSize(kTabBarWidth / int(kInstallQueueTabs.size()), kTabBarHeight);
        button->setObjectName(QStringLiteral("installQueue.tab.%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] { chooseTab(int(i)); });
        tabRow->addWidget(button);
        tabButtons_.push_back(button);
    }
    headerColumn->addWidget(tabBar);
    auto* divider = new QWidget(header);
    divider->setObjectName("installQueue.divider");
    divider->setFixedHeight(1);
    headerColumn->addWidget(divider);
    auto* sortRow = new QHBoxLayout;
    sortRow->setContentsMargins(16, 0, 16, 0);
    sort_ = new widgets::SortPopup(
        model_.type(), [this](ContentType type, SortOrder order) { setOrder(type, order); },
        header);
    sort_->setObjectName("installQueue.sort");
    sortRow->addStretch();
    sortRow->addWidget(sort_);
    auto* sortBox = new QWidget(header);
    sortBox->setFixedHeight(kSortRowHeight);
    sortBox->setLayout(sortRow);
    headerColumn->addWidget(sortBox);
    column->addWidget(header);

    pages_ = new QStackedWidget(left);
    for (std::size_t i = 0; i < kInstallQueueTabs.size(); ++i) {
        const ContentType type = kInstallQueueTabs[i];
        auto* tab = new QWidget(pages_);
        auto* tabColumn = new QVBoxLayout(tab);
        tabColumn->setContentsMargins(0, 0, 0, 0);
        tabColumn->setSpacing(0);
        auto* count = new widgets::PaletteText(
            {}, widgets::appFont(widgets::FontFace::regular, 14, 1.0),
            [] { return drovikColors().textColor(); }, 0.5, tab);
        count->setObjectName("installQueue.count." + typeName(type));
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* countLine = new QWidget(tab);
        countLine->setFixedHeight(kCountHeight);
        auto* countRow = new QHBoxLayout(countLine);
        countRow->setContentsMargins(16, 0, 16, 0);
        count->setParent(countLine);
        countRow->addWidget(count);
        tabColumn->addWidget(countLine);
        auto* list = new ContentListView(container, model_.rows(type), tab);
        auto* removal =
            new RowRemoval(list, [this, type](int row) { removeRow(type, row); });
        list->setItemDelegate(new QueueRowDelegate(removal, list));
        tabColumn->addWidget(list, 1);
        tabs_[i] = {count, list, removal};
        pages_->addWidget(tab);
    }
    column->addWidget(pages_, 1);

    auto* footer = new QWidget(left);
    footer->setObjectName("installQueue.footer");
    footer->setFixedHeight(kFooterHeight);
    auto* footerRow = new QVBoxLayout(footer);
    footerRow->setContentsMargins(kFooterMargin, kFooterMargin, kFooterMargin, kFooterMargin);
    area_ = new InstallArea(container, connectKeyboard_, footer);
    area_->setFixedHeight(kAreaHeight);
    footerRow->addWidget(area_, 0, Qt::AlignVCenter);
    column->addWidget(footer);
    row->addWidget(left, 1);

    detailColumn_ = new QWidget(this);
    detailColumn_->setObjectName("installQueue.detailColumn");
    detailColumn_->setFixedWidth(kDetailWidth);
    row->addWidget(detailColumn_);

    slide_ = std::make_unique<PackSlide>(
        container, this, packTopOffset(PackHost::installQueue, services::isDemoMode(container)));

    for (std::size_t i = 0; i < kInstallQueueTabs.size(); ++i) {
        const ContentType type = kInstallQueueTabs[i];
        services::withItemType(itemTypeOf(type), [&]<class Meta>() {
            subscriptions_.push_back(container.listen(
                services::ContentsKind<Meta>::listProvider(),
                [this, type](const auto&) { refresh(type); }));
        });
        refresh(type);
    }
    const auto detailChanged = [this](const auto&) { rebuildDetail(); };
    subscriptions_.push_back(container.listen(services::contentsDetailedProvider, detailChanged));
    subscriptions_.push_back(container.listen(services::selectedStyleProvider, detailChanged));
    subscriptions_.push_back(container.listen(services::selectedVoiceProvider, detailChanged));
    subscriptions_.push_back(container.listen(services::selectedMultiPadProvider, detailChanged));
    subscriptions_.push_back(container.listen(services::selectedSongProvider, detailChanged));
    subscriptions_.push_back(
        container.listen(services::selectedInstrumentProvider, [this](const auto&) {
            slide_->setTopOffset(
                packTopOffset(PackHost::installQueue, services::isDemoMode(container_)));
        }));
    relabel();
    showTab();
}

DesktopInstallQueuePage::~DesktopInstallQueuePage() {
    for (auto& subscription : subscriptions_) subscription.cancel();
    // The filters go before their views are taken apart.
    for (Tab& tab : tabs_) delete tab.removal;
    slide_.reset();
}

ContentListView* DesktopInstallQueuePage::list(ContentType type) const {
    return tabs_.at(tabIndex(type, "invalid type")).list;
}

RowRemoval* DesktopInstallQueuePage::removal(ContentType type) const {
    return tabs_.at(tabIndex(type, "invalid type")).removal;
}

QString DesktopInstallQueuePage::countText(ContentType type) const {
    return tabs_.at(tabIndex(type, "invalid type")).count->text();
}

void DesktopInstallQueuePage::chooseTab(int index) {
    if (index == model_.tab()) {
        showTab();
        return;
    }
    model_.chooseTab(index);
    showTab();
}

void DesktopInstallQueuePage::setOrder(ContentType type, SortOrder order) {
    model_.setOrder(type, order);
    refresh(type);
}

void DesktopInstallQueuePage::removeRow(ContentType type, int row) {
    auto* view = list(type);
    const ContentRows& rows = view->contentModel().rows();
    if (row < 0 || row >= rows.size()) return;
    model_.remove(type, rows.at(row).id());
}

void DesktopInstallQueuePage::refresh(ContentType type) {
    const Tab& tab = tabs_.at(tabIndex(type, "invalid type"));
    auto rows = model_.rows(type);
    const int count = rows->size();
    tab.list->setRows(std::move(rows));
    tab.count->setText(QString::number(count) + ' ' +
                       tabLabel(type, widgets::textsOf(this), true));
}

void DesktopInstallQueuePage::relabel() {
    const auto texts = widgets::textsOf(this);
    for (std::size_t i = 0; i < kInstallQueueTabs.size(); ++i) {
        tabButtons_[i]->setText(tabLabel(kInstallQueueTabs[i], texts, false));
        refresh(kInstallQueueTabs[i]);
    }
}

void DesktopInstallQueuePage::showTab() {
    for (std::size_t i = 0; i < tabButtons_.size(); ++i) {
        tabButtons_[i]->setChecked(int(i) == model_.tab());
    }
    pages_->setCurrentIndex(model_.tab());
    sort_->setContentType(model_.type());
    rebuildDetail();
}

void DesktopInstallQueuePage::rebuildDetail() {
    delete detail_;
    detail_ = nullptr;
    const ContentType type = model_.type();
    const std::shared_ptr<const services::ContentsData> item = selectedItem(container_, type);
    widgets::CardOptions options;
    options.connectKeyboard = connectKeyboard_;
    detail_ = detailView(
        *item, height(),
        [this](const model::PackDetailMetaData& pack, const std::vector<model::PackItem>& items) {
            slide_->openPack(pack, items);
        },
        container_, type, container_.read(services::contentsDetailedProvider), options);
    detail_->setObjectName("installQueue.detail");
    detail_->setParent(detailColumn_);
    placeDetail();
    detail_->show();
    if (slide_->panel()) slide_->panel()->raise();
}

void DesktopInstallQueuePage::placeDetail() {
    if (detail_) detail_->setGeometry(1, 0, kDetailWidth - 1, detailColumn_->height());
}

void DesktopInstallQueuePage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    model_.renewTabs();
    relabel();
    showTab();
}

void DesktopInstallQueuePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The panel's height is fixed when it is built.
    if (event->size().height() != event->oldSize().height()) {
        rebuildDetail();
    } else {
        placeDetail();
    }
}

void DesktopInstallQueuePage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), drovikColors().mainBackgroundColor());
    // The header's divider under the tab bar, the footer's top line, the detail column's edge.
    painter.fillRect(QRect(detailColumn_->x(), 0, 1, height()), drovikColors().dividerColor());
    painter.fillRect(QRect(0, kHeaderHeight - kSortRowHeight - 1, detailColumn_->x(), 1),
                     drovikColors().dividerColor());
}

}  // namespace app::desktop
