// The content bars on a compact page: the name alone without a keyboard, the connection sheet
// that a tap outside keeps, the toggles with their events, and, against the real native side with
// the keyboard simulator (per-operation scripting for the result codes), INSTALL NOW with its
// event and the delete: what each answer shows and reloads, and two paths stopping at the first
// failure. The services' clock runs in virtual time.

#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "app/compact/contents_bar.h"
#include "app/compact/tests/compact_keyboard_test.h"
#include "app/compact/units.h"
#include "app/services/installed_lists.h"
#include "app/widgets/popups.h"

namespace app::compact {
namespace {

using crateloom::tools::Behaviour;
using crateloom::tools::Operation;
using engine::testing::drainEvents;
using std::chrono::milliseconds;
using testing::CompactTest;
using widgets::DeleteOutcome;

// Taps the buttons of the bar that mainListContentsBar() builds for one catalogue entry and
// follows the effect down to the files on the simulated keyboard. A test selects or connects a
// keyboard, puts files on it where needed, shows the bar with showBar() and then reads button
// glyphs, recorded events, open layers and operation counts. Files put on the simulator have to be
// listed by readInstalledStyles() before the bar can offer to delete them. Waits for keyboard work
// go through runUntil(), while drainEvents() settles the widgets. Loops reuse one page and one
// simulator, so each round clears up after itself.
const std::string kModel = "ZRD-QT52";

class CompactContentsBarTest : public testing::CompactKeyboardTest {
protected:
    // SetUp() returns void, so a fatal assertion is possible here; when it fails, googletest skips
    // the test body.
    void SetUp() override {
        ASSERT_TRUE(services::analytics().start(false, {}));
        for (const auto type : services::kItemTypes) loadCatalogue(type);
        installedMarks = catalogue.listenInstalledLists(container);
        showCompactRoot();
    }
    // The subscriptions go first, while the container they listen to is still in use. As a plain
    // member they would last until the fixture is destroyed, after the base class has torn down.
    void TearDown() override {
        installedMarks.clear();
        CompactKeyboardTest::TearDown();
    }

    // A page on the home tab with the bar of a result list at its foot.
    ContentsBarWidget* showBar(model::ContentType type, const std::string& id) {
        // The id must be in the loaded catalogue, since the entry is dereferenced to build the
        // bar.
        const auto item = entry(type, id);
        EXPECT_TRUE(item);
        auto* holder = new QWidget;
        holder->setObjectName("holder");
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch();
        // The callback captures the fixture and only notes the id, so a test can check how often
        // and for which item the name was tapped.
        auto* bar = mainListContentsBar(
            container, type, *item,
            [this](const services::ContentsData& tapped) { nameTaps.push_back(tapped.id()); });
        column->addWidget(bar, 0, Qt::AlignHCenter);
        mobileScreen()->tabStack(0)->push(holder);
        drainEvents();
        return bar;
    }

    // Searches the list anew on each call. Tests call it again after a tap and do not hold on to
    // an earlier result, so they see the state the list has now.
    std::shared_ptr<services::ContentsData> entry(model::ContentType type, const std::string& id) {
        return services::withItemType(
            static_cast<services::ItemType>(type),
            [&]<class Meta>() -> std::shared_ptr<services::ContentsData> {
                return container.notifier(services::ContentsKind<Meta>::listProvider())->find(id);
            });
    }

    QAbstractButton* button(ContentsBarWidget* bar, const char* name) {
        return bar->findChild<QAbstractButton*>(QString("compact.contentsBar.") + name);
    }
    // A button without the property yields 0, because an invalid QVariant converts to 0.
    static uint glyph(QAbstractButton* button) { return button->property("glyph").toUInt(); }

