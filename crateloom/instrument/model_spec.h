#pragma once
// What differs between the supported keyboard models: one immutable description object per
// model answers which content the keyboard takes, which tone-generator chip and byte order its
// images need, which binary voice version it reads, how big its memory areas are, how it
// identifies itself, which presets and icons it has and how its effects are sent.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crateloom/instrument/instrument_information_buffer.h"
#include "crateloom/instrument/preset_list.h"
#include "crateloom/vsf/enums.h"
#include "crateloom/vsf/version.h"

namespace VSF {
struct UVF_EFFECT_SET;
struct UVF_INSERTION_EFFECT;
} // namespace VSF

namespace Instrument::ModelSpec {

// Content-type extensions: three lower-case characters, without the dot.
namespace Ext {
namespace Style {
inline constexpr std::string_view STY = "sty";
inline constexpr std::string_view ST2 = "st2";
inline constexpr std::string_view SST = "sst";
inline constexpr std::string_view PCS = "pcs";
inline constexpr std::string_view PST = "pst";
inline constexpr std::string_view PRS = "prs";
inline constexpr std::string_view BCS = "bcs";
inline constexpr std::string_view FPS = "fps";
inline constexpr std::string_view SCP = "scp";
} // namespace Style
namespace AudioStyle {
inline constexpr std::string_view AUS = "aus";
inline constexpr std::string_view SAS = "sas";
} // namespace AudioStyle
namespace EnsembleVoice {
inline constexpr std::string_view ENV = "env";
} // namespace EnsembleVoice
namespace Song {
inline constexpr std::string_view MID = "mid";
} // namespace Song
namespace AudioSong {
inline constexpr std::string_view WAV = "wav";
inline constexpr std::string_view MP3 = "mp3";
} // namespace AudioSong
namespace MultiPad {
inline constexpr std::string_view PAD = "pad";
inline constexpr std::string_view PD2 = "pd2";
} // namespace MultiPad
namespace RegistrationMemory {
inline constexpr std::string_view RGT = "rgt";
} // namespace RegistrationMemory
namespace MusicDatabase {
inline constexpr std::string_view MFD = "mfd";
} // namespace MusicDatabase
namespace Playlist {
inline constexpr std::string_view TSV = "tsv";
} // namespace Playlist
namespace Text {
inline constexpr std::string_view TXT = "txt";
} // namespace Text
namespace Voice {
inline constexpr std::string_view VCE = "vce";
inline constexpr std::string_view DRM = "drm";
inline constexpr std::string_view SFX = "sfx";
inline constexpr std::string_view KBQ = "kbq";
inline constexpr std::string_view XQR = "xqr";
inline constexpr std::string_view XQ2 = "xq2";
inline constexpr std::string_view CQV = "cqv";
inline constexpr std::string_view SQV = "sqv";
inline constexpr std::string_view LQV = "lqv";
inline constexpr std::string_view LDR = "ldr";
inline constexpr std::string_view LSF = "lsf";
inline constexpr std::string_view ORG = "org";
inline constexpr std::string_view POF = "pof";
inline constexpr std::string_view NLV = "nlv";
inline constexpr std::string_view GSN = "gsn";
inline constexpr std::string_view GSD = "gsd";
inline constexpr std::string_view VQM = "vqm";
inline constexpr std::string_view KQD = "kqd";
inline constexpr std::string_view KQS = "kqs";
inline constexpr std::string_view VFM = "vfm";
inline constexpr std::string_view ATD = "atd";
inline constexpr std::string_view ATS = "ats";
inline constexpr std::string_view SPV = "spv";
} // namespace Voice
namespace ChordLoop {
inline constexpr std::string_view CLB = "clb";
inline constexpr std::string_view CLD = "cld";
} // namespace ChordLoop
} // namespace Ext

// Element count of a drum kit.
enum DrumKitElementCount : int {
    DrumKit79 = 79,
    DrumKit128 = 128,
};

// Optional keyboard functions; each model says which of the five it offers.
enum Function : int {
    Function0 = 0,
    Function1 = 1,
    Function2 = 2,
    Function3 = 3,
    Function4 = 4,
};

// Memory areas of a keyboard. Area 2 is the part of the voice wave memory that the model takes
// off the wave-memory size its keyboard reports.
enum Capacity : int {
    Capacity0 = 0,
    Capacity1 = 1,
    CapacityReservedWaveRom = 2,
    Capacity3 = 3,
    Capacity4 = 4,
    Capacity5 = 5,
};

// One content kind that a model takes over from other models: the extension and the identity
// member codes of the source models.
struct ContentConvFromModels {
    std::string extension;
    std::vector<int> memberCodes;

