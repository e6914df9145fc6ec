/*
 * Builds a search page from one header and a stack of four filter panels that share a single
 * keyword field. The header does the geometry for the field and the tab row as well, and when its
 * height changes it makes the page place the stack again beneath it. Taps and swipes both end in
 * showTab, which keeps the tab row, the stack and the current index in step. A search leaves
 * through finish, which pops the page with its keys, and the coroutine that pushed the page turns
 * the popped value back into an optional.
 */
#include "app/compact/advanced_search_page.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <algorithm>

#include "app/compact/app_bar.h"
#include "app/compact/filter_panel.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/compact/search_result_page.h"
#include "app/compact/side_swipe.h"
#include "app/compact/units.h"
#include "app/desktop/home_parts.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

using model::ContentType;
using services::ProviderContainer;
using widgets::drovikColors;

namespace {

constexpr char32_t kAdvancedSearchGlyph = 0xE901;
constexpr double kTitleInset = 16;
constexpr double kTitleIcon = 21;
constexpr double kTitleGap = 8;
constexpr double kKeywordInset = 24;
constexpr double kKeywordPadding = 16;
constexpr double kKeywordFieldHeight = 30;
constexpr double kKeywordRadius = 12;

// The tabs: type, icon, label.
struct AdvancedTab {
    ContentType type;
    char32_t glyph;
    l10n::Key label;
};
// The order is the tab index: makePanel's cases, the stack and the 0 to 3 bounds all count on it,
// so a new or moved row has to be matched there.
constexpr AdvancedTab kAdvancedTabs[] = {
    {ContentType::style, 0xE803, l10n::Key::style},
    {ContentType::voice, 0xE804, l10n::Key::voice},
    {ContentType::multipad, 0xE801, l10n::Key::multipad},
    // The song tab alone takes the plural.
    {ContentType::song, 0xE800, l10n::Key::songs},
};

QColor halfOf(QColor color) {
    color.setAlphaF(color.alphaF() * 0.5);
    return color;
}

QString advancedTypeName(ContentType type) {
    // Keeps what follows the first dot, so "a.b" gives "b" and a text without a dot gives an empty
    // name.
    return QString::fromStdString(model::toString(type)).section('.', 1);
}

}  // namespace

// ---- header

