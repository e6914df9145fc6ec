// The detail list: its two row builders as tables, and the list itself on the offscreen platform
// (header count, rows the catalogue lacks, marks, preview button taps with their history, row taps
// with and without selection), over the local content server's catalogue.

#include "app/widgets/pack_detail_list.h"

#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "app/l10n/l10n_scope.h"
#include "app/services/testing/content_server_test.h"
#include "app/widgets/tests/card_test.h"

namespace app::widgets {
namespace {

using model::ContentType;
using services::AudioState;
using services::ItemType;
using Items = std::vector<DetailListItem>;

// The preview fields default to empty texts, so a case names only those it needs. The product name
// is built from the id, which lets the expected rows be written down without a second table.
model::PackItem packItem(std::string id, std::string type, std::string downloadfile = "",
                         std::string a = "", std::string c = "") {
    model::PackItem item;
    item.itemId = std::move(id);
    item.productname = "name " + item.itemId;
    item.producttype = std::move(type);
    item.previewDownloadfile = std::move(downloadfile);
    item.previewA = std::move(a);
    item.previewC = std::move(c);
    return item;
}

TEST(DetailListItems, DivideItemsGroupsByExactTypeWithEachKindsPreview) {
    // The preview fields hold different texts so that a row built from the wrong one shows up. A
    // style takes its preview from C, a multipad from A, and voices and songs from the download
    // file. The pack and the lower-case style end up in no group, and the order inside a group is
    // that of the input.
    const std::vector<model::PackItem> pack = {
        packItem("S1", "Style", "dl", "a", "c"),
        packItem("V1", "Voice", "v.mp3", "a", "c"),
        packItem("M1", "Multipad", "dl", "m_a.mp3", "c"),
        packItem("G1", "Song", "g.mp3"),
        packItem("S2", "Style"),           // no preview_c: the empty text
        packItem("S3", "style", "", "", "c"),  // lower case: not a style
        packItem("P1", "Pack", "p.mp3"),
        packItem("V2", "Voice", "v2.mp3"),
    };
    const auto divided = divideItems(pack);
    EXPECT_EQ(divided.styles, (Items{{"S1", "name S1", "c"}, {"S2", "name S2", ""}}));
    EXPECT_EQ(divided.voices, (Items{{"V1", "name V1", "v.mp3"}, {"V2", "name V2", "v2.mp3"}}));
    EXPECT_EQ(divided.multipads, (Items{{"M1", "name M1", "m_a.mp3"}}));
    EXPECT_EQ(divided.songs, (Items{{"G1", "name G1", "g.mp3"}}));
    EXPECT_TRUE(divideItems({}).styles.empty());
}

class DetailListTest : public testing::CardTestOn<services::testing::ContentServerTest> {
protected:
    void SetUp() override { loadCatalogue(); }

