/*
 * Shows the music library as lists of albums, artists, genres and songs, and lets a tapped song
 * start a recommendation run. Queries go through answerTo(), which drops an answer whose owner is
 * gone; pages that ask again also count generations, so an older answer cannot overwrite a newer
 * one. LibraryRowModel holds the rows and fetches a row's artwork when it is first painted. Inside
 * a navigator a tapped entry pushes a song page, which gets its song list through makeScreen().
 * LocalMusicPage sets the navigators beside its own song view and moves tab row and views
 * together.
 */
#include "app/compact/local_music_pages.h"

#include <QDebug>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/compact/app_bar.h"
#include "app/compact/screens.h"
#include "app/compact/side_swipe.h"
#include "app/desktop/recommend_style_page.h"
#include "app/services/keyboard_selection.h"
#include "app/services/recommend_style.h"
#include "app/compact/units.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

using services::MusicAlbum;
using services::MusicArtist;
using services::MusicGenre;
using services::Task;
using widgets::drovikColors;

namespace {

constexpr char32_t kLibrarySongGlyph = 59649;     // RecommendedStyleIcons
constexpr char32_t kLibraryChevronGlyph = 59406;  // DrovikAppIcons2

// Lengths of the list pages in design units.
constexpr double kLibraryBarHeight = 40;
constexpr double kLibraryRowHeight = 56;
constexpr double kLibraryInset = 16;
constexpr double kLibraryArtwork = 32;
constexpr double kLibraryArtworkRadius = 3;
constexpr double kLibraryTitleSize = 16;
constexpr double kLibrarySecondLineSize = 12;
constexpr double kLibraryCountSize = 12;
constexpr double kLibraryChevronSize = 20;

QColor libraryTextColor(double opacity = 1.0) {
    QColor color = drovikColors().tabLabelColor();
    color.setAlphaF(color.alphaF() * static_cast<float>(opacity));
    return color;
}

QString libraryText(const std::string& value) { return QString::fromStdString(value); }

// Rethrowing is how the exception behind the pointer can be looked at. The pointer must not be
// null; answerTo() calls this just when the query gave no value, which is after its catch has
// filled it.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Waits for the query and hands its value, or its error's text, to `owner` while it lives.
template <class T, class OnValue, class OnError>
void answerTo(QObject* owner, Task<T> query, OnValue onValue, OnError onError) {
    // The callbacks capture their owner as a plain pointer, so they may run only while this guard
    // is set. It is checked after the wait, since the owner can be deleted during it.
    QPointer<QObject> guard(owner);
    services::detach(services::launch([guard, query, onValue, onError]() -> Task<> {
        // The outcome is stored and the callbacks run outside the try block, so an exception
        // thrown by onValue is not taken for a failed query and does not call onError as well.
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value = co_await query;
        } catch (...) {
            error = std::current_exception();
        }
        if (!guard) co_return;
        if (value) {
            onValue(std::move(*value));
        } else {
            onError(errorText(error));
        }
    }));
}

// What differs between the three list pages.
struct LibraryKind {
    LocalMusicTab tab;
    // Goes into the object names and is what localMusicTabNamed() looks up, so it must differ from
    // row to row.
    const char* name;
    services::ArtworkKind artwork;
    l10n::Key plural;
    // The album page makes every row, and asks for every artwork, when its list arrives.
    bool allRowsAtOnce;
    // Where the error and the empty text stand in the list area.
    Qt::Alignment messageAlignment;
    // The song page's object name.
    const char* songPageName;
};

// Rows are found by their tab, not by position, so their order here is free. A new tab needs a
// row, or kindOf() throws for it.
constexpr LibraryKind kLibraryKinds[] = {
    {LocalMusicTab::album, "album", services::ArtworkKind::album, l10n::Key::albums, true,
     Qt::AlignCenter, "albumSongs"},
    {LocalMusicTab::artist, "artist", services::ArtworkKind::artist, l10n::Key::artists, false,
     Qt::AlignHCenter | Qt::AlignTop, "artistSongs"},
    {LocalMusicTab::genre, "genre", services::ArtworkKind::genre, l10n::Key::genres, false,
     Qt::AlignHCenter | Qt::AlignTop, "genreSongs"},
};

const LibraryKind& kindOf(LocalMusicTab tab) {
    for (const auto& kind : kLibraryKinds) {
        if (kind.tab == tab) return kind;
    }
    throw std::invalid_argument("no local music tab");
}

// The last value is the entry a tap hands on. It is the album's title, not its id, because the
// song page looks songs up by name. An album without an artist gets an empty second line.
LibraryRow libraryRow(const MusicAlbum& album, const l10n::L10n&) {
    const QString title = libraryText(album.album);
    return {album.id, title, libraryText(album.artist.value_or("")), title};
}

