/*
 * Shows the music of a MusicLibrary under four tabs: artists, songs, albums and genres. Each tab
 * is a page of one stack; the artist, album and genre pages are small stacks themselves, with a
 * list at the bottom and a detail page pushed on a tap. Library calls go through whenDone, which
 * ties a query to the widget or model that asked, and pages that query on show also number their
 * queries so that a late answer is dropped. Answers become MusicRow values, which one model and
 * one delegate serve to the lists. Songs wait for the library's permission, which the outer page
 * asks for and passes on.
 */
#include "app/desktop/local_music_page.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "app/desktop/pages.h"
#include "app/desktop/recommend_style_page.h"
#include "app/desktop/selected_menu.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using services::MusicLibrary;
using services::MusicSong;
using services::Task;
using widgets::drovikColors;

namespace {

constexpr char32_t kMusicNote = 0xE901;

// Asked for at each painting and not stored, so a change of colours shows with the next repaint.
QColor textColor() { return drovikColors().textColor(); }

// Runs the query and hands its data or its error's text to the owner, if it is still there.
template <class T, class OnData, class OnError>
void whenDone(QObject* owner, Task<T> query, OnData onData, OnError onError) {
    // The guard watches only `owner`, so the callbacks may use `owner` and what it owns, but
    // nothing with a shorter life. Callers pass the object whose `this` their callbacks capture.
    QPointer<QObject> guard(owner);
    services::detach(services::launch([guard, query, onData, onError]() -> Task<> {
        std::optional<T> value;
        QString error;
        try {
            // Only the query stands inside the try. An exception thrown by onData is therefore not
            // turned into a call of onError, and at most one of the two callbacks is run.
            value = co_await query;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // The owner may have been deleted while the query was suspended, so this test has to come
        // after the co_await and before either callback.
        if (!guard) co_return;
        if (value) {
            onData(std::move(*value));
        } else {
            onError(error);
        }
    }));
}

QString text(const std::string& value) { return QString::fromStdString(value); }

// Joins number and word with one space; the word comes from the texts that apply to `context`, so
// callers pass the widget that will show it.
QString countText(std::size_t count, l10n::Key plural, const QObject* context) {
    return QString::number(count) + " " + widgets::textsOf(context).text(plural);
}

}  // namespace

// The text a query shows in place of its list: the error's text at 16, or an empty text.
class MessageText : public QWidget {
public:
    MessageText() { setObjectName("localMusic.message"); }
    // Changes only what is painted. Whether the text is seen depends on the owner making this
    // widget the current page of its stack.
    void setText(QString text) {
        text_ = std::move(text);
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(textColor());
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 16));
        painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text_);
    }

private:
    QString text_;
};

// With 12 tracks and 3 albums the subtitle reads "123"; a count the library does not give adds
// nothing, so with neither the subtitle is empty.
MusicRow artistRow(const services::MusicArtist& artist) {
    // The two counts stand side by side without a separator, as the library's own rows show them.
    QString counts;
    if (artist.numberOfTracks) counts += QString::number(*artist.numberOfTracks);
    if (artist.numberOfAlbums) counts += QString::number(*artist.numberOfAlbums);
    return {services::ArtworkKind::artist, artist.id, text(artist.artist), counts, true};
}

// An album without an artist gets an empty subtitle, unlike a song, which gets a substitute text.
MusicRow albumRow(const services::MusicAlbum& album) {
    return {services::ArtworkKind::album, album.id, text(album.album), text(album.artist.value_or("")), true};
}

MusicRow genreRow(const services::MusicGenre& genre) {
    return {services::ArtworkKind::genre, genre.id, text(genre.genre), QString::number(genre.numberOfSongs), true};
}

// The closing false is the chevron flag: a tap on a song opens no further page, and the delegate
// gives the row's text the freed width.
MusicRow songRow(const MusicSong& song) {
    return {services::ArtworkKind::song, song.id, text(song.title),
            song.artist ? text(*song.artist) : QStringLiteral("Unknown Artist"), false};
}

MusicRowModel::MusicRowModel(MusicLibrary& library, QObject* parent) : QAbstractListModel(parent), library_(library) {}

