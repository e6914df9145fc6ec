#pragma once

// The compact advanced search page: a header (the DEMO strip while no keyboard is selected, the
// title with CANCEL, the one keyword field of all four panels, the tab row) over the four filter
// panels. A full-screen page on the root stack whose result is the keys of the search a panel
// ran; CANCEL closes it with none. Typing starts no search: only a panel's SEARCH does. The
// filter choices are app-wide state; the page keeps none of them.

#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "app/model/search_contents_keys.h"
#include "app/services/state.h"
#include "app/services/task.h"

class QLineEdit;
class QStackedWidget;

namespace app::compact {

class IconTabRow;

// How an opener shows the page: the keyword it starts with, the tab shown first (0 style,
// 1 voice, 2 multi pad, 3 song) and whether the field takes the focus at once. The arguments of
// Screen::advancedSearch by these names.
struct AdvancedSearchOpening {
    QString searchText;
    int initialTabIndex = 0;
    bool autofocus = false;
};

// Pushes the page on the root stack of `from`, full screen, and completes with the keys of the
// search it ran, or none (cancelled, or closed any other way; also when there is no root stack).
services::Task<std::optional<model::SearchContentsKeys>> openAdvancedSearch(
    QWidget* from, services::ProviderContainer& container, AdvancedSearchOpening opening);

// Closes the advanced search page that holds `panel` with the keys; nothing when none holds it.
void finishAdvancedSearch(QWidget* panel, const model::SearchContentsKeys& keys);

class AdvancedSearchPage : public QWidget {
public:
    // Design units; the header is kHeaderHeight, plus the DEMO strip while it shows.
    static constexpr double kHeaderHeight = 171;
    static constexpr double kTopGap = 10;
    static constexpr double kTitleRowHeight = 48;
    static constexpr double kKeywordRowHeight = 64;

    // Object names "compact.advancedSearch", ".header", ".cancel", ".keyword", ".tabs" (tabs
    // ".tab.<type>"), ".pages"; the panels are the FilterPanels of voice and song and the style and
    // multi-pad filter panel screens. A tab shown again after another gets a new panel, as the
    // first opening does: its advanced settings closed, the choices as they stand.
    AdvancedSearchPage(services::ProviderContainer& container, AdvancedSearchOpening opening,
                       QWidget* parent = nullptr);
    ~AdvancedSearchPage() override;

    QLineEdit* keywordField() const { return keyword_; }
    IconTabRow* tabRow() const { return tabRow_; }
    QWidget* header() const;
    QWidget* panel(int index) const;
    int currentTab() const { return current_; }

    void tapTab(int index);
    void swipeToTab(int index);
    // Closes the page's own route with the keys, or with none; a page that is not on top of its
    // stack closes nothing.
    void finish(std::optional<model::SearchContentsKeys> keys);

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Header;
    QWidget* makePanel(int index);
    void showTab(int index);
    void placePages();
    QString name(const QString& part) const;

    services::ProviderContainer& container_;
    Header* header_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    IconTabRow* tabRow_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<QWidget*, 4> panels_{};
    int current_ = 0;
    bool autofocus_ = false;
};

}  // namespace app::compact
