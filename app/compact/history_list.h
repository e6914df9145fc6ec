#pragma once

// The compact history lists: what an open history folder holds, one list for the four kinds. A
// list shows the catalogue records it is given as compact content rows with their preview button
// and marks, and hosts the kind's contents bar at its bottom centre. A tap on a row selects its
// record and opens the bar; rows neither swipe nor write a preview history. The kinds differ only
// in their row description (historyListLook).

#include <QWidget>
#include <memory>

#include "app/model/content_type.h"
#include "app/services/state.h"
#include "app/widgets/common_widgets.h"

namespace app::desktop {
class ContentRows;
}

namespace app::compact {

class ContentsBarSwitcher;
class PreviewListView;
class Units;

// How a kind's history rows differ from the shared compact row.
struct HistoryListLook {
    model::ContentType type;
    // The title and the subtitle as high as their two lines, else in a block 40 units high.
    bool twoLineBlock;
    // The marks in design units, else in logical pixels (20 each, 8 apart, 16 from the right).
    bool scaledMarks;
};

// The look of a style, voice, multi pad or song list (std::invalid_argument otherwise).
const HistoryListLook& historyListLook(model::ContentType type);
widgets::ListCellMetrics historyListMetrics(model::ContentType type, const Units& units);

class HistoryList : public QWidget {
public:
    // Free space under the last row, in pixels, so that the contents bar does not cover it.
    static constexpr int kEndSpace = 100;

    // `name` is the list's; its rows are "<name>.list", the bar's slot "<name>.bar".
    HistoryList(services::ProviderContainer& container, model::ContentType type,
                const QString& name, QWidget* parent = nullptr);

    model::ContentType type() const { return type_; }
    // The records to show, in display order: rows of the catalogue's own entries.
    void setRows(std::unique_ptr<desktop::ContentRows> rows);

    PreviewListView* view() const { return view_; }
    ContentsBarSwitcher* bar() const { return bar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBar();

    services::ProviderContainer& container_;
    model::ContentType type_;
    PreviewListView* view_ = nullptr;
    ContentsBarSwitcher* bar_ = nullptr;
};

}  // namespace app::compact
