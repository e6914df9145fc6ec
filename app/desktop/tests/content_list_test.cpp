// The result lists over catalogues of the local content server: row taps and preview presses
// through the real view by model index, the rows' marks and subtitles, the ring over a playing
// row, previews played by the real preview player from the server, and a list of 10,000
// entries that creates no widget per row.

#include "app/desktop/content_list.h"

#include <QFile>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/desktop/tests/desktop_test.h"
#include "app/widgets/preview_ring.h"

namespace app::desktop {
namespace {

using namespace std::chrono_literals;
using services::AudioState;
using services::ItemType;
using R = widgets::ListCellDelegate::Role;

class ContentListTest : public testing::DesktopTest {
protected:
    // The style list over the style search list, shown in the window.
    ContentListView* showStyles() {
        loadCatalogue(ItemType::style);
        return show(styleListWithPlayback(container, container.read(services::styleSearchListProvider)));
    }
    ContentListView* show(QWidget* list) {
        auto* layout = new QVBoxLayout(page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
        showPage();
        return dynamic_cast<ContentListView*>(list);
    }

    // A click on the row's body, right of its button, or on its button.
    static void clickRow(ContentListView* view, int row) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        engine::testing::drainEvents();
    }
    static void clickButton(ContentListView* view, int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->buttonRect(row).center());
        engine::testing::drainEvents();
    }
    static QVariant data(ContentListView* view, int row, int role) {
        return view->model()->index(row, 0).data(role);
    }
    static PreviewLook look(ContentListView* view, int row) {
        return static_cast<PreviewLook>(data(view, row, ContentListModel::PreviewLookRole).toInt());
    }

    std::shared_ptr<services::JustAudioState> player() {
        return container.notifier(services::justAudioStateProvider);
    }
    std::vector<std::string> previewed(const services::Provider<services::PreviewedHistoryListNotifier>& history) {
        std::vector<std::string> ids;
        for (const auto& item : container.read(history)) ids.push_back(item.productId);
        return ids;
    }
    const std::string& selectedStyle() { return container.read(services::selectedStyleProvider)->id(); }
    bool detailShown() { return container.read(services::contentsDetailedProvider); }

    // The style catalogue of the server with previews that it serves itself.
    void serveStylePreviews() {
        QFile file(QString::fromStdString(services::tools::defaultContentFixtures()) + "/catalogue/style.json");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto fixture = nlohmann::json::parse(file.readAll().toStdString());
        nlohmann::json styles = nlohmann::json::array();
        const char* names[] = {"Alpha Swing", "Beta Rock", "Gamma Silent"};
        for (int i = 0; i < 3; ++i) {
            auto style = fixture.at(0);
            style["productid"] = "S" + std::to_string(i + 1);
            style["productname"] = names[i];
            style["preview_c"] = i < 2 ? servedWav(style["productid"], 3000) : "";
            styles.push_back(style);
        }
        server.setCatalogue("style", styles);
    }
};

TEST_F(ContentListTest, RowsShowNameSubtitleAndMarksAndTheSelectedRowIsTheSelectedContents) {
    ContentListView* view = showStyles();
    ASSERT_EQ(view, page->findChild<QListView*>("contentList.style"));
    ASSERT_EQ(view->model()->rowCount(), 5);
    auto styles = container.notifier(services::allStyleListProvider);
    styles->markFavorite("S100", true);
    styles->markInstallQueue("S104", true);
    styles->getData("S103")->isInstalled = true;
    container.notifier(services::selectedStyleProvider)->set(styles->getData("S104"));

    // By name: Big Band Swing S101, Bossa Breeze S100, Rock Drive S104, Samba Street S103, ...
    EXPECT_EQ(data(view, 1, Qt::DisplayRole).toString(), "Bossa Breeze");
    EXPECT_TRUE(data(view, 1, R::FavoriteRole).toBool());
    EXPECT_TRUE(data(view, 2, R::QueuedRole).toBool());
    EXPECT_TRUE(data(view, 3, R::InstalledRole).toBool());
    // The selected row is lit only while the detail panel shows it.
    for (int row = 0; row < 5; ++row) EXPECT_FALSE(data(view, row, R::SelectedRole).toBool()) << row;
    container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(data(view, row, R::SelectedRole).toBool(), row == 2) << row;
    }
    // Demo mode (no keyboard chosen): the subtitle names the content's model.
    EXPECT_EQ(data(view, 0, R::SubtitleRole).toString(), "Jazz, ZRD-QT52/ZRD-QT32");
    EXPECT_EQ(data(view, 1, R::SubtitleRole).toString(), "Latin, Corvane2");
    screenshots("content_list_demo");

