/*
 * Holds the settings of an FM voice's blocks as plain records and describes how each one is laid
 * out in bytes. A record's two tables are paired by index, so a new field needs a member, an entry
 * in Fields() and an entry at the same position in BinaryFields(). The block classes wrap these
 * records: trigger, pan, LFO and pitch share one table-driven MakeBin, while the oscillator and
 * the filter write their own, for the operators and for the break point check. The macro at the
 * end lists the template instances, declared here and defined once in the source file.
 */
#pragma once
// The parameter blocks of an FM voice: the oscillator with its eight operators, trigger, pan,
// LFO, pitch and filter. All values are small integers in the chip's own units: each record
// lists its fields once (Fields(), in UVF order) and, in the same order, where each goes in
// the binary record (BinaryFields(): byte, range, and the bias added after the clamp).

#include <array>
#include <cstdint>
#include <tuple>

#include "crateloom/vsf/types/drum_kit/type_support.h"
#include "crateloom/vsf/voice/parameter_blocks.h"

namespace VSF {

// One byte of a binary record: the field clamped to low..high, plus `bias`.
struct FM_BYTE {
    // Counted from the start of the record, or of the operator's own 36-byte place. PutFields adds
    // the base separately, so eight bits are enough even though the oscillator record is 292 bytes
    // long.
    std::uint8_t offset;
    // The limits are in the field's own units, before the bias. Sixteen signed bits are needed
    // because some fields run to 255 and others down to -128.
    std::int16_t low;
    std::int16_t high;
    // With no bias, a negative value is stored as two's complement. With a bias of -low, the
    // stored byte starts at 0. The limits plus the bias must fit in one byte.
    std::int16_t bias = 0;
};

// ---- Operator (34 bytes in a 36-byte place) ---------------------------------------------------

struct UVF_FM_OPERATOR {
    // An operator is not a UVF_RECORD; it lives inside the oscillator record, which calls
    // compare() on each of its operators in turn.
    virtual ~UVF_FM_OPERATOR() = default;
    virtual bool compare(const UVF_FM_OPERATOR& other) const;

    // The defaults below all lie inside the ranges in BinaryFields(), so a default operator is
    // written without any value being clamped. Keep that true when changing a default or a range.
    UVF_FLAG mute = false;
    UVF_FLAG keyOnReset = true;
    UVF_FLAG frequencyFixed = false;
    UVF_MIDI_VALUE tuneCoarse = 1;
    UVF_MIDI_VALUE tuneFine = 0;
    UVF_MIDI_VALUE pitchKeyFollowSensitivity = 0;
    UVF_MIDI_RELATIVE pitchVelocitySensitivity = 0;
    UVF_MIDI_RELATIVE pegInitialLevel = 0;
    UVF_MIDI_RELATIVE pegAttackLevel = 0;
    UVF_MIDI_VALUE pegAttackTime = 0;
    UVF_MIDI_VALUE pegDecayTime = 0;
    UVF_SELECTION spectralForm = 0;
    UVF_MIDI_VALUE spectralSkirt = 0;
    UVF_MIDI_VALUE spectralResonance = 0;
    UVF_MIDI_RELATIVE detune = 0;
    UVF_MIDI_VALUE aegAttackLevel = 99;
    UVF_MIDI_VALUE aegDecay1Level = 99;
    UVF_MIDI_VALUE aegDecay2Level = 99;
    UVF_MIDI_VALUE aegReleaseLevel = 0;
    UVF_MIDI_VALUE aegAttackTime = 0;
    UVF_MIDI_VALUE aegDecay1Time = 0;
    UVF_MIDI_VALUE aegDecay2Time = 0;
    UVF_MIDI_VALUE aegReleaseTime = 40;
    UVF_MIDI_VALUE aegHoldTime = 0;
    UVF_MIDI_VALUE aegTimeKeyFollowSensitivity = 0;
    UVF_MIDI_VALUE operatorLevel = 0;
    // A note number, stored relative to note 21: the default 60 is written as 60 - 21 = 39. Notes
    // below 21 are clamped to 21 and stored as 0, notes above 120 as 99.
    UVF_NOTE levelScalingBreakPoint = 60;
    UVF_MIDI_VALUE levelScalingLowDepth = 0;
    UVF_MIDI_VALUE levelScalingHighDepth = 0;
    UVF_SELECTION levelScalingLowCurve = 0;
    UVF_SELECTION levelScalingHighCurve = 0;
    UVF_MIDI_RELATIVE levelVelocitySensitivity = 0;
    UVF_MIDI_VALUE lfoPitchModulationDepthRatio = 3;
    UVF_MIDI_VALUE lfoAmplitudeModulationDepthRatio = 3;

