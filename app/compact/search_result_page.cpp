/*
 * Shows the results of one search in four tabs under an app bar with the keyword, filter chips and
 * a sort control. The lists are not held by the page: they live in app-wide search providers, and
 * the page redraws whenever one of them changes. A chip tap flips a flag in flags_ and starts a
 * new search for all four types, whose results come back through those providers. Tapping the
 * keyword opens the advanced search, which may push another result page on top; when that one is
 * left with back, this page searches again. Most geometry is computed in AppBar::layOut, which
 * also places widgets that belong to the page.
 */
#include "app/compact/search_result_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <algorithm>
#include <stdexcept>

#include "app/compact/advanced_button.h"
#include "app/compact/advanced_search_page.h"
#include "app/compact/app_bar.h"
#include "app/compact/bar_kinds.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/page_stack.h"
#include "app/compact/result_lists.h"
#include "app/compact/screens.h"
#include "app/compact/side_swipe.h"
#include "app/compact/units.h"
#include "app/desktop/favorites_page.h"
#include "app/desktop/home_state.h"
#include "app/services/advanced_search_filters.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/services/search_all_kinds.h"
#include "app/services/search_lists.h"
#include "app/widgets/app_bar_background.h"
#include "app/widgets/count_text.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"
#include "app/widgets/sort_popup.h"

