// The compact user drive page in the 390 x 844 frame, against the real native side with the
// keyboard simulator in virtual time: the figures it shows as a table, the estimate read after the
// first paint, CLEAN UP declined and accepted, the tabs, and closing the page opened through
// openUserDrive sending MSD mode off once.

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "app/compact/drive_page.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/screens.h"
#include "app/compact/tests/compact_keyboard_test.h"
#include "app/widgets/dialog_layer.h"
#include "app/compact/user_drive.h"
#include "app/services/defrag_estimate.h"
#include "app/services/installed_lists.h"
#include "app/widgets/memory_bar.h"

namespace app::compact {
namespace {

using crateloom::tools::Operation;
using engine::testing::drainEvents;
using std::chrono::milliseconds;

constexpr std::int64_t kDriveMiB = 1024 * 1024;
constexpr std::int64_t kQt52Bytes = 2116026368;  // the model's expansion memory

TEST(CompactDriveFigures, UsedEstimateAndCapacityEachRoundedDown) {
    struct Case {
        double used;  // MB
        double after;
        double total;
        QString text;
    };
    const Case cases[] = {
        {1234.7, 1100.2, 4096, "1234 \u2192 1100 / 4096 MB"},
        // An estimate above the used size shows the used size twice.
        {500, 700, 4096, "500 \u2192 500 / 4096 MB"},
        // Before the first estimate.
        {1234.7, 0, 4096, "1234 \u2192 0 / 4096 MB"},
        {1023.99, 1023.99, 4096, "1023 \u2192 1023 / 4096 MB"},
        // No keyboard: nothing counts, whatever was reported last.
        {1234.7, 1100.2, 0, "0 \u2192 0 / 0 MB"},
    };
    for (const Case& c : cases) {
        const auto memory = desktop::driveMemory(static_cast<std::int64_t>(c.used * kDriveMiB),
                                                 static_cast<std::int64_t>(c.total * kDriveMiB),
                                                 c.after * kDriveMiB);
        EXPECT_EQ(desktop::driveMemoryText(memory), c.text);
    }
}

class CompactDrivePageTest : public testing::CompactKeyboardTest {
protected:
    void settle() {
        for (int i = 0; i < 5; ++i) {
            advance(milliseconds(400));
            drainEvents();
        }
    }
    // The page as the pop-up's USER DRIVE opens it: on the root stack, through openUserDrive.
    ExpansionDriveTop* openDrive() {
        if (!root) showCompactRoot();
        opening = openUserDrive(mobileScreen(), container);
        drainEvents();
        auto* drive = shown<ExpansionDriveTop>("compact.userDrive");
        EXPECT_TRUE(drive);
        return drive;
    }
    QString memoryText() const {
        auto* text = shown<widgets::PaletteText>("compact.userDrive.memoryText");
        return text ? text->text() : QString("(none)");
    }
    const widgets::MemoryBarPainter& bar() const {
        return shown<widgets::ExpansionMemoryBar>("compact.userDrive.memoryBar")->painter();
    }

