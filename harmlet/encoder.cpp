/*
 * Turns samples into one embedding: the preprocessor prepares the examples, the model gives their
 * vectors, and the mean of those is the result. Init puts a loaded model into a default-built
 * encoder; Encode stops at the first failure and returns it as an error value.
 */
#include "harmlet/encoder.h"

#include <fmt/format.h>

#include "harmlet/core/vggish.h"
#include "tonvec/logfault/logfault.h"

namespace harmlet {

struct Encoder::Impl {
  core::VGGishPreProcessor preprocessor;
  core::VGGishModel model;
};

Encoder::Encoder() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
Encoder::~Encoder() = default;
// Leaves the source with a null impl_, which Encode tests for before using it.
Encoder::Encoder(Encoder&& other) noexcept = default;
Encoder& Encoder::operator=(Encoder&& other) noexcept = default;

tl::expected<Encoder, ErrorCode> Encoder::Init(const std::string& model_path) {
  Encoder encoder;
  auto model = core::VGGishModel::FromPath(model_path);
  if (!model) {
    return tl::unexpected(ErrorCode::ModelLoadError);
  }
  encoder.impl_->model = std::move(*model);
  return encoder;
}

ErrorCode Encoder::CheckLength(std::size_t samples) {
  // The limit itself is accepted: 28,800,000 samples pass, 28,800,001 are too long.
  if (samples > kMaxSamples) {
    return ErrorCode::AudioTooLong;
  }
  // Without one whole example the mean would be not-a-number in every value.
  if (samples < core::VGGishPreProcessor::kSamplesPerExample) {
    return ErrorCode::AudioTooShort;
  }
  return ErrorCode::Succeeded;
}

tl::expected<Embedding, ErrorCode> Encoder::Encode(const std::vector<float>& samples) const {
  // Comes before the model check, so a too short song gives AudioTooShort even when no model is
  // loaded.
  if (const ErrorCode length = CheckLength(samples.size()); length != ErrorCode::Succeeded) {
    LFLOG_ERROR << fmt::format("Expected from {} to {} samples, but got {}.",
                               core::VGGishPreProcessor::kSamplesPerExample, kMaxSamples, samples.size());
    return tl::unexpected(length);
  }
  if (!impl_ || !impl_->model.IsLoaded()) {
    LFLOG_ERROR << "The embedding model is not loaded.";
    return tl::unexpected(ErrorCode::ModelNotLoaded);
  }
  auto vectors = impl_->model.Forward(impl_->preprocessor.Forward(samples));
  if (!vectors) {
    return tl::unexpected(vectors.error());
  }
  std::vector<Embedding> embeddings;
  embeddings.reserve(vectors->size());
  for (std::vector<float>& vector : *vectors) {
    embeddings.emplace_back(std::move(vector), std::nullopt);
  }
  return ComputeMeanEmbedding(embeddings);
}

}  // namespace harmlet
