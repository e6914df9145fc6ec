#pragma once

// The three supported keyboard models and the small records that describe a keyboard from its
// discovery to its selection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/record.h"

namespace app::model {

enum class Instruments : std::uint8_t { qt32, qt52, corvane2 };

// One model's constants.
struct InstrumentInfo {
    std::string_view enumText;          // the stored name: "qt52"
    std::string_view modelName;         // what the keyboard reports when identified: "ZRD-QT52"
    std::string_view imageAsset;        // the large picture
    std::string_view smallIcon;         // the small model icon
    std::int64_t waveMemorySize;        // bytes of expansion wave memory
    std::string_view databaseFileName;  // the style embedding database; "" for none
};

// The models in index order, the order of every search over them.
inline constexpr InstrumentInfo instrumentTable[] = {
    {"qt32", "ZRD-QT32", "assets/images/zrd_qt32.svg", "assets/images/model_icon_qt.svg",
     1052770304, "style_embeddings_zrd-qt32.jsonl"},
    {"qt52", "ZRD-QT52", "assets/images/zrd_qt52.svg", "assets/images/model_icon_qt.svg",
     2116026368, "style_embeddings_zrd-qt52.jsonl"},
    {"corvane2", "Corvane2", "assets/images/corvane2.svg", "assets/images/model_icon_corvane.svg",
     3221225472, "style_embeddings_corvane2.jsonl"},
};

inline constexpr Instruments allInstruments[] = {Instruments::qt32, Instruments::qt52,
                                                 Instruments::corvane2};

constexpr const InstrumentInfo& info(Instruments instrument) {
    return instrumentTable[static_cast<std::size_t>(instrument)];
}

// "Instruments.qt52"
std::string toString(Instruments instrument);

// The model whose model name is exactly `modelName` (case-sensitive), or none.
std::optional<Instruments> getInstrument(std::string_view modelName);
// The model whose stored name is exactly `enumText` ("qt52"), or none.
std::optional<Instruments> instrumentFromEnumText(std::string_view enumText);
bool checkCompatibleInstrument(std::string_view modelName);

// The ZRD-QT32 and ZRD-QT52 share one catalogue: a list holding qt32 comes back with every qt32
// made qt52 and repeats dropped (first occurrence kept); any other list comes back unchanged.
std::vector<Instruments> replaceInstruments(const std::vector<Instruments>& instruments);
// The label of the shared catalogue: "ZRD-QT52" becomes "ZRD-QT52/ZRD-QT32"; other names stay.
std::string replaceName(std::string_view modelName);

enum class ConnectType : std::uint8_t { usb, network };

// "ConnectType.usb"
std::string toString(ConnectType type);

// The stored name of a model, a JSON string: "qt52".
CRATELOOM_MODEL_FIELD_KIND_WITH_WRITE(InstrumentName, Instruments)

// A model as the keyboard list stores it: {"modelName": "ZRD-QT52"}.
CRATELOOM_MODEL_FIELD_KIND_WITH_WRITE(InstrumentModelObject, Instruments)

// The keyboard the user chose. The serial number is "" when the choice came from the old stored
// form, which held only a model name.
struct SelectedInstrument {
    Instruments instrument{};
    std::string serialNumber;

    // Whether the given keyboard is this one.
    bool compare(Instruments other, std::string_view otherSerialNumber) const {
        return other == instrument && otherSerialNumber == serialNumber;
    }
    bool operator==(const SelectedInstrument&) const = default;
};

#define CRATELOOM_SELECTED_INSTRUMENT_DATA_FIELDS(X) \
    X(instrument, "instrument", InstrumentName)      \
    X(serialNumber, "serialNumber", Text)

// The stored form of a selection.
struct SelectedInstrumentData {
    CRATELOOM_MODEL_RECORD(SelectedInstrumentData, CRATELOOM_SELECTED_INSTRUMENT_DATA_FIELDS)
};

// The JSON text of a stored selection, and back. Reading fails on a text that is not a JSON
// object, a model name that is not one of the three, or a missing or mistyped key.
std::string selectedInstrumentDataToJson(const SelectedInstrumentData& data);
Decoded<SelectedInstrumentData> selectedInstrumentFromJson(std::string_view text);

// The keyboard connected now.
struct ConnectedInstrument {
    Instruments instrument{};
    std::string version;  // firmware version as reported
    std::string serialNumber;
    ConnectType connectType{};
    bool operator==(const ConnectedInstrument&) const = default;
};

#define CRATELOOM_MIDI_DEVICE_FIELDS(X) \
    X(id, "id", Plain<std::string>)     \
    X(name, "name", Plain<std::string>) \
    X(arrival, "arrival", Plain<std::int64_t>)

// A MIDI device as the device access layer reports it. Platforms give an id again to the device
// that takes a port after another has left it (or after it left and came back): `arrival`
// numbers the devices seen at one id, so the same device is listed alike however often it is
// listed, and one that has come anew is not.
struct MidiDevice {
    CRATELOOM_MODEL_VALUE(MidiDevice, CRATELOOM_MIDI_DEVICE_FIELDS)
};

// One network MIDI service found by service discovery, filled field by field; an empty text or
// port 0 where the discovery gave nothing. `address` is the service's last non-loopback address.
#define CRATELOOM_NETWORK_DEVICE_DATA_FIELDS(X) \
    X(type, "type", Plain<std::string>)         \
    X(name, "name", Plain<std::string>)         \
    X(host, "host", Plain<std::string>)         \
    X(port, "port", Plain<std::int64_t>)        \
    X(address, "address", Plain<std::string>)

struct NetworkDeviceData {
    CRATELOOM_MODEL_VALUE(NetworkDeviceData, CRATELOOM_NETWORK_DEVICE_DATA_FIELDS)
};

// One entry of the connectable-device list: a USB MIDI device or a network service.
#define CRATELOOM_DEVICE_DATA_FIELDS(X)                                                \
    X(usbDeviceData, "usbDeviceData", Plain<std::optional<MidiDevice>>)                \
    X(networkDeviceData, "networkDeviceData", Plain<std::optional<NetworkDeviceData>>) \
    X(type, "type", Plain<ConnectType>)

struct DeviceData {
    CRATELOOM_MODEL_VALUE(DeviceData, CRATELOOM_DEVICE_DATA_FIELDS)
};

// A device that answered the identity probe, with what it reported.
struct ConnectableDevice {
    std::string modelName;
    std::string version;
    std::string serialNumber;
    DeviceData device;
    bool operator==(const ConnectableDevice&) const = default;
};

#define CRATELOOM_MY_KEYBOARD_ITEM_FIELDS(X)           \
    X(instrument, "instrument", InstrumentModelObject) \
    X(userDefinedName, "user_defined_name", Text)      \
    X(serialNumber, "serial_number", Text)

// One entry of the user's keyboard list; the name is "" until the user gives one.
struct MyKeyboardItem {
    CRATELOOM_MODEL_RECORD(MyKeyboardItem, CRATELOOM_MY_KEYBOARD_ITEM_FIELDS)
};

}  // namespace app::model
