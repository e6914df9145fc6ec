#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "crateloom/host/song_resampling.h"

namespace crateloom {
namespace {

using tonvec::samplerate::Resampler;
using tonvec::samplerate::ResamplerConfig;

constexpr int32_t kMediumQualitySinc = 1;

enum class Signal { Chirp, Noise, Sine };

// A sweep from 20 Hz to the source's Nyquist frequency, full-scale noise (some of the
// converter's output clips) and a 1 kHz tone.
std::vector<float> makeSignal(Signal signal, std::size_t frames, int32_t rate) {
    std::vector<float> samples(frames);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const double seconds = static_cast<double>(frames) / rate;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        switch (signal) {
            case Signal::Chirp: {
                const double sweep = (rate / 2.0 - 20.0) / seconds;
                samples[i] = static_cast<float>(0.9 * std::sin(2 * std::numbers::pi * (20.0 * t + sweep * t * t / 2)));
                break;
            }
            case Signal::Noise: samples[i] = noise(random); break;
            case Signal::Sine: samples[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000.0 * t)); break;
        }
    }
    return samples;
}

struct PiecesCase {
    const char* name;
    Signal signal;
    int32_t rate;
    std::size_t frames;
};

class PiecedResampling : public ::testing::TestWithParam<PiecesCase> {};

