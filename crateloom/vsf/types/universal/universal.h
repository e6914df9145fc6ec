/*
 * Declares each part of the voice as a pair: a plain record struct holding the values with their
 * defaults, and a class built on a shared template that serialises it. A record's Fields() ties
 * document names to members, so one list can describe the record, while each MakeBin lays out the
 * binary image by hand. The seven block classes are joined into a composition, the composition
 * goes into the element, the element into the common part, and that into the voice. The byte size
 * given to each template has to match the buffer used in universal.cpp. The macro at the end names
 * the template instances, so a change to a template's arguments has to be repeated there.
 */
#pragma once
// The universal voice type (voice type 0, "UNIVERSAL"): the general-purpose sampled voice. Its
// oscillator is the EKB one under the universal's name (types/ekb_normal); the trigger, pan,
// LFO, pitch, amplitude and filter blocks, the element with its 16-byte header and its own
// short set of XML keys, the bank (which writes nothing and reads nothing) and the 12-byte
// common record are its own.

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "crateloom/vsf/types/common/type_support.h"
#include "crateloom/vsf/types/ekb_normal/ekb_levels.h"

namespace VSF {

// The type serves as a tag: the EKB oscillator templates instantiated with it become classes
// distinct from those of other voice types, and take their name from it.
struct UNIVERSAL_TRAITS {
    static constexpr const char* oscillatorName = "uvf:OSCILLATOR_BLOCK_UNIVERSAL";
};

using UVF_OSCILLATOR_BLOCK_UNIVERSAL = EKB_OSCILLATOR_RECORD<UNIVERSAL_TRAITS>;
using OSCILLATOR_BLOCK_UNIVERSAL = EKB_OSCILLATOR<UNIVERSAL_TRAITS>;

// ---- Trigger (4 bytes) ------------------------------------------------------------------------

struct UVF_TRIGGER_BLOCK_UNIVERSAL : UVF_TRIGGER_BLOCK {
    // Limited to 0..2000 when written and stored in the first two bytes.
    UVF_MSEC keyOnDelayTime = 0;
    // This and the next five switches are declared in the order of their bits in byte 2, from bit
    // 7 down to bit 2.
    UVF_FLAG keyOffSound = false;
    UVF_FLAG legato = false;
    UVF_FLAG waveCycle = false;
    UVF_FLAG waveRandom = false;
    UVF_FLAG controller1On = false;
    UVF_FLAG controller2On = false;

    static constexpr const char* uvfTypeName = "uvf:TRIGGER_BLOCK_UNIVERSAL";
    // Each Field pairs a document key with a member. The keys are part of the file format, so
    // renaming a member is harmless but renaming its string is not. A new member has to be added
    // here as well as to MakeBin; neither follows from the other.
    static constexpr auto Fields() {
        using R = UVF_TRIGGER_BLOCK_UNIVERSAL;
        return std::make_tuple(
            Field("keyOnDelayTime", &R::keyOnDelayTime), Field("keyOffSound", &R::keyOffSound),
            Field("legato", &R::legato), Field("waveCycle", &R::waveCycle),
            Field("waveRandom", &R::waveRandom), Field("controller1On", &R::controller1On),
            Field("controller2On", &R::controller2On));
    }
    // The block records compare their own listed fields and nothing else, whereas the element and
    // common records also test the type and call the base compare.
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

// The 4 is the size of the binary record and has to equal the size of the RECORD_BYTES buffer in
// MakeBin.
class TRIGGER_BLOCK_UNIVERSAL final
    : public TYPE_COMMON::CHECKED_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_UNIVERSAL, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Pan (4 bytes) ----------------------------------------------------------------------------

struct UVF_PAN_BLOCK_UNIVERSAL : UVF_PAN_BLOCK {
    // The two pan positions are turned into codes by PanCode when written; the other two members
    // are stored as rounded numbers.
    UVF_PAN pan = 0.0;
    UVF_PAN alternatePan = 0.0;
    // Written within 0..100, although the same type holds signed amounts elsewhere, as in
    // scalingPan below. A negative value ends up as 0.
    UVF_SENS randomPan = 0;
    UVF_SENS scalingPan = 0;

