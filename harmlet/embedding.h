#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harmlet/export.h"

namespace harmlet {

// Number of values of the embeddings the encoder makes and the database ranks.
inline constexpr std::size_t kEmbeddingSize = 128;

// A vector of values with an optional id. Copies share one record: an id set through one
// copy is seen by all of them. The record's reference count is atomic, so copies may be
// destroyed on different threads; the values and id themselves are not locked.
class HARMLET_API Embedding {
 public:
  // No values and no id.
  Embedding();
  Embedding(std::vector<float> data, std::optional<std::string> id);
  virtual ~Embedding();
  // Moving copies, so that a moved-from embedding still holds its record.
  Embedding(const Embedding&) = default;
  Embedding& operator=(const Embedding&) = default;

  const std::vector<float>& GetData() const;
  std::optional<std::string> GetID() const;
  void SetID(const std::string& id);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// The element-wise mean of the first kEmbeddingSize values of every embedding, in single
// precision; no id. Positions an embedding lacks, and every position of an empty list, are
// not-a-number.
HARMLET_API Embedding ComputeMeanEmbedding(const std::vector<Embedding>& embeddings);

// dot(a, b) / (|b| |a|), summed in double in index order and rounded once to single
// precision, so that vectors of any finite magnitude score their cosine within float
// rounding. Not-a-number when either vector is empty, all zeros or holds a value that is not
// finite, or when the two differ in length.
HARMLET_API float CosineSimilality(const Embedding& a, const Embedding& b);

}  // namespace harmlet
