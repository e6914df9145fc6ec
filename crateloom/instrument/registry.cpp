#include "crateloom/instrument/registry.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "crateloom/instrument/content_file_name.h"
#include "crateloom/instrument/icon_tables.h"

namespace Instrument::ModelSpec {

namespace {

int lower(int c) { return std::tolower(c); }

std::string lowerCase(const std::string& text) { return SPEC::s2xxx(text, lower); }

// The identity reply of a registered keyboard: F0 7E 7F 06 02 43, family code (2 bytes), member
// code (2 bytes), software version (4 bytes), F7.
constexpr std::array<std::uint8_t, 6> identityReplyHeader = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43};
constexpr std::size_t identityReplySize = 15;
constexpr std::size_t identityBytesAt = 6;
constexpr std::size_t softwareVersionAt = 10;

std::string getIconImagePathFrom(const std::string& modelName, const ContentFileName& fileName)
{
    return Icons::lookUp(refer(modelName).iconTable(), fileName.iconId(), fileName.extension());
}

} // namespace

const std::vector<const SPEC*>& registeredSpecs()
{
    // Names and identity replies are matched in this order and the first match wins. Two pairs
    // of models share a member code (4012: ZRD-QW50 and ZRD-QT51; 4013: ZRD-QT31, ZRD-QT32 and
    // ZRD-QT52) and the two Maristel5 variants share their name, so the earlier entry always
    // answers: ZRD-QW50, ZRD-QT31 and MARISTEL5_61.
    static const std::vector<const SPEC*> specs = {
        &Corvane2::spec(), &Kelvon_1::spec(), &Corvane::spec(),  &ZRD_QW30::spec(),     &ZRD_QW50::spec(),
        &ZRD_QK16::spec(), &ZRD_QK26::spec(), &ZRD_QK27::spec(), &ZRD_QK46::spec(),     &ZRD_QK47::spec(),
        &ZRD_QT21::spec(), &ZRD_QT31::spec(), &ZRD_QT32::spec(), &ZRD_QT51::spec(),     &ZRD_QT52::spec(),
        &MARISTEL5_61::spec(), &MARISTEL5_76::spec(),
    };
    return specs;
}

const SPEC& refer(const std::string& modelName)
{
    const std::string wanted = lowerCase(modelName);
    for (const SPEC* spec : registeredSpecs()) {
        if (lowerCase(spec->modelName()) == wanted) {
            return *spec;
        }
    }
    return NONE::spec();
}

DrumKitElementCount getSupportedDrumKitElementCount(const std::string& modelName)
{
    return refer(modelName).getSupportedDrumKitElementCount();
}

bool needsPortamentoOnWhenMono(const std::string& modelName) { return refer(modelName).needsPortamentoOnWhenMono(); }
bool available(const std::string& modelName) { return &refer(modelName) != &NONE::spec(); }
bool available(const std::string& modelName, DrumKitElementCount count) { return refer(modelName).available(count); }
bool available(const std::string& modelName, Function function) { return refer(modelName).available(function); }

bool available(const std::string& modelName, const std::string& extension)
{
    return refer(modelName).available(lowerCase(extension));
}

bool available(const std::string& modelName, VSF::UVF_VOICE_TYPE voiceType) { return refer(modelName).available(voiceType); }
int tgLSI(const std::string& modelName) { return refer(modelName).tgLSI(); }
int tgWaveChipNumber(const std::string& modelName) { return refer(modelName).tgWaveChipNumber(); }
int tgDataEndian(const std::string& modelName) { return refer(modelName).tgDataEndian(); }
std::uint64_t size(const std::string& modelName, Capacity area) { return refer(modelName).size(area); }
bool visible(const std::string& modelName, Capacity area) { return refer(modelName).visible(area); }

std::uint64_t userAreaSize(const std::string& modelName, const std::string& extension, std::uint64_t size)
{
    return refer(modelName).userAreaSize(extension, size);
}

VSF::ROM_TYPE binType(const std::string& modelName)
{
    namespace ROM = VSF;
    const SPEC& spec = refer(modelName);
    switch (spec.tgLSI()) {
    case 0:
        return ROM::ROM_TYPE_TGQ2;
    case 1:
        return ROM::ROM_TYPE_TGX1;
    case 2:
    case 3:
        return spec.tgDataEndian() == 1 ? ROM::ROM_TYPE_TGQ3_NAND_LITTLE : ROM::ROM_TYPE_TGQ3_NAND_BIG;
    default:
        return ROM::ROM_TYPE_TGQ3_NAND_STREAM;
    }
}

bool endian(const std::string& modelName) { return refer(modelName).tgDataEndian() != 0; }
const VSF::UVF_BINARY_VERSION& uvfVersion(const std::string& modelName) { return refer(modelName).uvfVersion(); }

