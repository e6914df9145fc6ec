// The memory bars: the fractions and the painters' geometry as case tables, pixel probes of the
// painted bars in both colour modes (with screenshots), and the install queue's size over
// catalogues loaded from the local content server.

#include "app/widgets/memory_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/services/catalogue_services.h"
#include "app/services/contents_lists.h"
#include "app/services/root_state.h"
#include "app/services/testing/content_server_test.h"
#include "app/widgets/tests/widgets_test.h"
#include "tools/content_server/content_fixtures.h"

namespace app::widgets {
namespace {

using services::ItemType;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class MemoryBarTest : public testing::WidgetsTestOn<services::testing::ContentServerTest> {
protected:
    // Fetching only starts a load, so each type's last load is awaited before the next one starts.
    // Tests that mark records as queued call this first, because the marks go to records of the
    // loaded lists.
    void loadCatalogues() {
        for (const auto type : services::kItemTypes) {
            catalogue.fetchContentsList(container, type, services::RootState::kModelsWithoutKeyboard);
            await(catalogue.lastLoad(type));
        }
    }
    services::CatalogueServices catalogue;
};

// The inputs are sizes and the last two fields the expected fractions of the total. Used 600 of
// 1000 with 200 to be freed keeps (600 - 200) / 1000 = 0.4 and frees 0.2. Freeing 300 when only
// 100 is used would give -0.2, which becomes 0, while the freed part stays 0.3. A total of zero
// gives two zeros instead of the result of a division by zero.
struct ExpansionCase {
    const char* name;
    double total, used, freed;
    double kept, freedFraction;
};
// Gives GoogleTest a readable name for a failing case; without it the struct would be printed as
// raw bytes.
void PrintTo(const ExpansionCase& c, std::ostream* os) { *os << c.name; }

class ExpansionBarTest : public MemoryBarTest, public ::testing::WithParamInterface<ExpansionCase> {};

TEST_P(ExpansionBarTest, KeptInBlueThenFreedInYellowOnTheTrack) {
    const auto& c = GetParam();
    const auto fractions = expansionMemoryFractions(c.total, c.used, c.freed);
    EXPECT_DOUBLE_EQ(fractions.first, c.kept);
    EXPECT_DOUBLE_EQ(fractions.second, c.freedFraction);

    auto* bar = expansionMemoryBar(c.total, c.used, c.freed);
    bar->setFixedHeight(12);
    const auto page = window(bar, QSize(200, 40));
    const int w = bar->width();
    // The probes below turn fractions into pixels with this width, so a bar the layout did not
    // stretch to the full page stops the test here.
    ASSERT_EQ(w, 200);
    const auto segments = bar->painter().segments(QSizeF(w, 12));
    // A zero fraction is expected to give no segment at all, not one of zero width.
    EXPECT_EQ(segments.first.has_value(), c.kept > 0);
    EXPECT_EQ(segments.second.has_value(), c.freedFraction > 0);
    for (const Brightness mode : {Brightness::light, Brightness::dark}) {
        setMode(mode);
        engine::testing::drainEvents();
        // Probe the middle of each tenth of the bar: blue, then yellow, then the track.
        for (int tenth = 0; tenth < 10; ++tenth) {
            // The probes sit at 0.05, 0.15 and so on up to 0.95, clear of the segment ends, which
            // fall on whole tenths. For 0.4 kept and 0.2 freed that means four blue probes, two
            // yellow ones at 0.45 and 0.55, and four on the track.
            const double x = (tenth + 0.5) / 10;
            const QColor expected = x < c.kept ? QColor::fromRgba(MemoryBarPainter::kFirstColor)
                                    : x < c.kept + c.freedFraction
                                        ? QColor::fromRgba(MemoryBarPainter::kSecondColor)
                                        : drovikColors().memoryBaseColor();
            // The track may be translucent: compare with the colour laid on the page.
            QImage reference(1, 1, QImage::Format_ARGB32_Premultiplied);
            reference.fill(drovikColors().mainBackgroundColor());
            // The unnamed painter is destroyed at the end of this statement, so painting on the
            // image has ended before its pixel is read.
            QPainter(&reference).fillRect(0, 0, 1, 1, expected);
            const QPoint at = bar->mapTo(page.get(), QPoint(int(x * w), 6));
            EXPECT_EQ(page->grab().toImage().pixelColor(at).name(), reference.pixelColor(0, 0).name())
                << modeName(mode) << " at " << x;
        }
        screenshot(page.get(), QString("expansion_memory_bar_") + c.name, mode);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ExpansionBarTest,
    ::testing::Values(ExpansionCase{"KeptAndFreed", 1000, 600, 200, 0.4, 0.2},
                      ExpansionCase{"FreedMoreThanUsed", 1000, 100, 300, 0.0, 0.3},
                      ExpansionCase{"NoKeyboard", 0, 0, 0, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClampCase {
    double in, out;
};
TEST(ClampFraction, BelowZeroIsZeroAboveOneIsOneNotANumberIsOne) {
    // Not a number fails every ordered comparison, so a clamp built from comparisons has to decide
    // that case by their order. The value pinned here is one, a full bar.
    for (const auto& c : {ClampCase{-0.5, 0}, ClampCase{0.25, 0.25}, ClampCase{1.5, 1},
                          ClampCase{kNaN, 1}}) {
        EXPECT_DOUBLE_EQ(clampFraction(c.in), c.out) << c.in;
    }
}

// The widths come from a bar 241 wide, of which one unit is left out of the fractions: 0.7 of the
// remaining 240 is 168 and 0.3 is 72. The source offset stays at 3 for queued widths up to 72 and
// is 4.5 for a width of 216.
struct ImageCase {
    const char* name;
    double used, queued;
    bool over;
    double installedWidth, queuedWidth, sourceLeft;  // on a bar 241 wide
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class ImageBarLayoutTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageBarLayoutTest, PicturesSegmentsAndTheSourceShift) {
    // This suite has no widget fixture, so the application is set up by hand before the pictures
    // are asked for.
    engine::testing::application();
    const auto& c = GetParam();
    const MemoryBarImagePainter painter{c.used, c.queued, &memoryBarPictures()};
    const auto layout = painter.layout(QSizeF(241, 24));
    // Exactly full counts as over: 0.7 + 0.3 reaches 1, while 0.7 + 0.2999 does not. Not a number
    // fills the whole 240 like a clamped one, yet is not over.
    EXPECT_EQ(layout.over, c.over);
    EXPECT_DOUBLE_EQ(layout.installed.width(), c.installedWidth);
    EXPECT_DOUBLE_EQ(layout.line.center().x(), c.installedWidth);
    // The separating line is centred on the end of the installed segment and the queued picture
    // starts one unit further on, at 169 when the installed part ends at 168.
    EXPECT_DOUBLE_EQ(layout.queuedTarget.left(), c.installedWidth + 1);
    EXPECT_DOUBLE_EQ(layout.queuedTarget.width(), c.queuedWidth);
    EXPECT_DOUBLE_EQ(layout.queuedSource.left(), c.sourceLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Fractions, ImageBarLayoutTest,
    ::testing::Values(ImageCase{"ExactlyFullIsOver", 0.7, 0.3, true, 168, 72, 3},
                      ImageCase{"JustBelowIsNormal", 0.7, 0.2999, false, 168, 0.2999 * 240, 3},
                      ImageCase{"UsedAboveOneTakesTheTrackLessOne", 1.5, 0, true, 240, 0, 3},
                      ImageCase{"ALargeQueueShiftsTheSource", 0.1, 0.9, true, 24, 216, 4.5},
                      ImageCase{"NotANumberIsFullButNotOver", kNaN, 0, false, 240, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryBarPictures, AllFourAreDecodedOnceAndKept) {
    engine::testing::application();
    const auto& pictures = memoryBarPictures();
    for (const auto& picture : pictures) EXPECT_FALSE(picture.isNull());
    // Equal addresses show that a second call hands back the same array, so painters may keep a
    // pointer to it as the layout test does.
    EXPECT_EQ(&memoryBarPictures(), &pictures);
}

// Which picture shows in a segment, by its dominant colour.
enum class Fill { blue, yellow, red, none };
// Grabs the whole window and maps the point into it, so what is judged is the bar as laid over the
// page. The colour ranges do not overlap, and whatever matches none of them, such as a bare page
// or track, is reported as none.
Fill fillAt(QWidget* bar, QPoint at) {
    QWidget* page = bar->window();
    const QColor c = page->grab().toImage().pixelColor(bar->mapTo(page, at));
    if (c.alpha() < 128) return Fill::none;
    if (c.blue() > 200 && c.red() < 80) return Fill::blue;
    if (c.red() > 200 && c.green() > 200 && c.blue() < 150) return Fill::yellow;
    if (c.red() > 200 && c.green() < 120) return Fill::red;
    return Fill::none;
}

// Totals and used sizes are in megabytes but the queue is in bytes, as the catalogue states it.
// The two fills are what the probes in the installed and the queued segment should find.
struct DriveBarCase {
    const char* name;
    double totalMB, usedMB, queuedBytes;  // queuedBytes: what the queue holds
    bool showQueue;
    Fill installed, queued;
};
void PrintTo(const DriveBarCase& c, std::ostream* os) { *os << c.name; }

class DriveInfoBarTest : public MemoryBarTest, public ::testing::WithParamInterface<DriveBarCase> {};

TEST_P(DriveInfoBarTest, ShowsTheInstalledAndQueuedPicturesPixelByPixel) {
    const auto& c = GetParam();
    // The queue: the catalogue's style S0 holds the queued bytes.
    auto styles = services::tools::sampleStyles({"Queued"});
    // Converted to a whole number first, because printing the double would add decimals, and a
    // size text with a fraction counts as nothing in the queue. 299.9 MB is 314467942.4 bytes and
    // becomes "314467942".
    styles[0]["filesize"] = std::to_string(static_cast<std::int64_t>(c.queuedBytes));
    server.setCatalogue("style", styles);
    loadCatalogues();
    container.notifier(services::allStyleListProvider)->markInstallQueue("S0", true);

    auto* bar = driveInfoMemoryBar(container, c.totalMB, c.usedMB, c.showQueue);
    bar->setFixedSize(241, 24);
    const auto page = window(bar, QSize(260, 40));
    // 700 of 1000 MB used: the installed segment ends at 168; the queued one starts at 169.
    EXPECT_EQ(fillAt(bar, QPoint(30, 12)), c.installed);
    // Pixel 180 lies in the queued segment, which in the cases with a queue on show runs from 169
    // nearly or exactly to the right edge.
    EXPECT_EQ(fillAt(bar, QPoint(180, 12)), c.queued);
    for (const Brightness mode : {Brightness::light, Brightness::dark}) {
        setMode(mode);
        engine::testing::drainEvents();
        screenshot(page.get(), QString("drive_info_memory_bar_") + c.name, mode);
    }
}

constexpr double kMB = 1024 * 1024;
// With 700 of 1000 MB used, a queue of 300 MB makes the bar exactly full, which turns both
// pictures red. A tenth of a megabyte less keeps them blue and yellow, and the same 300 MB has no
// effect when the queue is not shown.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DriveInfoBarTest,
    ::testing::Values(
        DriveBarCase{"QueueFillsTheRestIsOver", 1000, 700, 300 * kMB, true, Fill::red, Fill::red},
        DriveBarCase{"QueueJustShortIsNormal", 1000, 700, 299.9 * kMB, true, Fill::blue, Fill::yellow},
        DriveBarCase{"WithoutTheQueueOnlyInstalled", 1000, 700, 300 * kMB, false, Fill::blue, Fill::none},
        // No keyboard: an empty bar, not a full one.
        DriveBarCase{"NoKeyboardIsEmpty", 0, 0, 300 * kMB, true, Fill::none, Fill::none}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryBarTest, TheQueuedFractionFollowsTheCatalogues) {
    loadCatalogues();
    // The total is 1 MB, so the queued fraction is simply the queued bytes divided by 1048576:
    // V1's 2048 bytes give 0.001953125. The painter is read straight after each mark with no
    // events run in between, so the bar has to follow at once.
    auto* bar = driveInfoMemoryBar(container, 1, 0, true);
    const auto page = window(bar, QSize(200, 40));
    EXPECT_DOUBLE_EQ(bar->painter().queued, 0);
    container.notifier(services::allVoiceListProvider)->markInstallQueue("V1", true);
    EXPECT_DOUBLE_EQ(bar->painter().queued, 2048 / kMB);
    container.notifier(services::allVoiceListProvider)->markInstallQueue("V1", false);
    EXPECT_DOUBLE_EQ(bar->painter().queued, 0);
}

TEST_F(MemoryBarTest, TheQueueSizeSumsEveryQueuedRecordAndCountsAnUnreadableSizeAsNothing) {
    auto styles = services::tools::sampleStyles({"Plain", "Unreadable", "Fraction"});
    styles[0]["filesize"] = "1048576";
    styles[1]["filesize"] = "abc";
    styles[2]["filesize"] = "12.5";
    server.setCatalogue("style", styles);
    loadCatalogues();
    EXPECT_EQ(getQueueInstallSize(container), 0);
    EXPECT_DOUBLE_EQ(getQueueInstallSizeMB(container), 0);

    auto styleList = container.notifier(services::allStyleListProvider);
    for (const char* id : {"S0", "S1", "S2"}) styleList->markInstallQueue(id, true);
    container.notifier(services::allSongListProvider)->markInstallQueue("G1", true);
    container.notifier(services::allMultiPadListProvider)->markInstallQueue("M7", true);

    // The sum runs over styles, songs and multipads together. Of the three styles only the first
    // adds its 1048576 bytes; "abc" and "12.5" add nothing, even though both records are queued.
    // With 999 and 4096 for the other two records the total is 1053671.
    EXPECT_EQ(getQueueInstallSize(container), 1048576 + 999 + 4096);
    EXPECT_DOUBLE_EQ(getQueueInstallSizeMB(container), (1048576.0 + 999 + 4096) / 1024 / 1024);
}

}  // namespace
}  // namespace app::widgets
