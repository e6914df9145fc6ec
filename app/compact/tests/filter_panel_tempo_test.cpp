// The style and multi-pad filter panels of the compact advanced search page under the layout
// override, over the local content server, as one table over both types: the first opening,
// chips and CLEAR, the advanced settings with the tempo range, the beats and the include
// switches, what SEARCH sends, a section closed or a tab left and shown again, and the typed
// tempo texts that only the panel made last follows.

#include <QLineEdit>
#include <QScrollBar>
#include <tuple>

#include "app/compact/advanced_button.h"
#include "app/compact/advanced_search_page.h"
#include "app/compact/filter_panel.h"
#include "app/compact/screens.h"
#include "app/compact/tests/search_test.h"
#include "app/desktop/advanced_search_panel.h"
#include "app/compact/icon_tabs.h"

namespace app::compact {
namespace {

using model::ContentType;

// One panel type: its tab, its tempo filter, and the vocabulary of the content server's
// fixtures as the request carries it.
struct TempoPanelCase {
    const char* kind;  // "style", "multipad": the panel's and the request's name
    int tab;
    ContentType type;
    Screen screen;
    const services::Provider<services::TempoNotifier>& tempo;
    const char* thirdGroup;  // the third chip group: "tags" or "types"
    int thirdSegment;        // its segment of the search request
    const char* thirdValue;  // its chip 0
    QString categoriesSent;  // categories 0 and 1, chosen the other way round
    int beatIndex;           // the chip of the beat "4/4"
};

const TempoPanelCase kTempoPanels[] = {
    {"style", 0, ContentType::style, Screen::styleFilterPanel, services::styleTempoProvider,
     "tags", 4, "chill", "Latin%7CJazz", 2},
    {"multipad", 2, ContentType::multipad, Screen::multiPadFilterPanel,
     services::multipadTempoProvider, "types", 3, "Loop", "Funk%7CLatin", 0},
};

constexpr int kTempoSegment = 6;
constexpr int kBeatSegment = 7;

class CompactFilterPanelTempoTest : public testing::CompactSearchTest {
protected:
    void SetUp() override {
        loadAll();
        settleVocabularies();
    }

