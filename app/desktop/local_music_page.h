#pragma once

// The local music pages: the recommendation's song source from the music library. The page has
// four tabs (ARTIST, SONG, ALBUM, GENRE); ARTIST, ALBUM and GENRE each hold a small stack of a
// list page and the detail page of the chosen name, and every list of songs runs the
// recommendation road on the song tapped. Rows are painted by a delegate over a list model;
// artwork is asked for when a row first paints.

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QListView>
#include <QPixmap>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/recommend_style_page_model.h"
#include "app/services/music_library.h"
#include "app/services/state.h"

namespace app::desktop {

class RecommendInformationBar;

// One row of a music list.
struct MusicRow {
    services::ArtworkKind kind = services::ArtworkKind::song;
    std::int64_t id = 0;
    QString title;
    QString subtitle;
    bool chevron = false;
};

// The rows of the list pages and of the song lists.
MusicRow artistRow(const services::MusicArtist& artist);
MusicRow albumRow(const services::MusicAlbum& album);
MusicRow genreRow(const services::MusicGenre& genre);
MusicRow songRow(const services::MusicSong& song);

class MusicRowModel : public QAbstractListModel {
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, ChevronRole };

    MusicRowModel(services::MusicLibrary& library, QObject* parent = nullptr);
    void setRows(std::vector<MusicRow> rows);
    const std::vector<MusicRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DecorationRole: the artwork once loaded (asked for on the first read), else nothing.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void requestArtwork(int row) const;

    services::MusicLibrary& library_;
    std::vector<MusicRow> rows_;
    mutable std::map<std::pair<int, std::int64_t>, std::optional<QPixmap>> artwork_;
};

// A dense row: the artwork (or the music note) 32 x 32 with corners of 3, the title (16, one
// line), the subtitle at 30 % (10), the chevron at 50 % when asked, a divider below.
class MusicRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kRowHeight = 56;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class MusicListView : public QListView {
public:
    MusicListView(services::MusicLibrary& library, std::function<void(int row)> onTap, QWidget* parent = nullptr);
    MusicRowModel& rowModel() { return *model_; }
    // What a tap on the row does.
    virtual void tapRow(int row) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MusicRowModel* model_;
    std::function<void(int)> onTap_;
};

// TabletRecommendedStyleSongList: the songs in the given order; a tap runs the recommendation.
class RecommendedStyleSongList : public MusicListView {
public:
    RecommendedStyleSongList(services::ProviderContainer& container, services::MusicLibrary& library,
                             std::vector<services::MusicSong> songs, QWidget* parent = nullptr);
    RecommendationRoad& road() { return *road_; }
    const std::vector<services::MusicSong>& songs() const { return songs_; }
    void tapRow(int row) const override;

private:
    std::vector<services::MusicSong> songs_;
    std::shared_ptr<RecommendationRoad> road_;
};

enum class MusicCategory { artists, albums, genres };

// A list page of a category: the information bar with its own count query and the list; both
// queried again each time the page shows. A tap calls `onTap` with the row's name.
class LocalMusicListPage : public QWidget {
public:
    LocalMusicListPage(MusicCategory category, services::MusicLibrary& library,
                       std::function<void(const std::string& name)> onTap, QWidget* parent = nullptr);
    RecommendInformationBar* information() const { return information_; }
    MusicListView* list() const { return list_; }
    // The text shown in place of the list ("" when the list shows).
    QString message() const;
    void query();

protected:
    void showEvent(QShowEvent* event) override;

private:
    MusicCategory category_;
    services::MusicLibrary& library_;
    RecommendInformationBar* information_;
    QStackedWidget* area_;
    class MessageText* message_;
    MusicListView* list_;
    std::vector<std::string> names_;
    int generation_ = 0;
};

// The songs of one artist, album or genre, loaded once when the page is made.
class LocalMusicDetailPage : public QWidget {
public:
    LocalMusicDetailPage(MusicCategory category, std::string name, services::ProviderContainer& container,
                         services::MusicLibrary& library, std::function<void()> onBack, QWidget* parent = nullptr);
    const std::string& name() const { return name_; }
    // The song list once the songs are loaded (also an empty one on the genre page); else nullptr.
    RecommendedStyleSongList* songList() const { return songList_; }
    bool loading() const { return loading_; }

private:
    void loaded(std::vector<services::MusicSong> songs);

    MusicCategory category_;
    std::string name_;
    services::ProviderContainer& container_;
    services::MusicLibrary& library_;
    QWidget* body_;
    RecommendedStyleSongList* songList_ = nullptr;
    bool loading_ = true;
};

// The stack of a category's tab: the list page, and the detail page pushed over it.
class LocalMusicNavigator : public QStackedWidget {
public:
    LocalMusicNavigator(MusicCategory category, services::ProviderContainer& container,
                        services::MusicLibrary& library, QWidget* parent = nullptr);
    LocalMusicListPage* listPage() const { return listPage_; }
    LocalMusicDetailPage* detailPage() const;
    void pushDetailPage(const std::string& name);
    void popDetailPage();

private:
    MusicCategory category_;
    services::ProviderContainer& container_;
    services::MusicLibrary& library_;
    LocalMusicListPage* listPage_;
};

// The SONG tab: the information bar and, once the library may be read, all songs.
class LocalMusicSongView : public QWidget {
public:
    LocalMusicSongView(services::ProviderContainer& container, services::MusicLibrary& library,
                       QWidget* parent = nullptr);
    void setPermitted(bool permitted);
    RecommendInformationBar* information() const { return information_; }
    RecommendedStyleSongList* songList() const { return songList_; }
    QString message() const;
    void query();

protected:
    void showEvent(QShowEvent* event) override;

private:
    services::ProviderContainer& container_;
    services::MusicLibrary& library_;
    bool permitted_ = false;
    RecommendInformationBar* information_;
    QStackedWidget* area_;
    class MessageText* message_;
    RecommendedStyleSongList* songList_ = nullptr;
    int generation_ = 0;
};

// TabletRecommendedStyleLocalMusic.
class RecommendedStyleLocalMusicPage : public QWidget {
public:
    enum Tab { artist, song, album, genre };

    RecommendedStyleLocalMusicPage(services::ProviderContainer& container,
                                   services::MusicLibrary* library = nullptr, QWidget* parent = nullptr);

    bool permitted() const { return permitted_; }
    int currentTab() const { return views_->currentIndex(); }
    void chooseTab(int tab);
    LocalMusicNavigator* navigator(MusicCategory category) const;
    LocalMusicSongView* songView() const { return songView_; }

private:
    services::MusicLibrary& library_;
    bool permitted_ = false;
    QStackedWidget* views_;
    std::vector<QAbstractButton*> tabs_;
    LocalMusicSongView* songView_;
};

}  // namespace app::desktop
