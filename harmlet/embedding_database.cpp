#include "harmlet/embedding_database.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace harmlet {
namespace {

using nlohmann::json;

constexpr const char* kDataKey = "data";
constexpr const char* kIdKey = "unique_id";

// One line of the file as an entry, or the reason it is not one.
tl::expected<Embedding, std::string> ParseEntry(const std::string& line) {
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
  } catch (const json::exception& error) {
    return tl::unexpected(std::string(error.what()));
  }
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
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cout << "Failed to load the embedding database" << std::endl;
    return tl::unexpected(ErrorCode::DatabaseOpenError);
  }
  EmbeddingDatabase database;
  // Nobody else holds these entries yet, so their ids cannot change while loading: a set
  // finds repeated ids without comparing every pair.
  std::unordered_set<std::string> ids;
  std::string line;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    auto entry = ParseEntry(line);
    if (!entry) {
      std::cout << "Failed to parse the embedding database: " << entry.error() << " (line " << number << ")"
                << std::endl;
      return tl::unexpected(ErrorCode::DatabaseParseError);
    }
    if (ids.insert(*entry->GetID()).second) {
      database.impl_->entries.push_back(std::move(*entry));
    }
  }
  if (in.bad()) {
    std::cout << "Failed to load the embedding database" << std::endl;
    return tl::unexpected(ErrorCode::DatabaseOpenError);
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
