#include "harmlet/embedding_database.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tonvec/io/regular_file.h"

namespace harmlet {
namespace {

using nlohmann::json;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

constexpr const char* kDataKey = "data";
constexpr const char* kIdKey = "unique_id";
// The JSON reader's exception for a number beyond double range.
constexpr int kNumberOverflow = 406;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether [start, stop) is a number in JSON's grammar: a digit first (after a minus), no other
// digit after a leading zero, a digit after a point, and one after an exponent's sign.
bool IsJsonNumber(const char* start, const char* stop) {
  const char* at = start + (start != stop && *start == '-' ? 1 : 0);
  const auto digits = [&at, stop] {
    const char* first = at;
    while (at != stop && IsDigit(*at)) {
      ++at;
    }
    return at - first;
  };
  const char* integer = at;
  const auto integer_digits = digits();
  if (integer_digits == 0 || (*integer == '0' && integer_digits > 1)) {
    return false;
  }
  if (at != stop && *at == '.') {
    ++at;
    if (digits() == 0) {
      return false;
    }
  }
  if (at != stop && (*at == 'e' || *at == 'E')) {
    ++at;
    if (at != stop && (*at == '+' || *at == '-')) {
      ++at;
    }
    if (digits() == 0) {
      return false;
    }
  }
  return at == stop;
}

// Of a number in JSON's grammar that double cannot hold, whether it is too large (rather than
// too small): the power of ten of its first significant digit is positive.
bool IsBeyondDoubleRange(const char* start, const char* stop) {
  const auto significant = [](char c) { return c >= '1' && c <= '9'; };
  const char* integer = start + (*start == '-' ? 1 : 0);
  const char* mantissa_end = std::find_if(integer, stop, [](char c) { return c == 'e' || c == 'E'; });
  const char* integer_end = std::find(integer, mantissa_end, '.');
  int64_t power = 0;
  if (const char* first = std::find_if(integer, integer_end, significant); first != integer_end) {
    power = integer_end - first - 1;
  } else {
    const char* fraction = std::min(integer_end + 1, mantissa_end);
    const char* first_fraction = std::find_if(fraction, mantissa_end, significant);
    if (first_fraction == mantissa_end) {
      return false;  // zero
    }
    power = -(first_fraction - fraction + 1);
  }
  int64_t exponent = 0;
  if (mantissa_end != stop) {
    const char* digit = mantissa_end + 1;
    const bool negative = *digit == '-';
    digit += *digit == '-' || *digit == '+' ? 1 : 0;
    // Far beyond any power of ten a line can hold in digits: the sign alone decides.
    for (; digit != stop && exponent < (int64_t{1} << 40); ++digit) {
      exponent = exponent * 10 + (*digit - '0');
    }
    exponent = negative ? -exponent : exponent;
  }
  return power + exponent > 0;
}

// The JSON reader refuses a number beyond double range ("number overflow") where it reads one
// beyond float range but within double's, such as 1e39, as infinite in single precision. The
// line with every such number written as 1e39 (or -1e39), so that either value leaves the
// entry out and the rest of the line is read as it is; nothing when the line has none.
std::optional<std::string> WithOverflowsAsFloatOverflows(std::string_view line) {
  std::string written;
  bool changed = false;
  for (std::size_t at = 0; at < line.size();) {
    const char c = line[at];
    std::size_t stop = at + 1;
    if (c == '"') {
      while (stop < line.size() && line[stop] != '"') {
        stop += line[stop] == '\\' ? 2 : 1;
      }
      stop = std::min(stop + 1, line.size());
    } else if (c == '-' || IsDigit(c)) {
      stop = line.find_first_not_of("0123456789+-.eE", at);
      stop = stop == std::string_view::npos ? line.size() : stop;
      const char* start = line.data() + at;
      const char* end = line.data() + stop;
      double value = 0.0;
      if (IsJsonNumber(start, end) && std::from_chars(start, end, value).ec == std::errc::result_out_of_range &&
          IsBeyondDoubleRange(start, end)) {
        written += c == '-' ? "-1e39" : "1e39";
        changed = true;
        at = stop;
        continue;
      }
    }
    written.append(line.substr(at, stop - at));
    at = stop;
  }
  if (!changed) {
    return std::nullopt;
  }
  return written;
}

// One line of the file as an entry, or the reason it is not one, as the full JSON reader
// sees it.
tl::expected<Embedding, std::string> ParseEntry(std::string_view line) {
  try {
    const json object = json::parse(line, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    if (!object.is_object()) {
      return tl::unexpected(std::string("the line is not a JSON object"));
    }
    const auto data = object.find(kDataKey);
    if (data == object.end() || !data->is_array()) {
      return tl::unexpected(fmt::format("\"{}\" is missing or not an array", kDataKey));
    }
    if (data->size() != kEmbeddingSize) {
      return tl::unexpected(fmt::format("\"{}\" holds {} values, expected {}", kDataKey, data->size(), kEmbeddingSize));
    }
    std::vector<float> values;
    values.reserve(kEmbeddingSize);
    for (const json& value : *data) {
      // A number only: the JSON reader would otherwise take true and false as 1 and 0.
      if (!value.is_number()) {
        return tl::unexpected(fmt::format("\"{}\" holds {}, expected numbers", kDataKey, value.type_name()));
      }
      values.push_back(value.get<float>());
    }
    const auto id = object.find(kIdKey);
    if (id == object.end() || !id->is_string()) {
      return tl::unexpected(fmt::format("\"{}\" is missing or not a string", kIdKey));
    }
    return Embedding(std::move(values), id->get<std::string>());
  } catch (const json::out_of_range& error) {
    if (error.id == kNumberOverflow) {
      if (const std::optional<std::string> written = WithOverflowsAsFloatOverflows(line)) {
        return ParseEntry(*written);
      }
    }
    return tl::unexpected(std::string(error.what()));
  } catch (const json::exception& error) {
    return tl::unexpected(std::string(error.what()));
  }
}

// A reader for the lines as Dump writes them, several times faster than the full JSON
// reader: an object of exactly the two keys, each once, in any order, with white space
// anywhere; an id of printable ASCII without escapes; kEmbeddingSize numbers. It takes a line
// only when the full reader would take it with the very same values, and answers nothing for
// every other line (escapes, other keys, a syntax error, ...), which then goes to the full
// reader: that one decides, and explains a refusal.
class PlainLineReader {
 public:
  explicit PlainLineReader(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}

  std::optional<Embedding> Read() {
    std::vector<float> values;
    std::optional<std::string_view> id;
    SkipSpace();
    if (!Take('{')) {
      return std::nullopt;
    }
    do {
      SkipSpace();
      const std::optional<std::string_view> key = PlainString();
      SkipSpace();
      if (!key || !Take(':')) {
        return std::nullopt;
      }
      SkipSpace();
      if (*key == kDataKey && values.empty()) {
        if (!Numbers(values)) {
          return std::nullopt;
        }
      } else if (*key == kIdKey && !id) {
        id = PlainString();
        if (!id) {
          return std::nullopt;
        }
      } else {
        return std::nullopt;  // another key, or one of ours again: the last would win
      }
      SkipSpace();
    } while (Take(','));
    if (!Take('}') || values.empty() || !id) {
      return std::nullopt;
    }
    SkipSpace();
    if (at_ != end_) {
      return std::nullopt;
    }
    return Embedding(std::move(values), std::string(*id));
  }

 private:
  bool Take(char c) {
    if (at_ != end_ && *at_ == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void SkipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r' || *at_ == '\n')) {
      ++at_;
    }
  }

  std::optional<std::string_view> PlainString() {
    if (!Take('"')) {
      return std::nullopt;
    }
    const char* start = at_;
    while (at_ != end_ && *at_ != '"') {
      const auto byte = static_cast<unsigned char>(*at_);
      if (byte < 0x20 || byte > 0x7E || byte == '\\') {
        return std::nullopt;
      }
      ++at_;
    }
    const char* stop = at_;
    if (!Take('"')) {
      return std::nullopt;
    }
    return std::string_view(start, static_cast<std::size_t>(stop - start));
  }

  bool Numbers(std::vector<float>& values) {
    if (!Take('[')) {
      return false;
    }
    values.reserve(kEmbeddingSize);
    do {
      SkipSpace();
      const std::optional<float> value = Number();
      if (!value || values.size() == kEmbeddingSize) {
        return false;
      }
      values.push_back(*value);
      SkipSpace();
    } while (Take(','));
    return Take(']') && values.size() == kEmbeddingSize;
  }

  // A number in JSON's grammar, converted as the full reader converts it: an integer that
  // fits 64 bits is rounded to single precision directly, anything else is read as the
  // nearest double first and then rounded; beyond double range, as infinite (see
  // WithOverflowsAsFloatOverflows).
  std::optional<float> Number() {
    const char* start = at_;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(start, end_, value);
    // from_chars takes a wider grammar than JSON.
    if (stop == start || !IsJsonNumber(start, stop)) {
      return std::nullopt;
    }
    const bool negative = *start == '-';
    if (error == std::errc::result_out_of_range && IsBeyondDoubleRange(start, stop)) {
      at_ = stop;
      return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    // Below double's range: the full reader reads it its own way.
    if (error != std::errc()) {
      return std::nullopt;
    }
    at_ = stop;
    if (std::find_if_not(start + (negative ? 1 : 0), stop, IsDigit) != stop) {
      return static_cast<float>(value);
    }
    // An integer: -0 is the integer 0, and beyond 2^53 a double no longer holds it exactly.
    if (value == 0.0) {
      return 0.0f;
    }
    if (std::fabs(value) >= 0x1p53) {
      if (const std::optional<float> exact = negative ? Integer<int64_t>(start, stop) : Integer<uint64_t>(start, stop)) {
        return exact;
      }
    }
    return static_cast<float>(value);
  }

  template <typename Int>
  static std::optional<float> Integer(const char* start, const char* stop) {
    Int value = 0;
    const auto [end, error] = std::from_chars(start, stop, value);
    if (error != std::errc() || end != stop) {
      return std::nullopt;  // beyond 64 bits: the full reader reads it as a double too
    }
    return static_cast<float>(value);
  }

  const char* at_;
  const char* end_;
};

// One line of the file as an entry, or the reason it is not one.
tl::expected<Embedding, std::string> ReadEntry(std::string_view line) {
  if (std::optional<Embedding> entry = PlainLineReader(line).Read()) {
    return *std::move(entry);
  }
  return ParseEntry(line);
}

// The file form of one entry, or nothing when the entry cannot be written so that it
// reads back the same: the JSON writer would put null for a value that is not finite.
std::optional<std::string> FormatEntry(const Embedding& entry) {
  const std::vector<float>& values = entry.GetData();
  if (!std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); })) {
    return std::nullopt;
  }
  json object = json::object();
  object[kDataKey] = json::array();
  for (const float value : values) {
    object[kDataKey].push_back(static_cast<double>(value));
  }
  object[kIdKey] = *entry.GetID();
  try {
    // nlohmann keeps object keys sorted, which gives the fixed order "data", "unique_id".
    return object.dump();
  } catch (const json::exception&) {
    return std::nullopt;  // an id that is not UTF-8
  }
}

// Whether a cosine similarity with the entry is a number for every query that has one: its
// values are finite and not all zero.
bool CanBeScored(const Embedding& entry) {
  const std::vector<float>& values = entry.GetData();
  return std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); }) &&
         std::any_of(values.begin(), values.end(), [](float value) { return value != 0.0f; });
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Best first; a score that is not a number ranks after every number.
bool RanksBefore(const EmbeddingDatabase::Match& a, const EmbeddingDatabase::Match& b) {
  if (std::isnan(a.second)) {
    return false;
  }
  return std::isnan(b.second) || a.second > b.second;
}

}  // namespace

