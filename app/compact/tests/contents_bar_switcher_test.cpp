// The contents bar switcher in a small host page on the home tab: when each rule shows the bar
// and for which record, that the bar comes at once and stays in place for the same product, and
// the bar's name tap of each kind (preview stopped, record selected, sheet open, event logged).

#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "app/compact/contents_bar.h"
#include "app/compact/contents_bar_switcher.h"
#include "app/compact/detail_widget.h"
#include "app/compact/list_cell.h"
#include "app/compact/tests/compact_test.h"
#include "app/compact/units.h"
#include "app/desktop/content_list.h"
#include "app/services/analytics.h"
#include "app/services/search_lists.h"
#include "app/widgets/popups.h"

namespace app::compact {
namespace {

using engine::testing::drainEvents;
using model::ContentType;
using services::StyleData;
using testing::CompactTest;

// Drives a ContentsBarSwitcher through the shared selection providers and checks which bar, if
// any, it shows. showHost() pushes a page holding the switcher onto the home tab's stack; choose()
// and select() write the selected entry, the open flag and the index that the switcher answers to.
// The first test writes them before the page exists, the other two while it is showing, so both
// the first reading and later changes are covered. Entries are shared pointers, so a plain
// comparison tells an entry from a copy of the same product.
class CompactBarSwitcherTest : public CompactTest {
protected:
    // Expectations here are the non-fatal kind because googletest's fatal assertions cannot be
    // used in a constructor. The catalogues have to be loaded before a test body runs, since
    // entry() looks its records up in the lists they fill.
    CompactBarSwitcherTest() {
        EXPECT_TRUE(services::analytics().start(false, {}));
        for (const auto type : services::kItemTypes) loadCatalogue(type);
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(model::SelectedInstrument{model::Instruments::qt52, "A100"}, false);
        showCompactRoot();
    }

    // Turns the runtime type into a compile-time one: withItemType() calls the lambda with the
    // metadata class of that type, which picks the list provider to search. The cast relies on
    // ContentType and ItemType giving the same kind the same numeric value.
    std::shared_ptr<services::ContentsData> entry(ContentType type, const std::string& id) {
        return services::withItemType(
            static_cast<services::ItemType>(type),
            [&]<class Meta>() -> std::shared_ptr<services::ContentsData> {
                return container.notifier(services::ContentsKind<Meta>::listProvider())->find(id);
            });
    }
    // The cast gives null for an entry that is not a StyleData, and for a null entry.
    std::shared_ptr<StyleData> style(const std::string& id) {
        return std::dynamic_pointer_cast<StyleData>(entry(ContentType::style, id));
    }

    // A page on the home tab: the list's rows, and the switcher docked at its bottom centre.
    ContentsBarSwitcher* showHost(ContentType type, BarRule rule, ContentsRecords list) {
        auto* host = new QWidget;
        host->setObjectName("compact.barSwitcherHost");
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        // Only styles get real rows. For the other kinds a stretch fills the column instead, which
        // still pushes the switcher down to the foot of the page.
        if (type == ContentType::style) {
            services::ContentsList<model::StyleMetaData> styles;
            for (const auto& record : list)
                styles.push_back(std::dynamic_pointer_cast<StyleData>(record));
            auto* rows = new desktop::ContentListView(
                container, desktop::contentRows<model::StyleMetaData>(styles));
            // The metrics are worked out from the page's size at this moment, so they go stale
            // when the page is resized and must then be set again, as the second test does. The
            // static cast is unchecked and relies on the view using a ListCellDelegate.
            static_cast<widgets::ListCellDelegate*>(rows->itemDelegate())
                ->setMetrics(listCellMetrics(Units::of(page.get())));
            // Stretch 1 gives the rows all the spare height, so the switcher, added with 0, keeps
            // to the height it asks for.
            column->addWidget(rows, 1);
        } else {
            column->addStretch();
        }
        // Created without a parent: addWidget() makes it a child of the host, so it is destroyed
        // along with the host. The list is handed over before the page is shown.
        auto* switcher = new ContentsBarSwitcher(container, type, rule);
        switcher->setList(std::move(list));
        column->addWidget(switcher, 0, Qt::AlignHCenter);
        mobileScreen()->tabStack(0)->push(host);
        drainEvents();
        return switcher;
    }

