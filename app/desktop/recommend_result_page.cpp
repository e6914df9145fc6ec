/*
 * Shows a recommendation's result as two framed panes under a header, the styles at the left and
 * the selected style's card at the right. Two long-lived bodies hold the contents, while
 * buildPanes makes the frames round them again for a new height or title. The constructor builds
 * the widgets first and then subscribes to the providers, whose notifications lead to refreshList
 * for the styles side and refreshCard for the card side. Both read the providers afresh, so they
 * can run in any order.
 */
#include "app/desktop/recommend_result_page.h"

#include <QEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/desktop/connection_dialog.h"
#include "app/desktop/content_list.h"
#include "app/desktop/detail_widget.h"
#include "app/desktop/favorites_page.h"
#include "app/desktop/install_now_road.h"
#include "app/desktop/pages.h"
#include "app/desktop/recommend_style_page.h"
#include "app/desktop/selected_menu.h"
#include "app/services/keyboard_selection.h"
#include "app/services/recommend_style.h"
#include "app/services/recommend_style_run.h"
#include "app/services/search_all_kinds.h"
#include "app/services/search_lists.h"
#include "app/widgets/content_card.h"
#include "app/widgets/count_text.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using widgets::drovikColors;

// The song box of the header: a thin line at its left, the blue dot and the label, cut with an
// ellipsis when it does not fit.
class SongBox : public QWidget {
public:
    SongBox() {
        setObjectName("recommendedStyleResult.song");
        setFixedSize(540, 33);
    }
    void setLabel(QString label) {
        label_ = std::move(label);
        update();
    }
    const QString& label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel wide: with antialiasing it covers its pixel column at half strength on a
        // screen of scale 1.
        painter.fillRect(QRectF(0, 0, 0.5, height()), drovikColors().textColor());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(widgets::DrovikColors::accentBlue));
        const double middle = height() / 2.0;
        painter.drawEllipse(QRectF(12, middle - 2.5, 5, 5));
        const QFont font = widgets::appFont(widgets::FontFace::regular, 14, 1.32);
        painter.setFont(font);
        painter.setPen(drovikColors().textColor());
        // The text starts at 27, clear of the dot that ends at 17, and is cut to the remaining 540
        // - 27 = 513 pixels.
        const QRect text(27, 0, width() - 27, height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(font).elidedText(label_, Qt::ElideRight, text.width()));
    }

private:
    QString label_;
};

namespace {
// Taken off the page's height to get the panes' height: a page 800 high gives them 728.
constexpr int kResultHeaderHeight = 72;
constexpr int kMessageWidth = 520;
// The information pane's width, and its least in a narrow window, as the home page's detail
// panel, so that the list beside it keeps its titles whole.
constexpr int kInfoWidth = 390;
constexpr int kListLeast = 272;
constexpr int kMessageMargin = 40;
constexpr int kUnansweredWidth = 300;
constexpr int kUnansweredInset = 16;
}  // namespace

// The line between the two panes. Its width is the 1 that infoWidth takes off, so the two have to
// change together.
class VerticalDivider : public QWidget {
public:
    VerticalDivider() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), drovikColors().dividerColor()); }
};

