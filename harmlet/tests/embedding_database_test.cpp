#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harmlet/embedding_database.h"

namespace harmlet {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// value i = first + i * step, kEmbeddingSize values.
std::vector<float> Ramp(float first, float step = 0.0f, std::size_t size = kEmbeddingSize) {
  std::vector<float> values(size);
  for (std::size_t i = 0; i < size; ++i) {
    values[i] = first + static_cast<float>(i) * step;
  }
  return values;
}

// One database line with the given id and values written as JSON numbers.
std::string Line(const std::string& id, const std::vector<std::string>& values) {
  std::string data;
  for (const std::string& value : values) {
    data += (data.empty() ? "" : ",") + value;
  }
  return "{\"data\":[" + data + "],\"unique_id\":\"" + id + "\"}";
}

std::string Line(const std::string& id, const std::string& value = "0.5", std::size_t count = kEmbeddingSize) {
  return Line(id, std::vector<std::string>(count, value));
}

// The text of the first value in a dumped file.
std::string FirstNumber(const std::string& text) {
  const std::size_t start = text.find('[') + 1;
  return text.substr(start, text.find_first_of(",]", start) - start);
}

std::vector<std::string> Ids(const std::vector<EmbeddingDatabase::Match>& matches) {
  std::vector<std::string> ids;
  for (const auto& match : matches) {
    ids.push_back(match.first);
  }
  return ids;
}

class DatabaseFile : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("harmlet-db-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "styles.jsonl").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }

  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path folder_;
  std::string path_;
};

// One file and what loading it gives: the entries' ids in file order and, where it matters, the
// first value of the first entry bit for bit; or DatabaseParseError and the line printed.
struct LoadCase {
  const char* name;
  std::string text;
  std::optional<std::vector<std::string>> ids;  // nullopt: DatabaseParseError
  std::optional<float> first = std::nullopt;
  std::string printed = "";
};

LoadCase Accepts(const char* name, std::string text, std::vector<std::string> ids,
                 std::optional<float> first = std::nullopt) {
  return LoadCase{name, std::move(text), std::move(ids), first};
}

// Accepted with the entries that cannot be scored left out and named in one printed line.
LoadCase LeavesOut(const char* name, std::string text, std::vector<std::string> ids, int count, int firstLine) {
  return LoadCase{name, std::move(text), std::move(ids), std::nullopt,
                  "Left out " + std::to_string(count) +
                      " embedding database entries that cannot be scored (all values zero, or a value beyond float"
                      " range), the first on line " + std::to_string(firstLine) + "\n"};
}

LoadCase Rejects(const char* name, std::string text, const std::string& reason) {
  return LoadCase{name, std::move(text), std::nullopt, std::nullopt,
                  "Failed to parse the embedding database: " + reason + "\n"};
}

class Load : public DatabaseFile, public testing::WithParamInterface<LoadCase> {};

TEST_P(Load, ReadsOneEntryPerLine) {
  Write(GetParam().text);
  testing::internal::CaptureStdout();
  const auto database = EmbeddingDatabase::Load(path_);
  const std::string printed = testing::internal::GetCapturedStdout();
  if (GetParam().ids) {
    ASSERT_TRUE(database) << printed;
    // Equal scores keep the file order, so ranking everything lists the entries as loaded.
    EXPECT_EQ(Ids(database->Recommend(Embedding(Ramp(1.0f), std::nullopt), kAll)), *GetParam().ids);
    EXPECT_EQ(printed, GetParam().printed);
    for (const auto& match : database->Recommend(Embedding(Ramp(1.0f), std::nullopt), kAll)) {
      EXPECT_FALSE(std::isnan(match.second)) << match.first;
      EXPECT_LE(std::fabs(match.second), 1.0f) << match.first;
    }
    if (GetParam().first) {
      // Dumped, the entry shows the single-precision value it was read as, -0 included.
      ASSERT_EQ(database->Dump(path_), ErrorCode::Succeeded);
      std::vector<float> expected(kEmbeddingSize, 0.5f);
      expected[0] = *GetParam().first;
      EmbeddingDatabase reference;
      ASSERT_EQ(reference.Push(Embedding(expected, GetParam().ids->front())), ErrorCode::Succeeded);
      const std::string dumped = Read();
      ASSERT_EQ(reference.Dump(path_), ErrorCode::Succeeded);
      EXPECT_EQ(FirstNumber(dumped), FirstNumber(Read()));
    }
  } else {
    ASSERT_FALSE(database);
    EXPECT_EQ(database.error(), ErrorCode::DatabaseParseError);
    EXPECT_EQ(printed, GetParam().printed);
  }
}

const std::vector<std::string> kAB = {"a", "b"};

// The id first, an unknown key, and white space wherever JSON allows it.
std::string SpacedLineWithOtherKeys() {
  std::string values = "1";
  for (std::size_t i = 1; i < kEmbeddingSize; ++i) {
    values += " ,\t2e-1";
  }
  return "{ \"unique_id\" : \"a\", \"extra\": [1, {}], \"data\": [ " + values + " ] }\n";
}

// A line whose first value is written as given, the others as `rest`.
std::string FirstValue(const std::string& text, const std::string& id = "a", const std::string& rest = "0.5") {
  std::vector<std::string> values(kEmbeddingSize, rest);
  values[0] = text;
  return Line(id, values) + "\n";
}

// The values of an entry written as `even` and `odd` by turns.
std::vector<std::string> Alternating(const std::string& even, const std::string& odd) {
  std::vector<std::string> values;
  for (std::size_t i = 0; i < kEmbeddingSize; ++i) {
    values.push_back(i % 2 ? odd : even);
  }
  return values;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Load,
    testing::Values(
        Accepts("FinalLineEnd", Line("a") + "\n" + Line("b") + "\n", kAB),
        Accepts("NoFinalLineEnd", Line("a") + "\n" + Line("b"), kAB),
        Accepts("CrLfLineEnds", Line("a") + "\r\n" + Line("b") + "\r\n", kAB),
        Accepts("EmptyFile", "", {}),
        Accepts("OtherKeysOrderAndWhiteSpace", SpacedLineWithOtherKeys(), {"a"}, 1.0f),
        Accepts("RepeatedIdKeepsTheFirst", Line("a") + "\n" + Line("b") + "\n" + Line("a", "-1") + "\n", kAB, 0.5f),
        Accepts("IdsCompareByteForByte", Line("a") + "\n" + Line("A") + "\n" + Line("a ") + "\n", {"a", "A", "a "}),
        Accepts("EscapedId", Line(R"(q\"b\\s\/\u00e9\ud83c\udfb9\t)") + "\n", {"q\"b\\s/\u00e9\U0001F3B9\t"}),
        Accepts("Utf8Id", Line("\u00e9t\u00e9") + "\n", {"\u00e9t\u00e9"}),
        Accepts("EscapedKey", Line("a").replace(2, 4, "d\\u0061ta") + "\n", {"a"}),
        Accepts("RepeatedKeyTakesTheLast", Line("a").replace(1, 0, "\"data\":[7],\"unique_id\":\"b\",") + "\n", {"a"}),
        Accepts("ByteOrderMark", "\xEF\xBB\xBF" + Line("a") + "\n", {"a"}),
        // The JSON reader takes a NUL byte for the end of its input.
        Accepts("NulEndsTheLine", Line("a") + std::string(1, '\0') + "garbage\n", {"a"}),
        Accepts("WhiteSpaceAroundTheObject", " \t" + Line("a") + " \r\n", {"a"}),
        Accepts("MinusZeroInteger", FirstValue("-0"), {"a"}, 0.0f),
        Accepts("MinusZeroFraction", FirstValue("-0.0"), {"a"}, -0.0f),
        Accepts("Exponent", FirstValue("-1.5E+2"), {"a"}, -150.0f),
        Accepts("Underflow", FirstValue("1e-400"), {"a"}, 0.0f),
        Accepts("SmallestDouble", FirstValue("4.9e-324"), {"a"}, 0.0f),
        Accepts("LargestFloat", FirstValue("3.4028234663852886e38"), {"a"}, 3.4028234663852886e38f),
        // A value beyond single precision is read as infinite and an all-zero entry has no
        // direction: no score can be computed with either, and the rest of the file serves.
        LeavesOut("AboveTheLargestFloat", FirstValue("1e39", "o") + Line("a") + "\n", {"a"}, 1, 1),
        LeavesOut("ZeroEntry", Line("a") + "\n" + Line("z", "0") + "\n", {"a"}, 1, 2),
        // Squares beyond or below single precision still give a score.
        Accepts("LengthsBeyondFloatRange", Line("h", "1e20") + "\n" + Line("t", "1e-30") + "\n", {"h", "t"}),
        LeavesOut("ZeroAndOverflowingEntriesAndATrailingBlankLine",
                  Line("a") + "\n" + Line("z", "0") + "\n" + FirstValue("1e39", "o") + Line("b") + "\n\n", kAB, 2, 2),
        LeavesOut("NothingScorable", Line("z", "0") + "\n", {}, 1, 1),
        // Beyond double range too, in every written form, as the lines Dump writes and as lines
        // only the JSON reader takes (an escaped id).
        LeavesOut("BeyondDoubleRange",
                  FirstValue("1e309", "o") + FirstValue("-1e309", "p") + FirstValue("1" + std::string(400, '0'), "q") +
                      FirstValue("-0.00001E+314", "r") + FirstValue("1e99999999999999999999999", "s") + Line("a") + "\n",
                  {"a"}, 5, 1),
        LeavesOut("BeyondDoubleRangeThroughTheJsonReader",
                  Line("a") + "\n" + FirstValue("1e309", "\\u006f") + FirstValue("-1e309", "\\u0070"), {"a"}, 2, 2),
        // Other keys are not read, whatever they hold; the line's own fault is still found.
        Accepts("BeyondDoubleRangeInAnotherKey", "{\"extra\":[-1e309]," + Line("a").substr(1) + "\n", {"a"}),
        Rejects("BeyondDoubleRangeAndIdNotAString", FirstValue("1e309").replace(FirstValue("1e309").find("\"a\""), 3, "7"),
                "\"unique_id\" is missing or not a string (line 1)"),
        Rejects("BeyondDoubleRangeWithALeadingZero", FirstValue("01e400"), "[json.exception.parse_error.101] parse error at line 1, column 15: syntax error while parsing array - unexpected number literal; expected ']' (line 1)"),
        // Tiny values and magnitudes far apart in one entry score their cosine all the same: the
        // constant query ranks them in the file's order.
        Accepts("TinyAndSpreadValues",
                Line("c", "2.6e-23") + "\n" + FirstValue("4.2e-23", "t", "2.6e-23") + Line("m", Alternating("1e30", "1e-30")),
                {"c", "t", "m"}),
        // Integers are converted to single precision directly: 2^60 + 2^36 + 1 is just above
        // half-way between two floats, which a detour through double would round away.
        Accepts("IntegerRoundedOnce", FirstValue("1152921573326323713"), {"a"}, 1152921573326323713.0f),
        Accepts("NegativeIntegerRoundedOnce", FirstValue("-1152921573326323713"), {"a"}, -1152921573326323713.0f),
        Accepts("IntegerBeyond64Bits", FirstValue("18446744073709551616"), {"a"}, 18446744073709551616.0f),
        Accepts("NegativeIntegerBeyond64Bits", FirstValue("-9223372036854775809"), {"a"}, -9223372036854775808.0f),
        // Fractions go through double: this text lies just above half-way between 1 and the
        // next float, but its nearest double is exactly half-way, which rounds to even.
        Accepts("FractionRoundedThroughDouble", FirstValue("1.0000000596046447753906250000000001"), {"a"}, 1.0f),
        Accepts("LongMantissa", FirstValue("0." + std::string(400, '3')), {"a"}, 1.0f / 3.0f),
        Accepts("EmptyLineInside", Line("a") + "\n\n" + Line("b") + "\n", kAB),
        Accepts("ExtraEmptyLineAtTheEnd", Line("a") + "\n\n", {"a"}),
        Accepts("BlankLinesOfWhiteSpace", " \t\r\n" + Line("a") + "\n\r\n" + Line("b") + "\n  ", kAB),
        Rejects("NaNLiteral", FirstValue("NaN"), "[json.exception.parse_error.101] parse error at line 1, column 10: syntax error while parsing value - invalid literal; last read: '\"data\":[N' (line 1)"),
        Rejects("InfinityLiteral", FirstValue("Infinity"), "[json.exception.parse_error.101] parse error at line 1, column 10: syntax error while parsing value - invalid literal; last read: '\"data\":[I' (line 1)"),
        Rejects("NullValue", FirstValue("null"), "\"data\" holds null, expected numbers (line 1)"),
        Rejects("BooleanValue", FirstValue("true"), "\"data\" holds boolean, expected numbers (line 1)"),
        Rejects("StringValue", FirstValue("\"1\""), "\"data\" holds string, expected numbers (line 1)"),
        Rejects("LeadingZero", FirstValue("01"), "[json.exception.parse_error.101] parse error at line 1, column 11: syntax error while parsing array - unexpected number literal; expected ']' (line 1)"),
        Rejects("PlusSign", FirstValue("+1"), "[json.exception.parse_error.101] parse error at line 1, column 10: syntax error while parsing value - invalid literal; last read: '\"data\":[+' (line 1)"),
        Rejects("NoIntegerPart", FirstValue(".5"), "[json.exception.parse_error.101] parse error at line 1, column 10: syntax error while parsing value - invalid literal; last read: '\"data\":[.' (line 1)"),
        Rejects("NoFractionDigits", FirstValue("1."), "[json.exception.parse_error.101] parse error at line 1, column 12: syntax error while parsing value - invalid number; expected digit after '.'; last read: '1.,' (line 1)"),
        Rejects("NoExponentDigits", FirstValue("1e+"), "[json.exception.parse_error.101] parse error at line 1, column 13: syntax error while parsing value - invalid number; expected digit after exponent sign; last read: '1e+,' (line 1)"),
        Rejects("LoneMinus", FirstValue("-"), "[json.exception.parse_error.101] parse error at line 1, column 11: syntax error while parsing value - invalid number; expected digit after '-'; last read: '-,' (line 1)"),
        Rejects("HexNumber", FirstValue("0x10"), "[json.exception.parse_error.101] parse error at line 1, column 11: syntax error while parsing array - invalid literal; last read: '0x'; expected ']' (line 1)"),
        Rejects("SyntaxError", Line("a") + "\n{\"data\":[1,2\n", "[json.exception.parse_error.101] parse error at line 1, column 13: syntax error while parsing array - unexpected end of input; expected ']' (line 2)"),
        Rejects("TrailingText", Line("a") + "x\n", "[json.exception.parse_error.101] parse error at line 1, column 539: syntax error while parsing value - invalid literal; last read: '\"a\"}x'; expected end of input (line 1)"),
        Rejects("TwoObjectsOnALine", Line("a") + Line("b") + "\n", "[json.exception.parse_error.101] parse error at line 1, column 539: syntax error while parsing value - unexpected '{'; expected end of input (line 1)"),
        Rejects("NotAnObject", "[1, 2]\n", "the line is not a JSON object (line 1)"),
        Rejects("MissingId", Line("a").replace(Line("a").find(",\"unique_id\""), 16, "") + "\n", "\"unique_id\" is missing or not a string (line 1)"),
        Rejects("IdNotAString", Line("a").replace(Line("a").find("\"a\""), 3, "7") + "\n", "\"unique_id\" is missing or not a string (line 1)"),
        Rejects("IdNotUtf8", Line("bad\xff") + "\n", "[json.exception.parse_error.101] parse error at line 1, column 539: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"bad\xFF' (line 1)"),
        Rejects("ControlCharacterInId", Line("a\tb") + "\n", "[json.exception.parse_error.101] parse error at line 1, column 537: syntax error while parsing value - invalid string: control character U+0009 (HT) must be escaped to \\u0009 or \\t; last read: '\"a<U+0009>' (line 1)"),
        Rejects("MissingData", "{\"unique_id\":\"a\"}\n", "\"data\" is missing or not an array (line 1)"),
        Rejects("DataNotAnArray", "{\"data\":1,\"unique_id\":\"a\"}\n", "\"data\" is missing or not an array (line 1)"),
        Rejects("NestedArray", FirstValue("[1]"), "\"data\" holds array, expected numbers (line 1)"),
        Rejects("Comment", "// styles\n" + Line("a") + "\n", "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - invalid literal; last read: '/' (line 1)"),
        Rejects("CommentAfterTheObject", Line("a") + " /* a */\n", "[json.exception.parse_error.101] parse error at line 1, column 540: syntax error while parsing value - invalid literal; last read: '\"a\"} /'; expected end of input (line 1)"),
        Rejects("TooFewValues", Line("a") + "\n" + Line("b", "0.5", kEmbeddingSize - 1) + "\n", "\"data\" holds 127 values, expected 128 (line 2)"),
        Rejects("TooManyValues", Line("a", "0.5", kEmbeddingSize + 1) + "\n", "\"data\" holds 129 values, expected 128 (line 1)")),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(DatabaseFile, LoadOfAMissingFileIsAnOpenError) {
  for (const std::string& path : {path_, folder_.string()}) {
    testing::internal::CaptureStdout();
    const auto database = EmbeddingDatabase::Load(path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load the embedding database\n");
    ASSERT_FALSE(database) << path;
    EXPECT_EQ(database.error(), ErrorCode::DatabaseOpenError);
  }
}

TEST_F(DatabaseFile, LoadReadsValuesAsSinglePrecision) {
  std::vector<std::string> text(kEmbeddingSize, "0");
  text[0] = "0.1";
  text[1] = "-3";
  text[2] = "1e-3";
  Write(Line("a", text) + "\n");
  const auto database = EmbeddingDatabase::Load(path_);
  ASSERT_TRUE(database);
  // Written back, each value shows the single-precision value it was read as.
  ASSERT_EQ(database->Dump(path_), ErrorCode::Succeeded);
  EXPECT_EQ(Read().substr(0, 60), "{\"data\":[0.10000000149011612,-3.0,0.0010000000474974513,0.0,");
}

TEST_F(DatabaseFile, DumpWritesTheCompactFormAndReadsBackBitIdentical) {
  // Values whose shortest text differs between float and double, extremes, sub-normals, -0.
  const std::vector<float> specials = {0.1f,
                                       -0.0f,
                                       1.0f / 3.0f,
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::denorm_min(),
                                       16777217.0f,
                                       std::bit_cast<float>(0x3F800001u)};
  EmbeddingDatabase database;
  uint32_t bits = 12345;
  for (int entry = 0; entry < 5; ++entry) {
    std::vector<float> values(kEmbeddingSize);
    for (std::size_t i = 0; i < kEmbeddingSize; ++i) {
      bits = bits * 1664525u + 1013904223u;
      const float random = std::bit_cast<float>((bits & 0x807FFFFFu) | (((bits >> 23) % 250 + 2) << 23));
      values[i] = i < specials.size() && entry == 0 ? specials[i] : random;
    }
    ASSERT_EQ(database.Push(Embedding(values, "style-" + std::to_string(entry))), ErrorCode::Succeeded);
  }
  ASSERT_EQ(database.Dump(path_), ErrorCode::Succeeded);

  const std::string text = Read();
  EXPECT_EQ(text.rfind("{\"data\":[0.10000000149011612,-0.0,0.3333333432674408,", 0), 0u) << text.substr(0, 80);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
  EXPECT_EQ(text.find(' '), std::string::npos);
  EXPECT_NE(text.find("],\"unique_id\":\"style-0\"}\n{\"data\":["), std::string::npos);

  // The writer prints the shortest text that reads back to the same double, so two floats
  // print alike only when they are the same bits (-0 included): dumping what was loaded
  // must give the same text.
  const auto loaded = EmbeddingDatabase::Load(path_);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->Dump(path_), ErrorCode::Succeeded);
  EXPECT_EQ(Read(), text);
}

// Several megabytes of random values, one line longer than any read buffer: loading and
// dumping again gives the same text, so every value was read back bit for bit.
TEST_F(DatabaseFile, LargeFileReadsBackBitIdentical) {
  EmbeddingDatabase database;
  uint32_t bits = 777;
  for (int entry = 0; entry < 1000; ++entry) {
    std::vector<float> values(kEmbeddingSize);
    for (float& value : values) {
      bits = bits * 1664525u + 1013904223u;
      value = std::bit_cast<float>((bits & 0x807FFFFFu) | (((bits >> 23) % 254 + 1) << 23));
    }
    const std::string id = entry == 999 ? std::string(5 << 20, 'x') : "style-" + std::to_string(entry);
    ASSERT_EQ(database.Push(Embedding(values, id)), ErrorCode::Succeeded);
  }
  ASSERT_EQ(database.Dump(path_), ErrorCode::Succeeded);
  const std::string text = Read();

  const auto loaded = EmbeddingDatabase::Load(path_);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->Dump(path_), ErrorCode::Succeeded);
  EXPECT_TRUE(Read() == text);
}

// Numbers in many written forms (integers of every length, fixed and exponent notation, more
// digits than double precision holds, around the single-precision limits) read as the JSON
// reader reads them, bit for bit.
TEST_F(DatabaseFile, NumbersReadAsTheJsonReaderReadsThem) {
  std::mt19937_64 random(2024);
  std::vector<std::string> texts;
  const auto printed = [](const char* format, auto value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return std::string(text);
  };
  for (int i = 0; i < 40 * static_cast<int>(kEmbeddingSize); ++i) {
    const uint64_t bits = random();
    const double value = std::ldexp(static_cast<double>(bits >> 11) / 9007199254740992.0, static_cast<int>(bits % 300) - 150);
    const double signed_value = bits & 1 ? -value : value;
    switch (i % 8) {
      case 0: texts.push_back(std::to_string(static_cast<int64_t>(bits) >> (bits % 64))); break;
      case 1: texts.push_back(std::to_string(bits >> (bits % 64))); break;
      case 2: texts.push_back(printed("%.17g", signed_value)); break;
      case 3: texts.push_back(printed("%.9e", signed_value)); break;
      case 4: texts.push_back(printed("%.25E", signed_value)); break;
      case 5: texts.push_back(printed("%.6f", signed_value * 1e6)); break;
      case 6: texts.push_back(printed("%.40g", static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(bits))))); break;
      default: texts.push_back(printed("%.8e", std::ldexp(signed_value, 120))); break;
    }
    // Not-a-number and infinity (in single precision) have no file form to compare through.
    if (!std::isfinite(static_cast<float>(std::strtod(texts.back().c_str(), nullptr)))) {
      texts.back() = "0";
    }
  }
  std::string file;
  EmbeddingDatabase expected;
  for (std::size_t entry = 0; entry * kEmbeddingSize < texts.size(); ++entry) {
    const std::vector<std::string> line(texts.begin() + static_cast<std::ptrdiff_t>(entry * kEmbeddingSize),
                                        texts.begin() + static_cast<std::ptrdiff_t>((entry + 1) * kEmbeddingSize));
    file += Line("e" + std::to_string(entry), line) + "\n";
    std::vector<float> values;
    for (const std::string& text : line) {
      values.push_back(nlohmann::json::parse(text).get<float>());
    }
    ASSERT_EQ(expected.Push(Embedding(values, "e" + std::to_string(entry))), ErrorCode::Succeeded);
  }
  Write(file);
  const auto loaded = EmbeddingDatabase::Load(path_);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(expected.Dump(path_), ErrorCode::Succeeded);
  const std::string expected_text = Read();
  ASSERT_EQ(loaded->Dump(path_), ErrorCode::Succeeded);
  EXPECT_TRUE(Read() == expected_text);
}

