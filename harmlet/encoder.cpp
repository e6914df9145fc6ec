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
Encoder::~Encoder() = default;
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

tl::expected<Embedding, ErrorCode> Encoder::Encode(const std::vector<float>& samples) const {
  using core::VGGishPreProcessor;
  const double minutes = static_cast<double>(samples.size()) / VGGishPreProcessor::kSampleRate / 60.0;
  if (minutes > kMaxMinutes) {
    LFLOG_ERROR << fmt::format("Expected at most {} minutes of audio, but got {:.2f}.", kMaxMinutes, minutes);
    return tl::unexpected(ErrorCode::AudioTooLong);
  }
  if (!impl_ || !impl_->model.IsLoaded()) {
    LFLOG_ERROR << "The embedding model is not loaded.";
    return tl::unexpected(ErrorCode::ModelNotLoaded);
  }
  // Without one whole example the mean would be not-a-number in every value.
  if (samples.size() < VGGishPreProcessor::kSamplesPerExample) {
    LFLOG_ERROR << fmt::format("Expected at least {} samples, but got {}.", VGGishPreProcessor::kSamplesPerExample,
                               samples.size());
    return tl::unexpected(ErrorCode::AudioTooShort);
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
