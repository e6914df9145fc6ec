// Long roads of the desktop pages while the user acts: the recommendation's analysis under its
// dialog and a search under its spinner, each with the server's answer held until the user has
// resized, maximised, minimised, pressed Escape, pressed another menu or tab, or switched the
// language, then answered whole or broken off; and the home page's state across a resize. For
// each row the road's dialog goes, its end is told, the page keeps its state and nothing is left
// over the window.

#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/desktop/content_list.h"
#include "app/desktop/detail_widget.h"
#include "app/desktop/home_page.h"
#include "app/desktop/main_page.h"
#include "app/desktop/recommend_result_page.h"
#include "app/desktop/recommend_style_page.h"
#include "app/desktop/tests/recommendation_fixture.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/popups.h"
#include "app/widgets/tests/window_acts.h"

namespace app::desktop {
namespace {

using engine::testing::waitUntil;
using services::AnalyzeState;
using services::tools::Calls;
using services::tools::PathBehaviour;
using widgets::DrovikAppMenu;

// The road the user acts during: the recommendation's analysis, a search of the home page, or
// none (the home page's state across the action alone).
enum class ActedRoad { recommendation, search, none };
// What the user does while the answer is held. For menuOrTab the road names the widget to press;
// the other acts concern the window or the language as a whole.
enum class UserMove { resize, maximiseAndRestore, minimiseAndRestore, escape, menuOrTab, language };
// How the held answer ends once released: whole, or broken off through cutAfter. The road without
// a request does not read this.
enum class ActedEnding { right, serverCut };

// One row of the table. The name is a bare pointer into storage kept by recommendActedCases(),
// which has to outlive the tests.
struct RecommendActedCase {
    const char* name;
    ActedRoad road;
    UserMove act;
    ActedEnding ending;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the
// struct's raw bytes.
void PrintTo(const RecommendActedCase& c, std::ostream* os) { *os << c.name; }

// The two requests at which the roads are stopped: the style database for the recommendation, and
// the voice search, whose word is matched by the wildcard.
constexpr const char* kHeldDatabase = "/harmlet/style_embeddings_corvane2.jsonl";
constexpr const char* kHeldVoiceSearch = "/v2/search/voice/*";

// Fixture for the table's rows. A road is started with its request held by the server, act() does
// the user's part, the request is released, and expectNothingLeft() looks at the window at the
// end. The three run methods hold one road each, and the test body picks among them.
class RecommendActedTest : public testing::RecommendationTest,
                           public ::testing::WithParamInterface<RecommendActedCase> {
protected:
    RecommendActedTest() {
        // The layout makes whatever page is added later follow the window's size, which the resize
        // and maximise acts depend on.
        auto* column = new QVBoxLayout(page.get());
        column->setContentsMargins(0, 0, 0, 0);
    }
    // The picker is set through a free function and not on a page, so it would outlast this test
    // if it were not cleared.
    ~RecommendActedTest() override { setAudioFilePicker(nullptr); }

    // Finds an open dialog by its object name, or gives null, which the tests also use to tell
    // that a dialog has gone.
    QWidget* layer(const QString& name) const {
        for (QWidget* open : widgets::openDialogLayers(page.get())) {
            if (open->objectName() == name) return open;
        }
        return nullptr;
    }
    // The names keep the order in which the layers are reported, so two readings can be compared
    // as a whole.
    QStringList layerNames() const {
        QStringList names;
        for (QWidget* open : widgets::openDialogLayers(page.get())) names << open->objectName();
        return names;
    }
    // A null point means the centre. QPoint(0, 0) counts as null, so the top left corner cannot be
    // aimed at.
    void click(QWidget* widget, QPoint at = {}) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        engine::testing::drainEvents();
    }
    // A press at `widget`'s centre given to whatever the window has there (a dialog over it).
    void pressThrough(QWidget* widget, QPoint at = {}) {
        ASSERT_NE(widget, nullptr);
        const QPoint point = widget->mapTo(page.get(), at.isNull() ? widget->rect().center() : at);
        // QTest delivers a click straight to the widget it is given, even under a dialog. Looking
        // up the child at that point first sends the press where a real mouse would, so an open
        // dialog gets it in place of the widget below.
        QWidget* target = page->childAt(point);
        ASSERT_NE(target, nullptr);
        // The point is in the page's coordinates and has to be turned into those of the widget
        // that was found.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(page.get(), point));
        engine::testing::drainEvents();
    }
    // Main and sub message of the alert, told apart by object name; a text that is not found stays
    // empty. The caller waits for the alert before asking.
    std::pair<QString, QString> alertTexts() const {
        QString main, sub;
        for (auto* text : widgets::testing::childrenOfType<widgets::ParagraphText>(layer("dialog.alert"))) {
            if (text->objectName() == "popup.message") main = text->text();
            if (text->objectName() == "popup.subMessage") sub = text->text();
        }
        return {main, sub};
    }

