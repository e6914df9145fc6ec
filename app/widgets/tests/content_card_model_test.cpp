// The information cards' logic without a window: sizes, table rows, the install button's look,
// the toggles and their events, the install-now road and the preview row's clicks. The catalogue
// comes from the local content server; the player stands on a back end the test moves.

#include "app/widgets/content_card_model.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/services/testing/content_server_test.h"
#include "app/widgets/tests/card_test.h"

namespace app::widgets {
namespace {

using services::AudioState;
using services::ItemType;

// --- sizes -----------------------------------------------------------------------------------

struct SizeCase {
    // The size exactly as the catalogue delivers it, a text of bytes that may be empty, padded,
    // negative or no number at all.
    std::string bytes;
    QString content;
    QString pack;
};

TEST(ContentCardSizes, ThousandthsRoundedUpThenHundredthsHalfAwayFromZero) {
    const SizeCase cases[] = {
        {"0", "0.01", "0.000"},
        {"not a number", "0.01", "0.000"},
        {"", "0.01", "0.000"},
        {"-4096", "0.01", "-0.004"},
        {"1572864", "1.50", "1.500"},
        {"1049000", "1.00", "1.000"},    // 1000.404 thousandths go up to 1001
        {"1179648", "1.13", "1.125"},    // exactly 1.125: the tie goes up
        {"123456", "0.12", "0.118"},
        {"123456789", "117.74", "117.738"},
        {" 2048 ", "0.01", "0.002"},
    };
    for (const auto& c : cases) {
        // The raw text is added to the message because the cases share one loop; without it a
        // failure would not tell which input it came from.
        EXPECT_EQ(contentFileSize(c.bytes), c.content) << c.bytes;
        EXPECT_EQ(packFileSize(c.bytes), c.pack) << c.bytes;
    }
}

// --- the card's model ------------------------------------------------------------------------

class ContentCardModelTest : public testing::CardTestOn<services::testing::ContentServerTest> {
protected:
    // Loads the catalogue as the server first holds it. A test that changes a record afterwards
    // has to call setCatalogue and then loadCatalogue again, or its cards still show the first
    // version.
    void SetUp() override { loadCatalogue(); }

    // Each call builds a new model on the same container and player, so what one model starts is
    // still going on for the next. The road is empty unless a test wants to watch installNow.
    ContentCardModel card(ItemType type, const std::string& id, InstallNowRoad road = {}) {
        return ContentCardModel(container, type, id, std::move(road), player);
    }

