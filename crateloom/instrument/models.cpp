// Every keyboard model is one row of constants plus a few named rules; one class answers the
// description interface from such a row, and each model's spec() holds one instance of it.

#include <array>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crateloom/instrument/effect_zrd_qk16.h"
#include "crateloom/instrument/icon_tables.h"
#include "crateloom/instrument/model_spec.h"

namespace Instrument::ModelSpec {

namespace {

// Held in 64 bits so that a size in MiB multiplied by it is computed in 64 bits. The largest
// 32-bit size, just under 2^32 MiB, then gives less than 2^52 bytes and cannot overflow.
constexpr std::uint64_t bytesPerMiB = 1024 * 1024;
constexpr std::uint64_t userAreaUnit = 512;

// How a model counts the user-area bytes of a file.
enum class UserAreaRule { Unit512, SizeUnchanged, Zero };

// What normalize does with the wave-memory size the keyboard reported.
enum class NormalizeRule { KeepAndAnswerTrue, KeepAndAnswerFalse, TakeOffReservedWaveRom };

// Common and CommonFull read the same bitmap table and differ in the order list alone, so
// switching a model between them changes the sequence and the number of icons offered but not any
// icon's picture.
enum class IconSet { None, Common, CommonFull, Maristel5 };

// A reported wave-memory size that the model knows to be off, and the size to compute from.
struct CapacityCorrection {
    // Compared exactly with the size passed to correctCapacityWaveRomMiB; a size one MiB away is
    // returned as it came.
    std::uint64_t reportedMiB = 0;
    // Zero marks a row without a correction, which keeps a reported size of 0 from matching the
    // default reportedMiB of 0. The reserved area is still taken off this value, so it is not the
    // final answer.
    std::uint64_t baseMiB = 0;
};

// The preset functions of one product, kept together so that a row either has all three or, with a
// null presets pointer, none of them. The two root functions must not return null, because
// TabledSpec dereferences their results without a check.
struct PresetLists {
    const Node* (*normalRoot)();
    const Node* (*drumRoot)();
    const VoiceInfo* (*voiceInfo)(std::uint8_t, std::uint8_t, std::uint8_t);
};

// Declared ahead because the two depend on each other: a compatibility rule receives the row it
// was called for, and the row stores a pointer to its rule.
struct ModelTable;
using CompatibilityRule = int (*)(const ModelTable&, const ProductNames&);
using WaveformNumberRule = PresetOscillator (*)(const std::string&, int);

// One model's constants. The defaults are the fallback's answers, so a row names just what
// differs. Rows use designated initializers, which must follow the declaration order; moving a
// field here means moving it in the rows that name it. Rules are plain function pointers rather
// than std::function so that a row can be a compile-time constant.
struct ModelTable {
    std::string_view name{};
    // When false, the identity fields below are ignored and the model matches no identity reply.
    bool hasIdentity = true;
    std::uint8_t familyLow = 0x00;
    std::uint8_t familyHigh = 0x44;
    // Split into two 7-bit bytes for the identity reply. 4017 is 31 * 128 + 49, so it becomes 0x31
    // followed by 0x1F. Values above 14 bits would lose their upper bits.
    std::uint16_t memberCode = 0;
    int tgLSI = 4;
    int tgWaveChipNumber = -1;
    int tgDataEndian = 0;
    // Unlike the other function pointers of a row, this one is called without a null check, so a
    // row may replace it but must not clear it. Rows that leave it out, such as ZRD-QK27 and the
    // Maristel5 family, answer with version 0.50.0.
    const VSF::UVF_BINARY_VERSION& (*uvfVersion)() = &VSF::UVF_BINARY_VERSION::Version0_50_0;
    DrumKitElementCount drumKitElementCount = DrumKit79;
    bool drumKit79Available = false;
    bool drumKit128Available = false;
    bool needsPortamentoOnWhenMono = false;
    bool needsTriggerBank = false;
    // Bits 0 to 31 can be tested; hasBit answers false for a number outside them.
    unsigned functions = 0;  // bit n: Function n
    unsigned voiceTypes = 0; // bit n: voice type n
    int fileSystemCharCode = 1;
    std::string_view expansionVoicePath = "/VOICE/Expansion/";
    // A view, not a copy: the array it refers to must have static storage, as the constexpr arrays
    // below do.
    std::span<const std::string_view> extensions{};
    // Indexed by Capacity, in bytes. The elements need 64 bits: Corvane's area 3 is 0xF00000000,
    // which is 60 GiB. Area 2 also enters the wave-memory calculation, so changing it changes what
    // normalize and correctCapacityWaveRomMiB return for the models that use them.
    std::array<std::uint64_t, 6> areaSizes{};
    // Independent of the sizes: an area can have a size and still be hidden, like area 1 of
    // ZRD-QT21. Hiding area 2 does not stop it from being taken off the wave memory.
    unsigned visibleAreas = 0; // bit n: area n
    UserAreaRule userArea = UserAreaRule::Zero;
    NormalizeRule normalize = NormalizeRule::KeepAndAnswerFalse;
    CapacityCorrection capacityCorrection{};
    bool sharedFileNameRules = false; // false: no rule (2)
    // Null answers 0 for every product set, including the empty one.
    CompatibilityRule compatibility = nullptr;
    // Besides being an answer of its own, this is the product that singleProductRule hands to the
    // shared compatibility helper.
    std::string_view presetWaveformProduct{};
    std::string_view presetVoiceDataPath{};
    // Null answers with an empty product name and -1.
    WaveformNumberRule waveformNumber = nullptr;
    const PresetLists* presets = nullptr;
    // Set separately from presets: the Corvane and Corvane2 rows have preset lists but no element
    // search, and so return a default-constructed element.
    PresetElementSearch::PresetElement (*findPresetElement)(const PresetElementSearch::ElementStatus&) = nullptr;
    std::pair<int, int> (*effectResolver)(const std::pair<int, int>&) = nullptr;
    // Null leaves the effect type as it was given.
    EffectType (*normalizeDSP)(const EffectType&) = nullptr;
    SmfEventList (*variationFast)(const EffectType&) = nullptr;
    // A function rather than an object, since a recipe holds a vector and could not be part of a
    // constexpr row. Null selects the base class's empty recipe.
    const MoldRecipe& (*moldRecipe)() = nullptr;
    IconSet icons = IconSet::None;
    bool expandsEffectParameters = false; // getEffectParameterSMF: expanded, else no events
};

// Builds a mask at compile time from bit numbers: bits({2, 4}) is 0x14. In a constexpr row a
// number outside the width of unsigned fails to compile instead of giving a wrong mask.
constexpr unsigned bits(std::initializer_list<int> numbers)
{
    unsigned mask = 0;
    for (int number : numbers) {
        mask |= 1u << number;
    }
    return mask;
}

// Both ends are included: bitRange(0, 6) is 0x7F, and joined with bits({11}) it is 0x87F. A first
// number above the last gives an empty mask.
constexpr unsigned bitRange(int first, int last)
{
    unsigned mask = 0;
    for (int number = first; number <= last; ++number) {
        mask |= 1u << number;
    }
    return mask;
}

// The range test has to come before the shift, because shifting by a negative count or by the full
// width is undefined. The enums passed in have int as their base or convert to it, so a cast value
// can lie outside the named ones.
bool hasBit(unsigned mask, int number)
{
    return number >= 0 && number < 32 && (mask & (1u << number)) != 0;
}

// Voice compatibility rules.
int emptySetRule(const ModelTable&, const ProductNames& products)
{
    // For models without a preset waveform product: a voice that refers to no product is taken
    // directly, and a single product name of any kind rules it out.
    return products.empty() ? 2 : 0;
}

// Passes the row's own product name, so one function serves any row that has a single native
// product.
int singleProductRule(const ModelTable& model, const ProductNames& products)
{
    return SPEC::getVoiceCompatibility0(std::string(model.presetWaveformProduct), products);
}

// Names are matched with exact letter case here, unlike in the waveform rules. The size of the set
// is what exposes foreign products: {Corvane} gives 2, {Maristel5} and {Corvane, Maristel5} give
// 1, while {Corvane, X} has two members but lacks Maristel5 and gives 0.
int corvaneCompatibility(const ModelTable&, const ProductNames& products)
{
    const bool corvane = products.count("Corvane") != 0;
    const bool maristel5 = products.count("Maristel5") != 0;
    switch (products.size()) {
    // A voice without preset waveforms has nothing to convert.
    case 0:
        return 2;
    case 1:
        return corvane ? 2 : (maristel5 ? 1 : 0);
    case 2:
        return corvane && maristel5 ? 1 : 0;
    // Just two products are acceptable, so a set of three or more must contain a foreign one.
    default:
        return 0;
    }
}

// Works by elimination: one product left after removing the three known ones makes the voice
// unusable. {Corvane2} gives 2, {Corvane} or {Corvane2, Maristel5} gives 1, and {Corvane2, X}
// gives 0.
int corvane2Compatibility(const ModelTable&, const ProductNames& products)
{
    if (products.empty()) {
        return 2;
    }
    // Erased from a copy, because the full set is needed again below to tell direct use from
    // conversion.
    ProductNames others = products;
    for (const char* convertible : {"Corvane2", "Corvane", "Maristel5"}) {
        others.erase(convertible);
    }
    if (!others.empty()) {
        return 0;
    }
    // Direct use needs Corvane2 to be the sole product; any further convertible product means that
    // part of the voice has to be converted.
    return products == ProductNames{"Corvane2"} ? 2 : 1;
}

// Preset waveform maps. Each is built on first use from its list of pairs; where a key repeats,
// the first pair wins. Only the head of each list is known; other waveforms have no entry.
using WaveformPairs = std::initializer_list<std::pair<const int, int>>;

std::map<int, int> firstOccurrenceMap(WaveformPairs pairs)
{
    std::map<int, int> map;
    for (const auto& [from, to] : pairs) {
        map.emplace(from, to); // keeps an earlier pair of the same key
    }
    return map;
}

// Built once, on the first call, and then only read; the language makes that first construction
// thread-safe. Waveform numbers are looked up by the source product's number.
const std::map<int, int>& fromMaristel5toCorvane()
{
    static const std::map<int, int> map = firstOccurrenceMap({{0, 5052}, {1, 4927}, {2, 4928}, {3, 4929}, {4, 4930}, {5, 3917}});
    return map;
}

const std::map<int, int>& fromCorvanetoCorvane2()
{
    // The key 7607 appears twice. The first pair is kept, so 7607 maps to 8940 and the pair with
    // 8943 has no effect; swapping the two would change the result.
    static const std::map<int, int> map = firstOccurrenceMap(
        {{5071, 5}, {5072, 6}, {5917, 7}, {5918, 8}, {3252, 8955}, {3253, 8956}, {7607, 8940}, {7607, 8943}});
    return map;
}

// A direct map, not a chain through Corvane. Maristel5 waveform 0 gives 635 here, whereas going by
// Corvane would turn it into 5052, for which the Corvane map has no entry.
const std::map<int, int>& fromMaristel5toCorvane2()
{
    static const std::map<int, int> map = firstOccurrenceMap({{0, 635}, {1, 191}, {2, 767}, {3, 768}, {4, 769}, {5, 667}});
    return map;
}

// A missing number still returns the target product, with -1. Callers can thus tell a known
// product without a matching waveform, such as {"Corvane", -1}, from an unknown product, which has
// an empty name.
PresetOscillator mapped(const char* product, const std::map<int, int>& map, int number)
{
    const auto found = map.find(number);
    return {product, found == map.end() ? -1 : found->second};
}

// A native waveform keeps its number and the caller's spelling of the product, since the
// comparison ignores letter case. A Maristel5 waveform is renumbered and renamed: waveform 0
// becomes {"Corvane", 5052}. Corvane2 is not accepted, so conversion does not run from the newer
// numbering to this one.
PresetOscillator corvaneWaveformNumber(const std::string& product, int number)
{
    if (SPEC::isUvfProductNameEqual(product, "Corvane")) {
        return {product, number};
    }
    if (SPEC::isUvfProductNameEqual(product, "Maristel5")) {
        return mapped("Corvane", fromMaristel5toCorvane(), number);
    }
    return SPEC::emptyPresetOscillator;
}

// Accepts the same three products as corvane2Compatibility, so a product added to one belongs in
// the other too. Each source product has its own map straight to Corvane2 numbers.
PresetOscillator corvane2WaveformNumber(const std::string& product, int number)
{
    if (SPEC::isUvfProductNameEqual(product, "Corvane2")) {
        return {product, number};
    }
    if (SPEC::isUvfProductNameEqual(product, "Corvane")) {
        return mapped("Corvane2", fromCorvanetoCorvane2(), number);
    }
    if (SPEC::isUvfProductNameEqual(product, "Maristel5")) {
        return mapped("Corvane2", fromMaristel5toCorvane2(), number);
    }
    return SPEC::emptyPresetOscillator;
}

// There is no conversion into Maristel5 numbers; any other product gives the empty name and -1.
PresetOscillator maristel5_getPresetWaveformNumber(const std::string& product, int number)
{
    if (SPEC::isUvfProductNameEqual(product, "Maristel5")) {
        return {product, number};
    }
    return SPEC::emptyPresetOscillator;
}

// Effect category and type resolvers; the category tables are not part of the models yet, so
// every effect type resolves to the first category and type.
std::pair<int, int> corvane_getCategoryIxAndTypeIxFrom(const std::pair<int, int>&) { return {0, 0}; }
std::pair<int, int> corvane2_getCategoryIxAndTypeIxFrom(const std::pair<int, int>&) { return {0, 0}; }
std::pair<int, int> maristel5_getCategoryIxAndTypeIxFrom(const std::pair<int, int>&) { return {0, 0}; }

// The recipe is a function-local static because callers receive a reference to it, which has to
// stay valid after the call.
const MoldRecipe& kelvon1MoldRecipe()
{
    // Kelvon-1 takes over the registrations of ZRD-QT21 (member code 4017).
    static const MoldRecipe recipe{true, true, false, false, {{std::string(Ext::RegistrationMemory::RGT), {4017}}}};
    return recipe;
}

// Sets the last two flags where Kelvon-1 sets the first two, and converts no content from other
// models.
const MoldRecipe& corvane2MoldRecipe()
{
    static const MoldRecipe recipe{false, false, true, true, {}};
    return recipe;
}

constexpr PresetLists corvanePresets{&detail::getPresetNormalTreeRoot_Corvane, &detail::getPresetDrumTreeRoot_Corvane,
                                     &detail::getPresetVoiceInfo_Corvane};
constexpr PresetLists corvane2Presets{&detail::getPresetNormalTreeRoot_Corvane2, &detail::getPresetDrumTreeRoot_Corvane2,
                                      &detail::getPresetVoiceInfo_Corvane2};
constexpr PresetLists maristel5Presets{&detail::getPresetNormalTreeRoot_Maristel5,
                                       &detail::getPresetDrumTreeRoot_Maristel5, &detail::getPresetVoiceInfo_Maristel5};

// Content file extensions per model, in the order the keyboards list them.
namespace S = Ext::Style;
namespace V = Ext::Voice;
using Ext::AudioSong::MP3;
using Ext::AudioSong::WAV;
using Ext::AudioStyle::AUS;
using Ext::AudioStyle::SAS;
using Ext::ChordLoop::CLB;
using Ext::ChordLoop::CLD;
using Ext::EnsembleVoice::ENV;
using Ext::MultiPad::PAD;
using Ext::MusicDatabase::MFD;
using Ext::Playlist::TSV;
using Ext::RegistrationMemory::RGT;
using Ext::Song::MID;
using Ext::Text::TXT;

// TabledSpec compares these texts exactly, so an entry must be in lower case and have no dot. The
// order does not affect the answer of available.
constexpr std::string_view qt21Extensions[] = {
    S::STY, S::ST2, S::SST, S::PCS, S::PST, S::PRS, S::BCS, S::FPS, S::SCP, MID, PAD, RGT, TSV, TXT,
    V::VCE, V::DRM, V::SFX, V::KBQ, V::XQR, V::CQV, V::SQV, V::LQV, V::LDR, V::LSF, V::ORG, V::POF, V::GSN, V::GSD,
};
// Compared with the ZRD-QT21 list, this one lacks scp and tsv and adds mfd and nlv.
constexpr std::string_view qk27Extensions[] = {
    S::STY, S::ST2, S::SST, S::PCS, S::PST, S::PRS, S::BCS, S::FPS, MID, PAD, RGT, MFD, TXT,
    V::VCE, V::DRM, V::SFX, V::KBQ, V::XQR, V::CQV, V::SQV, V::LQV, V::LDR, V::LSF, V::ORG, V::POF, V::NLV, V::GSN, V::GSD,
};
// The ZRD-QT21 list with wav, mp3, nlv and spv added.
constexpr std::string_view qt32Extensions[] = {
    S::STY, S::ST2, S::SST, S::PCS, S::PST, S::PRS, S::BCS, S::FPS, S::SCP, MID, WAV, MP3, PAD, RGT, TSV, TXT,
    V::VCE, V::DRM, V::SFX, V::KBQ, V::XQR, V::CQV, V::SQV, V::LQV, V::LDR, V::LSF, V::ORG, V::POF, V::NLV, V::GSN,
    V::GSD, V::SPV,
};
constexpr std::string_view corvaneExtensions[] = {
    S::STY, S::ST2, S::SST, S::PCS, S::PST, S::PRS, S::BCS, S::FPS, S::SCP, AUS, SAS, ENV, MID, WAV, MP3, PAD, RGT,
    TSV, TXT, V::VCE, V::DRM, V::SFX, V::KBQ, V::XQR, V::XQ2, V::CQV, V::SQV, V::LQV, V::LDR, V::LSF, V::ORG,
    V::POF, V::NLV, V::GSN, V::GSD, V::KQD, V::KQS, CLB, CLD,
};
// The Corvane list with vfm, atd and ats added.
constexpr std::string_view corvane2Extensions[] = {
    S::STY, S::ST2, S::SST, S::PCS, S::PST, S::PRS, S::BCS, S::FPS, S::SCP, AUS, SAS, ENV, MID, WAV, MP3, PAD, RGT,
    TSV, TXT, V::VCE, V::DRM, V::SFX, V::KBQ, V::XQR, V::XQ2, V::CQV, V::SQV, V::LQV, V::LDR, V::LSF, V::ORG,
    V::POF, V::NLV, V::GSN, V::GSD, V::KQD, V::KQS, V::VFM, V::ATD, V::ATS, CLB, CLD,
};
// Compared with the Corvane list, this one has mfd but lacks scp, tsv, kqd, kqs, clb and cld.
constexpr std::string_view maristel5Extensions[] = {
    S::STY, S::ST2, S::SST, S::PCS, S::PST, S::PRS, S::BCS, S::FPS, AUS, SAS, ENV, MID, WAV, MP3, PAD, RGT, MFD,
    TXT, V::VCE, V::DRM, V::SFX, V::KBQ, V::XQR, V::XQ2, V::CQV, V::SQV, V::LQV, V::LDR, V::LSF, V::ORG, V::POF,
    V::NLV, V::GSN, V::GSD,
};

// Answers shared by ZRD-QT21 and Kelvon-1, which differ in name, identity, version and recipe.
constexpr ModelTable qt21Family{
    .tgLSI = 3,
    .tgWaveChipNumber = 0,
    .tgDataEndian = 1,
    .drumKit79Available = true,
    .needsPortamentoOnWhenMono = true,
    .needsTriggerBank = true,
    .functions = bits({2, 4}),
    .voiceTypes = bitRange(0, 6),
    .fileSystemCharCode = 1,
    .extensions = qt21Extensions,
    .areaSizes = {0x200000, 0x200000, 0x600000, 0x13C8000, 0, 0},
    .visibleAreas = bits({0, 2, 3}),
    .userArea = UserAreaRule::Unit512,
    .normalize = NormalizeRule::KeepAndAnswerTrue,
    .sharedFileNameRules = true,
    .compatibility = &emptySetRule,
    .icons = IconSet::Common,
    .expandsEffectParameters = true,
};

// Takes the row by value and returns the changed copy, so a family row stays intact for its other
// members. The low family byte is not a parameter and keeps the row's value. The name is stored as
// a view and must be a literal or otherwise outlive the table.
constexpr ModelTable withIdentity(ModelTable table, std::string_view name, std::uint8_t familyHigh, std::uint16_t memberCode)
{
    table.name = name;
    table.familyHigh = familyHigh;
    table.memberCode = memberCode;
    return table;
}

// The family high byte is 0x42 here instead of the usual 0x44, so Kelvon-1 would be told apart
// from the other rows even with an equal member code.
constexpr ModelTable makeKelvon1()
{
    ModelTable table = withIdentity(qt21Family, "Kelvon-1", 0x42, 4000);
    table.uvfVersion = &VSF::UVF_BINARY_VERSION::Version1_2_0;
    table.moldRecipe = &kelvon1MoldRecipe;
    return table;
}

constexpr ModelTable makeQt21()
{
    ModelTable table = withIdentity(qt21Family, "ZRD-QT21", 0x44, 4017);
    table.uvfVersion = &VSF::UVF_BINARY_VERSION::Version0_100_0;
    return table;
}

constexpr ModelTable qt21Table = makeQt21();
constexpr ModelTable kelvon1Table = makeKelvon1();

// The reserved area is 0x380000 bytes, or 3.5 MiB, so rounding matters. A reported 278 is
// corrected from the base: 280 - 3.5 is 276.5, giving 276. normalize does not consult the
// correction and stores 274 for the same report, from 278 - 3.5 = 274.5.
constexpr ModelTable qk27Table{
    .name = "ZRD-QK27",
    .memberCode = 4004,
    .tgLSI = 2,
    .tgWaveChipNumber = 0,
    .tgDataEndian = 0,
    .drumKit79Available = true,
    .needsPortamentoOnWhenMono = true,
    .needsTriggerBank = false,
    .functions = bits({2}),
    .voiceTypes = bitRange(0, 6),
    .fileSystemCharCode = 0,
    .extensions = qk27Extensions,
    .areaSizes = {0xA00000, 0xA00000, 0x380000, 0xD94800, 0, 0},
    .visibleAreas = bits({2, 3}),
    .userArea = UserAreaRule::Unit512,
    .normalize = NormalizeRule::TakeOffReservedWaveRom,
    // The keyboard reports 278 MiB for a 280 MiB wave memory.
    .capacityCorrection = {278, 280},
    .sharedFileNameRules = true,
    .compatibility = &emptySetRule,
    .icons = IconSet::Common,
};

// ZRD-QT32 and ZRD-QT52 answer alike.
constexpr ModelTable qt32Family{
    .tgLSI = 2,
    .tgWaveChipNumber = 0,
    .tgDataEndian = 1,
    .uvfVersion = &VSF::UVF_BINARY_VERSION::Version1_2_2,
    .drumKit79Available = true,
    .needsPortamentoOnWhenMono = true,
    .needsTriggerBank = true,
    .functions = bits({2, 4}),
    .voiceTypes = bitRange(0, 6) | bits({11}),
    .fileSystemCharCode = 1,
    .expansionVoicePath = "/Expansion/",
    .extensions = qt32Extensions,
    .areaSizes = {0x93E000, 0x93E000, 0x800000, 0x40000000, 0xFFFFFBFF, 0},
    .visibleAreas = bits({2, 3, 4}),
    .userArea = UserAreaRule::SizeUnchanged,
    .normalize = NormalizeRule::TakeOffReservedWaveRom,
    .sharedFileNameRules = true,
    .compatibility = &emptySetRule,
    .icons = IconSet::Common,
    .expandsEffectParameters = true,
};

// ZRD-QT32, ZRD-QT52 and ZRD-QT31 share member code 4013 and family bytes, so one identity reply
// matches all three and cannot decide between them.
constexpr ModelTable qt32Table = withIdentity(qt32Family, "ZRD-QT32", 0x44, 4013);
constexpr ModelTable qt52Table = withIdentity(qt32Family, "ZRD-QT52", 0x44, 4013);

// The reserved area is 0x3C00000 bytes, exactly 60 MiB. The correction's two sizes are equal, so
// its effect is just to take that area off: 1843 becomes 1783, while other sizes pass through
// correctCapacityWaveRomMiB unchanged.
constexpr ModelTable corvaneTable{
    .name = "Corvane",
    .memberCode = 3650,
    .tgLSI = 2,
    .tgWaveChipNumber = 1,
    .tgDataEndian = 1,
    .uvfVersion = &VSF::UVF_BINARY_VERSION::Version0_100_0,
    .drumKit79Available = true,
    .needsPortamentoOnWhenMono = true,
    .needsTriggerBank = true,
    .functions = bitRange(0, 4),
    .voiceTypes = bitRange(0, 7),
    .fileSystemCharCode = 1,
    .extensions = corvaneExtensions,
    .areaSizes = {0x1400000, 0x1400000, 0x3C00000, 0xF00000000, 0xFFFFFBFF, 0},
    .visibleAreas = bits({2, 4}),
    .userArea = UserAreaRule::SizeUnchanged,
    .normalize = NormalizeRule::TakeOffReservedWaveRom,
    .capacityCorrection = {1843, 1843},
    .sharedFileNameRules = true,
    .compatibility = &corvaneCompatibility,
    .presetWaveformProduct = "Corvane",
    .presetVoiceDataPath = "/voices/corvane",
    .waveformNumber = &corvaneWaveformNumber,
    .presets = &corvanePresets,
    .effectResolver = &corvane_getCategoryIxAndTypeIxFrom,
    .icons = IconSet::Common,
    .expandsEffectParameters = true,
};

// Drum kits of both element counts are accepted, while 128 is the count reported as supported. The
// voice types are 0 to 7 and 9, leaving 8 out, so the mask is 0x2FF. Without a capacityCorrection,
// correctCapacityWaveRomMiB returns its input, but normalize still takes off the reserved 60 MiB.
constexpr ModelTable corvane2Table{
    .name = "Corvane2",
    .memberCode = 4025,
    .tgLSI = 2,
    .tgWaveChipNumber = 1,
    .tgDataEndian = 1,
    .uvfVersion = &VSF::UVF_BINARY_VERSION::Version1_2_4,
    .drumKitElementCount = DrumKit128,
    .drumKit79Available = true,
    .drumKit128Available = true,
    .needsPortamentoOnWhenMono = false,
    .needsTriggerBank = true,
    .functions = bitRange(0, 4),
    .voiceTypes = bitRange(0, 7) | bits({9}),
    .fileSystemCharCode = 1,
    .expansionVoicePath = "/Expansion/",
    .extensions = corvane2Extensions,
    .areaSizes = {0x1400000, 0x1400000, 0x3C00000, 0xF00000000, 0xFFFFFBFF, 0},
    .visibleAreas = bits({4}),
    .userArea = UserAreaRule::SizeUnchanged,
    .normalize = NormalizeRule::TakeOffReservedWaveRom,
    .sharedFileNameRules = true,
    .compatibility = &corvane2Compatibility,
    .presetWaveformProduct = "Corvane2",
    .presetVoiceDataPath = "/voices/corvane2",
    .waveformNumber = &corvane2WaveformNumber,
    .presets = &corvane2Presets,
    .effectResolver = &corvane2_getCategoryIxAndTypeIxFrom,
    .moldRecipe = &corvane2MoldRecipe,
    .icons = IconSet::Common,
    .expandsEffectParameters = true,
};

// The two Maristel5 variants differ only in their identity member code.
constexpr ModelTable maristel5Family{
    .name = "MARISTEL5",
    .tgLSI = 0,
    .tgWaveChipNumber = 0,
    .tgDataEndian = 0,
    .drumKit79Available = true,
    .needsPortamentoOnWhenMono = true,
    .needsTriggerBank = false,
    .functions = bits({0, 1, 2}),
    .voiceTypes = bitRange(0, 7),
    .fileSystemCharCode = 0,
    .extensions = maristel5Extensions,
    .areaSizes = {0, 0, 0x1B00000, 0x1F400000, 0, 0},
    .visibleAreas = bits({5}),
    .userArea = UserAreaRule::SizeUnchanged,
    .normalize = NormalizeRule::KeepAndAnswerFalse,
    .sharedFileNameRules = true,
    .compatibility = &singleProductRule,
    .presetWaveformProduct = "Maristel5",
    .presetVoiceDataPath = "/voices/maristel5",
    .waveformNumber = &maristel5_getPresetWaveformNumber,
    .presets = &maristel5Presets,
    .findPresetElement = &PresetElementSearch::detail::findPresetElement_Maristel5,
    .effectResolver = &maristel5_getCategoryIxAndTypeIxFrom,
    .icons = IconSet::Maristel5,
};

// Both variants carry the same model name, so the name alone cannot separate them; the member
// codes 3339 and 3512 do.
constexpr ModelTable maristel5_61Table = withIdentity(maristel5Family, "MARISTEL5", 0x44, 3339);
constexpr ModelTable maristel5_76Table = withIdentity(maristel5Family, "MARISTEL5", 0x44, 3512);

// Models of which only the name, the identity, the icons and (ZRD-QK16) the effect table are
// known: every other answer is the fallback's, except the file-name rules that all models share.
constexpr ModelTable identityOnly(std::string_view name, std::uint16_t memberCode, IconSet icons = IconSet::Common)
{
    return ModelTable{.name = name, .memberCode = memberCode, .sharedFileNameRules = true, .icons = icons};
}

constexpr ModelTable qw30Table = identityOnly("ZRD-QW30", 3485);
// Shares member code 4012 with ZRD-QT51, so the identity of either keyboard matches both
// descriptions.
constexpr ModelTable qw50Table = identityOnly("ZRD-QW50", 4012);
constexpr ModelTable qk26Table = identityOnly("ZRD-QK26", 3552);
constexpr ModelTable qk46Table = identityOnly("ZRD-QK46", 3551, IconSet::CommonFull);
constexpr ModelTable qk47Table = identityOnly("ZRD-QK47", 4002);
constexpr ModelTable qt31Table = identityOnly("ZRD-QT31", 4013);
constexpr ModelTable qt51Table = identityOnly("ZRD-QT51", 4012);

// Both effect functions come from the model's own effect table. The other identity-only rows leave
// the effect type as it is and send no variation events.
constexpr ModelTable makeQk16()
{
    ModelTable table = identityOnly("ZRD-QK16", 3340);
    table.normalizeDSP = &ZRD_QK16::normalizeDSP;
    table.variationFast = &ZRD_QK16::dspVariationFast;
    return table;
}
constexpr ModelTable qk16Table = makeQk16();

// Has no identity, which keeps the fallback from being picked by an identity reply. Its icon
// tables are empty and it has no file-name rules.
constexpr ModelTable noneTable{.name = "", .hasIdentity = false};

// A static object is needed because iconTable returns a reference; a temporary would be gone
// before the caller could read it.
const IconTable& emptyIconTable()
{
    static const IconTable iconTableEmpty;
    return iconTableEmpty;
}

const IconOrder& emptyIconOrder()
{
    static const IconOrder iconOrderEmpty;
    return iconOrderEmpty;
}

// A model description answered from its table row.
class TabledSpec final : public SPEC {
public:
    // Keeps a reference to the row, so the row must outlive the object; the constexpr rows above
    // have static storage. The identity bytes are composed once here, so that matching is a plain
    // comparison later.
    explicit TabledSpec(const ModelTable& table)
        : SPEC(std::string(table.name)),
          table_(table),
          identity_(table.hasIdentity ? identityReply(table.familyLow, table.familyHigh, table.memberCode) : IdentityBytes())
    {
    }

