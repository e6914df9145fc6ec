// The information cards as widgets on the offscreen platform, found by object name and clicked
// with QTest on the event loop: the preview buttons and their ring, the favourite toggle,
// INSTALL NOW, the connect button, demo mode and the pack card; screenshots in both colour modes
// and in German. The catalogue and the packs come from the local content server.

#include "app/widgets/content_card.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>
#include <fstream>

#include "app/l10n/l10n_scope.h"
#include "app/widgets/preview_ring.h"
#include "app/services/testing/content_server_test.h"
#include "app/widgets/tests/card_test.h"

namespace app::widgets {
namespace {

using services::ItemType;

using testing::kModes;

// Adds the handling of widgets to the shared fixture: building a card, placing it in a window,
// finding its parts by object name and clicking them.
class ContentCardTest : public testing::CardTestOn<services::testing::ContentServerTest> {
protected:
    void SetUp() override { loadCatalogue(); }

    // Returns a card without a parent. The caller must either put it in a page, which then owns
    // it, or hold it in a unique_ptr.
    ContentCard* card(ItemType type, const std::string& id, CardOptions options = {}) {
        // Overrides whatever player the options carry, so sound goes through the back end the test
        // steers.
        options.player = player;
        return new ContentCard(container, type, id, std::move(options));
    }
    // A missing child is reported with EXPECT, because ASSERT returns without a value and cannot
    // be used in a function that has one. The result may therefore be null. Calling this without
    // using the result is a check in itself.
    template <class W = QWidget>
    static W* child(QWidget* parent, const QString& name) {
        auto* found = parent->findChild<W*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Sends a real mouse click and then runs the event loop, so a card that rebuilds itself has
    // done so on return. Fetch children by name again after a click that rebuilds the card, as
    // pointers taken earlier may be dangling.
    static void click(QWidget* parent, const QString& name) {
        if (auto* button = child<QAbstractButton>(parent, name)) QTest::mouseClick(button, Qt::LeftButton);
        engine::testing::drainEvents();
    }
    // A page of the size with the card filling it.
    static std::unique_ptr<QWidget> page(QWidget* card, QSize size) {
        auto shown = window(nullptr, size);
        static_cast<QBoxLayout*>(shown->layout())->insertWidget(0, card, 1);
        engine::testing::drainEvents();
        return shown;
    }
    // A page of the size with a German scope, the card built inside it.
    static std::unique_ptr<QWidget> germanPage(const std::function<QWidget*()>& make, QSize size) {
        auto page = window(nullptr, size);
        new l10n::L10nScope(page.get(), l10n::Locale("de"));  // the page owns it
        static_cast<QBoxLayout*>(page->layout())->insertWidget(0, make(), 1);
        engine::testing::drainEvents();
        return page;
    }
};

// Needs both a selected and a connected keyboard: the first brings the queue and favourite
// buttons, the second the INSTALL NOW look.
TEST_F(ContentCardTest, TheStyleCardShowsItsTableActionsAndPacks) {
    selectKeyboard(true);
    connectKeyboard(true);
    for (const auto mode : kModes) {
        setMode(mode);
        int picked = 0;
        CardOptions options;
        options.showPackInfo = true;
        // Counts into a variable of the current round, so each colour mode expects exactly one
        // pick.
        options.onPackSelected = [&](const model::PackDetailMetaData&, const std::vector<model::PackItem>&) { ++picked; };
        ContentCard* style = card(ItemType::style, "S100", options);
        auto shown = page(style, QSize(440, 1500));
        // The packs arrive from the server some time after the card is shown, so the first entry
        // is awaited before anything is looked up in the section.
        ASSERT_TRUE(engine::testing::waitUntil([&] { return style->findChild<QWidget*>("packInfoView.entry0"); }));
        engine::testing::drainEvents();
        for (const char* row : {"fileSize", "area", "category", "tags", "tempo", "beats", "intro", "main", "ending"}) {
            // The lookup reports a row that is missing; nothing else about it is needed here.
            child(style, QStringLiteral("contentCard.row.") + row);
        }
        EXPECT_FALSE(style->findChild<QWidget*>("contentCard.row.model"));
        // One separator stands below the file size and one below the beats, the same two as in the
        // model's style table.
        EXPECT_EQ(style->findChildren<QWidget*>("contentCard.separator").size(), 2);
        EXPECT_EQ(child(style, "contentCard.install")->accessibleName(), "INSTALL NOW");
        EXPECT_EQ(child(style, "contentCard.install")->height(), 58);
        EXPECT_EQ(child(style, "contentCard.queue")->accessibleName(), "ADD TO INSTALL QUEUE");
        EXPECT_EQ(child(style, "contentCard.favorite")->height(), 50);
        for (const char* face : {"card.preview.A", "card.preview.B", "card.preview.C", "card.preview.D"}) {
            EXPECT_EQ(child(style, face)->size(), QSize(64, 64));
        }
        // Every label stands in one column as wide as the English "CATEGORY :".
        const auto labels = style->findChildren<QWidget*>("contentCard.label");
        // One label for each of the nine rows listed above. The check also keeps labels.front()
        // from being called on an empty list.
        ASSERT_EQ(labels.size(), 9);
        for (auto* label : labels) EXPECT_EQ(label->width(), labels.front()->width());
        screenshot(shown.get(), "style_card", mode);

        click(style, "packInfoView.entry0");
        EXPECT_EQ(picked, 1);
        // Picking a pack stops the player even though no preview was started in this round.
        EXPECT_EQ(stage->calls.back(), "stop");
    }
    // Without a pack callback (the recommendation page) a pick only sends its event and stops.
    CardOptions withoutCallback;
    // showPackInfo stays on while onPackSelected is left empty, so the click must cope with a
    // missing callback.
    withoutCallback.showPackInfo = true;
    ContentCard* style = card(ItemType::style, "S100", withoutCallback);
    auto shown = page(style, QSize(440, 1500));
    ASSERT_TRUE(engine::testing::waitUntil([&] { return style->findChild<QWidget*>("packInfoView.entry0"); }));
    // The count is taken first and compared as a difference, so events from the rounds above do
    // not matter.
    const auto before = events("showPack_noParam").size();
    click(style, "packInfoView.entry0");
    EXPECT_EQ(events("showPack_noParam").size(), before + 1);
    EXPECT_EQ(stage->calls.back(), "stop");
}

TEST_F(ContentCardTest, AnItemInNoPackShowsNoPackSection) {
    CardOptions options;
    options.showPackInfo = true;
    // G1 belongs to no pack, so the section that was asked for in the options has to disappear
    // again.
    ContentCard* song = card(ItemType::song, "G1", options);
    auto shown = page(song, QSize(440, 1200));
    // The section goes once the lookup has answered with no pack.
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return !song->isEmpty() && !song->findChild<QWidget*>("packInfoView"); }));
    // Other headlines use the same object name, so the PACK section is recognised by its text.
    for (auto* title : song->findChildren<PaletteText*>("headline.title")) EXPECT_NE(title->text(), "PACK");
    screenshot(shown.get(), "song_card_in_no_pack", Brightness::dark);
}