    // The user's act; `tabTarget` is what a press on another menu or tab aims at.
    void act(UserMove what, QWidget* tabTarget, QPoint tabPoint = {}) {
        switch (what) {
            case UserMove::resize:
                widgets::testing::resizeWindowBy(page.get(), {240, 60});
                break;
            case UserMove::maximiseAndRestore:
                widgets::testing::maximiseAndRestore(page.get());
                break;
            case UserMove::minimiseAndRestore:
                widgets::testing::minimiseAndRestore(page.get());
                break;
            case UserMove::escape:
                widgets::testing::pressEscapeIn(page.get());
                break;
            case UserMove::menuOrTab:
                pressThrough(tabTarget, tabPoint);
                break;
            case UserMove::language:
                // The language is back where it was afterwards, so the English texts expected
                // later still hold.
                widgets::testing::switchLanguageAndBack(*scope);
                break;
        }
        engine::testing::drainEvents();
    }

    // Whether the window is left with nothing over it and takes presses.
    void expectNothingLeft() {
        EXPECT_TRUE(waitUntil([&] { return layerNames().isEmpty(); })) << layerNames().join(", ").toStdString();
        EXPECT_TRUE(page->isEnabled());
        // Layers and the spinner are looked for separately, because the spinner is known by its
        // own object name among the page's widgets. Only a visible one counts.
        for (auto* widget : page->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->objectName() == "home.spinner") ADD_FAILURE() << "a spinner stands";
        }
    }

    // The home page on the window, its start quiet, its catalogues loaded.
    DesktopHomePage* openHome() {
        for (const auto type : services::kItemTypes) loadCatalogue(type);
        HomePageOptions options;
        // The start's services are replaced by ones that answer at once, so no start work mixes
        // with the road under test.
        options.start = HomeStartServices{[]() -> services::Task<bool> { co_return true; },
                                          []() -> services::Task<> { co_return; },
                                          []() -> services::Task<bool> { co_return true; }, [] {}};
        options.bindConnecting = false;
        auto* home = new DesktopHomePage(container, options);
        page->layout()->addWidget(home);
        showPage();
        // The caller clicks on tabs and reads counts straight away, so the page is handed over
        // only when its tabs are ready.
        EXPECT_TRUE(waitUntil([&] { return home->tabsReady(); }));
        engine::testing::drainEvents();
        return home;
    }
    void chooseTab(DesktopHomePage* home, int tab) {
        auto* tabs = home->findChild<QWidget*>("home.tabs");
        // The bar holds four equal tabs, and the centre of one lies at (2 * tab + 1) eighths of
        // the width. On a bar 800 wide, tab 1 is pressed at 800 * 3 / 8 = 300.
        click(tabs, QPoint(tabs->width() * (2 * tab + 1) / 8, 24));
        ASSERT_EQ(home->currentTab(), tab);
    }
    // An absent label gives an empty string, so a wait for a given count simply goes on until the
    // label is there.
    static QString countText(DesktopHomePage* home, int tab) {
        auto* count = dynamic_cast<widgets::PaletteText*>(home->findChild<QWidget*>(QString("home.tab.%1.count").arg(tab)));
        return count ? count->text() : QString();
    }

