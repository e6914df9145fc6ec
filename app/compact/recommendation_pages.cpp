/*
 * Builds two pages about recommended styles: a start page with a prompt and a tile that pushes the
 * local music page, and a result page with the song, a style count, a failure message and the list
 * of styles. The small widgets at the top paint themselves from the current units, texts and
 * colours, so they hold hardly any state. On the result page showStyles is the one path from the
 * providers to the widgets: the constructor calls it once, then the provider subscriptions call it
 * again. The flag away_ records what the last run showed and decides between the list and the
 * words for an unanswered catalogue.
 */
#include "app/compact/recommendation_pages.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/compact/app_bar.h"
#include "app/compact/page_stack.h"
#include "app/compact/units.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/services/recommend_style.h"
#include "app/services/recommend_style_run.h"
#include "app/services/search_all_kinds.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

using widgets::drovikColors;

namespace {

// The start page's lengths in design units.
constexpr double kStartTopMargin = 70;
constexpr double kStartBottomMargin = 16;
// Prompt, gap and tile share this height. The prompt gets what the other two leave, 175 - 136 - 20
// = 19 units, so a taller tile or gap shrinks the prompt unless this grows too.
constexpr double kStartBoxHeight = 175;
constexpr double kStartGapBelow = 53;
constexpr double kPromptToTile = 20;
constexpr double kMusicTileWidth = 300;
constexpr double kMusicTileHeight = 136;
constexpr QRgb kTileColour = 0xFFE93A3D;

// The result page's.
constexpr double kSongLineHeight = 49;
constexpr double kTabStripWidth = 119;
constexpr double kTabStripHeight = 46;
constexpr double kCountLineHeight = 40;
constexpr double kMessageWidth = 320;
constexpr double kMessageMargin = 32;
constexpr int kUnansweredWidth = 300;
constexpr char32_t kStyleGlyph = 59395;  // DrovikAppIcons
constexpr QRgb kSongMarkColour = 0xFF00A3FF;

// Scales the theme colour's own alpha instead of replacing it: a label colour at alpha 0.8 asked
// for at 0.5 comes out at 0.4.
QColor inkAt(double opacity) {
    QColor color = drovikColors().tabLabelColor();
    color.setAlphaF(color.alphaF() * static_cast<float>(opacity));
    return color;
}

class PromptText : public QWidget {
public:
    PromptText() { setObjectName("compact.recommendationStart.prompt"); }

protected:
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        QPainter painter(this);
        painter.setPen(inkAt(1));
        painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(0.96)));
        painter.drawText(rect(), Qt::AlignCenter, widgets::textsOf(this).selectMusic());
    }
};

}  // namespace

