#pragma once

// The compact result lists: one class for the four kinds of content, each a list of preview rows
// over the records it is given (in their order, never copied into a list of its own) with the
// kind's contents bar floating at its bottom centre. A tap on a row selects its content, writes
// its position to the kind's index state and raises the kind's bar flag; the bar shows while the
// list holds the selected product. The selection, the flag and the index are app-wide, shared
// with every other compact list of the kind.

#include <QWidget>

#include "app/model/content_type.h"
#include "app/services/contents_lists.h"
#include "app/services/state.h"

namespace app::compact {

class ContentsBarSwitcher;
class PreviewListView;

// What tells the four lists apart.
struct ResultListKind {
    model::ContentType type;
    const char* name;  // in object names
};
// std::invalid_argument for a pack.
const ResultListKind& resultListKind(model::ContentType type);

class ResultList : public QWidget {
public:
    // Free space under the last row, in pixels, so the last rows scroll clear of the bar.
    static constexpr int kEndSpace = 100;

    // Object name "compact.resultList.<kind>" ("compact.resultList.style", ...); its rows are the
    // PreviewListView "compact.previewList.<kind>", its bar slot ".bar".
    template <class Meta>
    ResultList(services::ProviderContainer& container, services::ContentsList<Meta> dataList,
               QWidget* parent = nullptr);
    ~ResultList() override;

    // Another list of the same kind; a row still playing keeps its ring.
    template <class Meta>
    void setDataList(services::ContentsList<Meta> dataList);

    model::ContentType type() const { return type_; }
    PreviewListView* rows() const { return rows_; }
    ContentsBarSwitcher* barSwitcher() const { return bar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tapRow(int row);
    void placeBar();

    services::ProviderContainer& container_;
    model::ContentType type_;
    PreviewListView* rows_ = nullptr;
    ContentsBarSwitcher* bar_ = nullptr;
};

}  // namespace app::compact
