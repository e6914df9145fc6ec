#include "crateloom/host/song_resampling.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <system_error>
#include <thread>

namespace crateloom {
namespace {

using tonvec::samplerate::ResamplerConfig;

constexpr int32_t kLastSincConverter = 2;
// More pieces than workers, so that a worker slowed by the other stages of a recommendation
// holds up one small piece, not a large share of the song.
constexpr std::size_t kPiecesPerWorker = 4;
// libsamplerate keeps its position in a buffer of fewer than 2^17 samples, where a double
// resolves 2^-35 (2.9e-11): a drift from the exact position larger than twice that decides its
// end test whatever the buffer's state.
constexpr long double kDecisiveDrift = 6e-11L;

std::size_t roundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

// libsamplerate's fmod_one: the fraction of a position, in [0, 1).
double fractionOf(double position) {
    const double rest = position - static_cast<double>(std::lrint(position));
    return rest < 0.0 ? rest + 1.0 : rest;
}

// How many samples one whole-buffer conversion of `frames` gives: output k exists when its
// position plus one step, k + 1 steps of inputStep / outputStep, is still inside the input.
// Where that lands exactly on the end (frames a multiple of inputStep), the converter's answer
// follows the drift of the position it accumulates one step at a time in doubles; that drift
// is retraced here. Nothing when it is too small to decide the converter's answer.
std::optional<std::size_t> wholeOutputFrames(std::size_t frames, std::size_t inputStep, std::size_t outputStep,
                                             double ratio) {
    const auto scaled = static_cast<unsigned __int128>(frames) * outputStep;
    const auto exact = static_cast<std::size_t>(scaled / inputStep);
    if (scaled % inputStep != 0) return exact;
    const double step = 1.0 / ratio;
    // A step a double holds exactly keeps every position exact: the last sample is made.
    if (static_cast<long double>(step) * outputStep == static_cast<long double>(inputStep)) return exact;
    if (exact == 0) return std::nullopt;
    double fraction = 0.0;
    for (std::size_t k = 1; k < exact; ++k) fraction = fractionOf(fraction + step);
    const auto exactFraction = static_cast<long double>(
                                   static_cast<unsigned __int128>(exact - 1) * inputStep % outputStep) /
                               static_cast<long double>(outputStep);
    long double drift = (static_cast<long double>(fraction) - exactFraction) +
                        (static_cast<long double>(step) - static_cast<long double>(inputStep) / outputStep);
    if (drift > 0.5L) drift -= 1.0L;  // the fraction wrapped past a whole sample
    if (drift < -0.5L) drift += 1.0L;
    if (std::fabs(drift) < kDecisiveDrift) return std::nullopt;
    return drift > 0 ? exact - 1 : exact;  // ahead of the exact position, the end test stops early
}

// The output grid meets the input grid every `input` input and `output` output samples.
struct GridSteps {
    std::size_t input = 0;
    std::size_t output = 0;
    double ratio = 0.0;
};
GridSteps gridStepsOf(const ResamplerConfig& config) {
    const auto source = static_cast<std::size_t>(config.samplerate_source);
    const auto target = static_cast<std::size_t>(config.samplerate_target);
    const std::size_t common = std::gcd(source, target);
    return {source / common, target / common, static_cast<double>(target) / static_cast<double>(source)};
}

}  // namespace

ConvertedFrames convertedFrames(std::size_t frames, const ResamplerConfig& config) {
    if (config.samplerate_source < 1 || config.samplerate_target < 1) return {};
    const GridSteps steps = gridStepsOf(config);
    const auto most =
        static_cast<std::size_t>(static_cast<unsigned __int128>(frames) * steps.output / steps.input);
    const std::optional<std::size_t> whole =
        wholeOutputFrames(frames, steps.input, steps.output, steps.ratio);
    if (whole) return {*whole, *whole};
    return {most > 0 ? most - 1 : 0, most};
}

std::vector<ResamplingPiece> planResamplingPieces(std::size_t frames, const ResamplerConfig& config,
                                                  std::size_t maxPieces) {
    if (config.samplerate_source < 1 || config.samplerate_target < 1 || config.converter_type < 0 ||
        config.converter_type > kLastSincConverter) {
        return {};
    }
    const GridSteps grid = gridStepsOf(config);
    const std::size_t inputStep = grid.input;
    const std::size_t outputStep = grid.output;
    const double ratio = grid.ratio;
    const auto reach = static_cast<std::size_t>(std::ceil(static_cast<double>(kFilterReach) * std::max(1.0, 1.0 / ratio)));
    const std::size_t overlap = roundUp(reach, inputStep);

    const std::size_t steps = frames / inputStep;
    const std::size_t stepsPerPiece = roundUp(std::max(kMinPieceFrames, overlap), inputStep) / inputStep;
    const std::size_t count = std::min(maxPieces, steps / stepsPerPiece);
    if (count < 2) return {};
    const ConvertedFrames total = convertedFrames(frames, config);
    if (total.least != total.most) return {};

    std::vector<ResamplingPiece> pieces;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t first = steps * i / count;
        const std::size_t next = steps * (i + 1) / count;
        const bool last = i + 1 == count;
        const std::size_t begin = first * inputStep;
        ResamplingPiece piece;
        piece.inputBegin = begin >= overlap ? begin - overlap : 0;
        piece.inputEnd = (last ? frames : next * inputStep) + overlap;
        piece.skip = (begin - piece.inputBegin) / inputStep * outputStep;
        piece.outputBegin = first * outputStep;
        piece.outputEnd = last ? total.most : next * outputStep;
        pieces.push_back(piece);
    }
    return pieces;
}

