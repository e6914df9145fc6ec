/*
 * Shows the queue as a view over the catalogue lists in the container. A choice of tab or order
 * changes the view model and redraws from it, while a removal only writes to the container. The
 * subscriptions made in the constructor then refresh the tab of the list that reported a change,
 * so marks altered elsewhere show up here too. Rows are asked of the model afresh at each refresh,
 * and showTab brings the tab bar, the page stack, the sort selector and the detail panel into line
 * with the model's current tab.
 */
#include "app/desktop/install_queue_page.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <stdexcept>

#include "app/desktop/connection_dialog.h"
#include "app/desktop/pages.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/services/search_lists.h"
#include "app/widgets/count_text.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/popups.h"
#include "app/widgets/sort_popup.h"

namespace app::desktop {

using model::ContentType;
using services::ProviderContainer;
using services::SortOrder;
using widgets::drovikColors;

namespace {

constexpr int kFooterHeight = 88;
constexpr int kFooterMargin = 16;
constexpr int kAreaHeight = 60;

// The enum value itself is the position in tabs_, so the tab types must have the values 0 to 3. A
// pack has no tab and throws here, which makes list(), swipe() and countText() throw for it as
// well.
std::size_t tabIndex(ContentType type) {
    if (type == ContentType::pack) throw std::invalid_argument("Not Implements");
    return static_cast<std::size_t>(type);
}

}  // namespace

ConnectKeyboard installQueueConnectKeyboard(ProviderContainer& container) {
    return connectKeyboardAction(container);
}

// --- view model ------------------------------------------------------------------------------

std::unique_ptr<ContentRows> InstallQueueViewModel::rows(ContentType type) const {
    const SortOrder sortOrder = order(type);
    // withContentType turns the runtime type into the metadata type Meta, so one body serves every
    // tab. Sorting has to come before contentRows, which takes the items over.
    return withContentType(type, [&]<class Meta>() {
        auto items = queuedItems<Meta>(container_);
        services::sort(items, sortOrder);
        return withoutHistory(contentRows(std::move(items)));
    });
}

void InstallQueueViewModel::remove(ContentType type, const std::string& productId) {
    container_.notifier(services::justAudioStateProvider)->stop();
    // Read before the mark is cleared, so that the answer does not depend on what the list's
    // listeners do in response to the change.
    const bool shown = isRowSelected(selectedContent(container_, type).id(), productId);
    withContentType(type, [&]<class Meta>() {
        container_.notifier(services::ContentsKind<Meta>::listProvider())
            ->setInstallQueue(productId, false);
    });
    if (shown) container_.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
}

// --- page ------------------------------------------------------------------------------------

DesktopInstallQueuePage::DesktopInstallQueuePage(ProviderContainer& container,
                                                 ConnectKeyboard connectKeyboard, QWidget* parent)
    : TabbedPage(parent),
      container_(container),
      connectKeyboard_(connectKeyboard ? std::move(connectKeyboard)
                                       : installQueueConnectKeyboard(container)),
      model_(container) {
    setObjectName(pageObjectName(widgets::DrovikAppMenu::installQueue));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QWidget;
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the tab bar, a divider and the sort selector of the current tab's type.
    const auto header = contentTabsHeader(
        "installQueue", model_.type(), [this](int index) { chooseTab(index); },
        [this](ContentType type, SortOrder order) { setOrder(type, order); }, this);
    tabBar_ = header.tabs;
    sort_ = header.sort;
    column->addWidget(header.header);

    // The tabs: a count line over the rows; every row is queued, so its queue mark is left out.
    pages_ = new QStackedWidget;
    pages_->setObjectName("installQueue.pages");
    for (std::size_t i = 0; i < kContentTabs.size(); ++i) {
        const ContentType type = kContentTabs[i];
        // The lambda copies `type`, because it runs long after this loop's variable has gone.
        const auto built = swipeListTab(container, "installQueue", type, model_.rows(type),
                                        [this, type](int row) { removeRow(type, row); }, true);
        built.delegate->setQueueMark(false);
        // Stored under the loop index but looked up through tabIndex(), so kContentTabs must list
        // the types in the order of their enum values. The entry must also be filled before
        // refresh() below, which uses its pointers.
        tabs_[i] = Tab{built.count, built.list, built.swipe, built.unanswered};
        pages_->addWidget(built.page);
        refresh(type);
    }
    column->addWidget(pages_, 1);

    auto* footer = new QWidget;
    footer->setObjectName("installQueue.footer");
    footer->setFixedHeight(kFooterHeight);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(kFooterMargin, kFooterMargin, kFooterMargin, kFooterMargin);
    area_ = new InstallArea(container, connectKeyboard_);
    area_->setFixedHeight(kAreaHeight);
    footerLayout->addWidget(area_, 0, Qt::AlignVCenter);
    column->addWidget(footer);
    row->addWidget(left, 1);

    // Both callbacks read the page's members only when they are called. That is why the panel can
    // be built before slide_, which is created a few lines further down.
    detail_ = new PageDetailPanel(container, [this] { return model_.type(); },
                                  [this](const model::PackDetailMetaData& pack,
                                         const std::vector<model::PackItem>& items) {
                                      slide_->openPack(pack, items);
                                  });
    row->addWidget(detail_);

    slide_ = std::make_unique<PackSlide>(
        container, this, packTopOffset(PackHost::installQueue, services::isDemoMode(container)));
    // The slide's top offset depends on demo mode, so it is worked out again whenever the selected
    // instrument changes.
    subscriptions_.push_back(
        container.listen(services::selectedInstrumentProvider, [this](const auto&) {
            slide_->setTopOffset(
                packTopOffset(PackHost::installQueue, services::isDemoMode(container_)));
        }));
    // Each type has its own subscription, so a change in one list redraws one tab, including a tab
    // that is hidden at the time.
    for (const ContentType type : kContentTabs) {
        withContentType(type, [&]<class Meta>() {
            subscriptions_.push_back(container.listen(services::ContentsKind<Meta>::listProvider(),
                                                      [this, type](const auto&) { refresh(type); }));
        });
    }
    // Comes last because it uses the tab bar, the stack, the sort selector and the detail panel,
    // which must all exist by now.
    showTab();
}

// The listeners go first, so no change in the container can reach slide_ or the tabs during the
// teardown. The slide follows while the page's child widgets still exist; QWidget's destructor
// deletes those later.
DesktopInstallQueuePage::~DesktopInstallQueuePage() {
    subscriptions_.clear();
    slide_.reset();
}

ContentListView* DesktopInstallQueuePage::list(ContentType type) const {
    return tabs_.at(tabIndex(type)).list;
}

SwipeToRemove* DesktopInstallQueuePage::swipe(ContentType type) const {
    return tabs_.at(tabIndex(type)).swipe;
}

QString DesktopInstallQueuePage::countText(ContentType type) const {
    return tabs_.at(tabIndex(type)).count->text();
}

void DesktopInstallQueuePage::chooseTab(int index) {
    model_.chooseTab(index);
    showTab();
}

// The order is stored first, since refresh() reads it back through model_.rows(). Only the tab of
// the given type is redrawn.
void DesktopInstallQueuePage::setOrder(ContentType type, SortOrder order) {
    model_.setOrder(type, order);
    refresh(type);
}

// Turns a position in the rows now shown into a product id. With three rows, 0 to 2 are accepted;
// -1 or 3 is ignored. Nothing is redrawn here, as that is left to the list's subscription.
void DesktopInstallQueuePage::removeRow(ContentType type, int row) {
    const ContentRows& rows = list(type)->contentModel().rows();
    if (row < 0 || row >= rows.size()) return;
    model_.remove(type, rows.at(row).id());
}

void DesktopInstallQueuePage::refresh(ContentType type) {
    Tab& tab = tabs_.at(tabIndex(type));
    // An open swipe belongs to a row of the old list, so it is closed before the rows are
    // replaced.
    tab.swipe->close();
    showTabRows(container_, type, tab.count, tab.list, tab.unanswered, model_.rows(type), widgets::textsOf(this));
}

void DesktopInstallQueuePage::showTab() {
    tabBar_->setCurrent(model_.tab());
    pages_->setCurrentIndex(model_.tab());
    sort_->setContentType(model_.type());
    // The panel asks for the current type through the callback it got in the constructor, so the
    // model must already be on the new tab.
    detail_->rebuild();
}

// Qt sends a show event each time the page appears, not just the first time, so the question may
// be put repeatedly.
void DesktopInstallQueuePage::showEvent(QShowEvent* event) {
    TabbedPage::showEvent(event);
    model_.askAgainIfUnanswered();
}

// The model is renewed first because the labels, the rows and the current tab are all taken from
// it afterwards.
void DesktopInstallQueuePage::renewTabs() {
    model_.renewTabs();
    tabBar_->relabel();
    for (const ContentType type : kContentTabs) refresh(type);
    showTab();
}


}  // namespace app::desktop
