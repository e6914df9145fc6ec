// The home page: its state's rules and runs in virtual time against the local content server
// (start-up order, search arguments, tabs, interests), and the page itself driven by object name
// on the offscreen platform, with screenshots in both colour modes and in German.

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QUrl>

#include "app/desktop/advanced_search_panel.h"
#include "app/desktop/home_page.h"
#include "app/desktop/home_state.h"
#include "app/desktop/interests_panel.h"
#include "app/desktop/selected_menu.h"
#include "app/desktop/tests/desktop_test.h"
#include "app/services/advanced_search_filters.h"
#include "app/services/clock.h"
#include "app/services/preferences.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/popups.h"
#include "app/widgets/sort_popup.h"

namespace app::desktop {
namespace {

using namespace std::chrono_literals;
using engine::testing::waitUntil;
using model::ContentType;
using model::Instruments;
using services::AudioState;
using services::SearchAttribute;
using services::StringList;
using services::Task;

TEST(HomeRules, TabsSectionsTempoTextAndModels) {
    EXPECT_EQ(tabContentType(0), ContentType::style);
    EXPECT_EQ(tabContentType(1), ContentType::voice);
    EXPECT_EQ(tabContentType(2), ContentType::multipad);
    EXPECT_EQ(tabContentType(3), ContentType::song);
    EXPECT_THROW(tabContentType(4), std::out_of_range);
    EXPECT_THROW(tabContentType(-1), std::out_of_range);

    EXPECT_EQ(searchModels(std::nullopt), (services::KeyboardModels{Instruments::corvane2, Instruments::qt52}));
    EXPECT_EQ(searchModels(model::SelectedInstrument{Instruments::qt52, "SN1"}),
              services::KeyboardModels{Instruments::qt52});

    EXPECT_TRUE(detailCardVisible(true, true));
    EXPECT_FALSE(detailCardVisible(true, false));
    EXPECT_FALSE(detailCardVisible(false, true));

    struct TextCase {
        const char* typed;
        const char* kept;
        std::int64_t low;
        std::int64_t high;
    };
    const TextCase texts[] = {
        {"", "", 90, 120},        {"0", "0", 0, 0},        {"1", "1", 1, 1},
        {"10", "10", 10, 10},     {"100", "100", 100, 100}, {"1a2b3c4", "123", 123, 123},
        {"abc", "", 90, 120},     {"9999", "999", 999, 999}, {" 12", "12", 12, 12},
    };
    for (const auto& c : texts) {
        const QString kept = tempoFieldText(c.typed);
        EXPECT_EQ(kept.toStdString(), c.kept) << c.typed;
        EXPECT_EQ(tempoBound(kept, 90), c.low) << c.typed;
        EXPECT_EQ(tempoBound(kept, 120), c.high) << c.typed;
    }
    // Only the field's kept text is read; anything not a whole number falls back.
    EXPECT_EQ(tempoBound("12x", 120), 120);

    using K = AdvancedSection::Kind;
    using G = services::FilterGroup;
    EXPECT_EQ(advancedSections(ContentType::song),
              (std::vector<AdvancedSection>{{K::chips, G::areas}, {K::included}}));
    EXPECT_EQ(advancedSections(ContentType::voice),
              (std::vector<AdvancedSection>{{K::chips, G::areas}, {K::chips, G::types},
                                            {K::chips, G::categories}, {K::chips, G::subcategories},
                                            {K::included}}));
    EXPECT_EQ(advancedSections(ContentType::style)[3], AdvancedSection{K::tempo});
    EXPECT_EQ(advancedSections(ContentType::multipad)[2], (AdvancedSection{K::chips, G::types}));
    EXPECT_THROW(advancedSections(ContentType::pack), std::invalid_argument);
}

class HomeTest : public testing::DesktopTest {
protected:
    // Every catalogue of both demo models is loaded and every vocabulary has arrived.
    void settle() {
        for (const auto type : services::kItemTypes) loadCatalogue(type);
        for (const auto& chips : services::chipGroups) {
            container.read(chips.vocabulary);
            EXPECT_TRUE(waitUntil([&] { return !container.read(chips.vocabulary).isLoading(); }));
        }
    }
    // The state with an overlay that counts its runs.
    std::unique_ptr<HomeState> makeState() {
        return std::make_unique<HomeState>(container, [this](std::function<Task<>()> work) {
            ++overlays;
            return work();
        });
    }
    // The segments of the kind's latest search request after the kind, decoded: models, areas,
    // categories, types, tags, subcategories, tempo, beats, keyword.
    QStringList sent(const std::string& kind) const {
        const QString prefix = QString::fromStdString("/v2/search/" + kind + "/");
        QStringList found;
        for (const auto& request : server.requests()) {
            const auto path = QString::fromStdString(request.path);
            if (path.startsWith(prefix)) found = path.mid(prefix.size()).split('/').mid(0, 9);
        }
        for (auto& segment : found) segment = QUrl::fromPercentEncoding(segment.toUtf8());
        if (found.isEmpty()) ADD_FAILURE() << "no search request of " << kind;
        return found;
    }
    template <class Meta>
    StringList shown() {
        StringList ids;
        for (const auto& entry : container.read(services::searchListProviderOf<Meta>())) ids.push_back(entry->id());
        return ids;
    }
    void select(std::optional<Instruments> keyboard) {
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(keyboard ? std::optional(model::SelectedInstrument{*keyboard, "SN1"}) : std::nullopt, false);
    }
    // A preview that plays now.
    std::shared_ptr<services::JustAudioState> playing() {
        auto player = container.notifier(services::justAudioStateProvider);
        player->play("S100", servedWav("S100", 3000));
        EXPECT_TRUE(waitUntil([&] { return player->state() == AudioState::playing; }, 20s));
        return player;
    }

