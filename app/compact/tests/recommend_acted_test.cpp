// Long roads of the compact pages while the user acts: the recommendation's analysis under its
// dialog (a song of the local-music page) and a search of the advanced search page under its
// spinner, each with the server's answer held until the user has resized, pressed back or
// Escape, tapped another tab or switched the language, then answered whole or broken off; and
// an item's detail sheet across a resize. For each row the road's dialog goes, its end is told,
// the page keeps its state and nothing is left over the window.

#include <QLineEdit>
#include <QStandardPaths>

#include "app/compact/detail_sheets.h"
#include "app/compact/detail_widget.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/local_music_pages.h"
#include "app/compact/recommendation_pages.h"
#include "app/compact/tests/search_test.h"
#include "app/desktop/favorites_page.h"
#include "app/desktop/tests/recommendation_fixture.h"
#include "app/services/recommend_style.h"
#include "app/widgets/popups.h"
#include "app/widgets/tests/window_acts.h"

namespace app::compact {
namespace {

using engine::testing::waitUntil;
using services::AnalyzeState;
using services::tools::Calls;
using services::tools::PathBehaviour;

// The road the user acts during, or none (an open detail sheet across the act alone).
enum class CompactActedRoad { recommendation, search, sheet };
enum class CompactMove { resize, back, escape, tab, language };
enum class CompactEnding { right, serverCut };

struct CompactActedCase {
    const char* name;
    CompactActedRoad road;
    CompactMove move;
    CompactEnding ending;
};
void PrintTo(const CompactActedCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kCompactHeldDatabase = "/harmlet/style_embeddings_corvane2.jsonl";
constexpr const char* kCompactHeldVoiceSearch = "/v2/search/voice/*";

class CompactRecommendActedTest : public desktop::testing::RecommendationTestOn<testing::CompactSearchTest>,
                                  public ::testing::WithParamInterface<CompactActedCase> {
protected:
    CompactRecommendActedTest() : music(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)) {}
    ~CompactRecommendActedTest() override {
        // The pages hold the library and the road: they go before the native side does.
        delete root.data();
        engine::testing::drainEvents();
        services::setMusicLibrary(nullptr);
    }

    // A press at `widget`'s centre given to whatever the window has there (a dialog over it).
    void pressThrough(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        const QPoint point = widget->mapTo(page.get(), widget->rect().center());
        QWidget* target = page->childAt(point);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(page.get(), point));
        engine::testing::drainEvents();
    }
    // The user's move; `back` is the page's back (the system's back gesture reaches it whatever
    // covers the page), `tab` what a tap on another tab aims at.
    void move(CompactMove what, QWidget* back, QWidget* tab) {
        switch (what) {
            case CompactMove::resize:
                page->resize(430, 932);
                engine::testing::drainEvents();
                page->resize(kDesignFrame);
                break;
            case CompactMove::back:
                tap(back);
                break;
            case CompactMove::escape:
                widgets::testing::pressEscapeIn(page.get());
                break;
            case CompactMove::tab:
                pressThrough(tab);
                break;
            case CompactMove::language:
                widgets::testing::switchLanguageAndBack(*scope);
                break;
        }
        engine::testing::drainEvents();
    }
    void expectNothingLeft() {
        EXPECT_TRUE(waitUntil([&] { return layerNames().isEmpty(); })) << layerNames().join(", ").toStdString();
        EXPECT_TRUE(page->isEnabled());
    }

    void runRecommendation(const CompactActedCase& c);
    void runSearch(const CompactActedCase& c);
    void runSheet(const CompactActedCase& c);

