#pragma once

// Converting a whole song to the encoder's rate on several cores, with the result of one
// whole-buffer conversion.

#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

#include "tonvec/samplerate/resampler.h"

namespace crateloom {

// One piece of a pieced conversion. The converter is fed input [inputBegin, inputEnd), zeros
// past the song's end; of what it gives, the first `skip` samples only warm up its filter, and
// the next outputEnd - outputBegin are the whole conversion's outputs from outputBegin on.
struct ResamplingPiece {
    std::size_t inputBegin = 0;
    std::size_t inputEnd = 0;
    std::size_t skip = 0;
    std::size_t outputBegin = 0;
    std::size_t outputEnd = 0;
    bool operator==(const ResamplingPiece&) const = default;
};

// Splits the conversion of `frames` samples into at most `maxPieces` pieces of at least
// kMinPieceFrames input samples each. Every piece's kept outputs start where the output grid
// falls on a whole input sample, so a fresh converter started there computes them at the same
// positions as the whole conversion does, and its input reaches kFilterReach (scaled by the
// rate ratio when downsampling) beyond its kept outputs on both sides. Empty when the song
// should be converted whole: too short to split, a converter other than the sinc ones, or a
// length at which the whole conversion's last sample is not predictable (see the .cpp).
std::vector<ResamplingPiece> planResamplingPieces(std::size_t frames,
                                                  const tonvec::samplerate::ResamplerConfig& config,
                                                  std::size_t maxPieces);

// How many samples one whole-buffer conversion of `frames` samples with a sinc converter gives
// (resampleInPieces gives as many): from `least` to `most`, which differ by one only where the
// song's end falls exactly on the output grid and the converter's last sample cannot be
// foretold (see the .cpp). Both 0 for a rate below 1.
struct ConvertedFrames {
    std::size_t least = 0;
    std::size_t most = 0;
    bool operator==(const ConvertedFrames&) const = default;
};
ConvertedFrames convertedFrames(std::size_t frames,
                                const tonvec::samplerate::ResamplerConfig& config);

// The input samples a sinc converter reads on each side of an output at a rate ratio of 1 or
// more: libsamplerate's widest filter (the best-quality one) reaches 143.
inline constexpr std::size_t kFilterReach = 160;
inline constexpr std::size_t kMinPieceFrames = 1 << 15;

// The cores this process may run on.
std::size_t availableCores();

// Converts the song with `resampler`, created from `config`, in the pieces of
// planResamplingPieces on `workers` threads; one whole-buffer conversion when there are no
// pieces. The result equals resampler.Resample(samples) within float rounding (1e-6; bit for
// bit at the common rates). Nothing when a conversion fails, or when `stop` is raised (it is
// read between pieces).
std::optional<std::vector<float>> resampleInPieces(const tonvec::samplerate::Resampler& resampler,
                                                   const tonvec::samplerate::ResamplerConfig& config,
                                                   const std::vector<float>& samples, std::size_t workers,
                                                   const std::atomic<bool>& stop);

}  // namespace crateloom