    // The list is built on the fixture's container and player, so tests can watch the stage and
    // the history while they tap rows. The caller owns it until it is released into a window.
    std::unique_ptr<DetailListWidget> list(ContentType type, Items items, bool highlight,
                                           DetailItemSelected selected = {}) {
        return std::make_unique<DetailListWidget>(container, type, std::move(items), highlight,
                                                  std::move(selected), player);
    }
    // Clicks the row's preview button, or the row beside it.
    static void tap(DetailListWidget& widget, int row, bool preview) {
        // Both positions come from the row's current rectangle in the view, so the list has to be
        // laid out before it is tapped. The button's rectangle is asked of the delegate that lays
        // it out, so the click follows any change to its place.
        const QRect rect = widget.view()->visualRect(widget.model()->index(row));
        const QPoint at = preview ? DetailListDelegate::previewRect(rect).center()
                                  : QPoint(rect.center().x(), rect.center().y());
        QTest::mouseClick(widget.view()->viewport(), Qt::LeftButton, {}, at);
    }
    static PreviewLook look(DetailListWidget& widget, int row) {
        return static_cast<PreviewLook>(
            widget.model()->index(row).data(DetailListModel::PreviewRole).toInt());
    }
};

struct VoiceListCase {
    const char* name;
    std::vector<std::string> names;  // of V1, V2, V3
    std::vector<std::string> ids;
    std::vector<std::string> expected;
};

// Rows come out ordered by name, not by the order of the ids. In the first case V9 is unknown and
// dropped, and Bright Piano, Nylon Guitar, Warm Pad gives V2, V3, V1. Code units put capitals
// before small letters, so Apple, Zebra, apple gives V3, V2, V1. An id given twice yields two
// rows.
TEST_F(DetailListTest, VoiceListToItemsDropsUnknownIdsAndSortsByCodeUnits) {
    const VoiceListCase cases[] = {
        {"catalogue names", {"Warm Pad", "Bright Piano", "Nylon Guitar"}, {"V3", "V9", "V1", "V2"},
         {"V2", "V3", "V1"}},
        {"capitals first", {"apple", "Zebra", "Apple"}, {"V1", "V2", "V3"}, {"V3", "V2", "V1"}},
        {"none known", {"a", "b", "c"}, {"X1", "X2"}, {}},
        {"repeated id", {"b", "a", "c"}, {"V1", "V1", "V2"}, {"V2", "V1", "V1"}},
    };
    std::ifstream in(crateloom::tools::defaultContentFixtures() + "/catalogue/voice.json");
    const auto voices = nlohmann::json::parse(in);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case renames a fresh copy, so names from one case do not leak into the next. The
        // first three records of the fixture are V1, V2 and V3.
        auto renamed = voices;
        for (std::size_t i = 0; i < 3; ++i) renamed[i]["productname"] = c.names[i];
        server.setCatalogue("voice", renamed);
        // The new names reach the provider only through a reload, because the server's catalogue
        // was changed after the set-up had loaded it.
        loadCatalogue();
        std::vector<std::string> ids;
        const auto items = voiceListToItems(*container.notifier(services::allVoiceListProvider), c.ids);
        for (const auto& item : items) ids.push_back(item.id);
        EXPECT_EQ(ids, c.expected);
        // The case with no known ids yields an empty list, and taking the front of an empty vector
        // is undefined.
        if (!items.empty()) {
            EXPECT_EQ(items.front().previewUrl, "https://content.test/" + items.front().id + ".mp3");
        }
    }
}

TEST_F(DetailListTest, AnyTypeButTheFourIsRefused) {
    try {
        // The constructor itself throws, so no half-made list is left behind; reaching the next
        // statement means the type was accepted.
        list(ContentType::pack, {}, true);
        FAIL() << "made a list of packs";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "invalid type");
    }
}

TEST_F(DetailListTest, TheHeaderCountsEveryRowAndRowsTheCatalogueLacksTakeNoPlace) {
    selectKeyboard(true);
    // S999 is not in the catalogue. It keeps its index in the model and is only hidden in the
    // view, so the rows after it are still addressed as 2 and 3.
    const Items styles = {{"S100", "Bossa Breeze", "c1"}, {"S999", "Gone Style", "c2"},
                          {"S101", "Big Band Swing", "c3"}, {"S104", "Rock Drive", "c4"}};
    container.notifier(services::allStyleListProvider)->setFavorite("S101", true);
    container.notifier(services::allStyleListProvider)->setInstallQueue("S101", true);
    // Installed contents are matched by name, whereas the favourite and queue marks above go by
    // id.
    markInstalled(ItemType::style, {"Rock Drive", "Big Band Swing"});
    for (const auto mode : {Brightness::dark, Brightness::light}) {
        setMode(mode);
        auto widget = list(ContentType::style, styles, true);
        widget->setFixedHeight(360);
        // The plain pointer is kept because the window takes the list over; the unique pointer is
        // empty after the release.
        auto* shown = widget.get();
        auto page = window(widget.release(), QSize(420, 380));
        auto* header = shown->findChild<QWidget*>("detailList.header");
        ASSERT_TRUE(header);
        EXPECT_EQ(header->height(), 40);
        EXPECT_FALSE(shown->view()->isRowHidden(0));
        EXPECT_TRUE(shown->view()->isRowHidden(1));
        // Row 2 starts at 50 with only row 0 visible above it, so a visible row is 50 high and the
        // hidden one takes no space. Were the hidden row still laid out, the top would be at 100.
        EXPECT_EQ(shown->view()->visualRect(shown->model()->index(2)).top(), 50);
        const auto data = [&](int row, int role) { return shown->model()->index(row).data(role).toBool(); };
        EXPECT_TRUE(data(2, DetailListModel::FavoriteRole));
        EXPECT_TRUE(data(2, DetailListModel::QueuedRole));
        EXPECT_TRUE(data(2, DetailListModel::InstalledRole));
        EXPECT_FALSE(data(0, DetailListModel::FavoriteRole));
        EXPECT_TRUE(data(3, DetailListModel::InstalledRole));
        tap(*shown, 3, false);
        // The index is that of the model and counts the hidden row: the third visible row is
        // number 3.
        EXPECT_EQ(shown->selectedIndex(), 3);
        screenshot(page.get(), "detail_list", mode);
    }
    // German: the header in the window's language.
    auto page = window(nullptr, QSize(420, 200));
    // The scope is tied to the page and set up before the list is made. Being declared after the
    // page, it is also destroyed before it.
    l10n::L10nScope scope(page.get(), l10n::Locale("de"));
    auto* german = new DetailListWidget(container, ContentType::voice,
                                        {{"V1", "Warm Pad", ""}, {"V2", "Bright Piano", ""}}, false, {}, player);
    // The cast is unchecked, so this relies on the test window using a box layout. Inserting the
    // list makes the page its parent, which then deletes it.
    static_cast<QBoxLayout*>(page->layout())->insertWidget(0, german);
    engine::testing::drainEvents();
    screenshot(page.get(), "detail_list_de", Brightness::light);
}