    DrumKitElementCount getSupportedDrumKitElementCount() const override { return table_.drumKitElementCount; }
    bool needsPortamentoOnWhenMono() const override { return table_.needsPortamentoOnWhenMono; }

    bool available(DrumKitElementCount count) const override
    {
        return (count == DrumKit79 && table_.drumKit79Available) || (count == DrumKit128 && table_.drumKit128Available);
    }

    bool available(Function function) const override { return hasBit(table_.functions, function); }
    // A linear search with exact comparison: "sty" can be found, "STY" and ".sty" cannot. Callers
    // have to bring the extension into lower case first.
    bool available(const std::string& extension) const override { return contains(extensions_, extension); }
    bool available(VSF::UVF_VOICE_TYPE voiceType) const override { return hasBit(table_.voiceTypes, voiceType); }

    int tgLSI() const override { return table_.tgLSI; }
    int tgWaveChipNumber() const override { return table_.tgWaveChipNumber; }
    int tgDataEndian() const override { return table_.tgDataEndian; }

    std::uint64_t size(Capacity area) const override
    {
        // An area outside the six answers 0 rather than reading past the array, since a cast can
        // put any int into a Capacity.
        return area >= 0 && area < static_cast<int>(table_.areaSizes.size()) ? table_.areaSizes[area] : 0;
    }

