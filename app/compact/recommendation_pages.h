#pragma once

// The compact style recommendation's first and last pages: the start page, whose MUSIC tile opens
// the local-music page, and the result page that takes the place of the song list's page once a
// run has ended. The run itself is the desktop's road, driven by the song lists
// (local_music_pages.h).

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/compact/screens.h"
#include "app/services/state.h"
#include "app/widgets/popups.h"

namespace app::compact {

class CompactAppBar;

// RecommendedStylePage ("compact.recommendationStart", `Screen::recommendationStart`): the app
// bar (RECOMMENDED STYLE, the back chevron, the keyboard button) over SELECT MUSIC
// (".prompt") and the MUSIC tile (".music"), which pushes `Screen::localMusicPage` on the
// nearest stack.
class RecommendationStartPage : public QWidget {
public:
    explicit RecommendationStartPage(services::ProviderContainer& container, QWidget* parent = nullptr);

    CompactAppBar* appBar() const { return appBar_; }
    QAbstractButton* musicTile() const { return music_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layOut();

    services::ProviderContainer& container_;
    CompactAppBar* appBar_;
    QWidget* prompt_;
    QAbstractButton* music_;
    std::vector<services::Subscription> watches_;
};

// The result page's song: its title (maybe empty), artist and display name, as the opener
// gives them in its arguments "title", "artist" (absent for none) and "displayName".
struct ResultSong {
    QString title;
    std::optional<QString> artist;
    QString displayName;
};
ResultSong resultSongOf(const ScreenArgs& args);

// RecommendedStyleResultPage ("compact.recommendationResult", `Screen::recommendationResult`):
// the app bar with the song line (".song", `services::songLabel`) and the STYLE tab, the count
// line (".count": "N STYLES") and `makeScreen(Screen::styleResultList)` of the recommended
// styles (".list" holds it), made again when they change; the network alert's words
// (".unanswered") in their place while the style catalogue was not answered. Back stops the
// preview, pops the nearest stack and shows the local-music page's app bar again.
class RecommendationResultPage : public QWidget {
public:
    RecommendationResultPage(services::ProviderContainer& container, ResultSong song, QWidget* parent = nullptr);

    QString songText() const;
    QString countText() const;
    // The reason of a recommendation without styles (".message"), over the empty list.
    widgets::ParagraphText* message() const { return message_; }
    QWidget* styleList() const { return list_; }
    CompactAppBar* appBar() const { return appBar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showStyles();

    services::ProviderContainer& container_;
    CompactAppBar* appBar_;
    class ResultSongLine* songLine_;
    class ResultCountLine* count_;
    widgets::ParagraphText* message_ = nullptr;
    QWidget* messageBox_ = nullptr;
    QWidget* unanswered_ = nullptr;  // the network alert's words, in the list's place
    bool away_ = false;              // the words shown
    QWidget* list_ = nullptr;
    std::vector<services::Subscription> watches_;
};

}  // namespace app::compact
