#include "app/desktop/articles.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/services/analytics.h"
#include "app/services/contents_searcher.h"
#include "app/services/preferences.h"
#include "app/services/preview_player.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using widgets::drovikColors;

namespace {

constexpr QRgb kUnreadColor = 0xFF00A3FF;
constexpr char32_t kChevronGlyph = 59406;  // DrovikAppIcons2
constexpr int kRowHeight = 45;

std::string languageOf(const QWidget* widget) {
    return widget->locale().name().section('_', 0, 0).toStdString();
}

std::string readListKey() { return std::string(services::preference_keys::alreadyReadArticles); }

QLabel* textLabel(const QString& text, double size, double spacing, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setFont(widgets::appFont(widgets::FontFace::regular, size, spacing));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, drovikColors().textColor());
    label->setPalette(palette);
    return label;
}

}  // namespace

QStringList articleModels(const std::string& models) {
    QStringList entries = QString::fromStdString(models).split('|');
    const auto at = entries.indexOf(QStringLiteral("ZRD-QT52"));
    if (at >= 0) entries.insert(at + 1, QStringLiteral("ZRD-QT32"));
    return entries;
}

QString articleDate(const std::string& startDate) {
    const QDateTime when = QDateTime::fromString(QString::fromStdString(startDate), Qt::ISODate);
    if (!when.isValid()) return QStringLiteral("-");
    return when.toLocalTime().toString(QStringLiteral("yyyy/MM/dd"));
}

QStringList articleLinks(const std::string& links) {
    return QString::fromStdString(links).split('|', Qt::SkipEmptyParts);
}

bool isOpenableLink(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

services::Task<> markArticleRead(std::int64_t seq) {
    auto reading = services::getStringList(readListKey());
    services::StringList read = co_await reading;
    const std::string text = std::to_string(seq);
    if (std::find(read.begin(), read.end(), text) != read.end()) co_return;
    read.push_back(text);
    auto saving = services::saveStringList(readListKey(), std::move(read));
    co_await saving;
}

// ---- list

ArticleListModel::ArticleListModel(std::vector<model::ArticleTitleData> articles,
                                   std::string language, QObject* parent)
    : QAbstractListModel(parent), articles_(std::move(articles)), language_(std::move(language)) {}

int ArticleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(articles_.size());
}

QVariant ArticleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& article = articles_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(article.title(language_));
        case SeqRole:
            return QVariant::fromValue<qlonglong>(article.seq);
        case UnreadRole:
            return read_ && std::find(read_->begin(), read_->end(), std::to_string(article.seq)) ==
                                read_->end();
        case IconRole:
            return QString::fromUtf8(article.icon().data(),
                                     static_cast<int>(article.icon().size()));
        default:
            return {};
    }
}

void ArticleListModel::setRead(std::vector<std::string> read) {
    read_ = std::move(read);
    if (!articles_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {UnreadRole});
}

void ArticleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto& colours = drovikColors();
    painter->save();
    const QRect row = option.rect;
    if (option.state & QStyle::State_Selected) painter->fillRect(row, colours.listSelectedColor());
    if (index.data(ArticleListModel::UnreadRole).toBool()) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(kUnreadColor));
        painter->drawEllipse(QPointF(row.left() + 10 + 11, row.center().y() + 0.5), 4, 4);
    }
    const QRectF icon(row.left() + 10 + 15 + 5, row.center().y() - 10, 20, 20);
    widgets::paintAsset(*painter, index.data(ArticleListModel::IconRole).toString().toStdString(),
                        icon, colours.tabLabelColor());
    const QRect chevron(row.right() - 10 - 10, row.center().y() - 5, 10, 10);
    widgets::paintGlyph(*painter, widgets::IconFont::drovikAppIcons2, kChevronGlyph, chevron,
                        colours.tabLabelColor());
    painter->setFont(widgets::appFont(widgets::FontFace::light, 16, 2.4));
    painter->setPen(colours.tabLabelColor());
    const QRect text(static_cast<int>(icon.right()) + 10, row.top(),
                     chevron.left() - static_cast<int>(icon.right()) - 20, row.height());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight,
                                                        text.width()));
    painter->setPen(colours.listBorderColor());
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    painter->restore();
}

QSize ArticleRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

// ---- panel