DesktopRecommendedStyleResultPage::DesktopRecommendedStyleResultPage(services::ProviderContainer& container,
                                                                     QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(pageObjectName(widgets::DrovikAppMenu::recommendedStyleResult));
    // The panes follow the page's height (resizeEvent), so their fixed heights must not hold the
    // page, and with it the window, at its present size.
    setMinimumSize(1, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    songBox_ = new SongBox;
    column->addWidget(new RecommendedStyleHeader(
        "recommendedStyleResult",
        [&container] {
            // Choosing the page through the menu notifier leaves the switch to whoever listens to
            // it. The lambda holds the container by reference, so the container has to outlive the
            // page.
            container.notifier(selectedMenuProvider)->selectedMenu(widgets::DrovikAppMenu::recommendedStyle);
        },
        false, songBox_));

    row_ = new QHBoxLayout;
    row_->setSpacing(0);
    column->addLayout(row_, 1);

    // The styles pane's body: the count and the list.
    stylesBody_ = new QWidget;
    auto* stylesColumn = new QVBoxLayout(stylesBody_);
    stylesColumn->setContentsMargins(0, 0, 0, 0);
    stylesColumn->setSpacing(0);
    count_ = new RecommendInformationBar("recommendedStyleResult.information");
    stylesColumn->addWidget(count_);
    message_ = new widgets::ParagraphText(widgets::fixedText({}), widgets::appFont(widgets::FontFace::regular, 16, 1.32),
                                          [] { return drovikColors().textColor(); }, kMessageWidth);
    message_->setObjectName("recommendedStyleResult.message");
    messageBox_ = new QWidget;
    auto* messageColumn = new QVBoxLayout(messageBox_);
    messageColumn->setContentsMargins(0, kMessageMargin, 0, kMessageMargin);
    messageColumn->addWidget(message_, 0, Qt::AlignHCenter);
    stylesColumn->addWidget(messageBox_);
    // The cast is unchecked: styleListWithPlayback has to return a ContentListView here, as
    // refreshList calls setRows on it.
    list_ = static_cast<ContentListView*>(
        styleListWithPlayback(container, container.read(services::harmletedListProvider)));
    list_->setObjectName("recommendedStyleResult.list");
    stylesColumn->addWidget(list_, 1);
    unanswered_ = widgets::unansweredWords("recommendedStyleResult.unanswered", kUnansweredWidth);
    // The pane narrows to the list's least width in a small window: the words keep off its sides.
    unanswered_->setContentsMargins(kUnansweredInset, 0, kUnansweredInset, 0);
    // Hidden to match away_, which starts false. The list and these words both have stretch 1, and
    // refreshList shows just one of them at a time.
    unanswered_->hide();
    stylesColumn->addWidget(unanswered_, 1);

    auto* divider = new VerticalDivider;
    divider->setObjectName("recommendedStyleResult.divider");
    // The divider goes into the row before the panes: buildPanes inserts the styles pane at index
    // 0 and appends the information pane, so the order holds at every rebuild.
    row_->addWidget(divider);

    // The information pane's body: the card of the selected style.
    infoBody_ = new QWidget;
    auto* infoColumn = new QVBoxLayout(infoBody_);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    // Needs row_ and both bodies, so it comes after them. The first call always builds, since
    // infoPane_ is still null.
    buildPanes(std::max(0, height() - kResultHeaderHeight), QString());

    // Subscribed only now, because the callbacks use the list, the count, the message and the song
    // box made above.
    watches_.push_back(container.watch(services::harmletedListProvider, [this](const auto&) { refreshList(); }));
    watches_.push_back(container.listen(services::recommendFailureProvider, [this](const auto&) { refreshList(); }));
    // The catalogue answered may change no style of the list.
    watches_.push_back(container.listen(services::allStyleListProvider, [this](const auto&) {
        // away_ is the state refreshList last showed, so a catalogue notification redoes the list
        // only when the answered state has turned.
        if (services::recommendationUnanswered(container_) != away_) refreshList();
    }));
    watches_.push_back(container.watch(services::desktopRecommendedSongInfoProvider, [this](const auto& info) {
        songBox_->setLabel(QString::fromStdString(services::songLabel(info)));
    }));
    watches_.push_back(container.listen(services::selectedStyleProvider, [this](const auto&) { refreshCard(); }));
    watches_.push_back(container.listen(services::contentsDetailedProvider, [this](const auto&) { refreshCard(); }));
    // The detail flag may be set already when the page is made, so the card is taken from the
    // present state once.
    refreshCard();
}

void DesktopRecommendedStyleResultPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The title is passed unchanged, so only a new height makes new frames here.
    buildPanes(std::max(0, height() - kResultHeaderHeight), infoTitle_);
    // A change of width alone makes buildPanes return early, so the information pane's width is
    // set here as well.
    infoPane_->setFixedWidth(infoWidth());
}

int DesktopRecommendedStyleResultPage::infoWidth() const {
    // The pane has its full 390 from a page width of 663 on, as 663 - 1 - 272 = 390. Below that it
    // gives way pixel for pixel, so the list keeps its 272, until kNarrowest is reached; from
    // there the list shrinks.
    return std::clamp(width() - 1 - kListLeast, PageDetailPanel::kNarrowest, kInfoWidth);
}

void DesktopRecommendedStyleResultPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The count's plural text is the language's.
    if (event->type() == QEvent::LanguageChange) refreshList();
}

void DesktopRecommendedStyleResultPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Made while the server was away, the recommendation lists its styles once the catalogue comes.
    services::refreshCatalogue(container_, services::ItemType::style);
}

// The frames take their height and title when constructed, so a change of either means new ones.
// paneHeight_ and infoTitle_ keep the last inputs; a call that repeats them does nothing, which
// lets resizeEvent and refreshCard call this freely.
void DesktopRecommendedStyleResultPage::buildPanes(int height, const QString& infoTitle) {
    if (height == paneHeight_ && infoTitle == infoTitle_ && infoPane_) return;
    paneHeight_ = height;
    infoTitle_ = infoTitle;
    // The bodies outlive the frames.
    stylesBody_->setParent(nullptr);
    // Deleting a widget deletes its children, so both bodies are taken out of the old frames
    // before those go; otherwise the list and the card would go with them.
    infoBody_->setParent(nullptr);
    delete stylesPane_;
    delete infoPane_;
    stylesPane_ = new DesktopDetailWidget(container_, QString(), height, {DesktopDetailTab::style}, {stylesBody_});
    stylesPane_->setObjectName("recommendedStyleResult.styles");
    // Stretch 1 gives the styles pane all the width that the divider and the fixed information
    // pane leave.
    row_->insertWidget(0, stylesPane_, 1);
    // The shown style's name over its card, as on the home page.
    infoPane_ = new DesktopDetailWidget(container_, infoTitle, height, {DesktopDetailTab::info}, {infoBody_});
    infoPane_->setObjectName("recommendedStyleResult.info");
    infoPane_->setFixedWidth(infoWidth());
    row_->addWidget(infoPane_);
}

QString DesktopRecommendedStyleResultPage::songLabelText() const { return songBox_->label(); }
QString DesktopRecommendedStyleResultPage::countText() const { return count_->text(); }

void DesktopRecommendedStyleResultPage::refreshList() {
    widgets::showRecommendFailure(*message_, *messageBox_, container_.read(services::recommendFailureProvider));
    const auto& styles = container_.read(services::harmletedListProvider);
    // Stored before use, since the catalogue listener compares the next state with it.
    away_ = services::recommendationUnanswered(container_);
    list_->setRows(contentRows(styles));
    list_->setVisible(!away_);
    unanswered_->setVisible(away_);
    // Without an answer the number of styles is not known, so the count is left blank instead of
    // saying zero.
    count_->setText(away_ ? QString()
                         : widgets::contentCountText(styles.size(), model::ContentType::style, widgets::textsOf(this)));
}

void DesktopRecommendedStyleResultPage::refreshCard() {
    const bool shown = container_.read(services::contentsDetailedProvider);
    const auto& style = container_.read(services::selectedStyleProvider);
    // The style is read whether or not the flag is set, so the provider has to hold one even while
    // no card shows.
    const std::string id = style->id();
    // Done before the early return below, so that the title follows a changed name even when the
    // card stays. The card lives in infoBody_ and survives the new frames.
    buildPanes(paneHeight_, shown ? QString::fromStdString(style->name()) : QString());
    // The selection and the flag notify separately; a second notification for the same style keeps
    // the card instead of building it again. card_ is a QPointer, so a card destroyed elsewhere
    // counts as none.
    if (card_ && shown && id == cardId_) return;
    delete card_;
    // Cleared together with the card, so that with the flag off no id is left without its card.
    cardId_.clear();
    if (!shown) return;
    widgets::CardOptions options;
    options.showPackInfo = true;
    options.installNow = installNowRoad();
    options.connectKeyboard = connectKeyboardAction(container_);
    card_ = new widgets::ContentCard(container_, services::ItemType::style, id, std::move(options));
    card_->setObjectName("recommendedStyleResult.card");
    cardId_ = id;
    // The layout makes the card a child of infoBody_, which then owns it; deleting the card later
    // also takes it out of the layout.
    infoBody_->layout()->addWidget(card_);
}

}  // namespace app::desktop