struct EmbeddingDatabase::Impl {
  std::vector<Embedding> entries;
};

EmbeddingDatabase::EmbeddingDatabase() : impl_(std::make_unique<Impl>()) {}
EmbeddingDatabase::~EmbeddingDatabase() = default;
EmbeddingDatabase::EmbeddingDatabase(EmbeddingDatabase&& other) noexcept = default;
EmbeddingDatabase& EmbeddingDatabase::operator=(EmbeddingDatabase&& other) noexcept = default;

EmbeddingDatabase EmbeddingDatabase::Init() { return EmbeddingDatabase(); }

tl::expected<EmbeddingDatabase, ErrorCode> EmbeddingDatabase::Load(const std::string& path) {
  // A path that is no regular file (a pipe without a writer would never answer) is refused.
  const int fd = tonvec::io::OpenRegularFile(path);
  const std::unique_ptr<std::FILE, FileCloser> in(fd >= 0 ? fdopen(fd, "rb") : nullptr);
  if (!in) {
    if (fd >= 0) {
      close(fd);
    }
    std::cout << "Failed to load the embedding database" << std::endl;
    return tl::unexpected(ErrorCode::DatabaseOpenError);
  }
  EmbeddingDatabase database;
  // Nobody else holds these entries yet, so their ids cannot change while loading: a set
  // finds repeated ids without comparing every pair.
  std::unordered_set<std::string> ids;
  // Read block by block; the buffer starts with the line the last block left unfinished.
  constexpr std::size_t kBlockSize = 1 << 20;
  std::string buffer;
  std::size_t number = 0;
  std::size_t unscorable = 0;
  std::size_t firstUnscorable = 0;
  for (bool more = true; more;) {
    const std::size_t kept = buffer.size();
    buffer.resize(kept + kBlockSize);
    const std::size_t got = std::fread(buffer.data() + kept, 1, kBlockSize, in.get());
    buffer.resize(kept + got);
    more = got == kBlockSize;
    // A last line without LF counts once the file has ended; a final LF adds no empty line.
    const bool ended = !more && std::ferror(in.get()) == 0;
    std::size_t start = 0;
    while (start < buffer.size()) {
      std::size_t stop = buffer.find('\n', start);
      if (stop == std::string::npos) {
        if (!ended) {
          break;
        }
        stop = buffer.size();
      }
      ++number;
      const std::string_view line = std::string_view(buffer).substr(start, stop - start);
      start = stop + 1;
      if (IsBlank(line)) {
        continue;
      }
      auto entry = ReadEntry(line);
      if (!entry) {
        std::cout << "Failed to parse the embedding database: " << entry.error() << " (line " << number << ")"
                  << std::endl;
        return tl::unexpected(ErrorCode::DatabaseParseError);
      }
      // An entry no similarity can be computed with would rank as "not a number": it is left
      // out, and the rest of the file still serves.
      if (!CanBeScored(*entry)) {
        if (unscorable++ == 0) {
          firstUnscorable = number;
        }
        continue;
      }
      if (ids.insert(*entry->GetID()).second) {
        database.impl_->entries.push_back(std::move(*entry));
      }
    }
    buffer.erase(0, std::min(start, buffer.size()));
  }
  if (std::ferror(in.get()) != 0) {
    std::cout << "Failed to load the embedding database" << std::endl;
    return tl::unexpected(ErrorCode::DatabaseOpenError);
  }
  if (unscorable > 0) {
    std::cout << "Left out " << unscorable << " embedding database entries that cannot be scored (all values zero,"
              << " or a value beyond float range), the first on line " << firstUnscorable << std::endl;
  }
  return database;
}