TEST_F(DatabaseFile, EmptyDatabaseDumpsAnEmptyFile) {
  Write("old content\n");
  ASSERT_EQ(EmbeddingDatabase::Init().Dump(path_), ErrorCode::Succeeded);
  EXPECT_EQ(Read(), "");
}

struct DumpFailureCase {
  const char* name;
  std::vector<float> values;
  std::string id;
  const char* target;  // "file": the fixture's file; otherwise that path
};

class DumpFailure : public DatabaseFile, public testing::WithParamInterface<DumpFailureCase> {};

TEST_P(DumpFailure, ReportsDumpErrorAndKeepsAnExistingFile) {
  const DumpFailureCase& c = GetParam();
  Write("old content\n");
  EmbeddingDatabase database;
  ASSERT_EQ(database.Push(Embedding(Ramp(1.0f), "good")), ErrorCode::Succeeded);
  ASSERT_EQ(database.Push(Embedding(c.values, c.id)), ErrorCode::Succeeded);
  const std::string target = std::string(c.target) == "file"     ? path_
                             : std::string(c.target) == "folder" ? folder_.string()
                                                                 : std::string(c.target);
  EXPECT_EQ(database.Dump(target), ErrorCode::DatabaseDumpError);
  EXPECT_EQ(Read(), "old content\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DumpFailure,
    testing::Values(
        DumpFailureCase{"NotANumber", Ramp(std::numeric_limits<float>::quiet_NaN()), "x", "file"},
        DumpFailureCase{"Infinite", Ramp(-std::numeric_limits<float>::infinity()), "x", "file"},
        DumpFailureCase{"IdNotUtf8", Ramp(1.0f), "bad\xff", "file"},
        DumpFailureCase{"PathIsAFolder", Ramp(1.0f), "x", "folder"},
        DumpFailureCase{"FolderMissing", Ramp(1.0f), "x", "/nonexistent-harmlet-folder/styles.jsonl"},
        // The device accepts the open and fails every write: a full disk.
        DumpFailureCase{"WriteFails", Ramp(1.0f), "x", "/dev/full"}),
    [](const testing::TestParamInfo<DumpFailureCase>& info) { return std::string(info.param.name); });

TEST(Push, RefusesAMissingOrRepeatedIdAndLeavesTheDatabaseUnchanged) {
  EmbeddingDatabase database;
  EXPECT_EQ(database.Push(Embedding(Ramp(1.0f), std::nullopt)), ErrorCode::InvalidEmbedding);
  EXPECT_EQ(database.Push(Embedding(Ramp(1.0f), "a")), ErrorCode::Succeeded);
  EXPECT_EQ(database.Push(Embedding(Ramp(-1.0f), "a")), ErrorCode::InvalidEmbedding);
  EXPECT_EQ(database.Push(Embedding(Ramp(1.0f), "")), ErrorCode::Succeeded);

  const auto matches = database.Recommend(Embedding(Ramp(1.0f), std::nullopt), kAll);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].first, "a");
  EXPECT_NEAR(matches[0].second, 1.0f, 1e-6f);  // the first "a", not the refused opposite one
}

