#pragma once

// The App's keyboard state: the keyboard the user chose (kept across starts under
// "selectedInstrument"), the keyboard connected now, whether a USB MIDI device is attached and
// open, the devices that can be probed, and the user's own list of keyboards (kept under
// "my_keyboards"). The keyboard services write them; pages watch them. UI thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/preferences.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

// The chosen keyboard, or none. Every assignment publishes, also of an equal value: the root view
// reloads the catalogue of the selected model on each one.
class SelectedInstrumentNotifier : public Notifier<std::optional<model::SelectedInstrument>> {
public:
    SelectedInstrumentNotifier() : Notifier(std::nullopt) {}

    // The state becomes `value`; with `execSave` the selection is then stored (not awaited).
    void setValue(std::optional<model::SelectedInstrument> value, bool execSave = true);
    // Stores the selection as the JSON text of SelectedInstrumentData; nothing without one.
    Task<> savePreference();
    // The state becomes `value` and `stored` is what is stored ("" for none): a selection put
    // back as it was, also where it was kept aside unstored (demo mode).
    void putBack(std::optional<model::SelectedInstrument> value, std::optional<model::SelectedInstrument> stored);
    // Reads "selectedInstrument": "" or absent gives none; JSON of SelectedInstrumentData that
    // model and serial number; otherwise the text is taken as an old model name ("ZRD-QT52",
    // serial number ""). A text that is neither leaves the selection as it was.
    Task<> loadPreference();

protected:
    bool updateShouldNotify(const State&, const State&) const override { return true; }
};

// The keyboard connected now, or none.
class ConnectedInstrumentNotifier : public Notifier<std::optional<model::ConnectedInstrument>> {
public:
    ConnectedInstrumentNotifier() : Notifier(std::nullopt) {}
    void setValue(std::optional<model::ConnectedInstrument> value) { setState(std::move(value)); }
};

// A USB MIDI device is attached.
class USBConnectedNotifier : public StateController<bool> {
public:
    USBConnectedNotifier() : StateController<bool>(false) {}
};

// The MIDI connection to the device is open.
class DeviceConnectedNotifier : public StateController<bool> {
public:
    DeviceConnectedNotifier() : StateController<bool>(false) {}
};

// The devices that can be probed: USB and network entries. Each change stores a new list.
class DeviceDataNotifier : public Notifier<std::vector<model::DeviceData>> {
public:
    DeviceDataNotifier() : Notifier({}) {}
    // The old entries followed by `entry`.
    void add(model::DeviceData entry);
    // The old entries of another connection type, in order.
    void remove(model::ConnectType type);
};

// Entries are shared between successive list values: a rename changes the entry itself.
using MyKeyboardEntry = std::shared_ptr<model::MyKeyboardItem>;

// The user's keyboards. The list starts empty and takes the stored list at the next turn of the
// event loop; a change made before that first loads the stored list, so that the save which
// follows the change keeps the stored keyboards. Stored elements that do not decode are not
// shown and are written back unchanged, after the entries, by every save.
class MyKeyboardsListChangeNotifier : public Notifier<std::vector<MyKeyboardEntry>> {
public:
    static std::shared_ptr<MyKeyboardsListChangeNotifier> create();

    // Appends the keyboard with an empty name and saves, unless an entry of the same model and
    // serial number exists (then nothing is saved).
    Task<> addValue(model::Instruments instrument, std::string serialNumber);
    // Drops every entry of that model and serial number and saves, also when none was there.
    Task<> removeValue(model::Instruments instrument, std::string serialNumber);
    // Names the entry of that model and serial number (only that keyboard, not others of its
    // model) and saves.
    Task<> changeName(model::Instruments instrument, std::string serialNumber, std::string name);
    // Writes "my_keyboards" (one JSON text per entry, in order), then logs "saveConnectKeyboard"
    // with the entry's "modelName" for every entry.
    Task<> savePreference();
    // Reads "my_keyboards" and makes the decoded entries, in stored order, the list.
    Task<> loadPreference();

    // The stored elements that did not decode, as read.
    const StringList& undecodedElements() const { return undecoded_; }

private:
    MyKeyboardsListChangeNotifier() : Notifier({}) {}
    Task<> loadBeforeFirstChange();

    bool loaded_ = false;
    StringList undecoded_;
};

extern const Provider<SelectedInstrumentNotifier> selectedInstrumentProvider;

// Demo mode: no keyboard is selected.
inline bool isDemoMode(ProviderContainer& container) {
    return !container.read(selectedInstrumentProvider).has_value();
}
extern const Provider<ConnectedInstrumentNotifier> connectedInstrumentProvider;
extern const Provider<USBConnectedNotifier> usbConnectedProvider;
extern const Provider<DeviceConnectedNotifier> deviceConnectedProvider;
extern const Provider<DeviceDataNotifier> deviceDataProvider;
extern const Provider<MyKeyboardsListChangeNotifier> myKeyboardsListProvider;

// Makes the per-keyboard preference keys follow the selection held in `container`, which must
// outlive the reader (the App's container lives for the process).
void useSelectedKeyboardFrom(ProviderContainer& container);

}  // namespace app::services