// The artwork cache is kept across the reset. It is keyed by kind and id and not by row number, so
// pictures already loaded still fit when the new rows hold the same items in another order.
void MusicRowModel::setRows(std::vector<MusicRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int MusicRowModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invalid root index has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MusicRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const MusicRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case ChevronRole:
        return row.chevron;
    case Qt::DecorationRole: {
        const auto key = std::make_pair(static_cast<int>(row.kind), row.id);
        // The cache has three states: no entry means never asked for, an empty entry means asked
        // for but without a picture so far, and a filled one holds the picture. Only the first
        // starts a query, so pictures are loaded as the view asks for their rows.
        const auto found = artwork_.find(key);
        if (found == artwork_.end()) {
            requestArtwork(index.row());
            return {};
        }
        return found->second ? QVariant(*found->second) : QVariant();
    }
    default:
        return {};
    }
}

void MusicRowModel::requestArtwork(int row) const {
    const MusicRow& entry = rows_[static_cast<std::size_t>(row)];
    const auto key = std::make_pair(static_cast<int>(entry.kind), entry.id);
    // The empty entry must be stored before the query starts. The view asks for the decoration at
    // every repaint, and without the mark each of them would launch another query. It also stays
    // after a failure or a missing picture, so one model asks once per kind and id.
    artwork_[key] = std::nullopt;
    // data() is const and so is this method, but the owner guard and the dataChanged signal need a
    // non-const object.
    auto* self = const_cast<MusicRowModel*>(this);
    whenDone(
        self, library_.queryArtwork(entry.kind, entry.id),
        [self, key](std::optional<QByteArray> jpeg) {
            QPixmap picture;
            // Without bytes, or with bytes that do not decode, the entry stays empty and the row
            // keeps the glyph.
            if (!jpeg || !picture.loadFromData(*jpeg)) return;
            self->artwork_[key] = picture;
            // The row is looked up again by its key, because setRows may have replaced the rows
            // while the query ran. The loop does not stop at the first match, as several rows may
            // share a key and each needs its repaint.
            for (int i = 0; i < self->rowCount(); ++i) {
                const MusicRow& r = self->rows_[static_cast<std::size_t>(i)];
                if (static_cast<int>(r.kind) == key.first && r.id == key.second) {
                    emit self->dataChanged(self->index(i), self->index(i), {Qt::DecorationRole});
                }
            }
        },
        [](const QString&) {});
}

void MusicRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    // center().y() is the upper edge of the middle pixel, so 15.5 centres the 32 high square on
    // that pixel's middle: with a centre of 28 it runs from 12.5 to 44.5. The chevron's 11.5 for a
    // height of 24 follows the same rule.
    const QRectF art(row.left() + 16, row.center().y() - 15.5, 32, 32);
    const QVariant picture = index.data(Qt::DecorationRole);
    if (picture.canConvert<QPixmap>() && !picture.value<QPixmap>().isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(art, 3, 3);
        painter->setClipPath(clip);
        const QPixmap pixmap = picture.value<QPixmap>();
        // The picture is enlarged or shrunk until it covers the square, and the clip cuts off the
        // rest. A 300 by 200 picture becomes 48 by 32 and loses 8 on the left and 8 on the right.
        const QSizeF scaled = QSizeF(pixmap.size()).scaled(art.size(), Qt::KeepAspectRatioByExpanding);
        painter->drawPixmap(QRectF(art.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), pixmap,
                            QRectF(pixmap.rect()));
        // The clip must be lifted here, as the text, chevron and border that follow lie outside
        // the artwork square.
        painter->setClipping(false);
    } else {
        widgets::paintGlyph(*painter, widgets::IconFont::recommendedStyleIcons, kMusicNote, art, textColor());
    }
    const bool chevron = index.data(MusicRowModel::ChevronRole).toBool();
    // In a row starting at 0 the artwork ends at 48 and the text starts at 64.
    const int textLeft = static_cast<int>(art.right()) + 16;
    // The chevron's box starts 40 before the right edge, so 48 keeps a gap of 8 between it and the
    // text.
    const int textRight = row.right() - (chevron ? 48 : 16);
    const QFont titleFont = widgets::appFont(widgets::FontFace::regular, 16, 1.92);
    const QFont subtitleFont = widgets::appFont(widgets::FontFace::regular, 10);
    const QRect titleBox(textLeft, row.top() + 8, textRight - textLeft, 22);
    const QRect subtitleBox(textLeft, row.top() + 31, textRight - textLeft, 16);
    painter->setPen(textColor());
    painter->setFont(titleFont);
    // The text is shortened with the metrics of the font it is painted in; measuring with another
    // font would cut it too early or let it overrun the box.
    painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(index.data().toString(), Qt::ElideRight, titleBox.width()));
    QColor faint = textColor();
    // The factor multiplies the colour's own alpha instead of replacing it, so a text colour at
    // 0.8 gives 0.24 here and a translucent theme colour stays in proportion.
    faint.setAlphaF(faint.alphaF() * 0.3f);
    painter->setPen(faint);
    painter->setFont(subtitleFont);
    painter->drawText(subtitleBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(subtitleFont).elidedText(index.data(MusicRowModel::SubtitleRole).toString(),
                                                            Qt::ElideRight, subtitleBox.width()));
    if (chevron) {
        QColor half = textColor();
        half.setAlphaF(half.alphaF() * 0.5f);
        widgets::paintGlyph(*painter, widgets::IconFont::drovikAppIcons2, 0xE80E,
                            QRectF(row.right() - 40, row.center().y() - 11.5, 24, 24), half);
    }
    // QRect::bottom() is the last pixel line inside the rectangle, so the border belongs to this
    // row and is not painted over by the next.
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), drovikColors().listBorderColor());
    painter->restore();
}