LibraryRow libraryRow(const MusicArtist& artist, const l10n::L10n& texts) {
    // A count the library does not know is left out with its word.
    QString line;
    // The trailing space parts the songs from the album count that may follow. With 12 tracks and
    // 2 albums the line reads 12, the word for songs, 2, the word for albums.
    if (artist.numberOfTracks) line += QString::number(*artist.numberOfTracks) + " " + texts.songs() + " ";
    if (artist.numberOfAlbums) line += QString::number(*artist.numberOfAlbums) + " " + texts.albums();
    const QString name = libraryText(artist.artist);
    return {artist.id, name, line, name};
}

LibraryRow libraryRow(const MusicGenre& genre, const l10n::L10n& texts) {
    const QString name = libraryText(genre.genre);
    return {genre.id, name, QString::number(genre.numberOfSongs) + " " + texts.songs(), name};
}

// Albums without a name get no row. The three overloads let libraryRows() ask the same question of
// whichever record type it holds.
bool isListed(const MusicAlbum& album) { return !album.album.empty(); }
bool isListed(const MusicArtist&) { return true; }
bool isListed(const MusicGenre&) { return true; }

// The thumbnail of an artwork's bytes, cropped to fill `side` pixels; null when they are not
// a picture.
QPixmap thumbnailOf(const QByteArray& bytes, int side) {
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes) || image.isNull()) return {};
    // The shorter side is scaled to `side` and the overhang is cut evenly. A 600 x 400 picture for
    // side 64 becomes 96 x 64, and the copy starts at x = (96 - 64) / 2 = 16.
    image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return QPixmap::fromImage(image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side));
}

// A dense row: the artwork (or the song icon), the title over the second line at 30 %, the
// chevron at half opacity, a divider below.
class LibraryRowDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps a reference to the model, so the model has to live as long as the list
    // paints.
    LibraryRowDelegate(LibraryRowModel& model, bool chevron, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), chevron_(chevron) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const Units units = Units::of(option.widget);
        return {option.rect.width(), units.px(kLibraryRowHeight)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Units units = Units::of(option.widget);
        const QRect row = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const double side = units.length(kLibraryArtwork);
        // QRect::center() gives a whole pixel; the added half moves to the middle of that pixel.
        const QRectF art(row.left() + units.length(kLibraryInset), row.center().y() + 0.5 - side / 2, side, side);
        // Asked for in device pixels to stay sharp on dense screens: 32 pixels at a ratio of 2 ask
        // for 64. The first paint of a row is also what starts its query; until the answer comes
        // the picture is null and the song icon is drawn.
        const QPixmap picture = model_.artwork(index.row(), qRound(side * painter->device()->devicePixelRatio()));
        if (!picture.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(art, units.radius(kLibraryArtworkRadius), units.radius(kLibraryArtworkRadius));
            painter->setClipPath(clip);
            painter->drawPixmap(art, picture, QRectF(picture.rect()));
            // The clip is for the rounded picture alone; left on, it would cut away the text and
            // the divider.
            painter->setClipping(false);
        } else {
            widgets::paintGlyph(*painter, widgets::IconFont::recommendedStyleIcons, kLibrarySongGlyph, art,
                                libraryTextColor());
        }
        // Without a chevron the box shrinks to nothing at the right inset, so the width sum below
        // serves both cases. In a row 390 wide at one pixel per unit the text starts at 16 + 32 +
        // 16 = 64; it is 354 - 8 - 64 = 282 wide with a chevron and 374 - 64 = 310 without.
        const double chevron = chevron_ ? units.length(kLibraryChevronSize) : 0;
        const QRectF chevronBox(row.right() + 1 - units.length(kLibraryInset) - chevron,
                                row.center().y() + 0.5 - chevron / 2, chevron, chevron);
        if (chevron_) {
            widgets::paintGlyph(*painter, widgets::IconFont::drovikAppIcons2, kLibraryChevronGlyph, chevronBox,
                                libraryTextColor(0.5));
        }

        const double left = art.right() + units.length(kLibraryInset);
        const double width = chevronBox.left() - units.length(chevron_ ? 8 : 0) - left;
        const QFont titleFont = widgets::appFont(widgets::FontFace::regular, units.font(kLibraryTitleSize));
        const QFont lineFont = widgets::appFont(widgets::FontFace::regular, units.font(kLibrarySecondLineSize));
        const double titleHeight = QFontMetricsF(titleFont).height();
        const double lineHeight = QFontMetricsF(lineFont).height();
        // Title and second line are centred as one block. An empty second line still takes its
        // height, so titles stand at the same level from row to row.
        const double top = row.center().y() + 0.5 - (titleHeight + lineHeight) / 2;
        painter->setFont(titleFont);
        painter->setPen(libraryTextColor());
        painter->drawText(QRectF(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(titleFont).elidedText(index.data().toString(), Qt::ElideRight, qFloor(width)));
        painter->setFont(lineFont);
        painter->setPen(libraryTextColor(0.3));
        painter->drawText(QRectF(left, top + titleHeight, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(lineFont).elidedText(index.data(LibraryRowModel::SecondLineRole).toString(),
                                                            Qt::ElideRight, qFloor(width)));
        // The divider lies in the row's own last pixel line, so the row height needs nothing added
        // for it.
        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), drovikColors().listBorderColor());
        painter->restore();
    }

