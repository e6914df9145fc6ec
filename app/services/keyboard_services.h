#pragma once

// The keyboard services as the root state's part: the MIDI service, the network discovery and
// the keyboard selection, on the process's services.

#include "app/services/root_services.h"

namespace app::services {

class KeyboardServices : public KeyboardServicesPart {
public:
    void startNetworkDiscovery() override;
    void bindDeviceList(ProviderContainer& container) override;
    void bindKeyboardNotifiers(ProviderContainer& container) override;
    Subscriptions listenSelectedKeyboard(
        ProviderContainer& container,
        std::function<void(std::optional<model::Instruments> model)> reaction) override;
    void loadSelectedKeyboard(ProviderContainer& container) override;
    void cleanMidi() override;
    void stopNetworkDiscovery() override;
};

}  // namespace app::services