    // With a keyboard the subtitle is the category alone and the marks stay.
    container.notifier(services::selectedInstrumentProvider)
        ->setValue(model::SelectedInstrument{model::Instruments::qt52, "1234"}, false);
    EXPECT_EQ(data(view, 0, R::SubtitleRole).toString(), "Jazz");
    EXPECT_TRUE(data(view, 1, R::FavoriteRole).toBool());
    EXPECT_TRUE(data(view, 2, R::QueuedRole).toBool());
    screenshots("content_list");
}

TEST_F(ContentListTest, ATapOnARowSelectsItAndShowsTheDetailPanelATapOnAnotherStopsThePreview) {
    ContentListView* view = showStyles();
    clickRow(view, 3);
    EXPECT_EQ(selectedStyle(), "S103");
    EXPECT_TRUE(detailShown());
    EXPECT_TRUE(data(view, 3, R::SelectedRole).toBool());

    // Tapping the selected row again with the panel hidden, when it is not lit, shows it and
    // keeps the selection.
    container.notifier(services::contentsDetailedProvider)->invisibleContentsDetailed();
    EXPECT_FALSE(data(view, 3, R::SelectedRole).toBool());
    clickRow(view, 3);
    EXPECT_TRUE(detailShown());
    EXPECT_TRUE(data(view, 3, R::SelectedRole).toBool());
    EXPECT_EQ(selectedStyle(), "S103");

    clickRow(view, 0);
    EXPECT_EQ(selectedStyle(), "S101");
    EXPECT_FALSE(data(view, 3, R::SelectedRole).toBool());
    EXPECT_TRUE(data(view, 0, R::SelectedRole).toBool());
}

TEST_F(ContentListTest, PlayPauseAndPlayAgainFollowTheTableAndWriteOneHistoryEntry) {
    serveStylePreviews();
    ContentListView* view = showStyles();
    ASSERT_EQ(view->model()->rowCount(), 3);
    EXPECT_EQ(look(view, 0), PreviewLook::play);

    clickButton(view, 0);
    EXPECT_TRUE(player()->isPlayContents("S1"));
    EXPECT_EQ(selectedStyle(), "S1");
    EXPECT_TRUE(detailShown());
    ASSERT_TRUE(engine::testing::waitUntil([&] { return player()->state() == AudioState::playing; }, 20s));
    // Written once the preview plays (the store's write follows the player's start).
    EXPECT_TRUE(engine::testing::waitUntil(
        [&] { return previewed(services::stylePreviewHistoryListProvider) == std::vector<std::string>{"S1"}; }));
    EXPECT_EQ(look(view, 0), PreviewLook::ringAndPause);
    EXPECT_EQ(look(view, 1), PreviewLook::play);
    ASSERT_TRUE(view->ringSlot());
    EXPECT_EQ(view->ringSlot()->geometry(), view->buttonRect(0));
    const auto rings = widgets::testing::childrenOfType<widgets::PreviewRing>(view->ringSlot());
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings.front()->sizeFactor(), 0.7);
    EXPECT_EQ(rings.front()->strokeWidth(), 1.0);
    screenshots("content_list_playing");

    // Pause: the play icon again; a press plays it again without a second history entry.
    clickButton(view, 0);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return player()->state() != AudioState::playing; }));
    EXPECT_EQ(look(view, 0), PreviewLook::play);
    EXPECT_FALSE(view->ringSlot());
    clickButton(view, 0);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return player()->state() == AudioState::playing; }, 20s));
    EXPECT_EQ(previewed(services::stylePreviewHistoryListProvider), std::vector<std::string>{"S1"});

    // Another row's button switches the player; the first row falls back to the plain icon.
    clickButton(view, 1);
    EXPECT_TRUE(player()->isPlayContents("S2"));
    EXPECT_EQ(look(view, 0), PreviewLook::play);
    EXPECT_EQ(selectedStyle(), "S2");
    ASSERT_TRUE(engine::testing::waitUntil([&] { return player()->state() == AudioState::playing; }, 20s));
    EXPECT_TRUE(engine::testing::waitUntil([&] {
        return previewed(services::stylePreviewHistoryListProvider) == std::vector<std::string>{"S1", "S2"};
    }));

    // Tapping the selected row keeps the preview playing; tapping another stops it.
    clickRow(view, 1);
    EXPECT_EQ(player()->state(), AudioState::playing);
    clickRow(view, 0);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return player()->state() != AudioState::playing; }));
    EXPECT_EQ(selectedStyle(), "S1");
}

