#include "app/model/instruments.h"

#include <algorithm>

#include "app/model/record_io.h"

namespace app::model {

namespace {

template <class Match>
std::optional<Instruments> findInstrument(Match match) {
    for (const Instruments instrument : allInstruments) {
        if (match(info(instrument))) return instrument;
    }
    return std::nullopt;
}

Decoded<Instruments> knownInstrument(std::optional<Instruments> instrument, std::string_view what,
                                     std::string_view text) {
    if (!instrument) {
        return tl::unexpected(DecodeError{
            {},
            {},
            "no keyboard model has the " + std::string(what) + " \"" + std::string(text) + "\""});
    }
    return *instrument;
}

}  // namespace

std::string toString(Instruments instrument) {
    return "Instruments." + std::string(info(instrument).enumText);
}

std::optional<Instruments> getInstrument(std::string_view modelName) {
    return findInstrument([&](const InstrumentInfo& i) { return i.modelName == modelName; });
}

std::optional<Instruments> instrumentFromEnumText(std::string_view enumText) {
    return findInstrument([&](const InstrumentInfo& i) { return i.enumText == enumText; });
}

bool checkCompatibleInstrument(std::string_view modelName) {
    return getInstrument(modelName).has_value();
}

std::vector<Instruments> replaceInstruments(const std::vector<Instruments>& instruments) {
    if (std::find(instruments.begin(), instruments.end(), Instruments::qt32) == instruments.end()) {
        return instruments;
    }
    std::vector<Instruments> replaced;
    for (Instruments instrument : instruments) {
        if (instrument == Instruments::qt32) instrument = Instruments::qt52;
        if (std::find(replaced.begin(), replaced.end(), instrument) == replaced.end()) {
            replaced.push_back(instrument);
        }
    }
    return replaced;
}

std::string replaceName(std::string_view modelName) {
    const auto qt52 = info(Instruments::qt52).modelName;
    if (modelName == qt52) {
        return std::string(qt52) + "/" + std::string(info(Instruments::qt32).modelName);
    }
    return std::string(modelName);
}

std::string toString(ConnectType type) {
    return type == ConnectType::usb ? "ConnectType.usb" : "ConnectType.network";
}

Decoded<Instruments> InstrumentName::read(const Json* json) {
    return Text::read(json).and_then([](const std::string& text) {
        return knownInstrument(instrumentFromEnumText(text), "name", text);
    });
}

Json InstrumentName::write(const Value& value) {
    return std::string(info(value).enumText);
}

Decoded<Instruments> InstrumentModelObject::read(const Json* json) {
    if (!json || json->is_null()) return tl::unexpected(detail::missingOrNull(json));
    if (!json->is_object()) return tl::unexpected(detail::wrongJson("a JSON object", *json));
    const auto found = json->find("modelName");
    return Text::read(found == json->end() ? nullptr : &*found)
        .and_then([](const std::string& modelName) {
            return knownInstrument(getInstrument(modelName), "model name", modelName);
        })
        .map_error(
            [](DecodeError error) { return detail::underKey(std::move(error), "modelName"); });
}

Json InstrumentModelObject::write(const Value& value) {
    return Json{{"modelName", std::string(info(value).modelName)}};
}

std::string selectedInstrumentDataToJson(const SelectedInstrumentData& data) {
    return data.toJson().dump();
}

Decoded<SelectedInstrumentData> selectedInstrumentFromJson(std::string_view text) {
    const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        return tl::unexpected(
            DecodeError{std::string(SelectedInstrumentData::typeName), {}, "not a JSON text"});
    }
    return SelectedInstrumentData::fromJson(json);
}

CRATELOOM_MODEL_DEFINE_RECORD(SelectedInstrumentData)
CRATELOOM_MODEL_DEFINE_RECORD(MyKeyboardItem)
CRATELOOM_MODEL_DEFINE_VALUE(MidiDevice)
CRATELOOM_MODEL_DEFINE_VALUE(NetworkDeviceData)
CRATELOOM_MODEL_DEFINE_VALUE(DeviceData)

}  // namespace app::model