    // Keeps the order of recording, so a position in this vector is also the event's index in
    // recordedEvents(). The install test relies on that.
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& event : recordedEvents()) names.push_back(event.at("name"));
        return names;
    }
    // The texts of the alert open on the page; empty when none is.
    std::vector<QString> alert() const {
        std::vector<QString> texts;
        auto* popup = page->findChild<QWidget*>("popup.alert");
        if (!popup) return texts;
        // The message comes before the sub-message, and a missing text is skipped. A result with
        // one text therefore means that the alert has no second line.
        for (const char* name : {"popup.message", "popup.subMessage"}) {
            if (auto* text = popup->findChild<widgets::ParagraphText*>(name))
                texts.push_back(text->text());
        }
        return texts;
    }
    // Taps the bar's delete and answers the confirmation with DELETE.
    DeleteOutcome deleteFrom(ContentsBarWidget* bar) {
        // One button serves both actions, named "install" in either state, so the bar must be
        // showing the delete glyph when this is called.
        tap(button(bar, "install"));
        QWidget* asking = layer("dialog.information");
        auto* ok = asking ? asking->findChild<QAbstractButton*>("popup.ok") : nullptr;
        EXPECT_TRUE(ok);
        // A fatal assertion cannot be used in a function that returns a value, hence the plain
        // return. No caller expects "cancelled", so the caller's own comparison fails as well.
        if (!ok) return DeleteOutcome::cancelled;
        tap(ok);
        EXPECT_TRUE(bar->lastDelete());
        // Copied out of the bar, so the wait does not depend on what the bar holds later. result()
        // is read only once the operation is done.
        const auto deleting = *bar->lastDelete();
        runUntil([&] { return deleting.isDone(); });
        drainEvents();
        return deleting.result();
    }
    // Asks for the keyboard's style list and waits for it. The listeners set up in SetUp() then
    // bring the installed paths to the catalogue entries.
    void readInstalledStyles() {
        const auto reading = container.notifier(services::instStyleNameListProvider)
                                 ->getInstrumentStyleNameList(kModel);
        runUntil([&] { return reading.isDone(); });
    }

    // Held for the length of a test so that the catalogue entries go on following the installed
    // lists.
    services::Subscriptions installedMarks;
    std::vector<std::string> nameTaps;
};

TEST_F(CompactContentsBarTest,
       WithoutASelectedKeyboardTheBarShowsTheNameAloneWhichOpensTheDetails) {
    selectKeyboard(false);
    ContentsBarWidget* bar = showBar(model::ContentType::style, "S100");
    EXPECT_TRUE(button(bar, "name")->isVisible());
    for (const char* name : {"favorite", "queue", "install"})
        EXPECT_FALSE(button(bar, name)->isVisible()) << name;
    // The size at the design frame. At the 780 wide page below both sides double: 374 x 59 becomes
    // 748 x 118.
    EXPECT_EQ(bar->size(), QSize(374, 59));
    screenshots("contents_bar_no_keyboard");
    tap(button(bar, "name"));
    EXPECT_EQ(nameTaps, std::vector<std::string>{"S100"});

    // A keyboard chosen later brings the buttons in.
    selectKeyboard(true);
    // The bar is the same widget as before, so it has to follow the keyboard selection while it is
    // showing.
    EXPECT_TRUE(button(bar, "install")->isVisible());
    // The name button gives up width to make room. QRect::right() is the last column inside the
    // button, so the strict comparison rules out any overlap.
    EXPECT_LT(button(bar, "name")->geometry().right(), button(bar, "favorite")->x());
    screenshots("contents_bar");
    page->resize(780, 1688);
    drainEvents();
    EXPECT_EQ(bar->size(), QSize(748, 118));
    screenshots("contents_bar_780x1688");
}

TEST_F(CompactContentsBarTest,
       FavouriteAndQueueToggleTheEntryAndOnlyANewFavouriteLogsTheBarsEvent) {
    selectKeyboard(true);
    ContentsBarWidget* bar = showBar(model::ContentType::song, "G1");
    EXPECT_EQ(glyph(button(bar, "favorite")), 0xE81Bu);
    tap(button(bar, "favorite"));
    EXPECT_TRUE(entry(model::ContentType::song, "G1")->isFavorite);
    EXPECT_EQ(glyph(button(bar, "favorite")), 0xE81Cu);
    tap(button(bar, "favorite"));
    EXPECT_FALSE(entry(model::ContentType::song, "G1")->isFavorite);
    const auto names = eventNames();
    // There were two taps, one setting the favourite and one removing it, so a count of 1 shows
    // that the removal logs nothing under this name.
    EXPECT_EQ(std::count(names.begin(), names.end(), "setFavContentsBar"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "setFavDetail"), 0);

    tap(button(bar, "queue"));
    EXPECT_TRUE(entry(model::ContentType::song, "G1")->inInstallQueue);
    EXPECT_EQ(glyph(button(bar, "queue")), 0xE814u);
}

