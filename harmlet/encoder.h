#pragma once

#include <cstddef>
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
  // The longest song taken: 30 minutes at 16,000 Hz.
  static constexpr std::size_t kMaxSamples = std::size_t{30} * 60 * 16000;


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

  // The one length rule for a song of this many samples at 16,000 Hz: Succeeded, AudioTooLong
  // (more than kMaxSamples) or AudioTooShort (fewer than one example). Encode applies it; a caller
  // may apply it to the length a song will have, before reading it.
  static ErrorCode CheckLength(std::size_t samples);

  // An embedding without id, or the error of CheckLength, ModelNotLoaded, ModelRunError,
  // InvalidModelOutput.
  tl::expected<Embedding, ErrorCode> Encode(const std::vector<float>& samples) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace harmlet
