/*
 * Builds the pages of the first-launch wizard: the country step, the two interests steps and the
 * closing summary. SetupStepPage owns the bar and the foot button, and at a resize or a language
 * change it hands the space between them to the subclass through layOutBody(). Prompts are painted
 * into rectangles that layOutBody() stored, so layout has to run before painting. User choices are
 * stored by detached tasks while navigation goes ahead at once. Coroutines that read or fetch hold
 * a QPointer and test it after the wait, because the widget may be gone by then.
 */
#include "app/compact/setup_steps.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "app/compact/app_bar.h"
#include "app/compact/compact_root.h"
#include "app/compact/page_stack.h"
#include "app/compact/units.h"
#include "app/desktop/setup_completed_page.h"
#include "app/services/analytics.h"
#include "app/services/keywords_client.h"
#include "app/services/task.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

using desktop::InterestsKind;
using services::StringList;
using widgets::appFont;
using widgets::FontFace;

namespace {

// White at an opacity from 0 to 1; the dark pages take their faint fills, borders and dimmed texts
// from it.
QColor stepWhite(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

// The faint rounded boxes of the dark pages.
void paintStepBox(QPainter& painter, const QRectF& box, double radius) {
    painter.setPen(QPen(stepWhite(0.16), 0.5));
    painter.setBrush(stepWhite(0.08));
    // The pen is centred on the outline, so half of its 0.5 width would fall outside the box.
    // Moving each edge in by 0.25 keeps the whole stroke within the widget.
    painter.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
}

}  // namespace

// --- the foot bar ---------------------------------------------------------------------------------

SetupFootBar::SetupFootBar(l10n::Key label, Corners corners, QWidget* parent)
    : QAbstractButton(parent), label_(label), corners_(corners) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

// A disabled button emits no clicked(), so this also gates the step's way forward, not just its
// look.
void SetupFootBar::setActive(bool active) {
    setEnabled(active);
    update();
}

// Looked up at each call and not kept, so a language change needs no more than a repaint.
QString SetupFootBar::label() const { return widgets::textsOf(this).text(label_); }

// Everything is measured again in the current units at each paint; no font or radius is cached
// that a resize could leave stale.
void SetupFootBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const Units units = Units::of(this);
    const double radius = units.radius(8);
    QPainterPath shape;
    if (corners_ == Corners::all) {
        shape.addRoundedRect(QRectF(rect()), radius, radius);
    } else {
        // Rounded at the top only: the lower corners run past the bottom edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
    }
    painter.fillPath(shape, Qt::white);
    QFont font = appFont(FontFace::bold, units.font(16), units.length(1.92));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, label());
}

// Covers setEnabled() calls that do not go through setActive(), and the label's new language.
void SetupFootBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(event);
}

// --- the page frame -------------------------------------------------------------------------------

SetupStepPage::SetupStepPage(services::ProviderContainer& container, Screen screen,
                             std::optional<Bar> bar, l10n::Key footLabel,
                             SetupFootBar::Corners corners)
    : container_(container), bar_(std::move(bar)) {
    setObjectName("compact." + qName(screen));
    // Made before any subclass constructor body runs, so subclasses can connect to footBar()
    // straight away. The page is its parent and frees it.
    foot_ = new SetupFootBar(footLabel, corners, this);
    foot_->setObjectName(childName("next"));
    buildBar();
}

// Replaces the bar with a new one. The constructor calls it first, so appBar_ has to start out
// null for the delete to be harmless. The new bar has no geometry yet: a caller on a page already
// laid out must follow with layOut(), as changeEvent() does.
void SetupStepPage::buildBar() {
    if (!bar_) return;
    delete appBar_;
    AppBarOptions options;
    options.title = widgets::textsOf(this).text(bar_->title);
    options.back = AppBarBack::chevron;
    // A step text such as "2/4" is shown at the right; the country step passes an empty one and
    // gets nothing there.
    options.right = bar_->step.isEmpty() ? AppBarRight::empty : AppBarRight::stepLabel;
    options.stepLabel = bar_->step;
    options.look = AppBarLook::firstLaunch;
    appBar_ = CommonMobileWidgets::commonAppBar(container_, std::move(options));
    appBar_->setParent(this);
    // setParent() leaves a widget hidden, so without this a bar rebuilt on a visible page would
    // not appear.
    appBar_->show();
}