QSize MusicRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height is the same for each index. MusicListView relies on this when it declares uniform
    // item sizes; a height that depends on the row would need that setting removed.
    return {option.rect.width(), kRowHeight};
}

MusicListView::MusicListView(MusicLibrary& library, std::function<void(int row)> onTap, QWidget* parent)
    : QListView(parent), model_(new MusicRowModel(library, this)), onTap_(std::move(onTap)) {
    setModel(model_);
    setItemDelegate(new MusicRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Lets the view take one row's size for them all, so a long library is laid out without
    // measuring each row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(false);
    setStyleSheet("QListView { background: transparent; }");
}

void MusicListView::tapRow(int row) const {
    // The row is -1 when a click hits no row, and onTap_ may be empty: RecommendedStyleSongList
    // passes none and handles taps in its own tapRow.
    if (onTap_ && row >= 0 && row < model_->rowCount()) onTap_(row);
}

void MusicListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    // A tap counts on release and goes to the row under the pointer at that moment. Below the last
    // row indexAt gives an invalid index, whose row is -1 and which tapRow drops.
    if (event->button() == Qt::LeftButton) tapRow(indexAt(event->position().toPoint()).row());
}

RecommendedStyleSongList::RecommendedStyleSongList(services::ProviderContainer& container, MusicLibrary& library,
                                                   std::vector<MusicSong> songs, QWidget* parent)
    : MusicListView(library, {}, parent), songs_(std::move(songs)) {
    setObjectName("localMusic.songList");
    road_ = RecommendationRoad::make(container, recommendationUi(this, container), &library);
    std::vector<MusicRow> rows;
    // Rows are made in the order of songs_, one for each song, because tapRow uses the row number
    // as the index into songs_. Sorting or filtering one of them alone would make a tap choose the
    // wrong song.
    for (const MusicSong& song : songs_) rows.push_back(songRow(song));
    rowModel().setRows(std::move(rows));
}

void RecommendedStyleSongList::tapRow(int row) const {
    if (row < 0 || row >= static_cast<int>(songs_.size())) return;
    services::detach(road_->tapSong(songs_[static_cast<std::size_t>(row)]));
}

