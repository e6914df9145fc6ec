/*
 * Lays out and runs a detail page: a drawn header, a row of icon tabs, a dividing line and a stack
 * with one body per tab. Tab taps and side swipes both end in showTab(), which moves the row and
 * the stack together so that one index serves both. Children are placed by hand in resizeEvent(),
 * and paintEvent() must use the same measures for the line between them. The builders at the end
 * fill such pages for a single item or a pack, and their lists' bars push further item pages onto
 * the nearest PageStack.
 */
#include "app/compact/detail_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

#include "app/compact/contents_bar.h"
#include "app/compact/list_cell.h"
#include "app/compact/page_stack.h"
#include "app/compact/side_swipe.h"
#include "app/compact/units.h"
#include "app/desktop/install_now_road.h"
#include "app/services/preview_player.h"
#include "app/widgets/content_card.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

using desktop::DesktopDetailTab;
using widgets::drovikColors;
using widgets::IconFont;

namespace {

constexpr double kSide = 20;  // the header's inset at either side

// Keeps what follows the first dot, so "x.voice" gives "voice"; a text without a dot gives an
// empty name. The result ends the tab's object name.
QString tabName(DesktopDetailTab tab) {
    return desktop::toString(tab).section('.', 1);
}

l10n::Key headingKey(model::ContentType type) {
    switch (type) {
        case model::ContentType::style:
            return l10n::Key::styleInfo;
        case model::ContentType::voice:
            return l10n::Key::voiceInfo;
        case model::ContentType::multipad:
            return l10n::Key::multipadInfo;
        case model::ContentType::song:
            return l10n::Key::songInfo;
        case model::ContentType::pack:
            return l10n::Key::packInfo;
    }
    // Reached just by a value outside the enum, as each kind returns above.
    throw std::invalid_argument("invalid type");
}

// The kind's icon: the tab's of the same kind, the pack's own.
char32_t headingGlyph(model::ContentType type) {
    switch (type) {
        case model::ContentType::style:
            return desktop::tabIcon(DesktopDetailTab::style);
        case model::ContentType::voice:
            return desktop::tabIcon(DesktopDetailTab::voice);
        case model::ContentType::multipad:
            return desktop::tabIcon(DesktopDetailTab::multipad);
        case model::ContentType::song:
            return desktop::tabIcon(DesktopDetailTab::song);
        case model::ContentType::pack:
            return kPackInfoGlyph;
    }
    throw std::invalid_argument("invalid type");
}

QColor faded(QColor color, double opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

}  // namespace

// The heading row and the title row, drawn; the close control is a child.
class DetailWidget::Header : public QWidget {
public:
    Header(model::ContentType type, QString title, QWidget* parent)
        : QWidget(parent), type_(type), title_(std::move(title)) {
        setObjectName("compact.detail.header");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Read at each paint, so the drawing follows a change of the window's scale.
        const Units units = Units::of(this);
        const auto& colors = drovikColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = units.length(kSide);
        const double heading = units.length(kDetailHeadingHeight);
        const double icon = units.length(18);
        const QColor half = faded(colors.tabLabelColor(), 0.5);
        // The icon is centred in the heading row: a row 44 pixels high and an icon of 18 put its
        // top at 13.
        widgets::paintGlyph(painter, IconFont::drovikAppIcons, headingGlyph(type_),
                            QRectF(side, (heading - icon) / 2, icon, icon), half);
        painter.setPen(half);
        painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(14), 1.2));
        // The text begins 20 + 18 + 8 = 46 units from the left: the inset, the icon and a gap.
        painter.drawText(QRectF(side + icon + units.length(8), 0, width(), heading),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         widgets::textsOf(this).text(headingKey(type_)));
        const QFont font = widgets::appFont(widgets::FontFace::regular, units.font(21), 1.68);
        // The title has the full width less both insets, 390 - 40 = 350 at one pixel per unit. It
        // need not leave room for the close button, which sits in the row above. The floor of 0
        // covers a header narrower than its insets.
        const int textWidth = std::max(0, width() - 2 * units.px(kSide));
        painter.setFont(font);
        painter.setPen(colors.tabLabelColor());
        painter.drawText(QRectF(side, heading, textWidth, units.length(kDetailTitleHeight)),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(title_, Qt::ElideRight, textWidth));
    }

private:
    model::ContentType type_;
    QString title_;
};