    friend bool operator==(const ContentConvFromModels&, const ContentConvFromModels&) = default;
};

// What the install pipeline's MIDI setup writer adds for a model's voices, and which content it
// converts from other models. The four flags are read in order by that writer.
struct MoldRecipe {
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    std::vector<ContentConvFromModels> contentConversions;

    friend bool operator==(const MoldRecipe&, const MoldRecipe&) = default;
};

using IdentityBytes = std::vector<std::uint8_t>;         // family low, family high, member bits 0-6, bits 7-13
using SmfEventList = std::vector<std::vector<int>>;      // each inner list is one event's bytes
using EffectType = std::pair<int, int>;                  // effect type MSB, LSB
using EffectTypeResolver = std::function<std::pair<int, int>(const std::pair<int, int>&)>; // -> category, type index
using PresetOscillator = std::pair<std::string, int>;    // product name, waveform number
using IconTable = std::map<std::string, std::string>;    // icon key -> bitmap path
using IconOrder = std::vector<std::pair<std::string, std::string>>; // icon key, bitmap path, in picker order
using ProductNames = std::set<std::string>;

// The description of one keyboard model. Every model has exactly one instance, built once and
// never changed, so any thread may use it without a lock.
class SPEC {
public:
    explicit SPEC(const std::string& modelName) : modelName_(modelName) {}
    virtual ~SPEC() = default;
    SPEC(const SPEC&) = delete;
    SPEC& operator=(const SPEC&) = delete;

    const std::string& modelName() const { return modelName_; }

    virtual DrumKitElementCount getSupportedDrumKitElementCount() const = 0;
    virtual bool needsPortamentoOnWhenMono() const = 0;
    virtual bool available(DrumKitElementCount count) const = 0;
    virtual bool available(Function function) const = 0;
    // The extension in lower case without the dot; sought exactly.
    virtual bool available(const std::string& extension) const = 0;
    virtual bool available(VSF::UVF_VOICE_TYPE voiceType) const = 0;
    virtual int tgLSI() const = 0;
    virtual int tgWaveChipNumber() const = 0;
    virtual int tgDataEndian() const = 0; // 1 little-endian, 0 big-endian
    virtual std::uint64_t size(Capacity area) const = 0;
    virtual bool visible(Capacity area) const = 0;
    virtual std::uint64_t userAreaSize(const std::string& extension, std::uint64_t size) const = 0;
    virtual const VSF::UVF_BINARY_VERSION& uvfVersion() const = 0;
    virtual bool modelCodeMatches(const IdentityBytes& identity) const = 0;
    virtual bool normalize(Network::InstrumentInformationBuffer& buffer) const = 0;
    virtual std::uint64_t correctCapacityWaveRomMiB(std::uint64_t reportedMiB) const { return reportedMiB; }
    virtual const Node& getPresetNormalTreeRoot() const = 0;
    virtual const Node& getPresetDrumTreeRoot() const = 0;
    virtual const VoiceInfo* getPresetVoiceInfo(std::uint8_t bankMsb, std::uint8_t bankLsb, std::uint8_t program) const = 0;
    virtual PresetElementSearch::PresetElement findPresetElement(const PresetElementSearch::ElementStatus& status) const = 0;
    virtual std::string getPresetWaveformProduct() const = 0;
    virtual PresetOscillator getPresetWaveformNumber(const std::string& product, int waveformNumber) const = 0;
    virtual std::string getPresetVoiceDataUVFFilePath() const = 0;
    virtual EffectType normalizeDSPType(const EffectType& type) const = 0;
    virtual SmfEventList getVariationFastSMF(const EffectType& type) const = 0;
    // The events that set the voice's insertion-effect parameters (none for models that take
    // them otherwise).
    virtual SmfEventList getEffectParameterSMF(const VSF::UVF_EFFECT_SET& effectSet,
                                               const VSF::UVF_INSERTION_EFFECT& insertionEffect) const = 0;
    // 0 not at all, 1 after conversion, 2 directly.
    virtual int getVoiceCompatibility(const ProductNames& products) const = 0;
    virtual bool needsTriggerBank() const = 0;
    virtual EffectTypeResolver getEffectCategoryTypeResolver() const = 0;
    virtual const IconTable& iconTable() const = 0;
    virtual const IconOrder& iconOrder() const = 0;
    // 0 valid, 1 too long, 2 no rule.
    virtual int validPackName(const std::vector<char>& name) const = 0;
    virtual int validFileName(const std::vector<char>& name, const std::vector<char>& extension) const = 0;
    virtual int getFileSystemCharCode() const = 0;
    virtual const MoldRecipe& moldRecipe() const { return emptyMoldRecipe; }
    // With a leading and a trailing "/".
    virtual std::string getExpantionVoicePath() const = 0;

