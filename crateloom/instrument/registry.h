#pragma once
// The rest of the system names a keyboard model only by its model name. These functions find
// the model (in any letter case; an unknown name gets the fallback model's answers) and answer
// for it. None of them fails.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "crateloom/instrument/model_spec.h"
#include "crateloom/vsf/rom_constants.h"

namespace Instrument::ModelSpec {

// The registered model of that name, letter case ignored; NONE::spec() for any other name.
const SPEC& refer(const std::string& modelName);

// The registered models, in the order in which names and identity replies are matched.
const std::vector<const SPEC*>& registeredSpecs();

DrumKitElementCount getSupportedDrumKitElementCount(const std::string& modelName);
bool needsPortamentoOnWhenMono(const std::string& modelName);
// True when the name is a registered model's.
bool available(const std::string& modelName);
bool available(const std::string& modelName, DrumKitElementCount count);
bool available(const std::string& modelName, Function function);
// The extension is lower-cased first, so "STY" counts as "sty".
bool available(const std::string& modelName, const std::string& extension);
bool available(const std::string& modelName, VSF::UVF_VOICE_TYPE voiceType);
int tgLSI(const std::string& modelName);
int tgWaveChipNumber(const std::string& modelName);
int tgDataEndian(const std::string& modelName);
std::uint64_t size(const std::string& modelName, Capacity area);
bool visible(const std::string& modelName, Capacity area);
std::uint64_t userAreaSize(const std::string& modelName, const std::string& extension, std::uint64_t size);
// The ROM type the voice-ROM generator needs for the model's chip and byte order.
VSF::ROM_TYPE binType(const std::string& modelName);
// True when the model's voice data is little-endian.
bool endian(const std::string& modelName);
const VSF::UVF_BINARY_VERSION& uvfVersion(const std::string& modelName);
// The model name as the voice-ROM generator wants it ("MARISTEL5" becomes "Maristel5").
std::string vsfModelName(const std::string& modelName);
const Node& getPresetNormalTreeRoot(const std::string& modelName);
const Node& getPresetDrumTreeRoot(const std::string& modelName);
const VoiceInfo* getPresetVoiceInfo(const std::string& modelName, std::uint8_t bankMsb, std::uint8_t bankLsb,
                                    std::uint8_t program);
PresetElementSearch::PresetElement findPresetElement(const std::string& modelName,
                                                     const PresetElementSearch::ElementStatus& status);
std::string getPresetWaveformProduct(const std::string& modelName);
PresetOscillator getPresetWaveformNumber(const std::string& modelName, const std::string& product, int waveformNumber);
std::string getPresetVoiceDataUVFFilePath(const std::string& modelName);
EffectType normalizeDSPType(const std::string& modelName, const EffectType& type);
SmfEventList getVariationFastSMF(const std::string& modelName, const EffectType& type);
SmfEventList getEffectParameterSMF(const std::string& modelName, const VSF::UVF_EFFECT_SET& effectSet,
                                   const VSF::UVF_INSERTION_EFFECT& insertionEffect);
int getVoiceCompatibility(const std::string& modelName, const ProductNames& products);
bool needsTriggerBank(const std::string& modelName);
EffectTypeResolver getEffectCategoryTypeResolver(const std::string& modelName);
// The bitmap path of a content file name "name.iconid.ext": by icon id first, then by extension.
std::string getIconImagePathFrom(const std::string& modelName, const std::string& fileName);
std::string getIconImagePathFromIconId(const std::string& modelName, const std::string& iconId);
const IconTable& getIconTable(const std::string& modelName);
const IconOrder& getIconOrder(const std::string& modelName);
int isValidPackName(const std::string& modelName, const std::vector<char>& name);
int isValidFileName(const std::string& modelName, const std::vector<char>& name, const std::vector<char>& extension);
int getFileSystemCharCode(const std::string& modelName);
bool normalize(const std::string& modelName, Network::InstrumentInformationBuffer& buffer);
std::uint64_t correctCapacityWaveRomMiB(const std::string& modelName, std::uint64_t reportedMiB);
const MoldRecipe& moldRecipe(const std::string& modelName);
std::string getExpantionVoicePath(const std::string& modelName);

// The model name and first software-version byte of a MIDI identity reply; the empty name and 0
// for a reply that is not a registered keyboard's.
std::pair<std::string, std::uint8_t> parseIdentityReply(const std::vector<std::uint8_t>& reply);

} // namespace Instrument::ModelSpec
