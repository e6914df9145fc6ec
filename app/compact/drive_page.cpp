/*
 * Builds the user drive page: a painted header with the memory figures, a tab row and a stack with
 * one slot per content type. A desktop::DriveViewModel holds the chosen tab and the memory
 * figures. Tab taps and sideways swipes both go through chooseTab(), which tells the model and
 * then has showTab() bring the row and the stack in line with it. Changes of the connection or of
 * the installed or defragmented size take the other path, through showMemory() into the header.
 * Lists are created when their tab is first shown, and the model's enter() waits until the page
 * has been painted once.
 */
#include "app/compact/drive_page.h"

#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/compact/app_bar.h"
#include "app/compact/backdrop_blur.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/page_stack.h"
#include "app/compact/side_swipe.h"
#include "app/compact/units.h"
#include "app/desktop/favorites_page.h"
#include "app/services/defrag_estimate.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/app_bar_background.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/memory_bar.h"

namespace app::compact {

using model::ContentType;
using services::ProviderContainer;
using widgets::drovikColors;

namespace {

// The position here is the tab's number everywhere: in the tab row, the stack, views_ and the cast
// to widgets::ExpansionDriveEnum. A new order has to match that enum, or a tab shows another
// type's list.
constexpr std::array<ContentType, 4> kDriveTabs{ContentType::style, ContentType::voice,
                                                ContentType::multipad, ContentType::song};
constexpr QRgb kDriveTitleBarColour = 0xFF00A3FF;
constexpr double kDriveTopSpace = 6;
constexpr double kDriveGap = 5;
constexpr double kDriveTitleBarHeight = 37;
constexpr int kDriveBackLeft = 12;  // logical pixels
constexpr double kDriveBackSize = 32;
constexpr QSizeF kDriveKeyboardBox{56, 44};
constexpr QSizeF kDriveKeyboardIcon{42, 24};
constexpr double kDriveBlockInset = 16;
constexpr int kDriveMinimumBarHeight = 6;  // logical pixels
constexpr double kDriveBarHeight = 8;
constexpr double kDriveCleanUpHeight = 24;
constexpr double kDriveBlurSigma = 5;

// Shared by the measuring in layOut() and the painting of the clean-up button, so that the label
// fits the width worked out for it.
QFont driveMemoryFont(const Units& units) {
    return widgets::appFont(widgets::FontFace::regular, units.font(12), units.length(1.2));
}

// One source for the text that layOut() measures and the button draws.
QString driveCleanUpLabel(const QWidget* widget) { return widgets::textsOf(widget).cleanUp() + "..."; }

}  // namespace

// Above the tab row: the blue title bar and the memory block, on the blurred app bar background.
class ExpansionDriveTop::Header : public QWidget {
public:
    // The keyboard button's painter keeps a reference to `container`, which therefore has to
    // outlive the header.
    Header(ProviderContainer& container, ExpansionDriveTop* page) : QWidget(page) {
        setObjectName("compact.userDrive.header");
        back_ = new BackControl(
            "assets/images/chevron_backward.svg", []() -> std::optional<QColor> { return QColor(Qt::white); }, this);
        back_->setObjectName("compact.userDrive.back");
        // A button whose tap does nothing: the picture says whether a keyboard is connected.
        keyboard_ = new widgets::PaintedButton(
            [&container](QPainter& painter, const QRect& box, bool) {
                // The box is already scaled, so the icon is taken as a share of it: 42/56 of the
                // width and 24/44 of the height. A box of 84 by 66 gives an icon of 63 by 36.
                const QSizeF icon(box.width() * kDriveKeyboardIcon.width() / kDriveKeyboardBox.width(),
                                  box.height() * kDriveKeyboardIcon.height() / kDriveKeyboardBox.height());
                const QRectF place(QPointF(box.center().x() + 0.5 - icon.width() / 2,
                                           box.center().y() + 0.5 - icon.height() / 2),
                                   icon);
                if (container.read(services::connectedInstrumentProvider)) {
                    widgets::paintAsset(painter, "assets/images/mini_keyboard.svg", place);
                } else {
                    widgets::paintAsset(painter, "assets/images/products.svg", place, Qt::white);
                }
            },
            this);
        keyboard_->setObjectName("compact.userDrive.keyboard");
        // Zeros until the page's constructor makes its first showMemory() call.
        bar_ = widgets::expansionMemoryBar(0, 0, 0, this);
        bar_->setObjectName("compact.userDrive.memoryBar");
        text_ = new widgets::PaletteText({}, QFont(), [] { return drovikColors().tabLabelColor(); }, 1.0, this);
        text_->setObjectName("compact.userDrive.memoryText");
        text_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cleanUp_ = new widgets::PaintedButton(
            [this](QPainter& painter, const QRect& box, bool) {
                const Units units = Units::of(this);
                const auto& colors = drovikColors();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(colors.okButtonColor());
                painter.drawRoundedRect(QRectF(box), units.radius(4), units.radius(4));
                painter.setFont(driveMemoryFont(units));
                painter.setPen(colors.okButtonTextColor());
                painter.drawText(box, Qt::AlignCenter, driveCleanUpLabel(this));
            },
            this);
        cleanUp_->setObjectName("compact.userDrive.cleanUp");
        cleanUp_->setCursor(Qt::PointingHandCursor);
        connect(back_, &QAbstractButton::clicked, page, [page] {
            // Outside a page stack the tap does nothing.
            if (PageStack* stack = PageStack::nearest(page)) stack->pop();
        });
    }