LocalMusicListPage::LocalMusicListPage(MusicCategory category, MusicLibrary& library,
                                       std::function<void(const std::string&)> onTap, QWidget* parent)
    : QWidget(parent), category_(category), library_(library) {
    // Indexed by the numeric value of the category, so the names must stay in the enum's order,
    // and a new category needs a name here.
    static const char* const kNames[] = {"artists", "albums", "genres"};
    const QString name = QStringLiteral("localMusic.") + kNames[static_cast<int>(category)];
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    information_ = new RecommendInformationBar(name + ".information");
    column->addWidget(information_);
    area_ = new QStackedWidget;
    message_ = new MessageText;
    list_ = new MusicListView(library, [this, onTap = std::move(onTap)](int row) {
        // The row is turned into a name through names_, which query() replaces together with the
        // rows; the test keeps a row without a name from reading past the end.
        if (row < static_cast<int>(names_.size())) onTap(names_[static_cast<std::size_t>(row)]);
    });
    list_->setObjectName(name + ".list");
    area_->addWidget(message_);
    area_->addWidget(list_);
    column->addWidget(area_, 1);
}

// Empty while the list shows, and also while a query runs or when it found nothing, since the
// message page is then current with an empty text. Only a failed query gives a text.
QString LocalMusicListPage::message() const { return area_->currentWidget() == message_ ? message_->text() : QString(); }

// Queries on each showing, which includes the return from a detail page, so the list is not kept
// from the last visit.
void LocalMusicListPage::showEvent(QShowEvent*) { query(); }

void LocalMusicListPage::query() {
    // Each run takes a new number, and the callbacks compare theirs with the latest. If the page
    // is shown twice in quick succession, answers numbered 1 are ignored once generation_ is 2,
    // whichever arrives first.
    const int generation = ++generation_;
    // Artists are the one category without a spinner in the bar; there the old text is cleared
    // instead.
    const bool spinner = category_ != MusicCategory::artists;
    information_->setLoading(spinner);
    if (!spinner) information_->setText({});
    message_->setText({});
    area_->setCurrentWidget(message_);

    // The count and the list are two queries, which may end in any order.
    const l10n::Key plural = category_ == MusicCategory::artists  ? l10n::Key::artists
                             : category_ == MusicCategory::albums ? l10n::Key::albums
                                                                  : l10n::Key::genres;
    // These four lambdas are copied into the callbacks and outlive this call, so they capture by
    // value. Their `this` is covered by the owner guard of whenDone.
    const auto counted = [this, generation, plural](std::size_t count) {
        if (generation != generation_) return;
        information_->setLoading(false);
        information_->setText(countText(count, plural, this));
    };
    const auto noCount = [this, generation](const QString&) {
        if (generation != generation_) return;
        information_->setLoading(false);
        information_->setText({});
    };
    // Rows and names arrive together and are replaced together, so that index i means the same
    // item in both. With no items the blank message page stays in front of the empty list.
    const auto listed = [this, generation](std::vector<MusicRow> rows, std::vector<std::string> names) {
        if (generation != generation_) return;
        names_ = std::move(names);
        list_->rowModel().setRows(std::move(rows));
        area_->setCurrentWidget(names_.empty() ? static_cast<QWidget*>(message_) : list_);
    };
    const auto failed = [this, generation](const QString& error) {
        if (generation != generation_) return;
        message_->setText(error);
        area_->setCurrentWidget(message_);
    };
    switch (category_) {
    case MusicCategory::artists:
        whenDone(this, library_.queryArtists(), [counted](const auto& all) { counted(all.size()); }, noCount);
        whenDone(this, library_.queryArtists(), [listed](const auto& all) {
            std::vector<MusicRow> rows;
            std::vector<std::string> names;
            // The comma keeps both calls in the body of the loop, so each item adds one row and
            // one name at the same index.
            for (const auto& a : all) rows.push_back(artistRow(a)), names.push_back(a.artist);
            listed(std::move(rows), std::move(names));
        }, failed);
        break;
    case MusicCategory::albums:
        whenDone(this, library_.queryAlbums(), [counted](const auto& all) { counted(all.size()); }, noCount);
        whenDone(this, library_.queryAlbums(), [listed](const auto& all) {
            std::vector<MusicRow> rows;
            std::vector<std::string> names;
            for (const auto& a : all) rows.push_back(albumRow(a)), names.push_back(a.album);
            listed(std::move(rows), std::move(names));
        }, failed);
        break;
    case MusicCategory::genres:
        whenDone(this, library_.queryGenres(), [counted](const auto& all) { counted(all.size()); }, noCount);
        whenDone(this, library_.queryGenres(), [listed](const auto& all) {
            std::vector<MusicRow> rows;
            std::vector<std::string> names;
            for (const auto& g : all) rows.push_back(genreRow(g)), names.push_back(g.genre);
            listed(std::move(rows), std::move(names));
        }, failed);
        break;
    }
}

