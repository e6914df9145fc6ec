// The compact search result page under the layout override, over the local content server: the
// tab its keys open, the count strips and the empty state, the app bar's four heights, the tab tap
// that rebuilds and stops the preview and the swipe that does neither, the sort row, back, the
// refinement road, and the filter flags and chips with the segments their searches send.

#include "app/compact/search_result_page.h"

#include <QLineEdit>

#include "app/compact/advanced_button.h"
#include "app/compact/filter_panel.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/preview_rows.h"
#include "app/compact/result_lists.h"
#include "app/compact/tests/search_test.h"
#include "app/compact/units.h"
#include "app/desktop/favorites_page.h"
#include "app/services/preview_player.h"
#include "app/widgets/popups.h"
#include "app/widgets/sort_popup.h"

namespace app::compact {
namespace {

using namespace std::chrono_literals;
using model::ContentType;
using services::AudioState;
using services::SortOrder;

// Sets just the type and the text, so the filters of all kinds keep their defaults and a page
// opened with these keys starts without filter flags.
model::SearchContentsKeys keysOf(ContentType type, std::string text = "") {
    model::SearchContentsKeys keys;
    keys.contentType = type;
    keys.text = std::move(text);
    return keys;
}

// Keys as an advanced search leaves them: style areas and a tempo range, a voice category.
model::SearchContentsKeys filteredKeys() {
    auto keys = keysOf(ContentType::style, "bossa");
    // Four style flags come from this: two areas, one beat and the tempo range. The voice category
    // below is a fifth, so tests that count flags or chips depend on these values.
    keys.styleFilters = {.areas = {"Brazil", "UK"},
                         .beats = {"3/4"},
                         .tempoLow = 90,
                         .tempoHigh = 120,
                         .tempoOn = true};
    keys.voiceFilters = {.categories = {"Pad"}};
    return keys;
}

// The seven filter segments of a search path when no filter is set. They stand at positions 1 to
// 7, after the models at 0 and before the keyword at 8, hence the mid(1, 7) comparisons.
const QStringList kStars{"*", "*", "*", "*", "*", "*", "*"};

class CompactSearchResultTest : public testing::CompactSearchTest {
protected:
    // Pushes a new page and makes it the one the helpers below read. A page shown earlier stays on
    // the stack until it is popped, so loops pop before the next call.
    SearchResultPage* show(const model::SearchContentsKeys& keys) {
        shownPage = pushResultPage(keys);
        return shownPage;
    }
    // Runs the page's own search and waits for it.
    void searchAgain() {
        auto searching = shownPage->search();
        await(searching);
        engine::testing::drainEvents();
    }
    void tapTab(int index) { tap(shownPage->tabRow()->button(index)); }
    // Drags from the middle of the strip in the tab in view: press, one move at half the distance,
    // release at the full distance. A negative distance drags left, towards the next tab, as from
    // 0 to 1.
    void swipePages(int distance) {
        QWidget* strip = shownPage->countStrip(shownPage->currentType());
        const QPoint start(strip->width() / 2, strip->height() / 2);
        QTest::mousePress(strip, Qt::LeftButton, {}, start);
        QTest::mouseMove(strip, start + QPoint(distance / 2, 0));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, start + QPoint(distance, 0));
        engine::testing::drainEvents();
    }
    // The part is a filter group with an index, or "tempo" alone. With filteredKeys(), "areas.1"
    // is UK and "beats.0" is 3/4. The result is null when there is no such chip.
    AdvancedButton* chip(const QString& part) {
        return shownPage->findChild<AdvancedButton*>("compact.searchResult.chip." + part);
    }
    // Labels in row order, deselected chips included, since a tapped chip stays in the row.
    // Selection has to be checked on the chip itself.
    QStringList chipLabels() {
        QStringList labels;
        for (auto* each : shownPage->chips()) labels << each->text();
        return labels;
    }
    // Copies the ids in their present order, so a list taken before a sort can be compared with
    // the same list afterwards. Meta picks which kind's search list is read.
    template <class Meta>
    std::vector<std::string> listed() {
        std::vector<std::string> ids;
        for (const auto& entry : container.read(services::searchListProviderOf<Meta>()))
            ids.push_back(entry->id());
        return ids;
    }
    std::shared_ptr<services::JustAudioState> player() {
        return container.notifier(services::justAudioStateProvider);
    }

