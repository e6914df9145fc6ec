#pragma once

// The logic of the connection dialog's pages, without widgets: the list page's probe, found
// keyboards, chosen row and CONNECT, and the timed phases of the Wi-Fi connecting animation.
//
// Over USB, CONNECT opens the MIDI device at the chosen keyboard's port (nothing, when it is the
// keyboard connected already). The probe has just asked that keyboard who it is, and its answer
// stands while the device has not left the list since; a device that has come anew at the port
// (unplugged and back, another keyboard swapped in) is asked, unless the automatic work has asked
// it already. The selection, the user's keyboards and the connected keyboard are then written as
// the keyboard is. Over the network CONNECT writes the selection and the user's keyboards at once,
// and sets the connected keyboard only when the chosen keyboard has reported its own identity
// (model name and serial number) within the probe's limit. A connection that did not happen, or
// that was lost before its lists had loaded, is therefore never shown as one, and an identity
// that comes after the limit changes nothing. A CONNECT that fails gives back what the user had:
// the selection (as stored too) and the user's keyboards as they were before it, and the
// keyboard connected before it is connected again (the failed attempt at another keyboard must
// not cost the user the one they had).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/cancellation.h"
#include "app/services/connecting_service.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::desktop {

enum class ConnectionRoad { usb, wifi };

// How long the chosen keyboard has to report its identity after CONNECT: the probe's own limit.
std::chrono::milliseconds identityLimit(ConnectionRoad road);

// The code the alert shows when the chosen keyboard did not report itself in time: the keyboard
// stopped answering.
inline constexpr int kNoAnswerCode = 9;

// Completes with true as soon as the identity texts hold `modelName` and `serialNumber` after a
// publication that comes within `limit` (on the services' clock), with false at the limit. Only
// publications after the call count.
services::Task<bool> waitForIdentity(services::ProviderContainer& container, std::string modelName,
                                     std::string serialNumber, std::chrono::milliseconds limit);

// The list page of either road. Lives as long as its page; a probe or a CONNECT that ends after
// the page has gone touches nothing of it.
class ConnectionSelectModel : public std::enable_shared_from_this<ConnectionSelectModel> {
public:
    static std::shared_ptr<ConnectionSelectModel> create(ConnectionRoad road,
                                                         services::ProviderContainer& container,
                                                         services::ConnectingService& service,
                                                         std::function<void()> changed);

    ConnectionRoad road() const { return road_; }
    // Runs the road's probe and replaces the found keyboards with its result; no row is chosen.
    services::Task<> probe();
    bool probing() const { return probing_; }

    const std::vector<model::ConnectableDevice>& found() const { return found_; }
    std::optional<std::size_t> chosen() const { return chosen_; }
    // Makes the row the chosen one (again, when it is already).
    void choose(std::size_t row);
    bool canConnect() const { return chosen_.has_value(); }
    // The Wi-Fi probe found nothing because the network discovery is not running: the user is
    // told why the list stays empty.
    bool discoveryUnavailable() const;

    // CONNECT: starts the connection to the chosen keyboard, selects and saves it, adds it to the
    // user's keyboards, and completes with true once the keyboard has reported itself and is set
    // as the connected keyboard, and still is once the connecting dialog has gone (its lists
    // loaded); false when it did not in time or went meanwhile (the connected keyboard none).
    // Without a chosen row it does nothing and completes with false.
    services::Task<bool> connect();

private:
    // What the user had when CONNECT was pressed.
    struct Had {
        std::optional<model::SelectedInstrument> selection;
        std::optional<model::SelectedInstrument> stored;  // as stored: the one kept aside in demo mode
        std::vector<model::SelectedInstrument> mine;
        std::optional<model::ConnectedInstrument> connected;
        std::optional<model::MidiDevice> device;  // where it was open
        static Had now(services::ProviderContainer& container);
        // Puts the selection and the user's keyboards back as they were and has the keyboard
        // connected before connected again.
        void giveBack(services::ProviderContainer& container, services::ConnectingService& service) const;
    };
    ConnectionSelectModel(ConnectionRoad road, services::ProviderContainer& container,
                          services::ConnectingService& service, std::function<void()> changed)
        : road_(road), container_(container), service_(service), changed_(std::move(changed)) {}

    ConnectionRoad road_;
    services::ProviderContainer& container_;
    services::ConnectingService& service_;
    std::function<void()> changed_;
    std::vector<model::ConnectableDevice> found_;
    std::optional<std::size_t> chosen_;
    bool probing_ = false;
    std::shared_ptr<void> hold_;  // the automatic work the probe stopped waits for the page
    // The keyboard connected when the last probe began, and where it was open: what CONNECT
    // gives back when it fails, also when the keyboard was let go meanwhile (another one came or
    // went on the cable, and the automatic work was connecting it again when CONNECT came).
    std::optional<model::ConnectedInstrument> connectedAtProbe_;
    std::optional<model::MidiDevice> deviceAtProbe_;
};

// The phases of the Wi-Fi connecting page. Each of the first three phases starts its timer when
// its animation reports that it has loaded; when the timer falls due the next phase shows. A
// timer that falls due after close() (or after the phases have gone) does nothing.
class WifiConnectingPhases : public std::enable_shared_from_this<WifiConnectingPhases> {
public:
    enum class Phase { start, loop, end, complete };

    static std::shared_ptr<WifiConnectingPhases> create(std::function<void()> changed);
    ~WifiConnectingPhases();

    // How long a phase lasts from its animation's load; zero for the complete phase.
    static std::chrono::milliseconds length(Phase phase);

    Phase phase() const { return phase_; }
    // The animation of `phase` has loaded. Counts once, and only for the phase shown now.
    void animationLoaded(Phase phase);
    // The page has closed: pending timers are dropped.
    void close();

private:
    explicit WifiConnectingPhases(std::function<void()> changed) : changed_(std::move(changed)) {}

    std::function<void()> changed_;
    Phase phase_ = Phase::start;
    std::optional<Phase> timed_;  // the phase whose timer runs or ran
    services::CancellationToken token_;
};

// What the Wi-Fi page offers in its button area: DONE while waiting (inactive), DONE, or the
// alert that the keyboard was not connected.
enum class WifiDoneState { waiting, done, failed };
WifiDoneState wifiDoneState(WifiConnectingPhases::Phase phase, std::optional<bool> connected);

}  // namespace app::desktop
