#pragma once

// The compact local-music library: the album, artist and genre list pages, the song page of a
// chosen entry and the navigator of each tab, a PageStack of its own whose first page is the
// list page. Every page queries the process's music library itself, on the library's worker,
// and drops an answer that comes after the page has gone or after a newer query of its own.

#include <QAbstractListModel>
#include <QListView>
#include <QPixmap>
#include <QStackedWidget>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "app/compact/app_bar.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/page_stack.h"
#include "app/desktop/recommend_style_page_model.h"
#include "app/l10n/l10n.h"
#include "app/services/music_library.h"
#include "app/services/state.h"

namespace app::compact {

using SongList = std::vector<services::MusicSong>;

// The three tabs with a navigator; "album", "artist", "genre" in object names and in the
// navigator's screen argument `kLocalMusicTabArg`.
enum class LocalMusicTab { album, artist, genre };
QString localMusicTabName(LocalMusicTab tab);
// The tab of that name; std::invalid_argument for another name.
LocalMusicTab localMusicTabNamed(const QString& name);

inline constexpr char kLocalMusicTabArg[] = "tab";
// The songs handed to Screen::songList, a SongList.
inline constexpr char kSongListArg[] = "songs";

// One row of a list page.
struct LibraryRow {
    std::int64_t id = 0;
    QString title;
    QString secondLine;
    QString entry;  // what a tap hands on
    bool operator==(const LibraryRow&) const = default;
};

// A list query's records of one kind.
using LibraryRecords = std::variant<std::vector<services::MusicAlbum>,
                                    std::vector<services::MusicArtist>,
                                    std::vector<services::MusicGenre>>;
services::Task<LibraryRecords> queryLibraryRecords(services::MusicLibrary& library, LocalMusicTab tab);
// The rows the records make, in their order: albums without a title are left out.
std::vector<LibraryRow> libraryRows(const LibraryRecords& records, const l10n::L10n& texts);

// The rows of a list page, with each row's artwork, asked for the first time the delegate
// paints the row (or, on the album page, for every row as the rows arrive).
class LibraryRowModel : public QAbstractListModel {
public:
    enum Role { SecondLineRole = Qt::UserRole + 1 };

    LibraryRowModel(services::MusicLibrary& library, services::ArtworkKind kind, QObject* parent = nullptr);
    void setRows(std::vector<LibraryRow> rows);
    const std::vector<LibraryRow>& rows() const { return rows_; }
    // The row's thumbnail, `side` pixels square; null while it loads or where there is none.
    // The first call for a row starts its artwork query.
    QPixmap artwork(int row, int side) const;
    // Whether the row's artwork came back as a picture; none before it has come back.
    std::optional<bool> artworkShown(int row) const;
    // Asks for every row's artwork, a batch each event-loop turn so that no turn holds the
    // UI thread for long; a new list ends the batches of the old one.
    void requestAllArtwork(int side);
    static constexpr int kArtworkBatch = 100;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    enum class Artwork { unasked, loading, shown, none };
    void request(int row, int side) const;

    services::MusicLibrary& library_;
    services::ArtworkKind kind_;
    std::vector<LibraryRow> rows_;
    mutable std::vector<Artwork> states_;
    mutable std::vector<QPixmap> pictures_;
    int generation_ = 0;
};

// The header bar of a list page and the bar of a song page: the information gradient, 40 units
// high; the count text at the right at half opacity, or the back chevron at the left.
class LibraryBar : public QWidget {
public:
    explicit LibraryBar(const QString& name, QWidget* parent = nullptr);
    // "" for none.
    void setText(QString text);
    const QString& text() const { return text_; }
    // Shows the back chevron ("<name>.back").
    void setBack(std::function<void()> onBack);
    QAbstractButton* backButton() const { return back_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    QString text_;
    BackControl* back_ = nullptr;
};

// RecommendedStyleLocalMusicAlbumPage and its artist and genre twins ("compact.localMusic.
// <tab>List"): the header (".header") and the list area, either the list (".list") or the text
// in its place (".message": the error, or an empty text). The header and the list follow two
// queries of their own, started each time the page shows.
class LibraryListPage : public QWidget {
public:
    LibraryListPage(LocalMusicTab tab, std::function<void(const QString&)> onEntrySelected,
                    QWidget* parent = nullptr);

    LocalMusicTab tab() const { return tab_; }
    LibraryBar* header() const { return header_; }
    QListView* list() const { return list_; }
    LibraryRowModel& rowModel() const { return *model_; }
    // The text shown in place of the list; none while the list shows (or is waited for).
    std::optional<QString> message() const;
    // Whether both queries of the last build have answered.
    bool settled() const { return headerDone_ && listDone_; }
    void query();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showRows();

