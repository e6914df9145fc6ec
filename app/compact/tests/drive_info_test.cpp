// The keyboard pop-up: its name for the keyboard and its figures as tables, the figures and the
// name following the providers while it is open, and USER DRIVE against the real native side
// with the keyboard simulator: the preview stops, the drive page covers the pop-up, and MSD mode
// off goes to the keyboard once, only after the page has closed. The services' clock runs in
// virtual time.

#include <gtest/gtest.h>

#include "app/compact/drive_info.h"
#include "app/compact/screens.h"
#include "app/compact/tests/compact_keyboard_test.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/memory_bar.h"

namespace app::compact {
namespace {

using crateloom::tools::Operation;
using engine::testing::drainEvents;
using engine::testing::waitUntil;
using model::Instruments;
using std::chrono::milliseconds;
using testing::CompactTest;

constexpr std::int64_t kMiB = 1024 * 1024;

struct Entry {
    Instruments instrument;
    std::string serial;
    std::string name;
};

std::vector<std::shared_ptr<model::MyKeyboardItem>> saved(const std::vector<Entry>& entries) {
    std::vector<std::shared_ptr<model::MyKeyboardItem>> list;
    for (const Entry& entry : entries) {
        auto item = std::make_shared<model::MyKeyboardItem>();
        item->instrument = entry.instrument;
        item->serialNumber = entry.serial;
        item->userDefinedName = entry.name;
        list.push_back(item);
    }
    return list;
}

TEST(CompactDriveInfoName, TheFirstEntryOfTheSelectedKeyboardNamesItElseTheModelName) {
    struct Case {
        std::optional<model::SelectedInstrument> selected;
        Instruments connected;
        std::vector<Entry> entries;
        QString name;
        const char* what;
    };
    const model::SelectedInstrument a100{Instruments::qt52, "A100"};
    const Case cases[] = {
        {a100, Instruments::qt52, {{Instruments::qt52, "A100", "Stage"}}, "Stage", "named"},
        {a100, Instruments::qt52, {{Instruments::qt52, "A100", ""}}, "ZRD-QT52", "unnamed"},
        {a100,
         Instruments::qt52,
         {{Instruments::qt52, "B200", "Other"}, {Instruments::qt52, "A100", "Mine"}},
         "Mine",
         "same model, the selected serial number"},
        {a100,
         Instruments::qt52,
         {{Instruments::qt52, "A100", ""}, {Instruments::qt52, "A100", "Later"}},
         "ZRD-QT52",
         "the first matching entry counts"},
        // No serial number is added when no entry matches.
        {a100, Instruments::qt52, {{Instruments::qt52, "B200", "Other"}}, "ZRD-QT52", "no match"},
        {model::SelectedInstrument{Instruments::corvane2, "A100"},
         Instruments::corvane2,
         {{Instruments::qt52, "A100", "Stage"}},
         "Corvane2",
         "another model's entry"},
        {std::nullopt,
         Instruments::qt52,
         {{Instruments::qt52, "A100", "Stage"}},
         "ZRD-QT52",
         "no keyboard selected"},
    };
    for (const Case& c : cases) {
        const model::ConnectedInstrument connected{c.connected, "1.10", "A100",
                                                   model::ConnectType::network};
        EXPECT_EQ(driveInfoName(c.selected, connected, saved(c.entries)), c.name) << c.what;
    }
}

class CompactDriveInfoTest : public CompactTest {
protected:
    void connect(Instruments instrument, std::string serial = "A100") {
        container.notifier(services::connectedInstrumentProvider)
            ->setValue(model::ConnectedInstrument{instrument, "1.10", std::move(serial),
                                                  model::ConnectType::network});
        drainEvents();
    }
    QString text(const QString& name) const {
        auto* label = shown<widgets::PaletteText>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    widgets::DriveInfoMemoryBar* bar() const {
        return shown<widgets::DriveInfoMemoryBar>("compact.driveInfo.bar");
    }
};

TEST_F(CompactDriveInfoTest, TheFiguresSetTheInstalledWavesAgainstTheModelsWaveMemory) {
    struct Case {
        Instruments model;
        std::int64_t installed;
        QString usage;
        double usedMB;
        double fraction;  // of the bar, before it is drawn
        bool fullBar;
    };
    // Wave memories: ZRD-QT32 1052770304 bytes (1004 MB), ZRD-QT52 2116026368 (2018 MB),
    // Corvane2 3221225472 (3072 MB).
    const Case cases[] = {
        {Instruments::qt32, 0, "0/1004MB", 0, 0, false},
        {Instruments::corvane2, 768 * kMiB, "768/3072MB", 768, 0.25, false},
        // Rounded down, not to the nearest.
        {Instruments::qt52, 1572864, "1/2018MB", 1.5, 1.5 / (2116026368.0 / kMiB), false},
        {Instruments::qt32, kMiB - 1, "0/1004MB", (kMiB - 1.0) / kMiB, (kMiB - 1.0) / 1052770304.0,
         false},
        // More than the memory: the bar is full and the text shows both figures as they are.
        {Instruments::qt32, 2048 * kMiB, "2048/1004MB", 2048, 2048 * kMiB / 1052770304.0, true},
    };
    showCompactRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage.toStdString());
        connect(c.model);
        container.notifier(services::installedWaveSizeProvider)->set(c.installed);
        const auto handle = showInstrumentDriveInfo(mobileScreen(), container);
        drainEvents();
        auto* info = shown<InstrumentDriveInfo>("compact.driveInfo");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(text("compact.driveInfo.usage"), c.usage);
        EXPECT_DOUBLE_EQ(info->figures().usedMB, c.usedMB);
        EXPECT_EQ(text("compact.driveInfo.model"),
                  QString::fromUtf8(model::info(c.model).modelName.data()));
        ASSERT_NE(bar(), nullptr);
        EXPECT_NEAR(bar()->painter().used, c.fraction, 1e-12);
        EXPECT_EQ(bar()->painter().queued, 0);
        const QSizeF size = bar()->size();
        EXPECT_EQ(bar()->painter().layout(size).installed.width() == size.width() - 1, c.fullBar);
        handle.close();
        drainEvents();
    }
}

TEST_F(CompactDriveInfoTest, AnOpenPopUpFollowsTheWaveSizeTheKeyboardListAndTheConnection) {
    showCompactRoot();
    container.notifier(services::selectedInstrumentProvider)
        ->setValue(model::SelectedInstrument{Instruments::qt52, "A100"}, false);
    connect(Instruments::qt52);
    const auto handle = showInstrumentDriveInfo(mobileScreen(), container);
    drainEvents();
    EXPECT_EQ(text("compact.driveInfo.name"), "ZRD-QT52");
    EXPECT_EQ(text("compact.driveInfo.usage"), "0/2018MB");

    container.notifier(services::installedWaveSizeProvider)->set(512 * kMiB);
    drainEvents();
    EXPECT_EQ(text("compact.driveInfo.usage"), "512/2018MB");
    EXPECT_NEAR(bar()->painter().used, 512.0 * kMiB / 2116026368, 1e-12);

    auto keyboards = container.notifier(services::myKeyboardsListProvider);
    await(keyboards->addValue(Instruments::qt52, "A100"));
    await(keyboards->changeName(Instruments::qt52, "A100", "Stage Left"));
    drainEvents();
    EXPECT_EQ(text("compact.driveInfo.name"), "Stage Left");
    EXPECT_EQ(text("compact.driveInfo.model"), "ZRD-QT52");

    // Another keyboard selected: its entry is not there, so the model name shows.
    container.notifier(services::selectedInstrumentProvider)
        ->setValue(model::SelectedInstrument{Instruments::qt52, "B200"}, false);
    drainEvents();
    EXPECT_EQ(text("compact.driveInfo.name"), "ZRD-QT52");

    // Another model connected: its own capacity.
    connect(Instruments::corvane2, "C300");
    EXPECT_EQ(text("compact.driveInfo.usage"), "512/3072MB");
    EXPECT_EQ(text("compact.driveInfo.model"), "Corvane2");
    EXPECT_TRUE(handle.isOpen());
}

class CompactDriveInfoKeyboardTest : public testing::CompactKeyboardTest {
protected:
    int msdModeOffs() { return count(Operation::MsdModeOff); }
    // Lets an MSD mode off that was sent reach the keyboard (it waits 300 ms after the lock).
    void settle() {
        for (int i = 0; i < 5; ++i) {
            advance(milliseconds(400));
            drainEvents();
        }
    }
};

TEST_F(CompactDriveInfoKeyboardTest, UserDriveSendsMsdModeOffOnceAfterTheDrivePageHasClosed) {
    showCompactRoot();
    connectKeyboard();
    settle();
    const int before = msdModeOffs();
    const auto handle = showInstrumentDriveInfo(mobileScreen(), container);
    drainEvents();
    ASSERT_NE(shown("compact.driveInfo"), nullptr);

    auto player = container.notifier(services::justAudioStateProvider);
    player->play("V1", servedWav("V1", 3000));
    ASSERT_TRUE(waitUntil([&] { return player->state() == services::AudioState::playing; },
                          std::chrono::seconds(20)));

    // The preview stops; the drive page covers the shell and the pop-up; nothing is sent on the
    // way in.
    tap(shown("compact.driveInfo.userDrive"));
    EXPECT_TRUE(waitUntil([&] { return player->state() == services::AudioState::paused; }));
    ASSERT_EQ(rootStack()->depth(), 2u);
    EXPECT_TRUE(shown("compact.userDrive"));
    EXPECT_FALSE(shown("compact.driveInfo"));
    EXPECT_TRUE(handle.isOpen());
    settle();
    EXPECT_EQ(msdModeOffs(), before);

    // Back from the page: the pop-up shows again, and the keyboard leaves its file-transfer
    // mode once.
    ASSERT_TRUE(rootStack()->pop());
    drainEvents();
    EXPECT_TRUE(shown("compact.driveInfo"));
    runUntil([&] { return msdModeOffs() == before + 1; });
    settle();
    EXPECT_EQ(msdModeOffs(), before + 1);
}

}  // namespace
}  // namespace app::compact
