/*
 * Pins the byte format of the message and method codecs and checks that damaged input comes back
 * as an error. Expected bytes are written as hex text, which fromHex turns into a buffer. Golden
 * cases are compared in both directions, so a change made alike to the encoder and the decoder
 * still fails, which a plain round trip would miss. The method codec tests use the same value
 * encoding for names, arguments and envelope contents.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/standard_codec.h"

namespace engine {
namespace {

// Bytes must be separated by white space, since each token becomes one byte: "07 02" gives two,
// while "0702" would be cut down to the single byte 02. A token that does not start as a hex
// number makes std::stoul throw, which fails the test.
Bytes fromHex(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

// The name becomes the suffix of the generated test, so it must be unique in its list and hold
// only letters, digits and underscores.
struct GoldenCase {
    const char* name;
    Value value;
    std::string bytes;
};

class CodecGoldenTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(CodecGoldenTest, EncodesToGoldenBytesAndBack) {
    const auto& c = GetParam();
    EXPECT_EQ(StandardMessageCodec::encode(c.value), fromHex(c.bytes));
    auto decoded = StandardMessageCodec::decode(fromHex(c.bytes));
    // Stops the test here on an error, because the next line dereferences the result.
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(*decoded, c.value);
}

// Numbers are little-endian: int32 -2 is the tag 03, then fe ff ff ff. Eight-byte floats and list
// elements are preceded by zeros up to a multiple of their size. In alignedInList the tags and
// count fill offsets 0 to 2, five zeros fill 3 to 7, and 0.5 starts at 8. The lone int64 has no
// such padding.
INSTANTIATE_TEST_SUITE_P(
    EachKind, CodecGoldenTest,
    testing::Values(
        GoldenCase{"null", Value(), "00"},
        GoldenCase{"true", Value(true), "01"},
        GoldenCase{"false", Value(false), "02"},
        GoldenCase{"int32", Value(int32_t{-2}), "03 fe ff ff ff"},
        GoldenCase{"int64", Value(int64_t{1} << 32), "04 00 00 00 00 01 00 00 00"},
        GoldenCase{"float64", Value(1.0),
                   "06 00 00 00 00 00 00 00 00 00 00 00 00 00 f0 3f"},
        GoldenCase{"string", Value("hi"), "07 02 68 69"},
        GoldenCase{"utf8String", Value("\xC3\xA9"), "07 02 c3 a9"},
        GoldenCase{"bytes", Value(Bytes{1, 2}), "08 02 01 02"},
        GoldenCase{"int32List", Value(std::vector<int32_t>{1}), "09 01 00 00 01 00 00 00"},
        GoldenCase{"int64List", Value(std::vector<int64_t>{1}),
                   "0a 01 00 00 00 00 00 00 01 00 00 00 00 00 00 00"},
        GoldenCase{"float32List", Value(std::vector<float>{1.0f}), "0e 01 00 00 00 00 80 3f"},
        GoldenCase{"float64List", Value(std::vector<double>{1.0}),
                   "0b 01 00 00 00 00 00 00 00 00 00 00 00 00 f0 3f"},
        GoldenCase{"list", Value(ValueList{Value(int32_t{1}), Value("a")}),
                   "0c 02 03 01 00 00 00 07 01 61"},
        GoldenCase{"map", Value(ValueMap{{Value("k"), Value()}}), "0d 01 07 01 6b 00"},
        // A float64 inside a list is aligned from the start of the message.
        GoldenCase{"alignedInList", Value(ValueList{Value(0.5)}),
                   "0c 01 06 00 00 00 00 00 00 00 00 00 00 00 e0 3f"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StandardMessageCodec, SizesAboveOneByteUseTheEscapes) {
    // 254 is the first length that needs an escape, as the byte fe itself marks a two-byte size:
    // fe, then fe 00.
    const std::string medium(254, 'x');
    Bytes encoded = StandardMessageCodec::encode(Value(medium));
    EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 4), fromHex("07 fe fe 00"));

    // 65536 is the first size that no longer fits in two bytes, so ff introduces a four-byte one:
    // 00 00 01 00.
    const Bytes large(65536, 7);
    encoded = StandardMessageCodec::encode(Value(large));
    EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 6), fromHex("08 ff 00 00 01 00"));
    auto decoded = StandardMessageCodec::decode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->get<Bytes>(), large);
}

TEST(StandardMessageCodec, EmptyMessageIsNull) {
    auto decoded = StandardMessageCodec::decode({});
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->isNull());
}

TEST(StandardMessageCodec, NestedValuesRoundTrip) {
    // Equality also compares the kind held, so the int32 port coming back as an int64 5004 would
    // fail, as would the int64 key 9 coming back narrowed.
    const Value value(ValueMap{
        {Value("ipAddress"), Value("127.0.0.1")},
        {Value("port"), Value(int32_t{5004})},
        {Value("list"), Value(ValueList{Value(true), Value(std::vector<double>{0.25, -1.0}),
                                        Value(ValueMap{{Value(int64_t{9}), Value(Bytes{})}})})}});
    auto decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(value));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, value);
}

struct MalformedCase {
    const char* name;
    std::string bytes;
};

class CodecMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(CodecMalformedTest, IsRefusedWithAnError) {
    auto decoded = StandardMessageCodec::decode(fromHex(GetParam().bytes));
    ASSERT_FALSE(decoded);
    EXPECT_FALSE(decoded.error().message.empty());
}

// Each input breaks one rule. The size ff ff ff ff 7f reads as 2147483647 elements with next to
// nothing behind it, so the count has to be refused against the bytes left and not used to reserve
// memory. In trailingBytes a complete null is followed by one byte too many.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CodecMalformedTest,
    testing::Values(MalformedCase{"truncatedInt32", "03 01 00"},
                    MalformedCase{"unknownType", "0f"},
                    MalformedCase{"truncatedString", "07 05 61"},
                    MalformedCase{"trailingBytes", "00 00"},
                    MalformedCase{"hugeListCount", "0c ff ff ff ff 7f"},
                    MalformedCase{"hugeTypedList", "0b ff ff ff ff 7f 00"},
                    MalformedCase{"truncatedSizeEscape", "08 fe 01"},
                    MalformedCase{"mapMissingValue", "0d 01 00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StandardMessageCodec, DeepNestingIsRefusedNotOverflowed) {
    Bytes message(100000, 0x0c);  // lists of one list of one list ...
    // Writing 1 at the odd offsets turns the buffer into 50000 pairs of list tag and count, each
    // list holding the next. A decoder that recursed without a limit could exhaust the stack here.
    for (size_t i = 1; i < message.size(); i += 2) message[i] = 1;
    EXPECT_FALSE(StandardMessageCodec::decode(message));
}

TEST(StandardMethodCodec, MethodCallGoldenBytes) {
    // A call is two values back to back with no header: the name as a string, then the arguments.
    const Bytes encoded =
        StandardMethodCodec::encodeMethodCall(MethodCall{"action", Value(int32_t{5})});
    EXPECT_EQ(encoded, fromHex("07 06 61 63 74 69 6f 6e 03 05 00 00 00"));
    auto call = StandardMethodCodec::decodeMethodCall(encoded);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->method, "action");
    EXPECT_EQ(call->arguments, Value(int32_t{5}));
}

TEST(StandardMethodCodec, CallWithoutStringNameIsRefused) {
    // Both values are complete here, an int32 and a null, so the kind of the first is the only
    // ground for refusal. The next input has a proper name, "a", but no arguments value.
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(fromHex("03 05 00 00 00 00")));
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(fromHex("07 01 61")));
}

TEST(StandardMethodCodec, Envelopes) {
    // The first byte tells the outcome: 00 is followed by one value, 01 by three, namely code,
    // message and details.
    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(Value(int32_t{0})),
              fromHex("00 03 00 00 00 00"));
    EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope("bad", "", Value()),
              fromHex("01 07 03 62 61 64 00 00"));

    auto success = StandardMethodCodec::decodeEnvelope(fromHex("00 07 01 61"));
    ASSERT_TRUE(success);
    EXPECT_TRUE(success->isSuccess());
    EXPECT_EQ(success->value, Value("a"));

    auto error = StandardMethodCodec::decodeEnvelope(
        StandardMethodCodec::encodeErrorEnvelope("code", "text", Value(true)));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isError());
    EXPECT_EQ(error->errorCode, "code");
    EXPECT_EQ(error->errorMessage, "text");
    // The details of an error arrive in the same field as the result of a success.
    EXPECT_EQ(error->value, Value(true));

    // A reply of no bytes is a valid outcome of its own, not a malformed envelope.
    auto notImplemented = StandardMethodCodec::decodeEnvelope({});
    ASSERT_TRUE(notImplemented);
    EXPECT_TRUE(notImplemented->isNotImplemented());

    // An unknown first byte is refused, and so is an error whose code is an int32, even though its
    // three values are complete.
    EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(fromHex("02 00")));
    EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(fromHex("01 03 00 00 00 00 00 00")));
}

}  // namespace
}  // namespace engine