private:
    LibraryRowModel& model_;
    bool chevron_;
};

// The list look the list pages and the song lists share.
void styleLibraryList(QListView* list, LibraryRowModel* model, bool chevron) {
    list->setModel(model);
    // The delegate reads artwork straight from the model by row number, so it must get the same
    // model as the list, with no proxy between them.
    list->setItemDelegate(new LibraryRowDelegate(*model, chevron, list));
    // Lets the view measure one row and use that size for the others, which holds because
    // sizeHint() does not look at the row.
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    // The view paints no background, so the colour filled by the page beneath shows through.
    list->viewport()->setAutoFillBackground(false);
    list->setStyleSheet("QListView { background: transparent; }");
}

std::vector<LibraryRow> songRows(const SongList& songs) {
    std::vector<LibraryRow> rows;
    rows.reserve(songs.size());
    for (const auto& song : songs) {
        // No entry is given, because a song is found again by its row number. No song may
        // therefore be skipped here, or a tap would pick the wrong one.
        rows.push_back({song.id, libraryText(song.title), song.artist ? libraryText(*song.artist) : QStringLiteral("Unknown Artist"),
                        {}});
    }
    return rows;
}

}  // namespace

// The error's text, or the empty text, in the list area.
class LibraryMessage : public QWidget {
public:
    LibraryMessage(const QString& name, Qt::Alignment alignment) : alignment_(alignment) { setObjectName(name); }
    void setText(QString text) {
        text_ = std::move(text);
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        QPainter painter(this);
        painter.setPen(libraryTextColor());
        painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(14)));
        const int inset = units.px(kLibraryInset);
        painter.drawText(rect().adjusted(inset, inset, -inset, -inset), static_cast<int>(alignment_) | Qt::TextWordWrap,
                         text_);
    }

private:
    Qt::Alignment alignment_;
    QString text_;
};

QString localMusicTabName(LocalMusicTab tab) { return QString::fromLatin1(kindOf(tab).name); }

// The reverse of localMusicTabName(), matching the exact lower-case name. "song" throws as well,
// since the song view has no library tab.
LocalMusicTab localMusicTabNamed(const QString& name) {
    for (const auto& kind : kLibraryKinds) {
        if (name == QLatin1String(kind.name)) return kind.tab;
    }
    throw std::invalid_argument("no local music tab named \"" + name.toStdString() + "\"");
}

// Wraps the three query types in one variant, so that callers need a single path. The library is
// held by reference while the query runs and must outlive it.
Task<LibraryRecords> queryLibraryRecords(services::MusicLibrary& library, LocalMusicTab tab) {
    switch (tab) {
    case LocalMusicTab::album: {
        auto albums = library.queryAlbums();
        co_return LibraryRecords(co_await albums);
    }
    case LocalMusicTab::artist: {
        auto artists = library.queryArtists();
        co_return LibraryRecords(co_await artists);
    }
    case LocalMusicTab::genre: {
        auto genres = library.queryGenres();
        co_return LibraryRecords(co_await genres);
    }
    }
    throw std::invalid_argument("no local music tab");
}

// The visit picks the isListed() and libraryRow() overloads by the record type. Skipped albums
// make row numbers differ from record numbers, so a row must not be used as an index into the
// records.
std::vector<LibraryRow> libraryRows(const LibraryRecords& records, const l10n::L10n& texts) {
    return std::visit(
        [&texts](const auto& all) {
            std::vector<LibraryRow> rows;
            rows.reserve(all.size());
            for (const auto& record : all) {
                if (isListed(record)) rows.push_back(libraryRow(record, texts));
            }
            return rows;
        },
        records);
}

// --- LibraryRowModel

LibraryRowModel::LibraryRowModel(services::MusicLibrary& library, services::ArtworkKind kind, QObject* parent)
    : QAbstractListModel(parent), library_(library), kind_(kind) {}

void LibraryRowModel::setRows(std::vector<LibraryRow> rows) {
    beginResetModel();
    // Artwork answers still on their way carry the old number and are dropped, as their row may
    // now be another entry or lie past the end.
    ++generation_;
    rows_ = std::move(rows);
    // States and pictures share the row index with rows_, so the three are replaced together
    // inside the reset.
    states_.assign(rows_.size(), Artwork::unasked);
    pictures_.assign(rows_.size(), QPixmap());
    endResetModel();
}

int LibraryRowModel::rowCount(const QModelIndex& parent) const {
    // A flat list: an item that is itself a valid parent has no rows below it.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LibraryRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const LibraryRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return row.title;
    if (role == SecondLineRole) return row.secondLine;
    return {};
}

// Returns what is there now, null until the query has answered, and starts that query on the first
// call. The side given then fixes the size of the stored picture; a later call with another side
// gets the same one.
QPixmap LibraryRowModel::artwork(int row, int side) const {
    if (row < 0 || row >= rowCount()) return {};
    const auto at = static_cast<std::size_t>(row);
    if (states_[at] == Artwork::unasked) request(row, side);
    return pictures_[at];
}