    // The rows as "label: value | value", separators as "--".
    static std::vector<std::string> shown(const std::vector<InfoRow>& rows) {
        // An empty list of values and a list holding one empty text both print as "label: ", so a
        // test that must tell them apart counts the values of the row itself.
        std::vector<std::string> lines;
        for (const auto& row : rows) {
            // A separator is finished here, before its label and values would be read.
            if (row.kind == InfoRow::Kind::separator) {
                lines.push_back("--");
                continue;
            }
            QStringList values;
            for (const auto& value : row.values) values << value;
            // The label is printed as its key name, not as the translated caption, so the expected
            // rows do not depend on a language.
            lines.push_back(std::string(l10n::keyName(row.label)) + ": " + values.join(" | ").toStdString());
        }
        return lines;
    }
};

// One kind of item with the complete table expected for it, separators included. The name doubles
// as the last part of the test's name.
struct RowsCase {
    const char* name;
    ItemType type;
    std::string id;
    // True stands for no selected keyboard, which adds the model row below the file size.
    bool demo;
    std::vector<std::string> rows;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RowsCase. It keeps failure messages to the case's name.
void PrintTo(const RowsCase& c, std::ostream* os) {
    *os << c.name;
}

// The shared fixture already derives from a test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second testing::Test base.
class ContentCardRowsTest : public ContentCardModelTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(ContentCardRowsTest, TheTableShowsTheKindsRowsInOrder) {
    const auto& param = GetParam();
    // The selection is made before the card is asked for its rows, since they depend on it.
    selectKeyboard(!param.demo);
    // Whole vectors are compared, so an additional, missing or moved row fails just like a wrong
    // value.
    EXPECT_EQ(shown(card(param.type, param.id).rows()), param.rows);
}

// The generated names come from the name field, so they must be unique and made of letters and
// digits. The voice and song tables end in a separator with nothing below it, whereas style and
// multi pad go on with their sections or pads.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ContentCardRowsTest,
    ::testing::Values(
        RowsCase{"Style",
                 ItemType::style,
                 "S100",
                 false,
                 {"fileSize: 0.12 MB", "--", "area: Brazil", "category: Latin", "tags: chill | bossa",
                  "tempo: 120 BPM", "beats: 4/4", "--", "intro: \u2160 | \u2161 | \u2162", "main: A | B | C | D",
                  "ending: \u2160 | \u2161 | \u2162"}},
        RowsCase{"VoiceInDemoMode",
                 ItemType::voice,
                 "V1",
                 true,
                 {"fileSize: 0.01 MB", "model: ZRD-QT52", "--", "area: Japan", "type: S.Art", "category: Pad",
                  "subCategory: Synth", "--"}},
        RowsCase{"MultiPad",
                 ItemType::multipad,
                 "M7",
                 false,
                 {"fileSize: 0.01 MB", "--", "area: USA", "category: Funk", "type: Loop", "tempo: 96 BPM",
                  "beats: 4/4", "--", "pad: 1 | 2 | 3 | 4"}},
        RowsCase{"SongInDemoMode",
                 ItemType::song,
                 "G1",
                 true,
                 {"fileSize: 0.01 MB", "model: ZRD-QT52", "--", "area: France", "--"}}),
    [](const auto& info) { return info.param.name; });

// Text fields differ in how they treat emptiness: an empty country stays as one empty value, empty
// tags give no value, and "Latin||Pop" keeps the gap as a value of its own, making three.
TEST_F(ContentCardModelTest, EmptyListsKeepOrDropTheirEmptyPiecesAndAMissingTempoLeavesItsRowEmpty) {
    // Starts from the fixture's own records and alters single fields, so the rest of the item
    // stays a complete, valid style.
    std::ifstream in(crateloom::tools::defaultContentFixtures() + "/catalogue/style.json");
    auto styles = nlohmann::json::parse(in);
    styles[0]["tags"] = "";
    styles[0]["country"] = "";
    styles[0]["style_category"] = "Latin||Pop";
    // A null tempo must not be printed as a number, and the unit goes with it: the row reads
    // "tempo: " without BPM.
    styles[0]["tempo"] = nullptr;
    styles[0]["filesize"] = "1179648";
    // SetUp has loaded the unchanged records already, so the changed ones count only after this
    // second load.
    server.setCatalogue("style", styles);
    loadCatalogue();
    selectKeyboard(true);
    const auto rows = shown(card(ItemType::style, "S100").rows());
    // Stops the test here if rows are missing, because the checks below index into the vector
    // without a bounds check.
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[0], "fileSize: 1.13 MB");
    EXPECT_EQ(rows[2], "area: ");  // one empty box
    EXPECT_EQ(rows[3], "category: Latin |  | Pop");
    EXPECT_EQ(rows[4], "tags: ");  // no box
    EXPECT_EQ(rows[5], "tempo: ");
    // Held by value, so the row stays valid after the temporary card it came from is gone. The
    // printed lines for area and tags look alike; only the number of values, one against none,
    // separates them.
    const auto area = card(ItemType::style, "S100").rows()[2];
    EXPECT_EQ(area.values.size(), 1u);
    EXPECT_EQ(card(ItemType::style, "S100").rows()[4].values.size(), 0u);
}

// S999 is an id the catalogue does not hold. The second check shows that the missing entry comes
// from the id and not from a catalogue that failed to load.
TEST_F(ContentCardModelTest, AnItemNotInTheCatalogueHasNoEntry) {
    EXPECT_FALSE(card(ItemType::style, "S999").entry());
    EXPECT_TRUE(card(ItemType::style, "S100").entry());
}

// The label column is measured from one caption per kind. Voice needs the longer SUBCATEGORY
// because it has that row, and song, whose table has no category, makes do with FILE SIZE.
TEST(ContentCardKinds, LabelColumnsAndPreviewsByKind) {
    EXPECT_STREQ(cardKind(ItemType::style).labelWidthText, "CATEGORY :");
    EXPECT_STREQ(cardKind(ItemType::voice).labelWidthText, "SUBCATEGORY :");
    EXPECT_STREQ(cardKind(ItemType::multipad).labelWidthText, "CATEGORY :");
    EXPECT_STREQ(cardKind(ItemType::song).labelWidthText, "FILE SIZE :");
}

TEST_F(ContentCardModelTest, PreviewButtonsByKind) {
    // Reduces the slots to label and address, so one comparison checks their number, order and
    // content.
    const auto labels = [&](ItemType type, const std::string& id) {
        std::vector<std::pair<QString, std::string>> shown;
        for (const auto& slot : card(type, id).previews()) shown.emplace_back(slot.label, slot.url);
        return shown;
    };
    using Shown = std::vector<std::pair<QString, std::string>>;
    // The parentheses around the expected list keep the preprocessor from taking the commas inside
    // its braces for further macro arguments.
    EXPECT_EQ(labels(ItemType::style, "S100"), (Shown{{"A", "https://content.test/S100_a.mp3"},
                                                       {"B", "https://content.test/S100_b.mp3"},
                                                       {"C", "https://content.test/S100_c.mp3"},
                                                       {"D", "https://content.test/S100_d.mp3"}}));
    // Pads are labelled with digits, yet their files carry letters: button 1 plays M7_a.mp3.
    const auto pads = labels(ItemType::multipad, "M7");
    ASSERT_EQ(pads.size(), 4u);
    EXPECT_EQ(pads[0], (std::pair<QString, std::string>{"1", "https://content.test/M7_a.mp3"}));
    EXPECT_EQ(pads[3].first, "4");
    // Voice and song have a single button without a caption, and their address has no letter
    // suffix.
    EXPECT_EQ(labels(ItemType::voice, "V1"), (Shown{{"", "https://content.test/V1.mp3"}}));
    EXPECT_EQ(labels(ItemType::song, "G1"), (Shown{{"", "https://content.test/G1.mp3"}}));
}

// --- install button --------------------------------------------------------------------------

struct LookCase {
    const char* name;
    bool connected;
    bool installed;
    bool selected;
    InstallLook look;
};

// The connection is decisive first: without a keyboard the button offers to connect even when the
// item is marked installed. Only then does the mark choose between remove and install. The
// selection changes demoMode but not the look, as the last case shows.
TEST_F(ContentCardModelTest, TheInstallButtonFollowsTheConnectedKeyboardAndTheInstalledMark) {
    const LookCase cases[] = {
        {"no keyboard", false, false, true, InstallLook::connectKeyboard},
        {"no keyboard, installed", false, true, true, InstallLook::connectKeyboard},
        {"no keyboard in demo mode", false, false, false, InstallLook::connectKeyboard},
        {"installed", true, true, true, InstallLook::remove},
        {"not installed", true, false, true, InstallLook::install},
        {"connected in demo mode", true, false, false, InstallLook::install},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // State set in one round is still there in the next, so each round sets connection,
        // selection and mark afresh, passing an empty list to clear the mark.
        connectKeyboard(c.connected);
        selectKeyboard(c.selected);
        // The mark goes by the item's name and not its id: "Bossa Breeze" is what S100 is called.
        markInstalled(ItemType::style, c.installed ? std::vector<std::string>{"Bossa Breeze"}
                                                   : std::vector<std::string>{});
        const auto model = card(ItemType::style, "S100");
        EXPECT_EQ(model.installLook(), c.look);
        EXPECT_EQ(model.demoMode(), !c.selected);
    }
}

// --- toggles and the install-now road --------------------------------------------------------

TEST_F(ContentCardModelTest, AddingAFavouriteSendsOneEventRemovingAndQueueingSendNone) {
    // Both toggles need checking in both directions, because only one of the four clicks, adding
    // the favourite, may send something.
    selectKeyboard(true);
    auto model = card(ItemType::voice, "V1");
    model.toggleFavorite();
    EXPECT_TRUE(entry(ItemType::voice, "V1")->isFavorite);
    model.toggleFavorite();
    EXPECT_FALSE(entry(ItemType::voice, "V1")->isFavorite);
    model.toggleQueue();
    EXPECT_TRUE(entry(ItemType::voice, "V1")->inInstallQueue);
    model.toggleQueue();
    EXPECT_FALSE(entry(ItemType::voice, "V1")->inInstallQueue);

    const auto sent = events("setFavDetail");
    // Must hold before sent[0] is read; on an empty list that access would be undefined.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("parameters"), nlohmann::json({{"contentsName", "Warm Pad"}}));
    // Counts events of all names, so an event sent under another name by the removal or by the
    // queue would show up here.
    EXPECT_EQ(recordedEvents().size(), 1u);
}

// A style sends its event before the road runs, a multi pad after it. The road takes the count of
// events at the moment it is entered, which makes the order visible.
TEST_F(ContentCardModelTest, InstallNowRunsTheRoadWithTheRecordAndTheEventInTheKindsOrder) {
    for (const auto& [type, id, name, eventFirst] :
         {std::tuple{ItemType::style, "S100", "Bossa Breeze", true},
          std::tuple{ItemType::multipad, "M7", "Funk Hits", false}}) {
        SCOPED_TRACE(id);
        std::vector<std::string> order;
        std::optional<model::ContentsMetaData> given;
        // The record arrives by value and is moved out for the checks that follow. The lambda
        // captures locals by reference, so it must have run by the time the round ends.
        auto road = [&](QWidget*, services::ProviderContainer& ref, model::ContentsMetaData record) -> services::Task<> {
            EXPECT_EQ(&ref, &container);
            order.push_back("road");
            order.push_back("events " + std::to_string(events("runInstallNowDetail").size()));
            given = std::move(record);
            co_return;
        };
        // The events add up over the rounds. For the style this is 0 and the road sees 1; for the
        // multi pad it is 1, the road still sees 1, and the total becomes 2 afterwards.
        const std::size_t before = events("runInstallNowDetail").size();
        card(type, id, road).installNow(nullptr);
        // Checked directly after the call: the road has been entered before installNow returns. It
        // also guards the dereference in the next statement.
        ASSERT_TRUE(given);
        // The record is a variant with one type per kind, and visit reads the id whichever of them
        // it holds.
        const std::string productId = std::visit([](const auto& r) { return r.productid; }, *given);
        EXPECT_EQ(productId, id);
        EXPECT_EQ(order[1], "events " + std::to_string(before + (eventFirst ? 1 : 0)));
        const auto sent = events("runInstallNowDetail");
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().at("parameters"), nlohmann::json({{"contentsName", name}}));
    }
}