DetailWidget::DetailWidget(services::ProviderContainer& container, model::ContentType contentType,
                           QString title, std::vector<DesktopDetailTab> tabs,
                           std::vector<QWidget*> tabViews,
                           std::function<void()> onCloseButtonTapped, QWidget* parent)
    : QWidget(parent),
      container_(container),
      contentType_(contentType),
      title_(std::move(title)),
      tabs_(std::move(tabs)),
      onClose_(std::move(onCloseButtonTapped)) {
    // The page owns the views from the call on, even when it refuses them. They have no parent
    // that would free them, so they are deleted before the throw, and the caller must not use them
    // afterwards. At least one tab is needed for showTab(0) below.
    if (tabs_.size() != tabViews.size() || tabs_.empty()) {
        for (QWidget* view : tabViews) delete view;
        throw std::invalid_argument("a detail page needs one body per tab");
    }
    setObjectName("compact.detail");
    header_ = new Header(contentType_, title_, this);
    // The button is a child of the header, so its position is given in the header's coordinates,
    // while its click is handled by the page.
    auto* closeButton = new widgets::PaintedButton(
        [](QPainter& painter, const QRect& box, bool) {
            widgets::paintAsset(painter, "assets/images/instrument_connect_modal_close.svg",
                                QRectF(box), drovikColors().tabLabelColor());
        },
        header_);
    closeButton->setObjectName("compact.detail.close");
    closeButton->setCursor(Qt::PointingHandCursor);
    connect(closeButton, &QAbstractButton::clicked, this, [this] { tapClose(); });

    std::vector<IconTab> iconTabs;
    for (const DesktopDetailTab tab : tabs_) {
        // The label is a function of the texts rather than a fixed string, so the row can ask for
        // it again with other texts.
        iconTabs.push_back(
            {"compact.detail.tab." + tabName(tab), desktop::tabIcon(tab),
             [tab](const l10n::L10n& texts) { return desktop::tabLabel(tab, texts); }});
    }
    IconTabMetrics metrics;
    // The same constant sets the row's height in resizeEvent().
    metrics.height = kDetailTabBarHeight;
    metrics.iconToLabel = 6;
    tabRow_ = new IconTabRow(
        "compact.detail.tabBar", std::move(iconTabs), [this](int index) { tapTab(index); }, metrics,
        this);

    body_ = new QStackedWidget(this);
    body_->setObjectName("compact.detail.body");
    // The stack becomes the views' parent, and each view gets the index of its tab.
    for (QWidget* view : tabViews) body_->addWidget(view);
    // Needs both the row and the filled stack: showTab() checks the index against the row's count
    // and then sets it on both.
    showTab(0);
    // A step past either end is left to the range check in showTab(): with two tabs, a swipe
    // onwards from index 1 asks for 2 and changes nothing. The swipe is reported as taken all the
    // same.
    new SideSwipe(body_, [this](bool towardsNext, QWidget*) {
        showTab(currentIndex() + (towardsNext ? 1 : -1));
        return SideSwipe::Taken::yes;
    });
}

int DetailWidget::currentIndex() const {
    return body_->currentIndex();
}

QWidget* DetailWidget::view(int index) const {
    // Gives nullptr for an index outside the stack.
    return body_->widget(index);
}

// A tap on the tab already shown stops the preview too.
void DetailWidget::tapTab(int index) {
    // Stopping is started, not awaited: the tab changes at once.
    container_.notifier(services::justAudioStateProvider)->stop();
    showTab(index);
}

void DetailWidget::showTab(int index) {
    // Out-of-range indices are dropped here, before either the stack or the row changes, so the
    // two cannot drift apart.
    if (index < 0 || index >= tabRow_->count()) return;
    body_->setCurrentIndex(index);
    tabRow_->setCurrent(index);
}

void DetailWidget::tapClose() {
    // A callback replaces the whole default, so it has to stop the preview itself if that is
    // wanted, as the one from showDetailSheet() does. It may close whatever holds this page, so no
    // member is touched after it.
    if (onClose_) return onClose_();
    container_.notifier(services::justAudioStateProvider)->stop();
    // Without a stack around it, the page stays where it is.
    if (PageStack* stack = PageStack::nearest(this)) stack->pop();
}

void DetailWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const Units units = Units::of(this);
    const int heading = units.px(kDetailHeadingHeight);
    const int header = units.px(kDetailHeaderHeight);
    const int tabs = units.px(kDetailTabBarHeight);
    // The header height includes the tab row. With a header of 120 pixels and tabs of 40, the
    // drawn part covers 0 to 80, the row 80 to 120, the line starts at 120 and the body at 121.
    header_->setGeometry(0, 0, width(), header - tabs);
    const int close = units.px(24);
    // Found by the object name given in the constructor; the two strings must stay equal or the
    // button is not placed.
    if (auto* button = header_->findChild<QAbstractButton*>("compact.detail.close")) {
        // Its right edge keeps the side inset: at one pixel per unit, a width of 390 puts its left
        // edge at 390 - 20 - 24 = 346.
        button->setGeometry(width() - units.px(kSide) - close, (heading - close) / 2, close, close);
    }
    tabRow_->setGeometry(0, header - tabs, width(), tabs);
    // The tabs' sizes follow the units of the window.
    tabRow_->layOut();
    // At least one pixel, so that a small scale cannot round the line away. paintEvent() works it
    // out in the same way, and a difference would leave a gap or hide part of the line.
    const int line = std::max(1, units.px(1));
    // A page shorter than its header gets a body of height 0 instead of a negative one.
    body_->setGeometry(0, header + line, width(), std::max(0, height() - header - line));
}

