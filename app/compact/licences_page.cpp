/*
 * Shows a spinner, gathers the licence entries in a coroutine and swaps the spinner for a list
 * when they arrive. The outer page places the bar and the body; the body holds either the spinner
 * or the list, and a null pointer tells which one is missing. Collecting starts in the body's
 * constructor and may end after the body is gone, so the coroutine reaches it through a guarded
 * pointer.
 */
#include "app/compact/licences_page.h"

#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include "app/compact/app_bar.h"
#include "app/compact/units.h"
#include "app/desktop/menu_page.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"

namespace app::compact {

using widgets::drovikColors;

namespace {

// The page's margin at both ends of the lines: at the right it holds the thumb.
constexpr double kLicenceMargin = 16;

// The list whose rows stand inside the page's margins, its thumb still at the right edge.
class MarginedList : public QListView {
public:
    using QListView::QListView;
    // setViewportMargins() is protected in Qt, so this subclass is what opens it to the body.
    void setMargins(int left, int right) { setViewportMargins(left, 0, right, 0); }
};

}  // namespace

CustomLicense::CustomLicense(desktop::LicenseNotifier::Source source, QWidget* parent) : QWidget(parent) {
    setObjectName("compact.licences.body");
    spinner_ = new widgets::Spinner(36, 4, this);
    spinner_->setObjectName("compact.licences.spinner");
    // Starts last: should the task finish without waiting, showRows() must already find the
    // spinner to remove.
    collect(std::move(source));
}

CustomLicense::~CustomLicense() = default;

void CustomLicense::collect(desktop::LicenseNotifier::Source source) {
    services::detach(services::launch(
        [self = QPointer<CustomLicense>(this), source = std::move(source)]() -> services::Task<> {
            std::vector<desktop::LicenceEntry> entries;
            try {
                auto collecting = desktop::LicenseNotifier::collect(source);
                entries = co_await collecting;
            } catch (const std::exception&) {
                // The body stays on its spinner.
                co_return;
            }
            // The page may have been closed during the wait; the guarded pointer is then null and
            // the entries are dropped.
            if (self) self->showRows(desktop::licenceRows(entries));
        }));
}

void CustomLicense::showRows(std::vector<desktop::LicenceRow> rows) {
    delete spinner_;
    // Cleared along with the delete, since resizeEvent() uses the pointer as its sign that a
    // spinner is there to place.
    spinner_ = nullptr;
    list_ = new MarginedList(this);
    list_->setObjectName("compact.licences.list");
    list_->setModel(new desktop::LicenceListModel(std::move(rows), list_));
    list_->setItemDelegate(new desktop::LicenceDelegate(list_, kNoticesMaxHeight));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBar(new desktop::MenuScrollBar);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Adjust lays the items out again when the view is resized.
    list_->setResizeMode(QListView::Adjust);
    // Long registries are laid out in batches between events, so the page stays responsive.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(200);
    list_->setStyleSheet("QListView { background: transparent; }");
    // The body is usually visible by now, so the new child has to be shown and placed by hand; no
    // resize event is due to do it.
    list_->show();
    layOut();
}

void CustomLicense::layOut() {
    // Resizes can come while the spinner still stands; showRows() calls this again once the list
    // exists.
    if (!list_) return;
    list_->setGeometry(0, 0, std::max(0, width() - kScrollBarInset), height());
    const int margin = Units::of(this).px(kLicenceMargin);
    const int thumb = kScrollBarInset + list_->verticalScrollBar()->sizeHint().width();
    // The cast holds because showRows() is the one place that sets list_, and it makes a
    // MarginedList.
    static_cast<MarginedList*>(list_)->setMargins(margin, std::max(0, margin - thumb));
}

void CustomLicense::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

void CustomLicense::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (spinner_) {
        const QSize size = spinner_->sizeHint();
        spinner_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                              size.height());
    }
    layOut();
}

// ---------------------------------------------------------------------------------------------

MenuOSS::MenuOSS(services::ProviderContainer& container, desktop::LicenseNotifier::Source source,
                 QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("compact.licences");
    AppBarOptions options;
    // The same in every language.
    options.title = QStringLiteral("LICENSE");
    options.back = AppBarBack::chevron;
    options.demoMode = services::isDemoMode(container_);
    bar_ = CommonMobileWidgets::commonAppBar(container_, std::move(options));
    bar_->setParent(this);
    licences_ = new CustomLicense(std::move(source), this);
    // The demo flag changes the bar's height, so the body has to move with it.
    watches_.push_back(container_.listen(services::selectedInstrumentProvider, [this](const auto&) {
        bar_->setDemoMode(services::isDemoMode(container_));
        layOut();
    }));
}

// Ends the subscription while the bar its callback uses still exists.
MenuOSS::~MenuOSS() { watches_.clear(); }

void MenuOSS::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

void MenuOSS::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void MenuOSS::layOut() {
    const Units units = Units::of(this);
    const int barHeight = statusBarInset() + units.px(CompactAppBar::heightOf(
                                                 AppBarRows::none, AppBarLook::standard,
                                                 services::isDemoMode(container_)));
    bar_->setGeometry(0, 0, width(), barHeight);
    licences_->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
    // The bar's blur reads what lies under it: the body stands below, so the bar paints last.
    bar_->raise();
}

}  // namespace app::compact
