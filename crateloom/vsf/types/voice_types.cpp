/*
 * Runs the eleven voice type registrations in a fixed order, once per process, behind a single
 * function-local flag.
 */
#include "crateloom/vsf/types/voice_types.h"

#include <mutex>

#include "crateloom/vsf/types/drum_kit/drum_kit_voice.h"
#include "crateloom/vsf/types/ekb_legacy/ekb_legacy.h"
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"
#include "crateloom/vsf/types/fm/fm_voice.h"
#include "crateloom/vsf/types/ha/ha_voice.h"
#include "crateloom/vsf/types/natural_piano/natural_piano.h"
#include "crateloom/vsf/types/organ_flute/organ_flute.h"
#include "crateloom/vsf/types/rz_absolute_voice/rz_absolute_voice.h"
#include "crateloom/vsf/types/tqrm/tqrm_voice.h"
#include "crateloom/vsf/types/universal/universal.h"
#include "crateloom/vsf/types/xa/xa_voice.h"

namespace VSF {

void RegisterVoiceTypes()
{
    static std::once_flag once;
    // A caller that arrives during the first run waits here until it ends, so on return all the
    // types are in place. If a registration throws, the flag stays unset and the next call starts
    // again from the first type.
    std::call_once(once, [] {
        RegisterEkbNormalVoiceType();
        RegisterEkbLegacyVoiceType();
        RegisterDrumKitVoiceType();
        RegisterFmVoiceType();
        RegisterOrganFluteVoiceType();
        RegisterNaturalPianoVoiceType();
        RegisterHaVoiceType();
        RegisterXaVoiceType();
        RegisterRzAbsoluteVoiceType();
        RegisterTqrmVoiceType();
        RegisterUniversalVoiceType();
    });
}

} // namespace VSF