class AdvancedSearchPage::Header : public QWidget {
public:
    // layOut reaches through the page to its keyword field, tab row and stack, so nothing may
    // trigger it before the page's constructor has made all three.
    Header(ProviderContainer& container, AdvancedSearchPage* page)
        : QWidget(page), container_(container), page_(page) {
        setObjectName(page->name("header"));
        demo_ = mobileDemoArea(this);
        cancel_ = new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
            const Units units = Units::of(this);
            painter.setPen(drovikColors().tabLabelColor());
            painter.setFont(
                widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(1.92)));
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                             widgets::textsOf(this).cansel());
        });
        cancel_->setParent(this);
        cancel_->setObjectName(page->name("cancel"));
        connect(cancel_, &QAbstractButton::clicked, page, [page] { page->finish(std::nullopt); });
        // A change of the selected instrument can show or hide the DEMO strip, which moves
        // everything below it.
        subscriptions_.push_back(container.listen(services::selectedInstrumentProvider,
                                                  [this](const auto&) { layOut(); }));
    }

    // Works down the header with a running top. At one pixel per unit and without the strip, the
    // title row starts at 10, the keyword row at 58 and the tab row at 122, which leaves 171 - 1 -
    // 122 = 48 for the tabs.
    void layOut() {
        const Units units = Units::of(this);
        const bool demo = services::isDemoMode(container_);
        int top = units.px(kTopGap);
        demo_->setVisible(demo);
        if (demo) {
            demo_->setGeometry(0, top, width(), units.px(mobileDemoAreaHeight));
            top += units.px(mobileDemoAreaHeight);
        }
        titleRow_ = QRect(units.px(kTitleInset), top, width() - 2 * units.px(kTitleInset),
                          units.px(kTitleRowHeight));
        const QFont font =
            widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(1.92));
        // Measured with the same font settings the button paints with. The text is right-aligned,
        // so the extra width becomes tap room on its left.
        const int cancelWidth =
            QFontMetrics(font).horizontalAdvance(widgets::textsOf(this).cansel()) + units.px(16);
        // QRect::right() is the last column inside the rectangle, hence the + 1 to reach the true
        // edge.
        cancel_->setGeometry(titleRow_.right() + 1 - cancelWidth, top, cancelWidth,
                             titleRow_.height());
        top += titleRow_.height();
        keywordBox_ = QRect(units.px(kKeywordInset), top, width() - 2 * units.px(kKeywordInset),
                            units.px(kKeywordRowHeight));
        const int field = units.px(kKeywordFieldHeight);
        page_->keyword_->setGeometry(keywordBox_.left() + units.px(kKeywordPadding),
                                     keywordBox_.center().y() - field / 2 + 1,
                                     keywordBox_.width() - 2 * units.px(kKeywordPadding), field);
        page_->keyword_->setFont(
            widgets::appFont(widgets::FontFace::regular, units.font(20), units.length(1.2)));
        top += keywordBox_.height();
        const int height = units.px(kHeaderHeight + (demo ? mobileDemoAreaHeight : 0.0));
        // The header's last pixel row stays free for the divider that paintEvent draws; a child
        // placed over it would hide the line.
        page_->tabRow_->setGeometry(0, top, width(), std::max(0, height - 1 - top));
        // Fixing the height can send a resize event that runs layOut again; the comparison ends
        // that second pass. The page itself gets no resize event from this, so it is told to move
        // its stack.
        if (this->height() != height) {
            setFixedHeight(height);
            page_->placePages();
        }
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        layOut();
    }
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        const auto& colors = drovikColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), colors.contentsModal());
        // The title, with its icon, at half opacity.
        const double icon = units.length(kTitleIcon);
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons, kAdvancedSearchGlyph,
                            QRectF(titleRow_.left(), titleRow_.center().y() - icon / 2, icon, icon),
                            halfOf(colors.tabLabelColor()));
        painter.setPen(halfOf(colors.tabLabelColor()));
        painter.setFont(
            widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(1.92)));
        const int left = titleRow_.left() + static_cast<int>(icon + units.length(kTitleGap));
        // The title's room ends where CANCEL begins, so a long title is clipped there and does not
        // run under the button.
        painter.drawText(QRect(left, titleRow_.top(), cancel_->x() - left, titleRow_.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, widgets::textsOf(this).advancedSearch());
        painter.setPen(QPen(colors.cancelButtonBorderColor(), 0.5));
        painter.setBrush(colors.listBorderColor());
        // The header paints the keyword box; the frameless line edit lies inside it as a child.
        painter.drawRoundedRect(QRectF(keywordBox_).adjusted(0.25, 0.25, -0.25, -0.25),
                                units.radius(kKeywordRadius), units.radius(kKeywordRadius));
        painter.fillRect(QRect(0, height() - 1, width(), 1), colors.dividerColor());
    }

private:
    ProviderContainer& container_;
    AdvancedSearchPage* page_;
    QWidget* demo_;
    QAbstractButton* cancel_;
    QRect titleRow_;
    QRect keywordBox_;
    std::vector<services::Subscription> subscriptions_;
};

// ---- page