    // Replaced by each show(). Once its page has been popped it must not be read until show() has
    // run again.
    SearchResultPage* shownPage = nullptr;
};

TEST_F(CompactSearchResultTest, TheKeysTypeOpensItsTabAndEachStripCountsItsList) {
    loadAll();
    selectKeyboard(true);
    // The catalogue in the four lists, voices emptied.
    for (const auto type : services::kItemTypes) {
        // Turns the runtime type into the template parameter Meta, so one lambda can reach the
        // differently typed list provider of each kind.
        desktop::withContentType(static_cast<ContentType>(type), [&]<class Meta>() {
            container.notifier(services::searchListProviderOf<Meta>())->setUp();
        });
    }
    // Has to follow the loop, which would otherwise fill the voices again. The strips below then
    // read 5 styles, 0 voices and 2 songs.
    container.notifier(services::voiceSearchListProvider)->update({});
    // Song comes first and style last because the last page stays open: the checks after the loop
    // read the page that was opened on the style tab.
    const std::pair<ContentType, int> openings[] = {{ContentType::song, 3},
                                                    {ContentType::style, 0}};
    for (const auto& [type, tab] : openings) {
        show(keysOf(type));
        EXPECT_EQ(shownPage->currentTab(), tab);
        EXPECT_EQ(shownPage->tabRow()->current(), tab);
        EXPECT_EQ(shownPage->sortPopup()->contentType(), type);
        if (type == ContentType::song) rootStack()->pop();
    }
    EXPECT_EQ(shownPage->countStrip(ContentType::style)->text(), "5 STYLES");
    EXPECT_EQ(shownPage->countStrip(ContentType::voice)->text(), "0 VOICES");
    EXPECT_EQ(shownPage->countStrip(ContentType::song)->text(), "2 SONGS");
    EXPECT_EQ(shownPage->tabRow()->button(3)->label(), "SONG");
    EXPECT_TRUE(shownPage->resultList(ContentType::style)->isVisible());
    EXPECT_TRUE(shownPage->emptyState(ContentType::style)->isHidden());
    // The voice tab is not in view, so isVisible() would be false for both of its widgets and
    // prove nothing. isHidden() tells whether the widget itself was hidden, whichever tab is
    // shown.
    EXPECT_FALSE(shownPage->emptyState(ContentType::voice)->isHidden());
    EXPECT_TRUE(shownPage->resultList(ContentType::voice)->isHidden());
    screenshots("searchResult_styles");
    tapTab(1);
    screenshots("searchResult_empty");

    // A search that replaces the lists updates every strip at once; the tab stays.
    container.notifier(services::styleSearchListProvider)->update({});
    // The voice tab is in view by now, so its list can be checked with isVisible() below. The
    // styles go from 5 to 0 while the voices go from 0 to 3.
    container.notifier(services::voiceSearchListProvider)->setUp();
    EXPECT_EQ(shownPage->currentTab(), 1);
    EXPECT_EQ(shownPage->countStrip(ContentType::style)->text(), "0 STYLES");
    EXPECT_EQ(shownPage->countStrip(ContentType::voice)->text(), "3 VOICES");
    EXPECT_TRUE(shownPage->resultList(ContentType::voice)->isVisible());

    scope->setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    const auto texts = widgets::textsOf(shownPage);
    // The expected word is taken from the page's own texts, so the check follows the German
    // wording without spelling it out here.
    EXPECT_EQ(shownPage->countStrip(ContentType::voice)->text(), "3 " + texts.voices());
    tapTab(0);
    screenshots("searchResult_empty_de");
}

TEST_F(CompactSearchResultTest, TheAppBarHasItsFourHeights) {
    loadAll();
    // Chips get their labels from the vocabularies, so these must have arrived before the rows are
    // pictured.
    settleVocabularies();
    struct Case {
        bool keyboard;
        bool chips;
        double units;
        const char* shot;
    };
    // The four heights are not a sum of independent parts: the chip row adds 61 units with a
    // keyboard (218 - 157) but 65 without one (274 - 209). Each combination therefore has its own
    // row.
    const Case cases[] = {
        {true, true, 218, "searchResult_chips"},
        {true, false, 157, nullptr},
        {false, true, 274, "searchResult_chips_demo"},
        {false, false, 209, "searchResult_demo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.keyboard << c.chips);
        selectKeyboard(c.keyboard);
        // A keyword alone makes no chip row; it takes filters in the keys. Both variants open the
        // style tab, so the chips are the difference that matters to the height.
        show(c.chips ? filteredKeys() : keysOf(ContentType::style, "jazz"));
        const Units units = Units::of(shownPage);
        // The units are scaled to pixels for this page's size first, and the single extra pixel is
        // added after that, unscaled.
        EXPECT_EQ(shownPage->appBar()->height(), units.px(c.units) + 1);
        EXPECT_EQ(shownPage->chipRow()->isVisible(), c.chips);
        // The demo area and the keyboard button exclude each other: without a keyboard the first
        // is shown, with one the second.
        EXPECT_EQ(shown("compact.demoArea") != nullptr, !c.keyboard);
        EXPECT_EQ(shownPage->findChild<QWidget*>("compact.keyboardButton")->isVisible(),
                  c.keyboard);
        if (c.keyboard) {
            // Selected but not connected: the products picture, which opens nothing.
            tap(shownPage->findChild<QWidget*>("compact.keyboardButton"));
            EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty());
        }
        if (c.shot) screenshots(c.shot);
        rootStack()->pop();
    }
    // The page follows the selection at once.
    selectKeyboard(true);
    // Opened with a keyboard, then deselected while the page is up. These keys have no filters, so
    // the bar must go from 157 to the 209 units of the demo case without being opened again.
    show(keysOf(ContentType::voice));
    selectKeyboard(false);
    EXPECT_EQ(shownPage->appBar()->height(), Units::of(shownPage).px(209) + 1);

    scope->setLocale(l10n::Locale("de"));
    show(filteredKeys());
    EXPECT_EQ(shownPage->tabRow()->button(1)->label(), widgets::textsOf(shownPage).voice());
    screenshots("searchResult_chips_demo_de");
}

TEST_F(CompactSearchResultTest, ATabTapStopsThePreviewOnceAndASwipeNeitherStopsNorRebuilds) {
    loadAll();
    selectKeyboard(true);
    container.notifier(services::voiceSearchListProvider)->setUp();
    show(keysOf(ContentType::style));
    // Counts the moments playback leaves the playing state, not the notifications. Playing to
    // stopped adds one, while a further change between two states that are not playing adds none,
    // which is why the last state is remembered.
    int stops = 0;
    AudioState last = player()->state();
    const auto watch = container.listen(services::justAudioStateProvider, [&](const auto&) {
        if (last == AudioState::playing && player()->state() != AudioState::playing) ++stops;
        last = player()->state();
    });
    player()->play("S100", servedWav("S100", 4000));
    // An assertion, because the checks on stopping mean nothing if the preview never started. The
    // generous limit allows for loading the sound from the server.
    ASSERT_TRUE(
        engine::testing::waitUntil([&] { return player()->state() == AudioState::playing; }, 20s));

    swipePages(-shownPage->width() / 2);
    EXPECT_EQ(shownPage->currentTab(), 1);
    EXPECT_EQ(shownPage->tabRow()->current(), 1);
    // Not rebuilt: the sort control still stands for the tab it was built for.
    EXPECT_EQ(shownPage->sortPopup()->contentType(), ContentType::style);
    EXPECT_EQ(player()->state(), AudioState::playing);
    // An order picked now sorts the tab in view, and only it.
    const auto styles = listed<model::StyleMetaData>();
    tap(shownPage->sortPopup());
    // The control is tapped first because the order is picked from the overlay which that tap
    // opens.
    tap(shownPage->sortPopup()->overlay()->findChild<QWidget*>("sortPopup.za"));
    // The literal order matters: V1, V3, V2 is not the order of the ids, so a list sorted by id
    // would not pass.
    EXPECT_EQ(listed<model::VoiceMetaData>(), (std::vector<std::string>{"V1", "V3", "V2"}));
    EXPECT_EQ(listed<model::StyleMetaData>(), styles);

    tapTab(1);  // the tab shown: nothing
    EXPECT_EQ(player()->state(), AudioState::playing);
    // Unlike the swipe, a tap on another tab rebuilds, so the sort control now stands for
    // multipads. It also stops the preview, which may be reported later, hence the wait.
    tapTab(2);
    EXPECT_EQ(shownPage->currentTab(), 2);
    EXPECT_EQ(shownPage->sortPopup()->contentType(), ContentType::multipad);
    EXPECT_TRUE(engine::testing::waitUntil([&] { return stops == 1; }));
    tapTab(3);
    engine::testing::drainEvents();
    EXPECT_EQ(stops, 1);  // nothing played to stop
}

TEST_F(CompactSearchResultTest, BackClosesWithTrueAndThePageBeneathSearchesWithItsOwnKeys) {
    loadAll();
    settleVocabularies();
    selectKeyboard(false);
    SearchResultPage* beneath = show(filteredKeys());
    // A chip of the page beneath deselected: its search leaves UK out.
    tap(chip("areas.1"));
    waitForSearch();
    // Segment 1 holds the areas. With UK deselected, "Brazil" alone is left of the two.
    ASSERT_EQ(sent("style").mid(1, 1), QStringList{"Brazil"});

    // The search bar opens the advanced page with this page's keyword and tab, focused.
    tap(beneath->findChild<QWidget*>("compact.searchResult.searchBar"));
    auto* advanced = dynamic_cast<AdvancedSearchPage*>(rootStack()->top());
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->keywordField()->text(), "bossa");
    EXPECT_EQ(advanced->currentTab(), 0);
    EXPECT_TRUE(advanced->keywordField()->hasFocus());
    advanced->keywordField()->setText("piano");
    advanced->tapTab(1);
    tap(advanced->findChild<QWidget*>("compact.filterPanel.voice.search"));
    waitForSearch();
    auto* upper = dynamic_cast<SearchResultPage*>(rootStack()->top());
    ASSERT_TRUE(upper);
    // The search must have opened a second result page above the first. Without this check the
    // flag comparisons below could be reading one page twice.
    ASSERT_NE(upper, beneath);
    EXPECT_EQ(upper->keys().text, "piano");
    EXPECT_EQ(upper->currentTab(), 1);
    EXPECT_EQ(sent("style").mid(1).last(), "piano");
    // Each page keeps its own flags.
    EXPECT_EQ(upper->flags().countAdvancedButtons(), 0);
    EXPECT_EQ(beneath->flags().flags(ContentType::style, services::FilterGroup::areas),
              (std::vector<bool>{true, false}));

