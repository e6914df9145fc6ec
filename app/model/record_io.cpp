#include "app/model/record_io.h"

#include <limits>

#include "app/model/content_records.h"

namespace app::model {

std::string DecodeError::describe() const {
    std::string text = record;
    if (!key.empty()) {
        if (!text.empty()) text += ' ';
        text += key;
    }
    if (!text.empty()) text += ": ";
    return text + message;
}

namespace detail {

namespace {

// Numbers are shown as written so that 12.0 reads as 12.0; other values by their JSON kind.
std::string describeJson(const Json& json) {
    if (json.is_number()) return json.dump();
    return json.type_name();
}

}  // namespace

DecodeError wrongJson(std::string_view expected, const Json& found) {
    return {{}, {}, "expected " + std::string(expected) + ", found " + describeJson(found)};
}

DecodeError missingOrNull(const Json* json) {
    return {{}, {}, json ? "is null" : "is missing"};
}

DecodeError underKey(DecodeError error, std::string_view key) {
    if (error.key.empty() || error.key.front() == '[') {
        error.key.insert(0, key);
    } else {
        error.key.insert(0, std::string(key) + '.');
    }
    return error;
}

Json writeValue(const std::string& value) {
    return value;
}

Json writeValue(std::int64_t value) {
    return value;
}

Json writeValue(bool value) {
    return value;
}

void printValue(std::string& out, const std::string& value) {
    out += value;
}

void printValue(std::string& out, std::int64_t value) {
    out += std::to_string(value);
}

void printValue(std::string& out, bool value) {
    out += value ? "true" : "false";
}

}  // namespace detail

namespace {

Decoded<std::string> readString(const Json& json) {
    if (!json.is_string()) return tl::unexpected(detail::wrongJson("a JSON string", json));
    return json.get<std::string>();
}

Decoded<std::int64_t> readInteger(const Json& json) {
    if (json.is_number_integer()) {
        if (json.is_number_unsigned() &&
            json.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return tl::unexpected(detail::wrongJson("a 64-bit signed integer", json));
        }
        return json.get<std::int64_t>();
    }
    return tl::unexpected(detail::wrongJson("a JSON integer", json));
}

// Reads a required value: absent and null are errors.
template <class Read>
auto required(const Json* json, Read read) -> decltype(read(*json)) {
    if (!json || json->is_null()) return tl::unexpected(detail::missingOrNull(json));
    return read(*json);
}

// Reads an optional value: absent and null give no value.
template <class Read>
auto optional(const Json* json, Read read)
    -> Decoded<std::optional<typename decltype(read(*json))::value_type>> {
    if (!json || json->is_null()) return std::nullopt;
    return read(*json);
}

}  // namespace

Decoded<std::string> Text::read(const Json* json) {
    return required(json, readString);
}

Decoded<std::optional<std::string>> OptionalText::read(const Json* json) {
    return optional(json, readString);
}

Decoded<std::int64_t> Integer::read(const Json* json) {
    return required(json, readInteger);
}

Decoded<std::optional<std::int64_t>> OptionalInteger::read(const Json* json) {
    return optional(json, readInteger);
}

Decoded<bool> Boolean::read(const Json* json) {
    return required(json, [](const Json& value) -> Decoded<bool> {
        if (!value.is_boolean()) return tl::unexpected(detail::wrongJson("a JSON boolean", value));
        return value.get<bool>();
    });
}

Decoded<std::string> Preview::read(const Json* json) {
    return Text::read(json).map(
        [](const std::string& address) { return encodeSpecialCharacters(address); });
}

Decoded<std::string> OptionalPreview::read(const Json* json) {
    return OptionalText::read(json).map(
        [](const std::optional<std::string>& address) { return encodeSpecialCharacters(address); });
}

Decoded<std::vector<std::string>> TextList::read(const Json* json) {
    return required(json, [](const Json& array) -> Decoded<std::vector<std::string>> {
        if (!array.is_array()) return tl::unexpected(detail::wrongJson("a JSON array", array));
        std::vector<std::string> texts;
        texts.reserve(array.size());
        for (std::size_t i = 0; i < array.size(); ++i) {
            auto text = readString(array[i]);
            if (!text) {
                return tl::unexpected(
                    detail::underKey(std::move(text.error()), "[" + std::to_string(i) + "]"));
            }
            texts.push_back(std::move(*text));
        }
        return texts;
    });
}

}  // namespace app::model