// --- preview row -----------------------------------------------------------------------------

// Where the player stands before the click on the style card's button A.
enum class Before { playingA, playingB, loading, readyAfterPause, ended, otherItem, fresh };

// A starting position and everything one click on A has to bring about from there.
struct ClickCase {
    const char* name;
    Before before;
    // Empty means the click must not reach the back end at all.
    std::vector<std::string> calls;  // the back end's calls of the click
    // No value means that no button stays selected, which is the result of stopping.
    std::optional<PreviewButton> selected;
    std::size_t history;             // entries the click adds
};
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class PreviewClickTest : public ContentCardModelTest, public ::testing::WithParamInterface<ClickCase> {
protected:
    // Reaches each position through real clicks and back end reports, not by setting state, so
    // row, player and history agree as they would in use.
    void bring(ContentCardModel& style, Before before) {
        switch (before) {
            case Before::playingA:
                style.clickPreview(PreviewButton::A);
                // Until the back end reports sound the player is still loading; leaving this out
                // would turn the case into Before::loading.
                stage->sounding();
                break;
            case Before::playingB:
                style.clickPreview(PreviewButton::B);
                stage->sounding();
                break;
            case Before::loading:
                style.clickPreview(PreviewButton::A);
                break;
            case Before::readyAfterPause:
                style.clickPreview(PreviewButton::A);
                stage->sounding();
                // The second click on a sounding button stops it, which leaves a loaded preview
                // that is not playing.
                style.clickPreview(PreviewButton::A);
                break;
            case Before::ended:
                style.clickPreview(PreviewButton::A);
                stage->sounding();
                stage->ended();
                break;
            case Before::otherItem: {
                // The other card's model ends with this block while its preview goes on in the
                // shared player, so the style's row meets a player busy with an item that is not
                // its own.
                auto other = card(ItemType::style, "S101");
                other.clickPreview(PreviewButton::A);
                stage->sounding();
                break;
            }
            case Before::fresh:
                break;
        }
        // Hands the row the state the player has reached, so the click under test starts from a
        // row in step with the player.
        style.previewRow().follow(player->state());
    }
};