TEST_F(ContentCardTest, InGermanTheLabelsKeepTheEnglishColumnWidth) {
    selectKeyboard(true);
    connectKeyboard(true);
    // Measures a real English card instead of naming a number, so the test holds for whatever font
    // is in use. The card gets no page and is therefore held by a unique_ptr; it must be shown and
    // the events run, since the width is settled by the layout.
    const int englishWidth = [&] {
        std::unique_ptr<ContentCard> english(card(ItemType::voice, "V1"));
        english->resize(440, 1000);
        english->show();
        engine::testing::drainEvents();
        return english->findChild<QWidget*>("contentCard.label")->width();
    }();
    for (const auto mode : kModes) {
        setMode(mode);
        ContentCard* voice = nullptr;
        // The assignment inside the lambda keeps a typed pointer to the card, while the page
        // receives it as a plain widget.
        auto page = germanPage([&] { return voice = card(ItemType::voice, "V1"); }, QSize(440, 900));
        EXPECT_EQ(child(voice, "contentCard.install")->accessibleName(), "JETZT INSTALLIEREN");
        for (auto* label : voice->findChildren<QWidget*>("contentCard.label")) {
            EXPECT_EQ(label->width(), englishWidth);
            // A label too long for the column ("DATEIGRÖSSE :") is made smaller, never broken
            // inside a word nor before its colon.
            auto* paragraph = static_cast<ParagraphText*>(label);
            // Joining the lines with spaces gives back the text only if lines were broken at
            // spaces. A break inside a word would add a space, as in "DATEI GRÖSSE :", and fail.
            EXPECT_EQ(paragraph->shownLines().join(' '), paragraph->text());
            for (const QString& line : paragraph->shownLines()) {
                // Measures with the font actually drawn, which may be smaller than the one the
                // label asked for.
                EXPECT_LE(QFontMetricsF(paragraph->shownFont()).horizontalAdvance(line), label->width());
            }
        }
        EXPECT_EQ(drawnWhole(child(voice, "contentCard.queue"), l10n::L10nDe().addInstallQueue()), true);
        screenshot(page.get(), "voice_card_de", mode);
    }
}

