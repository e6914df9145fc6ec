// The keyboard roads from the program's real entry, each counted at the keyboard simulator: what
// every keyboard is asked along one road. A keyboard the App knows already (connected, or just
// identified by the probe) is not asked who it is again, and a keyboard that stays connected does
// not load its lists again. A keyboard swapped for another at its port after the probe is asked
// again: the probe's answer was another keyboard's.

#include "crateloom/host/tests/app_start_fixture.h"

#include <map>
#include <sstream>

namespace crateloom {
namespace {

enum class Road {
    start,                 // the stored keyboard connected at the start
    returnAfterLoss,       // the connected keyboard lost and back
    probeNoKeyboard,       // BY USB > NEXT with no keyboard attached (and none selected)
    probeOneNotConnected,  // BY USB > NEXT, one keyboard attached, none selected or connected
    probeOneConnected,     // BY USB > NEXT, the one keyboard connected
    probeTwoOneConnected,  // BY USB > NEXT, two keyboards, one of them connected
    connectOther,          // BY USB > NEXT, then CONNECT of the other keyboard
    connectConnected,      // BY USB > NEXT, then CONNECT of the keyboard already connected
    connectSwapped,        // BY USB > NEXT, the second keyboard swapped for another, then CONNECT of it
    connectBesideSwapped,  // BY USB > NEXT, the second keyboard swapped, then CONNECT of the first
    switchKeyboards,       // my keyboards: the other keyboard's tile
    wifiProbeOverUsb,      // BY Wi-Fi > NEXT while a USB keyboard is connected
    demoModeAtStart,       // demo mode switched on while the start's reconnection is due
};

// What the road asks of one keyboard: who it is (the identity exchange) and its lists (a new
// connection's loading).
struct Asked {
    int identity = 0;
    int lists = 0;
    bool operator==(const Asked&) const = default;
};

struct RoadCase {
    const char* name;
    Road road;
    bool compact;
    bool twoKeyboards;
    Asked first;   // the ZRD-QT52 A100, stored and selected
    Asked second;  // the ZRD-QT32 B200, when there are two
};

void PrintTo(const Asked& asked, std::ostream* out) {
    *out << "identity " << asked.identity << ", lists " << asked.lists;
}
void PrintTo(const RoadCase& road, std::ostream* out) { *out << road.name; }

class AppStartRoadsTest : public AppStartTest, public ::testing::WithParamInterface<RoadCase> {
protected:
    AppStartRoadsTest()
        : AppStartTest(LOCAL_CATALOGUE_PATH, GetParam().twoKeyboards
                                                 ? QStringList{"--keyboard", "model=ZRD-QT32,serial=B200"}
                                                 : QStringList{}) {}

    Road road() const { return GetParam().road; }
    QString named(const char* control) const {
        return (GetParam().compact ? QStringLiteral("compact.") : QString()) + QString::fromLatin1(control);
    }

    // The simulator's counts of keyboard `n`, by operation.
    std::map<std::string, int> counts(int n) {
        std::map<std::string, int> result;
        std::istringstream words(peers.simulatorCommand("counts " + std::to_string(n)));
        std::string word;
        while (words >> word) {
            const auto equals = word.find('=');
            if (equals != std::string::npos) result[word.substr(0, equals)] = std::stoi(word.substr(equals + 1));
        }
        return result;
    }
    Asked asked(int n) {
        auto all = counts(n);
        return {all["identity"], all["drive-list"]};
    }
    static Asked since(const Asked& now, const Asked& before) {
        return {now.identity - before.identity, now.lists - before.lists};
    }

    // The App's services are the loaded library's own: the test sees them through the window.
    bool settled() const { return shown("dialog.connecting") == nullptr; }
    // The road has come to rest: no veil, no keyboard call under way, and then a pause longer
    // than the native side's own before an identity request, so that a request still on its way
    // reaches the keyboard before it is counted.
    void rest() {
        ASSERT_TRUE(waitUntil([&] { return settled(); }, std::chrono::seconds(40)));
        waitUntil([] { return false; }, std::chrono::milliseconds(2500));
        ASSERT_TRUE(waitUntil([&] { return settled(); }, std::chrono::seconds(40)));
    }