TEST(Push, EntrySharesItsRecordWithThePushedEmbedding) {
  EmbeddingDatabase database;
  Embedding embedding(Ramp(1.0f), "before");
  ASSERT_EQ(database.Push(embedding), ErrorCode::Succeeded);
  Embedding copy = embedding;
  copy.SetID("after");
  EXPECT_EQ(Ids(database.Recommend(embedding, 1)), std::vector<std::string>{"after"});
}

TEST(Database, MovedFromDatabaseIsEmpty) {
  EmbeddingDatabase database;
  ASSERT_EQ(database.Push(Embedding(Ramp(1.0f), "a")), ErrorCode::Succeeded);
  EmbeddingDatabase taken = std::move(database);
  EXPECT_EQ(taken.Recommend(Embedding(Ramp(1.0f), std::nullopt), kAll).size(), 1u);
  EXPECT_TRUE(database.Recommend(Embedding(Ramp(1.0f), std::nullopt), kAll).empty());  // NOLINT(bugprone-use-after-move)
}

struct RecommendCase {
  const char* name;
  std::vector<float> query;
  std::size_t n;
  std::vector<std::string> ids;  // best first; "?" where the place among NaN scores is free
};

// Entries at known angles to the ramp query 1, 2, 3, ...: same, opposite, nearly orthogonal,
// a zero vector and one of another length.
EmbeddingDatabase Styles() {
    EmbeddingDatabase database;
    std::vector<float> mixed = Ramp(1.0f, 1.0f);
    for (std::size_t i = 0; i < kEmbeddingSize; i += 2) {
      mixed[i] = -mixed[i];
    }
    const std::pair<const char*, std::vector<float>> entries[] = {
        {"zero", Ramp(0.0f)},           {"opposite", Ramp(-2.0f, -2.0f)}, {"mixed", mixed},
        {"short", Ramp(1.0f, 1.0f, 64)}, {"same", Ramp(0.5f, 0.5f)},      {"flat", Ramp(1.0f)}};
    for (const auto& [id, values] : entries) {
      EXPECT_EQ(database.Push(Embedding(values, id)), ErrorCode::Succeeded);
    }
    return database;
}