    void runRecommendation(const RecommendActedCase& c);
    void runSearch(const RecommendActedCase& c);
    void runStateKept(const RecommendActedCase& c);
};

// The analysis road: a song is picked, the style database is held, the user acts under the dialog,
// and the result page tells either the styles or the failure.
void RecommendActedTest::runRecommendation(const RecommendActedCase& c) {
    catalogueOf(5);
    const std::string path = song("Song One.wav", {"Morning", "Ana", "", "", {}});
    // The model is answered freely on each call, so the run gets as far as the database and stops
    // there.
    server.script("/harmlet/20240508_vggish.onnx", PathBehaviour::withBody(testing::readBytes(testing::kTestModel)),
                  Calls::Every);
    PathBehaviour held = PathBehaviour::withBody(databaseFor(path, {"S3", "S1", "S5", "S2"}));
    // The request arrives and is counted, but its answer waits for release().
    held.held = true;
    if (c.ending == ActedEnding::serverCut) held.cutAfter = 10;
    server.script(kHeldDatabase, held);

    auto* mainPage = new DesktopMainPage(container);
    page->layout()->addWidget(mainPage);
    showPage();
    container.notifier(selectedMenuProvider)->selectedMenu(DrovikAppMenu::recommendedStyle);
    engine::testing::drainEvents();
    setAudioFilePicker([path](QWidget*) -> services::Task<std::optional<std::string>> { co_return path; });
    click(mainPage->findChild<QWidget*>("recommendedStyle.audioFiles"));
    // Both must hold before the user acts: the dialog stands and the run has reached the held
    // request. Real analysis work lies before that point, hence the long limit.
    ASSERT_TRUE(waitUntil([&] { return layer("dialog.recommendedStyleAnalyze") && server.requestCount(kHeldDatabase) > 0; },
                          std::chrono::seconds(60)));

    // With the dialog on top, a press aimed at the home menu lands on the dialog, so the chosen
    // menu must stay as it is.
    act(c.act, mainPage->findChild<QWidget*>("topBar.menu.home"));
    // Taken or refused, never half: the dialog stands while the analysis runs.
    EXPECT_TRUE(layer("dialog.recommendedStyleAnalyze")) << layerNames().join(", ").toStdString();
    EXPECT_EQ(container.read(selectedMenuProvider), DrovikAppMenu::recommendedStyle);
    server.release(kHeldDatabase);

    // The end state alone is not enough; the temporary WAV has to be gone as well, which shows
    // that the run has cleaned up.
    ASSERT_TRUE(waitUntil(
        [&] { return container.read(services::analyzeProvider) == AnalyzeState::end && !tmpWavExists(); },
        std::chrono::seconds(60)));
    // The dialog stays for the hand-over delay after the end and closes only once the test's clock
    // has passed it.
    advance(services::kHandOverDelay);
    ASSERT_TRUE(waitUntil([&] { return layer("dialog.recommendedStyleAnalyze") == nullptr; }));
    // Both endings lead to the result page; a broken download shows there as no styles and a
    // message, not as an alert.
    ASSERT_EQ(mainPage->shownPage()->objectName(), "desktopPage.recommendedStyleResult");
    auto* result = mainPage->findChild<DesktopRecommendedStyleResultPage*>("desktopPage.recommendedStyleResult");
    ASSERT_NE(result, nullptr);
    if (c.ending == ActedEnding::right) {
        EXPECT_EQ(recommendedIds(), (std::vector<std::string>{"S3", "S1", "S5", "S2"}));
        EXPECT_EQ(result->countText(), "4 STYLES");
        EXPECT_FALSE(result->message()->isVisible());
    } else {
        EXPECT_EQ(result->countText(), "0 STYLES");
        EXPECT_TRUE(result->message()->isVisible());
        EXPECT_EQ(result->message()->text(),
                  "THE STYLE DATA COULD NOT BE DOWNLOADED. PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.");
    }
    expectNothingLeft();
    if (c.act == UserMove::resize) screenshots(QString("recommend_acted_") + c.name);
}

// The search road: a word is typed on the voice tab, its request is held under the spinner, and
// the user acts before the answer comes.
void RecommendActedTest::runSearch(const RecommendActedCase& c) {
    DesktopHomePage* home = openHome();
    chooseTab(home, 1);
    PathBehaviour held = PathBehaviour::heldUntilReleased();
    if (c.ending == ActedEnding::serverCut) held.cutAfter = 10;
    server.script(kHeldVoiceSearch, held);
    auto* field = home->findChild<QLineEdit*>("home.search");
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "Warm");
    QTest::keyClick(field, Qt::Key_Return);
    // The request must have reached the server and the layer must be up, or the act would come
    // before the road has begun.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kHeldVoiceSearch) > 0 && !layerNames().isEmpty(); }));
    // The layers are kept as found, so the check after the act needs no name for the spinner's.
    const QStringList veil = layerNames();