// Answers true for a picture and false for none. No value means that the row does not exist or its
// artwork has not been settled yet.
std::optional<bool> LibraryRowModel::artworkShown(int row) const {
    if (row < 0 || row >= rowCount()) return std::nullopt;
    const Artwork state = states_[static_cast<std::size_t>(row)];
    if (state == Artwork::shown || state == Artwork::none) return state == Artwork::shown;
    return std::nullopt;
}

// Asks for one batch, then goes back to the event loop before the next. Rows already asked for,
// here or by painting, are skipped and do not count towards the batch.
void LibraryRowModel::requestAllArtwork(int side) {
    int asked = 0;
    for (int row = 0; row < rowCount() && asked < kArtworkBatch; ++row) {
        if (states_[static_cast<std::size_t>(row)] != Artwork::unasked) continue;
        request(row, side);
        ++asked;
    }
    // A short batch means the end was reached. When the rows fill the last batch exactly, one more
    // pass finds nothing to ask and ends here.
    if (asked < kArtworkBatch) return;
    QTimer::singleShot(0, this, [this, side, generation = generation_] {
        // New rows in the meantime end this chain, so it does not go on asking for rows it was not
        // started for.
        if (generation == generation_) requestAllArtwork(side);
    });
}

void LibraryRowModel::request(int row, int side) const {
    const auto at = static_cast<std::size_t>(row);
    // Marked before the query starts, so a repaint during the wait does not ask a second time.
    states_[at] = Artwork::loading;
    // Painting reaches this through const calls, yet the answer has to be stored and signalled,
    // hence the cast.
    auto* self = const_cast<LibraryRowModel*>(this);
    const int generation = generation_;
    const auto settle = [self, generation, row](QPixmap picture) {
        if (generation != self->generation_) return;
        const auto at = static_cast<std::size_t>(row);
        // A failed query, a missing picture and bytes that do not decode all end as none. Such a
        // row keeps the icon and is not asked for again until setRows().
        self->states_[at] = picture.isNull() ? Artwork::none : Artwork::shown;
        self->pictures_[at] = std::move(picture);
        // Makes the views repaint this one row, whose paint then finds the picture.
        emit self->dataChanged(self->index(row), self->index(row), {Qt::DecorationRole});
    };
    answerTo(
        self, library_.queryArtwork(kind_, rows_[at].id),
        [settle, side](std::optional<QByteArray> jpeg) { settle(jpeg ? thumbnailOf(*jpeg, side) : QPixmap()); },
        [settle](const QString&) { settle({}); });
}

// --- LibraryBar

LibraryBar::LibraryBar(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    layOut();
}

void LibraryBar::setText(QString text) {
    text_ = std::move(text);
    update();
}

// The control is made on the first call and kept; a later call changes just what it does.
void LibraryBar::setBack(std::function<void()> onBack) {
    if (!back_) {
        back_ = new BackControl(
            "assets/images/chevron_backward.svg",
            []() -> std::optional<QColor> { return drovikColors().tabLabelColor(); }, this);
        back_->setObjectName(objectName() + ".back");
    }
    // Removes the action connected with this bar as its context. Without this a second call would
    // leave both actions running on one click.
    QObject::disconnect(back_, nullptr, this, nullptr);
    QObject::connect(back_, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    back_->show();
    layOut();
}

void LibraryBar::resizeEvent(QResizeEvent*) { layOut(); }

void LibraryBar::layOut() {
    const Units units = Units::of(this);
    const int height = units.px(kLibraryBarHeight);
    // This also runs from resizeEvent(), and setting the height can cause another resize, so it is
    // set just when it differs.
    if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
    if (back_) {
        const int side = units.px(32);
        // At one pixel per unit the 32 square sits (40 - 32) / 2 = 4 from the top, the same as
        // from the left. The second rectangle is the whole bar.
        back_->place(QRect(units.px(4), (height - side) / 2, side, side), QRect(0, 0, width(), height));
    }
}

void LibraryBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& colors = drovikColors();
    // From the top right to the right edge 70 % of the way up from the centre.
    QLinearGradient gradient(QPointF(width(), 0), QPointF(width(), height() * 0.15));
    // The share 0.15 is 0.5 - 0.7 * 0.5. Both points lie on the right edge, so the colours run
    // straight down: in a bar 40 high the change is over after 6 pixels and the end colour fills
    // the rest.
    gradient.setColorAt(0, colors.listInformationGradationTopColor());
    gradient.setColorAt(1, colors.listInformationGradationEndColor());
    painter.fillRect(rect(), gradient);
    if (text_.isEmpty()) return;
    const Units units = Units::of(this);
    painter.setPen(libraryTextColor(0.5));
    painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(kLibraryCountSize), 1.2));
    painter.drawText(rect().adjusted(0, 0, -units.px(kLibraryInset), 0), Qt::AlignRight | Qt::AlignVCenter, text_);
}

// --- LibraryListPage