LocalMusicDetailPage::LocalMusicDetailPage(MusicCategory category, std::string name,
                                           services::ProviderContainer& container, MusicLibrary& library,
                                           std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), category_(category), name_(std::move(name)), container_(container), library_(library) {
    setObjectName("localMusic.detail");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget;
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(16);
    auto* back = new widgets::PaintedButton([](QPainter& painter, const QRect& box, bool) {
        QColor half = textColor();
        half.setAlphaF(half.alphaF() * 0.5f);
        widgets::paintAsset(painter, "assets/images/back.svg", QRectF(box).adjusted(8, 8, -8, -8), half);
    });
    back->setObjectName("localMusic.detail.back");
    back->setFixedSize(40, 40);
    // The handler runs inside a signal of a button that belongs to this page, so whatever onBack
    // does must not delete the page at once; popDetailPage defers the deletion.
    QObject::connect(back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    row->addWidget(back);
    const l10n::Key title = category == MusicCategory::artists  ? l10n::Key::artists
                            : category == MusicCategory::albums ? l10n::Key::albums
                                                                : l10n::Key::genres;
    auto* titleText = new widgets::ParagraphText(widgets::keyText(title),
                                                 widgets::appFont(widgets::FontFace::regular, 20, 1.2), textColor, 0);
    titleText->setObjectName("localMusic.detail.title");
    row->addWidget(titleText);
    row->addStretch();
    column->addWidget(bar);

    body_ = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_, 1);
    // Only the genre page has a spinner. loaded() finds it by its object name, so the name there
    // and here must agree.
    if (category_ == MusicCategory::genres) {
        auto* spinner = new widgets::Spinner();
        spinner->setObjectName("localMusic.detail.spinner");
        bodyColumn->addWidget(spinner, 0, Qt::AlignCenter);
    }

    const auto failed = [](const QString& error) { qWarning().noquote() << "Error loading songs: " + error; };
    // Artists and albums are filtered by the library through a SongFilter, while for a genre all
    // songs are fetched and compared here. The match is exact, letter case included, and a song
    // without a genre matches none.
    if (category_ == MusicCategory::genres) {
        whenDone(this, library_.querySongs(), [this](std::vector<MusicSong> all) {
            std::vector<MusicSong> songs;
            for (auto& song : all) {
                if (song.genre && *song.genre == name_) songs.push_back(std::move(song));
            }
            loaded(std::move(songs));
        }, failed);
    } else {
        const auto filter = category_ == MusicCategory::albums ? services::SongFilter::album : services::SongFilter::artist;
        whenDone(this, library_.queryAudiosFrom(filter, name_), [this](std::vector<MusicSong> songs) {
            loaded(std::move(songs));
        }, failed);
    }
}

void LocalMusicDetailPage::loaded(std::vector<MusicSong> songs) {
    loading_ = false;
    // Finds nothing on artist and album pages. The spinner is deleted at once so that it has left
    // the layout before the song list is added.
    if (auto* spinner = body_->findChild<QWidget*>("localMusic.detail.spinner")) delete spinner;
    // Album and artist pages stay empty without songs; the genre page shows its (empty) list.
    if (songs.empty() && category_ != MusicCategory::genres) return;
    songList_ = new RecommendedStyleSongList(container_, library_, std::move(songs));
    body_->layout()->addWidget(songList_);
}

LocalMusicNavigator::LocalMusicNavigator(MusicCategory category, services::ProviderContainer& container,
                                         MusicLibrary& library, QWidget* parent)
    : QStackedWidget(parent), category_(category), container_(container), library_(library) {
    listPage_ = new LocalMusicListPage(category, library, [this](const std::string& name) { pushDetailPage(name); });
    addWidget(listPage_);
}

LocalMusicDetailPage* LocalMusicNavigator::detailPage() const {
    // The static_cast holds because index 0 is the list page and pushDetailPage alone adds pages
    // above it; another kind of page in this stack would break it.
    return count() > 1 ? static_cast<LocalMusicDetailPage*>(widget(count() - 1)) : nullptr;
}