    int overlays = 0;
};

// ---- state

TEST_F(HomeTest, FirstLaunchRunsOnlyTheCheckALaterStartReconnectsThenChecks1200msAfter) {
    int connects = 0;
    int stores = 0;
    std::vector<engine::SteadyClock::time_point> checks;
    services::Completer<bool> reconnected;
    const auto servicesFor = [&] {
        return HomeStartServices{
            [] { return services::getFirstLaunch(); },
            [&] {
                ++stores;
                return services::saveFirstLaunch();
            },
            [&] {
                ++connects;
                return reconnected.task();
            },
            [&] { checks.push_back(services::now()); },
        };
    };

    // Nothing stored: the first launch.
    await(HomeState::start(servicesFor()));
    EXPECT_EQ(checks.size(), 1u);
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(stores, 1);
    EXPECT_FALSE(await(services::getFirstLaunch()));

    // A later start: stored at once, the check waits for the reconnection and then 1200 ms.
    checks.clear();
    const auto started = HomeState::start(servicesFor());
    ASSERT_TRUE(waitUntil([&] { return connects == 1; }));
    EXPECT_EQ(stores, 2);
    engine::testing::drainEvents();
    EXPECT_TRUE(checks.empty());
    advance(5s);  // the reconnection takes its time; the wait starts after it
    engine::testing::drainEvents();
    EXPECT_TRUE(checks.empty());
    reconnected.complete(true);
    engine::testing::drainEvents();
    const auto reconnectedAt = services::now();
    advance(1199ms);
    engine::testing::drainEvents();
    EXPECT_TRUE(checks.empty());
    advance(1ms);
    await(started);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0] - reconnectedAt, 1200ms);
}

TEST_F(HomeTest, SearchRunsThePlainOrTheAdvancedSearchOfTheKeyboardsModels) {
    settle();
    const QString both = QString::fromStdString(services::modelSegment(services::RootState::kModelsWithoutKeyboard));
    struct Case {
        bool advanced;
        std::optional<Instruments> keyboard;
        const char* text;
        QString models;
        const char* keyword;
        const char* tempo;  // the style tempo on (90-120) shows in the advanced search only
        StringList styles;
    };
    const Case cases[] = {
        {false, std::nullopt, "Bossa", both, "Bossa", "*", {"S100"}},
        {false, std::nullopt, "", both, "*", "*", {"S101", "S100", "S104", "S103", "S102"}},
        {false, Instruments::qt52, "Samba", "ZRD-QT52", "Samba", "*", {"S103"}},
        {true, std::nullopt, "Bossa", both, "Bossa", "90-120", {"S100"}},
        {true, Instruments::qt52, "", "ZRD-QT52", "*", "90-120", {"S103", "S102"}},  // S101 is slower
    };
    container.notifier(services::styleTempoProvider)->setValue(true);
    auto state = makeState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(c.advanced ? " advanced" : " plain"));
        select(c.keyboard);
        if (container.read(services::detailedProvider) != c.advanced)
            container.notifier(services::detailedProvider)->toggleShowDetailed();
        container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
        container.notifier(services::selectedInterestsButtonProvider)->set("Latin");
        if (!container.read(services::myKeyboardInterestsProvider))
            container.notifier(services::myKeyboardInterestsProvider)->toggleShowMyKeyboardInterests();
        overlays = 0;

        await(state->search(c.text));
        EXPECT_EQ(overlays, 1);
        for (const char* kind : {"style", "voice", "multipad", "song"}) {
            const auto segments = sent(kind);
            ASSERT_EQ(segments.size(), 9) << kind;
            EXPECT_EQ(segments[0], c.models) << kind;
            EXPECT_EQ(segments[8].toStdString(), c.keyword) << kind;
        }
        EXPECT_EQ(sent("style")[6].toStdString(), c.tempo);
        std::set<std::string> styles(c.styles.begin(), c.styles.end());
        const auto found = shown<model::StyleMetaData>();
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), styles);
        EXPECT_FALSE(container.read(services::contentsDetailedProvider));
        EXPECT_EQ(container.read(services::selectedInterestsButtonProvider), std::nullopt);
        EXPECT_FALSE(container.read(services::myKeyboardInterestsProvider));
    }
}