// Nothing plays, so nothing is written to the history.
TEST_F(ContentListTest, AContentWithoutAPreviewBecomesCurrentAndStaysOutOfTheHistory) {
    serveStylePreviews();
    ContentListView* view = showStyles();
    clickButton(view, 2);
    EXPECT_TRUE(player()->isPlayContents("S3"));
    engine::testing::drainEvents();
    EXPECT_TRUE(previewed(services::stylePreviewHistoryListProvider).empty());
    EXPECT_EQ(look(view, 2), PreviewLook::play);
}

TEST_F(ContentListTest, EachMemberStartsItsOwnPreviewAndWritesItsOwnHistory) {
    struct Case {
        ItemType type;
        const char* list;
        const services::Provider<services::PreviewedHistoryListNotifier>* history;
        std::string firstId;
        QString subtitle;  // in demo mode
    };
    const Case cases[] = {
        {ItemType::voice, "contentList.voice", &services::voicePreviewHistoryListProvider, "V2",
         "Piano, Corvane2"},
        {ItemType::multipad, "contentList.multipad", &services::multipadPreviewHistoryListProvider,
         "M7", "Funk, Corvane2"},
        {ItemType::song, "contentList.song", &services::songPreviewHistoryListProvider, "G1",
         "France, ZRD-QT52/ZRD-QT32"},
    };
    auto* layout = new QVBoxLayout(page.get());
    layout->addWidget(voiceListWithPlayback(container, {}));
    showPage();
    QLayoutItem* first = layout->takeAt(0);
    delete first->widget();
    delete first;
    for (const auto& c : cases) {
        servePreviews(c.type);
        loadCatalogue(c.type);
        QWidget* list = nullptr;
        switch (c.type) {
            case ItemType::voice:
                list = voiceListWithPlayback(container, container.read(services::voiceSearchListProvider));
                break;
            case ItemType::multipad:
                list = multipadListWithPlayback(container, container.read(services::multipadSearchListProvider));
                break;
            default:
                list = songListWithPlayback(container, container.read(services::songSearchListProvider));
                break;
        }
        layout->addWidget(list);
        engine::testing::drainEvents();
        auto* view = page->findChild<ContentListView*>(c.list);
        ASSERT_TRUE(view) << c.list;
        EXPECT_EQ(data(view, 0, ContentListModel::ContentIdRole).toString().toStdString(), c.firstId);
        EXPECT_EQ(data(view, 0, R::SubtitleRole).toString(), c.subtitle);
        clickButton(view, 0);
        EXPECT_TRUE(player()->isPlayContents(c.firstId)) << c.list;
        EXPECT_TRUE(engine::testing::waitUntil(
            [&] { return previewed(*c.history) == std::vector<std::string>{c.firstId}; }, 20s))
            << c.list;
        player()->stop();
        delete list;
    }
}

// A multi pad's preview left from the list while its four lengths are measured, the second's
// measuring fetch held by the server: by a tap on the other row, or by the list closing. That
// fetch is dropped and the third and fourth previews are not fetched again.
struct LeftCase {
    const char* name;
    bool listCloses;  // else the other row is tapped
};
void PrintTo(const LeftCase& c, std::ostream* out) { *out << c.name; }