    auto* tabs = home->findChild<QWidget*>("home.tabs");
    // Five eighths of the width is the centre of tab 2, while tab 1 is shown. A press that got
    // through the spinner would therefore change the current tab.
    act(c.act, tabs, QPoint(tabs->width() * 5 / 8, 24));
    EXPECT_EQ(layerNames().join(", "), veil.join(", "));
    EXPECT_EQ(home->currentTab(), 1);
    server.release(kHeldVoiceSearch);

    if (c.ending == ActedEnding::right) {
        // The answer narrows the list from the catalogue's three voices to the one found.
        ASSERT_TRUE(waitUntil([&] { return countText(home, 1) == "1 VOICE"; })) << countText(home, 1).toStdString();
        EXPECT_TRUE(waitUntil([&] { return layerNames().isEmpty(); }));
    } else {
        ASSERT_TRUE(waitUntil([&] { return layer("dialog.alert") != nullptr; })) << layerNames().join(", ").toStdString();
        EXPECT_FALSE(alertTexts().first.isEmpty());
        // The spinner goes once the search has told its failure.
        EXPECT_TRUE(waitUntil([&] { return layerNames() == QStringList{"dialog.alert"}; }))
            << layerNames().join(", ").toStdString();
        if (c.act == UserMove::resize) screenshots(QString("search_acted_") + c.name);
        // The alert stays until it is closed, and expectNothingLeft() would otherwise count it as
        // a leftover.
        click(layer("dialog.alert")->findChild<QWidget*>("popup.close"));
        // The catalogue stays as it was.
        EXPECT_EQ(countText(home, 1), "3 VOICES");
    }
    EXPECT_EQ(home->currentTab(), 1);
    EXPECT_EQ(field->text(), "Warm");
    expectNothingLeft();
    // The broken search took its picture earlier, while the alert was open, so only the whole
    // answer takes one here.
    if (c.act == UserMove::resize && c.ending == ActedEnding::right) screenshots(QString("search_acted_") + c.name);
}