std::size_t availableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
        return static_cast<std::size_t>(CPU_COUNT(&cores));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<std::vector<float>> resampleInPieces(const tonvec::samplerate::Resampler& resampler,
                                                   const ResamplerConfig& config, const std::vector<float>& samples,
                                                   std::size_t workers, const std::atomic<bool>& stop) {
    workers = std::max<std::size_t>(workers, 1);
    const std::vector<ResamplingPiece> pieces =
        planResamplingPieces(samples.size(), config, workers * kPiecesPerWorker);
    if (pieces.empty()) {
        if (stop) return std::nullopt;
        auto whole = resampler.Resample(samples);
        if (!whole) return std::nullopt;
        return std::move(*whole);
    }

    std::vector<float> output(pieces.back().outputEnd);
    std::atomic<std::size_t> nextPiece{0};
    std::atomic<bool> failed{false};
    const auto convertPieces = [&] {
        try {
            for (std::size_t index; !failed && !stop && (index = nextPiece++) < pieces.size();) {
                const ResamplingPiece& piece = pieces[index];
                std::vector<float> input(piece.inputEnd - piece.inputBegin, 0.0f);
                const std::size_t inSong = std::min(piece.inputEnd, samples.size()) - piece.inputBegin;
                std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(piece.inputBegin), inSong, input.begin());
                const auto converted = resampler.Resample(input);
                const std::size_t kept = piece.outputEnd - piece.outputBegin;
                if (!converted || converted->size() < piece.skip + kept) {
                    failed = true;
                    return;
                }
                std::copy_n(converted->begin() + static_cast<std::ptrdiff_t>(piece.skip), kept,
                            output.begin() + static_cast<std::ptrdiff_t>(piece.outputBegin));
            }
        } catch (...) {
            failed = true;  // out of memory: the caller learns only that there is no result
        }
    };
    {
        std::vector<std::jthread> helpers;
        try {
            for (std::size_t i = 1; i < std::min(workers, pieces.size()); ++i) helpers.emplace_back(convertPieces);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there are share the pieces.
        }
        convertPieces();
    }
    if (failed || stop) return std::nullopt;
    return output;
}

}  // namespace crateloom
