// The history page over catalogues of the local content server, with the time zone set and the
// histories' clock in our hands: its view model with tables of cases (install-now and queue
// folders per local day, rows per folder, entries the catalogue no longer holds, a new install
// closing an open INSTALLED folder, tab changes), and the real page on the offscreen platform
// driven by object name: opening a day folder, and an open PREVIEWED folder that stays as it was
// opened while the shell shows another page.

#include "app/desktop/history_page.h"

#include <QVBoxLayout>

#include "app/desktop/selected_menu.h"
#include "app/desktop/pack_detail_widget.h"
#include "app/desktop/tests/desktop_test.h"
#include "app/desktop/tests/history_recorder.h"
#include "app/widgets/popups.h"

namespace app::desktop {
namespace {

using model::ContentType;
using services::ItemType;
using widgets::DrovikAppMenu;

using testing::at;

class HistoryTest : public testing::DesktopTest {
protected:
    HistoryTest() {
        for (const ItemType type : services::kItemTypes) loadCatalogue(type);
    }

    std::shared_ptr<services::InstalledHistoryListNotifier> installs() {
        return container.notifier(services::installedHistoryListProvider);
    }
    void installNow(const char* when, ContentType type, const std::string& id) {
        record.installNow(when, type, id);
    }
    void installQueue(const char* when, const std::string& name, services::StringList styleIds,
                      services::StringList voiceIds) {
        record.installQueue(when, name, std::move(styleIds), std::move(voiceIds));
    }
    void preview(const char* when, const std::string& id) {
        record.preview(when, ContentType::style, id);
    }
    // The install history of the edge cases: two install-now days and two queue installs.
    void installSome() {
        installNow("2024-05-08T08:00:00Z", ContentType::style, "S101");
        installNow("2024-05-08T09:00:00Z", ContentType::style, "S103");
        installNow("2024-05-08T10:00:00Z", ContentType::style, "S101");
        installQueue("2024-05-08T11:00:00Z", "Gig Set", {"S102", "S999"}, {});
        installQueue("2024-05-08T12:00:00Z", "Voices Only", {}, {"V1"});
        installNow("2024-05-09T08:00:00Z", ContentType::voice, "V3");
    }
    // Previews just before and after local midnight, and one of a style the catalogue lacks.
    void previewSome() {
        preview("2024-05-07T21:59:00Z", "S101");
        preview("2024-05-07T22:01:00Z", "S103");
        preview("2024-05-08T10:00:00Z", "S999");
        preview("2024-05-08T10:30:00Z", "S101");
    }
    static std::vector<std::string> ids(const ContentRows& rows) {
        std::vector<std::string> found;
        for (int row = 0; row < rows.size(); ++row) found.push_back(rows.at(row).id());
        return found;
    }
    l10n::L10n texts() { return widgets::textsOf(page.get()); }

