/*
 * Shows search lists of four content kinds as Qt list views with a preview button in each row.
 * MemberRows fits a typed list to the ContentRows interface and takes what differs by kind from a
 * Member specialization picked at compile time. ContentListModel answers roles from those rows and
 * from the state container when asked, so a change of state needs only a repaint. ContentListView
 * hears the container's changes in changed(), which refreshes the model and keeps the progress
 * ring. Taps go the other way: mouseReleaseEvent() picks tapRow() or pressPreview(), which act on
 * the container's notifiers. The container is held by reference and must outlive the model and the
 * view.
 */
#include "app/desktop/content_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "app/model/instruments.h"
#include "app/services/history_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/services/search_lists.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/preview_ring.h"

namespace app::desktop {

using services::ContentsList;
using services::JustAudioState;
using services::PreviewStarted;
using services::ProviderContainer;

QString rowSubtitle(const std::string& field, const std::string& model, bool demoMode) {
    if (!demoMode) return QString::fromStdString(field);
    return QString::fromStdString(field + ", " + model::replaceName(model));
}

namespace {

// What differs between the members: the subtitle field, the preview the button starts, the
// preview history and the selected-content notifier.
template <class Meta>
struct Member;

// The primary template has no definition, so using a kind that lacks a specialization fails to
// compile instead of falling back to some default.
template <>
struct Member<model::StyleMetaData> {
    static const std::string& subtitle(const model::StyleMetaData& m) { return m.styleCategory; }
    static void start(JustAudioState& player, const model::StyleMetaData& m, PreviewStarted started,
                      QObject* owner) {
        player.play(m.productid, m.previewC, std::move(started), owner);
    }
    // Returned as auto references because the provider's type differs from kind to kind;
    // MemberRows passes them on without naming the type.
    static const auto& history() { return services::stylePreviewHistoryListProvider; }
    static const auto& selected() { return services::selectedStyleProvider; }
};

template <>
struct Member<model::VoiceMetaData> {
    static const std::string& subtitle(const model::VoiceMetaData& m) { return m.voiceCategory; }
    static void start(JustAudioState& player, const model::VoiceMetaData& m, PreviewStarted started,
                      QObject* owner) {
        player.play(m.productid, m.previewDownloadfile, std::move(started), owner);
    }
    static const auto& history() { return services::voicePreviewHistoryListProvider; }
    static const auto& selected() { return services::selectedVoiceProvider; }
};

template <>
struct Member<model::MultiPadMetaData> {
    static const std::string& subtitle(const model::MultiPadMetaData& m) {
        return m.multipadCategory;
    }
    static void start(JustAudioState& player, const model::MultiPadMetaData& m,
                      PreviewStarted started, QObject* owner) {
        // A multi pad has four previews, handed over together in the order A to D. playAll()
        // returns a task, and detach() lets it run on its own because startPreview() returns
        // without awaiting it.
        services::detach(player.playAll(m.productid,
                                        {m.previewA, m.previewB, m.previewC, m.previewD},
                                        std::move(started), owner));
    }
    static const auto& history() { return services::multipadPreviewHistoryListProvider; }
    static const auto& selected() { return services::selectedMultiPadProvider; }
};

template <>
struct Member<model::SongMetaData> {
    // Songs show their country under the name, where the other three kinds show a category.
    static const std::string& subtitle(const model::SongMetaData& m) { return m.country; }
    static void start(JustAudioState& player, const model::SongMetaData& m, PreviewStarted started,
                      QObject* owner) {
        player.play(m.productid, m.previewDownloadfile, std::move(started), owner);
    }
    static const auto& history() { return services::songPreviewHistoryListProvider; }
    static const auto& selected() { return services::selectedSongProvider; }
};

// The bridge between the virtual interface, which the model and view use without knowing the kind,
// and the static functions of Member. The row arguments are not checked here; callers keep them
// within 0 to size() - 1.
template <class Meta>
class MemberRows final : public ContentRows {
public:
    explicit MemberRows(ContentsList<Meta> list) : list_(std::move(list)) {}

