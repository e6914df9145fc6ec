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
  float dot = 0.0f;
  float norm_x = 0.0f;
  float norm_y = 0.0f;
  for (std::size_t i = 0; i < x.size(); ++i) {
    dot += x[i] * y[i];
    norm_x += x[i] * x[i];
  }
  for (const float value : y) {
    norm_y += value * value;
  }
  const float length = std::sqrt(norm_y) * std::sqrt(norm_x);
  if (std::isfinite(length) && length > 0.0f) {
    return dot / length;
  }
  // Values so large or so small that their squares leave single precision: the same sums in
  // double, which holds the square of every float. Still not a number for a vector of zeros
  // or one that holds a value that is not finite.
  double wide_dot = 0.0;
  double wide_x = 0.0;
  double wide_y = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    wide_dot += static_cast<double>(x[i]) * y[i];
    wide_x += static_cast<double>(x[i]) * x[i];
    wide_y += static_cast<double>(y[i]) * y[i];
  }
  return static_cast<float>(wide_dot / (std::sqrt(wide_y) * std::sqrt(wide_x)));
}

}  // namespace harmlet
