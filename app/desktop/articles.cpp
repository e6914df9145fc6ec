/*
 * Builds the articles page: a list of titles on the left, the chosen article on the right, and a
 * slide that opens a pack named by the article. A click in the list reaches selectArticle, which
 * swaps in a new ArticleView; that view fetches the article, lays it out, records it as read and
 * then has the list reload its unread dots. The stored list of read article numbers is the state
 * the two halves share. Fetches run as detached coroutines that can outlast their widget, so they
 * check an alive flag or a QPointer after waiting and before touching it.
 */
#include "app/desktop/articles.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/services/analytics.h"
#include "app/services/keyboard_selection.h"
#include "app/services/contents_searcher.h"
#include "app/services/preferences.h"
#include "app/services/preview_player.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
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
constexpr int kImageHeight = 280;
// Shared by the list and the article view, so the words for an unanswered request wrap alike in
// both.
constexpr int kUnansweredWidth = 320;

// Keeps the part of the locale name before the underscore, so "de_DE" gives "de"; titles, bodies
// and links are looked up by this short code.
std::string languageOf(const QWidget* widget) {
    return widget->locale().name().section('_', 0, 0).toStdString();
}

std::string readListKey() { return std::string(services::preference_keys::alreadyReadArticles); }

// The colour is fixed in the label's own palette here, so a later change of colour mode reaches it
// only through ArticleView::applyColours. The label has no parent yet; the layout it is added to
// gives it one.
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

// A 1-px line across the width in the list border colour (white at 8 % in dark mode, black at
// 4 % in light mode).
class Rule : public QWidget {
public:
    Rule() {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The colour is asked for at each paint, so a repaint is enough to follow a change of colour
    // mode.
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), drovikColors().listBorderColor());
    }
};

QColor textColour() { return drovikColors().textColor(); }

// Holds `widgets` in a column with margins.
QWidget* padded(QMargins margins, std::initializer_list<QWidget*> widgets, int spacing = 0) {
    // The column is installed on the box, so adding the widgets makes the box their parent and
    // deleting the box deletes them too.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    for (QWidget* widget : widgets) column->addWidget(widget);
    return box;
}