    model::ContentType type() const override { return services::ContentsKind<Meta>::type; }
    int size() const override { return static_cast<int>(list_.size()); }
    const services::ContentsData& at(int row) const override { return *list_.at(row); }
    const std::string& subtitleField(int row) const override {
        return Member<Meta>::subtitle(list_.at(row)->metadata);
    }
    const std::string& modelName(int row) const override { return list_.at(row)->metadata.model; }
    void startPreview(int row, JustAudioState& player, PreviewStarted started,
                      QObject* owner) const override {
        Member<Meta>::start(player, list_.at(row)->metadata, std::move(started), owner);
    }
    PreviewStarted historyEntry(int row, ProviderContainer& container) const override {
        // The id is copied into the callback, so it still names the right content when the preview
        // starts after the view has taken other rows. The container is captured by reference and
        // has to be alive when the callback runs.
        return [&container, id = list_.at(row)->id()] {
            container.notifier(Member<Meta>::history())->addHistory(id);
        };
    }
    void select(int row, ProviderContainer& container) const override {
        container.notifier(Member<Meta>::selected())->set(list_.at(row));
    }
    const std::string& selectedId(ProviderContainer& container) const override {
        return container.read(Member<Meta>::selected())->id();
    }
    services::Subscription listenSelection(ProviderContainer& container,
                                           std::function<void()> changed) const override {
        // The new value is dropped because its type depends on the kind; listeners read the
        // selection again through selectedId(), which keeps the callback's signature the same for
        // the four kinds.
        return container.listen(Member<Meta>::selected(),
                                [changed = std::move(changed)](const auto&) { changed(); });
    }

private:
    ContentsList<Meta> list_;
};


}  // namespace

template <class Meta>
std::unique_ptr<ContentRows> contentRows(ContentsList<Meta> list) {
    return std::make_unique<MemberRows<Meta>>(std::move(list));
}
// The template's body is in this source file, so other sources can link only against the
// instantiations listed here. A further kind needs a Member specialization and a line of its own.
template std::unique_ptr<ContentRows> contentRows(ContentsList<model::StyleMetaData>);
template std::unique_ptr<ContentRows> contentRows(ContentsList<model::VoiceMetaData>);
template std::unique_ptr<ContentRows> contentRows(ContentsList<model::MultiPadMetaData>);
template std::unique_ptr<ContentRows> contentRows(ContentsList<model::SongMetaData>);

// --- model ---------------------------------------------------------------------------------

ContentListModel::ContentListModel(ProviderContainer& container, std::unique_ptr<ContentRows> rows,
                                   QObject* parent)
    : QAbstractListModel(parent), container_(container), rows_(std::move(rows)) {}

int ContentListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows. A valid parent has to give 0, or Qt
    // would take the rows for children of that row too.
    return parent.isValid() ? 0 : rows_->size();
}

QVariant ContentListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_->size()) return {};
    const int row = index.row();
    const services::ContentsData& content = rows_->at(row);
    using R = widgets::ListCellDelegate::Role;
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(content.name());
        case R::SubtitleRole:
            return rowSubtitle(rows_->subtitleField(row), rows_->modelName(row),
                               services::isDemoMode(container_));
        case R::FavoriteRole:
            return content.isFavorite;
        case R::QueuedRole:
            return content.inInstallQueue;
        case R::InstalledRole:
            return content.isInstalled;
        case R::SelectedRole:
            // Two conditions light a row: the page shows the selected content now (taken as true
            // when no function is set), and the ids match. With "a" selected and the detail flag
            // off, row "a" stays unlit until the flag is set.
            return (!selectionShown_ || selectionShown_(row)) &&
                   isRowSelected(rows_->selectedId(container_), content.id());
        // The same answer for all rows: it depends on demo mode alone, not on the row's content.
        case R::KeyboardSelectedRole:
            return !services::isDemoMode(container_);
        case PreviewLookRole: {
            const auto& player = *container_.notifier(services::justAudioStateProvider);
            // Stored as an int to travel through QVariant; ContentRowDelegate::paint() casts it
            // back to PreviewLook.
            return static_cast<int>(
                previewButton(player.isPlayContents(content.id()), player.state()).look);
        }
        case ContentIdRole:
            return QString::fromStdString(content.id());
        default:
            return {};
    }
}

void ContentListModel::setRows(std::unique_ptr<ContentRows> rows) {
    // The swap has to lie between begin and end of the reset, so that the view drops its old
    // indexes and asks for the new row count. The old rows are destroyed here, so references taken
    // from rows() before are no longer valid.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ContentListModel::refresh() {
    // An empty list has no first or last index to name, so nothing is emitted for it.
    if (rows_->size() > 0) emit dataChanged(index(0), index(rows_->size() - 1));
}

// --- delegate ------------------------------------------------------------------------------

void ContentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The shared cell is built first and only its leading slot is replaced before painting; the
    // base class's paint() is not called, as it would draw the row a second time.
    widgets::ListCell cell = cellOf(index, metrics());
    const auto look = static_cast<PreviewLook>(index.data(ContentListModel::PreviewLookRole).toInt());
    // Any look other than play gets the pause glyph.
    const char32_t glyph = look == PreviewLook::play ? kPlayGlyph : kPauseGlyph;
    cell.leading = glyphLeading(glyph, metrics());
    paintCell(*painter, option.rect, cell, metrics());
    // QRect::bottom() is top + height - 1, so the line lies inside the row: a row at y 0 with
    // height 60 has it at y 59, where the next row does not paint over it.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                      widgets::drovikColors().listBorderColor());
}

// --- view ----------------------------------------------------------------------------------

ContentListView::ContentListView(ProviderContainer& container, std::unique_ptr<ContentRows> rows,
                                 QWidget* parent)
    : QListView(parent), container_(container) {
    // Keeps what follows the first dot of the type's text: "x.style" would give
    // "contentList.style". The name is read before the rows are moved into the model below.
    setObjectName(QStringLiteral("contentList.") +
                  QString::fromStdString(model::toString(rows->type())).section('.', 1));
    model_ = new ContentListModel(container, std::move(rows), this);
    setModel(model_);
    // A view does not own its delegate, so the delegate gets the view as its parent to be
    // destroyed with it.
    setItemDelegate(new ContentRowDelegate(this));
    // Lets Qt measure one row and use its size for the rest, which keeps the layout of a long list
    // cheap; it holds only while rows have the same height.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));

    // The desktop pages show the selected content in their detail panel while its flag is set.
    model_->setSelectionShown([&container](int) { return container.read(services::contentsDetailedProvider); });
    // Generic in its argument because the three providers below publish different types; the value
    // is not needed, since changed() reads the state afresh.
    const auto onChange = [this](const auto&) { changed(); };
    subscriptions_.push_back(container.listen(services::justAudioStateProvider, onChange));
    subscriptions_.push_back(container.listen(services::selectedInstrumentProvider, onChange));
    subscriptions_.push_back(container.listen(services::contentsDetailedProvider, onChange));
    selection_ = model_->rows().listenSelection(container, [this] { changed(); });
}

// The model takes the new rows first, because the selection listener is made by the rows now in
// the model. The closing changed() is needed as the playing content may now be at another row or
// not in the list at all.
void ContentListView::setRows(std::unique_ptr<ContentRows> rows) {
    model_->setRows(std::move(rows));
    selection_ = model_->rows().listenSelection(container_, [this] { changed(); });
    changed();
}

void ContentListView::changed() {
    model_->refresh();
    viewport()->update();
    // The ring shows over the button of the row whose preview plays, and a new one each time
    // a preview starts playing.
    const auto& player = *container_.notifier(services::justAudioStateProvider);
    int playing = -1;
    if (player.state() == services::AudioState::playing) {
        const ContentRows& rows = model_->rows();
        // The list is searched only while something plays. If the content is listed twice, the
        // first row gets the ring.
        for (int row = 0; row < rows.size(); ++row) {
            if (player.isPlayContents(rows.at(row).id())) {
                playing = row;
                break;
            }
        }
    }
    const std::string id = playing < 0 ? std::string() : model_->rows().at(playing).id();
    // The ring is tied to the content's id, not to its row. If "a" moves from row 3 to row 5 while
    // it plays, the ring is kept and only moved; if "b" starts instead, or nothing plays, it is
    // deleted. ringSlot_ is a QPointer and becomes null by the delete, which the test below relies
    // on to make a new ring.
    if (playing < 0 || id != ringId_) {
        delete ringSlot_;
        ringId_.clear();
    }
    ringRow_ = playing;
    if (playing >= 0 && !ringSlot_) {
        ringSlot_ = new QWidget(viewport());
        ringSlot_->setObjectName(QStringLiteral("contentList.ring"));
        // The ring lies over the button, so mouse events have to pass through it to reach the
        // viewport and mouseReleaseEvent().
        ringSlot_->setAttribute(Qt::WA_TransparentForMouseEvents);
        new widgets::PreviewRing(0.7, ringStroke_, container_.notifier(services::playTimeNotifierProvider),
                                 ringSlot_);
        ringId_ = id;
        // A child made after its parent is already visible stays hidden until it is shown
        // explicitly.
        ringSlot_->show();
    }
    placeRing();
}