    // Counted before going back, since the upper page has already sent a style search. Only a rise
    // above this number shows that the page beneath has searched, and that sent() no longer
    // returns the "piano" request.
    const auto before = searchRequests("style");
    tap(upper->findChild<QWidget*>("compact.searchResult.back"));
    EXPECT_EQ(rootStack()->top(), beneath);
    waitForSearch();
    ASSERT_TRUE(engine::testing::waitUntil([&] { return searchRequests("style") > before; }));
    waitForSearch();
    // The UK deselected earlier is still left out and the keyword is "bossa" again: the page
    // beneath searches with its own flags and text. The beat 3/4 travels as 3-4, so its slash
    // cannot split the path.
    EXPECT_EQ(sent("style").mid(1),
              QStringList({"Brazil", "*", "*", "*", "*", "90-120", "3-4", "bossa"}));
    EXPECT_EQ(sent("voice").mid(1), QStringList({"*", "Pad", "*", "*", "*", "*", "*", "bossa"}));

    // Back on the page beneath: closes with true, the preview stopped.
    tap(beneath->findChild<QWidget*>("compact.searchResult.back"));
    // The task belongs to the first result page, so it finishes when that page closes, not when
    // the upper one did.
    ASSERT_TRUE(resultTask->isDone());
    EXPECT_TRUE(resultTask->result());
}