// Follows one item through start, switch, stop, restart and end. The history grows by one for the
// start and one for the restart, two per round; the switch from A to B adds nothing.
TEST_F(ContentCardTest, PreviewButtonsPlaySwitchPauseAndShowTheRing) {
    selectKeyboard(true);
    for (const auto mode : kModes) {
        setMode(mode);
        ContentCard* style = card(ItemType::style, "S100");
        auto shown = page(style, QSize(440, 300));
        // Entries from the previous colour mode remain, so the round counts from here.
        const auto history = historyCount(ItemType::style);
        // These pointers are used across several clicks: playing changes the faces in place and
        // does not rebuild the card.
        auto* a = child<PreviewFace>(style, "card.preview.A");
        auto* b = child<PreviewFace>(style, "card.preview.B");

        click(style, "card.preview.A");
        EXPECT_EQ(stage->calls.back(), "play");
        EXPECT_TRUE(a->active());
        EXPECT_FALSE(a->ring());  // loading: the pause glyph alone
        // The playing time is set before the sound is reported, because that report is what brings
        // up the ring.
        container.notifier(services::playTimeNotifierProvider)->set(std::chrono::seconds(10));
        stage->sounding();
        // The ring is a null pointer when not shown, so this must stop the test before the ring's
        // geometry is read.
        ASSERT_TRUE(a->ring());
        EXPECT_EQ(a->ring()->geometry(), QRect(0, 0, 64, 64));
        // Moves A's ring away from its start. Otherwise B's value of 0.0 further down could not
        // tell a new ring from A's ring carried over.
        advance(std::chrono::seconds(4));

        // Switching drops A's ring at once, while B is selected but has to wait for its own sound
        // before it gets one.
        click(style, "card.preview.B");
        EXPECT_FALSE(a->active());
        EXPECT_FALSE(a->ring());
        EXPECT_TRUE(b->active());
        stage->sounding();  // B's preview loaded and sounds
        ASSERT_TRUE(b->ring());
        EXPECT_DOUBLE_EQ(*b->ring()->value(), 0.0);  // a new ring
        EXPECT_EQ(historyCount(ItemType::style), history + 1);
        EXPECT_EQ(player->playUrl(), "https://content.test/S100_b.mp3");
        // Lets some time pass so that the picture shows a ring under way and not one at zero.
        advance(std::chrono::seconds(3));
        engine::testing::drainEvents();
        screenshot(shown.get(), "style_card_playing", mode);

        click(style, "card.preview.B");
        EXPECT_EQ(stage->calls.back(), "stop");
        EXPECT_FALSE(b->active());
        EXPECT_FALSE(b->ring());

        // Starts B once more after the stop, which writes the round's second entry and gives the
        // end of the preview something to act on.
        click(style, "card.preview.B");
        stage->sounding();
        stage->ended();  // the preview ended: every button shows its label again
        for (auto* face : testing::childrenOfType<PreviewFace>(style)) EXPECT_FALSE(face->active());
        EXPECT_EQ(historyCount(ItemType::style), history + 2);
    }
}

