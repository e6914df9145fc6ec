/*
 * Stateless helpers for the 1.4 and 1.7 steps, which the walk over a document calls on the records
 * it finds.
 */
#include "crateloom/vsf/version_updater.h"

namespace VSF {

void UpdateKeyOffTableTo1_4(UVF_TABLE_SENS& keyOffTimeToLevelTable, const UVF_TABLE& keyOnTimeToKeyOffLevelTable)
{
    // The cast limits the assignment to the base part, leaving sens for the next line.
    static_cast<UVF_TABLE&>(keyOffTimeToLevelTable) = keyOnTimeToKeyOffLevelTable;
    keyOffTimeToLevelTable.sens = 100;
}

bool BankNoteRangeInsideElement(std::int32_t bankLow, std::int32_t bankHigh, std::int32_t elementLow,
                                std::int32_t elementHigh)
{
    // Both ends count: 0 to 60 fits in 0 to 60, 0 to 61 does not.
    return bankLow >= elementLow && bankHigh <= elementHigh;
}

bool InsertionVolumesChangeSignTo1_7(UVF_VOICE_TYPE voiceType)
{
    switch (voiceType) {
    case VOICE_TYPE_EKB_LEGACY:
    case VOICE_TYPE_EKB_NORMAL:
    case VOICE_TYPE_ORGAN_FLUTE:
    case VOICE_TYPE_XA:
    case VOICE_TYPE_TQRM:
    case VOICE_TYPE_NATURAL_PIANO:
    case VOICE_TYPE_RZ_ABSOLUTE_VOICE:
    case VOICE_TYPE_FM:
        return true;
    default:
        return false;
    }
}

} // namespace VSF
