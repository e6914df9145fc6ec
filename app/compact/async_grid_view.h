#pragma once

// The chip grid of the compact pages: entries of an asynchronous list of texts in a masonry grid
// that runs sideways. `rows` is the grid's cross-axis count: the box is cut into that many rows
// of equal height, 12 apart, and each entry, in list order, goes to the row that ends leftmost
// (the upper one on a tie), 12 after the entry before it there, at its own width. The grid
// scrolls sideways when its rows are longer than the box is wide.

#include <QWidget>
#include <functional>
#include <vector>

#include "app/services/task.h"

class QScrollArea;

namespace app::compact {

// One cell of the grid for entry `index` of `items`; nullptr leaves the entry out.
using GridItemBuilder = std::function<QWidget*(int index, const std::vector<QString>& items)>;

class AsyncGridView : public QWidget {
public:
    static constexpr double kSpacing = 12;

    // `height` in design units. A spinner shows while `items` loads; a failed list shows nothing.
    AsyncGridView(services::Task<std::vector<QString>> items, int rows, double height,
                  GridItemBuilder itemBuilder, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    int rows() const { return rows_; }
    // The box of the cells, inside the sideways scrolling area; nullptr until the list arrived.
    QWidget* cells() const { return cells_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void settle(const std::vector<QString>* items);

    int rows_;
    double height_;
    GridItemBuilder itemBuilder_;
    bool loading_ = true;
    QWidget* spinner_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* cells_ = nullptr;
};

// The grid as the pages build it: `CommonMobileWidgets.asyncGridView`.
inline QWidget* asyncGridView(services::Task<std::vector<QString>> items, int rows, double height,
                              GridItemBuilder itemBuilder) {
    return new AsyncGridView(std::move(items), rows, height, std::move(itemBuilder));
}

}  // namespace app::compact
