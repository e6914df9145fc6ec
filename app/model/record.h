#pragma once

// Records described by one field table each. A record lists its fields once, as an X-macro of
// (member, JSON key, kind); CRATELOOM_MODEL_RECORD turns that list into the members, a
// constexpr table of field descriptors, and the declarations of reading, writing, equality,
// hash and text form, which one generic implementation (record_io.h) defines for every record.
//
// For example (pack_records.h):
//     #define CRATELOOM_PACK_ITEM_FIELDS(X) X(itemId, "item_id", Text) ...
//     struct PackItem {
//         CRATELOOM_MODEL_RECORD(PackItem, CRATELOOM_PACK_ITEM_FIELDS)
//     };
// and in the library, CRATELOOM_MODEL_DEFINE_RECORD(PackItem).
//
// Records are plain aggregates: values that are copied, never shared mutably.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/model/json.h"

namespace app::model {

// Field kinds: the member type a field holds and how it is read from JSON. `read` takes the
// field's JSON value, or nullptr when the key is absent. A member is written by its value type
// (texts, integers and booleans as themselves, an absent member as null, lists as arrays,
// records through their toJson), unless its kind has a `write` of its own.
#define CRATELOOM_MODEL_FIELD_KIND(Kind, ValueType)                               \
    struct Kind {                                                                 \
        using Value = ValueType;                                                  \
        static ::app::model::Decoded<Value> read(const ::app::model::Json* json); \
    };

// A kind with a JSON form of its own.
#define CRATELOOM_MODEL_FIELD_KIND_WITH_WRITE(Kind, ValueType)                    \
    struct Kind {                                                                 \
        using Value = ValueType;                                                  \
        static ::app::model::Decoded<Value> read(const ::app::model::Json* json); \
        static ::app::model::Json write(const Value& value);                      \
    };

// A JSON string, required.
CRATELOOM_MODEL_FIELD_KIND(Text, std::string)
// A JSON string, null or absent (absent member).
CRATELOOM_MODEL_FIELD_KIND(OptionalText, std::optional<std::string>)
// A JSON integer in the signed 64-bit range, required; 12.0 and 1e3 are not integers.
CRATELOOM_MODEL_FIELD_KIND(Integer, std::int64_t)
// A JSON integer, null or absent.
CRATELOOM_MODEL_FIELD_KIND(OptionalInteger, std::optional<std::int64_t>)
// A JSON boolean, required.
CRATELOOM_MODEL_FIELD_KIND(Boolean, bool)
// A preview address: a JSON string, required, held in its encoded form
// (encodeSpecialCharacters).
CRATELOOM_MODEL_FIELD_KIND(Preview, std::string)
// A preview address that may be null or absent; held encoded, "" when there is none.
CRATELOOM_MODEL_FIELD_KIND(OptionalPreview, std::string)
// A JSON array of strings, required.
CRATELOOM_MODEL_FIELD_KIND(TextList, std::vector<std::string>)

// A JSON array of objects, each read as a Record; one bad element fails the list.
template <class Record>
CRATELOOM_MODEL_FIELD_KIND(RecordList, std::vector<Record>)

// Like RecordList, but an absent or null key gives an empty list.
template <class Record>
CRATELOOM_MODEL_FIELD_KIND(OptionalRecordList, std::vector<Record>)

// A member that has no JSON form (a value record's field).
template <class T>
struct Plain {
    using Value = T;
};

// One row of a record's field table.
template <class Record, class Kind>
struct Field {
    using KindType = Kind;
    std::string_view key;   // JSON key
    std::string_view name;  // member name, as the text form shows it
    typename Kind::Value Record::*member;
};

template <class R>
concept ModelRecord = requires(const R& record) {
    { R::typeName } -> std::convertible_to<std::string_view>;
    R::fields();
    { record.hash() } -> std::same_as<std::size_t>;
};

// The record of a catalogue kind that stands for "nothing selected": every text member,
// optional ones included, is "" and every integer 0.
template <ModelRecord R>
R emptyRecord() {
    R record{};
    std::apply(
        [&](const auto&... field) {
            auto clear = [&](auto& member) {
                using Member = std::remove_cvref_t<decltype(member)>;
                if constexpr (requires {
                                  typename Member::value_type;
                                  member.emplace();
                              }) {
                    member.emplace();
                }
            };
            (clear(record.*(field.member)), ...);
        },
        R::fields());
    return record;
}

}  // namespace app::model

#define CRATELOOM_MODEL_MEMBER(member, key, Kind) Kind::Value member{};
#define CRATELOOM_MODEL_FIELD(member, key, Kind) \
    ::app::model::Field<Self, Kind>{key, #member, &Self::member},

// The body of a value struct named Record whose text form is headed by typeNameText: members,
// field table, equality, hash and text form.
#define CRATELOOM_MODEL_VALUE_NAMED(Record, typeNameText, FIELDS) \
    FIELDS(CRATELOOM_MODEL_MEMBER)                                \
    static constexpr std::string_view typeName = typeNameText;    \
    static constexpr auto fields() {                              \
        using Self = Record;                                      \
        return std::tuple{FIELDS(CRATELOOM_MODEL_FIELD)};         \
    }                                                             \
    std::string toString() const;                                 \
    std::size_t hash() const;                                     \
    bool operator==(const Record&) const = default;

// The same with the JSON mapping: fromJson and toJson.
#define CRATELOOM_MODEL_RECORD_NAMED(Record, typeNameText, FIELDS)                 \
    CRATELOOM_MODEL_VALUE_NAMED(Record, typeNameText, FIELDS)                      \
    static ::app::model::Decoded<Record> fromJson(const ::app::model::Json& json); \
    ::app::model::Json toJson() const;

#define CRATELOOM_MODEL_VALUE(Record, FIELDS) CRATELOOM_MODEL_VALUE_NAMED(Record, #Record, FIELDS)
#define CRATELOOM_MODEL_RECORD(Record, FIELDS) CRATELOOM_MODEL_RECORD_NAMED(Record, #Record, FIELDS)

template <app::model::ModelRecord R>
struct std::hash<R> {
    std::size_t operator()(const R& record) const noexcept { return record.hash(); }
};
