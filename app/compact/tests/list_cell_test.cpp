// The content row in the compact layout: the desktop's row painter with the compact metrics,
// painted in real list views in the compact frame.

#include <gtest/gtest.h>

#include <QListView>
#include <QStandardItemModel>

#include "app/compact/list_cell.h"
#include "app/compact/tests/compact_test.h"
#include "app/desktop/content_list.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/pack_detail_list.h"

namespace app::compact {
namespace {

using engine::testing::drainEvents;
using testing::CompactTest;
using widgets::ListCellDelegate;
using widgets::ListCellMetrics;
using R = ListCellDelegate::Role;

// Whether any pixel of the box differs from the colour at `background`.
bool hasInk(const QImage& image, const QRect& box, QColor background) {
    // The box is clamped to the image, so pixelColor is not asked for a point outside it. A box
    // that lies wholly outside gives an empty loop and counts as blank. QRect's bottom and right
    // are the last pixels inside, hence the inclusive bounds.
    for (int y = std::max(0, box.top()); y <= std::min(image.height() - 1, box.bottom()); ++y) {
        for (int x = std::max(0, box.left()); x <= std::min(image.width() - 1, box.right()); ++x) {
            // The comparison is exact, so even a faint smoothed edge of a letter counts as ink.
            // Callers therefore sample the background from a row with the same selection state as
            // the one they examine.
            if (image.pixelColor(x, y) != background) return true;
        }
    }
    return false;
}

// Rows go through a real QListView, so the tests cover the sizes the delegate reports to the view
// as well as what it paints.
class CompactListCellTest : public CompactTest {
protected:
    // A list view of rows painted by a content-row delegate of these metrics, filling the window.
    QListView* showRows(QStandardItemModel& model, const ListCellMetrics& metrics) {
        auto* view = new QListView;
        view->setObjectName("compact.test.rows");
        // A frame would take pixels from the viewport, and the rows would no longer be the full
        // 390 wide.
        view->setFrameShape(QFrame::NoFrame);
        view->setResizeMode(QListView::Adjust);  // rows as wide as the window, once it is shown
        // The view does not own its model. The model has to outlive the view, which is why the
        // caller deletes the view before its model goes out of scope.
        view->setModel(&model);
        // setItemDelegate takes no ownership either; the view is passed as the parent so that the
        // delegate is deleted along with it.
        view->setItemDelegate(new ListCellDelegate(metrics, view));
        view->setStyleSheet("QListView { background: transparent; }");
        // Together with the transparent style sheet this keeps the view from filling a base colour
        // of its own behind the rows.
        view->viewport()->setAutoFillBackground(false);
        page->layout()->addWidget(view);
        // Shown only after the view is in the layout, so that visualRect and the grabbed image
        // already have the final sizes.
        showPage();
        return view;
    }
};

// The state of one row and the expected result: marksShown is what the test checks against, while
// the flags before it are input. The name labels the case in a failure message.
struct RowCase {
    const char* name;
    bool compact;
    bool keyboardSelected;
    bool selected;
    bool favorite, queued, installed;
    bool marksShown;  // the marks and their room
};

// Desktop rows always show their marks; compact rows only while a keyboard is selected.
const RowCase kRowCases[] = {
    {"desktop, no keyboard", false, false, false, true, true, true, true},
    {"desktop, selected", false, true, true, true, false, true, true},
    {"compact, keyboard", true, true, false, true, true, true, true},
    {"compact, keyboard, only queued", true, true, false, false, true, false, true},
    {"compact, keyboard, selected", true, true, true, false, false, true, true},
    {"compact, no keyboard", true, false, false, true, true, true, false},
    {"compact, no keyboard, selected", true, false, true, true, true, true, false},
};

TEST_F(CompactListCellTest, RowsOfEitherMetricsShowTheirMarksAndSelectionAsATableSays) {
    const QString longTitle = "SUPERCALIFRAGILISTICEXPIALIDOCIOUSSUPERCALIFRAGILISTIC";
    for (const auto& c : kRowCases) {
        SCOPED_TRACE(c.name);
        // A default-constructed ListCellMetrics holds the desktop's values; the compact ones are
        // computed from the design frame, where every factor is 1.
        const ListCellMetrics metrics =
            c.compact ? listCellMetrics(Units(kDesignFrame)) : ListCellMetrics{};
        // A plain row, the case's row, and the case's row with a title too long for it.
        QStandardItemModel model;
        const struct {
            QString title;
            bool selected;
        } rows[] = {{"BOSSA NOVA", false}, {"BOSSA NOVA", c.selected}, {longTitle, c.selected}};
        for (const auto& r : rows) {
            auto* item = new QStandardItem(r.title);
            item->setData("STYLE / POP & ROCK", R::SubtitleRole);
            item->setData(c.favorite, R::FavoriteRole);
            item->setData(c.queued, R::QueuedRole);
            item->setData(c.installed, R::InstalledRole);
            item->setData(r.selected, R::SelectedRole);
            // The delegate learns about the keyboard from each row's own data, so all three rows
            // get the flag, whereas the selection differs between them.
            item->setData(c.keyboardSelected, R::KeyboardSelectedRole);
            item->setData(0xE80D, R::LeadingGlyphRole);
            model.appendRow(item);
        }
        QListView* view = showRows(model, metrics);
        // The grabbed image and visualRect both use the viewport's coordinates, so a row's
        // rectangle can be looked up in the image as it is.
        const QImage image = view->viewport()->grab().toImage();
        const QRect plain = view->visualRect(model.index(0, 0));
        const QRect row = view->visualRect(model.index(1, 0));
        const QRect longRow = view->visualRect(model.index(2, 0));
        EXPECT_EQ(row.height(), c.compact ? 48 : 50);
        EXPECT_EQ(row.width(), 390);
        // QRect's bottom is the last pixel row inside the rectangle, so adjacent rows without
        // spacing differ by exactly one.
        EXPECT_EQ(row.top(), plain.bottom() + 1);

        // One pixel in from the corner lies clear of title and marks. This colour, selection
        // included, is the reference for every ink check of the case.
        const QColor background = image.pixelColor(row.left() + 1, row.top() + 1);
        // The plain row is never selected, so its corner must differ from this one exactly when
        // the case's row is selected.
        EXPECT_EQ(background != image.pixelColor(plain.left() + 1, plain.top() + 1), c.selected);

        // Each mark in its own place; the title runs on into the room of the marks that do not
        // show, up to the first that does.
        const bool flags[] = {c.favorite, c.queued, c.installed};
        // A mark needs both its flag and permission to show. In "compact, keyboard, only queued"
        // only column 1 may have ink; in "compact, no keyboard" all three places stay blank
        // although all flags are set.
        for (int column = 0; column < 3; ++column) {
            const QRect mark = ListCellDelegate::markRect(row, column, metrics);
            EXPECT_EQ(hasInk(image, mark, background), c.marksShown && flags[column])
                << "column " << column;
        }
        // Counting down leaves the lowest shown column in firstMark, and 3 means that none shows.
        // For "compact, keyboard, selected" only installed is set, so the result is 2.
        int firstMark = 3;
        for (int column = 2; column >= 0; --column) {
            if (c.marksShown && flags[column]) firstMark = column;
        }
        // The strip just left of the favourite place. The long title gets this far only if no
        // favourite mark holds it back, that is when firstMark is above 0.
        const QRect before(ListCellDelegate::markRect(longRow, 0, metrics).left() - metrics.textToMarks,
                           longRow.top(), metrics.textToMarks, longRow.height());
        // The reference colour comes from the short row, which is valid here because the long row
        // has the same selection state.
        EXPECT_EQ(hasInk(image, before, background), firstMark > 0);
        if (firstMark < 3) {
            // Wherever the title ends, it keeps textToMarks pixels clear of the first shown mark.
            // With firstMark 2 it runs across the favourite and queued places and stops short of
            // installed.
            const QRect gap(ListCellDelegate::markRect(longRow, firstMark, metrics).left() - metrics.textToMarks,
                            longRow.top(), metrics.textToMarks, longRow.height());
            EXPECT_FALSE(hasInk(image, gap, background)) << "before mark " << firstMark;
        }
        // Deleted inside the loop so that the view goes before its model and the next case finds
        // the page's layout empty again.
        delete view;
    }
}

struct GeometryCase {
    QSize frame;
    int rowHeight;
    QRect leading;               // in a row at (0, 0) of the frame's width
    std::array<QRect, 3> marks;  // favourite, queued, installed
};

TEST_F(CompactListCellTest, CompactMetricsAreDesignUnitsOfTheWindow) {
    // 390 wide: installed 18 in its 18 blank 16 from the right, queued 19 in 19 five before it,
    // favourite 17 in 18 six before that (the odd pixel to the right).
    const GeometryCase cases[] = {
        {{390, 844},
         48,
         {4, 0, 48, 48},
         {QRect(308, 15, 17, 17), QRect(332, 14, 19, 19), QRect(356, 15, 18, 18)}},
        {{780, 1688},
         96,
         {8, 0, 96, 96},
         {QRect(617, 31, 34, 34), QRect(664, 29, 38, 38), QRect(712, 30, 36, 36)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.width());
        const ListCellMetrics metrics = listCellMetrics(Units(c.frame));
        EXPECT_EQ(metrics.rowHeight, c.rowHeight);
        // 48 gives 40 and 96 gives 80. Multiplying before dividing keeps the integer arithmetic
        // exact.
        EXPECT_EQ(metrics.textBlockHeight, c.rowHeight * 40 / 48);
        // This flag makes compact rows drop their marks while no keyboard is selected; desktop
        // rows show them either way.
        EXPECT_TRUE(metrics.marksNeedKeyboard);
        const QRect row(0, 0, c.frame.width(), metrics.rowHeight);
        EXPECT_EQ(ListCellDelegate::leadingRect(row, metrics), c.leading);
        // At 780 wide everything doubles: installed starts at 780 - 32 - 36 = 712 and queued at
        // 712 - 10 - 38 = 664. The favourite's box starts at 664 - 12 - 36 = 616, and its 34
        // pixels are centred in 36, giving 617.
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(ListCellDelegate::markRect(row, column, metrics), c.marks[column]) << column;
        }
    }
}

TEST_F(CompactListCellTest, TitleAndSubtitleStayInsideTheFortyHighBlock) {
    QStandardItemModel model;
    // Only title and subtitle are set, with no mark or glyph data, so any ink found below comes
    // from the text.
    auto* item = new QStandardItem("GRAND PIANO");
    item->setData("VOICE / PIANO", R::SubtitleRole);
    model.appendRow(item);
    const ListCellMetrics metrics = listCellMetrics(Units(kDesignFrame));
    QListView* view = showRows(model, metrics);
    const QImage image = view->viewport()->grab().toImage();
    const QRect row = view->visualRect(model.index(0, 0));
    // The strips begin behind the leading square, at 4 + 48 = 52. Being 200 wide they end before
    // the first mark's place at 308.
    const int left = ListCellDelegate::leadingRect(row, metrics).right() + 1;
    const QColor background = image.pixelColor(left, row.top());
    // The 48 pixels of the row split into 4 blank, 40 for the text block and 4 blank, and the
    // three strips cover them without a gap.
    const QRect above(left, row.top(), 200, 4);
    const QRect block(left, row.top() + 4, 200, 40);
    const QRect below(left, row.top() + 44, 200, 4);
    EXPECT_FALSE(hasInk(image, above, background));
    EXPECT_TRUE(hasInk(image, block, background));
    EXPECT_FALSE(hasInk(image, below, background));
}

// The result list of the desktop's pages given the compact metrics, over the real catalogue.
class CompactContentRowsTest : public CompactListCellTest {
protected:
    desktop::ContentListView* showStyles() {
        loadCatalogue(services::ItemType::style);
        auto* list = desktop::styleListWithPlayback(
            container, container.read(services::styleSearchListProvider));
        auto* view = dynamic_cast<desktop::ContentListView*>(list);
        auto* delegate = static_cast<ListCellDelegate*>(view->itemDelegate());
        // The metrics are computed once from the page's current size, so a test that wants another
        // frame has to resize the page before calling this.
        delegate->setMetrics(listCellMetrics(Units(page->size())));
        page->layout()->addWidget(list);
        showPage();
        // The flags change after the list is on screen, so the rows have to pick up later changes
        // and not just the state they were built with.
        auto styles = container.notifier(services::allStyleListProvider);
        styles->markFavorite("S100", true);
        styles->markInstallQueue("S104", true);
        // Installed is written straight to the record, unlike the two marks above, which go
        // through the notifier.
        styles->getData("S103")->isInstalled = true;
        container.notifier(services::selectedStyleProvider)->set(styles->getData("S104"));
        // Lets updates queued by these changes run before a test grabs the view.
        drainEvents();
        return view;
    }
    // Works on either side of showStyles: one test selects the keyboard with the list already
    // visible, another before the list exists.
    void selectKeyboard() {
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "1234"}, false);
        drainEvents();
    }
    // Whether a row shows any of its marks.
    static bool marksShown(desktop::ContentListView* view, int row) {
        // Reading the metrics back from the delegate makes the mark places scale with the list, so
        // the same check serves rows of 48 and of 96.
        const auto* delegate = static_cast<const ListCellDelegate*>(view->itemDelegate());
        const QImage image = view->viewport()->grab().toImage();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        // The top right corner lies in the margin beyond the installed mark. Sampling it per row
        // also gives the right reference for a selected row.
        const QColor background = image.pixelColor(rect.right() - 2, rect.top() + 2);
        for (int column = 0; column < 3; ++column) {
            if (hasInk(image, ListCellDelegate::markRect(rect, column, delegate->metrics()),
                       background))
                return true;
        }
        return false;
    }
};

