// The detail sheets over the compact root: the tabs of each kind, the included voices of styles
// and multi pads, the close (stops the preview) against a tap above and a drag down (leave it
// playing), a pack page inside the sheet and an included voice opened from its list's bar.

#include <gtest/gtest.h>

#include "app/compact/detail_sheets.h"
#include "app/compact/detail_widget.h"
#include "app/compact/sheets.h"
#include "app/compact/tests/compact_test.h"
#include "app/compact/units.h"
#include "app/services/analytics.h"
#include "app/services/search_lists.h"
#include "app/widgets/content_card.h"
#include "app/widgets/popups.h"

namespace app::compact {
namespace {

using desktop::DesktopDetailTab;
using engine::testing::drainEvents;
using model::ContentType;
using testing::CompactTest;

// Fixture for the sheet tests: it fills the catalogues and shows the compact root before each test
// body, so every helper can count on a mobile screen with a page on stack 0. Animation time is
// held in clockTime and moves only when a test changes it.
class CompactDetailSheetTest : public CompactTest {
protected:
    CompactDetailSheetTest() {
        EXPECT_TRUE(services::analytics().start(false, {}));
        for (const auto type : services::kItemTypes) loadCatalogue(type);
        // The lambda reads clockTime through this. The member is declared last but has its initial
        // value before the constructor's body runs, so the clock can be read from here on.
        widgets::setAnimationClock([this] { return clockTime; });
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "A100"}, false);
        showCompactRoot();
    }

    // Meta picks the catalogue through its ContentsKind. An id that isn't found fails the test yet
    // returns a default record, so the caller goes on without reading an empty entry. The result
    // is returned by value, so a test may change its fields for its own case.
    template <class Meta>
    Meta record(const std::string& id) {
        auto entry = container.notifier(services::ContentsKind<Meta>::listProvider())->find(id);
        EXPECT_TRUE(entry) << id;
        return entry ? entry->metadata : Meta{};
    }
    // Opens the sheet from the home tab's first page.
    widgets::DialogHandle open(DetailSheetContent content) {
        auto sheet = showDetailSheet(mobileScreen()->tabStack(0)->top(), container, content);
        drainEvents();
        return sheet;
    }
    // Gives null once the sheet's layer is gone. The search goes by object name through the whole
    // layer, so the tests take this pointer before they push further pages onto the sheet's stack.
    static DetailWidget* firstPage(const widgets::DialogHandle& sheet) {
        return sheet.layer() ? sheet.layer()->findChild<DetailWidget*>("compact.detail") : nullptr;
    }
    static PageStack* sheetStack(const widgets::DialogHandle& sheet) {
        return sheet.layer() ? sheet.layer()->findChild<PageStack*>("dialog.details.stack")
                             : nullptr;
    }
    // Returns only when the player reports playing, or fails after 20 seconds. The checks are
    // EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    std::shared_ptr<services::JustAudioState> playing() {
        auto player = container.notifier(services::justAudioStateProvider);
        player->play("V1", servedWav("V1", 5000));
        EXPECT_TRUE(engine::testing::waitUntil(
            [&] { return player->state() == services::AudioState::playing; },
            std::chrono::seconds(20)));
        return player;
    }
    // Counts over everything recorded so far, so a caller compares the count before and after its
    // action. Each comparison adds 1 for a match and 0 otherwise.
    static std::size_t analyticsEvents(const std::string& name) {
        std::size_t count = 0;
        for (const auto& event : recordedEvents()) count += event.at("name") == name;
        return count;
    }
    std::vector<std::string> names(widgets::DetailListWidget* list) {
        std::vector<std::string> made;
        for (const auto& item : list->model()->items()) made.push_back(item.name);
        return made;
    }
    // The sheet takes its height when it opens: the large frame's pictures open it again there.
    void screenshotsAtBothSizes(const QString& name, const DetailSheetContent& content) {
        const auto shown = open(content);
        screenshots(name);
        shown.close();
        page->resize(780, 1688);
        drainEvents();
        const auto large = open(content);
        screenshots(name + "_780x1688");
        large.close();
        // Back to the design frame after the large sheet has closed: the next case in the calling
        // loop checks its sheet against fixed pixel values that hold for that size only.
        page->resize(kDesignFrame);
        drainEvents();
    }

    std::chrono::steady_clock::duration clockTime = std::chrono::seconds(10);
};