    // Writes the three providers one after another, so a switcher already on the page may pass
    // through a mixed state. Callers look at it only after the events are drained. A null entry
    // clears the selection.
    void choose(const std::shared_ptr<StyleData>& selected, bool opened, int index) {
        container.notifier(services::selectedStyleProvider)->set(selected);
        container.notifier(services::isStyleBarOpenedProvider)->set(opened);
        container.notifier(services::selectedStyleIndexProvider)->set(index);
        drainEvents();
    }

    // The kind's selected entry, and a choice of `record` with the bar open at index 0.
    std::shared_ptr<services::ContentsData> selectedOf(ContentType type) {
        switch (type) {
            case ContentType::style:
                return container.read(services::selectedStyleProvider);
            case ContentType::voice:
                return container.read(services::selectedVoiceProvider);
            case ContentType::multipad:
                return container.read(services::selectedMultiPadProvider);
            default:
                return container.read(services::selectedSongProvider);
        }
    }
    // Entry is named by the caller and N is deduced from the provider. The cast brings the common
    // base pointer back to the kind's own entry type; a record of another kind would become null
    // and clear the selection.
    template <class Entry, class N>
    void selectIn(const services::Provider<N>& selected,
                  const services::StateProvider<bool>& opened,
                  const services::StateProvider<int>& index,
                  const std::shared_ptr<services::ContentsData>& record) {
        container.notifier(selected)->set(std::dynamic_pointer_cast<Entry>(record));
        container.notifier(opened)->set(true);
        container.notifier(index)->set(0);
    }
    void select(ContentType type, const std::shared_ptr<services::ContentsData>& record) {
        switch (type) {
            case ContentType::style:
                selectIn<services::StyleData>(services::selectedStyleProvider,
                                              services::isStyleBarOpenedProvider,
                                              services::selectedStyleIndexProvider, record);
                break;
            case ContentType::voice:
                selectIn<services::VoiceData>(services::selectedVoiceProvider,
                                              services::isVoiceBarOpenedProvider,
                                              services::selectedVoiceIndexProvider, record);
                break;
            case ContentType::multipad:
                selectIn<services::MultiPadData>(services::selectedMultiPadProvider,
                                                 services::isMultiPadBarOpenedProvider,
                                                 services::selectedMultiPadIndexProvider, record);
                break;
            // Songs take the default branch here as in selectedOf(). The two switches must agree,
            // or a test would write one provider and read another.
            default:
                selectIn<services::SongData>(services::selectedSongProvider,
                                             services::isSongBarOpenedProvider,
                                             services::selectedSongIndexProvider, record);
                break;
        }
        drainEvents();
    }
    // Another entry of the same record.
    static std::shared_ptr<services::ContentsData> copyOf(
        const std::shared_ptr<services::ContentsData>& record) {
        // The new entry is built from the metadata alone, so it has the same id but a different
        // address, and takes over no other state of the original. The record must not be null, as
        // the cast result is dereferenced at once.
        return services::withItemType(
            static_cast<services::ItemType>(record->type()),
            [&]<class Meta>() -> std::shared_ptr<services::ContentsData> {
                return std::make_shared<services::ContentsEntry<Meta>>(
                    std::dynamic_pointer_cast<services::ContentsEntry<Meta>>(record)->metadata);
            });
    }

