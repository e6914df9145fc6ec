/*
 * Builds the page from a model of language names, a list that paints them and a button that
 * applies the choice. A tap goes through choose(), which marks the row in the shared provider and
 * remembers that row's code; the button goes through switchLanguage(), which hands the remembered
 * code to the locale notifier and pops the page. Listeners repaint the list when the mark moves
 * and fit the bar when the selected keyboard changes. Geometry is set by hand in layOut(), so a
 * change of size, bar or language has to end there.
 */
#include "app/compact/language_page.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include "app/compact/app_bar.h"
#include "app/compact/page_stack.h"
#include "app/compact/units.h"
#include "app/desktop/menu_page.h"
#include "app/desktop/menu_settings_pages.h"
#include "app/services/keyboard_selection.h"
#include "app/services/locale.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"

namespace app::compact {

using widgets::drovikColors;

namespace {

constexpr double kLanguageRowLeft = 20;
constexpr double kLanguageBoxRadius = 8;
constexpr double kLanguageButtonRadius = 8;

}  // namespace

MenuLanguagePage::MenuLanguagePage(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("compact.language");
    makeBar();
    model_ = new QStandardItemModel(this);
    for (const auto name : desktop::kLanguageNames) {
        model_->appendRow(new QStandardItem(QString::fromUtf8(name.data(), static_cast<int>(name.size()))));
    }
    // The radius and the row metrics are passed as functions, so they are worked out from the
    // page's units when asked for and not fixed here, before the page has its place in a window.
    list_ = new desktop::LanguageListBox([this] { return Units::of(this).radius(kLanguageBoxRadius); }, this);
    list_->setObjectName("compact.language.list");
    list_->setModel(model_);
    list_->setItemDelegate(new desktop::LanguageRowDelegate(container_, list_, [this] {
        const Units units = Units::of(this);
        return desktop::LanguageRowMetrics{
            widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(1.92)),
            units.px(kLanguageRowLeft), units.px(kRowHeight), false};
    }));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The marked row comes from the provider, so Qt's own selection is switched off and cannot
    // show a second mark.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBar(new desktop::MenuScrollBar);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setStyleSheet("QListView { background: transparent; }");
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });

    switch_ = new widgets::PaintedButton([](QPainter& painter, const QRect& box, bool) {
        // The callback is not given the button, so it takes it back from the paint device to find
        // the units and the texts.
        const auto* self = dynamic_cast<QWidget*>(painter.device());
        const Units units = Units::of(self);
        const double radius = units.radius(kLanguageButtonRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(drovikColors().okButtonColor());
        painter.drawRoundedRect(QRectF(box), radius, radius);
        painter.setPen(drovikColors().okButtonTextColor());
        painter.setFont(widgets::appFont(widgets::FontFace::bold, units.font(16), units.length(1.92)));
        painter.drawText(box, Qt::AlignCenter, widgets::textsOf(self).switchLanguage());
    }, this);
    switch_->setObjectName("compact.language.switch");
    switch_->setCursor(Qt::PointingHandCursor);
    connect(switch_, &QAbstractButton::clicked, this, [this] { switchLanguage(); });

    watches_.push_back(container_.listen(services::selectedLanguageProvider,
                                         [this](const int&) { list_->viewport()->update(); }));
    // Demo mode enters the bar's height, so the new flag must be followed by a layout or the list
    // would keep its old place.
    watches_.push_back(container_.listen(services::selectedInstrumentProvider, [this](const auto&) {
        bar_->setDemoMode(services::isDemoMode(container_));
        layOut();
    }));
}

// Ends the subscriptions while the list and the bar still exist, as the callbacks use both.
MenuLanguagePage::~MenuLanguagePage() { watches_.clear(); }

// Replaces the bar, because its title is a fixed string taken when it is made. The first call
// deletes a null pointer, which does nothing. The new bar has no geometry until layOut() runs.
void MenuLanguagePage::makeBar() {
    delete bar_;
    AppBarOptions options;
    options.title = widgets::textsOf(this).language();
    options.back = AppBarBack::chevron;
    options.demoMode = services::isDemoMode(container_);
    bar_ = CommonMobileWidgets::commonAppBar(container_, std::move(options));
    bar_->setParent(this);
    // A child added to a parent that is already visible stays hidden until it is shown.
    bar_->show();
}

void MenuLanguagePage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

void MenuLanguagePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void MenuLanguagePage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    makeBar();
    layOut();
    // The button reads its text while painting, so a repaint is enough; the row names do not
    // depend on the language.
    switch_->update();
}

// The list and the button, centred together in the body inside its margin.
void MenuLanguagePage::layOut() {
    const Units units = Units::of(this);
    const int barHeight = statusBarInset() + units.px(CompactAppBar::heightOf(
                                                 AppBarRows::none, AppBarLook::standard,
                                                 services::isDemoMode(container_)));
    bar_->setGeometry(0, 0, width(), barHeight);
    const QRect body = QRect(0, barHeight, width(), std::max(0, height() - barHeight))
                           .adjusted(units.px(kMargin), units.px(kMargin), -units.px(kMargin), -units.px(kMargin));
    const int gap = units.px(kGap);
    const int buttonHeight = units.px(kButtonHeight);
    const int rows = units.px(kRowHeight) * model_->rowCount();
    // With eight rows at one pixel per unit the rows need 8 * 48 = 384. In a body 600 high the
    // room is 600 - 32 - 56 = 512, so the list is 384 high and starts (600 - 384 - 88) / 2 = 64
    // down. In a body 400 high it gets 312 and scrolls.
    const int listHeight =
        std::max(0, std::min({rows, units.px(kListMaxHeight), body.height() - gap - buttonHeight}));
    const int top = body.top() + std::max(0, (body.height() - listHeight - gap - buttonHeight) / 2);
    list_->setGeometry(body.left(), top, body.width(), listHeight);
    const int buttonWidth = std::min(units.px(kButtonWidth), body.width());
    switch_->setGeometry(body.left() + (body.width() - buttonWidth) / 2, top + listHeight + gap, buttonWidth,
                         buttonHeight);
    // Row sizes come from the delegate and follow the units, so the items are laid out again after
    // a change of size.
    list_->doItemsLayout();
}

// The row number serves as the index into the codes as well as the names, so both tables must keep
// the same order. A row outside the codes is ignored.
void MenuLanguagePage::choose(int row) {
    const auto& codes = services::LocaleNotifier::languageCodes;
    if (row < 0 || row >= static_cast<int>(codes.size())) return;
    container_.notifier(services::selectedLanguageProvider)->set(row);
    selectedCode_ = std::string(codes[static_cast<std::size_t>(row)]);
}

void MenuLanguagePage::switchLanguage() {
    if (selectedCode_.empty()) return;
    // setLocale shows the language, logs "saveLanguage" and stores it, once.
    services::detach(container_.notifier(services::localeProvider)->setLocale(selectedCode_));
    // Outside a page stack there is nothing to pop: the language is still applied and the page
    // stays.
    if (PageStack* stack = PageStack::nearest(this)) stack->pop();
}

}  // namespace app::compact
