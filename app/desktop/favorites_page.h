#pragma once

// The favourites page ("favorite" in the shell's stack): the favourites of the selected keyboard
// in four tabs (styles, voices, multi pads, songs), each with its own name order, a count line
// and rows with a preview button; a row is taken out of the favourites with swipe-to-remove,
// and a tapped row shows in the detail panel at the right, from whose card a pack slides in
// over the page. The page keeps no list: the favourites are the catalogue entries whose
// favourite mark is set. What the page does lives in FavoritesViewModel; the widget shows it.
//
// The pieces here that the other content pages share (the content tabs, the tab bar, the
// information strip over a list, the detail panel of a page's selected content) are declared
// first.

#include <QAbstractButton>
#include <QFont>
#include <QStackedWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/desktop/content_list.h"
#include "app/desktop/detail_widget.h"
#include "app/desktop/pack_slide.h"
#include "app/desktop/swipe_row.h"
#include "app/l10n/l10n.h"
#include "app/model/content_type.h"
#include "app/services/contents_lists.h"
#include "app/services/state.h"
#include "app/widgets/common_widgets.h"

namespace app::widgets {
class SortPopup;
}

class QPainter;

namespace app::desktop {

// --- shared by the content pages -----------------------------------------------------------

// The content tabs, in tab order: tab i shows the content type of index i.
inline constexpr std::array<model::ContentType, 4> kContentTabs = {
    model::ContentType::style, model::ContentType::voice, model::ContentType::multipad,
    model::ContentType::song};
// The type of a content tab; an index out of range gives the first tab's.
model::ContentType contentTabType(int index);
// "STYLE", "VOICE", "MULTI PAD", "SONG".
QString contentTypeLabel(model::ContentType type, const l10n::L10n& texts);

// Calls f.template operator()<Meta>() with the record type of a list type; a pack throws
// std::invalid_argument("invalid type").
template <class F>
decltype(auto) withContentType(model::ContentType type, F&& f) {
    if (type == model::ContentType::pack) throw std::invalid_argument("invalid type");
    return services::withItemType(static_cast<services::ItemType>(type), std::forward<F>(f));
}

// The selected content of a type (the empty entry when none), and its product id.
const services::ContentsData& selectedContent(services::ProviderContainer& container,
                                              model::ContentType type);

// The rows of a list whose preview buttons write no preview history.
std::unique_ptr<ContentRows> withoutHistory(std::unique_ptr<ContentRows> rows);

// The one rule of every desktop tab row's labels (the home's and the content pages'): a label
// fits its tab on one line, 2 px from either side, from its own size down to 9 px, and is elided
// only where even that is too wide.
inline constexpr double kTabLabelSmallest = 9;
void drawTabLabel(QPainter& painter, const QRect& tab, const QString& label, const QFont& font);

// A page's tab bar: one button per label (16 px, letter spacing 1.0), the chosen label and the
// indicator under it in tabLabelColor, the others in tabUnselectedLabelColor. The labels are
// read again at relabel(); a press on a tab other than the current one reports its index.
class PageTabBar : public QWidget {
public:
    using Labels = std::function<std::vector<QString>(const l10n::L10n&)>;
    PageTabBar(const QString& name, Labels labels, std::function<void(int)> onChosen,
               QWidget* parent = nullptr);