void LocalMusicNavigator::pushDetailPage(const std::string& name) {
    // `name` refers to an element of the list page's names_, which the next query replaces. The
    // detail page takes the string by value and so keeps its own copy.
    auto* detail = new LocalMusicDetailPage(category_, name, container_, library_, [this] { popDetailPage(); });
    addWidget(detail);
    setCurrentWidget(detail);
}

void LocalMusicNavigator::popDetailPage() {
    LocalMusicDetailPage* detail = detailPage();
    if (!detail) return;
    // The page below is made current while the detail page is still in the stack: with two pages,
    // count() - 2 is 0, the list. Removing comes next, and the deletion waits for the event loop
    // because the call comes from the page's own back button.
    setCurrentIndex(count() - 2);
    removeWidget(detail);
    detail->deleteLater();
}

LocalMusicSongView::LocalMusicSongView(services::ProviderContainer& container, MusicLibrary& library, QWidget* parent)
    : QWidget(parent), container_(container), library_(library) {
    setObjectName("localMusic.songs");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    information_ = new RecommendInformationBar("localMusic.songs.information");
    column->addWidget(information_);
    area_ = new QStackedWidget;
    message_ = new MessageText;
    area_->addWidget(message_);
    column->addWidget(area_, 1);
}

QString LocalMusicSongView::message() const { return area_->currentWidget() == message_ ? message_->text() : QString(); }

void LocalMusicSongView::setPermitted(bool permitted) {
    permitted_ = permitted;
    // A hidden view only remembers the flag; its next showEvent queries with it.
    if (isVisible()) query();
}

void LocalMusicSongView::showEvent(QShowEvent*) { query(); }

void LocalMusicSongView::query() {
    const int generation = ++generation_;
    information_->setText({});
    // The count is asked for whether or not the permission is given, and on a failure the bar
    // stays empty. The list below waits for permitted_.
    whenDone(this, library_.querySongs(), [this, generation](const std::vector<MusicSong>& all) {
        if (generation == generation_) information_->setText(countText(all.size(), l10n::Key::songs, this));
    }, [](const QString&) {});
    message_->setText({});
    // The message page must be in front before the list query, both to blank the area and because
    // the old song list is deleted in the callback and should not be the current page then.
    area_->setCurrentWidget(message_);
    if (!permitted_) return;
    whenDone(this, library_.querySongs(), [this, generation](std::vector<MusicSong> all) {
        if (generation != generation_) return;
        delete songList_;
        // The pointer must be cleared before the early return for an empty library; otherwise the
        // next answer would delete the same list a second time.
        songList_ = nullptr;
        if (all.empty()) return;
        songList_ = new RecommendedStyleSongList(container_, library_, std::move(all));
        area_->addWidget(songList_);
        area_->setCurrentWidget(songList_);
    }, [this, generation](const QString& error) {
        if (generation == generation_) message_->setText(error);
    });
}

namespace {

struct TabEntry {
    l10n::Key label;
    char32_t icon;
    int width;
    const char* name;
};
// The order is shared with the views the page adds to its stack: an entry's index is also the
// index of its view. The widths add up to 361, and the strip's stretch takes the other 142 of its
// 503.
constexpr TabEntry kTabs[] = {
    {l10n::Key::artist, 0xE800, 98, "artist"},
    {l10n::Key::song, 0xE901, 80, "song"},
    {l10n::Key::album, 0xE801, 93, "album"},
    {l10n::Key::genre, 0xE802, 90, "genre"},
};

class TabButton : public QAbstractButton {
public:
    TabButton(const TabEntry& entry, QWidget* parent) : QAbstractButton(parent), entry_(entry) {
        setObjectName(QStringLiteral("localMusic.tab.") + entry.name);
        setCheckable(true);
        setFixedSize(entry.width, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colors = drovikColors();
        const QColor color = isChecked() ? colors.tabLabelColor() : colors.tabUnselectedLabelColor();
        const QFont font = widgets::appFont(widgets::FontFace::regular, 14);
        const QString label = widgets::textsOf(this).text(entry_.label);
        const int labelWidth = QFontMetrics(font).horizontalAdvance(label);
        // Centres the icon of 18, a gap of 8 and the label as one group. In a tab 98 wide with a
        // label of 40 the group is 66 wide, so the icon starts at 16 and the label at 42.
        const double left = (width() - (18 + 8 + labelWidth)) / 2.0;
        widgets::paintGlyph(painter, widgets::IconFont::recommendedStyleIcons, entry_.icon,
                            QRectF(left, height() / 2.0 - 9, 18, 18), color);
        painter.setPen(color);
        painter.setFont(font);
        painter.drawText(QRectF(left + 26, 0, labelWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        if (isChecked()) painter.fillRect(QRect(0, height() - 1, width(), 1), colors.tabLabelColor());
    }

private:
    TabEntry entry_;
};

class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), drovikColors().dividerColor()); }
};

}  // namespace