// Names are read again through child() after every click, because the card has built new buttons
// by then.
TEST_F(ContentCardTest, TheFavouriteToggleRebuildsTheCardAndSendsItsEvent) {
    selectKeyboard(true);
    for (const auto mode : kModes) {
        setMode(mode);
        ContentCard* song = card(ItemType::song, "G1");
        auto shown = page(song, QSize(440, 700));
        // Default options leave showPackInfo off, so not even a waiting section may appear.
        EXPECT_FALSE(song->findChild<QWidget*>("packInfoView"));  // no PACK section unless asked
        click(song, "contentCard.favorite");
        EXPECT_TRUE(entry(ItemType::song, "G1")->isFavorite);
        EXPECT_EQ(child(song, "contentCard.favorite")->accessibleName(), "REMOVE FROM FAVORITES");
        click(song, "contentCard.queue");
        EXPECT_EQ(child(song, "contentCard.queue")->accessibleName(), "REMOVE FROM INSTALL QUEUE");
        screenshot(shown.get(), "song_card_marked", mode);
        // Takes both marks back, so the second colour mode starts from an unmarked song and its
        // first click adds again instead of removing.
        click(song, "contentCard.favorite");
        click(song, "contentCard.queue");
        EXPECT_FALSE(entry(ItemType::song, "G1")->isFavorite);
        EXPECT_FALSE(entry(ItemType::song, "G1")->inInstallQueue);
    }
    ContentCard* german = nullptr;
    auto page = germanPage([&] { return german = card(ItemType::song, "G1"); }, QSize(440, 700));
    click(german, "contentCard.favorite");
    EXPECT_EQ(child(german, "contentCard.favorite")->accessibleName(), "AUS FAVORITEN ENTFERNEN");
    screenshot(page.get(), "song_card_marked_de", Brightness::dark);

    const auto sent = events("setFavDetail");
    // Three times added: once per colour mode and once on the German card. The removals and the
    // queue clicks contribute nothing.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].at("parameters"), nlohmann::json({{"contentsName", "Evening Song"}}));
}

