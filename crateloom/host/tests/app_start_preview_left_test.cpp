// A preview asked for on a page or sheet that is left before its sound has come. The content
// server holds every /media/ answer from the press of ▶ until the place has been left; once the
// held answers have gone out, nothing plays and the player holds no media (and so no sound
// stream), whichever the layout, the place and the way of leaving.

#include "crateloom/host/tests/app_start_fixture.h"

#include <QApplication>

#include "app/compact/list_cell.h"
#include "app/compact/units.h"
#include "app/widgets/pack_detail_list.h"

namespace crateloom {
namespace {

using namespace std::chrono_literals;

// How long nothing may play once the held answers are in: a fetched preview reaches the player
// and plays well within it, also on two busy cores under the sanitizers.
constexpr auto kQuietAfterAnswers = 2s;

class AppStartPreviewLeftTest;
using Step = void (AppStartPreviewLeftTest::*)();

struct LeftCase {
    const char* name;
    bool compact;
    Step ask;    // opens the place and presses its ▶ while the server holds the previews
    Step leave;  // leaves the place at once
};
void PrintTo(const LeftCase& c, std::ostream* out) { *out << c.name; }

class AppStartPreviewLeftTest : public AppStartOnLocalCatalogueTest,
                                public ::testing::WithParamInterface<LeftCase> {
public:
    // --- the places: each ends with its ▶ pressed

    void compactPackSheetCard() {
        openPack(true);
        QWidget* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = shown("compact.packSheet")) != nullptr; }));
        press(sheet, "card.preview.A");
    }
    // The sheet's STYLE tab, then the first row's ▶.
    void compactPackSheetStyleRow() {
        openPack(true);
        QWidget* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = shown("compact.packSheet")) != nullptr; }));
        press(sheet, "compact.detail.tab.style", false);
        drainEvents();
        app::widgets::DetailListWidget* styles = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            styles = dynamic_cast<app::widgets::DetailListWidget*>(shown("compact.pack.items.style"));
            return styles && styles->model()->rowCount() > 0;
        }));
        pressDetailRow(styles, app::compact::listCellMetrics(app::compact::Units::of(styles)));
    }
    void compactDetailSheetCard() {
        favourite(services::allStyleListProvider);
        click("compact.shell.tab.favorites");
        click("compact.favorites.tab.style");
        auto* list = shown<QListView>("compact.favorites.list.style");
        ASSERT_NE(list, nullptr);
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 40, row.center().y()));
        drainEvents();
        click("compact.contentsBar.name");
        QWidget* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = shown("dialog.details")) != nullptr; }));
        press(sheet, "card.preview.A");
    }
    void compactFavouriteStyleRow() { compactFavouriteRow(services::allStyleListProvider, "style"); }
    void compactFavouriteMultiPadRow() { compactFavouriteRow(services::allMultiPadListProvider, "multipad"); }
    void compactFavouriteSongRow() { compactFavouriteRow(services::allSongListProvider, "song"); }

    void desktopHomeStyleRow() { desktopHomeRow(0); }
    void desktopHomeVoiceRow() { desktopHomeRow(1); }
    void desktopHomeMultiPadRow() { desktopHomeRow(2); }
    void desktopDetailPanelCard() {
        openFirstStyleDetail();
        if (HasFatalFailure()) return;
        QWidget* detail = shown("detail.body");
        ASSERT_NE(detail, nullptr);
        press(detail, "card.preview.A");
    }
    void desktopPackPanelCard() {
        openPack(false);
        QWidget* info = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (info = shown("pack.info")) != nullptr; }));
        press(info, "card.preview.A");
    }
    void desktopPackPanelStyleRow() {
        openPack(false);
        app::widgets::DetailListWidget* styles = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            styles = dynamic_cast<app::widgets::DetailListWidget*>(shown("pack.items.style"));
            return styles && styles->model()->rowCount() > 0;
        }));
        pressDetailRow(styles, app::widgets::ListCellMetrics::detailList());
    }

    // --- the ways of leaving

    void escape() {
        // Where a person's key goes: the control last pressed, which passes it on to its sheet.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), Qt::Key_Escape);
    }
    void closeControl() {
        QWidget* sheet = shown("compact.packSheet");
        ASSERT_NE(sheet, nullptr);
        press(sheet, "compact.detail.close", false);
    }
    // A tap on the page above the sheet.
    void outsideTap() {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(window->width() / 2, 20));
    }
    void compactHomeTab() { click("compact.shell.tab.home"); }
    void compactMenuTab() { click("compact.shell.tab.menu"); }
    // The menu tab's LANGUAGE, another language and SWITCH.
    void compactLanguage() {
        compactMenuTab();
        click("compact.menu.row.language");
        auto* list = shown<QListView>("compact.language.list");
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        click("compact.language.switch");
    }
    void desktopBack() { click("pack.back"); }
    void desktopHome() { click("topBar.menu.home"); }
    void desktopFavourites() { click("topBar.menu.favorite"); }
    void desktopHistory() { click("topBar.menu.history"); }
    // MENU, LANGUAGE and another language.
    void desktopLanguage() {
        click("topBar.menu.menu");
        click("menuRow.language");
        auto* languages = shown<QListView>("languageList");
        ASSERT_NE(languages, nullptr);
        QTest::mouseClick(languages->viewport(), Qt::LeftButton, {},
                          languages->visualRect(languages->model()->index(1, 0)).center());
    }

