// The preview ring: its fill over the preview's length on the services' clock (virtual time
// here), the spinning arc of short or unknown lengths, a length change continuing from the fraction
// reached, and the widget's place in its parent.

#include "app/widgets/preview_ring.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>

#include "app/services/clock.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::widgets {
namespace {

using namespace std::chrono_literals;
using services::PlayDuration;

class PreviewRingTest : public testing::WidgetsTest {
protected:
    // Shared by the rings of a test, so that one set() reaches those already made and gives later
    // ones their starting length.
    std::shared_ptr<services::PlayTimeStateNotifier> playTime =
        std::make_shared<services::PlayTimeStateNotifier>();
};

// The limit is one whole second: 999 ms spins and 1000 ms fills. A spinning ring has no fraction
// to give, so its value() is empty, and the two checks must agree in every case.
TEST_F(PreviewRingTest, LengthsUnderOneWholeSecondSpin) {
    const struct {
        PlayDuration length;
        bool spins;
    } cases[] = {{0ms, true}, {500ms, true}, {800ms, true}, {999ms, true}, {1000ms, false}, {4500ms, false}};
    for (const auto& c : cases) {
        const auto ring = RingProgress::created(c.length, services::now());
        EXPECT_EQ(ring.spinning(), c.spins) << c.length.count();
        EXPECT_EQ(ring.value(services::now()).has_value(), !c.spins) << c.length.count();
    }
}

// Of 2 s, 500 ms is 0.25 and the next 1500 ms reach 1.0. The ten seconds after that prove the
// value is capped and does not start over.
TEST_F(PreviewRingTest, FillsLinearlyOverTheLengthAndStaysFull) {
    const auto ring = RingProgress::created(2s, services::now());
    EXPECT_DOUBLE_EQ(*ring.value(services::now()), 0.0);
    advance(500ms);
    EXPECT_DOUBLE_EQ(*ring.value(services::now()), 0.25);
    advance(1500ms);
    EXPECT_DOUBLE_EQ(*ring.value(services::now()), 1.0);
    advance(10s);
    EXPECT_DOUBLE_EQ(*ring.value(services::now()), 1.0);
}

TEST_F(PreviewRingTest, ALengthChangeAtFortyPercentContinuesFromThere) {
    auto ring = RingProgress::created(10s, services::now());
    advance(4s);
    ASSERT_DOUBLE_EQ(*ring.value(services::now()), 0.4);
    // The current time goes in with the new length, because the fraction reached under the old
    // one, 4 s of 10 s, has to be kept as the new start.
    ring.durationChanged(20s, services::now());
    EXPECT_DOUBLE_EQ(*ring.value(services::now()), 0.4);
    // The remaining 60 % take 60 % of the new length.
    advance(6s);
    // 6 s of 20 s add 0.3 to the 0.4 kept; the whole rest of 0.6 takes 12 s.
    EXPECT_DOUBLE_EQ(*ring.value(services::now()), 0.7);
    advance(6s);
    EXPECT_DOUBLE_EQ(*ring.value(services::now()), 1.0);
}

TEST_F(PreviewRingTest, ASpinningRingStartsFromEmptyWhenTheLengthArrivesAndZeroFillsAtOnce) {
    auto ring = RingProgress::created(0ms, services::now());
    advance(3s);
    // The 3 s spent spinning do not count, so the fill starts at 0 now and 1 s of 4 s gives 0.25.
    ring.durationChanged(4s, services::now());
    EXPECT_DOUBLE_EQ(*ring.value(services::now()), 0.0);
    advance(1s);
    EXPECT_DOUBLE_EQ(*ring.value(services::now()), 0.25);
    // Zero means different things by moment: a ring created with it spins, but one that is already
    // filling jumps to full.
    ring.durationChanged(0ms, services::now());
    EXPECT_DOUBLE_EQ(*ring.value(services::now()), 1.0);
}

TEST_F(PreviewRingTest, TheWidgetFollowsThePlayersLengthAndSitsCentredAtItsFactor) {
    for (const auto mode : {Brightness::dark, Brightness::light}) {
        setMode(mode);
        // The pass in dark leaves 20 s behind, and the first ring has to start without a length in
        // the second pass too.
        playTime->set(0ms);
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        QWidget* places[3];
        for (auto*& place : places) {
            place = new QWidget;
            place->setFixedSize(64, 64);
            layout->addWidget(place);
        }
        layout->addStretch();
        auto page = window(row, QSize(300, 90));

        // Made while the length is still 0, so it spins; the other rings are made after a length
        // is known and fill at once.
        auto* spinning = new PreviewRing(1.0, 2.0, playTime, places[0]);
        spinning->show();
        EXPECT_TRUE(spinning->spinning());
        playTime->set(10s);  // the length arrives: the first ring fills from empty
        auto* partial = new PreviewRing(0.7, 1.0, playTime, places[1]);
        partial->show();
        // 0.7 of 64 is 44.8, which becomes 45, and the remaining 19 pixels leave 9 on the left and
        // at the top. With the factor 1.0 the ring takes its whole place.
        EXPECT_EQ(partial->geometry(), QRect(9, 9, 45, 45));
        EXPECT_EQ(spinning->geometry(), QRect(0, 0, 64, 64));
        advance(4s);
        EXPECT_DOUBLE_EQ(*partial->value(), 0.4);
        EXPECT_DOUBLE_EQ(*spinning->value(), 0.4);
        playTime->set(20s);
        EXPECT_DOUBLE_EQ(*partial->value(), 0.4);
        auto* fresh = new PreviewRing(1.0, 2.0, playTime, places[2]);  // shown again: from empty
        fresh->show();
        EXPECT_DOUBLE_EQ(*fresh->value(), 0.0);
        advance(6s);
        // The older ring goes on from 0.4 and adds 6 s of 20 s, giving 0.7; the fresh one has only
        // those 6 s, giving 0.3.
        EXPECT_DOUBLE_EQ(*partial->value(), 0.7);
        EXPECT_DOUBLE_EQ(*fresh->value(), 0.3);
        engine::testing::drainEvents();
        // The arc is the accent blue; it starts at the top of the ring.
        const QImage image = places[1]->grab().toImage();
        // In the place's coordinates the ring begins at row 9 and its middle is near column 31, so
        // this point is on the top edge just right of the middle.
        const QColor top = image.pixelColor(33, 9);
        EXPECT_GT(top.blue(), 200);
        EXPECT_LT(top.red(), 80);
        screenshot(page.get(), "preview_rings", mode);
    }
}

}  // namespace
}  // namespace app::widgets