TEST_F(DetailListTest, RowsTellWhetherAKeyboardIsSelectedAndRepaintWhenItChanges) {
    selectKeyboard(false);
    auto widget = list(ContentType::style, {{"S100", "Bossa Breeze", "c1"}}, false);
    int changes = 0;
    QObject::connect(widget->model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
    const auto keyboard = [&] {
        return widget->model()->index(0).data(ListCellDelegate::KeyboardSelectedRole).toBool();
    };
    EXPECT_FALSE(keyboard());
    // No new list is made: the existing model has to answer differently and also announce the
    // change, since a view repaints its rows on that signal. How many signals are sent is left
    // open; only their absence is a failure.
    selectKeyboard(true);
    EXPECT_TRUE(keyboard());
    EXPECT_GT(changes, 0);
}

TEST_F(DetailListTest, ThePreviewButtonFollowsThePlayerAndWritesHistoryOnlyForANewItem) {
    std::vector<std::string> selected;
    auto widget = list(ContentType::song, {{"G1", "Evening Song", "https://content.test/G1.mp3"},
                                           {"G2", "Morning Walk", "https://content.test/G2.mp3"}},
                       false, [&](ContentType type, const DetailListItem& item) {
                           EXPECT_EQ(type, ContentType::song);
                           selected.push_back(item.id);
                       });
    widget->setFixedHeight(300);
    auto* shown = widget.get();
    auto page = window(widget.release(), QSize(420, 320));
    using Look = PreviewLook;

    // A tap on the preview button starts playback, selects the row, reports it and writes one
    // history entry, even though this list was made without highlighting.
    tap(*shown, 0, true);
    EXPECT_EQ(stage->calls, (std::vector<std::string>{"play"}));
    EXPECT_EQ(shown->selectedIndex(), 0);  // also without highlighting
    EXPECT_EQ(selected, (std::vector<std::string>{"G1"}));
    EXPECT_EQ(historyCount(ItemType::song), 1u);
    EXPECT_EQ(look(*shown, 0), Look::pause);  // loading
    // The stage has not reported sound yet, so the button shows pause but a second tap does
    // nothing. The call count stays at one, so this tap neither stops the player nor starts it
    // again.
    tap(*shown, 0, true);                     // ignored while loading
    EXPECT_EQ(stage->calls.size(), 1u);

    // The length and the play time are set before the stage reports sound, so the ring has a
    // duration to run against; four of the ten seconds then pass before the screenshot is taken.
    stage->durations["https://content.test/G1.mp3"] = std::chrono::seconds(10);
    container.notifier(services::playTimeNotifierProvider)->set(std::chrono::seconds(10));
    stage->sounding();
    EXPECT_EQ(look(*shown, 0), Look::ringAndPause);
    EXPECT_EQ(look(*shown, 1), Look::play);
    ASSERT_TRUE(shown->ring());
    advance(std::chrono::seconds(4));
    engine::testing::drainEvents();
    screenshot(page.get(), "detail_list_playing", Brightness::dark);

    tap(*shown, 0, true);  // stop
    EXPECT_EQ(stage->calls.back(), "stop");
    EXPECT_FALSE(shown->ring());
    EXPECT_EQ(look(*shown, 0), Look::play);
    tap(*shown, 0, true);  // again from the start, no history
    EXPECT_EQ(stage->calls.back(), "play");
    stage->sounding();
    // Reaching the end by itself brings the button back to play, just as stopping it by a tap
    // does.
    stage->ended();
    EXPECT_EQ(look(*shown, 0), Look::play);
    tap(*shown, 0, true);
    EXPECT_EQ(historyCount(ItemType::song), 1u);
    // Three reports for five taps: only those that started playback count. The tap ignored while
    // loading and the one that stopped the song add none, and replaying the same song leaves the
    // history at one entry.
    EXPECT_EQ(selected, (std::vector<std::string>{"G1", "G1", "G1"}));

    // The first song is loading again at this point, yet the tap is not ignored: the block applies
    // to the row being loaded, not to another one.
    tap(*shown, 1, true);  // another item: history
    EXPECT_EQ(historyCount(ItemType::song), 2u);
    EXPECT_EQ(shown->selectedIndex(), 1);
}

TEST_F(DetailListTest, ARowTapSelectsStopsAndReportsOnlyWhereAsked) {
    std::vector<std::string> selected;
    auto pack = list(ContentType::voice, {{"V1", "Warm Pad", ""}, {"V2", "Bright Piano", ""}}, true,
                     [&](ContentType, const DetailListItem& item) { selected.push_back(item.id); });
    pack->resize(420, 200);
    pack->show();
    engine::testing::drainEvents();
    tap(*pack, 1, false);
    EXPECT_EQ(pack->selectedIndex(), 1);
    EXPECT_EQ(selected, (std::vector<std::string>{"V2"}));
    // A tap beside the button selects the row, reports it and sends a stop, here even though
    // nothing was playing.
    EXPECT_EQ(stage->calls, (std::vector<std::string>{"stop"}));

    // A style's voice list: no highlight, no callback, the preview keeps playing.
    stage->calls.clear();
    // The same tap on a list without highlight and callback leaves the selected index at -1 and
    // sends no call to the stage. The earlier call is cleared first, so an empty record proves
    // that.
    auto voices = list(ContentType::voice, {{"V1", "Warm Pad", ""}, {"V2", "Bright Piano", ""}}, false);
    voices->resize(420, 200);
    voices->show();
    engine::testing::drainEvents();
    tap(*voices, 0, false);
    EXPECT_EQ(voices->selectedIndex(), -1);
    EXPECT_TRUE(stage->calls.empty());
}

TEST_F(DetailListTest, AMultiPadRowPlaysItsFourPreviewsInOrder) {
    // The row carries only the address of the first preview, yet all four are expected, from a to
    // d.
    auto pads = list(ContentType::multipad, {{"M7", "Funk Hits", "https://content.test/M7_a.mp3"}}, false);
    pads->resize(420, 200);
    pads->show();
    engine::testing::drainEvents();
    tap(*pads, 0, true);
    // The sources are not handed over within the tap itself, so the test waits for two calls: the
    // one that sets the four addresses, then the play.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return stage->calls.size() >= 2; }));
    EXPECT_EQ(stage->calls, (std::vector<std::string>{"sources https://content.test/M7_a.mp3 "
                                                      "https://content.test/M7_b.mp3 "
                                                      "https://content.test/M7_c.mp3 "
                                                      "https://content.test/M7_d.mp3",
                                                      "play"}));
    // The four previews count as one item, so a single history entry is written.
    EXPECT_EQ(historyCount(ItemType::multipad), 1u);
}

}  // namespace
}  // namespace app::widgets