AdvancedSearchPage::AdvancedSearchPage(ProviderContainer& container, AdvancedSearchOpening opening,
                                       QWidget* parent)
    : QWidget(parent),
      container_(container),
      current_(std::clamp(opening.initialTabIndex, 0, 3)),
      autofocus_(opening.autofocus) {
    // Has to come first, because name() puts this object name in front of each part's name.
    setObjectName("compact.advancedSearch");
    keyword_ = new QLineEdit(opening.searchText);
    keyword_->setObjectName(name("keyword"));
    keyword_->setFrame(false);
    desktop::followColours(container, keyword_, false);
    // Fades the whole field, typed text and placeholder alike. The field takes ownership of the
    // effect.
    auto* half = new QGraphicsOpacityEffect(keyword_);
    half->setOpacity(0.5);
    keyword_->setGraphicsEffect(half);
    desktop::followTexts(keyword_, [this](const l10n::L10n& texts) {
        keyword_->setPlaceholderText(texts.search());
    });
    // Submitting from the keyboard only ends the editing.
    connect(keyword_, &QLineEdit::returnPressed, keyword_, [this] { keyword_->clearFocus(); });

    std::vector<IconTab> iconTabs;
    // Each label is a function of the texts, not a fixed string, so the tab row can ask for it
    // again in another language.
    for (const AdvancedTab& each : kAdvancedTabs) {
        iconTabs.push_back(
            {name("tab.") + advancedTypeName(each.type), each.glyph,
             [key = each.label](const l10n::L10n& texts) { return texts.text(key); }});
    }
    IconTabMetrics metrics;
    // What the header has left for the tabs: 171 - 10 - 48 - 64 - 1 = 48 units, the same sum
    // layOut reaches.
    metrics.height = kHeaderHeight - kTopGap - kTitleRowHeight - kKeywordRowHeight - 1;
    metrics.start = 16;
    metrics.inset = 12;
    metrics.fontSize = 16;
    tabRow_ = new IconTabRow(
        name("tabs"), std::move(iconTabs), [this](int index) { tapTab(index); }, metrics);
    header_ = new Header(container, this);
    // The field and the tab row move into the header so that layOut can place them in the header's
    // own coordinates.
    keyword_->setParent(header_);
    tabRow_->setParent(header_);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(name("pages"));
    // The panels are built after the keyword field because each one is handed it. They join the
    // stack in tab order, so a tab index is also a stack index.
    for (int index = 0; index < 4; ++index) {
        panels_[static_cast<std::size_t>(index)] = makePanel(index);
        pages_->addWidget(panel(index));
    }
    // The index equals current_ here, so no panel is made twice; this only marks the tab and
    // brings its panel to the front.
    showTab(current_);
    new SideSwipe(pages_, [this](bool towardsNext, QWidget*) {
        // At either end the swipe is reported as not taken: from tab 3 towards the next one, 4 is
        // out of range.
        const int next = current_ + (towardsNext ? 1 : -1);
        if (next < 0 || next > 3) return SideSwipe::Taken::no;
        swipeToTab(next);
        return SideSwipe::Taken::yes;
    });
}

AdvancedSearchPage::~AdvancedSearchPage() = default;

QString AdvancedSearchPage::name(const QString& part) const {
    return objectName() + "." + part;
}

QWidget* AdvancedSearchPage::header() const {
    return header_;
}

QWidget* AdvancedSearchPage::panel(int index) const {
    // at() throws for an index outside 0 to 3; a negative one turns into a huge unsigned value and
    // throws as well.
    return panels_.at(static_cast<std::size_t>(index));
}

QWidget* AdvancedSearchPage::makePanel(int index) {
    // The two panels made as screens receive the field through the arguments, the other two
    // through their constructor. All share the one field, so the keyword survives a change of tab.
    const ScreenArgs panelArgs{{"searchController", QVariant::fromValue<QObject*>(keyword_)}};
    switch (index) {
        case 0: return makeScreen(Screen::styleFilterPanel, container_, panelArgs);
        case 1: return new FilterPanel(container_, ContentType::voice, keyword_);
        case 2: return makeScreen(Screen::multiPadFilterPanel, container_, panelArgs);
        default: return new FilterPanel(container_, ContentType::song, keyword_);
    }
}