std::string vsfModelName(const std::string& modelName)
{
    return modelName == "MARISTEL5" ? std::string("Maristel5") : modelName;
}

const Node& getPresetNormalTreeRoot(const std::string& modelName) { return refer(modelName).getPresetNormalTreeRoot(); }
const Node& getPresetDrumTreeRoot(const std::string& modelName) { return refer(modelName).getPresetDrumTreeRoot(); }

const VoiceInfo* getPresetVoiceInfo(const std::string& modelName, std::uint8_t bankMsb, std::uint8_t bankLsb,
                                    std::uint8_t program)
{
    return refer(modelName).getPresetVoiceInfo(bankMsb, bankLsb, program);
}

PresetElementSearch::PresetElement findPresetElement(const std::string& modelName,
                                                     const PresetElementSearch::ElementStatus& status)
{
    return refer(modelName).findPresetElement(status);
}

std::string getPresetWaveformProduct(const std::string& modelName) { return refer(modelName).getPresetWaveformProduct(); }

PresetOscillator getPresetWaveformNumber(const std::string& modelName, const std::string& product, int waveformNumber)
{
    return refer(modelName).getPresetWaveformNumber(product, waveformNumber);
}

std::string getPresetVoiceDataUVFFilePath(const std::string& modelName)
{
    return refer(modelName).getPresetVoiceDataUVFFilePath();
}

EffectType normalizeDSPType(const std::string& modelName, const EffectType& type)
{
    return refer(modelName).normalizeDSPType(type);
}

SmfEventList getVariationFastSMF(const std::string& modelName, const EffectType& type)
{
    return refer(modelName).getVariationFastSMF(type);
}

SmfEventList getEffectParameterSMF(const std::string& modelName, const VSF::UVF_EFFECT_SET& effectSet,
                                   const VSF::UVF_INSERTION_EFFECT& insertionEffect)
{
    return refer(modelName).getEffectParameterSMF(effectSet, insertionEffect);
}

int getVoiceCompatibility(const std::string& modelName, const ProductNames& products)
{
    return refer(modelName).getVoiceCompatibility(products);
}

bool needsTriggerBank(const std::string& modelName) { return refer(modelName).needsTriggerBank(); }

EffectTypeResolver getEffectCategoryTypeResolver(const std::string& modelName)
{
    return refer(modelName).getEffectCategoryTypeResolver();
}

std::string getIconImagePathFrom(const std::string& modelName, const std::string& fileName)
{
    return getIconImagePathFrom(modelName, ContentFileName(fileName));
}

std::string getIconImagePathFromIconId(const std::string& modelName, const std::string& iconId)
{
    return getIconImagePathFrom(modelName, ContentFileName::fromIconId(iconId));
}

const IconTable& getIconTable(const std::string& modelName) { return refer(modelName).iconTable(); }
const IconOrder& getIconOrder(const std::string& modelName) { return refer(modelName).iconOrder(); }
int isValidPackName(const std::string& modelName, const std::vector<char>& name) { return refer(modelName).validPackName(name); }

int isValidFileName(const std::string& modelName, const std::vector<char>& name, const std::vector<char>& extension)
{
    return refer(modelName).validFileName(name, extension);
}

int getFileSystemCharCode(const std::string& modelName) { return refer(modelName).getFileSystemCharCode(); }
bool normalize(const std::string& modelName, Network::InstrumentInformationBuffer& buffer) { return refer(modelName).normalize(buffer); }

std::uint64_t correctCapacityWaveRomMiB(const std::string& modelName, std::uint64_t reportedMiB)
{
    return refer(modelName).correctCapacityWaveRomMiB(reportedMiB);
}

const MoldRecipe& moldRecipe(const std::string& modelName) { return refer(modelName).moldRecipe(); }
std::string getExpantionVoicePath(const std::string& modelName) { return refer(modelName).getExpantionVoicePath(); }

std::pair<std::string, std::uint8_t> parseIdentityReply(const std::vector<std::uint8_t>& reply)
{
    const std::pair<std::string, std::uint8_t> invalid{std::string(), 0};
    if (reply.size() != identityReplySize || !std::equal(identityReplyHeader.begin(), identityReplyHeader.end(), reply.begin())
        || reply.back() != 0xF7) {
        return invalid;
    }
    const IdentityBytes identity(reply.begin() + identityBytesAt, reply.begin() + softwareVersionAt);
    // First match in registry order: see registeredSpecs() for the codes that two models share.
    for (const SPEC* spec : registeredSpecs()) {
        if (spec->modelCodeMatches(identity)) {
            return {spec->modelName(), reply[softwareVersionAt]};
        }
    }
    return invalid;
}

} // namespace Instrument::ModelSpec
