/*
 * Turns Value trees into tagged bytes and back, and wraps them as method calls and reply
 * envelopes. Writer appends to a buffer its caller owns, Reader walks a span it does not own, and
 * both recurse through value() for lists and maps. Padding is counted from the start of that
 * buffer or span, so the flag byte and the values of one message must share one. A decoding step
 * that fails returns a CodecError with a byte offset, and its callers stop there and pass it on.
 */
#include "engine/standard_codec.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace engine {
namespace {

// scalar() and list() copy raw memory in both directions without swapping bytes. On a big-endian
// host the int32 1 would go out as 00 00 00 01 instead of 01 00 00 00.
static_assert(std::endian::native == std::endian::little,
              "the standard codec's numbers are written in the host's (little-endian) order");

// The numbers are the wire format, so renumbering an entry breaks every peer. Writer never emits
// kLargeInt; Reader accepts it and yields a string, which would be encoded again as kString.
enum Type : uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kLargeInt = 5,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
};

// Nesting deeper than this is refused rather than risking the stack on hostile input.
constexpr int kMaxDepth = 256;

// Holds a reference to the output, which must outlive it. Bytes already in the buffer stay in
// place and count towards alignment.
class Writer {
public:
    explicit Writer(Bytes& out) : out_(out) {}

    void byte(uint8_t b) { out_.push_back(b); }

    template <class T>
    void scalar(T v) {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        out_.insert(out_.end(), raw, raw + sizeof(T));
    }

    // Picks the shortest form: 253 is the single byte FD, 254 becomes FE FE 00, and 300 becomes FE
    // 2C 01. The values 254 and 255 cannot stand for themselves, as they announce the wider forms.
    void size(size_t n) {
        if (n < 254) {
            byte(static_cast<uint8_t>(n));
        } else if (n <= 0xFFFF) {
            byte(254);
            scalar(static_cast<uint16_t>(n));
        } else {
            byte(255);
            scalar(static_cast<uint32_t>(n));
        }
    }

    // Pads by the absolute length of the buffer, not by the distance from the type byte. Reader
    // skips the same count without looking at the padding.
    void align(size_t alignment) {
        while (out_.size() % alignment != 0) byte(0);
    }

    // The padding goes between the size and the elements, so Reader must take the size before it
    // aligns. An empty list is padded too.
    template <class T>
    void list(uint8_t type, const std::vector<T>& items) {
        byte(type);
        size(items.size());
        align(sizeof(T));
        const auto* raw = reinterpret_cast<const uint8_t*>(items.data());
        out_.insert(out_.end(), raw, raw + items.size() * sizeof(T));
    }

    // The visit needs a write() overload for each alternative of the variant; an alternative that
    // none accepts does not compile.
    void value(const Value& v) {
        std::visit([this](const auto& x) { write(x); }, v.variant());
    }

private:
    void write(std::monostate) { byte(kNull); }
    void write(bool b) { byte(b ? kTrue : kFalse); }
    void write(int32_t v) {
        byte(kInt32);
        scalar(v);
    }
    void write(int64_t v) {
        byte(kInt64);
        scalar(v);
    }
    void write(double v) {
        byte(kFloat64);
        // A lone double has its type at offset 0, seven zeros, then its bytes at 8 to 15. Behind
        // an envelope flag the type sits at offset 1 and six zeros follow.
        align(8);
        scalar(v);
    }
    void write(const std::string& s) {
        byte(kString);
        size(s.size());
        out_.insert(out_.end(), s.begin(), s.end());
    }
    // No padding is needed: Reader decodes this through list<uint8_t>(), whose alignment of 1
    // always skips zero bytes.
    void write(const Bytes& b) {
        byte(kUint8List);
        size(b.size());
        out_.insert(out_.end(), b.begin(), b.end());
    }
    void write(const std::vector<int32_t>& v) { list(kInt32List, v); }
    void write(const std::vector<int64_t>& v) { list(kInt64List, v); }
    void write(const std::vector<float>& v) { list(kFloat32List, v); }
    void write(const std::vector<double>& v) { list(kFloat64List, v); }
    void write(const ValueList& items) {
        byte(kList);
        size(items.size());
        for (const auto& item : items) value(item);
    }
    void write(const ValueMap& entries) {
        byte(kMap);
        size(entries.size());
        for (const auto& [key, item] : entries) {
            value(key);
            value(item);
        }
    }

    Bytes& out_;
};