TEST_F(ContentCardTest, InstallNowRunsTheInstallRoadAndConnectOpensTheConnectionDialog) {
    // A keyboard is selected but not connected, so the card is out of demo mode and still offers
    // to connect.
    selectKeyboard(true);
    int connects = 0;
    std::vector<std::string> installed;
    CardOptions options;
    options.connectKeyboard = [&](QWidget* context) {
        EXPECT_TRUE(context);
        ++connects;
    };
    // Stands in for the real installation and only notes the id. std::get throws if the record
    // handed over is not a multi pad's.
    options.installNow = [&](QWidget*, services::ProviderContainer&, model::ContentsMetaData record) -> services::Task<> {
        installed.push_back(std::get<model::MultiPadMetaData>(record).productid);
        co_return;
    };
    ContentCard* pad = card(ItemType::multipad, "M7", options);
    auto shown = page(pad, QSize(440, 1000));
    EXPECT_EQ(child(pad, "contentCard.install")->accessibleName(), "CONNECT YOUR KEYBOARD");
    EXPECT_EQ(child(pad, "contentCard.install")->height(), 56);
    screenshot(shown.get(), "multipad_card_not_connected", Brightness::dark);
    // The same button serves connecting, installing and deleting. While not connected, the click
    // must reach the connect callback and leave the installation alone.
    click(pad, "contentCard.install");
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(installed.empty());

    // The card on the page is kept and not built anew, so the new caption shows that it follows
    // the connection by itself.
    connectKeyboard(true);
    engine::testing::drainEvents();
    EXPECT_EQ(child(pad, "contentCard.install")->accessibleName(), "INSTALL NOW");
    click(pad, "contentCard.install");
    EXPECT_EQ(installed, std::vector<std::string>{"M7"});
    const auto sent = events("runInstallNowDetail");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("parameters"), nlohmann::json({{"contentsName", "Funk Hits"}}));

    // The mark uses the item's name, and again the existing card has to change, now to DELETE.
    markInstalled(ItemType::multipad, {"Funk Hits"});
    engine::testing::drainEvents();
    EXPECT_EQ(child(pad, "contentCard.install")->accessibleName(), "DELETE");
    for (const auto mode : kModes) {
        setMode(mode);
        screenshot(shown.get(), "multipad_card_installed", mode);
    }
    // Uses the same options, so an installation started by mistake would add to the same list and
    // show in its size.
    ContentCard* german = nullptr;
    auto page = germanPage([&] { return german = card(ItemType::multipad, "M7", options); }, QSize(440, 1000));
    click(german, "contentCard.install");
    EXPECT_EQ(installed.size(), 1u);  // installed: DELETE asks first
    // Searched from the page and not from the card, because the question is not part of the card
    // itself.
    EXPECT_TRUE(page->findChild<QWidget*>("popup.information"));
    screenshot(page.get(), "multipad_card_delete_de", Brightness::light);
}

TEST_F(ContentCardTest, DemoModeHidesQueueAndFavouriteAndShowsTheModel) {
    for (const auto mode : kModes) {
        setMode(mode);
        // Set inside the loop, because each round ends with a keyboard selected and the next has
        // to begin in demo mode.
        selectKeyboard(false);
        ContentCard* voice = card(ItemType::voice, "V1");
        auto shown = page(voice, QSize(440, 700));
        EXPECT_FALSE(voice->findChild<QWidget*>("contentCard.queue"));
        EXPECT_FALSE(voice->findChild<QWidget*>("contentCard.favorite"));
        // A bare lookup is enough: child() reports a missing row.
        child(voice, "contentCard.row.model");
        EXPECT_EQ(child(voice, "contentCard.install")->accessibleName(), "CONNECT YOUR KEYBOARD");
        screenshot(shown.get(), "voice_card_demo", mode);

        // Changes the selection under a card already shown: the queue button has to come and the
        // model row has to go without building a new card.
        selectKeyboard(true);  // the card follows the selection
        EXPECT_TRUE(voice->findChild<QWidget*>("contentCard.queue"));
        EXPECT_FALSE(voice->findChild<QWidget*>("contentCard.row.model"));
    }
}

TEST_F(ContentCardTest, ABoxWiderThanItsRowIsNarrowedToIt) {
    std::ifstream in(crateloom::tools::defaultContentFixtures() + "/catalogue/style.json");
    auto styles = nlohmann::json::parse(in);
    // The bar separates two tags, the first wider than the 440 pixel page allows and the second
    // short enough to keep its natural width.
    styles[0]["tags"] = "an extraordinarily long tag that no row of a card can hold|short";
    server.setCatalogue("style", styles);
    loadCatalogue();
    selectKeyboard(true);
    ContentCard* style = card(ItemType::style, "S100");
    auto shown = page(style, QSize(440, 900));
    // The box container of the tags row is the measure here, since the label column takes up part
    // of the row.
    auto* tags = child(style, "contentCard.row.tags")->findChild<QWidget*>("contentCard.value");
    ASSERT_TRUE(tags);
    const auto boxes = tags->findChildren<QWidget*>("contentCard.box");
    // Both boxes must exist before they are indexed; the long tag may be narrowed but neither
    // dropped nor merged with the next.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->width(), tags->width());
    EXPECT_LT(boxes[1]->width(), tags->width());
    // The first box fills the whole line, so the short one has no room beside it and wraps.
    EXPECT_GT(boxes[1]->y(), boxes[0]->y());  // on the next line
    screenshot(shown.get(), "style_card_long_tag", Brightness::dark);
}