    // Two hours ahead of UTC in May: 21:59Z and 22:01Z fall on two local days.
    testing::HistoryRecorder record{container, "Europe/Berlin"};
};

TEST_F(HistoryTest, InstalledFoldersAreOneInstallNowFolderPerDayAndOnePerQueueInstall) {
    installSome();
    HistoryViewModel model(container);
    struct Case {
        int contentTab;
        std::vector<QString> folders;
    };
    const Case cases[] = {
        {0, {"2024-05-08 (INSTALL NOW)", "Gig Set"}},
        {1, {"2024-05-09 (INSTALL NOW)", "Voices Only"}},
        {2, {}},
        {3, {}},
    };
    for (const auto& c : cases) {
        model.chooseContentTab(c.contentTab);
        EXPECT_EQ(model.folderLabels(texts()), c.folders) << c.contentTab;
        EXPECT_EQ(model.headline(texts()), "");
    }
}

TEST_F(HistoryTest, AnOpenFolderListsEachProductOnceAndLeavesOutWhatTheCatalogueLacks) {
    installSome();
    previewSome();
    HistoryViewModel model(container);
    struct Case {
        int typeTab;
        int folder;
        std::vector<std::string> rows;
        QString headline;
    };
    const Case cases[] = {
        // The same style installed twice on a day is one row, at its latest install.
        {0, 0, {"S101", "S103"}, "2 STYLES"},
        // A queue install in its stored order; S999 left the catalogue.
        {0, 1, {"S102"}, "1 STYLE"},
        // The local day after midnight: S101 at its latest preview, S999 left out.
        {1, 0, {"S101", "S103"}, "2 STYLES"},
        {1, 1, {"S101"}, "1 STYLE"},
    };
    for (const auto& c : cases) {
        model.chooseTypeTab(c.typeTab);
        model.openFolder(c.folder);
        ASSERT_TRUE(model.folderOpen());
        EXPECT_EQ(ids(*model.rows()), c.rows) << c.typeTab << "/" << c.folder;
        EXPECT_EQ(model.headline(texts()), c.headline);
        model.back();
        EXPECT_FALSE(model.folderOpen());
    }
    model.chooseTypeTab(1);
    EXPECT_EQ(model.folderLabels(texts()), (std::vector<QString>{"2024-05-08", "2024-05-07"}));
}

TEST_F(HistoryTest, ANewInstallClosesAnOpenInstalledFolderAndLeavesAPreviewedOneOpen) {
    installSome();
    previewSome();
    int changes = 0;
    HistoryViewModel model(container, [&] { ++changes; });
    model.openFolder(0);
    ASSERT_TRUE(model.openInstalledFolder());
    model.chooseTypeTab(1);
    model.openFolder(1);
    model.chooseTypeTab(0);  // a tab change closes both
    EXPECT_FALSE(model.openInstalledFolder());
    EXPECT_FALSE(model.openPreviewedFolder());

    model.openFolder(0);
    installNow("2024-05-10T08:00:00Z", ContentType::song, "G1");
    EXPECT_FALSE(model.folderOpen());
    EXPECT_EQ(changes, 1);
    // Without an open folder a new install changes nothing of the model.
    installNow("2024-05-10T09:00:00Z", ContentType::song, "G2");
    EXPECT_EQ(changes, 1);
}

TEST_F(HistoryTest, ATabChangeHidesTheDetailCardAndShowsTheFolderListsAgain) {
    installSome();
    struct Case {
        bool typeTab;
        int index;
    };
    const Case cases[] = {{false, 1}, {false, 0}, {true, 1}, {true, 0}};
    HistoryViewModel model(container);
    for (const auto& c : cases) {
        if (model.side() == HistoryViewModel::Side::previewed) previewSome();
        model.openFolder(0);
        container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
        if (c.typeTab) {
            model.chooseTypeTab(c.index);
        } else {
            model.chooseContentTab(c.index);
        }
        EXPECT_FALSE(model.openInstalledFolder());
        EXPECT_FALSE(model.openPreviewedFolder());
        EXPECT_FALSE(container.read(services::contentsDetailedProvider));
    }
}

TEST_F(HistoryTest, ASwipeKeepsTheFoldersAndAFolderIsOpenOnlyUnderItsOwnType) {
    installSome();
    previewSome();
    HistoryViewModel model(container);
    model.openFolder(0);  // INSTALLED, STYLE
    model.swipeToTypeTab(1);
    model.openFolder(1);  // PREVIEWED, STYLE
    container.notifier(services::contentsDetailedProvider)->visibleContentsDetailed();
    model.swipeToContentTab(1);
    // The other type shows its folders; both folders wait under STYLE, the detail card stays.
    EXPECT_FALSE(model.folderOpen());
    EXPECT_EQ(model.headline(texts()), "");
    EXPECT_EQ(model.rows()->size(), 0);
    EXPECT_EQ(model.openFolderType(HistoryViewModel::Side::installed), ContentType::style);
    EXPECT_EQ(model.openFolderType(HistoryViewModel::Side::previewed), ContentType::style);
    EXPECT_TRUE(container.read(services::contentsDetailedProvider));
    model.swipeToContentTab(0);
    EXPECT_EQ(ids(*model.rows()), std::vector<std::string>{"S101"});
    // New tabs after a change of language: INSTALLED and STYLE, the folders still open.
    model.swipeToContentTab(2);
    model.renewTabs();
    EXPECT_EQ(model.typeTab(), 0);
    EXPECT_EQ(model.contentTab(), 0);
    EXPECT_EQ(model.headline(texts(), widgets::CountForm::alwaysPlural), "2 STYLES");
    EXPECT_TRUE(model.openPreviewedFolder());
}

// --- the page --------------------------------------------------------------------------------

class HistoryPageTest : public HistoryTest {
protected:
    HistoryPageTest() {
        // A keyboard is chosen: the page is not offered in demo mode.
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "A100"}, false);
    }
    DesktopHistoryPage* showHistory() {
        auto* layout = new QVBoxLayout(page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        history = new DesktopHistoryPage(container);
        layout->addWidget(history);
        showPage();
        return history;
    }
    void click(QWidget* widget, QPoint at = {}) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        engine::testing::drainEvents();
    }
    void clickFolder(int row) {
        QListView* list = history->folderList();
        click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
    }
    std::vector<std::string> rows() { return ids(history->rowList()->contentModel().rows()); }
    std::shared_ptr<SelectedMenuNotifier> menu() { return container.notifier(selectedMenuProvider); }

    DesktopHistoryPage* history = nullptr;
};

