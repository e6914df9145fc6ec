/*
 * Turns pack items or voice ids into rows, shows them in a list view and answers taps on them. The
 * rows hold just id, name and preview address; marks and button looks are read back from the
 * catalogue and the player each time the delegate paints. Changes in either arrive through
 * subscriptions, which hide or show rows, start or end the progress ring and then refresh the
 * model. Mouse releases reach the widget through an event filter and become a preview tap or a row
 * tap. Those drive the player, the selected index and then either the owner's callback or the
 * sliding bar. One timer runs the ring and another the bar's slide.
 */
#include "app/widgets/count_text.h"
#include "app/widgets/pack_detail_list.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <cmath>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "app/services/clock.h"
#include "app/services/history_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::widgets {

using services::AudioState;

// --- the rows --------------------------------------------------------------------------------

DividedItems divideItems(const std::vector<model::PackItem>& packItems) {
    DividedItems divided;
    for (const auto& item : packItems) {
        const auto row = [&](const std::string& preview) {
            return DetailListItem{item.itemId, item.productname, preview};
        };
        if (item.producttype == "Style") {
            divided.styles.push_back(row(item.previewC));
        } else if (item.producttype == "Voice") {
            divided.voices.push_back(row(item.previewDownloadfile));
        } else if (item.producttype == "Multipad") {
            divided.multipads.push_back(row(item.previewA));
        } else if (item.producttype == "Song") {
            divided.songs.push_back(row(item.previewDownloadfile));
        }
    }
    return divided;
}

std::vector<DetailListItem> voiceListToItems(const services::VoiceContentsList& voiceCatalogue,
                                             const std::vector<std::string>& voiceIds) {
    std::vector<DetailListItem> items;
    for (const auto& id : voiceIds) {
        const auto voice = voiceCatalogue.find(id);
        if (!voice) continue;
        // The row is filled from the catalogue entry, not from the id that was asked for; an id
        // listed twice gives two rows.
        items.push_back({voice->metadata.productid, voice->metadata.productname,
                         voice->metadata.previewDownloadfile});
    }
    // Names are compared as QString because UTF-8 bytes order some characters differently: U+1F600
    // comes before U+FF01 here, but after it as UTF-8. Capitals sort before small letters, so
    // "Zither" precedes "accordion". Equal names keep the order of `voiceIds`.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return QString::fromStdString(a.name) < QString::fromStdString(b.name);
    });
    return items;
}

// --- model -----------------------------------------------------------------------------------

DetailListModel::DetailListModel(std::vector<DetailListItem> items, Lookup lookup, Look look,
                                 QObject* parent)
    : QAbstractListModel(parent), items_(std::move(items)), lookup_(std::move(lookup)), look_(std::move(look)) {}

// The index is stored unchecked: -1, or any number that names no item, simply leaves no row
// selected. All rows are refreshed, since both the old and the new selected row look different
// afterwards.
void DetailListModel::setSelectedIndex(int index) {
    selected_ = index;
    refresh();
}

void DetailListModel::refresh() {
    // No roles are named, so views take all of them as changed. With 3 items the signal covers
    // rows 0 to 3, the footer included.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
}

int DetailListModel::rowCount(const QModelIndex& parent) const {
    // Rows 0 to n - 1 match `items_` by index and row n is the footer, so 3 items give 4 rows. A
    // valid parent would be a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(items_.size()) + 1;  // the rows and the footer
}

QVariant DetailListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    // Must come before `items_[row]`, which has no element for the footer. The footer answers only
    // FooterRole; other roles give an empty value, which reads as false, so it never counts as
    // being in the catalogue.
    if (row >= items_.size()) return role == FooterRole ? QVariant(true) : QVariant();
    const auto& item = items_[row];
    // Looked up only for the roles that need it and never cached, so a mark cannot lag behind the
    // catalogue. Painting one row asks four such roles and therefore searches four times, which
    // matters if the lookup grows slower.
    const auto entry = [&] { return lookup_ ? lookup_(item.id) : nullptr; };
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(item.name);
        case IdRole:
            return QString::fromStdString(item.id);
        case InCatalogueRole:
            return entry() != nullptr;
        case FavoriteRole:
            if (auto e = entry()) return e->isFavorite;
            return false;
        case QueuedRole:
            if (auto e = entry()) return e->inInstallQueue;
            return false;
        case InstalledRole:
            if (auto e = entry()) return e->isInstalled;
            return false;
        case SelectedRole:
            return index.row() == selected_;
        case ListCellDelegate::KeyboardSelectedRole:
            return keyboardSelected_ && keyboardSelected_();
        case PreviewRole:
            // Passed as an int so that the value needs no registered meta type; the delegate casts
            // it back to PreviewLook.
            return static_cast<int>(look_ ? look_(item) : PreviewLook::play);
        case FooterRole:
            return false;
        default:
            return {};
    }
}

