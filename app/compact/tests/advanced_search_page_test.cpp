// The compact advanced search page under the layout override, over the local content server:
// its openers, the one keyword field of all panels, SEARCH and CANCEL, the header that follows
// the selection, and the song and voice filter panels over the app-wide filter state (chips,
// CLEAR, the advanced settings and their switches, late and failed vocabularies, a panel gone
// while its search runs).

#include "app/compact/advanced_search_page.h"

#include <QLineEdit>

#include "app/compact/advanced_button.h"
#include "app/compact/async_grid_view.h"
#include "app/compact/filter_panel.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/screens.h"
#include "app/compact/tests/search_test.h"
#include "app/compact/units.h"
#include "app/desktop/home_parts.h"
#include "app/services/preferences.h"

namespace app::compact {
namespace {

using model::ContentType;
using services::tools::Calls;
using services::tools::PathBehaviour;

// The lookups search below the page that open() returned last, so a test calls open() before any
// of them, and after a second open() they answer for the newer page.
class CompactAdvancedSearchTest : public testing::CompactSearchTest {
protected:
    AdvancedSearchPage* open(AdvancedSearchOpening opening = {}) {
        advanced = openAdvanced(std::move(opening));
        return advanced;
    }
    QWidget* part(const QString& name) { return advanced->findChild<QWidget*>(name); }
    // chip("song", "areas", 1) finds "compact.filterPanel.song.areas.chip.1". The index counts
    // from 0 and matches the position in the group's list of chosen flags. Null while no such chip
    // has been built.
    AdvancedButton* chip(const char* type, const char* group, int index) {
        return advanced->findChild<AdvancedButton*>(
            QString("compact.filterPanel.%1.%2.chip.%3").arg(type, group).arg(index));
    }
    QAbstractButton* button(const QString& name) {
        return advanced->findChild<QAbstractButton*>(name);
    }
    // Null when the tab holds another kind of panel; the tests ask for 1 (voices) and 3 (songs).
    FilterPanel* panel(int tab) { return dynamic_cast<FilterPanel*>(advanced->panel(tab)); }
    const std::vector<bool>& chosen(const services::SelectionProvider& provider) {
        return container.read(provider);
    }
    bool include(const services::Provider<services::IncludeNotifier>& provider) {
        return container.read(provider);
    }
    // An unfinished task records a failure and reads as nullopt, so EXPECT_FALSE(result()) cannot
    // pass merely because the page is still open. It holds only for a page that ended without a
    // search.
    std::optional<model::SearchContentsKeys> result() {
        EXPECT_TRUE(advancedTask && advancedTask->isDone());
        if (!advancedTask || !advancedTask->isDone()) return std::nullopt;
        return advancedTask->result();
    }

