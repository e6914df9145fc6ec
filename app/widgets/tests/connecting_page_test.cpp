// The connection service's dialogs over a real page: the connecting dialog follows the service's
// flag, each close meets only its own dialog, the dialog goes when a connection fails with an
// error, and the firmware alert.

#include <gtest/gtest.h>

#include "app/services/connecting_service.h"
#include "app/services/controller.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/widgets/connecting_page.h"
#include "app/widgets/tests/popup_test.h"
#include "engine/messenger.h"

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

// The native side goes while a network probe waits on it: the probe fails with that error, and the
// connection it was part of leaves the service idle and the dialog closing, asked by the user or
// automatic alike.
TEST_F(ConnectingPageTest, AProbeThatFailsClosesTheDialog) {
    struct Case {
        const char* name;
        std::function<services::Task<>(services::ConnectingService&)> start;
    };
    const Case cases[] = {
        {"AskedSearch",
         [](services::ConnectingService& connecting) -> services::Task<> {
             auto searching = connecting.searchConnectableInstrumentToWIFI();
             co_await searching;
         }},
        {"AskedConnection",
         [](services::ConnectingService& connecting) -> services::Task<> {
             auto connectingSelected = connecting.connectSelectedInstrument();
             co_await connectingSelected;
         }},
        {"Automatic",
         [](services::ConnectingService& connecting) -> services::Task<> {
             auto connectingSelected = connecting.autoConnectInstrument();
             co_await connectingSelected;
         }},
    };
    // No MIDI on this machine: the USB part of a connection finds nothing.
    services::setMidiService(std::make_shared<services::MidiService>(nullptr));
    model::DeviceData announced;
    announced.type = model::ConnectType::network;
    model::NetworkDeviceData network;
    network.name = "Keyboard";
    network.port = 5004;
    network.address = "192.0.2.7";
    announced.networkDeviceData = network;
    container.notifier(services::deviceDataProvider)->add(announced);
    container.notifier(services::selectedInstrumentProvider)
        ->setValue(model::SelectedInstrument{model::Instruments::qt52, "A100"}, false);
    for (const auto& c : cases) {
        auto link = std::make_unique<engine::MessengerLink>();
        engine::BinaryReply held;
        link->host().setMessageHandler(services::Controller::kChannelName,
                                       [&](engine::Bytes, engine::BinaryReply reply) { held = std::move(reply); });
        services::setController(std::make_shared<services::Controller>(link->app()));
        const auto work = c.start(service);
        // Automatic work waits its lead first.
        for (int step = 0; !held && step < 30; ++step) {
            if (engine::testing::waitUntil([&] { return bool(held); }, milliseconds(50))) break;
            advance(milliseconds(100));
        }
        ASSERT_TRUE(held) << c.name;
        EXPECT_TRUE(layer("dialog.connecting")) << c.name;

        link.reset();
        held = {};
        ASSERT_TRUE(engine::testing::waitUntil([&] { return work.isDone(); })) << c.name;
        EXPECT_THROW(work.result(), services::TaskAbandoned) << c.name;
        EXPECT_FALSE(service.connecting()) << c.name;
        advance(std::chrono::seconds(1));
        engine::testing::drainEvents();
        EXPECT_TRUE(layerNames().isEmpty()) << c.name << ": " << layerNames().join(',').toStdString();
        services::setController(nullptr);
    }
    services::setMidiService(nullptr);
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