TEST_F(CompactSearchResultTest, ACancelledRefinementOpensNothing) {
    loadAll();
    SearchResultPage* beneath = show(keysOf(ContentType::song, "walk"));
    tap(beneath->findChild<QWidget*>("compact.searchResult.searchBar"));
    auto* advanced = dynamic_cast<AdvancedSearchPage*>(rootStack()->top());
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->currentTab(), 3);
    tap(advanced->findChild<QWidget*>("compact.advancedSearch.cancel"));
    EXPECT_EQ(rootStack()->top(), beneath);
    // Zero requests in total: neither opening the result page with its keys nor cancelling the
    // advanced page starts a search.
    EXPECT_EQ(searchRequests("song"), 0u);
}

TEST_F(CompactSearchResultTest, APageGoneWhileTheAdvancedPageIsOpenDropsItsKeys) {
    loadAll();
    settleVocabularies();
    showCompactRoot();
    // Opened from a page of the home tab: the result page is on that tab's stack.
    PageStack* tabStack = mobileScreen()->tabStack(0);
    // The result page lands on the tab's stack while the advanced page goes to the root stack, so
    // the first can be removed while the second stays open.
    resultTask = openSearchResult(tabStack->top(), container, keysOf(ContentType::voice, "pad"));
    engine::testing::drainEvents();
    auto* beneath = dynamic_cast<SearchResultPage*>(tabStack->top());
    ASSERT_TRUE(beneath);
    tap(beneath->findChild<QWidget*>("compact.searchResult.searchBar"));
    auto* advanced = dynamic_cast<AdvancedSearchPage*>(rootStack()->top());
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->currentTab(), 1);
    tabStack->popToFirst();
    // Deferred deletions are not carried out by ordinary event handling at this level, so they are
    // sent explicitly. From here on the result page is gone and its pointer must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tap(advanced->findChild<QWidget*>("compact.filterPanel.voice.search"));
    waitForSearch();
    // Both stacks are back to their first page: the advanced page has closed, and its search has
    // opened no result page on either of them.
    EXPECT_EQ(rootStack()->depth(), 1u);
    EXPECT_EQ(tabStack->depth(), 1u);
    EXPECT_TRUE(resultTask->isDone());
}