TEST_F(ContentCardTest, AnItemNotInTheCatalogueGivesAnEmptyCard) {
    // Held by a unique_ptr because the card is never placed in a page.
    std::unique_ptr<ContentCard> missing(card(ItemType::style, "S999"));
    EXPECT_TRUE(missing->isEmpty());
    // A size of zero lets a layout give the empty card no room.
    EXPECT_EQ(missing->sizeHint(), QSize(0, 0));
    EXPECT_FALSE(missing->findChild<QWidget*>("card.previews"));
}

// Only the file size varies between the uses. It stays raw text, so a value that is no number can
// be passed as well.
model::PackDetailMetaData packRecord(std::string filesize) {
    model::PackDetailMetaData pack;
    pack.productid = "P1";
    pack.productname = "Latin Pack";
    pack.previewDownloadfile = "https://content.test/P1.mp3";
    pack.imageDownloadfile = "https://content.test/P1.png";
    pack.filesize = std::move(filesize);
    return pack;
}

TEST_F(ContentCardTest, ThePackCardShowsItsSizeAndPlaysWithoutHistory) {
    for (const auto& [bytes, text] : {std::pair{"123456789", "FILE SIZE : 117.738 MB"},
                                      std::pair{"n/a", "FILE SIZE : 0.000 MB"}}) {
        // Built with "1" byte and then given the record under test, so the text proves that
        // setPackRecord refreshes a finished card and not only that the constructor fills it.
        std::unique_ptr<PackCard> pack(new PackCard(container, packRecord("1"), player));
        pack->setPackRecord(packRecord(bytes));
        engine::testing::drainEvents();
        // Packs show three decimals: 123456789 / 1048576 is 117.7376, shown as 117.738. Text that
        // is no number counts as zero.
        EXPECT_EQ(child<PaletteText>(pack.get(), "packCard.fileSize")->text(), text);
    }
    for (const auto mode : kModes) {
        setMode(mode);
        auto* pack = new PackCard(container, packRecord("123456789"), player);
        auto shown = page(pack, QSize(440, 700));
        click(pack, "card.preview.A");
        stage->sounding();
        // The pointer is used again after the second click, so the button has to survive both
        // start and stop.
        auto* face = child<PreviewFace>(pack, "card.preview.A");
        EXPECT_TRUE(face->ring());
        screenshot(shown.get(), "pack_card_playing", mode);
        click(pack, "card.preview.A");
        // Clicking the sounding button stops it and clears its selection, just as on the item
        // cards.
        EXPECT_EQ(stage->calls.back(), "stop");
        EXPECT_FALSE(face->active());
    }
    auto page = germanPage([&] { return new PackCard(container, packRecord("123456789"), player); }, QSize(440, 700));
    // Only the caption is translated; the number keeps its decimal point in German as well.
    EXPECT_EQ(child<PaletteText>(page.get(), "packCard.fileSize")->text(), "DATEIGRÖSSE : 117.738 MB");
    screenshot(page.get(), "pack_card_de", Brightness::dark);
    // Covers the starts of both colour modes: playing a pack may not leave an entry under any of
    // the item kinds.
    for (const auto type : services::kItemTypes) EXPECT_EQ(historyCount(type), 0u);
}

}  // namespace
}  // namespace app::widgets
