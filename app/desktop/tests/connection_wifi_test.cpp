// The connection dialog's Wi-Fi road through the native side to the keyboard simulator as a
// separate program, whose RTP-MIDI session runs in a network namespace of its own (the fixture of
// connection_wifi_test.h). Needs root and network namespaces; skipped otherwise.

#define CRATELOOM_MORE_LSAN_SUPPRESSIONS "leak:libonnxruntime.so\n"

#include <QAbstractButton>
#include <chrono>

#include "app/desktop/connection_dialog.h"
#include "app/desktop/connection_dialog_model.h"
#include "app/desktop/tests/connection_wifi_test.h"
#include "app/widgets/tests/popup_test.h"

namespace app::desktop {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Phase = WifiConnectingPhases::Phase;

class ConnectionWifiTest
    : public testing::ConnectionWifiTestOn<widgets::testing::PopupTestOn<services::testing::ServicesTest>> {
protected:
    QWidget* dialog() const { return layer("dialog.connection"); }
    ConnectionDialog* frame() const { return part<ConnectionDialog>(dialog(), "connection"); }
    template <class W = QAbstractButton>
    W* control(const QString& name) const {
        return frame() ? frame()->currentPage()->findChild<W*>("connection." + name) : nullptr;
    }
    bool shows(const QString& name) const {
        auto* widget = control<QWidget>(name);
        return widget && widget->isVisible();
    }

    // A second keyboard in a namespace of its own, linked to the test's namespace on a subnet of
    // its own; its address.
    std::string plugSecondKeyboard(const std::string& serial) {
        const std::string tag = std::to_string(getpid());
        const std::string subnet = "10.198." + std::to_string(getpid() % 200 + 20) + ".";
        second_ = "rtpm-c-" + tag;
        const std::string commands[] = {
            "ip netns add " + second_,
            "ip link add vx" + tag + " type veth peer name vy" + tag,
            "ip link set vx" + tag + " netns rtpm-a-" + tag,
            "ip link set vy" + tag + " netns " + second_,
            "ip -n rtpm-a-" + tag + " addr add " + subnet + "1/24 dev vx" + tag,
            "ip -n " + second_ + " addr add " + subnet + "2/24 dev vy" + tag,
            "ip -n " + second_ + " link set lo up",
            "ip -n rtpm-a-" + tag + " link set vx" + tag + " up",
            "ip -n " + second_ + " link set vy" + tag + " up",
        };
        for (const auto& command : commands) EXPECT_EQ(std::system(command.c_str()), 0) << command;
        secondRoot_ = crateloom::tools::makeTemporaryFolder("network-keyboard-2");
        secondKeyboard_ = std::make_unique<PeerProcess>(std::vector<std::string>{
            "ip", "netns", "exec", second_, KEYBOARD_SIMULATOR, "--root", secondRoot_.string(),
            "--keyboard", "model=ZRD-QT52,serial=" + serial, "--bind", subnet + "2", "--rtp-midi",
            subnet + "1"});
        EXPECT_TRUE(secondKeyboard_->WaitFor("READY", 10000).has_value());
        return subnet + "2";
    }
    ~ConnectionWifiTest() override {
        secondKeyboard_.reset();
        if (!second_.empty()) std::system(("ip netns del " + second_ + " 2>/dev/null").c_str());
        if (!secondRoot_.empty()) fs::remove_all(secondRoot_);
    }

    std::string second_;
    fs::path secondRoot_;
    std::unique_ptr<PeerProcess> secondKeyboard_;
};

TEST_F(ConnectionWifiTest, ConnectPlaysThePhasesInOrderAndOffersDoneNoSoonerThanTheirSum) {
    openConnectionDialog(page.get(), container, ConnectionVariant::ordinary, {nullptr, &service()});
    click(control("byWiFi"));
    click(control("next"));
    // The probe's deadlines race the simulator's answers, which come in real time.
    followRealTimeUntil([&] { return control("row.0") != nullptr; }, std::chrono::seconds(30));
    click(control("row.0"));
    screenshots("desktop_connection_client_select");
    click(control("connect"));
    ASSERT_EQ(frame()->currentPage()->objectName(), "connection.wifiConnecting");

    // Each phase shows after the one before it, from its own load; DONE waits for the last.
    std::vector<Phase> seen{Phase::start};
    milliseconds passed{0};
    auto shown = [&] {
        for (const Phase phase : {Phase::start, Phase::loop, Phase::end})
            if (shows("animation." + QString::number(int(phase)))) return phase;
        return Phase::complete;
    };
    EXPECT_EQ(shown(), Phase::start);
    screenshots("desktop_connection_wifi_start");
    while (shown() != Phase::complete) {
        ASSERT_LT(passed, milliseconds(8000));
        step();
        passed += milliseconds(100);
        if (shown() != seen.back()) seen.push_back(shown());
        if (shown() != Phase::complete) {
            click(control("done"));  // without effect before the last phase
            ASSERT_TRUE(dialog());
        }
    }
    EXPECT_EQ(seen, (std::vector<Phase>{Phase::start, Phase::loop, Phase::end, Phase::complete}));
    EXPECT_GE(passed, milliseconds(5780));
    EXPECT_TRUE(shows("complete"));
    followRealTimeUntil([&] { return connected().has_value(); }, std::chrono::seconds(30));
    EXPECT_EQ(connected(), (model::ConnectedInstrument{model::Instruments::qt52, "1.10", "N1",
                                                       model::ConnectType::network}));
    screenshots("desktop_connection_wifi_complete");
    click(control("done"));
    EXPECT_FALSE(dialog());
}

TEST_F(ConnectionWifiTest, AnIdentityLaterThanTheNetworkLimitConnectsNothing) {
    const auto list = ConnectionSelectModel::create(ConnectionRoad::wifi, container, service(), [] {});
    const auto probing = list->probe();
    stepUntil([&] { return probing.isDone(); }, 150);
    ASSERT_EQ(list->found().size(), 1u);
    list->choose(0);
    // The native side drops a reply after its own 10 s, counted from the request it sends after
    // its lead pause; the App's limit (10.1 s) counts from CONNECT. With a lead pause of 5 s a
    // reply 7.5 s after the request comes 12.5 s after CONNECT: well after the App's limit and
    // well before the native side's, so it is still published.
    adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
        settings.identityLeadPause = milliseconds(5000);
    });
    network_.process->Say("script 1 identity delay=7500");
    const auto before = container.read(services::selectedInstrumentProvider);
    const auto connecting = list->connect();
    followRealTimeUntil([&] { return connecting.isDone(); }, std::chrono::seconds(30));
    EXPECT_FALSE(connecting.result());
    EXPECT_FALSE(connected());
    // A CONNECT that failed leaves the selection as the user had it.
    EXPECT_EQ(container.read(services::selectedInstrumentProvider), before);
    // The late identity is published and still connects nothing.
    followRealTimeUntil([&] { return container.read(services::deviceModelSerialNumberProvider) == "N1"; },
                        std::chrono::seconds(10));
    engine::testing::drainEvents();
    EXPECT_FALSE(connected());
}

TEST_F(ConnectionWifiTest, ConnectReachesTheChosenKeyboardWhenTheProbeAskedTheOtherLast) {
    announceKeyboard(plugSecondKeyboard("N2"));
    const auto list = ConnectionSelectModel::create(ConnectionRoad::wifi, container, service(), [] {});
    const auto probing = list->probe();
    stepUntil([&] { return probing.isDone(); }, 250);
    ASSERT_EQ(list->found().size(), 2u);
    EXPECT_EQ(list->found()[0].serialNumber, "N1");
    EXPECT_EQ(list->found()[1].serialNumber, "N2");  // asked last
    list->choose(0);
    const auto connecting = list->connect();
    stepUntil([&] { return connecting.isDone(); }, 150);
    EXPECT_TRUE(connecting.result());
    EXPECT_EQ(connected(), (model::ConnectedInstrument{model::Instruments::qt52, "1.10", "N1",
                                                       model::ConnectType::network}));
}

}  // namespace
}  // namespace app::desktop