// The bar's lower rows on the result page: a divider, the song line, a divider and the one
// STYLE tab, always the current one.
class ResultSongLine : public QWidget {
public:
    explicit ResultSongLine(QString text) : text_(std::move(text)) { setObjectName("compact.recommendationResult.song"); }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        const auto& colors = drovikColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // At least one pixel, so the dividers do not vanish when the scale rounds a unit down to
        // zero.
        const int line = std::max(1, units.px(1));
        painter.fillRect(QRect(0, 0, width(), line), colors.dividerColor());
        const QRectF song(16, line, width() - 32, units.length(kSongLineHeight));
        const double mark = units.length(5);
        const QFont font = widgets::appFont(widgets::FontFace::regular, units.font(12), units.length(1.32));
        const double maxText = units.length(310);
        // The text is cut first and measured afterwards, so the centring uses the width really
        // drawn. The extra pixel absorbs rounding that could otherwise clip the last letter.
        const QString shown = QFontMetrics(font).elidedText(text_, Qt::ElideRight, qFloor(maxText));
        const double textWidth = std::min<double>(maxText, QFontMetricsF(font).horizontalAdvance(shown) + 1);
        // Mark, gap and text are centred as one group: with a mark of 5, a gap of 5 and a text of
        // 100 the group is 110 wide and starts 55 left of the centre. Where that would fall
        // outside the song line, the std::max below holds it at the left edge; mark and text must
        // use the same clamped start.
        const double left = song.center().x() - (mark + 5 + textWidth) / 2;
        QPainterPath square;
        square.addRoundedRect(QRectF(std::max(song.left(), left), song.center().y() - mark / 2, mark, mark), 1, 1);
        painter.fillPath(square, QColor::fromRgba(kSongMarkColour));
        painter.setFont(font);
        painter.setPen(inkAt(1));
        painter.drawText(QRectF(std::max(song.left(), left) + mark + 5, song.top(), textWidth, song.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
        const double second = song.bottom();
        painter.fillRect(QRectF(0, second, width(), line), colors.dividerColor());

        const QRectF strip(units.length(16), second + line, units.length(kTabStripWidth), units.length(kTabStripHeight));
        const double icon = units.length(18);
        const QFont tabFont = widgets::appFont(widgets::FontFace::light, units.font(16), 1.0);
        const QString label = widgets::textsOf(this).style();
        const double labelWidth = QFontMetricsF(tabFont).horizontalAdvance(label);
        // Icon, gap and label are centred as one group in the strip. At a scale of one, with a
        // label 50 wide, that is 18 + 8 + 50 = 76, so the icon starts 38 left of the strip's
        // centre.
        const double start = strip.center().x() - (icon + units.length(8) + labelWidth) / 2;
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons, kStyleGlyph,
                            QRectF(start, strip.center().y() - icon / 2, icon, icon), inkAt(1));
        painter.setFont(tabFont);
        painter.drawText(QRectF(start + icon + units.length(8), strip.top(), labelWidth + 2, strip.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.fillRect(QRectF(strip.left(), strip.bottom() - units.length(2), strip.width(), units.length(2)), inkAt(1));
    }

private:
    QString text_;
};

// "N STYLES" at the right of a 40-unit line.
class ResultCountLine : public QWidget {
public:
    ResultCountLine() { setObjectName("compact.recommendationResult.count"); }
    // None while the styles are not known.
    void setCount(std::optional<std::size_t> count) {
        count_ = count;
        update();
    }
    // A known count of zero still gives a text beginning with "0", while no count gives an empty
    // string and leaves the line blank.
    QString text() const {
        return count_ ? QString::number(*count_) + " " + widgets::textsOf(this).styles() : QString();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int height = Units::of(this).px(kCountLineHeight);
        // Fixing the height causes another resize, so it is done only when the value differs; the
        // second pass then finds it equal and stops.
        if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
    }
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        QPainter painter(this);
        painter.fillRect(rect(), drovikColors().listInformationLineColor());
        painter.setPen(inkAt(0.5));
        painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(12), 1.2));
        painter.drawText(rect().adjusted(24, 0, -24, 0), Qt::AlignRight | Qt::AlignVCenter, text());
    }

private:
    // Starts as a known zero, not as none. The result page overwrites it through showStyles in its
    // own constructor, before the line is painted.
    std::optional<std::size_t> count_ = 0;
};

// --- RecommendationStartPage

RecommendationStartPage::RecommendationStartPage(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("compact.recommendationStart");
    AppBarOptions options;
    options.titleText = [](const l10n::L10n& texts) { return texts.recommendedStyle(); };
    options.back = AppBarBack::chevron;
    options.demoMode = services::isDemoMode(container);
    appBar_ = CommonMobileWidgets::commonAppBar(container, std::move(options));
    appBar_->setParent(this);
    prompt_ = new PromptText;
    prompt_->setParent(this);
    music_ = new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
        const Units units = Units::of(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The rounded tile has no outline. The pen has to be set again before the text, because
        // nothing is drawn as text with NoPen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kTileColour));
        painter.drawRoundedRect(QRectF(box), 16, 16);
        painter.setPen(Qt::white);
        painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(38)));
        painter.drawText(box, Qt::AlignCenter, widgets::textsOf(this).music().toUpper());
    }, this);
    music_->setObjectName("compact.recommendationStart.music");
    music_->setCursor(Qt::PointingHandCursor);
    QObject::connect(music_, &QAbstractButton::clicked, this, [this] {
        // The stack is looked up at the click, not in the constructor, since the page may get its
        // place in a stack only later. Without a stack the click does nothing.
        if (PageStack* stack = PageStack::nearest(this)) {
            stack->push(makeScreen(Screen::localMusicPage, container_), RouteKind::slideIn);
        }
    });
    watches_.push_back(container.listen(services::selectedInstrumentProvider, [this](const auto&) {
        // The bar is updated before layOut, which reads the bar's height and places everything
        // else below it.
        appBar_->setDemoMode(services::isDemoMode(container_));
        layOut();
    }));
}

void RecommendationStartPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

// The bar keeps its own height and the rest is centred in what remains. At a scale of one, with a
// page 600 high and a bar of 56, top is 126 and space 458; box and gap take 228, so the box starts
// at 126 + 115 = 241 and the tile at 241 + 39 = 280. Under the gap, 115 remain as well.
void RecommendationStartPage::layOut() {
    const Units units = Units::of(this);
    appBar_->setGeometry(0, 0, width(), appBar_->height());
    const int top = appBar_->height() + units.px(kStartTopMargin);
    const int space = height() - units.px(kStartBottomMargin) - top;
    // The box and the empty gap under it are centred together.
    const int boxTop = top + (space - units.px(kStartBoxHeight + kStartGapBelow)) / 2;
    const int tileTop = boxTop + units.px(kStartBoxHeight - kMusicTileHeight);
    prompt_->setGeometry(0, boxTop, width(), units.px(kStartBoxHeight - kMusicTileHeight - kPromptToTile));
    music_->setGeometry((width() - units.px(kMusicTileWidth)) / 2, tileTop, units.px(kMusicTileWidth), units.px(kMusicTileHeight));
}

void RecommendationStartPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

// --- RecommendationResultPage

ResultSong resultSongOf(const ScreenArgs& args) {
    // The artist is set only when the key is present, so an empty artist stays distinct from none.
    // An empty title is kept here and left unset later, in the page's constructor.
    ResultSong song{args.value("title").toString(), std::nullopt, args.value("displayName").toString()};
    if (args.contains("artist")) song.artist = args.value("artist").toString();
    return song;
}

RecommendationResultPage::RecommendationResultPage(services::ProviderContainer& container, ResultSong song,
                                                   QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("compact.recommendationResult");
    services::RecommendedSongInfo info;
    if (!song.title.isEmpty()) info.title = song.title.toStdString();
    if (song.artist) info.artist = song.artist->toStdString();
    info.fileName = song.displayName.toStdString();
    // The label is worked out once, as the song does not change during the page's life. The line
    // must exist before the bar's options, which take it as their lower rows.
    songLine_ = new ResultSongLine(QString::fromStdString(services::songLabel(info)));

    AppBarOptions options;
    options.titleText = [](const l10n::L10n& texts) { return texts.recommendedStyle(); };
    options.back = AppBarBack::chevron;
    options.onBack = [this] {
        container_.notifier(services::justAudioStateProvider)->stop();
        // Popping may destroy this page, and container_ is reached through it. The local reference
        // names the container itself, so the last call needs nothing of the page; keep any use of
        // members above the pop.
        auto& container = container_;
        if (PageStack* stack = PageStack::nearest(this)) stack->pop();
        container.notifier(services::appBarVisibleProvider)->showAppBar();
    };
    options.rows = AppBarRows::captionAndTabRow;
    options.lowerRows = songLine_;
    options.demoMode = services::isDemoMode(container);
    appBar_ = CommonMobileWidgets::commonAppBar(container, std::move(options));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(appBar_);
    count_ = new ResultCountLine;
    column->addWidget(count_);
    // Sized in design units once the page has its size (resizeEvent).
    message_ = new widgets::ParagraphText(widgets::fixedText({}), font(), [] { return drovikColors().textColor(); }, 1);
    message_->setObjectName("compact.recommendationResult.message");
    messageBox_ = new QWidget;
    // The fixed vertical policy holds the box at the height its content asks for, so spare height
    // goes to the list or the unanswered words.
    messageBox_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* messageColumn = new QVBoxLayout(messageBox_);
    messageColumn->addWidget(message_, 0, Qt::AlignHCenter);
    column->addWidget(messageBox_);
    unanswered_ = widgets::unansweredWords("compact.recommendationResult.unanswered", kUnansweredWidth);
    unanswered_->hide();
    column->addWidget(unanswered_, 1);
    // Has to run at this point: it uses the widgets created above, and its first run appends the
    // list to the column, which must happen before the stretch is added.
    showStyles();
    // Below the list: the space an empty list leaves stays under it.
    column->addStretch();
    watches_.push_back(container.listen(services::harmletedListProvider, [this](const auto&) { showStyles(); }));
    watches_.push_back(container.listen(services::recommendFailureProvider, [this](const auto&) { showStyles(); }));
    // The catalogue answered may change no style of the list.
    watches_.push_back(container.listen(services::allStyleListProvider, [this](const auto&) {
        // Rebuilds only when the answer differs from what is on display. If away_ is true and the
        // catalogue has now answered, the list appears; if it was false and stays false, the
        // present list widget is kept instead of being replaced.
        if (services::recommendationUnanswered(container_) != away_) showStyles();
    }));
    watches_.push_back(container.listen(services::selectedInstrumentProvider, [this](const auto&) {
        appBar_->setDemoMode(services::isDemoMode(container_));
    }));
}

