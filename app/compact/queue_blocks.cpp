/*
 * Builds the two blocks of the install queue: the memory figures with their bar, and the one
 * install control that fits the current state. Both hand their refresh to watchQueueInputs, so a
 * change in the keyboard, the wave size or a catalogue list recomputes them from the container.
 * refresh settles figures_ or state_, updates the children and then calls place, which fixes the
 * block's height and positions the children in the units of its window. A resize runs place alone,
 * and the paint code reads colours, texts and units anew each time.
 */
#include "app/compact/queue_blocks.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "app/compact/contents_bar.h"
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

using desktop::InstallAreaState;
using services::ProviderContainer;
using widgets::drovikColors;

constexpr char32_t kArrowGlyph = 59395;

// A function rather than a constant, so that the colour is read from the palette at each use.
QColor labelColor() {
    return drovikColors().tabLabelColor();
}

// What both blocks are built from: the connected keyboard, the installed wave size and the four
// catalogue lists, whose queue flags make the queue.
std::vector<services::Subscription> watchQueueInputs(ProviderContainer& container,
                                                     std::function<void()> again) {
    std::vector<services::Subscription> watches;
    // Holds its own copy of `again`, so each listener can outlast this call. The callbacks passed
    // in capture their block, which keeps the returned subscriptions as a member.
    const auto call = [again](const auto&) { again(); };
    watches.push_back(container.listen(services::connectedInstrumentProvider, call));
    watches.push_back(container.listen(services::installedWaveSizeProvider, call));
    for (const auto type : services::kItemTypes) {
        services::withItemType(type, [&]<class Meta>() {
            watches.push_back(container.listen(services::ContentsKind<Meta>::listProvider(), call));
        });
    }
    return watches;
}

// Keeps a fixed height of `units` design units of the widget's window.
void keepHeight(QWidget* widget, double units) {
    const int height = Units::of(widget).px(units);
    // place also runs from resizeEvent, and setFixedHeight can cause another resize; the check
    // ends that loop. The minimum is compared too, because a height can match by chance without
    // being fixed.
    if (widget->height() != height || widget->minimumHeight() != height) {
        widget->setFixedHeight(height);
    }
}

// --- the memory block's parts --------------------------------------------------------------

class ArrowGlyph : public QWidget {
public:
    explicit ArrowGlyph(QWidget* parent) : QWidget(parent) { setObjectName("compact.queue.arrow"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(QueueMemoryBlock::kArrowOpacity);
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons2, kArrowGlyph, rect(),
                            labelColor());
    }
};