int SetupStepPage::barHeight(const Units& units) const {
    // The bar's own height, which it takes only once it lays itself out in this window.
    return appBar_ ? statusBarInset() + units.px(CompactAppBar::heightOf(AppBarRows::none,
                                                                         AppBarLook::firstLaunch, false))
                   : 0;
}

// The space between the bar and the foot button, in page coordinates. Without a bar it starts at
// 0. In a window too low for both, the height is held at 0 and does not go negative.
QRect SetupStepPage::bodyRect() const {
    const Units units = Units::of(this);
    const int top = barHeight(units);
    const int bottom = height() - units.px(SetupFootBar::kHeight);
    return QRect(0, top, width(), std::max(0, bottom - top));
}

// Makes a new page for the next step and slides it in on the nearest stack; a page outside any
// stack stays where it is.
void SetupStepPage::push(Screen next) {
    if (PageStack* stack = PageStack::nearest(this)) {
        stack->push(makeScreen(next, container_), RouteKind::slideIn);
    }
}

// Places the frame first, then the body. The bar is raised last because layOutBody() may create
// widgets, and a new child is stacked above its older siblings.
void SetupStepPage::layOut() {
    const Units units = Units::of(this);
    if (appBar_) appBar_->setGeometry(0, 0, width(), barHeight(units));
    const int foot = units.px(SetupFootBar::kHeight);
    foot_->setGeometry(0, height() - foot, width(), foot);
    foot_->raise();
    layOutBody(units, bodyRect());
    if (appBar_) appBar_->raise();
}

void SetupStepPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor::fromRgba(kSetupBackground));
}

// The subclass's body gets its first layout from here: a virtual call made in the base constructor
// would not reach the subclass.
void SetupStepPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void SetupStepPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    // The bar takes its title once: a new one in the new language.
    buildBar();
    // Gives the new bar its geometry and raises it above the body again.
    layOut();
    update();
}

// --- the country step -----------------------------------------------------------------------------

namespace {

// In this ARGB value the alpha is 0x66, 102 of 255, or 40 %. It has to be read with
// QColor::fromRgba(), as the plain QColor(QRgb) constructor drops the alpha.
constexpr QRgb kCountryHighlight = 0x663D92F6;
constexpr double kCountryRowHeight = 48;

}  // namespace

void CountryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The units come from the view being painted, so one delegate class serves both looks at any
    // window size.
    const Units units = Units::of(option.widget);
    const bool step = look_ == CountryRowLook::setupStep;
    // The view uses the same painter for the rows that follow, so pen and font changes must not
    // leak out of this call.
    painter->save();
    // The mark comes from the model's own role, not from the view's selection state: the setup
    // list runs with NoSelection.
    if (index.data(desktop::CountryRows::HighlightedRole).toBool())
        painter->fillRect(option.rect, step ? QColor::fromRgba(kCountryHighlight) : drovikColors().listSelectedColor());
    painter->setPen(step ? QColor(Qt::white) : drovikColors().tabLabelColor());
    const int inset = units.px(step ? 16 : 20);
    // A long name shrinks, then takes a second line, within the row's insets.
    widgets::drawFittedLine(*painter, QRectF(option.rect.adjusted(inset, 0, -inset, 0)), Qt::AlignLeft | Qt::AlignVCenter,
                            index.data(Qt::DisplayRole).toString(),
                            step ? appFont(FontFace::regular, 16, 0.96) : appFont(FontFace::regular, units.font(16)), 2);
    painter->restore();
}

QSize CountryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const Units units = Units::of(option.widget);
    // Width 0 asks for nothing beyond the viewport, and the list stretches the row to its own
    // width. The other look asks for 342 units.
    return {look_ == CountryRowLook::setupStep ? 0 : units.px(342), units.px(kCountryRowHeight)};
}