// One row per content kind; tabs lists the expected tabs in their order from left to right.
struct SheetKindCase {
    const char* name;
    ContentType type;
    const char* id;
    const char* title;
    std::vector<DesktopDetailTab> tabs;
};

TEST_F(CompactDetailSheetTest, EachKindsSheetHasItsTabsOverTheTabBarWithItsHandle) {
    const SheetKindCase cases[] = {
        {"style",
         ContentType::style,
         "S100",
         "Bossa Breeze",
         {DesktopDetailTab::info, DesktopDetailTab::voice}},
        {"voice", ContentType::voice, "V1", "Warm Pad", {DesktopDetailTab::info}},
        {"multipad",
         ContentType::multipad,
         "M7",
         "Funk Hits",
         {DesktopDetailTab::info, DesktopDetailTab::voice}},
        {"song", ContentType::song, "G1", "Evening Song", {DesktopDetailTab::info}},
    };
    for (const auto& kind : cases) {
        SCOPED_TRACE(kind.name);
        // Each kind is given the voice V1, also the voice and the song. Their single info tab thus
        // shows that the kind decides the tabs, not the presence of voice ids.
        const auto sheet = open({kind.type, kind.id, kind.title, {"V1"}});
        DetailWidget* detail = firstPage(sheet);
        ASSERT_NE(detail, nullptr);
        // The first page shows at once, on the sheet's own stack, and the sheet covers the tabs.
        EXPECT_TRUE(detail->isVisible());
        EXPECT_EQ(PageStack::nearest(detail), sheetStack(sheet));
        EXPECT_EQ(detail->contentType(), kind.type);
        EXPECT_EQ(detail->title(), kind.title);
        EXPECT_EQ(detail->tabs(), kind.tabs);
        auto* card = dynamic_cast<widgets::ContentCard*>(detail->view(0));
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->isEmpty());
        // The style and the voice are in packs; the others have no PACK section.
        const bool inPacks = kind.type == ContentType::style || kind.type == ContentType::voice;
        // The pack entries may arrive after the sheet has opened, so this polls: for the style and
        // the voice until the first entry exists, for the multi pad and the song until there is no
        // pack section.
        EXPECT_TRUE(engine::testing::waitUntil([&] {
            return inPacks ? card->findChild<QWidget*>("packInfoView.entry0") != nullptr
                           : !card->findChild<QWidget*>("packInfoView");
        }));
        EXPECT_EQ(widgets::openDialogLayers(page.get()).back(), sheet.layer());

        // 52 down, the handle 36 x 5 in a strip of 15, then 9 to the stack; 9/16 of the window.
        QWidget* frame = sheet.layer()->findChild<QWidget*>("dialog.details.sheet");
        QWidget* handle = sheet.layer()->findChild<QWidget*>("compact.sheet.handle");
        ASSERT_TRUE(frame && handle);
        // The handle is centred both ways in its strip: 177 on either side of its 36 makes a frame
        // 390 wide, and 52 + (15 - 5) / 2 = 57. The stack starts at 52 + 15 + 9 = 76.
        EXPECT_EQ(frame->height(), 475);
        EXPECT_EQ(handle->size(), QSize(36, 5));
        EXPECT_EQ(handle->mapTo(frame, QPoint()), QPoint(177, 57));
        EXPECT_EQ(sheetStack(sheet)->mapTo(frame, QPoint()), QPoint(0, 76));
        sheet.close();
        drainEvents();
        // Pictures are taken of one sheet with two tabs and one with a single tab. The checked
        // sheet is closed first, since the helper opens its own.
        if (kind.type == ContentType::style || kind.type == ContentType::song) {
            screenshotsAtBothSizes(QString(kind.name) + "_sheet",
                                   {kind.type, kind.id, kind.title, {"V1"}});
        }
    }
}

// voiceIds is the raw field of the metadata, ids parted by bars; shown holds the expected row
// names in list order.
struct IncludedVoicesCase {
    const char* name;
    ContentType type;
    const char* voiceIds;
    std::vector<std::string> shown;
};