namespace app::compact {

using model::ContentType;
using services::FilterGroup;
using services::ProviderContainer;
using widgets::drovikColors;

namespace {

// The tabs, in ContentType order: icon and the singular label.
struct ResultTab {
    ContentType type;
    char32_t glyph;
};
// A tab's position here doubles as its page index in the stack and must equal its ContentType
// value, since the constructor casts the type straight to current_. Reordering the rows or the
// enum alone would open the wrong tab.
constexpr ResultTab kResultTabs[] = {
    {ContentType::style, 0xE803},
    {ContentType::voice, 0xE804},
    {ContentType::multipad, 0xE801},
    {ContentType::song, 0xE800},
};

// The chip row's order of the kinds; tempo comes between sub-categories and beats.
struct ChipKind {
    std::optional<FilterGroup> group;  // none: the tempo chip
    const char* name;
};
// The names go into chip object names, such as "chip.areas.0". The order differs from
// FilterGroup's, so look groups up by value and not by position in this table.
constexpr ChipKind kChipKinds[] = {
    {FilterGroup::areas, "areas"},
    {FilterGroup::categories, "categories"},
    {FilterGroup::types, "types"},
    {FilterGroup::tags, "tags"},
    {FilterGroup::subcategories, "subcategories"},
    {std::nullopt, "tempo"},
    {FilterGroup::beats, "beats"},
};

// Lengths in layout units, not pixels; Units scales them to the widget where they are used.
constexpr double kBackWidth = 60;
constexpr double kBackHeight = 44;
constexpr double kBackIcon = 32;
constexpr double kSlotGap = 12;
constexpr double kSlotWidth = 56;
constexpr double kSlotHeight = 44;
constexpr double kSearchBarRadius = 12;
constexpr double kResultSortWidth = 127;
constexpr double kResultStart = 16;
constexpr double kChipGap = 8;
constexpr double kEmptyIcon = 64;
constexpr double kEmptyGap = 16;

// Keeps what follows the first dot, so a text of the form "x.style" gives "style". A text without
// a dot would give an empty name.
QString resultTypeName(ContentType type) {
    return QString::fromStdString(model::toString(type)).section('.', 1);
}

// One type's vocabulary as the chip row looks keywords up in it, by FilterGroup; nullptr where
// the type has no such kind. Nothing while it has no value.
using ChipVocabulary = std::array<const services::StringList*, 6>;

template <class Record>
const Record* recordOf(ProviderContainer& container,
                       const services::AsyncProvider<Record>& provider) {
    return container.read(provider).valueOrNull();
}

// Two kinds of nothing are kept apart: std::nullopt means the vocabulary has no value yet and no
// chips can be made, while a nullptr entry means this type has no such kind. A voice, for example,
// has no entry for beats, so beat keywords in a voice filter get no chip. The entries are
// addresses of lists, not copies, so use the result at once and do not keep it.
std::optional<ChipVocabulary> chipVocabularyOf(ProviderContainer& container, ContentType type) {
    ChipVocabulary found{};
    const auto put = [&found](FilterGroup group, const services::StringList& list) {
        found.at(static_cast<std::size_t>(group)) = &list;
    };
    switch (type) {
        case ContentType::style: {
            const auto* words = recordOf(container, services::styleKeywordListProvider);
            if (!words) return std::nullopt;
            put(FilterGroup::areas, words->regions);
            put(FilterGroup::categories, words->category);
            put(FilterGroup::tags, words->tags);
            put(FilterGroup::beats, words->beat);
            return found;
        }
        case ContentType::voice: {
            const auto* words = recordOf(container, services::voiceKeywordListProvider);
            if (!words) return std::nullopt;
            put(FilterGroup::areas, words->regions);
            put(FilterGroup::categories, words->categories);
            put(FilterGroup::types, words->types);
            put(FilterGroup::subcategories, words->subcategories);
            return found;
        }
        case ContentType::multipad: {
            const auto* words = recordOf(container, services::multipadKeywordsListProvider);
            if (!words) return std::nullopt;
            put(FilterGroup::areas, words->regions);
            put(FilterGroup::categories, words->categories);
            put(FilterGroup::types, words->types);
            put(FilterGroup::beats, words->beat);
            return found;
        }
        case ContentType::song: {
            const auto* regions = container.read(services::songRegionsListProvider).valueOrNull();
            if (!regions) return std::nullopt;
            put(FilterGroup::areas, *regions);
            return found;
        }
        case ContentType::pack:
            break;
    }
    return std::nullopt;
}

QColor withOpacity(QColor color, double opacity) {
    // Scales the alpha the colour already has: 0.8 at opacity 0.5 becomes 0.4.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// The read-only search bar: the keyword at half opacity, or "SEARCH" (not a translated text).
class SearchBar : public QAbstractButton {
public:
    explicit SearchBar(QString keyword) {
        setText(keyword.isEmpty() ? QStringLiteral("SEARCH") : std::move(keyword));
        // Its fixed word is English in every language.
        setLocale(QLocale(QLocale::English));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        const auto& colors = drovikColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.cancelButtonBorderColor(), 0.5));
        painter.setBrush(colors.listBorderColor());
        // The half-unit pen is centred on the outline, so the box is drawn a quarter inside the
        // widget to keep the border from being cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25),
                                units.radius(kSearchBarRadius), units.radius(kSearchBarRadius));
        painter.setPen(withOpacity(colors.tabLabelColor(), 0.5));
        const QFont font =
            widgets::appFont(widgets::FontFace::regular, units.font(18), units.length(1.2));
        painter.setFont(font);
        const QRect box = rect().adjusted(units.px(16), 0, -units.px(16), 0);
        // The text is elided to the same inset box it is drawn in, so a long keyword ends in an
        // ellipsis before the right edge.
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(text(), Qt::ElideRight, box.width()));
    }
};

// The empty state of a tab page: the icon and the two texts, centred in an area scaled by the
// screen height.
class EmptyState : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        const auto& colors = drovikColors();
        const auto texts = widgets::textsOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The block is centred in this area and not in the whole page, so on a tall page it sits
        // above the middle; a page shorter than the area uses its own height.
        const double area =
            std::min<double>(height(), units.spacing(SearchResultPage::kEmptyAreaHeight));
        const QFont font =
            widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(1.2));
        const int line = QFontMetrics(font).height();
        const double icon = units.length(kEmptyIcon);
        // Icon, gap, line, gap, line. With an area of 400, an icon of 64, gaps of 16 and lines of
        // 20, the block is 136 high and starts at 132; the texts then start at 212 and 248, and
        // 132 is left below.
        const double block = icon + 2 * units.spacing(kEmptyGap) + 2 * line;
        double top = (area - block) / 2;
        widgets::paintAsset(painter, "assets/images/no_result_icon.svg",
                            QRectF((width() - icon) / 2, top, icon, icon), colors.tabLabelColor());
        top += icon + units.spacing(kEmptyGap);
        painter.setFont(font);
        painter.setPen(colors.tabLabelColor());
        painter.drawText(QRectF(0, top, width(), line), Qt::AlignCenter, texts.noResult());
        top += line + units.spacing(kEmptyGap);
        painter.setPen(withOpacity(colors.tabLabelColor(), 0.5));
        painter.drawText(QRectF(0, top, width(), line), Qt::AlignCenter, texts.tryAnotherSearch());
    }
};