// A known model: its small icon, a gap of 5 and its name.
class ModelChip : public QWidget {
public:
    ModelChip(model::Instruments instrument, QString name)
        : icon_(model::info(instrument).smallIcon), name_(std::move(name)) {
        // The font has to be set before the size, which is measured with it. A name 60 pixels wide
        // gives 20 + 5 + 60 + 1 = 86, the last pixel being slack against clipping.
        setFont(widgets::appFont(widgets::FontFace::regular, 14, 1.5));
        setFixedSize(kIcon + 5 + QFontMetrics(font()).horizontalAdvance(name_) + 1,
                     std::max(kIcon, QFontMetrics(font()).height()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        widgets::paintAsset(painter, icon_, QRectF(0, (height() - kIcon) / 2.0, kIcon, kIcon),
                            textColour());
        painter.setFont(font());
        painter.setPen(textColour());
        painter.drawText(rect().adjusted(kIcon + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         name_);
    }

private:
    static constexpr int kIcon = 20;
    // A view, not a copy: the icon name it points to has to outlive the chip.
    std::string_view icon_;
    QString name_;
};

// The models box: one element per entry, in flowing lines on a rounded band.
class ModelsBox : public QWidget {
public:
    explicit ModelsBox(const QStringList& models) {
        setObjectName(QStringLiteral("articles.models"));
        auto* frame = new QVBoxLayout(this);
        frame->setContentsMargins(10, 5, 10, 5);
        auto* lines = new QWidget;
        frame->addWidget(lines);
        QLayout* flow = widgets::makeFlowLayout(lines, 10, 5);
        // The position in the list goes into the object name, so two equal entries still get
        // different names.
        for (int i = 0; i < models.size(); ++i) {
            const QString& entry = models[i];
            // The entry "all" is kept from the lookup and so appears as plain text, as does an
            // entry getInstrument doesn't know.
            const auto instrument = entry == QStringLiteral("all")
                                        ? std::nullopt
                                        : model::getInstrument(entry.toStdString());
            QWidget* element = nullptr;
            if (instrument) {
                element = new ModelChip(*instrument, entry);
                element->setProperty("modelIcon", true);
            } else {
                element = new widgets::PaletteText(
                    entry, widgets::appFont(widgets::FontFace::regular, 14, 1.5), &textColour);
            }
            element->setObjectName(QStringLiteral("articles.model.%1").arg(i));
            element->setAccessibleName(entry);
            flow->addWidget(element);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(drovikColors().cancelButtonBorderColor());
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
};

// A link of the article: WEBSITE, the address under it, the external-link glyph at the end.
// Only a web address gets the button that opens it.
class LinkRow : public QWidget {
public:
    LinkRow(const QString& title, const QString& address, int index)
        : title_(title), address_(address) {
        setObjectName(QStringLiteral("articles.link.%1").arg(index));
        setAccessibleName(address);
        setFixedHeight(64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const bool openable = isOpenableLink(address);
        setProperty("openable", openable);
        if (openable) {
            // The button paints nothing itself. It lies over the whole row to take the taps, while
            // the row's own paintEvent draws the texts and the glyph beneath it.
            open_ = new widgets::PaintedButton([](QPainter&, const QRect&, bool) {}, this);
            open_->setObjectName(objectName() + ".open");
            open_->setCursor(Qt::PointingHandCursor);
            QObject::connect(open_, &QAbstractButton::clicked, this,
                             [address] { QDesktopServices::openUrl(QUrl(address)); });
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The button is in no layout, so it has to be stretched over the row by hand at each
        // resize.
        if (open_) open_->setGeometry(rect());
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = textColour();
        const QRect glyph(width() - kMargin - 20, (height() - 20) / 2, 20, 20);
        QColor faint = colour;
        faint.setAlpha(128);
        // A link that does not open shows no glyph to tap.
        if (open_) {
            widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons2, kExternalLinkGlyph,
                                glyph, faint);
        }
        // In a row 400 wide the glyph starts at 360 and the texts get 360 - 10 - 20 = 330. The
        // same room is kept free when no glyph is drawn, so the texts of all link rows end at the
        // same place.
        const int textWidth = glyph.left() - 10 - kMargin;
        painter.setPen(colour);
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 16, 2.4));
        painter.drawText(QRect(kMargin, 10, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                         title_);
        QColor dim = colour;
        dim.setAlpha(102);
        painter.setPen(dim);
        // Has to be set before the address is elided below, as the painter's metrics are those of
        // its current font.
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 12, 1.0));
        painter.drawText(QRect(kMargin, 36, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(address_, Qt::ElideRight, textWidth));
    }

private:
    static constexpr int kMargin = 20;
    static constexpr char32_t kExternalLinkGlyph = 59396;  // DrovikAppIcons2
    QString title_;
    QString address_;
    widgets::PaintedButton* open_ = nullptr;
};

// A pack named by the article: a spinner while it loads, the message when it cannot, else its
// picture, name and chevron; a tap hands the pack and its items on.
class PackRow : public QWidget {
public:
    // Shows the spinner at once and starts the fetch from the constructor; the answer then
    // replaces the spinner with either the message or the pack. The fixed height keeps the rows
    // below from moving when that happens.
    PackRow(std::string packId, int index, widgets::PackCallback onPack)
        : onPack_(std::move(onPack)) {
        setObjectName(QStringLiteral("articles.pack.%1").arg(index));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(kHeight);
        layout_ = new QHBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->addWidget(new widgets::Spinner(24, 3), 0, Qt::AlignCenter);
        services::detach(services::launch(
            [self = QPointer<PackRow>(this), id = std::move(packId)]() -> services::Task<> {
                const services::ContentsSearcher searcher;
                auto fetching = searcher.fetchPackInfo(id);
                auto response = co_await fetching;
                // The row may have been deleted during the fetch, for instance because another
                // article was chosen; the QPointer is then null and the answer is dropped.
                if (!self) co_return;
                // No answer and an answer without a pack end in the same message. When there are
                // several results, the first is used.
                if (!response || response->results.empty()) {
                    self->showMessage();
                } else {
                    self->showPack(std::move(response->results.front()),
                                   std::move(response->packItems));
                }
            }));
    }

private:
    static constexpr int kHeight = 90;
    static constexpr int kImage = kHeight - 10;

    void clear() {
        // takeAt hands over the layout item, and deleting an item doesn't delete the widget it
        // holds, so both are deleted here. The loop ends when the layout is empty and takeAt
        // returns null.
        while (QLayoutItem* item = layout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
    void showMessage() {
        clear();
        auto* message = new widgets::PaletteText(
            QStringLiteral("Exception: Data could not be retrieved."),
            widgets::appFont(widgets::FontFace::regular, 16), &textColour);
        message->setObjectName(objectName() + ".message");
        message->setAlignment(Qt::AlignCenter);
        layout_->addWidget(message);
    }
    // Replaces the spinner with one button that fills the row; the picture and the name sit in a
    // layout on that button, and the chevron is painted by the button itself.
    void showPack(model::PackDetailMetaData pack, std::vector<model::PackItem> items) {
        clear();
        auto* open = new widgets::PaintedButton([](QPainter& painter, const QRect& box, bool) {
            QColor chevron = drovikColors().tabLabelColor();
            chevron.setAlphaF(0.5f);
            widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons2, kChevronGlyph,
                                QRect(box.right() - 20 - 10, box.center().y() - 5, 10, 10),
                                chevron);
        });
        open->setObjectName(objectName() + ".open");
        open->setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(open);
        // The right margin of 40 keeps the name clear of the chevron, which is painted from 30 to
        // 20 pixels before the right edge.
        row->setContentsMargins(20, 5, 40, 5);
        row->setSpacing(10);
        row->addWidget(new widgets::NetworkImage(pack.imageDownloadfile, QSize(kImage, kImage), 5));
        auto* name = new widgets::PaletteText(QString::fromStdString(pack.productname),
                                              widgets::appFont(widgets::FontFace::regular, 20, 1.0),
                                              &textColour);
        name->setObjectName(objectName() + ".name");
        row->addWidget(name, 1);
        // The pack and its items are moved into the click handler, so this has to come after the
        // picture and the name have been read from the pack. The handler keeps them for as long as
        // the button exists and passes them on at each click.
        QObject::connect(open, &QAbstractButton::clicked, this,
                         [this, pack = std::move(pack), items = std::move(items)] {
                             if (onPack_) onPack_(pack, items);
                         });
        layout_->addWidget(open);
    }

    widgets::PackCallback onPack_;
    QHBoxLayout* layout_ = nullptr;
};

}  // namespace

// Splits the models at "|" and puts ZRD-QT32 right behind ZRD-QT52: "ZRD-QT52|all" becomes
// ZRD-QT52, ZRD-QT32, all. Without ZRD-QT52 the entries stay as they were sent.
QStringList articleModels(const std::string& models) {
    QStringList entries = QString::fromStdString(models).split('|');
    const auto at = entries.indexOf(QStringLiteral("ZRD-QT52"));
    if (at >= 0) entries.insert(at + 1, QStringLiteral("ZRD-QT32"));
    return entries;
}

// Swaps the hyphens inside model names for non-breaking ones, so that a wrapped line doesn't split
// a name. A match needs capitals or digits on both sides of the hyphen and at least one digit
// overall: "ZRD-QT52" is held, "CD-ROM" is not.
QString withModelNamesHeld(const QString& text) {
    static const QRegularExpression name(QStringLiteral("\\b[A-Z0-9]+(?:-[A-Z0-9]+)+\\b"));
    QString held = text;
    for (auto match = name.globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        if (!found.captured().contains(QRegularExpression(QStringLiteral("[0-9]")))) continue;
        // The matches were found in the untouched text but are replaced in the copy. Their
        // positions stay valid because one character replaces one character, so the length never
        // changes.
        held.replace(found.capturedStart(), found.capturedLength(),
                     found.captured().replace(QLatin1Char('-'), QChar(0x2011)));
    }
    return held;
}

// Shows the day in the computer's time zone, which can differ from the one sent: 23:30 UTC on 1
// March is 2 March at UTC+9. An empty or unreadable date gives "-".
QString articleDate(const std::string& startDate) {
    const QDateTime when = QDateTime::fromString(QString::fromStdString(startDate), Qt::ISODate);
    if (!when.isValid()) return QStringLiteral("-");
    return when.toLocalTime().toString(QStringLiteral("yyyy/MM/dd"));
}

QStringList articleLinks(const std::string& links) {
    // Empty parts are dropped, so an article without links gets no link row, and a doubled or
    // trailing "|" adds no blank one.
    return QString::fromStdString(links).split('|', Qt::SkipEmptyParts);
}

// Accepts http and https with a host, in any letter case. Other schemes, such as file or mailto,
// and addresses without a scheme are refused; LinkRow then shows the address as text without a
// button, so it is never handed to the desktop to open.
bool isOpenableLink(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// Reads the stored list, appends the number as text and saves the whole list again. An article
// already in it ends the task without a write, so reading it again adds no duplicate. Failures to
// read or save are not caught here; the caller has to handle them.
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
    // The list is flat: a valid parent is one of its rows, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(articles_.size());
}

QVariant ArticleListModel::data(const QModelIndex& index, int role) const {
    // An index from outside the current rows gets an empty value instead of reading past the
    // vector.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& article = articles_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(article.title(language_));
        case SeqRole:
            return QVariant::fromValue<qlonglong>(article.seq);
        case UnreadRole:
            // Until setRead has been called no row counts as unread, so the dots don't flash up on
            // read articles while the stored list loads. After that an empty list means that all
            // rows are unread.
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
    // The check avoids reporting a range that ends at row -1 when there are no articles. Naming
    // the role tells the view that titles and icons are unchanged.
    if (!articles_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {UnreadRole});
}

// Lays a row out from both ends. In a row 360 wide starting at 0, the dot is centred at 21, the
// icon spans 30 to 50 and the chevron starts at 339; the title gets 339 - 50 - 20 = 269 pixels
// from 60 on, which leaves 10 before the chevron. The space for the dot is kept on read rows too,
// so icons and titles line up.
void ArticleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto& colours = drovikColors();
    // The view uses one painter for its rows, so pen, brush, font and render hints have to be put
    // back for the next one.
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
    // A long title shrinks to three quarters of its size, then takes a second line, before it is
    // elided.
    widgets::drawFittedLine(*painter, QRectF(text), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString(),
                            painter->font(), 2);
    // Drawn on the last pixel line inside the row, so the separator adds nothing to the row
    // height.
    painter->setPen(colours.listBorderColor());
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    painter->restore();
}

QSize ArticleRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

// ---- list widget

ArticleListWidget::ArticleListWidget(std::optional<std::vector<model::ArticleTitleData>> articles,
                                     OnArticle onArticle, QWidget* parent)
    : QListView(parent), onArticle_(std::move(onArticle)) {
    setObjectName(QStringLiteral("articles.list"));
    // Made before setArticles, which shows or hides these words and places them. Their parent is
    // the viewport, so they lie over the area where the rows would be.
    unanswered_ = widgets::unansweredWords(QStringLiteral("articles.unanswered"), kUnansweredWidth);
    unanswered_->setParent(viewport());
    setArticles(std::move(articles));
    setItemDelegate(new ArticleRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        // A click on the article already open is logged as well, although selectArticle then does
        // nothing.
        services::analytics().log("showArticle",
                                  {{"articleName", index.data().toString().toStdString()}});
        if (onArticle_) onArticle_(index.data(ArticleListModel::SeqRole).toLongLong());
    });
    // The first load of the read list: setArticles leaves it out while there is no earlier model.
    refreshRead();
}

// Coroutines started by refreshRead hold their own copy of this shared flag, so they can still
// look at it after the widget has gone.
ArticleListWidget::~ArticleListWidget() { *alive_ = false; }

// No value means that there was no answer and shows the words for that; an empty vector is an
// answer without articles and shows a plain empty list. The titles use the language the widget has
// at the time of this call.
void ArticleListWidget::setArticles(std::optional<std::vector<model::ArticleTitleData>> articles) {
    unanswered_->setVisible(!articles);
    auto* old = model_;
    model_ = new ArticleListModel(std::move(articles).value_or(std::vector<model::ArticleTitleData>{}),
                                  languageOf(this), this);
    setModel(model_);
    // Deleted only after the view has moved to the new model, so the view never points to a
    // deleted one. setModel itself leaves the old model alone.
    delete old;
    placeWords();
    // A new model starts without a read list and would show no dots until it is given one.
    if (old) refreshRead();
}

void ArticleListWidget::placeWords() { unanswered_->setGeometry(viewport()->rect()); }

void ArticleListWidget::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    placeWords();
    // The rows are as wide as the list, and the view keeps the size of its first row: laid out
    // before the list had its width, they would stay that wide.
    if (event->size().width() != event->oldSize().width()) doItemsLayout();
}

void ArticleListWidget::refreshRead() {
    services::detach(services::launch([alive = alive_, this]() -> services::Task<> {
        auto reading = services::getStringList(readListKey());
        services::StringList read;
        try {
            read = co_await reading;
        } catch (const std::exception&) {
            // An unreadable list counts as nothing read.
        }
        // The model is looked up after the wait, so if setArticles has replaced it in the
        // meantime, the list goes to the new one.
        if (*alive) model_->setRead(std::move(read));
    }));
}

// ---- article view

ArticleView::ArticleView(services::ProviderContainer& container, std::int64_t seq,
                         widgets::PackCallback onPack, std::function<void()> onRead,
                         QWidget* parent)
    : QScrollArea(parent), seq_(seq), onPack_(std::move(onPack)), onRead_(std::move(onRead)) {
    setObjectName(QStringLiteral("articles.detailScroller"));
    viewport()->setAutoFillBackground(false);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    detail_ = new QWidget;
    detail_->setAutoFillBackground(true);
    detail_->setObjectName(QStringLiteral("articles.detail"));
    detailLayout_ = new QVBoxLayout(detail_);
    detailLayout_->setContentsMargins(0, 0, 0, 80);
    detailLayout_->setSpacing(0);
    setWidget(detail_);
    auto* spinner = new widgets::Spinner(36, 4);
    spinner->setObjectName(QStringLiteral("articles.loading"));
    // The spinner stands in the column until the coroutine below replaces it with the article, a
    // message or the words for an unreachable server.
    showCentred(spinner);
    applyColours();
    colourWatch_ =
        container.watch(widgets::colorModeNotifierProvider, [this](const auto&) { applyColours(); });
    services::detach(services::launch([alive = alive_, this, seq]() -> services::Task<> {
        const services::ContentsSearcher searcher;
        auto fetching = searcher.fetchArticleDetailReporting(std::to_string(seq));
        const auto fetched = co_await fetching;
        // Choosing another article deletes this view, perhaps in the middle of the fetch. Nothing
        // of the view may be used before this check.
        if (!*alive) co_return;
        const auto& response = fetched.answer;
        if (!fetched.reached) {
            // The server away: the network alert's words, as every page it could not fill.
            showCentred(widgets::unansweredWords(QStringLiteral("articles.unanswered"), kUnansweredWidth));
            co_return;
        }
        if (!response || response->results.empty()) {
            showMessage(QStringLiteral("Exception: Data could not be retrieved."));
            co_return;
        }
        showDetail(response->results.front());
        // Reached only once the article is on screen, so a failed fetch leaves it unread and the
        // dot stays in the list.
        auto marking = markArticleRead(seq);
        try {
            co_await marking;
        } catch (const std::exception&) {
            // The article stays unread; nothing else depends on it.
        }
        // Checked again because the view may have gone while the list was being saved. The
        // callback also runs after a failed save; the list then reloads and the article keeps its
        // dot.
        if (*alive && onRead_) onRead_();
    }));
}

ArticleView::~ArticleView() { *alive_ = false; }

void ArticleView::applyColours() {
    const auto& colours = drovikColors();
    QPalette background = palette();
    background.setColor(QPalette::Window, colours.mainBackgroundColor());
    background.setColor(QPalette::Base, colours.mainBackgroundColor());
    setPalette(background);
    detail_->setPalette(background);
    // These labels carry their own text colour and don't take it from the parent's palette, so
    // each one is set by hand. showDetail calls this again at its end to cover the labels it has
    // just made.
    for (QLabel* label : findChildren<QLabel*>()) {
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, colours.textColor());
        label->setPalette(text);
    }
    update();
}