TEST_F(CompactDetailSheetTest, IncludedVoicesAreTheCataloguesSortedByNameWithoutTheMissingOnes) {
    // In the first case V9 isn't in the catalogue and drops out, and V3, V1 and V2 come out by
    // name as V2, V3, V1. In "V1||V3" the gap between the bars makes no row. With "V9|V8" the list
    // widget is still there, with no rows.
    const IncludedVoicesCase cases[] = {
        {"style", ContentType::style, "V3|V9|V1|V2", {"Bright Piano", "Nylon Guitar", "Warm Pad"}},
        {"multipad", ContentType::multipad, "V1||V3", {"Nylon Guitar", "Warm Pad"}},
        {"style, none left", ContentType::style, "V9|V8", {}},
        {"multipad, empty", ContentType::multipad, "", {}},
    };
    for (const auto& voices : cases) {
        SCOPED_TRACE(voices.name);
        widgets::DialogHandle sheet;
        if (voices.type == ContentType::style) {
            auto style = record<model::StyleMetaData>("S100");
            // Only the local record changes, so each case starts again from the catalogue's own
            // entry.
            style.voiceId = voices.voiceIds;
            sheet = showStyleDetails(mobileScreen()->tabStack(0)->top(), container, style);
        } else {
            auto multiPad = record<model::MultiPadMetaData>("M7");
            multiPad.voiceId = voices.voiceIds;
            sheet = showMultiPadDetails(mobileScreen()->tabStack(0)->top(), container, multiPad);
        }
        drainEvents();
        DetailWidget* detail = firstPage(sheet);
        ASSERT_NE(detail, nullptr);
        auto* list = dynamic_cast<widgets::DetailListWidget*>(detail->view(1));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->objectName(), "compact.detail.voices");
        EXPECT_EQ(names(list), voices.shown);
        sheet.close();
        drainEvents();
    }
}

TEST_F(CompactDetailSheetTest, TheCloseStopsThePreviewATapAboveAndADragDownLeaveItPlaying) {
    // The close: the preview stops and the sheet closes, also under a dialog opened above it.
    {
        const auto sheet = open({ContentType::song, "G1", "Evening Song", {}});
        // Started after the sheet is open, so a stop seen later comes from the close and not from
        // the opening.
        auto player = playing();
        const auto alert = widgets::showAlertPopup(page.get(), {"ABOVE", {}});
        drainEvents();
        firstPage(sheet)->tapClose();
        drainEvents();
        // The sheet must close itself and not whichever layer is topmost: the alert above it is
        // still waiting for its answer.
        EXPECT_FALSE(sheet.isOpen());
        EXPECT_FALSE(alert.isDone());
        EXPECT_TRUE(engine::testing::waitUntil(
            [&] { return player->state() != services::AudioState::playing; }));
        // With the sheet gone the alert is the last layer. Closing it clears the page for the next
        // block, whose tap has to reach its own sheet's layer.
        widgets::openDialogLayers(page.get()).back()->close();
        drainEvents();
    }
    // A tap above the sheet.
    {
        const auto sheet = open({ContentType::voice, "V1", "Warm Pad", {}});
        auto player = playing();
        tap(sheet.layer(), {100, 20});
        EXPECT_FALSE(sheet.isOpen());
        EXPECT_EQ(player->state(), services::AudioState::playing);
    }
    // A drag down from the handle past half the sheet's height.
    {
        const auto sheet = open({ContentType::style, "S100", "Bossa Breeze", {"V1"}});
        auto player = playing();
        QWidget* frame = sheet.layer()->findChild<QWidget*>("dialog.details.sheet");
        ASSERT_NE(frame, nullptr);
        const QPoint start = frame->mapTo(page.get(), QPoint(frame->width() / 2, 30));
        QWidget* pressed = page->childAt(start);
        ASSERT_TRUE(pressed);
        // Works out the local point anew for each event, because the pressed widget can move along
        // with the sheet. A point fixed in the widget's own coordinates would then no longer match
        // the pointer's place on the page.
        const auto at = [&](int dy) { return pressed->mapFrom(page.get(), start + QPoint(0, dy)); };
        QTest::mousePress(pressed, Qt::LeftButton, {}, at(0));
        // The moves go to 75, 150, 225 and 300. Half of the 475 high sheet is 237.5, so only the
        // last step passes it, and the release happens there.
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(pressed, at(300 * step / 4));
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, at(300));
        drainEvents();
        EXPECT_FALSE(sheet.isOpen());
        EXPECT_EQ(player->state(), services::AudioState::playing);
    }
}