    // The upper limit keeps mask bits above area 5 from counting as areas; hasBit turns away
    // negative values.
    bool visible(Capacity area) const override { return area <= Capacity5 && hasBit(table_.visibleAreas, area); }

    std::uint64_t userAreaSize(const std::string& extension, std::uint64_t size) const override
    {
        switch (table_.userArea) {
        case UserAreaRule::Unit512:
            // The extension goes along to the shared helper; the other two rules ignore it.
            return getSizeInUserArea(extension, size, userAreaUnit);
        case UserAreaRule::SizeUnchanged:
            return size;
        case UserAreaRule::Zero:
            break;
        }
        return 0;
    }

    const VSF::UVF_BINARY_VERSION& uvfVersion() const override { return table_.uvfVersion(); }

    bool modelCodeMatches(const IdentityBytes& identity) const override
    {
        // The flag is tested first because a model without an identity holds an empty list, which
        // would otherwise equal an empty reply. The comparison covers length as well as content,
        // so a reply with extra bytes does not match.
        return table_.hasIdentity && identity == identity_;
    }

    bool normalize(Network::InstrumentInformationBuffer& buffer) const override
    {
        switch (table_.normalize) {
        case NormalizeRule::KeepAndAnswerTrue:
            return true;
        case NormalizeRule::KeepAndAnswerFalse:
            return false;
        case NormalizeRule::TakeOffReservedWaveRom:
            // Overwrites the buffer's size with the reduced one, so it must run once per report:
            // on Corvane a second run would turn 1783 into 1723. The result is never larger than
            // the 32-bit input, so the narrowing cast loses nothing.
            buffer.setVoiceWaveRomSize(static_cast<std::uint32_t>(withoutReservedWaveRom(buffer.getVoiceWaveRomSize())));
            return true;
        }
        return false;
    }