LibraryListPage::LibraryListPage(LocalMusicTab tab, std::function<void(const QString&)> onEntrySelected,
                                 QWidget* parent)
    : QWidget(parent), tab_(tab), onEntrySelected_(std::move(onEntrySelected)), library_(services::musicLibrary()) {
    const LibraryKind& kind = kindOf(tab);
    const QString name = QStringLiteral("compact.localMusic.%1List").arg(QLatin1String(kind.name));
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new LibraryBar(name + ".header");
    column->addWidget(header_);

    area_ = new QStackedWidget;
    message_ = new LibraryMessage(name + ".message", kind.messageAlignment);
    // The first widget added becomes the stack's current one, so the page starts on the empty
    // message.
    area_->addWidget(message_);
    model_ = new LibraryRowModel(library_, kind.artwork, this);
    list_ = new QListView;
    list_->setObjectName(name + ".list");
    styleLibraryList(list_, model_, true);
    QObject::connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() < model_->rowCount()) {
            // Hands on the row's entry, the name the song page will search for, and not the title
            // read back from the view.
            onEntrySelected_(model_->rows()[static_cast<std::size_t>(index.row())].entry);
        }
    });
    area_->addWidget(list_);
    column->addWidget(area_, 1);
}

// No value while the query runs or the list shows. After that an empty text means nothing to list,
// and any other text is the error.
std::optional<QString> LibraryListPage::message() const {
    if (area_->currentWidget() != message_ || !listDone_) return std::nullopt;
    return message_->text();
}

// Each show asks again, so changes made to the library while the page was hidden are picked up.
void LibraryListPage::showEvent(QShowEvent*) { query(); }

void LibraryListPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The word for the count and the second lines are in the old language, so both are made
        // again from the kept count and records, without a new query.
        if (count_) header_->setText(QString::number(*count_) + " " + widgets::textsOf(this).text(kindOf(tab_).plural));
        if (records_) showRows();
    }
}

void LibraryListPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor()); }

void LibraryListPage::query() {
    // Both queries below carry this number. If the page is shown again before they answer, their
    // late results no longer match and are ignored.
    const int generation = ++generation_;
    headerDone_ = listDone_ = false;
    count_.reset();
    records_.reset();
    header_->setText({});
    message_->setText({});
    // Also outdates artwork answers still due for the old rows.
    model_->setRows({});
    area_->setCurrentWidget(message_);

    // The header and the list are two queries, answered in any order.
    const l10n::Key plural = kindOf(tab_).plural;
    answerTo(
        this, queryLibraryRecords(library_, tab_),
        [this, generation, plural](const LibraryRecords& records) {
            if (generation != generation_) return;
            headerDone_ = true;
            // Counts the rows and not the raw records, so albums left out of the list are left out
            // of the number too.
            count_ = libraryRows(records, widgets::textsOf(this)).size();
            header_->setText(QString::number(*count_) + " " + widgets::textsOf(this).text(plural));
        },
        [this, generation](const QString&) {
            if (generation != generation_) return;
            headerDone_ = true;
            // The header stays blank on failure; the error text is left to the list's own query.
            header_->setText({});
        });
    answerTo(
        this, queryLibraryRecords(library_, tab_),
        [this, generation](LibraryRecords records) {
            if (generation != generation_) return;
            listDone_ = true;
            // Kept so that a language change can build the rows again.
            records_ = std::move(records);
            showRows();
        },
        [this, generation](const QString& error) {
            if (generation != generation_) return;
            listDone_ = true;
            message_->setText(error);
            area_->setCurrentWidget(message_);
        });
}

// Needs records_ to be set; both callers see to that. Replacing the rows also forgets their
// artwork, so a language change fetches it again.
void LibraryListPage::showRows() {
    model_->setRows(libraryRows(*records_, widgets::textsOf(this)));
    // With no rows the message takes the place of the list, and its text is the empty one set by
    // query().
    area_->setCurrentWidget(model_->rowCount() == 0 ? static_cast<QWidget*>(message_) : list_);
    if (kindOf(tab_).allRowsAtOnce) {
        // The side must be worked out as in the delegate's paint, because the first request fixes
        // the size: 32 units at one pixel each and a ratio of 2 give 64.
        model_->requestAllArtwork(qRound(Units::of(this).length(kLibraryArtwork) * devicePixelRatioF()));
    }
}

// --- LibrarySongPage

