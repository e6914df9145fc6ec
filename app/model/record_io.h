#pragma once

// The one generic reader, writer, hash and text form behind every record of record.h. Included
// only by the library's .cpp files, which define each record's members through
// CRATELOOM_MODEL_DEFINE_RECORD.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "app/model/record.h"

namespace app::model::detail {

// --- reading ---------------------------------------------------------------------------------

DecodeError wrongJson(std::string_view expected, const Json& found);
DecodeError missingOrNull(const Json* json);
// A field's error seen from the object that holds it: the key path gets the field's key in front.
DecodeError underKey(DecodeError error, std::string_view key);

template <ModelRecord R>
Decoded<R> readRecord(const Json& json) {
    if (!json.is_object()) {
        DecodeError error = wrongJson("a JSON object", json);
        error.record = R::typeName;
        return tl::unexpected(std::move(error));
    }
    R record{};
    std::optional<DecodeError> error;
    auto readField = [&](const auto& field) {
        using Kind = typename std::remove_cvref_t<decltype(field)>::KindType;
        const auto found = json.find(field.key);
        auto value = Kind::read(found == json.end() ? nullptr : &*found);
        if (!value) {
            error = underKey(std::move(value.error()), field.key);
            if (error->record.empty()) error->record = R::typeName;
            return false;
        }
        record.*(field.member) = std::move(*value);
        return true;
    };
    std::apply([&](const auto&... field) { (readField(field) && ...); }, R::fields());
    if (error) return tl::unexpected(std::move(*error));
    return record;
}

template <class Record>
Decoded<std::vector<Record>> readRecordList(const Json& json) {
    if (!json.is_array()) return tl::unexpected(wrongJson("a JSON array", json));
    std::vector<Record> records;
    records.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        auto record = Record::fromJson(json[i]);
        if (!record)
            return tl::unexpected(
                underKey(std::move(record.error()), "[" + std::to_string(i) + "]"));
        records.push_back(std::move(*record));
    }
    return records;
}

// --- writing ---------------------------------------------------------------------------------

Json writeValue(const std::string& value);
Json writeValue(std::int64_t value);
Json writeValue(bool value);
template <class T>
requires requires(const T& value) {
    { value.toJson() } -> std::same_as<Json>;
}
Json writeValue(const T& record) {
    return record.toJson();
}
template <class T>
Json writeValue(const std::optional<T>& value) {
    return value ? writeValue(*value) : Json(nullptr);
}
template <class T>
Json writeValue(const std::vector<T>& values) {
    Json array = Json::array();
    for (const auto& value : values) array.push_back(writeValue(value));
    return array;
}

template <class Kind>
Json writeField(const typename Kind::Value& value) {
    if constexpr (requires { Kind::write(value); }) {
        return Kind::write(value);
    } else {
        return writeValue(value);
    }
}

template <ModelRecord R>
Json writeRecord(const R& record) {
    Json json = Json::object();
    std::apply(
        [&](const auto&... field) {
            ((json[std::string(field.key)] =
                  writeField<typename std::remove_cvref_t<decltype(field)>::KindType>(
                      record.*(field.member))),
             ...);
        },
        R::fields());
    return json;
}

// --- text form -------------------------------------------------------------------------------

void printValue(std::string& out, const std::string& value);
void printValue(std::string& out, std::int64_t value);
void printValue(std::string& out, bool value);
template <class T>
void printValue(std::string& out, const std::optional<T>& value);
template <class T>
void printValue(std::string& out, const std::vector<T>& values);
template <class T>
requires requires(const T& value) {
    { value.toString() } -> std::convertible_to<std::string>;
}
void printValue(std::string& out, const T& value) {
    out += value.toString();
}
// Enumerations print through their own toString(value).
template <class T>
requires std::is_enum_v<T>
void printValue(std::string& out, T value) {
    out += toString(value);
}

template <class T>
void printValue(std::string& out, const std::optional<T>& value) {
    if (value) {
        printValue(out, *value);
    } else {
        out += "null";
    }
}

template <class T>
void printValue(std::string& out, const std::vector<T>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        printValue(out, values[i]);
    }
    out += ']';
}

// "Name(first: value, second: value)"
template <ModelRecord R>
std::string printRecord(const R& record) {
    std::string out(R::typeName);
    out += '(';
    bool first = true;
    std::apply(
        [&](const auto&... field) {
            auto print = [&](const auto& f) {
                if (!first) out += ", ";
                first = false;
                out += f.name;
                out += ": ";
                printValue(out, record.*(f.member));
            };
            (print(field), ...);
        },
        R::fields());
    out += ')';
    return out;
}

// --- hash ------------------------------------------------------------------------------------

inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
void hashValue(std::size_t& seed, const T& value) {
    if constexpr (requires {
                      typename T::value_type;
                      value.has_value();
                  }) {
        hashCombine(seed, value.has_value());
        if (value) hashValue(seed, *value);
    } else if constexpr (requires {
                             value.begin();
                             value.size();
                         } &&
                         !std::is_same_v<T, std::string>) {
        hashCombine(seed, value.size());
        for (const auto& element : value) hashValue(seed, element);
    } else {
        hashCombine(seed, std::hash<T>{}(value));
    }
}

template <ModelRecord R>
std::size_t hashRecord(const R& record) {
    std::size_t seed = std::hash<std::string_view>{}(R::typeName);
    std::apply([&](const auto&... field) { (hashValue(seed, record.*(field.member)), ...); },
               R::fields());
    return seed;
}

}  // namespace app::model::detail

namespace app::model {

template <class Record>
Decoded<std::vector<Record>> RecordList<Record>::read(const Json* json) {
    if (!json || json->is_null()) return tl::unexpected(detail::missingOrNull(json));
    return detail::readRecordList<Record>(*json);
}

template <class Record>
Decoded<std::vector<Record>> OptionalRecordList<Record>::read(const Json* json) {
    if (!json || json->is_null()) return std::vector<Record>{};
    return detail::readRecordList<Record>(*json);
}

}  // namespace app::model

// Defines the members that CRATELOOM_MODEL_RECORD declared, through the generic implementation.
#define CRATELOOM_MODEL_DEFINE_VALUE(Record)             \
    std::string Record::toString() const {               \
        return ::app::model::detail::printRecord(*this); \
    }                                                    \
    std::size_t Record::hash() const {                   \
        return ::app::model::detail::hashRecord(*this);  \
    }
#define CRATELOOM_MODEL_DEFINE_RECORD_READ(Record)                                   \
    ::app::model::Decoded<Record> Record::fromJson(const ::app::model::Json& json) { \
        return ::app::model::detail::readRecord<Record>(json);                       \
    }
#define CRATELOOM_MODEL_DEFINE_RECORD(Record)            \
    CRATELOOM_MODEL_DEFINE_VALUE(Record)                 \
    CRATELOOM_MODEL_DEFINE_RECORD_READ(Record)           \
    ::app::model::Json Record::toJson() const {          \
        return ::app::model::detail::writeRecord(*this); \
    }
