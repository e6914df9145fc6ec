#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using Bytes = std::vector<uint8_t>;
using ValueList = std::vector<Value>;
using ValueMap = std::map<Value, Value>;

// One value of the standard message codec: null, bool, int32, int64, float64, string, typed
// data lists, list and map. Maps are ordered so that equal maps compare equal.
class Value {
public:
    using Variant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, Bytes,
                                 std::vector<int32_t>, std::vector<int64_t>, std::vector<float>,
                                 std::vector<double>, ValueList, ValueMap>;

    Value() = default;
    Value(std::monostate) {}
    Value(bool v) : data_(v) {}
    Value(int32_t v) : data_(v) {}
    Value(int64_t v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(Bytes v) : data_(std::move(v)) {}
    Value(std::vector<int32_t> v) : data_(std::move(v)) {}
    Value(std::vector<int64_t> v) : data_(std::move(v)) {}
    Value(std::vector<float> v) : data_(std::move(v)) {}
    Value(std::vector<double> v) : data_(std::move(v)) {}
    Value(ValueList v) : data_(std::move(v)) {}
    Value(ValueMap v) : data_(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(data_); }

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(data_);
    }
    template <class T>
    const T& get() const {
        return std::get<T>(data_);
    }
    template <class T>
    const T* getIf() const {
        return std::get_if<T>(&data_);
    }

    // An integer of either width, widened; nothing for any other kind.
    const int64_t* intValue(int64_t& storage) const;

    const Variant& variant() const { return data_; }

    friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }
    friend bool operator<(const Value& a, const Value& b) { return a.data_ < b.data_; }

private:
    Variant data_;
};

// Looks up a text key in a map value; nullptr when the value is not a map or lacks the key.
const Value* findKey(const Value& map, const std::string& key);

}  // namespace engine
