// BY USB > NEXT while the start's own reconnection runs, from the program's real entry. The
// selected keyboard, the ZRD-QT32 B200, is off but still announced on the network: its address is
// a loopback port the test holds, which takes the start's invitations and never answers. The
// ZRD-QT52 A100 is on the cable, at the simulator. The probe's rows show the QT52 without waiting
// for the start's work, which makes way and is asked again once the dialog has gone.

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <sstream>

#include "crateloom/host/tests/app_start_fixture.h"

namespace crateloom {
namespace {

// A discovery that announces `keyboard` once the App listens to it, at the next turn of the
// loop: the App binds its device list right after it starts the discovery.
class AnnouncedWhenListened : public services::AnnouncedServices {
public:
    explicit AnnouncedWhenListened(services::DiscoveredService keyboard) : keyboard_(std::move(keyboard)) {}

    void setListener(Listener listener) override {
        const bool first = listener && !announced_;
        services::AnnouncedServices::setListener(std::move(listener));
        if (!first) return;
        announced_ = true;
        QMetaObject::invokeMethod(
            qApp, [alive = std::weak_ptr<bool>(alive_), this] { if (alive.lock()) announce(keyboard_); },
            Qt::QueuedConnection);
    }

private:
    services::DiscoveredService keyboard_;
    bool announced_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// When NEXT is pressed: as soon as the dialog is there, while the start asks the QT52 who it is
// (the cable comes first), while the start invites the silent keyboard.
enum class Moment { atOnce, askingUsb, askingWiFi };

struct ProbeCase {
    const char* name;
    bool compact;
    Moment moment;
};
void PrintTo(const ProbeCase& probe, std::ostream* out) { *out << probe.name; }

class AppStartProbeAtStartTest : public AppStartTest, public ::testing::WithParamInterface<ProbeCase> {
protected:
    AppStartProbeAtStartTest() : AppStartTest(LOCAL_CATALOGUE_PATH) {}

    void SetUp() override {
        AppStartTest::SetUp();
        ASSERT_TRUE(silent_.bind(QHostAddress::LocalHost, 0));
        services::DiscoveredService keyboard;
        keyboard.type = services::kNetworkMidiServiceType;
        keyboard.name = "ZRD-QT32";
        keyboard.host = "keyboard.local";
        keyboard.port = silent_.localPort();
        // Reported as the keyboard's own address: a loopback one would not be asked.
        keyboard.addresses = {{"127.0.0.1", false}};
        network_ = std::make_shared<AnnouncedWhenListened>(keyboard);
        processNetwork_ = services::netWorkService();
        services::setNetWorkService(std::make_shared<services::NetWorkService>(
            [network = network_](std::string) -> services::Task<std::shared_ptr<services::ServiceDiscovery>> {
                co_return network;
            }));
    }
    void TearDown() override {
        AppStartTest::TearDown();
        services::setNetWorkService(processNetwork_);
    }

    QString named(const char* control) const {
        return (GetParam().compact ? QStringLiteral("compact.") : QString()) + QString::fromLatin1(control);
    }
    // The invitations the silent keyboard has received so far.
    int invitations() {
        while (silent_.hasPendingDatagrams()) {
            silent_.receiveDatagram();
            ++invitations_;
        }
        return invitations_;
    }
    // How many times the simulator's QT52 has been asked who it is.
    int identityRequests() {
        std::istringstream words(peers.simulatorCommand("counts 1"));
        for (std::string word; words >> word;) {
            if (word.rfind("identity=", 0) == 0) return std::stoi(word.substr(9));
        }
        return -1;
    }
    // The probe's row that names `model`.
    QWidget* rowOf(const QString& model) const {
        for (int index = 0; index < 4; ++index) {
            QWidget* row = shown(named("connection.row.") + QString::number(index));
            if (row && app::services::testing::paintedTexts(row).join(" ").contains(model)) return row;
        }
        return nullptr;
    }

