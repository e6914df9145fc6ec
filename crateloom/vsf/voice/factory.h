#pragma once
// The voice factory: reads a UVF voice document from a stream into a voice of the class its
// "voiceCommon" names (xsi:type, and for some types the attribute editable="ON").
//
// Each voice class registers itself, with its place in the dispatch order:
//
//     const VOICE_CLASS_REGISTRATION<VSF_VOICE_EKB_NORMAL> registerEkbNormal(
//         VOICE_CLASS_ORDER::EKB_NORMAL, FACTORY::EDITABLE::ANY_VALUE_BUT_ON);
//
// The registration must sit in a translation unit that the program links (an object the
// program references, or an object library): a static archive drops unreferenced objects.

#include <functional>
#include <istream>
#include <memory>
#include <string>

#include "crateloom/vsf/voice/voice_data.h"

namespace VSF {

// Place of each voice class in the dispatch: the first registered class that matches wins.
enum class VOICE_CLASS_ORDER : int {
    DRUM_KIT_EDITABLE = 1,
    DRUM_KIT = 2,
    EKB_NORMAL_EDITABLE = 3,
    EKB_NORMAL = 4,
    TQRM = 5,
    ORGAN_FLUTE = 6,
    XA = 7,
    NATURAL_PIANO = 8,
    RZ_ABSOLUTE_VOICE = 9,
    EKB_LEGACY_EDITABLE = 10,
    EKB_LEGACY = 11,
    UNIVERSAL = 12,
    FM = 13,
    HB_ORGAN = 14, // no voice class: such documents give no voice
    HA = 15,
};

class FACTORY {
public:
    using UPGRADE = VSF_DATA::UPGRADE;
    using MAKE_VOICE = std::function<std::unique_ptr<VSF_VOICE>(IOSTREAM_FACTORY&)>;

    // Which values of the attribute "editable" a class takes.
    enum class EDITABLE {
        ANY,              // the attribute is ignored
        ON,               // exactly "ON"
        ANY_VALUE_BUT_ON, // missing, or anything but exactly "ON"
    };

    // Makes a class selectable for documents whose xsi:type is exactly `uvfTypeName`.
    static void RegisterVoiceClass(VOICE_CLASS_ORDER order, const std::string& uvfTypeName, EDITABLE editable,
                                   MAKE_VOICE make);

    // The loaded voice, or null: no "voiceData", no class for the document, or a failed load.
    // A document without "voiceData" leaves the stream where reading stopped; otherwise the
    // stream is rewound before the voice reads it. `upgrade` runs only after a successful
    // load. Exceptions of the library leave after the reader and the voice are released.
    static std::unique_ptr<VSF_VOICE> CreateVoice(std::istream& stream, IOSTREAM_FACTORY& factory,
                                                  const std::string& packKey, const UPGRADE& upgrade);
    // The upgrade callback of callers that want only the library's own conversion.
    static void WithoutAdditionalUVFVersionConversion(VSF_DATA&, const UVF_VERSION&) {}
    // A deep copy of the same class.
    static std::unique_ptr<VSF_VOICE> CopyVoice(const VSF_VOICE& voice);
    // A new universal voice named `name`: eight elements, element i playing waveform i (see
    // CreateUVFBlock). Null while no class is registered for "uvf:VOICE_COMMON_UNIVERSAL".
    static std::unique_ptr<VSF_VOICE> CreateUniversalVoice(IOSTREAM_FACTORY& factory, const std::string& name);

    // Fills an empty voice: information, voice set, effect set with insertion effect, voice
    // common, then `count` elements each playing a new waveform of its own; sets the pack key.
    template <class Voice>
    static Voice* CreateUVFBlock(Voice* voice, int count, const std::string& packKey)
    {
        voice->CreateInformation();
        voice->CreateVoiceSet();
        voice->CreateEffectSet();
        voice->CreateInsertionEffect();
        voice->CreateVoiceCommon();
        for (int i = 0; i < count; ++i) {
            if (voice->HasVoiceCommon()) {
                voice->VSF_VOICE::VsfVoiceCommon().CreateVoiceElement();
            }
            voice->CreateWaveform();
            voice->SetWaveformNumElementOscBlock(i, i);
        }
        voice->SetPackKey(packKey);
        return voice;
    }
};

// Registers Voice (constructible from an IOSTREAM_FACTORY&, with Voice::COMMON::GetUvfBlockName())
// while the program starts.
template <class Voice>
struct VOICE_CLASS_REGISTRATION {
    VOICE_CLASS_REGISTRATION(VOICE_CLASS_ORDER order, FACTORY::EDITABLE editable)
    {
        FACTORY::RegisterVoiceClass(order, Voice::COMMON::GetUvfBlockName(), editable,
                                    [](IOSTREAM_FACTORY& factory) { return std::make_unique<Voice>(factory); });
    }
};

} // namespace VSF
