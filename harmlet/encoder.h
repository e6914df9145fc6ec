#pragma once

#include <memory>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "harmlet/embedding.h"
#include "harmlet/error.h"
#include "harmlet/export.h"

namespace harmlet {

// A song, as mono samples at 16,000 Hz, to one embedding of kEmbeddingSize values: log-mel
// examples of 0.96 s, one model run per example, the mean of the runs' vectors.
// Encoding changes nothing in the encoder; one encoder serves one caller at a time.
class HARMLET_API Encoder {
 public:
  static constexpr double kMaxMinutes = 30.0;

  // Builds the mel weights but loads no model: Encode answers ModelNotLoaded.
  Encoder();
  virtual ~Encoder();
  Encoder(Encoder&& other) noexcept;
  Encoder& operator=(Encoder&& other) noexcept;
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // ModelLoadError when the runtime cannot load the model file. The model's shapes are not
  // checked here.
  static tl::expected<Encoder, ErrorCode> Init(const std::string& model_path);

  // An embedding without id, or AudioTooLong (more than kMaxMinutes), ModelNotLoaded,
  // AudioTooShort (fewer samples than one example), ModelRunError, InvalidModelOutput.
  tl::expected<Embedding, ErrorCode> Encode(const std::vector<float>& samples) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace harmlet
