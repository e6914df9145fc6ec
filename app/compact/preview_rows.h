#pragma once

// The rows of the compact content lists and their preview button: the desktop's rows, list
// model, delegate and button table, with what a compact list adds. A start or replay also
// writes the content's position in the list hosting the row to the kind's index state and opens
// the kind's contents bar; the ring's stroke is the hosting page's. Rows stay painted, never
// widgets of their own.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/desktop/content_list.h"
#include "app/model/content_type.h"
#include "app/services/contents_lists.h"
#include "app/widgets/common_widgets.h"

namespace app::compact {

class Units;

// The lists that host compact rows.
enum class HostingPage { favorites, installQueue, history, results };

// Favourite, queue and history rows write no preview history; result rows write one at each
// start (never at a replay).
constexpr bool writesPreviewHistory(HostingPage page) {
    return page == HostingPage::results;
}

// The ring's stroke by page and kind; 0 is a hairline.
constexpr double previewRingStroke(HostingPage page, model::ContentType type) {
    if (type != model::ContentType::style) return 1.0;
    switch (page) {
        case HostingPage::installQueue:
            return 2.0;
        case HostingPage::history:
            return 0.0;
        case HostingPage::favorites:
        case HostingPage::results:
            break;
    }
    return 1.0;
}

// The entries of the list hosting the rows, only ever compared by identity.
using HostingList = std::vector<std::shared_ptr<const services::ContentsData>>;

class PreviewRows {
public:
    PreviewRows(std::unique_ptr<desktop::ContentRows> rows, HostingList hosting, double ringStroke);

    model::ContentType type() const { return type_; }
    double ringStroke() const { return ringStroke_; }
    // The position of the row's very entry in the hosting list; -1 when it holds none.
    int hostingIndex(int row) const;
    // Hands the rows over to a list model; hostingIndex stays.
    std::unique_ptr<desktop::ContentRows> takeRows() { return std::move(rows_); }

private:
    model::ContentType type_;
    std::unique_ptr<desktop::ContentRows> rows_;
    HostingList hosting_;
    std::vector<const services::ContentsData*> entries_;  // of the rows, as handed over
    double ringStroke_;
};

// The rows of `rows` as the page hosts them; the hosting list is `rows` itself unless given.
template <class Meta>
PreviewRows previewRows(HostingPage page, services::ContentsList<Meta> rows);
template <class Meta>
PreviewRows previewRows(HostingPage page, services::ContentsList<Meta> rows,
                        const services::ContentsList<Meta>& hosting);

// The catalogue's own entries behind the rows, in row order: the bar and the index state compare
// entries, and the rows hold only references.
template <class Meta>
services::ContentsList<Meta> catalogueEntries(services::ProviderContainer& container,
                                              const desktop::ContentRows& rows) {
    std::unordered_map<const services::ContentsData*,
                       std::shared_ptr<services::ContentsEntry<Meta>>>
        byAddress;
    for (const auto& entry : container.read(services::ContentsKind<Meta>::listProvider()))
        byAddress.emplace(entry.get(), entry);
    services::ContentsList<Meta> entries;
    for (int row = 0; row < rows.size(); ++row) {
        const auto found = byAddress.find(&rows.at(row));
        if (found != byAddress.end()) entries.push_back(found->second);
    }
    return entries;
}

// A compact list of content rows: the desktop list view with the compact row metrics of its
// window, the page's ring stroke, and a start or replay that writes the index state and opens
// the bar instead of the desktop's detail panel. A tap on a row (outside its button) is the
// page's, through onRowTapped. Object name "compact.previewList.<kind>".
class PreviewListView : public desktop::ContentListView {
public:
    PreviewListView(services::ProviderContainer& container, PreviewRows rows,
                    QWidget* parent = nullptr);

    // Another list of the same kind; the ring of a preview still playing in it stays.
    void setPreviewRows(PreviewRows rows);
    const PreviewRows& previewRows() const { return rows_; }

    std::function<void(int row)> onRowTapped;
    void tapRow(int row) override;
    // What the compact lists do with a row tap: select the row's content, write its position in
    // the hosting list to the kind's index state and open the kind's bar; the preview plays on.
    void selectRow(int row);
    // The selected content's rows are lit while the kind's bar is open; after this only the row
    // at the kind's index, for a list whose bar shows the record there alone.
    void followBarIndex();

    // Paints the rows with `delegate` (owned by the view from now on), given the compact metrics.
    void setRowDelegate(widgets::ListCellDelegate* delegate);
    // Free space below the last row, in pixels, that scrolls with the rows.
    void setEndSpace(int pixels);
    // The row metrics for the units of the window; listCellMetrics unless set.
    void setRowMetrics(std::function<widgets::ListCellMetrics(const Units&)> metrics);

protected:
    void previewStarted(int row) override;
    bool event(QEvent* event) override;
    void updateGeometries() override;

private:
    void fitRows(bool force = false);
    // Whether the list's bar shows the selected content of the row.
    bool barShows(int row) const;

    services::ProviderContainer& container_;
    PreviewRows rows_;
    bool byBarIndex_ = false;
    std::vector<services::Subscription> barState_;
    std::function<widgets::ListCellMetrics(const Units&)> metrics_;
    QSize frame_;
    int endSpace_ = 0;
};

}  // namespace app::compact
