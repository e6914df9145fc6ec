#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "harmlet/embedding.h"
#include "harmlet/error.h"
#include "harmlet/export.h"

namespace harmlet {

// The style embeddings of one keyboard model, in the order they were added, each with a
// unique id (compared byte for byte).
//
// File form, JSON Lines: one object per line, {"data":[<kEmbeddingSize numbers>],
// "unique_id":"<text>"}; other keys are ignored on reading, a CR before the LF is white space.
class HARMLET_API EmbeddingDatabase {
 public:
  // One ranked entry: its id and its cosine similarity with the query.
  using Match = std::pair<std::string, float>;

  EmbeddingDatabase();
  virtual ~EmbeddingDatabase();
  // The new object takes the entries; the moved-from one is left empty.
  EmbeddingDatabase(EmbeddingDatabase&& other) noexcept;
  EmbeddingDatabase& operator=(EmbeddingDatabase&& other) noexcept;
  EmbeddingDatabase(const EmbeddingDatabase&) = delete;
  EmbeddingDatabase& operator=(const EmbeddingDatabase&) = delete;

  static EmbeddingDatabase Init();

  // DatabaseOpenError when the file cannot be opened; DatabaseParseError when a line is not
  // an object with a "data" array of kEmbeddingSize numbers and a string "unique_id". A blank
  // line (nothing but spaces, tabs or a CR) is skipped. A repeated id keeps the first entry.
  // An entry no score can be computed with (all values zero, or a value beyond float range,
  // 1e39 or 1e309 alike) is left out and the rest of the file serves. The reason of a failure,
  // and how many entries were left out, are printed on standard output.
  static tl::expected<EmbeddingDatabase, ErrorCode> Load(const std::string& path);

  // Appends a copy that shares the embedding's record. InvalidEmbedding when it has no id
  // or its id is already present; the database is then unchanged.
  ErrorCode Push(const Embedding& embedding);

  // Writes every entry in the file form, replacing the file. DatabaseDumpError when an
  // entry cannot be written (a value that is not finite, an id that is not UTF-8; the file
  // is then left as it was) or the file cannot be created or written.
  ErrorCode Dump(const std::string& path) const;

  // The at most n best entries by cosine similarity with the query, best first. An entry
  // whose score is not a number (a zero vector, a length other than the query's) ranks
  // after every entry that has one.
  std::vector<Match> Recommend(const Embedding& query, std::size_t n) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace harmlet
