// The desktop shell: the rules of the top bar and the drive text, the unread checks, and the main
// page driven through its top bar against the local content server.

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>

#include "app/desktop/articles.h"
#include "app/desktop/main_page.h"
#include "app/widgets/common_widgets.h"
#include "app/desktop/tests/desktop_test.h"
#include "app/services/installed_lists.h"
#include "app/services/preferences.h"

namespace app::desktop {
namespace {

using widgets::DrovikAppMenu;

// The two rules are checked over every button of the bar: which ones demo mode leaves usable, and
// which one lights up for the page shown. Both are free functions, so no page has to be built.
TEST(TopBarRules, ButtonsDisabledInDemoModeAndWhichOneIsHighlighted) {
    for (const DrovikAppMenu button : kMenuButtons) {
        EXPECT_TRUE(isMenuButtonEnabled(button, false));
        // Demo mode leaves home and menu usable and turns the others off; with a keyboard each
        // button is enabled.
        const bool demoEnabled = button == DrovikAppMenu::home || button == DrovikAppMenu::menu;
        EXPECT_EQ(isMenuButtonEnabled(button, true), demoEnabled) << widgets::toString(button).toStdString();
    }
    struct Case {
        DrovikAppMenu shown;
        // Empty means that no button lights up for that page.
        std::optional<DrovikAppMenu> highlighted;
    };
    // Five pages light up home: home itself, the keyboard page and the three recommendation pages.
    // The expansion drive is opened from the drive area of the bar and not by a menu button, so it
    // lights up none.
    const Case cases[] = {
        {DrovikAppMenu::home, DrovikAppMenu::home},
        {DrovikAppMenu::myKeyboard, DrovikAppMenu::home},
        {DrovikAppMenu::recommendedStyle, DrovikAppMenu::home},
        {DrovikAppMenu::recommendedStyleLocalMusic, DrovikAppMenu::home},
        {DrovikAppMenu::recommendedStyleResult, DrovikAppMenu::home},
        {DrovikAppMenu::favorite, DrovikAppMenu::favorite},
        {DrovikAppMenu::installQueue, DrovikAppMenu::installQueue},
        {DrovikAppMenu::history, DrovikAppMenu::history},
        {DrovikAppMenu::menu, DrovikAppMenu::menu},
        {DrovikAppMenu::expansionDrive, std::nullopt},
    };
    for (const auto& c : cases) {
        for (const DrovikAppMenu button : kMenuButtons) {
            // An empty optional equals no button, so for the expansion drive this expects false
            // from every button, with no branch of its own.
            EXPECT_EQ(isMenuButtonHighlighted(button, c.shown), c.highlighted == button)
                << widgets::toString(c.shown).toStdString() << " "
                << widgets::toString(button).toStdString();
        }
    }
    // The argument is demo mode. The page tests below meet the same two heights: 100 with the demo
    // strip shown, 80 with a keyboard.
    EXPECT_EQ(topBarHeight(true), 100);
    EXPECT_EQ(topBarHeight(false), 80);
}

TEST(TopBarRules, DriveTextRoundsEachFigureDownOnItsOwn) {
    constexpr std::int64_t MiB = 1024 * 1024;
    struct Case {
        std::int64_t used;
        std::int64_t total;
        // Already in units of MiB, as a fraction, while used and total are bytes. Empty means the
        // text has no arrow part at all, which differs from a queue of 0.
        std::optional<double> queuedMB;
        const char* expected;
    };
    // The first row is 157286400 / 1048576 = 150 and 2116026368 / 1048576 = 2018. The second adds
    // a queue of 52428800 / 1048576 = 50, so the figure after the arrow is 150 + 50 = 200.
    const Case cases[] = {
        {157286400, 2116026368, std::nullopt, "150 / 2018 MB"},
        {157286400, 2116026368, 52428800.0 / MiB, "150 \u2192 200 / 2018 MB"},
        // 1.9 MiB used and 0.9 queued: 1 and 0, not the rounded sum 2.
        {19 * MiB / 10, 1004 * MiB, 0.9, "1 \u2192 1 / 1004 MB"},
        {0, 3072 * MiB, std::nullopt, "0 / 3072 MB"},
        // Nothing connected: no total, both figures 0.
        {5 * MiB, 0, std::nullopt, "0 / 0 MB"},
    };
    for (const auto& c : cases) {
        // The bytes become figures first and the text is made from those, so a total of 0 can
        // clear the used figure too: 5 MiB used with no total reads "0 / 0 MB".
        EXPECT_EQ(driveSizeText(driveFigures(c.used, c.total), c.queuedMB).toStdString(),
                  c.expected);
    }
}

TEST(TopBarRules, KeyboardNameFromTheSavedEntryElseModelAndSerialNumber) {
    const model::SelectedInstrument selected{model::Instruments::qt52, "SN1"};
    const model::ConnectedInstrument connected{model::Instruments::qt52, "1.0", "SN1", {}};
    // Saved keyboards that differ in serial number and name only, so that the model alone can't
    // tell them apart.
    auto entry = [](std::string serial, std::string name) {
        auto item = std::make_shared<model::MyKeyboardItem>();
        item->instrument = model::Instruments::qt52;
        item->serialNumber = std::move(serial);
        item->userDefinedName = std::move(name);
        return item;
    };
    // The entry of the other serial number comes first in the list: a lookup that took the first
    // entry of the same model would answer "Other".
    EXPECT_EQ(keyboardName(selected, connected, {entry("SN2", "Other"), entry("SN1", "Stage")}),
              "Stage");
    // An entry with an empty name counts as unnamed and falls back to model and serial number.
    EXPECT_EQ(keyboardName(selected, connected, {entry("SN1", "")}), "ZRD-QT52-SN1");
    // The saved name is found through the selection. Without one, the matching entry is passed
    // over although the connected keyboard has its serial number.
    EXPECT_EQ(keyboardName(std::nullopt, connected, {entry("SN1", "Stage")}), "ZRD-QT52-SN1");
    model::ConnectedInstrument noSerial = connected;
    noSerial.serialNumber.clear();
    // With no serial number the dash goes as well.
    EXPECT_EQ(keyboardName(selected, noSerial, {}), "ZRD-QT52");
}

// Sets just the two fields the unread rules look at: seq is matched with the read list, model
// decides which keyboards the article is for.
model::ArticleTitleData article(std::int64_t seq, std::string model) {
    model::ArticleTitleData data;
    data.seq = seq;
    data.model = std::move(model);
    return data;
}

TEST(UnreadRules, AnArticleIsUnreadWhenItsSeqIsNotInTheReadList) {
    const std::vector<model::ArticleTitleData> articles = {article(12, "all"), article(13, "ZRD-QT52")};
    // One unread article is enough for true. The read list holds the numbers as text and its order
    // doesn't matter, as the third line shows with 13 before 12.
    EXPECT_TRUE(hasUnreadArticle(articles, {}));
    EXPECT_TRUE(hasUnreadArticle(articles, {"12"}));
    EXPECT_FALSE(hasUnreadArticle(articles, {"13", "12"}));
    EXPECT_TRUE(hasUnreadArticle(articles, {"012", "13"}));  // decimal text, as written
    EXPECT_FALSE(hasUnreadArticle({}, {}));
}

class MainPageTest : public testing::DesktopTest {
protected:
    // The home page binds the connection service, which reacts to a keyboard connected here
    // with waits on the services' clock: they run out before the test ends.
    ~MainPageTest() override {
        // This body runs before the base fixture is torn down, so the container and the page are
        // still there for whatever the expired waits call. The drain then delivers the events
        // those calls have posted.
        advance(std::chrono::seconds(10));
        engine::testing::drainEvents();
    }

