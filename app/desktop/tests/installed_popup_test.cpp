#include <gtest/gtest.h>

#include "app/desktop/installed_popup.h"
#include "app/services/preferences.h"
#include "app/widgets/tests/popup_test.h"

namespace app::desktop {
namespace {

using services::Task;

class DesktopInstalledPopupTest : public widgets::testing::PopupTest {
protected:
    QString word() const {
        for (auto* text : widgets::testing::childrenOfType<widgets::ParagraphText>(layer("dialog.installed"))) {
            if (text->objectName() == "popup.message") return text->text();
        }
        return {};
    }

    void storeShowInstruction(bool value) {
        const Task<> saved = services::saveShowInstruction(value);
        finished(saved);
    }
};

TEST_F(DesktopInstalledPopupTest, AfterAnInstallationTheInstructionDialogFollows) {
    const Task<> done = desktopInstalledPopup(page.get(), container);
    ASSERT_TRUE(layer("dialog.installed"));
    EXPECT_EQ(word(), "INSTALLED");
    screenshots("desktop_installed");
    // No time limit: it stays until the user closes it, and the function waits for that.
    advance(std::chrono::hours(1));
    engine::testing::drainEvents();
    EXPECT_FALSE(done.isDone());
    EXPECT_EQ(layerNames(), QStringList{"dialog.installed"});

    pressEscape();
    finished(done);
    // The function does not wait for the instruction dialog.
    EXPECT_EQ(layerNames(), QStringList{"dialog.instruction"});
    click(layer("dialog.instruction")->findChild<QWidget*>("instruction.close"));
    EXPECT_TRUE(layerNames().isEmpty());
}

TEST_F(DesktopInstalledPopupTest, WithTheInstructionsTurnedOffOnlyThePopUpShows) {
    storeShowInstruction(false);
    const Task<> done = desktopInstalledPopup(page.get(), container, true);
    EXPECT_EQ(word(), "INSTALLED");
    clickOutside(layer("dialog.installed"));
    finished(done);
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty());
}

TEST_F(DesktopInstalledPopupTest, AfterACleanUpItSaysCompleteAndNeverLeadsOn) {
    for (const bool stored : {true, false}) {
        storeShowInstruction(stored);
        const Task<> done = desktopInstalledPopup(page.get(), container, false);
        EXPECT_EQ(word(), "COMPLETE");
        if (stored) screenshots("desktop_complete");
        EXPECT_FALSE(done.isDone());
        pressEscape();
        finished(done);
        engine::testing::drainEvents();
        EXPECT_TRUE(layerNames().isEmpty());
    }
}

TEST_F(DesktopInstalledPopupTest, OnceTheBoxIsTickedLaterInstallationsShowThePopUpAlone) {
    const Task<> first = desktopInstalledPopup(page.get(), container);
    pressEscape();
    finished(first);
    QWidget* instruction = layer("dialog.instruction");
    ASSERT_TRUE(instruction);
    click(instruction->findChild<QWidget*>("instruction.neverShowAgain"));
    click(instruction->findChild<QWidget*>("instruction.close"));
    EXPECT_TRUE(layerNames().isEmpty());

    // Also after a restart: the preference is read from its file again.
    advance(services::PreferenceStore::kWriteDelay);
    services::PreferenceStore::closeInstance();
    const Task<> later = desktopInstalledPopup(page.get(), container);
    EXPECT_EQ(word(), "INSTALLED");
    pressEscape();
    finished(later);
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty());
}

TEST_F(DesktopInstalledPopupTest, WithoutAWindowItEndsAtOnce) {
    finished(desktopInstalledPopup(nullptr, container));
    EXPECT_TRUE(layerNames().isEmpty());
}

TEST_F(DesktopInstalledPopupTest, AClickOnTheCardDoesNotCloseIt) {
    const Task<> done = desktopInstalledPopup(page.get(), container);
    QWidget* popup = layer("dialog.installed");
    click(popup->findChild<QWidget*>("popup.message"));
    EXPECT_FALSE(done.isDone());
    clickOutside(popup);
    finished(done);
    EXPECT_EQ(layerNames(), QStringList{"dialog.instruction"});
}

TEST(DesktopInstalledPopupWidth, TheCardNarrowsOnlyInAWindowTooNarrowForIt) {
    struct Case {
        QSize window;
        int width;
    };
    for (const Case& c : {Case{{}, 800}, Case{{1280, 683}, 800}, Case{{890, 600}, 800},
                          Case{{889, 600}, 799}, Case{{390, 844}, 300}, Case{{120, 200}, 100}}) {
        EXPECT_EQ(InstalledPopup::cardWidth(c.window), c.width) << c.window.width();
    }
}

}  // namespace
}  // namespace app::desktop