    // Counts over all events recorded so far, so callers compare a count from before with one from
    // after. Parameters are read only for openContentsBar events, and one without a contentsName
    // counts as an empty name instead of throwing.
    static std::size_t openEvents(const std::string& name) {
        std::size_t count = 0;
        for (const auto& event : recordedEvents()) {
            count += event.at("name") == "openContentsBar" &&
                     event.at("parameters").value("contentsName", "") == name;
        }
        return count;
    }
};

// One row of the rule table. The last field also says whose entry must be shown, the selected one
// or the list's, which matters when the two are different objects for one product.
struct SwitchCase {
    const char* name;
    BarRule rule;
    bool opened;
    const char* selected;  // "" clears the selection; "copy" is a distinct S100 entry
    std::vector<const char*> list;
    // Handed on as it stands, even out of range. The content rule must not depend on it: one row
    // has index 5 with a list of two and still expects the bar.
    int index;
    // The shown record: "selected", "list" (the list's record at the index) or none.
    const char* shows;
};

TEST_F(CompactBarSwitcherTest, EachRuleShowsTheBarOnlyForTheSelectedProduct) {
    // For the index rule, S101 selected with the list S100, S101 and index 1 finds S101 at that
    // place, so the bar shows. With the list turned round, index 1 finds S100 and there is no bar,
    // although S101 is in the list.
    const SwitchCase cases[] = {
        {"content, flag false", BarRule::content, false, "S100", {"S100", "S101"}, 0, nullptr},
        {"content, selection cleared", BarRule::content, true, "", {"S100", "S101"}, 0, nullptr},
        {"content, product held", BarRule::content, true, "S101", {"S100", "S101"}, 5, "selected"},
        {"content, product not held", BarRule::content, true, "S102", {"S100", "S101"}, 0, nullptr},
        {"content, a distinct entry of a held product",
         BarRule::content,
         true,
         "copy",
         {"S101", "S100"},
         0,
         "selected"},
        {"index, flag false", BarRule::index, false, "S101", {"S100", "S101"}, 1, nullptr},
        {"index, at the selected product",
         BarRule::index,
         true,
         "S101",
         {"S100", "S101"},
         1,
         "list"},
        {"index, a distinct entry at the index", BarRule::index, true, "copy", {"S100"}, 0, "list"},
        {"index -1", BarRule::index, true, "S101", {"S100", "S101"}, -1, nullptr},
        {"index past the end", BarRule::index, true, "S101", {"S100", "S101"}, 2, nullptr},
        {"index, empty list", BarRule::index, true, "S101", {}, 0, nullptr},
        {"index, another product at the index",
         BarRule::index,
         true,
         "S101",
         {"S101", "S100"},
         1,
         nullptr},
        {"index, selection cleared", BarRule::index, true, "", {"S100"}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentsRecords list;
        for (const char* id : c.list) list.push_back(style(id));
        std::shared_ptr<StyleData> selected;
        // Wrapped in a std::string because comparing two const char pointers with == would compare
        // addresses, not text.
        if (std::string(c.selected) == "copy") {
            selected = std::make_shared<StyleData>(style("S100")->metadata);
        } else if (*c.selected) {
            selected = style(c.selected);
        }
        // The choice is made before the switcher exists, so it has to read the current values when
        // it is set up and cannot wait for a change.
        choose(selected, c.opened, c.index);
        ContentsBarSwitcher* switcher = showHost(ContentType::style, c.rule, list);
        if (!c.shows) {
            EXPECT_EQ(switcher->bar(), nullptr);
            // Looking for a child as well catches a bar that the switcher has let go of but left
            // in the widget tree. The zero height shows that an empty switcher takes no room from
            // the list.
            EXPECT_EQ(switcher->findChild<ContentsBarWidget*>(), nullptr);
            EXPECT_EQ(switcher->sizeHint().height(), 0);
        } else {
            ASSERT_NE(switcher->bar(), nullptr);
            EXPECT_TRUE(switcher->bar()->isVisible());
            // Both branches end as one base pointer type, and the const reference keeps the
            // temporary alive to the end of the block. In the "copy" rows the selected entry and
            // the list's S100 differ in address, so the comparison below proves which one the rule
            // took.
            const auto& expected = std::string(c.shows) == "selected"
                                       ? std::static_pointer_cast<services::ContentsData>(selected)
                                       : list[static_cast<std::size_t>(c.index)];
            EXPECT_EQ(switcher->record(), expected);
            EXPECT_EQ(switcher->bar()->objectName(), "compact.contentsBar");
        }
        // Goes back to the tab's root page, so that hosts do not pile up from row to row.
        mobileScreen()->tabStack(0)->popToFirst();
        drainEvents();
    }
}

TEST_F(CompactBarSwitcherTest, TheBarComesAtOnceAndAnotherEntryOfItsProductKeepsItInPlace) {
    ContentsRecords list{style("S100"), style("S101"), style("S102")};
    ContentsBarSwitcher* switcher = showHost(ContentType::style, BarRule::content, list);
    // The baseline: the page is up with nothing chosen, so the bar found below can only come from
    // the choice that follows.
    EXPECT_EQ(switcher->bar(), nullptr);

    // A choice elsewhere: the bar is there, at its full size, with no time passing.
    choose(style("S101"), true, 1);
    ContentsBarWidget* bar = switcher->bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // Checked without any wait, so a bar that grew or slid in over time would still be short of
    // its full size here and fail.
    EXPECT_EQ(bar->size(), bar->sizeHint());
    EXPECT_EQ(bar->findChild<QAbstractButton*>("compact.contentsBar.name")->accessibleName(),
              "Big Band Swing");
    const QWidget* host = switcher->parentWidget();
    // Maps the switcher's origin into the host and compares it with the centred position. In a
    // host 400 wide, for example, a switcher 374 wide would start at 13.
    EXPECT_EQ(switcher->mapTo(host, QPoint()).x(), (host->width() - switcher->width()) / 2);
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so a switcher flush
    // with the foot of a host 100 high would end at 99.
    EXPECT_EQ(switcher->geometry().bottom(), host->height() - 1);
    screenshots("bar_switcher_list");
    page->resize(780, 1688);
    // The host's rows take the large frame's metrics, as a compact list does.
    auto* rows = host->findChild<desktop::ContentListView*>();
    ASSERT_NE(rows, nullptr);
    static_cast<widgets::ListCellDelegate*>(rows->itemDelegate())
        ->setMetrics(listCellMetrics(Units::of(page.get())));
    // The new metrics change the row heights, and the view has to lay its items out again before
    // the screenshot to take them up.
    rows->doItemsLayout();
    drainEvents();
    screenshots("bar_switcher_list_780x1688");
    page->resize(kDesignFrame);
    drainEvents();

    // Another entry of the same product: the same bar.
    choose(std::make_shared<StyleData>(style("S101")->metadata), true, 1);
    // Compares the widget's address, so a bar rebuilt with the same contents would not pass.
    EXPECT_EQ(switcher->bar(), bar);
    // Another product: its bar, at once; the flag down: none.
    choose(style("S102"), true, 2);
    ASSERT_NE(switcher->bar(), nullptr);
    EXPECT_EQ(switcher->record()->id(), "S102");
    // Selection and index stay as they were; the flag alone takes the bar away.
    choose(style("S102"), false, 2);
    EXPECT_EQ(switcher->bar(), nullptr);
}

TEST_F(CompactBarSwitcherTest, ANameTapStopsThePreviewSelectsOpensTheSheetAndLogsOnce) {
    // The third value is the product's title in the loaded catalogue. It is expected both as the
    // sheet's title and as the contentsName of the logged event.
    const std::tuple<ContentType, const char*, const char*> kinds[] = {
        {ContentType::style, "S100", "Bossa Breeze"},
        {ContentType::voice, "V1", "Warm Pad"},
        {ContentType::multipad, "M7", "Funk Hits"},
        {ContentType::song, "G1", "Evening Song"},
    };
    for (const auto& [type, id, name] : kinds) {
        SCOPED_TRACE(name);
        // A history list holding the product at the selected index; the selection is another
        // entry of it, so the tap's selection shows.
        auto record = entry(type, id);
        ASSERT_TRUE(record);
        ContentsBarSwitcher* switcher = showHost(type, BarRule::index, {record});
        select(type, copyOf(record));
        ASSERT_NE(switcher->bar(), nullptr);
        // Guards the check after the tap: if the selection were already the list's own entry, that
        // check would pass even when the tap selected nothing.
        EXPECT_NE(selectedOf(type), record);

        auto player = container.notifier(services::justAudioStateProvider);
        // The same preview plays in each round whatever kind is tapped, so the tap has to stop a
        // preview that need not belong to its own product.
        player->play("V1", servedWav("V1", 5000));
        // Playback starts some time after play() returns. Tapping before it has started would let
        // the later "no longer playing" check pass without anything having been stopped.
        ASSERT_TRUE(engine::testing::waitUntil(
            [&] { return player->state() == services::AudioState::playing; },
            std::chrono::seconds(20)));
        const auto before = openEvents(name);
        tap(switcher->bar()->findChild<QWidget*>("compact.contentsBar.name"));

        EXPECT_TRUE(engine::testing::waitUntil(
            [&] { return player->state() != services::AudioState::playing; }));
        // Pointer equality: the tap has replaced the copy with the very entry that the switcher's
        // list holds.
        EXPECT_EQ(selectedOf(type), record);
        QWidget* sheet = widgets::openDialogLayers(page.get()).back();
        EXPECT_EQ(sheet->objectName(), "dialog.details");
        auto* detail = sheet->findChild<DetailWidget*>("compact.detail");
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->contentType(), type);
        EXPECT_EQ(detail->title(), name);
        EXPECT_EQ(openEvents(name), before + 1);
        // The sheet is closed before the page is popped, so that the next round's last open layer
        // is its own sheet and not this one.
        widgets::dialogHolding(detail).close();
        mobileScreen()->tabStack(0)->popToFirst();
        drainEvents();
    }
}

}  // namespace
}  // namespace app::compact