CountryStepPage::CountryStepPage(services::ProviderContainer& container)
    : SetupStepPage(container, Screen::country, Bar{l10n::Key::country, {}}, l10n::Key::next,
                    SetupFootBar::Corners::top) {
    // setModel() does not take ownership; the page as parent frees the rows.
    rows_ = new desktop::CountryRows(this);
    search_ = new QLineEdit(this);
    search_->setObjectName(childName("search"));
    search_->setFrame(false);
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    list_ = new QListView(this);
    list_->setObjectName(childName("list"));
    list_->setModel(rows_);
    // The view does not own its delegate either, hence list_ as the parent.
    list_->setItemDelegate(new CountryRowDelegate(CountryRowLook::setupStep, list_));
    // The view measures one row and uses that size for the rest. This holds because sizeHint()
    // ignores the index.
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFocusPolicy(Qt::NoFocus);

    // Typing and tapping both change model_ first and then call refresh(), which carries the
    // result to the list and the foot button. A change to model_ without refresh() would leave the
    // two showing the old state.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_.search(text);
        refresh();
    });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The row counts within the filtered list, which is what refresh() last gave to rows_ from
        // model_.shown().
        model_.tap(index.row());
        refresh();
    });
    connect(footBar(), &QAbstractButton::clicked, this, [this] {
        const auto chosen = model_.chosen();
        if (!chosen) return;
        // The save is not awaited: the next step opens at once, whatever becomes of the write.
        services::detach(services::saveSelectedCountry(*chosen));
        push(Screen::keyboardStep);
    });
    // Fills the list and sets the foot button's first state, before any input.
    refresh();
}

// Carries the model's state to the widgets: the rows shown, the highlighted one if there is any,
// and whether the foot button may be pressed. It sets the placeholder too, which is why a language
// change ends here.
void CountryStepPage::refresh() {
    rows_->set(model_.shown(),
               model_.isValidIndex() ? std::optional<int>(model_.selectedIndex()) : std::nullopt);
    footBar()->setActive(model_.isValidIndex());
    search_->setPlaceholderText(widgets::textsOf(this).search());
}

void CountryStepPage::layOutBody(const Units& units, const QRect& body) {
    // 24 px at the sides and the foot; the prompt in a band of 80, the search box (64 high) in
    // one of 72, 24 px, the list in the rest.
    const QRect inner = body.adjusted(24, 0, -24, -24);
    promptBand_ = QRect(inner.left(), inner.top(), inner.width(), units.px(80));
    const int band = units.px(72);
    const int boxHeight = units.px(64);
    // With one pixel to the unit and the body starting at 0, the prompt fills 0 to 79, the 64 high
    // box starts at 80 + (72 - 64) / 2 = 84, and the list starts at 80 + 72 + 24 = 176. The + 1 is
    // there because QRect::bottom() is the last row inside the rectangle.
    searchBox_ = QRect(inner.left(), promptBand_.bottom() + 1 + (band - boxHeight) / 2,
                       inner.width(), boxHeight);
    const int inset = units.px(16);
    // The field is transparent and narrower than searchBox_; the visible box around it is painted
    // by paintEvent().
    search_->setGeometry(searchBox_.adjusted(inset, 0, -inset, 0));
    search_->setFont(appFont(FontFace::regular, units.font(20)));
    QColor ink = stepWhite(0.5);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                               .arg(widgets::cssColour(ink)));
    // The style sheet colours the typed text; the placeholder has a palette role of its own and is
    // set to the same half white.
    QPalette palette = search_->palette();
    palette.setColor(QPalette::PlaceholderText, ink);
    search_->setPalette(palette);

    const int listTop = promptBand_.bottom() + 1 + band + 24;
    list_->setGeometry(inner.left(), listTop, inner.width(), std::max(0, inner.bottom() + 1 - listTop));
    const int radius = units.px(12);
    // The radius, %3, is also the scroll bar's top and bottom margin, so the handle stops short of
    // the list's rounded corners.
    list_->setStyleSheet(
        QStringLiteral("QListView { background: %1; border: 0.5px solid %2; border-radius: %3px; }"
                       "QScrollBar:vertical { background: transparent; width: 6px; margin: %3px 2px; }"
                       "QScrollBar::handle:vertical { background: %4; border-radius: 2px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(widgets::cssColour(stepWhite(0.08)), widgets::cssColour(stepWhite(0.16)), QString::number(radius),
                 widgets::cssColour(stepWhite(0.4))));
    // Row heights depend on the units, so the view must ask the delegate for its size again after
    // a resize.
    list_->doItemsLayout();
}