// --- delegate --------------------------------------------------------------------------------

DetailListDelegate::DetailListDelegate(std::function<std::optional<double>()> ringValue, QObject* parent,
                                       const ListCellMetrics& metrics)
    : QStyledItemDelegate(parent), ringValue_(std::move(ringValue)), metrics_(metrics) {}

QRect DetailListDelegate::previewRect(const QRect& row, const ListCellMetrics& metrics) {
    return ListCellDelegate::leadingRect(row, metrics);
}

QRect DetailListDelegate::markRect(const QRect& row, int column, const ListCellMetrics& metrics) {
    return ListCellDelegate::markRect(row, column, metrics);
}

QSize DetailListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool footer = index.data(DetailListModel::FooterRole).toBool();
    return {option.rect.width(), footer ? kFooterHeight : metrics_.rowHeight};
}

void DetailListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // Returns before `save()`, so the painter's save and restore stay paired.
    if (index.data(DetailListModel::FooterRole).toBool()) return;
    const auto& colours = drovikColors();
    const QRect row = option.rect;
    painter->save();
    // A row without a catalogue entry gets the separator line alone.
    if (index.data(DetailListModel::InCatalogueRole).toBool()) {
        ListCell cell;
        cell.title = index.data(Qt::DisplayRole).toString();
        cell.subtitleLine = false;
        cell.isFavorite = index.data(DetailListModel::FavoriteRole).toBool();
        cell.inInstallQueue = index.data(DetailListModel::QueuedRole).toBool();
        cell.isInstalled = index.data(DetailListModel::InstalledRole).toBool();
        cell.selected = index.data(DetailListModel::SelectedRole).toBool();
        cell.keyboardSelected = index.data(ListCellDelegate::KeyboardSelectedRole).toBool();
        const auto look = static_cast<PreviewLook>(index.data(DetailListModel::PreviewRole).toInt());
        const double glyphSide = metrics_.leadingGlyph;
        cell.leading = [this, look, glyphSide](QPainter& p, const QRect& button) {
            // QRect::center() is a whole pixel index; the added half moves the point to that
            // pixel's middle, for example from 28 to 28.5.
            const QPointF centre(button.center().x() + 0.5, button.center().y() + 0.5);
            if (look == PreviewLook::ringAndPause) {
                // The ring is sized from the button, 35 for a button 50 high, while the glyph's
                // side comes from the metrics. It is drawn first, so the glyph lies on top.
                const double side = button.height() * 0.7;
                paintPreviewRing(p, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), 1.0,
                                 ringValue_ ? ringValue_() : std::nullopt);
            }
            const QRectF glyph(centre.x() - glyphSide / 2, centre.y() - glyphSide / 2, glyphSide, glyphSide);
            // Only the play look shows the play glyph; every other look, with or without the ring,
            // shows pause.
            paintGlyph(p, IconFont::drovikAppIcons, look == PreviewLook::play ? kPlayGlyph : kPauseGlyph, glyph,
                       drovikColors().textColor());
        };
        ListCellDelegate::paintCell(*painter, row, cell, metrics_);
    }
    // The separator takes no height: it is drawn over the row's last line.
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), colours.listBorderColor());
    painter->restore();
}

// --- the list --------------------------------------------------------------------------------

namespace {

// The metrics the list's rows are painted with.
const ListCellMetrics& metricsOf(const QListView* view) {
    // The cast holds because the constructor installs a DetailListDelegate. Giving the view a
    // delegate of another type would break this function and setRowMetrics.
    return static_cast<const DetailListDelegate*>(view->itemDelegate())->metrics();
}

// The 40-high header: the row count and the kind, right-aligned at half opacity.
class DetailHeader : public QWidget {
public:
    // The count is fixed here and includes items the catalogue lacks, whose rows are hidden.
    DetailHeader(model::ContentType type, std::size_t count) : type_(type), count_(count) {
        setObjectName("detailList.header");
        setFixedHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString text() const { return contentCountText(count_, type_, textsOf(this)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), drovikColors().listInformationLineColor());
        QColor ink = drovikColors().textColor();
        // Multiplies the colour's own alpha, so a text colour that is already translucent gets
        // fainter still.
        ink.setAlphaF(ink.alphaF() * 0.5);
        painter.setPen(ink);
        painter.setFont(appFont(FontFace::regular, 14, 1.44));
        painter.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter, text());
    }

private:
    model::ContentType type_;
    std::size_t count_;
};

}  // namespace