    // The strings are the element names used in the UVF text and also the names given in clamp
    // messages, so renaming one changes the text format. A member left out of this list is neither
    // compared, read, nor written.
    static constexpr auto Fields() {
        using R = UVF_FM_OPERATOR;
        return std::make_tuple(
            Field("mute", &R::mute), Field("keyOnReset", &R::keyOnReset),
            Field("frequencyFixed", &R::frequencyFixed), Field("tuneCoarse", &R::tuneCoarse),
            Field("tuneFine", &R::tuneFine),
            Field("pitchKeyFollowSensitivity", &R::pitchKeyFollowSensitivity),
            Field("pitchVelocitySensitivity", &R::pitchVelocitySensitivity),
            Field("pegInitialLevel", &R::pegInitialLevel),
            Field("pegAttackLevel", &R::pegAttackLevel), Field("pegAttackTime", &R::pegAttackTime),
            Field("pegDecayTime", &R::pegDecayTime), Field("spectralForm", &R::spectralForm),
            Field("spectralSkirt", &R::spectralSkirt),
            Field("spectralResonance", &R::spectralResonance), Field("detune", &R::detune),
            Field("aegAttackLevel", &R::aegAttackLevel),
            Field("aegDecay1Level", &R::aegDecay1Level),
            Field("aegDecay2Level", &R::aegDecay2Level),
            Field("aegReleaseLevel", &R::aegReleaseLevel),
            Field("aegAttackTime", &R::aegAttackTime), Field("aegDecay1Time", &R::aegDecay1Time),
            Field("aegDecay2Time", &R::aegDecay2Time), Field("aegReleaseTime", &R::aegReleaseTime),
            Field("aegHoldTime", &R::aegHoldTime),
            Field("aegTimeKeyFollowSensitivity", &R::aegTimeKeyFollowSensitivity),
            Field("operatorLevel", &R::operatorLevel),
            Field("levelScalingBreakPoint", &R::levelScalingBreakPoint),
            Field("levelScalingLowDepth", &R::levelScalingLowDepth),
            Field("levelScalingHighDepth", &R::levelScalingHighDepth),
            Field("levelScalingLowCurve", &R::levelScalingLowCurve),
            Field("levelScalingHighCurve", &R::levelScalingHighCurve),
            Field("levelVelocitySensitivity", &R::levelVelocitySensitivity),
            Field("lfoPitchModulationDepthRatio", &R::lfoPitchModulationDepthRatio),
            Field("lfoAmplitudeModulationDepthRatio", &R::lfoAmplitudeModulationDepthRatio));
    }
    // The three flags are stored as 0 or 1.
    static constexpr std::array<FM_BYTE, 34> BinaryFields() {
        // Here each byte offset equals the entry's position. The signed fields carry a bias of
        // -low: detune -15..15 is stored as 0..30 and the two peg levels -50..50 as 0..100, so
        // their default 0 is stored as 15 and 50.
        return {
            {{0, 0, 1},   {1, 0, 1},          {2, 0, 1},        {3, 0, 31},       {4, 0, 127},
             {5, 0, 99},  {6, -7, 7, 7},      {7, -50, 50, 50}, {8, -50, 50, 50}, {9, 0, 99},
             {10, 0, 99}, {11, 0, 6},         {12, 0, 7},       {13, 0, 99},      {14, -15, 15, 15},
             {15, 0, 99}, {16, 0, 99},        {17, 0, 99},      {18, 0, 99},      {19, 0, 99},
             {20, 0, 99}, {21, 0, 99},        {22, 0, 99},      {23, 0, 99},      {24, 0, 7},
             {25, 0, 99}, {26, 21, 120, -21}, {27, 0, 99},      {28, 0, 99},      {29, 0, 3},
             {30, 0, 3},  {31, -7, 7, 7},     {32, 0, 7},       {33, 0, 7}}};
    }
};

// Sizes the operator array and bounds the count in SetPrm. The oscillator's 292 bytes follow from
// it as 4 + 8 * 36, so changing it means changing the record size too.
inline constexpr int FM_OPERATOR_COUNT = 8;

// ---- Oscillator (292 bytes) -------------------------------------------------------------------

struct UVF_OSCILLATOR_BLOCK_FM : UVF_OSCILLATOR_BLOCK {
    UVF_SELECTION algorithmNumber = 0;
    UVF_MIDI_VALUE feedbackLevel = 0;
    // Not part of Fields(), so the generic field code does not see the operators; compare,
    // MakeBin, MakeUVF and SetPrm each deal with them explicitly.
    std::array<UVF_FM_OPERATOR, FM_OPERATOR_COUNT> operators{};  // "fmOperator", operator 1 first

