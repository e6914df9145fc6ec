// The answers of every keyboard model, one table row per model, and the rules that differ
// between models.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "crateloom/instrument/model_spec.h"
#include "crateloom/instrument/registry.h"

namespace {

using namespace Instrument::ModelSpec;
using VSF::UVF_BINARY_VERSION;

struct ModelConstants {
    const char* label;
    const SPEC& (*spec)();
    std::string modelName;
    IdentityBytes identity;
    int tgLSI;
    int tgWaveChipNumber;
    int tgDataEndian;
    UVF_BINARY_VERSION version;
    DrumKitElementCount drumKitCount;
    std::set<int> drumKits;
    bool portamentoOnWhenMono;
    bool triggerBank;
    std::set<int> functions;
    std::set<int> voiceTypes;
    int fileSystemCharCode;
    std::string expansionVoicePath;
    std::size_t extensionCount;
    std::array<std::uint64_t, 6> areaSizes;
    std::set<int> visibleAreas;
    std::string presetWaveformProduct;
    std::string presetVoiceDataPath;
    bool hasResolver;
    int packNameRuleFor60Bytes; // 1 with the shared rules, 2 without a rule
};

std::set<int> range(int first, int last)
{
    std::set<int> result;
    for (int n = first; n <= last; ++n) {
        result.insert(n);
    }
    return result;
}

std::set<int> with(std::set<int> numbers, std::initializer_list<int> more)
{
    numbers.insert(more);
    return numbers;
}

const std::array<std::uint64_t, 6> qt21Areas = {2097152, 2097152, 6291456, 20742144, 0, 0};
const std::array<std::uint64_t, 6> qk27Areas = {10485760, 10485760, 3670016, 14239744, 0, 0};
const std::array<std::uint64_t, 6> qt32Areas = {9691136, 9691136, 8388608, 1073741824, 4294966271, 0};
const std::array<std::uint64_t, 6> corvaneAreas = {20971520, 20971520, 62914560, 64424509440, 4294966271, 0};
const std::array<std::uint64_t, 6> maristel5Areas = {0, 0, 28311552, 524288000, 0, 0};
const std::array<std::uint64_t, 6> noAreas = {0, 0, 0, 0, 0, 0};

ModelConstants identityOnlyModel(const char* label, const SPEC& (*spec)(), const char* name, std::uint8_t low7,
                                 std::uint8_t high7)
{
    return {label, spec, name, {0x00, 0x44, low7, high7}, 4, -1, 0, {0, 50, 0}, DrumKit79, {}, false, false, {}, {},
            1, "/VOICE/Expansion/", 0, noAreas, {}, "", "", false, 1};
}

const ModelConstants allModels[] = {
    {"ZRD_QT21", &ZRD_QT21::spec, "ZRD-QT21", {0x00, 0x44, 0x31, 0x1F}, 3, 0, 1, {0, 100, 0}, DrumKit79, {79}, true,
     true, {2, 4}, range(0, 6), 1, "/VOICE/Expansion/", 28, qt21Areas, {0, 2, 3}, "", "", false, 1},
    {"Kelvon_1", &Kelvon_1::spec, "Kelvon-1", {0x00, 0x42, 0x20, 0x1F}, 3, 0, 1, {1, 2, 0}, DrumKit79, {79}, true,
     true, {2, 4}, range(0, 6), 1, "/VOICE/Expansion/", 28, qt21Areas, {0, 2, 3}, "", "", false, 1},
    {"ZRD_QK27", &ZRD_QK27::spec, "ZRD-QK27", {0x00, 0x44, 0x24, 0x1F}, 2, 0, 0, {0, 50, 0}, DrumKit79, {79}, true,
     false, {2}, range(0, 6), 0, "/VOICE/Expansion/", 28, qk27Areas, {2, 3}, "", "", false, 1},
    {"ZRD_QT32", &ZRD_QT32::spec, "ZRD-QT32", {0x00, 0x44, 0x2D, 0x1F}, 2, 0, 1, {1, 2, 2}, DrumKit79, {79}, true,
     true, {2, 4}, with(range(0, 6), {11}), 1, "/Expansion/", 32, qt32Areas, {2, 3, 4}, "", "", false, 1},
    {"ZRD_QT52", &ZRD_QT52::spec, "ZRD-QT52", {0x00, 0x44, 0x2D, 0x1F}, 2, 0, 1, {1, 2, 2}, DrumKit79, {79}, true,
     true, {2, 4}, with(range(0, 6), {11}), 1, "/Expansion/", 32, qt32Areas, {2, 3, 4}, "", "", false, 1},
    {"Corvane", &Corvane::spec, "Corvane", {0x00, 0x44, 0x42, 0x1C}, 2, 1, 1, {0, 100, 0}, DrumKit79, {79}, true, true,
     range(0, 4), range(0, 7), 1, "/VOICE/Expansion/", 39, corvaneAreas, {2, 4}, "Corvane", "/voices/corvane", true, 1},
    {"Corvane2", &Corvane2::spec, "Corvane2", {0x00, 0x44, 0x39, 0x1F}, 2, 1, 1, {1, 2, 4}, DrumKit128, {79, 128}, false,
     true, range(0, 4), with(range(0, 7), {9}), 1, "/Expansion/", 42, corvaneAreas, {4}, "Corvane2", "/voices/corvane2",
     true, 1},
    {"MARISTEL5_61", &MARISTEL5_61::spec, "MARISTEL5", {0x00, 0x44, 0x0B, 0x1A}, 0, 0, 0, {0, 50, 0}, DrumKit79, {79},
     true, false, {0, 1, 2}, range(0, 7), 0, "/VOICE/Expansion/", 34, maristel5Areas, {5}, "Maristel5",
     "/voices/maristel5", true, 1},
    {"MARISTEL5_76", &MARISTEL5_76::spec, "MARISTEL5", {0x00, 0x44, 0x38, 0x1B}, 0, 0, 0, {0, 50, 0}, DrumKit79, {79},
     true, false, {0, 1, 2}, range(0, 7), 0, "/VOICE/Expansion/", 34, maristel5Areas, {5}, "Maristel5",
     "/voices/maristel5", true, 1},
    // Models of which only the name, identity, icons and effect table are known answer as the
    // fallback does otherwise.
    identityOnlyModel("ZRD_QW30", &ZRD_QW30::spec, "ZRD-QW30", 3485 & 0x7F, 3485 >> 7),
    identityOnlyModel("ZRD_QW50", &ZRD_QW50::spec, "ZRD-QW50", 4012 & 0x7F, 4012 >> 7),
    identityOnlyModel("ZRD_QK16", &ZRD_QK16::spec, "ZRD-QK16", 3340 & 0x7F, 3340 >> 7),
    identityOnlyModel("ZRD_QK26", &ZRD_QK26::spec, "ZRD-QK26", 3552 & 0x7F, 3552 >> 7),
    identityOnlyModel("ZRD_QK46", &ZRD_QK46::spec, "ZRD-QK46", 3551 & 0x7F, 3551 >> 7),
    identityOnlyModel("ZRD_QK47", &ZRD_QK47::spec, "ZRD-QK47", 4002 & 0x7F, 4002 >> 7),
    identityOnlyModel("ZRD_QT31", &ZRD_QT31::spec, "ZRD-QT31", 4013 & 0x7F, 4013 >> 7),
    identityOnlyModel("ZRD_QT51", &ZRD_QT51::spec, "ZRD-QT51", 4012 & 0x7F, 4012 >> 7),
    {"NONE", &NONE::spec, "", {}, 4, -1, 0, {0, 50, 0}, DrumKit79, {}, false, false, {}, {}, 1, "/VOICE/Expansion/", 0,
     noAreas, {}, "", "", false, 2},
};

class ModelConstantsTest : public ::testing::TestWithParam<ModelConstants> {};

TEST_P(ModelConstantsTest, AnswersItsConstants)
{
    const ModelConstants& expected = GetParam();
    const SPEC& spec = expected.spec();

    EXPECT_EQ(spec.modelName(), expected.modelName);
    EXPECT_EQ(spec.tgLSI(), expected.tgLSI);
    EXPECT_EQ(spec.tgWaveChipNumber(), expected.tgWaveChipNumber);
    EXPECT_EQ(spec.tgDataEndian(), expected.tgDataEndian);
    EXPECT_EQ(spec.uvfVersion(), expected.version);
    EXPECT_EQ(&spec.uvfVersion(), &spec.uvfVersion()) << "the same object on every call";
    EXPECT_EQ(spec.getSupportedDrumKitElementCount(), expected.drumKitCount);
    EXPECT_EQ(spec.available(DrumKit79), expected.drumKits.count(79) == 1);
    EXPECT_EQ(spec.available(DrumKit128), expected.drumKits.count(128) == 1);
    EXPECT_EQ(spec.needsPortamentoOnWhenMono(), expected.portamentoOnWhenMono);
    EXPECT_EQ(spec.needsTriggerBank(), expected.triggerBank);
    EXPECT_EQ(spec.getFileSystemCharCode(), expected.fileSystemCharCode);
    EXPECT_EQ(spec.getExpantionVoicePath(), expected.expansionVoicePath);
    EXPECT_EQ(spec.getPresetWaveformProduct(), expected.presetWaveformProduct);
    EXPECT_EQ(spec.getPresetVoiceDataUVFFilePath(), expected.presetVoiceDataPath);
    EXPECT_EQ(static_cast<bool>(spec.getEffectCategoryTypeResolver()), expected.hasResolver);
    EXPECT_EQ(spec.validPackName(std::vector<char>(60, 'a')), expected.packNameRuleFor60Bytes);

    for (int function = -1; function <= 6; ++function) {
        EXPECT_EQ(spec.available(static_cast<Function>(function)), expected.functions.count(function) == 1)
            << "function " << function;
    }
    for (int type = -1; type <= 13; ++type) {
        EXPECT_EQ(spec.available(static_cast<VSF::UVF_VOICE_TYPE>(type)), expected.voiceTypes.count(type) == 1)
            << "voice type " << type;
    }
    for (int area = 0; area <= 7; ++area) {
        const std::uint64_t size = area < 6 ? expected.areaSizes[area] : 0;
        EXPECT_EQ(spec.size(static_cast<Capacity>(area)), size) << "area " << area;
        EXPECT_EQ(spec.visible(static_cast<Capacity>(area)), expected.visibleAreas.count(area) == 1) << "area " << area;
    }

    std::size_t extensions = 0;
    for (const char* extension : {"sty", "st2", "sst", "pcs", "pst", "prs", "bcs", "fps", "scp", "aus", "sas", "env",
                                  "mid", "wav", "mp3", "pad", "pd2", "rgt", "mfd", "tsv", "txt", "vce", "drm", "sfx",
                                  "kbq", "xqr", "xq2", "cqv", "sqv", "lqv", "ldr", "lsf", "org", "pof", "nlv", "gsn",
                                  "gsd", "vqm", "kqd", "kqs", "vfm", "atd", "ats", "spv", "clb", "cld"}) {
        extensions += spec.available(std::string(extension)) ? 1 : 0;
    }
    EXPECT_EQ(extensions, expected.extensionCount);
    EXPECT_FALSE(spec.available(std::string("STY"))) << "the model's own test is exact";

    EXPECT_TRUE(spec.modelCodeMatches(expected.identity) || expected.identity.empty());
    EXPECT_FALSE(spec.modelCodeMatches({}));
    if (!expected.identity.empty()) {
        IdentityBytes longer = expected.identity;
        longer.push_back(0);
        EXPECT_FALSE(spec.modelCodeMatches(longer));
    }
}

TEST_P(ModelConstantsTest, SpecIsOneObject)
{
    EXPECT_EQ(&GetParam().spec(), &GetParam().spec());
}

INSTANTIATE_TEST_SUITE_P(AllModels, ModelConstantsTest, ::testing::ValuesIn(allModels),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ModelExtensions, DifferencesBetweenModels)
{
    EXPECT_TRUE(ZRD_QK27::spec().available(std::string("mfd")));
    EXPECT_FALSE(ZRD_QK27::spec().available(std::string("scp")));
    EXPECT_FALSE(ZRD_QK27::spec().available(std::string("tsv")));
    for (const char* onlyCorvane2 : {"vfm", "atd", "ats"}) {
        for (const SPEC* spec : registeredSpecs()) {
            EXPECT_EQ(spec->available(std::string(onlyCorvane2)), spec == &Corvane2::spec()) << spec->modelName();
        }
    }
    for (const SPEC* spec : registeredSpecs()) {
        const bool qt32or52 = spec == &ZRD_QT32::spec() || spec == &ZRD_QT52::spec();
        EXPECT_EQ(spec->available(std::string("spv")), qt32or52) << spec->modelName();
        EXPECT_FALSE(spec->available(std::string("pd2"))) << spec->modelName();
        EXPECT_FALSE(spec->available(std::string("vqm"))) << spec->modelName();
    }
}

TEST(ModelVoiceTypes, NamedExamples)
{
    EXPECT_TRUE(ZRD_QT32::spec().available(VSF::VOICE_TYPE_HA));
    EXPECT_FALSE(ZRD_QT52::spec().available(VSF::VOICE_TYPE_TQRM));
    EXPECT_TRUE(Corvane2::spec().available(VSF::VOICE_TYPE_FM));
    EXPECT_FALSE(Corvane2::spec().available(VSF::VOICE_TYPE_RZ_ABSOLUTE_VOICE));
}

struct ModelUserAreaCase {
    const SPEC& (*spec)();
    const char* extension;
    std::uint64_t size;
    std::uint64_t expected;
};

class UserAreaSizeTest : public ::testing::TestWithParam<ModelUserAreaCase> {};

TEST_P(UserAreaSizeTest, CountsBytesInTheUserArea)
{
    const ModelUserAreaCase& c = GetParam();
    EXPECT_EQ(c.spec().userAreaSize(c.extension, c.size), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Models, UserAreaSizeTest,
    ::testing::Values(ModelUserAreaCase{&ZRD_QT21::spec, "sty", 1000, 3584}, ModelUserAreaCase{&ZRD_QT21::spec, "MID", 1000, 1536},
                      ModelUserAreaCase{&ZRD_QT21::spec, "mid", 0, 512}, ModelUserAreaCase{&ZRD_QT21::spec, "STY", 1000, 3584},
                      ModelUserAreaCase{&ZRD_QT21::spec, "mid", 512, 1024}, ModelUserAreaCase{&Kelvon_1::spec, "fps", 1, 3072},
                      ModelUserAreaCase{&ZRD_QK27::spec, "pad", 513, 1536}, ModelUserAreaCase{&Corvane::spec, "sty", 1000, 1000},
                      ModelUserAreaCase{&ZRD_QT32::spec, "mid", 7, 7}, ModelUserAreaCase{&MARISTEL5_61::spec, "sty", 5, 5},
                      ModelUserAreaCase{&NONE::spec, "sty", 1000, 0}, ModelUserAreaCase{&ZRD_QW30::spec, "mid", 1000, 0}));

struct WaveMemoryCase {
    const SPEC& (*spec)();
    std::uint32_t reportedMiB;
    bool answer;
    std::uint32_t storedMiB;
};

class NormalizeTest : public ::testing::TestWithParam<WaveMemoryCase> {};

TEST_P(NormalizeTest, CorrectsTheReportedWaveMemory)
{
    const WaveMemoryCase& c = GetParam();
    Network::InstrumentInformationBuffer buffer;
    buffer.setVoiceWaveRomSize(c.reportedMiB);
    EXPECT_EQ(c.spec().normalize(buffer), c.answer);
    EXPECT_EQ(buffer.getVoiceWaveRomSize(), c.storedMiB);
}

INSTANTIATE_TEST_SUITE_P(
    Models, NormalizeTest,
    ::testing::Values(WaveMemoryCase{&Corvane::spec, 1843, true, 1783}, WaveMemoryCase{&Corvane2::spec, 1843, true, 1783},
                      WaveMemoryCase{&ZRD_QK27::spec, 278, true, 274}, WaveMemoryCase{&ZRD_QT32::spec, 512, true, 504},
                      WaveMemoryCase{&ZRD_QT52::spec, 512, true, 504}, WaveMemoryCase{&ZRD_QT21::spec, 300, true, 300},
                      WaveMemoryCase{&Kelvon_1::spec, 300, true, 300}, WaveMemoryCase{&MARISTEL5_61::spec, 300, false, 300},
                      WaveMemoryCase{&NONE::spec, 300, false, 300},
                      // Sizes of 4 GiB and more are computed in 64 bits, without wrapping.
                      WaveMemoryCase{&Corvane::spec, 8192, true, 8132},
                      WaveMemoryCase{&Corvane::spec, 0xFFFFFFFF, true, 0xFFFFFFFF - 60},
                      // A memory smaller than the reserved area leaves nothing, rather than wrapping.
                      WaveMemoryCase{&Corvane::spec, 50, true, 0}, WaveMemoryCase{&ZRD_QK27::spec, 3, true, 0},
                      WaveMemoryCase{&ZRD_QT32::spec, 8, true, 0}, WaveMemoryCase{&ZRD_QK27::spec, 0, true, 0}));

TEST(CorrectCapacityWaveRom, OnlyTheKnownMisreportsAreCorrected)
{
    EXPECT_EQ(Corvane::spec().correctCapacityWaveRomMiB(1843), 1783u);
    EXPECT_EQ(Corvane::spec().correctCapacityWaveRomMiB(1844), 1844u);
    EXPECT_EQ(ZRD_QK27::spec().correctCapacityWaveRomMiB(278), 276u);
    EXPECT_EQ(ZRD_QK27::spec().correctCapacityWaveRomMiB(279), 279u);
    EXPECT_EQ(Corvane2::spec().correctCapacityWaveRomMiB(1843), 1843u);
    EXPECT_EQ(ZRD_QT21::spec().correctCapacityWaveRomMiB(278), 278u);
    EXPECT_EQ(NONE::spec().correctCapacityWaveRomMiB(123456789012ull), 123456789012ull);
}

struct CompatibilityCase {
    const SPEC& (*spec)();
    ProductNames products;
    int expected;
};

class VoiceCompatibilityTest : public ::testing::TestWithParam<CompatibilityCase> {};

TEST_P(VoiceCompatibilityTest, RatesTheVoiceProducts)
{
    EXPECT_EQ(GetParam().spec().getVoiceCompatibility(GetParam().products), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Models, VoiceCompatibilityTest,
    ::testing::Values(CompatibilityCase{&Corvane::spec, {}, 2}, CompatibilityCase{&Corvane::spec, {"Corvane"}, 2},
                      CompatibilityCase{&Corvane::spec, {"Maristel5"}, 1},
                      CompatibilityCase{&Corvane::spec, {"Corvane", "Maristel5"}, 1},
                      CompatibilityCase{&Corvane::spec, {"corvane"}, 0},
                      CompatibilityCase{&Corvane::spec, {"Corvane", "Kelvon-1"}, 0},
                      CompatibilityCase{&Corvane::spec, {"Corvane", "Maristel5", "Corvane2"}, 0},
                      CompatibilityCase{&Corvane2::spec, {}, 2}, CompatibilityCase{&Corvane2::spec, {"Corvane2"}, 2},
                      CompatibilityCase{&Corvane2::spec, {"Corvane2", "Corvane"}, 1},
                      CompatibilityCase{&Corvane2::spec, {"Maristel5"}, 1},
                      CompatibilityCase{&Corvane2::spec, {"Corvane2", "Corvane", "Maristel5"}, 1},
                      CompatibilityCase{&Corvane2::spec, {"Corvane2", "Kelvon-1"}, 0},
                      CompatibilityCase{&MARISTEL5_61::spec, {"Maristel5"}, 2},
                      CompatibilityCase{&MARISTEL5_76::spec, {}, 2},
                      CompatibilityCase{&MARISTEL5_61::spec, {"Maristel5", "Corvane"}, 0},
                      CompatibilityCase{&MARISTEL5_61::spec, {"maristel5"}, 0},
                      CompatibilityCase{&ZRD_QT21::spec, {}, 2}, CompatibilityCase{&ZRD_QT21::spec, {"ZRD-QT21"}, 0},
                      CompatibilityCase{&NONE::spec, {}, 0}));

struct WaveformNumberCase {
    const SPEC& (*spec)();
    std::string product;
    int number;
    PresetOscillator expected;
};

class PresetWaveformNumberTest : public ::testing::TestWithParam<WaveformNumberCase> {};

TEST_P(PresetWaveformNumberTest, MapsOntoTheModelsWaveforms)
{
    const WaveformNumberCase& c = GetParam();
    EXPECT_EQ(c.spec().getPresetWaveformNumber(c.product, c.number), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Models, PresetWaveformNumberTest,
    ::testing::Values(WaveformNumberCase{&Corvane::spec, "maristel5", 0, {"Corvane", 5052}},
                      WaveformNumberCase{&Corvane::spec, "Maristel5", 5, {"Corvane", 3917}},
                      WaveformNumberCase{&Corvane::spec, "Maristel5", 1355, {"Corvane", -1}},
                      WaveformNumberCase{&Corvane::spec, "CORVANE", 12, {"CORVANE", 12}},
                      WaveformNumberCase{&Corvane::spec, "Corvane2", 12, {"", -1}},
                      WaveformNumberCase{&Corvane::spec, "Corvane ", 12, {"", -1}},
                      WaveformNumberCase{&Corvane2::spec, "Corvane", 5071, {"Corvane2", 5}},
                      WaveformNumberCase{&Corvane2::spec, "Corvane", 7607, {"Corvane2", 8940}},
                      WaveformNumberCase{&Corvane2::spec, "Corvane", 7873, {"Corvane2", -1}},
                      WaveformNumberCase{&Corvane2::spec, "MARISTEL5", 0, {"Corvane2", 635}},
                      WaveformNumberCase{&Corvane2::spec, "corvane2", 77, {"corvane2", 77}},
                      WaveformNumberCase{&Corvane2::spec, "Kelvon-1", 77, {"", -1}},
                      WaveformNumberCase{&MARISTEL5_76::spec, "maristel5", 9, {"maristel5", 9}},
                      WaveformNumberCase{&MARISTEL5_61::spec, "Corvane", 9, {"", -1}},
                      WaveformNumberCase{&ZRD_QT21::spec, "ZRD-QT21", 1, {"", -1}},
                      WaveformNumberCase{&NONE::spec, "Corvane", 1, {"", -1}}));

TEST(MoldRecipe, KelvonAndCorvane2HaveTheirOwn)
{
    const MoldRecipe kelvon{true, true, false, false, {{"rgt", {4017}}}};
    EXPECT_EQ(Kelvon_1::spec().moldRecipe(), kelvon);
    EXPECT_EQ(&Kelvon_1::spec().moldRecipe(), &Kelvon_1::spec().moldRecipe());
    EXPECT_EQ(Corvane2::spec().moldRecipe(), (MoldRecipe{false, false, true, true, {}}));
    for (const SPEC* spec : {&ZRD_QT21::spec(), &Corvane::spec(), &ZRD_QK27::spec(), &MARISTEL5_61::spec(),
                             &ZRD_QK16::spec(), &NONE::spec()}) {
        EXPECT_EQ(&spec->moldRecipe(), &SPEC::emptyMoldRecipe) << spec->modelName();
    }
}

TEST(EffectResolver, MapsEveryTypeToTheFirstCategory)
{
    for (const SPEC* spec : {&Corvane::spec(), &Corvane2::spec(), &MARISTEL5_61::spec()}) {
        const EffectTypeResolver resolver = spec->getEffectCategoryTypeResolver();
        ASSERT_TRUE(resolver) << spec->modelName();
        EXPECT_EQ(resolver({64, 0}), (std::pair<int, int>{0, 0}));
        EXPECT_EQ(resolver({98, 3}), (std::pair<int, int>{0, 0}));
    }
}

TEST(EffectTypes, OnlyZrdQk16MapsTypesAndSendsVariations)
{
    for (const SPEC* spec : registeredSpecs()) {
        if (spec == &ZRD_QK16::spec()) {
            continue;
        }
        EXPECT_EQ(spec->normalizeDSPType({12, 3}), (EffectType{12, 3})) << spec->modelName();
        EXPECT_TRUE(spec->getVariationFastSMF({1, 21}).empty()) << spec->modelName();
    }
    EXPECT_EQ(ZRD_QK16::spec().normalizeDSPType({12, 3}), (EffectType{64, 0}));
    EXPECT_EQ(ZRD_QK16::spec().getVariationFastSMF({1, 21}).size(), 1u);
}

TEST(PresetLists, ModelsWithoutListsAnswerTheEmptyTree)
{
    for (const SPEC* spec : {&ZRD_QT21::spec(), &ZRD_QK27::spec(), &ZRD_QW30::spec(), &NONE::spec()}) {
        EXPECT_EQ(&spec->getPresetNormalTreeRoot(), &DirEntry::__) << spec->modelName();
        EXPECT_EQ(&spec->getPresetDrumTreeRoot(), &DirEntry::__) << spec->modelName();
        EXPECT_EQ(spec->getPresetVoiceInfo(0, 0, 0), nullptr);
        EXPECT_EQ(spec->findPresetElement({.waveformNumber = 1}), PresetElementSearch::PresetElement{});
    }
}

TEST(PresetLists, ModelsWithListsAnswerTheirOwnTrees)
{
    EXPECT_EQ(&Corvane::spec().getPresetNormalTreeRoot(), &detail::Corvane::node_EKB_LEGACY);
    EXPECT_EQ(&Corvane::spec().getPresetDrumTreeRoot(), &detail::Corvane::node_DRUM_KIT);
    EXPECT_EQ(&Corvane2::spec().getPresetNormalTreeRoot(), &detail::Corvane2::node_NormalVoice);
    EXPECT_EQ(&Corvane2::spec().getPresetDrumTreeRoot(), &detail::Corvane2::node_DrumVoice);
    EXPECT_EQ(&MARISTEL5_76::spec().getPresetNormalTreeRoot(), &detail::node_EKB_LEGACY);
    EXPECT_EQ(&MARISTEL5_61::spec().getPresetDrumTreeRoot(), &detail::node_DRUM_KIT);
    // The Corvane2 model answers from its own list; the Maristel5 element search names Maristel5 voices.
    EXPECT_EQ(Corvane2::spec().getPresetVoiceInfo(0, 0, 1), detail::getPresetVoiceInfo_Corvane2(0, 0, 1));
    EXPECT_EQ(Corvane2::spec().getPresetVoiceInfo(0, 0, 1)->name, "BrightPiano");
    EXPECT_EQ(MARISTEL5_61::spec().findPresetElement({.waveformNumber = 1}),
              (PresetElementSearch::PresetElement{true, 0, 112, 50, 0}));
}

TEST(FileNameRules, SharedByTheRegisteredModels)
{
    const SPEC& spec = ZRD_QT21::spec();
    EXPECT_EQ(spec.validPackName(std::vector<char>(50, 'p')), 0);
    EXPECT_EQ(spec.validPackName(std::vector<char>(51, 'p')), 1);
    EXPECT_EQ(spec.validFileName(std::vector<char>(42, 'n'), std::vector<char>(3, 'e')), 0);
    EXPECT_EQ(spec.validFileName(std::vector<char>(43, 'n'), std::vector<char>(3, 'e')), 1);
    EXPECT_EQ(spec.validFileName(std::vector<char>(45, 'n'), std::vector<char>(1, 'e')), 0);
    EXPECT_EQ(spec.validFileName(std::vector<char>(46, 'n'), std::vector<char>(1, 'e')), 1);
    EXPECT_EQ(NONE::spec().validFileName({}, {}), 2);
}

} // namespace