    QString music;
};

void CompactRecommendActedTest::runRecommendation(const CompactActedCase& c) {
    catalogueOf(4);
    const QString song = services::testing::writeTaggedSong(music, "tune.wav", {"Tune", "Ana", "", "", {}}, 2000);
    ASSERT_FALSE(song.isEmpty());
    server.script("/harmlet/20240508_vggish.onnx", PathBehaviour::withBody(desktop::testing::readBytes(desktop::testing::kTestModel)),
                  Calls::Every);
    PathBehaviour held = PathBehaviour::withBody(databaseFor(song.toStdString(), {"S3", "S1", "S4"}));
    held.held = true;
    if (c.ending == CompactEnding::serverCut) held.cutAfter = 10;
    server.script(kCompactHeldDatabase, held);

    showCompactRoot();
    PageStack* home = mobileScreen()->tabStack(0);
    tap(shown("compact.home.recommendedStyle"));
    QWidget* start = home->top();
    tap(shown("compact.recommendationStart.music"));
    auto* local = dynamic_cast<LocalMusicPage*>(home->top());
    ASSERT_NE(local, nullptr);
    tap(shown("compact.localMusicPage.tab.song"));
    ASSERT_TRUE(waitUntil([&] { return local->songsSettled() && local->songList()->rowModel().rowCount() == 1; }));
    auto* list = local->songList();
    tap(list->viewport(), list->visualRect(list->rowModel().index(0)).center());
    ASSERT_TRUE(waitUntil([&] { return layer("dialog.recommendedStyleAnalyze") && server.requestCount(kCompactHeldDatabase) > 0; },
                          std::chrono::seconds(60)));

    QWidget* bar = page->findChild<QWidget*>("compact.shell.tabBar");
    move(c.move, shown("compact.appBar.back"), bar);
    // Taken or refused, never half: the dialog stands while the analysis runs.
    EXPECT_TRUE(layer("dialog.recommendedStyleAnalyze")) << layerNames().join(", ").toStdString();
    server.release(kCompactHeldDatabase);

    ASSERT_TRUE(waitUntil(
        [&] { return container.read(services::analyzeProvider) == AnalyzeState::end && !tmpWavExists(); },
        std::chrono::seconds(60)));
    advance(services::kHandOverDelay);
    ASSERT_TRUE(waitUntil([&] { return layer("dialog.recommendedStyleAnalyze") == nullptr; }));
    // A back under the dialog is taken whole: the local-music page went at once, and the road
    // ends with its dialog gone on the start page the user went back to.
    if (c.move == CompactMove::back) {
        EXPECT_EQ(home->top(), start);
        EXPECT_TRUE(start->isVisible());
        expectNothingLeft();
        EXPECT_TRUE(container.read(services::appBarVisibleProvider));
        return;
    }
    auto* result = dynamic_cast<RecommendationResultPage*>(home->top());
    ASSERT_NE(result, nullptr) << (home->top() ? home->top()->objectName().toStdString() : "none");
    EXPECT_TRUE(result->isVisible());
    EXPECT_EQ(result->songText(), "Tune - Ana");
    if (c.ending == CompactEnding::right) {
        EXPECT_EQ(recommendedIds(), (std::vector<std::string>{"S3", "S1", "S4"}));
        EXPECT_EQ(result->countText(), "3 STYLES");
    } else {
        EXPECT_EQ(result->countText(), "0 STYLES");
        EXPECT_TRUE(result->message()->isVisible());
        EXPECT_EQ(result->message()->text(),
                  "THE STYLE DATA COULD NOT BE DOWNLOADED. PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.");
    }
    expectNothingLeft();
    if (c.move == CompactMove::resize) screenshots(QString("recommend_acted_") + c.name);
    // Its back leads to the start page.
    tap(shown("compact.appBar.back"));
    EXPECT_EQ(home->top(), start);
}

void CompactRecommendActedTest::runSearch(const CompactActedCase& c) {
    loadAll();
    PathBehaviour held = PathBehaviour::heldUntilReleased();
    if (c.ending == CompactEnding::serverCut) held.cutAfter = 10;
    server.script(kCompactHeldVoiceSearch, held);
    AdvancedSearchPage* advanced = openAdvanced({"Warm", 1, false});
    ASSERT_NE(advanced, nullptr);
    const QPointer<AdvancedSearchPage> alive(advanced);
    tap(advanced->findChild<QWidget*>("compact.filterPanel.voice.search"));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kCompactHeldVoiceSearch) > 0 && !layerNames().isEmpty(); }));
    const QString veil = layerNames().join(", ");

    auto* tabs = dynamic_cast<IconTabRow*>(advanced->findChild<QWidget*>("compact.advancedSearch.tabs"));
    ASSERT_NE(tabs, nullptr);
    move(c.move, advanced->findChild<QWidget*>("compact.advancedSearch.cancel"), tabs->button(2));
    EXPECT_EQ(layerNames().join(", "), veil);
    server.release(kCompactHeldVoiceSearch);

    // A back is taken whole: the page goes at once and the search goes on under its spinner;
    // anything else leaves the page under it.
    const bool backTaken = c.move == CompactMove::back;
    EXPECT_EQ(rootStack()->top() == advanced, !backTaken);
    if (c.ending == CompactEnding::right) {
        ASSERT_TRUE(waitUntil([&] { return layerNames().isEmpty(); })) << layerNames().join(", ").toStdString();
        // The answer is in the lists; the page closed with its keys, or with none after a back.
        std::vector<std::string> found;
        for (const auto& entry : container.read(services::voiceSearchListProvider)) found.push_back(entry->id());
        EXPECT_EQ(found, std::vector<std::string>{"V1"});
        ASSERT_TRUE(waitUntil([&] { return advancedTask->isDone(); }));
        const auto keys = advancedTask->result();
        if (backTaken) {
            EXPECT_FALSE(keys);
        } else {
            ASSERT_TRUE(keys);
            EXPECT_EQ(keys->text, "Warm");
            EXPECT_EQ(keys->contentType, model::ContentType::voice);
        }
        if (c.move == CompactMove::resize) screenshots(QString("search_acted_") + c.name);
    } else {
        ASSERT_TRUE(waitUntil([&] { return layerNames() == QStringList{"dialog.alert"}; }))
            << layerNames().join(", ").toStdString();
        if (c.move == CompactMove::resize) screenshots(QString("search_acted_") + c.name);
        tap(part(layer("dialog.alert"), "popup.close"));
        // The page is as the user left it.
        if (!backTaken) {
            ASSERT_TRUE(alive);
            EXPECT_EQ(rootStack()->top(), advanced);
            EXPECT_EQ(advanced->keywordField()->text(), "Warm");
            EXPECT_EQ(advanced->currentTab(), 1);
        }
    }
    expectNothingLeft();
}