    // The main page, built and shown now: its first unread check starts with it.
    void open() {
        // Providers that the first build should see, such as a connected keyboard, must be set
        // before this. The size is given by hand, before the page is shown, to fill the test's
        // page.
        mainPage = new DesktopMainPage(container, page.get());
        mainPage->setGeometry(page->rect());
        showPage();
    }

    // A missing child is recorded as a failure with its name and null is returned; the test goes
    // on. Where a child is expected to be absent, or is polled for, the tests call findChild
    // directly.
    template <class T = QWidget>
    T* find(const QString& name) const {
        T* found = mainPage->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // A real mouse click, so a disabled button ignores it as it would for a user. The drain lets
    // posted rebuilds and deletions finish before the next expectation.
    void press(const QString& name) {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
        engine::testing::drainEvents();
    }
    QString shownPage() const { return mainPage->shownPage()->objectName(); }
    // Takes the page out of demo mode: the same serial number is both selected and connected, and
    // the installed size of 157286400 bytes is the 150 of the drive text. It works before open()
    // and also on a page already open.
    void connectKeyboard() {
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "SN1"}, false);
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{model::Instruments::qt52, "1.0", "SN1", {}});
        container.notifier(services::installedWaveSizeProvider)->set(157286400);
        engine::testing::drainEvents();
    }
    // True once a check has finished, whatever it found: an unanswered check leaves an empty list,
    // which still counts as a value.
    bool checked() const { return mainPage->unread().articles().has_value(); }