    static constexpr const char* uvfTypeName = "uvf:OSCILLATOR_BLOCK_FM";
    static constexpr auto Fields() {
        using R = UVF_OSCILLATOR_BLOCK_FM;
        return std::make_tuple(Field("algorithmNumber", &R::algorithmNumber),
                               Field("feedbackLevel", &R::feedbackLevel));
    }
    // Only bytes 0 and 1 are described. The operators start at byte 4, so no field is put into
    // bytes 2 and 3.
    static constexpr std::array<FM_BYTE, 2> BinaryFields() { return {{{0, 0, 87}, {1, 0, 7}}}; }
    // Defined in the source file, unlike the one-line versions of the other blocks, because it
    // must also go through the operators after the two fields.
    bool compare(const UVF_RECORD& other) const override;
};

class OSCILLATOR_BLOCK_FM final
    : public TYPES::CHECKED_BLOCK<OSC_DERIVED<UVF_OSCILLATOR_BLOCK_FM, 292>> {
public:
    static const std::string& GetUvfBlockName();

    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    // Lets the base build the document with the two plain fields first, then appends one
    // "fmOperator" element per operator to its root. All eight are written, including those still
    // at their defaults.
    DOM_DOCUMENT MakeUVF() override;
    // "fmOperator" elements fill the operators in document order; a ninth fails the read.
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

private:
    // Reads the fields of one "fmOperator" element into the given operator. Fields the element
    // does not contain keep their previous values.
    bool LoadOperator(XML_STREAM_READER* reader, UVF_FM_OPERATOR& fmOperator);

    // Index of the next operator to fill, 0 to 8. SetPrm resets it at the "oscillatorBlock"
    // element and moves it on as each operator starts, so a slot is used up even when reading that
    // operator fails.
    int nextOperator_ = 0;  // of the read in progress
};

// ---- Trigger (8 bytes), pan (4) ---------------------------------------------------------------

struct UVF_TRIGGER_BLOCK_FM : UVF_TRIGGER_BLOCK {
    // The one described byte of an 8-byte record; no field is put into the other seven.
    UVF_MIDI_VALUE keyOnDelayTimeLength = 0;

