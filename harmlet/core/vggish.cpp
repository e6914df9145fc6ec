/*
 * Turns audio samples into log-mel examples and runs a model on each to get one vector per
 * example. A spectrogram is multiplied by a fixed weight matrix built once at construction, then
 * the logarithm is taken and the frames are cut into equal blocks. Those blocks are column-major
 * matrices, and the model stage copies their memory directly as its input, so the storage order is
 * part of the contract between the two.
 */
#include "harmlet/core/vggish.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "harmlet/embedding.h"
#include "tonvec/fft/fft.h"
#include "tonvec/logfault/logfault.h"

namespace harmlet::core {

Matrix MelFilterBank(const tonvec::fft::MelFilterParameters& parameters, int bins) {
  const float nyquist = static_cast<float>(parameters.sample_rate) * 0.5f;
  const std::vector<float> frequencies = tonvec::fft::Linspace<float>(0.0f, nyquist, bins);
  const double top = parameters.fmax ? *parameters.fmax : static_cast<double>(nyquist);
  // Neighbouring bands share corners, so n_mels bands need n_mels + 2 of them: 64 bands take 66,
  // and band 0 spans corners 0 to 2.
  const std::vector<double> edges = tonvec::fft::Linspace<double>(
      tonvec::fft::HertzToMel<double>(parameters.fmin), tonvec::fft::HertzToMel<double>(top), parameters.n_mels + 2);

  Matrix weights = Matrix::Zero(bins, parameters.n_mels);
  for (int band = 0; band < parameters.n_mels; ++band) {
    const double lower = edges[static_cast<std::size_t>(band)];
    const double centre = edges[static_cast<std::size_t>(band) + 1];
    const double upper = edges[static_cast<std::size_t>(band) + 2];
    // Row 0 (0 Hz) stays zero in every band.
    for (int bin = 1; bin < bins; ++bin) {
      const auto mel = static_cast<double>(tonvec::fft::HertzToMel<float>(frequencies[static_cast<std::size_t>(bin)]));
      const auto rising = static_cast<float>((mel - lower) / (centre - lower));
      const auto falling = static_cast<float>((upper - mel) / (upper - centre));
      // The smaller slope is positive only between the outer corners and peaks at 1 in the centre;
      // the clamp zeroes every other bin.
      weights(bin, band) = std::max(0.0f, std::min(rising, falling));
    }
  }
  return weights;
}

MelSpectrogram::MelSpectrogram(const tonvec::fft::STFTParameters& stft_parameters,
                               const tonvec::fft::MelFilterParameters& mel_parameters)
    : stft_parameters_(stft_parameters),
      mel_parameters_(mel_parameters),
      weights_(MelFilterBank(mel_parameters, stft_parameters.n_fft / 2 + 1)),
      spectrogram_(stft_parameters) {}

Matrix MelSpectrogram::Forward(const float* samples, std::size_t count) const {
  const Matrix magnitudes = spectrogram_.Forward(samples, count);
  // (n_mels x bins) times (bins x frames): the constructor's n_fft / 2 + 1 rows, 257 for an FFT of
  // 512, must equal the spectrogram's row count.
  return weights_.transpose() * magnitudes;
}

VGGishPreProcessor::VGGishPreProcessor() {
  const tonvec::fft::STFTParameters stft{
      .n_fft = kFftSize,
      .hop_length = kHopLength,
      .win_length = kWindowLength,
      .center = false,
      .pad_mode = tonvec::fft::PadMode::Reflect,  // unused without centring
      .power = 1.0,
  };
  const tonvec::fft::MelFilterParameters mel{
      .sample_rate = kSampleRate,
      .n_mels = kBands,
      .fmin = kMinHertz,
      .fmax = kMaxHertz,
  };
  mel_.emplace(stft, mel);
}

std::vector<Matrix> VGGishPreProcessor::Forward(const std::vector<float>& samples) const {
  // The offset keeps silence finite, at ln(0.01), about -4.6. The result needs the explicit Matrix
  // type: with auto it would be a lazy expression referring to a destroyed temporary.
  const Matrix log_mel =
      mel_->Forward(samples.data(), samples.size()).unaryExpr([](float value) { return std::log(value + kLogOffset); });
  std::vector<Matrix> examples;
  // Integer division drops the remainder: 16000 samples give 98 frames, hence one example and two
  // unused frames. Fewer than 15600 samples give an empty list.
  const Eigen::Index count = log_mel.cols() / kFramesPerExample;
  examples.reserve(static_cast<std::size_t>(count));
  for (Eigen::Index k = 0; k < count; ++k) {
    examples.emplace_back(log_mel.middleCols(k * kFramesPerExample, kFramesPerExample));
  }
  return examples;
}

VGGishModel::VGGishModel() = default;

tl::expected<VGGishModel, ErrorCode> VGGishModel::FromPath(const std::string& path) {
  auto loaded = tonvec::ort::ONNXModel::FromPath(path, /*num_threads=*/0);
  if (!loaded) {
    return tl::unexpected(ErrorCode::ModelLoadError);
  }
  VGGishModel model;
  model.model_.emplace(std::move(*loaded));
  return model;
}

tl::expected<std::vector<std::vector<float>>, ErrorCode> VGGishModel::Forward(const std::vector<Matrix>& examples) const {
  if (!model_) {
    LFLOG_ERROR << "The embedding model is not loaded.";
    return tl::unexpected(ErrorCode::ModelNotLoaded);
  }
  std::vector<std::vector<float>> vectors;
  vectors.reserve(examples.size());
  // Each example must hold 96 * 64 = 6144 values to fill this shape.
  const std::vector<int64_t> shape(std::begin(kInputShape), std::end(kInputShape));
  for (const Matrix& example : examples) {
    // Column-major bands x frames is frame by frame, each frame's bands in order: the
    // row-major frames x bands layout the model reads.
    std::vector<tonvec::ort::Tensor> inputs;
    inputs.emplace_back(std::vector<float>(example.data(), example.data() + example.size()), shape);
    auto outputs = model_->Run(inputs);
    if (!outputs) {
      // One failed run discards the vectors already gathered.
      return tl::unexpected(ErrorCode::ModelRunError);
    }
    if (outputs->empty() || outputs->front().data.size() < kEmbeddingSize) {
      LFLOG_ERROR << fmt::format("Expected at least {} values from the embedding model, but got {}.", kEmbeddingSize,
                                 outputs->empty() ? 0 : outputs->front().data.size());
      return tl::unexpected(ErrorCode::InvalidModelOutput);
    }
    // The output is moved whole, so a vector may be longer than kEmbeddingSize.
    vectors.push_back(std::move(outputs->front().data));
  }
  return vectors;
}

}  // namespace harmlet::core