    QAbstractButton* cleanUpButton() const { return cleanUp_; }

    void showMemory(const desktop::DriveMemory& memory) {
        bar_->setSizes(memory.totalMB, memory.usedMB, memory.freedMB);
        text_->setText(desktop::driveMemoryText(memory));
        // The button asks for the connection while it paints and listens to nothing itself, so a
        // change of keyboard shows through this repaint.
        keyboard_->update();
    }

    // Works from the top down, each part placed by the one above. At one pixel per unit the title
    // bar covers 11 to 48, the memory bar 57 to 65 and the clean-up row 71 to 95. It depends on
    // the current size and language alone and can be run again at any time.
    void layOut() {
        const Units units = Units::of(this);
        const int titleTop = units.px(kDriveTopSpace + kDriveGap);
        titleBar_ = QRect(0, titleTop, width(), units.px(kDriveTitleBarHeight));
        const int back = units.px(kDriveBackSize);
        back_->place(QRect(kDriveBackLeft, titleBar_.top() + (titleBar_.height() - back) / 2, back, back), titleBar_);
        const QSize box(units.px(kDriveKeyboardBox.width()), units.px(kDriveKeyboardBox.height()));
        // The button is taller than the title bar, 44 units against 37, and is centred on it, so
        // it stands out a little above and below.
        keyboard_->setGeometry(width() - box.width(), titleBar_.center().y() + 1 - box.height() / 2, box.width(),
                               box.height());
        const int inset = units.px(kDriveBlockInset);
        const int blockTop = titleBar_.bottom() + 1 + units.px(kDriveGap);
        // On small scales the bar stops shrinking: at half a pixel per unit 8 units would be 4
        // pixels, and 6 are used.
        const int barHeight = std::max(kDriveMinimumBarHeight, units.px(kDriveBarHeight));
        bar_->setGeometry(inset, blockTop + units.px(4), width() - 2 * inset, barHeight);
        const QFont font = driveMemoryFont(units);
        // QRect::bottom() is the last row inside the rectangle, hence the 1 added to get to the
        // first row below it.
        const int rowTop = bar_->geometry().bottom() + 1 + units.px(6);
        // The label is drawn centred, so the 16 units become 8 on either side.
        const int cleanUpWidth = QFontMetrics(font).horizontalAdvance(driveCleanUpLabel(this)) + units.px(16);
        cleanUp_->setGeometry(inset, rowTop, cleanUpWidth, units.px(kDriveCleanUpHeight));
        text_->setFont(font);
        // The figures take the rest of the row, from the button's right edge to the inset on the
        // right.
        text_->setGeometry(cleanUp_->geometry().right() + 1, rowTop, width() - inset - cleanUp_->geometry().right() - 1,
                           units.px(kDriveCleanUpHeight));
        // The title bar is painted and is no child widget, so its new place shows after a repaint.
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        layOut();
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // Another language changes the width of the clean-up label and so where the memory text
        // starts.
        if (event->type() == QEvent::LanguageChange) layOut();
    }
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        QPainter painter(this);
        // The order matters: the blurred picture lies at the bottom, the app bar background over
        // it, then the blue strip and its title.
        painter.drawImage(QPoint(0, 0), backdrop_.under(this));
        widgets::paintAppBarBackground(painter, rect(), false, false);
        painter.fillRect(titleBar_, QColor::fromRgba(kDriveTitleBarColour));
        painter.setPen(Qt::white);
        painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(1.92)));
        const int side = units.px(kDriveKeyboardBox.width());
        // The keyboard button's width is kept free on both sides, so the title stays in the middle
        // of the page. At a width of 400 and one pixel per unit it is centred in 56 to 344, around
        // 200.
        painter.drawText(titleBar_.adjusted(side, 0, -side, 0), Qt::AlignCenter, widgets::textsOf(this).userDrive());
    }

private:
    BackControl* back_;
    QAbstractButton* keyboard_;
    widgets::ExpansionMemoryBar* bar_;
    widgets::PaletteText* text_;
    QAbstractButton* cleanUp_;
    QRect titleBar_;
    BlurredBackdrop backdrop_{kDriveBlurSigma};
};