    AdvancedSearchPage* advanced = nullptr;
};

TEST_F(CompactAdvancedSearchTest, EachOpenerGetsItsTextTabFocusAndFilters) {
    loadAll();
    settleVocabularies();
    struct Case {
        const char* opener;
        AdvancedSearchOpening opening;
        bool resetFirst;  // the home page resets every filter before it opens the page
        int tab;
        bool chipKept;
    };
    // The opening lists keyword, tab and focus. Tab 7 does not exist, and the page is expected to
    // show tab 3 in its place.
    const Case cases[] = {
        {"home", {"", 0, false}, true, 0, false},
        {"result page", {"jazz", 3, true}, false, 3, true},
        {"out of range", {"x", 7, false}, false, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        // Each pass starts from the same state: area 1 chosen and favourites off. The list is
        // reset first because the toggle would switch off an area still chosen from the pass
        // before. The home case then has to lose both settings, the other two have to find them on
        // the page.
        container.notifier(services::songAreaSelectedListProvider)->multipadAreaResetSelection();
        container.notifier(services::songAreaSelectedListProvider)->multipadAreaToggleSelection(1);
        container.notifier(services::songFavoriteProvider)->set(false);
        if (c.resetFirst) services::resetAllSearchFilters(container);
        open(c.opening);
        EXPECT_EQ(advanced->keywordField()->text(), c.opening.searchText);
        EXPECT_EQ(advanced->keywordField()->placeholderText(), "SEARCH");
        EXPECT_EQ(advanced->currentTab(), c.tab);
        EXPECT_EQ(advanced->tabRow()->current(), c.tab);
        EXPECT_EQ(advanced->keywordField()->hasFocus(), c.opening.autofocus);
        EXPECT_EQ(chip("song", "areas", 1)->isSelected(), c.chipKept);
        // Favourites were switched off above, so they read true only where the reset ran, which is
        // just where the chip is not kept.
        EXPECT_EQ(include(services::songFavoriteProvider), !c.chipKept);
        // The settings start closed even where one of their switches, favourites, is not at its
        // default.
        EXPECT_FALSE(panel(3)->advancedSettingsOpen());
        // CANCEL gives nothing.
        tap(part("compact.advancedSearch.cancel"));
        EXPECT_FALSE(result());
        EXPECT_NE(rootStack()->top(), advanced);
    }
    // The song tab takes the plural, the style and multi-pad tabs hold their panels' screens.
    open();
    EXPECT_EQ(advanced->tabRow()->button(3)->label(), "SONGS");
    EXPECT_EQ(advanced->panel(0)->objectName(), "compact.filterPanel.style");
    EXPECT_EQ(advanced->panel(2)->objectName(), "compact.filterPanel.multipad");
}

TEST_F(CompactAdvancedSearchTest, TheTypedKeywordSearchesFromTheTabWhoseSearchIsPressed) {
    loadAll();
    settleVocabularies();
    selectKeyboard(false);
    open();
    // The leading blank and the double blank are deliberate: the result must keep them while the
    // request must not.
    QTest::keyClicks(advanced->keywordField(), " warm  pad");
    // Submitting only ends the editing.
    QTest::keyClick(advanced->keywordField(), Qt::Key_Return);
    // Work queued by the Return key gets its chance to run here, so the count of zero below is not
    // just taken too early.
    engine::testing::drainEvents();
    EXPECT_EQ(searchRequests("song"), 0u);
    EXPECT_FALSE(advanced->keywordField()->hasFocus());
    // A tap that no control takes ends the typing too.
    advanced->keywordField()->setFocus();
    tap(advanced->header(), QPoint(advanced->width() / 2, 5));
    EXPECT_FALSE(advanced->keywordField()->hasFocus());
    tap(advanced->tabRow()->button(3));
    chip("song", "areas", 0)->click();
    // A voice chosen on the voice tab takes part in the search from the song tab.
    container.notifier(services::voiceTypesSelectedListProvider)->multipadAreaToggleSelection(0);
    tap(button("compact.filterPanel.song.search"));
    waitForSearch();
    const auto keys = result();
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->contentType, ContentType::song);
    // The result carries the keyword exactly as typed; only the request cleans it up.
    EXPECT_EQ(keys->text, " warm  pad");
    EXPECT_EQ(keys->songFilters.areas, std::vector<std::string>{"France"});
    EXPECT_EQ(keys->voiceFilters.types, std::vector<std::string>{"S.Art"});
    // mid(1) skips the models, which are checked below. The chosen area comes first, a * stands
    // where nothing is chosen, and the keyword is last: its two words joined by an encoded bar,
    // with no empty word for the extra blanks.
    EXPECT_EQ(sent("song").mid(1),
              QStringList({"France", "*", "*", "*", "*", "*", "*", "warm%7Cpad"}));
    // The voice types are part 3 of the voice request. They are sent although SEARCH was pressed
    // on the song tab, since one run asks for songs and voices alike.
    EXPECT_EQ(sent("voice").mid(3, 1), QStringList{"S.Art"});
    // No keyboard chosen: both models.
    EXPECT_TRUE(sent("song")[0].contains("Corvane2") && sent("song")[0].contains("ZRD-QT52"));
    EXPECT_NE(rootStack()->top(), advanced);

    // With a keyboard, its model alone; nothing chosen and no keyword still searches.
    selectKeyboard(true);
    // The filters live in the container, not in the page, so the area and the voice type of the
    // first search would otherwise still be chosen on the page opened next.
    services::resetAllSearchFilters(container);
    open({"", 1, false});
    tap(button("compact.filterPanel.voice.search"));
    waitForSearch();
    ASSERT_TRUE(result());
    EXPECT_EQ(result()->contentType, ContentType::voice);
    // A default-made SearchFilters stands for nothing chosen; the request below then holds the
    // model and a * in every other place, the keyword's included.
    EXPECT_EQ(result()->voiceFilters, model::SearchFilters{});
    EXPECT_EQ(sent("voice"), QStringList({"ZRD-QT52", "*", "*", "*", "*", "*", "*", "*", "*"}));
}

TEST_F(CompactAdvancedSearchTest, TheHeaderFollowsTheSelectionAtOnce) {
    loadAll();
    settleVocabularies();
    selectKeyboard(false);
    open({"", 1, false});
    const Units units = Units::of(advanced);
    // 219 units with the demo strip and 171 without it: the difference of 48 is the strip.
    EXPECT_EQ(advanced->header()->height(), units.px(219));
    EXPECT_TRUE(shown("compact.demoArea"));
    screenshots("advancedSearch_voice_demo");
    // The page stays open while the selection changes, so its header has to shrink in place;
    // opening a new page would not show that.
    selectKeyboard(true);
    EXPECT_EQ(advanced->header()->height(), units.px(171));
    EXPECT_FALSE(shown("compact.demoArea"));
    container.notifier(services::voiceAreaSelectedListProvider)->multipadAreaToggleSelection(0);
    container.notifier(services::voiceCategoriesSelectedListProvider)
        ->multipadAreaToggleSelection(2);
    engine::testing::drainEvents();
    screenshots("advancedSearch_voice");
    tap(button("compact.filterPanel.voice.settings"));
    EXPECT_TRUE(panel(1)->advancedSettingsOpen());
    EXPECT_EQ(button("compact.filterPanel.voice.settings")->text(), "CLOSED ADVANCED SETTINGS");
    auto* scroll = panel(1);
    // Scrolled to its end so that the screenshot takes in the lower part of the panel with the
    // opened settings.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    engine::testing::drainEvents();
    screenshots("advancedSearch_voice_settings");
    tap(advanced->tabRow()->button(3));
    // The language changes under the open page. Its button is compared with the texts now in force
    // for the page, so a label kept from before the change would fail.
    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    screenshots("advancedSearch_song_de");
    EXPECT_EQ(button("compact.filterPanel.song.settings")->text(),
              widgets::textsOf(advanced).openAdvanced());
    tap(button("compact.filterPanel.song.settings"));
    EXPECT_EQ(button("compact.filterPanel.song.settings")->text(),
              widgets::textsOf(advanced).closeAdvanced());
    screenshots("advancedSearch_song_settings_de");
}

TEST_F(CompactAdvancedSearchTest, ChipsToggleAloneAndClearLeavesOtherGroupsAndTheSwitches) {
    loadAll();
    settleVocabularies();
    open({"", 1, false});
    // Area 0 is clicked twice and ends unchosen, area 2 once, which gives {false, false, true}: a
    // click turns its own chip over and leaves its neighbours as they were.
    chip("voice", "areas", 0)->click();
    chip("voice", "areas", 0)->click();
    chip("voice", "areas", 2)->click();
    chip("voice", "types", 0)->click();
    EXPECT_EQ(chosen(services::voiceAreaSelectedListProvider),
              (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(chip("voice", "areas", 0)->isSelected());
    EXPECT_TRUE(chip("voice", "areas", 2)->isSelected());
    tap(button("compact.filterPanel.voice.settings"));
    // Switched off before CLEAR, so that the checks after it can tell a switch left alone from one
    // put back to its default of on.
    button("compact.filterPanel.voice.included.favorites")->click();
    EXPECT_FALSE(include(services::voiceFavoriteProvider));

    button("compact.filterPanel.voice.areas.clear")->click();
    engine::testing::drainEvents();
    EXPECT_EQ(chosen(services::voiceAreaSelectedListProvider),
              (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(chip("voice", "areas", 2)->isSelected());
    // The voice types hold a single entry here, and it stays chosen: CLEAR empties the areas, the
    // group it belongs to, and no other.
    EXPECT_EQ(chosen(services::voiceTypesSelectedListProvider), std::vector<bool>{true});
    EXPECT_FALSE(include(services::voiceFavoriteProvider));
    EXPECT_TRUE(include(services::voiceInstalledProvider));
    EXPECT_TRUE(panel(1)->advancedSettingsOpen());
    // CLEAR with nothing chosen changes nothing.
    button("compact.filterPanel.voice.areas.clear")->click();
    EXPECT_EQ(chosen(services::voiceAreaSelectedListProvider),
              (std::vector<bool>{false, false, false}));

    // Closed and opened again: the choices stay, the advanced settings are closed.
    tap(part("compact.advancedSearch.cancel"));
    // This is a new page over the same container. The chosen chips and switches come back from
    // there, while the opened or closed state of the settings belongs to the page and starts
    // afresh.
    open({"", 1, false});
    EXPECT_TRUE(chip("voice", "types", 0)->isSelected());
    EXPECT_FALSE(panel(1)->advancedSettingsOpen());
    // The switches' box is already built while the settings are closed, so the test looks at its
    // visibility and not at whether it exists.
    EXPECT_FALSE(part("compact.filterPanel.voice.included")->isVisible());
    tap(button("compact.filterPanel.voice.settings"));
    EXPECT_FALSE(
        static_cast<desktop::ToggleSwitch*>(button("compact.filterPanel.voice.included.favorites"))
            ->isChecked());
}

TEST_F(CompactAdvancedSearchTest, FavoritesOffDropsFavouriteSongsOnly) {
    loadAll();
    settleVocabularies();
    selectKeyboard(true);
    // One song and one style are marked as favourites. Turning off the favourites of the song
    // panel must drop the first from the results and leave the second.
    container.notifier(services::allSongListProvider)->setFavorite("G1", true);
    container.notifier(services::allStyleListProvider)->setFavorite("S101", true);
    open({"", 3, false});
    tap(button("compact.filterPanel.song.settings"));
    tap(button("compact.filterPanel.song.included.favorites"));
    EXPECT_FALSE(include(services::songFavoriteProvider));
    tap(button("compact.filterPanel.song.search"));
    waitForSearch();
    ASSERT_TRUE(result());
    std::vector<std::string> songs;
    for (const auto& entry : container.read(services::songSearchListProvider))
        songs.push_back(entry->id());
    // find() returns end() when G1 is not among the found songs. The style list comes from the
    // same run, so S101 in it shows that the song switch did not reach the styles.
    EXPECT_EQ(std::find(songs.begin(), songs.end(), "G1"), songs.end());
    bool styleKept = false;
    for (const auto& entry : container.read(services::styleSearchListProvider))
        styleKept = styleKept || entry->id() == "S101";
    EXPECT_TRUE(styleKept);
}

TEST_F(CompactAdvancedSearchTest, ALateVocabularyShowsUnchosenChipsAndAFailedOneAnEmptyStrip) {
    // Scripted before loadAll(), so that the first requests already meet these answers. The song
    // tags wait for release(), the voice tags fail at every call, so asking again would not help
    // them.
    server.script("/listtags/song", PathBehaviour::heldUntilReleased());
    server.script("/listtags/voice", PathBehaviour::answering(500), Calls::Every);
    loadAll();
    open({"", 3, false});
    AsyncGridView* songs = panel(3)->chipGrid(services::FilterGroup::areas);
    ASSERT_TRUE(songs);
    EXPECT_TRUE(songs->isLoading());
    EXPECT_TRUE(shown("compact.asyncGridView.spinner"));
    screenshots("advancedSearch_song_loading");
    server.release("/listtags/song");
    // Only after the grid has stopped loading and the queued events have run are the chips there
    // to be found.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !songs->isLoading(); }));
    engine::testing::drainEvents();
    ASSERT_TRUE(chip("song", "areas", 1));
    EXPECT_FALSE(chip("song", "areas", 0)->isSelected());
    EXPECT_FALSE(chip("song", "areas", 1)->isSelected());
    chip("song", "areas", 1)->click();
    // The list of flags has one entry for each of the two areas, and the click sets the second.
    EXPECT_EQ(chosen(services::songAreaSelectedListProvider), (std::vector<bool>{false, true}));

    tap(advanced->tabRow()->button(1));
    for (const auto group : {services::FilterGroup::areas, services::FilterGroup::subcategories}) {
        AsyncGridView* grid = panel(1)->chipGrid(group);
        // A failure ends the loading as well: the grid drops its spinner and stays without cells.
        // Both groups come from the failed voice vocabulary, so both have to get there.
        ASSERT_TRUE(engine::testing::waitUntil([&] { return !grid->isLoading(); }));
        EXPECT_FALSE(grid->cells());
    }
    // Without a vocabulary there is nothing to flag, so the list is empty and not a row of false
    // values.
    EXPECT_TRUE(chosen(services::voiceAreaSelectedListProvider).empty());
    // The voice panel still searches, with no voice keyword.
    tap(button("compact.filterPanel.voice.search"));
    waitForSearch();
    ASSERT_TRUE(result());
    // The four parts after the model are each a *, so the failed vocabulary puts no filter into
    // the request.
    EXPECT_EQ(sent("voice").mid(1, 4), QStringList({"*", "*", "*", "*"}));
    // Spain is area 1, chosen on the song tab before the voice tab was opened.
    EXPECT_EQ(sent("song").mid(1, 1), QStringList{"Spain"});
}

TEST_F(CompactAdvancedSearchTest, APanelGoneWhileItsSearchRunsClosesNothing) {
    loadAll();
    settleVocabularies();
    selectKeyboard(true);
    server.script("/v2/search/song/*", PathBehaviour::heldUntilReleased());
    open({"", 3, false});
    // Turns null by itself once the page is destroyed, which is how the test proves below that the
    // page is really gone.
    QPointer<AdvancedSearchPage> page = advanced;
    tap(button("compact.filterPanel.song.search"));
    // The request must be under way before the page is popped; otherwise the page could leave
    // before its search had begun, and the case would not be met.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return searchRequests("song") == 1; }));
    // The page goes another way while the search runs.
    rootStack()->pop();
    // Carries out the pending deferred deletes now, so the page is destroyed before the held
    // answer is let go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine::testing::drainEvents();
    EXPECT_FALSE(page);
    // Taken after the pop. If the finished search still closed a page, it would take one that
    // belongs to somebody else, and the depth would fall below this value.
    const auto depth = rootStack()->depth();
    server.release("/v2/search/song/*");
    waitForSearch();
    // The task ended when the page was popped, with no keys, and the late answer does not change
    // that.
    EXPECT_FALSE(result());
    EXPECT_EQ(rootStack()->depth(), depth);
    // The lists are refilled all the same.
    EXPECT_EQ(container.read(services::songSearchListProvider).size(), 1u);
}

TEST_F(CompactAdvancedSearchTest, AFailedSearchLeavesThePageOpenWithItsChoicesAndSaysNothing) {
    loadAll();
    settleVocabularies();
    open({"warm", 3, false});
    chip("song", "areas", 0)->click();
    // The stored marks cannot be read: converting the style results fails the run.
    services::PreferenceStore::instance()->set<std::string>("style_queue_list_", "S101");
    tap(button("compact.filterPanel.song.search"));
    // The wait ends for a failed run too; what tells it from a good one is the state of the page
    // below.
    waitForSearch();
    EXPECT_EQ(rootStack()->top(), advanced);
    // Asked directly and not through result(), which counts an unfinished task as a failure. Here
    // the task must still be open, because the user can change the choices and search again.
    EXPECT_FALSE(advancedTask->isDone());
    EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty());
    EXPECT_EQ(advanced->keywordField()->text(), "warm");
    EXPECT_TRUE(chip("song", "areas", 0)->isSelected());
}

}  // namespace
}  // namespace app::compact