LibrarySongPage::LibrarySongPage(services::ProviderContainer& container, LocalMusicTab tab, QString name,
                                 QWidget* parent)
    : QWidget(parent), container_(container), name_(std::move(name)) {
    const QString objectName = QStringLiteral("compact.localMusic.") + QLatin1String(kindOf(tab).songPageName);
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new LibraryBar(objectName + ".bar");
    bar_->setBack([this] {
        if (auto* stack = PageStack::nearest(this)) stack->pop();
    });
    column->addWidget(bar_);
    // Puts an empty list under the bar at once. The page then has its final shape while the query
    // runs, and the answer replaces that list.
    showSongs({}, false);

    auto& library = services::musicLibrary();
    // A failure is logged and nothing more: the empty list stays and loaded_ remains false.
    const auto failed = [](const QString& error) { qWarning().noquote() << "Error loading songs: " + error; };
    const std::string wanted = name_.toStdString();
    if (tab == LocalMusicTab::genre) {
        // Exact, case-sensitive: "jazz" is not "Jazz", and a song without a genre is in none.
        answerTo(
            this, library.querySongs(),
            [this, wanted](SongList all) {
                SongList kept;
                // The genre page takes the whole library and filters it here, whereas album and
                // artist leave the filtering to the library.
                for (auto& song : all) {
                    if (song.genre && *song.genre == wanted) kept.push_back(std::move(song));
                }
                showSongs(std::move(kept), true);
            },
            failed);
    } else {
        const auto filter = tab == LocalMusicTab::album ? services::SongFilter::album : services::SongFilter::artist;
        answerTo(this, library.queryAudiosFrom(filter, wanted), [this](SongList songs) { showSongs(std::move(songs), true); },
                 failed);
    }
    if (tab == LocalMusicTab::artist) qInfo().noquote() << "artist ID: " + name_;
}

void LibrarySongPage::showSongs(SongList songs, bool loaded) {
    loaded_ = loaded;
    songs_ = std::move(songs);
    // The list is made through makeScreen() with the songs as an argument, so new songs mean a new
    // list widget and not an update of the old one.
    QWidget* list = makeScreen(Screen::songList, container_, {{kSongListArg, QVariant::fromValue(songs_)}});
    if (songList_) {
        // replaceWidget() hands the old layout item to the caller, which must delete it. The old
        // list itself remains a child of the page and is deleted on its own.
        delete layout()->replaceWidget(songList_, list);
        delete songList_;
    } else {
        layout()->addWidget(list);
        // The stretch gives the list the height the fixed bar leaves over.
        static_cast<QVBoxLayout*>(layout())->setStretchFactor(list, 1);
    }
    songList_ = list;
}

void LibrarySongPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor()); }

// --- LocalMusicNavigator

LocalMusicNavigator::LocalMusicNavigator(services::ProviderContainer& container, LocalMusicTab tab, QWidget* parent)
    : PageStack(parent), container_(container), tab_(tab) {
    setObjectName("compact.localMusicNavigator");
    setProperty("tab", localMusicTabName(tab));
    auto* list = new LibraryListPage(tab, [this](const QString& name) { pushSongPage(name); });
    push(list, tab == LocalMusicTab::artist ? RouteKind::slideIn : RouteKind::plain);
}

// The list page is pushed first, in the constructor, so it is the bottom of the stack. The cast
// gives null should another kind of page stand there.
LibraryListPage* LocalMusicNavigator::listPage() const {
    const auto all = pages();
    return all.empty() ? nullptr : dynamic_cast<LibraryListPage*>(all.front());
}

// Null while the list page is on top, because the cast then fails.
LibrarySongPage* LocalMusicNavigator::songPage() const { return dynamic_cast<LibrarySongPage*>(top()); }

void LocalMusicNavigator::pushSongPage(const QString& name) {
    push(new LibrarySongPage(container_, tab_, name), RouteKind::slideIn);
}

// --- RecommendedSongList

RecommendedSongList::RecommendedSongList(services::ProviderContainer& container, SongList songs, QWidget* parent)
    : QListView(parent), container_(container) {
    setObjectName("compact.songList");
    model_ = new LibraryRowModel(services::musicLibrary(), services::ArtworkKind::song, this);
    styleLibraryList(this, model_, false);
    QObject::connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { tapSong(index.row()); });

    desktop::RecommendationUi ui = desktop::recommendationUi(this, container);
    // Offers no file: on this list a run begins with a tapped song.
    ui.pickFile = []() -> Task<std::optional<std::string>> { co_return std::nullopt; };
    ui.songEvent = "runRecommendStyleSongListSP";
    // The run can outlast the list, so the hand-over holds a guarded pointer. The container is
    // captured by reference and must outlive the run.
    QPointer<QWidget> list(this);
    ui.handOver = [list, &container] {
        if (!list) return;
        PageStack* stack = PageStack::nearest(list);
        // A page the user left while the dialog stood is gone for the hand-over, also before
        // its deletion has run: the result must not replace the page the user went back to.
        QWidget* top = stack ? stack->top() : nullptr;
        if (!top || !(top == list || top->isAncestorOf(list))) return;
        container.notifier(services::appBarVisibleProvider)->hideAppBar();
        // From the SONG view this is the local-music page; from a tab's songs, its song page.
        const services::RecommendedSongInfo& info = container.read(services::desktopRecommendedSongInfoProvider);
        ScreenArgs args{{"title", libraryText(info.title.value_or(""))}, {"displayName", libraryText(info.fileName)}};
        // The argument is left out altogether when the artist is unknown, so its absence can be
        // told from an empty name.
        if (info.artist) args.insert("artist", libraryText(*info.artist));
        // Comes last because it takes away the page that holds this list.
        stack->replaceTop(makeScreen(Screen::recommendationResult, container, args), RouteKind::slideIn);
    };
    road_ = desktop::RecommendationRoad::make(container, std::move(ui));
    setSongs(std::move(songs));
}

