/*
 * Shows the connected keyboard's names and wave memory in a bubble that is painted by hand, with
 * child widgets laid over it. refresh() is the one way data gets in: the constructor calls it
 * once, and four provider listeners call it again whenever the connection, the selection, the
 * saved keyboards or the installed size change. It reads the providers, sets the texts, rebuilds
 * the memory bar and has layoutBox() place everything inside boxRect(). Painting and hit testing
 * use the same box and outline, so what is drawn is also what counts as inside.
 * showInstrumentDriveInfo() wraps the widget in an anchored dialog, which a press outside the
 * outline closes.
 */
#include "app/compact/drive_info.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "app/compact/bubble_border.h"
#include "app/compact/units.h"
#include "app/compact/user_drive.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/memory_bar.h"
#include "app/widgets/popups.h"

namespace app::compact {

namespace {

using widgets::drovikColors;

// A dialog's usual distance from the window's edges: the bubble's offsets are measured to the
// dialog around it. In design units, so that the bubble keeps its place under the keyboard
// button at any size (in plain pixels it would run past the right edge of a wide window).
constexpr double kDialogInsetX = 40;
constexpr double kDialogInsetY = 24;
// Where the dialog stands, in design units: below the top, and past the right edge.
constexpr double kTop = 35;
constexpr double kPastRightEdge = 22;

// Plain pixels, as kShadowMargins is. The shadow reaches 12 below the bubble by its offset and 12
// more by half of its widest pen, so 24 of the 36 pixels kept free at the bottom; a larger blur or
// offset needs larger margins or the widget's edge cuts it.
constexpr int kShadowBlur = 24;
constexpr int kShadowOffsetY = 12;

// The length is passed with the data, so the name need not end in a zero byte.
QString modelName(model::Instruments instrument) {
    const auto name = model::info(instrument).modelName;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Handed to the labels as a function, and called at each paint of the user drive control, so the
// colour is looked up when it is needed and not stored.
QColor textColor() {
    return drovikColors().tabLabelColor();
}

// The bar's track: rounded by 4, in appBarPageInvisibleColor.
class Track : public QWidget {
public:
    explicit Track(QWidget* parent) : QWidget(parent) {
        setObjectName("compact.driveInfo.track");
        auto* layout = new QHBoxLayout(this);
        // Without margins the memory bar that refresh() adds fills the whole track.
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(drovikColors().appBarPageInvisibleColor());
        const double radius = Units::of(this).radius(4);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

}  // namespace

QString driveInfoName(const std::optional<model::SelectedInstrument>& selected,
                      const model::ConnectedInstrument& connected,
                      const std::vector<std::shared_ptr<model::MyKeyboardItem>>& saved) {
    // The match is made on the selection alone; `connected` supplies just the fallback name. Empty
    // pointers in the list are skipped.
    if (selected) {
        for (const auto& item : saved) {
            if (!item || !selected->compare(item->instrument, item->serialNumber)) continue;
            // The first match decides even when it has no name of its own: a later duplicate with
            // a name is not looked at, and the model name is used.
            if (item->userDefinedName.empty()) break;
            return QString::fromStdString(item->userDefinedName);
        }
    }
    return modelName(connected.instrument);
}

// 512.9 of 2047.5 gives "512/2047MB". The casts matter: arg() on a double would turn to exponent
// form from 1000000 on.
QString driveUsageText(const desktop::DriveFigures& figures) {
    return QStringLiteral("%1/%2MB")
        .arg(static_cast<long long>(std::floor(figures.usedMB)))
        .arg(static_cast<long long>(std::floor(figures.totalMB)));
}

InstrumentDriveInfo::InstrumentDriveInfo(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("compact.driveInfo");
    name_ = new widgets::PaletteText({}, QFont(), &textColor, 1.0, this);
    name_->setObjectName("compact.driveInfo.name");
    name_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    model_ = new widgets::PaletteText({}, QFont(), &textColor, 1.0, this);
    model_->setObjectName("compact.driveInfo.model");
    model_->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    track_ = new Track(this);
    usage_ = new widgets::PaletteText({}, QFont(), &textColor, 1.0, this);
    usage_->setObjectName("compact.driveInfo.usage");
    usage_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The lambda reads userDrive_ while painting, by which time the member has been assigned.
    userDrive_ = new widgets::PaintedButton(
        [this](QPainter& painter, const QRect& box, bool) {
            const Units units = Units::of(this);
            if (userDrive_->isDown()) {
                // The tap's feedback: a light wash over the control while it is held.
                QColor wash = textColor();
                wash.setAlphaF(0.12);
                painter.setPen(Qt::NoPen);
                painter.setBrush(wash);
                painter.drawRoundedRect(QRectF(box), units.radius(4), units.radius(4));
            }
            // QRect::center() names a whole pixel, so half a pixel is added to get to its middle
            // before half the icon's height is taken off.
            const double icon = units.length(16);
            widgets::paintAsset(painter, "assets/images/user_drive_icon.svg",
                                QRectF(box.left(), box.center().y() - icon / 2 + 0.5, icon, icon),
                                textColor());
            // The font layoutBox() measured the label with; another one here could outgrow the
            // control's width.
            painter.setFont(userDrive_->font());
            painter.setPen(textColor());
            painter.drawText(QRectF(box).adjusted(icon + units.length(6), 0, 0, 0),
                             Qt::AlignLeft | Qt::AlignVCenter, widgets::textsOf(this).userDrive());
        },
        this);
    userDrive_->setObjectName("compact.driveInfo.userDrive");
    connect(userDrive_, &QAbstractButton::clicked, this,
            [this] { services::detach(openUserDrive(this, container_)); });

    // The new value is ignored, as refresh() reads the providers itself. One handler therefore
    // serves all four, whichever changes first.
    auto again = [this](const auto&) { refresh(); };
    watches_.push_back(container_.listen(services::connectedInstrumentProvider, again));
    watches_.push_back(container_.listen(services::installedWaveSizeProvider, again));
    watches_.push_back(container_.listen(services::selectedInstrumentProvider, again));
    watches_.push_back(container_.listen(services::myKeyboardsListProvider, again));
    refresh();
}

// The margins stay in plain pixels while the box scales. At one pixel per unit the box is 360 by
// 80 at (24, 12), and sizeHint() gives 408 by 128.
QRect InstrumentDriveInfo::boxRect() const {
    const Units units = Units::of(this);
    return {QPoint(kShadowMargins.left(), kShadowMargins.top()),
            QSize(units.px(kBoxSize.width()), units.px(kBoxSize.height()))};
}

QSize InstrumentDriveInfo::sizeHint() const {
    return boxRect().marginsAdded(kShadowMargins).size();
}

void InstrumentDriveInfo::refresh() {
    const auto& connected = container_.read(services::connectedInstrumentProvider);
    // Direct children are enough: the memory bar sits inside the track and is hidden and shown
    // with it.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setVisible(connected.has_value());
    }
    if (!connected) {
        // paintEvent() draws nothing without a keyboard, so this repaint removes the bubble drawn
        // before.
        update();
        return;
    }
    const std::int64_t capacity = model::info(connected->instrument).waveMemorySize;
    // With a capacity of 0 the figures are left alone, and the texts and bar below show the
    // previous ones.
    if (capacity != 0) {
        figures_ =
            desktop::driveFigures(container_.read(services::installedWaveSizeProvider), capacity);
    }
    name_->setText(driveInfoName(container_.read(services::selectedInstrumentProvider), *connected,
                                 container_.read(services::myKeyboardsListProvider)));
    model_->setText(modelName(connected->instrument));
    usage_->setText(driveUsageText(figures_));
    // The bar gets its sizes when it is made, so new figures need a new bar. Deleting the old one
    // also takes it out of the track's layout; on the first run the pointer is null and nothing
    // happens.
    delete bar_;
    bar_ =
        widgets::driveInfoMemoryBar(container_, figures_.totalMB, figures_.usedMB, false, track_);
    bar_->setObjectName("compact.driveInfo.bar");
    track_->layout()->addWidget(bar_);
    // The model's width follows its text, so new texts need a new layout even at an unchanged
    // size.
    layoutBox();
    update();
}

// Places the children in rows measured from the box's top: names at 8 to 34 units, track at 40 to
// 46, the user drive line at 50 to 72, within a box of 80. The width of 344 is the box's 360 less
// 8 on either side.
void InstrumentDriveInfo::layoutBox() {
    const Units units = Units::of(this);
    const QRect box = boxRect();
    const int left = box.left() + units.px(8);
    const int width = units.px(344);
    name_->setFont(widgets::appFont(widgets::FontFace::regular, units.font(14)));
    model_->setFont(widgets::appFont(widgets::FontFace::regular, units.font(18)));
    const QFont small = widgets::appFont(widgets::FontFace::regular, units.font(13));
    usage_->setFont(small);
    userDrive_->setFont(small);

    const int nameTop = box.top() + units.px(8);
    const int nameHeight = units.px(26);
    // The model gets its width first, up to the full row; the name takes what is left after a gap
    // of 8 units, down to nothing.
    const int modelWidth = std::min(model_->sizeHint().width(), width);
    model_->setGeometry(left + width - modelWidth, nameTop, modelWidth, nameHeight);
    name_->setGeometry(left, nameTop, std::max(0, width - modelWidth - units.px(8)), nameHeight);

    track_->setGeometry(left, box.top() + units.px(40), width, units.px(6));

    const int lineTop = box.top() + units.px(50);
    const int lineHeight = units.px(22);
    // Icon, gap and label as the paint lambda draws them, plus 4 units to spare. A change to the
    // 16 or the 6 has to be made in both places.
    const int driveWidth =
        units.px(16 + 6) +
        QFontMetrics(small).horizontalAdvance(widgets::textsOf(this).userDrive()) + units.px(4);
    userDrive_->setGeometry(left, lineTop, driveWidth, lineHeight);
    usage_->setGeometry(left + driveWidth, lineTop, width - driveWidth, lineHeight);
}

// The first layout ran in the constructor, when the pop-up had no parent yet, so fonts and
// positions are worked out again once it gets its size.
void InstrumentDriveInfo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutBox();
}

void InstrumentDriveInfo::paintEvent(QPaintEvent*) {
    if (!container_.read(services::connectedInstrumentProvider)) return;
    const BubbleBorder border(Units::of(this));
    const QRectF box = boxRect();
    const QPainterPath shape = border.outerPath(box);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A blur of 24 drawn as rings of falling strength around the shape moved down by 12.
    const QColor shadow = QColor::fromRgba(widgets::DrovikColors::popupShadow);
    constexpr int kRings = 12;
    const QPainterPath below = shape.translated(0, kShadowOffsetY);
    // Pen widths run from 24 down to 2 pixels, each ring with a twelfth of the shadow's alpha.
    // Near the outline more rings overlap, so the shadow grows denser inwards and fades out 12
    // pixels from the edge.
    for (int ring = kRings; ring >= 1; --ring) {
        QColor step = shadow;
        step.setAlphaF(shadow.alphaF() / kRings);
        painter.setPen(QPen(step, kShadowBlur * ring / double(kRings), Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.setBrush(step);
        painter.drawPath(below);
    }
    // The bubble's own fill comes after the shadow and hides the part of it that lies under the
    // shape.
    painter.setPen(Qt::NoPen);
    painter.setBrush(drovikColors().instrumentPopUpBackgroundColor());
    painter.drawPath(shape);
    border.paint(painter, box);
}

void InstrumentDriveInfo::mousePressEvent(QMouseEvent* event) {
    // Accepted in either case, so the press does not travel on to the parent widget.
    event->accept();
    // The widget is larger than the bubble, so a press on the shadow's room counts as outside.
    // With no keyboard there is no bubble, and any press that arrives here closes the dialog.
    const bool inside =
        container_.read(services::connectedInstrumentProvider) &&
        BubbleBorder(Units::of(this)).outerPath(boxRect()).contains(event->position());
    if (!inside) widgets::dialogHolding(this).close();
}

widgets::DialogHandle showInstrumentDriveInfo(QWidget* context,
                                              services::ProviderContainer& container) {
    // Taken from `context`, because the pop-up does not exist yet.
    const Units units = Units::of(context);
    const QMargins margins = InstrumentDriveInfo::kShadowMargins;
    widgets::DialogOptions options;
    options.placement = widgets::DialogPlacement::anchored;
    options.anchorCorner = Qt::TopRightCorner;
    // The shadow margins are taken off so that the distances hold for the bubble's box and not for
    // the widget's edge. At one pixel per unit this is 40 - 22 - 24 = -6 across and 24 + 35 - 12 =
    // 47 down.
    options.anchorOffset =
        QPoint(units.px(kDialogInsetX) - units.px(kPastRightEdge) - margins.right(),
               units.px(kDialogInsetY) + units.px(kTop) - margins.top());
    options.objectName = QStringLiteral("dialog.driveInfo");
    return widgets::showDialog(context, new InstrumentDriveInfo(container), options);
}

}  // namespace app::compact