    // Shared helpers of the model classes.
    static IdentityBytes identityReply(std::uint8_t familyLow, std::uint8_t familyHigh, std::uint16_t memberCode);
    static std::uint8_t identityReply1st(std::uint16_t memberCode) { return static_cast<std::uint8_t>(memberCode & 0x7F); }
    static std::uint8_t identityReply2nd(std::uint16_t memberCode) { return static_cast<std::uint8_t>((memberCode >> 7) & 0x7F); }

    template <class T, class U>
    static bool contains(const std::vector<T>& list, const U& value)
    {
        for (const T& element : list) {
            if (element == value) {
                return true;
            }
        }
        return false;
    }

    // Equal when both texts have the same length and match ignoring ASCII letter case.
    static bool isUvfProductNameEqual(const std::string& name, const char* text);
    // A copy of the text with every byte (taken as unsigned char) mapped through the function.
    static std::string s2xxx(const std::string& text, const std::function<int(int)>& map);
    // Bytes a file takes in a user area of the given allocation unit (0: no area).
    static std::uint64_t getSizeInUserArea(const std::string& extension, std::uint64_t size, std::uint64_t unit);
    static int ekbSpec1_validPackName(const std::vector<char>& name);
    static int ekbSpec1_validFileName(const std::vector<char>& name, const std::vector<char>& extension);
    static int getVoiceCompatibility0(const std::string& product, const ProductNames& products);
    // No events unless a comma-separated field of the effect set's specList is exactly
    // "needsInsertionEffect"; then sixteen parameter-change events, one per insertion-effect
    // parameter in order, in the two-byte form for the types QVZ::isEffect2 names.
    static SmfEventList expandEffectParameterSMF(const VSF::UVF_EFFECT_SET& effectSet,
                                                 const VSF::UVF_INSERTION_EFFECT& insertionEffect);

    static inline const SmfEventList emptyIntVec{};
    static inline const PresetOscillator emptyPresetOscillator{std::string(), -1};
    static inline const MoldRecipe emptyMoldRecipe{};

private:
    const std::string modelName_;
};

// The fallback description: the answer for every model name that no registered model carries.
namespace NONE {
const SPEC& spec();
} // namespace NONE

// The registered models. A model name uses a hyphen where the namespace has an underscore.
namespace ZRD_QT21 { const SPEC& spec(); }
namespace Kelvon_1 { const SPEC& spec(); }
namespace Corvane { const SPEC& spec(); }
namespace Corvane2 { const SPEC& spec(); }
namespace ZRD_QT32 { const SPEC& spec(); }
namespace ZRD_QT52 { const SPEC& spec(); }
namespace ZRD_QK27 { const SPEC& spec(); }
namespace MARISTEL5_61 { const SPEC& spec(); }
namespace MARISTEL5_76 { const SPEC& spec(); }
namespace ZRD_QW30 { const SPEC& spec(); }
namespace ZRD_QW50 { const SPEC& spec(); }
namespace ZRD_QK16 { const SPEC& spec(); }
namespace ZRD_QK26 { const SPEC& spec(); }
namespace ZRD_QK46 { const SPEC& spec(); }
namespace ZRD_QK47 { const SPEC& spec(); }
namespace ZRD_QT31 { const SPEC& spec(); }
namespace ZRD_QT51 { const SPEC& spec(); }

} // namespace Instrument::ModelSpec