TEST_F(HomeTest, AFailedSearchLeavesTheInterestsPanelOpen) {
    auto state = std::make_unique<HomeState>(container, [](std::function<Task<>()>) -> Task<> {
        throw std::runtime_error("overlay failed");
        co_return;
    });
    EXPECT_TRUE(awaitError(state->search("x")));
    EXPECT_TRUE(container.read(services::myKeyboardInterestsProvider));
}

TEST_F(HomeTest, TabChangeHidesTheDetailStopsThePreviewAndRenewedTabsStartAtTheFirst) {
    auto state = makeState();
    auto player = playing();
    container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
    state->changeTab(2);
    EXPECT_EQ(container.read(services::desktopTabProvider), 2);
    EXPECT_EQ(state->currentType(), ContentType::multipad);
    EXPECT_FALSE(container.read(services::contentsDetailedProvider));
    EXPECT_TRUE(waitUntil([&] { return player->state() != AudioState::playing; }));
    state->tabsRenewed();
    EXPECT_EQ(container.read(services::desktopTabProvider), 0);
}

TEST_F(HomeTest, PanelTogglesAndSortOfTheCurrentTabOnly) {
    settle();
    auto state = makeState();
    // ADVANCED closes the interests panel, which stays closed when ADVANCED goes off.
    EXPECT_TRUE(container.read(services::myKeyboardInterestsProvider));
    state->toggleAdvanced();
    EXPECT_TRUE(container.read(services::detailedProvider));
    EXPECT_FALSE(container.read(services::myKeyboardInterestsProvider));
    state->toggleAdvanced();
    EXPECT_FALSE(container.read(services::detailedProvider));
    EXPECT_FALSE(container.read(services::myKeyboardInterestsProvider));
    // The interests toggle leaves the advanced panel alone.
    state->toggleAdvanced();
    state->toggleInterests();
    EXPECT_TRUE(container.read(services::detailedProvider));
    EXPECT_TRUE(container.read(services::myKeyboardInterestsProvider));

    const auto styles = shown<model::StyleMetaData>();
    state->changeTab(1);
    state->sort(services::SortOrder::za);
    EXPECT_EQ(shown<model::VoiceMetaData>(), (StringList{"V1", "V3", "V2"}));
    EXPECT_EQ(shown<model::StyleMetaData>(), styles);
}

TEST_F(HomeTest, AnInterestSearchesAllFourKindsWithItAsTheOnlyAreaOrCategory) {
    settle();
    struct Case {
        const char* value;
        SearchAttribute kind;
        const char* areas;
        const char* categories;
        StringList styles;
    };
    const Case cases[] = {
        {"Brazil", SearchAttribute::area, "Brazil", "*", {"S100", "S103"}},
        {"Latin", SearchAttribute::categories, "*", "Latin", {"S100", "S103"}},
    };
    auto state = makeState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        container.notifier(services::selectedInterestsButtonProvider)->setInterestButtonFalse();
        if (!container.read(services::myKeyboardInterestsProvider)) state->toggleInterests();
        overlays = 0;
        await(state->searchInterest(c.value, c.kind));
        EXPECT_EQ(overlays, 1);
        for (const char* kind : {"style", "voice", "multipad", "song"}) {
            const auto segments = sent(kind);
            ASSERT_EQ(segments.size(), 9);
            EXPECT_EQ(segments[1].toStdString(), c.areas) << kind;
            EXPECT_EQ(segments[2].toStdString(), c.categories) << kind;
            EXPECT_EQ(segments[8], "*") << kind;
        }
        const auto found = shown<model::StyleMetaData>();
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()),
                  std::set<std::string>(c.styles.begin(), c.styles.end()));
        EXPECT_EQ(container.read(services::selectedInterestsButtonProvider), std::optional<std::string>(c.value));
        EXPECT_FALSE(container.read(services::myKeyboardInterestsProvider));
    }
}

// ---- the page

class HomePageTest : public HomeTest {
protected:
    void open() {
        HomePageOptions options;
        options.start = HomeStartServices{[]() -> Task<bool> { co_return true; },
                                          []() -> Task<> { co_return; },
                                          []() -> Task<bool> { co_return true; }, [] {}};
        options.bindConnecting = false;
        home = new DesktopHomePage(container, options, page.get());
        home->setGeometry(page->rect());
        page->installEventFilter(&fill_);
        showPage();
        ASSERT_TRUE(waitUntil([&] { return home->tabsReady(); }));
        engine::testing::drainEvents();
    }
    // Our widgets have no meta-object of their own: found as widgets, then cast.
    template <class T = QWidget>
    T* find(const QString& name) const {
        T* found = dynamic_cast<T*>(home->findChild<QWidget*>(name));
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    void click(const QString& name) {
        auto* widget = find(name);
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        engine::testing::drainEvents();
    }
    void clickTab(int tab) {
        auto* tabs = find("home.tabs");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tab * 94 + 47, 24));
        engine::testing::drainEvents();
    }
    QString countText(int tab) const {
        auto* count = dynamic_cast<widgets::PaletteText*>(
            home->findChild<QWidget*>(QString("home.tab.%1.count").arg(tab)));
        return count ? count->text() : QString();
    }
    void submit(const QString& text) {
        auto* field = find<QLineEdit>("home.search");
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Every screenshot in both modes, and in German.
    void shots(const QString& name) {
        screenshots(name);
        scope->setLocale(l10n::Locale("de"));
        engine::testing::drainEvents();
        screenshots(name + "_de");
        scope->setLocale(l10n::Locale("en"));
        engine::testing::drainEvents();
    }

    // Keeps the page's child filling the window.
    class Fill : public QObject {
    public:
        DesktopHomePage** home = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Resize && home && *home)
                (*home)->setGeometry(static_cast<QWidget*>(watched)->rect());
            return false;
        }
    };

    HomePageTest() { fill_.home = &home; }

    DesktopHomePage* home = nullptr;
    Fill fill_;
};