    static constexpr const char* uvfTypeName = "uvf:PAN_BLOCK_UNIVERSAL";
    static constexpr auto Fields() {
        using R = UVF_PAN_BLOCK_UNIVERSAL;
        // The key for the second position is "alternatePan", while messages about it say "altPan".
        return std::make_tuple(Field("pan", &R::pan), Field("alternatePan", &R::alternatePan),
                               Field("randomPan", &R::randomPan),
                               Field("scalingPan", &R::scalingPan));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class PAN_BLOCK_UNIVERSAL final
    : public TYPE_COMMON::CHECKED_BLOCK<PAN_DERIVED<UVF_PAN_BLOCK_UNIVERSAL, 4>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- LFO (12 bytes) ---------------------------------------------------------------------------

struct UVF_LFO_BLOCK_UNIVERSAL : UVF_LFO_BLOCK {
    // Shares byte 0 of the image with keyOnReset, taking the low four bits.
    UVF_LFO_WAVE_TYPE waveType = LFO_WAVE_TRI;
    // Stored in tenths, so finer differences are lost: 0.52 and 0.48 both give 5. Values above
    // 25.5 are limited.
    UVF_HZ frequency = 0.0;
    // On by default, unlike the trigger switches, so an untouched record sets bit 6 of its first
    // byte.
    UVF_FLAG keyOnReset = true;
    // The delay and the fade-in are both limited to 0..2000 when written.
    UVF_MSEC delayTime = 0;
    UVF_MSEC fadeInTime = 0;
    // The depths are in cents, 1200 to the octave. The limit of 2400 here is two octaves, and the
    // filter's 9600 below is eight.
    UVF_CENT pitchModulationDepth = 0.0;
    UVF_CENT filterModulationDepth = 0.0;
    // A level in decibels, stored as one code byte by LevelCode, unlike the two depths above,
    // which take 16 bits each.
    UVF_DB amplitudeModulationDepth = 0.0;

    static constexpr const char* uvfTypeName = "uvf:LFO_BLOCK_UNIVERSAL";
    static constexpr auto Fields() {
        using R = UVF_LFO_BLOCK_UNIVERSAL;
        // The list follows the document, not the image: the two switches and depths sit at quite
        // different places in MakeBin.
        return std::make_tuple(
            Field("waveType", &R::waveType), Field("frequency", &R::frequency),
            Field("keyOnReset", &R::keyOnReset), Field("delayTime", &R::delayTime),
            Field("fadeInTime", &R::fadeInTime),
            Field("pitchModulationDepth", &R::pitchModulationDepth),
            Field("filterModulationDepth", &R::filterModulationDepth),
            Field("amplitudeModulationDepth", &R::amplitudeModulationDepth));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class LFO_BLOCK_UNIVERSAL final
    : public TYPE_COMMON::CHECKED_BLOCK<LFO_DERIVED<UVF_LFO_BLOCK_UNIVERSAL, 12>> {
public:
    // On a TGX1 target a wave other than SAW or TRI is reported (and written all the same).
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Pitch (32 bytes) -------------------------------------------------------------------------

struct UVF_PITCH_BLOCK_UNIVERSAL : UVF_PITCH_BLOCK {
    // Fine tuning is in cents, written as a whole number within -100..100. Coarse tuning, below,
    // is limited to -24..24 and precedes it in the image.
    UVF_CENT tuneFine = 0.0;
    UVF_SHIFT tuneCoarse = 0;
    UVF_SENS tuneFineScalingSens = 0;
    UVF_SENS egTimeVelSens = 0;
    // A choice from 0 to 4, not an amount; larger values are limited to 4. The same range holds
    // for egDepthVelCurve.
    UVF_SELECTION egTimeVelSensSegment = 0;
    UVF_SENS egDepthVelSens = 0;
    UVF_SELECTION egDepthVelCurve = 0;
    UVF_SENS pitchVelSens = 0;
    // The envelope times are kept here as times and become one-byte codes when written. Nearby
    // times can share a code, so the image does not hold the exact value.
    UVF_EGTIME holdTime = 1.0;
    UVF_EGTIME attackTime = 1.0;
    UVF_EGTIME decay1Time = 1.0;
    UVF_EGTIME decay2Time = 1.0;
    UVF_EGTIME releaseTime = 1.0;
    // The five envelope levels are in cents and are limited to two octaves either way,
    // -2400..2400.
    UVF_CENT holdLevel = 0.0;
    UVF_CENT attackLevel = 0.0;
    UVF_CENT decay1Level = 0.0;
    UVF_CENT decay2Level = 0.0;
    UVF_CENT releaseLevel = 0.0;
    // Written at half its value, so the useful range is -200..200, and odd values cannot be told
    // apart from a neighbour in the image.
    UVF_SENS egDepth = 0;
    // The one sensitivity here that does not start at 0. It is written in 16 bits because its
    // range, -200..200, does not fit a signed byte.
    UVF_SENS pitchScalingSens = 100;
    // MIDI note 60 is middle C; it is the default centre for every scaling in this voice type.
    UVF_NOTE pitchScalingSensCenterNote = 60;
    UVF_SENS egTimeScalingSens = 0;
    UVF_NOTE egTimeScalingSensCenterNote = 60;

    static constexpr const char* uvfTypeName = "uvf:PITCH_BLOCK_UNIVERSAL";
    // The curve's key is "egDepthVelCurve" here but "egDepthVelSensCurve" in the filter block. The
    // two must not be made alike, since documents carry them as they stand.
    static constexpr auto Fields() {
        using R = UVF_PITCH_BLOCK_UNIVERSAL;
        return std::make_tuple(
            Field("tuneFine", &R::tuneFine), Field("tuneCoarse", &R::tuneCoarse),
            Field("tuneFineScalingSens", &R::tuneFineScalingSens),
            Field("egTimeVelSens", &R::egTimeVelSens),
            Field("egTimeVelSensSegment", &R::egTimeVelSensSegment),
            Field("egDepthVelSens", &R::egDepthVelSens),
            Field("egDepthVelCurve", &R::egDepthVelCurve), Field("pitchVelSens", &R::pitchVelSens),
            Field("holdTime", &R::holdTime), Field("attackTime", &R::attackTime),
            Field("decay1Time", &R::decay1Time), Field("decay2Time", &R::decay2Time),
            Field("releaseTime", &R::releaseTime), Field("holdLevel", &R::holdLevel),
            Field("attackLevel", &R::attackLevel), Field("decay1Level", &R::decay1Level),
            Field("decay2Level", &R::decay2Level), Field("releaseLevel", &R::releaseLevel),
            Field("egDepth", &R::egDepth), Field("pitchScalingSens", &R::pitchScalingSens),
            Field("pitchScalingSensCenterNote", &R::pitchScalingSensCenterNote),
            Field("egTimeScalingSens", &R::egTimeScalingSens),
            Field("egTimeScalingSensCenterNote", &R::egTimeScalingSensCenterNote));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

// MakeBin sets bytes up to 29, but the record takes 32; the size counts towards the offsets of
// whatever follows it.
class PITCH_BLOCK_UNIVERSAL final
    : public TYPE_COMMON::CHECKED_BLOCK<PIT_DERIVED<UVF_PITCH_BLOCK_UNIVERSAL, 32>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Amplitude (24 bytes) ---------------------------------------------------------------------

struct UVF_AMPLITUDE_BLOCK_UNIVERSAL : UVF_AMPLITUDE_BLOCK {
    // The level and the four envelope levels below are in decibels and are stored as LevelCode
    // bytes.
    UVF_DB level = 0.0;
    UVF_SENS egTimeVelSens = 0;
    UVF_SELECTION egTimeVelSensSegment = 0;
    UVF_SENS levelVelSens = 0;
    // Written within 0..100, so a negative offset becomes 0. It comes after the curve in the
    // image, though it is declared before it.
    UVF_SHIFT levelVelSensOffset = 0;
    UVF_SELECTION levelVelSensCurve = 0;
    // Converted by the attack conversion, while the other times in this record use the normal one.
    UVF_EGTIME attackTime = 1.0;
    UVF_EGTIME decay1Time = 1.0;
    UVF_EGTIME decay2Time = 1.0;
    UVF_EGTIME releaseTime = 1.0;
    // Starts at 0.5 where the other envelope times start at 1.0.
    UVF_EGTIME halfDamperTime = 0.5;
    // This envelope has a level to start from, but no hold stage and no release level, unlike the
    // pitch and filter envelopes.
    UVF_DB initialLevel = 0.0;
    UVF_DB attackLevel = 0.0;
    UVF_DB decay1Level = 0.0;
    UVF_DB decay2Level = 0.0;
    // Written in 16 bits within -200..200. It works beside levelScalingTable, which is stored as a
    // reference, and MakeBin writes both without choosing between them.
    UVF_SENS levelScalingSens = 0;
    UVF_NOTE levelScalingSensCenterNote = 60;
    UVF_SENS egTimeScalingSens = 0;
    UVF_NOTE egTimeScalingSensCenterNote = 60;
    // A signed amount, -100..100, with a byte of its own next to the general time scaling.
    UVF_SENS egTimeScalingSensRlsAdj = 0;
    UVF_TABLE levelScalingTable;

    static constexpr const char* uvfTypeName = "uvf:AMPLITUDE_BLOCK_UNIVERSAL";
    static constexpr auto Fields() {
        using R = UVF_AMPLITUDE_BLOCK_UNIVERSAL;
        // The centre keys end in "CenterNote" here, as in the pitch block, whereas the filter
        // block uses "CenterKey".
        return std::make_tuple(
            Field("level", &R::level), Field("egTimeVelSens", &R::egTimeVelSens),
            Field("egTimeVelSensSegment", &R::egTimeVelSensSegment),
            Field("levelVelSens", &R::levelVelSens),
            Field("levelVelSensOffset", &R::levelVelSensOffset),
            Field("levelVelSensCurve", &R::levelVelSensCurve), Field("attackTime", &R::attackTime),
            Field("decay1Time", &R::decay1Time), Field("decay2Time", &R::decay2Time),
            Field("releaseTime", &R::releaseTime), Field("halfDamperTime", &R::halfDamperTime),
            Field("initialLevel", &R::initialLevel), Field("attackLevel", &R::attackLevel),
            Field("decay1Level", &R::decay1Level), Field("decay2Level", &R::decay2Level),
            Field("levelScalingSens", &R::levelScalingSens),
            Field("levelScalingSensCenterNote", &R::levelScalingSensCenterNote),
            Field("egTimeScalingSens", &R::egTimeScalingSens),
            Field("egTimeScalingSensCenterNote", &R::egTimeScalingSensCenterNote),
            Field("egTimeScalingSensRlsAdj", &R::egTimeScalingSensRlsAdj),
            Field("levelScalingTable", &R::levelScalingTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

class AMPLITUDE_BLOCK_UNIVERSAL final
    : public TYPE_COMMON::CHECKED_BLOCK<AMP_DERIVED<UVF_AMPLITUDE_BLOCK_UNIVERSAL, 24>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Filter (36 bytes) ------------------------------------------------------------------------

struct UVF_FILTER_BLOCK_UNIVERSAL : UVF_FILTER_BLOCK {
    // Turned into a five-bit code that depends on the target, so the same record can give a
    // different first byte for another target.
    UVF_FILTER_TYPE filterType = FILTER_TYPE_LPF;
    // The default 0.0 is written as 48, since (0.0 - 18.0) / -0.375 = 48. A zero byte would mean
    // 18.0.
    UVF_DB gain = 0.0;
    // Kept as a frequency in the record and written in cents, so equal steps in the image are
    // equal musical intervals.
    UVF_HZ cutoffFrequency = 14000.0;
    // The default 0.0 is written as 32, since (0.0 + 6.0) / 0.1875 = 32.
    UVF_DB resonance = 0.0;
    UVF_SENS egTimeVelSens = 0;
    UVF_SELECTION egTimeVelSensSegment = 0;
    UVF_SENS egDepthVelSens = 0;
    UVF_SELECTION egDepthVelSensCurve = 0;
    UVF_SENS cutoffVelSens = 0;
    UVF_SENS resonanceVelSens = 0;
    // As in the pitch block, the hold time has its own conversion and the other four share the
    // normal one.
    UVF_EGTIME holdTime = 1.0;
    UVF_EGTIME attackTime = 1.0;
    UVF_EGTIME decay1Time = 1.0;
    UVF_EGTIME decay2Time = 1.0;
    UVF_EGTIME releaseTime = 1.0;
    // The filter's envelope levels reach -9600..9600, eight octaves either way and four times the
    // pitch envelope's range.
    UVF_CENT holdLevel = 0.0;
    UVF_CENT attackLevel = 0.0;
    UVF_CENT decay1Level = 0.0;
    UVF_CENT decay2Level = 0.0;
    UVF_CENT releaseLevel = 0.0;
    // Written as it stands within -100..100; it is not halved like the depth in the pitch block.
    UVF_SENS egDepth = 0;
    UVF_SENS cutoffScalingSens = 0;
    // This key and egTimeScalingSensCenterKey below are masked to seven bits when written rather
    // than limited.
    UVF_NOTE cutoffScalingCenterKey = 60;
    UVF_SENS egTimeScalingSens = 0;
    UVF_NOTE egTimeScalingSensCenterKey = 60;
    UVF_TABLE cutoffScalingTable;

    static constexpr const char* uvfTypeName = "uvf:FILTER_BLOCK_UNIVERSAL";
    static constexpr auto Fields() {
        using R = UVF_FILTER_BLOCK_UNIVERSAL;
        // The order differs from the image, where the filter type is the last value to be set and
        // the centre key comes just before the time scaling.
        return std::make_tuple(
            Field("filterType", &R::filterType), Field("gain", &R::gain),
            Field("cutoffFrequency", &R::cutoffFrequency), Field("resonance", &R::resonance),
            Field("egTimeVelSens", &R::egTimeVelSens),
            Field("egTimeVelSensSegment", &R::egTimeVelSensSegment),
            Field("egDepthVelSens", &R::egDepthVelSens),
            Field("egDepthVelSensCurve", &R::egDepthVelSensCurve),
            Field("cutoffVelSens", &R::cutoffVelSens),
            Field("resonanceVelSens", &R::resonanceVelSens), Field("holdTime", &R::holdTime),
            Field("attackTime", &R::attackTime), Field("decay1Time", &R::decay1Time),
            Field("decay2Time", &R::decay2Time), Field("releaseTime", &R::releaseTime),
            Field("holdLevel", &R::holdLevel), Field("attackLevel", &R::attackLevel),
            Field("decay1Level", &R::decay1Level), Field("decay2Level", &R::decay2Level),
            Field("releaseLevel", &R::releaseLevel), Field("egDepth", &R::egDepth),
            Field("cutoffScalingSens", &R::cutoffScalingSens),
            Field("cutoffScalingCenterKey", &R::cutoffScalingCenterKey),
            Field("egTimeScalingSens", &R::egTimeScalingSens),
            Field("egTimeScalingSensCenterKey", &R::egTimeScalingSensCenterKey),
            Field("cutoffScalingTable", &R::cutoffScalingTable));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

// The largest block. The cutoff table's reference takes the last two of its 36 bytes.
class FILTER_BLOCK_UNIVERSAL final
    : public TYPE_COMMON::CHECKED_BLOCK<FLT_DERIVED<UVF_FILTER_BLOCK_UNIVERSAL, 36>> {
public:
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

using BLOCK_COMPOSITION_UNIVERSAL =
    BLOCK_COMPOSITION_DERIVED<OSCILLATOR_BLOCK_UNIVERSAL, TRIGGER_BLOCK_UNIVERSAL,
                              PAN_BLOCK_UNIVERSAL, LFO_BLOCK_UNIVERSAL, PITCH_BLOCK_UNIVERSAL,
                              AMPLITUDE_BLOCK_UNIVERSAL, FILTER_BLOCK_UNIVERSAL>;

// ---- Bank: none in a universal voice ----------------------------------------------------------

// A bank made by program stays out of the document and the image; one in a document is refused.
class ELEMENT_BANK_UNIVERSAL final
    : public BANK_DERIVED<UVF_ELEMENT_BANK, BLOCK_COMPOSITION_UNIVERSAL, 0> {
public:
    // The stream is left untouched. The returned count and GetBinByteSize below both have to stay
    // 0, in step with each other and with the size in the template arguments.
    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING&) const override { return 0; }
    // Returns the member document without adding anything to it.
    DOM_DOCUMENT MakeUVF() override { return document; }
    // "Invalid element with universal voice." at level 3; false ends the load.
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
};

// ---- Element (16-byte header) -----------------------------------------------------------------

struct UVF_VOICE_ELEMENT_UNIVERSAL : UVF_VOICE_ELEMENT {
    // Stored alone in the top bit of the header's last byte.
    UVF_FLAG mute = false;
    // Limited to 0..255 when written, the full range of its byte.
    UVF_SHIFT velocityXfade = 0;
    // A full integer in the record and in comparisons, but the image keeps its low 8 bits, so
    // groups 1 and 257 look the same there.
    std::int32_t elementGroup = 0;

    static constexpr const char* uvfTypeName = "uvf:VOICE_ELEMENT_UNIVERSAL";
    static constexpr auto Fields() {
        using R = UVF_VOICE_ELEMENT_UNIVERSAL;
        // These follow the composition in the document, and are this type's own members; the
        // inherited ones are listed separately below.
        return std::make_tuple(Field("mute", &R::mute), Field("velocityXfade", &R::velocityXfade),
                               Field("elementGroup", &R::elementGroup));
    }
    // The element fields the universal document carries (before the composition).
    static constexpr auto RangeFields() {
        using R = UVF_VOICE_ELEMENT_UNIVERSAL;
        // The members named here are inherited from UVF_VOICE_ELEMENT. The two lists share no key,
        // so the order in which SetPrm tries them does not change which member is filled.
        return std::make_tuple(
            Field("noteShift", &R::noteShift), Field("noteLimitHi", &R::noteLimitHi),
            Field("noteLimitLo", &R::noteLimitLo), Field("velocityLimitHi", &R::velocityLimitHi),
            Field("velocityLimitLo", &R::velocityLimitLo));
    }
    bool compare(const UVF_RECORD& other) const override;
};

// The 16 is the size of the header that MakeBinOfHeader fills. SetPrm and MakeUVF have to handle
// the same keys, or a document would not survive being read and written again.
class VOICE_ELEMENT_UNIVERSAL final
    : public ELEMENT_DERIVED<UVF_VOICE_ELEMENT_UNIVERSAL, ELEMENT_BANK_UNIVERSAL,
                             BLOCK_COMPOSITION_UNIVERSAL, 16> {
public:
    // Number, the ranges, the composition, then mute, crossfade and group; no name, volume,
    // pan, flags or banks.
    DOM_DOCUMENT MakeUVF() override;
    // The keys of MakeUVF; every other child (banks among them) is skipped.
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

protected:
    // Writes the header alone. Volume, pan and the bank switches go into it from the record even
    // though the element's document does not carry them.
    std::uint32_t MakeBinOfHeader(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// ---- Common (12 bytes) ------------------------------------------------------------------------

struct UVF_VOICE_COMMON_UNIVERSAL : UVF_VOICE_COMMON {
    // The default is the upper end of the range that MakeBinOfVoiceCommon accepts, so a mode added
    // after it would be written as 0 until that test is widened.
    UVF_SUS_MODE sustainMode = SUS_MODE_NOTE_OFF_PENDED;
    // With the default false the image has its bit set, because the bit is stored inverted.
    UVF_FLAG portamentoFingered = false;

    static constexpr auto Fields() {
        using R = UVF_VOICE_COMMON_UNIVERSAL;
        // Just the two members added here; the volume and the velocity table that the binary
        // record also needs are inherited.
        return std::make_tuple(Field("sustainMode", &R::sustainMode),
                               Field("portamentoFingered", &R::portamentoFingered));
    }
    bool compare(const UVF_RECORD& other) const override;
};

class VOICE_COMMON_UNIVERSAL final
    : public TYPE_COMMON::GUARDED_READER<
          COMMON_DERIVED<UVF_VOICE_COMMON_UNIVERSAL, VOICE_ELEMENT_UNIVERSAL, 12>,
          MSGCODE::VOICE_COMMON> {
    using BASE = TYPE_COMMON::GUARDED_READER<
        COMMON_DERIVED<UVF_VOICE_COMMON_UNIVERSAL, VOICE_ELEMENT_UNIVERSAL, 12>,
        MSGCODE::VOICE_COMMON>;

public:
    using BASE::BASE;

    // Static, so that registration can ask for the name before any voice exists.
    static const std::string& GetUvfBlockName();
    // Copies through the concrete type, so a caller holding a VOICE_COMMON pointer gets a whole
    // universal common part.
    std::unique_ptr<VOICE_COMMON> Clone() const override;

    // Volume, sustain mode and portamento, the velocity table and the element count; more
    // than 255 output elements before binary 1.1.0: the count message, thrown before anything
    // is written.
    std::uint32_t MakeBinOfVoiceCommon(std::ostream& stream,
                                       const UVF_BINARY_SETTING& setting) override;
    // The size does not depend on the setting. It is the same constant that sizes the buffer in
    // MakeBinOfVoiceCommon, so the announced and the written size stay equal.
    std::uint32_t GetBinByteSizeOfVoiceCommon(const UVF_BINARY_SETTING&) const override {
        return commonRecordByteSize;
    }

protected:
    // Gives the base classes the name through a virtual call, from the same string as the
    // registration.
    std::string UvfBlockName() const override { return GetUvfBlockName(); }
};

// ---- Voice ------------------------------------------------------------------------------------

class VSF_VOICE_UNIVERSAL final : public VSF_VOICE_DERIVED<VOICE_COMMON_UNIVERSAL> {
public:
    using VSF_VOICE_DERIVED::VSF_VOICE_DERIVED;

    std::unique_ptr<VSF_VOICE> Clone() const override;
    UVF_VOICE_TYPE VoiceType() const override { return VOICE_TYPE_UNIVERSAL; }
};

// Makes the factory choose VSF_VOICE_UNIVERSAL for "uvf:VOICE_COMMON_UNIVERSAL" (any value of
// "editable").
void RegisterUniversalVoiceType();

// The type's class instances (voice/instances.h), defined in universal.cpp.
#define VSF_UNIVERSAL_INSTANCES(MODE)                                                           \
    MODE template struct EKB_OSCILLATOR_RECORD<UNIVERSAL_TRAITS>;                               \
    VSF_BLOCK_INSTANCES(MODE, OSCILLATOR_BLOCK, EKB_OSCILLATOR_RECORD<UNIVERSAL_TRAITS>, 4,     \
                        EKB_OSCILLATOR<UNIVERSAL_TRAITS>);                                      \
    MODE template class EKB_OSCILLATOR<UNIVERSAL_TRAITS>;                                       \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_UNIVERSAL, 4,            \
                                TRIGGER_BLOCK_UNIVERSAL);                                       \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, PAN_BLOCK, UVF_PAN_BLOCK_UNIVERSAL, 4,                    \
                                PAN_BLOCK_UNIVERSAL);                                           \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, LFO_BLOCK, UVF_LFO_BLOCK_UNIVERSAL, 12,                   \
                                LFO_BLOCK_UNIVERSAL);                                           \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, PITCH_BLOCK, UVF_PITCH_BLOCK_UNIVERSAL, 32,               \
                                PITCH_BLOCK_UNIVERSAL);                                         \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, AMPLITUDE_BLOCK, UVF_AMPLITUDE_BLOCK_UNIVERSAL, 24,       \
                                AMPLITUDE_BLOCK_UNIVERSAL);                                     \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, FILTER_BLOCK, UVF_FILTER_BLOCK_UNIVERSAL, 36,             \
                                FILTER_BLOCK_UNIVERSAL);                                        \
    VSF_COMPOSITION_INSTANCES(MODE, OSCILLATOR_BLOCK_UNIVERSAL, TRIGGER_BLOCK_UNIVERSAL,        \
                              PAN_BLOCK_UNIVERSAL, LFO_BLOCK_UNIVERSAL, PITCH_BLOCK_UNIVERSAL,  \
                              AMPLITUDE_BLOCK_UNIVERSAL, FILTER_BLOCK_UNIVERSAL);               \
    MODE template class BANK_DERIVED<UVF_ELEMENT_BANK, BLOCK_COMPOSITION_UNIVERSAL, 0>;         \
    MODE template class ELEMENT_DERIVED<UVF_VOICE_ELEMENT_UNIVERSAL, ELEMENT_BANK_UNIVERSAL,    \
                                        BLOCK_COMPOSITION_UNIVERSAL, 16>;                       \
    MODE template class VOICE_ELEMENT_FACTORY_DERIVED<VOICE_ELEMENT_UNIVERSAL>;                 \
    MODE template class COMMON_DERIVED<UVF_VOICE_COMMON_UNIVERSAL, VOICE_ELEMENT_UNIVERSAL, 12>; \
    MODE template class TYPE_COMMON::GUARDED_READER<                                            \
        COMMON_DERIVED<UVF_VOICE_COMMON_UNIVERSAL, VOICE_ELEMENT_UNIVERSAL, 12>,                \
        MSGCODE::VOICE_COMMON>;                                                                 \
    MODE template class VSF_VOICE_DERIVED<VOICE_COMMON_UNIVERSAL>
// The extern form tells including files not to instantiate these templates themselves but to link
// against the instances in universal.cpp. It stands last because the list names classes from the
// whole header. A template instance missing from the list is still instantiated where it is used.
VSF_UNIVERSAL_INSTANCES(extern);

}  // namespace VSF