TEST_F(CompactDetailSheetTest, APackSlidesInOnTheSheetAndItsCloseReturnsToTheItemsCard) {
    const auto sheet = open({ContentType::style, "S100", "Bossa Breeze", {"V1"}});
    DetailWidget* detail = firstPage(sheet);
    ASSERT_NE(detail, nullptr);
    QWidget* entry = nullptr;
    ASSERT_TRUE(engine::testing::waitUntil([&] {
        entry = detail->findChild<QWidget*>("packInfoView.entry0");
        return entry != nullptr;
    }));
    // The event log may already hold entries, so the test checks for exactly one more after the
    // tap.
    const auto before = analyticsEvents("showPack_noParam");
    tap(entry);
    PageStack* stack = sheetStack(sheet);
    // Depth 2 is the item's card with the pack page on top of it, both on the sheet's stack and
    // not on the home tab's.
    ASSERT_EQ(stack->depth(), 2u);
    auto* pack = dynamic_cast<DetailWidget*>(stack->top());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->objectName(), "compact.pack");
    EXPECT_EQ(stack->kindOf(pack), RouteKind::slideIn);
    EXPECT_EQ(pack->tabs(), desktop::tabsFromContentType(ContentType::pack));
    EXPECT_EQ(analyticsEvents("showPack_noParam"), before + 1);
    screenshots("style_sheet_pack");

    // The preview starts while the pack page is on top. Its close stops the sound like the first
    // page's close does, but takes away one page only: the sheet stays open with the same card
    // widget as before.
    auto player = playing();
    pack->tapClose();
    drainEvents();
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_EQ(stack->top(), detail);
    EXPECT_TRUE(engine::testing::waitUntil(
        [&] { return player->state() != services::AudioState::playing; }));
}

TEST_F(CompactDetailSheetTest, AnIncludedVoiceOpensThroughTheListsBarOnTheSheet) {
    const auto sheet = open({ContentType::multipad, "M7", "Funk Hits", {"V2", "V1"}});
    DetailWidget* detail = firstPage(sheet);
    ASSERT_NE(detail, nullptr);
    // The voice list is brought to the front before its row rectangle is read and tapped.
    detail->tapTab(1);
    auto* voices = dynamic_cast<widgets::DetailListWidget*>(detail->view(1));
    ASSERT_NE(voices, nullptr);
    // A tap alone selects nothing; a started preview marks its row and makes its bar.
    const QRect row = voices->view()->visualRect(voices->model()->index(1));
    tap(voices->view()->viewport(), QPoint(row.center().x() + 60, row.center().y()));
    EXPECT_EQ(voices->bar(), nullptr);
    voices->tapPreview(1);
    drainEvents();
    // The same point as the first tap, but now the row is selected and has a bar, so this tap
    // starts the bar's slide.
    tap(voices->view()->viewport(), QPoint(row.center().x() + 60, row.center().y()));
    // The slide needs both steps: the clock jumps by its full 300 ms, and tickBar() makes the list
    // move the bar to match. Without them the bar would not have reached its place for the tap on
    // its name.
    clockTime += std::chrono::milliseconds(300);
    voices->tickBar();
    drainEvents();
    QWidget* bar = voices->bar();
    ASSERT_NE(bar, nullptr);
    screenshots("multipad_sheet_voice_bar");
    tap(bar->findChild<QWidget*>("compact.contentsBar.name"));
    PageStack* stack = sheetStack(sheet);
    ASSERT_EQ(stack->depth(), 2u);
    auto* voice = dynamic_cast<DetailWidget*>(stack->top());
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->contentType(), ContentType::voice);
    EXPECT_EQ(voice->title(), "Warm Pad");
    EXPECT_EQ(voice->tabs(), std::vector<DesktopDetailTab>{DesktopDetailTab::info});
    // Closing the voice's page pops it alone, which leaves the multi pad's page on top of the open
    // sheet.
    voice->tapClose();
    drainEvents();
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_EQ(stack->top(), detail);
}

}  // namespace
}  // namespace app::compact
