/*
 * Translates between the texts of a UVF document and enum numbers, in both directions, and between
 * note names and note numbers. The enum values live in tables of text and number pairs, built on
 * first use; the public functions wrap a table with All and hand it to TextToNumber or
 * NumberToText, which search it from the front. An unknown enum text or number gives a default
 * instead of an error. Notes differ: an unknown name gives -1.
 */
#include "crateloom/vsf/enums.h"

#include <array>
#include <span>

namespace VSF {

namespace {

template <class E>
struct ENTRY {
    std::string text;
    E number;
};

// Compares the whole text, case included: "DRUM_KIT" gives VOICE_TYPE_DRUM_KIT, while "drum_kit"
// matches nothing and gives VOICE_TYPE_UNIVERSAL. A caller can't tell that result from a real
// "UNIVERSAL". The table must not be empty, because front() is the fallback.
template <class E>
E TextToNumber(std::span<const ENTRY<E>> table, const std::string& text)
{
    for (const ENTRY<E>& entry : table) {
        if (entry.text == text) {
            return entry.number;
        }
    }
    return table.front().number;
}

// The reference points into a static table, so it stays valid after the call. If two entries had
// the same number, the earlier one would supply the text.
template <class E>
const std::string& NumberToText(std::span<const ENTRY<E>> table, E number)
{
    for (const ENTRY<E>& entry : table) {
        if (entry.number == number) {
            return entry.text;
        }
    }
    return table.front().text;
}

// Table order matters: the first entry answers unknown texts and numbers.
const std::array<ENTRY<UVF_VOICE_TYPE>, 12>& VoiceTypes()
{
    // The array size has to match the list, since a larger size would add entries with an empty
    // text and number 0 that a search could match. Text and constant can differ in name:
    // "PRIME_ARTIC" goes with VOICE_TYPE_XA.
    static const std::array<ENTRY<UVF_VOICE_TYPE>, 12> table{{
        {"UNIVERSAL", VOICE_TYPE_UNIVERSAL},
        {"EKB_LEGACY", VOICE_TYPE_EKB_LEGACY},
        {"EKB_NORMAL", VOICE_TYPE_EKB_NORMAL},
        {"DRUM_KIT", VOICE_TYPE_DRUM_KIT},
        {"NATURAL_PIANO", VOICE_TYPE_NATURAL_PIANO},
        {"ORGAN_FLUTE", VOICE_TYPE_ORGAN_FLUTE},
        {"PRIME_ARTIC", VOICE_TYPE_XA},
        {"HA", VOICE_TYPE_HA},
        {"TQRM", VOICE_TYPE_TQRM},
        {"RZ_ABSOLUTE_VOICE", VOICE_TYPE_RZ_ABSOLUTE_VOICE},
        {"FM", VOICE_TYPE_FM},
        {"HB_ORGAN", VOICE_TYPE_HB_ORGAN},
    }};
    return table;
}

const std::array<ENTRY<UVF_SUS_MODE>, 4>& SustainModes()
{
    static const std::array<ENTRY<UVF_SUS_MODE>, 4> table{{
        {"SUSTAIN_RATE", SUS_MODE_SUSTAIN_RATE},
        {"ATTACK_MASKED", SUS_MODE_ATTACK_MASKED},
        {"PF_DAMPER", SUS_MODE_PF_DAMPER},
        {"NOTE_OFF_PENDED", SUS_MODE_NOTE_OFF_PENDED},
    }};
    return table;
}

// The plain and the (QS7) shapes are separate entries with their own constants; an unknown shape
// becomes LFO_WAVE_SAW.
const std::array<ENTRY<UVF_LFO_WAVE_TYPE>, 10>& LfoWaveTypes()
{
    static const std::array<ENTRY<UVF_LFO_WAVE_TYPE>, 10> table{{
        {"SAW", LFO_WAVE_SAW},
        {"TRI", LFO_WAVE_TRI},
        {"SQU", LFO_WAVE_SQU},
        {"RND", LFO_WAVE_RND},
        {"SINE", LFO_WAVE_SINE},
        {"SAMPLE_WAVE", LFO_WAVE_SAMPLE_WAVE},
        {"SAW(QS7)", LFO_WAVE_SAW_QS7},
        {"TRI(QS7)", LFO_WAVE_TRI_QS7},
        {"SQU(QS7)", LFO_WAVE_SQU_QS7},
        {"RND(QS7)", LFO_WAVE_RND_QS7},
    }};
    return table;
}

// Extra names read by uvf_ConvertLfoWaveTypeToNum_v110 alone. They share constants with the (QS7)
// names, so "TRI(TGQ1)" is read as LFO_WAVE_TRI_QS7 and written back as "TRI(QS7)". The first
// entry is no fallback here, because this table isn't passed to TextToNumber.
const std::array<ENTRY<UVF_LFO_WAVE_TYPE>, 4>& LfoWaveTypesOfVersion110()
{
    static const std::array<ENTRY<UVF_LFO_WAVE_TYPE>, 4> table{{
        {"SAW(TGQ1)", LFO_WAVE_SAW_QS7},
        {"TRI(TGQ1)", LFO_WAVE_TRI_QS7},
        {"SQU(TGQ1)", LFO_WAVE_SQU_QS7},
        {"RND(TGQ1)", LFO_WAVE_RND_QS7},
    }};
    return table;
}

// The suffix is part of the name: "LPF", "LPF(QS2)" and "LPF(QS4)" are three entries. An unknown
// filter type becomes FILTER_TYPE_THRU.
const std::array<ENTRY<UVF_FILTER_TYPE>, 34>& FilterTypes()
{
    static const std::array<ENTRY<UVF_FILTER_TYPE>, 34> table{{
        {"THRU", FILTER_TYPE_THRU},
        {"LPF", FILTER_TYPE_LPF},
        {"LPF6", FILTER_TYPE_LPF6},
        {"HPF", FILTER_TYPE_HPF},
        {"HPF6", FILTER_TYPE_HPF6},
        {"BPF", FILTER_TYPE_BPF},
        {"LPF(QS2)", FILTER_TYPE_LPF_QS2},
        {"BPF(QS2)", FILTER_TYPE_BPF_QS2},
        {"HPF(QS2)", FILTER_TYPE_HPF_QS2},
        {"BEF(QS2)", FILTER_TYPE_BEF_QS2},
        {"PEAK_DIP(QS2)", FILTER_TYPE_PEAK_DIP_QS2},
        {"BPF_PEAKLVL0(QS2)", FILTER_TYPE_BPF_PEAKLVL0_QS2},
        {"LSF(QS2)", FILTER_TYPE_LSF_QS2},
        {"HSF(QS2)", FILTER_TYPE_HSF_QS2},
        {"LPF_6DBOCT(QS2)", FILTER_TYPE_LPF_6DBOCT_QS2},
        {"HPF_6DBOCT(QS2)", FILTER_TYPE_HPF_6DBOCT_QS2},
        {"HPF_QVZ(QS2)", FILTER_TYPE_HPF_QVZ_QS2},
        {"LPF(QS4)", FILTER_TYPE_LPF_QS4},
        {"HPF(QS4)", FILTER_TYPE_HPF_QS4},
        {"BPF(QS4)", FILTER_TYPE_BPF_QS4},
        {"LPF_6DBOCT(QS4)", FILTER_TYPE_LPF_6DBOCT_QS4},
        {"HPF_6DBOCT(QS4)", FILTER_TYPE_HPF_6DBOCT_QS4},
        {"LPF_6DBOCT_CC74ENABLED(QS2)", FILTER_TYPE_LPF_6DBOCT_CC74ENABLED_QS2},
        {"BPF_PEAKLVL0(QS4)", FILTER_TYPE_BPF_PEAKLVL0_QS4},
        {"LPF24D(QS4)", FILTER_TYPE_LPF24D_QS4},
        {"LPF24A(QS4)", FILTER_TYPE_LPF24A_QS4},
        {"LPF18(QS4)", FILTER_TYPE_LPF18_QS4},
        {"LPF18S(QS4)", FILTER_TYPE_LPF18S_QS4},
        {"HPF24D(QS4)", FILTER_TYPE_HPF24D_QS4},
        {"HPF24A(QS4)", FILTER_TYPE_HPF24A_QS4},
        {"BPF12D(QS4)", FILTER_TYPE_BPF12D_QS4},
        {"BPF12_BOOST(QS4)", FILTER_TYPE_BPF12_BOOST_QS4},
        {"BPF_WIDE(QS4)", FILTER_TYPE_BPF_WIDE_QS4},
        {"BEF12(QS2)", FILTER_TYPE_BEF12_QS2},
    }};
    return table;
}

// An unknown position becomes POSITION_MONO.
const std::array<ENTRY<UVF_POSITION>, 5>& Positions()
{
    static const std::array<ENTRY<UVF_POSITION>, 5> table{{
        {"MONO", POSITION_MONO},
        {"LEFT", POSITION_LEFT},
        {"RIGHT", POSITION_RIGHT},
        {"CENTER", POSITION_CENTER},
        {"REAR", POSITION_REAR},
    }};
    return table;
}

const std::array<ENTRY<UVF_WAVE_PLACEMENT>, 2>& WavePlacements()
{
    static const std::array<ENTRY<UVF_WAVE_PLACEMENT>, 2> table{{
        {"ABSOLUTE_ADDRESS", WAVE_PLACEMENT_ABSOLUTE_ADDRESS},
        {"OFFSET_ADDRESS", WAVE_PLACEMENT_OFFSET_ADDRESS},
    }};
    return table;
}

const std::array<ENTRY<UVF_WAVE_TYPE>, 7>& WaveTypes()
{
    static const std::array<ENTRY<UVF_WAVE_TYPE>, 7> table{{
        {"LINEAR8", WAVE_TYPE_LINEAR8},
        {"LINEAR16", WAVE_TYPE_LINEAR16},
        {"LINEAR24", WAVE_TYPE_LINEAR24},
        {"LINEAR32", WAVE_TYPE_LINEAR32},
        {"WXC", WAVE_TYPE_WXC},
        {"LPC", WAVE_TYPE_LPC},
        {"LINEAR16_FRAME", WAVE_TYPE_LINEAR16_FRAME},
    }};
    return table;
}

// An unknown chip type becomes CHIP_TYPE_NO_RESTRICTION, so a new name has no effect until it is
// added here.
const std::array<ENTRY<UVF_CHIP_TYPE>, 5>& ChipTypes()
{
    static const std::array<ENTRY<UVF_CHIP_TYPE>, 5> table{{
        {"NO_RESTRICTION", CHIP_TYPE_NO_RESTRICTION},
        {"TGQ2_FAMILY", CHIP_TYPE_TGQ2_FAMILY},
        {"TGX0", CHIP_TYPE_TGX0},
        {"TGX1", CHIP_TYPE_TGX1},
        {"TGQ3", CHIP_TYPE_TGQ3},
    }};
    return table;
}

// Index n names note n: the pitch class of n mod 12, then the octave n div 12 - 2.
const std::array<std::string, 128>& Notes()
{
    // The lambda runs once, on the first call. Note 60 gives 60 mod 12 = 0 and 60 / 12 - 2 = 3, so
    // "C3"; the ends are "C-2" for 0 and "G8" for 127.
    static const std::array<std::string, 128> names = [] {
        static const char* const pitchClasses[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        std::array<std::string, 128> result;
        for (int n = 0; n < 128; ++n) {
            result[n] = std::string(pitchClasses[n % 12]) + std::to_string(n / 12 - 2);
        }
        return result;
    }();
    return names;
}

// Needed because template deduction doesn't convert a std::array to a std::span by itself. The
// span refers to the static table without copying it.
template <class E, std::size_t N>
std::span<const ENTRY<E>> All(const std::array<ENTRY<E>, N>& table)
{
    return std::span<const ENTRY<E>>(table);
}

} // namespace

UVF_VOICE_TYPE uvf_ConvertVoiceTypeToNum(const std::string& text) { return TextToNumber(All(VoiceTypes()), text); }
const std::string& uvf_ConvertNumToVoiceType(UVF_VOICE_TYPE number) { return NumberToText(All(VoiceTypes()), number); }
UVF_SUS_MODE uvf_ConvertSustainModeToNum(const std::string& text) { return TextToNumber(All(SustainModes()), text); }
const std::string& uvf_ConvertNumToSustainMode(UVF_SUS_MODE number)
{
    return NumberToText(All(SustainModes()), number);
}
UVF_LFO_WAVE_TYPE uvf_ConvertLfoWaveTypeToNum(const std::string& text)
{
    return TextToNumber(All(LfoWaveTypes()), text);
}
UVF_LFO_WAVE_TYPE uvf_ConvertLfoWaveTypeToNum_v110(const std::string& text)
{
    // The (TGQ1) names are tried first and the ordinary ones after, so both spellings are
    // accepted. In the ordinary function "SQU(TGQ1)" would be unknown and become LFO_WAVE_SAW.
    for (const ENTRY<UVF_LFO_WAVE_TYPE>& entry : LfoWaveTypesOfVersion110()) {
        if (entry.text == text) {
            return entry.number;
        }
    }
    return uvf_ConvertLfoWaveTypeToNum(text);
}
const std::string& uvf_ConvertNumToLfoWaveType(UVF_LFO_WAVE_TYPE number)
{
    return NumberToText(All(LfoWaveTypes()), number);
}
UVF_FILTER_TYPE uvf_ConvertFilterTypeToNum(const std::string& text) { return TextToNumber(All(FilterTypes()), text); }
const std::string& uvf_ConvertNumToFilterType(UVF_FILTER_TYPE number)
{
    return NumberToText(All(FilterTypes()), number);
}
UVF_POSITION uvf_ConvertPositionToNum(const std::string& text) { return TextToNumber(All(Positions()), text); }
const std::string& uvf_ConvertNumToPosition(UVF_POSITION number) { return NumberToText(All(Positions()), number); }
UVF_WAVE_PLACEMENT uvf_ConvertWavePlacementToNum(const std::string& text)
{
    return TextToNumber(All(WavePlacements()), text);
}
const std::string& uvf_ConvertNumToWavePlacement(UVF_WAVE_PLACEMENT number)
{
    return NumberToText(All(WavePlacements()), number);
}
UVF_WAVE_TYPE uvf_ConvertWaveTypeToNum(const std::string& text) { return TextToNumber(All(WaveTypes()), text); }
const std::string& uvf_ConvertNumToWaveType(UVF_WAVE_TYPE number) { return NumberToText(All(WaveTypes()), number); }
UVF_CHIP_TYPE uvf_ConvertChipTypeToNum(const std::string& text) { return TextToNumber(All(ChipTypes()), text); }
const std::string& uvf_ConvertNumToChipType(UVF_CHIP_TYPE number) { return NumberToText(All(ChipTypes()), number); }

UVF_NOTE uvf_ConvertNoteToNum(const std::string& text)
{
    const std::array<std::string, 128>& names = Notes();
    // The names use sharps, so "C#3" gives 61 while "Db3" isn't found.
    for (int n = 0; n < 128; ++n) {
        if (names[n] == text) {
            return n;
        }
    }
    return -1;
}

const std::string& uvf_ConvertNumToNote(UVF_NOTE number)
{
    // Static because the function returns a reference, which a local string would leave dangling.
    static const std::string none;
    // The range check comes before the indexing, so the -1 of an unknown name doesn't reach the
    // array. Both branches are const std::string objects, so the result refers to one of them and
    // not to a temporary copy.
    return number.value >= 0 && number.value < 128 ? Notes()[number.value] : none;
}

} // namespace VSF