    // Null until open() has run.
    DesktopMainPage* mainPage = nullptr;
};

TEST_F(MainPageTest, DemoModeShowsTheStripAndIgnoresTheThreeDisabledButtons) {
    open();
    // As many pages as the highlight table above has rows.
    EXPECT_EQ(mainPage->stack()->count(), 10);
    EXPECT_EQ(mainPage->topBar()->height(), 100);
    EXPECT_TRUE(find("topBar.demoStrip")->isVisible());
    EXPECT_FALSE(find("topBar.drive.size")->isVisible());
    EXPECT_EQ(shownPage(), "desktopPage.home");
    // The page must still be home after each press, which shows that the button did nothing and
    // did not switch and return.
    for (const char* name : {"favorite", "installQueue", "history"}) {
        press(QStringLiteral("topBar.menu.") + name);
        EXPECT_EQ(shownPage(), "desktopPage.home") << name;
    }
    press("topBar.menu.menu");
    EXPECT_EQ(shownPage(), "desktopPage.menu");
    press("topBar.menu.home");
    EXPECT_EQ(shownPage(), "desktopPage.home");
    // The check runs in the background. Waiting for it settles the bell before the picture is
    // taken.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return checked(); }));
    screenshots("main_page_demo");
}

TEST_F(MainPageTest, AConnectedKeyboardShowsItsDriveAndThePagesSwitch) {
    connectKeyboard();
    open();
    EXPECT_EQ(mainPage->topBar()->height(), 80);
    EXPECT_FALSE(find("topBar.demoStrip")->isVisible());
    EXPECT_EQ(find<QLabel>("topBar.drive.size")->text(), "150 / 2018 MB");
    // No saved entry names this keyboard, so the name falls back to model and serial number.
    EXPECT_EQ(find<QLabel>("topBar.drive.name")->text(), "ZRD-QT52-SN1");
    EXPECT_EQ(find<QLabel>("topBar.drive.model")->text(), "ZRD-QT52");
    EXPECT_NE(mainPage->findChild<QWidget*>("topBar.drive.bar"), nullptr);

    struct Step {
        const char* button;
        const char* page;
    };
    // The page starts at home and each step names a different page from the one before, so every
    // press has to cause a change.
    for (const Step step : {Step{"favorite", "desktopPage.favorite"},
                            Step{"installQueue", "desktopPage.installQueue"},
                            Step{"history", "desktopPage.history"},
                            Step{"menu", "desktopPage.menu"}}) {
        press(QStringLiteral("topBar.menu.") + step.button);
        EXPECT_EQ(shownPage(), step.page);
    }
    press("topBar.menu.installQueue");
    // On the install queue page the arrow appears even with nothing queued: 150 + 0 = 150. On the
    // drive page further down it is gone again.
    EXPECT_EQ(find<QLabel>("topBar.drive.size")->text(), "150 \u2192 150 / 2018 MB");
    ASSERT_TRUE(engine::testing::waitUntil([&] { return checked(); }));
    screenshots("main_page_install_queue");

    press("topBar.drive.userDrive");
    EXPECT_EQ(shownPage(), "desktopPage.expansionDrive");
    EXPECT_EQ(container.read(selectedMenuProvider), DrovikAppMenu::expansionDrive);
    // The page left behind is remembered. The drive page has no menu button of its own, so this is
    // the record of where the user came from.
    EXPECT_EQ(container.notifier(selectedMenuProvider)->previousMenu(), DrovikAppMenu::installQueue);
    EXPECT_EQ(find<QLabel>("topBar.drive.size")->text(), "150 / 2018 MB");

    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    screenshots("main_page_drive_de");
}