template <class Meta>
services::ContentsList<Meta> searchListOf(ProviderContainer& container) {
    return container.read(services::searchListProviderOf<Meta>());
}

}  // namespace

// ---- app bar

class SearchResultPage::AppBar : public QWidget {
public:
    // The page must have its object name by now, because the child names are built from it. Its
    // tab row, sort control, chip area and page stack are not touched here but in layOut, which
    // therefore may run only once they all exist.
    AppBar(ProviderContainer& container, SearchResultPage* page)
        : QWidget(page), container_(container), page_(page) {
        setObjectName(page->name("appBar"));
        demo_ = mobileDemoArea(this);
        back_ = new widgets::PaintedButton([](QPainter& painter, const QRect& box, bool) {
            // The 32-unit chevron in its 60 x 44 touch area.
            const double side = box.height() * kBackIcon / kBackHeight;
            widgets::paintAsset(
                painter, "assets/images/chevron_backward.svg",
                QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                drovikColors().tabLabelColor());
        });
        back_->setParent(this);
        back_->setObjectName(page->name("back"));
        connect(back_, &QAbstractButton::clicked, page, [page] { page->back(); });
        searchBar_ = new SearchBar(QString::fromStdString(page->keys().text));
        searchBar_->setParent(this);
        searchBar_->setObjectName(page->name("searchBar"));
        connect(searchBar_, &QAbstractButton::clicked, page,
                [page] { services::detach(page->refine()); });
        slot_ = new QWidget(this);
        slot_->setObjectName(page->name("keyboardSlot"));
        keyboard_ = CommonMobileWidgets::keyboardIconButton(container, 1.0);
        keyboard_->setParent(slot_);
        // Choosing or dropping a keyboard shows or hides the demo band, which moves everything
        // below it.
        subscriptions_.push_back(container.listen(services::selectedInstrumentProvider,
                                                  [this](const auto&) { layOut(); }));
    }