TEST_F(CompactContentsBarTest,
       WithoutAConnectedKeyboardInstallOpensTheConnectionSheetWhichATapOutsideKeeps) {
    // Selected but not connected: the bar shows its buttons, yet the action behind them needs a
    // connection.
    selectKeyboard(true);
    // Whatever the item's state.
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        if (installed) {
            // With no keyboard connected there is nothing to list, so the installed state is fed
            // straight into the list. The contents name has to be the title of S100 for the entry
            // to count as installed.
            ContentsInfoWithPack pack;
            pack.set_packname("STYLE_INSTALL_NOW");
            auto* info = pack.add_contentsinfolist();
            info->set_contentsname("Bossa Breeze");
            info->set_contentspath("I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze");
            container.notifier(services::allStyleListProvider)->setInstalledContents({pack});
            drainEvents();
        }
        ContentsBarWidget* bar = showBar(model::ContentType::style, "S100");
        // The glyph follows the installed state, while the tap below has to open the same sheet in
        // both rounds.
        EXPECT_EQ(glyph(button(bar, "install")), installed ? kBarDeleteGlyph : kBarInstallGlyph);
        tap(button(bar, "install"));
        QWidget* sheet = layer("dialog.connection");
        ASSERT_NE(sheet, nullptr);
        QWidget* frame = sheet->findChild<QWidget*>("dialog.connection.sheet");
        ASSERT_NE(frame, nullptr);
        // Converted with the page's own units, so the expectation holds at any page size.
        EXPECT_EQ(frame->height(), Units::of(page.get()).px(kConnectionSheetHeight));
        EXPECT_TRUE(sheet->findChild<QWidget*>("compact.connectionSheet")->isVisible());
        if (!installed) screenshots("contents_bar_connection_sheet");
        tap(sheet, {100, 20});
        // The same widget is still there, so the tap has neither closed the sheet nor put a new
        // one in its place.
        EXPECT_EQ(layer("dialog.connection"), sheet);
        // Closed from code, since the tap outside does not do it. The layer has to be gone before
        // the next round looks for its own.
        widgets::dialogHolding(frame).close();
        drainEvents();
        EXPECT_EQ(layer("dialog.connection"), nullptr);
        mobileScreen()->tabStack(0)->pop();
    }
}

TEST_F(CompactContentsBarTest, InstallNowLogsTheBarsEventBeforeTheRoadsAndInstallsTheItem) {
    connectKeyboard();
    // The expansion memory holds the App's own voices: the road asks nothing before installing.
    simulated->put("I:/Expansion/VOICE_INSTALL_NOW/Old Voice", "voice data");
    ContentsBarWidget* bar = showBar(model::ContentType::song, "G1");
    ASSERT_EQ(glyph(button(bar, "install")), kBarInstallGlyph);
    tap(button(bar, "install"));
    // Taken right after the tap, before runUntil() lets the installation go on, so both events
    // must have been logged by then.
    const auto names = eventNames();
    const auto own = std::find(names.begin(), names.end(), "runInstallNowContentsBar");
    const auto road = std::find(names.begin(), names.end(), "runInstallNow_noParam");
    // Both searches must succeed before their iterators are compared or used as an index. They
    // point into one vector, so the smaller one was logged earlier.
    ASSERT_NE(own, names.end());
    ASSERT_NE(road, names.end());
    EXPECT_LT(own, road);
    // The parameters are compared as a whole, so an extra one would fail too.
    EXPECT_EQ(recordedEvents().at(static_cast<std::size_t>(own - names.begin())).at("parameters"),
              (nlohmann::json{{"contentsName", "Evening Song"}}));
    EXPECT_EQ(std::count(names.begin(), names.end(), "runInstallNowDetail"), 0);

    // The road's own pop-ups, then its reload: the song is on the keyboard and the bar offers
    // to delete it.
    runUntil([&] { return layer("dialog.installed") != nullptr; });
    // Checked again after the wait, so a wait that ended without the pop-up stops the test here
    // and not at a null widget.
    ASSERT_TRUE(layer("dialog.installed"));
    // The pop-ups come one after the other: the instruction is waited for only once this one has
    // been dismissed.
    QTest::keyClick(layer("dialog.installed"), Qt::Key_Escape);
    runUntil([&] { return layer("dialog.instruction") != nullptr; });
    ASSERT_TRUE(layer("dialog.instruction"));
    tap(layer("dialog.instruction")->findChild<QWidget*>("instruction.close"));
    // The glyph turns once the reloaded list has reached the bar, which was built before the song
    // was installed.
    runUntil([&] { return glyph(button(bar, "install")) == kBarDeleteGlyph; });
    EXPECT_EQ(glyph(button(bar, "install")), kBarDeleteGlyph);
    screenshots("contents_bar_installed");
}