TEST_F(MainPageTest, TheBellWaitsForTheFirstCheckThenOpensAndCloses) {
    // Nothing is read yet: both articles of a ZRD-QT52 are unread.
    connectKeyboard();
    {
        // The check has not finished before the event loop has run the fetch.
        DesktopMainPage early(container);
        // The bell is refused while articles() has no value. The inner scope destroys this page
        // before the real one opens.
        early.bell();
        EXPECT_FALSE(early.showArticles());
    }
    open();
    ASSERT_TRUE(engine::testing::waitUntil([&] { return checked(); }));
    // The list and the dot on the bar are waited for separately, so the test does not depend on
    // which of them comes first.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return mainPage->topBar()->unread(); }));
    EXPECT_EQ(mainPage->unread().articles()->size(), 2u);

    press("topBar.bell");
    EXPECT_TRUE(mainPage->showArticles());
    ASSERT_TRUE(find("desktopArticles")->isVisible());
    screenshots("main_page_articles");
    // Choosing the page already shown leaves it open; another page closes it.
    press("topBar.menu.home");
    EXPECT_TRUE(mainPage->showArticles());
    press("topBar.menu.menu");
    EXPECT_FALSE(mainPage->showArticles());
    // The closed panel is gone from the widget tree, not merely hidden.
    EXPECT_EQ(mainPage->findChild<QWidget*>("desktopArticles"), nullptr);
    press("topBar.bell");
    EXPECT_TRUE(mainPage->showArticles());
    press("topBar.bell");
    EXPECT_FALSE(mainPage->showArticles());
}