    // Expects the size as reported, before normalize has changed it. Once ZRD-QK27's 278 has been
    // stored as 274, it no longer equals the expected value and comes back uncorrected.
    std::uint64_t correctCapacityWaveRomMiB(std::uint64_t reportedMiB) const override
    {
        const CapacityCorrection& correction = table_.capacityCorrection;
        if (correction.baseMiB == 0 || reportedMiB != correction.reportedMiB) {
            return reportedMiB;
        }
        return withoutReservedWaveRom(correction.baseMiB);
    }

    const Node& getPresetNormalTreeRoot() const override
    {
        // Models without preset lists share one fallback node for both trees, so callers get a
        // valid reference in either case.
        return table_.presets != nullptr ? *table_.presets->normalRoot() : DirEntry::__;
    }

    const Node& getPresetDrumTreeRoot() const override
    {
        return table_.presets != nullptr ? *table_.presets->drumRoot() : DirEntry::__;
    }

    const VoiceInfo* getPresetVoiceInfo(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program) const override
    {
        // Null for models without preset lists, so callers must test the pointer before using it.
        return table_.presets != nullptr ? table_.presets->voiceInfo(bankMsb, bankLsb, program) : nullptr;
    }

    PresetElementSearch::PresetElement findPresetElement(const PresetElementSearch::ElementStatus& status) const override
    {
        return table_.findPresetElement != nullptr ? table_.findPresetElement(status) : PresetElementSearch::PresetElement{};
    }

