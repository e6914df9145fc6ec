#include "harmlet/embedding.h"

#include <cmath>
#include <limits>

namespace harmlet {

struct Embedding::Impl {
  std::vector<float> data;
  std::optional<std::string> id;
};

Embedding::Embedding() : impl_(std::make_shared<Impl>()) {}

Embedding::Embedding(std::vector<float> data, std::optional<std::string> id)
    : impl_(std::make_shared<Impl>(Impl{std::move(data), std::move(id)})) {}

Embedding::~Embedding() = default;

const std::vector<float>& Embedding::GetData() const { return impl_->data; }

std::optional<std::string> Embedding::GetID() const { return impl_->id; }

void Embedding::SetID(const std::string& id) { impl_->id = id; }

Embedding ComputeMeanEmbedding(const std::vector<Embedding>& embeddings) {
  std::vector<float> sums(kEmbeddingSize, 0.0f);
  for (const Embedding& embedding : embeddings) {
    const std::vector<float>& values = embedding.GetData();
    for (std::size_t i = 0; i < kEmbeddingSize; ++i) {
      sums[i] += i < values.size() ? values[i] : std::numeric_limits<float>::quiet_NaN();
    }
  }
  const auto count = static_cast<float>(embeddings.size());
  for (float& sum : sums) {
    sum /= count;
  }
  return Embedding(std::move(sums), std::nullopt);
}

float CosineSimilality(const Embedding& a, const Embedding& b) {
  const std::vector<float>& x = a.GetData();
  const std::vector<float>& y = b.GetData();
  if (x.size() != y.size()) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  // In double, which holds every product of two floats exactly and far from its limits: in
  // single precision the squares of values below about 1e-19 lose their digits (below about
  // 4e-23 all of them) and those above about 2e19 overflow, which would put scores far
  // outside [-1, 1]. Not a number for a vector of zeros or one holding a value that is not
  // finite.
  double dot = 0.0;
  double norm_x = 0.0;
  double norm_y = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    dot += static_cast<double>(x[i]) * y[i];
    norm_x += static_cast<double>(x[i]) * x[i];
    norm_y += static_cast<double>(y[i]) * y[i];
  }
  return static_cast<float>(dot / (std::sqrt(norm_y) * std::sqrt(norm_x)));
}

}  // namespace harmlet