// Keeps pos_ at or below the input size, which is what lets has() subtract without wrapping
// around. The span must stay alive while reading; decoded values own copies of their data.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> in) : in_(in) {}

    size_t position() const { return pos_; }
    bool atEnd() const { return pos_ == in_.size(); }

    // Decodes one value and leaves pos_ just behind it, so repeated calls read consecutive values.
    // The outermost value has depth 0; one at depth 256 is still read, one at 257 is refused.
    tl::expected<Value, CodecError> value(int depth = 0) {
        if (depth > kMaxDepth) return fail("values nested too deeply");
        uint8_t type = 0;
        if (!byte(type)) return fail("missing type byte");
        switch (type) {
            case kNull: return Value();
            case kTrue: return Value(true);
            case kFalse: return Value(false);
            case kInt32: return number<int32_t>(false);
            case kInt64: return number<int64_t>(false);
            case kFloat64: return number<double>(true);
            case kLargeInt:
            case kString: {
                size_t n = 0;
                if (!size(n) || !has(n)) return fail("truncated string");
                std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
                pos_ += n;
                return Value(std::move(s));
            }
            case kUint8List: return list<uint8_t>();
            case kInt32List: return list<int32_t>();
            case kInt64List: return list<int64_t>();
            case kFloat32List: return list<float>();
            case kFloat64List: return list<double>();
            case kList: {
                size_t n = 0;
                if (!size(n)) return fail("truncated list size");
                ValueList items;
                // Each element takes at least one byte, so the bytes left bound how many can
                // follow. A ten-byte message claiming four billion elements therefore reserves
                // only a few slots and fails in the loop.
                items.reserve(std::min(n, in_.size() - pos_));
                for (size_t i = 0; i < n; ++i) {
                    auto item = value(depth + 1);
                    // Hands on the nested error unchanged, so its offset still points to where the
                    // inner read stopped.
                    if (!item) return item;
                    items.push_back(std::move(*item));
                }
                return Value(std::move(items));
            }
            case kMap: {
                size_t n = 0;
                if (!size(n)) return fail("truncated map size");
                ValueMap entries;
                for (size_t i = 0; i < n; ++i) {
                    auto key = value(depth + 1);
                    if (!key) return key;
                    auto item = value(depth + 1);
                    if (!item) return item;
                    // When a key comes twice, the later item replaces the earlier one.
                    entries.insert_or_assign(std::move(*key), std::move(*item));
                }
                return Value(std::move(entries));
            }
            // The type byte is already consumed, so stepping back one makes the offset point at
            // it.
            default: return fail("unknown type byte " + std::to_string(type), pos_ - 1);
        }
    }

    bool byte(uint8_t& b) {
        if (!has(1)) return false;
        b = in_[pos_++];
        return true;
    }

private:
    // Compares against what is left instead of adding n to pos_, because that sum could overflow
    // for a huge n.
    bool has(size_t n) const { return n <= in_.size() - pos_; }

    template <class T>
    bool scalar(T& v) {
        if (!has(sizeof(T))) return false;
        std::memcpy(&v, in_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }

    bool size(size_t& n) {
        uint8_t first = 0;
        if (!byte(first)) return false;
        if (first < 254) {
            n = first;
        } else if (first == 254) {
            uint16_t v = 0;
            if (!scalar(v)) return false;
            n = v;
        } else {
            uint32_t v = 0;
            if (!scalar(v)) return false;
            n = v;
        }
        return true;
    }

    bool align(size_t alignment) {
        // The outer remainder turns a full step into none: at position 1 with alignment 8 this
        // gives 7, at position 8 it gives 0 and not 8.
        const size_t padding = (alignment - pos_ % alignment) % alignment;
        if (!has(padding)) return false;
        pos_ += padding;
        return true;
    }

    // Only float64 asks for alignment; int32 and int64 follow their type byte directly, as Writer
    // puts them.
    template <class T>
    tl::expected<Value, CodecError> number(bool aligned) {
        T v{};
        if ((aligned && !align(sizeof(T))) || !scalar(v)) return fail("truncated number");
        return Value(v);
    }

    template <class T>
    tl::expected<Value, CodecError> list() {
        size_t n = 0;
        // Dividing the bytes left avoids the overflow that n * sizeof(T) could have, and the check
        // comes before the vector is allocated. With 20 bytes left, two doubles fit and three are
        // refused.
        if (!size(n) || !align(sizeof(T)) || n > (in_.size() - pos_) / sizeof(T)) {
            return fail("truncated typed data");
        }
        std::vector<T> items(n);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n > 0) std::memcpy(items.data(), in_.data() + pos_, n * sizeof(T));
        pos_ += n * sizeof(T);
        return Value(std::move(items));
    }

    tl::unexpected<CodecError> fail(std::string message) { return fail(std::move(message), pos_); }
    tl::unexpected<CodecError> fail(std::string message, size_t at) {
        return tl::unexpected(CodecError{std::move(message), at});
    }

    std::span<const uint8_t> in_;
    size_t pos_ = 0;
};