TEST_P(PreviewClickTest, AClickOnAFollowsThePlayersState) {
    const auto& param = GetParam();
    auto style = card(ItemType::style, "S100");
    bring(style, param.before);
    // Taken after bring(), whose own clicks may have written entries; only the difference belongs
    // to the click under test.
    const std::size_t history = historyCount(ItemType::style);
    // Drops the calls made by bring() for the same reason.
    stage->calls.clear();

    style.clickPreview(PreviewButton::A);
    EXPECT_EQ(stage->calls, param.calls);
    EXPECT_EQ(style.previewRow().selected(), param.selected);
    EXPECT_EQ(historyCount(ItemType::style) - history, param.history);
    // Address and item are checked only where the click started a preview. The test for empty
    // comes first because back() on an empty vector is undefined.
    if (!param.calls.empty() && param.calls.back() == "play") {
        EXPECT_EQ(player->playUrl(), "https://content.test/S100_a.mp3");
        EXPECT_TRUE(player->isPlayContents("S100"));
    }
}

// History records starts, not buttons: going from B to A within a sounding item adds nothing,
// while starting after a stop or after the end adds one entry, even for the same button.
INSTANTIATE_TEST_SUITE_P(
    Style, PreviewClickTest,
    ::testing::Values(ClickCase{"PlayingAStops", Before::playingA, {"stop"}, std::nullopt, 0},
                      ClickCase{"PlayingBSwitchesWithoutHistory", Before::playingB, {"play"}, PreviewButton::A, 0},
                      ClickCase{"LoadingDoesNothing", Before::loading, {}, PreviewButton::A, 0},
                      ClickCase{"ReadyAfterAPauseStartsAgain", Before::readyAfterPause, {"play"}, PreviewButton::A, 1},
                      ClickCase{"EndedStartsAgain", Before::ended, {"play"}, PreviewButton::A, 1},
                      ClickCase{"AnotherItemIsTakenOver", Before::otherItem, {"play"}, PreviewButton::A, 1},
                      ClickCase{"FirstClick", Before::fresh, {"play"}, PreviewButton::A, 1}),
    [](const auto& info) { return info.param.name; });