    bool connectedTo(const std::string& serial) const {
        const auto connected = root->container().read(services::connectedInstrumentProvider);
        return connected && connected->serialNumber == serial;
    }

    // On these roads nothing is selected or connected, so the probe asks every keyboard.
    bool startsSelected() const {
        return GetParam().road != Road::probeNoKeyboard && GetParam().road != Road::probeOneNotConnected &&
               GetParam().road != Road::connectSwapped && GetParam().road != Road::connectBesideSwapped;
    }

    // The layout's shell started after an earlier run, with both keyboards in my keyboards when
    // there are two, and without a selection on the roads that start with none; nothing waited
    // for.
    void launch() {
        storeKeyboards(GetParam().twoKeyboards, startsSelected());
        ASSERT_FALSE(HasFatalFailure());
        if (road() == Road::probeNoKeyboard) {
            ASSERT_EQ(peers.simulatorCommand("unplug 1").rfind("OK", 0), 0u);
        }
        if (GetParam().compact) {
            openCompact("compact.mobileScreen");
        } else {
            open("desktopMainPage");
        }
    }
    void switchDemoModeOn() {
        if (GetParam().compact) {
            click("compact.shell.tab.menu");
            click("compact.menu.demoSwitch");
        } else {
            click("topBar.menu.menu");
            click("demoSwitch");
        }
    }
    // ADD KEYBOARD > BY USB or BY Wi-Fi > NEXT, until the probe has ended and its page shows it.
    void probe(bool usb) {
        click(named("myKeyboards.addKeyboard"));
        click(named(usb ? "connection.byUsb" : "connection.byWiFi"));
        click(named("connection.next"));
        ASSERT_TRUE(waitUntil([&] { return !settled(); }, std::chrono::seconds(10))) << "the probe's veil";
        ASSERT_TRUE(waitUntil([&] { return settled(); }, std::chrono::seconds(40)));
    }
    // The row of the probe's list that names `model`.
    QWidget* rowOf(const QString& model) const {
        for (int index = 0; index < 4; ++index) {
            QWidget* row = shown(named("connection.row.") + QString::number(index));
            if (row && app::services::testing::paintedTexts(row).join(" ").contains(model)) return row;
        }
        return nullptr;
    }
    // Keyboard 2 unplugged and another ZRD-QT32 (B300, firmware 1.20) plugged into its port, as a
    // user swaps keyboards while the probe's list shows; done once the App lists the port again.
    void swapSecond() {
        bool listed = false;
        const auto listing = root->container().listen(services::deviceDataProvider, [&](const auto& list) {
            listed = std::count_if(list.begin(), list.end(), [](const app::model::DeviceData& entry) {
                         return entry.type == app::model::ConnectType::usb;
                     }) == 2;
        });
        ASSERT_EQ(peers.simulatorCommand("unplug 2").rfind("OK", 0), 0u);
        ASSERT_EQ(peers.simulatorCommand("plug 2 serial=B300 version=1.20").rfind("OK", 0), 0u);
        ASSERT_TRUE(waitUntil([&] { return listed; }, std::chrono::seconds(10)));
    }
    void connectRow(const QString& model, const std::string& serial) {
        QWidget* row = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (row = rowOf(model)) != nullptr; }, std::chrono::seconds(10)));
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        drainEvents();
        click(named("connection.connect"));
        const QString done = named(GetParam().compact ? "connection.done" : "connection.complete");
        ASSERT_TRUE(waitUntil([&] { return shown(done) != nullptr || shown("popup.alert") != nullptr; },
                              std::chrono::seconds(30)));
        ASSERT_EQ(shown("popup.alert"), nullptr);
        EXPECT_TRUE(connectedTo(serial));
        click(named("connection.done"));
    }
    void switchTo(const QString& model) {
        QWidget* tile = nullptr;
        for (int index = 0; index < 4 && !tile; ++index) {
            QWidget* candidate = shown(named("myKeyboards.tile.") + QString::number(index));
            if (!candidate) continue;
            for (auto* name : candidate->findChildren<QWidget*>("keyboardView.name")) {
                if (const auto* line = dynamic_cast<app::widgets::PaletteText*>(name);
                    line && line->text().contains(model))
                    tile = candidate;
            }
        }
        ASSERT_NE(tile, nullptr);
        QWidget* picture = tile->findChild<QWidget*>("keyboardView.picture");
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
        drainEvents();
        click("switchKeyboard.ok");
    }
};

