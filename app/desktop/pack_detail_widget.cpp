/*
 * Lays out one pack as a panel sized from its host: a title bar with a back button above three
 * columns, for the pack's card, its items by type and the item picked. The constructor divides the
 * items into groups and gives each group a list. A pick in a list goes to selectItem(), which
 * stores it in selectedItem_ and has showSelectedDetail() fill the third column again.
 */
#include "app/desktop/pack_detail_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/desktop/connection_dialog.h"
#include "app/desktop/detail_widget.h"
#include "app/desktop/install_now_road.h"
#include "app/desktop/selected_menu.h"
#include "app/widgets/app_bar_background.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/content_card.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using widgets::drovikColors;

namespace {

constexpr char32_t kBackArrowGlyph = 59406;  // DrovikAppIcons2, drawn mirrored

// The panel's own background.
class PanelBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
    }
};

class TitleBar : public QWidget {
public:
    // The name is centred on the whole bar, not on the room beside the back button, so that
    // button's width does not shift it.
    explicit TitleBar(QString name) : name_(std::move(name)) {
        setObjectName(QStringLiteral("pack.titleBar"));
        setFixedHeight(kPackTitleBarHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& colours = drovikColors();
        QPainter painter(this);
        widgets::paintAppBarBackground(painter, rect(), false);
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 20, 2.4));
        painter.setPen(colours.textColor());
        painter.drawText(rect(), Qt::AlignCenter, name_);
    }

private:
    QString name_;
};

class VerticalLine : public QWidget {
public:
    explicit VerticalLine(int height) { setFixedSize(1, height); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), drovikColors().dividerColor());
    }
};

}  // namespace

// The height is the window's less `topOffset`, but at least the title bar's: a window 800 high
// with an offset of 100 gives 700, and without a host just the title bar is left. The arguments
// are moved into members, so the body must use packDetail_ and items_, not the parameters.
DesktopPackDetailWidget::DesktopPackDetailWidget(services::ProviderContainer& container,
                                                 model::PackDetailMetaData packDetail,
                                                 std::vector<model::PackItem> items, int topOffset,
                                                 std::function<void()> onBack, QWidget* host)
    : QWidget(host),
      container_(container),
      packDetail_(std::move(packDetail)),
      items_(std::move(items)),
      topOffset_(topOffset),
      panelHeight_(std::max(kPackTitleBarHeight,
                            (host ? host->window()->height() : 0) - topOffset)),
      onBack_(std::move(onBack)) {
    setObjectName(QStringLiteral("pack"));
    // Lasts as long as the panel: the destructor turns it off again. The flag sits on the
    // container's notifier, not on the panel, so the two calls must stay paired.
    container_.notifier(selectedMenuProvider)->setAlwaysNotify(true);

    auto* background = new PanelBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar());

    // Cannot be negative, because panelHeight_ is at least kPackTitleBarHeight.
    const int columnHeight = panelHeight_ - kPackTitleBarHeight;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* info = new DesktopDetailWidget(container_, std::nullopt, columnHeight,
                                         {DesktopDetailTab::info},
                                         {new widgets::PackCard(container_, packDetail_)});
    info->setObjectName(QStringLiteral("pack.info"));
    // Must come before `groups`, which points at the vectors inside packItems_.
    packItems_ = widgets::divideItems(items_);
    using model::ContentType;
    // Keep this order the same as that of the tabs given to the DesktopDetailWidget below: the
    // lists are matched to their tabs by position.
    const std::pair<ContentType, const std::vector<widgets::DetailListItem>*> groups[] = {
        {ContentType::style, &packItems_.styles},
        {ContentType::voice, &packItems_.voices},
        {ContentType::multipad, &packItems_.multipads},
        {ContentType::song, &packItems_.songs},
    };
    std::vector<QWidget*> lists;
    for (const auto& [type, group] : groups) {
        auto* list = new widgets::DetailListWidget(
            container_, type, *group, true,
            [this](ContentType picked, const widgets::DetailListItem& item) { selectItem(picked, item); });
        // Takes what follows the first dot: a type written as "x.style" gives the name
        // "pack.items.style".
        list->setObjectName(QStringLiteral("pack.items.") +
                            QString::fromStdString(model::toString(type)).section('.', 1));
        lists.push_back(list);
    }
    auto* list = new DesktopDetailWidget(
        container_, std::nullopt, columnHeight,
        {DesktopDetailTab::style, DesktopDetailTab::voice, DesktopDetailTab::multipad,
         DesktopDetailTab::song},
        std::move(lists));
    list->setObjectName(QStringLiteral("pack.items"));
    thirdColumn_ = new QWidget;
    thirdColumn_->setObjectName(QStringLiteral("pack.selected"));
    // The column stays empty until an item is picked, but its layout must exist from the start, as
    // showSelectedDetail() uses it without a check.
    new QVBoxLayout(thirdColumn_);
    thirdColumn_->layout()->setContentsMargins(0, 0, 0, 0);
    // The stretches share the width as 10 to 9 to 9 after the two lines of one pixel: 1122 leaves
    // 1120, so 400, 360 and 360 where the contents allow it.
    row->addWidget(info, 10);
    row->addWidget(new VerticalLine(columnHeight));
    row->addWidget(list, 9);
    row->addWidget(new VerticalLine(columnHeight));
    row->addWidget(thirdColumn_, 9);
    column->addLayout(row);
    column->addStretch();
    resize(host ? host->width() : 0, panelHeight_);
}

