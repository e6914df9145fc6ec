#pragma once

// The compact notifications pages: the article titles the home page has loaded for the selected
// model, under the common app bar; a row slides its article in on the same stack, and a pack
// the article names opens in a bottom sheet over the whole window whose first page is the pack's
// detail page. Its close control stops the preview and closes the sheet; a tap outside closes
// the sheet alone.

#include <QWidget>
#include <functional>
#include <vector>

#include "app/model/article_records.h"
#include "app/model/pack_records.h"
#include "app/services/state.h"
#include "app/widgets/dialog_layer.h"

class QVBoxLayout;

namespace app::desktop {
class ArticleListWidget;
}

namespace app::compact {

// The pack sheet ("compact.packSheet") over the window of `context`.
widgets::DialogHandle showPackSheet(QWidget* context, services::ProviderContainer& container,
                                    const model::PackDetailMetaData& pack,
                                    const std::vector<model::PackItem>& items);

// "compact.notifications": the app bar (the DEMO strip while no keyboard is selected, followed
// as the selection changes) over the rows ("articles.list"). The list keeps its highlighted row
// under the article page.
class NotificationsPage : public QWidget {
public:
    NotificationsPage(services::ProviderContainer& container,
                      std::optional<std::vector<model::ArticleTitleData>> articles, QWidget* parent = nullptr);

    desktop::ArticleListWidget* list() const { return list_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeAppBar();
    void openArticle(std::int64_t seq);

    services::ProviderContainer& container_;
    QVBoxLayout* column_ = nullptr;
    QWidget* appBar_ = nullptr;
    desktop::ArticleListWidget* list_ = nullptr;
    QString title_;
    services::Subscription selectionWatch_;
};

// "compact.article": the app bar as the list page showed it when the row was tapped, over the
// article ("articles.detailScroller").
class ArticlePage : public QWidget {
public:
    ArticlePage(services::ProviderContainer& container, std::int64_t seq, const QString& title,
                bool demoMode, std::function<void()> onRead, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace app::compact