    std::string getPresetWaveformProduct() const override { return std::string(table_.presetWaveformProduct); }

    PresetOscillator getPresetWaveformNumber(const std::string& product, int waveformNumber) const override
    {
        return table_.waveformNumber != nullptr ? table_.waveformNumber(product, waveformNumber) : emptyPresetOscillator;
    }

    std::string getPresetVoiceDataUVFFilePath() const override { return std::string(table_.presetVoiceDataPath); }

    EffectType normalizeDSPType(const EffectType& type) const override
    {
        return table_.normalizeDSP != nullptr ? table_.normalizeDSP(type) : type;
    }

    SmfEventList getVariationFastSMF(const EffectType& type) const override
    {
        return table_.variationFast != nullptr ? table_.variationFast(type) : emptyIntVec;
    }
    SmfEventList getEffectParameterSMF(const VSF::UVF_EFFECT_SET& effectSet,
                                       const VSF::UVF_INSERTION_EFFECT& insertionEffect) const override
    {
        return table_.expandsEffectParameters ? expandEffectParameterSMF(effectSet, insertionEffect) : emptyIntVec;
    }

    int getVoiceCompatibility(const ProductNames& products) const override
    {
        return table_.compatibility != nullptr ? table_.compatibility(table_, products) : 0;
    }