// Every output of the pieced conversion is the whole conversion's, near the joins as well as
// inside the pieces, and there are as many.
TEST_P(PiecedResampling, EqualsOneWholeBufferConversion) {
    const PiecesCase& c = GetParam();
    const ResamplerConfig config{c.rate, 16000, kMediumQualitySinc};
    const std::vector<float> song = makeSignal(c.signal, c.frames, c.rate);
    const auto resampler = Resampler::Create(config);
    ASSERT_TRUE(resampler);
    const auto whole = resampler->Resample(song);
    ASSERT_TRUE(whole);

    const std::vector<ResamplingPiece> pieces = planResamplingPieces(song.size(), config, 8);
    ASSERT_GE(pieces.size(), 2u);
    const std::atomic<bool> stop{false};
    const auto pieced = resampleInPieces(*resampler, config, song, 8, stop);
    ASSERT_TRUE(pieced);

    ASSERT_EQ(pieced->size(), whole->size());
    for (std::size_t i = 0; i < whole->size(); ++i) {
        ASSERT_NEAR((*pieced)[i], (*whole)[i], 1e-6) << "output " << i;
    }
    // The joins themselves, where a piece's converter starts and its neighbour's ends.
    for (std::size_t p = 1; p < pieces.size(); ++p) {
        const std::size_t join = pieces[p].outputBegin;
        for (std::size_t i = join - 3; i < join + 3; ++i) {
            EXPECT_NEAR((*pieced)[i], (*whole)[i], 1e-6) << "join " << p << ", output " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PiecedResampling,
    ::testing::Values(PiecesCase{"Chirp", Signal::Chirp, 44100, 44100 * 6 + 123},
                      PiecesCase{"Noise", Signal::Noise, 44100, 44100 * 6 + 123},
                      PiecesCase{"Sine", Signal::Sine, 44100, 44100 * 6 + 123},
                      // A whole number of seconds: the last output is the one the whole
                      // conversion's accumulated rounding decides to make or not.
                      PiecesCase{"SineOfWholeSeconds", Signal::Sine, 44100, 44100 * 50},
                      PiecesCase{"ChirpAt48kHz", Signal::Chirp, 48000, 48000 * 6},
                      PiecesCase{"NoiseAt22050Hz", Signal::Noise, 22050, 22050 * 10 + 17},
                      PiecesCase{"ChirpUpFrom8kHz", Signal::Chirp, 8000, 8000 * 10 + 1},
                      PiecesCase{"NoiseAtAnOddRate", Signal::Noise, 44101, 44101 * 6 + 5}),
    [](const ::testing::TestParamInfo<PiecesCase>& info) { return std::string(info.param.name); });

struct CountCase {
    const char* name;
    int32_t rate;
    std::size_t frames;
    bool foretold;  // the converter's last sample is known without converting
};

class ConvertedCount : public ::testing::TestWithParam<CountCase> {};

// convertedFrames gives the count of one whole-buffer conversion, or, where that cannot be
// foretold, two counts a sample apart with that one among them.
TEST_P(ConvertedCount, IsTheWholeConversionsCount) {
    const CountCase& c = GetParam();
    const ResamplerConfig config{c.rate, 16000, kMediumQualitySinc};
    const auto resampler = Resampler::Create(config);
    ASSERT_TRUE(resampler);
    const auto whole = resampler->Resample(std::vector<float>(c.frames, 0.0f));
    ASSERT_TRUE(whole);
    const ConvertedFrames count = convertedFrames(c.frames, config);
    EXPECT_EQ(count.least == count.most, c.foretold) << count.least << " to " << count.most;
    EXPECT_LE(count.least, whole->size());
    EXPECT_GE(count.most, whole->size());
    EXPECT_LE(count.most - count.least, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertedCount,
    ::testing::Values(
        // A frame over ten seconds at 16,001 Hz gives 160,000 samples; a frame more, one more.
        CountCase{"FrameOverTenSecondsAt16001Hz", 16001, 10 * 16001 + 1, true},
        CountCase{"TwoFramesOverTenSecondsAt16001Hz", 16001, 10 * 16001 + 2, true},
        // Ends on the output grid: a step a double holds exactly, a drift that decides, and one
        // too small to decide.
        CountCase{"WholeSecondsAt48kHz", 48000, 48000 * 6, true},
        CountCase{"FiftySecondsAt44100Hz", 44100, 44100 * 50, true},
        CountCase{"TwoSecondsAt44100Hz", 44100, 44100 * 2, false},
        CountCase{"TwoSecondsAt63Hz", 63, 126, false},
        CountCase{"UpFrom8kHz", 8000, 8000 * 10 + 1, true}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

struct PlanCase {
    const char* name;
    int32_t rate;
    std::size_t frames;
    std::size_t maxPieces;
};

class PiecePlan : public ::testing::TestWithParam<PlanCase> {};

// The kept outputs join without gap or overlap; each piece's first kept output lies on a
// whole input sample and is the one the whole conversion computes there; each piece's input
// covers the filter around every kept output.
TEST_P(PiecePlan, PiecesJoinOnTheGridAndOverlapByTheFilter) {
    const PlanCase& c = GetParam();
    const ResamplerConfig config{c.rate, 16000, kMediumQualitySinc};
    const std::vector<ResamplingPiece> pieces = planResamplingPieces(c.frames, config, c.maxPieces);
    ASSERT_GE(pieces.size(), 2u);
    ASSERT_LE(pieces.size(), c.maxPieces);
    const auto source = static_cast<std::size_t>(c.rate);
    const std::size_t target = 16000;
    const double reach = static_cast<double>(kFilterReach) * std::max(1.0, double(source) / target);
    std::size_t expectedBegin = 0;
    for (const ResamplingPiece& piece : pieces) {
        EXPECT_EQ(piece.outputBegin, expectedBegin);
        EXPECT_LT(piece.outputBegin, piece.outputEnd);
        expectedBegin = piece.outputEnd;
        EXPECT_EQ(piece.outputBegin * source % target, 0u);
        EXPECT_EQ(piece.inputBegin * target + piece.skip * source, piece.outputBegin * source);
        const double first = static_cast<double>(piece.outputBegin) * source / target;
        const double last = static_cast<double>(piece.outputEnd - 1) * source / target;
        EXPECT_TRUE(piece.inputBegin == 0 || first - reach >= static_cast<double>(piece.inputBegin));
        EXPECT_GE(static_cast<double>(piece.inputEnd), last + reach);
        EXPECT_GE(piece.inputEnd - piece.inputBegin, kMinPieceFrames);
    }
    EXPECT_EQ(expectedBegin, c.frames * target / source - (c.frames * target % source == 0 ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, PiecePlan,
                         ::testing::Values(PlanCase{"ThreeMinutes", 44100, 44100 * 180 + 7, 32},
                                           PlanCase{"ThreeMinutesToTheSample", 44100, 44100 * 180, 32},
                                           PlanCase{"FewPieces", 44100, 44100 * 180 + 7, 3},
                                           PlanCase{"JustTwoPieces", 44100, 441 * 150 + 3, 8},
                                           PlanCase{"Upsampling", 11025, 11025 * 30 + 1, 8},
                                           PlanCase{"OneSecondGrid", 44101, 44101 * 30 + 9, 8}),
                         [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// One whole-buffer conversion where pieces would gain nothing or could differ from it.
TEST(PiecePlanLimits, ConvertsWholeWhenPiecesCannotHelp) {
    const ResamplerConfig medium{44100, 16000, kMediumQualitySinc};
    EXPECT_TRUE(planResamplingPieces(kMinPieceFrames * 2 - 1, medium, 8).empty());  // too short
    EXPECT_TRUE(planResamplingPieces(44100 * 60, medium, 1).empty());                // one worker's worth
    EXPECT_TRUE(planResamplingPieces(44100 * 60, {44100, 16000, 4}, 8).empty());     // not a sinc converter
    // Ten seconds to the sample: the whole conversion's last output rests on a rounding
    // drift too small to predict.
    EXPECT_TRUE(planResamplingPieces(44100 * 10, medium, 8).empty());
    EXPECT_FALSE(planResamplingPieces(44100 * 10 + 1, medium, 8).empty());
}

TEST(PiecedResamplingStop, GivesNothingOnceStopped) {
    const ResamplerConfig config{44100, 16000, kMediumQualitySinc};
    const auto resampler = Resampler::Create(config);
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(resampleInPieces(*resampler, config, makeSignal(Signal::Sine, 44100 * 6, 44100), 4, stop));
    EXPECT_FALSE(resampleInPieces(*resampler, config, makeSignal(Signal::Sine, 1000, 44100), 4, stop));
}

TEST(PiecedResamplingFailure, GivesNothingWhenTheConverterFails) {
    // The pieces are planned for a sinc converter; a converter number libsamplerate does not know
    // fails each piece's conversion (a ratio it cannot take is refused when the converter is made).
    const ResamplerConfig config{48000, 16000, kMediumQualitySinc};
    const auto resampler = Resampler::Create({48000, 16000, 99});
    ASSERT_TRUE(resampler);
    const std::vector<float> samples(48000 * 4);
    ASSERT_GE(planResamplingPieces(samples.size(), config, 16).size(), 2u);
    const std::atomic<bool> stop{false};
    EXPECT_FALSE(resampleInPieces(*resampler, config, samples, 4, stop));
}

}  // namespace
}  // namespace crateloom
