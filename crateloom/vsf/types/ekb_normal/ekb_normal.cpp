/*
 * Hooks one voice type into the voice factory, in its plain and its editable form, hands over its
 * format-update step, and instantiates the type's templates; registration happens only when the
 * function is called.
 */
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"

#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/voice_update.h"

namespace VSF {

void RegisterEkbNormalVoiceType() {
    FACTORY::RegisterVoiceClass(
        VOICE_CLASS_ORDER::EKB_NORMAL, VOICE_COMMON_EKB_NORMAL::GetUvfBlockName(),
        FACTORY::EDITABLE::ANY_VALUE_BUT_ON,
        [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_EKB_NORMAL>(factory); });
    RegisterEditableVoiceClass<VSF_VOICE_EKB_NORMAL_EDITABLE>(VOICE_CLASS_ORDER::EKB_NORMAL_EDITABLE);
    VOICE_UPDATE_STEPS steps;
    steps.toVersion1_7 = UpdateCommonInsertionVolumesTo1_7<UVF_VOICE_COMMON_EKB_NORMAL>;
    RegisterVoiceUpdateSteps(VOICE_TYPE_EKB_NORMAL, std::move(steps));
}

// Counterpart of the extern uses in ekb_normal.h: the template code is emitted in this one place.
VSF_EKB_LFO_INSTANCES(, EKB_NORMAL_TRAITS);
VSF_EKB_INSTANCES(, EKB_NORMAL_TRAITS);

}  // namespace VSF