DetailListWidget::DetailListWidget(services::ProviderContainer& container, model::ContentType type,
                                   std::vector<DetailListItem> items, bool highlightSelection,
                                   DetailItemSelected onItemSelected,
                                   std::shared_ptr<services::JustAudioState> player, QWidget* parent)
    : QWidget(parent),
      container_(container),
      type_(type),
      highlightSelection_(highlightSelection),
      onItemSelected_(std::move(onItemSelected)),
      player_(player ? std::move(player) : container.notifier(services::justAudioStateProvider)),
      playTime_(container.notifier(services::playTimeNotifierProvider)) {
    if (type == model::ContentType::pack) throw std::invalid_argument("invalid type");
    setObjectName("detailList");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Read before `items` is moved into the model below, after which its size can no longer be
    // relied on.
    const std::size_t count = items.size();
    layout->addWidget(new DetailHeader(type, count));

    // Picks the catalogue list that belongs to this widget's content type and finds the entry
    // there. It runs at each request, so it sees the list as it is at that moment.
    auto lookup = [this](const std::string& id) -> std::shared_ptr<services::ContentsData> {
        return std::visit([&](auto provider) -> std::shared_ptr<services::ContentsData> {
            return container_.notifier(provider.get())->find(id);
        }, services::getAllListProvider(type_));
    };
    model_ = new DetailListModel(std::move(items), lookup, [this](const DetailListItem& item) { return lookOf(item); },
                                 this);
    view_ = new QListView(this);
    view_->setObjectName("detailList.view");
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view's own selection is off; the selected row is the model's index, set by taps.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->viewport()->setAutoFillBackground(false);
    view_->setModel(model_);
    view_->setItemDelegate(new DetailListDelegate([this]() -> std::optional<double> {
        return ring_ ? ring_->value(services::now()) : std::nullopt;
    }, view_));
    // The viewport, not the view itself, receives the mouse events of a scroll area, so the filter
    // has to sit there.
    view_->viewport()->installEventFilter(this);
    layout->addWidget(view_, 1);

    std::visit([&](auto provider) {
        subscriptions_.push_back(container_.listen(provider.get(), [this](const auto&) { followCatalogue(); }));
    }, services::getAllListProvider(type_));
    // A keyboard counts as selected whenever demo mode is off. The model asks this at each paint,
    // and the subscription below triggers the repaint when the instrument changes.
    model_->setKeyboardSelected([this] { return !services::isDemoMode(container_); });
    subscriptions_.push_back(container_.listen(services::selectedInstrumentProvider,
                                               [this](const auto&) { model_->refresh(); }));
    subscriptions_.push_back(player_->listen([this](const AudioState&) { followPlayer(); }));
    subscriptions_.push_back(playTime_->listen([this](const services::PlayDuration& duration) {
        if (ring_) ring_->durationChanged(duration, services::now());
    }));
    // Brings the rows and the ring in step with the present state, so a preview of one of these
    // items that is already playing has its ring at once.
    followCatalogue();
    followPlayer();
}

void DetailListWidget::setRowMetrics(const ListCellMetrics& metrics) {
    static_cast<DetailListDelegate*>(view_->itemDelegate())->setMetrics(metrics);
    // A new row height changes the delegate's size hints, and the view keeps its old row positions
    // until it lays out again.
    view_->doItemsLayout();
    view_->viewport()->update();
}

PreviewLook DetailListWidget::lookOf(const DetailListItem& item) const {
    // tapPreview asks previewButton with the same two values, which keeps what a press does
    // matched to the look that is painted.
    return previewButton(player_->isPlayContents(item.id), player_->state()).look;
}

// Runs at the start and at each change of the catalogue list. It also brings back a row whose item
// has appeared since. The loop covers the items only, so the footer stays visible.
void DetailListWidget::followCatalogue() {
    // A row whose item the catalogue lacks takes no place (the header still counts it).
    for (int row = 0; row < static_cast<int>(model_->items().size()); ++row) {
        view_->setRowHidden(row, !model_->index(row).data(DetailListModel::InCatalogueRole).toBool());
    }
    // Needed even when no row was hidden or shown, because a favourite, queue or installed mark
    // may have changed.
    model_->refresh();
}

