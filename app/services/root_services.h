#pragma once

// What the root view starts, rebuilds and disposes through. The order of those steps is fixed
// once, in RootState; each subsystem plugs its part in here and joins that order without
// changing it. A part that is not plugged in does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/display_wake_lock.h"
#include "app/services/preferences.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

using KeyboardModels = std::vector<model::Instruments>;

// The four kinds of catalogue items, numbered as the content types.
enum class ItemType : std::uint8_t { style = 0, voice = 1, multipad = 2, song = 3 };
inline constexpr ItemType kItemTypes[] = {ItemType::style, ItemType::voice, ItemType::multipad,
                                          ItemType::song};

using Subscriptions = std::vector<Subscription>;

// The channel client's handlers and presenters.
class ChannelClientPart {
public:
    virtual ~ChannelClientPart() = default;
    // Installs the handler of "SendMidiMessage".
    virtual void setupSendMidiHandler() {}
    // Takes the text states of the keyboard's model name, version and serial number, which the
    // model-data presenter writes.
    virtual void bindModelDataStates(ProviderContainer&) {}
    // Starts listening on "VQZContentsPlatformData".
    virtual void setupModelDataPresenter() {}
};

// MIDI, network discovery and the keyboard selection.
class KeyboardServicesPart {
public:
    virtual ~KeyboardServicesPart() = default;
    // Starts the service discovery of network MIDI keyboards.
    virtual void startNetworkDiscovery() {}
    // Takes the notifier of the device list.
    virtual void bindDeviceList(ProviderContainer&) {}
    // Takes the notifiers of the USB connection, the connected state, the connected keyboard
    // and the selected keyboard (and plugs the selection into setSelectedKeyboardReader).
    virtual void bindKeyboardNotifiers(ProviderContainer&) {}
    // Calls `reaction` after every change of the selected keyboard with its model, nothing when
    // none is selected.
    virtual Subscriptions listenSelectedKeyboard(
        ProviderContainer&,
        std::function<void(std::optional<model::Instruments> model)> /*reaction*/) {
        return {};
    }
    // Reads the stored selection again and publishes it, also when it is unchanged.
    virtual void loadSelectedKeyboard(ProviderContainer&) {}
    // Cancels the MIDI subscriptions.
    virtual void cleanMidi() {}
    // Stops the service discovery.
    virtual void stopNetworkDiscovery() {}
};

// The palette and its colour mode.
class AppearancePart {
public:
    virtual ~AppearancePart() = default;
    // Makes the app-wide palette, dark until the stored appearance is applied.
    virtual void createPalette() {}
    // Applies a brightness to the palette, which publishes it as the colour mode.
    virtual void setMode(Brightness) {}
    // Calls `changed` after every change of the colour mode's brightness.
    virtual Subscriptions watchColourMode(ProviderContainer&, std::function<void()> /*changed*/) {
        return {};
    }
};

// The catalogue lists and the lists that follow them.
class CataloguePart {
public:
    virtual ~CataloguePart() = default;
    // Each change of one of the keyboard's installed-content lists sets the installed marks of
    // the catalogue list of the same type.
    virtual Subscriptions listenInstalledLists(ProviderContainer&) { return {}; }
    // Each change of a catalogue list brings the search list of its type (and, for styles, the
    // recommended styles) in step with it.
    virtual Subscriptions listenCatalogueLists(ProviderContainer&) { return {}; }
    // Starts fetching the catalogue of one type for the models, without waiting; when it ends
    // the search list of that type takes a copy of it.
    virtual void fetchContentsList(ProviderContainer&, ItemType, const KeyboardModels&) {}
};

// The install and preview histories, read under the selected keyboard's keys.
class HistoryPart {
public:
    virtual ~HistoryPart() = default;
    virtual Task<> loadInstalledHistory(ProviderContainer&) { co_return; }
    virtual Task<> loadPreviewHistory(ProviderContainer&, ItemType) { co_return; }
};

class PreviewPlayerPart {
public:
    virtual ~PreviewPlayerPart() = default;
    // Takes the container whose preview player stop() stops.
    virtual void bindPlayer(ProviderContainer&) {}
    virtual void stop() {}
};

struct RootServices {
    std::shared_ptr<DisplayWakeLock> wakeLock;  // none: the display may sleep
    std::shared_ptr<ChannelClientPart> channelClient = std::make_shared<ChannelClientPart>();
    std::shared_ptr<KeyboardServicesPart> keyboard = std::make_shared<KeyboardServicesPart>();
    std::shared_ptr<AppearancePart> appearance = std::make_shared<AppearancePart>();
    std::shared_ptr<CataloguePart> catalogue = std::make_shared<CataloguePart>();
    std::shared_ptr<HistoryPart> histories = std::make_shared<HistoryPart>();
    std::shared_ptr<PreviewPlayerPart> previewPlayer = std::make_shared<PreviewPlayerPart>();
};

}  // namespace app::services