void ContentListView::setRingStroke(double stroke) {
    // An unchanged width leaves a running ring alone. Otherwise the ring is dropped and changed()
    // makes it again if a preview plays, since the width is given to PreviewRing only when it is
    // constructed.
    if (stroke == ringStroke_) return;
    ringStroke_ = stroke;
    delete ringSlot_;
    ringId_.clear();
    changed();
}

void ContentListView::placeRing() {
    // No conversion is needed: buttonRect() is in viewport coordinates and the ring is a child of
    // the viewport.
    if (ringSlot_ && ringRow_ >= 0) ringSlot_->setGeometry(buttonRect(ringRow_));
}

QRect ContentListView::buttonRect(int row) const {
    // The cast relies on the delegate set in the constructor; any replacement must also derive
    // from ListCellDelegate. Taking the metrics from it keeps the pressed box in step with what
    // paint() uses.
    const auto* delegate = static_cast<const widgets::ListCellDelegate*>(itemDelegate());
    return widgets::ListCellDelegate::leadingRect(visualRect(model_->index(row)), delegate->metrics());
}

void ContentListView::updateGeometries() {
    // Qt lays out first; placed before that, the ring would be put at the row's old position.
    QListView::updateGeometries();
    placeRing();
}

void ContentListView::scrollContentsBy(int dx, int dy) {
    // The base call has to come first, so that the ring is placed by the new scroll offset.
    QListView::scrollContentsBy(dx, dy);
    placeRing();
}

void ContentListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A release below the last row hits no index and does nothing.
    if (!index.isValid()) return;
    if (buttonRect(index.row()).contains(event->position().toPoint())) {
        pressPreview(index.row());
    } else {
        tapRow(index.row());
    }
}

void ContentListView::tapRow(int row) {
    const ContentRows& rows = model_->rows();
    if (row < 0 || row >= rows.size()) return;
    auto detail = container_.notifier(services::contentsDetailedProvider);
    // Selection and detail flag are read before select() changes them; afterwards the tapped row
    // would count as selected and the preview would go on. A tap on an unselected row with the
    // detail shown gives {true, false}: the preview stops and the flag is left alone. On the
    // selected row it gives {false, true}: the preview plays on and the detail is shown.
    const RowTap tap = rowTap(isRowSelected(rows.selectedId(container_), rows.at(row).id()),
                              detail->state());
    if (tap.stopPreview) container_.notifier(services::justAudioStateProvider)->stop();
    if (tap.showDetail) detail->visibleContentsDetailed();
    rows.select(row, container_);
}

void ContentListView::pressPreview(int row) {
    const ContentRows& rows = model_->rows();
    if (row < 0 || row >= rows.size()) return;
    auto player = container_.notifier(services::justAudioStateProvider);
    // Derived as in the model's PreviewLookRole, so a press acts on the same player state that
    // chose the glyph.
    const PreviewButtonState button =
        previewButton(player->isPlayContents(rows.at(row).id()), player->state());
    switch (button.press) {
        // Both cases start the preview, but playAgain passes an empty callback, so a replay adds
        // no further history entry.
        case PreviewPress::start:
        case PreviewPress::playAgain:
            // Only a preview that has started is written to the history.
            rows.startPreview(row, *player,
                              button.press == PreviewPress::start
                                  ? rows.historyEntry(row, container_)
                                  : PreviewStarted(),
                              this);
            rows.select(row, container_);
            previewStarted(row);
            break;
        case PreviewPress::stop:
            // Stopping leaves the selection and the detail panel as they are.
            player->stop();
            break;
        case PreviewPress::nothing:
            break;
    }
}

void ContentListView::previewStarted(int) {
    container_.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
}

// --- the four members ----------------------------------------------------------------------

QWidget* styleListWithPlayback(ProviderContainer& container,
                               ContentsList<model::StyleMetaData> list) {
    // Made without a parent, so the caller owns the view until it is given one, for example by
    // adding it to a layout. The same holds for the three functions below.
    return new ContentListView(container, contentRows(std::move(list)));
}
QWidget* voiceListWithPlayback(ProviderContainer& container,
                               ContentsList<model::VoiceMetaData> list) {
    return new ContentListView(container, contentRows(std::move(list)));
}
QWidget* multipadListWithPlayback(ProviderContainer& container,
                                  ContentsList<model::MultiPadMetaData> list) {
    return new ContentListView(container, contentRows(std::move(list)));
}
QWidget* songListWithPlayback(ProviderContainer& container,
                              ContentsList<model::SongMetaData> list) {
    return new ContentListView(container, contentRows(std::move(list)));
}

}  // namespace app::desktop