TEST_F(HomePageTest, OpensWithTheInterestsPanelAndTheCatalogueAfterItsFirstFrame) {
    settle();
    HomePageOptions options;
    options.start = HomeStartServices{[]() -> Task<bool> { co_return true; }, []() -> Task<> { co_return; },
                                      []() -> Task<bool> { co_return true; }, [] {}};
    options.bindConnecting = false;
    home = new DesktopHomePage(container, options, page.get());
    home->setGeometry(page->rect());
    EXPECT_FALSE(home->tabsReady());
    showPage();
    ASSERT_TRUE(waitUntil([&] { return home->tabsReady(); }));
    engine::testing::drainEvents();
    EXPECT_EQ(home->objectName(), "desktopPage.home");
    EXPECT_TRUE(find("interests")->isVisible());
    EXPECT_FALSE(home->findChild<QWidget*>("advanced"));
    EXPECT_EQ(countText(0), "5 STYLES");
    EXPECT_EQ(countText(1), "3 VOICES");
    EXPECT_FALSE(home->detailPanel()->panelTitle().value_or("").size());
    // In demo mode the tile invites a connection.
    EXPECT_TRUE(find("interests.connectKeyboard"));
    shots("home");

    // The interests toggle closes and opens its panel; RECOMMENDED STYLE changes the page.
    click("home.interests");
    EXPECT_FALSE(home->findChild<QWidget*>("interests"));
    click("home.interests");
    EXPECT_TRUE(find("interests"));
    click("home.recommendedStyle");
    EXPECT_EQ(container.read(selectedMenuProvider), widgets::DrovikAppMenu::recommendedStyle);
}

TEST_F(HomePageTest, EnterSearchesAndAnEmptyResultSaysSo) {
    settle();
    open();
    submit("Samba");
    ASSERT_TRUE(waitUntil([&] { return countText(0) == "1 STYLE"; }));
    EXPECT_TRUE(waitUntil([&] { return !home->findChild<QWidget*>("interests"); }));
    EXPECT_EQ(countText(1), "0 VOICES");
    clickTab(1);
    EXPECT_TRUE(find("home.tab.1.noResult")->isVisible());
    shots("home_no_result");
}

// What puts a new list under the sort selector: a search, or the catalogue set up again as the
// root does at each of its builds (a colour mode or a language chosen).
enum class NewList { search, catalogueSetUp };

class SortLabelTest : public HomePageTest, public ::testing::WithParamInterface<NewList> {};

