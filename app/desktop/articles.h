#pragma once

// The notifications panel the bell opens over the main page's pages: the article titles of the
// selected model on the left (a list model and a delegate, with the unread dot), the chosen
// article on the right. Opening an article marks it read. A pack named in the article opens in
// the pack panel, which slides in over the whole panel and goes on BACK or on a page change.

#include <QAbstractListModel>
#include <QListView>
#include <QScrollArea>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/pack_slide.h"
#include "app/model/article_records.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "app/widgets/common_widgets.h"

class QHBoxLayout;
class QVBoxLayout;

namespace app::desktop {

// The models of an article, "|"-separated; "ZRD-QT32" follows the first "ZRD-QT52".
QStringList articleModels(const std::string& models);
// The text with the hyphens of the keyboard model names it holds ("ZRD-QT52", "ZRD-QT52-A100":
// capitals and digits joined by hyphens, with a digit) made no-break hyphens, so that no line
// breaks a name in two.
QString withModelNamesHeld(const QString& text);
// The start date as "yyyy/MM/dd" in local time; "-" when it is not an ISO-8601 date and time.
QString articleDate(const std::string& startDate);
// The addresses of a "|"-separated link text, empty entries removed.
QStringList articleLinks(const std::string& links);
// Only web addresses are opened: anything else coming from the server stays text.
bool isOpenableLink(const QString& address);
// Appends the decimal `seq` to "already_read_articles" unless it is there.
services::Task<> markArticleRead(std::int64_t seq);

// The titles of the panel, with whether each is read.
class ArticleListModel : public QAbstractListModel {
public:
    enum Role { SeqRole = Qt::UserRole + 1, UnreadRole, IconRole };

    ArticleListModel(std::vector<model::ArticleTitleData> articles, std::string language,
                     QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The list of read `seq` texts; before the first one every row counts as read (no dot).
    void setRead(std::vector<std::string> read);

private:
    std::vector<model::ArticleTitleData> articles_;
    std::string language_;
    std::optional<std::vector<std::string>> read_;
};

class ArticleRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The article rows ("articles.list") over `articles` in their order, with the unread dots of
// the stored read list; none (the server did not answer) shows the network alert's words
// ("articles.unanswered") over the empty list. A tap selects the row (it stays highlighted), logs
// "showArticle" and hands the article's `seq` on.
class ArticleListWidget : public QListView {
public:
    using OnArticle = std::function<void(std::int64_t seq)>;
    ArticleListWidget(std::optional<std::vector<model::ArticleTitleData>> articles, OnArticle onArticle,
                      QWidget* parent = nullptr);
    ~ArticleListWidget() override;

    ArticleListModel* listModel() const { return model_; }
    // The rows anew, once the server has answered (or the words, while it has not).
    void setArticles(std::optional<std::vector<model::ArticleTitleData>> articles);
    // Reads the read list again, for the dots.
    void refreshRead();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeWords();

    ArticleListModel* model_ = nullptr;
    QWidget* unanswered_ = nullptr;
    OnArticle onArticle_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One article ("articles.detailScroller"): a spinner while it loads, the network alert's words
// ("articles.unanswered") when the server was not reached, the error's text when its answer holds
// no article or cannot be read, else its date, picture, title, models, body, links and packs. Once shown it is marked
// read and `onRead` runs. A pack row that is tapped hands the pack and its items to `onPack`.
class ArticleView : public QScrollArea {
public:
    ArticleView(services::ProviderContainer& container, std::int64_t seq,
                widgets::PackCallback onPack, std::function<void()> onRead = {},
                QWidget* parent = nullptr);
    ~ArticleView() override;

    std::int64_t seq() const { return seq_; }

private:
    void showDetail(const model::ArticleDetailData& detail);
    void clearDetail();
    // Alone in the middle: a message, or the spinner while the article loads.
    void showCentred(QWidget* shown);
    void showMessage(const QString& text);
    void applyColours();

    std::int64_t seq_;
    widgets::PackCallback onPack_;
    std::function<void()> onRead_;
    QWidget* detail_ = nullptr;
    QVBoxLayout* detailLayout_ = nullptr;
    services::Subscription colourWatch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class DesktopArticlesWidget : public QWidget {
public:
    // `articles`: none while the server has not answered.
    DesktopArticlesWidget(services::ProviderContainer& container,
                          std::optional<std::vector<model::ArticleTitleData>> articles, QWidget* parent = nullptr);
    ~DesktopArticlesWidget() override;

    std::int64_t selectedArticle() const { return selectedArticle_; }
    ArticleListModel* listModel() const { return list_->listModel(); }
    ArticleListWidget* list() const { return list_; }
    // Shows the article (nothing for the one already shown) and marks it read.
    void selectArticle(std::int64_t seq);
    // A pack picked in the article: the pack panel slides in over the panel.
    void showPackDetail(const model::PackDetailMetaData& pack,
                        const std::vector<model::PackItem>& items);
    PackSlide* packSlide() const { return packSlide_; }

private:
    void applyColours();

    services::ProviderContainer& container_;
    ArticleListWidget* list_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    // An empty right half until an article is chosen.
    QWidget* view_ = nullptr;
    std::int64_t selectedArticle_ = -1;
    PackSlide* packSlide_ = nullptr;
    services::Subscription colourWatch_;
};

}  // namespace app::desktop