void CountryStepPage::paintEvent(QPaintEvent* event) {
    // The base fills the whole page with the background, so it has to come before the prompt and
    // the search box.
    SetupStepPage::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Units units = Units::of(this);
    painter.setFont(appFont(FontFace::regular, units.font(16), units.length(0.96)));
    painter.setPen(Qt::white);
    painter.drawText(promptBand_, Qt::AlignCenter | Qt::TextWordWrap,
                     widgets::textsOf(this).selectYourCountry());
    paintStepBox(painter, searchBox_, units.radius(12));
}

void CountryStepPage::changeEvent(QEvent* event) {
    SetupStepPage::changeEvent(event);
    // The base has already renewed the bar and asked for a repaint, which redraws the prompt; the
    // placeholder is left for refresh().
    if (event->type() == QEvent::LanguageChange) refresh();
}

// --- the interest steps ---------------------------------------------------------------------------

namespace {

constexpr double kStepChipWidth = 168;
constexpr double kStepChipHeight = 40;
constexpr double kStepChipGap = 12;
// The description, 16 units, I'LL CHOOSE LATER and the space above the foot bar.
constexpr double kStepLaterBlock = 130;

// Names the page for the base constructor, which runs before kind_ is set; so it takes the kind as
// an argument.
Screen interestsScreenOf(InterestsKind kind) {
    return kind == InterestsKind::categories ? Screen::categories : Screen::regions;
}

// The outlined button of the interest steps.
class LaterButton : public QAbstractButton {
public:
    explicit LaterButton(l10n::Key label, QWidget* parent) : QAbstractButton(parent), label_(label) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Units units = Units::of(this);
        paintStepBox(painter, QRectF(rect()), units.radius(8));
        painter.setPen(Qt::white);
        painter.setFont(appFont(FontFace::regular, units.font(12), units.length(0.72)));
        painter.drawText(rect(), Qt::AlignCenter, widgets::textsOf(this).text(label_));
    }
    // The label is looked up while painting, so a repaint is enough to change its language.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) update();
        QAbstractButton::changeEvent(event);
    }

private:
    l10n::Key label_;
};

}  // namespace

InterestsStepPage::InterestsStepPage(services::ProviderContainer& container, InterestsKind kind)
    : SetupStepPage(container, interestsScreenOf(kind),
                    Bar{kind == InterestsKind::categories ? l10n::Key::categories : l10n::Key::areas,
                        kind == InterestsKind::categories ? QStringLiteral("2/4") : QStringLiteral("3/4")},
                    l10n::Key::next, SetupFootBar::Corners::top),
      kind_(kind) {
    area_ = new QWidget(this);
    area_->setObjectName(childName("area"));
    auto* spinner = new widgets::Spinner(24, 3, area_);
    spinner->setColor(Qt::white);
    spinner->setObjectName(childName("spinner"));
    // state_ is whatever fills area_ at the moment: this spinner, then either the empty label or
    // the scrolling grid. There is one at a time, and showVocabulary() deletes the old one.
    state_ = spinner;
    chooseLater_ = new LaterButton(l10n::Key::chooseLater, this);
    chooseLater_->setObjectName(childName("chooseLater"));

    // Nothing has to be saved here, as each tap on a chip has already stored the selection. The
    // button works while the vocabulary is still loading, too.
    connect(footBar(), &QAbstractButton::clicked, this, [this] { push(nextScreen()); });
    connect(chooseLater_, &QAbstractButton::clicked, this, [this] {
        services::analytics().log(kind_ == InterestsKind::categories ? "choseLaterCategorySP_noParam"
                                                                      : "choseLaterRegionSP_noParam");
        // What the taps stored stays; coming back shows no chip chosen.
        selection_.clear();
        showSelection();
        push(nextScreen());
    });

    // Each step asks for the vocabulary once, when it is made; the client sets no time-out.
    services::detach(services::launch([page = QPointer<InterestsStepPage>(this), kind]() -> services::Task<> {
        // No vocabulary: an empty area, and the step still leads on.
        auto fetching = desktop::fetchInterestsVocabulary(kind);
        const auto vocabulary = co_await fetching;
        // The user may have left the step during the fetch; the QPointer is null once the page is
        // destroyed, and the result is dropped.
        if (page) page->showVocabulary(vocabulary);
    }));
}