ErrorCode EmbeddingDatabase::Push(const Embedding& embedding) {
  const std::optional<std::string> id = embedding.GetID();
  if (!id) {
    return ErrorCode::InvalidEmbedding;
  }
  if (!impl_) {
    impl_ = std::make_unique<Impl>();
  }
  for (const Embedding& entry : impl_->entries) {
    if (entry.GetID() == id) {
      return ErrorCode::InvalidEmbedding;
    }
  }
  impl_->entries.push_back(embedding);
  return ErrorCode::Succeeded;
}

ErrorCode EmbeddingDatabase::Dump(const std::string& path) const {
  // Every line is formed before the file is touched, so an entry that cannot be written
  // leaves an existing file as it was.
  std::string text;
  if (impl_) {
    for (const Embedding& entry : impl_->entries) {
      const std::optional<std::string> line = FormatEntry(entry);
      if (!line) {
        return ErrorCode::DatabaseDumpError;
      }
      text += *line;
      text += '\n';
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    return ErrorCode::DatabaseDumpError;
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return out.fail() ? ErrorCode::DatabaseDumpError : ErrorCode::Succeeded;
}

std::vector<EmbeddingDatabase::Match> EmbeddingDatabase::Recommend(const Embedding& query, std::size_t n) const {
  std::vector<Match> matches;
  if (!impl_) {
    return matches;
  }
  matches.reserve(impl_->entries.size());
  for (const Embedding& entry : impl_->entries) {
    matches.emplace_back(*entry.GetID(), CosineSimilality(query, entry));
  }
  std::stable_sort(matches.begin(), matches.end(), RanksBefore);
  matches.resize(std::min(n, matches.size()));
  return matches;
}

}  // namespace harmlet