class MultiPadLeftTest : public ContentListTest, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(MultiPadLeftTest, WhileItsLengthsAreMeasuredFetchesNoMore) {
    QFile file(QString::fromStdString(services::tools::defaultContentFixtures()) + "/catalogue/multipad.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto pads = nlohmann::json::parse(file.readAll().toStdString());
    ASSERT_EQ(pads.size(), 2u);
    std::vector<std::string> paths;
    for (const char* field : {"preview_a", "preview_b", "preview_c", "preview_d"}) {
        pads[0][field] = servedWav("M7_" + std::string(field), 300);
        pads[1][field] = servedWav("M8_" + std::string(field), 300);
        paths.push_back("/preview/M7_" + std::string(field) + ".wav");
    }
    // The second: the playing player's fetch answered, the measurement's held.
    server.script(paths[1], services::tools::PathBehaviour::withBody(testing::wavOf(300)));
    server.script(paths[1], services::tools::PathBehaviour::heldUntilReleased());
    server.setCatalogue("multipad", pads);
    loadCatalogue(ItemType::multipad);
    QWidget* list = multipadListWithPlayback(container, container.read(services::multipadSearchListProvider));
    show(list);
    auto* view = page->findChild<ContentListView*>("contentList.multipad");
    ASSERT_TRUE(view);
    ASSERT_EQ(data(view, 0, ContentListModel::ContentIdRole).toString(), "M7");

    clickButton(view, 0);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return server.requestCount(paths[1]) == 2; }, 20s));
    EXPECT_EQ(server.requestCount(paths[2]), 1u);  // the playing player's
    EXPECT_EQ(server.requestCount(paths[3]), 1u);
    if (GetParam().listCloses) {
        delete list;
    } else {
        clickRow(view, 1);
        EXPECT_EQ(look(view, 0), PreviewLook::play);
    }
    EXPECT_TRUE(engine::testing::waitUntil([&] { return server.droppedCount(paths[1]) == 1; }, 10s))
        << "the second preview's measurement is still being fetched";
    server.release(paths[1]);
    EXPECT_TRUE(engine::testing::waitUntil([] { return services::requestsUnderWay().empty(); }, 10s));
    engine::testing::drainEvents();
    EXPECT_EQ(server.answeredCount(paths[1]), 1u);  // the held measurement never went out
    EXPECT_EQ(server.requestCount(paths[2]), 1u) << "the third preview was fetched after the end";
    EXPECT_EQ(server.requestCount(paths[3]), 1u) << "the fourth preview was fetched after the end";
    EXPECT_NE(player()->state(), AudioState::playing);
}

INSTANTIATE_TEST_SUITE_P(Roads, MultiPadLeftTest,
                         ::testing::Values(LeftCase{"TapOnTheOtherRow", false}, LeftCase{"ListClosed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentListTest, TenThousandRowsOpenAndScrollWithoutAWidgetPerRow) {
    services::ContentsList<model::StyleMetaData> list;
    for (int i = 0; i < 10000; ++i) {
        model::StyleMetaData record;
        record.productid = "S" + std::to_string(i);
        record.productname = "Style " + std::to_string(i);
        record.styleCategory = "Pop";
        record.model = "ZRD-QT52";
        list.push_back(std::make_shared<services::StyleData>(record, i % 3 == 0));
    }
    ContentListView* view = show(styleListWithPlayback(container, list));
    const auto widgetsNow = [&] { return view->findChildren<QWidget*>().size(); };
    const auto atOpen = widgetsNow();
    EXPECT_LT(atOpen, 20u);
    EXPECT_EQ(view->model()->rowCount(), 10000);
    QScrollBar* bar = view->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 10000 * 50 - view->viewport()->height());
    for (int step = 0; step <= 10; ++step) {
        bar->setValue(bar->maximum() * step / 10);
        engine::testing::drainEvents();
        EXPECT_EQ(widgetsNow(), atOpen);
    }
    EXPECT_EQ(view->indexAt(QPoint(10, view->viewport()->height() - 5)).row(), 9999);
    clickRow(view, 9999);
    EXPECT_EQ(selectedStyle(), "S9999");
    screenshots("content_list_end");
}

}  // namespace
}  // namespace app::desktop