    int current() const { return current_; }
    void setCurrent(int index);
    QSize sizeHint() const override { return {376, 48}; }
    void relabel();
    int count() const { return static_cast<int>(buttons_.size()); }
    QAbstractButton* button(int index) const { return buttons_.at(std::size_t(index)); }
    QString label(int index) const { return labels_.at(std::size_t(index)); }

private:
    Labels labelsOf_;
    std::function<void(int)> onChosen_;
    std::vector<QAbstractButton*> buttons_;
    std::vector<QString> labels_;
    int current_ = 0;
};

// A content page on mainBackgroundColor whose tabs are made anew after a change of language. A
// new window size only re-places it: the tab, the lists and a road under way stay as they are.
class TabbedPage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    virtual void renewTabs() = 0;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A 1-pixel line in dividerColor (1 high unless its owner sizes it otherwise).
class PageDivider : public QWidget {
public:
    PageDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The strip over a list, 40 high on listInformationLineColor: an optional back chevron at the
// left and a text at half opacity at the right.
class InformationStrip : public QWidget {
public:
    explicit InformationStrip(const QString& name, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    // No callback hides the chevron.
    void setBack(std::function<void()> onBack);
    QAbstractButton* backButton() const { return back_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    widgets::PaletteText* text_;
    QAbstractButton* back_;
    std::function<void()> onBack_;
};

// The 100-high header of a content page: the app bar background (a vertical gradient from
// appBarGradationTopColor to appBarGradationEndColor, a divider line at its top and bottom).
class PageHeader : public QWidget {
public:
    explicit PageHeader(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The right-hand panel of a content page: a 1-pixel vertical divider and the detail panel of
// the selected content of the page's current type, shown while the detail-card flag is set. It
// is built again whenever the type, that type's selection, the flag or its height change; while
// its page is hidden (another page of the shell is shown) only once it shows again.
class PageDetailPanel : public QWidget {
public:
    static constexpr int kWidth = 391;
    static constexpr int kNarrowest = 320;

    PageDetailPanel(services::ProviderContainer& container,
                    std::function<model::ContentType()> type, widgets::PackCallback onPack,
                    QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kWidth, QWidget::sizeHint().height()}; }

    void rebuild();
    DesktopDetailWidget* detail() const { return detail_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    services::ProviderContainer& container_;
    std::function<model::ContentType()> type_;
    bool stale_ = true;
    widgets::PackCallback onPack_;
    DesktopDetailWidget* detail_ = nullptr;
    DetailPanelKey key_;
    std::vector<services::Subscription> subscriptions_;
};

// The labels of the four content tabs in the language in use.
std::vector<QString> contentTabLabels(const l10n::L10n& texts);

// The header of a page of the four content tabs: the tabs ("<prefix>.tabs", 376 x 48), a divider
// and, in a row 49 high, the sort selector ("<prefix>.sort") starting at `type`.
struct ContentTabsHeader {
    PageHeader* header;
    PageTabBar* tabs;
    widgets::SortPopup* sort;
};
ContentTabsHeader contentTabsHeader(const QString& prefix, model::ContentType type,
                                    std::function<void(int)> chooseTab,
                                    std::function<void(model::ContentType, services::SortOrder)> setOrder,
                                    QWidget* owner);

// One tab of a content page: a count strip ("<prefix>.count.<type>") over rows that swipe away
// ("<prefix>.list.<type>"); `remove` gets the row swiped away.
struct SwipeListTab {
    QWidget* page;
    InformationStrip* count;
    ContentListView* list;
    SwipeToRemove* swipe;
    SwipeRowDelegate* delegate;
    QWidget* unanswered;  // the network alert's words, in the list's place
};
// Shows a tab's rows under their count; where the kind's catalogue could not be loaded, the
// network alert's words in the list's place under a blank count line: no empty answer.
void showTabRows(services::ProviderContainer& container, model::ContentType type, InformationStrip* count,
                 ContentListView* list, QWidget* unanswered, std::unique_ptr<ContentRows> rows,
                 const l10n::L10n& texts);
SwipeListTab swipeListTab(services::ProviderContainer& container, const QString& prefix, model::ContentType type,
                          std::unique_ptr<ContentRows> rows, std::function<void(int row)> remove,
                          bool favoriteMark);

// The chosen tab and the sort order of each tab of a page of the four content tabs.
class ContentTabsState {
public:
    explicit ContentTabsState(services::ProviderContainer& container) : container_(container) {}

    int tab() const { return tab_; }
    model::ContentType type() const { return contentTabType(tab_); }
    // The user chose a tab: the detail card hides and the preview stops.
    void chooseTab(int index);
    // A swipe settled on a tab: it becomes the chosen one, and the preview plays on.
    void swipeToTab(int index);
    // The page shows the chosen tab (it opened, or a tab was chosen): a catalogue the server did
    // not answer is asked for again, so that the tab fills with the server's next answer.
    void askAgainIfUnanswered();
    // New tabs after a change of language or window: back to the first tab, orders kept.
    void renewTabs() { tab_ = 0; }

    services::SortOrder order(model::ContentType type) const;
    // The order of one list type; a pack throws std::invalid_argument("Not Implements").
    void setOrder(model::ContentType type, services::SortOrder order);

protected:
    services::ProviderContainer& container_;

private:
    int tab_ = 0;
    std::array<services::SortOrder, 4> orders_{};
};

// --- the favourites page -------------------------------------------------------------------

class FavoritesViewModel : public ContentTabsState {
public:
    using ContentTabsState::ContentTabsState;

    // The favourites of a type that the catalogue holds, in the type's order, as rows whose
    // preview buttons write no history.
    std::unique_ptr<ContentRows> rows(model::ContentType type) const;
    int count(model::ContentType type) const { return rows(type)->size(); }

    // Takes an item out of the favourites: the preview stops, the mark is cleared and stored,
    // and the detail card hides when the item was the selected one.
    void remove(model::ContentType type, const std::string& productId);
};

class DesktopFavoritePage : public TabbedPage {
public:
    explicit DesktopFavoritePage(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopFavoritePage() override;

    FavoritesViewModel& viewModel() { return model_; }
    PageTabBar* tabBar() const { return tabBar_; }
    ContentListView* list(model::ContentType type) const;
    SwipeToRemove* swipe(model::ContentType type) const;
    InformationStrip* countStrip(model::ContentType type) const;
    PageDetailPanel* detailPanel() const { return detail_; }
    PackSlide* packSlide() const { return slide_.get(); }
    widgets::SortPopup* sortPopup() const { return sort_; }

    // The choices of the page's controls.
    void chooseTab(int index);
    void setOrder(model::ContentType type, services::SortOrder order);

private:
    struct Tab {
        InformationStrip* count = nullptr;
        ContentListView* list = nullptr;
        SwipeToRemove* swipe = nullptr;
        QWidget* unanswered = nullptr;
    };
    void refresh(model::ContentType type);
    void renewTabs() override;
    void showEvent(QShowEvent* event) override;
    void showTab();

    services::ProviderContainer& container_;
    FavoritesViewModel model_;
    PageTabBar* tabBar_ = nullptr;
    widgets::SortPopup* sort_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<Tab, 4> tabs_{};
    PageDetailPanel* detail_ = nullptr;
    std::unique_ptr<PackSlide> slide_;
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::desktop