TEST_F(CompactContentRowsTest, TheMarksFollowTheKeyboardSelection) {
    desktop::ContentListView* view = showStyles();
    // By name: Big Band Swing S101, Bossa Breeze S100 (favourite), Rock Drive S104 (queued,
    // selected), Samba Street S103 (installed), ...
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).height(), 48);
    // The leading button is a square as high as the row.
    EXPECT_EQ(view->buttonRect(1).size(), QSize(48, 48));
    // Each of these three rows carries one flag, so blank mark places can only be due to the
    // missing keyboard.
    for (const int row : {1, 2, 3}) EXPECT_FALSE(marksShown(view, row)) << row;
    screenshots("list_cell_no_keyboard");

    selectKeyboard();
    for (const int row : {1, 2, 3}) EXPECT_TRUE(marksShown(view, row)) << row;
    // Big Band Swing has no flag set. Its row stays blank even now, so the selection reveals marks
    // rather than adding ink to every row.
    EXPECT_FALSE(marksShown(view, 0));
    screenshots("list_cell_keyboard");
}

TEST_F(CompactContentRowsTest, AtTwiceTheFrameTheRowsDouble) {
    // Has to come before showStyles, which derives the metrics from the page: 780 / 390 doubles
    // the 48 high row to 96.
    page->resize(780, 1688);
    selectKeyboard();
    desktop::ContentListView* view = showStyles();
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).height(), 96);
    EXPECT_TRUE(marksShown(view, 3));
    screenshots("list_cell_keyboard_780x1688");
}