QString RecommendationResultPage::songText() const { return songLine_->text(); }
// Empty while away_ is true, because showStyles then hands the line no count.
QString RecommendationResultPage::countText() const { return count_->text(); }

// Reads everything afresh from the container instead of taking the values passed to the listeners,
// so it does not matter which provider reports first. Each run makes a new list widget, also while
// away_ is true, when it stays hidden; list_ is therefore set from the first run on.
void RecommendationResultPage::showStyles() {
    widgets::showRecommendFailure(*message_, *messageBox_, container_.read(services::recommendFailureProvider));
    const auto& styles = container_.read(services::harmletedListProvider);
    QStringList ids;
    for (const auto& entry : styles) ids << QString::fromStdString(entry->id());
    away_ = services::recommendationUnanswered(container_);
    count_->setCount(away_ ? std::nullopt : std::optional(styles.size()));
    unanswered_->setVisible(away_);
    QWidget* list = makeScreen(Screen::styleResultList, container_, {{"productIds", ids}});
    list->setVisible(!away_);
    if (list_) {
        // replaceWidget puts the new list in the old one's place in the column, where the stretch
        // factor set on the first run still applies. It returns the old layout item, which the
        // caller owns and must delete; the old widget itself is not deleted with it.
        delete layout()->replaceWidget(list_, list);
        // Deferred to the event loop, because the old list may still be handling the event that
        // led here.
        list_->deleteLater();
    } else {
        layout()->addWidget(list);
        static_cast<QVBoxLayout*>(layout())->setStretchFactor(list, 1);
    }
    list_ = list;
}

// The font, width and margins depend on the units, which are not final in the constructor, so they
// are set here and follow each later change of size.
void RecommendationResultPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const Units units = Units::of(this);
    message_->setFont(widgets::appFont(widgets::FontFace::regular, units.font(14), units.length(1.32)));
    message_->setFixedWidth(units.px(kMessageWidth));
    messageBox_->layout()->setContentsMargins(0, units.px(kMessageMargin), 0, units.px(kMessageMargin));
}

void RecommendationResultPage::showEvent(QShowEvent* event) {
    // Runs at each showing, not just the first. The answer arrives later through the subscription
    // to allStyleListProvider, which calls showStyles if the unanswered state has changed.
    QWidget::showEvent(event);
    // Made while the server was away, the recommendation lists its styles once the catalogue comes.
    services::refreshCatalogue(container_, services::ItemType::style);
}

void RecommendationResultPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

}  // namespace app::compact