// The USER DRIVE link: the drive picture and the word, with a light wash while it is held.
class UserDriveLink : public QAbstractButton {
public:
    explicit UserDriveLink(QWidget* parent) : QAbstractButton(parent) {
        setObjectName("compact.queue.userDrive");
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override {
        const Units units = Units::of(this);
        const int text = QFontMetrics(font()).horizontalAdvance(widgets::textsOf(this).userDrive());
        // Picture, gap and 4 units to spare, plus the text: at one pixel per unit, a word of 70
        // pixels asks for 26 + 70 = 96. The text is measured in the widget's own font, so the font
        // has to be set before the hint is used.
        return {units.px(kIcon + kGap + 4) + text, units.px(22)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            QColor wash = labelColor();
            wash.setAlphaF(0.12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(wash);
            painter.drawRoundedRect(QRectF(rect()), units.radius(4), units.radius(4));
        }
        const double icon = units.length(kIcon);
        widgets::paintAsset(painter, "assets/images/user_drive_icon.svg",
                            QRectF(0, (height() - icon) / 2, icon, icon), labelColor());
        painter.setFont(font());
        painter.setPen(labelColor());
        // Starts 22 units in, past the 16 of the picture and the gap of 6.
        painter.drawText(QRectF(rect()).adjusted(units.length(kIcon + kGap), 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, widgets::textsOf(this).userDrive());
    }

private:
    static constexpr double kIcon = 16;
    static constexpr double kGap = 6;
};

// --- the install block's controls ----------------------------------------------------------

// One control's look; the data limit's colours are the same in both modes.
struct ControlLook {
    const char* name;
    // Colours and texts are functions because the table is built once, while the palette and the
    // language are asked at each paint or measurement.
    QColor (*fill)();
    QColor (*ink)();
    std::optional<QRgb> border;
    std::string_view picture;  // none: the text alone
    QString (*text)(const l10n::L10n&);
    // False makes the control take neither focus nor mouse.
    bool tappable;
};

// In the order of InstallAreaState.
const std::array<ControlLook, 3> kControlLooks = {{
    {"compact.queue.connect", [] { return drovikColors().connectYourKeyboardBackgroundColor(); },
     [] { return drovikColors().okButtonTextColor(); }, std::nullopt,
     "assets/images/connect_your_keyboard_icon.svg",
     [](const l10n::L10n& texts) { return texts.connectYourKeyboard(); }, true},
    {"compact.queue.installAll", [] { return drovikColors().okButtonColor(); },
     [] { return drovikColors().okButtonTextColor(); }, std::nullopt,
     "assets/images/install_icon.svg", [](const l10n::L10n& texts) { return texts.installAll(); },
     true},
    {"compact.queue.dataLimit",
     [] { return QColor::fromRgba(0xFFE3E65D); },
     [] { return QColor::fromRgba(0xFF131418); },
     QRgb(0xFF00A3FF),
     {},
     [](const l10n::L10n&) { return QString::fromLatin1(desktop::kDataLimitExceeded); },
     false},
}};

// A rounded fill with the picture before the text, sized to its text in design units.
class BlockControl : public QAbstractButton {
public:
    static constexpr double kHeight = 34;

    BlockControl(const ControlLook& look, QWidget* parent) : QAbstractButton(parent), look_(look) {
        setObjectName(look.name);
        // Tab focus only, so a click leaves the keyboard focus where it was.
        setFocusPolicy(look.tappable ? Qt::TabFocus : Qt::NoFocus);
        if (look.tappable) {
            setCursor(Qt::PointingHandCursor);
        } else {
            // The label is inert: a tap on it does nothing.
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

    QString label() const { return look_.text(widgets::textsOf(this)); }

    QSize sizeHint() const override {
        const Units units = Units::of(this);
        // Without a picture its gap goes too: the units around the text are 24 + 18 + 6 = 48 with
        // one and 24 without.
        const double picture = look_.picture.empty() ? 0 : kPicture + kGap;
        return {
            units.px(2 * kPadding + picture) + QFontMetrics(textFont()).horizontalAdvance(label()),
            units.px(kHeight)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) painter.setOpacity(desktop::kDisabledInstallAllOpacity);
        QRectF box(rect());
        const double radius = units.radius(kRadius);
        if (look_.border) {
            const double border = units.length(kBorder);
            painter.setPen(QPen(QColor::fromRgba(*look_.border), border));
            // The pen is centred on the outline, so half of its width would fall outside the
            // widget. Pulling each side in by that half, 1.5 of 3 units, keeps the whole border
            // visible.
            box.adjust(border / 2, border / 2, -border / 2, -border / 2);
        } else {
            painter.setPen(Qt::NoPen);
        }
        painter.setBrush(look_.fill());
        painter.drawRoundedRect(box, radius, radius);

        const QString text = label();
        const QFont font = textFont();
        // The label is measured in the font it is painted with, letter spacing included; a
        // different font here would put the run off centre.
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
        const double picture = look_.picture.empty() ? 0 : units.length(kPicture);
        const double gap = look_.picture.empty() ? 0 : units.length(kGap);
        // Centred as one run, so a control wider than its text keeps it together.
        double left = (width() - (picture + gap + textWidth)) / 2;
        if (picture > 0) {
            widgets::paintAsset(painter, look_.picture,
                                QRectF(left, (height() - picture) / 2, picture, picture),
                                look_.ink());
            // In a control 200 pixels wide with picture 18, gap 6 and text 100, the run of 124
            // starts at 38 and the text at 62.
            left += picture + gap;
        }
        painter.setFont(font);
        painter.setPen(look_.ink());
        painter.drawText(QRectF(left, 0, width() - left, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }

private:
    static constexpr double kPadding = 12;
    static constexpr double kPicture = 18;
    static constexpr double kGap = 6;
    static constexpr double kRadius = 6;
    static constexpr double kBorder = 3;
    static constexpr double kFont = 13;
    static constexpr double kLetterSpacing = 1.04;

    // Made at each call, as its size follows the window. sizeHint and paintEvent both use it, so
    // the space asked for matches the text drawn.
    QFont textFont() const {
        const Units units = Units::of(this);
        return widgets::appFont(widgets::FontFace::bold, units.font(kFont),
                                units.length(kLetterSpacing));
    }

    // A reference, so the look must outlive the control; the entries of kControlLooks last as long
    // as the program.
    const ControlLook& look_;
};

}  // namespace

// --- memory block ----------------------------------------------------------------------------

QueueMemoryBlock::QueueMemoryBlock(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("compact.queue.memory");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    userDrive_ = new UserDriveLink(this);
    // The click does not wait for the drive to open: the task is detached and runs on by itself.
    connect(userDrive_, &QAbstractButton::clicked, this,
            [this] { services::detach(openUserDrive(this, container_)); });
    // Created without text or font: refresh fills in the text and place sets the font for the
    // current units.
    used_ = new widgets::PaletteText({}, QFont(), &labelColor, 1.0, this);
    used_->setObjectName("compact.queue.usedMB");
    used_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    arrow_ = new ArrowGlyph(this);
    total_ = new widgets::PaletteText({}, QFont(), &labelColor, 1.0, this);
    total_->setObjectName("compact.queue.totalMB");
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Comes after the children are made, since refresh writes to them and place moves them.
    watches_ = watchQueueInputs(container_, [this] { refresh(); });
    refresh();
}

QSize QueueMemoryBlock::sizeHint() const {
    const Units units = Units::of(this);
    // No figures means no height, so a layout closes the gap.
    return {units.px(390), figures_ ? units.px(kHeight) : 0};
}

void QueueMemoryBlock::refresh() {
    const auto& connected = container_.read(services::connectedInstrumentProvider);
    // No keyboard counts as a capacity of 0, so it empties the block just as a keyboard without
    // wave memory does.
    const std::int64_t capacity = connected ? model::info(connected->instrument).waveMemorySize : 0;
    delete bar_;
    if (capacity <= 0) {
        figures_.reset();
    } else {
        const desktop::DriveFigures drive =
            desktop::driveFigures(container_.read(services::installedWaveSizeProvider), capacity);
        // These figures also take in the size of the queue, which the bar's `drive` values do not.
        figures_ = desktop::wholeDriveFigures(drive, widgets::getQueueInstallSizeMB(container_));
        used_->setText(QString::number(figures_->used));
        // With 120 used, 150 after the install and 500 in total, the line reads 120, the arrow,
        // then " 150 / 500MB".
        total_->setText(
            QStringLiteral(" %1 / %2MB").arg(figures_->afterInstall).arg(figures_->total));
        // The bar gets its figures when it is made, so each refresh with a capacity builds a new
        // one.
        bar_ = widgets::driveInfoMemoryBar(container_, drive.totalMB, drive.usedMB, true, this);
        bar_->setObjectName("compact.queue.memoryBar");
    }
    // Qt does not show a child added to a visible parent by itself, so the new bar needs this as
    // much as the others do.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setVisible(figures_.has_value());
    }
    place();
    update();
}

// Used both for the bar's geometry and for the track painted behind it, which keeps the two
// aligned.
QRect QueueMemoryBlock::trackRect() const {
    const Units units = Units::of(this);
    const int inset = units.px(kQueueBlockInset);
    return {inset, units.px(6), std::max(0, width() - 2 * inset), units.px(8)};
}

void QueueMemoryBlock::place() {
    // Before the early return, so that a block without figures shrinks to 0.
    keepHeight(this, figures_ ? kHeight : 0);
    if (!figures_) return;
    const Units units = Units::of(this);
    const QRect track = trackRect();
    if (bar_) bar_->setGeometry(track);

    const QFont font = widgets::appFont(widgets::FontFace::regular, units.font(13));
    // Set before anything is measured: the link's sizeHint below uses its own font.
    for (QWidget* text : std::initializer_list<QWidget*>{userDrive_, used_, total_}) {
        text->setFont(font);
    }
    const QRect line(track.left(), units.px(18), track.width(), units.px(22));
    const QFontMetrics metrics(font);
    // One pixel of slack beyond the measured text.
    const int totalWidth = metrics.horizontalAdvance(total_->text()) + 1;
    const int arrow = units.px(14);
    const int usedWidth = metrics.horizontalAdvance(used_->text()) + 1;
    // Placed from right to left, each item against the one before. On a line from 16 to 374, a
    // total 100 wide starts at 274, an arrow of 14 at 260 and, after a gap of 2, a used text of 30
    // at 228. The 1 is added because QRect::right() is the last pixel inside.
    total_->setGeometry(line.right() + 1 - totalWidth, line.top(), totalWidth, line.height());
    arrow_->setGeometry(total_->x() - arrow, line.center().y() - arrow / 2 + 1, arrow, arrow);
    // The blank of the text after the arrow spaces its right; this its left.
    const int gap = units.px(2);
    used_->setGeometry(arrow_->x() - gap - usedWidth, line.top(), usedWidth, line.height());
    // The link gets what the figures leave, 228 - 16 = 212 at most in that example, and shrinks to
    // nothing before it would overlap them.
    const int driveWidth = std::min(userDrive_->sizeHint().width(), used_->x() - line.left());
    userDrive_->setGeometry(line.left(), line.top(), std::max(0, driveWidth), line.height());
}

void QueueMemoryBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void QueueMemoryBlock::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The link's word changes width with the language.
    if (event->type() == QEvent::LanguageChange) place();
}

void QueueMemoryBlock::paintEvent(QPaintEvent*) {
    if (!figures_) return;
    // The bar's track.
    QPainter painter(this);
    // Painted by the block itself, so the bar, a child, lies over it.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(drovikColors().appBarPageInvisibleColor());
    const double radius = Units::of(this).radius(4);
    painter.drawRoundedRect(QRectF(trackRect()), radius, radius);
}

// --- install block ---------------------------------------------------------------------------

QueueInstallBlock::QueueInstallBlock(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("compact.queue.installBlock");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Made in table order, so a value of InstallAreaState indexes both the table and controls_.
    for (const ControlLook& look : kControlLooks) controls_.push_back(new BlockControl(look, this));
    connect(controls_[static_cast<std::size_t>(InstallAreaState::connectKeyboard)],
            &QAbstractButton::clicked, this,
            [this] { showConnectionSheet(this, container_, kConnectionSheetHeight); });
    connect(controls_[static_cast<std::size_t>(InstallAreaState::installAll)],
            &QAbstractButton::clicked, this, [this] {
                // The member goes on holding the task of the latest run after it is detached.
                lastInstallAll_ = desktop::installAll(this, container_, clock_);
                services::detach(*lastInstallAll_);
            });
    watches_ = watchQueueInputs(container_, [this] { refresh(); });
    refresh();
}

QWidget* QueueInstallBlock::control() const {
    return controls_[static_cast<std::size_t>(state_)];
}

QSize QueueInstallBlock::sizeHint() const {
    const Units units = Units::of(this);
    return {control()->sizeHint().width() + 2 * units.px(kQueueBlockInset), units.px(kHeight)};
}

void QueueInstallBlock::refresh() {
    // Set first: control() picks by state_, and sizeHint and place go through control().
    state_ = desktop::installAreaState(container_);
    // Showing and enabling are separate: the state may call for this control while the install is
    // not on offer, and it is then painted dimmed.
    controls_[static_cast<std::size_t>(InstallAreaState::installAll)]->setEnabled(
        desktop::installAllOffered(container_));
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        controls_[i]->setVisible(i == static_cast<std::size_t>(state_));
        // The label is painted and never set as the button's text, so assistive tools need it as a
        // name. The cast holds because the constructor fills controls_ with BlockControl objects.
        controls_[i]->setAccessibleName(static_cast<BlockControl*>(controls_[i])->label());
    }
    // The hint follows the control on show, so a layout has to ask for it again.
    updateGeometry();
    place();
}

void QueueInstallBlock::place() {
    keepHeight(this, kHeight);
    const Units units = Units::of(this);
    const int inset = units.px(kQueueBlockInset);
    QWidget* shown = control();
    const QSize hint = shown->sizeHint();
    // Right-aligned and held between the insets. In a block 390 wide with an inset of 16, a hint
    // of 200 sits at 174, while one of 400 is cut to 358 and sits at 16.
    const int width = std::max(0, std::min(hint.width(), this->width() - 2 * inset));
    shown->setGeometry(this->width() - inset - width, (height() - hint.height()) / 2, width,
                       hint.height());
}

void QueueInstallBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void QueueInstallBlock::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A full refresh rather than place, since the accessible names and the size hint also come
    // from the texts.
    if (event->type() == QEvent::LanguageChange) refresh();
}

}  // namespace app::compact