// Shared by both buttons, so choosing later leads to the same page as going on: categories to
// regions, regions to setup completed.
Screen InterestsStepPage::nextScreen() const {
    return kind_ == InterestsKind::categories ? Screen::regions : Screen::setupCompleted;
}

void InterestsStepPage::showVocabulary(const std::optional<StringList>& vocabulary) {
    delete state_;
    // These pointers would dangle once state_ is gone if it held an earlier grid, so they are
    // cleared along with it.
    chips_.clear();
    chipsBox_ = nullptr;
    if (!vocabulary) {
        // The label has no text. It gives state_ something to lay out, and chipsBox_ stays null to
        // tell the layout that there is no grid.
        auto* empty = new QLabel(area_);
        empty->setObjectName(childName("empty"));
        state_ = empty;
    } else {
        auto* scroll = new QScrollArea(area_);
        scroll->setObjectName(childName("scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet("QScrollArea { background: transparent; }");
        scroll->viewport()->setAutoFillBackground(false);
        // Made without a parent: setWidget() below hands it to the scroll area, so deleting state_
        // frees the box and its chips.
        chipsBox_ = new QWidget;
        chipsBox_->setObjectName(childName("chips"));
        for (const std::string& text : *vocabulary) {
            auto* chip = new desktop::InterestChip(QString::fromStdString(text),
                                                   desktop::InterestChip::Look::firstLaunch, chipsBox_);
            chip->setObjectName(childName("chip.") + QString::fromStdString(text));
            // text is captured by copy, because the vocabulary does not outlive this call. The
            // page is the context object, so the connection ends with it.
            connect(chip, &QAbstractButton::clicked, this, [this, text] {
                // The list is moved into the helper and replaced by its result. The chips are then
                // updated before the detached store, so they answer the tap without waiting for
                // the write.
                selection_ = desktop::toggledInterest(std::move(selection_), text);
                showSelection();
                services::detach(desktop::storeInterests(kind_, selection_));
            });
            chips_.push_back(chip);
        }
        scroll->setWidget(chipsBox_);
        chipsBox_->setAutoFillBackground(false);  // setWidget turns it on: the page shows through
        state_ = scroll;
        showSelection();
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    state_->show();
    // The page itself has not been resized, so no resize event will place the new content.
    layOutBody(Units::of(this), bodyRect());
}

// Sets each chip from selection_, and does not flip the tapped one. So chips that the toggle
// changed besides it, or that a clear switched off, come out right as well.
void InterestsStepPage::showSelection() {
    for (desktop::InterestChip* chip : chips_) {
        const std::string text = chip->text().toStdString();
        chip->setSelected(std::find(selection_.begin(), selection_.end(), text) != selection_.end());
    }
}

// Places the chips by hand and gives the box a fixed size, from which layOutBody() takes the
// grid's width.
void InterestsStepPage::layOutChips(const Units& units) {
    if (!chipsBox_) return;
    // Two columns of 168 x 40, 12 apart both ways, in the vocabulary's order row by row.
    const int width = units.px(kStepChipWidth);
    const int height = units.px(kStepChipHeight);
    const int gap = units.px(kStepChipGap);
    const QFont font = appFont(FontFace::regular, units.font(12), units.length(1.68));
    int index = 0;
    for (desktop::InterestChip* chip : chips_) {
        chip->setFont(font);
        // With one pixel to the unit, chip 3 falls in column 3 % 2 = 1 and row 3 / 2 = 1, so it
        // sits at x = 180, y = 52.
        chip->setGeometry((index % 2) * (width + gap), (index / 2) * (height + gap), width, height);
        ++index;
    }
    const int rows = (index + 1) / 2;
    // Five chips make (5 + 1) / 2 = 3 rows, 3 * 52 - 12 = 144 high and 2 * 168 + 12 = 348 wide.
    // With no chips the height would be -12, which the max turns into 0.
    chipsBox_->setFixedSize(2 * width + gap, std::max(0, rows * (height + gap) - gap));
}

// Stacks the prompt, the area of the chips and the block with the description and the button. The
// prompt and the lower block have fixed heights in units; the area takes what is left, down to 0
// in a low window.
void InterestsStepPage::layOutBody(const Units& units, const QRect& body) {
    promptBand_ = QRect(body.left(), body.top(), body.width(), units.px(100));
    const int later = units.px(kStepLaterBlock);
    const QRect area(body.left(), promptBand_.bottom() + 1, body.width(),
                     std::max(0, body.bottom() + 1 - later - promptBand_.bottom() - 1));
    area_->setGeometry(area);
    const QSize button(units.px(154), units.px(40));
    const int buttonTop = body.bottom() + 1 - units.px(16) - button.height();
    chooseLater_->setGeometry((width() - button.width()) / 2, buttonTop, button.width(), button.height());
    // With one pixel to the unit, the lower block of 130 holds 58 for the description, 16 of
    // space, the button of 40 and 16 below it. Changing one of these numbers changes the room for
    // the description.
    descriptionBox_ = QRect(body.left() + units.px(24), area.bottom() + 1, body.width() - units.px(48),
                            buttonTop - units.px(16) - area.bottom() - 1);
    if (!state_) return;
    if (chipsBox_) {
        layOutChips(units);
        const int gridWidth = chipsBox_->width();
        // The grid has the width of its chips and is centred; its height is the area's, so longer
        // lists scroll inside it.
        state_->setGeometry((area.width() - gridWidth) / 2, 0, gridWidth, area.height());
    } else {
        // A spinner or an empty label keeps its own size in the middle of the area, at least 1 x 1
        // whatever its hint says.
        const QSize size = state_->sizeHint().expandedTo(QSize(1, 1));
        state_->setGeometry((area.width() - size.width()) / 2, (area.height() - size.height()) / 2,
                            size.width(), size.height());
    }
}

void InterestsStepPage::paintEvent(QPaintEvent* event) {
    SetupStepPage::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Units units = Units::of(this);
    // Both texts are looked up at each paint, so the repaint after a language change is all they
    // need.
    const auto texts = widgets::textsOf(this);
    painter.setPen(Qt::white);
    painter.setFont(appFont(FontFace::regular, units.font(18), units.length(1.08)));
    painter.drawText(promptBand_, Qt::AlignCenter | Qt::TextWordWrap,
                     texts.text(kind_ == InterestsKind::categories
                                    ? l10n::Key::interestsCategoriesSettingMessage
                                    : l10n::Key::interestsAreaSettingMessage));
    painter.setFont(appFont(FontFace::regular, units.font(11), units.length(0.66)));
    painter.setPen(stepWhite(0.7));
    painter.drawText(descriptionBox_, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
                     texts.chooseLaterDescription());
}

// --- setup completed ------------------------------------------------------------------------------

namespace {

// The keyboard's picture: 300 x 150 covering its box, centred in 340 x 182.
class SetupKeyboardPicture : public QAbstractButton {
public:
    explicit SetupKeyboardPicture(model::Instruments instrument) : instrument_(instrument) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Units units = Units::of(this);
        const QSizeF size(units.length(300), units.length(150));
        // At the 340 x 182 that the page gives it, the picture is inset by 20 at the sides and 16
        // at the top and bottom.
        const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        // The tap's feedback, and nothing else.
        if (isDown()) painter.fillRect(rect(), stepWhite(0.08));
        widgets::paintAsset(painter, model::info(instrument_).imageAsset, box, std::nullopt,
                            widgets::Fit::cover);
    }

private:
    model::Instruments instrument_;
};

// A list box 340 wide and at least 42 high: a spinner while its list is read, an empty text when
// the read failed, else the texts upper case and joined, wrapping.
class SetupSummaryBox : public QWidget {
public:
    // The caller passes its units in, because the box has no parent yet and so is not in the
    // page's window. Sizes and font are fixed here; for a new window width the page makes new
    // boxes.
    SetupSummaryBox(InterestsKind kind, const QString& name, const Units& units) {
        setFixedWidth(units.px(340));
        setMinimumHeight(units.px(42));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(units.px(16), units.px(10), units.px(16), units.px(10));
        auto* loading = new widgets::Spinner(units.px(20), 2);
        loading->setColor(Qt::white);
        layout->addWidget(loading, 0, Qt::AlignCenter);
        // Worked out before the read starts and carried along by copy, so the label made
        // afterwards matches the box.
        const QFont font = appFont(FontFace::regular, units.font(14), units.length(0.84));
        services::detach(services::launch(
            [box = QPointer<SetupSummaryBox>(this), kind, loading, name, font]() -> services::Task<> {
                std::optional<StringList> list;
                try {
                    auto reading = desktop::readStoredInterests(kind);
                    list = co_await reading;
                } catch (const services::PreferenceError&) {
                }
                // This test has to come before loading is touched: the spinner is a child of the
                // box and is destroyed with it.
                if (!box) co_return;
                delete loading;
                auto* label = new QLabel(list ? desktop::interestsSummary(*list) : QString());
                label->setObjectName(name);
                label->setWordWrap(true);
                label->setFont(font);
                label->setStyleSheet("color: white; background: transparent;");
                box->layout()->addWidget(label);
            }));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintStepBox(painter, QRectF(rect()), Units::of(this).radius(4));
    }
};

// Returns a label without a parent; the caller must add it to a layout, which gives it one.
QLabel* setupLine(const QString& text, const QFont& font) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet("color: white; background: transparent;");
    return label;
}

}  // namespace

SetupCompletedPage::SetupCompletedPage(services::ProviderContainer& container)
    : SetupStepPage(container, Screen::setupCompleted, Bar{l10n::Key::setupCompleted, QStringLiteral("4/4")},
                    l10n::Key::goToHome, SetupFootBar::Corners::top) {
    footBar()->setObjectName(childName("goToHome"));
    // Hidden until show() has built the summary, and hidden again by read(). The body is not made
    // here either: the first layOutBody() starts the read.
    footBar()->hide();
    connect(footBar(), &QAbstractButton::clicked, this, [this] {
        // The shell becomes the only page: the wizard and what it left open beneath go.
        if (PageStack* root = PageStack::root(this)) root->replaceAll(makeShell(container_, this));
    });
}

// Starts the page afresh: a spinner in place of the old body, then show() with the stored
// keyboard. Called for a new width and for a new language.
void SetupCompletedPage::read() {
    // Reads can overlap. If a language change starts read 2 while read 1 is waiting, read 1 finds
    // reads_ at 2 and is dropped, so the body is built by the latest one.
    const int read = ++reads_;
    delete body_;
    auto* loading = new widgets::Spinner(36, 4, this);
    loading->setColor(Qt::white);
    loading->setObjectName(childName("loading"));
    body_ = loading;
    body_->show();
    footBar()->hide();
    // Does not loop when called from layOutBody(): builtWidth_ was set before read(), so this
    // inner call goes on to place the spinner.
    layOutBody(Units::of(this), bodyRect());
    services::detach(services::launch([page = QPointer<SetupCompletedPage>(this), read]() -> services::Task<> {
        std::optional<model::SelectedInstrument> keyboard;
        try {
            auto reading = services::getSharedStringData(std::string(services::preference_keys::selectedInstrument));
            const std::string text = co_await reading;
            keyboard = desktop::storedKeyboardOf(text);
        } catch (const services::PreferenceError&) {
            // Unreadable counts as none: the page keeps its way home.
        }
        // This is the overload below that builds the summary, not QWidget::show().
        if (page && page->reads_ == read) page->show(keyboard);
    }));
}

// Builds the whole summary with the texts and units of this moment. Nothing in it is updated
// later; a new language or width goes through read() and replaces it.
void SetupCompletedPage::show(const std::optional<model::SelectedInstrument>& keyboard) {
    delete body_;
    const Units units = Units::of(this);
    const auto texts = widgets::textsOf(this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(childName("body"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so long lines wrap and need no sideways scrolling.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea { background: transparent; }");
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout adds no gaps of its own; the vertical rhythm comes from the addSpacing() calls.
    column->setSpacing(0);
    auto* thanks = setupLine(texts.thankyou(), appFont(FontFace::regular, units.font(32), units.length(3.84)));
    thanks->setFixedHeight(units.px(120));
    column->addWidget(thanks);
    const QFont heading = appFont(FontFace::regular, units.font(16), units.length(1.92));
    column->addWidget(setupLine(texts.yourKeyboardSetting(), heading));
    column->addSpacing(units.px(26));
    // With no stored keyboard the picture is left out, and the spacings before and after it meet:
    // 52 units between the heading and the categories.
    if (keyboard) {
        auto* picture = new SetupKeyboardPicture(keyboard->instrument);
        picture->setObjectName(childName("picture"));
        picture->setFixedSize(units.px(340), units.px(182));
        column->addWidget(picture, 0, Qt::AlignHCenter);
    }
    column->addSpacing(units.px(26));
    // Adds a heading and a box that reads its own list, so the two lists arrive independently and
    // the page does not wait for them.
    const auto section = [&](l10n::Key label, InterestsKind kind, const char* name) {
        column->addWidget(setupLine(texts.text(label), heading));
        column->addSpacing(units.px(26));
        column->addWidget(new SetupSummaryBox(kind, childName(name), units), 0, Qt::AlignHCenter);
    };
    section(l10n::Key::categories, InterestsKind::categories, "categories");
    column->addSpacing(units.px(26));
    section(l10n::Key::areas, InterestsKind::regions, "areas");
    column->addSpacing(units.px(26));
    // Takes up the spare height in a tall window, so the sections stay together at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on: the page shows through
    body_ = scroll;
    body_->show();
    footBar()->show();
    // Fits the new body into the page; it is the scroll area now, so it gets the whole of the body
    // rectangle.
    layOutBody(units, bodyRect());
}

void SetupCompletedPage::layOutBody(const Units&, const QRect& body) {
    // The summary's sizes and fonts are fixed when it is built, so a new width needs a rebuild. A
    // change of height alone keeps the body and just places it again.
    if (builtWidth_ != width()) {
        // Made for the new width; also reached at the first layout.
        builtWidth_ = width();
        read();
        return;
    }
    if (!body_) return;
    // The type of body_ tells the two states apart: the spinner is centred at its own size, the
    // summary fills the body.
    if (dynamic_cast<widgets::Spinner*>(body_)) {
        const QSize size = body_->sizeHint();
        body_->setGeometry(body.center().x() - size.width() / 2, body.center().y() - size.height() / 2,
                           size.width(), size.height());
    } else {
        body_->setGeometry(body);
    }
}

void SetupCompletedPage::changeEvent(QEvent* event) {
    SetupStepPage::changeEvent(event);
    // The labels hold texts of the old language, so the body is built again. This follows the base
    // call, which renews the bar and lays out the page.
    if (event->type() == QEvent::LanguageChange) read();
}

}  // namespace app::compact