// Selection comes with the click, the ring only with the sound, and both concern a single button,
// here C and not A.
TEST_F(ContentCardModelTest, TheRowForgetsItsButtonWhenThePlayerIsPaused) {
    auto style = card(ItemType::style, "S100");
    style.clickPreview(PreviewButton::C);
    EXPECT_FALSE(style.previewRow().showsRing(PreviewButton::C));  // loading: the pause glyph only
    stage->sounding();
    EXPECT_TRUE(style.previewRow().showsRing(PreviewButton::C));
    EXPECT_FALSE(style.previewRow().showsRing(PreviewButton::A));
    stage->ended();
    // The preview ended without a click, so the row learns of it by following the player and then
    // gives up its selection.
    style.previewRow().follow(player->state());
    EXPECT_EQ(style.previewRow().selected(), std::nullopt);
}

// One card goes through start, a click while loading, stop and a second start. The count reads 1
// after the first two clicks, since loading ignores the second, and 2 after the restart.
TEST_F(ContentCardModelTest, TheOneButtonCardsStopWhilePlayingAndWriteTheirOwnHistory) {
    for (const auto& [type, id] : {std::pair{ItemType::voice, "V1"}, std::pair{ItemType::song, "G1"}}) {
        SCOPED_TRACE(id);
        auto one = card(type, id);
        one.clickPreview(PreviewButton::A);
        one.clickPreview(PreviewButton::A);  // still loading
        // The entry is there before any sound is reported, so it is written on the click and not
        // when playing begins. Each kind has its own list, which is why the song's round also
        // starts from nothing.
        EXPECT_EQ(historyCount(type), 1u);
        stage->sounding();
        one.clickPreview(PreviewButton::A);
        EXPECT_EQ(player->state(), AudioState::paused);
        EXPECT_EQ(one.previewRow().selected(), std::nullopt);
        one.clickPreview(PreviewButton::A);
        EXPECT_EQ(historyCount(type), 2u);
        EXPECT_EQ(one.previewRow().selected(), PreviewButton::A);
        // Lets the voice's preview finish, so the song's round does not begin with a player that
        // is still loading.
        stage->ended();
    }
    EXPECT_EQ(historyCount(ItemType::style), 0u);
}