    bool needsTriggerBank() const override { return table_.needsTriggerBank; }

    EffectTypeResolver getEffectCategoryTypeResolver() const override
    {
        // Without a resolver the returned std::function is empty, and calling it would throw
        // std::bad_function_call; callers have to test it first.
        return table_.effectResolver != nullptr ? EffectTypeResolver(table_.effectResolver) : EffectTypeResolver();
    }

    const IconTable& iconTable() const override
    {
        // The full-order variant shares the common bitmaps here and is set apart in iconOrder. The
        // two switches belong together: a new icon set needs a case in both, or one of them falls
        // through to its empty answer.
        switch (table_.icons) {
        case IconSet::Common:
        case IconSet::CommonFull:
            return Icons::commonTable();
        case IconSet::Maristel5:
            return Icons::maristel5Table();
        case IconSet::None:
            break;
        }
        return emptyIconTable();
    }

    const IconOrder& iconOrder() const override
    {
        switch (table_.icons) {
        case IconSet::Common:
            return Icons::commonOrder();
        case IconSet::CommonFull:
            return Icons::commonFullOrder();
        case IconSet::Maristel5:
            return Icons::maristel5Order();
        case IconSet::None:
            break;
        }
        return emptyIconOrder();
    }

    int validPackName(const std::vector<char>& name) const override
    {
        // Answers 2, no rule, without looking at the name when the row does not use the shared
        // rules.
        return table_.sharedFileNameRules ? ekbSpec1_validPackName(name) : 2;
    }