TEST_P(SortLabelTest, TheSortLabelFollowsANewListBackToAToZ) {
    settle();
    open();
    auto* sort = find<widgets::SortPopup>("home.sort");
    click("home.sort");
    ASSERT_TRUE(sort->overlay());
    QTest::mouseClick(sort->overlay()->findChild<QWidget*>("sortPopup.za"), Qt::LeftButton);
    engine::testing::drainEvents();
    const auto descending = shown<model::StyleMetaData>();
    ASSERT_EQ(sort->labelText(), "Z-A");

    if (GetParam() == NewList::search) {
        submit("");
    } else {
        container.notifier(services::styleSearchListProvider)->setUp();
    }
    ASSERT_TRUE(waitUntil([&] { return shown<model::StyleMetaData>() != descending; }));
    // The styles come first; the search ends, its spinner gone, once the other kinds are in too.
    ASSERT_TRUE(waitUntil([&] { return widgets::openDialogLayers(home).empty(); }));
    auto ascending = descending;
    std::reverse(ascending.begin(), ascending.end());
    EXPECT_EQ(shown<model::StyleMetaData>(), ascending);
    EXPECT_EQ(sort->labelText(), "A-Z");
    // The search's last kinds and its close of the interests panel come after the styles: it
    // ends before the test does.
    if (GetParam() == NewList::search) {
        EXPECT_TRUE(waitUntil([&] { return !home->findChild<QWidget*>("interests"); }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SortLabelTest,
    ::testing::Values(NewList::search, NewList::catalogueSetUp),
    [](const auto& info) { return info.param == NewList::search ? "Search" : "CatalogueSetUp"; });

TEST_F(HomePageTest, AdvancedPanelKeepsChipsAndTempoAcrossTabsAndHidingAndClearSends90To120) {
    settle();
    open();
    click("home.advanced");
    ASSERT_TRUE(home->findChild<QWidget*>("advanced"));
    EXPECT_FALSE(home->findChild<QWidget*>("interests"));

    click("advanced.areas.chip.0");
    EXPECT_EQ(container.read(services::styleAreaSelectedListProvider)[0], true);
    // A second tap leaves a chip unselected.
    click("advanced.categories.chip.1");
    EXPECT_TRUE(find<DesktopAdvancedButton>("advanced.categories.chip.1")->isSelected());
    click("advanced.categories.chip.1");
    EXPECT_FALSE(find<DesktopAdvancedButton>("advanced.categories.chip.1")->isSelected());
    EXPECT_EQ(container.read(services::styleCategorySelectedListProvider)[1], false);
    EXPECT_TRUE(find<DesktopAdvancedButton>("advanced.areas.chip.0")->isSelected());

    // Typed "0", and a paste with letters keeps three digits.
    auto* low = find<QLineEdit>("advanced.tempo.low");
    QTest::keyClicks(low, "0");
    EXPECT_EQ(container.read(services::styleTempoProvider).low, 0);
    auto* high = find<QLineEdit>("advanced.tempo.high");
    QApplication::clipboard()->setText("1a2b3c4");
    high->setFocus();
    high->paste();
    EXPECT_EQ(high->text(), "123");
    EXPECT_EQ(container.read(services::styleTempoProvider).high, 123);
    click("advanced.tempo.switch");
    EXPECT_TRUE(container.read(services::styleTempoProvider).enabled);
    shots("home_advanced");

    // Another tab and back, the panel hidden and shown: all as it was.
    clickTab(3);
    EXPECT_TRUE(find("advanced.areas"));
    EXPECT_TRUE(find("advanced.included"));
    for (const char* absent : {"advanced.categories", "advanced.tempo", "advanced.tags", "advanced.beats"})
        EXPECT_FALSE(home->findChild<QWidget*>(absent)) << absent;
    clickTab(0);
    click("home.advanced");
    EXPECT_FALSE(home->findChild<QWidget*>("advanced"));
    click("home.advanced");
    EXPECT_TRUE(find<DesktopAdvancedButton>("advanced.areas.chip.0")->isSelected());
    EXPECT_EQ(find<QLineEdit>("advanced.tempo.low")->text(), "0");
    EXPECT_EQ(find<QLineEdit>("advanced.tempo.high")->text(), "123");
    EXPECT_TRUE(find<QAbstractButton>("advanced.tempo.switch")->isChecked());

    // CLEAR empties both fields; the switch stays on and the next search sends 90-120.
    click("advanced.tempo.clear");
    EXPECT_EQ(find<QLineEdit>("advanced.tempo.low")->text(), "");
    EXPECT_EQ(find<QLineEdit>("advanced.tempo.high")->text(), "");
    EXPECT_EQ(container.read(services::styleTempoProvider),
              (services::Tempo{.low = 90, .high = 120, .enabled = true}));
    const auto before = server.requestCount("/v2/search/style/*");
    click("advanced.search");
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/v2/search/style/*") > before; }));
    ASSERT_TRUE(waitUntil([&] { return widgets::openDialogLayers(home).empty(); }));
    EXPECT_EQ(sent("style")[6], "90-120");
    EXPECT_EQ(sent("style")[1], "Brazil");
    EXPECT_EQ(countText(0), "2 STYLES");
}

TEST_F(HomePageTest, ATabChangeHidesTheDetailAndAResizeOrANewLanguageKeepsTheTab) {
    settle();
    open();
    const auto bossa = container.notifier(services::allStyleListProvider)->getData("S100");
    container.notifier(services::selectedStyleProvider)->set(bossa);
    container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
    ASSERT_TRUE(waitUntil([&] { return home->detailPanel()->panelTitle() == QString("Bossa Breeze"); }));
    shots("home_detail");
    auto player = playing();
    clickTab(2);
    EXPECT_EQ(home->currentTab(), 2);
    EXPECT_EQ(container.read(services::desktopTabProvider), 2);
    EXPECT_FALSE(container.read(services::contentsDetailedProvider));
    EXPECT_TRUE(waitUntil([&] { return player->state() != AudioState::playing; }));
    EXPECT_TRUE(find("home.tab.2")->isVisible());

    // A resize and a new language keep the tab and the advanced panel on it.
    click("home.advanced");
    EXPECT_EQ(find<DesktopAdvancedWidget>("advanced")->typePanel()->type(), ContentType::multipad);
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"resize", [&] { page->resize(1366, 720); }},
        {"language", [&] { scope->setLocale(l10n::Locale("de")); }},
    };
    for (const auto& [change, make] : changes) {
        make();
        engine::testing::drainEvents();
        EXPECT_EQ(home->currentTab(), 2) << change;
        EXPECT_EQ(container.read(services::desktopTabProvider), 2) << change;
        EXPECT_TRUE(find("home.tab.2")->isVisible()) << change;
        EXPECT_EQ(find<DesktopAdvancedWidget>("advanced")->typePanel()->type(), ContentType::multipad) << change;
    }
    scope->setLocale(l10n::Locale("en"));
}

// The reader's place in the card stays while the shown item does: a favourite mark, a catalogue
// arriving again.
TEST_F(HomePageTest, TheDetailCardKeepsItsPlaceWhenTheCatalogueChanges) {
    settle();
    select(Instruments::qt52);  // the favourite mark is offered with a keyboard
    open();
    container.notifier(services::selectedStyleProvider)
        ->set(container.notifier(services::allStyleListProvider)->getData("S100"));
    container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
    ASSERT_TRUE(waitUntil([&] { return home->detailPanel()->panelTitle() == QString("Bossa Breeze"); }));
    // The page's layout settles (the panels it placed at its showing) before the reader scrolls.
    engine::testing::drainEvents();
    auto* panel = home->detailPanel();
    const auto scrolled = [&] {
        auto* scroll = panel->findChild<QScrollArea*>("card.scroll");
        return scroll ? scroll->verticalScrollBar()->value() : -1;
    };
    auto* bar = panel->findChild<QScrollArea*>("card.scroll")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(bar->maximum() - 20);
    const int place = bar->value();

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"favourite", [&] { click("contentCard.favorite"); }},
        {"catalogue", [&] { loadCatalogue(services::ItemType::style); }},
    };
    for (const auto& [change, make] : changes) {
        make();
        engine::testing::drainEvents();
        EXPECT_EQ(home->detailPanel(), panel) << change;
        EXPECT_EQ(scrolled(), place) << change;
    }
    EXPECT_TRUE(container.notifier(services::allStyleListProvider)->getData("S100")->isFavorite);
}

// The default window has room for the advanced panel, the result area and the detail panel side
// by side; the minimum window never scrolls sideways: the panel lies over the results' left, as
// the interests panel does, and the detail narrows beside the results' least width.
TEST_F(HomePageTest, TheAdvancedPanelFitsBesideTheResultsInTheDefaultWindow) {
    settle();
    open();
    click("home.advanced");
    auto* scroll = find<QScrollArea>("home.bodyScroll");
    const auto rightOf = [&](const char* name) {
        auto* widget = find(name);
        return widget->mapTo(home, QPoint(widget->width(), 0)).x();
    };
    const auto leftOf = [&](const char* name) { return find(name)->mapTo(home, QPoint(0, 0)).x(); };
    struct Case {
        int width;
        bool beside;  // the panel beside the results, else over them
        int detail;
    };
    for (const Case& c : {Case{1060, true, 391}, Case{600, false, 326}}) {
        page->resize(c.width, 700);  // the window less its top bar
        engine::testing::drainEvents();
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << c.width;
        EXPECT_GE(find("home.tabs")->width(), 272) << c.width;
        EXPECT_EQ(find("home.detail")->width(), c.detail) << c.width;
        EXPECT_EQ(rightOf("advanced") <= leftOf("home.results"), c.beside) << c.width;
        EXPECT_LE(rightOf("home.tabs"), leftOf("home.detail")) << c.width;
        EXPECT_LE(rightOf("home.detail"), c.width) << c.width;
        shots(QStringLiteral("home_advanced_%1").arg(c.width));
    }
}

// The home page in a window of `size`: the window less the demo mode's top bar and strip.
QSize homeIn(QSize window) { return window - QSize(0, 100); }

// The part of the body that the panels on its scrim leave in view, in the page's coordinates.
QRect besideThePanels(QWidget* home, QWidget* scrim) {
    int right = 0;
    for (auto* panel : scrim->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (panel->isVisible()) right = std::max(right, panel->geometry().right() + 1);
    }
    return QRect(scrim->mapTo(home, QPoint(right, 0)), QSize(scrim->width() - right, scrim->height()));
}

// Every pixel of `shot` in `box` is that of `clear` under the dialogs' veil.
bool dimmedIn(const QImage& shot, const QImage& clear, const QRect& box) {
    const QColor veil = widgets::DialogOptions{}.barrierColor;
    const double kept = 1.0 - veil.alphaF();
    for (int y = box.top(); y <= box.bottom(); y += 3) {
        for (int x = box.left(); x <= box.right(); x += 3) {
            const QColor seen = shot.pixelColor(x, y), under = clear.pixelColor(x, y);
            for (const auto& [a, b] : {std::pair{seen.red(), under.red()}, {seen.green(), under.green()},
                                       {seen.blue(), under.blue()}}) {
                if (std::abs(a - b * kept) > 2.5) return false;
            }
        }
    }
    return true;
}

// Where the results have no room beside the interests panel (a window narrower than about
// 984), the panel lies over the page on a scrim, through which the page shows dimmed, at the
// first display and after a resize; a press on the scrim beside the panel and Escape close it
// as the toggle does, a press on the panel does not. A wider window sets it beside the results.
TEST_F(HomePageTest, ThePanelWithoutRoomBesideLiesOverTheDimmedPageAndAPressBesideOrEscapeClosesIt) {
    await(services::saveSelectedCategories({"Latin", "Jazz"}));
    await(services::saveSelectedRegions({"Brazil"}));
    settle();
    struct Case {
        QSize from;  // the window before a resize (none: the first display at `size`)
        QSize size;
        bool beside;
    };
    const Case cases[] = {
        {{}, {600, 600}, false},       {{}, {960, 700}, false},  {{}, {960, 780}, false},
        {{}, {960, 1040}, false},      {{}, {1060, 780}, true},  {{1060, 780}, {960, 1040}, false},
        {{960, 1040}, {1060, 780}, true},
    };
    // What the panel's closing changed in the App's state.
    const auto panelState = [&] {
        return std::tuple(container.read(services::myKeyboardInterestsProvider), container.read(services::detailedProvider),
                          container.read(services::contentsDetailedProvider), container.read(services::desktopTabProvider),
                          container.read(services::selectedInterestsButtonProvider), container.read(selectedMenuProvider));
    };
    const auto escape = [&] {
        QTest::keyClick(find<QLineEdit>("home.search"), Qt::Key_Escape);
        engine::testing::drainEvents();
    };
    for (const Case& c : cases) {
        const QSize first = c.from.isEmpty() ? c.size : c.from;
        SCOPED_TRACE(QStringLiteral("%1x%2 from %3x%4").arg(c.size.width()).arg(c.size.height())
                         .arg(first.width()).arg(first.height()).toStdString());
        // A first display at the first size, with the panel open as at every start.
        delete home;
        home = nullptr;
        page->hide();
        if (!container.read(services::myKeyboardInterestsProvider)) {
            container.notifier(services::myKeyboardInterestsProvider)->toggleShowMyKeyboardInterests();
        }
        page->resize(homeIn(first));
        open();
        ASSERT_TRUE(waitUntil([&] { return home->findChild<QWidget*>("interests.categories.1"); }));
        page->resize(homeIn(c.size));
        engine::testing::drainEvents();
        auto* panel = find("interests");
        auto* scrim = find("home.scrim");
        auto* body = find("home.body");
        ASSERT_TRUE(panel && scrim && body);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_GE(panel->width(), 390);
        EXPECT_EQ(panel->mapTo(body, QPoint(0, 0)).x(), 0);
        EXPECT_TRUE(find("home.results")->isVisible());
        EXPECT_TRUE(find("home.detail")->isVisible());
        const auto opened = panelState();
        if (c.beside) {
            EXPECT_FALSE(scrim->isVisible());
            EXPECT_LE(panel->mapTo(home, QPoint(panel->width(), 0)).x(), find("home.results")->mapTo(home, QPoint()).x());
            // Only a panel over the page takes Escape.
            escape();
            EXPECT_EQ(panelState(), opened);
            continue;
        }
        EXPECT_TRUE(scrim->isVisible());
        EXPECT_EQ(scrim->geometry(), QRect(0, 1, body->width(), body->height() - 1));
        EXPECT_TRUE(scrim->isAncestorOf(panel));
        const QImage over = home->grab().toImage();
        if (c.size == QSize(960, 1040) && c.from.isEmpty()) shots("home_interests_over_960");
        if (c.size == QSize(600, 600)) shots("home_interests_over_600");

        // What the toggle's close changes.
        click("home.interests");
        const auto closed = panelState();
        EXPECT_FALSE(std::get<0>(closed));
        click("home.interests");
        ASSERT_TRUE(find("interests"));
        EXPECT_EQ(panelState(), opened);

        // A press on the panel leaves it; a press on the scrim beside it closes it as the toggle.
        panel = find("interests");
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(panel->width() / 2, panel->height() - 4));
        engine::testing::drainEvents();
        EXPECT_EQ(panelState(), opened);
        const QRect beside = besideThePanels(home, scrim);
        QTest::mouseClick(scrim, Qt::LeftButton, {}, scrim->mapFrom(home, beside.center()));
        engine::testing::drainEvents();
        EXPECT_EQ(panelState(), closed);
        EXPECT_FALSE(home->findChild<QWidget*>("interests"));
        EXPECT_FALSE(scrim->isVisible());
        // The page did not move beneath the panel: it showed there, dimmed.
        EXPECT_TRUE(dimmedIn(over, home->grab().toImage(), beside));

        click("home.interests");
        ASSERT_TRUE(find("interests"));
        escape();
        EXPECT_EQ(panelState(), closed);
        EXPECT_FALSE(scrim->isVisible());
    }
}

// On the scrim the interests panel lies over the advanced one: a press beside them or Escape
// closes the interests panel first, then the advanced one as ADVANCED does. A dialog over the page
// takes Escape before the scrim.
TEST_F(HomePageTest, OnTheScrimTheInterestsPanelClosesBeforeTheAdvancedOneAndADialogTakesEscapeFirst) {
    settle();
    page->resize(homeIn({960, 780}));
    open();
    auto* scrim = find("home.scrim");
    const auto pressBeside = [&] {
        QTest::mouseClick(scrim, Qt::LeftButton, {}, scrim->mapFrom(home, besideThePanels(home, scrim).center()));
        engine::testing::drainEvents();
    };
    const auto escape = [&] {
        QWidget* focus = page->focusWidget();
        QTest::keyClick(focus ? focus : page.get(), Qt::Key_Escape);
        engine::testing::drainEvents();
    };
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    for (const Case& c : {Case{"press", pressBeside}, Case{"escape", escape}}) {
        SCOPED_TRACE(c.name);
        click("home.advanced");
        ASSERT_TRUE(container.read(services::detailedProvider));
        EXPECT_FALSE(container.read(services::myKeyboardInterestsProvider));
        EXPECT_TRUE(scrim->isVisible());
        EXPECT_TRUE(scrim->isAncestorOf(find("advanced")));
        click("home.interests");
        EXPECT_TRUE(scrim->isAncestorOf(find("interests")));
        if (std::string(c.name) == "press") shots("home_interests_over_advanced_960");
        c.close();
        EXPECT_FALSE(container.read(services::myKeyboardInterestsProvider));
        EXPECT_TRUE(container.read(services::detailedProvider));
        EXPECT_TRUE(scrim->isVisible());
        c.close();
        EXPECT_FALSE(container.read(services::detailedProvider));
        EXPECT_FALSE(container.read(services::myKeyboardInterestsProvider));
        EXPECT_FALSE(scrim->isVisible());
    }

    click("home.interests");
    services::detach(widgets::showAlertPopup(home, {"ALERT", "TEXT"}));
    ASSERT_TRUE(waitUntil([&] { return !widgets::openDialogLayers(home).empty(); }));
    escape();
    ASSERT_TRUE(waitUntil([&] { return widgets::openDialogLayers(home).empty(); }));
    EXPECT_TRUE(container.read(services::myKeyboardInterestsProvider));
    escape();
    EXPECT_FALSE(container.read(services::myKeyboardInterestsProvider));
}

TEST_F(HomePageTest, ATapOnAStoredCategorySearchesWithItAndClosesThePanel) {
    await(services::saveSelectedCategories({"Latin", "Jazz"}));
    await(services::saveSelectedRegions({"Brazil"}));
    settle();
    open();
    ASSERT_TRUE(waitUntil([&] { return home->findChild<QWidget*>("interests.categories.1"); }));
    EXPECT_TRUE(find("interests.areas.0"));
    shots("home_interests");
    click("interests.categories.0");
    ASSERT_TRUE(waitUntil([&] { return !home->findChild<QWidget*>("interests"); }));
    EXPECT_EQ(sent("style")[2], "Latin");
    EXPECT_EQ(sent("style")[1], "*");
    EXPECT_EQ(countText(0), "2 STYLES");
    EXPECT_EQ(container.read(services::selectedInterestsButtonProvider), std::optional<std::string>("Latin"));
}

TEST_F(HomePageTest, TheSavedSelectedKeyboardShowsItsTileAndAnUnsavedOneInvitesAConnection) {
    settle();
    select(Instruments::qt52);  // selected, not saved
    open();
    EXPECT_TRUE(find("interests.connectKeyboard"));
    await(container.notifier(services::myKeyboardsListProvider)->addValue(Instruments::qt52, "SN1"));
    await(container.notifier(services::myKeyboardsListProvider)->changeName(Instruments::qt52, "SN1", "Stage"));
    ASSERT_TRUE(waitUntil([&] { return home->findChild<QWidget*>("interests.keyboardTile") != nullptr; }));
    EXPECT_FALSE(home->findChild<QWidget*>("interests.connectKeyboard"));
    screenshots("home_keyboard");
    click("interests.keyboardList");
    EXPECT_EQ(container.read(selectedMenuProvider), widgets::DrovikAppMenu::myKeyboard);
}

TEST_F(HomePageTest, TheAppsFirstLaunchChecksTheServerAndShowsTheMaintenanceAlert) {
    server.script("/listall/style/*", services::tools::PathBehaviour::answering(503),
                  services::tools::Calls::Every);
    HomePageOptions options;  // the App's start-up
    options.bindConnecting = false;
    home = new DesktopHomePage(container, options, page.get());
    home->setGeometry(page->rect());
    showPage();
    ASSERT_TRUE(waitUntil([&] { return !widgets::openDialogLayers(home).empty(); }));
    EXPECT_FALSE(await(services::getFirstLaunch()));
    EXPECT_EQ(server.requestCount("/listall/style/*"), 1u);
    screenshots("home_network_alert");
}

TEST_F(HomePageTest, AnOpenPackSlidesOutWhenTheSelectedContentLeavesTheCatalogue) {
    settle();
    open();
    container.notifier(services::selectedStyleProvider)
        ->set(container.notifier(services::allStyleListProvider)->getData("S100"));
    model::PackDetailMetaData pack;
    pack.productid = "P1";
    pack.productname = "Latin Night Pack";
    home->packSlide().openPack(pack, {});
    ASSERT_TRUE(home->packSlide().hasPack());
    EXPECT_EQ(home->packSlide().status(), PackSlide::Status::forward);
    container.notifier(services::selectedStyleProvider)->clear();
    // Sliding out, or already out on a loaded machine.
    EXPECT_TRUE(waitUntil([&] {
        const auto status = home->packSlide().status();
        return status == PackSlide::Status::reverse || status == PackSlide::Status::dismissed;
    }));
}

}  // namespace
}  // namespace app::desktop