RecommendedStyleLocalMusicPage::RecommendedStyleLocalMusicPage(services::ProviderContainer& container,
                                                               MusicLibrary* library, QWidget* parent)
    : QWidget(parent), library_(library ? *library : services::musicLibrary()) {
    setObjectName(pageObjectName(widgets::DrovikAppMenu::recommendedStyleLocalMusic));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new RecommendedStyleHeader(
        "localMusic",
        [&container] {
            container.notifier(selectedMenuProvider)->selectedMenu(widgets::DrovikAppMenu::recommendedStyle);
        },
        false));
    column->addWidget(new Divider);
    auto* strip = new QWidget;
    strip->setObjectName("localMusic.tabs");
    strip->setFixedSize(503, 48);
    auto* tabRow = new QHBoxLayout(strip);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    for (std::size_t i = 0; i < std::size(kTabs); ++i) {
        auto* tab = new TabButton(kTabs[i], strip);
        QObject::connect(tab, &QAbstractButton::clicked, this, [this, i] { chooseTab(static_cast<int>(i)); });
        tabRow->addWidget(tab);
        tabs_.push_back(tab);
    }
    tabRow->addStretch();
    column->addWidget(strip);
    column->addWidget(new Divider);
    column->addSpacing(49);

    views_ = new QStackedWidget;
    // Must be added in the order of kTabs: artists 0, songs 1, albums 2, genres 3. chooseTab uses
    // a tab's index directly, and navigator() casts the view it finds there.
    views_->addWidget(new LocalMusicNavigator(MusicCategory::artists, container, library_));
    songView_ = new LocalMusicSongView(container, library_);
    views_->addWidget(songView_);
    views_->addWidget(new LocalMusicNavigator(MusicCategory::albums, container, library_));
    views_->addWidget(new LocalMusicNavigator(MusicCategory::genres, container, library_));
    column->addWidget(views_, 1);
    // Comes after the tabs and views exist, since choosing a tab sets the current view and the
    // checked button.
    chooseTab(artist);

    // The permission is asked once, when the page is made.
    whenDone(this, [](MusicLibrary& lib) -> Task<bool> {
        auto status = lib.permissionsStatus();
        const bool granted = co_await status;
        // A permission already given ends the task here, so the request is made only when it is
        // needed.
        if (granted) co_return true;
        auto request = lib.permissionsRequest();
        co_return co_await request;
    }(library_), [this](bool granted) {
        permitted_ = granted;
        // When the permission is refused, or asking for it fails, the song view is left as it was
        // and lists no songs.
        if (granted) songView_->setPermitted(true);
    }, [](const QString&) {});
}

void RecommendedStyleLocalMusicPage::chooseTab(int tab) {
    views_->setCurrentIndex(tab);
    // Sets each button explicitly. A click on a checkable button toggles it first, so without this
    // a second click on the chosen tab would uncheck it, and the tab chosen before would stay
    // checked.
    for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setChecked(static_cast<int>(i) == tab);
}

LocalMusicNavigator* RecommendedStyleLocalMusicPage::navigator(MusicCategory category) const {
    // Translates the category into a tab index, as the two orders differ: songs stand at 1 between
    // artists and albums. The song view is not a navigator and is never returned.
    const int index = category == MusicCategory::artists ? artist : category == MusicCategory::albums ? album : genre;
    return static_cast<LocalMusicNavigator*>(views_->widget(index));
}

}  // namespace app::desktop
