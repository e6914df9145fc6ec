#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <tl/expected.hpp>

#include "harmlet/error.h"
#include "harmlet/export.h"
#include "tonvec/fft/mel.h"
#include "tonvec/fft/spectrogram.h"
#include "tonvec/ort/onnx_model.h"

// The stages of the embedding pipeline: log-mel examples of 16 kHz audio and the model that
// turns each example into one vector.
namespace harmlet::core {

using Matrix = tonvec::fft::Matrix<float>;  // column-major

// Triangular mel weights: bins rows x n_mels columns. Bin frequencies are evenly spaced
// from 0 to sample_rate / 2 in single precision, band corners evenly spaced in double
// precision between the HTK mel values of fmin and fmax; the 0 Hz row is zero.
HARMLET_API Matrix MelFilterBank(const tonvec::fft::MelFilterParameters& parameters, int bins);

// Magnitude spectrogram followed by the mel weights.
class HARMLET_API MelSpectrogram {
 public:
  MelSpectrogram(const tonvec::fft::STFTParameters& stft_parameters,
                 const tonvec::fft::MelFilterParameters& mel_parameters);

  // n_mels rows (bands) x F columns (frames), F = (count - win_length) / hop_length + 1, or
  // no column when count < win_length.
  Matrix Forward(const float* samples, std::size_t count) const;

  const Matrix& Weights() const { return weights_; }

 private:
  tonvec::fft::STFTParameters stft_parameters_;
  tonvec::fft::MelFilterParameters mel_parameters_;
  Matrix weights_;  // bins x n_mels
  tonvec::fft::Spectrogram<float> spectrogram_;
};

// 16 kHz mono samples to log-mel examples of 0.96 s, cut without overlap from the front.
class HARMLET_API VGGishPreProcessor {
 public:
  static constexpr int kSampleRate = 16000;
  static constexpr int kFftSize = 512;
  static constexpr int kHopLength = 160;  // 10 ms
  static constexpr int kWindowLength = 400;  // 25 ms
  static constexpr int kBands = 64;
  static constexpr double kMinHertz = 125.0;
  static constexpr double kMaxHertz = 7500.0;
  static constexpr float kLogOffset = 0.01f;
  static constexpr int kFramesPerExample = 96;
  // The fewest samples that give one example.
  static constexpr std::size_t kSamplesPerExample = (kFramesPerExample - 1) * kHopLength + kWindowLength;

  VGGishPreProcessor();

  // Examples of kBands rows (bands) x kFramesPerExample columns (frames), ln(mel + 0.01).
  // Frames after the last whole example are dropped.
  std::vector<Matrix> Forward(const std::vector<float>& samples) const;

  const MelSpectrogram& Mel() const { return *mel_; }

 private:
  std::optional<MelSpectrogram> mel_;
};

// The embedding model: one run per example.
class HARMLET_API VGGishModel {
 public:
  // A model input: 1 x 1 x frames x bands.
  static constexpr int64_t kInputShape[] = {1, 1, VGGishPreProcessor::kFramesPerExample, VGGishPreProcessor::kBands};

  // Holds no model; Forward answers ModelNotLoaded.
  VGGishModel();

  // ModelLoadError for any failure of the runtime to load the file.
  static tl::expected<VGGishModel, ErrorCode> FromPath(const std::string& path);

  bool IsLoaded() const { return model_.has_value(); }

  // One vector per example, in example order: all values of the model's first output for
  // an input of shape 1 x 1 x 96 x 64 holding the example frame by frame. ModelRunError when
  // a run fails; InvalidModelOutput when the first output holds fewer than kEmbeddingSize
  // values.
  tl::expected<std::vector<std::vector<float>>, ErrorCode> Forward(const std::vector<Matrix>& examples) const;

 private:
  std::optional<tonvec::ort::ONNXModel> model_;
};

}  // namespace harmlet::core