void ArticleView::clearDetail() {
    while (QLayoutItem* item = detailLayout_->takeAt(0)) {
        // A stretch has no widget; widget() then returns null, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
}

void ArticleView::showCentred(QWidget* shown) {
    // Whatever the column holds is deleted first, so the widget passed in must not already be in
    // it.
    clearDetail();
    detailLayout_->addStretch();
    detailLayout_->addWidget(shown, 0, Qt::AlignHCenter);
    detailLayout_->addStretch();
}

void ArticleView::showMessage(const QString& text) {
    auto* message = textLabel(text, 16, 0, QStringLiteral("articles.message"));
    message->setAlignment(Qt::AlignCenter);
    showCentred(message);
}

// Builds the column from top to bottom: date, picture if there is one, title with models and body,
// links, then packs, with a thin rule after each block from the picture on. All of it is made
// anew, so nothing of the spinner is left.
void ArticleView::showDetail(const model::ArticleDetailData& detail) {
    clearDetail();
    const std::string language = languageOf(this);
    QWidget* date = widgets::CommonDesktopWidgets::headline(articleDate(detail.startDate));
    date->setObjectName(QStringLiteral("articles.date"));
    date->layout()->setContentsMargins(20, 0, 20, 8);
    detailLayout_->addWidget(date);
    if (!detail.imageDownloadfile.empty()) {
        // The picture takes the column's width at a fixed height, covering its box.
        auto* image = new widgets::NetworkImage(detail.imageDownloadfile, QSize(1, 1), 0);
        image->setObjectName(QStringLiteral("articles.image"));
        // These limits take the place of the 1 by 1 size given above: the width is free to follow
        // the column, while the height is held at 280.
        image->setMinimumSize(0, kImageHeight);
        image->setMaximumSize(QWIDGETSIZE_MAX, kImageHeight);
        image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        detailLayout_->addWidget(padded({20, 10, 20, 10}, {image}));
    }
    detailLayout_->addWidget(new Rule);
    detailLayout_->addWidget(padded(
        {20, 10, 20, 10},
        {textLabel(withModelNamesHeld(QString::fromStdString(detail.title(language))), 20, 2.4,
                   QStringLiteral("articles.title")),
         new ModelsBox(articleModels(detail.model)),
         textLabel(withModelNamesHeld(QString::fromStdString(detail.body(language))), 16, 2.4,
                   QStringLiteral("articles.body"))},
        10));
    detailLayout_->addWidget(new Rule);
    // Numbers the link rows from 0 for their object names; the pack rows below start again from 0.
    int index = 0;
    for (const QString& address : articleLinks(detail.url(language))) {
        detailLayout_->addWidget(new LinkRow(widgets::textsOf(this).website(), address, index++));
        detailLayout_->addWidget(new Rule);
    }
    if (detail.packId) {
        index = 0;
        for (const QString& id : QString::fromStdString(*detail.packId).split('|')) {
            // Each row fetches its own pack, so one that can't be loaded shows its message without
            // holding up the others.
            detailLayout_->addWidget(new PackRow(id.toStdString(), index++, onPack_));
            detailLayout_->addWidget(new Rule);
        }
    }
    // Takes up the spare height under a short article, so its parts stay at the top instead of
    // spreading out.
    detailLayout_->addStretch();
    applyColours();
}

// ---- panel

DesktopArticlesWidget::DesktopArticlesWidget(services::ProviderContainer& container,
                                             std::optional<std::vector<model::ArticleTitleData>> articles,
                                             QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("desktopArticles"));
    setAutoFillBackground(true);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);

    list_ = new ArticleListWidget(std::move(articles),
                                  [this](std::int64_t seq) { selectArticle(seq); });
    row_->addWidget(list_, 1);
    auto* divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, drovikColors().listBorderColor());
    divider->setPalette(line);
    row_->addWidget(divider);
    // An empty widget holds the right half until the first article is chosen, so selectArticle
    // always has something to replace. The equal stretch factors give both halves the same width.
    view_ = new QWidget;
    row_->addWidget(view_, 1);
    packSlide_ = new PackSlide(container_, this,
                               packTopOffset(PackHost::articles, services::isDemoMode(container_)));
    // Called only now because it also sets the palette of the list, which has to exist by then.
    applyColours();
    colourWatch_ = container_.watch(widgets::colorModeNotifierProvider,
                                    [this](const auto&) { applyColours(); });
}

