#pragma once
// Brings documents of older UVF formats up to date in memory right after loading: a fixed
// chain of steps (to 1.3, 1.4 and 1.7), each changing the values whose meaning changed.
//
// The chain is generic over the loaded document type; the voice model supplies its walk over
// elements, banks and blocks as the three steps, and each step applies the value changes
// below to the records it finds.

#include <algorithm>
#include <cstdint>
#include <functional>

#include "crateloom/vsf/chip_convert.h"
#include "crateloom/vsf/enums.h"
#include "crateloom/vsf/uvf_records.h"
#include "crateloom/vsf/version.h"

namespace VSF {

// One step of the chain: runs the earlier steps, then its own for documents older than its
// target.
template <class Document>
class UVF_VERSION_CONVERTER {
public:
    using STEP = std::function<bool(Document&)>;

    UVF_VERSION_CONVERTER(const UVF_VERSION& target, STEP step, const UVF_VERSION_CONVERTER* previous)
        : target_(target), step_(std::move(step)), previous_(previous)
    {
    }

    bool Convert(Document& document, const UVF_VERSION& version) const
    {
        if (previous_ != nullptr && !previous_->Convert(document, version)) {
            return false;
        }
        return version < target_ ? step_(document) : true;
    }

private:
    UVF_VERSION target_;
    STEP step_;
    const UVF_VERSION_CONVERTER* previous_;
};

template <class Document>
struct UVF_VERSION_UPDATE_STEPS {
    std::function<bool(Document&)> toVersion1_3;
    std::function<bool(Document&)> toVersion1_4;
    std::function<bool(Document&)> toVersion1_7;
};

class VSF_DATA;

class UVF_VERSION_UPDATER {
public:
    // The chain over a loaded voice document: each step walks the voice's elements, banks and
    // blocks with the steps its voice type registered (crateloom/vsf/voice/voice_update.h).
    static bool ConvertToLatestVersion(VSF_DATA& document, const UVF_VERSION& version);

    // Documents of 1.13 and later (the undefined version included) are left alone. Older
    // ones pass the steps they predate, oldest first; a failed step stops the chain (the
    // document keeps the changes of the steps before it) and gives false.
    template <class Document>
    static bool ConvertToLatestVersion(Document& document, const UVF_VERSION& version,
                                       const UVF_VERSION_UPDATE_STEPS<Document>& steps)
    {
        if (version >= UVF_VERSION::Version1_13()) {
            return true;
        }
        const UVF_VERSION_CONVERTER<Document> uvfVersion1_3Converter(UVF_VERSION::Version1_3(), steps.toVersion1_3,
                                                                     nullptr);
        const UVF_VERSION_CONVERTER<Document> uvfVersion1_4Converter(UVF_VERSION::Version1_4(), steps.toVersion1_4,
                                                                     &uvfVersion1_3Converter);
        const UVF_VERSION_CONVERTER<Document> uvfVersion1_7Converter(UVF_VERSION::Version1_7(), steps.toVersion1_7,
                                                                     &uvfVersion1_4Converter);
        return uvfVersion1_7Converter.Convert(document, version);
    }
};

// ---- Value changes of the steps --------------------------------------------------------------

// To 1.3 (UNIVERSAL voices): envelope times were re-mapped, and the pitch envelope depth
// doubled its scale.
template <class PitchRecord>
void UpdatePitchBlockTo1_3(PitchRecord& pitch)
{
    pitch.holdTime = CONVERT_TO_UVF_VERSION1_3::ConvertHoldTime(pitch.holdTime);
    pitch.attackTime = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(pitch.attackTime);
    pitch.decay1Time = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(pitch.decay1Time);
    pitch.decay2Time = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(pitch.decay2Time);
    pitch.releaseTime = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(pitch.releaseTime);
    const std::int64_t doubled = 2 * static_cast<std::int64_t>(pitch.egDepth);
    pitch.egDepth = static_cast<std::int32_t>(std::clamp<std::int64_t>(doubled, -200, 200));
}

template <class AmplitudeRecord>
void UpdateAmplitudeBlockTo1_3(AmplitudeRecord& amplitude)
{
    amplitude.attackTime = CONVERT_TO_UVF_VERSION1_3::ConvertAttackTime(amplitude.attackTime);
    amplitude.decay1Time = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(amplitude.decay1Time);
    amplitude.decay2Time = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(amplitude.decay2Time);
    amplitude.releaseTime = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(amplitude.releaseTime);
    amplitude.halfDamperTime = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(amplitude.halfDamperTime);
}

template <class FilterRecord>
void UpdateFilterBlockTo1_3(FilterRecord& filter)
{
    filter.holdTime = CONVERT_TO_UVF_VERSION1_3::ConvertHoldTime(filter.holdTime);
    filter.attackTime = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(filter.attackTime);
    filter.decay1Time = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(filter.decay1Time);
    filter.decay2Time = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(filter.decay2Time);
    filter.releaseTime = CONVERT_TO_UVF_VERSION1_3::ConvertNormalTime(filter.releaseTime);
}

// To 1.4 (NATURAL_PIANO voices): the key-off level table moved from the common's set-up into
// each trigger block that plays a key-off sound; it takes every table field of the common's
// table and a sensitivity of 100.
void UpdateKeyOffTableTo1_4(UVF_TABLE_SENS& keyOffTimeToLevelTable, const UVF_TABLE& keyOnTimeToKeyOffLevelTable);

// A bank takes part in the 1.4 step only when its note range lies inside its element's.
bool BankNoteRangeInsideElement(std::int32_t bankLow, std::int32_t bankHigh, std::int32_t elementLow,
                                std::int32_t elementHigh);

// To 1.7: the insertion effect volumes of these voice types changed sign.
bool InsertionVolumesChangeSignTo1_7(UVF_VOICE_TYPE voiceType);

template <class CommonRecord>
void UpdateInsertionVolumesTo1_7(CommonRecord& common)
{
    common.insertionInputVolume = -common.insertionInputVolume;
    common.insertionOutputVolume = -common.insertionOutputVolume;
}

} // namespace VSF
