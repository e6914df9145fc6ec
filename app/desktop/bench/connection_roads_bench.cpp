// The keyboard roads that wait on the keyboard, timed on the real clock: the App's connection
// service and the connection dialog's model over the real native side, two simulated keyboards
// (a ZRD-QT52 A1 and a ZRD-QT32 B2 with USB ports of the same name) behind the simulator's local
// MIDI sockets, each on a cable at a keyboard's speed (1 MB/s each way, 1 ms one way), with the
// native side's own pause before every identity request. Each road is reported to the keyboard
// named connected and to settled: the connecting flag off and the dialog's one-second close past.
// - return: the connected keyboard's socket replaced (lost and back at once);
// - switch: the other keyboard selected and connected, as MY KEYBOARDS does;
// - probe: ADD KEYBOARD > BY USB > NEXT with a keyboard connected, until its rows show;
// - connect: CONNECT of the other keyboard after the probe, until its check mark and DONE, which
//   come once the veil of the keyboard's lists has closed: the later of the check mark and the
//   dialog's one-second close after the connecting flag's last turn off;
// - probe at start: the A1 alone on the cable, ADD KEYBOARD > BY USB > NEXT 2.5 s into the
//   start's reconnection (/2500), or as the start invites the selected keyboard (/0), which is
//   off but still announced on the network (a loopback port that never answers), until its rows
//   show.
// Goal: a return settled within 3 s, a probe of two keyboards within 3 s, also at the start;
// none for CONNECT below the dialog's close.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/app_desktop_connection_roads_bench

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "app/desktop/connection_dialog_model.h"
#include "app/services/clock.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/midi_socket_access.h"
#include "app/services/native_presenters.h"
#include "app/services/testing/socket_keyboards.h"
#include "app/widgets/popups.h"
#include "engine/testing/temporary_user_folders.h"

namespace {

using namespace app;
using namespace app::services;
using engine::testing::waitUntil;
using std::chrono::milliseconds;

constexpr double kDialogCloseSeconds =
    std::chrono::duration<double>(widgets::ConnectingDialogOwner::kCloseDelay).count();
const crateloom::tools::LinkModel kCable{std::chrono::microseconds(1000), 1'000'000, {}};

// Both keyboards plugged (or the first `plugged`), the service bound on the real clock, A1
// selected and connected.
class Roads : protected crateloom::testing::NativeSide {
public:
    explicit Roads(std::size_t plugged = 2) {
        setScheduler(nullptr);
        start(crateloom::testing::Road::Cable, [](engine::Bytes) {});
        client_ = std::make_shared<ChannelClient>(link.app());
        ChannelClient::bindProcessWide(client_.get());
        client_->setupSendMidiHandler();
        client_->bindModelDataStates(container);
        client_->setupModelDataPresenter();
        for (std::size_t index = 0; index < plugged; ++index) {
            const auto& [id, model, serial] = kKeyboards[index];
            sockets_.plug(id, {.model = model, .serialNumber = serial, .link = kCable});
        }
        access_ = std::make_shared<MidiSocketAccess>(QString::fromStdString(sockets_.folder.string()));
        midi_ = std::make_shared<MidiService>(access_);
        midi_->bind(container);
        setMidiService(midi_);
        client_->sendMidiController.setMidiSender(midi_);
        service.setupProvidersForBuild(std::make_shared<testing::NoPage>(), container);
        select(model::Instruments::qt52, "A1");
        ok = settle(service.autoConnectInstrument()) && connectedTo("A1");
    }
    ~Roads() {
        waitUntil([&] { return !service.connecting(); }, std::chrono::seconds(30));
        sockets_.unplugAll();
        service.releaseContainer(container);
        client_->sendMidiController.setMidiSender(nullptr);
        setMidiService(nullptr);
        midi_.reset();
        access_.reset();
        setInstalledWaveSizeNotifier(nullptr);
        ChannelClient::bindProcessWide(nullptr);
        client_.reset();
        stop();
        sockets_.removeAll();
    }