// Nothing plays, so nothing is written to the history.
TEST_F(ContentCardModelTest, AnEmptyPreviewAddressStillSelectsAndWritesNoHistory) {
    std::ifstream in(crateloom::tools::defaultContentFixtures() + "/catalogue/voice.json");
    auto voices = nlohmann::json::parse(in);
    // An empty address is a valid record: the card still takes the click, and only the playing
    // drops out.
    voices[0]["preview_downloadfile"] = "";
    server.setCatalogue("voice", voices);
    loadCatalogue();
    auto voice = card(ItemType::voice, "V1");
    voice.clickPreview(PreviewButton::A);
    EXPECT_TRUE(stage->calls.empty());
    // The player takes over the item although the back end was never called.
    EXPECT_TRUE(player->isPlayContents("V1"));
    EXPECT_EQ(voice.previewRow().selected(), PreviewButton::A);
    // Runs what is still queued before counting, so that an entry written late would be caught
    // too.
    engine::testing::drainEvents();
    EXPECT_EQ(historyCount(ItemType::voice), 0u);
}

TEST_F(ContentCardModelTest, APackRowWritesNoHistory) {
    // Builds the row directly, without a card model, and passes address and id with each click.
    PreviewRow pack(player, {}, false);
    pack.click(PreviewButton::A, "https://content.test/P1.mp3", "P1");
    stage->sounding();
    EXPECT_TRUE(pack.showsRing(PreviewButton::A));
    pack.click(PreviewButton::A, "https://content.test/P1.mp3", "P1");
    EXPECT_EQ(stage->calls, (std::vector<std::string>{"play", "stop"}));
    EXPECT_EQ(pack.selected(), std::nullopt);
    // Goes through the kinds one by one, because a pack has no list of its own and a stray entry
    // could land in any of them.
    for (const auto type : services::kItemTypes) EXPECT_EQ(historyCount(type), 0u);
}

}  // namespace
}  // namespace app::widgets