void RecommendActedTest::runStateKept(const RecommendActedCase& c) {
    // Enough voices that the list scrolls.
    nlohmann::json voices = nlohmann::json::parse(
        testing::readBytes(crateloom::tools::defaultContentFixtures() + "/catalogue/voice.json"));
    // Forty copies of the first voice, told apart by id and name, from V101 to V140.
    nlohmann::json many = nlohmann::json::array();
    for (int k = 1; k <= 40; ++k) {
        nlohmann::json record = voices[0];
        record["productid"] = "V" + std::to_string(100 + k);
        record["productname"] = "Voice " + std::to_string(100 + k);
        many.push_back(record);
    }
    // The catalogue is replaced before openHome(), which is what loads it.
    server.setCatalogue("voice", many);
    DesktopHomePage* home = openHome();
    chooseTab(home, 1);
    auto* list = home->findChild<ContentListView*>("home.tab.1.list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->contentModel().rowCount(), 40);
    // Scrolling to row 30 moves the list off its top; at a scroll value of 0, a list that had been
    // reset would look the same as one that was kept.
    list->scrollTo(list->contentModel().index(30), QAbstractItemView::PositionAtCenter);
    engine::testing::drainEvents();
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // The row is taken from the middle of what is visible, so the click hits whatever the row
    // height is. Outside the rows indexAt() gives row -1, which the next check refuses.
    const int row = list->indexAt(list->viewport()->rect().center()).row();
    ASSERT_GE(row, 0);
    click(list->viewport(), list->visualRect(list->contentModel().index(row)).center());
    const std::string id = list->contentModel().rows().at(row).id();
    // The selection, the panel and its title may arrive one after the other, so all three are
    // awaited before anything is noted down.
    ASSERT_TRUE(waitUntil([&] {
        return container.read(services::selectedVoiceProvider)->id() == id && home->detailPanel() &&
               home->detailPanel()->isVisible() && home->detailPanel()->panelTitle().value_or("").size();
    }));
    // A QPointer turns null if the panel is destroyed, so a panel rebuilt during the act can't
    // pass for the first one, not even at the same address.
    const QPointer<DesktopDetailWidget> detail = home->detailPanel();
    const auto title = detail->panelTitle();
    // Read after the panel has opened, since its opening may itself move the list.
    const int kept = list->verticalScrollBar()->value();

    act(c.act, home->findChild<QWidget*>("home.tabs"));
    engine::testing::drainEvents();

    EXPECT_EQ(home->currentTab(), 1);
    EXPECT_EQ(container.read(services::selectedVoiceProvider)->id(), id);
    EXPECT_TRUE(waitUntil([&] { return home->detailPanel() && home->detailPanel()->isVisible(); }));
    EXPECT_EQ(home->detailPanel(), detail.data());
    EXPECT_EQ(home->detailPanel()->panelTitle(), title);
    EXPECT_EQ(list->verticalScrollBar()->value(), kept);
    expectNothingLeft();
    if (c.act == UserMove::resize) screenshots("home_state_acted_resize");
}

// Runs the row's road; the checks are in the three run methods.
TEST_P(RecommendActedTest, TheRoadEndsToldAndThePageKeepsItsState) {
    const RecommendActedCase& c = GetParam();
    switch (c.road) {
        case ActedRoad::recommendation:
            runRecommendation(c);
            break;
        case ActedRoad::search:
            runSearch(c);
            break;
        case ActedRoad::none:
            runStateKept(c);
            break;
    }
}

// Builds the table: six acts by two roads by two endings make 24 rows, and four more test the home
// page's state, 28 in all.
std::vector<RecommendActedCase> recommendActedCases() {
    static const std::pair<UserMove, const char*> acts[] = {
        {UserMove::resize, "Resize"},
        {UserMove::maximiseAndRestore, "MaximiseRestore"},
        {UserMove::minimiseAndRestore, "MinimiseRestore"},
        {UserMove::escape, "Escape"},
        {UserMove::menuOrTab, "MenuOrTab"},
        {UserMove::language, "Language"}};
    // The cases point into these strings, so they are static and outlive the function.
    static std::vector<std::string> names;
    // Growing the vector would move the strings, and a short one holds its characters inside
    // itself, so the pointers already given out would dangle. Room for 64 covers the 28 names; a
    // table beyond that needs more.
    names.reserve(64);
    std::vector<RecommendActedCase> cases;
    const auto add = [&](ActedRoad road, const char* roadName, UserMove act, const char* actName, ActedEnding ending,
                         const char* endName) {
        // Gives names such as Search_Resize_ServerCut or HomeState_Resize, made of letters and
        // underscores only, as GoogleTest requires.
        names.push_back(std::string(roadName) + "_" + actName + endName);
        cases.push_back({names.back().c_str(), road, act, ending});
    };
    for (const auto& [act, actName] : acts) {
        add(ActedRoad::recommendation, "Recommendation", act, actName, ActedEnding::right, "_Right");
        add(ActedRoad::recommendation, "Recommendation", act, actName, ActedEnding::serverCut, "_ServerCut");
        add(ActedRoad::search, "Search", act, actName, ActedEnding::right, "_Right");
        add(ActedRoad::search, "Search", act, actName, ActedEnding::serverCut, "_ServerCut");
    }
    for (const auto& [act, actName] : acts) {
        // Escape and menuOrTab have no row here. With no dialog in the way, a press on the tab bar
        // would rightly change the tab that runStateKept() expects to be kept.
        if (act == UserMove::resize || act == UserMove::maximiseAndRestore || act == UserMove::minimiseAndRestore ||
            act == UserMove::language) {
            add(ActedRoad::none, "HomeState", act, actName, ActedEnding::right, "");
        }
    }
    return cases;
}

// Names each test after its row; without this function the tests would be known by their index
// alone.
INSTANTIATE_TEST_SUITE_P(Table, RecommendActedTest, ::testing::ValuesIn(recommendActedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::desktop