    void select(model::Instruments instrument, const std::string& serial) {
        container.notifier(selectedInstrumentProvider)->setValue(model::SelectedInstrument{instrument, serial});
    }
    bool connectedTo(const std::string& serial) {
        const auto& connected = container.read(connectedInstrumentProvider);
        return connected && connected->serialNumber == serial;
    }
    bool settled(const std::string& serial) { return connectedTo(serial) && !service.connecting(); }
    template <class T>
    bool settle(const Task<T>& task) {
        return waitUntil([&] { return task.isDone(); }, std::chrono::seconds(60)) &&
               waitUntil([&] { return !service.connecting(); }, std::chrono::seconds(60));
    }
    void replaceSocket(const std::string& id) { replaced_.push_back(sockets_.replaceSocket(id, {.link = kCable})); }

    // Seconds from `from` until `done`, or a negative figure when it never came.
    static double secondsUntil(const QElapsedTimer& from, const std::function<bool()>& done) {
        if (!waitUntil(done, std::chrono::seconds(60))) return -1;
        return double(from.nsecsElapsed()) / 1e9;
    }

    static constexpr std::tuple<const char*, const char*, const char*> kKeyboards[] = {
        {"keyboard-1", "ZRD-QT52", "A1"}, {"keyboard-2", "ZRD-QT32", "B2"}};
    engine::testing::TemporaryUserFolders folders;
    ProviderContainer container;
    ConnectingService service;
    bool ok = false;

private:
    testing::SocketKeyboards sockets_{std::make_shared<engine::testing::ManualScheduler>()};
    std::vector<std::unique_ptr<crateloom::tools::MidiSocketServer>> replaced_;
    std::shared_ptr<ChannelClient> client_;
    std::shared_ptr<MidiSocketAccess> access_;
    std::shared_ptr<MidiService> midi_;
};

// The figures of every round, averaged into the counters.
struct Figures {
    void add(const char* name, double seconds) {
        sums[name] += seconds;
        worst[name] = std::max(worst[name], seconds);
    }
    void report(benchmark::State& state, int rounds) const {
        for (const auto& [name, sum] : sums) {
            state.counters[name + "_s"] = sum / rounds;
            state.counters[name + "_max_s"] = worst.at(name);
        }
    }
    std::map<std::string, double> sums, worst;
};

void BM_KeyboardBack(benchmark::State& state) {
    Roads roads;
    if (!roads.ok) return state.SkipWithError("the keyboard was not connected at the start");
    Figures figures;
    int rounds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        roads.replaceSocket("keyboard-1");
        if (!waitUntil([&] { return !roads.connectedTo("A1"); }, std::chrono::seconds(5)))
            return state.SkipWithError("the loss was not noticed");
        const double named = Roads::secondsUntil(clock, [&] { return roads.connectedTo("A1"); });
        const double done = Roads::secondsUntil(clock, [&] { return roads.settled("A1"); });
        if (named < 0 || done < 0) return state.SkipWithError("the keyboard was not connected again");
        figures.add("named", named);
        figures.add("settled", done + kDialogCloseSeconds);
        ++rounds;
        waitUntil([] { return false; }, milliseconds(1200));
    }
    figures.report(state, rounds);
}

void BM_SwitchKeyboards(benchmark::State& state) {
    Roads roads;
    if (!roads.ok) return state.SkipWithError("the keyboard was not connected at the start");
    Figures figures;
    int rounds = 0;
    bool toQt32 = true;
    for (auto _ : state) {
        const std::string serial = toQt32 ? "B2" : "A1";
        QElapsedTimer clock;
        clock.start();
        roads.select(toQt32 ? model::Instruments::qt32 : model::Instruments::qt52, serial);
        const auto switching = roads.service.connectSelectedInstrument();
        const double named = Roads::secondsUntil(clock, [&] { return roads.connectedTo(serial); });
        const double done = Roads::secondsUntil(clock, [&] { return switching.isDone() && roads.settled(serial); });
        if (named < 0 || done < 0) return state.SkipWithError("the switch did not connect the keyboard");
        figures.add("named", named);
        figures.add("settled", done + kDialogCloseSeconds);
        toQt32 = !toQt32;
        ++rounds;
        waitUntil([] { return false; }, milliseconds(1200));
    }
    figures.report(state, rounds);
}