DesktopPackDetailWidget::~DesktopPackDetailWidget() {
    container_.notifier(selectedMenuProvider)->setAlwaysNotify(false);
}

QWidget* DesktopPackDetailWidget::titleBar() {
    auto* bar = new TitleBar(QString::fromStdString(packDetail_.productname).toUpper());
    auto* back = new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
        const auto& colours = drovikColors();
        painter.save();
        painter.setOpacity(0.5);
        // The forward arrow, mirrored.
        painter.translate(box.left() + 15, 0);
        // Flips x around the translated origin, so the glyph's 0 to 15 runs from box.left() + 15
        // back to box.left().
        painter.scale(-1, 1);
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons2, kBackArrowGlyph,
                            QRectF(0, (box.height() - 15) / 2.0, 15, 15), colours.textColor());
        // Ends the mirroring and the half opacity, which would otherwise apply to the label too.
        painter.restore();
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 14, 2.4));
        painter.setPen(colours.textColor());
        // Starts 20 from the left: the arrow's 15 and a gap of 5.
        painter.drawText(box.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         widgets::textsOf(this).back());
    });
    back->setObjectName(QStringLiteral("pack.back"));
    back->setCursor(Qt::PointingHandCursor);
    // The 2 taken off are the layout's margins of 1 above and below.
    back->setFixedSize(100, kPackTitleBarHeight - 2);
    connect(back, &QAbstractButton::clicked, this, [this] {
        // The panel does not close itself; what going back means is left to the callback, which
        // may be empty.
        if (onBack_) onBack_();
    });
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 1, 0, 1);
    layout->addWidget(back);
    layout->addStretch();
    return bar;
}

void DesktopPackDetailWidget::selectItem(model::ContentType type,
                                         const widgets::DetailListItem& item) {
    // The pack lists never hold packs.
    if (type == model::ContentType::pack) throw std::invalid_argument("invalid type");
    // Stored first, because showSelectedDetail() takes the item from this member. Picking the same
    // item again builds its card anew.
    selectedItem_ = Selected{type, item};
    showSelectedDetail();
}

void DesktopPackDetailWidget::showSelectedDetail() {
    QLayout* layout = thirdColumn_->layout();
    // The old detail can be deleted at once, since the pick comes from a list in the second column
    // and not from a widget inside this one.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!selectedItem_) return;
    // The item's card, without the packs that hold it.
    widgets::CardOptions options;
    options.installNow = installNowRoad();
    options.connectKeyboard = connectKeyboardAction(container_);
    // The cast carries the number over, so ContentType and ItemType must give the same values to
    // the types that can be picked here.
    auto* card = new widgets::ContentCard(container_, static_cast<services::ItemType>(selectedItem_->type),
                                          selectedItem_->item.id, std::move(options));
    auto* detail = new DesktopDetailWidget(container_, QString::fromStdString(selectedItem_->item.name),
                                           panelHeight_ - kPackTitleBarHeight,
                                           {DesktopDetailTab::info}, {card});
    layout->addWidget(detail);
}

}  // namespace app::desktop