// ---- flags and chips

TEST_F(CompactSearchResultTest, KeysWithoutFiltersHaveNoChipRowAndSendAStarEverywhere) {
    loadAll();
    settleVocabularies();
    selectKeyboard(false);
    show(keysOf(ContentType::voice, "warm"));
    EXPECT_EQ(shownPage->flags().countAdvancedButtons(), 0);
    EXPECT_FALSE(shownPage->chipRow()->isVisible());
    searchAgain();
    for (const char* kind : {"style", "voice", "multipad", "song"}) {
        // The path segments are the models at 0, seven filters at 1 to 7 and the keyword at 8.
        // Without a keyboard, segment 0 names both demo models. value(8) gives an empty string if
        // the segment is absent, so the comparison fails instead of reading past the end.
        const auto segments = sent(kind);
        EXPECT_EQ(segments.mid(1, 7), kStars) << kind;
        EXPECT_EQ(segments.value(8), "warm") << kind;
        EXPECT_TRUE(segments[0].contains("Corvane2") && segments[0].contains("ZRD-QT52")) << kind;
    }
}

// What a search sends after the chips of the row were tapped.
TEST_F(CompactSearchResultTest, DeselectedChipsLeaveTheirFilterOut) {
    loadAll();
    settleVocabularies();
    selectKeyboard(true);
    struct Case {
        const char* name;
        std::vector<QString> taps;
        QStringList style;  // areas, categories, types, tags, subcategories, tempo, beats
    };
    // Deselecting both areas gives the same star as having no area filter, and a second tap on the
    // tempo restores its range. %7C is the encoded bar that joins several values in one segment.
    const Case cases[] = {
        {"none", {}, {"Brazil%7CUK", "*", "*", "*", "*", "90-120", "3-4"}},
        {"all areas", {"areas.0", "areas.1"}, {"*", "*", "*", "*", "*", "90-120", "3-4"}},
        {"tempo", {"tempo"}, {"Brazil%7CUK", "*", "*", "*", "*", "*", "3-4"}},
        {"tempo twice", {"tempo", "tempo"}, {"Brazil%7CUK", "*", "*", "*", "*", "90-120", "3-4"}},
        {"beat", {"beats.0"}, {"Brazil%7CUK", "*", "*", "*", "*", "90-120", "*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case, since taps change the page's flags and the next case must
        // start with all of them selected.
        show(filteredKeys());
        EXPECT_EQ(chipLabels(), QStringList({"Brazil", "UK", "90 - 120 BPM", "3/4"}));
        for (const QString& part : c.taps) {
            ASSERT_TRUE(chip(part)) << part.toStdString();
            // The chip is looked up again after the tap instead of being kept in a pointer, so the
            // comparison also holds if the tap rebuilds the row.
            const bool was = chip(part)->isSelected();
            tap(chip(part));
            EXPECT_NE(chip(part)->isSelected(), was);
            waitForSearch();
        }
        // With no tap nothing has started a search yet, so the "none" case runs one itself to have
        // a request to compare.
        if (c.taps.empty()) searchAgain();
        EXPECT_EQ(sent("style").mid(1, 7), c.style);
        // Another type's filter is untouched, and every tap searched all four.
        EXPECT_EQ(sent("voice").mid(2, 1), QStringList{"Pad"});
        EXPECT_EQ(sent("song").mid(1, 7), kStars);
        // Deselected chips stay, unselected.
        EXPECT_EQ(shownPage->chips().size(), 4u);
        rootStack()->pop();
    }
}

TEST_F(CompactSearchResultTest, AKeywordTheVocabularyLacksHasNoChipAndStillFilters) {
    loadAll();
    settleVocabularies();
    selectKeyboard(true);
    auto keys = keysOf(ContentType::style);
    // A category tile of the home page puts its category into every type's filter.
    keys.styleFilters = {.areas = {"Atlantis", "UK"}, .categories = {"Jazz"}, .beats = {"6/8"}};
    keys.voiceFilters = {.categories = {"Jazz"}};
    keys.songFilters = {.categories = {"Jazz"}};
    show(keys);
    // Flags are counted per keyword over all kinds: two areas, one category and one beat for
    // styles, plus the category of voices and that of songs. Just two of the six have a chip in
    // the style tab.
    EXPECT_EQ(shownPage->flags().countAdvancedButtons(), 6);
    EXPECT_EQ(chipLabels(), QStringList({"UK", "Jazz"}));
    searchAgain();
    // Atlantis and 6/8 have no chip to deselect, yet both are sent. A missing label must not drop
    // a filter the keys asked for.
    EXPECT_EQ(sent("style").mid(1, 7),
              QStringList({"Atlantis%7CUK", "Jazz", "*", "*", "*", "*", "6-8"}));
    EXPECT_EQ(sent("song").mid(1, 2), QStringList({"*", "Jazz"}));
    // The voice tab lacks Jazz, the song tab lists only areas.
    tapTab(1);
    EXPECT_TRUE(chipLabels().isEmpty());
    tapTab(3);
    EXPECT_TRUE(chipLabels().isEmpty());
    // The row remains although this tab has no chip to put in it, so an empty row is not the same
    // as a hidden one.
    EXPECT_TRUE(shownPage->chipRow()->isVisible());
    tapTab(0);
    screenshots("searchResult_chips_outside");
}

TEST_F(CompactSearchResultTest, AVocabularyThatArrivesLateFillsTheRowWithoutASearch) {
    // Must be set before loadAll(), so that the style tags are held back from the first request
    // and the page opens without them.
    server.script("/listtags/style", services::tools::PathBehaviour::heldUntilReleased());
    loadAll();
    selectKeyboard(true);
    show(filteredKeys());
    EXPECT_TRUE(chipLabels().isEmpty());
    // Taken before the release. The same count afterwards shows that filling the row changes the
    // labels and leaves the results alone.
    const auto before = searchRequests("style");
    server.release("/listtags/style");
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !chipLabels().isEmpty(); }));
    EXPECT_EQ(chipLabels(), QStringList({"Brazil", "UK", "90 - 120 BPM", "3/4"}));
    EXPECT_EQ(searchRequests("style"), before);
}