    // Stacks the rows from the top down, with `top` as the running edge; the demo band and the
    // chip row take space only while they show. Call it again after anything that changes the
    // keyboard selection, the width or the content of the rows.
    void layOut() {
        const Units units = Units::of(this);
        const bool demo = services::isDemoMode(container_);
        // Counts the keywords of all four types, so the row keeps its place when the shown tab has
        // no chips of its own and the bar does not jump between tabs.
        const bool chips = page_->flags_.countAdvancedButtons() != 0;
        int top = units.px(kTopGap);
        demo_->setVisible(demo);
        if (demo) {
            demo_->setGeometry(0, top, width(), units.px(mobileDemoAreaHeight));
            top += units.px(mobileDemoAreaHeight + kDemoGap);
        }
        const int row = units.px(kSearchRowHeight);
        back_->setGeometry(0, top + (row - units.px(kBackHeight)) / 2, units.px(kBackWidth),
                           units.px(kBackHeight));
        const int slotLeft = width() - units.px(kSlotWidth);
        slot_->setGeometry(slotLeft, top + (row - units.px(kSlotHeight)) / 2, units.px(kSlotWidth),
                           units.px(kSlotHeight));
        const QSize button = keyboard_->sizeHint();
        // Centred in the slot at its own preferred size; the coordinates are relative to the slot,
        // its parent.
        keyboard_->setGeometry(QRect(
            QPoint((slot_->width() - button.width()) / 2, (slot_->height() - button.height()) / 2),
            button));
        // No keyboard selected: the slot stays empty.
        keyboard_->setVisible(!demo);
        const int barLeft = back_->geometry().right() + 1;
        // The search bar takes whatever width is left between the back button and the keyboard
        // slot.
        searchBar_->setGeometry(barLeft, top, slotLeft - units.px(kSlotGap) - barLeft, row);
        top += row;
        page_->chips_->setVisible(chips);
        if (chips) {
            page_->chips_->setGeometry(0, top, width(), units.px(kChipRowHeight));
            top += units.px(kChipRowHeight);
        }
        page_->tabRow_->setGeometry(0, top, width(), units.px(kTabRowHeight));
        top += units.px(kTabRowHeight);
        // The sort row takes what the bar's height leaves under the tab row.
        const int total = units.px(preferredHeight(!demo, chips));
        // Each row is rounded to pixels by itself, so their sum can differ from the rounded total.
        // The sort row absorbs the difference but never gets lower than its own height.
        sortRow_ = QRect(0, top, width(), std::max(units.px(kSortRowHeight), total - top));
        const int sortHeight = units.px(kSortRowHeight) - units.px(12);
        sortBox_ = QRect(units.px(kResultStart), sortRow_.center().y() - sortHeight / 2,
                         units.px(kResultSortWidth), sortHeight);
        // The label stands inset in its box, as the desktop pages' does.
        page_->sort_->setGeometry(sortBox_.adjusted(units.px(widgets::kSortInset), 0, 0, 0));
        // QRect::bottom() is the last pixel inside, hence one added for the height and one for the
        // line: a row starting at 170 and 48 high ends at 217 and makes the bar 219 high.
        const int height = sortRow_.bottom() + 1 + 1;  // and the bottom line
        // Setting the height can send a resize event, which calls layOut again. The second pass
        // finds the height unchanged, so the recursion stops there. The pages start at the bar's
        // lower edge and must move with it.
        if (this->height() != height) {
            setFixedHeight(height);
            page_->placePages();
        }
        update();
    }

    QAbstractButton* back() const { return back_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        layOut();
    }
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        widgets::paintAppBarBackground(painter, rect(), false);
        const auto& colors = drovikColors();
        // The tab row's thin bottom line.
        const QRect tabs = page_->tabRow_->geometry();
        painter.fillRect(QRect(0, tabs.bottom(), width(), 1), colors.dividerColor());
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(colors.tabLabelColor(), 0.08));
        painter.drawRoundedRect(QRectF(sortBox_), units.radius(8), units.radius(8));
    }

private:
    ProviderContainer& container_;
    SearchResultPage* page_;
    QWidget* demo_;
    QAbstractButton* back_;
    QAbstractButton* searchBar_;
    QWidget* slot_;
    QAbstractButton* keyboard_;
    QRect sortRow_;
    QRect sortBox_;
    std::vector<services::Subscription> subscriptions_;
};

// ---- tab page

class SearchResultPage::TabPage : public QWidget {
public:
    // Takes over the three widgets as children, so they are deleted with the page.
    TabPage(desktop::InformationStrip* count, ResultList* list, QWidget* empty)
        : count_(count), list_(list), empty_(empty) {
        count->setParent(this);
        list->setParent(this);
        empty->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const Units units = Units::of(this);
        const int strip = units.px(kCountStripHeight);
        count_->setFixedHeight(strip);
        count_->layout()->setContentsMargins(units.px(4), 0, units.px(24), 0);
        // The label is found by its object name, which must stay the strip's name plus ".text"; if
        // none matches, the font is simply left alone.
        if (auto* text = count_->findChild<QWidget*>(count_->objectName() + ".text"))
            text->setFont(widgets::appFont(widgets::FontFace::regular, units.font(10), 1.2));
        count_->setGeometry(0, 0, width(), strip);
        // The list and the empty state share one rectangle; SearchResultPage::refresh shows one of
        // them and hides the other.
        list_->setGeometry(0, strip, width(), height() - strip);
        empty_->setGeometry(0, strip, width(), height() - strip);
    }

private:
    desktop::InformationStrip* count_;
    ResultList* list_;
    QWidget* empty_;
};