TEST_P(AppStartRoadsTest, EachKeyboardIsAskedOnlyWhatTheRoadNeeds) {
    const RoadCase& road = GetParam();
    auto& container = [&]() -> services::ProviderContainer& {
        launch();
        return root->container();
    }();
    if (HasFatalFailure()) return;

    if (road.road == Road::demoModeAtStart) {
        // Before the start's one-second lead has passed.
        switchDemoModeOn();
        rest();
        EXPECT_FALSE(container.read(services::selectedInstrumentProvider).has_value());
        EXPECT_FALSE(container.read(services::connectedInstrumentProvider).has_value());
        EXPECT_EQ(asked(1), road.first);
        return;
    }

    if (startsSelected()) {
        ASSERT_TRUE(waitUntil([&] { return connectedTo("A100"); }, std::chrono::seconds(20)));
    }
    rest();
    const Asked startFirst = asked(1);
    const Asked startSecond = road.twoKeyboards ? asked(2) : Asked{};
    if (road.road == Road::start) {
        EXPECT_EQ(startFirst, road.first);
        EXPECT_EQ(startSecond, road.second);
        return;
    }
    if (road.road == Road::returnAfterLoss) {
        peers.killSimulator();
        ASSERT_TRUE(waitUntil([&] { return !container.read(services::connectedInstrumentProvider); },
                              std::chrono::seconds(5)));
        ASSERT_TRUE(peers.startSimulator());
        ASSERT_TRUE(waitUntil([&] { return connectedTo("A100"); }, std::chrono::seconds(20)));
        rest();
        // The simulator started anew counts from nothing.
        EXPECT_EQ(asked(1), road.first);
        return;
    }

    openMyKeyboards(GetParam().compact);
    ASSERT_FALSE(HasFatalFailure());
    const Asked before[] = {asked(1), road.twoKeyboards ? asked(2) : Asked{}};
    const std::string version = container.read(services::deviceModelVersionProvider);
    switch (road.road) {
        case Road::probeNoKeyboard:
        case Road::probeOneNotConnected:
        case Road::probeOneConnected:
        case Road::probeTwoOneConnected:
            probe(true);
            break;
        case Road::connectOther:
            probe(true);
            connectRow("ZRD-QT32", "B200");
            break;
        case Road::connectConnected:
            probe(true);
            connectRow("ZRD-QT52", "A100");
            break;
        case Road::connectSwapped:
        case Road::connectBesideSwapped:
            probe(true);
            swapSecond();
            ASSERT_FALSE(HasFatalFailure());
            if (road.road == Road::connectSwapped) {
                connectRow("ZRD-QT32", "B300");
            } else {
                connectRow("ZRD-QT52", "A100");
            }
            break;
        case Road::switchKeyboards:
            switchTo("ZRD-QT32");
            ASSERT_TRUE(waitUntil([&] { return connectedTo("B200"); }, std::chrono::seconds(30)));
            break;
        case Road::wifiProbeOverUsb:
            probe(false);
            click(named("connection.close"));
            break;
        default:
            break;
    }
    ASSERT_FALSE(HasFatalFailure());
    rest();
    EXPECT_EQ(since(asked(1), before[0]), road.first);
    if (road.twoKeyboards) {
        EXPECT_EQ(since(asked(2), before[1]), road.second);
    }
    // A keyboard that stays connected keeps what it reported.
    if (road.road == Road::probeOneConnected || road.road == Road::probeTwoOneConnected ||
        road.road == Road::wifiProbeOverUsb || road.road == Road::connectConnected) {
        EXPECT_TRUE(connectedTo("A100"));
        EXPECT_EQ(container.read(services::deviceModelVersionProvider), version);
        EXPECT_EQ(container.read(services::deviceModelSerialNumberProvider), "A100");
    }
    // The keyboard swapped in is kept as what it reported, beside the one it replaced.
    if (road.road == Road::connectSwapped) {
        const auto connected = container.read(services::connectedInstrumentProvider);
        ASSERT_TRUE(connected.has_value());
        EXPECT_EQ(connected->version, "1.20");
        EXPECT_EQ(container.read(services::deviceModelVersionProvider), "1.20");
        EXPECT_EQ(container.read(services::deviceModelSerialNumberProvider), "B300");
        EXPECT_EQ(container.read(services::selectedInstrumentProvider)->serialNumber, "B300");
        QStringList mine;
        for (const auto& entry : container.read(services::myKeyboardsListProvider))
            mine << QString::fromStdString(entry->serialNumber);
        EXPECT_EQ(mine.join(" ").toStdString(), "A100 B200 B300");
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_roads_") + road.name));
    }
}

