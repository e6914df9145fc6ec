#include "app/model/history_records.h"

#include "app/model/record_io.h"

namespace app::model {

namespace {

template <class Params>
Json withRuntimeType(const Params& params) {
    Json json = detail::writeRecord(params);
    json["runtimeType"] = Params::runtimeType;
    return json;
}

template <class Params>
Decoded<InstalledHistoryItem> readKind(const Json& json) {
    return Params::fromJson(json).map(
        [](Params params) { return InstalledHistoryItem(std::move(params)); });
}

}  // namespace

CRATELOOM_MODEL_DEFINE_VALUE(InstallNowParams)
CRATELOOM_MODEL_DEFINE_RECORD_READ(InstallNowParams)
Json InstallNowParams::toJson() const {
    return withRuntimeType(*this);
}

CRATELOOM_MODEL_DEFINE_VALUE(InstallQueueParams)
CRATELOOM_MODEL_DEFINE_RECORD_READ(InstallQueueParams)
Json InstallQueueParams::toJson() const {
    return withRuntimeType(*this);
}

CRATELOOM_MODEL_DEFINE_RECORD(PreviewedHistoryItem)

Decoded<InstalledHistoryItem> InstalledHistoryItem::fromJson(const Json& json) {
    const auto fail = [](std::string key, std::string message) {
        return tl::unexpected(
            DecodeError{"InstalledHistoryItem", std::move(key), std::move(message)});
    };
    if (!json.is_object()) return fail({}, detail::wrongJson("a JSON object", json).message);
    const auto runtimeType = json.find("runtimeType");
    if (runtimeType != json.end() && runtimeType->is_string()) {
        const auto& name = runtimeType->get_ref<const std::string&>();
        if (name == InstallNowParams::runtimeType) return readKind<InstallNowParams>(json);
        if (name == InstallQueueParams::runtimeType) return readKind<InstallQueueParams>(json);
    }
    std::string found = "null";
    if (runtimeType != json.end() && !runtimeType->is_null()) {
        found = runtimeType->is_string() ? runtimeType->get<std::string>() : runtimeType->dump();
    }
    return fail("runtimeType", "Invalid union type \"" + found + "\"!");
}

Json InstalledHistoryItem::toJson() const {
    return std::visit([](const auto& params) { return params.toJson(); }, params_);
}

std::string InstalledHistoryItem::toString() const {
    return std::visit([](const auto& params) { return params.toString(); }, params_);
}

std::size_t InstalledHistoryItem::hash() const {
    return std::visit([](const auto& params) { return params.hash(); }, params_);
}

}  // namespace app::model