TEST_F(MainPageTest, AnArticleOfTheBellPanelOpensItsPackInThePanelsOwnPlace) {
    using namespace std::chrono_literals;
    // Animation time stands still until the test moves it. The clock function holds its own share
    // of the value, so it stays valid even if it is called after this test has ended.
    auto clock = std::make_shared<std::chrono::steady_clock::duration>(10s);
    widgets::setAnimationClock([clock] { return *clock; });
    const std::string picture =
        servedPicture("article12", {1200, 560}, QColor(0, 163, 255), QColor(30, 32, 44));
    // The reply carries the address of the served picture and a pack id. The pack id is what gives
    // the article the button pressed below, articles.pack.0.open.
    server.script("/notification/12",
                  services::tools::PathBehaviour::withBody(R"({"results": [{"seq": 12,
                      "start_date": "2024-05-08T12:00:00Z", "image_downloadfile": ")" +
                                                           picture + R"(",
                      "pack_id": "P1", "model": "ZRD-QT52|Corvane2",
                      "title_en": "New Latin styles", "body_en": "Eight new styles.",
                      "url_en": "https://content.test/articles/12"}]})"),
                  services::tools::Calls::Every);
    connectKeyboard();
    open();
    ASSERT_TRUE(engine::testing::waitUntil([&] { return checked(); }));
    press("topBar.bell");
    auto* panel = find<DesktopArticlesWidget>("desktopArticles");
    ASSERT_TRUE(panel);
    // An item view takes its mouse events on the viewport, and visualRect() is in the viewport's
    // coordinates. Row 0 is article 12, as the selection shows afterwards.
    auto* list = find<QListView>("articles.list");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    // The picture and the pack button arrive on their own after the article is fetched. Polling
    // uses findChild, since find() would record a failure at each early try.
    ASSERT_TRUE(engine::testing::waitUntil([&] {
        auto* image = mainPage->findChild<widgets::NetworkImage*>("articles.image");
        return image && image->isLoaded() &&
               mainPage->findChild<QAbstractButton*>("articles.pack.0.open");
    }));
    EXPECT_EQ(panel->selectedArticle(), 12);
    screenshots("main_page_article");

    press("articles.pack.0.open");
    ASSERT_TRUE(panel->packSlide()->hasPack());
    DesktopPackDetailWidget* pack = panel->packSlide()->panel();
    EXPECT_EQ(pack->packDetail().productname, "Latin Pack");
    // The height of the bar with a keyboard connected, which the pack's content has to clear.
    EXPECT_EQ(pack->topOffset(), 80);
    *clock += kPackSlideDuration;
    // With the clock moved on by the whole duration, one tick by hand takes the slide straight to
    // its end.
    panel->packSlide()->tick();
    engine::testing::drainEvents();
    // In place, it covers the whole panel below the bar; the page stack stays where it was.
    EXPECT_EQ(pack->geometry(), panel->rect());
    EXPECT_EQ(shownPage(), "desktopPage.home");
    screenshots("main_page_article_pack");

    // BACK slides it out and leaves the article shown.
    press("pack.back");
    *clock += kPackSlideDuration;
    // The pack is removed when the slide out ends, so hasPack() is asked after this tick and not
    // right after BACK.
    panel->packSlide()->tick();
    engine::testing::drainEvents();
    EXPECT_FALSE(panel->packSlide()->hasPack());
    EXPECT_TRUE(mainPage->showArticles());
    EXPECT_EQ(panel->selectedArticle(), 12);

    // With a pack open, a change of page closes the pack and the panel.
    press("articles.pack.0.open");
    // The clock is not moved after this opening, so the page change below comes while the slide is
    // still at its start.
    ASSERT_TRUE(panel->packSlide()->hasPack());
    press("topBar.menu.menu");
    EXPECT_FALSE(mainPage->showArticles());
    EXPECT_EQ(mainPage->findChild<QWidget*>("desktopArticles"), nullptr);
    EXPECT_EQ(mainPage->findChild<QWidget*>("pack"), nullptr);
    EXPECT_EQ(shownPage(), "desktopPage.menu");
}

TEST_F(MainPageTest, ReadArticlesShowNoDotAndDemoModeConsidersOnlyArticlesForAll) {
    // Stored and awaited before the page opens, because the first check starts with the page and
    // reads this list.
    await(services::saveStringList(std::string(services::preference_keys::alreadyReadArticles),
                                   {"12"}));
    open();
    // Demo mode: only article 12 (for all), which is read.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return checked(); }));
    EXPECT_EQ(mainPage->unread().articles()->size(), 1u);
    EXPECT_FALSE(mainPage->topBar()->unread());
    // A ZRD-QT52 also has article 13, unread.
    connectKeyboard();
    // Connecting starts a new check on the open page. checked() is already true from the first
    // one, so the dot is what has to be waited for.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return mainPage->topBar()->unread(); }));
    EXPECT_EQ(mainPage->unread().articles()->size(), 2u);
}

