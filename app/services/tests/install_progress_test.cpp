// The file counters and the installing dialog's phase logic, fed with progress reports as the
// native side sends them.

#include <gtest/gtest.h>

#include "app/services/install_progress.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

// The total is fixed at 1 MiB (1 << 20 = 1048576 bytes), so a case varies only the sent amount and
// the progress value. A report is complete once its sent amount is 1 << 20.
BridgeProgressInfo report(std::uint64_t sent, double progress) {
    BridgeProgressInfo info;
    info.set_totalfilesize(1 << 20);
    info.set_totalsendsize(sent);
    info.set_progressper(progress);
    return info;
}

class InstallProgressTest : public testing::ServicesTest {};

TEST_F(InstallProgressTest, CountersCountUpFromTheirResetAndTheTotalStays) {
    bindFileCounters(container);
    // The app-wide accessors must return this container's own notifiers. Otherwise the writes made
    // through them below would not show up in container.read.
    ASSERT_EQ(totalFileCountNotifier(), container.notifier(totalFileCountProvider));
    ASSERT_EQ(currentFileCountNotifier(), container.notifier(currentFileCountProvider));
    totalFileCountNotifier()->setValue(7);
    const auto counter = appWideDownloadCounter();
    for (int i = 0; i < 3; ++i) counter->countUp();
    EXPECT_EQ(container.read(currentFileCountProvider), 3);

    // The next job's binding resets the count; the total stays until the job sets it.
    bindFileCounters(container);
    EXPECT_EQ(container.read(currentFileCountProvider), 0);
    EXPECT_EQ(container.read(totalFileCountProvider), 7);
}

struct SizeCase {
    std::uint64_t bytes;
    const char* text;
};

TEST_F(InstallProgressTest, SentSizeIsMebibytesWithThreeDecimals) {
    // 524 / 1048576 is 0.00049973 and rounds down to 0.000, while 525 / 1048576 is 0.00050068 and
    // becomes 0.001. The last row needs a 64-bit shift, as 3 << 30 does not fit in a 32-bit int.
    for (const auto& c : {SizeCase{0, "0.000"}, SizeCase{524, "0.000"}, SizeCase{525, "0.001"},
                          SizeCase{1 << 20, "1.000"}, SizeCase{1536u << 10, "1.500"},
                          SizeCase{std::uint64_t{3} << 30, "3072.000"}}) {
        EXPECT_EQ(formatSentSize(c.bytes), c.text) << c.bytes;
    }
}

struct PhaseCase {
    const char* name;
    std::vector<BridgeProgressInfo> reports;
    InstallingDialogState::Phase phase;
    // In the downloading phase the bar is the file share, 1 / 4 = 0.25, whatever progress was
    // reported. In the transferring phase it is the progress of the last report.
    double bar;  // with 1 of 4 files downloaded
    bool transferred;
};

TEST_F(InstallProgressTest, ThePhaseFollowsTheSentAmount) {
    using Phase = InstallingDialogState::Phase;
    // The phase changes at 525 bytes, the first amount that the size text shows as more than
    // 0.000. The second case reports progress of 0.2 and 0.4 but stays at 524 bytes, so the bar
    // keeps the file share.
    const PhaseCase cases[] = {
        {"NoReport", {}, Phase::downloading, 0.25, false},
        {"BelowFiveHundredTwentyFiveBytes", {report(100, 0.2), report(524, 0.4)}, Phase::downloading, 0.25, false},
        {"FiveHundredTwentyFiveBytes", {report(525, 0.3)}, Phase::transferring, 0.3, false},
        {"Half", {report(525, 0.3), report(1 << 19, 0.5)}, Phase::transferring, 0.5, false},
        {"Whole", {report(1 << 20, 1.0)}, Phase::transferring, 1.0, true},
    };
    for (const auto& c : cases) {
        InstallingDialogState state(CancellationToken(), {});
        bool transferred = false;
        // Only the answer to the last report is kept, so a case states whether its final report
        // completes the transfer.
        for (const auto& r : c.reports) transferred = state.onProgress(r);
        EXPECT_EQ(state.phase(), c.phase) << c.name;
        EXPECT_DOUBLE_EQ(state.barValue(1, 4), c.bar) << c.name;
        EXPECT_EQ(transferred, c.transferred) << c.name;
    }
}

TEST_F(InstallProgressTest, ANoFileJobShowsAnEmptyBar) {
    const InstallingDialogState state(CancellationToken(), {});
    EXPECT_EQ(state.barValue(0, 0), 0.0);
    // With a total of 0 there is no share to compute, so the bar is 0.0 even when the downloaded
    // count is not.
    EXPECT_EQ(state.barValue(3, 0), 0.0);
}

TEST_F(InstallProgressTest, CancelActsOnceForTheDialogsWholeLife) {
    struct Case {
        const char* name;
        std::uint64_t sentBeforePress;
        bool tokenCancelled;
        int cancelSends;
    };
    // The phase at the moment of the press decides what cancel does: while downloading it cancels
    // the token, and with 4096 bytes sent it calls the send callback and leaves the token alone.
    for (const auto& c : {Case{"WhileDownloading", 0, true, 0}, Case{"WhileTransferring", 4096, false, 1}}) {
        const CancellationToken token;
        int cancelSends = 0;
        InstallingDialogState state(token, [&] { ++cancelSends; });
        if (c.sentBeforePress) state.onProgress(report(c.sentBeforePress, 0.1));
        EXPECT_TRUE(state.cancelEnabled()) << c.name;
        state.pressCancel();
        EXPECT_FALSE(state.cancelEnabled()) << c.name;
        // Later reports move the phase on; the button stays off and no second cancel goes out.
        state.onProgress(report(1 << 19, 0.5));
        // In the first case this second press falls in the transferring phase, where a first press
        // would have sent a cancel. The expected count of 0 shows that the earlier press still
        // blocks it.
        state.pressCancel();
        EXPECT_FALSE(state.cancelEnabled()) << c.name;
        EXPECT_EQ(token.isCancelled(), c.tokenCancelled) << c.name;
        EXPECT_EQ(cancelSends, c.cancelSends) << c.name;
    }
}

}  // namespace
}  // namespace app::services