ExpansionDriveTop::ExpansionDriveTop(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("compact.userDrive");
    // Made before the widgets are filled: showMemory(), showTab() and the swipe handler all read
    // from it.
    model_ = std::make_unique<desktop::DriveViewModel>(container, desktop::pageDriveUi(this, container));
    header_ = new Header(container, this);
    connect(header_->cleanUpButton(), &QAbstractButton::clicked, this,
            [this] { lastCleanUp_ = model_->cleanUp(); });

    std::vector<IconTab> tabs;
    // The label is a function of the texts, so it can be asked for again in another language. It
    // copies `type`, since the loop variable is gone by then.
    for (const ContentType type : kDriveTabs) {
        tabs.push_back({"compact.userDrive.tab." + contentTypeName(type), contentTabGlyph(type),
                        [type](const l10n::L10n& texts) { return desktop::contentTypeLabel(type, texts); }});
    }
    IconTabMetrics metrics;
    metrics.height = kTabRowHeight;
    metrics.start = 16;
    metrics.inset = 12;
    metrics.fontSize = 14;
    tabs_ = new IconTabRow("compact.userDrive.tabs", std::move(tabs), [this](int index) { chooseTab(index); },
                           metrics, this);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName("compact.userDrive.pages");
    // Empty slots for all tabs at once keep the stack's index equal to the tab's number, although
    // the lists are added later and in any order.
    for (std::size_t index = 0; index < kDriveTabs.size(); ++index) {
        auto* slot = new QWidget;
        slot->setObjectName("compact.userDrive.drive." + contentTypeName(kDriveTabs.at(index)));
        auto* column = new QVBoxLayout(slot);
        column->setContentsMargins(0, 0, 0, 0);
        pages_->addWidget(slot);
    }
    new SideSwipe(pages_, [this](bool towardsNext, QWidget*) {
        const int next = model_->tab() + (towardsNext ? 1 : -1);
        // At either end the swipe is reported as not taken and the tab stays: from tab 3 the next
        // would be 4, from tab 0 the previous would be -1.
        if (next < 0 || next >= static_cast<int>(kDriveTabs.size())) return SideSwipe::Taken::no;
        chooseTab(next);
        return SideSwipe::Taken::yes;
    });

    // The value passed in is ignored; showMemory() asks the model for the figures as a whole.
    const auto changed = [this](const auto&) { showMemory(); };
    subscriptions_.push_back(container.listen(services::connectedInstrumentProvider, changed));
    subscriptions_.push_back(container.listen(services::installedWaveSizeProvider, changed));
    subscriptions_.push_back(container.listen(services::defragAfterSizeProvider, changed));
    // The first fill, after the header, row and stack exist, as these two calls use them.
    showMemory();
    showTab();
}

// The listeners end before any member is destroyed; a late change would otherwise run showMemory()
// on a model that is gone.
ExpansionDriveTop::~ExpansionDriveTop() { subscriptions_.clear(); }

void ExpansionDriveTop::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
    if (entered_) return;
    // The page is drawn first; the estimate's overlay then covers it.
    entered_ = true;
    // A delay of 0 runs enter() from the event loop, after this paint has returned. With `this` as
    // the context the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { model_->enter(); });
}

void ExpansionDriveTop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const Units units = Units::of(this);
    // Both parts are rounded before subtracting, so the header and the tab row together are
    // exactly units.px(kHeaderHeight) high, with no stray pixel between them.
    const int headerHeight = units.px(kHeaderHeight) - units.px(kTabRowHeight);
    header_->setGeometry(0, 0, width(), headerHeight);
    tabs_->setGeometry(0, headerHeight, width(), units.px(kTabRowHeight));
    tabs_->layOut();
    const int top = headerHeight + units.px(kTabRowHeight);
    // A page lower than its header leaves the lists a height of 0, not a negative one.
    pages_->setGeometry(0, top, width(), std::max(0, height() - top));
}

// The model comes first, because showTab() reads the tab back from it; row and stack thus follow
// the model and not the index passed in.
void ExpansionDriveTop::chooseTab(int index) {
    model_->chooseTab(index);
    showTab();
}

void ExpansionDriveTop::showTab() {
    const int tab = model_->tab();
    tabs_->setCurrent(tab);
    // A reference, so the view created below is stored in views_ and found again on the next
    // visit.
    auto& view = views_.at(static_cast<std::size_t>(tab));
    // Each view reads its list from the keyboard when it is first shown.
    if (!view) {
        view = new widgets::ExpansionDrive(static_cast<widgets::ExpansionDriveEnum>(tab), container_);
        // Adding it to the slot's layout makes the slot its parent, which deletes it along with
        // the page.
        pages_->widget(tab)->layout()->addWidget(view);
    }
    pages_->setCurrentIndex(tab);
}

void ExpansionDriveTop::showMemory() { header_->showMemory(model_->memory()); }

}  // namespace app::compact