// ---- page

double SearchResultPage::preferredHeight(bool keyboardSelected, bool chipRow) {
    // Heights in layout units. The four values are given outright and not summed from the rows:
    // the chip row adds 61 with a keyboard and 65 without, so do not derive one value from
    // another.
    if (keyboardSelected) return chipRow ? 218 : 157;
    return chipRow ? 274 : 209;
}

SearchResultPage::SearchResultPage(ProviderContainer& container, model::SearchContentsKeys keys,
                                   QWidget* parent)
    : QWidget(parent), container_(container), flags_(std::move(keys)) {
    setObjectName("compact.searchResult");
    // Tested before the type is used as an index. The type is read from flags_ because `keys` has
    // been moved from by then.
    if (flags_.keys().contentType == ContentType::pack)
        throw std::invalid_argument("a pack has no search result tab");
    current_ = static_cast<int>(flags_.keys().contentType);

    std::vector<IconTab> iconTabs;
    for (const ResultTab& each : kResultTabs) {
        iconTabs.push_back({name("tab.") + resultTypeName(each.type), each.glyph,
                            [type = each.type](const l10n::L10n& texts) {
                                return desktop::contentTypeLabel(type, texts);
                            }});
    }
    IconTabMetrics metrics;
    metrics.height = kTabRowHeight;
    metrics.start = kResultStart;
    metrics.inset = 12;
    metrics.fontSize = 16;
    // The tab row, the sort control and the chip area are made before the app bar, whose layOut
    // places them, and become its children once it exists.
    tabRow_ = new IconTabRow(
        name("tabs"), std::move(iconTabs), [this](int index) { tapTab(index); }, metrics);
    sort_ = new widgets::SortPopup(currentType(), [this](ContentType, services::SortOrder order) {
        // The tab shown at the moment of the choice, whatever type the control was built for.
        std::visit(
            [&](auto provider) { container_.notifier(provider.get())->contentsListSort(order); },
            services::getSearchListProvider(currentType()));
    });
    sort_->setObjectName(name("sort"));
    chips_ = new QScrollArea;
    chips_->setObjectName(name("chips"));
    chips_->setFrameShape(QFrame::NoFrame);
    chips_->setWidgetResizable(false);
    chips_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips_->viewport()->setAutoFillBackground(false);
    chips_->setStyleSheet(QStringLiteral("background: transparent;"));
    appBar_ = new AppBar(container, this);
    tabRow_->setParent(appBar_);
    sort_->setParent(appBar_);
    chips_->setParent(appBar_);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(name("pages"));
    // The pages are added in table order, so that the stack's index and the tab index are the same
    // number. Each refresh needs the sort control, which was made above.
    for (const ResultTab& each : kResultTabs) {
        Tab& made = tabs_[static_cast<std::size_t>(each.type)];
        made.count = new desktop::InformationStrip(name("count.") + resultTypeName(each.type));
        made.list = withBarKind(each.type, [&]<class Meta>() {
            return new ResultList(container, searchListOf<Meta>(container));
        });
        made.empty = new EmptyState;
        made.empty->setObjectName(name("empty.") + resultTypeName(each.type));
        made.page = new TabPage(made.count, made.list, made.empty);
        pages_->addWidget(made.page);
        refresh(each.type);
    }
    // A change in one list refreshes that type's tab, shown or not, and then rebuilds the bar for
    // whichever tab is shown.
    const auto watch = [this](ContentType type) {
        return [this, type](const auto&) {
            refresh(type);
            rebuild();
        };
    };
    subscriptions_.push_back(
        container.listen(services::styleSearchListProvider, watch(ContentType::style)));
    subscriptions_.push_back(
        container.listen(services::voiceSearchListProvider, watch(ContentType::voice)));
    subscriptions_.push_back(
        container.listen(services::multipadSearchListProvider, watch(ContentType::multipad)));
    subscriptions_.push_back(
        container.listen(services::songSearchListProvider, watch(ContentType::song)));
    // The chip row follows the vocabularies as they arrive, without a search.
    const auto chips = [this](const auto&) { buildChips(); };
    subscriptions_.push_back(container.listen(services::styleKeywordListProvider, chips));
    subscriptions_.push_back(container.listen(services::voiceKeywordListProvider, chips));
    subscriptions_.push_back(container.listen(services::multipadKeywordsListProvider, chips));
    subscriptions_.push_back(container.listen(services::songRegionsListProvider, chips));
    showTab(current_);
    rebuild();
    new SideSwipe(pages_, [this](bool towardsNext, QWidget*) {
        // From the first tab a swipe back gives -1, and from the last a swipe on gives 4; both are
        // declined and the page stays put.
        const int next = current_ + (towardsNext ? 1 : -1);
        if (next < 0 || next >= static_cast<int>(std::size(kResultTabs)))
            return SideSwipe::Taken::no;
        swipeToTab(next);
        return SideSwipe::Taken::yes;
    });
}

