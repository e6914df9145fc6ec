/*
 * Shows the saved keyboards as one centred column of tiles under a bar with two modes, browsing
 * and editing. The page owns the mode: a tap in the bar or a tile's callback goes to setEditMode,
 * which changes the bar at once and the tiles on the next turn of the event loop. Changes to the
 * keyboard list, the selection or the connection, and a resize, take the same deferred path
 * through scheduleBuild to build. There a signature string decides whether the tiles are made anew
 * or stay. The bar listens to the selection by itself, and its layOut must have run before its
 * height is used to place the list.
 */
#include "app/compact/my_keyboards_page.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

#include "app/compact/app_bar.h"
#include "app/compact/contents_bar.h"
#include "app/compact/page_stack.h"
#include "app/compact/units.h"
#include "app/desktop/my_keyboards_page.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"

namespace app::compact {

using services::ProviderContainer;
using widgets::drovikColors;

namespace {

constexpr double kKeyboardsBackLeft = 11;  // logical pixels
// From here down the sizes are design units that go through Units before use; the left inset above
// is used as it stands.
constexpr QSizeF kKeyboardsBackBox{56, 44};
constexpr double kKeyboardsToolInsetX = 4;
constexpr double kKeyboardsToolInsetY = 8;
constexpr double kKeyboardsAddBoxWidth = 142;
constexpr double kKeyboardsPlusSize = 14;
constexpr QSizeF kKeyboardsCancelBox{79, 33};

QFont keyboardsToolFont(const Units& units) {
    return widgets::appFont(widgets::FontFace::regular, units.font(12), units.length(1.44));
}

// A text control of the tool row, its label read when it paints; with `plus` the plus picture
// stands before the text.
QAbstractButton* keyboardsToolButton(l10n::Key key, const QString& name, bool plus) {
    // Units and colours are looked up at each paint, like the label, so a change of either needs a
    // repaint and no new button.
    auto* button = new widgets::PaintedButton([key, plus](QPainter& painter, const QRect& box, bool) {
        const QWidget* self = dynamic_cast<QWidget*>(painter.device());
        const Units units = Units::of(self);
        const QColor colour = drovikColors().textColor();
        QRect text = box;
        if (plus) {
            const double size = units.length(kKeyboardsPlusSize);
            // QRect::center() rounds down for an even height, hence the 1 added: in a box 32 high
            // at y 0 the centre is 15, and 15 - 7 + 1 = 9 leaves 9 pixels above and below a 14
            // pixel picture.
            widgets::paintAsset(painter, "assets/images/plus.svg",
                                QRectF(box.left(), box.center().y() - size / 2 + 1, size, size), colour);
            // Six units of space follow the picture, so at scale 1 the text begins 20 pixels in.
            text.setLeft(box.left() + units.px(kKeyboardsPlusSize + 6));
        }
        painter.setPen(colour);
        widgets::drawFittedLine(painter, text, (plus ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                                widgets::textsOf(self).text(key), keyboardsToolFont(units));
    });
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The two-row app bar: back, title; ADD KEYBOARD and EDIT, or CANCEL in edit mode. The DEMO strip
// stands above the rows while no keyboard is selected.
class MyKeyboardsPage::Bar : public QWidget {
public:
    Bar(ProviderContainer& container, MyKeyboardsPage* page) : QWidget(page), container_(container) {
        setObjectName("compact.myKeyboards.appBar");
        back_ = new BackControl(
            "assets/images/back.svg", []() -> std::optional<QColor> { return drovikColors().tabLabelColor(); }, this);
        back_->setObjectName("compact.myKeyboards.back");
        add_ = keyboardsToolButton(l10n::Key::addKeyboard, "compact.myKeyboards.addKeyboard", true);
        edit_ = keyboardsToolButton(l10n::Key::edit, "compact.myKeyboards.edit", false);
        cancel_ = keyboardsToolButton(l10n::Key::cansel, "compact.myKeyboards.cancel", false);
        // The tool buttons are made without a parent; from here on the bar owns them.
        for (QWidget* control : {static_cast<QWidget*>(add_), static_cast<QWidget*>(edit_),
                                 static_cast<QWidget*>(cancel_)}) {
            control->setParent(this);
        }
        // The page is the context of these connections, so they end with it. The container is
        // captured by reference and must outlive the page.
        connect(back_, &QAbstractButton::clicked, page, [page] { page->popPage(); });
        connect(edit_, &QAbstractButton::clicked, page, [page] { page->setEditMode(true); });
        connect(cancel_, &QAbstractButton::clicked, page, [page] { page->setEditMode(false); });
        connect(add_, &QAbstractButton::clicked, page, [page, &container] {
            // Left open on its own: the page does not wait for it.
            showConnectionSheet(page, container, kConnectionSheetHeight);
        });
        subscription_ = container.listen(services::selectedInstrumentProvider, [this](const auto&) { layOut(); });
    }

    // Reads demo_, not the selection, so the result is right only after layOut has brought demo_
    // up to date.
    int barHeight(const Units& units) const {
        return units.px(kBarHeight) + (demo_ ? units.px(mobileDemoAreaHeight) : 0);
    }

    void showEditMode(bool editMode) {
        editMode_ = editMode;
        layOut();
    }

    // Can be called at any time and as often as needed: it derives everything from the selection,
    // the mode, the size and the texts. The strip is settled first because barHeight depends on
    // it, then the height, because the rows are measured from the bottom edge.
    void layOut() {
        const bool demo = !container_.read(services::selectedInstrumentProvider).has_value();
        if (demo && !demo_) {
            demo_ = mobileDemoArea(this);
            // A child added to a parent already on view stays hidden until it is shown explicitly.
            demo_->show();
        } else if (!demo && demo_) {
            delete demo_;
            demo_ = nullptr;
        }
        const Units units = Units::of(this);
        // On a visible bar this sends a resize event at once, which enters layOut again; the
        // heights then agree, so the nesting ends there. The outer call goes on with the new
        // height.
        if (height() != barHeight(units)) setFixedHeight(barHeight(units));
        // From the bottom up: the line, the tool row, a line, the title row, the strip.
        const int line = std::max(1, units.px(1));
        // At scale 1 without the strip the height is 108: the tool row starts at 108 - 1 - 48 =
        // 59, the title row at 59 - 1 - 48 = 10, and the lines lie at 58 and 107. The 10 pixels
        // left over are the top space; with the strip they stand above it.
        const int toolTop = height() - line - units.px(kRowHeight);
        const int titleTop = toolTop - line - units.px(kRowHeight);
        lines_ = {toolTop - line, height() - line};
        if (demo_) {
            const int stripHeight = units.px(mobileDemoAreaHeight);
            demo_->setGeometry(0, titleTop - stripHeight, width(), stripHeight);
        }
        const QRect titleRow(0, titleTop, width(), units.px(kRowHeight));
        const QSize backBox(units.px(kKeyboardsBackBox.width()), units.px(kKeyboardsBackBox.height()));
        // The arrow at three fifths of its box, in the box's middle.
        const QRect box(QPoint(static_cast<int>(kKeyboardsBackLeft), titleRow.top() + (titleRow.height() - backBox.height()) / 2),
                        backBox);
        // At scale 1 the box is 56 by 44, so the side is 44 * 0.6 = 26.4, rounded to 26. The 1
        // added to the centre below makes up for QRect::center() rounding down.
        const int side = qRound(std::min(box.width(), box.height()) * 0.6);
        back_->place(QRect(box.center().x() + 1 - side / 2, box.center().y() + 1 - side / 2, side, side), titleRow);
        titleRow_ = titleRow;
        const QRect tools = QRect(0, toolTop, width(), units.px(kRowHeight))
                                .adjusted(units.px(kKeyboardsToolInsetX), units.px(kKeyboardsToolInsetY), -units.px(kKeyboardsToolInsetX),
                                          -units.px(kKeyboardsToolInsetY));
        const QFontMetrics toolMetrics(keyboardsToolFont(units));
        // Measured with the same font the button paints with; another font here would make the
        // label shrink or leave it loose.
        const int editWidth = toolMetrics.horizontalAdvance(widgets::textsOf(this).edit()) + units.px(24);
        // QRect::right() is the last pixel inside, so right() + 1 - editWidth puts the button's
        // right edge on the row's.
        edit_->setGeometry(tools.right() + 1 - editWidth, tools.top(), editWidth, tools.height());
        // A long ADD KEYBOARD takes the room up to EDIT before its text shrinks.
        const int addNeeds = units.px(kKeyboardsPlusSize + 6) +
                             toolMetrics.horizontalAdvance(widgets::textsOf(this).addKeyboard()) + 1;
        // The room ends 16 units short of EDIT. With 312 pixels of room, a label needing 180 gets
        // 180, one needing 100 gets the minimum of 142, and one needing 400 gets 312 and is fitted
        // when painted.
        const int addRoom = edit_->x() - units.px(16) - tools.left();
        add_->setGeometry(tools.left(), tools.top(),
                          std::max(units.px(kKeyboardsAddBoxWidth), std::min(addNeeds, addRoom)), tools.height());
        cancel_->setGeometry(tools.left(), tools.top() + (tools.height() - units.px(kKeyboardsCancelBox.height())) / 2,
                             units.px(kKeyboardsCancelBox.width()), units.px(kKeyboardsCancelBox.height()));
        // Edit mode hides the back arrow too, so CANCEL, at the left edge where ADD KEYBOARD was,
        // is the bar's one control then.
        back_->setVisible(!editMode_);
        add_->setVisible(!editMode_);
        edit_->setVisible(!editMode_);
        cancel_->setVisible(editMode_);
        // The title and the lines are painted from titleRow_ and lines_, which may have moved
        // without a change of size.
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        layOut();
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // The widths of EDIT and ADD KEYBOARD come from their texts, so a repaint alone would not
        // do.
        if (event->type() == QEvent::LanguageChange) layOut();
    }
    void paintEvent(QPaintEvent*) override {
        const auto& colors = drovikColors();
        const Units units = Units::of(this);
        QPainter painter(this);
        // The plain colour goes down first and shows through wherever the gradient's colours are
        // translucent.
        painter.fillRect(rect(), colors.contentsModal());
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, colors.appBarGradationTopColor());
        gradient.setColorAt(1, colors.appBarGradationEndColor());
        painter.fillRect(rect(), gradient);
        const int line = std::max(1, units.px(1));
        for (const int y : lines_) painter.fillRect(QRect(0, y, width(), line), colors.dividerColor());
        painter.setPen(colors.textColor());
        painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(21), units.length(2.52)));
        // The arrow's width is kept free on both sides, 56 + 11 = 67 pixels at scale 1, so the
        // title stays centred on the whole bar.
        const int side = units.px(kKeyboardsBackBox.width()) + static_cast<int>(kKeyboardsBackLeft);
        painter.drawText(titleRow_.adjusted(side, 0, -side, 0), Qt::AlignCenter, widgets::textsOf(this).myKeyboards());
    }

private:
    ProviderContainer& container_;
    bool editMode_ = false;
    // Null while a keyboard is selected; barHeight takes its presence as the sign that the strip
    // needs room.
    QWidget* demo_ = nullptr;
    BackControl* back_;
    QAbstractButton* add_;
    QAbstractButton* edit_;
    QAbstractButton* cancel_;
    QRect titleRow_;
    // The top edges of the two dividing lines, set by layOut and read by paintEvent.
    std::array<int, 2> lines_{};
    services::Subscription subscription_;
};

MyKeyboardsPage::MyKeyboardsPage(ProviderContainer& container, services::ConnectingService& service,
                                 QWidget* parent)
    : QWidget(parent), container_(container), service_(service) {
    setObjectName("compact.myKeyboards");
    bar_ = new Bar(container, this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("compact.myKeyboards.list");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    tiles_ = new QWidget;
    tiles_->setAutoFillBackground(false);
    // QScrollArea wants the layout in place before setWidget, or the contents may not be sized by
    // it.
    column_ = new QVBoxLayout(tiles_);
    column_->setSpacing(0);
    scroll_->setWidget(tiles_);
    // Repeated because setWidget turns the background fill on again, which would cover the page's
    // own background.
    tiles_->setAutoFillBackground(false);

    // Generic because the three providers carry different value types; the values are ignored and
    // build reads the current state.
    const auto rebuild = [this](const auto&) { scheduleBuild(); };
    subscriptions_.push_back(container_.listen(services::myKeyboardsListProvider, rebuild));
    subscriptions_.push_back(container_.listen(services::selectedInstrumentProvider, rebuild));
    subscriptions_.push_back(container_.listen(services::connectedInstrumentProvider, rebuild));
    // Built directly, so the tiles exist before the first show; no field can have the focus yet.
    build();
}

// The callbacks capture the page, so they go before its other members and its child widgets.
MyKeyboardsPage::~MyKeyboardsPage() { subscriptions_.clear(); }

// May be called from inside a tile: the tiles are only scheduled for replacement, so the caller is
// not deleted under its own feet.
void MyKeyboardsPage::setEditMode(bool editMode) {
    if (editMode_ == editMode) return;
    editMode_ = editMode;
    bar_->showEditMode(editMode);
    scheduleBuild();
}

void MyKeyboardsPage::popPage() {
    if (PageStack* stack = PageStack::nearest(this)) stack->pop();
}

void MyKeyboardsPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

void MyKeyboardsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // layOut may add or remove the strip and so correct this height, which is why the list below
    // is placed by bar_->height() and not by the value used here.
    bar_->setGeometry(0, 0, width(), bar_->barHeight(Units::of(this)));
    bar_->layOut();
    scroll_->setGeometry(0, bar_->height(), width(), std::max(0, height() - bar_->height()));
    scheduleBuild();  // the spacing follows the window's units
}

// Built on the event loop: a rename reported from a name field's focus loss must not delete that
// field inside its own event.
void MyKeyboardsPage::scheduleBuild() {
    // Several changes in one turn, such as selection and connection together, end in a single
    // build.
    if (buildPending_) return;
    buildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the build, so that a change the build itself causes, such as a name saved
        // on focus loss, schedules another one.
        buildPending_ = false;
        build();
    });
}

