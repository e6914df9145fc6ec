/*
 * Keeps the user's keyboards as app state and mirrors the selected one and the list of known ones
 * in the preference store. The selection is published first and saved by a detached write. A
 * change to the known list first makes sure the stored list has been read, then publishes the new
 * state and saves the whole list. The device data list is changed in memory only.
 */
#include "app/services/keyboard_selection.h"

#include <algorithm>

#include "app/services/analytics.h"
#include "engine/main_thread.h"

namespace app::services {

namespace keys = preference_keys;

// The state is set before the save starts, because savePreference() takes the value from state()
// and not from a parameter.
void SelectedInstrumentNotifier::setValue(std::optional<model::SelectedInstrument> value,
                                          bool execSave) {
    setState(std::move(value));
    if (execSave) detach(savePreference());
}

Task<> SelectedInstrumentNotifier::savePreference() {
    const auto selected = state();
    // Clearing the selection therefore leaves the stored keyboard in place; putBack() is the way
    // to write an empty text.
    if (!selected) co_return;
    // Built before the wait: GCC 12 mishandles brace-made temporaries inside a co_await.
    const model::SelectedInstrumentData data{selected->instrument, selected->serialNumber};
    std::string text = model::selectedInstrumentDataToJson(data);
    co_await saveSharedStringData(std::string(keys::selectedInstrument), std::move(text));
}

// The value shown and the value stored may differ. Without `stored` an empty text is written,
// which loadPreference() reads as no selection.
void SelectedInstrumentNotifier::putBack(std::optional<model::SelectedInstrument> value,
                                         std::optional<model::SelectedInstrument> stored) {
    setState(std::move(value));
    std::string text;
    if (stored) text = model::selectedInstrumentDataToJson({stored->instrument, stored->serialNumber});
    detach(saveSharedStringData(std::string(keys::selectedInstrument), std::move(text)));
}

// Accepts three forms: an empty text clears the selection, JSON restores model and serial number,
// and a bare model name restores the model alone. Text that fits none of them leaves the state as
// it was.
Task<> SelectedInstrumentNotifier::loadPreference() {
    const std::string text = co_await getSharedStringData(std::string(keys::selectedInstrument));
    if (text.empty()) {
        setState(std::nullopt);
        co_return;
    }
    if (const auto data = model::selectedInstrumentFromJson(text)) {
        setState(model::SelectedInstrument{data->instrument, data->serialNumber});
        co_return;
    }
    // Earlier versions stored the bare model name.
    if (const auto instrument = model::getInstrument(text)) {
        setState(model::SelectedInstrument{*instrument, ""});
    }
}

// Duplicates are not checked: two adds of one type leave two entries, and remove() of that type
// drops both.
void DeviceDataNotifier::add(model::DeviceData entry) {
    auto next = state();
    next.push_back(std::move(entry));
    setState(std::move(next));
}

void DeviceDataNotifier::remove(model::ConnectType type) {
    std::vector<model::DeviceData> next;
    std::copy_if(state().begin(), state().end(), std::back_inserter(next),
                 [type](const model::DeviceData& entry) { return entry.type != type; });
    setState(std::move(next));
}

namespace {

// Model and serial number together identify a keyboard, so two of the same model stay separate
// entries. The user's name for it plays no part.
bool sameKeyboard(const MyKeyboardEntry& entry, model::Instruments instrument,
                  const std::string& serialNumber) {
    return entry->instrument == instrument && entry->serialNumber == serialNumber;
}

std::optional<model::MyKeyboardItem> toOptional(model::Decoded<model::MyKeyboardItem> decoded) {
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

}  // namespace

std::shared_ptr<MyKeyboardsListChangeNotifier> MyKeyboardsListChangeNotifier::create() {
    auto notifier =
        std::shared_ptr<MyKeyboardsListChangeNotifier>(new MyKeyboardsListChangeNotifier());
    // Posted from here and not from the constructor, since a weak_ptr needs an existing owner. The
    // weak pointer lets the notifier go before the post runs, and the loaded_ test skips the read
    // if a change has already done it.
    engine::postToMainThread([weak = std::weak_ptr(notifier)] {
        auto self = weak.lock();
        if (self && !self->loaded_) detach(self->loadPreference());
    });
    return notifier;
}

// Each change replaces the whole stored list, so without this an early addValue() would overwrite
// the stored keyboards with just the new one.
Task<> MyKeyboardsListChangeNotifier::loadBeforeFirstChange() {
    if (!loaded_) co_await loadPreference();
}

Task<> MyKeyboardsListChangeNotifier::addValue(model::Instruments instrument,
                                               std::string serialNumber) {
    co_await loadBeforeFirstChange();
    // Looks at the state after the load, so stored keyboards count as well. A known keyboard ends
    // the call with nothing published or saved, and keeps its name.
    if (std::any_of(state().begin(), state().end(), [&](const MyKeyboardEntry& entry) {
            return sameKeyboard(entry, instrument, serialNumber);
        })) {
        co_return;
    }
    auto next = state();
    next.push_back(std::make_shared<model::MyKeyboardItem>(
        model::MyKeyboardItem{instrument, "", std::move(serialNumber)}));
    setState(std::move(next));
    co_await savePreference();
}

Task<> MyKeyboardsListChangeNotifier::removeValue(model::Instruments instrument,
                                                  std::string serialNumber) {
    co_await loadBeforeFirstChange();
    std::vector<MyKeyboardEntry> next;
    std::copy_if(state().begin(), state().end(), std::back_inserter(next),
                 [&](const MyKeyboardEntry& entry) {
                     return !sameKeyboard(entry, instrument, serialNumber);
                 });
    setState(std::move(next));
    co_await savePreference();
}

Task<> MyKeyboardsListChangeNotifier::changeName(model::Instruments instrument,
                                                 std::string serialNumber, std::string name) {
    co_await loadBeforeFirstChange();
    for (const auto& entry : state()) {
        if (sameKeyboard(entry, instrument, serialNumber)) entry->userDefinedName = name;
    }
    // The items are shared and were edited in place, which publishes nothing by itself, so the
    // same pointers are set again.
    setState(state());
    co_await savePreference();
}

Task<> MyKeyboardsListChangeNotifier::savePreference() {
    // A copy, because the list may change during the wait below and the loop after it still walks
    // these entries.
    const auto entries = state();
    StringList stored;
    for (const auto& entry : entries) stored.push_back(entry->toJson().dump());
    // Texts that could not be decoded are written back unchanged, so a save does not lose them.
    // They move to the end: A, unreadable, B is stored as A, B, unreadable.
    stored.insert(stored.end(), undecoded_.begin(), undecoded_.end());
    co_await saveStringList(std::string(keys::myKeyboards), std::move(stored));
    for (const auto& entry : entries) {
        analytics().log("saveConnectKeyboard",
                        {{"modelName", std::string(model::info(entry->instrument).modelName)}});
    }
}

Task<> MyKeyboardsListChangeNotifier::loadPreference() {
    const StringList stored = co_await getStringList(std::string(keys::myKeyboards));
    std::vector<MyKeyboardEntry> entries;
    StringList undecoded;
    for (const auto& text : stored) {
        // With exceptions off, bad JSON gives a discarded value, so one broken entry does not stop
        // the others from loading.
        const auto json = model::Json::parse(text, nullptr, /*allow_exceptions=*/false);
        auto item =
            json.is_discarded() ? std::nullopt : toOptional(model::MyKeyboardItem::fromJson(json));
        if (item) {
            entries.push_back(std::make_shared<model::MyKeyboardItem>(std::move(*item)));
        } else {
            undecoded.push_back(text);
        }
    }
    // undecoded_ and loaded_ are set before the state is published, so a listener that reacts with
    // a change finds both ready. If the read throws, loaded_ stays false and the next change tries
    // again.
    undecoded_ = std::move(undecoded);
    loaded_ = true;
    setState(std::move(entries));
}

const Provider<SelectedInstrumentNotifier> selectedInstrumentProvider{
    [](Ref) { return std::make_shared<SelectedInstrumentNotifier>(); }};
const Provider<ConnectedInstrumentNotifier> connectedInstrumentProvider{
    [](Ref) { return std::make_shared<ConnectedInstrumentNotifier>(); }};
const Provider<USBConnectedNotifier> usbConnectedProvider{
    [](Ref) { return std::make_shared<USBConnectedNotifier>(); }};
const Provider<DeviceConnectedNotifier> deviceConnectedProvider{
    [](Ref) { return std::make_shared<DeviceConnectedNotifier>(); }};
const Provider<DeviceDataNotifier> deviceDataProvider{
    [](Ref) { return std::make_shared<DeviceDataNotifier>(); }};
const Provider<MyKeyboardsListChangeNotifier> myKeyboardsListProvider{
    [](Ref) { return MyKeyboardsListChangeNotifier::create(); }};

// The reader asks the container at each call, so it sees the current selection. It holds only a
// reference, so the container must outlive the reader's use.
void useSelectedKeyboardFrom(ProviderContainer& container) {
    setSelectedKeyboardReader([&container] { return container.read(selectedInstrumentProvider); });
}

}  // namespace app::services