    int validFileName(const std::vector<char>& name, const std::vector<char>& extension) const override
    {
        return table_.sharedFileNameRules ? ekbSpec1_validFileName(name, extension) : 2;
    }

    int getFileSystemCharCode() const override { return table_.fileSystemCharCode; }

    const MoldRecipe& moldRecipe() const override
    {
        // The qualified call reaches the base class version directly; an unqualified one would
        // dispatch back to this override and recurse without end.
        return table_.moldRecipe != nullptr ? table_.moldRecipe() : SPEC::moldRecipe();
    }

    std::string getExpantionVoicePath() const override { return std::string(table_.expansionVoicePath); }

private:
    // The usable wave memory in MiB: the given size less the reserved area, rounded down. In
    // 64 bits, and 0 when the reserved area is larger than the whole memory.
    std::uint64_t withoutReservedWaveRom(std::uint64_t sizeMiB) const
    {
        const std::uint64_t bytes = sizeMiB * bytesPerMiB;
        const std::uint64_t reserved = size(CapacityReservedWaveRom);
        // The comparison guards the unsigned subtraction, which would wrap to a huge number if the
        // reserved area were the larger. A memory of exactly the reserved size also gives 0. The
        // division drops a partial MiB, so 276.5 becomes 276.
        return bytes > reserved ? (bytes - reserved) / bytesPerMiB : 0;
    }