    void openOn(const TempoPanelCase& c) {
        kind = c.kind;
        advanced = openAdvanced({"", c.tab, false});
    }
    FilterPanel* panel() const {
        return advanced->findChild<FilterPanel*>("compact.filterPanel." + kind);
    }
    template <class W = QWidget>
    W* part(const QString& suffix) const {
        return advanced->findChild<W*>("compact.filterPanel." + kind + "." + suffix);
    }
    QAbstractButton* button(const QString& suffix) const { return part<QAbstractButton>(suffix); }
    AdvancedButton* chip(const QString& group, int index) const {
        return part<AdvancedButton>(QString("%1.chip.%2").arg(group).arg(index));
    }
    QLineEdit* field(bool low) const { return part<QLineEdit>(low ? "tempo.low" : "tempo.high"); }
    // Empties a field as a person does: everything selected, then deleted.
    static void empty(QLineEdit* edit) {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    void openSettings() {
        if (!panel()->advancedSettingsOpen()) tap(button("settings"));
        ASSERT_TRUE(panel()->advancedSettingsOpen());
    }
    QStringList searchAndSend() {
        tap(button("search"));
        waitForSearch();
        return sent(kind.toStdString());
    }
    void scrollToEnd() {
        panel()->verticalScrollBar()->setValue(panel()->verticalScrollBar()->maximum());
        engine::testing::drainEvents();
    }

    QString kind;
    AdvancedSearchPage* advanced = nullptr;
};

TEST_F(CompactFilterPanelTempoTest, AFirstOpeningShowsNothingChosenAndTheChoicesGoInValueOrder) {
    for (const TempoPanelCase& c : kTempoPanels) {
        SCOPED_TRACE(c.kind);
        services::resetAllSearchFilters(container);
        selectKeyboard(false);
        openOn(c);
        ASSERT_TRUE(panel());
        EXPECT_FALSE(panel()->advancedSettingsOpen());
        EXPECT_EQ(button("settings")->text(), "OPEN ADVANCED SETTINGS");
        EXPECT_FALSE(part("advanced")->isVisible());
        int chips = 0;
        for (auto* each : panel()->findChildren<QAbstractButton*>()) {
            auto* chipButton = dynamic_cast<AdvancedButton*>(each);
            if (!chipButton) continue;
            ++chips;
            EXPECT_FALSE(chipButton->isSelected()) << each->objectName().toStdString();
        }
        EXPECT_GT(chips, 0);
        screenshots(QString("%1FilterPanel_demo").arg(c.kind));
        selectKeyboard(true);
        screenshots(QString("%1FilterPanel").arg(c.kind));

        openSettings();
        EXPECT_EQ(button("settings")->text(), "CLOSED ADVANCED SETTINGS");
        EXPECT_FALSE(button("tempo.switch")->isChecked());
        EXPECT_TRUE(button("included.favorites")->isChecked());
        EXPECT_TRUE(button("included.installed")->isChecked());
        for (const bool low : {true, false}) {
            EXPECT_EQ(field(low)->text(), "");
            EXPECT_EQ(field(low)->placeholderText(), low ? "90" : "120");
        }
        EXPECT_EQ(container.read(c.tempo), services::Tempo{});

        // A chip tapped twice is off again; two chosen the other way round go in value order.
        tap(chip("areas", 0));
        tap(chip("areas", 0));
        tap(chip("categories", 1));
        tap(chip("categories", 0));
        tap(chip(c.thirdGroup, 0));
        tap(chip("beats", c.beatIndex));
        QTest::keyClicks(field(true), "150");
        QTest::keyClicks(field(false), "100");
        tap(button("tempo.switch"));
        EXPECT_FALSE(chip("areas", 0)->isSelected());
        EXPECT_TRUE(chip("categories", 1)->isSelected());
        EXPECT_TRUE(chip("beats", c.beatIndex)->isSelected());
        scrollToEnd();
        screenshots(QString("%1FilterPanel_settings").arg(c.kind));
        // Neither swapped nor refused.
        EXPECT_EQ(container.read(c.tempo),
                  (services::Tempo{.low = 150, .high = 100, .enabled = true}));
        const QStringList request = searchAndSend();
        ASSERT_EQ(request.size(), 9);
        EXPECT_EQ(request[0], "ZRD-QT52");
        EXPECT_EQ(request[1], "*");
        EXPECT_EQ(request[2], c.categoriesSent);
        EXPECT_EQ(request[c.thirdSegment], c.thirdValue);
        EXPECT_EQ(request[kTempoSegment], "150-100");
        EXPECT_EQ(request[kBeatSegment], "4-4");
        // The page closed with the keys of this panel's type.
        ASSERT_TRUE(advancedTask && advancedTask->isDone());
        const auto keys = advancedTask->result();
        ASSERT_TRUE(keys);
        EXPECT_EQ(keys->contentType, c.type);
        const auto& kept = c.type == ContentType::style ? keys->styleFilters : keys->multipadFilters;
        EXPECT_EQ(kept.beats, std::vector<std::string>{"4/4"});
        EXPECT_EQ(std::tie(kept.tempoLow, kept.tempoHigh, kept.tempoOn),
                  std::make_tuple(std::int64_t{150}, std::int64_t{100}, true));
        EXPECT_NE(rootStack()->top(), advanced);
    }
}

TEST_F(CompactFilterPanelTempoTest, EachClearResetsItsOwnGroupAndTheTempoClearOnlyTheFields) {
    selectKeyboard(true);
    for (const TempoPanelCase& c : kTempoPanels) {
        SCOPED_TRACE(c.kind);
        services::resetAllSearchFilters(container);
        openOn(c);
        openSettings();
        tap(chip("categories", 0));
        tap(chip(c.thirdGroup, 0));
        tap(chip("beats", c.beatIndex));
        QTest::keyClicks(field(true), "150");
        QTest::keyClicks(field(false), "100");
        tap(button("tempo.switch"));
        tap(button("included.installed"));

        tap(button("categories.clear"));
        EXPECT_FALSE(chip("categories", 0)->isSelected());
        EXPECT_TRUE(chip(c.thirdGroup, 0)->isSelected());
        EXPECT_TRUE(chip("beats", c.beatIndex)->isSelected());
        EXPECT_EQ(field(true)->text(), "150");
        tap(button("beats.clear"));
        EXPECT_FALSE(chip("beats", c.beatIndex)->isSelected());
        EXPECT_TRUE(chip(c.thirdGroup, 0)->isSelected());

        // The tempo CLEAR empties both fields, which gives 90-120; the switch stays on.
        tap(button("tempo.clear"));
        EXPECT_EQ(field(true)->text(), "");
        EXPECT_EQ(field(false)->text(), "");
        EXPECT_TRUE(button("tempo.switch")->isChecked());
        EXPECT_FALSE(button("included.installed")->isChecked());
        EXPECT_EQ(container.read(c.tempo),
                  (services::Tempo{.low = 90, .high = 120, .enabled = true}));
        QStringList request = searchAndSend();
        ASSERT_EQ(request.size(), 9);
        EXPECT_EQ(request[2], "*");
        EXPECT_EQ(request[c.thirdSegment], c.thirdValue);
        EXPECT_EQ(request[kTempoSegment], "90-120");
        EXPECT_EQ(request[kBeatSegment], "*");

        // Switched off, the fields filter nothing; a closed section still applies.
        openOn(c);
        openSettings();
        QTest::keyClicks(field(true), "150");
        tap(chip("beats", c.beatIndex));
        tap(button("tempo.switch"));
        EXPECT_FALSE(container.read(c.tempo).enabled);
        tap(button("settings"));
        EXPECT_FALSE(part("advanced")->isVisible());
        request = searchAndSend();
        ASSERT_EQ(request.size(), 9);
        EXPECT_EQ(request[kTempoSegment], "*");
        EXPECT_EQ(request[kBeatSegment], "4-4");
    }
}

TEST_F(CompactFilterPanelTempoTest, AwayAndBackGivesANewPanelClosedWithTheChoicesKept) {
    selectKeyboard(true);
    for (const TempoPanelCase& c : kTempoPanels) {
        SCOPED_TRACE(c.kind);
        services::resetAllSearchFilters(container);
        openOn(c);
        openSettings();
        QTest::keyClicks(field(true), "95");
        tap(chip("beats", c.beatIndex));
        tap(button("tempo.switch"));
        tap(button("included.favorites"));
        QPointer<FilterPanel> before = panel();

        tap(advanced->tabRow()->button(1));
        tap(advanced->tabRow()->button(c.tab));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(before);
        ASSERT_TRUE(panel());
        EXPECT_EQ(advanced->panel(c.tab), panel());
        EXPECT_FALSE(panel()->advancedSettingsOpen());
        EXPECT_FALSE(part("advanced")->isVisible());
        openSettings();
        EXPECT_EQ(field(true)->text(), "95");
        EXPECT_TRUE(chip("beats", c.beatIndex)->isSelected());
        EXPECT_TRUE(button("tempo.switch")->isChecked());
        EXPECT_FALSE(button("included.favorites")->isChecked());

        // The new panel's fields set the bounds at each keystroke; a fourth digit is refused.
        auto* low = field(true);
        empty(low);
        EXPECT_EQ(container.read(c.tempo).low, 90);
        std::vector<std::int64_t> lows;
        for (const char* key : {"1", "0", "5", "7"}) {
            QTest::keyClicks(low, key);
            lows.push_back(container.read(c.tempo).low);
        }
        EXPECT_EQ(lows, (std::vector<std::int64_t>{1, 10, 105, 105}));
        EXPECT_EQ(low->text(), "105");
        empty(low);
        QTest::keyClicks(low, "0");
        EXPECT_EQ(container.read(c.tempo).low, 0);
        QTest::keyClicks(field(false), "130");
        empty(field(false));
        EXPECT_EQ(container.read(c.tempo).high, 120);
        tap(advanced->findChild<QWidget*>("compact.advancedSearch.cancel"));
    }
}

TEST_F(CompactFilterPanelTempoTest, APanelGoneAfterANewerOneWasMadeLeavesTheNewerOneFollowing) {
    for (const TempoPanelCase& c : kTempoPanels) {
        SCOPED_TRACE(c.kind);
        services::resetAllSearchFilters(container);
        auto older = std::unique_ptr<QWidget>(makeScreen(c.screen, container, {}));
        auto newer = std::unique_ptr<QWidget>(makeScreen(c.screen, container, {}));
        older->show();
        newer->show();
        const auto fieldOf = [&](QWidget* made, const char* part) {
            return made->findChild<QLineEdit*>(
                QString("compact.filterPanel.%1.tempo.%2").arg(c.kind, part));
        };
        // Both show the one typed text while they live.
        QTest::keyClicks(fieldOf(older.get(), "low"), "99");
        EXPECT_EQ(fieldOf(newer.get(), "low")->text(), "99");
        EXPECT_EQ(container.read(c.tempo).low, 99);
        older.reset();

        QTest::keyClicks(fieldOf(newer.get(), "high"), "140");
        EXPECT_EQ(container.read(c.tempo).high, 140);
        // A reset empties the newer panel's fields, through which the bounds go back.
        container.notifier(c.tempo)->setLowValue(60);
        services::resetAllSearchFilters(container);
        EXPECT_EQ(fieldOf(newer.get(), "low")->text(), "");
        EXPECT_EQ(fieldOf(newer.get(), "high")->text(), "");
        EXPECT_EQ(container.read(c.tempo), services::Tempo{});
        QTest::keyClicks(fieldOf(newer.get(), "low"), "80");
        EXPECT_EQ(container.read(c.tempo).low, 80);
        newer.reset();
        // With no panel at all the texts still take a reset.
        services::resetAllSearchFilters(container);
        EXPECT_EQ(container.read(desktop::tempoTextsProviderOf(c.type))->low->text(), "");
    }
}

}  // namespace
}  // namespace app::compact