    std::shared_ptr<AnnouncedWhenListened> network_;

private:
    std::shared_ptr<services::NetWorkService> processNetwork_;
    QUdpSocket silent_;
    int invitations_ = 0;
};

TEST_P(AppStartProbeAtStartTest, TheProbesRowsShowBeforeTheStartsWorkIsAskedAgain) {
    const ProbeCase& probe = GetParam();
    storeKeyboards(true);
    ASSERT_FALSE(HasFatalFailure());
    editPreferences(R"("selectedInstrument": "{\"instrument\": \"qt52\", \"serialNumber\": \"A100\"}")",
                    R"("selectedInstrument": "{\"instrument\": \"qt32\", \"serialNumber\": \"B200\"}")");
    ASSERT_FALSE(HasFatalFailure());
    if (probe.compact) {
        openCompact("compact.mobileScreen");
    } else {
        open("desktopMainPage");
    }
    ASSERT_FALSE(HasFatalFailure());
    openMyKeyboards(probe.compact);
    ASSERT_FALSE(HasFatalFailure());
    click(named("myKeyboards.addKeyboard"));
    click(named("connection.byUsb"));
    QWidget* next = shown(named("connection.next"));
    ASSERT_NE(next, nullptr);

    if (probe.moment == Moment::askingUsb) {
        ASSERT_TRUE(waitUntil([&] { return identityRequests() >= 1; }, std::chrono::seconds(20)));
    } else if (probe.moment == Moment::askingWiFi) {
        ASSERT_TRUE(waitUntil([&] { return invitations() > 0; }, std::chrono::seconds(20)))
            << "the start never invited the announced keyboard";
    }
    // Asked by the start so far, and the start's questions to the QT52 are over when it has
    // reached the network or asked the cable's keyboard already.
    const int askedBefore = identityRequests();
    const int invitedBefore = invitations();
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());

    ASSERT_TRUE(waitUntil([&] { return rowOf("ZRD-QT52") != nullptr; }, std::chrono::seconds(30)))
        << "the probe's rows";
    const int askedAtRows = identityRequests();
    const int invitedAtRows = invitations();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_probe_at_start_") +
                                                                         probe.name));
    // Between NEXT and the rows the QT52 was asked by the probe only (whose question an answer
    // to the start's, on its way at NEXT, may stand for), and the start's network part did not
    // begin: no reconnection over the cable and no invitation ran before the rows.
    if (probe.moment == Moment::atOnce) {
        EXPECT_LE(askedAtRows, 2) << "asked by the start at most once, and by the probe";
    } else {
        EXPECT_LE(askedAtRows, askedBefore + 1);
    }
    if (invitedBefore == 0) {
        EXPECT_EQ(invitedAtRows, 0) << "the start invited the silent keyboard before the rows";
    }
    EXPECT_FALSE(root->container().read(services::connectedInstrumentProvider).has_value());

    // The dialog closed, the start's work goes on: the selected keyboard is looked for again on
    // the network, and not found.
    click(named("connection.close"));
    // The closed dialog goes, as it does in the program's event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return invitations() > invitedAtRows; }, std::chrono::seconds(20)))
        << "the start's work was not asked again";
    ASSERT_TRUE(waitUntil([&] { return !services::connectingService().connecting(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(root->container().read(services::connectedInstrumentProvider).has_value());
    EXPECT_EQ(shown("popup.alert"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, AppStartProbeAtStartTest,
    ::testing::Values(ProbeCase{"atOnce", false, Moment::atOnce}, ProbeCase{"askingUsb", false, Moment::askingUsb},
                      ProbeCase{"askingWiFi", false, Moment::askingWiFi},
                      ProbeCase{"atOnceCompact", true, Moment::atOnce},
                      ProbeCase{"askingUsbCompact", true, Moment::askingUsb},
                      ProbeCase{"askingWiFiCompact", true, Moment::askingWiFi}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crateloom
