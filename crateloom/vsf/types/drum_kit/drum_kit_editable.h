#pragma once
// The editable drum kit voice: the drum kit classes with an edit record per element, and the
// parameters the edit spreads over the banks of each kind, with their limits.

#include <tuple>

#include "crateloom/vsf/types/common/editable_voice.h"
#include "crateloom/vsf/types/drum_kit/drum_kit_voice.h"

namespace VSF {

namespace PRESETEDIT {

template <>
struct SCALED_FIELDS<UVF_TRIGGER_BLOCK_DRUM_KIT> {
    static constexpr auto Fields() {
        return std::make_tuple(
            Scaled("keyOnDelayTime", &UVF_TRIGGER_BLOCK_DRUM_KIT::keyOnDelayTime, 0, 20000));
    }
};

template <>
struct SCALED_FIELDS<UVF_PAN_BLOCK_DRUM_KIT> {
    static constexpr auto Fields() {
        return std::make_tuple(Scaled("pan", &UVF_PAN_BLOCK_DRUM_KIT::pan, -1.0, 1.0));
    }
};

template <>
struct SCALED_FIELDS<UVF_LFO_BLOCK_DRUM_KIT> {
    static constexpr auto Fields() {
        using R = UVF_LFO_BLOCK_DRUM_KIT;
        return std::make_tuple(
            Scaled("frequency", &R::frequency, 0.0, 2000.0),
            Scaled("delayTime", &R::delayTime, 0, 20000),
            Scaled("fadeInTime", &R::fadeInTime, 0, 20000),
            Scaled("pmDepth", &R::pmDepth, 0.0, 2400.0),
            Scaled("pmInitialPhase", &R::pmInitialPhase, 0, 360),
            Scaled("amDepth", &R::amDepth, -96.0, 0.0),
            Scaled("amInitialPhase", &R::amInitialPhase, 0, 360),
            Scaled("fmDepth", &R::fmDepth, 0.0, 19200.0),
            Scaled("fmInitialPhase", &R::fmInitialPhase, 0, 360));
    }
};

template <>
struct SCALED_FIELDS<UVF_PITCH_BLOCK_DRUM_KIT> {
    static constexpr auto Fields() {
        using R = UVF_PITCH_BLOCK_DRUM_KIT;
        return std::make_tuple(
            Scaled("tuneFine", &R::tuneFine, -100.0, 100.0),
            Scaled("tuneCoarse", &R::tuneCoarse, -64, 63),
            Scaled("EGDepth", &R::EGDepth, -100, 100),
            Scaled("holdTime", &R::holdTime, 0, 20000),
            Scaled("peg1stRate", &R::peg1stRate, 0.0, 1.0),
            Scaled("peg2ndRate", &R::peg2ndRate, 0.0, 1.0),
            Scaled("peg3rdRate", &R::peg3rdRate, 0.0, 1.0),
            Scaled("pegReleaseRate", &R::pegReleaseRate, 0.0, 1.0),
            Scaled("pegInitialLevel", &R::pegInitialLevel, -2400.0, 2400.0),
            Scaled("peg1stLevel", &R::peg1stLevel, -2400.0, 2400.0),
            Scaled("peg2ndLevel", &R::peg2ndLevel, -2400.0, 2400.0),
            Scaled("peg3rdLevel", &R::peg3rdLevel, -2400.0, 2400.0),
            Scaled("pegReleaseLevel", &R::pegReleaseLevel, -2400.0, 2400.0),
            Scaled("rateScalingSens", &R::rateScalingSens, -100, 100),
            Scaled("velToRateSens", &R::velToRateSens, -100, 100));
    }
};

template <>
struct SCALED_FIELDS<UVF_AMPLITUDE_BLOCK_DRUM_KIT> {
    static constexpr auto Fields() {
        using R = UVF_AMPLITUDE_BLOCK_DRUM_KIT;
        return std::make_tuple(
            Scaled("volume", &R::volume, -96.0, 0.0),
            Scaled("initialHoldTime", &R::initialHoldTime, 0, 70000),
            Scaled("attackRate", &R::attackRate, 0.0, 1.0),
            Scaled("decay1Rate", &R::decay1Rate, 0.0, 1.0),
            Scaled("decay2Rate", &R::decay2Rate, 0.0, 1.0),
            Scaled("decay3Rate", &R::decay3Rate, 0.0, 1.0),
            Scaled("releaseRate", &R::releaseRate, 0.0, 1.0),
            Scaled("initialLevel", &R::initialLevel, -96.0, 0.0),
            Scaled("attackLevel", &R::attackLevel, -96.0, 0.0),
            Scaled("decay1Level", &R::decay1Level, -96.0, 0.0),
            Scaled("decay2Level", &R::decay2Level, -96.0, 0.0));
    }
};

// An output level below -77.25 dB switches its filter off (the second filter of a new record
// is off, -77.625): an edit leaves it off.
template <>
struct SCALED_FIELDS<UVF_FILTER_BLOCK_DRUM_KIT> {
    static constexpr auto Fields() {
        using R = UVF_FILTER_BLOCK_DRUM_KIT;
        return std::make_tuple(
            Scaled("dcfResonance", &R::dcfResonance, -6.0, 42.0),
            Scaled("dcfCutoff", &R::dcfCutoff, 0.0, 120000.0),
            Scaled("EGDepth", &R::EGDepth, -100, 100),
            Scaled("cegHoldTime", &R::cegHoldTime, 0, 20000),
            Scaled("ceg1stRate", &R::ceg1stRate, 0.0, 1.0),
            Scaled("ceg2ndRate", &R::ceg2ndRate, 0.0, 1.0),
            Scaled("ceg3rdRate", &R::ceg3rdRate, 0.0, 1.0),
            Scaled("cegReleaseRate", &R::cegReleaseRate, 0.0, 1.0),
            Scaled("cegInitialLevel", &R::cegInitialLevel, -9600.0, 9600.0),
            Scaled("ceg1stLevel", &R::ceg1stLevel, -9600.0, 9600.0),
            Scaled("ceg2ndLevel", &R::ceg2ndLevel, -9600.0, 9600.0),
            Scaled("ceg3rdLevel", &R::ceg3rdLevel, -9600.0, 9600.0),
            Scaled("cegReleaseLevel", &R::cegReleaseLevel, -9600.0, 9600.0),
            Scaled("dcfGain", &R::dcfGain, -96.0, 18.0),
            Scaled("dcfInputLevel", &R::dcfInputLevel, -24.0, 18.0),
            Scaled("dcfOutputLevel", &R::dcfOutputLevel, -77.25, 18.0),
            Scaled("dcf2Resonance", &R::dcf2Resonance, -6.0, 42.0),
            Scaled("dcf2Cutoff", &R::dcf2Cutoff, 0.0, 120000.0),
            Scaled("dcf2Gain", &R::dcf2Gain, -96.0, 18.0),
            Scaled("dcf2InputLevel", &R::dcf2InputLevel, -24.0, 18.0),
            Scaled("dcf2OutputLevel", &R::dcf2OutputLevel, -77.25, 18.0));
    }
};

}  // namespace PRESETEDIT

using VOICE_ELEMENT_DRUM_KIT_EDITABLE =
    ELEMENT_DERIVED_EDITABLE<VOICE_ELEMENT_DRUM_KIT,
                             BLOCK_COMPOSITION_FACTORY_DERIVED<BLOCK_COMPOSITION_DRUM_KIT>>;
using VOICE_COMMON_DRUM_KIT_EDITABLE =
    COMMON_DERIVED_EDITABLE<VOICE_COMMON_DRUM_KIT, VOICE_ELEMENT_DRUM_KIT_EDITABLE>;
using VSF_VOICE_DRUM_KIT_EDITABLE =
    VSF_VOICE_DERIVED_EDITABLE<VSF_VOICE_DRUM_KIT, VOICE_COMMON_DRUM_KIT_EDITABLE>;

}  // namespace VSF