// The ring belongs to a row only while the player is playing and its source is one of these items;
// any other state, or an item from elsewhere, ends it. If an id occurs twice, the first row gets
// the ring.
void DetailListWidget::followPlayer() {
    const auto& items = model_->items();
    const auto playing = player_->state() == AudioState::playing
                             ? std::find_if(items.begin(), items.end(),
                                            [&](const auto& item) { return player_->isPlayContents(item.id); })
                             : items.end();
    const bool playingHere = playing != items.end();
    playingRow_ = playingHere ? static_cast<int>(playing - items.begin()) : -1;
    // Each time the ring shows it is a new one, starting from empty.
    if (playingHere && !ring_) {
        ring_ = RingProgress::created(playTime_->state(), services::now());
        // About 60 ticks a second, and only while a ring shows, so a list without one causes no
        // repaints of its own.
        ringTimer_ = startTimer(16);
    } else if (!playingHere && ring_) {
        ring_.reset();
        killTimer(ringTimer_);
        ringTimer_ = 0;
    }
    model_->refresh();
}

// Only the ring moves with time: the other rows keep what they painted.
void DetailListWidget::timerEvent(QTimerEvent* event) {
    // Both timers arrive here. The slide's is told apart by its id, and what remains is the
    // ring's.
    if (event->timerId() == slideTimer_) return tickBar();
    if (playingRow_ < 0) return;
    view_->viewport()->update(DetailListDelegate::previewRect(view_->visualRect(model_->index(playingRow_)), metricsOf(view_)));
}

void DetailListWidget::startPreview(const DetailListItem& item, services::PreviewStarted started) {
    if (type_ == model::ContentType::multipad) {
        // A multi pad's four previews play one after the other as one source.
        const auto pad = container_.notifier(services::allMultiPadListProvider)->find(item.id);
        std::vector<std::string> previews;
        // A pad the catalogue lacks leaves the list empty, and playAll is then called with no
        // previews.
        if (pad) previews = {pad->metadata.previewA, pad->metadata.previewB, pad->metadata.previewC,
                             pad->metadata.previewD};
        services::detach(player_->playAll(item.id, previews, std::move(started), this));
    } else {
        player_->play(item.id, item.previewUrl, std::move(started), this);
    }
}

// Works out what the press means from the player's state, acts on the player, then moves the
// selection. A stop leaves the selection and the owner untouched.
void DetailListWidget::tapPreview(int row) {
    if (row < 0 || row >= static_cast<int>(model_->items().size())) return;
    const DetailListItem item = model_->items()[static_cast<std::size_t>(row)];
    const PreviewPress press = previewButton(player_->isPlayContents(item.id), player_->state()).press;
    if (press == PreviewPress::nothing) return;
    if (press == PreviewPress::stop) {
        player_->stop();
        return;
    }
    // Stays empty for a press that is neither start nor stop, so such a press adds nothing to the
    // history.
    services::PreviewStarted started;
    if (press == PreviewPress::start) {
        // Written once the preview plays, not for one that cannot.
        started = [&container = container_, itemType = static_cast<services::ItemType>(type_),
                   id = item.id] {
            // The callback holds the id by value and the container by reference, not the widget,
            // so it can run after the widget is gone but not after the container. The cast of
            // `type_` relies on ContentType and ItemType using the same numbers.
            container.notifier(services::previewHistoryListProvider(itemType))->addHistory(id);
        };
    }
    startPreview(item, std::move(started));
    // Selects the row even without `highlightSelection_`, unlike tapRow. The index is set before
    // the owner is told, so the callback already sees the new one. A bar made here takes the
    // current slide value; only tapRow starts the slide.
    model_->setSelectedIndex(row);
    followSelection();
    if (onItemSelected_) onItemSelected_(type_, item);
}

// Has two endings: with an owner callback the player stops and the owner gets the item; without
// one the bar follows the selection and slides up.
void DetailListWidget::tapRow(int row) {
    if (row < 0 || row >= static_cast<int>(model_->items().size())) return;
    if (highlightSelection_) model_->setSelectedIndex(row);
    if (onItemSelected_) {
        player_->stop();
        onItemSelected_(type_, model_->items()[static_cast<std::size_t>(row)]);
        return;
    }
    followSelection();
    // A tap during a slide goes on from where the bar is: at 0.4 the remaining 0.6 takes 180 of
    // the 300 ms. Once the value is 1 it stays there, and the bar of another row appears in place
    // without sliding.
    if (makeBar_ && barSlide_ < 1.0) {
        slideFrom_ = barSlide_;
        slideStart_ = animationTime();
        if (!slideTimer_) slideTimer_ = startTimer(16, Qt::PreciseTimer);
        placeBar();
    }
}

