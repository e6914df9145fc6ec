#pragma once
// UVF enumerations and their fixed texts. Each table is one list of (text, number) pairs;
// text to number serves the readers, number to text the writers.

#include <cstdint>
#include <string>

#include "crateloom/vsf/uvf_values.h"

namespace VSF {

enum UVF_VOICE_TYPE : std::int32_t {
    VOICE_TYPE_UNIVERSAL = 0,
    VOICE_TYPE_EKB_LEGACY = 1,
    VOICE_TYPE_EKB_NORMAL = 2,
    VOICE_TYPE_DRUM_KIT = 3,
    VOICE_TYPE_NATURAL_PIANO = 4,
    VOICE_TYPE_ORGAN_FLUTE = 5,
    VOICE_TYPE_XA = 6, // text "PRIME_ARTIC"
    VOICE_TYPE_TQRM = 7,
    VOICE_TYPE_RZ_ABSOLUTE_VOICE = 8,
    VOICE_TYPE_FM = 9,
    VOICE_TYPE_HB_ORGAN = 10,
    VOICE_TYPE_HA = 11,
};

enum UVF_SUS_MODE : std::int32_t {
    SUS_MODE_SUSTAIN_RATE = 0,
    SUS_MODE_ATTACK_MASKED = 1,
    SUS_MODE_PF_DAMPER = 2,
    SUS_MODE_NOTE_OFF_PENDED = 3,
};

enum UVF_LFO_WAVE_TYPE : std::int32_t {
    LFO_WAVE_SAW = 0,
    LFO_WAVE_TRI = 1,
    LFO_WAVE_SQU = 2,
    LFO_WAVE_RND = 3,
    LFO_WAVE_SINE = 4,
    LFO_WAVE_SAMPLE_WAVE = 5,
    LFO_WAVE_SAW_QS7 = 6,
    LFO_WAVE_TRI_QS7 = 7,
    LFO_WAVE_SQU_QS7 = 8,
    LFO_WAVE_RND_QS7 = 9,
};

enum UVF_FILTER_TYPE : std::int32_t {
    FILTER_TYPE_THRU = 0,
    FILTER_TYPE_LPF = 1,
    FILTER_TYPE_LPF6 = 2,
    FILTER_TYPE_HPF = 3,
    FILTER_TYPE_HPF6 = 4,
    FILTER_TYPE_BPF = 5,
    FILTER_TYPE_LPF_QS2 = 6,
    FILTER_TYPE_BPF_QS2 = 7,
    FILTER_TYPE_HPF_QS2 = 8,
    FILTER_TYPE_BEF_QS2 = 9,
    FILTER_TYPE_PEAK_DIP_QS2 = 10,
    FILTER_TYPE_BPF_PEAKLVL0_QS2 = 11,
    FILTER_TYPE_LSF_QS2 = 12,
    FILTER_TYPE_HSF_QS2 = 13,
    FILTER_TYPE_LPF_6DBOCT_QS2 = 14,
    FILTER_TYPE_HPF_6DBOCT_QS2 = 15,
    FILTER_TYPE_HPF_QVZ_QS2 = 16,
    FILTER_TYPE_LPF_QS4 = 17,
    FILTER_TYPE_HPF_QS4 = 18,
    FILTER_TYPE_BPF_QS4 = 19,
    FILTER_TYPE_LPF_6DBOCT_QS4 = 20,
    FILTER_TYPE_HPF_6DBOCT_QS4 = 21,
    FILTER_TYPE_LPF_6DBOCT_CC74ENABLED_QS2 = 22,
    FILTER_TYPE_BPF_PEAKLVL0_QS4 = 23,
    FILTER_TYPE_LPF24D_QS4 = 24,
    FILTER_TYPE_LPF24A_QS4 = 25,
    FILTER_TYPE_LPF18_QS4 = 26,
    FILTER_TYPE_LPF18S_QS4 = 27,
    FILTER_TYPE_HPF24D_QS4 = 28,
    FILTER_TYPE_HPF24A_QS4 = 29,
    FILTER_TYPE_BPF12D_QS4 = 30,
    FILTER_TYPE_BPF12_BOOST_QS4 = 31,
    FILTER_TYPE_BPF_WIDE_QS4 = 32,
    FILTER_TYPE_BEF12_QS2 = 33,
};

enum UVF_POSITION : std::int32_t {
    POSITION_MONO = 0,
    POSITION_LEFT = 1,
    POSITION_RIGHT = 2,
    POSITION_CENTER = 3,
    POSITION_REAR = 4,
};

enum UVF_WAVE_PLACEMENT : std::int32_t {
    WAVE_PLACEMENT_ABSOLUTE_ADDRESS = 0,
    WAVE_PLACEMENT_OFFSET_ADDRESS = 1,
};

enum UVF_WAVE_TYPE : std::int32_t {
    WAVE_TYPE_LINEAR8 = 0,
    WAVE_TYPE_LINEAR16 = 1,
    WAVE_TYPE_LINEAR24 = 2,
    WAVE_TYPE_LINEAR32 = 3,
    WAVE_TYPE_WXC = 4,
    WAVE_TYPE_LPC = 5,
    WAVE_TYPE_LINEAR16_FRAME = 6,
};

enum UVF_CHIP_TYPE : std::int32_t {
    CHIP_TYPE_NO_RESTRICTION = 0,
    CHIP_TYPE_TGQ2_FAMILY = 1,
    CHIP_TYPE_TGX0 = 2,
    CHIP_TYPE_TGX1 = 3,
    CHIP_TYPE_TGQ3 = 4,
};

// Text to number: the first entry whose text is exactly equal (case-sensitive, untrimmed);
// a text in no entry gives the table's first number (0).
// Number to text: the entry of that number; a negative or unknown number gives the first
// entry's text. The texts live for the whole process.
UVF_VOICE_TYPE uvf_ConvertVoiceTypeToNum(const std::string& text);
const std::string& uvf_ConvertNumToVoiceType(UVF_VOICE_TYPE number);
UVF_SUS_MODE uvf_ConvertSustainModeToNum(const std::string& text);
const std::string& uvf_ConvertNumToSustainMode(UVF_SUS_MODE number);
UVF_LFO_WAVE_TYPE uvf_ConvertLfoWaveTypeToNum(const std::string& text);
// Format 1.1 and older named the QS7 waves "SAW(TGQ1)" .. "RND(TGQ1)".
UVF_LFO_WAVE_TYPE uvf_ConvertLfoWaveTypeToNum_v110(const std::string& text);
const std::string& uvf_ConvertNumToLfoWaveType(UVF_LFO_WAVE_TYPE number);
UVF_FILTER_TYPE uvf_ConvertFilterTypeToNum(const std::string& text);
const std::string& uvf_ConvertNumToFilterType(UVF_FILTER_TYPE number);
UVF_POSITION uvf_ConvertPositionToNum(const std::string& text);
const std::string& uvf_ConvertNumToPosition(UVF_POSITION number);
UVF_WAVE_PLACEMENT uvf_ConvertWavePlacementToNum(const std::string& text);
const std::string& uvf_ConvertNumToWavePlacement(UVF_WAVE_PLACEMENT number);
UVF_WAVE_TYPE uvf_ConvertWaveTypeToNum(const std::string& text);
const std::string& uvf_ConvertNumToWaveType(UVF_WAVE_TYPE number);
UVF_CHIP_TYPE uvf_ConvertChipTypeToNum(const std::string& text);
const std::string& uvf_ConvertNumToChipType(UVF_CHIP_TYPE number);

// Note names "C-2" (0) .. "G8" (127): -1 for a text that is no note name, the empty text for
// a number outside 0..127.
UVF_NOTE uvf_ConvertNoteToNum(const std::string& text);
const std::string& uvf_ConvertNumToNote(UVF_NOTE number);

} // namespace VSF
