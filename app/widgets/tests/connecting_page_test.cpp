// The connection service's dialogs over a real page: the connecting dialog follows the service's
// flag, each close meets only its own dialog, and the firmware alert.

#include <gtest/gtest.h>

#include "app/services/connecting_service.h"
#include "app/widgets/connecting_page.h"
#include "app/widgets/tests/popup_test.h"

namespace app::widgets {
namespace {

using std::chrono::milliseconds;

class ConnectingPageTest : public testing::PopupTest {
protected:
    void SetUp() override {
        binding = std::make_shared<WidgetConnectingPage>(page.get());
        service.setupProvidersForBuild(binding, container);
    }
    services::ProviderContainer container;
    std::shared_ptr<WidgetConnectingPage> binding;
    services::ConnectingService service;
};

TEST_F(ConnectingPageTest, TrueTwiceShowsOneDialog) {
    service.setConnecting(true);
    service.setConnecting(true);
    engine::testing::drainEvents();
    EXPECT_EQ(layerNames(), QStringList{"dialog.connecting"});
    screenshots("connecting_service_dialog");
    service.setConnecting(false);
    advance(std::chrono::seconds(1));
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty());
}

TEST_F(ConnectingPageTest, TrueThenFalseClosesOneSecondLaterAndSparesADialogOpenedMeanwhile) {
    service.setConnecting(true);
    engine::testing::drainEvents();
    service.setConnecting(false);
    // An alert opens in between, over the connecting dialog.
    binding->showFirmwareAlert();
    engine::testing::drainEvents();
    EXPECT_EQ(layerNames(), (QStringList{"dialog.connecting", "dialog.alert"}));
    advance(milliseconds(999));
    engine::testing::drainEvents();
    EXPECT_EQ(layerNames().size(), 2);
    advance(milliseconds(1));
    engine::testing::drainEvents();
    EXPECT_EQ(layerNames(), QStringList{"dialog.alert"});
}

TEST_F(ConnectingPageTest, FirmwareAlertSaysWhatToDo) {
    binding->showFirmwareAlert();
    engine::testing::drainEvents();
    QWidget* alert = layer("dialog.alert");
    ASSERT_TRUE(alert);
    bool found = false;
    for (ParagraphText* text : testing::childrenOfType<ParagraphText>(alert)) {
        if (text->objectName() == "popup.subMessage") {
            found = true;
            EXPECT_TRUE(text->text().startsWith(
                "THE FIRMWARE VERSION OF YOUR INSTRUMENT DOES NOT SUPPORT"));
        }
        EXPECT_NE(text->objectName(), "popup.mainMessage");
    }
    EXPECT_TRUE(found);
    screenshots("connecting_service_firmware_alert");
}

}  // namespace
}  // namespace app::widgets
