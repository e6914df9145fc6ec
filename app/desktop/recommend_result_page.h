#pragma once

// The result page of a recommendation: the header with the analysed song's label, the
// recommended styles (the style list with previews over harmletedListProvider, with their
// count; the network alert's words in their place while the style catalogue was not answered)
// and the information card of the selected style while the detail flag is set. It keeps
// no data of its own and rebuilds what changed when its providers publish.

#include <QPointer>
#include <QWidget>
#include <string>

#include "app/services/root_services.h"
#include "app/services/state.h"
#include "app/widgets/content_card.h"
#include "app/widgets/popups.h"

namespace app::desktop {

class ContentListView;
class RecommendInformationBar;

class DesktopRecommendedStyleResultPage : public QWidget {
public:
    explicit DesktopRecommendedStyleResultPage(services::ProviderContainer& container, QWidget* parent = nullptr);

    ContentListView* list() const { return list_; }
    QString songLabelText() const;
    QString countText() const;
    // The reason of a recommendation without styles ("recommendedStyleResult.message"), shown
    // above the empty list; hidden after one with styles.
    widgets::ParagraphText* message() const { return message_; }
    // The information card shown now, nullptr while the flag is clear.
    widgets::ContentCard* card() const { return card_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The panes' frames are made for a height and the information pane's title (the shown card's
    // style name): they are made again when either changes.
    void buildPanes(int height, const QString& infoTitle);
    int infoWidth() const;
    void refreshList();
    void refreshCard();

    services::ProviderContainer& container_;
    class SongBox* songBox_ = nullptr;
    RecommendInformationBar* count_ = nullptr;
    ContentListView* list_ = nullptr;
    widgets::ParagraphText* message_ = nullptr;
    QWidget* messageBox_ = nullptr;
    QWidget* unanswered_ = nullptr;  // the network alert's words, in the list's place
    bool away_ = false;              // the words shown
    QWidget* stylesBody_ = nullptr;
    QWidget* infoBody_ = nullptr;
    class QHBoxLayout* row_ = nullptr;
    QPointer<QWidget> stylesPane_;
    QPointer<QWidget> infoPane_;
    int paneHeight_ = -1;
    QString infoTitle_;
    QPointer<widgets::ContentCard> card_;
    std::string cardId_;
    services::Subscriptions watches_;
};

}  // namespace app::desktop