// identity: the identity exchange, once per question; lists: the drive lists of a new connection's
// loading, five for each connection (the four lists and the wave size).
INSTANTIATE_TEST_SUITE_P(
    Roads, AppStartRoadsTest,
    ::testing::Values(
        RoadCase{"start", Road::start, false, false, {1, 5}, {}},
        RoadCase{"returnAfterLoss", Road::returnAfterLoss, false, false, {1, 5}, {}},
        RoadCase{"probeNoKeyboard", Road::probeNoKeyboard, false, false, {0, 0}, {}},
        RoadCase{"probeOneNotConnected", Road::probeOneNotConnected, false, false, {1, 0}, {}},
        RoadCase{"probeOneConnected", Road::probeOneConnected, false, false, {0, 0}, {}},
        RoadCase{"probeOneConnectedCompact", Road::probeOneConnected, true, false, {0, 0}, {}},
        RoadCase{"probeTwoOneConnected", Road::probeTwoOneConnected, false, true, {0, 0}, {1, 0}},
        RoadCase{"connectOther", Road::connectOther, false, true, {0, 0}, {1, 5}},
        RoadCase{"connectOtherCompact", Road::connectOther, true, true, {0, 0}, {1, 5}},
        RoadCase{"connectConnected", Road::connectConnected, false, true, {0, 0}, {1, 0}},
        RoadCase{"connectSwapped", Road::connectSwapped, false, true, {1, 0}, {2, 5}},
        RoadCase{"connectSwappedCompact", Road::connectSwapped, true, true, {1, 0}, {2, 5}},
        RoadCase{"connectBesideSwapped", Road::connectBesideSwapped, false, true, {1, 5}, {1, 0}},
        RoadCase{"switchKeyboards", Road::switchKeyboards, false, true, {0, 0}, {1, 5}},
        RoadCase{"wifiProbeOverUsb", Road::wifiProbeOverUsb, false, false, {0, 0}, {}},
        RoadCase{"wifiProbeOverUsbCompact", Road::wifiProbeOverUsb, true, false, {0, 0}, {}},
        RoadCase{"demoModeAtStart", Road::demoModeAtStart, false, false, {0, 0}, {}},
        RoadCase{"demoModeAtStartCompact", Road::demoModeAtStart, true, false, {0, 0}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crateloom