    static constexpr const char* uvfTypeName = "uvf:TRIGGER_BLOCK_FM";
    static constexpr auto Fields() {
        // A tuple of one, so that the same table-driven code serves this record as the larger
        // ones.
        return std::make_tuple(
            Field("keyOnDelayTimeLength", &UVF_TRIGGER_BLOCK_FM::keyOnDelayTimeLength));
    }
    static constexpr std::array<FM_BYTE, 1> BinaryFields() { return {{{0, 0, 127}}}; }
    // Compares through the field list, so a member added without an entry in Fields() would not
    // make two records differ.
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

struct UVF_PAN_BLOCK_FM : UVF_PAN_BLOCK {
    UVF_MIDI_RELATIVE pan = 0;
    UVF_MIDI_VALUE randomPanDepth = 0;
    UVF_MIDI_RELATIVE alternatePanDepth = 0;
    UVF_MIDI_RELATIVE scalingPanDepth = 0;

    static constexpr const char* uvfTypeName = "uvf:PAN_BLOCK_FM";
    static constexpr auto Fields() {
        using R = UVF_PAN_BLOCK_FM;
        return std::make_tuple(Field("pan", &R::pan), Field("randomPanDepth", &R::randomPanDepth),
                               Field("alternatePanDepth", &R::alternatePanDepth),
                               Field("scalingPanDepth", &R::scalingPanDepth));
    }
    // The scaling depth stays two's complement; the other two pans are centred on 64.
    static constexpr std::array<FM_BYTE, 4> BinaryFields() {
        // A pan of -64 is stored as 0, 0 as 64 and 63 as 127. The scaling depth has no bias, so -1
        // is stored as 255 and -64 as 192. A reader of the bytes must treat byte 3 differently
        // from bytes 0 and 2.
        return {{{0, -64, 63, 64}, {1, 0, 127}, {2, -64, 63, 64}, {3, -64, 63}}};
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

// ---- LFO (8 bytes), pitch (16), filter (36) ---------------------------------------------------

struct UVF_LFO_BLOCK_FM : UVF_LFO_BLOCK {
    UVF_SELECTION lfoWave = 0;
    UVF_MIDI_VALUE speed = 30;
    UVF_SELECTION phase = 0;
    UVF_MIDI_VALUE delayTime = 0;
    // Written as 0 or 1, like the operator flags, through the same clamp as the numbers.
    UVF_FLAG keyOnReset = false;
    UVF_MIDI_VALUE pitchModulationDepth = 0;
    UVF_MIDI_VALUE amplitudeModulationDepth = 0;
    UVF_MIDI_VALUE filterModulationDepth = 0;

    static constexpr const char* uvfTypeName = "uvf:LFO_BLOCK_FM";
    static constexpr auto Fields() {
        using R = UVF_LFO_BLOCK_FM;
        return std::make_tuple(Field("lfoWave", &R::lfoWave), Field("speed", &R::speed),
                               Field("phase", &R::phase), Field("delayTime", &R::delayTime),
                               Field("keyOnReset", &R::keyOnReset),
                               Field("pitchModulationDepth", &R::pitchModulationDepth),
                               Field("amplitudeModulationDepth", &R::amplitudeModulationDepth),
                               Field("filterModulationDepth", &R::filterModulationDepth));
    }
    static constexpr std::array<FM_BYTE, 8> BinaryFields() {
        // The fields fill the record exactly, in the same order as the UVF text. None is negative,
        // so none needs a bias.
        return {{{0, 0, 5},
                 {1, 0, 99},
                 {2, 0, 3},
                 {3, 0, 99},
                 {4, 0, 1},
                 {5, 0, 99},
                 {6, 0, 99},
                 {7, 0, 99}}};
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

struct UVF_PITCH_BLOCK_FM : UVF_PITCH_BLOCK {
    UVF_MIDI_RELATIVE velocitySensitivity = 0;
    UVF_MIDI_VALUE randomPitchDepth = 0;
    // The default is 32, not 0 as for the other signed fields of this record; it is stored
    // unchanged as 32.
    UVF_MIDI_RELATIVE keyFollowSensitivity = 32;
    UVF_NOTE keyFollowSensitivityCenterNote = 60;
    // These five levels have the same -50..50 range as the operator's peg levels but a different
    // byte form: no bias is added, so -50 is stored as 206 here and as 0 in an operator.
    UVF_MIDI_RELATIVE pegInitialLevel = 0;
    UVF_MIDI_RELATIVE pegAttackLevel = 0;
    UVF_MIDI_RELATIVE pegDecay1Level = 0;
    UVF_MIDI_RELATIVE pegDecay2Level = 0;
    UVF_MIDI_RELATIVE pegReleaseLevel = 0;
    UVF_MIDI_VALUE pegAttackTime = 0;
    UVF_MIDI_VALUE pegDecay1Time = 0;
    UVF_MIDI_VALUE pegDecay2Time = 0;
    UVF_MIDI_VALUE pegReleaseTime = 0;
    UVF_MIDI_VALUE pegDepthVelocitySensitivity = 0;
    UVF_SELECTION pegDepth = 0;
    UVF_MIDI_VALUE pegTimeKeyFollowSensitivity = 0;

    static constexpr const char* uvfTypeName = "uvf:PITCH_BLOCK_FM";
    static constexpr auto Fields() {
        using R = UVF_PITCH_BLOCK_FM;
        return std::make_tuple(
            Field("velocitySensitivity", &R::velocitySensitivity),
            Field("randomPitchDepth", &R::randomPitchDepth),
            Field("keyFollowSensitivity", &R::keyFollowSensitivity),
            Field("keyFollowSensitivityCenterNote", &R::keyFollowSensitivityCenterNote),
            Field("pegInitialLevel", &R::pegInitialLevel),
            Field("pegAttackLevel", &R::pegAttackLevel),
            Field("pegDecay1Level", &R::pegDecay1Level),
            Field("pegDecay2Level", &R::pegDecay2Level),
            Field("pegReleaseLevel", &R::pegReleaseLevel),
            Field("pegAttackTime", &R::pegAttackTime), Field("pegDecay1Time", &R::pegDecay1Time),
            Field("pegDecay2Time", &R::pegDecay2Time), Field("pegReleaseTime", &R::pegReleaseTime),
            Field("pegDepthVelocitySensitivity", &R::pegDepthVelocitySensitivity),
            Field("pegDepth", &R::pegDepth),
            Field("pegTimeKeyFollowSensitivity", &R::pegTimeKeyFollowSensitivity));
    }
    static constexpr std::array<FM_BYTE, 16> BinaryFields() {
        // Sixteen fields for sixteen bytes, each at its own position in the list. Negative values
        // stay two's complement throughout this record.
        return {{{0, -64, 63},
                 {1, 0, 127},
                 {2, -64, 63},
                 {3, 0, 127},
                 {4, -50, 50},
                 {5, -50, 50},
                 {6, -50, 50},
                 {7, -50, 50},
                 {8, -50, 50},
                 {9, 0, 99},
                 {10, 0, 99},
                 {11, 0, 99},
                 {12, 0, 99},
                 {13, 0, 7},
                 {14, 0, 3},
                 {15, 0, 7}}};
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

struct UVF_FILTER_BLOCK_FM : UVF_FILTER_BLOCK {
    // The default is the highest value in the range 0..21; anything larger is clamped back to 21.
    UVF_SELECTION filterType = 21;
    // Takes the full byte, 0..255, where a UVF_MIDI_VALUE in this record stops at 127. In the same
    // way the UVF_MIDI_RELATIVE_MULTIPLE fields run from -128 to 127 and the UVF_MIDI_RELATIVE
    // ones from -64 to 63.
    UVF_MIDI_VALUE_MULTIPLE cutoffFrequency = 255;
    UVF_MIDI_RELATIVE cutoffVelocitySensitivity = 0;
    UVF_MIDI_VALUE resonanceWidth = 10;
    UVF_MIDI_RELATIVE resonanceVelocitySensitivity = 0;
    UVF_MIDI_VALUE_MULTIPLE hpfCutoffFrequency = 0;
    UVF_MIDI_RELATIVE_MULTIPLE distance = 0;
    UVF_MIDI_VALUE_MULTIPLE gain = 255;
    UVF_MIDI_RELATIVE cutoffKeyFollowSensitivity = 10;
    // The four defaults rise strictly and lie within their ranges, so a default filter passes the
    // order check in MakeBin. When setting one point, keep it between its neighbours, as two equal
    // points already fail.
    UVF_NOTE cutoffScalingBreakPoint1 = 36;
    UVF_NOTE cutoffScalingBreakPoint2 = 48;
    UVF_NOTE cutoffScalingBreakPoint3 = 60;
    UVF_NOTE cutoffScalingBreakPoint4 = 72;
    // One offset per break point, matched by number. Unlike the points, the offsets have no order
    // to keep and go through the normal field table.
    UVF_MIDI_RELATIVE_MULTIPLE cutoffScalingOffset1 = 0;
    UVF_MIDI_RELATIVE_MULTIPLE cutoffScalingOffset2 = 0;
    UVF_MIDI_RELATIVE_MULTIPLE cutoffScalingOffset3 = 0;
    UVF_MIDI_RELATIVE_MULTIPLE cutoffScalingOffset4 = 0;
    UVF_MIDI_RELATIVE hpfCutoffKeyFollowSensitivity = 0;
    UVF_MIDI_VALUE fegHoldTime = 0;
    UVF_MIDI_VALUE fegAttackTime = 0;
    UVF_MIDI_VALUE fegDecay1Time = 0;
    UVF_MIDI_VALUE fegDecay2Time = 0;
    UVF_MIDI_VALUE fegReleaseTime = 0;
    UVF_MIDI_RELATIVE_MULTIPLE fegHoldLevel = 0;
    UVF_MIDI_RELATIVE_MULTIPLE fegAttackLevel = 0;
    UVF_MIDI_RELATIVE_MULTIPLE fegDecay1Level = 0;
    UVF_MIDI_RELATIVE_MULTIPLE fegDecay2Level = 0;
    UVF_MIDI_RELATIVE_MULTIPLE fegReleaseLevel = 0;
    UVF_MIDI_RELATIVE fegDepth = 40;
    // The default 4 is the top of the range 0..4.
    UVF_SELECTION fegTimeVelocitySensitivitySegment = 4;
    UVF_MIDI_RELATIVE fegTimeVelocitySensitivity = 0;
    UVF_MIDI_RELATIVE fegDepthVelocitySensitivity = 0;
    UVF_SELECTION fegDepthVelocitySensitivityCurve = 2;
    UVF_MIDI_RELATIVE fegTimeKeyFollowSensitivity = 0;
    UVF_NOTE fegTimeKeyFollowSensitivityCenterNote = 24;

    static constexpr const char* uvfTypeName = "uvf:FILTER_BLOCK_FM";
    // This is the UVF order, with the key scaling before the envelope. Moving an entry means
    // moving its partner in BinaryFields() as well, since the length check would not notice a
    // mismatch.
    static constexpr auto Fields() {
        using R = UVF_FILTER_BLOCK_FM;
        return std::make_tuple(
            Field("filterType", &R::filterType), Field("cutoffFrequency", &R::cutoffFrequency),
            Field("cutoffVelocitySensitivity", &R::cutoffVelocitySensitivity),
            Field("resonanceWidth", &R::resonanceWidth),
            Field("resonanceVelocitySensitivity", &R::resonanceVelocitySensitivity),
            Field("hpfCutoffFrequency", &R::hpfCutoffFrequency), Field("distance", &R::distance),
            Field("gain", &R::gain),
            Field("cutoffKeyFollowSensitivity", &R::cutoffKeyFollowSensitivity),
            Field("cutoffScalingBreakPoint1", &R::cutoffScalingBreakPoint1),
            Field("cutoffScalingBreakPoint2", &R::cutoffScalingBreakPoint2),
            Field("cutoffScalingBreakPoint3", &R::cutoffScalingBreakPoint3),
            Field("cutoffScalingBreakPoint4", &R::cutoffScalingBreakPoint4),
            Field("cutoffScalingOffset1", &R::cutoffScalingOffset1),
            Field("cutoffScalingOffset2", &R::cutoffScalingOffset2),
            Field("cutoffScalingOffset3", &R::cutoffScalingOffset3),
            Field("cutoffScalingOffset4", &R::cutoffScalingOffset4),
            Field("hpfCutoffKeyFollowSensitivity", &R::hpfCutoffKeyFollowSensitivity),
            Field("fegHoldTime", &R::fegHoldTime), Field("fegAttackTime", &R::fegAttackTime),
            Field("fegDecay1Time", &R::fegDecay1Time), Field("fegDecay2Time", &R::fegDecay2Time),
            Field("fegReleaseTime", &R::fegReleaseTime), Field("fegHoldLevel", &R::fegHoldLevel),
            Field("fegAttackLevel", &R::fegAttackLevel),
            Field("fegDecay1Level", &R::fegDecay1Level),
            Field("fegDecay2Level", &R::fegDecay2Level),
            Field("fegReleaseLevel", &R::fegReleaseLevel), Field("fegDepth", &R::fegDepth),
            Field("fegTimeVelocitySensitivitySegment", &R::fegTimeVelocitySensitivitySegment),
            Field("fegTimeVelocitySensitivity", &R::fegTimeVelocitySensitivity),
            Field("fegDepthVelocitySensitivity", &R::fegDepthVelocitySensitivity),
            Field("fegDepthVelocitySensitivityCurve", &R::fegDepthVelocitySensitivityCurve),
            Field("fegTimeKeyFollowSensitivity", &R::fegTimeKeyFollowSensitivity),
            Field("fegTimeKeyFollowSensitivityCenterNote",
                  &R::fegTimeKeyFollowSensitivityCenterNote));
    }
    // The binary order differs from the record's: the envelope comes before the key scaling.
    static constexpr std::array<FM_BYTE, 35> BinaryFields() {
        // Entry 8, cutoffKeyFollowSensitivity, goes to byte 25, and entry 18, fegHoldTime, goes
        // back to byte 8. The offsets cover 0..34, so no field is put into byte 35. Bytes 26..29
        // are the break points: MakeBin skips these entries and clamps with its own copies of the
        // limits, so change both together.
        return {
            {{0, 0, 21},      {1, 0, 255},     {2, -64, 63},    {3, 0, 127},     {4, -64, 63},
             {5, 0, 255},     {6, -128, 127},  {7, 0, 255},     {25, -64, 63},   {26, 0, 124},
             {27, 1, 125},    {28, 2, 126},    {29, 3, 127},    {30, -128, 127}, {31, -128, 127},
             {32, -128, 127}, {33, -128, 127}, {34, -64, 63},   {8, 0, 127},     {9, 0, 127},
             {10, 0, 127},    {11, 0, 127},    {12, 0, 127},    {13, -128, 127}, {14, -128, 127},
             {15, -128, 127}, {16, -128, 127}, {17, -128, 127}, {18, -64, 63},   {19, 0, 4},
             {20, -64, 63},   {21, -64, 63},   {22, 0, 4},      {23, -64, 63},   {24, 0, 127}}};
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

// A block whose binary record is its described bytes, in binary order; no tables.
template <class Base, std::size_t N>
class FM_BYTES_BLOCK : public TYPES::CHECKED_BLOCK<Base> {
public:
    // Needs nothing but the record's tables. N is the number of bytes written and must be larger
    // than the highest offset in BinaryFields(). It is given again beside the size inside Base,
    // and the two must agree.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

using TRIGGER_BLOCK_FM_BASE = FM_BYTES_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_FM, 8>, 8>;
class TRIGGER_BLOCK_FM final : public TRIGGER_BLOCK_FM_BASE {
public:
    // Must stay equal to the N of the base, which is the number of bytes MakeBin really writes.
    static constexpr std::uint32_t OUTPUT_BINARY_SIZE = 8;
    static const std::string& GetUvfBlockName();
    static constexpr std::uint32_t GetUVFBinaryByteSize() { return OUTPUT_BINARY_SIZE; }
};

// The described bytes fill all 4 bytes of this record. The class adds only its type name; the
// writing comes from the base.
class PAN_BLOCK_FM final : public FM_BYTES_BLOCK<PAN_DERIVED<UVF_PAN_BLOCK_FM, 4>, 4> {
public:
    static const std::string& GetUvfBlockName();
};

class LFO_BLOCK_FM final : public FM_BYTES_BLOCK<LFO_DERIVED<UVF_LFO_BLOCK_FM, 8>, 8> {
public:
    static const std::string& GetUvfBlockName();
};

// The size appears twice, once for the common block base and once for the byte buffer; a change to
// the record must update both, and the macro below.
class PITCH_BLOCK_FM final : public FM_BYTES_BLOCK<PIT_DERIVED<UVF_PITCH_BLOCK_FM, 16>, 16> {
public:
    static const std::string& GetUvfBlockName();
};

// Does not use FM_BYTES_BLOCK, because the break points must be checked against each other before
// the record is written.
class FILTER_BLOCK_FM final : public TYPES::CHECKED_BLOCK<FLT_DERIVED<UVF_FILTER_BLOCK_FM, 36>> {
public:
    static const std::string& GetUvfBlockName();
    // Entry k belongs to the pair of points k and k + 1, counted from 0, so four points need three
    // messages. MakeBin picks the entry with its loop index; keep the order.
    static constexpr const char* breakPointOrderMessages[3] = {
        "VSF::FILTER_BLOCK_FM::cutoffScalingBreakPoint1 is greater than cutoffScalingBreakPoint2.",
        "VSF::FILTER_BLOCK_FM::cutoffScalingBreakPoint2 is greater than cutoffScalingBreakPoint3.",
        "VSF::FILTER_BLOCK_FM::cutoffScalingBreakPoint3 is greater than cutoffScalingBreakPoint4.",
    };

    // The four key-scaling points must rise strictly; otherwise nothing is written and the
    // first failed pair's message is logged and thrown.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
};

// The blocks' class instances (voice/instances.h), defined in fm_blocks.cpp.
#define VSF_FM_BLOCK_INSTANCES(MODE)                                                             \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, OSCILLATOR_BLOCK, UVF_OSCILLATOR_BLOCK_FM, 292,            \
                                OSCILLATOR_BLOCK_FM);                                            \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, TRIGGER_BLOCK, UVF_TRIGGER_BLOCK_FM, 8, TRIGGER_BLOCK_FM); \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, PAN_BLOCK, UVF_PAN_BLOCK_FM, 4, PAN_BLOCK_FM);             \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, LFO_BLOCK, UVF_LFO_BLOCK_FM, 8, LFO_BLOCK_FM);             \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, PITCH_BLOCK, UVF_PITCH_BLOCK_FM, 16, PITCH_BLOCK_FM);      \
    VSF_CHECKED_BLOCK_INSTANCES(MODE, FILTER_BLOCK, UVF_FILTER_BLOCK_FM, 36, FILTER_BLOCK_FM);   \
    MODE template class FM_BYTES_BLOCK<TRG_DERIVED<UVF_TRIGGER_BLOCK_FM, 8>, 8>;                 \
    MODE template class FM_BYTES_BLOCK<PAN_DERIVED<UVF_PAN_BLOCK_FM, 4>, 4>;                     \
    MODE template class FM_BYTES_BLOCK<LFO_DERIVED<UVF_LFO_BLOCK_FM, 8>, 8>;                     \
    MODE template class FM_BYTES_BLOCK<PIT_DERIVED<UVF_PITCH_BLOCK_FM, 16>, 16>
// Declares the instances extern, so files that include this header use the ones built in the
// source file. MakeBin of FM_BYTES_BLOCK has its body only there, so a new block based on that
// template needs its own line in the macro or it will not link. The call must come after the
// classes it names.
VSF_FM_BLOCK_INSTANCES(extern);

}  // namespace VSF