SearchResultPage::~SearchResultPage() {
    // The callbacks hold `this`, so they are dropped first, while the members and child widgets
    // they use still exist.
    subscriptions_.clear();
}

QString SearchResultPage::name(const QString& part) const {
    return objectName() + "." + part;
}

ContentType SearchResultPage::currentType() const {
    return kResultTabs[current_].type;
}

QWidget* SearchResultPage::appBar() const {
    return appBar_;
}

const SearchResultPage::Tab& SearchResultPage::tab(ContentType type) const {
    if (type == ContentType::pack) throw std::invalid_argument("invalid type");
    return tabs_[static_cast<std::size_t>(type)];
}
desktop::InformationStrip* SearchResultPage::countStrip(ContentType type) const {
    return tab(type).count;
}
ResultList* SearchResultPage::resultList(ContentType type) const {
    return tab(type).list;
}
QWidget* SearchResultPage::emptyState(ContentType type) const {
    return tab(type).empty;
}

// Sorted by x, so the result follows the row from left to right and does not depend on the order
// in which findChildren returns the chips. It is empty until the first strip is built.
std::vector<AdvancedButton*> SearchResultPage::chips() const {
    std::vector<AdvancedButton*> shown;
    if (!chips_->widget()) return shown;
    for (auto* chip : chips_->widget()->findChildren<AdvancedButton*>()) shown.push_back(chip);
    std::sort(shown.begin(), shown.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    return shown;
}

// Brings one tab in line with its search list: count text, rows, and either the list or the empty
// state. It works for hidden tabs too, so switching to one needs no reload.
void SearchResultPage::refresh(ContentType type) {
    const Tab& shown = tab(type);
    withBarKind(type, [&]<class Meta>() {
        auto list = searchListOf<Meta>(container_);
        shown.count->setText(widgets::contentCountText(list.size(), type, widgets::textsOf(this),
                                                       widgets::CountForm::alwaysPlural));
        sort_->followList(type, list);
        // Noted before the list is moved into the rows, after which its content can no longer be
        // relied on.
        const bool empty = list.empty();
        shown.list->setDataList(std::move(list));
        shown.list->setVisible(!empty);
        shown.empty->setVisible(empty);
    });
}

// Fits the sort control, the chips and the bar's layout to the shown tab. It expects current_ to
// be set already, so call showTab first.
void SearchResultPage::rebuild() {
    sort_->setContentType(currentType());
    buildChips();
    appBar_->layOut();
}

// Replaces the whole strip instead of updating chips. The selected states survive because they
// live in flags_, not in the buttons.
void SearchResultPage::buildChips() {
    if (QWidget* old = chips_->takeWidget()) {
        // Never deleted inside its own tap.
        old->hide();
        old->deleteLater();
    }
    auto* strip = new QWidget;
    strip->setObjectName(name("chips.strip"));
    strip->setAttribute(Qt::WA_TranslucentBackground);
    const Units units = Units::of(this);
    const ContentType type = currentType();
    int x = units.px(kChipGap);
    const int chipHeight = units.px(AdvancedButton::kHeight);
    const int y = (units.px(kChipRowHeight) - chipHeight) / 2;
    const auto add = [&](AdvancedButton* chip) {
        // Reads x but does not advance it; each caller moves on by the chip's width and the gap.
        // With a gap of 8, chips 60 and 50 wide start at 8 and 76.
        chip->setParent(strip);
        chip->setGeometry(x, y, chip->sizeHint().width(), chipHeight);
    };
    // While the type's vocabulary has no value the strip stays empty; the listeners set up in the
    // constructor build it again when the value comes.
    if (const auto vocabulary = chipVocabularyOf(container_, type)) {
        const auto& filters = keys().getSearchFiler(type);
        for (const ChipKind& kind : kChipKinds) {
            if (!kind.group) {
                // Asks the filter and not the flag, so a tempo chip that was switched off stays in
                // the row and can be switched on again.
                if (!filters.tempoOn) continue;
                const QString label =
                    QStringLiteral("%1 - %2 BPM").arg(filters.tempoLow).arg(filters.tempoHigh);
                auto* chip = new AdvancedButton(label, flags_.tempoFlag(type), nullptr);
                chip->setObjectName(name("chip.tempo"));
                connect(chip, &QAbstractButton::clicked, this, [this, chip, type] {
                    flags_.toggleTempo(type);
                    chip->setSelected(flags_.tempoFlag(type));
                    services::detach(search());
                });
                add(chip);
                x += chip->width() + units.px(kChipGap);
                continue;
            }
            const FilterGroup group = *kind.group;
            const auto* listed = vocabulary->at(static_cast<std::size_t>(group));
            const auto& keywords = keywordsOf(filters, group);
            for (std::size_t i = 0; i < keywords.size(); ++i) {
                // A keyword gets a chip only if the vocabulary lists it, but one without a chip
                // keeps its flag and is still sent in searches.
                if (listed &&
                    std::find(listed->begin(), listed->end(), keywords[i]) != listed->end()) {
                    // The position in the full keyword list, which is what toggle expects, not the
                    // position among the chips. If the second of three keywords is not listed, the
                    // two chips carry 0 and 2.
                    const int index = static_cast<int>(i);
                    auto* chip = new AdvancedButton(QString::fromStdString(keywords[i]),
                                                    flags_.flags(type, group)[i], nullptr);
                    chip->setObjectName(name("chip.%1.%2").arg(kind.name).arg(index));
                    // The type is captured when the chip is built, so the tap changes the flags of
                    // the tab the chip was made for, even if another tab is shown by then.
                    connect(chip, &QAbstractButton::clicked, this,
                            [this, chip, type, group, index] {
                                flags_.toggle(type, group, index);
                                chip->setSelected(
                                    flags_.flags(type, group)[static_cast<std::size_t>(index)]);
                                services::detach(search());
                            });
                    add(chip);
                    x += chip->width();
                }
                x += units.px(kChipGap);
            }
        }
    }
    // At least as wide as the visible area, and wider when the chips need it, which is what makes
    // the row scroll. The size is set by hand because the scroll area was told not to resize its
    // widget.
    strip->resize(std::max(x, chips_->width()), units.px(kChipRowHeight));
    chips_->setWidget(strip);
    // A widget put into a scroll area that is already visible stays hidden until it is shown
    // explicitly.
    strip->show();
}

// Keeps the index, the tab row and the page stack together; change current_ nowhere else once the
// page is built. The sort control and the chips are left to rebuild.
void SearchResultPage::showTab(int index) {
    current_ = index;
    tabRow_->setCurrent(index);
    pages_->setCurrentIndex(index);
}

void SearchResultPage::tapTab(int index) {
    // A tap on the tab already shown ends here, so it does not stop a running preview.
    if (index < 0 || index >= static_cast<int>(std::size(kResultTabs)) || index == current_) return;
    showTab(index);
    rebuild();
    container_.notifier(services::justAudioStateProvider)->stop();
}

// Moves to the tab and nothing more: unlike a tap, it neither calls rebuild nor stops the preview.
void SearchResultPage::swipeToTab(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kResultTabs))) return;
    showTab(index);
}

