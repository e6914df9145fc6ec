// The compact connection sheet's Wi-Fi road (menu look) through the native side to the keyboard
// simulator as a separate program, whose RTP-MIDI session runs in a network namespace of its own
// (the desktop's Wi-Fi fixture). Needs root and network namespaces; skipped otherwise.

#define CRATELOOM_MORE_LSAN_SUPPRESSIONS "leak:libonnxruntime.so\n"

#include "app/compact/connection_sheet.h"
#include "app/compact/tests/compact_test.h"
#include "app/compact/tests/connection_sheet_test.h"
#include "app/desktop/phase_animation.h"
#include "app/desktop/tests/connection_wifi_test.h"

namespace app::compact {
namespace {

using namespace testing;
using std::chrono::milliseconds;
using Phase = desktop::WifiConnectingPhases::Phase;

class CompactConnectionWifiTest
    : public desktop::testing::ConnectionWifiTestOn<ConnectionSheetTestOn<CompactTest>> {
protected:
    void SetUp() override {
        ConnectionWifiTestOn::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        page->layout()->addWidget(new QWidget);
        showPage();
    }
    // The sheet connects through the process's connecting service.
    services::ConnectingService& service() override { return services::connectingService(); }

    // BY Wi-Fi, NEXT, and the network keyboard's row chosen once the probe has listed it.
    ConnectionSelectPage* chooseListedKeyboard() {
        open();
        press("byWiFi");
        press("next");
        // The probe's deadlines race the simulator's answers, which come in real time.
        followRealTimeUntil([&] { return control("row.0") != nullptr; }, std::chrono::seconds(30));
        press("row.0");
        return dynamic_cast<ConnectionSelectPage*>(top());
    }
    ConnectionConnectingPage* pressConnect() {
        press("connect");
        return dynamic_cast<ConnectionConnectingPage*>(top());
    }
    static Phase shownPhase(ConnectionConnectingPage* connecting) {
        auto* animation = connecting->animation();
        return animation && animation->isVisible() ? animation->phase() : Phase::complete;
    }
    // Steps the services' clock until the page's phases are over; each phase is on view at least
    // its own wait, counted from its load, and DONE does nothing before. The time that took.
    milliseconds runPhases(ConnectionConnectingPage* connecting) {
        const std::pair<Phase, milliseconds> waits[] = {
            {Phase::start, milliseconds(980)}, {Phase::loop, milliseconds(3000)}, {Phase::end, milliseconds(1800)}};
        std::vector<Phase> seen{shownPhase(connecting)};
        milliseconds passed{0}, since{0};
        while (seen.back() != Phase::complete) {
            if (passed > milliseconds(8000)) {
                ADD_FAILURE() << "the phases never ended";
                break;
            }
            press("done");
            EXPECT_TRUE(isOpen());
            step();
            passed += milliseconds(100);
            const Phase now = shownPhase(connecting);
            if (now == seen.back()) continue;
            const auto wait = waits[seen.size() - 1];
            EXPECT_EQ(seen.back(), wait.first);
            EXPECT_GE(passed - since, wait.second) << int(wait.first);
            since = passed;
            seen.push_back(now);
        }
        EXPECT_EQ(seen, (std::vector<Phase>{Phase::start, Phase::loop, Phase::end, Phase::complete}));
        return passed;
    }
};

TEST_F(CompactConnectionWifiTest, TheListedKeyboardConnectsAndDoneFollowsThePhasesAndTheIdentity) {
    auto* list = chooseListedKeyboard();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rowLabels(), std::vector<QString>{"ZRD-QT52"});
    EXPECT_DOUBLE_EQ(opacity("connect"), 1.0);
    screenshots("connection_wifi_network_select");
    auto* connecting = pressConnect();
    ASSERT_NE(connecting, nullptr) << pageName().toStdString();
    EXPECT_GE(runPhases(connecting), milliseconds(980 + 3000 + 1800));
    followRealTimeUntil([&] { return connected().has_value(); }, std::chrono::seconds(30));
    EXPECT_EQ(connected(), (model::ConnectedInstrument{model::Instruments::qt52, "1.10", "N1",
                                                       model::ConnectType::network}));
    EXPECT_EQ(container.read(services::selectedInstrumentProvider),
              (model::SelectedInstrument{model::Instruments::qt52, "N1"}));
    EXPECT_DOUBLE_EQ(opacity("done"), 1.0);
    EXPECT_FALSE(layer("dialog.alert"));
    press("done");
    EXPECT_FALSE(isOpen());
}

TEST_F(CompactConnectionWifiTest, BackMidPhaseKeepsTheChoiceAndConnectAgainStartsThePhasesAnew) {
    auto* list = chooseListedKeyboard();
    ASSERT_NE(list, nullptr);
    auto* first = pressConnect();
    ASSERT_NE(first, nullptr);
    stepUntil([&] { return shownPhase(first) == Phase::loop; }, 30);
    const auto firstPhases = first->phases();
    press("back");
    ASSERT_EQ(top(), list);
    EXPECT_EQ(rowLabels().size(), 1u);
    EXPECT_EQ(list->model()->chosen(), 0u);
    // CONNECT is inert until the first connection has answered.
    followRealTimeUntil([&] { return !list->pending(); }, std::chrono::seconds(30));
    auto* second = pressConnect();
    ASSERT_NE(second, nullptr) << pageName().toStdString();
    EXPECT_NE(second->phases(), firstPhases);
    EXPECT_EQ(shownPhase(second), Phase::start);
    EXPECT_GE(runPhases(second), milliseconds(980 + 3000 + 1800));
    EXPECT_EQ(firstPhases->phase(), Phase::loop);
    followRealTimeUntil([&] { return opacity("done") == 1.0; }, std::chrono::seconds(30));
    EXPECT_TRUE(connected());
    press("done");
    EXPECT_FALSE(isOpen());
}

// Closed mid-phase, the sheet's waits and the connection's answer, in time or missing, show
// nothing later; the connection itself is the model's and still connects when answered.
TEST_F(CompactConnectionWifiTest, CloseMidPhaseLeavesNoLateEffect) {
    for (const bool answers : {false, true}) {
        ASSERT_NE(chooseListedKeyboard(), nullptr);
        if (!answers) network_.process->Say("script 1 identity withhold");
        auto* connecting = pressConnect();
        ASSERT_NE(connecting, nullptr);
        stepUntil([&] { return shownPhase(connecting) == Phase::loop; }, 30);
        const auto phases = connecting->phases();
        press("close");
        ASSERT_FALSE(isOpen());
        // Past the network identity limit (10100 ms) and the phases' end.
        for (int steps = 0; steps < 120; ++steps) step();
        EXPECT_EQ(phases->phase(), Phase::loop) << answers;
        EXPECT_TRUE(widgets::openDialogLayers(page.get()).empty()) << answers;
        EXPECT_EQ(connected().has_value(), answers);
        network_.process->Say("clear 1");
    }
}

}  // namespace
}  // namespace app::compact