// Opening a different tab replaces that tab's hidden panel, not the one going out of view, which
// stays in the stack until its own tab is opened again. Choosing the current tab keeps its panel
// as it is.
void AdvancedSearchPage::showTab(int index) {
    if (index != current_) {
        // The tab view keeps no panel off screen: the one coming into view is made anew.
        auto& slot = panels_[static_cast<std::size_t>(index)];
        QWidget* old = slot;
        slot = makePanel(index);
        // Inserting pushes the old panel to index + 1; removing it then puts the later tabs back
        // at their own numbers.
        pages_->insertWidget(index, slot);
        pages_->removeWidget(old);
        old->hide();
        // removeWidget neither deletes a panel nor takes it from its parent, so the old one is
        // detached and deleted here.
        old->setParent(nullptr);
        old->deleteLater();
    }
    current_ = index;
    tabRow_->setCurrent(index);
    pages_->setCurrentIndex(index);
}

void AdvancedSearchPage::tapTab(int index) {
    if (index >= 0 && index < 4) showTab(index);
}

void AdvancedSearchPage::swipeToTab(int index) {
    if (index >= 0 && index < 4) showTab(index);
}

void AdvancedSearchPage::finish(std::optional<model::SearchContentsKeys> keys) {
    PageStack* stack = PageStack::nearest(this);
    // Without this check, a late call such as a second tap on CANCEL could pop whatever page is
    // now on top.
    if (!stack || stack->top() != this) return;
    stack->pop(keys ? QVariant::fromValue(*keys) : QVariant());
}

void AdvancedSearchPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    // CANCEL takes the width of its new text.
    header_->layOut();
    tabRow_->layOut();
}

void AdvancedSearchPage::mousePressEvent(QMouseEvent* event) {
    // A tap that no control takes ends the typing.
    keyword_->clearFocus();
    QWidget::mousePressEvent(event);
}

void AdvancedSearchPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag is spent on the first show, so a page shown again does not pull the focus back to
    // the field.
    if (autofocus_) {
        autofocus_ = false;
        keyword_->setFocus(Qt::OtherFocusReason);
    }
}

void AdvancedSearchPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    header_->setGeometry(0, 0, width(), header_->height());
    // Called outright because a header whose size did not change gets no resize event. placePages
    // comes last, since it reads the height that layOut may have changed.
    header_->layOut();
    placePages();
}

void AdvancedSearchPage::placePages() {
    pages_->setGeometry(0, header_->height(), width(), std::max(0, height() - header_->height()));
}

void AdvancedSearchPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().contentsModal());
}

// ---- openers

services::Task<std::optional<model::SearchContentsKeys>> openAdvancedSearch(
    QWidget* from, ProviderContainer& container, AdvancedSearchOpening opening) {
    // The root stack is looked up before the page is made, so without one nothing is built and the
    // result is none.
    PageStack* root = PageStack::root(from);
    if (!root) co_return std::nullopt;
    auto pushed = root->pushForResult(makeScreen(Screen::advancedSearch, container,
                                                 {{"searchText", opening.searchText},
                                                  {"initialTabIndex", opening.initialTabIndex},
                                                  {"autofocus", opening.autofocus}}),
                                      RouteKind::fullScreen);
    const QVariant result = co_await pushed;
    // A cancelled page pops an empty QVariant, whose type does not match, so it ends as none like
    // any value of another type.
    if (result.metaType() != QMetaType::fromType<model::SearchContentsKeys>())
        co_return std::nullopt;
    co_return result.value<model::SearchContentsKeys>();
}

void finishAdvancedSearch(QWidget* panel, const model::SearchContentsKeys& keys) {
    // Climbs from the panel itself through its parents and stops at the first page, so only the
    // innermost one is closed.
    for (QWidget* up = panel; up; up = up->parentWidget()) {
        if (auto* page = dynamic_cast<AdvancedSearchPage*>(up)) {
            page->finish(keys);
            return;
        }
    }
}

}  // namespace app::compact