    services::Task<> opening;
};

TEST_F(CompactDrivePageTest, TheEstimateIsReadAfterTheFirstPaintAndTheFiguresFollowTheProviders) {
    connectKeyboard();
    settle();
    const int listings = count(Operation::Listing);
    ExpansionDriveTop* drive = openDrive();
    ASSERT_TRUE(drive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    EXPECT_GT(count(Operation::Listing), listings);
    runUntil([&] { return drive->driveView(0) && drive->driveView(0)->lastAction().isDone(); });

    // Without a keyboard: the demo mode case below.
    struct Case {
        double used;  // MB
        double after;
        QString text;
        double kept;   // the blue part of the bar
        double freed;  // the yellow part after it
    };
    const double total = static_cast<double>(kQt52Bytes) / kDriveMiB;
    const Case cases[] = {
        {1234.7, 1100.2, "1234 \u2192 1100 / 2018 MB", 1100.2 / total, (1234.7 - 1100.2) / total},
        {500, 700, "500 \u2192 500 / 2018 MB", 500 / total, 0},
        {600, 0, "600 \u2192 0 / 2018 MB", 0, 600 / total},
        {0, 0, "0 \u2192 0 / 2018 MB", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        container.notifier(services::installedWaveSizeProvider)->set(static_cast<std::int64_t>(c.used * kDriveMiB));
        container.notifier(services::defragAfterSizeProvider)->set(c.after * kDriveMiB);
        drainEvents();
        EXPECT_EQ(memoryText(), c.text);
        EXPECT_NEAR(bar().first, c.kept, 1e-6);
        EXPECT_NEAR(bar().second, c.freed, 1e-6);
    }
    container.notifier(services::installedWaveSizeProvider)->set(1234 * kDriveMiB);
    container.notifier(services::defragAfterSizeProvider)->set(1100.0 * kDriveMiB);
    drainEvents();
    screenshots("user_drive");

    // The tabs show each type's own view, made when the tab is first shown.
    tap(shown("compact.userDrive.tab.multipad"));
    EXPECT_EQ(drive->viewModel().tab(), 2);
    ASSERT_TRUE(drive->driveView(2));
    EXPECT_EQ(drive->driveView(2)->viewModel().type(), widgets::ExpansionDriveEnum::multipad);
    EXPECT_FALSE(drive->driveView(1));
    runUntil([&] { return drive->driveView(2)->lastAction().isDone(); });
    settle();
}

TEST_F(CompactDrivePageTest, CleanUpDeclinedStartsNothingAndAcceptedRunsTheCleanUpOnTheKeyboard) {
    connectKeyboard();
    simulated->put("I:/Expansion/Gig/Warm Pad", "voice data");
    settle();
    ExpansionDriveTop* drive = openDrive();
    ASSERT_TRUE(drive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    runUntil([&] { return drive->driveView(0) && drive->driveView(0)->lastAction().isDone(); });
    settle();

    // CANCEL: nothing asked of the keyboard.
    const int before = count(Operation::Listing);
    tap(shown("compact.userDrive.cleanUp"));
    runUntil([&] { return layer("dialog.information") != nullptr; });
    screenshots("user_drive_clean_up_question");
    tap(part(layer("dialog.information"), "popup.cancel"));
    runUntil([&] { return drive->lastCleanUp().isDone(); });
    settle();
    EXPECT_EQ(count(Operation::Listing), before);
    EXPECT_FALSE(layer("dialog.information"));

    // CLEAN UP: the clean-up road reads the keyboard's voice packs and, as the App never filled
    // this memory, asks again; declined there, the keyboard is left as it was.
    tap(shown("compact.userDrive.cleanUp"));
    runUntil([&] { return layer("dialog.information") != nullptr; });
    tap(part(layer("dialog.information"), "popup.ok"));
    runUntil([&] { return drive->lastCleanUp().isDone(); });
    runUntil([&] { return count(Operation::Listing) > before && layer("dialog.information") != nullptr; });
    tap(part(layer("dialog.information"), "popup.cancel"));
    runUntil([&] { return drive->viewModel().cleanUpRun().isDone(); });
    EXPECT_EQ(count(Operation::Install), 0);
}

TEST_F(CompactDrivePageTest, ClosingThePageSendsMsdModeOffOnce) {
    connectKeyboard();
    settle();
    const int before = count(Operation::MsdModeOff);
    ExpansionDriveTop* drive = openDrive();
    ASSERT_TRUE(drive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    runUntil([&] { return drive->driveView(0) && drive->driveView(0)->lastAction().isDone(); });
    settle();
    // The keyboard picture does nothing.
    tap(shown("compact.userDrive.keyboard"));
    EXPECT_TRUE(layerNames().isEmpty()) << layerNames().join(", ").toStdString();
    EXPECT_EQ(count(Operation::MsdModeOff), before);

    tap(shown("compact.userDrive.back"));
    EXPECT_FALSE(shown("compact.userDrive"));
    runUntil([&] { return count(Operation::MsdModeOff) == before + 1; });
    settle();
    EXPECT_EQ(count(Operation::MsdModeOff), before + 1);
    EXPECT_TRUE(opening.isDone());
}

TEST_F(CompactDrivePageTest, InDemoModeWithoutAKeyboardTheFiguresAreZeroAndTheEstimateStays) {
    showCompactRoot();
    container.notifier(services::defragAfterSizeProvider)->set(300.0 * kDriveMiB);
    container.notifier(services::installedWaveSizeProvider)->set(600 * kDriveMiB);
    ExpansionDriveTop* drive = openDrive();
    ASSERT_TRUE(drive);
    runUntil([&] { return drive->viewModel().estimate().isDone(); });
    drainEvents();
    EXPECT_EQ(memoryText(), "0 \u2192 0 / 0 MB");
    EXPECT_EQ(bar().first, 0);
    EXPECT_EQ(bar().second, 0);
    EXPECT_EQ(container.read(services::defragAfterSizeProvider), 300.0 * kDriveMiB);
    screenshots("user_drive_demo");
}

}  // namespace
}  // namespace app::compact