// songs_ and the model's rows are set together and in the same order; tapSong() relies on that to
// turn a row into a song.
void RecommendedSongList::setSongs(SongList songs) {
    songs_ = std::move(songs);
    model_->setRows(songRows(songs_));
}

void RecommendedSongList::tapSong(int row) {
    if (row < 0 || row >= static_cast<int>(songs_.size())) return;
    // The road keeps itself alive until the run ends; the list going only drops what is left.
    services::detach(road_->tapSong(songs_[static_cast<std::size_t>(row)]));
}

// --- LocalMusicPage

namespace {

constexpr char32_t kLocalMusicArtistGlyph = 0xE800;  // RecommendedStyleIcons
constexpr char32_t kLocalMusicAlbumGlyph = 0xE801;
constexpr char32_t kLocalMusicGenreGlyph = 0xE802;

struct LocalMusicPageTab {
    LocalMusicPage::Tab tab;
    const char* name;
    char32_t glyph;
    l10n::Key label;
};

// The order here is the order of the tabs and of the stacked views. It must match the numeric
// values of Tab, because indexOf() casts the enumerator to a position in this table.
constexpr LocalMusicPageTab kLocalMusicPageTabs[] = {
    {LocalMusicPage::Tab::artist, "artist", kLocalMusicArtistGlyph, l10n::Key::artist},
    {LocalMusicPage::Tab::song, "song", kLibrarySongGlyph, l10n::Key::song},
    {LocalMusicPage::Tab::album, "album", kLocalMusicAlbumGlyph, l10n::Key::album},
    {LocalMusicPage::Tab::genre, "genre", kLocalMusicGenreGlyph, l10n::Key::genre},
};

int indexOf(LocalMusicPage::Tab tab) { return static_cast<int>(tab); }

// The bar's lower rows: a divider line across, then the tab row.
class DividedRows : public QWidget {
public:
    explicit DividedRows(QWidget* row) {
        setObjectName("compact.localMusicPage.rows");
        auto* column = new QVBoxLayout(this);
        // The top margin of 1 keeps free the pixel line that paintEvent() fills.
        column->setContentsMargins(0, 1, 0, 0);
        column->setSpacing(0);
        column->addWidget(row);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(0, 0, width(), 1), drovikColors().dividerColor());
    }
};

LocalMusicPage::Tab pageTabOf(LocalMusicTab tab) {
    switch (tab) {
        case LocalMusicTab::album:
            return LocalMusicPage::Tab::album;
        case LocalMusicTab::genre:
            return LocalMusicPage::Tab::genre;
        // Artist leaves the switch and shares the return below, which also serves a value outside
        // the enumeration.
        case LocalMusicTab::artist:
            break;
    }
    return LocalMusicPage::Tab::artist;
}

}  // namespace

LocalMusicPage::LocalMusicPage(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("compact.localMusicPage");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    std::vector<IconTab> tabs;
    for (const auto& each : kLocalMusicPageTabs) {
        // The label is looked up through a function with the texts passed in, so the tab is not
        // tied to the language in force when it was made.
        tabs.push_back({"compact.localMusicPage.tab." + QLatin1String(each.name), each.glyph,
                        [label = each.label](const l10n::L10n& texts) { return texts.text(label); }});
    }
    IconTabMetrics metrics;
    metrics.height = 47;
    metrics.iconFont = widgets::IconFont::recommendedStyleIcons;
    metrics.face = widgets::FontFace::light;
    metrics.letterSpacing = 2.4;
    tabs_ = new IconTabRow("compact.localMusicPage.tabs", std::move(tabs),
                           [this](int index) { chooseTab(kLocalMusicPageTabs[index].tab); }, metrics);

    AppBarOptions options;
    options.titleText = [](const l10n::L10n& texts) { return texts.music().toUpper(); };
    options.back = AppBarBack::chevron;
    options.rows = AppBarRows::tabRow;
    options.lowerRows = new DividedRows(tabs_);
    options.demoMode = services::isDemoMode(container);
    appBar_ = CommonMobileWidgets::commonAppBar(container, std::move(options));
    column->addWidget(appBar_);

    views_ = new QStackedWidget;
    views_->setObjectName("compact.localMusicPage.views");
    auto* songView = new QWidget;
    songView->setObjectName("compact.localMusicPage.songs");
    auto* songColumn = new QVBoxLayout(songView);
    songColumn->setContentsMargins(0, 0, 0, 0);
    songColumn->setSpacing(0);
    songHeader_ = new LibraryBar("compact.localMusicPage.songs.header");
    songColumn->addWidget(songHeader_);
    songArea_ = new QStackedWidget;
    songMessage_ = new LibraryMessage("compact.localMusicPage.songs.message", Qt::AlignCenter);
    songArea_->addWidget(songMessage_);
    songList_ = new RecommendedSongList(container, {});
    songArea_->addWidget(songList_);
    songColumn->addWidget(songArea_, 1);
    // Views are added in table order, so that one index selects the tab and its view. The song
    // view is built here; the other three are navigators.
    for (const auto& each : kLocalMusicPageTabs) {
        if (each.tab == Tab::song) {
            views_->addWidget(songView);
        } else {
            views_->addWidget(makeScreen(Screen::localMusicNavigator, container, {{kLocalMusicTabArg, QLatin1String(each.name)}}));
        }
    }
    column->addWidget(views_, 1);
    new SideSwipe(views_, [this](bool towardsNext, QWidget*) {
        // Swiping does not wrap. From the first tab towards the previous one next is -1, and past
        // the last it equals the count; both leave the swipe untaken, as does a hidden bar.
        const int next = views_->currentIndex() + (towardsNext ? 1 : -1);
        if (!swipeable_ || next < 0 || next >= views_->count()) return SideSwipe::Taken::no;
        chooseTab(kLocalMusicPageTabs[next].tab);
        return SideSwipe::Taken::yes;
    });

    // The page shows again whenever one of these changes: the SONG view queries afresh.
    watches_.push_back(container.listen(services::selectedInstrumentProvider, [this](const auto&) {
        appBar_->setDemoMode(services::isDemoMode(container_));
        querySongs();
    }));
    watches_.push_back(container.listen(services::appBarVisibleProvider, [this](bool visible) {
        followBarFlag(visible);
        querySongs();
    }));
    // Takes over the flag's present value; the listener above handles the later changes.
    followBarFlag(container.read(services::appBarVisibleProvider));
}