void SearchResultPage::back() {
    // The preview stops even if the page is then not popped.
    container_.notifier(services::justAudioStateProvider)->stop();
    PageStack* stack = PageStack::nearest(this);
    // Only this page's own route: never one that lies above it.
    if (stack && stack->top() == this) stack->pop(true);
}

// Searches all four types at once with the current flags, although a chip belongs to only one of
// them. The results are not returned: they are published to the search lists, whose listeners
// refresh the tabs. Models, filters and keyword are copied into the coroutine first, so that the
// wait needs nothing from the page.
services::Task<> SearchResultPage::search() {
    auto& container = container_;
    auto models = desktop::searchModels(container.read(services::selectedInstrumentProvider));
    auto filters = flags_.allKindsFilters();
    auto keyword = keys().text;
    // Nothing of the page is touched after the wait: it may have gone meanwhile.
    co_await widgets::showProgress(this, [&] {
        return services::searchAndPublishAllKinds(container, std::move(models), std::move(keyword),
                                                  std::move(filters),
                                                  services::IncludeSwitchUse::ignore);
    });
}

services::Task<> SearchResultPage::refine() {
    // The page can be destroyed during either wait, so it is checked through this pointer after
    // each one.
    QPointer<SearchResultPage> self(this);
    auto& container = container_;
    auto opened = openAdvancedSearch(
        this, container, {QString::fromStdString(keys().text), current_, /*autofocus=*/true});
    const auto found = co_await opened;
    // No keys means the advanced search was left without a search, and the lists are still this
    // page's own.
    if (!found || !self) co_return;
    auto upper = openSearchResult(self, container, *found);
    const bool back = co_await upper;
    // The upper page's search has replaced the shared lists, so they are filled again from this
    // page's keyword and flags.
    if (back && self) services::detach(self->search());
}

void SearchResultPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The tab labels and count texts were translated when they were set, so both are made anew.
    // Refreshing a tab also hands its rows the current list again.
    if (event->type() != QEvent::LanguageChange) return;
    tabRow_->layOut();
    for (const ResultTab& each : kResultTabs) refresh(each.type);
    update();
}

void SearchResultPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    appBar_->setGeometry(0, 0, width(), appBar_->height());
    // Called outright because setGeometry sends no resize event when the size stays the same. It
    // comes before the chips, whose strip is measured against the chip area's width, and before
    // the pages, which start below the bar.
    appBar_->layOut();
    buildChips();
    placePages();
}

void SearchResultPage::placePages() {
    // On a window lower than the bar the height is held at 0 instead of turning negative.
    pages_->setGeometry(0, appBar_->height(), width(), std::max(0, height() - appBar_->height()));
}

void SearchResultPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

// ---- opener

services::Task<bool> openSearchResult(QWidget* from, ProviderContainer& container,
                                      model::SearchContentsKeys keys) {
    // Ends with true only when the new page was left through its own back. Without a stack around
    // `from` it ends with false at once, and no page is built.
    PageStack* stack = PageStack::nearest(from);
    if (!stack) co_return false;
    auto pushed = stack->pushForResult(
        makeScreen(Screen::searchResult, container,
                   {{kSearchContentsKeysArg, QVariant::fromValue(std::move(keys))}}),
        RouteKind::fullScreen);
    const QVariant result = co_await pushed;
    // The type is tested first because toBool would also accept other values, such as the number
    // 1; a route closed without a result counts as false.
    co_return result.typeId() == QMetaType::Bool&& result.toBool();
}

}  // namespace app::compact
