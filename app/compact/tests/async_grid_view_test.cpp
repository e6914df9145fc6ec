// The compact chip grid: a spinner while its list loads, nothing after an error, and the entries
// in a sideways masonry grid of the given rows, 12 apart both ways.

#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollArea>

#include "app/compact/async_grid_view.h"
#include "app/compact/tests/compact_test.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

namespace app::compact {
namespace {

using engine::testing::drainEvents;
using services::Completer;
using testing::CompactTest;
using Texts = std::vector<QString>;

// A chip of the text's width, lettered in the window's design units as the search pages do.
GridItemBuilder chips(const Units& units) {
    const QFont font =
        widgets::appFont(widgets::FontFace::regular, units.font(14), units.font(0.5));
    const double radius = units.radius(8);
    const int padding = units.px(24);
    // The builder takes font, radius and padding by value, because the Units it was made from may
    // be a temporary that is gone when the grid calls it.
    return [font, radius, padding](int index, const Texts& items) -> QWidget* {
        auto* button = new widgets::PaintedButton(
            [font, radius, text = items[index]](QPainter& painter, const QRect& box, bool) {
                const auto& colours = widgets::drovikColors();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(QPen(colours.textColor(), 1));
                // The box shrinks by half a pixel on each side so that the 1 pixel pen, centred on
                // its path, is not clipped at the widget's edge.
                painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
                painter.setFont(font);
                painter.drawText(box, Qt::AlignCenter, text);
            });
        button->setObjectName(QString("chip%1").arg(index));
        // Only the width is fixed; the height is left to the grid, whose rows the tests measure.
        button->setFixedWidth(QFontMetrics(font).horizontalAdvance(items[index]) + padding);
        return button;
    };
}

class CompactGridTest : public CompactTest {
protected:
    // Puts the grid at the top of the page, shows it and lets pending events run, so a list
    // completed beforehand already has its cells on return. Without a builder the chips are scaled
    // to the page's size at this moment, so a test that wants another frame must resize the page
    // first.
    AsyncGridView* showGrid(services::Task<Texts> items, int rows, double height,
                            GridItemBuilder builder = {}) {
        if (!builder) builder = chips(Units(page->size()));
        auto* grid = new AsyncGridView(std::move(items), rows, height, std::move(builder));
        page->layout()->addWidget(grid);
        // The cast relies on the QVBoxLayout that CompactTest's constructor installs; the stretch
        // takes the height the grid leaves over.
        static_cast<QVBoxLayout*>(page->layout())->addStretch();
        showPage();
        drainEvents();
        return grid;
    }
    // The geometry of chip0 to chip(count - 1), relative to their parent. A missing chip gives a
    // null QRect, so the comparison fails for that entry instead of the test crashing.
    static std::vector<QRect> cells(AsyncGridView* grid, int count) {
        std::vector<QRect> rects;
        for (int i = 0; i < count; ++i) {
            auto* cell = grid->findChild<QWidget*>(QString("chip%1").arg(i));
            rects.push_back(cell ? cell->geometry() : QRect());
        }
        return rects;
    }
};

TEST_F(CompactGridTest, ASpinnerShowsWhileTheListLoadsAndTheCellsWhenItArrives) {
    Completer<Texts> list;
    int built = 0;
    // The builder counts its calls, which shows that no cell is made before the list arrives and
    // one per entry afterwards.
    AsyncGridView* grid = showGrid(list.task(), 2, 80, [&](int index, const Texts& items) {
        ++built;
        return chips(Units(kDesignFrame))(index, items);
    });
    EXPECT_TRUE(grid->isLoading());
    EXPECT_TRUE(shown("compact.asyncGridView.spinner"));
    EXPECT_EQ(grid->height(), 80);
    EXPECT_EQ(built, 0);
    screenshots("async_grid_loading");

    list.complete({"POP", "ROCK", "JAZZ"});
    drainEvents();
    EXPECT_FALSE(grid->isLoading());
    // findChild also finds hidden widgets, so this asks for the spinner to be gone and not merely
    // out of sight, which shown() could not tell apart.
    EXPECT_FALSE(grid->findChild<QWidget*>("compact.asyncGridView.spinner"));
    EXPECT_EQ(built, 3);
    EXPECT_TRUE(shown("chip2"));
}

TEST_F(CompactGridTest, AFailedListShowsNothingInItsBox) {
    for (const bool failedBefore : {true, false}) {
        SCOPED_TRACE(failedBefore ? "failed before the grid" : "fails while it shows");
        Completer<Texts> list;
        if (failedBefore) list.fail(std::runtime_error("offline"));
        int built = 0;
        AsyncGridView* grid = showGrid(list.task(), 2, 80, [&](int index, const Texts& items) {
            ++built;
            return chips(Units(kDesignFrame))(index, items);
        });
        list.fail(std::runtime_error("offline"));
        drainEvents();
        EXPECT_FALSE(grid->isLoading());
        EXPECT_TRUE(grid->findChildren<QWidget*>().isEmpty());
        EXPECT_EQ(built, 0);
        EXPECT_EQ(grid->height(), 80);
        // Both passes share one page, so the grid goes before the next one is added, and before
        // the counter its builder refers to leaves scope.
        delete grid;
    }
}

TEST_F(CompactGridTest, AGridWithoutRowsIsRefusedAndANullCellLeavesItsEntryOut) {
    Completer<Texts> empty;
    empty.complete({});
    // The list is already complete, so the row count of 0 is what the constructor refuses.
    EXPECT_THROW(AsyncGridView(empty.task(), 0, 80, {}), std::invalid_argument);

    Completer<Texts> list;
    list.complete({"POP", "ROCK", "JAZZ"});
    AsyncGridView* grid = showGrid(list.task(), 1, 40, [](int index, const Texts& items) {
        return index == 1 ? nullptr : chips(Units(kDesignFrame))(index, items);
    });
    auto* jazz = grid->findChild<QWidget*>("chip2");
    ASSERT_TRUE(jazz);
    EXPECT_FALSE(grid->findChild<QWidget*>("chip1"));
    // The entry left out takes neither width nor a gap: chip2 starts one gap of 12 after chip0,
    // not two.
    EXPECT_EQ(jazz->x(), grid->findChild<QWidget*>("chip0")->width() + 12);
}

struct MasonryCase {
    const char* name;
    int rows;
    double height;
    std::vector<int> widths;
    std::vector<QPoint> at;  // where each entry goes
    // The height less the gaps of 12 between the rows, shared evenly: (120 - 24) / 3 = 32 for
    // three rows.
    int rowHeight;
};

TEST_F(CompactGridTest, EachEntryGoesToTheRowThatEndsLeftmost12Apart) {
    // In the first case the fifth entry compares 112 + 80 + 12 = 204 above with 72 + 50 + 12 = 134
    // below and goes to the lower row at 134. In the second all three rows would go on at 62, so
    // the fourth entry takes the top one and the fifth the middle one.
    const MasonryCase cases[] = {
        // 2 rows of (80 - 12) / 2: the second entry starts the lower row, the third follows it
        // there (72 < 112), the fourth goes back up.
        {"two rows",
         2,
         80,
         {100, 60, 50, 80, 40},
         {{0, 0}, {0, 46}, {72, 46}, {112, 0}, {134, 46}},
         34},
        {"three rows",
         3,
         120,
         {50, 50, 50, 30, 70},
         {{0, 0}, {0, 44}, {0, 88}, {62, 0}, {62, 44}},
         32},
        {"one row", 1, 40, {30, 40, 50}, {{0, 0}, {42, 0}, {94, 0}}, 40},
        {"a tie takes the upper row", 2, 80, {40, 40, 40}, {{0, 0}, {0, 46}, {52, 0}}, 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the number of texts matters here, as the builder takes each width from the case.
        Texts texts(c.widths.size(), "X");
        Completer<Texts> list;
        AsyncGridView* grid = showGrid(list.task(), c.rows, c.height, [&](int index, const Texts&) {
            auto* cell = new QWidget;
            cell->setObjectName(QString("chip%1").arg(index));
            cell->setFixedWidth(c.widths[index]);
            return cell;
        });
        list.complete(texts);
        drainEvents();
        const auto rects = cells(grid, static_cast<int>(c.widths.size()));
        for (std::size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i], QRect(c.at[i], QSize(c.widths[i], c.rowHeight))) << i;
        }
        EXPECT_EQ(grid->height(), static_cast<int>(c.height));
        delete grid;
    }
}

TEST_F(CompactGridTest, ALongGridScrollsSideways) {
    Texts regions = {"EUROPE",      "ASIA",   "AFRICA",     "OCEANIA", "AMERICAS",
                     "MIDDLE EAST", "LATIN",  "CARIBBEAN",  "NORDIC",  "CELTIC",
                     "BALKAN",      "ANDEAN", "POLYNESIAN", "SAHEL"};
    Completer<Texts> list;
    list.complete(regions);
    AsyncGridView* grid = showGrid(list.task(), 3, 130);
    ASSERT_TRUE(grid->cells());
    auto* scroll = grid->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_GT(grid->cells()->width(), scroll->viewport()->width());
    EXPECT_EQ(grid->cells()->height(), 130);
    // Every chip keeps its own width and lies on one of the three rows.
    for (int i = 0; i < static_cast<int>(regions.size()); ++i) {
        auto* cell = grid->findChild<QWidget*>(QString("chip%1").arg(i));
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->y() == 0 || cell->y() == 47 || cell->y() == 94) << i << " " << cell->y();
        // (130 - 24) / 3 is 35.33, cut to 35. With the gap the rows lie 47 apart, at 0, 47 and 94,
        // and the last ends at 129, one pixel short of the box.
        EXPECT_EQ(cell->height(), 35);
    }
    screenshots("async_grid");
}

TEST_F(CompactGridTest, AtTwiceTheFrameTheBoxAndTheGapsDouble) {
    // The resize comes before showGrid(), which reads the page's size for the chips.
    page->resize(780, 1688);
    Completer<Texts> list;
    list.complete({"POP", "ROCK", "JAZZ", "LATIN", "WORLD", "BALLROOM"});
    AsyncGridView* grid = showGrid(list.task(), 2, 80);
    EXPECT_EQ(grid->height(), 160);
    auto* first = grid->findChild<QWidget*>("chip0");
    auto* second = grid->findChild<QWidget*>("chip1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->height(), 68);  // (160 - 24) / 2
    // The second entry starts the lower row, so its y is one row height plus the doubled gap.
    EXPECT_EQ(second->y(), 68 + 24);
    screenshots("async_grid_780x1688");
}

}  // namespace
}  // namespace app::compact
