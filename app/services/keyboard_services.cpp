/*
 * Hands the root state's calls on to the process-wide MIDI and network services and to the
 * selection notifier in the container. Starting, loading, cleaning and stopping are detached, so
 * those calls return before the work has finished and report no outcome to the caller.
 */
#include "app/services/keyboard_services.h"

#include "app/services/keyboard_selection.h"
#include "app/services/midi_service.h"
#include "app/services/network_service.h"

namespace app::services {

void KeyboardServices::startNetworkDiscovery() {
    detach(netWorkService()->start());
}

void KeyboardServices::bindDeviceList(ProviderContainer& container) {
    midiService()->bind(container);
    netWorkService()->bind(container);
}

void KeyboardServices::bindKeyboardNotifiers(ProviderContainer& container) {
    // The notifiers are read from the container when they are used.
    useSelectedKeyboardFrom(container);
}

Subscriptions KeyboardServices::listenSelectedKeyboard(
    ProviderContainer& container,
    std::function<void(std::optional<model::Instruments> model)> reaction) {
    Subscriptions subscriptions;
    subscriptions.push_back(container.listen(
        selectedInstrumentProvider,
        [reaction](const std::optional<model::SelectedInstrument>& selection) {
            // Only the model is handed on: a change between two keyboards of one model with
            // different serial numbers gives the reaction the same value again.
            reaction(selection ? std::optional(selection->instrument) : std::nullopt);
        }));
    return subscriptions;
}

void KeyboardServices::loadSelectedKeyboard(ProviderContainer& container) {
    detach(container.notifier(selectedInstrumentProvider)->loadPreference());
}

void KeyboardServices::cleanMidi() {
    detach(midiService()->clean());
}

void KeyboardServices::stopNetworkDiscovery() {
    detach(netWorkService()->stop());
}

}  // namespace app::services