// --- the bar form ----------------------------------------------------------------------------

void DetailListWidget::setBarMaker(DetailListBarMaker makeBar) {
    if (onItemSelected_) return;  // the desktop form picks rows for its owner instead
    makeBar_ = std::move(makeBar);
    // Forgetting the row makes followSelection build a bar with the new maker even when the
    // selection has not moved.
    barRow_ = -1;
    followSelection();
}

// Replaces the bar when the selected row differs from the one it was made for, and removes it when
// no row is selected.
void DetailListWidget::followSelection() {
    if (!makeBar_) return;
    const int row = model_->selectedIndex();
    const bool valid = row >= 0 && row < static_cast<int>(model_->items().size());
    // A second tap on the same row keeps its bar. `bar_` is a QPointer, so a bar deleted elsewhere
    // reads as null here and is made again.
    if (valid && row == barRow_ && bar_) return;
    // Deleting clears the QPointer, so bar() returns null if no new bar follows; deleting null
    // does nothing.
    delete bar_;
    barRow_ = valid ? row : -1;
    if (!valid) return;
    bar_ = makeBar_(type_, model_->items()[static_cast<std::size_t>(row)]);
    if (!bar_) return;
    // Makes this widget the owner of the bar. setParent also hides a widget, hence the show()
    // below, which comes after placing so that the bar does not flash up elsewhere.
    bar_->setParent(this);
    placeBar();
    bar_->show();
}

void DetailListWidget::tickBar() {
    // Elapsed time as a share of the full slide: 150 ms is 0.5.
    const double elapsed = std::chrono::duration<double>(animationTime() - slideStart_) /
                           std::chrono::duration<double>(kBarSlideDuration);
    // From a start of 0.25, 90 ms later the value is 0.55. The bounds stop it at 1 and keep a
    // clock reading before the start from pulling the bar back.
    barSlide_ = std::min(1.0, slideFrom_ + std::max(0.0, elapsed));
    // The timer is checked too, because tickBar is public and may be called with none running.
    if (barSlide_ >= 1.0 && slideTimer_) {
        killTimer(slideTimer_);
        slideTimer_ = 0;
    }
    placeBar();
}

void DetailListWidget::placeBar() {
    if (!bar_) return;
    const int width = static_cast<int>(std::lround(this->width() * kBarWidthFraction));
    // A plain QWidget without a layout has a size hint of -1, which becomes a height of 0.
    const int height = std::max(0, bar_->sizeHint().height());
    // The share of the bar's height still below the foot. In a list 400 wide and 600 high, a bar
    // 60 high is 380 wide at x = 10; its top is at 600, out of sight, for a slide of 0 and at 540
    // for 1.
    const double below = 1.0 - easeOutCurve().valueForProgress(barSlide_);
    bar_->setGeometry((this->width() - width) / 2,
                      this->height() - height + static_cast<int>(std::lround(below * height)), width,
                      height);
    // Keeps the bar above the list view, which fills the same area.
    bar_->raise();
}

bool DetailListWidget::event(QEvent* event) {
    // A bar whose size changed asks its parent for a new layout.
    if (event->type() == QEvent::LayoutRequest) placeBar();
    return QWidget::event(event);
}

void DetailListWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bar is not part of the layout, so a resize moves the header and the view but not the
    // bar.
    placeBar();
}

bool DetailListWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Returning false here and below passes the event on to the viewport as usual.
        if (mouse->button() != Qt::LeftButton) return false;
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = view_->indexAt(at);
        // No row lies under the pointer, or only the empty footer, so there is nothing to tap.
        if (!index.isValid() || index.data(DetailListModel::FooterRole).toBool()) return false;
        // The point and the row's rectangle are both in viewport coordinates, so scrolling needs
        // no correction. With the default metrics and a row starting at 0, x = 30 hits the preview
        // button and x = 60 the rest of the row.
        if (DetailListDelegate::previewRect(view_->visualRect(index), metricsOf(view_)).contains(at)) {
            tapPreview(index.row());
        } else {
            tapRow(index.row());
        }
        // The release is used up, so the view does not handle it a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace app::widgets