    LocalMusicTab tab_;
    std::function<void(const QString&)> onEntrySelected_;
    services::MusicLibrary& library_;
    LibraryBar* header_;
    QStackedWidget* area_;
    class LibraryMessage* message_;
    QListView* list_;
    LibraryRowModel* model_;
    // The answers, kept to be made again in another language.
    std::optional<std::size_t> count_;
    std::optional<LibraryRecords> records_;
    bool headerDone_ = false;
    bool listDone_ = false;
    int generation_ = 0;
};

// AlbumDetailPage and its artist and genre twins ("compact.localMusic.<tab>Songs"): the bar
// (".bar") with the back chevron (".bar.back"), which pops the nearest stack, over the song list
// `makeScreen(Screen::songList, {{kSongListArg, songs}})`. The songs are queried once, when
// the page is made; until they come the list is given none.
class LibrarySongPage : public QWidget {
public:
    LibrarySongPage(services::ProviderContainer& container, LocalMusicTab tab, QString name,
                    QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    const SongList& songs() const { return songs_; }
    bool loaded() const { return loaded_; }
    LibraryBar* bar() const { return bar_; }
    QWidget* songList() const { return songList_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showSongs(SongList songs, bool loaded);

    services::ProviderContainer& container_;
    QString name_;
    LibraryBar* bar_;
    QWidget* songList_ = nullptr;
    SongList songs_;
    bool loaded_ = false;
};

// AlbumPageNavigator and its twins ("compact.localMusicNavigator", property "tab"): a nested
// stack whose first page is the tab's list page (the artist's slides in); a chosen entry pushes
// its song page on the same stack.
class LocalMusicNavigator : public PageStack {
public:
    LocalMusicNavigator(services::ProviderContainer& container, LocalMusicTab tab,
                        QWidget* parent = nullptr);

    LocalMusicTab tab() const { return tab_; }
    LibraryListPage* listPage() const;
    // The song page on top, if any.
    LibrarySongPage* songPage() const;
    void pushSongPage(const QString& name);

private:
    services::ProviderContainer& container_;
    LocalMusicTab tab_;
};

// RecommendedStyleSongList ("compact.songList", `Screen::songList`): one dense row per song, in
// the given order (the artwork or the song icon, the title, the artist or "Unknown Artist" at
// 30 %). A tap runs the desktop's recommendation road with the compact hand-over: the app bar
// hidden and the page holding the list replaced by the result page on its nearest stack.
class RecommendedSongList : public QListView {
public:
    RecommendedSongList(services::ProviderContainer& container, SongList songs, QWidget* parent = nullptr);

    const SongList& songs() const { return songs_; }
    // Other songs in the same rows model; a run under way goes on.
    void setSongs(SongList songs);
    LibraryRowModel& rowModel() const { return *model_; }
    desktop::RecommendationRoad& road() const { return *road_; }
    void tapSong(int row);

private:
    services::ProviderContainer& container_;
    SongList songs_;
    LibraryRowModel* model_;
    std::shared_ptr<desktop::RecommendationRoad> road_;
};

// RecommendedStyleLocalMusic ("compact.localMusicPage", `Screen::localMusicPage`): the app bar
// (".appBar": MUSIC, the back chevron, the keyboard button and the tab row ".tabs" of
// ".tab.artist", ".tab.song", ".tab.album", ".tab.genre") over the four views (".views"): the
// three navigators and the SONG view (".songs": the count ".songs.header", the song list or
// the failure's text ".songs.message"). The bar and the sideways swipe follow the app-wide
// `appBarVisibleProvider`, which the page sets shown when it first shows in its route and when a
// page above it closes.
class LocalMusicPage : public QWidget, public RouteAware {
public:
    enum class Tab { artist, song, album, genre };

    explicit LocalMusicPage(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~LocalMusicPage() override;

    void chooseTab(Tab tab);
    void chooseTab(LocalMusicTab tab);
    Tab currentTab() const;
    LocalMusicNavigator* navigator(LocalMusicTab tab) const;
    QWidget* appBar() const { return appBar_; }
    LibraryBar* songHeader() const { return songHeader_; }
    RecommendedSongList* songList() const { return songList_; }
    // The SONG view's failure text; none while it shows the list (or waits).
    std::optional<QString> songMessage() const;
    // Whether the SONG view's last query has answered.
    bool songsSettled() const { return songsSettled_; }
    // Queries the SONG view's songs again.
    void querySongs();

    void didPush() override;
    void didPopNext() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showAppBarLater();
    void followBarFlag(bool visible);

    services::ProviderContainer& container_;
    CompactAppBar* appBar_;
    IconTabRow* tabs_;
    QStackedWidget* views_;
    LibraryBar* songHeader_;
    QStackedWidget* songArea_;
    class LibraryMessage* songMessage_;
    RecommendedSongList* songList_;
    bool songsSettled_ = false;
    bool subscribed_ = false;
    bool swipeable_ = true;
    int generation_ = 0;
    std::vector<services::Subscription> watches_;
};

}  // namespace app::compact

Q_DECLARE_METATYPE(app::compact::SongList)