void DetailWidget::paintEvent(QPaintEvent*) {
    const Units units = Units::of(this);
    QPainter painter(this);
    // The background goes first, as the line is drawn over it. The header paints no background of
    // its own, so this colour shows behind its text.
    painter.fillRect(rect(), drovikColors().contentsModal());
    const int header = units.px(kDetailHeaderHeight);
    painter.fillRect(QRect(0, header, width(), std::max(1, units.px(1))),
                     drovikColors().dividerColor());
}

// --- the openers -----------------------------------------------------------------------------

widgets::CardOptions itemCardOptions(services::ProviderContainer& container) {
    // The common start for the cards of showDetailSheet() and itemDetailPage(), so that installing
    // and connecting work alike on both.
    widgets::CardOptions options;
    options.installNow = desktop::installNowRoad();
    // The container is held by reference and must outlive the card. No height or look is named, so
    // the sheet opens 495 units high in the menu look.
    options.connectKeyboard = [&container](QWidget* context) {
        showConnectionSheet(context, container);
    };
    return options;
}

DetailWidget* itemDetailPage(services::ProviderContainer& container, model::ContentType type,
                             const std::string& id, const std::string& name) {
    // A pack has a card of another class and is built by packDetailView().
    if (type == model::ContentType::pack) throw std::invalid_argument("invalid type");
    auto* card = new widgets::ContentCard(container, static_cast<services::ItemType>(type), id,
                                          itemCardOptions(container));
    // One tab and one body, as the constructor demands. An item page opened this way has no voice
    // list, even for a style or multi pad.
    return new DetailWidget(container, type, QString::fromStdString(name), {DesktopDetailTab::info},
                            {card});
}

widgets::DetailListWidget* compactDetailList(services::ProviderContainer& container,
                                             model::ContentType type,
                                             std::vector<widgets::DetailListItem> items,
                                             bool highlightSelection) {
    auto* list =
        new widgets::DetailListWidget(container, type, std::move(items), highlightSelection);
    useCompactRows(list);
    // The list has no parent yet, so its stack can be found just when a bar is tapped. The guarded
    // pointer covers a list that is gone by then.
    const QPointer<widgets::DetailListWidget> from(list);
    list->setBarMaker([&container, from](model::ContentType kind,
                                         const widgets::DetailListItem& item) -> QWidget* {
        auto* bar = new ContentsBarWidget(
            container, kind, item.id, item.name,
            [&container, from](model::ContentType tapped, const std::string& id,
                               const std::string& name) {
                // The preview stops even if no stack is found and no page opens.
                container.notifier(services::justAudioStateProvider)->stop();
                PageStack* stack = from ? PageStack::nearest(from) : nullptr;
                if (stack)
                    stack->push(itemDetailPage(container, tapped, id, name), RouteKind::slideIn);
            });
        bar->setObjectName("compact.detailList.bar");
        return bar;
    });
    return list;
}

DetailWidget* packDetailView(services::ProviderContainer& container,
                             const model::PackDetailMetaData& pack,
                             const std::vector<model::PackItem>& items,
                             std::function<void()> onCloseButtonTapped) {
    // Must stay alive through the loop below, because the groups point into its vectors.
    const auto divided = widgets::divideItems(items);
    using model::ContentType;
    // The card comes first and the four lists follow in the order of the groups, five bodies in
    // all. The tabs for a pack must have the same number and order: a wrong number makes the
    // constructor throw, while a wrong order would show lists under the wrong tabs.
    std::vector<QWidget*> views{new widgets::PackCard(container, pack)};
    const std::pair<ContentType, const std::vector<widgets::DetailListItem>*> groups[] = {
        {ContentType::style, &divided.styles},
        {ContentType::voice, &divided.voices},
        {ContentType::multipad, &divided.multipads},
        {ContentType::song, &divided.songs},
    };
    for (const auto& [type, group] : groups) {
        // An empty group still gets its list, which keeps the number of bodies fixed. The items
        // are copied, so the lists do not depend on the divided groups afterwards.
        auto* list = compactDetailList(container, type, *group, true);
        list->setObjectName("compact.pack.items." +
                            QString::fromStdString(model::toString(type)).section('.', 1));
        views.push_back(list);
    }
    auto* page =
        new DetailWidget(container, ContentType::pack, QString::fromStdString(pack.productname),
                         desktop::tabsFromContentType(ContentType::pack), std::move(views),
                         std::move(onCloseButtonTapped));
    // Replaces the name "compact.detail" that the constructor has set.
    page->setObjectName("compact.pack");
    return page;
}

}  // namespace app::compact