tl::unexpected<CodecError> trailing(const Reader& reader) {
    return tl::unexpected(CodecError{"trailing bytes after the value", reader.position()});
}

}  // namespace

Bytes StandardMessageCodec::encode(const Value& value) {
    Bytes out;
    Writer(out).value(value);
    return out;
}

tl::expected<Value, CodecError> StandardMessageCodec::decode(std::span<const uint8_t> message) {
    if (message.empty()) return Value();
    Reader reader(message);
    auto value = reader.value();
    // A failed read also leaves bytes behind, so the value is checked first and its own error
    // wins.
    if (value && !reader.atEnd()) return trailing(reader);
    return value;
}

// Both values go through one Writer, so padding in the arguments takes the length of the name into
// account.
Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    Bytes out;
    Writer writer(out);
    writer.value(Value(call.method));
    writer.value(call.arguments);
    return out;
}

// Unlike StandardMessageCodec::decode, an empty message is an error here: the name's type byte is
// missing.
tl::expected<MethodCall, CodecError> StandardMethodCodec::decodeMethodCall(
    std::span<const uint8_t> message) {
    Reader reader(message);
    auto name = reader.value();
    if (!name) return tl::unexpected(name.error());
    if (!name->is<std::string>()) return tl::unexpected(CodecError{"method name is not a string", 0});
    auto arguments = reader.value();
    if (!arguments) return tl::unexpected(arguments.error());
    if (!reader.atEnd()) return trailing(reader);
    return MethodCall{name->get<std::string>(), std::move(*arguments)};
}

Bytes StandardMethodCodec::encodeSuccessEnvelope(const Value& result) {
    // The braces make a buffer holding the one byte 0, the success flag, and not an empty one.
    Bytes out{0};
    Writer(out).value(result);
    return out;
}

Bytes StandardMethodCodec::encodeErrorEnvelope(const std::string& code, const std::string& message,
                                               const Value& details) {
    Bytes out{1};
    Writer writer(out);
    writer.value(Value(code));
    // An empty message travels as null; decodeEnvelope then leaves errorMessage empty, so the text
    // survives the round trip.
    writer.value(message.empty() ? Value() : Value(message));
    writer.value(details);
    return out;
}

tl::expected<MethodReply, CodecError> StandardMethodCodec::decodeEnvelope(
    std::span<const uint8_t> reply) {
    MethodReply result;
    if (reply.empty()) return result;  // not implemented
    Reader reader(reply);
    uint8_t flag = 0;
    // The result can be ignored, since the reply has at least one byte here.
    reader.byte(flag);
    if (flag == 0) {
        auto value = reader.value();
        if (!value) return tl::unexpected(value.error());
        result.kind = MethodReply::Kind::Success;
        result.value = std::move(*value);
    } else if (flag == 1) {
        auto code = reader.value();
        if (!code) return tl::unexpected(code.error());
        auto message = reader.value();
        if (!message) return tl::unexpected(message.error());
        auto details = reader.value();
        if (!details) return tl::unexpected(details.error());
        // Runs after all three values are read, so a truncated envelope reports where it broke off
        // before the types are judged.
        if (!code->is<std::string>() || !(message->isNull() || message->is<std::string>())) {
            return tl::unexpected(CodecError{"malformed error envelope", 0});
        }
        result.kind = MethodReply::Kind::Error;
        result.errorCode = code->get<std::string>();
        if (message->is<std::string>()) result.errorMessage = message->get<std::string>();
        result.value = std::move(*details);
        if (!reader.atEnd()) {
            // Newer peers append a stack trace; it is read and not kept.
            auto stackTrace = reader.value();
            if (!stackTrace) return tl::unexpected(stackTrace.error());
        }
    } else {
        return tl::unexpected(CodecError{"unknown envelope flag " + std::to_string(flag), 0});
    }
    // Applies to both kinds of reply. After an error, one extra value is accepted and anything
    // behind that is refused.
    if (!reader.atEnd()) return trailing(reader);
    return result;
}

}  // namespace engine