class Recommend : public testing::TestWithParam<RecommendCase> {};

TEST_P(Recommend, RanksByCosineSimilarityBestFirst) {
  const auto matches = Styles().Recommend(Embedding(GetParam().query, std::nullopt), GetParam().n);
  ASSERT_EQ(matches.size(), GetParam().ids.size());
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (GetParam().ids[i] != "?") {
      EXPECT_EQ(matches[i].first, GetParam().ids[i]) << "place " << i;
    }
    if (i > 0 && !std::isnan(matches[i].second)) {
      EXPECT_GE(matches[i - 1].second, matches[i].second) << "place " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Recommend,
    testing::Values(
        RecommendCase{"NoneAsked", Ramp(1.0f, 1.0f), 0, {}},
        RecommendCase{"TopTwo", Ramp(1.0f, 1.0f), 2, {"same", "flat"}},
        // The zero vector and the short entry have no score and come last, in either order.
        RecommendCase{"MoreThanTheDatabaseHolds", Ramp(1.0f, 1.0f), 100,
                      {"same", "flat", "mixed", "opposite", "?", "?"}},
        RecommendCase{"QueryWithoutDirection", Ramp(0.0f), 3, {"?", "?", "?"}}),
    [](const testing::TestParamInfo<RecommendCase>& info) { return std::string(info.param.name); });

TEST(Ranking, ScoresSameAndOppositeDirectionsAsOneAndMinusOne) {
  const auto matches = Styles().Recommend(Embedding(Ramp(1.0f, 1.0f), std::nullopt), kAll);
  ASSERT_EQ(matches.size(), 6u);
  EXPECT_NEAR(matches[0].second, 1.0f, 1e-6f);
  EXPECT_NEAR(matches[3].second, -1.0f, 1e-6f);
  EXPECT_TRUE(std::isnan(matches[4].second) && std::isnan(matches[5].second));
}

// Values whose squares are subnormal in single precision: such an entry scored 7.26 for a
// true cosine of 0.918, above the exact match.
TEST(Ranking, EntryOfTinyValuesRanksByItsCosine) {
  std::vector<float> tiny(kEmbeddingSize, 2.6e-23f);
  tiny[0] = 4.2e-23f;
  const std::vector<float> ramp = Ramp(0.25f, 0.01f);
  EmbeddingDatabase database;
  ASSERT_EQ(database.Push(Embedding(tiny, "tiny")), ErrorCode::Succeeded);
  ASSERT_EQ(database.Push(Embedding(ramp, "ramp")), ErrorCode::Succeeded);
  const auto matches = database.Recommend(Embedding(ramp, std::nullopt), kAll);
  ASSERT_EQ(Ids(matches), (std::vector<std::string>{"ramp", "tiny"}));
  EXPECT_NEAR(matches[0].second, 1.0f, 1e-7f);
  EXPECT_NEAR(matches[1].second, 0.918f, 5e-4f);
}

TEST(Ranking, EmptyDatabaseGivesNothing) {
  EXPECT_TRUE(EmbeddingDatabase().Recommend(Embedding(Ramp(1.0f), std::nullopt), 10).empty());
}

}  // namespace
}  // namespace harmlet