protected:
    void TearDown() override {
        for (const auto& undo : favourites_) undo();
        AppStartOnLocalCatalogueTest::TearDown();
    }

    // From now on the server holds every /media/ answer (the previews, and the pictures of what
    // opens with them) until released.
    void holdPreviews() {
        ASSERT_EQ(peers.serverCommand("script /media/* hold every"), "OK");
        held_ = true;
    }
    void releasePreviews() {
        ASSERT_EQ(peers.serverCommand("clear"), "OK");
        ASSERT_EQ(peers.serverCommand("release /media/*"), "OK");
    }
    // The preview requests the server has had, with how each stands ("answered" or "open").
    std::vector<std::string> previewRequests() {
        std::vector<std::string> found;
        for (const auto& request : peers.serverRequests()) {
            if (request.find("/media/") != std::string::npos && request.find(".wav ") != std::string::npos) {
                found.push_back(request);
            }
        }
        return found;
    }

    // The App's preview requests that have not ended.
    static std::vector<std::string> previewsUnderWay() {
        std::vector<std::string> found;
        for (auto& url : services::requestsUnderWay()) {
            if (url.find("/media/") != std::string::npos && url.find(".wav") != std::string::npos) {
                found.push_back(std::move(url));
            }
        }
        return found;
    }

    // The named control inside `scope` pressed, the previews held first unless not `holding`.
    void press(QWidget* scope, const QString& name, bool holding = true) {
        QWidget* control = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (auto* candidate : scope->findChildren<QWidget*>(name)) {
                if (candidate->isVisible()) control = candidate;
            }
            return control != nullptr;
        })) << name.toStdString();
        if (holding) holdPreviews();
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }

    // The first row's ▶ of a pack's list, its rows laid out by `metrics`.
    void pressDetailRow(app::widgets::DetailListWidget* list, const app::widgets::ListCellMetrics& metrics) {
        holdPreviews();
        const QRect row = list->view()->visualRect(list->model()->index(0));
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                          app::widgets::DetailListDelegate::previewRect(row, metrics).center());
    }

    template <class Provider>
    void favourite(const Provider& provider) {
        auto& container = root->container();
        const auto& entries = container.read(provider);
        ASSERT_FALSE(entries.empty());
        const std::string id = entries.front()->id();
        container.notifier(provider)->setFavorite(id, true);
        favourites_.push_back([this, &provider, id] {
            if (root) root->container().notifier(provider)->setFavorite(id, false);
        });
        drainEvents();
    }
    template <class Provider>
    void compactFavouriteRow(const Provider& provider, const QString& kind) {
        favourite(provider);
        if (HasFatalFailure()) return;
        click("compact.shell.tab.favorites");
        click("compact.favorites.tab." + kind);
        app::desktop::ContentListView* list = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            list = shown<app::desktop::ContentListView>("compact.favorites.list." + kind);
            return list && list->model()->rowCount() > 0;
        }));
        holdPreviews();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(0).center());
    }
    void desktopHomeRow(int tab) {
        if (root->container().read(services::myKeyboardInterestsProvider)) click("home.interests");
        if (tab != 0) {
            auto* tabs = shown("home.tabs");
            ASSERT_NE(tabs, nullptr);
            QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * (2 * tab + 1) / 8, tabs->height() / 2));
            drainEvents();
        }
        app::desktop::ContentListView* list = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            list = shown<app::desktop::ContentListView>(QString("home.tab.%1.list").arg(tab));
            return list && list->model()->rowCount() > 0;
        }, 20s));
        holdPreviews();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(0).center());
    }

    // The bell's first article, then the pack named Jazz Club Pack in it.
    void openPack(bool compact) {
        bool opened = false;
        // The bell does nothing before the start's check has ended.
        for (int pressed = 0; pressed < 20 && !opened; ++pressed) {
            click(compact ? "compact.home.bell" : "topBar.bell");
            opened = waitUntil([&] { return shown("articles.list") != nullptr; }, 500ms);
        }
        ASSERT_TRUE(opened);
        auto* articles = shown<QListView>("articles.list");
        ASSERT_TRUE(waitUntil([&] { return articles->model()->rowCount() > 0; }));
        QTest::mouseClick(articles->viewport(), Qt::LeftButton, {},
                          articles->visualRect(articles->model()->index(0, 0)).center());
        drainEvents();
        QAbstractButton* open = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            QWidget* detail = shown("articles.detail");
            if (!detail) return false;
            const auto rows = detail->findChildren<QAbstractButton*>(
                QRegularExpression("^articles\\.pack\\.\\d+\\.open$"));
            for (auto* row : rows) {
                const auto* name = dynamic_cast<const app::widgets::PaletteText*>(
                    row->findChild<QWidget*>(row->objectName().chopped(5) + ".name"));
                if (name && name->text() == "Jazz Club Pack") open = row;
            }
            return open != nullptr;
        }, 20s));
        // Scrolled to, as a person would.
        if (auto* scroller = shown<QScrollArea>("articles.detailScroller")) scroller->ensureWidgetVisible(open);
        drainEvents();
        QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
        drainEvents();
    }

    bool held_ = false;