// One answer of the keyboard to a delete and everything that must follow from it. An empty alert
// means that no pop-up may be open.
struct DeleteCase {
    const char* name;
    std::optional<std::int64_t> scripted;  // the delete's answer; none: the keyboard deletes
    DeleteOutcome outcome;
    std::vector<QString> alert;
    bool reloaded;
    // Checked twice, against the file on the simulated keyboard and against the bar's glyph, so
    // the two must agree.
    bool stillInstalled;
};
// googletest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes over the fixture's helpers and adds the parameter. The TEST_F tests belong to the base
// class and so are not repeated for each case.
class CompactBarDeleteTest : public CompactContentsBarTest,
                             public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(CompactBarDeleteTest, TheKeyboardsAnswerDecidesTheAlertAndTheReload) {
    const auto& param = GetParam();
    connectKeyboard();
    simulated->put("I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze", "style");
    readInstalledStyles();
    ContentsBarWidget* bar = showBar(model::ContentType::style, "S100");
    ASSERT_EQ(glyph(button(bar, "install")), kBarDeleteGlyph);
    // A scripted answer takes the place of the real operation, so the file stays where it is.
    // Without one the simulator carries out the delete.
    if (param.scripted)
        simulated->keyboard().script(Operation::Delete, Behaviour::answering(*param.scripted));
    // Listings have been made already, when the installed styles were read, so only an increase
    // from here on counts as a reload.
    const int listings = count(Operation::Listing);

    EXPECT_EQ(deleteFrom(bar), param.outcome);
    // Exactly one operation in each case: a refused delete is not tried again, and a successful
    // one leaves the STYLE_INSTALL_NOW folder alone.
    EXPECT_EQ(count(Operation::Delete), 1);
    EXPECT_EQ(alert(), param.alert);
    EXPECT_EQ(count(Operation::Listing) > listings, param.reloaded);
    EXPECT_EQ(simulated->read("I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze").has_value(),
              param.stillInstalled);
    EXPECT_EQ(glyph(button(bar, "install")),
              param.stillInstalled ? kBarDeleteGlyph : kBarInstallGlyph);
    screenshots(QString("contents_bar_delete_") + param.name);
}

// Answer 23 has an outcome of its own and leads to no new listing. Answer 6 is a general failure:
// its number appears in the alert's second text, and the list is read again although the file is
// still there. The last argument makes the case name part of the test name, so names must be
// unique and hold only characters that googletest accepts.
INSTANTIATE_TEST_SUITE_P(
    Answers, CompactBarDeleteTest,
    ::testing::Values(DeleteCase{"deleted", std::nullopt, DeleteOutcome::deleted, {}, true, false},
                      DeleteCase{"notOnHomeScreen",
                                 23,
                                 DeleteOutcome::notHomeScreen,
                                 {"When connecting the instrument to the application, the "
                                  "instrument display must be set to the "
                                  "HOME screen."},
                                 false,
                                 true},
                      // Shown, not silent: a failed delete must not look done.
                      DeleteCase{
                          "failed",
                          6,
                          DeleteOutcome::failed,
                          {"AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.", "ERROR CODE : 6"},
                          true,
                          true}),
    [](const auto& info) { return info.param.name; });

TEST_F(CompactContentsBarTest, TwoInstalledPathsAreDeletedInTurnUpToTheFirstFailure) {
    connectKeyboard();
    // The failing round comes first and leaves both files in place; the second round, with no
    // code, lets the keyboard really delete them.
    for (const std::optional<std::int64_t> code :
         {std::optional<std::int64_t>(6), std::optional<std::int64_t>()}) {
        SCOPED_TRACE(code.value_or(0));
        simulated->put("I:/STYLE/STYLE_INSTALL_NOW/Rock Drive", "style");
        simulated->put("I:/STYLE/Gig/Rock Drive", "style");
        readInstalledStyles();
        // The style must be known under both paths, or the counts below would say nothing about
        // deleting in turn.
        ASSERT_EQ(entry(model::ContentType::style, "S104")->installedPaths.size(), 2u);
        ContentsBarWidget* bar = showBar(model::ContentType::style, "S104");
        if (code) simulated->keyboard().script(Operation::Delete, Behaviour::answering(*code));
        // Operation counts run on from round to round, so each round measures from its own
        // starting point.
        const int deletes = count(Operation::Delete);
        EXPECT_EQ(deleteFrom(bar), code ? DeleteOutcome::failed : DeleteOutcome::deleted);
        // Both items, then the pack folder they emptied (the marker folder stays); a failure
        // ends the run at once.
        EXPECT_EQ(count(Operation::Delete), deletes + (code ? 1 : 3));
        // Each has_value() adds 0 or 1, giving the number of files left. After the failure it is
        // 2: the first file was refused and the second never tried.
        const int left = simulated->read("I:/STYLE/Gig/Rock Drive").has_value() +
                         simulated->read("I:/STYLE/STYLE_INSTALL_NOW/Rock Drive").has_value();
        EXPECT_EQ(left, code ? 2 : 0);
        // Removes the scripted failure so that it cannot answer the deletes of the next round.
        simulated->keyboard().clearScripts();
        // Only the failing round leaves an alert open. It is closed here so that it does not cover
        // the next round's bar.
        if (QWidget* shown = layer("dialog.alert"))
            tap(shown->findChild<QAbstractButton*>("popup.close"));
        mobileScreen()->tabStack(0)->pop();
        drainEvents();
    }
}

}  // namespace
}  // namespace app::compact