TEST_F(CompactSearchResultTest, TheFlagMapsAreMadeFromTheKeysAndGuardTheirEnds) {
    auto keys = filteredKeys();
    // Adds a sixth flag to the five of filteredKeys(), with the low end above the high end on
    // purpose.
    keys.multipadFilters.tempoOn = true;
    keys.multipadFilters.tempoLow = 100;
    keys.multipadFilters.tempoHigh = 80;
    ResultFilterFlags flags(keys);
    EXPECT_EQ(flags.countAdvancedButtons(), 6);
    EXPECT_EQ(flags.flags(ContentType::style, services::FilterGroup::areas),
              (std::vector<bool>{true, true}));
    EXPECT_TRUE(flags.flags(ContentType::song, services::FilterGroup::areas).empty());
    EXPECT_TRUE(flags.tempoFlag(ContentType::style));
    EXPECT_FALSE(flags.tempoFlag(ContentType::voice));
    // Two areas have the indices 0 and 1, so 2 is just past the end and -1 before the start. Both
    // calls are ignored, and the filters below still hold both areas.
    flags.toggle(ContentType::style, services::FilterGroup::areas, 2);
    flags.toggle(ContentType::style, services::FilterGroup::areas, -1);
    EXPECT_EQ(flags.searchFilters(ContentType::style).areas,
              (std::vector<std::string>{"Brazil", "UK"}));
    // A range the wrong way round is sent as it stands.
    EXPECT_EQ(flags.searchFilters(ContentType::multipad).tempo, "100-80");
    EXPECT_EQ(flags.allKindsFilters().voice.categories, std::vector<std::string>{"Pad"});
    // Packs are not among the searchable kinds. The flags and the page's constructor reject them
    // with an exception instead of falling back to another kind.
    EXPECT_THROW(flags.tempoFlag(ContentType::pack), std::invalid_argument);
    EXPECT_THROW(flags.searchFilters(ContentType::pack), std::invalid_argument);
    EXPECT_THROW(SearchResultPage(container, keysOf(ContentType::pack)), std::invalid_argument);
}

}  // namespace
}  // namespace app::compact
