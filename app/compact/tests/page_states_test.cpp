// What every compact page state holds when its page is first placed: the favourites and install
// queue pages on STYLE with every list A-Z, the history page on the folder lists of both kinds,
// the home page with an empty field and an inert bell until a check has stored the titles, and
// the keyboard pop-up at 0.

#include <QAbstractButton>
#include <QLineEdit>
#include <functional>

#include "app/compact/content_tabs_page.h"
#include "app/compact/drive_info.h"
#include "app/compact/history_page.h"
#include "app/compact/home_page.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/mobile_screen.h"
#include "app/compact/screens.h"
#include "app/compact/tests/compact_test.h"

namespace app::compact {
namespace {

using model::ContentType;
using services::SortOrder;

// The kinds whose sort order expectContentTabsStart walks through; a kind left out of this array
// would go unchecked on both pages that use the helper.
constexpr ContentType kListTypes[] = {ContentType::style, ContentType::voice, ContentType::multipad,
                                      ContentType::song};

// Shared by the favourites and install queue cases, since both pages are a ContentTabsPage. The
// state and the visible tab row are compared separately, so a row that came up on another tab than
// its state fails. ASSERT_TRUE returns from this helper only: after a wrong page type the caller's
// loop still goes on to the next case.
void expectContentTabsStart(QWidget* made) {
    auto* page = dynamic_cast<ContentTabsPage*>(made);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->state().tab(), 0);
    EXPECT_EQ(page->tabRow()->current(), 0);
    for (const ContentType type : kListTypes) {
        EXPECT_EQ(page->state().order(type), SortOrder::az) << int(type);
    }
}

class CompactPageStatesTest : public testing::CompactTest {};

TEST_F(CompactPageStatesTest, EveryPageStartsWithItsInitialState) {
    // One row of the table: make builds the widget and expect examines it once it lies on the
    // stack. The make lambdas capture the fixture to reach its container; the expect lambdas
    // capture nothing and get what they need as arguments.
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        std::function<void(QWidget*, PageStack&)> expect;
    };
    const Case cases[] = {
        {"favourites", [&] { return makeScreen(Screen::favorites, container); },
         [](QWidget* made, PageStack&) { expectContentTabsStart(made); }},
        {"install queue", [&] { return makeScreen(Screen::installQueue, container); },
         [](QWidget* made, PageStack&) { expectContentTabsStart(made); }},
        {"history", [&] { return makeScreen(Screen::history, container); },
         [](QWidget* made, PageStack&) {
             auto* page = dynamic_cast<HistoryPage*>(made);
             ASSERT_TRUE(page);
             EXPECT_EQ(page->typeTabController().length(), 2);
             EXPECT_EQ(page->typeTabController().index(), 0);
             EXPECT_EQ(page->contentsTabController().length(), 4);
             EXPECT_EQ(page->contentsTabController().index(), 0);
             // Both sides are asked, not just the one whose tab is at index 0, so a folder left
             // open behind the hidden tab is found too.
             for (const auto side : {HistoryPage::Side::installed, HistoryPage::Side::previewed}) {
                 EXPECT_FALSE(page->viewModel().openFolderType(side)) << int(side);
             }
             EXPECT_FALSE(page->viewModel().openInstalledFolder());
             EXPECT_FALSE(page->viewModel().openPreviewedFolder());
         }},
        {"home", [&] { return makeScreen(Screen::home, container); },
         [](QWidget* made, PageStack& stack) {
             auto* page = dynamic_cast<HomePage*>(made);
             ASSERT_TRUE(page);
             // The view model's text and the field's text are read separately, because either
             // could start filled while the other is empty.
             EXPECT_EQ(page->viewModel().searchText(), "");
             EXPECT_EQ(page->findChild<QLineEdit*>("compact.home.search")->text(), "");
             EXPECT_FALSE(page->viewModel().articleTitles());
             EXPECT_FALSE(page->unreadDot());
             // Before the check has stored the titles the bell opens nothing.
             QTest::mouseClick(page->findChild<QAbstractButton*>("compact.home.bell"),
                               Qt::LeftButton);
             // The loop below pushed the home page itself, which makes the depth 1; a page opened
             // by the bell would make it 2.
             EXPECT_EQ(stack.depth(), 1u);
         }},
        {"keyboard pop-up", [&] { return new InstrumentDriveInfo(container); },
         [](QWidget* made, PageStack&) {
             auto* popup = dynamic_cast<InstrumentDriveInfo*>(made);
             ASSERT_TRUE(popup);
             // The cast above matters here: make returns a plain QWidget pointer, and the figures
             // are reachable only through the pop-up's own type.
             EXPECT_EQ(popup->figures().usedMB, 0.0);
             EXPECT_EQ(popup->figures().totalMB, 0.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own stack, so the depth counts from zero and no page of an earlier
        // case lies beneath. The stack has its size before the push, and expect runs after it,
        // because the states under test are those of a placed page.
        PageStack stack;
        stack.resize(kDesignFrame);
        QWidget* made = c.make();
        stack.push(made);
        c.expect(made, stack);
    }
}

}  // namespace
}  // namespace app::compact