// Unread checks whose title fetches the test answers one by one, over a fixed read list.
struct ScriptedChecks {
    // Gives the checks three functions: one that fetches titles, one that returns the read list
    // and one that takes the result. Two of them hold this object's address, so it must stay where
    // it was built.
    explicit ScriptedChecks(std::vector<std::string> read)
        : checks(
              [this] {
                  // Each fetch adds one entry, so fetches[0] belongs to the first check made and
                  // fetches[1] to the second. A fetch stays open until the test completes it.
                  fetches.emplace_back();
                  return fetches.back().task();
              },
              [read]() -> services::Task<std::vector<std::string>> { co_return read; },
              [this](bool unread) { published.push_back(unread); }) {}

    // An empty optional as the answer stands for a server that did not reply. These two vectors
    // are declared before the checks that write to them, so they are built first and destroyed
    // last.
    std::vector<services::Completer<std::optional<std::vector<model::ArticleTitleData>>>> fetches;
    std::vector<bool> published;
    UnreadArticles checks;
};

TEST_F(MainPageTest, OverlappingChecksPublishOnlyTheLatestEvenWhenTheOlderFinishesLast) {
    ScriptedChecks scripted({"12"});
    auto& [fetches, published, checks] = scripted;
    checks.check(model::Instruments::qt52);  // the older check: the keyboard before
    checks.check(std::nullopt);              // the latest: demo mode
    engine::testing::drainEvents();
    // The second check asks at once, without waiting for the first.
    ASSERT_EQ(fetches.size(), 2u);
    const std::vector<model::ArticleTitleData> titles = {article(12, "all"), article(13, "ZRD-QT52")};
    fetches[1].complete(titles);
    engine::testing::drainEvents();
    // In demo mode article 13 is filtered out and article 12 is in the read list, so nothing is
    // unread.
    ASSERT_EQ(published, std::vector<bool>{false});
    ASSERT_TRUE(checks.articles());
    EXPECT_EQ(checks.articles()->size(), 1u);
    fetches[0].complete(titles);  // the older one finishes last and is dropped
    engine::testing::drainEvents();
    // Had the older check counted, the same titles would give two articles for a ZRD-QT52 and,
    // with 13 unread, a second entry of true.
    EXPECT_EQ(published, std::vector<bool>{false});
    EXPECT_EQ(checks.articles()->size(), 1u);
}

// A check the server did not answer shows no articles and is made again, for the same model,
// when asked; an answered one is not.
TEST_F(MainPageTest, OnlyACheckTheServerDidNotAnswerIsMadeAgain) {
    ScriptedChecks scripted({});
    auto& [fetches, published, checks] = scripted;
    checks.check(model::Instruments::qt52);
    checks.checkAgainIfUnanswered();  // still under way: nothing
    engine::testing::drainEvents();
    ASSERT_EQ(fetches.size(), 1u);
    fetches[0].complete(std::nullopt);
    engine::testing::drainEvents();
    // No answer still ends the check: it publishes "nothing unread" and leaves an empty list.
    EXPECT_EQ(published, std::vector<bool>{false});
    EXPECT_TRUE(checks.articles()->empty());

    checks.checkAgainIfUnanswered();
    engine::testing::drainEvents();
    ASSERT_EQ(fetches.size(), 2u);
    fetches[1].complete(std::vector<model::ArticleTitleData>{article(12, "all"), article(13, "ZRD-QT52")});
    engine::testing::drainEvents();
    EXPECT_EQ(published, (std::vector<bool>{false, true}));
    // Both articles are kept, which shows that the repeated check was for the ZRD-QT52 again: demo
    // mode would keep only article 12.
    EXPECT_EQ(checks.articles()->size(), 2u);
    checks.checkAgainIfUnanswered();
    engine::testing::drainEvents();
    EXPECT_EQ(fetches.size(), 2u);
}

}  // namespace
}  // namespace app::desktop