private:
    std::vector<std::function<void()>> favourites_;
};

TEST_P(AppStartPreviewLeftTest, APreviewWhosePlaceIsLeftBeforeItsSoundComesPlaysNothingAndHoldsNoMedia) {
    const LeftCase& c = GetParam();
    startWithCatalogue(c.compact, "en");
    ASSERT_FALSE(HasFatalFailure());
    auto& container = root->container();
    auto player = container.notifier(services::justAudioStateProvider);
    std::vector<services::AudioState> seen;
    const auto subscription = container.listen(services::justAudioStateProvider, [&](services::AudioState state) {
        if (seen.empty() || seen.back() != state) seen.push_back(state);
    });

    (this->*c.ask)();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(held_);
    // The preview is on its way: asked for and held at the server.
    ASSERT_TRUE(waitUntil([&] {
        const auto requests = previewRequests();
        return std::any_of(requests.begin(), requests.end(),
                           [](const std::string& request) { return request.find(" open") != std::string::npos; });
    }, 20s));
    EXPECT_NE(player->state(), services::AudioState::playing);

    (this->*c.leave)();
    ASSERT_FALSE(HasFatalFailure());
    drainEvents();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_preview_left_") + c.name));

    releasePreviews();
    ASSERT_FALSE(HasFatalFailure());
    // Each held answer has reached the App, or its request was given up when the place was left.
    ASSERT_TRUE(waitUntil([&] { return previewsUnderWay().empty(); }, 20s))
        << "a preview's request is still under way after its answer was released";
    // What an answer that came would start (the player opening its fetched file) comes soon after.
    EXPECT_FALSE(waitUntil([&] { return player->state() == services::AudioState::playing; }, kQuietAfterAnswers))
        << "the preview plays after its place was left";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), services::AudioState::playing), 0);
    EXPECT_TRUE(waitUntil([&] { return !player->holdsMedia(); }, 5s))
        << "the player keeps the preview's media, and so its sound stream";
    EXPECT_NE(player->state(), services::AudioState::loading);
}

using T = AppStartPreviewLeftTest;
INSTANTIATE_TEST_SUITE_P(
    Places, AppStartPreviewLeftTest,
    ::testing::Values(
        LeftCase{"compact_pack_sheet_card_escape", true, &T::compactPackSheetCard, &T::escape},
        LeftCase{"compact_pack_sheet_card_outside_tap", true, &T::compactPackSheetCard, &T::outsideTap},
        LeftCase{"compact_pack_sheet_card_close", true, &T::compactPackSheetCard, &T::closeControl},
        LeftCase{"compact_pack_sheet_style_row_escape", true, &T::compactPackSheetStyleRow, &T::escape},
        LeftCase{"compact_detail_sheet_card_escape", true, &T::compactDetailSheetCard, &T::escape},
        LeftCase{"compact_style_row_menu_tab", true, &T::compactFavouriteStyleRow, &T::compactMenuTab},
        LeftCase{"compact_multipad_row_home_tab", true, &T::compactFavouriteMultiPadRow, &T::compactHomeTab},
        LeftCase{"compact_song_row_language", true, &T::compactFavouriteSongRow, &T::compactLanguage},
        LeftCase{"desktop_style_row_language", false, &T::desktopHomeStyleRow, &T::desktopLanguage},
        LeftCase{"desktop_voice_row_history", false, &T::desktopHomeVoiceRow, &T::desktopHistory},
        LeftCase{"desktop_multipad_row_favourites", false, &T::desktopHomeMultiPadRow, &T::desktopFavourites},
        LeftCase{"desktop_detail_panel_card_favourites", false, &T::desktopDetailPanelCard, &T::desktopFavourites},
        LeftCase{"desktop_pack_panel_card_back", false, &T::desktopPackPanelCard, &T::desktopBack},
        LeftCase{"desktop_pack_panel_card_home", false, &T::desktopPackPanelCard, &T::desktopHome},
        LeftCase{"desktop_pack_panel_style_row_back", false, &T::desktopPackPanelStyleRow, &T::desktopBack}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crateloom
