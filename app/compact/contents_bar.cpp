/*
 * Shows one catalogue item as a bar with its name and three action buttons, and carries out what
 * they ask for. The item is known by its id: model_ looks the entry up, and a change it reports
 * runs rebuild, which picks the glyphs, places the parts and announces a new size. Clicks go to
 * model_, apart from the name, which goes to the caller's callback, and from installing, where the
 * present look decides between the connection sheet, the install and the delete popup. The free
 * functions at the end build the main list's bar and open that popup and that sheet.
 */
#include "app/compact/contents_bar.h"

#include <QAbstractButton>
#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <stdexcept>

#include "app/compact/screens.h"
#include "app/compact/sheets.h"
#include "app/compact/units.h"
#include "app/desktop/install_now_road.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"

namespace app::compact {

using widgets::drovikColors;
using widgets::IconFont;

namespace {

constexpr double kRowHeight = 48;
constexpr double kMainWidth = 374;
constexpr double kMainBoxHeight = 89;
constexpr double kMainShift = 30;
constexpr double kButtonBlock = 118;
constexpr double kButtonWidth = 33;
constexpr double kButtonIcon = 25;
constexpr double kCorner = 10;
constexpr double kNameInset = 16;
constexpr char32_t kMarkerGlyph = 0xE812;  // DrovikAppIcons2

}  // namespace

// One of the three buttons: its glyph at 25 units, centred.
class ContentsBarWidget::Button : public QAbstractButton {
public:
    Button(const QString& name, QWidget* parent) : QAbstractButton(parent) {
        setObjectName("compact.contentsBar." + name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // Hides QWidget::show(), so visibility is set through setVisible. An invalid ink stands for
    // the theme's text colour, which is looked up at each paint. The glyph is also set as a
    // property, readable without knowing this private class.
    void show(char32_t glyph, QColor ink) {
        glyph_ = glyph;
        ink_ = ink;
        setProperty("glyph", static_cast<uint>(glyph));
        update();
    }
    char32_t glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = Units::of(this).length(kButtonIcon);
        // QRect::center() is a whole number; the half pixel gives the true middle back for an odd
        // length: 33 wide has its centre at 16, its middle at 16.5.
        const QRectF box(rect().center().x() + 0.5 - side / 2, rect().center().y() + 0.5 - side / 2,
                         side, side);
        widgets::paintGlyph(painter, IconFont::drovikAppIcons, glyph_, box,
                            ink_.isValid() ? ink_ : drovikColors().textColor());
    }

private:
    char32_t glyph_ = 0;
    QColor ink_;
};

ContentsBarWidget::ContentsBarWidget(services::ProviderContainer& container,
                                     model::ContentType type, std::string id, std::string name,
                                     NameTap onNameTap, Shape shape, QWidget* parent)
    : QWidget(parent),
      model_(container, static_cast<services::ItemType>(type), id, desktop::installNowRoad(),
             nullptr, kContentsBarEvents),
      type_(type),
      name_(std::move(name)),
      onNameTap_(std::move(onNameTap)),
      shape_(shape) {
    setObjectName("compact.contentsBar");
    // Mouse events that the bar does not use stop here instead of going on to the widget it floats
    // over.
    setAttribute(Qt::WA_NoMousePropagation);
    // The painter reads name_, the units and the colours anew at each paint, so a resized window
    // needs no new button.
    nameButton_ = new widgets::PaintedButton(
        [this](QPainter& painter, const QRect& area, bool) {
            const Units units = Units::of(this);
            const auto& colors = drovikColors();
            const double marker = units.length(7);
            const double left = area.left() + units.length(kNameInset);
            QColor faint = colors.textColor();
            faint.setAlphaF(faint.alphaF() * 0.5);
            widgets::paintGlyph(painter, IconFont::drovikAppIcons2, kMarkerGlyph,
                                QRectF(left, area.center().y() + 0.5 - marker / 2, marker, marker),
                                faint);
            // The name starts 16 + 7 + 16 = 39 units from the left: inset, marker and gap.
            const double textLeft = left + marker + units.length(16);
            const QFont font = widgets::appFont(widgets::FontFace::regular, units.font(16), 1.0);
            // One width serves both the text's rectangle and the eliding, so a long name ends in
            // an ellipsis instead of being cut off. A bar narrower than the marker's part gives 0,
            // not a negative width.
            const int width = std::max(0, area.right() - static_cast<int>(textLeft));
            painter.setFont(font);
            painter.setPen(colors.textColor());
            painter.drawText(QRect(static_cast<int>(textLeft), area.top(), width, area.height()),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(font).elidedText(QString::fromStdString(name_),
                                                           Qt::ElideRight, width));
        },
        this);
    nameButton_->setObjectName("compact.contentsBar.name");
    nameButton_->setAccessibleName(QString::fromStdString(name_));
    nameButton_->setFocusPolicy(Qt::NoFocus);
    // Without a callback a tap on the name does nothing.
    connect(nameButton_, &QAbstractButton::clicked, this, [this] {
        if (onNameTap_) onNameTap_(type_, model_.productId(), name_);
    });
    // This order fixes the indices used below and in rebuild: 0 favourite, 1 queue, 2 install.
    for (const char* button : {"favorite", "queue", "install"})
        buttons_.push_back(new Button(button, this));
    connect(buttons_[0], &QAbstractButton::clicked, this, [this] { model_.toggleFavorite(); });
    connect(buttons_[1], &QAbstractButton::clicked, this, [this] { model_.toggleQueue(); });
    connect(buttons_[2], &QAbstractButton::clicked, this, [this] { onInstall(); });
    // Comes after the buttons are made, because rebuild uses them. The direct call that follows
    // fills the bar without waiting for a first change.
    subscriptions_ = model_.watch([this] { rebuild(); });
    rebuild();
}

ContentsBarWidget::~ContentsBarWidget() = default;

QSize ContentsBarWidget::sizeHint() const {
    // An empty bar asks for no room, so whoever places it by its size hint lets it vanish.
    if (isEmpty()) return {0, 0};
    const Units units = Units::of(this);
    // Asks for 89 - 30 = 59 units of the main list's box, against 48 for the other shape; box()
    // still draws the full height.
    if (shape_ == Shape::mainList)
        return {units.px(kMainWidth), units.px(kMainBoxHeight - kMainShift)};
    return {units.px(kMainWidth), units.px(kRowHeight)};
}

// Brings the widgets in line with the model. Without an entry the name and the buttons are hidden;
// in demo mode just the buttons are, and place() gives their room to the name.
void ContentsBarWidget::rebuild() {
    const auto item = model_.entry();
    const bool empty = !item;
    nameButton_->setVisible(!empty);
    const bool buttons = !empty && !model_.demoMode();
    for (auto* button : buttons_) button->setVisible(buttons);
    if (item) {
        buttons_[0]->show(item->isFavorite ? 0xE81C : 0xE81B, {});
        buttons_[1]->show(item->inInstallQueue ? 0xE814 : 0xE807, {});
        // The third button shows the opposite action of the item's state: delete in red once
        // installed, else install in the text colour.
        buttons_[2]->show(item->isInstalled ? kBarDeleteGlyph : kBarInstallGlyph,
                          item->isInstalled ? QColor::fromRgba(kBarDeleteRed) : QColor());
    }
    place();
    // The size hint may have switched between zero and full size, and the parent has to learn of
    // it.
    updateGeometry();
    update();
}

void ContentsBarWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Done at show, when the bar stands in its final window; in the constructor window() could
    // still be the bar itself. Installing the same filter again at a later show does not double
    // it.
    window()->installEventFilter(this);
}

// Compares with the present window, so events from one the bar has since left are passed over.
bool ContentsBarWidget::eventFilter(QObject* watched, QEvent* event) {
    // The bar's size is in units of the window.
    if (watched == window() && event->type() == QEvent::Resize) updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void ContentsBarWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ContentsBarWidget::place() {
    const Units units = Units::of(this);
    const int row = units.px(kRowHeight);
    const bool buttons = !isEmpty() && !model_.demoMode();
    // Without buttons the block is 0 wide and the name takes the whole row; the hidden buttons
    // then lie past the right edge.
    const int block = buttons ? units.px(kButtonBlock) : 0;
    nameButton_->setGeometry(0, 0, std::max(0, width() - block), row);
    // The three buttons spread evenly over their block.
    const double button = units.length(kButtonWidth);
    // Four equal gaps around three buttons: (118 - 3 * 33) / 4 = 4.75 units, so they start at
    // 4.75, 42.5 and 80.25 in the block. Each position is rounded by itself, so rounding errors do
    // not add up.
    const double gap = (units.length(kButtonBlock) - 3 * button) / 4;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const double left = width() - block + gap + static_cast<double>(i) * (button + gap);
        buttons_[i]->setGeometry(static_cast<int>(std::lround(left)), 0,
                                 static_cast<int>(std::lround(button)), row);
    }
}

// The half pixel puts the 1 px outline, which is centred on its path, on whole pixels. The box is
// higher than the widget in both shapes; Qt clips it at the lower edge, so the bottom corners are
// not seen.
QRectF ContentsBarWidget::box() const {
    const Units units = Units::of(this);
    if (shape_ == Shape::mainList)
        return QRectF(0.5, 0.5, width() - 1.0, units.length(kMainBoxHeight));
    // No bottom edge: the box runs on below the bar.
    return QRectF(0.5, 0.5, width() - 1.0, height() + units.length(kCorner));
}

void ContentsBarWidget::paintEvent(QPaintEvent*) {
    if (isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = Units::of(this).radius(kCorner);
    QPainterPath path;
    path.addRoundedRect(box(), radius, radius);
    const auto& colors = drovikColors();
    painter.setPen(QPen(colors.snackBarBorderColor(), 1));
    painter.setBrush(colors.snackBarColor());
    painter.drawPath(path);
}

// Acts on the look the button has at the moment of the click, so what it does matches what the
// model says then.
void ContentsBarWidget::onInstall() {
    switch (model_.installLook()) {
        case widgets::InstallLook::connectKeyboard:
            showConnectionSheet(this, model_.container());
            return;
        case widgets::InstallLook::install:
            model_.installNow(this);
            return;
        case widgets::InstallLook::remove:
            // Goes on to the delete below, the one case that needs the entry itself.
            break;
    }
    const auto item = model_.entry();
    // The entry may have left the catalogue; there is nothing to delete then.
    if (!item) return;
    lastDelete_ =
        showDeleteContentPopup(this, model_.container(), type_, item->name(), item->installedPaths);
    // No failure of the road leaves the handler: it is told in the log.
    services::detach(services::launch([deleting = *lastDelete_]() -> services::Task<> {
        try {
            // A capture lives in the lambda object, not in the coroutine's frame; the local copy
            // belongs to the frame and stays valid across the co_await.
            auto waiting = deleting;
            co_await waiting;
        } catch (const std::exception& error) {
            qWarning() << "the delete from a contents bar failed:" << error.what();
        }
    }));
}

ContentsBarWidget* mainListContentsBar(
    services::ProviderContainer& container, model::ContentType type,
    const services::ContentsData& item,
    std::function<void(const services::ContentsData&)> onNameTap) {
    // The container is captured by reference and has to outlive the bar. `item` is read just for
    // its id and name while the bar is built, so the caller need not keep it.
    auto tap = [&container, type, onNameTap = std::move(onNameTap)](
                   model::ContentType, const std::string& id, const std::string&) {
        if (!onNameTap) return;
        const auto entry = services::withItemType(
            static_cast<services::ItemType>(type),
            [&]<class Meta>() -> std::shared_ptr<services::ContentsData> {
                // The entry is looked up at the tap, so the callback gets the current record
                // rather than the one the bar was made from. If the id is no longer found, the tap
                // does nothing. The return type is the common base, the same for each kind.
                return container.notifier(services::ContentsKind<Meta>::listProvider())->find(id);
            });
        if (entry) onNameTap(*entry);
    };
    return new ContentsBarWidget(container, type, item.id(), item.name(), std::move(tap),
                                 ContentsBarWidget::Shape::mainList);
}

services::Task<widgets::DeleteOutcome> showDeleteContentPopup(
    QWidget* context, services::ProviderContainer& container, model::ContentType type,
    std::string name, std::vector<std::string> installedPaths) {
    // Packs are refused before a popup opens.
    if (type == model::ContentType::pack) throw std::invalid_argument("invalid type");
    const auto& connected = container.read(services::connectedInstrumentProvider);
    // Empty when no instrument is connected; the popup is opened all the same.
    std::string modelName =
        connected ? std::string(model::info(connected->instrument).modelName) : std::string();
    return widgets::deleteContent(context, container, static_cast<services::ItemType>(type),
                                  std::move(name), std::move(installedPaths), std::move(modelName));
}

widgets::DialogHandle showConnectionSheet(QWidget* context, services::ProviderContainer& container,
                                          double height, ConnectionLook look) {
    SheetOptions options;
    options.height = height;
    // A tap beside the sheet does not close it.
    options.barrierDismissible = false;
    // The look is used twice: for the sheet's colour here and, by its name, as an argument to the
    // screen inside it.
    options.color = connectionSheetColor(look);
    options.objectName = QStringLiteral("dialog.connection");
    return showSheet(context,
                     makeScreen(Screen::connectionSheet, container,
                                {{kConnectionLookArg, connectionLookName(look)}}),
                     options);
}

}  // namespace app::compact
