/*
 * Checks the conversions between the texts of the voice format and their numbers. Tables() lists
 * the expected pairs per enum together with the two converters, and one parameterised suite runs
 * the same round-trip and fallback checks over each table. Separate tests cover what the tables
 * cannot express: numbers out of table order, old LFO wave texts and note names. Unknown input
 * does not fail in the enum converters but gives the first entry, so the order of a table matters.
 */
#include "crateloom/vsf/enums.h"

#include <gtest/gtest.h>

#include <functional>

namespace VSF::enums_test {
namespace {

// One description per table: its texts in table order with their numbers, and the two
// converters, so that every table gets the same round-trip and fallback checks.
struct EnumTable {
    const char* name;
    std::vector<std::pair<std::string, int>> entries;
    // Taking and returning int hides the enum type, which lets tables of different enums share one
    // struct and one test suite.
    std::function<int(const std::string&)> toNumber;
    std::function<std::string(int)> toText;
};

// E is deduced from the two converter functions, so a pair made for different enums does not
// compile. The lambdas keep the function pointers by value and add the casts between E and int.
template <class E>
EnumTable Table(const char* name, std::vector<std::pair<std::string, int>> entries, E (*toNumber)(const std::string&),
                const std::string& (*toText)(E))
{
    return {name, std::move(entries), [toNumber](const std::string& t) { return static_cast<int>(toNumber(t)); },
            [toText](int n) { return toText(static_cast<E>(n)); }};
}

// The first pair of each table is its expected fallback and has to stay in front. The other pairs
// may stand out of number order, as HA with 11 does between 6 and 7. A new enum text belongs here
// with its number.
std::vector<EnumTable> Tables()
{
    return {
        Table("voiceType",
              {{"UNIVERSAL", 0}, {"EKB_LEGACY", 1}, {"EKB_NORMAL", 2}, {"DRUM_KIT", 3}, {"NATURAL_PIANO", 4},
               {"ORGAN_FLUTE", 5}, {"PRIME_ARTIC", 6}, {"HA", 11}, {"TQRM", 7}, {"RZ_ABSOLUTE_VOICE", 8},
               {"FM", 9}, {"HB_ORGAN", 10}},
              uvf_ConvertVoiceTypeToNum, uvf_ConvertNumToVoiceType),
        Table("sustainMode", {{"SUSTAIN_RATE", 0}, {"ATTACK_MASKED", 1}, {"PF_DAMPER", 2}, {"NOTE_OFF_PENDED", 3}},
              uvf_ConvertSustainModeToNum, uvf_ConvertNumToSustainMode),
        Table("lfoWave",
              {{"SAW", 0}, {"TRI", 1}, {"SQU", 2}, {"RND", 3}, {"SINE", 4}, {"SAMPLE_WAVE", 5}, {"SAW(QS7)", 6},
               {"TRI(QS7)", 7}, {"SQU(QS7)", 8}, {"RND(QS7)", 9}},
              uvf_ConvertLfoWaveTypeToNum, uvf_ConvertNumToLfoWaveType),
        Table("filterType",
              {{"THRU", 0},
               {"LPF", 1},
               {"LPF6", 2},
               {"HPF", 3},
               {"HPF6", 4},
               {"BPF", 5},
               {"LPF(QS2)", 6},
               {"BPF(QS2)", 7},
               {"HPF(QS2)", 8},
               {"BEF(QS2)", 9},
               {"PEAK_DIP(QS2)", 10},
               {"BPF_PEAKLVL0(QS2)", 11},
               {"LSF(QS2)", 12},
               {"HSF(QS2)", 13},
               {"LPF_6DBOCT(QS2)", 14},
               {"HPF_6DBOCT(QS2)", 15},
               {"HPF_QVZ(QS2)", 16},
               {"LPF(QS4)", 17},
               {"HPF(QS4)", 18},
               {"BPF(QS4)", 19},
               {"LPF_6DBOCT(QS4)", 20},
               {"HPF_6DBOCT(QS4)", 21},
               {"LPF_6DBOCT_CC74ENABLED(QS2)", 22},
               {"BPF_PEAKLVL0(QS4)", 23},
               {"LPF24D(QS4)", 24},
               {"LPF24A(QS4)", 25},
               {"LPF18(QS4)", 26},
               {"LPF18S(QS4)", 27},
               {"HPF24D(QS4)", 28},
               {"HPF24A(QS4)", 29},
               {"BPF12D(QS4)", 30},
               {"BPF12_BOOST(QS4)", 31},
               {"BPF_WIDE(QS4)", 32},
               {"BEF12(QS2)", 33}},
              uvf_ConvertFilterTypeToNum, uvf_ConvertNumToFilterType),
        Table("position", {{"MONO", 0}, {"LEFT", 1}, {"RIGHT", 2}, {"CENTER", 3}, {"REAR", 4}},
              uvf_ConvertPositionToNum, uvf_ConvertNumToPosition),
        Table("wavePlacement", {{"ABSOLUTE_ADDRESS", 0}, {"OFFSET_ADDRESS", 1}}, uvf_ConvertWavePlacementToNum,
              uvf_ConvertNumToWavePlacement),
        Table("waveType",
              {{"LINEAR8", 0}, {"LINEAR16", 1}, {"LINEAR24", 2}, {"LINEAR32", 3}, {"WXC", 4}, {"LPC", 5},
               {"LINEAR16_FRAME", 6}},
              uvf_ConvertWaveTypeToNum, uvf_ConvertNumToWaveType),
        Table("chipType", {{"NO_RESTRICTION", 0}, {"TGQ2_FAMILY", 1}, {"TGX0", 2}, {"TGX1", 3}, {"TGQ3", 4}},
              uvf_ConvertChipTypeToNum, uvf_ConvertNumToChipType),
    };
}

class VsfEnumTableTest : public ::testing::TestWithParam<EnumTable> {};

TEST_P(VsfEnumTableTest, EveryTextRoundTripsThroughItsNumber)
{
    // Both directions are checked per pair, so two texts sharing a number, or two numbers sharing
    // a text, would fail.
    for (const auto& [text, number] : GetParam().entries) {
        EXPECT_EQ(GetParam().toNumber(text), number) << text;
        EXPECT_EQ(GetParam().toText(number), text) << number;
    }
}

TEST_P(VsfEnumTableTest, UnknownTextsAndNumbersGiveTheFirstEntry)
{
    const auto& [firstText, firstNumber] = GetParam().entries.front();
    // Uses the last entry because a failed lookup gives the first one: with the first text, a
    // match and a fallback would look the same.
    const std::string known = GetParam().entries.back().first;
    std::string lower = known;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Matching is exact. Lower case, a leading space and the empty text count as unknown, just
    // like a text that is in no table.
    EXPECT_EQ(GetParam().toNumber(lower), firstNumber);
    EXPECT_EQ(GetParam().toNumber(" " + known), firstNumber);
    EXPECT_EQ(GetParam().toNumber("XYZ"), firstNumber);
    EXPECT_EQ(GetParam().toNumber(""), firstNumber);
    EXPECT_EQ(GetParam().toText(-1), firstText);
    // 40 lies beyond the largest number in the tables, which is 33 for filterType. A table that
    // grows to 40 needs a higher value here.
    EXPECT_EQ(GetParam().toText(40), firstText);
}

// Names each case after its table, so a failure shows the enum and not an index. GoogleTest
// requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Vsf, VsfEnumTableTest, ::testing::ValuesIn(Tables()),
                         [](const ::testing::TestParamInfo<EnumTable>& info) { return std::string(info.param.name); });

TEST(VsfVoiceType, NumbersThatDoNotFollowTableOrder)
{
    EXPECT_EQ(uvf_ConvertVoiceTypeToNum("EKB_NORMAL"), VOICE_TYPE_EKB_NORMAL);
    EXPECT_EQ(uvf_ConvertNumToVoiceType(VOICE_TYPE_HA), "HA");
    // 12 is the first number past the highest voice type, VOICE_TYPE_HA with 11.
    EXPECT_EQ(uvf_ConvertNumToVoiceType(static_cast<UVF_VOICE_TYPE>(12)), "UNIVERSAL");
    EXPECT_EQ(uvf_ConvertNumToVoiceType(VOICE_TYPE_HB_ORGAN), "HB_ORGAN");
    // The enumerator and its text differ here: VOICE_TYPE_XA is the number 6, listed above as
    // PRIME_ARTIC.
    EXPECT_EQ(uvf_ConvertNumToVoiceType(VOICE_TYPE_XA), "PRIME_ARTIC");
}

TEST(VsfLfoWaveType, OldTextsOnlyThroughTheVersion110Converter)
{
    EXPECT_EQ(uvf_ConvertLfoWaveTypeToNum("SAW(TGQ1)"), LFO_WAVE_SAW);
    EXPECT_EQ(uvf_ConvertLfoWaveTypeToNum_v110("SAW(TGQ1)"), LFO_WAVE_SAW_QS7);
    EXPECT_EQ(uvf_ConvertLfoWaveTypeToNum_v110("TRI(TGQ1)"), LFO_WAVE_TRI_QS7);
    EXPECT_EQ(uvf_ConvertLfoWaveTypeToNum_v110("SQU(TGQ1)"), LFO_WAVE_SQU_QS7);
    EXPECT_EQ(uvf_ConvertLfoWaveTypeToNum_v110("RND(TGQ1)"), LFO_WAVE_RND_QS7);
    EXPECT_EQ(uvf_ConvertLfoWaveTypeToNum_v110("SINE"), LFO_WAVE_SINE);
    EXPECT_EQ(uvf_ConvertLfoWaveTypeToNum_v110("saw(tgq1)"), LFO_WAVE_SAW);
}

struct NoteCase {
    const char* text;
    // Octaves start at -2, so the number is (octave + 2) * 12 plus the semitone: A#4 is 6 * 12 +
    // 10 = 82 and G8 is 10 * 12 + 7 = 127. A value of -1 marks a text that is no note; G#8 would
    // be 128 and is refused.
    int number;
};

class VsfNoteTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(VsfNoteTest, NameToNumber)
{
    EXPECT_EQ(uvf_ConvertNoteToNum(GetParam().text), GetParam().number);
    // Refused texts have no number to convert back, so the reverse direction is limited to valid
    // notes.
    if (GetParam().number >= 0) {
        EXPECT_EQ(uvf_ConvertNumToNote(GetParam().number), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(Vsf, VsfNoteTest,
                         ::testing::Values(NoteCase{"C-2", 0}, NoteCase{"C#-2", 1}, NoteCase{"B-2", 11},
                                           NoteCase{"C-1", 12}, NoteCase{"C0", 24}, NoteCase{"C3", 60},
                                           NoteCase{"A#4", 82}, NoteCase{"G8", 127}, NoteCase{"c3", -1},
                                           NoteCase{"H2", -1}, NoteCase{"G#8", -1}, NoteCase{" C3", -1}));

// Unlike the enum tables, notes have no fallback entry: a number outside 0..127 gives an empty
// name. The loop also proves that the 128 names differ, since each leads back to its own number.
TEST(VsfNote, NumbersOutsideTheMidiRangeHaveNoName)
{
    EXPECT_EQ(uvf_ConvertNumToNote(128), "");
    EXPECT_EQ(uvf_ConvertNumToNote(-1), "");
    for (int n = 0; n < 128; ++n) {
        EXPECT_EQ(uvf_ConvertNoteToNum(uvf_ConvertNumToNote(n)), n);
    }
}

} // namespace
} // namespace VSF::enums_test