// The observer was given a plain pointer to this page, so it must let go of it before the page
// ends.
LocalMusicPage::~LocalMusicPage() { routeObserver().unsubscribe(this); }

void LocalMusicPage::chooseTab(Tab tab) {
    tabs_->setCurrent(indexOf(tab));
    views_->setCurrentIndex(indexOf(tab));
}

void LocalMusicPage::chooseTab(LocalMusicTab tab) { chooseTab(pageTabOf(tab)); }

LocalMusicPage::Tab LocalMusicPage::currentTab() const { return kLocalMusicPageTabs[views_->currentIndex()].tab; }

LocalMusicNavigator* LocalMusicPage::navigator(LocalMusicTab tab) const {
    // The cast relies on each library tab's view being the navigator screen. The plain song view
    // cannot be asked for, as LocalMusicTab has no value for it.
    return static_cast<LocalMusicNavigator*>(views_->widget(indexOf(pageTabOf(tab))));
}

// No value while a query runs, while the list shows, or when the message is empty.
std::optional<QString> LocalMusicPage::songMessage() const {
    if (!songsSettled_ || songArea_->currentWidget() != songMessage_ || songMessage_->text().isEmpty()) return std::nullopt;
    return songMessage_->text();
}

// Leaves the old songs on view until the answer comes. Showing the page and a provider change can
// start several queries in a row; only the newest one's answer is used.
void LocalMusicPage::querySongs() {
    const int generation = ++generation_;
    songsSettled_ = false;
    answerTo(
        this, services::musicLibrary().querySongs(),
        [this, generation](SongList songs) {
            if (generation != generation_) return;
            songsSettled_ = true;
            songHeader_->setText(QString::number(songs.size()) + " " + widgets::textsOf(this).songs());
            songMessage_->setText({});
            // Brings the list back after an earlier error; an empty library shows an empty list
            // and a count of 0.
            songArea_->setCurrentWidget(songList_);
            songList_->setSongs(std::move(songs));
        },
        [this, generation](const QString& error) {
            if (generation != generation_) return;
            songsSettled_ = true;
            songHeader_->setText({});
            songMessage_->setText(error);
            songArea_->setCurrentWidget(songMessage_);
        });
}

void LocalMusicPage::didPush() { showAppBarLater(); }
void LocalMusicPage::didPopNext() { showAppBarLater(); }

void LocalMusicPage::showAppBarLater() {
    // Waits for the next turn of the event loop, so the flag's listeners do not run inside the
    // route change. With the page as context, the call is dropped if the page goes first.
    QTimer::singleShot(0, this, [this] { container_.notifier(services::appBarVisibleProvider)->showAppBar(); });
}

// The tabs sit inside the bar, so swiping between them stops while the bar is hidden.
void LocalMusicPage::followBarFlag(bool visible) {
    appBar_->setVisible(visible);
    swipeable_ = visible;
}

void LocalMusicPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Done on show, because a page under construction has no stack around it yet. The flag keeps
    // later shows from subscribing again.
    if (!subscribed_ && PageStack::nearest(this)) {
        subscribed_ = true;
        routeObserver().subscribe(this, this);
    }
    querySongs();
}

void LocalMusicPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The row's own height in the window's units, not a share of the page.
    tabs_->layOut();
}

void LocalMusicPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor()); }

}  // namespace app::compact