    // Must stay the first member: members are initialized in declaration order, and extensions_
    // reads the row through this reference.
    const ModelTable& table_;
    const IdentityBytes identity_;
    // Copied out of the row's view because the contains helper takes a vector. Nothing changes it
    // after construction.
    const std::vector<std::string> extensions_{table_.extensions.begin(), table_.extensions.end()};
};

} // namespace

// Defines the spec function that the header declares in the model's namespace; a namespace not
// declared there fails to compile. The local static is built on the first call, thread-safely, and
// later calls return the same object, so a description's address can be relied on to stay the
// same.
#define CRATELOOM_MODEL_SPEC(Namespace, table)                                                                         \
    const SPEC& Namespace::spec()                                                                                      \
    {                                                                                                                  \
        static const TabledSpec model(table);                                                                          \
        return model;                                                                                                  \
    }

// Each line ties a namespace to its row. A new model needs its row above, a declaration in the
// header and a line here; pairing a namespace with another model's row would compile and answer
// with the wrong constants.
CRATELOOM_MODEL_SPEC(NONE, noneTable)
CRATELOOM_MODEL_SPEC(ZRD_QT21, qt21Table)
CRATELOOM_MODEL_SPEC(Kelvon_1, kelvon1Table)
CRATELOOM_MODEL_SPEC(Corvane, corvaneTable)
CRATELOOM_MODEL_SPEC(Corvane2, corvane2Table)
CRATELOOM_MODEL_SPEC(ZRD_QT32, qt32Table)
CRATELOOM_MODEL_SPEC(ZRD_QT52, qt52Table)
CRATELOOM_MODEL_SPEC(ZRD_QK27, qk27Table)
CRATELOOM_MODEL_SPEC(MARISTEL5_61, maristel5_61Table)
CRATELOOM_MODEL_SPEC(MARISTEL5_76, maristel5_76Table)
CRATELOOM_MODEL_SPEC(ZRD_QW30, qw30Table)
CRATELOOM_MODEL_SPEC(ZRD_QW50, qw50Table)
CRATELOOM_MODEL_SPEC(ZRD_QK16, qk16Table)
CRATELOOM_MODEL_SPEC(ZRD_QK26, qk26Table)
CRATELOOM_MODEL_SPEC(ZRD_QK46, qk46Table)
CRATELOOM_MODEL_SPEC(ZRD_QK47, qk47Table)
CRATELOOM_MODEL_SPEC(ZRD_QT31, qt31Table)
CRATELOOM_MODEL_SPEC(ZRD_QT51, qt51Table)

#undef CRATELOOM_MODEL_SPEC

} // namespace Instrument::ModelSpec
