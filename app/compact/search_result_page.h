#pragma once

// The compact search result page: the results of one search in four tabs (style, voice, multi
// pad, song) under an app bar of the back chevron, a read-only search bar showing the keyword,
// the keyboard slot, the filter chip row of the page's own keys, the tab row and the sort row.
// The results are the four app-wide search lists, which the search that opened the page filled;
// a chip tap or the return from a result page opened above searches again with this page's own
// keys and flags. A tap on a tab (an animated change) rebuilds the page and stops the preview; a
// swipe between the tab pages does neither.

#include <QMetaType>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/compact/result_filter_flags.h"
#include "app/model/content_type.h"
#include "app/model/search_contents_keys.h"
#include "app/services/state.h"
#include "app/services/task.h"

Q_DECLARE_METATYPE(app::model::SearchContentsKeys)

class QScrollArea;
class QStackedWidget;

namespace app::desktop {
class InformationStrip;
}
namespace app::widgets {
class SortPopup;
}

namespace app::compact {

class AdvancedButton;
class IconTabRow;
class ResultList;

// The argument of Screen::searchResult: a model::SearchContentsKeys (the style keys with no
// keyword and no filter when absent).
inline constexpr char kSearchContentsKeysArg[] = "searchContentsKeys";

// Pushes a result page for `keys` onto the stack that holds `from`, full screen, and completes
// with its result: true when it was closed with its back chevron, false otherwise (also when
// `from` is on no stack).
services::Task<bool> openSearchResult(QWidget* from, services::ProviderContainer& container,
                                      model::SearchContentsKeys keys);

class SearchResultPage : public QWidget {
public:
    // Rows of the app bar, design units.
    static constexpr double kTopGap = 10;
    static constexpr double kDemoGap = 4;
    static constexpr double kSearchRowHeight = 48;
    static constexpr double kChipRowHeight = 65;
    static constexpr double kTabRowHeight = 48;
    static constexpr double kSortRowHeight = 47;
    static constexpr double kCountStripHeight = 40;
    static constexpr double kEmptyAreaHeight = 382;  // scaled by the screen height

    // The app bar's height in design units, without its 1-pixel bottom line.
    static double preferredHeight(bool keyboardSelected, bool chipRow);

    // Object names "compact.searchResult", its parts ".appBar", ".back", ".searchBar",
    // ".keyboardSlot", ".chips" (chips ".chip.<kind>.<index>", ".chip.tempo"), ".tabs" (tabs
    // ".tab.<type>"), ".sort", ".pages", and per type ".count.<type>", ".empty.<type>" and the
    // type's ResultList.
    SearchResultPage(services::ProviderContainer& container, model::SearchContentsKeys keys,
                     QWidget* parent = nullptr);
    ~SearchResultPage() override;

    const model::SearchContentsKeys& keys() const { return flags_.keys(); }
    ResultFilterFlags& flags() { return flags_; }
    int currentTab() const { return current_; }
    model::ContentType currentType() const;

    QWidget* appBar() const;
    IconTabRow* tabRow() const { return tabRow_; }
    widgets::SortPopup* sortPopup() const { return sort_; }
    QScrollArea* chipRow() const { return chips_; }
    std::vector<AdvancedButton*> chips() const;
    desktop::InformationStrip* countStrip(model::ContentType type) const;
    ResultList* resultList(model::ContentType type) const;
    QWidget* emptyState(model::ContentType type) const;

    // A tap on a tab label: another tab is an animated change, which rebuilds the page and
    // stops the preview; the tab already shown does nothing.
    void tapTab(int index);
    // A swipe settled on a tab page: the tab changes, nothing else.
    void swipeToTab(int index);
    // The back chevron: the preview stops, the page closes with true.
    void back();
    // Searches all four types again with the keys' keyword and this page's flags, under the
    // progress spinner, and publishes the four search lists.
    services::Task<> search();
    // The search bar's road: the advanced search page on the root stack, then a result page for
    // its keys on this page's stack, and this page's search again when that one comes back with
    // true.
    services::Task<> refine();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class AppBar;
    class TabPage;
    struct Tab {
        TabPage* page = nullptr;
        desktop::InformationStrip* count = nullptr;
        ResultList* list = nullptr;
        QWidget* empty = nullptr;
    };
    const Tab& tab(model::ContentType type) const;
    void refresh(model::ContentType type);
    void rebuild();
    void buildChips();
    void showTab(int index);
    void placePages();
    QString name(const QString& part) const;

    services::ProviderContainer& container_;
    ResultFilterFlags flags_;
    int current_ = 0;
    AppBar* appBar_ = nullptr;
    IconTabRow* tabRow_ = nullptr;
    widgets::SortPopup* sort_ = nullptr;
    QScrollArea* chips_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<Tab, 4> tabs_{};
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::compact
