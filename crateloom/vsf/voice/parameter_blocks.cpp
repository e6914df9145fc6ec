/*
 * Holds the fixed tables and small conversions behind the parameter blocks: names per block kind,
 * chip codes for LFO waves and filter types, and the blocks that read or write no parameters.
 * Filter conversion runs in stages: a type the version or the second filter cannot take is first
 * turned into THRU, and then the type picks a table row and the binary target a column.
 */
#include "crateloom/vsf/voice/parameter_blocks.h"

#include "crateloom/vsf/diagnostics.h"

namespace VSF {
namespace {

// Indexed by KindIndex, so the rows must stay in the order of the block kinds.
constexpr std::array<BLOCK_KIND_INFO, BLOCK_KIND_COUNT> kindInfos = {{
    {"oscillatorBlock", "oscillatorBankEnable", MSGCODE::OSCILLATOR_BLOCK},
    {"triggerBlock", "triggerBankEnable", MSGCODE::TRIGGER_BLOCK},
    {"panBlock", "panBankEnable", MSGCODE::PAN_BLOCK},
    {"lfoBlock", "lfoBankEnable", MSGCODE::LFO_BLOCK},
    {"pitchBlock", "pitchBankEnable", MSGCODE::PITCH_BLOCK},
    {"amplitudeBlock", "amplitudeBankEnable", MSGCODE::AMPLITUDE_BLOCK},
    {"filterBlock", "filterBankEnable", MSGCODE::FILTER_BLOCK},
    {"eqBlock", "eqBankEnable", MSGCODE::EQ_BLOCK},
}};

// LFO wave type 0..9 -> chip wave code.
constexpr std::array<std::uint8_t, 10> lfoWaveCodes = {0, 1, 2, 3, 4, 9, 5, 6, 7, 8};

// Filter type 0..33 -> chip code per target column: BIN_TYPE 0; 1 and 2; 3, 4 and 5; 6.
struct FILTER_CODES {
    std::uint8_t tgq2, tgx1, tgq3, softSynth;
};
// The row position is the filter type number, so a row inserted in the middle would shift the code
// of every later type. Type 22 gives 8, 8, 17 and 0 for the four columns.
constexpr std::array<FILTER_CODES, 34> filterCodes = {{
    {16, 16, 16, 0},  // THRU
    {0, 0, 11, 0},    // LPF
    {8, 8, 14, 0},    // LPF6
    {2, 16, 13, 2},   // HPF
    {9, 16, 15, 2},   // HPF6
    {1, 16, 12, 1},   // BPF
    {0, 0, 0, 0},     // LPF(QS2)
    {1, 16, 1, 1},    // BPF(QS2)
    {2, 16, 2, 2},    // HPF(QS2)
    {3, 16, 3, 3},    // BEF(QS2)
    {4, 16, 16, 0},   // PEAK_DIP(QS2)
    {5, 16, 5, 0},    // BPF_PEAKLVL0(QS2)
    {6, 16, 16, 0},   // LSF(QS2)
    {7, 16, 16, 0},   // HSF(QS2)
    {8, 8, 8, 0},     // LPF_6DBOCT(QS2)
    {9, 16, 9, 2},    // HPF_6DBOCT(QS2)
    {10, 16, 10, 2},  // HPF_QVZ(QS2)
    {0, 0, 11, 0},    // LPF(QS4)
    {2, 16, 13, 2},   // HPF(QS4)
    {1, 16, 12, 1},   // BPF(QS4)
    {8, 8, 14, 0},    // LPF_6DBOCT(QS4)
    {9, 16, 15, 2},   // HPF_6DBOCT(QS4)
    {8, 8, 17, 0},    // LPF_6DBOCT_CC74ENABLED(QS2)
    {5, 16, 18, 0},   // BPF_PEAKLVL0(QS4)
    {16, 16, 19, 0},  // LPF24D(QS4)
    {16, 16, 20, 0},  // LPF24A(QS4)
    {16, 16, 21, 0},  // LPF18(QS4)
    {16, 16, 22, 0},  // LPF18S(QS4)
    {16, 16, 23, 2},  // HPF24D(QS4)
    {16, 16, 24, 2},  // HPF24A(QS4)
    {16, 16, 25, 1},  // BPF12D(QS4)
    {16, 16, 26, 1},  // BPF12_BOOST(QS4)
    {16, 16, 27, 1},  // BPF_WIDE(QS4)
    {16, 16, 28, 3},  // BEF12(QS2)
}};

// The first filter type that needs binary version 1.2.3.
constexpr std::uint32_t firstNewFilterType = 22;
// The first filter type the second filter does not know.
constexpr std::uint32_t firstDcf2UnknownType = 24;

}  // namespace

const BLOCK_KIND_INFO& KindInfo(BLOCK_KIND kind) {
    // There is no range check, so the kind must be one that has a row in the table.
    return kindInfos[static_cast<std::size_t>(KindIndex(kind))];
}

// The key is ignored: the answer is neither a waveform of the voice nor a preset, which agrees
// with the preset number -1 below.
int OSCILLATOR_BLOCK::GetWaveformType(const std::string&) const {
    return 2;
}

int OSCILLATOR_BLOCK::GetPresetWaveformNum(const std::string&) const {
    return -1;
}

// Clearing first drops whatever the document held, so each call gives an empty one.
DOM_DOCUMENT PAN_BLOCK::MakeUVF() {
    document.Clear();
    return document;
}

std::uint8_t LFO_BLOCK::MakeBinOfLfoWaveType(UVF_LFO_WAVE_TYPE waveType) {
    const auto index = static_cast<std::uint32_t>(waveType);
    // Types outside the table, negative ones included through the unsigned cast, get code 1, the
    // same as wave type 1. The codes are not simply the index: type 5 gives 9 and type 6 gives 5.
    return index < lfoWaveCodes.size() ? lfoWaveCodes[index] : 1;
}

bool FILTER_BLOCK::IsConvertible(UVF_FILTER_TYPE type, const UVF_BINARY_VERSION& version) {
    // Types 0 to 21 convert for any version; from 22 on, the version must be at least 1.2.3.
    return version >= UVF_BINARY_VERSION::Version1_2_3() ||
           static_cast<std::uint32_t>(type) < firstNewFilterType;
}

std::uint8_t FILTER_BLOCK::MakeBinOfFilterType(UVF_FILTER_TYPE type, BIN_TYPE binType,
                                               const UVF_BINARY_VERSION& version) {
    // Replacing the type here, before the lookup, makes an unsupported type come out as an open
    // filter instead of a code the version does not have. For BIN_TYPE_TGQ3, type 22 gives 17 from
    // version 1.2.3 and 16 before it.
    if (!IsConvertible(type, version)) {
        type = FILTER_TYPE_THRU;
    }
    const auto index = static_cast<std::uint32_t>(type);
    // Checked before the type, so an unknown target gives 16 whatever the filter. The cast catches
    // negative values too.
    if (static_cast<std::uint32_t>(binType) > BIN_TYPE_SOFT_SYNTH) {
        return 16;
    }
    if (index >= filterCodes.size()) {
        // The same codes as the THRU row: 0 for the soft synth, 16 for the other targets.
        return binType == BIN_TYPE_SOFT_SYNTH ? 0 : 16;
    }
    const FILTER_CODES& codes = filterCodes[index];
    switch (binType) {
        case BIN_TYPE_TGQ2:
            return codes.tgq2;
        case BIN_TYPE_TGX1:
        case BIN_TYPE_UNUSED:
            return codes.tgx1;
        case BIN_TYPE_TGQ3:
        case BIN_TYPE_TGQ3_NAND:
        case BIN_TYPE_TGQ3_ALT:
            return codes.tgq3;
        case BIN_TYPE_SOFT_SYNTH:
            return codes.softSynth;
    }
    return 16;
}

std::uint8_t FILTER_BLOCK::MakeBinOfDcfFilterType(UVF_FILTER_TYPE type, BIN_TYPE binType,
                                                  const UVF_BINARY_VERSION& version) {
    // The first filter takes the whole table, with no limit beyond the version check.
    return MakeBinOfFilterType(type, binType, version);
}

std::uint8_t FILTER_BLOCK::MakeBinOfDcf2FilterType(UVF_FILTER_TYPE type, BIN_TYPE binType,
                                                   const UVF_BINARY_VERSION& version) {
    // This limit holds for any version. With version 1.2.3 and BIN_TYPE_TGQ3, type 24 gives 19 on
    // the first filter but 16 here. Types 22 and 23 pass and still face the version check.
    if (static_cast<std::uint32_t>(type) >= firstDcf2UnknownType) {
        type = FILTER_TYPE_THRU;
    }
    return MakeBinOfFilterType(type, binType, version);
}

namespace detail {

bool SkipBlockContent(BLOCK_KIND kind, XML_STREAM_READER* reader) {
    // The loop calls this for the block's own start element first; its children are skipped.
    if (reader->Name() != KindInfo(kind).uvfName) {
        // Skips the child with all it contains. Doing this on the block's own start element would
        // swallow the whole block in one step, hence the name test.
        reader->SkipElement();
    }
    // True in both cases, so unknown children do not make the read fail.
    return true;
}

}  // namespace detail

DOM_DOCUMENT EQ_BLOCK::MakeUVF() {
    document.Clear();
    return document;
}

bool EQ_BLOCK::SetPrm(const UVF_VERSION&, XML_STREAM_READER* reader) {
    // The version plays no part, because no content of the block is kept.
    return detail::SkipBlockContent(BLOCK_KIND::Eq, reader);
}

// Explicit instantiation: the factory's members for EQ_BLOCK are compiled into this translation
// unit.
template class BLOCK_FACTORY_DERIVED<EQ_BLOCK>;

}  // namespace VSF