DesktopArticlesWidget::DesktopArticlesWidget(services::ProviderContainer& container,
                                             std::vector<model::ArticleTitleData> articles,
                                             QWidget* parent)
    : QWidget(parent), container_(container), articles_(std::move(articles)) {
    setObjectName(QStringLiteral("desktopArticles"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, drovikColors().mainBackgroundColor());
    background.setColor(QPalette::Base, drovikColors().mainBackgroundColor());
    setPalette(background);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    model_ = new ArticleListModel(articles_, languageOf(this), this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("articles.list"));
    list_->setModel(model_);
    list_->setItemDelegate(new ArticleRowDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setPalette(background);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        services::analytics().log("showArticle",
                                  {{"articleName", index.data().toString().toStdString()}});
        selectArticle(index.data(ArticleListModel::SeqRole).toLongLong());
    });
    row->addWidget(list_, 1);
    auto* divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, drovikColors().listBorderColor());
    divider->setPalette(line);
    row->addWidget(divider);

    auto* scroller = new QScrollArea;
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setObjectName(QStringLiteral("articles.detailScroller"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setPalette(background);
    detail_ = new QWidget;
    detail_->setAutoFillBackground(true);
    detail_->setObjectName(QStringLiteral("articles.detail"));
    detailLayout_ = new QVBoxLayout(detail_);
    detailLayout_->setContentsMargins(20, 10, 20, 80);
    detailLayout_->setSpacing(10);
    detailLayout_->addStretch();
    scroller->setWidget(detail_);
    row->addWidget(scroller, 1);
    refreshRead();
    colourWatch_ = container_.watch(widgets::colorModeNotifierProvider,
                                    [this](const auto&) { applyColours(); });
}

void DesktopArticlesWidget::applyColours() {
    const auto& colours = drovikColors();
    QPalette background = palette();
    background.setColor(QPalette::Window, colours.mainBackgroundColor());
    background.setColor(QPalette::Base, colours.mainBackgroundColor());
    for (QWidget* widget : std::initializer_list<QWidget*>{this, list_, detail_}) {
        widget->setPalette(background);
    }
    for (QLabel* label : findChildren<QLabel*>()) {
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, colours.textColor());
        label->setPalette(text);
    }
    update();
}

DesktopArticlesWidget::~DesktopArticlesWidget() { *alive_ = false; }

void DesktopArticlesWidget::refreshRead() {
    services::detach(services::launch([alive = alive_, this]() -> services::Task<> {
        auto reading = services::getStringList(readListKey());
        services::StringList read;
        try {
            read = co_await reading;
        } catch (const std::exception&) {
            // An unreadable list counts as nothing read.
        }
        if (*alive) model_->setRead(std::move(read));
    }));
}

void DesktopArticlesWidget::selectArticle(std::int64_t seq) {
    if (seq == selectedArticle_) return;
    selectedArticle_ = seq;
    showMessage(QString());
    services::detach(services::launch([alive = alive_, this, seq]() -> services::Task<> {
        const services::ContentsSearcher searcher;
        auto fetching = searcher.fetchArticleDetail(std::to_string(seq));
        const auto response = co_await fetching;
        if (!*alive || selectedArticle_ != seq) co_return;
        if (!response || response->results.empty()) {
            showMessage(QStringLiteral("Exception: Data could not be retrieved."));
            co_return;
        }
        showDetail(response->results.front());
        auto marking = markArticleRead(seq);
        try {
            co_await marking;
        } catch (const std::exception&) {
            // The article stays unread; nothing else depends on it.
        }
        if (*alive) refreshRead();
    }));
}

void DesktopArticlesWidget::showMessage(const QString& text) {
    while (QLayoutItem* item = detailLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!text.isEmpty()) {
        auto* message = textLabel(text, 16, 0, QStringLiteral("articles.message"));
        message->setAlignment(Qt::AlignCenter);
        detailLayout_->addWidget(message);
    }
    detailLayout_->addStretch();
}

void DesktopArticlesWidget::showDetail(const model::ArticleDetailData& detail) {
    showMessage(QString());
    delete detailLayout_->takeAt(0);  // the stretch goes to the end again
    const std::string language = languageOf(this);
    detailLayout_->addWidget(
        textLabel(articleDate(detail.startDate), 14, 1.5, QStringLiteral("articles.date")));
    detailLayout_->addWidget(textLabel(QString::fromStdString(detail.title(language)), 20, 2.4,
                                       QStringLiteral("articles.title")));
    detailLayout_->addWidget(textLabel(articleModels(detail.model).join(QStringLiteral("   ")), 14,
                                       1.5, QStringLiteral("articles.models")));
    detailLayout_->addWidget(textLabel(QString::fromStdString(detail.body(language)), 16, 2.4,
                                       QStringLiteral("articles.body")));
    int index = 0;
    for (const QString& address : articleLinks(detail.url(language))) {
        const bool openable = isOpenableLink(address);
        auto* link = textLabel(widgets::textsOf(this).website() + "\n" + address, 12, 1.0,
                               QStringLiteral("articles.link.%1").arg(index++));
        link->setProperty("openable", openable);
        if (openable) {
            link->setCursor(Qt::PointingHandCursor);
            link->setTextInteractionFlags(Qt::NoTextInteraction);
            auto* button = new widgets::PaintedButton([](QPainter&, const QRect&, bool) {}, link);
            button->setObjectName(link->objectName() + ".open");
            button->setGeometry(0, 0, 4000, 200);
            connect(button, &QAbstractButton::clicked, link,
                    [address] { QDesktopServices::openUrl(QUrl(address)); });
        }
        detailLayout_->addWidget(link);
    }
    detailLayout_->addStretch();
    applyColours();
}

}  // namespace app::desktop