// What the tiles show. In edit mode the names are in the fields, so a rename alone does not make
// them again while the user edits another one.
QString MyKeyboardsPage::signature() const {
    // The gap in pixels stands for the scale: 24 at scale 1, 36 at 1.5. A resize that leaves it
    // the same keeps the tiles.
    return QString::number(Units::of(this).px(kTileGap)) + "|" + desktop::keyboardTilesState(container_, editMode_);
}

void MyKeyboardsPage::build() {
    // The bar's height follows the selection even when the tiles stay.
    if (bar_->height() != bar_->barHeight(Units::of(this))) {
        bar_->layOut();
        scroll_->setGeometry(0, bar_->height(), width(), std::max(0, height() - bar_->height()));
    }
    const QString now = signature();
    // The first call always passes, since built_ starts empty and a signature holds at least the
    // number and the bar sign.
    if (now == built_) return;
    built_ = now;

    // A name being typed is saved by its field's focus loss, which must come before the field goes.
    if (QWidget* focused = QApplication::focusWidget(); focused && tiles_->isAncestorOf(focused)) {
        focused->clearFocus();
    }
    // takeAt hands over the layout item alone, so the cell is deleted separately and takes its
    // tile along. The closing stretch has no widget, and deleting null does nothing.
    while (auto* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Units units = Units::of(this);
    // Each tile has its gap above it, where its delete button reaches out.
    column_->setContentsMargins(0, units.px(kListEnds) - units.px(kTileGap), 0, units.px(kListEnds));
    // Read after the focus loss above, so that what it changed in the list by then is in the new
    // tiles.
    const auto& entries = container_.read(services::myKeyboardsListProvider);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        auto* tile = desktop::makeKeyboardTile(
            this, container_, service_, entries[index], editMode_, [this] { setEditMode(false); },
            [this](desktop::KeyboardTileAction action, services::Task<bool> task) {
                (action == desktop::KeyboardTileAction::removing ? lastRemove_ : lastSwitch_) = std::move(task);
            },
            desktop::DeleteQuestion::titleOnly);
        auto* cell = new QWidget;
        cell->setObjectName("compact.myKeyboards.tile." + QString::number(index));
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, units.px(kTileGap), 0, 0);
        row->addWidget(tile, 0, Qt::AlignHCenter | Qt::AlignBottom);
        column_->addWidget(cell);
    }
    // The scroll area stretches the column to its own height; the stretch takes the surplus and
    // keeps a short list at the top.
    column_->addStretch(1);
}

}  // namespace app::compact