TEST_F(HistoryPageTest, OpeningADayFolderListsItsRowsAndTheChevronGoesBack) {
    installSome();
    showHistory();
    EXPECT_EQ(history->folderList()->model()->rowCount(), 2);
    screenshots("history_installed_folders");

    clickFolder(0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"S101", "S103"}));
    EXPECT_EQ(history->headline()->text(), "2 STYLES");
    EXPECT_TRUE(history->headline()->backButton()->isVisible());
    // A tap on a row selects it and shows its card; its preview button writes no history.
    ContentListView* list = history->rowList();
    click(list->viewport(), list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(container.read(services::selectedStyleProvider)->id(), "S103");
    EXPECT_TRUE(container.read(services::contentsDetailedProvider));
    click(list->viewport(), list->buttonRect(0).center());
    EXPECT_TRUE(container.notifier(services::justAudioStateProvider)->isPlayContents("S101"));
    EXPECT_TRUE(container.read(services::stylePreviewHistoryListProvider).empty());
    screenshots("history_installed_folder");

    click(page->findChild<QWidget*>("history.headline.back"));
    EXPECT_FALSE(history->viewModel().folderOpen());
    EXPECT_TRUE(history->folderList()->isVisible());

    click(page->findChild<QWidget*>("history.contentTabs.1"));
    EXPECT_EQ(history->folderList()->model()->rowCount(), 2);
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    EXPECT_EQ(history->viewModel().contentTab(), 0);
    screenshots("history_installed_folders_de");
}

TEST_F(HistoryPageTest, AnOpenPreviewedFolderStaysAsOpenedWhileAnotherPageIsShown) {
    previewSome();
    menu()->selectedMenu(DrovikAppMenu::history);
    showHistory();
    click(page->findChild<QWidget*>("history.typeTabs.1"));
    EXPECT_EQ(history->folderList()->model()->rowCount(), 2);
    clickFolder(1);  // 2024-05-07
    ASSERT_EQ(rows(), std::vector<std::string>{"S101"});
    screenshots("history_previewed_folder");

    // Another page: a new preview, a new selection and a player change rebuild this one.
    menu()->selectedMenu(DrovikAppMenu::home);
    preview("2024-05-08T11:00:00Z", "S103");
    container.notifier(services::selectedStyleProvider)
        ->set(container.notifier(services::allStyleListProvider)->getData("S103"));
    container.notifier(services::justAudioStateProvider)->stop();
    engine::testing::drainEvents();
    menu()->selectedMenu(DrovikAppMenu::history);
    engine::testing::drainEvents();

    EXPECT_TRUE(history->viewModel().folderOpen());
    EXPECT_EQ(rows(), std::vector<std::string>{"S101"});
    EXPECT_EQ(history->headline()->text(), "1 STYLE");
}

TEST_F(HistoryPageTest, APackSlidesInBelowTheHeightItsPageReservesAndOutAtAPageChange) {
    using namespace std::chrono_literals;
    std::chrono::steady_clock::duration clockTime = 10s;
    widgets::setAnimationClock([&] { return clockTime; });
    struct Case {
        bool keyboard;
        bool historyPage;
        int reserved;  // the shell's bar, and on the history page its type bar too
    };
    const Case cases[] = {{true, true, 130}, {false, true, 150}, {true, false, 80}, {false, false, 100}};
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(0, 0, 0, 0);
    showPage();
    model::PackDetailMetaData pack;
    pack.productid = "P1";
    pack.productname = "Latin Night Pack";
    for (const auto& c : cases) {
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(c.keyboard ? std::optional(model::SelectedInstrument{model::Instruments::qt52, "A100"})
                                  : std::nullopt,
                       false);
        QWidget* shown = c.historyPage ? static_cast<QWidget*>(new DesktopHistoryPage(container))
                                       : new DesktopFavoritePage(container);
        layout->addWidget(shown);
        engine::testing::drainEvents();
        PackSlide* slide = c.historyPage ? static_cast<DesktopHistoryPage*>(shown)->packSlide()
                                         : static_cast<DesktopFavoritePage*>(shown)->packSlide();
        slide->openPack(pack, {});
        clockTime += 500ms;
        slide->tick();
        engine::testing::drainEvents();
        ASSERT_TRUE(slide->panel());
        EXPECT_EQ(slide->panel()->panelHeight(), 683 - c.reserved) << c.reserved;
        EXPECT_EQ(slide->panel()->x(), 0);
        if (c.historyPage) screenshots("history_pack");

        menu()->selectedMenu(DrovikAppMenu::menu);
        clockTime += 500ms;
        slide->tick();
        engine::testing::drainEvents();
        EXPECT_FALSE(slide->hasPack());
        menu()->selectedMenu(DrovikAppMenu::home);
        delete shown;
    }
}

}  // namespace
}  // namespace app::desktop
