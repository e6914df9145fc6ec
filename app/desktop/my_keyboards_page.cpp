/*
 * Shows the saved keyboards as a grid of tiles and lets the user switch to, rename, delete or add
 * one. Changes of the watched providers, of the page's size or of edit mode go to scheduleBuild();
 * build() then runs from the event loop and makes the tiles anew when signature() differs from the
 * text kept in built_. Tiles come from makeKeyboardTile(), whose callbacks start the coroutines
 * switchToKeyboard() and removeKeyboard() or save a name. What these write to the container comes
 * back to the page through its listeners.
 */
#include "app/desktop/my_keyboards_page.h"

#include <QAbstractButton>
#include <algorithm>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/desktop/connection_dialog.h"
#include "app/desktop/pages.h"
#include "app/desktop/switch_keyboard_dialog.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using namespace widgets;

namespace {

constexpr int kKeyboardsHeaderHeight = 48;
constexpr int kColumns = 3;
// Width over height of a cell: one 360 wide is 240 high, so two rows take 480 of the grid's 496.
constexpr double kCellRatio = 1.5;
constexpr int kSideMargin = 24;
// Taken off the grid's width before it is divided: the full 1086 leaves 1080, three cells of 360.
// Without it the vertical scroll bar could narrow the viewport below what the cells need.
constexpr int kScrollBarRoom = 6;

// A text button of the header: its label in the text colour, read when it paints.
class TextButton : public QAbstractButton {
public:
    TextButton(l10n::Key key, const char* objectName) : key_(key) {
        setObjectName(objectName);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kKeyboardsHeaderHeight);
    }
    // Looked up at each call, so a change of language reaches both the painted text and
    // sizeHint().
    QString label() const { return textsOf(this).text(key_); }
    QSize sizeHint() const override {
        return {QFontMetrics(labelFont()).horizontalAdvance(label()) + 16, kKeyboardsHeaderHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(labelFont());
        painter.setPen(drovikColors().textColor());
        painter.drawText(rect(), Qt::AlignCenter, label());
    }
    void changeEvent(QEvent* event) override {
        QAbstractButton::changeEvent(event);
        // The width asked for depends on the label, so after a change such as a new language the
        // layout has to ask sizeHint() again, or the old width could cut a longer word.
        updateGeometry();
    }

private:
    static QFont labelFont() { return appFont(FontFace::regular, 16, 1.0); }
    l10n::Key key_;
};

// The button keeps the `asset` pointer, not a copy of the text, and reads it at each paint, so
// pass a string literal or something that lives as long. The caller's layout gives the button its
// parent.
QAbstractButton* pictureButton(const char* asset, const char* objectName, int size) {
    auto* button = new PaintedButton([asset](QPainter& painter, const QRect& box, bool) {
        paintAsset(painter, asset, QRectF(box), drovikColors().textColor());
    });
    button->setObjectName(objectName);
    button->setFixedSize(size, size);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Model and serial number must both match, as two keyboards of one model differ by the serial
// number alone.
bool sameKeyboard(const model::MyKeyboardItem& entry, model::Instruments instrument,
                  const std::string& serialNumber) {
    return entry.instrument == instrument && entry.serialNumber == serialNumber;
}

}  // namespace

DesktopMykeyboardsListPage::DesktopMykeyboardsListPage(services::ProviderContainer& container,
                                                       services::ConnectingService& service, QWidget* parent)
    : QWidget(parent), container_(container), service_(service) {
    setObjectName(pageObjectName(DrovikAppMenu::myKeyboard));
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget;
    header_->setFixedHeight(kKeyboardsHeaderHeight);
    // Three equal columns: ADD KEYBOARD (or back) at the left, EDIT in the middle whatever
    // the language makes the left side's width.
    auto* band = new QGridLayout(header_);
    band->setContentsMargins(24, 0, 24, 0);
    band->setSpacing(0);
    for (int column = 0; column < 3; ++column) band->setColumnStretch(column, 1);
    auto* back = pictureButton("assets/images/chevron_backward.svg", "myKeyboards.back", 32);
    back_ = back;
    band->addWidget(back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    addRow_ = new QWidget;
    auto* addLayout = new QHBoxLayout(addRow_);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->setSpacing(4);
    auto* plusIcon = new PaintedButton([](QPainter& painter, const QRect& box, bool) {
        paintAsset(painter, "assets/images/plus.svg", QRectF(box), drovikColors().textColor());
    });
    plusIcon->setObjectName("myKeyboards.plus");
    plusIcon->setEnabled(false);  // only the text is pressable
    plusIcon->setFixedSize(24, 24);
    addLayout->addWidget(plusIcon);
    auto* add = new TextButton(l10n::Key::addKeyboard, "myKeyboards.addKeyboard");
    addLayout->addWidget(add);
    // Shares the band's first cell with the back button; build() shows one and hides the other
    // according to edit mode.
    band->addWidget(addRow_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* edit = new TextButton(l10n::Key::edit, "myKeyboards.edit");
    edit_ = edit;
    band->addWidget(edit, 0, 1, Qt::AlignCenter);
    column->addWidget(header_);

    auto* area = new QWidget;
    auto* centring = new QVBoxLayout(area);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName("myKeyboards.grid");
    // At most the grid's own size; a narrower or lower window gets the room it has.
    scroll->setMaximumSize(kGridWidth, kGridHeight);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    cells_ = new QWidget;
    cells_->setAutoFillBackground(false);
    grid_ = new QGridLayout(cells_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    scroll->setWidget(cells_);
    // Needed a second time: QScrollArea::setWidget() turns background filling on for the widget it
    // is given, which would cover the page's own colour.
    cells_->setAutoFillBackground(false);
    // Centred: the grid takes the room up to its size, the stretches share the rest.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    row->addStretch();
    row->addWidget(scroll, 1);
    row->addStretch();
    centring->addStretch();
    centring->addLayout(row, 1);
    centring->addStretch();
    column->addWidget(area, 1);

    QObject::connect(back, &QAbstractButton::clicked, this, [this] { setEditMode(false); });
    QObject::connect(edit, &QAbstractButton::clicked, this, [this] { setEditMode(true); });
    QObject::connect(add, &QAbstractButton::clicked, this, [this] {
        ConnectionDialogOptions options;
        options.service = &service_;
        openConnectionDialog(this, container_, ConnectionVariant::ordinary, options);
    });

    // A notification just schedules a build. As build() compares signatures first, one that
    // changes nothing the tiles show leaves them, and a name being typed, as they are.
    const auto rebuild = [this](const auto&) { scheduleBuild(); };
    subscriptions_.push_back(container_.listen(services::myKeyboardsListProvider, rebuild));
    subscriptions_.push_back(container_.listen(services::selectedInstrumentProvider, rebuild));
    subscriptions_.push_back(container_.listen(services::connectedInstrumentProvider, rebuild));
    subscriptions_.push_back(container_.listen(colorModeNotifierProvider, rebuild));
    // Sets the header's buttons and makes the first tiles at once. The page has not been laid out
    // yet, so its width here is provisional; the resize event that brings the real one schedules
    // another build.
    build();
}

void DesktopMykeyboardsListPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

void DesktopMykeyboardsListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Dragging the window's edge sends many of these. buildPending_ folds those of one turn into a
    // single build, and a change of height alone leaves the signature the same, since gridShape()
    // uses the width only.
    scheduleBuild();  // the cells follow the grid's width
}

DesktopMykeyboardsListPage::GridShape DesktopMykeyboardsListPage::gridShape() const {
    // The grid's width (the page's less its side margins), less room for the scroll bar.
    const int width = std::min(kGridWidth, this->width() - 2 * kSideMargin) - kScrollBarRoom;
    // Three columns while a tile and its delete button fit a cell, fewer in a narrower window.
    const QSize tile = kTileSize.grownBy(widgets::CommonDesktopWidgets::keyboardViewOverhang());
    // Worked through for a page 700 wide: 700 - 48 - 6 = 646, too little for two tiles of 328, so
    // there is one column and the cell becomes 646 by 430. The lower bound of 1 keeps the division
    // below from dividing by zero when the page is narrower than a tile, or even than its margins.
    const int columns = std::clamp(width / tile.width(), 1, kColumns);
    // A cell is at least as large as a tile with its overhang, in both directions. build() relies
    // on this when it clamps the tile's position.
    const int cellWidth = std::max(width / columns, tile.width());
    const int cellHeight = std::max(static_cast<int>(cellWidth / kCellRatio), tile.height());
    return {columns, QSize(cellWidth, cellHeight)};
}

// Reached from EDIT, the back chevron and Enter in a name field. The flag changes at once but the
// tiles follow on the event loop, because in the last case the field that reports Enter is one of
// those to be deleted.
void DesktopMykeyboardsListPage::setEditMode(bool editMode) {
    if (editMode_ == editMode) return;
    editMode_ = editMode;
    scheduleBuild();
}

// Built on the event loop: a rename reported from a name field's focus loss must not delete
// that field inside its own event.
void DesktopMykeyboardsListPage::scheduleBuild() {
    if (buildPending_) return;
    buildPending_ = true;
    // With the page as context the timer's call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before build(), not after: build() can itself cause a rename by clearing the
        // focus, and that change must be able to schedule the next build.
        buildPending_ = false;
        build();
    });
}

// What the tiles show. In edit mode the names are in the fields, so a rename alone does not
// rebuild the tiles while the user edits another one. The colours are read when the tiles
// paint: a change of colour mode repaints them without rebuilding.
QString DesktopMykeyboardsListPage::signature() const {
    const GridShape shape = gridShape();
    return QString("%1:%2x%3|").arg(shape.columns).arg(shape.cell.width()).arg(shape.cell.height()) +
           keyboardTilesState(container_, editMode_);
}

// Equal texts mean the tiles are kept, so whatever else a tile comes to show must be added here or
// it will go stale. With a saved keyboard of instrument value 2, serial AB1 and name Stage, none
// selected or connected, the text is "view|2:AB1:Stage", and "edit|2:AB1" in edit mode. The
// entries' order counts too.
QString keyboardTilesState(services::ProviderContainer& container, bool editMode) {
    QString text = editMode ? "edit" : "view";
    if (const auto& selected = container.read(services::selectedInstrumentProvider))
        text += QString("|s:%1:%2").arg(int(selected->instrument)).arg(selected->serialNumber.c_str());
    // The connection type is part of the text because the tile receives it: the same keyboard
    // connected in another way needs a new tile.
    if (const auto& connected = container.read(services::connectedInstrumentProvider))
        text += QString("|c:%1:%2:%3")
                    .arg(int(connected->instrument))
                    .arg(connected->serialNumber.c_str())
                    .arg(int(connected->connectType));
    for (const auto& entry : container.read(services::myKeyboardsListProvider)) {
        text += QString("|%1:%2").arg(int(entry->instrument)).arg(entry->serialNumber.c_str());
        if (!editMode) text += ":" + QString::fromStdString(entry->userDefinedName);
    }
    return text;
}

QWidget* makeKeyboardTile(QWidget* context, services::ProviderContainer& container,
                          services::ConnectingService& service, const services::MyKeyboardEntry& entry,
                          bool editMode, std::function<void()> leaveEditMode,
                          std::function<void(KeyboardTileAction, services::Task<bool>)> started,
                          DeleteQuestion question) {
    // Copied out of the entry because the callbacks below run long after this call, when the list
    // behind the reference may have changed.
    const auto instrument = entry->instrument;
    const std::string serial = entry->serialNumber;
    const auto& connected = container.read(services::connectedInstrumentProvider);
    const auto& selected = container.read(services::selectedInstrumentProvider);
    // Framed only for the keyboard itself: another of the same model does not count.
    std::optional<model::ConnectType> type;
    if (connected && sameKeyboard(*entry, connected->instrument, connected->serialNumber))
        type = connected->connectType;
    const bool isSelected = selected && selected->compare(instrument, serial);
    KeyboardViewOptions options;
    options.editMode = editMode;
    // The callbacks keep `context` as a plain pointer and the container and service by reference,
    // so the tile must not outlive any of them. On the page it cannot outlive `context`, being a
    // descendant of it.
    options.onTapDelete = [context, &container, instrument, serial, started, question] {
        started(KeyboardTileAction::removing, removeKeyboard(context, container, instrument, serial, question));
    };
    // The text submitted with Enter is ignored here. Leaving edit mode leads to build(), which
    // clears the focus, and onRemoveFocus then saves the name.
    options.onSubmitName = [leaveEditMode = std::move(leaveEditMode)](const QString&) { leaveEditMode(); };
    options.onRemoveFocus = [&container, instrument, serial](const QString& text) {
        services::detach(container.notifier(services::myKeyboardsListProvider)
                             ->changeName(instrument, serial, text.toStdString()));
    };
    std::function<void()> onTap;
    // In edit mode onTap stays empty, so a press on the tile cannot start a switch while names are
    // being changed.
    if (!editMode) {
        onTap = [context, &container, &service, instrument, serial, started] {
            started(KeyboardTileAction::switching, switchToKeyboard(context, container, service, instrument, serial));
        };
    }
    return CommonDesktopWidgets::keyboardView(type, QString::fromStdString(entry->userDefinedName), *entry,
                                              std::move(onTap), isSelected, options);
}

void DesktopMykeyboardsListPage::build() {
    back_->setVisible(editMode_);
    addRow_->setVisible(!editMode_);
    edit_->setVisible(!editMode_);
    const QString now = signature();
    // Comes after the header's buttons are set and before anything is deleted. Rebuilding without
    // need would destroy the field the user is typing in.
    if (now == built_) return;
    built_ = now;

    // A name being typed is saved by its field's focus loss, which must come before the field
    // goes (Enter and the back chevron leave the focus where it is).
    if (QWidget* focused = QApplication::focusWidget(); focused && cells_->isAncestorOf(focused)) {
        // A rename that lands after the tiles are made changes the signature outside edit mode, so
        // the listener's build replaces them with ones showing the new name.
        focused->clearFocus();
    }
    // takeAt() hands over the layout item but not its widget, so both are deleted. Deleting the
    // cell takes its tile along.
    while (auto* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& entries = container_.read(services::myKeyboardsListProvider);
    const GridShape shape = gridShape();
    const int cellWidth = shape.cell.width();
    const int cellHeight = shape.cell.height();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        auto* cell = new QWidget;
        cell->setObjectName("myKeyboards.tile." + QString::number(index));
        cell->setFixedSize(cellWidth, cellHeight);
        auto* tile = makeKeyboardTile(
            this, container_, service_, entries[index], editMode_, [this] { setEditMode(false); },
            [](KeyboardTileAction, services::Task<bool> task) { services::detach(task); });
        tile->setParent(cell);
        // Centred, but for the room the delete button takes past the tile's corner.
        const QMargins overhang = widgets::CommonDesktopWidgets::keyboardViewOverhang();
        // A 328 by 212 tile in a 360 by 240 cell lands at 16, 14, unless the overhang needs more
        // room on a side. std::clamp needs its lower bound no greater than the upper, which the
        // minimum cell size from gridShape() provides for a tile of kTileSize.
        tile->move(std::clamp((cellWidth - tile->width()) / 2, overhang.left(), cellWidth - tile->width() - overhang.right()),
                   std::clamp((cellHeight - tile->height()) / 2, overhang.top(),
                              cellHeight - tile->height() - overhang.bottom()));
        // Fills row by row: with three columns, index 4 goes to row 1, column 1.
        grid_->addWidget(cell, static_cast<int>(index) / shape.columns,
                         static_cast<int>(index) % shape.columns, Qt::AlignLeft | Qt::AlignTop);
    }
    grid_->setRowStretch(grid_->rowCount(), 1);
    grid_->setColumnStretch(shape.columns, 1);
}

services::Task<bool> switchToKeyboard(QWidget* context, services::ProviderContainer& container,
                                      services::ConnectingService& service, model::Instruments instrument,
                                      std::string serialNumber) {
    // The callback and the connection attempt can outlast the page, so they hold this guarded
    // pointer, which turns null when the page is destroyed.
    const QPointer<QWidget> page(context);
    auto asking = showSwitchKeyboardDialog(context, [page, &container, &service, instrument, serialNumber] {
        // The keyboard picked here wins over one remembered from before demo mode.
        services::ConnectingService::demoKeptInstrument.reset();
        // The selection must be stored before connectSelectedInstrument() runs below, as that call
        // is given no keyboard of its own.
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{instrument, serialNumber});
        services::detach(services::launch([page, &container, &service]() -> services::Task<> {
            auto connecting = service.connectSelectedInstrument();
            // The page is tested after the wait, since it may have gone meanwhile; without it
            // there is nothing to show the message over.
            if (co_await connecting || !page) co_return;
            // The switch did not reach the keyboard: said, not left to a dimmed picture, until
            // it is connected after all.
            const auto texts = textsOf(page);
            auto shown = showAlertPopup(
                page.data(), {texts.text(l10n::Key::notConnected), texts.text(l10n::Key::connectYourKeyboard)},
                widgets::untilKeyboardConnected(container));
            co_await shown;
        }));
    });
    co_return co_await asking;
}

services::Task<bool> removeKeyboard(QWidget* context, services::ProviderContainer& container,
                                    model::Instruments instrument, std::string serialNumber,
                                    DeleteQuestion question) {
    const QPointer<QWidget> page(context);
    if (!page) co_return false;
    const auto texts = textsOf(page);
    auto asking = showInformationPopup(
        page, texts.deleteKeyboard(),
        destructiveOptions(texts, question == DeleteQuestion::titleAndAlert
                                      ? std::optional(texts.deleteKeyboardAlert())
                                      : std::nullopt));
    const bool confirmed = co_await asking;
    // Tested again because the page can close while the question is open; the keyboard then stays
    // in the list.
    if (!confirmed || !page) co_return false;
    auto removing = container.notifier(services::myKeyboardsListProvider)->removeValue(instrument, serialNumber);
    co_await removing;
    co_return true;
}

}  // namespace app::desktop
