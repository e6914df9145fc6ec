/*
 * Lays out a panel of fixed height: a tab bar that can scroll, a divider, an optional title and a
 * stack with one view per tab. The stack's current index is the only record of the chosen tab. The
 * buttons compare their own index with it when they paint, and chooseTab() changes it, stops the
 * audio and repaints them. Tab, button and view therefore have to share one index.
 */
#include "app/desktop/detail_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/services/preview_player.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using widgets::drovikColors;

namespace {

// The least room between a tab's label and its box's sides.
constexpr double kTabLabelInset = 8;

// A line of the divider colour.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), drovikColors().dividerColor());
    }
};

}  // namespace

DesktopDetailWidget::DesktopDetailWidget(services::ProviderContainer& container,
                                         std::optional<QString> panelTitle, double panelHeight,
                                         std::vector<DesktopDetailTab> tabs,
                                         std::vector<QWidget*> tabViews, QWidget* parent)
    : QWidget(parent),
      container_(container),
      panelTitle_(std::move(panelTitle)),
      panelHeight_(panelHeight),
      tabs_(std::move(tabs)) {
    // The panel takes over the views. They have no owner inside it yet, and a constructor that
    // throws runs no destructor of its own class, so they are deleted here before the exception
    // leaves.
    if (tabs_.size() != tabViews.size()) {
        for (QWidget* view : tabViews) delete view;
        throw std::invalid_argument("one view per tab");
    }
    setObjectName(QStringLiteral("detail"));
    setFixedHeight(static_cast<int>(panelHeight_));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tab bar scrolls sideways when the tabs are wider than the panel.
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("detail.tabs"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const DesktopDetailTab tab = tabs_[i];
        const int index = static_cast<int>(i);
        // The painter reads body_, which is only set further down. That works because it runs when
        // the button is painted, after the constructor has built the stack.
        auto* button = new widgets::PaintedButton(
            [this, tab, index](QPainter& painter, const QRect& box, bool) {
                const bool chosen = body_->currentIndex() == index;
                const auto& colours = drovikColors();
                painter.setPen(chosen ? colours.tabLabelColor() : colours.tabUnselectedLabelColor());
                // A long label shrinks to keep an inset in its box rather than reach its edges.
                widgets::drawFittedLine(painter, QRectF(box).adjusted(kTabLabelInset, 0, -kTabLabelInset, 0),
                                        Qt::AlignCenter, tabLabel(tab, widgets::textsOf(this)),
                                        widgets::appFont(widgets::FontFace::regular, 14, 1.44));
                if (chosen) {
                    // The underline covers the lowest two pixel rows. QRect::bottom() is the last
                    // row inside the box, so in a box 48 high from 0 it is 47, and the bar fills
                    // rows 46 and 47.
                    painter.fillRect(QRect(box.left(), box.bottom() - 1, box.width(), 2),
                                     colours.tabLabelColor());
                }
            });
        // Keeps what follows the first dot: "DesktopDetailTab.voice" gives "detail.tab.voice".
        button->setObjectName(QStringLiteral("detail.tab.") + toString(tab).section('.', 1));
        button->setFixedSize(kDetailTabWidth, kDetailTabBarHeight);
        connect(button, &QAbstractButton::clicked, this, [this, index] { chooseTab(index); });
        row->addWidget(button);
        tabButtons_.push_back(button);
    }
    row->addStretch();
    auto* scroller = new QScrollArea;
    scroller->setWidget(bar);
    // The bar grows to the width of the scroller, but its fixed buttons keep it from shrinking
    // below their sum, 5 x 80 = 400 for a pack, and then it scrolls.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFixedHeight(kDetailTabBarHeight);
    scroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(scroller);
    column->addWidget(new Divider);
    // An empty title still counts as given and gets its row; only a missing one leaves the plain
    // gap.
    if (panelTitle_) {
        auto* title = new widgets::PaletteText(*panelTitle_,
                                               widgets::appFont(widgets::FontFace::regular, 20, 2.4),
                                               [] { return drovikColors().textColor(); });
        title->setObjectName(QStringLiteral("detail.title"));
        auto* titleRow = new QWidget;
        // What remains of the header after the tab bar and the divider's one pixel: a header of
        // 100 leaves 100 - 48 - 1 = 51.
        titleRow->setFixedHeight(headerHeight() - kDetailTabBarHeight - 1);
        auto* titleLayout = new QHBoxLayout(titleRow);
        titleLayout->setContentsMargins(16, 0, 16, 0);
        titleLayout->addWidget(title);
        column->addWidget(titleRow);
    } else {
        column->addSpacing(headerHeight() - kDetailTabBarHeight - 1);
    }

    body_ = new QStackedWidget;
    body_->setObjectName(QStringLiteral("detail.body"));
    // A panel lower than its header gets a body of height 0 instead of a negative one.
    body_->setFixedHeight(std::max(0, static_cast<int>(panelHeight_) - headerHeight()));
    // The stack becomes the views' parent and shows the first one added, so the panel opens on tab
    // 0.
    for (QWidget* view : tabViews) body_->addWidget(view);
    column->addWidget(body_);
    column->addStretch();
}

void DesktopDetailWidget::setPanelHeight(double panelHeight) {
    if (panelHeight == panelHeight_) return;
    panelHeight_ = panelHeight;
    setFixedHeight(static_cast<int>(panelHeight_));
    body_->setFixedHeight(std::max(0, static_cast<int>(panelHeight_) - headerHeight()));
}

void DesktopDetailWidget::chooseTab(int index) {
    // Choosing the tab already shown returns here too, so it does not stop the audio that is
    // playing.
    if (index < 0 || index >= body_->count() || index == body_->currentIndex()) return;
    body_->setCurrentIndex(index);
    container_.notifier(services::justAudioStateProvider)->stop();
    // The underline and label colour depend on the stack's index, which the buttons do not watch,
    // so they are told to repaint after it changes.
    for (QAbstractButton* button : tabButtons_) button->update();
}

}  // namespace app::desktop