void CompactRecommendActedTest::runSheet(const CompactActedCase& c) {
    for (const auto type : services::kItemTypes) loadCatalogue(type);
    showCompactRoot();
    QWidget* beneath = mobileScreen()->tabStack(0)->top();
    const auto sheet = showDetailSheet(beneath, container, {model::ContentType::voice, "V1", "Warm Pad", {}});
    engine::testing::drainEvents();
    ASSERT_TRUE(sheet.isOpen());
    const QPointer<QWidget> detail = sheet.layer()->findChild<DetailWidget*>("compact.detail");
    ASSERT_TRUE(detail);

    move(c.move, nullptr, nullptr);

    EXPECT_TRUE(sheet.isOpen());
    EXPECT_TRUE(detail && detail->isVisible());
    EXPECT_EQ(mobileScreen()->tabStack(0)->top(), beneath);
    EXPECT_EQ(layerNames(), QStringList{sheet.layer()->objectName()});
    // The sheet spans the window it now has.
    EXPECT_EQ(sheet.layer()->size(), page->size());
    if (c.move == CompactMove::resize) screenshots("sheet_acted_resize");
    sheet.close();
    expectNothingLeft();
}

TEST_P(CompactRecommendActedTest, TheRoadEndsToldAndThePageKeepsItsState) {
    const CompactActedCase& c = GetParam();
    switch (c.road) {
        case CompactActedRoad::recommendation:
            runRecommendation(c);
            break;
        case CompactActedRoad::search:
            runSearch(c);
            break;
        case CompactActedRoad::sheet:
            runSheet(c);
            break;
    }
}

std::vector<CompactActedCase> compactActedCases() {
    static const std::pair<CompactMove, const char*> moves[] = {{CompactMove::resize, "Resize"},
                                                               {CompactMove::back, "Back"},
                                                               {CompactMove::escape, "Escape"},
                                                               {CompactMove::tab, "Tab"},
                                                               {CompactMove::language, "Language"}};
    static std::vector<std::string> names;
    names.reserve(64);
    std::vector<CompactActedCase> cases;
    const auto add = [&](CompactActedRoad road, const std::string& name, CompactMove move, CompactEnding ending) {
        names.push_back(name);
        cases.push_back({names.back().c_str(), road, move, ending});
    };
    for (const auto& [move, moveName] : moves) {
        for (const auto& [road, roadName] : {std::pair{CompactActedRoad::recommendation, "Recommendation"},
                                              std::pair{CompactActedRoad::search, "Search"}}) {
            add(road, std::string(roadName) + "_" + moveName + "_Right", move, CompactEnding::right);
            add(road, std::string(roadName) + "_" + moveName + "_ServerCut", move, CompactEnding::serverCut);
        }
    }
    add(CompactActedRoad::sheet, "Sheet_Resize", CompactMove::resize, CompactEnding::right);
    add(CompactActedRoad::sheet, "Sheet_Language", CompactMove::language, CompactEnding::right);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, CompactRecommendActedTest, ::testing::ValuesIn(compactActedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::compact