// The probe's rows, then CONNECT of the other keyboard; the next round goes back to the first.
void BM_ProbeAndConnect(benchmark::State& state) {
    Roads roads;
    if (!roads.ok) return state.SkipWithError("the keyboard was not connected at the start");
    Figures figures;
    int rounds = 0;
    std::string connected = "A1";
    for (auto _ : state) {
        bool shown = false;
        const auto page = desktop::ConnectionSelectModel::create(desktop::ConnectionRoad::usb, roads.container,
                                                                  roads.service, [&] { shown = true; });
        QElapsedTimer clock;
        clock.start();
        const auto probing = page->probe();
        const double rows = Roads::secondsUntil(clock, [&] { return shown; });
        if (rows < 0 || page->found().size() != 2u) return state.SkipWithError("the probe did not list both keyboards");
        figures.add("rows", rows);
        const std::string other = connected == "A1" ? "B2" : "A1";
        for (std::size_t row = 0; row < page->found().size(); ++row) {
            if (page->found()[row].serialNumber == other) page->choose(row);
        }
        clock.restart();
        const auto connecting = page->connect();
        bool veiled = roads.service.connecting();
        double unveiled = -1;  // when the connecting flag last turned off
        const double checkMark = Roads::secondsUntil(clock, [&] {
            if (veiled && !roads.service.connecting()) unveiled = double(clock.nsecsElapsed()) / 1e9;
            veiled = roads.service.connecting();
            return connecting.isDone();
        });
        if (checkMark < 0 || !connecting.result()) return state.SkipWithError("CONNECT did not connect the keyboard");
        figures.add("connect_done", unveiled < 0 ? checkMark : std::max(checkMark, unveiled + kDialogCloseSeconds));
        connected = other;
        ++rounds;
        waitUntil([] { return false; }, milliseconds(1200));
    }
    figures.report(state, rounds);
}

// Each round disconnects, selects a keyboard that is not plugged and announces it on the
// network, then runs the start's reconnection; NEXT comes the argument's milliseconds into it, or
// with 0 at the start's first invitation to the announced keyboard. Once the page has gone, the
// start's work goes on and ends before the next round.
void BM_ProbeAtStart(benchmark::State& state) {
    Roads roads(1);
    if (!roads.ok) return state.SkipWithError("the keyboard was not connected at the start");
    QUdpSocket silent;
    if (!silent.bind(QHostAddress::LocalHost, 0)) return state.SkipWithError("no silent port");
    model::DeviceData announced;
    announced.type = model::ConnectType::network;
    announced.networkDeviceData = model::NetworkDeviceData{"_apple-midi._udp", "ZRD-QT32", "keyboard.local",
                                                           silent.localPort(), "127.0.0.1"};
    Figures figures;
    int rounds = 0;
    for (auto _ : state) {
        if (!roads.settle(roads.service.disconnectAsked())) return state.SkipWithError("not disconnected");
        roads.select(model::Instruments::qt32, "W3");
        roads.container.notifier(deviceDataProvider)->add(announced);
        const auto start = roads.service.autoConnectInstrument();
        if (state.range(0) > 0) {
            waitUntil([] { return false; }, milliseconds(state.range(0)));
        } else if (!waitUntil([&] { return silent.hasPendingDatagrams(); }, std::chrono::seconds(20))) {
            return state.SkipWithError("the start did not invite the announced keyboard");
        }
        bool shown = false;
        auto page = desktop::ConnectionSelectModel::create(desktop::ConnectionRoad::usb, roads.container,
                                                           roads.service, [&] { shown = true; });
        QElapsedTimer clock;
        clock.start();
        const auto probing = page->probe();
        const double rows = Roads::secondsUntil(clock, [&] { return shown; });
        if (rows < 0 || page->found().size() != 1u) return state.SkipWithError("the probe did not list the keyboard");
        figures.add("rows", rows);
        page.reset();
        if (!roads.settle(start)) return state.SkipWithError("the start's reconnection did not end");
        waitUntil([&] { return !roads.service.connecting(); }, std::chrono::seconds(30));
        roads.container.notifier(deviceDataProvider)->remove(model::ConnectType::network);
        while (silent.hasPendingDatagrams()) silent.receiveDatagram();
        ++rounds;
    }
    figures.report(state, rounds);
}

BENCHMARK(BM_KeyboardBack)->Iterations(10)->Unit(benchmark::kSecond);
BENCHMARK(BM_SwitchKeyboards)->Iterations(10)->Unit(benchmark::kSecond);
BENCHMARK(BM_ProbeAndConnect)->Iterations(10)->Unit(benchmark::kSecond);
BENCHMARK(BM_ProbeAtStart)->Arg(2500)->Arg(0)->Iterations(10)->Unit(benchmark::kSecond);

}  // namespace