void DesktopArticlesWidget::applyColours() {
    const auto& colours = drovikColors();
    QPalette background = palette();
    background.setColor(QPalette::Window, colours.mainBackgroundColor());
    background.setColor(QPalette::Base, colours.mainBackgroundColor());
    setPalette(background);
    list_->setPalette(background);
    update();
}

DesktopArticlesWidget::~DesktopArticlesWidget() = default;

void DesktopArticlesWidget::selectArticle(std::int64_t seq) {
    // Another click on the open article keeps the view as it is, with its scroll position, and
    // starts no second fetch.
    if (seq == selectedArticle_) return;
    selectedArticle_ = seq;
    auto* view = new ArticleView(
        container_, seq,
        [this](const model::PackDetailMetaData& pack, const std::vector<model::PackItem>& items) {
            showPackDetail(pack, items);
        },
        [this] { list_->refreshRead(); });
    // replaceWidget returns the layout item of the old view, which the caller then owns. Deleting
    // the item leaves the widget itself, so the view is deleted separately; its destructor clears
    // the alive flag that stops a fetch still under way.
    delete row_->replaceWidget(view_, view);
    delete view_;
    view_ = view;
}

void DesktopArticlesWidget::showPackDetail(const model::PackDetailMetaData& pack,
                                           const std::vector<model::PackItem>& items) {
    // Worked out again at each opening, because the demo mode it depends on may have changed since
    // the slide was made.
    packSlide_->setTopOffset(packTopOffset(PackHost::articles, services::isDemoMode(container_)));
    packSlide_->openPack(pack, items);
}

}  // namespace app::desktop