TEST_F(CompactContentRowsTest, APacksItemListTakesTheCompactRowsToo) {
    loadCatalogue(services::ItemType::style);
    auto styles = container.notifier(services::allStyleListProvider);
    // The flags are in place before this list is built, unlike in showStyles. S104 is left without
    // one so that its row can serve as the blank case.
    styles->markFavorite("S100", true);
    styles->getData("S101")->isInstalled = true;
    auto* list = new widgets::DetailListWidget(
        container, model::ContentType::style,
        {{"S100", "Bossa Breeze", ""}, {"S101", "Big Band Swing", ""}, {"S104", "Rock Drive", ""}},
        true);
    // The list comes with row metrics of its own; the compact ones replace them before it is first
    // shown.
    list->setRowMetrics(listCellMetrics(Units(page->size())));
    page->layout()->addWidget(list);
    showPage();
    list->tapRow(2);
    drainEvents();
    QListView* view = list->view();
    const auto* delegate = static_cast<const widgets::DetailListDelegate*>(view->itemDelegate());
    // Grabs the view anew on each call, so the same check can run before and after the keyboard is
    // selected. Columns are 0 for favourite, 1 for queued and 2 for installed.
    const auto inked = [&](int row, int column) {
        const QImage image = view->viewport()->grab().toImage();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        const QColor background = image.pixelColor(rect.right() - 2, rect.top() + 2);
        return hasInk(image, ListCellDelegate::markRect(rect, column, delegate->metrics()),
                      background);
    };
    // The second row starts exactly one row height down, so there is neither an offset above the
    // first row nor spacing between rows.
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).top(), 48);
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).height(), 48);
    // Rows keep the order in which the items were given, not the catalogue list's order by name:
    // S100, the favourite, is row 0 and S101, the installed one, is row 1.
    EXPECT_FALSE(inked(0, 0));
    EXPECT_FALSE(inked(1, 2));
    screenshots("detail_list_no_keyboard");

    selectKeyboard();
    EXPECT_TRUE(inked(0, 0));
    EXPECT_TRUE(inked(1, 2));
    // Rock Drive is not queued in this test, so its queued place stays blank even with a keyboard.
    EXPECT_FALSE(inked(2, 1));
    screenshots("detail_list_keyboard");
}

}  // namespace
}  // namespace app::compact
